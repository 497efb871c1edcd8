// kshell's USB mass-storage verbs: drive models, the control node's user side as the
// camera's library drives it, and the scripted host.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "drivers/usbg/usbdisk_gadget.h"
#include "drivers/usbg/usbg_cmn.h"
#include "platform/klib/usb_port.h"
#include "platform/posix/posix.h"
#include "sim/usb/bot_host.h"
#include "sim/usb/drives.h"
#include "sim/usb/msc_client.h"
#include "tools/kshell/kshell.h"

namespace kshell {

namespace {

// Runs disk, msc and usb lines against simulated drives and a simulated USB wire. The client and
// the host live together in one UsbState, reached through usb(), so the host that msc setup hands
// to the client is the one that later carries cmd, dump and load. A drive has to be added with
// disk before a unit can name its path in msc setup. The usb verb tries the mass-storage host's
// actions first and passes the rest to usb_wire, which talks to klib::usb directly. Most results
// are printed as numbers and leave the run going; kRefused is kept for steps that later lines
// depend on, such as setup.
struct UsbState : Shell::Extension {
    sim::usb::BotHost host;
    sim::usb::MscClient client;
};

UsbState& usb(Shell& shell) { return shell.extension<UsbState>("usb"); }

// Transfer size of dump and load. It has to be a multiple of the medium's block size, which
// msc_dump checks: 512-byte blocks give 128 per chunk, 2048-byte blocks 32.
constexpr uint32_t kDumpChunk = 64 * 1024;

Outcome v_disk(Shell&, const std::vector<std::string>& a) {
    if (a.size() < 3 || a.size() > 4) return kUsage;
    // With no KIND word the image is served as a plain block disk.
    std::string kind = a.size() == 4 ? a[3] : "block";
    sim::usb::DriveOptions options;
    bool ok;
    if (kind == "block" || kind == "ata" || kind == "card" || kind == "sd") {
        options.ata = kind == "ata";
        // block and ata both end up with -1 here and differ in options.ata alone; card and sd
        // differ from block in this value alone.
        options.card_info = kind == "card" ? 0 : kind == "sd" ? 7 : -1;
        ok = sim::usb::add_block_disk(a[1], a[2], options);
    } else if (kind == "hard") {
        ok = sim::usb::add_platform_disk(a[1], a[2]);
    } else if (kind == "dvd") {
        ok = sim::usb::add_dvd(a[1], a[2]);
    } else {
        return kUsage;
    }
    // Whichever branch ran, a model that could not be made is refused, which ends a script with
    // status 1, as with an image that does not exist.
    if (!ok) {
        std::fprintf(stderr, "kshell: disk %s: cannot serve %s\n", a[1].c_str(), a[2].c_str());
        return kRefused;
    }
    say("disk %s: %s", a[1].c_str(), sim::usb::drive_path(a[1]).c_str());
    return kDone;
}

// Prints one command's outcome and, if the command failed on the device, the reason. It issues a
// command of its own for that, so the device's sense is already consumed when the next line of a
// script runs.
void print_result(UsbState& s, uint8_t lun, const sim::usb::CommandResult& r) {
    say("%s", sim::usb::describe(r).c_str());
    // The dump is cut at 512 bytes to keep the line readable; the command itself may have returned
    // up to 16 MiB.
    if (!r.data.empty()) say("data %s", spaced_hex(r.data.data(), std::min<size_t>(r.data.size(), 512)).c_str());
    // Sense is fetched when the transport worked and the status is 1, command failed. It has to be
    // asked for right away, as it describes the last command. The value packs key, code and
    // qualifier: 0x052100 prints as 5/21/00.
    if (r.transport == 0 && r.status == 1) {
        uint32_t sense = s.host.request_sense(lun);
        say("sense %x/%02x/%02x", (sense >> 16) & 0xFF, (sense >> 8) & 0xFF, sense & 0xFF);
    }
}

Outcome msc_cmd(UsbState& s, const std::vector<std::string>& a) {
    uint64_t lun = 0;
    uint64_t length = 0;
    std::vector<uint8_t> cdb;
    std::vector<uint8_t> out;
    // The limits follow the Bulk-Only command wrapper, which has 4 bits for the LUN and room for a
    // 16-byte command block. LEN is capped at 16 MiB, which also bounds the zero-filled buffer
    // made below.
    if (a.size() < 6 || a.size() > 7 || !parse_number(a[2], &lun) || lun > 15 || !parse_number(a[4], &length) ||
        length > (16u << 20) || !parse_hex(a[5], &cdb) || cdb.empty() || cdb.size() > 16)
        return kUsage;
    sim::usb::Dir dir;
    if (a[3] == "in") dir = sim::usb::Dir::In;
    else if (a[3] == "out") dir = sim::usb::Dir::Out;
    else if (a[3] == "none") dir = sim::usb::Dir::None;
    else return kUsage;
    if (a.size() == 7 && !parse_hex(a[6], &out)) return kUsage;
    // An out command without DATA sends LEN zero bytes, so cmd 0 out 512 CDB carries a block of
    // zeros.
    if (dir == sim::usb::Dir::Out && a.size() == 6) out.assign(length, 0);
    // A command the device rejects is still a result to print, so the verb returns kDone and a
    // script can go on to probe further errors.
    print_result(s, uint8_t(lun), s.host.command(uint8_t(lun), dir, uint32_t(length), cdb, out));
    return kDone;
}

// Decimal megabytes per second since start: 67108864 bytes in 2 seconds give 33.6 in the printed
// form. An elapsed time of zero gives 0 instead of a division by zero.
double mb_per_s(uint64_t bytes, std::chrono::steady_clock::time_point start) {
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return seconds > 0 ? double(bytes) / 1e6 / seconds : 0;
}

// Copies a whole unit to a file, or with load set, a file onto the unit. Both directions share the
// capacity query, the chunk loop and the closing report, and move done forward in whole blocks.
Outcome msc_dump(UsbState& s, const std::vector<std::string>& a, bool load) {
    uint64_t lun = 0;
    if (a.size() != 4 || !parse_number(a[2], &lun) || lun > 15) return kUsage;
    uint32_t last = 0;
    uint32_t block = 0;
    // A zero block size is ruled out before the remainder is taken, as that would divide by zero.
    if (!s.host.read_capacity(uint8_t(lun), &last, &block) || block == 0 || kDumpChunk % block != 0) {
        std::fprintf(stderr, "kshell: msc %s: READ CAPACITY failed\n", a[1].c_str());
        return kRefused;
    }
    // READ CAPACITY gives the last block's address, not the count, hence the + 1. Widening to 64
    // bits first keeps both the sum and the product from wrapping: 131071 and 512 give 67108864.
    uint64_t total = (uint64_t(last) + 1) * block;
    // The file is opened after the capacity is known, so a unit that does not answer leaves an
    // existing dump file untouched by O_TRUNC.
    int fd = load ? ::open(a[3].c_str(), O_RDONLY | O_CLOEXEC) : ::open(a[3].c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::fprintf(stderr, "kshell: msc %s: %s: %s\n", a[1].c_str(), a[3].c_str(), std::strerror(errno));
        return kRefused;
    }
    auto start = std::chrono::steady_clock::now();
    uint64_t done = 0;
    std::vector<uint8_t> chunk;
    bool ok = true;
    while (done < total && ok) {
        // The last chunk may be shorter, but it is still whole blocks, because total and
        // kDumpChunk are both multiples of block.
        uint32_t bytes = uint32_t(std::min<uint64_t>(kDumpChunk, total - done));
        auto lba = uint32_t(done / block);
        if (load) {
            chunk.assign(bytes, 0);
            ssize_t n = ::pread(fd, chunk.data(), bytes, off_t(done));
            if (n <= 0) break;  // the file ends: the rest of the medium stays as it is
            // A file that ends inside a block is padded with zeros to the block's end, since the
            // medium takes whole blocks: with 512-byte blocks, 700 bytes become 1024. The result
            // cannot pass the end of the medium, as bytes was itself a multiple of block.
            chunk.resize((size_t(n) + block - 1) / block * block, 0);
            sim::usb::CommandResult r = s.host.write10(uint8_t(lun), lba, chunk, block);
            ok = r.transport == 0 && r.status == 0;
            done += chunk.size();
        } else {
            sim::usb::CommandResult r = s.host.read10(uint8_t(lun), lba, uint16_t(bytes / block), block);
            // The order of these tests matters: the size check comes before pwrite, so a short
            // reply is never read beyond its end and nothing of a failed read reaches the file.
            ok = r.transport == 0 && r.status == 0 && r.data.size() == bytes &&
                 ::pwrite(fd, r.data.data(), bytes, off_t(done)) == ssize_t(bytes);
            done += bytes;
        }
    }
    ::close(fd);
    if (!ok) {
        std::fprintf(stderr, "kshell: msc %s: failed at byte %llu\n", a[1].c_str(), static_cast<unsigned long long>(done));
        return kRefused;
    }
    say("msc %s: %llu bytes, %.1f MB/s", a[1].c_str(), static_cast<unsigned long long>(done), mb_per_s(done, start));
    return kDone;
}

Outcome v_msc(Shell& shell, const std::vector<std::string>& a) {
    if (a.size() < 2) return kUsage;
    UsbState& s = usb(shell);
    const std::string& what = a[1];
    if (what == "setup") {
        std::vector<sim::usb::UnitSpec> units;
        for (size_t i = 2; i < a.size(); ++i) {
            sim::usb::UnitSpec u;
            if (!sim::usb::parse_unit(a[i], &u)) return kUsage;
            units.push_back(u);
        }
        if (units.empty()) return kUsage;
        // A failed setup ends the run, since there would be no units for the lines after it.
        // media, access and remove print their code and go on.
        int rc = s.client.setup(units, &s.host);
        say("msc setup: %d", rc);
        return rc == 0 ? kDone : kRefused;
    }
    if (what == "media") {
        uint64_t lun = 0;
        uint64_t status = 0;
        // The LUN is held to 32 bits here and not to 15, so a number with no unit behind it
        // reaches the driver and its own error code gets printed.
        if (a.size() != 4 || !parse_number(a[2], &lun) || !parse_number(a[3], &status) || lun > 0xFFFFFFFF ||
            status > 0xFFFFFFFF)
            return kUsage;
        int rc = s.client.media_status(uint32_t(lun), uint32_t(status));
        klib::usb::Event e;
        // The notification is awaited only after the call has succeeded. If none arrives in time,
        // or it has no data, the shorter form below is printed and the verb still counts as done.
        if (rc == 0 && s.client.wait_notification(STORAGE_NOTIFY_MEDIA_STATUS, 2000, &e) && !e.data.empty())
            say("msc media: %d, notification 0x%02x", rc, e.data[0]);
        else
            say("msc media: %d", rc);
        return kDone;
    }
    if (what == "access") {
        uint8_t bits = 0;
        int rc = s.client.media_access(&bits);
        say("msc access: %d 0x%02x", rc, bits);
        return kDone;
    }
    if (what == "remove") {
        say("msc remove: %d", s.client.remove());
        return kDone;
    }
    if (what == "cmd") return msc_cmd(s, a);
    if (what == "dump" || what == "load") return msc_dump(s, a, what == "load");
    return kUsage;
}

// Maps the words of halt and unhalt to an endpoint. On false *ep is left as it was, so callers
// must not use it then; the serial endpoints have no word here.
bool endpoint(const std::string& name, klib::usb::Endpoint* ep) {
    if (name == "in") *ep = klib::usb::kBulkIn;
    else if (name == "out") *ep = klib::usb::kBulkOut;
    else if (name == "int") *ep = klib::usb::kIntIn;
    else return false;
    return true;
}

// The wire as any function's host sees it (the still-image and vendor functions), and the
// registration their user side makes on its control node.
Outcome usb_wire(Shell& shell, const std::vector<std::string>& a) {
    // A bare usb line gives an empty word, which matches no branch and ends in kUsage.
    const std::string what = a.size() >= 2 ? a[1] : "";
    uint64_t n = 0;
    // Six words are the least: at least one ID must follow CODEBASE, and the bound below allows
    // sixteen. H is the name of a handle already present in shell.handles.
    if (what == "register" && a.size() >= 6) {
        // usb register H OWNER CODEBASE ID...: notification t is CODEBASE + t
        auto it = shell.handles.find(a[2]);
        uint64_t owner = 0, base = 0;
        if (it == shell.handles.end() || !parse_number(a[3], &owner) || !parse_number(a[4], &base) || a.size() > 5 + 16)
            return kUsage;
        usbg_probe_info probe{};
        probe.owner = static_cast<u32>(owner);
        // Eight 32-bit codes are laid end to end in host byte order. With CODEBASE 0x5700, t = 2
        // stores 0x5702 at offset 8.
        for (u32 t = 0; t < 8; ++t) {
            u32 code = static_cast<u32>(base) + t;
            std::memcpy(&probe.words[4 * t], &code, 4);
        }
        std::vector<uint16_t> ids;
        for (size_t i = 5; i < a.size(); ++i) {
            if (!parse_number(a[i], &n) || n > 0xFFFF) return kUsage;
            ids.push_back(static_cast<uint16_t>(n));
        }
        // The pointer is taken after the last push_back, which could move the storage, and ids has
        // to stay alive until the ioctl returns.
        probe.ids = ids.data();
        probe.id_count = static_cast<u8>(ids.size());
        // Turns the -1 and errno convention into a single negative number, the form the other
        // verbs print.
        int rc = posix::ioctl(it->second, USBG_IOCTL_REGISTER, &probe) == 0 ? 0 : -errno;
        say("usb register: %d", rc);
    } else if (what == "configure" && (a.size() == 2 || (a.size() == 3 && a[2] == "4"))) {
        // "usb configure 4": the four-endpoint configuration (the vendor function's serial pair)
        say("usb configure: %d", klib::usb::configure(a.size() == 3 ? 4 : 2));
    } else if (what == "unplug" && a.size() == 2) {
        klib::usb::disconnect();
        say("usb unplug: 0");
    } else if (what == "control" && (a.size() == 3 || a.size() == 4)) {
        // SETUP: the 8 bytes; device to host: the length to read, else the data stage's bytes
        std::vector<uint8_t> setup, data;
        if (!parse_hex(a[2], &setup) || setup.size() != 8) return kUsage;
        // Bit 7 of the first SETUP byte gives the direction; set means device to host, as in a1.
        bool in = setup[0] & 0x80;
        // The length field is little-endian in the last two bytes: a167000000002000 ends in 20 00
        // and asks for 32 bytes.
        unsigned length = setup[6] | setup[7] << 8;
        if (!in && a.size() == 4 && !parse_hex(a[3], &data)) return kUsage;
        if (in && a.size() == 4 && (!parse_number(a[3], &n) || n > 0xFFFF)) return kUsage;
        // For a read, a LEN word replaces the length in SETUP as the size of the host's buffer;
        // the SETUP bytes go out unchanged.
        if (in) data.resize(a.size() == 4 ? n : length);
        unsigned actual = 0;
        int rc = klib::usb::control(setup.data(), data.data(), static_cast<unsigned>(data.size()), &actual);
        say("usb control: %d, %u bytes%s%s", rc, actual, in && actual > 0 ? " " : "",
            in ? hex(data.data(), actual).c_str() : "");
    } else if ((what == "bulkin" || what == "intin") && a.size() == 3) {
        if (!parse_number(a[2], &n) || n > 16 * 1024 * 1024) return kUsage;
        std::vector<uint8_t> data(n);
        unsigned actual = 0;
        int rc = what == "bulkin" ? klib::usb::bulk_in(data.data(), static_cast<unsigned>(n), &actual)
                                  : klib::usb::interrupt_in(data.data(), static_cast<unsigned>(n), &actual);
        // The count is the full transfer, while the hex stops after 64 bytes.
        say("usb %s: %d, %u bytes %s", what.c_str(), rc, actual, hex(data.data(), std::min(actual, 64u)).c_str());
    } else if (what == "serialin" && a.size() == 3) {
        if (!parse_number(a[2], &n) || n > 65536) return kUsage;
        std::vector<uint8_t> data(n);
        unsigned actual = 0;
        int rc = klib::usb::bulk_in_on(klib::usb::kSerialIn, data.data(), static_cast<unsigned>(n), &actual, 100);
        say("usb serialin: %d, %u bytes %s", rc, actual, hex(data.data(), std::min(actual, 64u)).c_str());
    } else if (what == "serialout" && a.size() == 3) {
        std::vector<uint8_t> data;
        if (!parse_hex(a[2], &data)) return kUsage;
        unsigned accepted = 0;
        int rc = klib::usb::bulk_out_on(klib::usb::kSerialOut, data.data(), static_cast<unsigned>(data.size()), &accepted, 100);
        say("usb serialout: %d, %u bytes", rc, accepted);
    } else if (what == "bulkout" && a.size() == 3) {
        std::vector<uint8_t> data;
        if (!parse_hex(a[2], &data)) return kUsage;
        unsigned accepted = 0;
        int rc = klib::usb::bulk_out(data.data(), static_cast<unsigned>(data.size()), &accepted);
        say("usb bulkout: %d, %u bytes", rc, accepted);
    } else if ((what == "halt" || what == "unhalt") && a.size() == 3) {
        klib::usb::Endpoint ep;
        if (!endpoint(a[2], &ep)) return kUsage;
        say("usb %s %s: %d", what.c_str(), a[2].c_str(), what == "halt" ? klib::usb::set_halt(ep) : klib::usb::clear_halt(ep));
    } else if (what == "event" && a.size() == 2) {
        // Takes one event per line, so a script repeats usb event for each one it expects. Having
        // none is printed as a result and is no failure.
        klib::usb::Event e;
        if (klib::usb::take_event(&e, 100)) {
            say("usb event: code 0x%x owner 0x%x number %u %s", e.code, e.owner, e.number,
                hex(e.data.data(), e.data.size()).c_str());
        } else {
            say("usb event: none");
        }
    } else {
        return kUsage;
    }
    return kDone;
}

// Handles the actions that need the mass-storage host. What does not match exactly, a wrong word
// count included, goes on to usb_wire: usb clear int ends there as a usage error.
Outcome v_usb(Shell& shell, const std::vector<std::string>& a) {
    UsbState& s = usb(shell);
    if (a.size() == 2 && a[1] == "attach") {
        say("usb attach: %d", s.host.attach());
    } else if (a.size() == 2 && a[1] == "detach") {
        s.host.detach();
        say("usb detach: 0");
    } else if (a.size() == 2 && a[1] == "reset") {
        say("usb reset: %d", s.host.reset());
    } else if (a.size() == 2 && a[1] == "maxlun") {
        say("usb maxlun: %d", s.host.get_max_lun());
    } else if (a.size() == 3 && a[1] == "clear" && (a[2] == "in" || a[2] == "out")) {
        say("usb clear %s: %d", a[2].c_str(), a[2] == "in" ? s.host.clear_halt_in() : s.host.clear_halt_out());
    } else {
        return usb_wire(shell, a);
    }
    return kDone;
}

const Verb kUsb[] = {
    {"disk", "NAME IMAGE [block|ata|card|sd|hard|dvd]   (a drive model over the host file IMAGE)", v_disk},
    {"msc", "setup KIND:PATH... | media LUN STATUS | access | remove | cmd LUN in|out|none LEN CDB [DATA] | "
            "dump LUN FILE | load LUN FILE",
     v_msc},
    {"usb", "attach | detach | reset | maxlun | clear in|out   (the mass-storage host) | register H OWNER CODEBASE ID... | "
            "configure [4] | unplug | control SETUP [LEN|HEX] | bulkin LEN | bulkout HEX | intin LEN | "
            "serialin LEN | serialout HEX | halt|unhalt in|out|int | event   (any function's wire)",
     v_usb},
};

}  // namespace

const VerbTable kUsbVerbs = {kUsb, sizeof kUsb / sizeof kUsb[0]};

}  // namespace kshell
