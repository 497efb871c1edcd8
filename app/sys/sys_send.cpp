#include "app/sys/sys_send.h"

#include <cstring>

#include "app/core/cmn.h"

char sendName[32];
char varselName[32];

int32_t sys_send_Relay(int32_t destination, const void* data, int32_t length) {
    if (length < 0 || length > CMN_RELAY_DATA_MAX || (data == nullptr && length > 0)) return -1;
    SysSendRelayMsg msg{};
    msg.destination = static_cast<uint32_t>(destination);
    msg.length = static_cast<uint32_t>(length);
    if (length > 0) std::memcpy(msg.data, data, static_cast<size_t>(length));
    return CMN_SndMbf(CMN_MBF_SYS_SEND, &msg, sizeof msg);
}

void tsk_sys_send() {
    CMN_SchedClockMark("tsk_sys_send");
    std::strncpy(sendName, "[SEND]", sizeof sendName - 1);
    static SysSendRelayMsg msg;
    for (;;) {
        int32_t received = CMN_RcvMbf(CMN_MBF_SYS_SEND, &msg);
        if (received < 0 || received > CMN_RELAY_MSG_SIZE) return;
        // A relay message names its own length; never forward past the data it carries.
        uint32_t length = msg.length <= CMN_RELAY_DATA_MAX ? msg.length : CMN_RELAY_DATA_MAX;
        CMN_SndMbf(static_cast<int32_t>(msg.destination), msg.data, static_cast<int32_t>(length));
    }
}

void tsk_sys_varsel() {
    CMN_SchedClockMark("tsk_sys_varsel");
    std::strncpy(varselName, "[VARSEL]", sizeof varselName - 1);
    uint8_t buffer[CMN_MBF_SHORT_SIZE];
    for (;;) {
        int32_t received = CMN_RcvMbf(CMN_MBF_VARSEL_TO_CAMERA, buffer);
        if (received <= 0) return;
        SysVarselRequest req;
        std::memcpy(&req, buffer, sizeof req);
        if (auto handler = CMN_Upcalls().varsel_command) {
            handler(req.uc_sect, req.uc_page, req.us_addr, req.ul_categoryId, req.ul_offset, req.ul_size,
                    req.uc_data);
        }
        const uint8_t reply = 0;
        if (CMN_SndMbf(CMN_MBF_VARSEL_TO_HOST, &reply, 1) != 0) return;
    }
}
