// The "MMGR" console command: the five manager slots listed, a current manager chosen,
// managers created and deleted, and their operations called by hand, each waiting for its
// completion. While a command runs, the completions of every manager and of the
// controller reach the console instead of their normal receivers.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>

#include "mpr/avimmgr/avi_mmgr.h"
#include "mpr/mmgr/mmgr_mcmd.h"
#include "mpr/mmgrcontrol/mmgr_ctrl.h"
#include "mpr/mmgrif/mmgr_if.h"
#include "mpr/mprif/mpr_file_if.h"
#include "mpr/utils/mpr_util_lock.h"
#include "mpr/utils/mpr_util_str.h"

// Carries out console commands on media managers: MMgr routes a typed word through the kCommands
// table to a handler, which starts an operation and, where the operation is asynchronous, waits
// for its completion. hook puts LocalCallbackPoint in place of the receivers before the handler
// runs, and unhook puts the old ones back afterwards. LocalCallbackPoint copies a completion into
// g_caught and sets the event; WaitCallback wakes on that event and the handler reads the result
// from g_caught. There is one such slot, so a handler must read it before it starts another
// request. Handlers return 1 when the command ran and 0 after a usage text, a refused request or a
// timeout.
UInt32 MMgr_Mcmd::m_curMMgrId = 0;

namespace mmgr_console {

constexpr int kWaitLimitMs = 60 * 1000;  // a lost completion must not freeze the console

// A copy of the last completion. size is the length the sender reported and can exceed the 512
// bytes kept, so a reader has to check it against what it needs and stay within data.
struct Caught {
    UInt32 eventId;
    UInt32 size;
    UInt8 data[512];
};

// The event lives inside the function, so it is built at the first call and does not depend on the
// order in which static objects of different source files are initialised.
MprUtil_Event& event() {
    static MprUtil_Event s_event;
    return s_event;
}
// Written by LocalCallbackPoint before it sets the event and read by the console after
// WaitCallback returns. Nothing else orders the two sides, so reading it without a wait can give a
// half-written or older record.
Caught g_caught = {};
MMgrIf* g_list[MMgr::kMaxMMgr] = {};
// What hook took out of the interfaces, by slot number, valid while the matching g_savedIf flag is
// set. unhook empties it again, so nothing is carried from one command into the next.
MMgrIf::CallbackRecord g_bkIf[MMgr::kMaxMMgr] = {};
// The one receiver shared by the interfaces as a class, swapped without a flag because hook and
// unhook exchange it unconditionally.
MMgrIf::CallbackRecord g_bkStatic = {};
// The managers' own callback slots. They are kept apart from the interface records because a
// completion can be delivered at either level, and the two levels have different record types.
MMgrCallbackSlot g_bkFea[MMgr::kMaxMMgr] = {};
// Which slots the hook replaced: a receiver that was none is put back as none.
bool g_savedIf[MMgr::kMaxMMgr] = {};
// Separate from g_savedIf because a slot can have an interface whose manager has no command
// thread. Such a slot gets its interface receiver swapped and its manager left alone.
bool g_savedFea[MMgr::kMaxMMgr] = {};

// The command thread's side of a manager (null for a manager without one).
MMgrBaseThread* thread_side(MMgrIf* mmgrIf) {
    // The pointer form of dynamic_cast gives null for a manager of another class and for a null
    // manager, so callers need one test for all these cases.
    return mmgrIf != nullptr ? dynamic_cast<MMgrBaseThread*>(mmgrIf->GetMMgr()) : nullptr;
}

// Compares without regard to case, so "ALL", "all" and "All" are one word. A null word matches
// nothing, which keeps strcasecmp from being called on it.
bool is(const char* word, const char* name) { return word != nullptr && strcasecmp(word, name) == 0; }

void put(const char* text) { MonLib::PutStr(text); }

// The format must hold exactly one %s and no other conversion, as value is the sole argument
// behind it. A result beyond 159 characters is cut, which can also drop the line end.
void putf(const char* format, const char* value) {
    char line[160];
    std::snprintf(line, sizeof line, format, value);
    put(line);
}

// The words typed, each followed by a blank, the last by a line end.
void echo(long argc, char** argv) {
    for (long i = 0; i < argc; ++i) {
        put(argv[i]);
        put(i + 1 < argc ? " " : "\r\n");
    }
}

// Returns 0 so that a handler can leave with "return few(...)" in one statement.
int few(const char* usage) {
    MonLib::PutFewArgs();
    MonLib::PutCrLf();
    put(usage);
    MonLib::PutCrLf();
    return 0;
}

// Looks the slot up anew at each call instead of keeping a pointer, because des can empty the slot
// between two commands. des leaves m_curMMgrId as it is, so after the current manager is deleted
// this gives null until ch or cre picks another.
MMgrIf* current() {
    MMgrIf* mmgrIf = nullptr;
    if (!MMgr::GetMMgrIf(MMgr_Mcmd::m_curMMgrId, &mmgrIf)) return nullptr;
    return mmgrIf;
}

// An error of an operation: "<operation> Error = [<name>]"; 0.
int failed(const char* operation, UInt32 code) {
    char line[160];
    std::snprintf(line, sizeof line, "%s Error = [%s]\r\n", operation, MMgr_Mcmd::GetErrName(code));
    put(line);
    return 0;
}

// An interface request that completes by callback: its error, or the wait and the result.
int request(const char* operation, MPR::ErrCd result) {
    if (result != MPR::ER_OK) return failed(operation, result);
    // 0xFFFFFFFF accepts whatever event comes first, so a nonzero answer here can be nothing but
    // the timeout, which WaitCallback has already reported.
    if (MMgr_Mcmd::WaitCallback(0xFFFFFFFF) != 0) return 0;
    if (g_caught.size < 4) return 1;  // a notification without a record
    UInt32 done = 0;
    // The record is a byte array, so its first word is copied out rather than read through a cast
    // pointer, which would break the alignment and aliasing rules.
    std::memcpy(&done, g_caught.data, 4);
    char line[160];
    std::snprintf(line, sizeof line, " %s : %s\r\n", operation, MMgr_Mcmd::GetErrName(done));
    put(line);
    return 1;
}

// Must run before the sub-command starts anything, or an early completion would go to the normal
// receiver and the console would wait in vain. Each call has to be followed by one unhook: a
// second hook in a row would save the console's own callback as the original.
void hook() {
    MMgrIf::CallbackRecord local = {&MMgr_Mcmd::LocalCallbackPoint, 0, nullptr};
    for (UInt32 i = 0; i < MMgr::kMaxMMgr; ++i) {
        MMgrIf* mmgrIf = nullptr;
        if (!MMgr::GetMMgrIf(i, &mmgrIf)) continue;
        // The slot number travels as the target id, so the records differ from slot to slot
        // although they name the same function. LocalCallbackPoint itself does not look at it.
        local.targetId = i;
        // The manager is redirected before its interface. Managers without a command thread skip
        // this step and keep g_savedFea false, so unhook will not write an empty record into them.
        if (MMgrBaseThread* manager = thread_side(mmgrIf)) {
            g_bkFea[i] = manager->ExchangeFeaCallbackFunc({&MMgr_Mcmd::LocalCallbackPoint, i, nullptr});
            g_savedFea[i] = true;
        }
        g_bkIf[i] = mmgrIf->ExchangeCallbackFunc(local);
        g_savedIf[i] = true;
    }
    local.targetId = 0;
    // The target id goes back to 0 first, because the loop left it at the last filled slot and
    // this receiver belongs to no single slot.
    g_bkStatic = MMgrIf::ExchangeMMgrIfCallbackFunc(local);
    // The controller's results go through the interfaces' point (as once the media core
    // has set its static callback), so that they reach the console too.
    MMgrCtrl::SetCallbackFunc(&MMgrIf::CallbackPointFromMMgrCtrl, 0, nullptr);
}

// Asks for each slot again instead of trusting what hook saw, since the command in between may
// have created or deleted a manager. The saved flags decide what is written back; a manager made
// by cre has just its interface flag set, so its own callback stays as cre set it.
void unhook() {
    for (UInt32 i = 0; i < MMgr::kMaxMMgr; ++i) {
        MMgrIf* mmgrIf = nullptr;
        if (MMgr::GetMMgrIf(i, &mmgrIf) && g_savedIf[i]) mmgrIf->ExchangeCallbackFunc(g_bkIf[i]);
        MMgrBaseThread* manager = thread_side(mmgrIf);
        if (manager != nullptr && g_savedFea[i]) manager->ExchangeFeaCallbackFunc(g_bkFea[i]);
        // Records and flags are cleared even for empty slots, so that a manager created there
        // later does not inherit the receivers of an earlier one.
        g_bkIf[i] = {};
        g_bkFea[i] = {};
        g_savedIf[i] = g_savedFea[i] = false;
    }
    MMgrIf::ExchangeMMgrIfCallbackFunc(g_bkStatic);
}

// Type 0 stands for a slot without a manager, as list_managers passes it. The texts have equal
// width to keep the columns of the list aligned.
const char* type_text(UInt32 type) {
    switch (type) {
    case 0: return " -------  : ";
    case 1: return " Disc     : ";
    case 2: return " Avi      : ";
    case 6: return " DscMp4   : ";
    case 7: return " BGM      : ";
    default: return " ???????  : ";
    }
}

// Compares for equality, not by bit test: 0x4 gives "Mount", while a combination such as 0x6
// matches no row and gives the blank column.
const char* state_text(UInt32 state) {
    static const struct {
        UInt32 state;
        const char* text;
    } kStates[] = {{0x1, "UNKNOWN     : "},      {0x2, "Init        : "},   {0x4, "Mount       : "},
                   {0x8, "Unmount     : "},      {0x10, "USB         : "},  {0x20, "ReadRun     : "},
                   {0x40, "WriteRun    : "},     {0x80, "PowerOff    : "},  {0x100, "USBHostReady: "},
                   {0x200, "Disconnected: "},    {0x400, "Suspend     : "}, {0x8000, "Busy        : "}};
    for (const auto& row : kStates) {
        if (row.state == state) return row.text;
    }
    return "            : ";
}

// Fills up to 16 characters and takes null as an empty field. A longer text is not cut to 16 but
// printed up to 63 characters, and it shifts the columns behind it.
void padded(const char* text) {
    char field[64];
    std::snprintf(field, sizeof field, "%-16s", text != nullptr ? text : "");
    put(field);
}

void list_managers() {
    MonLib::PutCrLf();
    put(" ID : CurMMgr: MMgrType : State       : DevicePath       : Prefix          : MMgrIf   : ");
    MonLib::PutCrLf();
    for (UInt32 i = 0; i < MMgr::kMaxMMgr; ++i) {
        MMgrIf* mmgrIf = nullptr;
        // The result is not tested because an empty slot is still listed: mmgrIf starts as null,
        // and the lines below show a row with no type, an unknown state and blank paths.
        MMgr::GetMMgrIf(i, &mmgrIf);
        MMgr* mmgr = mmgrIf != nullptr ? mmgrIf->GetMMgr() : nullptr;
        char line[32];
        std::snprintf(line, sizeof line, "  %u :", i);
        put(line);
        put(i == MMgr_Mcmd::m_curMMgrId ? "   ---> :" : "        :");
        put(type_text(mmgr != nullptr ? mmgr->GetMMgrType() : 0));
        // Starts as 1, the UNKNOWN row of state_text, which is what a slot without a manager
        // shows.
        UInt32 state = 1;
        if (mmgr != nullptr) mmgr->GetState(&state);
        put(state_text(state));
        char* device = nullptr;
        char* prefix = nullptr;
        if (mmgr != nullptr) {
            mmgr->GetDevicePath(&device);
            mmgr->GetPathPrefix(&prefix);
        }
        padded(device);
        put(" : ");
        padded(prefix);
        put(": ");
        // Prints the low 32 bits of the interface's address in 8 hex digits. On a 64-bit platform
        // this tells rows apart but is not the whole pointer.
        MonLib::PutHex(8, static_cast<UInt32>(reinterpret_cast<std::uintptr_t>(mmgrIf)));
        put(" : ");
        MonLib::PutCrLf();
    }
}

// ---- sub-commands of "MMGR" ----------------------------------------------------------------

int ls(long, char**) {
    list_managers();
    return 1;
}

// The new id is taken over after the slot has proved to be filled, so a refused change leaves the
// earlier current manager in place. Commands that work on "the current manager" follow this
// choice.
int ch(long argc, char** argv) {
    echo(argc, argv);
    if (argc < 2) {
        put("MMgrChange : mmgr ch <id>");
        MonLib::PutCrLf();
        return 0;
    }
    UInt32 id = MprUtil_DecToInt(argv[1]);
    MMgrIf* mmgrIf = nullptr;
    // The range is tested first, so an id at or beyond kMaxMMgr never gets as far as the slot
    // lookup.
    if (id >= MMgr::kMaxMMgr || !MMgr::GetMMgrIf(id, &mmgrIf)) {
        put("Bat id !");
        MonLib::PutCrLf();
        return 0;
    }
    char line[32];
    std::snprintf(line, sizeof line, "CurMMgr id = %u\r\n", id);
    put(line);
    MMgr_Mcmd::m_curMMgrId = id;
    list_managers();
    return 1;
}

int info(long, char**) {
    for (UInt32 i = 0; i < MMgr::kMaxMMgr; ++i) {
        MMgrIf* mmgrIf = nullptr;
        if (!MMgr::GetMMgrIf(i, &mmgrIf) || mmgrIf->GetMMgr() == nullptr) continue;
        MMgr* mmgr = mmgrIf->GetMMgr();
        const char* head = nullptr;
        switch (mmgr->GetMMgrType()) {
        case 1: head = "--------- DISC Media Manager   ["; break;
        case 2: head = "--------- AVI Media Manager    ["; break;
        case 6: head = "--------- DSC MP4 Media Manager    ["; break;
        case 7: head = "--------- BGM Media Manager    ["; break;
        // This continue belongs to the for loop, not to the switch: a manager of a type without a
        // heading is passed over completely, including its PrintStatus.
        default: continue;
        }
        put(head);
        MonLib::PutHex(8, static_cast<UInt32>(reinterpret_cast<std::uintptr_t>(mmgr)));
        put("]\r\n");
        mmgr->PrintStatus();
    }
    return 1;
}

int err(long argc, char** argv) {
    echo(argc, argv);
    if (argc < 2) {
        MMgr_Mcmd::GetErrName(0xFFFFFFFF);
        return 1;
    }
    // The code is read as hexadecimal: "Err 10" looks up 0x10, decimal 16, and prints "00000010"
    // and then "10 : " with the name.
    UInt32 code = MprUtil_HexToInt(argv[1]);
    char line[160];
    std::snprintf(line, sizeof line, "%08X\r\n%x : %s\r\n", code, code, MMgr_Mcmd::GetErrName(code));
    put(line);
    return 1;
}

const char* const kCreUsage =
    "Cre avi <hdd, vx, flash, ssd> </dev/hrda, /dev/vxm, /dev/nand> <hrda:, vxm:, nand>, <mmgrId>, [<avi managed = "
    "all, movie>]\r\n";

// Turns the typed word into the number the creation parameters need. 0 is no row's number, so cre
// can use it to recognise an unknown word.
UInt32 device_type(const char* word) {
    static const struct {
        const char* name;
        UInt32 type;
    } kTypes[] = {{"DVD", 1}, {"HDD", 2}, {"VX", 3}, {"VFS", 5}, {"FLASH", 6}, {"ExtDVD", 7}, {"ROM", 8}};
    for (const auto& row : kTypes) {
        if (is(word, row.name)) return row.type;
    }
    return 0;
}

// The words are, in order, manager type, device type, device name, prefix, id and optionally what
// to manage. A bad parameter and a failed creation both fall through to the error line at the end;
// a creation that worked returns before it.
int cre(long argc, char** argv) {
    echo(argc, argv);
    if (argc < 2) {
        put("Cre <MMgrType> <DeviceType> <DeviceName> <Prefix> <MMgrId> <AVI Manage>\r\n");
        put(" MMgrType = Avi\r\n");
        put("  - DeviceType : HDD, VX, SSD, FLASH\r\n");
        put("  - DeviceName : /dev/hrda, /dev/vxm /dev/vxb, /dev/nand\r\n");
        put("  - Prefix     : hrda:, vxm:, vxb:, nand:\r\n");
        put("  - MMgrId     : 1-\r\n");
        put("  - AVI Manage : all, movie\r\n");
        return 0;
    }
    if (!is(argv[1], "AVI")) {
        put("Create : mmgr cre <dvd/avi/bgm/dsc>\r\n");
        return 0;
    }
    // Preset for the two usage branches, which never call the factory; the last line then reports
    // an invalid parameter.
    UInt32 result = MPR::ER_INVALID_PARAM;
    const char* manage = argc > 6 ? argv[6] : "all";
    // argc counts the command word itself, so 6 means that the five required words are there. The
    // device word is looked at after that count has been tested.
    if (argc < 6 || device_type(argv[2]) == 0) {
        put(kCreUsage);
    } else if (!is(manage, "ALL") && !is(manage, "MOVIE")) {
        std::string usage = kCreUsage;
        // The replacement needs "vx," to occur in kCreUsage: find would otherwise return npos, and
        // replace at that position throws std::out_of_range. Whoever rewords the usage text has to
        // keep it or change this line too.
        usage.replace(usage.find("vx,"), 3, "vx1,");
        put(usage.c_str());
    } else {
        // The AV index is made with the manager, as the media core's set for the card does.
        MMgrIf::DscAviCreateParam param = {MprUtil_DecToInt(argv[5]), device_type(argv[2]), argv[3], argv[4], 40000,
                                           1};
        MMgrIf* made = nullptr;
        result = MMgrIf::NewDscAviMMgr(&param, &made);
        if (result != MPR::ER_OK) {
            putf("NewDscAviMMgr() Error = [%s]\r\n", MMgr_Mcmd::GetErrName(result));
        } else {
            // Follows the successful creation, as it is a call on the new interface. MOVIE becomes
            // 1 and ALL becomes 0, the same mapping that debug_manage uses.
            made->SetContentsManageType(is(manage, "MOVIE") ? static_cast<MPR::ManageType>(1)
                                                            : static_cast<MPR::ManageType>(0));
            UInt32 handle = made->GetHandle();
            MPR::ErrCd registered = MprFileIf::RegisterMMgrIf(&handle, 1);
            // From here on errors are printed but do not undo the creation: the manager exists,
            // becomes current, and the command returns 1.
            if (registered != MPR::ER_OK) putf("RegisterMMgrIf Error = [%s]\r\n", MMgr_Mcmd::GetErrName(registered));
            MPR::ErrCd set = made->SetCallbackFunc(&MMgr_Mcmd::LocalCallbackPoint, MMgr_Mcmd::m_curMMgrId, nullptr);
            if (set != MPR::ER_OK) putf("SetCallbackFunc Error = [%s]\r\n", MMgr_Mcmd::GetErrName(set));
            if (made->GetMMgr() != nullptr) {
                // Sets the manager's callback directly. No g_savedFea flag goes with it, so unhook
                // leaves this receiver in place and the new manager goes on reporting to the
                // console.
                MMgrGlobal::ErrCd fea = made->GetMMgr()->SetFeaCallbackFunc(&MMgr_Mcmd::LocalCallbackPoint,
                                                                            MMgr_Mcmd::m_curMMgrId, nullptr);
                if (fea != MMgrGlobal::ER_OK) putf("SetFeaCallbackFunc Error = [%s]\r\n", MMgr_Mcmd::GetErrName(fea));
            }
            // The factory hands back a pointer and not a slot number, so the slot is found by
            // comparing pointers. The new manager becomes the current one.
            for (UInt32 i = 0; i < MMgr::kMaxMMgr; ++i) {
                if (MMgr::m_mmgrIfList[i] != made) continue;
                g_list[i] = made;
                MMgr_Mcmd::m_curMMgrId = i;
                // The hooks of this command put the console's callback back on the new
                // interface too.
                g_bkIf[i] = {&MMgr_Mcmd::LocalCallbackPoint, i, nullptr};
                g_savedIf[i] = true;
            }
            return 1;
        }
    }
    putf("CreateXXX Error = [%s]\r\n", MMgr_Mcmd::GetErrName(result));
    return 0;
}

int des(long argc, char** argv) {
    echo(argc, argv);
    if (argc < 2) {
        put("Destroy <id>\r\n");
        return 0;
    }
    UInt32 id = MprUtil_DecToInt(argv[1]);
    MMgrIf* mmgrIf = nullptr;
    if (id >= MMgr::kMaxMMgr || !MMgr::GetMMgrIf(id, &mmgrIf)) return failed("DeleteMMgr", MPR::ER_INVALID_PARAM);
    // The handle is read and the registration cleared while the interface still exists; once
    // DeleteMMgr has succeeded, mmgrIf must not be used any more.
    UInt32 handle = mmgrIf->GetHandle();
    MprFileIf::ClearRegisteredMMgrIf(&handle, 1);
    MPR::ErrCd result = MMgrIf::DeleteMMgr(mmgrIf);
    // A manager that stays gets its receivers back at the command's end.
    if (result != MPR::ER_OK) return failed("DeleteMMgr", result);
    // Cleared after the deletion has succeeded, not before: on failure unhook still needs these
    // records to give the surviving manager its receivers.
    g_bkIf[id] = {};
    g_bkFea[id] = {};
    g_savedIf[id] = g_savedFea[id] = false;
    put("DeleteMMgr() Success\r\n");
    g_list[id] = nullptr;
    return 1;
}

// The current interface, or the error line of the operation.
#define MMGR_CONSOLE_IF(operation)                                         \
    MMgrIf* mmgrIf = current();                                            \
    if (mmgrIf == nullptr) return failed(operation, MPR::ER_INVALID_PARAM)

int mount(long argc, char** argv) {
    echo(argc, argv);
    // The macro declares mmgrIf in this scope and contains a return, so the handler ends here when
    // no manager is current. It must stand before the first use of mmgrIf and can appear once in a
    // scope.
    MMGR_CONSOLE_IF("Mount");
    // Room for three characters and the terminator. The length test below refuses a word of four
    // or more, which is what lets strcpy work without a bound.
    char drive[4] = {};
    if (argc > 2) {
        if (std::strlen(argv[2]) > 3) return failed("Mount", MPR::ER_INVALID_PARAM);  // a cut drive names another
        std::strcpy(drive, argv[2]);
    }
    MPR::ErrCd result = mmgrIf->Mount(drive);
    // The first word is a delay in milliseconds and the second the drive, so a drive can be given
    // only together with a delay; 0 means no pause. The pause is made just for an accepted
    // request.
    if (result == MPR::ER_OK && argc > 1 && MprUtil_DecToInt(argv[1]) != 0) {
        MprUtil_SleepMilli(static_cast<int>(MprUtil_DecToInt(argv[1])));
        put("CancelMount\r\n");  // the manager offers no cancel of a mount: it runs to its end
    }
    return request("Mount", result);
}

// The requests without arguments, each under its command word.
using IfRequest = MPR::ErrCd (MMgrIf::*)();
// Ties a command word to a member of MMgrIf. The members are virtual, so a call through the
// pointer still reaches the override of the interface's real class.
struct RequestRow {
    const char* command;
    IfRequest op;
};
const RequestRow kRequests[] = {
    {"Unmount", &MMgrIf::Unmount},
    {"NotifyPullOutMedia", &MMgrIf::NotifyPullOutMedia},
    {"Load", &MMgrIf::Load},
    {"Unload", &MMgrIf::Unload},
};

// One handler for several words; argv[0] is the command word itself and selects the row. A word
// added to kCommands with this handler needs a row in kRequests too, or the command echoes and
// returns 0.
int plain_request(long argc, char** argv) {
    echo(argc, argv);
    for (const RequestRow& row : kRequests) {
        if (!is(argv[0], row.command)) continue;
        MMGR_CONSOLE_IF(row.command);
        return request(row.command, (mmgrIf->*row.op)());
    }
    return 0;
}

// The queries of the medium (no word) and of its movies (AVCHD).
struct QueryRow {
    const char* command;
    const char* usage;
    const char* mediumName;
    IfRequest medium;  // null: not offered
    const char* movieName;
    IfRequest movie;
};
const QueryRow kQueries[] = {
    {"Media", "Media <AVCHD>\r\n", "GetMediaInfo", &MMgrIf::GetMediaInfo, "GetMovieMediaInfo",
     &MMgrIf::GetMovieMediaInfo},
    {"Inh", "Inh <AVCHD>\r\n", "GetInhInfo", &MMgrIf::GetInhInfo, "GetMovieInhInfo", &MMgrIf::GetMovieInhInfo},
    {"Remain", "Remain <AVCHD>\r\n", "GetRemain", nullptr, "GetMovieRemain", &MMgrIf::GetMovieRemain},
};

// Without a second word the query is for the whole medium, with AVCHD for its movies. Other second
// words get the usage text before a manager is looked up.
int query(long argc, char** argv) {
    echo(argc, argv);
    for (const QueryRow& row : kQueries) {
        if (!is(argv[0], row.command)) continue;
        if (argc >= 2 && !is(argv[1], "AVCHD")) {
            put(row.usage);
            return 0;
        }
        MMGR_CONSOLE_IF(row.mediumName);
        // A second word can only be AVCHD at this point, because the test above has turned away
        // the rest.
        if (argc >= 2) return request(row.movieName, (mmgrIf->*row.movie)());
        // Has to precede the call below: Remain has a null member pointer for the medium, and
        // calling through it would be undefined behaviour.
        if (row.medium == nullptr) return failed(row.mediumName, MPR::ER_DISABLED);
        return request(row.mediumName, (mmgrIf->*row.medium)());
    }
    return 0;
}

// "Log": the list, then each manager's status and its answers, in turn; the first failing
// answer ends it.
void log_separator() {
    char line[72];
    std::memset(line, '=', 70);
    line[70] = '\0';
    put(line);
    MonLib::PutCrLf();
}

// No line end is put out after the title, so the title passed in has to bring its own, otherwise
// the second separator continues on the same line.
void log_head(const char* title) {
    log_separator();
    put(title);
    log_separator();
}

// True means that the request was accepted and some completion arrived within the limit. The
// result inside the completion is neither printed nor tested here.
bool log_answer(const char* title, const char* name, MPR::ErrCd result) {
    log_head(title);
    if (result != MPR::ER_OK) {
        failed(name, result);
        return false;
    }
    return MMgr_Mcmd::WaitCallback(0xFFFFFFFF) == 0;
}

int log(long argc, char** argv) {
    echo(argc, argv);
    if (argc < 2) {
        put("Log <ALL or ID>\r\n");
        return 0;
    }
    bool all = is(argv[1], "ALL");
    UInt32 first = all ? 0 : MprUtil_DecToInt(argv[1]);
    log_head(" MMgrList\r\n");
    list_managers();
    // Comes after the list, so an id out of range still shows the managers before the command
    // ends.
    if (first >= MMgr::kMaxMMgr) return 0;
    for (UInt32 i = first; i < MMgr::kMaxMMgr; ++i) {
        MMgrIf* mmgrIf = nullptr;
        // The first empty slot ends the walk instead of being skipped, so managers in higher slots
        // are not logged in the same run.
        if (!MMgr::GetMMgrIf(i, &mmgrIf) || mmgrIf == nullptr || mmgrIf->GetMMgr() == nullptr) break;
        MMgr* mmgr = mmgrIf->GetMMgr();
        UInt32 type = mmgr->GetMMgrType();
        if (type == 6 || type == 7) continue;
        log_head(" PrintMMgrInfo\r\n");
        mmgr->PrintStatus();
        MonLib::PutCrLf();
        bool avi = type == 2;
        if (!log_answer(" GetMediaInfo\r\n", "GetMediaInfo", mmgrIf->GetMediaInfo())) return 0;
        if (avi && !log_answer(" GetMovieMediaInfo (AVCHD)\r\n", "GetMovieMediaInfo", mmgrIf->GetMovieMediaInfo()))
            return 0;
        if (!log_answer(" GetInhInfo\r\n", "GetInhInfo", mmgrIf->GetInhInfo())) return 0;
        if (avi && !log_answer(" GetMovieInhInfo (AVCHD)\r\n", "GetMovieInhInfo", mmgrIf->GetMovieInhInfo())) return 0;
        // The interfaces offer no remaining-capacity query of the whole medium yet.
        if (!log_answer(" GetRemain\r\n", "GetRemain", MPR::ER_DISABLED)) return 0;
        if (avi && !log_answer(" GetMovieRemain (AVCHD)\r\n", "GetMovieRemain", mmgrIf->GetMovieRemain())) return 0;
        if (avi && !log_answer(" GetMovieContentsCount (AVCHD)\r\n", "GetMovieContentsCount", MPR::ER_DISABLED))
            return 0;
        if (!all) break;
    }
    return 1;
}

// "Format": the medium formatted where it is mounted (the mode form of the request would
// post no drive and be refused); its progress, then its completion.
int format(long argc, char** argv) {
    echo(argc, argv);
    MMGR_CONSOLE_IF("Format");
    bool utility = is(argv[0], "FormatForUtility");
    if (argc < 2 || (!is(argv[1], "FULL") && !is(argv[1], "QUICK"))) {
        return few(utility ? "FormatForUtility <FULL/QUICK>"
                           : "Format <VR/VF/PVR/HD> [<NORMAL/WIDE>] or <FULL/QUICK> [<Cancel(msec)>]");
    }
    MMgr* mmgr = mmgrIf->GetMMgr();
    // The type number is what permits the static_cast below, which makes no check of its own. A
    // manager of another type would be used as an AviMMgr with undefined results.
    if (mmgr == nullptr || mmgr->GetMMgrType() != 2) return failed("Format", MPR::ER_DISABLED);
    AviMMgr* avi = static_cast<AviMMgr*>(mmgr);
    MMgrGlobal::ErrCd result = avi->Format(avi->GetMountedDrive(), nullptr);
    if (result != MMgrGlobal::ER_OK) return failed("Format", result);
    // "Format FULL 500" lets the format run for 500 ms and then asks for the cancel. The loop
    // below is entered all the same, because a cancelled format is also followed up to its
    // CB_FORMAT event.
    if (!utility && argc > 2 && MprUtil_DecToInt(argv[2]) != 0) {
        MprUtil_SleepMilli(static_cast<int>(MprUtil_DecToInt(argv[2])));
        put("CancelFormat\r\n");
        avi->CancelFormat();
    }
    // Each pass has a fresh 60 second limit, so a long format does not time out as long as
    // progress events keep coming. Events other than progress and completion are ignored.
    for (;;) {
        if (MMgr_Mcmd::WaitCallback(0xFFFFFFFF) != 0) return 0;
        if (g_caught.eventId == MMgrId::CB_FORMAT) break;
        // A progress record is three 32-bit words, hence 12 bytes; a shorter one is passed over
        // without a line.
        if (g_caught.eventId == MMgrId::EVT_FORMAT_PROGRESS && g_caught.size >= 12) {
            UInt32 p[3];
            std::memcpy(p, g_caught.data, sizeof p);
            char line[64];
            std::snprintf(line, sizeof line, " Format Progress : %u/%u/%u\r\n", p[0], p[1], p[2]);
            put(line);
        }
    }
    UInt32 done = 0;
    std::memcpy(&done, g_caught.data, 4);
    putf(" Format : %s\r\n", MMgr_Mcmd::GetErrName(done));
    return 1;
}

int format_time(long argc, char** argv) {
    echo(argc, argv);
    MMGR_CONSOLE_IF("GetFormatTime");
    if (argc < 2 || (!is(argv[1], "FULL") && !is(argv[1], "QUICK"))) {
        put("GetFormatTime <full/quick>\r\n");
        return 0;
    }
    return request("GetFormatTime", mmgrIf->GetFormatTime());
}

// A posted request's completion on the console: " <name> : <errStat's name>".
int completion(const char* name) {
    if (MMgr_Mcmd::WaitCallback(0xFFFFFFFF) != 0) return 0;
    UInt32 done = 0;
    if (g_caught.size >= 4) std::memcpy(&done, g_caught.data, 4);
    char line[96];
    std::snprintf(line, sizeof line, " %s : %s\r\n", name, MMgr_Mcmd::GetErrName(done));
    put(line);
    return 1;
}

// "Salvage" and "Restore": the manager's salvage of its medium; its completion.
int salvage(long argc, char** argv) {
    echo(argc, argv);
    bool restore = is(argv[0], "Restore");
    const char* name = restore ? "Restore" : "Salvage";
    MMGR_CONSOLE_IF(name);
    MMgr* mmgr = mmgrIf->GetMMgr();
    if (mmgr == nullptr || mmgr->GetMMgrType() != 2) return failed(name, MPR::ER_DISABLED);
    AviMMgr* avi = static_cast<AviMMgr*>(mmgr);
    MMgrGlobal::ErrCd result = restore ? avi->Restore() : avi->Salvage();
    if (result != MMgrGlobal::ER_OK) return failed(name, result);
    return completion(name);
}

// "Recovery": the manager's recovery after a power loss, its records; no wait.
int recovery(long argc, char** argv) {
    echo(argc, argv);
    MMGR_CONSOLE_IF("Recovery");
    MMgr* mmgr = mmgrIf->GetMMgr();
    if (mmgr == nullptr || mmgr->GetMMgrType() != 2) return failed("Recovery", MPR::ER_DISABLED);
    // Zeroed records for up to three kinds of content. The 3 is repeated in the call and in the
    // loop below, and the three have to change together.
    MMgr::RecoveredInfo info[3] = {};
    UInt32 filled = 0;
    MMgrGlobal::ErrCd result = static_cast<AviMMgr*>(mmgr)->Recovery(false, 3, info, &filled, false);
    auto kind = [](UInt32 t) {
        switch (t) {
        case 0: return "DVDMOVIE";
        case 1: return "M2PS";
        case 2: return "AVCHD";
        case 3: return "MP4";
        case 4: return "STILL";
        case 255: return "INVALID";
        default: return "";
        }
    };
    auto status = [](UInt32 s) {
        switch (s) {
        case 0: return "Success";
        case 1: return "Failed";
        case 2: return "No Need";
        case 3: return "Need Thumbnail";
        default: return "";
        }
    };
    // Bounded by the array as well as by the reported count, so a count above 3 cannot lead past
    // the end of info. The records are printed before the result is tested, so they are shown even
    // when the recovery as a whole failed.
    for (UInt32 i = 0; i < filled && i < 3; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "Recovery[%u]\r\n", i);
        put(line);
        std::snprintf(line, sizeof line, " - contentsType       : [%s]\r\n", kind(info[i].contentsType));
        put(line);
        const char* name = status(info[i].recoveryStatus);
        std::snprintf(line, sizeof line, " - recoveryStatus[%s] : [%s]\r\n", name, name);
        put(line);
    }
    if (result != MMgrGlobal::ER_OK) return failed("Recovery", result);
    return 1;
}

// "ReconstructionExec": the AVCHD database's restructure; its completion.
int reconstruction(long argc, char** argv) {
    echo(argc, argv);
    MMGR_CONSOLE_IF("ReconstructionExec");
    MMgr* mmgr = mmgrIf->GetMMgr();
    if (mmgr == nullptr || mmgr->GetMMgrType() != 2) return failed("ReconstructionExec", MPR::ER_DISABLED);
    MMgrGlobal::ErrCd result = static_cast<AviMMgr*>(mmgr)->ReconstructionExec();
    if (result != MMgrGlobal::ER_OK) return failed("ReconstructionExec", result);
    return completion("ReconstructionExec");
}

int salvage_reset(long argc, char** argv) {
    echo(argc, argv);
    MMGR_CONSOLE_IF("IsNeedSalvageReset");
    put(mmgrIf->IsNeedSalvageReset() != 0 ? "Need Reset for Salvage\r\n" : "No need Reset for Salvage\r\n");
    return 1;
}

int nothing(long argc, char** argv) {
    echo(argc, argv);
    return 1;
}

// The repair sub-commands: "GetRepairInfo" through the interface, the others on the
// manager. The repair type's word, or UINT32_MAX for one that names none.
UInt32 repair_type(long argc, char** argv) {
    static const struct {
        const char* word;
        UInt32 type;
    } kTypes[] = {{"AVINDEX", 0}, {"UPDATE", 1}, {"AVCHD_NEW", 2}, {"BACKUP", 3},
                  {"AVCHD", 4},   {"M2PS", 6},   {"STILL", 6}};
    if (argc < 2) return 0xFFFFFFFF;
    for (const auto& row : kTypes) {
        if (is(argv[1], row.word)) return row.type;
    }
    return 0xFFFFFFFF;
}

// The begin's work buffer, held from a begin to the end.
constexpr UInt32 kRepairWorkSize = 128 * 1024;
// Outlives the single command because beginning, repairing and ending are typed as three commands.
// It is null whenever no begin has left a buffer behind.
UInt8* g_repairWork = nullptr;
void free_repair_work() {
    delete[] g_repairWork;
    g_repairWork = nullptr;
}

// Five commands share this code. A repair on the manager is typed as BeginRepair, then Repair,
// then EndRepair, with the work buffer alive throughout; GetRepairInfo goes through the interface
// and needs no buffer, and GetRepairTime answers at once without a completion.
int repair(long argc, char** argv) {
    echo(argc, argv);
    const char* name = argv[0];
    MMGR_CONSOLE_IF(name);
    UInt32 type = repair_type(argc, argv);
    char usage[96];
    std::snprintf(usage, sizeof usage, "%s <AVINDEX/AVCHD_NEW/AVCHD/M2PS/STILL>", name);
    if (is(name, "GetRepairInfo")) {
        if (type == 0xFFFFFFFF) return few("GetRepairInfo <AVINDEX/AVCHD_NEW/AVCHD/M2PS/STILL> [<Cancel(msec)>]");
        MPR::ErrCd result = mmgrIf->GetRepairInfo(type);
        // "GetRepairInfo AVCHD 200" waits 200 ms and then asks for the cancel. The wait for a
        // completion below is the same with and without it.
        if (result == MPR::ER_OK && argc > 2 && MprUtil_DecToInt(argv[2]) != 0) {
            MprUtil_SleepMilli(static_cast<int>(MprUtil_DecToInt(argv[2])));
            put("CancelGetRepairInfo\r\n");
            mmgrIf->CancelGetRepairInfo();
        }
        if (result != MPR::ER_OK) return failed(name, result);
        if (MMgr_Mcmd::WaitCallback(0xFFFFFFFF) != 0) return 0;
        UInt32 words[2] = {0, 0};
        // Copies at most two words and leaves the rest at 0: a 4-byte record gives its result and
        // a repairTime of 0, one of 8 or more gives both.
        std::memcpy(words, g_caught.data, g_caught.size < sizeof words ? g_caught.size : sizeof words);
        char line[96];
        std::snprintf(line, sizeof line, " GetRepairInfo : %s repairTime = [%u]\r\n", MMgr_Mcmd::GetErrName(words[0]),
                      words[1]);
        put(line);
        return 1;
    }
    if (type == 0xFFFFFFFF) {
        put(usage);
        MonLib::PutCrLf();
        return 0;
    }
    MMgr* mmgr = mmgrIf->GetMMgr();
    if (mmgr == nullptr || mmgr->GetMMgrType() != 2) return failed(name, MPR::ER_DISABLED);
    AviMMgr* avi = static_cast<AviMMgr*>(mmgr);
    if (is(name, "GetRepairTime")) {
        UInt32 check = 0, remove = 0, add = 0;
        MMgrGlobal::ErrCd result = avi->GetRepairTime(type, &check, &remove, &add);
        return result != MMgrGlobal::ER_OK ? failed(name, result) : 1;
    }
    if (is(name, "BeginRepair")) {
        // A buffer left from an earlier begin is used again. The nothrow form returns null instead
        // of throwing, so the shortage can be reported on the console.
        if (g_repairWork == nullptr) g_repairWork = new (std::nothrow) UInt8[kRepairWorkSize];
        if (g_repairWork == nullptr) {
            put("Memory Insufficient.\r\n");
            return 0;
        }
        MMgrGlobal::ErrCd result = avi->BeginRepair(type, g_repairWork, kRepairWorkSize);
        if (result != MMgrGlobal::ER_OK) {
            // The manager refused the buffer, and no EndRepair is expected to follow, so it is
            // released here.
            free_repair_work();
            return failed(name, result);
        }
        // The buffer is deliberately not released on this path: the manager was given its address
        // and the Repair that follows relies on it.
        return completion(name);
    }
    if (is(name, "Repair")) {
        const UInt8 steps[4] = {1, 2, 3, 4};
        MMgrGlobal::ErrCd result = avi->Repair(type, steps);
        return result != MMgrGlobal::ER_OK ? failed(name, result) : completion(name);
    }
    // EndRepair is the one word of this handler left at this point, so it needs no test. A further
    // repair word in kCommands would need its own branch above.
    MMgrGlobal::ErrCd result = avi->EndRepair(type);
    // The completion is awaited before the buffer is released, because the manager may use the
    // memory until its end has completed. The result is kept in done so that the release can come
    // between the wait and the return.
    int done = result != MMgrGlobal::ER_OK ? failed(name, result) : completion(name);
    free_repair_work();
    return done;
}

// The current manager when it is one of the AV index, else null.
AviMMgr* current_avi(MMgrIf* mmgrIf) {
    MMgr* mmgr = mmgrIf->GetMMgr();
    return mmgr != nullptr && mmgr->GetMMgrType() == 2 ? static_cast<AviMMgr*>(mmgr) : nullptr;
}

// A word that is not one of the command's: its usage text; 0.
int usage(const char* text) {
    put(text);
    return 0;
}

// "Power" and "Usb": the interfaces of this manager kind offer no power or USB entry.
int power_usb(long argc, char** argv) {
    echo(argc, argv);
    bool power = is(argv[0], "Power");
    if (argc < 2) return few(power ? "Power <On/Off>  " : "Usb <On/Off>");
    bool on = is(argv[1], "ON");
    if (!on && !is(argv[1], "OFF")) return usage(power ? "Power <On/Off>\r\n" : "Usb <On/Off>\r\n");
    const char* operation = power ? (on ? "PowerOn" : "PowerOff") : (on ? "USBEntry" : "USBExit");
    // With no current manager this reports an invalid parameter; with one, the next line reports
    // the operation as disabled. The two messages thus tell a missing manager from an operation
    // not offered.
    MMGR_CONSOLE_IF(operation);
    return failed(operation, MPR::ER_DISABLED);
}

// "Remount": the manager's unmount and mount of its medium, on this thread; no wait.
int remount(long argc, char** argv) {
    echo(argc, argv);
    MMGR_CONSOLE_IF("Remount");
    MMgr* mmgr = mmgrIf->GetMMgr();
    // Remount is called on the base class, so there is no type test as in the AV index commands.
    // An interface without a manager is reported as disabled.
    MMgrGlobal::ErrCd result = mmgr != nullptr ? mmgr->Remount() : MMgrGlobal::ER_DISABLED;
    return result != MMgrGlobal::ER_OK ? failed("Remount", result) : 1;
}

// "GetMovieAttributeInfo" and "GetAvcHdContentDetailInfo": a movie of the original list by
// its group and content id; its completion.
int movie_info(long argc, char** argv) {
    echo(argc, argv);
    bool detail = is(argv[0], "GetAvcHdContentDetailInfo");
    const char* name = detail ? "GetAvcHdContentDetailInfo" : "GetMovieAttributeInfo";
    if (argc < 3) {
        return few(detail ? "GetAvcHdContentDetailInfo <groupId> <contentId>"
                          : "GetMovieAttributeInfo <groupId> <contentId>");
    }
    MMGR_CONSOLE_IF(name);
    // "GetMovieAttributeInfo 1 5" gives {0, 1, 5}: the leading 0 is the original list, as ORG in
    // list_type, followed by group and content.
    const MPR::EntryId entry = {0, MprUtil_DecToInt(argv[1]), MprUtil_DecToInt(argv[2])};
    return request(name, detail ? mmgrIf->GetAvcHdContentDetailInfo(entry) : mmgrIf->GetMovieAttributeInfo(entry));
}

// The list type of a word: "ORG" 0, "PL" 1, "HL" 2, "REPAIR" 3, else UINT32_MAX.
UInt32 list_type(const char* word) {
    static const char* const kLists[] = {"ORG", "PL", "HL", "REPAIR"};
    for (UInt32 i = 0; i < 4; ++i) {
        if (is(word, kLists[i])) return i;
    }
    return 0xFFFFFFFF;
}

// "ContentsCount", "Duration" and "Gps": the AVCHD movies' counts, durations and GPS
// records, which the interfaces of this manager kind do not offer.
int movie_query(long argc, char** argv) {
    echo(argc, argv);
    if (is(argv[0], "ContentsCount")) {
        if (argc < 2) return few("ContentsCount <DVD/AVCHD/M2PS/STILL>");
        if (!is(argv[1], "AVCHD")) return usage("ContentsCount <AVCHD>\r\n");
        MMGR_CONSOLE_IF("GetMovieContentsCount");
        return failed("GetMovieContentsCount", MPR::ER_DISABLED);
    }
    if (is(argv[0], "Duration")) {
        if (argc < 5) return few("Duration <DVD/AVCHD/M2PS> <ORG/PL> <groupId> <contentId>");
        if (!is(argv[1], "AVCHD") || list_type(argv[2]) == 0xFFFFFFFF) {
            return usage("Duration <AVCHD> <ORG/PL> <groupId> <contentId>\r\n");
        }
        MMGR_CONSOLE_IF("GetMovieContentDuration");
        return failed("GetMovieContentDuration", MPR::ER_DISABLED);
    }
    if (argc < 6) return few("Gps <AVCHD/M2PS> <ORG/PL> <groupId> <contentId> <count> [<Cancel(msec)>]");
    if (!is(argv[1], "AVCHD") || list_type(argv[2]) == 0xFFFFFFFF) {
        return usage("Gps <AVCHD> <ORG/PL> <groupId> <contentId> <count> [<cancel(msec)>]\r\n");
    }
    MMGR_CONSOLE_IF("GetGpsBasicInfo");
    return failed("GetGpsBasicInfo", MPR::ER_DISABLED);
}

// "SetMovieRecMode", "ClearMovieRecMode" and "GetWriteAlignmentSize": the manager's movie
// recording support, on this thread; no wait.
int rec_mode(long argc, char** argv) {
    echo(argc, argv);
    // The name is settled once and then used both for choosing the call and in the error line.
    // What is neither of the first two words counts as GetWriteAlignmentSize.
    const char* name = is(argv[0], "SetMovieRecMode")     ? "SetMovieRecMode"
                       : is(argv[0], "ClearMovieRecMode") ? "ClearMovieRecMode"
                                                          : "GetWriteAlignmentSize";
    MMGR_CONSOLE_IF(name);
    AviMMgr* avi = current_avi(mmgrIf);
    if (avi == nullptr) return failed(name, MPR::ER_DISABLED);
    if (is(name, "GetWriteAlignmentSize")) {
        UInt32 size = 0;
        bool valid = false;
        avi->GetWriteAlignmentSize(&size, &valid);
        return 1;
    }
    MMgrGlobal::ErrCd result = is(name, "SetMovieRecMode") ? avi->SetMovieRecMode() : avi->ClearMovieRecMode();
    return result != MMgrGlobal::ER_OK ? failed(name, result) : 1;
}

#undef MMGR_CONSOLE_IF

// ---- "CTRL" ------------------------------------------------------------------------------------

int ctrl_info(long, char**) {
    MMgrCtrl::PrintInfo();
    return 1;
}

// Suspend is a matter of the controller and needs no current manager. Its completion reaches this
// wait because hook has pointed the controller at the interfaces' callback point.
int ctrl_suspend(long argc, char** argv) {
    echo(argc, argv);
    MMgrGlobal::ErrCd result = MMgrCtrl::Suspend();
    if (result != MMgrGlobal::ER_OK) {
        putf("Suspend [%s]\r\n", MMgr_Mcmd::GetErrName(result));
        return 0;
    }
    if (argc > 1 && MprUtil_DecToInt(argv[1]) != 0) {
        MprUtil_SleepMilli(static_cast<int>(MprUtil_DecToInt(argv[1])));
        put("CancelSuspend\r\n");
        MMgrCtrl::CancelSuspend();
    }
    // ER_OK is passed because the controller's answer has been tested above; this call is made for
    // the wait and the result line.
    return request("Suspend", MPR::ER_OK);
}

int ctrl_resume(long argc, char** argv) {
    echo(argc, argv);
    if (argc < 2 || (!is(argv[1], "TRUE") && !is(argv[1], "FALSE"))) {
        put("Resume <bDrivePowerOff : true/false>\r\n");
        return 0;
    }
    MMgrGlobal::ErrCd result = MMgrCtrl::Resume(true);
    if (result != MMgrGlobal::ER_OK) {
        putf("Resume [%s]\r\n", MMgr_Mcmd::GetErrName(result));
        return 0;
    }
    return request("Resume", MPR::ER_OK);
}

// The managers a controller command works on: the one of the id given, else all.
UInt32 managers_of(long argc, char** argv, MMgr* list[MMgr::kMaxMMgr]) {
    UInt32 count = 0;
    for (UInt32 i = 0; i < MMgr::kMaxMMgr; ++i) {
        MMgrIf* mmgrIf = nullptr;
        if (argc > 1 && i != MprUtil_DecToInt(argv[1])) continue;
        if (MMgr::GetMMgrIf(i, &mmgrIf) && mmgrIf->GetMMgr() != nullptr) list[count++] = mmgrIf->GetMMgr();
    }
    return count;
}

int ctrl_remount(long argc, char** argv) {
    echo(argc, argv);
    MMgr* list[MMgr::kMaxMMgr] = {};
    UInt32 count = managers_of(argc, argv, list);
    if (argc > 1 && count == 0) {
        put("Remount [MMgrId] Invalid MMgrId\r\n");
        return 0;
    }
    // As large as list, so that there is room for one entry per manager whatever count comes out.
    MMgrCtrl::RemountInfo info[MMgr::kMaxMMgr] = {};
    MMgrGlobal::ErrCd result = MMgrCtrl::Remount(count, list, info);
    if (result != MMgrGlobal::ER_OK) return failed("Remount", result);
    return 1;
}

// ExecSubCmd is given no row count, so the row of null pointers has to stay last.
const MonCmdTbl kCtrlCommands[] = {
    {"Info", &ctrl_info, "Info"},
    {"Suspend", &ctrl_suspend, "Suspend [<Cancel(msec)>]"},
    {"Resume", &ctrl_resume, "Resume <bDrivePowerOff : true/false>"},
    {"Remount", &ctrl_remount, "Remount [<MMgrId>]"},
    {nullptr, nullptr, nullptr},
};

// Drops the word CTRL, as MMgr has dropped MMGR before: from "MMGR CTRL Suspend 100" the handler
// sees "Suspend" as argv[0] and "100" as argv[1].
int ctrl(long argc, char** argv) { return MonLib::ExecSubCmd(kCtrlCommands, argc - 1, argv + 1); }

// ---- "Debug" -----------------------------------------------------------------------------------

int debug_gps(long argc, char** argv) {
    echo(argc, argv);
    // Without a word, or with one that is neither ON nor OFF, the setting stays as it is and
    // nothing but the echo is printed.
    if (argc > 1 && is(argv[1], "ON")) {
        MMgr_Mcmd::m_bGps = true;
        put(" GPS ON\r\n");
    } else if (argc > 1 && is(argv[1], "OFF")) {
        MMgr_Mcmd::m_bGps = false;
        put(" GPS OFF\r\n");
    }
    return 1;
}

int debug_lock(long argc, char** argv) {
    echo(argc, argv);
    if (argc < 2 || (!is(argv[1], "TRUE") && !is(argv[1], "FALSE"))) {
        put("Usage: Lock <true/false>\r\nError Invalid Parameter\r\n");
        return 0;
    }
    // The managers keep no lock a console could take and give back.
    putf(" Error = [%s]\r\n", MMgr_Mcmd::GetErrName(MMgrGlobal::ER_DISABLED));
    return 0;
}

int debug_manage(long argc, char** argv) {
    echo(argc, argv);
    MMgrIf* mmgrIf = current();
    if (mmgrIf == nullptr) return failed("SetContentsManageType", MPR::ER_INVALID_PARAM);
    if (argc < 2 || (!is(argv[1], "ALL") && !is(argv[1], "MOVIE"))) return few("SetContentsManageType <ALL/MOVIE>");
    MPR::ErrCd result =
        mmgrIf->SetContentsManageType(static_cast<MPR::ManageType>(is(argv[1], "MOVIE") ? 1 : 0));
    return result == MPR::ER_OK ? 1 : failed("SetContentsManageType", result);
}

// Entering and leaving differ in the controller call and the texts, so both run through here with
// a flag. An id that matches no manager ends before the controller is called.
int debug_recovery(long argc, char** argv, bool enter) {
    echo(argc, argv);
    MMgr* list[MMgr::kMaxMMgr] = {};
    UInt32 count = managers_of(argc, argv, list);
    if (argc > 1 && count == 0) {
        put(enter ? "Usage: EnterRecovery [MMgrId]\r\nError Invalid MMgrId\r\n"
                  : "Usage: ExitRecovery [MMgrId]\r\nError Invalid MMgrId\r\n");
        return 0;
    }
    MMgrGlobal::ErrCd result = enter ? MMgrCtrl::EnterRecovery(count, list) : MMgrCtrl::ExitRecovery(count, list);
    return result == MMgrGlobal::ER_OK ? 1 : failed(enter ? "EnterRecovery" : "ExitRecovery", result);
}

// The command table holds functions of argc and argv alone, so these two small functions supply
// the direction.
int debug_enter(long argc, char** argv) { return debug_recovery(argc, argv, true); }
int debug_exit(long argc, char** argv) { return debug_recovery(argc, argv, false); }

int debug_change_prefix(long argc, char** argv) {
    echo(argc, argv);
    if (argc < 2) return few("ChangePrefix <path>");
    MMgrIf* mmgrIf = current();
    // current_avi reads through its argument, so the null test for the current interface has to be
    // made here.
    AviMMgr* avi = mmgrIf != nullptr ? current_avi(mmgrIf) : nullptr;
    if (avi == nullptr) return failed("ChangePrefix", MPR::ER_DISABLED);
    char changed[256] = {};
    // The size goes along with the buffer so that the manager knows its limit. The buffer is
    // printed after a successful result only.
    MMgrGlobal::ErrCd result = avi->ChangePrefix(changed, argv[1], sizeof changed);
    if (result != MMgrGlobal::ER_OK) return failed("ChangePrefix", result);
    put("after:");
    put(changed);
    MonLib::PutCrLf();
    return 1;
}

int debug_rec_status(long argc, char** argv) {
    echo(argc, argv);
    MMgrIf* mmgrIf = current();
    AviMMgr* avi = mmgrIf != nullptr ? current_avi(mmgrIf) : nullptr;
    if (avi == nullptr) return failed("GetRecMovieStatus", MPR::ER_DISABLED);
    put(avi->GetRecMovieStatus() ? "GetRecMovieStatus : OK\r\n" : "GetRecMovieStatus : NG\r\n");
    return 1;
}

const MonCmdTbl kDebugCommands[] = {
    {"PrintGps", &debug_gps, "PrintGps <ON/OFF>"},
    {"SetContentsManageType", &debug_manage, "SetContentsManageType <ALL/MOVIE>"},
    {"EnterRecovery", &debug_enter, "EnterRecovery [<MMgrId>]"},
    {"ExitRecovery", &debug_exit, "ExitRecovery [<MMgrId>]"},
    {"Lock", &debug_lock, "Lock <true/false>"},
    {"Cancel", &nothing, "Cancel"},
    {"ChangePrefix", &debug_change_prefix, "ChangePrefix <path>"},
    {"GetRecMovieStatus", &debug_rec_status, "GetRecMovieStatus"},
    {nullptr, nullptr, nullptr},
};

int debug(long argc, char** argv) { return MonLib::ExecSubCmd(kDebugCommands, argc - 1, argv + 1); }

// Several words share a handler, which tells them apart by argv[0], so the spelling here has to
// match the one the handler compares with. The null row at the end closes the table.
const MonCmdTbl kCommands[] = {
    {"ls", &ls, "ls "},
    {"ch", &ch, "ch <id>"},
    {"Info", &info, "Info"},
    {"Log", &log, "Log <ALL or ID>"},
    {"Err", &err, "Err <ErrCode>"},
    {"Cre", &cre, "Cre <MMgrType> <DeviceType> <DeviceName> <Prefix> <MMgrId> <AVI Manage>"},
    {"Des", &des, "Des <id>"},
    {"Mount", &mount, "Mount [<Cancel(msec)>]"},
    {"Unmount", &plain_request,
     "Unmount [<DvdBurn : true/false>] [<ModelConfig : true/false>] [<MusicInd : true/false>]"},
    {"NotifyPullOutMedia", &plain_request, "NotifyPullOutMedia"},
    {"Load", &plain_request, "Load"},
    {"Unload", &plain_request, "Unload"},
    {"Format", &format, "Format <VR/VF/PVR/HD> [<NORMAL/WIDE>] or <FULL/QUICK> [<Cancel(msec)>]"},
    {"FormatForUtility", &format, "FormatForUtility <FULL/QUICK>"},
    {"Power", &power_usb, "Power <On/Off>  "},
    {"Usb", &power_usb, "Usb <On/Off>"},
    {"Remount", &remount, "Remount"},
    {"Salvage", &salvage, "Salvage"},
    {"Restore", &salvage, "Restore"},
    {"Recovery", &recovery, "Recovery"},
    {"ReconstructionExec", &reconstruction, "ReconstructionExec"},
    {"GetRepairInfo", &repair, "GetRepairInfo <AVINDEX/AVCHD_NEW/AVCHD/M2PS/STILL> [<Cancel(msec)>]"},
    {"GetRepairTime", &repair, "GetRepairTime <AVINDEX/AVCHD_NEW/AVCHD/M2PS/STILL>"},
    {"BeginRepair", &repair, "BeginRepair <AVINDEX/AVCHD_NEW/AVCHD/M2PS/STILL>"},
    {"Repair", &repair, "Repair <AVINDEX/AVCHD_NEW/AVCHD/M2PS/STILL>"},
    {"EndRepair", &repair, "EndRepair <AVINDEX/AVCHD_NEW/AVCHD/M2PS/STILL>"},
    {"IsNeedSalvageReset", &salvage_reset, "IsNeedSalvageReset"},
    {"GetRestoreStatusList", &nothing, "GetRestoreStatusList"},
    {"DisposeRestoreStatus", &nothing, "DisposeRestoreStatus"},
    {"Media", &query, "Media [<DVD/AVCHD/M2PS/STILL>]"},
    {"Inh", &query, "Inh [<DVD/AVCHD/M2PS/STILL>]"},
    {"Remain", &query, "Remain [<DVD/AVCHD/M2PS/STILL>]"},
    {"GetFormatTime", &format_time, "GetFormatTime <VR/VF/PVR/HD> or <FULL/QUICK>"},
    {"GetMovieAttributeInfo", &movie_info, "GetMovieAttributeInfo <groupId> <contentId>"},
    {"GetAvcHdContentDetailInfo", &movie_info, "GetAvcHdContentDetailInfo <groupId> <contentId>"},
    {"ContentsCount", &movie_query, "ContentsCount <DVD/AVCHD/M2PS/STILL>"},
    {"Duration", &movie_query, "Duration <DVD/AVCHD/M2PS> <ORG/PL> <groupId> <contentId>"},
    {"Gps", &movie_query, "Gps <AVCHD/M2PS> <ORG/PL> <groupId> <contentId> <count> [<Cancel(msec)>]"},
    {"SetMovieRecMode", &rec_mode, "SetMovieRecMode"},
    {"ClearMovieRecMode", &rec_mode, "ClearMovieRecMode"},
    {"GetWriteAlignmentSize", &rec_mode, "GetWriteAlignmentSize"},
    {"CTRL", &ctrl, "CTRL : Few argument(s)."},
    {"Debug", &debug, "Debug : Few argument(s)."},
    {nullptr, nullptr, nullptr},
};

}  // namespace mmgr_console

void MMgr_Mcmd::RegisterCommand() {
    static bool s_added = false;
    // The flag keeps AddCmd's success, not the mere attempt: after a failure the next call tries
    // again, and after a success further calls do nothing.
    if (!s_added) s_added = MonLib::AddCmd("MMGR", &MMgr_Mcmd::MMgr, "Media Manager Monitor Command") != 0;
}

int MMgr_Mcmd::MMgr(long argc, char** argv) {
    MonLib::PutStr(argv[0]);
    MonLib::PutSpace();
    // Leaves before the hooks are set, since the bare command word runs no operation.
    if (argc < 2) {
        MonLib::PutCrLf();
        return 1;
    }
    const char* sub = argv[1];
    // These four print lists and states, so error and debug output is switched off while they run
    // to keep their text readable.
    bool quiet = mmgr_console::is(sub, "ls") || mmgr_console::is(sub, "ch") || mmgr_console::is(sub, "Info") ||
                 mmgr_console::is(sub, "Log");
    // All three are saved here, but m_bErr and m_bDbg are written back just for the quiet words,
    // the one case in which they are changed below.
    bool errBack = m_bErr, dbgBack = m_bDbg, cbBack = m_bCb;
    if (quiet) m_bErr = m_bDbg = false;
    m_bCb = true;
    // From here to unhook there must be no return, or the managers would keep reporting to the
    // console after the command. This is why the result is stored and returned at the end.
    mmgr_console::hook();
    int result = MonLib::ExecSubCmd(mmgr_console::kCommands, argc - 1, argv + 1);
    mmgr_console::unhook();
    m_bCb = cbBack;
    if (quiet) {
        m_bErr = errBack;
        m_bDbg = dbgBack;
    }
    return result;
}

// Waits in slices of 100 ms, 600 of them for the 60 second limit. For 0xFFFFFFFF it returns 0 at
// the first event of whatever id; for a particular id it returns the first word of the record, or
// 0 if the record is shorter than 4 bytes. 8 means the timeout or another event.
UInt32 MMgr_Mcmd::WaitCallback(UInt32 eventId) {
    for (int waited = 0; waited < mmgr_console::kWaitLimitMs; waited += 100) {
        if (mmgr_console::event().Wait(100) == 0) continue;
        const mmgr_console::Caught& caught = mmgr_console::g_caught;
        if (eventId == 0xFFFFFFFF) return 0;
        if (caught.eventId != eventId) {
            MonLib::PutStr("WaitCallback : Invalid eventID\r\n");
            return 8;
        }
        UInt32 first = 0;
        if (caught.size >= 4) std::memcpy(&first, caught.data, 4);
        return first;
    }
    MonLib::PutStr("WaitCallback : Timeout\r\n");
    return 8;
}

UInt32 MMgr_Mcmd::LocalCallbackPoint(unsigned long, unsigned long eventId, void* data, unsigned long size, void*) {
    mmgr_console::Caught& caught = mmgr_console::g_caught;
    // The fields are filled before the event is set at the end, because the waiting console reads
    // them as soon as it wakes.
    caught.eventId = static_cast<UInt32>(eventId);
    caught.size = static_cast<UInt32>(size);
    // Copies no more than the 512 bytes of the array while size keeps the full length: a 600-byte
    // record leaves 512 bytes and a size of 600.
    if (data != nullptr) std::memcpy(caught.data, data, size < sizeof caught.data ? size : sizeof caught.data);
    // Told before the waiting console goes on, so that the line comes before its result.
    MonLib::PutStr("(Local Callback)\r\n");
    MonLib::PutCrLf();
    // WaitCallback takes 0 from the event as "nothing yet", so an event id of 0 is signalled as 1.
    // The true id stays in g_caught.eventId, which is what gets compared.
    mmgr_console::event().Set(static_cast<UInt32>(eventId) != 0 ? static_cast<UInt32>(eventId) : 1);
    return 0;
}
