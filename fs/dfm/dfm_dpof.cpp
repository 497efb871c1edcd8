#include "fs/dfm/dfm_dpof.h"

#include <cstring>

#include "fs/dfm/dfm_table.h"

DfmListHeader dfm_dpofHeader[2];

namespace {

DfmListNode dfm_dpofListInfo[2][DFM_DPOF_JOB_MAX];
DfmDpofInfo dfm_dpofInfo[2][DFM_DPOF_JOB_MAX];

constexpr uint8_t kQuantityMax = 9;

DfmListHeader& jobs(uint8_t drive) { return dfm_dpofHeader[drive]; }

uint32_t add_drive_job(uint8_t drive, uint32_t keyword, const DfmDpofInfo& job) {
    DfmListHeader& h = jobs(drive);
    uint16_t node = 0;
    uint32_t r = dfm_KeyListAdd(&h, keyword, &job, h.used, &h.head, &h.tail, DFM_LIST_ADD_SORTED, &node);
    if (r == DFM_ERR_OK) dfm_mediaInfo[drive].dpoftotalNum = static_cast<uint16_t>(dfm_mediaInfo[drive].dpoftotalNum + job.quantity);
    return r;
}

// Every node of a list from its head, in order.
template <typename F>
void each(const DfmListHeader& h, F f) {
    uint16_t n = h.head;
    for (uint16_t i = 0; i < h.used && n != DFM_LIST_INITDATA; ++i) {
        f(h.pool[n].key, h.pool[n].data);
        n = h.pool[n].next;
    }
}

}  // namespace

void dfm_DpofInitDrive(uint8_t drive) {
    if (!dfm_CheckDrive(drive)) return;
    DfmListParam param;
    dfm_KeyListSetup(&dfm_dpofHeader[drive], dfm_dpofListInfo[drive], DFM_DPOF_JOB_MAX, sizeof(DfmDpofInfo),
                     dfm_dpofInfo[drive], &param);
    dfm_KeyListInit(&param);
    dfm_CtrlInfo.dpofHeader[drive] = &dfm_dpofHeader[drive];
}

uint32_t DFM_DpofCreateKeyWord(const DfmKeyWordParam* param) {
    return param != nullptr ? dfm_MakeObjectId(param->folder, param->object) : 0;
}

void DFM_SplitKeyWord(uint32_t keyword, uint16_t* folder, uint16_t* object) {
    if (folder != nullptr) *folder = dfm_GetFolderNo(keyword);
    if (object != nullptr) *object = dfm_GetObjNo(keyword);
}

uint32_t DFM_DpofFileProtectInfo(uint8_t drive, uint8_t* protect) {
    if (!dfm_CheckDrive(drive) || protect == nullptr) return DFM_ERR_ARGUMENT;
    *protect = (dfm_mediaInfo[drive].dpofStatus & DFM_DPOF_READONLY) != 0 ? 1 : 0;
    return DFM_ERR_OK;
}

uint32_t DFM_DpofGetDpofCount(const DfmObjectId* object, uint8_t* count) {
    if (object == nullptr || count == nullptr || !dfm_CheckDrive(object->drive)) return DFM_ERR_ARGUMENT;
    DfmListHeader& h = jobs(object->drive);
    void* data = nullptr;
    uint16_t node = DFM_LIST_INITDATA;
    uint32_t r = dfm_KeyListFind(&h, dfm_MakeObjectId(object->folder, object->object), h.used, h.head, h.tail, &node,
                                 &data);
    if (r != DFM_ERR_OK) return r == DFM_ERR_NOT_KEYWORD ? DFM_ERR_NOT_OBJNO : r;
    *count = static_cast<uint8_t>(static_cast<DfmDpofInfo*>(data)->quantity);
    return DFM_ERR_OK;
}

uint32_t DFM_DpofGetDpofTotalCount(DfmListHeader* list, uint16_t* total) {
    if (list == nullptr || total == nullptr) return DFM_ERR_ARGUMENT;
    if (list->capacity == 0) return DFM_ERR_NOTINIT_LIST;
    uint32_t sum = 0;
    each(*list, [&](uint32_t, void* d) { sum += static_cast<DfmDpofClientJob*>(d)->quantity; });
    *total = static_cast<uint16_t>(sum);
    return DFM_ERR_OK;
}

uint32_t DFM_DpofUpdate(uint8_t drive, DfmListHeader* list) {
    if (!dfm_CheckDrive(drive) || list == nullptr) return DFM_ERR_ARGUMENT;
    if (list->capacity == 0) return DFM_ERR_NOTINIT_LIST;
    dfm_DpofInitDrive(drive);
    DfmMediaInfo& mi = dfm_mediaInfo[drive];
    mi.dpoftotalNum = 0;
    mi.dpofStatus |= DFM_DPOF_DIRTY;
    uint32_t result = DFM_ERR_OK;
    each(*list, [&](uint32_t key, void* d) {
        const auto* c = static_cast<const DfmDpofClientJob*>(d);
        DfmDpofInfo job{c->quantity, c->year, c->month, c->day, DFM_DPOF_FLAG_FMT_OK, 0, {}};
        std::memcpy(job.prefix, c->prefix, DFM_PREFIX_LEN);
        if (result == DFM_ERR_OK) result = add_drive_job(drive, key, job);
    });
    return result;
}

uint32_t DFM_DpofListOperation(DfmDpofListOp* op) {
    if (op == nullptr || op->list == nullptr || !dfm_CheckDrive(op->drive) || !dfm_CheckFolderNo(op->folder, 0) ||
        !dfm_CheckObjNo(op->object, 0)) {
        return DFM_ERR_ARGUMENT;
    }
    DfmListHeader* list = op->list;
    uint32_t key = dfm_MakeObjectId(op->folder, op->object);
    uint16_t node = DFM_LIST_INITDATA;
    void* data = nullptr;
    switch (op->operation) {
    case DFM_DPOF_OP_ADD: {
        if (op->job == nullptr) return DFM_ERR_ARGUMENT;
        DfmObjectId id{op->folder, op->object, op->drive};
        char name[16];
        // The object must be in its folder's list; its prefix goes with the job.
        if (DFM_ObjGetObjectFileName(&id, DFM_FILE_TYPE_JPG, name) != DFM_ERR_OK) return DFM_ERR_NOT_KEYWORD;
        DfmDpofClientJob job = *op->job;
        if (job.quantity > kQuantityMax) job.quantity = kQuantityMax;
        std::memcpy(job.prefix, name, DFM_PREFIX_LEN);
        uint32_t r = dfm_KeyListAdd(list, key, &job, list->used, &list->head, &list->tail, 0, &node);
        if (r != DFM_ERR_OK) return r;
        dfm_KeyListSort(list->pool, list->used, &list->head, &list->tail);
        return DFM_ERR_OK;
    }
    case DFM_DPOF_OP_DELETE: return dfm_KeyListDelete(list, key, list->used, &list->head, &list->tail, &node);
    case DFM_DPOF_OP_MODIFY: {
        if (op->job == nullptr) return DFM_ERR_ARGUMENT;
        uint32_t r = dfm_KeyListFind(list, key, list->used, list->head, list->tail, &node, &data);
        if (r != DFM_ERR_OK) return r;
        DfmDpofClientJob job = *op->job;
        if (job.quantity > kQuantityMax) job.quantity = kQuantityMax;
        std::memcpy(job.prefix, static_cast<DfmDpofClientJob*>(data)->prefix, DFM_PREFIX_LEN);
        return dfm_KeyListModify(list, &job, node);
    }
    case DFM_DPOF_OP_GET: {
        uint32_t r = dfm_KeyListFind(list, key, list->used, list->head, list->tail, &node, &data);
        if (r == DFM_ERR_OK) op->job = static_cast<DfmDpofClientJob*>(data);
        return r;
    }
    default: return DFM_ERR_ARGUMENT;
    }
}

uint32_t DFM_DpofListCmp(uint8_t drive, DfmListHeader* list, uint32_t* equal) {
    if (!dfm_CheckDrive(drive) || list == nullptr || equal == nullptr) return DFM_ERR_ARGUMENT;
    const DfmListHeader& mine = jobs(drive);
    if (list->capacity == 0 || mine.capacity == 0) return DFM_ERR_NOTINIT_LIST;
    *equal = 0;
    if (list->used != mine.used) return DFM_ERR_OK;
    // Position by position: the same keywords and quantities.
    uint16_t a = mine.head, b = list->head;
    for (uint16_t i = 0; i < mine.used; ++i) {
        const auto* x = static_cast<const DfmDpofInfo*>(mine.pool[a].data);
        const auto* y = static_cast<const DfmDpofClientJob*>(list->pool[b].data);
        if (mine.pool[a].key != list->pool[b].key || x->quantity != y->quantity) return DFM_ERR_OK;
        a = mine.pool[a].next;
        b = list->pool[b].next;
    }
    *equal = 1;
    return DFM_ERR_OK;
}

uint32_t dfm_DpofCopyToClient(uint8_t drive, DfmListHeader* list, DfmListNode* pool, DfmDpofClientJob* records,
                              uint16_t capacity, uint16_t* total) {
    if (!dfm_CheckDrive(drive) || list == nullptr || pool == nullptr || records == nullptr || total == nullptr) {
        return DFM_ERR_ARGUMENT;
    }
    DfmListParam param;
    dfm_KeyListSetup(list, pool, capacity, sizeof(DfmDpofClientJob), records, &param);
    dfm_KeyListInit(&param);
    uint32_t result = DFM_ERR_OK;
    uint32_t sum = 0;
    each(jobs(drive), [&](uint32_t key, void* d) {
        const auto* j = static_cast<const DfmDpofInfo*>(d);
        DfmDpofClientJob c{{}, j->year, j->month, j->day, 1, static_cast<uint8_t>(j->quantity), {}};
        std::memcpy(c.prefix, j->prefix, DFM_PREFIX_LEN);
        uint16_t node = 0;
        if (result == DFM_ERR_OK) {
            result = dfm_KeyListAdd(list, key, &c, list->used, &list->head, &list->tail, DFM_LIST_ADD_SORTED, &node);
        }
        sum += j->quantity;
    });
    *total = static_cast<uint16_t>(sum);
    return result;
}

void dfm_DpofAttachFolder(uint8_t drive, uint16_t folder, DfmDpofInfoWork* parsed, uint16_t count) {
    if (!dfm_CheckDrive(drive)) return;
    DfmMediaInfo& mi = dfm_mediaInfo[drive];
    for (uint16_t i = 0; i < count; ++i) {
        DfmDpofInfoWork& p = parsed[i];
        if (p.keyword == 0 || dfm_GetFolderNo(p.keyword) != folder) continue;
        DfmObjectId id{folder, dfm_GetObjNo(p.keyword), drive};
        char name[16];
        if (DFM_ObjGetObjectFileName(&id, DFM_FILE_TYPE_JPG, name) != DFM_ERR_OK) {
            mi.dpofStatus |= DFM_DPOF_MISMATCH;  // the object is not on the card
            p.keyword = 0;
            continue;
        }
        if (std::memcmp(name, p.prefix, DFM_PREFIX_LEN) != 0) {
            mi.dpofStatus |= DFM_DPOF_MISMATCH;
            continue;
        }
        DfmDpofInfo job{p.quantity, p.year, p.month, p.day, DFM_DPOF_FLAG_FMT_OK, 0, {}};
        std::memcpy(job.prefix, p.prefix, DFM_PREFIX_LEN);
        add_drive_job(drive, p.keyword, job);
        p.keyword = 0;
    }
    if ((mi.dpofStatus & DFM_DPOF_NO_JOB) != 0) mi.dpofStatus &= static_cast<uint8_t>(~DFM_DPOF_MISMATCH);
}

uint32_t dfm_DpofComposeDrive(uint8_t drive, uint8_t date_form, const char* model_name, const SysRtcDateTime* now,
                              char* buffer) {
    if (!dfm_CheckDrive(drive) || buffer == nullptr || now == nullptr) return 0;
    static DfmDpofJob list[DFM_DPOF_JOB_MAX];  // the task's own, one write at a time
    uint16_t count = 0;
    each(jobs(drive), [&](uint32_t key, void* d) {
        if (count >= DFM_DPOF_JOB_MAX) return;
        const auto* j = static_cast<const DfmDpofInfo*>(d);
        DfmDpofJob job{key, static_cast<uint8_t>(j->quantity), {}, {}, {j->year, j->month, j->day}};
        std::memcpy(job.prefix, j->prefix, DFM_PREFIX_LEN);
        const DfmDirInfo* dir = dfm_DirEntry(drive, dfm_GetFolderNo(key));
        if (dir != nullptr) std::memcpy(job.suffix, dir->suffix, DFM_SUFFIX_LEN);
        list[count++] = job;
    });
    return dfm_DpofCompose(list, count, date_form, model_name, now, buffer);
}

uint32_t dfm_DpofAddJob(uint8_t drive, const DfmDpofInfoWork* p) {
    if (!dfm_CheckDrive(drive) || p == nullptr) return DFM_ERR_ARGUMENT;
    DfmDpofInfo job{p->quantity, p->year, p->month, p->day, DFM_DPOF_FLAG_FMT_OK, 0, {}};
    std::memcpy(job.prefix, p->prefix, DFM_PREFIX_LEN);
    return add_drive_job(drive, p->keyword, job);
}

void dfm_DpofRemoveJob(uint8_t drive, uint32_t keyword) {
    if (!dfm_CheckDrive(drive)) return;
    DfmListHeader& h = jobs(drive);
    uint16_t node = DFM_LIST_INITDATA;
    void* data = nullptr;
    if (dfm_KeyListFind(&h, keyword, h.used, h.head, h.tail, &node, &data) != DFM_ERR_OK) return;
    DfmMediaInfo& mi = dfm_mediaInfo[drive];
    uint16_t quantity = static_cast<const DfmDpofInfo*>(data)->quantity;
    mi.dpoftotalNum = static_cast<uint16_t>(mi.dpoftotalNum >= quantity ? mi.dpoftotalNum - quantity : 0);
    dfm_KeyListDelete(&h, keyword, h.used, &h.head, &h.tail, &node);
    mi.dpofStatus |= DFM_DPOF_DIRTY;
}

void dfm_DpofRemoveFolderJobs(uint8_t drive, uint16_t folder) {
    if (!dfm_CheckDrive(drive)) return;
    uint32_t doomed[DFM_DPOF_JOB_MAX];
    uint16_t count = 0;
    each(jobs(drive), [&](uint32_t key, void*) {
        if (dfm_GetFolderNo(key) != folder || count >= DFM_DPOF_JOB_MAX) return;
        DfmObjectId id{folder, dfm_GetObjNo(key), drive};
        uint8_t protect = 0;
        if (DFM_ObjGetObjectProtect(&id, &protect) != DFM_ERR_OK || protect == 0) doomed[count++] = key;
    });
    for (uint16_t i = 0; i < count; ++i) dfm_DpofRemoveJob(drive, doomed[i]);
}
