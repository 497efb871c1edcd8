// The recovery of media after a cut-off recording ("REC") or a protect or delete that failed
// half-way ("OTHER", run at once): up to four media are taken into the managers' recovery
// mode, each manager recovers its medium, the thumbnails of the contents it brought back are
// made, the media whose contents changed are remounted, and the per-medium result goes to
// the media side (recovery start and complete events); a "REC" recovery reports its end to
// the feature core. It runs on the feature core's thread.
#pragma once

#include "mpr/core/feature/fea_make_thumb.h"
#include "mpr/core/feature/fea_media_acsr.h"
#include "mpr/utils/mpr_types.h"

class FeaCore;

class FeaRecovery {
public:
    static constexpr UInt32 kMaxMedia = 4;
    static constexpr UInt32 kListMax = 3;
    static constexpr UInt32 kFactorRec = 0;
    static constexpr UInt32 kFactorOther = 2;
    static constexpr UInt32 kEvtRecoveryStart = 0x41008001;
    static constexpr UInt32 kEvtRecoveryComplete = 0x41008002;
    static constexpr UInt32 kEvtDone = 0x20800003;
    static constexpr UInt32 kEvtExitDone = 0x40000007;
    static constexpr UInt32 kEvtEnterDone = 0x40000006;
    static constexpr UInt32 kMediaFailed = 26;
    static constexpr UInt32 kErrMedium = 0x30000005;
    enum State : UInt32 {
        STATE_STANDBY = 0, STATE_MMGR_STANDBY, STATE_NEED_THUMBNAIL, STATE_WAIT_COMP_EXIT, STATE_REC_STANDBY,
        STATE_MMGR_REMOUNT, STATE_WAIT_COMP_ENTER, STATE_POST_PROCESS, STATE_ERROR
    };
    // A record of the feature core's table of thumbnails kept from an interrupted recording.
    static constexpr UInt32 kThumbEntryBytes = 12288;
    static constexpr UInt32 kThumbRecordStride = 36876;
    struct MMgrResult {
        UInt32 result;
        UInt32 count;
        FeaMMgr::RecoveredInfo list[kListMax];
    };
    struct Ctrl {
        bool valid;
        UInt32 factor;
        bool bNeedExitEnter;
        bool validOfMakeThumbCtrl;
        FeaMakeThumbCtrl::StartParam makeThumb;
        UInt32 thumMediaNum;
        UInt8* pThumbData;
        FeaMakeThumbCtrl::ThumbInfo thumbInfo[kListMax];
        UInt32 state;
        UInt32 mediaCount;
        UInt32 mmgrId[kMaxMedia];
        UInt32 mediaResult[kMaxMedia];
        MMgrResult mmgrResult[kMaxMedia];
        void* savedCacheAddr;
        UInt32 savedCacheSize;
    };

    static void Init();
    static void SetCallback(MprCallbackFunc fn, UInt32 value, void* user);
    // Stores a recovery (not started): 0, or 0x30000001 for no media or more than four.
    static UInt32 SetRecoveryCtrl(UInt32 factor, UInt32 count, const UInt32* mmgrIds, bool validOfMakeThumbCtrl,
                                  const FeaMakeThumbCtrl::StartParam* makeThumb, UInt32 thumMediaNum, void* pThumbData,
                                  bool bNeedExitEnter);
    // Recovers the media at once ("OTHER"): 0, or 0x30000001 as above.
    static UInt32 ExecInstantRecovery(UInt32 count, const UInt32* mmgrIds);
    static void RecoveryStateCtrl(UInt32 eventId, const UInt32* data, UInt32 size);
    static UInt32 CallbackPointForMakeThumb(UInt32 mmgrId, UInt32 eventId, void* data, UInt32 size, void* user);
    static const Ctrl& GetCtrl() { return m_recoveryCtrl; }
    // The states the last recovery went through, in order (for the console and the cases).
    static const UInt32* GetVisited(UInt32* count);
    static const char* StateName(UInt32 state);

private:
    static UInt32 TakeIds(UInt32 count, const UInt32* mmgrIds);
    static void ChangeRecoveryState(UInt32 state);
    static void SetMediaResult(UInt32 mmgrId, UInt32 code);
    static bool Standby();
    static bool WaitCompExit(UInt32 eventId, const UInt32* data);
    static bool MMgrStandby();
    static bool NeedThumbnail();
    static bool CallMakeThumb(bool atRec);
    static bool MMgrRemount();
    static bool RecStandby();
    static bool WaitCompEnter(UInt32 eventId, const UInt32* data);
    static void Error();
    static void PostProcess();

    static FeaCore* mp_core;
    static FeaMediaAcsr* mp_mediaAcsr;
    static FeaMakeThumbCtrl::Callback m_callback;
    static Ctrl m_recoveryCtrl;
    static UInt32 m_carried;  // the code an error state carries
    static UInt32 m_visited[32];
    static UInt32 m_visitedCount;
};
