// Update packets and firmware streams as an update host makes them: the 512-byte firmware
// header, the stream cut into scrambled records with the library's keystream, and the
// protocol's request packets. Used by tools/fwhost and the tests of the updater and the camera.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "libs/fwrenew/fwrenew.h"
#include "platform/bytes/byte_order.h"
#include "sim/updater/updater_sim.h"

namespace fwimage {

inline uint32_t crc32(const uint8_t* bytes, size_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k) crc = (crc & 1) != 0 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

struct Entry {
    uint8_t kind;  // 'U' or 'P'
    uint32_t offset;
    uint32_t size;
};

struct Header {
    uint8_t mode_type = 'U';
    uint8_t luw = 'N';
    uint8_t major = 1;
    uint8_t minor = 3;
    uint32_t model = 0x00310000;
    uint32_t region = 1;
    uint32_t firmware_offset = 512;
    std::vector<Entry> entries;
    int32_t count = -1;  // the entry count written; -1: entries.size()
};

// Writes the CRC of bytes 12-511 at offset 8.
inline void seal(std::vector<uint8_t>* header) { ByteOrder_WriteLE32(header->data() + 8, crc32(header->data() + 12, 500)); }

inline std::vector<uint8_t> firmware_header(const Header& h) {
    std::vector<uint8_t> out(512, 0);
    std::memcpy(out.data(), "UDTRFIRM", 8);
    std::memcpy(out.data() + 12, "0100", 4);
    out[16] = h.mode_type;
    out[20] = h.luw;
    out[32] = h.minor;
    out[33] = h.major;
    ByteOrder_WriteLE32(out.data() + 36, h.model);
    ByteOrder_WriteLE32(out.data() + 40, h.region);
    ByteOrder_WriteLE32(out.data() + 48, h.firmware_offset);
    ByteOrder_WriteLE32(out.data() + 56, h.count >= 0 ? static_cast<uint32_t>(h.count) : static_cast<uint32_t>(h.entries.size()));
    for (size_t i = 0; i < h.entries.size() && 64 + 16 * (i + 1) <= 512; ++i) {
        uint8_t* e = out.data() + 64 + 16 * i;
        e[0] = h.entries[i].kind;
        ByteOrder_WriteLE32(e + 4, h.entries[i].offset);
        ByteOrder_WriteLE32(e + 8, h.entries[i].size);
    }
    seal(&out);
    return out;
}

// One plain record: sum, length word (end flag on request), payload, zero filler.
inline void plain_record(uint8_t* record, const uint8_t* payload, uint16_t length_word) {
    std::memset(record, 0, 1000);
    uint32_t n = length_word & 0x0FFFu;
    if (n > 996) n = 996;
    if (payload != nullptr) std::memcpy(record + 4, payload, n);
    ByteOrder_WriteLE16(record + 2, length_word);
    uint16_t sum = 0;
    for (int off = 2; off < 1000; off += 2) sum = static_cast<uint16_t>(sum + ByteOrder_ReadLE16(record + off));
    ByteOrder_WriteLE16(record, sum);
}

// The stream cut into records of at most `payload` bytes, the last with the end flag, not
// yet scrambled.
inline std::vector<uint8_t> records(const std::vector<uint8_t>& plain, uint32_t payload = 996) {
    std::vector<uint8_t> out;
    size_t count = plain.empty() ? 1 : (plain.size() + payload - 1) / payload;
    out.resize(count * 1000);
    for (size_t i = 0; i < count; ++i) {
        size_t at = i * payload;
        size_t n = plain.size() - at < payload ? plain.size() - at : payload;
        uint16_t word = static_cast<uint16_t>(n | (i + 1 == count ? 0x8000u : 0u));
        plain_record(out.data() + i * 1000, plain.data() + at, word);
    }
    return out;
}

// XOR with the keystream of `key` from its start, 20 bytes a block (length a multiple of 20):
// the update host scrambles with the key of the product it updates, by default the one the
// simulated machine is provisioned with. The keystream of the library's ScrambleInit, whose
// key is the device's own.
inline void scramble(std::vector<uint8_t>* bytes, const uint8_t* key = sim::updater::kSeedStreamKey) {
    TALK_CTX context;
    store_key_data(key);
    TALK_create(&context);
    TALK_Update(&context, key, 40);
    for (size_t off = 0; off + 20 <= bytes->size(); off += 20) Scramble20B(&context, bytes->data() + off);
}

inline std::vector<uint8_t> scrambled_stream(const std::vector<uint8_t>& plain,
                                             const uint8_t* key = sim::updater::kSeedStreamKey) {
    std::vector<uint8_t> out = records(plain);
    scramble(&out, key);
    return out;
}

// A request packet: header (payloadSize, version, command, tag), then the payload.
inline std::vector<uint8_t> packet(uint16_t command, const std::vector<uint8_t>& payload = {}, uint16_t tag = 0,
                                   uint16_t version = 0x0100) {
    std::vector<uint8_t> p(32 + payload.size(), 0);
    ByteOrder_WriteLE32(p.data(), static_cast<uint32_t>(payload.size()));
    ByteOrder_WriteLE16(p.data() + 4, version);
    ByteOrder_WriteLE16(p.data() + 6, command);
    ByteOrder_WriteLE16(p.data() + 10, tag);
    if (!payload.empty()) std::memcpy(p.data() + 32, payload.data(), payload.size());
    return p;
}

// A data packet of ChkGuard (0x10) or WriteFirm (0x40).
inline std::vector<uint8_t> data_packet(uint16_t command, uint32_t data_number, uint32_t remain_size,
                                        const uint8_t* data, uint32_t n, uint16_t tag = 0) {
    std::vector<uint8_t> payload(8 + n);
    ByteOrder_WriteLE32(payload.data(), data_number);
    ByteOrder_WriteLE32(payload.data() + 4, remain_size);
    if (n > 0) std::memcpy(payload.data() + 8, data, n);
    return packet(command, payload, tag);
}

// Reply fields.
inline uint16_t status_of(const uint8_t* reply) { return ByteOrder_ReadLE16(reply + 8); }
inline uint16_t command_of(const uint8_t* reply) { return ByteOrder_ReadLE16(reply + 6); }
inline uint32_t free_size_of(const uint8_t* reply) { return ByteOrder_ReadLE32(reply + 32); }
inline std::vector<uint16_t> items_of(const uint8_t* reply) {
    std::vector<uint16_t> items;
    uint32_t n = ByteOrder_ReadLE32(reply + 36);
    for (uint32_t i = 0; i < n && 40 + 2 * i + 2 <= 512; ++i) items.push_back(ByteOrder_ReadLE16(reply + 40 + 2 * i));
    return items;
}

}  // namespace fwimage
