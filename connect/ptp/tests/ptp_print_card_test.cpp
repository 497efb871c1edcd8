// A direct-print printer on the still-image connection prints pictures of a mounted card:
// the DPS client starts a job naming their handles, and the printer fetches each image
// through the responder's GetObjectInfo and GetObject, byte for byte as mtools reads it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/sys/sys_timer.h"
#include "connect/dps/dps_client.h"
#include "connect/dps/dps_platform.h"
#include "connect/ptp/ptp_dsc.h"
#include "fs/dfm/tests/dfm_card_fixture.h"
#include "fs/fmgr/tests/fmgr_fixture.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "platform/usb/ptpt_usb.h"
#include "sim/printer/dps_printer.h"
#include "sim/testkit/testkit.h"

namespace ptp_print_card_test {

// Runs a whole print job through the real responder and print client, with a simulated printer at
// the other end of the loopback. The case writes patterned files to a card, brings up the
// responder, announces the storage, then starts the client and the printer and submits a job of
// object handles. The client's callbacks only bump the two counters below, and the test thread
// polls them to learn when the service is ready and when it has gone idle again. What the printer
// kept is finally compared with the card's own bytes.
std::atomic<int> ready{0};
std::atomic<int> idleAgain{0};

DpsStartRec start_record() {
    DpsStartRec r{};
    std::strcpy(r.configure.dpsVersions[0], "1.0");
    std::strcpy(r.configure.dpsVersions[1], "1.1");
    std::strcpy(r.configure.vendorName, "Qiru Corporation");
    std::strcpy(r.configure.productName, "Qiru DSC");
    r.capabilityWishes = DPS_CAP_PAPER_SIZES;
    for (uint32_t b : {1, 2, 3}) dps_SetBit(r.wishedPaperSizes.bits, b);
    r.serviceReady = [](const DpsCapabilitySummary*) -> int32_t {
        ++ready;
        return 0;
    };
    r.error = [](uint32_t) {};
    // Counts each idle report, including any that come before a job, so a waiter compares against
    // an earlier reading and not against zero.
    r.deviceStatus = [](const DpsDeviceStatusRec* s) {
        if (s->dpsPrintServiceStatus == DPS_STATUS_IDLE) ++idleAgain;
    };
    r.jobStatus = [](const DpsJobStatusRec*) {};
    return r;
}

// Polls every 10 ms, so the default of 60000 allows 6000 sleeps. The predicate is asked once more
// at the end, so a condition met during the last sleep still counts.
template <typename Pred>
bool wait_until(Pred pred, uint32_t ms = 60000) {
    for (uint32_t i = 0; i < ms / 10 && !pred(); ++i) sys::sleep_ns(10000000);
    return pred();
}

// The bytes repeat only every 251 positions and the seed shifts them, so a lost, repeated or
// swapped block shows in the comparison. With seed 1, byte 8 is 249 and byte 9 is 280 % 251 = 29.
// The first two bytes become the JPEG start marker, so size must be at least 2.
std::string pattern(uint32_t size, uint32_t seed) {
    std::string b(size, '\0');
    for (uint32_t i = 0; i < size; ++i) b[i] = char((i * 31 + seed) % 251);
    b[0] = char(0xff), b[1] = char(0xd8);
    return b;
}

class PtpPrintCard : public dfmtest::DfmCard {
protected:
    // The print function's reports count from none in each case.
    void SetUp() override {
        dfmtest::DfmCard::SetUp();
        ready = 0;
        idleAgain = 0;
    }
    void TearDown() override {
        // The printer stops first, so it asks for nothing while the client and then the responder
        // go down.
        printer_.stop();
        DPSC_Stop();
        DPSC_Term();
        ptp_dsc_ClearStorages();
        ptp_dsc_Stop();
        dfmtest::DfmCard::TearDown();
    }
    sim::DpsPrinter printer_;
};

TEST_F(PtpPrintCard, ThePrinterFetchesEveryImageOfAJobAsTheCardHoldsIt) {
    DFM_REQUIRE_MTOOLS();
    // The second size plus the 12-byte container header is exactly half of PTPT_BUFFER_SIZE, which
    // puts the end of the data on a part's edge.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"A:/DCIM/100VXDCF/DSC00001.JPG", pattern(PTPT_BUFFER_SIZE / 2 + 150000, 1)},  // several parts
        {"A:/DCIM/100VXDCF/DSC00002.JPG", pattern(PTPT_BUFFER_SIZE / 2 - 12, 2)},  // one full part, then an empty one
        {"A:/DCIM/100VXDCF/DSC00003.JPG", pattern(700, 3)},
    };
    std::vector<dfmtest::CardFile> names;
    for (const auto& f : files) names.push_back({f.first.substr(3), 1});
    boot("ptp-print-card", names);
    for (const auto& f : files) {
        ASSERT_EQ(fmgrtest::put_file(f.first.c_str(), std::vector<uint8_t>(f.second.begin(), f.second.end())), FMGR_OK);
    }
    ASSERT_EQ(start_dfm(100).result, DFM_ERR_OK);
    sys::ThreadHandle timers;
    ASSERT_EQ(sys::thread_create(&timers, {}, [](void*) -> void* {
        tsk_sys_timer_mgr();
        return nullptr;
    }, nullptr), 0);
    // The still-image class: the responder with the card's storage, then the print function,
    // the printer on the transport's loopback.
    ptpt_select_usb(false);
    int context = 0;
    ASSERT_EQ(ptp_dsc_Start(&context), 0);
    ptp_dsc_SelectDrive(0);
    ptp_dsc_SetTopFolder(100);
    ASSERT_TRUE(wait_until([] { return PTP_GetState() == 7; }));
    uint32_t number = 0;
    ASSERT_EQ(PTP_SendEvent(0x4004, 1, &number), 0);
    dps_os_Init();
    ASSERT_EQ(DPSC_Init(), 0);
    DpsStartRec r = start_record();
    ASSERT_EQ(DPSC_Start(&r), 0);
    printer_.start(sim::PrinterScript{});
    ASSERT_TRUE(wait_until([] { return ready.load() == 1 && DPSC_State() == 3; }));

    DpsStartJobRec* job = DPSC_NewJob();
    ASSERT_NE(job, nullptr);
    job->state = 2;
    job->count = 3;
    for (uint32_t i = 0; i < 3; ++i) {
        job->info[i].flags = DPS_PI_FILE_ID;
        // Drive 0, folder 100 and file number 1 + i name the files above: i = 0 gives DSC00001.JPG
        // in 100VXDCF.
        job->info[i].fileID = ptp_dsc_EncodeHandle(0, 100, 1 + i);
    }
    int32_t id = 0;
    // Read before the job starts: taken afterwards, it could already include the job's own idle
    // report, and the wait below would run out.
    const int idleBefore = idleAgain.load();
    ASSERT_EQ(DPSC_StartJob(&id, job), 0);
    ASSERT_TRUE(wait_until([&] { return printer_.fetched().size() == 3 && idleAgain.load() > idleBefore; }));
    const auto fetched = printer_.fetched();
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fetched[i].first, ptp_dsc_EncodeHandle(0, 100, 1 + i));
        ASSERT_FALSE(fetched[i].second.empty());
        const std::string name = files[i].first.substr(files[i].first.rfind('/') + 1);
        EXPECT_EQ(fetched[i].second.substr(fetched[i].second.size() - name.size()), name);
        std::ifstream in(fetched[i].second, std::ios::binary);
        std::stringstream kept;
        kept << in.rdbuf();
        // Compared inside EXPECT_TRUE so that a mismatch prints the file name and not the binary
        // contents of both images.
        EXPECT_TRUE(kept.str() == card_text(files[i].first.substr(3))) << name;
    }
}

}  // namespace ptp_print_card_test
