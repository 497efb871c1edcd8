/*
 * Takes a recording from its attributes to the closed file, feeding the database on the way. File
 * requests go to the file creator and come back through FileCreatorEvent, which stores the answer
 * that WaitCreator picks up. The multiplexer fills the stream buffer and m_path through the static
 * plug callbacks; MakeInfo then takes one unit, writes its captions into the ring and registers
 * its entry points. While m_divideCount is not 0 the database still stands at the old file, so
 * MakeInfo holds units back and DivideFile registers them once the file has changed.
 * SetWriteAttribute must come before IsEnableReady, and Ready before GetRecParam, because each
 * uses what the earlier one stored.
 */
#include "mpr/filter/write/hdavc/hdavc_writer_filter.h"

#include <cstring>
#include <vector>

#include "ifo/hdavc/hdavc_ifo_if.h"
#include "mpr/utils/clock_lib.h"
#include "mpr/core/remcap/base_dcf_remcap.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/etc/movie_rec_etc.h"
#include "mpr/recorder/ari.h"
#include "mpr/filter/write/base/base_movie_writer_mon.h"
#include "mpr/filter/write/base/file_creator/hdavc/hdavc_file_creator.h"
#include "mpr/filter/write/base/register_avi_thumbnail/avchd/avchd_register_avi_thumbnail.h"
#include "mpr/filter/write/hdavc/hdavc_writer_mcmd.h"
#include "mpr/filter/write/hdavc/hdavc_writer_rules.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_log.h"

namespace {

constexpr ThreadInfo::Tid kWriteRecordingUnitTid = 16;
constexpr ThreadInfo::Tid kRegisterAviThumbnailTid = 61;
constexpr ThreadInfo::Tid kFileCreatorTid = 79;

void put_log(UInt32 code, UInt32 value, UInt32 extra) {
    log::Put(2, HdAvcWriterFilter::kLogMain, code, value >> 16, value & 0xFFFF, extra);
}

void put_error_log(UInt32 code, UInt32 value, UInt32 extra) {
    log::Put(16, HdAvcWriterFilter::kLogMain, code, value >> 16, value & 0xFFFF, extra);
}

// The last number is a source line for direct callers, but a log record number when the call comes
// from Fail.
void error_line(const char* text, UInt32 code, int line) {
    HdAvcWriterMcmd::PrintError(text, code, static_cast<UInt32>(line));
}

// The 45 kHz entry-point times the database keeps, from the multiplexer's 90 kHz record.
hdAvcIfo_EpRecord database_ep(const pub_MuxDmx::RecEpInfo& e) {
    // The values are copied without conversion; the 90 kHz stamps are separate fields of the same
    // entry, used in AddEps. The initialiser is positional, so its order must follow the fields of
    // hdAvcIfo_EpRecord.
    return hdAvcIfo_EpRecord{e.startPtm, e.endPtm, e.intraPtm, e.size, e.firstRefEndAddressOffset,
                             e.firstVideoPacketOffset};
}

// What the recording unit ended with, for the next recording to join it seamlessly: the
// decoder buffers' fill, the end time stamps and bit 32 of the four stamps (the record's
// other bits mean nothing).
hdAvcIfo_SeamlessRecord database_seamless(const RuvTable::RuvInfo& r) {
    hdAvcIfo_SeamlessRecord record{};
    record.videoBuffer = r.videoInputBufferValue;
    record.audioBuffer = r.audioInputBufferValue;
    record.targetVbrBuffer = r.targetVbrBufferValue;
    record.guaranteedVbrBuffer = r.guaranteedVbrBufferValue;
    record.videoEndPts = r.videoEndPts31_0;
    record.audioEndPts = r.audioEndPts31_0;
    record.videoEndDts = r.videoEndDts31_0;
    record.scrBase = r.endScrBase31_0;
    record.scrExtension = r.endScrExtension;
    record.timeBit32 = static_cast<UInt8>(r.bits & 0x0f);
    return record;
}

// The unit and its entry points as the database gets them (message switch).
void print_unit(const RuvTable::RuvInfo& r, const pub_MuxDmx::RecEpInfo* eps) {
    if (!HdAvcWriterMcmd::m_monFlagMsg) return;
    HdAvcWriterMcmd::PrintTitle("RUV Info");
    HdAvcWriterMcmd::PrintDecLn(" firstRuv                 : ", r.firstRuv);
    HdAvcWriterMcmd::PrintDecLn(" lastRuv                  : ", r.lastRuv);
    HdAvcWriterMcmd::PrintDecLn(" divideRuv                : ", r.divideRuv);
    HdAvcWriterMcmd::PrintDecLn(" epuNum                   : ", r.epuNum);
    HdAvcWriterMcmd::PrintHexLn(" ruvSize                  : 0x", 8, r.ruvSize);
    HdAvcWriterMcmd::PrintHexLn(" ruvTopAddress            : 0x", 8, r.ruvTopAddress);
    HdAvcWriterMcmd::PrintHexLn(" errorCode                : 0x", 8, r.errorCode);
    HdAvcWriterMcmd::PrintDecLn(" videoInputBufferValue    : ", r.videoInputBufferValue);
    HdAvcWriterMcmd::PrintDecLn(" audioInputBufferValue    : ", r.audioInputBufferValue);
    HdAvcWriterMcmd::PrintDecLn(" targetVbrBufferValue     : ", r.targetVbrBufferValue);
    HdAvcWriterMcmd::PrintDecLn(" guaranteedVbrBufferValue : ", r.guaranteedVbrBufferValue);
    HdAvcWriterMcmd::PrintHexLn(" videoEndPts              : 0x", 8, r.videoEndPts31_0);
    HdAvcWriterMcmd::PrintHexLn(" audioEndPts              : 0x", 8, r.audioEndPts31_0);
    HdAvcWriterMcmd::PrintHexLn(" videoEndDts              : 0x", 8, r.videoEndDts31_0);
    HdAvcWriterMcmd::PrintHexLn(" endScrBase               : 0x", 8, r.endScrBase31_0);
    HdAvcWriterMcmd::PrintDecLn(" endScrExtension          : ", r.endScrExtension);
    HdAvcWriterMcmd::PrintHexLn(" bit32                    : 0x", 2, r.bits & 0x0F);
    HdAvcWriterMcmd::PrintDashLine();
    HdAvcWriterMcmd::PrintTitle("Add EP Info");
    HdAvcWriterMcmd::PrintStrLn("  S-PTM(h) E-PTM(h) I-PTM(h) SIZE(pkt) firstRef(pkt) firstV(pkt)");
    // Without entries only the column heads are printed.
    for (UInt32 i = 0; eps != nullptr && i < r.epuNum; ++i) {
        const pub_MuxDmx::RecEpInfo& e = eps[i];
        HdAvcWriterMcmd::PrintHex("  ", 8, e.startPtm);
        HdAvcWriterMcmd::PrintHex(" ", 8, e.endPtm);
        HdAvcWriterMcmd::PrintHex(" ", 8, e.intraPtm);
        HdAvcWriterMcmd::PrintDec(" ", e.size);
        HdAvcWriterMcmd::PrintDec(" ", e.firstRefEndAddressOffset);
        HdAvcWriterMcmd::PrintDecLn(" ", e.firstVideoPacketOffset);
    }
    HdAvcWriterMcmd::PrintDashLine();
}

// The PES data list of a date caption: id, version, 8 bytes, the count, {offset, size} pairs.
void print_pes_list(const UInt8* buffer, UInt32 size) {
    // The five head words take 20 bytes, so a shorter buffer cannot be read here.
    if (!HdAvcWriterMcmd::m_monFlagMsg || size < 20) return;
    UInt32 words[5];
    std::memcpy(words, buffer, sizeof words);
    HdAvcWriterMcmd::PrintStrLn("-- pesDataInfo --------------------------");
    HdAvcWriterMcmd::PrintHexLn(" id      : 0x", 8, words[0]);
    HdAvcWriterMcmd::PrintHexLn(" version : 0x", 8, words[1]);
    HdAvcWriterMcmd::PrintDecLn(" num     : ", words[4]);
    // Ends at the stated count or at the buffer's end, whichever comes first: with 28 bytes the
    // first pair is printed and a second, which would need 36, is not.
    for (UInt32 e = 0; e < words[4] && 20 + 8 * (e + 1) <= size; ++e) {
        UInt32 pair[2];
        std::memcpy(pair, buffer + 20 + 8 * e, sizeof pair);
        HdAvcWriterMcmd::PrintHex(" offset  : 0x", 8, pair[0]);
        HdAvcWriterMcmd::PrintDecLn("  size : ", pair[1]);
    }
}

}  // namespace

// The path and the plugs get `this` as their context, which the static callbacks turn back into
// the object. A PID of 0xFFFF means no graphics stream, and a graphics buffer size of 0 keeps
// captions off until Ready has read the real values.
HdAvcWriterFilter::HdAvcWriterFilter(const HdAvcWriterInitParam* p_initParam, ThreadInfo::Tid tid)
    : BaseMovieWriterFilter(&p_initParam->base, tid, kWriteRecordingUnitTid, kRegisterAviThumbnailTid,
                            kFileCreatorTid),
      m_initParam(*p_initParam), mpp_database(p_initParam->database), mp_recEtc(p_initParam->p_recEtc),
      mp_ari(p_initParam->p_ari), m_attribute{}, mb_attributeSet(false), m_recParam{}, m_pgPid(0xFFFF),
      m_leastGraphicsBufSize(0), m_durationAtReady(0), m_divideCount(0), m_epCountSinceRun(0), m_pgContinuity(0),
      mb_pgUnavailable(false), m_fileBytes(0),
      m_path(p_initParam->epuNumInRuv, &PostComplete, &AlignRequest, this),
      m_tsPlug(&GetTsWritePointer, &SetTsWriteSize, this), m_epPlug(&GetEpInfoWritePointer, &SetEpInfoWriteSize, this),
      m_ruvPlug(&GetRuvInfoWritePointer, &SetRuvInfoWriteSize, this), m_facePlug(),
      mp_xvYccQueue(new BaseMovieWriterQueue<bool>(2)), mp_creator(nullptr), m_creatorResult(0), m_creatorHandle(0), mp_epReport(nullptr),
      mp_epReportUser(nullptr) {
    put_log(256, 0, 0);
    HdAvcWriterMcmd::PrintInitParam(*this);
    HdAvcWriterMcmd::mp_writerFilter = this;
    // The family's "MOVW" console shows and drives the writer of the recording in progress.
    BaseMovieWriterMcmd::mp_movieWriter = this;
}

HdAvcWriterFilter::~HdAvcWriterFilter() {
    put_log(257, 0, 0);
    // Off the console before the AVCHD part goes: its status dump is a virtual call.
    if (BaseMovieWriterMcmd::mp_movieWriter == this) BaseMovieWriterMcmd::mp_movieWriter = nullptr;
    // Called here while the queue and this class's members still exist; from the base's destructor
    // a virtual call would no longer reach this class.
    Terminate();
    delete mp_xvYccQueue;
    // Cleared only if it still points here, since a writer built later may have put itself in its
    // place.
    if (HdAvcWriterMcmd::mp_writerFilter == this) HdAvcWriterMcmd::mp_writerFilter = nullptr;
}

// Hands the code back, so callers can report and return in one statement.
UInt32 HdAvcWriterFilter::Fail(UInt32 record, const char* text, UInt32 code) {
    error_line(text, code, static_cast<int>(record));
    put_error_log(record, code, 0);
    return code;
}

// Translates a database result into the writer's own error code before reporting it, with
// `fallback` passed along for the conversion.
UInt32 HdAvcWriterFilter::FailIfo(UInt32 record, const char* text, UInt32 code, UInt32 fallback) {
    return Fail(record, text, hdavcw::ConvIfoErr(code, fallback));
}

// ---- the filter manager's side ----

UInt32 HdAvcWriterFilter::SetWriteAttribute(const WriteAttribute* p_attribute) {
    put_log(258, 0, 0);
    // Attributes may change only while stopped, because IsEnableReady, Ready and Run read the
    // stored copy one after the other.
    if (GetState() != MODE_STOP) {
        error_line("HdAvcWriterFilter::SetWriteAttribute() - illegall state :", ER_ATTRIBUTE_STATE, __LINE__);
        put_error_log(512, GetState(), 0);
        return ER_ATTRIBUTE_STATE;
    }
    // This is a plain struct copy: what p_aviThumbnail refers to is not used until Run, so it must
    // stay valid until then.
    m_attribute = *p_attribute;
    HdAvcWriterMcmd::PrintWriteAttribute(*this);
    mb_attributeSet = true;
    return 0;
}

UInt32 HdAvcWriterFilter::GetRecParam(RecParam* p_param) const {
    put_log(259, 0, 0);
    // Ready fills m_recParam, so the values are handed out only in the state that follows it.
    if (GetState() != MODE_READY) {
        error_line("HdAvcWriterFilter::GetRecParam() - illegall state :", ER_REC_PARAM_STATE, __LINE__);
        put_error_log(513, GetState(), 0);
        return ER_REC_PARAM_STATE;
    }
    *p_param = m_recParam;
    return 0;
}

// ---- plug callbacks (multiplexer's thread) ----

UInt32 HdAvcWriterFilter::GetTsWritePointer(BaseList* list, void* owner) {
    HdAvcWriterFilter* self = Self(owner);
    // An empty list with result 0 tells the multiplexer that there is no room at present; it is
    // not an error. That is the answer outside MODE_RUN, while an alignment is outstanding and
    // when the buffer is full.
    list->Clear();
    if (self->GetState() != MODE_RUN) return 0;
    bool aligned = false;
    // An alignment requested at the end of a file is carried out here, before more room is
    // offered, so the next file's data cannot start at an unaligned place.
    self->AlignStreamBuffer(&aligned);
    if (aligned && self->mp_streamBuffer->GetRemainSize() != 0) self->mp_streamBuffer->GetRemainList(list);
    return 0;
}

UInt32 HdAvcWriterFilter::SetTsWriteSize(unsigned long n, void* owner) {
    HdAvcWriterFilter* self = Self(owner);
    self->mp_streamBuffer->SetWriteSize(static_cast<UInt32>(n));
    // Runs after the write size is booked, so the decision sees the new fill of the buffer.
    self->UpdateInhibitWriteStill();
    return 0;
}

// This and the next three callbacks only find the object behind `owner` and pass the call to
// m_path.
UInt32 HdAvcWriterFilter::GetEpInfoWritePointer(BaseList* list, void* owner) {
    return Self(owner)->m_path.GetEpInfoWritePointer(list);
}
UInt32 HdAvcWriterFilter::SetEpInfoWriteSize(unsigned long n, void* owner) {
    return Self(owner)->m_path.SetEpInfoWriteSize(n);
}
UInt32 HdAvcWriterFilter::GetRuvInfoWritePointer(BaseList* list, void* owner) {
    return Self(owner)->m_path.GetRuvInfoWritePointer(list);
}
UInt32 HdAvcWriterFilter::SetRuvInfoWriteSize(unsigned long n, void* owner) {
    return Self(owner)->m_path.SetRuvInfoWriteSize(n);
}

// Reached on the multiplexer's thread from the path's Post. The wait has no time limit, so the
// caller can be held up here; a false result makes the path report ER_POST.
bool HdAvcWriterFilter::PostComplete(void* context) {
    return Self(context)->SetCommand(LOCAL_EVT_COMPLETE_RECORDING_UNIT, kWaitForever);
}

// Sets the request only; the alignment follows at the next GetTsWritePointer.
void HdAvcWriterFilter::AlignRequest(void* context) { Self(context)->SetNeedAlign(true, false); }

// ---- file-creator requests ----

BaseFileCreator* HdAvcWriterFilter::CreateFileCreator(ThreadInfo::Tid tid) {
    // The derived type is kept as well, because RequestOpenRecFile needs SetParam4OpenRecFile.
    mp_creator = new HdAvcFileCreator(mpp_database, tid);  // the base owns it
    return mp_creator;
}

BaseRegisterAviThumbnail* HdAvcWriterFilter::CreateRegisterAviThumbnail(ThreadInfo::Tid tid) {
    return new AvchdRegisterAviThumbnail(mpp_database, tid);  // the base owns it
}

// Receives the creator's answers. Result and handle are stored before the event is set, so the
// thread waiting in WaitCreator finds them complete. There is one place for an answer, so requests
// must run one at a time. Returns 1 when the event was set, and 0 for a command that is not
// handled or an event that could not be set.
UInt32 HdAvcWriterFilter::FileCreatorEvent(UInt32 command, void* param, UInt32 size) {
    const auto* words = static_cast<const UInt32*>(param);
    UInt32 event = 0;
    UInt32 fullSize = 0;
    switch (command) {
    case BaseFileCreator::CMD_OPEN_REC_FILE:
        event = EVT_OPENED;
        fullSize = sizeof(HdAvcFileCreator::OPEN_REC_FILE_PARAM);
        break;
    case BaseFileCreator::CMD_CHANGE_REC_FILE:
        event = EVT_CHANGED;
        fullSize = sizeof(HdAvcFileCreator::CHANGE_REC_FILE_ANSWER);
        break;
    case BaseFileCreator::CMD_MOVIE_REC_READY:
        event = EVT_READY;
        fullSize = sizeof(HdAvcFileCreator::MOVIE_REC_READY_ANSWER);
        break;
    default:
        return 0;
    }
    // The first word of an answer is its result; an answer too short to hold one counts as
    // ER_SUB_FILTER_EVENT.
    m_creatorResult = words != nullptr && size >= 4 ? words[0] : ER_SUB_FILTER_EVENT;
    // Cleared first, so a short answer cannot leave the previous file's handle behind.
    m_creatorHandle = 0;
    // The handle lies further into the structure, so it is read only when the full structure has
    // arrived.
    if (words != nullptr && size >= fullSize) {
        if (command == BaseFileCreator::CMD_OPEN_REC_FILE)
            m_creatorHandle = static_cast<const HdAvcFileCreator::OPEN_REC_FILE_PARAM*>(param)->fileHandle;
        else if (command == BaseFileCreator::CMD_CHANGE_REC_FILE)
            m_creatorHandle = static_cast<const HdAvcFileCreator::CHANGE_REC_FILE_ANSWER*>(param)->fileHandle;
    }
    return SetSubFilterEvent(event, kWaitForever) ? 1 : 0;
}

// The event must be the one belonging to the request just made. A different event is an error, and
// the stored result is then ignored because it answers something else.
UInt32 HdAvcWriterFilter::WaitCreator(UInt32 expected) {
    UInt32 event = 0;
    UInt32 rc = WaitSubFilterEvent(kWaitForever, &event);
    if (rc != 0) return rc;
    if (event != expected) return ER_SUB_FILTER_EVENT;
    return m_creatorResult;
}

// A request that Control refuses brings no answer, so the wait is skipped and the refusal is
// returned at once.
UInt32 HdAvcWriterFilter::RequestMovieRecReady() {
    UInt32 rc = mp_creator != nullptr ? mp_creator->Control(BaseFileCreator::CMD_MOVIE_REC_READY) : ER_SUB_FILTER_EVENT;
    return rc != 0 ? rc : WaitCreator(EVT_READY);
}

UInt32 HdAvcWriterFilter::RequestOpenRecFile(bool xvYcc, UInt32* p_handle) {
    HdAvcFileCreator* creator = mp_creator;
    if (creator == nullptr) return ER_SUB_FILTER_EVENT;
    HdAvcFileCreator::OPEN_REC_FILE_PARAM param{0, xvYcc ? 1u : 0u, 0};
    // The parameters must be in place before Control starts the command.
    creator->SetParam4OpenRecFile(&param);
    UInt32 rc = creator->Control(BaseFileCreator::CMD_OPEN_REC_FILE);
    if (rc == 0) rc = WaitCreator(EVT_OPENED);
    // The caller's handle is written only on success.
    if (rc == 0) *p_handle = m_creatorHandle;
    return rc;
}

// Raw database codes come back unconverted, because DivideFile has to tell kDbNoChange from a
// failure.
UInt32 HdAvcWriterFilter::RequestChangeRecFile(UInt32* p_handle) {
    HdAvcFileCreator* creator = mp_creator;
    UInt32 rc = creator != nullptr ? creator->Control(BaseFileCreator::CMD_CHANGE_REC_FILE) : ER_SUB_FILTER_EVENT;
    if (rc == 0) rc = WaitCreator(EVT_CHANGED);
    if (rc == 0) *p_handle = m_creatorHandle;
    return rc;
}

// The next recording's file, its xvYCC flag from the queue; a flag that cannot be taken
// fails the open unless `xvYccFailed` says to go on with the flag off.
UInt32 HdAvcWriterFilter::OpenQueued(bool goOnWithoutFlag) {
    bool xvYcc = false;
    // Takes the flag that Run queued for this recording. A missing flag is logged even when the
    // open goes on without it.
    if (mp_xvYccQueue->Dequeue(&xvYcc) != 0) {
        Fail(524, "mp_xvYccEnableQueue->Dequeue() Error", ER_XVYCC_DEQUEUE);
        if (!goOnWithoutFlag) return ER_XVYCC_DEQUEUE;
        xvYcc = false;
    }
    UInt32 handle = 0;
    UInt32 rc = RequestOpenRecFile(xvYcc, &handle);
    if (rc != 0) return FailIfo(1026, "hdAvcIfo_If::OpenRecFile()", rc, ER_OPEN_REC_FILE);
    // AddEps derives packet addresses from this count, so it must restart with the new file.
    m_fileBytes = 0;
    // The base's queue carries handles as pointers; the number is only cast, and there is no
    // object behind it.
    return EnqueueFileHandle(reinterpret_cast<void*>(static_cast<uintptr_t>(handle)));
}

// ---- the base's hooks ----

UInt32 HdAvcWriterFilter::IsEnableReady(bool* p_enableReady) {
    *p_enableReady = true;
    put_log(278, 0, 0);
    // Ready clears this flag, so each recording needs its own SetWriteAttribute.
    if (!mb_attributeSet) {
        *p_enableReady = false;
        return Fail(514, "WriteAttribute is not set", ER_NO_ATTRIBUTE);
    }
    // Refusal without an error: the answer is false but the result is 0. The xvYCC flag queue is
    // likewise built with a size of 2.
    if (GetRecStartCount() >= 2) {
        MonLib::PutStr("RecStartCount is max");
        MonLib::PutCrLf();
        *p_enableReady = false;
        return 0;
    }
    hdAvcIfo_If* db = Database();
    if (db == nullptr) {
        *p_enableReady = false;
        return Fail(1032, "hdAvcIfo_If::GetTotalPbTime()", ER_GET_DURATION);
    }
    pub_EntryId::EntryId all{};
    // An entry type of 0 with both ids at 0xFFFFFFFF asks for the duration of the whole content,
    // not of one entry.
    all.entryType = 0;
    all.groupId = 0xFFFFFFFFu;
    all.contentId = 0xFFFFFFFFu;
    UInt64 duration = 0;
    UInt32 rc = db->GetContentDuration(&all, &duration);
    if (rc == kDbNotCarriedOut) rc = 0;  // a database without the query: no earlier content counted
    if (rc != 0) {
        *p_enableReady = false;
        return FailIfo(1032, "hdAvcIfo_If::GetTotalPbTime()", rc, ER_GET_DURATION);
    }
    // Kept so that EndOfRecording can report it beside the new duration.
    m_durationAtReady = duration;
    // Before the recording adds anything, the two durations are equal.
    if (mp_recEtc != nullptr) mp_recEtc->UpdateRecTime(0, RecTime{0, duration, duration});
    const hdAvcIfo_RecAttribute attribute{m_attribute.recMode,     m_attribute.pictureType,
                                          m_attribute.audioType,   m_attribute.audioChannelNum,
                                          m_attribute.aspectRatio, hdavcw::PgTypeForDatabase(m_attribute.pgType)};
    rc = db->SetRecAttribute(&attribute);
    if (rc != 0) {
        *p_enableReady = false;
        return FailIfo(1028, "hdAvcIfo_If::SetRecAttribute()", rc, ER_SET_REC_ATTRIBUTE);
    }
    UInt8 ok = 1;
    // The check matters only when another recording is already in line. Otherwise `ok` keeps its
    // initial 1, and the printout below shows true.
    if (GetRecordingLine() != 0) {
        rc = db->CheckHRecEnable(&ok);
        if (rc != 0) {
            *p_enableReady = false;
            return FailIfo(1029, " hdAvcIfo_If::CheckHRecEnable()", rc, ER_CHECK_HREC);
        }
        // A "no" from the database is a normal answer here: *p_enableReady turns false and the
        // result stays 0.
        if (ok == 0) {
            error_line("b_HRecEnable", 0, __LINE__);
            *p_enableReady = false;
        }
    }
    HdAvcWriterMcmd::PrintStrLn("HdAvcWriterFilter::IsEnableReady ()");
    HdAvcWriterMcmd::PrintHexLn(" RecordingLines : 0x", 8, GetRecordingLine());
    HdAvcWriterMcmd::PrintBoolLn(" b_HRecEnable   : ", ok != 0);
    HdAvcWriterMcmd::PrintBoolLn(" *p_enableReady : ", *p_enableReady);
    return 0;
}

UInt32 HdAvcWriterFilter::Ready() {
    put_log(275, 0, 0);
    UInt32 result = 0;
    // The creator must have finished MovieRecReady before the database is asked for the
    // recording's information.
    UInt32 rc = RequestMovieRecReady();
    if (rc != 0) {
        result = FailIfo(1025, "hdAvcIfo_If::MovieRecReady()", rc, ER_MOVIE_REC_READY);
    } else {
        hdAvcIfo_RecInformation info{};
        rc = Database() != nullptr ? Database()->GetRecInformation(&info) : ER_GET_REC_INFORMATION;
        if (rc != 0) {
            result = FailIfo(1024, "hdAvcIfo_If::GetRecInformation()", rc, ER_GET_REC_INFORMATION);
        } else {
            RecParam& p = m_recParam;
            p.pmtPid = info.pmtPid;
            p.videoPid = info.videoPid;
            p.audioPid = info.audioPid;
            p.pgPid = info.pgPid;
            // A graphics PID of 0xFFFF stands for no graphics stream; MultiplexGraphics tests the
            // same value.
            p.b_existPgStream = info.pgPid != 0xFFFF ? 1 : 0;
            p.audioAlignmentTiming = 2;
            p.streamAlignmentTiming = 2;
            p.b_isSeamlessRec = info.b_isSeamlessRec;
            p.b_enableTimeStampInfo = 0;
            p.resolutionH = info.resolutionH;
            p.resolutionV = info.resolutionV;
            p.resolutionH2 = info.resolutionH;
            p.aspectRatio = m_attribute.aspectRatio;
            p.b_isLine21Rec = info.b_isLine21Rec;
            p.videoInputBufferValue = info.videoInputBufferValue;
            p.audioInputBufferValue = info.audioInputBufferValue;
            p.targetVbrBufferValue = info.targetVbrBufferValue;
            p.guaranteedVbrBufferValue = info.guaranteedVbrBufferValue;
            p.videoStartPts31_0 = info.videoStartPts31_0;
            p.audioStartPts31_0 = info.audioStartPts31_0;
            p.videoStartDts31_0 = info.videoStartDts31_0;
            p.startScrBase31_0 = info.startScrBase31_0;
            p.startScrExtension = info.startScrExtension;
            // Replaces the low four bits and keeps the others: 0xA0 with 0xF3 from the database
            // becomes 0xA3.
            p.timeBits = static_cast<UInt8>((p.timeBits & 0xF0) | (info.timeBits & 0x0F));
            p.frameRate = info.frameRate;
            p.maxGraphicsPacketCnt = info.maxGraphicsPacketCnt;
            p.b_existEndOfSequence = info.b_existEndOfSequence;
            p.b_existEndOfStream = info.b_existEndOfStream;
            p.b_isHighProfile = info.b_isHighProfile;
            HdAvcWriterMcmd::PrintRecParam(*this);
            // The caption path works from these two copies: the PID decides whether captions are
            // made, the size how large the database's buffer is.
            m_pgPid = info.pgPid;
            m_leastGraphicsBufSize = info.leastGraphicsBufSize;
        }
    }
    // Cleared after a failure too, so a retry must set the attributes again.
    mb_attributeSet = false;
    return result;
}

UInt32 HdAvcWriterFilter::Run() {
    put_log(276, 0, 0);
    UInt32 rc = 0;
    const bool xvYcc = m_attribute.b_xvYccEnable != 0;
    // The flag is queued in any case, because the file may be opened later by Open or Close, after
    // m_attribute has been set for another recording.
    if (mp_xvYccQueue->Enqueue(&xvYcc) != 0) rc = Fail(523, "mp_xvYccEnableQueue->Enqueue() Error", ER_XVYCC_ENQUEUE);
    // The file is opened at once only if no other recording is in line and the setup does not put
    // the opening off.
    if (rc == 0 && GetRecordingLine() == 0 && !m_initParam.base.b_openFileForHddRec) rc = OpenQueued(false);
    if (rc == 0) {
        rc = SetAviThumbnail(m_attribute.p_aviThumbnail);
        // rc already holds the code, so Fail's return value is not needed.
        if (rc != 0) Fail(522, "SetAviThumbnail()", rc);
    }
    // Every content's registration reads its recording's face record: without a face
    // plug the recording's record is an empty one.
    if (rc == 0 && !m_facePlug.IsConnected()) {
        const FaceInfoRecord none{};
        if (SetFaceInfo(&none) != 0) rc = Fail(525, "BaseMovieWriterFilter::SetFaceInfo()", ER_SET_FACE_INFO);
    }
    // The per-run counters and the rings are reset even if a step above failed, so leftovers of an
    // earlier run do not reach the next one.
    m_epCountSinceRun = 0;
    m_pgContinuity = 0;
    mb_pgUnavailable = false;
    m_path.Reset();
    return rc;
}

UInt32 HdAvcWriterFilter::Open() {
    put_log(290, 0, 0);
    // With two recordings in line the opening is left to Close, which opens the queued file once
    // the earlier one is closed.
    if (GetRecordingLine() >= 2) return 0;
    return OpenQueued(false);
}

// The answer is yes in every case.
UInt32 HdAvcWriterFilter::IsNeedClose(bool* p_close) {
    *p_close = true;
    put_log(281, 0, 0);
    return 0;
}

UInt32 HdAvcWriterFilter::Close(void*, UInt32) {
    put_log(277, 0, 0);
    // Flushing is put off while another recording is in line. With one in line both flags are 0
    // and the next file is opened below; with none, needFlush is 1 and the database flush follows
    // the setup flag.
    const bool needFlush = GetRecordingLine() == 0;
    const bool dbFlush = needFlush && m_initParam.b_dbFlushFlag;
    HdAvcWriterMcmd::PrintStrLn("HdAvcWriterFilter::Close()");
    HdAvcWriterMcmd::PrintHexLn(" RecordingLines : 0x", 8, GetRecordingLine());
    HdAvcWriterMcmd::PrintBoolLn(" b_isNeedFlush  : ", needFlush);
    HdAvcWriterMcmd::PrintBoolLn(" b_dbFlushFlag  : ", dbFlush);
    HdAvcWriterMcmd::PrintBoolLn(" mb_dbFlushFlag : ", m_initParam.b_dbFlushFlag);
    UInt32 rc = Database() != nullptr ? Database()->CloseRecFile(needFlush ? 1 : 0, dbFlush ? 1 : 0) : ER_CLOSE_REC_FILE;
    if (rc != 0) return FailIfo(1027, "hdAvcIfo_If::CloseRecFile()", rc, ER_CLOSE_REC_FILE);
    // The waiting recording's file can be opened only after the close above. It passes true, so a
    // lost xvYCC flag costs that recording its flag and not its file.
    if (GetRecordingLine() != 0) return OpenQueued(true);
    return 0;
}

UInt32 HdAvcWriterFilter::CheckRecordingUnitData(UInt32* p_newUnit) {
    UInt32 rc = m_path.CheckRecordingUnitData(p_newUnit);
    // A unit error is reported through *p_newUnit; the return value stays 0. The unit is looked up
    // again because its error code is not part of the status.
    if (*p_newUnit == HdAvcRuvPath::UNIT_ERROR && m_path.CurrentRuv() != nullptr)
        error_line("Error RUV Info :", m_path.CurrentRuv()->errorCode, __LINE__);
    return rc;
}

// MakeInfo reads the current unit without releasing it, so this call must follow before the next
// unit can be seen.
UInt32 HdAvcWriterFilter::SetRecordingUnitReadSize(UInt32 units) { return m_path.SetRecordingUnitReadSize(units); }

UInt32 HdAvcWriterFilter::ClearRecordingState() {
    // The count and the held units belong together: a count without its units, or the reverse,
    // would send later units down the wrong branch of MakeInfo.
    m_divideCount = 0;
    m_path.ResetDivideInfo();
    return 0;
}

UInt32 HdAvcWriterFilter::AddEps(const RuvTable::RuvInfo& ruv, const pub_MuxDmx::RecEpInfo* eps,
                                 const HdAvcRuvPath::PgParam& pg, UInt8 seamlessEnable, UInt32* p_warning) {
    // Placed before the check for zero entries, so units without entry points are reported too.
    if (mp_unitReport != nullptr) mp_unitReport(ruv, eps, mp_unitReportUser);
    if (ruv.epuNum == 0) return 0;
    std::vector<hdAvcIfo_EpRecord> records(ruv.epuNum);
    for (UInt32 i = 0; i < ruv.epuNum; ++i) records[i] = database_ep(eps[i]);
    const hdAvcIfo_SeamlessRecord end = database_seamless(ruv);
    UInt32 rc = Database() != nullptr
                    ? Database()->AddEPInfo(records.data(), ruv.epuNum, ruv.lastRuv, &pg, &end, seamlessEnable)
                    : ER_ADD_EP_INFO;
    // This code means the entries were accepted with a change. It becomes a warning, and a warning
    // set earlier is kept.
    if (rc == kDbAddEpChange) {
        if (*p_warning == 0) *p_warning = WR_ADD_EP;
        rc = 0;
    }
    if (rc != 0) return FailIfo(1030, "hdAvcIfo_If::AddEPInfo()", rc, ER_ADD_EP_INFO);
    // The unit's first packet in the file, at 192 bytes per packet. With 1,920,000 bytes before it
    // the unit starts at packet 10000; an entry with offset 3 is reported at 10003, and if its
    // size is 500 the next one counts from 10500.
    UInt64 at = m_fileBytes / 192;
    for (UInt32 i = 0; i < ruv.epuNum; ++i) {
        if (mp_epReport != nullptr)
            mp_epReport(static_cast<UInt32>(at + eps[i].firstVideoPacketOffset),
                        (UInt64{eps[i].startPts32 & 1} << 32) | eps[i].startPts31_0, mp_epReportUser);
        at += eps[i].size;
    }
    // Moved after the reports, since they need the unit's start and not its end.
    m_fileBytes += ruv.ruvSize;
    return 0;
}

UInt32 HdAvcWriterFilter::EndOfRecording(bool* pb_disableHRec, bool askBackup) {
    hdAvcIfo_If* db = Database();
    if (db == nullptr) return ER_GET_CHAPTER_CNT;
    UInt32 count = 0;
    UInt32 rc = db->GetChapterCnt(0, 0xFFFFFFFFu, &count);
    // A database without this query leaves the count at 0, and the recording's end goes on.
    if (rc == kDbNotCarriedOut) rc = 0;
    if (rc != 0) return FailIfo(1034, "hdAvcIfo_If::GetChapterCnt()", rc, ER_GET_CHAPTER_CNT);
    // What a database flush would still write: the remaining-capacity figures count it
    // against the medium's free space together with the recording's chapters.
    hdAvcIfo_UnwrittenFileInfo unwritten{};
    rc = db->GetUnwrittenFileInfo(&unwritten);
    if (rc == 0) {
        // SetRemainCalcInfo receives bare words, so their order is the agreement with it. If the
        // database has no such figures, the call is left out.
        const UInt32 info[6] = {count, unwritten.unwrittenFileCount, unwritten.unwrittenFileSize,
                                unwritten.backupFileCount, unwritten.backupFileSize, unwritten.totalMenuPageCount};
        SetRemainCalcInfo(info);
    } else if (rc != kDbNotCarriedOut) {
        return FailIfo(1039, "hdAvcIfo_If::GetUnwrittenFileInfo()", rc, ER_GET_UNWRITTEN_FILE_INFO);
    }
    pub_EntryId::EntryId all{};
    all.entryType = 0;
    all.groupId = 0xFFFFFFFFu;
    all.contentId = 0xFFFFFFFFu;
    UInt64 duration = 0;
    rc = db->GetContentDuration(&all, &duration);
    if (rc == kDbNotCarriedOut) rc = 0;
    if (rc != 0) return FailIfo(1032, "hdAvcIfo_If::GetTotalPbTime()", rc, ER_GET_DURATION);
    if (mp_recEtc != nullptr) mp_recEtc->UpdateRecTime(0, RecTime{0, duration, m_durationAtReady});
    // DivideFile passes false, because MakeInfo has already disabled the further recording for a
    // last unit that was held.
    if (!askBackup) return 0;
    bool failed = false;
    rc = db->IsBackupFailed(&failed);
    if (rc != 0) return FailIfo(1044, "hdAvcIfo_If::IsBackupFailed()", rc, ER_IS_BACKUP_FAILED);
    // A failed backup is not returned as an error: this recording ends normally and just the
    // disable flag is set.
    if (failed) {
        put_error_log(1044, 1, 0);
        *pb_disableHRec = true;
    }
    return 0;
}

UInt32 HdAvcWriterFilter::RegisterGpsInfo(bool atEnd) {
    if (mp_recEtc == nullptr) return 0;
    PubGps::GpsInfoWithTime* list = nullptr;
    UInt32 count = 0;
    // At the end the list is fixed before it is read; at a division the recording goes on, so the
    // list is read as it stands.
    UInt32 rc = atEnd ? mp_recEtc->FixAndGetGpsInfoList(&list, &count)
                      : mp_recEtc->GetCurrentRecordingGpsInfoList(&list, &count);
    if (rc != 0)
        return atEnd ? Fail(1792, "mp_recEtc->FixAndGetGpsInfoList() : ", ER_ETC_FIX_GPS)
                     : Fail(1793, "mp_recEtc->GetCurrentRecordingGpsInfoList() : ", ER_ETC_CURRENT_GPS);
    // No samples is a normal case and leaves the database untouched.
    if (count == 0 || list == nullptr || Database() == nullptr) return 0;
    std::vector<hdAvcIfo_GpsRecord> records(count);
    for (UInt32 i = 0; i < count; ++i) {
        static_assert(sizeof(PubGps::GpsInfo) <= sizeof(records[i].info), "a GPS sample fits the database's record");
        std::memcpy(records[i].info, &list[i].info, sizeof(PubGps::GpsInfo));
        records[i].time = list[i].time;
    }
    rc = Database()->AddGpsInfo(count, records.data());
    if (rc != 0) return FailIfo(1046, "hdAvcIfo_If::AddGpsInfo() : ", rc, ER_ADD_GPS);
    return 0;
}

UInt32 HdAvcWriterFilter::FixMarkingInfo() {
    if (mp_recEtc == nullptr) return 0;
    PubMarking::MarkingInfo* list = nullptr;
    UInt32 count = 0;
    // The call is made for its fixing of the marks. The list and the count have to be supplied,
    // but nothing is registered from them here.
    if (mp_recEtc->FixAndGetMarkingInfoList(&list, &count) != 0)
        return Fail(1796, "mp_recEtc->FixAndGetMarkingInfoList() : ", ER_ETC_FIX_MARKING);
    return 0;
}

// One face record of the recording through the face plug to the database; at the end of
// the recording it also becomes the content's record for its registration.
UInt32 HdAvcWriterFilter::RegisterFaceInfo(bool atEnd) {
    // Without a face plug there is nothing to read; Run has already set an empty record for that
    // case.
    if (!m_facePlug.IsConnected()) return 0;
    BaseList list(1);
    if (m_facePlug.GetReadPointer(&list) != 0)
        return Fail(520, "mp_faceInfoInputPlug->GetReadPointer()", ER_FACE_READ_POINTER);
    void* item = nullptr;
    UInt32 size = 0;
    // The item must hold a whole FaceInfoRecord, since that many bytes are copied next.
    if (list.Get(0, &item, &size) != 0 || item == nullptr || size < sizeof(FaceInfoRecord))
        return Fail(768, "faceInfoList.Get()", ER_FACE_LIST_GET);
    FaceInfoRecord record{};
    // Only the record itself is copied; faceData still points to the sender's entries. They have
    // to be read before SetReadSize gives the item back.
    std::memcpy(&record, item, sizeof record);
    // The encoder's face entries are 20 bytes each: the time offset (64 bits), y, x,
    // height and width (16 bits each) and the score (32 bits), in this order.
    const UInt32 count = record.faceData != nullptr ? record.status.totalFaceNum : 0;
    std::vector<hdAvcIfo_FaceRecord> faces(count);
    for (UInt32 i = 0; i < count; ++i) {
        const UInt8* e = record.faceData[i].bytes;
        // Copied field by field, so neither the alignment of the bytes nor the layout of
        // hdAvcIfo_FaceRecord matters. In the source, y comes before x and height before width.
        std::memcpy(&faces[i].timeOffset, e, 8);
        std::memcpy(&faces[i].y, e + 8, 2);
        std::memcpy(&faces[i].x, e + 10, 2);
        std::memcpy(&faces[i].height, e + 12, 2);
        std::memcpy(&faces[i].width, e + 14, 2);
        std::memcpy(&faces[i].score, e + 16, 4);
    }
    // One byte longer than the field and cleared, so the text is terminated even when the version
    // fills the field completely.
    char engine[sizeof record.status.faceVersion + 1] = {};
    std::memcpy(engine, record.status.faceVersion, sizeof record.status.faceVersion);
    // Also called with a count of 0, so a record without faces still reaches the database.
    UInt32 rc = Database() != nullptr ? Database()->AddDetectedFaceInfo(count, engine, faces.data()) : ER_ADD_FACE;
    if (rc != 0) return FailIfo(1043, "hdAvcIfo_If::AddDetectedFaceInfo()", rc, ER_ADD_FACE);
    if (atEnd && SetFaceInfo(&record) != 0) return Fail(525, "BaseMovieWriterFilter::SetFaceInfo()", ER_SET_FACE_INFO);
    // Gives the one record back to the plug, after its last use.
    if (m_facePlug.SetReadSize(1) != 0) return Fail(521, "mp_faceInfoInputPlug->SetReadSize() : ", ER_FACE_READ_SIZE);
    return 0;
}

UInt32 HdAvcWriterFilter::RegisterSideInfo(bool atEnd) {
    UInt32 rc = RegisterFaceInfo(atEnd);
    if (rc == 0) rc = RegisterGpsInfo(atEnd);
    // The first failure stops the sequence. Marks are fixed at the end of the recording, not at a
    // division.
    if (rc == 0 && atEnd) rc = FixMarkingInfo();
    return rc;
}

// The seamless flag the database gets with the recording's last unit: 1 unless a medium
// that tells says the next recording cannot join this one.
UInt32 HdAvcWriterFilter::SeamlessFlag(void* fileHandle, const RuvTable::RuvInfo& ruv, UInt8* p_flag) {
    *p_flag = 1;
    UInt32 remain = 0;
    if (GetRemainWriteSize(&remain) != 0) return Fail(516, "GetRemainWriteSize()", ER_REMAIN_WRITE_SIZE);
    // For other medium classes, or without a file system interface, the flag stays 1.
    if (m_mediumClass != 1 || mp_dfs == nullptr) return 0;
    const uintptr_t handle = reinterpret_cast<uintptr_t>(fileHandle);
    // The unit is not yet written, so its size is added to the bytes still waiting. The shift
    // turns bytes into 2048-byte sectors: 1,048,576 + 524,288 bytes are 768 sectors. The sum is
    // made in 64 bits so that it cannot wrap.
    UInt32 rc = mp_dfs->SetRemainWriteSectors(handle, static_cast<uintptr_t>((UInt64{remain} + ruv.ruvSize) >> 11));
    // A file system without this call is accepted, and the status is still asked.
    if (rc != 0 && rc != dfs::ER_NOT_SUPPORTED)
        return Fail(1536, "mp_dfs->SetRemainWriteSectors()", hdavcw::ConvDfsErr(rc, ER_SET_REMAIN_SECTORS));
    UInt32 status = 0;
    rc = mp_dfs->GetSeamlessStatus(reinterpret_cast<uintptr_t>(&status), handle);
    if (rc != 0) return Fail(1537, "mp_dfs->GetSeamlessStatus()", hdavcw::ConvDfsErr(rc, ER_SEAMLESS_STATUS));
    // A status other than 1 clears the flag, which AddEps then passes to the database.
    if (status != 1) *p_flag = 0;
    return 0;
}

UInt32 HdAvcWriterFilter::MultiplexGraphics(const RuvTable::RuvInfo& ruv, const pub_MuxDmx::RecEpInfo* eps,
                                            HdAvcRuvPath::PgParam* p_first) {
    void* top = nullptr;
    UInt32 ringSize = 0;
    mp_streamBuffer->GetBuffer(&top, &ringSize);
    UInt8* ringTop = static_cast<UInt8*>(top);
    if (ringTop == nullptr || ringSize == 0) return 0;
    // The record holds the low 32 bits of the unit's address in the ring.
    UInt64 unit = (ruv.ruvTopAddress - static_cast<UInt32>(reinterpret_cast<uintptr_t>(ringTop))) % UInt64{ringSize};
    // `unit` moves through the ring from one entry point to the next, wrapping at the end, while
    // the time record is read for each in turn.
    for (UInt32 i = 0; i < ruv.epuNum; ++i) {
        HdAvcRuvPath::PgParam time{};
        if (mp_ari != nullptr) {
            // Advanced once per entry point, even when no caption is made, so the times stay in
            // step with the entries.
            mp_ari->AdvanceReadIndex();
            mp_ari->GetMakeRecTime(&time.timeZone, &time.year, &time.month, &time.day, &time.hour, &time.minute,
                                   &time.second);
        }
        time.dst = ClockLib::IsDst();
        // The first entry's time goes back to MakeInfo, which registers it with the unit.
        if (i == 0) *p_first = time;
        if (m_pgPid != 0xFFFF) {
            // The room starts after the first reference picture: with firstRefEndAddressOffset 40
            // it lies 40 * 192 = 7680 bytes behind the entry's start.
            const UInt64 room = (unit + UInt64{eps[i].firstRefEndAddressOffset} * 192) % ringSize;
            UInt32 rc = MultiplexGraphicsStreamPacket(m_epCountSinceRun + i, ringTop + room, eps[i].startPts32,
                                                      eps[i].startPts31_0, time);
            if (rc != 0) return rc;
        }
        // An entry of 500 packets moves the position on by 96,000 bytes.
        unit = (unit + UInt64{eps[i].size} * 192) % ringSize;
    }
    return 0;
}

// One entry point's date caption from the database, written over the room the multiplexer
// left after its intra picture (never past the room: a longer caption is cut, with an
// error record, and the recording goes on).
UInt32 HdAvcWriterFilter::MultiplexGraphicsStreamPacket(UInt32 epNumber, UInt8* writeArea, UInt32 startPts32,
                                                        UInt32 startPts31_0, const HdAvcRuvPath::PgParam& recTime) {
    // A buffer below 28 bytes cannot hold one list entry, so the database is not asked.
    if (m_leastGraphicsBufSize < HdAvcRuvPath::kMinGraphicsBufSize || mb_pgUnavailable || Database() == nullptr)
        return 0;
    // The buffer starts cleared: if the database wrote nothing into it, the entry count would read
    // as 0 and no packet would be written.
    std::vector<UInt8> buffer(m_leastGraphicsBufSize);
    HdAvcRuvPath::PgParam pg = recTime;
    pg.dst = ClockLib::IsDst();
    // The time stamp goes over in two parts, the low 32 bits and bit 32 by itself.
    UInt32 rc = Database()->GetPgStream(epNumber, startPts31_0, startPts32 & 1, &pg, buffer.data());
    if (rc == kDbNotCarriedOut) {
        // A database that makes no captions: the rooms stay null packets.
        mb_pgUnavailable = true;
        return 0;
    }
    if (rc != 0) return FailIfo(1033, "hdAvcIfo_If::GetPgStream() : ", rc, ER_GET_PG_STREAM);
    print_pes_list(buffer.data(), m_leastGraphicsBufSize);
    void* top = nullptr;
    UInt32 ringSize = 0;
    mp_streamBuffer->GetBuffer(&top, &ringSize);
    // m_pgContinuity is carried from caption to caption, as the counter has to run on over the
    // packets of one PID.
    HdAvcRuvPath::WriteGraphicsPackets(buffer.data(), m_leastGraphicsBufSize, m_pgPid, &m_pgContinuity,
                                       static_cast<UInt8*>(top), ringSize, writeArea, m_recParam.maxGraphicsPacketCnt);
    return 0;
}

UInt32 HdAvcWriterFilter::MakeInfo(void* fileHandle, void** p_unitAddress, UInt32* p_unitSize, bool* pb_first,
                                   bool* pb_last, bool* pb_divide, bool* pb_disableHRec, UInt32* p_warning,
                                   void** p_appendData, UInt32* p_appendDataSize) {
    *p_unitAddress = nullptr;
    *p_unitSize = 0;
    *pb_first = *pb_last = *pb_divide = *pb_disableHRec = false;
    *p_warning = 0;
    *p_appendData = nullptr;
    *p_appendDataSize = 0;
    const RuvTable::RuvInfo* current = m_path.CurrentRuv();
    // Without a unit the cleared outputs and a result of 0 are returned, so the caller must look
    // at the address or the size.
    if (current == nullptr) return 0;
    const RuvTable::RuvInfo ruv = *current;
    const pub_MuxDmx::RecEpInfo* eps = nullptr;
    // This moves the EP read index whatever happens later, so the next unit finds its own entries
    // even after a failure here.
    m_path.TakeEpEntries(&eps);
    print_unit(ruv, eps);
    // Every unit joins the next seamlessly; the last one unless its medium says otherwise.
    UInt8 seamless = 1;
    UInt32 rc = ruv.lastRuv ? SeamlessFlag(fileHandle, ruv, &seamless) : 0;
    HdAvcRuvPath::PgParam pg{};
    // The captions must be in the ring before the unit's address is handed out below.
    if (rc == 0) rc = MultiplexGraphics(ruv, eps, &pg);
    // Raised after the captions, which number the entries from the old value: after a unit of 15,
    // the next one starts at 15.
    m_epCountSinceRun += ruv.epuNum;
    // A division is still to come, so this unit belongs to a file the database has not opened yet.
    // For units A (dividing), B and C, A is registered here and raises the count to 1, B and C are
    // held, and DivideFile registers them and brings the count back to 0.
    if (m_divideCount != 0) {
        // Held even after an earlier error, so the save rings keep the units in sequence; the
        // earlier error is the one returned.
        const UInt32 held = m_path.HoldRuv(ruv, eps, pg);
        if (rc == 0) rc = held;
        HdAvcWriterMcmd::PrintStrLn("MakeInfo (Divide File Writting)");
        HdAvcWriterMcmd::PrintDecLn("  divideCnt : ", m_divideCount);
        HdAvcWriterMcmd::PrintDecLn("  ruvCnt    : ", m_path.HeldRuvCount());
        HdAvcWriterMcmd::PrintDecLn("  epCnt     : ", ruv.epuNum);
        // The end of the recording is not processed until DivideFile, so the backup state is
        // unknown here and the flag is set as a precaution.
        if (rc == 0 && ruv.lastRuv) *pb_disableHRec = true;
    } else if (rc == 0) {
        // Side data is registered before the entry points, in the same order as in DivideFile.
        // Units that end neither a file nor the recording have none to register.
        if (ruv.lastRuv || ruv.divideRuv) rc = RegisterSideInfo(ruv.lastRuv != 0);
        if (rc == 0) rc = AddEps(ruv, eps, pg, seamless, p_warning);
        if (rc == 0 && ruv.lastRuv) rc = EndOfRecording(pb_disableHRec, true);
    }
    // Counted after the branch above, so the dividing unit itself still goes to the old file.
    if (ruv.divideRuv) ++m_divideCount;
    if (rc != 0) {
        *pb_disableHRec = false;
        *p_warning = 0;
        return rc;
    }
    UInt8* ringTop = static_cast<UInt8*>(m_initParam.base.streamBufferTopAddress);
    // The unsigned 32-bit subtraction gives the right offset even if the low word wraps inside the
    // ring: 0x00000800 - 0xFFFFF000 = 0x1800. Adding it to the full pointer restores a 64-bit
    // address.
    const UInt32 offset = ruv.ruvTopAddress - static_cast<UInt32>(reinterpret_cast<uintptr_t>(ringTop));
    *p_unitAddress = ringTop + offset;
    *p_unitSize = ruv.ruvSize;
    *pb_first = ruv.firstRuv != 0;
    *pb_last = ruv.lastRuv != 0;
    *pb_divide = ruv.divideRuv != 0;
    return 0;
}

UInt32 HdAvcWriterFilter::DivideFile(UInt32, UInt32, UInt32* p_warning) {
    *p_warning = 0;
    UInt32 handle = 0;
    UInt32 rc = RequestChangeRecFile(&handle);
    // The database kept the same file, so there is no new handle, the byte count runs on and the
    // caller gets a warning.
    if (rc == kDbNoChange) {
        *p_warning = WR_NOT_DIVIDED;
        rc = 0;
    } else if (rc != 0) {
        rc = FailIfo(1040, "hdAvcIfo_If::ChangeRecFile()", rc, ER_CHANGE_REC_FILE);
    } else {
        // Reset before the held units are registered, because their packet addresses count from
        // the start of the new file.
        m_fileBytes = 0;
        rc = EnqueueFileHandle(reinterpret_cast<void*>(static_cast<uintptr_t>(handle)));
    }
    HdAvcWriterMcmd::PrintDec("DivideFile() divideCnt :", m_divideCount);
    HdAvcWriterMcmd::PrintDecLn(" ruvCnt : ", m_path.HeldRuvCount());
    RuvTable::RuvInfo ruv{};
    const pub_MuxDmx::RecEpInfo* eps = nullptr;
    HdAvcRuvPath::PgParam pg{};
    // Units are taken off the save rings even after an error, so stale ones do not turn up in a
    // later division; just their registration is skipped.
    while (m_path.TakeHeldRuv(&ruv, &eps, &pg)) {
        print_unit(ruv, eps);
        if (rc == 0 && (ruv.lastRuv || ruv.divideRuv)) rc = RegisterSideInfo(ruv.lastRuv != 0);
        if (rc == 0) {
            UInt32 warning = *p_warning;
            rc = AddEps(ruv, eps, pg, 1, &warning);
            // The first warning stays, so WR_NOT_DIVIDED is not replaced by WR_ADD_EP.
            if (*p_warning == 0) *p_warning = warning;
        }
        bool unused = false;
        if (rc == 0 && ruv.lastRuv) rc = EndOfRecording(&unused, false);
        // Units after a dividing one belong to a further file and wait for the next call. If B
        // (dividing) and C are held, this call registers B and takes the count from 2 to 1.
        if (ruv.divideRuv) break;
    }
    // The test keeps the unsigned count from wrapping when no division was counted.
    if (m_divideCount != 0) --m_divideCount;
    return rc;
}

UInt32 HdAvcWriterFilter::GetContentInfo(UInt32 kind, ContentInfo* p_info) {
    // Cleared first, so the fields not set below read as 0. The cast tells the compiler that
    // filling the object bytewise is intended.
    std::memset(static_cast<void*>(p_info), 0, sizeof *p_info);
    // A division needs just the kind; the database is not asked for a record.
    if (kind == CONTENT_DIVIDE) {
        p_info->kind = 1;
        return 0;
    }
    // The registration hands these bytes to the database as its content record from their
    // first byte on: the record is filled from there.
    UInt32 rc = Database() != nullptr ? Database()->GetContentRecorded(p_info->data) : ER_GET_CONTENT_RECORDED;
    // A database that registers the chapter only when its file closes has none yet: the
    // content record stays cleared and the recording goes on.
    if (rc == kDbNotCarriedOut || rc == kDbNoEntry) rc = 0;
    if (rc != 0) return FailIfo(1045, "hdAvcIfo_If::GetContentRecorded()", rc, ER_GET_CONTENT_RECORDED);
    // Set after the query, so after a failure the kind stays 0.
    p_info->kind = kind;
    return 0;
}

// As in the next two methods, a recording without the mp_recEtc object has nothing to clear and
// counts as success.
UInt32 HdAvcWriterFilter::ClearGpsInfo() {
    if (mp_recEtc != nullptr && mp_recEtc->ClearGpsInfo() != 0)
        return Fail(1795, "mp_recEtc->ClearGpsInfo() : ", ER_ETC_CLEAR_GPS);
    return 0;
}

UInt32 HdAvcWriterFilter::ClearMarkingInfo() {
    if (mp_recEtc != nullptr && mp_recEtc->ClearMarkingInfo() != 0)
        return Fail(1798, "mp_recEtc->ClearMarkingInfo() : ", ER_ETC_CLEAR_MARKING);
    return 0;
}

UInt32 HdAvcWriterFilter::ForceClearEtcInfo() {
    if (mp_recEtc != nullptr && mp_recEtc->ForceClearInfo() != 0)
        return Fail(1799, "mp_recEtc->ForceClear() : ", ER_ETC_FORCE_CLEAR);
    return 0;
}

UInt32 HdAvcWriterFilter::SetRemcapRecParam() {
    RemcapIfForWriter* remcap = m_initParam.base.p_remcap;
    // Uses the stored attributes, so SetWriteAttribute must have run before. Without a remcap
    // object nothing is passed on and the result is still 0.
    if (remcap != nullptr)
        remcap->SetRecParam(static_cast<Int32>(hdavcw::RemcapModeIndex(m_attribute.recMode)),
                            hdavcw::RemcapChannelIndex(m_attribute.audioChannelNum));
    return 0;
}
