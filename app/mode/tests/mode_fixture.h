// A fresh machine for the mode engine: EXTIF over the "/dev/ipcm" double with the receive
// task running, the engine at NONE and the start-up sequence at its power-on start. Tests
// drive the engine with hand-made class-1 messages and read state, marks and what went out.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/extif/extif_defs.h"
#include "app/extif/tests/extif_fixture.h"
#include "app/mode/mode_ctrl.h"
#include "app/mode/mode_seq.h"
#include "platform/posix/sched_clock.h"

class ModeMachine : public ExtifMachine {
protected:
    void SetUp() override {
        ExtifMachine::SetUp();
        mode_ctrl_InitState();
        mode_ctrl_InitStartUp();
    }
    // The tasks end with the machine: a case's tasks never serve the next case.
    void TearDown() override {
        ExtifMachine::TearDown();
        testkit::end_machine();
    }

    // {class 1, operation, payload bytes from byte 4}.
    static ModeMsg msg(uint16_t operation, std::vector<uint8_t> payload = {}) {
        ModeMsg m{};
        m.msg_class = MODE_MSG_CLASS_MODE;
        m.operation = operation;
        if (!payload.empty()) std::memcpy(m.payload, payload.data(), std::min(payload.size(), sizeof m.payload));
        return m;
    }
    static void seq(uint16_t operation, std::vector<uint8_t> payload = {}) {
        ModeMsg m = msg(operation, std::move(payload));
        ASSERT_EQ(mode_ctrl_SeqMsg(&m), 0);
    }
    // A service's start report, as MODE_CTRL_NotifyTaskStart posts it.
    static void started(uint8_t module_id) { seq(MODE_OP_TASK_START, {module_id, 0, 0, 0}); }

    static std::pair<uint16_t, uint16_t> state() {
        uint16_t main_state = 0xFFFF, sub_state = 0xFFFF;
        mode_ctrl_GetState(&main_state, &sub_state);
        return {main_state, sub_state};
    }
    static int mark_count(const std::string& text) {
        int n = 0;
        for (const std::string& m : posix::sched_clock_marks()) n += m.find(text) != std::string::npos;
        return n;
    }
    // How many requests of the command went out to the companion.
    int sent_count(uint32_t cmd_id) {
        const ExtifRoute* route = extif_sys_ipcm_FindSlave(cmd_id, EXTIF_KIND_REQ);
        if (route == nullptr) return -1;
        int n = 0;
        for (const ipcm_test::SentMessage& s : dev_->sent()) {
            n += s.message_id == route->message_id && s.code() == route->code;
        }
        return n;
    }
    // The next message on mailbox 6, waited for on virtual time; false when none came.
    static bool next_mode_msg(ModeMsg* out, int* length = nullptr) {
        uint8_t buffer[MODE_MSG_SIZE] = {};
        int32_t got = -1;
        bool came = ipcm_test::wait_until([&] {
            got = CMN_RcvMbfTmo(MODE_CTRL_MBF, buffer, 0);
            return got >= 0;
        }, 2);
        if (length != nullptr) *length = got;
        if (came) std::memcpy(out, buffer, sizeof *out);
        return came;
    }
};
