// Capture control on a machine of its own: the backup store and settings store started,
// EXTIF over the "/dev/ipcm" double, the release-lock, timer and settings tasks and
// tsk_rec_cam running. The test plays the companion and the screens: it sends companion
// commands and internal commands to mailbox 7, and reads what capture control sent back
// (camera-parameter records on MID_CAM, events to the event manager's mailbox).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/capture/rec_cam.h"
#include "app/capture/rec_cam_shared.h"
#include "app/capture/rec_expo.h"
#include "app/capture/rec_ctrl.h"
#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/evnt/measure/measure.h"
#include "app/extif/extif.h"
#include "app/extif/extif_ipcm.h"
#include "app/extif/tests/ipcm_double.h"
#include "app/stg/stg.h"
#include "app/sys/sys_rl.h"
#include "app/sys/sys_tasks.h"
#include "app/sys/sys_timer.h"
#include "app/sys/tests/sys_task_fixture.h"
#include "platform/bkup/bkup.h"
#include "sim/testkit/testkit.h"

namespace rectest {

class RecCamMachine : public ::testing::Test {
protected:
    void SetUp() override {
        // The event manager's start-up runs again on each machine; the release lock's factors
        // and mask slots end with the machine that took them, the settings store (its hold of
        // the lock among them) too.
        testkit::at_machine_end(evnt_mgr_End);
        testkit::at_machine_end(sys_rl_End);
        testkit::at_machine_end(STG_End);
        testkit::fresh_machine("reccam-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        CMN_Setconf_Param();
        CMN_SchedClockOpen();
        sys_tc_map();
        ASSERT_EQ(Bkup_init(), 0);
        ASSERT_EQ(Bkup_start(), 0);
        systest::take_varsel_windows();
        ipcm_Close();
        ipcm_printf = 0;
        dev_ = &ipcm_test::IpcmDouble::install();
        EXTIF_Init();
        // As the program start does after EXTIF's.
        evnt_mgr_Init();
        STG_Init();
        MEASURE_InitUsageArea();
        systest::run_task(tsk_sys_ipcm);
        ASSERT_TRUE(ipcm_test::wait_until([&] { return dev_->bound_ids().size() == IPCM_PORT_NUM; }));
        systest::run_task(tsk_sys_rl);
        systest::run_task(tsk_sys_timer_mgr);
        systest::run_task(tsk_stg);
        settle();
    }

    // The tasks end with the machine: a case's capture control never serves the next case.
    void TearDown() override { testkit::end_machine(); }

    // Before starting capture control: settings and backup items it reads at start-up.
    // As the mode controller starts it on the camera: records allowed, camera mode 1 (still
    // shooting, state 1).
    void start_capture_control() {
        systest::run_task(tsk_rec_cam);
        settle();
        command(118);
        command(RECCAM_CMD_CTRL_CHANGE, {0, 1});
    }

    static void settle(double seconds = 0.2) { sys::sleep_ns(static_cast<int64_t>(seconds * sys::kNsPerSec)); }

    // A companion command under its host-command index, `data` as the EXTIF layer delivered it.
    static void companion(uint32_t index, const std::vector<uint8_t>& data) {
        uint8_t payload[REC_CAM_CMD_SIZE] = {};
        std::memcpy(payload, data.data(), data.size() < RECCAM_PARAM_SIZE ? data.size() : RECCAM_PARAM_SIZE);
        std::memcpy(payload + RECCAM_PARAM_SIZE, &index, sizeof index);
        ASSERT_EQ(REC_CAM_SendMsg(RECCAM_MSG_EXTIF, payload, sizeof payload), 0);
        settle();
    }

    static void command(uint32_t id, const std::vector<uint8_t>& param = {}) {
        RecCamCmd record{};
        rec_ctrl_ClearCmd(&record);
        record.id = id;
        if (!param.empty()) std::memcpy(record.param, param.data(), param.size());
        ASSERT_EQ(REC_CAM_PostCmd(&record), 0);
        settle();
    }

    // An event-manager event to capture control's notification entry.
    static void event(uint16_t id, const std::vector<uint8_t>& data) {
        uint8_t e[28] = {};
        std::memcpy(e + 2, &id, sizeof id);
        if (!data.empty()) std::memcpy(e + 4, data.data(), data.size());
        ASSERT_EQ(REC_CTRL_SendEventNotifyCb(e), 0);
        settle();
    }

    static uint8_t value(int32_t id, int32_t slot = 0) {
        uint8_t v = STG_NO_VALUE;
        if (STG_GetValue(slot, id, &v) != STG_OK) return STG_NO_VALUE;
        return v;
    }
    static void set(int32_t id, uint8_t v, int32_t mode = STG_MODE_USER) {
        ASSERT_EQ(STG_SetValue(mode, id, v) >= 0, true) << id;
        settle();
    }

    // Data byte 5 of every camera-parameter record of `kind` sent so far, oldest first.
    std::vector<uint8_t> records(uint8_t kind) {
        std::vector<uint8_t> out;
        for (const ipcm_test::SentMessage& m : dev_->sent()) {
            if (m.message_id == IPCM_MID_CAM && m.bytes.size() > REC_CAM_PARAM_DATA_AT &&
                m.bytes[REC_CAM_PARAM_KIND_AT] == kind) {
                out.push_back(m.bytes[REC_CAM_PARAM_DATA_AT]);
            }
        }
        return out;
    }

    // The events capture control sent since the last call: {id, data byte 0}.
    static std::vector<std::pair<uint16_t, uint8_t>> events() {
        std::vector<std::pair<uint16_t, uint8_t>> out;
        EvntMsg m{};
        while (CMN_RcvMbfTmo(EVNT_MGR_MBF, &m, 0) == static_cast<int32_t>(sizeof m)) {

            if (m.source == REC_CTRL_EVENT_ROUTE) out.emplace_back(m.code, m.param[0]);
        }
        return out;
    }

    static std::vector<uint8_t> display() {
        std::vector<uint8_t> record(224, 0xEE);
        EXPECT_EQ(REC_CAM_GetDispCtrlInfo(record.data()), 0);
        return record;
    }

    sys::AttachThread attach_;
    ipcm_test::IpcmDouble* dev_ = nullptr;
};

inline uint32_t u32_of(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, sizeof v);
    return v;
}
inline uint16_t u16_of(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
inline void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4);
    std::memcpy(b.data() + at, &v, sizeof v);
}

}  // namespace rectest
