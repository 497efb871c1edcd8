// The send task (relays a task's message to its own mailbox) and the Varsel bridge task
// (runs the service process's requests from mailbox 61 and answers on mailbox 60).
#pragma once

#include <cstdint>

#include "app/core/cmn.h"

struct SysSendRelayMsg {
    uint32_t destination;
    uint32_t length;
    uint8_t data[CMN_RELAY_DATA_MAX];
};
static_assert(sizeof(SysSendRelayMsg) == CMN_RELAY_MSG_SIZE, "relay message layout");

// A Varsel request as it arrives on mailbox 61 (a 24-byte short message).
#pragma pack(push, 1)
struct SysVarselRequest {
    uint8_t uc_sect;
    uint8_t uc_page;
    uint16_t us_addr;
    uint32_t ul_categoryId;
    uint32_t ul_offset;
    uint32_t ul_size;
    uint8_t uc_data;
};
#pragma pack(pop)
static_assert(sizeof(SysVarselRequest) <= CMN_MBF_SHORT_SIZE, "request fits a short message");

int32_t sys_send_Relay(int32_t destination, const void* data, int32_t length);
void tsk_sys_send();
void tsk_sys_varsel();

extern char sendName[32];
extern char varselName[32];
