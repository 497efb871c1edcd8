// AviMMgrIf: the interface object of one AV-index manager, made together with its manager
// and deleted with it. Requests are forwarded to the manager and its codes converted into
// the media core's; the manager's completions arrive on CallbackPointFromAviMMgr, become
// the interface's events with their own ids and records in the shared response area, and
// reach the client's callback, one delivery at a time for all interfaces.
//
// So far it offers the callbacks, Mount, Unmount and NotifyPullOutMedia; the media core
// still talks to the scripted MMgrIf until this interface takes its place.
#pragma once

#include "mpr/mmgr/mmgr.h"
#include "mpr/mprif/mpr_core_types.h"
#include "mpr/mprif/mpr_def.h"

class AviMMgr;

class AviMMgrIf {
public:
    // The creation parameters of a manager of the AV index.
    struct DscAviCreateParam {
        UInt32 uniqueId;
        UInt32 deviceType;  // 2 hard disk, 3 memory card, 6 internal flash
        const char* pDevice;
        const char* pPrefix;
        UInt32 maxContentCount;
        UInt8 createIndex;
    };
    struct CallbackRecord {
        MMgrCallbackFunc func;
        unsigned long targetId;
        void* user;
    };
    // The shared response area: an event id and a record of 512 bytes, for completions and
    // for notifications.
    struct Response {
        UInt32 eventId;
        UInt8 record[512];
    };

    // Makes interface and manager; 5 for null arguments, 8 when the manager's set-up
    // failed (nothing is left behind then).
    static MPR::ErrCd NewDscAviMMgr(const DscAviCreateParam* param, AviMMgrIf** out);
    static MPR::ErrCd DeleteMMgr(AviMMgrIf* mmgrIf);

    MPR::ErrCd SetCallbackFunc(MMgrCallbackFunc func, unsigned long targetId, void* user);
    MPR::ErrCd ClearCallbackFunc();
    MPR::ErrCd SetCallbackFuncParam(MMgrCallbackFunc func, unsigned long targetId, void* user);
    MPR::ErrCd ClearCallbackFuncParam();
    MPR::ErrCd GetCallbackFuncParam(CallbackRecord* out);

    MPR::ErrCd Mount(const char* driveLetter);
    MPR::ErrCd Unmount();
    MPR::ErrCd NotifyPullOutMedia();

    MMgr* GetMMgr();
    UInt32 GetMMgrType();
    UInt32 GetUniqueId() const { return m_uniqueId; }

    static UInt32 CallbackPointFromAviMMgr(unsigned long targetId, unsigned long eventId, void* msg,
                                           unsigned long msgLen, void* user);
    static UInt32 DummyCallBackFunc(unsigned long targetId, unsigned long eventId, void* msg, unsigned long msgLen,
                                    void* user);

    static Response m_responseQueue[2];

private:
    AviMMgrIf();
    ~AviMMgrIf();

    CallbackRecord m_clientCallback;
    CallbackRecord m_paramCallback;
    UInt32 m_uniqueId;
    AviMMgr* mp_aviMMgr;
};
