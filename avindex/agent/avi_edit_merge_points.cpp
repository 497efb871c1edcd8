// The editor's members for its merge and search walks: a position's value in position
// units, the order of two positions, the items between two places of a category's date
// list and the decision where a merge goes. They are steps of the walks, not operations:
// no trace record, no gate, and their failures are their callers' to report.
#include "avindex/agent/avi_editor.h"
#include "avindex/sdk/avi_sdk.h"

namespace {

constexpr uint32_t kMergeDateList = 0;

uint64_t merge_time(const avi_MergePosition& p) { return uint64_t{p.timeHigh} << 32 | p.timeLow; }

bool merge_has_place(const avi_MergePosition& p) { return p.unitCount != 0 && p.unitOffset != 0; }

uint32_t merge_value(avi_AVIndexEditor* editor, const avi_MergePosition& p, uint64_t* value) {
    uint32_t high = 0, low = 0;
    const uint32_t r = avi_edit_GetPositionValue(editor, &p, &high, &low);
    *value = uint64_t{high} << 32 | low;
    return r;
}

// The item count of the group at a 1-based place of the category's date list.
uint32_t merge_group_count(avi_AVIndexEditor* editor, uint32_t category, uint32_t group, uint32_t* count) {
    qmf_AviEntryId folder = 0;
    return avi_common_GetFolderAt(editor->head.owner, editor->values.pEntryCache, editor->log, category,
                                  kMergeDateList, group, &folder, count);
}

}  // namespace

uint32_t avi_edit_GetPositionValue(avi_AVIndexEditor* editor, const void* position, uint32_t* high, uint32_t* low) {
    if (editor == nullptr || position == nullptr || high == nullptr || low == nullptr) return AVI_ERR_RANGE;
    const auto* p = static_cast<const avi_MergePosition*>(position);
    CS_AviAcsr* owner = editor->head.owner;
    uint32_t productHigh = 0, productLow = 0;
    avi_sdk_MulUInt32(owner, p->unitCount, editor->unitLength, &productHigh, &productLow);
    return avi_sdk_AddUInt64(owner, productHigh, productLow, 0, p->unitOffset, high, low);
}

uint32_t avi_edit_IsPositionAfter(avi_AVIndexEditor* editor, const void* a, const void* b, uint8_t* after) {
    if (editor == nullptr || a == nullptr || b == nullptr || after == nullptr) return AVI_ERR_RANGE;
    const auto& pa = *static_cast<const avi_MergePosition*>(a);
    const auto& pb = *static_cast<const avi_MergePosition*>(b);
    *after = 0;
    if (merge_time(pa) != merge_time(pb)) {
        *after = merge_time(pa) > merge_time(pb) ? 1 : 0;
        return 0;
    }
    if (!merge_has_place(pa) || !merge_has_place(pb)) return 0;
    uint64_t va = 0, vb = 0;
    uint32_t r = merge_value(editor, pa, &va);
    if (r == 0) r = merge_value(editor, pb, &vb);
    if (r != 0) return r;
    if (editor->unitLength < pa.unitOffset) {
        uint32_t high = 0, low = 0;
        if ((r = avi_sdk_AddUInt64(editor->head.owner, uint32_t(vb >> 32), uint32_t(vb), 0, editor->unitLength, &high,
                                   &low)) != 0)
            return r;
        *after = va >= (uint64_t{high} << 32 | low) ? 1 : 0;
    } else {
        *after = va > vb ? 1 : 0;
    }
    return 0;
}

uint32_t avi_edit_CountItemsBetween(avi_AVIndexEditor* editor, uint32_t listKind, uint32_t value,
                                    const avi_ContentPosition* a, const avi_ContentPosition* b, uint32_t* total) {
    if (editor == nullptr || a == nullptr || b == nullptr || total == nullptr) return AVI_ERR_RANGE;
    if (b->dateNumber == 0 && b->contentNumber == 0) {
        *total = 0;
        return 0;
    }
    if (b->dateNumber == a->dateNumber) {
        *total += value - b->contentNumber + 1;
        return 0;
    }
    if (b->dateNumber > a->dateNumber) {
        if (b->contentNumber != 1) return AVI_ERR_INTERNAL;
        *total = 0;
        return 0;
    }
    uint32_t count = 0;
    uint32_t r = merge_group_count(editor, listKind, b->dateNumber, &count);
    if (r != 0) return r;
    uint32_t sum = *total + count - a->contentNumber - 1;
    for (uint32_t group = b->dateNumber + 1; group <= a->dateNumber; ++group) {
        if ((r = merge_group_count(editor, listKind, group, &count)) != 0) return r;
        sum += count;
    }
    *total = sum;
    return 0;
}

uint32_t avi_edit_DecideMergePoint(avi_AVIndexEditor* editor, uint8_t flag, const uint32_t candidate[2],
                                   uint32_t candidateValue, qmf_AviEntryId entryA, const void* positionA,
                                   qmf_AviEntryId entryB, const void* positionB, uint8_t* found, uint32_t entry[2],
                                   uint32_t* value, uint8_t* exact) {
    if (editor == nullptr || candidate == nullptr || positionA == nullptr || positionB == nullptr ||
        found == nullptr || entry == nullptr || value == nullptr || exact == nullptr)
        return AVI_ERR_RANGE;
    const auto& pa = *static_cast<const avi_MergePosition*>(positionA);
    const auto& pb = *static_cast<const avi_MergePosition*>(positionB);
    avi_MergeCandidate& cached = editor->firstCandidate;
    *found = 0;
    if (merge_time(pa) > merge_time(pb)) {
        const bool useCached = cached.entry[0] != 0;
        *found = 1;
        *exact = 0;
        entry[0] = useCached ? cached.entry[0] : candidate[0];
        entry[1] = useCached ? cached.entry[1] : candidate[1];
        *value = useCached ? cached.value : candidateValue;
        return 0;
    }
    if (merge_time(pa) < merge_time(pb)) return 0;
    if (entryA == entryB && pa.unitCount == pb.unitCount && pa.unitOffset == pb.unitOffset) {
        // Without the flag the point is where the editor finds the entry itself: its id
        // {date folder, content} in its category, with the candidate's value.
        if (flag == 0) {
            avi_ContentPosition id{};
            const uint32_t r = avi_edit_GetEntryIdOf(editor, entryA, &id);
            if (r != 0) return r;
            *found = 1;
            *exact = 0;
            entry[0] = id.dateNumber;
            entry[1] = id.contentNumber;
            *value = candidateValue;
            return 0;
        }
        *found = 1;
        *exact = 1;
        entry[0] = candidate[0];
        entry[1] = candidate[1];
        *value = candidateValue;
        return 0;
    }
    if (cached.entry[0] != 0) return 0;
    uint8_t after = 0;
    const uint32_t r = avi_edit_IsPositionAfter(editor, positionA, positionB, &after);
    if (r != 0) return r;
    if (after != 0) cached = {{candidate[0], candidate[1]}, candidateValue};
    return 0;
}
