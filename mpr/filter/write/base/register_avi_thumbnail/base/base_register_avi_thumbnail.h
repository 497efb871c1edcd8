// BaseRegisterAviThumbnail: the movie writer's worker that registers each finished content
// (with its thumbnail, face, GPS and marking information) in the medium's content index on
// a thread of its own, one CMD_REGISTER at a time, answering with the result. The base
// holds the hand-over and the protocol; a derived class does the registration itself.
#pragma once

#include "mpr/filter/base_filter.h"
#include "mpr/filter/face_info_queue.h"
#include "mpr/utils/mpr_types.h"

class BaseRegisterAviThumbnail : public BaseThreadFilter {
public:
    enum Command : UInt32 { CMD_REGISTER = 0x1001, LOCAL_CMD_TERMINATE = 0x3001 };
    enum State : UInt32 { MODE_STOP = 0, MODE_REGISTER = 1, MODE_TERMINATE = 2 };
    enum Result : UInt32 {
        ER_CONTROL = 0x56003101,
        ER_SET_REGISTER_PARAM = 0x56003102,
        ER_NO_REGISTER_PARAM = 0x56003103,
        ER_NOT_IDLE = 0x56003104,
        ER_UNDEFINED_COMMAND = 0x56003105,
        ER_TERMINATE_NOT_IDLE = 0x56003106,
    };
    static constexpr UInt32 kContentInfoSize = 80;

    struct INIT_PARAM {
        UInt32 execMode;
    };

    // On the host the thumbnail and the face record hold whole pointers: both are copied by
    // their types.
    struct REGISTER_PARAM {
        UInt32 registerType;  // 1 registers; 0 and 2 are handed over too
        alignas(8) UInt8 contentInfo[kContentInfoSize];
        void* thumbnail;
        FaceInfoRecord faceInfo;
        UInt32 gpsInfo[2];
        UInt32 markingInfo[2];
    };

    explicit BaseRegisterAviThumbnail(ThreadInfo::Tid tid);
    ~BaseRegisterAviThumbnail() override;

    UInt32 Control(UInt32 command) override;
    UInt32 Main() override;
    virtual void PrintStatus();
    // The registration of one content; the base only logs "No Register.".
    virtual UInt32 Register(UInt32 registerType, const UInt8* contentInfo, void* thumbnail,
                            const FaceInfoRecord* faceInfo, UInt32 gps1, UInt32 gps2, UInt32 marking1,
                            UInt32 marking2);

    // Both on the caller's thread while the worker is idle.
    UInt32 Init(const INIT_PARAM* param);
    UInt32 SetRegisterParam(const REGISTER_PARAM* param);
    void Terminate() override;

    UInt32 GetState() const { return m_filterState; }
    bool HasRegisterParam() const { return mb_setRegisterParam; }

private:
    // Register (answering itself) and terminate.
    static const FilterMachine<BaseRegisterAviThumbnail>& Machine();
    void SetState(UInt32 state);
    void RecvRegister();

    UInt32 m_execMode;
    bool m_threadEnded;
    bool mb_setRegisterParam;
    UInt32 m_registerType;
    UInt8 m_contentInfo[kContentInfoSize];
    void* mp_thumbnail;
    FaceInfoRecord m_faceInfo;
    UInt32 m_gpsInfo[2];
    UInt32 m_markingInfo[2];
};
