// EXTIF over the real "/dev/ipcm" to the simulated companion: corehub_drv's messaging core and
// PL320 mailbox driver over the simulated PL320, the companion (variant 1) at its far end, the
// receive task polling the driver's files, and the traffic open as the start-up opens it once
// the companion has answered. A case's link ends with it, so that the next case loads the
// driver afresh.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "app/core/cmn.h"
#include "app/extif/extif.h"
#include "app/extif/extif_ipcm.h"
#include "app/extif/tests/extif_fixture.h"
#include "drivers/corehub/corehub.h"
#include "platform/klib/host.h"
#include "platform/sys/sys.h"
#include "sim/companion/companion.h"
#include "sim/pl320/pl320.h"
#include "sim/testkit/testkit.h"

namespace ipcm_test {

class CompanionLink {
public:
    // On the current machine; the caller wraps it in ASSERT_NO_FATAL_FAILURE.
    void start() {
        CMN_Setconf_Param();
        CMN_SchedClockOpen();
        ipcm_Close();
        klib::set_console_loglevel(0);
        mailbox_ = new sim::pl320::Pl320();
        mailbox_->attach();
        ASSERT_EQ(klib::insmod(KLIB_MODULE(corehub_drv)), 0);
        loaded_ = true;
        sim::Companion::Options options;
        options.variant = 1;
        companion_ = new sim::Companion(*mailbox_, options);
        companion_->start();
        ASSERT_EQ(start_extif(), 0);
        for (int i = 0; i < 100 && m_isPortOpen != 1; ++i) sys::sleep_ns(10 * 1000 * 1000);
        ASSERT_EQ(m_isPortOpen, 1) << "the driver binds every port";
        uint8_t open = 1;
        ASSERT_EQ(extif_SendMsg(EXTIF_KIND_INF, EXTIF_LAYER_MODE, EXTIF_LAYER_IPCM, EXTIF_CMD_ID_NOTIFY_IPCM_TRAFFIC,
                                &open),
                  0);
    }

    // The application's ports, the companion and the driver (its threads stop while the
    // machine runs) end first, then the machine's tasks and the mailbox.
    void end() {
        ipcm_Close();
        delete companion_;
        companion_ = nullptr;
        if (loaded_) {
            EXPECT_EQ(klib::rmmod("corehub_drv"), 0);
        }
        loaded_ = false;
        testkit::end_machine();
        if (mailbox_ != nullptr) mailbox_->detach();
        delete mailbox_;
        mailbox_ = nullptr;
    }

    sim::Companion* companion() const { return companion_; }

private:
    sim::pl320::Pl320* mailbox_ = nullptr;
    sim::Companion* companion_ = nullptr;
    bool loaded_ = false;
};

}  // namespace ipcm_test
