#include "app/sys/sys_dbg.h"

#include <sys/time.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/extif/extif_defs.h"
#include "app/sys/sys_info.h"
#include "app/sys/sys_io.h"
#include "app/sys/sys_led.h"
#include "app/sys/sys_rl.h"
#include "app/sys/sys_rtc.h"
#include "app/sys/sys_sound.h"
#include "app/sys/sys_upcalls.h"
#include "platform/posix/posix.h"

// ---- diagnostic hooks --------------------------------------------------------------------------

const char* SYS_DbgPrint(const char* text) { return text; }
int32_t SYS_DbgPrintValue(int32_t value) { return value; }
int32_t SYS_DbgPrintValue2(int32_t value) { return value; }
const void* SYS_DbgSetMenu(const void* table) { return table; }
int32_t SYS_ErrReport(int32_t module, int32_t, int32_t, int32_t) { return module; }
int32_t SYS_ErrLog(int32_t group, int32_t) { return group; }
void SYS_DbgExit() {}

// ---- numbers -------------------------------------------------------------------------------------

uint32_t sys_dbg_ParseNumber(const char* text) {
    if (text == nullptr) return 0;
    uint32_t value = 0;
    if (text[0] == '0' && text[1] == 'x') {
        for (const char* p = text + 2; *p != '\0'; ++p) {
            uint32_t digit;
            if (*p >= '0' && *p <= '9') digit = static_cast<uint32_t>(*p - '0');
            else if (*p >= 'a' && *p <= 'f') digit = static_cast<uint32_t>(*p - 'a' + 10);
            else if (*p >= 'A' && *p <= 'F') digit = static_cast<uint32_t>(*p - 'A' + 10);
            else break;
            value = value * 16 + digit;
        }
        return value;
    }
    for (const char* p = text; *p >= '0' && *p <= '9'; ++p) value = value * 10 + static_cast<uint32_t>(*p - '0');
    return value;
}

namespace {

constexpr const char* kPrefix = "[SysTest]";
constexpr int32_t kBadArgument = -1;  // a row's result when a number word is unusable

// A number word of a row that acts on it: as sys_dbg_ParseNumber, but the whole word and no
// more than `max`. Anything else is answered "param error <word>" and nothing happens.
bool number_word(const char* text, uint32_t* value, uint32_t max = UINT32_MAX) {
    bool hex = text != nullptr && text[0] == '0' && text[1] == 'x';
    const char* p = text == nullptr ? nullptr : hex ? text + 2 : text;
    uint64_t number = 0;
    bool whole = p != nullptr && *p != '\0';
    for (; whole && *p != '\0'; ++p) {
        uint32_t digit = 0;
        if (*p >= '0' && *p <= '9') digit = static_cast<uint32_t>(*p - '0');
        else if (hex && *p >= 'a' && *p <= 'f') digit = static_cast<uint32_t>(*p - 'a' + 10);
        else if (hex && *p >= 'A' && *p <= 'F') digit = static_cast<uint32_t>(*p - 'A' + 10);
        else whole = false;
        number = number * (hex ? 16 : 10) + digit;
        if (number > max) whole = false;
    }
    if (!whole) {
        std::printf("param error %s\n", text != nullptr ? text : "");
        return false;
    }
    *value = static_cast<uint32_t>(number);
    return true;
}

// ---- System Menu Table handlers -----------------------------------------------------------------

int32_t tcmd_ver(int32_t, const char* const*) {
    SYS_DbgPrint(": RS-232C Serial Debug Monitor Ver ");
    SYS_DbgPrint("0.02");
    SYS_DbgPrint(": Current Command Table = System Menu Table\n");
    return 0;
}

int32_t tcmd_help(int32_t, const char* const*) {
    std::printf("\n*** Help ***\n");
    for (const SysDbgMenuRow& row : sys_dbg_SystemMenuTable) std::printf("%s\t:\t%s\n", row.name, row.help);
    return 0;
}

int32_t tcmd_exit(int32_t, const char* const*) {
    SYS_DbgExit();
    return 0;
}

int32_t tcmd_getrl(int32_t argc, const char* const*) {
    if (argc != 1) return 0;
    uint32_t mask_sum = 0;
    for (int32_t slot = 0; slot < SYS_RL_MASK_SLOTS; ++slot) mask_sum |= SYS_RL_GetMask(slot);
    std::printf("%s (HOST) RL fact        = 0x%08x\n", kPrefix, SYS_RL_GetSharedStatus());
    std::printf("%s (HOST) RL mask sum    = 0x%08x\n", kPrefix, mask_sum);
    std::printf("%s (HOST) Masked RL fact = 0x%08x\n", kPrefix, SYS_RL_GetStatus());
    return 0;
}

int32_t tcmd_comingsoon(int32_t argc, const char* const*) {
    if (argc == 2) std::printf("coming soon ...\n");
    return 0;
}

int32_t tcmd_getled(int32_t argc, const char* const*) {
    if (argc == 1) std::printf("%s Access LED fact = 0x%08x\n", kPrefix, SYS_LED_GetAccessFactors());
    return 0;
}

int32_t tcmd_ledtest(int32_t, const char* const*) { return 0; }

int32_t tcmd_btinf(int32_t argc, const char* const*) {
    if (argc != 1) return 0;
    std::printf("%s HotCold = %ld\n", kPrefix, static_cast<long>(SYS_GetHotCold()));
    std::printf("%s BcLock = %ld\n", kPrefix, static_cast<long>(SYS_IsBcLock()));
    std::printf("%s VGrip = %ld\n", kPrefix, static_cast<long>(SYS_IsVGrip()));
    std::printf("%s ErrReboot = %ld\n", kPrefix, static_cast<long>(SYS_IsErrReboot()));
    std::printf("%s BootMode = %ld\n", kPrefix, static_cast<long>(SYS_GetStartFactor()));
    std::printf("%s MediaSel = %ld\n", kPrefix, static_cast<long>(SYS_GetMediaSel()));
    std::printf("%s CfRemove = %ld\n", kPrefix, static_cast<long>(SYS_WakeCheckCfRemoved()));
    std::printf("%s VxRemove = %ld\n", kPrefix, static_cast<long>(SYS_WakeCheckVxRemoved()));
    std::printf("%s system_state = %ld\n", kPrefix, static_cast<long>(SYS_GetSystemState()));
    std::printf("%s ntsc_pal = %ld\n", kPrefix, static_cast<long>(SYS_IsConfFlag3()));
    return 0;
}

int32_t tcmd_int(int32_t argc, const char* const* argv) {
    uint32_t number = 0;
    if (argc != 2) return 0;
    if (!number_word(argv[1], &number)) return kBadArgument;
    SYS_Int_Set(number & 0xFFu);
    return 0;
}

int32_t tcmd_rtcBroadCast(int32_t, const char* const*) {
    std::printf("[TESTCMD] tcmd_rtcBroadCast\n");
    std::printf("[TESTCMD] rtc_cond_waitflag = %d\n", rtc_cond_waitflag.load());
    SYS_RTC_WakeUp();
    return 0;
}

int32_t tcmd_rtcWaitStart(int32_t, const char* const*) {
    std::printf("[TESTCMD] tcmd_rtcWaitStart\n");
    SYS_RTC_Kick();
    return 0;
}

int32_t tcmd_rtcGetSysTime(int32_t, const char* const*) {
    std::printf("[TESTCMD] tcmd_rtcGetSysTime\n");
    timeval now{};
    posix::gettimeofday(&now);
    time_t seconds = now.tv_sec;
    tm parts{};
    gmtime_r(&seconds, &parts);
    std::printf("[TEMP] tcmd_rtcWaitStart\n");
    std::printf("[TEMP] tm.tm_year = %d\n", parts.tm_year);
    std::printf("[TEMP] tm.tm_mon = %d\n", parts.tm_mon);
    std::printf("[TEMP] tm.tm_mday = %d\n", parts.tm_mday);
    std::printf("[TEMP] tm.tm_hour = %d\n", parts.tm_hour);
    std::printf("[TEMP] tm.tm_min = %d\n", parts.tm_min);
    std::printf("[TEMP] tm.tm_sec = %d\n", parts.tm_sec);
    std::printf("[TEMP] timeout.tv_sec = %ld\n", static_cast<long>(now.tv_sec));
    std::printf("[TEMP] timeout.tv_nsec = %ld\n", static_cast<long>(now.tv_usec) * 1000L);
    return 0;
}

int32_t tcmd_gpio(int32_t argc, const char* const* argv) {
    if (argc != 3) {
        std::printf("param error %d\n", argc);
        return 0;
    }
    uint32_t mask = 0;
    uint32_t level_word = 0;
    if (!number_word(argv[1], &mask) || !number_word(argv[2], &level_word)) return kBadArgument;
    auto level = static_cast<int32_t>(level_word);
    std::printf("tcmd_gpio 0x%X, %d", mask, level);
    SYS_GPIO_Write(static_cast<uint8_t>(mask & 0xFFu), level != 0 ? 1 : 0);
    return 0;
}

int32_t tcmd_rcvIpcm(int32_t argc, const char* const* argv) {
    if (argc < 3) return 0;
    uint32_t message_id = 0;
    uint32_t word = 0;
    if (!number_word(argv[1], &message_id) || !number_word(argv[2], &word)) return kBadArgument;
    uint8_t message[IPCM_MSG_SIZE] = {};
    std::memcpy(message, &word, sizeof word);  // little-endian, as on the wire
    if (auto inject = SYS_CompanionOps().inject) inject(message_id, message);
    return 0;
}

int32_t tcmd_lensInfo(int32_t, const char* const*) {
    SysLensInfo info{};
    if (sys_ReadLensInfo(&info) != 0) info = SysLensInfo{};
    std::printf("major = 0x%X, minor = 0x%X, model = 0x%X, region = 0x%X\n", info.major, info.minor, info.model,
                info.region);
    return 0;
}

int32_t tcmd_ipcmOn(int32_t, const char* const*) {
    if (auto trace = SYS_CompanionOps().trace) trace(true);
    return 0;
}

int32_t tcmd_ipcmOff(int32_t, const char* const*) {
    if (auto trace = SYS_CompanionOps().trace) trace(false);
    return 0;
}

int32_t tcmd_timeDiff(int32_t, const char* const*) {
    std::printf("tcmd_timeDiff IN\n");
    std::printf("[TESTCMD] time diff = %ld[sec]\n", static_cast<long>(SYS_RTC_GetLocalOffset()));
    return 0;
}

void print_date(const SysRtcDateTime& rtc) {
    std::printf("Y=%d\n", rtc.year);
    std::printf("M=%d\n", rtc.month);
    std::printf("D=%d\n", rtc.day);
    std::printf("H=%d\n", rtc.hour);
    std::printf("M=%d\n", rtc.minute);
    std::printf("S=%d\n", rtc.second);
}

int32_t tcmd_universal(int32_t, const char* const*) {
    std::printf("[TESTCMD]tcmd_universal IN\n");
    SysRtcDateTime rtc{};
    int32_t rc = SYS_RTC_GetInitialRtc(&rtc);
    std::printf("[TESTCMD] SYS_RTC_GetInitialRtc = 0x%x\n", static_cast<unsigned>(rc));
    print_date(rtc);
    std::printf("rtc->set_state = %d\n", rtc.set_state);
    rc = SYS_RTC_GetRtcAddXSec(&rtc, 3600);
    std::printf("[TESTCMD] SYS_RTC_GetRtcAddXSec = 0x%x\n", static_cast<unsigned>(rc));
    print_date(rtc);
    return 0;
}

// ---- Player Menu Table handlers -------------------------------------------------------------------

// A microphone selection pair, one byte each.
bool byte_words(const char* const* words, uint8_t (&selection)[2]) {
    uint32_t first = 0;
    uint32_t second = 0;
    if (!number_word(words[0], &first, 0xFF) || !number_word(words[1], &second, 0xFF)) return false;
    selection[0] = static_cast<uint8_t>(first);
    selection[1] = static_cast<uint8_t>(second);
    return true;
}

// The operation under test, as the last player command named it.
char s_player_tag[32];

void set_tag(const char* tag) { std::snprintf(s_player_tag, sizeof s_player_tag, "%s", tag); }

int32_t sod_ver(int32_t, const char* const*) {
    SYS_DbgPrint(": Current Command Table = Player Menu Table \n");
    return 0;
}

int32_t sod_help(int32_t, const char* const*) { return 0; }

int32_t sod_play(int32_t argc, const char* const* argv) {
    set_tag("[SOD_Play]_");
    uint32_t n = 0;
    if (argc != 2) return 0;
    if (!number_word(argv[1], &n)) return kBadArgument;
    return SOUND_CTRL_ReqBeep(n > 31 ? 0u : 1u << n);
}

int32_t sod_playcb(int32_t, const char* const*) {
    set_tag("[SOD_PlayCB]_");
    return 0;
}

int32_t sod_getmic(int32_t, const char* const*) {
    set_tag("[SOD_GetMIC]_");
    uint8_t selection[2] = {};
    return SOUND_CTRL_GetMic(selection);
}

int32_t sod_setmic(int32_t argc, const char* const* argv) {
    set_tag("[SOD_SetMIC]_");
    uint8_t selection[2] = {};
    if (argc != 3) return 0;
    if (!byte_words(argv + 1, selection)) return kBadArgument;
    return SOUND_CTRL_SetMic(selection);
}

int32_t sod_setvolau(int32_t argc, const char* const* argv) {
    set_tag("[SOD_SetVolAudio]_");
    uint32_t level = 0;
    if (argc != 2) return 0;
    if (!number_word(argv[1], &level, 0xFF)) return kBadArgument;
    return SOUND_CTRL_SetAudioVolume(static_cast<uint8_t>(level));
}

int32_t sod_setvolsys(int32_t argc, const char* const* argv) {
    set_tag("[SOD_SetVolSound]_");
    uint32_t value = 0;
    if (argc != 2) return 0;
    if (!number_word(argv[1], &value, 0xFF)) return kBadArgument;
    return SOUND_CTRL_SetVolume(static_cast<uint8_t>(value));
}

int32_t sod_selectmic(int32_t argc, const char* const* argv) {
    set_tag("[SOD_SelectMIC]_");
    uint8_t selection[2] = {};
    if (argc == 1) {
        SOUND_CTRL_GetMic(selection);
    } else if (argc == 3) {
        if (!byte_words(argv + 1, selection)) return kBadArgument;
    } else {
        return 0;
    }
    return SOUND_CTRL_SelectMic(selection);
}

int32_t sod_init(int32_t, const char* const*) {
    set_tag("[SOD_Init]_");
    int32_t rc = SOUND_CTRL_Init();
    SOUND_CTRL_SetMasks(0xFFFFFFFFu);
    return rc;
}

int32_t sod_vx(int32_t, const char* const*) { return SOUND_CTRL_LoadBeepData(); }

int32_t sod_hdmi(int32_t argc, const char* const* argv) {
    set_tag("[SOD_SetHDMI]_");
    uint32_t allow = 0;
    if (argc != 2) return 0;
    if (!number_word(argv[1], &allow)) return kBadArgument;
    if (allow != 0) SOUND_CTRL_AllowAll();
    else SOUND_CTRL_Restrict();
    return 0;
}

int32_t sod_cancel(int32_t, const char* const*) {
    SOUND_CTRL_ResetQueue();
    return 0;
}

const SysDbgMenuRow* find_row(const SysDbgMenuRow* table, int32_t rows, int32_t argc, const char* const* argv) {
    if (argc < 1 || argv == nullptr || argv[0] == nullptr) return nullptr;
    for (int32_t i = 0; i < rows; ++i) {
        if (std::strncmp(table[i].name, argv[0], sizeof table[i].name) == 0) return &table[i];
    }
    return nullptr;
}

}  // namespace

const SysDbgMenuRow sys_dbg_SystemMenuTable[SYS_DBG_SYSTEM_ROWS] = {
    {"ver", tcmd_ver, "Display current version."},
    {"help", tcmd_help, "Show this help."},
    {"exit", tcmd_exit, "Go to Top Menu."},
    {"getrl", tcmd_getrl, "Get RL Fact."},
    {"setrl", tcmd_comingsoon, "Set RL Fact."},
    {"resetrl", tcmd_comingsoon, "Reset RL Fact."},
    {"getled", tcmd_getled, "Get Access LED Fact."},
    {"ledtest", tcmd_ledtest, "LED test."},
    {"btinf", tcmd_btinf, "Print Boot Info."},
    {"int", tcmd_int, "Set Software Interruption."},
    {"rtcbc", tcmd_rtcBroadCast, "release pthread_cond_timedwait()."},
    {"rtcwait", tcmd_rtcWaitStart, "start pthread_cond_timedwait()."},
    {"systime", tcmd_rtcGetSysTime, "get Linux system time."},
    {"gpio", tcmd_gpio, "Control GPIO."},
    {"rcv_ipcm", tcmd_rcvIpcm, "Emulate IPCM receive message."},
    {"lens_info", tcmd_lensInfo, "shows the lens and mount firmware information"},
    {"ipcmon", tcmd_ipcmOn, "[IPCM] printf log on"},
    {"ipcmoff", tcmd_ipcmOff, "[IPCM] printf log off"},
    {"timediff", tcmd_timeDiff, "Get timezone difference"},
    {"uni", tcmd_universal, "universal test command"},
};

const SysDbgMenuRow sys_dbg_PlayerMenuTable[SYS_DBG_PLAYER_ROWS] = {
    {"ver", sod_ver, "Display current version."},
    {"help", sod_help, "Show this help."},
    {"play", sod_play, "Play sound"},
    {"playcb", sod_playcb, "Play sound CB"},
    {"getmic", sod_getmic, "Get MIC status"},
    {"setmic", sod_setmic, "Set MIC status"},
    {"setvolau", sod_setvolau, "Set Audio Volume"},
    {"setvolsys", sod_setvolsys, "Set Sound Volume"},
    {"selectmic", sod_selectmic, "Select MIC status"},
    {"init", sod_init, "Initialize"},
    {"vx", sod_vx, "ReadVX"},
    {"hdmi", sod_hdmi, "hdmiTest"},
    {"cancel", sod_cancel, "Latch Cancel"},
};

int32_t sys_dbg_Dispatch(int32_t argc, const char* const* argv) {
    const SysDbgMenuRow* row = find_row(sys_dbg_SystemMenuTable, SYS_DBG_SYSTEM_ROWS, argc, argv);
    return row != nullptr ? row->handler(argc, argv) : -1;
}

int32_t sys_dbg_PlayerDispatch(int32_t argc, const char* const* argv) {
    s_player_tag[0] = '\0';
    const SysDbgMenuRow* row = find_row(sys_dbg_PlayerMenuTable, SYS_DBG_PLAYER_ROWS, argc, argv);
    return row != nullptr ? row->handler(argc, argv) : sod_help(argc, argv);
}

const char* sys_dbg_PlayerTag() { return s_player_tag; }
