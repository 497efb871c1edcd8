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
#include <string>
#include <vector>

#include "avindex/dscapi/avi_dsc_acsr.h"
#include "avindex/dscapi/avi_dsc_api.h"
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
DscInitParam IndexParam() {
    DscInitParam p{};
    std::snprintf(p.prefix, sizeof p.prefix, "A:");
    p.separator = '\\';
    p.deviceType = 3;
    p.maxContCount = 40000;
    const uint8_t flags[5] = {1, 0, 1, 1, 1};
    std::memcpy(p.contentFlags, flags, 5);
    return p;
}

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
    if (!bytes.empty()) ASSERT_EQ(CS_AviFileIf::Write(file, bytes.data(), static_cast<uint32_t>(bytes.size()), &wrote), 0u);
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
    void Start() {
        m_api.reset();
        m_api = std::make_unique<Api>();
        const DscInitParam p = IndexParam();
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

// What the status file says of the last update decides the load's AV state: an open change
// of the original (1) leaves it to rescue from the backup (3, the private file not loaded),
// a backup under way (3) the backup to rescue (4), a whole copy pending (2) the copy (6, the
// next backup copying all); a wrong sum counts as no status file (a new one at 0, state 1).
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

// Over its content limit the private file holds a window of the index's contents (its
// rebuild takes the first ones); a removal from the window lets the next content of the
// index into it, and the last content of the type follows.
TEST_F(DscIndexRegister, ARemovalOverTheLimitLetsTheNextContentIntoThePrivateFilesWindow) {
    m_api.reset();
    m_api = std::make_unique<Api>();
    DscInitParam p = IndexParam();
    p.maxContCount = 2;
    ASSERT_EQ(m_api->Init(&p), Api::ER_OK);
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
        ASSERT_EQ(klib::insmod(KLIB_MODULE(corehub2_drv), "debug_flag=0"), 0);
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

}  // namespace dsc_medium_test
