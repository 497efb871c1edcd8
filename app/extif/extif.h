// EXTIF: the command interface to the companion processor, and the IPCM receive task.
#pragma once

#include <cstdint>

// Initialises the EXTIF layer at the end of task 0; returns its result code.
int32_t EXTIF_Init();
void tsk_sys_ipcm();

// Sends EXTIF_CMD_ID_SET_TIME with the clock record {u32 0; year - 2000, month, day,
// hour, minute, second} (UTC); 0 when sent.
int32_t EXTIF_SYS_SetTime(const uint8_t* record, uint32_t length);

// IPCM: hands a 20-byte message to the receive handlers of its message id, as if it had
// arrived from the companion processor.
constexpr uint32_t IPCM_MSG_SIZE = 20;
void ipcm_Inject(uint32_t message_id, const uint8_t* message);
// Non-zero while the IPCM text trace is printed.
extern uint8_t ipcm_printf;
