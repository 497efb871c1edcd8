// The service host process's side of the Varsel channel: it sends a 24-byte request to
// the camera's mailbox 61 and waits for the one-byte answer on mailbox 60, one request at
// a time, over the OS abstraction layer's short-message queues.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t VARSEL_HOST_REQUEST_QUEUE = 0x100 | 61;
constexpr uint32_t VARSEL_HOST_REPLY_QUEUE = 0x100 | 60;
constexpr uint32_t VARSEL_HOST_MSG_SIZE = 24;

// Sends `length` (at most 24) bytes and waits up to `timeout_ms` (-1: without end) for the
// reply, whose first byte goes to *reply. Returns 0, or a negative OS result.
int32_t varsel_host_request(const void* request, size_t length, uint8_t* reply, int32_t timeout_ms);
