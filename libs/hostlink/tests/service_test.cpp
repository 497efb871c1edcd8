// The service end to end: requests through the host's end of the USB channel, the two
// workers, the commands, the plug-ins and the functions, and the responses read back.
#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>

#include "libs/hostlink/tests/service_fixture.h"
#include "platform/hw/hw.h"
#include "platform/posix/posix.h"

using hltest::append;
using hltest::header;
using hltest::Response;
using VarselService = hltest::Service;

namespace {

std::vector<uint8_t> code_record(uint8_t module, uint16_t code) {
    std::vector<uint8_t> bytes;
    append(&bytes, CommandCodeType{module, 0, code});
    return bytes;
}

std::vector<uint8_t> pattern(size_t n, uint32_t seed) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + seed) & 0xFF);
    return bytes;
}

uint32_t sum(const std::vector<uint8_t>& bytes, size_t from = 0) {
    return std::accumulate(bytes.begin() + static_cast<long>(from), bytes.end(), 0u);
}

// A file read (2) or delete (3): the path with its terminating zero as the payload.
std::vector<uint8_t> path_request(uint16_t operation, const std::string& path) {
    std::vector<uint8_t> p;
    append(&p, FileControlType{operation, 0});
    p.insert(p.end(), path.begin(), path.end());
    p.push_back(0);
    return p;
}

std::vector<uint32_t> words(const std::vector<uint8_t>& bytes) {
    std::vector<uint32_t> out(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
}

}  // namespace

TEST_F(VarselService, RequestsWithoutPayloadAnswerAtOnceAndTheHeaderIsEchoed) {
    for (uint16_t function : {uint16_t{0x0020}, uint16_t{0x00FF}, uint16_t{0x1234}}) {
        Response r = exchange(header(function, 0, 0x33, 0));
        EXPECT_EQ(r.header.status, VARSEL_UNSUPPORTED) << function;
        EXPECT_EQ(r.header.length, 0u);
        EXPECT_EQ(r.header.function_code, function);
        EXPECT_EQ(r.header.reserved0, 0x5A);
        EXPECT_EQ(r.header.subfunction, 0x33);
        EXPECT_EQ(r.header.reserved1, 0xA5);
    }
}

TEST_F(VarselService, AnUnlistedFunctionsPayloadIsReadAndDroppedAndTheNextRequestIsServed) {
    Response r = exchange(header(0x7777, 3000), pattern(3000, 1));
    EXPECT_EQ(r.header.status, VARSEL_UNSUPPORTED);
    EXPECT_EQ(r.header.length, 0u);
    EXPECT_EQ(usb_host_pending(), 0u);
    hltest::install_plugin("libpro12.so", "libpro12.so");
    std::vector<uint8_t> payload = code_record(0, 0x1234);
    payload.push_back('x');
    r = exchange(header(0x0010, 5), payload);
    EXPECT_EQ(r.header.status, VARSEL_OK);
    EXPECT_EQ(std::string(r.data.begin(), r.data.end()), "pro12:x");
}

TEST_F(VarselService, PayloadsLandInThePacketBufferOrInAHeapBufferOfTheirSize) {
    hltest::install_plugin("libpro12.so", "libpro12.so");
    for (uint32_t length : {4u + 100u, 4096u + 4u, 4097u + 4u, 5000u}) {
        std::vector<uint8_t> payload = code_record(0, 0x1235);
        std::vector<uint8_t> rest = pattern(length - 4, length);
        payload.insert(payload.end(), rest.begin(), rest.end());
        Response r = exchange(header(0x0010, length), payload);
        ASSERT_EQ(r.header.status, VARSEL_OK);
        ASSERT_EQ(r.data.size(), 12u);
        std::vector<uint32_t> w = words(r.data);
        // Up to the packet buffer's 4096 bytes the buffer itself; beyond it exactly the rest.
        EXPECT_EQ(w[0], length - 4 <= 4096 ? 4096u : length - 4) << length;
        EXPECT_EQ(w[1], length - 4);
        EXPECT_EQ(w[2], sum(rest));
    }
}

TEST_F(VarselService, AMultiFrameTransferRunsOnceAfterItsLastFrame) {
    hltest::install_plugin("libpro12.so", "libpro12.so");
    const uint32_t total = (5u << 20) / 2;  // 2.5 MiB
    std::vector<uint8_t> payload = code_record(0, 0x1235);
    std::vector<uint8_t> rest = pattern(total - 4, 3);
    payload.insert(payload.end(), rest.begin(), rest.end());
    size_t sent = 0;
    for (uint32_t remaining = total; remaining != 0;) {
        const uint32_t n = remaining < kVarselFrameLimit ? remaining : kVarselFrameLimit;
        VarselPacket h = header(0x0010, remaining, 0, 7);
        h.reserved0 = static_cast<uint8_t>(remaining >> 20);
        send(h, std::vector<uint8_t>(payload.begin() + static_cast<long>(sent), payload.begin() + static_cast<long>(sent + n)));
        sent += n;
        remaining -= n;
        if (remaining != 0) {
            // Nothing is answered before the last frame; the transfer is parked meanwhile.
            ASSERT_TRUE(hltest::wait_until([] { return varsel_parked_transfers() == 1; }));
            EXPECT_EQ(usb_host_pending(), 0u);
        }
    }
    Response r = receive();
    EXPECT_EQ(r.header.status, VARSEL_OK);
    EXPECT_EQ(r.header.handler_id, 7);
    EXPECT_EQ(r.header.reserved0, 0);  // the third frame's header: 0.5 MiB
    std::vector<uint32_t> w = words(r.data);
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0], total - 4);
    EXPECT_EQ(w[1], total - 4);
    EXPECT_EQ(w[2], sum(rest));
    EXPECT_EQ(varsel_parked_transfers(), 0u);
    EXPECT_EQ(usb_host_pending(), 0u);
}

TEST_F(VarselService, ALargeResponseLeavesInFramesOfAMebibyte) {
    hltest::install_plugin("libpro12.so", "libpro12.so");
    send(header(0x0010, 4), code_record(0, 0x1236));
    std::vector<uint8_t> all;
    for (uint32_t expected : {3u << 20, 2u << 20, 1u << 20}) {
        Response r = receive();
        EXPECT_EQ(r.header.length, expected);
        EXPECT_EQ(r.header.status, VARSEL_OK);
        ASSERT_EQ(r.data.size(), kVarselFrameLimit);
        all.insert(all.end(), r.data.begin(), r.data.end());
    }
    EXPECT_EQ(usb_host_pending(), 0u);
    for (size_t i = 0; i < all.size(); i += 4093) ASSERT_EQ(all[i], static_cast<uint8_t>(i % 251)) << i;
}

TEST_F(VarselService, ResponsesThatCannotBeSentAnswerFailed) {
    hltest::install_plugin("libpro12.so", "libpro12.so");
    Response r = exchange(header(0x0010, 4), code_record(0, 0x1237));
    EXPECT_EQ(r.header.status, VARSEL_FAILED);
    EXPECT_EQ(r.header.length, 0u);
}

TEST_F(VarselService, ShortParameterRecordsAreInvalidAndTheStreamStaysInStep) {
    // A length that does not cover the function's record: nothing is read past the frame.
    for (uint16_t function : {uint16_t{0x0010}, uint16_t{0x0030}, uint16_t{0x0040}, uint16_t{0xFF00}, uint16_t{0xFF01}, uint16_t{0xFF03}}) {
        Response r = exchange(header(function, 3), {1, 2, 3});
        EXPECT_EQ(r.header.status, VARSEL_INVALID) << function;
        EXPECT_EQ(r.header.length, 0u);
    }
    Response r = exchange(header(0x0020, 0));
    EXPECT_EQ(r.header.status, VARSEL_UNSUPPORTED);
}

TEST_F(VarselService, AMultiFrameStartWithoutHandlerIdIsRefusedAndTheServiceGoesOn) {
    std::vector<uint8_t> payload = pattern(kVarselFrameLimit, 9);
    Response r = exchange(header(0x0010, kVarselFrameLimit + 10), payload);
    EXPECT_EQ(r.header.status, VARSEL_INVALID);
    EXPECT_EQ(varsel_parked_transfers(), 0u);
    r = exchange(header(0x0020, 0));
    EXPECT_EQ(r.header.status, VARSEL_UNSUPPORTED);
}

TEST_F(VarselService, MemoryDumpReadsAndWritesTheMachinesRamOnly) {
    const uint32_t address = 0x10200000;
    auto* ram = static_cast<uint8_t*>(hw::ram_ptr(address, 256));
    ASSERT_NE(ram, nullptr);
    for (int i = 0; i < 256; ++i) ram[i] = static_cast<uint8_t>(255 - i);
    std::vector<uint8_t> record;
    append(&record, MemoryDumpType{address, 256});
    Response r = exchange(header(0xFF03, 8), record);
    EXPECT_EQ(r.header.status, VARSEL_OK);
    ASSERT_EQ(r.data.size(), 256u);
    EXPECT_EQ(0, std::memcmp(r.data.data(), ram, 256));

    std::vector<uint8_t> write;
    append(&write, MemoryDumpType{address + 0x1000, 64});
    std::vector<uint8_t> bytes = pattern(64, 5);
    write.insert(write.end(), bytes.begin(), bytes.end());
    r = exchange(header(0xFF03, 8 + 64), write);
    EXPECT_EQ(r.header.status, VARSEL_OK);
    EXPECT_EQ(r.header.length, 0u);
    EXPECT_EQ(0, std::memcmp(hw::ram_ptr(address + 0x1000, 64), bytes.data(), 64));

    struct Case {
        uint32_t address, size, length;
        uint8_t subfunction, status;
    };
    const Case cases[] = {
        {address + 0x2000, 32, 8 + 64, 0, VARSEL_INVALID},   // size differs from the payload
        {address, 256, 8, 0x05, VARSEL_UNSUPPORTED},         // no such subfunction
        {0x0000F000, 256, 8, 0, VARSEL_INVALID},             // below RAM
        {hw::kRamBase + hw::kRamSize - 0x100, 0x200, 8, 0, VARSEL_INVALID},  // runs past its end
        {hw::kRamBase + hw::kRamSize, 64, 8 + 64, 0, VARSEL_INVALID},        // a write beyond it
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> request;
        append(&request, MemoryDumpType{c.address, c.size});
        std::vector<uint8_t> data = pattern(c.length - 8, 1);
        request.insert(request.end(), data.begin(), data.end());
        r = exchange(header(0xFF03, c.length, c.subfunction), request);
        EXPECT_EQ(r.header.status, c.status) << std::hex << c.address;
        EXPECT_EQ(r.header.length, 0u);
    }
    // Nothing was written by the refused requests.
    EXPECT_EQ(*static_cast<uint8_t*>(hw::ram_ptr(address + 0x2000, 1)), 0);
    EXPECT_EQ(usb_host_pending(), 0u);
}

TEST_F(VarselService, PlugInsAreLoadedOnceAFamilyAndNumberAndAtMostThirtyTwo) {
    hltest::install_plugin("libpro12.so", "libpro12.so");
    Response r = exchange(header(0x0010, 4), code_record(0, 0x1201));
    EXPECT_EQ(r.header.status, 0x21);
    r = exchange(header(0x0010, 4), code_record(0, 0x12FF));
    EXPECT_EQ(r.header.status, 0x2F);
    EXPECT_EQ(varsel_loaded_plugins(), 1);
    // 31 more modules: libpro00.so .. libpro1F.so but 12, copies of the same module.
    for (unsigned n = 0; n < 0x20; ++n) {
        if (n == 0x12) continue;
        char name[32];
        std::snprintf(name, sizeof name, "libpro%02X.so", n);
        hltest::install_plugin("libpro12.so", name);
        r = exchange(header(0x0010, 4), code_record(0, static_cast<uint16_t>((n << 8) | 0x01)));
        EXPECT_EQ(r.header.status, VARSEL_UNSUPPORTED) << name;  // loaded, no command of that code
    }
    EXPECT_EQ(varsel_loaded_plugins(), 32);
    hltest::install_plugin("libpro12.so", "libpro20.so");
    testing::internal::CaptureStdout();
    r = exchange(header(0x0010, 4), code_record(0, 0x2001));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.header.status, VARSEL_UNSUPPORTED);
    EXPECT_NE(out.find("[GetPluginModule] : Available plugin resource is empty! ..."), std::string::npos) << out;
    EXPECT_EQ(varsel_loaded_plugins(), 32);
    r = exchange(header(0x0010, 5), {0x34, 0x12, 0x34, 0x12, 'y'});
    EXPECT_EQ(r.header.status, VARSEL_OK);
    EXPECT_EQ(std::string(r.data.begin(), r.data.end()), "pro12:y");
}

TEST_F(VarselService, AdjustModulesAnswerFromTheirOwnDescriptorsOrBuffers) {
    hltest::install_plugin("libadj40.so", "libadj40.so");
    // open answers -1: failed, the payload discarded.
    std::vector<uint8_t> payload = code_record(0x40, 0x0100);
    std::vector<uint8_t> rest = pattern(5000, 2);
    payload.insert(payload.end(), rest.begin(), rest.end());
    Response r = exchange(header(0x0040, static_cast<uint32_t>(payload.size())), payload);
    EXPECT_EQ(r.header.status, VARSEL_FAILED);
    EXPECT_EQ(r.header.length, 0u);
    // An answer in the request buffer is sent from there, with or without a deallocator
    // (which is dropped, logged).
    for (uint16_t code : {uint16_t{0x0200}, uint16_t{0x0300}}) {
        payload = code_record(0x40, code);
        payload.insert(payload.end(), {'a', 'b', 'c'});
        testing::internal::CaptureStdout();
        r = exchange(header(0x0040, 7), payload);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(r.header.status, VARSEL_OK);
        EXPECT_EQ(std::string(r.data.begin(), r.data.end()), "abc");
        EXPECT_EQ(out.find("plugin: invalid deallocator") != std::string::npos, code == 0x0200) << out;
    }
}

TEST_F(VarselService, BackupAccessHandsTheOperationRecordAndItsDataToModule33) {
    hltest::install_plugin("libadj33.so", "libadj33.so");
    std::vector<uint8_t> payload;
    append(&payload, MiconAccessType{1, 16, 0x12, 0x26, 0x3456});
    std::vector<uint8_t> data = pattern(16, 4);
    payload.insert(payload.end(), data.begin(), data.end());
    Response r = exchange(header(0x0030, static_cast<uint32_t>(payload.size())), payload);
    EXPECT_EQ(r.header.status, 28);  // the module's buffer: 28 bytes
    ASSERT_EQ(r.data.size(), 28u);
    BackupOperation op{};
    std::memcpy(&op, r.data.data(), 12);
    EXPECT_EQ(op.operation, 0x20072208u);
    EXPECT_EQ(op.parameter, 0x12263456u);
    EXPECT_EQ(op.data_length, 16u);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), r.data.begin() + 12));

    struct Case {
        uint16_t kind;
        uint8_t target;
        uint8_t status;
    };
    for (const Case& c : {Case{6, 0x20, VARSEL_INVALID}, Case{1, 0x25, VARSEL_INVALID}, Case{1, 0x27, VARSEL_INVALID}}) {
        payload.clear();
        append(&payload, MiconAccessType{c.kind, 4, 0, c.target, 0});
        payload.insert(payload.end(), {1, 2, 3, 4});
        r = exchange(header(0x0030, 12), payload);
        EXPECT_EQ(r.header.status, c.status) << c.kind << " " << int(c.target);
    }
    // Entries without work: 0x80.
    payload.clear();
    append(&payload, MiconAccessType{1, 0, 0, 0x30, 0});
    EXPECT_EQ(exchange(header(0x0030, 8), payload).header.status, VARSEL_UNSUPPORTED);
}

TEST_F(VarselService, BackupAccessWithoutItsModuleFails) {
    std::vector<uint8_t> payload;
    append(&payload, MiconAccessType{4, 2, 0, 0x20, 0x0102});
    payload.insert(payload.end(), {9, 9});
    Response r = exchange(header(0x0030, 10), payload);
    EXPECT_EQ(r.header.status, VARSEL_FAILED);
    EXPECT_EQ(usb_host_pending(), 0u);
}

TEST_F(VarselService, FilesAreWrittenReadAndDeleted) {
    const std::string name = "/tmp/service.bin";
    std::vector<uint8_t> content = pattern(70000, 8);
    std::vector<uint8_t> payload;
    append(&payload, FileControlType{1, static_cast<uint16_t>(name.size())});
    payload.insert(payload.end(), name.begin(), name.end());
    payload.insert(payload.end(), content.begin(), content.end());
    Response r = exchange(header(0xFF01, static_cast<uint32_t>(payload.size())), payload);
    EXPECT_EQ(r.header.status, VARSEL_OK);
    std::ifstream in(sys::host_path(name), std::ios::binary);
    std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, content);

    payload = path_request(2, name);
    r = exchange(header(0xFF01, static_cast<uint32_t>(payload.size())), payload);
    EXPECT_EQ(r.header.status, VARSEL_OK);
    EXPECT_EQ(r.data, content);

    payload = path_request(3, name);
    EXPECT_EQ(exchange(header(0xFF01, static_cast<uint32_t>(payload.size())), payload).header.status, VARSEL_OK);
    struct stat st {};
    EXPECT_NE(posix::stat(name.c_str(), &st), 0);
    // Deleting a missing file is done; reading one fails.
    EXPECT_EQ(exchange(header(0xFF01, static_cast<uint32_t>(payload.size())), payload).header.status, VARSEL_OK);
    payload = path_request(2, name);
    r = exchange(header(0xFF01, static_cast<uint32_t>(payload.size())), payload);
    EXPECT_EQ(r.header.status, VARSEL_FAILED);
    EXPECT_EQ(r.header.length, 0u);
    // A write into a folder that cannot exist: the content is read and dropped, failed.
    const std::string bad = "/tmp/../../x";
    payload.clear();
    append(&payload, FileControlType{1, static_cast<uint16_t>(bad.size())});
    payload.insert(payload.end(), bad.begin(), bad.end());
    payload.insert(payload.end(), 100, 7);
    r = exchange(header(0xFF01, static_cast<uint32_t>(payload.size())), payload);
    EXPECT_EQ(r.header.status, VARSEL_FAILED);
    payload.clear();
    append(&payload, FileControlType{9, 0});
    EXPECT_EQ(exchange(header(0xFF01, 4), payload).header.status, VARSEL_UNSUPPORTED);
}

// The channel writes and deletes files only in its transfer area and the log folder; the
// provisioned debug key, the flash, the backup store and the channel's own FIFOs stay as they
// were, a refused write's content is read and dropped, and the keys cannot be read either.
TEST_F(VarselService, FileWritesStayInsideWhatTheServiceMayChange) {
    auto write_request = [](const std::string& path, const std::vector<uint8_t>& content) {
        std::vector<uint8_t> p;
        append(&p, FileControlType{1, static_cast<uint16_t>(path.size())});
        p.insert(p.end(), path.begin(), path.end());
        p.insert(p.end(), content.begin(), content.end());
        return p;
    };
    auto host_text = [](const std::string& product_path) {
        std::ifstream in(sys::host_path(product_path), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string key(512, 'k');
    std::ofstream(sys::host_path("/root/updater/debugkey", true), std::ios::binary) << key;
    std::ofstream(sys::host_path("/nv/bkup.txt", true)) << "store";
    std::ofstream(sys::host_path("/boot/dsc/PIGALOG.BIN", true)) << "log";
    ASSERT_EQ(posix::mkfifo("/tmp/fifo/vsr_host_req", 0600), 0);
    const std::vector<uint8_t> forged = pattern(40000, 3);
    const std::string stream_key = host_text("/root/updater/streamkey");

    struct Case {
        const char* path;
        uint8_t status;  // of the write
    };
    const Case cases[] = {
        {"/tmp/service.bin", VARSEL_OK},
        {"/boot/dsc/PIGALOG.BIN", VARSEL_OK},
        {"/root/updater/debugkey", VARSEL_FAILED},
        {"/root/updater/streamkey", VARSEL_FAILED},
        {"/nv/bkup.txt", VARSEL_FAILED},
        {"/media/nflasha2/updater/debug", VARSEL_FAILED},
        {"/tmp/../root/updater/debugkey", VARSEL_FAILED},
        {"/tmp//../root/chassis", VARSEL_FAILED},
        {"tmp/relative.bin", VARSEL_FAILED},
        {"/tmp/fifo/vsr_host_req", VARSEL_FAILED},
        {"/tmp/fifo/vsr_host_res", VARSEL_FAILED},
        {"/usr/lib/libadj33.so", VARSEL_FAILED},
        {"/tmp/", VARSEL_FAILED},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> payload = write_request(c.path, forged);
        Response r = exchange(header(0xFF01, static_cast<uint32_t>(payload.size())), payload);
        EXPECT_EQ(r.header.status, c.status) << c.path;
        EXPECT_EQ(usb_host_pending(), 0u) << c.path << ": the content was read to its end";
    }
    EXPECT_EQ(host_text("/tmp/service.bin"), std::string(forged.begin(), forged.end()));
    EXPECT_EQ(host_text("/root/updater/debugkey"), key);
    EXPECT_EQ(host_text("/root/updater/streamkey"), stream_key);
    EXPECT_EQ(host_text("/nv/bkup.txt"), "store");
    EXPECT_FALSE(std::filesystem::exists(sys::host_path("/media/nflasha2/updater/debug")));
    EXPECT_FALSE(std::filesystem::exists(sys::host_path("/tmp/fifo/vsr_host_res"))) << "the host process's FIFO";
    EXPECT_FALSE(std::filesystem::exists(sys::host_path("/usr/lib/libadj33.so"))) << "no plug-in of the channel's";

    // Deletes: the same folders; a missing file is done wherever it would be.
    std::vector<uint8_t> payload = path_request(3, "/root/updater/debugkey");
    EXPECT_EQ(exchange(header(0xFF01, static_cast<uint32_t>(payload.size())), payload).header.status, VARSEL_FAILED);
    EXPECT_EQ(host_text("/root/updater/debugkey"), key);
    payload = path_request(3, "/root/updater/none");
    EXPECT_EQ(exchange(header(0xFF01, static_cast<uint32_t>(payload.size())), payload).header.status, VARSEL_OK);
    payload = path_request(3, "/boot/dsc/PIGALOG.BIN");
    EXPECT_EQ(exchange(header(0xFF01, static_cast<uint32_t>(payload.size())), payload).header.status, VARSEL_OK);
    EXPECT_FALSE(std::filesystem::exists(sys::host_path("/boot/dsc/PIGALOG.BIN")));

    // Reads: anything but the keys.
    payload = path_request(2, "/root/updater/debugkey");
    Response r = exchange(header(0xFF01, static_cast<uint32_t>(payload.size())), payload);
    EXPECT_EQ(r.header.status, VARSEL_FAILED);
    EXPECT_TRUE(r.data.empty());
    payload = path_request(2, "/nv/bkup.txt");
    r = exchange(header(0xFF01, static_cast<uint32_t>(payload.size())), payload);
    EXPECT_EQ(r.header.status, VARSEL_OK);
    EXPECT_EQ(std::string(r.data.begin(), r.data.end()), "store");
    // Only files are read: a FIFO without a writer (or a node) would hold the worker for good,
    // a folder has no bytes.
    for (const char* other : {"/tmp/fifo/vsr_host_req", "/dev/cec", "/tmp"}) {
        payload = path_request(2, other);
        r = exchange(header(0xFF01, static_cast<uint32_t>(payload.size())), payload);
        EXPECT_EQ(r.header.status, VARSEL_FAILED) << other;
        EXPECT_TRUE(r.data.empty()) << other;
    }
}

TEST_F(VarselService, SonarAnswersInPlace) {
    Response r = exchange(header(0xFF02, 3), {1, 2, 3});
    EXPECT_EQ(r.header.status, VARSEL_UNSUPPORTED);  // no module yet
    hltest::install_plugin("libSnr.so", "libSnr.so");
    r = exchange(header(0xFF02, 3), {0x42, 2, 3});
    EXPECT_EQ(r.header.status, VARSEL_OK);
    EXPECT_EQ(std::string(r.data.begin(), r.data.end()), "ping\x42");
    r = exchange(header(0xFF02, 1), {0xEE});
    EXPECT_EQ(r.header.status, VARSEL_PROCESS_FAILED);
}

TEST_F(VarselService, HostFifoRequestsWithoutAPeerFailAtOnce) {
    // Adjust module 0x37 has no library: its entry 3 goes to the host FIFOs, which have no
    // reader; the same for test mode.
    const int64_t before = sys::monotonic_ns();
    std::vector<uint8_t> payload = code_record(0x37, 0x0001);
    payload.insert(payload.end(), 20, 1);
    Response r = exchange(header(0x0040, 24), payload);
    EXPECT_EQ(r.header.status, VARSEL_FAILED);
    r = exchange(header(0xFF00, 24), payload);
    EXPECT_EQ(r.header.status, VARSEL_FAILED);
    EXPECT_LT(sys::monotonic_ns() - before, 5 * sys::kNsPerSec);
}

TEST_F(VarselService, TheChannelFunctionsMoveAtMost32KiBACall) {
    std::vector<uint8_t> big(100000, 1);
    EXPECT_EQ(VarselIfSend(big.data(), 100000), 32768);
    std::vector<uint8_t> got(32768);
    EXPECT_TRUE(usb_host_read(got.data(), got.size(), hltest::kReplyTimeout));
}
