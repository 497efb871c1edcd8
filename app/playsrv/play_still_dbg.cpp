// The still-play server's serial debug menu, "Player Menu Table" (top-level command
// "playsrv"): the pre-off requests. Its banner and the pre-off texts go through the debug
// print hook, which prints nothing in this build.
#include <cstring>

#include "app/playsrv/play_still.h"
#include "app/sys/sys_dbg.h"

namespace {

int32_t ver(int32_t, const char* const*) {
    SYS_DbgPrint("==============================================================\n");
    SYS_DbgPrint(": RS-232C Serial Debug Monitor Ver ");
    SYS_DbgPrint("0.02");
    SYS_DbgPrint(": Current Command Table = Player Menu Table ");
    SYS_DbgPrint("==============================================================\n");
    return 0;
}
int32_t help(int32_t, const char* const*) { return 0; }

int32_t reqoff_cb(int32_t) {
    SYS_DbgPrint("[PLAY]reqoffCB()\n");
    return 0;
}

int32_t reqpreoff(int32_t, const char* const*) {
    SYS_DbgPrint("[PLAY]reqpreoff()\n");
    SYS_DbgPrint("[PLAY]call PLAY_STILL_ReqPreoff()\n");
    return PLAY_STILL_ReqPreoff(reqoff_cb);
}
int32_t reqpreoffcancel(int32_t, const char* const*) {
    SYS_DbgPrint("[PLAY]reqpreoffcancel()\n");
    SYS_DbgPrint("[PLAY]call PLAY_STILL_ReqPreoffCancel()\n");
    return PLAY_STILL_ReqPreoffCancel(reqoff_cb);
}
int32_t reqoff(int32_t, const char* const*) {
    SYS_DbgPrint("[PLAY]reqoff()\n");
    SYS_DbgPrint("[PLAY]call PLAY_STILL_ReqOff()\n");
    return PLAY_STILL_ReqOff(reqoff_cb);
}
int32_t exit_menu(int32_t, const char* const*) {
    SYS_DbgExit();
    return 0;
}

// The scroll and 3D test rows come with the panorama and 3D draws.
const SysDbgMenuRow kPlayerMenu[] = {
    {"ver", ver, "Display current version.\t\t"},
    {"help", help, "Show this help.\t\t\t"},
    {"reqpreoff", reqpreoff, "Req Pre Off.\t\t\t"},
    {"reqpreoffcancel", reqpreoffcancel, "Req Pre Off Cancel.\t\t"},
    {"reqoff", reqoff, "Req Off.\t\t\t"},
    {"exit", exit_menu, "Go to Top Menu.\t\t\t"},
};

}  // namespace

int32_t PLAY_DbgMenu(int32_t argc, const char* const* argv) {
    if (argc >= 1 && argv != nullptr && argv[0] != nullptr) {
        for (const SysDbgMenuRow& row : kPlayerMenu) {
            if (std::strncmp(row.name, argv[0], sizeof row.name) == 0) return row.handler(argc, argv);
        }
    }
    return help(argc, argv);
}
