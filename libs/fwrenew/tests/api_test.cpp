// The updater's C API and the instance behind it: results of the operations in and out of
// order, the buffers it hands out, the installed firmware's information, and the mode
// switches written to the flash.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "libs/fwrenew/tests/updater_fixture.h"
#include "libs/fwrenew/updater.h"
#include "platform/hw/hw.h"

namespace {

using fwtest::Machine;
using fwimage::packet;

class UpdaterApi : public Machine {};

TEST_F(UpdaterApi, OperationsOutOfOrderGetTheirResults) {
    EXPECT_EQ(Initialize(nullptr, nullptr), 1) << "nothing open";
    ASSERT_EQ(OpenUpdater(nullptr), 0);
    EXPECT_EQ(Finalize(), 1) << "before Initialize";
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(GetCommandBuffer(&buffer, &size), 1);
    ASSERT_EQ(Initialize(nullptr, nullptr), 0);
    EXPECT_EQ(Initialize(nullptr, nullptr), 2) << "a second Initialize";
    ASSERT_EQ(GetCommandBuffer(&buffer, &size), 0) << "the first stays usable";
    EXPECT_EQ(size, 65536u);

    // SetData only takes the buffer handed out last, and only once.
    std::vector<uint8_t> init = packet(0x0001);
    std::memcpy(buffer, init.data(), init.size());
    const uint8_t* reply = nullptr;
    uint32_t reply_size = 0;
    uint8_t other[64] = {};
    EXPECT_EQ(SetData(other, 32, &reply, &reply_size), 3);
    EXPECT_EQ(reply, nullptr) << "nothing reached the protocol";
    ASSERT_EQ(SetData(buffer, 32, &reply, &reply_size), 0);
    EXPECT_EQ(reply_size, 512u);
    EXPECT_EQ(fwimage::status_of(reply), 1);
    EXPECT_EQ(SetData(buffer, 32, &reply, &reply_size), 3) << "the buffer went back";

    EXPECT_EQ(ReadyToSwitchMode(), 2) << "the host asked for no switch";
    EXPECT_EQ(SwitchMode(static_cast<UpdaterAPI::MODE_OPTION>(2)), 3);
    EXPECT_EQ(SwitchMode(UpdaterAPI::MODE_OPTION_UPDATER), 2);
    EXPECT_EQ(Finalize(), 0);
    EXPECT_EQ(Finalize(), 1);
}

TEST_F(UpdaterApi, TheInstalledFirmwareIsKnownBeforeInitialize) {
    fwtest::write_file(sim::updater::partition_folder("/dev/nflasha2") + "/version", "0x0215\n");
    ASSERT_EQ(OpenUpdater(nullptr), 0);
    UpdaterAPI::firmware_information_t info;
    EXPECT_EQ(GetFirmwareInformation(nullptr), 3);
    ASSERT_EQ(GetFirmwareInformation(&info), 0);
    EXPECT_TRUE(info.current.valid);
    EXPECT_EQ(info.current.major, 2u);
    EXPECT_EQ(info.current.minor, 0x15u);
    EXPECT_EQ(info.current.model, sim::updater::kSeedModel);
    EXPECT_EQ(info.current.region, sim::updater::kSeedRegion);
    EXPECT_FALSE(info.update.valid);
    EXPECT_EQ(sys::host_path("/var/updater/current").empty(), false);
    EXPECT_EQ(updsup::mounted_count(), 0) << "every partition was unmounted";
}

TEST_F(UpdaterApi, UpdaterModeOperations) {
    UpdaterAPI::UpdaterInterface* normal = GetUpdater(false);
    bool valid = false;
    EXPECT_EQ(normal->IsCurrentFirmwareValid(&valid), 2) << "only in updater mode";
    ReleaseUpdater(normal);

    UpdaterAPI::UpdaterInterface* u = GetUpdater(true);
    EXPECT_EQ(u->SwitchModeVxCrypt(), 4) << "the updater does not switch into itself";
    EXPECT_EQ(u->IsCurrentFirmwareValid(&valid), 1);
    ASSERT_EQ(u->Initialize(nullptr, nullptr), 0);
    EXPECT_EQ(u->IsCurrentFirmwareValid(nullptr), 3);
    ASSERT_EQ(u->IsCurrentFirmwareValid(&valid), 0);
    EXPECT_TRUE(valid);
    bool error = true;
    EXPECT_EQ(u->HasOccurredError(&error), 0);
    EXPECT_FALSE(error);
    EXPECT_THROW(u->HasOccurredError(nullptr), Updater::ApiException);
    ReleaseUpdater(u);
}

TEST_F(UpdaterApi, TheStartOfTheUpdaterClearsTheModeFlagsOfACompleteFirmware) {
    std::string flags = sim::updater::partition_folder("/dev/nflasha2") + "/updater/";
    for (const char* name : {"mode", "mode3", "mode5", "mode6"}) fwtest::write_file(flags + name, "");
    UpdaterAPI::UpdaterInterface* u = GetVersionSkipUpdater();
    ASSERT_EQ(u->Initialize(nullptr, nullptr), 0);
    EXPECT_FALSE(std::filesystem::exists(flags + "mode"));
    EXPECT_FALSE(std::filesystem::exists(flags + "mode3"));
    EXPECT_FALSE(std::filesystem::exists(flags + "mode6"));
    EXPECT_TRUE(std::filesystem::exists(flags + "mode5")) << "the VxCrypt flag stays";
    ReleaseUpdater(u);

    // Without the completion flag nothing is removed.
    std::filesystem::remove(flags + "complete");
    fwtest::write_file(flags + "mode", "");
    u = GetUpdater(true);
    ASSERT_EQ(u->Initialize(nullptr, nullptr), 0);
    EXPECT_TRUE(std::filesystem::exists(flags + "mode"));
    bool valid = true;
    ASSERT_EQ(u->IsCurrentFirmwareValid(&valid), 0);
    EXPECT_FALSE(valid);
    ReleaseUpdater(u);
}

TEST_F(UpdaterApi, SwitchModeVxCryptWritesBothFlags) {
    ASSERT_EQ(OpenUpdater(nullptr), 0);
    ASSERT_EQ(SwitchModeVxCrypt(), 0);
    std::string flags = sim::updater::partition_folder("/dev/nflasha2") + "/updater/";
    EXPECT_TRUE(std::filesystem::exists(flags + "mode"));
    EXPECT_TRUE(std::filesystem::exists(flags + "mode5"));
}

// The descriptor page names the area; 0x40000 holds three pool buffers, 0x31000 exactly three,
// 0x30000 too few, an unaligned start none.
TEST_F(UpdaterApi, TheBufferAreaFollowsTheDescriptorPage) {
    struct Case {
        uint32_t start, length;
        int result;
        const char* code;
    } cases[] = {
        {0x1E000000, 0x40000, 0, nullptr},
        {0x1E000000, 0x31000, 0, nullptr},
        {0x1E000000, 0x30000, 4, "196629"},   // ERROR_MEMORY_SIZE
        {0x1E000800, 0x40000, 4, "196627"},   // ERROR_MEMORY_OPEN
        {0x1E000000, 0x40800, 4, "196627"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        sim::updater::set_area(c.start, c.length);
        std::filesystem::remove(sys::host_path(updsup::kLogPath));
        ASSERT_EQ(OpenUpdater(nullptr), 0);
        EXPECT_EQ(Initialize(nullptr, nullptr), c.result);
        uint8_t* buffer = nullptr;
        uint32_t size = 0;
        if (c.result != 0) {
            EXPECT_EQ(GetCommandBuffer(&buffer, &size), 1);
            EXPECT_NE(Machine::log().find(std::string(",") + c.code + ","), std::string::npos) << Machine::log();
        } else {
            // Two buffers went to the modules: the pool's first left is the third.
            ASSERT_EQ(GetCommandBuffer(&buffer, &size), 0);
            EXPECT_EQ(buffer, static_cast<uint8_t*>(hw::ram_ptr(c.start)) + 4096 + 2 * 65536);
            ASSERT_EQ(GetCommandBuffer(&buffer, &size), 0) << "the same buffer again";
            EXPECT_EQ(buffer, static_cast<uint8_t*>(hw::ram_ptr(c.start)) + 4096 + 2 * 65536);
            ASSERT_EQ(Finalize(), 0);
        }
        CloseUpdater();
    }
}

TEST_F(UpdaterApi, TheBufferAreaStartsClearedAndNothingAroundIt) {
    struct Case {
        uint32_t start, length;
    } cases[] = {
        {0x1E000000, 0x40000},
        {0x1E001000, 0x31000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        sim::updater::set_area(c.start, c.length);
        // The area and a page either side hold what an earlier run left there.
        auto* before = static_cast<uint8_t*>(hw::ram_ptr(c.start - 4096, c.length + 8192));
        ASSERT_NE(before, nullptr);
        std::memset(before, 0xA5, c.length + 8192);
        ASSERT_EQ(OpenUpdater(nullptr), 0);
        ASSERT_EQ(Initialize(nullptr, nullptr), 0);
        const uint8_t* area = before + 4096;
        EXPECT_EQ(std::count(area, area + c.length, 0), static_cast<std::ptrdiff_t>(c.length));
        EXPECT_EQ(std::count(area - 4096, area, 0xA5), 4096);
        EXPECT_EQ(std::count(area + c.length, area + c.length + 4096, 0xA5), 4096);
        ASSERT_EQ(Finalize(), 0);
        CloseUpdater();
    }
}

}  // namespace
