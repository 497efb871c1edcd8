// The capture storage server: the capture queue and its writes through the file server,
// the answers to the companion, the no-write state, the remaining-shot estimate and the
// capture start's header fields.
//
// The handlers run in tsk_rec_strg; REC_STRG_StartCapture and REC_STRG_CheckCardCapacity run
// in capture control's task. Counters are shared without a lock; the display count is read
// under semaphore 34.
#include <cstdio>
#include <cstring>

#include "app/capture/rec_ctrl.h"
#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/extif/extif_conv.h"
#include "app/extif/extif_haif.h"
#include "app/extif/extif_ops.h"
#include "app/extif/extif_spool.h"
#include "app/mode/mode_ctrl.h"
#include "app/stg/stg.h"
#include "app/sys/sys_dbg.h"
#include "app/sys/sys_info.h"
#include "app/sys/sys_led.h"
#include "app/sys/sys_rl.h"
#include "app/sys/sys_timer.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "recsrv/src/recstrg/rec_strg.h"

char RECSTRG_DEBUG_PRINT_BUF[128];
uint32_t rec_strg_noWriteFlag;
uint32_t rec_strg_errorWriteFlag;
uint32_t rec_strg_mountFlag;
uint32_t rec_strg_mediafullRLHFlag;
uint32_t rec_strg_AutoHDR_ReleaseLock;
uint32_t rec_strg_autoHDRFlag;
uint32_t rec_strg_freecluster;
uint32_t rec_strg_write_flag;
int32_t rec_strg_originaldat;
char rec_strg_sys_maker_name[8];
char rec_strg_sys_model_name[16];
uint8_t MediaFullFlag;

namespace {

constexpr char kSource[] = "recsrv/src/recstrg/rec_strg";
constexpr uint16_t kModule = 0x303;
constexpr int32_t kDispSem = 34;
constexpr uint32_t kQueueSize = 64;
constexpr uint32_t kWriteReqSize = sizeof(ExtifWriteCaptFileReq);
constexpr uint32_t kNoWriteHoldMs = 2000;
constexpr uint32_t kReserveBytes = 524288;
constexpr uint32_t kFixedPart = 65626;  // bytes of a file the margin leaves alone
constexpr uint32_t kThumbSize = 10831;
constexpr uint32_t kObjectFixedA = 0x4000;
constexpr uint32_t kObjectFixedC = 0xC000;

// Header fields (byte offsets) beyond the shared spool layout.
constexpr size_t kHdrPrimaryLimit = 52;
constexpr size_t kHdrScreenLimit = 68;
constexpr size_t kHdrThumbSize = 84;
constexpr size_t kHdrSettings = 944;
constexpr size_t kHdrDate = 2764;
constexpr size_t kHdrModel = 2772;
constexpr size_t kHdrMaker = 2788;
constexpr size_t kHdrSecondSize = 2712;
constexpr size_t kHdrFirmVer = 2904;
constexpr size_t kHdrTemps = 3328;
constexpr size_t kHdrNoWrite = 3512;
static_assert(kHdrNoWrite + 4 <= SPOOL_HEADER_SIZE, "header fields inside the spool header");

enum : uint32_t {
    kMsgWrite = 0,
    kMsgWriteEnd = 1,
    kMsgLedOn = 2,
    kMsgExceptRecMode = 3,
    kMsgUnmount = 4,
    kMsgNoWriteUnlock = 5,
    kMsgRechkRemain = 6,
};
constexpr uint16_t kEvRemainInfo = 0x702E;
constexpr uint16_t kEvMountCheck = 0x703E;
constexpr uint16_t kEvWriteState = 0x7043;
constexpr uint16_t kEvCardError = 0x7044;
constexpr uint16_t kEvNoRemain = 0x7047;

struct WriteReq {
    uintptr_t header;
    uint32_t word;
};
static_assert(sizeof(WriteReq) == kWriteReqSize, "write request as EXTIF delivers it");
static_assert(4 + sizeof(WriteReq) <= REC_STRG_MSG_SIZE, "write request fits a message");

// Pending-size record: words as the estimate defines them.
struct SizeRecord {
    uint32_t w[14];
};

struct Selection {
    uint32_t jpeg, raw, screen, screen_limit;
};

struct Sizes {
    uint32_t constant, base, threshold;
    uint32_t fine[2][3], std[2][3], craw[2];
    uint32_t scn, scn_169, scn_limit, scn_169_limit;
};

struct Server {
    WriteReq queue[kQueueSize];
    uint32_t count;
    int32_t write_index, read_index;
    WriteReq current;
    uint8_t writing;
    uint32_t request_id;
    uint32_t reserve_count, capture_count;
    int32_t led_count;
    uint8_t led_on;
    uint8_t capturing;
    uint8_t drive_selector;
    uint16_t drive_word;
    SizeRecord remain[kQueueSize];
    uint32_t remain_count;
    int32_t remain_write, remain_read;
    uint32_t pending_margin, pending_exact;
    Selection selection;
    RecStrgNotifyReq pending;
    uint8_t timer_number;
    uint8_t timer_active;
    uint32_t remain_disp;
    uint8_t rec_mode;
};

Server s_srv{};
Sizes s_sizes{};

void trace_error(const char* function, int32_t line) {
    std::snprintf(RECSTRG_DEBUG_PRINT_BUF, sizeof RECSTRG_DEBUG_PRINT_BUF, "[STRG] error!! [%s] [%d] %s", function,
                  line, kSource);
    SYS_DbgPrint(RECSTRG_DEBUG_PRINT_BUF);
    SYS_DbgPrint("\n");
}

void trace(const char* format, uint32_t value) {
    std::snprintf(RECSTRG_DEBUG_PRINT_BUF, sizeof RECSTRG_DEBUG_PRINT_BUF, format, value);
    SYS_DbgPrint(RECSTRG_DEBUG_PRINT_BUF);
}

int32_t send_notice(uint16_t id, const void* data, uint32_t length) {
    EvntMsg message{};
    message.source = kModule;
    message.code = id;
    if (data != nullptr) std::memcpy(message.param, data, length);
    return EVNT_MGR_SendMsg(&message) == 0 ? 0 : 1;
}
int32_t send_notice_byte(uint16_t id, uint8_t value) { return send_notice(id, &value, 1); }

int32_t snd_msg(uint32_t kind, const void* data, uint32_t length) {
    if (length > 0 && data == nullptr) return 2;
    uint8_t message[REC_STRG_MSG_SIZE] = {};
    std::memcpy(message, &kind, sizeof kind);
    if (length > REC_STRG_MSG_SIZE - 4) length = REC_STRG_MSG_SIZE - 4;
    if (length > 0) std::memcpy(message + 4, data, length);
    return CMN_SndMbfTmo(REC_STRG_MBF, message, REC_STRG_MSG_SIZE, -1) == 0 ? 0 : 1;
}

uint8_t* header_bytes(uintptr_t header) { return reinterpret_cast<uint8_t*>(header); }
// The header comes from the companion: usable only when it lies whole in area 3.
bool header_valid(uintptr_t header) {
    return header != 0 && CMN_ConfRangeValid(CNF_AV_DATAFLOW, header, SPOOL_HEADER_SIZE);
}
uint32_t hdr32(uintptr_t header, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, header_bytes(header) + at, sizeof v);
    return v;
}
void set_hdr32(uintptr_t header, size_t at, uint32_t v) { std::memcpy(header_bytes(header) + at, &v, sizeof v); }

bool service_hold() { return pRam_VarselAddr_L_0 != nullptr && pRam_VarselAddr_L_0[48] != 0; }

bool is_dcf(uint32_t object) {
    uint32_t dir = (object >> 14) & 0xFFF;
    return dir >= 100 && dir <= 999;
}
bool is_fixed(uint32_t object) { return object == kObjectFixedA || object == kObjectFixedC; }

uint8_t drive() { return s_srv.drive_selector == 1 ? 1 : 0; }

// ---- counters -------------------------------------------------------------------------------

void led_count_dec() {
    if (s_srv.led_count <= 0) return;
    if (--s_srv.led_count == 0 && s_srv.led_on) {
        SYS_LED_AccessSet(16, 0);
        s_srv.led_on = 0;
    }
}

int32_t capt_count_dec() {
    if (s_srv.capture_count == 0) {
        trace_error(__func__, __LINE__);
        return 1;
    }
    s_srv.capture_count--;
    return 0;
}

void remain_init() {
    std::memset(s_srv.remain, 0, sizeof s_srv.remain);
    s_srv.remain_count = 0;
    s_srv.remain_write = s_srv.remain_read = -1;
    s_srv.pending_margin = s_srv.pending_exact = 0;
}

void call_pending() {
    if (s_srv.pending.callback == nullptr) return;
    RecStrgNotifyReq pending = s_srv.pending;
    s_srv.pending = RecStrgNotifyReq{};
    pending.callback(pending.user_data);
}

int32_t no_write_unlock() {
    if (s_srv.reserve_count != 0) return 0;
    remain_init();
    rec_strg_write_flag = 0;
    rec_strg_freecluster = 0;
    if (rec_strg_errorWriteFlag == 0 && s_srv.timer_active == 0 && rec_strg_noWriteFlag == 1) {
        rec_strg_noWriteFlag = 0;
        SYS_RL_Set(SYS_RLH_NO_WRITE, SYS_RL_MODE_CLEAR);
        trace("[RECSTRG]rec_strg_NoWriteRLH_UnLock CardErrEnd!! [RsrvCount=%d]\n", s_srv.reserve_count);
        send_notice_byte(kEvCardError, 1);
        if (s_srv.capturing == 0) call_pending();
    }
    return 0;
}

int32_t rsrv_count_dec() {
    if (s_srv.reserve_count == 0) {
        trace_error(__func__, __LINE__);
        return 1;
    }
    s_srv.reserve_count--;
    no_write_unlock();
    return 0;
}

int32_t remain_enque(const SizeRecord& r) {
    if (s_srv.remain_count >= kQueueSize) {
        trace_error("rec_strg_remain_enQue", __LINE__);
        return 1;
    }
    s_srv.remain_write = static_cast<int32_t>((s_srv.remain_write + 1) % kQueueSize);
    s_srv.remain[s_srv.remain_write] = r;
    s_srv.remain_count++;
    if (!service_hold()) {
        s_srv.pending_margin += r.w[0] + r.w[2];
        s_srv.pending_exact += r.w[1] + r.w[3];
    }
    return 0;
}

int32_t remain_deque() {
    if (s_srv.remain_count == 0) {
        trace_error("rec_strg_remain_deQue", __LINE__);
        return 1;
    }
    s_srv.remain_read = static_cast<int32_t>((s_srv.remain_read + 1) % kQueueSize);
    const SizeRecord& r = s_srv.remain[s_srv.remain_read];
    s_srv.remain_count--;
    if (!service_hold()) {
        s_srv.pending_margin -= r.w[0] + r.w[2];
        s_srv.pending_exact -= r.w[1] + r.w[3];
    }
    return 0;
}

// ---- the remaining-shot estimate ---------------------------------------------------------------

uint32_t up32k(uint32_t size) { return (size + 32767u) & ~32767u; }
uint32_t ceil_div(uint32_t a, uint32_t b) { return b == 0 ? 0 : (a + b - 1) / b; }
uint32_t margin(uint32_t size) {
    if (size < kFixedPart) return 0;
    if (s_sizes.base == 0) return 0;
    return kFixedPart + static_cast<uint32_t>(static_cast<uint64_t>(size - kFixedPart) * s_sizes.constant / s_sizes.base);
}

uint8_t setting(int32_t id) {
    uint8_t value = 187;
    if (STG_GetValue(0, id, &value) != 0) return 187;
    return value;
}

void load_sizes() {
    auto item = [](uint32_t id) { return static_cast<uint32_t>(CMN_BkupRead(id)); };
    s_sizes.constant = item(0x1107d00);
    s_sizes.base = item(0x1107c00);
    if (s_sizes.base == 0) s_sizes.base = 1;
    s_sizes.threshold = item(0x1107e00);
    const uint32_t kFine[2][3] = {{0x1104000, 0x1104400, 0x1104800}, {0x1104c00, 0x1105000, 0x1105400}};
    const uint32_t kStd[2][3] = {{0x1105800, 0x1105c00, 0x1106000}, {0x1106400, 0x1106800, 0x1106c00}};
    for (int a = 0; a < 2; ++a) {
        for (int z = 0; z < 3; ++z) {
            s_sizes.fine[a][z] = item(kFine[a][z]);
            s_sizes.std[a][z] = item(kStd[a][z]);
        }
    }
    s_sizes.craw[0] = item(0x1107000);
    s_sizes.craw[1] = item(0x1107400);
    s_sizes.scn = item(0x1107800);
    uint64_t scn_169 = static_cast<uint64_t>(s_sizes.scn) * 119;
    s_sizes.scn_169 = static_cast<uint32_t>(scn_169 / 100);
    s_sizes.scn_limit = static_cast<uint32_t>(static_cast<uint64_t>(s_sizes.scn) * s_sizes.constant / s_sizes.base);
    s_sizes.scn_169_limit = static_cast<uint32_t>(scn_169 * s_sizes.constant / 100 / s_sizes.base);
}

// Panorama and S3 sizes come with those capture kinds; their mode-dial positions fall back to
// the image-size table.
void select_sizes() {
    Selection sel{};
    uint8_t quality = setting(STG_PARAM_ID_IMAGE_QUALITY);
    uint8_t aspect = setting(STG_PARAM_ID_ASPECT_RATIO);
    int a = aspect == 4 ? 0 : 1;
    if (quality == 2 || quality == 4) {
        sel.raw = s_sizes.craw[a];
        sel.jpeg = quality == 4 ? s_sizes.fine[a][0] : 0;
        sel.screen = a == 0 ? s_sizes.scn : s_sizes.scn_169;
        sel.screen_limit = a == 0 ? s_sizes.scn_limit : s_sizes.scn_169_limit;
    } else if (quality == 6 || quality == 7) {
        const uint32_t(*table)[3] = quality == 6 ? s_sizes.fine : s_sizes.std;
        int size_aspect = 0, size = 0;
        switch (setting(STG_PARAM_ID_IMAGE_SIZE)) {
            case 22: size = 1; break;
            case 23: size = 2; break;
            case 25: size_aspect = 1; break;
            case 26: size_aspect = 1; size = 1; break;
            case 27: size_aspect = 1; size = 2; break;
            default: break;
        }
        sel.jpeg = table[size_aspect][size];
        sel.screen = size_aspect == 0 ? s_sizes.scn : s_sizes.scn_169;
        sel.screen_limit = size_aspect == 0 ? s_sizes.scn_limit : s_sizes.scn_169_limit;
    } else {
        sel.jpeg = s_sizes.fine[0][0];
        sel.raw = s_sizes.craw[0];
        sel.screen = s_sizes.scn;
        sel.screen_limit = s_sizes.scn_limit;
    }
    s_srv.selection = sel;
}

SizeRecord record_from_selection() {
    SizeRecord r{};
    r.w[5] = s_srv.selection.jpeg;
    r.w[7] = s_srv.selection.raw;
    r.w[8] = s_srv.selection.screen_limit;
    r.w[9] = s_srv.selection.screen;
    r.w[10] = s_sizes.base;
    r.w[11] = s_sizes.constant;
    return r;
}

// Mode 1: a capture about to start (its own shot is taken off and must fit).
int32_t chk_card_capacity(SizeRecord* r, int mode) {
    if (r == nullptr) return 2;
    uint8_t d = drive();
    FileCtrlDriveInfo info{};
    FmgrFreeSpace space{};
    uint32_t dcf = 0;
    if (FILE_CTRL_GetDriveInfo(d, &info) != 0 || info.mount != 1 || FILE_CTRL_GetCurrentDriveInfo(d, &space) != 0 ||
        FILE_CTRL_GetRemain(d, &dcf) != 0) {
        return 1;
    }
    if (setting(STG_PARAM_ID_FOLDER_NAME) == 2 && dcf < 4000) dcf = 0;
    uint32_t free = rec_strg_write_flag == 1 ? rec_strg_freecluster : space.free_clusters;
    uint32_t cluster = static_cast<uint32_t>(space.sectors_per_cluster) * space.bytes_per_sector;
    if (cluster == 0) cluster = 1;
    uint32_t reserve = ceil_div(kReserveBytes, cluster);
    uint32_t available = free > reserve ? free - reserve : 0;
    r->w[1] = ceil_div(up32k(r->w[5]), cluster);
    r->w[4] = margin(r->w[5]);
    r->w[0] = ceil_div(up32k(r->w[4]), cluster);
    r->w[3] = ceil_div(up32k(r->w[7]), cluster);
    r->w[2] = r->w[3];
    r->w[6] = r->w[7];
    uint32_t per_margin = r->w[0] + r->w[3];
    if (per_margin == 0) per_margin = 1;
    uint32_t per_exact = r->w[1] + r->w[3];
    if (per_exact == 0) per_exact = 1;
    uint32_t room = available > s_srv.pending_margin ? available - s_srv.pending_margin : 0;
    uint32_t shots = room / per_margin;
    if (s_sizes.threshold > shots) {
        r->w[4] = r->w[5];
        r->w[0] = r->w[1];
        shots = room / per_exact;
        r->w[8] = r->w[9];
        r->w[11] = r->w[10];
    }
    r->w[13] = shots;
    bool failed = false;
    if (mode == 1) {
        if (shots > 0) {
            shots--;
        } else {
            trace("\n\n[chkCard]!! STARTCAPT Cancel!! remaincount_drive = [%d]\n\n", shots);
            failed = true;
        }
    }
    uint32_t count;
    if (shots < dcf) {
        uint32_t exact_room = available > s_srv.pending_exact ? available - s_srv.pending_exact : 0;
        count = exact_room / per_exact;
        if (mode == 1) {
            if (count > 0) {
                count--;
            } else if (!failed) {
                failed = true;
            }
        }
        if (count > dcf) count = dcf;
    } else {
        count = dcf;
    }
    uint32_t disp = count > 5 ? count - 5 : 0;
    r->w[12] = disp;
    uint8_t tone = setting(STG_PARAM_ID_T_LIFT);
    if (disp == 1 && tone == 32 && rec_strg_AutoHDR_ReleaseLock == 0) {
        SYS_RL_Set(SYS_RLH_MEDIA_FULL, SYS_RL_MODE_SET);
    } else if (disp != 0) {
        SYS_RL_Set(SYS_RLH_MEDIA_FULL, SYS_RL_MODE_CLEAR);
        MediaFullFlag = 0;
    } else if (!service_hold() && rec_strg_AutoHDR_ReleaseLock == 0) {
        SYS_RL_Set(SYS_RLH_MEDIA_FULL, SYS_RL_MODE_SET);
        MediaFullFlag = 1;
    }
    CMN_WaiSem(kDispSem);
    s_srv.remain_disp = disp;
    CMN_SigSem(kDispSem);
    if (send_notice(kEvRemainInfo, &disp, sizeof disp) != 0) failed = true;
    if (failed) {
        trace_error("rec_strg_chkCardCapacity", __LINE__);
        return 1;
    }
    return 0;
}

int32_t rechk_card_capacity(const WriteReq& request) {
    if (!header_valid(request.header)) return 1;
    if (hdr32(request.header, offsetof(SpoolHeader, jpegTotal)) == 0 && hdr32(request.header, kHdrSecondSize) == 0) {
        trace_error(__func__, __LINE__);
        return 1;
    }
    SizeRecord r = record_from_selection();
    if (chk_card_capacity(&r, 0) != 0) return 1;
    if (r.w[12] == 0 && s_srv.reserve_count == 0) send_notice(kEvNoRemain, nullptr, 0);
    return 0;
}

// ---- object numbers --------------------------------------------------------------------------

void release_object(uint32_t object) {
    if (object != 0 && is_dcf(object)) FILE_CTRL_CancelLastObjectID(1, object);
}

// ---- writes ----------------------------------------------------------------------------------

void write_end_cb(const void* completion) {
    const auto* done = static_cast<const FileCtrlObjectDone*>(completion);
    uint32_t payload[2] = {done != nullptr ? done->id : 0, done != nullptr ? done->result : 1u};
    if (snd_msg(kMsgWriteEnd, payload, sizeof payload) != 0) trace_error("rec_strg_WriteEndCB", __LINE__);
}

int32_t resp_write_capt_file(const WriteReq& request) {
    ExtifWriteCaptFileCmp answer{reinterpret_cast<void*>(request.header), request.word};
    if (EXTIF_REC_WriteCaptFileCmp(&answer) != EXTIF_OK) {
        trace_error("rec_strg_respWriteCaptFile", __LINE__);
        return 1;
    }
    return 0;
}

// An image that will not be written: answered at once, its counts and number given back.
void answer_unwritten(const WriteReq& request) {
    resp_write_capt_file(request);
    if (!service_hold()) {
        led_count_dec();
        rsrv_count_dec();
        capt_count_dec();
    }
    if (header_valid(request.header)) release_object(hdr32(request.header, offsetof(SpoolHeader, object)));
}

// What the companion wrote must fit what this server promised: a JPEG larger than the
// limits of slot 0 would overrun the clusters the estimate reserved. A primary limit of 0
// promised nothing (no size table in the backup store) and bounds nothing.
bool header_fits(const WriteReq& request) {
    if (!header_valid(request.header)) return false;
    if (hdr32(request.header, kHdrPrimaryLimit) == 0) return true;
    uint64_t limit = static_cast<uint64_t>(hdr32(request.header, kHdrPrimaryLimit)) +
                     hdr32(request.header, kHdrScreenLimit) + hdr32(request.header, kHdrThumbSize);
    uint32_t total = hdr32(request.header, offsetof(SpoolHeader, jpegTotal));
    return total <= limit;
}

int32_t req_write_to_file(const WriteReq& request, uint32_t* id) {
    rec_strg_originaldat -= 256;
    FileCtrlWriteImageReq write{hdr32(request.header, offsetof(SpoolHeader, object)),
                                reinterpret_cast<const SpoolHeader*>(request.header), write_end_cb};
    return FILE_CTRL_WriteImage(&write, id) == 0 ? 0 : 1;
}

int32_t do_que() {
    if (s_srv.writing == 1) return 0;
    if (s_srv.count == 0) {
        if (s_srv.capture_count == 0) {
            if (!service_hold()) s_srv.capturing = 0;
            call_pending();
        }
        return 0;
    }
    s_srv.read_index = static_cast<int32_t>((s_srv.read_index + 1) % kQueueSize);
    WriteReq request = s_srv.queue[s_srv.read_index];
    s_srv.count--;
    rec_strg_originaldat += 1;
    if (rec_strg_noWriteFlag == 1) {
        s_srv.current = request;
        s_srv.writing = 1;
        s_srv.request_id = 0;
        send_notice_byte(kEvWriteState, 0);
        uint32_t payload[2] = {0, 2};
        return snd_msg(kMsgWriteEnd, payload, sizeof payload) == 0 ? 0 : 1;
    }
    uint32_t id = 0;
    if (req_write_to_file(request, &id) != 0) {
        trace_error("rec_strg_reqWriteToFile", __LINE__);
        answer_unwritten(request);  // never leave the companion waiting on it
        return 1;
    }
    s_srv.current = request;
    s_srv.writing = 1;
    s_srv.request_id = id;
    int32_t result = send_notice_byte(kEvWriteState, 0);
    if (is_dcf(hdr32(request.header, offsetof(SpoolHeader, object)))) {
        FileCtrlDriveInfo info{};
        FmgrFreeSpace space{};
        if (FILE_CTRL_GetDriveInfo(drive(), &info) == 0 && info.mount == 1 &&
            FILE_CTRL_GetCurrentDriveInfo(drive(), &space) == 0) {
            rec_strg_freecluster = space.free_clusters;
            rec_strg_write_flag = 1;
        }
    }
    return result;
}

int32_t do_write_msg(const uint8_t* payload) {
    if (payload == nullptr) {
        trace_error(__func__, __LINE__);
        return 2;
    }
    WriteReq request{};
    std::memcpy(&request, payload, sizeof request);
    if (!header_valid(request.header)) {
        // EXTIF refuses an address outside area 3; a record that still arrives is answered
        // as not written.
        trace_error(__func__, __LINE__);
        answer_unwritten(request);
        return 1;
    }
    uint32_t object = hdr32(request.header, offsetof(SpoolHeader, object));
    uint8_t mode = (is_dcf(object) || is_fixed(object)) && !service_hold() ? 1 : 14;
    bool fits = header_fits(request);
    if (!fits) trace("[RECSTRG]JPEG beyond its limits [OBJNO=0x%x]\n", object);
    if (hdr32(request.header, kHdrNoWrite) == 0 && mode == 1 && fits) {
        if (s_srv.count >= kQueueSize) {
            trace_error("rec_strg_enQue", __LINE__);
            answer_unwritten(request);
        } else {
            s_srv.write_index = static_cast<int32_t>((s_srv.write_index + 1) % kQueueSize);
            s_srv.queue[s_srv.write_index] = request;
            s_srv.count++;
        }
    } else {
        trace("[RECSTRG]NoWriteFlagOff REC_STRG_REC_NO_NORMAL!! = [RecMode=%d]\n", mode);
        resp_write_capt_file(request);
        if (!service_hold()) {
            led_count_dec();
            rsrv_count_dec();
            capt_count_dec();
        }
        release_object(object);
    }
    return do_que() == 0 ? 0 : 1;
}

int32_t do_write_end_msg(const uint8_t* payload) {
    if (payload == nullptr) return 2;
    uint32_t id = 0, result = 0;
    std::memcpy(&id, payload, 4);
    std::memcpy(&result, payload + 4, 4);
    rec_strg_originaldat -= 1;
    if (s_srv.writing != 1 || id != s_srv.request_id) {
        trace_error(__func__, __LINE__);
        return 1;
    }
    WriteReq request = s_srv.current;
    int32_t status = resp_write_capt_file(request);
    uint32_t object = hdr32(request.header, offsetof(SpoolHeader, object));
    if (result != 0 && object != kObjectFixedA) {
        SYS_DbgPrint("[STRG]ERROR ");
        SYS_DbgPrint("write file error!!\n");
        if (rec_strg_noWriteFlag == 0) {
            rec_strg_noWriteFlag = 1;
            rec_strg_errorWriteFlag = 1;
            SYS_RL_Set(SYS_RLH_NO_WRITE, SYS_RL_MODE_SET);
            trace("[RECSTRG]rec_strg_DoWriteEndMsg CardErr!! [OBJNO=0x%x]\n", object);
            send_notice_byte(kEvCardError, 0);
        }
        // The number was never used for a file: the next shot takes it again.
        release_object(object);
    }
    if (!service_hold()) {
        if (is_dcf(object)) {
            led_count_dec();
            rec_strg_write_flag = 0;
            rec_strg_freecluster = 0;
            remain_deque();
            rsrv_count_dec();
        }
        capt_count_dec();
    }
    rechk_card_capacity(request);
    s_srv.writing = 0;
    s_srv.request_id = 0;
    if (send_notice_byte(kEvWriteState, 1) != 0) status = 1;
    if (do_que() != 0) status = 1;
    return status;
}

int32_t do_led_on() {
    s_srv.led_count++;
    if (!s_srv.led_on) {
        SYS_LED_AccessSet(16, 1);
        s_srv.led_on = 1;
    }
    return 0;
}

int32_t do_except_rec_mode(const uint8_t* payload) {
    if (payload == nullptr) return 2;
    RecStrgNotifyReq request{};
    std::memcpy(&request, payload, sizeof request);
    if (s_srv.capturing) {
        s_srv.pending = request;
    } else if (request.callback != nullptr) {
        request.callback(request.user_data);
    }
    return 0;
}

int32_t timer_cb(uint8_t number) {
    if (number != s_srv.timer_number) return 0;
    s_srv.timer_active = 0;
    if (snd_msg(kMsgNoWriteUnlock, nullptr, 0) != 0) trace_error("rec_strg_TimerCB", __LINE__);
    return 0;
}

int32_t do_unmount() {
    int32_t result = 0;
    if (rec_strg_mountFlag == 0) result = send_notice(kEvMountCheck, nullptr, 0);
    rec_strg_mountFlag = 0;
    send_notice_byte(kEvCardError, 1);
    if (s_srv.reserve_count != 0) {
        rec_strg_noWriteFlag = 1;
        if (rec_strg_autoHDRFlag == 0) SYS_RL_Set(SYS_RLH_NO_WRITE, SYS_RL_MODE_SET);
        trace("[RECSTRG]rec_strg_DoUnmountNotifyMsg CardErr!! [RsrvCount=%d]\n", s_srv.reserve_count);
        send_notice_byte(kEvCardError, 0);
        s_srv.timer_active = 1;
        SysTimerSetting hold{1, kNoWriteHoldMs};
        if (SYS_TIMER_Start(&hold, timer_cb, &s_srv.timer_number) != SYS_TIMER_OK) s_srv.timer_active = 0;
    }
    if (rec_strg_errorWriteFlag == 1) {
        rec_strg_errorWriteFlag = 0;
        no_write_unlock();
    }
    SYS_RL_Set(SYS_RLH_MEDIA_FULL, SYS_RL_MODE_CLEAR);
    MediaFullFlag = 0;
    rec_strg_mediafullRLHFlag = 0;
    rec_strg_AutoHDR_ReleaseLock = 0;
    return result;
}

void dispatch(const uint8_t* message) {
    uint32_t kind = 0;
    std::memcpy(&kind, message, sizeof kind);
    const uint8_t* payload = message + 4;
    int32_t result = 0;
    switch (kind) {
        case kMsgWrite: result = do_write_msg(payload); break;
        case kMsgWriteEnd: result = do_write_end_msg(payload); break;
        case kMsgLedOn: result = do_led_on(); break;
        case kMsgExceptRecMode: result = do_except_rec_mode(payload); break;
        case kMsgUnmount: result = do_unmount(); break;
        case kMsgNoWriteUnlock: result = no_write_unlock(); break;
        case kMsgRechkRemain: {
            select_sizes();
            SizeRecord r = record_from_selection();
            chk_card_capacity(&r, 0);
            break;
        }
        default: result = 1; break;
    }
    if (result != 0) trace_error("rec_strg_msgDispatch", __LINE__);
}

}  // namespace

// ---- the task and its API ------------------------------------------------------------------

void tsk_rec_strg() {
    CMN_SchedClockMark("tsk_rec_strg");
    MODE_CTRL_NotifyTaskStart(MODE_TASK_START_REC_STRG);
    for (;;) {
        uint8_t buffer[REC_STRG_MSG_SIZE] = {};
        int32_t length = CMN_RcvMbf(REC_STRG_MBF, buffer);
        if (length <= 0) {
            trace_error("rec_strg_rcvMsg", __LINE__);
            continue;
        }
        dispatch(buffer);
    }
}

void REC_STRG_Init() {
    s_srv = Server{};
    s_srv.write_index = s_srv.read_index = -1;
    remain_init();
    SYS_RL_Set(SYS_RLH_NO_CARD | SYS_RLH_MEDIA_FULL | SYS_RLH_NO_WRITE, SYS_RL_MODE_CLEAR);
    s_srv.rec_mode = 1;
    load_sizes();
    char maker[8] = {};
    char model[16] = {};
    SYS_GetMakerName(maker);
    SYS_GetModelName(model);
    std::memcpy(rec_strg_sys_maker_name, maker, sizeof maker);
    std::memcpy(rec_strg_sys_model_name, model, sizeof model);
    REC_STRG_UpdateFirmVersion();
    rec_strg_noWriteFlag = rec_strg_errorWriteFlag = rec_strg_mountFlag = 0;
    rec_strg_mediafullRLHFlag = rec_strg_AutoHDR_ReleaseLock = rec_strg_autoHDRFlag = 0;
    rec_strg_freecluster = rec_strg_write_flag = 0;
    rec_strg_originaldat = 0;
}

int32_t REC_STRG_WriteCaptureFile(const void* data, uint32_t length) {
    if (data == nullptr) {
        trace_error(__func__, __LINE__);
        return 2;
    }
    return snd_msg(kMsgWrite, data, length < kWriteReqSize ? length : kWriteReqSize);
}

int32_t REC_STRG_UnmountNotify() { return snd_msg(kMsgUnmount, nullptr, 0); }

int32_t REC_STRG_MountNotify(uint8_t selector, uint16_t word) {
    s_srv.drive_selector = selector;
    s_srv.drive_word = word;
    return 0;
}

int32_t REC_STRG_ReqReChkRemain() { return snd_msg(kMsgRechkRemain, nullptr, 0); }

int32_t REC_STRG_ReqCaptEndNotify(const RecStrgNotifyReq* record) {
    if (record == nullptr) return 2;
    if (record->callback == nullptr) return 0;
    // Nothing being captured: the answer the task would give, at once in the caller's task.
    if (s_srv.capturing == 0 && s_srv.count == 0 && s_srv.writing == 0) {
        record->callback(record->user_data);
        return 0;
    }
    return snd_msg(kMsgExceptRecMode, record, sizeof *record) == 0 ? 0 : 1;
}

int32_t REC_STRG_CheckCardCapacity() {
    select_sizes();
    SizeRecord r = record_from_selection();
    if (chk_card_capacity(&r, 0) != 0) return 0;
    int32_t result = 0;
    if (rec_strg_mountFlag == 0) {
        if (send_notice(kEvMountCheck, nullptr, 0) != 0) {
            trace_error("REC_STRG_CheckCardCapacity", __LINE__);
            result = 1;
        }
        rec_strg_mountFlag = 1;
    }
    if (r.w[12] == 0 && s_srv.reserve_count == 0) send_notice(kEvNoRemain, nullptr, 0);
    return result;
}

bool REC_STRG_IsWriting() { return s_srv.writing != 0 || s_srv.count != 0; }

uint32_t REC_STRG_GetRemainDisp() {
    CMN_WaiSem(kDispSem);
    uint32_t disp = s_srv.remain_disp;
    CMN_SigSem(kDispSem);
    return disp;
}

// Normal captures and the fixed object of a capture during a movie; the multi-image kinds
// take the first image's path.
int32_t REC_STRG_StartCapture(const RecStrgStartCapt* record) {
    if (record == nullptr) return 2;
    if (!header_valid(record->header)) {
        trace_error("REC_STRG_StartCapture", __LINE__);
        return 1;
    }
    uintptr_t header = record->header;
    select_sizes();
    if (record->settings != nullptr) std::memcpy(header_bytes(header) + kHdrSettings, record->settings, 128);
    FileCtrlDateTime date{};
    uint32_t object = 0;
    uint8_t kind = record->capture_type == REC_STRG_CAPT_IN_MOVIE ? 2 : 1;
    if (FILE_CTRL_GetNewObjectID(kind, &date, &object) != 0) {
        set_hdr32(header, offsetof(SpoolHeader, object), 0);
        REC_STRG_CheckCardCapacity();
        trace_error("REC_STRG_StartCapture", __LINE__);
        return 1;
    }
    if (is_dcf(object)) {
        SizeRecord r = record_from_selection();
        if (chk_card_capacity(&r, 1) != 0) {
            trace("[RECSTRG]We want the number of remaining shooting !! = [%d]", REC_STRG_GetRemainDisp());
            FILE_CTRL_CancelLastObjectID(1, object);
            trace_error("REC_STRG_StartCapture", __LINE__);
            return 1;
        }
        set_hdr32(header, kHdrPrimaryLimit, r.w[4]);
        set_hdr32(header, kHdrScreenLimit, r.w[8]);
        set_hdr32(header, kHdrThumbSize, kThumbSize);
        remain_enque(r);
    } else if (is_fixed(object & 0xFFFFC000u) || is_fixed(object)) {
        set_hdr32(header, kHdrPrimaryLimit, margin(s_srv.selection.jpeg));
        set_hdr32(header, kHdrScreenLimit, s_srv.selection.screen_limit);
        set_hdr32(header, kHdrThumbSize, kThumbSize);
    } else {
        trace_error("REC_STRG_StartCapture", __LINE__);
        return 1;
    }
    set_hdr32(header, offsetof(SpoolHeader, object), object);
    SpoolDateTime stamp{date.year, date.month, date.day, date.hour, date.minute, date.second, 0};
    std::memcpy(header_bytes(header) + kHdrDate, &stamp, sizeof stamp);
    std::memcpy(header_bytes(header) + kHdrModel, rec_strg_sys_model_name, sizeof rec_strg_sys_model_name);
    std::memcpy(header_bytes(header) + kHdrMaker, rec_strg_sys_maker_name, sizeof rec_strg_sys_maker_name);
    set_hdr32(header, kHdrFirmVer, rec_strg_sys_firm_ver);
    uint16_t temps[2] = {};
    extif_haif_GetTemps(temps);
    std::memcpy(header_bytes(header) + kHdrTemps, temps, sizeof temps);
    if (!service_hold()) {
        s_srv.capturing = 1;
        if (is_dcf(object)) {
            s_srv.reserve_count++;
            snd_msg(kMsgLedOn, nullptr, 0);
        }
        s_srv.capture_count++;
    }
    rec_strg_originaldat += 256;
    return 0;
}
