// The mode task's control blocks on a fresh machine, run as the task runs them: the test's
// thread receives from mailbox 6 and hands each message to its block. The far ends answer
// at once: every request to the companion gets its completion (the mode switch echoes its
// kind; a test may set another payload or none), the event manager's controller change is
// answered with success, its off request completed, and the event-manager messages are kept
// for the test. The settings server's task runs, for the pre-off and off steps.
#pragma once

#include <array>
#include <map>
#include <set>
#include <vector>

#include "app/capture/rec_shoot.h"
#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/mode/mode_local.h"
#include "app/mode/tests/mode_fixture.h"
#include "app/sys/tests/sys_task_fixture.h"
#include "app/stg/stg.h"
#include "app/sys/sys_timer.h"
#include "connect/usbctrl/usb_ctrl_local.h"
#include "mprsrv/src/cmn/mprsrv_srv.h"
#include "platform/bkup/bkup.h"

using EvntBytes = std::array<uint8_t, EVNT_MGR_MSG_SIZE>;

class ModeRun : public ModeMachine {
protected:

    void SetUp() override {
        ModeMachine::SetUp();
        answers_got().clear();  // the answers of the case before
        ASSERT_EQ(Bkup_init(), 0);
        ASSERT_EQ(Bkup_start(), 0);
        STG_Init();
        display_ctrl_Reset();
        power_ctrl_Init();
        media_ctrl_Reset();
        thermal_ctrl_Init();
        // The media server as its task's start leaves it: no USB entered, no answer awaited.
        mprsrv_ResetPower();
        // Capture control as its task's start leaves it: no countdown, its gate open.
        rec_shoot_PowerOn();
        mode_ctrl_ClearFactors();  // a power-on from cold: every off factor 0
        systest::take_varsel_windows();
        sys::ThreadHandle h;
        ASSERT_EQ(sys::thread_create(&h, {}, [](void*) -> void* {
            tsk_stg();
            return nullptr;
        }, nullptr), 0);
        // Until it waits on its mailbox: a short test must not end while the task still
        // writes its start into the machine's logs.
        ASSERT_TRUE(ipcm_test::wait_until([] { return mark_count("tsk_stg") == 1; }));
        sys::sleep_ns(1000000);
    }

    void TearDown() override {
        sys_timer_EndTaskForTest();
        ModeMachine::TearDown();
    }

    // The timer manager's task, for the tests whose timers must expire. Its start clears every
    // timer, so timers are started only once it waits for its first tick.
    void start_timers() {
        sys::ThreadHandle h;
        ASSERT_EQ(sys::thread_create(&h, {}, [](void*) -> void* {
            tsk_sys_timer_mgr();
            return nullptr;
        }, nullptr), 0);
        ASSERT_TRUE(ipcm_test::wait_until([] { return mark_count("tsk_sys_timer_mgr") == 1; }));
        sys::sleep_ns(1000000);
    }

    static uint32_t cmd_of(const ipcm_test::SentMessage& m) {
        for (const ExtifRoute& r : EXTIF_SLAVE_ROUTES) {
            if (r.message_id == m.message_id && r.code == m.code()) return r.cmd_id;
        }
        return EXTIF_CMD_ID_NUM;
    }

    static const ExtifRoute* answer_route(uint32_t cmd_id) {
        for (const ExtifRoute& r : EXTIF_MASTER_ROUTES) {
            if (r.cmd_id == cmd_id && r.kind != EXTIF_KIND_INF) return &r;
        }
        return nullptr;
    }

    // The requests of one command sent so far, with their payloads (from byte 4).
    std::vector<std::vector<uint8_t>> sent_payloads(uint32_t cmd_id) {
        std::vector<std::vector<uint8_t>> out;
        for (const ipcm_test::SentMessage& m : dev_->sent()) {
            if (cmd_of(m) == cmd_id) out.emplace_back(m.bytes.begin() + 4, m.bytes.end());
        }
        return out;
    }
    std::vector<uint32_t> sent_commands() {
        std::vector<uint32_t> out;
        for (const ipcm_test::SentMessage& m : dev_->sent()) out.push_back(cmd_of(m));
        return out;
    }

    void answer_requests() {
        std::vector<ipcm_test::SentMessage> sent = dev_->sent();
        for (; answered_ < sent.size(); ++answered_) {
            const ipcm_test::SentMessage& m = sent[answered_];
            uint32_t cmd = cmd_of(m);
            const ExtifRoute* route = answer_route(cmd);
            if (route == nullptr || silent_.count(cmd) != 0) continue;
            std::vector<uint8_t> payload(16, 0);
            if (cmd == EXTIF_CMD_ID_SWITCH_MODE) payload[0] = m.bytes[4];
            auto it = answers_.find(cmd);
            if (it != answers_.end()) payload = it->second;
            receive(route->message_id, route->code, payload);
        }
    }

    // The event manager's end: keeps what arrives and answers the controller change.
    void serve_event_manager() {
        alignas(8) uint8_t buffer[64];
        while (CMN_RcvMbfTmo(EVNT_MGR_MBF, buffer, 0) == EVNT_MGR_MSG_SIZE) {
            EvntBytes m;
            std::memcpy(m.data(), buffer, m.size());
            evnt_.push_back(m);
            uint16_t code = static_cast<uint16_t>(m[2] | m[3] << 8);
            if (code == EVNT_CMD_OFF) {
                // The event manager's off: its timers stop, then the completion it carries.
                EvntMgrCallback callback = nullptr;
                std::memcpy(&callback, m.data() + 4, sizeof callback);
                if (callback != nullptr) callback(EVNT_MGR_MODULE_NO);
                continue;
            }
            if (code != 0x703A || !answer_ctrl_change_) continue;
            EvntBytes answer{};
            answer[2] = 0x3B;
            answer[3] = 0x70;
            answer[4] = m[4];
            answer[5] = m[5];
            answer[6] = m[6] == 0 ? 1 : 2;
            answer[7] = ctrl_change_result_;
            MODE_CTRL_SendEventNotifyCb(answer.data());
        }
    }

    // USB connection control's part: its connect and disconnect requests are done at once.
    static void answer_usb_control() {
        UsbCtrlMsg m{};
        while (CMN_RcvMbfTmo(USB_CTRL_MBF, &m, 0) > 0) {
            if (m.event != USB_EV_CONNECT && m.event != USB_EV_DISCONNECT) continue;
            UsbCtrlCompletion done = nullptr;
            std::memcpy(&done, m.data, sizeof done);
            const uint32_t result = 0;
            if (done != nullptr) done(&result);
        }
    }

    // One pass: answers, the event manager, then every message waiting on mailbox 6.
    bool pump_once() {
        answer_usb_control();
        answer_requests();
        serve_event_manager();
        bool any = false;
        alignas(ModeMsg) uint8_t buffer[MODE_MSG_SIZE];
        while (CMN_RcvMbfTmo(MODE_CTRL_MBF, buffer, 0) == MODE_MSG_SIZE) {
            ModeMsg m;
            std::memcpy(&m, buffer, sizeof m);
            mode_ctrl_HandleMsg(&m);
            any = true;
            answer_requests();
            serve_event_manager();
        }
        return any;
    }

    // Until nothing moves for a few passes (letting the other threads run between them).
    void pump() {
        int quiet = 0;
        for (int i = 0; i < 2000 && quiet < 5; ++i) {
            bool moved = pump_once();
            quiet = moved ? 0 : quiet + 1;
            sys::sleep_ns(1000000);
        }
    }

    // Pumps while `seconds` of machine time pass.
    void pump_for(double seconds) {
        int64_t until = sys::monotonic_ns() + static_cast<int64_t>(seconds * 1e9);
        while (sys::monotonic_ns() < until) {
            pump_once();
            sys::sleep_ns(10000000);
        }
        pump();
    }

    // An application-change request whose answer the test keeps.
    static int32_t keep_answer(uint8_t* record) {
        answers_got().push_back({record[0], record[1], record[2]});
        return 0;
    }
    static std::vector<std::array<uint8_t, 3>>& answers_got() {
        static std::vector<std::array<uint8_t, 3>> v;
        return v;
    }
    static int32_t ask(uint8_t application, uint8_t end_factor = 0, uint8_t timer = 0) {
        ModeAppChangeReq r{application, end_factor, timer, keep_answer};
        return MODE_CTRL_ReqAppChange(&r);
    }

    // The start-up up to OFF/OFF with the three awaited services reported.
    void boot_to_off() {
        mode_ctrl_InitState();
        mode_ctrl_InitStartUp();
        ModeMsg start = msg(MODE_OP_START);
        mode_ctrl_HandleMsg(&start);
        ModeMsg disp{};
        disp.msg_class = MODE_MSG_CLASS_DISPLAY;
        disp.operation = MODE_DISP_OP_START;
        mode_ctrl_HandleMsg(&disp);
        for (uint32_t id : {24u, 25u, 26u}) MODE_CTRL_NotifyTaskStart(id);
        pump();
        ASSERT_EQ(state(), std::make_pair(MODE_MAIN_OFF, MODE_SUB_OFF_OFF));
    }

    // Boots and enters an application: the steady step of its main state.
    void boot_into(uint8_t application) {
        boot_to_off();
        ASSERT_EQ(ask(application), 0);
        pump();
    }

    std::vector<uint16_t> evnt_codes() {
        std::vector<uint16_t> out;
        for (const EvntBytes& m : evnt_) out.push_back(static_cast<uint16_t>(m[2] | m[3] << 8));
        return out;
    }

    size_t answered_ = 0;
    std::map<uint32_t, std::vector<uint8_t>> answers_;
    std::set<uint32_t> silent_;
    std::vector<EvntBytes> evnt_;
    bool answer_ctrl_change_ = true;
    uint8_t ctrl_change_result_ = 1;
};
