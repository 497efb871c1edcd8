// An adjustment module for the tests: code 0x0100 refuses its payload (open answers -1);
// code 0x0200 takes its payload in the default buffer and answers it in place, asking for
// the request buffer to be freed (which the service must not do); 0x0300 answers in place
// without a deallocator.
#include <cstdint>
#include <cstdlib>

#include "libs/hostlink/hostlink.h"

extern "C" {

unsigned char command0100(VarselPluginPacket*) { return 0x01; }
int open0100(unsigned) { return -1; }

unsigned char command0200(VarselPluginPacket* packet) {
    packet->response = packet->request;
    packet->response_size = packet->request_size;
    packet->response_deallocator = std::free;
    return 0x01;
}

unsigned char command0300(VarselPluginPacket* packet) {
    packet->response = packet->request;
    packet->response_size = packet->request_size;
    return 0x01;
}
}
