// The SDK's call frame: the handles of an owner's active engine, the owner's library lock
// and the conversion of library statuses into SDK codes.
#include "avindex/sdk/avi_sdk_frame.h"

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_handle_head.h"
#include "avindex/port/avi_dsc_mon.h"

namespace {

void avi_sdk_frame_print(const char* name, const char* text) {
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelError) != 0)
        AviDscMon::Print(AviDscMon::kPrefixNone, 1, "[avi_qmf_wrapper][%s]:Error:%s\n", name, text);
}

uint32_t avi_sdk_frame_pop(qmf_AviFile* file) { return file != nullptr ? qmf_avi_PopAviIOError(file) : 0; }

// The head of the active engine: the editor first, then the repairer, then the agent. Each
// engine begins with the common head (avi_handle_head.h), so the frame reads its handles
// there whichever it is.
avi_HandleHead* avi_sdk_ActiveHead(const CS_AviAcsr* owner) {
    avi_SdkEngines e = avi_sdk_GetEngines(owner);
    if (e.editor != nullptr) return reinterpret_cast<avi_HandleHead*>(e.editor);
    if (e.repairer != nullptr) return reinterpret_cast<avi_HandleHead*>(e.repairer);
    if (e.agent != nullptr) return reinterpret_cast<avi_HandleHead*>(e.agent);
    return nullptr;
}

}  // namespace

uint32_t avi_sdk_SetEngines(CS_AviAcsr* owner, const avi_SdkEngines* engines) {
    if (owner == nullptr) return AVI_LIB_ERR_ARGUMENT;
    const avi_SdkEngines none;
    const avi_SdkEngines& e = engines != nullptr ? *engines : none;
    owner->SetEngines(e.editor, e.repairer, e.agent);
    return 0;
}

avi_SdkEngines avi_sdk_GetEngines(const CS_AviAcsr* owner) {
    avi_SdkEngines engines;
    if (owner == nullptr) return engines;
    engines.editor = static_cast<avi_AVIndexEditor*>(owner->GetEditorEngine());
    engines.repairer = static_cast<avi_AVIndexRepairer*>(owner->GetRepairerEngine());
    engines.agent = static_cast<avi_AVIndexAgent*>(owner->GetAgentEngine());
    return engines;
}

qmf_AviIndex* GetAviHandle(CS_AviAcsr* owner) {
    avi_HandleHead* head = avi_sdk_ActiveHead(owner);
    return head != nullptr ? head->aviHandle : nullptr;
}

qmf_AviIndex** GetAviHandleAddr(CS_AviAcsr* owner) {
    if (avi_HandleHead* head = avi_sdk_ActiveHead(owner)) return &head->aviHandle;
    avi_sdk_frame_print("GetAviHandleAddr", "!!! NULL !!!");
    return nullptr;
}

void* GetRcstHandle(CS_AviAcsr* owner) {
    if (avi_HandleHead* head = avi_sdk_ActiveHead(owner)) return head->rcstHandle;
    avi_sdk_frame_print("GetRcstHandle", "fail");
    return nullptr;
}

void** GetRcstHandleAddr(CS_AviAcsr* owner) {
    if (avi_HandleHead* head = avi_sdk_ActiveHead(owner)) return reinterpret_cast<void**>(&head->rcstHandle);
    avi_sdk_frame_print("GetRcstHandleAddr", "fail");
    return nullptr;
}

avi_AviFileManager* avi_sdk_GetFileManager(CS_AviAcsr* owner) {
    avi_HandleHead* head = avi_sdk_ActiveHead(owner);
    return head != nullptr ? head->pAviFileMan : nullptr;
}

// Stdio first, then memory; released in the same order.
void avi_sdk_Lock(CS_AviAcsr* owner) {
    qmf_AviThreadId thread = qmf_avi_GetThreadId();
    qmf_avi_stdio_Lock(owner, thread);
    qmf_avi_stdlib_Lock(owner, thread);
}

void avi_sdk_Unlock(CS_AviAcsr* owner) {
    qmf_avi_stdio_Unlock(owner);
    qmf_avi_stdlib_Unlock(owner);
}

uint32_t avi_sdk_ConvQmfStatus(uint32_t status) {
    if (status >= 1 && status <= 13) return 0x8000 + status;
    if (status == 17) return 0x800E;
    if (status >= 0x4000 && status <= 0x400D) return 0x800F + (status - 0x4000);
    if (status >= 0x4101 && status <= 0x4103) return 0x801D + (status - 0x4101);
    switch (status) {
        case 0x4F01: return 0x8020;
        case 0x4F02: return 0x8021;
        case 0x4FFF: return 0x8022;
        case 0x5000: return 0x8023;
        case 0x5001: return 0x8024;
        case 0x5002: return 0x8025;
        case 0xF000: return 0x8026;
        case 0xF001: return 0x8027;
        default: return 0x8028;
    }
}

// A status 2 is the file port's failure: the pending errors of the engine's three files
// and of the calling thread are all popped, the first set one is the result.
void avi_sdk_ConvertError(CS_AviAcsr* owner, uint32_t status, uint32_t* code) {
    if (status == 0 || code == nullptr) return;
    if (status != QMF_AVI_ERR_IO) {
        *code = avi_sdk_ConvQmfStatus(status);
        return;
    }
    if (owner == nullptr) return;
    uint32_t errors[4] = {};
    if (avi_AviFileManager* manager = avi_sdk_GetFileManager(owner)) {
        errors[0] = avi_sdk_frame_pop(avi_man_GetOrigPropHandle(manager));
        errors[1] = avi_sdk_frame_pop(avi_man_GetBkupPropHandle(manager));
        errors[2] = avi_sdk_frame_pop(avi_man_GetThumPictHandle(manager));
    }
    errors[3] = qmf_avi_PopAviIOError(nullptr);
    uint32_t result = 0;
    for (uint32_t e : errors)
        if (result == 0) result = e;
    *code = result;
}
