// The check of the M2PS contents' profiles by the editor and by the repairer: the contents
// of the M2PS date list walked from the first, each content's profile judged by the class
// of its row in the profile table; the first class other than 2 is the answer, 2 when every
// content is of that class (or there is none).
#include "avindex/port/avi_port_services.h"
#include "avindex/agent/avi_editor.h"
#include "avindex/agent/avi_repairer.h"

namespace {

enum : uint32_t {
    kM2psCheckEditFn = 391,
    kM2psCheckRepairFn = 64,
};
constexpr uint32_t kM2psCategory = 1;
constexpr uint32_t kM2psAllOfClass2 = 2;

// The walk: the first class other than 2 into `state`, which stays 2 otherwise.
uint32_t m2ps_walk(CS_AviAcsr* owner, avi_EntryCache* cache, CS_AviSetDef* setDef, CS_AviLog* log, uint32_t* state) {
    avi_WalkStep step{};
    uint32_t r = avi_common_FirstPosition(owner, cache, log, kM2psCategory, 0, &step);
    while (r == 0 && step.exists != 0) {
        uint16_t profile = 0;
        uint32_t profileClass = kM2psAllOfClass2;
        if ((r = avi_sdk_GetContentProfileIndex(owner, step.entry, &profile)) != 0) break;
        if ((r = avi_common_GetProfileClass(owner, cache, setDef, nullptr, nullptr, 0, log, profile, &profileClass)) != 0)
            break;
        if (profileClass != kM2psAllOfClass2) {
            *state = profileClass;
            return 0;
        }
        r = avi_common_NextPosition(owner, cache, log, kM2psCategory, 0, &step);
    }
    return r;
}

}  // namespace

uint32_t avi_edit_CheckM2psContents(avi_AVIndexEditor* editor, uint32_t category, uint32_t* state) {
    if (editor == nullptr)
        return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, kM2psCheckEditFn, __LINE__);
    avi_edit_Trace(editor, kM2psCheckEditFn);
    if (state != nullptr) *state = kM2psAllOfClass2;
    uint32_t r = avi_edit_CheckState(editor, kM2psCheckEditFn);
    if (r != 0) return r;
    if (category != kM2psCategory || state == nullptr)
        return avi_edit_Fail(editor, kM2psCheckEditFn, AVI_ERR_RANGE, __LINE__);
    r = avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 0);
    if (r == 0) r = m2ps_walk(editor->head.owner, editor->values.pEntryCache, editor->head.setDef, editor->log, state);
    return r != 0 ? avi_edit_Fail(editor, kM2psCheckEditFn, r, __LINE__) : 0;
}

// The check mode and its source name the file state the check reads the index in; the
// files are closed after the walk, whatever it met.
uint32_t avi_repair_CheckM2psContents(avi_AVIndexRepairer* repairer, uint32_t checkMode, uint32_t checkSource,
                                      uint32_t* state) {
    if (repairer == nullptr)
        return avi_lib_LogError(nullptr, kAviRepairModule, AVI_ERR_NULL_HANDLE, kM2psCheckRepairFn, __LINE__);
    CS_AviLog* log = repairer->log;
    if (log != nullptr) log->LogFuncCall(kAviRepairModule, kM2psCheckRepairFn);
    uint32_t r = avi_repair_CheckState(repairer, kM2psCheckRepairFn);
    if (r != 0) return avi_lib_LogError(log, kAviRepairModule, r, kM2psCheckRepairFn, __LINE__);
    if (state == nullptr) return avi_lib_LogError(log, kAviRepairModule, AVI_ERR_RANGE, kM2psCheckRepairFn, __LINE__);
    *state = kM2psAllOfClass2;
    uint32_t kind = 0, source = 0, fileState = 0;
    r = avi_lib_ConvCheckMode(checkMode, checkSource, &kind, &source);
    if (r == 0) r = avi_lib_CheckModeToFileState(kind, source, &fileState);
    if (r == 0 && repairer->fileState != nullptr) repairer->fileState->SetState(fileState);
    if (r == 0) r = avi_man_OpenCurPropFile(repairer->owner, repairer->fileManager, 0);
    if (r == 0) r = m2ps_walk(repairer->owner, repairer->entryCache, repairer->setDef, log, state);
    const uint32_t closed = avi_man_CloseAviFiles(repairer->fileManager);
    if (r == 0) r = closed;
    return r != 0 ? avi_lib_LogError(log, kAviRepairModule, r, kM2psCheckRepairFn, __LINE__) : 0;
}
