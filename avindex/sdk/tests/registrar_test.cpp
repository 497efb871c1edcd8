// The SDK's wrappers over the registrar layer: the 64-bit arithmetic, the time conversions
// and the index templates by table, the flags of a call without an engine, and a play list
// of an index made from the movie set prepared, stated, marked, given a clip and sub-items,
// emptied and left by the clip, and the clip's reference times, through the wrappers.
#include <cstring>
#include <string>
#include <vector>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/lib/tests/avi_test_files.h"
#include "avindex/agent/avi_repairer.h"
#include "avindex/sdk/avi_sdk.h"

namespace sdk_registrar_test {

// Seconds since 1972, and below it a zone in minutes, so 540 means +09:00. The fixture makes its
// index with both, and the date test depends on 540 being the index's default zone.
constexpr uint32_t kTime = 100000;
constexpr int16_t kZone = 540;

// The owner here has no engines set and the multiplication takes a null owner, so these wrappers
// have to work before any index or engine exists.
TEST(AviSdkArithmetic, SumsSaturateProductsWidenAndComparisonsAreUnsigned) {
    // Each operand is a high and a low 32-bit half. A sum past 64 bits returns 0x8001 with both
    // halves at 0xFFFFFFFF. The fourth row is the near miss: FFFFFFFE:FFFFFFFF plus 1 carries into
    // the high half, gives FFFFFFFF:00000000 and still returns 0.
    struct {
        uint32_t ha, la, hb, lb;
        uint32_t result, high, low;
    } sums[] = {
        {0xFFFFFFFF, 0xFFFFFFFF, 0, 1, 0x8001, 0xFFFFFFFF, 0xFFFFFFFF},
        {0, 0xFFFFFFFF, 0, 1, 0, 1, 0},
        {0xFFFFFFFF, 0, 1, 0, 0x8001, 0xFFFFFFFF, 0xFFFFFFFF},
        {0xFFFFFFFE, 0xFFFFFFFF, 0, 1, 0, 0xFFFFFFFF, 0},
        {1, 2, 3, 4, 0, 4, 6},
    };
    CS_AviAcsr owner;
    for (const auto& s : sums) {
        // Outputs start at 9, a value no row expects, so a wrapper that returned without writing
        // them would fail the checks.
        uint32_t high = 9, low = 9;
        EXPECT_EQ(avi_sdk_AddUInt64(&owner, s.ha, s.la, s.hb, s.lb, &high, &low), s.result) << s.ha << ":" << s.la;
        EXPECT_EQ(high, s.high) << s.ha << ":" << s.la;
        EXPECT_EQ(low, s.low) << s.ha << ":" << s.la;
    }
    // The high halves decide first: 1:0 is above 0:FFFFFFFF although its low half is smaller. In
    // the last row 0x80000000 would be negative if read as signed and would compare below 1; the
    // expected order is 1.
    struct {
        uint32_t ha, la, hb, lb;
        int32_t order;
    } orders[] = {{1, 0, 0, 0xFFFFFFFF, 1}, {0, 1, 0, 2, -1}, {7, 7, 7, 7, 0}, {0x80000000, 0, 1, 0, 1}};
    for (const auto& o : orders) {
        int32_t order = 9;
        EXPECT_EQ(avi_sdk_CompareUInt64(&owner, o.ha, o.la, o.hb, o.lb, &order), 0u);
        EXPECT_EQ(order, o.order) << o.ha << ":" << o.la;
    }
    uint32_t high = 9, low = 9;
    // The largest product, (2^32 - 1) squared, is 2^64 - 2^33 + 1, or FFFFFFFE:00000001. It fits
    // in two halves, so multiplication has no overflow case. The second product, 2^16 squared, is
    // the smallest power of two that needs the high half.
    EXPECT_EQ(avi_sdk_MulUInt32(nullptr, 0xFFFFFFFF, 0xFFFFFFFF, &high, &low), 0u);
    EXPECT_EQ(high, 0xFFFFFFFEu);
    EXPECT_EQ(low, 1u);
    EXPECT_EQ(avi_sdk_MulUInt32(nullptr, 0x10000, 0x10000, &high, &low), 0u);
    EXPECT_EQ(high, 1u);
    EXPECT_EQ(low, 0u);
}

// With no engine set, 0x8004 comes back whatever the entry id, and the flag outputs are written as
// zero rather than left at 9. Callers can therefore read the flags even after this failure.
TEST(AviSdkArithmetic, WithoutAnEngineTheFlagsAreZero) {
    CS_AviAcsr owner;
    uint32_t f1 = 9, f2 = 9, f3 = 9;
    EXPECT_EQ(avi_sdk_GetMplsFlags(&owner, 5, &f1, &f2, &f3, nullptr), 0x8004u);
    EXPECT_EQ(f1 + f2 + f3, 0u);
    f1 = f2 = 9;
    EXPECT_EQ(avi_sdk_GetContentExtFlags(&owner, 5, 1, 1, &f1, &f2), 0x8004u);
    EXPECT_EQ(f1 + f2, 0u);
    const void* set = nullptr;
    EXPECT_EQ(avi_sdk_GetIndexSpecTable(&owner, 0, &set), 0x8004u);
    EXPECT_EQ(avi_sdk_UpdateMplsItems(&owner, 5, kTime, 1, 1), 0x8004u);
}

// An index initialised from the movie set's template in a sandbox file, the index object
// of a repairer made by hand as the owner's engine.
class AviSdkRegistrar : public AviFolderCase {
protected:
    // The order matters. The repairer is zeroed before its owner is set and before it is
    // initialised, the engines are attached before NewAVIndex, which needs them to place the index
    // object in the repairer, and the template set is fetched before InitAVIndex takes it. A fatal
    // failure here skips the test body, but TearDown still runs.
    void SetUp() override {
        AviFolderCase::SetUp();
        std::memset(&repairer_, 0, sizeof repairer_);
        repairer_.owner = &owner_;
        const uint8_t support[6] = {1, 1, 1, 0, 1, 1};
        avi_repair_Init(&repairer_, nullptr, support, "/card", '/', nullptr);
        avi_SdkEngines e;
        e.repairer = &repairer_;
        ASSERT_EQ(avi_sdk_SetEngines(&owner_, &e), 0u);
        ASSERT_EQ(avi_sdk_NewAVIndex(&owner_), 0u);
        const void* set = nullptr;
        ASSERT_EQ(avi_sdk_GetIndexSpecTable(&owner_, 0, &set), 0u);
        movies_ = static_cast<const qmf_AviDefaultParams*>(set);
        ASSERT_EQ(avi_sdk_InitAVIndex(&owner_, open_new("prop"), open_new("thumb"), kTime, kZone, kZone, 7,
                                      "CAMERA INDEX 001", 0, movies_),
                  0u);
    }
    // The index is deleted while the engines are still attached, since the wrapper reaches it
    // through them. The member is then cleared by hand, the engines are detached, and the base
    // fixture ends last.
    void TearDown() override {
        avi_sdk_DeleteAVIndex(&owner_);
        repairer_.index = nullptr;
        avi_sdk_SetEngines(&owner_, nullptr);
        AviFolderCase::TearDown();
    }
    // Read from the repairer at every call, because some tests delete the index and make a new
    // one. A pointer kept from before would refer to the deleted object.
    qmf_AviIndex* index() { return repairer_.index; }
    // The owner reaches the repairer through its engines and the repairer points back at the
    // owner, so both are fixture members and outlive every wrapper call, TearDown's included.
    CS_AviAcsr owner_;
    avi_AVIndexRepairer repairer_;
    const qmf_AviDefaultParams* movies_ = nullptr;
};

TEST_F(AviSdkRegistrar, AnIndexIsInitialisedFromATemplateWithItsNameAndFolders) {
    // The label is exactly 16 characters, so the zeroed seventeenth byte is what ends the string
    // for the comparison.
    uint8_t name[17] = {};
    ASSERT_EQ(avi_sdk_GetLastMovieFileName(&owner_, name), 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(name), "CAMERA INDEX 001");
    qmf_AviEntryId root = 0;
    uint32_t folders = 0, lists = 0;
    ASSERT_EQ(qmf_AviApi_GetRootEntry(index(), &root), 0u);
    EXPECT_EQ(root, 1u);
    ASSERT_EQ(qmf_AviApi_GetChildFolderCount(index(), root, &folders), 0u);
    EXPECT_EQ(folders, 1u) << "the folder of the category folders";
    ASSERT_EQ(qmf_AviApi_GetChildPlayListFolderCount(index(), root, &lists), 0u);
    EXPECT_EQ(lists, 1u) << "the play-list folders beside it";
    // Without the files the initialiser's failure comes back converted.
    avi_sdk_DeleteAVIndex(&owner_);
    ASSERT_EQ(avi_sdk_NewAVIndex(&owner_), 0u);
    // Only the range of the converted code is checked below, so the test doesn't depend on which
    // failure the initialiser meets first.
    const uint32_t r = avi_sdk_InitAVIndex(&owner_, nullptr, nullptr, kTime, kZone, kZone, 7, "X", 0, movies_);
    EXPECT_GE(r, 0x8001u);
    EXPECT_LE(r, 0x8028u);
}

// The date folder of a date-time record's local day, under the folder that holds the date
// folders: found for a time of the same local day in the record's zone, not for the next
// day; the variant judges the day in the index's default zone (here 540, as the index was
// made).
TEST_F(AviSdkRegistrar, TheDateEntryOfARecordsLocalDayIsFoundInItsZoneOrTheIndexs) {
    qmf_AviEntryId root = 0, top = 0, day = 0;
    ASSERT_EQ(qmf_AviApi_GetRootEntry(index(), &root), 0u);
    ASSERT_EQ(qmf_AviApi_GetChildFolderList(index(), root, 0, 1, &top), 0u);
    // 2026-12-18 09:30:00 local at +09:00: 00:30 UTC (seconds since 1972).
    const qmf_AviDateTime utc{2026, 12, 18, 0, 30, 0};
    uint32_t seconds = 0;
    ASSERT_EQ(qmf_avi_DateToSecondsStrict(&utc, &seconds), 0u);
    // The folder is stored as a UTC instant plus a zone: 00:30 UTC with 540 minutes added is 09:30
    // on the 18th, and that local day is what the searches below must match.
    ASSERT_EQ(qmf_AviApi_AppendFolderEntry(index(), top, seconds, kQmfAviHoldsContents, 0, kZone, 1, &day), 0u);
    // The last two rows tell the two searches apart. 16:00 on the 18th in UTC keeps its written
    // day in the record's zone, but is the 19th at +09:00. 20:00 on the 17th at -05:00 is 01:00
    // UTC, so 10:00 on the 18th at +09:00. The folder's own instant seen from -05:00 is also the
    // 17th, yet the plain search must miss: the folder's day is not recomputed in the record's
    // zone.
    struct {
        CS_AviDateTime record;
        uint8_t found;   // in the record's zone
        uint8_t foundEx; // in the index's zone
    } cases[] = {
        {{540, 2026, 12, 18, 23, 59, 59}, 1, 1},
        {{540, 2026, 12, 18, 0, 0, 0}, 1, 1},
        {{540, 2026, 12, 19, 0, 0, 0}, 0, 0},
        {{0, 2026, 12, 18, 10, 0, 0}, 1, 1},     // 19:00 at +09:00, the same day there
        {{0, 2026, 12, 18, 16, 0, 0}, 1, 0},     // the 18th in UTC, 01:00 of the 19th at +09:00
        {{-300, 2026, 12, 17, 20, 0, 0}, 0, 1},  // the 17th at -05:00 is the 18th at +09:00
    };
    for (const auto& c : cases) {
        uint8_t found = 9, foundEx = 9;
        EXPECT_EQ(avi_sdk_FindDateEntry(&owner_, &c.record, top, &found), 0u);
        EXPECT_EQ(found, c.found) << c.record.day << " " << int(c.record.hour) << " " << c.record.timeZone;
        EXPECT_EQ(avi_sdk_FindDateEntryEx(&owner_, 1, &c.record, top, &foundEx), 0u);
        EXPECT_EQ(foundEx, c.foundEx) << c.record.day << " " << int(c.record.hour) << " " << c.record.timeZone;
        EXPECT_EQ(avi_sdk_FindDateEntryEx(&owner_, 0, &c.record, top, &foundEx), 0u);
        EXPECT_EQ(foundEx, c.found) << "flag 0: the record's own zone, as FindDateEntry";
    }
    // An invalid record is an error, unlike a day without a folder, which returns 0 with the flag
    // at 0. The flag is cleared here too.
    const CS_AviDateTime bad{540, 2026, 13, 1, 0, 0, 0};
    uint8_t found = 9;
    EXPECT_EQ(avi_sdk_FindDateEntry(&owner_, &bad, top, &found), 0x8006u) << "a month out of range";
    EXPECT_EQ(found, 0u);
}

TEST_F(AviSdkRegistrar, TheAgentsTemplateWriterAndManagedFlagsAreTheInitialiserAndTheOptionBits) {
    // A fresh object written through the agent's names: the file identifier is the label,
    // the managed flags the option word's bits 27-31, the owner id the creator's.
    avi_sdk_DeleteAVIndex(&owner_);
    ASSERT_EQ(avi_sdk_NewAVIndex(&owner_), 0u);
    // Sixteen characters and a terminator. It is read back below into a 16-byte buffer with no
    // room for a terminator, hence memcmp instead of a string comparison.
    const uint8_t fileId[17] = "AVID0123456789AB";
    ASSERT_EQ(avi_sdk_WriteIndexTemplate(&owner_, open_new("prop2"), open_new("thumb2"), kTime, kZone, kZone, 9,
                                         fileId, 0x28000000u, movies_),
              0u);
    uint16_t creator = 0;
    uint8_t name[16] = {};
    ASSERT_EQ(avi_sdk_GetLastMovieFileName(&owner_, name), 0u);
    EXPECT_EQ(std::memcmp(name, fileId, 16), 0);
    ASSERT_EQ(qmf_AviApi_GetCreatorOwnerId(index(), &creator), 0u);
    EXPECT_EQ(creator, 9u);
    uint32_t flags = 0;
    ASSERT_EQ(avi_sdk_GetManagedContCateFlags(&owner_, &flags), 0u);
    EXPECT_EQ(flags, 0x28000000u);
    // Bit 0 is set on purpose to show that it is dropped: 0xF8000001 masked to bits 27-31 reads
    // back as 0xF8000000. The earlier 0x28000000 is bits 27 and 29, inside the mask, so it came
    // back unchanged.
    ASSERT_EQ(avi_sdk_SetManagedFlags(&owner_, 0xF8000001u), 0u);
    ASSERT_EQ(avi_sdk_GetManagedContCateFlags(&owner_, &flags), 0u);
    EXPECT_EQ(flags, 0xF8000000u) << "only the high five bits";
    qmf_AviEntryId root = 0;
    uint32_t folders = 0;
    ASSERT_EQ(qmf_AviApi_GetRootEntry(index(), &root), 0u);
    ASSERT_EQ(qmf_AviApi_GetChildFolderCount(index(), root, &folders), 0u);
    EXPECT_EQ(folders, 1u);
    // Without the files the initialiser fails.
    EXPECT_NE(avi_sdk_WriteIndexTemplate(&owner_, nullptr, nullptr, kTime, kZone, kZone, 9, fileId, 0, movies_), 0u);
    avi_sdk_DeleteAVIndex(&owner_);
    repairer_.index = nullptr;  // as the engine clears its member
    EXPECT_EQ(avi_sdk_SetManagedFlags(&owner_, 0), 0x8004u) << "no index object";
    // Gives TearDown an index object to delete again.
    ASSERT_EQ(avi_sdk_NewAVIndex(&owner_), 0u);
}

TEST_F(AviSdkRegistrar, TheTemplatesAndTheTimeConversionsByTable) {
    // The wrapper's selectors count from 0 and the registrar's kinds from 1, so selectors 0 and 1
    // must yield the very same pointers as kinds 1 and 2. Selectors 2 and 3 return 0x8006 with a
    // null set.
    const qmf_AviDefaultParams* want[2] = {};
    ASSERT_EQ(qmf_AviApi_GetDefaultParams(index(), 1, &want[0]), 0u);
    ASSERT_EQ(qmf_AviApi_GetDefaultParams(index(), 2, &want[1]), 0u);
    for (uint32_t selector = 0; selector < 4; ++selector) {
        const void* set = nullptr;
        EXPECT_EQ(avi_sdk_GetIndexSpecTable(&owner_, selector, &set), selector < 2 ? 0u : 0x8006u) << selector;
        EXPECT_EQ(set, selector < 2 ? want[selector] : nullptr) << selector;
    }
    // With the flag set and a known frame period, ticks are whole frames: 1000 ms is 90000 ticks,
    // 29.97 periods of 3003, so 30 frames or 90090. The way back must give 1000, not 90090 / 90 =
    // 1001, so both directions need the same flag and duration. A period of 3600 divides evenly:
    // 1040 ms is 26 frames, 93600. Otherwise it is 90 ticks per millisecond, and the last row,
    // 0x59:FFFFFFA6, needs the high half.
    struct {
        uint32_t flag, duration, milliseconds;
        uint64_t ticks;
        uint32_t back;
    } times[] = {
        {1, 3003, 1000, 90090, 1000},  // whole frames of 30000/1001, rounded up
        {1, 3600, 1000, 90000, 1000},  // of 25
        {1, 3600, 1040, 93600, 1040},
        {0, 3003, 1000, 90000, 1000},  // plain 90 kHz
        {1, 1234, 1000, 90000, 1000},  // no such frame period
        {0, 0, 0xFFFFFFFF, 0xFFFFFFFFull * 90, 0xFFFFFFFF},
    };
    for (const auto& t : times) {
        uint32_t high = 9, low = 9, ms = 9;
        ASSERT_EQ(avi_sdk_CalcTimeA(&owner_, t.flag, t.duration, t.milliseconds, &high, &low), 0u);
        EXPECT_EQ((uint64_t{high} << 32) | low, t.ticks) << t.milliseconds << " at " << t.duration;
        ASSERT_EQ(avi_sdk_CalcTimeB(&owner_, t.flag, t.duration, high, low, &ms), 0u);
        EXPECT_EQ(ms, t.back) << t.milliseconds << " at " << t.duration;
    }
}

// The steps build on each other: the play list must exist before it is stated or marked, the clip
// before it is listed or given times, and the emptying comes last because the final call depends
// on it.
TEST_F(AviSdkRegistrar, APlayListIsPreparedStatedMarkedGivenAClipEmptiedAndLeft) {
    qmf_AviEntryId pl = 0;
    ASSERT_EQ(avi_sdk_NewMpls(&owner_, 1, kTime + 1, kZone, movies_, 1, 1, &pl), 0u);
    ASSERT_NE(pl, 0u);
    uint32_t items = 9, header = 9, current = 9;
    qmf_AviPlayListStateRecord state{};
    ASSERT_EQ(avi_sdk_GetMplsFlags(&owner_, pl, &items, &header, &current, &state), 0u);
    EXPECT_EQ(items + header + current, 0u) << "a bare body";
    EXPECT_EQ(avi_sdk_GetMplsFlags(&owner_, 1, &items, &header, &current, &state), 0x8014u) << "the root";

    qmf_AviPlayListStateRecord st{};
    st.value = 55;
    st.valueE = 300;
    st.info.e = 1234;
    // Stating the record turns on both the header and the current flag, and the values come back
    // through the same call that reports the flags. The item flag stays a separate matter until a
    // clip is added.
    ASSERT_EQ(avi_sdk_SetMplsInfoB(&owner_, pl, &st), 0u);
    ASSERT_EQ(avi_sdk_GetMplsFlags(&owner_, pl, &items, &header, &current, &state), 0u);
    EXPECT_EQ(header, 1u);
    EXPECT_EQ(current, 1u);
    EXPECT_TRUE(state.value == 55 && state.valueE == 300 && state.info.e == 1234);

    const qmf_AviPlayListMark mark{0, 1, 1, 0, 1, 1, 0, {1, 2, 3}};
    uint32_t id = 0;
    ASSERT_EQ(avi_sdk_SetMplsRecord(&owner_, pl, &mark, &id), 0u);
    qmf_AviPlayListMark a{}, b{};
    // Used here to read: the id handed out by SetMplsRecord selects the mark, which comes back in
    // the first output with that id in its value and its details intact.
    ASSERT_EQ(avi_sdk_UpdateMplsRange(&owner_, pl, id, 0, &a, &b), 0u);
    EXPECT_EQ(a.value, id);
    EXPECT_EQ(a.detail[2], 3u);

    // A clip of the MPLS folder listed into the play list, then taken out of every body.
    qmf_AviEntryId root = 0, top = 0, clip = 0;
    ASSERT_EQ(qmf_AviApi_GetRootEntry(index(), &root), 0u);
    ASSERT_EQ(qmf_AviApi_GetChildFolderList(index(), root, 0, 1, &top), 0u);
    uint32_t n = 0;
    ASSERT_EQ(qmf_AviApi_GetChildFolderCount(index(), top, &n), 0u);
    // Sized from the count first, since the list call fills a caller's buffer. The last category
    // folder is the one the clip goes into, so this relies on the template having made at least
    // one.
    std::vector<qmf_AviEntryId> categories(n);
    ASSERT_EQ(qmf_AviApi_GetChildFolderList(index(), top, 0, n, categories.data()), 0u);
    ASSERT_EQ(qmf_AviApi_AppendMovieContentEntrySimple(index(), categories.back(), kTime, kTime, kTime, 0, 0,
                                                       kQmfAviNoUserCode, 1, &clip),
              0u);
    qmf_AviPlayListDescription description{};
    description.item.enabled = 1;
    description.end[4] = 90;
    uint32_t itemId = 0;
    ASSERT_EQ(avi_sdk_AddMplsItem(&owner_, pl, clip, kTime + 2, &description, &itemId), 0u);
    qmf_AviPlayListItemDetail detail{};
    ASSERT_EQ(avi_sdk_GetMplsListB(&owner_, pl, 0, &detail), 0u);
    EXPECT_EQ(detail.entry, clip);
    ASSERT_EQ(avi_sdk_GetMplsFlags(&owner_, pl, &items, &header, &current, &state), 0u);
    EXPECT_EQ(items, 1u);
    uint32_t total = 9;
    // The clip just listed sets the item flag but is not counted here. Only the pairs appended
    // below are, and each call adds one instead of replacing the last, so two calls give 2.
    ASSERT_EQ(avi_sdk_GetMplsTotalMarkCount(&owner_, pl, &total), 0u);
    EXPECT_EQ(total, 0u) << "no sub-items of the second form";
    for (const qmf_AviPlayListPair p : {qmf_AviPlayListPair{11, 21}, qmf_AviPlayListPair{12, 22}})
        ASSERT_EQ(avi_sdk_SetMplsValueA(&owner_, pl, &p, &id), 0u);
    ASSERT_EQ(avi_sdk_GetMplsTotalMarkCount(&owner_, pl, &total), 0u);
    EXPECT_EQ(total, 2u) << "two of the second form appended";

    // The clip's reference times: in position order while current, up to the limit.
    qmf_AviContentTimeRecord at{};
    for (uint8_t p : {30, 10}) {
        at.position[4] = p;
        at.extra = p;
        ASSERT_EQ(avi_sdk_SetContentExtData(&owner_, clip, kTime, 7, &at), 0u);
    }
    uint32_t ok = 9, used = 9;
    // The first flag needs room under the limit and a matching value. Two times are stored with
    // value 7: 2 is below 5, so it is 1; 2 is not below 2, so it is 0; with value 8 it is 0
    // whatever the room.
    ASSERT_EQ(avi_sdk_GetContentExtFlags(&owner_, clip, 5, 7, &ok, &used), 0u);
    EXPECT_EQ(ok, 1u);
    EXPECT_EQ(used, 1u);
    ASSERT_EQ(avi_sdk_GetContentExtFlags(&owner_, clip, 2, 7, &ok, &used), 0u);
    EXPECT_EQ(ok, 0u) << "two times reach a limit of two";
    ASSERT_EQ(avi_sdk_GetContentExtFlags(&owner_, clip, 5, 8, &ok, &used), 0u);
    EXPECT_EQ(ok, 0u) << "another value";

    ASSERT_EQ(avi_sdk_RemoveContentFromPlayLists(&owner_, clip, kTime + 3), 0u);
    // Cleared so that the clip's id from the earlier read can't linger. Reading position 0 still
    // succeeds after the removal, so a zero entry, not an error code, tells that the clip is gone.
    detail = {};
    ASSERT_EQ(avi_sdk_GetMplsListB(&owner_, pl, 0, &detail), 0u);
    EXPECT_EQ(detail.entry, 0u) << "the sub-item naming the clip is gone";

    ASSERT_EQ(avi_sdk_UpdateMplsItems(&owner_, pl, kTime + 4, 1, 1), 0u);
    ASSERT_EQ(avi_sdk_GetMplsFlags(&owner_, pl, &items, &header, &current, &state), 0u);
    EXPECT_EQ(items, 0u) << "emptied";
    qmf_AviEntryId again = 0;
    // NewMpls can hand back an existing play list: once emptied, the earlier one is returned under
    // its old id. A caller can't take the returned id as proof of a new entry.
    ASSERT_EQ(avi_sdk_NewMpls(&owner_, 1, kTime + 5, kZone, movies_, 1, 1, &again), 0u);
    EXPECT_EQ(again, pl) << "the same play list made ready again";
}

}  // namespace sdk_registrar_test
