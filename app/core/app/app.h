// The application task.
#pragma once

#include <cstdint>

void tsk_app();

// The application's notification entry: the 28-byte event message {16-bit source, 16-bit
// code, 24 bytes} becomes an application event on mailbox 4. 0 posted, 2 for a null event
// or a failed post.
int32_t APP_SendEventNotifyCb(const void* event);
