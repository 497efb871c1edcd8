// The SDK wrappers over the reconstructor: its creation and release on the owner's active
// engine, its two mode changes, and each step of the check and of the repair forwarded to
// the reconstructor under the owner's lock; the reconstructor itself keeps the order of
// the steps. The registrations repack the caller's extension information into the form
// the reconstructor stores.
#include <cstring>

#include "avindex/sdk/avi_sdk_frame.h"

namespace {

enum : uint32_t {
    kRcstNew = 0x813E,
    kRcstCheckMode = 0x813F,
    kRcstConsistencyMode = 0x8140,
    kRcstBeginIndexLoad = 0x8141,
    kRcstRunIndexLoad = 0x8142,
    kRcstEndIndexLoad = 0x8143,
    kRcstBeginMediumLoad = 0x8144,
    kRcstRunMediumLoad = 0x8145,
    kRcstEndMediumLoad = 0x8146,
    kRcstBeginMplsLoad = 0x8147,
    kRcstRunMplsLoad = 0x8148,
    kRcstEndMplsLoad = 0x8149,
    kRcstConsistencyTime = 0x814A,
    kRcstMplsDifference = 0x814B,
    kRcstBeginIndexClips = 0x814C,
    kRcstRunIndexClips = 0x814D,
    kRcstEndIndexClips = 0x814E,
    kRcstBeginFileClips = 0x814F,
    kRcstRunFileClips = 0x8150,
    kRcstEndFileClips = 0x8151,
    kRcstNewFileCount = 0x8152,
    kRcstRepairCounts = 0x8153,
    kRcstBeginNewFiles = 0x8154,
    kRcstRunNewFiles = 0x8155,
    kRcstEndNewFiles = 0x8156,
    kRcstBeginRemoval = 0x8157,
    kRcstRunRemoval = 0x8158,
    kRcstEndRemoval = 0x8159,
    kRcstRemovalList = 0x815A,
    kRcstBeginRegistration = 0x815B,
    kRcstNextClip = 0x815C,
    kRcstNextFilePath = 0x815D,
    kRcstRegisterClip = 0x815E,
    kRcstRegisterMovie = 0x815F,
    kRcstRegisterStill = 0x8160,
    kRcstEndRegistration = 0x8161,
};

qmf_AviRcst* rcst_of(void* handle) { return static_cast<qmf_AviRcst*>(handle); }

void rcst_checkpoint(const char* name, const char* when) {
    char text[64];
    std::strcpy(text, name);
    std::strcat(text, when);
    qmf_avi_stdlib_MemoryCheckPoint(text);
}

// A mode change: the index object of the owner's engine goes with it.
template <typename Transit>
uint32_t rcst_transit(CS_AviAcsr* owner, const char* name, uint32_t code, uint32_t line, Transit transit) {
    rcst_checkpoint(name, " Start");
    CS_AviLog::LogFuncCallDefault(kAviSdkModule, code);
    void* handle = GetRcstHandle(owner);
    qmf_AviIndex* index = GetAviHandle(owner);
    avi_sdk_Lock(owner);
    uint32_t result = avi_sdk_Fail(owner, code, transit(rcst_of(handle), index), line);
    avi_sdk_Unlock(owner);
    rcst_checkpoint(name, " End");
    return result;
}

// The caller's extension information in the block the reconstructor takes (block 201h
// with its items): at most kAviSdkRegisterItems items converted into the caller's array of
// the library's records. The block counts the items converted, so that the reconstructor
// never reads past that array.
void rcst_extension(uint8_t flag, const void* record, const void* callerItems, void* libraryItems,
                    qmf_AviRcstExt1* block) {
    std::memset(block, 0, sizeof *block);
    auto* out = static_cast<qmf_AviExt201Record*>(libraryItems);
    block->items = out;
    if (flag == 0 || record == nullptr) return;
    const auto* info = static_cast<const avi_M2psRegisterExtension*>(record);
    const auto* in = static_cast<const avi_M2psRegisterItem*>(callerItems);
    uint32_t count = info->itemCount < kAviSdkRegisterItems ? info->itemCount : kAviSdkRegisterItems;
    if (in == nullptr || out == nullptr) count = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const avi_M2psRegisterItem& c = in[i];
        qmf_AviExt201Record& l = out[i];
        for (uint32_t b = 0; b < 5; ++b) l.k0[b] = static_cast<uint8_t>(c.value40 >> (8 * (4 - b)));
        for (uint32_t v = 0; v < 4; ++v) l.k1[v] = c.values[v];
        l.k2 = 0;
        l.k3 = c.value;
        l.k4 = (c.flagA != 0 ? 0x80000000u : 0u) | (c.flagB != 0 ? 0x40000000u : 0u);
        l.k5 = c.value8;
        std::memcpy(l.k6, c.bytesA, sizeof l.k6);
        std::memcpy(l.k7, c.bytesB, sizeof l.k7);
        std::memcpy(l.k8, c.bytes3, sizeof l.k8);
        l.k9 = c.last;
    }
    std::memcpy(block->bitmap, info->blockA, sizeof block->bitmap);
    block->value = info->value;
    std::memcpy(block->bytes, info->blockB, sizeof block->bytes);
    block->itemCount = count;
}

}  // namespace

// ---- creation, release and the modes ---------------------------------------------------------

// Without an engine there is no member to receive the reconstructor: nothing is made.
uint32_t avi_sdk_NewReconstructor(uint16_t ownerId, uint32_t managedCategoryFlags, char separator,
                                  const char* rootPath, uint32_t type, CS_AviAcsr* owner) {
    qmf_avi_stdlib_MemoryCheckPoint("avi_sdk_NewReconstructor Start");
    void** member = GetRcstHandleAddr(owner);
    avi_sdk_Lock(owner);
    uint32_t status = QMF_AVI_ERR_NULL_OBJECT;
    if (member != nullptr) {
        qmf_AviRcst* made = nullptr;
        status = qmf_AviRcst_New(ownerId, managedCategoryFlags, separator, rootPath, type, &made);
        if (status == 0) *member = made;
    }
    uint32_t result = avi_sdk_Fail(owner, kRcstNew, status, __LINE__);
    avi_sdk_Unlock(owner);
    qmf_avi_stdlib_MemoryCheckPoint("avi_sdk_NewReconstructor End");
    return result;
}

// The engine's member is cleared with the release, so that a later release finds nothing.
void avi_sdk_DeleteReconstructor(CS_AviAcsr* owner) {
    qmf_avi_stdlib_MemoryCheckPoint("avi_sdk_DeleteReconstructor Start");
    void** member = GetRcstHandleAddr(owner);
    avi_sdk_Lock(owner);
    if (member != nullptr && *member != nullptr) {
        qmf_AviRcst_Delete(rcst_of(*member));
        *member = nullptr;
    }
    avi_sdk_Unlock(owner);
    qmf_avi_stdlib_MemoryCheckPoint("avi_sdk_DeleteReconstructor End");
}

uint32_t avi_sdk_TransitToCheckMode(CS_AviAcsr* owner) {
    return rcst_transit(owner, "avi_sdk_TransitToCheckMode", kRcstCheckMode, __LINE__,
                        [](qmf_AviRcst* h, qmf_AviIndex* index) { return qmf_AviRcst_TransitToCheckMode(h, index); });
}

uint32_t avi_sdk_TransitToConsistencyMode(CS_AviAcsr* owner) {
    return rcst_transit(owner, "avi_sdk_TransitToConsistencyMode", kRcstConsistencyMode, __LINE__,
                        [](qmf_AviRcst* h, qmf_AviIndex* index) {
                            return qmf_AviRcst_TransitToConsistencyMode(h, index);
                        });
}

// ---- the check: the index's side, then the medium's ------------------------------------------

uint32_t avi_sdk_BeginAviContentInfoLoad(CS_AviAcsr* owner, uint32_t contentKind, uint32_t* list) {
    return avi_sdk_OnRcst(owner, kRcstBeginIndexLoad, __LINE__, [&](void* h) {
        return qmf_AviRcst_BeginIndexListing(rcst_of(h), contentKind, list);
    });
}

uint32_t avi_sdk_RunAviContentInfoLoad(CS_AviAcsr* owner, uint32_t maximumCount, uint32_t* position) {
    return avi_sdk_OnRcst(owner, kRcstRunIndexLoad, __LINE__, [&](void* h) {
        return qmf_AviRcst_ListIndexEntries(rcst_of(h), maximumCount, position);
    });
}

uint32_t avi_sdk_EndAviContentInfoLoad(CS_AviAcsr* owner) {
    return avi_sdk_OnRcst(owner, kRcstEndIndexLoad, __LINE__,
                          [&](void* h) { return qmf_AviRcst_EndIndexListing(rcst_of(h)); });
}

uint32_t avi_sdk_BeginRealContentInfoLoad(CS_AviAcsr* owner, uint32_t contentKind) {
    return avi_sdk_OnRcst(owner, kRcstBeginMediumLoad, __LINE__, [&](void* h) {
        return qmf_AviRcst_BeginMediumScan(rcst_of(h), contentKind);
    });
}

uint32_t avi_sdk_RunRealContentInfoLoad(CS_AviAcsr* owner, uint32_t argument, uint32_t* count) {
    return avi_sdk_OnRcst(owner, kRcstRunMediumLoad, __LINE__,
                          [&](void* h) { return qmf_AviRcst_ScanMedium(rcst_of(h), argument, count); });
}

uint32_t avi_sdk_EndRealContentInfoLoad(CS_AviAcsr* owner) {
    return avi_sdk_OnRcst(owner, kRcstEndMediumLoad, __LINE__,
                          [&](void* h) { return qmf_AviRcst_EndMediumScan(rcst_of(h)); });
}

uint32_t avi_sdk_BeginRealMplsFileInfoLoad(CS_AviAcsr* owner, uint32_t count, void** records) {
    return avi_sdk_OnRcst(owner, kRcstBeginMplsLoad, __LINE__,
                          [&](void* h) { return qmf_AviRcst_BeginMplsFiles(rcst_of(h), count, records); });
}

uint32_t avi_sdk_RunRealMplsFileInfoLoad(CS_AviAcsr* owner, uint32_t maximumCount, uint32_t* position) {
    return avi_sdk_OnRcst(owner, kRcstRunMplsLoad, __LINE__, [&](void* h) {
        return qmf_AviRcst_PutMplsFiles(rcst_of(h), maximumCount, position);
    });
}

uint32_t avi_sdk_EndRealMplsFileInfoLoad(CS_AviAcsr* owner) {
    return avi_sdk_OnRcst(owner, kRcstEndMplsLoad, __LINE__,
                          [&](void* h) { return qmf_AviRcst_EndMplsFiles(rcst_of(h)); });
}

uint32_t avi_sdk_GetAviConsistencyTime(CS_AviAcsr* owner, uint32_t contentKind, uint32_t rangeA, uint32_t rangeB,
                                       uint32_t rangeC, uint32_t rangeD, uint8_t* flag, uint32_t* time) {
    uint32_t word = 0;
    uint32_t r = avi_sdk_OnRcst(owner, kRcstConsistencyTime, __LINE__, [&](void* h) {
        return qmf_AviRcst_EstimateRepairSize(rcst_of(h), contentKind, rangeA, rangeB, rangeC, rangeD, &word, time);
    });
    if (flag != nullptr) *flag = r == 0 && word == 1 ? 1 : 0;
    return r;
}

uint32_t avi_sdk_GetInconsistencyMplsFileInfo(CS_AviAcsr* owner, uint32_t* indexDiff, uint32_t* fileDiff) {
    return avi_sdk_OnRcst(owner, kRcstMplsDifference, __LINE__, [&](void* h) {
        return qmf_AviRcst_GetMplsDifference(rcst_of(h), indexDiff, fileDiff);
    });
}

uint32_t avi_sdk_GetInconsistencyRealContentCount(CS_AviAcsr* owner, uint32_t contentKind, uint32_t* value,
                                                  uint32_t* count) {
    return avi_sdk_OnRcst(owner, kRcstNewFileCount, __LINE__, [&](void* h) {
        return qmf_AviRcst_GetNewFileCount(rcst_of(h), contentKind, value, count);
    });
}

// The names the agent's and the editor's play-list checks give the same steps.
uint32_t avi_sdk_StartMplsCheck(CS_AviAcsr* owner, uint32_t kind, uint32_t* count) {
    return avi_sdk_BeginAviContentInfoLoad(owner, kind, count);
}
uint32_t avi_sdk_ExecMplsCheck(CS_AviAcsr* owner, uint32_t maxItems, uint32_t* done) {
    return avi_sdk_RunAviContentInfoLoad(owner, maxItems, done);
}
uint32_t avi_sdk_EndMplsCheck(CS_AviAcsr* owner) { return avi_sdk_EndAviContentInfoLoad(owner); }
uint32_t avi_sdk_StartRealMplsCheck(CS_AviAcsr* owner, uint32_t count, void** record) {
    return avi_sdk_BeginRealMplsFileInfoLoad(owner, count, record);
}
uint32_t avi_sdk_ExecRealMplsCheck(CS_AviAcsr* owner, uint32_t maxItems, uint32_t* done) {
    return avi_sdk_RunRealMplsFileInfoLoad(owner, maxItems, done);
}
uint32_t avi_sdk_EndRealMplsCheck(CS_AviAcsr* owner) { return avi_sdk_EndRealMplsFileInfoLoad(owner); }
uint32_t avi_sdk_GetMplsCheckResult(CS_AviAcsr* owner, uint32_t* indexDiff, uint32_t* fileDiff) {
    return avi_sdk_GetInconsistencyMplsFileInfo(owner, indexDiff, fileDiff);
}

// ---- the comparison in consistency mode --------------------------------------------------------

uint32_t avi_sdk_BeginInconsistencyAviAvcHdContentInfoLoad(CS_AviAcsr* owner, uint32_t* count) {
    return avi_sdk_OnRcst(owner, kRcstBeginIndexClips, __LINE__,
                          [&](void* h) { return qmf_AviRcst_BeginIndexClips(rcst_of(h), count); });
}

uint32_t avi_sdk_RunInconsistencyAviAvcHdContentInfoLoad(CS_AviAcsr* owner, uint32_t maximumCount,
                                                         uint32_t* position) {
    return avi_sdk_OnRcst(owner, kRcstRunIndexClips, __LINE__, [&](void* h) {
        return qmf_AviRcst_CollectIndexClips(rcst_of(h), maximumCount, position);
    });
}

uint32_t avi_sdk_EndInconsistencyAviAvcHdContentInfoLoad(CS_AviAcsr* owner) {
    return avi_sdk_OnRcst(owner, kRcstEndIndexClips, __LINE__,
                          [&](void* h) { return qmf_AviRcst_EndIndexClips(rcst_of(h)); });
}

uint32_t avi_sdk_BeginInconsistencyRealAvcHdContentInfoLoad(CS_AviAcsr* owner, uint32_t* count) {
    return avi_sdk_OnRcst(owner, kRcstBeginFileClips, __LINE__,
                          [&](void* h) { return qmf_AviRcst_BeginFileClips(rcst_of(h), count); });
}

// A clip of the medium by its recording time and duration; the file reference, the
// modification time and the profile are the caller's, the comparison takes none of them.
uint32_t avi_sdk_RunInconsistencyRealAvcHdContentInfoLoad(CS_AviAcsr* owner, const void*, uint32_t creationTime,
                                                          uint32_t modificationTime, uint32_t value, const void*) {
    return avi_sdk_OnRcst(owner, kRcstRunFileClips, __LINE__, [&](void* h) {
        return qmf_AviRcst_PutFileClip(rcst_of(h), 0, creationTime, modificationTime, value);
    });
}

uint32_t avi_sdk_EndInconsistencyRealAvcHdContentInfoLoad(CS_AviAcsr* owner) {
    return avi_sdk_OnRcst(owner, kRcstEndFileClips, __LINE__,
                          [&](void* h) { return qmf_AviRcst_EndFileClips(rcst_of(h)); });
}

uint32_t avi_sdk_GetNextInconsistencyRegAvcHdContentId(CS_AviAcsr* owner, uint32_t* valueA, uint32_t* valueB,
                                                       uint32_t* valueC) {
    return avi_sdk_OnRcst(owner, kRcstNextClip, __LINE__, [&](void* h) {
        return qmf_AviRcst_GetNextFileClip(rcst_of(h), valueA, valueB, valueC);
    });
}

uint32_t avi_sdk_BeginInconsistencyRealContentInfoLoad(CS_AviAcsr* owner, uint32_t contentKind, uint32_t* count) {
    return avi_sdk_OnRcst(owner, kRcstBeginNewFiles, __LINE__, [&](void* h) {
        return qmf_AviRcst_BeginNewFileOrder(rcst_of(h), contentKind, count);
    });
}

uint32_t avi_sdk_RunInconsistencyRealContentInfoLoad(CS_AviAcsr* owner, uint32_t registerFlag, int16_t timeZoneField,
                                                     uint32_t timeSeconds) {
    const uint32_t zone = static_cast<uint16_t>(timeZoneField);
    return avi_sdk_OnRcst(owner, kRcstRunNewFiles, __LINE__, [&](void* h) {
        return qmf_AviRcst_PutNewFileOrder(rcst_of(h), registerFlag, zone, timeSeconds);
    });
}

uint32_t avi_sdk_EndInconsistencyRealContentInfoLoad(CS_AviAcsr* owner) {
    return avi_sdk_OnRcst(owner, kRcstEndNewFiles, __LINE__,
                          [&](void* h) { return qmf_AviRcst_EndNewFileOrder(rcst_of(h)); });
}

// The reconstructor writes at most bufferLength bytes, the NUL among them, and none of a
// path that does not fit.
uint32_t avi_sdk_GetNextInconsistencyRegFilePath(CS_AviAcsr* owner, uint32_t bufferLength, char* pathBuffer) {
    return avi_sdk_OnRcst(owner, kRcstNextFilePath, __LINE__, [&](void* h) {
        return qmf_AviRcst_GetNewFilePath(rcst_of(h), bufferLength, pathBuffer);
    });
}

uint32_t avi_sdk_GetInconsistencyContentInfo(CS_AviAcsr* owner, uint32_t contentKind, uint32_t* listPointer,
                                             uint32_t* count) {
    return avi_sdk_OnRcst(owner, kRcstRepairCounts, __LINE__, [&](void* h) {
        return qmf_AviRcst_GetRepairCounts(rcst_of(h), contentKind, listPointer, count);
    });
}

// ---- the repair: removal, then registration ----------------------------------------------------

uint32_t avi_sdk_BeginInconsistencyRegRemove(CS_AviAcsr* owner, uint32_t contentKind, uint32_t* count) {
    return avi_sdk_OnRcst(owner, kRcstBeginRemoval, __LINE__,
                          [&](void* h) { return qmf_AviRcst_BeginDeletion(rcst_of(h), contentKind, count); });
}

uint32_t avi_sdk_GetInconsistencyRegRemoveList(CS_AviAcsr* owner, uint32_t startIndex, uint32_t count,
                                               uint32_t* valueArray) {
    return avi_sdk_OnRcst(owner, kRcstRemovalList, __LINE__, [&](void* h) {
        return qmf_AviRcst_GetDeletionList(rcst_of(h), startIndex, count, valueArray);
    });
}

uint32_t avi_sdk_RunInconsistencyRegRemove(CS_AviAcsr* owner, uint32_t maximumCount, uint32_t* doneCount) {
    return avi_sdk_OnRcst(owner, kRcstRunRemoval, __LINE__, [&](void* h) {
        return qmf_AviRcst_DeleteEntries(rcst_of(h), maximumCount, doneCount);
    });
}

uint32_t avi_sdk_EndInconsistencyRegRemove(CS_AviAcsr* owner) {
    return avi_sdk_OnRcst(owner, kRcstEndRemoval, __LINE__,
                          [&](void* h) { return qmf_AviRcst_EndDeletion(rcst_of(h)); });
}

uint32_t avi_sdk_BeginInconsistencyRegister(CS_AviAcsr* owner, uint32_t contentKind, uint32_t* count) {
    return avi_sdk_OnRcst(owner, kRcstBeginRegistration, __LINE__, [&](void* h) {
        return qmf_AviRcst_BeginRegistration(rcst_of(h), contentKind, count);
    });
}

namespace {

// A registration's profile in the reconstructor's stored form: the repairer builds it as the
// record registry's record (its words in the host's order), the reconstructor compares and
// stores the 96 bytes big-endian, as the index keeps them. Handed over as they were, every
// word but the two byte groups would reach the index turned round (a 1440 x 1080 picture
// read back as no size at all).
class RcstProfileBytes {
public:
    explicit RcstProfileBytes(const void* record) : m_given(record != nullptr) {
        if (!m_given) return;
        qmf_AviRegistryRecord r{};
        std::memcpy(&r, record, sizeof r);
        uint8_t* at = m_bytes;
        auto word = [&at](uint32_t w) {
            for (int shift = 24; shift >= 0; shift -= 8) *at++ = static_cast<uint8_t>(w >> shift);
        };
        for (uint32_t w : r.head) word(w);
        std::memcpy(at, r.bytesA, sizeof r.bytesA), at += sizeof r.bytesA;
        for (uint32_t w : r.middle) word(w);
        std::memcpy(at, r.bytesB, sizeof r.bytesB), at += sizeof r.bytesB;
        for (uint32_t w : r.tail) word(w);
    }
    const uint8_t* get() const { return m_given ? m_bytes : nullptr; }

private:
    static_assert(sizeof(qmf_AviRegistryRecord) == 96, "a profile is 96 bytes");
    bool m_given;
    uint8_t m_bytes[sizeof(qmf_AviRegistryRecord)] = {};
};

}  // namespace

uint32_t avi_sdk_RunInconsistencyDcfRegister(CS_AviAcsr* owner, const char* path, int16_t timeZoneField,
                                             uint32_t creationTime, uint32_t modificationTime,
                                             const void* profileRecord, uint8_t value, uint32_t value2,
                                             void* pointerValue, uint8_t gpsFlag, const void* gpsRecordLibraryS) {
    const RcstProfileBytes profile(profileRecord);
    return avi_sdk_OnRcst(owner, kRcstRegisterStill, __LINE__, [&](void* h) {
        return qmf_AviRcst_RegisterStill(rcst_of(h), path, timeZoneField, creationTime, modificationTime,
                                         profile.get(), value, value2,
                                         pointerValue, gpsFlag, gpsRecordLibraryS);
    });
}

uint32_t avi_sdk_RunInconsistencyM2psRegister(CS_AviAcsr* owner, const void* file, int16_t timeZoneField,
                                              uint32_t creationTime, uint32_t modificationTime, uint32_t value,
                                              const void* profileRecord, uint8_t value8, uint32_t value2,
                                              void* pointerValue, uint8_t extensionFlag, const void* extensionRecord,
                                              const void* callerItems, void* libraryItems, uint8_t gpsFlag,
                                              const void* gpsRecord, uint8_t additionalFlag,
                                              const void* additionalRecord) {
    qmf_AviRcstExt1 block{};
    rcst_extension(extensionFlag, extensionRecord, callerItems, libraryItems, &block);
    const RcstProfileBytes profile(profileRecord);
    return avi_sdk_OnRcst(owner, kRcstRegisterMovie, __LINE__, [&](void* h) {
        return qmf_AviRcst_RegisterMovie(rcst_of(h), file, timeZoneField, creationTime, modificationTime, value,
                                         profile.get(), value8, value2,
                                         pointerValue, extensionFlag, &block, gpsFlag, gpsRecord,
                                         additionalFlag, additionalRecord);
    });
}

uint32_t avi_sdk_RunInconsistencyAvcHdRegister(CS_AviAcsr* owner, const void* file, int16_t timeZoneField,
                                               uint32_t creationTime, uint32_t modificationTime, uint32_t value,
                                               const void* profileRecord, uint8_t value8, uint32_t value2,
                                               void* pointerValue, uint8_t extensionFlag, const void* extensionRecord,
                                               const void* callerItems, void* libraryItems, uint8_t gpsFlag,
                                               const void* gpsRecord, uint8_t additionalFlag,
                                               const void* additionalRecord) {
    qmf_AviRcstExt1 block{};
    rcst_extension(extensionFlag, extensionRecord, callerItems, libraryItems, &block);
    const RcstProfileBytes profile(profileRecord);
    return avi_sdk_OnRcst(owner, kRcstRegisterClip, __LINE__, [&](void* h) {
        return qmf_AviRcst_RegisterMplsClip(rcst_of(h), file, timeZoneField, creationTime, modificationTime, value,
                                            profile.get(), value8, value2,
                                            pointerValue, extensionFlag, &block, gpsFlag, gpsRecord,
                                            additionalFlag, additionalRecord);
    });
}

uint32_t avi_sdk_EndInconsistencyRegister(CS_AviAcsr* owner) {
    return avi_sdk_OnRcst(owner, kRcstEndRegistration, __LINE__,
                          [&](void* h) { return qmf_AviRcst_EndRegistration(rcst_of(h)); });
}
