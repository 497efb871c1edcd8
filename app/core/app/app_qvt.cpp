/*
 * Reads the memory layout from physical words, hands it to the memory module, then brings up the
 * port layer and the engine before the single context. That context lives in static storage and is
 * published through `s_current`, which the tick and the getter read. Scene events go out through
 * the post function and come back to the listener.
 */
#include "app/core/app/app_qvt.h"

#include <cstdio>

#include "app/core/cmn.h"

namespace {

// Where the memory-map block keeps the frame-buffer and engine user areas.
constexpr uint32_t kFramebufferStartWord = 0x100000E0;
constexpr uint32_t kFramebufferSizeWord = 0x100000E4;
constexpr uint32_t kUserStartWord = 0x100002E0;
constexpr uint32_t kUserSizeWord = 0x100002E4;

// The application's table of loadable scenarios, in the order the top scenario loads them.
QvScenarioRow s_scenario_rows[] = {
    {"app_uud_snr.qvf", {}},  {"app_stg_snr.qvf", {}},  {"app_cwb_snr.qvf", {}},  {"app_repair_snr.qvf", {}},
    {"app_play_snr.qvf", {}}, {"app_menu_snr.qvf", {}}, {"app_rhg_snr.qvf", {}},  {"app_rec_snr.qvf", {}},
    {"app_usb_snr.qvf", {}},  {"app_hdmi_snr.qvf", {}}, {"app_dds_snr.qvf", {}},  {"app_dlg_snr.qvf", {}},
    {"app_movie_rec_snr.qvf", {}},
};
// The 13 is written by hand and equals the rows above; adding or removing a row means changing it
// too.
QvScenarioList s_scenario_list{0, 13, s_scenario_rows};

QvEngineContext s_context;  // the one engine instance, for the whole run
QvEngineContext* s_current = nullptr;

void engine_error(void*, void*, int32_t code) {
    // The cast prints a negative code as its 32-bit pattern: -1 appears as FFFFFFFF.
    std::printf("[ERR][APP]qvt_Engine err= %X\n", static_cast<uint32_t>(code));
}

}  // namespace

QvEngineContext* qvt_Init() {
    MemAreaRecord areas{};
    CMN_ReadPhysWord(kFramebufferStartWord, &areas.framebuffer_phys);
    CMN_ReadPhysWord(kFramebufferSizeWord, &areas.framebuffer_size);
    CMN_ReadPhysWord(kUserStartWord, &areas.userspace_phys);
    CMN_ReadPhysWord(kUserSizeWord, &areas.userspace_size);
    MEM_Initialize(&areas);
    QvPort_Init();
    QvEngine_SetPortCallbacks(QvPort_GetFirstCallback(), QvPort_GetSecondCallback());
    // 1 only when all three settings return 0; the first that does not skips the rest and leaves
    // 0.
    int32_t options = QvEngine_SetDebugOption(0, 0) == 0 && QvEngine_SetDebugOption(1, 256) == 0 &&
                      QvEngine_SetDebugOption(2, 129) == 0;
    QvEngine_Init(640, 480, options);
    // On failure `s_current` is still null, so `APP_GetCurrentContext` gives null as well.
    if (QvEngineContext_Init(&s_context, 0, 1) != QV_OK) return nullptr;
    QvEngine_setErrorCallback(&s_context, engine_error, nullptr, nullptr);
    QvEngineContext_SetRun(&s_context, 1);
    // Set before the listener and the loads, so code they reach can already get the context.
    s_current = &s_context;
    QvEngineContext_SetListener(&s_context, evth_GodListener, nullptr, nullptr);
    QvEngineContext_LoadResource(&s_context, "/usr/data/scenarios/app_qvt_rsf.rsf");
    QvEngineContext_SetScenarioDir(&s_context, "/usr/data/scenarios/");
    QvEngineContext_SetScenarioList(&s_context, &s_scenario_list);
    QvEngineContext_LoadScenario(&s_context, "/usr/data/scenarios/app_top_snr.qvf");
    QvEngine_SetStartFlag(0);
    return &s_context;
}

void qvt_Update() {
    if (QvEngine_update() == QV_UPDATE_RENDER) {
        QvEngine_render();
        QvEngine_afterRender();
    }
    // Runs on every tick, also when no frame was rendered.
    QvEngine_SetActivity(s_current, QvEngineContext_GetActivity(s_current));
}

QvEngineContext* APP_GetCurrentContext() { return s_current; }

int32_t evth_GodListener(void*, QvEngineContext*, int32_t, const QvEvent*, void*) { return 1; }

int32_t evth_PostQvtEvent(QvEngineContext* context, uint32_t event_id) {
    return QvEngineContext_PostEvent(context, event_id);
}
