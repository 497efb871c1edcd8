// Service requests of the mode sequences and the completions that turn the services'
// answers into class-1 messages on mailbox 6. A request is one call in the mode task's
// thread: 0 when the service accepted it, 1 when it refused. Completions run in the
// service's thread (EXTIF completions on the IPCM receive task) and only post a message:
// 0 posted, 10 when posting failed, 1 for a refused answer.
#pragma once

#include <cstdint>

#include "app/extif/extif.h"

// Media check parameters.
constexpr uint8_t MODE_MEDIA_CHECK_START_UP = 3;
constexpr uint8_t MODE_MEDIA_CHECK_SHUT_OFF = 131;

// Mark "IPCM Open Req.", then the IPCM link check.
int32_t mode_ctrl_ReqIpcmOpen();
// Answer byte 0 or 1: hands the flag to EXTIF's traffic notice, then posts operation 2 {flag}.
int32_t mode_ctrl_CbIpcmOpenComp(void* data, uint32_t reserved, ExtifCmdDesc* desc);

// Mark "HAIF Open Req.", then the key-input link start; no completion.
int32_t mode_ctrl_ReqHaifOpen();

// Mark "BootKey Req.", then the boot-key status request.
int32_t mode_ctrl_ReqBootKey();
int32_t mode_ctrl_CbBootKeyComp(void* data, uint32_t reserved, ExtifCmdDesc* desc);  // posts operation 30

// The media check start with a parameter byte.
int32_t mode_ctrl_ReqMediaCheckStart(uint8_t parameter);
int32_t mode_ctrl_CbMediaCheckStartComp(void* data, uint32_t reserved, ExtifCmdDesc* desc);  // posts op 29

// The backup store's initialisation and start, each once per run of the program: the flag
// is set even when the call fails. 1 when the call failed, else 0 (also when not called).
int32_t mode_ctrl_BkupInit();
int32_t mode_ctrl_BkupStart();
