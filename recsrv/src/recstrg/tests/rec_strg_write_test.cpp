// Capture storage on a card: a capture started and written through the file server, the
// file read back by the camera's parser and by outside readers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/extif/extif_spool.h"
#include "app/sys/sys_tasks.h"
#include "app/sys/sys_timer.h"
#include "app/capture/rec_ctrl.h"
#include "app/sys/sys_rl.h"
#include "platform/bkup/bkup.h"
#include "sim/cardslot/cardslot.h"
#include "fs/file_ctrl/stl_parse.h"
#include "fs/file_ctrl/tests/file_srv_fixture.h"
#include "recsrv/src/recstrg/rec_strg.h"
#include "sim/stillenc/stillenc.h"
#include "sim/testkit/testkit.h"

using namespace filetest;

namespace {

constexpr uint32_t kDataAt = 0x10000;

void start_thread(const char* name, void (*entry)()) {
    sys::ThreadHandle h = nullptr;
    sys::ThreadAttr attr;
    attr.name = name;
    sys::thread_create(&h, attr, [](void* e) -> void* {
        reinterpret_cast<void (*)()>(e)();
        return nullptr;
    }, reinterpret_cast<void*>(entry));
}

bool have_tool(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0; }

class CaptureStorage : public FileSrvRig {
protected:
    void boot_storage(const std::string& name) {
        boot(name, CardKind::Vx);
        if (HasFatalFailure()) return;
        start_thread("tsk_sys_timer_mgr", tsk_sys_timer_mgr);
        start_thread("tsk_evnt_mgr", tsk_evnt_mgr);
        start_thread("tsk_rec_strg", tsk_rec_strg);
        sys::sleep_ns(100 * 1000000ll);
        // The size tables: 6,000,000 bytes a fine large JPEG, a margin of 12/10.
        Bkup_write(0x1104000, 6000000);
        Bkup_write(0x1107d00, 12);
        Bkup_write(0x1107c00, 10);
        Bkup_write(0x1107e00, 0);
        REC_STRG_Init();
    }

    // The companion's side of one shot: header in area 3, capture started, the encoded file
    // beside the header, then the write request. Returns the start's result.
    int32_t shot(uint32_t seed, uint32_t forced_total = 0) {
        CmnCnfData area{};
        CMN_GetConfData(CNF_AV_DATAFLOW, &area);
        std::memset(area.logical, 0, SPOOL_HEADER_SIZE);
        auto* header = reinterpret_cast<SpoolHeader*>(area.logical);
        header->type = SPOOL_RECORD_TYPE_STILL;
        RecStrgStartCapt start{reinterpret_cast<uintptr_t>(header), 0, nullptr, 0, 0, REC_STRG_CAPT_NORMAL, 0};
        int32_t started = REC_STRG_StartCapture(&start);
        if (started != 0) return started;
        sim::stillenc::StillInfo info;
        info.width = 320;
        info.height = 240;
        const uint8_t* bytes = area.logical;
        info.model = std::string(reinterpret_cast<const char*>(bytes + 2772), strnlen(reinterpret_cast<const char*>(bytes + 2772), 16));
        info.make = std::string(reinterpret_cast<const char*>(bytes + 2788), strnlen(reinterpret_cast<const char*>(bytes + 2788), 8));
        info.date = {header->date.year, header->date.month, header->date.day, header->date.hour, header->date.minute,
                     header->date.second};
        info.seed = seed;
        file_ = sim::stillenc::encode_still(info);
        std::memcpy(area.logical + kDataAt, file_.data(), file_.size());
        header->jpegArea[0].physical = (area.physical + kDataAt) | CMN_PHYS_FLAG;
        header->jpegArea[0].logical = uint32_t(reinterpret_cast<uintptr_t>(area.logical) + kDataAt);
        header->jpegArea[0].size = 0x200000;
        header->jpegOffset = 0;
        header->jpegTotal = forced_total != 0 ? forced_total : uint32_t(file_.size());
        struct {
            uintptr_t header;
            uint32_t word;
        } request{reinterpret_cast<uintptr_t>(header), 0};
        return REC_STRG_WriteCaptureFile(&request, sizeof request);
    }

    // The write is over once the server has gone idle; then the card is read.
    bool wait_listed(const std::string& name) {
        for (int i = 0; i < 100 && REC_STRG_IsWriting(); ++i) sys::sleep_ns(50 * 1000000ll);
        sys::sleep_ns(200 * 1000000ll);
        return listing().find(name) != std::string::npos;
    }

    std::vector<uint8_t> file_;
};

TEST_F(CaptureStorage, AShotIsWrittenAsTheFirstDcfFileThatOutsideReadersAndTheParserAccept) {
    FILE_REQUIRE_MTOOLS();
    boot_storage("strg-first");
    if (HasFatalFailure()) return;
    ASSERT_EQ(shot(1), 0);
    ASSERT_TRUE(wait_listed("X:/DCIM/100VXDCF/DSC00001.JPG")) << listing();
    std::vector<uint8_t> stored = card_file("DCIM/100VXDCF/DSC00001.JPG");
    ASSERT_GE(stored.size(), file_.size());
    EXPECT_TRUE(std::equal(file_.begin(), file_.end(), stored.begin()));

    STL_HeaderBlock block{0, 0, stored.data(), uint32_t(stored.size())};
    STL_ParseData pd{};
    STL_ResetParseData(&pd);
    EXPECT_EQ(STL_IFDParser(&block, &pd, EXIF_PARSE_NORMAL), STL_PARSE_OK);
    EXPECT_EQ(pd.thm_img.width, 160);

    ASSERT_EQ(shot(2), 0);
    ASSERT_TRUE(wait_listed("X:/DCIM/100VXDCF/DSC00002.JPG")) << listing();
    std::string out;
    EXPECT_EQ(fsck(&out), 0) << out;

    if (!have_tool("exiftool") || !have_tool("djpeg")) GTEST_SKIP() << "exiftool or djpeg is missing (scripts/setup.sh)";
    std::string path = testkit::root() + "/DSC00001.JPG";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(stored.data()), std::streamsize(stored.size()));
    std::string check = "exiftool -validate -warning -a '" + path + "' | grep -q 'Validate *: OK'";
    EXPECT_EQ(std::system(check.c_str()), 0);
    EXPECT_EQ(std::system(("djpeg '" + path + "' > /dev/null 2>&1").c_str()), 0);
}

TEST_F(CaptureStorage, AJpegBeyondItsPromisedSizeIsAnsweredButNeverWritten) {
    FILE_REQUIRE_MTOOLS();
    boot_storage("strg-limit");
    if (HasFatalFailure()) return;
    ASSERT_EQ(shot(3, 0x7FFFFFFF), 0);
    sys::sleep_ns(1000 * 1000000ll);
    EXPECT_EQ(listing().find("DSC00001.JPG"), std::string::npos) << listing();
    ASSERT_EQ(shot(4), 0);
    EXPECT_TRUE(wait_listed("X:/DCIM/100VXDCF/DSC00001.JPG")) << "the number of the refused image is taken again";
}

TEST_F(CaptureStorage, AFailedWriteLocksTheShutterUntilTheCardIsUnmountedAndLaterShotsAreNotWritten) {
    FILE_REQUIRE_MTOOLS();
    boot_storage("strg-fail");
    if (HasFatalFailure()) return;
    ASSERT_EQ(shot(5), 0);
    ASSERT_TRUE(wait_listed("X:/DCIM/100VXDCF/DSC00001.JPG")) << listing();
    EXPECT_EQ(SYS_RL_GetSharedStatus() & SYS_RLH_NO_WRITE, 0u);

    sim::cardslot_fail(CardKind::Vx, true, 0, 0xFFFFFFFFu, false, false);
    ASSERT_EQ(shot(6), 0);
    for (int i = 0; i < 100 && rec_strg_noWriteFlag == 0; ++i) sys::sleep_ns(50 * 1000000ll);
    sys::sleep_ns(200 * 1000000ll);
    EXPECT_EQ(rec_strg_noWriteFlag, 1u);
    EXPECT_EQ(rec_strg_errorWriteFlag, 1u);
    EXPECT_NE(SYS_RL_GetSharedStatus() & SYS_RLH_NO_WRITE, 0u) << "the shutter is locked";
    EXPECT_FALSE(REC_STRG_IsWriting());

    sim::cardslot_fail(CardKind::Vx, true, 0, 0, false, false);
    ASSERT_EQ(REC_STRG_UnmountNotify(), 0);
    sys::sleep_ns(3000 * 1000000ll);
    EXPECT_EQ(rec_strg_noWriteFlag, 0u) << "no reservation left and the hold time over";
    EXPECT_EQ(SYS_RL_GetSharedStatus() & SYS_RLH_NO_WRITE, 0u);
}

}  // namespace
