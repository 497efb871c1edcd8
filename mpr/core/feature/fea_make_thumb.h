// The thumbnail maker: after a cut-off recording, a repair or a salvage, the contents whose
// AV-index entries have no thumbnail get one, one content after another. For each content
// the medium still lists it takes a thumbnail the caller holds in memory, or plays the
// movie's first picture through the index player into a work area and encodes it as a
// 160 x 120 still; then the thumbnail recorder registers it in the AV index. It can also
// register a content without a thumbnail. It runs on the feature core's thread, driven by
// the index player's and the thumbnail recorder's completions, and reports the end of the
// whole sequence once (event 0x20700000, {cmdId, code}) to the function its user set.
#pragma once

#include "mpr/mprif/mpr_core_types.h"
#include "mpr/mprif/mpr_def.h"
#include "mpr/utils/mpr_types.h"

struct MemAreaInfo;
class FeaCore;
class FeaMediaAcsr;
class IndexPlayerIf;
class ThumbnailRecorderIf;

namespace FeaThumbErr {
constexpr UInt32 kParam = 0x30000001;
constexpr UInt32 kFailed = 0x30000003;
}  // namespace FeaThumbErr

class FeaMakeThumbCtrl {
public:
    static constexpr UInt32 kEvtDone = 0x20700000;
    static constexpr UInt32 kChannelThumbRec = 0x20;
    static constexpr UInt32 kChannelIndexPlayer = 0x50;
    static constexpr UInt32 kWorkAreaMin = 160 * 120 * 2;  // one 160 x 120 picture, two bytes a pixel
    static constexpr UInt32 kThumbMax = 0x2FFA;             // the largest thumbnail registered
    static constexpr UInt32 kEncodeTarget = 0x2E00;
    static constexpr UInt32 kThumbBufferEntry = 34;  // the memory table's encoded-thumbnail buffer
    enum ContentType : UInt32 { kDvd = 0, kM2ps = 1, kAvcHd = 2, kMp4 = 3, kStill = 4 };
    enum State : UInt32 {
        STATE_STANDBY = 0, STATE_GET_NEXT, STATE_ENTER_INDEX_PB, STATE_WAIT_CB_ENTER_INDEX_PB, STATE_WAIT_CB_INDEX_PB,
        STATE_WAIT_CB_EXIT_INDEX_PB, STATE_THUMB_REC, STATE_ONLY_AVI_REGIST, STATE_WAIT_CB_THUMB_REC, STATE_POST_PROCESS
    };
    // A thumbnail the caller supplies.
    struct ThumbInfo {
        const void* data;
        UInt32 size;
    };
    struct StartParam {
        UInt32 mmgrIdForMpb;      // the medium played for the picture
        UInt32 mmgrIdForThumRec;  // the medium that lists the contents and takes the thumbnails
        UInt32 contentType;
        UInt32 contNum;                 // 0: until the medium lists no more
        const ThumbInfo* pThumbInfo;    // one per content in order, or null
        UInt32 factorOfMakeThum;        // 2 salvage or restore, 3 repair, 4 recovery
        bool validEntryId;              // the entry below is the content (none is asked for)
        MPR::EntryId entryId;
        bool bForceAviRegist;  // a content whose thumbnail cannot be made is registered without one
        UInt32 workAreaPhysAddr, workAreaSize;
        bool bMemMapChange;
    };
    struct Callback {
        MprCallbackFunc fn;
        UInt32 value;
        void* user;
    };
    static Callback m_callback;

    FeaMakeThumbCtrl();
    // Stores the parameters and checks them: 0, or 0x30000001 without a supplied thumbnail
    // for a missing work area, or an AVCHD work area below one picture. They stay stored.
    UInt32 SetMakeThumbCtrl(const StartParam& param);
    void Clear();
    void MakeThumbStateControl(UInt32 channel, UInt32 id, const void* data, UInt32 size);
    void SetEndResult(UInt32 cmdId, UInt32 code);
    UInt32 GetFactor() const { return m_param.factorOfMakeThum; }
    UInt32 GetState() const { return m_state; }
    UInt32 GetCount() const { return m_count; }
    void PrintDebugInfo() const;
    static const char* StateName(UInt32 state);

private:
    void ChangeMakeThumbState(UInt32 state);
    // The step failed with e: the index player goes first where asked, then the content is
    // registered without a thumbnail (when forced) or the sequence ends with e.
    void Fail(const char* where, UInt32 e, bool afterIndexPb);
    UInt32 PostExitForIndexPb();
    void ReleaseRecorder();
    // The state handlers: true when the machine goes on at once, false when it waits.
    bool ProcStandby();
    bool ProcGetNext();
    bool ProcEnterIndexPb();
    bool ProcWaitCbEnterIndexPb(UInt32 channel, UInt32 id);
    bool ProcWaitCbIndexPb(UInt32 channel, UInt32 id);
    bool ProcWaitCbExitIndexPb(UInt32 channel, UInt32 id);
    bool ProcThumbRec();
    bool ProcOnlyAviRegist();
    bool ProcWaitCbThumbRec(UInt32 channel, UInt32 id);
    void ProcPostProcess();
    // Sets up the thumbnail recorder and starts it on recParam: 0 or the failure's code.
    UInt32 StartThumbRec(const void* data, UInt32 physical, UInt32 size);

    FeaCore* mp_core = nullptr;
    FeaMediaAcsr* mp_mediaAcsr = nullptr;
    IndexPlayerIf* mp_indexPlayer = nullptr;
    ThumbnailRecorderIf* mp_thumbRecorder = nullptr;
    MemAreaInfo* mp_memTbl = nullptr;
    StartParam m_param{};
    UInt32 m_count = 0;
    UInt32 m_lastCmdId = 0;
    UInt32 m_endCmdId = 0;
    UInt32 m_endResult = 0;
    UInt32 m_result = 0;
    UInt32 m_state = STATE_STANDBY;
};

// The users' door to the one thumbnail maker.
class FeaMakeThumb {
public:
    // Makes the maker at the first start, else clears it; then stores and checks the
    // parameters (the machine does not run yet): the check's code, 8 when it cannot be made.
    static UInt32 Start(const FeaMakeThumbCtrl::StartParam& param);
    static void SetCallback(MprCallbackFunc fn, UInt32 value, void* user);
    static void StateControl(UInt32 channel, UInt32 id, const void* data, UInt32 size);
    static void SetEndResult(UInt32 cmdId, UInt32 code);
    static UInt32 GetFactor();
    static void Clear();
    static FeaMakeThumbCtrl* mp_makeThumb;
};
