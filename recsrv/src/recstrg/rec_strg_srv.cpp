// The capture storage server: the capture queue and its writes through the file server,
// the answers to the companion, the no-write state, the remaining-shot estimate and the
// capture start's header fields.
//
// The handlers run in tsk_rec_strg; REC_STRG_StartCapture and REC_STRG_CheckCardCapacity run
// in capture control's task. Counters are shared without a lock; the display count is read
// under semaphore 34.
#include <atomic>
#include <cstdio>
#include <cstring>

#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/evnt/measure/measure_monitor.h"
#include "app/extif/extif_haif.h"
#include "app/extif/extif_ops.h"
#include "app/extif/extif_spool.h"
#include "app/mode/mode_defs.h"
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

constexpr uint32_t kPanoramaPrimaryLimit = 0x1B00000;  // 28,311,552 bytes: the stitched picture
constexpr uint32_t kPanoramaScreenLimit = 0x1E43B8;     // 1,983,416 bytes
constexpr int32_t kErrModule = 0x51;
constexpr uint16_t kMeasureStart = 0x1901;  // a capture prepared, its write not yet asked for
constexpr uint16_t kMeasureWrite = 0x801;   // a write asked of the file server, not yet ended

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

// The size tables of the backup store: [aspect 3:2, 16:9][size L, M, S]; the panorama
// entries [normal, wide][horizontal, vertical]; the S3 entries [normal, wide, 16:9].
struct Sizes {
    uint32_t constant, base, threshold;
    uint32_t fine[2][3], std[2][3], craw[2];
    uint32_t pano_fine[2][2], pano_std[2][2];
    uint32_t s3_fine[3], s3_std[3];
    uint32_t scn, scn_169, scn_pano, scn_s3;
    uint32_t scn_limit, scn_169_limit, scn_pano_limit, scn_s3_limit;
};

// What the first step of a panorama keeps for its end.
struct PanoramaInfo {
    uint32_t object;
    uint32_t jpeg;          // bytes with margin
    uint32_t screen_limit;
    uint32_t thumb;
    SpoolDateTime stamp;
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
    uint8_t object_kind;  // the file server's object kind of the last number taken
    PanoramaInfo panorama;
};

Server s_srv{};
Sizes s_sizes{};
// Capture control's side, installed by capture control when it starts (it links above).
RecStrgCamHooks s_cam{};

// The error-report hook, with the two class words of a report as one.
void err_report(int32_t level, int32_t klass, int32_t code, uint32_t value) {
    SYS_ErrReport(kErrModule, level, klass << 8 | code, static_cast<int32_t>(value));
}

void original_add(int32_t delta) {
    rec_strg_originaldat += delta;
    MEASURE_SetOriginal(kModule, static_cast<uint32_t>(rec_strg_originaldat), 1);
}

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

int32_t rec_strg_SndMsg(uint32_t kind, const void* data, uint32_t length) {
    if (length > 0 && data == nullptr) return 2;
    uint8_t message[REC_STRG_MSG_SIZE] = {};
    std::memcpy(message, &kind, sizeof kind);
    if (length > REC_STRG_MSG_SIZE - 4) length = REC_STRG_MSG_SIZE - 4;
    if (length > 0) std::memcpy(message + 4, data, length);
    return CMN_SndMbfTmo(REC_STRG_MBF, message, REC_STRG_MSG_SIZE, -1) == 0 ? 0 : 1;
}

// The header comes from the companion: usable only when it lies whole in area 3, on a word.
bool header_valid(uintptr_t header) {
    return header != 0 && header % alignof(SpoolHeader) == 0 &&
           CMN_ConfRangeValid(CNF_AV_DATAFLOW, header, SPOOL_HEADER_SIZE);
}
SpoolHeader* hdr(uintptr_t header) { return reinterpret_cast<SpoolHeader*>(header); }

bool service_hold() { return pRam_VarselAddr_L_0 != nullptr && pRam_VarselAddr_L_0[48] != 0; }

bool is_dcf(uint32_t object) {
    uint32_t dir = (object >> 14) & 0xFFF;
    return dir >= 100 && dir <= 999;
}
// The file server's two fixed non-DCF objects, whatever file number they carry.
bool is_fixed(uint32_t object) {
    uint32_t folder = object & ~FILE_CTRL_OBJ_FILE_MASK;
    return folder == kObjectFixedA || folder == kObjectFixedC;
}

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

void rec_strg_remain_Init() {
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
    rec_strg_remain_Init();
    rec_strg_write_flag = 0;
    rec_strg_freecluster = 0;
    if (rec_strg_errorWriteFlag == 0 && s_srv.timer_active == 0 && rec_strg_noWriteFlag == 1) {
        rec_strg_noWriteFlag = 0;
        SYS_RL_Set(SYS_RLH_NO_WRITE, SYS_RL_MODE_CLEAR);
        err_report(1, 4, 0x12, s_srv.reserve_count);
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

uint32_t scaled_limit(uint64_t size) { return static_cast<uint32_t>(size * s_sizes.constant / s_sizes.base); }

void load_sizes() {
    auto item = [](uint32_t id) { return static_cast<uint32_t>(CMN_BkupRead(id)); };
    s_sizes.constant = item(0x1107d00);
    s_sizes.base = item(0x1107c00);
    if (s_sizes.base == 0) s_sizes.base = 1;
    s_sizes.threshold = item(0x1107e00);
    const uint32_t kFine[2][3] = {{0x1104000, 0x1104400, 0x1104800}, {0x1104c00, 0x1105000, 0x1105400}};
    const uint32_t kStd[2][3] = {{0x1105800, 0x1105c00, 0x1106000}, {0x1106400, 0x1106800, 0x1106c00}};
    const uint32_t kPanoFine[2][2] = {{0x1109000, 0x1109c00}, {0x1109400, 0x1109800}};
    const uint32_t kPanoStd[2][2] = {{0x110a400, 0x110ac00}, {0x110a000, 0x110a800}};
    const uint32_t kS3Fine[3] = {0x1120c00, 0x1120800, 0x1121000};
    const uint32_t kS3Std[3] = {0x1121800, 0x1121400, 0x1121c00};
    for (int a = 0; a < 2; ++a) {
        for (int z = 0; z < 3; ++z) {
            s_sizes.fine[a][z] = item(kFine[a][z]);
            s_sizes.std[a][z] = item(kStd[a][z]);
        }
        for (int d = 0; d < 2; ++d) {
            s_sizes.pano_fine[a][d] = item(kPanoFine[a][d]);
            s_sizes.pano_std[a][d] = item(kPanoStd[a][d]);
        }
    }
    for (int z = 0; z < 3; ++z) {
        s_sizes.s3_fine[z] = item(kS3Fine[z]);
        s_sizes.s3_std[z] = item(kS3Std[z]);
    }
    s_sizes.craw[0] = item(0x1107000);
    s_sizes.craw[1] = item(0x1107400);
    s_sizes.scn = item(0x1107800);
    s_sizes.scn_pano = item(0x110b000);
    s_sizes.scn_s3 = s_sizes.scn_pano;  // the one screennail item of both panoramas
    uint64_t scn_169 = static_cast<uint64_t>(s_sizes.scn) * 119;
    s_sizes.scn_169 = static_cast<uint32_t>(scn_169 / 100);
    s_sizes.scn_limit = scaled_limit(s_sizes.scn);
    s_sizes.scn_169_limit = static_cast<uint32_t>(scn_169 * s_sizes.constant / 100 / s_sizes.base);
    s_sizes.scn_pano_limit = scaled_limit(s_sizes.scn_pano);
    s_sizes.scn_s3_limit = scaled_limit(s_sizes.scn_s3);
}

// The size selection of the current settings, into *out and kept as the server's current
// one. Raw qualities take the large picture of their aspect; a fine or standard JPEG the
// entry the mode dial's picture decides: a panorama's size and direction, or the image size.
// 1 when the quality cannot be read (the large fine picture is then selected), 2 for null.
int32_t rec_strg_selectCaptSize(Selection* out) {
    if (out == nullptr) return 2;
    Selection sel{};
    uint8_t quality = 0;
    const bool quality_read = STG_GetValue(0, STG_PARAM_ID_IMAGE_QUALITY, &quality) == 0;
    if (!quality_read) quality = 187;
    if (quality == 2 || quality == 4) {
        int a = setting(STG_PARAM_ID_ASPECT_RATIO) == 4 ? 0 : 1;
        sel.raw = s_sizes.craw[a];
        sel.jpeg = quality == 4 ? s_sizes.fine[a][0] : 0;
        sel.screen = a == 0 ? s_sizes.scn : s_sizes.scn_169;
        sel.screen_limit = a == 0 ? s_sizes.scn_limit : s_sizes.scn_169_limit;
    } else if (quality == 6 || quality == 7) {
        bool fine = quality == 6;
        uint8_t dial = setting(STG_PARAM_ID_MODE_DIAL);
        if (dial == 80) {
            uint8_t size = setting(STG_PARAM_ID_PANORAMA_SIZE);
            uint8_t direction = setting(STG_PARAM_ID_PANORAMA_DIRECTION);
            if ((size == 1 || size == 2) && direction >= 1 && direction <= 4) {
                int w = size == 2 ? 1 : 0;
                int v = direction >= 3 ? 1 : 0;
                sel.jpeg = fine ? s_sizes.pano_fine[w][v] : s_sizes.pano_std[w][v];
                sel.screen = s_sizes.scn_pano;
                sel.screen_limit = s_sizes.scn_pano_limit;
            }
        } else if (dial == 57) {
            uint8_t size = setting(STG_PARAM_ID_S3_SIZE);
            uint8_t direction = setting(STG_PARAM_ID_S3_DIRECTION);
            if (size >= 1 && size <= 3 && (direction == 1 || direction == 2)) {
                sel.jpeg = fine ? s_sizes.s3_fine[size - 1] : s_sizes.s3_std[size - 1];
                sel.screen = s_sizes.scn_s3;
                sel.screen_limit = s_sizes.scn_s3_limit;
            }
        } else {
            const uint32_t(*table)[3] = fine ? s_sizes.fine : s_sizes.std;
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
        }
    } else {
        sel.jpeg = s_sizes.fine[0][0];
        sel.raw = s_sizes.craw[0];
        sel.screen = s_sizes.scn;
        sel.screen_limit = s_sizes.scn_limit;
    }
    s_srv.selection = sel;
    *out = sel;
    return quality_read ? 0 : 1;
}
// The selection of the current settings made the current one, where only that is wanted.
void select_current_sizes() {
    Selection selection{};
    rec_strg_selectCaptSize(&selection);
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

// A hand-held night or panorama capture is running: its last images still come and are
// not to be locked out by the count its first image left.
bool multi_frame_capturing() {
    return s_cam.multi_frame_capture != nullptr && s_cam.get_state != nullptr && s_cam.multi_frame_capture() != 0 &&
           s_cam.get_state() == 3;
}

// Mode 1: a capture about to start (its own shot is taken off and must fit).
int32_t rec_strg_chkCardCapacity(SizeRecord* r, int mode) {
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
    // The folders the next still makes first (all five on a card's first still) take their
    // clusters before its files: counted here, a first shot takes one from the count, as
    // every other does.
    uint32_t folders = 0;
    if (FILE_CTRL_GetNextStillFolders(d, &folders) != 0) folders = 0;
    reserve += folders;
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
    // Near a full card the count is exact, and the run says how it got there.
    bool traced = s_sizes.threshold > shots;
    if (traced) {
        r->w[4] = r->w[5];
        r->w[0] = r->w[1];
        shots = room / per_exact;
        r->w[8] = r->w[9];
        r->w[11] = r->w[10];
        trace(mode == 1 ? "\n[RECSTRG]STARTCAPT Free=%d " : "\n[RECSTRG]CHKREMAIN Free=%d ", available);
        trace("Sum=%d ", s_srv.pending_margin);
        trace("JPG=%d ", r->w[0]);
        trace("RAW=%d ", r->w[2]);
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
                trace("\n\n[chkCard]!! if (ret != REC_STRG_RET_NG ) { !! Flag Err = [%d]\n\n", count);
                failed = true;
            }
        }
        if (count > dcf) count = dcf;
    } else {
        count = dcf;
    }
    uint32_t disp = count > 5 ? count - 5 : 0;
    r->w[12] = disp;
    if (traced) {
        trace("dcf=%d ", dcf);
        trace("disp=%d ", disp);
    }
    uint8_t tone = setting(STG_PARAM_ID_T_LIFT);
    if (disp == 1 && tone == 32 && rec_strg_AutoHDR_ReleaseLock == 0) {
        SYS_RL_Set(SYS_RLH_MEDIA_FULL, SYS_RL_MODE_SET);
    } else if (disp != 0) {
        SYS_RL_Set(SYS_RLH_MEDIA_FULL, SYS_RL_MODE_CLEAR);
        MediaFullFlag = 0;
        if (traced) trace("final=%d UNLOCK", disp);
    } else if (!service_hold() && rec_strg_AutoHDR_ReleaseLock == 0 && !multi_frame_capturing()) {
        SYS_RL_Set(SYS_RLH_MEDIA_FULL, SYS_RL_MODE_SET);
        MediaFullFlag = 1;
        if (traced) trace("final=%d RLH_LOCK", disp);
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

int32_t rec_strg_reChkCardCapacity(const WriteReq& request) {
    if (!header_valid(request.header)) return 1;
    if (hdr(request.header)->jpegTotal == 0 && hdr(request.header)->rawSecond.size == 0) {
        trace_error(__func__, __LINE__);
        return 1;
    }
    SizeRecord r = record_from_selection();
    if (rec_strg_chkCardCapacity(&r, 0) != 0) return 1;
    if (r.w[12] == 0 && s_srv.reserve_count == 0) send_notice(kEvNoRemain, nullptr, 0);
    if (s_sizes.threshold > r.w[13]) {
        trace("[RECSTRG]ReChk R=%d ", s_srv.reserve_count);
        trace("Obj=0x%x\n", hdr(request.header)->object);
    }
    return 0;
}

// ---- object numbers --------------------------------------------------------------------------

// Only numbers of a still on the card (object kind 1) go back to the file server; the fixed
// objects' numbers are the file server's own.
void release_object(uint32_t object) {
    if (object != 0 && is_dcf(object)) FILE_CTRL_CancelLastObjectID(1, object);
}

// ---- writes ----------------------------------------------------------------------------------

void write_end_cb(const void* completion) {
    const auto* done = static_cast<const FileCtrlObjectDone*>(completion);
    uint32_t payload[2] = {done != nullptr ? done->id : 0, done != nullptr ? done->result : 1u};
    if (rec_strg_SndMsg(kMsgWriteEnd, payload, sizeof payload) != 0) trace_error("rec_strg_WriteEndCB", __LINE__);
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
    if (header_valid(request.header)) release_object(hdr(request.header)->object);
}

// Bytes a part's two areas hold after its start offset (an area without its logical twin
// holds nothing: EXTIF found it outside area 3).
uint64_t areas_room(const SpoolArea* areas, uint32_t offset) {
    uint64_t room = 0;
    for (int a = 0; a < 2; ++a) {
        if (areas[a].logical == 0) break;
        uint32_t skip = a == 0 ? offset : 0;
        if (skip > areas[a].size) return 0;
        room += areas[a].size - skip;
    }
    return room;
}

// What the companion wrote must fit what this server promised and what its spool holds:
// the JPEG file within slot 0's primary limit (the clusters the estimate reserved for the
// whole file; the screennail and the thumbnail are inside it), and within the areas the
// header names. A primary limit of 0 promised nothing (no size table in the backup store)
// and bounds nothing.
bool header_fits(const WriteReq& request) {
    if (!header_valid(request.header)) return false;
    const SpoolHeader* h = hdr(request.header);
    if (h->jpegTotal > areas_room(h->jpegArea, h->jpegOffset)) return false;
    return h->primaryLimit[0] == 0 || h->jpegTotal <= h->primaryLimit[0];
}

void report_slots(const SpoolHeader* h, int32_t code) {
    const uint32_t objects[SPOOL_IMAGE_SLOTS] = {h->object, h->slotObject[0], h->slotObject[1], h->slotObject[2]};
    for (uint32_t object : objects) {
        if (object != 0) err_report(2, 2, code, object);
    }
}

int32_t req_write_to_file(const WriteReq& request, uint32_t* id) {
    MEASURE_DecAsyncCount(kModule, kMeasureStart, 1);
    original_add(-256);
    const SpoolHeader* h = hdr(request.header);
    report_slots(h, 1);
    FileCtrlWriteImageReq write{h->object, h, write_end_cb};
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
    MEASURE_IncAsyncCount(kModule, kMeasureWrite, 1);
    original_add(1);
    if (rec_strg_noWriteFlag == 1) {
        s_srv.current = request;
        s_srv.writing = 1;
        s_srv.request_id = 0;
        send_notice_byte(kEvWriteState, 0);
        uint32_t payload[2] = {0, 2};
        return rec_strg_SndMsg(kMsgWriteEnd, payload, sizeof payload) == 0 ? 0 : 1;
    }
    uint32_t id = 0;
    if (req_write_to_file(request, &id) != 0) {
        trace_error("rec_strg_reqWriteToFile", __LINE__);
        MEASURE_DecAsyncCount(kModule, kMeasureWrite, 1);
        original_add(-1);
        answer_unwritten(request);  // never leave the companion waiting on it
        return 1;
    }
    s_srv.current = request;
    s_srv.writing = 1;
    s_srv.request_id = id;
    int32_t result = send_notice_byte(kEvWriteState, 0);
    if (is_dcf(hdr(request.header)->object)) {
        // A still is being written: the menu holds back what needs an idle camera.
        EVNT_STAT_SetAppActForRec(1, 1);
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
    const SpoolHeader* h = hdr(request.header);
    uint32_t object = h->object;
    uint8_t mode = (is_dcf(object) || is_fixed(object)) && !service_hold() ? 1 : 14;
    bool fits = header_fits(request);
    if (!fits) trace("[RECSTRG]JPEG beyond its limits [OBJNO=0x%x]\n", object);
    if (h->noWrite == 0 && mode == 1 && fits) {
        FmgrFreeSpace space{};
        FILE_CTRL_GetCurrentDriveInfo(drive(), &space);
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
        // Never handed to the file server: its preparation's count ends here.
        MEASURE_DecAsyncCount(kModule, kMeasureStart, 1);
        original_add(-256);
        // The write in flight, if any, keeps its flag and id: its end must still find it.
        answer_unwritten(request);
    }
    return do_que() == 0 ? 0 : 1;
}

int32_t do_write_end_msg(const uint8_t* payload) {
    if (payload == nullptr) return 2;
    uint32_t id = 0, result = 0;
    std::memcpy(&id, payload, 4);
    std::memcpy(&result, payload + 4, 4);
    MEASURE_DecAsyncCount(kModule, kMeasureWrite, 1);
    original_add(-1);
    if (s_srv.writing != 1 || id != s_srv.request_id) {
        trace_error(__func__, __LINE__);
        return 1;
    }
    WriteReq request = s_srv.current;
    int32_t status = resp_write_capt_file(request);
    const SpoolHeader* h = hdr(request.header);
    uint32_t object = h->object;
    // The file server refused the record before it wrote a byte (its areas or sizes do not
    // fit): the companion's image is lost, not the card, which stays writable.
    bool refused_record = result == FILE_CTRL_ERR_PARAM;
    if (result != 0 && (object & ~FILE_CTRL_OBJ_FILE_MASK) != kObjectFixedA && !refused_record) {
        SYS_DbgPrint("[STRG]ERROR ");
        SYS_DbgPrint("write file error!!\n");
        if (rec_strg_noWriteFlag == 0) {
            rec_strg_noWriteFlag = 1;
            rec_strg_errorWriteFlag = 1;
            SYS_RL_Set(SYS_RLH_NO_WRITE, SYS_RL_MODE_SET);
            // In self-timer continuous drive the next frame would follow into the failed card.
            if (setting(STG_PARAM_ID_DRIVE_MODE) == 96 && s_cam.cancel_if_capturing != nullptr) s_cam.cancel_if_capturing();
            err_report(1, 2, 0x11, object);
            trace("[RECSTRG]rec_strg_DoWriteEndMsg CardErr!! [OBJNO=0x%x]\n", object);
            send_notice_byte(kEvCardError, 0);
        }
    }
    if (result != 0) {
        if (refused_record) trace("[RECSTRG]write record refused [OBJNO=0x%x]\n", object);
        // The number was never used for a file: the next shot takes it again.
        release_object(object);
    }
    report_slots(h, 2);
    if (!service_hold()) {
        if (is_dcf(object)) {
            led_count_dec();
            rec_strg_write_flag = 0;
            rec_strg_freecluster = 0;
            remain_deque();
            rsrv_count_dec();
            if (s_srv.reserve_count == 0) EVNT_STAT_SetAppActForRec(1, 0);
        }
        capt_count_dec();
    }
    rec_strg_reChkCardCapacity(request);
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
    if (rec_strg_SndMsg(kMsgNoWriteUnlock, nullptr, 0) != 0) trace_error("rec_strg_TimerCB", __LINE__);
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
        err_report(1, 3, 0x11, s_srv.reserve_count);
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
            select_current_sizes();
            SizeRecord r = record_from_selection();
            rec_strg_chkCardCapacity(&r, 0);
            break;
        }
        default: result = 1; break;
    }
    if (result != 0) trace_error("rec_strg_msgDispatch", __LINE__);
}

}  // namespace

// ---- the task and its API ------------------------------------------------------------------

namespace {

std::atomic<RecStrgTaskStartNotice> s_task_start_notice{nullptr};

}  // namespace

void REC_STRG_SetTaskStartNotice(RecStrgTaskStartNotice notice) { s_task_start_notice.store(notice); }

void tsk_rec_strg() {
    CMN_SchedClockMark("tsk_rec_strg");
    if (RecStrgTaskStartNotice notice = s_task_start_notice.load()) notice(MODE_TASK_START_REC_STRG);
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

namespace {

// The server's data as at power-on: counts, queues and flags empty, the record mode 1, the
// size tables read, the names and the firmware version of the header taken.
void rec_strg_InitData() {
    s_srv = Server{};
    s_srv.write_index = s_srv.read_index = -1;
    rec_strg_remain_Init();
    SYS_RL_Set(SYS_RLH_NO_CARD | SYS_RLH_MEDIA_FULL | SYS_RLH_NO_WRITE, SYS_RL_MODE_CLEAR);
    REC_STRG_SetRecMode(1);
    load_sizes();
    char maker[8] = {};
    char model[16] = {};
    SYS_GetMakerName(maker);
    SYS_GetModelName(model);
    std::memcpy(rec_strg_sys_maker_name, maker, sizeof maker);
    std::memcpy(rec_strg_sys_model_name, model, sizeof model);
    REC_STRG_UpdateFirmVer();
    rec_strg_noWriteFlag = rec_strg_errorWriteFlag = rec_strg_mountFlag = 0;
    rec_strg_mediafullRLHFlag = rec_strg_AutoHDR_ReleaseLock = rec_strg_autoHDRFlag = 0;
    rec_strg_freecluster = rec_strg_write_flag = 0;
    rec_strg_originaldat = 0;
}

}  // namespace

void REC_STRG_Init() { rec_strg_InitData(); }

int32_t REC_STRG_WriteCaptureFile(const void* data, uint32_t length) {
    if (data == nullptr) {
        trace_error(__func__, __LINE__);
        return 2;
    }
    return rec_strg_SndMsg(kMsgWrite, data, length < kWriteReqSize ? length : kWriteReqSize);
}

int32_t REC_STRG_UnmountNotify() { return rec_strg_SndMsg(kMsgUnmount, nullptr, 0); }

int32_t REC_STRG_SetDrive(uint8_t selector, uint16_t word) {
    s_srv.drive_selector = selector;
    s_srv.drive_word = word;
    return 0;
}

int32_t REC_STRG_ReqReChkRemain() { return rec_strg_SndMsg(kMsgRechkRemain, nullptr, 0); }

int32_t REC_STRG_ReqPreOff(const RecStrgNotifyReq* record) {
    if (record == nullptr) return 2;
    if (record->callback == nullptr) return 0;
    // Nothing being captured: the answer the task would give, at once in the caller's task.
    if (s_srv.capturing == 0 && s_srv.count == 0 && s_srv.writing == 0) {
        record->callback(record->user_data);
        return 0;
    }
    return rec_strg_SndMsg(kMsgExceptRecMode, record, sizeof *record) == 0 ? 0 : 1;
}

int32_t REC_STRG_CheckCardCapacity() {
    select_current_sizes();
    SizeRecord r = record_from_selection();
    if (rec_strg_chkCardCapacity(&r, 0) != 0) return 0;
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

// ---- the capture start ------------------------------------------------------------------------

int32_t REC_STRG_SetRecMode(uint8_t mode) {
    if (mode < 1 || mode > 8) {
        trace_error("REC_STRG_SetRecMode", __LINE__);
        return 2;
    }
    s_srv.rec_mode = mode;
    return 0;
}

// The file server's object kind for the next number: 2 (the fixed object of a capture
// during a movie) outside record mode 1; else 1, or 8 while the drive has no medium.
int32_t REC_STRG_GetRecMode(uint8_t* kind) {
    if (kind == nullptr) return 2;
    if (s_srv.rec_mode != 1) {
        *kind = 2;
        return 0;
    }
    FileCtrlDriveInfo info{};
    if (FILE_CTRL_GetDriveInfo(drive(), &info) == static_cast<int32_t>(FILE_CTRL_ERR_PARAM)) {
        *kind = 1;
        return 1;
    }
    *kind = info.mount == 0 ? 8 : 1;
    return 0;
}

namespace {

// The next object number and the time stamp the file server gives with it; the object
// kind is kept even when no number came.
int32_t rec_strg_getObjectNo(FileCtrlDateTime* date, uint32_t* object) {
    uint8_t kind = 1;
    int32_t mode = REC_STRG_GetRecMode(&kind);
    s_srv.object_kind = kind;
    *object = 0;
    if (mode != 0) return 1;
    if (FILE_CTRL_GetNewObjectID(kind, date, object) != 0) {
        *object = 0;
        return 1;
    }
    return 0;
}

SpoolDateTime stamp_of(const FileCtrlDateTime& d) {
    return SpoolDateTime{d.year, d.month, d.day, d.hour, d.minute, d.second, 0};
}

void copy_block(SpoolHeader* h, const uint8_t* settings) {
    if (settings != nullptr) std::memcpy(h->settings, settings, sizeof h->settings);
}

// The data item the companion names: the file server offers no item read in this system,
// so a request for one is traced as a failed read and the capture goes on.
void read_item(const RecStrgStartCapt* record, uint32_t item, uint32_t* address) {
    if (record->read_data != 1) return;
    *address = 0;
    trace("\n\n[RECSTRG]FILE_CTRL_ReadDat Err = [0x%x]", item);
}

// The header's identity fields, one store each (2 for a null header): the first slot's object
// number, the time stamp the file server gave with it, the firmware version word and the two
// temperatures of the companion's last key-scan map (the imager's, then the charge motor's).
int32_t rec_strg_setObjectNo(SpoolHeader* h, uint32_t object) {
    if (h == nullptr) return 2;
    h->object = object;
    return 0;
}
int32_t rec_strg_setTimeStamp(SpoolHeader* h, const SpoolDateTime& stamp) {
    if (h == nullptr) return 2;
    h->date = stamp;
    return 0;
}
int32_t rec_strg_setUserVer(SpoolHeader* h, uint32_t version) {
    if (h == nullptr) return 2;
    h->firmVersion = version;
    return 0;
}
int32_t rec_strg_setImgTmp(SpoolHeader* h, uint16_t temperature) {
    if (h == nullptr) return 2;
    h->temperature[0] = temperature;
    return 0;
}
int32_t rec_strg_setChgMtrTmp(SpoolHeader* h, uint16_t temperature) {
    if (h == nullptr) return 2;
    h->temperature[1] = temperature;
    return 0;
}

// The names, the firmware version and the temperatures of the header (the identity
// without the time stamp and the object number).
void header_names(SpoolHeader* h) {
    std::memcpy(h->model, rec_strg_sys_model_name, sizeof h->model);
    std::memcpy(h->maker, rec_strg_sys_maker_name, sizeof h->maker);
    rec_strg_setUserVer(h, rec_strg_sys_firm_ver);
    uint16_t temps[2] = {};
    extif_haif_GetTemps(temps);
    rec_strg_setImgTmp(h, temps[0]);
    rec_strg_setChgMtrTmp(h, temps[1]);
}

void set_slot_object(SpoolHeader* h, uint32_t slot, uint32_t object) {
    if (slot == 0) rec_strg_setObjectNo(h, object);
    else h->slotObject[slot - 1] = object;
}

void fixed_sizes(SpoolHeader* h, uint32_t slot) {
    h->primaryLimit[slot] = margin(s_srv.selection.jpeg);
    h->screenLimit[slot] = s_srv.selection.screen_limit;
    h->thumbSize[slot] = kThumbSize;
}

// The fit check of an image on a DCF object (start mode): its limits into the slot and its
// clusters into the remain queue. The record's display count is left in *disp.
bool fit_check(SpoolHeader* h, uint32_t slot, uint32_t kind, uint32_t object, SizeRecord* r) {
    *r = record_from_selection();
    if (rec_strg_chkCardCapacity(r, 1) != 0) {
        uint32_t disp = REC_STRG_GetRemainDisp();
        trace("[RECSTRG]We want the number of remaining shooting !! = [%d]", disp);
        err_report(1, 1, 0x21, disp);
        return false;
    }
    h->primaryLimit[slot] = r->w[4];
    h->screenLimit[slot] = r->w[8];
    h->thumbSize[slot] = kThumbSize;
    remain_enque(*r);
    if (s_sizes.threshold > r->w[13]) {
        if (kind == REC_STRG_CAPT_WB_BRACKET) {
            trace("[RECSTRG]WBBRK N=%d ", slot);
            trace("Obj=0x%x ", object);
        } else {
            trace(kind == REC_STRG_CAPT_NORMAL ? "[RECSTRG]Normal Obj=0x%x " : "[RECSTRG]AutoHDR Obj=0x%x ", object);
        }
        trace("pri=0x%x ", r->w[4]);
        trace("scn=0x%x\n", r->w[8]);
    }
    return true;
}

// Limits of one image into its slot: a DCF object's fit check, a fixed object's sizes.
// 0 placed, 1 refused (no room, or a number that is neither).
int32_t place_image(SpoolHeader* h, uint32_t slot, uint32_t kind, uint32_t object, SizeRecord* r) {
    *r = SizeRecord{};
    if (is_dcf(object)) return fit_check(h, slot, kind, object, r) ? 0 : 1;
    if (is_fixed(object)) {
        fixed_sizes(h, slot);
        return 0;
    }
    return 1;
}

// The counts of a prepared image (none while the service host holds the counters).
void commit(uint32_t kind, uint32_t object) {
    if (!service_hold()) {
        s_srv.capturing = 1;
        if (is_dcf(object)) {
            s_srv.reserve_count++;
            rec_strg_SndMsg(kMsgLedOn, nullptr, 0);
            if (kind == REC_STRG_CAPT_AUTO_HDR || kind == REC_STRG_CAPT_HANDHELD_NIGHT) rec_strg_autoHDRFlag = 1;
        }
        s_srv.capture_count++;
    }
    MEASURE_IncAsyncCount(kModule, kMeasureStart, 1);
    original_add(256);
}

// A number taken and then refused: back to the file server, so the next shot takes it.
int32_t refuse(uint32_t object) {
    release_object(object);
    return 1;
}

// The number of the image; no number: the count refreshed and the capture refused.
bool take_object(FileCtrlDateTime* date, uint32_t* object, uint32_t report_code, bool check_capacity = true) {
    int32_t r = rec_strg_getObjectNo(date, object);
    err_report(2, 1, static_cast<int32_t>(report_code), *object);
    if (r == 0) return true;
    if (check_capacity) REC_STRG_CheckCardCapacity();
    return false;
}

// The end of a multi-frame sequence: the no-write lock it held off comes now.
void multi_frame_end(bool trace_lock) {
    rec_strg_autoHDRFlag = 0;
    if (rec_strg_noWriteFlag == 1) {
        SYS_RL_Set(SYS_RLH_NO_WRITE, SYS_RL_MODE_SET);
        if (trace_lock) trace("\n[RECSTRG]  !!  AutoHDR 2 SYS_RLH_NO_WRITE SYS_RLH_LOCK !! = [%d]\n", rec_strg_noWriteFlag);
    }
}

void media_full_off() {
    SYS_RL_Set(SYS_RLH_MEDIA_FULL, SYS_RL_MODE_CLEAR);
    MediaFullFlag = 0;
}

int32_t start_normal(const RecStrgStartCapt* record, SpoolHeader* h) {
    REC_STRG_SetRecMode(1);
    copy_block(h, record->settings);
    read_item(record, h->readItem, &h->readItemAddr);
    FileCtrlDateTime date{};
    uint32_t object = 0;
    if (!take_object(&date, &object, REC_STRG_CAPT_NORMAL)) {
        rec_strg_setObjectNo(h, 0);
        return 1;
    }
    SizeRecord r{};
    if (place_image(h, 0, REC_STRG_CAPT_NORMAL, object, &r) != 0) return refuse(object);
    rec_strg_setObjectNo(h, object);
    rec_strg_setTimeStamp(h, stamp_of(date));
    header_names(h);
    commit(REC_STRG_CAPT_NORMAL, object);
    return 0;
}

// Auto HDR: two images in slots 1 and 2, each its own step, then the end.
int32_t start_auto_hdr(const RecStrgStartCapt* record, SpoolHeader* h) {
    REC_STRG_SetRecMode(1);
    rec_strg_AutoHDR_ReleaseLock = 1;
    if (record->step == 3) {
        rec_strg_AutoHDR_ReleaseLock = 0;
        read_item(record, h->endItem, &h->endItemAddr);
        multi_frame_end(false);
        return 0;
    }
    if (record->step != 1 && record->step != 2) return 0;
    uint32_t slot = record->step;
    if (slot == 1) copy_block(h, record->settings);
    read_item(record, h->stepItem, &h->stepItemAddr);
    FileCtrlDateTime date{};
    uint32_t object = 0;
    if (!take_object(&date, &object, REC_STRG_CAPT_AUTO_HDR)) return 1;
    SizeRecord r{};
    if (place_image(h, slot, REC_STRG_CAPT_AUTO_HDR, object, &r) != 0) return refuse(object);
    set_slot_object(h, slot, object);
    if (slot == 1) {
        rec_strg_setTimeStamp(h, stamp_of(date));
        header_names(h);
    }
    commit(REC_STRG_CAPT_AUTO_HDR, object);
    return 0;
}

// A still during a movie: the file server's fixed object 0xC000.
int32_t start_in_movie(const RecStrgStartCapt* record, SpoolHeader* h) {
    REC_STRG_SetRecMode(2);
    copy_block(h, record->settings);
    FileCtrlDateTime date{};
    uint32_t object = 0;
    if (!take_object(&date, &object, REC_STRG_CAPT_IN_MOVIE, false)) {
        rec_strg_setObjectNo(h, 0);
        return 1;
    }
    if ((object & ~FILE_CTRL_OBJ_FILE_MASK) != kObjectFixedC) return 1;
    fixed_sizes(h, 0);
    rec_strg_setObjectNo(h, object);
    rec_strg_setTimeStamp(h, stamp_of(date));
    header_names(h);
    commit(REC_STRG_CAPT_IN_MOVIE, object);
    return 0;
}

// A white-balance bracket: up to three images of one release, numbered one after another
// in slots 1..3, each promised its room. The run stops once an image leaves no room for
// the next; an image without room gets no slot and makes the result 1.
int32_t start_bracket(const RecStrgStartCapt* record, SpoolHeader* h) {
    REC_STRG_SetRecMode(1);
    copy_block(h, record->settings);
    int32_t result = 0;
    for (uint32_t n = 1; n <= 3; ++n) {
        FileCtrlDateTime date{};
        uint32_t object = 0;
        if (!take_object(&date, &object, REC_STRG_CAPT_WB_BRACKET)) return 1;
        SizeRecord r{};
        if (place_image(h, n, REC_STRG_CAPT_WB_BRACKET, object, &r) != 0) {
            release_object(object);
            result = 1;
        } else {
            set_slot_object(h, n, object);
            if (n == 1) {
                rec_strg_setTimeStamp(h, stamp_of(date));
                header_names(h);
            }
            commit(REC_STRG_CAPT_WB_BRACKET, object);
        }
        if (is_dcf(object) && r.w[12] == 0) break;
    }
    return result;
}

// Hand-held night: the image at step 1, the end at any other step.
int32_t start_handheld_night(const RecStrgStartCapt* record, SpoolHeader* h) {
    REC_STRG_SetRecMode(1);
    if (record->step != 1) {
        media_full_off();
        read_item(record, h->endItem, &h->endItemAddr);
        multi_frame_end(true);
        header_names(h);
        return 0;
    }
    copy_block(h, record->settings);
    read_item(record, h->stepItem, &h->stepItemAddr);
    FileCtrlDateTime date{};
    uint32_t object = 0;
    if (!take_object(&date, &object, REC_STRG_CAPT_HANDHELD_NIGHT)) {
        rec_strg_setObjectNo(h, 0);
        return 1;
    }
    SizeRecord r{};
    if (is_dcf(object)) {
        if (!fit_check(h, 0, REC_STRG_CAPT_HANDHELD_NIGHT, object, &r)) return refuse(object);
        media_full_off();
    } else if (is_fixed(object)) {
        fixed_sizes(h, 0);
    } else {
        return 1;
    }
    rec_strg_setObjectNo(h, object);
    rec_strg_setTimeStamp(h, stamp_of(date));
    header_names(h);
    commit(REC_STRG_CAPT_HANDHELD_NIGHT, object);
    return 0;
}

// Panorama: the first step takes the number and the stitched picture's fixed limits; the
// end (after stitching) writes the same number and time stamp again.
int32_t start_panorama(const RecStrgStartCapt* record, SpoolHeader* h) {
    REC_STRG_SetRecMode(1);
    if (record->step != 1) {
        media_full_off();
        copy_block(h, record->settings);
        rec_strg_setObjectNo(h, s_srv.panorama.object);
        h->primaryLimit[0] = kPanoramaPrimaryLimit;
        h->screenLimit[0] = kPanoramaScreenLimit;
        h->thumbSize[0] = s_srv.panorama.thumb;
        multi_frame_end(true);
        rec_strg_setTimeStamp(h, s_srv.panorama.stamp);
        header_names(h);
        return 0;
    }
    copy_block(h, record->settings);
    FileCtrlDateTime date{};
    uint32_t object = 0;
    bool taken = take_object(&date, &object, REC_STRG_CAPT_PANORAMA);
    s_srv.panorama.object = object;
    s_srv.panorama.stamp = stamp_of(date);
    if (!taken) {
        rec_strg_setObjectNo(h, 0);
        return 1;
    }
    SizeRecord r{};
    if (is_dcf(object)) {
        if (!fit_check(h, 0, REC_STRG_CAPT_PANORAMA, object, &r)) return refuse(object);
        media_full_off();
        h->primaryLimit[0] = kPanoramaPrimaryLimit;
        h->screenLimit[0] = kPanoramaScreenLimit;
        h->thumbSize[0] = kThumbSize;
        s_srv.panorama.jpeg = r.w[4];
        s_srv.panorama.screen_limit = r.w[8];
        s_srv.panorama.thumb = kThumbSize;
    } else if (is_fixed(object)) {
        fixed_sizes(h, 0);
    } else {
        return 1;
    }
    rec_strg_setObjectNo(h, object);
    rec_strg_setTimeStamp(h, stamp_of(date));
    header_names(h);
    commit(REC_STRG_CAPT_PANORAMA, object);
    return 0;
}

}  // namespace

int32_t REC_STRG_StartCapture(const RecStrgStartCapt* record) {
    if (record == nullptr) return 2;
    int32_t result = 1;
    if (header_valid(record->header)) {
        SpoolHeader* h = hdr(record->header);
        select_current_sizes();
        switch (record->capture_type) {
            case REC_STRG_CAPT_AUTO_HDR: result = start_auto_hdr(record, h); break;
            case REC_STRG_CAPT_IN_MOVIE: result = start_in_movie(record, h); break;
            case REC_STRG_CAPT_WB_BRACKET: result = start_bracket(record, h); break;
            case REC_STRG_CAPT_HANDHELD_NIGHT: result = start_handheld_night(record, h); break;
            case REC_STRG_CAPT_PANORAMA: result = start_panorama(record, h); break;
            default: result = start_normal(record, h); break;  // kind 0, and kinds above 5
        }
    }
    if (result != 0) trace_error("REC_STRG_StartCapture", __LINE__);
    return result;
}

void REC_STRG_ClearPanoramaInfo() {
    s_srv.panorama = PanoramaInfo{};
    s_srv.object_kind = 0;
}

void REC_STRG_ReleasePanoramaObjectNo() {
    if (s_srv.object_kind == 1) release_object(s_srv.panorama.object);
}

void rec_strg_releaseObjectNo(uint32_t object) { release_object(object); }

// ---- counters capture control lowers for an abandoned capture -----------------------------------

void rec_strg_setCaptBusy(uint8_t busy) { s_srv.capturing = busy; }
int32_t rec_strg_setCaptCountDec() { return capt_count_dec(); }
int32_t rec_strg_setRsrvCountDec() { return rsrv_count_dec(); }
void REC_STRG_LedCountDec() { led_count_dec(); }

void REC_STRG_SetCamHooks(const RecStrgCamHooks* hooks) { s_cam = hooks != nullptr ? *hooks : RecStrgCamHooks{}; }
RecStrgCamHooks REC_STRG_GetCamHooks() { return s_cam; }

int32_t REC_STRG_CancelPreOff(const RecStrgNotifyReq* record) {
    if (record == nullptr) return 2;
    if (record->callback != nullptr) record->callback(record->user_data);
    return 0;
}
