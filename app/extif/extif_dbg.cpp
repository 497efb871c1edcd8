/*
 * Implements the EXTIF debug menu as a table of named handlers. extif_dbg_Dispatch compares the
 * first word with the table and passes the whole argument list to the matching handler, which
 * reads its number from argv[1] through dbg_number. The handlers either set the gExtif flags,
 * which other code reads as plain globals, or print state held by the callback table and the
 * extif_haif functions. One command instead sends a real request to the lens and prints the answer
 * from a callback.
 */
#include "app/extif/extif_dbg.h"

#include <cstdio>
#include <cstring>

#include "app/extif/extif.h"
#include "app/extif/extif_conv.h"
#include "app/extif/extif_haif.h"

namespace {

constexpr int32_t kKeyLogKinds = 5;

// The first argument as a number; a missing or unreadable one counts as 0.
int32_t dbg_number(int32_t argc, const char* const* argv) {
    int value = 0;
    if (argc < 2 || argv[1] == nullptr || std::sscanf(argv[1], "%d", &value) != 1) {
        std::printf("sscanf error\n");
        return 0;
    }
    return value;
}

int32_t dbg_version(int32_t, const char* const*) {
    SYS_DbgPrint("------------------------------------------------------------\n");
    SYS_DbgPrint(": RS-232C Serial Debug Monitor Ver ");
    SYS_DbgPrint("0.02");
    SYS_DbgPrint(": Current Command Table = External I/F Menu Table \n");
    SYS_DbgPrint("------------------------------------------------------------\n");
    return 0;
}

int32_t dbg_help(int32_t, const char* const*) {
    std::printf("\n*** Help ***\n");
    // Walks the menu table itself, so a new row shows up in the help without a change here.
    for (const SysDbgMenuRow& row : extif_dbg_MenuTable) std::printf("%s\t:\t%s\n", row.name, row.help);
    return 0;
}

// The lens's answer: {major, minor, model 4 bytes, local 4 bytes, errCode}.
int32_t dbg_test099_cb(void* data, uint32_t, ExtifCmdDesc*) {
    std::printf("test099_cb IN\n");
    if (data == nullptr) return EXTIF_ERR_NOT_SUPPORTED;
    const auto* v = static_cast<const uint8_t*>(data);
    std::printf("major_version: 0x%08x\n", v[0]);
    std::printf("minor_version: 0x%08x\n", v[1]);
    std::printf("model: %02x %02x %02x %02x\n", v[2], v[3], v[4], v[5]);
    std::printf("local: %02x %02x %02x %02x\n", v[6], v[7], v[8], v[9]);
    std::printf("errCode: 0x%08x\n", v[10]);
    return 0;
}

int32_t dbg_t99(int32_t, const char* const*) {
    std::printf("test099 START\n");
    // Static, so the request stays valid after this function returns, while the answer may still
    // be on its way.
    static ExtifReqHead request{0, dbg_test099_cb};
    // Returns once the request is sent, without waiting, so "test099 END" can appear before the
    // lens data does.
    EXTIF_SendCommand(EXTIF_LAYER_MODE, EXTIF_CMD_ID_LENS_CURRENT_VERSION, &request, request.callback);
    std::printf("test099 END\n");
    return 0;
}

int32_t dbg_testmode(int32_t argc, const char* const* argv) {
    gExtifTestMode = dbg_number(argc, argv) == 1 ? 1 : 0;
    std::printf(gExtifTestMode == 1 ? "testmode = test mode\n" : "testmode = normal mode\n");
    return 0;
}

int32_t dbg_haifmode(int32_t argc, const char* const* argv) {
    // Only 1 and 2 select a special mode; any other number, or no number, sets Normal.
    int32_t mode = dbg_number(argc, argv);
    if (mode == 2) {
        gExtifHaifMode = 2;
        std::printf("haifmode = Stop\n");
    } else if (mode == 1) {
        gExtifHaifMode = 1;
        std::printf("haifmode = Slow\n");
    } else {
        gExtifHaifMode = 0;
        std::printf("haifmode = Normal\n");
    }
    return 0;
}

// A display switch: 1 on, anything else off.
void dbg_switch(uint32_t* flag, const char* label, int32_t argc, const char* const* argv) {
    *flag = dbg_number(argc, argv) == 1 ? 1 : 0;
    std::printf("%s = %s\n", label, *flag == 1 ? "TRUE" : "FALSE");
}
int32_t dbg_illumi(int32_t argc, const char* const* argv) {
    dbg_switch(&gExtifHaifIllumiDisp, "IllumiDisp", argc, argv);
    return 0;
}
int32_t dbg_evf(int32_t argc, const char* const* argv) {
    dbg_switch(&gExtifHaifCcAveBvDisp, "EVFDisp", argc, argv);
    return 0;
}
int32_t dbg_temp(int32_t argc, const char* const* argv) {
    dbg_switch(&gExtifHaifTempDisp, "Temp", argc, argv);
    return 0;
}

int32_t dbg_lens(int32_t argc, const char* const* argv) {
    // Indexed by the lens number, so the texts must stay in the order 0, 1, 2 and the range test
    // must come before the lookup.
    static const char* const kLensText[] = {"Lens = None", "Lens = Ahelix", "Lens = GP"};
    int32_t lens = dbg_number(argc, argv);
    // Input such as 3 or -1 keeps the current lens, but a missing argument reads as 0 and does
    // switch to none.
    if (lens < 0 || lens > 2) return 0;  // unknown lens: nothing changes
    gExtifHaifLensOn = static_cast<uint32_t>(lens);
    std::printf("%s\n", kLensText[lens]);
    return 0;
}

// A lens flag: 0 or 1 with its two texts; other values change nothing.
void dbg_lens_flag(uint32_t* flag, const char* off_text, const char* on_text, int32_t argc,
                   const char* const* argv) {
    int32_t value = dbg_number(argc, argv);
    // Differs from dbg_switch on odd input: a 2 leaves the flag as it was and prints nothing,
    // where dbg_switch would turn its flag off.
    if (value != 0 && value != 1) return;
    *flag = static_cast<uint32_t>(value);
    std::printf("%s\n", value == 1 ? on_text : off_text);
}
int32_t dbg_mfonly(int32_t argc, const char* const* argv) {
    dbg_lens_flag(&gExtifMFLens, "Normal Lens", "MF Only Lens", argc, argv);
    return 0;
}
int32_t dbg_single(int32_t argc, const char* const* argv) {
    dbg_lens_flag(&gExtifSingleLens, "Normal Lens", "Fixed Focal Length Lens", argc, argv);
    return 0;
}
int32_t dbg_lensinfo(int32_t argc, const char* const* argv) {
    dbg_lens_flag(&gExtifLensInfo, "Normal Lens Info Event", "Force Lens Info Event", argc, argv);
    return 0;
}

// Both keylog and totallog print through here, so the range is checked in one place before
// extif_haif_PrintKeyLog gets the kind. Valid kinds are 0 to 4; "keylog 5" prints "type Err".
void dbg_key_log(int32_t kind) {
    if (kind < 0 || kind >= kKeyLogKinds) {
        std::printf("type Err\n");
        return;
    }
    extif_haif_PrintKeyLog(kind);
}

// Prints in one run what keylog, haifdata, facedata, thermaldata and ccavebv print separately,
// with the callback table first and each key log kind in turn.
int32_t dbg_totallog(int32_t, const char* const*) {
    extif_dbg_PrintCallbackTable();
    for (int32_t kind = 0; kind < kKeyLogKinds; ++kind) dbg_key_log(kind);
    extif_haif_PrintScanMap();
    extif_haif_PrintFaceData();
    extif_haif_PrintThermalData();
    extif_haif_PrintCcAveBv();
    return 0;
}

int32_t dbg_keylog(int32_t argc, const char* const* argv) {
    dbg_key_log(dbg_number(argc, argv));
    return 0;
}

int32_t dbg_haifdata(int32_t, const char* const*) {
    extif_haif_PrintScanMap();
    return 0;
}
int32_t dbg_facedata(int32_t, const char* const*) {
    extif_haif_PrintFaceData();
    return 0;
}
int32_t dbg_thermaldata(int32_t, const char* const*) {
    extif_haif_PrintThermalData();
    return 0;
}
int32_t dbg_ccavebv(int32_t, const char* const*) {
    extif_haif_PrintCcAveBv();
    return 0;
}
int32_t dbg_exit(int32_t, const char* const*) {
    SYS_DbgExit();
    return 0;
}

}  // namespace

// The rows appear in the help in this order, and their number must match EXTIF_DBG_MENU_ROWS: a
// longer list does not compile, and a shorter one leaves zeroed rows at the end that the help and
// the lookup would still visit. Names are matched with case, so "t99" does not find "T99".
const SysDbgMenuRow extif_dbg_MenuTable[EXTIF_DBG_MENU_ROWS] = {
    {"version", dbg_version, "Display current version."},
    {"help", dbg_help, "Show this help."},
    {"T99", dbg_t99, "Free Test"},
    {"testmode", dbg_testmode, "Change extif testmode [0:Normal 1:Test]"},
    {"haifmode", dbg_haifmode, "Change extif haifmode "},
    {"illumi", dbg_illumi, "Change extif illumidisp [0:false 1:true]"},
    {"evf", dbg_evf, "Change extif evfdisp [0:false 1:true]"},
    {"temp", dbg_temp, "Change extif tempdisp [0:false 1:true]"},
    {"lens", dbg_lens, "Change extif lensflag [0:None 1:Helix 2:GP]"},
    {"mfonly", dbg_mfonly, "Change extif MF Only Lens Flag [0:false 1:true]"},
    {"single", dbg_single, "Change extif fixed focal length lens [0:false 1:true]"},
    {"lensinfo", dbg_lensinfo, "Change extif Force Lens Info Event [0:false 1:true]"},
    {"totallog", dbg_totallog, "Get Total Log"},
    {"keylog", dbg_keylog, "Get Key Log [0:NORAML/1:CURSOR/2:SW/3:CAPTURE]"},
    {"haifdata", dbg_haifdata, "Get HAIF Data"},
    {"facedata", dbg_facedata, "Get HAIF FC Data"},
    {"thermaldata", dbg_thermaldata, "Get Thermal Data"},
    {"ccavebv", dbg_ccavebv, "Get CcAveBv Data"},
    {"exit", dbg_exit, "Go to Top Menu."},
};

void extif_dbg_PrintCallbackTable() {
    // Lists all 167 slots, empty ones included. Each is read atomically but on its own, so
    // registrations made during the dump may show in later lines only.
    for (uint32_t slot = 0; slot < EXTIF_CMD_ID_NUM; ++slot) {
        ExtifCallback callback = extif_GetCallback(slot);
        char address[32];
        // An empty slot gets a fixed text because what %p prints for null depends on the C
        // library.
        if (callback == nullptr) std::snprintf(address, sizeof address, "(nil)");
        else std::snprintf(address, sizeof address, "%p", reinterpret_cast<void*>(callback));
        std::printf("%45s  CBAddr = %8s\n", extif_GetCmdName(slot), address);
    }
}

int32_t extif_dbg_Dispatch(int32_t argc, const char* const* argv) {
    // Tested before the loop because strncmp needs a valid string; an empty command line therefore
    // falls through to the help.
    if (argc >= 1 && argv != nullptr && argv[0] != nullptr) {
        for (const SysDbgMenuRow& row : extif_dbg_MenuTable) {
            // The handler receives argv unshifted, with the command name still at index 0. "lens
            // 1" arrives as argc 2 with "1" in argv[1], sets gExtifHaifLensOn to 1 and prints
            // "Lens = Ahelix".
            if (std::strncmp(row.name, argv[0], sizeof row.name) == 0) return row.handler(argc, argv);
        }
    }
    std::printf("Unknown Command\n");
    // dbg_help returns 0 like the other handlers, so the caller cannot tell an unknown command
    // from a successful one by the result.
    return dbg_help(argc, argv);
}
