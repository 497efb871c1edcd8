// The file server's commands on the test FIFO ("testcmd filesrv COMMAND,ARG,..."): they
// call the public API with typed-in or fixed arguments and print what it and its callbacks
// return, and they change the server's diagnostic switches. The commands run in the test
// FIFO's task; callbacks print from tsk_file; a command that waits for its callback looks
// every 10 milliseconds.
#include <fcntl.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/core/cmn.h"
#include "app/stg/stg.h"
#include "app/sys/sys_rtc.h"
#include "app/sys/sys_timer.h"
#include "fs/file_ctrl/file_backup.h"
#include "fs/file_ctrl/file_ctrl_local.h"
#include "fs/file_ctrl/file_img.h"
#include "fs/file_ctrl/file_img_engine.h"
#include "platform/posix/posix.h"

uint8_t gb_FsrvDbgDetailFlag = 0;

namespace {

constexpr const char* kRule = "----------------------------------------------";
// Drive 0, folder 100, file 1: 0x04190001 (0x4640001, as the commands were once given
// this object, is folder 400's).
constexpr uint32_t kFixedObject = FILE_CTRL_OBJ_DRIVE0 | (100u << FILE_CTRL_OBJ_FOLDER_SHIFT) | 1u;
constexpr int32_t kWaitMs = 10000;

std::atomic<int> s_done{0};
uint32_t s_last_id;
uint8_t s_progress_timer = 255;
uint32_t s_object_list[25];

uint32_t number(const char* text) {
    if (text == nullptr) return 0;
    const char* p = text;
    while (*p == ' ') ++p;
    int base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    uint32_t v = 0;
    for (; *p != '\0'; ++p) {
        int c = std::tolower(static_cast<unsigned char>(*p));
        int digit = c >= '0' && c <= '9' ? c - '0' : (base == 16 && c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
        if (digit < 0) continue;  // not a digit: skipped
        v = v * uint32_t(base) + uint32_t(digit);
    }
    return v;
}

bool is(const char* a, const char* b) { return a != nullptr && std::strcmp(a, b) == 0; }

const char* arg(int32_t argc, const char* const* argv, int32_t i) { return i < argc ? argv[i] : nullptr; }

// The command's callback has come (or the wait ran out).
bool wait_done() {
    for (int32_t waited = 0; waited < kWaitMs; waited += 10) {
        if (s_done.load() != 0) return true;
        CMN_DlyTsk(10);
    }
    return false;
}

void title(const char* text) { std::printf("%s\r\n%s\r\n%s\r\n", kRule, text, kRule); }

void print_date(const char* label) {
    SysRtcDateTime now{};
    SYS_RTC_GetDateTime(&now);
    std::printf("%s %04d/%02d/%02d %02d:%02d:%02d\n", label, now.year, now.month, now.day, now.hour, now.minute,
                now.second);
}

int32_t cmd_help(int32_t, const char* const*);

// ---- callbacks (tsk_file) ------------------------------------------------------------------------

void off_cb_body(uint32_t task) {
    std::printf("@@@ DebugOffCB In. / taskID = 0x%08x\r\n", unsigned(task));
    std::printf("\n OFF END = %u", unsigned(task));
    std::printf("@@@ DebugOffCB out. \r\n");
}
int32_t off_cb(int32_t task) {
    off_cb_body(task);
    s_done = 1;
    return 0;
}

int32_t resume_cb(int32_t task) {
    std::printf("@@@ DebugReqResumeCB In. / taskID = 0x%08x\r\n", unsigned(task));
    std::printf("\n Resume END = 0x%x\n", unsigned(task));
    std::printf("@@@ DebugReqResumeCB out. \r\n");
    s_done = 1;
    return 0;
}

void capacity_print(const FmgrFreeSpace& f) {
    std::printf("  totalcluster     = 0x%08x ( %u )\n", unsigned(f.total_clusters), unsigned(f.total_clusters));
    std::printf("  freecluster      = 0x%08x ( %u )\n", unsigned(f.free_clusters), unsigned(f.free_clusters));
    std::printf("  sectorsize       = 0x%08x ( %u )\n", unsigned(f.bytes_per_sector), unsigned(f.bytes_per_sector));
    std::printf("  clustersize      = 0x%08x ( %u )\n", unsigned(f.sectors_per_cluster), unsigned(f.sectors_per_cluster));
    std::printf("  freeblockcluster = 0x%08x ( %u )\n", unsigned(f.free_block_clusters), unsigned(f.free_block_clusters));
}

FileCtrlStopWatch s_capacity_watch;
uint32_t s_capacity_result;

template <bool Movie>
void capacity_cb(const void* completion) {
    const auto* d = static_cast<const FileCtrlDone*>(completion);
    const char* name = Movie ? "ForMovieCB" : "PrepareCB";
    std::printf("\r\n## %s IN\r\n", name);
    file_sw_Stop(&s_capacity_watch);
    std::printf("%s\n", file_sw_TimeText("time :", &s_capacity_watch));
    FmgrFreeSpace f{};
    FILE_CTRL_GetCurrentDriveInfo(0, &f);
    capacity_print(f);
    std::printf("\r\n## %s OUT / result = 0x%08x\r\n", name, unsigned(d->result));
    s_capacity_result = d->result;
    s_done = 1;
}

void object_cb(const void* completion) {
    const auto* d = static_cast<const FileCtrlListDone*>(completion);
    std::printf("[FSRV] DebugObjectCB / result = 0x%08x, count = %u\n", unsigned(d->result), unsigned(d->count));
    for (uint32_t i = 0; i < d->count && i < 25; ++i) std::printf("   [%02u] 0x%08x\n", unsigned(i), unsigned(d->array[i]));
    s_done = 1;
}

void entry_cb(const void* completion) {
    const auto* d = static_cast<const FileCtrlObjectDone*>(completion);
    std::printf("[FSRV] DebugEntryCB / objectno = 0x%08x, operationID = 0x%08x, result = 0x%08x\n", unsigned(d->object),
                unsigned(d->id), unsigned(d->result));
    s_done = 1;
}

void new_folder_cb(const void* completion) {
    const auto* d = static_cast<const FileCtrlObjectDone*>(completion);
    std::printf("\n Start DebugNewFolderCB \n");
    std::printf("   ret = 0x%08x\n   objectno = 0x%08x\n   operationID = 0x%08x\n", unsigned(d->result),
                unsigned(d->object), unsigned(d->id));
    s_done = 1;
}

void play_folder_cb(const void* completion) {
    const auto* d = static_cast<const FileCtrlObjectDone*>(completion);
    std::printf("[TestCmd]Start DebugPlayFolderCB ret = 0x%x, objectno = 0x%08x\n", unsigned(d->result), unsigned(d->object));
    s_done = 1;
}

void rec_folder_cb(const void* completion) {
    const auto* d = static_cast<const FileCtrlObjectDone*>(completion);
    std::printf("[TestCmd]Start DebugRecFolderCB ret = 0x%x, objectno = 0x%08x\n", unsigned(d->result), unsigned(d->object));
    s_done = 1;
}

void debug_folder_form_cb(const void* completion) {
    const auto* d = static_cast<const FileCtrlDone*>(completion);
    std::printf("\n Start FolderFormCB");
    std::printf("\n   ret = 0x%08x, operationID = 0x%08x", unsigned(d->result), unsigned(d->id));
    FileCtrlFolderInfo info{};
    if (FILE_CTRL_GetImageFolderInfo(0, 0, &info) == FILE_CTRL_OK) {
        std::printf("\n   folderno = %d, foldername = %s", int(info.folderNo), info.name);
    }
    std::printf("\n End FolderFormCB\n");
    s_done = 1;
}

void debug_format_cb(const void* completion) {
    const auto* d = static_cast<const FileCtrlDone*>(completion);
    std::printf("Start FormatCB\n");
    std::printf("   result = 0x%08x\n   operationID = 0x%08x\n", unsigned(d->result), unsigned(d->id));
    print_date("  ");
    std::printf("\nEnd FormatCB\n");
    s_done = 1;
}

int32_t progress_cb(uint8_t timer) {
    uint8_t percent = 0;
    FILE_CTRL_GetProgress(s_last_id, &percent);
    std::printf("\n Progress: %u", unsigned(percent));
    if (percent >= 100) {
        std::printf("\n ---- Progress >= 100 ---");
        SYS_TIMER_Stop(timer);
        s_progress_timer = 255;
    }
    return 0;
}

// ---- commands ------------------------------------------------------------------------------------------

int32_t cmd_ver(int32_t, const char* const*) {
    std::printf("%s\n FileSRV  Ver. 1.00  (%s %s)\n%s\n", kRule, __DATE__, __TIME__, kRule);
    return 0;
}

int32_t cmd_backup(int32_t argc, const char* const* argv) {
    const char* what = arg(argc, argv, 1);
    bool on = is(arg(argc, argv, 2), "on");
    if (is(what, "reset")) file_backup_ResetDefaults();
    else if (is(what, "log")) file_backup_SetLogControl(on ? 1 : 0);
    else if (is(what, "debug")) file_backup_SetDebugFlag(on ? 1 : 0);
    else if (is(what, "sw")) file_backup_SetStopWatch(on ? 1 : 0);
    file_backup_DebugPrint();
    return 0;
}

int32_t cmd_cancel_object(int32_t argc, const char* const* argv) {
    if (argc < 2) {
        std::printf("\n CancelObjectID,<objectID>\n");
        return 0;
    }
    uint32_t object = number(argv[1]);
    int32_t r = FILE_CTRL_CancelLastObjectID(1, object);
    std::printf("\n ## Cancel Object ID \n   mode = 0x%x\n   lastobj = 0x%08x\n   ret = 0x%08x\n", 1u, unsigned(object),
                unsigned(r));
    return 0;
}

// The images a console read asks for stay held; the console is for looking, not playing.
void ahead_image_cb(const void*) {}

int32_t cmd_ahead(int32_t argc, const char* const* argv) {
    const char* v = arg(argc, argv, 1);
    static const struct {
        const char* name;
        uint8_t type;
    } kTypes[] = {{"scn", FILE_IMG_SCN}, {"pri", FILE_IMG_PRI}, {"thm", FILE_IMG_THM}};
    if (is(v, "enable") || is(v, "disable")) {
        file_img_SetReadAheadEnabled(is(v, "enable") ? 1 : 0);
        std::printf("[FSRV] DebugAhead / %s\n", v);
        return 0;
    }
    for (const auto& t : kTypes) {
        if (!is(v, t.name)) continue;
        file_img_SetReadAheadType(t.type);
        std::printf("[FSRV] DebugAhead / type = %u\n", unsigned(t.type));
        return 0;
    }
    if (is(v, "cancel")) {
        // The second read comes while the first is under way: read-ahead, if it runs, gives way.
        for (uint32_t i = 0; i < 3; ++i) {
            FileCtrlGetImageReq req{kFixedObject + i, FILE_IMG_PRI, ahead_image_cb};
            uint32_t id = 0;
            int32_t r = FILE_CTRL_GetImage(&req, &id);
            std::printf("[FSRV] DebugAhead / objectno = 0x%08x, operationID = 0x%08x, ret = 0x%08x\n",
                        unsigned(req.object), unsigned(id), unsigned(r));
            if (i == 0) CMN_DlyTsk(10);
        }
        return 0;
    }
    std::printf("[FSRV] DebugAhead / enable, disable, scn, pri, thm, cancel\n");
    return 0;
}

void cache_done_cb(const void* completion) {
    const auto* d = static_cast<const FileCtrlDone*>(completion);
    std::printf("[FSRV] DebugCacheCB / operationID = 0x%08x, result = 0x%08x\n", unsigned(d->id), unsigned(d->result));
    s_done = 1;
}

int32_t cmd_cache(int32_t argc, const char* const* argv) {
    const char* v = arg(argc, argv, 1);
    if (is(v, "sta") || is(v, "end")) {
        s_done = 0;
        FileCtrlCallbackReq req{cache_done_cb};
        uint32_t id = 0;
        int32_t r = is(v, "sta") ? FILE_CTRL_StartCache(&req, &id) : FILE_CTRL_EndCache(&req, &id);
        std::printf("[FSRV] DebugCache / %s operationID = 0x%08x, ret = 0x%08x\n", v, unsigned(id), unsigned(r));
        if (r == 0) wait_done();
        return 0;
    }
    if (is(v, "chk")) {
        file_img_DumpCounts();
        return 0;
    }
    if (is(v, "ls")) {
        const char* n = arg(argc, argv, 2);
        file_img_DumpCaches(n == nullptr ? -1 : int32_t(number(n)));
        return 0;
    }
    if (is(v, "key")) {
        static const struct {
            const char* name;
            uint32_t selector;
        } kKeys[] = {{"cache", 1}, {"mem", 2}, {"smem", 3}, {"serch", 4}};
        const char* which = arg(argc, argv, 2);
        for (const auto& k : kKeys) {
            if (is(which, k.name)) {
                file_img_DumpList(k.selector);
                return 0;
            }
        }
    }
    if (is(v, "cachemem") || is(v, "cachesmem")) {
        file_img_DumpCacheBlocks(is(v, "cachemem") ? 2 : 3);
        return 0;
    }
    std::printf("[FSRV] DebugCache / sta, end, chk, ls [index], key cache|mem|smem|serch, cachemem, cachesmem\n");
    return 0;
}

int32_t cmd_capacity(int32_t argc, const char* const* argv) {
    const char* what = arg(argc, argv, 1);
    file_sw_Start(&s_capacity_watch);
    bool ok = true;
    if (what == nullptr) {
        FmgrFreeSpace f{};
        int32_t r = FILE_CTRL_GetCurrentDriveInfo(0, &f);
        file_sw_Stop(&s_capacity_watch);
        std::printf("@ GetCapacity time : %s\n", file_sw_TimeText("time :", &s_capacity_watch));
        capacity_print(f);
        if (r != FILE_CTRL_OK) {
            std::printf("## ERROR !! / 0x%08x\r\n", unsigned(r));
            ok = false;
        }
    } else if (is(what, "prepare") || is(what, "movie")) {
        s_done = 0;
        bool movie = is(what, "movie");
        FileCtrlDriveReq req{0, movie ? capacity_cb<true> : capacity_cb<false>};
        int32_t r = movie ? FILE_CTRLGetCapacityForMovie(&req, &s_last_id) : FILE_CTRL_PrepareGetCapacity(&req, &s_last_id);
        if (r != FILE_CTRL_OK || !wait_done() || s_capacity_result != FILE_CTRL_OK) {
            std::printf("## ERROR !! / 0x%08x\r\n", unsigned(r != FILE_CTRL_OK ? r : int32_t(s_capacity_result)));
            ok = false;
        }
    }
    std::printf("\r\n## debug %s %s !!\r\n", "DebugGetCapacity", ok ? "OK" : "ERROR");
    return 0;
}

int32_t cmd_current(int32_t, const char* const*) {
    uint32_t id = 0;
    int32_t r = FILE_CTRL_GetCurrentObjectID(1, &id);
    std::printf("[FSRV] DebugGetCurrentNo / objectno = 0x%08x, ret = 0x%08x\n", unsigned(id), unsigned(r));
    return 0;
}

int32_t cmd_debug(int32_t argc, const char* const* argv) {
    std::printf("## debug %s start..\r\n", "SetDebugFlag");
    bool ok = true;
    uint32_t value = file_backup_GetDebugFlag();
    if (argc >= 2) {
        uint32_t v = number(argv[1]);
        if (v > 255) ok = false;
        else value = v;
    }
    if (ok) file_backup_SetDebugFlag(uint8_t(value));
    value = file_backup_GetDebugFlag();
    std::printf("@ debug flag = 0x%08x(%u)\r\n\r\n", unsigned(value), unsigned(value));
    std::printf("## debug %s %s !!\r\n", "SetDebugFlag", ok ? "OK" : "ERROR");
    return 0;
}

int32_t cmd_detail(int32_t argc, const char* const* argv) {
    const char* v = arg(argc, argv, 1);
    if (is(v, "on") || is(v, "off")) {
        gb_FsrvDbgDetailFlag = is(v, "on") ? 1 : 0;
        std::printf(" FsrvDbgDetailFlag %s \n", gb_FsrvDbgDetailFlag ? "ON" : "OFF");
    } else {
        std::printf("Please Input [on] or [off]\n");
    }
    return 0;
}

int32_t cmd_detect(int32_t argc, const char* const* argv) {
    uint8_t drive = number(arg(argc, argv, 1)) == 1 ? 1 : 0;
    uint32_t count = argc >= 3 ? number(argv[2]) : 3;
    std::printf("\n Start DebugDetect \n");
    for (uint32_t i = 0; i < count; ++i) {
        FileCtrlDetectMediaReq req{drive, uint8_t(i % 2), 0};
        uint32_t id = 0;
        int32_t r = FILE_CTRL_DetectMedia(&req, &id);
        std::printf("   operationID = 0x%08x\n", unsigned(id));
        if (r != FILE_CTRL_OK) std::printf("\n return error = 0x%x\n", unsigned(r));
    }
    return 0;
}

int32_t cmd_entry(int32_t argc, const char* const* argv) {
    if (is(arg(argc, argv, 1), "set")) {
        s_done = 0;
        FileCtrlStepReq req{int32_t(number(arg(argc, argv, 2))), entry_cb};
        if (FILE_CTRL_AssignPlayObject(&req, &s_last_id) == FILE_CTRL_OK) wait_done();
    } else {
        cmd_current(argc, argv);
    }
    return 0;
}

int32_t cmd_folderform(int32_t argc, const char* const* argv) {
    s_done = 0;
    FileCtrlFolderFormReq req{number(arg(argc, argv, 1)) == 1 ? 1u : 0u, debug_folder_form_cb};
    if (FILE_CTRL_SetFolderForm(&req, &s_last_id) == FILE_CTRL_OK) wait_done();
    return 0;
}

int32_t cmd_format(int32_t argc, const char* const* argv) {
    s_done = 0;
    FileCtrlDriveReq req{number(arg(argc, argv, 1)) == 1 ? 1u : 0u, debug_format_cb};
    print_date(" Format");
    if (FILE_CTRL_FormatMedia(&req, &s_last_id) != FILE_CTRL_OK) return 0;
    SysTimerSetting setting{100, 127};
    if (SYS_TIMER_Start(&setting, progress_cb, &s_progress_timer) != 0) s_progress_timer = 255;
    wait_done();
    return 0;
}

int32_t cmd_get_object(int32_t argc, const char* const* argv) {
    uint8_t mode = argc >= 2 ? uint8_t(number(argv[1])) : 1;
    FileCtrlDateTime date{};
    uint32_t next = 0;
    int32_t r = FILE_CTRL_GetNewObjectID(mode, &date, &next);
    std::printf("\n ## Get Object ID \n   mode = 0x%x\n   nextobj = 0x%08x\n   ret = 0x%08x\n", unsigned(mode),
                unsigned(next), unsigned(r));
    return 0;
}

int32_t cmd_object_status(int32_t, const char* const*) {
    uint8_t before = 0, after = 0;
    FILE_CTRL_GetObjectStatus(kFixedObject, &before);
    FILE_CTRL_GetObjectStatus(kFixedObject, &after);
    std::printf("   prev state = %u\n   next state = %u\n", unsigned(before), unsigned(after));
    return 0;
}

int32_t cmd_no_media_content(int32_t argc, const char* const*) {
    if (argc >= 2) {
        std::printf("Argument no need\n");
        return 0;
    }
    std::printf("## start..\n");
    std::printf("## end. ret = 0x%x\n", unsigned(FILE_CTRL_IsExistContentForNoMedia()));
    return 0;
}

void read_image_cb(const void* completion) {
    const auto* d = static_cast<const FileCtrlImageDone*>(completion);
    std::printf("[FSRV] DebugReadCB / address = 0x%08x, operationID = 0x%08x, result = 0x%08x\n",
                unsigned(reinterpret_cast<uintptr_t>(d->header)), unsigned(d->id), unsigned(d->result));
}

void free_image_cb(const void* completion) {
    const auto* d = static_cast<const FileCtrlDone*>(completion);
    std::printf("[FSRV] DebugReadCB / free, operationID = 0x%08x, result = 0x%08x\n", unsigned(d->id),
                unsigned(d->result));
}

// read,KIND,FOLDER,FILE: the image of the object (drive 0) by kind, or its memory given back.
int32_t cmd_read(int32_t argc, const char* const* argv) {
    if (argc != 4) {
        std::printf("## BadArg!! testcmd filesrv read,[scn/pri/thm/scnr/prir/thmr/free/free2/freeall],[dirno],[fileno]\n\n");
        return 0;
    }
    uint32_t folder = number(argv[2]), file = number(argv[3]);
    if (folder < 100 || folder > 999 || file < 1 || file > 9999) {
        std::printf("## Bad Arg Range!!\n\n");
        return 0;
    }
    uint32_t object = 0x4000000u | folder * 0x4000u | file;
    std::printf("   objectno = 0x%08x\n", unsigned(object));
    static const struct {
        const char* name;
        uint8_t parts;
        const char* text;
    } kKinds[] = {{"scn", FILE_IMG_SCN, "SCN"},    {"thm", FILE_IMG_THM, "THM"},    {"pri", FILE_IMG_PRI, "PRI"},
                  {"scnr", FILE_IMG_SCN_R, "SCN"}, {"thmr", FILE_IMG_THM_R, "THM"}, {"prir", FILE_IMG_PRI_R, "PRI"}};
    uint32_t id = 0;
    for (const auto& k : kKinds) {
        if (!is(argv[1], k.name)) continue;
        std::printf("## Read %s!!\n\n", k.text);
        FileCtrlGetImageReq req{object, k.parts, read_image_cb};
        int32_t r = FILE_CTRL_GetImage(&req, &id);
        std::printf("   operationID = 0x%08x, ret = 0x%08x\n", unsigned(id), unsigned(r));
        return 0;
    }
    int32_t r;
    if (is(argv[1], "free")) {
        FileCtrlFreeImageReq req{object, free_image_cb};
        r = FILE_CTRL_FreeImageMemory(&req, &id);
    } else if (is(argv[1], "free2") || is(argv[1], "freeall")) {
        FileCtrlFreeImageMultiReq req{object, is(argv[1], "free2") ? 2u : 0xFFFFFFFFu, free_image_cb};
        r = FILE_CTRL_FreeImageMemoryMulti(&req, &id);
    } else {
        std::printf("## BadArg!! testcmd filesrv read,[scn/pri/thm/scnr/prir/thmr/free/free2/freeall],[dirno],[fileno]\n\n");
        return 0;
    }
    std::printf("   operationID = 0x%08x, ret = 0x%08x\n", unsigned(id), unsigned(r));
    return 0;
}

// The AVCHD thumbnail of the fixed object, from the AV index of media manager 0.
int32_t cmd_get_avchd_thm(int32_t argc, const char* const*) {
    if (argc > 1) {
        std::printf("Please input an objectno");
        return 0;
    }
    FileCtrlAvcHdThmReq req{0x24194000, 0, read_image_cb};
    uint32_t id = 0;
    int32_t r = FILE_CTRL_GetAvcHdThmImage(&req, &id);
    std::printf("   objectno = 0x%08x, operationID = 0x%08x, ret = 0x%08x\n", unsigned(req.object), unsigned(id),
                unsigned(r));
    return 0;
}

int32_t cmd_read_twice(int32_t argc, const char* const* argv) {
    cmd_read(argc, argv);
    return cmd_read(argc, argv);
}

// readc,FILE,FOLDER: the primary image read and at once cancelled.
int32_t cmd_read_cancel(int32_t argc, const char* const* argv) {
    uint32_t file = number(arg(argc, argv, 1)), folder = number(arg(argc, argv, 2));
    if (file < 2 || file > 9998) {
        file = 1;
        folder = 100;
    }
    if (folder < 100 || folder > 999) folder = 100;
    FileCtrlGetImageReq req{0x4000000u | folder * 0x4000u | file, FILE_IMG_PRI, read_image_cb};
    uint32_t id = 0;
    int32_t r = FILE_CTRL_GetImage(&req, &id);
    std::printf("   objectno = 0x%08x, operationID = 0x%08x, ret = 0x%08x\n", unsigned(req.object), unsigned(id),
                unsigned(r));
    FILE_CTRL_CancelOperate(id);
    std::printf("cancel\n");
    return 0;
}

int32_t cmd_restart_cache(int32_t, const char* const*) {
    std::printf("## start..\n");
    std::printf("## end. ret = 0x%x\n", unsigned(FILE_CTRL_RestartCache()));
    return 0;
}

int32_t cmd_info(int32_t argc, const char* const* argv) {
    const char* what = arg(argc, argv, 1);
    if (is(what, "drv") || is(what, "drv2")) {
        FileCtrlDriveInfo d{};
        int32_t r = is(what, "drv") ? FILE_CTRL_GetDriveInfo(0, &d) : FILE_CTRL_GetDriveInfoForResume(0, &d);
        std::printf("   ret = 0x%08x\n   totalfilenum = %u\n   totalfoldernum = %u\n   status = 0x%08x\n"
                    "   type = 0x%08x\n   transferRate = %u\n   supportJet = %u\n   mount = %u\n",
                    unsigned(r), unsigned(d.totalFileNum), unsigned(d.totalFolderNum), unsigned(d.status), unsigned(d.type),
                    unsigned(d.transferRate), unsigned(d.supportJet), unsigned(d.mount));
    } else if (is(what, "dir")) {
        FileCtrlFolderInfo f{};
        int32_t r = FILE_CTRL_GetImageFolderInfo(0, int16_t(number(arg(argc, argv, 2))), &f);
        std::printf("   ret = 0x%08x\n   date = %04d/%02d/%02d %02d:%02d:%02d\n   folderno = %d\n   objcnt = %d\n"
                    "   foldercnsnum = %d\n   foldername = %s\n   status = %d\n",
                    unsigned(r), f.date.year, f.date.month, f.date.day, f.date.hour, f.date.minute, f.date.second,
                    f.folderNo, f.objCount, f.position, f.name, r == FILE_CTRL_OK ? 1 : 0);
    } else if (is(what, "obj")) {
        uint32_t current = 0;
        FILE_CTRL_GetCurrentObjectID(1, &current);
        FileCtrlObjectInfo o{};
        int32_t r = FILE_CTRL_GetImageObjectInfo(current, &o);
        std::printf("   ret = 0x%08x\n   fnumber = %u\n   totalnum = %u\n   number = %u\n   folderno = %u\n"
                    "   fileno = %u\n   objtype = 0x%04x\n   protect = %u\n   size = %u\n",
                    unsigned(r), unsigned(o.index), unsigned(o.folderObjCount), unsigned(o.position), unsigned(o.folderNo),
                    unsigned(o.fileNo), unsigned(o.kinds), unsigned(o.attr), unsigned(o.size));
    }
    return 0;
}

int32_t cmd_log(int32_t argc, const char* const* argv) {
    const char* what = arg(argc, argv, 1);
    bool ok = true;
    if (is(what, "print")) {
        const char* path = argc >= 3 ? argv[2] : "/APP_LOG.bin";
        std::printf("#### Paese / %s ####\r\n\r\n", path);
        int fd = posix::open(path, O_RDONLY);
        if (fd < 0) {
            std::printf("@ open error !! \r\n");
            ok = false;
        } else {
            uint8_t record[24];
            posix::lseek(fd, 8200, SEEK_SET);
            while (posix::read(fd, record, sizeof record) == ssize_t(sizeof record)) {
                bool zero = true;
                for (uint8_t b : record) zero = zero && b == 0;
                if (zero) break;
                file_log_PrintRecord(record);
            }
            posix::close(fd);
        }
    } else if (is(what, "filter")) {
        bool on = is(arg(argc, argv, 2), "on");
        file_log_SetForcePrint(on);
        file_backup_SetLogControl(on ? 1 : 0);
    } else {
        file_log_PrintFlags();
    }
    std::printf("## %s %s !!\r\n", "DebugLog", ok ? "OK" : "ERROR");
    return 0;
}

int32_t cmd_new_folder(int32_t argc, const char* const* argv) {
    s_done = 0;
    FileCtrlDriveReq req{number(arg(argc, argv, 1)) == 1 ? 1u : 0u, new_folder_cb};
    if (FILE_CTRL_MakeImageFolder(&req, &s_last_id) == FILE_CTRL_OK) wait_done();
    return 0;
}

int32_t cmd_object(int32_t argc, const char* const* argv) {
    uint32_t folder = number(arg(argc, argv, 1));
    uint32_t file = number(arg(argc, argv, 2));
    uint32_t count = number(arg(argc, argv, 3));
    int32_t offset = int32_t(number(arg(argc, argv, 4)));
    if (arg(argc, argv, 4) != nullptr && std::strchr(argv[4], '-') != nullptr) offset = -offset;
    s_done = 0;
    FileCtrlGetObjectNoReq req{FILE_CTRL_OBJ_DRIVE0 | folder << FILE_CTRL_OBJ_FOLDER_SHIFT | file,
                               uint16_t(count > 25 ? 25 : count), int16_t(offset), s_object_list, object_cb};
    if (FILE_CTRL_GetObjectNo(&req, &s_last_id) == FILE_CTRL_OK) wait_done();
    return 0;
}

int32_t cmd_off(int32_t, const char* const*) {
    std::printf("### DebugOff In.\r\n");
    s_done = 0;
    int32_t r = FILE_CTRL_Off(off_cb);
    std::printf("### DebugOff out. / ret = 0x%08x\r\n", unsigned(r));
    if (r == FILE_CTRL_OK) wait_done();
    return 0;
}

int32_t cmd_play_folder(int32_t argc, const char* const* argv) {
    int32_t step = int32_t(number(arg(argc, argv, 1)));
    if (arg(argc, argv, 1) != nullptr && std::strchr(argv[1], '-') != nullptr) step = -step;
    std::printf("[TestCmd]DebugPlayFolder current rec = %x \n", unsigned(file_img_GetRecFolder()));
    std::printf("[TestCmd]DebugPlayFolder assign = %d \n", int(step));
    s_done = 0;
    FileCtrlStepReq req{step, play_folder_cb};
    int32_t r = FILE_CTRL_AssignPlayFolder(&req, &s_last_id);
    std::printf("[TestCmd] ret = 0x%x \n[TestCmd] operationID = 0x%x \n", unsigned(r), unsigned(s_last_id));
    if (r == FILE_CTRL_OK) wait_done();
    return 0;
}

int32_t cmd_rec_folder(int32_t argc, const char* const* argv) {
    int32_t step = int32_t(number(arg(argc, argv, 1)));
    if (arg(argc, argv, 1) != nullptr && std::strchr(argv[1], '-') != nullptr) step = -step;
    std::printf("[TestCmd]DebugRecFolder current rec = %x \n", unsigned(file_img_GetRecFolder()));
    std::printf("[TestCmd]DebugRecFolder assign = %d \n", int(step));
    s_done = 0;
    FileCtrlStepReq req{step, rec_folder_cb};
    int32_t r = FILE_CTRL_AssignRecFolder(&req, &s_last_id);
    std::printf("[TestCmd] ret = 0x%x \n[TestCmd] operationID = 0x%x \n", unsigned(r), unsigned(s_last_id));
    if (r == FILE_CTRL_OK) wait_done();
    return 0;
}

int32_t cmd_remain(int32_t argc, const char* const* argv) {
    uint8_t drive = number(arg(argc, argv, 1)) == 1 ? 1 : 0;
    uint32_t remain = 0;
    int32_t r = FILE_CTRL_GetRemain(drive, &remain);
    std::printf("\n Start DebugGetRemain \n   ret = 0x%08x\n   remain = %u\n", unsigned(r), unsigned(remain));
    return 0;
}

int32_t cmd_reset_file_no(int32_t, const char* const*) {
    FILE_CTRL_ResetFileNo();
    std::printf("\n DebugResetFileNo end \n");
    return 0;
}

int32_t cmd_reset_stdout(int32_t, const char* const*) {
    // The host process's standard output is the camera's console and stays attached.
    std::printf("## %s start..\r\n", "ResetStdout");
    std::fflush(stdout);
    std::printf("## %s %s !!\r\n", "ResetStdout", "OK");
    return 0;
}

int32_t cmd_resume(int32_t, const char* const*) {
    std::printf("### DebugReqResume In.\r\n");
    s_done = 0;
    if (FILE_CTRL_ReqResume(resume_cb) == FILE_CTRL_OK) wait_done();
    std::printf("### DebugReqResume out.\r\n");
    return 0;
}

// The movie commands' default list: movies 1-5 of folder 100 on drive 0. The list is
// sorted in place and the answer's list is written while the command waits.
uint32_t s_movie_list[5];
uint32_t s_movie_out[5];

void movie_list_cb(const void* completion) {
    const auto* d = static_cast<const FileCtrlMovieDone*>(completion);
    std::printf("\n Start MovieListCB\n   ret = 0x%08x, operationID = 0x%08x, left = %u\n", unsigned(d->result),
                unsigned(d->id), unsigned(d->left));
    for (uint32_t i = 0; i < d->left && i < 5 && d->out != nullptr; ++i) {
        std::printf("   [%u] 0x%08x\n", unsigned(i), unsigned(d->out[i]));
    }
    std::printf(" End MovieListCB\n");
    s_done = 1;
}

int32_t run_movie_list(int32_t (*post)(const FileCtrlMovieListReq*, uint32_t*), uint8_t setting) {
    for (uint32_t i = 0; i < 5; ++i) {
        s_movie_list[i] = FILE_CTRL_OBJ_MOVIE | FILE_CTRL_OBJ_DRIVE0 | (100u << FILE_CTRL_OBJ_FOLDER_SHIFT) | (i + 1);
        s_movie_out[i] = 0;
    }
    FileCtrlMovieListReq req{5, s_movie_list, s_movie_out, setting, {}, movie_list_cb};
    uint32_t id = 0;
    s_done = 0;
    int32_t r = post(&req, &id);
    if (r == FILE_CTRL_OK) wait_done();
    else std::printf("    Err! = 0x%08x\n", unsigned(r));
    return 0;
}

int32_t cmd_delete_movie(int32_t argc, const char* const* argv) {
    if (is(arg(argc, argv, 1), "help")) {
        std::printf("deletemov : delete movies 1-5 of folder 100 (drive 0)\n");
        return 0;
    }
    std::printf("Call FILE_CTRL_DeleteMultiMovie Default\n");
    return run_movie_list(FILE_CTRL_DeleteMultiMovie, 0);
}

int32_t cmd_chmod_movie(int32_t, const char* const*) {
    std::printf("Call FILE_CTRL_SetAttrMultiMovie Default\n");
    return run_movie_list(FILE_CTRL_SetAttrMultiMovie, 1);
}

// One word per 32 movies up to movie 9999.
constexpr uint32_t kBitmapWords = 313;
uint32_t s_bitmap[kBitmapWords];

void movie_bitmap_cb(const void* completion) {
    const auto* d = static_cast<const FileCtrlMovieBitmapDone*>(completion);
    std::printf("\r\n## MovieBitmapCB / result = 0x%08x\r\n", unsigned(d->result));
    std::printf("   operationID   = 0x%08x\r\n   drive         = %d\r\n   folderno      = %d\r\n", unsigned(d->id),
                int(d->drive), int(d->folder));
    std::printf("   bitmapTblSize = %u\r\n   pbitmap       = %p\r\n", unsigned(d->words), static_cast<void*>(d->out));
    for (uint32_t j = 0; d->out != nullptr && j < d->words; ++j) {
        if (d->out[j] != 0) std::printf("   [%3u] 0x%08x\r\n", unsigned(j), unsigned(d->out[j]));
    }
    s_done = 1;
}

int32_t cmd_movie_bitmap(int32_t argc, const char* const* argv) {
    const char* text = arg(argc, argv, 1);
    uint32_t folder = text != nullptr ? number(text) : 100;
    FileCtrlMovieBitmapReq req{0, 0, uint16_t(folder), kBitmapWords, s_bitmap, movie_bitmap_cb};
    uint32_t id = 0;
    s_done = 0;
    int32_t r = FILE_CTRL_GetMovieBitmap(&req, &id);
    if (r != FILE_CTRL_OK) {
        std::printf(" ## FILE_CTRL_GetMovieBitmap() ERR !! / 0x%08x\r\n", unsigned(r));
        return 0;
    }
    std::printf(" ## FILE_CTRL_GetMovieBitmap() OK !!\r\n");
    wait_done();
    return 0;
}

void file_detail_cb(const void* completion) {
    const auto* d = static_cast<const FileCtrlFileDetailDone*>(completion);
    std::printf("[FileSrv Debug]****CALL BACK***** DebugGetObjectDetail \n ");
    std::printf("protect:%x  operationID:%x result:%x \n", unsigned(d->protect), unsigned(d->id), unsigned(d->result));
    s_done = 1;
}

// The movie of folder 101, file 1 on drive 0, or the folder and file given.
int32_t cmd_get_detail(int32_t argc, const char* const* argv) {
    uint32_t object = 0x44194001;
    if (argc >= 3) object = 0x44000000u | (number(argv[1]) & 0xFFF) << 14 | (number(argv[2]) & 0x3FFF);
    FileCtrlFileDetailReq req{object, file_detail_cb};
    uint32_t id = 0;
    s_done = 0;
    if (FILE_CTRL_GetFileDetail(&req, &id) != FILE_CTRL_OK) return 0;
    wait_done();
    return 0;
}

int32_t cmd_movie_path(int32_t argc, const char* const* argv) {
    uint16_t folder = uint16_t(number(arg(argc, argv, 1)));
    uint16_t file = uint16_t(number(arg(argc, argv, 2)));
    char path[FILE_CTRL_PATH_SIZE] = {};
    int32_t r = FILE_CTRL_GetMovieFilePath(0, folder, file, path);
    if (r != FILE_CTRL_OK) {
        std::printf("    Err! = 0x%08x\n", unsigned(r));
        return 0;
    }
    std::printf("    drive = 0, folder = %d, file = %d\n    path = %s\n", int(folder), int(file), path);
    return 0;
}

int32_t cmd_send_notify_mount(int32_t argc, const char* const*) {
    if (argc >= 2) {
        std::printf("Argument no need");
        return 0;
    }
    FILE_CTRL_RequestNotifyMountEvent();
    return 0;
}

int32_t cmd_setchg(int32_t argc, const char* const* argv) {
    uint32_t code = number(arg(argc, argv, 1));
    uint32_t setting = 0;
    if (code / 10 == 0) {
        setting = STG_PARAM_ID_FILE_NUMBER;
        std::printf("\n SettingChange = STG_PARAM_ID_FILE_NUMBER\n");
    } else if (code / 10 == 1) {
        setting = STG_PARAM_ID_COLOR_SPACE;
        std::printf("\n SettingChange = STG_PARAM_ID_COLOR_SPACE\n");
    } else {
        std::printf("\n SettingChange = STG_PARAM_ID_INVALID\n");
        return 0;
    }
    uint8_t record[16] = {};
    std::memcpy(record + 4, &setting, 4);
    record[12] = code % 10 == 0 ? 1 : 2;
    std::printf(file_ctrl_OnSettingChange(record) == 11 ? "ret = STG_OK_NOSYNC\n" : "ret = STG_OK_SYNC\n");
    return 0;
}

int32_t cmd_set_def(int32_t argc, const char* const* argv) {
    const char* v = arg(argc, argv, 1);
    if (is(v, "0") || is(v, "1")) {
        FILE_CTRL_SetRecDefinition(0, number(v));
        std::printf("    recFormat = %u\n", unsigned(number(v)));
    } else {
        std::printf("Please input an Deffinition 0:HD, 1:SD");
    }
    return 0;
}

int32_t cmd_set_file_mode(int32_t argc, const char* const* argv) {
    uint32_t mode = number(arg(argc, argv, 1)) == 1 ? 1 : 0;
    FILE_CTRL_SetFileNoMode(mode);
    std::printf("\n Start DebugSetFileMode \n   mode = %u\n", unsigned(mode));
    return 0;
}

int32_t cmd_set_format(int32_t argc, const char* const* argv) {
    const char* v = arg(argc, argv, 1);
    if (is(v, "0") || is(v, "1")) FILE_CTRL_SetMp4FormatType(number(v));
    else std::printf("Please input an VideoType 0:MPEG4, 1:AVC");
    return 0;
}

int32_t cmd_set_media(int32_t argc, const char* const* argv) {
    uint8_t drive = number(arg(argc, argv, 1)) == 1 ? 1 : 0;
    file_setting_SetCurDrive(drive);
    std::printf("\n DebugSetMedia set drive = %u\n", unsigned(drive));
    return 0;
}

int32_t cmd_set_multi_lun(int32_t argc, const char* const* argv) {
    std::printf("\n DebugSetMultiLUN set = %u\n", number(arg(argc, argv, 1)) == 1 ? 1u : 0u);
    return 0;
}

int32_t cmd_set_rgb(int32_t argc, const char* const* argv) {
    uint32_t mode = number(arg(argc, argv, 1)) == 1 ? 1 : 0;
    FILE_CTRL_SetRgbMode(mode);
    std::printf("\n Start DebugSetRgb \n   mode = %u\n", unsigned(mode));
    return 0;
}

const char* media_state_name(uint8_t s) {
    static const char* const kNames[] = {"NONE", "NML", "FAST", "MSC", "MSCW", "INVALID"};
    return s < 6 ? kNames[s] : "Unknown";
}

void print_status() {
    title("Main/Sub Status");
    std::printf("State  : %s / %s\r\n", file_ctrl_MainStatusName(file_ctrl_GetMainStatus()),
                file_ctrl_SubStatusName(file_ctrl_GetSubStatus()));
    std::printf("Debug  : %s\r\n", g_file_ctrl_statusPrint == 1 ? "ON" : "OFF");
    title("Current Folder & Object");
    file_img_DumpCurrent();
    title("ReleaseLock");
    file_ctrl_DumpReleaseLock();
    title("Drive Info");
    for (uint8_t d = 0; d < 2; ++d) {
        const FileMediaDrive* r = file_media_GetDriveInfo(d);
        std::printf("@ mediaInfo.driveinfo[%d]\r\n", int(d));
        std::printf("- result       = 0x%08x\r\n", unsigned(r->result));
        std::printf("- bkflag       = %s\r\n", r->bkflag == 1 ? "true" : "false");
        std::printf("- type         = 0x%04x\r\n", unsigned(r->type));
        std::printf("- waitflag     = 0x%02x\r\n", unsigned(r->waitflag));
        std::printf("- detect       = 0x%02x\r\n", unsigned(r->detect));
        std::printf("- operation    = 0x%02x\r\n", unsigned(r->operation));
        std::printf("- crtstate     = %s\r\n", media_state_name(file_media_GetMediaState(r)));
        std::printf("- edge         = 0x%02x\r\n", unsigned(r->edge));
    }
    title("Mount Error Info");
    for (uint8_t d = 0; d < 2; ++d) std::printf("@ Drive[%d] = 0x%04x\r\n", int(d), unsigned(FILE_CTRL_GetMountErrorInfo(d)));
}

int32_t cmd_status(int32_t argc, const char* const* argv) {
    const char* what = arg(argc, argv, 1);
    const char* value = arg(argc, argv, 2);
    static const char* const kMain[] = {"init", "msc", "nml", "bc", "off"};
    static const char* const kSub[] = {"idle", "media", "format", "delete", "attrib", "ahead"};
    if (is(what, "main")) {
        int found = -1;
        for (int i = 0; i < 5; ++i)
            if (is(value, kMain[i])) found = i;
        if (found < 0) {
            std::printf("\r\n@ main param = init / msc / nml / bc / off\r\n");
            return 0;
        }
        file_ctrl_SetMainStatus(uint8_t(found));
    } else if (is(what, "sub")) {
        int found = -1;
        for (int i = 0; i < 6; ++i)
            if (is(value, kSub[i])) found = i;
        if (found < 0) {
            std::printf("\r\n@ sub param = idle / media / format / delete / attrib / ahead\r\n");
            return 0;
        }
        file_ctrl_SetSubStatus(uint8_t(found));
    } else if (is(what, "debug")) {
        if (!is(value, "on") && !is(value, "off")) {
            std::printf("\r\n@ debug param = on / off\r\n");
            return 0;
        }
        g_file_ctrl_statusPrint = is(value, "on") ? 1 : 0;
    } else if (what != nullptr) {
        std::printf("\r\n@ sub command = main / sub / debug\r\n");
        return 0;
    }
    print_status();
    return 0;
}

// ---- protection, deletion, print orders, rotation and the movies' thumbnails ------------------------

// The objects the list commands take: folder 100, files 1 to 3 of drive 0.
constexpr uint32_t kListObjects[3] = {kFixedObject, kFixedObject + 1, kFixedObject + 2};

void attribute_cb(const void* completion) {
    const auto* d = static_cast<const FileCtrlDone*>(completion);
    std::printf("\n Start AttributeCB\n   ret = 0x%08x, operationID = 0x%08x", unsigned(d->result), unsigned(d->id));
    std::printf("\n End AttributeCB\n");
    s_done = 1;
}

// The protect list of the attr command: its nodes and one attribute byte an entry.
DfmListHeader s_attr_list;
DfmListNode s_attr_nodes[3];
uint8_t s_attr_records[3];

// The file server's list calls under the names the console prints.
int32_t file_ctrl_ListInit(DfmListHeader* list, DfmListNode* nodes, void* records, uint16_t max, uint16_t kind) {
    FileCtrlInitListReq req{list, nodes, records, max, kind};
    return FILE_CTRL_InitList(&req);
}
int32_t file_ctrl_ListOperation(uint8_t operation, uint32_t object, DfmListHeader* list, void* record) {
    return FILE_CTRL_OperateList(operation, object, list, record);
}

// attr,MODE,VALUE: mode 1 sets the attribute (1 read-only, 0 writable) of every image of
// drive 0; other modes that of objects 100-0001 to 100-0003 through a list.
int32_t cmd_attr(int32_t argc, const char* const* argv) {
    uint32_t mode = number(arg(argc, argv, 1));
    uint8_t value = number(arg(argc, argv, 2)) != 0 ? 1 : 0;
    uint32_t id = 0;
    int32_t r;
    s_done = 0;
    if (mode == 1) {
        FileCtrlSetAttrAllReq req{0, value, 0, attribute_cb};
        r = FILE_CTRL_SetAttrAllImage(&req, &id);
        std::printf("\n FILE_CTRL_SetAttrAllImage ret = 0x%08x, operationID = 0x%08x\n", unsigned(r), unsigned(id));
    } else {
        s_attr_list = DfmListHeader{};
        r = file_ctrl_ListInit(&s_attr_list, s_attr_nodes, s_attr_records, 3, FILE_CTRL_LIST_PROTECT);
        std::printf("\n file_ctrl_ListInit ret = 0x%08x\n", unsigned(r));
        if (r != FILE_CTRL_OK) return 0;
        for (uint32_t object : kListObjects) {
            r = file_ctrl_ListOperation(1, object, &s_attr_list, &value);
            std::printf(" file_ctrl_ListOperation(0x%08x) ret = 0x%08x\n", unsigned(object), unsigned(r));
        }
        FileCtrlSetAttrMultiReq req{&s_attr_list, attribute_cb};
        r = FILE_CTRL_SetAttrMultiImage(&req, &id);
        std::printf(" FILE_CTRL_SetAttrMultiImage ret = 0x%08x, operationID = 0x%08x\n", unsigned(r), unsigned(id));
    }
    if (r == FILE_CTRL_OK) wait_done();
    return 0;
}

void debug_delete_cb(const void* completion) {
    const auto* d = static_cast<const FileCtrlDone*>(completion);
    std::printf("\n Start DeleteCB\n   ret = 0x%08x, operationID = 0x%08x", unsigned(d->result), unsigned(d->id));
    std::printf("\n End DeleteCB\n");
    s_done = 1;
}

// delete,MODE,FOLDER: 0 every image of drive 0, 1 the current object, 2 the images of the
// folder; other modes are refused with 3.
int32_t cmd_delete(int32_t argc, const char* const* argv) {
    uint32_t mode = number(arg(argc, argv, 1));
    uint32_t id = 0;
    int32_t r;
    s_done = 0;
    if (mode == 0) {
        FileCtrlDeleteAllReq req{0, debug_delete_cb};
        r = FILE_CTRL_DeleteAllImage(&req, &id);
    } else if (mode == 1) {
        uint32_t object = 0;
        FILE_CTRL_GetCurrentObjectID(1, &object);
        FileCtrlDeleteOneReq req{object, debug_delete_cb};
        r = FILE_CTRL_DeleteOneImage(&req, &id);
    } else if (mode == 2) {
        FileCtrlDeleteFolderReq req{0, uint16_t(number(arg(argc, argv, 2))), debug_delete_cb};
        r = FILE_CTRL_DeleteFolderImage(&req, &id);
    } else {
        return 3;
    }
    std::printf("\n DebugDelete mode = %u, ret = 0x%08x, operationID = 0x%08x\n", unsigned(mode), unsigned(r),
                unsigned(id));
    if (r == FILE_CTRL_OK) wait_done();
    return 0;
}

// The print-order list buffer of the dpof command.
FileCtrlDpofList s_dpof;

void dpof_cb(const void* completion) {
    const auto* d = static_cast<const FileCtrlDone*>(completion);
    std::printf("\n Start DpofCB\n   ret = 0x%08x, operationID = 0x%08x", unsigned(d->result), unsigned(d->id));
    std::printf("\n End DpofCB\n");
    s_done = 1;
}

void get_dpof_cb(const void* completion) {
    const auto* d = static_cast<const FileCtrlDpofListDone*>(completion);
    std::printf("\n Start GetDpofCB\n   ret = 0x%08x, operationID = 0x%08x\n", unsigned(d->result), unsigned(d->id));
    if (d->list != nullptr) {
        std::printf("   jobs = %u, total = %u", unsigned(d->list->header.used), unsigned(d->list->count));
    }
    std::printf("\n End GetDpofCB\n");
    s_done = 1;
}

// dpof,MODE,VALUE: 0 reads drive 0's print orders into the list, 1 writes the list as its
// print-order file, 2 releases the file; other modes run list operation VALUE (1 add,
// 2 delete, 3 modify, 4 get) on object 100-0001, a single print.
int32_t cmd_dpof(int32_t argc, const char* const* argv) {
    uint32_t mode = number(arg(argc, argv, 1));
    uint32_t value = number(arg(argc, argv, 2));
    uint32_t id = 0;
    int32_t r;
    s_done = 0;
    if (s_dpof.header.capacity == 0) {
        DfmListParam p{&s_dpof.header, s_dpof.nodes, FILE_CTRL_DPOF_JOBS, sizeof(DfmDpofClientJob), s_dpof.jobs};
        DFM_ListCreate(&p);
    }
    if (mode == 0) {
        FileCtrlGetDpofReq req{&s_dpof, get_dpof_cb, 0};
        r = FILE_CTRL_GetDpofList(&req, &id);
    } else if (mode == 1) {
        FileCtrlUpdateDpofReq req{&s_dpof, 0, dpof_cb};
        r = FILE_CTRL_UpdateDpofFile(&req, &id);
    } else if (mode == 2) {
        FileCtrlReleaseDpofReq req{0, dpof_cb};
        r = FILE_CTRL_ReleaseDpofFile(&req, &id);
    } else {
        DfmDpofClientJob job{};
        job.quantity = 1;
        DfmDpofListOp op{uint8_t(value), 100, 1, 0, &s_dpof.header, &job};
        uint32_t q = DFM_DpofListOperation(&op);
        std::printf("\n DFM_DpofListOperation(%u) ret = 0x%08x, jobs = %u\n", unsigned(value), unsigned(q),
                    unsigned(s_dpof.header.used));
        return 0;
    }
    std::printf("\n DebugDpof mode = %u, ret = 0x%08x, operationID = 0x%08x\n", unsigned(mode), unsigned(r),
                unsigned(id));
    if (r == FILE_CTRL_OK) wait_done();
    return 0;
}

void rotate_cb(const void* completion) {
    const auto* d = static_cast<const FileCtrlDone*>(completion);
    std::printf("\n Start RotateCB\n   ret = 0x%08x, operationID = 0x%08x", unsigned(d->result), unsigned(d->id));
    std::printf("\n End RotateCB\n");
    s_done = 1;
}

// rotate,MODE: object 100-0001 upright (0), turned right (1), upside down (2) or left.
int32_t cmd_rotate(int32_t argc, const char* const* argv) {
    uint32_t mode = number(arg(argc, argv, 1));
    uint32_t rotation = mode == 0 ? 0 : mode == 1 ? 2 : mode == 2 ? 4 : 8;
    std::printf("\n DebugRotate mode1 = %u", unsigned(rotation));
    FileCtrlRotationReq req{kFixedObject, rotation, rotate_cb};
    uint32_t id = 0;
    s_done = 0;
    int32_t r = FILE_CTRL_UpdateImageRotation(&req, &id);
    std::printf("\n DebugRotate ret = 0x%08x\n", unsigned(r));
    if (r == FILE_CTRL_OK) wait_done();
    return 0;
}

// getmp4thm: the thumbnail of movie 100-0001 of drive 0 read as a picture.
int32_t cmd_get_mp4_thm(int32_t, const char* const*) {
    FileCtrlGetImageReq req{0x44194001, FILE_IMG_THM, read_image_cb};
    uint32_t id = 0;
    int32_t r = FILE_CTRL_GetMp4ThmImage(&req, &id);
    std::printf("   objectno = 0x%08x, operationID = 0x%08x, ret = 0x%08x\n", unsigned(req.object), unsigned(id),
                unsigned(r));
    return 0;
}

// The thumbnail recmp4thm writes: a JPEG's start and end markers, nothing between.
uint8_t s_mp4_thm[4] = {0xFF, 0xD8, 0xFF, 0xD9};
FileCtrlMp4ThmReq s_mp4_thm_req;

void rec_mp4_thm_cb(const void* completion) {
    const auto* d = static_cast<const FileCtrlDone*>(completion);
    std::printf("Call Back DebugRecMp4Thm!!!!\n   ret = 0x%08x, operationID = 0x%08x\n", unsigned(d->result),
                unsigned(d->id));
    s_done = 1;
}

// recmp4thm: a thumbnail file written for movie 101-0001 with the clock's date.
int32_t cmd_rec_mp4_thm(int32_t, const char* const*) {
    std::printf("DebugRecMp4Thm Start\n");
    s_mp4_thm_req = FileCtrlMp4ThmReq{};
    std::snprintf(s_mp4_thm_req.path, sizeof s_mp4_thm_req.path, "%s", "A:/MP_ROOT/101ANV01/MAH00001.THM");
    s_mp4_thm_req.data = s_mp4_thm;
    s_mp4_thm_req.size = sizeof s_mp4_thm;
    SysRtcDateTime now{};
    SYS_RTC_GetDateTime(&now);
    s_mp4_thm_req.date = FileCtrlRecDate{uint16_t(now.year), uint8_t(now.month), uint8_t(now.day),
                                         uint8_t(now.hour), uint8_t(now.minute), uint8_t(now.second), 0};
    s_mp4_thm_req.callback = rec_mp4_thm_cb;
    std::printf("   path = %s\n", s_mp4_thm_req.path);
    std::printf("Call FILE_CTRL_stRecMp4ThmReq\n");
    uint32_t id = 0;
    s_done = 0;
    int32_t r = FILE_CTRL_RecMp4Thm(&s_mp4_thm_req, &id);
    std::printf("   ret = 0x%08x, operationID = 0x%08x\n", unsigned(r), unsigned(id));
    if (r == FILE_CTRL_OK) wait_done();
    return 0;
}

int32_t cmd_off_help(int32_t argc, const char* const* argv) { return cmd_help(argc, argv); }

struct Command {
    const char* name;
    int32_t (*handler)(int32_t argc, const char* const* argv);
    const char* help;
};

const Command kCommands[] = {
    {"ver", cmd_ver, "Display current version."},
    {"help", cmd_off_help, "Show this help."},
    {"ahead", cmd_ahead, "Ahead"},
    {"attr", cmd_attr, "Set Attribute"},
    {"backup", cmd_backup, "Backup"},
    {"cache", cmd_cache, "Cache control(sta/end/mem/free/chk/key/cachemem/cachesmem)"},
    {"CancelObjectID", cmd_cancel_object, "Cancel Last Object ID"},
    {"capacity", cmd_capacity, "Get Drive Capacity"},
    {"chmodmov", cmd_chmod_movie, "Chmod Multi Movie"},
    {"current", cmd_current, "Get current object no"},
    {"debug", cmd_debug, "Debug"},
    {"delete", cmd_delete, "Delete Image"},
    {"deletemov", cmd_delete_movie, "Delete Multi Movie"},
    {"detail", cmd_detail, "Change Fsrv Debug Level"},
    {"detect", cmd_detect, "detect media x 3"},
    {"dpof", cmd_dpof, "Set Dpof"},
    {"entry", cmd_entry, "Play entry(get/set)"},
    {"folderform", cmd_folderform, "FolderForm"},
    {"Format", cmd_format, "Format"},
    {"getavchdthm", cmd_get_avchd_thm, "Get AvcHd Thumbnail"},
    {"getdetail", cmd_get_detail, "Get ObjectDetail"},
    {"getmovfilepath", cmd_movie_path, "Get Movie File Path"},
    {"getmp4thm", cmd_get_mp4_thm, "Get Mp4 Thumbnail"},
    {"GetObjectID", cmd_get_object, "GetObjectID."},
    {"GetObjectStatus", cmd_object_status, "GetObjectStatus."},
    {"isnomediacntent", cmd_no_media_content, "IsExistContentForNoMedia"},
    {"info", cmd_info, "Infomation(drv/dir/obj)"},
    {"log", cmd_log, "Print Log Ctrl Flag"},
    {"moviebitmap", cmd_movie_bitmap, "Get Movie Bitmap & Print"},
    {"newfolder", cmd_new_folder, "New Folder(media)"},
    {"object", cmd_object, "Get object(dir obj cnt offset)"},
    {"off", cmd_off, "OFF REQ"},
    {"playfolder", cmd_play_folder, "Assign Play Folder(assign)"},
    {"read", cmd_read, "Read image(pri/scn/thm)"},
    {"readc", cmd_read_cancel, "Read image & Cancel"},
    {"readx2", cmd_read_twice, "Read image x2"},
    {"recfolder", cmd_rec_folder, "Assign Rec Folder(assign)"},
    {"recmp4thm", cmd_rec_mp4_thm, "Rec Mp4 Thumbnail"},
    {"remain", cmd_remain, "Get Drive Remain"},
    {"ResetFileNo", cmd_reset_file_no, "Reset FileNo"},
    {"resetStdout", cmd_reset_stdout, "Reset stdout"},
    {"restartcache", cmd_restart_cache, "RestartCache"},
    {"Resume", cmd_resume, "Resume REQ."},
    {"rotate", cmd_rotate, "Set Rotate"},
    {"sendnotifymount", cmd_send_notify_mount, "RequestNotifyMountEvent"},
    {"setchg", cmd_setchg, "Setting Change"},
    {"setDef", cmd_set_def, "SetMp4Deffinition"},
    {"setFileMode", cmd_set_file_mode, "Set FileNo Mode"},
    {"setFormat", cmd_set_format, "SetMp4Format"},
    {"setmedia", cmd_set_media, "Set Media data"},
    {"setMultiLUN", cmd_set_multi_lun, "Set MultiLUN data"},
    {"setRGB", cmd_set_rgb, "Set RGB Mode"},
    {"status", cmd_status, "status main/sub/debug"},
};

int32_t cmd_help(int32_t, const char* const*) {
    std::printf("\n*** Help ***\n");
    for (const Command& c : kCommands) std::printf("%-20s: %s\n", c.name, c.help);
    return 0;
}

}  // namespace

void file_ctrl_DumpReleaseLock() {
    struct Factor {
        uint32_t bit;
        const char* name;
    };
    static const Factor kNames[] = {{0x100, "SYS_RLH_DCFNO_FULL"}, {0x10000, "SYS_RLH_INVALID_MEDIA"}};
    uint32_t mask = file_ctrl_GetRelLock();
    if (mask == 0) {
        std::printf("## ReleaseLock / ALL OFF !!\r\n");
        return;
    }
    std::printf("## ReleaseLock ...\r\n");
    for (uint32_t b = 0; b < 32; ++b) {
        uint32_t bit = 1u << b;
        if ((mask & bit) == 0) continue;
        const char* name = "unknown";
        for (const Factor& f : kNames)
            if (f.bit == bit) name = f.name;
        std::printf("- 0x%08x : %s\r\n", unsigned(bit), name);
    }
}

int32_t FILE_CTRL_DbgMenu(int32_t argc, const char* const* argv) {
    std::printf("file_ctrl_tbl strat \n");
    if (argc >= 1 && argv != nullptr && argv[0] != nullptr) {
        for (const Command& c : kCommands) {
            if (std::strcmp(c.name, argv[0]) == 0) return c.handler(argc, argv);
        }
    }
    return cmd_help(argc, argv);
}
