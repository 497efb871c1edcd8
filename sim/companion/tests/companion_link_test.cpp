// The companion answers the application over the real path: a port of "/dev/ipcm", the
// IPCM core and mailbox driver of corehub_drv, the simulated PL320.
#include "platform/bytes/byte_order.h"
#include "sim/companion/tests/companion_fixture.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "app/capture/rec_expo.h"
#include "app/capture/rec_shoot.h"
#include "app/extif/extif_haif.h"
#include "app/sys/sys_hwdefs.h"
#include "platform/posix/blog.h"
#include "sim/companion/answers.h"
#include "sim/companion/screens.h"
#include "sim/devices/devices.h"
#include "sim/scenario/scenario.h"

namespace companion_test {
namespace {

uint32_t word(const uint8_t* p) { return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24); }

std::vector<uint8_t> le32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

std::vector<uint8_t> payload_of(std::initializer_list<std::pair<int, std::vector<uint8_t>>> parts) {
    std::vector<uint8_t> p(16);
    for (const auto& [at, bytes] : parts) std::copy(bytes.begin(), bytes.end(), p.begin() + at);
    return p;
}

struct Expected {
    uint16_t code;
    std::vector<std::pair<int, uint8_t>> bytes;  // payload byte -> value
};

struct AnswerCase {
    const char* name;
    uint32_t message_id;
    uint16_t code;
    std::vector<uint8_t> request;
    std::vector<Expected> answers;  // in order; empty: no answer
};

class Answers : public CompanionMachine, public ::testing::WithParamInterface<AnswerCase> {};

const uint32_t kHistogram = 0x10132000u | 0x80000000u;
const uint32_t kSamples = 0x12C91E00u | 0x80000000u;

INSTANTIATE_TEST_SUITE_P(
    ByCommand, Answers,
    ::testing::Values(
        AnswerCase{"TrafficCheckOpen", 0x0410, 0x0000, {}, {{0x8000, {{0, 0}}}}},
        AnswerCase{"SwitchModeReachesTheModeAsked", 0x0410, 0x0001, {3, 0, 0, 0, 0, 0, 0, 1, 0}, {{0x8002, {{0, 3}, {1, 0}}}}},
        AnswerCase{"LiveViewSize", 0x4011, 0x0000, {}, {{0x8000, {{0, 0}, {2, 0x80}, {3, 0x02}, {4, 0xE0}, {5, 0x01}}}}},
        // The completion names the area, and the area's report (command 94) follows.
        AnswerCase{"HistogramStartGivesTheHistogramArea", 0x0160, 0x0000, {},
                   {{0x8000, {{0, kHistogram & 0xFF}, {1, (kHistogram >> 8) & 0xFF}, {2, (kHistogram >> 16) & 0xFF},
                              {3, kHistogram >> 24}, {4, 0}}},
                    {0x0002, {{0, kHistogram & 0xFF}, {1, (kHistogram >> 8) & 0xFF}, {2, (kHistogram >> 16) & 0xFF},
                              {3, kHistogram >> 24}}}}},
        AnswerCase{"LensVersionAnsweredByARequestKindCode", 0x0810, 0x0004, {}, {{0x8002, {}}}},
        AnswerCase{"ScrollCloseOnTheScrollPort", 0x0360, 0x0001, {}, {{0x8001, {}}}},
        AnswerCase{"SoundPlayAcknowledgedCompletedAndEnded", 0x0120, 0x0000,
                   payload_of({{0, {1, 255, 0x20, 0x10}}, {8, le32(kSamples)}, {12, le32(0x80000000u)}}),
                   {{0x8000, {}}, {0x8001, {{0, 0}}}, {0x8004, {}}}},
        AnswerCase{"SoundSamplesOutsideRamGiveAnError", 0x0120, 0x0000,
                   payload_of({{0, {1, 255, 0x20, 0x10}}, {8, le32(0x80000100u)}, {12, le32(0x80000000u)}}),
                   {{0x8000, {}}, {0x8001, {{0, 1}}}, {0x8004, {}}}},
        AnswerCase{"KeyInputLinkStart", 0x1440, 0x0000, {}, {{0x8000, {}}}},
        AnswerCase{"BootKeyStatus", 0x1440, 0x0004, {}, {{0x8002, {}}}},
        AnswerCase{"SettingInfoOutsideTheAreasGivesAnError", 0x4012, 0x0000, le32(0x80000010u), {{0x8000, {{0, 1}}}}},
        AnswerCase{"BacklightHasNoCompletion", 0x0140, 0x0006, {1, 3, 0}, {}},
        // The cancel shares the display request's message id and code; its byte 3 marks it.
        AnswerCase{"DisplayCancelIsNotAnsweredAsADisplayRequest", 0x0180, 0x0000, {0, 0, 0, 1}, {}},
        AnswerCase{"DisplayRequestIsCompleted", 0x0180, 0x0000, {0, 0, 0, 0, 1}, {{0x8000, {}}}},
        AnswerCase{"PixelMappingIsCompleted", 0x4000, 0x0007, {}, {{0x8004, {}}}}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST_P(Answers, AnswerEachRequestAsItsRoutesSay) {
    const AnswerCase& c = GetParam();
    int fd = port(c.message_id);
    send(fd, c.code, c.request);
    for (const Expected& e : c.answers) {
        std::optional<Wire> w = receive(fd);
        ASSERT_TRUE(w.has_value()) << "no answer 0x" << std::hex << e.code;
        EXPECT_EQ(w->code, e.code);
        for (const auto& [at, value] : e.bytes) EXPECT_EQ(w->payload[at], value) << "byte " << at;
    }
    EXPECT_FALSE(receive(fd, 50).has_value()) << "more answers than expected";
    std::vector<sim::Companion::Received> seen = companion_->received();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().message_id, c.message_id);
    EXPECT_EQ(seen.back().code, c.code);
}

TEST_F(CompanionMachine, AScenarioChangesSilencesAndRestoresAnAnswer) {
    int fd = port(IPCM_MID_AVIF_MODESW);
    ASSERT_TRUE(sim::scenario_run_text("answer 0 2\n").message.empty());
    send(fd, 0x0000);
    std::optional<Wire> w = receive(fd);
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(w->payload[0], 2);

    ASSERT_TRUE(sim::scenario_run_text("answer 0 none\n").message.empty());
    send(fd, 0x0000);
    EXPECT_FALSE(receive(fd).has_value());

    ASSERT_TRUE(sim::scenario_run_text("answer 0 default\n").message.empty());
    send(fd, 0x0000);
    w = receive(fd);
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(w->payload[0], 0);
}

// The width and height of a baseline JPEG's frame, or {0, 0}.
std::pair<uint32_t, uint32_t> jpeg_size(const uint8_t* p, uint32_t size) {
    if (size < 4 || p[0] != 0xFF || p[1] != 0xD8) return {0, 0};
    for (uint32_t at = 2; at + 9 <= size;) {
        if (p[at] != 0xFF) return {0, 0};
        uint8_t marker = p[at + 1];
        uint32_t length = uint32_t{p[at + 2]} << 8 | p[at + 3];
        if (marker == 0xC0) return {uint32_t{p[at + 7]} << 8 | p[at + 8], uint32_t{p[at + 5]} << 8 | p[at + 6]};
        at += 2 + length;
    }
    return {0, 0};
}

TEST_F(CompanionMachine, TheMovieThumbnailIsAJpegInRamAndCanBeRefused) {
    int fd = port(0x02a0);
    send(fd, 0x0000, {}, 0);
    std::optional<Wire> w = receive(fd);
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(w->code, 0x8000);
    EXPECT_EQ(word(w->payload), 0u) << "made";
    uint32_t address = word(w->payload + 4);
    uint32_t size = word(w->payload + 8);
    ASSERT_NE(address & 0x80000000u, 0u) << "an exchanged physical address";
    ASSERT_GT(size, 0u);
    const auto* jpeg = static_cast<const uint8_t*>(hw::ram_ptr(address & ~0x80000000u, size));
    ASSERT_NE(jpeg, nullptr);
    const sim::AreaLayout* shared = sim::area_layout(CNF_AV_DATAFLOW);
    EXPECT_GE(address & ~0x80000000u, shared->start);
    EXPECT_LE((address & ~0x80000000u) + size, shared->start + shared->size);
    EXPECT_EQ((jpeg_size(jpeg, size)), (std::pair<uint32_t, uint32_t>{160, 120}));
    EXPECT_EQ(jpeg[size - 2], 0xFF);
    EXPECT_EQ(jpeg[size - 1], 0xD9);

    // The release has no answer; the camera-mode wait is completed on its own port.
    send(fd, 0x0001, {}, 0);
    EXPECT_FALSE(receive(fd, 50).has_value());
    int modes = port(IPCM_MID_AVIF_MODESW);
    send(modes, 0x0005);
    w = receive(modes);
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(w->code, 0x8006);
    // A scenario holds the mode switch's end back and sends it when it chooses.
    ASSERT_TRUE(sim::scenario_run_text("answer 154 none\n").message.empty());
    send(modes, 0x0005);
    EXPECT_FALSE(receive(modes, 50).has_value());
    ASSERT_TRUE(sim::scenario_run_text("avsend 154\n").message.empty());
    w = receive(modes);
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(w->code, 0x8006);

    ASSERT_TRUE(sim::scenario_run_text("answer 118 1\n").message.empty());
    send(fd, 0x0000, {}, 0);
    w = receive(fd);
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(w->payload[0], 1) << "a refused thumbnail";
}

TEST_F(CompanionMachine, AnswerVerbRefusesWhatCannotBeAnswered) {
    for (const char* line : {"answer 63 1\n", "answer 0 300\n", "answer 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17\n",
                             "answer\n", "avsend 63\n"}) {
        sim::ScenarioResult r = sim::scenario_run_text(line);
        EXPECT_EQ(r.status, sim::kScenarioBadLine) << line;
    }
}

TEST_F(CompanionMachine, BadMessagesAreLoggedAndTheLinkGoesOn) {
    int mode = port(IPCM_MID_AVIF_MODESW);
    int capture = port(IPCM_MID_MDC_CAPTURE);
    int graphic = port(IPCM_MID_BB_GRAPHIC);
    ::testing::internal::CaptureStderr();
    send(mode, 0x0077);                              // no command of the application
    ASSERT_EQ(posix::write(mode, "shrt", 4), 4);     // not a whole message
    send(capture, 0x8001);                           // a completion nobody asked for
    send(graphic, 0x0000, payload_of({{4, le32(0x00001000u)}}));  // an address without its flag
    settle();
    send(mode, 0x0000);
    std::optional<Wire> w = receive(mode);
    std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(w->code, 0x8000);
    EXPECT_FALSE(receive(capture, 20).has_value());
    EXPECT_NE(err.find("message id 0x0410 code 0x0077 is no command of the application"), std::string::npos) << err;
    EXPECT_NE(err.find("4 bytes, not 20"), std::string::npos) << err;
    EXPECT_NE(err.find("completion of command 9 arrived without a request"), std::string::npos) << err;
    EXPECT_NE(err.find("command 6: record 0x00001000 lacks the physical-address flag"), std::string::npos) << err;
}

struct HeaderCase {
    const char* name;
    uint32_t id_in_request;
    uint32_t pair_word;  // header word 5 (a physical word of an address pair)
    uint8_t error;
};

class CacheHeaders : public CompanionMachine, public ::testing::WithParamInterface<HeaderCase> {};

INSTANTIATE_TEST_SUITE_P(
    Picture, CacheHeaders,
    ::testing::Values(HeaderCase{"Good", 0x1234, 0x90200000u, 0}, HeaderCase{"OtherId", 0x1235, 0x90200000u, 1},
                      HeaderCase{"PairWithoutFlag", 0x1234, 0x10200000u, 1},
                      HeaderCase{"PairOutsideRam", 0x1234, 0x80000040u, 1}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

TEST_P(CacheHeaders, GetPictureChecksTheHeaderAndEchoesItsAddress) {
    const HeaderCase& c = GetParam();
    uint8_t* header = area(CNF_HOST_CACHE_HEADER);
    auto* words = reinterpret_cast<uint32_t*>(header);
    words[EXTIF_CACHE_HEADER_ID_WORD] = 0x1234;
    words[5] = c.pair_word;
    uint32_t header_word = sim::area_layout(CNF_HOST_CACHE_HEADER)->start | 0x80000000u;
    std::vector<uint8_t> request = payload_of({{0, le32(header_word)}, {4, le32(EXTIF_CACHE_REQUEST_SIZE)},
                                               {12, {0, 0, static_cast<uint8_t>(c.id_in_request >> 8),
                                                     static_cast<uint8_t>(c.id_in_request)}}});
    int fd = port(IPCM_MID_STILL_MISC);
    ::testing::internal::CaptureStderr();
    send(fd, 0x0001, request);
    std::optional<Wire> w = receive(fd);
    std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(w->code, 0x8002);
    EXPECT_EQ(word(w->payload), header_word);
    EXPECT_EQ(w->payload[8], c.error);
    EXPECT_EQ(err.empty(), c.error == 0) << err;
}

// The application's side of the key-scan handshake, as the notification task does it.
void take_map() {
    uint8_t* sic = area(CNF_SIC);
    int fd = posix::open("/dev/input/event0", O_RDONLY);
    ASSERT_GE(fd, 0);
    uint8_t buffer[SYS_HAIF_READ_SIZE];
    ASSERT_GT(posix::read(fd, buffer, sizeof buffer), 0);
    posix::close(fd);
    sic[0] = 0;
    hw::phys_wr32(SYS_INTC_PHYS + SYS_INTC_SOFTINT, SYS_SOFTINT_SIC_TAKEN);
}

TEST_F(CompanionMachine, TheMapIsPostedAtBootAndAChangeWaitsForTheHandshake) {
    uint8_t* sic = area(CNF_SIC);
    EXPECT_EQ(sic[0], 1);
    EXPECT_EQ(sim::event0_pending(), 1u);
    EXPECT_EQ(sic[33] & 0x40, 0x40);  // S1 released
    EXPECT_EQ(sic[33] & 0x01, 0);     // the main switch on

    ASSERT_EQ(companion_->press("S1"), "");
    EXPECT_EQ(sic[33] & 0x40, 0x40) << "written over a map not yet taken";
    EXPECT_EQ(companion_->maps_posted(), 1u);

    take_map();
    EXPECT_EQ(companion_->maps_taken(), 1u);
    EXPECT_EQ(companion_->maps_posted(), 2u);
    EXPECT_EQ(sic[0], 1);
    EXPECT_EQ(sic[33] & 0x40, 0);
    EXPECT_EQ(sim::event0_pending(), 1u);

    take_map();
    ASSERT_EQ(companion_->release("S1"), "");
    EXPECT_EQ(companion_->maps_posted(), 3u);
    EXPECT_EQ(sic[33] & 0x40, 0x40);
    take_map();
    // Nothing changed since: no map waits.
    EXPECT_EQ(companion_->maps_taken(), 3u);
    EXPECT_EQ(sim::event0_pending(), 0u);
    EXPECT_EQ(sic[0], 0);
}

TEST_F(CompanionMachine, AnAcknowledgeBeforeTheFlagIsClearedIsRefused) {
    ::testing::internal::CaptureStderr();
    hw::phys_wr32(SYS_INTC_PHYS + SYS_INTC_SOFTINT, SYS_SOFTINT_SIC_TAKEN);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(companion_->maps_taken(), 0u);
    EXPECT_NE(err.find("new-data flag is still set"), std::string::npos) << err;
}

TEST_F(CompanionMachine, KeyInputLinkStartAndBootKeysBringAFreshMap) {
    take_map();
    int fd = port(IPCM_MID_INPUT_KEY);
    send(fd, 0x0004);
    ASSERT_TRUE(receive(fd).has_value());
    // The fresh map follows the answer; it may land just after the answer was read.
    for (int i = 0; i < 100 && companion_->maps_posted() < 2; ++i) sys::sleep_ns(kMs);
    EXPECT_EQ(companion_->maps_posted(), 2u);
    EXPECT_EQ(area(CNF_SIC)[0], 1);
}

TEST_F(CompanionMachine, ScenarioVerbsDriveTheMap) {
    sim::ScenarioResult r = sim::scenario_run_text("press menu\ndial mode 5\ndial command +2\n");
    EXPECT_EQ(r.status, 0) << r.message;
    std::vector<uint8_t> map = companion_->key_scan_map();
    EXPECT_EQ(map[31] & 0x01, 0);      // menu, variant 1
    EXPECT_EQ(map[32] & 0x0F, 3);      // raw position of mode 5 on variant 1
    EXPECT_EQ(map[39], 2);
    r = sim::scenario_run_text("press shutter\n");
    EXPECT_EQ(r.status, sim::kScenarioBadLine);
    EXPECT_NE(r.message.find("unknown key shutter"), std::string::npos) << r.message;
}

// The companion's verbs are checked with the rest of the script: a bad one far down
// leaves the map and the answers untouched.
TEST_F(CompanionMachine, ACompanionVerbIsCheckedBeforeTheFirstLineRuns) {
    std::vector<uint8_t> before = companion_->key_scan_map();
    struct Case {
        const char* bad_line;
        const char* said;
    } cases[] = {
        {"dial mode 99", "dial: the mode dial of body variant 1 has no position 99"},
        {"release shutter",
         "release: unknown key shutter (the keys of body variant 1: play menu del exp_bias func evf up down right "
         "left LV_OVF_Change AF_MF_Change Lens_AF_MF_CHANGE GPS S2 S1 AEL FH T_LIFT FLASH_DOWN FLASH_POPUP LENS_LOCK AF(ENTER) "
         "MOVIE PV LENS_PORT)"},
        {"answer 63 none", "command 63 is no request the companion answers"},
        {"avsend 200 1", "command 200 has no route from the companion"},
        {"avwait maps 1 1", "avwait takes taken or rl, a count and seconds"},
        // Seconds as a wait line reads them: no empty word, NaN, infinity, negative or
        // beyond-the-bound time that the nanosecond conversion could not hold.
        {"avwait rl 1 \"\"", "avwait takes taken or rl, a count and seconds"},
        {"avwait taken 1 nan", "avwait takes taken or rl, a count and seconds"},
        {"avwait rl 1 1e400", "avwait takes taken or rl, a count and seconds"},
        {"avwait taken 1 3601", "avwait takes taken or rl, a count and seconds"},
        {"avwait cmd 1 1 inf", "avwait cmd takes two numbers and seconds"},
        {"avwait stg 1 1 -1", "avwait stg takes two numbers and seconds"},
        {"avwait param 1 1 \"\"", "avwait param takes two numbers and seconds"},
        {"avwait cmd 1 1 nan 7", "avwait cmd takes an id, a count, seconds and payload bytes"},
    };
    for (const Case& c : cases) {
        std::string text = std::string("press menu\ndial mode 5\n") + c.bad_line + "\n";
        sim::ScenarioResult r = sim::scenario_run_text(text);
        EXPECT_EQ(r.status, sim::kScenarioBadLine) << c.bad_line;
        EXPECT_EQ(r.message, std::string("scenario: line 3: ") + c.said);
        EXPECT_EQ(companion_->key_scan_map(), before) << c.bad_line;
    }
}

TEST_F(CompanionMachine, ReleaseLockChangesAreTaken) {
    uint8_t* rl = area(CNF_CMN_SYS_RL);
    auto* words = reinterpret_cast<uint32_t*>(rl);
    for (uint32_t mask : {0x0A2FBB0Bu, 0u}) {
        words[0] = mask;
        words[2] = 1;
        hw::phys_wr32(SYS_RL_INTC_PHYS + SYS_RL_INTC_SOFTINT, SYS_SOFTINT_RL_CHANGE);
        EXPECT_EQ(words[2], 0u);
    }
    EXPECT_EQ(companion_->release_lock_masks(), (std::vector<uint32_t>{0x0A2FBB0Bu, 0u}));
    EXPECT_EQ(sim::scenario_run_text("avwait rl 2 0\n").status, 0);
    sim::ScenarioResult r = sim::scenario_run_text("avwait rl 3 0.5\n");
    EXPECT_EQ(r.status, sim::kScenarioBadLine);
    EXPECT_NE(r.message.find("saw 2 release-lock changes, not 3"), std::string::npos) << r.message;
}

TEST_F(CompanionMachine, AvwaitWaitsForTheHandshakesInMachineTime) {
    sim::ScenarioResult r = sim::scenario_run_text("avwait taken 1 2\n");
    EXPECT_EQ(r.status, sim::kScenarioBadLine);
    EXPECT_NE(r.message.find("took 0 of 1 key-scan maps, not 1"), std::string::npos) << r.message;
    take_map();
    EXPECT_EQ(sim::scenario_run_text("avwait taken 1 0\n").status, 0);
}

TEST_F(CompanionMachine, TheHeartbeatMovesInMachineTime) {
    EXPECT_EQ(hw::phys_rd32(sim::kHeartbeatAddrWordPhys), sim::kHeartbeatAreaPhys);
    EXPECT_EQ(hw::phys_rd32(sim::kHeartbeatSizeWordPhys), sim::kHeartbeatAreaSize);
    uint32_t before = companion_->heartbeat();
    sys::sleep_ns(1000 * kMs);
    EXPECT_GE(companion_->heartbeat() - before, 9u);
    EXPECT_EQ(hw::phys_rd32(sim::kHeartbeatAreaPhys + sim::kHeartbeatCounterOffset), companion_->heartbeat());
}

// The power-on map holds the companion's exposure and AF position. Capture control's
// zoom request of the manual-focus check (status B, record byte 6) moves the
// mirror: up sets the MFC-ready flag of the map at once and pulses the up-completion once the
// live view runs in the MFC kind; down clears the ready flag and pulses the down-completion.
TEST_F(CompanionMachine, TheMapHoldsTheMeteringAndTheMirrorFollowsTheZoomRequestOfTheManualFocusCheck) {
    uint8_t* sic = area(CNF_SIC);
    constexpr uint8_t kReady = 1u << EXTIF_HAIF_MFC_READY_BIT, kUp = 1u << EXTIF_HAIF_MIRROR_UP_BIT,
                      kDown = 1u << EXTIF_HAIF_MIRROR_DOWN_BIT;
    take_map();
    int cam = port(IPCM_MID_CAM);
    int live = port(0x4011);
    auto status_b = [&](uint8_t zoom) {
        send(cam, 0x0000, {RECCAM_PARAM_STATUS_B, 0, zoom});
        ASSERT_TRUE(receive(cam).has_value()) << "the record's acknowledgement";
        settle();
    };
    // The power-on map's metering: 1/125 s at F5.6, focused at the centre.
    EXPECT_EQ(sic[EXTIF_HAIF_AVTV_SHUTTER_BYTE], REC_EXPO_RAW_BASE + 12 * REC_EXPO_RAW_PER_STOP);
    EXPECT_EQ(sic[EXTIF_HAIF_AVTV_APERTURE_BYTE], REC_EXPO_RAW_BASE + 5 * REC_EXPO_RAW_PER_STOP);
    EXPECT_EQ(word(sic + EXTIF_HAIF_AF_POSITION_BYTE), 639u | 639u << 16) << "the AF position: the centre";
    status_b(RECCAM_STATUS_B_ZOOM_IN);
    EXPECT_EQ(sic[EXTIF_HAIF_MFC_BYTE] & (kReady | kUp | kDown), kReady);
    take_map();
    status_b(RECCAM_STATUS_B_ZOOM_IN);  // the same request again moves nothing
    EXPECT_EQ(sic[0], 0) << "no new map";
    send(live, 0x0000, {1});  // another kind: the mirror keeps waiting
    ASSERT_TRUE(receive(live).has_value());
    settle();
    EXPECT_EQ(sic[0], 0);
    send(live, 0x0000, {2});
    ASSERT_TRUE(receive(live).has_value());
    settle();
    EXPECT_EQ(sic[0], 1);
    EXPECT_EQ(sic[EXTIF_HAIF_MFC_BYTE] & (kReady | kUp | kDown), kReady | kUp);
    take_map();
    EXPECT_EQ(sic[EXTIF_HAIF_MFC_BYTE] & (kReady | kUp | kDown), kReady) << "the completion for one map";
    take_map();
    status_b(0);
    status_b(RECCAM_STATUS_B_ZOOM_OUT);
    EXPECT_EQ(sic[EXTIF_HAIF_MFC_BYTE] & (kReady | kUp | kDown), kDown);
    take_map();
    EXPECT_EQ(sic[EXTIF_HAIF_MFC_BYTE] & (kReady | kUp | kDown), 0);
}

// Capture control cancels a countdown through status B's self-timer cancel (record byte 7) and
// lifts the self-timer's release lock only on the companion's confirmation: the self-timer
// flag of the map set for one posted map and cleared in the next, once for each new cancel.
// The companion counts the cancels: a countdown cancelled while its release waits fires
// nothing.
TEST_F(CompanionMachine, ACancelledCountdownIsConfirmedThroughTheSelfTimerFlagOfTheMap) {
    uint8_t* sic = area(CNF_SIC);
    constexpr uint8_t kFlag = 1u << EXTIF_HAIF_SELFTIMER_BIT;
    take_map();
    int cam = port(IPCM_MID_CAM);
    auto status_b = [&](uint8_t cancel) {
        send(cam, 0x0000, {RECCAM_PARAM_STATUS_B, 0, 0, cancel});
        ASSERT_TRUE(receive(cam).has_value()) << "the record's acknowledgement";
        settle();
    };
    struct Step {
        uint8_t cancel;
        bool new_map;
    };
    // A cancel, the same record again, the cancel's end, a second cancel.
    const Step steps[] = {{RECCAM_STATUS_B_SELFTIMER_CANCEL, true}, {RECCAM_STATUS_B_SELFTIMER_CANCEL, false},
                          {0, false}, {RECCAM_STATUS_B_SELFTIMER_CANCEL, true}};
    uint32_t cancels = 0;
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NO_FATAL_FAILURE(status_b(steps[i].cancel));
        if (steps[i].new_map) ++cancels;
        EXPECT_EQ(companion_->selftimer_cancels(), cancels);
        if (!steps[i].new_map) {
            EXPECT_EQ(sic[0], 0) << "no new map";
            continue;
        }
        ASSERT_EQ(sic[0], 1);
        EXPECT_EQ(sic[EXTIF_HAIF_SELFTIMER_BYTE] & kFlag, kFlag);
        take_map();
        ASSERT_EQ(sic[0], 1) << "the confirmation's map";
        EXPECT_EQ(sic[EXTIF_HAIF_SELFTIMER_BYTE] & kFlag, 0) << "the flag for one map";
        take_map();
    }
}

TEST_F(CompanionMachine, CompanionRequestsTravelAndTheirCompletionsAreMatched) {
    int capture = port(IPCM_MID_MDC_CAPTURE);
    ASSERT_TRUE(sim::scenario_run_text("avsend 9 1\n").message.empty());
    std::optional<Wire> w = receive(capture);
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(w->code, 0x0001);
    EXPECT_EQ(w->payload[0], 1);
    ::testing::internal::CaptureStderr();
    send(capture, 0x8001);  // the application's completion
    settle();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "");
    int mode = port(IPCM_MID_AVIF_MODESW);
    ASSERT_TRUE(sim::scenario_run_text("avsend raw 0x410 0x8077 5\n").message.empty());
    w = receive(mode);
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(w->code, 0x8077);
}

// The playback memory is lent once a mode; a companion started again (a power cycle) has
// lent nothing, so a switch to the same playback lends it afresh.
TEST_F(CompanionMachine, ACompanionStartedAgainLendsThePlaybackMemoryAfresh) {
    const ExtifRoute* lent = sim::answers::find_companion_route(EXTIF_CMD_ID_MEMORY_INFO);
    ASSERT_NE(lent, nullptr);
    int modes = port(IPCM_MID_AVIF_MODESW);
    int files = port(lent->message_id);
    auto memory_info = [&]() -> uint32_t {
        send(modes, 0x0001, {2});  // still playback
        for (std::optional<Wire> w = receive(files); w.has_value(); w = receive(files)) {
            if (w->code == lent->code) return word(w->payload);
        }
        return 0;
    };
    uint32_t first = memory_info();
    ASSERT_NE(first, 0u);
    EXPECT_EQ(memory_info(), 0u) << "lent already";
    sim::companion_use(nullptr);
    companion_.reset();
    companion_.emplace(mailbox_, options());
    companion_->start();
    sim::companion_use(&*companion_);
    EXPECT_EQ(memory_info(), first);
}

// A camera's screens as its log tells them: each state entered is a record {type, state}.
void log_screen(int type, int state) {
    const uint8_t record[12] = {static_cast<uint8_t>(type), static_cast<uint8_t>(state), static_cast<uint8_t>(state >> 8)};
    int fd = posix::open("/dev/blog_app", O_WRONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(posix::write(fd, record, sizeof record), static_cast<ssize_t>(sizeof record));
    posix::close(fd);
}

// The repair screen of a card put back: its check runs a while, then "The repair takes
// about ...", SET starts the repair, which ends on "Database rebuilt.", whose SET takes the
// shooting screen back. Each state comes as the companion's SET is seen pressed, as a
// camera's would; `presses` counts the presses taken.
struct RepairScreen {
    sim::Companion* companion;
    std::atomic<int> presses{0};
    std::atomic<bool> answers{true};  // false: SET changes nothing
    bool up_already = false;           // the question is up before the line: no check first
    // Seconds for which a dialog of the screen back comes and goes each second (a card's
    // warning shown again and again, as playback shows one of a locked card).
    int dialog_seconds = 0;

    // SET awaited at most this long (machine time), so that a line that never presses ends too.
    bool set_seen(bool down) {
        for (int ticks = 0; ticks < 4000; ++ticks) {
            const std::vector<std::string> keys = companion->pressed_keys();
            if ((std::find(keys.begin(), keys.end(), "ENTER") != keys.end()) == down) return true;
            sys::sleep_ns(kMs * 10);
        }
        return false;
    }

    void run() {
        if (!up_already) {
            sys::sleep_ns(kMs * 1000);
            log_screen(1, 212);
            log_screen(1, 184);
            log_screen(35, 1445);  // the check
            sys::sleep_ns(kMs * 1500);
            log_screen(35, 1440);
        }
        for (int answered = 0; answered < 2;) {
            if (!set_seen(true)) return;
            ++presses;
            if (!set_seen(false)) return;
            if (!answers) {
                if (presses >= 2) return;
                continue;  // the same screen, as if SET had come before it took keys
            }
            if (++answered == 1) {
                log_screen(35, 1441);  // the repair's bar
                sys::sleep_ns(kMs * 800);
                log_screen(35, 1442);
            } else {
                log_screen(35, 1402);
            }
        }
        log_screen(1, 212);
        log_screen(1, 131);
        for (int i = 0; i < dialog_seconds; ++i) {
            log_screen(6, i % 2 == 0 ? 911 : 912);
            sys::sleep_ns(kMs * 1000);
        }
    }
    static void* thread(void* self) {
        static_cast<RepairScreen*>(self)->run();
        return nullptr;
    }
};

// `answered` presses SET for each question of the repair screen as it comes (none while its
// check runs), and returns once the shooting screen is back and has stayed; a question that
// stays up in spite of SET, or a check that runs on, fails the line with what is up.
TEST_F(CompanionMachine, AnsweredPressesSetForEachQuestionUntilTheShootingScreenIsBack) {
    posix::blog_install();
    log_screen(1, 131);
    log_screen(15, 372);
    RepairScreen screen{&*companion_};
    screen.dialog_seconds = 40;  // longer than the line's seconds: a dialog is no screen's change
    sys::ThreadHandle h;
    ASSERT_EQ(sys::thread_create(&h, {}, RepairScreen::thread, &screen), 0);
    const int64_t t0 = sys::monotonic_ns();
    sim::ScenarioResult r = sim::scenario_run_text("answered 30\n");
    EXPECT_FALSE(r.ended) << r.message;
    EXPECT_EQ(screen.presses, 2) << "the repair's question and its end's dialog";
    const int64_t took = sys::monotonic_ns() - t0;
    sys::thread_join(h);
    EXPECT_GE(took, 6 * sys::kNsPerSec) << "the shooting screen stays a while before the line ends";
    const std::vector<std::string> keys = companion_->pressed_keys();
    EXPECT_EQ(std::find(keys.begin(), keys.end(), "ENTER"), keys.end()) << "SET let go";

    RepairScreen deaf{&*companion_};
    deaf.answers = false;
    deaf.up_already = true;
    log_screen(1, 212);
    log_screen(1, 184);
    log_screen(35, 1440);
    ASSERT_EQ(sys::thread_create(&h, {}, RepairScreen::thread, &deaf), 0);
    r = sim::scenario_run_text("answered 8\n");
    sys::thread_join(h);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.status, sim::kScenarioBadLine);
    EXPECT_NE(r.message.find("line 1: answered: a question of the recovery is still up (repair state 1440)"),
              std::string::npos)
        << r.message;
    EXPECT_EQ(deaf.presses, 2) << "SET again once the first changed nothing";

    log_screen(35, 1445);
    r = sim::scenario_run_text("answered 2\n");
    EXPECT_TRUE(r.ended);
    EXPECT_NE(r.message.find("answered: the camera's repair still runs (repair state 1445)"), std::string::npos)
        << r.message;
    r = sim::scenario_run_text("answered soon\n");
    EXPECT_TRUE(r.ended);
    EXPECT_NE(r.message.find("answered takes SECONDS"), std::string::npos) << r.message;
}


// An indicator that blinks at the shooting screen (the metering's warning at M, its cause
// staying) draws the screen again at each phase: its draw and idle states again and again,
// for as long as the line waits. The shooting screen stays where it is: `answered` and
// `settled` end once the screens are otherwise unchanged for their time; a state of another
// kind (a dialog of the recording screen) is a change.
struct BlinkingScreen {
    int draw = 321, idle = 322;
    int phases = 20;  // half seconds of machine time
    static void* thread(void* arg) {
        auto* b = static_cast<BlinkingScreen*>(arg);
        for (int i = 0; i < b->phases; ++i) {
            sys::sleep_ns(500 * 1000 * 1000);
            log_screen(15, b->draw);
            log_screen(15, b->idle);
        }
        return nullptr;
    }
};

TEST_F(CompanionMachine, AnsweredAndSettledTakeTheShootingScreenDrawnAgainByABlinkAsAtRest) {
    posix::blog_install();
    for (const auto& pair : sim::screens::kRecDrawIdle) {
        for (const char* line : {"answered 8\n", "settled 8\n"}) {
            log_screen(1, 131);
            log_screen(15, 301);
            log_screen(15, pair[0]);
            log_screen(15, pair[1]);
            BlinkingScreen blink{pair[0], pair[1], 20};
            sys::ThreadHandle h;
            ASSERT_EQ(sys::thread_create(&h, {}, BlinkingScreen::thread, &blink), 0);
            const int64_t t0 = sys::monotonic_ns();
            sim::ScenarioResult r = sim::scenario_run_text(line);
            const int64_t took = sys::monotonic_ns() - t0;
            sys::thread_join(h);
            EXPECT_FALSE(r.ended) << pair[1] << " " << line << r.message;
            EXPECT_LT(took, 4 * sys::kNsPerSec) << pair[1] << " " << line << "the blink is no change of screen";
        }
    }
    // A state outside the pair is a change: the line waits until the screens stay.
    log_screen(1, 131);
    log_screen(15, 322);
    BlinkingScreen other{330, 322, 20};
    sys::ThreadHandle h;
    ASSERT_EQ(sys::thread_create(&h, {}, BlinkingScreen::thread, &other), 0);
    sim::ScenarioResult r = sim::scenario_run_text("answered 4\n");
    sys::thread_join(h);
    EXPECT_TRUE(r.ended);
    EXPECT_NE(r.message.find("answered: the shooting screen did not settle"), std::string::npos) << r.message;
}

// A screen that answers one key as a camera's does: each press of `key` seen (at most `limit`
// seconds of machine time watched) logs the states of `on_press`, after `first` the states of
// `before` logged `delay_ms` from its start.
struct KeyedScreen {
    sim::Companion* companion;
    std::string key;
    std::vector<std::pair<int, int>> before;
    int delay_ms = 0;
    std::vector<std::pair<int, int>> on_press;
    int limit = 20;
    std::atomic<int> presses{0};

    bool held() const {
        const std::vector<std::string> keys = companion->pressed_keys();
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    }
    void run() {
        sys::sleep_ns(kMs * delay_ms);
        for (const auto& [type, state] : before) log_screen(type, state);
        bool down = false;
        for (int ticks = 0; ticks < limit * 100; ++ticks) {
            const bool now = held();
            if (now && !down) {
                ++presses;
                for (const auto& [type, state] : on_press) log_screen(type, state);
            }
            down = now;
            sys::sleep_ns(kMs * 10);
        }
    }
    static void* thread(void* self) {
        static_cast<KeyedScreen*>(self)->run();
        return nullptr;
    }
};

// `settled` waits, pressing nothing, until what a power-on started has ended: no step of the
// repair running (a question or a dialog that waits for a key is an end, the timed dialog is
// waited out), no change of application, and the screens unchanged for 2 s since the line
// began; at most its seconds, after which it goes on as a wait does, never failing.
TEST_F(CompanionMachine, SettledWaitsUntilTheRepairsStepsEndAndTheScreensStay) {
    posix::blog_install();
    using States = std::vector<std::pair<int, int>>;
    const States back = {{35, 1402}, {1, 212}, {1, 131}, {15, 372}};
    const struct {
        const char* what;
        States now;        // the states up as the line begins
        States later;      // the states logged `later_ms` after it began
        int later_ms;
        const char* line;
        int64_t took_ms;   // when the line ends
    } rows[] = {
        {"the shooting screen at rest", {{1, 131}, {15, 372}}, {}, 0, "settled 15\n", 2000},
        {"a check, then its question", {{1, 212}, {1, 184}, {35, 1445}}, {{35, 1440}}, 3000, "settled 15\n", 5000},
        {"a check, then the shooting screen", {{1, 212}, {1, 184}, {35, 1445}}, back, 3000, "settled 15\n", 5000},
        {"the timed dialog waited out", {{1, 212}, {1, 184}, {35, 1437}}, back, 2500, "settled 15\n", 4500},
        {"an application change under way", {{1, 212}}, {{1, 131}, {15, 372}}, 1500, "settled 15\n", 3500},
        {"a check that runs past the line", {{1, 212}, {1, 184}, {35, 1445}}, {}, 0, "settled 4\n", 4000},
        {"a question up before the line", {{1, 212}, {1, 184}, {35, 1442}}, {}, 0, "settled 15\n", 2000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        for (const auto& [type, state] : row.now) log_screen(type, state);
        KeyedScreen screen{&*companion_, "ENTER", row.later, row.later_ms, {}, 0};
        sys::ThreadHandle h;
        ASSERT_EQ(sys::thread_create(&h, {}, KeyedScreen::thread, &screen), 0);
        const int64_t t0 = sys::monotonic_ns();
        sim::ScenarioResult r = sim::scenario_run_text(row.line);
        const int64_t took = sys::monotonic_ns() - t0;
        sys::thread_join(h);
        EXPECT_FALSE(r.ended) << r.message;
        EXPECT_GE(took, row.took_ms * kMs);
        EXPECT_LE(took, row.took_ms * kMs + 100 * kMs);
        const std::vector<std::string> keys = companion_->pressed_keys();
        EXPECT_EQ(std::find(keys.begin(), keys.end(), "ENTER"), keys.end()) << "nothing pressed";
    }
    sim::ScenarioResult r = sim::scenario_run_text("settled soon\n");
    EXPECT_TRUE(r.ended);
    EXPECT_NE(r.message.find("settled takes SECONDS"), std::string::npos) << r.message;
}

// `movie ready` returns once the top screen is at its recording state and the live view idle
// and both have stayed (a MOVIE sooner would start nothing), and fails the line with the
// states it saw when they never come.
TEST_F(CompanionMachine, MovieReadyWaitsForTheShootingScreenAtRest) {
    posix::blog_install();
    log_screen(1, 212);
    log_screen(15, 372);
    KeyedScreen screen{&*companion_, "MOVIE", {{1, 131}, {15, 371}, {15, 372}}, 3000, {}, 4};
    sys::ThreadHandle h;
    ASSERT_EQ(sys::thread_create(&h, {}, KeyedScreen::thread, &screen), 0);
    const int64_t t0 = sys::monotonic_ns();
    sim::ScenarioResult r = sim::scenario_run_text("movie ready 10\n");
    const int64_t took = sys::monotonic_ns() - t0;
    sys::thread_join(h);
    EXPECT_FALSE(r.ended) << r.message;
    EXPECT_GE(took, 3 * sys::kNsPerSec + 500 * kMs) << "the shooting screen came at 3 s and stayed half a second";
    EXPECT_LT(took, 5 * sys::kNsPerSec);
    EXPECT_EQ(screen.presses, 0) << "a wait presses nothing";

    // The screen at rest elsewhere (the optical finder's idle under a card's error dialog, the
    // finder's switch not taken): the person presses MOVIE all the same once it has stayed.
    log_screen(15, 322);
    log_screen(6, 923);
    const int64_t t1 = sys::monotonic_ns();
    r = sim::scenario_run_text("movie ready 30\n");
    const int64_t stayed = sys::monotonic_ns() - t1;
    EXPECT_FALSE(r.ended) << r.message;
    EXPECT_GE(stayed, 10 * sys::kNsPerSec);
    EXPECT_LT(stayed, 11 * sys::kNsPerSec);

    log_screen(15, 372);
    log_screen(1, 212);
    r = sim::scenario_run_text("movie ready 1\n");
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.status, sim::kScenarioBadLine);
    EXPECT_NE(r.message.find("line 1: movie ready: the shooting screen did not come to rest (top screen state 212, "
                             "recording screen state 372)"),
              std::string::npos)
        << r.message;
    r = sim::scenario_run_text("movie ready 12\n");
    EXPECT_TRUE(r.ended) << "a top screen changing over stays no screen at rest";
    for (const char* bad : {"movie ready\n", "movie go 3\n", "movie stop soon\n"}) {
        r = sim::scenario_run_text(bad);
        EXPECT_TRUE(r.ended) << bad;
        EXPECT_NE(r.message.find("movie takes ready or stop and SECONDS"), std::string::npos) << r.message;
    }
}

// `movie stop` presses MOVIE once the movie screen shows recording, not during the switch to
// it (where the press is dropped), and sees the stop taken; with no movie starting or
// recording it presses nothing: the camera's answer, not a count of presses.
TEST_F(CompanionMachine, MovieStopPressesMovieOnceTheMovieRecordsAndNothingWhenNoneDoes) {
    posix::blog_install();
    log_screen(1, 131);
    for (int state : {392, 470, 461}) log_screen(15, state);
    KeyedScreen movie{&*companion_, "MOVIE", {{15, 462}}, 1500, {{15, 464}, {15, 466}, {15, 465}, {15, 372}}, 6};
    sys::ThreadHandle h;
    ASSERT_EQ(sys::thread_create(&h, {}, KeyedScreen::thread, &movie), 0);
    const int64_t t0 = sys::monotonic_ns();
    sim::ScenarioResult r = sim::scenario_run_text("movie stop 10\n");
    const int64_t took = sys::monotonic_ns() - t0;
    EXPECT_FALSE(r.ended) << r.message;
    EXPECT_GE(took, 1500 * kMs) << "not pressed before the recording state";
    sys::thread_join(h);
    EXPECT_EQ(movie.presses, 1);

    // None records (its start refused, or it ended on its own): nothing pressed.
    KeyedScreen none{&*companion_, "MOVIE", {}, 0, {{15, 392}}, 5};
    ASSERT_EQ(sys::thread_create(&h, {}, KeyedScreen::thread, &none), 0);
    r = sim::scenario_run_text("movie stop 10\n");
    sys::thread_join(h);
    EXPECT_FALSE(r.ended) << r.message;
    EXPECT_EQ(none.presses, 0);

    log_screen(15, 470);
    r = sim::scenario_run_text("movie stop 3\n");
    EXPECT_TRUE(r.ended);
    EXPECT_NE(r.message.find("movie stop: the movie did not come to record (top screen state 131, recording screen "
                             "state 470)"),
              std::string::npos)
        << r.message;
    log_screen(15, 462);
    r = sim::scenario_run_text("movie stop 3\n");
    EXPECT_TRUE(r.ended);
    EXPECT_NE(r.message.find("movie stop: the movie records on after MOVIE"), std::string::npos) << r.message;
    const std::vector<std::string> keys = companion_->pressed_keys();
    EXPECT_EQ(std::find(keys.begin(), keys.end(), "MOVIE"), keys.end()) << "MOVIE let go";
}

// The repair's dialog whose SET cancels it (states 1447 and 1459) waits for that SET; the
// dialog of state 1437 leaves by its timer, SET taking nothing: `answered` waits it out.
TEST_F(CompanionMachine, AnsweredPressesSetForTheRepairsCancelDialogAndWaitsOutItsTimedOne) {
    posix::blog_install();
    const std::vector<std::pair<int, int>> back = {{35, 1402}, {1, 212}, {1, 131}, {15, 372}};
    for (int state : {1447, 1459}) {
        log_screen(1, 212);
        log_screen(1, 184);
        log_screen(35, state);
        KeyedScreen cancel{&*companion_, "ENTER", {}, 0, back, 6};
        sys::ThreadHandle h;
        ASSERT_EQ(sys::thread_create(&h, {}, KeyedScreen::thread, &cancel), 0);
        sim::ScenarioResult r = sim::scenario_run_text("answered 10\n");
        sys::thread_join(h);
        EXPECT_FALSE(r.ended) << state << ": " << r.message;
        EXPECT_EQ(cancel.presses, 1) << state;
    }
    log_screen(1, 212);
    log_screen(1, 184);
    log_screen(35, 1437);
    KeyedScreen timed{&*companion_, "ENTER", back, 2500, {}, 8};
    sys::ThreadHandle h;
    ASSERT_EQ(sys::thread_create(&h, {}, KeyedScreen::thread, &timed), 0);
    sim::ScenarioResult r = sim::scenario_run_text("answered 10\n");
    sys::thread_join(h);
    EXPECT_FALSE(r.ended) << r.message;
    EXPECT_EQ(timed.presses, 0) << "the timed dialog takes no SET";
    log_screen(1, 184);
    log_screen(35, 1437);
    r = sim::scenario_run_text("answered 1\n");
    EXPECT_TRUE(r.ended);
    EXPECT_NE(r.message.find("answered: a dialog of the repair waits for its time (repair state 1437)"),
              std::string::npos)
        << r.message;
}

}  // namespace
}  // namespace companion_test
