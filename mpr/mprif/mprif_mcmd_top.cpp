// The top level of the "MPR" console and its "Debug" table: create and start the media
// core by hand, its share area and time zone, self-check codes, the version, and the
// trace switches and information dump. DummyUI stands in for the application as the
// receiver of the callbacks the console sets.
#include <cstdio>
#include <cstring>

#include "mpr/core/feature/fea_core.h"
#include "mpr/filter/version.h"
#include "mpr/mprif/mpr_core.h"
#include "mpr/mprif/mpr_if.h"
#include "mpr/mprif/mprif_mcmd.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_util_str.h"

// The application's stand-in: fixed test parameters and the callback the console sets.
class DummyUI {
public:
    // The two strings are held as bare pointers, so the value must point at text that outlives its
    // users. The literals in m_createParam do, and top_create passes those pointers on without
    // copying the text.
    struct CreateParam {
        const char* productName;
        const char* vendorId;
        UInt32 zero;
        char separator;
    };
    static const CreateParam m_createParam;
    static const MPR::ContentTime m_recDate;
    static const MPR::GpsCommonInfo m_GpsCommonInfo;
    static const GpsInfoWithTime m_GpsInfoWithTime;
    // Prints the event id alone, as eight hex digits, and returns 0. The finished line is 44
    // characters and a terminator, so it fits the 64 bytes, and snprintf would cut a longer one
    // short.
    static UInt32 CallbackFunction(UInt32, UInt32 eventId, void*, UInt32, void*) {
        char text[64];
        std::snprintf(text, sizeof text, " DummyUI::CallbackFunction call. : %08X\n", eventId);
        MonLib::PutStr(text);
        return 0;
    }
};

const DummyUI::CreateParam DummyUI::m_createParam = {"MPR-TEST", "QIRU", 0, '/'};
const MPR::ContentTime DummyUI::m_recDate = {0, 2010, 1, 1, 12, 34, 56};
// The time scale is 90000 ticks a second. dummy_gps_info multiplies by the same number, so the two
// must change together or the fix's time would no longer mean 12:34:56.
const MPR::GpsCommonInfo DummyUI::m_GpsCommonInfo = {90000};

namespace {

// A fix near the city's centre at 12:34:56 on 2010/1/1, every item valid.
GpsInfoWithTime dummy_gps_info() {
    // The empty braces zero the whole record first, so a member that is not assigned below reads
    // as zero and not as stack garbage.
    GpsInfoWithTime g{};
    // 12:34:56 is 12*3600 + 34*60 + 56 = 45296 seconds, and times 90000 that is 4076640000 ticks.
    // The ULL suffix is needed because this product is beyond the range of a signed 32-bit int.
    g.time = 90000ULL * 45296;  // 12:34:56 in the common information's time scale
    GpsInfo& i = g.gpsInfo;
    i.bVersionIdValid = 1;
    i.versionId[0] = 2;
    i.versionId[1] = 2;
    i.bLatitudeValid = 1;
    i.latitudeRef = 0;
    // Each pair is a numerator and a denominator, in the order degrees, minutes, seconds. 2250/100
    // keeps the fraction of a second of arc, giving 35 degrees 41' 22.50"; the longitude below is
    // 139 degrees 42' 10.10" in the same way.
    i.latitude[0] = {35, 1};
    i.latitude[1] = {41, 1};
    i.latitude[2] = {2250, 100};
    i.bLongitudeValid = 1;
    i.longitudeRef = 0;
    i.longitude[0] = {139, 1};
    i.longitude[1] = {42, 1};
    i.longitude[2] = {1010, 100};
    i.bAltitudeValid = 1;
    i.altitudeRef = 0;
    i.altitude = {40, 1};
    i.bDateStampValid = 1;
    i.dateStamp = {2010, 1, 1};
    i.bTimeStampValid = 1;
    // The hour is 3 and not 12 because a GPS time stamp is in UTC, nine hours behind local time at
    // this position: 12:34:56 less nine hours is 03:34:56, still on the same date.
    i.timeStamp[0] = {3, 1};
    i.timeStamp[1] = {34, 1};
    i.timeStamp[2] = {56, 1};
    i.bStatusValid = 1;
    i.status = 0;
    i.bMeasureModeValid = 1;
    i.measureMode = 1;
    i.bDopValid = 1;
    i.dop = {15, 10};
    i.bSpeedValid = 1;
    i.speedRef = 0;
    i.speed = {0, 1};
    i.bTrackValid = 1;
    i.trackRef = 0;
    i.track = {90, 1};
    i.bImgDirectionValid = 1;
    i.imgDirectionRef = 1;
    i.imgDirection = {180, 1};
    i.bMapDatumValid = 1;
    // Nine bytes are the eight letters and the terminating zero, so the field can be read as a C
    // string.
    std::memcpy(i.mapDatum, "SHINJUKU", 9);
    return g;
}

}  // namespace

// Filled by a function call during static initialisation. The order between source files is not
// fixed, so another file's static initialiser must not read this record; code that runs after
// start-up can.
const GpsInfoWithTime DummyUI::m_GpsInfoWithTime = dummy_gps_info();

namespace {

// The owner handed with the console's callback.
UInt8 s_dummyUi = 0;

const MprMonCtrl& top_msg() { return MprIfMcmd::m_msg; }

void top_line(const char* text) { top_msg().PutTaggedLine(text, true); }

// Guard for the commands that need a created core. It prints the message itself, so a caller that
// gets false just returns and adds no text of its own.
bool top_need_core() {
    if (MprIfMcmd::mp_mprIf != nullptr) return true;
    top_msg().PutNoMprIf();
    return false;
}

// The result of an MprMov_* entry: its name when it failed, else the "Done.." line.
int top_done(UInt32 result, const char* done) {
    // Zero is success. Both paths return 1, so a caller that wants its return value to tell
    // failure from success must look at the result itself, as top_prefetch does.
    if (result != 0) {
        MprIfMcmd::PutMovErrCd(result);
        return 1;
    }
    top_line(done);
    return 1;
}

int top_create(long, char**) {
    // A second Create stops here, before MprMov_Create is called, so the running core is not
    // touched.
    if (MprIfMcmd::mp_mprIf != nullptr) {
        top_msg().PutErrorMsg("MprIf instance is already exists", true);
        return 1;
    }
    // The structure lives on this stack frame for the length of the call, while the two strings it
    // points at are literals that stay valid for the whole run.
    MprMovCreateParam param = {DummyUI::m_createParam.productName, DummyUI::m_createParam.vendorId,
                               DummyUI::m_createParam.zero};
    return top_done(MprMov_Create(&param), "MPR Create Done..");
}

int top_init(long, char**) {
    if (!top_need_core()) return 1;
    return top_done(MprMov_Init(), "MPR Init Done..");
}

int top_destroy(long, char**) {
    top_line("Not Support");
    top_line("MPR Destroy Done..");
    return 1;
}

// The owner is the address of s_dummyUi, the same one GetDummyOwner returns. CallbackFunction
// ignores it, so the byte serves as a distinct non-null address and its value does not matter.
int top_set_cb(long, char**) {
    if (!top_need_core()) return 1;
    return top_done(MprMov_SetCallbackFunc(&DummyUI::CallbackFunction, 1, &s_dummyUi), "MPR SetCb Done..");
}

// VX, FLASH_BACKUP, FLASH_MEDIA: self-check kinds 0, 4, 5; -1 for another word.
int top_self_kind(long argc, char** argv) {
    // argv[0] is the subcommand's own name, so an argc of 1 means that no word was given. Testing
    // this first keeps argv[1] from being read when it is absent.
    if (argc < 2) return -1;
    if (MprUtil_StrCaseCmp(argv[1], "VX") == 0) return 0;
    if (MprUtil_StrCaseCmp(argv[1], "FLASH_BACKUP") == 0) return 4;
    if (MprUtil_StrCaseCmp(argv[1], "FLASH_MEDIA") == 0) return 5;
    return -1;
}

int top_set_self(long argc, char** argv) {
    int kind = top_self_kind(argc, argv);
    // The -1 for a missing or unknown word has to be caught before the cast, since as a UInt32 it
    // would become 0xFFFFFFFF. No core is asked for: the codes are reached through MprCore's
    // static functions.
    if (kind < 0) top_line(" ex) MPR SetSelf [VX/FLASH_BACKUP/FLASH_MEDIA]");
    else MprCore::IssueSelfCheckCode(static_cast<UInt32>(kind));
    return 1;
}

int top_clear_self(long argc, char** argv) {
    int kind = top_self_kind(argc, argv);
    if (kind < 0) top_line(" ex) MPR ClearSelf [VX/FLASH_BACKUP/FLASH_MEDIA]");
    else MprCore::ClearSelfCheckCode(static_cast<UInt32>(kind));
    return 1;
}

int top_prefetch(long, char**) {
    if (!top_need_core()) return 1;
    // The result is kept because top_done returns 1 either way. This command returns 0 when the
    // prefetch fails, unlike Create, Init and SetCb, which return 1 after a failed call too.
    UInt32 rc = MprMov_PreFetch();
    top_done(rc, "MPR PreFetch Done..");
    return rc == 0 ? 1 : 0;
}

// Has no check for a core, so the API answers for itself: its error is printed by name through
// top_done when the call comes too early.
int top_set_share_area(long argc, char** argv) {
    if (argc < 3 || MprUtil_StrCaseCmp(argv[1], "?") == 0) {
        top_line(" ex) MPR SetShareArea [address] [size]");
        return 1;
    }
    // Both numbers are typed in decimal, but the address is echoed in hex: "4096 256" prints
    // ShareAreaAdrs:00001000 and ShareAreaSize:256. The echo comes before the call, so it is shown
    // even when the API refuses.
    UInt32 address = MprUtil_DecToInt(argv[1]);
    UInt32 size = MprUtil_DecToInt(argv[2]);
    char text[80];
    std::snprintf(text, sizeof text, " SetShareArea(), ShareAreaAdrs:%08X, ShareAreaSize:%u", address, size);
    top_line(text);
    return top_done(MprMov_SetShareArea(address, size), "MPR SetShareArea Done..");
}

int top_clear_share_area(long, char**) { return top_done(MprMov_ClearShareArea(), "MPR ClearShareArea Done.."); }

// With no words the offset is 0 and summer time is off; one word sets the offset, and a second
// sets summer time too.
int top_set_time_zone(long argc, char** argv) {
    Int16 td = 0;
    bool summer = false;
    if (argc == 3) {
        bool on = MprUtil_StrCaseCmp(argv[2], "on") == 0;
        // A second word that is neither on nor off ends the command before the echo and the API
        // call, so "5 x" changes nothing even though its offset is valid.
        if (!on && MprUtil_StrCaseCmp(argv[2], "off") != 0) {
            top_line(" ex) MPR SetTimeZone [td(default:0)] [on/off(default)]");
            return 1;
        }
        summer = on;
    }
    if (argc == 2 || argc == 3) td = static_cast<Int16>(MprUtil_DecToInt(argv[1]));
    char text[80];
    std::snprintf(text, sizeof text, " SetTimeZone(), td:%d, bSummerTime:%s", td, summer ? "true" : "false");
    top_line(text);
    // The offset is widened with its sign before it becomes unsigned, so 540 travels as 0x0000021C
    // and -540 would travel as 0xFFFFFDE4.
    return top_done(MprMov_SetTimeZone(static_cast<UInt32>(static_cast<Int32>(td)), summer ? 1 : 0),
                    "MPR SetTimeZone Done..");
}

int top_ver(long, char**) {
    top_msg().PutTag();
    top_msg().PutStr("MPR : ");
    top_msg().PutStr(Version::ver);
    top_msg().PutCrLf();
    return 1;
}

int top_file(long argc, char** argv) { return MprIfMcmd::FileIf(argc, argv); }

// ---- Debug -----------------------------------------------------------------------------------

int debug_pb_speed(long argc, char** argv) {
    const MprMonCtrl& m = top_msg();
    // Without a number, lists the names of the values 0 to 19, one a row. With one, it looks up
    // that single value through the same GetPlaySpeedName.
    if (argc < 2) {
        m.PutStr("num        speed\r\n----------------------\r\n");
        for (UInt32 i = 0; i < 20; ++i) {
            m.PutDecRight(3, i);
            m.PutStr("    ");
            m.PutStr(MprMonCtrl::GetPlaySpeedName(i));
            m.PutCrLf();
        }
        return 1;
    }
    // The question mark has to be tested before the conversion below, which would otherwise take
    // it for a number.
    if (MprUtil_StrCaseCmp(argv[1], "?") == 0) {
        top_line(" The value of the \"MPR::PlaySpeed\" and the meaning are displayed");
        m.PutStr("ex) mpr debug pbSpeed\r\nex) mpr debug pbSpeed [val(dec)]\r\n");
        return 1;
    }
    // The number is not checked here against the list's end of 19. GetPlaySpeedName deals with
    // values outside it, so 25 is answered as unknown.
    UInt32 n = MprUtil_DecToInt(argv[1]);
    m.PutStr(" ");
    m.PutDec(n);
    m.PutStr(" is ");
    m.PutStr(MprMonCtrl::GetPlaySpeedName(n));
    m.PutCrLf();
    return 1;
}

// Shared body of the three on/off commands: without a word it reports the flag, with one it sets
// it. The flag is read and written through the pointer at once, so the pointer must not be null.
int debug_switch(long argc, char** argv, bool* flag, const char* stateText, const char* setText, const char* usage) {
    const MprMonCtrl& m = top_msg();
    if (argc < 2) {
        m.PutStr(stateText);
        m.PutStr(*flag ? "ON\r\n" : "OFF\r\n");
        return 1;
    }
    bool on = MprUtil_StrCaseCmp(argv[1], "on") == 0;
    // A wrong word prints the usage and returns 0 before the flag is assigned, so the old setting
    // stays in force.
    if (!on && MprUtil_StrCaseCmp(argv[1], "off") != 0) {
        m.PutStr(usage);
        return 0;
    }
    *flag = on;
    m.PutStr(setText);
    m.PutStr(on ? "ON\r\n" : "OFF\r\n");
    return 1;
}

int debug_rec_param_disable(long argc, char** argv) {
    return debug_switch(argc, argv, &MprIfMcmd::mb_isRecParamDisableOn, " Rec Disable Mode is ", " Rec Disable : ",
                        " ex) mpr debug RecParamDisable [on/off]\r\n");
}

int debug_illegal_param(long argc, char** argv) {
    return debug_switch(argc, argv, &MprIfMcmd::mb_isIllegalParamOn, " IllegalParamMode is ", " IllegalParamMode : ",
                        " ex) mpr debug IllegalParamMode [on/off]\r\n");
}

int debug_file_if_trace(long argc, char** argv) {
    return debug_switch(argc, argv, &MprIfMcmd::mb_isFileIfTraceEnable, " FileIf API trace mode is ",
                        " FileIf API trace mode is ", " ex) mpr debug FileIfTrace [on/off]\r\n");
}

int debug_rec_info(long, char**) {
    if (!top_need_core()) return 1;
    // The core's instance and its feature core are separate pointers, so both are tested. When
    // just the second is missing the command ends without a message.
    if (MprIfMcmd::mp_feaCore == nullptr) return 1;
    MprIfMcmd::mp_feaCore->PrintRecInfo();
    return 1;
}

void info_address(const void* address) {
    char text[40];
    // Shows the low 32 bits of the address. The step through uintptr_t is needed because a pointer
    // cannot be cast directly to a narrower integer where pointers have 64 bits.
    std::snprintf(text, sizeof text, "active (at 0x%08X)\r\n", static_cast<UInt32>(reinterpret_cast<uintptr_t>(address)));
    top_msg().PutStr(text);
}

// The first half reads MprCore's static data and therefore works before Create. The second half
// needs the instance, and its recording and status parts also need the feature core.
int debug_info(long, char**) {
    const MprMonCtrl& m = top_msg();
    m.PutStr("\r\n = = = = = MprIf Debug Information = = = = = \r\n");
    m.PutStr("  Initialize Parameter\r\n");
    m.PutStr("  |  TV SYSTEM             : ");
    m.PutStr(MprCore::m_initData.tvSystem == 0 ? "NTSC\r\n" : "PAL\r\n");
    m.PutStr("  l  ProductName           : ");
    m.PutStr(MprCore::m_initData.productName);
    m.PutStr("\r\n  l  VendorID              : ");
    m.PutStr(MprCore::m_initData.vendorId);
    m.PutStr("\r\n  |  Separator             : ");
    // The separator is the lowest byte of the word, so the mask drops the upper bytes before the
    // value is printed as a character.
    m.PutChar(static_cast<int>(MprCore::m_initData.word & 0xFF));
    m.PutStr("\r\n  l  SupportMedia          : ");
    m.PutSupportMedia(MprCore::m_supportMedia);
    m.PutStr("\r\n  l  SupportContents       : ");
    m.PutSupportContents(MprCore::m_supportContents);
    m.PutStr("\r\n  l  GpsModule Exist       : ");
    m.PutBool(MprCore::mb_isGpsModuleExist);
    m.PutStr("\r\n  +- Self Check Code\r\n");
    // The labels are matched to m_selfCheck by position, so their order must follow that array's
    // first three entries.
    const char* checks[3] = {"    + VX_ILLEGAL           : ", "    + FLASH_BACKUP_FAILURE : ",
                             "    + FLASH_MEDIA_FAILURE  : "};
    for (int i = 0; i < 3; ++i) {
        m.PutStr(checks[i]);
        m.PutBool(MprCore::m_selfCheck[i] != 0);
        m.PutCrLf();
    }
    m.PutStr("  MprIf Instance           : ");
    if (MprIfMcmd::mp_mprIf == nullptr) {
        m.PutStr("not created\r\n\r\n");
        return 1;
    }
    info_address(MprIfMcmd::mp_mprIf);
    m.PutStr("  +- Callback()            : ");
    if (MprIfMcmd::mp_callback != nullptr) info_address(reinterpret_cast<const void*>(MprIfMcmd::mp_callback));
    else m.PutStr("not active\r\n");
    m.PutStr("  |   +- owner             : ");
    if (MprIfMcmd::mp_owner != nullptr) info_address(MprIfMcmd::mp_owner);
    else m.PutStr("not active\r\n");
    const FeaCore* fea = MprIfMcmd::mp_feaCore;
    // An instance without a feature core is a possible state: the recording block is then left out
    // and the status below reads "not created".
    if (fea != nullptr) {
        const FeaCore::RecSettings& rec = fea->GetRecSettings();
        m.PutStr("  +- RecParameter\r\n  |    + Quality           : ");
        m.PutStrLn(MprMonCtrl::GetVQualityName(rec.quality));
        m.PutStr("  |    + Audio Type        : ");
        m.PutStrLn(MprMonCtrl::GetACodecName(rec.audioType));
        m.PutStr("  |    + Aspect            : ");
        m.PutStrLn(MprMonCtrl::GetVAspectName(rec.aspect));
        m.PutStr("  |    + Definition        : ");
        m.PutStrLn(MprMonCtrl::GetVResolutionName(rec.definition));
        m.PutStr("  |    + Source            : ");
        m.PutStrLn(MprMonCtrl::GetSourceName(0));  // the camera records what it shoots
    }
    m.PutStr("  +- Status                : ");
    if (fea == nullptr) {
        m.PutStr("not created\r\n");
    } else {
        m.PutStrLn(MprMonCtrl::GetFeaStatName(fea->GetState()));
        m.PutStr("      + MoviePlayer        : none\r\n");  // no movie player component is built yet
        m.PutStr("      + MovieRecorder      : ");
        m.PutStr(fea->GetMovieRecorderIf() != nullptr ? "active\r\n" : "none\r\n");
        m.PutStr("  Command Status           : ");
        // When the API is not ready, a command is still waiting for its callback, and the dump
        // names that command so that a stalled call can be identified.
        if (fea->IsApiReady()) {
            m.PutStr("Ready\r\n");
        } else {
            m.PutStr("wait callback\r\n  Wait Callback            : ");
            m.PutStrLn(MprMonCtrl::GetCommandName(fea->GetCurrentApiCommand()));
        }
    }
    m.PutCrLf();
    return 1;
}

int top_debug(long argc, char** argv) { return MprIfMcmd::Debug(argc, argv); }
int top_mmgr(long argc, char** argv) { return MprIfMcmd::MMgrIfCmd(argc, argv); }

}  // namespace

// This accessor and the four after it let the console's other tables use the fixed values of
// DummyUI, which is defined in this source file. They return addresses of, or references to,
// static objects, so the caller must not free them.
MprCallbackFunc MprIfMcmd::GetDummyCallback() { return &DummyUI::CallbackFunction; }
void* MprIfMcmd::GetDummyOwner() { return &s_dummyUi; }
const MPR::ContentTime& MprIfMcmd::GetDummyRecDate() { return DummyUI::m_recDate; }
const MPR::GpsCommonInfo& MprIfMcmd::GetDummyGpsCommonInfo() { return DummyUI::m_GpsCommonInfo; }
const GpsInfoWithTime& MprIfMcmd::GetDummyGpsInfoWithTime() { return DummyUI::m_GpsInfoWithTime; }

// The row of null pointers ends the table and must stay last, because no row count goes with it.
// "Des" and "Destroy" are two names for the same handler.
const MonCmdTbl MprIfMcmd::m_subCmdTbl[] = {
    {"Create", top_create, ""},
    {"Init", top_init, ""},
    {"Des", top_destroy, ""},
    {"Destroy", top_destroy, ""},
    {"SetCb", top_set_cb, ""},
    {"SetSelf", top_set_self, ""},
    {"ClearSelf", top_clear_self, ""},
    {"PreFetch", top_prefetch, ""},
    {"SetShareArea", top_set_share_area, ""},
    {"ClearShareArea", top_clear_share_area, ""},
    {"SetTimeZone", top_set_time_zone, ""},
    {"Ver", top_ver, ""},
    {"Rec", MprIfMcmd::Rec, "REC    : Few argument(s)."},
    {"Play", MprIfMcmd::Play, "PLAY   : Few argument(s)."},
    {"Edit", MprIfMcmd::Edit, "EDIT   : Few argument(s)."},
    {"Rescue", MprIfMcmd::Rescue, "RESCUE : Few argument(s)."},
    {"MMgr", top_mmgr, "MMGR   : Few argument(s)."},
    {"Avi", MprIfMcmd::AviIf, "AVI    : Few argument(s)."},
    {"File", top_file, "FILE   : Few argument(s)."},
    {"Debug", top_debug, "DEBUG  : Few argument(s)."},
    {nullptr, nullptr, nullptr},
};

// Ends with the same row of nulls. A new command has to go above it to be found.
const MonCmdTbl MprIfMcmd::m_subCmdTblDebug[] = {
    {"Info", debug_info, ""},
    {"PbSpeed", debug_pb_speed, ""},
    {"RecInfo", debug_rec_info, ""},
    {"RecParamDisable", debug_rec_param_disable, ""},
    {"IllegalParamMode", debug_illegal_param, ""},
    {"FileIfTrace", debug_file_if_trace, "[MprDebug] Monitor to FileIf api trace [ON/OFF]"},
    {"DispList", MprIfMcmd::DispList, "DispList : mpr debug DispList [MOV/AVI/ALL] [on/off]"},
    {nullptr, nullptr, nullptr},
};

// Drops the word "Debug" so that each handler again sees its own name in argv[0]. "Debug PbSpeed
// 5" with argc 3 becomes "PbSpeed 5" with argc 2, and debug_pb_speed finds the 5 in argv[1].
int MprIfMcmd::Debug(long argc, char** argv) { return MonLib::ExecSubCmd(m_subCmdTblDebug, argc - 1, argv + 1); }
