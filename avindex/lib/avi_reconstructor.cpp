// The reconstructor object: its families and variants, its modes and the state gate every
// step passes, and the steps of its own (the mode changes, the end of each phase, the
// repair counts and the size estimate). The comparisons and repairs behind the other steps
// (the AVCHD play-list comparison, the still and MPEG-2 movie scan) pass the gate and then
// answer the internal failure: they are not built yet.
#include <cstring>
#include <initializer_list>

#include "avindex/lib/avi_lib.h"

namespace {

// Modes and state words.
constexpr uint32_t kModeNone = 0;
constexpr uint32_t kModeCheck = 0x10000000u;
constexpr uint32_t kModeConsistency = 0x20000000u;
constexpr uint32_t kIdle = 0x10000000u;
constexpr uint32_t kListing = 0x10000001u;
constexpr uint32_t kListed = 0x10000002u;
constexpr uint32_t kReceiving = 0x10000003u;
constexpr uint32_t kCompared = 0x10000004u;
constexpr uint32_t kAvchdConsistency = 0x20001000u;
constexpr uint32_t kAvchdCollecting = 0x20001001u;
constexpr uint32_t kAvchdCollected = 0x20001002u;
constexpr uint32_t kAvchdReceiving = 0x20001003u;
constexpr uint32_t kFilesConsistency = 0x20002000u;
constexpr uint32_t kOrdering = 0x20002001u;
constexpr uint32_t kRepairReady = 0x30001000u;
constexpr uint32_t kDeleting = 0x30001001u;
constexpr uint32_t kDeleted = 0x30001002u;
constexpr uint32_t kRegistering = 0x30001003u;
constexpr uint32_t kRegistered = 0x30001004u;

constexpr uint32_t kVariantCheck = 1;
constexpr uint32_t kVariantRepair = 2;
constexpr uint32_t kMaxType = 5;

}  // namespace

// Every part of a family begins alike; the counts are what the family's comparison
// scheduled and what the repair has done of it.
struct qmf_AviRcstPart {
    uint32_t variant;  // 0 unused, 1 check only, 2 check and repair
    uint32_t state;
    uint32_t zoneOverride;
    int16_t zone;
    uint32_t deletionTotal, deletionsDone;
    uint32_t registrationTotal, registrationsDone;
};

struct qmf_AviRcst {
    char* rootPath;
    char separator[2];
    uint32_t mode;
    uint8_t kind;
    qmf_AviRcstPart avchd, movie, still;
    qmf_AviRcstRegistrar* registrar;
};

namespace {

qmf_AviRcstPart* part_of(qmf_AviRcst* r, uint32_t kind) {
    switch (kind) {
    case kQmfAviRcstAvchd: return &r->avchd;
    case kQmfAviRcstMovies: return &r->movie;
    case kQmfAviRcstStills: return &r->still;
    default: return nullptr;
    }
}

// What a step needs: its modes and types as bit sets, its states (0 ends the list), and
// whether it names a family.
struct Gate {
    uint32_t modes;
    uint32_t types;
    uint32_t states[3];
    bool kind;
};
constexpr uint32_t mode_bit(uint32_t mode) { return mode == kModeNone ? 1u : mode == kModeCheck ? 2u : 4u; }
constexpr uint32_t kCheckModes = mode_bit(kModeCheck);
constexpr uint32_t kRepairModes = mode_bit(kModeConsistency);
constexpr uint32_t kResultModes = kCheckModes | kRepairModes;
constexpr uint32_t kAllTypes = 0x3F, kAvchdTypes = 0x03, kFileTypes = 0x3C;
constexpr uint32_t kRepairTypes = 1u << 1 | 1u << 3 | 1u << 5, kFileRepairTypes = 1u << 3 | 1u << 5;

uint32_t pass(qmf_AviRcst* r, const Gate& g, uint32_t kind = 0, qmf_AviRcstPart** part = nullptr) {
    if (r == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if ((g.modes & mode_bit(r->mode)) == 0 || (r->mode != kModeNone && r->mode != kModeCheck &&
                                                r->mode != kModeConsistency))
        return QMF_AVI_ERR_STATE;
    uint32_t type = 0, state = 0;
    uint32_t rc = qmf_AviRcst_GetType(r, &type);
    if (rc != 0) return rc;
    if ((g.types & (1u << type)) == 0) return QMF_AVI_ERR_STATE;
    rc = qmf_AviRcst_GetState(r, &state);
    if (rc != 0) return rc;
    bool allowed = g.states[0] == 0;
    for (uint32_t s : g.states) allowed = allowed || (s != 0 && s == state);
    if (!allowed) return QMF_AVI_ERR_STATE;
    if (g.kind && kind != r->kind) return QMF_AVI_ERR_BAD_ARGUMENT;
    if (part != nullptr) *part = part_of(r, r->kind);
    return 0;
}

// A step whose work the comparison or the repair of its family does.
uint32_t not_built(qmf_AviRcst* r, const Gate& g, uint32_t kind = 0) {
    uint32_t rc = pass(r, g, kind);
    return rc != 0 ? rc : QMF_AVI_ERR_INTERNAL;
}

uint32_t change_state(qmf_AviRcst* r, const Gate& g, uint32_t after) {
    qmf_AviRcstPart* part = nullptr;
    uint32_t rc = pass(r, g, 0, &part);
    if (rc == 0) part->state = after;
    return rc;
}

void reset_part(qmf_AviRcstPart* p) {
    p->state = kIdle;
    p->deletionTotal = p->deletionsDone = 0;
    p->registrationTotal = p->registrationsDone = 0;
}

}  // namespace

uint32_t qmf_AviRcst_New(uint16_t ownerId, uint32_t categoryFlags, char separator, const char* rootPath, uint32_t type,
                         qmf_AviRcst** handle) {
    if (type > kMaxType || rootPath == nullptr || handle == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    auto* r = static_cast<qmf_AviRcst*>(qmf_avi_Calloc(sizeof(qmf_AviRcst)));
    if (r == nullptr) return QMF_AVI_ERR_NO_MEMORY;
    const uint32_t length = static_cast<uint32_t>(std::strlen(rootPath)) + 1;
    r->rootPath = static_cast<char*>(qmf_avi_Malloc(length));
    uint32_t rc = r->rootPath == nullptr ? QMF_AVI_ERR_NO_MEMORY : 0;
    if (rc == 0) {
        std::memcpy(r->rootPath, rootPath, length);
        r->separator[0] = separator;
        r->kind = type <= 1 ? kQmfAviRcstAvchd : type <= 3 ? kQmfAviRcstMovies : kQmfAviRcstStills;
        rc = qmf_AviRcstRegistrar_New(ownerId, categoryFlags, &r->registrar);
    }
    if (rc != 0) {
        // What was made goes again: no object is handed out half built.
        qmf_AviRcst_Delete(r);
        return rc;
    }
    const uint32_t variant = type % 2 == 0 ? kVariantCheck : kVariantRepair;
    for (qmf_AviRcstPart* p : {&r->avchd, &r->movie, &r->still}) reset_part(p);
    part_of(r, r->kind)->variant = variant;
    *handle = r;
    return 0;
}

uint32_t qmf_AviRcst_Delete(qmf_AviRcst* handle) {
    if (handle == nullptr) return 0;
    if (handle->rootPath != nullptr) qmf_avi_Free(handle->rootPath);
    if (handle->registrar != nullptr) qmf_AviRcstRegistrar_Delete(handle->registrar);
    handle->mode = kModeNone;
    qmf_avi_Free(handle);
    return 0;
}

uint32_t qmf_AviRcst_GetType(qmf_AviRcst* handle, uint32_t* type) {
    if (handle == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (type == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    const qmf_AviRcstPart* p = part_of(handle, handle->kind);
    if (p == nullptr || (p->variant != kVariantCheck && p->variant != kVariantRepair)) return QMF_AVI_ERR_INTERNAL;
    const uint32_t base = handle->kind == kQmfAviRcstAvchd ? 0 : handle->kind == kQmfAviRcstMovies ? 2 : 4;
    *type = base + p->variant - 1;
    return 0;
}

uint32_t qmf_AviRcst_GetState(qmf_AviRcst* handle, uint32_t* state) {
    if (handle == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (state == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    const qmf_AviRcstPart* p = part_of(handle, handle->kind);
    if (p == nullptr) return QMF_AVI_ERR_INTERNAL;
    *state = p->state;
    return 0;
}

uint32_t qmf_AviRcst_TransitToCheckMode(qmf_AviRcst* handle, qmf_AviIndex* index) {
    uint32_t rc = pass(handle, {mode_bit(kModeNone), kAllTypes, {kIdle}, false});
    if (rc != 0) return rc;
    handle->mode = kModeCheck;
    for (qmf_AviRcstPart* p : {&handle->avchd, &handle->movie, &handle->still}) reset_part(p);
    return qmf_AviRcstRegistrar_Attach(handle->registrar, index);
}

uint32_t qmf_AviRcst_TransitToConsistencyMode(qmf_AviRcst* handle, qmf_AviIndex* index) {
    uint32_t rc = pass(handle, {kCheckModes, kRepairTypes, {kCompared}, false});
    if (rc != 0) return rc;
    handle->still.state = kFilesConsistency;
    handle->mode = kModeConsistency;
    handle->avchd.state = kAvchdConsistency;
    handle->movie.state = kFilesConsistency;
    if (index == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    return qmf_AviRcstRegistrar_Attach(handle->registrar, index);
}

uint32_t qmf_AviRcst_SetTimeZone(qmf_AviRcst* handle, uint32_t kind, int16_t zone) {
    qmf_AviRcstPart* p = nullptr;
    uint32_t rc = pass(handle, {mode_bit(kModeNone) | kResultModes, kAllTypes, {}, true}, kind, &p);
    if (rc != 0) return rc;
    p->zoneOverride = 1;
    p->zone = zone;
    return 0;
}

// ---- the index side and the medium side of the check ----------------------------------------

uint32_t qmf_AviRcst_BeginIndexListing(qmf_AviRcst* handle, uint32_t kind, uint32_t*) {
    return not_built(handle, {kCheckModes, kAllTypes, {kIdle}, true}, kind);
}
uint32_t qmf_AviRcst_ListIndexEntries(qmf_AviRcst* handle, uint32_t, uint32_t*) {
    return not_built(handle, {kCheckModes, kAllTypes, {kListing}, false});
}
uint32_t qmf_AviRcst_EndIndexListing(qmf_AviRcst* handle) {
    return change_state(handle, {kCheckModes, kAllTypes, {kListing}, false}, kListed);
}
uint32_t qmf_AviRcst_BeginMediumScan(qmf_AviRcst* handle, uint32_t kind) {
    return not_built(handle, {kCheckModes, kFileTypes, {kListed}, true}, kind);
}
uint32_t qmf_AviRcst_ScanMedium(qmf_AviRcst* handle, uint32_t, uint32_t*) {
    return not_built(handle, {kCheckModes, kFileTypes, {kReceiving}, false});
}
uint32_t qmf_AviRcst_EndMediumScan(qmf_AviRcst* handle) {
    return not_built(handle, {kCheckModes, kFileTypes, {kReceiving}, false});
}
uint32_t qmf_AviRcst_BeginMplsFiles(qmf_AviRcst* handle, uint32_t, void**) {
    return not_built(handle, {kCheckModes, kAvchdTypes, {kListed}, false});
}
uint32_t qmf_AviRcst_PutMplsFiles(qmf_AviRcst* handle, uint32_t, uint32_t*) {
    return not_built(handle, {kCheckModes, kAvchdTypes, {kReceiving}, false});
}
uint32_t qmf_AviRcst_EndMplsFiles(qmf_AviRcst* handle) {
    return not_built(handle, {kCheckModes, kAvchdTypes, {kReceiving}, false});
}
uint32_t qmf_AviRcst_GetMplsDifference(qmf_AviRcst* handle, uint32_t*, uint32_t*) {
    return not_built(handle, {kResultModes, kAvchdTypes, {kCompared, kAvchdConsistency}, false});
}
uint32_t qmf_AviRcst_GetNewFileCount(qmf_AviRcst* handle, uint32_t kind, uint32_t*, uint32_t*) {
    return not_built(handle, {kResultModes, kFileTypes, {kCompared, kFilesConsistency}, true}, kind);
}

uint32_t qmf_AviRcst_EstimateRepairSize(qmf_AviRcst* handle, uint32_t kind, uint32_t bytesPerChange, uint32_t,
                                        uint32_t bytesPerRegistration, uint32_t bytesPerDeletion, uint32_t* valid,
                                        uint32_t* size) {
    qmf_AviRcstPart* p = nullptr;
    uint32_t rc = pass(handle, {kResultModes, kAllTypes, {kCompared}, true}, kind, &p);
    if (rc != 0) return rc;
    if (valid == nullptr || size == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    const uint32_t d = p->deletionTotal, n = p->registrationTotal;
    // In 32 bits, as the index grows by what fits a 32-bit size.
    const uint32_t bytes = bytesPerDeletion * d + bytesPerRegistration * n + bytesPerChange * (n + d);
    *size = bytes == 0 ? 0 : (bytes - 1) / 1000 + 1;
    *valid = 1;
    return 0;
}

// ---- the repair: clips or new files put in order, deletion and registration cycles ----------

uint32_t qmf_AviRcst_BeginIndexClips(qmf_AviRcst* handle, uint32_t*) {
    return not_built(handle, {kRepairModes, 1u << 1, {kAvchdConsistency}, false});
}
uint32_t qmf_AviRcst_CollectIndexClips(qmf_AviRcst* handle, uint32_t, uint32_t*) {
    return not_built(handle, {kRepairModes, 1u << 1, {kAvchdCollecting}, false});
}
uint32_t qmf_AviRcst_EndIndexClips(qmf_AviRcst* handle) {
    return change_state(handle, {kRepairModes, 1u << 1, {kAvchdCollecting}, false}, kAvchdCollected);
}
uint32_t qmf_AviRcst_BeginFileClips(qmf_AviRcst* handle, uint32_t*) {
    return not_built(handle, {kRepairModes, 1u << 1, {kAvchdCollected}, false});
}
uint32_t qmf_AviRcst_GetNextFileClip(qmf_AviRcst* handle, uint32_t*, uint32_t*, uint32_t*) {
    return not_built(handle, {kRepairModes, 1u << 1, {kAvchdReceiving, kRegistering}, false});
}
uint32_t qmf_AviRcst_PutFileClip(qmf_AviRcst* handle, uint32_t, uint32_t, uint32_t, uint32_t) {
    return not_built(handle, {kRepairModes, 1u << 1, {kAvchdReceiving}, false});
}
uint32_t qmf_AviRcst_EndFileClips(qmf_AviRcst* handle) {
    return not_built(handle, {kRepairModes, 1u << 1, {kAvchdReceiving}, false});
}
uint32_t qmf_AviRcst_BeginNewFileOrder(qmf_AviRcst* handle, uint32_t kind, uint32_t*) {
    return not_built(handle, {kRepairModes, kFileRepairTypes, {kFilesConsistency}, true}, kind);
}
uint32_t qmf_AviRcst_GetNewFilePath(qmf_AviRcst* handle, uint32_t, char*) {
    return not_built(handle, {kRepairModes, kFileRepairTypes, {kOrdering, kRegistering}, false});
}
uint32_t qmf_AviRcst_PutNewFileOrder(qmf_AviRcst* handle, uint32_t, uint32_t, uint32_t) {
    return not_built(handle, {kRepairModes, kFileRepairTypes, {kOrdering}, false});
}
uint32_t qmf_AviRcst_EndNewFileOrder(qmf_AviRcst* handle) {
    return change_state(handle, {kRepairModes, kFileRepairTypes, {kOrdering}, false}, kRepairReady);
}

uint32_t qmf_AviRcst_GetRepairCounts(qmf_AviRcst* handle, uint32_t kind, uint32_t* deletions,
                                     uint32_t* registrations) {
    qmf_AviRcstPart* p = nullptr;
    uint32_t rc = pass(handle, {kRepairModes, kRepairTypes, {kRepairReady}, true}, kind, &p);
    if (rc != 0) return rc;
    if (deletions == nullptr || registrations == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *deletions = p->deletionTotal;
    *registrations = p->registrationTotal;
    if (kind == kQmfAviRcstAvchd) p->deletionsDone = p->registrationsDone = 0;
    return 0;
}

uint32_t qmf_AviRcst_BeginDeletion(qmf_AviRcst* handle, uint32_t kind, uint32_t* remaining) {
    qmf_AviRcstPart* p = nullptr;
    uint32_t rc = pass(handle, {kRepairModes, kRepairTypes, {kRepairReady, kDeleted}, true}, kind, &p);
    if (rc != 0) return rc;
    if (remaining == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *remaining = p->deletionTotal - p->deletionsDone;
    p->state = kDeleting;
    return 0;
}
uint32_t qmf_AviRcst_GetDeletionList(qmf_AviRcst* handle, uint32_t, uint32_t, qmf_AviEntryId*) {
    return not_built(handle, {kRepairModes, kRepairTypes, {kRepairReady, kDeleting}, false});
}
uint32_t qmf_AviRcst_DeleteEntries(qmf_AviRcst* handle, uint32_t, uint32_t*) {
    return not_built(handle, {kRepairModes, kRepairTypes, {kDeleting}, false});
}
uint32_t qmf_AviRcst_EndDeletion(qmf_AviRcst* handle) {
    return change_state(handle, {kRepairModes, kRepairTypes, {kDeleting}, false}, kDeleted);
}

uint32_t qmf_AviRcst_BeginRegistration(qmf_AviRcst* handle, uint32_t kind, uint32_t* remaining) {
    qmf_AviRcstPart* p = nullptr;
    uint32_t rc = pass(handle, {kRepairModes, kRepairTypes, {kRepairReady, kDeleted, kRegistered}, true}, kind, &p);
    if (rc != 0) return rc;
    if (remaining == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *remaining = p->registrationTotal - p->registrationsDone;
    p->state = kRegistering;
    return 0;
}
uint32_t qmf_AviRcst_RegisterMplsClip(qmf_AviRcst* handle, const void*, int16_t, uint32_t, uint32_t, uint32_t,
                                      uint32_t, uint8_t, uint32_t, const void*, uint8_t, const void*, uint8_t,
                                      const void*, uint8_t, const void*) {
    return not_built(handle, {kRepairModes, 1u << 1, {kRegistering}, false});
}
uint32_t qmf_AviRcst_RegisterMovie(qmf_AviRcst* handle, const void*, int16_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                   uint8_t, uint32_t, const void*, uint8_t, const void*, uint8_t, const void*, uint8_t,
                                   const void*) {
    return not_built(handle, {kRepairModes, 1u << 3, {kRegistering}, false});
}
uint32_t qmf_AviRcst_RegisterStill(qmf_AviRcst* handle, const void*, int16_t, uint32_t, uint32_t, uint32_t, uint8_t,
                                   uint32_t, const void*, uint8_t, const void*) {
    return not_built(handle, {kRepairModes, 1u << 5, {kRegistering}, false});
}
uint32_t qmf_AviRcst_EndRegistration(qmf_AviRcst* handle) {
    return change_state(handle, {kRepairModes, kRepairTypes, {kRegistering}, false}, kRegistered);
}
