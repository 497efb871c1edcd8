// IPCM ports of the application: one "/dev/ipcm" descriptor per message id, the receive
// task that hands every message to its handler, the send routine, and the message trace.
#pragma once

#include <cstdint>

#include "app/extif/extif_defs.h"

using IpcmRecvHandler = void (*)(uint32_t message_id, const uint8_t* message, uint32_t length);

struct IpcmPortRow {
    int32_t fd;  // -1 until opened and bound
    uint32_t message_id;
    IpcmRecvHandler handler;  // null: traced and logged only
};

constexpr int32_t IPCM_PORT_NUM = 41;
extern IpcmPortRow ipcm_portTable[IPCM_PORT_NUM];

// 1 once all ports are open and bound.
extern uint8_t m_isPortOpen;
// Non-zero while the IPCM text trace is printed (the system debug menu switches it).
extern uint8_t ipcm_printf;

// Binary log codes of the IPCM records (event id 135).
constexpr uint16_t IPCM_BLOG_ID = 135;
constexpr uint32_t IPCM_BLOG_SENT = 0x85000001;
constexpr uint32_t IPCM_BLOG_RECEIVED = 0x85000002;

// Task 6: opens the ports and runs the receive loop for ever.
void tsk_sys_ipcm();

void ipcm_Init();
// 0, or -1 when an open or a bind failed (the rows after it stay -1).
int32_t ipcm_Open();
int32_t ipcm_Close();
// Traces, logs and writes `length` bytes on the port of `message_id`; 0 or -1 (no port,
// failed write). Any thread.
int32_t ipcm_Send(int32_t, int32_t, uint32_t message_id, const uint8_t* message, uint32_t length);
// Hands a 20-byte message to the receive handlers of its message id, as if it had
// arrived from the companion processor.
void ipcm_Inject(uint32_t message_id, const uint8_t* message);
// The message id's trace name, padded with spaces to 19 characters.
const char* ipcm_GetMidName(uint32_t message_id);
void ipcm_TraceRecv(uint32_t message_id, const uint8_t* message);
void ipcm_TraceSend(uint32_t message_id, const uint8_t* message);
