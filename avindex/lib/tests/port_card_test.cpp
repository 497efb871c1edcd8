// The library's stdio port on a mounted card: the original property file's writes gather
// in its access cache and reach the card in few writes, the path operations change and
// report what mtools and fsck.fat then read on the image, every refusal and failure
// leaves its event in the binary log, and an index made from a built-in parameter set is
// written to the card and read back. Each case mounts a card image on a machine of its
// own, so each runs in its own process.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/lib/avi_host_port.h"
#include "avindex/lib/avi_lib.h"
#include "fs/fsys/fsys.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"

namespace {

// The fixture gives a case its own mounted card, an open binary log and an attached heap, and
// TearDown takes these down again. A case that looks at the image from outside calls unmount()
// first and then Tool() or fsck, so that the volume is no longer in use when the host tools read
// it.
class AviPortCard : public ::testing::Test {
protected:
    void SetUp() override {
        FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mdir", "mattrib", "mtype");
        // The order matters: the machine has to exist before a card is inserted in it, and the
        // card has to be in place before the file system starts and mounts it. A drive letter of 0
        // means that the mount failed.
        fsystest::machine("avi-port-card");
        m_image = fsystest::fat_image("vx.img", 32, 40);
        fsystest::insert(sim::CardKind::Vx, "vx.img");
        fsystest::init_fsys();
        m_letter = fsystest::mount("/dev/vx");
        ASSERT_NE(m_letter, 0);
        CS_AviLog::SetLevel(2);
        CS_AviLog::Open(nullptr);
        CS_AviFileIf::Init();
        // Attached last and detached in TearDown, so the block count checked there covers what a
        // case allocated in between.
        qmf_avi_HostHeap_Attach();
    }
    void TearDown() override {
        // The cache goes before the block count, so that memory it may still hold is not taken for
        // a leak. The pointer is null in a case that made no cache.
        if (m_cache != nullptr) { EXPECT_EQ(FileAccCache_Delete(m_cache), 0u); }
        EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u);
        qmf_avi_HostHeap_Detach();
        CS_AviLog::Close();
        // The letter is 0 when the case has already unmounted the card, which keeps the volume
        // from being unmounted twice.
        if (m_letter != 0) Fsys_Unmount(m_letter, 0);
    }
    // Puts the mounted drive in front of a path: with the letter C, "\\AVF_INFO" in the source
    // becomes C:\AVF_INFO.
    std::string P(const std::string& rest) const { return std::string(1, m_letter) + ":" + rest; }
    // Runs one mtools command on the image and returns its output. A failing command marks the
    // case as failed but still returns the text, so the caller's own checks run and print it.
    std::string Tool(const std::string& command) {
        std::string out;
        int rc = fsystest::run(fsystest::mtools(m_image) + command, &out);
        EXPECT_EQ(rc, 0) << command << "\n" << out;
        return out;
    }
    // The assertion leaves only this function, not the case that called it. The letter is cleared
    // after a successful unmount alone, so after a failure TearDown tries again.
    void unmount() {
        ASSERT_EQ(Fsys_Unmount(m_letter, 0), 0);
        m_letter = 0;
    }
    // The events of the binary log with their values, oldest first.
    struct Event {
        uint32_t code;
        std::vector<uint32_t> values;
    };
    static std::vector<Event> events() {
        std::vector<Event> out;
        for (const posix::BlogRecord& r : testkit::blog("/dev/blog_avi")) {
            // The code is the first two bytes, low byte first: 0x35 and 0x12 give 0x35 | 0x1200 =
            // 0x1235. Bytes 2 and 3 are left out here; the trace case checks them on the raw
            // records.
            Event e{static_cast<uint32_t>(r.bytes[0] | r.bytes[1] << 8), {}};
            // Five 32-bit values follow the four header bytes, at offsets 4, 8, 12, 16 and 20, so
            // a record must hold at least 24 bytes. The copy through memcpy avoids a misaligned
            // read.
            for (int i = 0; i < 5; ++i) {
                uint32_t v;
                std::memcpy(&v, r.bytes.data() + 4 + 4 * i, 4);
                e.values.push_back(v);
            }
            out.push_back(e);
        }
        return out;
    }
    // Returns the oldest event with this code, or null if there is none. The pointer goes into the
    // caller's vector and is good only while that vector lives unchanged.
    static const Event* find(const std::vector<Event>& all, uint32_t code) {
        for (const Event& e : all)
            if (e.code == code) return &e;
        return nullptr;
    }

    std::string m_image;
    char m_letter = 0;
    // Owned by the fixture: a case creates the cache, TearDown deletes it.
    FileAccCache* m_cache = nullptr;
};

TEST_F(AviPortCard, ThePropertyFilesWritesReachTheCardThroughItsCacheInFewWrites) {
    ASSERT_EQ(qmf_avi_Mkdir(P("\\AVF_INFO").c_str()), 0u);
    ASSERT_EQ(FileAccCache_New(0x80000, 1, nullptr, &m_cache), 0u);
    uint32_t unit = 0;
    // One buffer of 0x80000 bytes (512 KiB) serves the file. The 102400 bytes written below fit in
    // it, so nothing forces a write to the card before the close.
    FileAccBufParam region{0, ~0ull, nullptr, 0x80000, 0, &unit};
    FileAccCacheParam layout{1, &region};
    ASSERT_EQ(FileAccCache_Init(m_cache, &layout), 0u);
    qmf_AviFile f;
    f.accessCache = m_cache;
    const std::string path = P("\\AVF_INFO\\AVIN0001.INP");
    ASSERT_EQ(qmf_avi_FOpen(path.c_str(), &f, QMF_AVI_OPEN_CREATE), 0u);
    // Taken after the open, so that writes made by creating the file do not count; the checks
    // below compare against this number.
    uint32_t writes = qmf_avi_HostFile_WriteCount();
    std::vector<uint8_t> data = fsystest::pattern(200 * 512, 5);
    // Records of 512 bytes, one after another, then the header rewritten.
    for (int i = 0; i < 200; ++i) ASSERT_EQ(qmf_avi_FWrite(data.data() + 512 * i, 512, &f), 512u) << i;
    EXPECT_EQ(qmf_avi_FGetFileSize(&f), 102400u);
    EXPECT_EQ(qmf_avi_HostFile_WriteCount(), writes) << "all in the cache";
    // Going back to the start changes bytes that are still only in the cache. The read that
    // follows must return the new word, not the pattern.
    ASSERT_EQ(qmf_avi_FSeek(&f, 0, QMF_AVI_SEEK_SET), 0u);
    ASSERT_EQ(qmf_avi_FWrite32(0xA1B2C3D4u, &f), 4u);
    uint32_t back = 0;
    ASSERT_EQ(qmf_avi_FSeek(&f, 0, QMF_AVI_SEEK_SET), 0u);
    ASSERT_EQ(qmf_avi_FRead32(&back, &f), 4u);
    EXPECT_EQ(back, 0xA1B2C3D4u);
    ASSERT_EQ(qmf_avi_FClose(&f), 0u);
    // The 200 records and the rewritten header leave as one write, because the header was changed
    // inside the same buffer.
    EXPECT_EQ(qmf_avi_HostFile_WriteCount(), writes + 1) << "one write at the close";
    EXPECT_EQ(qmf_avi_PopAviIOError(&f), 0u);

    // Read back through the card's file interface without a cache.
    qmf_AviFile g;
    ASSERT_EQ(qmf_avi_FOpen(path.c_str(), &g, QMF_AVI_OPEN_READ), 0u);
    std::vector<uint8_t> got(102400);
    EXPECT_EQ(qmf_avi_FRead(got.data(), 102400, &g), 102400u);
    // A read at the end returns 0 bytes, and the reason has to be fetched from the stream with the
    // error call.
    EXPECT_EQ(qmf_avi_FRead(got.data(), 4, &g), 0u) << "past the end";
    EXPECT_EQ(qmf_avi_PopAviIOError(&g), CS_AVI_FILE_ERR_EOF);
    ASSERT_EQ(qmf_avi_FClose(&g), 0u);
    // The 32-bit write stores the high byte first, so 0xA1B2C3D4 stands in the file as A1 B2 C3
    // D4. The rest of the pattern is unchanged.
    data[0] = 0xA1;
    data[1] = 0xB2;
    data[2] = 0xC3;
    data[3] = 0xD4;
    // Compared after the read past the end, so this also shows that the failed read left the
    // buffer alone.
    EXPECT_EQ(got, data);

    unmount();
    std::string dir = Tool("mdir -a x:/AVF_INFO");
    EXPECT_NE(dir.find("102400"), std::string::npos) << dir;
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

TEST_F(AviPortCard, PathOperationsChangeTheCardAndReportItsFiles) {
    ASSERT_EQ(qmf_avi_Mkdir(P("\\AVF_INFO").c_str()), 0u);
    const std::string path = P("\\AVF_INFO\\AVIN0001.BNP");
    // The outputs start at 9, a value the checks do not expect, so an output the call fails to
    // fill shows up.
    uint32_t exists = 9, dir = 9, a = 9, b = 9;
    qmf_AviPathDateTime created{}, modified{};
    uint8_t ro = 9, sysFlag = 9, hidden = 9;
    ASSERT_EQ(qmf_avi_IsExistFile(path.c_str(), &exists, &dir, &a, &b, &created, &modified, &ro, &sysFlag, &hidden),
              0u);
    EXPECT_EQ(exists, 0u) << "missing: result 0";
    // The combined value is 0 only if each of the six outputs is 0.
    EXPECT_EQ(a | b | dir | ro | sysFlag | hidden, 0u);
    ASSERT_EQ(fsystest::write_file(path, fsystest::pattern(3000, 1)), 0);
    ASSERT_EQ(qmf_avi_Chmod(path.c_str(), QMF_AVI_ATTR_READ_ONLY | QMF_AVI_ATTR_ARCHIVE), 0u);
    ASSERT_EQ(qmf_avi_IsExistFile(path.c_str(), &exists, &dir, &a, &b, &created, &modified, &ro, &sysFlag, &hidden),
              0u);
    EXPECT_EQ(exists, 1u);
    EXPECT_EQ(dir, 0u);
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 3000u);
    EXPECT_EQ(ro, 1);
    ASSERT_EQ(qmf_avi_IsExistPath(P("\\AVF_INFO").c_str(), &exists, &dir), 0u);
    EXPECT_EQ(exists, 1u);
    EXPECT_EQ(dir, 1u);
    // Clear wins over set; hidden joins the bits already there.
    ASSERT_EQ(qmf_avi_ModChmod(path.c_str(), QMF_AVI_ATTR_READ_ONLY | QMF_AVI_ATTR_HIDDEN, QMF_AVI_ATTR_READ_ONLY), 0u);
    uint64_t whole = 0, remaining = 0;
    ASSERT_EQ(qmf_avi_GetMediaRemainInfo(P("\\").c_str(), &whole, &remaining), 0u);
    // The bound is well below the card's 40 MiB because the file system's own tables take part of
    // the space.
    EXPECT_GT(whole, 30ull << 20);
    EXPECT_LE(remaining, whole);
    EXPECT_EQ(qmf_avi_PopAviIOError(nullptr), 0u);
    const std::string gone = P("\\AVF_INFO\\AVIN0001.INT");
    ASSERT_EQ(fsystest::write_file(gone, fsystest::pattern(10, 2)), 0);
    ASSERT_EQ(qmf_avi_DeleteFile(gone.c_str()), 0u);

    unmount();
    // The first call left read-only and archive. The second adds read-only and hidden and then
    // takes read-only away, so archive and hidden remain.
    std::string attrib = Tool("mattrib x:/AVF_INFO/AVIN0001.BNP");
    EXPECT_NE(attrib.find("A"), std::string::npos) << attrib;
    EXPECT_NE(attrib.find("H"), std::string::npos) << attrib;
    EXPECT_EQ(attrib.find("R"), std::string::npos) << attrib;
    // The -a option lists hidden files too, so a name absent from the listing is really gone and
    // not just hidden.
    std::string listing = Tool("mdir -a x:/AVF_INFO");
    EXPECT_EQ(listing.find("INT"), std::string::npos) << listing;
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

// Each row: the call, what it returns, the event it leaves and that event's first value.
TEST_F(AviPortCard, RefusalsAndFailuresLeaveTheirEventsInTheBinaryLog) {
    qmf_AviFile closed;
    qmf_AviFile open;
    ASSERT_EQ(qmf_avi_FOpen(P("\\A.BIN").c_str(), &open, QMF_AVI_OPEN_CREATE), 0u);
    const std::string missing = P("\\NOSUCH\\X.BIN");
    struct Row {
        const char* what;
        uint32_t result, event, first;
    };
    // The calls run while the rows are built, in the order written, so the log already holds their
    // events when it is read below.
    std::vector<Row> rows;
    char byte = 0;
    rows.push_back({"seek with whence 3", qmf_avi_FSeek(&open, 0, 3), 4157, 3});
    rows.push_back({"close of a closed stream", qmf_avi_FClose(&closed), 4154, 0});
    // The event's first value is the address of the caller's buffer as a 32-bit word, so the
    // expected value has to be computed at run time.
    rows.push_back({"read of a closed stream", qmf_avi_FRead(&byte, 1, &closed), 4159, sys::address_word(&byte)});
    rows.push_back({"tell of a closed stream", qmf_avi_FTell(&closed), 4155, 0});
    rows.push_back({"folder without a path", qmf_avi_Mkdir(nullptr), 4161, 0});
    // Where only failure matters, a nonzero result is folded to 1, so the row does not depend on
    // the exact error code.
    rows.push_back({"folder under a missing one", qmf_avi_Mkdir((missing + "\\SUB").c_str()) != 0 ? 1u : 0u, 4169,
                    1530});
    rows.push_back({"removal of a missing file", qmf_avi_DeleteFile(missing.c_str()) != 0 ? 1u : 0u, 4173, 1774});
    rows.push_back({"attributes of a missing file", qmf_avi_ModChmod(missing.c_str(), 1, 0) != 0 ? 1u : 0u, 4171,
                    1650});
    // Only the result field is used here. Entries are matched to the rows by position, so a new
    // row needs its entry at the same place.
    const Row want[] = {{"", QMF_AVI_IO_ERR_ARGUMENT, 0, 0}, {"", QMF_AVI_IO_ERR_ARGUMENT, 0, 0}, {"", 0, 0, 0},
                        {"", kQmfAviNoFileSize, 0, 0},     {"", QMF_AVI_IO_ERR_ARGUMENT, 0, 0}, {"", 1, 0, 0},
                        {"", 1, 0, 0},                     {"", 1, 0, 0}};
    ASSERT_EQ(qmf_avi_FClose(&open), 0u);
    std::vector<Event> all = events();
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].result, want[i].result) << rows[i].what;
        // The search returns the oldest match, so each row needs an event code of its own; two
        // rows sharing one would both be checked against the first event.
        const Event* e = find(all, rows[i].event);
        ASSERT_NE(e, nullptr) << rows[i].what;
        EXPECT_EQ(e->values[0], rows[i].first) << rows[i].what;
    }
    // The failures carry the file interface's own code.
    const Event* removal = find(all, 4173);
    ASSERT_NE(removal, nullptr);
    EXPECT_NE(removal->values[1], 0u);
}

// The media database API passes every result through the error hook: a failure becomes an
// event of its function number under log id 204, a success writes nothing.
TEST_F(AviPortCard, TheApiErrorHookAndTheCallTraceWriteUnderLog204) {
    EXPECT_EQ(qmf_avi_TraceError(0x1234, 0, 77), 0u);
    // The hook hands the result back unchanged, so a caller can return it directly. The result and
    // the third argument become the event's first two values, 0x4003 and 78.
    EXPECT_EQ(qmf_avi_TraceError(0x1235, 0x4003, 78), 0x4003u);
    qmf_avi_TraceCall(0x1236);
    std::vector<posix::BlogRecord> records = testkit::blog("/dev/blog_avi");
    // The whole log is counted, so this also requires that SetUp leaves no events. It is an
    // assertion because the lines below index both records.
    ASSERT_EQ(records.size(), 2u) << "nothing for the success";
    EXPECT_EQ(records[0].bytes[0] | records[0].bytes[1] << 8, 0x1235);
    EXPECT_EQ(records[0].bytes[2], 204);
    // The level sits in the top three bits of byte 3: 0x20 >> 5 is 1, and a byte below 0x20 gives
    // 0.
    EXPECT_EQ(records[0].bytes[3] >> 5, 0) << "level 0";
    std::vector<Event> all = events();
    EXPECT_EQ(all[0].values[0], 0x4003u);
    EXPECT_EQ(all[0].values[1], 78u);
    EXPECT_EQ(all[1].code, 0x1236u);
    EXPECT_EQ(records[1].bytes[2], 204);
    EXPECT_EQ(records[1].bytes[3] >> 5, 1) << "level 1";
    EXPECT_EQ(all[1].values[0], 0u) << "no values";
}

TEST_F(AviPortCard, AnIndexFromTheMovieSetIsWrittenToTheCardAndReadBack) {
    ASSERT_EQ(qmf_avi_Mkdir(P("\\AVF_INFO").c_str()), 0u);
    qmf_AviFile prop, thumb;
    ASSERT_EQ(qmf_avi_FOpen(P("\\AVF_INFO\\AVIN0001.INP").c_str(), &prop, QMF_AVI_OPEN_CREATE), 0u);
    ASSERT_EQ(qmf_avi_FOpen(P("\\AVF_INFO\\AVIN0001.INT").c_str(), &thumb, QMF_AVI_OPEN_CREATE), 0u);
    qmf_AviIndex* index = nullptr;
    const qmf_AviDefaultParams* movies = nullptr;
    ASSERT_EQ(qmf_AviApi_NewAVIndex(&index), 0u);
    ASSERT_EQ(qmf_AviApi_GetDefaultParams(index, 1, &movies), 0u);
    ASSERT_EQ(qmf_AviApi_InitIndex(index, &prop, &thumb, 5000, 540, 540, 1, "CAMERA INDEX 001", 0, movies), 0u);
    qmf_AviEntryId playList = 0;
    ASSERT_EQ(qmf_AviApi_PreparePlayList(index, 9, 5001, 540, movies, 0, 0, &playList), 0u);
    // The index was given the addresses of both streams, so it is flushed and deleted while they
    // are still open.
    ASSERT_EQ(qmf_AviApi_Flush(index), 0u);
    EXPECT_EQ(qmf_AviApi_DeleteAVIndex(index), 0u);
    ASSERT_EQ(qmf_avi_FClose(&thumb), 0u);
    ASSERT_EQ(qmf_avi_FClose(&prop), 0u);

    // Read back by a new index object.
    ASSERT_EQ(qmf_avi_FOpen(P("\\AVF_INFO\\AVIN0001.INP").c_str(), &prop, QMF_AVI_OPEN_READ), 0u);
    const qmf_AviSectionConfig section{16384, 8};
    const qmf_AviAreaConfig area{64 * 1024, 4, 4};
    ASSERT_EQ(qmf_AviApi_NewAVIndex(&index), 0u);
    ASSERT_EQ(qmf_AviApi_ReadPropFile(index, &prop, &section, &area), 0u);
    uint16_t pairs = 0;
    char name[253] = {};
    EXPECT_EQ(qmf_AviApi_GetCodePairCount(index, &pairs), 0u);
    EXPECT_EQ(pairs, 11u);
    EXPECT_EQ(qmf_AviApi_GetIndexString(index, 2, name), 0u);
    // The case passes no such string itself; it comes from the parameter set and has survived the
    // way through the file.
    EXPECT_STREQ(name, "DCIM");
    qmf_AviEntryId table = 0;
    uint16_t profiles = 0;
    EXPECT_EQ(qmf_AviApi_GetRecordRegistry(index, &table), 0u);
    EXPECT_EQ(qmf_AviApi_GetRecordRegistryItemCount(index, table, &profiles), 0u);
    EXPECT_EQ(profiles, 145u);
    EXPECT_EQ(qmf_AviApi_DeleteAVIndex(index), 0u);
    ASSERT_EQ(qmf_avi_FClose(&prop), 0u);

    unmount();
    const std::string dir = Tool("mdir -a x:/AVF_INFO");
    // The listing shows name and extension in separate columns, with a space in place of the dot.
    EXPECT_NE(dir.find("AVIN0001 INP"), std::string::npos) << dir;
    EXPECT_NE(dir.find("AVIN0001 INT"), std::string::npos) << dir;
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

// An entry area grows into the card's free space only: a growth of the whole 40 MiB card
// and more is refused before a byte of it is written (the file as it was), one that fits is
// made. The file the area grows is on the card, whose free space the file interface tells.
TEST_F(AviPortCard, AnEntryAreaGrowsNoFurtherThanTheCardsFreeSpace) {
    qmf_AviFile prop;
    ASSERT_EQ(qmf_avi_FOpen(P("\\AVIN0001.INP").c_str(), &prop, QMF_AVI_OPEN_CREATE), 0u);
    qmf_AviIndex* index = nullptr;
    ASSERT_EQ(qmf_AviApi_NewAVIndex(&index), 0u);
    const qmf_AviCreateParams params{1024, 2, 266, 1, 5, 0xFFFFFFFFu, 0};
    const qmf_AviSectionConfig section{1u << 16, 8};
    const qmf_AviAreaConfig area{64 * 1024, 4, 16};
    ASSERT_EQ(qmf_AviApi_CreatePropFile(index, &prop, reinterpret_cast<const uint8_t*>("AVIN0001.INP"), &params, 3,
                                        128, 8, &section, &area, 1, 0),
              0u);
    ASSERT_EQ(qmf_AviApi_Flush(index), 0u);
    qmf_AviDb* db = nullptr;
    ASSERT_EQ(qmf_AviApi_GetDatabaseCore(index, &db), 0u);
    // Measured after the flush, so the size compared below already includes what creating the file
    // wrote.
    const uint32_t before = qmf_avi_FGetFileSize(&prop);
    uint32_t added = 0;
    // 2^19 blocks of 128 bytes: 64 MiB, more than the card holds.
    EXPECT_EQ(qmf_AviDb_GrowEntryArea(db, 1u << 19, &added), QMF_AVI_ERR_AREA_FULL);
    EXPECT_EQ(added, 0u);
    EXPECT_EQ(qmf_avi_FGetFileSize(&prop), before);
    // After the refusal the same database must still accept a growth that fits: 64 blocks of 128
    // bytes are 8 KiB.
    EXPECT_EQ(qmf_AviDb_GrowEntryArea(db, 64, &added), 0u);
    // The area may grow by more blocks than asked for, so only the lower bound is checked.
    EXPECT_GE(added, 64u);
    EXPECT_GT(qmf_avi_FGetFileSize(&prop), before);
    ASSERT_EQ(qmf_AviApi_Flush(index), 0u);
    EXPECT_EQ(qmf_AviApi_DeleteAVIndex(index), 0u);
    ASSERT_EQ(qmf_avi_FClose(&prop), 0u);
    unmount();
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

}  // namespace
