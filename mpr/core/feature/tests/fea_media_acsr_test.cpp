// The feature core's media accessor and memory areas against a manager double that counts
// what it is asked.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mpr/core/feature/fea_media_acsr.h"
#include "mpr/core/feature/fea_mem_info.h"
#include "mpr/core/feature/tests/fea_mmgr_double.h"

namespace {

using featest::CountingMMgr;

// Drives the media accessor and the memory-area calls against doubles, checking both what they
// answer and how often they reach a manager. The fixtures attach their doubles under fixed ids in
// static state, so SetUp and TearDown have to pair up to keep one test from leaking into the next.
// Events travel the other way: a test calls the function the accessor handed to the manager double
// and reads what came out in s_heard. The controller double keeps the manager list of the last
// remount, which shows which manager each id became.
class CountingCtrl : public FeaMMgrCtrl {
public:
    std::vector<FeaMMgr*> remounted;
    MMgrGlobal::ErrCd Remount(UInt32 count, FeaMMgr** managers, RemountInfo*) override {
        remounted.assign(managers, managers + count);
        return 0;
    }
    void EnterRecovery(UInt32, FeaMMgr**) override {}
    void ExitRecovery(UInt32, FeaMMgr**) override {}
};

struct Heard {
    UInt32 value, id, size;
    UInt32 words[3];
};
// The listener is a plain function that ignores its user pointer, so it records here. SetUp
// empties the list, which lets a test count from zero.
std::vector<Heard> s_heard;

UInt32 acsr_test_listener(UInt32 value, UInt32 id, void* data, UInt32 size, void*) {
    Heard heard{value, id, size, {}};
    // Copies no more than the three words that fit: a 20-byte payload would keep its first 12
    // bytes while size still says 20. With null data the words stay zero.
    if (data != nullptr) std::memcpy(heard.words, data, size < 12 ? size : 12);
    s_heard.push_back(heard);
    return 0;
}

constexpr UInt32 kIdA = 0x5000;
constexpr UInt32 kIdB = 0x6000;

class FeaAccessor : public ::testing::Test {
protected:
    void SetUp() override {
        FeaMediaAcsr::AttachMMgr(kIdA, &m_a);
        FeaMediaAcsr::AttachMMgr(kIdB, &m_b);
        FeaMediaAcsr::AttachMMgrCtrl(&m_ctrl);
        s_heard.clear();
    }
    // The attached pointers lead into this fixture object, so they are taken back before its
    // members are destroyed. The callback entry is static too and would otherwise carry a listener
    // over to the next test.
    void TearDown() override {
        FeaMediaAcsr::AttachMMgr(kIdA, nullptr);
        FeaMediaAcsr::AttachMMgr(kIdB, nullptr);
        FeaMediaAcsr::AttachMMgrCtrl(nullptr);
        FeaMediaAcsr::m_callback = {};
    }
    FeaMediaAcsr m_acsr;
    CountingMMgr m_a;
    CountingMMgr m_b;
    CountingCtrl m_ctrl;
};

TEST_F(FeaAccessor, IdsThatNeverNameAManagerCallNothing) {
    for (UInt32 id : {0u, 0xFFFFFFFFu, 0x7000u}) {
        // Starts non-null, so the null check below proves that a failed lookup writes the output.
        FeaMMgr* out = &m_a;
        EXPECT_EQ(m_acsr.GetMMgr(id, &out), 0x31000006u);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(m_acsr.EnterMovieWrite(id), 0x31000006u);
        EXPECT_EQ(m_acsr.SetFeaCallbackFunc(id, acsr_test_listener, 0x1070, nullptr), 0x31000006u);
        // The double answers true here, so false can only come from the accessor itself.
        EXPECT_FALSE(m_acsr.GetRecMovieStatus(id));
        m_acsr.CancelDelete(id);
    }
    EXPECT_EQ(m_a.calls + m_b.calls, 0u);
    MMgrIf* slot = nullptr;
    EXPECT_EQ(m_acsr.GetMMgrIf(5, &slot), 0x31000006u);
}

TEST_F(FeaAccessor, TheManagersEventsAreRenumberedOrDropped) {
    ASSERT_EQ(m_acsr.SetFeaCallbackFunc(kIdA, acsr_test_listener, 0x1070, nullptr), 0u);
    // Two values are in play: the manager sends under 0x1060, and the listener hears the event
    // under its own 0x1070.
    EXPECT_EQ(m_a.registeredValue, 0x1060u);
    UInt32 progress[3] = {10, 20, 30};
    m_a.registered(0x1060, 0x2400f00d, progress, sizeof progress, nullptr);
    ASSERT_EQ(s_heard.size(), 1u);
    EXPECT_EQ(s_heard[0].value, 0x1070u);
    EXPECT_EQ(s_heard[0].id, 0x20608001u);
    EXPECT_EQ(s_heard[0].size, 8u);
    // Of the words 10, 20, 30 the listener gets a zero and the last one, hence 8 bytes instead of
    // 12.
    EXPECT_EQ(s_heard[0].words[0], 0u);
    EXPECT_EQ(s_heard[0].words[1], 30u);

    UInt32 done[2] = {0x31000018, 3};
    m_a.registered(0x1060, 0x2400f002, done, sizeof done, nullptr);
    ASSERT_EQ(s_heard.size(), 2u);
    EXPECT_EQ(s_heard[1].id, 0x20600002u);
    EXPECT_EQ(s_heard[1].words[1], 3u);

    m_a.registered(0x1050, 0x2400f001, done, 4, nullptr);    // another channel's value
    m_a.registered(0x1060, 0x2400f00e, progress, 12, nullptr);  // copy progress
    m_a.registered(0x1060, 0x2400f010, progress, 12, nullptr);  // move progress
    EXPECT_EQ(s_heard.size(), 2u);

    ASSERT_EQ(m_acsr.ClearFeaCallbackFunc(kIdA), 0u);
    // The double keeps the function pointer after a clear, so the test can still play an event
    // that arrives late.
    m_a.registered(0x1060, 0x2400f001, done, 4, nullptr);
    EXPECT_EQ(s_heard.size(), 2u) << "nothing registered: dropped";
}

TEST_F(FeaAccessor, ListOperationsTouchNoManagerUnlessEveryIdResolves) {
    // The first id resolves and the second does not, so a list passed on half resolved would show
    // up in remounted.
    UInt32 ids[] = {kIdA, 0};
    EXPECT_EQ(m_acsr.Remount(2, ids, nullptr), 0x31000006u);
    EXPECT_TRUE(m_ctrl.remounted.empty());
    // Each id here is attached, which leaves the length as the only reason to refuse.
    UInt32 six[] = {kIdA, kIdB, kIdA, kIdB, kIdA, kIdB};
    EXPECT_EQ(m_acsr.Remount(6, six, nullptr), 0x31000001u) << "the list holds five";
    EXPECT_TRUE(m_ctrl.remounted.empty());
    // Reversed against the attach order, to show that the managers follow the order of the ids.
    UInt32 both[] = {kIdB, kIdA};
    EXPECT_EQ(m_acsr.Remount(2, both, nullptr), 0u);
    ASSERT_EQ(m_ctrl.remounted.size(), 2u);
    EXPECT_EQ(m_ctrl.remounted[0], &m_b);
    EXPECT_EQ(m_ctrl.remounted[1], &m_a);
}

TEST_F(FeaAccessor, EndIfOpenEndsOnlyWhatIsOpen) {
    struct Row {
        UInt32 state;
        bool write;
        UInt32 ends;
    };
    // State 0x20 appears twice on purpose: the write call leaves it alone, the read call ends it.
    // Both calls answer 0 whether or not they ended anything.
    const Row rows[] = {{0x20, true, 0}, {0x40, true, 1}, {0x8000, true, 1}, {4, false, 0}, {0x20, false, 1}};
    for (const Row& row : rows) {
        m_a.accessState = row.state;
        m_a.ended = 0;
        EXPECT_EQ(row.write ? m_acsr.MovieWriteEndIfOpen(kIdA) : m_acsr.MovieReadEndIfOpen(kIdA), 0u);
        EXPECT_EQ(m_a.ended, row.ends) << std::hex << row.state << (row.write ? " write" : " read");
    }
}

class FeaMemory : public ::testing::Test {
protected:
    void SetUp() override {
        FeaMemInfo::ClearStreamArea();
        FeaMediaAcsr::AttachMMgr(kIdA, &m_a);
    }
    void TearDown() override {
        FeaMemInfo::ClearStreamArea();
        FeaMediaAcsr::AttachMMgr(kIdA, nullptr);
    }
    FeaMediaAcsr m_acsr;
    CountingMMgr m_a;
};

TEST_F(FeaMemory, TheStreamAreaStartsOnAPage) {
    struct Row {
        UInt32 addr, size, result, storedAddr, storedSize;
    };
    // In the second row the start moves up 0xFFF bytes to 0x2000, leaving 0xFF001, of which
    // 0xFF000 is whole pages. In the fifth the same move leaves a single byte, so the area is
    // refused.
    const Row rows[] = {
        {0x1000, 0x100000, 0, 0x1000, 0x100000},
        {0x1001, 0x100000, 0, 0x2000, 0xFF000},
        {0, 0x100000, 5, 0x7000, 0x3000},      // the old area stays
        {0x1000, 0, 5, 0x7000, 0x3000},
        {0x1001, 0x1000, 5, 0x7000, 0x3000},   // nothing left once moved up
        {0xFFFFF001, 0x3000, 5, 0x7000, 0x3000},  // moving up would leave the address space
    };
    for (const Row& row : rows) {
        // Puts a known area in place before each row; a refused row must leave exactly this one,
        // still valid.
        FeaMemInfo::SetStreamArea(0x7000, 0x3000);
        EXPECT_EQ(FeaMemInfo::SetStreamArea(row.addr, row.size), row.result) << std::hex << row.addr;
        EXPECT_EQ(FeaMemInfo::m_stream.addr, row.storedAddr) << std::hex << row.addr;
        EXPECT_EQ(FeaMemInfo::m_stream.size, row.storedSize) << std::hex << row.addr;
        EXPECT_EQ(FeaMemInfo::m_stream.valid, 1u);
    }
    EXPECT_EQ(FeaMemInfo::ClearStreamArea(), 0u);
    EXPECT_EQ(FeaMemInfo::m_stream.valid, 0u);
}

TEST_F(FeaMemory, TheLayoutSubTypeFollowsTheMediumsCodec) {
    struct Row {
        UInt32 bufferType, pbCodec, recCodec, kind;
        bool answers;
        UInt32 sub;
        UInt32 calls;
    };
    // The codec that should not be read is often set to 9, so reading the wrong one would change
    // the answer. Playback takes two counted calls, codec and kind; the recording rows take one.
    const Row rows[] = {
        {12, 0, 0, 2, true, 6, 0},  // thumbnail recording asks the medium nothing
        {15, 0, 0, 2, true, 6, 0},
        {0, 0, 9, 2, true, 3, 2},   // playback codec 0 on kind 2
        {0, 0, 9, 1, true, 0, 2},
        {0, 0, 9, 5, false, 6, 2},  // a kind the layout does not know
        {2, 9, 3, 2, true, 4, 1},   // recording reads the recording codec
        {4, 4, 0, 2, true, 5, 1},
        {6, 0, 1, 2, true, 1, 1},
    };
    for (const Row& row : rows) {
        m_a.calls = 0;
        m_a.pbCodec = row.pbCodec;
        m_a.recCodec = row.recCodec;
        m_a.kind = row.kind;
        // No row expects 99, so an answer of true without a written sub type fails.
        UInt32 sub = 99;
        EXPECT_EQ(FeaMemInfo::GetSubType(kIdA, row.bufferType, &sub), row.answers) << row.bufferType;
        if (row.answers) {
            EXPECT_EQ(sub, row.sub) << row.bufferType;
        }
        EXPECT_EQ(m_a.calls, row.calls) << row.bufferType;
    }
}

TEST_F(FeaMemory, HeapBlocksAreZeroedAndRefusedWithoutArguments) {
    void* block = nullptr;
    EXPECT_FALSE(FeaMemInfo::GetMemFromHeapArea(0, &block));
    EXPECT_FALSE(FeaMemInfo::GetMemFromHeapArea(16, nullptr));
    // Asserted, not expected, because the loop below reads through the pointer.
    ASSERT_TRUE(FeaMemInfo::GetMemFromHeapArea(16, &block));
    const UInt8* bytes = static_cast<const UInt8*>(block);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bytes[i], 0u);
    EXPECT_TRUE(FeaMemInfo::ClearMemFromHeapArea(block));
    EXPECT_FALSE(FeaMemInfo::ClearMemFromHeapArea(nullptr));
}

}  // namespace
