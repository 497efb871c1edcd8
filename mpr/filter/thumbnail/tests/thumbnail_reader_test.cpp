// The thumbnail reader base: entries handed to the decoder and given back, the loaded-still
// number 1 to 255 then 1, a failed read that empties the ring, a full ring, and the states.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "mpr/core/drivemonitor/drive_monitor.h"
#include "mpr/filter/thumbnail/read/base_thumbnail_reader_filter.h"
#include "mpr/filter/thumbnail/read/hdavc_thumbnail_reader_filter.h"
#include "mpr/filter/write/base/plain_movie_writer_filter.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"

namespace thumbnail_reader_test {

// A reader without a database: it reports a normal picture of 1000 bytes at 16:9 and answers with
// `fail`. It never touches the buffer, which is why the test can pass an address that is not real
// memory.
class ScriptThumbReader : public BaseThumbnailReaderFilter {
public:
    explicit ScriptThumbReader(const InitParam* init) : BaseThumbnailReaderFilter(init, 44) {}
    ~ScriptThumbReader() override { Terminate(); }
    UInt32 fail = 0;

protected:
    UInt32 ReadThumbnail(uintptr_t, UInt32, ReadResult* r) override {
        r->thumbnailType = TYPE_NORMAL;
        r->imageSize = 1000;
        r->aspectRatio = 1;
        // The type is NORMAL even when `fail` is set, so the read answers with the fail code
        // itself and not with one derived from the type.
        return fail;
    }
};

TEST(ThumbnailReader, EntriesStillNumbersFailuresAndStates) {
    testkit::fresh_machine("thumbnail-reader");
    sys::AttachThread attached;
    // A ring of two entries; 0x12 becomes the high byte of the stream ids, the loaded-still number
    // the low byte.
    BaseThumbnailReaderFilter::InitParam init{2, 0x12};
    ScriptThumbReader* r = new ScriptThumbReader(&init);
    MovieWriterEvents events;
    r->SetCallback(0, &MovieWriterEvents::Receive, &events);
    DriveMonitor monitor;
    // The physical address is the virtual one minus the offset: 0x40001000 - 0x30000000 =
    // 0x10001000, checked below as topAddress.
    r->SetReadBuffer(0x40001000, 4096, 0x30000000, &monitor);
    DecodeStillInfoInputPlug decoder;
    ASSERT_EQ(r->GetOutputPlug()->Connect(&decoder), 0u);
    auto run = [&](UInt32 command) {
        // Counted before the command is sent: n is then the index of the answer to come, and an
        // earlier answer to the same command is not taken for it. Control returns 0 even for a
        // command refused later; the result is word0 of the event.
        UInt32 n = events.Count(command);
        EXPECT_EQ(r->Control(command), 0u);
        EXPECT_TRUE(events.WaitFor(command, n + 1, 20000));
        return events.Get(command, n).word0;
    };
    BaseList list(4);
    EXPECT_EQ(decoder.GetReadPointer(&list), 0x7c800003u) << "an empty ring";
    EXPECT_EQ(list.GetNum(), 0u);
    // Two below the wrap, so two reads cover it: the first gets 255, the second 1, with 0 left
    // out.
    BaseThumbnailReaderFilter::m_loadedStillNum = 254;
    ASSERT_EQ(run(BaseThumbnailReaderFilter::CMD_READY), 0u);
    ASSERT_EQ(run(BaseThumbnailReaderFilter::CMD_READ), 0u);
    // The refused read uses up no still number: the next good read gets 1, not 2.
    EXPECT_EQ(run(BaseThumbnailReaderFilter::CMD_READ), 0x7c810001u) << "a second read without a stop";
    // Stop leaves the recorded entries in the ring; the list below still holds the one read before
    // it.
    ASSERT_EQ(run(BaseThumbnailReaderFilter::CMD_STOP), 0u);
    ASSERT_EQ(run(BaseThumbnailReaderFilter::CMD_READY), 0u);
    ASSERT_EQ(run(BaseThumbnailReaderFilter::CMD_READ), 0u);
    // Handing the entries out does not free their places. They count as pending until SetReadNum,
    // which is why the third read finds the ring full.
    ASSERT_EQ(decoder.GetReadPointer(&list), 0u);
    ASSERT_EQ(list.GetNum(), 2u);
    void* p = nullptr;
    UInt32 s = 0;
    list.Get(0, &p, &s);
    EXPECT_EQ(s, 48u);
    auto* first = static_cast<const BaseThumbnailReaderFilter::StillInfoEntry*>(p);
    EXPECT_EQ(first->streamId, 0x12FFu) << "255";
    EXPECT_EQ(first->topAddress, 0x10001000u);
    list.Get(1, &p, &s);
    EXPECT_EQ(static_cast<const BaseThumbnailReaderFilter::StillInfoEntry*>(p)->streamId, 0x1201u) << "then 1";
    ASSERT_EQ(run(BaseThumbnailReaderFilter::CMD_STOP), 0u);
    ASSERT_EQ(run(BaseThumbnailReaderFilter::CMD_READY), 0u);
    EXPECT_EQ(run(BaseThumbnailReaderFilter::CMD_READ), 0x7cf10001u) << "the ring of two is full";
    EXPECT_EQ(monitor.GetAccessCount(), 0u);
    // One of the two entries is given back, which makes room for the next read to get as far as
    // ReadThumbnail.
    ASSERT_EQ(decoder.SetReadNum(1), 0u);
    ASSERT_EQ(run(BaseThumbnailReaderFilter::CMD_STOP), 0u);
    ASSERT_EQ(run(BaseThumbnailReaderFilter::CMD_READY), 0u);
    // This code comes out of the read unchanged although Translate has a mapping for it
    // (0x7c400001, below): mapping is left to the derived reader.
    r->fail = 0x12400001;
    EXPECT_EQ(run(BaseThumbnailReaderFilter::CMD_READ), 0x12400001u);
    // One entry from the earlier reads was still pending here; the failure drops it too.
    EXPECT_EQ(decoder.GetReadPointer(&list), 0x7c800003u) << "a failed read empties the ring";
    EXPECT_EQ(monitor.GetAccessCount(), 0u);
    EXPECT_EQ(BaseThumbnailReaderFilter::Translate(0x12400001), 0x7c400001u);
    // The decoder plug is a local that outlives the reader, so the two are parted before the
    // delete.
    r->GetOutputPlug()->Disconnect();
    delete r;
}

// The AVCHD database of the AVCHD reader's case: GetPlayThumbnailInfo writes a picture of
// 700 bytes, its name and its content information, and answers as told.
struct ThumbnailScript {
    // The kind is written back on each call, even one that fails; the vectors get one element a
    // call, with the values as they came in.
    UInt32 kind = 0;
    UInt32 answer = 0;
    std::vector<MPR::EntryId> entries;
    std::vector<UInt32> modes, rooms, sizes;
};
// The factory is given a type and nothing else, so the sequence finds its script through this
// pointer. It has to be set before the first read.
ThumbnailScript* g_script = nullptr;

class ThumbnailSequence : public hdAvcIfo_Sequence {
public:
    explicit ThumbnailSequence(UInt32 type) : hdAvcIfo_Sequence(type) {}
    UInt32 GetPlayThumbnailInfo(const pub_EntryId::EntryId* entry, void* info) override {
        auto* q = static_cast<HdAvcThumbnailReaderFilter::ThumbnailRequest*>(info);
        g_script->entries.push_back(*entry);
        g_script->modes.push_back(q->mode);
        g_script->rooms.push_back(q->textLength);
        // Has to be taken before the field is overwritten below: it carries the buffer's size in
        // (4096) and the image's size out (700).
        g_script->sizes.push_back(q->size);
        q->kind = g_script->kind;
        // A failing call has set the kind but leaves picture, size, name and content information
        // as they were.
        if (g_script->answer != 0) return g_script->answer;
        std::memset(q->thumbnail, 0x5A, 700);
        q->size = 700;
        std::strcpy(q->text, "00001.MTS");
        q->width = 160;
        q->height = 90;
        q->aspect = 1;
        static_cast<UInt8*>(q->contentInfo)[0] = 1;  // valid
        return 0;
    }
};
hdAvcIfo_dummySequence* make_thumbnail_sequence(UInt32 type) { return new ThumbnailSequence(type); }

TEST(ThumbnailReader, TheAvchdReaderAsksTheDatabaseForTheEntrysThumbnailAndMapsItsFailures) {
    testkit::fresh_machine("thumbnail-reader-avchd");
    sys::AttachThread attached;
    ThumbnailScript script;
    g_script = &script;
    hdAvcIfo_If::Init();
    // Set just around the construction, so that this database gets the scripted sequence and the
    // factory does not carry over to databases made later.
    hdAvcIfo_If::mp_makeSequence = make_thumbnail_sequence;
    hdAvcIfo_If* database = new hdAvcIfo_If(nullptr, 2);
    hdAvcIfo_If::mp_makeSequence = nullptr;
    hdAvcIfo_If* absent = nullptr;
    std::vector<UInt8> buffer(4096, 0);
    const uintptr_t address = reinterpret_cast<uintptr_t>(buffer.data());
    BaseThumbnailReaderFilter::InitParam init{2, 0x21};
    auto* r = new HdAvcThumbnailReaderFilter(&init, 44);
    MovieWriterEvents events;
    r->SetCallback(0, &MovieWriterEvents::Receive, &events);
    DecodeStillInfoInputPlug decoder;
    ASSERT_EQ(r->GetOutputPlug()->Connect(&decoder), 0u);
    auto run = [&](UInt32 command) {
        UInt32 n = events.Count(command);
        EXPECT_EQ(r->Control(command), 0u);
        EXPECT_TRUE(events.WaitFor(command, n + 1, 20000));
        return events.Get(command, n).word0;
    };
    DriveMonitor monitor;
    HdAvcThumbnailReaderFilter::ReadTarget target{&monitor, address, 4096, 0, {2, 1, 3}, &database};
    // The address in the target is valid; it is the pointer found there that is null.
    HdAvcThumbnailReaderFilter::ReadTarget none{&monitor, address, 4096, 0, {2, 1, 4}, &absent};
    // One whole cycle for a target. The stop at the end brings the filter back to idle, without
    // which the next SetReadTarget would be refused.
    auto read = [&](const HdAvcThumbnailReaderFilter::ReadTarget& t) {
        EXPECT_EQ(r->SetReadTarget(&t), 0u);
        EXPECT_EQ(run(BaseThumbnailReaderFilter::CMD_READY), 0u);
        const UInt32 rc = run(BaseThumbnailReaderFilter::CMD_READ);
        EXPECT_EQ(monitor.GetAccessCount(), 0u) << "the access bracket closes whatever the answer";
        EXPECT_EQ(run(BaseThumbnailReaderFilter::CMD_STOP), 0u);
        return rc;
    };
    ASSERT_EQ(r->SetReadTarget(&target), 0u);
    ASSERT_EQ(run(BaseThumbnailReaderFilter::CMD_READY), 0u);
    // Refused before a field is stored: the read that follows asks for content 3, not 4, and from
    // the database that exists.
    EXPECT_EQ(r->SetReadTarget(&none), 0x7c810001u) << "not while a read is prepared";
    ASSERT_EQ(run(BaseThumbnailReaderFilter::CMD_READ), 0u) << "the target in force";
    ASSERT_EQ(script.entries.size(), 1u);
    EXPECT_EQ(script.entries[0].contentId, 3u);
    EXPECT_EQ(script.modes[0], 4u);
    EXPECT_EQ(script.rooms[0], 32u);
    EXPECT_EQ(script.sizes[0], 4096u) << "the buffer's size in";
    EXPECT_EQ(buffer[0], 0x5Au);
    EXPECT_STREQ(r->GetName(), "00001.MTS");
    EXPECT_EQ(r->GetContentInfo()[0], 1u);
    BaseList list(4);
    ASSERT_EQ(decoder.GetReadPointer(&list), 0u);
    ASSERT_EQ(list.GetNum(), 1u);
    void* p = nullptr;
    UInt32 s = 0;
    list.Get(0, &p, &s);
    auto* entry = static_cast<const BaseThumbnailReaderFilter::StillInfoEntry*>(p);
    EXPECT_EQ(entry->size, 700u) << "the image's size out";
    EXPECT_EQ(entry->dispSizeX, 160u);
    EXPECT_EQ(entry->dispSizeY, 90u);
    EXPECT_EQ(entry->mainPictureSizeX, 160u);
    EXPECT_EQ(entry->aspectRatio, 1u);
    ASSERT_EQ(decoder.SetReadNum(1), 0u);
    ASSERT_EQ(run(BaseThumbnailReaderFilter::CMD_STOP), 0u);
    // The kind is still 0 (NORMAL), so the mapped code is what the read answers.
    script.answer = 0xa0400001;  // a read error of the card
    EXPECT_EQ(read(target), 0x7c400002u);
    script.answer = 0xa0800001;  // unmapped
    EXPECT_EQ(read(target), 0x7cf10006u);
    EXPECT_EQ(decoder.GetReadPointer(&list), 0x7c800003u) << "a failed read empties the ring";
    // The answer is still 0xa0800001, yet the result is 0x7cf10004 and not 0x7cf10006: the type
    // NOTHING takes precedence over the failure code.
    script.kind = 3;  // the database found no thumbnail
    EXPECT_EQ(read(target), 0x7cf10004u);
    EXPECT_EQ(read(none), 0x7cf10004u) << "no database object: the kind stays NOTHING";
    // The first read, the two failures and the NOTHING case make four; the read without a database
    // object never gets to the sequence.
    EXPECT_EQ(script.entries.size(), 4u);
    r->GetOutputPlug()->Disconnect();
    // The reader goes before the database whose pointer it was given, and the script is let go
    // last, after the sequence that uses it.
    delete r;
    database->Destroy();
    delete database;
    g_script = nullptr;
}

}  // namespace thumbnail_reader_test
