// The content-copy filters through their plugs, commands and events, on a started media
// core: the buffer's slot rotation, a copy of many contents across the reader's and the
// writer's threads with its registration brackets of five, skipped contents, a source
// failure and its error record, the AV index's failures, the commands' answers, and the
// consoles' lines and event-log records.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "mpr/avimmgr/avi_ctrl.h"
#include "mpr/filter/copy/content_copy_base.h"
#include "mpr/filter/copy/content_copy_mon.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/mpr_util_lock.h"
#include "mpr/utils/tests/console_fixture.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"

namespace content_copy_pipeline_test {

using Rec = ContentCopyRecord;
using Reader = BaseContentCopyReaderFilter;
using Writer = BaseContentCopyWriterFilter;

// Words are copied bytewise because the records are plain byte arrays, and an offset into them
// promises no alignment for a UInt32.
void put_word(UInt8* record, UInt32 offset, UInt32 value) { std::memcpy(record + offset, &value, sizeof value); }
UInt32 get_word(const void* record, UInt32 offset) {
    UInt32 v = 0;
    std::memcpy(&v, static_cast<const UInt8*>(record) + offset, sizeof v);
    return v;
}

// One content as the source describes it.
struct Content {
    UInt32 gps = 0;    // GPS entries (present when non-zero)
    UInt32 marks = 0;  // marks
    bool thumbnail = true;
    bool skip = false;  // the writer's format skips it
};

// The events of both thread filters, in arrival order.
class Events {
public:
    struct Record {
        UInt32 filter;  // 0 reader, 1 writer
        UInt32 event, word0, word1;
    };
    // The callback both filters share. The context is the Events object, and the id is the number
    // given to SetCallback, 0 for the reader and 1 for the writer. It runs while the test's own
    // thread may be waiting, so the list is touched under the mutex.
    static Int32 Receive(unsigned long id, unsigned long event, void* param, unsigned long size, bool,
                         void* context) {
        auto* self = static_cast<Events*>(context);
        Record r{static_cast<UInt32>(id), static_cast<UInt32>(event), 0, 0};
        // A word is copied only when the payload is long enough to hold it; otherwise it stays 0.
        if (size >= 4) std::memcpy(&r.word0, param, 4);
        if (size >= 8) std::memcpy(&r.word1, static_cast<UInt8*>(param) + 4, 4);
        self->m_mutex.lock();
        self->m_records.push_back(r);
        self->m_cond.broadcast();
        self->m_mutex.unlock();
        return 1;
    }
    // Waits (machine time) for the n-th (from 1) record of the filter's event.
    bool WaitFor(UInt32 filter, UInt32 event, UInt32 n, int timeoutMs = 60000) {
        timespec deadline{};
        // The deadline is absolute and taken once, so wake-ups for other events do not lengthen
        // the wait.
        MprUtil_GetAbsTime(timeoutMs, &deadline);
        m_mutex.lock();
        bool ok = true;
        // The count covers everything recorded since the object was made, so an event that arrived
        // before this call satisfies the wait at once.
        while (CountLocked(filter, event) < n) {
            if (MprUtil_CondWaitUntil(&m_cond, &m_mutex, timeoutMs, deadline) == MPRUTIL_ETIMEDOUT) {
                // The event may have been recorded just as the time ran out, so the count decides,
                // not the time-out.
                ok = CountLocked(filter, event) >= n;
                break;
            }
        }
        m_mutex.unlock();
        return ok;
    }
    Record Last(UInt32 filter, UInt32 event) {
        m_mutex.lock();
        // With no matching record the words stay 0xDEAD, so a test that expects the success code 0
        // fails instead of passing by accident.
        Record out{filter, 0, 0xDEAD, 0xDEAD};
        for (const Record& r : m_records)
            if (r.filter == filter && r.event == event) out = r;
        m_mutex.unlock();
        return out;
    }
    UInt32 Count(UInt32 filter, UInt32 event) {
        m_mutex.lock();
        UInt32 n = CountLocked(filter, event);
        m_mutex.unlock();
        return n;
    }
    // The writer's events other than command answers, as text.
    std::vector<std::string> WriterEvents() {
        m_mutex.lock();
        std::vector<std::string> out;
        for (const Record& r : m_records) {
            // Command answers carry the command's own code as their event, such as 0x1003, and so
            // fall outside this range. Of the three codes let through, 0x2001 is the one that
            // becomes "error".
            if (r.filter != 1 || r.event < 0x2001 || r.event > 0x2003) continue;
            out.push_back(r.event == 0x2003 ? "progress" : r.event == 0x2002 ? "end" : "error");
        }
        m_mutex.unlock();
        return out;
    }

private:
    // The caller holds m_mutex. WaitFor needs the count and the start of its wait under one lock,
    // or an event arriving between the two would go unnoticed.
    UInt32 CountLocked(UInt32 filter, UInt32 event) const {
        UInt32 n = 0;
        for (const Record& r : m_records)
            if (r.filter == filter && r.event == event) ++n;
        return n;
    }
    sys::Mutex m_mutex;
    sys::CondVar m_cond;
    std::vector<Record> m_records;
};

// The source: content i (from 1) gets the content value 100 + i; a failure at one content.
class ScriptReader : public Reader {
public:
    explicit ScriptReader(std::vector<Content> contents) : Reader(60), m_contents(std::move(contents)) {}
    ~ScriptReader() override { Terminate(); }
    // failAt is compared with a count that starts at 1, so its default of 0 makes no content fail.
    // deferred is handed to the base together with the last content.
    UInt32 failAt = 0, failCode = 0, errRecordCode = 0, deferred = 0;
    // Atomic because the reader's thread raises it while the test's thread polls it.
    std::atomic<UInt32> asked{0};

    // Fills a content slot and its thumbnail slot with values derived from i, so that the calls
    // reaching the index show which content they came from. Content 2 has the content value 102,
    // the thumbnail value 202 and the tag byte 2.
    UInt32 GetNextDubbingInfo(void* contentInfo, void* thumbnailInfo, UInt8* readEnd) override {
        const UInt32 i = ++asked;
        // The slots are left unwritten on this path, yet the request still counts in asked.
        if (i == failAt) return failCode;
        const Content& c = m_contents[i - 1];
        auto* r = static_cast<UInt8*>(contentInfo);
        const bool last = i == m_contents.size();
        put_word(r, Rec::kStatus, last ? Rec::STATUS_LAST : Rec::STATUS_CONTINUE);
        put_word(r, Rec::kContentValue, 100 + i);
        r[Rec::kGpsPresent] = c.gps != 0 ? 1 : 0;
        // The entry count is the second word of the header, and RecordingAvi reads it back from
        // the same place.
        put_word(r, Rec::kGpsHeader + 4, c.gps);
        // The tag goes into the last entry of the list, not the first, so finding it at the index
        // shows that the list is reachable to its end: with 4680 entries it sits in entry 4679.
        // Without GPS entries index 0 is used, since 0 - 1 would wrap.
        r[Rec::kGpsEntries + (c.gps != 0 ? c.gps - 1 : 0) * Rec::kGpsEntryBytes] = static_cast<UInt8>(i);
        put_word(r, Rec::kMarkingHeader + 4, c.marks);
        r[Rec::kMarks] = static_cast<UInt8>(i);
        auto* t = static_cast<UInt8*>(thumbnailInfo);
        t[Rec::kThumbnailPresent] = c.thumbnail ? 1 : 0;
        put_word(t, Rec::kThumbnailValue, 200 + i);
        t[Rec::kThumbnailData] = static_cast<UInt8>(i);
        r[Rec::kContentInfoSize - 1] = c.skip ? 1 : 0;  // the format's own byte: skip it
        // The end is told twice: by STATUS_LAST in the record, which travels to the writer, and by
        // readEnd, which tells the reader itself. A non-zero deferred code makes the reader report
        // an error in place of its read end.
        if (last) {
            *readEnd = 1;
            m_deferredError = deferred;
        }
        return 0;
    }
    // Turns the slot into an error record. This is how a failure of the source reaches the writer,
    // which otherwise sees nothing but slots.
    UInt32 SetErrDubbingContentInfo(void* contentInfo) override {
        put_word(static_cast<UInt8*>(contentInfo), Rec::kStatus, Rec::STATUS_ERROR);
        return errRecordCode;
    }
    UInt32 ConvErr(UInt32 error, UInt32 defaultCode) override { return error == 0 ? 0 : defaultCode; }

private:
    std::vector<Content> m_contents;
};

// The destination's index: each call as text, a failure by call name.
class RecordingAvi : public AviCtrl {
public:
    std::vector<std::string> calls;
    std::map<std::string, UInt32> failures;  // call -> code, once
    sys::Mutex mutex;

    // Writes down the call and answers with the failure planned under its name, or 0. The text is
    // recorded in both cases, so a refused call shows in the list too.
    UInt32 Note(const std::string& name, const std::string& text) {
        mutex.lock();
        calls.push_back(text);
        UInt32 rc = 0;
        auto it = failures.find(name);
        if (it != failures.end()) {
            rc = it->second;
            // Removed once used, so a planned failure hits the first call of that name and later
            // ones succeed.
            failures.erase(it);
        }
        mutex.unlock();
        return rc;
    }
    // Returns a copy made under the lock, as the writer's thread may still be adding calls.
    std::vector<std::string> Calls() {
        mutex.lock();
        auto out = calls;
        mutex.unlock();
        return out;
    }
    UInt32 DubbingContentRegisterStart(UInt32 mode, UInt32 value) override {
        return Note("start", "start " + std::to_string(mode) + " " + std::to_string(value));
    }
    UInt32 RegisterGpsInfoListDubbing(UInt32, const void* reg, const void* header, const void*,
                                      const void* entries) override {
        // Needs at least one entry, because n - 1 picks the last one, where ScriptReader put its
        // tag. The first content of the long copy, with 4680 entries, is noted as "gps 101 4680
        // 1".
        const UInt32 n = get_word(header, 4);
        const UInt32 tag = static_cast<const UInt8*>(entries)[(n - 1) * Rec::kGpsEntryBytes];
        return Note("gps", "gps " + std::to_string(get_word(reg, 0)) + " " + std::to_string(n) + " " +
                               std::to_string(tag));
    }
    // The first word of the registration is the content value that ScriptWriter stored there, so
    // the text ties the marks to their content.
    UInt32 RegisterMarkingInfoListDubbing(UInt32, const void* reg, const void* header, const void* marks) override {
        return Note("mark", "mark " + std::to_string(get_word(reg, 0)) + " " + std::to_string(get_word(header, 4)) +
                                " " + std::to_string(*static_cast<const UInt8*>(marks)));
    }
    UInt32 SetDubbingBasicThumbnailData(UInt32, const void* reg, UInt32 value, const void* data) override {
        return Note("thumb", "thumb " + std::to_string(get_word(reg, 0)) + " " + std::to_string(value) + " " +
                                 std::to_string(*static_cast<const UInt8*>(data)));
    }
    UInt32 DubbingContentComplete(UInt8 end, UInt32 mode) override {
        return Note("complete", "complete " + std::to_string(end) + " " + std::to_string(mode));
    }
};

// The destination's format: registers a content as "content <value>".
class ScriptWriter : public Writer {
public:
    explicit ScriptWriter(RecordingAvi* avi) : Writer(61), mp_recording(avi) {}
    ~ScriptWriter() override { Terminate(); }
    // Stands in for a format's SetInitParam. Until it has run, the writer refuses CMD_RUN with
    // 0x8A000005.
    void Init() {
        mp_avi = mp_recording;
        mb_setInitParam = 1;
    }
    UInt32 registerFailure = 0;

    // The slot itself serves as the record, so the calls that follow read it at the offsets the
    // reader wrote.
    UInt32 GetContentInfo(void* entry, void** record) override {
        *record = entry;
        return 0;
    }
    UInt32 RegisterDubbingContent(void* record, Registration* registration) override {
        const UInt32 value = get_word(record, Rec::kContentValue);
        mp_recording->Note("content", "content " + std::to_string(value));
        if (registerFailure != 0) return registerFailure;
        // The index calls for GPS, marks and thumbnail receive this registration, and their texts
        // begin with this word.
        registration->word[0] = value;
        return 0;
    }
    UInt32 CheckSkipContent(void* record, UInt8* skip) override {
        *skip = static_cast<UInt8*>(record)[Rec::kContentInfoSize - 1];
        return 0;
    }
    UInt32 Mode() const { return m_registerMode; }

private:
    RecordingAvi* mp_recording;
};

// The three filters connected over one area.
struct Graph {
    // Members are built in the order of their declaration, so the area and the index exist before
    // the buffer is given the one and the writer the other.
    explicit Graph(std::vector<Content> contents)
        : area(BaseContentCopyBufferFilter::kAreaSize), reader(std::move(contents)), writer(&avi) {
        BaseContentCopyBufferFilter::ContentInfoArea a{area.data(), static_cast<UInt32>(area.size())};
        EXPECT_EQ(buffer.SetContentInfoArea(&a), 0u);
        // Contents and thumbnails travel on separate plugs, each from the reader through the
        // buffer to the writer, so both pairs have to be joined on both sides.
        EXPECT_EQ(reader.ConnectContentInfoOutputPlug(buffer.GetContentInfoInputPlug()), 0u);
        EXPECT_EQ(reader.ConnectThumbnailInfoOutputPlug(buffer.GetThumbnailInfoInputPlug()), 0u);
        EXPECT_EQ(writer.ConnectContentInfoInputPlug(buffer.GetContentInfoOutputPlug()), 0u);
        EXPECT_EQ(writer.ConnectThumbnailInfoInputPlug(buffer.GetThumbnailInfoOutputPlug()), 0u);
        reader.SetCallback(0, &Events::Receive, &events);
        writer.SetCallback(1, &Events::Receive, &events);
    }
    // Both threads are ended before any member goes, because they still reach into the buffer, the
    // index and the event list.
    ~Graph() { BaseThreadFilter::TerminateAll({&reader, &writer}); }
    // Posts a command and returns its answer's first two words.
    Events::Record Command(BaseContentCopyThreadFilter& f, UInt32 filter, UInt32 command) {
        // Counted before the command is posted, so the wait is for this command's answer and not
        // for an earlier one of the same code, as when CMD_STOP is sent twice.
        const UInt32 n = events.Count(filter, command);
        EXPECT_EQ(f.Control(command), 0u);
        EXPECT_TRUE(events.WaitFor(filter, command, n + 1)) << std::hex << command;
        return events.Last(filter, command);
    }
    void Run() {
        // Init has to come before the writer's CMD_RUN. Each command is answered before the next
        // is posted, so the writer is running by the time the reader asks for its first content.
        writer.Init();
        EXPECT_EQ(Command(writer, 1, Reader::CMD_RUN).word0, 0u);
        EXPECT_EQ(Command(reader, 0, Reader::CMD_RUN).word0, 0u);
    }

    std::vector<UInt8> area;
    Events events;
    RecordingAvi avi;
    BaseContentCopyBufferFilter buffer;
    ScriptReader reader;
    ScriptWriter writer;
};

// A machine of its own on virtual time; the filters need no started media core.
class ContentCopyPipeline : public ::testing::Test {
protected:
    struct FreshMachine {
        FreshMachine() { testkit::fresh_machine("content-copy"); }
    } m_machine;
    // Declared after m_machine, so the test's thread is attached once the fresh machine exists and
    // is detached before it goes.
    sys::AttachThread m_attached;
};

// The registration calls of contents first .. last (from 1) as the writer makes them.
void expect_content(std::vector<std::string>& calls, UInt32 i, const Content& c) {
    // The calls come in the order content, GPS, marks, thumbnail, and a part the content lacks has
    // no call. Content 2 with 100 marks gives "content 102", "mark 102 100 2" and "thumb 102 202
    // 2".
    calls.push_back("content " + std::to_string(100 + i));
    if (c.gps != 0) calls.push_back("gps " + std::to_string(100 + i) + " " + std::to_string(c.gps) + " " + std::to_string(i));
    if (c.marks != 0)
        calls.push_back("mark " + std::to_string(100 + i) + " " + std::to_string(c.marks) + " " + std::to_string(i));
    if (c.thumbnail) calls.push_back("thumb " + std::to_string(100 + i) + " " + std::to_string(200 + i) + " " + std::to_string(i));
}

}  // namespace content_copy_pipeline_test

using namespace content_copy_pipeline_test;

// No filter thread takes part: the test plays reader and writer itself through bare plugs, so each
// step of the rotation can be checked between two calls.
TEST_F(ContentCopyPipeline, TheBufferHandsOutFortySlotsInOrderAndReusesThemWhenAllWereRead) {
    std::vector<UInt8> area(BaseContentCopyBufferFilter::kAreaSize);
    BaseContentCopyBufferFilter buffer;
    // One byte less than the full size is enough for a refusal.
    BaseContentCopyBufferFilter::ContentInfoArea shortArea{area.data(), BaseContentCopyBufferFilter::kAreaSize - 1};
    EXPECT_EQ(buffer.SetContentInfoArea(&shortArea), 0x8B000301u);
    BaseContentCopyBufferFilter::ContentInfoArea whole{area.data(), BaseContentCopyBufferFilter::kAreaSize};
    ASSERT_EQ(buffer.SetContentInfoArea(&whole), 0u);

    ContentInfoOutputPlug producer;
    ContentInfoInputPlug consumer;
    ThumbnailInfoOutputPlug thumbProducer;
    ASSERT_EQ(buffer.ConnectContentInfoInputPlug(&producer), 0u);
    ASSERT_EQ(buffer.ConnectContentInfoOutputPlug(&consumer), 0u);
    ASSERT_EQ(buffer.ConnectThumbnailInfoInputPlug(&thumbProducer), 0u);
    EXPECT_EQ(buffer.ConnectContentInfoInputPlug(&producer), 0x50000003u) << "connected already";
    BaseList list(BaseContentCopyBufferFilter::kSlotNum);
    // The list's one cell holds the address of a slot pointer, hence the double indirection. When
    // no slot is free or filled the call still returns 0, and the pointer is null.
    auto slot = [&list]() {
        void* cell = nullptr;
        UInt32 size = 0;
        EXPECT_EQ(list.GetNum(), 1u);
        EXPECT_EQ(list.Get(0, &cell, &size), 0u);
        return *static_cast<UInt8**>(cell);
    };
    // The content slots begin 0x100000 bytes into the area, and slot i lies i * kContentInfoSize
    // further on.
    UInt8* const first = area.data() + 0x100000;
    ASSERT_EQ(consumer.GetReadPointer(&list), 0u);
    EXPECT_EQ(slot(), nullptr) << "nothing written";
    for (UInt32 i = 0; i < 40; ++i) {
        ASSERT_EQ(producer.GetWritePointer(&list), 0u);
        ASSERT_EQ(slot(), first + i * Rec::kContentInfoSize) << i;
        // The slot is handed on although the size given is 0: the rotation goes by the number of
        // calls, not by bytes.
        ASSERT_EQ(producer.SetWriteSize(0), 0u);
    }
    ASSERT_EQ(producer.GetWritePointer(&list), 0u);
    EXPECT_EQ(slot(), nullptr) << "all forty written: the reader waits";
    ASSERT_EQ(thumbProducer.GetWritePointer(&list), 0u);
    EXPECT_EQ(slot(), area.data() + 0x1A64000) << "the thumbnail slots go their own way";
    // Stops one short of forty, so that the check after the loop shows a single unread slot
    // holding back the whole next round.
    for (UInt32 i = 0; i < 39; ++i) {
        ASSERT_EQ(consumer.GetReadPointer(&list), 0u);
        ASSERT_EQ(slot(), first + i * Rec::kContentInfoSize) << i;
        ASSERT_EQ(consumer.SetReadNum(0), 0u);
    }
    ASSERT_EQ(producer.GetWritePointer(&list), 0u);
    EXPECT_EQ(slot(), nullptr) << "one slot not read yet";
    ASSERT_EQ(consumer.GetReadPointer(&list), 0u);
    EXPECT_EQ(slot(), first + 39 * Rec::kContentInfoSize);
    ASSERT_EQ(consumer.SetReadNum(0), 0u);
    UInt32 read = 0;
    // The number written is returned, and the number read comes back through the argument.
    EXPECT_EQ(buffer.GetContentInfoCounts(&read), 40u);
    EXPECT_EQ(read, 40u);
    ASSERT_EQ(consumer.GetReadPointer(&list), 0u);
    EXPECT_EQ(slot(), nullptr) << "all forty read";
    // Reporting a read when nothing was left is accepted and must not disturb the counts; the
    // steps below still find a clean new round.
    ASSERT_EQ(consumer.SetReadNum(0), 0u);
    ASSERT_EQ(producer.GetWritePointer(&list), 0u);
    // It is the request for a write slot that starts the new round: both counts stood at 40 before
    // it and are 0 after it.
    EXPECT_EQ(slot(), first) << "the round starts again";
    EXPECT_EQ(buffer.GetContentInfoCounts(&read), 0u);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(buffer.DisconnectContentInfoInputPlug(), 0u);
    EXPECT_EQ(buffer.DisconnectContentInfoInputPlug(), 0x50000004u);
}

TEST_F(ContentCopyPipeline, ACopyOfFortyThreeContentsRegistersThemFiveToABracketAcrossTheThreads) {
    // More contents than the forty slots, so the buffer has to start a second round while both
    // threads run. 43 is also no multiple of five, which leaves a bracket of three for the end.
    std::vector<Content> contents(43);
    contents[0].gps = 4680;
    contents[1].marks = 100;
    contents[2].thumbnail = false;
    // Content 42 has both lists, which checks that GPS is registered before the marks, and it
    // travels in the second round of slots.
    contents[41].gps = 3;
    contents[41].marks = 1;
    Graph g(contents);
    g.Run();
    // The two ends come from different threads in no fixed order, so each is waited for by itself.
    ASSERT_TRUE(g.events.WaitFor(1, Writer::EVT_WRITE_END, 1));
    ASSERT_TRUE(g.events.WaitFor(0, Reader::EVT_READ_END, 1));
    EXPECT_EQ(g.events.Last(0, Reader::EVT_READ_END).word0, 0u);

    // The base's register mode: this case's format keeps it.
    const std::string mode = std::to_string(g.writer.Mode());
    EXPECT_EQ(mode, "3");
    std::vector<std::string> expected;
    for (UInt32 i = 1; i <= 43; ++i) {
        // Contents 1, 6 and so on up to 41 open a bracket with their own content value, the last
        // as "start 3 141". Contents 5 to 40 close eight brackets with end flag 0, and the ninth
        // is left for the line after the loop.
        if (i % 5 == 1) expected.push_back("start " + mode + " " + std::to_string(100 + i));
        expect_content(expected, i, contents[i - 1]);
        if (i % 5 == 0) expected.push_back("complete 0 " + mode);
    }
    expected.push_back("complete 1 " + mode);  // the last, third of its bracket, closes it at once
    EXPECT_EQ(g.avi.Calls(), expected);

    // One progress for each content and then a single end; comparing the whole list also rules out
    // an error or a progress after the end.
    std::vector<std::string> events(43, "progress");
    events.push_back("end");
    EXPECT_EQ(g.events.WriterEvents(), events);
    EXPECT_EQ(g.reader.GetState(), Reader::STATE_STOP);
    EXPECT_EQ(g.writer.GetState(), Writer::STATE_STOP);
    // The stop answer counts the contents registered, then the count starts again.
    Events::Record stop = g.Command(g.writer, 1, Writer::CMD_STOP);
    EXPECT_EQ(stop.word0, 0u);
    EXPECT_EQ(stop.word1, 43u);
    // The answer above has already reset the count, so a second stop reports 0.
    EXPECT_EQ(g.Command(g.writer, 1, Writer::CMD_STOP).word1, 0u);
    EXPECT_EQ(g.Command(g.reader, 0, Reader::CMD_STOP).word0, 0u);
}

TEST_F(ContentCopyPipeline, ASkippedContentClosesItsBracketAndTheNextContentOpensOne) {
    std::vector<Content> contents(8);
    // The third content, with content value 103. No call bearing that number may appear at the
    // index.
    contents[2].skip = true;
    Graph g(contents);
    g.writer.Init();
    const std::string mode = std::to_string(g.writer.Mode());
    g.Run();
    ASSERT_TRUE(g.events.WaitFor(1, Writer::EVT_WRITE_END, 1));
    std::vector<std::string> expected = {"start " + mode + " 101"};
    expect_content(expected, 1, contents[0]);
    expect_content(expected, 2, contents[1]);
    expected.push_back("complete 0 " + mode);  // the skipped third closes the bracket
    expected.push_back("start " + mode + " 104");
    // The count of five runs on across the skip: contents 1, 2, 4, 5 and 6 make five, so this
    // bracket closes after three contents.
    for (UInt32 i = 4; i <= 6; ++i) expect_content(expected, i, contents[i - 1]);
    expected.push_back("complete 0 " + mode);  // five registered
    expected.push_back("start " + mode + " 107");
    for (UInt32 i = 7; i <= 8; ++i) expect_content(expected, i, contents[i - 1]);
    expected.push_back("complete 1 " + mode);
    EXPECT_EQ(g.avi.Calls(), expected);
    std::vector<std::string> events(8, "progress");
    events.push_back("end");
    EXPECT_EQ(g.events.WriterEvents(), events) << "the skipped content reports its progress too";
    EXPECT_EQ(g.Command(g.writer, 1, Writer::CMD_STOP).word1, 7u) << "the skipped one does not count";
}

TEST_F(ContentCopyPipeline, ASourceFailureStopsTheReaderAndItsErrorRecordStopsTheWriter) {
    std::vector<Content> contents(6);
    Graph g(contents);
    // The third request fails, so two good contents are in the buffer ahead of the error record.
    // The writer registers these two first and then stops with a code of its own, not the
    // source's.
    g.reader.failAt = 3;
    g.reader.failCode = 0x89001108;
    g.Run();
    ASSERT_TRUE(g.events.WaitFor(0, Reader::EVT_ERROR, 1));
    EXPECT_EQ(g.events.Last(0, Reader::EVT_ERROR).word0, 0x89001108u);
    ASSERT_TRUE(g.events.WaitFor(1, Writer::EVT_ERROR, 1));
    Events::Record error = g.events.Last(1, Writer::EVT_ERROR);
    EXPECT_EQ(error.word0, 0x8A000201u);
    EXPECT_EQ(error.word1, 2u) << "two contents registered before the error record";
    // An error takes the place of the end event on both sides.
    EXPECT_EQ(g.events.Count(1, Writer::EVT_WRITE_END), 0u);
    EXPECT_EQ(g.events.Count(0, Reader::EVT_READ_END), 0u);
    // The error event reported the count without resetting it, so the stop answer still gives two.
    EXPECT_EQ(g.Command(g.writer, 1, Writer::CMD_STOP).word1, 2u);

    // A code the format found on the way replaces the read end.
    Graph d(std::vector<Content>(2));
    // The code is set along with the last content, after both contents were delivered. The reader
    // therefore ends in an error while the writer finishes as usual.
    d.reader.deferred = 0x89001234;
    d.Run();
    ASSERT_TRUE(d.events.WaitFor(0, Reader::EVT_ERROR, 1));
    EXPECT_EQ(d.events.Last(0, Reader::EVT_ERROR).word0, 0x89001234u);
    EXPECT_EQ(d.events.Count(0, Reader::EVT_READ_END), 0u);
    ASSERT_TRUE(d.events.WaitFor(1, Writer::EVT_WRITE_END, 1)) << "both contents were in the buffer";
}

TEST_F(ContentCopyPipeline, IndexFailuresConvertByTheTableAndAFailedCloseStillCountsTheContent) {
    const struct {
        UInt32 code, expected;
    } table[] = {{0, 0},
                 {0x0E200001, 0x8A001101}, {0x32400002, 0x8A001101}, {0x0E400002, 0x8A001102},
                 {0x32400003, 0x8A001102}, {0x0E800007, 0x8A001103}, {0x32000003, 0x8A001103},
                 {0x0E800006, 0x8A001104}, {0x0E900001, 0x8A001105}, {0x0EF0000E, 0x8A001106},
                 {0x0EF0000F, 0x8A001107}, {0x0EF00010, 0x8A001108}, {0x0EF00011, 0x8A001109},
                 {0x32400001, 0x8A00110A}, {0x32400004, 0x8A00110B}, {0x32400008, 0x8A00110C},
                 {0x32400005, 0x8A00110D}, {0x32000006, 0x8A001004}, {0x12345678, 0x8A001004}};
    // The second argument is the default. The first row shows that 0 stays 0 in spite of it, and
    // the last two rows come out as the default itself.
    for (const auto& c : table) EXPECT_EQ(Writer::ConvAviErr(c.code, 0x8A001004), c.expected) << std::hex << c.code;

    // The close of the first bracket fails: the fifth content counts, no progress for it.
    std::vector<Content> contents(7);
    // Content 6 opens the second bracket. Its GPS list matters to the second case below; in the
    // first case the copy stops before reaching it.
    contents[5].gps = 2;
    {
        Graph g(contents);
        // The first close follows content 5, so this is the call that meets the failure.
        g.avi.failures["complete"] = 0x32400004;
        g.Run();
        ASSERT_TRUE(g.events.WaitFor(1, Writer::EVT_ERROR, 1));
        Events::Record error = g.events.Last(1, Writer::EVT_ERROR);
        EXPECT_EQ(error.word0, 0x8A00110Bu);
        EXPECT_EQ(error.word1, 5u);
        // Contents 1 to 4 reported progress. The fifth is registered and counted, but its progress
        // would have followed the close that failed.
        EXPECT_EQ(g.events.Count(1, Writer::EVT_DUBBING_PROGRESS), 4u);
        EXPECT_EQ(g.writer.GetState(), Writer::STATE_STOP);
    }
    // A GPS list the index refuses with a code the table does not hold: the call's default.
    {
        Graph g(contents);
        g.avi.failures["gps"] = 0x0E000001;
        g.Run();
        ASSERT_TRUE(g.events.WaitFor(1, Writer::EVT_ERROR, 1));
        EXPECT_EQ(g.events.Last(1, Writer::EVT_ERROR).word0, 0x8A001003u);
        // Contents 1 to 5 were registered and their bracket closed; the sixth fails at its GPS
        // list and is not counted.
        EXPECT_EQ(g.events.Last(1, Writer::EVT_ERROR).word1, 5u);
    }
}

TEST_F(ContentCopyPipeline, CommandsAnswerByStateAndUndefinedOnesAreRefused) {
    // No writer: the reader fills the forty slots and waits, running.
    Graph g(std::vector<Content>(45));
    // The writer is refused because Init has not run, so nothing empties the buffer in the steps
    // that follow.
    EXPECT_EQ(g.Command(g.writer, 1, Writer::CMD_RUN).word0, 0x8A000005u) << "no initial parameters";
    EXPECT_EQ(g.writer.GetState(), Writer::STATE_STOP);
    EXPECT_EQ(g.Command(g.reader, 0, Reader::CMD_RUN).word0, 0u);
    // Waits in steps of 100 up to a hundred times for the forty requests. The longer sleep after
    // it gives the reader time for a forty-first, which the full buffer must prevent.
    for (int i = 0; i < 100 && g.reader.asked < 40; ++i) BaseThreadFilter::Sleep(100);
    BaseThreadFilter::Sleep(1500);
    EXPECT_EQ(g.reader.asked, 40u) << "forty slots";
    // A second run command is refused and leaves the running copy alone.
    EXPECT_EQ(g.Command(g.reader, 0, Reader::CMD_RUN).word0, 0x89000002u);
    EXPECT_EQ(g.reader.GetState(), Reader::STATE_RUN) << "still running";
    // 0x1003 is not a command these filters know; each refuses it with a code of its own.
    EXPECT_EQ(g.Command(g.reader, 0, 0x1003).word0, 0x89000003u);
    EXPECT_EQ(g.Command(g.writer, 1, 0x1003).word0, 0x8A000003u);
    // The stop has to get through although the reader is waiting for a free slot at this moment.
    EXPECT_EQ(g.Command(g.reader, 0, Reader::CMD_STOP).word0, 0u);
    EXPECT_EQ(g.reader.GetState(), Reader::STATE_STOP);
    // Started again with a writer: the copy goes on where it stood and ends.
    g.writer.Init();
    EXPECT_EQ(g.Command(g.writer, 1, Writer::CMD_RUN).word0, 0u);
    EXPECT_EQ(g.Command(g.reader, 0, Reader::CMD_RUN).word0, 0u);
    ASSERT_TRUE(g.events.WaitFor(1, Writer::EVT_WRITE_END, 1));
    // 45 and not 85: the forty contents stayed in the buffer over the stop, and the reader asked
    // just for the remaining five.
    EXPECT_EQ(g.reader.asked, 45u);
    EXPECT_EQ(g.events.Count(1, Writer::EVT_DUBBING_PROGRESS), 45u);
}

TEST_F(ContentCopyPipeline, TheWriterWaitsForTheThumbnailOfAContentHandedOnAlone) {
    // The vector starts out as zeros, so a record with nothing but status and content value set
    // has no GPS and no marks.
    std::vector<UInt8> area(BaseContentCopyBufferFilter::kAreaSize);
    BaseContentCopyBufferFilter buffer;
    BaseContentCopyBufferFilter::ContentInfoArea a{area.data(), static_cast<UInt32>(area.size())};
    ASSERT_EQ(buffer.SetContentInfoArea(&a), 0u);
    RecordingAvi avi;
    ScriptWriter writer(&avi);
    Events events;
    writer.SetCallback(1, &Events::Receive, &events);
    // Bare plugs take the reader's place, so the test decides when the content and its thumbnail
    // are handed on.
    ContentInfoOutputPlug contents;
    ThumbnailInfoOutputPlug thumbnails;
    ASSERT_EQ(buffer.ConnectContentInfoInputPlug(&contents), 0u);
    ASSERT_EQ(buffer.ConnectThumbnailInfoInputPlug(&thumbnails), 0u);
    ASSERT_EQ(writer.ConnectContentInfoInputPlug(buffer.GetContentInfoOutputPlug()), 0u);
    ASSERT_EQ(writer.ConnectThumbnailInfoInputPlug(buffer.GetThumbnailInfoOutputPlug()), 0u);
    BaseList list(1);
    auto slot = [&list]() {
        void* cell = nullptr;
        UInt32 size = 0;
        EXPECT_EQ(list.Get(0, &cell, &size), 0u);
        return *static_cast<UInt8**>(cell);
    };
    // The last content, its record handed on before its thumbnail.
    ASSERT_EQ(contents.GetWritePointer(&list), 0u);
    UInt8* record = slot();
    put_word(record, Rec::kStatus, Rec::STATUS_LAST);
    put_word(record, Rec::kContentValue, 101);
    // Hands on the content alone; the matching thumbnail slot stays unwritten until further down.
    ASSERT_EQ(contents.SetWriteSize(Rec::kContentInfoSize), 0u);
    writer.Init();
    ASSERT_EQ(writer.Control(Writer::CMD_RUN), 0u);
    ASSERT_TRUE(events.WaitFor(1, Writer::CMD_RUN, 1));
    // Time enough for a writer that did not wait to show itself by a call at the index.
    BaseThreadFilter::Sleep(2000);
    EXPECT_TRUE(avi.Calls().empty()) << "nothing registered without the thumbnail";
    // Starts at 9 so that the 0 checked below must have been written by the call.
    UInt32 read = 9;
    buffer.GetContentInfoCounts(&read);
    EXPECT_EQ(read, 0u) << "the content is still in the buffer";
    ASSERT_EQ(thumbnails.GetWritePointer(&list), 0u);
    UInt8* thumbnail = slot();
    thumbnail[Rec::kThumbnailPresent] = 1;
    put_word(thumbnail, Rec::kThumbnailValue, 201);
    thumbnail[Rec::kThumbnailData] = 1;
    // Completes the pair, and the waiting writer goes on without a further command.
    ASSERT_EQ(thumbnails.SetWriteSize(Rec::kThumbnailInfoSize), 0u);
    ASSERT_TRUE(events.WaitFor(1, Writer::EVT_WRITE_END, 1));
    // A single content that is also the last one opens the bracket and closes it at once, with end
    // flag 1.
    EXPECT_EQ(avi.Calls(), (std::vector<std::string>{"start 3 101", "content 101", "thumb 101 201 1", "complete 1 3"}));
}

namespace content_copy_pipeline_test {

struct LogRecord {
    UInt32 main, sub, d0, d1, d2;
    bool operator==(const LogRecord& o) const {
        return main == o.main && sub == o.sub && d0 == o.d0 && d1 == o.d1 && d2 == o.d2;
    }
};
// Lets a failed comparison print the record: the main id in decimal, the rest in hex, as the tests
// write them.
std::ostream& operator<<(std::ostream& os, const LogRecord& r) {
    return os << std::dec << r.main << "/" << std::hex << r.sub << " " << r.d0 << " " << r.d1 << " " << r.d2;
}

// The event-log records of one main id written since `index`, oldest first.
std::vector<LogRecord> records_since(UInt32 index, UInt32 main) {
    std::vector<LogRecord> out;
    // The log is a ring, so the walk ends on equality and wraps at the table size; the current
    // index may well be below the start. A full table written in between would look like nothing
    // written, so the stretch examined has to stay shorter than that.
    for (UInt32 i = index; i != log_template::m_pLogMngInfo->index; i = (i + 1) % log::GetTableNum()) {
        const UInt8* r = log_template::m_pBuffer + i * 16;
        // Byte 5 holds the main id, bytes 6 and 7 the sub id and bytes 8 to 13 three data words,
        // low byte first. The bytes 0x01 0x10 thus read as 0x1001.
        LogRecord rec{r[5], UInt32(r[6] | r[7] << 8), UInt32(r[8] | r[9] << 8), UInt32(r[10] | r[11] << 8),
                      UInt32(r[12] | r[13] << 8)};
        // Buffer, reader and writer log into the same table, and the main id tells them apart:
        // 151, 150 and 152.
        if (rec.main == main) out.push_back(rec);
    }
    return out;
}

class ContentCopyConsole : public mprtest::ConsoleTest {
protected:
    const char* MachineName() const override { return "content-copy-console"; }
    void SetUp() override {
        // The base is set up first here and torn down last below, so the command groups are
        // handled while the base's console is there.
        mprtest::ConsoleTest::SetUp();
        ContentCopyBufferMcmd::Init();
        ContentCopyReaderMcmd::Init();
        ContentCopyWriterMcmd::Init();
    }
    void TearDown() override {
        // Puts the flags back to ERR on, MSG and DBG off, as the tests change them and a later
        // test counts on this state.
        for (const char* group : {"CNTBUF", "CNTRD", "CNTWT"}) {
            MonLib::SetFilterFlag(group, "ERR", 1);
            MonLib::SetFilterFlag(group, "MSG", 0);
            MonLib::SetFilterFlag(group, "DBG", 0);
        }
        ConsoleTest::TearDown();
    }
};

}  // namespace content_copy_pipeline_test

TEST_F(ContentCopyConsole, ShowAnswersWithItsNameAndTheFlagsChooseTheTraceLines) {
    for (const char* word : {"CNTBUF", "CNTRD", "CNTWT"}) {
        std::string out = Run(std::string(word) + " SHOW");
        EXPECT_NE(out.find(std::string(word) + " SHOW : \r\n"), std::string::npos) << out;
        EXPECT_EQ(out.find("[" + std::string(word) + "]"), std::string::npos) << "nothing else: " << out;
        EXPECT_NE(Run(std::string(word) + " ?").find("SHOW"), std::string::npos);
    }
    // No reader exists yet. The filter enters itself here when it is built and clears the pointer
    // when it goes, as the checks inside and after the block show.
    EXPECT_EQ(ContentCopyReaderMcmd::mp_ContentCopyReader, nullptr);
    ASSERT_EQ(MonLib::SetFilterFlag("CNTRD", "MSG", 1), 0);
    ASSERT_EQ(MonLib::SetFilterFlag("CNTWT", "MSG", 1), 0);
    ASSERT_EQ(MonLib::SetFilterFlag("CNTWT", "DBG", 1), 0);
    // Discards what is already waiting on the link, so the lines found below come from the copy.
    m_link.read();
    {
        Graph g(std::vector<Content>(2));
        EXPECT_EQ(ContentCopyReaderMcmd::mp_ContentCopyReader, &g.reader);
        EXPECT_EQ(ContentCopyWriterMcmd::mp_ContentCopyWriter, &g.writer);
        EXPECT_EQ(ContentCopyBufferMcmd::mp_ContentCopyBuffer, &g.buffer);
        g.Run();
        ASSERT_TRUE(g.events.WaitFor(1, Writer::EVT_WRITE_END, 1));
        ASSERT_TRUE(g.events.WaitFor(0, Reader::EVT_READ_END, 1));
        // Both threads write to the one console and their lines may mix, so the output is gathered
        // first and each line is then looked for anywhere in it.
        std::string out = m_link.read_until("[CNTRD] ReadEnd.", kTimeout);
        out += m_link.read_until("EVT_WRITE_END", kTimeout);
        for (const char* line :
             {"[CNTRD][Command] Control CMD_RUN\r\n", "[CNTRD][Command] Receive CMD_RUN\r\n",
              "[CNTRD][Command] Callback of CMD_RUN\r\n", "[CNTRD] ReadEnd.\r\n", "[CNTWT][Command] Control CMD_RUN\r\n",
              "[CNTWT] m_state         : 0x00000000 -> 0x00000001\r\n", "[CNTWT][Event] Notify EVT_DUBBING_PROGRESS\r\n",
              "[CNTWT] WriteEnd.\r\n", "[CNTWT] m_state         : 0x00000001 -> 0x00000000\r\n"}) {
            EXPECT_NE(out.find(line), std::string::npos) << line << " in " << out;
        }
        EXPECT_EQ(out.find("[CNTRD] m_state"), std::string::npos) << "the reader's DBG is off";
        out += m_link.read();
        EXPECT_NE(out.find("[CNTWT][Event] Notify EVT_WRITE_END"), std::string::npos) << out;

        // An unknown command is named by its code; with ERR on its error has a line.
        EXPECT_EQ(g.Command(g.reader, 0, 0x1003).word0, 0x89000003u);
        // The text is compared up to the bracket, as the line number that follows it changes with
        // the source.
        out = m_link.read_until("baseContentCopyReaderFilter(", kTimeout);
        out += m_link.read_until("\r\n", kTimeout);
        EXPECT_NE(out.find("[CNTRD][Command] Receive 0x00001003\r\n"), std::string::npos) << out;
        EXPECT_NE(out.find("[CNTRD][Error] Recv Undefined Command. 0x89000003 read/content/base/"
                           "baseContentCopyReaderFilter("),
                  std::string::npos)
            << out;

        // The writer's status block.
        m_link.read();
        g.writer.PrintStatus();
        out = m_link.read_until("   mp_avi                     : 0x", kTimeout);
        EXPECT_NE(out.find(std::string(59, '-') + "\r\n [BaseContentCopyWriterFilter]\r\n"), std::string::npos) << out;
        // After the copy the state is back at 0 while mb_mainRunning is still 1: the end of a copy
        // stops the work but not the writer's thread, which can take another command.
        EXPECT_NE(out.find("   m_state                    : 0x00000000\r\n"
                           "   mb_mainRunning             : 0x00000001\r\n"
                           "   mb_setInitParam            : 0x00000001\r\n"
                           "   mb_suspend                 : 0x00000000\r\n"),
                  std::string::npos)
            << out;
    }
    EXPECT_EQ(ContentCopyReaderMcmd::mp_ContentCopyReader, nullptr);
    EXPECT_EQ(ContentCopyWriterMcmd::mp_ContentCopyWriter, nullptr);
    EXPECT_EQ(ContentCopyBufferMcmd::mp_ContentCopyBuffer, nullptr);
}

TEST_F(ContentCopyConsole, AnErrorWithItsFlagOffGivesItsRecordsButNoLine) {
    ASSERT_EQ(MonLib::SetFilterFlag("CNTBUF", "ERR", 0), 0);
    m_link.read();
    std::vector<UInt8> area(16);
    BaseContentCopyBufferFilter buffer;
    // Taken after the buffer was built, so records of its construction stay out of the stretch
    // examined.
    UInt32 start = log_template::m_pLogMngInfo->index;
    BaseContentCopyBufferFilter::ContentInfoArea small{area.data(), 16};
    EXPECT_EQ(buffer.SetContentInfoArea(&small), 0x8B000301u);
    std::vector<LogRecord> records = records_since(start, 151);
    ASSERT_EQ(records.size(), 2u);
    // A code is logged as two 16-bit words, the upper half first: 0x8B000301 becomes 0x8B00 and
    // 0x0301.
    EXPECT_EQ(records[0], (LogRecord{151, 1, 0x8B00, 0x0301, 0}));
    EXPECT_EQ(records[1].sub, 2u);
    EXPECT_EQ(records[1].d0, 0x1002u) << "the filters' source id";
    // Running a command collects the console's output up to its answer, so an error line printed
    // before it would turn up here.
    std::string out = Run("CNTBUF SHOW");
    EXPECT_EQ(out.find("Area Over"), std::string::npos) << out;
    ASSERT_EQ(MonLib::SetFilterFlag("CNTBUF", "ERR", 1), 0);
    // The same failing call again, now with the flag on, to show that it was the flag that held
    // the line back.
    EXPECT_EQ(buffer.SetContentInfoArea(&small), 0x8B000301u);
    out = m_link.read_until("baseContentCopyBufferFilter(", kTimeout);
    EXPECT_NE(out.find("[CNTBUF][Error] ContentInfo Area Over. 0x8B000301 buffer/content/base/"
                       "baseContentCopyBufferFilter("),
              std::string::npos)
        << out;
}

TEST_F(ContentCopyConsole, ACopyLeavesItsCommandStateAndEndRecords) {
    // Taken before the graph is built, and the log is read after the block has closed, so
    // construction and destruction are both covered.
    UInt32 start = log_template::m_pLogMngInfo->index;
    {
        Graph g(std::vector<Content>(1));
        g.Run();
        ASSERT_TRUE(g.events.WaitFor(1, Writer::EVT_WRITE_END, 1));
        ASSERT_TRUE(g.events.WaitFor(0, Reader::EVT_READ_END, 1));
    }
    const std::vector<LogRecord> reader = records_since(start, 150);
    // The owner's records: construction, the two commands it posted, destruction.
    for (const LogRecord& r : std::vector<LogRecord>{{150, 5, 0x1001, 0, 0}, {150, 6, 0x1001, 0, 0},
                                                     {150, 5, 0x1003, 0, 0}, {150, 3, 1, 0, 0x1001},
                                                     {150, 6, 0x1003, 0, 0}, {150, 3, 1, 0, 0x3001},
                                                     {150, 5, 0x1002, 0, 0}, {150, 6, 0x1002, 0, 0}})
        EXPECT_NE(std::find(reader.begin(), reader.end(), r), reader.end()) << r;
    // The reader thread's, in their order.
    const std::vector<LogRecord> thread = {{150, 5, 0x1006, 0, 0}, {150, 3, 2, 0, 0x1001}, {150, 4, 0, 1, 0},
                                           {150, 3, 3, 0, 0x1001}, {150, 0x1001, 0, 0, 0}, {150, 4, 1, 0, 0},
                                           {150, 3, 4, 0, 0x2002}, {150, 3, 2, 0, 0x3001}, {150, 4, 0, 2, 0},
                                           {150, 6, 0x1006, 0, 0}};
    // Each search goes on from the previous match, which fixes the order yet lets the owner's
    // records lie in between. It starts at the match itself, so two equal neighbours in the list
    // would be met by one record; keep neighbours different when adding to it.
    auto at = reader.begin();
    for (const LogRecord& r : thread) {
        at = std::find(at, reader.end(), r);
        ASSERT_NE(at, reader.end()) << r << " in its order";
    }
    const std::vector<LogRecord> writer = records_since(start, 152);
    EXPECT_NE(std::find(writer.begin(), writer.end(), LogRecord{152, 5, 0x1005, 0, 0}), writer.end());
    // 0x2003 is the progress event, so the log shows that the one content was reported.
    EXPECT_NE(std::find(writer.begin(), writer.end(), LogRecord{152, 3, 4, 0, 0x2003}), writer.end());
    EXPECT_NE(std::find(writer.begin(), writer.end(), LogRecord{152, 0x1001, 0, 0, 0}), writer.end());
}
