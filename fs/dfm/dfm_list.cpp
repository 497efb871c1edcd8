// The keyed-list operations on a client's own list: the list kept in its header, over the
// client's pools.
#include "fs/dfm/dfm.h"
#include "fs/dfm/dfm_keylist.h"

uint32_t DFM_ListCreate(const DfmListParam* param) {
    if (param == nullptr || param->header == nullptr || param->pool == nullptr || param->dataArea == nullptr) {
        return DFM_ERR_ARGUMENT;
    }
    return dfm_KeyListInit(param);
}

uint32_t DFM_ListAdd(DfmListHeader* list, uint32_t key, const void* data) {
    if (list == nullptr || data == nullptr) return DFM_ERR_ARGUMENT;
    uint16_t node = 0;
    uint32_t r = dfm_KeyListAdd(list, key, data, list->used, &list->head, &list->tail, 0, &node);
    if (r == DFM_ERR_OK) dfm_KeyListSort(list->pool, list->used, &list->head, &list->tail);
    return r;
}

uint32_t DFM_ListMod(DfmListHeader* list, uint32_t key, const void* data) {
    if (list == nullptr || data == nullptr) return DFM_ERR_ARGUMENT;
    uint16_t node = DFM_LIST_INITDATA;
    void* old = nullptr;
    uint32_t r = dfm_KeyListFind(list, key, list->used, list->head, list->tail, &node, &old);
    return r == DFM_ERR_OK ? dfm_KeyListModify(list, data, node) : r;
}

uint32_t DFM_ListDel(DfmListHeader* list, uint32_t key) {
    if (list == nullptr) return DFM_ERR_ARGUMENT;
    uint16_t node = DFM_LIST_INITDATA;
    return dfm_KeyListDelete(list, key, list->used, &list->head, &list->tail, &node);
}

uint32_t DFM_ListGetDataInfo(DfmListHeader* list, uint32_t key, void** data) {
    if (list == nullptr || data == nullptr) return DFM_ERR_ARGUMENT;
    uint16_t node = DFM_LIST_INITDATA;
    return dfm_KeyListFind(list, key, list->used, list->head, list->tail, &node, data);
}

uint32_t DFM_ListGetListCnt(const DfmListHeader* list, uint16_t* capacity, uint16_t* used) {
    if (list == nullptr || capacity == nullptr || used == nullptr) return DFM_ERR_ARGUMENT;
    return dfm_KeyListGetCount(list, capacity, used);
}

uint32_t DFM_ListGetKeyWordInfo(DfmListHeader* list, uint32_t key, int16_t offset, uint16_t wanted, uint32_t* keys,
                                uint16_t* count) {
    if (list == nullptr || keys == nullptr || count == nullptr) return DFM_ERR_ARGUMENT;
    return dfm_KeyListGetKeys(list, key, offset, wanted, keys, count);
}

uint32_t DFM_ListGetMinMaxNumber(const DfmListHeader* list, uint32_t* min, uint32_t* max) {
    if (list == nullptr || min == nullptr || max == nullptr) return DFM_ERR_ARGUMENT;
    return dfm_KeyListGetMinMax(list, min, max);
}
