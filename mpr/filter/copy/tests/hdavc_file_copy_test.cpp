// The AVCHD file-copy stages over the database's API: the file descriptions with their
// paths cut to the record, the break point of a cancel the database could not honour, the
// conversion of its codes and the padding of a stream's packets by its library.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ifo/framework/ifo_framework.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "mpr/filter/copy/hdavc_file_copy.h"

namespace {

// The database's answers the reader asks for.
struct CopyScript {
    std::string srcPath, dstPath;
    UInt32 fileResult = 0;
    UInt32 breakResult = 0;
    UInt32 breakCount = 0, breakPadding = 0;
    // Start, current and total of the latest question, in the order the database receives them.
    std::vector<UInt32> breakArgs;
};
// The factory gets only a type, so the sequence finds the case's answers here. It must be set
// while a case calls the database.
CopyScript* g_copyScript = nullptr;

class CopySequence : public hdAvcIfo_Sequence {
public:
    explicit CopySequence(UInt32 type) : hdAvcIfo_Sequence(type) {}
    UInt32 GetNextDubbingFileInfo(void* out) override {
        auto* info = static_cast<hdAvcIfo_DubFileInfo*>(out);
        std::memset(info, 'x', sizeof *info);  // no terminator where a path fills its field
        // Copies the terminator too when there is room: the 28 characters of the destination path
        // take 29 bytes, while a path of 64 fills the field and leaves no terminator.
        std::memcpy(info->srcPath, g_copyScript->srcPath.data(), std::min<size_t>(64, g_copyScript->srcPath.size() + 1));
        std::memcpy(info->dstPath, g_copyScript->dstPath.data(), std::min<size_t>(64, g_copyScript->dstPath.size() + 1));
        info->startSpn = 7;
        info->copyCount = 100;
        info->last = 1;
        info->topPaddingCount = 2;
        info->lastPaddingCount = 3;
        info->zero = 0;
        // The record is filled even when a failure is returned, so a reader that passed it on
        // regardless would be caught by the check for a cleared path.
        return g_copyScript->fileResult;
    }
    UInt32 GetDubbingBreakPoint(const char*, UInt32 start, UInt32 current, UInt32 total, UInt32* count,
                                UInt32* padding) override {
        g_copyScript->breakArgs = {start, current, total};
        *count = g_copyScript->breakCount;
        *padding = g_copyScript->breakPadding;
        return g_copyScript->breakResult;
    }
};

hdAvcIfo_dummySequence* make_copy_sequence(UInt32 type) { return new CopySequence(type); }

class HdAvcFileCopy : public ::testing::Test {
protected:
    void SetUp() override {
        g_copyScript = &script;
        hdAvcIfo_If::Init();
        if (!InsList::HasInstanceList(hdavc::kInsListKind)) InsList::AddInstanceList(hdavc::kInsListKind);
        // Set only while the database is built, so that its sequences are CopySequence objects and
        // the hook does not reach into other cases.
        hdAvcIfo_If::mp_makeSequence = make_copy_sequence;
        database = new hdAvcIfo_If(nullptr, 2);
        hdAvcIfo_If::mp_makeSequence = nullptr;
        ASSERT_EQ(reader.SetInitParam(HdAvcFileReaderFilter::InitParam{&database, fake_dfs(), 192}), 0u);
    }
    void TearDown() override {
        delete database;
        g_copyScript = nullptr;
    }
    // The reader only keeps the file system for the pipeline; these cases read nothing.
    static dfs_If* fake_dfs() { return reinterpret_cast<dfs_If*>(&s_dfsStandIn); }
    // Only the address matters, as a pointer that is not null. A case that made the reader open or
    // read a file would use this int as a dfs_If.
    static inline int s_dfsStandIn = 0;

    CopyScript script;
    hdAvcIfo_If* database = nullptr;
    HdAvcFileReaderFilter reader;
};

}  // namespace

TEST_F(HdAvcFileCopy, AFileDescriptionCarriesTheDatabasesRecordWithPathsCutToSixtyThree) {
    // Exactly as long as the field, so the database's copy has no terminator and the reader must
    // cut it to 63 characters to place one.
    script.srcPath = std::string(64, 'S');
    script.dstPath = "\\AVCHD\\BDMV\\STREAM\\00001.MTS";
    FileInfo info{};
    ASSERT_EQ(reader.GetNextDubbingFileInfo(&info), 0u);
    EXPECT_EQ(info.infoType, 1u);
    EXPECT_EQ(info.byteSize, 192u);
    EXPECT_EQ(std::string(info.srcPath), std::string(63, 'S'));
    EXPECT_EQ(std::string(info.dstPath), script.dstPath);
    // The offset and the size are passed on as the database counts them, without being multiplied
    // by the 192 of byteSize.
    EXPECT_EQ(info.offset, 7u);
    EXPECT_EQ(info.dubSize, 100u);
    EXPECT_EQ(info.padTop, 2u);
    EXPECT_EQ(info.padBottom, 3u);
    EXPECT_EQ(info.fileType, 0u);
    EXPECT_EQ(info.last, 1u);
    UInt32 mode = 0;
    ASSERT_EQ(reader.GetOpenMode(&mode), 0u);
    EXPECT_EQ(mode, 0x1701u);
    HdAvcFileWriterFilter writer;
    ASSERT_EQ(writer.GetOpenMode(&mode), 0u);
    EXPECT_EQ(mode, 0x1726u);

    // The database's failures converted; an unlisted code gives the default.
    const struct {
        // The last pair is the unlisted code. 0xa0800001 has an entry of its own here, whereas the
        // content copy's conversion gives it the fallback.
        UInt32 code, converted;
    } cases[] = {{0xa0100006, 0x70001103}, {0xa0200001, 0x70001101}, {0xa0400001, 0x70001102},
                 {0xa0400002, 0x70001108}, {0xa0800001, 0x70001104}, {0xa0810001, 0x76001002}};
    for (const auto& c : cases) {
        script.fileResult = c.code;
        EXPECT_EQ(reader.GetNextDubbingFileInfo(&info), c.converted) << std::hex << c.code;
        EXPECT_EQ(info.srcPath[0], 0) << "the record is cleared";
    }
}

TEST_F(HdAvcFileCopy, ABreakPointTheDatabaseCouldNotHonourIsTheTotalSizeAndZero) {
    // The request is in bytes and the database counts packets of 192, so the reader divides on the
    // way in and multiplies on the way out: a count of 450 comes back as 86400 bytes.
    CancelPointInfo request{"00000.MTS", 192 * 10, 192 * 1000, -1, 192 * 400, 1, 1};
    script.breakCount = 450;
    script.breakPadding = 5;
    ASSERT_EQ(reader.GetCancelPoint(&request), 0u);
    EXPECT_EQ(script.breakArgs, (std::vector<UInt32>{10, 400, 1000})) << "in source packets";
    EXPECT_EQ(request.cutSize, 450u * 192);
    EXPECT_EQ(request.cutPadding, 5u * 192);

    // This one code is turned into a success. The script still offers 450 and 5, and the request
    // still holds the earlier results, so the total and the zero must both be written by the
    // reader.
    script.breakResult = 0xa0f30002;
    ASSERT_EQ(reader.GetCancelPoint(&request), 0u);
    EXPECT_EQ(request.cutSize, 192u * 1000);
    EXPECT_EQ(request.cutPadding, 0u);

    script.breakResult = 0xa0800001;
    EXPECT_EQ(reader.GetCancelPoint(&request), 0x70001104u);
    // An unlisted code gives this call's own default, 0x76001001, where the file description gives
    // 0x76001002.
    script.breakResult = 0xa0810001;
    EXPECT_EQ(reader.GetCancelPoint(&request), 0x76001001u);
}

TEST_F(HdAvcFileCopy, PaddingKeepsOnlyTheSystemPidsAndTheArrivalHeaders) {
    // Only 0x1011 and 0x1100 are expected to change. 0x1FFF is the transport stream's null packet,
    // the PID that padding gives the others.
    const UInt16 pids[] = {0x0000, 0x0100, 0x001F, 0x1001, 0x1011, 0x1100, 0x1FFF};
    const size_t n = sizeof pids / sizeof pids[0];
    std::vector<UInt8> packets(n * 192 + 100, 0xA5);
    for (size_t i = 0; i < n; ++i) {
        UInt8* p = &packets[i * 192];
        p[0] = 0x40;
        p[1] = 0x12;
        p[2] = 0x34;
        p[3] = static_cast<UInt8>(i);
        p[4] = 0x47;
        // The PID's upper five bits share this byte with flags: 0x1011 is stored as 0x50 and 0x11,
        // and the 0x1f mask below recovers it.
        p[5] = static_cast<UInt8>(0x40 | (pids[i] >> 8));
        p[6] = static_cast<UInt8>(pids[i]);
        p[7] = 0x10;
    }
    const std::vector<UInt8> before = packets;
    HdAvcFileBufferFilter buffer(&database);
    // Seven whole packets and a part of an eighth: only the whole ones are looked at.
    ASSERT_EQ(buffer.Padding(packets.data(), static_cast<UInt32>(n * 192 + 100)), 0u);
    for (size_t i = 0; i < n; ++i) {
        const UInt8* p = &packets[i * 192];
        SCOPED_TRACE(pids[i]);
        EXPECT_EQ(std::memcmp(p, &before[i * 192], 4), 0) << "the arrival header stays";
        const UInt16 pid = static_cast<UInt16>((p[5] & 0x1f) << 8 | p[6]);
        if (pids[i] == 0x1011 || pids[i] == 0x1100) {
            // For a padded packet only the arrival header and the PID are checked; what becomes of
            // its payload is left open.
            EXPECT_EQ(pid, 0x1FFF);
        } else {
            EXPECT_EQ(std::memcmp(p, &before[i * 192], 192), 0) << "a system packet is left";
        }
    }
    EXPECT_EQ(std::memcmp(&packets[n * 192], &before[n * 192], 100), 0) << "the part packet is untouched";

    // The buffer takes the address of a database pointer, so the missing database is a null behind
    // a valid address, and Padding reports it with a code.
    hdAvcIfo_If* none = nullptr;
    HdAvcFileBufferFilter orphan(&none);
    EXPECT_EQ(orphan.Padding(packets.data(), 192), 0x78001001u);
}
