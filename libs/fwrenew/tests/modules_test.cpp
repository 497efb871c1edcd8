// The processing modules on their own: the descrambler's records, the firmware header's
// checks and readers, the loop mount, the LED codes and the reboot.
#include <zlib.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>

#include "libs/fwrenew/tests/updater_fixture.h"
#include "libs/fwrenew/updater.h"

namespace {

using Updater::ApiException;

// What the descrambler hands on: every write, with its last flag.
class Capture : public Updater::BaseModule {
public:
    struct Write {
        uint32_t size;
        bool last;
    };
    uint32_t WriteData(const uint8_t* data, uint32_t size, bool last) override {
        sys::KernelLock lock = sys::kernel_lock();
        writes.push_back({size, last});
        bytes.insert(bytes.end(), data, data + size);
        return size;
    }
    void GetInformation(UpdaterAPI::firmware_information_t::information*) override {}
    std::vector<Write> taken() {
        sys::KernelLock lock = sys::kernel_lock();
        return writes;
    }
    std::vector<Write> writes;
    std::vector<uint8_t> bytes;

protected:
    void resetModule() override {}
    void startModule() override {}
    void stopModule() override {}
    void execute() override {}
    uint32_t getManagedThreadID() const override { return 0; }
};

class Reports : public Updater::CallbackInterface {
public:
    void Callback(Updater::CALLBACK_LOCAL_ID id, void* data, void*) override {
        if (id == Updater::LOCAL_FIRMWARE_ERROR || id == Updater::LOCAL_OCCURRED_ERROR) {
            code = static_cast<ApiException*>(data)->GetErrorCode();
        }
        ++count[id];
    }
    std::atomic<int> count[8] = {};
    std::atomic<uint32_t> code{0};
};

class Descrambler : public fwtest::Machine {
protected:
    // Runs the stream through a descrambler; true when it ended without a report.
    bool run(const std::vector<uint8_t>& scrambled) {
        static uint8_t area[2][65536];
        Updater::BufferContainer work(nullptr), capture_work(nullptr);
        work.data = area[0];
        work.size = 65536;
        capture_work.data = area[1];
        capture_work.size = 65536;
        Updater::DecryptorModule module;
        capture_.Initialize(&capture_work, nullptr, &reports_);
        module.Initialize(&work, &capture_, &reports_);
        module.Start(Updater::PROCESS_CHK_GUARD);
        module.WriteData(scrambled.data(), static_cast<uint32_t>(scrambled.size()), true);
        bool ended = fwtest::wait_until([&] {
            std::vector<Capture::Write> w = capture_.taken();
            return (!w.empty() && w.back().last) || reports_.count[5] + reports_.count[6] > 0;
        });
        module.Stop();
        capture_.Finalize();  // its work buffer goes with this call
        return ended && reports_.count[5] + reports_.count[6] == 0;
    }
    static std::vector<uint8_t> record(uint16_t length_word, uint8_t fill = 0x42) {
        std::vector<uint8_t> payload(996, fill), out(1000);
        fwimage::plain_record(out.data(), payload.data(), length_word);
        return out;
    }
    void fresh() {
        capture_.writes.clear();
        capture_.bytes.clear();
        for (auto& c : reports_.count) c = 0;
        reports_.code = 0;
        std::filesystem::remove(host(updsup::kLogPath));
    }
    Capture capture_;
    Reports reports_;
};

TEST_F(Descrambler, OneWholeRecordPassesItsPayloadAsTheLast) {
    std::vector<uint8_t> stream = record(0x8000 | 996);
    fwimage::scramble(&stream);
    ASSERT_TRUE(run(stream));
    ASSERT_EQ(capture_.taken().size(), 1u);
    EXPECT_EQ(capture_.writes[0].size, 996u);
    EXPECT_TRUE(capture_.writes[0].last);
    EXPECT_EQ(capture_.bytes, std::vector<uint8_t>(996, 0x42));
}

TEST_F(Descrambler, AnEndFlagBeforeTheEndDoesNotEndTheStream) {
    std::vector<uint8_t> stream = record(0x8000 | 500);
    std::vector<uint8_t> second = record(0x8000 | 10, 0x43);
    stream.insert(stream.end(), second.begin(), second.end());
    fwimage::scramble(&stream);
    ASSERT_TRUE(run(stream));
    ASSERT_EQ(capture_.taken().size(), 2u);
    EXPECT_FALSE(capture_.writes[0].last);
    EXPECT_TRUE(capture_.writes[1].last);
    EXPECT_EQ(capture_.bytes.size(), 510u);
}

TEST_F(Descrambler, BadRecordsAreFirmwareErrors) {
    struct Case {
        const char* what;
        std::vector<uint8_t> plain;
        const char* logged;
    };
    std::vector<uint8_t> cut = record(0x8000 | 996);
    std::vector<uint8_t> two = record(996);
    two.insert(two.end(), cut.begin(), cut.end());
    two.resize(1500);
    std::vector<uint8_t> filler = record(0x8000 | 100);
    filler[600] ^= 1;
    Case cases[] = {
        {"a stream cut after 1,500 bytes", two, "DecSize less 500"},
        {"payload size 0", record(0x8000), "\"0\""},
        {"payload size 997", record(0x8000 | 997), "\"997\""},
        {"a changed filler byte", filler, ""},
        {"no end flag at the end", record(996), ""},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        if (c.plain.size() == 1500) {
            // 1,500 bytes are no whole number of 20-byte blocks: scramble the whole records only.
            std::vector<uint8_t> s(2000, 0);
            std::copy(c.plain.begin(), c.plain.end(), s.begin());
            fwimage::scramble(&s);
            s.resize(1500);
            c.plain = s;
        } else {
            fwimage::scramble(&c.plain);
        }
        EXPECT_FALSE(run(c.plain));
        EXPECT_EQ(reports_.count[Updater::LOCAL_FIRMWARE_ERROR], 1);
        EXPECT_EQ(reports_.code, UpdaterAPI::ERROR_FIRMWARE);
        EXPECT_NE(log().find(c.logged), std::string::npos) << log();
    }
    // Bits 12-14 of the length word are not read: 0xF3E4 is 996 bytes and the end.
    fresh();
    std::vector<uint8_t> flagged = record(0xF3E4);
    fwimage::scramble(&flagged);
    EXPECT_TRUE(run(flagged));
    EXPECT_EQ(capture_.bytes.size(), 996u);
}

TEST_F(Descrambler, StoppingWhileItWaitsEndsItQuietly) {
    static uint8_t area[2][65536];
    Updater::BufferContainer work(nullptr), capture_work(nullptr);
    work.data = area[0];
    work.size = 65536;
    capture_work.data = area[1];
    capture_work.size = 65536;
    Updater::DecryptorModule module;
    capture_.Initialize(&capture_work, nullptr, &reports_);
    module.Initialize(&work, &capture_, &reports_);
    module.Start(Updater::PROCESS_CHK_GUARD);
    fwtest::wait_until([] { return false; }, 0.05);
    module.Stop();
    capture_.Finalize();
    EXPECT_EQ(reports_.count[5] + reports_.count[6], 0);
    EXPECT_NE(log().find("Dec Stopping"), std::string::npos);
}

// The free queue hands containers out oldest first and null when empty; deleting it deletes
// what is still linked in it, nothing else.
TEST(UpdaterQueue, FirstInFirstOutAndOwnership) {
    static int destroyed;
    destroyed = 0;  // this run's containers only
    struct Counted : Updater::BufferContainer {
        explicit Counted(Updater::FreeBufferQueue* owner) : BufferContainer(owner) {}
        ~Counted() override { ++destroyed; }
    };
    auto* queue = new Updater::FreeBufferQueue;
    EXPECT_EQ(queue->GetAndPop(), nullptr);
    Counted* c[3] = {new Counted(queue), new Counted(queue), new Counted(queue)};
    for (Counted* each : c) each->Free();
    EXPECT_EQ(queue->GetAndPop(), c[0]);
    EXPECT_EQ(queue->GetAndPop(), c[1]);
    c[0]->Free();
    EXPECT_EQ(queue->GetAndPop(), c[2]);
    EXPECT_EQ(queue->GetAndPop(), c[0]);
    EXPECT_EQ(queue->GetAndPop(), nullptr) << "and usable after";
    c[1]->Free();
    c[1]->Free();  // given back twice: linked once
    EXPECT_EQ(queue->GetAndPop(), c[1]);
    EXPECT_EQ(queue->GetAndPop(), nullptr);
    Updater::BufferContainer response(nullptr);
    response.Free();  // no owner: nothing happens
    c[2]->Free();
    delete queue;
    EXPECT_EQ(destroyed, 1) << "only the one still in the queue";
    delete c[0];
    delete c[1];
}

// A module whose worker reads what it is given, or fails as it is told.
class Worker : public Updater::BaseModule {
public:
    enum Way { kRead, kFirmware, kOther, kForeign };
    explicit Worker(Way way) : way_(way) {}
    std::vector<uint8_t> got;

protected:
    void GetInformation(UpdaterAPI::firmware_information_t::information*) override {}
    void resetModule() override {}
    void startModule() override {}
    void stopModule() override {}
    void execute() override {
        if (way_ == kFirmware) throw ApiException(UpdaterAPI::ERROR_FIRMWARE, 0);
        if (way_ == kOther) throw ApiException(UpdaterAPI::ERROR_FILE, 0);
        if (way_ == kForeign) throw std::runtime_error("foreign");
        uint8_t bytes[4];
        uint32_t n = ring()->Read(bytes, sizeof bytes);
        got.assign(bytes, bytes + n);
    }
    uint32_t getManagedThreadID() const override { return 0; }

private:
    Way way_;
};

TEST(UpdaterModule, WorkersReportTheirFailuresAndEndTheirRing) {
    static uint8_t area[4096];
    struct Case {
        Worker::Way way;
        Updater::CALLBACK_LOCAL_ID report;
        uint32_t code;
    } cases[] = {
        {Worker::kFirmware, Updater::LOCAL_FIRMWARE_ERROR, UpdaterAPI::ERROR_FIRMWARE},
        {Worker::kOther, Updater::LOCAL_OCCURRED_ERROR, UpdaterAPI::ERROR_FILE},
        {Worker::kForeign, Updater::LOCAL_OCCURRED_ERROR, UpdaterAPI::ERROR_UNEXPECTED},
    };
    for (const Case& c : cases) {
        Reports reports;
        Updater::BufferContainer work(nullptr);
        work.data = area;
        work.size = sizeof area;
        Worker module(c.way);
        module.Initialize(&work, nullptr, &reports);
        module.Start(Updater::PROCESS_WRITE_FIRM);
        ASSERT_TRUE(fwtest::wait_until([&] { return reports.count[c.report] == 1; }));
        EXPECT_EQ(reports.code, c.code);
        // The worker has ended: a writer no longer waits for room.
        std::vector<uint8_t> big(2 * sizeof area, 1);
        EXPECT_LT(module.WriteData(big.data(), static_cast<uint32_t>(big.size()), false), big.size());
        module.Stop();
        EXPECT_EQ(reports.count[5] + reports.count[6], 1) << "exactly one report";
    }
}

TEST(UpdaterModule, StartDiscardsWhatCameBeforeAndStopNeedsNoStart) {
    static uint8_t area[4096];
    Reports reports;
    Updater::BufferContainer work(nullptr);
    work.data = area;
    work.size = sizeof area;
    Worker module(Worker::kRead);
    module.Initialize(&work, nullptr, &reports);
    const uint8_t before[3] = {9, 9, 9}, after[4] = {1, 2, 3, 4};
    ASSERT_EQ(module.WriteData(before, 3, false), 3u);
    module.Start(Updater::PROCESS_CHK_GUARD);
    ASSERT_EQ(module.WriteData(after, 4, true), 4u);
    ASSERT_TRUE(fwtest::wait_until([&] { return module.GetEmptyBufferSize() == sizeof area; })) << "read";
    module.Stop();
    EXPECT_EQ(module.got, std::vector<uint8_t>(after, after + 4));
    module.Finalize();
    module.Finalize();  // the second does nothing

    Worker idle(Worker::kRead);
    idle.Initialize(&work, nullptr, &reports);
    idle.Stop();  // never started: nothing to join
    EXPECT_EQ(reports.count[5] + reports.count[6], 0);
}

class FirmwareHeader : public ::testing::Test {};

TEST_F(FirmwareHeader, TheCheckCoversMagicVersionAndCrc) {
    Updater::BaseBodyLoaderModule::FirmwareHeader header(true);
    std::vector<uint8_t> good = fwimage::firmware_header({});
    header.SetHeader(good.data(), 512);
    EXPECT_TRUE(header.Check());
    for (size_t at : {0u, 8u, 11u, 12u, 100u, 511u}) {
        std::vector<uint8_t> bad = good;
        bad[at] ^= 0x01;
        header.SetHeader(bad.data(), 512);
        EXPECT_FALSE(header.Check()) << at;
    }
    EXPECT_THROW(header.SetHeader(good.data(), 511), ApiException);
}

// The CRC is the one of IEEE 802.3: a header sealed with zlib's passes, whatever its bytes.
TEST_F(FirmwareHeader, TheCrcIsTheIeeeOne) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        std::vector<uint8_t> bytes = fwtest::pattern(512, seed);
        std::memcpy(bytes.data(), "UDTRFIRM", 8);
        std::memcpy(bytes.data() + 12, "0100", 4);
        ByteOrder_WriteLE32(bytes.data() + 8, static_cast<uint32_t>(::crc32(0, bytes.data() + 12, 500)));
        Updater::BaseBodyLoaderModule::FirmwareHeader header(true);
        header.SetHeader(bytes.data(), 512);
        EXPECT_TRUE(header.Check()) << seed;
    }
}

TEST_F(FirmwareHeader, TheInformationFollowsModeTypeAndVersions) {
    struct Case {
        uint8_t mode, luw, major, minor;
        bool valid;
        uint32_t minor_read;
    } cases[] = {
        {'P', 'N', 1, 2, true, 2}, {'P', 'L', 1, 2, false, 0}, {'U', 'L', 1, 2, true, 2},
        {'U', 'N', 1, 0xFF, false, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        fwimage::Header h;
        h.mode_type = c.mode;
        h.luw = c.luw;
        h.major = c.major;
        h.minor = c.minor;
        std::vector<uint8_t> bytes = fwimage::firmware_header(h);
        Updater::BaseBodyLoaderModule::FirmwareHeader header(false);
        header.SetHeader(bytes.data(), 512);
        UpdaterAPI::firmware_information_t::information info;
        header.GetFirmwareInformation(&info);
        EXPECT_EQ(info.valid, c.valid) << c.mode << c.luw;
        EXPECT_EQ(info.minor, c.minor_read);
    }
}

TEST_F(FirmwareHeader, EntriesAreReadWithinTheHeaderOnly) {
    fwimage::Header h;
    h.count = 100;
    for (uint32_t i = 0; i < 28; ++i) h.entries.push_back({'X', 1000 + i, 1});
    std::vector<uint8_t> bytes = fwimage::firmware_header(h);
    Updater::BaseBodyLoaderModule::FirmwareHeader header(true);
    header.SetHeader(bytes.data(), 512);
    uint32_t offset = 0, size = 0;
    EXPECT_FALSE(header.GetFileSystemInformation(&offset, &size)) << "none of 0-27 is a 'U'";
    h.entries[27].kind = 'U';
    h.entries[3].kind = 'P';
    bytes = fwimage::firmware_header(h);
    header.SetHeader(bytes.data(), 512);
    ASSERT_TRUE(header.GetFileSystemInformation(&offset, &size));
    EXPECT_EQ(offset, 1027u) << "updater mode takes the 'U' entry";
    Updater::BaseBodyLoaderModule::FirmwareHeader product(false);
    product.SetHeader(bytes.data(), 512);
    ASSERT_TRUE(product.GetFileSystemInformation(&offset, &size));
    EXPECT_EQ(offset, 1003u);
}

class LoopMount : public fwtest::Machine {};

TEST_F(LoopMount, ABusyLoopDeviceIsSkippedAndEightBusyFail) {
    std::vector<uint8_t> image = fwtest::body_image("X");
    ASSERT_FALSE(image.empty());
    fwtest::write_file(host("/var/updater/bodyimg"), std::string(image.begin(), image.end()));
    sim::updater::set_loop_busy(0, true);
    {
        Updater::LoopMountPoint mount;
        mount.Initialize("/var/updater/bodyfs");
        ASSERT_TRUE(mount.Mount("/var/updater/bodyimg", 0x401));
        EXPECT_STREQ(mount.loop_device(), "/dev/loop1");
        EXPECT_EQ(fwtest::read_file(host("/var/updater/bodyfs/config/chassis")), "X");
        EXPECT_TRUE(std::filesystem::exists(host("/var/updater/bodyfs/bodylib/libupdaterbody.so")));
    }
    EXPECT_EQ(updsup::mounted_count(), 0) << "unmounted when it went";
    EXPECT_TRUE(sim::updater::loop_image(1).empty()) << "and the loop device released";
    for (int n = 0; n < 8; ++n) sim::updater::set_loop_busy(n, true);
    Updater::LoopMountPoint mount;
    mount.Initialize("/var/updater/bodyfs");
    EXPECT_FALSE(mount.Mount("/var/updater/bodyimg", 0x401));
    EXPECT_NE(log().find(",196624,LoopMountPoint:"), std::string::npos);
}

TEST_F(LoopMount, AnImageThatIsNoCramfsDoesNotMount) {
    fwtest::write_file(host("/var/updater/bodyimg"), std::string(4096, 'x'));
    Updater::LoopMountPoint mount;
    mount.Initialize("/var/updater/bodyfs");
    EXPECT_FALSE(mount.Mount("/var/updater/bodyimg", 0x401));
    EXPECT_TRUE(sim::updater::loop_image(0).empty()) << "the loop device was released";
    EXPECT_EQ(updsup::mounted_count(), 0);
}

TEST(UpdaterErrors, LedCodes) {
    struct Case {
        uint32_t code;
        uint8_t led_byte;
        uint32_t led;
    } cases[] = {
        {0x3000C, 0x5A, 0x5A}, {0x30001, 0x5A, '1'}, {0x30000, 0, 'v'}, {0x30013, 0, 'v'}, {0x30023, 0, 'v'},
        {0x30024, 0, 'v'},     {0x30022, 0, '3'},    {0x3001F, 0, 'R'}, {0x3001A, 0, 't'}, {0x30015, 0, 'a'},
        {0x30010, 0, 'd'},     {0x30011, 0, 'e'},    {0x3000E, 0, 'b'}, {0x30021, 0, 'c'}, {0x12345, 0, 'v'},
    };
    for (const Case& c : cases) {
        ApiException e(static_cast<UpdaterAPI::ErrorCode>(c.code), c.led_byte);
        ApiException copy(e);
        EXPECT_EQ(Updater::LEDErrorConverter::Convert(copy), c.led) << std::hex << c.code;
        EXPECT_EQ(copy.GetLEDCode(), c.led_byte);
    }
}

class Reboot : public fwtest::Machine {};

TEST_F(Reboot, TheResultFollowsThePowerCommand) {
    EXPECT_EQ(Updater::Reboot::Execute(), 0);
    EXPECT_EQ(sim::updater::power_requests(), std::vector<std::string>{"/root/uc_cascmd -m ca -c pwoff_ok"});
    updsup::register_program("/root/uc_cascmd", [](const char* const*) { return 2; });
    EXPECT_EQ(Updater::Reboot::Execute(), 1);
    updsup::register_program("/root/uc_cascmd", nullptr);
    EXPECT_EQ(Updater::Reboot::Execute(), 1) << "missing";
}

}  // namespace
