// The accessor's two divide calls that need no part records: an M2PS movie divided in front
// of one of its parts (its tail of parts taken by a new content behind it), and the mark
// numbers the two halves of an AVCHD clip would get, read without a change. Both answer the
// halves' positions; the editor decides what is allowed.
#include "avindex/acsr/avi_acsr_api_frame.h"

namespace {

enum : uint32_t {
    kDivItemsApiM2ps = 80,
    kDivItemsApiAvchd = 82,
};

CS_AviEntryPos div_items_position(const avi_ContentPosition& p) {
    return CS_AviEntryPos{p.dateNumber, p.contentNumber};
}

}  // namespace

uint32_t CS_AviAcsr::AddM2PSPlayListItem(const CS_AviEntryPos* position, uint32_t partNumber,
                                         CS_AviEntryPos* firstHalf, CS_AviEntryPos* secondHalf,
                                         uint32_t* divisionPoint, uint32_t* partsMoved) {
    constexpr uint32_t api = kDivItemsApiM2ps;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (position == nullptr || firstHalf == nullptr || secondHalf == nullptr)
        return acsr_api::Refuse(this, true, api, __LINE__);
    // Taken before the outputs are cleared: a caller may pass a half's position in again.
    const avi_ContentPosition at = acsr_api::Position(position);
    *firstHalf = CS_AviEntryPos{0, 0};
    *secondHalf = CS_AviEntryPos{0, 0};
    if (divisionPoint != nullptr) *divisionPoint = 0;
    if (partsMoved != nullptr) *partsMoved = 0;
    avi_DateTime now{};
    if ((r = acsr_api::Now(this, &now, api, __LINE__)) != 0) return r;
    avi_ContentPosition first{}, second{};
    uint32_t point = 0, moved = 0;
    r = avi_edit_DivideM2PSContentAtPart(acsr_api::Editor(m_pEditor), &at, partNumber, &now, &first, &second, &point,
                                         &moved);
    if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
    *firstHalf = div_items_position(first);
    *secondHalf = div_items_position(second);
    if (divisionPoint != nullptr) *divisionPoint = point;
    if (partsMoved != nullptr) *partsMoved = moved;
    return 0;
}

uint32_t CS_AviAcsr::AddAVCHDPlayListItem(const CS_AviEntryPos* position, uint32_t, const void* halfMarks,
                                          uint32_t* markNumber, uint32_t* nextMarkNumber, CS_AviEntryPos* firstHalf,
                                          CS_AviEntryPos* secondHalf) {
    constexpr uint32_t api = kDivItemsApiAvchd;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (position == nullptr || halfMarks == nullptr || markNumber == nullptr || nextMarkNumber == nullptr)
        return acsr_api::Refuse(this, true, api, __LINE__);
    const avi_ContentPosition at = acsr_api::Position(position);
    *markNumber = 0;
    *nextMarkNumber = 0;
    if (firstHalf != nullptr) *firstHalf = CS_AviEntryPos{0, 0};
    if (secondHalf != nullptr) *secondHalf = CS_AviEntryPos{0, 0};
    avi_DateTime now{};
    if ((r = acsr_api::Now(this, &now, api, __LINE__)) != 0) return r;
    avi_MarkPosition marks[2];
    std::memcpy(marks, halfMarks, sizeof marks);
    avi_ContentPosition first{}, second{};
    uint32_t mark = 0, next = 0;
    r = avi_edit_GetAVCHDDivideMarks(acsr_api::Editor(m_pEditor), &at, &marks[0], &marks[1], &mark, &next, &first,
                                     &second);
    if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
    *markNumber = mark;
    *nextMarkNumber = next;
    if (firstHalf != nullptr) *firstHalf = div_items_position(first);
    if (secondHalf != nullptr) *secondHalf = div_items_position(second);
    return 0;
}
