#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "app/core/cmn.h"
#include "app/extif/extif_ipcm.h"
#include "app/extif/extif_ops.h"
#include "app/extif/tests/extif_fixture.h"
#include "app/ui/draw_osd.h"

namespace {

// The message ids the two commands go out on.
constexpr uint32_t kDispOsdMessage = 0x0100;
constexpr uint32_t kYuvLayoutSetMessage = 0x0190;

class DrawOsdExtif : public ExtifMachine {
protected:
    void SetUp() override {
        ExtifMachine::SetUp();
        open_traffic();
    }

    // The messages sent so far on one message id.
    std::vector<ipcm_test::SentMessage> sent_on(uint32_t message_id) {
        std::vector<ipcm_test::SentMessage> out;
        for (const ipcm_test::SentMessage& m : dev_->sent()) {
            if (m.message_id == message_id) out.push_back(m);
        }
        return out;
    }

    static uint32_t word_at(const std::vector<uint8_t>& bytes, size_t at) {
        return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
    }
};

TEST_F(DrawOsdExtif, DispRequestSendsTheSelectedBuffersPhysicalAddress) {
    CmnCnfData area{};
    CMN_GetConfData(CNF_FRAME_BUFFER, &area);
    ASSERT_NE(area.logical, nullptr);
    struct Case {
        uint32_t buffer;
        uint32_t offset;
    };
    for (const Case& c : {Case{1, 0}, Case{2, DRAW_OSD_BUFFER_BYTES}, Case{1, 0}}) {
        size_t before = sent_on(kDispOsdMessage).size();
        const DrawOsdDispReq request{c.buffer, 1};
        EXPECT_EQ(DRAW_OSD_DispRequest(&request), 0) << c.buffer;
        std::vector<ipcm_test::SentMessage> sent = sent_on(kDispOsdMessage);
        ASSERT_EQ(sent.size(), before + 1) << c.buffer;
        ASSERT_GE(sent.back().bytes.size(), 12u);
        // Payload word 4 (message bytes 8-11): the physical address with the shared-address flag.
        EXPECT_EQ(word_at(sent.back().bytes, 8), (area.physical + c.offset) | CMN_PHYS_FLAG) << c.buffer;
    }
}

TEST_F(DrawOsdExtif, DispRequestRefusesBadSelectorsAndAMissingArea) {
    for (uint32_t buffer : {0u, 3u, 0xFFFFFFFFu}) {
        const DrawOsdDispReq request{buffer, 1};
        EXPECT_NE(DRAW_OSD_DispRequest(&request), 0) << buffer;
    }
    EXPECT_NE(DRAW_OSD_DispRequest(nullptr), 0);
    // An area too small for the second buffer refuses it but still serves the first.
    CmnCnfData saved = cmn_cnfdatatable[CNF_FRAME_BUFFER];
    cmn_cnfdatatable[CNF_FRAME_BUFFER].size = DRAW_OSD_BUFFER_BYTES + 100;
    const DrawOsdDispReq first{1, 1};
    const DrawOsdDispReq second{2, 1};
    EXPECT_EQ(DRAW_OSD_DispRequest(&first), 0);
    EXPECT_NE(DRAW_OSD_DispRequest(&second), 0);
    cmn_cnfdatatable[CNF_FRAME_BUFFER].logical = nullptr;
    EXPECT_NE(DRAW_OSD_DispRequest(&first), 0);
    cmn_cnfdatatable[CNF_FRAME_BUFFER] = saved;
    EXPECT_EQ(sent_on(kDispOsdMessage).size(), 1u);
}

TEST_F(DrawOsdExtif, YuvLayoutSetSendsItsCommand) {
    for (uint8_t flag : {1, 0}) {
        EXPECT_EQ(DRAW_OSD_YuvLayoutSet(flag), 0);
        std::vector<ipcm_test::SentMessage> sent = sent_on(kYuvLayoutSetMessage);
        ASSERT_FALSE(sent.empty());
        ASSERT_GE(sent.back().bytes.size(), 5u);
        EXPECT_EQ(sent.back().bytes[4], flag);  // payload byte 0
    }
    EXPECT_EQ(sent_on(kYuvLayoutSetMessage).size(), 2u);
}

struct DdsCalls {
    int count = 0;
    uint32_t type = 0, word0 = 0, word1 = 0;
};
DdsCalls g_dds;
int32_t record_dds(uint32_t type, uint32_t word0, uint32_t word1) {
    g_dds = {g_dds.count + 1, type, word0, word1};
    return 0;
}

TEST_F(DrawOsdExtif, DdsDataNotificationsReachTheRegisteredCallback) {
    const ExtifRoute* route = extif_sys_ipcm_FindMasterById(EXTIF_CMD_ID_DDS_DATA_INFO, EXTIF_KIND_INF);
    ASSERT_NE(route, nullptr);
    g_dds = {};  // the count of this case's calls only
    const std::vector<uint8_t> data = {0, 0, 0, 9, 0, 0, 0, 8};  // two big-endian words
    EXTIF_DRAW_DdsSetState(0x10);  // the state in which the companion's DDS data is delivered
    ASSERT_EQ(DRAW_OSD_SetDdsState(47, 1), 0);
    ASSERT_EQ(DRAW_OSD_SetDdsCallback(record_dds), 0);
    EXPECT_EQ(receive(route->message_id, route->code, data), 0);
    EXPECT_EQ(g_dds.count, 1);
    EXPECT_EQ(g_dds.type, 2u);
    EXPECT_EQ(g_dds.word0, 9u);
    EXPECT_EQ(g_dds.word1, 8u);
    // A null callback clears the state and the hooks then forward nowhere.
    ASSERT_EQ(DRAW_OSD_SetDdsCallback(nullptr), 0);
    EXPECT_EQ(DRAW_OSD_GetDdsState(), 0u);
    EXPECT_EQ(receive(route->message_id, route->code, data), 0);
    EXPECT_EQ(g_dds.count, 1);
}

int g_peaking_answers = 0;
int32_t count_peaking(uint32_t*, uint32_t, uint32_t, uint32_t) {
    ++g_peaking_answers;
    return 0;
}
int32_t answer_paint(uint32_t*, uint32_t, uint32_t, uint32_t) { return 0; }

// The message a command goes out on.
uint32_t message_of(uint32_t cmd_id) {
    for (const ExtifRoute& r : EXTIF_SLAVE_ROUTES)
        if (r.cmd_id == cmd_id) return r.message_id;
    return 0;
}

TEST_F(DrawOsdExtif, PeakingKeepsOneCommandOutstandingAndSendsOnlyTheNewestSetting) {
    const ExtifRoute* done = extif_sys_ipcm_FindMasterById(EXTIF_CMD_ID_SET_PEAKING, EXTIF_KIND_CMP);
    ASSERT_NE(done, nullptr);
    uint32_t message = message_of(EXTIF_CMD_ID_SET_PEAKING);
    ASSERT_NE(message, 0u);
    DRAW_OSD_ResetPeaking();
    g_peaking_answers = 0;  // the answers of this case's commands only
    DrawOsdPeaking a{{0, 1, 2, 0, 0, 0, 0}, 0x00FF00, count_peaking};
    DrawOsdPeaking b{{0, 1, 3, 0, 0, 0, 0}, 0x00FF00, count_peaking};
    DrawOsdPeaking c{{0, 1, 4, 0, 0, 0, 0}, 0x0000FF, count_peaking};
    EXPECT_EQ(DRAW_OSD_SetPeaking(&a), 1);
    ASSERT_EQ(sent_on(message).size(), 1u);
    EXPECT_EQ(DRAW_OSD_SetPeaking(&a), 1);  // equal while outstanding: dropped
    EXPECT_EQ(DRAW_OSD_SetPeaking(&b), 1);  // waits
    EXPECT_EQ(DRAW_OSD_SetPeaking(&c), 1);  // replaces the waiting one
    EXPECT_EQ(sent_on(message).size(), 1u);
    EXPECT_EQ(receive(done->message_id, done->code, {0}), 0);
    std::vector<ipcm_test::SentMessage> sent = sent_on(message);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent.back().bytes[4 + 2], 4);  // the level byte of the newest setting
    EXPECT_EQ(g_peaking_answers, 1);
    EXPECT_EQ(receive(done->message_id, done->code, {0}), 0);
    EXPECT_EQ(sent_on(message).size(), 2u);  // nothing waits
    EXPECT_EQ(DRAW_OSD_SetPeaking(&c), 1);    // equal to the one acknowledged: dropped
    EXPECT_EQ(sent_on(message).size(), 2u);
    DRAW_OSD_ResetPeaking();
    EXPECT_EQ(DRAW_OSD_SetPeaking(&c), 1);  // after a reset it always goes out
    EXPECT_EQ(sent_on(message).size(), 3u);
}

// A peaking command that cannot go out is answered by nothing: the queue does not wait for
// it, and the next setting goes out at once, also when it was to follow an acknowledgement.
TEST_F(DrawOsdExtif, APeakingCommandThatCannotGoOutDoesNotHoldTheQueue) {
    const ExtifRoute* done = extif_sys_ipcm_FindMasterById(EXTIF_CMD_ID_SET_PEAKING, EXTIF_KIND_CMP);
    ASSERT_NE(done, nullptr);
    uint32_t message = message_of(EXTIF_CMD_ID_SET_PEAKING);
    IpcmPortRow* port = nullptr;
    for (IpcmPortRow& row : ipcm_portTable)
        if (row.message_id == message) port = &row;
    ASSERT_NE(port, nullptr);
    const int32_t fd = std::atomic_ref<int32_t>(port->fd).load();
    auto closed = [&](bool on) { std::atomic_ref<int32_t>(port->fd).store(on ? -1 : fd); };
    DRAW_OSD_ResetPeaking();
    g_peaking_answers = 0;
    DrawOsdPeaking a{{0, 1, 2, 0, 0, 0, 0}, 0x00FF00, count_peaking};
    DrawOsdPeaking b{{0, 1, 3, 0, 0, 0, 0}, 0x00FF00, count_peaking};
    DrawOsdPeaking c{{0, 1, 4, 0, 0, 0, 0}, 0x00FF00, count_peaking};
    struct Step {
        const DrawOsdPeaking* setting;  // null: the companion acknowledges
        bool port_closed;
        size_t sent;  // messages on the peaking id after the step
        int32_t level;  // the level byte of the last one
    } steps[] = {
        {&a, true, 0, -1},  // not sent
        {&a, false, 1, 2},  // the same setting again: sent now
        {&b, false, 1, 2},  // waits for the acknowledgement
        {nullptr, true, 1, 2},  // acknowledged; the waiting one cannot go out
        {&c, false, 2, 4},  // nothing is outstanding: sent at once
        {nullptr, false, 2, 4},
        {&c, false, 2, 4},  // equal to the one acknowledged: dropped
    };
    for (const Step& s : steps) {
        closed(s.port_closed);
        if (s.setting != nullptr) EXPECT_EQ(DRAW_OSD_SetPeaking(s.setting), 1);
        else EXPECT_EQ(receive(done->message_id, done->code, {0}), 0);
        closed(false);
        std::vector<ipcm_test::SentMessage> sent = sent_on(message);
        ASSERT_EQ(sent.size(), s.sent) << &s - steps;
        if (s.level >= 0) { EXPECT_EQ(sent.back().bytes[4 + 2], s.level) << &s - steps; }
    }
    EXPECT_EQ(g_peaking_answers, 2);
}

// The answer to a command sent before the queue was reset, or a second answer, finds
// nothing outstanding: the queue stays as it is and sends nothing again.
TEST_F(DrawOsdExtif, APeakingAnswerWithNothingOutstandingLeavesTheQueueAsItIs) {
    const ExtifRoute* done = extif_sys_ipcm_FindMasterById(EXTIF_CMD_ID_SET_PEAKING, EXTIF_KIND_CMP);
    ASSERT_NE(done, nullptr);
    uint32_t message = message_of(EXTIF_CMD_ID_SET_PEAKING);
    DRAW_OSD_ResetPeaking();
    DrawOsdPeaking a{{0, 1, 2, 0, 0, 0, 0}, 0x00FF00, count_peaking};
    DrawOsdPeaking b{{0, 1, 3, 0, 0, 0, 0}, 0x00FF00, count_peaking};
    DrawOsdPeaking c{{0, 1, 4, 0, 0, 0, 0}, 0x00FF00, count_peaking};
    enum Act { kSet, kReset, kAnswer };
    struct Step {
        Act act;
        const DrawOsdPeaking* setting;
        size_t sent;
        int32_t level;
    } steps[] = {
        {kSet, &a, 1, 2},
        {kReset, nullptr, 1, 2},
        {kAnswer, nullptr, 1, 2},  // the answer to a, sent before the reset
        {kSet, &a, 2, 2},          // after a reset it goes out
        {kAnswer, nullptr, 2, 2},
        {kAnswer, nullptr, 2, 2},  // answered twice
        {kSet, &b, 3, 3},          // nothing outstanding: sent at once
        {kSet, &c, 3, 3},          // waits
        {kAnswer, nullptr, 4, 4},
        {kAnswer, nullptr, 4, 4},
    };
    for (const Step& s : steps) {
        if (s.act == kReset) EXPECT_EQ(DRAW_OSD_ResetPeaking(), 1);
        else if (s.act == kSet) EXPECT_EQ(DRAW_OSD_SetPeaking(s.setting), 1);
        else EXPECT_EQ(receive(done->message_id, done->code, {0}), 0);
        std::vector<ipcm_test::SentMessage> sent = sent_on(message);
        ASSERT_EQ(sent.size(), s.sent) << &s - steps;
        EXPECT_EQ(sent.back().bytes[4 + 2], s.level) << &s - steps;
    }
}

TEST_F(DrawOsdExtif, PaintRequestsGoOutAndRefuseWhatTheyCannotPaint) {
    uint32_t message = message_of(EXTIF_CMD_ID_PAINT_YUV);
    ASSERT_NE(message, 0u);
    const DrawOsdYuvRect source{8, 8, 64, 48, 640, 480};
    DrawOsdPaintReq full{0, 0, 1, nullptr, nullptr, 0x102030, answer_paint};
    DrawOsdPaintReq part{1, 1, 3, &source, nullptr, 0, answer_paint};
    EXPECT_EQ(DRAW_OSD_PaintYuv(&full), 0);
    EXPECT_EQ(DRAW_OSD_PaintYuv(&part), 0);
    EXPECT_EQ(sent_on(message).size(), 2u);
    DrawOsdPaintReq refused[] = {{1, 0, 1, nullptr, nullptr, 0, answer_paint}, {0, 0, 4, nullptr, nullptr, 0, answer_paint},
                                 {2, 0, 1, &source, nullptr, 0, answer_paint}, {0, 0, 1, nullptr, nullptr, 0, nullptr}};
    for (const DrawOsdPaintReq& r : refused) EXPECT_EQ(DRAW_OSD_PaintYuv(&r), 1);
    EXPECT_EQ(DRAW_OSD_PaintYuv(nullptr), 1);
    EXPECT_EQ(sent_on(message).size(), 2u);
}

}  // namespace
