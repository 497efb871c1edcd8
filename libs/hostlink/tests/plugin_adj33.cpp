// The backup-access module for the tests: it answers the operation record it was given
// and the payload behind it, from the request buffer itself.
#include <cstdint>

#include "libs/hostlink/hostlink.h"

extern "C" {

unsigned char command0201(VarselPluginPacket* packet) {
    packet->response = packet->request;
    packet->response_size = packet->request_size;
    // The capacity goes into the status, so that the test sees the buffer it got.
    return static_cast<unsigned char>(packet->request_capacity);
}
}
