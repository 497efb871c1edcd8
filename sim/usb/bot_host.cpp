#include "sim/usb/bot_host.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/bytes/byte_order.h"
#include "platform/klib/usb_port.h"
#include "platform/sys/sys.h"

namespace sim::usb {

namespace {

constexpr uint32_t kCbwSignature = 0x43425355;
constexpr uint32_t kCswSignature = 0x53425355;


int class_request(uint8_t type, uint8_t request, uint16_t index, uint16_t length, std::vector<uint8_t>* reply) {
    uint8_t setup[8] = {type, request, 0, 0, uint8_t(index), uint8_t(index >> 8), uint8_t(length), uint8_t(length >> 8)};
    std::vector<uint8_t> data(length);
    unsigned actual = 0;
    int rc = klib::usb::control(setup, data.data(), length, &actual);
    if (reply != nullptr) reply->assign(data.begin(), data.begin() + actual);
    return rc;
}

}  // namespace

std::vector<uint8_t> BotHost::make_cbw(uint32_t tag, uint32_t length, bool in, uint8_t lun, const std::vector<uint8_t>& cdb) {
    std::vector<uint8_t> cbw(31, 0);
    ByteOrder_WriteLE32(&cbw[0], kCbwSignature);
    ByteOrder_WriteLE32(&cbw[4], tag);
    ByteOrder_WriteLE32(&cbw[8], length);
    cbw[12] = in ? 0x80 : 0x00;
    cbw[13] = lun;
    cbw[14] = uint8_t(cdb.size());
    std::memcpy(&cbw[15], cdb.data(), std::min<size_t>(cdb.size(), 16));
    return cbw;
}

int BotHost::attach(long timeout_ms) {
    for (long waited = 0; !klib::usb::driver_registered(); waited += 1) {
        if (waited >= timeout_ms) return -ENODEV;
        sys::sleep_ns(1000000);
    }
    return klib::usb::configure();
}

void BotHost::detach() { klib::usb::disconnect(); }

int BotHost::get_max_lun(uint16_t length, uint16_t index) {
    std::vector<uint8_t> reply;
    int rc = class_request(0xA1, 0xFE, index, length, &reply);
    if (rc != 0) return rc;
    return reply.empty() ? -ENODATA : reply[0];
}

int BotHost::reset(uint16_t index) { return class_request(0x21, 0xFF, index, 0, nullptr); }
int BotHost::clear_halt_in() { return klib::usb::clear_halt(klib::usb::kBulkIn); }
int BotHost::clear_halt_out() { return klib::usb::clear_halt(klib::usb::kBulkOut); }

int BotHost::reset_recovery() {
    int rc = reset();
    if (rc == 0) rc = clear_halt_in();
    if (rc == 0) rc = clear_halt_out();
    return rc;
}

int BotHost::send_raw_cbw(const std::vector<uint8_t>& bytes) {
    unsigned accepted = 0;
    return klib::usb::bulk_out(bytes.data(), unsigned(bytes.size()), &accepted);
}

CommandResult BotHost::command(uint8_t lun, Dir dir, uint32_t length, const std::vector<uint8_t>& cdb,
                               const std::vector<uint8_t>& out, long timeout_ms) {
    CommandResult r;
    r.tag = next_tag_++;
    std::vector<uint8_t> cbw = make_cbw(r.tag, length, dir == Dir::In, lun, cdb);
    unsigned accepted = 0;
    r.transport = klib::usb::bulk_out(cbw.data(), unsigned(cbw.size()), &accepted, timeout_ms);
    if (r.transport != 0) return r;
    if (dir == Dir::In && length > 0) {
        r.data.resize(length);
        unsigned got = 0;
        int rc = klib::usb::bulk_in(r.data.data(), length, &got, timeout_ms);
        r.data.resize(got);
        if (rc == -EPIPE) {
            r.data_stalled = true;
            (void)clear_halt_in();
        } else if (rc != 0) {
            r.transport = rc;
            return r;
        }
    } else if (dir == Dir::Out && length > 0) {
        uint32_t n = std::min<uint32_t>(length, uint32_t(out.size()));
        int rc = klib::usb::bulk_out(out.data(), n, &accepted, timeout_ms);
        if (rc == -EPIPE) {
            r.data_stalled = true;
            (void)clear_halt_out();
        } else if (rc != 0) {
            r.transport = rc;
            return r;
        }
    }
    uint8_t csw[13] = {};
    unsigned got = 0;
    int rc = klib::usb::bulk_in(csw, sizeof csw, &got, timeout_ms);
    if (rc == -EPIPE) {
        r.data_stalled = true;
        (void)clear_halt_in();
        rc = klib::usb::bulk_in(csw, sizeof csw, &got, timeout_ms);
    }
    if (rc != 0 || got != 13 || ByteOrder_ReadLE32(csw) != kCswSignature) {
        r.transport = rc != 0 ? rc : -EPROTO;
        return r;
    }
    r.residue = ByteOrder_ReadLE32(csw + 8);
    r.status = csw[12];
    if (ByteOrder_ReadLE32(csw + 4) != r.tag) r.transport = -EPROTO;
    return r;
}

CommandResult BotHost::test_unit_ready(uint8_t lun) { return command(lun, Dir::None, 0, {0x00, 0, 0, 0, 0, 0}); }

uint32_t BotHost::request_sense(uint8_t lun) {
    CommandResult r = command(lun, Dir::In, 18, {0x03, 0, 0, 0, 18, 0});
    if (r.transport != 0 || r.status != 0 || r.data.size() < 14) return 0xFFFFFFFF;
    return uint32_t(r.data[2] & 0x0F) << 16 | uint32_t(r.data[12]) << 8 | r.data[13];
}

CommandResult BotHost::read10(uint8_t lun, uint32_t lba, uint16_t blocks, uint32_t block_size) {
    std::vector<uint8_t> cdb = {0x28, 0, uint8_t(lba >> 24), uint8_t(lba >> 16), uint8_t(lba >> 8), uint8_t(lba),
                                0, uint8_t(blocks >> 8), uint8_t(blocks), 0};
    return command(lun, Dir::In, uint32_t(blocks) * block_size, cdb);
}

CommandResult BotHost::write10(uint8_t lun, uint32_t lba, const std::vector<uint8_t>& data, uint32_t block_size) {
    auto blocks = uint16_t(data.size() / block_size);
    std::vector<uint8_t> cdb = {0x2A, 0, uint8_t(lba >> 24), uint8_t(lba >> 16), uint8_t(lba >> 8), uint8_t(lba),
                                0, uint8_t(blocks >> 8), uint8_t(blocks), 0};
    return command(lun, Dir::Out, uint32_t(data.size()), cdb, data);
}

bool BotHost::read_capacity(uint8_t lun, uint32_t* last, uint32_t* block_size) {
    CommandResult r = command(lun, Dir::In, 8, {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    if (r.transport != 0 || r.status != 0 || r.data.size() != 8) return false;
    auto be = [&](int at) {
        return uint32_t(r.data[at]) << 24 | uint32_t(r.data[at + 1]) << 16 | uint32_t(r.data[at + 2]) << 8 | r.data[at + 3];
    };
    *last = be(0);
    *block_size = be(4);
    return true;
}

std::string describe(const CommandResult& r) {
    char text[64];
    if (r.transport != 0)
        std::snprintf(text, sizeof text, "transport error %d", r.transport);
    else
        std::snprintf(text, sizeof text, "csw %u residue %u", r.status, r.residue);
    return text;
}

}  // namespace sim::usb
