// The still-camera AV-index API's life cycle of a medium on its AV index files: a FAT card made
// by mkfs.fat (read back through the file interface, and at the end with mtools and fsck.fat)
// beside the internal flash with the flash-info accessor's journal. The format's files, the
// load's decision by the status file, the flush's six steps and its failures, the journal's
// marks, the flash load, the private file's rebuild, and the frame's pieces that hold whatever
// the medium (the manager made once, the escalation, the id cache's paging).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "avindex/dscapi/avi_dsc_acsr.h"
#include "avindex/dscapi/avi_dsc_api.h"
#include "avindex/dscapi/tests/dsc_avchd_steps.h"
#include "flashbackup/engine/tests/flash_machine.h"
#include "flashbackup/flashinfo/cs_flash_acsr.h"
#include "fs/fsys/fsys.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "platform/posix/blog.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/cardslot/cardslot.h"
#include "sim/onenand/onenand.h"

namespace dsc_medium_test {

using Api = avi_DscApi;

constexpr const char* kStat = "A:\\AVF_INFO\\STAT0000.BIN";
constexpr const char* kPrv = "A:\\AVF_INFO\\PRV00001.BIN";
constexpr const char* kInp = "A:\\AVF_INFO\\AVIN0001.INP";
constexpr const char* kBnp = "A:\\AVF_INFO\\AVIN0001.BNP";

// The medium's life cycle on its index files, as the card's media manager makes the API.
DscInitParam IndexParam() { return dsc_avchd_steps::CardIndexParam(); }

uint32_t Word(const std::vector<uint8_t>& b, size_t i) {
    return b[i] | b[i + 1] << 8 | b[i + 2] << 16 | static_cast<uint32_t>(b[i + 3]) << 24;
}

std::vector<uint8_t> ReadFile(const char* path) {
    std::vector<uint8_t> bytes;
    void* file = nullptr;
    if (CS_AviFileIf::Open(path, 0, &file) != 0) return bytes;
    uint8_t block[8192];
    for (;;) {
        uint32_t got = 0;
        if (CS_AviFileIf::Read(file, block, sizeof block, &got) != 0 || got == 0) break;
        bytes.insert(bytes.end(), block, block + got);
    }
    CS_AviFileIf::Close(file, 1);
    return bytes;
}

void WriteFile(const char* path, const std::vector<uint8_t>& bytes) {
    CS_AviFileIf::Chmod(path, 0);
    CS_AviFileIf::Remove(path);
    void* file = nullptr;
    ASSERT_EQ(CS_AviFileIf::Open(path, 3, &file), 0u) << path;
    uint32_t wrote = 0;
    if (!bytes.empty()) { ASSERT_EQ(CS_AviFileIf::Write(file, bytes.data(), static_cast<uint32_t>(bytes.size()), &wrote), 0u); }
    CS_AviFileIf::Close(file, 1);
}

class DscIndexCard : public ::testing::Test {
protected:
    void SetUp() override {
        FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mdir", "mcopy", "mattrib");
        fsystest::machine("dsc-index");
        ASSERT_NO_FATAL_FAILURE(m_flash.add());
        m_image = fsystest::fat_image("vx.img", 32, 40);
        fsystest::insert(sim::CardKind::Vx, "vx.img");
        fsystest::init_fsys();
        m_letter = fsystest::mount("/dev/vx");
        ASSERT_EQ(m_letter, 'A');
        Start();
    }
    void TearDown() override {
        m_api.reset();
        if (m_letter != 0) Fsys_Unmount(m_letter, 0);
        m_flash.remove();
    }
    // A new API of the card, as after a restart of the camera.
    void Start(const DscInitParam& p = IndexParam()) {
        m_api.reset();
        m_api = std::make_unique<Api>();
        ASSERT_EQ(m_api->Init(&p), Api::ER_OK);
    }
    // The media manager's load: the journal's caches, else the card's files.
    uint32_t Load() {
        if (m_api->FlashLoad() == Api::ER_OK) return Api::ER_OK;
        const uint32_t r = m_api->DiskLoad();
        if (r == Api::ER_OK) m_api->NotifyFlashMountInfoUpdate();
        return r;
    }
    void Format() {
        ASSERT_EQ(Load(), Api::ER_OK);
        ASSERT_EQ(m_api->UnloadForFormat(0), Api::ER_OK);
        ASSERT_EQ(m_api->Format(), Api::ER_OK);
        ASSERT_EQ(m_api->GetAviState(), 1u);
    }
    // The medium given up and read again from its files.
    uint32_t Reload() {
        m_api->NotifyPullOutMedia();
        return m_api->DiskLoad();
    }
    CS_FlashAcsr* Flash() { return m_api->GetImpl()->GetFlashAcsr(); }
    static void Collect(void* context, uint32_t kind, uint32_t, const uint8_t*) {
        static_cast<std::vector<uint32_t>*>(context)->push_back(kind);
    }
    // The kinds of the journal's current transaction, base record first.
    std::vector<uint32_t> Journal() {
        std::vector<uint32_t> kinds;
        EXPECT_EQ(Flash()->ReadTransaction(Collect, &kinds), 0u);
        return kinds;
    }
    // The status file with the status, its times as the format wrote them, the sum right.
    void SetStatus(uint32_t status, bool rightSum = true) {
        std::vector<uint8_t> stat = ReadFile(kStat);
        ASSERT_EQ(stat.size(), 20u);
        uint32_t w[5];
        std::memcpy(w, stat.data(), sizeof w);
        w[1] = status;
        w[4] = w[0] + w[1] + w[2] + w[3] + (rightSum ? 0 : 1);
        std::memcpy(stat.data(), w, sizeof w);
        WriteFile(kStat, stat);
    }
    // A still the card holds, registered through the API (its update cycle opened).
    uint32_t RegisterStill(const std::string& name, uint8_t minute) {
        if (Fsys_Mkdir("A:\\DCIM") < 0 && false) return 0;
        Fsys_Mkdir("A:\\DCIM");
        Fsys_Mkdir("A:\\DCIM\\100TEST0");
        EXPECT_EQ(fsystest::write_file("A:\\DCIM\\100TEST0\\" + name, fsystest::pattern(3000, minute)), 0);
        MPR::DCFContentRegistryInfo info{640, 480};
        MPR::ContentTime t{0x8000, 2026, 12, 15, 10, minute, 0};
        MPR::Avi_ContentTimeInfo times{t, t};
        uint32_t id = 0;
        const std::string path = "A:\\DCIM\\100TEST0\\" + name;
        EXPECT_EQ(m_api->RegisterDCFContent(&info, path.c_str(), &times, &id), Api::ER_OK);
        return id;
    }
    // Flush calls until done; their number.
    int FlushAll(uint32_t* result) {
        uint8_t done = 0;
        int calls = 0;
        do {
            *result = m_api->FlushAVIndexFile(&done);
            ++calls;
        } while (*result == Api::ER_OK && done == 0 && calls < 10);
        return calls;
    }
    void ExpectCardClean() {
        m_api->UnloadForUnmount();
        ASSERT_EQ(Fsys_Unmount(m_letter, 0), 0);
        m_letter = 0;
        EXPECT_EQ(fsystest::fsck(m_image, false), 0);
    }

    fbtest::BackupFlash m_flash;
    std::unique_ptr<Api> m_api;
    std::string m_image;
    char m_letter = 0;
};

// A blank card loads in AV state 0; the format leaves in AVF_INFO the two property files, the
// thumbnail file, the private file stamped with the index's identity and the 20-byte hidden
// status file at 0 with the two property files' times and its sum; the journal's format
// marks close at MARK_NORMAL_IDLE; the next load finds the index usable (state 1).
TEST_F(DscIndexCard, AFormatLeavesTheIndexFilesTheStampedPrivateFileAndTheStatusFile) {
    ASSERT_EQ(Load(), Api::ER_OK);
    EXPECT_EQ(m_api->GetAviState(), 0u) << "no index on the card: to format";
    const std::vector<uint32_t> before = Journal();
    EXPECT_EQ(m_api->NotifyFlashMountInfoUpdate(), Api::ER_OK);
    EXPECT_EQ(Journal(), before) << "no mark in AV state 0";
    uint32_t inh[10] = {};
    ASSERT_EQ(m_api->GetInhInfo(0, inh), Api::ER_OK);
    for (int i = 3; i < 10; ++i) EXPECT_EQ(inh[i], 0x8001001Fu) << i;
    EXPECT_NE(inh[0] & 0x1u, 0u) << "state 0 inhibits recording";
    EXPECT_EQ(m_api->UnloadForFormat(2), Api::ER_INTERNAL);
    EXPECT_EQ(Journal(), before) << "an unknown mode writes no mark";

    ASSERT_NO_FATAL_FAILURE(Format());
    EXPECT_EQ(Flash()->CurMarkType(), static_cast<uint32_t>(MARK_NORMAL_IDLE));
    // An unknown mode on the loaded index releases nothing and writes no mark.
    const std::vector<uint32_t> loaded = Journal();
    EXPECT_EQ(m_api->UnloadForFormat(2), Api::ER_INTERNAL);
    EXPECT_EQ(m_api->GetAviState(), 1u) << "still loaded";
    EXPECT_EQ(Journal(), loaded);
    EXPECT_EQ(Flash()->CurMarkType(), static_cast<uint32_t>(MARK_NORMAL_IDLE));
    uint32_t held = 9;
    EXPECT_EQ(m_api->GetContentsCountByType(0x1F, &held), Api::ER_OK) << "the index and the private file kept";
    const std::vector<uint8_t> stat = ReadFile(kStat);
    ASSERT_EQ(stat.size(), 20u);
    EXPECT_EQ(Word(stat, 0), 0x00010000u);
    EXPECT_EQ(Word(stat, 4), 0u);
    EXPECT_NE(Word(stat, 8), 0u);
    EXPECT_EQ(Word(stat, 8), Word(stat, 12)) << "the two property files written together";
    EXPECT_EQ(Word(stat, 16), Word(stat, 0) + Word(stat, 4) + Word(stat, 8) + Word(stat, 12));
    const std::vector<uint8_t> prv = ReadFile(kPrv);
    ASSERT_EQ(prv.size(), DcfPrvFileAcsr::kDataTableSize);
    char name[16] = {};
    CS_AviDateTime when{};
    ASSERT_EQ(m_api->GetAviAcsrInstance()->GetLastMovieFileInfo(name, &when), 0u);
    EXPECT_EQ(std::memcmp(prv.data() + 4, name, 16), 0) << "the private file carries the index's id";
    EXPECT_EQ(std::memcmp(prv.data() + 20, &when, 9), 0) << "and its modification time";
    EXPECT_EQ(ReadFile(kInp), ReadFile(kBnp)) << "the backup as the original";

    ASSERT_EQ(Reload(), Api::ER_OK);
    EXPECT_EQ(m_api->GetAviState(), 1u);
    uint32_t count = 9;
    EXPECT_EQ(m_api->GetContentsCountByType(0x1F, &count), Api::ER_OK);
    EXPECT_EQ(count, 0u);
    ExpectCardClean();
    std::string out;
    ASSERT_EQ(fsystest::run(fsystest::mtools(m_image) + "mdir -a x:/AVF_INFO", &out), 0) << out;
    for (const char* file : {"AVIN0001 INP", "AVIN0001 BNP", "AVIN0001 INT", "PRV00001 BIN", "STAT0000 BIN"})
        EXPECT_NE(out.find(file), std::string::npos) << file << "\n" << out;
    ASSERT_EQ(fsystest::run(fsystest::mtools(m_image) + "mattrib x:/AVF_INFO/STAT0000.BIN", &out), 0);
    EXPECT_NE(out.find("H"), std::string::npos) << out;
}

// A medium pulled out is given up without a transfer to it: its private file is emptied in
// memory, not marked read-only on the card. A card put back while the camera slept is in its
// slot again but answers nothing until it is started again, and each transfer then waited out
// the driver's time-out with the card's lock held. The next load reads the medium as before.
TEST_F(DscIndexCard, APulledOutMediumIsGivenUpWithoutATransferToIt) {
    ASSERT_NO_FATAL_FAILURE(Format());
    ASSERT_EQ(Reload(), Api::ER_OK);
    // A still registered and flushed: the private file written again, writable on the card.
    EXPECT_NE(RegisterStill("DSC00001.JPG", 10), 0u);
    uint32_t result = 0;
    FlushAll(&result);
    ASSERT_EQ(result, Api::ER_OK);
    uint32_t prvState = 0;
    ASSERT_EQ(m_api->GetImpl()->GetDcfPrvFileAcsr()->GetState(&prvState), 0u);
    ASSERT_NE(prvState, 1u) << "the private file loaded";
    const sim::CardSlotCounters before = sim::cardslot_counters(sim::CardKind::Vx);
    EXPECT_EQ(m_api->NotifyPullOutMedia(), Api::ER_OK);
    const sim::CardSlotCounters after = sim::cardslot_counters(sim::CardKind::Vx);
    EXPECT_EQ(after.read_calls, before.read_calls);
    EXPECT_EQ(after.write_calls, before.write_calls);
    ASSERT_EQ(m_api->GetImpl()->GetDcfPrvFileAcsr()->GetState(&prvState), 0u);
    EXPECT_EQ(prvState, 1u) << "emptied";
    ASSERT_EQ(m_api->DiskLoad(), Api::ER_OK);
    EXPECT_EQ(m_api->GetAviState(), 1u);
    ASSERT_EQ(m_api->GetImpl()->GetDcfPrvFileAcsr()->GetState(&prvState), 0u);
    EXPECT_EQ(prvState, 2u) << "loaded again";
    ExpectCardClean();
}

// What the status file says of the last update decides the load's AV state: an open change
// of the original (1) leaves it to rescue from the backup (3, the private file not loaded),
// a backup under way (3) the backup to rescue (4), a whole copy pending (2) the copy (6, the
// next backup copying all); a wrong sum counts as no status file (a new one at 0, state 1).
TEST_F(DscIndexCard, TheStatusFileNameOfANumberFitsTheBuffer) {
    ASSERT_EQ(Load(), Api::ER_OK);
    struct Case {
        uint32_t length, number;
        const char* name;
    };
    const Case cases[] = {
        {64, 0, kStat},
        {64, 3, "A:\\AVF_INFO\\STAT0003.BIN"},
        {12, 0, "A:\\AVF_INFO"},
        {1, 0, ""},
    };
    for (const Case& c : cases) {
        char buffer[64];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(m_api->GetImpl()->MakeStatusFileName(c.length, c.number, buffer), 0u) << c.length;
        EXPECT_STREQ(buffer, c.name) << c.length;
        for (uint32_t i = static_cast<uint32_t>(std::strlen(c.name)); i < c.length; ++i)
            EXPECT_EQ(buffer[i], 0) << "cleared first: " << i;
    }
    EXPECT_EQ(m_api->GetImpl()->MakeStatusFileName(0, 0, nullptr), INT_ERCD_INVALID_PARAM);
}

TEST_F(DscIndexCard, TheStatusFileDecidesTheAvStateOfALoad) {
    ASSERT_NO_FATAL_FAILURE(Format());
    struct Row {
        uint32_t status;
        bool rightSum;
        uint32_t state;
        uint32_t statusAfter;
    };
    for (const Row& r : {Row{1, true, 3, 1}, Row{3, true, 4, 3}, Row{2, true, 6, 2}, Row{1, false, 1, 0},
                         Row{0, true, 1, 0}}) {
        SCOPED_TRACE("status " + std::to_string(r.status) + (r.rightSum ? "" : " with a wrong sum"));
        m_api->NotifyPullOutMedia();
        ASSERT_NO_FATAL_FAILURE(SetStatus(r.status, r.rightSum));
        ASSERT_EQ(m_api->DiskLoad(), Api::ER_OK);
        EXPECT_EQ(m_api->GetAviState(), r.state);
        uint32_t status = 9, flush = 9;
        ASSERT_EQ(m_api->GetImpl()->GetStatus(&status, &flush), Api::ER_OK);
        EXPECT_EQ(status, r.statusAfter);
        EXPECT_EQ(Word(ReadFile(kStat), 4), r.statusAfter) << "on the card";
        uint32_t prvState = 0;
        ASSERT_EQ(m_api->GetImpl()->GetDcfPrvFileAcsr()->GetState(&prvState), 0u);
        EXPECT_EQ(prvState, r.state == 1 ? 2u : 1u) << "the private file loaded only for a usable index";
        EXPECT_EQ(m_api->GetImpl()->GetAllCopyFlagForTests(), r.status == 2 && r.rightSum ? 1 : 0);
    }
    // Without a status file to trust the two property files decide: a backup that is not the
    // original's copy leaves the index to format (no state 1 over copies that disagree).
    m_api->NotifyPullOutMedia();
    ASSERT_NO_FATAL_FAILURE(SetStatus(0, false));
    std::vector<uint8_t> bnp = ReadFile(kBnp);
    const std::vector<uint8_t> wholeBnp = bnp;
    bnp[29] ^= 0x01;  // the backup header's modification time: a whole file, another copy
    ASSERT_NO_FATAL_FAILURE(WriteFile(kBnp, bnp));
    ASSERT_EQ(m_api->DiskLoad(), Api::ER_OK);
    EXPECT_EQ(m_api->GetAviState(), 0u);
    m_api->NotifyPullOutMedia();
    ASSERT_NO_FATAL_FAILURE(WriteFile(kBnp, wholeBnp));

    // In state 6 the flush refuses the pending copy and closes the journal's operation.
    m_api->NotifyPullOutMedia();
    ASSERT_NO_FATAL_FAILURE(SetStatus(2));
    ASSERT_EQ(m_api->DiskLoad(), Api::ER_OK);
    ASSERT_EQ(m_api->GetAviState(), 6u);
    uint32_t result = 0;
    EXPECT_EQ(FlushAll(&result), 1);
    EXPECT_EQ(result, Api::ER_ILLEGAL_SEQUENCE);
    EXPECT_EQ(m_api->GetAviState(), 6u);
    EXPECT_EQ(Flash()->CurMarkType(), static_cast<uint32_t>(MARK_NORMAL_UNMOUNT)) << "MarkUpdateFailure";

    // An original cut to 11 bytes beside no backup: no index to use.
    m_api->NotifyPullOutMedia();
    ASSERT_NO_FATAL_FAILURE(SetStatus(0));
    std::vector<uint8_t> inp = ReadFile(kInp);
    inp.resize(11);
    ASSERT_NO_FATAL_FAILURE(WriteFile(kInp, inp));
    CS_AviFileIf::Chmod(kBnp, 0);
    ASSERT_EQ(CS_AviFileIf::Remove(kBnp), 0u);
    ASSERT_EQ(m_api->DiskLoad(), Api::ER_OK);
    EXPECT_EQ(m_api->GetAviState(), 0u);
    ExpectCardClean();
}

// A status file cut by a pull (empty, torn, or with a wrong sum) on a card that comes back
// write-protected: the load takes the whole index from its two property files and the card
// stays as it is, but the journal's caches do not stand for a card whose status file is only
// in memory. The next mount that can write (the power on again without the protection) reads
// the card and writes the status file at 0 with its sum; the mount after it takes the card
// from the journal's caches again.
TEST_F(DscIndexCard, AStatusFileCutOnAWriteProtectedCardIsWrittenAtTheNextMountThatCanWrite) {
    ASSERT_NO_FATAL_FAILURE(Format());
    const std::vector<uint8_t> whole = ReadFile(kStat);
    ASSERT_EQ(whole.size(), 20u);
    // The media manager's mount: the load, then the database's check says it is consistent.
    auto mount = [&] {
        ASSERT_EQ(Load(), Api::ER_OK);
        ASSERT_EQ(m_api->GetAviState(), 1u);
        ASSERT_EQ(m_api->SetAvcHdState(0), Api::ER_OK);
    };
    struct Row {
        const char* what;
        size_t size;
        bool wrongSum;
    };
    for (const Row& row : {Row{"empty", 0, false}, Row{"torn", 11, false}, Row{"a wrong sum", 20, true}}) {
        SCOPED_TRACE(row.what);
        std::vector<uint8_t> cut = whole;
        if (row.wrongSum) cut[16] ^= 0x01;
        cut.resize(row.size);
        // The card's index is no longer the journal's, as after a format a pull cut short.
        ASSERT_EQ(m_api->NotifyClearFlashInfo(), Api::ER_OK);
        ASSERT_NO_FATAL_FAILURE(WriteFile(kStat, cut));
        ASSERT_NO_FATAL_FAILURE(Start());
        m_api->SetAviReadOnlyFlag(true);
        ASSERT_NO_FATAL_FAILURE(mount());
        EXPECT_EQ(ReadFile(kStat), cut) << "nothing written to the write-protected card";

        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_NO_FATAL_FAILURE(mount());
        const std::vector<uint8_t> stat = ReadFile(kStat);
        ASSERT_EQ(stat.size(), 20u) << "the status file written again";
        EXPECT_EQ(Word(stat, 4), 0u);
        EXPECT_EQ(Word(stat, 16), Word(stat, 0) + Word(stat, 4) + Word(stat, 8) + Word(stat, 12));

        ASSERT_NO_FATAL_FAILURE(Start());
        EXPECT_EQ(m_api->FlashLoad(), Api::ER_OK) << "the journal stands for the card again";
        EXPECT_EQ(m_api->GetAviState(), 1u);
    }
    ExpectCardClean();
}

// A registration opens the update cycle (the journal's content-registration start, status
// 1); the flush closes it in six calls, the first five not done: the original written, the
// private file restamped, the backup mark pair around the backup, the status back at 0 and
// the backup equal to the original. A flush with nothing open is done at its first call.
TEST_F(DscIndexCard, TheFlushClosesTheUpdateCycleInSixStepsWithTheBackupMarks) {
    ASSERT_NO_FATAL_FAILURE(Format());
    uint32_t result = 0;
    EXPECT_EQ(FlushAll(&result), 1) << "status 0: nothing to write";
    EXPECT_EQ(result, Api::ER_OK);
    EXPECT_NE(RegisterStill("DSC00001.JPG", 10), 0u);
    EXPECT_EQ(Word(ReadFile(kStat), 4), 1u);
    EXPECT_EQ(Flash()->CurMarkType(), static_cast<uint32_t>(MARK_AVINDEX_FILE_CONTENT_REG_START));
    std::vector<uint32_t> kinds;
    uint8_t done = 0;
    for (int call = 1; call <= 6; ++call) {
        ASSERT_EQ(m_api->FlushAVIndexFile(&done), Api::ER_OK) << call;
        EXPECT_EQ(done, call == 6 ? 1 : 0) << call;
        kinds.push_back(Flash()->CurMarkType());
    }
    EXPECT_EQ(kinds[2], static_cast<uint32_t>(MARK_AVINDEX_FILE_CONTENT_REG_START)) << "until the backup starts";
    EXPECT_EQ(kinds[3], static_cast<uint32_t>(MARK_AVINDEX_FILE_CONTENT_REG_BACKUP_START));
    EXPECT_NE(kinds[5], static_cast<uint32_t>(MARK_AVINDEX_FILE_CONTENT_REG_BACKUP_START)) << "the backup's end";
    EXPECT_EQ(Word(ReadFile(kStat), 4), 0u);
    EXPECT_EQ(m_api->GetAviState(), 1u);
    EXPECT_EQ(ReadFile(kInp), ReadFile(kBnp));
    // The private file is the index's: the next load takes it as it is.
    ASSERT_EQ(Reload(), Api::ER_OK);
    EXPECT_EQ(m_api->GetAviState(), 1u);
    uint32_t count = 0;
    EXPECT_EQ(m_api->GetContentsCountByType(0x01, &count), Api::ER_OK);
    EXPECT_EQ(count, 1u);
    ExpectCardClean();
}

// A call failing past its argument checks while an update is open on the medium leaves the
// index untrusted: AV state 3, and the call's END record gives ER_AVI_FORMAT first, the
// call's own result after it (the caller still sees its own). With no update open, or with a
// bad argument, the state stays.
TEST_F(DscIndexCard, AFailureWhileAnUpdateIsOpenLeavesTheIndexToFormat) {
    ASSERT_NO_FATAL_FAILURE(Format());
    uint32_t count = 0;
    EXPECT_EQ(m_api->GetContentsCount(0, 0, 0, 0, 0, &count), Api::ER_INTERNAL) << "no type: status 0";
    EXPECT_EQ(m_api->GetAviState(), 1u);
    EXPECT_NE(RegisterStill("DSC00001.JPG", 10), 0u);
    EXPECT_EQ(Word(ReadFile(kStat), 4), 1u);
    EXPECT_EQ(m_api->GetContentsCount(0, 0, 0x01, 0, 0, nullptr), Api::ER_BADARG);
    EXPECT_EQ(m_api->GetAviState(), 1u);

    std::filesystem::create_directories(sys::host_path("/dev", true));
    posix::blog_install();
    CS_AviLog::Close();
    std::error_code ec;
    std::filesystem::remove(sys::host_path("/dev/blog_avi", true), ec);
    CS_AviLog::SetLevel(7);
    CS_AviLog::Open(nullptr);
    EXPECT_EQ(m_api->GetContentsCount(0, 0, 0, 0, 0, &count), Api::ER_INTERNAL) << "the caller's own result";
    CS_AviLog::Close();
    CS_AviLog::SetLevel(2);
    EXPECT_EQ(m_api->GetAviState(), 3u);
    std::vector<uint32_t> end;
    for (const posix::BlogRecord& r : posix::blog_read_file(sys::host_path("/dev/blog_avi", true))) {
        if (r.bytes.size() != 24 || (r.bytes[0] | r.bytes[1] << 8) != 20650) continue;
        end.resize(5);
        std::memcpy(end.data(), r.bytes.data() + 4, 20);
    }
    std::filesystem::remove(sys::host_path("/dev/blog_avi", true), ec);
    ASSERT_EQ(end.size(), 5u) << "the count's END record";
    EXPECT_EQ(end[0], Api::ER_AVI_FORMAT);
    EXPECT_EQ(end[1], Api::ER_INTERNAL);
    EXPECT_EQ(end[2], 1u) << "status";
    // The next load reads the status file's open update: the index is to rescue.
    ASSERT_EQ(Reload(), Api::ER_OK);
    EXPECT_EQ(m_api->GetAviState(), 3u);

    // A registration's close with ER_FAILED in an open update: not escalating, the state
    // stays; escalating, AV state 3 and ER_AVI_FORMAT first in its END record (20527).
    ASSERT_EQ(m_api->UnloadForFormat(0), Api::ER_OK);
    ASSERT_EQ(m_api->Format(), Api::ER_OK);
    EXPECT_NE(RegisterStill("DSC00002.JPG", 11), 0u);
    ASSERT_EQ(Word(ReadFile(kStat), 4), 1u);
    CS_AviLog::Close();
    std::filesystem::remove(sys::host_path("/dev/blog_avi", true), ec);
    CS_AviLog::SetLevel(7);
    CS_AviLog::Open(nullptr);
    EXPECT_EQ(Api::FinishCall(m_api->GetImpl(), Api::ER_FAILED, false, 20527), Api::ER_FAILED);
    EXPECT_EQ(m_api->GetAviState(), 1u) << "not escalating";
    EXPECT_EQ(Api::FinishCall(m_api->GetImpl(), Api::ER_FAILED, true, 20527), Api::ER_FAILED);
    CS_AviLog::Close();
    CS_AviLog::SetLevel(2);
    EXPECT_EQ(m_api->GetAviState(), 3u);
    std::vector<std::vector<uint32_t>> ends;
    for (const posix::BlogRecord& r : posix::blog_read_file(sys::host_path("/dev/blog_avi", true))) {
        if (r.bytes.size() != 24 || (r.bytes[0] | r.bytes[1] << 8) != 20527) continue;
        ends.emplace_back(5);
        std::memcpy(ends.back().data(), r.bytes.data() + 4, 20);
    }
    std::filesystem::remove(sys::host_path("/dev/blog_avi", true), ec);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0][0], Api::ER_FAILED) << "as it was";
    EXPECT_EQ(ends[1][0], Api::ER_AVI_FORMAT);
    EXPECT_EQ(ends[1][1], Api::ER_FAILED);
    EXPECT_EQ(ends[1][2], 1u) << "status";
    ExpectCardClean();
}

// Without room for the backup's growth the cycle turns back into an open change of the
// original: ER_AVI_FORMAT, AV state 3, status 1, the journal's content-registration start
// and then its update failure.
TEST_F(DscIndexCard, AFlushWithoutRoomForTheBackupLeavesTheOriginalToRescue) {
    ASSERT_NO_FATAL_FAILURE(Format());
    EXPECT_NE(RegisterStill("DSC00001.JPG", 10), 0u);
    // A backup smaller than the original, and a card without the megabyte the copy needs.
    ASSERT_NO_FATAL_FAILURE(WriteFile(kBnp, std::vector<uint8_t>(4096, 0)));
    FsysDevInfo info{};
    ASSERT_GE(Fsys_GetFreeSpace('A', &info), 0);
    const uint64_t freeBytes = uint64_t{info.free_clusters} * info.sectors_per_cluster * info.bytes_per_sector;
    ASSERT_GT(freeBytes, 600u * 1024);
    ASSERT_EQ(fsystest::write_file("A:\\FILLER.BIN", std::vector<uint8_t>(freeBytes - 512 * 1024, 0x5A)), 0);
    uint32_t result = 0;
    std::vector<uint32_t> kinds;
    uint8_t done = 0;
    for (int call = 0; call < 6; ++call) {
        result = m_api->FlushAVIndexFile(&done);
        kinds.push_back(Flash()->CurMarkType());
        if (result != Api::ER_OK || done != 0) break;
    }
    EXPECT_EQ(result, Api::ER_AVI_FORMAT);
    EXPECT_EQ(m_api->GetAviState(), 3u);
    EXPECT_EQ(Word(ReadFile(kStat), 4), 1u);
    ASSERT_EQ(kinds.size(), 5u) << "the failure at the backup's step";
    EXPECT_EQ(kinds[3], static_cast<uint32_t>(MARK_AVINDEX_FILE_CONTENT_REG_BACKUP_START));
    EXPECT_EQ(kinds[4], static_cast<uint32_t>(MARK_AVINDEX_FILE_RESTORE_UNMOUNT))
        << "the update failure after the new start: the original to restore";
    ExpectCardClean();
}

// The journal's caches carry a medium over a restart: an open operation (a registration cut
// by the power) asks for its salvage (AV state 2, no cache read); with none the caches give
// the medium at once; a detached medium's load states refuse the flash load.
TEST_F(DscIndexCard, AFlashLoadFindsTheSalvageOrRefusesADetachedMedium) {
    ASSERT_NO_FATAL_FAILURE(Format());
    // A restart with the journal's operation closed: the caches give the medium at once.
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(m_api->FlashLoad(), Api::ER_OK);
    EXPECT_EQ(m_api->GetAviState(), 1u) << "from the journal's caches";
    ASSERT_EQ(m_api->Detach(), Api::ER_OK);
    EXPECT_EQ(m_api->GetAviState(), 0u);
    EXPECT_EQ(m_api->FlashLoad(), Api::ER_FAILED) << "the detached medium's load states";
    EXPECT_EQ(m_api->GetAviState(), 0u);
    // The power goes with a registration's start mark open.
    ASSERT_EQ(m_api->DiskLoad(), Api::ER_OK);
    ASSERT_EQ(m_api->NotifyFlashMountInfoUpdate(), Api::ER_OK);
    EXPECT_NE(RegisterStill("DSC00001.JPG", 10), 0u);
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(m_api->FlashLoad(), Api::ER_OK);
    EXPECT_EQ(m_api->GetAviState(), 2u) << "a salvage is needed";
    ExpectCardClean();
}

// A private file that is missing, or another index's, is rebuilt from the index at the
// first query (the count answered); one whose identity cannot be read (the index gone) stays
// to be rebuilt and the query answers the private file's sequence error.
TEST_F(DscIndexCard, APrivateFileOfAnotherIndexIsRebuiltAtTheFirstQuery) {
    ASSERT_NO_FATAL_FAILURE(Format());
    std::vector<uint8_t> prv = ReadFile(kPrv);
    prv[4] ^= 0xFF;  // another index's id
    m_api->NotifyPullOutMedia();
    ASSERT_NO_FATAL_FAILURE(WriteFile(kPrv, prv));
    ASSERT_EQ(m_api->DiskLoad(), Api::ER_OK);
    ASSERT_EQ(m_api->GetAviState(), 1u);
    uint32_t state = 0;
    ASSERT_EQ(m_api->GetImpl()->GetDcfPrvFileAcsr()->GetState(&state), 0u);
    EXPECT_EQ(state, 3u) << "not the index's";
    uint32_t count = 9;
    EXPECT_EQ(m_api->GetContentsCountByType(0x1F, &count), Api::ER_OK);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(m_api->GetImpl()->GetDcfPrvFileAcsr()->GetState(&state), 0u);
    EXPECT_EQ(state, 2u) << "rebuilt";

    // A private file gone: the same.
    m_api->NotifyPullOutMedia();
    CS_AviFileIf::Chmod(kPrv, 0);
    ASSERT_EQ(CS_AviFileIf::Remove(kPrv), 0u);
    ASSERT_EQ(m_api->DiskLoad(), Api::ER_OK);
    ASSERT_EQ(m_api->GetAviState(), 1u);
    ASSERT_EQ(m_api->GetImpl()->GetDcfPrvFileAcsr()->GetState(&state), 0u);
    EXPECT_EQ(state, 3u) << "missing";
    count = 9;
    EXPECT_EQ(m_api->GetContentsCountByType(0x1F, &count), Api::ER_OK);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(m_api->GetImpl()->GetDcfPrvFileAcsr()->GetState(&state), 0u);
    EXPECT_EQ(state, 2u) << "rebuilt";

    // The index's files gone under a loaded medium: the identity cannot be read.
    m_api->NotifyPullOutMedia();
    ASSERT_NO_FATAL_FAILURE(WriteFile(kPrv, prv));
    ASSERT_EQ(m_api->DiskLoad(), Api::ER_OK);
    avi_DscAcsr* impl = m_api->GetImpl();
    ASSERT_EQ(m_api->GetAviAcsrInstance()->UnloadAVIndex(), 0u);
    for (const char* f : {kInp, kBnp}) {
        CS_AviFileIf::Chmod(f, 0);
        ASSERT_EQ(CS_AviFileIf::Remove(f), 0u);
    }
    EXPECT_EQ(impl->RebuildDcfPrvFile(), 0u) << "the burst walk's result";
    ASSERT_EQ(impl->GetDcfPrvFileAcsr()->GetState(&state), 0u);
    EXPECT_EQ(state, 3u) << "left to be rebuilt";
    uint32_t dates = 9;
    const uint32_t query = impl->GetDcfPrvFileAcsr()->GetDateList(0x1F, 0, 0, 0, 0, &dates, nullptr);
    EXPECT_EQ(query, INT_ERCD_SEQUENCE) << "the reader's next query";
    EXPECT_EQ(avi_DscAcsr::ConvertErrCd(0, query), Api::ER_ILLEGAL_SEQUENCE);
    ExpectCardClean();
}

// A burst-shot group the private file lacks: with the first 5,000 event folders all held it
// does not exist (found false, no question to the index); with 5,001 the index is asked
// (which here has no such event folder).
TEST_F(DscIndexCard, AnEventRecordIsLookedUpInTheIndexOnlyPastThePrivateFilesEventFolders) {
    ASSERT_NO_FATAL_FAILURE(Format());
    ASSERT_EQ(Reload(), Api::ER_OK);
    uint32_t count = 0;
    ASSERT_EQ(m_api->GetContentsCountByType(0x1F, &count), Api::ER_OK);
    avi_DscAcsr* impl = m_api->GetImpl();
    DcfPrvFileAcsr* prv = impl->GetDcfPrvFileAcsr();
    for (uint32_t folders : {5000u, 5001u}) {
        SCOPED_TRACE(folders);
        ASSERT_EQ(prv->ResetCategoryTable(0, folders), 0u);
        uint32_t created = 9, entries[3] = {9, 9, 9};
        uint8_t found = 9, fromPrivate = 9;
        const uint32_t r = impl->GetEventRecord(77, 3, &created, entries, &found, &fromPrivate);
        EXPECT_EQ(found, 0u);
        EXPECT_EQ(fromPrivate, 0u);
        if (folders == 5000) EXPECT_EQ(r, 0u) << "not there";
        else EXPECT_NE(r, 0u) << "the index asked for entry 77";
    }
    uint32_t created = 0, entries[3] = {};
    uint8_t found = 0, fromPrivate = 0;
    EXPECT_EQ(impl->GetEventRecord(77, 2, &created, entries, &found, &fromPrivate), INT_ERCD_INTERNAL) << "3 slots";
    ExpectCardClean();
}

// The journal's size information asking for a size-full rescue: the flash load refuses the
// medium (ER_FAILED, AV state 0), which the disk load then reads from its files.
TEST_F(DscIndexCard, ASizeFullIndexInTheJournalIsRefusedByTheFlashLoad) {
    ASSERT_NO_FATAL_FAILURE(Format());
    auto sizeInfo = [&](uint32_t value) {
        uint8_t has = 0;
        GRecInfo grec{};
        ASSERT_EQ(Flash()->GetGRecInfoCache(&has, &grec), 0u);
        ASSERT_EQ(has, 1u);
        grec.aviSizeInfo = value;
        ASSERT_EQ(Flash()->UpdateGRecInfoCache(&grec), 0u);
    };
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(sizeInfo(1));
    EXPECT_EQ(m_api->FlashLoad(), Api::ER_FAILED);
    EXPECT_EQ(m_api->GetAviState(), 0u);
    // The card's own index is not full: its disk load uses it.
    ASSERT_EQ(m_api->DiskLoad(), Api::ER_OK);
    EXPECT_EQ(m_api->GetAviState(), 1u);
    ExpectCardClean();
}

// A burst-shot group the private file cannot hold is looked up in the index (its three event
// folders, kinds 6, 7 and 8, found by the event's time and identity) and kept: asked again
// by any of its folders, the record comes at once, with the index closed.
TEST_F(DscIndexCard, AnEventRecordFoundInTheIndexIsServedFromTheCacheByAnyOfItsFolders) {
    ASSERT_NO_FATAL_FAILURE(Format());
    // The event's folders made at one time in an update the API opened for a group of its own.
    const MPR::ContentTime t{0x8000, 2026, 12, 15, 9, 0, 0};
    const MPR::Avi_ContentTimeInfo times{t, t};
    uint32_t own = 0;
    ASSERT_EQ(m_api->AddBurstShotGrp(&times, &own), Api::ER_OK);
    CS_AviAcsr* index = m_api->GetAviAcsrInstance();
    const CS_AviDateTime when{540, 2026, 12, 15, 10, 0, 0};
    uint32_t folders[3] = {};
    for (uint32_t kind = 6; kind <= 8; ++kind)
        ASSERT_EQ(index->CreateDateCollectionFolder(kind, 0, &when, &folders[kind - 6]), 0u) << kind;
    avi_DscAcsr* impl = m_api->GetImpl();
    ASSERT_EQ(impl->GetDcfPrvFileAcsr()->ResetCategoryTable(0, 5001), 0u);
    uint32_t created = 0, entries[3] = {};
    uint8_t found = 0, fromPrivate = 9;
    ASSERT_EQ(impl->GetEventRecord(folders[1], 3, &created, entries, &found, &fromPrivate), 0u);
    ASSERT_EQ(found, 1u) << "in the index";
    EXPECT_EQ(fromPrivate, 0u);
    EXPECT_NE(created, 0u);
    EXPECT_EQ(entries[0], folders[0]) << "kind 6";
    EXPECT_EQ(entries[1], folders[2]) << "kind 8";
    EXPECT_EQ(entries[2], folders[1]) << "kind 7";
    ASSERT_EQ(index->UnloadAVIndex(), 0u);
    for (uint32_t folder : folders) {
        SCOPED_TRACE(folder);
        uint32_t again = 0, others[3] = {};
        found = 0;
        ASSERT_EQ(impl->GetEventRecord(folder, 3, &again, others, &found, &fromPrivate), 0u);
        EXPECT_EQ(found, 1u) << "from the cache";
        EXPECT_EQ(again, created);
        EXPECT_EQ(std::memcmp(others, entries, sizeof entries), 0);
    }
    uint32_t none = 0, slots[3] = {};
    found = 9;
    EXPECT_NE(impl->GetEventRecord(own, 3, &none, slots, &found, &fromPrivate), 0u)
        << "another group: the closed index is asked";
    EXPECT_EQ(found, 0u);
    m_api->NotifyPullOutMedia();
    ExpectCardClean();
}

// The user-group table loaded from the index kind by kind: a favourite group made in an
// open update is found again after the table was emptied; the second favourite of three
// is missing.
TEST_F(DscIndexCard, TheUserGroupTableLoadsTheIndexsGroups) {
    DscInitParam p = IndexParam();
    p.maxFavCount = 3;
    ASSERT_NO_FATAL_FAILURE(Start(p));
    ASSERT_NO_FATAL_FAILURE(Format());
    const MPR::ContentTime t{0x8000, 2026, 12, 15, 9, 0, 0};
    const MPR::Avi_ContentTimeInfo times{t, t};
    uint32_t own = 0;
    ASSERT_EQ(m_api->AddBurstShotGrp(&times, &own), Api::ER_OK);
    avi_DscAcsr* impl = m_api->GetImpl();
    uint8_t missing = 0;
    ASSERT_EQ(impl->LoadUsrGrpTbl(&missing), 0u) << "nothing in the index";
    EXPECT_EQ(missing, 1u);
    uint32_t entry = 0;
    ASSERT_EQ(impl->AddUsrGrp(2, &times, &entry), 0u);
    ASSERT_EQ(impl->GetUsrGrpTbl()->Clear(), 0u);
    ASSERT_EQ(impl->LoadUsrGrpTbl(&missing), 0u);
    uint32_t favourites = 0, held = 0;
    ASSERT_EQ(impl->GetUsrGrpTbl()->GetGroupCount(0, &favourites), 0u);
    EXPECT_EQ(favourites, 1u);
    ASSERT_EQ(impl->GetUsrGrpTbl()->GetAviCount(0, &held), 0u);
    EXPECT_EQ(held, 1u);
    EXPECT_EQ(missing, 1u) << "two more favourites to make";
    m_api->NotifyPullOutMedia();
    ExpectCardClean();
}

// Damaged or misplaced index files on the card: a status file torn or of another index is
// no status file (the two property files agree: a new one at 0, state 1); a private file cut
// short or gone is rebuilt at the first query; a property file overwritten, or a folder in
// the place of any of the files, leaves no index to use (AV state 0 at every load), the
// format answering that a file of the name is there. Never a usable index over the damage.
TEST_F(DscIndexCard, DamagedOrMisplacedIndexFilesNeverLoadAsAUsableIndex) {
    ASSERT_NO_FATAL_FAILURE(Format());
    const std::vector<uint8_t> stat = ReadFile(kStat), prv = ReadFile(kPrv), inp = ReadFile(kInp),
                               bnp = ReadFile(kBnp);
    std::vector<uint8_t> foreign = stat;
    {
        uint32_t w[5];
        std::memcpy(w, foreign.data(), sizeof w);
        w[1] = 1;
        w[2] += 7;  // another index's times, its sum right
        w[3] += 7;
        w[4] = w[0] + w[1] + w[2] + w[3];
        std::memcpy(foreign.data(), w, sizeof w);
    }
    std::vector<uint8_t> overwritten = inp;
    for (size_t i = 0; i < overwritten.size(); i += 7) overwritten[i] ^= 0xA5;
    // A failed format leaves a folder in a file's place with the file's attributes.
    auto clear = [] {
        for (const char* path : {kStat, kPrv, kInp, kBnp}) {
            CS_AviFileIf::Chmod(path, 0);
            Fsys_Rmdir(path);
        }
    };
    auto folder = [](const char* path) {
        CS_AviFileIf::Chmod(path, 0);
        CS_AviFileIf::Remove(path);
        ASSERT_GE(Fsys_Mkdir(path), 0) << path;
    };
    struct Row {
        const char* what;
        std::function<void()> damage;
        uint32_t state;
        uint32_t prvState;  // after the load
        uint32_t formatResult;
    };
    const Row rows[] = {
        {"a torn status file", [&] { WriteFile(kStat, std::vector<uint8_t>(stat.begin(), stat.begin() + 10)); }, 1, 2,
         Api::ER_OK},
        {"another index's status file", [&] { WriteFile(kStat, foreign); }, 1, 2, Api::ER_OK},
        {"a private file cut short", [&] { WriteFile(kPrv, std::vector<uint8_t>(prv.begin(), prv.begin() + 100)); }, 1,
         3, Api::ER_OK},
        {"an overwritten original", [&] { WriteFile(kInp, overwritten); }, 0, 1, Api::ER_OK},
        {"a folder for the status file", [&] { folder(kStat); }, 0, 1, Api::ER_AVI_SAME_NAME_EXIST},
        {"a folder for the private file", [&] { folder(kPrv); }, 0, 1, Api::ER_AVI_SAME_NAME_EXIST},
        {"a folder for the original", [&] { folder(kInp); }, 0, 1, Api::ER_AVI_SAME_NAME_EXIST},
        {"a folder for the backup", [&] { folder(kBnp); }, 0, 1, Api::ER_AVI_SAME_NAME_EXIST},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        m_api->NotifyPullOutMedia();
        clear();
        ASSERT_NO_FATAL_FAILURE(WriteFile(kStat, stat));
        ASSERT_NO_FATAL_FAILURE(WriteFile(kPrv, prv));
        ASSERT_NO_FATAL_FAILURE(WriteFile(kInp, inp));
        ASSERT_NO_FATAL_FAILURE(WriteFile(kBnp, bnp));
        ASSERT_NO_FATAL_FAILURE(row.damage());
        ASSERT_EQ(m_api->DiskLoad(), Api::ER_OK);
        EXPECT_EQ(m_api->GetAviState(), row.state);
        uint32_t prvState = 0;
        ASSERT_EQ(m_api->GetImpl()->GetDcfPrvFileAcsr()->GetState(&prvState), 0u);
        EXPECT_EQ(prvState, row.prvState);
        if (row.state == 1) {
            uint32_t status = 9, flush = 9;
            ASSERT_EQ(m_api->GetImpl()->GetStatus(&status, &flush), Api::ER_OK);
            EXPECT_EQ(status, 0u);
            EXPECT_EQ(Word(ReadFile(kStat), 4), 0u) << "a new status file";
            uint32_t count = 9;
            EXPECT_EQ(m_api->GetContentsCountByType(0x1F, &count), Api::ER_OK);
            ASSERT_EQ(m_api->GetImpl()->GetDcfPrvFileAcsr()->GetState(&prvState), 0u);
            EXPECT_EQ(prvState, 2u) << "rebuilt at the first query where it had to be";
        }
        EXPECT_EQ(Reload(), Api::ER_OK);
        EXPECT_EQ(m_api->GetAviState(), row.state) << "the next load";
        ASSERT_EQ(m_api->UnloadForFormat(0), Api::ER_OK);
        EXPECT_EQ(m_api->Format(), row.formatResult);
        EXPECT_EQ(m_api->GetAviState(), row.formatResult == Api::ER_OK ? 1u : 0u);
    }
    m_api->NotifyPullOutMedia();
    clear();
    ExpectCardClean();
}

// ---- registration and removal --------------------------------------------------------------------

// The card's files of a registration: a still put into 100TEST0, a movie into MP_ROOT's
// 100ANV01 (the DCF number of both is 100 x 10000 + the file's number).
class DscIndexRegister : public DscIndexCard {
protected:
    std::string PutStill(const std::string& name, uint8_t seed = 1) {
        Fsys_Mkdir("A:\\DCIM");
        Fsys_Mkdir("A:\\DCIM\\100TEST0");
        const std::string path = "A:\\DCIM\\100TEST0\\" + name;
        EXPECT_EQ(fsystest::write_file(path, fsystest::pattern(3000, seed)), 0) << path;
        return path;
    }
    std::string PutMovie(const std::string& name) {
        Fsys_Mkdir("A:\\MP_ROOT");
        Fsys_Mkdir("A:\\MP_ROOT\\100ANV01");
        const std::string path = "A:\\MP_ROOT\\100ANV01\\" + name;
        EXPECT_EQ(fsystest::write_file(path, fsystest::pattern(9000, 7)), 0) << path;
        return path;
    }
    uint32_t Count(uint32_t typeCombi) {
        uint32_t count = 99;
        EXPECT_EQ(m_api->GetContentsCountByType(typeCombi, &count), Api::ER_OK);
        return count;
    }
    uint32_t DcfNumber(uint32_t id) {
        MPR::DcfNumberInfo number{9, 9};
        EXPECT_EQ(m_api->GetDcfNumberFromContentId(1, &id, &number), Api::ER_OK);
        return number.dcfNumber;
    }
    // The private file's row of a content.
    PrvContentAttribute Row(uint32_t id) {
        PrvContentAttribute row{};
        uint8_t found = 0;
        EXPECT_EQ(m_api->GetImpl()->GetDcfPrvFileAcsr()->GetContentAttribute(id, &row, &found), 0u);
        EXPECT_EQ(found, 1u) << "content " << id;
        return row;
    }
    // The private file's last-content record of a type: {creation time, entry id}.
    AviDscPrvLastContent Last(uint32_t typeBit) {
        PrvTypeInfo held{};
        uint32_t count = 0;
        AviDscPrvLastContent last{};
        EXPECT_EQ(m_api->GetImpl()->GetDcfPrvFileAcsr()->GetTypeInfoList(typeBit, 1, &count, &held), 0u);
        last.typeBit = held.typeBit;
        std::memcpy(reinterpret_cast<uint8_t*>(&last) + sizeof last.typeBit, held.info, sizeof held.info);
        return last;
    }
    uint32_t Still(const std::string& path, bool import = false, uint16_t td = 540) {
        MPR::DCFContentRegistryInfo info{640, 480};
        const MPR::ContentTime t{td, 2026, 12, 15, 10, 30, 0};
        MPR::Avi_ContentTimeInfo times{t, t};
        uint32_t id = 0;
        EXPECT_EQ(import ? m_api->RegisterImportDCFContent(&info, path.c_str(), &times, &id)
                         : m_api->RegisterDCFContent(&info, path.c_str(), &times, &id),
                  Api::ER_OK)
            << path;
        return id;
    }
    // An AVC movie of the card's set: 1080p NTSC, quality 1, AAC, 16:9, 5 s.
    static MPR::MP4ContentRegistryInfo Mp4(uint32_t codec = 1) { return {0, 4, 1, 6, codec, 1, 5000}; }
    uint32_t Movie(const std::string& path, uint32_t codec = 1) {
        const MPR::MP4ContentRegistryInfo info = Mp4(codec);
        const MPR::ContentTime t{540, 2026, 12, 15, 11, 0, 0};
        MPR::Avi_ContentTimeInfo times{t, t};
        uint32_t id = 0;
        EXPECT_EQ(m_api->RegisterMP4Content(&info, path.c_str(), &times, &id), Api::ER_OK) << path;
        return id;
    }
    static MPR::Mp4ContentInfo Imported(uint32_t fourcc, bool timeValid) {
        MPR::Mp4ContentInfo m{};
        m.bValid = 1;
        m.bIsCompatibleBrand = 1;
        m.videoProfileInfo = {fourcc, 0x014D0028, 0x001A0002, 12000, 16000, 0x001DF853, 0, 1440u << 16 | 1080u, 0x00040003};
        m.audioProfileInfo = {0x6d703461, 0x229, 128, 128, 48000, 2, 0};
        m.bIsTimeValid = timeValid ? 1 : 0;
        const MPR::ContentTime t{540, 2026, 12, 16, 9, 0, 0};
        m.contentTimeInfo = {t, t};
        m.durationTime = 7000;
        return m;
    }
    uint32_t Flush() {
        uint32_t result = 0;
        FlushAll(&result);
        return result;
    }
};

// A still and a movie reach the index in memory and the private file together: the content
// ids are the index's, the private file holds each DCF number once, the last content of each
// type is the index's newest; the flush writes them, and the next load reads them from the
// card (index and private file of one identity). A still written again under its name, and a
// movie under the still's DCF number, replace what was registered under the number.
TEST_F(DscIndexRegister, StillsAndMoviesReachTheIndexAndThePrivateFileAndReplaceTheirDcfNumber) {
    ASSERT_NO_FATAL_FAILURE(Format());
    const std::string still = PutStill("DSC00001.JPG");
    const uint32_t first = Still(still);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(Word(ReadFile(kStat), 4), 1u) << "the update open";
    EXPECT_EQ(Flash()->CurMarkType(), static_cast<uint32_t>(MARK_AVINDEX_FILE_CONTENT_REG_START));
    EXPECT_EQ(DcfNumber(first), 1000001u);
    uint32_t found = 0;
    ASSERT_EQ(m_api->GetContentIdFromDcfNumber(0x01, 1000001, &found), Api::ER_OK);
    EXPECT_EQ(found, first);
    const AviDscPrvLastContent lastStill = Last(0x01);
    EXPECT_NE(lastStill.entryId[0], 0u);
    EXPECT_NE(lastStill.entryId[1], 0u);
    EXPECT_EQ(lastStill.time.year, 2026u);
    EXPECT_NE(lastStill.time.td, 540u) << "the camera's own still carries no zone: the index gives it the clock's";
    uint32_t kindCount = 0;
    ASSERT_EQ(m_api->GetAviAcsrInstance()->GetContentCount(0, &kindCount), 0u);
    EXPECT_EQ(kindCount, 1u) << "in the index";

    // The same name again: the content before is removed first, one content of the number.
    const uint32_t second = Still(still);
    EXPECT_NE(second, first);
    EXPECT_EQ(Count(0x01), 1u);
    ASSERT_EQ(m_api->GetAviAcsrInstance()->GetContentCount(0, &kindCount), 0u);
    EXPECT_EQ(kindCount, 1u);
    // A movie under the still's number replaces it too.
    const uint32_t movie = Movie(PutMovie("MAH00001.MP4"));
    ASSERT_NE(movie, 0u);
    EXPECT_EQ(Count(0x01), 0u);
    EXPECT_EQ(Count(0x08), 1u);
    EXPECT_EQ(DcfNumber(movie), 1000001u);
    EXPECT_EQ(Row(movie).typeBit, 0x08u);
    EXPECT_NE(Last(0x08).entryId[0], 0u);
    const uint32_t another = Still(PutStill("DSC00002.JPG"));
    EXPECT_EQ(Count(0x1F), 2u);

    EXPECT_EQ(Flush(), Api::ER_OK);
    EXPECT_EQ(Word(ReadFile(kStat), 4), 0u);
    EXPECT_EQ(ReadFile(kInp), ReadFile(kBnp)) << "the backup brought up to date";
    ASSERT_EQ(Reload(), Api::ER_OK);
    ASSERT_EQ(m_api->GetAviState(), 1u);
    uint32_t prvState = 0;
    ASSERT_EQ(m_api->GetImpl()->GetDcfPrvFileAcsr()->GetState(&prvState), 0u);
    EXPECT_EQ(prvState, 2u) << "the private file is the written index's";
    EXPECT_EQ(Count(0x08), 1u);
    EXPECT_EQ(Count(0x01), 1u);
    EXPECT_EQ(DcfNumber(another), 1000002u);
    ASSERT_EQ(m_api->GetAviAcsrInstance()->GetContentCount(5, &kindCount), 0u);
    EXPECT_EQ(kindCount, 1u) << "the movie read from the card's index";

    // The movie removed: out of the index and the private file, its result word 0.
    uint32_t word = 9;
    EXPECT_EQ(m_api->RemoveRegisteredContents(1, &movie, &word), Api::ER_OK);
    EXPECT_EQ(word, 0u);
    EXPECT_EQ(Count(0x08), 0u);
    EXPECT_EQ(Last(0x08).entryId[0], 0u) << "no movie left: an empty last content";
    EXPECT_EQ(Flush(), Api::ER_OK);
    ASSERT_EQ(Reload(), Api::ER_OK);
    EXPECT_EQ(Count(0x1F), 1u);
    ASSERT_EQ(m_api->GetAviAcsrInstance()->GetContentCount(5, &kindCount), 0u);
    EXPECT_EQ(kindCount, 0u);
    ASSERT_EQ(m_api->GetAviAcsrInstance()->GetContentCount(0, &kindCount), 0u);
    EXPECT_EQ(kindCount, 1u) << "the index's still count kept";
    // A movie again on the day the last one left, under the other still's number.
    const uint32_t again = Movie(PutMovie("MAH00002.MP4"));
    EXPECT_NE(again, 0u);
    EXPECT_NE(Last(0x08).entryId[0], 0u);
    EXPECT_EQ(Flush(), Api::ER_OK);
    ASSERT_EQ(Reload(), Api::ER_OK);
    EXPECT_EQ(Count(0x01), 0u);
    EXPECT_EQ(Count(0x08), 1u);
    EXPECT_EQ(DcfNumber(again), 1000002u);
    ASSERT_EQ(m_api->GetAviAcsrInstance()->GetContentCount(0, &kindCount), 0u);
    EXPECT_EQ(kindCount, 0u);
    ASSERT_EQ(m_api->GetAviAcsrInstance()->GetContentCount(5, &kindCount), 0u);
    EXPECT_EQ(kindCount, 1u);
    ExpectCardClean();
    std::string out;
    ASSERT_EQ(fsystest::run(fsystest::mtools(m_image) + "mdir -b x:/DCIM/100TEST0 x:/MP_ROOT/100ANV01", &out), 0) << out;
    EXPECT_NE(out.find("DSC00002.JPG"), std::string::npos) << out;
}

// A path that is no DCF name gives DCF number 0, and a second such file does not remove the
// first (number 0 names no content); an import keeps the caller's zone; imported MP4 files
// are taken only with a valid, compatible brand and a known codec, without valid times at
// creation time 0 in the private file.
TEST_F(DscIndexRegister, NonDcfNamesImportsAndRefusedMoviesKeepTheIndexAsTheCardHoldsIt) {
    ASSERT_NO_FATAL_FAILURE(Format());
    const uint32_t a = Still(PutStill("ABCDEFGH.JPG"));
    const uint32_t b = Still(PutStill("DSCXXXX1.JPG"));
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_EQ(DcfNumber(a), 0u);
    EXPECT_EQ(DcfNumber(b), 0u);
    EXPECT_EQ(Count(0x01), 2u) << "the second non-DCF still keeps the first";
    const uint32_t imported = Still(PutStill("DSC00003.JPG"), true, 540);
    EXPECT_EQ(DcfNumber(imported), 1000003u);
    EXPECT_EQ(Last(0x01).time.td, 540u) << "an import keeps the caller's zone";

    // Refused records register nothing and write no mark.
    const std::string file = PutMovie("MAH00005.MP4");
    ASSERT_EQ(Flush(), Api::ER_OK);
    const uint32_t markBefore = Flash()->CurMarkType();
    for (const auto& [name, record] :
         {std::pair{"brand not compatible", Imported(0x61766331, true)}, std::pair{"not valid", Imported(0x61766331, true)},
          std::pair{"another codec", Imported(0x48323634, true)}}) {
        SCOPED_TRACE(name);
        MPR::Mp4ContentInfo m = record;
        if (std::string(name) == "brand not compatible") m.bIsCompatibleBrand = 0;
        if (std::string(name) == "not valid") m.bValid = 0;
        uint8_t registered = 9;
        uint32_t id = 0xABCD;
        EXPECT_EQ(m_api->RegisterImportMP4Content(&m, file.c_str(), &registered, &id), Api::ER_OK);
        EXPECT_EQ(registered, 0u);
        EXPECT_EQ(id, 0xABCDu) << "untouched";
        EXPECT_EQ(Flash()->CurMarkType(), markBefore) << "no mark";
        EXPECT_EQ(Word(ReadFile(kStat), 4), 0u);
    }
    // Taken, without valid times: creation time 0 in the private file, the kind's last
    // content (AVC: 0x08) renewed.
    MPR::Mp4ContentInfo m = Imported(0x61766331, false);
    uint8_t registered = 0;
    uint32_t id = 0;
    EXPECT_EQ(m_api->RegisterImportMP4Content(&m, file.c_str(), &registered, &id), Api::ER_OK);
    EXPECT_EQ(registered, 1u);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(Row(id).recTime, 0u);
    EXPECT_EQ(Row(id).typeBit, 0x08u);
    EXPECT_EQ(DcfNumber(id), 1000005u);
    const AviDscPrvLastContent last = Last(0x08);
    EXPECT_NE(last.entryId[0], 0u) << "the record of the kind registered";
    EXPECT_EQ(Flush(), Api::ER_OK);
    ASSERT_EQ(Reload(), Api::ER_OK);
    EXPECT_EQ(Count(0x1F), 4u);
    ExpectCardClean();
}

// What other programs and the camera's own shots bring: an imported movie whose creation
// time is an MP4 file's zero (1904) registers as one without a time, and the index stays in
// use (it was registered and then refused by the private file, leaving the index half
// changed, AV state 3); a still of a size the set's still profiles do not hold (the camera's
// own 4272 x 2848) goes in with a profile of its own.
TEST_F(DscIndexRegister, AMovieOfTheZeroTimeAndAStillOfAnotherSizeAreRegisteredAndTheIndexStaysInUse) {
    ASSERT_NO_FATAL_FAILURE(Format());
    const std::string file = PutMovie("MAH00005.MP4");
    MPR::Mp4ContentInfo m = Imported(0x61766331, true);
    const MPR::ContentTime zero{0x8000, 1904, 1, 1, 0, 0, 0};
    m.contentTimeInfo = {zero, zero};
    uint8_t registered = 0;
    uint32_t id = 0;
    EXPECT_EQ(m_api->RegisterImportMP4Content(&m, file.c_str(), &registered, &id), Api::ER_OK);
    EXPECT_EQ(registered, 1u);
    EXPECT_EQ(m_api->GetAviState(), 1u);
    EXPECT_EQ(Row(id).recTime, 0u) << "no time in the private file";
    MPR::DCFContentRegistryInfo large{4272, 2848};
    const MPR::ContentTime t{0, 2026, 12, 15, 10, 30, 0};
    MPR::Avi_ContentTimeInfo times{t, t};
    uint32_t still = 0;
    EXPECT_EQ(m_api->RegisterDCFContent(&large, PutStill("DSC00006.JPG").c_str(), &times, &still), Api::ER_OK);
    EXPECT_EQ(m_api->GetAviState(), 1u);
    EXPECT_EQ(DcfNumber(still), 1000006u);
    EXPECT_EQ(Flush(), Api::ER_OK);
    ASSERT_EQ(Reload(), Api::ER_OK);
    EXPECT_EQ(Count(0x1F), 2u);
    ExpectCardClean();
}

// Failures past the arguments close the journal's operation and leave the index to rescue
// (AV state 3): a movie of an unknown codec, a file that is not on the card. A missing
// argument is refused before anything changes.
TEST_F(DscIndexRegister, AFailedRegistrationLeavesTheIndexToRescueAndAMissingArgumentChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(Format());
    MPR::DCFContentRegistryInfo info{640, 480};
    const MPR::ContentTime t{0, 2026, 12, 15, 10, 30, 0};
    MPR::Avi_ContentTimeInfo times{t, t};
    uint32_t id = 0;
    const std::vector<uint32_t> before = Journal();
    EXPECT_EQ(m_api->RegisterDCFContent(&info, nullptr, &times, &id), Api::ER_BADARG);
    EXPECT_EQ(m_api->RemoveRegisteredContents(1, nullptr, &id), Api::ER_BADARG);
    EXPECT_EQ(m_api->GetAviState(), 1u);
    EXPECT_EQ(Journal(), before);
    EXPECT_EQ(Word(ReadFile(kStat), 4), 0u);

    // The codec is refused before the update opens (the journal's operation closed as it
    // stood, the status file at 0); a missing file (a path of 300 characters, the drive
    // alone) and a content the index does not hold once it is open (the original to
    // restore).
    struct Row {
        const char* what;
        std::function<uint32_t()> call;
        uint32_t result;
        uint32_t mark;
        uint32_t statusAfter;
        uint32_t stateAtReload;
    };
    const std::string movie = PutMovie("MAH00001.MP4");
    const Row rows[] = {
        {"codec 2", [&] {
             const MPR::MP4ContentRegistryInfo mp4 = Mp4(2);
             return m_api->RegisterMP4Content(&mp4, movie.c_str(), &times, &id);
         }, Api::ER_BADARG, MARK_NORMAL_UNMOUNT, 0, 1},
        {"no such still", [&] { return m_api->RegisterDCFContent(&info, "A:\\DCIM\\100TEST0\\DSC00009.JPG", &times, &id); },
         Api::ER_BADARG, MARK_AVINDEX_FILE_RESTORE_UNMOUNT, 1, 3},
        {"a path of 300 characters", [&] {
             const std::string path = "A:\\DCIM\\100TEST0\\" + std::string(300, 'D') + ".JPG";
             return m_api->RegisterDCFContent(&info, path.c_str(), &times, &id);
         }, Api::ER_BADARG, MARK_AVINDEX_FILE_RESTORE_UNMOUNT, 1, 3},
        {"the drive alone", [&] { return m_api->RegisterDCFContent(&info, "A:", &times, &id); },
         Api::ER_BADARG, MARK_AVINDEX_FILE_RESTORE_UNMOUNT, 1, 3},
        {"no such content", [&] {
             const uint32_t none = 0xFFFF;
             uint32_t word = 0;
             return m_api->RemoveRegisteredContents(1, &none, &word);
         }, Api::ER_INTERNAL, MARK_AVINDEX_FILE_RESTORE_UNMOUNT, 1, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(m_api->UnloadForFormat(0), Api::ER_OK);
        ASSERT_EQ(m_api->Format(), Api::ER_OK);
        EXPECT_EQ(row.call(), row.result);
        EXPECT_EQ(m_api->GetAviState(), 3u);
        EXPECT_EQ(Flash()->CurMarkType(), row.mark) << "MarkUpdateFailure";
        EXPECT_EQ(Word(ReadFile(kStat), 4), row.statusAfter);
        ASSERT_EQ(Reload(), Api::ER_OK);
        EXPECT_EQ(m_api->GetAviState(), row.stateAtReload);
        EXPECT_EQ(Count(0x1F), 0u);
    }
    ExpectCardClean();
}

// An index holding a still and two AVC movies under one DCF number (the movies registered
// while the private file was another index's, which removes nothing under their number):
// the rebuild at the first query keeps of the still and a movie the one with the larger
// stamp, a movie registered after it, and removes the still from the index inside the
// journal's update and backup bracket (the status file back at 0, the journal past its
// backup, the backup the original's copy); two movies of one type both stay.
TEST_F(DscIndexRegister, ARebuildRemovesTheOlderOfAStillAndAMovieSharingTheirDcfNumber) {
    ASSERT_NO_FATAL_FAILURE(Format());
    const uint32_t still = Still(PutStill("DSC00001.JPG"));
    ASSERT_NE(still, 0u);
    ASSERT_EQ(Flush(), Api::ER_OK);
    std::vector<uint8_t> prv = ReadFile(kPrv);
    prv[4] ^= 0xFF;  // another index's id
    m_api->NotifyPullOutMedia();
    ASSERT_NO_FATAL_FAILURE(WriteFile(kPrv, prv));
    ASSERT_EQ(m_api->DiskLoad(), Api::ER_OK);
    ASSERT_EQ(m_api->NotifyFlashMountInfoUpdate(), Api::ER_OK);
    DcfPrvFileAcsr* file = m_api->GetImpl()->GetDcfPrvFileAcsr();
    uint32_t state = 0;
    ASSERT_EQ(file->GetState(&state), 0u);
    ASSERT_EQ(state, 3u);
    const uint32_t movie = Movie(PutMovie("MAH00001.MP4"));
    const uint32_t twin = Movie(PutMovie("MAQ00001.MP4"));
    ASSERT_NE(movie, 0u);
    ASSERT_NE(twin, 0u);
    ASSERT_EQ(Flush(), Api::ER_OK);
    CS_AviAcsr* index = m_api->GetAviAcsrInstance();
    uint32_t stills = 0;
    ASSERT_EQ(index->GetContentCount(0, &stills), 0u);
    ASSERT_EQ(stills, 1u) << "both under 1000001 in the index";

    EXPECT_EQ(Count(0x1F), 2u) << "the first query rebuilds";
    ASSERT_EQ(file->GetState(&state), 0u);
    EXPECT_EQ(state, 2u);
    EXPECT_EQ(Count(0x01), 0u);
    EXPECT_EQ(Count(0x08), 2u) << "the movies stay";
    EXPECT_EQ(Row(movie).dcfNumber, 1000001u);
    EXPECT_EQ(Row(twin).dcfNumber, 1000001u);
    ASSERT_EQ(index->GetContentCount(0, &stills), 0u);
    EXPECT_EQ(stills, 0u) << "the still removed from the index";
    EXPECT_EQ(Word(ReadFile(kStat), 4), 0u);
    EXPECT_NE(Flash()->CurMarkType(), static_cast<uint32_t>(MARK_AVINDEX_FILE_CONTENT_REG_BACKUP_START));
    EXPECT_EQ(ReadFile(kInp), ReadFile(kBnp)) << "written and backed up";
    ASSERT_EQ(Reload(), Api::ER_OK);
    EXPECT_EQ(m_api->GetAviState(), 1u);
    ASSERT_EQ(m_api->GetAviAcsrInstance()->GetContentCount(0, &stills), 0u);
    EXPECT_EQ(stills, 0u);
    EXPECT_EQ(Count(0x1F), 2u);
    ExpectCardClean();
}

// Over its content limit the private file holds a window of the index's contents (its
// rebuild takes the first ones); a removal from the window lets the next content of the
// index into it, and the last content of the type follows.
TEST_F(DscIndexRegister, ARemovalOverTheLimitLetsTheNextContentIntoThePrivateFilesWindow) {
    DscInitParam p = IndexParam();
    p.maxContCount = 2;
    ASSERT_NO_FATAL_FAILURE(Start(p));
    ASSERT_NO_FATAL_FAILURE(Format());
    uint32_t ids[3] = {};
    for (int i = 0; i < 3; ++i) {
        const std::string path = PutStill("DSC0000" + std::to_string(i + 1) + ".JPG", static_cast<uint8_t>(i));
        MPR::DCFContentRegistryInfo info{640, 480};
        // The third on the next day: the window's walk goes on into the next date folder.
        const MPR::ContentTime t{0x8000, 2026, 12, static_cast<uint8_t>(i < 2 ? 15 : 16), 10,
                                 static_cast<uint8_t>(10 + i), 0};
        MPR::Avi_ContentTimeInfo times{t, t};
        ASSERT_EQ(m_api->RegisterDCFContent(&info, path.c_str(), &times, &ids[i]), Api::ER_OK);
    }
    ASSERT_EQ(Flush(), Api::ER_OK);
    // The private file of another index: rebuilt at the first query, with the first two.
    std::vector<uint8_t> prv = ReadFile(kPrv);
    ASSERT_GT(prv.size(), 8u);
    prv[4] ^= 0xFF;
    ASSERT_NO_FATAL_FAILURE(WriteFile(kPrv, prv));
    ASSERT_EQ(Reload(), Api::ER_OK);
    ASSERT_EQ(m_api->GetAviState(), 1u);
    // The count by type is the index's own; the folder's list is the private file's window.
    auto window = [&] {
        uint32_t n = 99;
        EXPECT_EQ(m_api->GetContentsCount(1, 100, 0x01, 0, 0, &n), Api::ER_OK);
        return n;
    };
    EXPECT_EQ(Count(0x01), 3u) << "the index's";
    EXPECT_EQ(window(), 2u) << "the window";
    auto number = [&](uint32_t id) {
        PrvContentAttribute row{};
        uint8_t there = 0;
        EXPECT_EQ(m_api->GetImpl()->GetDcfPrvFileAcsr()->GetContentAttribute(id, &row, &there), 0u);
        return there != 0 ? row.dcfNumber : 0;
    };
    EXPECT_EQ(number(ids[0]), 1000001u);
    EXPECT_EQ(number(ids[1]), 1000002u);
    EXPECT_EQ(number(ids[2]), 0u) << "the third is outside it";
    EXPECT_EQ(Last(0x01).time.minute, 11u) << "the second still is the window's last";
    uint32_t word = 9;
    ASSERT_EQ(m_api->RemoveRegisteredContents(1, &ids[0], &word), Api::ER_OK);
    EXPECT_EQ(Count(0x01), 2u);
    EXPECT_EQ(window(), 2u) << "the next content moved in";
    EXPECT_EQ(number(ids[0]), 0u);
    EXPECT_EQ(number(ids[1]), 1000002u);
    EXPECT_EQ(number(ids[2]), 1000003u);
    const AviDscPrvLastContent after = Last(0x01);
    EXPECT_EQ(after.time.minute, 12u) << "the third still is the window's last";
    EXPECT_EQ(Flush(), Api::ER_OK);
    ASSERT_EQ(Reload(), Api::ER_OK);
    EXPECT_EQ(Count(0x01), 2u);
    ExpectCardClean();
}

// ---- power cuts ---------------------------------------------------------------------------------

// A format and a flush cycle run once with both media journalled: the card's writes and the
// flash's programs and erases in the order they happened. Then for every cut (a card write
// not stored and nothing after it, or a flash operation torn and nothing after it) both media
// are rebuilt as they stood, the camera starts again and loads the card as the media manager
// does: the AV state is 1, 2 (a salvage the journal asks for), 3, 4 or 6 as marks and status
// file say, and an index the load calls usable (1) reads again from the card's files.
class DscIndexCuts : public DscIndexCard, public ::testing::WithParamInterface<int> {
protected:
    struct Event {
        bool card;
        uint64_t pos;              // a card write's byte position
        std::vector<uint8_t> data;  // its bytes
        size_t op;                 // a flash operation's index in the journal
    };
    void SetUp() override {
        DscIndexCard::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(Format());
    }
    // The media put away as at an orderly power-off: the card's image and the flash.
    void PowerOff(bool orderly) {
        if (orderly && m_api) m_api->UnloadForUnmount();
        m_api.reset();
        if (m_letter != 0) Fsys_Unmount(m_letter, orderly ? 0 : 3);
        m_letter = 0;
        int fd = posix::open("/dev/vx-char", O_RDWR);
        int32_t result = 0;
        posix::ioctl(fd, sim::kVxUnmount, &result);
        posix::close(fd);
        sim::cardslot_remove(sim::CardKind::Vx);
        m_flash.remove();
    }
    void PowerOn() {
        ASSERT_EQ(fbtest::load_flash_driver(), 0);
        m_flash.loaded = true;
        ASSERT_EQ(FlashLib::Init(), 0u);
        fsystest::insert(sim::CardKind::Vx, "vx.img");
        m_letter = fsystest::mount("/dev/vx");
        ASSERT_EQ(m_letter, 'A');
        ASSERT_NO_FATAL_FAILURE(Start());
    }
    void Copy(const std::string& from, const std::string& to) {
        ASSERT_EQ(fsystest::run("cp --sparse=always " + from + " " + to), 0);
    }
    void RunCuts(const std::function<void()>& script) {
        const int share = GetParam();
        // The base: the formatted card put away, both media kept.
        PowerOff(true);
        const std::string base = fsystest::media("base.img");
        ASSERT_NO_FATAL_FAILURE(Copy(m_image, base));
        const sim::onenand::Snapshot flashBase = sim::onenand::snapshot();
        // The reference run, both media journalled.
        ASSERT_NO_FATAL_FAILURE(PowerOn());
        std::vector<Event> events;
        sim::cardslot_observe_writes(sim::CardKind::Vx, [&](uint64_t pos, const uint8_t* data, size_t bytes) {
            events.push_back(Event{true, pos, std::vector<uint8_t>(data, data + bytes), 0});
        });
        size_t ops = 0;
        sim::onenand::observe_journal([&] { events.push_back(Event{false, 0, {}, ops++}); });
        sim::onenand::journal_start();
        script();
        const std::vector<sim::onenand::Op> journal = sim::onenand::journal_take();
        sim::onenand::observe_journal(nullptr);
        sim::cardslot_observe_writes(sim::CardKind::Vx, nullptr);
        ASSERT_FALSE(HasFailure()) << "the reference run";
        ASSERT_EQ(journal.size(), ops);
        size_t cards = 0;
        for (const Event& e : events) cards += e.card ? 1 : 0;
        ASSERT_GT(cards, 10u) << "the script writes the card";
        ASSERT_GT(ops, 2u) << "and the journal";
        // Uncut, the card is sound.
        PowerOff(true);
        EXPECT_EQ(fsystest::fsck(m_image, false), 0) << "the reference run's card";

        for (size_t cut = 0; cut < events.size() && !HasFailure(); ++cut) {
            if (static_cast<int>(cut % 4) != share) continue;
            const Event& at = events[cut];
            SCOPED_TRACE("a cut at event " + std::to_string(cut) + " of " + std::to_string(events.size()) +
                         (at.card ? " (a card write)" : " (a flash operation)"));
            if (m_letter != 0) PowerOff(false);
            ASSERT_NO_FATAL_FAILURE(Copy(base, m_image));
            {
                int fd = ::open(m_image.c_str(), O_WRONLY);
                ASSERT_GE(fd, 0);
                for (size_t i = 0; i < cut; ++i) {
                    if (!events[i].card) continue;
                    ASSERT_EQ(::pwrite(fd, events[i].data.data(), events[i].data.size(), static_cast<off_t>(events[i].pos)),
                              static_cast<ssize_t>(events[i].data.size()));
                }
                ::close(fd);
            }
            sim::onenand::restore(flashBase);
            for (size_t i = 0; i < cut; ++i)
                if (!events[i].card) sim::onenand::apply(journal[events[i].op], false);
            if (!at.card) sim::onenand::apply(journal[at.op], true);
            ASSERT_NO_FATAL_FAILURE(PowerOn());
            ASSERT_EQ(Load(), Api::ER_OK);
            const uint32_t state = m_api->GetAviState();
            EXPECT_TRUE(state == 1 || state == 2 || state == 3 || state == 4 || state == 6) << "AV state " << state;
            if (state == 1) {
                // Usable: the card's own files say so too.
                ASSERT_EQ(Reload(), Api::ER_OK);
                EXPECT_EQ(m_api->GetAviState(), 1u) << "the files under the caches";
                uint32_t count = 0;
                EXPECT_EQ(m_api->GetContentsCountByType(0x1F, &count), Api::ER_OK);
                // The private file and the index hold the same stills: registered or not.
                uint32_t stills = 0;
                EXPECT_EQ(m_api->GetAviAcsrInstance()->GetContentCount(0, &stills), 0u);
                EXPECT_EQ(count, stills);
            }
        }
        PowerOff(true);
        std::remove(base.c_str());
    }
    void TearDown() override {
        m_api.reset();
        if (m_letter != 0) Fsys_Unmount(m_letter, 0);
        m_letter = 0;
        m_flash.remove();
    }
};

TEST_P(DscIndexCuts, ACutInAFormatLeavesASalvageOrAnIndexThatReads) {
    RunCuts([&] {
        ASSERT_EQ(Load(), Api::ER_OK);
        ASSERT_EQ(m_api->UnloadForFormat(0), Api::ER_OK);
        ASSERT_EQ(m_api->Format(), Api::ER_OK);
    });
}

TEST_P(DscIndexCuts, ACutInAFlushCycleLeavesASalvageOrAnIndexThatReads) {
    RunCuts([&] {
        ASSERT_EQ(Load(), Api::ER_OK);
        EXPECT_NE(RegisterStill("DSC00001.JPG", 10), 0u);
        uint32_t result = 0;
        EXPECT_EQ(FlushAll(&result), 6);
        EXPECT_EQ(result, Api::ER_OK);
    });
}

// The AVCHD repair's removal committed to the original, then the backup, with its marks.
TEST_P(DscIndexCuts, ACutInAnAvcHdRepairsCommitLeavesASalvageOrAnIndexThatReads) {
    RunCuts([&] {
        ASSERT_EQ(Load(), Api::ER_OK);
        ASSERT_NO_FATAL_FAILURE(dsc_avchd_steps::CompareNothing(*m_api));
        uint32_t n = 0, done = 0;
        ASSERT_EQ(m_api->BeginInconsistencyRegRemove(2, &n), Api::ER_OK);
        ASSERT_EQ(m_api->RunInconsistencyRegRemove(10, &done), Api::ER_OK);
        ASSERT_EQ(m_api->EndInconsistencyRegRemove(), Api::ER_OK);
        ASSERT_EQ(m_api->EndRepair(), Api::ER_OK);
    });
}

INSTANTIATE_TEST_SUITE_P(Cuts, DscIndexCuts, ::testing::Range(0, 4));

// ---- the frame, whatever the medium ------------------------------------------------------------

TEST(DscApiFrame, TheAccessorManagerIsMadeOnceWithTheStillCamerasFigures) {
    ASSERT_EQ(Api::InitAviAcsrMgr(), Api::ER_OK);
    uint32_t state = 0;
    ASSERT_EQ(CS_AviAcsrMgr::GetState(&state), 0u);
    EXPECT_EQ(state, 1u);
    uint8_t* heap = CS_AviAcsrMgr::GetHeap();
    EXPECT_NE(heap, nullptr);
    EXPECT_EQ(Api::InitAviAcsrMgr(), Api::ER_OK);
    EXPECT_EQ(CS_AviAcsrMgr::GetHeap(), heap) << "the second call keeps the manager";
    // Each medium's flash-info accessor keeps its journal (backup type 1 the card, 0 the
    // internal flash); the one accessor the manager registers has the whole backup cache.
    for (uint32_t deviceType : {3u, 5u}) {
        SCOPED_TRACE(deviceType);
        Api medium;
        DscInitParam p = IndexParam();
        p.deviceType = deviceType;
        ASSERT_EQ(medium.Init(&p), Api::ER_OK);
        EXPECT_EQ(medium.GetImpl()->GetFlashAcsr()->BackUpType(), deviceType == 3 ? 1u : 0u);
        EXPECT_EQ(medium.GetAviAcsrInstance()->GetBkupCacheSize(), 0x48000u);
    }
    // A content count the private file cannot hold cannot be had.
    Api api;
    DscInitParam p = IndexParam();
    p.maxContCount = DcfPrvFileAcsr::kMaxContents + 1;
    EXPECT_EQ(api.Init(&p), Api::ER_MALLOC);
    EXPECT_EQ(api.DiskLoad(), Api::ER_INTERNAL);
    // The table kinds: kind 0's medium-full code, kind 1's sequence error, a fourth kind.
    EXPECT_EQ(avi_DscAcsr::ConvertErrCd(0, 0x609), Api::ER_CANNOT_CREATE);
    EXPECT_EQ(avi_DscAcsr::ConvertErrCd(1, 0x208), Api::ER_INTERNAL);
    EXPECT_EQ(avi_DscAcsr::ConvertErrCd(3, 0), Api::ER_INTERNAL);
    CS_AviAcsrMgr::Fin();
}

// The id cache: a count and two pages of the same query walk once; without a destination
// the ids from the start on are counted; a second Init keeps the first array.
TEST(DscApiFrame, TheIdCachePagesOneWalk) {
    AviDscIdCache cache;
    uint32_t count = 9;
    EXPECT_EQ(cache.GetIdList(0, 10, &count, nullptr), INT_ERCD_SEQUENCE) << "before Init";
    ASSERT_EQ(cache.Init(40), 0u);
    EXPECT_EQ(cache.Init(80), INT_ERCD_SEQUENCE);
    EXPECT_EQ(cache.GetMaxCount(), 40u);
    int walks = 0;
    auto walk = [&](uint32_t max, uint32_t* n, uint32_t* list) {
        ++walks;
        *n = 25 < max ? 25 : max;
        for (uint32_t i = 0; i < *n; ++i) list[i] = 100 + i;
        return 0u;
    };
    const AviDscApiInfo key{3, 0x1F, 0, 0, 0, 0, 0, 20261215};
    uint32_t page[10] = {};
    ASSERT_EQ(cache.Load(key, walk), 0u);
    ASSERT_EQ(cache.GetIdList(0, 0, &count, nullptr), 0u);
    EXPECT_EQ(count, 25u);
    ASSERT_EQ(cache.Load(key, walk), 0u);
    ASSERT_EQ(cache.GetIdList(0, 10, &count, page), 0u);
    EXPECT_EQ(count, 10u);
    ASSERT_EQ(cache.Load(key, walk), 0u);
    ASSERT_EQ(cache.GetIdList(10, 10, &count, page), 0u);
    EXPECT_EQ(count, 10u);
    EXPECT_EQ(page[0], 110u);
    EXPECT_EQ(walks, 1) << "one walk for the count and both pages";
    ASSERT_EQ(cache.GetIdList(20, 0, &count, nullptr), 0u);
    EXPECT_EQ(count, 5u) << "counted from the start";
    ASSERT_EQ(cache.GetIdList(25, 10, &count, page), 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(cache.GetIdList(0, 10, nullptr, page), INT_ERCD_INVALID_PARAM);
    cache.SetApiInfo(AviDscApiInfo{});
    ASSERT_EQ(cache.Load(key, walk), 0u);
    EXPECT_EQ(walks, 2) << "another operation between drops the list";
}

class DscIndexGroups : public DscIndexRegister {
protected:
    uint32_t AddGroup() {
        const MPR::ContentTime t{0, 2026, 12, 15, 10, 0, 0};
        const MPR::Avi_ContentTimeInfo times{t, t};
        uint32_t group = 0;
        EXPECT_EQ(m_api->AddBurstShotGrp(&times, &group), Api::ER_OK);
        EXPECT_NE(group, 0u);
        return group;
    }
    uint32_t Join(uint32_t id, uint32_t group, bool representative = false) {
        MPR::DscContentAttrib attribute{};
        attribute.burstShotInfo.burstShotGrpId = group;
        attribute.burstShotInfo.isRepresentative = representative ? 1 : 0;
        return m_api->SetContentsAttributeList(1, &id, &attribute);
    }
    // The private file's {grouped, representative} of a content.
    std::pair<int, int> Flags(uint32_t id) {
        uint8_t member = 9, representative = 9, found = 0;
        EXPECT_EQ(m_api->GetImpl()->GetDcfPrvFileAcsr()->GetBurstFlags(id, &member, &representative, &found), 0u);
        EXPECT_EQ(found, 1u) << "content " << id;
        return {member, representative};
    }
    std::vector<uint32_t> Groups() {
        uint32_t count = 99, ids[16] = {};
        EXPECT_EQ(m_api->GetBurstShotGrpCountAndId(0, 16, &count, ids), Api::ER_OK);
        uint32_t held = 99;
        EXPECT_EQ(m_api->GetBurstShotGrpCount(&held), Api::ER_OK);
        EXPECT_EQ(held, count);
        return std::vector<uint32_t>(ids, ids + (count < 16 ? count : 16));
    }
    std::vector<uint32_t> Members(uint32_t group) {
        uint32_t count = 99, ids[32] = {};
        EXPECT_EQ(m_api->GetBurstShotGrpContentsCountAndId(group, 0, 32, &count, ids), Api::ER_OK);
        uint32_t held = 99;
        EXPECT_EQ(m_api->GetBurstShotGrpContentsCount(group, &held), Api::ER_OK);
        EXPECT_EQ(held, count);
        return std::vector<uint32_t>(ids, ids + (count < 32 ? count : 32));
    }
    std::vector<uint32_t> Stills(int n, int from = 1) {
        std::vector<uint32_t> ids;
        for (int i = from; i < from + n; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "DSC%05d.JPG", i);
            ids.push_back(Still(PutStill(name, static_cast<uint8_t>(i))));
        }
        return ids;
    }
    // Four stills on a formatted index of room for two favourite groups: the first two in
    // favourite group 1, the third in group 2, the last two in a burst-shot event whose
    // first folder the private file's event record names.
    struct GroupedStills {
        std::vector<uint32_t> ids;
        uint32_t burst = 0;
    };
    void GroupStills(GroupedStills* out) {
        DscInitParam p = IndexParam();
        p.maxFavCount = 2;
        ASSERT_NO_FATAL_FAILURE(Start(p));
        ASSERT_NO_FATAL_FAILURE(Format());
        out->ids = Stills(4);
        const std::vector<uint32_t>& ids = out->ids;
        const MPR::Avi_ContentTimeInfo times{{0, 2026, 12, 15, 9, 0, 0}, {0, 2026, 12, 15, 9, 0, 0}};
        uint32_t favourites[2] = {};
        for (uint32_t& entry : favourites) ASSERT_EQ(m_api->GetImpl()->AddUsrGrp(2, &times, &entry), 0u);
        struct ListItem {
            uint32_t listType, item;
        };
        const ListItem none[1] = {}, first[1] = {{0, favourites[0]}}, second[1] = {{0, favourites[1]}};
        CS_AviAcsr* acsr = m_api->GetAviAcsrInstance();
        ASSERT_EQ(acsr->InsertCollectionItems(ids[0], 0, none, 1, first), 0u);
        ASSERT_EQ(acsr->InsertCollectionItems(ids[1], 0, none, 1, first), 0u);
        ASSERT_EQ(acsr->InsertCollectionItems(ids[2], 0, none, 1, second), 0u);
        const CS_AviDateTime made{0, 2026, 12, 15, 10, 0, 0};
        ASSERT_EQ(acsr->CreateCollectionFolder(6, &made, &made, &out->burst), 0u);
        const ListItem event[1] = {{6, out->burst}};
        ASSERT_EQ(acsr->InsertCollectionItems(ids[2], 0, none, 1, event), 0u);
        ASSERT_EQ(acsr->InsertCollectionItems(ids[3], 0, none, 1, event), 0u);
        const PrvCategoryRow row{1000, {out->burst, 0, 0}};
        ASSERT_EQ(m_api->GetImpl()->GetDcfPrvFileAcsr()->InsertCategoryRow(&row, 1), 0u);
    }
};

// A burst-shot group is made empty, its contents join it one record at a time: the first is
// its representative until another is asked for, the index lists the group and its members,
// the private file marks them; all of it is on the card after the flush. Removing the
// representative makes the next member represent; removing the last member deletes the group
// and gives its id in that content's result word.
TEST_F(DscIndexGroups, BurstShotMembersAndTheirRepresentativeReachTheIndexAndThePrivateFile) {
    ASSERT_NO_FATAL_FAILURE(Format());
    const std::vector<uint32_t> ids = Stills(3);
    ASSERT_EQ(Flush(), Api::ER_OK);
    EXPECT_EQ(Word(ReadFile(kStat), 4), 0u);
    const uint32_t group = AddGroup();
    EXPECT_EQ(Word(ReadFile(kStat), 4), 1u) << "the update open";
    EXPECT_EQ(Flash()->CurMarkType(), static_cast<uint32_t>(MARK_AVINDEX_FILE_CONTENT_REG_START));
    EXPECT_EQ(Groups(), std::vector<uint32_t>{group});
    EXPECT_TRUE(Members(group).empty());
    ASSERT_EQ(Flush(), Api::ER_OK);

    // A count of 0 runs the bracket alone.
    const uint32_t none = 0;
    const MPR::DscContentAttrib nothing{};
    EXPECT_EQ(m_api->SetContentsAttributeList(0, &none, &nothing), Api::ER_OK);
    EXPECT_EQ(Word(ReadFile(kStat), 4), 1u);
    EXPECT_EQ(Flash()->CurMarkType(), static_cast<uint32_t>(MARK_AVINDEX_FILE_CONTENT_REG_START));

    ASSERT_EQ(Join(ids[0], group), Api::ER_OK);
    ASSERT_EQ(Join(ids[1], group), Api::ER_OK);
    EXPECT_EQ(Flags(ids[0]), std::make_pair(1, 1)) << "the first member represents";
    EXPECT_EQ(Flags(ids[1]), std::make_pair(1, 0));
    EXPECT_EQ(Flags(ids[2]), std::make_pair(0, 0));
    EXPECT_EQ(Members(group), (std::vector<uint32_t>{ids[0], ids[1]}));
    ASSERT_EQ(Join(ids[1], group, true), Api::ER_OK);
    EXPECT_EQ(Flags(ids[1]), std::make_pair(1, 1)) << "asked for";
    EXPECT_EQ(Flags(ids[0]), std::make_pair(1, 0));
    ASSERT_EQ(Join(ids[2], group), Api::ER_OK);
    EXPECT_EQ(Flags(ids[2]), std::make_pair(1, 0));
    ASSERT_EQ(Flush(), Api::ER_OK);

    ASSERT_EQ(Reload(), Api::ER_OK);
    EXPECT_EQ(m_api->GetAviState(), 1u);
    EXPECT_EQ(Groups(), std::vector<uint32_t>{group}) << "from the card";
    EXPECT_EQ(Members(group), ids);
    EXPECT_EQ(Flags(ids[1]), std::make_pair(1, 1));

    uint32_t word = 99;
    ASSERT_EQ(m_api->RemoveRegisteredContents(1, &ids[1], &word), Api::ER_OK);
    EXPECT_EQ(word, 0u) << "the group keeps members";
    EXPECT_EQ(Members(group), (std::vector<uint32_t>{ids[0], ids[2]}));
    EXPECT_EQ(Flags(ids[0]), std::make_pair(1, 1)) << "its first member represents again";
    ASSERT_EQ(m_api->RemoveRegisteredContents(1, &ids[2], &word), Api::ER_OK);
    EXPECT_EQ(word, 0u);
    ASSERT_EQ(m_api->RemoveRegisteredContents(1, &ids[0], &word), Api::ER_OK);
    EXPECT_EQ(word, group) << "emptied";
    EXPECT_TRUE(Groups().empty());
    ASSERT_EQ(Flush(), Api::ER_OK);
    ExpectCardClean();
}

// A content moved from one group into another, or out of every group; a group dissolved
// keeps its contents registered with their flags cleared.
TEST_F(DscIndexGroups, MovesBetweenGroupsAndABreakupKeepTheContentsAndClearTheirFlags) {
    ASSERT_NO_FATAL_FAILURE(Format());
    const std::vector<uint32_t> ids = Stills(4);
    const uint32_t a = AddGroup(), b = AddGroup();
    ASSERT_EQ(Join(ids[0], a), Api::ER_OK);
    ASSERT_EQ(Join(ids[1], b), Api::ER_OK);
    ASSERT_EQ(Join(ids[2], b), Api::ER_OK);
    ASSERT_EQ(Join(ids[3], b), Api::ER_OK);
    EXPECT_EQ(Groups(), (std::vector<uint32_t>{a, b}));

    // The only member of a into b: a is gone, no representative chosen for it.
    ASSERT_EQ(Join(ids[0], b), Api::ER_OK);
    EXPECT_EQ(Groups(), std::vector<uint32_t>{b});
    EXPECT_EQ(Flags(ids[0]), std::make_pair(1, 0)) << "b has its representative";
    EXPECT_EQ(Flags(ids[1]), std::make_pair(1, 1));
    // The representative out of every group: the next member represents.
    ASSERT_EQ(Join(ids[1], 0), Api::ER_OK);
    EXPECT_EQ(Flags(ids[1]), std::make_pair(0, 0));
    EXPECT_EQ(Flags(ids[2]), std::make_pair(1, 1));
    EXPECT_EQ(Members(b), (std::vector<uint32_t>{ids[2], ids[3], ids[0]}));

    ASSERT_EQ(m_api->BreakupBurstShotGrp(b), Api::ER_OK);
    EXPECT_TRUE(Groups().empty());
    for (uint32_t id : ids) EXPECT_EQ(Flags(id), std::make_pair(0, 0)) << id;
    EXPECT_EQ(Count(0x01), 4u) << "the contents stay";
    ASSERT_EQ(Flush(), Api::ER_OK);
    ASSERT_EQ(Reload(), Api::ER_OK);
    EXPECT_TRUE(Groups().empty());
    EXPECT_EQ(Count(0x01), 4u);

    // A content the index does not hold: the change fails with the index left to rescue.
    const uint32_t c = AddGroup();
    EXPECT_NE(Join(0xFFFF, c), Api::ER_OK);
    EXPECT_EQ(m_api->GetAviState(), 3u);
    EXPECT_EQ(Flash()->CurMarkType(), static_cast<uint32_t>(MARK_AVINDEX_FILE_RESTORE_UNMOUNT)) << "MarkUpdateFailure";
    EXPECT_EQ(m_api->SetContentsAttributeList(1, nullptr, nullptr), Api::ER_BADARG);
    ExpectCardClean();
}

// A fix of the GPS list: its status, its latitude's degrees, and optionally a speed with its
// reference and a map datum.
MPR::GpsInfoWithTime GpsFix(uint32_t status, uint16_t degrees, int speedRef = -1, const char* datum = nullptr) {
    MPR::GpsInfoWithTime e{};
    e.time = degrees;
    e.gpsInfo.bStatusValid = 1;
    e.gpsInfo.status = status;
    e.gpsInfo.bLatitudeValid = 1;
    e.gpsInfo.latitude[0] = {degrees, 1};
    e.gpsInfo.latitude[1] = {30, 1};
    e.gpsInfo.latitude[2] = {0, 1};
    if (speedRef >= 0) {
        e.gpsInfo.bSpeedValid = 1;
        e.gpsInfo.speedRef = static_cast<uint32_t>(speedRef);
        e.gpsInfo.speed = {12, 1};
    }
    if (datum != nullptr) {
        e.gpsInfo.bMapDatumValid = 1;
        std::snprintf(e.gpsInfo.mapDatum, sizeof e.gpsInfo.mapDatum, "%s", datum);
    }
    return e;
}

// A still's GPS representative information goes into the index and comes back from the card:
// the first valid fix represents, else the first void one; the references and the map datum
// come from the first entries that carry them, out-of-range references stored as 0, "WGS-84"
// when none names a datum. A list without a status stores nothing; a content without GPS
// information reads as none with the outputs untouched.
TEST_F(DscIndexGroups, GpsRepresentativeInformationIsStoredWithTheStillAndReadBackFromTheCard) {
    ASSERT_NO_FATAL_FAILURE(Format());
    struct Row {
        const char* what;
        std::vector<MPR::GpsInfoWithTime> fixes;
        uint8_t exists;
        uint32_t status;
        uint16_t degrees;
        uint32_t speedRef;
        const char* datum;
    };
    MPR::GpsInfoWithTime unstated = GpsFix(0, 50);
    unstated.gpsInfo.bStatusValid = 0;
    const Row rows[] = {
        {"V then A", {GpsFix(1, 10), GpsFix(0, 35)}, 1, 0, 35, 0, "WGS-84"},
        {"V then V", {GpsFix(1, 10), GpsFix(1, 35)}, 1, 1, 10, 0, "WGS-84"},
        {"speed reference 3", {GpsFix(0, 20, 3)}, 1, 0, 20, 0, "WGS-84"},
        {"speed reference 2 and a datum on a later fix", {GpsFix(0, 21, 2), GpsFix(0, 22, -1, "TOKYO")}, 1, 0, 21, 2,
         "TOKYO"},
        {"no status anywhere", {unstated}, 0, 0, 0, 0, ""},
    };
    std::vector<uint32_t> ids = Stills(static_cast<int>(std::size(rows)) + 1);
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].what);
        const MPR::GpsCommonInfo common{0};
        EXPECT_EQ(m_api->SetContentGpsRepresentativeInfo(ids[i], &common, static_cast<uint32_t>(rows[i].fixes.size()),
                                                         rows[i].fixes.data()),
                  Api::ER_OK);
    }
    ASSERT_EQ(Flush(), Api::ER_OK);
    ASSERT_EQ(Reload(), Api::ER_OK);
    for (size_t i = 0; i <= std::size(rows); ++i) {
        const bool stored = i < std::size(rows) && rows[i].exists != 0;
        SCOPED_TRACE(i < std::size(rows) ? rows[i].what : "never given");
        uint8_t exists = 9;
        MPR::GpsCommonInfo common{77};
        MPR::GpsInfoWithTime entry{};
        entry.gpsInfo.status = 99;
        ASSERT_EQ(m_api->GetContentGpsRepresentativeInfo(ids[i], &exists, &common, &entry), Api::ER_OK);
        EXPECT_EQ(exists, stored ? 1u : 0u);
        if (!stored) {
            EXPECT_EQ(common.timescale, 77u) << "untouched";
            EXPECT_EQ(entry.gpsInfo.status, 99u) << "untouched";
            continue;
        }
        EXPECT_EQ(common.timescale, 0u);
        EXPECT_EQ(entry.gpsInfo.status, rows[i].status);
        EXPECT_EQ(entry.gpsInfo.bLatitudeValid, 1u);
        EXPECT_EQ(entry.gpsInfo.latitude[0].numer, rows[i].degrees) << "the representative";
        EXPECT_EQ(entry.gpsInfo.speedRef, rows[i].speedRef);
        EXPECT_STREQ(entry.gpsInfo.mapDatum, rows[i].datum);
    }
    ExpectCardClean();
}

// The group categories of a medium on its index files: the AVCHD contents as one group, the
// DCF folders of the private file, the favourite groups from the user-group table by their
// type-0 entries (a start past them gives none), category 0 refused.
TEST_F(DscIndexGroups, GroupCategoriesListTheAvcHdGroupTheFoldersAndTheFavouriteGroups) {
    m_api.reset();
    m_api = std::make_unique<Api>();
    DscInitParam p = IndexParam();
    p.maxFavCount = 6;
    ASSERT_EQ(m_api->Init(&p), Api::ER_OK);
    ASSERT_NO_FATAL_FAILURE(Format());
    Stills(2);
    uint32_t favourites[4] = {};
    const MPR::ContentTime t{0, 2026, 12, 15, 9, 0, 0};
    const MPR::Avi_ContentTimeInfo times{t, t};
    for (uint32_t& entry : favourites) ASSERT_EQ(m_api->GetImpl()->AddUsrGrp(2, &times, &entry), 0u);

    uint32_t count = 99, ids[10] = {};
    EXPECT_EQ(m_api->GetGrpCategoryCountAndId(5, 0, 0, 0, 10, &count, ids), Api::ER_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(ids[0], 1u);
    EXPECT_EQ(m_api->GetGrpCategoryCountAndId(0, 0, 0, 0, 10, &count, ids), Api::ER_BADARG);
    EXPECT_EQ(m_api->GetGrpCategoryCountAndId(1, 0, 0, 0, 10, &count, ids), Api::ER_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(ids[0], 100u) << "DCIM/100TEST0";

    EXPECT_EQ(m_api->GetGrpCategoryCountAndId(2, 0, 0, 1, 10, &count, ids), Api::ER_OK);
    ASSERT_EQ(count, 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ids[i], favourites[i + 1]) << i;
    EXPECT_EQ(m_api->GetGrpCategoryCount(2, 0, 0, &count), Api::ER_OK);
    EXPECT_EQ(count, 4u);
    count = 99;
    EXPECT_EQ(m_api->GetGrpCategoryCountAndId(2, 0, 0, 5, 10, &count, ids), Api::ER_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(m_api->GetGrpCategoryCountAndId(3, 0, 0, 0, 10, &count, ids), Api::ER_OK);
    EXPECT_EQ(count, 0u) << "no share-mark group";
    ASSERT_EQ(Flush(), Api::ER_OK);
    ExpectCardClean();
}

// Favourite groups picked by their contents, and those the user-group table does not hold,
// are the index's to list: with the representative filtering a group shows when one of its
// folders holds a burst shot's representative (a member that does not represent leaves its
// group out), in the groups' order; with a table of room for two of the four groups the
// index's type-0 folders list all four, and the filtering asks the index for the groups'
// type-0 folders.
TEST_F(DscIndexGroups, UserGroupsPickedByTheirContentsOrPastTheTableAreListedByTheIndex) {
    DscInitParam p = IndexParam();
    p.maxFavCount = 4;
    ASSERT_NO_FATAL_FAILURE(Start(p));
    ASSERT_NO_FATAL_FAILURE(Format());
    const std::vector<uint32_t> ids = Stills(2);
    const uint32_t group = AddGroup();
    ASSERT_EQ(Join(ids[0], group, true), Api::ER_OK);
    ASSERT_EQ(Join(ids[1], group), Api::ER_OK);
    const MPR::Avi_ContentTimeInfo times{{0, 2026, 12, 15, 9, 0, 0}, {0, 2026, 12, 15, 9, 0, 0}};
    std::vector<uint32_t> favourites(4);
    for (uint32_t& entry : favourites) ASSERT_EQ(m_api->GetImpl()->AddUsrGrp(2, &times, &entry), 0u);
    // The representative into the second group's type-0 folder, the other member into the
    // third's.
    struct ListItem {
        uint32_t listType, item;
    };
    const ListItem none[1] = {}, second[1] = {{0, favourites[1]}}, third[1] = {{0, favourites[2]}};
    CS_AviAcsr* acsr = m_api->GetAviAcsrInstance();
    ASSERT_EQ(acsr->InsertCollectionItems(ids[0], 0, none, 1, second), 0u);
    ASSERT_EQ(acsr->InsertCollectionItems(ids[1], 0, none, 1, third), 0u);
    const auto list = [&](uint8_t filtering) {
        uint32_t count = 99, out[10] = {};
        EXPECT_EQ(m_api->GetGrpCategoryCountAndId(2, 0, filtering, 0, 10, &count, out), Api::ER_OK);
        return std::vector<uint32_t>(out, out + (count < 10 ? count : 10));
    };
    EXPECT_EQ(list(0), favourites) << "the table's";
    EXPECT_EQ(list(1), std::vector<uint32_t>{favourites[1]}) << "the representative's group";
    ASSERT_EQ(Flush(), Api::ER_OK);

    // A table of room for two: the index holds four.
    p.maxFavCount = 2;
    ASSERT_NO_FATAL_FAILURE(Start(p));
    ASSERT_EQ(Load(), Api::ER_OK);
    // The load leaves the table empty; filled from the index, it holds the first two.
    uint8_t missing = 9;
    uint32_t word = 0;
    ASSERT_EQ(m_api->GetAviAcsrInstance()->ReadAVIndexFile(0, &word), 0u);
    ASSERT_EQ(m_api->GetImpl()->LoadUsrGrpTbl(&missing), 0u);
    uint32_t held = 0, indexed = 0;
    ASSERT_EQ(m_api->GetImpl()->GetUsrGrpTbl()->GetGroupCount(0, &held), 0u);
    ASSERT_EQ(m_api->GetImpl()->GetUsrGrpTbl()->GetAviCount(0, &indexed), 0u);
    ASSERT_EQ(held, 2u);
    ASSERT_EQ(indexed, 4u);
    EXPECT_EQ(list(0), favourites) << "the index's type-0 folders";
    EXPECT_EQ(list(1), std::vector<uint32_t>{favourites[1]});
    uint32_t count = 99, out[4] = {};
    ASSERT_EQ(m_api->GetGrpCategoryCountAndId(2, 0, 0, 3, 4, &count, out), Api::ER_OK);
    ASSERT_EQ(count, 1u) << "paged from the cached list";
    EXPECT_EQ(out[0], favourites[3]);
    ASSERT_EQ(Flush(), Api::ER_OK);
    ExpectCardClean();
}

// The contents of a favourite group or a burst-shot group, asked with stills and their second
// type together and no filtering, are counted by the index at once: each group's own, none of
// the other's; a favourite group the table does not hold, and a burst-shot group that is not
// there, are refused.
TEST_F(DscIndexGroups, AGroupsContentsAreCountedByTheIndexDirectly) {
    GroupedStills g;
    ASSERT_NO_FATAL_FAILURE(GroupStills(&g));
    const uint32_t burst = g.burst;
    const struct {
        uint32_t category, folder, typeCombi, result, count;
    } cases[] = {
        {2, 1, 0x1F, Api::ER_OK, 2},   {2, 2, 0x1F, Api::ER_OK, 1},          {2, 1, 0x03, Api::ER_OK, 2},
        {2, 1, 0x0C, Api::ER_OK, 0},   {2, 3, 0x1F, Api::ER_INTERNAL, 0},     {4, burst, 0x1F, Api::ER_OK, 2},
        {4, burst + 1000, 0x1F, Api::ER_BADARG, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        SCOPED_TRACE(c.folder);
        SCOPED_TRACE(c.typeCombi);
        uint32_t n = 99;
        EXPECT_EQ(m_api->GetContentsCount(c.category, c.folder, c.typeCombi, 0, 0, &n), c.result);
        if (c.result == Api::ER_OK) {
            EXPECT_EQ(n, c.count);
        }
    }
}

// The same groups' contents listed: by the index at once (stills and their second type
// together, no filtering), the last one alone by the newest of the group's folders, or
// through the id cache (stills alone), oldest first and paged from the start position; each
// list agrees with the count, and a group that is not there is refused.
TEST_F(DscIndexGroups, AGroupsContentsAreListedByTheIndexOldestFirst) {
    GroupedStills g;
    ASSERT_NO_FATAL_FAILURE(GroupStills(&g));
    const std::vector<uint32_t>& ids = g.ids;
    const uint32_t burst = g.burst;
    using Ids = std::vector<uint32_t>;
    const struct {
        uint32_t category, folder, typeCombi, start, max, result;
        Ids want;
        uint32_t total;  // the group's count of those types
    } cases[] = {
        {2, 1, 0x1F, 0, 10, Api::ER_OK, {ids[0], ids[1]}, 2},
        {2, 1, 0x1F, 1, 10, Api::ER_OK, {ids[1]}, 2},
        {2, 1, 0x03, 1, 1, Api::ER_OK, {ids[1]}, 2},  // the last one: the newest of the folders
        {2, 1, 0x03, 0, 1, Api::ER_OK, {ids[0]}, 2},
        {2, 1, 0x1F, 2, 10, Api::ER_OK, {}, 2},
        {2, 2, 0x1F, 0, 10, Api::ER_OK, {ids[2]}, 1},
        {2, 1, 0x0C, 0, 10, Api::ER_OK, {}, 0},
        {2, 1, 0x01, 0, 10, Api::ER_OK, {ids[0], ids[1]}, 2},  // through the id cache
        {2, 1, 0x01, 1, 10, Api::ER_OK, {ids[1]}, 2},
        {4, burst, 0x1F, 0, 10, Api::ER_OK, {ids[2], ids[3]}, 2},
        {4, burst, 0x01, 1, 10, Api::ER_OK, {ids[3]}, 2},
        {4, burst, 0x02, 0, 10, Api::ER_OK, {}, 0},
        {2, 3, 0x1F, 0, 10, Api::ER_INTERNAL, {}, 0},
        {4, burst + 1000, 0x1F, 0, 10, Api::ER_BADARG, {}, 0},
        {4, burst + 1000, 0x01, 0, 10, Api::ER_BADARG, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "category " << c.category << " folder " << c.folder << " types "
                                        << c.typeCombi << " from " << c.start << " max " << c.max);
        uint32_t count = 99, out[10] = {};
        EXPECT_EQ(m_api->GetContentsCountAndId(c.category, c.folder, c.typeCombi, 0, 0, c.start, c.max, &count, out),
                  c.result);
        if (c.result != Api::ER_OK) continue;
        EXPECT_EQ(Ids(out, out + (count < 10 ? count : 10)), c.want);
        uint32_t all = 99;
        EXPECT_EQ(m_api->GetContentsCount(c.category, c.folder, c.typeCombi, 0, 0, &all), Api::ER_OK);
        EXPECT_EQ(all, c.total);
    }
}

// Over the content limit a favourite group's list stops at the private file's window, the
// last content of each type it knows: on a medium of 25 stills and 20 contents at most, a
// group of the 11th to the 25th shows them all while the window ends at the newest, and the
// 11th to the 20th, counted and paged alike, once the private file's last still is the 20th.
TEST_F(DscIndexGroups, AFavouriteGroupOverTheContentLimitListsTheMembersInsideTheWindow) {
    m_api.reset();
    m_api = std::make_unique<Api>();
    DscInitParam p = IndexParam();
    p.maxContCount = 20;
    p.maxFavCount = 2;
    ASSERT_EQ(m_api->Init(&p), Api::ER_OK);
    ASSERT_NO_FATAL_FAILURE(Format());
    const std::vector<uint32_t> ids = Stills(25);
    const MPR::Avi_ContentTimeInfo times{{0, 2026, 12, 15, 9, 0, 0}, {0, 2026, 12, 15, 9, 0, 0}};
    uint32_t favourite = 0;
    ASSERT_EQ(m_api->GetImpl()->AddUsrGrp(2, &times, &favourite), 0u);
    struct ListItem {
        uint32_t listType, item;
    };
    const ListItem none[1] = {}, group[1] = {{0, favourite}};
    for (size_t i = 10; i < ids.size(); ++i)
        ASSERT_EQ(m_api->GetAviAcsrInstance()->InsertCollectionItems(ids[i], 0, none, 1, group), 0u);
    ASSERT_EQ(Flush(), Api::ER_OK);
    ASSERT_EQ(Reload(), Api::ER_OK);
    uint32_t count = 99, out[32] = {};
    ASSERT_EQ(m_api->GetContentsCountAndId(2, 1, 0x1F, 0, 0, 0, 32, &count, out), Api::ER_OK);
    EXPECT_EQ(std::vector<uint32_t>(out, out + count), std::vector<uint32_t>(ids.begin() + 10, ids.end()));
    // The private file's last still: the 20th, in the first date group.
    AviDscPrvLastContent last{};
    last.typeBit = 0x01;
    last.time = {540, 2026, 12, 15, 10, 30, 0};
    last.entryId[0] = 1;
    last.entryId[1] = 20;
    PrvTypeInfo record{0x01, {}};
    std::memcpy(record.info, reinterpret_cast<const uint8_t*>(&last) + sizeof last.typeBit, sizeof record.info);
    ASSERT_EQ(m_api->GetImpl()->GetDcfPrvFileAcsr()->SetTypeInfoList(1, &record), 0u);
    // Another query between: the list kept in the id cache is dropped.
    ASSERT_EQ(m_api->GetContentsCountByType(0x01, &count), Api::ER_OK);
    EXPECT_EQ(count, 25u);
    EXPECT_EQ(m_api->GetContentsCount(2, 1, 0x1F, 0, 0, &count), Api::ER_OK);
    EXPECT_EQ(count, 10u);
    ASSERT_EQ(m_api->GetContentsCountAndId(2, 1, 0x1F, 0, 0, 0, 32, &count, out), Api::ER_OK);
    EXPECT_EQ(std::vector<uint32_t>(out, out + count), std::vector<uint32_t>(ids.begin() + 10, ids.begin() + 20));
    ASSERT_EQ(m_api->GetContentsCountAndId(2, 1, 0x1F, 0, 0, 8, 5, &count, out), Api::ER_OK);
    EXPECT_EQ(std::vector<uint32_t>(out, out + count), (std::vector<uint32_t>{ids[18], ids[19]}));
}

// A failure of the user-group table is the listing's failure, not an empty list.
TEST_F(DscIndexGroups, AFailureOfTheUserGroupTableIsTheGroupListsFailure) {
    ASSERT_NO_FATAL_FAILURE(Format());
    AviDscUsrGrpTblMgr* table = m_api->GetImpl()->GetUsrGrpTbl();
    // The table made anew, not initialised: it refuses every question.
    table->~AviDscUsrGrpTblMgr();
    new (table) AviDscUsrGrpTblMgr();
    uint32_t count = 99, ids[4] = {7, 7, 7, 7};
    EXPECT_EQ(m_api->GetGrpCategoryCountAndId(2, 0, 0, 0, 4, &count, ids), Api::ER_INTERNAL);
    EXPECT_EQ(m_api->GetGrpCategoryCount(3, 0, 0, &count), Api::ER_INTERNAL);
    EXPECT_EQ(ids[0], 7u) << "nothing listed";
    const DscInitParam p = IndexParam();
    ASSERT_EQ(table->Init(p.maxFavCount, p.maxShareCount), 0u) << "the table back for the rest of the case";
}

// Over its content limit the private file holds a window of the contents: a group's members
// and the groups are listed within it, so a group of 25 members on a medium of 20 contents at
// most shows 20.
TEST_F(DscIndexGroups, AGroupOverTheContentLimitShowsTheMembersInsideThePrivateFilesWindow) {
    m_api.reset();
    m_api = std::make_unique<Api>();
    DscInitParam p = IndexParam();
    p.maxContCount = 20;
    ASSERT_EQ(m_api->Init(&p), Api::ER_OK);
    ASSERT_NO_FATAL_FAILURE(Format());
    const std::vector<uint32_t> ids = Stills(25);
    const uint32_t group = AddGroup();
    for (uint32_t id : ids) ASSERT_EQ(Join(id, group), Api::ER_OK) << id;
    ASSERT_EQ(Flush(), Api::ER_OK);
    ASSERT_EQ(Reload(), Api::ER_OK);
    uint32_t count = 99;
    EXPECT_EQ(m_api->GetBurstShotGrpContentsCount(group, &count), Api::ER_OK);
    EXPECT_EQ(count, 20u);
    uint32_t members[32] = {};
    EXPECT_EQ(m_api->GetBurstShotGrpContentsCountAndId(group, 15, 10, &count, members), Api::ER_OK);
    EXPECT_EQ(count, 5u) << "paged from the cached list";
    EXPECT_EQ(Groups(), std::vector<uint32_t>{group});
}

// The representatives of 250 groups removed in one call: the removal goes in chunks of fewer
// than 100 groups, and every group, whichever chunk its representative was in, has its other
// member marked as its representative afterwards.
TEST_F(DscIndexGroups, RemovingTheRepresentativesOf250GroupsMarksEachGroupsNextMember) {
    ASSERT_NO_FATAL_FAILURE(Format());
    constexpr int kGroups = 250;
    std::vector<uint32_t> groups, representatives, others;
    for (int i = 0; i < kGroups; ++i) {
        const std::vector<uint32_t> pair = Stills(2, 2 * i + 1);
        const uint32_t group = AddGroup();
        ASSERT_EQ(Join(pair[0], group), Api::ER_OK);
        ASSERT_EQ(Join(pair[1], group), Api::ER_OK);
        groups.push_back(group);
        representatives.push_back(pair[0]);
        others.push_back(pair[1]);
    }
    std::vector<uint32_t> words(kGroups, 99);
    ASSERT_EQ(m_api->RemoveRegisteredContents(kGroups, representatives.data(), words.data()), Api::ER_OK);
    for (int i = 0; i < kGroups; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(words[i], 0u) << "the group keeps a member";
        EXPECT_EQ(Flags(others[i]), std::make_pair(1, 1));
    }
    EXPECT_EQ(Count(0x01), uint32_t(kGroups));
    EXPECT_EQ(Members(groups[249]), std::vector<uint32_t>{others[249]});
    ASSERT_EQ(Flush(), Api::ER_OK);
    ExpectCardClean();
}

// The burst-shot events come from the private file's event records: a query that can be
// answered from them goes there directly (their count, or a page of them up to the 5,000th),
// one past that goes through the id cache, which holds as many as the content limit.
TEST_F(DscIndexGroups, BurstShotEventsAreListedFromThePrivateFileDirectlyOrThroughTheIdCache) {
    m_api.reset();
    m_api = std::make_unique<Api>();
    DscInitParam p = IndexParam();
    p.maxContCount = 20;
    ASSERT_EQ(m_api->Init(&p), Api::ER_OK);
    ASSERT_NO_FATAL_FAILURE(Format());
    Stills(1);
    DcfPrvFileAcsr* prv = m_api->GetImpl()->GetDcfPrvFileAcsr();
    for (uint32_t i = 0; i < 30; ++i) {
        const PrvCategoryRow row{1000 + i, {0, 500 + i, 0}};
        ASSERT_EQ(prv->InsertCategoryRow(&row, 1), 0u);
    }
    uint32_t count = 99;
    EXPECT_EQ(m_api->GetGrpCategoryCount(4, 0, 0, &count), Api::ER_OK);
    EXPECT_EQ(count, 30u);
    std::vector<uint32_t> ids(5000, 0);
    EXPECT_EQ(m_api->GetGrpCategoryCountAndId(4, 0, 0, 0, 5000, &count, ids.data()), Api::ER_OK);
    ASSERT_EQ(count, 30u) << "direct: every event of the private file";
    EXPECT_EQ(ids[0], 500u);
    EXPECT_EQ(ids[29], 529u);
    EXPECT_EQ(m_api->GetGrpCategoryCountAndId(4, 0, 0, 25, 10, &count, ids.data()), Api::ER_OK);
    ASSERT_EQ(count, 5u);
    EXPECT_EQ(ids[0], 525u);
    // 4990 + 20 is past the private file's events: the id cache, filled with the first 20.
    EXPECT_EQ(m_api->GetGrpCategoryCountAndId(4, 0, 0, 4990, 20, &count, ids.data()), Api::ER_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(m_api->GetGrpCategoryCountAndId(4, 0, 0, 10, 5000, &count, ids.data()), Api::ER_OK);
    ASSERT_EQ(count, 10u) << "the cached 11th to 20th";
    EXPECT_EQ(ids[0], 510u);
    // Chosen by their contents' system groups: the index's event folders holding such
    // contents, none here.
    count = 99;
    EXPECT_EQ(m_api->GetGrpCategoryCountAndId(4, 1, 0, 0, 10, &count, ids.data()), Api::ER_OK);
    EXPECT_EQ(count, 0u);
}

// With the representative filtering the events are the private file's event records judged
// by the index: an event shows when its folder holds a burst shot's representative, not when
// it holds only a member that does not represent.
TEST_F(DscIndexGroups, FilteredBurstShotEventsAreThePrivateFilesRecordsTheIndexPasses) {
    ASSERT_NO_FATAL_FAILURE(Format());
    const std::vector<uint32_t> ids = Stills(2);
    const uint32_t group = AddGroup();
    ASSERT_EQ(Join(ids[0], group, true), Api::ER_OK);
    ASSERT_EQ(Join(ids[1], group), Api::ER_OK);
    CS_AviAcsr* acsr = m_api->GetAviAcsrInstance();
    const CS_AviDateTime first{540, 2026, 12, 15, 10, 0, 0}, second{540, 2026, 12, 15, 11, 0, 0};
    uint32_t events[2] = {};
    ASSERT_EQ(acsr->CreateCollectionFolder(6, &first, &first, &events[0]), 0u);
    ASSERT_EQ(acsr->CreateCollectionFolder(6, &second, &second, &events[1]), 0u);
    struct ListItem {
        uint32_t listType, item;
    };
    const ListItem none[1] = {}, intoFirst[1] = {{6, events[0]}}, intoSecond[1] = {{6, events[1]}};
    ASSERT_EQ(acsr->InsertCollectionItems(ids[0], 0, none, 1, intoFirst), 0u);
    ASSERT_EQ(acsr->InsertCollectionItems(ids[1], 0, none, 1, intoSecond), 0u);
    DcfPrvFileAcsr* prv = m_api->GetImpl()->GetDcfPrvFileAcsr();
    for (uint32_t i = 0; i < 2; ++i) {
        const PrvCategoryRow row{1000 + i, {events[i], 0, 0}};
        ASSERT_EQ(prv->InsertCategoryRow(&row, 1), 0u);
    }
    uint32_t count = 99, out[10] = {};
    ASSERT_EQ(m_api->GetGrpCategoryCountAndId(4, 0, 0, 0, 10, &count, out), Api::ER_OK);
    ASSERT_EQ(count, 2u) << "direct: both records";
    EXPECT_EQ(out[0], events[0]);
    EXPECT_EQ(out[1], events[1]);
    count = 99;
    ASSERT_EQ(m_api->GetGrpCategoryCountAndId(4, 0, 1, 0, 10, &count, out), Api::ER_OK);
    ASSERT_EQ(count, 1u) << "the representative's event only";
    EXPECT_EQ(out[0], events[0]);
    ASSERT_EQ(m_api->GetGrpCategoryCount(4, 0, 1, &count), Api::ER_OK);
    EXPECT_EQ(count, 1u);
}

// Past the private file's 5,000 events the index gives the rest: with the private file's
// counter beyond 5,000 and two event records in it, the filtered list is the records that
// pass, then the index's events after those the records count (the third folder here).
TEST_F(DscIndexGroups, FilteredEventsPastThePrivateFilesFirst5000ComeOnFromTheIndex) {
    ASSERT_NO_FATAL_FAILURE(Format());
    const std::vector<uint32_t> ids = Stills(3);
    const uint32_t first = AddGroup(), second = AddGroup();
    ASSERT_EQ(Join(ids[0], first, true), Api::ER_OK);
    ASSERT_EQ(Join(ids[1], first), Api::ER_OK);
    ASSERT_EQ(Join(ids[2], second, true), Api::ER_OK);
    CS_AviAcsr* acsr = m_api->GetAviAcsrInstance();
    struct ListItem {
        uint32_t listType, item;
    };
    const ListItem none[1] = {};
    uint32_t events[3] = {};
    for (uint32_t i = 0; i < 3; ++i) {
        const CS_AviDateTime at{540, 2026, 12, 15, static_cast<uint8_t>(10 + i), 0, 0};
        ASSERT_EQ(acsr->CreateCollectionFolder(6, &at, &at, &events[i]), 0u);
        const ListItem into[1] = {{6, events[i]}};
        ASSERT_EQ(acsr->InsertCollectionItems(ids[i], 0, none, 1, into), 0u);
    }
    DcfPrvFileAcsr* prv = m_api->GetImpl()->GetDcfPrvFileAcsr();
    ASSERT_EQ(prv->ResetCategoryTable(0, 5000), 0u);
    for (uint32_t i = 0; i < 2; ++i) {
        const PrvCategoryRow row{1000 + i, {events[i], 0, 0}};
        ASSERT_EQ(prv->InsertCategoryRow(&row, 1), 0u);
    }
    uint32_t count = 99, out[10] = {};
    ASSERT_EQ(m_api->GetGrpCategoryCountAndId(4, 0, 1, 0, 10, &count, out), Api::ER_OK);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(out[0], events[0]) << "the private file's record that passes";
    EXPECT_EQ(out[1], events[2]) << "the index's event after the records";
    ASSERT_EQ(m_api->GetGrpCategoryCount(4, 0, 0, &count), Api::ER_OK);
    EXPECT_EQ(count, 5002u) << "the private file's counter";
}

// The positional entry ids of AVCHD contents follow the private file's AVCHD list: the
// ordinal of the content's date group and its place in it; the way back does not look at the
// category; an id the list does not hold stops the loop with the items before it written.
TEST_F(DscIndexGroups, AvcHdEntryIdsArePositionsInThePrivateFilesDateGroups) {
    ASSERT_NO_FATAL_FAILURE(Format());
    EXPECT_EQ(Count(0x10), 0u) << "the private file ready";
    DcfPrvFileAcsr* prv = m_api->GetImpl()->GetDcfPrvFileAcsr();
    const uint32_t rows[5][2] = {{11, 201}, {11, 202}, {12, 203}, {12, 204}, {12, 205}};
    for (const auto& row : rows) ASSERT_EQ(prv->AddEntry(row[0], row[1]), 0u);
    const uint32_t ids[3] = {205, 201, 999};
    MPR::EntryId entries[3] = {};
    EXPECT_EQ(m_api->GetEntryIdFromContentId(2, ids, entries), Api::ER_OK);
    EXPECT_EQ(entries[0].entryType, 0u);
    EXPECT_EQ(entries[0].groupId, 2u);
    EXPECT_EQ(entries[0].contentId, 3u);
    EXPECT_EQ(entries[1].groupId, 1u);
    EXPECT_EQ(entries[1].contentId, 1u);
    const MPR::EntryId asked[3] = {{7, 2, 3}, {0, 1, 2}, {0, 3, 1}};
    uint32_t back[3] = {0, 0, 77};
    EXPECT_EQ(m_api->GetContentIdFromEntryId(3, asked, back), Api::ER_BADARG) << "no third date group";
    EXPECT_EQ(back[0], 205u) << "the category is not looked at";
    EXPECT_EQ(back[1], 202u);
    EXPECT_EQ(m_api->GetEntryIdFromContentId(3, ids, entries), Api::ER_BADARG) << "content 999";
    EXPECT_EQ(entries[1].contentId, 1u);
}

}  // namespace dsc_medium_test
