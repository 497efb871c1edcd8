// avi_DscApi: the public operations and their call frame.
#include "avindex/dscapi/avi_dsc_api.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>

#include "avindex/dscapi/avi_dsc_acsr.h"
#include "avindex/port/avi_dsc_mon.h"
#include "platform/sys/sys.h"

namespace {

using Api = avi_DscApi;

// Log records hold plain 32-bit words, so each pointer an operation wants to record is first
// turned into one here.
uint32_t dsc_word(const void* p) { return sys::address_word(p); }

// Collects the values in a fixed array of fifteen and passes the count along, so a record says how
// many of its words are meant. A sixteenth value and those after it are dropped silently; a record
// that needs more has to be split over several codes.
void dsc_record(uint32_t code, uint32_t level, std::initializer_list<uint32_t> values) {
    uint32_t v[15] = {};
    uint32_t n = 0;
    for (uint32_t x : values) {
        if (n < 15) v[n++] = x;
    }
    CS_AviLog::Log(code, Api::kLogModule, level, n, v);
}

// One call of a public operation: START at construction, the input record, error and
// output records, the closing step and END.
class DscCall {
public:
    // Needs the monitor set up before anything is printed, hence CheckInit first. START and the
    // input record are written before any argument is checked, so a refused call leaves its trace
    // too.
    DscCall(const char* name, avi_DscAcsr* impl, uint32_t inCode, std::initializer_list<uint32_t> args)
        : m_name(name), m_impl(impl), m_inCode(inCode) {
        AviDscMon::CheckInit();
        AviDscMon::PrintStart(AviDscMon::kPrefixDscIf, name);
        // The implementation's address takes the first word of every input record made here, which
        // leaves room for fourteen arguments.
        uint32_t v[15] = {dsc_word(impl)};
        uint32_t n = 1;
        // Arguments beyond the fifteenth word are skipped instead of overrunning the array. With
        // seven arguments n ends at 8, and the record carries eight words.
        for (uint32_t x : args) {
            if (n < 15) v[n++] = x;
        }
        CS_AviLog::Log(inCode, Api::kLogModule, 1, n, v);
    }
    // The error record (the input code + 1) {site, code}; gives the code back.
    uint32_t Error(uint32_t site, uint32_t code) {
        // The record is written whatever the monitor level is. With input code 20622, for example,
        // the error goes out as 20623, so the code after an input code belongs to its error.
        dsc_record(m_inCode + 1, 0, {site, code});
        // The printed line is extra output for a monitor whose error bit is set; the log record
        // above does not depend on it.
        if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelError) != 0)
            AviDscMon::Print(AviDscMon::kPrefixDscIf, 1, "Line = %d , Error = 0x%x\n", site, code);
        return code;
    }
    // Results go out at level 2 after success and at level 0 after a failure, the level that error
    // records use. The values are read by the caller of Output, so each operation must itself make
    // sure that they may be read at that moment.
    void Output(uint32_t code, uint32_t result, std::initializer_list<uint32_t> values) {
        dsc_record(code, result == Api::ER_OK ? 2 : 0, values);
    }
    // The implementation's result: an error record when it failed.
    uint32_t Ran(uint32_t site, uint32_t result) { return result != Api::ER_OK ? Error(site, result) : result; }
    // Closes the call: the status is fetched and the closing record written first, then END is
    // printed. There is no destructor that would do this, so each path through an operation has to
    // reach Finish or End. The result comes back unchanged, which lets operations return the value
    // of Finish directly, even when the call was escalated.
    uint32_t Finish(uint32_t result, bool escalate, uint32_t endCode) {
        Api::FinishCall(m_impl, result, escalate, endCode);
        AviDscMon::PrintEnd(AviDscMon::kPrefixDscIf, m_name);
        return result;
    }
    // For an operation without a result code: END is printed, but no status is read and no closing
    // record is written. SetAviReadOnlyFlag writes its own last record before it.
    void End() { AviDscMon::PrintEnd(AviDscMon::kPrefixDscIf, m_name); }

private:
    // Just the pointer is kept, and it is used again for END, so the text must outlive the call.
    // The operations pass string literals.
    const char* m_name;
    // Taken at construction and used again in Finish. An operation must not replace or delete its
    // implementation while a DscCall is alive.
    avi_DscAcsr* m_impl;
    // Kept as the base from which Error derives its own record code.
    uint32_t m_inCode;
};

// The implementation, or ER_INTERNAL through *result when there is none.
bool dsc_has(avi_DscAcsr* impl, uint32_t* result) {
    // When this succeeds, *result is left alone, so the operations start it at ER_OK. A missing
    // implementation is not recorded here; whether it gets an error record depends on the caller
    // passing the result through Ran afterwards.
    if (impl != nullptr) return true;
    *result = Api::ER_INTERNAL;
    return false;
}

}  // namespace

// Gives a usable text for any code: one the monitor's table does not know becomes "UNKNOWN", so
// callers can print the answer without testing for null.
const char* avi_DscApi::ResultName(uint32_t code) {
    const char* name = AviDscMon::FindErrorName(code);
    return name != nullptr ? name : "UNKNOWN";
}

// An object without an implementation counts as not scanning. SetContentsAttributeList relies on
// this answer being available in that state as well.
bool avi_DscApi::ScansMedium() const { return mp_impl != nullptr && mp_impl->ScansMedium(); }
// The implementation is asked for the difference just when it scans the medium; in the other cases
// the answer is false without a comparison.
bool avi_DscApi::MoviesDifferFromIndexFile() const {
    return mp_impl != nullptr && mp_impl->ScansMedium() && mp_impl->MoviesDifferFromIndexFile();
}

// The object owns its implementation, made in Init. Deleting is also right when Init was not
// called or failed early, since deleting a null pointer does nothing.
avi_DscApi::~avi_DscApi() { delete mp_impl; }

// Shared end of the framed calls, also used directly by Init and FlushAVIndexFile, which have no
// DscCall. It keeps two codes apart: result is what the operation answered and what is returned,
// while value is what the closing record reports after a failed status query or an escalation.
uint32_t avi_DscApi::FinishCall(avi_DscAcsr* impl, uint32_t result, bool escalate, uint32_t endCode) {
    // All ones stand for "not read". They stay in the closing record when there is no
    // implementation, and they match neither status that allows an escalation.
    uint32_t status = 0xFFFFFFFF, flushStatus = 0xFFFFFFFF;
    uint32_t value = result;
    if (impl != nullptr) {
        uint32_t r = impl->GetStatus(&status, &flushStatus);
        if (r != ER_OK) {
            dsc_record(21104, 0, {__LINE__, r});
            // A failed status query is reported in the closing record, but it does not hide an
            // earlier error of the operation and does not turn its success into a failure for the
            // caller.
            if (result == ER_OK) value = r;
        }
    }
    // Escalation needs four things: the operation asked for it, the code lies from 2 to
    // 0x7FFFFFFF, it is not ER_AVI_FORMAT already, and the status read is 1 or 3. The last also
    // protects the call below: without an implementation the status stays 0xFFFFFFFF, so a null
    // impl is not reached.
    if (escalate && value >= 2 && value <= 0x7FFFFFFF && value != ER_AVI_FORMAT && (status == 1 || status == 3)) {
        // An update was open on the medium: its index can no longer be trusted.
        impl->EscalateAviState(status);
        // Changes the recorded value only. If an operation fails with some code X while the status
        // is 1, the closing record starts with ER_AVI_FORMAT, X, 1, and the caller still receives
        // X.
        value = ER_AVI_FORMAT;
    }
    // The level follows the operation's own result, not the value in the first word. The status
    // here is the one read before the escalation, so the record shows what led to it.
    dsc_record(endCode, result == ER_OK ? 2 : 0, {value, result, status, flushStatus, kIfVersion});
    return result;
}

// Prepares the accessor manager that all avi_DscApi objects of the process share. It touches no
// member and may be called repeatedly: the manager's state is asked first, and a state other than
// 0 ends the call with ER_OK. Errors of the manager have their own numbering and are converted
// before they are recorded or returned.
uint32_t avi_DscApi::InitAviAcsrMgr() {
    AviDscMon::CheckInit();
    dsc_record(20492, 1, {0});
    uint32_t state = 0;
    uint32_t r = CS_AviAcsrMgr::GetState(&state);
    if (r != 0) {
        r = avi_DscAcsr::ConvertErrCd(0, r);
        dsc_record(20493, 0, {__LINE__, r});
        return r;
    }
    if (state != 0) return ER_OK;  // initialised once per process
    // No message handle; the heap and the backup cache of the still camera's one accessor,
    // in one division, which a new engine may take from another by force.
    const CS_AviAcsrMgrInitParam figures{0, 0x16E000, 0x48000, 1, 1, 1};
    // Reached just in state 0. A failure here is returned after conversion, and a later call asks
    // for the state afresh, so nothing in this function blocks another try.
    r = CS_AviAcsrMgr::Init(&figures);
    if (r != 0) {
        r = avi_DscAcsr::ConvertErrCd(0, r);
        dsc_record(20493, 0, {__LINE__, r});
        return r;
    }
    return ER_OK;
}

// Creates the implementation and hands it the parameters. The checks run in a fixed order: a null
// param gives ER_BADARG even on an object already in use, and a second Init with valid parameters
// gives ER_INTERNAL and leaves the existing implementation untouched.
uint32_t avi_DscApi::Init(const DscInitParam* param) {
    AviDscMon::CheckInit();
    if (param == nullptr) {
        // The input record is still written for a null param, with zeros where the parameters
        // would stand, because the normal record below reads through the pointer.
        dsc_record(20488, 1, {dsc_word(mp_impl), 0, 0, 0, 0, 0});
        dsc_record(20490, 0, {__LINE__, ER_BADARG});
        return ER_BADARG;
    }
    // Creating a second implementation would lose the pointer to the first, which this object
    // owns.
    if (mp_impl != nullptr) {
        dsc_record(20490, 0, {__LINE__, ER_INTERNAL});
        return ER_INTERNAL;
    }
    dsc_record(20488, 1, {dsc_word(mp_impl), static_cast<uint32_t>(param->separator), 0, param->deviceType,
                          param->maxContCount});
    // The prefix is text and cannot go into the word record, so it follows under the next code.
    CS_AviLog::LogText(20489, kLogModule, 1, param->prefix);
    // The nothrow form makes the null test below meaningful; plain new would throw instead of
    // returning null, and ER_MALLOC would not be answered.
    mp_impl = new (std::nothrow) avi_DscAcsr();
    if (mp_impl == nullptr) {
        dsc_record(20490, 0, {__LINE__, ER_MALLOC});
        return ER_MALLOC;
    }
    // A constructor cannot return a code, so the new object is asked for its state. State 2 is
    // handled as a lack of memory.
    if (mp_impl->GetObjState() == 2) {
        dsc_record(20490, 0, {__LINE__, ER_MALLOC});
        delete mp_impl;
        // Clearing the pointer matters twice: the destructor will not delete the object again, and
        // a later Init is not turned away with ER_INTERNAL.
        mp_impl = nullptr;
        return ER_MALLOC;
    }
    uint32_t r = mp_impl->Init(param);
    if (r != ER_OK) {
        dsc_record(20490, 0, {__LINE__, r});
        return r;
    }
    // Success alone gets the closing record. There is nothing to escalate yet, and the ER_OK it
    // returns is known, so its value is not used.
    FinishCall(mp_impl, ER_OK, false, 20491);
    return ER_OK;
}

// ---- the medium ----------------------------------------------------------------------------------

// An operation without arguments: input, implementation, END.
#define DSC_PLAIN(NAME, IN, END)                                      \
    uint32_t avi_DscApi::NAME() {                                     \
        DscCall call(#NAME, mp_impl, IN, {});                         \
        uint32_t result = ER_OK;                                      \
        if (dsc_has(mp_impl, &result)) result = mp_impl->NAME();      \
        return call.Finish(call.Ran(__LINE__, result), false, END);   \
    }
// Each use of the macro stands on its own line, and __LINE__ takes the line of the use, so the
// site in an error record tells these operations apart. Ran is applied after the null test, which
// means that a missing implementation gets an error record as well. None of them escalates.
DSC_PLAIN(DiskLoad, 20739, 20741)
DSC_PLAIN(FlashLoad, 20736, 20738)
DSC_PLAIN(Format, 20727, 20729)
DSC_PLAIN(NotifyUnmount, 20733, 20735)
DSC_PLAIN(UnloadForUnmount, 20730, 20732)
DSC_PLAIN(NotifyPullOutMedia, 20761, 20763)
DSC_PLAIN(Detach, 20758, 20760)
DSC_PLAIN(NotifyClearFlashInfo, 20755, 20757)
#undef DSC_PLAIN

uint32_t avi_DscApi::NotifyFlashMountInfoUpdate() {
    // Follows the same steps as the macro above, with 20753 as the code of its error record.
    DscCall call("NotifyFlashMountInfoUpdate", mp_impl, 20752, {});
    uint32_t result = ER_OK;
    if (dsc_has(mp_impl, &result)) result = mp_impl->NotifyFlashMountInfoUpdate();
    return call.Finish(call.Ran(__LINE__, result), false, 20754);
}

// The mode is recorded and passed on unchecked; judging it is left to the implementation. A
// missing implementation is recorded as an error too, because Ran sees the result in both cases.
uint32_t avi_DscApi::UnloadForFormat(uint32_t formatMode) {
    DscCall call("UnloadForFormat", mp_impl, 20724, {formatMode});
    uint32_t result = ER_OK;
    if (dsc_has(mp_impl, &result)) result = mp_impl->UnloadForFormat(formatMode);
    return call.Finish(call.Ran(__LINE__, result), false, 20726);
}

// The value is forwarded as it is, and a refusal by the implementation comes back through Ran with
// an error record. No escalation follows from a setting.
uint32_t avi_DscApi::SetAvcHdTvSystem(uint32_t tvSystem) {
    DscCall call("SetAvcHdTvSystem", mp_impl, 20749, {tvSystem});
    uint32_t result = ER_OK;
    if (dsc_has(mp_impl, &result)) result = mp_impl->SetAvcHdTvSystem(tvSystem);
    return call.Finish(call.Ran(__LINE__, result), false, 20751);
}

// Has no way to report a failure: without an implementation the flag is dropped, and the caller is
// not told. The frame is closed with End, so no status is read.
void avi_DscApi::SetAviReadOnlyFlag(bool readOnly) {
    // The unsigned literals are needed inside the braces: a choice between plain 1 and 0 would be
    // an int known only at run time, which a list of uint32_t does not accept.
    DscCall call("SetAviReadOnlyFlag", mp_impl, 20742, {readOnly ? 1u : 0u});
    if (mp_impl != nullptr) mp_impl->SetAviReadOnlyFlag(readOnly);
    dsc_record(20744, 1, {dsc_word(mp_impl)});
    call.End();
}

// Writes its frame by hand instead of using DscCall, because its input record contains the flush
// step, and that has to be fetched from the implementation first. Errors therefore go to the log
// records but not to the monitor's error line.
uint32_t avi_DscApi::FlushAVIndexFile(uint8_t* done) {
    AviDscMon::CheckInit();
    AviDscMon::PrintStart(AviDscMon::kPrefixDscIf, "FlushAVIndexFile");
    uint32_t result = ER_OK;
    if (mp_impl == nullptr || done == nullptr) {
        dsc_record(20508, 1, {dsc_word(mp_impl), dsc_word(done), 0xFFFFFFFF, kIfVersion});
        // The sites in this function are fixed numbers, not __LINE__, so they stay the same when
        // lines above are added or removed.
        dsc_record(20509, 0, {289, ER_BADARG});
        result = ER_BADARG;
    } else {
        uint32_t status = 0, step = 0xFFFFFFFF;
        // Read before the flush, so the input record shows the step at which the call found the
        // implementation. When this query fails, the flush is not attempted.
        uint32_t r = mp_impl->GetStatus(&status, &step);
        dsc_record(20508, 1, {dsc_word(mp_impl), dsc_word(done), step, kIfVersion});
        if (r != ER_OK) {
            dsc_record(20509, 0, {304, r});
            result = r;
        } else {
            result = mp_impl->FlushAVIndexFile(done);
            if (result != ER_OK) dsc_record(20509, 0, {325, result});
            // Written after a failed flush as well, then at level 0, with whatever *done holds at
            // that point. It stands inside the branch where done is known not to be null.
            dsc_record(20511, result == ER_OK ? 2 : 0, {*done});
        }
    }
    // Also runs after an argument error, possibly with a null implementation, which FinishCall
    // accepts.
    FinishCall(mp_impl, result, false, 20512);
    AviDscMon::PrintEnd(AviDscMon::kPrefixDscIf, "FlushAVIndexFile");
    return result;
}

// Returns the state itself and not a result code. Without an implementation the answer is 0, and
// the call is still closed as ER_OK, so the log alone does not mark that case as an error.
uint32_t avi_DscApi::GetAviState() {
    DscCall call("GetAviState", mp_impl, 20871, {});
    uint32_t state = mp_impl != nullptr ? mp_impl->GetAviState() : 0;
    dsc_record(20872, 2, {state});
    call.Finish(ER_OK, false, 20873);
    return state;
}

// The array parameter is really a pointer, so its length is not enforced: the caller must provide
// room for ten words. They are read back for the output record after success only.
uint32_t avi_DscApi::GetInhInfo(uint32_t type, uint32_t inh[10]) {
    DscCall call("GetInhInfo", mp_impl, 20867, {type, dsc_word(inh)});
    uint32_t result = ER_OK;
    if (inh == nullptr) {
        // Fixed site numbers again, 6497 for the argument and 6511 for the implementation's
        // failure, which tell the two error records apart.
        result = call.Error(6497, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = mp_impl->GetInhInfo(type, inh);
        if (result != ER_OK) call.Error(6511, result);
        else call.Output(20869, result, {inh[0], inh[1], inh[2], inh[3], inh[4], inh[5], inh[6], inh[7], inh[8], inh[9]});
    }
    return call.Finish(result, false, 20870);
}

// Like GetAviState, this answers with the value itself. A 0 may come from the implementation or
// from its absence; the return value does not distinguish them.
uint32_t avi_DscApi::GetFormatTime() {
    DscCall call("GetFormatTime", mp_impl, 20863, {});
    uint32_t time = mp_impl != nullptr ? mp_impl->GetFormatTime() : 0;
    call.Output(20865, ER_OK, {time});
    call.Finish(ER_OK, false, 20866);
    return time;
}

// Gives access to the accessor beneath the implementation, or null when there is no
// implementation, so callers have to test the pointer. It has no START, END or status query; the
// two records only bracket the access, and both carry the implementation's address.
CS_AviAcsr* avi_DscApi::GetAviAcsrInstance() {
    dsc_record(20861, 1, {dsc_word(mp_impl)});
    CS_AviAcsr* acsr = mp_impl != nullptr ? mp_impl->GetAviAcsrInstance() : nullptr;
    dsc_record(20862, 1, {dsc_word(mp_impl)});
    return acsr;
}

// ---- registration and removal ------------------------------------------------------------------

namespace {

// The path in pieces of 20 characters as text records.
void dsc_path_records(uint32_t firstCode, const char* path) {
    // Called before the arguments are checked, so a null path has to be tolerated here. The
    // operation refuses it later.
    if (path == nullptr) return;
    size_t n = std::strlen(path);
    // At most three pieces are written, 60 characters in all. A path of 45 gives pieces of 20, 20
    // and 5; one of 40 gives two, as 40 > 40 fails; an empty path still gives one empty record.
    // Each piece has its own code, counting up from firstCode.
    for (size_t piece = 0; piece < 3 && (piece == 0 || n > piece * 20); ++piece) {
        // One character longer than a piece and filled with zeros, so the text is terminated even
        // when all 20 characters are used.
        char text[21] = {};
        // The test matters for the empty path in the first round. The subtraction that follows is
        // unsigned, and the loop condition keeps n above piece * 20 in the later rounds.
        if (n > piece * 20) std::memcpy(text, path + piece * 20, n - piece * 20 < 20 ? n - piece * 20 : 20);
        CS_AviLog::LogText(firstCode + static_cast<uint32_t>(piece), Api::kLogModule, 1, text);
    }
}

// Packs a date so that it can be read in hexadecimal: 9 June 2013 becomes 0x07DD0609, with 0x07DD
// for the year, then one byte each for month and day. The time of day is left out.
uint32_t dsc_time_word(const MPR::ContentTime& t) {
    return static_cast<uint32_t>(t.year) << 16 | static_cast<uint32_t>(t.month) << 8 | t.day;
}

}  // namespace

// Registers a still picture that belongs to this camera's own numbering run; the shared
// implementation method is told so by the last argument, false. The new ID is read back from
// *contentId after success only. Failures may escalate, since a registration changes the index.
uint32_t avi_DscApi::RegisterDCFContent(const MPR::DCFContentRegistryInfo* info, const char* path,
                                        const MPR::Avi_ContentTimeInfo* times, uint32_t* contentId) {
    DscCall call("RegisterDCFContent", mp_impl, 20519,
                 {dsc_word(info), dsc_word(path), dsc_word(times), dsc_word(contentId)});
    dsc_path_records(20520, path);
    // Precedes the argument check, hence its own null test. Of the two times, the creation date is
    // the one recorded.
    if (times != nullptr) dsc_record(20523, 1, {dsc_time_word(times->contentCreationTime)});
    uint32_t result = ER_OK;
    if (info == nullptr || path == nullptr || times == nullptr || contentId == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->RegisterDCFContent(info, path, times, contentId, false));
        if (result == ER_OK) call.Output(20526, result, {*contentId});
    }
    return call.Finish(result, true, 20527);
}

// Runs through the same implementation method as RegisterDCFContent, with the last argument true
// for an import. A change to that method affects both operations; here just the record codes and
// the name differ.
uint32_t avi_DscApi::RegisterImportDCFContent(const MPR::DCFContentRegistryInfo* info, const char* path,
                                              const MPR::Avi_ContentTimeInfo* times, uint32_t* contentId) {
    DscCall call("RegisterImportDCFContent", mp_impl, 20528,
                 {dsc_word(info), dsc_word(path), dsc_word(times), dsc_word(contentId)});
    dsc_path_records(20529, path);
    if (times != nullptr) dsc_record(20532, 1, {dsc_time_word(times->contentCreationTime)});
    uint32_t result = ER_OK;
    if (info == nullptr || path == nullptr || times == nullptr || contentId == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->RegisterDCFContent(info, path, times, contentId, true));
        if (result == ER_OK) call.Output(20535, result, {*contentId});
    }
    return call.Finish(result, true, 20536);
}

// Unlike the still-picture operations, this one records the description of the movie and does not
// record its times, although times must still be given.
uint32_t avi_DscApi::RegisterMP4Content(const MPR::MP4ContentRegistryInfo* info, const char* path,
                                        const MPR::Avi_ContentTimeInfo* times, uint32_t* contentId) {
    DscCall call("RegisterMP4Content", mp_impl, 20545,
                 {dsc_word(info), dsc_word(path), dsc_word(times), dsc_word(contentId)});
    // The input records are written before the arguments are checked, so the description is looked
    // at only when there is one.
    if (info != nullptr)
        dsc_record(20546, 1, {info->tvSystem, info->definitionInfo, info->quality, info->audioType, info->videoType,
                              info->aspectInfo, info->durationTime});
    dsc_path_records(20547, path);
    uint32_t result = ER_OK;
    if (info == nullptr || path == nullptr || times == nullptr || contentId == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->RegisterMP4Content(info, path, times, contentId));
        if (result == ER_OK) call.Output(20552, result, {*contentId});
    }
    return call.Finish(result, true, 20553);
}

// Success does not have to mean that an entry was made: *registered tells that separately. Callers
// should look at the result first, then at *registered, and use *contentId last.
uint32_t avi_DscApi::RegisterImportMP4Content(const MPR::Mp4ContentInfo* info, const char* path, uint8_t* registered,
                                              uint32_t* contentId) {
    DscCall call("RegisterImportMP4Content", mp_impl, 20554,
                 {dsc_word(info), dsc_word(path), dsc_word(registered), dsc_word(contentId)});
    dsc_path_records(20558, path);
    uint32_t result = ER_OK;
    if (info == nullptr || path == nullptr || registered == nullptr || contentId == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->RegisterImportMP4Content(info, path, registered, contentId));
        // The ID is recorded as 0 when nothing was registered, so a value left over in *contentId
        // does not look like a new entry in the log.
        if (result == ER_OK) call.Output(20563, result, {*registered, *registered != 0 ? *contentId : 0});
    }
    return call.Finish(result, true, 20564);
}

// Reports at two levels: the return value for the whole call and results for the single IDs. Both
// arrays need room for count entries. A count of 0 is not refused here but passed on to the
// implementation.
uint32_t avi_DscApi::RemoveRegisteredContents(uint32_t count, const uint32_t* ids, uint32_t* results) {
    DscCall call("RemoveRegisteredContents", mp_impl, 20565, {count, dsc_word(ids), dsc_word(results)});
    uint32_t result = ER_OK;
    if (ids == nullptr || results == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        // Written after the null check because it reads ids. The first three IDs at most are
        // recorded, and each read is guarded by count, so a shorter array is not overrun.
        dsc_record(20566, 1, {count > 0 ? ids[0] : 0, count > 1 ? ids[1] : 0, count > 2 ? ids[2] : 0});
        result = call.Ran(__LINE__, mp_impl->RemoveRegisteredContents(count, ids, results));
        // Recorded after a failure too, as the single results may then explain which entry was
        // concerned. At most two of them are shown.
        call.Output(20569, result, {count > 0 ? results[0] : 0, count > 1 ? results[1] : 0});
    }
    return call.Finish(result, true, 20570);
}

// Its trace appears under the name RecStartAvcHdContent, the implementation's method. A record
// longer than DscAvcHdRecInfo is accepted, and the bytes after that size are ignored; a shorter
// one is refused, since the copy below reads the full size.
uint32_t avi_DscApi::RecStartOnIndex(const void* profile, uint32_t size) {
    DscCall call("RecStartAvcHdContent", mp_impl, 20767, {dsc_word(profile), size});
    uint32_t result = ER_OK;
    if (profile == nullptr || size < sizeof(DscAvcHdRecInfo)) {
        result = call.Error(__LINE__, ER_BADARG);
    } else {
        // The caller's record may lie at any address: it is read whole.
        DscAvcHdRecInfo info{};
        // Copying byte by byte puts no demand on the caller's alignment, whereas a cast of the
        // pointer would.
        std::memcpy(&info, profile, sizeof info);
        result = call.Ran(__LINE__, mp_impl->RecStartAvcHdContent(info));
    }
    return call.Finish(result, false, 20769);
}

// Takes the finished recording into the index. The unnamed pointers are not looked at. The record
// has to be copied before the DscCall is made, because the input record shows its fields, so START
// appears after the copy.
uint32_t avi_DscApi::RegisterAvcHdContent(const void* created, uint32_t size, const void* extension, const void*,
                                          const void*, DscAvcHdGpsComInfo* gpsComInfo,
                                          const MPR::GpsInfoWithTime* gps, const void*, const void*) {
    // The caller's record may lie at any address and be shorter than the index's view of it:
    // taken whole, or refused.
    DscAvcHdCreatedContent record{};
    const bool whole = created != nullptr && size >= sizeof record;
    // Reads exactly the size of the index's own view; a longer record from the caller is accepted
    // and its tail ignored.
    if (whole) std::memcpy(&record, created, sizeof record);
    const MPR::ContentTime& t = record.created;
    DscCall call("RegisterAvcHdContent", mp_impl, 20770,
                 {record.nPlayListNo, record.nMarkId, t.td, t.year, t.month, t.day, t.hour, t.minute, t.second,
                  record.bIsSeamlessFlag});
    uint32_t result = ER_OK;
    if (!whole) {
        // Settled before EndAvcHdRecording, which receives this code as the outcome of the
        // recording. Dropping that call would leave the count made at the start of the recording
        // in place.
        result = call.Error(__LINE__, ER_BADARG);
        // The recording counted at its start is taken back all the same.
        if (mp_impl != nullptr) mp_impl->EndAvcHdRecording(result);
    } else if (mp_impl == nullptr) {
        result = call.Error(__LINE__, ER_INTERNAL);
    } else {
        result = call.Ran(__LINE__, mp_impl->RegisterAvcHdContent(record, extension, gpsComInfo, gps));
    }
    return call.Finish(result, false, 20772);
}

// ---- the repair ------------------------------------------------------------------------------------

uint32_t avi_DscApi::BeginRepair(uint32_t repairType) {
    // A missing implementation yields ER_INTERNAL without an error record here, since Ran wraps
    // the implementation's answer alone; it can be seen in the closing record.
    DscCall call("BeginRepair", mp_impl, 20915, {repairType});
    uint32_t result = ER_OK;
    if (dsc_has(mp_impl, &result)) result = call.Ran(__LINE__, mp_impl->BeginRepair(repairType));
    return call.Finish(result, false, 20917);
}

// Counterpart of BeginRepair. This layer does not keep track of whether a repair was begun, so a
// call out of order is for the implementation to judge.
uint32_t avi_DscApi::EndRepair() {
    DscCall call("EndRepair", mp_impl, 20918, {});
    uint32_t result = ER_OK;
    if (dsc_has(mp_impl, &result)) result = call.Ran(__LINE__, mp_impl->EndRepair());
    return call.Finish(result, false, 20920);
}

// Here Ran stands outside the null test, so that a missing implementation is written as an error
// record as well.
uint32_t avi_DscApi::FormatRescue() {
    DscCall call("FormatRescue", mp_impl, 20961, {});
    uint32_t result = ER_OK;
    if (dsc_has(mp_impl, &result)) result = mp_impl->FormatRescue();
    return call.Finish(call.Ran(__LINE__, result), false, 20963);
}

// The time is returned through the pointer, because the return value is the result code.
uint32_t avi_DscApi::GetFormatRescueTime(uint32_t* time) {
    DscCall call("GetFormatRescueTime", mp_impl, 20924, {dsc_word(time)});
    uint32_t result = ER_OK;
    if (time == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->GetFormatRescueTime(time));
        // After a failure 0 is recorded instead of *time, which the implementation may not have
        // set.
        call.Output(20926, result, {result == ER_OK ? *time : 0});
    }
    return call.Finish(result, false, 20927);
}

// Has the same shape as GetFormatRescueTime: the pointer is checked first, and after a failure the
// output record shows 0 in place of the time.
uint32_t avi_DscApi::GetAvcHdRemoveTime(uint32_t* time) {
    DscCall call("GetAvcHdRemoveTime", mp_impl, 20932, {dsc_word(time)});
    uint32_t result = ER_OK;
    if (time == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->GetAvcHdRemoveTime(time));
        call.Output(20934, result, {result == ER_OK ? *time : 0});
    }
    return call.Finish(result, false, 20935);
}

// Both counts must be asked for together; one null pointer refuses the call before the
// implementation is reached.
uint32_t avi_DscApi::GetAvcHdContentCountForRepair(uint32_t* contents, uint32_t* playlistContents) {
    DscCall call("GetAvcHdContentCountForRepair", mp_impl, 20928, {dsc_word(contents), dsc_word(playlistContents)});
    uint32_t result = ER_OK;
    if (contents == nullptr || playlistContents == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->GetAvcHdContentCountForRepair(contents, playlistContents));
        // Reads both counts after a failure too, so the record then shows what the variables hold
        // at that point. The level, 0 instead of 2, tells the two cases apart.
        call.Output(20930, result, {*contents, *playlistContents});
    }
    return call.Finish(result, false, 20931);
}

// Two answers come back: the result code says whether the question could be answered, and
// *canContinue carries the answer. It means something after ER_OK only.
uint32_t avi_DscApi::IsContinueInconsistencyRegister(uint8_t* canContinue) {
    DscCall call("IsContinueInconsistencyRegister", mp_impl, 21028, {dsc_word(canContinue)});
    uint32_t result = ER_OK;
    if (canContinue == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->IsContinueInconsistencyRegister(canContinue));
        // The literal is 0u on purpose. With a plain 0 both sides would be promoted to int, and
        // the braces refuse to narrow a run-time int to uint32_t.
        call.Output(21030, result, {result == ER_OK ? *canContinue : 0u});
    }
    return call.Finish(result, false, 21031);
}

// Decides which way the salvage operations go: IndexCall when true, the refusing macro when false.
// An object without an implementation takes the refusing way.
bool avi_DscApi::AvcHdOnIndex() const { return mp_impl != nullptr && mp_impl->OnIndex(); }

// Frame for operations whose work is given as a function. The work receives a reference and is
// called just when an implementation exists, so it needs no null test. It runs before this method
// returns, so lambdas that capture the caller's parameters by reference are fine. The input record
// holds the implementation's address alone.
uint32_t avi_DscApi::IndexCall(const char* name, uint32_t inCode, uint32_t endCode, bool argumentsGiven,
                               const std::function<uint32_t(avi_DscAcsr&)>& work) {
    DscCall call(name, mp_impl, inCode, {});
    uint32_t result = ER_OK;
    // argumentsGiven is judged by the caller, as this method does not know the parameters. The
    // argument error comes before the test for an implementation, as in the other operations.
    if (!argumentsGiven) result = call.Error(__LINE__, ER_BADARG);
    else if (dsc_has(mp_impl, &result)) result = call.Ran(__LINE__, work(*mp_impl));
    return call.Finish(result, false, endCode);
}

// ---- counts and lists --------------------------------------------------------------------------

uint32_t avi_DscApi::GetContentsCountByType(uint32_t typeCombi, uint32_t* count) {
    // Counting asks for escalation although it changes nothing itself: a failed read while an
    // update is open says as much about the index as a failed write.
    DscCall call("GetContentsCountByType", mp_impl, 20622, {typeCombi, dsc_word(count)});
    uint32_t result = ER_OK;
    if (count == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->GetContentsCountByType(typeCombi, count));
        // Stands outside a success test, so after a failure the record shows the present content
        // of *count at level 0.
        call.Output(20624, result, {*count});
    }
    return call.Finish(result, true, 20625);
}

// The filter values are handed on as they are. In contrast to GetContentsCountByType, the count is
// recorded after success only.
uint32_t avi_DscApi::GetContentsCount(uint32_t grpCategory, uint32_t folderId, uint32_t typeCombi,
                                      uint32_t sysGroupBit, uint8_t filtering, uint32_t* count) {
    DscCall call("GetContentsCount", mp_impl, 20647,
                 {grpCategory, folderId, typeCombi, sysGroupBit, filtering, dsc_word(count)});
    uint32_t result = ER_OK;
    if (count == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__,
                          mp_impl->GetContentsCount(grpCategory, folderId, typeCombi, sysGroupBit, filtering, count));
        if (result == ER_OK) call.Output(20649, result, {*count});
    }
    return call.Finish(result, true, 20650);
}

// Returns one page of the list: startPos and maxCount choose it, and ids must have room for
// maxCount entries. The input record has room for both but leaves out the two output pointers.
uint32_t avi_DscApi::GetContentsCountAndId(uint32_t grpCategory, uint32_t folderId, uint32_t typeCombi,
                                           uint32_t sysGroupBit, uint8_t filtering, uint32_t startPos,
                                           uint32_t maxCount, uint32_t* count, uint32_t* ids) {
    DscCall call("GetContentsCountAndId", mp_impl, 20651,
                 {grpCategory, folderId, typeCombi, sysGroupBit, filtering, startPos, maxCount});
    uint32_t result = ER_OK;
    if (count == nullptr || ids == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->GetContentsCountAndId(grpCategory, folderId, typeCombi, sysGroupBit,
                                                                   filtering, startPos, maxCount, count, ids));
        // Reads ids as far as *count allows: with a count of 1 the third word is 0, and with 0
        // both are.
        if (result == ER_OK) call.Output(20653, result, {*count, *count > 0 ? ids[0] : 0, *count > 1 ? ids[1] : 0});
    }
    return call.Finish(result, true, 20654);
}

// The date range is not checked for order here; both ends go to the implementation as given.
uint32_t avi_DscApi::GetDateCount(uint32_t typeCombi, uint32_t sysGroupBit, uint8_t filtering, uint32_t startDate,
                                  uint32_t endDate, uint32_t* count) {
    DscCall call("GetDateCount", mp_impl, 20606, {typeCombi, sysGroupBit, filtering, startDate, endDate});
    uint32_t result = ER_OK;
    if (count == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->GetDateCount(typeCombi, sysGroupBit, filtering, startDate, endDate, count));
        if (result == ER_OK) call.Output(20608, result, {*count});
    }
    return call.Finish(result, true, 20609);
}

// Lists the dates that GetDateCount counts, with a limit on how many are wanted. The dates array
// must have room for maxCount entries.
uint32_t avi_DscApi::GetDateCountAndId(uint32_t typeCombi, uint32_t sysGroupBit, uint8_t filtering,
                                       uint32_t startDate, uint32_t endDate, uint32_t maxCount, uint32_t* count,
                                       uint32_t* dates) {
    // Adds kIfVersion to the input record, seven values behind the implementation's address.
    DscCall call("GetDateCountAndId", mp_impl, 20610,
                 {typeCombi, sysGroupBit, filtering, startDate, endDate, maxCount, kIfVersion});
    uint32_t result = ER_OK;
    if (count == nullptr || dates == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->GetDateCountAndId(typeCombi, sysGroupBit, filtering, startDate, endDate,
                                                               maxCount, count, dates));
        if (result == ER_OK) call.Output(20612, result, {*count, *count > 0 ? dates[0] : 0});
    }
    return call.Finish(result, true, 20613);
}

// ---- attributes and look-ups -------------------------------------------------------------------

uint32_t avi_DscApi::GetContentsAttributeList(uint32_t count, const uint32_t* ids, MPR::DscContentAttrib* attribs) {
    DscCall call("GetContentsAttributeList", mp_impl, 20655, {count, dsc_word(ids), dsc_word(attribs)});
    uint32_t result = ER_OK;
    if (ids == nullptr || attribs == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->GetContentsAttributeList(count, ids, attribs));
        // Guards against an empty list, where attribs[0] would not exist. The first record is
        // shown after a failure too.
        if (count > 0)
            call.Output(20657, result, {attribs[0].dcfNumberInfo.type, attribs[0].dcfNumberInfo.dcfNumber});
    }
    return call.Finish(result, true, 20661);
}

// Translates content IDs to file numbers, one output for each input. GetContentIdFromDcfNumber
// goes the other way, but for a single number.
uint32_t avi_DscApi::GetDcfNumberFromContentId(uint32_t count, const uint32_t* ids, MPR::DcfNumberInfo* numbers) {
    DscCall call("GetDcfNumberFromContentId", mp_impl, 20686, {count, dsc_word(ids), dsc_word(numbers)});
    uint32_t result = ER_OK;
    if (ids == nullptr || numbers == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->GetDcfNumberFromContentId(count, ids, numbers));
        // With count 0 there is no first element to show, so success alone is not enough for the
        // output record.
        if (result == ER_OK && count > 0) call.Output(20689, result, {numbers[0].type, numbers[0].dcfNumber});
    }
    return call.Finish(result, true, 20690);
}

// A file number alone does not identify a content here; the type combination is needed beside it.
uint32_t avi_DscApi::GetContentIdFromDcfNumber(uint32_t typeCombi, uint32_t dcfNumber, uint32_t* contentId) {
    DscCall call("GetContentIdFromDcfNumber", mp_impl, 20691, {typeCombi, dcfNumber, dsc_word(contentId)});
    uint32_t result = ER_OK;
    if (contentId == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->GetContentIdFromDcfNumber(typeCombi, dcfNumber, contentId));
        if (result == ER_OK) call.Output(20693, result, {*contentId});
    }
    return call.Finish(result, true, 20694);
}

// The size is given in 32-bit words, not bytes or bits: 4 words hold 128 bits. The caller must
// provide that many.
uint32_t avi_DscApi::GetContentExistBitmap(uint32_t typeCombi, uint32_t folderId, uint32_t words, uint32_t* bitmap) {
    DscCall call("GetContentExistBitmap", mp_impl, 20635, {typeCombi, folderId, words, dsc_word(bitmap)});
    uint32_t result = ER_OK;
    if (bitmap == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->GetContentExistBitmap(typeCombi, folderId, words, bitmap));
        // A bitmap of zero words is not refused here, so the first word is read only when there is
        // one.
        if (result == ER_OK && words > 0) call.Output(20637, result, {bitmap[0]});
    }
    return call.Finish(result, true, 20638);
}

// Besides the result it records the folder's name, which takes a varying number of records under
// the single code 20633.
uint32_t avi_DscApi::GetFolderAttribute(uint32_t grpCategory, uint32_t folderId, AviDscFolderAttrib* attrib) {
    DscCall call("GetFolderAttribute", mp_impl, 20630, {grpCategory, folderId, dsc_word(attrib)});
    uint32_t result = ER_OK;
    if (attrib == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->GetFolderAttribute(grpCategory, folderId, attrib));
        if (result == ER_OK) {
            call.Output(20632, result, {attrib->attribute, dsc_time_word(attrib->folderTime)});
            // The name in pieces of sixteen bytes, as far as it goes.
            const size_t length = strnlen(attrib->name, sizeof attrib->name);
            // A name of 20 bytes gives two records, at 0 and 16; an empty name gives none.
            for (size_t at = 0; at < length; at += 16) {
                uint32_t words[4] = {};
                // The limit is the end of the field, not the end of the name, so the last piece
                // may include bytes behind the terminator. If the field ends inside a piece, the
                // remaining words keep their zeros.
                std::memcpy(words, attrib->name + at, std::min<size_t>(16, sizeof attrib->name - at));
                call.Output(20633, result, {words[0], words[1], words[2], words[3]});
            }
        }
    }
    return call.Finish(result, true, 20634);
}

uint32_t avi_DscApi::GetEntryIdFromContentId(uint32_t count, const uint32_t* ids, MPR::EntryId* entryIds) {
    // Shows the first ID instead of the pointer. It is read before the argument check, so both the
    // null pointer and the empty list have to be excluded here.
    DscCall call("GetEntryIdFromContentId", mp_impl, 20708, {count, ids != nullptr && count > 0 ? ids[0] : 0});
    uint32_t result = ER_OK;
    if (ids == nullptr || entryIds == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->GetEntryIdFromContentId(count, ids, entryIds));
        if (result == ER_OK && count > 0)
            call.Output(20710, result, {entryIds[0].entryType, entryIds[0].groupId, entryIds[0].contentId});
    }
    return call.Finish(result, true, 20711);
}

// The reverse of GetEntryIdFromContentId: results go to ids, one for each entry, in the same
// order. Both arrays are caller's memory with room for count elements.
uint32_t avi_DscApi::GetContentIdFromEntryId(uint32_t count, const MPR::EntryId* entryIds, uint32_t* ids) {
    DscCall call("GetContentIdFromEntryId", mp_impl, 20704, {count, dsc_word(entryIds)});
    uint32_t result = ER_OK;
    if (ids == nullptr || entryIds == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->GetContentIdFromEntryId(count, entryIds, ids));
        if (result == ER_OK && count > 0) call.Output(20706, result, {ids[0]});
    }
    return call.Finish(result, true, 20707);
}

// The AVCHD side's two counts on the medium's index files.
uint32_t avi_DscApi::GetContentCount(uint32_t kind, uint32_t category, uint32_t* count) {
    // No escalation is asked for, unlike the counts by folder and type above: a failure here
    // leaves the state of the index as it is.
    DscCall call("GetContentCount", mp_impl, 20843, {kind, category});
    uint32_t result = ER_OK;
    if (count == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->GetContentCount(kind, category, count));
        if (result == ER_OK) call.Output(20845, result, {*count});
    }
    return call.Finish(result, false, 20846);
}

// The date is named by its position, not by its value. Whether the position exists is decided by
// the implementation.
uint32_t avi_DscApi::GetDateContentCount(uint32_t kind, uint32_t datePosition, uint32_t* count) {
    DscCall call("GetDateContentCount", mp_impl, 20794, {kind, datePosition});
    uint32_t result = ER_OK;
    if (count == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->GetDateContentCount(kind, datePosition, count));
        if (result == ER_OK) call.Output(20796, result, {*count});
    }
    return call.Finish(result, false, 20797);
}


// ---- burst-shot groups and GPS information ----

namespace {

// The 14 fields of a content's two times.
void dsc_times_fields(const MPR::Avi_ContentTimeInfo* times, uint32_t v[14]) {
    // Leaves v untouched for null times, so the caller has to zero the array beforehand, as
    // AddBurstShotGrp does.
    if (times == nullptr) return;
    const MPR::ContentTime* t[2] = {&times->contentCreationTime, &times->contentModificationTime};
    for (uint32_t i = 0; i < 2; ++i) {
        // The creation time fills v[0] to v[6] and the modification time v[7] to v[13]. The seven
        // fields must keep this order, since the log tells them apart by position alone.
        uint32_t* w = v + 7 * i;
        w[0] = t[i]->td;
        w[1] = t[i]->year;
        w[2] = t[i]->month;
        w[3] = t[i]->day;
        w[4] = t[i]->hour;
        w[5] = t[i]->minute;
        w[6] = t[i]->second;
    }
}

// One word holds a fraction: 28/10 becomes 0x001C000A. The cast makes the shift unsigned, so a
// large numerator does not shift into a sign bit.
uint32_t dsc_rational(const MPR::Rational& r) { return static_cast<uint32_t>(r.numer) << 16 | r.denom; }

// One GPS entry as six records from `code` on: time and status, latitude, longitude,
// altitude and date, time stamp, measure mode and DOP, then speed, track, image direction and
// the map datum's text (three words of its characters).
void dsc_gps_entry_records(uint32_t code, uint32_t level, const MPR::GpsInfoWithTime& e) {
    const MPR::GpsInfo& g = e.gpsInfo;
    // The 64-bit time goes out low word first, then the high word. GetDurationTime records its
    // playback time the other way round.
    dsc_record(code, level,
               {static_cast<uint32_t>(e.time), static_cast<uint32_t>(e.time >> 32), g.bStatusValid, g.status,
                g.bVersionIdValid});
    dsc_record(code + 1, level,
               {g.bLatitudeValid, g.latitudeRef, dsc_rational(g.latitude[0]), dsc_rational(g.latitude[1]),
                dsc_rational(g.latitude[2])});
    dsc_record(code + 2, level,
               {g.bLongitudeValid, g.longitudeRef, dsc_rational(g.longitude[0]), dsc_rational(g.longitude[1]),
                dsc_rational(g.longitude[2])});
    // The date is packed like dsc_time_word does it, but written out here because the stamp is
    // another type than the content time.
    dsc_record(code + 3, level,
               {g.bAltitudeValid, g.altitudeRef, dsc_rational(g.altitude), g.bDateStampValid,
                static_cast<uint32_t>(g.dateStamp.year) << 16 | static_cast<uint32_t>(g.dateStamp.month) << 8 |
                    g.dateStamp.day});
    dsc_record(code + 4, level,
               {g.bTimeStampValid, dsc_rational(g.timeStamp[0]), dsc_rational(g.timeStamp[1]),
                dsc_rational(g.timeStamp[2]), g.bMeasureModeValid, g.measureMode, g.bDopValid, dsc_rational(g.dop)});
    // Twelve zeroed bytes receive the map datum, so kMapDatumLength must not grow beyond 12
    // without enlarging this array and the record below.
    uint32_t text[3] = {};
    std::memcpy(text, g.mapDatum, MPR::kMapDatumLength);
    // The longest of the six with 13 values. The limit of dsc_record is 15, so at most two more
    // would fit.
    dsc_record(code + 5, level,
               {g.bSpeedValid, g.speedRef, dsc_rational(g.speed), g.bTrackValid, g.trackRef, dsc_rational(g.track),
                g.bImgDirectionValid, g.imgDirectionRef, dsc_rational(g.imgDirection), g.bMapDatumValid, text[0],
                text[1], text[2]});
}

}  // namespace

// Creates a group from its two times and returns the new ID. The times are flattened before the
// frame is made, because they belong in the input record; null times give zeros there and are
// refused afterwards.
uint32_t avi_DscApi::AddBurstShotGrp(const MPR::Avi_ContentTimeInfo* times, uint32_t* burstShotGrpId) {
    uint32_t t[14] = {};
    dsc_times_fields(times, t);
    DscCall call("AddBurstShotGrp", mp_impl, 20695,
                 {dsc_word(burstShotGrpId), t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9], t[10], t[11],
                  t[12], t[13]});
    uint32_t result = ER_OK;
    if (times == nullptr || burstShotGrpId == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->AddBurstShotGrp(times, burstShotGrpId));
        if (result == ER_OK) call.Output(20698, result, {*burstShotGrpId});
    }
    return call.Finish(result, true, 20699);
}

// The input record reads common and entries before they are checked, so each read has its own null
// test; a missing common shows as timescale 0.
uint32_t avi_DscApi::SetContentGpsRepresentativeInfo(uint32_t contentId, const MPR::GpsCommonInfo* common,
                                                     uint32_t count, const MPR::GpsInfoWithTime* entries) {
    DscCall call("SetContentGpsRepresentativeInfo", mp_impl, 20596,
                 {contentId, common != nullptr ? common->timescale : 0, count});
    // Only the first entry is recorded, however many are given, under codes 20597 to 20602. The
    // implementation receives the complete array.
    if (entries != nullptr && count > 0) dsc_gps_entry_records(20597, 1, entries[0]);
    uint32_t result = ER_OK;
    if (common == nullptr || entries == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->SetContentGpsRepresentativeInfo(contentId, common, count, entries));
    }
    return call.Finish(result, true, 20605);
}

// The caller should prepare all three outputs before the call: they are recorded in every case
// where the pointers are valid, even when there is no implementation to fill them.
uint32_t avi_DscApi::GetContentGpsRepresentativeInfo(uint32_t contentId, uint8_t* exists, MPR::GpsCommonInfo* common,
                                                     MPR::GpsInfoWithTime* entry) {
    DscCall call("GetContentGpsRepresentativeInfo", mp_impl, 20662,
                 {contentId, dsc_word(exists), dsc_word(common), dsc_word(entry)});
    uint32_t result = ER_OK;
    if (exists == nullptr || common == nullptr || entry == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else {
        if (dsc_has(mp_impl, &result))
            result = call.Ran(__LINE__, mp_impl->GetContentGpsRepresentativeInfo(contentId, exists, common, entry));
        // The outputs as they are, also after a failure.
        call.Output(20664, result, {*exists, common->timescale});
        // Takes the six codes 20665 to 20670, directly in front of the closing code 20671, so the
        // entry's records cannot grow by another code without renumbering.
        dsc_gps_entry_records(20665, result == ER_OK ? 2 : 0, *entry);
    }
    return call.Finish(result, true, 20671);
}

// Pages through the categories' groups: start and maxCount choose the part, and ids must have room
// for maxCount entries.
uint32_t avi_DscApi::GetGrpCategoryCountAndId(uint32_t grpCategory, uint32_t sysGroupBit, uint8_t filtering,
                                              uint32_t start, uint32_t maxCount, uint32_t* count, uint32_t* ids) {
    DscCall call("GetGrpCategoryCountAndId", mp_impl, 20618,
                 {grpCategory, sysGroupBit, filtering, start, maxCount, dsc_word(count), dsc_word(ids)});
    uint32_t result = ER_OK;
    if (count == nullptr || ids == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->GetGrpCategoryCountAndId(grpCategory, sysGroupBit, filtering, start,
                                                                      maxCount, count, ids));
        if (result == ER_OK)
            call.Output(20620, result, {*count, *count > 0 ? ids[0] : 0, *count > 1 ? ids[1] : 0});
    }
    return call.Finish(result, true, 20621);
}

// The count alone, without the start and limit of GetGrpCategoryCountAndId; it has its own method
// in the implementation.
uint32_t avi_DscApi::GetGrpCategoryCount(uint32_t grpCategory, uint32_t sysGroupBit, uint8_t filtering,
                                         uint32_t* count) {
    DscCall call("GetGrpCategoryCount", mp_impl, 20614, {grpCategory, sysGroupBit, filtering, dsc_word(count)});
    uint32_t result = ER_OK;
    if (count == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->GetGrpCategoryCount(grpCategory, sysGroupBit, filtering, count));
        if (result == ER_OK) call.Output(20616, result, {*count});
    }
    return call.Finish(result, true, 20617);
}

// The group ID is not examined here; an unknown one is answered by the implementation. Since this
// changes the index, a failure during an open update may escalate.
uint32_t avi_DscApi::BreakupBurstShotGrp(uint32_t burstShotGrpId) {
    DscCall call("BreakupBurstShotGrp", mp_impl, 20700, {burstShotGrpId});
    uint32_t result = ER_OK;
    if (dsc_has(mp_impl, &result)) result = call.Ran(__LINE__, mp_impl->BreakupBurstShotGrp(burstShotGrpId));
    return call.Finish(result, true, 20703);
}

// Demands both pointers. Someone who wants the number alone uses GetBurstShotGrpContentsCount,
// which does not need an array.
uint32_t avi_DscApi::GetBurstShotGrpContentsCountAndId(uint32_t burstShotGrpId, uint32_t start, uint32_t maxCount,
                                                       uint32_t* count, uint32_t* ids) {
    DscCall call("GetBurstShotGrpContentsCountAndId", mp_impl, 20716,
                 {burstShotGrpId, start, maxCount, dsc_word(count), dsc_word(ids)});
    uint32_t result = ER_OK;
    if (count == nullptr || ids == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__,
                          mp_impl->GetBurstShotGrpContentsCountAndId(burstShotGrpId, start, maxCount, count, ids));
        if (result == ER_OK)
            call.Output(20718, result, {*count, *count > 0 ? ids[0] : 0, *count > 1 ? ids[1] : 0});
    }
    return call.Finish(result, true, 20719);
}

uint32_t avi_DscApi::GetBurstShotGrpContentsCount(uint32_t burstShotGrpId, uint32_t* count) {
    DscCall call("GetBurstShotGrpContentsCount", mp_impl, 20712, {burstShotGrpId, dsc_word(count)});
    uint32_t result = ER_OK;
    if (count == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        // Uses the implementation's listing with a limit of 0 and no array. That method must
        // therefore keep accepting null ids when maxCount is 0; the public listing would refuse
        // the null pointer.
        result = call.Ran(__LINE__, mp_impl->GetBurstShotGrpContentsCountAndId(burstShotGrpId, 0, 0, count, nullptr));
        if (result == ER_OK) call.Output(20714, result, {*count});
    }
    return call.Finish(result, true, 20715);
}

// Lists the groups themselves, not their contents, in pages chosen by start and maxCount.
uint32_t avi_DscApi::GetBurstShotGrpCountAndId(uint32_t start, uint32_t maxCount, uint32_t* count, uint32_t* ids) {
    DscCall call("GetBurstShotGrpCountAndId", mp_impl, 20643, {start, maxCount, dsc_word(count), dsc_word(ids)});
    uint32_t result = ER_OK;
    if (count == nullptr || ids == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->GetBurstShotGrpCountAndId(start, maxCount, count, ids));
        if (result == ER_OK)
            call.Output(20645, result, {*count, *count > 0 ? ids[0] : 0, *count > 1 ? ids[1] : 0});
    }
    return call.Finish(result, true, 20646);
}

uint32_t avi_DscApi::GetBurstShotGrpCount(uint32_t* count) {
    DscCall call("GetBurstShotGrpCount", mp_impl, 20639, {dsc_word(count)});
    uint32_t result = ER_OK;
    if (count == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        // The same arrangement as for the contents of one group: a listing of at most 0 entries
        // that yields the count, with no array given.
        result = call.Ran(__LINE__, mp_impl->GetBurstShotGrpCountAndId(0, 0, count, nullptr));
        if (result == ER_OK) call.Output(20641, result, {*count});
    }
    return call.Finish(result, true, 20642);
}

// ---- the rows that need the medium's index files -------------------------------------------------

// Without an implementation, or on a register of the medium's folders, such a row answers
// with its records and its argument check, then ER_INTERNAL (nothing of the index was tried,
// so no escalation).
#define DSC_WITHOUT_INDEX(NAME, IN, END, CHECK, ...)                                     \
    do {                                                                                 \
        DscCall call(NAME, mp_impl, IN, {__VA_ARGS__});                                  \
        const uint32_t result = call.Error(__LINE__, (CHECK) ? ER_BADARG : ER_INTERNAL); \
        return call.Finish(result, false, END);                                          \
    } while (0)

// All five output pointers are required, even if the caller wants just the picture. size tells how
// much room thumbnail has.
uint32_t avi_DscApi::GetContentThumbnailData(uint32_t contentId, uint32_t size, uint8_t* thumbnail, uint8_t* exists,
                                             uint32_t* pictureSize, uint32_t* width, uint32_t* height) {
    DscCall call("GetContentThumbnailData", mp_impl, 20672, {contentId, size, dsc_word(thumbnail)});
    uint32_t result = ER_OK;
    if (thumbnail == nullptr || exists == nullptr || pictureSize == nullptr || width == nullptr || height == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->GetContentThumbnailData(contentId, size, thumbnail, exists, pictureSize,
                                                                     width, height));
        // Recorded after success whether or not a thumbnail was found; *exists in the first word
        // says which.
        if (result == ER_OK) call.Output(20674, result, {*exists, *pictureSize, *width, *height});
    }
    return call.Finish(result, true, 20675);
}

// Writes attributes back, the counterpart of GetContentsAttributeList. There are no outputs, so
// the result code is all the caller learns.
uint32_t avi_DscApi::SetContentsAttributeList(uint32_t count, const uint32_t* ids, const MPR::DscContentAttrib* attribs) {
    DscCall call("SetContentsAttributeList", mp_impl, 20590, {count, dsc_word(ids), dsc_word(attribs)});
    uint32_t result = ER_OK;
    if (ids == nullptr || attribs == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->SetContentsAttributeList(count, ids, attribs));
    }
    // A register scanned from the medium's folders keeps no groups: its refusal changes nothing.
    return call.Finish(result, !ScansMedium(), 20595);
}

// Exactly one of the two ways runs, and each writes a complete frame with the same codes, so the
// log looks alike for both apart from the arguments.
uint32_t avi_DscApi::DetachForSalvage() {
    if (AvcHdOnIndex())
        return IndexCall("DetachForSalvage", 20764, 20766, true, [&](avi_DscAcsr& a) { return a.DetachForSalvage(); });
    // The check is a constant false as there are no arguments, which makes the answer ER_INTERNAL.
    // The final 0 merely fills the macro's argument list and appears as a word in the input
    // record.
    DSC_WITHOUT_INDEX("DetachForSalvage", 20764, 20766, false, 0);
}

// The two ways state the argument check in opposite senses: IndexCall wants to know that the
// pointers are given, the macro that one is missing. A change to one condition must be made,
// inverted, in the other.
uint32_t avi_DscApi::GetSalvageOrderInfo(uint32_t maxCount, uint32_t* count, uint32_t* contentTypes) {
    if (AvcHdOnIndex())
        return IndexCall("GetSalvageOrderInfo", 20745, 20748, count != nullptr && contentTypes != nullptr,
                         [&](avi_DscAcsr& a) { return a.GetSalvageOrderInfo(maxCount, count, contentTypes); });
    // Null pointers are still reported as ER_BADARG here, so a wrong call gets the same answer
    // with and without the index. This way also records maxCount.
    DSC_WITHOUT_INDEX("GetSalvageOrderInfo", 20745, 20748, count == nullptr || contentTypes == nullptr, maxCount);
}

// Names the content by its entry ID, not by a content ID as in GetContentThumbnailData, and
// reports through *complete in addition to *exists.
uint32_t avi_DscApi::GetBasicThumbnailData(uint32_t kind, const MPR::EntryId* entryId, uint32_t size, uint8_t* exists,
                                           uint32_t* pictureSize, uint8_t* complete, uint8_t* thumbnail,
                                           uint32_t* width, uint32_t* height) {
    DscCall call("GetBasicThumbnailData", mp_impl, 20818, {kind, dsc_word(entryId), size});
    uint32_t result = ER_OK;
    if (entryId == nullptr || exists == nullptr || pictureSize == nullptr || complete == nullptr ||
        thumbnail == nullptr || width == nullptr || height == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->GetBasicThumbnailData(kind, entryId, size, exists, pictureSize, complete,
                                                                   thumbnail, width, height));
        if (result == ER_OK) call.Output(20820, result, {*exists, *pictureSize, *complete, *width, *height});
    }
    return call.Finish(result, false, 20821);
}

// The record is a DscPlayThumbnailInfo; the ignored value and pointer are only checked.
uint32_t avi_DscApi::GetPlayThumbnailInfo(uint32_t kind, const MPR::EntryId* entryId, uint32_t size, uint32_t ignored,
                                          uint32_t* state, uint32_t* playlist, void* ignoredOut, uint8_t* thumbnail,
                                          uint32_t* pictureSize, uint32_t* width, uint32_t* height,
                                          void* playRecord) {
    DscCall call("GetPlayThumbnailInfo", mp_impl, 20822, {kind, dsc_word(entryId), size, ignored});
    uint32_t result = ER_OK;
    if (entryId == nullptr || state == nullptr || playlist == nullptr || ignoredOut == nullptr ||
        thumbnail == nullptr || pictureSize == nullptr || width == nullptr || height == nullptr ||
        playRecord == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        // The record is filled in place and not copied, so playRecord must point to a real,
        // properly aligned DscPlayThumbnailInfo.
        auto* record = static_cast<DscPlayThumbnailInfo*>(playRecord);
        result = call.Ran(__LINE__, mp_impl->GetPlayThumbnailInfo(kind, entryId, size, state, playlist, thumbnail,
                                                                  pictureSize, width, height, record));
        if (result == ER_OK) {
            const DscPlayThumbnailInfo& r = *record;
            // Both times of the record go out in the same seven-word form, so the code is the one
            // thing that changes between them.
            const auto time = [&](uint32_t code, const MPR::ContentTime& t) {
                call.Output(code, result, {t.td, t.year, t.month, t.day, t.hour, t.minute, t.second});
            };
            call.Output(20824, result, {*state, *playlist, *pictureSize, *width, *height});
            call.Output(20825, result, {r.bInfoRead, r.videoWidth, r.videoHeight, r.pixelAspectRatio, r.secondFlag});
            time(20829, r.createdTime);
            time(20830, r.secondTime);
            call.Output(20831, result, {r.bGpsPresent});
            call.Output(20832, result, {r.duration});
            call.Output(20833, result, {r.audioCode, r.channelCode});
            call.Output(20834, result, {r.bQualityValid, r.recQuality});
            // The GPS information's map datum, its one text (12 bytes at 112 of the packed GPS
            // record), as a text record of its own.
            constexpr size_t kDatumAt = 112, kDatumBytes = 12;
            // Stops the build if the packed record changes size: 112 + 12 must give its full 124
            // bytes. Otherwise the copy below could take other bytes for the datum.
            static_assert(sizeof r.gpsInfo == kDatumAt + kDatumBytes, "the packed GPS record ends with its datum");
            // One byte longer than the datum, which need not be terminated itself; the extra zero
            // ends the text.
            char datum[kDatumBytes + 1] = {};
            std::memcpy(datum, r.gpsInfo + kDatumAt, kDatumBytes);
            CS_AviLog::LogText(20835, Api::kLogModule, 2, datum);
        }
    }
    return call.Finish(result, false, 20836);
}

// Counts folders where GetContentCount counts contents, with the same kind and category arguments.
// The count is recorded after success only.
uint32_t avi_DscApi::GetFolderCount(uint32_t kind, uint32_t category, uint32_t* count) {
    DscCall call("GetFolderCount", mp_impl, 20847, {kind, category});
    uint32_t result = ER_OK;
    if (count == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->GetFolderCount(kind, category, count));
        if (result == ER_OK) call.Output(20849, result, {*count});
    }
    return call.Finish(result, false, 20850);
}

// Kind and category go to the implementation unchecked; a refusal there arrives as an error record
// and leaves *count unrecorded.
uint32_t avi_DscApi::GetRemainContentCount(uint32_t kind, uint32_t category, uint32_t* count) {
    DscCall call("GetRemainContentCount", mp_impl, 20851, {kind, category});
    uint32_t result = ER_OK;
    if (count == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->GetRemainContentCount(kind, category, count));
        if (result == ER_OK) call.Output(20853, result, {*count});
    }
    return call.Finish(result, false, 20854);
}

// Returns one count per date from startDate on. counts needs room for maxCount entries, and
// *returned says how many of them are valid.
uint32_t avi_DscApi::GetDateContentsCountList(uint32_t kind, uint32_t startDate, uint32_t maxCount, uint32_t* counts,
                                              uint32_t* returned) {
    DscCall call("GetDateContentsCountList", mp_impl, 20814, {kind, startDate, maxCount});
    uint32_t result = ER_OK;
    if (counts == nullptr || returned == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->GetDateContentsCountList(kind, startDate, maxCount, counts, returned));
        if (result == ER_OK)
            call.Output(20816, result, {*returned, *returned > 0 ? counts[0] : 0, *returned > 1 ? counts[1] : 0});
    }
    return call.Finish(result, false, 20817);
}

// Works like the list of date counts, but for the entry named by entryId: *returned gives the
// number of durations to read.
uint32_t avi_DscApi::GetContentDurationList(uint32_t kind, const MPR::EntryId* entryId, uint32_t maxCount,
                                            uint32_t* durations, uint32_t* returned) {
    DscCall call("GetContentDurationList", mp_impl, 20810, {kind, dsc_word(entryId), maxCount});
    uint32_t result = ER_OK;
    if (entryId == nullptr || durations == nullptr || returned == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->GetContentDurationList(kind, entryId, maxCount, durations, returned));
        if (result == ER_OK)
            call.Output(20812, result, {*returned, *returned > 0 ? durations[0] : 0, *returned > 1 ? durations[1] : 0});
    }
    return call.Finish(result, false, 20813);
}

// Copies a whole time structure out to the caller, who should use it after ER_OK only, the one
// case in which it is recorded.
uint32_t avi_DscApi::GetDateFirstCreationTime(uint32_t kind, uint32_t datePosition, MPR::ContentTime* created) {
    DscCall call("GetDateFirstCreationTime", mp_impl, 20806, {kind, datePosition});
    uint32_t result = ER_OK;
    if (created == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->GetDateFirstCreationTime(kind, datePosition, created));
        if (result == ER_OK)
            call.Output(20808, result, {created->td, created->year, created->month, created->day, created->hour,
                                        created->minute, created->second});
    }
    return call.Finish(result, false, 20809);
}

// The kind of duration is optional: withKind 0 allows a null durationKind, any other value
// requires the pointer.
uint32_t avi_DscApi::GetDurationTime(uint32_t kind, const MPR::EntryId* entryId, uint8_t withKind,
                                     uint32_t* durationKind, uint64_t* playbackTime) {
    DscCall call("GetDurationTime", mp_impl, 20802, {kind, dsc_word(entryId), withKind});
    uint32_t result = ER_OK;
    if (entryId == nullptr || playbackTime == nullptr || (withKind != 0 && durationKind == nullptr)) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->GetDurationTime(kind, entryId, withKind, durationKind, playbackTime));
        if (result == ER_OK)
            call.Output(20804, result, {durationKind != nullptr ? *durationKind : 0,
                                        static_cast<uint32_t>(*playbackTime >> 32),
                                        static_cast<uint32_t>(*playbackTime)});
    }
    return call.Finish(result, false, 20805);
}

// Sums over a part of a date, given by start and count. *counted tells how many contents went into
// *duration, which can matter when the date holds fewer than asked for.
uint32_t avi_DscApi::GetDateDurationTime(uint32_t kind, uint32_t datePosition, uint32_t start, uint32_t count,
                                         uint32_t* duration, uint32_t* counted) {
    DscCall call("GetDateDurationTime", mp_impl, 20798, {kind, datePosition, start, count});
    uint32_t result = ER_OK;
    if (duration == nullptr || counted == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->GetDateDurationTime(kind, datePosition, start, count, duration, counted));
        if (result == ER_OK) call.Output(20800, result, {*duration, *counted});
    }
    return call.Finish(result, false, 20801);
}

// Stricter than GetDurationTime: durationKind has to be given even with withKind 0. Its value is
// then not recorded, a 0 standing in its place.
uint32_t avi_DscApi::GetContentDuration(uint32_t kind, const MPR::EntryId* entryId, uint8_t withKind,
                                        uint32_t* durationKind, uint32_t* duration) {
    DscCall call("GetContentDuration", mp_impl, 20790, {kind, dsc_word(entryId), withKind});
    uint32_t result = ER_OK;
    if (entryId == nullptr || durationKind == nullptr || duration == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->GetContentDuration(kind, entryId, withKind, durationKind, duration));
        if (result == ER_OK) call.Output(20792, result, {*duration, withKind != 0 ? *durationKind : 0});
    }
    return call.Finish(result, false, 20793);
}

// Looks for a neighbour of the given entry. Having none need not be an error, so after ER_OK the
// caller must test *exists before using the other outputs.
uint32_t avi_DscApi::GetPrevAvcHdPbInfo(const MPR::EntryId* entryId, uint8_t* exists, uint32_t* playlist,
                                        MPR::EntryId* previous, uint32_t* duration) {
    DscCall call("GetPrevAvcHdPbInfo", mp_impl, 20781, {dsc_word(entryId)});
    uint32_t result = ER_OK;
    if (entryId == nullptr || exists == nullptr || playlist == nullptr || previous == nullptr || duration == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->GetPrevAvcHdPbInfo(entryId, exists, playlist, previous, duration));
        if (result == ER_OK)
            call.Output(20783, result, {*exists, *playlist, previous->entryType, previous->groupId, previous->contentId, *duration});
    }
    return call.Finish(result, false, 20784);
}

// The same contract as GetPrevAvcHdPbInfo in the other direction, with its own record codes.
uint32_t avi_DscApi::GetNextAvcHdPbInfo(const MPR::EntryId* entryId, uint8_t* exists, uint32_t* playlist,
                                        MPR::EntryId* next, uint32_t* duration) {
    DscCall call("GetNextAvcHdPbInfo", mp_impl, 20777, {dsc_word(entryId)});
    uint32_t result = ER_OK;
    if (entryId == nullptr || exists == nullptr || playlist == nullptr || next == nullptr || duration == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->GetNextAvcHdPbInfo(entryId, exists, playlist, next, duration));
        if (result == ER_OK)
            call.Output(20779, result, {*exists, *playlist, next->entryType, next->groupId, next->contentId, *duration});
    }
    return call.Finish(result, false, 20780);
}

// The attributes carry their own validity flags, bVideoAttrValid and bValueValid, so ER_OK alone
// does not make each field usable.
uint32_t avi_DscApi::GetAvcHdContentAttribute(const MPR::EntryId* entryId, uint32_t* playlist,
                                              DscAvcHdContentAttrib* attribute) {
    DscCall call("GetAvcHdContentAttribute", mp_impl, 20785, {dsc_word(entryId)});
    uint32_t result = ER_OK;
    if (entryId == nullptr || playlist == nullptr || attribute == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->GetAvcHdContentAttribute(entryId, playlist, attribute));
        if (result == ER_OK) {
            call.Output(20787, result, {*playlist, attribute->duration, attribute->bVideoAttrValid});
            // A second record keeps the picture's values apart; like the first, it is written
            // after success only.
            call.Output(20788, result, {attribute->width, attribute->height, attribute->pixelAspectRatio,
                                        attribute->bValueValid, attribute->value});
        }
    }
    return call.Finish(result, false, 20789);
}

// Answers for the entry itself, with no *exists flag as the neighbour look-ups have: an entry that
// cannot be found has to show in the result code.
uint32_t avi_DscApi::GetAvcHdPbInfo(const MPR::EntryId* entryId, uint32_t* playlist, uint32_t* duration) {
    DscCall call("GetAvcHdPbInfo", mp_impl, 20773, {dsc_word(entryId)});
    uint32_t result = ER_OK;
    if (entryId == nullptr || playlist == nullptr || duration == nullptr) {
        result = call.Error(__LINE__, ER_BADARG);
    } else if (dsc_has(mp_impl, &result)) {
        result = call.Ran(__LINE__, mp_impl->GetAvcHdPbInfo(entryId, playlist, duration));
        if (result == ER_OK) call.Output(20775, result, {*playlist, *duration});
    }
    return call.Finish(result, false, 20776);
}

#undef DSC_WITHOUT_INDEX

// ---- the camcorder's operations ----------------------------------------------------------------------

uint32_t avi_DscApi::GetFaceCount(uint32_t, uint32_t, uint32_t) { return ER_NOT_SUPPORTED; }
// These operations answer ER_NOT_SUPPORTED at once, whether or not Init was called, and write no
// records, so such a call cannot be found in the log.
uint32_t avi_DscApi::GetContentRecInfo(uint32_t, uint32_t) { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::GetContentMarkingInfo(uint32_t, uint32_t, uint32_t) { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::IsExistContentGpsInfo() { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::GetContentGpsInfo() { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::GetContentMarkingCount() { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::GetContentMarkingList() { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::BeginDeletePlayListChapter(uint32_t) { return ER_NOT_SUPPORTED; }
// The two pointers are not written, so the caller's variables keep their values and must not be
// read as results.
uint32_t avi_DscApi::ExecDeletePlayListChapter(uint32_t, uint32_t*, uint32_t*) { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::EndDeletePlayListChapter() { return ER_NOT_SUPPORTED; }
// Begin, exec and end each refuse on their own. No state is kept between them, so a caller that
// stops after the refused begin leaves nothing open.
uint32_t avi_DscApi::BeginCopyChapter(uint32_t) { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::ExecCopyChapter(uint32_t, uint32_t*, uint32_t*) { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::EndCopyChapter() { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::BeginMoveChapter(uint32_t) { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::ExecMoveChapter(uint32_t) { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::EndMoveChapter() { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::GetChapterProtect() { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::IsDubbingTarget() { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::RegisterContentForDivide(uint32_t, uint32_t) { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::EndRegisterContentForDivide() { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::BeginSalvageDivideOriginalChapter() { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::EndSalvageDivideOriginalChapter() { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::GetDubbingContentCount(uint32_t) { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::GetDubbingContentInfo(uint32_t) { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::GetDubbingInterruptPoint(uint32_t) { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::SetDubbingContentResult(uint32_t) { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::GetDubbingTargetCount(uint32_t) { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::EndDubbing(uint32_t) { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::GetDubbingMode(uint32_t) { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::GetDubbingTotalWriteTime(uint32_t) { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::GetDubbingWriteTime(uint32_t) { return ER_NOT_SUPPORTED; }
// Does not touch the output, so the result code has to be tested before the variable is used.
uint32_t avi_DscApi::GetCamRescueInfo(uint32_t*) { return ER_NOT_SUPPORTED; }
// Entering and leaving have no result code and do nothing at all; a caller learns that dubbing is
// unavailable from the other dubbing operations.
void avi_DscApi::EnterDubbingMode() {}
void avi_DscApi::ExitDubbingMode() {}
uint32_t avi_DscApi::DubbingContentRegisterStart(uint32_t, uint32_t) { return ER_NOT_SUPPORTED; }
// The data pointers are not examined, so null gives the same answer as valid data:
// ER_NOT_SUPPORTED and not ER_BADARG.
uint32_t avi_DscApi::RegisterGpsInfoListDubbing(uint32_t, const void*, const void*, const void*, const void*) {
    return ER_NOT_SUPPORTED;
}
uint32_t avi_DscApi::RegisterMarkingInfoListDubbing(uint32_t, const void*, const void*, const void*) {
    return ER_NOT_SUPPORTED;
}
uint32_t avi_DscApi::SetDubbingBasicThumbnailData(uint32_t, const void*, uint32_t, const void*) {
    return ER_NOT_SUPPORTED;
}
uint32_t avi_DscApi::RegisterAvcHdDubbingContent(uint32_t, uint32_t, uint64_t, const void*, const void*, const void*,
                                                 const void*, uint32_t) {
    return ER_NOT_SUPPORTED;
}
