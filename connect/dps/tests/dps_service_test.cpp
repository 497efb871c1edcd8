// Direct print end to end: the client and the service core with the PTP responder's DPS files,
// and a scripted printer on the host side of the transport, on virtual time.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "app/sys/sys_timer.h"
#include "connect/dps/dps_client.h"
#include "connect/dps/dps_pc.h"
#include "connect/dps/dps_platform.h"
#include "connect/dps/dps_xml.h"
#include "connect/ptp/pfw_alloc.h"
#include "connect/ptp/ptp_dsc.h"
#include "platform/sys/sys.h"
#include "platform/usb/ptpt_usb.h"
#include "sim/printer/dps_printer.h"
#include "sim/testkit/testkit.h"

namespace dps_service_test {

// What print control would hear.
struct Heard {
    // Atomic because waiting tests poll it without the lock; the plain members below are written
    // under `lock`.
    std::atomic<int> ready{0};
    std::vector<uint32_t> errors;
    std::vector<uint32_t> statuses;
    // Grows together with `statuses`, one entry of each per device status.
    std::vector<uint32_t> newJobOK;
    std::vector<uint32_t> progress;
    uint32_t summaryCount = 0;
    uint32_t datePrints = 0;
    std::vector<uint32_t> done;
    std::mutex lock;
};
// The callbacks capture nothing, so they reach the current test's record through this global.
// SetUp creates it and TearDown deletes it.
Heard* heard = nullptr;

DpsStartRec start_record(uint32_t wishes = DPS_CAP_PAPER_SIZES | DPS_CAP_DATE_PRINTS | DPS_CAP_LAYOUTS) {
    DpsStartRec r{};
    std::strcpy(r.configure.dpsVersions[0], "1.0");
    std::strcpy(r.configure.dpsVersions[1], "1.1");
    std::strcpy(r.configure.vendorName, "Qiru Corporation");
    std::strcpy(r.configure.productName, "Qiru DSC");
    r.capabilityWishes = wishes;
    // The client asks for the layouts of sizes that are both wished here and offered by the
    // printer. Bits 40 and 41 are wished so that the version 1.0 case can show them being left
    // out.
    for (uint32_t b : {1, 2, 3, 4, 6, 7, 9, 14, 15, 17, 40, 41}) dps_SetBit(r.wishedPaperSizes.bits, b);
    r.serviceReady = [](const DpsCapabilitySummary* s) -> int32_t {
        std::lock_guard<std::mutex> l(heard->lock);
        heard->summaryCount = s->count;
        heard->datePrints = s->datePrints;
        // Counted last, so a thread that sees the new value also finds the summary filled in.
        ++heard->ready;
        return 0;
    };
    r.error = [](uint32_t code) {
        std::lock_guard<std::mutex> l(heard->lock);
        heard->errors.push_back(code);
    };
    r.deviceStatus = [](const DpsDeviceStatusRec* s) {
        std::lock_guard<std::mutex> l(heard->lock);
        heard->statuses.push_back(s->dpsPrintServiceStatus);
        heard->newJobOK.push_back(s->newJobOK);
    };
    r.jobStatus = [](const DpsJobStatusRec* s) {
        std::lock_guard<std::mutex> l(heard->lock);
        heard->progress.push_back(s->pagesDone);
    };
    return r;
}

// The path stands in single quotes for the shell and must not contain one itself. The answer is
// also false when xmllint can't be run, so the tool has to be installed.
bool well_formed_file(const std::string& path) {
    std::string cmd = "xmllint --noout '" + path + "' >/dev/null 2>&1";
    int st = std::system(cmd.c_str());
    return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

// Polls every 10 ms; the default of 20000 makes 2000 polls, and one last look follows the final
// sleep. The predicate is called without any lock held, so it must lock for itself, and the caller
// must not hold `heard->lock` while waiting.
template <typename Pred>
bool wait_until(Pred pred, uint32_t ms = 20000) {
    for (uint32_t i = 0; i < ms / 10; ++i) {
        if (pred()) return true;
        sys::sleep_ns(10000000);
    }
    return pred();
}

// SetUp brings up the responder, the platform layer and the client, but starts neither the
// client's service nor the printer. That is left to connect or to the test, which can adjust the
// script first.
class DpsService : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ptpt_select_usb(false);  // the printer on the transport's loopback
        heard = new Heard;
        // Static, so only the first test of a process starts the timer task; later tests use the
        // one already running.
        static bool timerTask = false;
        if (!timerTask) {
            timerTask = true;
            sys::ThreadHandle h;
            ASSERT_EQ(sys::thread_create(&h, {}, [](void*) -> void* {
                tsk_sys_timer_mgr();
                return nullptr;
            }, nullptr), 0);
            // Gives the new thread 50 ms to get going before anything needs a timer.
            sys::sleep_ns(50000000);
        }
        int context = 0;
        ASSERT_EQ(ptp_dsc_Start(&context), 0);
        dps_os_Init();
        ASSERT_EQ(DPSC_Init(), 0);
        // A second initialisation is refused with 3.
        EXPECT_EQ(DPSC_Init(), 3);
    }
    void TearDown() override {
        // The order is the reverse of the start: the printer falls silent first, then the client
        // stops, then the responder. `heard` goes last because the client's callbacks write
        // through it.
        printer_.stop();
        DPSC_Stop();
        DPSC_Term();
        ptp_dsc_Stop();
        delete heard;
        heard = nullptr;
    }
    void connect(const sim::PrinterScript& script, uint32_t wishes = DPS_CAP_PAPER_SIZES | DPS_CAP_DATE_PRINTS |
                                                                    DPS_CAP_LAYOUTS) {
        DpsStartRec r = start_record(wishes);
        ASSERT_EQ(DPSC_Start(&r), 0);
        printer_.start(script);
        ASSERT_TRUE(wait_until([] { return heard->ready.load() == 1; })) << "no service ready";
        // The ready callback may run before the client has entered state 3, so the state is waited
        // for separately.
        ASSERT_TRUE(wait_until([] { return DPSC_State() == 3; }));
    }
    // The record passes to DPSC_StartJob, so the tests don't free it. `images` must fit the
    // record's `info` array; it isn't checked here.
    DpsStartJobRec* job(uint32_t images) {
        DpsStartJobRec* j = DPSC_NewJob();
        j->state = 2;
        j->datePrint = 2;
        j->count = images;
        for (uint32_t i = 0; i < images; ++i) {
            j->info[i].flags = DPS_PI_FILE_ID | DPS_PI_DATE;
            // The last handle argument counts from 1, so job(3) carries 1, 2 and 3, the handles
            // later compared with the printer's jobFiles().
            j->info[i].fileID = ptp_dsc_EncodeHandle(0, 100, 1 + i);
            std::strcpy(j->info[i].date, "2026/12/16");
        }
        return j;
    }
    // Declared before the printer, so the thread is attached before the printer is built and
    // detached after it is destroyed.
    sys::AttachThread attach_;
    sim::DpsPrinter printer_;
};

TEST_F(DpsService, APrinterIsConfiguredAskedForItsCapabilitiesAndPrintsAJob) {
    sim::PrinterScript script;
    connect(script);
    // paperSizes, datePrints, then layouts for each of the three common sizes in bit order.
    std::vector<std::string> asked = printer_.requests();
    EXPECT_EQ(asked, (std::vector<std::string>{"configurePrintService", "getCapability", "getCapability",
                                               "getCapability", "getCapability", "getCapability"}));
    EXPECT_EQ(heard->summaryCount, 3u);
    EXPECT_EQ(heard->datePrints, 7u);
    std::vector<std::string> layouts;
    for (const std::string& f : printer_.files()) {
        std::ifstream in(f);
        std::stringstream text;
        text << in.rdbuf();
        // Only the direct print texts are checked as XML; the printer's list may hold other files.
        if (f.find("DREQUEST") != std::string::npos || f.find("DRSPONSE") != std::string::npos) {
            EXPECT_TRUE(well_formed_file(f)) << f;
        }
        size_t a = text.str().find("<layouts paperSize=\"");
        // Only requests count, since an answer about layouts can carry the same element. The
        // searched text is 20 characters long, so the eight digits of the size begin at a + 20.
        if (f.find("DREQUEST") != std::string::npos && a != std::string::npos) {
            layouts.push_back(text.str().substr(a + 20, 8));
        }
    }
    EXPECT_EQ(layouts, (std::vector<std::string>{"51000000", "51010000", "51030000"}));

    int32_t id = 0;
    ASSERT_EQ(DPSC_StartJob(&id, job(3)), 0);
    EXPECT_GT(id, 0);
    ASSERT_TRUE(wait_until([&] { return printer_.jobs() == 1; }));
    EXPECT_EQ(printer_.jobFiles(), (std::vector<uint32_t>{ptp_dsc_EncodeHandle(0, 100, 1),
                                                          ptp_dsc_EncodeHandle(0, 100, 2),
                                                          ptp_dsc_EncodeHandle(0, 100, 3)}));
    // printing, the progress, idle again; every printer request was answered "10000000".
    ASSERT_TRUE(wait_until([&] {
        std::lock_guard<std::mutex> l(heard->lock);
        return heard->statuses.size() >= 2 && heard->statuses.back() == DPS_STATUS_IDLE;
    })) << ::testing::PrintToString(heard->statuses) << ::testing::PrintToString(printer_.answers())
        << ::testing::PrintToString(printer_.requests()) << " state " << DPSC_State() << " core " << dps_pc_State() << " peak " << pfw_alloc_default_init()->peakBlocks << " live " << pfw_alloc_default_init()->liveBlocks;
    // Waited for separately, because the callback may hear the last status before the printer has
    // noted its answer.
    ASSERT_TRUE(wait_until([&] { return printer_.answers().size() >= 4; }));
    for (const std::string& a : printer_.answers()) EXPECT_EQ(a, "10000000");
    // Locked only after the last wait: the predicate above takes the same mutex, which isn't
    // recursive.
    std::lock_guard<std::mutex> l(heard->lock);
    EXPECT_EQ(heard->progress, std::vector<uint32_t>{3});
    EXPECT_TRUE(heard->errors.empty());
}

TEST_F(DpsService, AVersionOnePrinterGetsNoLayoutsAboveBit34) {
    sim::PrinterScript script;
    script.versions = "1.0";
    script.paperSizes = {"51000000", "51350000", "51360000"};  // bits 1, 40 and 41, all wished
    connect(script);
    // All three sizes are common, but 40 and 41 lie above 34, so one layouts question remains
    // instead of three. The two sizes are missing from the summary count as well.
    EXPECT_EQ(printer_.requests().size(), 4u);  // configure, paperSizes, datePrints, layouts of bit 1
    EXPECT_EQ(heard->summaryCount, 1u);
}

TEST_F(DpsService, AFailedCapabilityAnswerEndsTheAcquisitionWithWhatWasGathered) {
    sim::PrinterScript script;
    // The refusal meets the first question, the one for paper sizes, so nothing has been gathered
    // and nothing more is asked. connect still succeeds, which shows that the service becomes
    // ready regardless.
    script.capabilityResult = "10010000";
    connect(script);
    EXPECT_EQ(printer_.requests(), (std::vector<std::string>{"configurePrintService", "getCapability"}));
    EXPECT_EQ(heard->summaryCount, 0u);
    EXPECT_EQ(heard->datePrints, 0u);
}

// A printer that answers with its result alone: the client reads no more than the core handed
// it (the sanitizer watches); the configuration is refused, the acquisition ends empty.
TEST_F(DpsService, AConfigureAnswerOfTheResultAloneIsRefused) {
    sim::PrinterScript script;
    script.resultOnly = "configurePrintService";
    // Started by hand because connect would wait for a ready callback, and this test waits for an
    // error.
    DpsStartRec r = start_record();
    ASSERT_EQ(DPSC_Start(&r), 0);
    printer_.start(script);
    ASSERT_TRUE(wait_until([&] {
        std::lock_guard<std::mutex> l(heard->lock);
        return !heard->errors.empty();
    }));
    std::lock_guard<std::mutex> l(heard->lock);
    // Only the first error is compared; others may follow it.
    EXPECT_EQ(heard->errors.front(), uint32_t(DPSC_ERR_TRANSFER));
}

TEST_F(DpsService, ACapabilityAnswerOfTheResultAloneEndsTheAcquisitionEmpty) {
    sim::PrinterScript script;
    script.resultOnly = "getCapability";
    // The configuration is answered in full here, so connect gets through and only the capability
    // answer lacks its body.
    connect(script);
    EXPECT_EQ(printer_.requests(), (std::vector<std::string>{"configurePrintService", "getCapability"}));
    EXPECT_EQ(heard->summaryCount, 0u);
}

// A printer that garbles half of what it sends: the camera gets through the conversation and a
// job without a crash, an overrun or a hang; what it cannot read times out or is refused.
TEST_F(DpsService, AGarblingPrinterNeverBringsTheCameraDown) {
    // Static, so the lambda can use it without capturing it and all copies of `next` draw from one
    // sequence. The fixed start makes the same series of draws give the same numbers.
    static uint32_t seed = 0;
    seed = 0x9E3779B9u;
    auto next = [](uint32_t bound) {
        // A xorshift step. A nonzero seed stays nonzero, whereas zero would yield zero for ever.
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed % bound;
    };
    sim::PrinterScript script;
    script.garble = [next](const std::string& text) {
        std::string t = text;
        // Texts naming HDISCVRY pass unchanged, so the conversation can begin. Of the others about
        // half pass, as next(2) is 0 or 1.
        if (t.find("HDISCVRY") != std::string::npos || next(2) == 0) return t;
        // One to three edits. The loop also ends when a cut leaves the text empty, as next(0)
        // would divide by zero.
        for (uint32_t edits = 1 + next(3); edits > 0 && !t.empty(); --edits) {
            const uint32_t at = next(uint32_t(t.size()));
            switch (next(4)) {
            // Cuts the tail; `at` may be 0, which empties the text.
            case 0: t.resize(at); break;
            // Any byte value can appear, NUL included.
            case 1: t[at] = char(next(256)); break;
            case 2: t.erase(at, 1 + next(12)); break;
            // Repeats 1 to 60 bytes of the text inside itself, so it can grow as well as shrink.
            // substr stops at the end of the text by itself.
            default: t.insert(at, t.substr(next(uint32_t(t.size())), 1 + next(60))); break;
            }
        }
        return t;
    };
    DpsStartRec r = start_record();
    ASSERT_EQ(DPSC_Start(&r), 0);
    printer_.start(script);
    auto heard_something = [] {
        std::lock_guard<std::mutex> l(heard->lock);
        return heard->ready.load() != 0 || !heard->errors.empty();
    };
    // Ready or an error is equally good here. The limit of 400 seconds leaves room for a
    // transaction that runs into its five minute timeout.
    EXPECT_TRUE(wait_until(heard_something, 400000));
    if (DPSC_State() >= 3) {
        ASSERT_EQ(DPSC_StartJob(nullptr, job(3)), 0);
        // The outcome isn't checked, since garbling may keep the job from finishing; what counts
        // is that the camera gets through.
        wait_until([&] { return printer_.jobs() != 0; }, 400000);
    }
}

// The printer's layouts answer cannot be read: the question times out after five minutes and
// the service becomes ready with the sizes and date prints gathered before it.
TEST_F(DpsService, AnUnreadableCapabilityAnswerTimesOutAndTheServiceBecomesReadyWithWhatWasGathered) {
    sim::PrinterScript script;
    // Half of the layouts answer leaves its elements unclosed, so the reader can't complete it.
    // Answers without that element pass whole.
    script.garble = [](const std::string& text) {
        return text.find("<layouts") != std::string::npos ? text.substr(0, text.size() / 2) : text;
    };
    DpsStartRec r = start_record();
    ASSERT_EQ(DPSC_Start(&r), 0);
    printer_.start(script);
    ASSERT_TRUE(wait_until([] { return heard->ready.load() == 1; }, 400000)) << "no service ready";
    EXPECT_TRUE(wait_until([] { return DPSC_State() == 3; }));
    // Four requests, not six: after the timeout on the first size the other two layouts are not
    // asked for.
    EXPECT_EQ(printer_.requests(),
              (std::vector<std::string>{"configurePrintService", "getCapability", "getCapability", "getCapability"}));
    std::lock_guard<std::mutex> l(heard->lock);
    EXPECT_EQ(heard->errors, std::vector<uint32_t>{DPSC_ERR_TIMEOUT});
    // The three common sizes are counted although none of their layouts could be read.
    EXPECT_EQ(heard->summaryCount, 3u);
    EXPECT_NE(heard->datePrints, 0u);
}

TEST_F(DpsService, ANewJobRefusedByABusyPrinterIsFreedAndReported) {
    sim::PrinterScript script;
    script.newJobOK = false;
    connect(script);
    // Taken after connecting and before job(2) allocates its record, so a return to this number
    // means the job was freed.
    const uint16_t before = pfw_alloc_default_init()->liveBlocks;
    ASSERT_EQ(DPSC_StartJob(nullptr, job(2)), 0);
    ASSERT_TRUE(wait_until([&] {
        std::lock_guard<std::mutex> l(heard->lock);
        return !heard->errors.empty();
    }));
    EXPECT_EQ(heard->errors, std::vector<uint32_t>{DPSC_JOB_NOT_EXECUTED});
    EXPECT_EQ(printer_.jobs(), 0u);
    // Waited for because the record may be freed after the error has been reported.
    EXPECT_TRUE(wait_until([&] { return pfw_alloc_default_init()->liveBlocks == before; }));
}

TEST_F(DpsService, ASilentPrinterTimesOutAfterFiveMinutesAndAMalformedRequestIsRefused) {
    sim::PrinterScript script;
    // Three elements are opened and none is closed.
    script.malformed = "<dps><input><notifyDeviceStatus>";
    connect(script);
    ASSERT_TRUE(wait_until([&] { return !printer_.answers().empty(); }));
    EXPECT_EQ(printer_.answers()[0], "10020002");  // a missing parameter
    printer_.stop();
    // Taken before the job starts, so the measured span covers the whole transaction. The 400
    // second wait bounds it from above.
    int64_t t0 = sys::monotonic_ns();
    ASSERT_EQ(DPSC_StartJob(nullptr, job(1)), 0);
    ASSERT_TRUE(wait_until([&] {
        std::lock_guard<std::mutex> l(heard->lock);
        return !heard->errors.empty();
    }, 400000));
    EXPECT_EQ(heard->errors, std::vector<uint32_t>{DPSC_ERR_TIMEOUT});
    EXPECT_GE(sys::monotonic_ns() - t0, int64_t(DPS_PC_TRANSACTION_MS) * 1000000);
}

TEST_F(DpsService, ContinueWhilePrintingCompletesAtOnceAndAnAbortNotExecutedByAnIdlePrinterCompletes) {
    sim::PrinterScript script;
    // The job stays open, which holds the client in state 4 while the two calls are made.
    script.jobEnds = false;
    script.abortResult = "10010000";
    connect(script);
    ASSERT_EQ(DPSC_StartJob(nullptr, job(1)), 0);
    ASSERT_TRUE(wait_until([&] { return DPSC_State() == 4; })) << DPSC_State();
    // Static because the callbacks capture nothing; cleared so that a repeated run in one process
    // starts from zero entries.
    static std::vector<std::pair<uint32_t, uint32_t>> done;
    done.clear();
    ASSERT_EQ(DPSC_ContinueJob(nullptr, [](uint32_t status, uint32_t minor) { done.emplace_back(status, minor); }), 0);
    ASSERT_TRUE(wait_until([&] { return done.size() == 1; }));
    EXPECT_EQ(done[0], std::make_pair(0u, 0u));
    const uint32_t style = 0;
    ASSERT_EQ(DPSC_AbortJob(nullptr, [](uint32_t status, uint32_t minor) { done.emplace_back(status, minor); }, &style),
              0);
    ASSERT_TRUE(wait_until([&] { return done.size() == 2; }));
    // The abort reports 0 and 0 although the printer answers it with "10010000".
    EXPECT_EQ(done[1], std::make_pair(0u, 0u));
    const uint32_t bad = 3;
    // An unknown style is refused by the call itself with 2.
    EXPECT_EQ(DPSC_AbortJob(nullptr, [](uint32_t, uint32_t) {}, &bad), 2);
    EXPECT_TRUE(wait_until([&] { return DPSC_State() == 3; }));
}

TEST_F(DpsService, WithoutAFirstStatusTheCapabilitiesAreAskedAfterFiveSeconds) {
    sim::PrinterScript script;
    script.sendFirstStatus = false;
    // Taken before connect, because the five seconds pass inside it.
    const int64_t t0 = sys::monotonic_ns();
    connect(script);
    EXPECT_GE(sys::monotonic_ns() - t0, int64_t(DPSC_FIRST_STATUS_MS) * 1000000);
    EXPECT_EQ(heard->summaryCount, 3u);
}

TEST_F(DpsService, RequestsWaitBehindATransactionAndTheEleventhIsDropped) {
    sim::PrinterScript script;
    connect(script);
    // With the printer stopped, the job's transaction stays open and everything sent after it has
    // to wait.
    printer_.stop();
    ASSERT_EQ(DPSC_StartJob(nullptr, job(1)), 0);
    ASSERT_TRUE(wait_until([] { return dps_pc_State() == 3; }));
    // Read once the core is in state 3, so the blocks of the open job are already in the number
    // and only the requests add to it.
    const uint16_t before = pfw_alloc_default_init()->liveBlocks;
    for (int i = 0; i < 11; ++i) {
        auto* req = dps_NewRecord<DpsCapabilityReq>();
        ASSERT_NE(req, nullptr);
        req->item = DPS_CAP_QUALITIES;
        // The call returns 0 for the eleventh too; the drop happens later and shows only in the
        // block count.
        ASSERT_EQ(dps_pc_GetCapability(req), 0);
    }
    // Ten records wait in the deferred queue; the eleventh was freed.
    EXPECT_TRUE(wait_until([&] { return pfw_alloc_default_init()->liveBlocks == before + 10; }, 1000))
        << pfw_alloc_default_init()->liveBlocks - before;
    // The count could pass through ten on its way to eleven, so it is read again 100 ms later to
    // show that it has settled.
    sys::sleep_ns(100000000);
    EXPECT_EQ(pfw_alloc_default_init()->liveBlocks, before + 10);
}

}  // namespace dps_service_test

namespace dps_worker_test {

// Messages still queued when a worker ends (posted after its last receive) carry records:
// destroying the worker hands each to the release function, so none is lost.
TEST(DpsWorker, MessagesLeftOnADestroyedWorkersQueueAreReleased) {
    ASSERT_NE(pfw_alloc_default_init(), nullptr);
    const uint16_t before = gh_pfw_alloc->liveBlocks;
    // The worker's function returns at once without receiving, so everything posted below stays on
    // the queue.
    ASSERT_EQ(dps_os_CreateWorker(DPS_WORKER_CLIENT, [] {}), 0);
    for (int i = 0; i < 3; ++i) {
        void* record = pfw_malloc(nullptr, 64, __LINE__, "test");
        ASSERT_NE(record, nullptr);
        // The message is the pointer itself, not the 64 bytes it points to, so the block belongs
        // to whoever takes the message off the queue.
        ASSERT_EQ(dps_os_Post(DPS_WORKER_CLIENT, &record, int32_t(sizeof record)), 0);
    }
    // Static because the release function captures nothing.
    static int released = 0;
    released = 0;
    EXPECT_EQ(dps_os_DestroyWorker(DPS_WORKER_CLIENT, [](const void* bytes, uint32_t length) {
                  ASSERT_EQ(length, sizeof(void*));
                  void* record = nullptr;
                  // Copied out with memcpy, as the queued bytes need not be aligned for a pointer.
                  std::memcpy(&record, bytes, sizeof record);
                  pfw_free(nullptr, record);
                  ++released;
              }),
              0);
    EXPECT_EQ(released, 3);
    EXPECT_EQ(gh_pfw_alloc->liveBlocks, before);
    // The worker is gone by now, so a second call answers -1.
    EXPECT_EQ(dps_os_DestroyWorker(DPS_WORKER_CLIENT), -1);
}

}  // namespace dps_worker_test
