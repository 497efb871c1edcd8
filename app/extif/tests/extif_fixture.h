// A fresh machine with the "/dev/ipcm" double, EXTIF initialised and the IPCM receive task
// running with every port bound.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/core/cmn.h"
#include "app/extif/extif.h"
#include "app/extif/extif_ipcm.h"
#include "app/extif/tests/ipcm_double.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"

namespace ipcm_test {

// EXTIF initialised and its receive task (tsk_sys_ipcm) started on a thread of the current
// machine: 0, or the error number of the thread's start.
inline int start_extif() {
    EXTIF_Init();
    sys::ThreadHandle h;
    return sys::thread_create(&h, {}, [](void*) -> void* {
        tsk_sys_ipcm();
        return nullptr;
    }, nullptr);
}

}  // namespace ipcm_test

class ExtifMachine : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("extif-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        CMN_Setconf_Param();
        CMN_SchedClockOpen();
        ipcm_Close();
        ipcm_printf = 0;
        dev_ = &ipcm_test::IpcmDouble::install();
        ASSERT_EQ(ipcm_test::start_extif(), 0);
        ASSERT_TRUE(ipcm_test::wait_until([&] { return dev_->bound_ids().size() == IPCM_PORT_NUM; }));
    }

    // The receive task and whatever a case started end with the case's machine: none of them
    // waits on into the next case.
    void TearDown() override { testkit::end_machine(); }

    // Opens the traffic as the start-up sequence does once the companion has answered.
    void open_traffic() {
        uint8_t open = 1;
        ASSERT_EQ(extif_SendMsg(EXTIF_KIND_INF, EXTIF_LAYER_MODE, EXTIF_LAYER_IPCM, EXTIF_CMD_ID_NOTIFY_IPCM_TRAFFIC,
                                &open),
                  0);
    }

    // The receive entry, as the port handlers call it, for a message of the companion.
    static int32_t receive(uint32_t message_id, uint16_t code, std::vector<uint8_t> payload = {}) {
        std::vector<uint8_t> m = ipcm_test::message(code, std::move(payload));
        return extif_sys_ipcm_RecvMsg(message_id, 0, m.data(), static_cast<uint32_t>(m.size()));
    }

    sys::AttachThread attach_;
    ipcm_test::IpcmDouble* dev_ = nullptr;
};
