// The "dfm" debug menu: one row per entry point of the DCF file manager, called with the
// current entry (drive, folder, object) or typed arguments, the result printed by name;
// and the tools: the current entry, the test list's key, the state dump, help, version.
// Runs in the debug console's task; completions print in tsk_file_dfm.
#include <cstdio>
#include <cstring>

#include "app/sys/sys_dbg.h"
#include "app/sys/sys_info.h"
#include "app/sys/sys_rtc.h"
#include "fs/dfm/dfm.h"
#include "fs/dfm/dfm_dpof.h"
#include "fs/dfm/dfm_table.h"
#include "fs/file_ctrl/file_backup.h"

namespace {

// ---- the menu's state ---------------------------------------------------------------------------

uint8_t debug_dfm_drive;
uint16_t debug_dfm_dir_no;
uint16_t debug_dfm_obj_no;
uint32_t debug_addkeyWord;
uint32_t debug_delkeyWord;
uint32_t debug_modkeyWord;
uint32_t debug_dInfokeyWord;
uint32_t dfm_debug_cancelopeID;

DfmStartResult test_StartResult;
DfmDirInitResult test_dirInitResult;
DfmFolderFormResult test_DFM_stSetFolderFormResult;
DfmObjInfoResult test_objInfoResult;
DfmDpofDoneResult test_dpof_write_result;
DfmDpofDoneResult test_dpof_relese_result;
constexpr uint16_t kObjRunMax = 100;
DfmObjectEntry objnoResult[kObjRunMax];
DfmFolderId testdirResult[DFM_FOLDER_COUNT];

// The three-node test list.
DfmListHeader dfm_DebugListHeader;
DfmListNode dfm_DebugListInfo[3];
uint32_t dfm_DebugListData[3][2];
uint16_t totalCnt, usedCnt, getCnt;
constexpr uint16_t kKeyBufMax = 16;
uint32_t debug_keyWordInfoBuf[kKeyBufMax];

// ---- arguments and printing -------------------------------------------------------------------

// A number argument: "0x" then hexadecimal, else decimal; other characters are skipped.
// A missing argument is 0.
uint32_t number(int32_t argc, const char* const* argv, int32_t index) {
    if (index >= argc || argv[index] == nullptr) return 0;
    const char* p = argv[index];
    uint32_t value = 0;
    if (p[0] == '0' && p[1] == 'x') {
        for (p += 2; *p != '\0'; ++p) {
            if (*p >= '0' && *p <= '9') value = value * 16 + uint32_t(*p - '0');
            else if (*p >= 'a' && *p <= 'f') value = value * 16 + uint32_t(*p - 'a' + 10);
            else if (*p >= 'A' && *p <= 'F') value = value * 16 + uint32_t(*p - 'A' + 10);
        }
        return value;
    }
    for (; *p != '\0'; ++p) {
        if (*p >= '0' && *p <= '9') value = value * 10 + uint32_t(*p - '0');
    }
    return value;
}

struct ResultName {
    uint32_t code;
    const char* name;
};
const ResultName kResults[] = {
    {DFM_ERR_OK, "DFM_ERR_OK"},
    {DFM_ERR_CANCELED, "DFM_ERR_CANCELED"},
    {DFM_ERR_MEMFULL, "DFM_ERR_MEMFULL"},
    {DFM_ERR_ARGUMENT, "DFM_ERR_ARGUMENT"},
    {DFM_ERR_REGULAR, "DFM_ERR_REGULAR"},
    {DFM_ERR_SYSTEM, "DFM_ERR_SYSTEM"},
    {DFM_ERR_NOT_DIR, "DFM_ERR_NOT_DIR"},
    {DFM_ERR_FOLDERMAX, "DFM_ERR_FOLDERMAX"},
    {DFM_ERR_NOTINIT_DIR, "DFM_ERR_NOTINIT_DIR"},
    {DFM_ERR_NOT_OBJNO, "DFM_ERR_NOT_OBJNO"},
    {DFM_ERR_FILEMAX, "DFM_ERR_FILEMAX"},
    {DFM_ERR_NOT_KEYWORD, "DFM_ERR_NOT_KEYWORD"},
    {DFM_ERR_NOTFREE_LIST, "DFM_ERR_NOTFREE_LIST"},
    {DFM_ERR_NOTINIT_LIST, "DFM_ERR_NOTINIT_LIST"},
    {DFM_ERR_DPOF_PROTECT, "DFM_ERR_DPOF_PROTECT"},
};

void print_result(uint32_t code) {
    const char* name = "DFM_ERR_NOT_FOUND";
    for (const ResultName& r : kResults) {
        if (r.code == code) name = r.name;
    }
    std::printf("result:%s\n", name);
}

void print_value(const char* label, uint32_t value) { std::printf("%s%d\n", label, int32_t(value)); }
void print_text(const char* text) { std::printf("%s0\n", text); }

void print_drive() { print_value("InputMedia:", debug_dfm_drive); }
void print_folder_entry() {
    print_drive();
    print_value("InputdirNo:", debug_dfm_dir_no);
}
void print_object_entry() {
    print_folder_entry();
    print_value("InputObjNo:", debug_dfm_obj_no);
}

DfmFolderId current_folder() { return DfmFolderId{debug_dfm_dir_no, debug_dfm_drive}; }
DfmObjectId current_object() { return DfmObjectId{debug_dfm_dir_no, debug_dfm_obj_no, debug_dfm_drive}; }

int16_t signed_offset(int32_t argc, const char* const* argv, int32_t value_index, int32_t sign_index) {
    auto offset = int16_t(number(argc, argv, value_index));
    return number(argc, argv, sign_index) == 0 ? int16_t(-offset) : offset;
}

void done() { std::fflush(stdout); }

// An asynchronous row prints its result at completion; only a request that could not be
// posted prints here.
void posted(uint32_t result) {
    if (result != DFM_ERR_OK) print_result(result);
}

// ---- completions (tsk_file_dfm) -------------------------------------------------------------------

void start_done(void* r) {
    test_StartResult = *static_cast<DfmStartResult*>(r);
    print_result(test_StartResult.result);
    print_value("play drive:", test_StartResult.play.drive);
    print_value("play dir_no:", test_StartResult.play.folder);
    print_value("play obj_no:", test_StartResult.play.object);
    print_value("rec drive:", test_StartResult.rec.drive);
    print_value("rec dir_no:", test_StartResult.rec.folder);
    std::printf("DebugDfmStartCB Success\n");
    done();
}

void folder_form_done(void* r) {
    test_DFM_stSetFolderFormResult = *static_cast<DfmFolderFormResult*>(r);
    print_result(test_DFM_stSetFolderFormResult.result);
    print_value("drive:", test_DFM_stSetFolderFormResult.drive);
    print_value("dir_no:", test_DFM_stSetFolderFormResult.folder);
    std::printf("DebugDfmSetFolderFormCB Success\n");
    done();
}

void dir_at_done(void* r) {
    test_dirInitResult = *static_cast<DfmDirInitResult*>(r);
    print_result(test_dirInitResult.result);
    std::printf("DebugDfmDirGetDirAtCB Success\n");
    done();
}

void obj_info_done(void* r) {
    test_objInfoResult = *static_cast<DfmObjInfoResult*>(r);
    print_result(test_objInfoResult.result);
    for (uint16_t i = 0; i < test_objInfoResult.count && i < kObjRunMax; ++i) {
        print_value("ResultMedia:", objnoResult[i].drive);
        print_value("ResultdirNo:", objnoResult[i].folder);
        print_value("ResultObjNo:", objnoResult[i].object);
    }
    done();
}

void dpof_write_done(void* r) {
    test_dpof_write_result = *static_cast<DfmDpofDoneResult*>(r);
    print_result(test_dpof_write_result.result);
    done();
}

void dpof_release_done(void* r) {
    test_dpof_relese_result = *static_cast<DfmDpofDoneResult*>(r);
    print_result(test_dpof_relese_result.result);
    done();
}

// ---- the operation rows -----------------------------------------------------------------------------

using Args = const char* const*;

int32_t t_start(int32_t, Args) {
    DfmStartParam p{debug_dfm_dir_no, debug_dfm_drive, 0, start_done};
    posted(DFM_Start(&p, &dfm_debug_cancelopeID));
    return 0;
}

int32_t t_fast_start(int32_t, Args) {
    DfmObjectId play{};
    DfmFolderId rec{};
    uint8_t restored = 0;
    print_result(DFM_FastStart(0, &play, &rec, &restored));
    return 0;
}

int32_t t_set_backup(int32_t, Args) {
    DfmBackUpParam p{debug_dfm_drive, 2, {}, current_object(), {}, debug_dfm_dir_no};
    uint32_t r = DFM_SetBackUpData(&p);
    print_result(r);
    if (r != DFM_ERR_OK) {
        debug_dfm_drive = 0;
        debug_dfm_dir_no = 100;
        return t_start(0, nullptr);
    }
    return 0;
}

int32_t t_cancel(int32_t, Args) {
    DFM_CancelOperate(dfm_debug_cancelopeID);
    return 0;
}

int32_t t_clear(int32_t, Args) {
    print_result(DFM_ClearEntryList(debug_dfm_drive));
    return 0;
}

int32_t t_folder_form(int32_t argc, Args argv) {
    uint32_t arg = number(argc, argv, 1);
    if (arg > 1) arg = 0;
    DfmFolderFormParam p{debug_dfm_drive, 1 - arg, folder_form_done};
    posted(DFM_SetFolderForm(&p, &dfm_debug_cancelopeID));
    return 0;
}

int32_t t_object_form(int32_t, Args) {
    print_value("InputobjectForm:", 1);
    print_result(DFM_SetObjectForm(1));
    return 0;
}

int32_t t_file_no_mode(int32_t argc, Args argv) {
    print_result(DFM_SetFileNoMode(number(argc, argv, 1) & 0xff));
    return 0;
}

int32_t t_nothing(int32_t, Args) { return 0; }

int32_t t_dir_count(int32_t, Args) {
    uint16_t n = 0;
    DFM_GetDirCount(debug_dfm_drive, &n);
    print_value("dirCnt:", n);
    return 0;
}
int32_t t_obj_count(int32_t, Args) {
    uint32_t n = 0;
    DFM_GetObjCount(debug_dfm_drive, &n);
    print_value("objCnt:", n);
    return 0;
}
int32_t t_exobj_count(int32_t, Args) {
    uint32_t n = 0;
    DFM_GetExObjCount(debug_dfm_drive, &n);
    print_value("exobjCnt:", n);
    return 0;
}
int32_t t_next_count(int32_t, Args) {
    uint16_t n = 0;
    DFM_GetObjectNextCount(debug_dfm_drive, &n);
    print_value("nextCnt:", n);
    return 0;
}
int32_t t_object_index(int32_t, Args) {
    DfmObjectId o = current_object();
    uint32_t n = 0;
    DFM_GetObjectIndex(&o, &n);
    print_value("objIndex:", n);
    return 0;
}
int32_t t_folder_index(int32_t, Args) {
    DfmFolderId f = current_folder();
    uint16_t n = 0;
    DFM_GetFolderIndex(&f, &n);
    print_value("dirIndex:", n);
    return 0;
}
int32_t t_folder_min_max(int32_t, Args) {
    uint16_t min = 0, max = 0;
    DFM_GetFolderMinMaxNumber(debug_dfm_drive, &min, &max);
    print_value("minNum:", min);
    print_value("maxNum:", max);
    return 0;
}
int32_t t_set_dcim(int32_t, Args) {
    print_result(DFM_SetDcimFolderStatus(debug_dfm_drive));
    return 0;
}
int32_t t_get_dcim(int32_t, Args) {
    uint8_t s = 0;
    DFM_GetDcimFolderStatus(debug_dfm_drive, &s);
    print_value("dcimStatus:", s);
    return 0;
}
int32_t t_dcim_path(int32_t, Args) {
    char path[16] = {};
    DFM_GetDcimFolderPath(debug_dfm_drive, path);
    print_text(path);
    return 0;
}
int32_t t_set_misc(int32_t, Args) {
    print_result(DFM_SetMiscFolderStatus(debug_dfm_drive));
    return 0;
}
int32_t t_get_misc(int32_t, Args) {
    uint8_t s = 0;
    DFM_GetMiscFolderStatus(debug_dfm_drive, &s);
    print_value("dcimStatus:", s);  // the MISC status, under the label the menu always used
    return 0;
}
int32_t t_misc_path(int32_t, Args) {
    char path[16] = {};
    DFM_GetMiscFolderPath(debug_dfm_drive, path);
    print_text(path);
    return 0;
}
int32_t t_recordable(int32_t, Args) {
    DfmFolderId f = current_folder();
    DfmDate today = dfm_Today();
    uint32_t n = 0;
    DFM_MediaGetRecordableCount(&f, &today, &n);
    print_value("recordableMediaCnt:", n);
    return 0;
}

int32_t t_dir_at(int32_t argc, Args argv) {
    auto lock = uint8_t(number(argc, argv, 1));
    print_value("InputLockReq:", lock);
    DfmDirAtParam p{debug_dfm_dir_no, debug_dfm_drive, dir_at_done, lock};
    posted(DFM_DirGetDirAt(&p, &dfm_debug_cancelopeID));
    return 0;
}

int32_t t_dir_next(int32_t, Args) {
    const DfmDate date{2008, 10, 2};  // 10:10:10
    for (int i = 0; i < DFM_FOLDER_COUNT; ++i) {
        uint16_t folder = 0;
        char path[40] = {};
        uint32_t r = DFM_DirGetDirNext(debug_dfm_drive, &date, &folder, path);
        print_result(r);
        print_value("dirNo:", folder);
        char name[16] = {};
        DfmFolderId f{folder, debug_dfm_drive};
        if (r == DFM_ERR_OK) DFM_DirGetDirName(&f, name);
        print_text(name);
    }
    return 0;
}

int32_t t_dir_add(int32_t, Args) {
    DfmFolderId f = current_folder();
    print_result(DFM_DirAddDir(&f));
    return 0;
}
int32_t t_dir_delete(int32_t, Args) {
    DfmFolderId f = current_folder();
    print_result(DFM_DirDeleteDir(&f));
    return 0;
}
int32_t t_dir_release(int32_t, Args) {
    DfmFolderId f = current_folder();
    print_result(DFM_DirReleaseAllObject(&f));
    return 0;
}

int32_t t_dir_info(int32_t argc, Args argv) {
    int16_t offset = signed_offset(argc, argv, 1, 2);
    auto count = uint16_t(number(argc, argv, 3));
    if (count > DFM_FOLDER_COUNT) count = DFM_FOLDER_COUNT;
    print_value("Inputoffset:", uint32_t(int32_t(offset)));
    print_value("Inputcnt:", count);
    DfmDirInfoParam p{debug_dfm_dir_no, debug_dfm_drive, offset, count};
    uint16_t delivered = 0;
    DFM_DirGetDirInfo(&p, testdirResult, &delivered);
    for (uint16_t i = 0; i < delivered; ++i) {
        print_value("ResultMedia:", testdirResult[i].drive);
        print_value("ResultdirNo:", testdirResult[i].folder);
    }
    return 0;
}

int32_t t_dir_path(int32_t, Args) {
    DfmFolderId f = current_folder();
    char path[40] = {};
    DFM_DirGetDirPath(&f, path);
    print_text(path);
    return 0;
}
int32_t t_dir_name(int32_t, Args) {
    DfmFolderId f = current_folder();
    char name[16] = {};
    DFM_DirGetDirName(&f, name);
    print_text(name);
    return 0;
}
int32_t t_dir_status(int32_t, Args) {
    DfmFolderId f = current_folder();
    uint16_t s = 0;
    DFM_DirGetDirStatus(&f, &s);
    print_value("dirStatus:", s);
    return 0;
}
int32_t t_dir_date(int32_t, Args) {
    DfmFolderId f = current_folder();
    DfmDateTime d{};
    DFM_DirCreationDate(&f, &d);
    print_value("YEAR:", d.year);
    print_value("MON :", d.month);
    print_value("DAY :", d.day);
    print_value("HOUR:", d.hour);
    print_value("MIN :", d.minute);
    print_value("SEC :", d.second);
    return 0;
}
int32_t t_dir_regular(int32_t, Args) {
    DfmFolderId f = current_folder();
    uint32_t irregular = 0;
    DFM_DirGetDirRegular(&f, &irregular);
    print_value("regular:", irregular);
    return 0;
}
int32_t t_dir_obj_count(int32_t, Args) {
    DfmFolderId f = current_folder();
    uint16_t n = 0;
    DFM_DirGetObjectCount(&f, &n);
    print_value("objCnt:", n);
    return 0;
}
int32_t t_dir_exobj_count(int32_t, Args) {
    DfmFolderId f = current_folder();
    uint16_t n = 0;
    DFM_DirGetExObjectCount(&f, &n);
    print_value("exObjCnt:", n);
    return 0;
}
int32_t t_dir_exobj_delete(int32_t argc, Args argv) {
    DfmFolderId f = current_folder();
    auto n = uint16_t(number(argc, argv, 1));
    DFM_DirDeleteExObjectCount(&f, n);
    print_value("exObjCnt:", n);
    return 0;
}
int32_t t_dir_obj_min_max(int32_t, Args) {
    DfmFolderId f = current_folder();
    uint16_t min = 0, max = 0;
    DFM_DirGetObjectMinMaxNumber(&f, &min, &max);
    print_value("DIR minNum:", min);
    print_value("DIR maxNum:", max);
    return 0;
}
int32_t t_dir_obj_min_max_usb(int32_t, Args) {
    DfmFolderId f = current_folder();
    uint16_t min = 0, max = 0;
    DFM_DirGetObjectMinMaxNumberForUSB(&f, &min, &max);
    print_value("DIR minNum:", min);
    print_value("DIR maxNum:", max);
    return 0;
}
int32_t t_rec_current(int32_t, Args) {
    uint16_t folder = 0;
    DfmDate today = dfm_Today();
    DFM_DirGetRecCurrent(debug_dfm_drive, &today, &folder);
    return 0;
}

int32_t t_obj_next(int32_t, Args) {
    DfmFolderId f = current_folder();
    DfmDate today = dfm_Today();
    DfmObjectId out{};
    DFM_ObjGetObjectNext(&f, &today, &out);
    print_value("drive:", out.drive);
    print_value("dirNo:", out.folder);
    print_value("objNo:", out.object);
    return 0;
}
int32_t t_obj_add(int32_t argc, Args argv) {
    DfmObjectId o = current_object();
    print_result(DFM_ObjAddObject(&o, uint16_t(number(argc, argv, 1)), number(argc, argv, 2)));
    return 0;
}
int32_t t_obj_delete(int32_t, Args) {
    DfmObjectId o = current_object();
    print_result(DFM_ObjDeleteObject(&o));
    return 0;
}
int32_t t_obj_info(int32_t argc, Args argv) {
    int16_t offset = signed_offset(argc, argv, 1, 2);
    auto count = uint16_t(number(argc, argv, 3));
    if (count > kObjRunMax) count = kObjRunMax;  // the result buffer's room
    auto lock = uint8_t(number(argc, argv, 4));
    print_value("InputOffset:", uint32_t(int32_t(offset)));
    print_value("InputCnt:", count);
    print_value("InputlockReq:", lock);
    DfmObjInfoParam p{debug_dfm_dir_no, debug_dfm_obj_no, debug_dfm_drive, objnoResult, offset, count,
                      obj_info_done, lock};
    posted(DFM_ObjGetObjectInfo(&p, &dfm_debug_cancelopeID));
    return 0;
}
int32_t t_obj_name(int32_t argc, Args argv) {
    DfmObjectId o = current_object();
    auto type = uint16_t(number(argc, argv, 1));
    print_value("InputObjType:", type);
    char name[16] = {};
    DFM_ObjGetObjectFileName(&o, type, name);
    print_text(name);
    return 0;
}
int32_t t_obj_path(int32_t argc, Args argv) {
    DfmObjectId o = current_object();
    auto type = uint16_t(number(argc, argv, 1));
    print_value("InputObjType:", type);
    char path[40] = {};
    DFM_ObjGetObjectPath(&o, type, path);
    print_text(path);
    return 0;
}
int32_t t_obj_type(int32_t, Args) {
    DfmObjectId o = current_object();
    uint16_t v = 0;
    DFM_ObjGetObjectType(&o, &v);
    print_value("objType:", v);
    return 0;
}
int32_t t_obj_status(int32_t, Args) {
    DfmObjectId o = current_object();
    uint8_t v = 0;
    DFM_ObjGetObjectStatus(&o, &v);
    print_value("objStatus:", v);
    return 0;
}
int32_t t_obj_set_protect(int32_t argc, Args argv) {
    uint8_t mode = number(argc, argv, 1) != 0 ? 1 : 0;
    uint8_t protect = number(argc, argv, 2) == 0 ? 1 : 0;
    print_value("Inputmode:", mode);
    print_value("Inputprotect:", protect);
    DfmProtectParam p{debug_dfm_dir_no, debug_dfm_obj_no, debug_dfm_drive, mode, protect};
    print_result(DFM_ObjSetObjectProtect(&p));
    return 0;
}
int32_t t_obj_protect(int32_t, Args) {
    DfmObjectId o = current_object();
    uint8_t v = 0;
    DFM_ObjGetObjectProtect(&o, &v);
    print_value("protect:", v);
    return 0;
}
int32_t t_obj_index(int32_t, Args) {
    DfmObjectId o = current_object();
    uint16_t v = 0;
    DFM_ObjGetObjectIndex(&o, &v);
    print_value("objIndex:", v);
    return 0;
}
int32_t t_obj_size(int32_t, Args) {
    DfmObjectId o = current_object();
    uint32_t v = 0;
    DFM_ObjGetFileSize(&o, &v);
    print_value("fileSize:", v);
    return 0;
}
int32_t t_obj_near(int32_t argc, Args argv) {
    DfmObjectId o = current_object(), out{};
    DFM_ObjGetObjectCurrentNext(&o, number(argc, argv, 1) != 0 ? 1 : 0, &out);
    print_value("OutputMedia:", out.drive);
    print_value("OutputdirNo:", out.folder);
    print_value("OutputobjNo:", out.object);
    return 0;
}

int32_t t_dpof_write(int32_t argc, Args argv) {
    static const uint8_t kForms[4] = {DFM_DPOF_DATE_NONE, DFM_DPOF_DATE_MONTH_NAME, DFM_DPOF_DATE_DAY_FIRST,
                                      DFM_DPOF_DATE_YEAR_FIRST};
    uint32_t arg = number(argc, argv, 1);
    DfmDpofWriteParam p{debug_dfm_drive, arg < 4 ? kForms[arg] : DFM_DPOF_DATE_NONE, dpof_write_done};
    posted(DFM_DpofWrite(&p, &dfm_debug_cancelopeID));
    return 0;
}
int32_t t_dpof_release(int32_t, Args) {
    DfmDpofReleaseParam p{debug_dfm_drive, dpof_release_done};
    posted(DFM_DpofRelease(&p, &dfm_debug_cancelopeID));
    return 0;
}
int32_t t_dpof_count(int32_t, Args) {
    DfmObjectId o = current_object();
    uint8_t v = 0;
    DFM_DpofGetDpofCount(&o, &v);
    print_value("dpofCnt:", v);
    return 0;
}
int32_t t_keyword(int32_t, Args) {
    DfmKeyWordParam k{debug_dfm_dir_no, debug_dfm_obj_no};
    std::printf("keyword:0x%08x\n", DFM_DpofCreateKeyWord(&k));
    return 0;
}
int32_t t_dpof_protect(int32_t, Args) {
    uint8_t flag = 0;
    DFM_DpofFileProtectInfo(debug_dfm_drive, &flag);
    std::printf("DPOF file PROTECT %s\n", flag != 0 ? "ON" : "OFF");
    std::printf("%d\n", flag);
    return 0;
}

int32_t t_list_create(int32_t, Args) {
    DfmListParam p{&dfm_DebugListHeader, dfm_DebugListInfo, 3, sizeof(dfm_DebugListData[0]), dfm_DebugListData};
    debug_addkeyWord = debug_delkeyWord = debug_modkeyWord = debug_dInfokeyWord = 3;
    print_result(DFM_ListCreate(&p));
    return 0;
}
int32_t t_list_add(int32_t argc, Args argv) {
    uint32_t data[2] = {debug_addkeyWord + 1, debug_addkeyWord + 2};
    print_result(DFM_ListAdd(&dfm_DebugListHeader, number(argc, argv, 1), data));
    return 0;
}
int32_t t_list_mod(int32_t, Args) {
    uint32_t data[2] = {debug_modkeyWord - 1, debug_modkeyWord - 2};
    print_result(DFM_ListMod(&dfm_DebugListHeader, debug_modkeyWord, data));
    --debug_modkeyWord;
    return 0;
}
int32_t t_list_del(int32_t argc, Args argv) {
    print_result(DFM_ListDel(&dfm_DebugListHeader, number(argc, argv, 1)));
    --debug_delkeyWord;
    return 0;
}
int32_t t_list_data(int32_t argc, Args argv) {
    void* data = nullptr;
    uint32_t r = DFM_ListGetDataInfo(&dfm_DebugListHeader, number(argc, argv, 1), &data);
    print_result(r);
    const auto* v = static_cast<const uint32_t*>(data);
    print_value("data1:", r == DFM_ERR_OK ? v[0] : 0);
    print_value("data2:", r == DFM_ERR_OK ? v[1] : 0);
    --debug_dInfokeyWord;
    return 0;
}
int32_t t_list_count(int32_t, Args) {
    totalCnt = usedCnt = 0;
    DFM_ListGetListCnt(&dfm_DebugListHeader, &totalCnt, &usedCnt);
    print_value("totalCnt:", totalCnt);
    print_value("usedCnt:", usedCnt);
    return 0;
}
int32_t t_list_keys(int32_t argc, Args argv) {
    int16_t offset = signed_offset(argc, argv, 1, 2);
    auto wanted = uint16_t(number(argc, argv, 3));
    if (wanted > kKeyBufMax) wanted = kKeyBufMax;
    getCnt = 0;
    DFM_ListGetKeyWordInfo(&dfm_DebugListHeader, debug_addkeyWord, offset, wanted, debug_keyWordInfoBuf, &getCnt);
    print_value("getCnt:", getCnt);
    for (uint16_t i = 0; i < getCnt; ++i) print_value("keyWord:", debug_keyWordInfoBuf[i]);
    return 0;
}
int32_t t_list_min_max(int32_t, Args) {
    uint32_t min = 0, max = 0;
    DFM_ListGetMinMaxNumber(&dfm_DebugListHeader, &min, &max);
    print_value("minNum:", min);
    print_value("maxNum:", max);
    return 0;
}

int32_t t_testcom1(int32_t argc, Args argv) {
    auto drive = uint8_t(number(argc, argv, 1));
    auto folder = uint16_t(number(argc, argv, 2));
    uint32_t times = number(argc, argv, 3);
    if (times > DFM_OBJECT_MAX) times = DFM_OBJECT_MAX;
    DfmDate today = dfm_Today();
    for (uint32_t i = 0; i < times; ++i) {
        DfmFolderId f{folder, drive};
        DfmObjectId id{};
        uint32_t r = DFM_ObjGetObjectNext(&f, &today, &id);
        print_result(r);
        if (r != DFM_ERR_OK) break;
        print_result(DFM_ObjAddObject(&id, DFM_FILE_TYPE_JPG, 0));
        folder = id.folder;
    }
    return 0;
}

// ---- the tools --------------------------------------------------------------------------------------

void print_hex(const char* label, uint32_t value, int width) {
    std::printf("%s0x%0*x ( %d )\n", label, width, value, int32_t(value));
}

int32_t t_key(int32_t argc, Args argv) {
    std::printf(">>> params\n");
    print_hex("debug_addkeyWord  : ", debug_addkeyWord, 8);
    if (argc > 1) debug_addkeyWord = number(argc, argv, 1);
    std::printf(">>> new params\n");
    print_hex("debug_addkeyWord  : ", debug_addkeyWord, 8);
    return 0;
}

void print_entry() {
    print_hex("debug_dfm_drive   : ", debug_dfm_drive, 2);
    print_hex("debug_dfm_dir_no  : ", debug_dfm_dir_no, 4);
    print_hex("debug_dfm_obj_no  : ", debug_dfm_obj_no, 4);
}

int32_t t_entry(int32_t argc, Args argv) {
    std::printf(">>> params\n");
    print_entry();
    if (argc > 1) debug_dfm_drive = uint8_t(number(argc, argv, 1));
    if (argc > 2) debug_dfm_dir_no = uint16_t(number(argc, argv, 2));
    if (argc > 3) debug_dfm_obj_no = uint16_t(number(argc, argv, 3));
    std::printf(">>> new params\n");
    print_entry();
    return 0;
}

int32_t t_model(int32_t, Args) {
    char model[16] = {};
    char maker[5] = {};
    SYS_GetModelName(model);
    SYS_GetMakerName(maker);
    SysRtcDateTime now{};
    SYS_RTC_GetDateTime(&now);
    std::printf("%s\n%s\n", model, maker);
    print_value("year= ", now.year);
    print_value("mon = ", now.month);
    print_value("day = ", now.day);
    print_value("hour= ", now.hour);
    print_value("min = ", now.minute);
    print_value("sec = ", now.second);
    return 0;
}

void rule(char c, int count) {
    for (int i = 0; i < count; ++i) std::putchar(c);
}

void heading(const char* title) {
    rule('-', 46);
    std::printf("\n# %s\n", title);
    rule('-', 46);
    std::putchar('\n');
}

void field(const char* label, uint32_t value, int width) {
    std::printf("%-27s: 0x%0*x ( %d )\n", label, width, value, int32_t(value));
}

void print_objects(const DfmDirInfo& d) {
    std::printf("                           protect\r\nfileName  size        status    types\r\n"
                "---------+-----------+------+--+---------\r\n");
    const DfmListNode* nodes = dfm_ObjNodes();
    static const char kLetters[8] = {'M', '4', 'O', 'U', 'E', 'A', 'T', 'J'};  // 0x80 down to 0x01
    uint16_t n = d.objListHead;
    for (uint16_t i = 0; i < d.totalObjCnt && n != DFM_LIST_INITDATA; ++i, n = nodes[n].next) {
        const auto* o = static_cast<const DfmObjInfo*>(nodes[n].data);
        uint16_t number_of = dfm_GetObjNo(nodes[n].key);
        if (o == nullptr) {
            std::printf("????%04u  no data...\r\n", number_of);
            continue;
        }
        static const char* const kStates[3] = {"NONE ", "MEM  ", "MEDIA"};
        const char* state = o->state < 3 ? kStates[o->state] : "?????";
        char types[9];
        for (int b = 0; b < 8; ++b) types[b] = (o->type & (0x80 >> b)) != 0 ? kLetters[b] : '-';
        types[8] = '\0';
        std::printf("%.4s%04u  0x%08x  %s  %c  %s\r\n", o->prefix, number_of, o->size, state,
                    o->protect != 0 ? 'P' : '-', types);
    }
}

int32_t t_print(int32_t, Args) {
    heading("Other Info");
    field("dfm_totalnextCnt", dfm_totalnextCnt, 8);
    field("dfm_lockFolderNo[PLAY]", dfm_lockFolderNo[DFM_LOCK_PLAY], 8);
    field("dfm_lockFolderNo[REC]", dfm_lockFolderNo[DFM_LOCK_REC], 8);
    heading("DFM DATA");
    field("SerialNo.", file_backup_GetSerialNo(), 8);
    field("dfm_totalnextCnt", dfm_totalnextCnt, 8);
    field("DFM_TimeZone", dfm_timeZone, 8);
    heading("DfmCtrlInfo");
    field("folderForm", dfm_CtrlInfo.folderForm, 2);
    field("objectForm", dfm_CtrlInfo.objectForm, 2);
    field("objNoMode", dfm_CtrlInfo.objNoMode, 2);
    std::printf("%-27s: %p\n", "mediaInfo[0]", static_cast<void*>(dfm_CtrlInfo.mediaInfo[0]));
    std::printf("%-27s: %p\n", "mediaInfo[1]", static_cast<void*>(dfm_CtrlInfo.mediaInfo[1]));
    std::printf("%-27s: %p\n", "objHeader", static_cast<void*>(dfm_CtrlInfo.objHeader));
    std::printf("%-27s: %p\n", "dpofHeader[0]", static_cast<void*>(dfm_CtrlInfo.dpofHeader[0]));
    std::printf("%-27s: %p\n", "dpofHeader[1]", static_cast<void*>(dfm_CtrlInfo.dpofHeader[1]));
    for (int drive = 0; drive < 2; ++drive) {
        heading(drive == 0 ? "[A:]MediaInfo" : "[B:]MediaInfo");
        const DfmMediaInfo* mi = dfm_CtrlInfo.mediaInfo[drive];
        if (mi == nullptr) continue;
        field("totalDirNum", mi->totalDirNum, 4);
        field("exMaxFolderNo", mi->exMaxFolderNo, 4);
        field("minFolderNo", mi->minFolderNo, 4);
        field("maxFolderNo", mi->maxFolderNo, 4);
        field("totalObjNum", mi->totalObjNum, 8);
        field("exTotalObjNum", mi->exTotalObjNum, 8);
        field("dpoftotalNum", mi->dpoftotalNum, 4);
        field("dcimStatus", mi->dcimStatus, 2);
        field("miscStatus", mi->miscStatus, 2);
        field("dpofStatus", mi->dpofStatus, 2);
        std::printf("%-27s: %p\n", "dirInfo", static_cast<const void*>(mi->dirInfo));
        field("lastObjData / validFlag", mi->lastObjData.validFlag, 2);
        field("lastObjData / lastObjectID", mi->lastObjData.lastObjectID, 8);
        field("lastObjData / lastTimeZone", mi->lastObjData.lastTimeZone, 8);
        field("lastObjData / prevTimeZone", mi->lastObjData.prevTimeZone, 8);
        field("lastObjData / prevSerialNo", mi->lastObjData.prevSerialNo, 8);
    }
    heading("[A:]DirInfo");
    const DfmMediaInfo& a = dfm_mediaInfo[0];
    uint16_t low = a.minFolderNo != 0 ? a.minFolderNo : DFM_FOLDER_MIN;
    uint16_t high = a.exMaxFolderNo;
    for (uint16_t f = low; f != 0 && f <= high && f <= DFM_FOLDER_MAX; ++f) {
        const DfmDirInfo* d = dfm_DirEntry(0, f);
        if (d->status == DFM_DIRSTATE_NONE) {
            std::printf("\r\n>>> Dir No. %04u / DFM_DIRSTATE_NONE\r\n", f);
            continue;
        }
        std::printf("\r\n>>> Dir No. %04u\r\n", f);
        std::printf("%-27s: 0x%04x ( %d )\r\n", "totalObjCnt", d->totalObjCnt, d->totalObjCnt);
        std::printf("%-27s: 0x%04x ( %d )\r\n", "extotalObjCnt", d->extotalObjCnt, d->extotalObjCnt);
        std::printf("%-27s: 0x%04x ( %d )\r\n", "exObjNo", d->exObjNo, d->exObjNo);
        std::printf("%-27s: 0x%04x ( %d )\r\n", "objListHead", d->objListHead, d->objListHead);
        std::printf("%-27s: 0x%04x ( %d )\r\n", "objListTail", d->objListTail, d->objListTail);
        std::printf("%-27s: 0x%02x ( %d )\r\n", "status", d->status, d->status);
        if (d->totalObjCnt == 0) continue;
        if (d->status == DFM_DIRSTATE_NO_INIT) std::printf("=> DFM_DIRSTATE_NO_INIT\r\n");
        if (d->objListHead == DFM_LIST_INITDATA) {
            std::printf("=> objListHead/objListTail DFM_LIST_INITDATA\r\n");
        } else {
            print_objects(*d);
        }
    }
    heading("Movie Info");
    dfm_MovPrintInfo(0, true);
    SysRtcDateTime now{};
    SYS_RTC_GetDateTime(&now);
    std::printf("\n\n@ print time : %04u/%02u/%02u %02u:%02u:%02u\n", now.year, now.month, now.day, now.hour,
                now.minute, now.second);
    return 0;
}

void version_rule() {
    std::printf(": ");
    rule('-', 61);
    std::printf(" \n");
}

int32_t t_ver(int32_t, Args) {
    std::printf("\n\n");
    version_rule();
    std::printf(": RS-232C Serial Debug Monitor Ver 0.02  \n: Current Command Table = DFM Menu Table  \n");
    version_rule();
    return 0;
}

int32_t t_help(int32_t, Args);

int32_t t_detail(int32_t argc, Args argv) {
    if (argc > 1 && std::strcmp(argv[1], "on") == 0) gb_DfmDbgDetailFlag = 1;
    else if (argc > 1 && std::strcmp(argv[1], "off") == 0) gb_DfmDbgDetailFlag = 0;
    else std::printf("Please Input [on] or [off]\n");
    std::printf(" DfmDbgDetailFlag %s \n", gb_DfmDbgDetailFlag == 1 ? "ON" : "OFF");
    return 0;
}

int32_t t_exit(int32_t, Args) {
    SYS_DbgExit();
    return 0;
}

// The menu table: a help text is the title padded to column 28, then "func.", unless it
// is given whole.
constexpr size_t kHelpColumn = 28;
// Which part of the current entry a row uses, printed before it runs.
enum Uses : uint8_t { kNone, kDrive, kFolder, kObject };

struct Row {
    const char* name;
    SysDbgMenuHandler handler;
    const char* title;
    bool whole;  // the help text as given
    Uses uses;
};

const Row kRows[] = {
    {"00", t_start, "Start", false, kFolder},
    {"01", t_fast_start, "FastStart", false, kNone},
    {"02", t_set_backup, "SetBackUpData", false, kObject},
    {"03", t_cancel, "CancelOperate", false, kNone},
    {"04", t_clear, "ClearEntryList", false, kDrive},
    {"05", t_folder_form, "SetFolderForm func. [05] [0:STD 1:DATE]", true, kDrive},
    {"06", t_object_form, "SetObjectForm", false, kNone},
    {"07", t_file_no_mode, "SetFileNoMode", false, kNone},
    {"08", t_nothing, "ResetFileNo", false, kNone},
    {"10", t_dir_count, "GetDirCount", false, kDrive},
    {"11", t_obj_count, "GetObjCount", false, kDrive},
    {"12", t_exobj_count, "GetExObjCount", false, kDrive},
    {"13", t_next_count, "GetObjectNextCount", false, kDrive},
    {"14", t_object_index, "GetObjectIndex", false, kObject},
    {"15", t_folder_index, "GetFolderIndex", false, kFolder},
    {"16", t_folder_min_max, "GetFolderMinMaxNumber", false, kDrive},
    {"17", t_set_dcim, "SetDcimFolderStatus", false, kDrive},
    {"18", t_get_dcim, "GetDcimFolderStatus", false, kDrive},
    {"19", t_dcim_path, "GetDcimFolderPath", false, kDrive},
    {"1a", t_set_misc, "SetMiscFolderStatus", false, kDrive},
    {"1b", t_get_misc, "GetMiscFolderStatus", false, kDrive},
    {"1c", t_misc_path, "GetMiscFolderPath", false, kDrive},
    {"1d", t_recordable, "MediaGetRecordableCount", false, kFolder},
    {"20", t_dir_at, "DirGetDirAt", false, kFolder},
    {"21", t_dir_next, "DirGetDirNext", false, kDrive},
    {"22", t_dir_add, "DirAddDir", false, kFolder},
    {"23", t_dir_delete, "DirDeleteDir", false, kFolder},
    {"24", t_dir_release, "DirReleaseAllObject", false, kFolder},
    {"25", t_dir_info, "DirGetDirInfo", false, kFolder},
    {"26", t_dir_path, "DirGetDirPath", false, kFolder},
    {"27", t_dir_name, "DirGetDirName", false, kFolder},
    {"28", t_dir_status, "DirGetDirStatus", false, kFolder},
    {"29", t_dir_date, "DirCreationDate", false, kFolder},
    {"2a", t_dir_regular, "DirGetDirRegular", false, kFolder},
    {"2b", t_dir_obj_count, "DirGetObjectCount", false, kFolder},
    {"2c", t_dir_exobj_count, "DirGetExObjectCount", false, kFolder},
    {"2d", t_dir_exobj_delete, "DirDeleteExObjectCount", false, kFolder},
    {"2e", t_dir_obj_min_max, "DirGetObjectMinMaxNumber", false, kFolder},
    {"2f", t_dir_obj_min_max_usb, "DirGetObjectMinMaxNumberForUSB func.", true, kFolder},
    {"dd", t_rec_current, "DirGetRecCurrent", false, kDrive},
    {"30", t_obj_next, "ObjGetObjectNext", false, kFolder},
    {"31", t_obj_add, "ObjAddObject", false, kObject},
    {"32", t_obj_delete, "ObjDeleteObject", false, kObject},
    {"33", t_obj_info, "ObjGetObjectInfo", false, kObject},
    {"34", t_obj_name, "ObjGetObjectFileName", false, kObject},
    {"35", t_obj_path, "ObjGetObjectPath", false, kObject},
    {"36", t_obj_type, "ObjGetObjectType", false, kObject},
    {"37", t_obj_status, "ObjGetObjectStatus", false, kObject},
    {"38", t_obj_set_protect, "ObjSetObjectProtect func.     [38][mode 0:FILE 1:FOLDER][Protect 0:ON 1:OFF]", true, kObject},
    {"39", t_obj_protect, "ObjGetObjectProtect", false, kObject},
    {"3a", t_obj_index, "ObjGetObjectIndex", false, kObject},
    {"3b", t_obj_size, "ObjGetFileSize", false, kObject},
    {"3c", t_obj_near, "ObjGetObjectCurrentNext func. [3c][0:prev 1:next]", true, kObject},
    {"40", t_nothing, "DPOF GetList", false, kNone},
    {"41", t_nothing, "DPOF Update", false, kNone},
    {"42", t_dpof_write, "DPOF Write [42][date 0:not 1:MDY 2:DMY 3:YMD] func.", true, kDrive},
    {"43", t_dpof_release, "DPOF Relese", false, kDrive},
    {"44", t_dpof_count, "DPOF Get DPOF Count", false, kObject},
    {"45", t_nothing, "DPOF Get DPOF Total Count", false, kNone},
    {"46", t_keyword, "DPOF Create KeyWord", false, kObject},
    {"47", t_dpof_protect, "DPOF File Protect Info", false, kDrive},
    {"48", t_nothing, "DPOF List Operation", false, kNone},
    {"49", t_nothing, "DPOF List cmp", false, kNone},
    {"50", t_list_create, "ListCreate", false, kNone},
    {"51", t_list_add, "ListAdd", false, kNone},
    {"52", t_list_mod, "ListMod", false, kNone},
    {"53", t_list_del, "ListDel", false, kNone},
    {"54", t_list_data, "ListGetDataInfo", false, kNone},
    {"55", t_list_count, "ListGetListCnt", false, kNone},
    {"56", t_list_keys, "ListGetKeyWordInfo", false, kNone},
    {"57", t_list_min_max, "ListGetMinMaxNumber", false, kNone},
    {"testcom1", t_testcom1, "test Command1.   [testcom1][drive No][dir No][obj Num]", true, kNone},
    {"fe", t_key, "change Req keyWord.", true, kNone},
    {"ff", t_entry, "change current entryNo.  [FF][drive 0:VX 1:CF][dir_no][obj_no]", true, kNone},
    {"model", t_model, "Show this model name.", true, kNone},
    {"print", t_print, "Print DFM Data.", true, kNone},
    {"ver", t_ver, "Display current version.", true, kNone},
    {"help", t_help, "Show this help.", true, kNone},
    {"detail", t_detail, "Change Debug Level.", true, kNone},
    {"exit", t_exit, "Go to Top Menu.", true, kNone},
};
constexpr size_t kRowCount = sizeof(kRows) / sizeof(kRows[0]);
static_assert(kRowCount <= 80, "the menu table holds 80 rows");

// The rows as the monitor keeps them: 16-character names, 128-character help texts.
SysDbgMenuRow s_menu[kRowCount];
bool s_menuReady = false;

void build_menu() {
    if (s_menuReady) return;
    for (size_t i = 0; i < kRowCount; ++i) {
        SysDbgMenuRow& r = s_menu[i];
        std::memset(&r, 0, sizeof r);
        std::strncpy(r.name, kRows[i].name, sizeof(r.name) - 1);
        r.handler = kRows[i].handler;
        if (kRows[i].whole) {
            std::snprintf(r.help, sizeof(r.help), "%s", kRows[i].title);
        } else {
            std::snprintf(r.help, sizeof(r.help), "%-*sfunc.", int(kHelpColumn), kRows[i].title);
        }
    }
    s_menuReady = true;
}

int32_t t_help(int32_t, Args) {
    build_menu();
    std::printf("\n*** Help ***\n");
    for (const SysDbgMenuRow& r : s_menu) std::printf("%s\t:\t%s\n", r.name, r.help);
    return 0;
}

}  // namespace

int32_t DFM_DbgMenu(int32_t argc, const char* const* argv) {
    build_menu();
    int32_t r = 0;
    const SysDbgMenuRow* row = nullptr;
    if (argc > 0 && argv != nullptr && argv[0] != nullptr) {
        for (const SysDbgMenuRow& m : s_menu) {
            if (std::strncmp(m.name, argv[0], sizeof(m.name)) == 0) {
                row = &m;
                break;
            }
        }
    }
    if (row == nullptr) {
        r = t_help(argc, argv);
    } else {
        Uses uses = kRows[row - s_menu].uses;
        if (uses == kDrive) print_drive();
        if (uses == kFolder) print_folder_entry();
        if (uses == kObject) print_object_entry();
        r = row->handler(argc, argv);
    }
    std::fflush(stdout);
    return r;
}
