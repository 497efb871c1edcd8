// The accessor's API over the editing of a category's play list: the edit begun in its kind
// (insert a list of contents, insert a date's, insert all, remove a list of items, empty the
// play lists, move a list of items), its points named, run in steps stamped with the current
// date-time and the edit ended; the editor keeps the kind and the points. Each method writes its call record, passes the gate, refuses a
// missing target or list and hands the phase to the editor, whose failure comes back
// converted.
#include "avindex/acsr/avi_acsr_api_frame.h"

namespace {

enum : uint32_t {
    kPlayApiInsertList = 56,
    kPlayApiRemoveList = 57,
    kPlayApiMoveList = 58,
    kPlayApiSetTargets = 59,
    kPlayApiRun = 60,
    kPlayApiInsertDate = 73,
    kPlayApiMoveContents = 74,
    kPlayApiRemoveContents = 75,
    kPlayApiEnd = 76,
};

static_assert(sizeof(CS_AviEntryPos) == sizeof(avi_ContentPosition));

// A begin with a target: the frame, the target required, the editor's begin.
template <typename Begin>
uint32_t play_begin_at(CS_AviAcsr* acsr, CS_AviLog* log, CS_AviMainState& state, uint32_t api,
                       const CS_AviEntryPos* target, const Begin& begin) {
    const uint32_t r = acsr_api::Enter(log, state, api);
    if (r != 0) return r;
    if (target == nullptr) return acsr_api::Refuse(acsr, true, api, __LINE__);
    const avi_ContentPosition at = acsr_api::Position(target);
    return acsr_api::Result(acsr, begin(&at), api, __LINE__);
}

}  // namespace

uint32_t CS_AviAcsr::BeginPlayListEditForInsertList(uint32_t category, const CS_AviEntryPos* target) {
    return play_begin_at(this, m_pLog, m_mainState, kPlayApiInsertList, target, [&](const avi_ContentPosition* at) {
        return avi_edit_BeginPlayListEditForInsertList(acsr_api::Editor(m_pEditor), category, at);
    });
}

uint32_t CS_AviAcsr::BeginPlayListEditForInsertDate(uint32_t category, uint32_t dateIndex,
                                                    const CS_AviEntryPos* target) {
    return play_begin_at(this, m_pLog, m_mainState, kPlayApiInsertDate, target, [&](const avi_ContentPosition* at) {
        return avi_edit_BeginPlayListEditForInsertDate(acsr_api::Editor(m_pEditor), category, dateIndex, at);
    });
}

// Every content of the category's date list inserted at the target.
uint32_t CS_AviAcsr::BeginPlayListEditForMoveContents(uint32_t category, const CS_AviEntryPos* target) {
    return play_begin_at(this, m_pLog, m_mainState, kPlayApiMoveContents, target, [&](const avi_ContentPosition* at) {
        return avi_edit_BeginPlayListEditForInsertAll(acsr_api::Editor(m_pEditor), category, at);
    });
}

uint32_t CS_AviAcsr::BeginPlayListEditForMoveList(uint32_t category, const CS_AviEntryPos* target) {
    return play_begin_at(this, m_pLog, m_mainState, kPlayApiMoveList, target, [&](const avi_ContentPosition* at) {
        return avi_edit_BeginPlayListEditForMoveList(acsr_api::Editor(m_pEditor), category, at);
    });
}

uint32_t CS_AviAcsr::BeginPlayListEditForRemoveList(uint32_t category) {
    constexpr uint32_t api = kPlayApiRemoveList;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    return acsr_api::Result(this, avi_edit_BeginPlayListEditForRemoveList(acsr_api::Editor(m_pEditor), category), api,
                            __LINE__);
}

// Every play list of the category emptied.
uint32_t CS_AviAcsr::BeginPlayListEditForRemoveContents(uint32_t category) {
    constexpr uint32_t api = kPlayApiRemoveContents;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    return acsr_api::Result(this, avi_edit_BeginPlayListEditForEmptyAll(acsr_api::Editor(m_pEditor), category), api,
                            __LINE__);
}

uint32_t CS_AviAcsr::SetPlayListEditTargetContents(uint32_t count, const CS_AviEntryPos* listOfEntry) {
    constexpr uint32_t api = kPlayApiSetTargets;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (listOfEntry == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    return acsr_api::Result(this,
                            avi_edit_SetPlayListEditTargetContents(
                                acsr_api::Editor(m_pEditor), count,
                                reinterpret_cast<const avi_ContentPosition*>(listOfEntry)),
                            api, __LINE__);
}

// One step of at most the word's points (or source contents, or items), both counts as the
// editor gives them: the points done; for the insertion of a date or of all contents the
// contents inserted and the source contents visited. The second count at 0 is the end in
// every kind: in those two kinds a step whose contents were all left out (a movie whose files
// are not consistent) inserts none but still visits them.
uint32_t CS_AviAcsr::RunPlayListEdit(uint32_t word, uint32_t* word2, uint32_t* word3) {
    constexpr uint32_t api = kPlayApiRun;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (word2 == nullptr || word3 == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    *word2 = 0;
    *word3 = 0;
    avi_DateTime now{};
    if ((r = acsr_api::Now(this, &now, api, __LINE__)) != 0) return r;
    return acsr_api::Result(this, avi_edit_RunPlayListEdit(acsr_api::Editor(m_pEditor), word, &now, word2, word3),
                            api, __LINE__);
}

uint32_t CS_AviAcsr::EndPlayListEdit() {
    constexpr uint32_t api = kPlayApiEnd;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    return acsr_api::Result(this, avi_edit_EndPlayListEdit(acsr_api::Editor(m_pEditor)), api, __LINE__);
}
