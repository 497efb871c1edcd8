// What the dialog module's files share: its one state record, the payload accessors of the
// request record, the slot of a factor and the scene-event post.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include "app/core/app_log.h"
#include "app/ui/dlg.h"
#include "platform/bytes/byte_order.h"

// The dialog module's log name.
constexpr uint16_t kDlgLog = APP_LOG_MODULE_DLG;
// Scene events the dialog screens answer: draw the request, redraw the shown one.
constexpr uint32_t kDlgSceneDrawRequest = 11201;
constexpr uint32_t kDlgSceneRedraw = 11202;
// The guide setting and its value while the guides show.
constexpr uint32_t kDlgSettingGuide = 168;
constexpr uint8_t kDlgGuideOn = 16;

// Factor bits in the order every priority walk scans them.
constexpr uint32_t kDlgFactorOrder[] = {0x1,    0x2,    0x4,    0x8,    0x10,    0x100,   0x200,   0x400,
                                        0x800,  0x1000, 0x2000, 0x4000, 0x8000, 0x10000, 0x20000, 0x40000};

// Slot indexes of DlgSlots.
enum DlgSlotIndex : uint32_t {
    DLG_SLOT_NORMAL,
    DLG_SLOT_ERR,
    DLG_SLOT_RELLOCK,
    DLG_SLOT_USB,
    DLG_SLOT_CARDERR,
    DLG_SLOT_MEDIAERR,
    DLG_SLOT_MEDIAWARNING,
    DLG_SLOT_PRINTERR,
    DLG_SLOT_PRINTWARNING,
    DLG_SLOT_PRINTNORMAL,
    DLG_SLOT_FNGUIDE,
    DLG_SLOT_INVGUIDE,
};

// The slot of one factor bit; -1 for a bit without a slot.
int32_t dlg_SlotOfFactor(uint32_t factor);
// The log name of a slot ("normal", "err", ...).
const char* dlg_SlotName(uint32_t slot);

struct DlgModule {
    // ---- requests (6.120) ----
    uint32_t factor = 0;
    DlgSlots slots{};
    DlgSlots capt_slots{};
    uint32_t capt_pending = 0;
    DlgReqData current{DLGKIND_DIALOG, DLG_ID_NONE, 0, {}};
    DlgShown shown{0, DLG_ID_NONE, 0};
    std::atomic<uint32_t> state{DLG_STATE_IDLE};
    char debug_text[DLG_DEBUG_TEXT_MAX + 1] = {};
    char folder_name[DLG_FOLDER_NAME_SIZE + 1] = {};
    uint16_t last_id = DLG_ID_NONE;
    uint32_t last_from = 0;
    uint32_t last_erase = 0;
    uint32_t rlook = 0;
    uint8_t boot_keys = 0;
    QvEngineContext* context = nullptr;
    // ---- listener (6.121) ----
    uint32_t answer = 2;
    DlgCursor cursor{};
    DlgCursor dial_cursor{};
    uint32_t pending_event = 0;  // 3302 or 3801 held while a dialog is drawn
    bool pending_must = false;   // set by 3302: a later 3801 does not replace it
    std::atomic<uint32_t> mpr_requested{0};
    uint32_t error_history = 0;
    // The timer: number 0 none; the sequence count goes with every start.
    std::atomic<uint8_t> timer_number{0};
    std::atomic<uint8_t> timer_sequence{0};
    uint8_t format_progress = 0;
    std::atomic<int32_t> format_result{0};
    // ---- display-adjustment notice ----
    DlgNotice notice{3, DLG_ID_NONE, 8};
    DlgNotice saved{3, DLG_ID_NONE, 8};
    DlgPending pending_view{-1, 3, 8};
};

DlgModule& dlg_Module();

// Posts a scene event through the application's current context (or the one set for tests).
int32_t dlg_Post(uint32_t event);

// Payload fields at their offsets in the 24-byte record (8 is the first payload byte).
inline void dlg_Put8(DlgReqData* r, uint32_t offset, uint8_t v) { r->payload[offset - 8] = v; }
inline void dlg_Put16(DlgReqData* r, uint32_t offset, uint16_t v) { ByteOrder_WriteLE16(&r->payload[offset - 8], v); }
inline void dlg_Put32(DlgReqData* r, uint32_t offset, uint32_t v) { ByteOrder_WriteLE32(&r->payload[offset - 8], v); }
inline uint8_t dlg_Get8(const DlgReqData* r, uint32_t offset) { return r->payload[offset - 8]; }
inline uint16_t dlg_Get16(const DlgReqData* r, uint32_t offset) {
    return static_cast<uint16_t>(ByteOrder_ReadLE16(&r->payload[offset - 8]));
}
inline uint32_t dlg_Get32(const DlgReqData* r, uint32_t offset) { return ByteOrder_ReadLE32(&r->payload[offset - 8]); }

// The module's text buffers a payload points at: the host address in payload bytes 8-15 (the
// camera's 32-bit word 8, widened: the record never leaves the process).
void dlg_PutText(DlgReqData* r, const char* text);
const char* dlg_GetText(const DlgReqData* r);

// Makes the request current: copied, and the display-adjustment notice updated.
void dlg_SetCurrent(const DlgReqData* request);
// The priority test of a factor just switched on: 0 the request wins, 1 it waits.
int32_t dlg_PriorityTest(uint32_t factor);
// Switches factors on (off 0) or off (off 1) through the application's factor switch.
void dlg_SwitchFactor(uint32_t bits, uint32_t off);
// The hide judgement: 1 when it brought up a waiting dialog, 0 when the dialog really closes,
// -1 for a factor without a slot.
int32_t evth_dlg_JudgeHide();
// The notice update of a request that became current.
void dlg_NoticeOnCurrent(const DlgReqData* request);
// The notice pass to the OSD display adjustment on each view draw and clear.
void dlg_NoticeOnDraw();
void dlg_NoticeOnClear();
// Whether the shown kind-0 dialog is one of the ids whose request sets the notice.
bool dlg_SetsNotice(uint16_t dialog_id);
// The APO notice of the current request: application operation 28747 with its value.
void dlg_SendApoNotice();
// The view's request {0, 23, 0, event}: 0, 1 refused ("view_SendRequest err").
int32_t dlg_ViewRequest(uint32_t view_event);
// The UI string of an id, widened to a terminated UTF-16 buffer of `units` (511 at most).
