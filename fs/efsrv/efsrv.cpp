// The wireless-card status server.
//
// Two locks: semaphore 21 guards the status record and is held only to read or change it
// (the screens read it from tsk_app, so nothing slow runs under it, and no message is sent
// while it is held); the life lock serialises the starts and stops of the card layer
// (initialise, finalise, the upload switch), which run in the media server's and the
// settings store's tasks and may wait for the card for seconds. The worker's callback takes
// only semaphore 21, so a stop that joins the worker never waits for a lock the worker holds.
#include "fs/efsrv/efsrv.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "app/core/cmn.h"
#include "app/stg/stg.h"
#include "app/sys/sys_dbg.h"
#include "fs/eyefi/eyefi.h"
#include "fs/fsys/fsys.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "platform/sys/sys.h"

namespace {

constexpr int32_t kStatusSem = 21;
constexpr int32_t kAppMailbox = 4;
constexpr int32_t kEventMailbox = 5;
constexpr uint16_t kAppEventType = 0x101;
constexpr uint8_t kWirelessFlag = 2;
constexpr int32_t kAppMessageSize = 128;
constexpr int32_t kApoMessageSize = 28;

EFSrvStatus s_status = {0, EFSRV_STATE_NONE, 0, EFSRV_LIFE_NONE};
EyeFiCard* s_card = nullptr;   // from EF_Initialize to EF_Finalize; under the life lock
sys::Mutex s_life_lock;
char s_drive_path[4] = "B:";

// Changes the record under semaphore 21 and hands back a copy of it.
template <typename Change>
EFSrvStatus change_status(Change change) {
    CMN_WaiSem(kStatusSem);
    change(s_status);
    EFSrvStatus copy = s_status;
    CMN_SigSem(kStatusSem);
    return copy;
}

EFSrvStatus read_status() {
    return change_status([](EFSrvStatus&) {});
}

uint8_t mode_of_state(int32_t state) {
    switch (state) {
    case 1: return 6;
    case 2: return 4;
    case 3: return 5;
    case 0:
    case 4: return EFSRV_MODE_UPLOAD_ON;
    default: return EFSRV_MODE_ERROR;
    }
}

bool upload_setting_on() {
    uint8_t value = 0;
    return STG_GetValue(0, EFSRV_UPLOAD_SETTING, &value) == 0 && value == EFSRV_UPLOAD_ON_VALUE;
}

}  // namespace

int32_t EFSrv_IsCardActive() {
    MprsrvMediaStateRecord state{};
    if (mprsrv_GetMediaState(&state) != 0 || state.cardKind != kWirelessFlag) return 0;
    return CMN_BkupRead(EFSRV_ACTIVE_ITEM) > 0 ? 1 : 0;
}

int32_t EFSrv_GetStatus(EFSrvStatus* out) {
    EFSrvStatus copy = read_status();
    if (out != nullptr) *out = copy;
    return 0;
}

int32_t EFSrv_SetStatus(const EFSrvStatus* in) {
    if (in == nullptr) return 0;
    const EFSrvStatus value = *in;
    change_status([&](EFSrvStatus& s) { s = value; });
    return 0;
}

int32_t EFSrv_PostAppEvent(const EFSrvStatus* status) {
    uint8_t message[kAppMessageSize] = {};
    const uint16_t head[4] = {kAppEventType, 0, EFSRV_SOURCE, EFSRV_EVENT_STATUS};
    std::memcpy(message, head, sizeof head);
    if (status != nullptr) std::memcpy(message + 8, status, sizeof *status);
    CMN_SndMbfTmo(kAppMailbox, message, kAppMessageSize, -1);
    return 0;
}

int32_t EFSrv_NotifyApo(uint8_t flag) {
    uint8_t message[kApoMessageSize] = {};
    const uint16_t head[2] = {EFSRV_SOURCE, EFSRV_EVENT_APO};
    std::memcpy(message, head, sizeof head);
    message[4] = flag;
    CMN_SndMbfTmo(kEventMailbox, message, kApoMessageSize, -1);
    return 0;
}

int32_t EF_Initialize(const char* drive_path) {
    std::lock_guard<sys::Mutex> life(s_life_lock);
    bool already = false;
    EFSrvStatus shown = change_status([&](EFSrvStatus& s) {
        if (s.life != EFSRV_LIFE_NONE) {
            already = true;
            return;
        }
        s.life = EFSRV_LIFE_READY;
        s.cardState = EFSRV_STATE_NONE;
        s.mode = EFSRV_MODE_UPLOAD_ON;
    });
    if (already) return 3;
    EFSrv_PostAppEvent(&shown);

    EyeFiCard* card = nullptr;
    if (EyeFi_Open(&card, drive_path) != 0) {
        change_status([](EFSrvStatus& s) {
            s.life = EFSRV_LIFE_FAILED;
            s.mode = EFSRV_MODE_ERROR;
            s.uploadCapable = 0;
        });
        return 1;
    }
    s_card = card;
    bool capable = EyeFi_IsUploadCapable(card) != 0;
    bool upload_off = false;
    if (capable && upload_setting_on()) {
        EyeFi_SetUpload(card, 0);
        EyeFi_StartWorker(card, EFSrv_EventCallback, nullptr);
    } else if (capable) {
        EyeFi_SetUpload(card, 1);
        upload_off = true;
    } else {
        EyeFi_StartWorker(card, EFSrv_EventCallback, nullptr);
    }
    shown = change_status([&](EFSrvStatus& s) {
        s.uploadCapable = capable ? 1 : 0;
        if (upload_off) s.mode = EFSRV_MODE_UPLOAD_OFF;
    });
    EFSrv_PostAppEvent(&shown);
    return 0;
}

int32_t EF_Finalize() {
    std::lock_guard<sys::Mutex> life(s_life_lock);
    uint8_t was = read_status().life;
    if (was != EFSRV_LIFE_READY && was != EFSRV_LIFE_CARD_ERROR) {
        change_status([](EFSrvStatus& s) { s.life = EFSRV_LIFE_NONE; });
        return 2;
    }
    int32_t closed = 0;
    if (s_card != nullptr) {
        if (EyeFi_IsWorkerRunning(s_card)) EyeFi_StopWorker(s_card);
        closed = EyeFi_Close(s_card);
        if (closed == 0) s_card = nullptr;
    }
    change_status([](EFSrvStatus& s) {
        s.cardState = EFSRV_STATE_NONE;
        s.uploadCapable = 0;
        s.life = EFSRV_LIFE_NONE;
    });
    EFSrv_NotifyApo(0);
    return closed == 0 ? 0 : 1;
}

int32_t EFSrv_SetUpload(int32_t on) {
    if (!EFSrv_IsCardActive()) return 0;
    std::lock_guard<sys::Mutex> life(s_life_lock);
    EFSrvStatus now = read_status();
    if (now.life != EFSRV_LIFE_READY || now.uploadCapable != 1 || s_card == nullptr) return 0;
    bool failed = false;
    uint8_t mode;
    if (on) {
        failed = EyeFi_SetUpload(s_card, 0) != 0;
        if (EyeFi_StartWorker(s_card, EFSrv_EventCallback, nullptr) != 0) failed = true;
        mode = EFSRV_MODE_UPLOAD_ON;
    } else {
        if (EyeFi_IsWorkerRunning(s_card)) EyeFi_StopWorker(s_card);
        failed = EyeFi_SetUpload(s_card, 1) != 0;
        EFSrv_NotifyApo(0);
        mode = EFSRV_MODE_UPLOAD_OFF;
    }
    EFSrvStatus shown = change_status([&](EFSrvStatus& s) {
        s.mode = mode;
        s.cardState = EFSRV_STATE_NONE;
    });
    EFSrv_PostAppEvent(&shown);
    return failed ? 1 : 0;
}

void EFSrv_EventCallback(int32_t state, void*) {
    if (!EFSrv_IsCardActive()) return;
    bool acted = false;
    EFSrvStatus shown = change_status([&](EFSrvStatus& s) {
        if (s.life != EFSRV_LIFE_READY || int32_t(s.cardState) == state) return;
        acted = true;
        s.cardState = uint8_t(state);
        s.mode = mode_of_state(state);
        if (state >= 5) s.life = EFSRV_LIFE_CARD_ERROR;
    });
    if (!acted) return;
    EFSrv_NotifyApo(state == 3 ? 1 : 0);
    EFSrv_PostAppEvent(&shown);
}

int32_t EFSrv_SettingChanged(const StgNotifyView* change) {
    if (change != nullptr && change->id == EFSRV_UPLOAD_SETTING)
        EFSrv_SetUpload(change->new_value == EFSRV_UPLOAD_ON_VALUE ? 1 : 0);
    return STG_OK_NOSYNC;
}

int32_t EFSrv_BatteryCheck(const uint8_t* record) {
    if (record == nullptr) return 0;
    uint8_t level = record[2];
    uint8_t life = read_status().life;
    if (level >= 15 && life == EFSRV_LIFE_NONE) return EF_Initialize(EFSrv_CardDrivePath());
    if (level <= 10 && life == EFSRV_LIFE_READY) return EF_Finalize();
    return 0;
}

const char* EFSrv_CardDrivePath() {
    char letter = Fsys_GetDriveLetter("/dev/mmca");
    s_drive_path[0] = letter != 0 ? letter : 'B';
    return s_drive_path;
}

void EFSrv_Init() { STG_SetNotifyCallback(EFSRV_UPLOAD_SETTING, EFSRV_SOURCE, EFSrv_SettingChanged); }

// ---- the test console ----------------------------------------------------------------------------

namespace {

constexpr int32_t kHelpAnswer = 19;

uint8_t state_argument(int32_t argc, const char* const* argv) {
    if (argc < 2 || argv[1] == nullptr) return EFSRV_STATE_NONE;
    char* end = nullptr;
    long v = std::strtol(argv[1], &end, 0);
    return end != argv[1] && *end == '\0' && v >= 0 && v <= 6 ? uint8_t(v) : EFSRV_STATE_NONE;
}

long number_argument(int32_t argc, const char* const* argv) {
    if (argc < 2 || argv[1] == nullptr) return 0;
    return std::strtol(argv[1], nullptr, 0);
}

int32_t con_ver(int32_t, const char* const*) {
    SYS_DbgPrint("EFSrv Test Call\n");
    SYS_DbgPrint("wireless-card status server\n");
    return 0;
}
int32_t con_help(int32_t, const char* const*) { return kHelpAnswer; }
int32_t con_setstatus(int32_t argc, const char* const* argv) {
    uint8_t state = state_argument(argc, argv);
    change_status([&](EFSrvStatus& s) { s.cardState = state; });
    return 0;
}
int32_t con_getstatus(int32_t, const char* const*) {
    EFSrvStatus s{};
    EFSrv_GetStatus(&s);
    std::printf("EFSrv status: mode %u, card state %u, upload capable %u, life %u\n", unsigned(s.mode),
                unsigned(s.cardState), unsigned(s.uploadCapable), unsigned(s.life));
    return 0;
}
int32_t con_eventsend(int32_t argc, const char* const* argv) {
    uint8_t state = state_argument(argc, argv);
    EFSrvStatus shown = change_status([&](EFSrvStatus& s) { s.cardState = state; });
    return EFSrv_PostAppEvent(&shown);
}
int32_t con_eventcb(int32_t argc, const char* const* argv) {
    EFSrv_EventCallback(state_argument(argc, argv), nullptr);
    return 0;
}
int32_t con_initialize(int32_t, const char* const*) {
    int32_t r = EF_Initialize(EFSrv_CardDrivePath());
    std::printf("EF_Initialize(%s): %d\n", EFSrv_CardDrivePath(), int(r));
    return r;
}
int32_t con_finalize(int32_t, const char* const*) {
    int32_t r = EF_Finalize();
    std::printf("EF_Finalize: %d\n", int(r));
    return r;
}
int32_t con_emenu(int32_t argc, const char* const* argv) {
    int32_t r = EFSrv_SetUpload(int32_t(number_argument(argc, argv)));
    std::printf("EFSrv_SetUpload: %d\n", int(r));
    return r;
}
int32_t con_isE(int32_t, const char* const*) { return 0; }
int32_t con_apo(int32_t argc, const char* const* argv) {
    return EFSrv_NotifyApo(uint8_t(number_argument(argc, argv)));
}
int32_t con_lowbat(int32_t argc, const char* const* argv) {
    uint8_t record[4] = {0, 0, uint8_t(number_argument(argc, argv)), 0};
    int32_t r = EFSrv_BatteryCheck(record);
    std::printf("EFSrv_BatteryCheck: %d\n", int(r));
    return r;
}
int32_t con_exit(int32_t, const char* const*) { return 0; }

struct ConsoleRow {
    char name[16];
    int32_t (*handler)(int32_t argc, const char* const* argv);
    char help[128];
};

// Twenty rows, the last seven empty; help texts padded with tabs.
const ConsoleRow kConsole[20] = {
    {"ver", con_ver, "\t\tDisplay current version."},
    {"help", con_help, "\t\tShow this help."},
    {"setstatus", con_setstatus, "\tSet status"},
    {"getstatus", con_getstatus, "\tGet status"},
    {"eventsend", con_eventsend, "\tEvent send"},
    {"eventcb", con_eventcb, "\t\tEvent CallBack"},
    {"initialize", con_initialize, "\tInitialize"},
    {"finalize", con_finalize, "\tFinalize"},
    {"emenu", con_emenu, "\t\teventmenu"},
    {"isE", con_isE, "\t\tisEF"},
    {"apo", con_apo, "\t\tAPO"},
    {"lowbat", con_lowbat, "\t\tLowBattery"},
    {"exit", con_exit, "\t\tGo to Top Menu."},
};

}  // namespace

int32_t EFSrv_DbgMenu(int32_t argc, const char* const* argv) {
    if (argc >= 1 && argv != nullptr && argv[0] != nullptr) {
        for (const ConsoleRow& row : kConsole)
            if (row.handler != nullptr && std::strcmp(row.name, argv[0]) == 0) return row.handler(argc, argv);
    }
    return con_help(argc, argv);
}
