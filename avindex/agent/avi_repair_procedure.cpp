// The repair procedure over the reconstructor: each step of a repair kind gated by the
// repairer's state word, the property file opened as the step needs it, the reconstructor's
// step called with the repairer's accessor, and the state moved on, or to 0 when the step
// fails; with the file state a repair begins with and the small members that go with them.
#include <cstring>

#include "avindex/port/avi_port_services.h"
#include "avindex/agent/avi_repairer.h"

namespace {

// Each number goes both to the state gate and to the log, so the two always speak of the same
// step. A step handed another step's number would be gated by that step's rule and logged under
// it. The numbers are part of the contract with the gate and are not free to be renumbered here.
enum : uint32_t {
    kFnMplsInfo = 26,
    kFnBeginAviAvcHd = 27,
    kFnRunAviAvcHd = 28,
    kFnEndAviAvcHd = 29,
    kFnBeginRealAvcHd = 30,
    kFnRunRealAvcHd = 31,
    kFnEndRealAvcHd = 32,
    kFnRealCount = 33,
    kFnContentInfo = 34,
    kFnBeginRegister = 38,
    kFnNextAvcHdId = 39,
    kFnNextRegPath = 40,
    kFnEndRegister = 44,
    kFnBeginAviLoad = 79,
    kFnRunAviLoad = 80,
    kFnEndAviLoad = 81,
    kFnBeginRealLoad = 82,
    kFnRunRealLoad = 83,
    kFnEndRealLoad = 84,
    kFnBeginMplsLoad = 85,
    kFnRunMplsLoad = 86,
    kFnEndMplsLoad = 87,
    kFnFileState = 88,
    kFnBeginRealCompare = 89,
    kFnRunRealCompare = 90,
    kFnEndRealCompare = 91,
    kFnStoreValue = 92,
    kFnEngineState = 101,
};

// The profile kind handed to avi_repair_BuildProfileData when a real AVCHD entry is compared.
constexpr uint32_t kProfileAvcHd = 2;

// The property file a step opens before its reconstructor call.
enum class Files { None, ByFileState, OrigRead, OrigWrite, OrigThumbWrite };

// A state the step moves on from, and the state it reaches.
struct Move {
    // Taken together, the pairs used by the steps form three separate chains of states. One runs 4
    // to 14 and takes in the MPLS and AVCHD steps, one runs 19 to 27, and one runs 32 to 40.
    // Registration then lands on 17, 30 or 43, and its end on 18, 31 or 44. A step shared by
    // several chains lists one pair for each of them.
    uint32_t from, to;
};

// Accepts a null repairer, in which case the error is reported with a null log. The result is
// whatever avi_lib_LogError returns, and callers pass that on as their own result.
uint32_t proc_fail(avi_AVIndexRepairer* repairer, uint32_t code, uint32_t function, uint32_t line) {
    return avi_lib_LogError(repairer != nullptr ? repairer->log : nullptr, kAviRepairModule, code, function, line);
}

// The frame's head: a missing repairer refused, the call recorded.
bool proc_enter(avi_AVIndexRepairer* repairer, uint32_t function, uint32_t* r) {
    // The caller's result is written only on refusal, so a caller returns it only when this
    // function gives false. The steps clear their outputs after this check, which means that a
    // null repairer leaves those outputs as the caller had them.
    if (repairer == nullptr) {
        *r = proc_fail(nullptr, AVI_ERR_NULL_HANDLE, function, __LINE__);
        return false;
    }
    if (repairer->log != nullptr) repairer->log->LogFuncCall(kAviRepairModule, function);
    return true;
}

// The gate of the function, by its content type for the typed steps (a negative type: the
// plain gate). A refusal is logged and leaves the state.
uint32_t proc_gate(avi_AVIndexRepairer* repairer, uint32_t function, int64_t contentType = -1) {
    // The 64-bit parameter keeps the marker apart from real types: a caller's 0xFFFFFFFF arrives
    // as 4294967295, not as -1, and so still takes the typed gate.
    const uint32_t r = contentType < 0
                           ? avi_repair_CheckState(repairer, function)
                           : avi_repair_CheckStateByKind(repairer, function, static_cast<uint32_t>(contentType));
    // The line recorded is this one for whichever step was refused, so it is the function number
    // that tells the steps apart in the log.
    return r != 0 ? proc_fail(repairer, r, function, __LINE__) : 0;
}

// The last argument of the property file calls is 0 for the reading modes and 1 for the writing
// ones. An error is returned unlogged, because the callers log it under their own function number.
uint32_t proc_open(avi_AVIndexRepairer* repairer, Files files) {
    CS_AviAcsr* owner = repairer->owner;
    avi_AviFileManager* manager = repairer->fileManager;
    switch (files) {
        case Files::None: return 0;
        case Files::ByFileState: return avi_man_OpenCurPropFile(owner, manager, 0);
        case Files::OrigRead: return avi_man_SetOrigPropFileOpen(owner, manager, 0);
        case Files::OrigWrite: return avi_man_SetOrigPropFileOpen(owner, manager, 1);
        case Files::OrigThumbWrite: {
            const uint32_t r = avi_man_SetOrigPropFileOpen(owner, manager, 1);
            // The thumbnail file is opened only once the property file is open, so the first
            // failure is the one reported.
            return r != 0 ? r : avi_man_OpenThumPictFile(owner, manager, 1);
        }
    }
    return 0;
}

// The state reached from the current one; a state the step has no move from ends the
// procedure.
uint32_t proc_next(const avi_AVIndexRepairer* repairer, const Move* moves, uint32_t count) {
    // The first matching pair wins. The 0 returned when nothing matches is the same value that a
    // failed step sets, so a forgotten pair in a step's table ends the procedure even though the
    // step itself succeeded.
    for (uint32_t i = 0; i < count; ++i)
        if (moves[i].from == repairer->state) return moves[i].to;
    return 0;
}

// A step after its gate: the files opened, the reconstructor called, the state moved on
// (no moves: kept) or ended, the files closed again when the step closes them. The
// reconstructor's failure comes back as the wrapper logged it; the others are logged here.
template <size_t N, typename Call>
uint32_t proc_run(avi_AVIndexRepairer* repairer, uint32_t function, Files files, bool closes, const Move (&moves)[N],
                  Call call) {
    // The files are opened before the reconstructor is called, and a failure here ends the
    // procedure without making the call. For example, an End step in state 6 whose property file
    // does not open leaves the state at 0, not at 7.
    uint32_t r = proc_open(repairer, files);
    if (r != 0) {
        avi_repair_SetState(repairer, 0);
        return proc_fail(repairer, r, function, __LINE__);
    }
    // The call runs while the state is still the one the gate accepted, and some calls read it. It
    // has finished before this function returns, which is why the steps may capture their locals
    // by reference.
    r = call();
    if (r != 0) {
        avi_repair_SetState(repairer, 0);
    } else if (N != 0 && moves[0].from != 0) {
        // The new state is looked up after the call, from the state as it stands then. A first
        // pair starting from 0 means that the state is kept, so a real table must not begin with a
        // move from 0.
        avi_repair_SetState(repairer, proc_next(repairer, moves, N));
    }
    if (closes) {
        // The close is done after a failed call as well, so that a failing End step still gives up
        // its files. The call's error takes precedence, and a close error is logged and returned
        // only when the call succeeded.
        const uint32_t closed = avi_man_CloseAviFiles(repairer->fileManager);
        if (r == 0 && closed != 0) r = proc_fail(repairer, closed, function, __LINE__);
    }
    return r;
}

// An array cannot have zero elements, so "no move" is written as a single pair from state 0, which
// proc_run recognises. The Run steps use it: they can be repeated in the same state until the End
// step moves on.
constexpr Move kKeep[1] = {{0, 0}};

// The reconstruction kind of functions 79 and 82 and of the consistency time.
uint32_t reconstruction_kind(uint32_t contentType) {
    // The two numberings differ: content type 0 becomes 2, type 1 stays 1 and type 2 becomes 3. An
    // unknown type becomes 0 and is passed on as such, not refused here.
    switch (contentType) {
        case 0: return 2;
        case 1: return 1;
        case 2: return 3;
        default: return 0;
    }
}

// The numbering used by the comparison and registration calls, as against reconstruction_kind for
// the loads. The two must not be exchanged. The kind starts at 0, so a conversion that writes
// nothing yields 0.
uint32_t content_kind(uint32_t contentType) {
    uint8_t kind = 0;
    avi_repair_ConvContentType(contentType, &kind);
    return kind;
}

// Null outputs are accepted. Steps call this before their gate, so a refused caller reads zero, or
// a null pointer for a pointer output, and not a stale value.
template <typename T>
void proc_clear(T* out) {
    if (out != nullptr) *out = T{};
}

// A transit into the consistency mode before a comparison's begin: its failure is returned
// at once and leaves the state; success sets the intermediate state.
template <typename Begin>
uint32_t proc_compare_begin(avi_AVIndexRepairer* repairer, uint32_t function, const Move* between, uint32_t count,
                            Begin begin) {
    uint32_t r = proc_open(repairer, Files::ByFileState);
    if (r != 0) {
        avi_repair_SetState(repairer, 0);
        return proc_fail(repairer, r, function, __LINE__);
    }
    // The order matters: the state moves only after the transit has succeeded, so a failed transit
    // can be tried again from the same state as far as the gate is concerned. A failed open, just
    // above, ends the procedure instead.
    if ((r = avi_sdk_TransitToConsistencyMode(repairer->owner)) != 0) return r;
    avi_repair_SetState(repairer, proc_next(repairer, between, count));
    r = begin();
    // The final state is always one above the intermediate one, so the tables given here name only
    // the latter. With the pair 9 to 10, the state is 10 while the begin call runs, then 11 on
    // success or 0 on failure. The matching End step starts from that higher number: 11, 26 or 39.
    avi_repair_SetState(repairer, r == 0 ? repairer->state + 1 : 0);
    return r;
}

}  // namespace

// Translates the content type, and for type 2 also the restore kind, into the file state that
// later steps consult when they open files by file state. It therefore comes first in each chain,
// ahead of the loads.
uint32_t avi_repair_SetRepairFileState(avi_AVIndexRepairer* repairer, uint32_t contentType, uint32_t restoreKind) {
    uint32_t r = 0;
    if (!proc_enter(repairer, kFnFileState, &r)) return r;
    if ((r = proc_gate(repairer, kFnFileState)) != 0) return r;
    CS_AviFileState* state = repairer->fileState;
    uint32_t fileState = 0;
    bool set = true;
    switch (contentType) {
        case 0: fileState = CS_AviFileState::NEED_FORMAT; break;
        case 1: fileState = CS_AviFileState::NORMAL; break;
        case 2:
            switch (restoreKind) {
                case 1: fileState = CS_AviFileState::NEED_ORIGINAL_RESTORE; break;
                case 2: fileState = CS_AviFileState::NEED_BACKUP_RESTORE; break;
                case 3: fileState = CS_AviFileState::NORMAL; break;
                // An unknown restore kind returns before either state is touched, so the repairer
                // stays at the same step.
                default: return AVI_ERR_INTERNAL;
            }
            break;
        // Other content types leave the file state as it was, yet the procedure still moves on
        // below.
        default: set = false; break;
    }
    if (set && state != nullptr) state->SetState(fileState);
    // The move is chosen by the current state alone: 4 goes to 5, 19 to 20 and 32 to 33.
    const Move moves[] = {{4, 5}, {19, 20}, {32, 33}};
    avi_repair_SetState(repairer, proc_next(repairer, moves, 3));
    return 0;
}

uint32_t avi_repair_BeginAviContentLoad(avi_AVIndexRepairer* repairer, uint32_t contentType, uint32_t* list) {
    uint32_t r = 0;
    if (!proc_enter(repairer, kFnBeginAviLoad, &r)) return r;
    proc_clear(list);
    if ((r = proc_gate(repairer, kFnBeginAviLoad, contentType)) != 0) return r;
    // The index is opened here according to the file state, which is why proc_run is told to open
    // nothing. A failure is returned directly, without passing through proc_run and its reset of
    // the state.
    if ((r = avi_repair_OpenIndexByFileState(repairer, 0)) != 0) return r;
    const Move moves[] = {{5, 6}, {20, 21}, {33, 34}};
    return proc_run(repairer, kFnBeginAviLoad, Files::None, false, moves, [&] {
        // The check mode has to be reached before the load begins, and the load is not begun if
        // the transit fails. As both happen inside the call, either failure sets the state to 0,
        // unlike a failed transit in proc_compare_begin.
        uint32_t s = avi_sdk_TransitToCheckMode(repairer->owner);
        return s != 0 ? s : avi_sdk_BeginAviContentInfoLoad(repairer->owner, reconstruction_kind(contentType), list);
    });
}

uint32_t avi_repair_RunAviContentLoad(avi_AVIndexRepairer* repairer, uint32_t maximumCount, uint32_t* position) {
    uint32_t r = 0;
    if (!proc_enter(repairer, kFnRunAviLoad, &r)) return r;
    proc_clear(position);
    if ((r = proc_gate(repairer, kFnRunAviLoad)) != 0) return r;
    // The property file is opened again for each portion, and the state stays put, so the caller
    // repeats this step until the load is complete and then calls the End step.
    return proc_run(repairer, kFnRunAviLoad, Files::ByFileState, false, kKeep,
                    [&] { return avi_sdk_RunAviContentInfoLoad(repairer->owner, maximumCount, position); });
}

uint32_t avi_repair_EndAviContentLoad(avi_AVIndexRepairer* repairer) {
    uint32_t r = 0;
    if (!proc_enter(repairer, kFnEndAviLoad, &r)) return r;
    if ((r = proc_gate(repairer, kFnEndAviLoad)) != 0) return r;
    const Move moves[] = {{6, 7}, {21, 22}, {34, 35}};
    // The End step passes true for closing, which the Begin and Run steps do not, so the files are
    // given up only when the load ends.
    return proc_run(repairer, kFnEndAviLoad, Files::ByFileState, true, moves,
                    [&] { return avi_sdk_EndAviContentInfoLoad(repairer->owner); });
}

uint32_t avi_repair_BeginRealMplsLoad(avi_AVIndexRepairer* repairer, uint32_t count, void** records) {
    uint32_t r = 0;
    if (!proc_enter(repairer, kFnBeginMplsLoad, &r)) return r;
    proc_clear(records);
    if ((r = proc_gate(repairer, kFnBeginMplsLoad)) != 0) return r;
    // Only the chain starting at 4 has MPLS steps, hence the single pair. The other two chains go
    // from the index load straight to the real content load.
    const Move moves[] = {{7, 8}};
    return proc_run(repairer, kFnBeginMplsLoad, Files::ByFileState, false, moves,
                    [&] { return avi_sdk_BeginRealMplsFileInfoLoad(repairer->owner, count, records); });
}

uint32_t avi_repair_RunRealMplsLoad(avi_AVIndexRepairer* repairer, uint32_t maximumCount, uint32_t* position) {
    uint32_t r = 0;
    if (!proc_enter(repairer, kFnRunMplsLoad, &r)) return r;
    proc_clear(position);
    if ((r = proc_gate(repairer, kFnRunMplsLoad)) != 0) return r;
    return proc_run(repairer, kFnRunMplsLoad, Files::ByFileState, false, kKeep,
                    [&] { return avi_sdk_RunRealMplsFileInfoLoad(repairer->owner, maximumCount, position); });
}

uint32_t avi_repair_EndRealMplsLoad(avi_AVIndexRepairer* repairer) {
    uint32_t r = 0;
    if (!proc_enter(repairer, kFnEndMplsLoad, &r)) return r;
    if ((r = proc_gate(repairer, kFnEndMplsLoad)) != 0) return r;
    const Move moves[] = {{8, 9}};
    return proc_run(repairer, kFnEndMplsLoad, Files::ByFileState, true, moves,
                    [&] { return avi_sdk_EndRealMplsFileInfoLoad(repairer->owner); });
}

uint32_t avi_repair_BeginRealContentLoad(avi_AVIndexRepairer* repairer, uint32_t contentType) {
    uint32_t r = 0;
    if (!proc_enter(repairer, kFnBeginRealLoad, &r)) return r;
    if ((r = proc_gate(repairer, kFnBeginRealLoad, contentType)) != 0) return r;
    // There is no pair for the chain starting at 4, which loads MPLS records instead and goes on
    // to the AVCHD comparisons.
    const Move moves[] = {{22, 23}, {35, 36}};
    return proc_run(repairer, kFnBeginRealLoad, Files::ByFileState, false, moves, [&] {
        return avi_sdk_BeginRealContentInfoLoad(repairer->owner, reconstruction_kind(contentType));
    });
}

uint32_t avi_repair_RunRealContentLoad(avi_AVIndexRepairer* repairer, uint32_t argument, uint32_t* count) {
    uint32_t r = 0;
    if (!proc_enter(repairer, kFnRunRealLoad, &r)) return r;
    proc_clear(count);
    if ((r = proc_gate(repairer, kFnRunRealLoad)) != 0) return r;
    return proc_run(repairer, kFnRunRealLoad, Files::ByFileState, false, kKeep,
                    [&] { return avi_sdk_RunRealContentInfoLoad(repairer->owner, argument, count); });
}

uint32_t avi_repair_EndRealContentLoad(avi_AVIndexRepairer* repairer) {
    uint32_t r = 0;
    if (!proc_enter(repairer, kFnEndRealLoad, &r)) return r;
    if ((r = proc_gate(repairer, kFnEndRealLoad)) != 0) return r;
    const Move moves[] = {{23, 24}, {36, 37}};
    return proc_run(repairer, kFnEndRealLoad, Files::ByFileState, true, moves,
                    [&] { return avi_sdk_EndRealContentInfoLoad(repairer->owner); });
}

uint32_t avi_repair_BeginAviAvcHdCompare(avi_AVIndexRepairer* repairer, uint32_t* count) {
    uint32_t r = 0;
    if (!proc_enter(repairer, kFnBeginAviAvcHd, &r)) return r;
    proc_clear(count);
    if ((r = proc_gate(repairer, kFnBeginAviAvcHd)) != 0) return r;
    // State 10 lasts only for the begin call. Success leaves 11, the state from which
    // avi_repair_EndAviAvcHdCompare moves to 12.
    const Move between[] = {{9, 10}};
    return proc_compare_begin(repairer, kFnBeginAviAvcHd, between, 1,
                              [&] { return avi_sdk_BeginInconsistencyAviAvcHdContentInfoLoad(repairer->owner, count); });
}

uint32_t avi_repair_RunAviAvcHdCompare(avi_AVIndexRepairer* repairer, uint32_t value, uint32_t* position) {
    uint32_t r = 0;
    if (!proc_enter(repairer, kFnRunAviAvcHd, &r)) return r;
    proc_clear(position);
    if ((r = proc_gate(repairer, kFnRunAviAvcHd)) != 0) return r;
    return proc_run(repairer, kFnRunAviAvcHd, Files::ByFileState, false, kKeep, [&] {
        return avi_sdk_RunInconsistencyAviAvcHdContentInfoLoad(repairer->owner, value, position);
    });
}

uint32_t avi_repair_EndAviAvcHdCompare(avi_AVIndexRepairer* repairer) {
    uint32_t r = 0;
    if (!proc_enter(repairer, kFnEndAviAvcHd, &r)) return r;
    if ((r = proc_gate(repairer, kFnEndAviAvcHd)) != 0) return r;
    const Move moves[] = {{11, 12}};
    return proc_run(repairer, kFnEndAviAvcHd, Files::ByFileState, true, moves,
                    [&] { return avi_sdk_EndInconsistencyAviAvcHdContentInfoLoad(repairer->owner); });
}

uint32_t avi_repair_BeginRealAvcHdCompare(avi_AVIndexRepairer* repairer, uint32_t* count) {
    uint32_t r = 0;
    if (!proc_enter(repairer, kFnBeginRealAvcHd, &r)) return r;
    proc_clear(count);
    if ((r = proc_gate(repairer, kFnBeginRealAvcHd)) != 0) return r;
    // This begin needs no transit of its own: the preceding comparison already made it on the way
    // to state 12. It therefore uses proc_run and moves directly to 13.
    const Move moves[] = {{12, 13}};
    return proc_run(repairer, kFnBeginRealAvcHd, Files::ByFileState, false, moves,
                    [&] { return avi_sdk_BeginInconsistencyRealAvcHdContentInfoLoad(repairer->owner, count); });
}

uint32_t avi_repair_RunRealAvcHdCompare(avi_AVIndexRepairer* repairer, const void* file, const avi_DateTime* creation,
                                        const avi_DateTime* modification, uint32_t value,
                                        const void* profileInformation) {
    uint32_t r = 0;
    if (!proc_enter(repairer, kFnRunRealAvcHd, &r)) return r;
    if ((r = proc_gate(repairer, kFnRunRealAvcHd)) != 0) return r;
    return proc_run(repairer, kFnRunRealAvcHd, Files::ByFileState, false, kKeep, [&] {
        uint32_t created = 0, modified = 0;
        // The dates are checked inside the call, so a missing one ends the procedure just as a
        // reconstructor failure would. The error is logged here because proc_run does not log what
        // the call returns.
        if (creation == nullptr || modification == nullptr) return proc_fail(repairer, AVI_ERR_INTERNAL, kFnRunRealAvcHd, __LINE__);
        uint32_t s = avi_lib_LocalDateTimeToSec(creation, &created);
        // Each conversion runs only if the one before succeeded, so the single check below logs
        // the first failure and no later one replaces it.
        if (s == 0) s = avi_lib_LocalDateTimeToSec(modification, &modified);
        avi_ProfileRecord profile{};
        if (s == 0) s = avi_repair_BuildProfileData(repairer, kProfileAvcHd, profileInformation, &profile);
        if (s != 0) return proc_fail(repairer, s, kFnRunRealAvcHd, __LINE__);
        // The profile record lives on this call's stack, so the pointer is valid only until the
        // call returns.
        return avi_sdk_RunInconsistencyRealAvcHdContentInfoLoad(repairer->owner, file, created, modified, value,
                                                                &profile);
    });
}

uint32_t avi_repair_EndRealAvcHdCompare(avi_AVIndexRepairer* repairer) {
    uint32_t r = 0;
    if (!proc_enter(repairer, kFnEndRealAvcHd, &r)) return r;
    if ((r = proc_gate(repairer, kFnEndRealAvcHd)) != 0) return r;
    const Move moves[] = {{13, 14}};
    return proc_run(repairer, kFnEndRealAvcHd, Files::ByFileState, true, moves,
                    [&] { return avi_sdk_EndInconsistencyRealAvcHdContentInfoLoad(repairer->owner); });
}

uint32_t avi_repair_BeginRealContentCompare(avi_AVIndexRepairer* repairer, uint32_t contentType, uint32_t* count) {
    uint32_t r = 0;
    if (!proc_enter(repairer, kFnBeginRealCompare, &r)) return r;
    proc_clear(count);
    if ((r = proc_gate(repairer, kFnBeginRealCompare, contentType)) != 0) return r;
    // Success leaves 26 or 39, one above the intermediate states listed. The Run step relies on
    // the second value to tell the stills' chain from the other.
    const Move between[] = {{24, 25}, {37, 38}};
    return proc_compare_begin(repairer, kFnBeginRealCompare, between, 2, [&] {
        return avi_sdk_BeginInconsistencyRealContentInfoLoad(repairer->owner, content_kind(contentType), count);
    });
}

uint32_t avi_repair_RunRealContentCompare(avi_AVIndexRepairer* repairer, uint32_t registerFlag,
                                          const avi_DateTime* localDateTime) {
    uint32_t r = 0;
    if (!proc_enter(repairer, kFnRunRealCompare, &r)) return r;
    if ((r = proc_gate(repairer, kFnRunRealCompare)) != 0) return r;
    return proc_run(repairer, kFnRunRealCompare, Files::OrigWrite, false, kKeep, [&] {
        if (localDateTime == nullptr) return proc_fail(repairer, AVI_ERR_INTERNAL, kFnRunRealCompare, __LINE__);
        // Works on a copy, because the zone may be replaced below and the caller's structure is
        // const.
        avi_DateTime when = *localDateTime;
        // The stills' date and time are the caller's, their zone the clock's.
        if (repairer->state == 39) {
            CS_AviDateTime now{};
            if (CS_AviTime::GetCurrentDateTime(&now) != 0)
                return proc_fail(repairer, AVI_ERR_INTERNAL, kFnRunRealCompare, __LINE__);
            // The zone has to be replaced before the conversion, since both the seconds and the
            // zone passed to the reconstructor are taken from this copy. In state 26 the caller's
            // own zone is used for both.
            when.td = now.timeZone;
        }
        uint32_t seconds = 0;
        const uint32_t s = avi_lib_LocalDateTimeToSec(&when, &seconds);
        if (s != 0) return proc_fail(repairer, s, kFnRunRealCompare, __LINE__);
        return avi_sdk_RunInconsistencyRealContentInfoLoad(repairer->owner, registerFlag, when.td, seconds);
    });
}

uint32_t avi_repair_EndRealContentCompare(avi_AVIndexRepairer* repairer) {
    uint32_t r = 0;
    if (!proc_enter(repairer, kFnEndRealCompare, &r)) return r;
    if ((r = proc_gate(repairer, kFnEndRealCompare)) != 0) return r;
    const Move moves[] = {{26, 27}, {39, 40}};
    return proc_run(repairer, kFnEndRealCompare, Files::ByFileState, true, moves,
                    [&] { return avi_sdk_EndInconsistencyRealContentInfoLoad(repairer->owner); });
}

uint32_t avi_repair_GetMplsFileInfo(avi_AVIndexRepairer* repairer, uint32_t* indexDiff, uint32_t* fileDiff) {
    uint32_t r = 0;
    if (!proc_enter(repairer, kFnMplsInfo, &r)) return r;
    proc_clear(indexDiff);
    proc_clear(fileDiff);
    if ((r = proc_gate(repairer, kFnMplsInfo)) != 0) return r;
    // Called directly and not through proc_run, so no file is opened and a failure is returned
    // without this step resetting the state.
    return avi_sdk_GetInconsistencyMplsFileInfo(repairer->owner, indexDiff, fileDiff);
}

uint32_t avi_repair_GetRealContentCount(avi_AVIndexRepairer* repairer, uint32_t contentType, uint32_t* value,
                                        uint32_t* count) {
    uint32_t r = 0;
    if (!proc_enter(repairer, kFnRealCount, &r)) return r;
    proc_clear(value);
    proc_clear(count);
    if ((r = proc_gate(repairer, kFnRealCount, contentType)) != 0) return r;
    // Opens no file and keeps the state, but goes through proc_run so that a failure of the query
    // sets the state to 0.
    return proc_run(repairer, kFnRealCount, Files::None, false, kKeep, [&] {
        return avi_sdk_GetInconsistencyRealContentCount(repairer->owner, content_kind(contentType), value, count);
    });
}

uint32_t avi_repair_GetContentInfo(avi_AVIndexRepairer* repairer, uint32_t contentType, uint32_t* list,
                                   uint32_t* count) {
    uint32_t r = 0;
    if (!proc_enter(repairer, kFnContentInfo, &r)) return r;
    proc_clear(list);
    proc_clear(count);
    if ((r = proc_gate(repairer, kFnContentInfo, contentType)) != 0) return r;
    return proc_run(repairer, kFnContentInfo, Files::None, false, kKeep, [&] {
        return avi_sdk_GetInconsistencyContentInfo(repairer->owner, content_kind(contentType), list, count);
    });
}

uint32_t avi_repair_BeginRegister(avi_AVIndexRepairer* repairer, uint32_t contentType, uint32_t* count) {
    uint32_t r = 0;
    if (!proc_enter(repairer, kFnBeginRegister, &r)) return r;
    proc_clear(count);
    if ((r = proc_gate(repairer, kFnBeginRegister, contentType)) != 0) return r;
    // The registration's state is the content type's whichever state it began in.
    const uint32_t reached = contentType == 2 ? 17 : contentType == 1 ? 30 : 43;
    // The pair is built from the live state once the gate has accepted it, so the lookup in
    // proc_run finds its match. For content type 1 begun in state 27, the pair is 27 to 30. The
    // table must be built before the call, as it records where the step began.
    const Move moves[] = {{repairer->state, reached}};
    return proc_run(repairer, kFnBeginRegister, Files::OrigThumbWrite, false, moves, [&] {
        return avi_sdk_BeginInconsistencyRegister(repairer->owner, content_kind(contentType), count);
    });
}

uint32_t avi_repair_GetNextAvcHdContentId(avi_AVIndexRepairer* repairer, uint32_t* a, uint32_t* b, uint32_t* c) {
    uint32_t r = 0;
    if (!proc_enter(repairer, kFnNextAvcHdId, &r)) return r;
    proc_clear(a);
    proc_clear(b);
    proc_clear(c);
    if ((r = proc_gate(repairer, kFnNextAvcHdId)) != 0) return r;
    return proc_run(repairer, kFnNextAvcHdId, Files::OrigRead, false, kKeep,
                    [&] { return avi_sdk_GetNextInconsistencyRegAvcHdContentId(repairer->owner, a, b, c); });
}

uint32_t avi_repair_GetNextRegFilePath(avi_AVIndexRepairer* repairer, uint32_t bufferLength, char* path) {
    uint32_t r = 0;
    if (!proc_enter(repairer, kFnNextRegPath, &r)) return r;
    // The terminator is written only when the buffer has room for at least one character. A
    // refused caller then reads an empty path.
    if (path != nullptr && bufferLength != 0) path[0] = '\0';
    if ((r = proc_gate(repairer, kFnNextRegPath)) != 0) return r;
    return proc_run(repairer, kFnNextRegPath, Files::OrigRead, false, kKeep,
                    [&] { return avi_sdk_GetNextInconsistencyRegFilePath(repairer->owner, bufferLength, path); });
}

uint32_t avi_repair_EndRegister(avi_AVIndexRepairer* repairer) {
    uint32_t r = 0;
    if (!proc_enter(repairer, kFnEndRegister, &r)) return r;
    if ((r = proc_gate(repairer, kFnEndRegister)) != 0) return r;
    const Move moves[] = {{17, 18}, {30, 31}, {43, 44}};
    // Here the End step leaves the files open and asks only for read access to the original
    // property file, unlike the End steps of the loads and comparisons.
    return proc_run(repairer, kFnEndRegister, Files::OrigRead, false, moves,
                    [&] { return avi_sdk_EndInconsistencyRegister(repairer->owner); });
}

uint32_t avi_repair_GetConsistencyTime(avi_AVIndexRepairer* repairer, uint32_t contentType, uint32_t rangeA,
                                       uint32_t rangeB, uint32_t rangeC, uint32_t rangeD, uint8_t* flag,
                                       uint32_t* time) {
    // The outputs are cleared before the null check, so even a missing repairer leaves zeros
    // behind.
    proc_clear(flag);
    proc_clear(time);
    if (repairer == nullptr) return AVI_ERR_NULL_HANDLE;
    const uint32_t r = avi_sdk_GetAviConsistencyTime(repairer->owner, reconstruction_kind(contentType), rangeA, rangeB,
                                                     rangeC, rangeD, flag, time);
    // No gate stands before this query, so it can be asked in any state, but a failure still ends
    // a procedure that is under way.
    if (r != 0) avi_repair_SetState(repairer, 0);
    return r;
}

uint32_t avi_repair_GetStateValue(const avi_AVIndexRepairer* repairer) {
    // A missing repairer reads the same as a procedure that has ended or failed: both give 0.
    return repairer != nullptr ? repairer->state : 0;
}

uint32_t avi_repair_StoreValue(avi_AVIndexRepairer* repairer, uint16_t value) {
    uint32_t r = 0;
    if (!proc_enter(repairer, kFnStoreValue, &r)) return r;
    if ((r = proc_gate(repairer, kFnStoreValue)) != 0) return r;
    // Written only after the gate has passed, so a refused call keeps the earlier value. The state
    // does not move.
    repairer->storedValue = value;
    return 0;
}

uint32_t avi_repair_CheckEngineState(avi_AVIndexRepairer* repairer) {
    if (repairer == nullptr) return proc_fail(nullptr, AVI_ERR_NULL_HANDLE, kFnEngineState, __LINE__);
    // Asks the gate and does nothing more: 0 means the state allows it, and a refusal is logged
    // with the state left alone.
    return proc_gate(repairer, kFnEngineState);
}

uint32_t avi_repair_SetMediumState(avi_AVIndexRepairer* repairer, uint32_t mediumState) {
    if (repairer == nullptr) return AVI_ERR_NULL_HANDLE;
    // Neither gated nor logged here, and the repairer's own state word is not touched.
    return avi_medium_SetState(repairer->mediumInfo, mediumState);
}

uint32_t avi_repair_GetStatus(avi_AVIndexRepairer* repairer, uint32_t* status, uint32_t* restoreKind) {
    proc_clear(status);
    proc_clear(restoreKind);
    if (repairer == nullptr) return AVI_ERR_NULL_HANDLE;
    // Outputs are zeroed before the null check, and the query depends on no state, so it can be
    // made between steps without disturbing the procedure.
    return avi_status_GetAviStatus(repairer->status, status, restoreKind);
}
