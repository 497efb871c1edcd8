// A fresh machine for the settings store: the backup store started, the Varsel RAM windows
// taken, EXTIF initialised over the "/dev/ipcm" double (which initialises the store), the
// IPCM receive task and the release-lock task running; the settings server when asked for.
// The test plays the companion processor: it sees the settings pages sent and answers them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/extif/tests/ipcm_double.h"
#include "app/stg/stg.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"

namespace stgtest {

// The page entries as the companion reads them: {value, state} x 73.
struct Page {
    uint32_t physical = 0;
    std::vector<uint8_t> bytes;
    uint8_t value(int index) const { return bytes[2 * index]; }
    uint8_t state(int index) const { return bytes[2 * index + 1]; }
};

class StgMachine : public ::testing::Test {
protected:
    void SetUp() override { start(true); }
    // The case's tasks stop with its machine: none of them takes the next case's messages.
    void TearDown() override { testkit::end_machine(); }

    // Runs the machine; `server` also starts tsk_stg.
    void start(bool server);
    // Lets every task run until it waits.
    static void settle(double seconds = 0.2);

    // The settings pages sent to the companion so far, oldest first.
    std::vector<Page> pages();
    // Answers the oldest unanswered page with the error byte.
    void acknowledge_page(uint8_t error = 0);
    // The messages of a command the application sent (by its message id and code).
    size_t sent_count(uint32_t message_id, uint16_t code);

    // Effective and user value (187 when the read fails).
    static uint8_t value(int32_t id, int32_t slot = 0);
    // The release-lock factor of the store, as the release-lock task applied it.
    static bool release_locked();

    sys::AttachThread attach_;
    ipcm_test::IpcmDouble* dev_ = nullptr;
    size_t pages_answered_ = 0;
};

// Restarts the store on the same backup store, as a power cycle does: the items are reloaded
// from the non-volatile file and the table is initialised again.
void power_cycle();

// A receiver that records what it was told; returns `result`.
struct Heard {
    int32_t calls = 0;
    StgNotifyView last{};
};
extern Heard g_heard;
extern int32_t g_heard_result;
int32_t hear(const StgNotifyView* record);

}  // namespace stgtest
