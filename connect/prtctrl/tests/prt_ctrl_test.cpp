// Print-connection control: its date texts and status codes, and whole print requests through
// the client to a scripted printer on the still-image connection, on virtual time.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <mutex>
#include <vector>

#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/stg/stg.h"
#include "app/sys/sys_timer.h"
#include "platform/bkup/bkup.h"
#include "connect/dps/dps_client.h"
#include "connect/prtctrl/pb_print.h"
#include "connect/prtctrl/prt_ctrl.h"
#include "connect/ptp/ptp_dsc.h"
#include "connect/usbctrl/usb_ctrl.h"
#include "connect/usbctrl/usb_ctrl_local.h"
#include "platform/sys/sys.h"
#include "platform/usb/ptpt_usb.h"
#include "sim/printer/dps_printer.h"
#include "sim/testkit/testkit.h"

namespace prt_ctrl_test {

// Checks print control at two levels: plain tests call its date, status-code and job-size helpers
// directly, and fixture cases run its task and the timer task on threads of their own. A fixture
// case usually calls connect(), changes the print settings, sends a request and then polls with
// wait_until(), because the work goes on in other threads after the call returns. What print
// control reports lands in the event manager's mailbox, from where drain() moves it into the
// shared record behind `seen`. Events stay in that record until a case clears it, so a case that
// prints repeatedly empties it before the next round.
TEST(PrtCtrlHelpers, DatesArePrintedByTheirKindAndABadDateAsDashes) {
    struct Case {
        uint32_t kind;
        const char* exif;
        const char* printed;
    };
    // Kinds 1 to 3 print the date in three orders, 4 the day with a 12-hour time, 5 the day with a
    // 24-hour time: 13:05 becomes "01:05 PM" under 4 and stays "13:05" under 5. Month 13, year
    // 1899, day 32, hour 24 and an empty text are bad dates, and the dashes keep the layout of the
    // kind, without AM or PM.
    const Case cases[] = {
        {1, "2026:12:16 09:05:00", "2026/12/16"},   {2, "2026:12:16 09:05:00", "DEC/16/2026"},
        {3, "2026:12:16 09:05:00", "16/12/2026"},   {4, "2026:12:16 09:05:00", "16 09:05 AM"},
        {4, "2026:12:16 13:05:00", "16 01:05 PM"},  {5, "2026:12:16 13:05:00", "16 13:05"},
        {2, "2026:13:16 09:05:00", "---/--/----"},  {1, "1899:01:01 00:00:00", "----/--/--"},
        {4, "2026:12:32 09:05:00", "-- --:--"},     {1, "", "----/--/--"},
        {5, "2026:12:16 24:00:00", "-- --:--"},
    };
    for (const Case& c : cases) {
        // prt_ctrl_DateText is given no length, so the buffer must be big enough beforehand; the
        // longest text here takes 11 characters and its terminator.
        char out[25];
        prt_ctrl_DateText(c.kind, c.exif, out);
        EXPECT_STREQ(out, c.printed) << c.kind << " " << c.exif;
    }
}

TEST(PrtCtrlHelpers, PrinterErrorsMapToPrintStatusCodesAndLayoutsToJobSizes) {
    // The first argument decides whether there is an error at all: with 1 the result is 0,
    // although the other four arguments are those that give 10 two rows below.
    EXPECT_EQ(prt_ctrl_StatusCode(1, 2, 2, 1, 4), 0);
    EXPECT_EQ(prt_ctrl_StatusCode(2, 2, 1, 1, 4), 8);
    EXPECT_EQ(prt_ctrl_StatusCode(2, 2, 2, 1, 4), 10);
    EXPECT_EQ(prt_ctrl_StatusCode(3, 2, 1, 1, 4), 9);
    // Only the last argument differs from the row above, 2 instead of 4, and it turns the fatal
    // code 9 into 7; the pair with 6 and 4 further down shows the same split.
    EXPECT_EQ(prt_ctrl_StatusCode(3, 2, 1, 1, 2), 7);
    EXPECT_EQ(prt_ctrl_StatusCode(2, 3, 2, 1, 4), 13);
    EXPECT_EQ(prt_ctrl_StatusCode(2, 3, 3, DPS_STATUS_PRINTING, 4), 12);
    EXPECT_EQ(prt_ctrl_StatusCode(2, 3, 3, DPS_STATUS_PAUSED, 5), 11);
    EXPECT_EQ(prt_ctrl_StatusCode(3, 5, 1, 1, 4), 6);
    EXPECT_EQ(prt_ctrl_StatusCode(3, 5, 1, 1, 2), 4);
    DpsLayoutSet layouts{};
    EXPECT_EQ(prt_ctrl_ImagesPerJob(1, layouts), 500u);
    // With 3 and 6 in the set, a request for 8 gives 498, the largest multiple of 6 that fits in
    // 500 (83 x 6), and not 496, which 8 itself would give (62 x 8).
    dps_SetBit(layouts.bits, 3);
    dps_SetBit(layouts.bits, 6);
    EXPECT_EQ(prt_ctrl_ImagesPerJob(8, layouts), 498u);
    // An empty set leaves the full 500, the same as a request for 1.
    EXPECT_EQ(prt_ctrl_ImagesPerJob(8, DpsLayoutSet{}), 500u);
}

// ---- whole requests --------------------------------------------------------------------------------

struct Seen {
    // Guards `events`. The mutex is not recursive and drain() locks it, so neither drain() nor
    // has_event() may be called while holding it.
    std::mutex lock;
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> events;
    // Raised by the callback that connect() hands over with the printer's capabilities; atomic
    // because the test thread polls it without the lock.
    std::atomic<int> taken{0};
};
// A global, since the callbacks are lambdas without captures and have no other way to the case's
// record. It is valid from SetUp to TearDown.
Seen* seen = nullptr;
PrtCtrlServiceReadyFn prtReady = nullptr;

class PrtCtrlPrint : public ::testing::Test {
protected:
    // The order matters: the machine and its system objects come first, then backup and settings,
    // and the tasks that use them last.
    void SetUp() override {
        testkit::fresh_machine(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ptpt_select_usb(false);  // the printer on the transport's loopback
        CMN_CreateOsalObjects();
        CMN_Setconf_Param();
        ASSERT_EQ(Bkup_init(), 0);
        ASSERT_EQ(Bkup_start(), 0);
        ASSERT_EQ(STG_Init(), STG_OK);
        seen = new Seen;
        start_thread([](void*) -> void* {
            tsk_sys_timer_mgr();
            return nullptr;
        });
        start_thread([](void*) -> void* {
            tsk_prt_ctrl();
            return nullptr;
        });
        int context = 0;
        ASSERT_EQ(ptp_dsc_Start(&context), 0);
        // Gives the new tasks time to start up before a case sends them anything.
        sys::sleep_ns(50000000);
    }
    void TearDown() override {
        // These calls also run for a case that never connected or has already stopped its printer,
        // so they must stand being made without a start, and the printer's stop being made twice.
        printer_.stop();
        DPSC_Stop();
        DPSC_Term();
        ptp_dsc_Stop();
        // The machine's tasks end with the case, and what the application was told goes
        // with them: the next case's tasks start as a power-on finds them.
        testkit::end_machine();
        // Freed only after the machine has ended, because the capabilities callback writes through
        // this pointer.
        delete seen;
        seen = nullptr;
    }
    // Returns void because the ASSERT macros leave with a plain return; a failure here ends this
    // helper, not SetUp. The handle is dropped, as nothing in the fixture joins the thread.
    static void start_thread(void* (*entry)(void*)) {
        sys::ThreadHandle h;
        ASSERT_EQ(sys::thread_create(&h, {}, entry, nullptr), 0);
    }
    // The application's side of the event manager's mailbox: what print control told it.
    void drain() {
        EvntMsg m{};
        // The timeout of 0 makes this a sweep of what is already there: the loop ends at the first
        // call that receives nothing.
        while (CMN_RcvMbfTmo(EVNT_MGR_MBF, &m, 0) > 0) {
            // Messages of other modules are already out of the mailbox here and are thrown away.
            if (m.source != PRT_CTRL_MODULE) continue;
            std::lock_guard<std::mutex> l(seen->lock);
            seen->events.emplace_back(m.code, std::vector<uint8_t>(m.param, m.param + 4));
        }
    }
    // Looks through everything kept so far and removes nothing, so an event once seen is found
    // again by later calls.
    bool has_event(uint16_t code) {
        drain();
        std::lock_guard<std::mutex> l(seen->lock);
        for (auto& e : seen->events) {
            if (e.first == code) return true;
        }
        return false;
    }
    // Checks the condition every 10 ms, 6000 times with the default limit, and sleeps in between
    // so that the tasks can run. The last check after the loop catches a change during the final
    // sleep; a limit below 10 ms leaves just that one check.
    template <typename Pred>
    bool wait_until(Pred pred, uint32_t ms = 60000) {
        for (uint32_t i = 0; i < ms / 10; ++i) {
            if (pred()) return true;
            sys::sleep_ns(10000000);
        }
        return pred();
    }
    // USB connection control opens the class; the print function starts the client with print
    // control's start record, and hands the capabilities back.
    void connect(const sim::PrinterScript& script) {
        ASSERT_EQ(PRT_CTRL_ConnectionEntry(0, nullptr, 0), 0);
        // Print control's task changes the state after the entry call has returned, so the state
        // has to be awaited.
        ASSERT_TRUE(wait_until([] { return prt_ctrl_State() == 1; }));
        UsbCtrlClassStart start = usb_ctrl_ClassStartOf(1);
        ASSERT_NE(start.functionRecord, nullptr);
        auto* record = static_cast<const PrtCtrlStartRecord*>(start.functionRecord);
        // Print control's own callback is kept before the copy's is replaced; the replacement
        // passes the summary on to it and adds a callback that counts in `taken`.
        prtReady = record->serviceReady;
        DpsStartRec copy = record->record;
        copy.serviceReady = [](const DpsCapabilitySummary* summary) -> int32_t {
            return prtReady(summary, [](void*) { ++seen->taken; });
        };
        ASSERT_EQ(DPSC_Init(), 0);
        ASSERT_EQ(DPSC_Start(&copy), 0);
        printer_.start(script);
        // Both conditions are needed before a case may print: a request that finds no print
        // connection is dropped although the call returns 0.
        ASSERT_TRUE(wait_until([] { return seen->taken.load() == 1 && prt_ctrl_State() == 2; }));
    }
    static int32_t next_image(uint32_t, uint32_t later, PrtCtrlImage* out) {
        // The counter outlives the call: `later` 0 sets it back, so that image is file 1 and the
        // following calls give 2, 3 and so on in folder 100.
        static uint16_t file = 0;
        if (later == 0) file = 0;
        *out = PrtCtrlImage{100, ++file};
        return 0;
    }
    static int32_t capture_date(uint32_t, char* out) {
        // Month 13 is deliberate: it makes the date print as dashes. The caller's buffer must hold
        // 19 characters and the terminator.
        std::strcpy(out, "2026:13:16 10:30:00");
        return 0;
    }
    int32_t print(uint32_t count) {
        // The request is a local that is gone when print() returns, while the job runs on.
        PrtCtrlPrintReq req{next_image, capture_date, count, {0, 0}};
        return PRT_CTRL_Print(&req);
    }
    // Declared before printer_, so it is constructed first and destroyed after it.
    sys::AttachThread attach_;
    sim::DpsPrinter printer_;
};

TEST_F(PrtCtrlPrint, APrintRequestWithoutAPrinterIsDroppedAndARequestWithoutImagesRefused) {
    PrtCtrlPrintReq none{next_image, capture_date, 0, {0, 0}};
    EXPECT_EQ(PRT_CTRL_Print(&none), 255);
    EXPECT_EQ(PRT_CTRL_Print(nullptr), 255);
    // The 0 says only that the request was accepted for the task, not that anything will print.
    ASSERT_EQ(print(3), 0);  // no print connection: the task drops it (and its settings, for ASan)
    sys::sleep_ns(100000000);
    EXPECT_EQ(prt_ctrl_State(), 0);
    int answers = 0;
    // The callback cannot capture the local count, so it reaches it through this static pointer,
    // which is set before the first call.
    static int* counter = nullptr;
    counter = &answers;
    auto done = [](int32_t module) -> int32_t {
        if (module == 14) ++*counter;
        return 0;
    };
    EXPECT_EQ(PRT_CTRL_ReqPreOff(done), 0);
    EXPECT_EQ(PRT_CTRL_ReqPreOffCancel(done), 0);
    EXPECT_EQ(PRT_CTRL_ReqOff(done), 0);
    // There is no wait before this check: the three answers must be in by the time the last call
    // returns.
    EXPECT_EQ(answers, 3);
}

TEST_F(PrtCtrlPrint, TwelveHundredImagesGoAsJobsOf500500And200AndTheSettingsFollowThePrinter) {
    sim::PrinterScript script;
    connect(script);
    // The printer's three sizes (bits 1, 2 and 4: values 0 and 2 besides the first entry) and
    // its date print became the settings' choices.
    EXPECT_EQ(STG_GetValueListCount(STG_PARAM_ID_PRINT_PAPER_SIZE), 3);
    EXPECT_EQ(STG_GetValueListCount(STG_PARAM_ID_PRINT_DATE_IMPRINT), 3);
    // Imprint 18 with format 2 puts the month first, so the bad date must appear as "---/--/----",
    // the dashes of kind 2.
    ASSERT_EQ(STG_SetValue(0, STG_PARAM_ID_PRINT_DATE_IMPRINT, 18), 0);
    ASSERT_EQ(STG_SetValue(0, STG_PARAM_ID_DATETIME_FORMAT, 2), 0);
    ASSERT_EQ(print(1200), 0);
    ASSERT_TRUE(wait_until([&] { return has_event(PRT_CTRL_EV_DONE); }, 300000))
        << ::testing::PrintToString(printer_.jobSizes());
    EXPECT_EQ(printer_.jobSizes(), (std::vector<uint32_t>{500, 500, 200}));
    std::vector<uint32_t> files = printer_.jobFiles();
    ASSERT_EQ(files.size(), 1200u);
    // The numbers run on across the job borders: file 501 is the first of the second job. ASSERT
    // stops at the first mismatch instead of reporting hundreds.
    for (uint32_t i = 0; i < 1200; ++i) ASSERT_EQ(files[i], ptp_dsc_EncodeHandle(0, 100, i + 1)) << i;
    // The month 13 went out as dashes in the date kind of setting 163.
    uint32_t dashed = 0;
    for (const std::string& f : printer_.files()) {
        if (f.find("DREQUEST") == std::string::npos) continue;
        std::ifstream in(f);
        std::stringstream text;
        text << in.rdbuf();
        // Moving one character past each hit keeps the search from finding the same tag again.
        for (size_t at = 0; (at = text.str().find("<date>---/--/----</date>", at)) != std::string::npos; ++at) ++dashed;
    }
    EXPECT_EQ(dashed, 1200u);
    EXPECT_FALSE(has_event(PRT_CTRL_EV_ENDED));
    // The task tells the application before its table moves on: the state follows.
    EXPECT_TRUE(wait_until([] { return prt_ctrl_State() == 2; })) << int(prt_ctrl_State());
}

TEST_F(PrtCtrlPrint, TwoPassesPrintTheListTwiceAndThePulledCableEndsAJob) {
    sim::PrinterScript script;
    connect(script);
    ASSERT_EQ(STG_SetValue(0, STG_PARAM_ID_PRINT_QUANTITY, 2), 0);
    ASSERT_EQ(print(3), 0);
    ASSERT_TRUE(wait_until([&] { return has_event(PRT_CTRL_EV_DONE); }, 120000));
    // Both passes went to the printer before the one "all printed".
    EXPECT_EQ(printer_.jobSizes(), (std::vector<uint32_t>{3, 3}));
    {
        std::lock_guard<std::mutex> l(seen->lock);
        int done = 0;
        for (auto& e : seen->events) done += e.first == PRT_CTRL_EV_DONE ? 1 : 0;
        EXPECT_EQ(done, 1);
    }
    // A job the printer does not end, and the cable goes.
    printer_.stop();
    const uint8_t removed[8] = {0, 0, 0x01, 0x30, 0, 0, 0, 0};
    ASSERT_EQ(STG_SetValue(0, STG_PARAM_ID_PRINT_QUANTITY, 1), 0);
    ASSERT_EQ(print(2), 0);
    // The cable may go only once the job is under way, otherwise there would be no job to end.
    ASSERT_TRUE(wait_until([] { return prt_ctrl_State() >= 3; }));
    ASSERT_EQ(PRT_CTRL_SendEventNotifyCb(removed), 0);
    ASSERT_TRUE(wait_until([&] { return has_event(PRT_CTRL_EV_ENDED); }));
    // The "ended" goes out before the task's table moves on to the connected state.
    EXPECT_TRUE(wait_until([] { return prt_ctrl_State() == 2; })) << int(prt_ctrl_State());
}

// A printer's error while it prints reaches the application as a print status code: a
// paper error (errorReason 7301xx) as a warning is 8, its second kind 10; fatal, 9.
TEST_F(PrtCtrlPrint, APrintersErrorWhileItPrintsReachesTheApplicationAsItsStatusCode) {
    struct Case {
        const char* status;
        const char* reason;
        uint8_t code;
    };
    connect(sim::PrinterScript{});
    // The three rows match the helper's results for a first argument of 2 or 3: (2, 2, 2) gives
    // 10, (2, 2, 1) gives 8 and (3, 2, 1) gives 9.
    for (const Case& c : {Case{"72010000", "73010100", 10}, Case{"72010000", "73010000", 8}, Case{"72020000", "73010000", 9}}) {
        SCOPED_TRACE(std::string(c.status) + " " + c.reason);
        printer_.set_job_error(c.status, c.reason);
        {
            std::lock_guard<std::mutex> l(seen->lock);
            // Without this, the previous round's events would satisfy the waits below at once.
            seen->events.clear();
        }
        ASSERT_EQ(print(2), 0);
        ASSERT_TRUE(wait_until([&] {
            // Called before the lock is taken, because it takes the same mutex itself.
            drain();
            std::lock_guard<std::mutex> l(seen->lock);
            for (auto& e : seen->events) {
                if (e.first == PRT_CTRL_EV_STATUS && e.second[0] == c.code) return true;
            }
            return false;
        }));
        // Either ending will do, as the code sent is what is checked here, not how the job
        // finishes after the error.
        ASSERT_TRUE(wait_until([&] { return has_event(PRT_CTRL_EV_DONE) || has_event(PRT_CTRL_EV_ENDED); }));
        ASSERT_TRUE(wait_until([] { return prt_ctrl_State() == 2; }));
    }
}

TEST_F(PrtCtrlPrint, ThePlaybackScreensListGoesToThePrinterAndEndsWithThePrint) {
    sim::PrinterScript script;
    connect(script);
    ASSERT_EQ(STG_SetValue(0, STG_PARAM_ID_PRINT_DATE_IMPRINT, 18), 0);
    ASSERT_EQ(STG_SetValue(0, STG_PARAM_ID_DATETIME_FORMAT, 1), 0);
    // The provider fills the entry for a position and returns the next one, and 0 ends the list:
    // positions 0, 1 and 2 give files 7, 8 and 9, and position 3 returns 0.
    PbPrintStartReq req{[](uint32_t position, PbPrintEntry* out) -> uint32_t {
                            if (position >= 3) return 0;
                            *out = PbPrintEntry{0, 101, uint16_t(7 + position)};
                            return position + 1;
                        },
                        [](char* out, uint32_t length) {
                            std::memset(out, 0, length);
                            std::strncpy(out, "2025:06:30 08:00:00", length);
                        },
                        3};
    ASSERT_EQ(PB_PRINT_Start(&req), 0);
    ASSERT_TRUE(wait_until([&] { return has_event(PRT_CTRL_EV_DONE); }));
    EXPECT_EQ(printer_.jobFiles(), (std::vector<uint32_t>{ptp_dsc_EncodeHandle(0, 101, 7), ptp_dsc_EncodeHandle(0, 101, 8),
                                                          ptp_dsc_EncodeHandle(0, 101, 9)}));
    bool dated = false;
    for (const std::string& f : printer_.files()) {
        std::ifstream in(f);
        std::stringstream text;
        text << in.rdbuf();
        dated = dated || text.str().find("<date>2025/06/30</date>") != std::string::npos;
    }
    EXPECT_TRUE(dated);
    EXPECT_EQ(PB_PRINT_JobCount(), 0u);
}

// A print order of all 999 pictures of a card: playback hands print control every one, and
// the printer gets them in print control's jobs.
TEST_F(PrtCtrlPrint, APlaybackPrintOrderOf999PicturesPrintsEveryOne) {
    sim::PrinterScript script;
    connect(script);
    PbPrintStartReq req{[](uint32_t position, PbPrintEntry* out) -> uint32_t {
                            if (position >= 999) return 0;
                            *out = PbPrintEntry{0, 100, uint16_t(1 + position)};
                            return position + 1;
                        },
                        [](char* out, uint32_t length) { std::memset(out, 0, length); }, 999};
    ASSERT_EQ(PB_PRINT_Start(&req), 0);
    // Playback knows the whole count as soon as the start returns, before print control has split
    // it into jobs.
    EXPECT_EQ(PB_PRINT_JobCount(), 999u);
    ASSERT_TRUE(wait_until([&] { return has_event(PRT_CTRL_EV_DONE); }, 300000))
        << ::testing::PrintToString(printer_.jobSizes());
    EXPECT_EQ(printer_.jobSizes(), (std::vector<uint32_t>{500, 499}));
    std::vector<uint32_t> files = printer_.jobFiles();
    ASSERT_EQ(files.size(), 999u);
    for (uint32_t i = 0; i < 999; ++i) ASSERT_EQ(files[i], ptp_dsc_EncodeHandle(0, 100, i + 1)) << i;
    EXPECT_EQ(PB_PRINT_JobCount(), 0u);
}

// A job print control refuses at once is no job: playback is told so and may print again.
// Before print control's task runs, each request it takes holds one of its two settings
// objects, so the third is refused; once the task has dropped the two (no print connection),
// a print starts again.
TEST(PbPrintRefusal, AJobPrintControlRefusesIsNotHeldAndTheNextPrintStarts) {
    // This test does without the fixture, whose SetUp would start print control's task and so free
    // the settings objects too early.
    sys::AttachThread attach;
    testkit::fresh_machine("pb-print-refusal");
    CMN_CreateOsalObjects();
    CMN_Setconf_Param();
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    ASSERT_EQ(STG_Init(), STG_OK);
    PbPrintStartReq req{[](uint32_t position, PbPrintEntry* out) -> uint32_t {
                            if (position >= 2) return 0;
                            *out = PbPrintEntry{0, 100, uint16_t(1 + position)};
                            return position + 1;
                        },
                        [](char* out, uint32_t length) { std::memset(out, 0, length); }, 2};
    for (int taken = 0; taken < 2; ++taken) {
        ASSERT_EQ(PB_PRINT_Start(&req), 0) << taken;
        EXPECT_EQ(PB_PRINT_JobCount(), 2u);
        // Ends playback's own hold on the job so that the next start is possible; the request
        // already given to print control keeps its settings object.
        PB_PRINT_EndJob();
    }
    EXPECT_EQ(PB_PRINT_Start(&req), 1) << "no settings object is free";
    EXPECT_EQ(PB_PRINT_JobCount(), 0u) << "the refused job is not held";
    PbPrintStartReq nothing = req;
    nothing.next = [](uint32_t, PbPrintEntry*) -> uint32_t { return 0; };
    EXPECT_EQ(PB_PRINT_Start(&nothing), 1) << "a provider without entries";
    EXPECT_EQ(PB_PRINT_JobCount(), 0u);
    sys::ThreadHandle h;
    ASSERT_EQ(sys::thread_create(&h, {}, [](void*) -> void* {
        tsk_prt_ctrl();
        return nullptr;
    }, nullptr), 0);
    bool started = false;
    // Starts are refused until the task has given an object back, so this retries for up to 1 s
    // and stops at the first success.
    for (int i = 0; i < 100 && !started; ++i) {
        sys::sleep_ns(10000000);
        started = PB_PRINT_Start(&req) == 0;
    }
    EXPECT_TRUE(started) << "print control's task gave its settings objects back";
}

TEST_F(PrtCtrlPrint, TheDateImprintSettingChoosesTheDateOrTheDayWithTheTime) {
    struct Case {
        uint8_t imprint;
        uint8_t format;
        const char* printed;
    };
    // Imprint 17 prints the day with the time, in 12 hours for formats 1 and 2 and in 24 for
    // format 3, so 14:07 becomes "02:07 PM" or stays as it is. Imprint 18 prints the date, and the
    // format picks its order.
    const Case cases[] = {
        {17, 1, "<date>30 02:07 PM</date>"}, {17, 2, "<date>30 02:07 PM</date>"}, {17, 3, "<date>30 14:07</date>"},
        {18, 1, "<date>2025/06/30</date>"},  {18, 2, "<date>JUN/30/2025</date>"}, {18, 3, "<date>30/06/2025</date>"},
    };
    sim::PrinterScript script;
    connect(script);
    for (const Case& c : cases) {
        {
            std::lock_guard<std::mutex> l(seen->lock);
            seen->events.clear();
        }
        ASSERT_EQ(STG_SetValue(0, STG_PARAM_ID_PRINT_DATE_IMPRINT, c.imprint), 0);
        ASSERT_EQ(STG_SetValue(0, STG_PARAM_ID_DATETIME_FORMAT, c.format), 0);
        // Brings its own date callback, since the fixture's bad date would print as dashes under
        // any setting.
        PrtCtrlPrintReq req{next_image,
                            [](uint32_t, char* out) -> int32_t {
                                std::strcpy(out, "2025:06:30 14:07:00");
                                return 0;
                            },
                            1,
                            {0, 0}};
        ASSERT_EQ(PRT_CTRL_Print(&req), 0);
        ASSERT_TRUE(wait_until([&] { return has_event(PRT_CTRL_EV_DONE); })) << int(c.imprint) << " " << int(c.format);
        ASSERT_TRUE(wait_until([] { return prt_ctrl_State() == 2; }));
        bool dated = false;
        for (const std::string& f : printer_.files()) {
            std::ifstream in(f);
            std::stringstream text;
            text << in.rdbuf();
            dated = dated || text.str().find(c.printed) != std::string::npos;
        }
        EXPECT_TRUE(dated) << int(c.imprint) << " " << int(c.format) << " " << c.printed;
    }
}

// Global and atomic: the callback cannot capture, and the answers come while the test thread polls
// the count.
std::atomic<int> answered{0};

TEST_F(PrtCtrlPrint, FiveRequestsWaitDuringAJobAndTheSixthIsDropped) {
    sim::PrinterScript script;
    connect(script);
    printer_.stop();  // the job stays requested
    ASSERT_EQ(print(2), 0);
    ASSERT_TRUE(wait_until([] { return prt_ctrl_State() == 3; }));
    answered = 0;
    for (int i = 0; i < 6; ++i) {
        // The call returns 0 for the sixth request too; that it was dropped shows only in the
        // missing answer.
        ASSERT_EQ(PRT_CTRL_Resume([](int32_t module) -> int32_t {
            if (module == 14) ++answered;
            return 0;
        }), 0);
        // Lets the task take each request before the next one is sent.
        sys::sleep_ns(10000000);
    }
    EXPECT_EQ(answered.load(), 0);
    const uint8_t removed[8] = {0, 0, 0x01, 0x30, 0, 0, 0, 0};
    ASSERT_EQ(PRT_CTRL_SendEventNotifyCb(removed), 0);
    ASSERT_TRUE(wait_until([&] { return has_event(PRT_CTRL_EV_ENDED); }));
    ASSERT_TRUE(wait_until([] { return answered.load() == 5; }));
    // Five answers have already been seen; the extra 100 ms would let a sixth show up before the
    // count is checked again.
    sys::sleep_ns(100000000);
    EXPECT_EQ(answered.load(), 5);
}

}  // namespace prt_ctrl_test
