// "MPR MMgr": media managers made, deleted and driven by hand through the flat API. Most
// commands complete later, through the manager's callback; the console prints the call.
#include <cstdio>
#include <cstring>

#include "fs/fsys/fsys.h"
#include "mpr/dfs/dfs_fat.h"
#include "mpr/mmgr/mmgr.h"
#include "mpr/mmgrif/mmgr_if.h"
#include "mpr/mprif/mpr_if.h"
#include "mpr/mprif/mprif_mcmd.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_util_str.h"

namespace {

struct MmgrMountEntry {
    char drive[4];
    UInt32 deviceType;
    const char* device;
};
// The console's two media: the card and the internal flash.
MmgrMountEntry s_mmgrMount[2] = {{{}, 3, "/dev/vx"}, {{}, 6, "/dev/nflasha11"}};

const MprMonCtrl& mm_msg() { return MprIfMcmd::m_msg; }
void mm_line(const char* text) { mm_msg().PutTaggedLine(text, true); }

struct MmgrKeyword {
    const char* word;
    UInt32 value;
};

bool mm_manager(const char* word, UInt32* id) { return MprIfMcmd::ManagerOf(word, id); }
bool mm_need_core() { return MprIfMcmd::NeedCore(); }

// [mmgrId] [keyword]: one word the manager, two both, otherwise both defaults. False when
// the keyword is not in the list (the usage is printed) or no manager is there.
bool mm_manager_and_keyword(long argc, char** argv, const MmgrKeyword* list, UInt32 count, UInt32 fallback,
                            const char* usage, UInt32* id, UInt32* value) {
    const char* managerWord = argc == 2 || argc == 3 ? argv[1] : nullptr;
    *value = fallback;
    if (argc == 3) {
        bool found = false;
        for (UInt32 i = 0; i < count; ++i) {
            if (MprUtil_StrCaseCmp(argv[2], list[i].word) == 0) {
                *value = list[i].value;
                found = true;
            }
        }
        if (!found) {
            mm_line(usage);
            return false;
        }
    }
    return mm_manager(managerWord, id);
}

int mm_done(UInt32 result, const char* done) { return MprIfMcmd::Done(result, done); }

// " Name(), " and " MMgrId:0x" with the manager's id, as one tagged line.
void mm_call_line(const char* name, UInt32 id) {
    char text[96];
    std::snprintf(text, sizeof text, " %s(),  MMgrId:0x%08X", name, id);
    mm_line(text);
}

void mm_fsys_error(Int32 result) {
    if (result == 2) return;
    const char* name = dfs_Fat::GetFsysErrorName(static_cast<UInt32>(result));
    char text[96];
    std::snprintf(text, sizeof text, "fsysRet = 0x%08X(%s)", static_cast<UInt32>(result),
                  name != nullptr ? name : "Unknown error");
    mm_msg().PutTaggedLine("## FSYS ERROR ##", false);
    mm_msg().PutStr(text);
    mm_msg().PutCrLf();
}

int mm_new(long argc, char** argv) {
    if (!mm_need_core()) return 1;
    bool flash = false;
    if (argc == 2) {
        flash = MprUtil_StrCaseCmp(argv[1], "FLASH") == 0;
        if (!flash && MprUtil_StrCaseCmp(argv[1], "VX") != 0) {
            mm_line(" ex) MPR MMGR NewDscAviMMgr [VX/FLASH]");
            return 1;
        }
    }
    MprMovDscAviMMgrParam param = flash ? MprMovDscAviMMgrParam{3, 1, "/dev/nflasha11", "onand1:", 20000, 0}
                                        : MprMovDscAviMMgrParam{2, 0, "/dev/vx", "vx:", 40000, 1};
    UInt32 id = 0;
    UInt32 rc = MprMov_NewDscAviMMgr(&param, &id);
    if (rc != 0) return mm_done(rc, nullptr);
    mm_call_line("NewDscAviMMgr", id);
    return mm_done(0, "MPR MMGR NewDscAviMMgr Done..");
}

// The commands of one manager whose work completes later: the call line and the call.
template <UInt32 (*Call)(UInt32)>
int mm_plain(long argc, char** argv, const char* name, const char* done) {
    if (!mm_need_core()) return 1;
    UInt32 id = 0;
    if (!mm_manager(argc >= 2 ? argv[1] : nullptr, &id)) return 1;
    mm_call_line(name, id);
    return mm_done(Call(id), done);
}

int mm_delete(long argc, char** argv) { return mm_plain<MprMov_DeleteMMgr>(argc, argv, "DeleteMMgr", "MPR MMGR DeleteMMgr Done.."); }
int mm_load(long argc, char** argv) { return mm_plain<MprMov_Load>(argc, argv, "Load", nullptr); }
int mm_cancel_load(long argc, char** argv) {
    return mm_plain<MprMov_CancelLoad>(argc, argv, "CancelLoad", "MPR MMGR CancelLoad Done..");
}
int mm_unload(long argc, char** argv) { return mm_plain<MprMov_Unload>(argc, argv, "Unload", nullptr); }
int mm_pull_out(long argc, char** argv) {
    return mm_plain<MprMov_NotifyPullOutMedia>(argc, argv, "NotifyPullOutMedia", nullptr);
}
int mm_restore(long argc, char** argv) { return mm_plain<MprMov_GetRestoreStatus>(argc, argv, "GetRestoreStatus", nullptr); }
int mm_dispose(long argc, char** argv) {
    return mm_plain<MprMov_DisposeRestoreStatus>(argc, argv, "DisposeRestoreStatus", nullptr);
}
int mm_format_time(long argc, char** argv) { return mm_plain<MprMov_GetFormatTime>(argc, argv, "GetFormatTime", nullptr); }
int mm_movie_remain(long argc, char** argv) {
    return mm_plain<MprMov_GetMovieRemain>(argc, argv, "GetMovieRemain", nullptr);
}
int mm_inh(long argc, char** argv) { return mm_plain<MprMov_GetInhInfo>(argc, argv, "GetInhInfo", nullptr); }
int mm_movie_inh(long argc, char** argv) { return mm_plain<MprMov_GetMovieInhInfo>(argc, argv, "GetMovieInhInfo", nullptr); }
int mm_media(long argc, char** argv) { return mm_plain<MprMov_GetMediaInfo>(argc, argv, "GetMediaInfo", nullptr); }
int mm_movie_media(long argc, char** argv) {
    return mm_plain<MprMov_GetMovieMediaInfo>(argc, argv, "GetMovieMediaInfo", nullptr);
}

int mm_set_cb(long argc, char** argv) {
    if (!mm_need_core()) return 1;
    UInt32 id = 0;
    if (!mm_manager(argc >= 2 ? argv[1] : nullptr, &id)) return 1;
    mm_call_line("SetCallbackFuncMMgr", id);
    return mm_done(MprMov_SetCallbackFuncForMMgr(id, MprIfMcmd::GetDummyCallback(), id, MprIfMcmd::GetDummyOwner()),
                   "MPR MMGR SETCB Done..");
}

int mm_manage_type(long argc, char** argv) {
    if (!mm_need_core()) return 1;
    static const MmgrKeyword kTypes[] = {{"ALL", 0}, {"MP4", 1}, {"NONE", 2}};
    UInt32 id = 0, type = 0;
    if (!mm_manager_and_keyword(argc, argv, kTypes, 3, 0,
                                " ex) MPR MMGR SetContentsManageType [mmgrId(default:0)] [ALL(default)/MP4/NONE]", &id,
                                &type)) {
        return 1;
    }
    return mm_done(MprMov_SetContentsManageType(id, type), "MPR MMGR SetContentsManageType Done..");
}

int mm_change_device(long argc, char** argv) {
    if (!mm_need_core()) return 1;
    static const MmgrKeyword kDevices[] = {{"VX", 0}, {"FLASH", 1}};
    UInt32 id = 0, device = 0;
    if (!mm_manager_and_keyword(argc, argv, kDevices, 2, 0,
                                " ex) MPR MMGR ChangeDevice [mmgrId(default:0)] [VX(default)/FLASH]", &id, &device)) {
        return 1;
    }
    UInt32 rc = device == 0 ? MprMov_ChangeDevice(id, 0, "/dev/vx", "vx:")
                            : MprMov_ChangeDevice(id, 1, "/dev/nflasha11", "onand1:");
    return mm_done(rc, "MPR MMGR ChangeDevice Done..");
}

int mm_salvage_reset(long argc, char** argv) {
    if (!mm_need_core()) return 1;
    UInt32 id = 0;
    if (!mm_manager(argc >= 2 ? argv[1] : nullptr, &id)) return 1;
    UInt32 reset = 0;
    UInt32 rc = MprMov_IsNeedSalvageReset(id, &reset);
    if (rc != 0) return mm_done(rc, nullptr);
    char text[64];
    std::snprintf(text, sizeof text, " IsNeedSalvageReset(),  MMgrId:0x%08X", id);
    mm_line(text);
    mm_line(reset != 0 ? " bReset:true" : " bReset:false");
    return mm_done(0, "MPR MMGR IsNeedSalvageReset Done..");
}

int mm_mount(long argc, char** argv) {
    if (!mm_need_core()) return 1;
    static const MmgrKeyword kMedia[] = {{"vx", 0}, {"flash", 1}};
    UInt32 id = 0, medium = 0;
    if (!mm_manager_and_keyword(argc, argv, kMedia, 2, 0, " ex) MPR MMGR Mount [mmgrId(default:0)] [vx(default)/flash]",
                                &id, &medium)) {
        return 1;
    }
    MmgrMountEntry& e = s_mmgrMount[medium];
    mm_msg().PutTaggedLine("MOUNT PATH:", false);
    mm_msg().PutStr(e.device);
    mm_msg().PutCrLf();
    char letter = 0;
    Int32 r = Fsys_Mount(e.device, 0, &letter, nullptr);
    if (r < 0) {
        mm_fsys_error(r);
        return 0;
    }
    e.drive[0] = letter;
    e.drive[1] = ':';
    e.drive[2] = '\0';
    MprMovMountParam param = {e.drive};
    return mm_done(MprMov_Mount(id, &param), nullptr);
}

int mm_unmount(long argc, char** argv) {
    if (!mm_need_core()) return 1;
    static const MmgrKeyword kMedia[] = {{"vx", 0}, {"flash", 1}};
    UInt32 id = 0, medium = 0;
    if (!mm_manager_and_keyword(argc, argv, kMedia, 2, 0, " ex) MPR MMGR Unmount [mmgrId(default:0)] [vx/flash]", &id,
                                &medium)) {
        return 1;
    }
    UInt32 rc = MprMov_Unmount(id);
    if (rc != 0) return mm_done(rc, nullptr);
    if (argc == 3 && s_mmgrMount[medium].drive[0] != '\0') {
        Int32 r = Fsys_Unmount(s_mmgrMount[medium].drive[0], 0);
        if (r < 0) {
            mm_fsys_error(r);
            return 0;
        }
    }
    return 1;
}

// mmgrId AccessPath: the path in a 32-byte copy.
template <UInt32 (*Call)(UInt32, const char*)>
int mm_path(long argc, char** argv, const char* name, const char* usage) {
    if (!mm_need_core()) return 1;
    if (argc < 3) {
        mm_line(usage);
        return 1;
    }
    UInt32 id = 0;
    if (!mm_manager(argv[1], &id)) return 1;
    char path[32] = {};
    std::snprintf(path, sizeof path, "%s", argv[2]);
    mm_call_line(name, id);
    return mm_done(Call(id, path), nullptr);
}

int mm_mp4_info(long argc, char** argv) {
    return mm_path<MprMov_GetMp4ContentInfo>(argc, argv, "GetMp4ContentInfo",
                                             " ex) MPR MMGR GetMp4ContentInfo [mmgrId] [AccessPath]");
}
int mm_mp4_detail(long argc, char** argv) {
    return mm_path<MprMov_GetMp4ContentDetailInfo>(argc, argv, "GetMp4ContentDetailInfo",
                                                   " ex) MPR MMGR GetMp4ContentDetailInfo [mmgrId] [AccessPath]");
}

// [mmgrId] [groupId] [contentId], defaults 0, 1, 1; more than three words: all defaults.
template <UInt32 (*Call)(UInt32, UInt32, UInt32, UInt32)>
int mm_entry(long argc, char** argv, const char* name) {
    if (!mm_need_core()) return 1;
    bool given = argc <= 4;
    UInt32 id = 0;
    if (!mm_manager(given && argc >= 2 ? argv[1] : nullptr, &id)) return 1;
    UInt32 group = given && argc >= 3 ? MprUtil_DecToInt(argv[2]) : 1;
    UInt32 content = given && argc >= 4 ? MprUtil_DecToInt(argv[3]) : 1;
    char text[120];
    std::snprintf(text, sizeof text, " %s(),  MMgrId:0x%08X, groupId:0x%08X, contentId:0x%08X", name, id, group, content);
    mm_line(text);
    return mm_done(Call(id, 0, group, content), nullptr);
}

int mm_attribute(long argc, char** argv) {
    return mm_entry<MprMov_GetMovieAttributeInfo>(argc, argv, "GetMovieAttributeInfo");
}
int mm_avchd_detail(long argc, char** argv) {
    return mm_entry<MprMov_GetAvcHdContentDetailInfo>(argc, argv, "GetAvcHdContentDetailInfo");
}

const MmgrKeyword kMmgrCodecs[] = {{"AVC", 0}, {"MPEG4", 1}, {"AVCHD", 2}};

int mm_pb_codec(long argc, char** argv) {
    if (!mm_need_core()) return 1;
    UInt32 id = 0, codec = 0;
    if (!mm_manager_and_keyword(argc, argv, kMmgrCodecs, 3, 2,
                                " ex) MPR MMGR SetPbCodecType [mmgrId(default:0)] [AVC/MPEG4/AVCHD(default)]", &id, &codec)) {
        return 1;
    }
    return mm_done(MprMov_SetPbCodecType(id, codec), "MPR MMGR SetPbCodecType Done..");
}

int mm_rec_codec(long argc, char** argv) {
    if (!mm_need_core()) return 1;
    UInt32 id = 0, codec = 0;
    if (!mm_manager_and_keyword(argc, argv, kMmgrCodecs, 3, 2,
                                " ex) MPR MMGR SetRecCodecType [mmgrId(default:0] [AVC/MPEG4/AVCHD(default)]", &id, &codec)) {
        return 1;
    }
    return mm_done(MprMov_SetRecCodecType(id, codec), "MPR MMGR SetRecCodecType Done..");
}

int mm_repair_info(long argc, char** argv) {
    if (!mm_need_core()) return 1;
    static const MmgrKeyword kRepairs[] = {
        {"AVI", 0}, {"UPDATE_AVI", 1}, {"NEW_AVCHD", 2}, {"BACKUP_AVCHD", 3}, {"AVCHD", 4}};
    UInt32 id = 0, type = 0;
    if (!mm_manager_and_keyword(
            argc, argv, kRepairs, 5, 0,
            " ex) MPR MMGR GetRepairInfo [mmgrId(default:0)] [AVI(default)/UPDATE_AVI/NEW_AVCHD/BACKUP_AVCHD/AVCHD]", &id,
            &type)) {
        return 1;
    }
    return mm_done(MprMov_GetRepairInfo(id, type), nullptr);
}

int mm_cancel_repair_info(long argc, char** argv) {
    if (!mm_need_core()) return 1;
    UInt32 id = 0;
    if (!mm_manager(argc >= 2 ? argv[1] : nullptr, &id)) return 1;
    return mm_done(MprMov_CancelGetRepairInfo(id), "MprIf::CancelGetRepairInfo() Done");
}

}  // namespace

bool MprIfMcmd::ManagerOf(const char* word, UInt32* id) {
    UInt32 index = word != nullptr ? MprUtil_DecToInt(word) : 0;
    MMgrIf* mmgrIf = nullptr;
    if (index > 4 || !MMgr::GetMMgrIf(index, &mmgrIf) || mmgrIf == nullptr) {
        m_msg.PutNoMMgr();
        return false;
    }
    *id = mmgrIf->GetHandle();
    return true;
}

bool MprIfMcmd::NeedCore() {
    if (mp_mprIf != nullptr) return true;
    m_msg.PutNoMprIf();
    return false;
}

int MprIfMcmd::Done(UInt32 result, const char* done) {
    if (result != 0) {
        PutMovErrCd(result);
        return 1;
    }
    if (done != nullptr) m_msg.PutTaggedLine(done, true);
    return 1;
}

const MonCmdTbl MprIfMcmd::m_subCmdTblMMgrIf[] = {
    {"NewDscAviMMgr", mm_new, ""},
    {"DeleteMMgr", mm_delete, ""},
    {"SetCb", mm_set_cb, ""},
    {"SetContentsManageType", mm_manage_type, ""},
    {"ChangeDevice", mm_change_device, ""},
    {"IsNeedSalvageReset", mm_salvage_reset, ""},
    {"Mount", mm_mount, ""},
    {"Unmount", mm_unmount, ""},
    {"Load", mm_load, ""},
    {"CancelLoad", mm_cancel_load, ""},
    {"Unload", mm_unload, ""},
    {"NotifyPullOutMedia", mm_pull_out, ""},
    {"GetRestoreStatus", mm_restore, ""},
    {"DisposeRestoreStatus", mm_dispose, ""},
    {"GetMp4ContentInfo", mm_mp4_info, ""},
    {"GetFormatTime", mm_format_time, ""},
    {"GetMovieRemain", mm_movie_remain, ""},
    {"GetInhInfo", mm_inh, ""},
    {"GetMovieInhInfo", mm_movie_inh, ""},
    {"GetMediaInfo", mm_media, ""},
    {"GetMovieMediaInfo", mm_movie_media, ""},
    {"GetMovieAttributeInfo", mm_attribute, ""},
    {"GetMp4ContentDetailInfo", mm_mp4_detail, ""},
    {"GetAvcHdContentDetailInfo", mm_avchd_detail, ""},
    {"SetPbCodecType", mm_pb_codec, ""},
    {"SetRecCodecType", mm_rec_codec, ""},
    {"GetRepairInfo", mm_repair_info, ""},
    {"CancelGetRepairInfo", mm_cancel_repair_info, ""},
    {nullptr, nullptr, nullptr},
};

int MprIfMcmd::MMgrIfCmd(long argc, char** argv) { return MonLib::ExecSubCmd(m_subCmdTblMMgrIf, argc - 1, argv + 1); }
