#include "fs/file_ctrl/tests/file_srv_boot.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "app/core/cmn.h"
#include "app/extif/extif.h"
#include "app/extif/extif_defs.h"
#include "app/stg/stg.h"
#include "app/sys/sys_rtc.h"
#include "app/sys/sys_tasks.h"
#include "fs/dfm/dfm.h"
#include "fs/file_ctrl/file_ctrl_local.h"
#include "fs/fmgr/fmgr.h"
#include "fs/fsys/fsys.h"
#include "mprsrv/src/cmn/mprsrv.h"
#include "platform/bkup/bkup.h"
#include "platform/sys/sys.h"

namespace filetest {

namespace {

std::atomic<int> s_detects{0};

}  // namespace

// The card event reaches the file server's notification entry as the media server's mount
// chart hands it on on the camera: {0x0201, 0x7001, 0, state}.
int32_t companion_detect_media(void* data, uint32_t, ExtifCmdDesc*) {
    const uint8_t* b = static_cast<const uint8_t*>(data);
    s_detects.fetch_add(1);
    if (b == nullptr) return 0;
    uint8_t event[28] = {};
    event[0] = 0x01;
    event[1] = 0x02;
    event[2] = 0x01;
    event[3] = 0x70;
    event[5] = b[1];
    FILE_CTRL_SendEventNotifyCb(event);
    return 0;
}

int32_t companion_mount_media(void*, uint32_t, ExtifCmdDesc*) { return 0; }

namespace {

bool thread(const char* name, void (*entry)()) {
    sys::ThreadHandle h = nullptr;
    sys::ThreadAttr attr;
    attr.name = name;
    return sys::thread_create(&h, attr, [](void* e) -> void* {
        reinterpret_cast<void (*)()>(e)();
        return nullptr;
    }, reinterpret_cast<void*>(entry)) == 0;
}

}  // namespace

int detections() { return s_detects.load(); }

void answer_media_detection() {
    extif_SetCallback(EXTIF_CMD_ID_DETECT_MEDIA, companion_detect_media);
    extif_SetCallback(EXTIF_CMD_ID_MOUNT_MEDIA, companion_mount_media);
    MPRSRV_SetFileNotifyEntry(FILE_CTRL_SendEventNotifyCb);
}

bool server_idle() { return file_ctrl_GetMainStatus() == FILE_MAIN_NML && file_ctrl_GetSubStatus() == FILE_SUB_IDLE; }

bool start_file_server(bool sd) {
    CMN_Setconf_Param();
    // Media detection watches the SD line too in fake mode 3.
    if (Bkup_write(0x01031000, uint32_t(sd ? 3 : 0)) != 0) return false;
    STG_SetValue(0, STG_PARAM_ID_TIMEZONE, 5);
    answer_media_detection();
    // The calls up that the program start installs: the file server's events to the media
    // server, the camera's clock as the file system's date.
    FILE_CTRL_SetEventRelay(MPRSRV_RequestSendEvent);
    Fsys_SetDateSource(SYS_RTC_GetFsysDate);
    if (std::getenv("FILE_SRV_TRACE") != nullptr) g_file_ctrl_statusPrint = 1;
    bool ok = thread("tsk_sys_rl", tsk_sys_rl) && thread("tsk_file_mgr", tsk_file_mgr) &&
              thread("tsk_file_dfm", tsk_file_dfm) && thread("tsk_mprsrv", tsk_mprsrv) && thread("tsk_file", tsk_file);
    if (!ok) return false;
    sys::sleep_ns(200 * 1000000ll);
    // The movie setting the mode control hands over at start: MPEG-4 folders.
    FILE_CTRL_SetMp4FormatType(0);
    return true;
}

}  // namespace filetest
