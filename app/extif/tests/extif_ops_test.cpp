// The EXTIF operation families: what each sends, the one-shot responders, the states they
// keep and the port operations.
#include <cstring>
#include <vector>

#include "app/extif/extif_haif.h"
#include "app/extif/extif_ops.h"
#include "app/extif/tests/extif_fixture.h"
#include "app/stg/stg.h"

namespace {

using ipcm_test::message;

// Record of what the two plain callbacks received. `SetUp` clears both instances, so a count in a
// test starts at 0 and covers that test alone.
struct Calls {
    int count = 0;
    uint32_t value = 0;
    uint8_t first = 0;
};
Calls g_a, g_b;

// Stores the value and the first data byte, no more, so a one-byte payload is enough. Null data
// leaves `first` at 0, which looks the same as a zero byte; where the difference matters, check
// `count` as well.
int32_t call_a(void* data, uint32_t value, ExtifCmdDesc*) {
    g_a.count++;
    g_a.value = value;
    g_a.first = data != nullptr ? *static_cast<uint8_t*>(data) : 0;
    return 0;
}
int32_t call_b(void* data, uint32_t value, ExtifCmdDesc*) {
    g_b.count++;
    g_b.value = value;
    g_b.first = data != nullptr ? *static_cast<uint8_t*>(data) : 0;
    return 0;
}

// The one-shot mode callbacks: what they were handed, and a mark they leave in the
// scratch record for the next one.
struct ModeCalls {
    int count = 0;
    uint32_t mode = 0;
    uint8_t* scratch = nullptr;
    uint8_t seen = 0;  // scratch byte 0 as the callback found it
};
ModeCalls g_ma, g_mb;
// Byte 0 of the scratch record is read before it is overwritten, so `seen` shows what the previous
// callback left and `mark` is what the next one finds. Without a scratch record `seen` becomes
// 0xff, which differs from the 0 of a cleared record and from both marks.
int32_t mode_call(ModeCalls& c, uint8_t mark, uint8_t* scratch, uint32_t mode) {
    c.count++;
    c.mode = mode;
    c.scratch = scratch;
    c.seen = scratch != nullptr ? scratch[0] : 0xff;
    if (scratch != nullptr) scratch[0] = mark;
    return 0;
}
// The marks 0xa1 and 0xb2 differ so that a later `seen` tells which of the two callbacks last held
// the record.
int32_t mode_a(void*, uint8_t* scratch, uint32_t mode) { return mode_call(g_ma, 0xa1, scratch, mode); }
int32_t mode_b(void*, uint8_t* scratch, uint32_t mode) { return mode_call(g_mb, 0xb2, scratch, mode); }

// Last value written to port `p`. The variable starts as 0xdead, so a port that has no write to
// report comes back as 0xdead; the tests compare with that to show that an operation left a port
// alone.
uint32_t port(uint32_t p, uint32_t* latch = nullptr) {
    uint32_t value = 0xdead;
    extif_PortLast(p, &value, latch);
    return value;
}

class ExtifOps : public ExtifMachine {
protected:
    // The order matters: the base fixture comes first, then the host windows, then the ring, which
    // writes through `pRam_VarselAddr_L_2`. Tests begin with cleared counters, open traffic and no
    // message in the sent list.
    void SetUp() override {
        ExtifMachine::SetUp();
        // The service host's windows, as task 0 takes them; the ring signs into the third.
        CmnCnfData host{};
        CMN_GetConfData(CNF_HOST_VARSEL_RAM, &host);
        // Three windows of 256 bytes are needed: the third starts at 512 and ends at 768. ASSERT
        // leaves `SetUp` here, before a pointer past the end of the area could be formed.
        ASSERT_GE(host.size, 768u);
        pRam_VarselAddr_L_1 = host.logical + 256;
        pRam_VarselAddr_L_2 = host.logical + 512;
        extif_dbgRing_Init();
        g_a = {};
        g_b = {};
        g_ma = {};
        g_mb = {};
        open_traffic();
    }
    // A companion message of a command's first route of that kind.
    static int32_t receive_cmd(uint32_t cmd_id, uint32_t kind, std::vector<uint8_t> payload = {}) {
        const ExtifRoute* route = extif_sys_ipcm_FindMasterById(cmd_id, kind);
        EXPECT_NE(route, nullptr) << cmd_id;
        if (route == nullptr) return -1;
        return receive(route->message_id, route->code, std::move(payload));
    }
    size_t sent_count() { return dev_->sent().size(); }
    // Payload of the newest sent message, without the four leading bytes that hold attribute and
    // code. `back()` needs at least one sent message, so check `sent_count()` before calling this.
    std::vector<uint8_t> last_payload() {
        std::vector<uint8_t> bytes = dev_->sent().back().bytes;
        return {bytes.begin() + 4, bytes.end()};
    }
};

// A switch and its cancel share one command and one completion code; the first body byte tells
// them apart, here 3 for the switch and 17 for the cancel. Their requesters are kept separately
// and have different lifetimes: the switch requester stays after a completion, the cancel
// requester is used up by one.
TEST_F(ExtifOps, SwitchModeKeepsItsRequesterAndACancelRunsOnce) {
    ExtifModeReq cancel{};
    cancel.callback = mode_b;
    cancel.body[0] = 17;
    ASSERT_EQ(EXTIF_MODE_SwitchAvMode(&cancel), 0);
    EXPECT_EQ(sent_count(), 1u);
    EXPECT_EQ(EXTIF_MODE_SwitchAvMode(&cancel), EXTIF_ERR_BUSY) << "a cancel is pending";
    EXPECT_EQ(sent_count(), 1u) << "nothing is sent while busy";
    EXPECT_EQ(extif_GetCallback(EXTIF_CMD_ID_SWITCH_MODE), extif_mode_respSwitchAvMode) << "slot untouched";

    ExtifModeReq to_play{};
    to_play.callback = mode_a;
    to_play.body[0] = 3;
    // A pending cancel blocks another cancel but not a switch, so this request is accepted
    // although the cancel above has not been answered yet.
    ASSERT_EQ(EXTIF_MODE_SwitchAvMode(&to_play), 0);
    // The second pass shows that the first completion did not remove the requester: `count`
    // follows `i` to 2 with no new request in between.
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(receive(IPCM_MID_AVIF_MODESW, 0x8002, {3}), 0);
        EXPECT_EQ(g_ma.count, i) << "every switch completion reaches the requester";
        EXPECT_EQ(g_ma.mode, 3u);
    }
    // Completion byte 17 selects the cancel requester, which is handed mode 0 and not 17. The call
    // also ends the pending state, so the same completion is refused right after it and a new
    // cancel is accepted.
    EXPECT_EQ(receive(IPCM_MID_AVIF_MODESW, 0x8002, {17}), 0);
    EXPECT_EQ(g_mb.count, 1);
    EXPECT_EQ(g_mb.mode, 0u);
    EXPECT_EQ(receive(IPCM_MID_AVIF_MODESW, 0x8002, {17}), EXTIF_ERR_NOT_SUPPORTED) << "no requester left";
    EXPECT_EQ(g_mb.count, 1);
    EXPECT_EQ(EXTIF_MODE_SwitchAvMode(&cancel), 0) << "free again";
}

// The switch and its cancel share the 32-byte scratch record, the audio output select has
// the 16-byte one; each starts cleared and keeps what a callback left in it.
TEST_F(ExtifOps, OneShotModeCallbacksGetTheFamilysScratchRecords) {
    ExtifModeReq to_play{};
    to_play.callback = mode_a;
    to_play.body[0] = 3;
    ASSERT_EQ(EXTIF_MODE_SwitchAvMode(&to_play), 0);
    ASSERT_EQ(receive(IPCM_MID_AVIF_MODESW, 0x8002, {3}), 0);
    ASSERT_NE(g_ma.scratch, nullptr);
    EXPECT_EQ(g_ma.seen, 0) << "cleared at start";
    ExtifModeReq cancel{};
    cancel.callback = mode_b;
    cancel.body[0] = 17;
    ASSERT_EQ(EXTIF_MODE_SwitchAvMode(&cancel), 0);
    ASSERT_EQ(receive(IPCM_MID_AVIF_MODESW, 0x8002, {17}), 0);
    EXPECT_EQ(g_mb.scratch, g_ma.scratch) << "the cancel gets the switch's record";
    // The switch callback saw 0 and wrote 0xa1; the cancel callback finds that 0xa1 and writes
    // 0xb2 over it.
    EXPECT_EQ(g_mb.seen, 0xa1) << "with what the switch callback left";

    ExtifModeReq audio{};
    audio.callback = mode_a;
    EXPECT_EQ(EXTIF_MODE_AudioOutSel(&audio), 0);
    ASSERT_EQ(receive_cmd(EXTIF_CMD_ID_AUDIO_OUTSEL, EXTIF_KIND_CMP), 0);
    ASSERT_NE(g_ma.scratch, nullptr);
    // `g_ma.scratch` has just been replaced by the audio call, so the switch record is now known
    // only through `g_mb.scratch`.
    EXPECT_NE(g_ma.scratch, g_mb.scratch) << "the audio output has a record of its own";
    EXPECT_EQ(g_ma.seen, 0);
    EXPECT_EQ(g_ma.mode, 0u);
    std::memset(g_ma.scratch, 0x55, EXTIF_MODE_SCRATCH16_SIZE);  // the whole record is the callback's

    // Byte 0 of the switch record still holds the 0xb2 of the cancel callback at this point. The 0
    // that `mode_a` sees below can therefore come only from the reset, not from a record that was
    // never used.
    EXTIF_Init();
    open_traffic();
    ASSERT_EQ(EXTIF_MODE_SwitchAvMode(&to_play), 0);
    ASSERT_EQ(receive(IPCM_MID_AVIF_MODESW, 0x8002, {3}), 0);
    EXPECT_EQ(g_ma.seen, 0) << "EXTIF_Init clears the records";
}

// A completion is refused when nobody has asked, both before the first request and after a
// one-shot requester has been used up. The lens update adds a second callback for progress, which
// lives exactly as long as the update itself.
TEST_F(ExtifOps, OneShotRespondersWithoutARequesterDropTheCompletion) {
    EXPECT_EQ(receive_cmd(EXTIF_CMD_ID_AUDIO_OUTSEL, EXTIF_KIND_CMP), EXTIF_ERR_NOT_SUPPORTED);
    EXPECT_EQ(receive_cmd(EXTIF_CMD_ID_HISTOGRAM_START, EXTIF_KIND_CMP), EXTIF_ERR_NOT_SUPPORTED);

    ExtifLensUpdateReq lens{};
    lens.callback = call_a;
    lens.progress = call_b;
    EXTIF_MODE_LensUpdate(&lens);
    EXPECT_EQ(extif_GetCallback(EXTIF_CMD_ID_LENS_UPDATE_PROGRESS), call_b);
    // Progress arrives as an information message and does not use up its callback; the slot stays
    // filled until the completion of the update arrives.
    EXPECT_EQ(receive_cmd(EXTIF_CMD_ID_LENS_UPDATE_PROGRESS, EXTIF_KIND_INF, {1, 0, 0, 0, 9}), 0);
    EXPECT_EQ(g_b.count, 1);
    // One completion does two things: it calls the requester and it empties the progress slot. The
    // repeated completion further down finds no requester, and `g_a.count` stays at 1.
    EXPECT_EQ(receive_cmd(EXTIF_CMD_ID_LENS_UPDATE, EXTIF_KIND_CMP), 0);
    EXPECT_EQ(g_a.count, 1);
    EXPECT_EQ(extif_GetCallback(EXTIF_CMD_ID_LENS_UPDATE_PROGRESS), nullptr) << "progress ends with the update";
    EXPECT_EQ(receive_cmd(EXTIF_CMD_ID_LENS_UPDATE, EXTIF_KIND_CMP), EXTIF_ERR_NOT_SUPPORTED);
    EXPECT_EQ(g_a.count, 1);

    ExtifModeReq audio{};
    audio.callback = mode_a;
    EXTIF_MODE_AudioOutSel(&audio);
    EXPECT_EQ(receive_cmd(EXTIF_CMD_ID_AUDIO_OUTSEL, EXTIF_KIND_CMP), 0);
    EXPECT_EQ(g_ma.count, 1);
}

// The display control and the mode control may each have an audio output select outstanding;
// the companion answers in order, and each answer goes to its own requester.
TEST_F(ExtifOps, EachAudioOutputAnswerGoesToItsOwnRequester) {
    ExtifModeReq first{};
    first.callback = mode_a;
    ExtifModeReq second{};
    second.callback = mode_b;
    ASSERT_EQ(EXTIF_MODE_AudioOutSel(&first), 0);
    // The second request is accepted while the first is still open, unlike a second cancel of the
    // mode switch, which is refused as busy. Both requesters wait in the order of their requests.
    ASSERT_EQ(EXTIF_MODE_AudioOutSel(&second), 0);
    EXPECT_EQ(receive_cmd(EXTIF_CMD_ID_AUDIO_OUTSEL, EXTIF_KIND_CMP), 0);
    EXPECT_EQ(g_ma.count, 1) << "the first answer is the first requester's";
    EXPECT_EQ(g_mb.count, 0);
    EXPECT_EQ(receive_cmd(EXTIF_CMD_ID_AUDIO_OUTSEL, EXTIF_KIND_CMP), 0);
    EXPECT_EQ(g_ma.count, 1);
    EXPECT_EQ(g_mb.count, 1) << "the second answer is the second requester's";
    // Two requests pay for two answers; the third finds the queue empty and is refused without a
    // callback.
    EXPECT_EQ(receive_cmd(EXTIF_CMD_ID_AUDIO_OUTSEL, EXTIF_KIND_CMP), EXTIF_ERR_NOT_SUPPORTED) << "none asked";
}

TEST_F(ExtifOps, TheBootKeyRequestMakesTheNextMapAFirstMap) {
    std::vector<uint8_t> map(EXTIF_HAIF_MAP_SIZE, 0);
    // Even a map with no bit set moves the scan state away from 0. The 0 expected after the
    // request is therefore a real reset and not the starting value.
    extif_haif_Scan(map.data());
    ASSERT_NE(extif_haif_GetScanState(), 0u);
    ExtifReqHead request{0, call_a};
    EXPECT_EQ(EXTIF_MODE_BootKeyStatus(&request), 0);
    EXPECT_EQ(extif_haif_GetScanState(), 0u);
    EXPECT_EQ(extif_GetCallback(EXTIF_CMD_ID_BOOT_KEY_STATUS), call_a);
}

// One settings request may be open at a time, and its first argument is kept as the pending value.
// A failed send must leave that value at 0, or later requests would be refused while no completion
// is on its way.
TEST_F(ExtifOps, ASettingsRequestIsPendingUntilItsCompletion) {
    EXPECT_EQ(EXTIF_STG_SettingInfo(0x55, nullptr, 0), EXTIF_ERR_NOT_SUPPORTED) << "no page: the send fails";
    EXPECT_EQ(extif_stg_GetPending(), 0u) << "a failed send leaves nothing pending";

    // The page has to come from the shared data area here, since a request without a page fails in
    // the send.
    CmnCnfData area{};
    CMN_GetConfData(CNF_AV_DATAFLOW, &area);
    ASSERT_NE(area.logical, nullptr);
    EXPECT_EQ(EXTIF_STG_SettingInfo(0x55, area.logical, 64), 0);
    // The refusal must not touch the open request: the pending value stays 0x55 and does not
    // become 0x66. After the completion has cleared it, the same 0x66 request goes through.
    EXPECT_EQ(EXTIF_STG_SettingInfo(0x66, area.logical, 64), EXTIF_ERR_STG_PENDING);
    EXPECT_EQ(extif_stg_GetPending(), 0x55u);
    EXPECT_EQ(receive_cmd(EXTIF_CMD_ID_SETTING_INFO, EXTIF_KIND_CMP, {0}), 0);
    EXPECT_EQ(extif_stg_GetPending(), 0u);
    EXPECT_EQ(receive_cmd(EXTIF_CMD_ID_SETTING_INFO, EXTIF_KIND_CMP, {0}), EXTIF_ERR_NOT_SUPPORTED) << "no requester";
    EXPECT_EQ(EXTIF_STG_SettingInfo(0x66, area.logical, 64), 0);
}

TEST_F(ExtifOps, AfIslandShiftIsEmptyUntilTheFirstNotification) {
    // The fields start as 1 to 4, so the zeros checked below prove that the getter clears the
    // caller's record even when it has no value to give.
    ExtifAfIslandShift shift{1, 2, 3, 4};
    EXPECT_EQ(EXTIF_DRAW_GetAfIslandShift(&shift), EXTIF_ERR_NO_VALUE);
    EXPECT_EQ(shift.adj_shift_x, 0);
    EXPECT_EQ(shift.max_shift_y, 0);
    ASSERT_EQ(receive_cmd(EXTIF_CMD_ID_AF_ISLAND_SHIFT_INFO, EXTIF_KIND_INF, {0xfe, 0xff, 5, 0, 6, 0, 7, 0}), 0);
    EXPECT_EQ(EXTIF_DRAW_GetAfIslandShift(&shift), 0);
    EXPECT_NE(shift.max_shift_y, 0xffff);
    // Null is tried after a notification has arrived, so the refusal is due to the pointer and not
    // to a missing value.
    EXPECT_EQ(EXTIF_DRAW_GetAfIslandShift(nullptr), EXTIF_ERR_NOT_SUPPORTED);
}

TEST_F(ExtifOps, DdsStatesDriveThePortTheControlAndTheDataCallbacks) {
    // The lambdas capture nothing because they must convert to plain function pointers, and so
    // they can reach only static objects. Statics outlive the test, hence the explicit reset for a
    // repeated run.
    static Calls type1, type2;
    type1 = {};
    type2 = {};
    ASSERT_EQ(EXTIF_DRAW_DdsSetCallback(1, [](uint32_t a, uint32_t) { type1.count++; type1.value = a; return 0; }), 0);
    ASSERT_EQ(EXTIF_DRAW_DdsSetCallback(2, [](uint32_t a, uint32_t) { type2.count++; type2.value = a; return 0; }), 0);
    EXPECT_EQ(EXTIF_DRAW_DdsSetCallback(3, nullptr), EXTIF_ERR_NOT_SUPPORTED);

    // Each row starts from the state that the row before it left, so the order of the rows is part
    // of the test. `port117` is the expected last value, where 0xdead means not written; `sends`
    // says whether a control message goes out, with `on` as its first byte.
    struct Step {
        uint32_t state;
        bool sends;
        uint8_t on;
        uint32_t port117;
        uint8_t stored;
    } steps[] = {
        {0x10, true, 1, 0xdead, 0x10},  // from 0: no port write
        {0x21, true, 0, 0x21, 0x21},    // from 0x1x: control {0, state}, port = state
        {0x22, false, 0, 0x22, 0x22},   // from 0x2x: port only
        {0x12, true, 1, 0, 0x12},       // from 0x2x: port cleared first
        {0x30, true, 0, 0, 0x30},
        {0x45, true, 0, 0, 0},          // unknown: cleared
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << std::hex << s.state);
        size_t before = sent_count();
        // Port 117 is seeded afresh for each step. Without this a step that writes nothing would
        // show the value of an earlier step.
        extif_PortWrite(117, 0xdead, 0);
        EXTIF_DRAW_DdsSetState(s.state);
        EXPECT_EQ(extif_draw_GetDdsState(), s.stored);
        EXPECT_EQ(port(117), s.port117);
        ASSERT_EQ(sent_count(), before + (s.sends ? 1 : 0));
        if (s.sends) {
            EXPECT_EQ(last_payload()[0], s.on);
            // The message carries the requested state even when it is not kept: for 0x45 the
            // payload is {0, 0x45} while the stored state becomes 0.
            EXPECT_EQ(last_payload()[1], s.state);
        }
    }

    // The data arrives with count 2; count 1 only reaches type 1 while the state is 0x2x.
    EXTIF_DRAW_DdsSetState(0x10);
    // Two four-byte values. The type 2 callback receives 9 as its first argument, so the bytes 0,
    // 0, 0, 9 count with the high byte first; low byte first would give 0x09000000.
    std::vector<uint8_t> data = {0, 0, 0, 9, 0, 0, 0, 8};
    EXPECT_EQ(receive_cmd(EXTIF_CMD_ID_DDS_DATA_INFO, EXTIF_KIND_INF, data), 0);
    EXPECT_EQ(type2.count, 1);
    EXPECT_EQ(type2.value, 9u);
    // In state 0x20 neither callback runs: type 2 is no longer served, and type 1 would need a
    // message with count 1.
    EXTIF_DRAW_DdsSetState(0x20);
    EXPECT_EQ(receive_cmd(EXTIF_CMD_ID_DDS_DATA_INFO, EXTIF_KIND_INF, data), 0);
    EXPECT_EQ(type2.count, 1);
    EXPECT_EQ(type1.count, 0);
}

TEST_F(ExtifOps, CipaModeSendsTheTwoStandbyBytesTruncated) {
    testing::internal::CaptureStdout();
    // For 64000 the two control values are 2 and 0. They are printed in hexadecimal and decimal,
    // and the same two bytes form the start of the payload.
    EXPECT_EQ(EXTIF_SYS_SetCipaMode(64000), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "time.standby_control1 = 0x2 2\ntime.standby_control2 = 0x0 0\n");
    ASSERT_EQ(sent_count(), 1u);
    EXPECT_EQ(last_payload()[0], 2);
    EXPECT_EQ(last_payload()[1], 0);
}

// The callbacks have run by the time each call returns, so the counts can be checked at once. A
// result of 1 means the notice was not passed on: the pairs (1, 0) and (0, 2) are turned away, (0,
// 1) reaches the detect callback.
TEST_F(ExtifOps, MediaNoticesStayLocalAndOnlyKnownIdsPass) {
    extif_SetCallback(EXTIF_CMD_ID_DETECT_MEDIA, call_a);
    extif_SetCallback(EXTIF_CMD_ID_MOUNT_MEDIA, call_b);
    EXPECT_EQ(EXTIF_SYS_NotifyMedia(1, 0), 1);
    EXPECT_EQ(EXTIF_SYS_NotifyMedia(0, 2), 1);
    EXPECT_EQ(g_a.count, 0);
    EXPECT_EQ(EXTIF_SYS_NotifyMedia(0, 1), 0);
    EXPECT_EQ(g_a.count, 1);
    EXPECT_EQ(EXTIF_SYS_NotifyMountMedia(), 0);
    EXPECT_EQ(g_b.count, 1);
    // A command id that exists but is not a media notice is turned away as well.
    EXPECT_EQ(extif_sys_PostMediaLocal(EXTIF_CMD_ID_MEMORY_INFO, nullptr), 1);
    EXPECT_EQ(sent_count(), 0u);
}

// State 1 gives flag 1, while 2 and 0 both give flag 0. The cases alternate so that each expected
// 0 follows a 1; a flag or port that was not updated would show.
TEST_F(ExtifOps, HdmiDetectSetsTheFlagThePortAndNotifies) {
    extif_SetCallback(EXTIF_CMD_ID_HDMI_DETECT, call_a);
    struct Case {
        uint32_t state;
        uint8_t flag;
    } cases[] = {{1, 1}, {2, 0}, {1, 1}, {0, 0}};
    for (const Case& c : cases) {
        EXTIF_SYS_NotifyHdmiDetect(c.state);
        // Starts at 0 so that the 1 expected below proves the port was written with its latch.
        uint32_t latch = 0;
        EXPECT_EQ(EXTIF_SYS_GetHdmiDetect(), c.flag);
        EXPECT_EQ(port(59, &latch), c.flag);
        EXPECT_EQ(latch, 1u);
        EXPECT_EQ(g_a.first, c.flag);
    }
    EXPECT_EQ(g_a.count, 4);
}

TEST_F(ExtifOps, PortOperationsWriteTheirPorts) {
    // Ports whose bit is missing are written as 0 and not skipped, which is why port 80 reads 0
    // instead of 0xdead. Port 89 takes two bits together: bit 15 alone gives 2, bits 15 and 5 give
    // 1.
    EXTIF_REC_PortFlags(1u << 2 | 1u << 11 | 1u << 15 | 1u << 17);
    uint32_t latch = 0;
    EXPECT_EQ(port(81), 1u);
    EXPECT_EQ(port(80), 0u);
    EXPECT_EQ(port(89), 2u) << "bit 15 without bit 5";
    EXPECT_EQ(port(128), 1u);
    EXPECT_EQ(port(91, &latch), 1u);
    EXPECT_EQ(latch, 1u);
    EXTIF_REC_PortFlags(1u << 5 | 1u << 15);
    EXPECT_EQ(port(89), 1u);

    // The last argument selects the ports: 1 writes 99 to 101, 0 writes 95 to 97, in the order
    // third, second, first argument. Each value is judged on its own, so an error result does not
    // mean nothing was written: 20 is held at 15, 2 is skipped, and 4 becomes 0.
    EXPECT_EQ(EXTIF_REC_PortTriple(4, 2, 20, 1), EXTIF_ERR_NOT_SUPPORTED);
    EXPECT_EQ(port(99), 15u);
    EXPECT_EQ(port(100), 0xdeadu) << "b of 2 is not written";
    EXPECT_EQ(port(101), 0u);
    EXPECT_EQ(EXTIF_REC_PortTriple(3, 1, 2, 0), 0);
    EXPECT_EQ(port(95), 2u);
    EXPECT_EQ(port(96), 1u);
    EXPECT_EQ(port(97), 3u);

    // The argument packs a small number with flag bits. The number 5 is above 4, so port 71 gets
    // 0, while bits 10 and 11 still put 1 on ports 73 and 119.
    EXTIF_REC_Port71(5 | 1u << 11 | 1u << 10);
    EXPECT_EQ(port(71), 0u) << "above 4";
    EXPECT_EQ(port(119), 1u);
    EXPECT_EQ(port(73), 1u);
    // Values out of range are handled in three ways: port 55 is left alone with result 1, port 123
    // is written as 0, and port 59 is left alone with result 0. Callers cannot take 0 as proof of
    // a write.
    EXPECT_EQ(EXTIF_REC_Port55(2), 1);
    EXPECT_EQ(port(55), 0xdeadu);
    EXTIF_REC_Port123(3);
    EXPECT_EQ(port(123), 0u);
    EXPECT_EQ(EXTIF_MODE_Port59(2), 0);
    EXPECT_EQ(port(59), 0xdeadu);

    // 25 is the highest value accepted here and 26 is the first one refused.
    EXPECT_EQ(EXTIF_DRAW_DispCtrl2(26), EXTIF_ERR_NOT_SUPPORTED);
    EXPECT_EQ(EXTIF_DRAW_DispCtrl2(25), 0);
    EXPECT_EQ(EXTIF_DRAW_DispCtrl4(3, 0, 1), EXTIF_ERR_NOT_SUPPORTED);
    EXPECT_EQ(EXTIF_DRAW_DispCtrl3(38), 0);
}

TEST_F(ExtifOps, PortRequestsAreOneShot) {
    STG_SetValue(0, 185, 7);
    // The request puts its value on port 120, records 3 as the owner and keeps setting 185 as it
    // is now, 7. The change to 9 below stays invisible to `EXTIF_REC_GetSetting185` until the port
    // is given back.
    EXPECT_EQ(EXTIF_REC_Port120Request(3, 1), 0);
    EXPECT_EQ(port(120), 1u);
    EXPECT_EQ(extif_rec_GetPortOwner(0), 3);
    STG_SetValue(0, 185, 9);
    EXPECT_EQ(EXTIF_REC_GetSetting185(), 7) << "the value of the pending request";
    EXPECT_EQ(EXTIF_REC_Port120Request(4, 1), EXTIF_ERR_BUSY);
    EXPECT_EQ(extif_rec_GetPortOwner(0), 3);
    // Giving the port back returns an error code although it works: the owner is idle afterwards
    // and the live setting 9 is read again.
    EXPECT_EQ(EXTIF_REC_Port120Request(3, 0), EXTIF_ERR_NOT_SUPPORTED) << "value 0 gives it back";
    EXPECT_EQ(extif_rec_GetPortOwner(0), EXTIF_PORT_OWNER_IDLE);
    EXPECT_EQ(EXTIF_REC_GetSetting185(), 9);

    // Port 83: the release writes 0 only when nothing else was written there since.
    EXPECT_EQ(EXTIF_REC_Port83Request(1, 1), 0);
    // The 0xdead goes in through the plain port write, which does not count as a use of the port,
    // so the release still replaces it with 0. The 5 further down goes through
    // `EXTIF_REC_Port83Write`, which does count, and it survives the release.
    extif_PortWrite(83, 0xdead, 0);
    EXPECT_EQ(EXTIF_REC_Port83Release(), 0);
    EXPECT_EQ(port(83), 0u);
    EXPECT_EQ(EXTIF_REC_Port83Request(1, 1), 0);
    EXTIF_REC_Port83Write(5);
    EXPECT_EQ(EXTIF_REC_Port83Release(), 0);
    EXPECT_EQ(port(83), 5u);
    EXPECT_EQ(extif_rec_GetPortOwner(3), EXTIF_PORT_OWNER_IDLE);
}

TEST_F(ExtifOps, HostDebugDataLandsInTheSpoolHeaderBeforeTheAnswer) {
    ASSERT_NE(pRam_VarselAddr_L_1, nullptr);
    // The source is the last 32 bytes of the window, 224 to 255. They are filled with 1 to 32, so
    // no copied byte can be mistaken for a cleared one.
    for (int i = 0; i < 32; ++i) pRam_VarselAddr_L_1[224 + i] = static_cast<uint8_t>(i + 1);
    CmnCnfData area{};
    CMN_GetConfData(CNF_AV_DATAFLOW, &area);
    ASSERT_GE(area.size, EXTIF_SPOOL_HEADER_WORDS * 4);
    uint8_t* header = area.logical;
    // The 0xee background shows how far the block reaches: zeros checked inside it were really
    // written, and the first byte after it must still be 0xee.
    std::memset(header, 0xee, EXTIF_SPOOL_HEADER_WORDS * 4);
    ExtifStartCaptCmp answer{header, 0, 0};
    EXPECT_EQ(extif_rec_SetHostDbgData(&answer), 0);
    for (int i = 0; i < 32; ++i) ASSERT_EQ(header[EXTIF_HOST_DBG_DATA_AT + i], i + 1) << i;
    for (uint32_t i = 36; i < EXTIF_HOST_DBG_DATA_SIZE; ++i) ASSERT_EQ(header[EXTIF_HOST_DBG_DATA_AT + i], 0) << i;
    EXPECT_EQ(header[EXTIF_HOST_DBG_DATA_AT + EXTIF_HOST_DBG_DATA_SIZE], 0xee) << "nothing past the block";
    ASSERT_EQ(sent_count(), 1u);
    EXPECT_EQ(dev_->sent().back().message_id, IPCM_MID_MDC_CAPTURE);

    // A header outside the shared area is not written, and the answer is refused.
    alignas(8) static uint8_t elsewhere[EXTIF_SPOOL_HEADER_WORDS * 4];
    // Static storage starts as zeros, and a copy would put 1 at the checked offset; the 0 shows
    // that the refusal came before any byte of the block was written there.
    ExtifStartCaptCmp stray{elsewhere, 0, 0};
    EXPECT_EQ(extif_rec_SetHostDbgData(&stray), EXTIF_ERR_NOT_SUPPORTED);
    EXPECT_EQ(elsewhere[EXTIF_HOST_DBG_DATA_AT], 0);
}

TEST_F(ExtifOps, CacheHeaderIsFilledFromItsSourceRecord) {
    std::vector<uint8_t> header(EXTIF_CACHE_HEADER_SIZE, 0xaa);
    uint8_t source[29];
    // Source byte i holds 0x40 + i, so a header byte names its origin: 0x4d is source byte 13. The
    // checks mark the ends of the copied runs: bytes 2 to 13 go to 746 to 757, 14 to 25 to 776 to
    // 787, and 26 to 28 to 805 to 807. The zeros after 807 replace the 0xaa fill.
    for (int i = 0; i < 29; ++i) source[i] = static_cast<uint8_t>(0x40 + i);
    EXPECT_EQ(EXTIF_DRAW_InitCacheHeader(header.data(), source), header.data());
    EXPECT_EQ(header[0] | header[1] << 8, 512);
    EXPECT_EQ(header[736], 0x40);
    EXPECT_EQ(header[746], 0x42);
    EXPECT_EQ(header[757], 0x4d);
    EXPECT_EQ(header[776], 0x4e);
    EXPECT_EQ(header[787], 0x59);
    EXPECT_EQ(header[805], 0x5a);
    EXPECT_EQ(header[807], 0x5c);
    EXPECT_EQ(header[808], 0);
    EXPECT_EQ(header.back(), 0);
    EXPECT_NE(EXTIF_DRAW_GetCacheHeader(), nullptr);
}

TEST_F(ExtifOps, DebugRingWrapsAndMarksItsPlace) {
    // The ring starts with a four-byte index of the entry to write next, followed by entries of 24
    // bytes, so entry n begins at 4 + 24 * n. The index is already 1 here because the start-up in
    // `SetUp` used entry 0.
    auto* ring = static_cast<uint8_t*>(extif_dbgRing_Get());
    uint32_t index;
    std::memcpy(&index, ring, 4);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(pRam_VarselAddr_L_2[176], 248);
    EXPECT_EQ(pRam_VarselAddr_L_2[178], 249);

    uint8_t data[30];
    std::memset(data, 0x11, sizeof data);
    // With false the index stays where it is. The 30 bytes are cut to the 24 of entry 1, and entry
    // 2 at offset 4 + 48 stays clear.
    extif_dbgRing_Put(data, sizeof data, false);
    EXPECT_EQ(ring[4 + 24 + 23], 0x11) << "24 bytes at most";
    EXPECT_EQ(ring[4 + 48], 0);
    // Goes into entry 1 again, this time moving the index on. Bytes 3 to 23 must lose the old
    // 0x11, or a short entry would show the tail of a longer one.
    extif_dbgRing_Put(data, 3, true);
    EXPECT_EQ(ring[4 + 24 + 3], 0) << "the rest of the entry is cleared";
    // The index is 2 before the loop; 338 further entries take it to 340, which wraps to 0.
    for (uint32_t i = 2; i < EXTIF_DBG_RING_ENTRIES; ++i) extif_dbgRing_Put(data, 1, true);
    std::memcpy(&index, ring, 4);
    EXPECT_EQ(index, 0u) << "wraps after entry 339";

    void* address = nullptr;
    uint32_t size = 0;
    // The mark fills the entry that would be written next, here entry 0, with 0xff from its first
    // byte to its last. The call returns the ring and also reports its address and size through
    // the two pointers.
    EXPECT_EQ(extif_dbgRing_Mark(&address, &size), ring);
    EXPECT_EQ(address, ring);
    EXPECT_EQ(size, 8180u);
    EXPECT_EQ(ring[4], 0xff);
    EXPECT_EQ(ring[4 + 23], 0xff);
}

TEST_F(ExtifOps, SoundPlayHandsItsThreeCallbacksToTheirSlots) {
    ExtifSoundPlayReq play{};
    // `call_a` serves two slots and `call_b` the one between them, so an acknowledge callback
    // swapped with either neighbour would be noticed.
    play.completion = call_a;
    play.ack = call_b;
    play.precomp = call_a;
    EXPECT_EQ(EXTIF_SOUND_Play(&play), 0);
    EXPECT_EQ(extif_GetCallback(EXTIF_CMD_ID_SOUND_PLAY), call_a);
    EXPECT_EQ(extif_GetCallback(EXTIF_CMD_ID_SOUND_PLAY_ACK), call_b);
    EXPECT_EQ(extif_GetCallback(EXTIF_CMD_ID_SOUND_PLAY_PRECOMP), call_a);
    // One value carries two settings: 0x0105 is split into volume 5 from the low byte and mute 1
    // from the high byte. Each goes out in its own message, which makes three together with the
    // play request.
    ExtifReqHead volume{0x0105, call_b};
    EXPECT_EQ(EXTIF_SOUND_SetVolume(&volume), 0);
    std::vector<ipcm_test::SentMessage> sent = dev_->sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1].bytes[4], 5) << "volume";
    EXPECT_EQ(sent[2].bytes[4], 1) << "mute";
}

// The refusal has to come before anything is sent, hence the check for an empty sent list at the
// end. The histogram address query reports null with 1 and not with the common error code.
TEST_F(ExtifOps, NullRecordsAreRefusedWithoutSending) {
    EXPECT_EQ(EXTIF_MODE_CheckIpcmTraffic(nullptr), EXTIF_ERR_NOT_SUPPORTED);
    EXPECT_EQ(EXTIF_MODE_SwitchAvMode(nullptr), EXTIF_ERR_NOT_SUPPORTED);
    EXPECT_EQ(EXTIF_DRAW_DispOsd(nullptr), EXTIF_ERR_NOT_SUPPORTED);
    EXPECT_EQ(EXTIF_PLAY_GetPicture(nullptr), EXTIF_ERR_NOT_SUPPORTED);
    EXPECT_EQ(extif_rec_SetHostDbgData(nullptr), EXTIF_ERR_NOT_SUPPORTED);
    EXPECT_EQ(EXTIF_MOVIE_WaitCamModeSw(nullptr), EXTIF_ERR_NOT_SUPPORTED);
    EXPECT_EQ(EXTIF_MODE_GetHistogramAddr(nullptr), 1);
    EXPECT_EQ(sent_count(), 0u);
}

}  // namespace
