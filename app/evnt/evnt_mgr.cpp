#include "app/evnt/evnt_mgr.h"

#include <cstring>

#include "app/core/cmn.h"
#include "app/extif/extif.h"
#include "app/extif/extif_haif.h"
#include "app/sys/sys_haif.h"

namespace {

// Stand-in for the event manager's notification callbacks.
int32_t post_notification(void* data, uint32_t, ExtifCmdDesc* desc) {
    if (desc == nullptr) return EXTIF_ERR_NOT_SUPPORTED;
    uint8_t message[EVNT_MGR_MSG_SIZE] = {};
    uint16_t head[2] = {EVNT_MGR_SRC_EXTIF, static_cast<uint16_t>(desc->cmd_id)};
    std::memcpy(message, head, sizeof head);
    if (data != nullptr) std::memcpy(message + sizeof head, data, sizeof message - sizeof head);
    CMN_PSndMbf(EVNT_MGR_MBF, message, sizeof message);
    if (desc->cmd_id == EXTIF_CMD_ID_HOST_COMM_END) SYS_HAIF_Hold(0);
    return EXTIF_OK;
}

}  // namespace

void EVNT_MGR_ExtifInit() {
    uint32_t ids[EXTIF_HAIF_BIT_NUM];
    uint32_t count = extif_haif_GetNotifyIds(ids, EXTIF_HAIF_BIT_NUM);
    for (uint32_t i = 0; i < count; ++i) {
        if (extif_GetCallback(ids[i]) == nullptr) extif_SetCallback(ids[i], post_notification);
    }
}

// The service itself comes later; until then the task marks its start and serves its
// mailbox, so senders never block on it.
void tsk_evnt_mgr() {
    CMN_SchedClockMark("tsk_evnt_mgr");
    CMN_TaskServeIdle(5);
}

void tsk_measure() {
    CMN_SchedClockMark("tsk_measure");
    CMN_TaskServeIdle(12);
}

// The menu's commands and the routing tables' dump come with the service.
int32_t EVNT_DbgMenu(int32_t argc, const char* const*) { return argc; }
void EVNT_MGR_DumpRouteTable(int32_t) {}

int32_t MEASURE_ReqCipaStep() {
    uint8_t command[32] = {1};
    return CMN_SndMbf(12, command, sizeof command) == 0 ? 0 : 1;
}

// The activity monitor prints through the debug print hook, which shows nothing here.
void MEASURE_DumpMonitor(int32_t) {}
