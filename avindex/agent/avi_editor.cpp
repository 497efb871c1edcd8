// The editor's creation and deletion with the objects it owns (entry cache, index status,
// medium information, file manager, index object), the current editor of the library's
// adapters, the editor's head as the SDK's wrappers and the editor's modules read it, and
// the two operations on the editor as a whole (medium status, index status).
#include <cstring>

#include "avindex/acsr/avi_acsr.h"  // the accessor's work array the editor takes
#include "avindex/agent/avi_editor.h"
#include "avindex/port/avi_dsc_mon.h"

// The editor current for the library's memory and I/O adapters.
avi_AVIndexEditor* g_blockHndl = nullptr;

namespace {

enum : uint32_t {
    kAviEditNewAVIndexEditor = 0,
    kAviEditDeleteAVIndexEditor = 1,
};
constexpr uint32_t kEditorIdle = 0;

void editor_print(const char* function, const char* label, const void* address) {
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelValues) != 0)
        AviDscMon::Print(AviDscMon::kPrefixNone, 0, "[avi_edit_basic][%s]:%s = 0x%lX\\n", function, label,
                         static_cast<unsigned long>(reinterpret_cast<uintptr_t>(address)));
}

// The SDK's wrappers find the index object of the owner's editor: the editor is handed to
// their frame beside the owner's other engines, and taken back when it goes.
uint32_t editor_hand_over(CS_AviAcsr* owner, avi_AVIndexEditor* editor) {
    avi_SdkEngines engines = avi_sdk_GetEngines(owner);
    engines.editor = editor;
    return avi_sdk_SetEngines(owner, &engines);
}

void editor_take_back(CS_AviAcsr* owner, avi_AVIndexEditor* editor) {
    avi_SdkEngines engines = avi_sdk_GetEngines(owner);
    if (engines.editor != editor) return;
    engines.editor = nullptr;
    avi_sdk_SetEngines(owner, &engines);
}

}  // namespace

// ---- the head and the current editor ------------------------------------------------------

uint32_t avi_edit_InitHead(avi_AVIndexEditor* editor, CS_AviSetDef* setDef, const uint8_t* contSupport,
                           const char* prefix, char separator, CS_AviLog* log) {
    if (editor == nullptr) return AVI_ERR_INTERNAL;
    uint32_t r = avi_head_Init(&editor->head, &editor->values, editor->head.owner, editor->head.pFileState, setDef,
                               contSupport, prefix, separator);
    if (r != 0) return r;
    editor->strictJudge = 1;
    editor->indexFlagB = 1;
    std::memset(editor->defaultProfileIndex, 0, sizeof editor->defaultProfileIndex);
    editor->extProfileCount = 0;
    std::memset(editor->extProfileData, 0, sizeof editor->extProfileData);
    editor->cancelRequest = 0;
    editor->log = log;
    return 0;
}

avi_AVIndexEditor* avi_edit_GetBlockHndl() { return g_blockHndl; }

uint32_t avi_edit_ClearBlockHndl(uint32_t value) {
    g_blockHndl = nullptr;
    return value;
}

void avi_edit_SetBlockHndl(avi_AVIndexEditor* editor) { g_blockHndl = editor; }

void* avi_edit_GetFileManager(avi_AVIndexEditor* editor) {
    return editor != nullptr ? editor->head.pAviFileMan : nullptr;
}

void* avi_edit_GetAviHandle(avi_AVIndexEditor* editor) { return editor != nullptr ? editor->head.aviHandle : nullptr; }

void** avi_edit_GetAviHandleAddr(avi_AVIndexEditor* editor) {
    return editor != nullptr ? reinterpret_cast<void**>(&editor->head.aviHandle) : nullptr;
}

void* avi_edit_GetRcstHandle(avi_AVIndexEditor* editor) {
    return editor != nullptr ? editor->head.rcstHandle : nullptr;
}

void** avi_edit_GetRcstHandleAddr(avi_AVIndexEditor* editor) {
    return editor != nullptr ? reinterpret_cast<void**>(&editor->head.rcstHandle) : nullptr;
}

CS_AviAcsr* avi_edit_GetOwner(avi_AVIndexEditor* editor) { return editor != nullptr ? editor->head.owner : nullptr; }
CS_AviLog* avi_edit_GetLog(avi_AVIndexEditor* editor) { return editor != nullptr ? editor->log : nullptr; }
avi_EntryCache* avi_edit_GetEntryCache(avi_AVIndexEditor* editor) {
    return editor != nullptr ? editor->values.pEntryCache : nullptr;
}
CS_AviSetDef* avi_edit_GetSetDef(avi_AVIndexEditor* editor) {
    return editor != nullptr ? editor->head.setDef : nullptr;
}

uint32_t avi_edit_GetState(avi_AVIndexEditor* editor) {
    return editor != nullptr ? editor->state : AVI_ERR_NULL_HANDLE;
}

avi_AVIndexEditor* avi_edit_SetState(avi_AVIndexEditor* editor, uint32_t state) {
    if (editor != nullptr) editor->state = state;
    return editor;
}

// ---- creation and deletion ----------------------------------------------------------------

uint32_t avi_NewAVIndexEditor(CS_AviAcsr* lib, CS_AviFileState* fileState, CS_AviSetDef* setDef,
                              uint32_t mediumStatus, const uint8_t* kindFlags, const char* prefix, char separator,
                              const uint32_t* entryCounts, CS_AviLog* log, avi_AVIndexEditor** editor) {
    if (editor == nullptr)
        return avi_lib_LogError(log, kAviEditModule, AVI_ERR_INTERNAL, kAviEditNewAVIndexEditor, __LINE__);
    if (log != nullptr)
        log->LogFuncCall(kAviEditModule, kAviEditNewAVIndexEditor);
    else
        CS_AviLog::LogFuncCallDefault(kAviEditModule, kAviEditNewAVIndexEditor);
    *editor = nullptr;
    if (setDef == nullptr || kindFlags == nullptr || (prefix != nullptr && std::strlen(prefix) >= AVI_HEAD_PREFIX_SIZE))
        return avi_lib_LogError(log, kAviEditModule, AVI_ERR_INTERNAL, kAviEditNewAVIndexEditor, __LINE__);
    avi_sdk_Lock(lib);
    qmf_avi_ClearMemoryError();
    qmf_avi_InitAviIOError();
    avi_sdk_Unlock(lib);
    g_blockHndl = nullptr;

    void* block = nullptr;
    uint32_t r = avi_lib_Calloc(lib, sizeof(avi_AVIndexEditor), &block);
    if (r != 0) return avi_lib_LogError(log, kAviEditModule, r, kAviEditNewAVIndexEditor, __LINE__);
    editor_print("avi_NewAVIndexEditor", "avi_lib_Calloc(editor)", block);
    avi_AVIndexEditor* e = static_cast<avi_AVIndexEditor*>(block);
    *editor = e;
    e->head.owner = lib;
    e->head.pFileState = fileState;
    avi_edit_InitHead(e, setDef, kindFlags, prefix, separator, log);  // its refusals are checked above
    e->values.modifyState = AVI_MODIFY_COMPLETE;

    const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
    r = avi_cache_NewEntryCache(lib, &e->values.pEntryCache, log, entryCounts, CS_AviSetDef::GetSizeSpec());
    if (r == 0) r = avi_status_NewAviStatus(lib, &e->head.pAviStatus);
    if (r == 0) r = avi_medium_NewMediumInfo(lib, &e->head.mediumInfo, log, mediumStatus);
    if (r == 0)
        r = avi_man_NewAviFileManager(lib, e->head.mediumInfo, fileState, log, e->head.prefix, separator,
                                      spec->origPropFileName, spec->bkupPropFileName, spec->thumbPictFileName,
                                      &e->head.pAviFileMan);
    if (r == 0) r = editor_hand_over(lib, e);
    if (r == 0) {
        r = avi_sdk_NewAVIndex(lib);
        if (r != 0) e->head.aviHandle = nullptr;
    }
    if (r == 0) r = avi_sdk_SetThumbPictFileAccessFlag(lib, 0);
    if (r == 0) r = avi_bkcache_BkupCacheOn(avi_man_GetOrigPropHandle(e->head.pAviFileMan));
    if (r != 0) {
        avi_DeleteAVIndexEditor(lib, editor);
        *editor = nullptr;
        return avi_lib_LogError(log, kAviEditModule, r, kAviEditNewAVIndexEditor, __LINE__);
    }
    e->workArray = lib != nullptr ? lib->GetEditEntryList() : nullptr;
    e->workArrayWords = lib != nullptr ? lib->GetEditEntryCount() : 0;
    avi_edit_SetState(e, kEditorIdle);
    g_blockHndl = e;
    return 0;
}

uint32_t avi_DeleteAVIndexEditor(CS_AviAcsr* lib, avi_AVIndexEditor** editor) {
    if (editor == nullptr)
        return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_INTERNAL, kAviEditDeleteAVIndexEditor, __LINE__);
    avi_AVIndexEditor* e = *editor;
    if (e == nullptr) {
        CS_AviMon::PrintError("avi_DeleteAVIndexEditor", 0);
        return 0;
    }
    avi_edit_Trace(e, kAviEditDeleteAVIndexEditor);
    // The deletion's library calls reach the editor through the owner, which holds it until
    // it is taken back below.
    editor_hand_over(lib, e);
    uint32_t result = 0;
    auto keep = [&](uint32_t r) {
        if (result == 0) result = r;
    };
    if (e->head.pAviFileMan != nullptr) {
        // An edit the index has not written, or whose backup is still to come, is lost.
        if (avi_status_IsAviStatus(e->head.pAviStatus, AVI_STATUS_OPEN) &&
            (e->values.modifyState == AVI_MODIFY_NEED_FLUSH || e->values.modifyState == AVI_MODIFY_NEED_BACKUP))
            keep(avi_edit_Fail(e, kAviEditDeleteAVIndexEditor, AVI_ERR_STATE, __LINE__));
        keep(avi_man_CloseAviFiles(e->head.pAviFileMan));
    }
    if (e->head.aviHandle != nullptr) {
        keep(avi_sdk_DeleteAVIndex(lib));
        e->head.aviHandle = nullptr;
    }
    // An MPLS file check given up half way still holds its reconstructor; the SDK finds it
    // through the editor, so it goes before the editor is taken back.
    if (e->head.rcstHandle != nullptr) {
        avi_sdk_DeleteReconstructor(lib);
        e->head.rcstHandle = nullptr;
    }
    editor_take_back(lib, e);
    if (e->head.pAviFileMan != nullptr) keep(avi_man_DeleteAviFileManager(lib, &e->head.pAviFileMan));
    if (e->head.mediumInfo != nullptr) keep(avi_medium_DeleteMediumInfo(lib, &e->head.mediumInfo));
    if (e->head.pAviStatus != nullptr) keep(avi_status_DeleteAviStatus(lib, &e->head.pAviStatus));
    if (e->values.pEntryCache != nullptr) keep(avi_cache_DeleteEntryCache(lib, &e->values.pEntryCache));
    keep(avi_lib_Free(lib, e));
    *editor = nullptr;
    g_blockHndl = nullptr;
    return result;
}

// ---- the editor as a whole ----------------------------------------------------------------

uint32_t avi_edit_SetMediumStatus(avi_AVIndexEditor* editor, uint32_t status) {
    if (editor == nullptr) return AVI_ERR_NULL_HANDLE;
    return avi_medium_SetState(editor->head.mediumInfo, status);
}

uint32_t avi_edit_GetAviStatus(avi_AVIndexEditor* editor, uint32_t* status, uint32_t* restore) {
    if (editor == nullptr) return AVI_ERR_NULL_HANDLE;
    return avi_status_GetAviStatus(editor->head.pAviStatus, status, restore);
}

uint32_t avi_edit_CheckPropFiles(avi_AVIndexEditor* editor, uint32_t* valid) {
    return avi_edit_ArePropFilesValid(editor, valid);
}
