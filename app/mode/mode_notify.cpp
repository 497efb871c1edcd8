// The mode receiver's notification entry and the host commands of category 38.
#include <cstring>

#include "app/capture/rec_cam.h"
#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/mode/mode_local.h"
#include "connect/hdmibrg/hdmi_brg.h"

namespace {

// Spreads one incoming event over four translators, which turn the codes they know into messages
// for the sequence, power, list and display blocks. Several translators may react to the same
// code, each reading the data bytes in its own way. A code that a translator does not know counts
// as success, so the next one still gets its turn, while a failed post ends the chain. The second
// half serves host commands: it checks category and code, then calls a handler from a table, which
// writes host memory or passes the request to another module.
struct Event {
    uint16_t source;
    uint16_t code;
    uint8_t d[24];
    // Reads the first four data bytes in native byte order. The copy is needed because d is only
    // guaranteed two-byte alignment.
    uint32_t word() const {
        uint32_t w;
        std::memcpy(&w, d, sizeof w);
        return w;
    }
};

// Each translator posts at most one message; false when that notify_post failed.
bool notify_post(uint16_t msg_class, uint16_t operation, const void* payload = nullptr, uint32_t length = 0) {
    return mode_ctrl_Post(msg_class, operation, payload, length) == 0;
}

// Three translators read this code. With d = {1, 1} the sequences get flag 1, power gets {0, 1}
// and display gets 1. With d = {0, 1} only power posts, and it sends {1, 1}.
constexpr uint16_t kJack = 0x3000;

bool sequence_translator(const Event& e) {
    const uint8_t* d = e.d;
    switch (e.code) {
        case kJack:
            if (d[0] != 1) return true;
            {
                uint8_t flag = d[1] == 1 ? 1 : 0;
                return notify_post(MODE_MSG_CLASS_MODE, MODE_OP_POWER_SOURCE, &flag, 1);
            }
        case 0x7004: return notify_post(MODE_MSG_CLASS_MODE, MODE_OP_EVNT_7004);
        case 0x700A: return notify_post(MODE_MSG_CLASS_MODE, MODE_OP_CONNECTION_KIND, &d[0], 1);
        case 0x7031: {
            // Only the even data bytes are passed on; the odd places are sent as zero.
            uint8_t p[5] = {d[0], 0, d[2], 0, d[4]};
            return notify_post(MODE_MSG_CLASS_MODE, MODE_OP_BATTERY, p, sizeof p);
        }
        case 0x703B:
            // d[2] selects the message, and since four bytes are copied the receiver sees that
            // selector as well.
            if (d[2] == 1) return notify_post(MODE_MSG_CLASS_MODE, MODE_OP_EVNT_CTRL_START_COMP, d, 4);
            if (d[2] == 2) return notify_post(MODE_MSG_CLASS_MODE, MODE_OP_EVNT_CTRL_END_COMP, d, 4);
            return true;
        case 0x7057: return notify_post(MODE_MSG_CLASS_MODE, MODE_OP_EVNT_7057);
        default: return true;
    }
}

bool power_byte(uint16_t operation, uint8_t byte) { return notify_post(MODE_MSG_CLASS_POWER, operation, &byte, 1); }

bool power_translator(const Event& e) {
    const uint8_t* d = e.d;
    switch (e.code) {
        // The sense is turned round: {16, 1} sends 0, and any other second byte sends 1.
        case 0x2000: return d[0] == 16 ? power_byte(3, d[1] != 1) : true;
        case kJack:
            if (d[0] > 1) return true;
            {
                // The first byte is inverted, the second is not: d = {0, 1} becomes {1, 1}.
                uint8_t p[2] = {static_cast<uint8_t>(d[0] == 0 ? 1 : 0), static_cast<uint8_t>(d[1] == 1)};
                return notify_post(MODE_MSG_CLASS_POWER, 4, p, sizeof p);
            }
        case 0x6001:
        case 0x702A:
        case 0x704E:
        case 0x800E: return notify_post(MODE_MSG_CLASS_POWER, 1);
        case 0x7004: return power_byte(6, 0);
        case 0x7005: return power_byte(6, 2);
        case 0x7017: return power_byte(10, 0);
        case 0x701A: case 0x701D: case 0x701E: case 0x701F:
        case 0x7020: case 0x7021: case 0x7022: case 0x7023: {
            // The codes have a gap after 0x701A, so the number comes from the table position and
            // not from a subtraction: 0x7020 stands at index 4 and is sent as 5. The search has no
            // end check, so every case label above must also be in this table.
            static constexpr uint16_t kCodes[8] = {0x701A, 0x701D, 0x701E, 0x701F, 0x7020, 0x7021, 0x7022, 0x7023};
            uint8_t n = 0;
            while (kCodes[n] != e.code) ++n;
            uint8_t p[2] = {static_cast<uint8_t>(n + 1), static_cast<uint8_t>(d[0] == 1)};
            bool ok = notify_post(MODE_MSG_CLASS_POWER, 18, p, sizeof p);
            // Asked for whether or not the post worked; the return value tells only of the post.
            if (e.code == 0x7020) REC_CAM_ReqCmd53();
            return ok;
        }
        case 0x7026: return power_byte(0, 1);
        case 0x7027: return power_byte(0, 0);
        case 0x7033: return power_byte(5, d[0] == 1);
        case 0x7036: return power_byte(20, d[0] == 1);
        case 0x703C: return power_byte(6, 1);
        // Inverted, unlike its neighbours: a data byte of 0 sends 1.
        case 0x7043: return power_byte(8, d[0] == 0);
        case 0x7052: return power_byte(22, d[0] == 1);
        case 0x8000: return power_byte(9, 1);
        case 0x8001: {
            // Operation 9 comes in two lengths: a single byte from 0x8000, 0x8028 and 0x8029, and
            // three bytes here, with the first byte 0.
            uint8_t p[3] = {0, static_cast<uint8_t>(d[0] == 1), static_cast<uint8_t>(d[1] == 1)};
            return notify_post(MODE_MSG_CLASS_POWER, 9, p, sizeof p);
        }
        // Any nonzero byte counts as set here, where most of the other flags need exactly 1.
        case 0x8003: return power_byte(2, d[0] != 0);
        case 0x800D: return power_byte(11, d[0] == 1);
        case 0x8026: return power_byte(12, 0);
        case 0x8028: return e.word() != 0 ? power_byte(9, 0) : true;
        case 0x8029: return power_byte(9, 0);
        default: return true;
    }
}

bool memory_translator(const Event& e) {
    if (e.code != 0x700B) return true;
    uint32_t word = e.word();
    return notify_post(MODE_MSG_CLASS_LIST, 0, &word, sizeof word);
}

bool display_translator(const Event& e) {
    const uint8_t* d = e.d;
    switch (e.code) {
        case 0x0000:
            // Of the events with code 0, only the one whose first word is 4 concerns the display.
            if (e.word() != 4) return true;
            {
                ModeMfc15fpsReq r{nullptr};
                return MODE_CTRL_ReqMfc15fps(&r) == 0;
            }
        case kJack:
            if (d[0] != 1) return true;
            return notify_post(MODE_MSG_CLASS_DISPLAY, 24, &d[1], 1);
        case 0x7032:
            // The level is kept at once, in the event manager's thread; single bytes, no lock.
            display_ctrl_Backlight(0)->level_auto = d[0];
            return display_ctrl_IsViewfinder() ? true : notify_post(MODE_MSG_CLASS_DISPLAY, 14, &d[0], 1);
        case 0x7060:
            // Mirror of 0x7032: the level is stored whichever display is in use, but the message
            // goes out only while the viewfinder is the active one.
            display_ctrl_Backlight(1)->level_auto = d[0];
            return display_ctrl_IsViewfinder() ? notify_post(MODE_MSG_CLASS_DISPLAY, 14, &d[0], 1) : true;
        case 0x8022: return notify_post(MODE_MSG_CLASS_DISPLAY, 16);
        case 0x8027: {
            uint32_t word = e.word();
            return notify_post(MODE_MSG_CLASS_DISPLAY, 25, &word, sizeof word);
        }
        default: return true;
    }
}

// ---- host commands ------------------------------------------------------------------------------------

constexpr uint32_t kCategory = 38;
constexpr uint32_t kHostCleared = 0x51;

uint8_t* notify_host_ram() { return pRam_VarselAddr_L_0; }

// Without host memory the write is dropped silently, so callers need no check of their own.
void host_set(uint32_t offset, uint8_t value) {
    if (notify_host_ram() != nullptr) notify_host_ram()[offset] = value;
}

void hdmi_plug(uint8_t state) { mode_ctrl_SendEvnt(EVNT_CODE_HDMI, &state, 1); }

void forced_output(uint32_t kind) {
    // A nonzero busy byte blocks every kind, not only kind 0, which sets it.
    if (notify_host_ram() != nullptr && notify_host_ram()[MODE_HOST_FORCED_BUSY] != 0) return;
    switch (kind) {
        case 0: {
            const uint8_t value = 0;
            // An accepted request marks host memory busy with 255; a refused one clears the
            // request byte and leaves busy at 0, so the host can try again.
            if (MODE_CTRL_ReqForcedOut(&value) != 0) host_set(MODE_HOST_FORCED_REQUEST, 0);
            else host_set(MODE_HOST_FORCED_BUSY, 255);
            break;
        }
        case 3:
            // Sends two events in a row, state 1 and then state 0.
            hdmi_plug(1);
            hdmi_plug(0);
            break;
        case 5: HDMI_BRG_HostCmd(nullptr, kCategory, 0x81A0, 3, 0); break;
        case 7: HDMI_BRG_HostCmd(nullptr, kCategory, 0x81A0, 1, 0); break;
        case 9: HDMI_BRG_HostCmd(nullptr, kCategory, 0x81A0, 4, 0); break;
        case 11: HDMI_BRG_HostCmd(nullptr, kCategory, 0x81A0, 2, 0); break;
        default: break;
    }
}

using HostHandler = void (*)(uint32_t arg1, uint32_t arg2);

void host_apo_enable(uint32_t arg1, uint32_t) { host_set(MODE_HOST_APO_ENABLE, static_cast<uint8_t>(arg1)); }
// Serves both 0x8041 and 0x8042, and acts only on argument 1.
void host_apo_fire(uint32_t arg1, uint32_t) {
    if (arg1 == 1) power_ctrl_FireApoTimeout();
}
void host_forced(uint32_t arg1, uint32_t) { forced_output(arg1); }
void host_clear(uint32_t, uint32_t) { host_set(kHostCleared, 0); }

// Codes 0x8040..0x805F; empty rows do nothing.
constexpr HostHandler kHostTable[32] = {
    host_apo_enable, host_apo_fire, host_apo_fire, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr,         nullptr,       nullptr,       nullptr, nullptr, nullptr, nullptr, nullptr,
    host_forced,     host_clear,    nullptr,       nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr,         nullptr,       nullptr,       nullptr, nullptr, nullptr, nullptr, nullptr,
};

}  // namespace

// The event must have 28 readable bytes: two 16-bit fields and 24 data bytes. The translators run
// in a fixed order and the first failure returns 1. Messages already posted by earlier translators
// are not taken back, so a 1 can follow a partly delivered event.
int32_t MODE_CTRL_SendEventNotifyCb(const uint8_t* event) {
    if (event == nullptr) return 1;
    Event e;
    std::memcpy(&e, event, sizeof e);
    if (!sequence_translator(e)) return 1;
    if (!power_translator(e)) return 1;
    if (!memory_translator(e)) return 1;
    if (!display_translator(e)) return 1;
    return 0;
}

void MODE_CTRL_HostCmd(void* context, uint32_t category, uint32_t code, uint32_t arg1, uint32_t arg2) {
    // The code range matches the 32 rows of the table, so the subtraction below cannot leave it:
    // 0x8050 gives row 16, host_forced.
    if (context != nullptr || category != kCategory || code < 0x8040 || code > 0x805F) return;
    HostHandler handler = kHostTable[code - 0x8040];
    if (handler != nullptr) handler(arg1, arg2);
}

void MODE_CTRL_HostCmdAccy(void* context, uint32_t category, uint32_t code, uint32_t arg1, uint8_t* answer) {
    // Both accessory commands need argument 0; with any other value the answer buffer is not
    // touched.
    if (context != nullptr || category != kCategory || arg1 != 0) return;
    if (code == 0x8141) mode_ctrl_AccyExistCheck(answer);
    else if (code == 0x8140) mode_ctrl_AccyUpdateStart(answer);
}

// Adapts the host's memory-style call: the page is the category, the address the code, the data
// byte the first argument and the size the second. The result is 0 even when the command was
// ignored.
int32_t MODE_CTRL_VarselCb(uint8_t, uint8_t page, uint16_t addr, uint32_t size, uint8_t data, uint8_t*) {
    MODE_CTRL_HostCmd(nullptr, page, addr, data, size);
    return 0;
}

int32_t MODE_CTRL_VarselAccyCb(uint8_t, uint8_t page, uint16_t addr, uint32_t, uint8_t data, uint8_t* memory) {
    MODE_CTRL_HostCmdAccy(nullptr, page, addr, data, memory);
    return 0;
}
