// An update host's side of the protocol over any packet transport: the data transfers of
// the guard check and the firmware write with the updater's flow control, and the switch.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "libs/fwrenew/host/fw_image.h"

namespace fwimage {

class UpdateHost {
public:
    // `send` delivers one packet and returns the 512-byte reply (empty when none came);
    // `idle` lets the camera work before the next poll.
    UpdateHost(std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)> send, std::function<void()> idle)
        : send_(std::move(send)), idle_(std::move(idle)) {}

    std::vector<uint8_t> request(uint16_t command, const std::vector<uint8_t>& payload = {}) {
        return send_(packet(command, payload, tag_++));
    }

    // Sends the first `prefix` bytes of the stream (all when 0) as ChkGuard data, then polls
    // until the guard check completes; the guard statuses, or empty on a refusal (error()).
    // A prefix ends on a record's boundary.
    std::vector<uint16_t> guard_check(const std::vector<uint8_t>& stream, size_t prefix = 0) {
        std::vector<uint16_t> items;
        if (!transfer(0x0010, stream, prefix == 0 ? stream.size() : prefix, &items)) return {};
        return items;
    }

    // The whole stream as WriteFirm data, then polls until the write completes; true on item 1.
    bool write_firmware(const std::vector<uint8_t>& stream) {
        std::vector<uint16_t> items;
        return transfer(0x0040, stream, stream.size(), &items) && items == std::vector<uint16_t>{1};
    }

    // SwitchMode until item 1; false on a refusal or after `polls` tries.
    bool switch_mode(int polls = 1000) {
        for (int i = 0; i < polls; ++i) {
            std::vector<uint8_t> reply = request(0x0030);
            if (!ok(reply)) return false;
            if (items_of(reply.data()) == std::vector<uint16_t>{1}) return true;
            idle_();
        }
        error_ = "the camera never became ready to switch";
        return false;
    }

    const std::string& error() const { return error_; }
    uint32_t packets() const { return packets_; }

private:
    bool ok(const std::vector<uint8_t>& reply) {
        ++packets_;
        if (reply.size() < 512) {
            error_ = "no reply";
            return false;
        }
        if (status_of(reply.data()) != 1) {
            char text[64];
            std::snprintf(text, sizeof text, "refused with status 0x%04X", status_of(reply.data()));
            error_ = text;
            return false;
        }
        return true;
    }

    bool transfer(uint16_t command, const std::vector<uint8_t>& stream, size_t length, std::vector<uint16_t>* result) {
        uint32_t number = 1;
        size_t sent = 0;
        uint32_t free_size = 65496;
        // remainSize counts what is left of the whole image, also when only its start is sent.
        uint32_t remain = static_cast<uint32_t>(stream.size());
        bool first = true;
        for (int idle_polls = 0; idle_polls < 100000;) {
            uint32_t n = 0;
            if (sent < length) {
                n = static_cast<uint32_t>(length - sent < free_size ? length - sent : free_size);
            } else if (!first) {
                ++idle_polls;
            }
            remain -= n;
            std::vector<uint8_t> reply = send_(data_packet(command, number, remain, stream.data() + sent, n, tag_++));
            if (!ok(reply)) return false;
            sent += n;
            ++number;
            first = false;
            std::vector<uint16_t> items = items_of(reply.data());
            if (items == std::vector<uint16_t>{0x0040}) {
                error_ = "the camera reported a firmware error";
                return false;
            }
            if (items != std::vector<uint16_t>{2}) {
                *result = items;
                return true;
            }
            free_size = free_size_of(reply.data());
            if (free_size == 0 || sent >= length) idle_();
        }
        error_ = "the transfer never completed";
        return false;
    }

    std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)> send_;
    std::function<void()> idle_;
    uint16_t tag_ = 1;
    uint32_t packets_ = 0;
    std::string error_;
};

}  // namespace fwimage
