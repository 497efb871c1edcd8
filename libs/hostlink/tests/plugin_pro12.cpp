// A product-information module for the tests: command 0x1234 answers "pro12:" and the
// request's bytes from a block of its own; 0x1201 and 0x12FF answer their code.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "libs/hostlink/hostlink.h"

extern "C" {

unsigned char command1234(VarselPluginPacket* packet) {
    const uint32_t n = 6 + packet->request_size;
    auto* answer = static_cast<uint8_t*>(std::malloc(n));
    std::memcpy(answer, "pro12:", 6);
    if (packet->request_size != 0) std::memcpy(answer + 6, packet->request, packet->request_size);
    packet->response = answer;
    packet->response_size = n;
    packet->response_deallocator = std::free;
    return 0x01;
}

unsigned char command1201(VarselPluginPacket*) { return 0x21; }
unsigned char command12FF(VarselPluginPacket*) { return 0x2F; }
}

extern "C" {

// Answers {capacity, size, sum of the request's bytes} in a block of its own.
unsigned char command1235(VarselPluginPacket* packet) {
    auto* answer = static_cast<uint32_t*>(std::malloc(12));
    uint32_t sum = 0;
    for (uint32_t i = 0; i < packet->request_size; ++i) sum += packet->request[i];
    answer[0] = packet->request_capacity;
    answer[1] = packet->request_size;
    answer[2] = sum;
    packet->response = reinterpret_cast<uint8_t*>(answer);
    packet->response_size = 12;
    packet->response_deallocator = std::free;
    return 0x01;
}

// Answers 3 MiB: byte i is i mod 251.
unsigned char command1236(VarselPluginPacket* packet) {
    constexpr uint32_t n = 3u << 20;
    auto* answer = static_cast<uint8_t*>(std::malloc(n));
    for (uint32_t i = 0; i < n; ++i) answer[i] = static_cast<uint8_t>(i % 251);
    packet->response = answer;
    packet->response_size = n;
    packet->response_deallocator = std::free;
    return 0x01;
}

// Answers 5 bytes from nowhere: the service must refuse to send them.
unsigned char command1237(VarselPluginPacket* packet) {
    packet->response = nullptr;
    packet->response_size = 5;
    return 0x01;
}
}
