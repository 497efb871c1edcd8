/*
 * Drives the HDMI transmitter and CEC through state machines whose state belongs to one bridge
 * thread. A polling thread watches the hot-plug device and posts changes to it. Interface
 * functions log the call, and those that change the machines post a callback and return; the
 * outcome comes later through a completion kept in the shared State. Transmitter and CEC events
 * arrive at two listeners, which step the machines. Start must come before any posted request, and
 * Stop ends the polling thread, which in turn ends and joins the bridge thread.
 */
#include "connect/hdmibrg/hdmi_bridge.h"

#include <fcntl.h>
#include <poll.h>

#include <atomic>
#include <cstring>

#include "app/extif/extif_ops.h"
#include "app/sys/sys_info.h"
#include "connect/hdmi/hdmi_cec.h"
#include "connect/hdmi/hdmi_log.h"
#include "connect/hdmi/hdmi_tx.h"
#include "platform/bkup/bkup.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

namespace Bridge {

// The 18 bytes not listed are zero. HDMI_BRIDGE_SetGmp can replace all 28, and the new contents
// outlast a stop, because start does not reset them.
uint8_t g_gmp[28] = {0x92, 0x9B, 0x52, 0xF4, 0x8D, 0x72, 0x96, 0x8C, 0xC2, 0x92};
// Cleared only after the thread has been joined, so a non-null value also tells start that an
// earlier run is not yet taken down.
sthread* g_bridge_thread = nullptr;

namespace {

constexpr uint32_t kItemPhysical = 0x212E000;
constexpr uint32_t kItemLogical = 0x212E200;
constexpr uint32_t kItemPolling = 0x1100E00;
constexpr unsigned long kHpdStart = 0xC0084801;
constexpr unsigned long kHpdStop = 0xC0044802;

using Hdmi::event_data;
namespace tx = Hdmi::tx;
namespace cec = Hdmi::cec;

// Created by HDMI_BRIDGE_Start and deleted by HDMI_BRIDGE_Stop. While it is null, log writes
// nothing, so calls made before Start leave no record.
binlog* s_log = nullptr;

void log(uint32_t group, uint32_t phase, uint32_t operation, int32_t value, const void* data = nullptr,
         uint32_t length = 0) {
    if (s_log != nullptr) s_log->write(group, phase, operation, value, data, length);
}

extif_mgr s_default_extif;
backup_mgr s_default_backup;
// The helpers in use. install_helpers does not take ownership, so a replacement must live as long
// as it is installed.
extif_mgr* s_extif = &s_default_extif;
backup_mgr* s_backup = &s_default_backup;

// Bridge state: the bridge thread's, but for the flags the callers write.
struct State {
    // While this is 0, post turns requests away and the bridge loop ends at its next wake-up.
    std::atomic<uint8_t> running{0};
    uint8_t plug = 0;
    uint8_t cec_setting = 0;
    // Not reset by start, so a choice made before it or in an earlier run still holds.
    std::atomic<uint8_t> auto_otp{0};
    uint8_t widetone = 0;
    uint8_t premium = 1;
    // While 1, HDMI_BRIDGE_GetVideoFormat answers with the override pair and does not ask the
    // monitor.
    uint8_t override_valid = 0;
    uint32_t override_format = 10, override_mode = 1;
    uint32_t signal_format = 0, signal_mode = 0;
    uint32_t restriction = 0;
    HdmiBridgeCompletion mute_done = nullptr, audio_done = nullptr, shutdown_done = nullptr;
    // State numbers, all starting at 1. Output: 1 not ready, 2 ready but off, 3 switching on, 4
    // on, 5 switching off, 6 ready lost during a switch, 7 ready again during it. Audio: 1 not
    // muted, 2 muting, 3 muted, 4 unmuting.
    std::atomic<uint32_t> power{1}, output{1}, audio{1}, cec{1};
    sthread* polling = nullptr;
    int stop_pipe[2] = {-1, -1};
};
State s;

// The slot is emptied before the call, so a completion is called once even if the call leads back
// here. The result word lives on this stack: the callee must read the status during the call and
// not keep the pointer.
void complete(HdmiBridgeCompletion* slot, uint32_t operation, uint32_t result) {
    HdmiBridgeCompletion done = *slot;
    *slot = nullptr;
    if (done == nullptr) return;
    uint32_t address = sys::address_word(reinterpret_cast<const void*>(done));
    log(0, PHASE_COMPLETION, operation, int32_t(result), &address, sizeof address);
    const uint32_t word = result;
    done(reinterpret_cast<const uint8_t*>(&word));
}
// The completion is taken by value, so complete clears only this parameter and the slots in State
// stay as they are.
void complete_now(HdmiBridgeCompletion done, uint32_t operation, uint32_t result) { complete(&done, operation, result); }

// ---- the transmitter's adapter ---------------------------------------------------------------------

class hdmi_ext_type : public tx::listener_type {
public:
    void notify(int ok, const event_data* event) override;
    // Returns 1 when both steps worked. If the listener cannot be connected, the transmitter is
    // closed again, so a failure leaves nothing open.
    int open(const Hdmi::Shdmi_write_data& status) {
        if (tx::open(status) == 0) return 0;
        if (tx::connect(this) == 0) {
            tx::close();
            return 0;
        }
        return 1;
    }
    void close() {
        tx::disconnect(this);
        tx::close();
    }
    // The three requests share one busy flag, so the transmitter gets one at a time.
    int guarded_power(uint32_t value) { return guarded(pending_power, value, [](uint32_t v, tx::listener_type* l) { return tx::set_power(v, l); }); }
    int guarded_output(uint32_t mode) { return guarded(pending_output, mode, [](uint32_t v, tx::listener_type* l) { return tx::set_output(v, l); }); }
    int guarded_mute(uint32_t value) { return guarded(pending_mute, value, [](uint32_t v, tx::listener_type* l) { return tx::set_audio_mute(v, l); }); }
    void reset() {
        busy = 0;
        pending_power = pending_output = pending_mute = Pending{};
    }

private:
    struct Pending {
        uint8_t flag = 0;
        uint32_t value = 0;
    };
    // Sends the request if none is running, otherwise keeps it in the slot of its kind. A slot
    // holds one value: with power 0 waiting, a later power 1 replaces it. Both cases return 1. A
    // return of 0 means no event will follow, so a caller with a completion must fail it itself.
    template <typename Call>
    int guarded(Pending& pending, uint32_t value, Call call) {
        if (busy != 0) {
            pending = Pending{1, value};
            return 1;
        }
        busy = 1;
        int r = call(value, this);
        // A request that was not handed over will send no event: the next may go.
        if (r == 0) busy = 0;
        return r;
    }
    uint8_t busy = 0;
    Pending pending_power, pending_output, pending_mute;
    void power_handler(int ok, const event_data& e);
    void output_handler(int ok, const event_data& e);
    void audio_handler(int ok, const event_data& e);
    void sink_handler(int ok, const event_data& e);
    friend void issue_pending();
};
hdmi_ext_type hdmi_ext;

// ---- the CEC adapter ----------------------------------------------------------------------------

uint32_t key_bits(uint8_t code) {
    // Each listed key code has a bit of its own in the first word of the remote call. An unlisted
    // code gives 0, and process still counts it as a held key.
    switch (code) {
        case 0x00: return 0x10000;
        case 0x01: return 0x8000;
        case 0x02: return 0x4000;
        case 0x03: return 0x2000;
        case 0x04: return 0x1000;
        case 0x09: return 0x800;
        case 0x0A: return 0x400;
        case 0x0B: return 0x200;
        case 0x0D: return 0x100;
        case 0x2C: return 0x80;
        case 0x44: return 0x40;
        case 0x45: return 0x20;
        case 0x46: return 0x10;
        case 0x48: return 0x8;
        case 0x49: return 0x4;
        case 0x4B: return 0x2;
        case 0x4C: return 0x1;
        default: return 0;
    }
}
// Gives the fourth word of the remote call. The kind decides which values count: deck value 2
// gives 0x10000, play value 0x24 gives 0x2000. A value not listed for its kind gives 0, which
// notify still sends.
uint32_t deck_play_bits(uint32_t kind, uint32_t value) {
    if (kind == cec::kKindDeck) {
        if (value == 1) return 0x20000;
        if (value == 2) return 0x10000;
        if (value == 3) return 0x8000;
        return 0;
    }
    if (value == 0x24) return 0x2000;
    if (value == 0x25) return 0x800;
    return 0;
}

class cec_ext_type : public cec::listener_type, public cec::event_queue {
public:
    void notify(int ok, const event_data* event) override;
    // Only stores the key; process acts on it. A second set before process replaces the first.
    void set(uint32_t kind, uint8_t value) override {
        key_kind = kind;
        key_code = value;
    }
    // Reduces key events to one press and one release. A repeated press finds held at 1 and sends
    // nothing, and a release without a press is dropped. For code 0x01 the press sends 0x8000 in
    // the first word, and either kind of release sends four zeros.
    void process() override {
        if (key_kind == cec::kKindPressed) {
            if (held != 0) return;
            held = 1;
            const uint32_t words[4] = {key_bits(key_code), 0, 0, 0};
            s_extif->remote(words);
        } else if (key_kind == cec::kKindReleased || key_kind == cec::kKindReleasedAfterRepeat) {
            if (held == 0) return;
            held = 0;
            const uint32_t words[4] = {0, 0, 0, 0};
            s_extif->remote(words);
        }
    }
    // The steps stop at the first failure, and close then undoes all three, including those not
    // reached.
    int open(const Hdmi::cec_device_status& status) {
        if (cec::open(status) == 0 || cec::connect_cec(this) == 0 || cec::connect_event_queue(this) == 0) {
            close();
            return 0;
        }
        return 1;
    }
    void close() {
        cec::disconnect_event_queue(this);
        cec::disconnect_cec(this);
        cec::close();
    }
    int power(uint32_t value) { return cec::set_power(value, this); }
    void reset() {
        key_kind = cec::kKindReleased;
        key_code = 0;
        held = 0;
    }

private:
    uint32_t key_kind = cec::kKindReleased;
    uint8_t key_code = 0;
    uint8_t held = 0;
};
cec_ext_type cec_ext;

// State 0 is sent when unplugged, 2 when plugged with the address still to come, and 1 with the
// address from the sink event. 0xFFFF stands in for the address in the first two.
void send_cec_status(uint8_t state, uint16_t address) {
    const uint32_t word = cec::status_word(state, address);
    cec::set_status(&word, &cec_ext);
}

// ---- the power state machine -----------------------------------------------------------------------

enum class PowerEvent { Plug, Format, Shutdown, Error, Done };

// Power and CEC shut down separately, and the one that ends last calls the completion. If CEC is
// not at 1 yet, cec_power_done does it on finding power at 8.
void shutdown_if_cec_off(uint32_t result) {
    if (s.cec.load() == 1) complete(&s.shutdown_done, 9, result);
}

// Steps the transmitter's power. 1 is at rest, 2 waits for a power request, 3 is the same with a
// newer plug change, 6 waits before a forced off and 7 for that off, 4 and 5 do this for a
// shutdown, and 8 is final until the next start. During a wait, events other than Done only change
// the state. A format change while plugged and powered sends power(0) and enters 7; Done with
// value 0 then sends power(1) and enters 2, and the next Done returns to 1.
void power_machine(PowerEvent ev, int ok = 1, uint32_t v = 0) {
    const uint32_t st = s.power.load();
    auto go = [](uint32_t next) { s.power = next; };
    auto power = [](uint32_t x) { hdmi_ext.guarded_power(x); };
    const bool powered = tx::get_power() == 1;
    switch (st) {
        case 1:
            if (ev == PowerEvent::Plug) power(s.plug), go(2);
            else if (ev == PowerEvent::Format && powered) power(0), go(7);
            else if (ev == PowerEvent::Shutdown) {
                // With power already off there is no event to wait for, so the machine goes to 8
                // at once and req_shutdown checks for the end itself.
                if (powered) power(0), go(5);
                else go(8);
            } else if (ev == PowerEvent::Error) power(0), go(7);
            break;
        case 2:
            if (ev == PowerEvent::Plug) go(3);
            else if (ev == PowerEvent::Format || ev == PowerEvent::Error) go(6);
            else if (ev == PowerEvent::Shutdown) go(4);
            else if (ev == PowerEvent::Done) go(1);
            break;
        case 3:
            if (ev == PowerEvent::Shutdown) go(4);
            else if (ev == PowerEvent::Error) go(6);
            else if (ev == PowerEvent::Done) power(s.plug), go(2);
            break;
        case 4:
            if (ev == PowerEvent::Done) {
                // The request that just ended may have been an on or an off; only a transmitter
                // left on needs one more request.
                if (v == 1) power(0), go(5);
                else {
                    go(8);
                    shutdown_if_cec_off(0);
                }
            }
            break;
        case 5:
            if (ev == PowerEvent::Done) {
                go(8);
                shutdown_if_cec_off(ok != 0 ? 0 : 1);
            }
            break;
        case 6:
            if (ev == PowerEvent::Shutdown) go(4);
            else if (ev == PowerEvent::Done) power(0), go(7);
            break;
        case 7:
            if (ev == PowerEvent::Shutdown) go(4);
            else if (ev == PowerEvent::Error) go(6);
            else if (ev == PowerEvent::Done) {
                // The plug may have changed while power went off, so the result is compared with
                // the present plug. Value 0 with plug 0 comes to rest in 1; value 0 with plug 1
                // powers up again.
                if ((v == 1 ? 1 : 0) == s.plug) go(1);
                else power(s.plug), go(2);
            }
            break;
        default: break;
    }
}

// ---- the output state machine ------------------------------------------------------------------------

void detect(uint32_t flag) { s_extif->detect(flag); }

// The signal of set_hdmi_signal, applied at an unmute; then output on.
int apply_signal_and_output() {
    // The defaults serve format 12 and a signal never set. Formats 14 and 16, which
    // HDMI_BRIDGE_GetVideoFormat picks from mask50, set b; 10 and 14 use output mode 2 and take a
    // from the signal mode. So 14 with mode 2 gives o 2, a 1, b 1, and 16 gives 3, 1, 1.
    uint32_t o = 3, a = 1, b = 0;
    switch (s.signal_format) {
        case 10: o = 2, a = s.signal_mode == 2 ? 1 : 0; break;
        case 14: o = 2, b = 1, a = s.signal_mode == 2 ? 1 : 0; break;
        case 16: b = 1; break;
        default: break;
    }
    // All parameters go in before the output is requested. A refused one returns 0 at once, and
    // req_mute then fails its completion.
    if (tx::set_parameter(1, int32_t(a)) == 0 || tx::set_parameter(2, int32_t(b)) == 0 ||
        tx::set_parameter(6, 0) == 0 || tx::set_parameter(7, 0) == 0)
        return 0;
    // The block is sent before parameter 3 is set to 1; with wide tone off it is not sent.
    if (s.widetone != 0 && tx::set_gmp(4, g_gmp) == 0) return 0;
    if (tx::set_parameter(3, s.widetone != 0 ? 1 : 0) == 0) return 0;
    if (tx::set_parameter(5, s.premium) == 0) return 0;
    return hdmi_ext.guarded_output(o);
}

// Passes a ready change on to detect, except during a switch. In 3, 5 and 7 a loss is only
// remembered as 6, and output_done reports it after calling the completion.
void output_ready(uint32_t v) {
    switch (s.output.load()) {
        case 1:
            if (v == 1) detect(1), s.output = 2;
            break;
        case 2:
        case 4:
            if (v == 0) detect(0), s.output = 1;
            break;
        case 3:
        case 5:
        case 7:
            if (v == 0) s.output = 6;
            break;
        case 6:
            if (v == 1) s.output = 7;
            break;
        default: break;
    }
}

// Takes the same steps as a ready event of 0. When both arrive, the second finds state 1 or 6 and
// changes nothing.
void output_power_off() {
    switch (s.output.load()) {
        case 2:
        case 4: detect(0), s.output = 1; break;
        case 3:
        case 5:
        case 7: s.output = 6; break;
        default: break;
    }
}

void output_done(int ok, uint32_t v) {
    const uint32_t result = ok != 0 ? 0 : 1;
    switch (s.output.load()) {
        case 3:
            // The output counts as on only if the event is ok and its value is not 0; otherwise it
            // falls back to 2 and the completion gets 1.
            if (ok != 0 && v != 0) {
                s.output = 4;
                complete(&s.mute_done, 2, 0);
            } else {
                s.output = 2;
                complete(&s.mute_done, 2, 1);
            }
            break;
        case 5:
            s.output = 2;
            complete(&s.mute_done, 2, result);
            break;
        case 6:
            complete(&s.mute_done, 2, result);
            detect(0);
            s.output = 1;
            break;
        case 7:
            complete(&s.mute_done, 2, result);
            // Ready was lost and came back during the switch, so the application is told of both
            // changes in order. State 2 means the output has to be requested again.
            detect(0);
            detect(1);
            s.output = 2;
            break;
        default: break;
    }
}

// ---- the CEC state machine ---------------------------------------------------------------------------

void cec_power(uint32_t x) { cec_ext.power(x); }

// Only 16 means on. State 1 is off, 2 on, 3 waits for a power request; a change during that wait
// picks 9 or 10 for cec_power_done to correct. On then off from state 1: power(1), 3, then 9; Done
// with 1 sends power(0) and enters 3; Done with 0 ends in 1. In the remaining states only the
// setting is stored, and state 5 uses it for its restart.
void cec_setting(uint32_t value) {
    const uint8_t on = value == 16 ? 1 : 0;
    if (on == s.cec_setting) return;
    s.cec_setting = on;
    switch (s.cec.load()) {
        case 1:
            if (on != 0) cec_power(1), s.cec = 3;
            break;
        case 2:
            if (on == 0) cec_power(0), s.cec = 3;
            break;
        case 3: s.cec = on != 0 ? 10 : 9; break;
        case 9:
            if (on != 0) s.cec = 10;
            break;
        case 10:
            if (on == 0) s.cec = 9;
            break;
        default: break;
    }
}

void inactive_source_and_off() {
    // The message has to go out while CEC still has power, hence the synchronous request ahead of
    // the power-off.
    cec::set_request_sync(cec::kInactiveSource);
    cec_power(0);
    s.cec = 7;
}

// Only a CEC at rest and on can be switched off at once. With a request running, 8 leaves the rest
// to cec_power_done; in 1 there is nothing to switch off.
void cec_shutdown() {
    switch (s.cec.load()) {
        case 2: inactive_source_and_off(); break;
        case 3:
        case 4:
        case 5:
        case 9:
        case 10: s.cec = 8; break;
        default: break;
    }
}

// Restarts CEC: power off, then power to the stored setting. From 2 with the setting on, the
// states are 5, 3 and 2. If a request is running, 4 first waits for its event.
void cec_error() {
    switch (s.cec.load()) {
        case 2: cec_power(0), s.cec = 5; break;
        case 3:
        case 5:
        case 9:
        case 10: s.cec = 4; break;
        default: break;
    }
}

void cec_power_done(uint32_t v) {
    switch (s.cec.load()) {
        case 3:
            if (v == 1) s.cec = 2;
            else {
                // 15 is the unregistered address in CEC, set once power is off.
                cec::set_logical_address(15, &cec_ext);
                s.cec = 1;
            }
            break;
        case 4: cec_power(0), s.cec = 5; break;
        case 5: cec_power(s.cec_setting), s.cec = 3; break;
        case 7:
            s.cec = 1;
            // Counterpart of shutdown_if_cec_off: with power already at 8, CEC is the last to end
            // and calls the completion.
            if (s.power.load() == 8) complete(&s.shutdown_done, 9, 0);
            break;
        case 8: inactive_source_and_off(); break;
        case 9:
            if (v == 1) cec_power(0), s.cec = 3;
            else s.cec = 1;
            break;
        case 10:
            if (v == 0) cec_power(1), s.cec = 3;
            else s.cec = 2;
            break;
        default: break;
    }
}

// ---- listeners ------------------------------------------------------------------------------------

void issue_pending() {
    hdmi_ext_type& h = hdmi_ext;
    if (h.busy != 0) return;
    // Sends at most one waiting request, power before output before audio mute, since a request
    // sent sets busy again. The flag is cleared first, or the same value would go out once more
    // after a later event.
    if (h.pending_power.flag != 0) {
        h.pending_power.flag = 0;
        h.guarded_power(h.pending_power.value);
    } else if (h.pending_output.flag != 0) {
        h.pending_output.flag = 0;
        h.guarded_output(h.pending_output.value);
    } else if (h.pending_mute.flag != 0) {
        h.pending_mute.flag = 0;
        h.guarded_mute(h.pending_mute.value);
    }
}

void hdmi_ext_type::notify(int ok, const event_data* event) {
    const event_data e = *event;
    // The order matters: the ended request frees busy, a waiting request goes out, and only then
    // do the handlers step the machines. A request made by a handler therefore waits behind the
    // one just sent instead of overtaking it.
    if (e.kind == tx::kKindPower || e.kind == tx::kKindOutput || e.kind == tx::kKindAudioMute) busy = 0;
    issue_pending();
    power_handler(ok, e);
    output_handler(ok, e);
    audio_handler(ok, e);
    sink_handler(ok, e);
}

void hdmi_ext_type::power_handler(int ok, const event_data& e) {
    if (e.kind == tx::kKindError) power_machine(PowerEvent::Error);
    else if (e.kind == tx::kKindPower) power_machine(PowerEvent::Done, ok, e.value);
}

void hdmi_ext_type::output_handler(int ok, const event_data& e) {
    if (e.kind == tx::kKindReady) output_ready(e.value);
    else if (e.kind == tx::kKindPower && e.value == 0) output_power_off();
    else if (e.kind == tx::kKindOutput) output_done(ok, e.value);
}

void hdmi_ext_type::audio_handler(int ok, const event_data& e) {
    if (e.kind != tx::kKindAudioMute) return;
    const uint32_t st = s.audio.load();
    if (st != 2 && st != 4) return;
    // The value in the event decides the new state, not the value asked for: 1 is muted, anything
    // else not muted.
    s.audio = e.value == 1 ? 3 : 1;
    complete(&s.audio_done, 5, ok != 0 ? 0 : 1);
}

void hdmi_ext_type::sink_handler(int, const event_data& e) {
    if (e.kind != tx::kKindSink) return;
    const uint16_t address = uint16_t(e.value);
    // The stored address is what bridge_body gives CEC at the next start.
    s_backup->write_physical_address(address);
    send_cec_status(1, address);
}

void cec_ext_type::notify(int ok, const event_data* event) {
    const event_data e = *event;
    switch (e.kind) {
        case cec::kKindError: cec_error(); break;
        case cec::kKindPower: cec_power_done(e.value); break;
        case cec::kKindTv:
            if (e.value == 1 && s.auto_otp.load() != 0) cec::set_request(cec::kOneTouchPlay, this);
            break;
        case cec::kKindDeck:
        case cec::kKindPlay: {
            const uint32_t words[4] = {0, 0, 0, deck_play_bits(e.kind, e.value)};
            s_extif->remote(words);
            break;
        }
        case cec::kKindLogical: s_backup->write_logical_address(uint8_t(e.value)); break;
        case cec::kKindStandby: s_extif->standby(); break;
        default: break;
    }
    (void)ok;
}

// The hot-plug handler, posted by the polling thread.
void hot_plug(uintptr_t plugged, uintptr_t, uintptr_t, uintptr_t) {
    const uint8_t p = plugged != 0 ? 1 : 0;
    // A repeated level must not reach the power machine, where a plug event in state 2 leads to a
    // second power request. The new level is stored before stepping, because the machine reads
    // s.plug.
    if (p == s.plug) return;
    s.plug = p;
    power_machine(PowerEvent::Plug);
    send_cec_status(p != 0 ? 2 : 0, 0xFFFF);
}
void posted_detect(uintptr_t flag, uintptr_t, uintptr_t, uintptr_t) { detect(uint32_t(flag)); }
void nothing(uintptr_t, uintptr_t, uintptr_t, uintptr_t) {}

// ---- threads ---------------------------------------------------------------------------------------

void bridge_body(void*) {
    Hdmi::Shdmi_write_data tx_status{};
    tx_status.source_device = 6;
    char name[16] = {};
    SYS_GetModelName(name);
    // The forced end keeps the name a string whatever the model call wrote. The copy takes the
    // size of product, which must not exceed the 16 bytes of name.
    name[15] = 0;
    std::memcpy(tx_status.product, name, sizeof tx_status.product);
    Hdmi::cec_device_status cec_status{};
    cec_status.polling_cycle_ms = s_backup->read_polling_cycle();
    cec_status.physical_address = s_backup->read_physical_address();
    cec_status.logical_address = s_backup->read_logical_address();
    static constexpr char kOsdName[] = "Digital Camera";
    static_assert(sizeof kOsdName <= sizeof cec_status.osd_name, "the OSD name and its end fit the record");
    std::memcpy(cec_status.osd_name, kOsdName, sizeof kOsdName);
    // Left over from an earlier run, a set busy flag would hold back the first request and a held
    // key would swallow the first press.
    hdmi_ext.reset();
    cec_ext.reset();
    const bool opened = hdmi_ext.open(tx_status) != 0 && cec_ext.open(cec_status) != 0;
    sthread_mark_running(sthread_current());
    if (opened) {
        while (s.running.load() != 0) sthread_run_once(-1);
    }
    // Closed in reverse order of opening, and also after a failed open, so each close must accept
    // a layer that is not open.
    cec_ext.close();
    hdmi_ext.close();
    // Completions the stopped worker failed are posted here: hand them on (their requests
    // are freed by it).
    for (int i = 0; i < 8; ++i) sthread_run_once(0);
}

struct HpdStart {
    uint32_t cycle_ms, count;
};
struct HpdRecord {
    uint32_t level, count;
};

int start_detection(int fd) {
    HpdStart start{100, 3};
    return posix::ioctl(fd, kHpdStart, &start);
}

void polling_body(void*) {
    int hpd = posix::open("/dev/hpd", O_RDWR);
    sthread_mark_running(sthread_current());
    // If detection cannot start, the loop is skipped and the clean-up below ends the bridge thread
    // as well.
    if (hpd >= 0 && start_detection(hpd) != 0) {
        posix::close(hpd);
        hpd = -1;
    }
    if (hpd >= 0) {
        // Gives the application a "not detected" before any plug change. It is posted so that the
        // helper is called on the bridge thread.
        if (g_bridge_thread != nullptr) sthread_post(g_bridge_thread, posted_detect, 0, 0, 0, 0);
        bool stop = false;
        while (!stop) {
            pollfd fds[2] = {{hpd, POLLIN, 0}, {s.stop_pipe[0], POLLIN, 0}};
            int n = posix::poll(fds, 2, 100);
            // After a timeout (0) or a failed poll (-1) there are no events to look at.
            if (n <= 0) continue;
            if ((fds[0].revents & POLLIN) != 0) {
                HpdRecord r{};
                if (posix::read(hpd, &r, sizeof r) == ssize_t(sizeof r) && g_bridge_thread != nullptr)
                    sthread_post(g_bridge_thread, hot_plug, r.level == 1 ? 1 : 0, 0, 0, 0);
            } else if ((fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
                // After a device error, detection is stopped, given 1 ms and started again on the
                // same descriptor.
                posix::ioctl(hpd, kHpdStop, nullptr);
                timespec ms{0, 1000000};
                posix::nanosleep(&ms, nullptr);
                start_detection(hpd);
            }
            if ((fds[1].revents & POLLIN) != 0) {
                uint8_t byte = 0;
                (void)posix::read(s.stop_pipe[0], &byte, 1);
                stop = true;
            } else if ((fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
                stop = true;
            }
        }
        posix::ioctl(hpd, kHpdStop, nullptr);
        posix::close(hpd);
    }
    for (int& fd : s.stop_pipe) {
        if (fd >= 0) posix::close(fd);
        fd = -1;
    }
    // Cleared before the empty callback is posted. The other way round, the bridge thread could
    // wake, still see 1 and wait again, and the join would not return.
    s.running = 0;
    sthread* bridge = g_bridge_thread;
    if (bridge != nullptr) {
        sthread_post(bridge, nothing, 0, 0, 0, 0);
        sthread_join(bridge);
    }
    g_bridge_thread = nullptr;
}

int start(const HdmiBridgeStart* record) {
    if (record == nullptr) return -1;
    // Either pointer still set means an earlier run has not been taken down, and its threads would
    // share this state.
    if (g_bridge_thread != nullptr || s.polling != nullptr) return -1;
    if (sthread_init() != 0) return -1;
    s.mute_done = s.audio_done = s.shutdown_done = nullptr;
    // State is set before the threads are created, since both read it.
    s.running = 1;
    s.restriction = record->restriction;
    s.plug = s.cec_setting = s.widetone = s.override_valid = 0;
    s.premium = 1;
    s.override_format = 10;
    s.override_mode = 1;
    s.signal_format = s.signal_mode = 0;
    s.power = s.output = s.audio = s.cec = 1;
    s.stop_pipe[0] = s.stop_pipe[1] = -1;
    int r = sthread_create(&g_bridge_thread, bridge_body, STHREAD_JOINABLE, nullptr, "HDMI Bridge Thread");
    // The pipe must exist before the polling thread, which waits on its read end from the first
    // poll.
    if (r == 0 && sthread_make_pipe(s.stop_pipe) != 0) r = -1;
    if (r == 0) r = sthread_create(&s.polling, polling_body, STHREAD_JOINABLE, nullptr, "HDMI Polling HPD Thread");
    // Runs on the bridge thread after it has tried to open the adapters. A cec_control of 1
    // becomes 16, the value cec_setting takes as on; anything else becomes 1, which is off.
    if (r == 0 && g_bridge_thread != nullptr &&
        sthread_post(g_bridge_thread, notify_of_ctrl_hdmi_setting, record->cec_control == 1 ? 16 : 1, 0, 0, 0) != 0)
        r = -1;
    if (r == 0) return 0;
    // Once the polling thread exists, the clean-up is its job: woken by the byte, it closes the
    // pipe and joins the bridge thread, so the two steps below find nothing left to do.
    if (s.polling != nullptr) {
        const uint8_t byte = 0;
        if (s.stop_pipe[1] >= 0) (void)posix::write(s.stop_pipe[1], &byte, 1);
        sthread_join(s.polling);
        s.polling = nullptr;
    }
    for (int& fd : s.stop_pipe) {
        if (fd >= 0) posix::close(fd);
        fd = -1;
    }
    if (g_bridge_thread != nullptr) {
        // No polling thread wakes the bridge thread: a posted empty callback does.
        s.running = 0;
        sthread_post(g_bridge_thread, nothing, 0, 0, 0, 0);
        sthread_join(g_bridge_thread);
        g_bridge_thread = nullptr;
    }
    return -1;
}

// Posts to the bridge thread: 0 when posted, 1 when there is none or posting failed.
int32_t post(sthread_post_fn fn, uintptr_t a0 = 0, uintptr_t a1 = 0, uintptr_t a2 = 0) {
    sthread* t = g_bridge_thread;
    // A request turned away here never has its completion called, so the caller must go by the
    // return value.
    if (t == nullptr || s.running.load() == 0) return 1;
    return sthread_post(t, fn, a0, a1, a2, 0) == 0 ? 0 : 1;
}

uintptr_t word_of(HdmiBridgeCompletion c) { return reinterpret_cast<uintptr_t>(c); }
HdmiBridgeCompletion completion_of(uintptr_t w) { return reinterpret_cast<HdmiBridgeCompletion>(w); }

}  // namespace

// ---- helpers ---------------------------------------------------------------------------------------

int32_t extif_mgr::detect(uint32_t flag) { return EXTIF_SYS_NotifyHdmiDetect(flag); }
int32_t extif_mgr::standby() { return EXTIF_SYS_NotifyCecStandby(); }
int32_t extif_mgr::remote(const uint32_t* w) { return EXTIF_SYS_NotifyCecRemocon(w[0], w[1], w[2], w[3]); }

uint16_t backup_mgr::read_physical_address() { return uint16_t(Bkup_read(kItemPhysical)); }
uint8_t backup_mgr::read_logical_address() { return uint8_t(Bkup_read(kItemLogical)); }
int32_t backup_mgr::write_physical_address(uint16_t address) { return Bkup_write(kItemPhysical, address); }
int32_t backup_mgr::write_logical_address(uint8_t address) { return Bkup_write(kItemLogical, address); }
uint16_t backup_mgr::read_polling_cycle() { return uint16_t(Bkup_read(kItemPolling)); }

void install_helpers(extif_mgr* extif, backup_mgr* backup) {
    // Null puts the built-in helper back. The bridge thread reads these plain pointers, so they
    // should change only while it is not running.
    s_extif = extif != nullptr ? extif : &s_default_extif;
    s_backup = backup != nullptr ? backup : &s_default_backup;
}

// The four loads are separate, so a reading taken during a change can mix old and new states.
States states() { return States{s.power.load(), s.output.load(), s.audio.load(), s.cec.load()}; }

// ---- the bridge thread's functions ----------------------------------------------------------------------

void notify_of_ctrl_hdmi_setting(uintptr_t value, uintptr_t, uintptr_t, uintptr_t) { cec_setting(uint32_t(value)); }

void req_mute(uintptr_t kind, uintptr_t completion, uintptr_t, uintptr_t) {
    s.mute_done = completion_of(completion);
    // Kind 2 switches the output on and 1 switches it off. A real change waits in 3 or 5 for
    // output_done, and a request for what already holds gets 0 at once. In the other states, such
    // as 1 (not ready), unmuting fails with 1 and muting reports 0.
    const uint32_t st = s.output.load();
    if (st == 2 && kind == 2) {
        s.output = 3;
        if (apply_signal_and_output() == 0) complete(&s.mute_done, 2, 1);
    } else if (st == 4 && kind == 1) {
        s.output = 5;
        if (hdmi_ext.guarded_output(0) == 0) complete(&s.mute_done, 2, 1);
    } else if ((st == 2 && kind == 1) || (st == 4 && kind == 2)) {
        complete(&s.mute_done, 2, 0);
    } else {
        complete(&s.mute_done, 2, kind == 2 ? 1 : 0);
    }
}

void set_hdmi_signal(uintptr_t format, uintptr_t mode, uintptr_t completion, uintptr_t) {
    // Only stored: apply_signal_and_output uses it at the next unmute, so the completion gets 0
    // right away and an output already on does not change.
    s.signal_format = uint32_t(format);
    s.signal_mode = uint32_t(mode);
    complete_now(completion_of(completion), 4, 0);
}

void req_audio_mute(uintptr_t kind, uintptr_t completion, uintptr_t, uintptr_t) {
    s.audio_done = completion_of(completion);
    const uint32_t st = s.audio.load();
    // While a switch is running nothing is sent; audio_handler calls the stored completion when
    // that switch ends.
    if (st != 1 && st != 3) return;
    int r = 0;
    if (kind == 2) {
        s.audio = 4;
        r = hdmi_ext.guarded_mute(0);
    } else {
        s.audio = 2;
        r = hdmi_ext.guarded_mute(1);
    }
    if (r == 0) complete(&s.audio_done, 5, 1);
}

void req_shutdown(uintptr_t completion, uintptr_t, uintptr_t, uintptr_t) {
    s.shutdown_done = completion_of(completion);
    // Both machines take the shutdown. If neither has anything to switch off, no event will
    // follow, so the check at the end calls the completion; otherwise the last event does.
    cec_shutdown();
    power_machine(PowerEvent::Shutdown);
    if (s.cec.load() == 1 && s.power.load() == 8) complete(&s.shutdown_done, 9, 0);
}

void start_otp(uintptr_t, uintptr_t, uintptr_t, uintptr_t) { cec::set_request(cec::kOneTouchPlay, &cec_ext); }

void req_premium(uintptr_t value, uintptr_t, uintptr_t, uintptr_t) {
    // Any value but 1 is stored as 0. The copy is kept because apply_signal_and_output sends the
    // parameter again at each unmute.
    s.premium = value == 1 ? 1 : 0;
    tx::set_parameter(5, s.premium);
}
void req_widetone(uintptr_t value, uintptr_t, uintptr_t, uintptr_t) {
    s.widetone = value == 1 ? 1 : 0;
    tx::set_parameter(3, s.widetone);
}
void set_gmp(uintptr_t, uintptr_t, uintptr_t, uintptr_t) { tx::set_gmp(4, g_gmp); }

void change_video_format(uintptr_t format, uintptr_t mode, uintptr_t override_format, uintptr_t) {
    // With override_format 0 the old pair stays stored but is no longer used. The format event
    // then makes a powered transmitter go off and, if still plugged, on again.
    if (override_format != 0) {
        s.override_format = uint32_t(format);
        s.override_mode = uint32_t(mode);
    }
    s.override_valid = override_format != 0 ? 1 : 0;
    power_machine(PowerEvent::Format);
}

}  // namespace Bridge

// ---- the function interface -----------------------------------------------------------------------

namespace {

using Bridge::PHASE_CALL;
using Bridge::PHASE_RETURN;

int32_t returned(uint32_t group, uint32_t operation, int32_t result, const void* data = nullptr, uint32_t length = 0) {
    Bridge::log(group, PHASE_RETURN, operation, result, data, length);
    return result;
}
void called(uint32_t group, uint32_t operation, const void* data = nullptr, uint32_t length = 0) {
    Bridge::log(group, PHASE_CALL, operation, 0, data, length);
}

}  // namespace

int32_t HDMI_BRIDGE_Start(const HdmiBridgeStart* record) {
    // An existing log is kept, so a refused second start does not replace the one in use.
    if (Bridge::s_log == nullptr) Bridge::s_log = new Bridge::binlog;
    called(0, 0, record, record != nullptr ? sizeof *record : 0);
    const int r = Bridge::start(record);
    return returned(0, 0, r != 0 ? 1 : 0);
}

int32_t HDMI_BRIDGE_Stop() {
    called(0, 1);
    int32_t r = 1;
    if (Bridge::s.stop_pipe[1] >= 0 && Bridge::g_bridge_thread != nullptr && Bridge::s.polling != nullptr) {
        const uint8_t byte = 0;
        (void)posix::write(Bridge::s.stop_pipe[1], &byte, 1);
        // The polling thread joins the bridge thread before it ends, so after this one join
        // neither is running.
        sthread_join(Bridge::s.polling);
        Bridge::s.polling = nullptr;
        sthread_fini();
        r = 0;
    }
    returned(0, 1, r);
    // Deleted last: returned has just written the result to it, and until the join the bridge
    // thread could write to it through complete.
    delete Bridge::s_log;
    Bridge::s_log = nullptr;
    return r;
}

int32_t HDMI_BRIDGE_ReqMute(const HdmiBridgeMuteReq* record) {
    uint32_t kind = record != nullptr ? record->kind : 0;
    called(0, 2, &kind, sizeof kind);
    if (record == nullptr) return returned(0, 2, 1);
    return returned(0, 2, Bridge::post(Bridge::req_mute, kind, Bridge::word_of(record->completion)));
}

int32_t HDMI_BRIDGE_GetVideoFormat(HdmiBridgeFormat* out) {
    called(0, 3);
    HdmiBridgeFormat answer{12, 2};
    const Bridge::State& s = Bridge::s;
    if (s.override_valid != 0) {
        answer = {s.override_format, s.override_mode};
    } else {
        Hdmi::monitor_status m{};
        // A failed read may have filled part of the record; cleared, it cannot sway the choice.
        if (Hdmi::tx::get_status(&m) == 0) std::memset(&m, 0, sizeof m);
        const uint32_t table1[4] = {12, 16, 10, 14};
        const uint32_t table2[4] = {16, 12, 14, 10};
        // Restriction 2 looks only at mask50, 1 only at mask60, and other values at both, mask60
        // first. Bit 0x4 in either mask beats 0x2: with restriction 0, mask60 0x2 and mask50 0x4,
        // the answer is format 16, mode 2. With no bit found, fallback picks the third entry with
        // mode 1, otherwise the first with mode 2.
        const bool only50 = s.restriction == 2;
        const bool both = s.restriction != 1 && s.restriction != 2;
        const uint32_t* table = only50 ? table2 : table1;
        const uint32_t a = only50 ? m.mask50() : m.mask60();
        const uint32_t b = both ? m.mask50() : 0;
        if ((a & 0x4) != 0) answer = {table[0], 2};
        else if ((b & 0x4) != 0) answer = {table[1], 2};
        else if ((a & 0x2) != 0) answer = {table[2], 1};
        else if ((b & 0x2) != 0) answer = {table[3], 1};
        else if (m.fallback() != 0) answer = {table[2], 1};
        else answer = {table[0], 2};
    }
    if (out != nullptr) *out = answer;
    return returned(0, 3, 0, &answer, sizeof answer);
}

int32_t HDMI_BRIDGE_SetHdmiSignal(const HdmiBridgeSignalReq* record) {
    uint32_t first = 0;
    // The log gets the first four bytes of the signal pointer itself; what it points to is read
    // only after the null check.
    if (record != nullptr) std::memcpy(&first, &record->signal, sizeof first);
    called(0, 4, &first, sizeof first);
    if (record == nullptr || record->signal == nullptr) return returned(0, 4, 1);
    return returned(0, 4, Bridge::post(Bridge::set_hdmi_signal, record->signal->format, record->signal->mode,
                                       Bridge::word_of(record->completion)));
}

int32_t HDMI_BRIDGE_ReqAudioMute(const HdmiBridgeMuteReq* record) {
    uint32_t kind = record != nullptr ? record->kind : 0;
    called(0, 5, &kind, sizeof kind);
    if (record == nullptr) return returned(0, 5, 1);
    return returned(0, 5, Bridge::post(Bridge::req_audio_mute, kind, Bridge::word_of(record->completion)));
}

int32_t HDMI_BRIDGE_ReqWideTone(const uint32_t* value) {
    uint32_t v = value != nullptr ? *value : 0;
    called(0, 6, &v, sizeof v);
    if (value == nullptr) return returned(0, 6, 1);
    return returned(0, 6, Bridge::post(Bridge::req_widetone, v));
}

int32_t HDMI_BRIDGE_SetGmp(const uint8_t* data28) {
    called(0, 7, data28, data28 != nullptr ? 28 : 0);
    // Null keeps the present block and just sends it again.
    if (data28 != nullptr) std::memcpy(Bridge::g_gmp, data28, sizeof Bridge::g_gmp);
    return returned(0, 7, Bridge::post(Bridge::set_gmp));
}

int32_t HDMI_BRIDGE_ReqPremium(const uint32_t* value) {
    uint32_t v = value != nullptr ? *value : 0;
    called(0, 8, &v, sizeof v);
    if (value == nullptr) return returned(0, 8, 1);
    return returned(0, 8, Bridge::post(Bridge::req_premium, v));
}

int32_t HDMI_BRIDGE_ReqShutdown(const HdmiBridgeCompletion* completion) {
    called(0, 9);
    HdmiBridgeCompletion c = completion != nullptr ? *completion : nullptr;
    return returned(0, 9, Bridge::post(Bridge::req_shutdown, Bridge::word_of(c)));
}

int32_t HDMI_BRIDGE_SetAutoOneTouchPlay(const uint8_t* value) {
    uint8_t v = value != nullptr ? *value : 0;
    called(0, 10, &v, sizeof v);
    // Written directly and not posted, so it also takes effect before Start. Only 1 turns it on.
    Bridge::s.auto_otp = v == 1 ? 1 : 0;
    return returned(0, 10, 0);
}

int32_t HDMI_BRIDGE_Get3dSupport(uint32_t* out) {
    called(0, 12);
    Hdmi::monitor_status m{};
    const bool ok = Hdmi::tx::get_status(&m) != 0;
    // A failed read also gives 0 here; the returned 1 tells it apart from a monitor without 3D.
    uint32_t answer = ok && m.dimension() != 0 ? 1 : 0;
    if (out != nullptr) *out = answer;
    return returned(0, 12, ok ? 0 : 1, &answer, sizeof answer);
}

int32_t HDMI_BRIDGE_Set3dMode(const uint32_t* value) {
    uint32_t v = value != nullptr ? *value : 0;
    called(0, 13, &v, sizeof v);
    const int ok = Hdmi::tx::set_3d(v == 1 ? 8 : Hdmi::tx::k3dNone);
    // The caller gets 0 in either case; the outcome of set_3d goes only to the log.
    returned(0, 13, ok != 0 ? 0 : 1);
    return 0;
}

void HDMI_BRIDGE_ChangeVideoFormat(const void* pointer, uint32_t parameter, uint32_t event, uint32_t, uint32_t value) {
    if (pointer != nullptr || parameter != 38 || event != 0x81A0) return;
    // Each row is format, mode and override flag; rows 0 and 7 have flag 0 and so end an override.
    // The mask below keeps the index within 0 to 7: value 9 picks row 1, which forces format 12
    // with mode 2.
    static const uint32_t kFormats[8][3] = {{12, 2, 0}, {12, 2, 1}, {16, 2, 1}, {10, 1, 1},
                                            {14, 1, 1}, {10, 2, 1}, {14, 2, 1}, {12, 2, 0}};
    const uint32_t* f = kFormats[value & 7];
    Bridge::post(Bridge::change_video_format, f[0], f[1], f[2]);
}

int32_t HDMI_BRIDGE_StartOneTouchPlay() {
    called(1, 1);
    return returned(1, 1, Bridge::post(Bridge::start_otp));
}

int32_t HDMI_BRIDGE_NotifyCtrlHdmiSetting(const void* change_record) {
    uint8_t v = 0;
    // The new value is the single byte at offset 12, so the record must hold at least 13 bytes.
    // Failure is reported as -1 here, not 1.
    if (change_record != nullptr) std::memcpy(&v, static_cast<const uint8_t*>(change_record) + 12, 1);
    called(1, 2, &v, sizeof v);
    if (change_record == nullptr) return returned(1, 2, -1);
    return returned(1, 2, Bridge::post(Bridge::notify_of_ctrl_hdmi_setting, v) == 0 ? 0 : -1);
}

int32_t HDMI_BRIDGE_ResetCecAddress() {
    called(1, 0);
    // In CEC, 15 and 0xFFFF mean no address assigned. If the first write fails, the second is not
    // tried. Only the stored values change here; bridge_body reads them at the next start.
    const bool failed = Bridge::s_backup->write_logical_address(15) < 0 ||
                        Bridge::s_backup->write_physical_address(0xFFFF) < 0;
    return returned(1, 0, failed ? 1 : 0);
}

int32_t HDMI_BRIDGE_SetDevice() { return -1; }
int32_t HDMI_BRIDGE_Reserved() { return -1; }
