// The application status bits, the application-change bits and the recording-activity
// bits that the event manager keeps for the whole application. Screens, capture control,
// dialogs and the start-up set and clear them from their own threads: each update is one
// atomic read-modify-write of its word, and each changed status bit becomes a status-change
// event on mailbox 5.
#include <atomic>

#include "app/core/cmn.h"
#include "app/evnt/evnt_local.h"

extern const uint16_t APP_STAT_TYPE_TABLE[EVNT_APP_STATUS_BITS] = {
    0x701C, 0x7000, 0x701A, 0x701B, 0x7019, 0x701D, 0x701E,
    0x701F, 0x7020, 0x7021, 0x7022, 0x7023, 0x7024, 0x7025,
};

// Rows: status bits 0-13; columns: event classes 0-9. 0 deliver, 1 hold, 2 drop.
extern const uint8_t APP_STATUS_CTRL_TBL[EVNT_APP_STATUS_BITS][EVNT_CLASS_NUM] = {
    {1, 1, 1, 0, 0, 2, 2, 0, 0, 2},  // 0x0001 capture
    {0, 0, 0, 0, 0, 2, 1, 0, 0, 1},  // 0x0002 start-up, events not open
    {0, 0, 2, 0, 0, 2, 2, 0, 0, 2},  // 0x0004 sensor cleaning
    {0, 0, 0, 0, 2, 2, 2, 0, 0, 2},  // 0x0008
    {0, 0, 1, 0, 0, 2, 2, 0, 0, 2},  // 0x0010 capture processing
    {}, {}, {}, {}, {}, {}, {}, {}, {},
};

namespace {

constexpr uint32_t kBlogAppStatus = 0x82000001;
constexpr uint32_t kBlogAppChange = 0x82000002;
constexpr uint32_t kActForRecMask = 0x3;

std::atomic<uint32_t> s_app_status{EVNT_APP_STATUS_BOOT};
std::atomic<uint16_t> s_app_change{0};
std::atomic<uint32_t> s_act_for_rec{0};

void put_be(uint8_t* p, uint32_t value, int32_t bytes) {
    for (int32_t i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(value >> (8 * (bytes - 1 - i)));
}

void blog(uint32_t code, const uint8_t* data) {
    CmnBlogEventDataArg arg{};
    arg.id = EVNT_MGR_BLOG_ID;
    arg.code = code;
    std::memcpy(arg.data, data, sizeof arg.data);
    CMN_BlogEventData(&arg);
}

// The guard and the set/clear rule the three bit sets share. Returns false when nothing is
// to change: `on` 1 with a bit of the mask already set, `on` 0 with none of them set, or
// another value of `on`. Otherwise stores the new word and gives the old one.
template <typename Word>
bool update(std::atomic<Word>& word, Word mask, uint8_t on, Word* old_value) {
    Word old = word.load();
    for (;;) {
        if (on == 1 && (old & mask) != 0) return false;
        if (on == 0 && (old & mask) == 0) return false;
        if (on != 0 && on != 1) return false;
        Word now = on == 1 ? static_cast<Word>(old | mask) : static_cast<Word>(old & ~mask);
        if (word.compare_exchange_weak(old, now)) break;
    }
    *old_value = old;
    return true;
}

}  // namespace

void EVNT_STAT_SetAppStatus(uint32_t mask, uint8_t on, const char*, int32_t) {
    uint8_t data[9] = {};
    put_be(data, s_app_status.load(), 4);
    put_be(data + 4, mask, 4);
    data[8] = on;
    blog(kBlogAppStatus, data);
    uint32_t old = 0;
    if (!update(s_app_status, mask, on, &old)) return;
    uint32_t now = on == 1 ? old | mask : old & ~mask;
    for (int32_t bit = 0; bit < EVNT_APP_STATUS_BITS; ++bit) {
        uint32_t b = 1u << bit;
        if (((old ^ now) & b) == 0) continue;
        uint8_t value = (now & b) != 0 ? 1 : 0;
        evnt::post(APP_STAT_TYPE_TABLE[bit], &value, 1);
    }
}

uint32_t EVNT_STAT_GetAppStatus() { return s_app_status.load(); }

// Start-up and resume set the word directly: the events of that change are not wanted.
namespace evnt {
void reset_app_status() {
    s_app_status.store(EVNT_APP_STATUS_BOOT);
    s_act_for_rec.store(0);
}
}  // namespace evnt

uint8_t evnt_stat_GetCtrlValue(uint16_t event_class) {
    if (event_class >= EVNT_CLASS_NUM) return 0;
    uint32_t status = s_app_status.load();
    for (int32_t bit = 0; bit < EVNT_APP_STATUS_BITS; ++bit) {
        if ((status & (1u << bit)) != 0) return APP_STATUS_CTRL_TBL[bit][event_class];
    }
    return 0;
}

uint16_t evnt_stat_GetHoldTag(uint16_t event_class) {
    if (event_class >= EVNT_CLASS_NUM) return 0;
    uint32_t status = s_app_status.load();
    for (int32_t bit = 0; bit < EVNT_APP_STATUS_BITS; ++bit) {
        if ((status & (1u << bit)) != 0 && APP_STATUS_CTRL_TBL[bit][event_class] == 1) {
            return static_cast<uint16_t>(1u << bit);
        }
    }
    return 0;
}

void EVNT_MGR_SetAppChangeStatus(uint16_t mask, uint8_t on) {
    uint8_t data[9] = {};
    put_be(data, s_app_change.load(), 2);
    put_be(data + 2, mask, 2);
    data[4] = on;
    blog(kBlogAppChange, data);
    evnt::dbg_value("EVNT_MGR_SetAppChangeStatus type", mask);
    evnt::dbg_value("EVNT_MGR_SetAppChangeStatus stat", on);
    uint16_t old = 0;
    if (!update(s_app_change, mask, on, &old)) return;
    if (on == 0 && (old & ~mask) == 0) evnt::post(EVNT_CMD_APP_CHANGE_END);
}

uint16_t EVNT_MGR_GetAppChangeStatus() { return s_app_change.load(); }

void EVNT_STAT_SetAppActForRec(uint32_t mask, uint8_t on) {
    if (mask > kActForRecMask) return;
    uint32_t old = 0;
    update(s_act_for_rec, mask, on, &old);
}

uint32_t EVNT_STAT_GetAppActForRec() { return s_act_for_rec.load(); }
