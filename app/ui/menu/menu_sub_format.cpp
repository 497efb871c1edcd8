// The menu's format model (states 510-513, item FORMAT) and the held cancel event that a
// running operation acts on when it ends. The format itself runs in the media server; its
// completion callback runs in the server's task and only stores the result and posts
// application event 6 of source 2049 (scene event 4650).
#include <atomic>

#include "app/core/app/app.h"
#include "app/core/app/app_status.h"
#include "app/core/app_log.h"
#include "app/evnt/evnt_mgr.h"
#include "app/ui/dlg.h"
#include "app/ui/menu/menu_common.h"
#include "app/ui/menu/menu_internal.h"
#include "app/ui/menu/menu_listener.h"
#include "mprsrv/src/cmn/mprsrv.h"

namespace {

constexpr uint16_t kEventFormatDone = 6;
constexpr uint16_t kDialogProgress = 1537;
// Held events in ascending priority.
constexpr uint32_t kPriority[] = {3392, 3801, 3302};

struct Format {
    std::atomic<int32_t> result{0};
    std::atomic<int32_t> running{0};
    uint8_t progress = 0;
    uint32_t remembered = 0;  // 3302 or 3801 that arrived while the format was started
    uint32_t cancel = 0;      // the held cancel event
    bool battery = false;     // the held event was 4163
};
Format s_format;

int32_t rank(uint32_t event) {
    for (int32_t i = 0; i < 3; ++i)
        if (kPriority[i] == event) return i;
    return -1;
}

int32_t draw_progress(uint8_t percent) { return dlg_DrawReq_ProgBar(kDialogProgress, percent) == 0 ? 0 : 1; }

}  // namespace

// ---- the held cancel event ---------------------------------------------------------------------

int32_t tabMenu_FmtMdl_CheckHighPriorityEvent(uint32_t held, uint32_t event) {
    int32_t h = rank(held);
    return h < 0 || rank(event) > h ? 1 : 0;
}

void appTabMenu_FmtMdl_SetCancelEpsEvtId(uint32_t event) {
    if (event == 0) {
        s_format.cancel = 0;
        s_format.battery = false;
        return;
    }
    if (tabMenu_FmtMdl_CheckHighPriorityEvent(s_format.cancel, event) == 0) return;
    s_format.cancel = event;
    s_format.battery = event == 4163;
}

uint32_t appTabMenu_FmtMdl_GetCancelEpsEvtId() { return s_format.cancel; }

int32_t tabMenu_FmtMdl_GetResult() { return s_format.result.load(); }
int32_t tabMenu_FmtMdl_IsRunning() { return s_format.running.load(); }
uint8_t tabMenu_FmtMdl_GetProgress() { return s_format.progress; }

// ---- states --------------------------------------------------------------------------------------

int32_t tabMenu_FmtMdl_ReadyStateEntry(const EvthContext*) {
    appTabMenu_CmnMdl_SetModel(510);
    s_format.result.store(0);
    s_format.running.store(0);
    s_format.progress = 0;
    s_format.remembered = 0;
    appTabMenu_FmtMdl_SetCancelEpsEvtId(0);
    if (appTabMenu_CmnMdl_IsRecActive() != 0) return appTabMenu_CmnMdl_StartDlg(3586, MENU_EVENT_DLG_TIMEOUT);
    return appTabMenu_CmnMdl_StartDlg(1802, MENU_EVENT_DLG_TWO_BUTTON);
}

int32_t tabMenu_FmtMdl_FormatCB(int32_t result) {
    s_format.result.store(result);
    s_format.running.store(0);
    MPRSRV_EndFormat();
    return APP_PostEvent(kMenuSourceFile, kEventFormatDone, nullptr, 0);
}

int32_t tabMenu_FmtMdl_RunningStateEntry(const EvthContext*) {
    EVNT_STAT_SetAppStatus(kMenuAppStatusServerOp, 1, "tabMenu_FmtMdl_StartFormat", __LINE__);
    s_format.running.store(1);
    MprsrvFormatReq request{APP_GetMountType(), tabMenu_FmtMdl_FormatCB};
    if (MPRSRV_StartFormat(&request) != 0) {
        // Not even started: reported as a failed format (the result dialog shows the error).
        APP_LogErr(kMenuLog, static_cast<uint16_t>(__LINE__), 0, 0);
        s_format.result.store(1);
        s_format.running.store(0);
        APP_PostEvent(kMenuSourceFile, kEventFormatDone, nullptr, 0);
    }
    s_format.remembered = 0;
    return appTabMenu_CmnMdl_StartDlg(kDialogProgress, MENU_EVENT_DLG_PROGRESS);
}

// 3302 and 3801 while the format is being started; a power-off is not replaced.
int32_t tabMenu_FmtMdl_Remember(const EvthContext* ctx) {
    uint32_t event = ctx != nullptr && ctx->param_count > 0 ? static_cast<uint32_t>(ctx->params[0]) : 0;
    if (s_format.remembered != 3302) s_format.remembered = event;
    return 0;
}

int32_t appTabMenu_FmtMdl_ProgressUpdate(const EvthContext*) {
    if (s_format.progress > 100) return 0;
    uint8_t percent = 0;
    MPRSRV_GetFormatProgress(&percent);
    if (percent > 100) percent = 100;
    s_format.progress = percent;
    return draw_progress(percent);
}

int32_t appTabMenu_FmtMdl_FinishFormat(const EvthContext*) {
    EVNT_STAT_SetAppStatus(kMenuAppStatusServerOp, 0, "appTabMenu_FmtMdl_FinishFormat", __LINE__);
    dlg_EraseRequest(8);
    if (s_format.progress == 100) return appTabMenu_CmnMdl_Post(MENU_EVENT_MODEL_DONE);
    // The bar is shown full first; the dialog module answers 4144 after 500 ms.
    s_format.progress = 100;
    return draw_progress(100);
}

int32_t appTabMenu_FmtMdl_ProgressUpdateFin(const EvthContext*) {
    if (s_format.running.load() != 0) return 0;
    return appTabMenu_CmnMdl_Post(MENU_EVENT_MODEL_DONE);
}

int32_t tabMenu_FmtMdl_ResultStateEntry(const EvthContext* ctx) {
    int32_t answer;
    if (s_format.result.load() != 0) {
        dlg_SetDispFactor(DLG_FACTOR_NORMAL, 1);
        answer = appTabMenu_CmnMdl_StartDlg(2819, MENU_EVENT_DLG_ERROR);
    } else if (APP_CheckFormatResult() == 1) {
        answer = appTabMenu_CmnMdl_Post(MENU_EVENT_LAYER1);
    } else {
        dlg_ResetNotice();
        answer = appTabMenu_CmnMdl_StartDlg(1803, MENU_EVENT_DLG_RESULT);
    }
    uint32_t remembered = s_format.remembered;
    s_format.remembered = 0;
    if (remembered == 3302) return appTabMenu_CmnMdl_PowerOff(ctx);
    if (remembered == 3801) return appTabMenu_CmnMdl_UsbIn(ctx);
    return answer;
}

int32_t tabMenu_FmtMdl_TransOtherStateEntry(const EvthContext* ctx) {
    uint32_t held = s_format.cancel;
    bool battery = s_format.battery;
    appTabMenu_FmtMdl_SetCancelEpsEvtId(0);
    appTabMenu_CmnMdl_SetModel(0);
    if (battery && dlg_DrawRequest(2, 0) != 0) return 1;
    return appTabMenu_CmnMdl_ActOnEvent(ctx, held);
}
