// The repairer object: its creation for a repair or a repair start, its deletion with
// everything it owns, its small accessors, its state gate and its status dump
// ("AVIndex Restorator").
#include "avindex/agent/avi_repairer.h"

#include <cstdio>
#include <cstring>

#include "avindex/port/avi_port_services.h"
#include "avindex/port/avi_dump_line.h"
#include "avindex/port/avi_dsc_mon.h"

namespace {

enum : uint32_t { kAviRepairFnNew = 0, kAviRepairFnDelete = 1 };

void avi_repair_call(CS_AviLog* log, uint32_t function) {
    if (log != nullptr) log->LogFuncCall(kAviRepairModule, function);
}

// The SDK's wrappers find the index object and the reconstructor of the owner's repairer:
// the repairer is handed to their frame beside the owner's other engines as soon as it is
// made (its reconstructor is made through the frame), and taken back when it goes.
uint32_t avi_repair_hand_over(CS_AviAcsr* owner, avi_AVIndexRepairer* repairer) {
    avi_SdkEngines engines = avi_sdk_GetEngines(owner);
    engines.repairer = repairer;
    return avi_sdk_SetEngines(owner, &engines);
}

void avi_repair_take_back(CS_AviAcsr* owner, avi_AVIndexRepairer* repairer) {
    avi_SdkEngines engines = avi_sdk_GetEngines(owner);
    if (engines.repairer != repairer) return;
    engines.repairer = nullptr;
    avi_sdk_SetEngines(owner, &engines);
}

// The first steps of both creations: the arguments checked, the block allocated and
// initialised, the objects it owns created. On a failure the partial repairer is deleted.
uint32_t avi_repair_make(CS_AviAcsr* owner, CS_AviFileState* fileState, CS_AviSetDef* setDef, uint32_t blockAccess,
                         const uint8_t contentSupport[6], const char* prefix, char separator, CS_AviLog* log,
                         avi_AVIndexRepairer** out) {
    if (out == nullptr) return avi_lib_LogError(nullptr, kAviRepairModule, AVI_LIB_ERR_ARGUMENT, kAviRepairFnNew, __LINE__);
    avi_repair_call(log, kAviRepairFnNew);
    if (setDef == nullptr)
        return avi_lib_LogError(nullptr, kAviRepairModule, AVI_LIB_ERR_ARGUMENT, kAviRepairFnNew, __LINE__);
    qmf_avi_stdlib_MemoryCheckPoint("avi_NewAVIndexRepairer Start");
    *out = nullptr;
    avi_lib_ClearMemoryError(owner);
    avi_io_InitAviIOError(owner);
    void* block = nullptr;
    uint32_t r = avi_lib_Calloc(owner, sizeof(avi_AVIndexRepairer), &block);
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelValues) != 0) {
        char text[96];
        std::snprintf(text, sizeof text, "[avi_repair_base][%s]:%s = 0x%lX\n", "avi_NewAVIndexRepairer",
                      "avi_lib_Calloc(repairer)", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(block)));
        AviDscMon::Print(AviDscMon::kPrefixNone, 0, "%s", text);
    }
    if (r != 0) {
        qmf_avi_stdlib_MemoryCheckPoint("avi_NewAVIndexRepairer End");
        return r;
    }
    avi_AVIndexRepairer* repairer = static_cast<avi_AVIndexRepairer*>(block);
    repairer->fileState = fileState;
    *out = repairer;
    repairer->owner = owner;
    avi_repair_Init(repairer, setDef, contentSupport, prefix, separator, log);
    r = owner != nullptr ? avi_repair_hand_over(owner, repairer) : 0;
    if (r == 0) r = avi_cache_NewEntryCache(owner, &repairer->entryCache, log, nullptr, setDef->GetSizeSpecForCheck());
    if (r == 0) r = avi_status_NewAviStatus(owner, &repairer->status);
    if (r == 0) r = avi_medium_NewMediumInfo(owner, &repairer->mediumInfo, log, blockAccess);
    if (r == 0)
        r = avi_man_NewAviFileManager(owner, repairer->mediumInfo, fileState, log, repairer->prefix, separator,
                                      CS_AviSetDef::GetSetSpec()->origPropFileName,
                                      CS_AviSetDef::GetSetSpec()->bkupPropFileName,
                                      CS_AviSetDef::GetSetSpec()->thumbPictFileName, &repairer->fileManager);
    if (r != 0) {
        avi_DeleteAVIndexRepairer(owner, out);
        *out = nullptr;
        qmf_avi_stdlib_MemoryCheckPoint("avi_NewAVIndexRepairer End");
    }
    return r;
}

// The states each function may run in; a function not listed runs in every state.
struct AviRepairGate {
    uint32_t functions[2];
    uint32_t states[4];
};
constexpr AviRepairGate kAviRepairGates[] = {
    {{4, 21}, {1}},           {{27}, {9}},           {{28, 29}, {11}},       {{30}, {12}},
    {{31, 32}, {13}},         {{36, 37}, {15, 28, 41}}, {{39, 41}, {13, 17}}, {{40}, {26, 30, 39, 43}},
    {{42}, {30}},             {{43}, {43}},          {{44}, {17, 30, 43}},   {{50}, {2, 3}},
    {{80, 81}, {6, 21, 34}},  {{83, 84}, {23, 36}},  {{85}, {7}},            {{86, 87}, {8}},
    {{88}, {4, 19, 32}},      {{90, 91}, {26, 39}},
};

// By content type 0 DCF, 1 MPEG-2 PS, 2 AVCHD (0: none).
struct AviRepairKindGate {
    uint32_t function;
    uint32_t states[3][3];
};
constexpr AviRepairKindGate kAviRepairKindGates[] = {
    {35, {{37, 40, 42}, {24, 27, 29}, {14, 16}}},
    {38, {{40, 42, 44}, {27, 29, 31}, {14, 16, 18}}},
    {79, {{33}, {20}, {5}}},
    {82, {{35}, {22}, {}}},
    {89, {{37}, {24}, {}}},
};

bool avi_repair_in(uint32_t state, const uint32_t* states, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        if (states[i] != 0 && states[i] == state) return true;
    return false;
}

}  // namespace

void avi_repair_Init(avi_AVIndexRepairer* repairer, CS_AviSetDef* setDef, const uint8_t contentSupport[6],
                     const char* prefix, char separator, CS_AviLog* log) {
    if (repairer == nullptr) return;
    repairer->setDef = setDef;
    if (contentSupport != nullptr) std::memcpy(repairer->contentSupport, contentSupport, 6);
    std::memset(repairer->prefix, 0, sizeof repairer->prefix);
    if (prefix != nullptr) std::strncpy(repairer->prefix, prefix, sizeof repairer->prefix - 1);
    repairer->log = log;
    repairer->removalContentType = 7;
    repairer->separator = separator;
    repairer->modificationTimeZone = 0;
    repairer->index = nullptr;
    repairer->reconstructor = nullptr;
    repairer->mediumInfo = nullptr;
    repairer->status = nullptr;
    repairer->fileManager = nullptr;
    repairer->defaultTimeZone = 0;
    repairer->headerValue = 0;
    repairer->thumbFileNumber = 0;
    repairer->entryCache = nullptr;
    repairer->modificationState = 0;
    repairer->modificationTimeSet = 0;
    repairer->modificationTime = 0;
}

uint32_t avi_NewAVIndexRepairer(CS_AviAcsr* owner, CS_AviFileState* fileState, CS_AviSetDef* setDef,
                                uint32_t blockAccess, const uint8_t contentSupport[6], const char* prefix,
                                char separator, CS_AviLog* log, avi_AVIndexRepairer** out) {
    uint32_t r = avi_repair_make(owner, fileState, setDef, blockAccess, contentSupport, prefix, separator, log, out);
    if (r != 0 || *out == nullptr) return r;
    avi_bkcache_BkupCacheOff(avi_man_GetOrigPropHandle((*out)->fileManager));
    avi_status_SetAviStatus((*out)->status, 1, 0);
    qmf_avi_stdlib_MemoryCheckPoint("avi_NewAVIndexRepairer End");
    return 0;
}

uint32_t avi_NewAVIndexRepairerForRescue(CS_AviAcsr* owner, CS_AviFileState* fileState, CS_AviSetDef* setDef,
                                         uint32_t blockAccess, const uint8_t contentSupport[6], const char* prefix,
                                         char separator, CS_AviLog* log, uint32_t repairType,
                                         avi_AVIndexRepairer** out) {
    uint32_t r = avi_repair_make(owner, fileState, setDef, blockAccess, contentSupport, prefix, separator, log, out);
    if (r != 0 || *out == nullptr) return r;
    avi_AVIndexRepairer* repairer = *out;
    // repair type: reconstructor type (0 none) and the state the repair starts in
    static constexpr uint32_t kRcst[5] = {0, 0, 1, 3, 5};
    static constexpr uint32_t kState[5] = {1, 2, 4, 19, 32};
    const uint32_t rcst = repairType < 5 ? kRcst[repairType] : 0;
    const uint32_t state = repairType < 5 ? kState[repairType] : 0;
    if (rcst != 0) {
        // The reconstructor walks the medium's folders from a root that ends with the separator.
        char root[sizeof repairer->prefix + 1];
        std::snprintf(root, sizeof root, "%s%c", repairer->prefix, separator);
        r = avi_sdk_NewReconstructor(static_cast<uint16_t>(setDef->GetOwnerId()), setDef->GetManagedContCateFlags(),
                                     separator, root, rcst, owner);
        if (r != 0) {
            avi_DeleteAVIndexRepairer(owner, out);
            *out = nullptr;
            qmf_avi_stdlib_MemoryCheckPoint("avi_NewAVIndexRepairer End");
            return r;
        }
    }
    repairer->watchedSlotFlag[0] = repairer->watchedSlotFlag[1] = 0;
    repairer->watchedSlotEntry[0] = repairer->watchedSlotEntry[1] = 0;
    repairer->removeListLength = repairer->removeListPosition = 0;
    avi_bkcache_BkupCacheOff(avi_man_GetOrigPropHandle((*out)->fileManager));
    avi_status_SetAviStatus(repairer->status, 1, 0);
    repairer->state = state;
    qmf_avi_stdlib_MemoryCheckPoint("avi_NewAVIndexRepairer End");
    return 0;
}

// Goes on past a failing step and returns the first failure.
// The three files closed; an open index has its values reset and is deleted. The first
// failure of the three steps.
uint32_t avi_repair_CloseIndex(avi_AVIndexRepairer* repairer) {
    if (repairer == nullptr) return AVI_SDK_ERR_INTERNAL;
    uint32_t first = repairer->fileManager != nullptr ? avi_man_CloseAviFiles(repairer->fileManager) : 0;
    if (repairer->index != nullptr) {
        uint32_t r = avi_repair_ResetIndexValues(repairer);
        if (first == 0) first = r;
        r = avi_sdk_DeleteAVIndex(repairer->owner);
        if (first == 0) first = r;
        repairer->index = nullptr;
    }
    return first;
}

uint32_t avi_DeleteAVIndexRepairer(CS_AviAcsr* owner, avi_AVIndexRepairer** repairer) {
    if (repairer == nullptr)
        return avi_lib_LogError(nullptr, kAviRepairModule, AVI_LIB_ERR_ARGUMENT, kAviRepairFnDelete, __LINE__);
    if (*repairer == nullptr) {
        CS_AviMon::PrintError("avi_DeleteAVIndexRepairer", 0);
        return 0;
    }
    avi_AVIndexRepairer* r = *repairer;
    avi_repair_call(r->log, kAviRepairFnDelete);
    qmf_avi_stdlib_MemoryCheckPoint("avi_DeleteAVIndexRepairer Start");
    // The deletion's library calls reach the repairer through the owner until it is taken back.
    if (owner != nullptr) avi_repair_hand_over(owner, r);
    uint32_t first = 0;
    auto keep = [&first](uint32_t result) {
        if (first == 0) first = result;
    };
    keep(avi_repair_CloseIndex(r));
    if (owner != nullptr) avi_sdk_DeleteReconstructor(owner);
    if (r->fileManager != nullptr) keep(avi_man_DeleteAviFileManager(owner, &r->fileManager));
    if (r->mediumInfo != nullptr) keep(avi_medium_DeleteMediumInfo(owner, &r->mediumInfo));
    if (r->status != nullptr) keep(avi_status_DeleteAviStatus(owner, &r->status));
    if (r->entryCache != nullptr) {
        keep(avi_cache_DeleteEntryCache(owner, &r->entryCache));
        r->entryCache = nullptr;
    }
    if (owner != nullptr) avi_repair_take_back(owner, r);
    avi_lib_Free(owner, r);
    *repairer = nullptr;
    qmf_avi_stdlib_MemoryCheckPoint("avi_DeleteAVIndexRepairer End");
    return first;
}

uint32_t avi_repair_PrintStatus(avi_AVIndexRepairer* repairer) {
    if (repairer == nullptr) return 0;
    avi_mon_DumpLine("---------------------------\n");
    avi_mon_DumpLine("AVIndex Restorator\n");
    avi_mon_DumpLine("---------------------------\n");
    avi_mon_DumpLine("   prefix : %s\n", repairer->prefix);
    avi_mon_DumpLine("   separator : %c\n", repairer->separator);
    avi_mon_DumpLine(repairer->index != nullptr ? "   qmf AVIndex Object : Exist\n"
                                               : "   qmf AVIndex Object : Not Exist\n");
    avi_mon_DumpLine(repairer->reconstructor != nullptr ? "   qmf Reconstructor Object : Exist\n"
                                                       : "   qmf Reconstructor Object : Not Exist\n");
    avi_medium_PrintMediumInfo(repairer->mediumInfo);
    if (repairer->status != nullptr) avi_status_DumpAviStatus(repairer->status);
    if (repairer->fileManager != nullptr) avi_man_DumpAviFileManager(repairer->fileManager);
    avi_mon_DumpLine("   default time zone offset : %04lX\n",
                    static_cast<unsigned long>(static_cast<uint16_t>(repairer->defaultTimeZone)));
    avi_mon_DumpLine("   avindex modification time : %s\n", repairer->modificationState == 0   ? "Modify Complete"
                                                            : repairer->modificationState == 1 ? "Need Flush"
                                                                                               : "Need Backup");
    avi_mon_DumpLine("   avindex modification time : %08lX\n", static_cast<unsigned long>(repairer->modificationTime));
    avi_mon_DumpLine("   avindex modification time zone offset : %08ld\n",
                    static_cast<long>(repairer->modificationTimeZone));
    return repairer->entryCache != nullptr ? avi_cache_DumpEntryCache(repairer->entryCache) : 0;
}

avi_AviFileManager* avi_repair_GetFileManager(avi_AVIndexRepairer* repairer) {
    return repairer != nullptr ? repairer->fileManager : nullptr;
}
qmf_AviIndex* avi_repair_GetAviHandle(avi_AVIndexRepairer* repairer) {
    return repairer != nullptr ? repairer->index : nullptr;
}
qmf_AviIndex** avi_repair_GetAviHandleAddr(avi_AVIndexRepairer* repairer) {
    return repairer != nullptr ? &repairer->index : nullptr;
}
void* avi_repair_GetRcstHandle(avi_AVIndexRepairer* repairer) {
    return repairer != nullptr ? repairer->reconstructor : nullptr;
}
void** avi_repair_GetRcstHandleAddr(avi_AVIndexRepairer* repairer) {
    return repairer != nullptr ? &repairer->reconstructor : nullptr;
}
qmf_AviFile* avi_repair_GetOrigPropFileHandle(avi_AVIndexRepairer* repairer) {
    return repairer != nullptr ? avi_man_GetOrigPropHandle(repairer->fileManager) : nullptr;
}

avi_AVIndexRepairer* avi_repair_SetModificationTime(avi_AVIndexRepairer* repairer, uint32_t time, int16_t zone) {
    if (repairer == nullptr) return nullptr;
    repairer->modificationTime = time;
    repairer->modificationTimeZone = zone;
    repairer->modificationTimeSet = 1;
    repairer->modificationState = 1;
    return repairer;
}

avi_AVIndexRepairer* avi_repair_SetModified(avi_AVIndexRepairer* repairer) {
    if (repairer == nullptr) return nullptr;
    repairer->modificationTimeSet = 0;
    repairer->modificationState = 1;
    return repairer;
}

avi_AVIndexRepairer* avi_repair_SetState(avi_AVIndexRepairer* repairer, uint32_t state) {
    if (repairer != nullptr) repairer->state = state;
    return repairer;
}

void avi_repair_GetState(const avi_AVIndexRepairer* repairer, uint32_t* state) {
    if (state != nullptr) *state = repairer != nullptr ? repairer->state : 0;
}

uint32_t avi_repair_IsPlayListKind(uint32_t value) { return value == 1 || value == 2 ? 1 : 0; }
uint32_t avi_repair_IsPlayListType(uint32_t value) { return avi_repair_IsPlayListKind(value); }

uint32_t avi_repair_CheckState(avi_AVIndexRepairer* repairer, uint32_t function) {
    if (repairer == nullptr) return AVI_LIB_ERR_NO_OBJECT;
    for (const auto& gate : kAviRepairGates)
        if (gate.functions[0] == function || (gate.functions[1] != 0 && gate.functions[1] == function))
            return avi_repair_in(repairer->state, gate.states, 4) ? 0 : AVI_LIB_ERR_STATE;
    return 0;
}

uint32_t avi_repair_Enter(avi_AVIndexRepairer* repairer, uint32_t function, uint32_t gate) {
    if (repairer == nullptr) return avi_lib_LogError(nullptr, kAviRepairModule, AVI_ERR_NULL_HANDLE, function, __LINE__);
    if (repairer->log != nullptr) repairer->log->LogFuncCall(kAviRepairModule, function);
    if (gate == 0) return 0;
    const uint32_t r = avi_repair_CheckState(repairer, gate);
    return r != 0 ? avi_lib_LogError(repairer->log, kAviRepairModule, r, function, __LINE__) : 0;
}

uint32_t avi_repair_CheckStateByKind(avi_AVIndexRepairer* repairer, uint32_t function, uint32_t contentType) {
    if (repairer == nullptr) return AVI_LIB_ERR_NO_OBJECT;
    for (const auto& gate : kAviRepairKindGates) {
        if (gate.function != function) continue;
        if (contentType > 2) return AVI_LIB_ERR_STATE;
        return avi_repair_in(repairer->state, gate.states[contentType], 3) ? 0 : AVI_LIB_ERR_STATE;
    }
    return 0;
}
