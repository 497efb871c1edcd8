// The file-copy filters through their commands, plugs and events: the command answers of
// the three, the file-system result conversion, the buffer's slots, alignment gaps, padding
// and records between hand-driven plugs, and whole copies on a card image (several files
// with an offset, an optional file and a missing directory path, a cancel at the cut the
// reader's hook chooses, a missing source, a full medium), checked with mtools and fsck.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fs/fsys/tests/fsys_fixture.h"
#include "mpr/dfs/dfs_global.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "mpr/filter/copy/file_copy_job.h"
#include "mpr/filter/copy/file_copy_mon.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"

namespace file_copy_filter_test {

using F = FileCopyThreadFilter;
constexpr ThreadInfo::Tid kReaderTid = 55, kBufferTid = 56, kWriterTid = 57;

void nap(int ms) { sys::sleep_ns(int64_t(ms) * 1000000); }

// Waits (machine time) for a condition; false after about `ms` milliseconds.
bool eventually(const std::function<bool()>& done, int ms = 20000) {
    for (int i = 0; i < ms && !done(); ++i) nap(1);
    return done();
}

// The answers and events of one filter.
class Events {
public:
    struct Record {
        UInt32 event, word0, word1, size;
    };
    static Int32 Receive(unsigned long, unsigned long event, void* param, unsigned long size, bool, void* context) {
        auto* self = static_cast<Events*>(context);
        Record r{static_cast<UInt32>(event), 0, 0, static_cast<UInt32>(size)};
        if (size >= 4) std::memcpy(&r.word0, param, 4);
        if (size >= 8) std::memcpy(&r.word1, static_cast<UInt8*>(param) + 4, 4);
        std::lock_guard<sys::Mutex> g(self->m_mutex);
        self->m_records.push_back(r);
        return 1;
    }
    std::vector<Record> All() {
        std::lock_guard<sys::Mutex> g(m_mutex);
        return m_records;
    }
    size_t Count(UInt32 event) {
        size_t n = 0;
        for (const Record& r : All()) n += r.event == event;
        return n;
    }
    // The answer or event after `before` of its kind, waited for.
    Record Next(UInt32 event, size_t before) {
        EXPECT_TRUE(eventually([&] { return Count(event) > before; })) << std::hex << event;
        size_t n = 0;
        for (const Record& r : All())
            if (r.event == event && n++ == before) return r;
        return Record{0, 0xdeadbeef, 0, 0};
    }
    Record Post(F* filter, UInt32 command) {
        const size_t before = Count(command);
        EXPECT_EQ(filter->Control(command), 0u);
        return Next(command, before);
    }

private:
    sys::Mutex m_mutex;
    std::vector<Record> m_records;
};

FileInfo record(const char* src, const char* dst, UInt32 byteSize, UInt32 offset, UInt32 dubSize, bool last,
                UInt32 fileType = FileInfo::BASIC, UInt32 padTop = 0, UInt32 padBottom = 0) {
    FileInfo r{};
    r.infoType = FileInfo::NORMAL;
    r.byteSize = byteSize;
    std::snprintf(r.srcPath, sizeof r.srcPath, "%s", src);
    r.offset = offset;
    std::snprintf(r.dstPath, sizeof r.dstPath, "%s", dst);
    r.dubSize = dubSize;
    r.padTop = padTop;
    r.padBottom = padBottom;
    r.fileType = fileType;
    r.last = last ? 1 : 0;
    return r;
}

// A reader with the job's list, and a cancel hook that cuts `cutAfterRead` bytes behind
// what was read, with `cutPadding` bytes of tail padding (or the default hook).
class ListReader : public BaseFileReaderFilter {
public:
    ListReader() : BaseFileReaderFilter(kReaderTid) {}
    ~ListReader() override { Terminate(); }
    std::vector<FileInfo> files;
    bool defaultCancel = true;
    UInt64 cutAfterRead = 0;
    UInt32 cutPadding = 0;
    std::atomic<UInt64> readAtCancel{~0ull};
    std::atomic<UInt64> cutGiven{0};

    std::atomic<int> asked{0};
    // While set, the reader's thread holds at its next file (a case that queues commands
    // behind CMD_RUN sets it, so that the thread cannot finish the run before they are in).
    std::atomic<bool> holdAtFile{false};
    UInt32 GetNextDubbingFileInfo(FileInfo* info) override {
        while (holdAtFile.load()) sys::yield();
        ++asked;
        *info = files.at(m_next++);
        return 0;
    }
    UInt32 GetCancelPoint(CancelPointInfo* point) override {
        readAtCancel = point->readSize;
        if (defaultCancel) return BaseFileReaderFilter::GetCancelPoint(point);
        point->cutSize = point->readSize + cutAfterRead;
        point->cutPadding = cutPadding;
        cutGiven = point->cutSize;
        return 0;
    }

private:
    size_t m_next = 0;
};

// Pads with 'P' bytes.
class MarkBuffer : public BaseFileBufferFilter {
public:
    MarkBuffer() : BaseFileBufferFilter(kBufferTid) {}
    ~MarkBuffer() override { Terminate(); }
    UInt32 fail = 0;
    UInt32 Padding(UInt8* address, UInt32 size) override {
        std::memset(address, 'P', size);
        return fail;
    }
};

// Removes a file cut to nothing, and counts the calls by flag.
class CountingWriter : public BaseFileWriterFilter {
public:
    CountingWriter() : BaseFileWriterFilter(kWriterTid) {}
    ~CountingWriter() override { Terminate(); }
    std::atomic<int> removeCalls[2] = {0, 0};
    std::vector<std::string> marks;  // the writer's thread only, read after the job
    UInt32 SetMkdirMark(const char* dirPath) override {
        marks.push_back(dirPath);
        return 0;
    }
    UInt32 RemoveIllegalFile(UInt32 flag) override {
        ++removeCalls[flag != 0 ? 1 : 0];
        if (flag == 0 || !IsFileOpen()) return 0;
        CloseFile();
        return RemoveFile();
    }
};

std::string pattern(size_t n, unsigned seed) {
    std::string s(n, 0);
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 9)) & 0xff);
    return s;
}

// A buffer between hand-driven record plugs, its records put in before its run.
struct RecordBench {
    MarkBuffer buffer;
    Events events;
    FileInfoOutputPlug readerInfo;
    FileInfoInputPlug writerInfo;

    ~RecordBench() { BaseThreadFilter::TerminateAll({&buffer}); }
    void Run(std::vector<UInt8>& stream, std::initializer_list<FileInfo> records) {
        buffer.SetCallback(1, &Events::Receive, &events);
        ASSERT_EQ(buffer.SetInitParam({stream.data(), static_cast<UInt32>(stream.size()), 512}), 0u);
        ASSERT_EQ(buffer.ConnectFileInfoInputPlug(&readerInfo), 0u);
        ASSERT_EQ(buffer.ConnectFileInfoOutputPlug(&writerInfo), 0u);
        BaseList slots(3);
        ASSERT_EQ(readerInfo.GetWritePointer(&slots), 0u);
        ASSERT_GE(slots.GetNum(), records.size());
        UInt32 i = 0;
        for (const FileInfo& r : records) {
            void* slot = nullptr;
            UInt32 size = 0;
            ASSERT_EQ(slots.Get(i++, &slot, &size), 0u);
            std::memcpy(slot, &r, sizeof r);
        }
        ASSERT_EQ(readerInfo.SetWriteNum(records.size()), 0u);
        ASSERT_EQ(events.Post(&buffer, F::CMD_RUN).word0, 0u);
    }
    // The record the writer's side is offered next, taken (infoType 0 when none).
    FileInfo Take() {
        BaseList one(2);
        void* slot = nullptr;
        UInt32 size = 0;
        if (writerInfo.GetReadPointer(&one) != 0 || one.Get(0, &slot, &size) != 0) return FileInfo{};
        const FileInfo taken = *static_cast<FileInfo*>(slot);
        EXPECT_EQ(writerInfo.SetReadNum(1), 0u);
        return taken;
    }
};

}  // namespace file_copy_filter_test

using namespace file_copy_filter_test;

// ---- commands ------------------------------------------------------------------------------------

// The three filters' answers: CMD_RUN before SetInitParam, twice, CMD_STOP in STATE_STOP, the
// cancel that only the reader knows, an unknown command, and a destruction after the thread
// has ended.
TEST(FileCopyCommands, AnswersOfTheThreeFiltersInEachState) {
    testkit::fresh_machine("file-copy-commands");
    sys::AttachThread attached;
    std::vector<UInt8> stream(1u << 20);
    dfs_If* const client = reinterpret_cast<dfs_If*>(&stream);  // never called: no file is copied
    ListReader reader;
    MarkBuffer buffer, bare;
    CountingWriter writer;
    Events events[3];
    F* filters[3] = {&reader, &buffer, &writer};
    const UInt32 tops[3] = {0x70000000, 0x72000000, 0x71000000};
    for (int i = 0; i < 3; ++i) filters[i]->SetCallback(i, &Events::Receive, &events[i]);

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].Post(filters[i], F::CMD_RUN).word0, tops[i] | 5) << "before SetInitParam";
        EXPECT_EQ(filters[i]->GetState(), F::STATE_STOP);
        Events::Record stop = events[i].Post(filters[i], F::CMD_STOP);
        EXPECT_EQ(stop.word0, 0u);
        EXPECT_EQ(stop.size, i == 2 ? 8u : 4u) << "the writer's answer carries its count";
        Events::Record unknown = events[i].Post(filters[i], 0x1234);
        EXPECT_EQ(unknown.word0, tops[i] | 3);
    }
    EXPECT_EQ(reader.SetInitParam({nullptr, 512}), 0x70000005u);
    EXPECT_EQ(reader.SetInitParam({client, 0}), 0x70000005u);
    EXPECT_EQ(writer.SetInitParam({client, 0}), 0x71000005u);
    EXPECT_EQ(buffer.SetInitParam({stream.data(), (1u << 20) - 1, 512}), 0x72000005u) << "under 1 MiB";
    EXPECT_EQ(buffer.SetInitParam({stream.data(), (1u << 20) + 512, 4096}), 0x72000005u)
        << "a part block at the buffer's end: a file's data reaching it would wait there for ever";
    ASSERT_EQ(buffer.SetInitParam({stream.data(), 1u << 20, 512}), 0u);
    ASSERT_EQ(writer.SetInitParam({client, 512}), 0u);
    EXPECT_EQ(buffer.GetFileInfoNum(), 4u);

    // The buffer runs (nothing to do: it waits for records); a second run is refused and it
    // keeps running.
    EXPECT_EQ(events[1].Post(&buffer, F::CMD_RUN).word0, 0u);
    EXPECT_EQ(events[2].Post(&writer, F::CMD_RUN).word0, 0u);
    // The writer's plugs are not connected: its first look for a record fails.
    EXPECT_EQ(events[2].Next(F::EVT_ERROR, 0).word0, 0x71000111u);
    EXPECT_TRUE(eventually([&] { return writer.GetState() == F::STATE_STOP; }));
    EXPECT_EQ(writer.removeCalls[1], 2) << "the failed CMD_RUN and the error end";
    EXPECT_EQ(events[1].Post(&buffer, F::CMD_RUN).word0, 0x72000002u);
    EXPECT_EQ(buffer.GetState(), F::STATE_RUN);
    EXPECT_EQ(events[1].Post(&buffer, F::CMD_CANCEL).word0, 0x72000003u);
    EXPECT_EQ(events[2].Post(&writer, F::CMD_CANCEL).word0, 0x71000003u);
    EXPECT_EQ(events[0].Post(&reader, F::CMD_CANCEL).word0, 0u) << "in STATE_STOP: nothing";
    Events::Record stopped = events[2].Post(&writer, F::CMD_STOP);
    EXPECT_EQ(stopped.word0, 0u);
    EXPECT_EQ(stopped.word1, 0u);
    EXPECT_EQ(writer.GetState(), F::STATE_STOP);
    EXPECT_EQ(writer.removeCalls[0], 0) << "a stop removes nothing";

    // A reader whose buffer has no parameters yet: its first look for record slots fails,
    // nothing is read.
    ASSERT_EQ(reader.SetInitParam({client, 512}), 0u);
    ASSERT_EQ(reader.ConnectFileInfoOutputPlug(bare.GetFileInfoInputPlug()), 0u);
    ASSERT_EQ(reader.ConnectFileBodyOutputPlug(bare.GetFileBodyInputPlug()), 0u);
    EXPECT_EQ(events[0].Post(&reader, F::CMD_RUN).word0, 0u);
    EXPECT_EQ(events[0].Next(F::EVT_ERROR, 0).word0, 0x70000111u);
    EXPECT_EQ(reader.asked, 0);
    BaseList list(3);
    EXPECT_EQ(reader.GetFileInfoOutputPlug()->GetWritePointer(&list), 0x72000005u);

    // Terminated: the thread has ended, a destruction posts nothing more.
    BaseThreadFilter::TerminateAll({&reader, &buffer, &writer, &bare});
    reader.DisconnectFileInfoOutputPlug();
    reader.DisconnectFileBodyOutputPlug();
    for (F* f : filters) EXPECT_FALSE(f->IsMainRunning());
    EXPECT_EQ(events[1].Count(F::LOCAL_CMD_TERMINATE), 0u) << "never answered";
}

TEST(FileCopyCommands, FileSystemResultsConverted) {
    testkit::fresh_machine("file-copy-conversion");
    sys::AttachThread attached;
    ListReader reader;
    CountingWriter writer;
    const struct {
        F* filter;
        UInt32 dfs, fallback, expected;
    } cases[] = {
        {&writer, dfs::ER_DISC_FULL, 0x71001005, 0x71001005}, {&writer, dfs::ER_FAT_WRITE, 0x71001005, 0x71001107},
        {&reader, dfs::ER_FAT_READ, 0x70001005, 0x70001106},  {&reader, 0, 0x70001005, 0},
        {&writer, 0, 0x71001004, 0},                          {&reader, 0xE200001, 0x70001003, 0x70001101},
        {&writer, dfs::ER_FAT_POWER, 0x71001005, 0x71001109}, {&reader, dfs::ER_HARDWARE, 0x70001007, 0x70001105},
        {&writer, dfs::ER_NAME_NOT_FOUND, 0x71001004, 0x71001004},
    };
    for (const auto& c : cases) EXPECT_EQ(c.filter->ConvDfsError(c.dfs, c.fallback), c.expected) << std::hex << c.dfs;
}

// The path splits of the reader and the writer, and the writer's first-element helper.
class PathWriter : public BaseFileWriterFilter {
public:
    PathWriter() : BaseFileWriterFilter(kWriterTid) {}
    ~PathWriter() override { Terminate(); }
    using BaseFileWriterFilter::GetTopDirectory;
};

TEST(FileCopyCommands, PathsSplitAtTheirLastBackslashAndTopDirectoriesAtTheFirst) {
    const struct {
        const char* path;
        const char* dir;
        const char* name;
    } cases[] = {{"\\AVCHD\\BDMV\\STREAM\\00001.MTS", "\\AVCHD\\BDMV\\STREAM", "00001.MTS"},
                 {"\\00001.MTS", "\\", "00001.MTS"},
                 {"00001.MTS", "", "00001.MTS"},
                 {"\\DIR\\", "\\DIR", ""}};
    for (const auto& c : cases) {
        char dir[256] = "x", name[256] = "x";
        EXPECT_EQ(FileCopySplitPath(c.path, dir, name), 0u);
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
    }
    char path[] = "\\AVCHD\\BDMV\\STREAM";
    char* rest = PathWriter::GetTopDirectory(path);
    EXPECT_STREQ(path + 1, "AVCHD");
    ASSERT_NE(rest, nullptr);
    EXPECT_STREQ(rest, "BDMV\\STREAM");
    char last[] = "\\STREAM";
    EXPECT_EQ(PathWriter::GetTopDirectory(last), nullptr) << "no further backslash";
}

// ---- the buffer between hand-driven plugs ---------------------------------------------------------

// Records and data pass through the buffer's four plugs: at most m_fileInfoNum - 1 slots,
// a NORMAL record taken only with 3 destination entries free, each file's data from an
// aligned offset with the gap skipped on both sides, head and tail padding written in place,
// the writer's over-acknowledgements refused, the last file's end.
TEST(FileCopyBuffer, SlotsAlignmentPaddingAndRecordsBetweenThePlugs) {
    testkit::fresh_machine("file-copy-buffer");
    sys::AttachThread attached;
    std::vector<UInt8> stream(4u << 20, 0);
    MarkBuffer buffer;
    Events events;
    buffer.SetCallback(1, &Events::Receive, &events);
    ASSERT_EQ(buffer.SetInitParam({stream.data(), 4u << 20, 512}), 0u);
    EXPECT_EQ(buffer.GetFileInfoNum(), 7u) << "one entry per MiB and 3";
    FileInfoOutputPlug readerInfo;
    FileBodyOutputPlug readerBody;
    FileInfoInputPlug writerInfo;
    FileBodyInputPlug writerBody;
    ASSERT_EQ(buffer.ConnectFileInfoInputPlug(&readerInfo), 0u);
    ASSERT_EQ(buffer.ConnectFileBodyInputPlug(&readerBody), 0u);
    ASSERT_EQ(buffer.ConnectFileInfoOutputPlug(&writerInfo), 0u);
    ASSERT_EQ(buffer.ConnectFileBodyOutputPlug(&writerBody), 0u);
    EXPECT_EQ(buffer.ConnectFileInfoOutputPlug(&writerInfo), 0x50000003u);

    BaseList slots(8), areas(2), one(2);
    ASSERT_EQ(readerInfo.GetWritePointer(&slots), 0u);
    EXPECT_EQ(slots.GetNum(), 6u) << "a table of 7 holds 6";
    // File a: 1 byte; file b: 1000 bytes, 10 padded at the head, 20 at the tail, the last.
    const FileInfo a = record("\\a", "\\A", 1, 0, 1, false);
    const FileInfo b = record("\\b", "\\B", 1, 0, 1000, true, FileInfo::BASIC, 10, 20);
    void* slot = nullptr;
    UInt32 size = 0;
    ASSERT_EQ(slots.Get(0, &slot, &size), 0u);
    EXPECT_EQ(size, 160u);
    std::memcpy(slot, &a, sizeof a);
    ASSERT_EQ(slots.Get(1, &slot, &size), 0u);
    std::memcpy(slot, &b, sizeof b);
    ASSERT_EQ(readerInfo.SetWriteNum(2), 0u);
    ASSERT_EQ(events.Post(&buffer, F::CMD_RUN).word0, 0u);

    // a's byte at the buffer start.
    ASSERT_TRUE(eventually([&] { return readerBody.GetWritePointer(&areas) == 0 && areas.GetNum() == 1; }));
    void* area = nullptr;
    ASSERT_EQ(areas.Get(0, &area, &size), 0u);
    EXPECT_EQ(area, stream.data());
    EXPECT_EQ(size, 1u) << "no more than the file may still write";
    EXPECT_EQ(readerBody.SetWriteSize(2), 0x72000112u);
    *static_cast<UInt8*>(area) = 'a';
    ASSERT_EQ(readerBody.SetWriteSize(1), 0u);

    ASSERT_TRUE(eventually([&] { return writerInfo.GetReadPointer(&one) == 0 && one.GetNum() == 1; }));
    ASSERT_EQ(one.Get(0, &slot, &size), 0u);
    EXPECT_STREQ(static_cast<FileInfo*>(slot)->dstPath, "\\A");
    EXPECT_EQ(writerInfo.SetReadNum(2), 0x72000182u) << "one record at a time";
    ASSERT_EQ(writerInfo.SetReadNum(1), 0u);
    ASSERT_TRUE(eventually([&] { return writerBody.GetReadPointer(&areas) == 0 && areas.GetNum() == 1; }));
    ASSERT_EQ(areas.Get(0, &area, &size), 0u);
    EXPECT_EQ(area, stream.data());
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(writerBody.SetReadSize(2), 0x72000192u);
    ASSERT_EQ(writerBody.SetReadSize(1), 0u);

    // b starts at the next 512-byte offset on the reader's side.
    ASSERT_TRUE(eventually([&] { return readerBody.GetWritePointer(&areas) == 0 && areas.GetNum() == 1; }));
    ASSERT_EQ(areas.Get(0, &area, &size), 0u);
    EXPECT_EQ(area, stream.data() + 512) << "a's 511-byte gap skipped";
    EXPECT_EQ(size, 1000u);
    std::memset(area, 'b', 1000);
    ASSERT_EQ(readerBody.SetWriteSize(600), 0u);
    ASSERT_EQ(readerBody.SetWriteSize(400), 0u);

    ASSERT_TRUE(eventually([&] { return writerInfo.GetReadPointer(&one) == 0 && one.GetNum() == 1; }));
    ASSERT_EQ(writerInfo.SetReadNum(1), 0u);
    ASSERT_TRUE(eventually([&] { return writerBody.GetReadPointer(&areas) == 0 && areas.GetNum() == 1 && [&] {
        void* p;
        UInt32 n;
        areas.Get(0, &p, &n);
        return n == 1000;
    }(); }));
    ASSERT_EQ(areas.Get(0, &area, &size), 0u);
    EXPECT_EQ(area, stream.data() + 512) << "the writer skips the same gap";
    const std::string seen(static_cast<char*>(area), 1000);
    EXPECT_EQ(seen, std::string(10, 'P') + std::string(970, 'b') + std::string(20, 'P'));
    ASSERT_EQ(writerBody.SetReadSize(1000), 0u);
    EXPECT_EQ(events.Next(F::EVT_END, 0).word0, 0u) << "EVT_BUFFER_END after the last file";
    EXPECT_EQ(buffer.GetState(), F::STATE_STOP);
    BaseThreadFilter::TerminateAll({&buffer});
}

// Records the buffer refuses: a CANCEL with no file in progress ends its job with 0x72000202,
// an ERROR record with 0x72000201; either way the writer's side gets an ERROR record.
TEST(FileCopyBuffer, ACancelWithoutATargetOrAnErrorRecordEndsTheJobWithAnErrorRecordBehind) {
    testkit::fresh_machine("file-copy-buffer-records");
    sys::AttachThread attached;
    std::vector<UInt8> stream(1u << 20, 0);
    for (UInt32 type : {UInt32(FileInfo::CANCEL), UInt32(FileInfo::ERROR), 7u}) {
        SCOPED_TRACE(type);
        RecordBench bench;
        FileInfo r = record("\\a", "\\A", 1, 0, 10, true);
        r.infoType = type;
        bench.Run(stream, {r});
        EXPECT_EQ(bench.events.Next(F::EVT_ERROR, 0).word0, type == FileInfo::ERROR ? 0x72000201u : 0x72000202u);
        const FileInfo error = bench.Take();
        EXPECT_EQ(error.infoType, UInt32(FileInfo::ERROR));
        EXPECT_EQ(error.last, 1u);
    }
}

// ---- whole copies on a card -----------------------------------------------------------------------

class FileCopyCard : public dfstest::CardTest {
protected:
    void Start(const char* name, uint64_t mib = 64, int fat = 32) {
        StartCard(name, fat, mib);
        dfs = MountedClient();
        ASSERT_EQ(dfs->Mkdir("\\SRC"), 0u);
    }
    // Runs the job with 512-byte units in a 1 MiB stream buffer.
    UInt32 Copy(UInt32 unit = 512, const std::function<void(FileCopyJob&)>& during = nullptr) {
        EXPECT_EQ(reader.SetInitParam({dfs, unit}), 0u);
        EXPECT_EQ(buffer.SetInitParam({stream.data(), static_cast<UInt32>(stream.size()), unit}), 0u);
        EXPECT_EQ(writer.SetInitParam({dfs, unit}), 0u);
        FileCopyJob job(&reader, &buffer, &writer);
        EXPECT_EQ(job.Connect(), 0u);
        if (during) during(job);
        UInt32 rc = job.Run();
        events = job.GetEvents();
        BaseThreadFilter::TerminateAll({&reader, &buffer, &writer});
        return rc;
    }
    size_t Count(int filter, UInt32 event) const {
        size_t n = 0;
        for (const auto& e : events) n += e.filter == filter && e.event == event;
        return n;
    }
    FileCopyJob::Event Find(int filter, UInt32 event) const {
        for (const auto& e : events)
            if (e.filter == filter && e.event == event) return e;
        return FileCopyJob::Event{-1, 0, 0xdeadbeef, 0xdeadbeef};
    }
    void ExpectClean() {
        std::string out;
        EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
    }

    dfs_If* dfs = nullptr;
    std::vector<UInt8> stream = std::vector<UInt8>(1u << 20);
    ListReader reader;
    MarkBuffer buffer;
    CountingWriter writer;
    std::vector<FileCopyJob::Event> events;
};

// Three files: a section of a large file (from unit 3, wrapping the stream buffer twice), a
// file of one byte (its gap skipped) and an optional file into a directory path that does
// not exist yet. Both basic files are reported and counted, the optional one is not.
TEST_F(FileCopyCard, SectionsOfSeveralFilesAreCopiedIntoNewDirectories) {
    Start("file-copy-card");
    const std::string big = pattern(2500 * 1024 + 300, 1), tiny = "x", optional = pattern(5000, 3);
    ASSERT_EQ(PutFile(dfs, "\\SRC\\BIG.BIN", big), 0u);
    ASSERT_EQ(PutFile(dfs, "\\SRC\\TINY.BIN", tiny), 0u);
    ASSERT_EQ(PutFile(dfs, "\\SRC\\OPT.BIN", optional), 0u);
    // 192-byte units: from unit 3, 13000 units (the copy's last read is a part unit).
    reader.files = {record("\\SRC\\BIG.BIN", "\\DST\\BIG.BIN", 192, 3, 13000, false),
                    record("\\SRC\\TINY.BIN", "\\DST\\TINY.BIN", 1, 0, 1, false),
                    record("\\SRC\\OPT.BIN", "\\DST\\SUB\\DEEP\\OPT.BIN", 1, 0, 5000, true, FileInfo::OPTIONAL)};
    ASSERT_EQ(Copy(4096), 0u);
    EXPECT_EQ(dfstest::ReadCardFile(dfs, "\\DST\\BIG.BIN"), big.substr(3 * 192, 13000 * 192));
    EXPECT_EQ(dfstest::ReadCardFile(dfs, "\\DST\\TINY.BIN"), tiny);
    EXPECT_EQ(dfstest::ReadCardFile(dfs, "\\DST\\SUB\\DEEP\\OPT.BIN"), optional);
    EXPECT_EQ(Count(2, F::EVT_WRITE_ONE_FILE), 2u) << "the optional file is not reported";
    EXPECT_EQ(Count(2, F::EVT_END), 1u);
    EXPECT_EQ(Count(0, F::EVT_END), 1u);
    EXPECT_EQ(Count(1, F::EVT_END), 1u);
    EXPECT_EQ(writer.GetWriteFileCount(), 2u);
    EXPECT_EQ(Find(2, F::CMD_STOP).word1, 2u) << "the stop's answer carries the count";
    EXPECT_EQ(writer.marks, (std::vector<std::string>{"\\DST", "\\DST\\SUB\\DEEP"}))
        << "each missing directory marked once, before it is made";
    char wd[256] = {};
    ASSERT_EQ(dfs->Getwd(wd), 0u);
    EXPECT_STREQ(wd, "\\DST\\SUB\\DEEP") << "the client stays where Mkpath left it";
    TearDown();
    EXPECT_NE(Mtools("mdir -b x:/DST/SUB/DEEP").find("OPT.BIN"), std::string::npos);
    ExpectClean();
}

// Many files of odd sizes, each with head and tail padding, through a buffer they turn
// several times: every file starts at an aligned place, its first and last units are
// padded in place and every other byte arrives as it was read.
TEST_F(FileCopyCard, PaddedSectionsOfManyFilesKeepTheirBytesAcrossTheBufferTurns) {
    Start("file-copy-padded");
    struct Piece {
        UInt32 units, offset, top, bottom;
    };
    const Piece pieces[] = {{5461, 0, 1, 1}, {1, 0, 1, 1}, {7000, 2, 3, 0}, {2, 0, 0, 2},
                            {3, 1, 2, 2},    {9999, 5, 40, 33}, {64, 0, 64, 0}, {333, 7, 0, 300}};
    const UInt32 kUnit = 192;
    std::vector<std::string> sources;
    for (size_t i = 0; i < std::size(pieces); ++i) {
        const Piece& p = pieces[i];
        sources.push_back(pattern((p.offset + p.units) * kUnit + 77, static_cast<unsigned>(20 + i)));
        const std::string src = "\\SRC\\F" + std::to_string(i) + ".BIN", dst = "\\DST\\F" + std::to_string(i) + ".BIN";
        ASSERT_EQ(PutFile(dfs, src.c_str(), sources.back()), 0u);
        reader.files.push_back(record(src.c_str(), dst.c_str(), kUnit, p.offset, p.units, i + 1 == std::size(pieces),
                                      FileInfo::BASIC, p.top, p.bottom));
    }
    ASSERT_EQ(Copy(4096), 0u);
    for (size_t i = 0; i < std::size(pieces); ++i) {
        const Piece& p = pieces[i];
        std::string expected = sources[i].substr(p.offset * kUnit, p.units * kUnit);
        const size_t top = std::min<size_t>(expected.size(), size_t(p.top) * kUnit);
        const size_t bottom = std::min<size_t>(expected.size(), size_t(p.bottom) * kUnit);
        std::fill(expected.begin(), expected.begin() + top, 'P');
        std::fill(expected.end() - bottom, expected.end(), 'P');
        const std::string dst = "\\DST\\F" + std::to_string(i) + ".BIN";
        EXPECT_EQ(dfstest::ReadCardFile(dfs, dst.c_str()) == expected, true) << "file " << i;
    }
    EXPECT_EQ(writer.GetWriteFileCount(), UInt32(std::size(pieces)));
}

// A cancel posted behind the run is served at the first file. With the reader's hook cutting
// 1000 bytes behind what was read, 100 of them padded, the file ends there; with the default
// hook the whole section is still copied. Either way the file after it is not copied and the
// three end normally.
class FileCopyCancel : public FileCopyCard, public ::testing::WithParamInterface<bool> {};

TEST_P(FileCopyCancel, ACancelCutsTheCurrentFileWhereTheReadersHookSays) {
    const bool defaultHook = GetParam();
    Start(defaultHook ? "file-copy-cancel-default" : "file-copy-cancel-cut");
    const std::string big = pattern(300000, 5);
    ASSERT_EQ(PutFile(dfs, "\\SRC\\BIG.BIN", big), 0u);
    reader.files = {record("\\SRC\\BIG.BIN", "\\BIG.BIN", 1, 0, 300000, false),
                    record("\\SRC\\BIG.BIN", "\\NEXT.BIN", 1, 0, 300000, true)};
    reader.defaultCancel = defaultHook;
    reader.cutAfterRead = 1000;
    reader.cutPadding = 100;
    EXPECT_EQ(reader.SetInitParam({dfs, 512}), 0u);
    EXPECT_EQ(buffer.SetInitParam({stream.data(), static_cast<UInt32>(stream.size()), 512}), 0u);
    EXPECT_EQ(writer.SetInitParam({dfs, 512}), 0u);
    Events w, b, r;
    FileCopyJob job(&reader, &buffer, &writer);
    ASSERT_EQ(job.Connect(), 0u);
    writer.SetCallback(2, &Events::Receive, &w);
    buffer.SetCallback(1, &Events::Receive, &b);
    reader.SetCallback(0, &Events::Receive, &r);
    ASSERT_EQ(w.Post(&writer, F::CMD_RUN).word0, 0u);
    ASSERT_EQ(b.Post(&buffer, F::CMD_RUN).word0, 0u);
    // The cancel waits in the reader's queue behind its CMD_RUN (the reader holds at its first
    // file until it is in: a busy host could otherwise let the run end before it).
    reader.holdAtFile = true;
    ASSERT_EQ(reader.Control(F::CMD_RUN), 0u);
    const UInt32 cancelled = reader.Control(F::CMD_CANCEL);
    reader.holdAtFile = false;
    ASSERT_EQ(cancelled, 0u);
    EXPECT_EQ(r.Next(F::CMD_CANCEL, 0).word0, 0u);
    EXPECT_EQ(r.Next(F::EVT_END, 0).word0, 0u) << "EVT_READ_END after the cut";
    EXPECT_EQ(b.Next(F::EVT_END, 0).word0, 0u);
    EXPECT_EQ(w.Next(F::EVT_END, 0).word0, 0u);
    EXPECT_EQ(w.Count(F::EVT_WRITE_ONE_FILE), 1u);
    BaseThreadFilter::TerminateAll({&reader, &buffer, &writer});
    ASSERT_NE(reader.readAtCancel.load(), ~0ull) << "the hook was asked";
    const std::string copy = dfstest::ReadCardFile(dfs, "\\BIG.BIN");
    if (defaultHook) {
        EXPECT_EQ(copy, big);
    } else {
        const UInt64 cut = reader.cutGiven;
        EXPECT_EQ(cut, reader.readAtCancel + 1000);
        ASSERT_EQ(copy.size(), cut);
        EXPECT_EQ(copy.substr(0, cut - 100), big.substr(0, cut - 100));
        EXPECT_EQ(copy.substr(cut - 100), std::string(100, 'P')) << "the cut's tail padded";
    }
    EXPECT_EQ(dfstest::ReadCardFile(dfs, "\\NEXT.BIN"), "<missing>");
    EXPECT_EQ(writer.removeCalls[1], 0);
    TearDown();
    ExpectClean();
}
INSTANTIATE_TEST_SUITE_P(Hooks, FileCopyCancel, ::testing::Values(false, true));

// A copy of several times the stream buffer: each side wakes the other as it moves data, so
// the blocked steps' 500 ms naps are cut short and the copy takes well under one of them
// per buffer turn (machine time).
TEST_F(FileCopyCard, AFilterWaitingForItsNeighbourIsWokenWhenTheNeighbourMovesData) {
    Start("file-copy-wake");
    const std::string big = pattern(8u << 20, 7);
    ASSERT_EQ(PutFile(dfs, "\\SRC\\BIG.BIN", big), 0u);
    reader.files = {record("\\SRC\\BIG.BIN", "\\BIG.BIN", 1, 0, 8u << 20, true)};
    const int64_t start = sys::monotonic_ns();
    ASSERT_EQ(Copy(4096), 0u);
    const int64_t elapsedMs = (sys::monotonic_ns() - start) / 1000000;
    EXPECT_LT(elapsedMs, 1000) << "eight turns of a 1 MiB buffer";
    EXPECT_EQ(dfstest::ReadCardFile(dfs, "\\BIG.BIN"), big);
}

// A cancel whose cut is 0 bytes (nothing read yet, the hook cuts there): the writer removes the
// empty file through RemoveIllegalFile(1) and ends without a per-file event.
TEST_F(FileCopyCard, ACancelToNothingRemovesTheEmptyFile) {
    Start("file-copy-cancel-zero");
    ASSERT_EQ(PutFile(dfs, "\\SRC\\A.BIN", pattern(100000, 9)), 0u);
    reader.files = {record("\\SRC\\A.BIN", "\\A.BIN", 1, 0, 100000, true)};
    reader.defaultCancel = false;
    reader.cutAfterRead = 0;
    EXPECT_EQ(reader.SetInitParam({dfs, 512}), 0u);
    EXPECT_EQ(buffer.SetInitParam({stream.data(), static_cast<UInt32>(stream.size()), 512}), 0u);
    EXPECT_EQ(writer.SetInitParam({dfs, 512}), 0u);
    Events w, r;
    FileCopyJob job(&reader, &buffer, &writer);
    ASSERT_EQ(job.Connect(), 0u);
    writer.SetCallback(2, &Events::Receive, &w);
    reader.SetCallback(0, &Events::Receive, &r);
    ASSERT_EQ(w.Post(&writer, F::CMD_RUN).word0, 0u);
    // The reader opens the file and cancels before the buffer has taken the record: no
    // byte is read yet.
    ASSERT_EQ(reader.Control(F::CMD_RUN), 0u);
    ASSERT_EQ(reader.Control(F::CMD_CANCEL), 0u);
    ASSERT_TRUE(eventually([&] { return reader.readAtCancel.load() != ~0ull; }));
    EXPECT_EQ(reader.readAtCancel.load(), 0u);
    ASSERT_EQ(buffer.Control(F::CMD_RUN), 0u);
    EXPECT_EQ(w.Next(F::EVT_END, 0).word0, 0u);
    EXPECT_EQ(w.Count(F::EVT_WRITE_ONE_FILE), 0u);
    EXPECT_EQ(writer.removeCalls[1], 1);
    BaseThreadFilter::TerminateAll({&reader, &buffer, &writer});
    EXPECT_EQ(dfstest::ReadCardFile(dfs, "\\A.BIN"), "<missing>");
    TearDown();
    ExpectClean();
}

// A missing source: the reader ends with the open's code and an ERROR record, the buffer
// passes it on and the writer ends on it; the job answers the reader's code.
TEST_F(FileCopyCard, AMissingSourceEndsAllThreeWithTheReadersCode) {
    Start("file-copy-missing");
    reader.files = {record("\\SRC\\NONE.BIN", "\\NONE.BIN", 1, 0, 10, true)};
    EXPECT_EQ(Copy(), 0x70001003u);
    EXPECT_EQ(Find(0, F::EVT_ERROR).word0, 0x70001003u);
    EXPECT_EQ(Find(1, F::EVT_ERROR).word0, 0x72000201u);
    EXPECT_EQ(Find(2, F::EVT_ERROR).word0, 0x71000301u);
    EXPECT_EQ(Find(2, F::EVT_ERROR).word1, 0u);
    EXPECT_EQ(dfstest::ReadCardFile(dfs, "\\NONE.BIN"), "<missing>");
}

// A source shorter than its section: the reader's short read ends the job with its code,
// the file done before it stays, the half-written one goes, and nothing is reported as
// written for it.
TEST_F(FileCopyCard, ASourceShorterThanItsSectionLeavesNoHalfFile) {
    Start("file-copy-short-source");
    const std::string first = pattern(3000, 11), shortSource = pattern(300000, 12);
    ASSERT_EQ(PutFile(dfs, "\\SRC\\FIRST.BIN", first), 0u);
    ASSERT_EQ(PutFile(dfs, "\\SRC\\SHORT.BIN", shortSource), 0u);
    reader.files = {record("\\SRC\\FIRST.BIN", "\\FIRST.BIN", 1, 0, 3000, false),
                    record("\\SRC\\SHORT.BIN", "\\SHORT.BIN", 1, 0, 400000, true)};
    EXPECT_EQ(Copy(4096), 0x70001006u);
    EXPECT_EQ(Find(0, F::EVT_ERROR).word0, 0x70001006u);
    EXPECT_EQ(Find(2, F::EVT_ERROR).word0, 0x71000301u);
    EXPECT_EQ(Find(2, F::EVT_ERROR).word1, 1u);
    EXPECT_EQ(Count(2, F::EVT_WRITE_ONE_FILE), 1u);
    EXPECT_EQ(Count(2, F::EVT_END), 0u);
    EXPECT_EQ(dfstest::ReadCardFile(dfs, "\\FIRST.BIN"), first);
    EXPECT_EQ(dfstest::ReadCardFile(dfs, "\\SHORT.BIN"), "<missing>");
    TearDown();
    ExpectClean();
}

// The next file's source is missing after a file whose size leaves a gap: the reader's
// ERROR record queues behind the next file's NORMAL one while the buffer waits for the gap
// bytes, which never come. The buffer finds it second in line and ends, and so does the
// writer, with the file before it kept.
TEST_F(FileCopyCard, AnErrorRecordSecondInLineEndsTheBufferWaitingForAGap) {
    Start("file-copy-error-second");
    const std::string first = pattern(1000, 13);
    ASSERT_EQ(PutFile(dfs, "\\SRC\\FIRST.BIN", first), 0u);
    reader.files = {record("\\SRC\\FIRST.BIN", "\\FIRST.BIN", 1, 0, 1000, false),
                    record("\\SRC\\NONE.BIN", "\\NONE.BIN", 1, 0, 10, true)};
    EXPECT_EQ(Copy(512), 0x70001003u);
    EXPECT_EQ(Find(1, F::EVT_ERROR).word0, 0x72000201u);
    EXPECT_EQ(Find(2, F::EVT_ERROR).word0, 0x71000301u);
    EXPECT_EQ(Find(2, F::EVT_ERROR).word1, 1u);
    EXPECT_EQ(dfstest::ReadCardFile(dfs, "\\FIRST.BIN"), first);
    EXPECT_EQ(dfstest::ReadCardFile(dfs, "\\NONE.BIN"), "<missing>");
}

// A full medium while writing: EVT_ERROR {0x71001005, files done}, the file closed through the
// volume check and a forced close; the card stays consistent.
TEST_F(FileCopyCard, AFullMediumEndsTheWriterWithTheWritesCodeAndTheFilesDone) {
    Start("file-copy-full", 8, 12);
    const std::string first = pattern(2000, 4), big = pattern(4u << 20, 6);
    ASSERT_EQ(PutFile(dfs, "\\SRC\\FIRST.BIN", first), 0u);
    ASSERT_EQ(PutFile(dfs, "\\SRC\\BIG.BIN", big), 0u);
    reader.files = {record("\\SRC\\FIRST.BIN", "\\FIRST.BIN", 1, 0, 2000, false),
                    record("\\SRC\\BIG.BIN", "\\BIG.BIN", 1, 0, 4u << 20, true)};
    EXPECT_EQ(Copy(4096), 0x71001005u);
    EXPECT_EQ(Find(2, F::EVT_ERROR).word0, 0x71001005u);
    EXPECT_EQ(Find(2, F::EVT_ERROR).word1, 1u);
    EXPECT_EQ(writer.removeCalls[1], 1) << "the incomplete file is the derived class's";
    EXPECT_EQ(dfstest::ReadCardFile(dfs, "\\FIRST.BIN"), first);
    EXPECT_EQ(dfstest::ReadCardFile(dfs, "\\BIG.BIN"), "<missing>");
    TearDown();
    ExpectClean();
}

// ---- the reader and the writer against hand-made buffer ends ------------------------------------

namespace file_copy_filter_test {

// The buffer's side for a reader alone: `slots` record slots and one area of `areaSize`
// bytes offered; what the reader commits is kept.
struct ReaderSink {
    sys::Mutex mutex;
    std::atomic<UInt32> slots{3};
    std::atomic<UInt32> areaSize{0};
    FileInfo slotMem[3] = {};
    std::vector<UInt8> area = std::vector<UInt8>(1u << 16);
    std::vector<FileInfo> records;
    std::vector<UInt32> reads;
    std::string data;

    static UInt32 GetInfo(BaseList* list, void* owner) {
        auto* self = static_cast<ReaderSink*>(owner);
        list->Clear();
        for (UInt32 i = 0; i < std::min(self->slots.load(), list->GetMaxNum()); ++i) list->Add(&self->slotMem[i], 160);
        return 0;
    }
    static UInt32 SetInfo(unsigned long n, void* owner) {
        auto* self = static_cast<ReaderSink*>(owner);
        std::lock_guard<sys::Mutex> g(self->mutex);
        for (unsigned long i = 0; i < n; ++i) self->records.push_back(self->slotMem[i]);
        return 0;
    }
    static UInt32 GetBody(BaseList* list, void* owner) {
        auto* self = static_cast<ReaderSink*>(owner);
        list->Clear();
        if (self->areaSize != 0) list->Add(self->area.data(), self->areaSize);
        return 0;
    }
    static UInt32 SetBody(unsigned long n, void* owner) {
        auto* self = static_cast<ReaderSink*>(owner);
        std::lock_guard<sys::Mutex> g(self->mutex);
        self->reads.push_back(static_cast<UInt32>(n));
        self->data.append(reinterpret_cast<const char*>(self->area.data()), n);
        return 0;
    }
    std::vector<FileInfo> Records() {
        std::lock_guard<sys::Mutex> g(mutex);
        return records;
    }
    std::vector<UInt32> Reads() {
        std::lock_guard<sys::Mutex> g(mutex);
        return reads;
    }
};

// The buffer's side for a writer alone: queued records, and the bytes of `data` from the
// writer's position up to `ready`.
struct WriterSource {
    sys::Mutex mutex;
    std::vector<FileInfo> queue;
    std::string data;
    std::atomic<size_t> ready{0};
    std::atomic<size_t> position{0};

    static UInt32 GetInfo(BaseList* list, void* owner) {
        auto* self = static_cast<WriterSource*>(owner);
        std::lock_guard<sys::Mutex> g(self->mutex);
        list->Clear();
        if (!self->queue.empty()) list->Add(&self->queue.front(), 160);
        return 0;
    }
    static UInt32 SetInfo(unsigned long n, void* owner) {
        auto* self = static_cast<WriterSource*>(owner);
        std::lock_guard<sys::Mutex> g(self->mutex);
        if (n == 1 && !self->queue.empty()) self->queue.erase(self->queue.begin());
        return 0;
    }
    static UInt32 GetBody(BaseList* list, void* owner) {
        auto* self = static_cast<WriterSource*>(owner);
        list->Clear();
        const size_t at = self->position, end = self->ready;
        if (end > at) list->Add(&self->data[at], static_cast<UInt32>(end - at));
        return 0;
    }
    static UInt32 SetBody(unsigned long n, void* owner) {
        static_cast<WriterSource*>(owner)->position += n;
        return 0;
    }
    void Push(const FileInfo& info) {
        std::lock_guard<sys::Mutex> g(mutex);
        queue.push_back(info);
    }
};

class FileCopyEnds : public FileCopyCard {
protected:
    void ConnectReader(ReaderSink& sink) {
        info = std::make_unique<FileInfoInputPlug>(&ReaderSink::GetInfo, &ReaderSink::SetInfo, &sink);
        body = std::make_unique<FileBodyInputPlug>(&ReaderSink::GetBody, &ReaderSink::SetBody, &sink);
        ASSERT_EQ(reader.ConnectFileInfoOutputPlug(info.get()), 0u);
        ASSERT_EQ(reader.ConnectFileBodyOutputPlug(body.get()), 0u);
        ASSERT_EQ(reader.SetInitParam({dfs, 512}), 0u);
        reader.SetCallback(0, &Events::Receive, &events0);
    }
    void ConnectWriter(WriterSource& source) {
        infoOut = std::make_unique<FileInfoOutputPlug>(&WriterSource::GetInfo, &WriterSource::SetInfo, &source);
        bodyOut = std::make_unique<FileBodyOutputPlug>(&WriterSource::GetBody, &WriterSource::SetBody, &source);
        ASSERT_EQ(writer.ConnectFileInfoInputPlug(infoOut.get()), 0u);
        ASSERT_EQ(writer.ConnectFileBodyInputPlug(bodyOut.get()), 0u);
        ASSERT_EQ(writer.SetInitParam({dfs, 512}), 0u);
        writer.SetCallback(2, &Events::Receive, &events2);
    }
    void TearDown() override {
        BaseThreadFilter::TerminateAll({&reader, &buffer, &writer});
        reader.DisconnectFileInfoOutputPlug();
        reader.DisconnectFileBodyOutputPlug();
        writer.DisconnectFileInfoInputPlug();
        writer.DisconnectFileBodyInputPlug();
        FileCopyCard::TearDown();
    }
    std::unique_ptr<FileInfoInputPlug> info;
    std::unique_ptr<FileBodyInputPlug> body;
    std::unique_ptr<FileInfoOutputPlug> infoOut;
    std::unique_ptr<FileBodyOutputPlug> bodyOut;
    Events events0, events2;
};

}  // namespace file_copy_filter_test

// Two free record slots are not enough for a NORMAL record, an area shorter than a read
// unit is not read into while more than a unit remains, and the file's last piece is read
// in one call of its own size.
TEST_F(FileCopyEnds, TheReaderWaitsForThreeSlotsAndAWholeUnitAndReadsTheTailExactly) {
    Start("file-copy-reader-waits");
    const std::string file = pattern(1300, 2);
    ASSERT_EQ(PutFile(dfs, "\\SRC\\A.BIN", file), 0u);
    reader.files = {record("\\SRC\\A.BIN", "\\A.BIN", 1, 0, 1300, true)};
    ReaderSink sink;
    sink.slots = 2;
    sink.areaSize = 100;
    ConnectReader(sink);
    ASSERT_EQ(events0.Post(&reader, F::CMD_RUN).word0, 0u);
    nap(3000);
    EXPECT_EQ(reader.asked, 0) << "two slots: the reader waits";
    sink.slots = 3;
    ASSERT_TRUE(eventually([&] { return sink.Records().size() == 1; }));
    nap(3000);
    EXPECT_TRUE(sink.Reads().empty()) << "100 bytes offered, 512 to read";
    sink.areaSize = 4096;
    EXPECT_EQ(events0.Next(F::EVT_END, 0).word0, 0u);
    EXPECT_EQ(sink.Reads(), (std::vector<UInt32>{512, 512, 276}));
    EXPECT_EQ(sink.data, file);
    EXPECT_EQ(reader.GetState(), F::STATE_STOP);
}

// A read that returns less than asked ends the reader with 0x70001006: with a slot free an
// ERROR record follows the file's record, with none the error is reported all the same.
TEST_F(FileCopyEnds, AShortReadEndsTheReaderWithAnErrorRecordWhereASlotIsFree) {
    Start("file-copy-reader-short");
    ASSERT_EQ(PutFile(dfs, "\\SRC\\A.BIN", pattern(700, 3)), 0u);
    for (UInt32 slotsAfter : {3u, 0u}) {
        SCOPED_TRACE(slotsAfter);
        ListReader one;
        one.files = {record("\\SRC\\A.BIN", "\\A.BIN", 1, 0, 2000, true)};
        ReaderSink sink;
        FileInfoInputPlug infoPlug(&ReaderSink::GetInfo, &ReaderSink::SetInfo, &sink);
        FileBodyInputPlug bodyPlug(&ReaderSink::GetBody, &ReaderSink::SetBody, &sink);
        ASSERT_EQ(one.ConnectFileInfoOutputPlug(&infoPlug), 0u);
        ASSERT_EQ(one.ConnectFileBodyOutputPlug(&bodyPlug), 0u);
        ASSERT_EQ(one.SetInitParam({dfs, 512}), 0u);
        Events e;
        one.SetCallback(0, &Events::Receive, &e);
        ASSERT_EQ(e.Post(&one, F::CMD_RUN).word0, 0u);
        ASSERT_TRUE(eventually([&] { return sink.Records().size() == 1; }));
        sink.slots = slotsAfter;
        sink.areaSize = 4096;
        EXPECT_EQ(e.Next(F::EVT_ERROR, 0).word0, 0x70001006u);
        const std::vector<FileInfo> records = sink.Records();
        ASSERT_EQ(records.size(), slotsAfter != 0 ? 2u : 1u);
        if (slotsAfter != 0) {
            EXPECT_EQ(records[1].infoType, UInt32(FileInfo::ERROR));
            EXPECT_EQ(records[1].last, 1u);
            EXPECT_EQ(records[1].byteSize, 0u);
        }
        EXPECT_EQ(sink.Reads(), (std::vector<UInt32>{512})) << "the short second read is not committed";
        BaseThreadFilter::TerminateAll({&one});
        one.DisconnectFileInfoOutputPlug();
        one.DisconnectFileBodyOutputPlug();
    }
}

// A cancel on a file whose copy size is 0: no hook call, a CANCEL record of 0 units, the end.
TEST_F(FileCopyEnds, ACancelOfAnEmptySectionAsksNoHook) {
    Start("file-copy-reader-cancel-empty");
    ASSERT_EQ(PutFile(dfs, "\\SRC\\A.BIN", pattern(700, 3)), 0u);
    reader.files = {record("\\SRC\\A.BIN", "\\A.BIN", 1, 5, 0, false),
                    record("\\SRC\\A.BIN", "\\B.BIN", 1, 0, 700, true)};
    reader.defaultCancel = false;
    ReaderSink sink;
    sink.slots = 2;
    sink.areaSize = 4096;
    ConnectReader(sink);
    ASSERT_EQ(events0.Post(&reader, F::CMD_RUN).word0, 0u);
    EXPECT_EQ(events0.Post(&reader, F::CMD_CANCEL).word0, 0u);
    sink.slots = 3;
    EXPECT_EQ(events0.Next(F::EVT_END, 0).word0, 0u);
    const std::vector<FileInfo> records = sink.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].infoType, UInt32(FileInfo::NORMAL));
    EXPECT_EQ(records[1].infoType, UInt32(FileInfo::CANCEL));
    EXPECT_EQ(records[1].dubSize, 0u);
    EXPECT_EQ(records[1].offset, 5u);
    EXPECT_EQ(records[1].last, 1u);
    EXPECT_EQ(reader.readAtCancel.load(), ~0ull) << "no hook call";
    EXPECT_EQ(reader.asked, 1) << "the second file is not taken";
}

// The writer: an area shorter than a write unit waits while more than a unit remains; a
// CMD_STOP while writing closes the file with what was written, removes nothing and answers
// the count; a CANCEL to exactly what was written completes and reports the file.
TEST_F(FileCopyEnds, TheWriterWaitsForAWholeUnitStopsCleanlyAndCompletesAtACutOfWhatItWrote) {
    Start("file-copy-writer");
    WriterSource source;
    source.data = pattern(10000, 8);
    source.Push(record("\\S", "\\OUT\\A.BIN", 1, 0, 10000, false));
    source.ready = 100;
    ConnectWriter(source);
    ASSERT_EQ(events2.Post(&writer, F::CMD_RUN).word0, 0u);
    nap(3000);
    EXPECT_EQ(source.position, 0u) << "100 bytes ready, 512 to write";
    source.ready = 4096;
    ASSERT_TRUE(eventually([&] { return source.position == 4096; }));
    Events::Record stop = events2.Post(&writer, F::CMD_STOP);
    EXPECT_EQ(stop.word0, 0u);
    EXPECT_EQ(stop.word1, 0u);
    EXPECT_EQ(writer.removeCalls[0] + writer.removeCalls[1], 0);
    EXPECT_EQ(dfstest::ReadCardFile(dfs, "\\OUT\\A.BIN"), source.data.substr(0, 4096));
    EXPECT_EQ(events2.Count(F::EVT_WRITE_ONE_FILE), 0u);

    // Again from the start, cut at 4096 once those are written.
    source.position = 0;
    source.ready = 4096;
    source.Push(record("\\S", "\\OUT\\A.BIN", 1, 0, 10000, false));
    ASSERT_EQ(events2.Post(&writer, F::CMD_RUN).word0, 0u);
    ASSERT_TRUE(eventually([&] { return source.position == 4096; }));
    FileInfo cut = record("\\S", "\\OUT\\A.BIN", 1, 0, 4096, true);
    cut.infoType = FileInfo::CANCEL;
    source.Push(cut);
    EXPECT_EQ(events2.Next(F::EVT_END, 0).word0, 0u);
    EXPECT_EQ(events2.Count(F::EVT_WRITE_ONE_FILE), 1u);
    EXPECT_EQ(writer.GetWriteFileCount(), 1u);
    EXPECT_EQ(dfstest::ReadCardFile(dfs, "\\OUT\\A.BIN"), source.data.substr(0, 4096));
    EXPECT_EQ(writer.removeCalls[1], 0);
    TearDown();
    ExpectClean();
}

// A file of 0 bytes is complete as soon as it is the target, before the reader's CANCEL for
// it can follow: the CANCEL that arrives behind the completed file ends the job there, in
// the buffer and in the writer, instead of being taken as an invalid next record.
TEST(FileCopyBuffer, ACancelBehindACompletedEmptyFileEndsTheJobAfterIt) {
    testkit::fresh_machine("file-copy-buffer-late-cancel");
    sys::AttachThread attached;
    std::vector<UInt8> stream(1u << 20, 0);
    RecordBench bench;
    FileInfo empty = record("\\a", "\\A", 1, 0, 0, false), cancel = empty;
    cancel.infoType = FileInfo::CANCEL;
    cancel.last = 1;
    bench.Run(stream, {empty, cancel});
    EXPECT_EQ(bench.events.Next(F::EVT_END, 0).word0, 0u);
    EXPECT_EQ(bench.events.Count(F::EVT_ERROR), 0u);
    EXPECT_EQ(bench.Take().infoType, UInt32(FileInfo::NORMAL));
    EXPECT_EQ(bench.Take().infoType, UInt32(FileInfo::CANCEL));
}

TEST_F(FileCopyEnds, TheWriterEndsOnACancelBehindACompletedEmptyFile) {
    Start("file-copy-writer-late-cancel");
    WriterSource source;
    FileInfo empty = record("\\S", "\\E.BIN", 1, 0, 0, false), cancel = empty;
    cancel.infoType = FileInfo::CANCEL;
    cancel.last = 1;
    source.Push(empty);
    source.Push(cancel);
    ConnectWriter(source);
    ASSERT_EQ(events2.Post(&writer, F::CMD_RUN).word0, 0u);
    EXPECT_EQ(events2.Next(F::EVT_END, 0).word0, 0u);
    EXPECT_EQ(events2.Count(F::EVT_ERROR), 0u);
    EXPECT_EQ(events2.Count(F::EVT_WRITE_ONE_FILE), 1u);
    EXPECT_EQ(dfstest::ReadCardFile(dfs, "\\E.BIN"), "");
    EXPECT_TRUE(source.queue.empty());
}
