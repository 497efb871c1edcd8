/*
 * Implements the "MSM" command of the monitor console and the debug print helpers of the media
 * state managers. Managers enter themselves in the registry mp_msmInfo when constructed, and
 * m_msmNum selects the entry that init, set and getinhinfo act on. Msm strips the command word and
 * hands the rest to the subcommand table, whose handlers reach a manager through the MsmIf
 * interface. Init has to run before the first manager is created, because it empties the registry.
 * The free functions at the end print through the debug and error controls, directly to the
 * monitor, or into the log.
 */
#include "mpr/core/msm/msm_mcmd.h"

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/mpr_util_str.h"

MsmMonCtrl::~MsmMonCtrl() = default;

// Plain pointers, not owned: a manager puts itself in and takes itself out, and nothing here
// deletes one. Every entry may be null.
MsmIf* MsmMcmd::mp_msmInfo[kInstanceNum] = {};
// May point at an empty slot, so each use of the current entry needs a null check.
UInt8 MsmMcmd::m_msmNum = 0;
MsmMonCtrl MsmMcmd::m_dbgMCtrl("MSM", false);
MsmMonCtrl MsmMcmd::m_errMCtrl("MSM", false);
MsmMonCtrl MsmMcmd::m_logMCtrl("MSM", false);
MsmMonCtrl MsmMcmd::m_mcmdMCtrl("MSM", true);
MsmMonCtrl MsmMcmd::m_fncMCtrl("MSM", false);
// Has to stay below the controls it refers to: statics in one file are initialised in the order of
// their definition, and each row asks a control for its enable flag. The null row closes the
// table, so six entries hold five filters.
MonFltTbl MsmMcmd::m_MsmFilter[6] = {
    {"Debug", MsmMcmd::m_dbgMCtrl.GetEnableFlag()}, {"Error", MsmMcmd::m_errMCtrl.GetEnableFlag()},
    {"Log", MsmMcmd::m_logMCtrl.GetEnableFlag()},   {"MCmd", MsmMcmd::m_mcmdMCtrl.GetEnableFlag()},
    {"Func", MsmMcmd::m_fncMCtrl.GetEnableFlag()},  {nullptr, nullptr},
};

// Nine commands and a closing null row; the array size here and in the class has to grow with a
// new command.
const MonCmdTbl MsmMcmd::m_cmdSubTableMsm[10] = {
    {"ls", &MsmMcmd::Ls, "List: msm ls"},
    {"ch", &MsmMcmd::Ch, "MSMChange: msm ch <idx>"},
    {"INIT", &MsmMcmd::InitClass, "InitClass: msm init"},
    {"GET", &MsmMcmd::Get, "GetMSMInfo: msm get"},
    {"GETINHSTAT", &MsmMcmd::GetInhStat, "GetInhStatus: msm getinhstat"},
    {"GETINHFACT", &MsmMcmd::Nothing, "GetInhFactorInfo: msm getinhfact"},
    {"GETINHFACTHI", &MsmMcmd::Nothing, "GetInhFactorHI: msm getinhfacthi"},
    {"SET", &MsmMcmd::Set, "SetParam: msm set <func> <param>"},
    {"GETINHINFO", &MsmMcmd::GetInhInfo, "GetInhInfo: msm getinhinfo"},
    {nullptr, nullptr, nullptr},
};

// Printed line by line until the null entry, which therefore must stay last. The keywords repeat
// those of MSM_INPUT_LIST by hand, so a renamed or new input needs a change here too.
const char* const MsmMcmd::m_MsgTbl_MsmAvi[] = {
    "[supported by MsmAvi] ----   \r\n",
    "msm set <func>  \r\n",
    " <func>       <operation>\r\n",
    "  Initialize   msm set initialize       \r\n",
    "\r\n",
    "msm set <func> <value> \r\n",
    "msm set <func> <bool_flag:1 set, 0: clear> \r\n",
    " <func>       <operation>\r\n",
    "  DeviceType          msm set Device <0:UNKNOWN 1:DVD 2:HDD 3:VX 4:SSD 5:NAND VFS 6:FLASH 7:USB_EXTERNAL_DVD 8:ROM>\r\n",
    "  MediaType           msm set Media <0:NO_MEDIA 12:HDD 13:VX 14:VX_PRO 15:VX_UNKNOWN 16:VX_FAKE 17:VFS 18:FLASH 19:SSD 20:VX_XC 255:UNSUPPORTED>\r\n",
    "  FsType              msm set FsType <0:STDFS 1:FAT ... 13:PLFS>\r\n",
    "  WriteProtect        msm set Protect <0:NONE 1:SOFTWARE 0x800:NO_WRITE_PERMISSION 0x20000:BAD_BLOCK 0x40000:MEDIA 0x80000:OTHER>\r\n",
    "  TvSystemPAL         msm set TvSystemPAL <1:PAL 0:NTSC>\r\n",
    "  HDTvSystem          msm set HDTvSystem <0:NTSC 1:PAL 2:NONE 3:HYBRID>\r\n",
    "  SDTvSystem          msm set SDTvSystem <0:NTSC 1:PAL 2:NONE 3:HYBRID>\r\n",
    "  FsMount             msm set FSMount <1:MOUNTED 0:NOT_MOUNTED>\r\n",
    "  AvcHdLoad           msm set HDLoad <1:LOADED 0:NOT_LOADED>\r\n",
    "  M2psLoad            msm set M2psLoad <1:LOADED 0:NOT_LOADED>\r\n",
    "  DcfLoad             msm set DCFLoad <1:LOADED 0:NOT_LOADED>\r\n",
    "  AviLoad             msm set AVILoad <1:LOADED 0:NOT_LOADED>\r\n",
    "  AviStillManage      msm set AVIStill <1:YES 0:NO>\r\n",
    "  AviMovieManage      msm set AVIMovie <1:YES 0:NO>\r\n",
    "  AviRestore          msm set AVIRestore <1:NEED 0:NONE>\r\n",
    "  HdAviRepair         msm set HdAviRepair <1:NEED 0:NONE>\r\n",
    "  Salvage             msm set Salvage <1:NEED 0:NONE>\r\n",
    "  Reconstruct         msm set Reconstruct <1:NEED 0:NONE>\r\n",
    "  RestartReconstruct  msm set RestartReconstruct <1:NEED 0:NONE>\r\n",
    "  DubbingState        msm set DubbingState <0:NONE 1:DESTINATION 2:SOURCE>\r\n",
    "  SalvageReset        msm set SalvageReset <1:SET 0:CLEAR>\r\n",
    "\r\n",
    "\r\n",
    nullptr,
};

namespace {

void msm_put(const char* text) { MonLib::PutStr(text); }
void msm_crlf() { MonLib::PutCrLf(); }
void msm_hex8(UInt32 v) { MonLib::PutHex(8, v); }

// A table row for values with gaps, where indexing an array by the value would not work.
struct MsmNamed {
    UInt32 value;
    const char* text;
};

// Linear search in which the first match wins. The fallback is returned unchanged, so a caller may
// pass null to learn that a value has no name, as FactorName does.
const char* msm_lookup(const MsmNamed* table, UInt32 n, UInt32 value, const char* other) {
    for (UInt32 i = 0; i < n; ++i) {
        if (table[i].value == value) return table[i].text;
    }
    return other;
}

// A manager that cannot tell its type yields 0xFFFFFFFF. That is distinct from MSM_UNKNOWN (0) and
// fails the "type < 4" checks guarding the name arrays.
UInt32 msm_type_of(MsmIf* m) {
    UInt32 type = 0;
    if (m->GetMsmType(&type) != 0) return 0xFFFFFFFF;
    return type;
}

// Names the current index, so it suits only commands that work on m_msmNum.
void msm_not_created() {
    msm_put("MSM [");
    MonLib::PutDec(MsmMcmd::m_msmNum);
    msm_put("] ");
    msm_put("Instance Not Created ! \r\n");
    msm_crlf();
}

void msm_list() {
    // Indexed by the MsmType value, so the order must follow that enum.
    static const char* const kTypes[] = {" UNKNOWN  : ", " Dcf      : ", " Disc     : ", " Avi      : "};
    static const MsmNamed kDevices[] = {{1, "DVD      : "}, {2, "HDD      : "}, {3, "VexaCard : "},
                                         {4, "SSD      : "}, {5, "NAND VFS : "}, {6, "FLASH    : "},
                                         {7, "USB_EXTERNAL_DVD: "}, {8, "IntROM   : "}};
    msm_put(" ID : CurMSM : MsmType  :DeviceType:\r\n");
    // Walks all slots, empty ones included, so the printed ID is the index that "msm ch" expects.
    for (UInt32 i = 0; i < MsmMcmd::kInstanceNum; ++i) {
        msm_put(" ");
        MonLib::PutDec(i);
        msm_put("  :");
        msm_put(i == MsmMcmd::m_msmNum ? "  --->  :" : "        :");
        MsmIf* m = MsmMcmd::mp_msmInfo[i];
        // An empty slot gets a placeholder row; the continue keeps the calls below from using a
        // null pointer.
        if (m == nullptr) {
            msm_put(" -------  : ------- : \r\n");
            continue;
        }
        UInt32 type = msm_type_of(m);
        msm_put(type < 4 ? kTypes[type] : " ???????  : ");
        // The count 8 must match the number of rows in kDevices. Device 0 has no row and prints as
        // UNKNOWN.
        msm_put(msm_lookup(kDevices, 8, m->GetDeviceType(), "UNKNOWN  : "));
        msm_crlf();
    }
    msm_crlf();
}

void msm_ch_usage() {
    msm_put("msm ch <idx> \r\n");
    msm_put(" <idx>\r\n");
    msm_put("  0 : select MSM Instance created 1st     \r\n");
    msm_put("  1 : select MSM Instance created 2nd ... \r\n");
    msm_crlf();
}

// Indexed by TV system 0 to 3; anything larger falls back to the INVALID text instead of reading
// past the array.
const char* msm_tv_text(UInt32 v) {
    static const char* const kTexts[] = {"TV_SYSTEM_NTSC    :", "TV_SYSTEM_PAL     :", "TV_SYSTEM_NONE    :",
                                         "TV_SYSTEM_HYBRID  :"};
    return v < 4 ? kTexts[v] : "TV_SYSTEM_INVALID :";
}

// Prints the decoded text and then the raw number, so an unexpected value stays visible beside its
// name.
void msm_line(const char* label, const char* text, UInt32 value) {
    msm_put(label);
    msm_put(text);
    MonLib::PutDec(value);
    msm_crlf();
}

// Prints in two stages: type, device, media, file system and write protection for any manager,
// then the remaining inputs for an MSM_AVI manager alone.
void msm_show_entry(UInt32 i) {
    // These texts bring their own line end, unlike the list table, so the fallback passed to the
    // lookup has to end in one too.
    static const MsmNamed kDeviceNames[] = {{1, "DVD\r\n"}, {2, "HDD\r\n"}, {3, "VX\r\n"},
                                             {4, "SSD\r\n"}, {5, "VFS\r\n"}, {6, "FLASH\r\n"},
                                             {7, "USB_EXTERNAL_DVD\r\n"}, {8, "ROM\r\n"}};
    static const MsmNamed kMediaNames[] = {
        {0, "NO_MEDIA\r\n"}, {1, "DVD_ROM\r\n"}, {2, "DVD_R\r\n"},      {3, "DVD_RDL\r\n"},    {4, "DVD_RW\r\n"},
        {5, "DVD_PR\r\n"},   {6, "DVD_PRDL\r\n"}, {7, "DVD_PRW\r\n"},   {8, "DVD_RAM\r\n"},    {12, "HDD\r\n"},
        {13, "VX\r\n"},      {14, "VX_PRO\r\n"},  {15, "VX_UNKNOWN\r\n"}, {16, "VX_FAKE\r\n"}, {17, "VFS\r\n"},
        {18, "FLASH\r\n"},   {19, "SSD\r\n"},     {20, "VX_XC\r\n"},     {255, "UNSUPPORTED\r\n"}};
    // Indexed by file system number 0 to 13. Entry 1, FAT, is the one that MsmAvi accepts as a
    // supported medium.
    static const char* const kFsNames[] = {"STDFS\r\n",    "FAT\r\n",      "TMPVMGI 1.0\r\n", "TMPVMGI 1.1\r\n",
                                           "TMPVMGI 2.0\r\n", "TMPVMGI 2.1\r\n", "UDF 1.02\r\n",  "UDF 1.50\r\n",
                                           "UDF 2.00\r\n", "UDF 2.01\r\n",  "UDF 2.50\r\n",   "UDF 2.60\r\n",
                                           "BLANK\r\n",    "PLFS\r\n"};
    static const char* const kTypeNames[] = {" UNKNOWN ", " MsmDcf  ", " MsmDisc ", " MsmAvi  "};
    // Matched against the whole word, not bit by bit. A combination such as 0x20001 therefore has
    // no row and prints the fallback text followed by the hex value.
    static const MsmNamed kProtectNames[] = {{0, "NONE_WRITE_PROTECT:"},
                                             {1, "SOFTWARE_PROTECT  :"},
                                             {0x20000, "BAD_BLOCK_OVER_WRITE:"},
                                             {0x40000, "MEDIA_PROTECT     :"},
                                             {0x80000, "OTHER_PROTECT     :"}};
    msm_put("MSM Type [");
    MonLib::PutDec(i);
    msm_put("] -- :");
    MsmIf* m = MsmMcmd::mp_msmInfo[i];
    if (m == nullptr) {
        msm_put("MSM[");
        MonLib::PutDec(i);
        msm_put("] ");
        msm_put("Instance Not Created ! \r\n");
        msm_crlf();
        return;
    }
    UInt32 type = msm_type_of(m);
    msm_put(type < 4 ? kTypeNames[type] : " Default ");
    msm_put(i == MsmMcmd::m_msmNum ? " ----[current]---- " : " ----------------- ");
    msm_crlf();
    msm_put("MediaStatus(permission flags = 1: enable)");
    msm_crlf();
    msm_put("-- Media Info. ------------");
    msm_crlf();
    msm_put("   Device Type    :");
    msm_put(msm_lookup(kDeviceNames, 8, m->GetDeviceType(), "UNKNOWN\r\n"));
    msm_put("   Media Type     :");
    msm_put(msm_lookup(kMediaNames, sizeof(kMediaNames) / sizeof(kMediaNames[0]), m->GetMediaType(), "UNKNOWN\r\n"));
    msm_put("   FS Type        :");
    // Read as unsigned, so the unknown file system -1 arrives as 0xFFFFFFFF, fails the range check
    // and prints UNKNOWN.
    UInt32 fs = m->GetFsType();
    msm_put(fs < 14 ? kFsNames[fs] : "UNKNOWN\r\n");
    msm_crlf();
    UInt32 wp = m->GetWriteProtect();
    msm_put("-- Write Protect   :");
    msm_hex8(wp);
    msm_crlf();
    // Here each bit is tested by itself, so combinations show fully: 0x40001 turns on both the
    // SoftWare and the Media line.
    msm_put((wp & 0x1) ? "   SoftWare          : ON\r\n" : "   SoftWare          : OFF\r\n");
    msm_put((wp & 0x40000) ? "   Media             : ON\r\n" : "   Media             : OFF\r\n");
    msm_put((wp & 0x20000) ? "   BadBlockOver      : ON\r\n" : "   BadBlockOver      : OFF\r\n");
    msm_put((wp & 0x80000) ? "   Other/RootDirFull : ON\r\n" : "   Other/RootDirFull : OFF\r\n");
    msm_crlf();
    // Other kinds end here, since the lines below show inputs for which they may have only
    // interface defaults.
    if (type != MsmIf::MSM_AVI) return;
    UInt32 v;
    // Each value is fetched once into v, so the text and number on a line agree even if a setter
    // runs meanwhile. Different lines can still come from different moments, because every getter
    // is a separate call without the lock.
    v = m->GetSalvage();
    msm_line(" Is need Salvage ----- ", v ? "NEED_SALVAGE      :" : "NEEDLESS_SALVAGE  :", v);
    v = m->GetTvSystemPAL();
    msm_line(" Is TvSystem Pal ----- ", v ? "Set System is PAL :" : "Set System is NTSC:", v);
    v = m->GetHDTvSystem();
    msm_line(" HDTvSystemInfo ------ ", msm_tv_text(v), v);
    v = m->GetSDTvSystem();
    msm_line(" M2psTvSystemInfo ---- ", msm_tv_text(v), v);
    msm_put(" WriteProtect -------- ");
    msm_put(msm_lookup(kProtectNames, 5, wp, "BUG UNDEFINED_PROTECT:"));
    msm_hex8(wp);
    msm_crlf();
    v = m->GetFsMount();
    msm_line(" FsMount ------------- ", v ? "MOUNTED           :" : "ER_NOT_MOUNTED    :", v);
    v = m->GetAvcHdLoad();
    msm_line(" AvcHDIfoLoad -------- ", v ? "LOADED            :" : "ER_NOT_LOADED     :", v);
    v = m->GetM2psLoad();
    msm_line(" M2psIfoLoad --------- ", v ? "LOADED            :" : "ER_NOT_LOADED     :", v);
    v = m->GetDcfLoad();
    msm_line(" DcfLoad ------------- ", v ? "LOADED            :" : "ER_NOT_LOADED     :", v);
    v = m->GetAviLoad();
    msm_line(" AviLoad ------------- ", v ? "LOADED            :" : "ER_NOT_LOADED     :", v);
    v = m->GetAviStillManage();
    msm_line(" Is Avi StillManage -- ", v ? "YES               :" : "NO                :", v);
    v = m->GetAviMovieManage();
    msm_line(" Is Avi MovieManage -- ", v ? "YES               :" : "NO                :", v);
    v = m->GetSalvageReset();
    msm_line(" SalvageReset -------- ", v ? "SET FLAG          :" : "CLEARED           :", v);
    v = m->GetDubbingState();
    // Only 1 and 2 have names; every other value is shown as NONE with its number.
    msm_line(" DubbingState -------- ",
             v == 1 ? "DUBSTAT_DST       :" : v == 2 ? "DUBSTAT_SRC       :" : "DUBSTAT_NONE      :", v);
    v = m->GetReconstruct();
    msm_line(" IsNeedReconstruct ---   ", v ? "RECONSTRUCT_NEED:" : "RECONSTRUCT_NONE:", v);
    v = m->GetRestartReconstruct();
    msm_line(" NeedRestartReconstruct  ", v ? "SET FLAG        :" : "CLEARED         :", v);
    v = m->GetAviRestore();
    msm_line(" NeedRestore AVI -----   ", v ? "SET FLAG        :" : "CLEARED         :", v);
    v = m->GetHdAviRepair();
    msm_line(" NeedAvcHd AVI Repair -  ", v ? "SET FLAG        :" : "CLEARED         :", v);
    // For an MsmAvi on a device other than VX, this getter and the next two answer the fixed
    // values 0, 1 and 0, whatever is stored.
    v = m->GetVxFlag();
    msm_line(" VX                   -  ", v ? "NOT             :" : "YES             :", v);
    v = m->GetMediaAgreement();
    msm_line(" Media Agreement      -  ", v ? "Agreement       :" : "Not Agreement   :", v);
    v = m->GetAvcHdDirMove();
    msm_line(" Need AvcdHd Dir Move -  ", v ? "NEED_MOVE       :" : "NEEDLESS_MOVE   :", v);
    msm_crlf();
}

// Holds a pointer to a virtual member of MsmIf, so a call through it reaches the override of the
// selected manager.
struct MsmSetter {
    const char* keyword;
    void (MsmIf::*setter)(UInt32);
    bool flag;
};

// Turns a list row into a table row: X(FsMount, "FSMount", 1, 0u) gives {"FSMount",
// &MsmIf::SetFsMount, true}.
#define MSM_SETTER_ROW(name, keyword, flag, def) {keyword, &MsmIf::Set##name, (flag) != 0},
// Inputs without a console keyword are present with a null keyword, so a search has to skip them.
const MsmSetter kMsmSetters[] = {MSM_INPUT_LIST(MSM_SETTER_ROW)};
#undef MSM_SETTER_ROW

// Only the AVI type has a help text. Any other type, a disc manager included, gets the two error
// lines.
void msm_set_help(UInt32 type) {
    msm_put("[MSM]arg Invalid!\r\n");
    if (type == MsmIf::MSM_AVI) {
        for (UInt32 i = 0; MsmMcmd::m_MsgTbl_MsmAvi[i] != nullptr; ++i) msm_put(MsmMcmd::m_MsgTbl_MsmAvi[i]);
    } else {
        msm_put("## error! MSMType is UNKNOWN ##\r\n");
        msm_put("## error! help message str ##\r\n\r\n");
    }
    msm_crlf();
}

}  // namespace

void MsmMcmd::Init() {
    UInt8 level = 0;
    // The stored level is used only when the read returns 0; otherwise the controls keep their
    // current setting. The bits only switch controls on and never off. A level of 0x05, for
    // example, enables the command and log controls and leaves the other three alone.
    if (BackupLib::GetEepData(kLevelItem, 1, &level) == 0) {
        if (level & 0x01) m_mcmdMCtrl.SetEnable(true);
        if (level & 0x02) m_dbgMCtrl.SetEnable(true);
        if (level & 0x04) m_logMCtrl.SetEnable(true);
        if (level & 0x08) m_errMCtrl.SetEnable(true);
        if (level & 0x10) m_fncMCtrl.SetEnable(true);
    }
    MonLib::AddFilterGroup("MSM", m_MsmFilter);
    MonLib::AddCmd("MSM", &MsmMcmd::Msm, "MSM Monitor Command");
    // Forgets every entry, so a manager created before this point would vanish from the console
    // while still working.
    for (UInt32 i = 0; i < kInstanceNum; ++i) mp_msmInfo[i] = nullptr;
    m_msmNum = 0;
}

// Drops the command word, so handlers see the subcommand as argv[0]. "msm set Device 3" reaches
// Set with argc 3, "Device" in argv[1] and "3" in argv[2].
int MsmMcmd::Msm(long argc, char** argv) { return MonLib::ExecSubCmd(m_cmdSubTableMsm, argc - 1, argv + 1); }

// Expects a single bit; a combined mask finds no row. Null means that the bit has no name, and
// GetInhInfo then leaves it out of its list.
const char* MsmMcmd::FactorName(UInt32 bit) {
    static const MsmNamed kFactors[] = {
        {0x1, "INH_WRITEPROTECTED"},        {0x4, "INH_UNMATCH_TVSYSTEM"},
        {0x8, "INH_UNMATCH_REGIONCODE"},    {0x20, "INH_INVALID_FS_INFO"},
        {0x40, "INH_INVALID_MOVIE_INFO"},   {0x80, "INH_INVALID_STILL_INFO"},
        {0x200, "INH_FINALIZED"},           {0x400, "INH_NO_FINALIZE"},
        {0x800, "INH_NO_WRITE_PERMISSION"}, {0x20000, "INH_BAD_BLOCK_WRITE_PROTECT"},
        {0x40000, "INH_MEDIA_WRITE_PROTECT"}, {0x80000, "INH_OTHER_WRITE_PROTECT"},
        {0x200000, "INH_IMPOSSIBLE_TYPE"},  {0x1000000, "INH_PHOTO_MOVIE_EXIST"},
        {0x2000000, "INH_RECONST_NEED"},    {0x4000000, "INH_MOUNT_LOAD_FAILED"},
        {0x8000000, "INH_MISMATCH_DEFINITION"}, {0x10000000, "INH_MENU_EXIST"},
        {0x40000000, "INH_INVALID_AVI_INFO"}, {0x80000000, "INH_OTHER"},
    };
    return msm_lookup(kFactors, sizeof(kFactors) / sizeof(kFactors[0]), bit, nullptr);
}

// Like every handler of this table it returns 1, also after an error message.
int MsmMcmd::Ls(long, char**) {
    msm_list();
    return 1;
}

int MsmMcmd::Ch(long argc, char** argv) {
    if (argc < 2) {
        msm_put("[MSM]Err Ch Param err");
        msm_crlf();
        msm_ch_usage();
        return 1;
    }
    // The index is unsigned, so the one upper bound check below is enough before it is stored and
    // used on the registry.
    UInt32 idx = MprUtil_DecToInt(argv[1]);
    if (idx < kInstanceNum) {
        // An empty slot may be selected too; the list printed next shows it as such, and later
        // commands report the missing instance.
        m_msmNum = static_cast<UInt8>(idx);
        msm_list();
    } else {
        msm_put("[MSM]Err Ch Param err");
        msm_crlf();
        msm_list();
        msm_ch_usage();
    }
    return 1;
}

// Acts on a live manager: for MsmAvi the mount and load flags drop to 0, so most operations are
// inhibited until the inputs are set again.
int MsmMcmd::InitClass(long, char**) {
    MsmIf* m = mp_msmInfo[m_msmNum];
    if (m == nullptr) {
        msm_not_created();
        return 1;
    }
    msm_put("[MSM]Success!");
    msm_crlf();
    m->Initialize();
    return 1;
}

// Without an index every slot is shown, with one only that slot. The count includes the subcommand
// itself, so more than 2 means surplus arguments.
int MsmMcmd::Get(long argc, char** argv) {
    if (argc > 2) {
        msm_put("[MSM]Err arg.");
        msm_crlf();
        msm_put("[MSM]Invalid! \r\n");
        msm_crlf();
        return 1;
    }
    if (argc == 2) {
        UInt32 idx = MprUtil_DecToInt(argv[1]);
        if (idx < kInstanceNum) {
            msm_show_entry(idx);
            return 1;
        }
        // An index out of range is reported and then falls through to the full listing.
        msm_put("[MSM]Err instance id No.");
        msm_crlf();
    }
    for (UInt32 i = 0; i < kInstanceNum; ++i) msm_show_entry(i);
    return 1;
}

int MsmMcmd::GetInhStat(long, char**) {
    if (mp_msmInfo[m_msmNum] == nullptr) msm_not_created();
    return 1;
}

int MsmMcmd::Nothing(long, char**) { return 1; }

// Applies one input to the current manager by looking up the keyword in the table built from
// MSM_INPUT_LIST, so a new list row becomes settable without a change here.
int MsmMcmd::Set(long argc, char** argv) {
    MsmIf* m = mp_msmInfo[m_msmNum];
    if (m == nullptr) {
        msm_not_created();
        return 1;
    }
    UInt32 type = msm_type_of(m);
    // Other kinds, including a manager that cannot report its type, are left alone without a
    // message.
    if (type != MsmIf::MSM_DISC && type != MsmIf::MSM_AVI) return 1;
    // Initialize takes no value and is not part of the input list, hence the separate branch with
    // an argument count of 2.
    if (argc == 2 && MprUtil_StrCaseCmp(argv[1], "Initialize") == 0) {
        m->Initialize();
        return 1;
    }
    if (argc == 3) {
        for (const MsmSetter& row : kMsmSetters) {
            // The null test has to come first: rows without a keyword must not reach the string
            // compare.
            if (row.keyword == nullptr || MprUtil_StrCaseCmp(row.keyword, argv[1]) != 0) continue;
            UInt32 value = MprUtil_DecToInt(argv[2]);
            // Reduces a flag to 0 or 1 before the call. Without this a value of 256 would lose its
            // set state in MsmAvi::StoreFlag, which keeps only the low byte; here it becomes 1.
            if (row.flag) value = value != 0 ? 1 : 0;
            (m->*row.setter)(value);
            return 1;
        }
    }
    // Reached for an unknown keyword and for a wrong number of arguments, since each handled case
    // returns earlier.
    msm_set_help(type);
    return 1;
}

int MsmMcmd::GetInhInfo(long argc, char** argv) {
    (void)argv;
    if (argc > 1) {
        msm_put("[MSM]Invalid!");
        msm_crlf();
        return 1;
    }
    MsmIf* m = mp_msmInfo[m_msmNum];
    if (m == nullptr) {
        msm_not_created();
        return 1;
    }
    // The record is supported by the AVI manager; other kinds end without output.
    if (msm_type_of(m) != MsmIf::MSM_AVI) return 1;
    msm_put("MSM GetInhInfo -- 32bit pattern (0:cleared, other: set)");
    msm_crlf();
    msm_put("Inh members  ----  ");
    msm_crlf();
    MsmInhInfo info;
    // The result needs no check here, because for MsmAvi only a null record makes the call fail.
    m->GetInhInfo(&info);
    // Listed in display order, which differs from the order in MsmInhInfo. Each row names its
    // field, so a new word in the record has to be added here to be printed and counted.
    const struct {
        UInt32 value;
        const char* label;
    } rows[] = {
        {info.m2psMovieRecInh, " :m2psMovieRecInh"},
        {info.m2psMoviePlayInh, " :m2psMoviePlayInh"},
        {info.m2psMovieDeleteInh, " :m2psMovieDeleteInh"},
        {info.m2psMovieEraseInh, " :m2psMovieEraseInh"},
        {info.m2psMovieAddInh, " :m2psMovieAddInh"},
        {info.m2psMovieMoveInh, " :m2psMovieMoveInh"},
        {info.m2psMovieDivideInh, " :m2psMovieDivideInh"},
        {info.m2psMovieConnectInh, " :m2psMovieConnectInh"},
        {info.m2psMovieProtectInh, " :m2psMovieProtectInh"},
        {info.avcHdMovieRecInh, " :avcHdMovieRecInh"},
        {info.avcHdMoviePlayInh, " :avcHdMoviePlayInh"},
        {info.avcHdMovieDeleteInh, " :avcHdMovieDeleteInh_"},
        {info.avcHdMovieEraseInh, " :avcHdMovieEraseInh"},
        {info.avcHdMovieAddInh, " :avcHdMovieAddInh"},
        {info.avcHdMovieMoveInh, " :avcHdMovieMoveInh"},
        {info.avcHdMovieDivideInh, " :avcHdMovieDivideInh"},
        {info.avcHdMovieConnectInh, " :avcHdMovieConnectInh"},
        {info.avcHdMovieProtectInh, " :avcHdMovieProtectInh"},
        {info.stillRecInh, " :stillRecInh"},
        {info.stillPlayInh, " :stillPlayInh"},
        {info.stillDeleteInh, " :stillDeleteInh"},
        {info.stillProtectInh, " :stillProtectInh"},
        {info.formatInh, " :formatInh"},
        {info.avcHdMovieReconstructInh, " :avcHdMovieReconstructInh"},
        {info.aviRepairInh, " :aviRepairInh"},
    };
    // Gathers the factors of all operations. The summary below therefore says that a factor hits
    // at least one of them, not which one.
    UInt32 all = 0;
    for (const auto& r : rows) {
        msm_hex8(r.value);
        msm_put(r.label);
        msm_crlf();
        all |= r.value;
    }
    msm_crlf();
    msm_put("Inh factors  ----  ");
    msm_crlf();
    // A single word equal to INH_NOT_SUPPORTED is enough to get here, and decoding its 32 bits as
    // factors would be misleading.
    if (all == 0xFFFFFFFF) {
        msm_hex8(all);
        msm_put(" :INH NOT SUPPORTED ");
        msm_crlf();
    } else if (all == 0) {
        msm_hex8(all);
        msm_put(" :OK, No INH ");
        msm_crlf();
    } else {
        // Goes from the lowest bit up and skips bits without a name. For an MsmAvi just reset the
        // union is 0x402000E0, which prints 0x20, 0x40, 0x80, 0x200000 and 0x40000000.
        for (UInt32 b = 0; b < 32; ++b) {
            UInt32 bit = 1u << b;
            const char* name = FactorName(bit);
            if ((all & bit) == 0 || name == nullptr) continue;
            msm_hex8(bit);
            msm_put(" :");
            msm_put(name);
            msm_put("  ");
            msm_crlf();
        }
    }
    msm_crlf();
    return 1;
}

namespace {
// Starts a debug line with the tag and the given line number but does not end it, so each caller
// has to finish with one of the Ln functions.
void msm_dbg_head(UInt32 line) {
    MsmMcmd::m_dbgMCtrl.PutTag();
    MsmMcmd::m_dbgMCtrl.PutStr("[DEBUG](");
    MsmMcmd::m_dbgMCtrl.PutDec(line);
    MsmMcmd::m_dbgMCtrl.PutStr(")");
}
}  // namespace

void MsmDbgFlag(const char* text, bool flag, UInt32 line) {
    msm_dbg_head(line);
    MsmMcmd::m_dbgMCtrl.PutStr(text);
    MsmMcmd::m_dbgMCtrl.PutStrLn(flag ? " :TRUE" : " :FALSE");
}

void MsmDbgStr(const char* text, UInt32 line) {
    msm_dbg_head(line);
    MsmMcmd::m_dbgMCtrl.PutStrLn(text);
}

void MsmDbgDec(const char* text, UInt32 value, UInt32 line) {
    msm_dbg_head(line);
    MsmMcmd::m_dbgMCtrl.PutStr(text);
    MsmMcmd::m_dbgMCtrl.PutStr(" :");
    MsmMcmd::m_dbgMCtrl.PutDecLn(value);
}

// Asks for eight digits, the full width of a 32-bit value.
void MsmDbgHex(const char* text, UInt32 value, UInt32 line) {
    msm_dbg_head(line);
    MsmMcmd::m_dbgMCtrl.PutStr(text);
    MsmMcmd::m_dbgMCtrl.PutStr(" :0x");
    MsmMcmd::m_dbgMCtrl.PutHexLn(8, value);
}

// Code 0 counts as success and prints nothing, so a caller can pass any result without testing it
// first. The first argument is not used.
void MsmErrCode(UInt32, UInt32 code, const char* text, UInt32 line) {
    if (code == 0) return;
    const MonCtrl& c = MsmMcmd::m_errMCtrl;
    c.PutTag();
    c.PutStr("Msm faild at ");
    c.PutStr(text);
    c.PutStr("(");
    c.PutDec(line);
    c.PutStr(") ");
    c.PutStr("ErrCd: 0x");
    c.PutHexLn(8, code);
}

// A digits value of 0 selects decimal; any other value is the hex width after the "0x". No line
// end is added, so several values can share a line.
void MsmPutValue(const char* text, UInt32 value, UInt32 digits) {
    MonLib::PutStr(text);
    if (digits != 0) {
        MonLib::PutStr("0x");
        MonLib::PutHex(digits, value);
    } else {
        MonLib::PutDec(value);
    }
}

// The value is split into 16-bit halves with the high half first, so 0x12345 is logged as 1 and
// 0x2345, followed by the third value. 0x4D equals MsmAvi::kLogMain, which puts these records
// under the same main id as the setter traces.
void MsmDebugLogRecord(UInt32 subId, UInt32 value, UInt32 third) {
    log::Put(16, 0x4D, subId, value >> 16, value & 0xFFFF, third);
}
