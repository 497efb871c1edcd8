#include "mpr/recorder/rec_movie_thm.h"

#include <cstring>

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/filter/still/still_encoder_if.h"
#include "mpr/recorder/mrec_flt_mgr.h"
#include "mpr/recorder/rec_log.h"
#include "mpr/recorder/recorder.h"
#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mon_lib.h"

namespace rec_movie_thm {
constexpr UInt32 kStillWriterTid = 50;
constexpr UInt32 kAreaStillBuffer = 12, kAreaReadIndex = 13, kAreaWriteIndex = 14, kAreaStillTable = 15;
}  // namespace rec_movie_thm
using namespace rec_movie_thm;

// The divide size is the stored item in units of 16 MiB; 0 or a failed read gives 2 GiB.
RecMovieThm::RecMovieThm(Recorder* owner, FeaMMgr* mmgr) : RecMovie(owner, mmgr), mp_ring(new AviThmInfo(kRingSize)) {
    UInt8 v = 0;
    UInt32 r = BackupLib::GetEepData(kDivideSizeItem, 1, &v);
    if (r != 0) {
        MonLib::PutStr("[MRec][ERROR]BackupLib::GetEepData() errCd:0x");
        MonLib::PutHex(8, r);
        MonLib::PutStr("\r\n");
        v = 0;
    }
    m_divideSize = v == 0 ? 0x80000000u : UInt32{v} << 24;
}

RecMovieThm::~RecMovieThm() {
    delete mp_ring;
    mp_ring = nullptr;
    DeleteStillFilters();
}

// The joint lets go of the still writer's plug as it goes.
void RecMovieThm::DeleteStillFilters() {
    delete mp_stlEnc;
    mp_stlEnc = nullptr;
    delete mp_joint;
    mp_joint = nullptr;
    delete mp_stlWrite;
    mp_stlWrite = nullptr;
}

UInt32 RecMovieThm::ConvWriterError(UInt32 code) { return code == 0x56000F01 ? 2 : RecMovie::ConvWriterError(code); }

UInt32 RecMovieThm::SetBufferTable(const MemAreaInfo table[kAreas]) {
    static const UInt32 kNeeded[] = {0, 1, 2, 3, 5, 6, 7, 10, kAreaStillBuffer, kAreaReadIndex, kAreaWriteIndex,
                                     kAreaStillTable};
    UInt32 taken = TakeAreas(table, kNeeded, sizeof kNeeded / sizeof kNeeded[0]);
    if (taken == 0) Print(kErr, "RecMovieThm::SetBufferTable() : size ZERO");
    return taken;
}

UInt32 RecMovieThm::GetUnregisteredThmInfo(void* list, UInt32* count) {
    if (list == nullptr || count == nullptr) return RecMovieErr::kNotAllowed;
    *count = 0;
    auto* items = static_cast<AviThmInfo::Unregistered*>(list);
    if (mp_ring->ListUnregistered(items, count, kRingSize) == 0) return RecMovieErr::kNotAllowed;
    const bool say = Enabled(kDbg);
    if (say) {
        mp_channels[kDbg]->PutTag();
        mp_channels[kDbg]->PutStr(" RecMovieThm::GetUnregisteredThmInfo() p_count = ");
        mp_channels[kDbg]->PutDecLn(*count);
    }
    for (UInt32 i = 0; i < *count; ++i) {
        // The buffer's first word is the picture's size word, just before the picture.
        UInt32 header = 0;
        std::memcpy(&header, items[i].data - sizeof header, sizeof header);
        if (say) {
            const MonCtrl* c = mp_channels[kDbg];
            c->PutTag();
            c->PutStr(" ");
            c->PutDec(i);
            c->PutStr(" ThmInfo(Header) : ");
            c->PutHex(8, header);
            c->PutStr(", size : ");
            c->PutDecLn(items[i].size);
        }
        mp_log->PutInfo(0x50, i, header >> 16, header & 0xFFFF);
        mp_log->PutInfo(0x51, i, items[i].size >> 16, items[i].size & 0xFFFF);
    }
    return 0;
}

// The recording's thumbnail is registered with it: its buffer is given back.
void RecMovieThm::WriteEndLastRecordingUnit() {
    mp_ring->AdvanceReadSlot();
    mp_ring->MarkRead();
    Print(kDbg, "Recieve Writer::EVT_WRITE_END_LAST_RECORDING_UNIT");
    RecMovie::WriteEndLastRecordingUnit();
}

// ---- the movie sequence's additions -----------------------------------------------------------

void RecMovieThm::ProcCallback(UInt32 id, UInt32 parameter, const void* data, UInt32 size) {
    if (id != kTgtStillEncoder && id != kTgtJoint && id != kTgtStillWriter) {
        RecMovie::ProcCallback(id, parameter, data, size);
        return;
    }
    SetCurrentCallback(id, parameter, data, size);
    UInt32 result = 0;
    if (data != nullptr && size >= sizeof result) std::memcpy(&result, data, sizeof result);
    if (id == kTgtStillEncoder) {
        mb_cbFromStillEnc = true;
        m_stlEncEvent = parameter;
        m_stlEncResult = result;
    } else if (id == kTgtStillWriter) {
        mb_cbStillWriter = true;
        m_stlWriteEvent = parameter;
        m_stlWriteResult = result;
    }
}

void RecMovieThm::Step() {
    RecMovie::Step();
    StillStep();
}

MRecFltMgr* RecMovieThm::CreateFilterMgr() { return MRecFltMgr::Create(mp_mmgr, m_areas, mp_ring, m_divideSize); }

// The first start makes the still graph and initialises the still encoder; a start retried
// after a refused ready finds it made.
void RecMovieThm::BeforeReady() {
    if (mp_stlEnc != nullptr || mp_stlWrite != nullptr) return;
    if (!CreateStillFilters()) {
        Print(kErr, "### Error ### the still graph could not be made: no thumbnails");
        return;
    }
    ChangeStillState(STL_WAIT_INIT_CB);
    mp_stlEnc->Control(kStlEncInit);
}

// The buffer the filter manager reserved for the cancelled recording is given back.
void RecMovieThm::OnStartCancelled() { mp_ring->StepBackWriteSlot(); }

void RecMovieThm::AfterWriterRun() {
    if (mp_stlEnc == nullptr || mp_stlWrite == nullptr) return;
    Print(kDbg, " make DCF Thumbnail");
    ChangeStillState(STL_WAIT_THUMB_ENCODED_EVT);
}

// The writer's end of a recording while one records or stops. With two recordings out the
// older one's end is this one; with one it is the current recording's, held until its
// stop is reported (a forced stop drops it, as it ends every recording).
void RecMovieThm::OnWriteEnd() {
    if (m_recCount >= 2) {
        WriteEndLastRecordingUnit();
        return;
    }
    const char* where = m_state == STATE_REC_RUNNING ? "In RecRunning "
                        : m_state == STATE_WAIT_STOP_CB ? "In WaitStopCb "
                                                       : "In WaitForceStopCb ";
    Print(kDbg, "#################################################### ");
    if (m_recCount == 1) {
        if (Enabled(kDbg)) {
            mp_channels[kDbg]->PutTag();
            mp_channels[kDbg]->PutStr(" Reserved EvtWriteEndLastRecordingUnit(m_recCount == 1) ");
            mp_channels[kDbg]->PutStrLn(where);
        }
        if (m_state != STATE_WAIT_FORCE_STOP_CB) mb_reservedEvtWriteEndLastRecordingUnit = true;
    } else {
        Print(kDbg, "Reserved EvtWriteEndLastRecordingUnit(m_recCount == 0) In RecRunning ");
    }
    Print(kDbg, "#################################################### ");
}

void RecMovieThm::AfterStopReported() {
    if (!mb_reservedEvtWriteEndLastRecordingUnit) return;
    mb_reservedEvtWriteEndLastRecordingUnit = false;
    WriteEndLastRecordingUnit();
}

// A stop waits while the thumbnail is with the still writer. A thumbnail the codec has not
// encoded yet is given up instead: a stop never waits on an encode that may not come.
bool RecMovieThm::StillBusy() {
    if (m_stlState == STL_WAIT_THUMB_ENCODED_EVT) {
        Print(kDbg, "Stop before the thumbnail was encoded: no thumbnail for this recording");
        ChangeStillState(STL_STANDBY);
        return false;
    }
    return m_stlState == STL_WAIT_READY_CB || m_stlState == STL_WAIT_WRITE_CB || m_stlState == STL_WAIT_STOP_CB;
}

// ---- the still path ------------------------------------------------------------------------------

bool RecMovieThm::CreateStillFilters() {
    auto* encoder = new StillEncoderIf();
    auto* joint = new StillJointFilter();
    auto* writer = new StillWriterFilter(kStillWriterTid);
    encoder->SetCallback(kTgtStillEncoder, &FilterCallback, mp_owner);
    joint->SetCallback(kTgtJoint, &FilterCallback, mp_owner);
    writer->SetCallback(kTgtStillWriter, &FilterCallback, mp_owner);
    encoder->GetOutputPlug()->Connect(joint->GetInputPlug());
    // Type 1 (movie thumbnail); the information table, the still buffer and the two index
    // words of areas 15, 12, 13 and 14; block alignment 4096.
    StillEncoderIf::Param p{};
    auto area = [&](UInt32 index, UInt32 top, UInt32 size, UInt32 offset, UInt32 entries) {
        const MemAreaInfo& a = m_areas[index];
        p.w[top] = reinterpret_cast<uintptr_t>(a.logical);
        p.w[size] = entries != 0 ? a.size / entries : a.size;
        p.w[offset] = static_cast<uintptr_t>(a.offset);
    };
    p.w[StillEncoderIf::W_MODE] = 1;
    area(kAreaStillTable, StillEncoderIf::W_TABLE, StillEncoderIf::W_ENTRIES, StillEncoderIf::W_TABLE_OFFSET, 256);
    area(kAreaStillBuffer, StillEncoderIf::W_BUFFER, StillEncoderIf::W_BUFFER_SIZE, StillEncoderIf::W_BUFFER_OFFSET, 0);
    area(kAreaReadIndex, StillEncoderIf::W_READ_INDEX, StillEncoderIf::W_READ_INDEX + 1,
         StillEncoderIf::W_READ_INDEX_OFFSET, 0);
    area(kAreaWriteIndex, StillEncoderIf::W_WRITE_INDEX, StillEncoderIf::W_WRITE_INDEX + 1,
         StillEncoderIf::W_WRITE_INDEX_OFFSET, 0);
    p.w[StillEncoderIf::W_FIFTH] = 4096;
    encoder->SetParam(&p);
    mp_stlEnc = encoder;
    mp_joint = joint;
    mp_stlWrite = writer;
    return true;
}

// The picture goes into the recording's ring buffer as the block its registration takes.
UInt32 RecMovieThm::SetStillWriteTarget(const StillWriterFilter::WriteTarget& target) {
    auto* writer = static_cast<StillWriterFilter*>(mp_stlWrite);
    writer->SetDirectBuffer(mp_ring->CurrentWriteBuffer(), AviThmInfo::kBufferSize);
    return writer->SetWriteTarget(&target);
}

void RecMovieThm::ConnectJoint(bool connect) {
    auto* joint = static_cast<StillJointFilter*>(mp_joint);
    if (connect) joint->ConnectOutputPlug(static_cast<StillWriterFilter*>(mp_stlWrite)->GetInputPlug(), 0);
    else joint->DisconnectOutputPlug(0);
}

void RecMovieThm::ReleaseStill() { static_cast<StillJointFilter*>(mp_joint)->GetInputPlug()->SetReadNum(1); }

// The thumbnail goes into the ring buffer reserved for the recording, through the DCF side
// of the media manager (the managers here keep no DCF instance: none is named). The
// buffer's address does not fit the target's 32-bit word on this host, so the word is 0.
bool RecMovieThm::BuildWriteTarget(StillWriterFilter::WriteTarget* out) const {
    if (out == nullptr || !mp_ring->HasWriteSlot()) return false;
    const MemAreaInfo& a = m_areas[kAreaStillBuffer];
    *out = StillWriterFilter::WriteTarget{};
    out->p_dcf = nullptr;
    out->writeFlag = 0;
    out->fileName = nullptr;
    out->imageType = StillWriterFilter::TYPE_NO_AREAS;
    out->stillBuffAddr = reinterpret_cast<uintptr_t>(a.logical);
    out->stillBuffSize = a.size;
    out->writeParam1 = 0;
    out->writeParam2 = AviThmInfo::kBufferSize;
    out->addrOffset = static_cast<intptr_t>(a.offset);
    out->unused = 0;
    return true;
}

void RecMovieThm::StillWriterCommand(UInt32 command) {
    if (mp_stlWrite != nullptr) mp_stlWrite->Control(command);
}

void RecMovieThm::ChangeStillState(UInt32 state) {
    mp_log->PutState(m_stlState, state);
    m_stlState = state;
    if (Enabled(kDbg)) {
        mp_channels[kDbg]->PutTag();
        mp_channels[kDbg]->PutStr(" ChangeStillState() to ");
        mp_channels[kDbg]->PutStrLn(StateName(state));
    }
}

void RecMovieThm::StillStep() {
    const bool ok = (mb_cbStillWriter ? m_stlWriteResult : m_stlEncResult) == 0;
    switch (m_stlState) {
    case STL_IDLE:
    case STL_STANDBY:
        // A thumbnail encoded after its recording gave it up: the picture goes back.
        if (mb_cbFromStillEnc && m_stlEncEvent == kStlEncEncoded) {
            mb_cbFromStillEnc = false;
            Print(kDbg, "<Evt<StillEncoder(Encode) not waited for: released");
            if (m_stlEncResult == 0 && mp_joint != nullptr) ReleaseStill();
        }
        break;
    case STL_WAIT_INIT_CB:
        if (!mb_cbFromStillEnc || m_stlEncEvent != kStlEncInit) break;
        mb_cbFromStillEnc = false;
        Print(kDbg, m_stlEncResult == 0 ? "<cb<StillEncoder(Init) OK" : "<cb<StillEncoder(Init) NG");
        ChangeStillState(STL_STANDBY);
        break;
    case STL_WAIT_THUMB_ENCODED_EVT: {
        if (!mb_cbFromStillEnc || m_stlEncEvent != kStlEncEncoded) break;
        mb_cbFromStillEnc = false;
        if (m_stlEncResult != 0) {
            Print(kDbg, "<Evt<StillEncoder(Encode) NG");
            ChangeStillState(STL_STANDBY);
            break;
        }
        Print(kDbg, "<Evt<StillEncoder(Encode) OK");
        StillWriterFilter::WriteTarget target{};
        const UInt32 rc = BuildWriteTarget(&target) ? SetStillWriteTarget(target) : RecMovieErr::kNotAllowed;
        if (rc != 0) {
            if (Enabled(kDbg)) {
                mp_channels[kDbg]->PutTag();
                mp_channels[kDbg]->PutStr("  SetWriteTarget() errCd = 0x");
                mp_channels[kDbg]->PutHexLn(8, rc);
            }
            ReleaseStill();  // the picture is not written: the encoder gets it back
            ChangeStillState(STL_STANDBY);
            break;
        }
        StillWriterCommand(StillWriterFilter::CMD_READY);
        ChangeStillState(STL_WAIT_READY_CB);
        break;
    }
    case STL_WAIT_READY_CB:
        if (!mb_cbStillWriter || m_stlWriteEvent != StillWriterFilter::CMD_READY) break;
        mb_cbStillWriter = false;
        if (!ok) {
            Print(kDbg, "<cb<StillWriter(Ready) NG");
            ReleaseStill();
            ChangeStillState(STL_STANDBY);
            break;
        }
        Print(kDbg, "<cb<StillWriter(Ready) OK");
        Print(kDbg, " (Joint)<--Connect-->(StillWriter)");
        ConnectJoint(true);
        Print(kDbg, " (Recorder)-CMD_WRITE->(StillWriter)");
        StillWriterCommand(StillWriterFilter::CMD_WRITE);
        ChangeStillState(STL_WAIT_WRITE_CB);
        break;
    case STL_WAIT_WRITE_CB:
        if (!mb_cbStillWriter || m_stlWriteEvent != StillWriterFilter::CMD_WRITE) break;
        mb_cbStillWriter = false;
        Print(kDbg, ok ? "<cb<StillWriter(Write) OK" : "<cb<StillWriter(Write) NG");
        ConnectJoint(false);
        Print(kDbg, " (Joint)-disconnect-(StillWriter)");
        Print(kDbg, " (Recorder)-CMD_STOP->(StillWriter)");
        StillWriterCommand(StillWriterFilter::CMD_STOP);
        ChangeStillState(STL_WAIT_STOP_CB);
        break;
    case STL_WAIT_STOP_CB:
        if (!mb_cbStillWriter || m_stlWriteEvent != StillWriterFilter::CMD_STOP) break;
        mb_cbStillWriter = false;
        Print(kDbg, ok ? "<cb<StillWriter(Stop) OK" : "<cb<StillWriter(Stop) NG");
        Print(kDbg, " (Encoder)<-SetReadSize()-(Joint)");
        ReleaseStill();
        mp_ring->MarkWritten();
        ChangeStillState(STL_STANDBY);
        break;
    default:
        break;
    }
}
