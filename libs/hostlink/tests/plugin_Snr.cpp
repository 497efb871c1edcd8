// The sonar module for the tests: answers "ping" and the first request byte, in place;
// a first byte 0xEE makes it fail.
#include <cstdint>
#include <cstring>

extern "C" int Sonar_Packet(void* buffer) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    if (bytes == nullptr) return -1;
    if (bytes[0] == 0xEE) return -1;
    const uint8_t first = bytes[0];
    std::memcpy(bytes, "ping", 4);
    bytes[4] = first;
    return 5;
}
