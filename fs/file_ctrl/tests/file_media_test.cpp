// The file server's media sequence, request ids and states, power-off, numbers given back
// in a burst, a damaged configuration file, its trace and its test menu.
#include <gtest/gtest.h>

#include <cstring>

#include "app/core/cmn.h"
#include "fs/file_ctrl/file_ctrl_local.h"
#include "fs/file_ctrl/file_img_engine.h"
#include "fs/file_ctrl/tests/file_srv_fixture.h"
#include "sim/testcmd/testcmd.h"
#include "sim/testkit/testkit.h"

// The file's own names: a unity batch compiles it with the other test sources beside it.
namespace file_media_test {

using namespace filetest;

namespace {

DfmBackUpParam s_saved{};
std::atomic<int> s_saved_count{0};

}  // namespace

extern "C" uint32_t __real__Z17DFM_SetBackUpDataPK14DfmBackUpParam(const DfmBackUpParam* param);
// The DCF file manager's store of the state kept over a power-off, recorded.
extern "C" uint32_t __wrap__Z17DFM_SetBackUpDataPK14DfmBackUpParam(const DfmBackUpParam* param) {
    if (param != nullptr) {
        s_saved = *param;
        s_saved_count.fetch_add(1);
    }
    return __real__Z17DFM_SetBackUpDataPK14DfmBackUpParam(param);
}

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class FileMedia : public FileSrvRig {
protected:
    // The tasks with no medium, the start-up notice served, and two blocks of configuration
    // area 3 that the image cache may take.
    void start_without_media(const std::string& name, uint32_t (&blocks)[2]) {
        start_tasks(name);
        if (HasFatalFailure()) return;
        FileCtrlNotifyMediaReq notice{{0, 0}};
        uint32_t id = 0;
        ASSERT_EQ(FILE_CTRL_NotifyMedia(&notice, &id), 0);
        ASSERT_TRUE(settled());
        CmnCnfData area{};
        CMN_GetConfData(CNF_AV_DATAFLOW, &area);
        blocks[0] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(area.logical));
        blocks[1] = blocks[0] + 0x100000;
    }
};

struct SlotCase {
    CardKind kind;
    uint8_t drive;
};

class FileMediaSlot : public FileSrvRig, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(FileMediaSlot, TheSequenceMountsTheDriveOfTheOnlyCardIn) {
    FILE_REQUIRE_MTOOLS();
    const SlotCase c = GetParam();
    boot(c.drive == 0 ? "fm-vx" : "fm-sd", c.kind);
    if (HasFatalFailure()) return;
    FileCtrlDriveInfo info{};
    ASSERT_EQ(FILE_CTRL_GetDriveInfo(c.drive, &info), 0);
    EXPECT_EQ(info.mount, 1);
    FileCtrlDriveInfo other{};
    EXPECT_EQ(FILE_CTRL_GetDriveInfo(uint8_t(1 - c.drive), &other), 0);
    EXPECT_EQ(other.mount, 0);
    // The mount's completion went on to the event manager through the media server.
    sys::sleep_ns(100 * 1000000ll);
    bool complete = false;
    for (auto [code, drive] : events()) complete |= code == 0x7004 && drive == c.drive;
    EXPECT_TRUE(complete);
    // Numbers come from the mounted drive.
    FileCtrlDateTime date{};
    uint32_t object = 0;
    ASSERT_EQ(FILE_CTRL_GetNewObjectID(1, &date, &object), 0);
    EXPECT_EQ(object & FILE_CTRL_OBJ_MEDIUM_MASK, c.drive == 0 ? FILE_CTRL_OBJ_DRIVE0 : FILE_CTRL_OBJ_DRIVE1);
}

// The card came while the application had the other drive chosen, so it let the mount pass;
// choosing the card's drive then mounts nothing new, and the request's end tells the mount
// again.
TEST_P(FileMediaSlot, ChoosingTheDriveAlreadyMountedTellsItsMountAgain) {
    FILE_REQUIRE_MTOOLS();
    const SlotCase c = GetParam();
    boot(c.drive == 0 ? "fm-vx-set" : "fm-sd-set", c.kind);
    if (HasFatalFailure()) return;
    sys::sleep_ns(100 * 1000000ll);
    events();
    FileCtrlDriveReq req{c.drive, Done<FileCtrlDone>::callback};
    int before = Done<FileCtrlDone>::count.load();
    uint32_t id = 0;
    ASSERT_EQ(FILE_CTRL_SetMedia(&req, &id), 0);
    ASSERT_TRUE(wait_count(Done<FileCtrlDone>::count, before + 1));
    EXPECT_EQ(Done<FileCtrlDone>::record.result, 0u);
    ASSERT_TRUE(settled());
    sys::sleep_ns(100 * 1000000ll);
    int complete = 0, unmount = 0;
    for (auto [code, drive] : events()) {
        complete += code == 0x7004 && drive == c.drive ? 1 : 0;
        unmount += code == 0x7005 ? 1 : 0;
    }
    EXPECT_EQ(complete, 1);
    EXPECT_EQ(unmount, 0);
    FileCtrlDriveInfo info{};
    ASSERT_EQ(FILE_CTRL_GetDriveInfo(c.drive, &info), 0);
    EXPECT_EQ(info.mount, 1);
}

INSTANTIATE_TEST_SUITE_P(Slots, FileMediaSlot,
                         ::testing::Values(SlotCase{CardKind::Vx, 0}, SlotCase{CardKind::Sd, 1}),
                         [](const auto& info) { return info.param.drive == 0 ? "VxCardIsDrive0" : "SdCardIsDrive1"; });

TEST_F(FileMedia, ADamagedConfigurationFileIsTakenAsAbsentAndTheCardStaysUsable) {
    FILE_REQUIRE_MTOOLS();
    boot("fm-cfg", CardKind::Vx, {{"ROVAROZ.CFG", 5}});
    if (HasFatalFailure()) return;
    FileCtrlDriveInfo info{};
    ASSERT_EQ(FILE_CTRL_GetDriveInfo(0, &info), 0);
    EXPECT_EQ(info.mount, 1) << "the DCF file manager started";
    WriteRecord rec = make_jpeg_record(4000);
    WriteOutcome w = write_new(rec.header);
    EXPECT_EQ(w.done.result, 0u);
    std::string files = listing();
    EXPECT_TRUE(contains(files, "X:/DCIM/100VXDCF/DSC00001.JPG")) << files;
    EXPECT_FALSE(contains(files, "ROVAROZ.CFG")) << "the folders' first write removes it\n" << files;
    std::string out;
    EXPECT_EQ(fsck(&out), 0) << out;
}

TEST_F(FileMedia, RequestIdsWrapToOneAndRefusedArgumentsTakeNone) {
    FILE_REQUIRE_MTOOLS();
    boot("fm-ids", CardKind::Vx);
    if (HasFatalFailure()) return;
    file_ctrl_ResetRequestId(0xFFFE);
    uint32_t ids[3] = {};
    for (uint32_t& id : ids) {
        FileCtrlDriveReq req{0, Done<FileCtrlDone>::callback};
        int before = Done<FileCtrlDone>::count.load();
        ASSERT_EQ(FILE_CTRL_MakeFolders(&req, &id), 0);
        ASSERT_TRUE(wait_count(Done<FileCtrlDone>::count, before + 1));
        EXPECT_EQ(Done<FileCtrlDone>::record.id, id);
        FileCtrlMassStorageReq bad{2, nullptr};
        uint32_t none = 0;
        EXPECT_EQ(FILE_CTRL_MassStorageMedia(&bad, &none), 3);
    }
    EXPECT_EQ(ids[0], 0x000BFFFFu);
    EXPECT_EQ(ids[1], 0x000B0001u);
    EXPECT_EQ(ids[2], 0x000B0002u);
}

// The USB connection's preparation takes the USB state (factor 0x400) at once; the connection's
// media stop ends it, refused as it is in the normal state (the card was never lent).
TEST_F(FileMedia, TheUsbPreparationHoldsTheUsbStateUntilTheConnectionsMediaStop) {
    FILE_REQUIRE_MTOOLS();
    boot("fm-usb", CardKind::Vx);
    if (HasFatalFailure()) return;
    EXPECT_EQ(file_ctrl_GetRelLock() & 0x400u, 0u);
    FILE_CTRL_PrepareUsb();
    auto usb_state = [] { return (file_ctrl_GetRelLock() & 0x400u) != 0; };
    EXPECT_TRUE(wait_until_ms(usb_state)) << "the release-lock task takes the factor";
    FileCtrlMassStorageReq stop{0, Done<FileCtrlDone>::callback};
    uint32_t id = 0;
    int before = Done<FileCtrlDone>::count.load();
    ASSERT_EQ(FILE_CTRL_MassStorageMedia(&stop, &id), 0);
    ASSERT_TRUE(wait_count(Done<FileCtrlDone>::count, before + 1));
    EXPECT_EQ(Done<FileCtrlDone>::record.result, FILE_CTRL_ERR_STATE) << "nothing lent, nothing to take back";
    EXPECT_TRUE(wait_until_ms([] { return (file_ctrl_GetRelLock() & 0x400u) == 0; }));
    EXPECT_EQ(file_ctrl_GetMainStatus(), FILE_MAIN_NML);
}

// While the USB state holds, a card seen going and coming back is not mounted; once the
// connection's class tells the host of card changes itself and ends the hold, the card put
// back is mounted again.
TEST_F(FileMedia, ACardPutBackUnderTheUsbHoldIsMountedOnceTheHoldEnds) {
    FILE_REQUIRE_MTOOLS();
    boot("fm-usb-hold", CardKind::Vx);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(file_img_IsMounted(0));
    // The card seen going and coming back; a request with a completion after them is
    // served once their media sequence has ended.
    auto swap = [] {
        FileCtrlDetectMediaReq gone{0, 0, 0}, back{0, 1, 0};
        uint32_t id = 0;
        ASSERT_EQ(FILE_CTRL_DetectMedia(&gone, &id), 0);
        ASSERT_EQ(FILE_CTRL_DetectMedia(&back, &id), 0);
        FileCtrlDriveReq after{0, Done<FileCtrlDone>::callback};
        int before = Done<FileCtrlDone>::count.load();
        ASSERT_EQ(FILE_CTRL_MakeFolders(&after, &id), 0);
        ASSERT_TRUE(wait_count(Done<FileCtrlDone>::count, before + 1));
    };
    FILE_CTRL_PrepareUsb();
    swap();
    EXPECT_TRUE(settled());
    EXPECT_FALSE(file_img_IsMounted(0)) << "held: the card put back stays unmounted";
    FILE_CTRL_ReleaseUsb();
    EXPECT_TRUE(wait_until_ms([] { return (file_ctrl_GetRelLock() & 0x400u) == 0; }));
    swap();
    EXPECT_TRUE(settled());
    EXPECT_TRUE(file_img_IsMounted(0)) << "the hold ended: mounted again";
}

// A card pulled while it is lent to a USB host is marked; the USB side's answer to the mark
// (0x7050, the unmount request) comes once that detection has ended, and unmounts the drive:
// the drive's information says no medium from then on, also after the card is taken back
// (the media server reads it after the next power-on). Before, the answer was refused in the
// idle state and the lent card's information stayed: a card present and sound.
TEST_F(FileMedia, ACardPulledWhileLentIsUnmountedWhenTheUsbSideAnswersTheMark) {
    FILE_REQUIRE_MTOOLS();
    boot("fm-usb-pull", CardKind::Vx);
    if (HasFatalFailure()) return;
    auto lend = [](uint32_t mode) {
        FileCtrlMassStorageReq req{mode, Done<FileCtrlDone>::callback};
        uint32_t id = 0;
        int before = Done<FileCtrlDone>::count.load();
        ASSERT_EQ(FILE_CTRL_MassStorageMedia(&req, &id), 0);
        ASSERT_TRUE(wait_count(Done<FileCtrlDone>::count, before + 1));
        EXPECT_EQ(Done<FileCtrlDone>::record.result, FILE_CTRL_OK);
    };
    auto no_medium = [] {
        FileCtrlDriveInfo info{};
        return FILE_CTRL_GetDriveInfoForResume(0, &info) == 0 && info.mount == 0 && (info.status & 0x001) != 0;
    };
    lend(1);
    if (HasFatalFailure()) return;
    // The media sequence answers the request before it sets the status the request completes,
    // so the answer's receiver may read the normal state for a moment.
    EXPECT_TRUE(wait_until_ms([] { return file_ctrl_GetMainStatus() == FILE_MAIN_MSC; }));
    sim::cardslot_remove(CardKind::Vx);
    FileCtrlDetectMediaReq gone{0, 0, 0};
    uint32_t id = 0;
    ASSERT_EQ(FILE_CTRL_DetectMedia(&gone, &id), 0);
    EXPECT_TRUE(wait_until_ms([] { return file_ctrl_GetSubStatus() == FILE_SUB_IDLE; }));
    EXPECT_EQ(FILE_CTRL_UnmountMedia(0), 0);
    EXPECT_TRUE(wait_until_ms(no_medium)) << "the pulled card is no medium";
    lend(0);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(settled());
    EXPECT_TRUE(no_medium());
    EXPECT_EQ(file_img_CheckMedium(0) & 0xFFFF, FILE_CTRL_ERR_NO_MEDIA);
}

TEST_F(FileMedia, BeforeTheStartUpNoticeImageRequestsAreRefusedWithTheStateResult) {
    start_tasks("fm-init");
    if (HasFatalFailure()) return;
    ASSERT_EQ(file_ctrl_GetMainStatus(), FILE_MAIN_INIT);
    WriteRecord rec = make_jpeg_record(4000);
    FileCtrlWriteImageReq write{0x04190001, rec.header, Done<FileCtrlObjectDone>::callback};
    uint32_t id = 0;
    int before = Done<FileCtrlObjectDone>::count.load();
    ASSERT_EQ(FILE_CTRL_WriteImage(&write, &id), 0);
    ASSERT_TRUE(wait_count(Done<FileCtrlObjectDone>::count, before + 1));
    EXPECT_EQ(Done<FileCtrlObjectDone>::record.result, FILE_CTRL_ERR_STATE);
    EXPECT_EQ(Done<FileCtrlObjectDone>::record.id, id);
    FileCtrlDriveReq folders{0, Done<FileCtrlDone>::callback};
    before = Done<FileCtrlDone>::count.load();
    ASSERT_EQ(FILE_CTRL_MakeFolders(&folders, &id), 0);
    ASSERT_TRUE(wait_count(Done<FileCtrlDone>::count, before + 1));
    EXPECT_EQ(Done<FileCtrlDone>::record.result, FILE_CTRL_ERR_STATE);
    // The start-up notice without a card brings the server to its normal state.
    FileCtrlNotifyMediaReq notice{{0, 0}};
    ASSERT_EQ(FILE_CTRL_NotifyMedia(&notice, &id), 0);
    EXPECT_TRUE(settled());
    FileCtrlDateTime date{};
    uint32_t object = 0;
    EXPECT_NE(FILE_CTRL_GetNewObjectID(1, &date, &object), 0) << "no drive, no number";
}

std::atomic<int> s_off_calls{0};
std::atomic<int32_t> s_off_module{0};
int32_t on_off(int32_t module) {
    s_off_module = module;
    s_off_calls.fetch_add(1);
    return 0;
}

TEST_F(FileMedia, PowerOffSavesTheDcfStateAndTheNextStartRestoresIt) {
    FILE_REQUIRE_MTOOLS();
    s_saved_count = 0;  // the stores and power-offs of the cases before
    s_off_calls = 0;
    boot("fm-off", CardKind::Vx);
    if (HasFatalFailure()) return;
    WriteRecord rec = make_jpeg_record(4000);
    WriteOutcome w = write_new(rec.header);
    ASSERT_EQ(w.done.result, 0u);
    file_ctrl_PowerOffReq(on_off);
    ASSERT_TRUE(wait_count(s_off_calls, 1));
    EXPECT_EQ(s_off_module.load(), FILE_CTRL_MODULE_NO);
    EXPECT_EQ(file_ctrl_GetMainStatus(), FILE_MAIN_OFF);
    // What was kept for the next start: drive 0's recording folder and play object.
    ASSERT_EQ(s_saved_count.load(), 1);
    EXPECT_EQ(s_saved.drive, 0);
    EXPECT_EQ(s_saved.mode, 2) << "the power-off's kind";
    EXPECT_EQ(s_saved.recFolder, 100);
}

TEST_F(FileMedia, ANumberOfABurstGivenBackLeavesAGapAndTheOthersWrite) {
    FILE_REQUIRE_MTOOLS();
    boot("fm-burst", CardKind::Vx);
    if (HasFatalFailure()) return;
    FileCtrlDateTime date{};
    uint32_t n[3] = {};
    for (uint32_t& o : n) ASSERT_EQ(FILE_CTRL_GetNewObjectID(1, &date, &o), 0);
    EXPECT_EQ(n[2], n[0] + 2);
    EXPECT_EQ(FILE_CTRL_CancelLastObjectID(1, n[1]), 0) << "not the last reservation";
    uint8_t status = 9;
    EXPECT_EQ(FILE_CTRL_GetObjectStatus(n[1], &status), 0);
    EXPECT_EQ(status, 0) << "no longer listed";
    for (uint32_t o : {n[0], n[2]}) {
        WriteRecord rec = make_jpeg_record(4000, o);
        rec.header->object = o;
        FileCtrlWriteImageReq req{o, rec.header, Done<FileCtrlObjectDone>::callback};
        uint32_t id = 0;
        int before = Done<FileCtrlObjectDone>::count.load();
        ASSERT_EQ(FILE_CTRL_WriteImage(&req, &id), 0);
        ASSERT_TRUE(wait_count(Done<FileCtrlObjectDone>::count, before + 1));
        EXPECT_EQ(Done<FileCtrlObjectDone>::record.result, 0u);
    }
    std::string files = listing();
    EXPECT_TRUE(contains(files, "DSC00001.JPG")) << files;
    EXPECT_FALSE(contains(files, "DSC00002.JPG")) << files;
    EXPECT_TRUE(contains(files, "DSC00003.JPG")) << files;
    uint32_t next = 0;
    ASSERT_EQ(FILE_CTRL_GetNewObjectID(1, &date, &next), 0);
    EXPECT_EQ(next & FILE_CTRL_OBJ_FILE_MASK, 4u) << "the gap's number is not handed out again";
}

bool has_code(const std::vector<posix::BlogRecord>& records, uint16_t code) {
    const uint8_t b[2] = {uint8_t(code), uint8_t(code >> 8)};
    for (const posix::BlogRecord& r : records)
        for (size_t i = 0; i + 1 < r.bytes.size(); ++i)
            if (r.bytes[i] == b[0] && r.bytes[i + 1] == b[1]) return true;
    return false;
}

TEST_F(FileMedia, TheTraceRecordsTheRequestsAndTheMenuAnswersOnTheTestFifo) {
    FILE_REQUIRE_MTOOLS();
    boot("fm-trace", CardKind::Sd);
    if (HasFatalFailure()) return;
    WriteRecord rec = make_jpeg_record(4000);
    ASSERT_EQ(write_new(rec.header).done.result, 0u);
    std::vector<posix::BlogRecord> records = testkit::blog("/dev/blog_event");
    EXPECT_TRUE(has_code(records, 0x800C)) << "the write request";
    EXPECT_TRUE(has_code(records, 0x1007)) << "the new number's call";
    EXPECT_TRUE(has_code(records, 0x8020)) << "the start-up notice";

    ::testing::internal::CaptureStdout();
    start_test_fifo_task();
    std::string fifo = sys::host_path("/tmp/test_fifo");
    ASSERT_EQ(sim::testcmd_send(fifo, "filesrv", "remain,1"), "");
    sys::sleep_ns(10 * 1000000ll);
    ASSERT_EQ(sim::testcmd_send(fifo, "filesrv", "zz"), "");
    sys::sleep_ns(10 * 1000000ll);
    for (const char* line : {"read,scn,99,1", "read,pri,100", "read,pri,100,1", "restartcache"}) {
        ASSERT_EQ(sim::testcmd_send(fifo, "filesrv", line), "");
        sys::sleep_ns(10 * 1000000ll);
    }
    sys::sleep_ns(200 * 1000000ll);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(contains(out, "## Bad Arg Range!!\n\n")) << out;
    EXPECT_TRUE(contains(out, "## BadArg!! testcmd filesrv read,[scn/pri/thm/scnr/prir/thmr/free/free2/freeall],[dirno],[fileno]\n\n")) << out;
    EXPECT_TRUE(contains(out, "   objectno = 0x04190001\n## Read PRI!!\n\n")) << out;
    EXPECT_TRUE(contains(out, "[FSRV] DebugReadCB / address = ")) << out;
    EXPECT_TRUE(contains(out, "## start..\n## end. ret = 0x0\n")) << out;
    EXPECT_TRUE(contains(out, "\n Start DebugGetRemain \n   ret = 0x00000000\n   remain = ")) << out;
    EXPECT_TRUE(contains(out, "*** Help ***")) << out;
}

}  // namespace

namespace {

TEST_F(FileMedia, AWriteThatComesWhileTheMediaAreProcessedWaitsForTheSequencesEnd) {
    FILE_REQUIRE_MTOOLS();
    boot("fm-retry", CardKind::Sd);
    if (HasFatalFailure()) return;
    FileCtrlDateTime date{};
    uint32_t object = 0;
    ASSERT_EQ(FILE_CTRL_GetNewObjectID(1, &date, &object), 0);
    WriteRecord rec = make_jpeg_record(4000);
    rec.header->object = object;
    // The card seen going and coming back: the server unmounts and mounts it again, and
    // the write arrives while it does.
    FileCtrlDetectMediaReq gone{1, 0, 0};
    FileCtrlDetectMediaReq back{1, 1, 0};
    FileCtrlWriteImageReq write{object, rec.header, Done<FileCtrlObjectDone>::callback};
    uint32_t id = 0;
    int before = Done<FileCtrlObjectDone>::count.load();
    ASSERT_EQ(FILE_CTRL_DetectMedia(&gone, &id), 0);
    ASSERT_EQ(FILE_CTRL_DetectMedia(&back, &id), 0);
    ASSERT_EQ(FILE_CTRL_WriteImage(&write, &id), 0);
    ASSERT_TRUE(wait_count(Done<FileCtrlObjectDone>::count, before + 1));
    EXPECT_TRUE(has_code(testkit::blog("/dev/blog_event"), 0x9004)) << "the write waited in the received queue";
    // Run again after the remount, it finds its reservation gone with the old scan: a
    // failure, not the missing medium of a second refusal, and no file.
    EXPECT_EQ(Done<FileCtrlObjectDone>::record.result, FILE_CTRL_ERR_PARAM);
    EXPECT_EQ(Done<FileCtrlObjectDone>::record.object, object);
    EXPECT_FALSE(contains(listing(), ".JPG")) << listing();
    EXPECT_TRUE(settled());
    // A number of the new scan writes; the serial numbering goes on after the lost one.
    WriteOutcome w = write_new(make_jpeg_record(4000).header);
    EXPECT_EQ(w.done.result, 0u);
    EXPECT_TRUE(contains(listing(), "X:/DCIM/100VXDCF/DSC00002.JPG")) << listing();
}

}  // namespace

namespace {

uint32_t cache_request(int32_t (*request)(const FileCtrlCallbackReq*, uint32_t*)) {
    FileCtrlCallbackReq req{Done<FileCtrlDone>::callback};
    uint32_t id = 0;
    int before = Done<FileCtrlDone>::count.load();
    if (request(&req, &id) != 0 || !wait_count(Done<FileCtrlDone>::count, before + 1)) return 0xffff;
    return Done<FileCtrlDone>::record.result;
}

uint32_t add_memory(const uint32_t* list, uint8_t count, uint8_t kind) {
    FileCtrlCacheMemoryReq req{const_cast<uint32_t*>(list), count, kind, Done<FileCtrlDone>::callback};
    uint32_t id = 0;
    int before = Done<FileCtrlDone>::count.load();
    if (FILE_CTRL_AddCacheMemory(&req, &id) != 0 || !wait_count(Done<FileCtrlDone>::count, before + 1)) return 0xffff;
    return Done<FileCtrlDone>::record.result;
}

// The numbered data files of the card's root: each call reads the next one while it
// exists and otherwise the highest one below it again; an empty file is passed over, a
// file larger than the caller's buffer is refused, and without a medium there is none.
TEST_F(FileMedia, NumberedDataFilesAreReadInTurnAndTheLastAgain) {
    FILE_REQUIRE_MTOOLS();
    std::vector<uint8_t> one(3000, 0x11), three(5000, 0x33);
    boot("fm-dat", CardKind::Sd, {{"DSC00001.DAT", one}, {"DSC00002.DAT", 0}, {"DSC00003.DAT", three}});
    if (HasFatalFailure()) return;
    std::vector<uint8_t> buffer(8192, 0);
    int32_t size = -1;
    EXPECT_EQ(FILE_CTRL_ReadDat(nullptr, &size, 8192), FILE_CTRL_ERR_PARAM);
    EXPECT_EQ(FILE_CTRL_ReadDat(buffer.data(), nullptr, 8192), FILE_CTRL_ERR_PARAM);
    // 1, then 2 is empty: 1 again (the counter stays), and so on.
    for (int call = 0; call < 3; ++call) {
        size = -1;
        ASSERT_EQ(FILE_CTRL_ReadDat(buffer.data(), &size, uint32_t(buffer.size())), FILE_CTRL_OK) << call;
        ASSERT_EQ(size, 3000) << call;
        EXPECT_TRUE(std::equal(one.begin(), one.end(), buffer.begin())) << call;
    }
    // A buffer too small for the only file found: refused, nothing read.
    std::vector<uint8_t> small(1000, 0);
    EXPECT_EQ(FILE_CTRL_ReadDat(small.data(), &size, uint32_t(small.size())), FILE_CTRL_ERR_NG);
    EXPECT_EQ(small, std::vector<uint8_t>(1000, 0));
}

}  // namespace

TEST_F(FileMedia, TheImageCacheTakesOnlyLentMemoryInsideTheSharedAreasBetweenItsStartAndEnd) {
    uint32_t blocks[2] = {};
    start_without_media("fm-cache", blocks);
    if (HasFatalFailure()) return;
    const uint32_t base = blocks[0];
    EXPECT_EQ(add_memory(blocks, 2, 0), FILE_CTRL_ERR_NG) << "before the start";
    EXPECT_EQ(cache_request(FILE_CTRL_StartCache), FILE_CTRL_OK);
    EXPECT_EQ(cache_request(FILE_CTRL_StartCache), FILE_CTRL_OK) << "a second start changes nothing";
    EXPECT_EQ(add_memory(blocks, 2, 0), FILE_CTRL_OK);
    EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_MEMORY), 2u);
    const uint32_t wild[2] = {0x00001000, base + 2 * 0x100000};
    EXPECT_EQ(add_memory(wild, 2, 0), FILE_CTRL_ERR_NG) << "an address outside the areas";
    EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_MEMORY), 3u) << "the good one of them is taken";
    EXPECT_EQ(cache_request(FILE_CTRL_EndCache), FILE_CTRL_OK);
    EXPECT_FALSE(file_img_IsActive());
    EXPECT_EQ(add_memory(blocks, 2, 0), FILE_CTRL_ERR_NG) << "after the end";
}

// The image cache lies in the memory of its machine: a machine that ends with the cache
// started and full leaves the next machine's server with its cache off and empty until
// its own start.
TEST_F(FileMedia, TheNextMachinesImageCacheIsOffAndEmptyUntilItsStart) {
    for (int round = 0; round < 2; ++round) {
        uint32_t blocks[2] = {};
        start_without_media("fm-cache-next-" + std::to_string(round), blocks);
        if (HasFatalFailure()) return;
        EXPECT_FALSE(file_img_IsActive()) << "round " << round;
        EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_MEMORY), 0u) << "round " << round;
        EXPECT_EQ(add_memory(blocks, 2, 0), FILE_CTRL_ERR_NG) << "round " << round;
        EXPECT_EQ(cache_request(FILE_CTRL_StartCache), FILE_CTRL_OK);
        EXPECT_EQ(add_memory(blocks, 2, 0), FILE_CTRL_OK);
        EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_MEMORY), 2u) << "round " << round;
        testkit::end_machine();  // the cache still started
    }
}

}  // namespace file_media_test
