// The update protocol through an instance: packet checks and error replies, the commands in
// each protocol state, the guard result, the switch into the updater, the completion and
// the debug extension.
#include <algorithm>
#include <atomic>
#include <filesystem>

#include "libs/fwrenew/tests/updater_fixture.h"

namespace {

using fwimage::packet;
using fwimage::status_of;

std::atomic<int> s_callbacks[4];

void record_callback(UpdaterAPI::CALLBACK_ID id, void*) {
    if (id >= 1 && id <= 3) ++s_callbacks[id];
}

class Protocol : public fwtest::Machine {
protected:
    void SetUp() override {
        Machine::SetUp();
        for (auto& c : s_callbacks) c = 0;
    }
    void TearDown() override {
        if (u_ != nullptr) ReleaseUpdater(u_);
        Machine::TearDown();
    }
    void open(bool updater_mode) {
        u_ = GetUpdater(updater_mode);
        ASSERT_NE(u_, nullptr);
        ASSERT_EQ(u_->Initialize(record_callback, nullptr), 0);
    }
    std::vector<uint8_t> send(const std::vector<uint8_t>& p) { return Machine::send(u_, p); }
    uint16_t status(const std::vector<uint8_t>& p) {
        std::vector<uint8_t> reply = send(p);
        return reply.size() == 512 ? status_of(reply.data()) : 0xFFFF;
    }
    uint16_t protocol_state_kind() {  // GetState's 0x0100 or 0x0200
        std::vector<uint8_t> reply = send(packet(0x0200));
        return ByteOrder_ReadLE16(reply.data() + 32);
    }
    static std::vector<uint8_t> header_stream(fwimage::Header h = {}) {
        return fwimage::scrambled_stream(fwimage::firmware_header(h));
    }
    // Init, the guard check of `h` with the statuses set when the callback comes, and the
    // completion reply: the items it lists.
    std::vector<uint16_t> guard(const std::vector<UpdaterAPI::GUARD_STATUS_ID>& statuses, fwimage::Header h = {}) {
        EXPECT_EQ(status(packet(0x0001)), 1);
        std::vector<uint8_t> stream = header_stream(h);
        int before = s_callbacks[UpdaterAPI::CALLBACK_CHK_GUARD];
        std::vector<uint8_t> reply =
            send(fwimage::data_packet(0x0010, 1, 0, stream.data(), static_cast<uint32_t>(stream.size())));
        EXPECT_EQ(status_of(reply.data()), 1);
        EXPECT_TRUE(fwtest::wait_until([&] { return s_callbacks[UpdaterAPI::CALLBACK_CHK_GUARD] > before; }));
        EXPECT_EQ(u_->SetChkGuardResult(statuses.data(), static_cast<uint32_t>(statuses.size())), 0);
        reply = send(fwimage::data_packet(0x0010, 2, 0, nullptr, 0));
        EXPECT_EQ(status_of(reply.data()), 1);
        return fwimage::items_of(reply.data());
    }
    UpdaterAPI::UpdaterInterface* u_ = nullptr;
};

TEST_F(Protocol, PacketsOfEveryShapeGetTheirReplies) {
    open(false);
    // Shorter than a header (an empty one too): the failure's status, no command, no tag.
    for (size_t length : {31u, 1u, 0u}) {
        std::vector<uint8_t> reply = send(std::vector<uint8_t>(length, 0x77));
        ASSERT_EQ(reply.size(), 512u);
        EXPECT_EQ(status_of(reply.data()), 0x1074);
        EXPECT_EQ(fwimage::command_of(reply.data()), 0);
        EXPECT_EQ(ByteOrder_ReadLE16(reply.data() + 10), 0);
        EXPECT_EQ(ByteOrder_ReadLE32(reply.data()), 0u);
    }
    std::vector<uint8_t> reply;

    struct Case {
        std::vector<uint8_t> request;
        uint16_t status;
    } cases[] = {
        {packet(0x0001, {}, 0xBEEF, 0x0101), 0x0100},         // another protocol version
        {packet(0x0020, {}, 0xBEEF), 0x0101},                  // QueryVersion before Init
        {packet(0x0001, {}, 0xBEEF), 0x0001},
        {packet(0x0020, {}, 0xBEEF), 0x0001},
        {packet(0x0200, {}, 0xBEEF), 0x0001},
    };
    for (Case& c : cases) {
        reply = send(c.request);
        ASSERT_EQ(reply.size(), 512u);
        EXPECT_EQ(status_of(reply.data()), c.status);
        EXPECT_EQ(ByteOrder_ReadLE16(reply.data() + 10), 0xBEEF) << "the tag comes back";
        EXPECT_EQ(ByteOrder_ReadLE16(reply.data() + 4), 0x0100);
        if (c.status != 1) {
            EXPECT_EQ(ByteOrder_ReadLE32(reply.data()), 0u) << "an error carries no payload";
        }
    }
    // A payload larger than what came.
    std::vector<uint8_t> lying = packet(0x0010, std::vector<uint8_t>(8, 0), 0xBEEF);
    ByteOrder_WriteLE32(lying.data(), 9);
    reply = send(lying);
    EXPECT_EQ(status_of(reply.data()), 0x0103);
    EXPECT_EQ(ByteOrder_ReadLE16(reply.data() + 10), 0xBEEF);
    // A command nobody knows: no reply at all.
    EXPECT_EQ(send(packet(0x1234, {}, 0xBEEF)), std::vector<uint8_t>(512, 0));
}

TEST_F(Protocol, DataPacketsAreNumberedAndSized) {
    open(false);
    ASSERT_EQ(status(packet(0x0001)), 1);
    std::vector<uint8_t> stream = header_stream();
    EXPECT_EQ(status(fwimage::data_packet(0x0010, 2, 0, stream.data(), 100)), 0x0103) << "the first must be 1";
    EXPECT_EQ(status(fwimage::data_packet(0x0010, 1, 0, nullptr, 0)), 0x0001) << "the state stayed 1: accepted now";
    EXPECT_EQ(status(packet(0x0010, std::vector<uint8_t>(4, 0))), 0x1074) << "no room for the numbering";
    // Here the transfer runs; 1000 bytes of stream in two numbered packets.
    ASSERT_EQ(u_->Finalize(), 0);
    ASSERT_EQ(u_->Initialize(record_callback, nullptr), 0);
    ASSERT_EQ(status(packet(0x0001)), 1);
    ASSERT_EQ(status(fwimage::data_packet(0x0010, 1, 100, stream.data(), 900)), 1);
    EXPECT_EQ(status(fwimage::data_packet(0x0010, 2, 0, stream.data() + 900, 90)), 0x0103) << "90 + 0 is not 100";
    EXPECT_EQ(status(fwimage::data_packet(0x0010, 3, 0, stream.data() + 900, 100)), 0x0103) << "number 2 comes next";
    std::vector<uint8_t> reply = send(fwimage::data_packet(0x0010, 2, 0, stream.data() + 900, 100));
    EXPECT_EQ(status_of(reply.data()), 1);
    EXPECT_LE(fwimage::free_size_of(reply.data()), 65496u);
    EXPECT_TRUE(fwtest::wait_until([] { return s_callbacks[UpdaterAPI::CALLBACK_CHK_GUARD] == 1; }));
}

TEST_F(Protocol, ALargestPacketCarries65496DataBytes) {
    open(false);
    ASSERT_EQ(status(packet(0x0001)), 1);
    std::vector<uint8_t> data(65496, 0);
    std::vector<uint8_t> full = fwimage::data_packet(0x0010, 1, 1000, data.data(), 65496);
    ASSERT_EQ(full.size(), 65536u);
    std::vector<uint8_t> reply = send(full);
    EXPECT_EQ(status_of(reply.data()), 1);
    EXPECT_LE(fwimage::free_size_of(reply.data()), 65496u);
    EXPECT_TRUE(send(std::vector<uint8_t>(65537, 0)).empty()) << "more than a command buffer never reaches it";
}

TEST_F(Protocol, TheGuardResultDecidesTheSwitch) {
    open(false);
    std::vector<UpdaterAPI::GUARD_STATUS_ID> seventeen(17, 1);
    EXPECT_EQ(status(packet(0x0001)), 1);
    std::vector<uint8_t> stream = header_stream();
    ASSERT_EQ(status(fwimage::data_packet(0x0010, 1, 0, stream.data(), static_cast<uint32_t>(stream.size()))), 1);
    ASSERT_TRUE(fwtest::wait_until([] { return s_callbacks[UpdaterAPI::CALLBACK_CHK_GUARD] == 1; }));
    EXPECT_EQ(u_->SetChkGuardResult(seventeen.data(), 17), 3);
    std::vector<uint8_t> reply = send(fwimage::data_packet(0x0010, 2, 0, nullptr, 0));
    EXPECT_EQ(fwimage::items_of(reply.data()), std::vector<uint16_t>{2}) << "still checking: state 2";

    // No status at all: the check completes with an empty list and the switch is refused.
    EXPECT_EQ(u_->SetChkGuardResult(nullptr, 0), 0);
    reply = send(fwimage::data_packet(0x0010, 3, 0, nullptr, 0));
    EXPECT_EQ(fwimage::items_of(reply.data()), std::vector<uint16_t>{});
    EXPECT_EQ(status(packet(0x0030)), 0x0101);

    // Passed: the host asks, the camera gets ready, the flag is written, the host goes ahead.
    EXPECT_EQ(guard({1}), std::vector<uint16_t>{1});
    reply = send(packet(0x0030));
    EXPECT_EQ(fwimage::items_of(reply.data()), std::vector<uint16_t>{2});
    EXPECT_EQ(s_callbacks[UpdaterAPI::CALLBACK_SWITCH_MODE], 1);
    EXPECT_EQ(protocol_state_kind(), 0x0200);
    EXPECT_EQ(u_->SwitchMode(UpdaterAPI::MODE_OPTION_UPDATER), 2) << "state 5";
    EXPECT_EQ(status(packet(0x0001)), 0x0101) << "no Init while switching";
    EXPECT_EQ(u_->ReadyToSwitchMode(), 0);
    EXPECT_EQ(u_->ReadyToSwitchMode(), 2);
    std::string flag = sim::updater::partition_folder("/dev/nflasha2") + "/updater/mode";
    EXPECT_FALSE(std::filesystem::exists(flag));
    EXPECT_EQ(u_->SwitchMode(UpdaterAPI::MODE_OPTION_UPDATER), 0);
    EXPECT_TRUE(std::filesystem::exists(flag));
    EXPECT_EQ(status(packet(0x0001)), 0x0101) << "Init in state 6";
    reply = send(packet(0x0030));
    EXPECT_EQ(fwimage::items_of(reply.data()), std::vector<uint16_t>{1});
    reply = send(packet(0x0030));
    EXPECT_EQ(fwimage::items_of(reply.data()), std::vector<uint16_t>{1});
}

TEST_F(Protocol, ABrokenHeaderIsAnErrorEveryLaterPacketRepeats) {
    open(false);
    ASSERT_EQ(status(packet(0x0001)), 1);
    std::vector<uint8_t> header = fwimage::firmware_header({});
    header[300] ^= 1;  // the CRC no longer holds
    std::vector<uint8_t> stream = fwimage::scrambled_stream(header);
    ASSERT_EQ(status(fwimage::data_packet(0x0010, 1, 0, stream.data(), static_cast<uint32_t>(stream.size()))), 1);
    constexpr uint16_t kHeaderError = 0x1000 | '1';
    ASSERT_TRUE(fwtest::wait_until([&] { return status(packet(0x0200)) == kHeaderError; }));
    EXPECT_EQ(status(packet(0x0001)), kHeaderError);
    EXPECT_EQ(status(packet(0x0020)), kHeaderError);
    EXPECT_EQ(s_callbacks[UpdaterAPI::CALLBACK_CHK_GUARD], 0);
    EXPECT_NE(fwtest::Machine::log().find(",196609,BaseBodyLoaderModule:"), std::string::npos);
    EXPECT_EQ(sim::updater::fatal_error_runs(), 0) << "only the updater runs the fatal-error script";
}

TEST_F(Protocol, InUpdaterModeAnErrorRunsTheFatalErrorScriptOnce) {
    open(true);
    ASSERT_EQ(status(packet(0x0001)), 1);
    fwimage::Header h;
    h.mode_type = 'P';  // the updater takes only 'U' headers
    std::vector<uint8_t> stream = header_stream(h);
    ASSERT_EQ(status(fwimage::data_packet(0x0010, 1, 0, stream.data(), static_cast<uint32_t>(stream.size()))), 1);
    ASSERT_TRUE(fwtest::wait_until([&] { return status(packet(0x0200)) == (0x1000 | '1'); }));
    EXPECT_EQ(sim::updater::fatal_error_runs(), 1);
}

TEST_F(Protocol, ABrokenRecordIsAFirmwareErrorUntilInit) {
    open(false);
    ASSERT_EQ(status(packet(0x0001)), 1);
    std::vector<uint8_t> records = fwimage::records(fwimage::firmware_header({}));
    records[700] ^= 0x10;  // filler: the sum no longer holds
    fwimage::scramble(&records);
    ASSERT_EQ(status(fwimage::data_packet(0x0010, 1, 0, records.data(), static_cast<uint32_t>(records.size()))), 1);
    std::vector<uint8_t> reply;
    ASSERT_TRUE(fwtest::wait_until([&] {
        reply = send(fwimage::data_packet(0x0010, 2, 0, nullptr, 0));
        return fwimage::items_of(reply.data()) == std::vector<uint16_t>{0x0040};
    }));
    EXPECT_EQ(status(packet(0x0001)), 1) << "Init clears it";
    EXPECT_EQ(guard({1}), std::vector<uint16_t>{1}) << "and a sound image passes";
}

TEST_F(Protocol, InUpdaterModeTheGuardDecidesTheWriteAndTheCompletion) {
    open(true);
    EXPECT_EQ(guard({1, 0x100}), (std::vector<uint16_t>{1, 0x100}));
    EXPECT_EQ(status(fwimage::data_packet(0x0040, 1, 0, nullptr, 0)), 0x0101);
    EXPECT_EQ(status(packet(0x0100)), 0x0101);
    EXPECT_EQ(guard({0x140}), std::vector<uint16_t>{0x140});
    EXPECT_EQ(status(fwimage::data_packet(0x0040, 1, 0, nullptr, 0)), 0x0101);
    EXPECT_EQ(status(packet(0x0030)), 0x0101) << "the updater does not switch";
    // Complete ends the updater; without "/ramdsk/notreboot" through the machine's reset.
    EXPECT_EXIT(
        {
            sim::updater::set_reset_ends_run(true);
            send(packet(0x0100));
        },
        ::testing::ExitedWithCode(4), "uc_cascmd -m ca -c pwoff_ok");
    fwtest::write_file(host("/ramdsk/notreboot"), "");
    EXPECT_EXIT(
        {
            sim::updater::set_reset_ends_run(true);
            send(packet(0x0100));
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(Protocol, TheDebugExtensionNeedsTheMarkerAndTheKey) {
    open(false);
    std::vector<uint8_t> key = fwtest::pattern(512, 7);
    fwtest::write_file(host("/root/updater/debugkey"), std::string(key.begin(), key.end()));
    auto debug = [&](const std::vector<uint8_t>& k, const std::string& name) {
        std::vector<uint8_t> payload = k;
        payload.insert(payload.end(), name.begin(), name.end());
        payload.push_back(0);
        return send(packet(0xDEB0, payload, 0x1111));
    };
    const std::vector<uint8_t> zeros(512, 0);
    EXPECT_EQ(debug(key, "DEBUG_EXTRACT_LOG"), zeros) << "no marker";
    fwtest::write_file(sim::updater::partition_folder("/dev/nflasha2") + "/updater/debug", "");
    std::vector<uint8_t> reply = debug(key, "DEBUG_EXTRACT_LOG");
    EXPECT_EQ(status_of(reply.data()), 1);
    EXPECT_EQ(ByteOrder_ReadLE32(reply.data()), 0u);
    std::vector<uint8_t> wrong = key;
    wrong[511] ^= 1;
    EXPECT_EQ(debug(wrong, "DEBUG_RESET"), zeros);
    EXPECT_EQ(debug(key, "DEBUG_RESETX"), zeros);
    EXPECT_EQ(send(packet(0xDEB0, std::vector<uint8_t>(key.begin(), key.begin() + 100))), zeros) << "cut short";
    EXPECT_TRUE(sim::updater::power_requests().empty());
    reply = debug(key, "DEBUG_RESET");
    EXPECT_EQ(status_of(reply.data()), 1);
    EXPECT_EQ(sim::updater::power_requests(), std::vector<std::string>{"reboot"});
    EXPECT_EQ(updsup::mounted_count(), 0);
}

// The guard result can be set again while the switch is requested: the state falls back to
// the completed guard check, which the next ChkGuard packet answers and closes.
TEST_F(Protocol, AGuardResultSetAgainFallsBackFromTheSwitch) {
    open(false);
    ASSERT_EQ(guard({1}), std::vector<uint16_t>{1});
    std::vector<uint8_t> reply = send(packet(0x0030));
    ASSERT_EQ(fwimage::items_of(reply.data()), std::vector<uint16_t>{2});
    ASSERT_EQ(protocol_state_kind(), 0x0200) << "switch requested";
    const UpdaterAPI::GUARD_STATUS_ID again[] = {UpdaterAPI::GUARD_STATUS_OK, 0x140};
    EXPECT_EQ(u_->SetChkGuardResult(again, 2), 0);
    EXPECT_EQ(protocol_state_kind(), 0x0100);
    EXPECT_EQ(u_->ReadyToSwitchMode(), 2) << "no longer requested";
    reply = send(fwimage::data_packet(0x0010, 3, 0, nullptr, 0));
    EXPECT_EQ(fwimage::items_of(reply.data()), (std::vector<uint16_t>{1, 0x140}));
    EXPECT_EQ(status(packet(0x0030)), 0x0101) << "two statuses: the guard is not passed";
}

TEST_F(Protocol, TheDebugResetOfTheUpdaterGoesThroughThePowerCommand) {
    open(true);
    std::vector<uint8_t> payload = fwtest::pattern(512, 7);
    fwtest::write_file(host("/root/updater/debugkey"), std::string(payload.begin(), payload.end()));
    fwtest::write_file(sim::updater::partition_folder("/dev/nflasha2") + "/updater/debug", "");
    const std::string name = "DEBUG_RESET";
    payload.insert(payload.end(), name.begin(), name.end());
    payload.push_back(0);
    std::vector<uint8_t> reply = send(packet(0xDEB0, payload, 0x2222));
    EXPECT_EQ(status_of(reply.data()), 1);
    EXPECT_EQ(ByteOrder_ReadLE16(reply.data() + 10), 0x2222);
    EXPECT_EQ(sim::updater::power_requests(), std::vector<std::string>{"/root/uc_cascmd -m ca -c pwoff_ok"});
}

// Packets as a broken or hostile host may send them, in both modes: every one gets a reply
// the host can read (the request's command and tag, a payload within the 512 bytes) or, for
// a command nobody knows or a refused debug request, none; the instance stays usable.
TEST_F(Protocol, RandomPacketsNeverBreakTheUpdater) {
    const uint16_t codes[] = {0x0001, 0x0010, 0x0020, 0x0030, 0x0040, 0x0200, 0xDEB0, 0x0002};
    const std::vector<uint8_t> stream = header_stream();
    for (bool updater_mode : {false, true}) {
        SCOPED_TRACE(updater_mode);
        open(updater_mode);
        uint32_t x = updater_mode ? 77 : 11;
        auto next = [&x] {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            return x;
        };
        uint32_t number = 1;
        for (int i = 0; i < 1500; ++i) {
            uint16_t code = codes[next() % 8];
            size_t length = next() % 8 == 0 ? next() % 40 : 32 + next() % 2100;
            std::vector<uint8_t> p = fwtest::pattern(length, next());
            uint16_t tag = static_cast<uint16_t>(next());
            if (length >= 32) {
                // Mostly a payload size that fits, now and then one that lies.
                uint32_t stated = next() % 4 == 0 ? next() : static_cast<uint32_t>(length - 32 - next() % 2);
                ByteOrder_WriteLE32(p.data(), stated);
                ByteOrder_WriteLE16(p.data() + 4, next() % 16 == 0 ? 0x0101 : 0x0100);
                ByteOrder_WriteLE16(p.data() + 6, code);
                ByteOrder_WriteLE16(p.data() + 10, tag);
                if ((code == 0x0010 || code == 0x0040) && length >= 40) {
                    ByteOrder_WriteLE32(p.data() + 32, next() % 4 == 0 ? next() : number++);
                    if (next() % 2 == 0) std::copy_n(stream.begin(), std::min(length - 40, stream.size()), p.begin() + 40);
                }
            }
            std::vector<uint8_t> reply = send(p);
            ASSERT_EQ(reply.size(), 512u) << i;
            if (length < 32) {
                ASSERT_EQ(status_of(reply.data()), 0x1074) << i;
                ASSERT_EQ(ByteOrder_ReadLE16(reply.data() + 10), 0) << i;
            } else if (reply != std::vector<uint8_t>(512, 0)) {
                ASSERT_EQ(ByteOrder_ReadLE16(reply.data() + 4), 0x0100) << i;
                ASSERT_EQ(fwimage::command_of(reply.data()), code) << i;
                ASSERT_EQ(ByteOrder_ReadLE16(reply.data() + 10), tag) << i;
                ASSERT_LE(ByteOrder_ReadLE32(reply.data()), 480u) << i;
            } else {
                ASSERT_TRUE(code == 0x0002 || code == 0xDEB0) << i;
            }
            if (next() % 40 == 0) {
                UpdaterAPI::GUARD_STATUS_ID ok = UpdaterAPI::GUARD_STATUS_OK;
                u_->SetChkGuardResult(&ok, 1);
            }
            if (next() % 100 == 0) u_->ReadyToSwitchMode();
            if (next() % 300 == 0) {  // a new exchange: a latched error goes
                ASSERT_EQ(u_->Finalize(), 0);
                ASSERT_EQ(u_->Initialize(record_callback, nullptr), 0);
                number = 1;
            }
        }
        ASSERT_EQ(u_->Finalize(), 0);
        ASSERT_EQ(u_->Initialize(record_callback, nullptr), 0);
        EXPECT_EQ(status(packet(0x0001)), 1);
        EXPECT_EQ(updsup::mounted_count(), 0);
        ReleaseUpdater(u_);
        u_ = nullptr;
    }
}

}  // namespace
