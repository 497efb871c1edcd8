// The match lists: a stored sequence of records (appended as listed) compared with the
// sequence observed anew, record by record, marking what was found again, what is new,
// what went missing, and which new runs replace which missing ones.
#include <cstring>

#include "avindex/lib/avi_lib.h"

struct qmf_AviKeyMatchList {
    uint32_t a, b, c;
    qmf_AviArray* records;
    uint8_t* scratch;
    uint32_t cursor;
};

struct qmf_AviGroupMatchList {
    qmf_AviArray* records;
    uint8_t lastType;
    uint32_t tag;
    uint8_t sequence5;
    uint8_t sequence4;
    uint32_t committed;
    uint32_t backward;
    uint32_t forward;
};

namespace {

uint32_t avi_count_of(const qmf_AviArray* a) {
    uint32_t n = 0;
    qmf_AviArray_GetCount(a, &n);
    return n;
}

// ---- key match list -----------------------------------------------------------------------

uint32_t avi_record_size(const qmf_AviKeyMatchList* l) { return 1 + l->a + l->b + l->c; }

uint32_t avi_set_state(qmf_AviKeyMatchList* l, uint32_t index, uint8_t state) {
    uint32_t r = qmf_AviArray_Get(l->records, index, l->scratch);
    if (r != 0) return r;
    l->scratch[0] = state;
    return qmf_AviArray_Set(l->records, index, l->scratch);
}

uint8_t avi_state_at(const qmf_AviKeyMatchList* l, uint32_t index) {
    if (qmf_AviArray_Get(l->records, index, l->scratch) != 0) return 0xFF;
    return l->scratch[0];
}

}  // namespace

uint32_t qmf_AviKeyMatchList_New(uint32_t a, uint32_t b, uint32_t c, uint32_t n, qmf_AviKeyMatchList** out) {
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *out = nullptr;
    if (a == 0 || n == 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint64_t size = 1 + uint64_t(a) + b + c;
    if (size > 0xFFFFFFFFu || uint64_t(n) * 2 > 0xFFFFFFFFu) return QMF_AVI_ERR_NO_MEMORY;
    qmf_AviKeyMatchList* l = static_cast<qmf_AviKeyMatchList*>(qmf_avi_Calloc(sizeof(qmf_AviKeyMatchList)));
    if (l == nullptr) return QMF_AVI_ERR_NO_MEMORY;
    l->a = a, l->b = b, l->c = c;
    uint32_t r = qmf_AviArray_New(static_cast<uint32_t>(size), n * 2, &l->records);
    if (r == 0) {
        l->scratch = static_cast<uint8_t*>(qmf_avi_Calloc(static_cast<uint32_t>(size)));
        if (l->scratch == nullptr) r = QMF_AVI_ERR_NO_MEMORY;
    }
    if (r != 0) {
        qmf_AviKeyMatchList_Delete(l);
        return r;
    }
    *out = l;
    return 0;
}

uint32_t qmf_AviKeyMatchList_Delete(qmf_AviKeyMatchList* l) {
    if (l == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (l->records != nullptr) qmf_AviArray_Delete(l->records);
    qmf_avi_Free(l->scratch);
    qmf_avi_Free(l);
    return 0;
}

uint32_t qmf_AviKeyMatchList_GetCount(const qmf_AviKeyMatchList* l, uint32_t* count) {
    if (l == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    return qmf_AviArray_GetCount(l->records, count);
}

uint32_t qmf_AviKeyMatchList_AppendListed(qmf_AviKeyMatchList* l, const void* key, const void* second) {
    if (l == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (key == nullptr || (second == nullptr && l->b != 0)) return QMF_AVI_ERR_BAD_ARGUMENT;
    std::memset(l->scratch, 0, avi_record_size(l));
    std::memcpy(l->scratch + 1, key, l->a);
    if (l->b != 0) std::memcpy(l->scratch + 1 + l->a, second, l->b);
    return qmf_AviArray_Append(l->records, l->scratch);
}

uint32_t qmf_AviKeyMatchList_Match(qmf_AviKeyMatchList* l, const void* key, const void* third) {
    if (l == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (key == nullptr || (third == nullptr && l->c != 0)) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t n = avi_count_of(l->records);
    for (uint32_t i = l->cursor; i < n; ++i) {
        uint32_t r = qmf_AviArray_Get(l->records, i, l->scratch);
        if (r != 0) return r;
        if (std::memcmp(l->scratch + 1, key, l->a) != 0) continue;
        l->scratch[0] = kQmfAviMatchFound;
        if (l->c != 0) std::memcpy(l->scratch + 1 + l->a + l->b, third, l->c);
        r = qmf_AviArray_Set(l->records, i, l->scratch);
        for (uint32_t j = l->cursor; r == 0 && j < i; ++j) r = avi_set_state(l, j, kQmfAviMatchMissing);
        if (r != 0) return r;
        l->cursor = i + 1;
        return 0;
    }
    std::memset(l->scratch, 0, avi_record_size(l));
    l->scratch[0] = kQmfAviMatchNew;
    std::memcpy(l->scratch + 1, key, l->a);
    if (l->c != 0) std::memcpy(l->scratch + 1 + l->a + l->b, third, l->c);
    uint32_t r = qmf_AviArray_InsertAt(l->records, l->cursor, l->scratch);
    if (r == 0) ++l->cursor;
    return r;
}

uint32_t qmf_AviKeyMatchList_Finish(qmf_AviKeyMatchList* l) {
    if (l == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    uint32_t n = avi_count_of(l->records);
    for (uint32_t i = l->cursor; i < n; ++i) {
        uint32_t r = avi_set_state(l, i, kQmfAviMatchMissing);
        if (r != 0) return r;
    }
    l->cursor = n;
    // A run of new records followed by missing ones: the new replace the missing. A run
    // followed by anything else is left as it is and the walk moves on.
    for (uint32_t i = 0; i < n;) {
        if (avi_state_at(l, i) != kQmfAviMatchNew) {
            ++i;
            continue;
        }
        uint32_t end = i;
        while (end < n && avi_state_at(l, end) == kQmfAviMatchNew) ++end;
        if (end == n || avi_state_at(l, end) != kQmfAviMatchMissing) {
            i = end;
            continue;
        }
        uint32_t r = 0;
        for (uint32_t j = i; r == 0 && j < end; ++j) r = avi_set_state(l, j, kQmfAviMatchReplacing);
        while (r == 0 && end < n && avi_state_at(l, end) == kQmfAviMatchMissing)
            r = avi_set_state(l, end++, kQmfAviMatchReplaced);
        if (r != 0) return r;
        i = end;
    }
    return 0;
}

uint32_t qmf_AviKeyMatchList_Get(const qmf_AviKeyMatchList* l, uint32_t index, uint8_t* state, void* key,
                                 void* second, void* third) {
    if (l == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    uint32_t r = qmf_AviArray_Get(l->records, index, l->scratch);
    if (r != 0) return r;
    if (state != nullptr) *state = l->scratch[0];
    if (key != nullptr) std::memcpy(key, l->scratch + 1, l->a);
    if (second != nullptr) std::memcpy(second, l->scratch + 1 + l->a, l->b);
    if (third != nullptr) std::memcpy(third, l->scratch + 1 + l->a + l->b, l->c);
    return 0;
}

uint32_t qmf_AviKeyMatchList_FindState(const qmf_AviKeyMatchList* l, uint8_t state, uint32_t start, uint32_t* found,
                                       uint32_t* index, void* key, void* second, void* third) {
    if (l == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (found == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *found = 0;
    uint32_t n = avi_count_of(l->records);
    for (uint32_t i = start; i < n; ++i)
        if (avi_state_at(l, i) == state) {
            *found = 1;
            if (index != nullptr) *index = i;
            return qmf_AviKeyMatchList_Get(l, i, nullptr, key, second, third);
        }
    return 0;
}

uint32_t qmf_AviKeyMatchList_CountStates(const qmf_AviKeyMatchList* l, uint32_t* newCount, uint32_t* missingCount,
                                         uint32_t* zero, uint32_t* newAgain, uint32_t* missingAgain,
                                         uint32_t* replacedCount, uint32_t* replacingCount) {
    if (l == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    uint32_t counts[6] = {};
    uint32_t n = avi_count_of(l->records);
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t s = avi_state_at(l, i);
        if (s < 6) ++counts[s];
    }
    uint32_t* outs[7] = {newCount, missingCount, zero, newAgain, missingAgain, replacedCount, replacingCount};
    const uint32_t values[7] = {counts[2], counts[3], 0, counts[2], counts[3], counts[4], counts[5]};
    for (int i = 0; i < 7; ++i)
        if (outs[i] != nullptr) *outs[i] = values[i];
    return 0;
}

uint32_t qmf_AviKeyMatchList_Clear(qmf_AviKeyMatchList* l) {
    if (l == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    for (uint32_t n = avi_count_of(l->records); n > 0; --n) qmf_AviArray_RemoveAt(l->records, n - 1);
    l->cursor = 0;
    return 0;
}

// ---- group match list ---------------------------------------------------------------------

namespace {

struct AviGroupRecord {
    uint8_t group;
    uint8_t state;
    uint32_t keyA;
    uint32_t keyB;
    qmf_AviGroupMatchPayload payload;
};
static_assert(sizeof(AviGroupRecord) == 24, "group match record of 24 bytes");
constexpr uint8_t kAviGroupType2 = 16;
constexpr uint8_t kAviGroupType3 = 32;

AviGroupRecord avi_group_at(const qmf_AviGroupMatchList* l, uint32_t index) {
    AviGroupRecord g{};
    qmf_AviArray_Get(l->records, index, &g);
    return g;
}

uint32_t avi_read_record(const qmf_AviGroupMatchList* l, uint32_t index, uint8_t* state, uint32_t* keyA,
                         uint32_t* keyB, qmf_AviGroupMatchPayload* payload) {
    AviGroupRecord g{};
    uint32_t r = qmf_AviArray_Get(l->records, index, &g);
    if (r != 0) return r;
    if (state != nullptr) *state = g.state;
    if (keyA != nullptr) *keyA = g.keyA;
    if (keyB != nullptr) *keyB = g.keyB;
    if (payload != nullptr) *payload = g.payload;
    return 0;
}

bool avi_is_replaced(uint8_t s) { return s == kQmfAviMatchReplaced || s == kQmfAviMatchReplacing; }
bool avi_is_changed(uint8_t s) { return s == kQmfAviMatchNew || s == kQmfAviMatchMissing; }

}  // namespace

uint32_t qmf_AviGroupMatchList_New(uint32_t n, qmf_AviGroupMatchList** out) {
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *out = nullptr;
    if (n == 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    if (uint64_t(n) * 2 > 0xFFFFFFFFu) return QMF_AVI_ERR_NO_MEMORY;
    qmf_AviGroupMatchList* l = static_cast<qmf_AviGroupMatchList*>(qmf_avi_Calloc(sizeof(qmf_AviGroupMatchList)));
    if (l == nullptr) return QMF_AVI_ERR_NO_MEMORY;
    uint32_t r = qmf_AviArray_New(sizeof(AviGroupRecord), n * 2, &l->records);
    if (r != 0) {
        qmf_avi_Free(l);
        return r;
    }
    l->backward = l->forward = kQmfAviNoCursor;
    *out = l;
    return 0;
}

uint32_t qmf_AviGroupMatchList_Delete(qmf_AviGroupMatchList* l) {
    if (l == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    qmf_AviArray_Delete(l->records);
    qmf_avi_Free(l);
    return 0;
}

uint32_t qmf_AviGroupMatchList_ResetState(qmf_AviGroupMatchList* l) {
    if (l == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    l->tag = 0;
    l->committed = 0;
    l->lastType = 0;
    return 0;
}

uint32_t qmf_AviGroupMatchList_Reset(qmf_AviGroupMatchList* l) {
    if (l == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    qmf_AviArray_Clear(l->records);
    return qmf_AviGroupMatchList_ResetState(l);
}

uint32_t qmf_AviGroupMatchList_ResetForward(qmf_AviGroupMatchList* l) {
    if (l == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    l->forward = 0;
    return 0;
}

uint32_t qmf_AviGroupMatchList_GetCount(const qmf_AviGroupMatchList* l, uint32_t* count) {
    if (l == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    return qmf_AviArray_GetCount(l->records, count);
}

uint32_t qmf_AviGroupMatchList_AppendListed(qmf_AviGroupMatchList* l, uint32_t type, uint32_t keyA, uint32_t keyB,
                                            const qmf_AviGroupMatchPayload* payload) {
    if (l == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if ((type != 3 && type != 4) || payload == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    AviGroupRecord g{};
    if (type == 4) {
        if (l->lastType != 4) l->sequence4 = static_cast<uint8_t>((l->sequence4 + 1) % 16);
        g.group = l->sequence4;
    } else {
        g.group = kAviGroupType3;
    }
    l->lastType = static_cast<uint8_t>(type);
    g.state = kQmfAviMatchListed;
    g.keyA = keyA;
    g.keyB = keyB;
    g.payload = *payload;
    return qmf_AviArray_Append(l->records, &g);
}

uint32_t qmf_AviGroupMatchList_Match(qmf_AviGroupMatchList* l, uint32_t type, uint32_t keyA, uint32_t keyB,
                                     const qmf_AviGroupMatchPayload* payload, uint32_t groupSize) {
    if (l == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if ((type != 2 && type != 5) || payload == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint8_t d = kAviGroupType2;
    if (type == 5) {
        if (l->lastType != 5) l->sequence5 = static_cast<uint8_t>((l->sequence5 + 1) % 16);
        d = l->sequence5;
    }
    l->lastType = static_cast<uint8_t>(type);
    uint32_t n = avi_count_of(l->records);
    uint32_t r = 0;
    // Type-3 records ahead of the match are new and replacing.
    while (l->committed < n) {
        AviGroupRecord g = avi_group_at(l, l->committed);
        if (g.group != kAviGroupType3) break;
        g.state = kQmfAviMatchReplacing;
        g.payload.p0 = 0;
        if ((r = qmf_AviArray_Set(l->records, l->committed, &g)) != 0) return r;
        ++l->committed;
    }
    uint32_t found = kQmfAviNoCursor;
    for (uint32_t i = l->committed; i < n; ++i) {
        AviGroupRecord g = avi_group_at(l, i);
        if (g.group != d || (l->tag != 0 && g.payload.p2 != l->tag)) break;
        if (g.keyA == keyA && g.keyB == keyB) {
            found = i;
            break;
        }
    }
    if (found != kQmfAviNoCursor) {
        AviGroupRecord g = avi_group_at(l, found);
        l->tag = g.payload.p2;
        g.payload = *payload;
        g.state = kQmfAviMatchFound;
        g.group = d;
        if ((r = qmf_AviArray_Set(l->records, found, &g)) != 0) return r;
        for (uint32_t j = l->committed; j < found; ++j) {
            AviGroupRecord m = avi_group_at(l, j);
            m.state = kQmfAviMatchReplaced;
            m.group = d;
            m.payload.p0 = payload->p0;
            if ((r = qmf_AviArray_Set(l->records, j, &m)) != 0) return r;
        }
        l->committed = found + 1;
    } else {
        AviGroupRecord g{d, kQmfAviMatchNew, keyA, keyB, *payload};
        if ((r = qmf_AviArray_InsertAt(l->records, l->committed, &g)) != 0) return r;
        ++l->committed;
        ++n;
        if (uint64_t(groupSize) == uint64_t(payload->p1) + 1 && groupSize <= l->committed) {
            bool allNew = true;
            for (uint32_t j = l->committed - groupSize; j < l->committed; ++j)
                allNew = allNew && avi_group_at(l, j).state == kQmfAviMatchNew;
            for (uint32_t j = l->committed - groupSize; allNew && j < l->committed; ++j) {
                AviGroupRecord m = avi_group_at(l, j);
                m.state = kQmfAviMatchMissing;
                if ((r = qmf_AviArray_Set(l->records, j, &m)) != 0) return r;
            }
        }
    }
    if (uint64_t(groupSize) == uint64_t(payload->p1) + 1) {
        while (l->tag != 0 && l->committed < n) {
            AviGroupRecord m = avi_group_at(l, l->committed);
            if (m.payload.p2 != l->tag) break;
            m.state = kQmfAviMatchReplaced;
            m.group = d;
            m.payload.p0 = payload->p0;
            if ((r = qmf_AviArray_Set(l->records, l->committed, &m)) != 0) return r;
            ++l->committed;
        }
        l->tag = 0;
    }
    return 0;
}

uint32_t qmf_AviGroupMatchList_Finish(qmf_AviGroupMatchList* l) {
    if (l == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    uint32_t n = avi_count_of(l->records);
    uint32_t p = l->committed == 0 ? 0 : avi_group_at(l, l->committed - 1).payload.p0;
    for (uint32_t i = l->committed; i < n; ++i) {
        AviGroupRecord g = avi_group_at(l, i);
        bool type3 = g.group == kAviGroupType3;
        g.state = type3 ? kQmfAviMatchReplacing : kQmfAviMatchReplaced;
        g.payload.p0 = type3 ? 0 : p;
        uint32_t r = qmf_AviArray_Set(l->records, i, &g);
        if (r != 0) return r;
    }
    l->committed = n;
    l->backward = l->forward = kQmfAviNoCursor;
    for (uint32_t i = n; i > 0; --i)
        if (avi_is_replaced(avi_group_at(l, i - 1).state)) {
            l->backward = i - 1;
            break;
        }
    for (uint32_t i = 0; i < n; ++i)
        if (avi_is_changed(avi_group_at(l, i).state)) {
            l->forward = i;
            break;
        }
    return 0;
}

uint32_t qmf_AviGroupMatchList_NextForward(qmf_AviGroupMatchList* l) {
    if (l == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    uint32_t n = avi_count_of(l->records);
    uint32_t from = l->forward;
    l->forward = kQmfAviNoCursor;
    if (from == kQmfAviNoCursor) return 0;
    for (uint32_t i = from + 1; i < n; ++i)
        if (avi_is_changed(avi_group_at(l, i).state)) {
            l->forward = i;
            break;
        }
    return 0;
}

uint32_t qmf_AviGroupMatchList_NextBackward(qmf_AviGroupMatchList* l) {
    if (l == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    uint32_t from = l->backward;
    l->backward = kQmfAviNoCursor;
    if (from == kQmfAviNoCursor) return 0;
    for (uint32_t i = from; i > 0; --i)
        if (avi_is_replaced(avi_group_at(l, i - 1).state)) {
            l->backward = i - 1;
            break;
        }
    return 0;
}

uint32_t qmf_AviGroupMatchList_ReadForward(const qmf_AviGroupMatchList* l, uint8_t* state, uint32_t* keyA,
                                           uint32_t* keyB, qmf_AviGroupMatchPayload* payload) {
    if (l == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (l->forward == kQmfAviNoCursor) return QMF_AVI_ERR_RANGE;
    return avi_read_record(l, l->forward, state, keyA, keyB, payload);
}

uint32_t qmf_AviGroupMatchList_ReadBackward(const qmf_AviGroupMatchList* l, uint8_t* state, uint32_t* keyA,
                                            uint32_t* keyB, qmf_AviGroupMatchPayload* payload) {
    if (l == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (l->backward == kQmfAviNoCursor) return QMF_AVI_ERR_RANGE;
    return avi_read_record(l, l->backward, state, keyA, keyB, payload);
}

uint32_t qmf_AviGroupMatchList_Get(const qmf_AviGroupMatchList* l, uint32_t index, uint8_t* state, uint32_t* keyA,
                                   uint32_t* keyB, qmf_AviGroupMatchPayload* payload) {
    if (l == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    return avi_read_record(l, index, state, keyA, keyB, payload);
}

uint32_t qmf_AviGroupMatchList_GetGroup(const qmf_AviGroupMatchList* l, uint32_t index, uint8_t* group) {
    if (l == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (group == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    AviGroupRecord g{};
    uint32_t r = qmf_AviArray_Get(l->records, index, &g);
    if (r == 0) *group = g.group;
    return r;
}

uint32_t qmf_AviGroupMatchList_GetNthReplaced(const qmf_AviGroupMatchList* l, uint32_t n, uint8_t* state,
                                              uint32_t* keyA, uint32_t* keyB, qmf_AviGroupMatchPayload* payload) {
    if (l == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    uint32_t count = avi_count_of(l->records), seen = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (avi_is_replaced(avi_group_at(l, i).state) && seen++ == n)
            return avi_read_record(l, i, state, keyA, keyB, payload);
    return 0;
}

uint32_t qmf_AviGroupMatchList_CountStates(const qmf_AviGroupMatchList* l, uint32_t* newCount,
                                           uint32_t* missingCount, uint32_t* replacedCount,
                                           uint32_t* replacingCount) {
    if (l == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    uint32_t counts[6] = {};
    uint32_t n = avi_count_of(l->records);
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t s = avi_group_at(l, i).state;
        if (s < 6) ++counts[s];
    }
    if (newCount != nullptr) *newCount = counts[2];
    if (missingCount != nullptr) *missingCount = counts[3];
    if (replacedCount != nullptr) *replacedCount = counts[4];
    if (replacingCount != nullptr) *replacingCount = counts[5];
    return 0;
}
