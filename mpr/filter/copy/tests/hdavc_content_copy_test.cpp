// The AVCHD content-copy stages over the database's API and an AV-index control of the
// case's own: the GPS entries and marks of a content cut to the transfer record, the last
// content ending the copy, the conversion of the database's codes, a refused content passed
// by the writer, and the registration at the destination.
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

struct ContentScript {
    std::vector<ScriptContent> contents;
    size_t next = 0;
    std::vector<UInt32> gpsAsked, marksAsked;  // the counts the lists were asked for
};
ContentScript* g_script = nullptr;

// A byte that tells the list, the entry and the byte apart.
UInt8 mark_byte(UInt32 list, UInt32 entry, UInt32 byte) { return static_cast<UInt8>(list * 61 + entry * 7 + byte); }

class ContentSequence : public hdAvcIfo_Sequence {
public:
    explicit ContentSequence(UInt32 type) : hdAvcIfo_Sequence(type) {}
    UInt32 GetNextDubbingContentInfo(void* out, void*) override {
        auto* r = static_cast<HdAvcContentCopyRecord*>(out);
        if (g_script->next >= g_script->contents.size()) return 0xa0100006;
        const size_t i = g_script->next;
        const ScriptContent& c = g_script->contents[i];
        if (c.result != 0) return c.result;
        ++g_script->next;
        r->entry = {0, 3, static_cast<UInt32>(i + 1)};
        r->last = g_script->next == g_script->contents.size() ? 1 : 0;
        r->dubbingMode = 3;
        std::memset(r->copyInfo, 0x11, sizeof r->copyInfo);
        std::memset(r->copyInfo2, 0x22, sizeof r->copyInfo2);
        std::memcpy(r->copyInfo2 + 44, &c.items, 4);
        r->dstPlayList = 7;
        r->dstMark = static_cast<UInt32>(i);
        r->dstPlayListDuration = 0x123456789ULL;
        std::memset(r->copyInfo3, 0x33, sizeof r->copyInfo3);
        r->copyInfo4 = 0x44;
        for (UInt32 k = 0; k < c.items * Transfer::kItemBytes; ++k) r->workArea[k] = mark_byte(0, k / 20, k % 20);
        return 0;
    }
    const ScriptContent& Current(const pub_EntryId::EntryId* entry) const { return g_script->contents[entry->contentId - 1]; }
    UInt32 GetGpsComInfo(const pub_EntryId::EntryId* entry, void* info) override {
        auto* g = static_cast<HdAvcGpsComInfo*>(info);
        const ScriptContent& c = Current(entry);
        g->present = c.gpsPresent ? 1 : 0;
        g->count = c.gpsCount;
        g->value = c.gpsValue;
        std::memset(g->common, 0x55, sizeof g->common);
        return 0;
    }
    UInt32 GetGpsInfoList(const pub_EntryId::EntryId* entry, UInt32, UInt32 max, void* list, UInt32* count) override {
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
    bool acceptAvcHd = true;
    std::vector<std::string> calls;
    UInt32 playList = 0, mark = 0, value = 0;
    UInt64 duration = 0;
    UInt8 firstItemByte = 0;
    UInt32 DubbingContentRegisterStart(UInt32 kind) override {
        calls.push_back("start " + std::to_string(kind));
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
        firstItemByte = *static_cast<const UInt8*>(items);
        return 0;
    }
    UInt32 SetDubbingBasicThumbnailData(UInt32, const void*) override {
        calls.push_back("thumbnail");
        return 0;
    }
    UInt32 DubbingContentComplete(UInt32) override {
        calls.push_back("complete");
        return 0;
    }
};

class HdAvcContentCopy : public ::testing::Test {
protected:
    void SetUp() override {
        g_script = &script;
        hdAvcIfo_If::Init();
        if (!InsList::HasInstanceList(hdavc::kInsListKind)) InsList::AddInstanceList(hdavc::kInsListKind);
        hdAvcIfo_If::mp_makeSequence = make_content_sequence;
        database = new hdAvcIfo_If(nullptr, 2);
        hdAvcIfo_If::mp_makeSequence = nullptr;
        work.assign(HdAvcContentCopyReaderFilter::kWorkAreaSize, 0);
        ASSERT_EQ(reader.SetInitParam({&database, work.data(), static_cast<UInt32>(work.size())}), 0u);
        transfer = std::make_unique<Transfer>();
    }
    void TearDown() override {
        delete database;
        g_script = nullptr;
    }

    ContentScript script;
    hdAvcIfo_If* database = nullptr;
    std::vector<UInt8> work;
    HdAvcContentCopyReaderFilter reader{60};
    std::unique_ptr<Transfer> transfer;
    UInt8 thumbnail[64] = {};
};

}  // namespace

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

    ASSERT_EQ(reader.ReadContent(transfer.get(), thumbnail), 0u);
    EXPECT_FALSE(reader.IsLastContent());
    EXPECT_EQ(transfer->kind, 0u);
    EXPECT_EQ(transfer->dubbingMode, 3u);
    EXPECT_EQ(transfer->gpsPresent, 1);
    EXPECT_EQ(transfer->gpsCount, 4680u);
    EXPECT_EQ(transfer->gpsValue, 0x99u);
    EXPECT_EQ(transfer->markingCount, 100u);
    EXPECT_EQ(transfer->markingValue, 0x77u);
    EXPECT_EQ(script.gpsAsked, std::vector<UInt32>{4680});
    EXPECT_EQ(script.marksAsked, std::vector<UInt32>{100});
    EXPECT_EQ(transfer->items[59], mark_byte(0, 2, 19)) << "three items";
    EXPECT_EQ(transfer->items[60], 0) << "nothing after the items";
    EXPECT_EQ(transfer->gps[0][0], mark_byte(1, 0, 0));
    EXPECT_EQ(transfer->gps[4679][135], mark_byte(1, 4679, 135));
    EXPECT_EQ(transfer->markings[99][15], mark_byte(2, 99, 15));
    EXPECT_EQ(transfer->gpsCommon[0], 0x55);
    EXPECT_EQ(transfer->copyInfo[71], 0x11);
    EXPECT_EQ(transfer->copyInfo2[0], 0x22);
    EXPECT_EQ(transfer->copyInfo3[15], 0x33);
    EXPECT_EQ(transfer->copyInfo4, 0x44u);
    EXPECT_EQ(transfer->dstPlayList, 7u);
    EXPECT_EQ(transfer->dstPlayListDuration, 0x123456789ULL);

    ASSERT_EQ(reader.ReadContent(transfer.get(), thumbnail), 0u);
    EXPECT_TRUE(reader.IsLastContent());
    EXPECT_EQ(transfer->kind, 1u);
    EXPECT_EQ(transfer->gpsPresent, 0);
    EXPECT_EQ(transfer->gpsCount, 0u);
    EXPECT_EQ(transfer->gpsValue, 0u);
    EXPECT_EQ(script.gpsAsked.size(), 1u) << "no GPS list without GPS information";
    EXPECT_EQ(transfer->markingCount, 2u);
    EXPECT_EQ(transfer->dstMark, 1u);
    EXPECT_EQ(transfer->items[1999], mark_byte(0, 99, 19)) << "a hundred items at most";
}

TEST_F(HdAvcContentCopy, DatabaseCodesConvertByTheTableAndOthersToTheCallsDefault) {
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

TEST_F(HdAvcContentCopy, ThePipelineRegistersEachContentAndPassesARefusedOne) {
    ScriptContent c;
    c.items = 1;
    script.contents = {c, c};
    HdAvcContentCopyBufferFilter buffer(sizeof thumbnail);
    HdAvcContentCopyWriterFilter writer(61);
    DestinationAvi avi;
    {
        ContentCopyPipeline idle(&reader, &buffer, &writer);
        EXPECT_EQ(idle.Run(), BaseContentCopyWriterFilter::kErrNotInit) << "no init parameter";
        EXPECT_EQ(buffer.GetUsedCount(), 0u);
    }
    ASSERT_EQ(writer.SetInitParam({&avi}), 0u);
    HdAvcContentCopyReaderFilter fresh(60);
    ASSERT_EQ(fresh.SetInitParam({&database, work.data(), static_cast<UInt32>(work.size())}), 0u);
    script.next = 0;
    ContentCopyPipeline pipeline(&fresh, &buffer, &writer);
    ASSERT_EQ(pipeline.Run(), 0u);
    EXPECT_EQ(pipeline.GetCopiedContents(), 2u);
    EXPECT_EQ(writer.GetRegisteredCount(), 2u);
    EXPECT_EQ(avi.calls, (std::vector<std::string>{"start 2", "avchd", "thumbnail", "complete", "start 2", "avchd",
                                                    "thumbnail", "complete"}));
    EXPECT_EQ(avi.playList, 7u);
    EXPECT_EQ(avi.mark, 1u);
    EXPECT_EQ(avi.duration, 0x123456789ULL);
    EXPECT_EQ(avi.value, 2u);
    EXPECT_EQ(avi.firstItemByte, mark_byte(0, 0, 0));

    // This system's index takes no AVCHD content: the writer's default code.
    avi.acceptAvcHd = false;
    Transfer& t = *transfer;
    t.kind = 0;
    EXPECT_EQ(writer.WriteContent(&t, nullptr), BaseContentCopyWriterFilter::kDefaultError);
    AviCtrl plain;
    HdAvcContentCopyWriterFilter plainWriter(61);
    ASSERT_EQ(plainWriter.SetInitParam({&plain}), 0u);
    EXPECT_EQ(plainWriter.WriteContent(&t, nullptr), BaseContentCopyWriterFilter::kDefaultError);

    // A content the database refuses travels as kind 2 and is not registered; the copy ends
    // with the converted code and the database is salvaged at its next load.
    ScriptContent refused;
    refused.result = 0xa0400002;
    script.contents = {refused};
    script.next = 0;
    HdAvcContentCopyReaderFilter third(60);
    ASSERT_EQ(third.SetInitParam({&database, work.data(), static_cast<UInt32>(work.size())}), 0u);
    avi.calls.clear();
    ContentCopyPipeline failing(&third, &buffer, &writer);
    EXPECT_EQ(failing.Run(), 0x89001108u);
    EXPECT_TRUE(avi.calls.empty());
    EXPECT_EQ(writer.GetRefusedCount(), 1u);
    EXPECT_TRUE(hdAvcIfo_If::IsForceSalvageReset());

    // A work area too small for a content's lists is refused before the database is asked.
    HdAvcContentCopyReaderFilter small(60);
    ASSERT_EQ(small.SetInitParam({&database, work.data(), 100}), 0u);
    UInt8 last = 9;
    EXPECT_EQ(small.GetNextDubbingInfo(transfer.get(), thumbnail, &last), HdAvcContentCopyReaderFilter::kErrNextContent);
}
