// Service requests of the mode sequences and their completions.
#include "app/mode/mode_req.h"

#include <cstdio>
#include <cstring>

#include "app/capture/rec_cam.h"
#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/extif/extif_ops.h"
#include "app/mode/mode_ctrl.h"
#include "app/mode/mode_local.h"
#include "app/mode/mode_seq.h"
#include "app/stg/stg.h"
#include "app/sys/sys_gps.h"
#include "app/sys/sys_haif.h"
#include "app/sys/sys_info.h"
#include "app/sys/sys_level.h"
#include "app/sys/sys_sound.h"
#include "connect/hdmibrg/hdmi_brg.h"
#include "connect/prtctrl/prt_ctrl.h"
#include "connect/usbctrl/usb_ctrl.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "fs/fsys/fsys.h"
#include "mprsrv/src/cmn/mprsrv.h"
#include "platform/bkup/bkup.h"
#include "recsrv/src/recstrg/rec_strg.h"

namespace {

// Touched by task 0 (MODE_CTRL_ReqBackupStart) before the mode task starts, then only by
// the mode task.
bool s_backup_initialised = false;
bool s_backup_started = false;

// Holds the id of the latest mass-storage request, start or stop alike; a new request overwrites
// it. The completions carry an id too, so the two can be compared.
uint32_t s_media_request_id = 0;
// Counts the timers that were really started, not those still running: stopping one does not lower
// it. As a byte it wraps from 255 to 0.
uint8_t s_shut_timer_count = 0;

// Posts {class 1, operation, bytes}; 0, or 10 when the req_post failed.
int32_t req_post(uint16_t operation, const void* bytes = nullptr, uint32_t length = 0) {
    return mode_ctrl_Post(MODE_MSG_CLASS_MODE, operation, bytes, length);
}

int32_t post_word(uint16_t operation, uint32_t word) { return req_post(operation, &word, sizeof word); }

int32_t post_two_words(uint16_t operation, uint32_t first, uint32_t second) {
    const uint32_t words[2] = {first, second};
    return req_post(operation, words, sizeof words);
}

// The module number is cut to 16 bits, so this message has a two-byte payload where post_word
// sends four.
int32_t post_module(uint16_t operation, int32_t module) {
    const auto id = static_cast<uint16_t>(module);
    return req_post(operation, &id, sizeof id);
}

// Brings the services' various error codes down to 1, so the sequences see only 0 or 1.
int32_t accepted(int32_t result) { return result == 0 ? 0 : 1; }

void mark(const char* name, const char* what) {
    char text[40];
    std::snprintf(text, sizeof text, "%s %s", name, what);
    CMN_SchedClockMark(text);
}

// ---- completions --------------------------------------------------------------------------------

int32_t preoff_done(int32_t module) { return post_module(MODE_OP_PREOFF_COMP, module); }

// The payload is the module, low byte first, and then a flag that is 0 here. Module 0x1A01 would
// be sent as 01 1A 00.
int32_t off_done(int32_t module) {
    const uint8_t payload[3] = {static_cast<uint8_t>(module), static_cast<uint8_t>(module >> 8), 0};
    return req_post(MODE_OP_OFF_COMP, payload, sizeof payload);
}

// Same layout and operation as off_done, but the third byte carries the low eight bits of the
// service's flag.
int32_t mpr_off_done(int32_t module, uint32_t flag) {
    const uint8_t payload[3] = {static_cast<uint8_t>(module), static_cast<uint8_t>(module >> 8),
                                static_cast<uint8_t>(flag)};
    return req_post(MODE_OP_OFF_COMP, payload, sizeof payload);
}

// The bridge's completion passes a record instead of a module number, so the module is filled in
// here.
int32_t hdmi_off_done(const uint8_t*) { return off_done(MODE_MODULE_HDMI); }
int32_t rec_strg_off_done(int32_t module) { return off_done(module); }

// Posts the module as a full word, unlike the two-byte pre-off message, so the receiver has to
// read four bytes.
int32_t resume_done(int32_t module) {
    char text[24];
    std::snprintf(text, sizeof text, "Resume %d", static_cast<int>(module));
    CMN_SchedClockMark(text);
    return post_word(MODE_OP_TASK_START, static_cast<uint32_t>(module));
}

// A completion without a record posts nothing, since there would be no id to match it with.
void media_start_done(const void* done) {
    if (done != nullptr) post_word(MODE_OP_MEDIA_START_COMP, static_cast<const FileCtrlDone*>(done)->id);
}
void media_stop_done(const void* done) {
    if (done != nullptr) post_word(MODE_OP_MEDIA_STOP_COMP, static_cast<const FileCtrlDone*>(done)->id);
}
int32_t mpr_start_done(uint32_t flag) { return post_word(MODE_OP_MPR_START_COMP, flag); }
int32_t mpr_stop_done(uint32_t flag) { return post_word(MODE_OP_MPR_STOP_COMP, flag); }

constexpr uint32_t kCacheStopAlsoOk = 16;

void cache_start_done(const void* done) {
    if (done == nullptr) return;
    const auto* r = static_cast<const FileCtrlDone*>(done);
    post_two_words(MODE_OP_CACHE_START_COMP, r->id, r->result != 0 ? 1 : 0);
}
void cache_stop_done(const void* done) {
    if (done == nullptr) return;
    const auto* r = static_cast<const FileCtrlDone*>(done);
    // A stop that ends with result 16 is reported as a success; for a start the same result is a
    // failure.
    bool failed = r->result != 0 && r->result != kCacheStopAlsoOk;
    post_two_words(MODE_OP_CACHE_STOP_COMP, r->id, failed ? 1 : 0);
}

int32_t usb_started(const uint32_t* result) {
    // A missing result counts as a failure and is still posted, so the sequence hears of the end
    // either way.
    const uint8_t failure = result == nullptr || *result != 0 ? 1 : 0;
    return req_post(MODE_OP_USB_START_COMP, &failure, 1) == 0 ? 0 : 2;
}
int32_t usb_stopped(const uint32_t* result) {
    const uint8_t failure = result == nullptr || *result != 0 ? 1 : 0;
    return req_post(MODE_OP_USB_STOP_COMP, &failure, 1) == 0 ? 0 : 2;
}

// Same shape as the media block's capture-end callback, but posted to the mode class, so the two
// waits do not take each other's completions.
int32_t req_capt_end(uint32_t id) { return post_word(MODE_OP_CAPT_END, id); }

int32_t mute_done(uint8_t* record) {
    if (record == nullptr) return 1;
    // Only the fourth byte of the record goes on, so the record must have at least four.
    return req_post(MODE_OP_MUTE_CTRL_COMP, &record[3], 1) == 0 ? 0 : 2;
}

int32_t backup_done(int32_t error, uint32_t) {
    // Only negative values are errors; a positive result is reported as success.
    return post_word(MODE_OP_BACKUP_COMP, error < 0 ? 1 : 0);
}

int32_t shut_timer_done(uint8_t number) {
    // The timer hands over only its number. The count is added as it stands at expiry, not as it
    // was when the timer was started.
    const uint8_t payload[2] = {number, s_shut_timer_count};
    return req_post(MODE_OP_SHUT_TIMER, payload, sizeof payload);
}

// The pre-off, off and resume requests: a service's name for its marks and its call.
struct PreOffCallRow {
    const char* name;
    int32_t (*call)();
};

// The event manager's completions take its module id unsigned; its requests cannot fail.
int32_t evnt_preoff_done(uint32_t module) { return preoff_done(static_cast<int32_t>(module)); }
int32_t evnt_off_done(uint32_t module) { return off_done(static_cast<int32_t>(module)); }
int32_t evnt_resume_done(uint32_t module) { return resume_done(static_cast<int32_t>(module)); }

// The request returns nothing, so a fixed 0 gives it the signature the table needs.
int32_t preoff_evnt() {
    EVNT_MGR_ReqPreOff(evnt_preoff_done);
    return 0;
}
int32_t preoff_rec_cam() { return REC_CAM_ReqPreOff(preoff_done); }
int32_t preoff_play() { return PLAY_ReqPreOff(preoff_done); }
int32_t preoff_stg() { return STG_PreOffReq(preoff_done); }
int32_t preoff_mpr() { return MPRSRV_ReqPreOff(preoff_done); }
int32_t preoff_prt() { return PRT_CTRL_ReqPreOff(preoff_done); }
int32_t preoff_file() {
    file_ctrl_PowerOffNotify(preoff_done);
    return 0;
}
int32_t preoff_level() { return LEVEL_ReqPreOff(preoff_done); }
int32_t preoff_gps() { return GPS_ReqPreOff(preoff_done); }

// The calls are made in this order. The file service takes part in this round, but its off and
// resume requests are sent by functions of their own.
const PreOffCallRow kPreOffRows[] = {
    {"evnt", preoff_evnt}, {"recC", preoff_rec_cam}, {"play", preoff_play}, {"stg", preoff_stg},
    {"mpr", preoff_mpr},   {"prt", preoff_prt},      {"file", preoff_file}, {"level", preoff_level},
    {"gps", preoff_gps},
};

int32_t off_evnt() {
    EVNT_MGR_ReqOff(evnt_off_done);
    return 0;
}
int32_t off_rec_cam() { return REC_CAM_ReqOff(off_done); }
int32_t off_play() { return PLAY_ReqOff(off_done); }
int32_t off_stg() { return STG_OffReq(off_done); }
// This service's completion has an extra flag, hence its own handler in place of off_done.
int32_t off_mpr() { return MPRSRV_ReqOff(mpr_off_done); }
int32_t off_prt() { return PRT_CTRL_ReqOff(off_done); }
int32_t off_rec_strg() { return REC_STRG_ReqOff(rec_strg_off_done); }
int32_t off_hdmi() { return HDMI_BRG_ReqShutdown(hdmi_off_done); }
int32_t off_level() { return LEVEL_ReqOff(off_done); }
int32_t off_gps() { return GPS_ReqOff(off_done); }

// The file service is left out on purpose of this table: mode_ctrl_ReqFileOff asks for it in a
// separate step.
const PreOffCallRow kReqOffRows[] = {
    {"evnt", off_evnt}, {"recC", off_rec_cam},  {"play", off_play}, {"stg", off_stg},     {"mpr", off_mpr},
    {"prt", off_prt},   {"recS", off_rec_strg}, {"HDMI", off_hdmi}, {"level", off_level}, {"gps", off_gps},
};

int32_t res_stg() { return STG_ResumeReq(resume_done); }
int32_t res_evnt() {
    EVNT_MGR_ReqAppResume(evnt_resume_done);
    return 0;
}
int32_t res_rec_cam() { return REC_CAM_Resume(resume_done); }
int32_t res_mpr() { return MPRSRV_ReqResume(resume_done); }
int32_t res_level() { return LEVEL_ReqResume(resume_done); }
int32_t res_gps() { return GPS_ReqResume(resume_done); }

// Settings come first and the event manager second. The file service is resumed separately by
// mode_ctrl_ReqFileResume.
const PreOffCallRow kResumeRows[] = {
    {"stg", res_stg}, {"evnt", res_evnt}, {"recC", res_rec_cam}, {"mpr", res_mpr}, {"level", res_level},
    {"gps", res_gps},
};

}  // namespace

int32_t mode_ctrl_ReqIpcmOpen() {
    CMN_SchedClockMark("IPCM Open Req.");
    // EXTIF builds the message before the call returns: the record may live here.
    ExtifReqHead request{0, mode_ctrl_CbIpcmOpenComp};
    return accepted(EXTIF_MODE_CheckIpcmTraffic(&request));
}

int32_t mode_ctrl_CbIpcmOpenComp(void* data, uint32_t, ExtifCmdDesc*) {
    if (data == nullptr) return 1;
    uint8_t flag = *static_cast<const uint8_t*>(data);
    if (flag > 1) return 1;  // neither open nor closed: not a link-check answer
    // EXTIF is told of the link state before the message is posted, so it already knows it when
    // the sequence goes on.
    EXTIF_MODE_NotifyIpcmTraffic(flag);
    return req_post(MODE_OP_IPCM_OPEN_COMP, &flag, 1);
}

int32_t mode_ctrl_ReqHaifOpen() {
    CMN_SchedClockMark("HAIF Open Req.");
    uint32_t value = 0;
    return accepted(EXTIF_MODE_HaifStart(&value));
}

int32_t mode_ctrl_ReqBootKey() {
    CMN_SchedClockMark("BootKey Req.");
    ExtifReqHead request{0, mode_ctrl_CbBootKeyComp};
    return accepted(EXTIF_MODE_BootKeyStatus(&request));
}

// The answer's content is not looked at; its arrival alone is what the sequence is told.
int32_t mode_ctrl_CbBootKeyComp(void*, uint32_t, ExtifCmdDesc*) { return req_post(MODE_OP_BOOT_KEY_COMP); }

int32_t mode_ctrl_ReqMediaCheckStart(uint8_t parameter) {
    // Zeroed first, so the data bytes after the parameter are defined.
    ExtifCb8Req request{};
    request.data[0] = parameter;
    request.callback = mode_ctrl_CbMediaCheckStartComp;
    return accepted(EXTIF_MODE_MediaCheckStart(&request));
}

int32_t mode_ctrl_CbMediaCheckStartComp(void*, uint32_t, ExtifCmdDesc*) {
    return req_post(MODE_OP_MEDIA_CHECK_START_COMP);
}

constexpr uint32_t kLensRequestWord = 0x501;
constexpr uint8_t kLensKindMax = 2;

int32_t mode_ctrl_ReqLensVersion() {
    ExtifReqHead request{kLensRequestWord, mode_ctrl_CbLensVersionComp};
    return accepted(EXTIF_MODE_LensCurrentVersion(&request));
}

int32_t mode_ctrl_CbLensVersionComp(void* data, uint32_t, ExtifCmdDesc*) {
    if (data == nullptr) return 1;
    const auto* r = static_cast<const uint8_t*>(data);
    // The kind sits at byte 10, so the answer must have at least 11 bytes. Kinds above 2 are
    // refused and nothing is posted.
    if (r[10] > kLensKindMax) return 1;
    // Layout sent: kind at 0, the answer's first two bytes at 1 and 2, version at 4, region at 8.
    // Byte 3 and the last four bytes stay zero.
    uint8_t payload[16] = {};
    payload[0] = r[10];
    payload[1] = r[0];
    payload[2] = r[1];
    uint32_t version = uint32_t{r[2]} << 24 | uint32_t{r[3]} << 16 | uint32_t{r[5]} << 8 | r[4];
    uint32_t region;
    // The region starts at byte 6 of the answer, which need not be aligned for a word, so it is
    // copied.
    std::memcpy(&region, r + 6, sizeof region);
    std::memcpy(payload + 4, &version, sizeof version);
    std::memcpy(payload + 8, &region, sizeof region);
    return req_post(MODE_OP_LENS_VERSION, payload, sizeof payload);
}

int32_t mode_ctrl_AllowAuthentication(uint32_t value) { return accepted(EXTIF_MODE_AllowAuthentication(&value)); }

int32_t mode_ctrl_ReqMediaStartStop(uint8_t stop) {
    // The argument means stop while the service's field means start, so it is turned round: stop =
    // 1 sends 0. The callback is chosen by the same test, so that a stop cannot be reported as a
    // start.
    FileCtrlMassStorageReq request{stop != 0 ? 0u : 1u, stop != 0 ? media_stop_done : media_start_done};
    return accepted(FILE_CTRL_MassStorageMedia(&request, &s_media_request_id));
}

uint32_t mode_ctrl_GetMediaRequestId() { return s_media_request_id; }

int32_t mode_ctrl_ReqMprStartStop(uint8_t stop) {
    // The same inversion as for mass storage: stop = 0 sends 1 together with the start callback.
    MprsrvStartStopReq request{stop != 0 ? 0u : 1u, stop != 0 ? mpr_stop_done : mpr_start_done};
    return accepted(MPRSRV_StartStop(&request));
}

int32_t mode_ctrl_ReqCacheStart(uint32_t* out_id) {
    mode_ctrl_EnterCrit(MODE_SECT_APP_CHANGE);
    if (out_id == nullptr) return 1;
    // The id the caller receives through out_id is what it compares with the first word of the
    // completion message.
    FileCtrlCallbackReq request{cache_start_done};
    return accepted(FILE_CTRL_StartCache(&request, out_id));
}

int32_t mode_ctrl_ReqCacheStop(uint32_t* out_id) {
    mode_ctrl_EnterCrit(MODE_SECT_APP_CHANGE);
    if (out_id == nullptr) return 1;
    FileCtrlCallbackReq request{cache_stop_done};
    return accepted(FILE_CTRL_EndCache(&request, out_id));
}

int32_t mode_ctrl_ReqUsbStart() {
    // A failed init ends here with 1. No start is requested, so no start completion follows and
    // the caller must act on the return value.
    if (USB_CTRL_Init() != 0) return accepted(1);
    return accepted(USB_CTRL_ReqStart(usb_started));
}
int32_t mode_ctrl_ReqUsbStop() { return accepted(USB_CTRL_ReqStop(usb_stopped)); }

// The caller picks the id; mode_ctrl_NewRequestId gives numbers that are also distinct from those
// of the media block.
int32_t mode_ctrl_ReqCaptEnd(uint32_t id) {
    RecStrgNotifyReq request{req_capt_end, id};
    return accepted(REC_STRG_ReqPreOff(&request));
}

// Capture control answers a capture cancel at once with the request id.
int32_t mode_ctrl_ReqCaptCancel(uint32_t id) { return post_word(MODE_OP_CAPT_CANCEL_COMP, id) == 0 ? 0 : 1; }

int32_t mode_ctrl_ReqCmd53() { return accepted(REC_CAM_ReqCmd53()); }

int32_t mode_ctrl_ReqMuteCtrl() {
    constexpr uint32_t kMuteId = 0x800;
    constexpr uint8_t kRequesterSequence = 2;
    // Built by hand because it carries an id, a requester byte and a callback together: the id
    // fills payload bytes 0 to 3, the requester is byte 4, and the callback starts at byte 12 of
    // the whole message. The receiver must use the same offsets.
    ModeMsg m{};
    m.msg_class = MODE_MSG_CLASS_DISPLAY;
    m.operation = 0;
    std::memcpy(m.payload, &kMuteId, sizeof kMuteId);
    m.payload[4] = kRequesterSequence;
    ModeCtrlCallback callback = mute_done;
    std::memcpy(reinterpret_cast<uint8_t*>(&m) + 12, &callback, sizeof callback);
    return MODE_CTRL_SendMsg(&m, 0) == 0 ? 0 : 2;
}

int32_t mode_ctrl_ReqAudioOut(uint8_t switched_kind) {
    uint8_t setting = 0;
    if (!display_ctrl_AudioLookup(switched_kind, display_ctrl_GetDevKind().now_dev_kind, &setting)) return 1;
    if (display_ctrl_SendAudioOut(setting, mode_ctrl_CbNotifyAudioOutSetComp) != 0) return 1;
    // Stored only after the request was accepted, so a failed lookup or a refused send leaves the
    // earlier audio setting in force.
    display_ctrl_SetNewAudio(setting);
    return 0;
}

int32_t mode_ctrl_CbNotifyAudioOutSetComp(void* data, uint8_t*, uint32_t) {
    // A completion without data counts as success here, the opposite of the USB completions.
    uint16_t failure = data != nullptr && *static_cast<const uint8_t*>(data) != 0 ? 1 : 0;
    return req_post(MODE_OP_AUDIO_OUT_COMP, &failure, sizeof failure);
}

int32_t mode_ctrl_ReqEvntCtrl(uint8_t application, uint8_t end) {
    constexpr uint16_t kEvntCtrlChange = 0x703A;
    // Applications run from 0 to 17 and end is 0 or 1; anything else is refused before an event is
    // sent.
    if (application >= 18 || end > 1) return 1;
    // Applications 17 and 16 are sent under codes 1 and 2, the others under their own number. The
    // group byte still looks at the original number: 17 with end 0 gives {1, 1, 0}, and 16 with
    // end 1 gives {2, 2, 2}.
    uint8_t code = application == 17 ? 1 : application == 16 ? 2 : application;
    bool group1 = application == 1 || application == 8 || application == 10 || application == 17;
    const uint8_t bytes[3] = {static_cast<uint8_t>(group1 ? 1 : 2), code, static_cast<uint8_t>(end == 0 ? 0 : 2)};
    return mode_ctrl_SendEvnt(kEvntCtrlChange, bytes, sizeof bytes) == 0 ? 0 : 1;
}

// Each service is asked even if an earlier one refused, and the refusals are not returned. The
// clock marks on both sides of a call show which service held up the sequence.
int32_t mode_ctrl_ReqPreOff() {
    for (const PreOffCallRow& row : kPreOffRows) {
        mark(row.name, "PO Req.");
        row.call();
        mark(row.name, "PO called.");
    }
    return 0;
}

int32_t mode_ctrl_ReqShutOff() {
    int32_t refused = 0;
    for (const PreOffCallRow& row : kReqOffRows) {
        mark(row.name, "OFF Req.");
        int32_t rc = row.call();
        // Only the HDMI bridge's result reaches the caller, and as it came, not reduced to 0 or 1.
        // The row is recognised by its function, so the table can be reordered freely.
        if (row.call == off_hdmi) refused = rc;
        mark(row.name, "OFF called.");
    }
    return refused;
}

// Kept apart from mode_ctrl_ReqShutOff, so the caller decides when the file service goes down. Its
// completion arrives as the same off message as the others.
int32_t mode_ctrl_ReqFileOff() {
    CMN_SchedClockMark("file OFF Req.");
    int32_t rc = FILE_CTRL_Off(off_done);
    CMN_SchedClockMark("file OFF called.");
    return accepted(rc);
}

int32_t mode_ctrl_ReqResume() {
    CMN_SchedClockMark("sysResReq.");
    // The system layer is resumed before any service in the table is asked to resume.
    SYS_Resume();
    CMN_SchedClockMark("sysResCalled.");
    for (const PreOffCallRow& row : kResumeRows) {
        mark(row.name, "Res Req.");
        row.call();
        mark(row.name, "Res called.");
    }
    return 0;
}

int32_t mode_ctrl_ReqFileResume() {
    CMN_SchedClockMark("file Res Req.");
    int32_t rc = FILE_CTRL_ReqResume(resume_done);
    CMN_SchedClockMark("file Res called.");
    return accepted(rc);
}

// A return of 0 means only that the flush was taken on; its outcome comes later through
// backup_done.
int32_t mode_ctrl_ReqBackupFlush(int32_t group) { return Bkup_flush(group, backup_done) < 0 ? 1 : 0; }

// Forgets both steps without calling the backup library, so that the next init and start really
// run again.
void mode_ctrl_BkupPowerOn() {
    s_backup_initialised = false;
    s_backup_started = false;
}

int32_t mode_ctrl_BkupInit() {
    if (s_backup_initialised) return 0;
    // Set before the call, so the library is initialised once per power-on whatever the result.
    // Only that first call can return 1.
    s_backup_initialised = true;
    return Bkup_init() != 0 ? 1 : 0;
}

// Repeated starts do nothing until a stop has cleared the flag.
int32_t mode_ctrl_BkupStart() {
    if (s_backup_started) return 0;
    s_backup_started = true;
    return Bkup_start() != 0 ? 1 : 0;
}

int32_t mode_ctrl_BkupStop() {
    // Stopping what was not started is a success and does not reach the library.
    if (!s_backup_started) return 0;
    s_backup_started = false;
    return Bkup_stop() != 0 ? 1 : 0;
}

void mode_ctrl_HandOverConfig() {
    // Zeroed first, so address and size are never random values if the configuration call does not
    // fill them in.
    CmnCnfData area{};
    CMN_GetConfData(CNF_AV_DATAFLOW, &area);
    Fsys_SetWorkArea(area.logical, area.size);
}

uint8_t mode_ctrl_StartShutTimer(uint8_t seconds) {
    if (seconds == 0) return 0;
    // Widened before the multiplication; the longest time is 255 seconds, or 255000 ms. Zero
    // seconds starts nothing and returns 0, the same number that stands for a timer that could not
    // be started.
    uint8_t number = mode_ctrl_StartOneShotTimer(uint32_t{seconds} * 1000, shut_timer_done);
    if (number != 0) ++s_shut_timer_count;
    return number;
}

void mode_ctrl_StopShutTimer(uint8_t number) {
    // Number 0 means that no timer was started, so a caller can pass on the start result
    // unchecked.
    if (number != 0) mode_ctrl_StopTimer(number);
}

uint8_t mode_ctrl_ShutTimerCount() { return s_shut_timer_count; }

void mode_ctrl_ResetShutTimerCount() { s_shut_timer_count = 0; }

namespace {
// The HDMI bridge hears the "HDMI_CONTROL" changes (its entry in the store's table).
constexpr uint16_t kHdmiBridgeModuleId = 0x1A01;
int32_t hdmi_control_changed(const StgNotifyView* record) { return Bridge_StgHdmiControlCb(record); }
}  // namespace

void mode_ctrl_HdmiStart() {
    // Registered before the setting is read, so a change made just after the read still reaches
    // the bridge.
    STG_SetNotifyCallback(STG_PARAM_ID_HDMI_CONTROL, kHdmiBridgeModuleId, hdmi_control_changed);
    uint8_t control = 0;
    // Mode 2 needs both a successful read and the value 1. A failed read falls back to 1.
    uint32_t mode = STG_GetValue(0, STG_PARAM_ID_HDMI_CONTROL, &control) == 0 && control == 1 ? 2 : 1;
    uint8_t rate = 0;
    uint32_t value = 0;
    // The value stays 0 only if the frame rate was read and is 0. A failed read is treated like a
    // nonzero rate, and the configuration flag then picks 2 or 1.
    if (STG_GetValue(0, STG_PARAM_ID_VIDEO_FRAME_RATE, &rate) != 0 || rate != 0) value = SYS_IsConfFlag3() != 0 ? 2 : 1;
    HdmiBrgStartReq request{mode, value};
    HDMI_BRG_Start(&request);
    HDMI_BRG_ReqWideTone(2);
}

void mode_ctrl_HdmiStop() {
    HDMI_BRG_Stop();
    // The display block is told after the bridge has stopped, not before.
    display_ctrl_HdmiBridgeStopped();
}
void mode_ctrl_HdmiPremium(uint32_t value) { HDMI_BRG_ReqPremium(value); }

void mode_ctrl_ReselectMic() {
    uint8_t mic[2] = {};
    // Selects again the microphone that is already set. If it cannot be read, nothing is selected,
    // so the zeroed bytes are not taken for a choice.
    if (SOUND_CTRL_GetMic(mic) == 0) SOUND_CTRL_SelectMic(mic);
}

int32_t mode_ctrl_ReqPowerOff() {
    // The function pointer itself travels as the payload, so the receiver must copy out exactly
    // that many bytes. The call only posts the request; the suspend happens when the message is
    // handled.
    ModeCtrlWakeCallback callback = mode_ctrl_WakeUp;
    return mode_ctrl_Post(MODE_MSG_CLASS_POWER, MODE_POWER_OP_SUSPEND, &callback, sizeof callback);
}

int32_t mode_ctrl_ReportAccyPending() { return mode_ctrl_Post(MODE_MSG_CLASS_POWER, MODE_POWER_OP_ACCY_PENDING); }
