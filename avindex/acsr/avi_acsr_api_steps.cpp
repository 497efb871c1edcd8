// The accessor's API that steps from a content of a category's date list or play list to the
// content a number of steps before or after it, for every category and for the AVCHD
// contents alone. Each pair of methods shares one worker: the play-list method passes list
// kind 1, its partner of the date list 0. The method writes its own call record and passes
// the gate under its own code; the worker checks the arguments, clears the outputs and hands
// the step to the editor, recording a failure under the code of the date-list method. The
// forward steps over every category have codes of their own (101 and 105, which the gate
// admits): the step back keeps 102 and 106.
#include "avindex/acsr/avi_acsr_api_frame.h"

namespace {

// Two templates carry the work, one for every category and one for the AVCHD contents, and the
// direction is just the callable passed in as step. A position arrives as a CS_AviEntryPos, is
// turned into the editor's avi_ContentPosition, and the position reached travels back the same way
// through a local. The other results, apart from the file record, are written by the editor
// straight into the caller's variables. Nothing is remembered here between calls, so a caller that
// wants to go on stepping passes the returned position in again.
enum : uint32_t {
    kStepsApiNextAvchdDate = 99,
    kStepsApiPrevAvchdDate = 100,
    kStepsApiNextContentDate = 101,
    kStepsApiContentDate = 102,
    // This code and the other play-list codes reach only the gate. A null position given to
    // GetNextAvchdPlayListContent, for example, enters under 103 and is refused under 99.
    kStepsApiNextAvchdPlayList = 103,
    kStepsApiPrevAvchdPlayList = 104,
    kStepsApiNextContentPlayList = 105,
    kStepsApiContentPlayList = 106,
};

constexpr uint32_t kStepsDateList = 0;
constexpr uint32_t kStepsPlayList = 1;
// The worker copies sizeof(avi_ContentFileRecord) bytes out of and back into the caller's plain
// byte buffer, so the buffer must hold at least 16 bytes. The assertion stops the build if the
// structure changes size, which would make those copies overrun the buffer or cut the record
// short.
constexpr size_t kStepsFileRecordSize = 16;
static_assert(sizeof(avi_ContentFileRecord) == kStepsFileRecordSize);

// The 16-byte file record: its first byte and its third and fourth words cleared.
void steps_clear_file_record(uint8_t* record) {
    // Bytes 1 to 7 are left as the caller had them, and they go on to the editor with the rest of
    // the record.
    record[0] = 0;
    // Offset 8 plus 8 bytes ends exactly at the record's 16 bytes, so a different record size
    // means revisiting these numbers too.
    std::memset(record + 8, 0, 8);
}

}  // namespace

namespace {

// One step of every category, forward or back.
template <typename Step>
uint32_t steps_content(CS_AviAcsr* acsr, void* editor, const Step& step, uint32_t api, uint32_t category,
                       uint32_t listKind, const CS_AviEntryPos* position, uint32_t member, uint32_t steps,
                       uint16_t nameLength, uint8_t* foundFlag, char* name, CS_AviEntryPos* newPosition,
                       uint32_t* newMember, uint32_t* memberCount, uint32_t* duration, uint8_t* fileRecord) {
    // All eight pointers are tested before anything is written, so a refused call leaves every
    // output as it was. The name buffer must be non-null even when nameLength is 0. The category,
    // member and step count are not tested here and go to the editor as given.
    if (position == nullptr || foundFlag == nullptr || name == nullptr || newPosition == nullptr ||
        newMember == nullptr || memberCount == nullptr || duration == nullptr || fileRecord == nullptr)
        return acsr_api::Refuse(acsr, true, api, __LINE__);
    // Read before the outputs are cleared: the caller may step from the position it is given.
    const avi_ContentPosition at = acsr_api::Position(position);
    *foundFlag = 0;
    // With a length of 0 the buffer has no room even for the terminator, so it is not touched.
    // Otherwise only the first byte is set, which is enough to make it an empty string.
    if (nameLength != 0) name[0] = '\0';
    *newPosition = CS_AviEntryPos{0, 0};
    *newMember = 0;
    *memberCount = 0;
    *duration = 0;
    // The clearing has to come before the copy into the local record below, because that copy is
    // what the editor receives.
    steps_clear_file_record(fileRecord);
    // Value-initialised, so that the copy back into newPosition has defined numbers to read even
    // if the step fails before writing any.
    avi_ContentPosition to{};
    avi_ContentFileRecord file{};
    // The caller's buffer is a byte pointer with no promise of alignment, so the record is copied
    // into a properly typed local instead of being reached through a cast.
    std::memcpy(&file, fileRecord, sizeof file);
    // The argument order must match the wrappers below. The found flag, name, member, member count
    // and duration are the caller's own variables, while the position and file record are locals
    // that still have to be copied out.
    const uint32_t r = step(acsr_api::Editor(editor), category, listKind, &at, member, steps, nameLength, foundFlag,
                            name, &to, newMember, memberCount, duration, &file);
    *newPosition = CS_AviEntryPos{to.dateNumber, to.contentNumber};
    // Both copies back happen before the result is looked at, so after a failed step the caller
    // sees whatever the editor left in the locals, not its earlier values.
    std::memcpy(fileRecord, &file, sizeof file);
    return acsr_api::Result(acsr, r, api, __LINE__);
}

// One step among the AVCHD contents, forward or back.
template <typename Step>
uint32_t steps_avchd(CS_AviAcsr* acsr, void* editor, const Step& step, uint32_t api, uint32_t listKind,
                     const CS_AviEntryPos* position, uint32_t steps, uint8_t* foundFlag, uint32_t* markNumber,
                     CS_AviEntryPos* newPosition, uint32_t* duration) {
    // As in the worker for every category, a refusal comes before the first write, here for five
    // pointers.
    if (position == nullptr || foundFlag == nullptr || markNumber == nullptr || newPosition == nullptr ||
        duration == nullptr)
        return acsr_api::Refuse(acsr, true, api, __LINE__);
    // Taken before the clearing because position and newPosition may be the same object. If that
    // object holds {3, 5}, it becomes {0, 0} below while the step still starts from the copy.
    const avi_ContentPosition at = acsr_api::Position(position);
    *foundFlag = 0;
    *markNumber = 0;
    *newPosition = CS_AviEntryPos{0, 0};
    *duration = 0;
    // Defined from the start, since its numbers are copied out whatever the step returns.
    avi_ContentPosition to{};
    const uint32_t r = step(acsr_api::Editor(editor), listKind, &at, steps, foundFlag, markNumber, &to, duration);
    *newPosition = CS_AviEntryPos{to.dateNumber, to.contentNumber};
    // Reached on success and failure alike, after the outputs have been filled in.
    return acsr_api::Result(acsr, r, api, __LINE__);
}

// The editor's steps as plain callables (the AVCHD step has a namesake of another form).
uint32_t steps_prev(avi_AVIndexEditor* e, uint32_t c, uint32_t k, const avi_ContentPosition* p, uint32_t m, uint32_t s,
                    uint16_t l, uint8_t* f, char* n, avi_ContentPosition* q, uint32_t* nm, uint32_t* mc, uint32_t* d,
                    avi_ContentFileRecord* file) {
    // Three uint32_t pointers stand side by side in this list (new member, member count,
    // duration). Swapping two of them would still compile and would only mix up the caller's
    // results.
    return avi_edit_GetPrevContent(e, c, k, p, m, s, l, f, n, q, nm, mc, d, file);
}
// Has the same signature as steps_prev, which is what lets one template call either.
uint32_t steps_next(avi_AVIndexEditor* e, uint32_t c, uint32_t k, const avi_ContentPosition* p, uint32_t m, uint32_t s,
                    uint16_t l, uint8_t* f, char* n, avi_ContentPosition* q, uint32_t* nm, uint32_t* mc, uint32_t* d,
                    avi_ContentFileRecord* file) {
    return avi_edit_GetNextContent(e, c, k, p, m, s, l, f, n, q, nm, mc, d, file);
}
// The template deduces its callable's type from the argument, which fails for an overloaded name.
// This function has a single signature, and the typed arguments of the call inside it select the
// right overload.
uint32_t steps_prev_avchd(avi_AVIndexEditor* e, uint32_t k, const avi_ContentPosition* p, uint32_t s, uint8_t* f,
                          uint32_t* mark, avi_ContentPosition* q, uint32_t* d) {
    return avi_edit_GetPrevAvchdContent(e, k, p, s, f, mark, q, d);
}
uint32_t steps_next_avchd(avi_AVIndexEditor* e, uint32_t k, const avi_ContentPosition* p, uint32_t s, uint8_t* f,
                          uint32_t* mark, avi_ContentPosition* q, uint32_t* d) {
    return avi_edit_GetNextAvchdContent(e, k, p, s, f, mark, q, d);
}

}  // namespace

// ---- the workers --------------------------------------------------------------------------

uint32_t CS_AviAcsr::StepPrevContent(uint32_t category, uint32_t listKind, const CS_AviEntryPos* position,
                                     uint32_t member, uint32_t steps, uint16_t nameLength, uint8_t* foundFlag,
                                     char* name, CS_AviEntryPos* newPosition, uint32_t* newMember,
                                     uint32_t* memberCount, uint32_t* duration, uint8_t* fileRecord) {
    // The code is fixed to the date list's 102 whatever listKind says. There is no gate check
    // here, so a caller must have passed Enter first.
    return steps_content(this, m_pEditor, steps_prev, kStepsApiContentDate, category, listKind, position, member,
                         steps, nameLength, foundFlag, name, newPosition, newMember, memberCount, duration,
                         fileRecord);
}

// Differs from StepPrevContent only in the callable and in the failure code, 101. The gate is
// again the caller's duty.
uint32_t CS_AviAcsr::StepNextContent(uint32_t category, uint32_t listKind, const CS_AviEntryPos* position,
                                     uint32_t member, uint32_t steps, uint16_t nameLength, uint8_t* foundFlag,
                                     char* name, CS_AviEntryPos* newPosition, uint32_t* newMember,
                                     uint32_t* memberCount, uint32_t* duration, uint8_t* fileRecord) {
    return steps_content(this, m_pEditor, steps_next, kStepsApiNextContentDate, category, listKind, position, member,
                         steps, nameLength, foundFlag, name, newPosition, newMember, memberCount, duration,
                         fileRecord);
}

// Failures carry 100 for both lists, and the gate must already have been passed.
uint32_t CS_AviAcsr::StepPrevAvchdContent(uint32_t listKind, const CS_AviEntryPos* position, uint32_t steps,
                                          uint8_t* foundFlag, uint32_t* markNumber, CS_AviEntryPos* newPosition,
                                          uint32_t* duration) {
    return steps_avchd(this, m_pEditor, steps_prev_avchd, kStepsApiPrevAvchdDate, listKind, position, steps,
                       foundFlag, markNumber, newPosition, duration);
}

// Failures carry 99 for both lists, and the gate must already have been passed.
uint32_t CS_AviAcsr::StepNextAvchdContent(uint32_t listKind, const CS_AviEntryPos* position, uint32_t steps,
                                          uint8_t* foundFlag, uint32_t* markNumber, CS_AviEntryPos* newPosition,
                                          uint32_t* duration) {
    return steps_avchd(this, m_pEditor, steps_next_avchd, kStepsApiNextAvchdDate, listKind, position, steps,
                       foundFlag, markNumber, newPosition, duration);
}

// ---- the methods: their own call record and gate, then the worker -------------------------

uint32_t CS_AviAcsr::GetPrevPlayListContent(uint32_t category, const CS_AviEntryPos* entryPosition,
                                            uint32_t v32BitValue, uint32_t stepCount, uint16_t v16BitName,
                                            uint8_t* foundFlag, char* nameBuffer,
                                            CS_AviEntryPos* resultingEntryPosition, uint32_t* v32BitValue2,
                                            uint32_t* v32BitValue3, uint32_t* v32BitValue4, uint8_t* v16ByteRecord) {
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, kStepsApiContentPlayList);
    // A refusal at the gate returns before the worker runs, so the outputs are not even cleared
    // and still hold the caller's old values.
    if (r != 0) return r;
    // The numbered parameters take their meaning from the worker's order: v32BitValue is the
    // member to start from, v16BitName the name length, v32BitValue2 the new member, v32BitValue3
    // the member count, v32BitValue4 the duration and v16ByteRecord the 16-byte file record.
    return StepPrevContent(category, kStepsPlayList, entryPosition, v32BitValue, stepCount, v16BitName, foundFlag,
                           nameBuffer, resultingEntryPosition, v32BitValue2, v32BitValue3, v32BitValue4,
                           v16ByteRecord);
}

uint32_t CS_AviAcsr::GetPrevDateContent(uint32_t category, const CS_AviEntryPos* entryPosition, uint32_t v32BitValue,
                                        uint32_t stepCount, uint16_t v16BitName, uint8_t* foundFlag, char* nameBuffer,
                                        CS_AviEntryPos* resultingEntryPosition, uint32_t* v32BitValue2,
                                        uint32_t* v32BitValue3, uint32_t* v32BitValue4, uint8_t* v16ByteRecord) {
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, kStepsApiContentDate);
    if (r != 0) return r;
    // Gate and worker use the same code here, 102, unlike the play-list method above.
    return StepPrevContent(category, kStepsDateList, entryPosition, v32BitValue, stepCount, v16BitName, foundFlag,
                           nameBuffer, resultingEntryPosition, v32BitValue2, v32BitValue3, v32BitValue4,
                           v16ByteRecord);
}

uint32_t CS_AviAcsr::GetNextPlayListContent(uint32_t category, const CS_AviEntryPos* entryPosition,
                                            uint32_t v32BitValue, uint32_t stepCount, uint16_t v16BitName,
                                            uint8_t* foundFlag, char* nameBuffer,
                                            CS_AviEntryPos* resultingEntryPosition, uint32_t* v32BitValue2,
                                            uint32_t* v32BitValue3, uint32_t* v32BitValue4, uint8_t* v16ByteRecord) {
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, kStepsApiNextContentPlayList);
    if (r != 0) return r;
    // Enters under 105, but a failure in the worker is reported under 101.
    return StepNextContent(category, kStepsPlayList, entryPosition, v32BitValue, stepCount, v16BitName, foundFlag,
                           nameBuffer, resultingEntryPosition, v32BitValue2, v32BitValue3, v32BitValue4,
                           v16ByteRecord);
}

uint32_t CS_AviAcsr::GetNextDateContent(uint32_t category, const CS_AviEntryPos* entryPosition, uint32_t v32BitValue,
                                        uint32_t stepCount, uint16_t v16BitName, uint8_t* foundFlag, char* nameBuffer,
                                        CS_AviEntryPos* resultingEntryPosition, uint32_t* v32BitValue2,
                                        uint32_t* v32BitValue3, uint32_t* v32BitValue4, uint8_t* v16ByteRecord) {
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, kStepsApiNextContentDate);
    if (r != 0) return r;
    return StepNextContent(category, kStepsDateList, entryPosition, v32BitValue, stepCount, v16BitName, foundFlag,
                           nameBuffer, resultingEntryPosition, v32BitValue2, v32BitValue3, v32BitValue4,
                           v16ByteRecord);
}

uint32_t CS_AviAcsr::GetPrevAvchdPlayListContent(const CS_AviEntryPos* entryPosition, uint32_t stepCount,
                                                 uint8_t* foundFlag, uint32_t* v32BitValue,
                                                 CS_AviEntryPos* resultingEntryPosition, uint32_t* v32BitValue2) {
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, kStepsApiPrevAvchdPlayList);
    if (r != 0) return r;
    // In the AVCHD methods v32BitValue is an output, the mark number, and v32BitValue2 is the
    // duration. Neither has the meaning it has in the methods for every category.
    return StepPrevAvchdContent(kStepsPlayList, entryPosition, stepCount, foundFlag, v32BitValue,
                                resultingEntryPosition, v32BitValue2);
}

uint32_t CS_AviAcsr::GetPrevAvchdDateContent(const CS_AviEntryPos* entryPosition, uint32_t stepCount,
                                             uint8_t* foundFlag, uint32_t* v32BitValue,
                                             CS_AviEntryPos* resultingEntryPosition, uint32_t* v32BitValue2) {
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, kStepsApiPrevAvchdDate);
    if (r != 0) return r;
    return StepPrevAvchdContent(kStepsDateList, entryPosition, stepCount, foundFlag, v32BitValue,
                                resultingEntryPosition, v32BitValue2);
}

uint32_t CS_AviAcsr::GetNextAvchdPlayListContent(const CS_AviEntryPos* entryPosition, uint32_t stepCount,
                                                 uint8_t* foundFlag, uint32_t* v32BitValue,
                                                 CS_AviEntryPos* resultingEntryPosition, uint32_t* v32BitValue2) {
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, kStepsApiNextAvchdPlayList);
    if (r != 0) return r;
    // List kind 1 is all that separates this call from the date-list one once the gate has
    // admitted 103.
    return StepNextAvchdContent(kStepsPlayList, entryPosition, stepCount, foundFlag, v32BitValue,
                                resultingEntryPosition, v32BitValue2);
}

uint32_t CS_AviAcsr::GetNextAvchdDateContent(const CS_AviEntryPos* entryPosition, uint32_t stepCount,
                                             uint8_t* foundFlag, uint32_t* v32BitValue,
                                             CS_AviEntryPos* resultingEntryPosition, uint32_t* v32BitValue2) {
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, kStepsApiNextAvchdDate);
    if (r != 0) return r;
    return StepNextAvchdContent(kStepsDateList, entryPosition, stepCount, foundFlag, v32BitValue,
                                resultingEntryPosition, v32BitValue2);
}
