// The media control block: the change of the active card slot. It waits until no capture is
// being written, asks the file server to change the slot and answers the requester.
#include <cstring>

#include "app/mode/mode_local.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "recsrv/src/recstrg/rec_strg.h"

namespace {

// Carries out a change of card slot as a small state machine driven by messages. A change request
// moves the main state to the wanted slot at once, then steps through waiting for the capture end
// and waiting for the file server until the block is steady. Services report back by posting
// messages, so the state moves when Dispatch handles them and not in the services' callbacks. A
// request that arrives during a change is parked and replayed once that change succeeds. Reset has
// to run before the first Dispatch, because an all-zero event reads as a change request.
enum : uint16_t { kSlotNone = 0, kSlotA = 1, kSlotB = 2 };
enum : uint16_t { kMediaIn = 0, kMediaWaitCaptEnd = 1, kWaitChangeSlot = 2, kMediaSteady = 3 };
enum : uint16_t { kEvChangeReq = 0, kEvChangeDone = 1, kEvCaptEnd = 2, kEvNone = 3, kEvSlotInUse = 4 };

constexpr uint32_t kMediaBlogSetState = 0x86000010;

struct MediaEvent {
    uint16_t number;
    uint16_t reserved;
    uint32_t value;
    uint32_t value2;
    uint8_t spare[104];
};
static_assert(sizeof(MediaEvent) == 116, "the media event is a 116-byte record");

struct MediaState {
    uint16_t main_state;
    uint16_t sub_state;
    uint16_t previous;  // the slot state before the change under way
    // Id of the capture-end request now awaited. A completion with another id leaves the state as
    // it is.
    uint32_t capt_end_id;
    // Filled in by the file server through the pointer given to FILE_CTRL_SetMedia, and compared
    // with the id in the completion.
    uint32_t change_id;
    // One place only: a later request during the same change overwrites the earlier one.
    MediaEvent deferred;
    // Filled on entry to the steady state while handle() is still running, and taken by Dispatch
    // after handle() has returned, so a parked request never re-enters handle().
    MediaEvent replay;
    ModeCtrlCallback callback;
};
MediaState s_media;

uint32_t s_request_counter = 0;  // shared with the sequences' requests

void clear(MediaEvent* e) {
    std::memset(e, 0, sizeof *e);
    // Zeroing alone is not enough: number 0 is kEvChangeReq, so a zeroed event would count as a
    // request for slot A.
    e->number = kEvNone;
}
bool empty(const MediaEvent& e) { return e.number == kEvNone; }

// The file server and the requester count slots from 0: A is 0, B is 1. NONE also gives 0.
uint8_t slot_of(uint16_t main_state) { return main_state == kSlotB ? 1 : 0; }

void media_ctrl_SetState(uint16_t main_state, uint16_t sub_state);

void answer() {
    ModeCtrlCallback cb = s_media.callback;
    // Taken out before the call, so one request cannot be answered twice.
    s_media.callback = nullptr;
    mode_ctrl_LeaveWarn(MODE_SECT_MEDIA);
    if (cb == nullptr) return;
    uint8_t record[3] = {1, slot_of(s_media.main_state), 0};
    cb(record);
}

// Completions: posted from the services' threads.
int32_t media_capt_end(uint32_t id) { return mode_ctrl_Post(MODE_MSG_CLASS_MEDIA, kEvCaptEnd, &id, sizeof id); }

void slot_changed(const void* done) {
    if (done == nullptr) return;
    const auto* r = static_cast<const FileCtrlDone*>(done);
    // Id first, failure flag second. media_convert reads the same eight bytes back as value and
    // value2.
    const uint32_t words[2] = {r->id, r->result != 0 ? 1u : 0u};
    mode_ctrl_Post(MODE_MSG_CLASS_MEDIA, kEvChangeDone, words, sizeof words);
}

void media_in_entry() { media_ctrl_SetState(s_media.main_state, kMediaWaitCaptEnd); }

// The id is stored before the request goes out, so a completion that comes back quickly already
// finds it.
void media_capt_end_entry() {
    s_media.capt_end_id = mode_ctrl_NewRequestId();
    RecStrgNotifyReq r{media_capt_end, s_media.capt_end_id};
    REC_STRG_ReqPreOff(&r);
}

void change_slot_entry() {
    FileCtrlDriveReq r{slot_of(s_media.main_state), slot_changed};
    mode_ctrl_EnterCrit(MODE_SECT_MEDIA);
    FILE_CTRL_SetMedia(&r, &s_media.change_id);
}

// With a request parked, the answer is held back: the replay either finds its slot already active
// and answers, or starts the next change.
void media_steady_entry() {
    if (!empty(s_media.deferred)) {
        s_media.replay = s_media.deferred;
        clear(&s_media.deferred);
        return;
    }
    answer();
}

void handle(const MediaEvent& e) {
    uint16_t m = s_media.main_state;
    if (e.number == kEvSlotInUse) {
        // The medium the file server mounted while no change is under way (at a power-on, a wake,
        // a card put in the other slot of a body without the media switch): the block stands at
        // its slot, as a change to it would leave it, with no requester to answer and no section
        // entered. A change under way decides the slot itself.
        if (m != kSlotNone && s_media.sub_state != kMediaSteady) return;
        const uint16_t slot = e.value == 0 ? kSlotA : kSlotB;
        const uint8_t data[4] = {static_cast<uint8_t>(slot), 0, static_cast<uint8_t>(kMediaSteady), 0};
        mode_ctrl_BlogBytes(kMediaBlogSetState, data, sizeof data);
        s_media.main_state = slot;
        s_media.sub_state = kMediaSteady;
        return;
    }
    if (m == kSlotNone) {
        if (e.number != kEvChangeReq) return;
        s_media.previous = kSlotNone;
        media_ctrl_SetState(e.value == 0 ? kSlotA : kSlotB, kMediaIn);
        return;
    }
    switch (s_media.sub_state) {
        case kMediaWaitCaptEnd:
            if (e.number == kEvChangeReq) s_media.deferred = e;
            else if (e.number == kEvCaptEnd && e.value == s_media.capt_end_id) media_ctrl_SetState(m, kWaitChangeSlot);
            break;
        case kWaitChangeSlot:
            if (e.number == kEvChangeReq) {
                s_media.deferred = e;
            } else if (e.number == kEvChangeDone) {
                mode_ctrl_LeaveCrit(MODE_SECT_MEDIA);
                if (e.value != s_media.change_id) break;  // a foreign completion: reported, ignored
                // A failed change ends the request too: the slot stays, the requester hears of
                // it, and the block no longer waits for a completion that will not come.
                if (e.value2 == 0) {
                    media_ctrl_SetState(m, kMediaSteady);
                } else {
                    ModeCtrlCallback cb = s_media.callback;
                    s_media.callback = nullptr;
                    mode_ctrl_LeaveWarn(MODE_SECT_MEDIA);
                    // The main state has named the target since the change began, so a failure
                    // must put the old slot back. For A to B, m is B and previous is A: the block
                    // returns to A steady, and the requester gets {1, 1, 2}, where 1 is the index
                    // of B and the last byte 2 marks the failure.
                    s_media.main_state = s_media.previous;
                    s_media.sub_state = s_media.previous == kSlotNone ? 0 : kMediaSteady;
                    clear(&s_media.deferred);
                    if (cb != nullptr) {
                        uint8_t record[3] = {1, slot_of(m), 2};
                        cb(record);
                    }
                }
            }
            break;
        case kMediaSteady:
            if (e.number != kEvChangeReq) break;
            // A request for the slot already in use is answered at once, without waiting for a
            // capture or calling the file server.
            if ((e.value == 0 ? kSlotA : kSlotB) == m) {
                answer();
            } else {
                s_media.previous = m;
                media_ctrl_SetState(e.value == 0 ? kSlotA : kSlotB, kMediaIn);
            }
            break;
        default: break;
    }
}

void media_convert(const ModeMsg* m, MediaEvent* e) {
    // An operation not listed below leaves kEvNone, which handle() ignores in every state.
    clear(e);
    switch (m->operation) {
        case kEvChangeReq:
            e->number = kEvChangeReq;
            e->value = m->payload[0];
            // The callback lies at byte 8 of the message. It is copied as bytes, so its place
            // there needs no pointer alignment.
            std::memcpy(&s_media.callback, reinterpret_cast<const uint8_t*>(m) + 8, sizeof s_media.callback);
            mode_ctrl_EnterWarn(MODE_SECT_MEDIA);
            break;
        case kEvChangeDone:
            e->number = kEvChangeDone;
            std::memcpy(&e->value, m->payload, 4);
            std::memcpy(&e->value2, m->payload + 4, 4);
            break;
        case kEvCaptEnd:
            e->number = kEvCaptEnd;
            std::memcpy(&e->value, m->payload, 4);
            break;
        case MODE_MEDIA_OP_SLOT_IN_USE:
            e->number = kEvSlotInUse;
            e->value = m->payload[0];
            break;
        default: break;
    }
}

struct MediaRow {
    void (*entry)();
};
// Indexed by sub-state, so the order must follow the values 0 to 3 of the sub-state enum.
constexpr MediaRow kMediaStepRows[4] = {{media_in_entry}, {media_capt_end_entry}, {change_slot_entry}, {media_steady_entry}};

// Entry functions may call this again: a request for B sets B/IN, whose entry sets
// B/WAIT_CAPT_END, whose entry sends the capture-end request, all within one call. The state is
// therefore stored before the entry runs. Setting the current state again is logged but does not
// run its entry.
void media_ctrl_SetState(uint16_t main_state, uint16_t sub_state) {
    const uint8_t data[4] = {static_cast<uint8_t>(main_state), 0, static_cast<uint8_t>(sub_state), 0};
    mode_ctrl_BlogBytes(kMediaBlogSetState, data, sizeof data);
    if (main_state == s_media.main_state && sub_state == s_media.sub_state) return;
    s_media.main_state = main_state;
    s_media.sub_state = sub_state;
    if (main_state != kSlotNone && sub_state < 4 && kMediaStepRows[sub_state].entry != nullptr) kMediaStepRows[sub_state].entry();
}

const char* const kSubNames[4] = {"IN", "WAIT_CAPT_END", "WAIT_CHANGE_SLOT", nullptr};

}  // namespace

// Ids run from 1 to UINT32_MAX and then start at 1 again. Zero is never given out, so it cannot
// match a field that was merely cleared.
uint32_t mode_ctrl_NewRequestId() {
    if (s_request_counter == UINT32_MAX) s_request_counter = 0;
    return ++s_request_counter;
}

void media_ctrl_Reset() {
    s_media = MediaState{};
    // The value-initialised events hold number 0, a change request, and must be marked empty or
    // the first Dispatch would replay one.
    clear(&s_media.deferred);
    clear(&s_media.replay);
}

int32_t media_ctrl_Dispatch(const ModeMsg* message) {
    if (message == nullptr) return 1;
    MediaEvent e;
    media_convert(message, &e);
    handle(e);
    if (!empty(s_media.replay)) {
        // Copied and cleared before it is handled, so the next Dispatch does not run it again.
        MediaEvent replay = s_media.replay;
        clear(&s_media.replay);
        handle(replay);
    }
    return 0;
}

void media_ctrl_GetState(uint16_t* main_state, uint16_t* sub_state) {
    if (main_state != nullptr) *main_state = s_media.main_state;
    if (sub_state != nullptr) *sub_state = s_media.sub_state;
}

// With sub set, the steady state has no name of its own and gives the slot name: A with sub-state
// 3 is "MEDIA_SLOT_A", with sub-state 1 "WAIT_CAPT_END". Values out of range give "---".
const char* media_ctrl_StateName(uint16_t main_state, uint16_t sub_state, bool sub) {
    static const char* const kMain[3] = {"NONE", "MEDIA_SLOT_A", "MEDIA_SLOT_B"};
    if (main_state > kSlotB) return "---";
    if (!sub) return kMain[main_state];
    if (main_state == kSlotNone) return sub_state == 0 ? "NONE" : "---";
    if (sub_state >= 4) return "---";
    return sub_state == kMediaSteady ? kMain[main_state] : kSubNames[sub_state];
}
