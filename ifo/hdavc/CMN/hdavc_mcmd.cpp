#include "ifo/hdavc/CMN/hdavc_mcmd.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ifo/framework/ifo_framework.h"
#include "ifo/hdavc/CMN/hdavc_common.h"
#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/CMN/hdavc_util.h"
#include "ifo/hdavc/CMN/hdavc_ver.h"
#include "ifo/hdavc/DB/hdavc_clpi.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_dub_db.h"
#include "ifo/hdavc/DB/hdavc_effect_info.h"
#include "ifo/hdavc/DB/hdavc_index.h"
#include "ifo/hdavc/DB/hdavc_mobj.h"
#include "ifo/hdavc/DB/hdavc_mpls.h"
#include "ifo/hdavc/DB/hdavc_status.h"
#include "ifo/hdavc/IF/hdavc_info.h"
#include "ifo/hdavc/IF/hdavc_menu.h"
#include "ifo/hdavc/IF/hdavc_restore.h"
#include "ifo/hdavc/hdavc_frontend.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/etc/pub_gps.h"
#include "mpr/filter/copy/dub_table.h"
#include "mpr/utils/clock_lib.h"
#include "mpr/utils/mpr_util_str.h"

dfs_If* hdAvcIfo_Mcmd::mp_dfs = nullptr;
dfs_If* hdAvcIfo_Mcmd::mp_dfs_second = nullptr;
bool hdAvcIfo_Mcmd::mb_is_resume = false;
bool hdAvcIfo_Mcmd::mb_is_interrupt = false;
DubbingPosition hdAvcIfo_Mcmd::m_resume_position = {};
DubbingPosition hdAvcIfo_Mcmd::m_interrupt_position = {};
UInt8* hdAvcIfo_Mcmd::mp_dubMemoryBuff = nullptr;
UInt8* hdAvcIfo_Mcmd::mp_buf = nullptr;

namespace {

using pub_EntryId::EntryId;

constexpr const char* kHdavcMcmdSource = "./CMN/hdAvcIfo_Mcmd";
constexpr UInt32 kConsoleAll = 0xffffffff;

MonCtrl& hd_out() { return hdAvcIfo_Mon::Err(); }

// ---- words ----------------------------------------------------------------------------

struct HdKey {
    const char* word;
    UInt32 code;
};
constexpr HdKey kHdCatIf[] = {{"O", 0}, {"P", 1}, {"H", 2}, {"R", 3}, {nullptr, 0}};
[[maybe_unused]] constexpr HdKey kHdCatLib[] = {{"R", 0}, {"V", 1}, {"H", 2}, {nullptr, 0}};
constexpr HdKey kHdSwitch[] = {{"ON", 1}, {"OFF", 0}, {nullptr, 0}};
constexpr HdKey kHdFlag[] = {{"TRUE", 1}, {"FALSE", 0}, {nullptr, 0}};
constexpr HdKey kHdMedium[] = {{"FLASH", 0}, {"DISC", 1}, {nullptr, 0}};
constexpr HdKey kHdOpenMedium[] = {{"FLASH", 1}, {"DISC", 0}, {nullptr, 0}};
constexpr HdKey kHdAccess[] = {{"RO", 0}, {"WO", 1}, {"RW", 2}, {nullptr, 0}};
constexpr HdKey kHdDevice[] = {{"DVD", 0}, {"HDD", 1}, {"VX", 2}, {"INTERNAL", 3}, {"BD", 4}, {"MMC", 5}, {nullptr, 0}};
constexpr HdKey kHdSecondDevice[] = {{"DVD", 0}, {"HDD", 1}, {"VX", 2}, {"INTERNAL", 3}, {"MMC", 5}, {nullptr, 0}};
constexpr HdKey kHdUnload[] = {{"NORMAL", 0}, {"DISCARD", 1}, {"FINALIZE", 2}, {nullptr, 0}};
constexpr HdKey kHdOpenMode[] = {{"RD", 0}, {"WR", 1}, {"CR", 2}, {"RR", 7}, {"RW", 8}, {"RC", 9}, {nullptr, 0}};
constexpr HdKey kHdRecMode[] = {{"HQ", 16}, {"SP", 17}, {"LP", 18}, {"HQ+", 19}, {"XP", 20}, {nullptr, 0}};
constexpr HdKey kHdAspect[] = {{"0", 0}, {"1", 1}, {nullptr, 0}};
constexpr HdKey kHdAudio[] = {{"AC3", 0}, {"LPCM", 1}, {nullptr, 0}};
constexpr HdKey kHdResolution[] = {{"1920", 0}, {"1440", 1}, {nullptr, 0}};
constexpr HdKey kHdTvSystem[] = {{"1", 0}, {"0", 1}, {nullptr, 0}};
constexpr HdKey kHdFlushMode[] = {{"1", 1}, {"0", 0}, {nullptr, 0}};

bool hd_key(const char* word, const HdKey* set, UInt32* code) {
    for (; set->word != nullptr; ++set) {
        if (hdAvcIfo_Util::StrICmp(word, set->word) == 0) {
            *code = set->code;
            return true;
        }
    }
    return false;
}

UInt32 hd_hex(const char* word) { return hdAvcIfo_Util::HexStrToInt(word); }
UInt32 hd_dec(const char* word) { return hdAvcIfo_Util::DecStrToInt(word); }
bool hd_is_all(const char* word) { return hdAvcIfo_Util::StrICmp(word, "ALL") == 0; }

// Too few words: the usage (as a line or not), then ": Few argument(s).".
int hd_few(const char* usage, bool asLine) {
    if (asLine) hd_out().PutStrLn(usage);
    else hd_out().PutStr(usage);
    hd_out().PutFewArgs();
    return 0;
}

int hd_invalid(const char* text = "INVALID ARG") {
    hd_out().PutCrLf();
    hd_out().Log(text);
    return 0;
}

// A word of a set, or "INVALID ARG"; a missing word takes the default.
bool hd_word(long argc, char** argv, long index, const HdKey* set, UInt32 fallback, UInt32* code) {
    if (index >= argc) {
        *code = fallback;
        return true;
    }
    if (hd_key(argv[index], set, code)) return true;
    hd_invalid();
    return false;
}

dfs_If* hd_find_dfs(const char* name) {
    dfs_If* dfs = dfs_If::FindByDeviceName(name);
    if (dfs == nullptr) {
        hd_out().PutCrLf();
        hd_out().Log("DFS INSTANCE ERROR");
    }
    return dfs;
}

// The entry id of the interface form: [CAT(O/P/H/R)] [GP(Hex)] [CHP]; group and chapter
// take "ALL" where the command allows it.
bool hd_entry(char** words, long count, EntryId* entry, bool allowAll, UInt32 defaultChapter = 1) {
    if (!hd_key(words[0], kHdCatIf, &entry->entryType)) {
        hd_out().Log("ILLEGAL PARAMETER");
        return false;
    }
    entry->groupId = count > 1 ? (allowAll && hd_is_all(words[1]) ? kConsoleAll : hd_hex(words[1])) : 0;
    entry->contentId = count > 2 ? (allowAll && hd_is_all(words[2]) ? kConsoleAll : hd_dec(words[2])) : defaultChapter;
    return true;
}

void hd_line_dec(const char* text, UInt32 value) {
    hd_out().PutStr(text);
    hd_out().PutDecLn(value);
}

void hd_line_hex(const char* text, UInt32 value) {
    hd_out().PutStr(text);
    hd_out().PutHexLn(8, value);
}

// Refused until the rest of the console exists: the row keeps its place in the table.
int hd_refuse(long, char**) { return 0; }

// ---- top level --------------------------------------------------------------------------

int hd_ls(long argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "?") == 0) {
        MonLib::PutStr("Print List  : hdavc ls");
        MonLib::PutCrLf();
        MonLib::PutStr("Change List : hdavc ls [ListNo]");
        MonLib::PutCrLf();
        return 1;
    }
    return InsList::LsCommand(hdavc::kInsListKind, argc, argv);
}

int hd_group_debug(long argc, char** argv) {
    return MonLib::ExecSubCmd(hdAvcIfo_Mcmd::m_cmdSubTblIfDebug, argc - 1, argv + 1);
}
int hd_group_ldebug(long argc, char** argv) {
    return MonLib::ExecSubCmd(hdAvcIfo_Mcmd::m_cmdSubTblLibDebug, argc - 1, argv + 1);
}
int hd_group_show(long argc, char** argv) { return MonLib::ExecSubCmd(hdAvcIfo_Mcmd::m_cmdSubTblShow, argc - 1, argv + 1); }
int hd_group_file(long argc, char** argv) { return MonLib::ExecSubCmd(hdAvcIfo_Mcmd::m_cmdSubTblFile, argc - 1, argv + 1); }
int hd_group_ver(long argc, char** argv) { return MonLib::ExecSubCmd(hdAvcIfo_Mcmd::m_cmdSubTblVer, argc - 1, argv + 1); }
int hd_group_config(long argc, char** argv) {
    return MonLib::ExecSubCmd(hdAvcIfo_Mcmd::m_cmdSubTblConfig, argc - 1, argv + 1);
}

// ---- DEBUG: through the API ---------------------------------------------------------------

int hd_if_load(long argc, char** argv) {
    if (argc < 3) return hd_few("LOAD", false);
    UInt32 kind = 0, access = 2;
    if (!hd_word(argc, argv, 2, kHdMedium, 0, &kind) || !hd_word(argc, argv, 3, kHdAccess, 2, &access)) return 0;
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    dfs_If* dfs = hd_find_dfs(argv[1]);
    if (api == nullptr || dfs == nullptr) return 0;
    hdAvcIfo_Mcmd::mp_dfs = dfs;
    api->Load(dfs, kind, access);
    return 1;
}

// The file layer's client of the loaded medium, or "DFS INSTANCE : NULL".
hdAvcIfo_File* hd_loaded_file() {
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front == nullptr) return nullptr;
    if (front->GetFile()->GetDfs() == nullptr) {
        hd_out().Log("DFS INSTANCE : NULL");
        return nullptr;
    }
    return front->GetFile();
}

int hd_if_unload(long argc, char** argv) {
    if (argc < 2) return hd_few("UNLOAD", false);
    UInt32 mode = 0;
    if (!hd_word(argc, argv, 1, kHdUnload, 0, &mode)) return 0;
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    if (api == nullptr || hd_loaded_file() == nullptr) return 0;
    api->Unload(mode);
    hdAvcIfo_Mcmd::mp_dfs = nullptr;
    return 1;
}

int hd_if_format(long argc, char** argv) {
    if (argc < 2) return hd_few("FORMAT", false);
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    dfs_If* dfs = hd_find_dfs(argv[1]);
    if (api == nullptr || dfs == nullptr) return 0;
    hdAvcIfo_Mcmd::mp_dfs = dfs;
    api->Format(dfs);
    return 1;
}

#define HD_IF_SIMPLE(function, call)             \
    int function(long, char**) {                 \
        hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf(); \
        if (api == nullptr) return 0;            \
        api->call;                               \
        return 1;                                \
    }
HD_IF_SIMPLE(hd_if_recovery, Recovery())
HD_IF_SIMPLE(hd_if_salvage, Salvage())
HD_IF_SIMPLE(hd_if_setcancel, SetCancelFlag())
HD_IF_SIMPLE(hd_if_clrcancel, ClrCancelFlag())
HD_IF_SIMPLE(hd_if_bgnbuild, BeginBuildAvchd())
HD_IF_SIMPLE(hd_if_execbuild, ExecBuildAvchd(100))
HD_IF_SIMPLE(hd_if_bkdublist, AddBackupDubbingContent())
HD_IF_SIMPLE(hd_if_setdiffdub, SetDiffDubbedInfoToMediaEnd())
HD_IF_SIMPLE(hd_if_endmkhlpl, EndMakeHighlightPL())
#undef HD_IF_SIMPLE

int hd_if_getpbtime(long argc, char** argv) {
    if (argc < 3) return hd_few("GETPBTIME [CAT(O/P/H/R)] [GP(Hex)] [CHP]", true);
    EntryId entry{};
    if (!hd_entry(argv + 1, argc - 1, &entry, true)) return 0;
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    if (api == nullptr) return 0;
    UInt64 duration = 0;
    if (api->GetContentDuration(&entry, &duration) == 0) {
        hd_out().PutStr("Duration[90KHz] : 0x ");
        hd_out().PutHex(8, static_cast<UInt32>(duration >> 32));
        hd_out().PutHexLn(8, static_cast<UInt32>(duration));
    }
    return 1;
}

int hd_if_getchpcnt(long argc, char** argv) {
    if (argc < 3) return hd_few("GETCHPCNT [CAT(O/P/H/R)] [GP(Hex)]", true);
    EntryId entry{};
    if (!hd_entry(argv + 1, argc - 1, &entry, true)) return 0;
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    if (api == nullptr) return 0;
    UInt32 count = 0;
    if (api->GetChapterCnt(entry.entryType, entry.groupId, &count) == 0) {
        hd_out().PutStr("GetChapterCnt : ");
        hd_out().PutDecWidthLn(8, count);
    }
    return 1;
}

int hd_if_gettitlecnt(long argc, char** argv) {
    if (argc < 2) return hd_few("GETTITLECNT [CAT(O/P/H/R)]", true);
    UInt32 category = 0;
    if (!hd_key(argv[1], kHdCatIf, &category)) {
        hd_out().Log("ILLEGAL PARAMETER");
        return 0;
    }
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    if (api == nullptr) return 0;
    UInt32 count = 0;
    if (api->GetTitleCnt(&count, category) == 0) {
        hd_out().PutStr("GetTitleCnt : ");
        hd_out().PutDecWidthLn(8, count);
    }
    return 1;
}

int hd_if_getfacecount(long argc, char** argv) {
    if (argc < 4) return hd_few("GETFACECOUNT [CAT(O/P/H/R)] [GP(Hex)] [CHP]", true);
    EntryId entry{};
    if (!hd_entry(argv + 1, argc - 1, &entry, false)) return 0;
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    if (api == nullptr) return 0;
    UInt32 count = 0;
    if (api->GetDetectedFaceCount(&entry, &count) == 0) hd_line_dec("face_count   : ", count);
    return 1;
}

// The face, GPS and marking queries: their records are printed once the sequences answer them.
int hd_if_getfaceinfo(long argc, char** argv) {
    if (argc < 5) return hd_few("GETFACEINFO [CAT(O/P/H/R)] [GP(Hex)] [CHP] [FACE_NO]", true);
    EntryId entry{};
    if (!hd_entry(argv + 1, argc - 1, &entry, false)) return 0;
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    if (api == nullptr) return 0;
    UInt8 info[64] = {};
    api->GetDetectedFaceInfo(&entry, hd_dec(argv[4]), info);
    return 1;
}

int hd_if_getfacegi(long argc, char** argv) {
    if (argc < 4) return hd_few("GETFACEGI [CAT(O/P/H/R)] [GP(Hex)] [CHP]", true);
    EntryId entry{};
    if (!hd_entry(argv + 1, argc - 1, &entry, false)) return 0;
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    if (api == nullptr) return 0;
    UInt8 info[256] = {};
    api->GetFaceGeneralInfo(&entry, info);
    return 1;
}

int hd_if_setsalreset(long, char**) {
    hdAvcIfo_If::SetForceSalvageReset();
    hd_out().PutStrLn(" SetForceSalvageReset : SUCCESS");
    return 1;
}

int hd_if_isneedrecovery(long, char**) {
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    if (api == nullptr) return 0;
    bool need = false;
    UInt32 result = api->IsNeedRecovery(&need);
    hd_line_hex(" IsNeedRecovery : ", result);
    hd_out().PutStr(" Recovery       : ");
    hd_out().PutStrLn(need ? " Need " : " No Need ");
    return 1;
}

int hd_if_isexistrootdir(long argc, char** argv) {
    const char* usage = "ISEXISTROOTDIR [device file][device type]";
    if (argc < 3) return hd_few(usage, true);
    UInt32 type = 0;
    if (!hd_key(argv[2], kHdDevice, &type)) return hd_few(usage, true);
    dfs_If* dfs = hd_find_dfs(argv[1]);
    if (dfs == nullptr) return 0;
    bool exists = false, isDirectory = false;
    UInt32 result = hdAvcIfo_If::IsExistRootDirectory(dfs, type, &exists, &isDirectory);
    hd_out().PutStr(" IsExistRootDirectory : ");
    hd_out().PutHex(8, result);
    hd_out().PutStr(exists ? "( Exist/" : "( NotExist/");
    hd_out().PutStrLn(isDirectory ? "Dir )" : "NotDir )");
    return 1;
}

// COPY and MOVE: source and destination keys; the work buffer lives for the call.
int hd_if_copy_move(long argc, char** argv, bool move) {
    if (argc < 7)
        return hd_few(move ? "MOVE [CAT(O/P/H/R)] [GP(Hex)] [CHP] [DstCAT(O/P/H/R)] [DstGP(Hex)] [DstCHP]"
                           : "COPY [CAT(O/P/H/R)] [GP(Hex)] [CHP] [DstCAT(O/P/H/R)] [DstGP(Hex)] [DstCHP]",
                      true);
    EntryId source{}, destination{};
    if (!hd_entry(argv + 1, 3, &source, true) || !hd_entry(argv + 4, 3, &destination, true)) return 0;
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    if (api == nullptr) return 0;
    std::unique_ptr<UInt8[]> work(new UInt8[hdAvcIfo_Mcmd::kDubBufferSize]);
    if (move) api->MoveChapter(&source, &destination, 1, work.get(), hdAvcIfo_Mcmd::kDubBufferSize);
    else api->CopyChapter(&source, &destination, 1, work.get(), hdAvcIfo_Mcmd::kDubBufferSize);
    return 1;
}
int hd_if_copy(long argc, char** argv) { return hd_if_copy_move(argc, argv, false); }
int hd_if_move(long argc, char** argv) { return hd_if_copy_move(argc, argv, true); }

int hd_if_delete(long argc, char** argv) {
    if (argc < 4) return hd_few("DELETE [CAT(O/P/H/R)] [GP(Hex)] [CHP]", true);
    EntryId entry{};
    if (!hd_entry(argv + 1, 3, &entry, true)) return 0;
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    if (api == nullptr) return 0;
    std::unique_ptr<UInt8[]> work(new UInt8[hdAvcIfo_Mcmd::kDubBufferSize]);
    api->DeleteChapter(&entry, 1, work.get(), hdAvcIfo_Mcmd::kDubBufferSize);
    return 1;
}

int hd_if_protect(long argc, char** argv) {
    if (argc < 4) return hd_few("PROTECT [CAT(O/P/H/R)] [GP(Hex)] [CHP] [ON/OFF]", true);
    EntryId entry{};
    if (!hd_entry(argv + 1, 3, &entry, true)) return 0;
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    if (api == nullptr) return 0;
    UInt8 protect = argc > 4 && hdAvcIfo_Util::StrICmp(argv[4], "OFF") == 0 ? 0 : 1;
    std::unique_ptr<UInt8[]> work(new UInt8[hdAvcIfo_Mcmd::kDubBufferSize]);
    api->ProtectChapter(&entry, 1, work.get(), hdAvcIfo_Mcmd::kDubBufferSize, protect);
    return 1;
}

// The divide record: the layout of the playback resume record.
int hd_if_divide(long argc, char** argv) {
    if (argc < 7) {
        static const char* const kGuide[] = {
            "DIVIDE [CAT(O/P/H/R)] [GP(Hex)] [CHP] [List(Hex)] [Item(Hex)] [PTS@45k(Hex)]",
            nullptr,
            "*** PROCESS ***",
            "1. PLAY",
            "2. PAUSE",
            "3. MON> ETC VIEW MPRSM",
            "      -> Payload : 00000000 03000000 01000000 00000000 0000 0200 0200FFFF 03000000 02000000 55710100 "
            "A5B50000 5E2D0500",
            "                   -------- -------- --------          ---- ----                            -------- ",
            " (LittleEndian)       CAT      GP      CHP             List Item                              PTS",
            "4. MON> DIVIDE [CAT(O/P/H/R)] [GP(Hex)] [CHP] [List(Hex)] [Item(Hex)] [PTS@45k(Hex)]",
            "5. RESET -> Recovery",
        };
        for (const char* line : kGuide) {
            if (line == nullptr) hd_out().PutFewArgs();
            else hd_out().PutStrLn(line);
        }
        return 0;
    }
    EntryId entry{};
    if (!hd_entry(argv + 1, 3, &entry, true)) return 0;
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    if (api == nullptr) return 0;
    hdAvcIfo_EntryResumeInfo record{};
    record.entry = entry;
    record.resume.playListId = static_cast<UInt16>(hd_hex(argv[4]));
    record.resume.playItemId = static_cast<UInt16>(hd_hex(argv[5]));
    record.resume.ptsEpStart = hd_hex(argv[6]);  // 45 kHz
    EntryId created{};
    api->DivideChapter(&record, &created);
    return 1;
}

int hd_if_createdublist(long, char**) {
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    if (api == nullptr) return 0;
    // A second list while the first buffer is held keeps that buffer: the library may use it.
    if (hdAvcIfo_Mcmd::mp_dubMemoryBuff == nullptr) hdAvcIfo_Mcmd::mp_dubMemoryBuff = new UInt8[hdAvcIfo_Mcmd::kDubBufferSize];
    api->CreateDubbingInfoList(hdAvcIfo_Mcmd::mp_dubMemoryBuff, hdAvcIfo_Mcmd::kDubBufferSize);
    return 1;
}

int hd_if_destroydublist(long, char**) {
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    if (api == nullptr) return 0;
    api->DestroyDubbingInfoList();
    delete[] hdAvcIfo_Mcmd::mp_dubMemoryBuff;
    hdAvcIfo_Mcmd::mp_dubMemoryBuff = nullptr;
    return 1;
}

int hd_if_loadsecond(long argc, char** argv) {
    if (argc < 2) return hd_few("LOADSECOND [device file] [DVD/HDD/VX/MMC/INTERNAL]", false);
    UInt32 type = 2;
    if (!hd_word(argc, argv, 2, kHdSecondDevice, 2, &type)) return 0;
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    dfs_If* dfs = hd_find_dfs(argv[1]);
    if (api == nullptr || dfs == nullptr) return 0;
    hdAvcIfo_Mcmd::mp_dfs_second = dfs;
    UInt32 parameters[5] = {100, 100, 100, 100, 100};
    api->LoadSecondaryMedia(dfs, type, 0, parameters);
    return 1;
}

int hd_if_unloadsecond(long argc, char** argv) {
    if (argc < 2) return hd_few("UNLOADSECOND [NORMAL/DISCARD/FINALIZE][ERROR]", false);
    UInt32 mode = 0;
    if (!hd_word(argc, argv, 1, kHdUnload, 0, &mode)) return 0;
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    if (api == nullptr || hd_loaded_file() == nullptr) return 0;
    bool error = argc > 2 && hdAvcIfo_Util::StrICmp(argv[2], "ERROR") == 0;
    api->UnloadSecondaryMedia(mode, error);
    hdAvcIfo_Mcmd::mp_dfs_second = nullptr;
    return 1;
}

// The build limits of the console's dubbing checks.
struct HdBuildLimits {
    UInt32 directories;
    UInt32 files;
    UInt64 totalFileSize;
};
constexpr HdBuildLimits kHdBuildLimits = {0xffffffff, 0xffffffff, 0x12C00000};
constexpr UInt32 kHdAlign = 2048;

int hd_if_checkdubcontent(long, char**) {
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    if (api == nullptr) return 0;
    bool all = false, divide = false;
    UInt32 factor = 0;
    api->CheckDubbingContents(kHdAlign, kHdAlign, &kHdBuildLimits, &all, &divide, &factor);
    hd_out().PutStr("All Dubbing     :");
    hd_out().PutStrLn(all ? "True" : "False");
    hd_out().PutStr("Divide Dubbing  :");
    hd_out().PutStrLn(divide ? "True" : "False");
    hd_line_hex("Prohibit Factor :", factor);
    return 1;
}

// ENDBUILD and UPDATEENDPOS: [DUBCNT] <SuccessFlag> <CancelFlag>.
int hd_if_end_position(long argc, char** argv, bool update) {
    const char* usage = update ? "UPDATEENDPOS [DUBCNT] <SuccessFlag> <CancelFlag>" : "ENDBUILD [DUBCNT] <SuccessFlag> <CancelFlag>";
    UInt32 count = 0, success = 1, cancel = 0;
    if (argc < 2) {
        hd_out().Log(usage);
    } else {
        count = hd_dec(argv[1]);
        if (!hd_word(argc, argv, 2, kHdFlag, 1, &success) || !hd_word(argc, argv, 3, kHdFlag, 0, &cancel)) return 0;
    }
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    if (api == nullptr) return 0;
    if (update) api->UpdateDubbingEndPosition(success != 0, cancel != 0, count);
    else api->EndBuildAvchd(success != 0, cancel != 0, count);
    return 1;
}
int hd_if_endbuild(long argc, char** argv) { return hd_if_end_position(argc, argv, false); }
int hd_if_updateendpos(long argc, char** argv) { return hd_if_end_position(argc, argv, true); }

int hd_if_adddublist(long argc, char** argv) {
    if (argc < 5) return hd_few("ADDDUBLIST [CAT(O/P/H/R)] [GP(Hex)] [CHP] [POS]", false);
    EntryId entry{};
    if (!hd_entry(argv + 1, 3, &entry, true)) return 0;
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    if (api == nullptr) return 0;
    api->AddDubbingContent(&entry, hd_is_all(argv[4]) ? kConsoleAll : hd_dec(argv[4]));
    return 1;
}

int hd_if_deldublist(long argc, char** argv) {
    if (argc < 2) return hd_few("DELDUBLIST [POS]", false);
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    if (api == nullptr) return 0;
    api->DeleteDubbingContent(hd_is_all(argv[1]) ? kConsoleAll : hd_dec(argv[1]));
    return 1;
}

int hd_if_getdubbingtime(long, char**) {
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    if (api == nullptr) return 0;
    UInt32 times[4] = {};
    api->GetDubbingTime(&times[0], &times[1], &times[2]);
    hd_line_dec("DB Write Time :", times[0]);
    hd_line_dec("Stream Write Time :", times[1]);
    hd_line_dec("AVI Get Time :", times[2]);
    hd_line_dec("AVI Set Time :", times[3]);
    return 1;
}

int hd_if_getdubresult(long, char**) {
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    if (api == nullptr) return 0;
    UInt32 result = 0, dubbed = 0, skipped = 0;
    if (api->GetDubbingResultInfo(&result, &dubbed, &skipped) == 0) {
        hd_out().PutStr("Dub Result :");
        hd_out().PutStrLn(result == 0 ? "DUB_COMPLETE" : result == 1 ? "DUB_CONTINUE" : "DUB_CHANGE_MEDIA");
        hd_line_dec("Build Contents Count :", dubbed);
        hd_line_dec("Skipped Contents Count :", skipped);
    }
    return 1;
}

int hd_if_checkmediacnt(long, char**) {
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    if (api == nullptr) return 0;
    UInt32 count = 0;
    if (api->CheckRequiredCountOfMedia(kHdAlign, kHdAlign, &kHdBuildLimits, &count) == 0)
        hd_line_dec("Required Media Count :", count);
    return 1;
}

// A stream file name from a number: five digits and the medium's stream extension.
void hd_stream_name(UInt32 number, char name[16]) {
    std::memset(name, 0, 16);
    hdAvcIfo_Util::NumToDigits(number, name, 5);
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front != nullptr) front->GetFile()->AppendStreamExt(name);
}

void hd_break_point_lines(const char* name, UInt32 start, UInt32 current, UInt32 total, UInt32 breakCount,
                          UInt32 padding) {
    hd_out().PutStr("Stream File Name   : ");
    hd_out().PutStrLn(name);
    hd_line_hex("Start SPN          : ", start);
    hd_line_hex("Current Copy Count : ", current);
    hd_line_hex("Total Copy Count   : ", total);
    hd_line_hex("Copy Break Count   : ", breakCount);
    hd_line_hex("Last Padding Count : ", padding);
}

int hd_if_getdubbp(long argc, char** argv) {
    if (argc < 5) return hd_few("GETDUBBP", false);
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    if (api == nullptr) return 0;
    char name[16];
    hd_stream_name(hd_dec(argv[1]), name);
    UInt32 start = hd_hex(argv[2]), current = hd_hex(argv[3]), total = hd_hex(argv[4]);
    UInt32 breakCount = 0, padding = 0;
    if (api->GetDubbingBreakPoint(name, start, current, total, &breakCount, &padding) == 0)
        hd_break_point_lines(name, start, current, total, breakCount, padding);
    return 1;
}

// The dub file information that the file-copy filters take.
struct HdDubFileInfo {
    char source[64];
    UInt32 startSpn;
    char destination[64];
    UInt32 copyCount;
    UInt32 lastFile;
    UInt32 topPadding;
    UInt32 lastPadding;
    UInt32 zero;
};

int hd_if_getnextdubfinfo(long, char**) {
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    if (api == nullptr) return 0;
    HdDubFileInfo info{};
    api->GetNextDubbingFileInfo(&info);
    info.source[63] = info.destination[63] = 0;
    hd_out().PutStr("Src Stream File Name   : ");
    hd_out().PutStrLn(info.source);
    hd_line_hex("Src File Offset (Packet) : 0x", info.startSpn);
    hd_out().PutStr("Dst Stream File Name   : ");
    hd_out().PutStrLn(info.destination);
    hd_line_hex("Dubbing Size (Packet) : 0x", info.copyCount);
    hd_out().PutStr("Content Last Flag : ");
    hd_out().PutStrLn(info.lastFile != 0 ? "True" : "Flase");
    hd_line_hex("Top Padding Count : 0x", info.topPadding);
    hd_line_hex("Last Padding Count : 0x", info.lastPadding);
    return 1;
}

int hd_if_getnextdubcinfo(long, char**) {
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    if (api == nullptr) return 0;
    UInt8 info[512] = {}, thumbnail[256] = {};
    api->GetNextDubbingContentInfo(info, thumbnail);
    return 1;
}

int hd_if_bgnmkhlpl(long, char**) {
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    if (api == nullptr) return 0;
    if (hdAvcIfo_Mcmd::mp_buf != nullptr) {
        hd_out().PutStrLn("SETBUF ERROR");
        return 1;
    }
    hdAvcIfo_Mcmd::mp_buf = new (std::nothrow) UInt8[hdAvcIfo_Mcmd::kHighlightBufferSize];
    if (hdAvcIfo_Mcmd::mp_buf == nullptr) {
        hd_out().PutStrLn("SETBUF ERROR CreateInstance");
        return 1;
    }
    api->BeginMakeHighlightPL(hdAvcIfo_Mcmd::mp_buf, hdAvcIfo_Mcmd::kHighlightBufferSize);
    return 1;
}

// ADDHLSCENE and SETEFFECTINFO: any category word outside the set counts as "O"; the
// group "A" is all, "0" and "1" themselves, another word its decimal value.
void hd_scene_entry(char** words, EntryId* entry) {
    if (!hd_key(words[0], kHdCatIf, &entry->entryType)) entry->entryType = 0;
    entry->groupId = hdAvcIfo_Util::StrICmp(words[1], "A") == 0 ? kConsoleAll : hd_dec(words[1]);
    entry->contentId = hd_dec(words[2]);
}

int hd_if_addhlscene(long argc, char** argv) {
    if (argc < 6) return hd_few("ADDHLSCENE", false);
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    if (api == nullptr) return 0;
    EntryId entry{};
    hd_scene_entry(argv + 1, &entry);
    api->AddHighlightScene(&entry, hd_hex(argv[4]), hd_hex(argv[5]));
    return 1;
}

UInt32 hd_effect_type(UInt32 value) {
    static constexpr UInt32 kTypes[] = {0x10, 0x80, 0x100, 0x200, 0x800, 0x1000, 0x1010, 0x1020, 0x1100, 0x1200};
    for (UInt32 type : kTypes)
        if (type == value) return value;
    return 0;
}

int hd_if_seteffectinfo(long argc, char** argv) {
    if (argc < 8) return hd_few("SETEFFECTINFO", false);
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    if (api == nullptr) return 0;
    EntryId entry{};
    hd_scene_entry(argv + 1, &entry);
    UInt32 start[2] = {hd_hex(argv[4]), hd_effect_type(hd_hex(argv[5]))};
    UInt32 end[2] = {hd_hex(argv[6]), hd_effect_type(hd_hex(argv[7]))};
    api->SetEffectInfo(&entry, start, end);
    return 1;
}

int hd_if_clearhlpl(long, char**) {
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    if (api == nullptr) return 0;
    api->ClearHighlightPL();
    delete[] hdAvcIfo_Mcmd::mp_buf;
    hdAvcIfo_Mcmd::mp_buf = nullptr;
    return 1;
}

int hd_if_gps_common(long argc, char** argv, int which) {
    static const char* const kUsage[] = {"GETGPSCOMINFO [CAT(O/P/H/R)] [GP(Hex)] [CHP]",
                                         "GETGPSBASICINFO [CAT(O/P/H/R)] [GP(Hex)] [CHP]"};
    if (argc < 4) return hd_few(kUsage[which], true);
    EntryId entry{};
    if (!hd_entry(argv + 1, 3, &entry, false)) return 0;
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    if (api == nullptr) return 0;
    UInt8 info[512] = {};
    UInt32 result = which == 0 ? api->GetGpsComInfo(&entry, info) : api->GetGpsBasicInfo(&entry, info);
    if (result != 0) hd_out().PutStrLn("bExist   : False ");
    return 1;
}
int hd_if_getgpscominfo(long argc, char** argv) { return hd_if_gps_common(argc, argv, 0); }
int hd_if_getgpsbasicinfo(long argc, char** argv) { return hd_if_gps_common(argc, argv, 1); }

int hd_if_getgpsinfo(long argc, char** argv) {
    if (argc < 5) return hd_few("GETGPSINFO [CAT(O/P/H/R)] [GP(Hex)] [CHP] [GPS_NO]", true);
    EntryId entry{};
    if (!hd_entry(argv + 1, 3, &entry, false)) return 0;
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    if (api == nullptr) return 0;
    UInt8 info[512] = {};
    api->GetGpsInfo(&entry, hd_dec(argv[4]), info);
    return 1;
}

int hd_if_getdemocontentinfo(long, char**) {
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    if (api == nullptr) return 0;
    UInt8 exists = 0;
    if (api->GetDemoContentInfo(&exists) == 0) {
        hd_out().PutStrLn(" GetDemoContentInfo");
        hd_out().PutStr(" DemoContent : ");
        hd_out().PutStrLn(exists != 0 ? "EXIST" : "NOT EXIST");
    }
    return 1;
}

int hd_if_getmarkingcnt(long argc, char** argv) {
    if (argc < 4) return hd_few("GETMARKINGCNT [CAT(O/P/H/R)] [GP(Hex)] [CHP]", true);
    EntryId entry{};
    if (!hd_entry(argv + 1, 3, &entry, false)) return 0;
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    if (api == nullptr) return 0;
    UInt32 count = 0;
    if (api->GetMarkingCount(&entry, &count) == 0) hd_line_dec(" markingCount : ", count);
    return 1;
}

struct HdMarking {
    UInt64 time;
    UInt32 factor;
    UInt32 word;
};

int hd_if_getmarkinglist(long argc, char** argv) {
    if (argc < 4) return hd_few("GETMARKINGLIST [CAT(O/P/H/R)] [GP(Hex)] [CHP] [NO]", true);
    EntryId entry{};
    if (!hd_entry(argv + 1, 3, &entry, false)) return 0;
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    if (api == nullptr) return 0;
    constexpr UInt32 kMax = 10;
    HdMarking list[kMax] = {};
    UInt32 count = 0;
    if (api->GetMarkingList(&entry, argc > 4 ? hd_dec(argv[4]) : 1, kMax, list, &count) == 0) {
        hd_line_dec(" markingCount : ", count);
        for (UInt32 i = 0; i < count && i < kMax; ++i) {
            hd_out().PutStr(" markingInfoList[");
            hd_out().PutDec(i);
            hd_out().PutStr(" ] time : 0x");
            hd_out().PutHex(8, static_cast<UInt32>(list[i].time >> 32));
            hd_out().PutHex(8, static_cast<UInt32>(list[i].time));
            hd_out().PutStr(" factor : 0x");
            hd_out().PutHexLn(8, list[i].factor);
        }
    }
    return 1;
}

// ---- LDEBUG: on the front end ---------------------------------------------------------------

int hd_lib_load(long argc, char** argv) {
    if (argc < 3) return hd_few("LOAD", false);
    UInt32 kind = 0, access = 2;
    if (!hd_word(argc, argv, 2, kHdMedium, 0, &kind) || !hd_word(argc, argv, 3, kHdAccess, 2, &access)) return 0;
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    dfs_If* dfs = front != nullptr ? hd_find_dfs(argv[1]) : nullptr;
    if (dfs == nullptr) return 0;
    hdAvcIfo_Mcmd::mp_dfs = dfs;
    front->LoadCmd(dfs, kind, access);
    return 1;
}

int hd_lib_unload(long argc, char** argv) {
    if (argc < 2) return hd_few("UNLOAD", false);
    UInt32 mode = 0;
    if (!hd_word(argc, argv, 1, kHdUnload, 0, &mode)) return 0;
    if (hd_loaded_file() == nullptr) return 0;
    hdAvcIfo_Mcmd::GetFrontEnd()->UnloadCmd(mode);
    hdAvcIfo_Mcmd::mp_dfs = nullptr;
    return 1;
}

int hd_lib_format(long argc, char** argv) {
    if (argc < 2) return hd_few("FORMAT", false);
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    dfs_If* dfs = front != nullptr ? hd_find_dfs(argv[1]) : nullptr;
    if (dfs == nullptr) return 0;
    hdAvcIfo_Mcmd::mp_dfs = dfs;
    front->FormatCmd(dfs);
    return 1;
}

#define HD_LIB_SIMPLE(function, call)                  \
    int function(long, char**) {                       \
        hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd(); \
        if (front == nullptr) return 0;                \
        front->call;                                   \
        return 1;                                      \
    }
HD_LIB_SIMPLE(hd_lib_recovery, RecoveryCmd())
HD_LIB_SIMPLE(hd_lib_salvage, SalvageCmd())
HD_LIB_SIMPLE(hd_lib_restruct, RestructureCmd())
HD_LIB_SIMPLE(hd_lib_poweroff, PowerOffCmd())
HD_LIB_SIMPLE(hd_lib_setcancel, SetCancelFlagCmd())
HD_LIB_SIMPLE(hd_lib_clrcancel, ClrCancelFlagCmd())
HD_LIB_SIMPLE(hd_lib_openpbfile, OpenPBFileCmd())
HD_LIB_SIMPLE(hd_lib_closepbfile, ClosePBFileCmd())
HD_LIB_SIMPLE(hd_lib_fsflush, FlushFileInfoCmd())
HD_LIB_SIMPLE(hd_lib_mrecready, MovieRecReadyCmd())
HD_LIB_SIMPLE(hd_lib_chkupdate, ChkAndUpdateFlashCmd())
HD_LIB_SIMPLE(hd_lib_changesector, ChangeSectorCmd())
#undef HD_LIB_SIMPLE

int hd_lib_flush(long argc, char** argv) {
    UInt32 compulsion = 0;
    if (!hd_word(argc, argv, 1, kHdFlushMode, 0, &compulsion)) return 0;
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front == nullptr) return 0;
    front->FlushCmd(compulsion);
    return 1;
}

int hd_lib_isbdav(long argc, char** argv) {
    if (argc < 2) return hd_few("ISBDAV", false);
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    dfs_If* dfs = front != nullptr ? hd_find_dfs(argv[1]) : nullptr;
    if (dfs == nullptr) return 0;
    hdAvcIfo_Mcmd::mp_dfs = dfs;
    hd_out().PutStr("IsExistBDAVStructure : ");
    hd_out().PutStrLn(front->IsExistBDAVStructureCmd(dfs) != 0 ? "Exist" : "Not Exist");
    return 1;
}

int hd_lib_settvsystem(long argc, char** argv) {
    if (argc < 2) return hd_few("SETTVSYSTEM", false);
    UInt32 system = 0;
    if (!hd_word(argc, argv, 1, kHdTvSystem, 0, &system)) return 0;
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front == nullptr) return 0;
    front->SetTvSystemOfDeviceCmd(system);
    return 1;
}

int hd_lib_setproduct(long argc, char** argv) {
    if (argc < 2) return hd_few("SETPRODUCT", false);
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front == nullptr) return 0;
    front->SetProductNameCmd(argv[1]);
    return 1;
}

int hd_lib_setrecattr(long argc, char** argv) {
    hdAvcIfo_RecAttribute attribute{17, 0, 0, 2, 1, 1};
    if (!hd_word(argc, argv, 1, kHdRecMode, 17, &attribute.recMode) ||
        !hd_word(argc, argv, 2, kHdAspect, 1, &attribute.aspect) ||
        !hd_word(argc, argv, 3, kHdAudio, 0, &attribute.audioType))
        return 0;
    if (argc > 4) attribute.audioChannels = hd_dec(argv[4]);
    if (!hd_word(argc, argv, 5, kHdAspect, 0, &attribute.pictureType)) return 0;
    if (argc > 6) attribute.pgType = hd_dec(argv[6]);
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front == nullptr) return 0;
    front->SetRecAttributeCmd(&attribute);
    return 1;
}

int hd_lib_openrecfile(long, char**) {
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front == nullptr) return 0;
    UInt32 handle = 0;
    front->OpenRecFileCmd(0, &handle);
    return 1;
}

int hd_lib_closerecfile(long argc, char** argv) {
    UInt32 clip = 0, db = 0;
    if (!hd_word(argc, argv, 1, kHdSwitch, 0, &clip) || !hd_word(argc, argv, 2, kHdSwitch, 0, &db)) return 0;
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front == nullptr) return 0;
    front->CloseRecFileCmd(clip, db);
    return 1;
}

// The date-time record of the clock: time-zone offset and year (16-bit each), month,
// day, hour, minute, second and the daylight-saving flag.
void hd_clock_date_time(UInt8 out[10]) {
    ClockLib::DateTime now{};
    ClockLib::GetDateTime(&now);
    std::memcpy(out, &now.timezone, 2);
    std::memcpy(out + 2, &now.year, 2);
    out[4] = now.month;
    out[5] = now.day;
    out[6] = now.hour;
    out[7] = now.minute;
    out[8] = now.second;
    out[9] = ClockLib::IsDst();
}

constexpr HdKey kHdLastUnit[] = {{"0", 0}, {"1", 1}, {nullptr, 0}};

int hd_lib_addepinfo(long argc, char** argv) {
    hdAvcIfo_EpRecord ep{0x1000000, 0x100AFF5, 0x1001776, 0x1800, 0x800};
    if (argc > 5) {
        ep = hdAvcIfo_EpRecord{hd_hex(argv[1]), hd_hex(argv[2]), hd_hex(argv[3]), hd_dec(argv[4]), hd_dec(argv[5])};
    }
    UInt32 last = 0;
    if (!hd_word(argc, argv, 6, kHdLastUnit, 0, &last)) return 0;
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front == nullptr) return 0;
    UInt8 dateTime[12] = {};
    hd_clock_date_time(dateTime);
    // No seamless state of its own: a console unit joins nothing.
    front->AddEPInfoCmd(&ep, 1, last, dateTime, nullptr, 1);
    return 1;
}

// ---- playback attributes, recording information, faces ----

constexpr HdKey kHdPbType[] = {{"0", 0}, {"1", 1}, {"2", 3}, {nullptr, 0}};
constexpr UInt32 kHdTitleSet = 0xffff;
constexpr UInt32 kHdMaxConsoleFaces = 5;
constexpr UInt64 kHdFaceSpacing = 450450;  // 5.005 s at 90 kHz

// A decimal word, negative when it starts with "-".
Int32 hd_signed(const char* word) {
    if (word[0] == '-') return -static_cast<Int32>(hd_dec(word + 1));
    return static_cast<Int32>(hd_dec(word));
}

// Words 1 to 7 of the resume forms: category, list, item, mark, title, chapter, EP index.
hdAvcIfo_ResumeInfo hd_resume(char** argv) {
    hdAvcIfo_ResumeInfo r{};
    r.category = hd_dec(argv[1]);
    r.playListId = static_cast<UInt16>(hd_dec(argv[2]));
    r.playItemId = static_cast<UInt16>(hd_dec(argv[3]));
    r.markId = static_cast<UInt16>(hd_dec(argv[4]));
    r.titleNo = static_cast<UInt16>(hd_dec(argv[5]));
    r.chapterNo = static_cast<UInt16>(hd_dec(argv[6]));
    r.epIndex = hd_signed(argv[7]);
    return r;
}

int hd_lib_setpbattr(long argc, char** argv) {
    UInt32 chapter = argc > 1 ? hd_dec(argv[1]) : 1, coding = 0, category = 0, title = kHdTitleSet, type = 0;
    Int32 skip = 1, start = 0;
    if (argc > 3) {
        coding = hd_dec(argv[2]);
        skip = hd_signed(argv[3]);
    }
    if (argc > 5) {
        category = hd_dec(argv[4]);
        title = hd_dec(argv[5]);
    }
    if (!hd_word(argc, argv, 6, kHdPbType, 0, &type)) return 0;
    if (argc > 7) start = hd_signed(argv[7]);
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front == nullptr) return 0;
    front->SetPBAttributeCmd(type, coding, skip, 0, category, title, chapter, start, 0, 0, 0, 0);
    return 1;
}

int hd_lib_setrsmattr(long argc, char** argv) {
    if (argc < 8) return hd_few("SETRSMATTR", false);
    hdAvcIfo_ResumeInfo resume = hd_resume(argv);
    UInt32 coding = 0, type = 0;
    Int32 skip = 1;
    if (argc > 9) {
        coding = hd_dec(argv[8]);
        skip = hd_signed(argv[9]);
    }
    if (!hd_word(argc, argv, 10, kHdPbType, 0, &type)) return 0;
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front == nullptr) return 0;
    front->SetRsmAttributeCmd(type, coding, skip, 0, &resume, 0);
    return 1;
}

int hd_lib_chgpbattr(long argc, char** argv) {
    if (argc < 8) return hd_few("CHGPBATTR", false);
    hdAvcIfo_ResumeInfo resume = hd_resume(argv);
    UInt32 coding = 0;
    Int32 skip = 1, offset = 0;
    if (argc > 9) {
        coding = hd_dec(argv[8]);
        skip = hd_signed(argv[9]);
    }
    if (argc > 10) offset = hd_signed(argv[10]);
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front == nullptr) return 0;
    front->ChgPBAttributeCmd(coding, skip, 0, &resume, offset);
    return 1;
}

int hd_lib_setthmpbattr(long argc, char** argv) {
    UInt32 chapter = argc > 1 ? hd_dec(argv[1]) : 1, category = 0, title = kHdTitleSet;
    UInt64 start = 0;
    if (argc > 3) {
        category = hd_dec(argv[2]);
        title = hd_dec(argv[3]);
    }
    if (argc > 4) start = hd_dec(argv[4]);
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front == nullptr) return 0;
    front->SetThumbnailPBAttributeCmd(category, title, chapter, start);
    return 1;
}

int hd_lib_settopbattr(long argc, char** argv) {
    UInt32 chapter = argc > 1 ? hd_dec(argv[1]) : 1, coding = 0, category = 0, title = kHdTitleSet;
    Int32 skip = 1;
    UInt64 offset = 0;
    if (argc > 3) {
        coding = hd_dec(argv[2]);
        skip = hd_signed(argv[3]);
    }
    if (argc > 5) {
        category = hd_dec(argv[4]);
        title = hd_hex(argv[5]);
    }
    if (argc > 7) offset = static_cast<UInt64>(hd_hex(argv[6])) << 32 | hd_hex(argv[7]);
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front == nullptr) return 0;
    front->SetTimeOffsetPBAttributeCmd(coding, skip, 0, category, title, chapter, offset);
    return 1;
}

int hd_lib_getreadinfo(long, char**) {
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front == nullptr) return 0;
    hdAvcIfo_ReadInfo info{};
    UInt32 rc = front->GetReadInfoCmd(&info);
    if (rc == 0) {
        char name[sizeof info.fileName + 1] = {};
        std::memcpy(name, info.fileName, sizeof info.fileName);
        hd_out().PutStr("  file     : ");
        hd_out().PutStrLn(name);
        hd_line_hex("  address  : ", info.epAddress[0]);
        hd_line_dec("  size     : ", info.sizeOfFullFrame);
        hd_line_dec("  size(I)  : ", info.sizeOfOnlyI);
        hd_out().PutStr("  next EP  : ");
        hd_out().PutStrLn(info.ep[51] != 0 ? "TRUE" : "FALSE");
    }
    hd_line_hex("  ret = ", rc);
    return 1;
}

// The description rows: the playback object's last description, each part as the
// presentation's display prints it.
int hd_lib_makepinfo(long, char**) {
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front == nullptr) return 0;
    front->MakePresentationInfoCmd();
    return 1;
}

int hd_lib_getstreaminfo(long, char**) {
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front == nullptr) return 0;
    hdAvcIfo_Play::StreamPids info{};
    if (front->GetStreamInfoCmd(&info) != 0) return 1;
    auto pid = [](const char* label, UInt32 value) {
        hd_out().PutStr(label);
        hd_out().PutHexLn(4, value);
    };
    hd_out().PutStrLn("<Stream Info>");
    pid("  pmtPID      : ", info.pmtPid);
    pid("  videoPID    : ", info.videoPid);
    pid("  audioPID    : ", info.audioPid);
    return 1;
}

int hd_lib_getvideoinfo(long, char**) {
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front == nullptr) return 0;
    hdAvcIfo_Play::VideoRecord info{};
    if (front->GetVideoInfoCmd(&info) != 0) return 1;
    hd_out().PutStrLn("<Video Info>");
    hd_line_dec("  video type  : ", info.videoType);
    hd_line_dec("  frame rate  : ", info.frameRate);
    hd_line_dec("  resolutionH : ", info.resolutionH);
    hd_line_dec("  resolutionV : ", info.resolutionV);
    hd_line_dec("  progressive : ", info.progressive);
    hd_line_dec("  aspect      : ", info.aspect);
    hd_line_dec("  line21      : ", info.line21);
    return 1;
}

int hd_lib_getaudioinfo(long, char**) {
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front == nullptr) return 0;
    hdAvcIfo_Play::AudioRecord info{};
    if (front->GetAudioInfoCmd(&info) != 0) return 1;
    hd_out().PutStrLn("<Audio Info>");
    hd_line_dec("  audio type  : ", info.audioType);
    hd_line_dec("  channel     : ", info.channels);
    return 1;
}

int hd_lib_getepinfo(long, char**) {
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front == nullptr) return 0;
    hdAvcIfo_Play::EpRecord info{};
    if (front->GetEPInfoCmd(&info) != 0) return 1;
    hd_out().PutStrLn("<EP Info>");
    hd_line_dec("  EP position : ", info.epPosition);
    hd_line_dec("   + category   : ", info.resume.category);
    hd_line_dec("   + playlistID : ", info.resume.playListId);
    hd_line_dec("   + playitemID : ", info.resume.playItemId);
    hd_line_dec("   + markID     : ", info.resume.markId);
    hd_line_dec("   + titleNo    : ", info.resume.titleNo);
    hd_line_dec("   + chapterNo  : ", info.resume.chapterNo);
    hd_line_hex("   + epIndex    : ", static_cast<UInt32>(info.resume.epIndex));
    hd_line_dec("  protect     : ", info.protect);
    hd_line_dec("  isPLMarkMax : ", info.isPLMarkMax);
    hd_line_dec("  b_nextEP    : ", info.nextEp);
    return 1;
}

// A 64-bit value as 16 hexadecimal digits.
void hd_hex64(UInt64 value) {
    hd_out().PutHex(8, static_cast<UInt32>(value >> 32));
    hd_out().PutHex(8, static_cast<UInt32>(value));
}

int hd_lib_getptminfo(long, char**) {
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front == nullptr) return 0;
    hdAvcIfo_Play::PtmRecord info{};
    if (front->GetPTMInfoCmd(&info) != 0) return 1;
    auto time64 = [](const char* label, UInt64 value) {
        hd_out().PutStr(label);
        hd_hex64(value);
        hd_out().PutCrLf();
    };
    hd_out().PutStrLn("<PTM Info>");
    hd_line_hex("  INtime      : ", info.inTime);
    hd_line_hex("  OUTtime     : ", info.outTime);
    hd_line_hex("  I-PTS       : ", info.iPts);
    hd_line_dec("  frame       : ", info.frame);
    hd_line_dec("  EP          : ", info.ep);
    time64("  Chp Total   : ", info.chapterTotal);
    time64("  Chp Current : ", info.chapterCurrent);
    time64("  Chp Offset  : ", info.chapterOffset);
    hd_line_dec("  stc discont : ", info.stcDiscontinuity);
    hd_line_dec("  buf discont : ", info.bufferDiscontinuity);
    return 1;
}

int hd_lib_geteffectinfo(long, char**) {
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front == nullptr) return 0;
    hdAvcIfo_Play::EffectRecord effects[2] = {};
    if (front->GetEffectInfoCmd(&effects[0], &effects[1]) != 0) return 1;
    hd_out().PutStrLn("<EffectInfo>");
    hd_out().PutStrLn("      TYPE PTS(90kHz)         duration(90kHz)");
    for (UInt32 k = 0; k < 2; ++k) {
        hd_out().PutStr(k == 0 ? "Start " : "end   ");
        hd_out().PutHex(4, effects[k].type);
        hd_out().PutStr(" 0x");
        hd_hex64(effects[k].pts);
        hd_out().PutStr(" 0x");
        hd_out().PutHexLn(8, effects[k].duration);
    }
    return 1;
}

// The date caption of an entry point (word 1, from 0) at a presentation time (word 2,
// hexadecimal, 90 kHz) with the clock's date, its PES list printed (and dumped with DUMP).
int hd_lib_getpgstream(long argc, char** argv) {
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front == nullptr) return 0;
    const UInt32 number = argc > 1 ? hd_dec(argv[1]) : 0;
    const UInt32 time = argc > 2 ? hd_hex(argv[2]) : 90000;
    UInt8 clock[10] = {};
    hd_clock_date_time(clock);
    hdAvcIfo_RecDateTime date{};
    static_assert(sizeof date == sizeof clock, "the date-time record of the clock");
    std::memcpy(&date, clock, sizeof date);
    constexpr UInt32 kSize = 0x4000;
    std::unique_ptr<UInt8[]> buffer(new UInt8[kSize]());
    front->GetPgStreamCmd(number, time, 0, &date, buffer.get());
    hdAvcIfo_Mcmd::PrintPesList(buffer.get(), kSize, "****** PG PES Data ******",
                                argc > 3 && hdAvcIfo_Util::StrICmp(argv[3], "DUMP") == 0);
    return 1;
}

constexpr HdKey kHdDispEpItem[] = {{"ALL", 0},    {"STREAM", 1}, {"VIDEO", 2},    {"AUDIO", 3},
                                    {"EP", 4},     {"PTM", 5},    {"DUR", 6},      {"NEXTEP", 7},
                                    {"PREBOUND", 8}, {"EFFECT", 9}, {nullptr, 0}};

int hd_lib_getdispepinfo(long, char**) {
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front == nullptr) return 0;
    static const char* const kLabels[] = {"+ STREAM       : ", "+ VIDEO        : ", "+ AUDIO        : ",
                                          "+ EP           : ", "+ PTM          : ", "+ DUR          : ",
                                          "+ NEXTEP       : ", "+ PrepareBound : ", "+ EffectInfo   : "};
    hd_out().PutStrLn("[GetDispEpInfo]");
    for (UInt32 type = 1; type <= 9; ++type) {
        hd_out().PutStr(kLabels[type - 1]);
        hd_out().PutStrLn(front->GetDispEpInfo(type) ? "TRUE" : "FALSE");
    }
    hd_out().PutStr("+ AllInfo      : ");
    hd_out().PutStrLn(front->GetDispEpInfo(0) ? "TRUE" : "FALSE");
    return 1;
}

int hd_lib_setdispepinfo(long argc, char** argv) {
    if (argc < 3)
        return hd_few("SETDISPEPINFO [ALL/STREAM/VIDEO/AUDIO/EP/PTM/DUR/NEXTEP/PREBOUND/EFFECT][ON/OFF]", false);
    UInt32 item = 0, on = 0;
    if (!hd_key(argv[1], kHdDispEpItem, &item)) return hd_invalid("INVALID ARG 1");
    if (!hd_key(argv[2], kHdSwitch, &on)) return hd_invalid("INVALID ARG 2");
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front == nullptr) return 0;
    front->SetDispEpInfo(item, on != 0);
    return 1;
}

int hd_lib_getrecinfo(long, char**) {
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front == nullptr) return 0;
    hdAvcIfo_RecInformation info{};
    front->GetRecInformationCmd(&info);
    return 1;
}

int hd_lib_checkhrec(long, char**) {
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front == nullptr) return 0;
    UInt8 enable = 0;
    front->CheckHRecEnableCmd(&enable);
    return 1;
}

int hd_lib_adddfaceinfo(long argc, char** argv) {
    UInt32 count = argc > 1 ? hd_dec(argv[1]) : 1;
    if (count > kHdMaxConsoleFaces) count = kHdMaxConsoleFaces;
    hdAvcIfo_FaceRecord faces[kHdMaxConsoleFaces] = {};
    for (UInt32 i = 0; i < count; ++i) faces[i] = hdAvcIfo_FaceRecord{i * kHdFaceSpacing, 100, 100, 100, 100, 10};
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front == nullptr) return 0;
    front->AddDetectedFaceInfoCmd(count, "", faces);
    return 1;
}

int hd_lib_getremainfacecount(long, char**) {
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front == nullptr) return 0;
    UInt32 count = 0;
    front->GetRemainFaceCountCmd(&count);
    hd_line_dec(" remain_face_count : ", count);
    return 1;
}

int hd_lib_setfacethmpbattr(long argc, char** argv) {
    UInt32 face = argc > 1 ? hd_dec(argv[1]) : 1, chapter = argc > 2 ? hd_dec(argv[2]) : 1, category = 0,
           title = kHdTitleSet;
    if (argc > 4) {
        // The long form: word 2 the category, word 3 the title, word 4 the chapter.
        category = hd_dec(argv[2]);
        title = hd_dec(argv[3]);
        chapter = hd_dec(argv[4]);
    }
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front == nullptr) return 0;
    front->SetFacePBAttributeCmd(category, title, chapter, face);
    return 1;
}

int hd_lib_compatible(long argc, char** argv) {
    if (argc < 2) return hd_few("COMPATIBLE [ON/OFF]", false);
    UInt32 on = 0;
    if (!hd_word(argc, argv, 1, kHdSwitch, 0, &on)) return 0;
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front == nullptr) return 0;
    front->GetCommon()->m_compatible = static_cast<UInt8>(on);
    return 1;
}

int hd_lib_break(long, char**) {
    hdAvcIfo_Log::ClearCommandErrorStop();
    return 1;
}

int hd_lib_renamedirectory(long argc, char** argv) {
    if (argc < 2) return hd_few("RENAMEDIRECTORY", false);
    hdAvcIfo_If* api = hdAvcIfo_Mcmd::GetIf();
    dfs_If* dfs = api != nullptr ? hd_find_dfs(argv[1]) : nullptr;
    if (dfs == nullptr) return 0;
    hdAvcIfo_Mcmd::mp_dfs = dfs;
    api->RenameDirectory(dfs, 0);
    return 1;
}

int hd_lib_resolution(long argc, char** argv, bool highlight) {
    if (argc < 2) return hd_few(highlight ? "SETDPLRESOLUSION" : "SETVPLRESOLUSION", false);
    UInt32 code = 0;
    if (!hd_word(argc, argv, 1, kHdResolution, 0, &code)) return 0;
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front == nullptr) return 0;
    if (highlight) front->SetHighlightVideoResolutionCmd(code);
    else front->SetVirtualVideoResolutionCmd(code);
    return 1;
}
int hd_lib_setvplresolution(long argc, char** argv) { return hd_lib_resolution(argc, argv, false); }
int hd_lib_setdplresolution(long argc, char** argv) { return hd_lib_resolution(argc, argv, true); }

int hd_lib_test(long, char**) {
    hd_out().Log("TEST COMMAND");
    return 1;
}

// ---- FILE: on the file layer ------------------------------------------------------------------

int hd_file_open(long argc, char** argv) {
    if (argc < 4) return hd_few("OPEN", false);
    UInt32 mode = 0, medium = 0;
    if (!hd_word(argc, argv, 2, kHdOpenMode, 0, &mode) || !hd_word(argc, argv, 3, kHdOpenMedium, 0, &medium)) return 0;
    hdAvcIfo_File* file = hd_loaded_file();
    if (file == nullptr) return 0;
    hdAvcIfo_Log::LogError(kHdavcMcmdSource, __LINE__, file->Open(argv[1], mode, medium));
    return 1;
}

int hd_file_close(long, char**) {
    hdAvcIfo_File* file = hd_loaded_file();
    if (file == nullptr) return 0;
    hdAvcIfo_Log::LogError(kHdavcMcmdSource, __LINE__, file->Close());
    return 1;
}

int hd_file_chdir(long argc, char** argv) {
    if (argc < 2) return hd_few("CHDIR", false);
    hdAvcIfo_File* file = hd_loaded_file();
    if (file == nullptr) return 0;
    UInt32 result;
    if (argv[1][0] == '\\') {
        result = file->ChdirWithChk(argv[1]);
    } else {
        // Relative to the file layer's current directory.
        char path[hdAvcIfo_File::kCurrentDirSize];
        int n = std::snprintf(path, sizeof path, "%s%s", file->GetCurrentDir(), argv[1]);
        result = n >= 0 && static_cast<UInt32>(n) < sizeof path ? file->Chdir(path) : hdAvcIfo_File::kBadArgument;
    }
    hdAvcIfo_Log::LogError(kHdavcMcmdSource, __LINE__, result);
    return 1;
}

int hd_file_getwd(long, char**) {
    hdAvcIfo_File* file = hd_loaded_file();
    if (file == nullptr) return 0;
    char name[256] = {};
    UInt32 result = file->Getwd(name);
    hd_out().PutTag();
    hd_out().PutStr("Working Dir :");
    hd_out().PutStrLn(name);
    hdAvcIfo_Log::LogError(kHdavcMcmdSource, __LINE__, result);
    return 1;
}

int hd_file_mkdir(long argc, char** argv) {
    if (argc < 2) return hd_few("MKDIR", false);
    hdAvcIfo_File* file = hd_loaded_file();
    if (file == nullptr) return 0;
    char path[hdAvcIfo_File::kCurrentDirSize];
    const char* target = argv[1];
    if (argv[1][0] != '\\') {
        int n = std::snprintf(path, sizeof path, "%s%s", file->GetCurrentDir(), argv[1]);
        if (n < 0 || static_cast<UInt32>(n) >= sizeof path) {
            hdAvcIfo_Log::LogError(kHdavcMcmdSource, __LINE__, hdAvcIfo_File::kBadArgument);
            return 1;
        }
        target = path;
    }
    hdAvcIfo_Log::LogError(kHdavcMcmdSource, __LINE__, file->Mkdir(target));
    return 1;
}

int hd_file_find(long, char**) {
    hdAvcIfo_File* file = hd_loaded_file();
    if (file == nullptr) return 0;
    char name[hdAvcIfo_File::kNameBufferSize] = {};
    UInt64 size = 0;
    for (UInt32 number = 1;; ++number) {
        UInt32 result = number == 1 ? file->FindFirst(name, &size) : file->FindNext(name, &size);
        hd_out().PutTag();
        hd_out().PutDecWidth(4, number);
        hd_out().PutStr(" : ");
        if (result == 0) {
            hd_out().PutStr("[");
            hd_out().PutDec(static_cast<UInt32>(size));
            hd_out().PutStr("]");
            hd_out().PutStrLn(name);
            continue;
        }
        if (result == hdAvcIfo_File::kNoMoreEntry) {
            hd_out().PutStrLn("NO MORE ENTRY...");
            hdAvcIfo_Log::LogError(kHdavcMcmdSource, __LINE__, 0);
        } else {
            hd_out().PutStrLn("---ERROR---");
            hdAvcIfo_Log::LogError(kHdavcMcmdSource, __LINE__, result);
        }
        return 1;
    }
}

int hd_file_getlen(long, char**) {
    hdAvcIfo_File* file = hd_loaded_file();
    if (file == nullptr) return 0;
    UInt64 length = 0;
    UInt32 result = file->GetFileLength(&length);
    hd_out().PutTag();
    hd_out().PutStr(" call GetFileLength(): 0x");
    hd_out().PutHexLn(8, static_cast<UInt32>(length));
    hd_line_hex("      return         : ", result);
    return 1;
}


int hd_file_cutoff(long argc, char** argv) {
    if (argc < 3) return hd_few("Cutoff [offset(h)] [length(h)]", false);
    hdAvcIfo_File* file = hd_loaded_file();
    if (file == nullptr) return 0;
    UInt32 offset = hd_hex(argv[1]), length = hd_hex(argv[2]);
    UInt32 result = file->Cutoff(offset, length);
    hd_out().PutTag();
    hd_out().PutStr(" call Cutoff()-> offset: 0x");
    hd_out().PutHex(8, offset);
    hd_out().PutStr("  len:0x");
    hd_out().PutHexLn(8, length);
    hd_line_hex("      return          : ", result);
    return 1;
}

int hd_file_divide(long argc, char** argv) {
    if (argc < 5) return hd_few("DIVIDE [orgFile][2ndFile][posi][1stFileFize]", false);
    hdAvcIfo_File* file = hd_loaded_file();
    if (file == nullptr) return 0;
    UInt32 position = hd_dec(argv[3]), size = hd_dec(argv[4]);
    UInt32 result = file->Divide(argv[1], argv[1], argv[2], position, size);
    hd_out().PutTag();
    hd_out().PutStr(" call Divide() (org:");
    hd_out().PutStr(argv[1]);
    hd_out().PutStr("/2st:");
    hd_out().PutStr(argv[2]);
    hd_out().PutStr(") posi:");
    hd_out().PutDec(position);
    hd_out().PutStr(" 1stFileSize;");
    hd_out().PutDecLn(size);
    hd_line_hex(" *return : ", result);
    return 1;
}

int hd_file_discinfo(long, char**) {
    hdAvcIfo_File* file = hd_loaded_file();
    if (file == nullptr) return 0;
    hdAvcIfo_File::DiscSizeInfo info{};
    UInt32 result = file->GetDiscSizeInfo(&info);
    hd_out().PutTag();
    hd_out().PutStrLn(" call GetDiscSizeInfo()");
    const struct {
        const char* label;
        UInt32 value;
    } rows[] = {{" *sectorsPerBlock      :", info.sectorsPerBlock},
                {" *bytesPerSector       :", info.bytesPerSector},
                {" *freeSpaceSizeForMovie:", info.freeForMovie}};
    for (const auto& row : rows) {
        hd_out().PutStr(row.label);
        hd_out().PutDecWidth(12, row.value);
        hd_out().PutStr("/0x");
        hd_out().PutHexLn(8, row.value);
    }
    hd_line_hex(" *return               : ", result);
    return 1;
}

// ---- FILE: backup packs ----

void hd_pack_head(const char* command, const char* operation) {
    hd_out().Log(command);
    hd_out().PutStr(" call hdAvcIfo_File::");
    hd_out().PutStrLn(operation);
}

hdAvcIfo_File* hd_pack_file() {
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    return front != nullptr ? front->GetFile() : nullptr;
}

int hd_file_bwpackbgn(long argc, char** argv) {
    if (argc < 3) return hd_few("BWPACKBGN", false);
    hdAvcIfo_File* file = hd_pack_file();
    if (file == nullptr) return 0;
    UInt32 length = hd_dec(argv[1]), id = hd_dec(argv[2]) & 0xff;
    hd_pack_head("BWPACKBGN", "WritePackBegin");
    hd_line_dec("  length  = ", length);
    hd_line_dec("  data_ID = ", id);
    hd_line_hex("  ret = ", file->WritePackBegin(length, static_cast<UInt8>(id)));
    return 1;
}

int hd_file_bwpack(long argc, char** argv) {
    if (argc < 3) return hd_few("BWPACK", false);
    hdAvcIfo_File* file = hd_pack_file();
    if (file == nullptr) return 0;
    UInt32 length = hd_dec(argv[1]);
    // The text and its terminator are what there is to write: no more than that.
    UInt32 available = static_cast<UInt32>(std::strlen(argv[2])) + 1;
    hd_pack_head("BWPACK", "WriteBaseData");
    hd_line_dec("  length  = ", length);
    hd_out().PutStr("  data_ID = ");
    hd_out().PutStrLn(argv[2]);
    hd_line_hex("  ret = ", length <= available ? file->WriteBaseData(length, argv[2]) : hdAvcIfo_File::kBadArgument);
    return 1;
}

int hd_file_bwpackend(long, char**) {
    hdAvcIfo_File* file = hd_pack_file();
    if (file == nullptr) return 0;
    hd_pack_head("BWPACKEND", "WritePackEnd");
    hd_line_hex("  ret = ", file->WritePackEnd());
    return 1;
}

int hd_file_brpack(bool first) {
    hdAvcIfo_File* file = hd_pack_file();
    if (file == nullptr) return 0;
    hd_pack_head(first ? "BRPACKBGN" : "BRPACKNEXT", first ? "ReadPackBegin" : "ReadPackNext");
    UInt8 id = 0;
    UInt32 length = 0;
    const UInt8* payload = nullptr;
    UInt32 result = first ? file->ReadPackBegin(&id, &length, &payload) : file->ReadPackNext(&id, &length, &payload);
    hd_line_hex(first ? "  ret     = " : "  ret = ", result);
    hd_line_dec("  data_ID = ", id);
    hd_line_dec("  length  = ", length);
    if (result == 0 && length != 0) {
        std::unique_ptr<char[]> data(new char[length + 1]);
        data[length] = 0;
        hd_out().PutStrLn(" call hdAvcIfo_File::Access");
        UInt32 read = file->Access(hdAvcIfo_File::kModeRead, data.get(), length);
        hd_line_hex("  ret     = ", read);
        if (read == 0) {
            hd_out().PutStr("  data = ");
            hd_out().PutStrLn(data.get());
        }
    }
    // The pack's buffer goes back at once (the read position stays for the next): a
    // console read left holding it would stop every later journal write for good.
    file->ReadPackEnd();
    return 1;
}
int hd_file_brpackbgn(long, char**) { return hd_file_brpack(true); }
int hd_file_brpacknext(long, char**) { return hd_file_brpack(false); }

int hd_file_bchangesec(long, char**) {
    hdAvcIfo_File* file = hd_pack_file();
    if (file == nullptr) return 0;
    hd_pack_head("BCHANGESEC", "ChangeSector");
    hd_line_hex("  ret = ", file->ChangeSector());
    return 1;
}

int hd_file_bgetrsize(long, char**) {
    hdAvcIfo_File* file = hd_pack_file();
    if (file == nullptr) return 0;
    hd_pack_head("BGETRSIZE", "GetBackupRemainSize");
    UInt32 remain = 0;
    hd_line_hex("  ret         = ", file->GetBackupRemainSize(&remain));
    hd_line_dec("  remain_size = ", remain);
    return 1;
}

int hd_file_bgetbpsize(long, char**) {
    hdAvcIfo_File* file = hd_pack_file();
    if (file == nullptr) return 0;
    hd_pack_head("BGETBPSIZE", "GetBackupPackSize");
    UInt16 size = 0;
    hd_line_hex("  ret       = ", file->GetBackupPackSize(&size));
    hd_line_dec("  pack_size = ", size);
    return 1;
}

int hd_file_bgetbstat(long, char**) {
    hdAvcIfo_File* file = hd_pack_file();
    if (file == nullptr) return 0;
    hd_pack_head("BGETBSTAT", "IsSectorStatus");
    hd_out().PutStr(" ret = ");
    hd_out().PutStrLn(file->IsSectorStatus() != 0 ? "true" : "false");
    return 1;
}

}  // namespace

void hdAvcIfo_Mcmd::PrintPesList(const UInt8* buffer, UInt32 size, const char* heading, bool dump) {
    constexpr UInt32 kEntries = 20;
    if (buffer == nullptr || size < kEntries) return;
    hd_out().PutCrLf();
    hd_out().PutStrLn(heading);
    auto characters = [buffer](const char* label, UInt32 at) {
        hd_out().PutStr(label);
        for (UInt32 k = at; k < at + 4; ++k) hd_out().PutChar(MprUtil_IsPrint(buffer[k]) ? buffer[k] : '.');
        hd_out().PutCrLf();
    };
    characters("  ID        : ", 0);
    characters("  Version   : ", 4);
    UInt32 count = 0;
    std::memcpy(&count, buffer + 16, sizeof count);
    hd_line_dec("  PES Count : ", count);
    if (std::memcmp(buffer, "PESI", 4) != 0 || std::memcmp(buffer + 4, "0100", 4) != 0) return;
    const UInt32 fit = (size - kEntries) / 8;
    for (UInt32 i = 0; i < count && i < fit; ++i) {
        UInt32 entry[2] = {};
        std::memcpy(entry, buffer + kEntries + 8 * i, sizeof entry);
        hd_out().PutStr("  PES Data [");
        hd_out().PutDecWidth(2, i);
        hd_out().PutStr("] : offset(");
        hd_out().PutDec(entry[0]);
        hd_out().PutStr(") size(");
        hd_out().PutDec(entry[1]);
        hd_out().PutStrLn(")");
        if (!dump) continue;
        if (entry[0] < size) {
            const UInt32 length = entry[1] < size - entry[0] ? entry[1] : size - entry[0];
            hd_out().Dump(entry[0], buffer + entry[0], length, false);
        }
        hd_out().PutCrLf();
    }
}

// The base-data write callback of "ENTWBDFNC": one test pack.
UInt32 hdAvcIfo_Mcmd::WriteBaseData(void* comment) {
    hd_out().Log("callback : hdAvcIfo_Mcmd::WriteBaseData");
    if (comment == nullptr) {
        hd_out().PutStrLn("error : no catch comment");
        return 0;
    }
    hd_out().PutStr("catch comment : ");
    hd_out().PutStrLn(static_cast<const char*>(comment));
    hdAvcIfo_File* file = hd_pack_file();
    if (file == nullptr) return 0;
    static const char kTestPack[] = "test_cmd!";
    hd_line_hex("  WritePackBegin ret = ", file->WritePackBegin(10, 10));
    hd_line_hex("  WritePack ret      = ", file->WriteBaseData(sizeof kTestPack, kTestPack));
    UInt32 result = file->WritePackEnd();
    hd_line_hex("  WritePackEnd ret   = ", result);
    return result;
}

namespace {

UInt32 hd_write_base_data(void* comment) { return hdAvcIfo_Mcmd::WriteBaseData(comment); }

int hd_file_entwbdfnc(long, char**) {
    hdAvcIfo_File* file = hd_pack_file();
    if (file == nullptr) return 0;
    static char kComment[] = "test ok";
    hd_out().Log("ENTWBDFNC");
    hd_out().PutStrLn(" call hdAvcIfo_File::EntryWriteBaseDataFunction");
    hd_out().PutStr("  Send Comment : ");
    hd_out().PutStrLn(kComment);
    hd_line_hex("  ret     = ", file->EntryWriteBaseDataFunction(hd_write_base_data, kComment));
    return 1;
}

}  // namespace

// ---- status queries of the top-level table ---------------------------------------------------

hdAvcIfo* hd_front() { return hdAvcIfo_Mcmd::GetFrontEnd(); }

const char* hd_frame_rate_name(UInt32 code) {
    static const char* const kNames[] = {"23.976", "24", "25", "29.97", "50", "59.94"};
    return code < 6 ? kNames[code] : "UNKNOWN";
}

void hd_seconds_line(const char* label, UInt32 seconds) {
    hd_out().PutStr(label);
    hd_out().PutDec(seconds);
    hd_out().PutStrLn("[sec]");
}

// The real category's resolutions 0 to 4, as the title and time lists name them.
constexpr const char* kHdRealResolutions[] = {"Real 1920x1080    : ", "Real 1440x1080    : ", "Real 1280x 720    : ",
                                              "Real  720x XXX    : ", "Real  UNKNOWN     : "};

int hd_st_getfmttime(long, char**) {
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    UInt32 time = 0;
    front->GetFormatTimeCmd(&time);
    hd_seconds_line("Format Time : ", time);
    return 1;
}

int hd_st_getfintime(long, char**) {
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    UInt32 finalize = 0, menu = 0;
    front->GetFinalizeTimeCmd(&finalize);
    front->GetMakeMenuTimeCmd(&menu);
    hd_seconds_line("Finalize Time  : ", finalize);
    hd_seconds_line("Make Menu Time : ", menu);
    return 1;
}

int hd_st_getrsttime(long, char**) {
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    UInt32 time = 0;
    front->GetRestructureTimeCmd(&time);
    hd_seconds_line("Restructure Time  : ", time);
    return 1;
}

int hd_st_getrenametime(long, char**) {
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    UInt32 time = 0;
    front->GetRenameDirTimeCmd(hdAvcIfo_Mcmd::mp_dfs, &time);
    hd_seconds_line("Rename Dir Time  : ", time);
    return 1;
}

int hd_st_getenafunc(long, char**) {
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    static const char* const kMaskNames[] = {
        "Movie Rec", "Photo Movie Rec", "Edit Delete", "Edit Erase", "Edit Copy", "Edit Move",
        "Edit Divide Real Title", "Edit Divide Virtual Title", "Edit Combine Real Title", "Edit Combine Virtual Title",
        "Finalize Cancel", "Finalize", "Restructure", "Set Media Name", "Edit Highlight Erase", "Edit Highlight Copy",
        "Edit Highlight Move", "Edit Divide Highlight Title", "Edit Combine Highlight Title"};
    static const char* const kTableNames[] = {
        "MovieRec", "photoMovieRec", "editDelete", "editErase", "editCopy", "editMove", "editDivideRealTitle",
        "editDivideVirtualTitle", "editCombineRealTitle", "editCombineVirtualTitle", "editProtectRealTitle",
        "editProtectVirtualTitle", "finalizeCancel", "finalize", "restructure", "setMediaName", "moviePlay"};
    // The label padded with blanks to its column, at least one blank before the colon.
    auto label = [](const char* text, UInt32 width) {
        hd_out().PutStr(text);
        UInt32 length = static_cast<UInt32>(std::strlen(text));
        do hd_out().PutChar(' ');
        while (++length < width);
        hd_out().PutStr(": ");
    };
    UInt32 mask = 0;
    front->GetEnableFuncMaskCmd(&mask);
    hd_out().PutStrLn("****** Enable Function Table ******");
    for (UInt32 bit = 0; bit < 19; ++bit) {
        label(kMaskNames[bit], 27);
        hd_out().PutStrLn((mask >> bit & 1) != 0 ? "Enable" : "Disable");
    }
    UInt32 table[17] = {};
    front->GetEnableFuncTblCmd(table);
    hd_out().PutCrLf();
    hd_out().PutStrLn("****** Enable Function Table ******");
    for (UInt32 i = 0; i < 17; ++i) {
        label(kTableNames[i], 24);
        for (UInt32 bit = 0; bit < 18; ++bit) {
            if (bit != 0 && bit % 4 == 0) hd_out().PutChar(' ');
            hd_out().PutChar((table[i] >> bit & 1) != 0 ? '1' : '0');
        }
        hd_out().PutStr(" : ");
        hd_out().PutHex(8, table[i]);
        hd_out().PutStr(" : ");
        hd_out().PutStrLn(table[i] != 0 ? "Disable" : "Enable");
    }
    static const char* const kLegend[] = {"1.notSupported/2.noContent/3.contentFull/4.tvSystem",
                                          "5.protect/6.version/7.flashBackup/8.formatLimit",
                                          "9.existMenu/10.existPhotoMovie/11.existBackupFile/12.multiFormats",
                                          "13.needRepair/14.needRecovery/15.needSalvage/16.needRestructure",
                                          "17.needRestartFinalize/18.other"};
    const std::string rule(77, '-');
    hd_out().PutStrLn(rule.c_str());
    for (const char* line : kLegend) hd_out().PutStrLn(line);
    hd_out().PutStrLn(rule.c_str());
    UInt32 build = 0;
    front->GetBuildDisableInfoCmd(&build);
    hd_out().PutStrLn("****** Build Disable Info ******");
    hd_out().PutStr("Value(");
    hd_out().PutHex(8, build);
    hd_out().PutStrLn(")");
    static const char* const kBuildNames[] = {"TV System        : ", "Not Loaded       : ", "Exist Menu       : ",
                                              "Need Restructure : ", "AVCHD Protect    : ", "Exist BDAV       : "};
    for (UInt32 bit = 0; bit < 6; ++bit) {
        hd_out().PutStr(kBuildNames[bit]);
        hd_out().PutStrLn((build >> bit & 1) != 0 ? "ON" : "OFF");
    }
    return 1;
}

int hd_st_getchpcnt(long, char**) {
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    static const char* const kCategories[] = {"Real", "Virtual", "Highlight"};
    static const char* const kResolutions[] = {" Total", " 1920x1080", " 1440x1080", " 1280x 720", "  720x XXX",
                                               "  UNKNOWN"};
    static const UInt32 kWidths[] = {18, 18, 21};
    UInt32 totals[3] = {};
    hd_out().PutStrLn("****** Title ******");
    for (UInt32 c = 0; c < 3; ++c) {
        UInt32 counts[6] = {};
        front->GetTitleCntCmd(c, &counts[0]);
        for (UInt32 r = 0; r < 5; ++r) front->GetTitleCntCmd(c, r, &counts[r + 1]);
        totals[c] = counts[0];
        for (UInt32 r = 0; r < 6; ++r) {
            std::string text = std::string(kCategories[c]) + kResolutions[r];
            text.resize(kWidths[c], ' ');
            hd_out().PutStr(text.c_str());
            hd_out().PutStr(": ");
            hd_out().PutDecLn(counts[r]);
        }
    }
    static const char* const kHeads[] = {"****** Chapter [Real Title] ******", "****** Chapter [Virtual Title] ******",
                                         "****** Chapter [Highlight Title]  ******"};
    for (UInt32 c = 0; c < 3; ++c) {
        hd_out().PutStrLn(kHeads[c]);
        UInt32 count = 0;
        front->GetChapterCntCmd(c, 0xffff, &count);
        hd_line_dec("Title Set         : ", count);
        for (UInt32 k = 1; k <= totals[c] && k <= 0xffff; ++k) {
            count = 0;
            front->GetChapterCntCmd(c, k, &count);
            hd_out().PutStr("Title[");
            hd_out().PutDecWidth(4, k);
            hd_line_dec("]       : ", count);
        }
    }
    return 1;
}

int hd_st_gettotaltime(long, char**) {
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    UInt64 total = 0;
    UInt32 duration = 0, rate = 0xffffffff;
    front->GetTotalPbTimeCmd(0, &total);
    front->GetRecFrameInfoCmd(&duration, &rate);
    hd_out().PutStrLn("****** Total Time ******");
    hd_out().PutStr("  Total PB Time  : ");
    hd_out().PutDec(static_cast<UInt32>(total / 90000));
    hd_out().PutStr("sec (");
    hd_out().PutDec(static_cast<UInt32>(total));
    hd_out().PutStrLn("@90kHz)");
    hd_line_dec("  Frame Duration : ", duration);
    hd_out().PutStr("  Frame Rate     : ");
    hd_out().PutStrLn(hd_frame_rate_name(rate));
    hd_out().PutStrLn("****** Title Total Time (90kHz)******");
    for (UInt32 r = 0; r < 5; ++r) {
        UInt64 time = 0;
        front->GetTotalPbTimeCmd(0, r, &time);
        hd_out().PutStr(kHdRealResolutions[r]);
        hd_out().PutStr("0x");
        hd_hex64(time);
        hd_out().PutCrLf();
    }
    return 1;
}

int hd_st_gettitletime(long argc, char** argv) {
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    UInt32 category = 0;
    if (argc > 1 && !hd_key(argv[1], kHdCatLib, &category)) {
        hd_out().Log("GETTITLETIME [CAT(R/V/H)] [TTL]");
        return 0;
    }
    const UInt32 title = argc > 2 ? hd_dec(argv[2]) : 1;
    UInt64 time = 0;
    front->GetTitlePbTimeCmd(category, title, &time);
    hd_out().PutStrLn("****** Title Pb Time ******");
    hd_out().PutStr("  Title PB Time  : ");
    hd_out().PutDec(static_cast<UInt32>(time));
    hd_out().PutStrLn("@90kHz");
    return 1;
}

// The chapter of GETPROPERTY and GETCHPINFO: word 1 the chapter (1), word 2 the category
// (real), word 3 the title (the real title set, title 1 of the others). A category outside
// R/V/H prints the row's help as a tagged line.
bool hd_chapter_words(long argc, char** argv, const char* help, UInt32* category, UInt32* title, UInt32* chapter) {
    *chapter = argc > 1 ? hd_dec(argv[1]) : 1;
    *category = 0;
    if (argc > 2 && !hd_key(argv[2], kHdCatLib, category)) {
        hd_out().Log(help);
        return false;
    }
    *title = argc > 3 ? hd_dec(argv[3]) : *category == 0 ? 0xffff : 1;
    return true;
}

int hd_st_getdubchpcnt(long, char**) {
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    UInt32 count = 0;
    front->GetChapterCntCmd(hdAvcIfo::ChapterCountOf::kDubbing, 0, 0xffff, &count);
    hd_out().PutStrLn("****** Chapter [Real Title] ******");
    hd_line_dec("Title Set   : ", count);
    return 1;
}

int hd_st_getfileinfo(long, char**) {
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    hdAvcIfo_UnwrittenFileInfo info{};
    front->GetUnwrittenFileInfoCmd(&info);
    hd_out().PutStrLn("****** Unwritten File Info ******");
    hd_line_dec("  Unwritten File Count : ", info.unwrittenFileCount);
    hd_line_dec("  Unwritten File Size  : ", info.unwrittenFileSize);
    hd_line_dec("  Backup File Count    : ", info.backupFileCount);
    hd_line_dec("  Backup File Size     : ", info.backupFileSize);
    hd_line_dec("  Total Menu Page Count: ", info.totalMenuPageCount);
    return 1;
}

const char* hd_name_of(UInt32 value, const char* const* names, UInt32 count, const char* other) {
    return value < count ? names[value] : other;
}

int hd_st_getchpinfo(long argc, char** argv) {
    UInt32 category = 0, title = 0, chapter = 0;
    if (!hd_chapter_words(argc, argv, "GETCHPINFO [CHP] [CAT(R/V/H)] [TTL]", &category, &title, &chapter)) return 0;
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    UInt32 playList = 0, mark = 0, seamless = 0;
    front->GetPlayListNoCmd(category, title, chapter, &playList, &mark);
    Int16 difference = 0;
    UInt8 date[7] = {};
    const bool dated = front->GetChapterRecDateTimeCmd(category, title, chapter, &difference, date) == 0;
    UInt64 time = 0;
    front->GetChapterPbTimeCmd(category, title, chapter, &time);
    front->GetChapterSeamlessInfoCmd(category, title, chapter, &seamless);
    hdAvcIfo_ChapterVideoAttr video{};
    front->GetChapterVideoAttrCmd(category, title, chapter, &video);
    hdAvcIfo_ChapterAudioAttr audio{};
    front->GetChapterAudioAttrCmd(category, title, chapter, &audio);
    char text[64];
    hd_out().PutStrLn("****** Chapter Info ******");
    std::snprintf(text, sizeof text, "  PlayList File No   : %05u", static_cast<unsigned>(playList));
    hd_out().PutStrLn(text);
    hd_line_dec("  PlayList Mark ID   : ", mark);
    hd_out().PutStr("  Time Valid Flag    : ");
    hd_out().PutStrLn(dated ? "Valid" : "Invalid");
    std::snprintf(text, sizeof text, "  Time Diff          : %s%d", difference < 0 ? "-" : "",
                  difference < 0 ? -difference : difference);
    hd_out().PutStrLn(text);
    std::snprintf(text, sizeof text, "  Local Time         : %u/%u/%u %u:%u:%u", (date[0] << 8) | date[1], date[2],
                  date[3], date[4], date[5], date[6]);
    hd_out().PutStrLn(text);
    std::snprintf(text, sizeof text, "  Chapter Pb Time    : %llu.%03u", static_cast<unsigned long long>(time / 90000),
                  static_cast<unsigned>(time % 90000 * 1000 / 90000));
    hd_out().PutStrLn(text);
    static const char* const kSeamless[] = {"NOT_SEAMLESS_CONNECTION", "CLEAN_BREAK_SEAMLESS", "CONTINUOUS_SEAMLESS"};
    hd_out().PutStr("  Chapter Seamless   : ");
    hd_out().PutStrLn(hd_name_of(seamless, kSeamless, 3, "UNKNOWN"));
    hd_out().PutStrLn("*** Chapter Video Attr ***");
    static const char* const kProfiles[] = {"HIGH_PROFILE", "MAIN_PROFILE", "OTHER_PROFILE"};
    static const char* const kLevels[] = {"LEVEL_3", "LEVEL_3_1", "LEVEL_3_2", "LEVEL_4", "LEVEL_4_1", "LEVEL_OTHER"};
    static const char* const kRates[] = {"23.976", "24", "25", "29.97", "50", "59.94"};
    static const char* const kAspects[] = {"4:3", "16:9", "UNKNOWN", "OTHER"};
    static const char* const kPictures[] = {"Interlace", "Progressive"};
    hd_out().PutStr("  CodingProfile      : ");
    hd_out().PutStrLn(hd_name_of(video.codingProfile, kProfiles, 3, "UNKNWON"));
    hd_out().PutStr("  CodingLevel        : ");
    hd_out().PutStrLn(hd_name_of(video.codingLevel, kLevels, 6, "UNKNWON"));
    hd_out().PutStr("  FrameRate          : ");
    hd_out().PutStrLn(hd_name_of(video.frameRate, kRates, 6, "UNKNOWN"));
    std::snprintf(text, sizeof text, "  Resolution H       : %u V : %u", video.horizontal, video.vertical);
    hd_out().PutStrLn(text);
    hd_out().PutStr("  AspectRatio        : ");
    hd_out().PutStrLn(hd_name_of(video.aspectRatio, kAspects, 4, "UNKNOWN"));
    hd_out().PutStr("  PictureType        : ");
    hd_out().PutStrLn(hd_name_of(video.pictureType, kPictures, 2, "UNKNOWN"));
    hd_out().PutStrLn("*** Chapter Audio Attr ***");
    hd_out().PutStr("  AudioStreamExist   : ");
    hd_out().PutStrLn(audio.exists != 0 ? "Exist" : "None");
    static const char* const kAudio[] = {"AC3", "LPCM"};
    hd_out().PutStr("  TypeOfAudio        : ");
    hd_out().PutStrLn(hd_name_of(audio.typeOfAudio, kAudio, 2, "UNKNOWN"));
    hd_line_dec("  SamplingRate       : ", audio.samplingRate);
    return 1;
}

int hd_st_getproperty(long argc, char** argv) {
    UInt32 category = 0, title = 0, chapter = 0;
    if (!hd_chapter_words(argc, argv, "GETPROPERTY [CHP] [CAT(R/V/H)] [TTL]", &category, &title, &chapter)) return 0;
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    UInt8 property = 0;
    front->GetChapterPropertyCmd(category, title, chapter, &property);
    hd_out().PutStrLn("****** Chapter Property ******");
    const char* const labels[] = {"  Mark Protect  : ", "  Title Protect : ", "  Disc Protect  : ", "  Photo Movie   : "};
    for (UInt32 bit = 0; bit < 4; ++bit) hd_line_dec(labels[bit], (property >> bit) & 1u);
    return 1;
}

// ---- LDEBUG: chapter edits and the medium's name ----------------------------------------------

// A library category word (R 0, V 1, H 2) or the tagged line "ILLEGAL PARAMETER".
bool hd_lib_category(const char* word, UInt32* category, const HdKey* set = kHdCatLib) {
    if (hd_key(word, set, category)) return true;
    hd_out().Log("ILLEGAL PARAMETER");
    return false;
}

// The face words of the library form: the chapter first, then category and title; with
// fewer than three words a chapter of the real title set.
void hd_face_words(long argc, char** argv, UInt32* category, UInt32* title, UInt32* chapter) {
    *chapter = argc > 1 ? hd_dec(argv[1]) : 1;
    *category = 0;
    *title = kHdTitleSet;
    if (argc > 3) {
        *category = hd_dec(argv[2]);
        *title = hd_dec(argv[3]);
    }
}

int hd_lib_getfacecount(long argc, char** argv) {
    UInt32 category = 0, title = 0, chapter = 0;
    hd_face_words(argc, argv, &category, &title, &chapter);
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front == nullptr) return 0;
    UInt32 count = 0;
    front->GetDetectedFaceCountCmd(category, title, chapter, &count);
    hd_line_dec("face_count   : ", count);
    return 1;
}

int hd_lib_getfaceinfo(long argc, char** argv) {
    UInt32 category = 0, title = 0, chapter = 0;
    hd_face_words(argc, argv, &category, &title, &chapter);
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front == nullptr) return 0;
    UInt8 record[20] = {};
    front->GetDetectedFaceInfoCmd(category, title, chapter, argc > 4 ? hd_dec(argv[4]) : 1, record);
    return 1;
}

int hd_lib_getfacegi(long argc, char** argv) {
    UInt32 category = 0, title = 0, chapter = 0;
    hd_face_words(argc, argv, &category, &title, &chapter);
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    if (front == nullptr) return 0;
    hdAvcIfo_FaceGeneralInfo info{};
    front->GetFaceGeneralInfoCmd(category, title, chapter, &info);
    return 1;
}

void hd_gps_rationals(const PubGps::Rational* values, UInt32 n) {
    for (UInt32 i = 0; i < n; ++i) {
        if (i != 0) hd_out().PutStr(": ");
        hd_out().PutDec(values[i].numerator);
        hd_out().PutStr("/");
        hd_out().PutDec(values[i].denominator);
    }
}

// One item of the GPS dump: its label, then "true " and what `value` prints, or "false".
template <typename Print>
void hd_gps_item(const char* label, bool valid, Print value) {
    hd_out().PutStr(label);
    if (!valid) {
        hd_out().PutStrLn("false");
        return;
    }
    hd_out().PutStr("true ");
    value();
    hd_out().PutCrLf();
}

void hd_gps_dump(const PubGps::GpsInfoWithTime& record) {
    const PubGps::GpsInfo& g = record.info;
    hd_out().PutStr(" time offset       : 0x");
    hd_out().PutHex(8, static_cast<UInt32>(record.time >> 32));
    hd_out().PutHexLn(8, static_cast<UInt32>(record.time));
    hd_out().PutStrLn(" ## gpsInfo ");
    auto ref = [](UInt32 code, const char* const* words, UInt32 n) { hd_out().PutStr(code < n ? words[code] : words[n - 1]); };
    static const char* const kLatitude[] = {"[LATITUDE_REF_N] ", "[LATITUDE_REF_S] "};
    static const char* const kLongitude[] = {"[LONGITUDE_REF_E] ", "[LONGITUDE_REF_W] "};
    static const char* const kAltitude[] = {"[ALTITUDE_REF_ABOVE_SEA_LEVEL] ", "[ALTITUDE_REF_BELOW_SEA_LEVEL] "};
    static const char* const kStatus[] = {"[GPS_STATUS_A]", "[GPS_STATUS_V]"};
    static const char* const kMeasure[] = {"[GPS_MEASURE_MODE_2]", "[GPS_MEASURE_MODE_3]"};
    static const char* const kSpeed[] = {"[SPEED_REF_K] ", "[SPEED_REF_M] ", "[SPEED_REF_N] "};
    static const char* const kTrack[] = {"[TRACK_REF_T] ", "[TRACK_REF_M] "};
    static const char* const kDirection[] = {"[IMG_DIRECTION_REF_T] ", "[IMG_DIRECTION_REF_M] "};
    hd_gps_item(" bVersionIdValid   : ", g.bVersionIdValid, [&] {
        for (UInt8 b : g.bVersionId) {
            hd_out().PutStr("[");
            hd_out().PutDecWidth(2, b);
            hd_out().PutStr("]");
        }
    });
    hd_gps_item(" bLatitudeValid    : ", g.bLatitudeValid, [&] {
        ref(g.latitudeRef, kLatitude, 2);
        hd_gps_rationals(g.latitude, 3);
    });
    hd_gps_item(" bLongitudeValid   : ", g.bLongitudeValid, [&] {
        ref(g.longitudeRef, kLongitude, 2);
        hd_gps_rationals(g.longitude, 3);
    });
    hd_gps_item(" bAltitudeValid    : ", g.bAltitudeValid, [&] {
        ref(g.altitudeRef, kAltitude, 2);
        hd_gps_rationals(&g.altitude, 1);
    });
    hd_gps_item(" bDateStampValid   : ", g.bDateStampValid, [&] {
        hd_out().PutCrLf();
        hd_out().PutDec(g.dateStamp.year);
        hd_out().PutStr("/");
        hd_out().PutDec(g.dateStamp.month);
        hd_out().PutStr("/");
        hd_out().PutDec(g.dateStamp.day);
    });
    hd_gps_item(" bTimeStampValid   : ", g.bTimeStampValid, [&] { hd_gps_rationals(g.timeStamp, 3); });
    hd_gps_item(" bStatusValid      : ", g.bStatusValid, [&] { ref(g.status, kStatus, 2); });
    hd_gps_item(" bMeasureModeValid : ", g.bMeasureModeValid, [&] { ref(g.measureMode, kMeasure, 2); });
    hd_gps_item(" bDopValid         : ", g.bDopValid, [&] { hd_gps_rationals(&g.dop, 1); });
    hd_gps_item(" bSpeedValid       : ", g.bSpeedValid, [&] {
        ref(g.speed_ref, kSpeed, 3);
        hd_gps_rationals(&g.speed, 1);
    });
    hd_gps_item(" bTrackValid       : ", g.bTrackValid, [&] {
        ref(g.track_ref, kTrack, 2);
        hd_gps_rationals(&g.track, 1);
    });
    hd_gps_item(" bImgDirectionValid: ", g.bImgDirectionValid, [&] {
        ref(g.imgDirectionRef, kDirection, 2);
        hd_gps_rationals(&g.imgDirection, 1);
    });
    hd_gps_item(" bMapDatumValid    : ", g.bMapDatumValid, [&] {
        char datum[sizeof g.mapDatum + 1] = {};
        std::memcpy(datum, g.mapDatum, sizeof g.mapDatum);
        hd_out().PutStr(datum);
    });
}

int hd_lib_getgpscount(long argc, char** argv) {
    if (argc < 4) return hd_few("GETGPSCOUNT [CAT(R/V/H]) [TTL] [CHP]", false);
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    UInt32 category = 0;
    if (front == nullptr || !hd_lib_category(argv[1], &category)) return 0;
    UInt32 count = 0;
    front->GetGpsCountCmd(category, hd_hex(argv[2]), hd_dec(argv[3]), &count);
    hd_line_dec("gps_count   : ", count);
    return 1;
}

int hd_lib_getgpsinfo(long argc, char** argv) {
    if (argc < 5) return hd_few("GETGPSINFO [CAT(R/V/H)] [TTL] [CHP] [GPS_NO]", false);
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    UInt32 category = 0;
    if (front == nullptr || !hd_lib_category(argv[1], &category)) return 0;
    const UInt32 n = hd_dec(argv[4]);
    PubGps::GpsInfoWithTime record{};
    if (front->GetGpsInfoCmd(category, hd_hex(argv[2]), hd_dec(argv[3]), n, &record) == 0) {
        hd_out().PutStr(" GPSInfo[");
        hd_out().PutDecWidth(4, n);
        hd_out().PutStrLn("] --");
        hd_gps_dump(record);
    }
    return 1;
}

int hd_ld_combine(long argc, char** argv) {
    if (argc < 4) return hd_few("COMBINE [CAT(R/V/H)] [TTL(Hex)] [CHP(Dec)]", false);
    hdAvcIfo* front = hd_front();
    UInt32 category = 0;
    if (front == nullptr || !hd_lib_category(argv[1], &category)) return 0;
    front->CombineChapterCmd(category, hd_hex(argv[2]), hd_dec(argv[3]));
    return 1;
}

// "DIVIDE RSM" divides where the playback in progress is; otherwise at the playlist, play
// item and entry-point time (45 kHz) of the words.
int hd_ld_divide(long argc, char** argv) {
    if (argc < 2) return hd_few("DIVIDE", false);
    hdAvcIfo_ResumeInfo resume{};
    const bool atPlayback = hdAvcIfo_Util::StrICmp(argv[1], "RSM") == 0;
    if (!atPlayback && argc < 4) return hd_few("DIVIDE", false);
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    if (atPlayback) {
        front->GetResumeInfoCmd(&resume);
    } else {
        resume.playListId = static_cast<UInt16>(hd_hex(argv[1]));
        resume.playItemId = static_cast<UInt16>(hd_hex(argv[2]));
        resume.ptsEpStart = hd_hex(argv[3]);
    }
    front->DivideChapterCmd(&resume, nullptr, nullptr);
    return 1;
}

// "BGNCOPY" and "BGNMOVE": the source and destination categories.
template <UInt32 (hdAvcIfo::*Begin)(UInt32, UInt32)>
int hd_ld_begin_pair(long argc, char** argv, const char* word) {
    if (argc < 3) return hd_few(word, false);
    hdAvcIfo* front = hd_front();
    UInt32 source = 0, destination = 0;
    if (front == nullptr || !hd_lib_category(argv[1], &source) || !hd_lib_category(argv[2], &destination)) return 0;
    (front->*Begin)(source, destination);
    return 1;
}
int hd_ld_bgncopy(long argc, char** argv) { return hd_ld_begin_pair<&hdAvcIfo::BeginCopyChapterCmd>(argc, argv, "BGNCOPY"); }
int hd_ld_bgnmove(long argc, char** argv) { return hd_ld_begin_pair<&hdAvcIfo::BeginMoveChapterCmd>(argc, argv, "BGNMOVE"); }

int hd_ld_execopy(long argc, char** argv) {
    if (argc < 5) return hd_few("EXECOPY", false);
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    UInt64 offset = 0;
    UInt32 duration = 0xffffffff;
    if (argc >= 7) {
        offset = hd_hex(argv[5]);
        duration = hd_hex(argv[6]);
    }
    UInt32 adjust = 0, result = 0;
    front->ExecCopyChapterCmd(hd_hex(argv[1]), hd_dec(argv[2]), offset, duration, hd_dec(argv[3]), hd_dec(argv[4]),
                              &adjust, &result);
    hd_out().PutStr(" result duration : 0x");
    hd_out().PutHex(8, result);
    hd_out().PutStr(" /adjust offset : ");
    const Int32 signedAdjust = static_cast<Int32>(adjust);
    if (signedAdjust < 0) hd_out().PutChar('-');
    hd_out().PutDec(signedAdjust < 0 ? 0u - adjust : adjust);
    hd_out().PutStrLn("@90kHz");
    return 1;
}

int hd_ld_endcopy(long, char**) {
    if (hdAvcIfo* front = hd_front()) front->EndCopyChapterCmd();
    return 1;
}
int hd_ld_cancelcopy(long, char**) {
    if (hdAvcIfo* front = hd_front()) front->CancelCopyChapterCmd();
    return 1;
}

int hd_ld_exemove(long argc, char** argv) {
    if (argc < 5) return hd_few("EXEMOVE", false);
    if (hdAvcIfo* front = hd_front())
        front->ExecMoveChapterCmd(hd_hex(argv[1]), hd_dec(argv[2]), hd_dec(argv[3]), hd_dec(argv[4]));
    return 1;
}
int hd_ld_endmove(long, char**) {
    if (hdAvcIfo* front = hd_front()) front->EndMoveChapterCmd();
    return 1;
}

int hd_ld_bgndelete(long argc, char** argv) {
    if (argc < 2) return hd_few("BGNDELETE", false);
    hdAvcIfo* front = hd_front();
    UInt32 category = 0;
    if (front == nullptr || !hd_lib_category(argv[1], &category)) return 0;
    front->BeginDeleteChapterCmd(category);
    return 1;
}
int hd_ld_exedelete(long argc, char** argv) {
    if (argc < 4) return hd_few("EXEDELETE", false);
    if (hdAvcIfo* front = hd_front()) front->ExecDeleteChapterCmd(hd_hex(argv[1]), hd_dec(argv[2]), hd_dec(argv[3]));
    return 1;
}
int hd_ld_enddelete(long, char**) {
    if (hdAvcIfo* front = hd_front()) front->EndDeleteChapterCmd();
    return 1;
}

constexpr HdKey kHdCatProtect[] = {{"R", 0}, {"V", 1}, {nullptr, 0}};
int hd_ld_bgnprotect(long argc, char** argv) {
    if (argc < 2) return hd_few("BGNPROTECT", false);
    hdAvcIfo* front = hd_front();
    UInt32 category = 0;
    if (front == nullptr || !hd_lib_category(argv[1], &category, kHdCatProtect)) return 0;
    front->BeginProtectChapterCmd(category);
    return 1;
}
int hd_ld_exeprotect(long argc, char** argv) {
    if (argc < 4) return hd_few("EXEPROTECT", false);
    const UInt8 protect = hdAvcIfo_Util::StrICmp(argv[3], "ON") == 0 ? 1 : 0;
    if (hdAvcIfo* front = hd_front()) front->ExecProtectChapterCmd(hd_hex(argv[1]), hd_dec(argv[2]), protect);
    return 1;
}
int hd_ld_endprotect(long, char**) {
    if (hdAvcIfo* front = hd_front()) front->EndProtectChapterCmd();
    return 1;
}

int hd_ld_setmedianame(long argc, char** argv) {
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    const UInt8 code = static_cast<UInt8>(argc > 1 ? hd_dec(argv[1]) : 145);
    front->SetMediaNameCmd(code, argc > 2 ? argv[2] : "MONITOR TEST");
    return 1;
}

int hd_ld_getmedianame(long, char**) {
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    char name[257] = {};
    UInt8 code = 0;
    front->GetMediaNameCmd(name, &code);
    hd_out().PutStr("MediaName : (");
    hd_out().PutHex(2, code);
    hd_out().PutStr(")[");
    hd_out().PutStr(name);
    hd_out().PutStrLn("]");
    return 1;
}

// ---- photo movies, menu attribute, finalization, padding and stream paths ----

int hd_ld_setrsvphoto(long argc, char** argv) {
    if (argc < 2) return hd_few("SETRSVPHOTO [num]", false);
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    front->ReservePhotoMovieResourceCmd(hd_dec(argv[1]));
    return 1;
}

int hd_ld_getrsvphoto(long, char**) {
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    UInt32 amount = 0, second = 0;
    front->GetReservedPhotoMovieResourceCmd(&amount, &second);
    hd_line_dec("Reserved Photo Movie : ", amount);
    hd_line_dec("Reserved Second      : ", second);
    return 1;
}

int hd_ld_setmenurecattr(long argc, char** argv) {
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    hdAvcIfo_MenuRecAttribute attribute{0, 1, 1, 1};
    if (argc > 1) {
        if (hdAvcIfo_Util::StrICmp(argv[1], "ON") == 0) attribute.menuMake = 1;
        else if (hdAvcIfo_Util::StrICmp(argv[1], "OFF") == 0) attribute.menuMake = 0;
        else return hd_invalid();
    }
    if (argc > 2) attribute.menuType = hd_dec(argv[2]);
    const char* const binary[2] = {"0", "1"};
    UInt32* fields[2] = {&attribute.aspect, &attribute.pictureType};
    for (long w = 3; w < 5 && w < argc; ++w) {
        if (std::strcmp(argv[w], binary[0]) == 0) *fields[w - 3] = 0;
        else if (std::strcmp(argv[w], binary[1]) == 0) *fields[w - 3] = 1;
        else return hd_invalid();
    }
    front->SetMenuRecAttributeCmd(&attribute);
    return 1;
}

#define HD_FRONT_ROW(fn, call)              \
    int fn(long, char**) {                  \
        hdAvcIfo* front = hd_front();       \
        if (front == nullptr) return 0;     \
        front->call;                        \
        return 1;                           \
    }
HD_FRONT_ROW(hd_ld_writedatabase, WriteDatabaseFilesCmd())
HD_FRONT_ROW(hd_ld_beginfinalize, BeginFinalizeCmd())
HD_FRONT_ROW(hd_ld_cancelfinalize, CancelFinalizeCmd())
HD_FRONT_ROW(hd_ld_endfinalize, EndFinalizeCmd(nullptr, 0))
HD_FRONT_ROW(hd_ld_restartfinalize, RestartFinalizeCmd())
#undef HD_FRONT_ROW

// The page of the menu queries: word 1, from 1.
UInt32 hd_menu_page(long argc, char** argv) { return argc > 1 ? hd_dec(argv[1]) : 1; }

int hd_ld_getmenurecinfo(long, char**) {
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    hdAvcIfo_MenuRecInformation info{};
    front->GetMenuRecInformationCmd(&info);
    return 1;
}

int hd_ld_getpageinfo(long argc, char** argv) {
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    hdAvcIfo_MenuPageInformation page{};
    front->GetMenuPageInformationCmd(hd_menu_page(argc, argv), &page);
    return 1;
}

int hd_ld_getpictime(long argc, char** argv) {
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    hdAvcIfo_MenuPictureTime time{};
    front->GetMenuRecPictureTimeCmd(hd_menu_page(argc, argv), &time);
    return 1;
}

int hd_ld_getmenustream(long argc, char** argv) {
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    constexpr UInt32 kSize = 0x8000;
    std::unique_ptr<UInt8[]> buffer(new UInt8[kSize]());
    front->GetMenuGraphicsStreamCmd(hd_menu_page(argc, argv), buffer.get());
    hdAvcIfo_Mcmd::PrintPesList(buffer.get(), kSize, "****** Menu Graphics PES Data ******",
                                argc > 2 && hdAvcIfo_Util::StrICmp(argv[2], "DUMP") == 0);
    return 1;
}

int hd_ld_openmenurecfile(long, char**) {
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    UInt32 handle = 0;
    front->OpenMenuRecFileCmd(&handle);
    return 1;
}

int hd_ld_closemenurecfile(long argc, char** argv) {
    UInt32 canceled = 0;
    if (!hd_word(argc, argv, 1, kHdFlushMode, 0, &canceled)) return 0;
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    front->CloseMenuRecFileCmd(canceled);
    return 1;
}

// Six words give the page (times hexadecimal, the rest decimal); fewer the test page.
int hd_ld_addpageinfo(long argc, char** argv) {
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    hdAvcIfo_MenuPageReport page{0x1000000, 0x100AFF5, 0x1001776, 0x1800, 0x800, 0, {}};
    if (argc >= 7) {
        page = {hd_hex(argv[1]), hd_hex(argv[2]), hd_hex(argv[3]), hd_dec(argv[4]), hd_dec(argv[5]), hd_dec(argv[6]), {}};
    }
    front->AddMenuPageInfoCmd(&page, 1);
    return 1;
}

// What a medium not yet loaded would need: a look through the front end, which lets the
// medium go again.
int hd_ld_chksalvage(long argc, char** argv) {
    if (argc < 2) return hd_few("CHKSALVAGE", false);
    UInt32 access = 2;
    if (!hd_word(argc, argv, 2, kHdAccess, 2, &access)) return 0;
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    dfs_If* dfs = dfs_If::FindByDeviceName(argv[1]);
    if (dfs == nullptr) return hd_invalid("DEVICE FILE ERROR");
    hdAvcIfo_Mcmd::mp_dfs = dfs;
    bool salvage = false, restart = false, reload = false;
    front->CheckSalvageStatusCmd(dfs, access, &salvage, &restart, &reload);
    hdAvcIfo_Mcmd::mp_dfs = nullptr;
    hd_out().PutStr("Salvage Status      : ");
    hd_out().PutStrLn(salvage ? "Need" : "Need Not");
    hd_out().PutStr("Restructure Status  : ");
    hd_out().PutStrLn(restart ? "Need to Restart" : "Need Not to Restart");
    hd_out().PutStr("Reload Media Status : ");
    hd_out().PutStrLn(reload ? "Need to Reload Media" : "Need Not to Reload Media");
    return 1;
}

int hd_ld_getstreampath(long argc, char** argv) {
    if (argc < 3) return hd_few("GETSTREAMPATH", false);
    UInt32 side = 0;
    if (hdAvcIfo_Util::StrICmp(argv[1], "SRC") == 0) side = 0;
    else if (hdAvcIfo_Util::StrICmp(argv[1], "DST") == 0) side = 1;
    else return hd_invalid();
    hdAvcIfo_dummySequence* sequence = hdAvcIfo_Mcmd::GetSequence();
    if (sequence == nullptr) return 0;
    char path[256] = {};
    sequence->GetStreamFullPathStr(hd_dec(argv[2]), side, path);
    hd_out().PutStr("Full Path  : ");
    hd_out().PutStrLn(path);
    return 1;
}

// ---- LDEBUG: the secondary medium and the disc build -------------------------------------------

int hd_ld_loadsecond(long argc, char** argv) {
    if (argc < 2) return hd_few("LOADSECOND", false);
    UInt32 type = 2;
    if (!hd_word(argc, argv, 2, kHdSecondDevice, 2, &type)) return 0;
    hdAvcIfo* front = hd_front();
    dfs_If* dfs = front != nullptr ? hd_find_dfs(argv[1]) : nullptr;
    if (dfs == nullptr) return 0;
    hdAvcIfo_Mcmd::mp_dfs_second = dfs;
    front->LoadSecondaryMediaCmd(dfs, type);
    return 1;
}

int hd_ld_unloadsecond(long argc, char** argv) {
    if (argc < 2) return hd_few("UNLOADSECOND", false);
    UInt32 mode = 0;
    if (!hd_word(argc, argv, 1, kHdUnload, 0, &mode)) return 0;
    if (hd_loaded_file() == nullptr) return 0;
    const bool error = argc > 2 && hdAvcIfo_Util::StrICmp(argv[2], "ERROR") == 0;
    hd_front()->UnloadSecondaryMediaCmd(mode, error ? 1 : 0);
    hdAvcIfo_Mcmd::mp_dfs_second = nullptr;
    return 1;
}

// The build list: the decimal words from word 1 on, at most ten.
UInt32 hd_build_list(long argc, char** argv, UInt16 list[10]) {
    UInt32 n = 0;
    for (long i = 1; i < argc && n < 10; ++i) {
        const char* word = argv[i];
        bool digits = true;
        for (const char* c = word; *c != 0; ++c) digits = digits && *c >= '0' && *c <= '9';
        if (!digits) continue;
        list[n] = static_cast<UInt16>(hd_dec(word));
        char line[32];
        std::snprintf(line, sizeof line, " add build_list = %05u", static_cast<unsigned>(list[n]));
        hd_out().PutStrLn(line);
        ++n;
    }
    return n;
}

int hd_ld_checkbuild(long argc, char** argv) {
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    UInt16 list[10] = {};
    const UInt32 count = hd_build_list(argc, argv, list);
    hdAvcIfo_Mcmd::mb_is_resume = hdAvcIfo_Mcmd::mb_is_interrupt;
    hdAvcIfo_Mcmd::m_resume_position = hdAvcIfo_Mcmd::m_interrupt_position;
    const avchd_disc_limits limits = {0xffffffff, 0xffffffff, kHdBuildLimits.totalFileSize};
    UInt32 index = 0, files = 0, factor = 0;
    UInt64 size = 0;
    UInt8 interrupt = 0;
    hdAvcIfo_DubProgressInfo progress{};
    front->CheckBuildAvchdCmd(count, list, hdAvcIfo_Mcmd::mb_is_resume ? 1 : 0, &hdAvcIfo_Mcmd::m_resume_position,
                              kHdAlign, kHdAlign, &limits, &index, &interrupt, &hdAvcIfo_Mcmd::m_interrupt_position,
                              &files, &size, &factor, &progress);
    hdAvcIfo_Mcmd::mb_is_interrupt = interrupt != 0;
    return 1;
}

int hd_ld_bgnbuild(long, char**) {
    if (hdAvcIfo* front = hd_front()) front->BeginBuildAvchdCmd();
    return 1;
}

// The build of the listed chapters from the console's positions; the stream ranges it lists
// (at most 100) in `*entries`.
UInt32 hd_exec_build(hdAvcIfo& front, long argc, char** argv, std::vector<AvchdDubFileEntry>* entries) {
    UInt16 list[10] = {};
    const UInt32 count = hd_build_list(argc, argv, list);
    std::vector<UInt8> pool(4096);
    DubWorkArea area = {pool.data(), static_cast<UInt32>(pool.size())};
    AvchdDubFileList files(&area, 100);
    UInt32 built = 0, listed = 0;
    UInt32 rc = front.ExecBuildAvchdCmd(count, list, hdAvcIfo_Mcmd::mb_is_resume ? 1 : 0,
                                        &hdAvcIfo_Mcmd::m_resume_position, hdAvcIfo_Mcmd::mb_is_interrupt ? 1 : 0,
                                        &hdAvcIfo_Mcmd::m_interrupt_position, 100, &built, &listed, &files);
    entries->assign(files.GetEntryCount(), AvchdDubFileEntry{});
    for (UInt32 i = 0; i < files.GetEntryCount(); ++i) files.Get(i, &(*entries)[i]);
    return rc;
}

int hd_ld_exebuild(long argc, char** argv) {
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    std::vector<AvchdDubFileEntry> entries;
    hd_exec_build(*front, argc, argv, &entries);
    return 1;
}

// As LEXEBUILD; a build that succeeds copies its stream files through a 96 KiB buffer. The
// last result goes to the error log, whose banner shows a failure.
int hd_ld_exebuildcopy(long argc, char** argv) {
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    std::vector<AvchdDubFileEntry> entries;
    UInt32 rc = hd_exec_build(*front, argc, argv, &entries);
    if (rc == 0) {
        std::vector<UInt8> copy(0x18000);
        rc = front->CopyStreamFilesCmd(copy.data(), static_cast<UInt32>(copy.size()),
                                       static_cast<UInt32>(entries.size()), entries.data());
    }
    hdAvcIfo_Log::LogError(kHdavcMcmdSource, __LINE__, rc);
    return 1;
}

// The front end's break point of a stream copy; its six lines whatever it answers.
int hd_ld_getdubbp(long argc, char** argv) {
    if (argc < 5) return hd_few("GETDUBBP", false);
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    char name[16];
    hd_stream_name(hd_dec(argv[1]), name);
    const UInt32 start = hd_hex(argv[2]), current = hd_hex(argv[3]), total = hd_hex(argv[4]);
    UInt32 breakCount = 0, padding = 0;
    front->GetDubbingBreakPointCmd(name, start, current, total, &breakCount, &padding);
    hd_break_point_lines(name, start, current, total, breakCount, padding);
    return 1;
}

int hd_ld_getpagecnt(long, char**) {
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    UInt32 original = 0, highlight = 0, virtualPages = 0;
    front->GetTotalPageCountCmd(&original, &highlight, &virtualPages);
    return 1;
}

// The next recording begins a title playlist of its own (ON) or goes on the latest (OFF).
int hd_ld_pldivide(long argc, char** argv) {
    if (argc < 2) return hd_few("PLDIVIDE [ON/OFF]", false);
    UInt32 on = 0;
    if (!hd_word(argc, argv, 1, kHdSwitch, 0, &on)) return 0;
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    front->GetRec()->SetPlayListDivide(static_cast<UInt8>(on));
    return 1;
}

int hd_ld_endbuild(long argc, char** argv) {
    UInt32 error = 0;
    if (argc > 1) {
        if (hdAvcIfo_Util::StrICmp(argv[1], "ERR") != 0) return hd_invalid();
        error = 1;
    }
    if (hdAvcIfo* front = hd_front()) front->EndBuildAvchdCmd(error);
    return 1;
}

int hd_ld_getreqcnt(long, char**) {
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    UInt32 chapters = 0;
    front->GetChapterCntCmd(0, 0xffff, &chapters);
    std::vector<UInt16> list(chapters);
    for (UInt32 i = 0; i < chapters; ++i) list[i] = static_cast<UInt16>(i + 1);
    const avchd_disc_limits limits = {0xffffffff, 0xffffffff, 0x51400000};
    UInt32 required = 0;
    front->CalcRequiredNumberOfMediaCmd(chapters, list.data(), 0, nullptr, kHdAlign, 0x8000, 4, 1, &limits, &required);
    return 1;
}

// ---- LDEBUG: the database files themselves ---------------------------------------------------

hdAvcIfo_DB* hd_db() {
    hdAvcIfo* front = hd_front();
    return front != nullptr ? front->GetDB() : nullptr;
}

// A slot number of the set (3 playlist or 1002 clip slots), or "INVALID ARG".
bool hd_db_slot(const char* word, UInt32 slots, UInt32* slot) {
    *slot = word != nullptr ? hd_dec(word) : 0;
    if (*slot < slots) return true;
    hd_invalid();
    return false;
}

// A file number as its 5 digits, or "INVALID ARG".
bool hd_db_name(const char* word, char name[6]) {
    const UInt32 number = hd_dec(word);
    if (number > 99999) {
        hd_invalid();
        return false;
    }
    hdAvcIfo_Util::NumToDigits(number, name, 5);
    name[5] = 0;
    return true;
}

void hd_db_step(UInt32 step, const char* name, UInt32 rc) {
    hd_out().PutSpace();
    hd_out().PutDec(step);
    hd_out().PutSpace();
    hd_out().PutStr(name);
    hd_out().PutStr("(ret:0x");
    hd_out().PutHex(8, rc);
}

int hd_ld_read(long argc, char** argv) {
    constexpr const char* kUsage = "READ [INDEX/MOBJ/MPLS/CLPI] [NO]";
    if (argc < 2) return hd_few(kUsage, false);
    hdAvcIfo_DB* db = hd_db();
    if (db == nullptr) return 0;
    const char* kind = argv[1];
    char name[6] = {};
    UInt32 slot = 0;
    if (hdAvcIfo_Util::StrICmp(kind, "INDEX") == 0) {
        db->ReadIndex();
    } else if (hdAvcIfo_Util::StrICmp(kind, "MOBJ") == 0) {
        db->ReadMovieObject();
    } else if (hdAvcIfo_Util::StrICmp(kind, "MPLS") == 0) {
        if (argc < 3) return hd_few(kUsage, false);
        if (!hd_db_name(argv[2], name)) return 0;
        db->SetPlayList(0, name);
    } else if (hdAvcIfo_Util::StrICmp(kind, "CLPI") == 0) {
        if (argc < 3) return hd_few("READ [INDEX/MOBJ/MPLS/CLPI] [NO] [ID]", false);
        if (!hd_db_name(argv[2], name) || !hd_db_slot(argc > 3 ? argv[3] : nullptr, hdAvcIfo_DB::kClipSlots, &slot))
            return 0;
        db->SetClipInfo(slot, name);
    } else {
        return hd_invalid();
    }
    return 1;
}

int hd_ld_write(long argc, char** argv) {
    if (argc < 2) return hd_few("WRITE [INDEX/MOBJ/MPLS/CLPI] [NO]", false);
    hdAvcIfo_DB* db = hd_db();
    if (db == nullptr) return 0;
    const char* kind = argv[1];
    const char* number = argc > 2 ? argv[2] : nullptr;
    // The file marked changed (one that may not be updated stays so) and flushed.
    auto flush = [](hdAvcIfo_Status* status, auto write) {
        if (status != nullptr && status->GetStatus() != hdAvcIfo_Status::kProhibitUpdate)
            status->SetStatus(hdAvcIfo_Status::kUpdated);
        write();
    };
    UInt32 slot = 0;
    if (hdAvcIfo_Util::StrICmp(kind, "INDEX") == 0) {
        flush(db->HasIndex() ? db->GetIndex()->GetStatus() : nullptr, [db] { db->FlushIndex(); });
    } else if (hdAvcIfo_Util::StrICmp(kind, "MOBJ") == 0) {
        flush(db->HasMovieObject() ? db->GetMovieObject()->GetStatus() : nullptr, [db] { db->FlushMovieObject(); });
    } else if (hdAvcIfo_Util::StrICmp(kind, "MPLS") == 0) {
        if (!hd_db_slot(number, hdAvcIfo_DB::kPlayListSlots, &slot)) return 0;
        flush(db->IsPlayListExist(slot) ? db->GetPlayList(slot)->GetStatus() : nullptr,
              [db, slot] { db->FlushPlayList(slot); });
    } else if (hdAvcIfo_Util::StrICmp(kind, "CLPI") == 0) {
        if (!hd_db_slot(number, hdAvcIfo_DB::kClipSlots, &slot)) return 0;
        hdAvcIfo_Clpi* clip = db->GetClipInfo(slot);
        flush(clip != nullptr ? clip->GetStatus() : nullptr, [db, slot] { db->FlushClipInfo(slot); });
    } else {
        return hd_invalid();
    }
    return 1;
}

// Playlist slot 0, the one the edit rows work on (the set's answer for an empty slot is
// printed by the step).
hdAvcIfo_Mpls* hd_db_playlist0() {
    hdAvcIfo_DB* db = hd_db();
    return db != nullptr && db->IsPlayListExist(0) ? db->GetPlayList(0) : nullptr;
}
constexpr UInt32 kHdNoPlayList = 0xa0810001;

// "ADDPI" and "INSPI": the play item from the words at `first`, then its video, audio and
// presentation-graphics entries.
int hd_ld_play_item(long argc, char** argv, bool insert) {
    const long need = insert ? 7 : 6;
    if (argc < need)
        return hd_few(insert ? "INSPI [ID][IN][OUT][CLIP][CC(0/5/6)][STC_ID]" : "ADDPI [IN][OUT][CLIP][CC(0/5/6)][STC_ID]",
                      false);
    char** w = argv + (insert ? 2 : 1);
    PlayItemDesc desc{};
    desc.inTime = hd_hex(w[0]);
    desc.outTime = hd_hex(w[1]);
    // The clip name is a fixed field of five characters, not a terminated string.
    std::memcpy(desc.clipName, w[2], std::min(std::strlen(w[2]), sizeof desc.clipName));
    desc.connectionCondition = static_cast<UInt8>(hd_dec(w[3]));
    desc.refToStcId = static_cast<UInt8>(hd_dec(w[4]));
    hdAvcIfo_Mpls* pl = hd_db_playlist0();
    UInt32 id = insert ? hd_dec(argv[1]) : 0;
    UInt32 rc = pl == nullptr ? kHdNoPlayList : insert ? pl->InsPlayItemGI(id, &desc) : pl->AddPlayItemGI(&id, &desc);
    hd_db_step(1, insert ? "InsPlayItemGI" : "AddPlayItemGI", rc);
    hd_out().PutStr("/InsID:");
    hd_out().PutDec(id);
    hd_out().PutStrLn(")");
    if (rc != 0) return 1;
    StreamInfo video{}, audio{}, pg{};
    video.record.entryType = audio.record.entryType = pg.record.entryType = 1;
    video.record.stream_coding_type = 0x1b;
    video.format = 4;
    video.rate = 4;
    audio.record.stream_coding_type = 0x81;
    audio.format = 3;
    audio.rate = 5;
    std::memcpy(audio.record.attr + 1, "JPN", 3);
    pg.record.stream_coding_type = 0x90;
    std::memcpy(pg.record.attr, "ABC", 3);
    const struct {
        const char* name;
        const StreamInfo* stream;
    } steps[] = {{"AddSTNEntry(Video)", &video}, {"AddSTNEntry(Audio)", &audio}, {"AddSTNEntry(PG)", &pg}};
    for (UInt32 k = 0; k < 3; ++k) {
        rc = pl->AddSTNEntry(id, steps[k].stream);
        hd_db_step(k + 2, steps[k].name, rc);
        hd_out().PutStrLn(")");
        if (rc != 0) return 0;
    }
    return 1;
}
int hd_ld_addpi(long argc, char** argv) { return hd_ld_play_item(argc, argv, false); }
int hd_ld_inspi(long argc, char** argv) { return hd_ld_play_item(argc, argv, true); }

int hd_ld_delpi(long argc, char** argv) {
    if (argc < 2) return hd_few("DELPI [ID]", false);
    hdAvcIfo_Mpls* pl = hd_db_playlist0();
    const UInt32 id = hd_dec(argv[1]);
    hd_db_step(1, "DelPlayItem", pl == nullptr ? kHdNoPlayList : pl->DelPlayItem(id));
    hd_out().PutStr("/DelID:");
    hd_out().PutDec(id);
    hd_out().PutStrLn(")");
    return 1;
}

int hd_ld_divpi(long argc, char** argv) {
    if (argc < 3) return hd_few("DIVPI [ID][DIV_TIME]", false);
    hdAvcIfo_Mpls* pl = hd_db_playlist0();
    const UInt32 id = hd_dec(argv[1]), time = hd_hex(argv[2]);
    hd_db_step(1, "DivPlayItem", pl == nullptr ? kHdNoPlayList : pl->DivPlayItem(id, time));
    hd_out().PutStr("/DivID:");
    hd_out().PutDec(id);
    hd_out().PutStr("/DivTime:0x");
    hd_out().PutHex(8, time);
    hd_out().PutStrLn(")");
    return 1;
}

int hd_ld_delpartpi(long argc, char** argv) {
    if (argc < 5) return hd_few("DELPARTPI [IN][OUT][CLIP][STC_ID]", false);
    hdAvcIfo_Mpls* pl = hd_db_playlist0();
    const UInt32 in = hd_hex(argv[1]), out = hd_hex(argv[2]), stc = hd_dec(argv[4]);
    char clip[6] = {};
    std::strncpy(clip, argv[3], 5);
    hd_db_step(1, "DelPlayItemPart",
               pl == nullptr ? kHdNoPlayList : pl->DelPlayItemPart(clip, static_cast<UInt8>(stc), in, out));
    hd_out().PutStr("/ClipName:");
    hd_out().PutStr(clip);
    hd_out().PutStr("/stc_id:");
    hd_out().PutDec(stc);
    hd_out().PutStr("/IN:0x");
    hd_out().PutHex(8, in);
    hd_out().PutStr("/OUT:0x");
    hd_out().PutHex(8, out);
    hd_out().PutStrLn(")");
    return 1;
}

// The mark of "ADDPLM" and "INSPLM", with its fixed recording date and time.
PlayListMarkDesc hd_db_mark(const char* time, const char* item, const char* type) {
    PlayListMarkDesc mark{};
    mark.timeStamp = hd_hex(time);
    mark.playItem = hd_dec(item);
    mark.markType = hd_dec(type);
    mark.dateTime = {2006, 5, 27, 11, 23, 45};
    return mark;
}

int hd_ld_addplm(long argc, char** argv) {
    if (argc < 4) return hd_few("ADDPLM [Time][PI_ID][TYPE(1/2)]", false);
    hdAvcIfo_Mpls* pl = hd_db_playlist0();
    const PlayListMarkDesc mark = hd_db_mark(argv[1], argv[2], argv[3]);
    UInt32 id = 0;
    hd_db_step(1, "AddPlayListMark", pl == nullptr ? kHdNoPlayList : pl->AddPlayListMark(&id, &mark));
    hd_out().PutStr("/ins_plm:");
    hd_out().PutDec(id);
    hd_out().PutStrLn(")");
    return 1;
}

int hd_ld_insplm(long argc, char** argv) {
    if (argc < 5) return hd_few("INSPLM [ID][Time][PI_ID][TYPE(1/2)]", false);
    hdAvcIfo_Mpls* pl = hd_db_playlist0();
    const UInt32 id = hd_dec(argv[1]);
    const PlayListMarkDesc mark = hd_db_mark(argv[2], argv[3], argv[4]);
    hd_db_step(1, "InsPlayListMark", pl == nullptr ? kHdNoPlayList : pl->InsPlayListMark(id, &mark));
    hd_out().PutStr("/ins_plm:");
    hd_out().PutDec(id);
    hd_out().PutStrLn(")");
    return 1;
}

int hd_ld_delplm(long argc, char** argv) {
    if (argc < 2) return hd_few("DELPLM [ID]", false);
    hdAvcIfo_Mpls* pl = hd_db_playlist0();
    const UInt32 id = hd_dec(argv[1]);
    hd_db_step(1, "DelPlayListMark", pl == nullptr ? kHdNoPlayList : pl->DelPlayListMark(id));
    hd_out().PutStr("/del_plm:");
    hd_out().PutDec(id);
    hd_out().PutStrLn(")");
    return 1;
}

int hd_ld_chgplm(long argc, char** argv) {
    if (argc < 5) return hd_few("CHGPLM [SrcPI_ID][SrcTime][DstPI_ID][DstTime]", false);
    hdAvcIfo_Mpls* pl = hd_db_playlist0();
    hd_db_step(1, "ChgPlayListMarkEnt",
               pl == nullptr ? kHdNoPlayList
                             : pl->ChgPlayListMarkEnt(hd_dec(argv[1]), hd_hex(argv[2]), hd_dec(argv[3]), hd_hex(argv[4])));
    hd_out().PutStrLn(")");
    return 1;
}

int hd_ld_em2lp(long argc, char** argv) {
    if (argc < 3) return hd_few("EM2LP [PLM_ID]", false);
    hdAvcIfo_Mpls* pl = hd_db_playlist0();
    const UInt32 id = hd_dec(argv[1]);
    PlayListMarkDesc mark{};
    PlayListMarkDescExt ext{};
    UInt32 rc = pl == nullptr ? kHdNoPlayList : pl->GetPlayListMark(id, &mark, &ext);
    hd_db_step(1, "GetPlayListMark", rc);
    hd_out().PutStr("/MarkType:");
    hd_out().PutDec(mark.markType);
    hd_out().PutStrLn(")");
    if (rc != 0 || mark.markType != 1) return 1;
    PlayListMarkDesc link = mark;
    link.markType = 2;
    // A place past the last mark appends: the playlist inserts only before an existing
    // mark, and the replaced entry mark would be lost.
    auto inserted = [&](UInt32 step, UInt32 at) {
        UInt32 end = at;
        hd_db_step(step, "InsPlayListMark",
                   at >= pl->GetMarkCount() ? pl->AddPlayListMark(&end, &link, &ext) : pl->InsPlayListMark(at, &link, &ext));
        hd_out().PutStrLn(")");
    };
    if (hdAvcIfo_Util::StrICmp(argv[2], "NO") == 0) {
        rc = pl->DelPlayListMark(id);
        hd_db_step(2, "DelPlayListMark", rc);
        hd_out().PutStr("/MarkID:");
        hd_out().PutDec(id);
        hd_out().PutStrLn(")");
        if (rc == 0) inserted(3, id);
    } else if (hdAvcIfo_Util::StrICmp(argv[2], "IN") == 0) {
        inserted(4, id);
    } else if (hdAvcIfo_Util::StrICmp(argv[2], "OUT") == 0) {
        inserted(5, id + 1);
    }
    return 1;
}

// "GETPROTECT" and "SETPROTECT": index.bdmv's write protection, or a playlist mark's.
int hd_ld_protect(long argc, char** argv, bool set) {
    const char* usage = set ? "SETPROTECT [INDEX] [ON/OFF] / [MPLS] [PlayList id(0-)] [PLM(0-)] [ON/OFF]"
                            : "GETPROTECT [INDEX] / [MPLS] [PlayList id(0-)] [PLM(0-)]";
    if (argc < (set ? 3 : 2)) return hd_few(usage, false);
    hdAvcIfo_DB* db = hd_db();
    if (db == nullptr) return 0;
    if (hdAvcIfo_Util::StrICmp(argv[1], "INDEX") == 0) {
        if (!db->HasIndex()) return hd_out().Log("INDEX FILE INSTANCE : NULL"), 0;
        hdAvcIfo_UIAppInfo& ui = *db->GetIndex()->GetExtData()->GetUIAppInfo();
        if (set) {
            ui.SetWriteProtectFlag(hdAvcIfo_Util::StrICmp(argv[2], "ON") == 0 ? 1 : 0);
            return 1;
        }
        UInt8 flag = 0;
        ui.GetWriteProtectFlag(&flag);
        hd_out().Log(flag != 0 ? "INDEX FILE PROTECT : ON" : "INDEX FILE PROTECT : OFF");
        return 1;
    }
    if (hdAvcIfo_Util::StrICmp(argv[1], "MPLS") != 0) return hd_invalid();
    if (argc < 3) return hd_few(usage, false);
    const UInt32 slot = hd_dec(argv[2]);
    if (!db->IsPlayListExist(slot)) return hd_out().Log("PLAYLIST FILE INSTANCE : NULL"), 0;
    hdAvcIfo_PlayListMarkExt& marks = *db->GetPlayList(slot)->GetExtData()->GetMarkExt();
    const UInt32 mark = argc > 3 ? hd_dec(argv[3]) : 0;
    if (set) {
        marks.SetWriteProtect(mark, argc > 4 && hdAvcIfo_Util::StrICmp(argv[4], "ON") != 0 ? 0 : 1);
        return 1;
    }
    bool isProtected = false;
    marks.GetWriteProtectFlag(mark, &isProtected);
    hd_out().Log(isProtected ? "PlayListMark PROTECT : ON" : "PlayListMark PROTECT : OFF");
    return 1;
}
int hd_ld_getprotect(long argc, char** argv) { return hd_ld_protect(argc, argv, false); }
int hd_ld_setprotect(long argc, char** argv) { return hd_ld_protect(argc, argv, true); }

// ---- SHOW: the database files in memory ------------------------------------------------------

// The information object's dumps print the files; the console checks the file first.
hdAvcIfo_Info* hd_info() {
    hdAvcIfo* front = hd_front();
    return front != nullptr ? front->GetInfo() : nullptr;
}

// The size block after a dump: the length the object computes for its file.
int hd_show_size(const char* label, UInt32 length) {
    const std::string rule(39, '-');
    hd_out().PutStrLn(rule.c_str());
    hd_out().PutStr(label);
    hd_out().PutDec(length);
    hd_out().PutStrLn(" [B]");
    hd_out().PutStrLn(rule.c_str());
    return 1;
}

int hd_show_index_cmd(long, char**) {
    hdAvcIfo_DB* db = hd_db();
    if (db == nullptr) return 0;
    if (!db->HasIndex()) return hd_out().Log("INDEX FILE INSTANCE : NULL"), 0;
    if (hd_info() != nullptr) hd_info()->DumpIndex();
    return hd_show_size("Index FileSize : ", db->GetIndex()->GetFileLength());
}

int hd_show_mobj_cmd(long, char**) {
    hdAvcIfo_DB* db = hd_db();
    if (db == nullptr) return 0;
    if (!db->HasMovieObject()) return hd_out().Log("MOBJ FILE INSTANCE : NULL"), 0;
    if (hd_info() != nullptr) hd_info()->DumpMovieObject();
    return hd_show_size("MovieObject FileSize : ", db->GetMovieObject()->GetFileLength());
}

// "MPLS" and "CLPI": the slot number is checked against the set before anything runs.
int hd_show_mpls_cmd(long argc, char** argv) {
    if (argc < 2) return hd_few("SHOW MPLS", false);
    hdAvcIfo_DB* db = hd_db();
    UInt32 slot = 0;
    if (db == nullptr || !hd_db_slot(argv[1], hdAvcIfo_DB::kPlayListSlots, &slot)) return 0;
    if (!db->IsPlayListExist(slot)) return hd_out().Log("PLAYLIST FILE INSTANCE : NULL"), 0;
    if (hd_info() != nullptr) hd_info()->DumpPlayList(slot);
    return hd_show_size("Mpls FileSize : ", db->GetPlayList(slot)->GetFileLength());
}

int hd_show_clpi_cmd(long argc, char** argv) {
    if (argc < 2) return hd_few("SHOW CLPI", false);
    hdAvcIfo_DB* db = hd_db();
    UInt32 slot = 0;
    if (db == nullptr || !hd_db_slot(argv[1], hdAvcIfo_DB::kClipSlots, &slot)) return 0;
    hdAvcIfo_Clpi* clip = db->GetClipInfo(slot);
    if (clip == nullptr) return hd_out().Log("CLIPINFO FILE INSTANCE : NULL"), 0;
    if (hd_info() != nullptr) hd_info()->DumpClipInfo(slot);
    return hd_show_size("Clpi FileSize : ", clip->GetFileLength());
}

hdAvcIfo_DubDB* hd_dub_db() {
    hdAvcIfo* front = hd_front();
    return front != nullptr ? front->GetDubDB() : nullptr;
}

int hd_show_dstindex_cmd(long, char**) {
    hdAvcIfo_DubDB* dub = hd_dub_db();
    if (dub == nullptr || dub->GetDummyIndex() == nullptr) return hd_out().Log("DST INDEX FILE INSTANCE : NULL"), 0;
    if (hd_info() != nullptr) hd_info()->DumpDummyIndex();
    return hd_show_size("Index FileSize : ", dub->GetDummyIndex()->GetFileLength());
}

int hd_show_dstmpls_cmd(long, char**) {
    hdAvcIfo_DubDB* dub = hd_dub_db();
    if (dub == nullptr || dub->GetDummyPlayList(0) == nullptr) return hd_out().Log("DST MPLS FILE INSTANCE : NULL"), 0;
    if (hd_info() != nullptr) hd_info()->DumpDummyPlayList();
    return hd_show_size("mpls FileSize : ", dub->GetDummyPlayList(0)->GetFileLength());
}

int hd_show_dstclpi_cmd(long, char**) {
    hdAvcIfo_DubDB* dub = hd_dub_db();
    if (dub == nullptr || dub->GetDummyClipInfo() == nullptr) return hd_out().Log("DST CLPI FILE INSTANCE : NULL"), 0;
    if (hd_info() != nullptr) hd_info()->DumpDummyClipInfo();
    return hd_show_size("Clpi FileSize : ", dub->GetDummyClipInfo()->GetFileLength());
}

int hd_st_getstatus(long, char**) {
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    auto named = [](const char* label, const char* value) {
        hd_out().PutStr(label);
        hd_out().PutStrLn(value);
    };
    hdAvcIfo_MediaStatus media{};
    front->GetMediaStatusCmd(&media);
    hd_out().PutStrLn("****** Media Status ******");
    named("Media Protected   : ", (media.flags & 1) != 0 ? "On" : "Off");
    named("Menu Exist        : ", (media.flags & 2) != 0 ? "Exist" : "Not Exist");
    named("DB Structure      : ", front->IsExistDBStructureCmd() ? "Exist" : "Not Exist");
    named("Photo Movie Exist : ", (media.flags & 4) != 0 ? "Exist" : "Not Exist");
    named("Top Dir           : ", (media.flags & 8) != 0 ? "Invalid" : "Exist");
    bool salvage = false;
    front->IsNeedSalvageCmd(&salvage);
    named("Need Salvage      : ", salvage ? "Need" : "Need Not");
    named("Need Restructure  : ", front->IsNeedRestructureCmd() ? "Need" : "Need Not");
    named("Restart Restruct  : ", front->IsNeedRestartRestructureCmd() ? "Need" : "Need Not");
    named("Unwritten Data    : ", front->UnWrittenDataExistCmd() ? "Exist" : "Not Exist");
    named("Backup Failed     : ", front->IsBackupFailedCmd() ? "FAILED" : "OK");
    static const char* const kSteps[] = {"NONE", "FINALIZE_START", "MENU_FILE_OPEN", "MENU_REC", "MENU_FILE_CLOSE",
                                         "FINALIZE_END"};
    UInt32 step = 0, cancelled = 0;
    front->GetCurrentFinalizeStepCmd(&step, &cancelled);
    named("Finalize Step     : ", step < 6 ? kSteps[step] : "UNKNWON");
    named("Finalize Cancel   : ", step == 0 ? "--------" : cancelled != 0 ? "CANCELED" : "BATT OFF");
    hdAvcIfo_MenuProgressInformation progress{};
    front->GetMenuProgressInformationCmd(&progress);
    hd_out().PutStr("Finalize Progress : MakeMenu(");
    hd_out().PutDec(progress.b_makeMenu);
    hd_out().PutStr(") MenuType(");
    hd_out().PutDec(progress.menuType);
    hd_out().PutStr(") CompletePage(");
    hd_out().PutDec(progress.completedPages);
    hd_out().PutStr("/");
    hd_out().PutDec(progress.totalPages);
    hd_out().PutStrLn(")");
    bool poweroff = false;
    front->GetPoweroffInfoCmd(&poweroff);
    named("PowerOff Write    : ", poweroff ? "EXIST" : "NOT EXIST");
    hd_out().PutStrLn("****** IFO Sequencer Status ******");
    if (hdAvcIfo_dummySequence* sequence = hdAvcIfo_Mcmd::GetSequence()) sequence->PrintSequencerStatus();
    return 1;
}

// ---- INFO and LOG ----------------------------------------------------------------------------

int hd_st_log(long, char**) {
    hd_out().Log("HD-AVC IFO LOG");
    const UInt32 count = hdAvcIfo_Log::GetLogCount();
    hd_line_dec("LOG NUM   : ", count);
    hd_line_dec("ERROR CNT : ", hdAvcIfo_Log::GetErrorCount());
    if (count == 0) return 1;
    hd_out().PutCrLf();
    hd_out().PutStrLn("H  M  S  ID   DATA        ");
    hd_out().PutCrLf();
    for (UInt32 n = 0; n < count; ++n) {
        UInt8 record[hdAvcIfo_Log::kRecordSize] = {};
        if (hdAvcIfo_Log::GetLog(n, record) == 0) break;
        for (UInt32 k = 0; k < 3; ++k) {
            if (k != 0) hd_out().PutChar(':');
            hd_out().PutDecWidth(2, record[k]);
        }
        hd_out().PutSpace();
        hd_out().PutHex(2, record[4]);
        hd_out().PutHex(2, record[5]);
        hd_out().PutSpace();
        for (UInt32 k = 6; k < 12; ++k) hd_out().PutHex(2, record[k]);
        hd_out().PutCrLf();
    }
    return 1;
}

// The dump of one INFO section: what the objects of the current database hold.
void hd_info_section(hdAvcIfo& front, UInt32 section) {
    hdAvcIfo_DB* db = front.GetDB();
    switch (section) {
    case 0:
        hd_out().PutStr("I/F Instance : ");
        hd_out().PutHexLn(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(&front)));
        break;
    case 1: {
        const hdAvcIfo::PlayAttribute& play = front.GetPlayAttribute();
        hd_line_dec("  PB Type     : ", play.pbType);
        hd_line_dec("  Category    : ", play.category);
        hd_line_dec("  Title       : ", play.title);
        hd_line_dec("  Chapter     : ", play.chapter);
        front.GetPlayOperations()->DumpPlaybackAttribute();
        break;
    }
    case 2:
        hd_out().PutStr("  Rec File     : ");
        hd_out().PutStrLn(front.IsRecFileOpen() ? "OPEN" : "CLOSE");
        hd_out().PutStr("  PL Divide    : ");
        hd_out().PutStrLn(front.GetRec()->GetPlayListDivide() != 0 ? "ON" : "OFF");
        hd_line_dec("  Rec EP Count : ", front.GetRecEpCount());
        hd_line_dec("  GPS Count    : ", front.GetGpsCount());
        hd_line_dec("  Face Count   : ", front.GetFaceCount());
        front.GetRec()->DumpRecAttribute();
        break;
    case 3:
        if (db != nullptr) db->DumpSlots();
        break;
    case 4:
        if (front.GetBackup() != nullptr) front.GetBackup()->Dump();
        break;
    case 5:
        if (front.GetRestore() != nullptr) front.GetRestore()->DumpState();
        break;
    case 8:
        if (db != nullptr) db->DumpClipNumberMap();
        break;
    case 7: {
        const hdAvcIfo_Dubbing& dubbing = *front.GetDubbing();
        hd_out().PutStr("  Second Media : ");
        static const char* const kDevices[] = {"DVD", "HDD", "VX", "INTERNAL", "BD", "MMC"};
        const UInt32 device = dubbing.GetSecondaryDeviceType();
        hd_out().PutStrLn(!dubbing.HasSecondaryMedia() ? "NONE" : device < 6 ? kDevices[device] : "UNKNOWN");
        hd_out().PutStr("  Building     : ");
        hd_out().PutStrLn(dubbing.IsBuilding() ? "ON" : "OFF");
        hd_out().PutStr("  Cancel       : ");
        hd_out().PutStrLn(dubbing.GetCancelFlag() != 0 ? "ON" : "OFF");
        break;
    }
    case 6:
        front.GetMenu()->DumpMenuRecAttribute();
        break;
    case 9:
        if (db != nullptr) db->GetEffectInfo()->Dump();
        break;
    case 10:
    case 11:
    case 12:
        if (hdAvcIfo_dummySequence* sequence = hdAvcIfo_Mcmd::GetSequence()) {
            if (section == 10) sequence->PrintDubSequenceInfo();
            if (section == 11) sequence->PrintDubChapterList();
            if (section == 12) sequence->PrintDubFileList();
        }
        break;
    default:
        // The other sections keep nothing between their calls that a dump would show.
        hd_out().PutStrLn("  (no state)");
        break;
    }
}

int hd_st_info(long argc, char** argv) {
    static const struct {
        const char* word;
        const char* header;
    } kSections[] = {{"IF", "***** DEBUG INFO <I/F> *****"},
                     {"PLAY", "***** DEBUG INFO <PLAY> *****"},
                     {"REC", "***** DEBUG INFO <REC> *****"},
                     {"DB", "***** DEBUG INFO <DB> *****"},
                     {"BUP", "***** DEBUG INFO <Backup> *****"},
                     {"RST", "***** DEBUG INFO <Restore> *****"},
                     {"MENU", "***** DEBUG INFO <Menu> *****"},
                     {"DUB", "***** DEBUG INFO <Dub> *****"},
                     {"NOTBL", "***** DEBUG INFO <No Table> *****"},
                     {"EFFECT", "***** DEBUG INFO <Effect> *****"},
                     {"DUBSEQ", "***** DEBUG INFO <DUBSEQ> *****"},
                     {"DUBCLIST", "***** DEBUG INFO <DUBCLIST> *****"},
                     {"DUBFLIST", "***** DEBUG INFO <DUBFLIST> *****"}};
    hd_out().Log("HD-AVC IFO");
    hd_out().PutCrLf();
    if (argc < 2) {
        hd_out().Log("HDAVC INFO [ALL/IF/PLAY/REC/DB/BUP/RST/MENU/DUB/NOTBL/EFFECT/DUBSEQ/DUBCLIST/DUBFLIST]");
        return 0;
    }
    hdAvcIfo* front = hd_front();
    if (front == nullptr) return 0;
    const bool all = hd_is_all(argv[1]);
    bool found = all;
    for (UInt32 k = 0; k < 13; ++k) {
        if (!all && hdAvcIfo_Util::StrICmp(argv[1], kSections[k].word) != 0) continue;
        found = true;
        hd_out().PutStrLn(kSections[k].header);
        hd_info_section(*front, k);
        if (all) hd_out().PutCrLf();
    }
    if (!found) {
        hd_out().Log("HDAVC INFO [ALL/IF/PLAY/REC/DB/BUP/RST/MENU/NOTBL/EFFECT/DUBSEQ/DUBCLIST/DUBFLIST]");
        return 0;
    }
    hd_out().PutCrLf();
    return 1;
}

// ---- CONFIG ---------------------------------------------------------------------------------

int hd_config_show(long, char**) {
    hdAvcIfo* front = hd_front();
    if (front == nullptr || front->GetConfig() == nullptr || front->GetFile() == nullptr) return 0;
    const hdAvcIfo_Config& config = *front->GetConfig();
    const hdAvcIfo_File& file = *front->GetFile();
    auto named = [](const char* label, const char* value) {
        hd_out().PutStr(label);
        hd_out().PutStrLn(value);
    };
    static const char* const kDevices[] = {"DVD", "HDD", "VX", "INTERNAL", "BD", "MMC"};
    static const char* const kResolutions[] = {"UNKNOWN", "1920", "1440", "1280", "720"};
    const UInt32 device = config.GetRecordingDevice();
    hd_out().PutStrLn("***** AVCHD IFO CONFIG *****");
    hd_out().PutCrLf();
    named("  Recording Device      : ", device < 6 ? kDevices[device] : "UNKNOWN");
    hd_out().PutCrLf();
    hd_out().PutStr("  Alignment Info      : ");
    hd_out().PutDec(config.GetAlignmentByte());
    hd_out().PutStr("[Byte]/");
    hd_out().PutDec(config.GetAlignmentPacket());
    hd_out().PutStrLn("[Packet]");
    named("  Rec File Name Check   : ", config.GetRecFileNameCheck() ? "ENABLE" : "DISABLE");
    named("  Pseudo Cutoff         : ", config.IsPseudoCutoff() ? "ENABLE" : "DISABLE");
    hd_out().PutCrLf();
    named("  TV System (device)    : ", config.Is50Hz() ? "PAL" : "NTSC");
    hd_out().PutStr("  Rec Frame Duration    : ");
    hd_out().PutDec(config.GetRecFrameDuration());
    hd_out().PutStrLn("[@90kHz]");
    const UInt32 rateIf = config.GetRecFrameRateIF(), rateDb = config.GetRecFrameRateDB();
    named("  Rec Frame Rate (I/F)  : ", rateIf == 2 ? "25" : rateIf == 3 ? "29.97" : "UNKNOWN");
    named("  Rec Frame Rate (DB)   : ", rateDb == 3 ? "25" : rateDb == 4 ? "29.97" : "UNKNOWN");
    const UInt32 virtualReso = config.GetVirtualPLVideoReso(), highlightReso = config.GetHighlightPLVideoReso();
    named("  Virtual PL Video Reso : ", virtualReso < 5 ? kResolutions[virtualReso] : "UNKNOWN");
    named("  Highlight PL Video Reso  : ", highlightReso < 5 ? kResolutions[highlightReso] : "UNKNOWN");
    hd_out().PutCrLf();
    named("  File Name Type        : ", config.IsEcmaFileName() ? "ECMA Format" : "8.3 Format");
    hd_line_dec("  DB File Name Length   : ", file.GetDbFileNameLength());
    named("  /BDMV                 : ", file.GetBdmvPath());
    named("  /BDMV/PLAYLIST        : ", file.GetPlayListPath());
    named("  /BDMV/CLIPINF         : ", file.GetClipInfPath());
    named("  /BDMV/STREAM          : ", file.GetStreamPath());
    named("  /BDMV/BACKUP          : ", file.GetBackupPath());
    named("  /BDMV/BACKUP/PLAYLIST : ", file.GetBackupPlayListPath());
    named("  /BDMV/BACKUP/CLIPINF  : ", file.GetBackupClipInfPath());
    named("  BK                    : ", file.GetAvchdBkPath());
    named("  BK/BDMV               : ", file.GetAvchdBkBdmvPath());
    named("  BK/BDMV/PLAYLIST      : ", file.GetAvchdBkPlayListPath());
    named("  BK/BDMV/CLIPINF       : ", file.GetAvchdBkClipInfPath());
    named("  BK/BDMV/STREAM        : ", file.GetAvchdBkStreamPath());
    named("  INDEX FILE NAME       : ", file.GetIndexFileName());
    named("  MOVIE OBJ FILE NAME   : ", file.GetMovieObjectFileName());
    hd_out().PutCrLf();
    return 1;
}

// ---- VER: the version and maker information the library writes ----------------------------

struct HdVerKind {
    const char* word;
    UInt32 kind;
    const char* name;
};
constexpr HdVerKind kHdVerKinds[] = {{"INDEX", hdAvcIfo_Ver::kIndex, "Index"},
                                     {"MOBJ", hdAvcIfo_Ver::kMovieObject, "Mobj"},
                                     {"MPLS", hdAvcIfo_Ver::kPlayList, "Mpls"},
                                     {"CLPI", hdAvcIfo_Ver::kClipInfo, "Clpi"}};

hdAvcIfo_Ver* hd_ver() {
    hdAvcIfo* front = hdAvcIfo_Mcmd::GetFrontEnd();
    return front != nullptr && front->GetCommon() != nullptr ? front->GetCommon()->mp_ver : nullptr;
}

// The kind word: one kind, or with `allowAll` the four (null when "ALL"); else "INVALID ARG".
bool hd_ver_kind(const char* word, bool allowAll, const HdVerKind** kind) {
    *kind = nullptr;
    if (allowAll && hd_is_all(word)) return true;
    for (const HdVerKind& k : kHdVerKinds) {
        if (hdAvcIfo_Util::StrICmp(word, k.word) == 0) {
            *kind = &k;
            return true;
        }
    }
    hd_invalid();
    return false;
}

void hd_ver_hex_pair(UInt32 a, UInt32 digitsA, UInt32 b, UInt32 digitsB) {
    hd_out().PutHex(digitsA, a);
    hd_out().PutStr(" / ");
    hd_out().PutHex(digitsB, b);
}

// The value a kind's setter reads back, in the form of its getter.
enum class HdVerValue { kVersion, kExtId, kExtData, kMakerInfo, kMakersPrivVersion };

void hd_ver_value(const hdAvcIfo_Ver& ver, UInt32 kind, HdVerValue value) {
    switch (value) {
    case HdVerValue::kVersion: hd_out().PutStrWidth(ver.GetVersion(kind), 4); break;
    case HdVerValue::kMakersPrivVersion: hd_out().PutStrWidth(ver.GetMakersPrivateVersion(kind), 4); break;
    case HdVerValue::kExtId: hd_ver_hex_pair(ver.GetExtId(kind, 0), 4, ver.GetExtId(kind, 1), 4); break;
    case HdVerValue::kExtData:
        hd_out().PutHex(4, ver.GetExtDataIdCode(kind, 0));
        hd_out().PutStr(" / ");
        hd_ver_hex_pair(ver.GetExtDataIdCode(kind, 1), 2, ver.GetExtDataIdCode(kind, 2), 2);
        break;
    case HdVerValue::kMakerInfo: hd_ver_hex_pair(ver.GetMakerCode(kind, 0), 4, ver.GetMakerCode(kind, 1), 4); break;
    }
}

// A setter of a file kind: each kind of the word set and reported as read back. `prefix`
// is the report's for one kind, `allPrefix` the same call with the kind's name between.
template <class Set>
int hd_ver_set(const char* word, const char* prefix, const char* allPrefix, const char* allSuffix,
               HdVerValue value, const char* format, Set set) {
    hdAvcIfo_Ver* ver = hd_ver();
    const HdVerKind* kind = nullptr;
    if (ver == nullptr || !hd_ver_kind(word, true, &kind)) return 0;
    for (const HdVerKind& k : kHdVerKinds) {
        if (kind != nullptr && kind != &k) continue;
        set(*ver, k.kind);
        if (kind != nullptr) {
            hd_out().PutStr(prefix);
        } else {
            hd_out().PutStr(allPrefix);
            hd_out().PutStr(k.name);
            hd_out().PutStr(allSuffix);
        }
        hd_out().PutStr(word);
        hd_out().PutStr(" : ");
        if (kind != nullptr && format != nullptr) {
            hd_out().PutStr(format);
            hd_out().PutStr(" : ");
        }
        hd_ver_value(*ver, k.kind, value);
        hd_out().PutCrLf();
    }
    return 1;
}

int hd_ver_setver(long argc, char** argv) {
    if (argc < 4) return hd_few("SETVER [INDEX/MOBJ/MPLS/CLPI/ALL][AVCHD/BDRE][version]", false);
    const char* text = argv[3];
    return hd_ver_set(argv[1], "call SetVersion -> ", "call SetVersion (", ") -> ", HdVerValue::kVersion, argv[2],
                      [text](hdAvcIfo_Ver& ver, UInt32 kind) { ver.SetVersion(kind, text); });
}

int hd_ver_setid(long argc, char** argv) {
    if (argc < 4) return hd_few("SETID [INDEX/MOBJ/MPLS/CLPI/ALL] [ID1] [ID2]", false);
    const UInt16 id1 = static_cast<UInt16>(hd_hex(argv[2])), id2 = static_cast<UInt16>(hd_hex(argv[3]));
    return hd_ver_set(argv[1], "call SetExtID -> ", "call SetExtID(", ") -> ", HdVerValue::kExtId, nullptr,
                      [id1, id2](hdAvcIfo_Ver& ver, UInt32 kind) { ver.SetExtID(kind, id1, id2); });
}

int hd_ver_setextdata(long argc, char** argv) {
    if (argc < 5) return hd_few("SETEXTDATA [INDEX/MOBJ/MPLS/CLPI/ALL][Type][Major][Minor]", false);
    const UInt16 type = static_cast<UInt16>(hd_hex(argv[2]));
    const UInt8 major = static_cast<UInt8>(hd_hex(argv[3])), minor = static_cast<UInt8>(hd_hex(argv[4]));
    return hd_ver_set(argv[1], "call SetExtDataInfo -> ", "call SetExtDataInfo(", ") -> ", HdVerValue::kExtData,
                      nullptr,
                      [=](hdAvcIfo_Ver& ver, UInt32 kind) { ver.SetExtDataInfo(kind, type, major, minor); });
}

int hd_ver_setminfo(long argc, char** argv) {
    if (argc < 4) return hd_few("SETMINFO [INDEX/MOBJ/MPLS/CLPI/ALL] [ID] [Code]", false);
    const UInt16 id = static_cast<UInt16>(hd_hex(argv[2])), code = static_cast<UInt16>(hd_hex(argv[3]));
    return hd_ver_set(argv[1], "call SetMakerInfo -> ", "call SetMakerInfo(", ") -> ", HdVerValue::kMakerInfo,
                      nullptr, [id, code](hdAvcIfo_Ver& ver, UInt32 kind) { ver.SetMakerInfo(kind, id, code); });
}

int hd_ver_setmpver(long argc, char** argv) {
    if (argc < 3) return hd_few("SETMPVER [INDEX/MOBJ/MPLS/CLPI/ALL] [version]", false);
    const char* text = argv[2];
    return hd_ver_set(argv[1], "call SetMakersPrivDataVersion -> ", "call SetMakersPrivDataVersion(", ") -> ",
                      HdVerValue::kMakersPrivVersion, nullptr,
                      [text](hdAvcIfo_Ver& ver, UInt32 kind) { ver.SetMakersPrivDataVersion(kind, text); });
}

int hd_ver_setpname(long argc, char** argv) {
    if (argc < 2) return hd_few("SETPNAME [name]", false);
    if (hdAvcIfo_Ver* ver = hd_ver()) ver->SetProductName(argv[1]);
    return 1;
}

int hd_ver_setcaoid(long argc, char** argv) {
    if (argc < 2) return hd_few("SETCAOID [cao_data_id]", false);
    if (hdAvcIfo_Ver* ver = hd_ver()) ver->SetCaoDataId(argv[1]);
    return 1;
}

// The data versions of the GPS, face and camera-operation blocks: one hexadecimal word.
template <void (hdAvcIfo_Ver::*Set)(UInt16)>
int hd_ver_set_data_version(long argc, char** argv, const char* usage) {
    if (argc < 2) return hd_few(usage, false);
    if (hdAvcIfo_Ver* ver = hd_ver()) (ver->*Set)(static_cast<UInt16>(hd_hex(argv[1])));
    return 1;
}
int hd_ver_setcaover(long argc, char** argv) {
    return hd_ver_set_data_version<&hdAvcIfo_Ver::SetCaoDataVersion>(argc, argv, "SETCAOVER [version]");
}
int hd_ver_setfacever(long argc, char** argv) {
    return hd_ver_set_data_version<&hdAvcIfo_Ver::SetFaceDataVersion>(argc, argv, "SETFACEVER [version]");
}
int hd_ver_setgpsver(long argc, char** argv) {
    return hd_ver_set_data_version<&hdAvcIfo_Ver::SetGpsDataVersion>(argc, argv, "SETGPSVER [version]");
}

// A getter of one file kind ("ALL" is refused): the label, the word in brackets, the value.
int hd_ver_get(long argc, char** argv, const char* usage, const char* label, HdVerValue value) {
    if (argc < 2) return hd_few(usage, false);
    hdAvcIfo_Ver* ver = hd_ver();
    const HdVerKind* kind = nullptr;
    if (ver == nullptr || !hd_ver_kind(argv[1], false, &kind)) return 0;
    hd_out().PutStr(label);
    hd_out().PutStr("[");
    hd_out().PutStr(argv[1]);
    hd_out().PutStr("] : ");
    hd_ver_value(*ver, kind->kind, value);
    hd_out().PutCrLf();
    return 1;
}
int hd_ver_getver(long argc, char** argv) {
    return hd_ver_get(argc, argv, "GETVER [INDEX/MOBJ/MPLS/CLPI]", "VersionNumber", HdVerValue::kVersion);
}
int hd_ver_getid(long argc, char** argv) {
    return hd_ver_get(argc, argv, "GETID [INDEX/MOBJ/MPLS/CLPI]", "ExtensionData ID1/ID2", HdVerValue::kExtId);
}
int hd_ver_getextdata(long argc, char** argv) {
    return hd_ver_get(argc, argv, "GETEXTDATA [INDEX/MOBJ/MPLS/CLPI]", "ExtensionData Type/Major/Minor",
                      HdVerValue::kExtData);
}
int hd_ver_getminfo(long argc, char** argv) {
    return hd_ver_get(argc, argv, "GETMINFO [INDEX/MOBJ/MPLS/CLPI]", "MakerID/MakerModelCode", HdVerValue::kMakerInfo);
}
int hd_ver_getmpver(long argc, char** argv) {
    return hd_ver_get(argc, argv, "GETMPVER [INDEX/MOBJ/MPLS/CLPI]", "MakersPrivDataVersionNumber",
                      HdVerValue::kMakersPrivVersion);
}

// "label[" text "]" of the product name or the camera-operation data id.
int hd_ver_bracketed(const char* label, const char* text, UInt32 width) {
    hd_out().PutStr(label);
    char shown[hdAvcIfo_Ver::kProductNameLength + 1] = {};
    std::strncpy(shown, text, width);
    hd_out().PutStr(shown);
    hd_out().PutStrLn("]");
    return 1;
}
int hd_ver_getpname(long, char**) {
    hdAvcIfo_Ver* ver = hd_ver();
    return ver == nullptr ? 0 : hd_ver_bracketed("ProductName : [", ver->GetProductName(), hdAvcIfo_Ver::kProductNameLength);
}
int hd_ver_getcaoid(long, char**) {
    hdAvcIfo_Ver* ver = hd_ver();
    return ver == nullptr ? 0 : hd_ver_bracketed("CaoDataID : [", ver->GetCaoDataId(nullptr), hdAvcIfo_Ver::kCaoDataIdLength);
}

template <UInt16 (hdAvcIfo_Ver::*Get)() const>
int hd_ver_get_data_version(const char* label) {
    hdAvcIfo_Ver* ver = hd_ver();
    if (ver == nullptr) return 0;
    hd_out().PutStr(label);
    hd_out().PutHexLn(4, (ver->*Get)());
    return 1;
}
int hd_ver_getcaover(long, char**) { return hd_ver_get_data_version<&hdAvcIfo_Ver::GetCaoDataVersion>("CaoDataVersion : 0x"); }
int hd_ver_getfacever(long, char**) {
    return hd_ver_get_data_version<&hdAvcIfo_Ver::GetFaceDataVersion>("FaceDataVersion : 0x");
}
int hd_ver_getgpsver(long, char**) { return hd_ver_get_data_version<&hdAvcIfo_Ver::GetGpsDataVersion>("GpsDataVersion : 0x"); }

// ---- tables ---------------------------------------------------------------------------------

const MonCmdTbl hdAvcIfo_Mcmd::m_cmdSubTbl[] = {
    {"LS", hd_ls, "LS [NO]"},
    {"INFO", hd_st_info, "INFO [ALL/IF/PLAY/REC/DB/BUP/RST/MENU/DUB/NOTBL/EFFECT/DUBSEQ/DUBCLIST/DUBFLIST]"},
    {"LOG", hd_st_log, "LOG"},
    {"GETFMTTIME", hd_st_getfmttime, "GETFMTTIME"},
    {"GETFINTIME", hd_st_getfintime, "GETFINTIME"},
    {"GETRSTTIME", hd_st_getrsttime, "GETRSTTIME"},
    {"GETRENAMETIME", hd_st_getrenametime, "GETRENAMETIME"},
    {"GETSTATUS", hd_st_getstatus, "GETSTATUS"},
    {"GETENAFUNC", hd_st_getenafunc, "GETENAFUNC"},
    {"GETCHPCNT", hd_st_getchpcnt, "GETCHPCNT"},
    {"GETDUBCHPCNT", hd_st_getdubchpcnt, "GETDUBCHPCNT"},
    {"GETPROPERTY", hd_st_getproperty, "GETPROPERTY [CHP] [CAT(R/V/H)] [TTL]"},
    {"GETCHPINFO", hd_st_getchpinfo, "GETCHPINFO [CHP] [CAT(R/V/H)] [TTL]"},
    {"GETTOTALTIME", hd_st_gettotaltime, "GETTOTALTIME"},
    {"GETFILEINFO", hd_st_getfileinfo, "GETFILEINFO"},
    {"GETTITLETIME", hd_st_gettitletime, "GETTITLETIME [CAT(R/V/H)] [TTL]"},
    {"DEBUG", hd_group_debug, "IF DEBUG SUB COMMANDS"},
    {"LDEBUG", hd_group_ldebug, "LIB DEBUG SUB COMMANDS"},
    {"SHOW", hd_group_show, "SHOW SUB COMMANDS"},
    {"FILE", hd_group_file, "FILE SUB COMMANDS"},
    {"VER", hd_group_ver, "VER SUB COMMANDS"},
    {"CONFIG", hd_group_config, "CONFIG SUB COMMANDS"},
    {nullptr, nullptr, nullptr},
};

const MonCmdTbl hdAvcIfo_Mcmd::m_cmdSubTblIfDebug[] = {
    {"LOAD", hd_if_load, "LOAD [device file] [FLASH/DISC] [RO/WO/RW]"},
    {"UNLOAD", hd_if_unload, "UNLOAD [NORMAL/DISCARD/FINALIZE]"},
    {"FORMAT", hd_if_format, "FORMAT"},
    {"RECOVERY", hd_if_recovery, "RECOVERY"},
    {"SALVAGE", hd_if_salvage, "SALVAGE"},
    {"SETCANCEL", hd_if_setcancel, "SETCANCEL"},
    {"CLRCANCEL", hd_if_clrcancel, "CLRCANCEL"},
    {"GETPBTIME", hd_if_getpbtime, "GETPBTIME [CAT(O/P/H/R)] [GP(Hex)] [CHP]"},
    {"GETCHPCNT", hd_if_getchpcnt, "GETCHPCNT [CAT(O/P/H/R)] [GP(Hex)]"},
    {"GETTITLECNT", hd_if_gettitlecnt, "GETTITLECNT [CAT(O/P/H/R)]"},
    {"GETFACECOUNT", hd_if_getfacecount, "GETFACECOUNT [CAT(O/P/H/R)] [GP(Hex)] [CHP]"},
    {"GETFACEINFO", hd_if_getfaceinfo, "GETFACEINFO [CAT(O/P/H/R)] [GP(Hex)] [CHP] [FACE_NO]"},
    {"GETFACEGI", hd_if_getfacegi, "GETFACEGI [CAT(O/P/H/R)] [GP(Hex)] [CHP]"},
    {"SETSALRESET", hd_if_setsalreset, "SETSALRESET"},
    {"ISNEEDRECOVERY", hd_if_isneedrecovery, "ISNEEDRECOVERY"},
    {"ISEXISTROOTDIR", hd_if_isexistrootdir, "ISEXISTROOTDIR [device file][device type]"},
    {"COPY", hd_if_copy, "COPY [CAT(O/P/H/R)] [GP(Hex)] [CHP] [DstCAT(O/P/H/R)] [DstGP(Hex)] [DstCHP]"},
    {"MOVE", hd_if_move, "MOVE [CAT(O/P/H/R)] [GP(Hex)] [CHP] [DstCAT(O/P/H/R)] [DstGP(Hex)] [DstCHP]"},
    {"DELETE", hd_if_delete, "DELETE [CAT(O/P/H/R)] [GP(Hex)] [CHP]"},
    {"PROTECT", hd_if_protect, "PROTECT [CAT(O/P/H/R)] [GP(Hex)] [CHP] [ON/OFF]"},
    {"DIVIDE", hd_if_divide, "DIVIDE [CAT(O/P/H/R)] [GP(Hex)] [CHP] [List] [Item] [PTS@45k]"},
    {"CREATEDUBLIST", hd_if_createdublist, "CreateDubList"},
    {"DESTROYDUBLIST", hd_if_destroydublist, "DestroyDubList"},
    {"LOADSECOND", hd_if_loadsecond, "LOADSECOND [device file] [DVD/HDD/VX/MMC/INTERNAL]"},
    {"UNLOADSECOND", hd_if_unloadsecond, "UNLOADSECOND [NORMAL/DISCARD/FINALIZE][ERROR]"},
    {"CHECKDUBCONTENT", hd_if_checkdubcontent, "CHECKDUBCONTENT"},
    {"BGNBUILD", hd_if_bgnbuild, "BGNBUILD"},
    {"EXECBUILD", hd_if_execbuild, "EXECBUILD"},
    {"ENDBUILD", hd_if_endbuild, "ENDBUILD [DUBCNT] <SuccessFlag> <CancelFlag>"},
    {"ADDDUBLIST", hd_if_adddublist, "ADDDUBLIST [CAT(O/P/H/R)] [GP(Hex)] [CHP] [POS]"},
    {"BKDUBLIST", hd_if_bkdublist, "BKDUBLIST"},
    {"DELDUBLIST", hd_if_deldublist, "DELDUBLIST [POS]"},
    {"GETDUBBINGTIME", hd_if_getdubbingtime, "GETDUBBINGTIME"},
    {"SETDIFFDUB", hd_if_setdiffdub, "SETDIFFDUB"},
    {"GETDUBRESULT", hd_if_getdubresult, "GETDUBRESULT"},
    {"CHECKMEDIACNT", hd_if_checkmediacnt, "CHECKMEDIACNT"},
    {"GETDUBBP", hd_if_getdubbp, "GETDUBBP [FILE No] [STA] [CUR] [TTL]"},
    {"UPDATEENDPOS", hd_if_updateendpos, "UPDATEENDPOS [DUBCNT] <SuccessFlag> <CancelFlag>"},
    {"GETNEXTDUBFINFO", hd_if_getnextdubfinfo, "GETNEXTDUBFINFO"},
    {"GETNEXTDUBCINFO", hd_if_getnextdubcinfo, "GETNEXTDUBCINFO"},
    {"BGNMKHLPL", hd_if_bgnmkhlpl, "BGNMKHLPL"},
    {"ADDHLSCENE", hd_if_addhlscene, "ADDHLSCENE[O/P/H/R][0/1/A][CHP(1-)][OFFSET(90kHz)][Dur(90kHz)]"},
    {"SETEFFECTINFO", hd_if_seteffectinfo,
     "SETEFFECTINFO[O/P/H/R][0/1/A][CHP(1-)][S_Time(90kHz)][S_EType(Hex)][E_TimeE(90kHz)][E_EType(Hex)]"},
    {"ENDMKHLPL", hd_if_endmkhlpl, "ENDMKHLPL"},
    {"CLEARHLPL", hd_if_clearhlpl, "CLEARHLPL"},
    {"GETGPSCOMINFO", hd_if_getgpscominfo, "GETGPSCOMINFO [CAT(O/P/H/R)] [GP(Hex)] [CHP]"},
    {"GETGPSBASICINFO", hd_if_getgpsbasicinfo, "GETGPSBASICINFO [CAT(O/P/H/R)] [GP(Hex)] [CHP]"},
    {"GETGPSINFO", hd_if_getgpsinfo, "GETGPSINFO [CAT(O/P/H/R)] [GP(Hex)] [CHP] [GPS_NO]"},
    {"GETDEMOCONTENTINFO", hd_if_getdemocontentinfo, "GETDEMOCONTENTINFO"},
    {"GETMARKINGCNT", hd_if_getmarkingcnt, "GETMARKINGCNT [CAT(O/P/H/R)] [GP(Hex)] [CHP]"},
    {"GETMARKINGLIST", hd_if_getmarkinglist, "GETMARKINGLIST [CAT(O/P/H/R)] [GP(Hex)] [CHP] [NO]"},
    {nullptr, nullptr, nullptr},
};

// Rows whose front-end commands come with the rest of the library refuse until then.
const MonCmdTbl hdAvcIfo_Mcmd::m_cmdSubTblLibDebug[] = {
    {"LOAD", hd_lib_load, "LOAD [device file] [FLASH/DISC] [RO/WO/RW]"},
    {"UNLOAD", hd_lib_unload, "UNLOAD [NORMAL/DISCARD/FINALIZE]"},
    {"FORMAT", hd_lib_format, "FORMAT"},
    {"RECOVERY", hd_lib_recovery, "RECOVERY"},
    {"SALVAGE", hd_lib_salvage, "SALVAGE"},
    {"RESTRUCT", hd_lib_restruct, "RESTRUCT"},
    {"POWEROFF", hd_lib_poweroff, "POWEROFF"},
    {"FLUSH", hd_lib_flush, "FLUSH [1:compulsion/0:normal]"},
    {"ISBDAV", hd_lib_isbdav, "ISBDAV [device file]"},
    {"SETCANCEL", hd_lib_setcancel, "SETCANCEL"},
    {"CLRCANCEL", hd_lib_clrcancel, "CLRCANCEL"},
    {"SETTVSYSTEM", hd_lib_settvsystem, "SETTVSYSTEM [1:ntsc/0:pal]"},
    {"SETPRODUCT", hd_lib_setproduct, "SETPRODUCT [product name]"},
    {"OPENPBFILE", hd_lib_openpbfile, "OPENPBFILE"},
    {"CLOSEPBFILE", hd_lib_closepbfile, "CLOSEPBFILE"},
    {"SETPBATTR", hd_lib_setpbattr, "SETPBATTR [chp] [F(0)/I(1)] [skip] [0:real/1:vtl] [ttl] [S(0)/C(1)/T(2)] [start]"},
    {"SETRSMATTR", hd_lib_setrsmattr,
     "SETRSMATTR [0:real/1:vtl] [list] [item] [mark] [ttl] [chp] [ep] [F(0)/I(1)] [skip] [S(0)/C(1)/T(2)]"},
    {"SETTHMPBATTR", hd_lib_setthmpbattr, "SETTHMPBATTR [chp] [0:real/1:vtl] [ttl] [start]"},
    {"SETTOPBATTR", hd_lib_settopbattr,
     "SETTOPBATTR [chp] [F(0)/I(1)] [skip] [0:real/1:vtl] [ttl] [S(0)/C(1)/T(2)] [offset33][offset31-0] [off]"},
    {"CHGPBATTR", hd_lib_chgpbattr, "CHGPBATTR [0:real/1:vtl] [list] [item] [mark] [ttl] [chp] [ep] [F(0)/I(1)] [skip] [off]"},
    {"FSFLUSH", hd_lib_fsflush, "FSFLUSH"},
    {"GETREADINFO", hd_lib_getreadinfo, "GETREADINFO"},
    {"MAKEPINFO", hd_lib_makepinfo, "MAKEPINFO"},
    {"GETSTREMINFO", hd_lib_getstreaminfo, "GETSTREMINFO"},
    {"GETVINFO", hd_lib_getvideoinfo, "GETVINFO"},
    {"GETAINFO", hd_lib_getaudioinfo, "GETAINFO"},
    {"GETEPINFO", hd_lib_getepinfo, "GETEPINFO"},
    {"GETPTMINFO", hd_lib_getptminfo, "GETPTMINFO"},
    {"GETEFFECTINFO", hd_lib_geteffectinfo, "GETEFFECTINFO"},
    {"SETRECATTR", hd_lib_setrecattr,
     "SETRECATTR [HQ/SP/LP] [0:4to3/1:16to9] [AC3/LPCM] [AudioCh] [0:inter/1:prog] [PG Type(0-4)]"},
    {"GETRECINFO", hd_lib_getrecinfo, "GETRECINFO"},
    {"MRECREADY", hd_lib_mrecready, "MRECREADY"},
    {"OPENRECFILE", hd_lib_openrecfile, "OPENRECFILE"},
    {"CLOSERECFILE", hd_lib_closerecfile, "CLOSERECFILE [clipflush(ON/OFF)] [dbflush(ON/OFF)"},
    {"CHECKHREC", hd_lib_checkhrec, "CHECKHREC"},
    {"ADDEPINFO", hd_lib_addepinfo, "ADDEPINFO [S_PTM] [E_PTM] [I_PTM] [SIZE] [I_END] [0:cont/1:last]"},
    {"GETPGSTREAM", hd_lib_getpgstream, "GETPGSTREAM [EP(0-)] [PTS] <DUMP>"},
    {"CHKUPDATE", hd_lib_chkupdate, "CHKUPDATE"},
    {"DIVIDE", hd_ld_divide, "DIVIDE RSM / DIVIDE [list] [item] [pts@45k]"},
    {"COMBINE", hd_ld_combine, "COMBINE [CAT(R/V/H)] [TTL(Hex)] [CHP(Dec)]"},
    {"BGNCOPY", hd_ld_bgncopy, "BGNCOPY [S:CAT(R/V/H)] [D:CAT(R/V/H)]"},
    {"EXECOPY", hd_ld_execopy, "EXECOPY [S:TTL] [S:CHP] [D:TTL] [D:CHP] [offset@90kHz] [duration@90kHz]"},
    {"ENDCOPY", hd_ld_endcopy, "ENDCOPY"},
    {"CANCELCOPY", hd_ld_cancelcopy, "CANCELCOPY"},
    {"BGNMOVE", hd_ld_bgnmove, "BGNMOVE [S:CAT(R/V/H)] [D:CAT(R/V/H)]"},
    {"EXEMOVE", hd_ld_exemove, "EXEMOVE [S:TTL] [S:CHP] [D:TTL] [D:CHP]"},
    {"ENDMOVE", hd_ld_endmove, "ENDMOVE"},
    {"BGNDELETE", hd_ld_bgndelete, "BGNDELETE [CAT(R/V/H)]"},
    {"EXEDELETE", hd_ld_exedelete, "EXEDELETE [TTL] [CHP] [CNT]"},
    {"ENDDELETE", hd_ld_enddelete, "ENDDELETE"},
    {"BGNPROTECT", hd_ld_bgnprotect, "BGNPROTECT [CAT(R/V)]"},
    {"EXEPROTECT", hd_ld_exeprotect, "EXEPROTECT [TTL] [CHP] [PROTECT(ON/OFF)]"},
    {"ENDPROTECT", hd_ld_endprotect, "ENDPROTECT"},
    {"SETMEDIANAME", hd_ld_setmedianame, "SETMEDIANAME [code] [name]"},
    {"GETMEDIANAME", hd_ld_getmedianame, "GETMEDIANAME"},
    {"SETRSVPHOTO", hd_ld_setrsvphoto, "SETRSVPHOTO [num]"},
    {"GETRSVPHOTO", hd_ld_getrsvphoto, "GETRSVPHOTO"},
    {"SETMENURECATTR", hd_ld_setmenurecattr, "SETMENURECATTR [Menu(ON/OFF)] [MenuType] [0:4to3/1:16to9] [0:inter/1:prog]"},
    {"GETMENURECINFO", hd_ld_getmenurecinfo, "GETMENURECINFO"},
    {"WRITEDATABASE", hd_ld_writedatabase, "WRITEDATABASE"},
    {"BEGINFINALIZE", hd_ld_beginfinalize, "BEGINFINALIZE"},
    {"CANCELFINALIZE", hd_ld_cancelfinalize, "CANCELFINALIZE"},
    {"ENDFINALIZE", hd_ld_endfinalize, "ENDFINALIZE"},
    {"RESTARTFINALIZE", hd_ld_restartfinalize, "RESTARTFINALIZE"},
    {"GETPAGEINFO", hd_ld_getpageinfo, "GETPAGEINFO [PAGE(1-)]"},
    {"GETPAGECNT", hd_ld_getpagecnt, "GETPAGECNT"},
    {"GETPICTIME", hd_ld_getpictime, "GETPICTIME [PAGE(1-)]"},
    {"GETMENUSTREAM", hd_ld_getmenustream, "GETMENUSTREAM [PAGE(1-)] <DUMP>"},
    {"OPENMENURECFILE", hd_ld_openmenurecfile, "OPENMENURECFILE"},
    {"CLOSEMENURECFILE", hd_ld_closemenurecfile, "CLOSEMENURECFILE [canceled(1/0)]"},
    {"ADDPAGEINFO", hd_ld_addpageinfo, "ADDPAGEINFO [S_PTM] [E_PTM] [I_PTM] [SIZE] [I_END] [V_OFF]"},
    {"READ", hd_ld_read, "READ [INDEX/MOBJ/MPLS/CLPI] [NO]"},
    {"WRITE", hd_ld_write, "WRITE [INDEX/MOBJ/MPLS/CLPI]"},
    {"PLDIVIDE", hd_ld_pldivide, "PLDIVIDE [ON/OFF]"},
    {"COMPATIBLE", hd_lib_compatible, "COMPATIBLE [ON/OFF]"},
    {"BREAK", hd_lib_break, "BREAK"},
    {"RENAMEDIRECTORY", hd_lib_renamedirectory, "RENAMEDIRECTORY[device file]"},
    {"GETDISPEPINFO", hd_lib_getdispepinfo, "GETDISPEPINFO"},
    {"SETDISPEPINFO", hd_lib_setdispepinfo, "SETDISPEPINFO [ALL/STREAM/VIDEO/AUDIO/EP/PTM/DUR/NEXTEP/PREBOUND/EFFECT][ON/OFF]"},
    {"CHANGESECTOR", hd_lib_changesector, "CHANGESECTOR"},
    {"LLOADSECOND", hd_ld_loadsecond, "LOADSECOND [device file] [DVD/HDD/VX/MMC/INTERNAL] [RO/WO/RW]"},
    {"LUNLOADSECOND", hd_ld_unloadsecond, "UNLOADSECOND [NORMAL/DISCARD/FINALIZE][ERROR]"},
    {"LCHECKBUILD", hd_ld_checkbuild, "CHECKBUILD [CHP] [CHP] [CHP] ...(max10)"},
    {"LBGNBUILD", hd_ld_bgnbuild, "BGNBUILD"},
    {"LEXEBUILD", hd_ld_exebuild, "EXEBUILD [CHP] [CHP] [CHP] ...(max10)"},
    {"LENDBUILD", hd_ld_endbuild, "ENDBUILD <ERR>"},
    {"EXEBUILDCOPY", hd_ld_exebuildcopy, "EXEBUILDCOPY [CHP] [CHP] [CHP] ...(max10)"},
    {"SETVPLRESOLUSION", hd_lib_setvplresolution, "SETVPLRESOLUSION [1920/1440]"},
    {"SETDPLRESOLUSION", hd_lib_setdplresolution, "SETDPLRESOLUSION [1920/1440]"},
    {"CHKSALVAGE", hd_ld_chksalvage, "CHKSALVAGE [device file] [RO/WO/RW]"},
    {"PADDING", hd_refuse, "PADDING [ADDR] [COUNT]"},
    {"GETSTREAMPATH", hd_ld_getstreampath, "GETSTREAMPATH [SRC/DST] [NO]"},
    {"LGETDUBBP", hd_ld_getdubbp, "GETDUBBP [FILE No] [STA] [CUR] [TTL]"},
    {"ADDDFACEINFO", hd_lib_adddfaceinfo, "ADDDFACEINFO [FACE_COUNT]"},
    {"GETREMAINFACECOUNT", hd_lib_getremainfacecount, "GETREMAINFACECOUNT"},
    {"SETFACETHMPBATTR", hd_lib_setfacethmpbattr, "SETFACETHMPBATTR [FACE_NO] [0:real/1:vtl] [TTL] [CHP]"},
    {"GETFACECOUNT", hd_lib_getfacecount, "GETFACECOUNT [0:real/1:vtl] [TTL] [CHP]"},
    {"GETFACEINFO", hd_lib_getfaceinfo, "GETFACEINFO [0:real/1:vtl] [TTL] [CHP] [FACE_NO]"},
    {"GETFACEGI", hd_lib_getfacegi, "GETFACEGI [0:real/1:vtl] [TTL] [CHP]"},
    {"GETREQCNT", hd_ld_getreqcnt, "GETREQCNT"},
    {"GETGPSCOUNT", hd_lib_getgpscount, "GETGPSCOUNT [CAT(R/V/H)] [TTL] [CHP]"},
    {"GETGPSINFO", hd_lib_getgpsinfo, "GETGPSINFO [CAT(R/V/H)] [TTL] [CHP] [GPS_NO]"},
    {"ADDPI", hd_ld_addpi, "ADDPI [IN][OUT][CLIP][CC(0/5/6)][STC_ID]"},
    {"INSPI", hd_ld_inspi, "INSPI [ID][IN][OUT][CLIP][CC(0/5/6)][STC_ID]"},
    {"DELPI", hd_ld_delpi, "DELPI [ID]                         "},
    {"DIVPI", hd_ld_divpi, "DIVPI [ID][DIV_TIME]               "},
    {"DELPARTPI", hd_ld_delpartpi, "DELPARTPI [IN][OUT][CLIP][STC_ID]"},
    {"ADDPLM", hd_ld_addplm, "ADDPLM [Time][PI_ID][TYPE(1/2)]    "},
    {"INSPLM", hd_ld_insplm, "INSPLM [ID][Time][PI_ID][TYPE(1/2)]"},
    {"DELPLM", hd_ld_delplm, "DELPLM [ID]                        "},
    {"CHGPLM", hd_ld_chgplm, "CHGPLM [SrcPI_ID][SrcTime][DstPI_ID][DstTime]"},
    {"EM2LP", hd_ld_em2lp, "EM2LP [PLM_ID][IN/OUT/NO]"},
    {"GETPROTECT", hd_ld_getprotect, "GETPROTECT [INDEX] / [MPLS] [PlayList id(0-)] [PLM(0-)]"},
    {"SETPROTECT", hd_ld_setprotect, "SETPROTECT [INDEX] [ON/OFF] / [MPLS] [PlayList id(0-)] [PLM(0-)] [ON/OFF]"},
    {"TEST", hd_lib_test, "TEST"},
    {nullptr, nullptr, nullptr},
};

const MonCmdTbl hdAvcIfo_Mcmd::m_cmdSubTblShow[] = {
    {"INDEX", hd_show_index_cmd, "INDEX"},
    {"MOBJ", hd_show_mobj_cmd, "MOBJ"},
    {"MPLS", hd_show_mpls_cmd, "MPLS [PlayList id(0-)]"},
    {"CLPI", hd_show_clpi_cmd, "CLPI [ClipInfo id(0-)]"},
    {"DSTINDEX", hd_show_dstindex_cmd, "DSTINDEX"},
    {"DSTMPLS", hd_show_dstmpls_cmd, "DSTMPLS"},
    {"DSTCLPI", hd_show_dstclpi_cmd, "DSTCLPI"},
    {nullptr, nullptr, nullptr},
};

const MonCmdTbl hdAvcIfo_Mcmd::m_cmdSubTblFile[] = {
    {"OPEN", hd_file_open, "OPEN [file] [RD/WR/CR/RR/RW/RC] [FLASH/DISC]"},
    {"CLOSE", hd_file_close, "CLOSE FILE"},
    {"CHDIR", hd_file_chdir, "CHDIR [dir name]"},
    {"GETWD", hd_file_getwd, "GETWD"},
    {"MKDIR", hd_file_mkdir, "MKDIR [dir name]"},
    {"FIND", hd_file_find, "FIND"},
    {"GETLEN", hd_file_getlen, "GETLEN"},
    {"CUTOFF", hd_file_cutoff, "CUTOFF [offset][length]"},
    {"DIVIDE", hd_file_divide, "DIVIDE [orgFile][2ndFile][posi][1stFileFize]"},
    {"DISCINFO", hd_file_discinfo, "DISCINFO"},
    {"ENTWBDFNC", hd_file_entwbdfnc, "ENTWBDFNC"},
    {"BWPACKBGN", hd_file_bwpackbgn, "BWPACKBGN [length] [dataID]"},
    {"BWPACK", hd_file_bwpack, "BWPACK [length] [data]"},
    {"BWPACKEND", hd_file_bwpackend, "BWPACKEND"},
    {"BRPACKBGN", hd_file_brpackbgn, "BRPACKBGN"},
    {"BRPACKNEXT", hd_file_brpacknext, "BRPACKNEXT"},
    {"BCHANGESEC", hd_file_bchangesec, "BCHANGESEC"},
    {"BGETRSIZE", hd_file_bgetrsize, "BGETRSIZE"},
    {"BGETBPSIZE", hd_file_bgetbpsize, "BGETBPSIZE"},
    {"BGETBSTAT", hd_file_bgetbstat, "BGETBSTAT"},
    {nullptr, nullptr, nullptr},
};

const MonCmdTbl hdAvcIfo_Mcmd::m_cmdSubTblVer[] = {
    {"SETVER", hd_ver_setver, "SETVER [INDEX/MOBJ/MPLS/CLPI/ALL][AVCHD/BDRE][version]"},
    {"SETID", hd_ver_setid, "SETID [INDEX/MOBJ/MPLS/CLPI/ALL][id1] [id2]"},
    {"SETEXTDATA", hd_ver_setextdata, "SETEXTDATA [INDEX/MOBJ/MPLS/CLPI/ALL][type][MajorVer][MinorVer]"},
    {"SETMINFO", hd_ver_setminfo, "SETMINFO [INDEX/MOBJ/MPLS/CLPI/ALL] [id][code]"},
    {"SETMPVER", hd_ver_setmpver, "SETMPVER [INDEX/MOBJ/MPLS/CLPI/ALL] [version]"},
    {"SETPNAME", hd_ver_setpname, "SETPNAME [name]"},
    {"SETCAOID", hd_ver_setcaoid, "SETCAOID [cao_data_id]"},
    {"SETCAOVER", hd_ver_setcaover, "SETCAOVER [version]"},
    {"SETFACEVER", hd_ver_setfacever, "SETFACEVER [version]"},
    {"SETGPSVER", hd_ver_setgpsver, "SETGPSVER [version]"},
    {"GETVER", hd_ver_getver, "GETVER [INDEX/MOBJ/MPLS/CLPI]][AVCHD/BDRE]"},
    {"GETID", hd_ver_getid, "GETID [INDEX/MOBJ/MPLS/CLPI]]"},
    {"GETEXTDATA", hd_ver_getextdata, "GETEXTDATA [INDEX/MOBJ/MPLS/CLPI]]"},
    {"GETMINFO", hd_ver_getminfo, "GETMINFO [INDEX/MOBJ/MPLS/CLPI]"},
    {"GETMPVER", hd_ver_getmpver, "GETMPVER [INDEX/MOBJ/MPLS/CLPI]"},
    {"GETPNAME", hd_ver_getpname, "GETPNAME"},
    {"GETCAOID", hd_ver_getcaoid, "GETCAOID"},
    {"GETCAOVER", hd_ver_getcaover, "GETCAOVER"},
    {"GETFACEVER", hd_ver_getfacever, "GETFACEVER"},
    {"GETGPSVER", hd_ver_getgpsver, "GETGPSVER"},
    {nullptr, nullptr, nullptr},
};

const MonCmdTbl hdAvcIfo_Mcmd::m_cmdSubTblConfig[] = {
    {"SHOW", hd_config_show, "SHOW"},
    {nullptr, nullptr, nullptr},
};

static_assert(sizeof hdAvcIfo_Mcmd::m_cmdSubTbl == 23 * sizeof(MonCmdTbl), "22 top-level rows");

// ---- frame ---------------------------------------------------------------------------------

void hdAvcIfo_Mcmd::Init() {
    MonLib::AddCmd("HDAVC", ExecCmdHdAvc, "HDAVC");
    mb_is_interrupt = false;
    if (!InsList::HasInstanceList(hdavc::kInsListKind)) InsList::AddInstanceList(hdavc::kInsListKind);
}

int hdAvcIfo_Mcmd::ExecCmdHdAvc(long argc, char** argv) {
    // The sub-command runs under the registry's lock: the current object cannot be destroyed
    // on another thread meanwhile (it leaves the registry before its parts go).
    struct Call {
        long argc;
        char** argv;
        int result;
    } call{argc, argv, 0};
    bool ran = InsList::UseCurrentInstance(
        hdavc::kInsListKind,
        [](void*, void* context) {
            auto* c = static_cast<Call*>(context);
            c->result = MonLib::ExecSubCmd(m_cmdSubTbl, c->argc - 1, c->argv + 1);
        },
        &call);
    if (!ran) {
        hdAvcIfo_Mon::Dbg().PutStrLn("no exist instance.");
        return 0;
    }
    return call.result;
}

hdAvcIfo_If* hdAvcIfo_Mcmd::GetIf() {
    auto* api = static_cast<hdAvcIfo_If*>(InsList::GetCurrentInstance(hdavc::kInsListKind));
    if (api == nullptr) hd_out().Log("HDAVCIFO INSTANCE : NULL");
    return api;
}

hdAvcIfo_dummySequence* hdAvcIfo_Mcmd::GetSequence() {
    auto* api = static_cast<hdAvcIfo_If*>(InsList::GetCurrentInstance(hdavc::kInsListKind));
    hdAvcIfo_dummySequence* sequence = api != nullptr ? api->GetSequence() : nullptr;
    if (sequence == nullptr) hd_out().Log("HDAVCIFO INSTANCE : NULL");
    return sequence;
}

hdAvcIfo_Lib* hdAvcIfo_Mcmd::GetLibCore() {
    hdAvcIfo_dummySequence* sequence = GetSequence();
    if (sequence == nullptr) return nullptr;
    hdAvcIfo_Lib* lib = sequence->GetLib();
    if (lib == nullptr) hd_out().Log("HDAVCIFO INSTANCE : NULL");
    return lib;
}

hdAvcIfo* hdAvcIfo_Mcmd::GetFrontEnd() {
    hdAvcIfo_Lib* lib = GetLibCore();
    if (lib == nullptr) return nullptr;
    hdAvcIfo* front = lib->GetHdAvcIfo();
    if (front == nullptr) hd_out().Log("HDAVCIFO INSTANCE : NULL");
    return front;
}
