// The AVCHD content-copy filters over the database's API and an AV-index control of the
// case's own: the GPS entries and marks of a content cut to the transfer record, the last
// content ending the copy, the conversion of the database's codes, and a copy through the
// three filters with its registration at the destination and a refused content that stops
// both thread filters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ifo/framework/ifo_framework.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "mpr/avimmgr/avi_ctrl.h"
#include "mpr/filter/copy/hdavc_content_copy.h"
#include "mpr/utils/mpr_util_lock.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"

namespace {

using Transfer = HdAvcContentTransfer;

// One content as the database describes it.
struct ScriptContent {
    UInt32 items = 0;
    bool gpsPresent = false;
    UInt32 gpsCount = 0, gpsValue = 0;
    UInt32 marks = 0, markValue = 0;
    UInt32 result = 0;  // of GetNextDubbingContentInfo
    UInt32 gpsListResult = 0;
};

// next moves on only when a content is handed out, so it is both the index of the content to come
// and the number already given. A case that reuses the database has to set it back to 0.
struct ContentScript {
    std::vector<ScriptContent> contents;
    size_t next = 0;
    std::vector<UInt32> gpsAsked, marksAsked;  // the counts the lists were asked for
};
// The sequence factory takes nothing but a type, so the sequences reach the running case's script
// through this pointer. SetUp sets it before the database is built, and TearDown clears it after
// the database is deleted.
ContentScript* g_script = nullptr;

// A byte that tells the list, the entry and the byte apart.
UInt8 mark_byte(UInt32 list, UInt32 entry, UInt32 byte) { return static_cast<UInt8>(list * 61 + entry * 7 + byte); }

class ContentSequence : public hdAvcIfo_Sequence {
public:
    explicit ContentSequence(UInt32 type) : hdAvcIfo_Sequence(type) {}
    UInt32 GetNextDubbingContentInfo(void* out, void*) override {
        auto* r = static_cast<HdAvcContentCopyRecord*>(out);
        // Asking past the end of the script gives a code that ConvErr turns into 0x89001103.
        if (g_script->next >= g_script->contents.size()) return 0xa0100006;
        const size_t i = g_script->next;
        const ScriptContent& c = g_script->contents[i];
        // A refusal leaves before next moves and before the record is touched, so asking again
        // meets the same refusal.
        if (c.result != 0) return c.result;
        ++g_script->next;
        // The id is the index plus one. Current() takes the one off again, so an entry with
        // contentId 0 would index outside the contents.
        r->entry = {0, 3, static_cast<UInt32>(i + 1)};
        // Compared after next has moved on: with two contents the first call sees 1 against 2 and
        // gives 0, the second sees 2 against 2 and gives 1.
        r->last = g_script->next == g_script->contents.size() ? 1 : 0;
        r->dubbingMode = 3;
        std::memset(r->copyInfo, 0x11, sizeof r->copyInfo);
        std::memset(r->copyInfo2, 0x22, sizeof r->copyInfo2);
        // The item count sits at byte 44 of copyInfo2, so it has to be written after the fill with
        // 0x22, which would otherwise overwrite it.
        std::memcpy(r->copyInfo2 + 44, &c.items, 4);
        r->dstPlayList = 7;
        r->dstMark = static_cast<UInt32>(i);
        r->dstPlayListDuration = 0x123456789ULL;
        std::memset(r->copyInfo3, 0x33, sizeof r->copyInfo3);
        r->copyInfo4 = 0x44;
        // Written through the pointer the caller left in the record, and for all the scripted
        // items: 150 items fill 3000 bytes. The cut to a hundred is left to the reader, and the
        // caller's area must be large enough.
        for (UInt32 k = 0; k < c.items * Transfer::kItemBytes; ++k) r->workArea[k] = mark_byte(0, k / 20, k % 20);
        return 0;
    }
    const ScriptContent& Current(const pub_EntryId::EntryId* entry) const { return g_script->contents[entry->contentId - 1]; }
    UInt32 GetGpsComInfo(const pub_EntryId::EntryId* entry, void* info) override {
        auto* g = static_cast<HdAvcGpsComInfo*>(info);
        const ScriptContent& c = Current(entry);
        // count and value are handed over even when present is 0, so a reader that skipped the
        // flag would pick up the 7 and 9 of the first case's second content.
        g->present = c.gpsPresent ? 1 : 0;
        g->count = c.gpsCount;
        g->value = c.gpsValue;
        std::memset(g->common, 0x55, sizeof g->common);
        return 0;
    }
    UInt32 GetGpsInfoList(const pub_EntryId::EntryId* entry, UInt32, UInt32 max, void* list, UInt32* count) override {
        // Noted before the result is looked at, so a refused list still counts as asked for.
        g_script->gpsAsked.push_back(max);
        const ScriptContent& c = Current(entry);
        if (c.gpsListResult != 0) return c.gpsListResult;
        *count = std::min(max, c.gpsCount);
        auto* bytes = static_cast<UInt8*>(list);
        for (UInt32 e = 0; e < *count; ++e)
            for (UInt32 b = 0; b < Transfer::kGpsBytes; ++b) bytes[e * Transfer::kGpsBytes + b] = mark_byte(1, e, b);
        return 0;
    }
    UInt32 GetMarkingComInfo(const pub_EntryId::EntryId* entry, void* info) override {
        auto* m = static_cast<HdAvcMarkingComInfo*>(info);
        m->count = Current(entry).marks;
        m->value = Current(entry).markValue;
        return 0;
    }
    UInt32 GetMarkingList(const pub_EntryId::EntryId* entry, UInt32, UInt32 max, void* list, UInt32* count) override {
        // The limit is recorded next to a count that is cut to it: 120 marks asked for with a
        // limit of 100 give 100 entries.
        g_script->marksAsked.push_back(max);
        *count = std::min(max, Current(entry).marks);
        auto* bytes = static_cast<UInt8*>(list);
        for (UInt32 e = 0; e < *count; ++e)
            for (UInt32 b = 0; b < Transfer::kMarkingBytes; ++b) bytes[e * Transfer::kMarkingBytes + b] = mark_byte(2, e, b);
        return 0;
    }
};

hdAvcIfo_dummySequence* make_content_sequence(UInt32 type) { return new ContentSequence(type); }

// The destination's AV index: takes what it is given, or refuses the AVCHD registration as
// this system's index does.
class DestinationAvi : public AviCtrl {
public:
    // When false, the AVCHD registration goes on to AviCtrl's own method and leaves no line in
    // calls. The other registrations are taken either way.
    bool acceptAvcHd = true;
    // One line for each call that is taken, so a single comparison checks the order, the main
    // arguments and the absence of other calls. No lock guards it: a case reads it only after an
    // event has shown that the writer is done.
    std::vector<std::string> calls;
    UInt32 playList = 0, mark = 0, value = 0;
    UInt64 duration = 0;
    UInt8 firstItemByte = 0;
    // The parameter hides the member of the same name. The member value that the cases read is set
    // by RegisterAvcHdDubbingContent alone.
    UInt32 DubbingContentRegisterStart(UInt32 mode, UInt32 value) override {
        calls.push_back("start " + std::to_string(mode) + " " + std::to_string(value));
        return 0;
    }
    UInt32 RegisterAvcHdDubbingContent(UInt32 pl, UInt32 mk, UInt64 d, const void*, const void* copyInfo, const void*,
                                       const void* items, UInt32 v) override {
        if (!acceptAvcHd) return AviCtrl::RegisterAvcHdDubbingContent(pl, mk, d, nullptr, copyInfo, nullptr, items, v);
        calls.push_back("avchd");
        playList = pl;
        mark = mk;
        duration = d;
        value = v;
        // Read without a check, so a content registered here needs an item area of at least one
        // byte.
        firstItemByte = *static_cast<const UInt8*>(items);
        return 0;
    }
    UInt32 RegisterGpsInfoListDubbing(UInt32, const void*, const void* header, const void*, const void* entries) override {
        UInt32 n = 0;
        // The entry count is the second 32-bit word of the header. It is copied out because the
        // untyped pointer promises no alignment.
        std::memcpy(&n, static_cast<const UInt8*>(header) + 4, 4);
        calls.push_back("gps " + std::to_string(n) + " " + std::to_string(*static_cast<const UInt8*>(entries)));
        return 0;
    }
    UInt32 RegisterMarkingInfoListDubbing(UInt32, const void* reg, const void* header, const void*) override {
        UInt32 n = 0, playList = 0;
        std::memcpy(&n, static_cast<const UInt8*>(header) + 4, 4);
        // The first word of the registration is the playlist given for the content, which ties the
        // marks to the 7 the database handed out.
        std::memcpy(&playList, reg, 4);
        calls.push_back("marks " + std::to_string(n) + " of " + std::to_string(playList));
        return 0;
    }
    UInt32 SetDubbingBasicThumbnailData(UInt32, const void*, UInt32, const void*) override {
        calls.push_back("thumbnail");
        return 0;
    }
    UInt32 DubbingContentComplete(UInt8 end, UInt32) override {
        calls.push_back("complete " + std::to_string(end));
        return 0;
    }
};

// Events of the reader (id 0) and the writer (id 1), in order.
class CopyEvents {
public:
    // Runs on the filters' threads while the case waits in Wait, hence the lock around the list.
    // param must hold at least 4 bytes; the second word stays 0 when fewer than 8 are given.
    static Int32 Receive(unsigned long id, unsigned long event, void* param, unsigned long size, bool, void* context) {
        auto* self = static_cast<CopyEvents*>(context);
        UInt32 word[2] = {0, 0};
        std::memcpy(word, param, size >= 8 ? 8 : 4);
        self->m_mutex.lock();
        self->m_records.push_back({static_cast<UInt32>(id), static_cast<UInt32>(event), word[0], word[1]});
        self->m_cond.broadcast();
        self->m_mutex.unlock();
        return 1;
    }
    struct Record {
        UInt32 id, event, word0, word1;
    };
    // The first record of the filter's event, waited for on machine time.
    bool Wait(UInt32 id, UInt32 event, Record* out) {
        // The deadline is worked out once, before the loop, so that wake-ups by other events do
        // not lengthen the wait.
        timespec deadline{};
        MprUtil_GetAbsTime(60000, &deadline);
        m_mutex.lock();
        bool found = false;
        for (;;) {
            // Records are not removed, and the scan starts with the oldest. An event that came
            // before the call is therefore found, but a second Wait for the same id and event
            // returns the first record again. Wait for a different event when a filter is run
            // twice.
            for (const Record& r : m_records)
                if (!found && r.id == id && r.event == event) {
                    *out = r;
                    found = true;
                }
            if (found || MprUtil_CondWaitUntil(&m_cond, &m_mutex, 60000, deadline) == MPRUTIL_ETIMEDOUT) break;
        }
        m_mutex.unlock();
        return found;
    }

private:
    sys::Mutex m_mutex;
    sys::CondVar m_cond;
    std::vector<Record> m_records;
};

class HdAvcContentCopy : public ::testing::Test {
protected:
    void SetUp() override {
        g_script = &script;
        hdAvcIfo_If::Init();
        // The check keeps a list that an earlier case in the same process has already added.
        if (!InsList::HasInstanceList(hdavc::kInsListKind)) InsList::AddInstanceList(hdavc::kInsListKind);
        // The factory is set around the construction alone: this database gets ContentSequence
        // objects, and nothing built later does by accident.
        hdAvcIfo_If::mp_makeSequence = make_content_sequence;
        database = new hdAvcIfo_If(nullptr, 2);
        hdAvcIfo_If::mp_makeSequence = nullptr;
        work.assign(HdAvcContentCopyReaderFilter::kWorkAreaSize, 0);
        // The reader is given the address of the database member rather than its value, so the
        // fixture must outlive the reader's use of it.
        ASSERT_EQ(reader.SetInitParam({&database, work.data(), static_cast<UInt32>(work.size())}), 0u);
        transfer = std::make_unique<Transfer>();
    }
    void TearDown() override {
        delete database;
        g_script = nullptr;
    }

    // A machine of its own before the reader's thread starts, on virtual time.
    struct FreshMachine {
        FreshMachine() { testkit::fresh_machine("hdavc-content-copy"); }
    } machine;
    // Members are built in the order they are declared, so this has to stay below machine and
    // above reader: the machine exists first, then this thread is attached, then the filter is
    // made.
    sys::AttachThread attached;
    ContentScript script;
    hdAvcIfo_If* database = nullptr;
    std::vector<UInt8> work;
    HdAvcContentCopyReaderFilter reader{60};
    std::unique_ptr<Transfer> transfer;
    std::vector<UInt8> thumbnailSlot = std::vector<UInt8>(ContentCopyRecord::kThumbnailInfoSize);
    UInt8* thumbnail = thumbnailSlot.data();
};

}  // namespace

// Two contents go through one transfer record. The first exceeds the limits for GPS entries and
// marks, the second the limit for items, and both calls are made directly on the case's thread
// without running the filter.
TEST_F(HdAvcContentCopy, ManyGpsEntriesAndMarksGiveTheFirstOnesAndTheLastContentEndsTheReading) {
    ScriptContent first;
    first.items = 3;
    first.gpsPresent = true;
    first.gpsCount = 5000;
    first.gpsValue = 0x99;
    first.marks = 120;
    first.markValue = 0x77;
    ScriptContent second;
    second.items = 150;  // more than the item area holds
    second.gpsCount = 7;  // not present: neither count nor value counts
    second.gpsValue = 9;
    second.marks = 2;
    script.contents = {first, second};

    // Neither the 9 nor the thumbnail's 1 is an expected result, so the checks below show that the
    // call wrote both.
    UInt8 last = 9;
    thumbnail[0] = 1;
    ASSERT_EQ(reader.GetNextDubbingInfo(transfer.get(), thumbnail, &last), 0u);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(thumbnail[0], 0) << "no thumbnail unless the database gives one";
    EXPECT_EQ(transfer->kind, 0u);
    EXPECT_EQ(transfer->dubbingMode, 3u);
    EXPECT_EQ(transfer->gpsPresent, 1);
    EXPECT_EQ(transfer->gpsCount, 4680u);
    EXPECT_EQ(transfer->gpsValue, 0x99u);
    EXPECT_EQ(transfer->markingCount, 100u);
    EXPECT_EQ(transfer->markingValue, 0x77u);
    // The list was asked for 4680 entries and not 5000, so the cut is made in the request, before
    // anything is written to the record's array.
    EXPECT_EQ(script.gpsAsked, std::vector<UInt32>{4680});
    EXPECT_EQ(script.marksAsked, std::vector<UInt32>{100});
    // Three items of 20 bytes end at index 59, where entry 2 and byte 19 give 2 * 7 + 19 = 33.
    EXPECT_EQ(transfer->items[59], mark_byte(0, 2, 19)) << "three items";
    EXPECT_EQ(transfer->items[60], 0) << "nothing after the items";
    EXPECT_EQ(transfer->gps[0][0], mark_byte(1, 0, 0));
    // The last entry kept. 61 + 4679 * 7 + 135 is 32949, which is 181 in a byte.
    EXPECT_EQ(transfer->gps[4679][135], mark_byte(1, 4679, 135));
    EXPECT_EQ(transfer->markings[99][15], mark_byte(2, 99, 15));
    EXPECT_EQ(transfer->gpsCommon[0], 0x55);
    EXPECT_EQ(transfer->copyInfo[71], 0x11);
    EXPECT_EQ(transfer->copyInfo2[0], 0x22);
    EXPECT_EQ(transfer->copyInfo3[15], 0x33);
    EXPECT_EQ(transfer->copyInfo4, 0x44u);
    EXPECT_EQ(transfer->dstPlayList, 7u);
    EXPECT_EQ(transfer->dstPlayListDuration, 0x123456789ULL);

    // The same record is used again, still holding the first content's 4680 entries and 0x99. The
    // zeros below show that the reader resets what a content without GPS information does not
    // fill.
    ASSERT_EQ(reader.GetNextDubbingInfo(transfer.get(), thumbnail, &last), 0u);
    EXPECT_EQ(last, 1);
    EXPECT_EQ(transfer->kind, 1u);
    EXPECT_EQ(transfer->gpsPresent, 0);
    EXPECT_EQ(transfer->gpsCount, 0u);
    EXPECT_EQ(transfer->gpsValue, 0u);
    EXPECT_EQ(script.gpsAsked.size(), 1u) << "no GPS list without GPS information";
    EXPECT_EQ(transfer->markingCount, 2u);
    EXPECT_EQ(transfer->dstMark, 1u);
    // 150 items are cut to 100, or 2000 bytes, so index 1999 is the last one filled: 99 * 7 + 19
    // is 712, which is 200 in a byte.
    EXPECT_EQ(transfer->items[1999], mark_byte(0, 99, 19)) << "a hundred items at most";
}

TEST_F(HdAvcContentCopy, DatabaseCodesConvertByTheTableAndOthersToTheCallsDefault) {
    // In the listed rows the expected code differs from the fallback, so a missing table entry
    // shows up. 0xa0100001 shares its upper half with the listed 0xa0100006 and still gets the
    // fallback: the whole code is matched.
    const struct {
        UInt32 code, fallback, expected;
    } cases[] = {
        {0, 0x89001001, 0},
        {0xa0100006, 0x89001001, 0x89001103},
        {0xa0200001, 0x89001002, 0x89001101},
        {0xa0400001, 0x89001001, 0x89001102},
        {0xa0400002, 0x89001001, 0x89001108},
        {0xa0400003, 0x89001001, 0x8900110d},
        {0xa0400006, 0x89001001, 0x8900110c},
        {0xa0400007, 0x89001001, 0x8900110a},
        {0xa0400008, 0x89001001, 0x8900110b},
        {0xa0800001, 0x89001005, 0x89001005},
        {0xa0100001, 0x89001003, 0x89001003},
    };
    for (const auto& c : cases) EXPECT_EQ(reader.ConvErr(c.code, c.fallback), c.expected) << std::hex << c.code;
}

TEST_F(HdAvcContentCopy, TheFiltersRegisterEachContentAndARefusedOneStopsBoth) {
    ScriptContent c;
    c.items = 1;
    ScriptContent withLists = c;
    withLists.gpsPresent = true;
    withLists.gpsCount = 2;
    withLists.marks = 3;
    script.contents = {c, withLists};
    // The area, the buffer, the index and the events are declared ahead of the inner block, so
    // they outlive the writer whose thread uses them.
    std::vector<UInt8> area(BaseContentCopyBufferFilter::kAreaSize);
    HdAvcContentCopyBufferFilter buffer;
    BaseContentCopyBufferFilter::ContentInfoArea described{area.data(), static_cast<UInt32>(area.size())};
    ASSERT_EQ(buffer.SetContentInfoArea(&described), 0u);
    DestinationAvi avi;
    CopyEvents events;
    {
        HdAvcContentCopyWriterFilter writer(61);
        // Contents and thumbnails travel on separate plugs, each from the reader through the
        // buffer to the writer.
        ASSERT_EQ(writer.ConnectContentInfoInputPlug(buffer.GetContentInfoOutputPlug()), 0u);
        ASSERT_EQ(writer.ConnectThumbnailInfoInputPlug(buffer.GetThumbnailInfoOutputPlug()), 0u);
        ASSERT_EQ(reader.ConnectContentInfoOutputPlug(buffer.GetContentInfoInputPlug()), 0u);
        ASSERT_EQ(reader.ConnectThumbnailInfoOutputPlug(buffer.GetThumbnailInfoInputPlug()), 0u);
        reader.SetCallback(0, &CopyEvents::Receive, &events);
        writer.SetCallback(1, &CopyEvents::Receive, &events);
        EXPECT_EQ(writer.SetInitParam({nullptr}), BaseContentCopyWriterFilter::ER_NOT_INIT);
        CopyEvents::Record r{};
        // Control answers 0 although the run cannot succeed. The failure comes later as an event
        // that carries the command's own code, with the error in its first word.
        ASSERT_EQ(writer.Control(BaseContentCopyWriterFilter::CMD_RUN), 0u);
        ASSERT_TRUE(events.Wait(1, BaseContentCopyWriterFilter::CMD_RUN, &r));
        EXPECT_EQ(r.word0, BaseContentCopyWriterFilter::ER_NOT_INIT) << "no index yet";
        ASSERT_EQ(writer.SetInitParam({&avi}), 0u);
        // The failed run is stopped before the writer is run again with an index.
        ASSERT_EQ(writer.Control(BaseContentCopyWriterFilter::CMD_STOP), 0u);
        ASSERT_EQ(writer.Control(BaseContentCopyWriterFilter::CMD_RUN), 0u);
        ASSERT_EQ(reader.Control(BaseContentCopyReaderFilter::CMD_RUN), 0u);
        ASSERT_TRUE(events.Wait(0, BaseContentCopyReaderFilter::EVT_READ_END, &r));
        // Both ends are awaited before the index is looked at, since the writer's thread fills avi
        // without a lock.
        ASSERT_TRUE(events.Wait(1, BaseContentCopyWriterFilter::EVT_WRITE_END, &r));
        // One start and one completion enclose both contents. The first has no lists and gives
        // only "avchd"; the second adds "gps 2 61", 61 being the first byte of list 1, and its
        // three marks.
        EXPECT_EQ(avi.calls, (std::vector<std::string>{"start 2 3", "avchd", "avchd", "gps 2 " +
                                                       std::to_string(mark_byte(1, 0, 0)), "marks 3 of 7",
                                                       "complete 1"}))
            << "no thumbnail from this database";
        EXPECT_EQ(avi.playList, 7u);
        // The index keeps the values of its latest registration, so this is the second content's
        // mark.
        EXPECT_EQ(avi.mark, 1u);
        EXPECT_EQ(avi.duration, 0x123456789ULL);
        EXPECT_EQ(avi.value, 2u) << "the register mode";
        EXPECT_EQ(avi.firstItemByte, mark_byte(0, 0, 0));
        EXPECT_EQ(writer.Control(BaseContentCopyWriterFilter::CMD_STOP), 0u);

        // A content the database refuses: the reader reports the converted code, its error
        // record stops the writer, and the database is salvaged at its next load.
        ScriptContent refused;
        refused.result = 0xa0400002;
        script.contents = {c, refused};
        // The first run left next at 2. Without the reset the database would report the end of the
        // contents instead of the refusal.
        script.next = 0;
        avi.calls.clear();
        ASSERT_EQ(writer.Control(BaseContentCopyWriterFilter::CMD_RUN), 0u);
        ASSERT_EQ(reader.Control(BaseContentCopyReaderFilter::CMD_RUN), 0u);
        ASSERT_TRUE(events.Wait(0, BaseContentCopyReaderFilter::EVT_ERROR, &r));
        EXPECT_EQ(r.word0, 0x89001108u);
        ASSERT_TRUE(events.Wait(1, BaseContentCopyWriterFilter::EVT_ERROR, &r));
        EXPECT_EQ(r.word0, BaseContentCopyWriterFilter::ER_ERROR_RECORD);
        EXPECT_EQ(r.word1, 1u);
        // The content ahead of the refused one stays registered, and no completion follows it.
        EXPECT_EQ(avi.calls, (std::vector<std::string>{"start 2 3", "avchd"}));
        EXPECT_TRUE(hdAvcIfo_If::IsForceSalvageReset());
        // The reader belongs to the fixture and outlives buffer, avi and events, so its thread has
        // to end here, while they and the writer still exist.
        BaseThreadFilter::TerminateAll({&reader, &writer});
    }

    // This system's index takes no AVCHD content: the writer's default code.
    avi.acceptAvcHd = false;
    HdAvcContentCopyWriterFilter plainWriter(61);
    ASSERT_EQ(plainWriter.SetInitParam({&avi}), 0u);
    // This writer is neither connected nor run: the method is called directly, with the transfer
    // record as SetUp made it.
    BaseContentCopyWriterFilter::Registration registration{};
    EXPECT_EQ(plainWriter.RegisterDubbingContent(transfer.get(), &registration), 0x8A001002u);

    // A work area too small for a content's lists is refused before the database is asked.
    HdAvcContentCopyReaderFilter small(60);
    // SetInitParam accepts the 100 bytes; the size is refused only when a content is asked for.
    ASSERT_EQ(small.SetInitParam({&database, work.data(), 100}), 0u);
    UInt8 last = 9;
    EXPECT_EQ(small.GetNextDubbingInfo(transfer.get(), thumbnail, &last), HdAvcContentCopyReaderFilter::kErrNextContent);
}
