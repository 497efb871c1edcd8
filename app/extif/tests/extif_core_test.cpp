// Commands, completions and notifications through the EXTIF core, end to end over the
// IPCM receive task where the behaviour crosses tasks.
#include <atomic>
#include <cstring>
#include <vector>

#include "app/extif/extif_conv.h"
#include "app/extif/tests/extif_fixture.h"
#include "platform/posix/sched_clock.h"

namespace {

using ipcm_test::message;
using ipcm_test::wait_until;

// What the last callback saw; callbacks run on the receive task.
struct Seen {
    // Tests wait on this count from their own thread while the receive task raises it, so it has
    // to be atomic.
    std::atomic<int> calls{0};
    std::atomic<uint32_t> cmd_id{0};
    std::atomic<uint32_t> kind{0};
    std::atomic<sys::ThreadHandle> thread{nullptr};
    // Not atomic: it is safe to read only after a change of calls has been seen, because the
    // callback fills it first.
    uint8_t data[EXTIF_RECV_RECORD_SIZE] = {};
};
// Global because the callback is a plain function with no argument through which a test could pass
// its own object.
Seen g_seen;

// Copies a whole receive record whatever the command, so data passed to it must be at least
// EXTIF_RECV_RECORD_SIZE bytes long. With null data the earlier bytes stay.
int32_t record_call(void* data, uint32_t, ExtifCmdDesc* desc) {
    if (data != nullptr) std::memcpy(g_seen.data, data, sizeof g_seen.data);
    g_seen.cmd_id = desc->cmd_id;
    g_seen.kind = desc->kind;
    g_seen.thread = sys::thread_self();
    // Must come last: a waiting test reads the other fields as soon as it sees the new count.
    g_seen.calls++;
    return 0;
}

// g_seen outlives a single test, so counts and bytes from an earlier one have to be cleared before
// they can be compared.
void reset_seen() {
    g_seen.calls = 0;
    g_seen.cmd_id = 0;
    g_seen.kind = 0;
    g_seen.thread = nullptr;
    std::memset(g_seen.data, 0, sizeof g_seen.data);
}

// Drives the core through a simulated device: dev_->sent() shows what went out, dev_->inject()
// delivers a message for the receive task, and receive() hands one over and returns the core's
// result code. record_call is the client in these tests, and g_seen carries what it saw back to
// the test. After inject() a test has to wait for the count; after receive() it can check at once.
class ExtifCore : public ExtifMachine {
protected:
    void SetUp() override {
        // The base set-up runs first, so calls made while the machine starts are not counted.
        ExtifMachine::SetUp();
        reset_seen();
    }
};

// Follows one request out and two completions back. The check has to work while traffic is closed,
// since its answer is how the application learns the state.
TEST_F(ExtifCore, TrafficCheckGoesOutAndItsCompletionRunsTheCallbackOnTheReceiveTask) {
    ExtifReqHead request{0, record_call};
    ASSERT_EQ(EXTIF_SendCommand(EXTIF_LAYER_MODE, EXTIF_CMD_ID_CHECK_IPCM_TRAFFIC, &request, record_call), 0);
    std::vector<ipcm_test::SentMessage> sent = dev_->sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message_id, IPCM_MID_AVIF_MODESW);
    EXPECT_EQ(sent[0].bytes, message(0x0000));
    // The message id 0x0410 fills the upper half and the code 0x0000 the lower half.
    EXPECT_EQ(extif_ipcmTraffic.last_request, 0x04100000u);
    EXPECT_EQ(extif_ipcmTraffic.outstanding, 1);

    // Traffic is still closed: the check-traffic completion passes all the same.
    struct Case {
        // The error byte in the completion and the state the client should see: error 0 reads as
        // open (1), error 2 as closed (0).
        uint8_t error;
        uint8_t open;
    } cases[] = {{0, 1}, {2, 0}};
    for (const Case& c : cases) {
        // The count runs on across the rows, so each waits for one more call than before.
        int before = g_seen.calls;
        ASSERT_EQ(dev_->inject(IPCM_MID_AVIF_MODESW, message(0x8000, {c.error})), 1);
        ASSERT_TRUE(wait_until([&] { return g_seen.calls == before + 1; }));
        EXPECT_EQ(g_seen.data[0], c.open) << int(c.error);
        EXPECT_EQ(g_seen.cmd_id, EXTIF_CMD_ID_CHECK_IPCM_TRAFFIC);
        EXPECT_EQ(g_seen.kind, EXTIF_KIND_CMP);
        // Shows that the callback ran on another thread, so client callbacks must allow for
        // concurrency.
        EXPECT_NE(g_seen.thread, sys::thread_self());
    }
    EXPECT_GE(posix::sched_clock_wait("-> IPCM Open Comp.", 0, sys::monotonic_ns()), 0);
    // One request raised the count to 1 and two completions lowered it twice, hence -1. The
    // counter is not held at zero.
    EXPECT_EQ(extif_ipcmTraffic.outstanding, -1);  // diagnostics: every completion code counts
}

// The same notification is sent twice, first refused with EXTIF_ERR_TRAFFIC and then delivered,
// with only the traffic notice in between.
TEST_F(ExtifCore, ClosedTrafficDropsNotificationsUntilTheLocalTrafficNoticeOpensIt) {
    ExtifEventReg reg{0, 4, record_call};  // kind 4: EXTIF_CMD_ID_OBJ_ENTRY_REMOVE
    ASSERT_EQ(EXTIF_SetEventCallback(&reg), 0);
    // Four little-endian words, 7 to 10, one for each object number of the record.
    std::vector<uint8_t> payload = {7, 0, 0, 0, 8, 0, 0, 0, 9, 0, 0, 0, 10, 0, 0, 0};
    EXPECT_EQ(receive(IPCM_MID_MDC_FILE, 0x0002, payload), EXTIF_ERR_TRAFFIC);
    EXPECT_EQ(g_seen.calls, 0);

    open_traffic();
    EXPECT_EQ(extif_ipcmTraffic.open, 1u);
    EXPECT_TRUE(dev_->sent().empty()) << "the traffic notice stays local";
    // This time the message goes through the device, so the wait below also covers the hand-over
    // to the receive task.
    ASSERT_EQ(dev_->inject(IPCM_MID_MDC_FILE, message(0x0002, payload)), 1);
    ASSERT_TRUE(wait_until([&] { return g_seen.calls == 1; }));
    ExtifObjEntryRemove removed;
    // The received bytes are copied into the record type instead of cast, which avoids any
    // question of alignment.
    std::memcpy(&removed, g_seen.data, sizeof removed);
    EXPECT_EQ(removed.dcfobj_no[0], 7u);
    EXPECT_EQ(removed.dcfobj_no[3], 10u);
}

// Each kind of bad message has its own result code: no route, unusable message or address, and no
// callback.
TEST_F(ExtifCore, BadMessagesGetTheirResultCodeAndReachNoClient) {
    open_traffic();
    // Every slot gets a callback, so a count of 0 proves that the core stopped the message and not
    // that nobody was listening.
    for (uint32_t slot = 0; slot < EXTIF_CMD_ID_NUM; ++slot) extif_SetCallback(slot, record_call);

    testing::internal::CaptureStderr();
    EXPECT_EQ(receive(IPCM_MID_AVIF_MODESW, 0x1234), EXTIF_ERR_NO_ROW);
    // The whole log line is compared, so a change of its wording breaks this test. Its numbers are
    // hexadecimal: message id 410 and code 1234.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "!!! [ExtIF]NULL_id:a8 Msg_id:410 cmdId:1234 !!!\n");

    // A short message is not a message.
    std::vector<uint8_t> m = message(0x8002);
    EXPECT_EQ(extif_sys_ipcm_RecvMsg(IPCM_MID_AVIF_MODESW, 0, m.data(), 12), EXTIF_ERR_NOT_SUPPORTED);
    // The length is no longer the short 12 here, so the null pointer must be what gets this one
    // refused.
    EXPECT_EQ(extif_sys_ipcm_RecvMsg(IPCM_MID_AVIF_MODESW, 0, nullptr, 20), EXTIF_ERR_NOT_SUPPORTED);

    // A capture request whose spool header is not in the data-flow area.
    EXPECT_EQ(receive(IPCM_MID_MDC_CAPTURE, 0x0000, {0x00, 0x00, 0x00, 0xf0}), EXTIF_ERR_NOT_SUPPORTED);
    EXPECT_EQ(g_seen.calls, 0);

    // A request sent without a callback empties its slot: the completion finds none.
    ExtifBodyReq request{};
    // Passing null replaces the callback registered by the loop above. The request still goes out,
    // but its completion has no one to receive it.
    EXPECT_EQ(EXTIF_SendCommand(EXTIF_LAYER_MODE, EXTIF_CMD_ID_SWITCH_MODE, &request, nullptr), 0);
    EXPECT_EQ(receive(IPCM_MID_AVIF_MODESW, 0x8002), EXTIF_ERR_NO_CALLBACK);
    EXPECT_EQ(g_seen.calls, 0);
}

// Walks the whole receive table with zero payloads, so a new route is tested without an edit here,
// unless it carries a header address or belongs to a refused layer.
TEST_F(ExtifCore, EveryCompanionRouteReachesTheSlotOfItsCommand) {
    open_traffic();
    for (uint32_t slot = 0; slot < EXTIF_CMD_ID_NUM; ++slot) extif_SetCallback(slot, record_call);
    for (const ExtifRoute& route : EXTIF_MASTER_ROUTES) {
        SCOPED_TRACE(testing::Message() << "id " << route.cmd_id << " mid 0x" << std::hex << route.message_id);
        // If two rows shared a message id and code but named different commands, the lookup could
        // return only one of them, and the comparison below would fail for the other.
        const ExtifRoute* first = extif_sys_ipcm_FindMaster(route.message_id, route.code);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->cmd_id, route.cmd_id) << "each (message id, code) names one command";
        // Cleared for each route, so the count is exactly 0 or 1 and cannot come from the row
        // before.
        reset_seen();
        int32_t result = receive(route.message_id, route.code);
        // Zero addresses where the command carries a shared header: refused, not delivered.
        bool carries_header = route.cmd_id == EXTIF_CMD_ID_START_CAPT || route.cmd_id == EXTIF_CMD_ID_WRITE_CAPT_FILE ||
                              route.cmd_id == EXTIF_CMD_ID_MEMORY_INFO;
        // Routes of these two layers are refused whatever they carry, even with a callback in the
        // slot.
        bool refused_layer = route.extra == EXTIF_LAYER_STG || route.extra == EXTIF_LAYER_MEASURE;
        if (carries_header || refused_layer) {
            EXPECT_EQ(result, EXTIF_ERR_NOT_SUPPORTED);
            EXPECT_EQ(g_seen.calls, 0);
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(g_seen.calls, 1);
            // All slots share one callback, so only the command id in the descriptor tells which
            // command was delivered.
            EXPECT_EQ(g_seen.cmd_id, route.cmd_id);
            EXPECT_EQ(g_seen.kind, route.kind);
        }
    }
}

// Traffic is not opened in this test: the closed state holds back notifications coming in, not
// messages going out.
TEST_F(ExtifCore, EveryApplicationRouteGoesOutWithItsCodeAndAttribute) {
    // One buffer stands in for the record of every command, so it is aligned for converters that
    // read wider fields from it.
    alignas(8) uint8_t record[128] = {};  // zero: addresses are refused, the message goes anyway
    size_t expected = 0;
    for (const ExtifRoute& route : EXTIF_SLAVE_ROUTES) {
        SCOPED_TRACE(testing::Message() << "id " << route.cmd_id);
        // These two are handled inside the application and send nothing, so they must not raise
        // the expected count.
        if (route.cmd_id == EXTIF_CMD_ID_NOTIFY_IPCM_TRAFFIC || route.cmd_id == EXTIF_CMD_ID_MFC_GET_IMAGE_SIZE) continue;
        // Requests need the call that also registers a callback; the other kinds go out through
        // extif_SendMsg.
        if (route.kind == EXTIF_KIND_REQ) EXTIF_SendCommand(EXTIF_LAYER_MODE, route.cmd_id, record, record_call);
        else extif_SendMsg(route.kind, EXTIF_LAYER_MODE, EXTIF_LAYER_IPCM, route.cmd_id, record);
        std::vector<ipcm_test::SentMessage> sent = dev_->sent();
        // sent() returns all messages so far, so the total must grow by exactly one for each
        // route.
        ASSERT_EQ(sent.size(), ++expected);
        EXPECT_EQ(sent.back().message_id, route.message_id);
        EXPECT_EQ(sent.back().code(), route.code);
        // The first two bytes hold the route's extra value, low byte first.
        EXPECT_EQ(sent.back().bytes[0] | sent.back().bytes[1] << 8, route.extra);
    }
    // An id without a route of that kind sends nothing.
    EXPECT_EQ(EXTIF_SendCommand(EXTIF_LAYER_MODE, EXTIF_CMD_ID_MEMORY_INFO, record, nullptr), EXTIF_ERR_NO_ROW);
    EXPECT_EQ(dev_->sent().size(), expected);
}

// A client subscribes to an event kind, and one kind can cover several command slots, not always
// adjacent ones: kind 12 fills slots 18 and 67.
TEST_F(ExtifCore, RegistrationFillsTheSlotsOfAKindAndRefusesOutOfRange) {
    // This slot is already taken after start-up, before the test registers anything.
    EXPECT_NE(extif_GetCallback(EXTIF_CMD_ID_AVTV_MINMAX_INFO), nullptr);
    struct Case {
        uint32_t kind;
        std::vector<uint32_t> slots;
    } cases[] = {
        {14, {20, 21, 22}},
        {12, {18, 67}},
        {98, {158}},
        {105, {165}},
    };
    for (const Case& c : cases) {
        ExtifEventReg reg{0, c.kind, record_call};
        EXPECT_EQ(EXTIF_SetEventCallback(&reg), 0);
        for (uint32_t slot : c.slots) EXPECT_EQ(extif_GetCallback(slot), record_call) << c.kind << " " << slot;
    }
    // The count itself is the first invalid kind, so this catches a bound that is off by one. The
    // slot checks below do the same with EXTIF_CMD_ID_NUM.
    ExtifEventReg beyond{0, EXTIF_EVENT_KIND_NUM, record_call};
    EXPECT_EQ(EXTIF_SetEventCallback(&beyond), EXTIF_ERR_NOT_SUPPORTED);
    EXPECT_EQ(EXTIF_SetEventCallback(nullptr), EXTIF_ERR_NOT_SUPPORTED);
    EXPECT_EQ(extif_SetCallback(EXTIF_CMD_ID_NUM, record_call), EXTIF_ERR_NOT_SUPPORTED);
    EXPECT_EQ(extif_GetCallback(EXTIF_CMD_ID_NUM), nullptr);

    // A local notice reaches the slot without the wire. (The recording callback copies a
    // whole receive record.)
    uint8_t data[EXTIF_RECV_RECORD_SIZE] = {1};
    // The callback runs within this call, so its effect can be checked on the next line without
    // waiting.
    EXPECT_EQ(EXTIF_NotifyLocal(EXTIF_LAYER_HDMI, EXTIF_CMD_ID_DETECT_USB_JACK, data), 0);
    EXPECT_EQ(g_seen.cmd_id, EXTIF_CMD_ID_DETECT_USB_JACK);
    // A slot that nobody subscribes to (the event manager takes the HDMI notices).
    EXPECT_EQ(EXTIF_NotifyLocal(EXTIF_LAYER_HDMI, EXTIF_CMD_ID_OBJ_ENTRY_REMOVE, data), EXTIF_ERR_NO_CALLBACK);
    EXPECT_TRUE(dev_->sent().empty());
}

TEST_F(ExtifCore, ImageSizeIsAnsweredLocallyOnceTheLiveViewIsSet) {
    // Starts at 1 so that the zeros below prove the size is cleared even when the call fails.
    uint16_t size[2] = {1, 1};
    EXPECT_EQ(EXTIF_SendInf(EXTIF_LAYER_DRAW, EXTIF_CMD_ID_MFC_GET_IMAGE_SIZE, size), EXTIF_ERR_NO_VALUE);
    EXPECT_EQ(size[0], 0);
    EXPECT_EQ(size[1], 0);

    open_traffic();
    ExtifBodyReq request{};
    request.body[0] = 3;
    ASSERT_EQ(EXTIF_SendCommand(EXTIF_LAYER_MODE, EXTIF_CMD_ID_SET_LIVEVIEW_MODE, &request, record_call), 0);
    EXPECT_EQ(dev_->sent().back().bytes, message(0x0000, {3}, 4));
    // Payload bytes 2 and 3 are 0x0280, the width 640, and bytes 4 and 5 are 0x01e0, the height
    // 480.
    ASSERT_EQ(dev_->inject(IPCM_MID_MDC_LIVEVIEW, message(0x8000, {0, 0, 0x80, 0x02, 0xe0, 0x01})), 1);
    // The size becomes known when the receive task handles the completion; asking before that
    // could still find no value.
    ASSERT_TRUE(wait_until([&] { return g_seen.calls == 1; }));
    EXPECT_EQ(EXTIF_SendInf(EXTIF_LAYER_DRAW, EXTIF_CMD_ID_MFC_GET_IMAGE_SIZE, size), 0);
    EXPECT_EQ(size[0], 640);
    EXPECT_EQ(size[1], 480);
    // Only the live view request went out, so the size came from what the application had kept.
    EXPECT_EQ(dev_->sent().size(), 1u);
}

// Only bytes 4 to 9 of the ten-byte record reach the payload; the first four are not sent.
TEST_F(ExtifCore, TheClockRecordGoesOutAsTheSetTimeRequest) {
    const uint8_t record[10] = {0, 0, 0, 0, 26, 12, 15, 4, 5, 6};
    EXPECT_EQ(EXTIF_SYS_SetTime(record, sizeof record), 0);
    std::vector<ipcm_test::SentMessage> sent = dev_->sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message_id, IPCM_MID_INPUT_DATE);
    EXPECT_EQ(sent[0].bytes, message(0x0000, {26, 12, 15, 4, 5, 6}, 4));
    // One byte short is refused, as is a null record with the right length. The count at the end
    // shows that neither sent a message.
    EXPECT_EQ(EXTIF_SYS_SetTime(record, 9), EXTIF_ERR_NOT_SUPPORTED);
    EXPECT_EQ(EXTIF_SYS_SetTime(nullptr, 10), EXTIF_ERR_NOT_SUPPORTED);
    EXPECT_EQ(dev_->sent().size(), 1u);
}

}  // namespace
