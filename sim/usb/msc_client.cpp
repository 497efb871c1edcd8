/*
 * Drives the mass-storage control node with one ioctl for each step: hand over the unit records,
 * register for notifications, report each medium. setup runs these steps in that order and stops
 * at the first failure. What the node has done comes back as numbered events from a queue outside
 * the object; wait_notification takes them and keeps those with other numbers in a backlog, so a
 * caller need not wait in the order of arrival. parse_unit turns one word of text into a unit.
 */
#include "sim/usb/msc_client.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "drivers/usbg/usbdisk_ioc.h"
#include "platform/posix/posix.h"
#include "sim/usb/bot_host.h"

namespace sim::usb {

namespace {

// SCSI inquiry data: byte 1 carries the removable-medium bit, and byte 4 counts the bytes after
// itself, 36 - 5 = 31. The text fields have fixed widths and are padded with spaces, not ended by
// a zero.
std::vector<uint8_t> standard_inquiry(bool removable) {
    std::vector<uint8_t> d(36, 0);
    d[1] = removable ? 0x80 : 0;
    d[2] = 0x02;
    d[3] = 0x02;
    d[4] = 31;
    std::memcpy(&d[8], "CAMERA  ", 8);
    std::memcpy(&d[16], "Mass Storage    ", 16);
    std::memcpy(&d[32], "1.00", 4);
    return d;
}

}  // namespace

MscClient::~MscClient() { close(); }

int MscClient::open() {
    if (fd_ >= 0) return 0;
    fd_ = posix::open(STORAGE_NODE, O_RDWR);
    return fd_ >= 0 ? 0 : -errno;
}

void MscClient::close() {
    if (fd_ >= 0) posix::close(fd_);
    fd_ = -1;
}

int MscClient::ioctl(unsigned long number, void* argument) {
    return posix::ioctl(fd_, number, argument) == 0 ? 0 : -errno;
}

int MscClient::init(const std::vector<UnitSpec>& units, int ext_opcode, uint32_t trace_settings, uint32_t trace_mask) {
    units_ = units;
    std::vector<storage_unit_record> records(units.size());
    std::vector<std::vector<uint8_t>> inquiries(units.size());
    std::vector<const storage_unit_record*> pointers(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const UnitSpec& u = units[i];
        storage_unit_record& r = records[i];
        inquiries[i] = u.inquiry.empty() ? standard_inquiry(u.kind == 0 || u.kind == 6 || u.kind == 7) : u.inquiry;
        // The path points into units_, the object's own copy, so it outlives this call until the
        // next init; the record, inquiry and pointer vectors last only until the ioctl returns.
        r.path = units_[i].path.c_str();
        r.kind = u.kind;
        r.inquiry_length = uint32_t(inquiries[i].size());
        r.inquiry = inquiries[i].data();
        r.eject_blocks = u.eject_blocks;
        // Big-endian in three bytes: 512 becomes 00 02 00.
        r.block_length[0] = uint8_t(u.block_length >> 16);
        r.block_length[1] = uint8_t(u.block_length >> 8);
        r.block_length[2] = uint8_t(u.block_length);
        r.read_only = u.read_only ? 1 : 0;
        r.removal_kind = u.removal_kind;
        r.cache_flush = u.cache_flush ? 1 : 0;
        r.prevent_allowed = u.prevent_allowed ? 1 : 0;
        // A serial longer than 12 bytes is cut.
        std::memcpy(r.serial, u.serial.data(), std::min<size_t>(u.serial.size(), 12));
        pointers[i] = &records[i];
    }
    uint8_t opcode = uint8_t(ext_opcode);
    const uint8_t* opcode_ptr = &opcode;
    storage_trace_settings trace{trace_settings, trace_mask, {}};
    storage_init_header header{uint32_t(units.size()), pointers.data(), ext_opcode >= 0 ? 1u : 0u, &opcode_ptr, &trace};
    return ioctl(STORAGE_IOC_INIT, &header);
}

int MscClient::register_function() {
    static uint16_t ids[1] = {0x0108};
    static uint32_t codes[5] = {kNotifyBase, kNotifyBase + 1, kNotifyBase + 2, kNotifyBase + 3, kNotifyBase + 4};
    usbg_probe_info probe{};
    probe.owner = kOwner;
    probe.ids = ids;
    probe.id_count = 1;
    probe.notify = codes;
    probe.notify_length = sizeof codes;
    return ioctl(STORAGE_IOC_REGISTER, &probe);
}

int MscClient::media_status(uint32_t lun, uint32_t status) {
    storage_media_status rec{lun, status};
    return ioctl(STORAGE_IOC_MEDIA_STATUS, &rec);
}

int MscClient::media_access(uint8_t* bits) { return ioctl(STORAGE_IOC_MEDIA_ACCESS, bits); }

int MscClient::remove() { return ioctl(STORAGE_IOC_REMOVE, nullptr); }

bool MscClient::wait_notification(uint32_t number, long timeout_ms, klib::usb::Event* out) {
    for (auto it = backlog_.begin(); it != backlog_.end(); ++it) {
        if (it->number != number) continue;
        if (out != nullptr) *out = *it;
        backlog_.erase(it);
        return true;
    }
    // Only rounds that find the queue empty count towards the time-out: 2000 allows 201 of them,
    // and other events are drained into the backlog without shortening the wait. A time-out of 0
    // still polls once.
    for (long waited = 0; waited <= timeout_ms; waited += 10) {
        klib::usb::Event e;
        while (klib::usb::take_event(&e, 10)) {
            if (e.number == number) {
                if (out != nullptr) *out = e;
                return true;
            }
            backlog_.push_back(e);
        }
    }
    return false;
}

int MscClient::setup(const std::vector<UnitSpec>& units, BotHost* host, int ext_opcode) {
    int rc = open();
    if (rc == 0) rc = init(units, ext_opcode);
    if (rc == 0) rc = register_function();
    if (rc == 0 && host != nullptr) rc = host->attach();
    if (rc != 0) return rc;
    if (!wait_notification(STORAGE_NOTIFY_STORAGE_IN, 2000)) return -ETIMEDOUT;
    for (size_t i = 0; i < units.size(); ++i) {
        if (units[i].kind == STORAGE_KIND_DVD) continue;
        rc = media_status(uint32_t(i), STORAGE_MEDIA_INSERTED);
        klib::usb::Event e;
        if (rc == 0 && !wait_notification(STORAGE_NOTIFY_MEDIA_STATUS, 2000, &e)) rc = -ETIMEDOUT;
        // The event's first data byte is taken as the result of the medium change: no data or a
        // non-zero byte ends the start with -EIO.
        if (rc == 0 && (e.data.empty() || e.data[0] != 0)) rc = -EIO;
        if (rc != 0) return rc;
    }
    return 0;
}

bool parse_unit(const std::string& text, UnitSpec* out) {
    size_t colon = text.find(':');
    // Splits at the first colon, so a path may hold more of them: "3:/tmp/a:b" gives kind 3 and
    // "/tmp/a:b". Refused text leaves *out as it was.
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
    std::string kind = text.substr(0, colon);
    if (kind.size() != 1 || kind[0] < '0' || kind[0] > '7') return false;
    out->kind = uint32_t(kind[0] - '0');
    out->path = text.substr(colon + 1);
    return true;
}

}  // namespace sim::usb
