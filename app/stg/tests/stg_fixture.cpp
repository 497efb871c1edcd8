#include "app/stg/tests/stg_fixture.h"

#include <cstring>

#include "app/core/cmn.h"
#include "app/extif/extif.h"
#include "app/sys/sys_rl.h"
#include "app/sys/sys_rtc.h"
#include "app/sys/sys_tasks.h"
#include "app/sys/tests/sys_task_fixture.h"
#include "platform/bkup/bkup.h"
#include "platform/hw/hw.h"
#include "sim/testkit/testkit.h"

namespace stgtest {

namespace {

constexpr uint32_t kSettingInfoMid = 0x4012;
constexpr uint16_t kSettingInfoReq = 0x0000;
constexpr uint16_t kSettingInfoCmp = 0x8000;
constexpr uint32_t kPhysFlag = 0x80000000u;

uint32_t word_at(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
           uint32_t{bytes[at + 3]} << 24;
}

}  // namespace

Heard g_heard;
int32_t g_heard_result = 0;

int32_t hear(const StgNotifyView* record) {
    g_heard.calls++;
    g_heard.last = *record;
    return g_heard_result;
}

void StgMachine::start(bool server) {
    // The store and its server end with the machine: the next one starts them as a power-on.
    testkit::at_machine_end(STG_End);
    testkit::fresh_machine("stg-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    CMN_Setconf_Param();
    CMN_SchedClockOpen();
    sys_tc_map();
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    systest::take_varsel_windows();
    ipcm_Close();
    ipcm_printf = 0;
    dev_ = &ipcm_test::IpcmDouble::install();
    g_heard = Heard{};
    g_heard_result = 0;
    EXTIF_Init();
    ASSERT_EQ(STG_Init(), STG_OK);  // as the program start does after EXTIF's
    systest::run_task(tsk_sys_ipcm);
    ASSERT_TRUE(ipcm_test::wait_until([&] { return dev_->bound_ids().size() == IPCM_PORT_NUM; }));
    uint8_t open = 1;
    ASSERT_EQ(extif_SendMsg(EXTIF_KIND_INF, EXTIF_LAYER_MODE, EXTIF_LAYER_IPCM, EXTIF_CMD_ID_NOTIFY_IPCM_TRAFFIC, &open),
              0);
    systest::run_task(tsk_sys_rl);
    if (server) systest::run_task(tsk_stg);
    settle();
}

void StgMachine::settle(double seconds) { sys::sleep_ns(static_cast<int64_t>(seconds * sys::kNsPerSec)); }

std::vector<Page> StgMachine::pages() {
    std::vector<Page> out;
    for (const ipcm_test::SentMessage& m : dev_->sent()) {
        if (m.message_id != kSettingInfoMid || m.code() != kSettingInfoReq) continue;
        Page p;
        p.physical = word_at(m.bytes, 4) & ~kPhysFlag;
        const auto* bytes = static_cast<const uint8_t*>(hw::ram_ptr(p.physical, 146));
        if (bytes != nullptr) p.bytes.assign(bytes, bytes + 146);
        out.push_back(p);
    }
    return out;
}

void StgMachine::acknowledge_page(uint8_t error) {
    std::vector<uint8_t> m = ipcm_test::message(kSettingInfoCmp, {error});
    extif_sys_ipcm_RecvMsg(kSettingInfoMid, 0, m.data(), static_cast<uint32_t>(m.size()));
    pages_answered_++;
    settle();
}

size_t StgMachine::sent_count(uint32_t message_id, uint16_t code) {
    size_t n = 0;
    for (const ipcm_test::SentMessage& m : dev_->sent()) n += m.message_id == message_id && m.code() == code ? 1 : 0;
    return n;
}

uint8_t StgMachine::value(int32_t id, int32_t slot) {
    uint8_t v = STG_NO_VALUE;
    if (STG_GetValue(slot, id, &v) != STG_OK) return STG_NO_VALUE;
    return v;
}

bool StgMachine::release_locked() { return (SYS_RL_GetSharedStatus() & 0x10) != 0; }

void power_cycle() {
    bkup_host_reload();
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    ASSERT_EQ(STG_Init(), STG_OK);
}

}  // namespace stgtest
