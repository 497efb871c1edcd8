// The recording pipeline of BaseMovieWriterFilter: cutting the stream into recording units,
// the write protocol with the write unit, file division and the end of a recording, the
// registration of finished contents, the pseudo-last unit and the secondary recording, the
// sub-threads' errors and the forced-stop completion. All of it runs on the writer's thread.
#include <cstring>
#include <new>

#include "mpr/core/drivemonitor/drive_monitor.h"
#include "mpr/core/remcap/base_dcf_remcap.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/dfs/fs_exclusive.h"
#include "mpr/filter/copy/dub_progress.h"
#include "mpr/filter/write/base/base_movie_writer_filter.h"
#include "mpr/filter/write/base/base_movie_writer_local.h"
#include "mpr/filter/write/base/file_creator/base/base_file_creator.h"
#include "mpr/filter/write/base/register_avi_thumbnail/base/base_register_avi_thumbnail.h"
#include "mpr/filter/write/base/write_recording_unit/write_recording_unit.h"

namespace {
void movw_trace(const char* text) {
    BaseMovieWriterMon::TraceText(BaseMovieWriterMon::CH_DBG, kMovwKind, kMovwFormat, text);
}
}  // namespace

// ---- reserving units ----------------------------------------------------------------------------

void BaseMovieWriterFilter::HandleCompleteRecordingUnit() {
    if (m_filterState != MODE_RUN) {
        movw_trace("LOCAL_EVT_COMPLETE_RECORDING_UNIT is invalid event");
        return;
    }
    UInt32 newUnit = 0;
    UInt32 rc = CheckRecordingUnitData(&newUnit);
    if (rc != 0) {
        FLT_ERROR(0x406, "CheckRecordingUnitData() : ", rc);
    } else if (newUnit != NEW_RECORDING_UNIT_NONE && newUnit != NEW_RECORDING_UNIT_NORMAL &&
               newUnit != NEW_RECORDING_UNIT_LAST && newUnit != NEW_RECORDING_UNIT_PSEUDO_LAST) {
        FLT_ERROR(0x406, "CheckRecordingUnitData() : Undefined Status = ", newUnit);
        SetState(MODE_INTERNAL_STOP);
        SendError(0);
        return;
    } else {
        if (newUnit != NEW_RECORDING_UNIT_NONE && m_pseudoLastState > 1) return;  // held until the pseudo-last is done
        rc = ReserveOne(newUnit);
        if (rc == 0 && !mp_rsvRecUnitQueue->IsEmpty() && m_writeRequest == 0) {
            rc = OpenAccess();
            if (rc == 0) {
                rc = SendWriteRecordingUnit();
                if (rc != 0) FLT_ERROR(0x222, "SendWriteRecordingUnit() : ", rc);
            }
        }
    }
    if (rc != 0) {
        SetState(MODE_INTERNAL_STOP);
        SendError(rc);
    }
}

// Reserves the unit the derived writer announced (at most one); nothing while a pseudo-last
// unit is pending.
UInt32 BaseMovieWriterFilter::ReserveOne(UInt32 newUnit) {
    if (newUnit == NEW_RECORDING_UNIT_NONE || m_pseudoLastState > 1) return 0;
    if (mp_rsvRecUnitQueue->GetSize() >= kMovwRsvCapacity) {
        FLT_ERROR(0x214, "ReservedRecordingUnitQueue Overflow : ", ER_RSV_OVERFLOW);
        return ER_RSV_OVERFLOW;
    }
    UInt32 rc = 0;
    if (newUnit == NEW_RECORDING_UNIT_LAST) {
        SetState(MODE_WAIT_WRITE_STOP);
        rc = AddReservedLastRecordingUnit();
        if (rc != 0) FLT_ERROR(0x216, "AddReservedLastRecordingUnit() : ", rc);
    } else if (newUnit == NEW_RECORDING_UNIT_PSEUDO_LAST) {
        SetPseudoLastState(2);
        rc = AddReservedPseudoLastRecordingUnit();
        if (rc != 0) FLT_ERROR(0x217, "AddReservedPseudoLastRecordingUnit() : ", rc);
    } else {
        rc = AddReservedRecordingUnit();
        if (rc != 0) FLT_ERROR(0x215, "AddReservedRecordingUnit() : ", rc);
    }
    return rc;
}

UInt32 BaseMovieWriterFilter::AddReservedRecordingUnit() {
    if (m_filterState != MODE_RUN && m_filterState != MODE_WAIT_WRITE_STOP) return 0;
    void* handle = nullptr;
    if (mp_fileHandleQueue->GetData(&handle) != 0) {
        FLT_ERROR(0x243, "mp_fileHandleQueue->GetData() Error", ER_FH_READ);
        return ER_FH_READ;
    }
    RecUnitInfo unit{};
    bool stopReplyWaits = false;
    UInt32 warning = 0;
    UInt32 rc = MakeInfo(handle, &unit.address, &unit.size, &unit.b_first, &unit.b_last, &unit.b_divide,
                         &stopReplyWaits, &warning, &unit.appendData, &unit.appendDataSize);
    if (rc != 0) {
        FLT_ERROR(0x407, "MakeInfo() : ", rc);
        return rc;
    }
    // The unit must lie in the stream buffer: a write past it would put foreign memory on
    // the medium.
    void* top = nullptr;
    UInt32 ringSize = 0;
    mp_streamBuffer->GetBuffer(&top, &ringSize);
    const UInt8* address = static_cast<const UInt8*>(unit.address);
    const UInt8* begin = static_cast<const UInt8*>(top);
    if (ringSize == 0 || address < begin || address >= begin + ringSize || unit.size >= ringSize) {
        FLT_ERROR(0x407, "MakeInfo() : unit outside the stream buffer", ER_RSV_ENQUEUE);
        return ER_RSV_ENQUEUE;
    }
    if (unit.b_last) {
        SetPseudoLastState(0);
        unit.b_pseudoLast = false;
    } else {
        unit.b_pseudoLast = m_pseudoLastState == 2;
    }
    if (warning != 0) {
        BaseMovieWriterMon::TraceHex(BaseMovieWriterMon::CH_ERR, kMovwKind, kMovwFormat, "MakeInfo() warningCd : ",
                                     warning);
        BaseMovieWriterMon::LogError(0x133, warning, __LINE__);
        if (warning == WR_PSEUDO_LAST) {
            SetPseudoLastState(1);
        } else {
            SendError(warning);
            if (warning == WR_NOT_DIVIDED) mb_divideRefused = true;
        }
    }
    if (unit.b_last && stopReplyWaits) mb_disableHRec = true;
    if (mp_rsvRecUnitQueue->Enqueue(&unit) != 0) {
        FLT_ERROR(0x211, "mp_rsvRecUnitQueue->Enqueue() Error", ER_RSV_ENQUEUE);
        return ER_RSV_ENQUEUE;
    }
    m_rsvRecUnitTotalSize += unit.size;
    m_recentRecUnitAddress = unit.address;
    m_recentRecUnitSize = unit.size;
    SetRecordingUnitReadSize(1);
    UInt32 kind = 0;
    if (unit.b_last) {
        kind = CONTENT_LAST;
    } else if (unit.b_divide && warning != WR_NOT_DIVIDED) {
        kind = CONTENT_DIVIDE;
    } else if (unit.b_pseudoLast) {
        kind = unit.b_divide ? CONTENT_DIVIDE : CONTENT_PSEUDO_LAST;
    } else {
        return 0;
    }
    ContentInfo content{};
    rc = GetContentInfo(kind, &content);
    if (rc != 0) {
        FLT_ERROR(0x40a, "GetContentInfo() : ", rc);
        return rc;
    }
    if (mp_contentInfoQueue->Enqueue(&content) != 0) {
        FLT_ERROR(0x271, "mp_contentInfoQueue->Enqueue() Error", ER_CI_ENQUEUE);
        return ER_CI_ENQUEUE;
    }
    return 0;
}

UInt32 BaseMovieWriterFilter::AddReservedLastRecordingUnit() {
    if (m_writeRequest == 1) {
        if (mp_writeRecordingUnit->Control(WriteRecordingUnit::CMD_WRITE_PAUSE) != 0) return ER_WRU_PAUSE;
        return 0;  // reserved when the pause is answered
    }
    UInt32 rc = AddReservedRecordingUnit();
    if (rc != 0) {
        if (m_writeRequest == 2) mp_writeRecordingUnit->Control(WriteRecordingUnit::CMD_WRITE_PAUSE_RELEASE);
        return rc;
    }
    NotifyRecRemain();
    SetState(MODE_STOP);
    if (mb_stopRequest && !mb_disableHRec) Answer(CMD_STOP, 0);
    if (m_writeRequest == 2 && mp_writeRecordingUnit->Control(WriteRecordingUnit::CMD_WRITE_PAUSE_RELEASE) != 0)
        return ER_WRU_PAUSE_RELEASE;
    return 0;
}

UInt32 BaseMovieWriterFilter::AddReservedPseudoLastRecordingUnit() {
    if (m_writeRequest == 1) {
        if (mp_writeRecordingUnit->Control(WriteRecordingUnit::CMD_WRITE_PAUSE) != 0) return ER_WRU_PAUSE;
        return 0;
    }
    UInt32 rc = AddReservedRecordingUnit();
    if (rc != 0) {
        if (m_writeRequest == 2) mp_writeRecordingUnit->Control(WriteRecordingUnit::CMD_WRITE_PAUSE_RELEASE);
        return rc;
    }
    NotifyRecRemain();
    SetPseudoLastState(3);
    if (m_writeRequest == 2 && mp_writeRecordingUnit->Control(WriteRecordingUnit::CMD_WRITE_PAUSE_RELEASE) != 0)
        return ER_WRU_PAUSE_RELEASE;
    return 0;
}

// The head unit goes to the write unit. Nothing while the unit is with the write unit,
// paused included: the head is the unit in progress.
UInt32 BaseMovieWriterFilter::SendWriteRecordingUnit() {
    if (mp_rsvRecUnitQueue->IsEmpty() || m_writeRequest != 0) return 0;
    RecUnitInfo unit{};
    if (mp_rsvRecUnitQueue->GetData(&unit) != 0) {
        FLT_ERROR(0x213, "mp_rsvRecUnitQueue->GetData() Error", ER_RSV_READ);
        return ER_RSV_READ;
    }
    void* handle = nullptr;
    if (mp_fileHandleQueue->GetData(&handle) != 0) {
        FLT_ERROR(0x243, "mp_fileHandleQueue->GetData() Error", ER_FH_READ);
        return ER_FH_READ;
    }
    if (unit.b_divide && !mb_flushIfoLocked && mp_dfs != nullptr)
        mb_flushIfoLocked = FsExclusive::WriteLock(mp_dfs, FsExclusive::FLUSH_IFO) == 0;
    if (mp_writeRecordingUnit->SetWriteParam(unit.address, unit.size, unit.b_first,
                                             unit.b_last || unit.b_divide || unit.b_pseudoLast, mp_dfs, handle,
                                             mp_remcap, unit.appendData, unit.appendDataSize) != 0) {
        FLT_ERROR(0x251, "SetWriteParam() Error", ER_WRU_SET_WRITE_PARAM);
        return ER_WRU_SET_WRITE_PARAM;
    }
    if (mp_writeRecordingUnit->Control(WriteRecordingUnit::CMD_WRITE) != 0) {
        FLT_ERROR(0x253, "Control(CMD_WRITE) Error", ER_WRU_WRITE);
        return ER_WRU_WRITE;
    }
    SetWriteRequest(1);
    if (unit.b_first) SendEvent(EVT_WRITE_START_FIRST_RECORDING_UNIT, 0);
    if (unit.b_pseudoLast) SetPseudoLastState(4);
    return 0;
}

// ---- write-unit events --------------------------------------------------------------------------

void BaseMovieWriterFilter::HandleWriteSuccess() {
    UInt32 rc = 0;
    if (m_writeRequest != 1) {
        rc = ER_WRU_SEQ_SUCCESS;
        FLT_ERROR(0x257, "WriteRecordingUnit Event Sequence Error !(WriteSuccess)", rc);
    }
    if (rc == 0) {
        SetWriteRequest(0);
        UpdateInhibitWriteStill();
        m_writeRemainSize = mp_writeRecordingUnit->GetRemainWriteSize();
        m_recFileSize += m_wroteSize;
        if (m_execMode == 1) {
            BaseMovieWriterMon::TraceHex(BaseMovieWriterMon::CH_DBG, kMovwKind, kMovwFormat,
                                         "UpdateProgressOfFileWritePart : 0x", m_wroteSize);
            DubProgress::UpdateProgressOfFileWritePart(m_wroteSize);
        }
        if (mp_rsvRecUnitQueue->IsEmpty() && m_filterState == MODE_INTERNAL_STOP) {
            // The forced stop's write of what the write unit still held.
            ForceStopCompletion();
            return;
        }
    }
    RecUnitInfo unit{};
    bool divide = false;
    if (rc == 0) {
        if (mp_rsvRecUnitQueue->Dequeue(&unit) != 0) {
            rc = ER_RSV_DEQUEUE;
            FLT_ERROR(0x212, "mp_rsvRecUnitQueue->Dequeue() Error", rc);
        } else {
            m_rsvRecUnitTotalSize -= unit.size;
            divide = unit.b_divide;
        }
    }
    if (rc == 0 && unit.b_divide) {
        UInt32 warning = 0;
        if (mb_divideRefused) {
            mb_divideRefused = false;
            divide = false;
        } else {
            rc = DivideRecFile(&warning);
            if (rc != 0) FLT_ERROR(0x225, "DivideRecFile() : ", rc);
        }
        if (mb_flushIfoLocked) {
            FsExclusive::WriteUnLock(mp_dfs, FsExclusive::FLUSH_IFO);
            mb_flushIfoLocked = false;
        }
        if (rc == 0 && warning != 0) {
            BaseMovieWriterMon::TraceHex(BaseMovieWriterMon::CH_ERR, kMovwKind, kMovwFormat,
                                         "DivideRecFile() warningCd : ", warning);
            BaseMovieWriterMon::LogError(0x135, warning, __LINE__);
            SendError(warning);
            if (warning == WR_NOT_DIVIDED) {
                divide = false;
                if (mp_contentInfoQueue->Dequeue(nullptr) != 0) {
                    rc = ER_CI_DEQUEUE;
                    FLT_ERROR(0x272, "mp_contentInfoQueue->Dequeue() Error", rc);
                }
            }
        }
    }
    if (rc == 0 && (unit.b_last || unit.b_pseudoLast)) {
        movw_trace(unit.b_last ? "Complete Write Last RecordingUnit" : "Complete Write Pseudo Last RecordingUnit");
        rc = WriteEndClose();
        if (rc != 0) FLT_ERROR(0x223, "WriteEndClose() : ", rc);
    }
    if (rc == 0) {
        if (m_filterState == MODE_WAIT_WRITE_STOP) {
            rc = AddReservedLastRecordingUnit();
        } else if (m_filterState == MODE_RUN && m_pseudoLastState == 2) {
            rc = AddReservedPseudoLastRecordingUnit();
        }
    }
    if (rc == 0 && mp_rsvRecUnitQueue->IsEmpty() && m_filterState != MODE_INTERNAL_STOP) rc = CloseAccess();
    if (rc == 0 && unit.b_last) {
        rc = WriteEndCallback();
        if (rc != 0) FLT_ERROR(0x224, "WriteEndCallback() : ", rc);
    }
    if (rc == 0 && (unit.b_last || unit.b_pseudoLast || divide)) {
        ++m_registReadyCount;
        rc = SendRegisterAviThumbnail();
        if (rc != 0) FLT_ERROR(0x294, "SendRegisterAviThumbnail() : ", rc);
    }
    if (rc == 0) {
        if (mp_rsvRecUnitQueue->IsEmpty()) {
            if (m_filterState == MODE_INTERNAL_STOP) ForceStopCompletion();
            return;
        }
        rc = SendWriteRecordingUnit();
        if (rc != 0) FLT_ERROR(0x256, "SendWriteRecordingUnit() : ", rc);
    }
    if (rc == 0) return;
    if (m_filterState == MODE_INTERNAL_STOP) {
        ForceStopCompletion();
        return;
    }
    ResetWriteSide();
    SendError(rc);
}

UInt32 BaseMovieWriterFilter::DivideRecFile(UInt32* p_warning) {
    UInt32 rc = DivideFile(0, m_recFileSize, p_warning);
    if (rc != 0) {
        FLT_ERROR(0x40b, "DivideFile() is failed", rc);
        return rc;
    }
    if (*p_warning != WR_NOT_DIVIDED) {
        if (mp_fileHandleQueue->Dequeue(nullptr) != 0) {
            FLT_ERROR(0x242, "mp_fileHandleQueue->Dequeue() Error", ER_FH_DEQUEUE);
            return ER_FH_DEQUEUE;
        }
        m_recFileSize = 0;
    }
    return 0;
}

UInt32 BaseMovieWriterFilter::WriteEndClose() {
    void* handle = nullptr;
    if (mp_fileHandleQueue->Dequeue(&handle) != 0) {
        FLT_ERROR(0x242, "mp_fileHandleQueue->Dequeue() Error", ER_FH_DEQUEUE);
        return ER_FH_DEQUEUE;
    }
    if (m_recordingLine != 0) --m_recordingLine;
    bool close = false;
    UInt32 rc = IsNeedClose(&close);
    if (rc != 0) {
        FLT_ERROR(0x408, "IsNeedClose() is failed", rc);
        return rc;
    }
    if (close) {
        rc = Close(handle, m_recFileSize);
        if (rc != 0) {
            FLT_ERROR(0x405, "Close() is failed", rc);
            return rc;
        }
        m_recFileSize = 0;
    }
    return 0;
}

UInt32 BaseMovieWriterFilter::WriteEndCallback() {
    if (mp_driveMonitor != nullptr && mp_driveMonitor->StopMovieRec() != 0) {
        FLT_ERROR(0x502, "mp_driveMonitor->StopMovieRec()", ER_STOP_MOVIE_REC);
    } else if (m_movRecCount != 0) {
        --m_movRecCount;
    }
    if (mb_stopRequest && mb_disableHRec) {
        Answer(CMD_STOP, 0);
        mb_disableHRec = false;
    }
    SendEvent(EVT_WRITE_END_LAST_RECORDING_UNIT, 0);
    return 0;
}

void BaseMovieWriterFilter::HandleWritePause() {
    UInt32 rc = 0;
    if (m_writeRequest != 1) {
        rc = ER_WRU_SEQ_PAUSE;
        FLT_ERROR(0x258, "WriteRecordingUnit Event Sequence Error !(WritePause)", rc);
    } else {
        SetWriteRequest(2);
        if (m_filterState == MODE_WAIT_WRITE_STOP) {
            rc = AddReservedLastRecordingUnit();
        } else if (m_filterState == MODE_RUN && m_pseudoLastState == 2) {
            rc = AddReservedPseudoLastRecordingUnit();
        } else if (m_filterState == MODE_INTERNAL_STOP) {
            if (mp_writeRecordingUnit->Control(WriteRecordingUnit::CMD_WRITE_PAUSE_RELEASE) != 0) {
                rc = ER_WRU_PAUSE_RELEASE;
                FLT_ERROR(0x255, "Control(CMD_WRITE_PAUSE_RELEASE) Error", rc);
            }
        }
    }
    if (rc == 0) return;
    if (m_filterState == MODE_INTERNAL_STOP) {
        ForceStopCompletion();
        return;
    }
    SetState(MODE_INTERNAL_STOP);
    SendError(rc);
}

void BaseMovieWriterFilter::HandleWritePauseRelease() {
    if (m_writeRequest == 2) {
        SetWriteRequest(1);
        return;
    }
    FLT_ERROR(0x259, "WriteRecordingUnit Event Sequence Error !(WritePauseRelease)", ER_WRU_SEQ_RELEASE);
    if (m_filterState == MODE_INTERNAL_STOP) {
        ForceStopCompletion();
        return;
    }
    SetState(MODE_INTERNAL_STOP);
    SendError(ER_WRU_SEQ_RELEASE);
}

void BaseMovieWriterFilter::HandleWriteError() {
    UInt32 raw = m_writeError != 0 ? m_writeError : m_writePauseError != 0 ? m_writePauseError : m_writePauseReleaseError;
    UInt32 code = raw == 0 ? UInt32{ER_WRU_UNMAPPED} : movw_map(kMovwFromWru, 9, raw, ER_WRU_UNMAPPED);
    m_recFileSize += m_wroteSize;
    FLT_ERROR(0x221, "Recv WriteRecordingUnitErrorEvent", code);
    if (m_writeRequest == 1 || m_writeRequest == 2) CloseAccess();
    SetWriteRequest(0);
    ResetWriteSide();
    SendError(code);
    ForceStopCompletion();
}

// After an error: the write unit and the reserved units start over, the stream buffer is
// emptied, and the index flush gives the medium back.
void BaseMovieWriterFilter::ResetWriteSide() {
    SetState(MODE_INTERNAL_STOP);
    mp_writeRecordingUnit->Init();
    m_writeRemainSize = 0;
    mp_rsvRecUnitQueue->Init();
    m_rsvRecUnitTotalSize = 0;
    void* top = nullptr;
    mp_streamBuffer->GetBuffer(&top, nullptr);
    m_recentRecUnitAddress = top;
    m_recentRecUnitSize = 0;
    mp_streamBuffer->Clear();
    if (mb_flushIfoLocked) {
        FsExclusive::WriteUnLock(mp_dfs, FsExclusive::FLUSH_IFO);
        mb_flushIfoLocked = false;
    }
}

// ---- registration -------------------------------------------------------------------------------

UInt32 BaseMovieWriterFilter::SendRegisterAviThumbnail() {
    if (mp_contentInfoQueue->IsEmpty() || m_registerRequest != 0 || m_registReadyCount == 0 ||
        mp_registerAviThumbnail == nullptr)
        return 0;
    BaseRegisterAviThumbnail::REGISTER_PARAM param{};
    UInt32 rc = MakeRegisterAviThumbnailParam(&param);
    if (rc != 0) {
        FLT_ERROR(0x228, "MakeRegisterAviThumbnailParam()", rc);
        return rc;
    }
    if (mp_registerAviThumbnail->SetRegisterParam(&param) != 0) {
        FLT_ERROR(0x292, "SetRegisterParam() Error", ER_RAT_SET_PARAM);
        return ER_RAT_SET_PARAM;
    }
    if (mp_registerAviThumbnail->Control(BaseRegisterAviThumbnail::CMD_REGISTER) != 0) {
        FLT_ERROR(0x293, "Control(CMD_REGISTER) Error", ER_RAT_REGISTER);
        return ER_RAT_REGISTER;
    }
    SetRegisterRequest(1);
    if (m_pseudoLastState == 4 && m_recordingLine == 0) SetPseudoLastState(5);
    return 0;
}

UInt32 BaseMovieWriterFilter::MakeRegisterAviThumbnailParam(void* p) {
    BaseRegisterAviThumbnail::REGISTER_PARAM* param = static_cast<BaseRegisterAviThumbnail::REGISTER_PARAM*>(p);
    *param = BaseRegisterAviThumbnail::REGISTER_PARAM{};
    ContentInfo content{};
    if (mp_contentInfoQueue->GetData(&content) != 0) {
        FLT_ERROR(0x273, "mp_contentInfoQueue->GetData() Error", ER_CI_READ);
        return ER_CI_READ;
    }
    switch (content.kind) {
    case CONTENT_LAST: param->registerType = 1; break;
    case 0:
    case 1:
    case 2: param->registerType = 0; break;
    case CONTENT_DIVIDE: param->registerType = 2; break;
    default: FLT_ERROR(0x291, "REGISTER_PARAM Invalid.", ER_REGISTER_PARAM); return ER_REGISTER_PARAM;
    }
    static_assert(sizeof param->contentInfo == sizeof content.data, "80 content bytes");
    std::memcpy(param->contentInfo, content.data, sizeof content.data);
    if (content.kind != CONTENT_LAST) return 0;
    if (mp_aviThumbnailQueue->GetData(&param->thumbnail) != 0) {
        FLT_ERROR(0x283, "mp_aviThumbnailQueue->GetData() Error", ER_TH_READ);
        return ER_TH_READ;
    }
    if (mp_faceInfoQueue->GetData(&param->faceInfo) != 0) {
        FLT_ERROR(0x2a3, "mp_faceInfoQueue->GetData()", ER_FACE_READ);
        return ER_FACE_READ;
    }
    UInt32 rc = GetGpsInfoForAvi(&param->gpsInfo[0], &param->gpsInfo[1]);
    if (rc != 0) {
        FLT_ERROR(0x2b2, "GetGpsInfoForAvi() Error", rc);
        return rc;
    }
    rc = GetMarkingInfoForAvi(&param->markingInfo[0], &param->markingInfo[1]);
    if (rc != 0) FLT_ERROR(0x2b4, "GetMarkingInfoForAvi() Error", rc);
    return rc;
}

void BaseMovieWriterFilter::HandleRegisterSuccess() {
    UInt32 rc = 0;
    if (m_registerRequest != 1) {
        rc = ER_RAT_SEQUENCE;
        FLT_ERROR(0x295, "RegisterAviThumbnail Event Sequence Error !(RegisterSuccess)", rc);
    }
    ContentInfo content{};
    if (rc == 0) {
        SetRegisterRequest(0);
        if (mp_contentInfoQueue->Dequeue(&content) != 0) {
            rc = ER_CI_DEQUEUE;
            FLT_ERROR(0x272, "mp_contentInfoQueue->Dequeue() Error", rc);
        } else if (m_registReadyCount != 0) {
            --m_registReadyCount;
        }
    }
    if (rc == 0 && content.kind == CONTENT_LAST) {
        if (mp_aviThumbnailQueue->Dequeue(nullptr) != 0) {
            rc = ER_TH_DEQUEUE;
            FLT_ERROR(0x282, "mp_aviThumbnailQueue->Dequeue() Error", rc);
        } else if (mp_faceInfoQueue->Dequeue() != 0) {
            rc = ER_FACE_DEQUEUE;
            FLT_ERROR(0x2a2, "mp_faceInfoQueue->Dequeue() Error", rc);
        }
    }
    if (rc == 0 && (content.kind == CONTENT_LAST || content.kind == 0)) {
        rc = ClearGpsInfo();
        if (rc != 0) FLT_ERROR(0x2b3, "ClearGpsInfo() Error", rc);
        if (rc == 0) {
            rc = ClearMarkingInfo();
            if (rc != 0) FLT_ERROR(0x2b5, "ClearMarkingInfo() Error", rc);
        }
        if (rc == 0) {
            if (m_recStartCount != 0) --m_recStartCount;
            SendEvent(EVT_REGIST_END_CONTENT_INFO, 0);
        }
    }
    if (rc == 0 && content.kind == 2 && m_filterState == MODE_RUN) {
        SetPseudoLastState(0);
        rc = ReadyForSecondaryRec();
        if (rc != 0) FLT_ERROR(0x22b, "ReadyForSecondaryRec() Error : ", rc);
        if (rc == 0) {
            rc = RunForSecondaryRec();
            if (rc != 0) FLT_ERROR(0x22c, "RunForSecondaryRec() Error : ", rc);
        }
        if (rc == 0) {
            rc = CompleteRecordingUnitEventForSecondaryRec();
            if (rc != 0) FLT_ERROR(0x22d, "CompleteRecordingUnitEventForSecondaryRec() Error : ", rc);
        }
    }
    if (rc == 0 && m_registReadyCount != 0) rc = SendRegisterAviThumbnail();
    if (rc == 0) {
        if (m_filterState == MODE_INTERNAL_STOP) ForceStopCompletion();
        return;
    }
    if (m_filterState == MODE_INTERNAL_STOP) {
        ForceStopCompletion();
        return;
    }
    SetState(MODE_INTERNAL_STOP);
    SendError(rc);
}

void BaseMovieWriterFilter::HandleRegisterError() {
    BaseMovieWriterMon::TraceHex(BaseMovieWriterMon::CH_ERR, kMovwKind, kMovwFormat,
                                 "Recv RegisterAviThumbnail Error 0x", m_registerError);
    UInt32 code = movw_map(kMovwFromRat, 9, m_registerError, ER_RAT_UNMAPPED);
    if (code == 0) code = ER_RAT_UNMAPPED;
    BaseMovieWriterMon::LogError(0x229, code, __LINE__);
    SetState(MODE_INTERNAL_STOP);
    SetRegisterRequest(2);
    BaseRegisterAviThumbnail::INIT_PARAM init{m_execMode};
    mp_registerAviThumbnail->Init(&init);
    mp_contentInfoQueue->Init();
    m_registReadyCount = 0;
    mp_aviThumbnailQueue->Init();
    mp_faceInfoQueue->Clear();
    SendError(code);
    ForceStopCompletion();
}

// ---- the secondary recording after a pseudo-last content ----------------------------------------

UInt32 BaseMovieWriterFilter::ReadyForSecondaryRec() {
    UInt32 rc = OpenAccess();
    if (rc != 0) return rc;
    UInt32 excerpt[6] = {}, remain = 0, params[11] = {};
    UInt32 info = GetRecRemainInfo(excerpt, &remain, params);
    UInt32 pending = 0;
    BaseDcfRemcap::VolumeInfo volume = BaseDcfRemcap::FromWords(excerpt);
    if (mp_remcap != nullptr) mp_remcap->SetRecordingMovieParameter(params, &volume, pending);
    m_recRemainStatus = info;
    bool enable = false;
    rc = IsEnableReadySecondaryRec(&enable);
    if (rc != 0) {
        FLT_ERROR(0x404, "IsEnableReadySecondaryRec() is failed", rc);
    } else if (enable) {
        rc = Ready();
        if (rc != 0) FLT_ERROR(0x401, "Ready() is failed", rc);
    } else {
        rc = ER_DISABLE_READY_SECONDARY;
        FLT_ERROR(0x206, "Disable Ready for Secondary Rec", rc);
    }
    UInt32 closed = CloseAccess();
    return rc != 0 ? rc : closed;
}

UInt32 BaseMovieWriterFilter::RunForSecondaryRec() {
    UInt32 rc = OpenAccess();
    if (rc != 0) return rc;
    rc = Run();
    if (rc != 0) FLT_ERROR(0x403, "Run() is failed", rc);
    UInt32 closed = CloseAccess();
    if (rc != 0 || closed != 0) return rc != 0 ? rc : closed;
    ++m_recordingLine;
    MprUtil_StopWatchStart(&m_stopWatch);
    m_recRemainCount = kMovwRecRemainPasses;
    if (mb_openFileForHddRec) {
        rc = OpenFileWithCheck();
        if (rc != 0) {
            FLT_ERROR(0x245, "OpenFileWithCheck() : ", rc);
            return rc;
        }
    }
    return StartMovieRecCounted();
}

UInt32 BaseMovieWriterFilter::CompleteRecordingUnitEventForSecondaryRec() {
    // One pass per unit the derived writer holds; the bound keeps a writer that never
    // answers 0 from holding the thread.
    for (UInt32 pass = 0; pass <= kMovwRsvCapacity; ++pass) {
        if (m_filterState != MODE_RUN && m_filterState != MODE_WAIT_WRITE_STOP) break;
        UInt32 newUnit = 0;
        UInt32 rc = CheckRecordingUnitData(&newUnit);
        if (rc != 0) return rc;
        if (newUnit == NEW_RECORDING_UNIT_NONE) break;
        if (newUnit != NEW_RECORDING_UNIT_NORMAL && newUnit != NEW_RECORDING_UNIT_LAST &&
            newUnit != NEW_RECORDING_UNIT_PSEUDO_LAST) {
            FLT_ERROR(0x406, "CheckRecordingUnitData() : Undefined Status = ", newUnit);
            return 0;
        }
        if (m_pseudoLastState > 1) return 0;
        rc = ReserveOne(newUnit);
        if (rc != 0) return rc;
    }
    if (!mp_rsvRecUnitQueue->IsEmpty() && m_writeRequest == 0) {
        UInt32 rc = OpenAccess();
        if (rc != 0) return rc;
        return SendWriteRecordingUnit();
    }
    return 0;
}

// ---- the forced stop ----------------------------------------------------------------------------

UInt32 BaseMovieWriterFilter::CleanUpAppendData(void* fileHandle) {
    if (m_execMode != 1 || mp_dfs == nullptr) return 0;
    dfs_Global::VolumeInfo* info = new (std::nothrow) dfs_Global::VolumeInfo();
    if (info == nullptr) {
        FLT_ERROR(0x602, "Memory Allocate Error (dfs_Global::VolumeInfo)", ER_ALLOC_VOLUME_INFO);
        return ER_ALLOC_VOLUME_INFO;
    }
    UInt32 rc = mp_dfs->GetVolumeInfo(info);
    if (rc != 0) {
        rc = movw_dfs_code(rc, ER_GET_VOLUME_INFO);
        FLT_ERROR(0x601, "mp_dfs->GetVolumeInfo()", rc);
    } else if (info->zero32 == 0) {
        rc = mp_dfs->DestroyAppendData(reinterpret_cast<uintptr_t>(fileHandle));
        if (rc != 0) {
            rc = movw_dfs_code(rc, ER_DESTROY_APPEND_DATA);
            FLT_ERROR(0x604, "mp_dfs->DestroyAppendData() Error", rc);
        }
    }
    delete info;
    return rc;
}

void BaseMovieWriterFilter::ForceStopCompletion() {
    if (m_filterState != MODE_INTERNAL_STOP || !mb_forceStopRequest || m_writeRequest != 0 ||
        (m_registerRequest != 0 && m_registerRequest != 2))
        return;
    if (!mp_rsvRecUnitQueue->IsEmpty()) {
        // Units reserved when the write was refused (its access bracket, a sent command)
        // have no write left to drive them: write them now, or, when that is refused too,
        // give them up, so that the files still close.
        UInt32 step = m_accessCount == 0 ? OpenAccess() : 0;
        if (step == 0) step = SendWriteRecordingUnit();
        if (step == 0 && m_writeRequest == 1) return;  // runs again at that write's success
        FLT_ERROR(0x222, "SendWriteRecordingUnit() : ", step);
        mp_rsvRecUnitQueue->Init();
        m_rsvRecUnitTotalSize = 0;
    }
    bool closeFlag = false;
    UInt32 rc = 0;
    if (mp_writeRecordingUnit->GetRemainWriteSize() != 0) {
        if (m_accessCount == 0) rc = OpenAccess();
        if (rc == 0 && mp_writeRecordingUnit->SetWriteRemainAll() != 0) rc = ER_WRU_SET_WRITE_REMAIN_ALL;
        if (rc == 0 && mp_writeRecordingUnit->Control(WriteRecordingUnit::CMD_WRITE) != 0) rc = ER_WRU_WRITE;
        if (rc == 0) {
            SetWriteRequest(1);
            return;  // runs again at that write's success
        }
        FLT_ERROR(0x252, "SetWriteRemainAll() Error", rc);
        mp_writeRecordingUnit->Init();
    }
    if (rc == 0 && m_accessCount == 0) rc = OpenAccess();
    // Every open file is closed, even after one close failed: the first failure is the
    // answer.
    void* handle = nullptr;
    while (mp_fileHandleQueue->Dequeue(&handle) == 0) {
        if (m_recordingLine != 0) --m_recordingLine;
        UInt32 step = CleanUpAppendData(handle);
        if (step != 0) FLT_ERROR(0x226, "DestroyAppendData() Error", step);
        bool close = false;
        step = RecErrorClose(handle, m_recFileSize, &close);
        if (close) closeFlag = true;
        if (step != 0) {
            FLT_ERROR(0x409, "RecErrorClose()", ER_FH_READ);
            if (rc == 0) rc = ER_FH_READ;
        }
        m_recFileSize = 0;
    }
    while (m_accessCount != 0) {
        UInt32 step = CloseAccess();
        if (step != 0) {
            if (rc == 0) rc = step;
            m_accessCount = 0;  // the monitor refuses: the bracket cannot be closed any more
        }
    }
    m_movRecCount = 0;
    m_recordingLine = 0;
    m_recStartCount = 0;
    mp_fileHandleQueue->Init();
    mp_contentInfoQueue->Init();
    mp_aviThumbnailQueue->Init();
    m_registReadyCount = 0;
    mp_faceInfoQueue->Clear();
    UInt32 step = ForceClearEtcInfo();
    if (step != 0) FLT_ERROR(0x2b1, "ForceClearEtcInfo() Error", step);
    if (mp_registerAviThumbnail != nullptr) {
        BaseRegisterAviThumbnail::INIT_PARAM init{m_execMode};
        mp_registerAviThumbnail->Init(&init);
    }
    SetRegisterRequest(0);
    m_registerError = 0;
    m_recFileSize = 0;
    mp_writeRecordingUnit->Init();
    SetWriteRequest(0);
    m_writeError = m_writePauseError = m_writePauseReleaseError = 0;
    m_wroteSize = 0;
    SetPseudoLastState(0);
    mb_divideRefused = false;
    ClearRecordingState();
    mp_streamBuffer->Clear();
    mp_rsvRecUnitQueue->Init();
    m_rsvRecUnitTotalSize = 0;
    void* top = nullptr;
    mp_streamBuffer->GetBuffer(&top, nullptr);
    m_recentRecUnitAddress = top;
    m_recentRecUnitSize = 0;
    m_writeRemainSize = 0;
    mb_needAlign = true;
    mb_stopRequest = false;
    mb_forceStopRequest = false;
    mb_disableHRec = false;
    SetState(MODE_STOP);
    UpdateInhibitWriteStill();
    if (mb_flushIfoLocked) {
        FsExclusive::WriteUnLock(mp_dfs, FsExclusive::FLUSH_IFO);
        mb_flushIfoLocked = false;
    }
    m_recRemainStatus = ER_NO_REC_REMAIN;
    if (rc != 0 && !closeFlag) closeFlag = true;
    AnswerForceStop(rc, closeFlag);
}

// ---- status dump --------------------------------------------------------------------------------

void BaseMovieWriterFilter::PrintStatus() {
    const MonCtrl* out = BaseMovieWriterMon::mp_monCmd;
    if (out == nullptr) return;
    auto dec = [out](const char* label, UInt32 value) {
        out->PutStr(label);
        out->PutDecLn(value);
    };
    auto hex = [out](const char* label, UInt32 value) {
        out->PutStr(label);
        out->PutHexLn(8, value);
    };
    out->PutStrLn("+ BaseMovieWriterFilter");
    out->PutStr("  + Status             : ");
    const char* name = BaseMovieWriterMon::StateName(kMovwKind, m_filterState);
    if (name != nullptr) {
        out->PutStrLn(name);
    } else {
        out->PutStr("0x");
        out->PutHexLn(8, m_filterState);
    }
    dec("  + RecStartCount      : ", m_recStartCount);
    dec("  + Recording Line     : ", m_recordingLine);
    dec("  + Stop Request       : ", mb_stopRequest);
    dec("  + ForceStop Request  : ", mb_forceStopRequest);
    out->PutStrLn("  + RsvRecUnitQueue");
    dec("    + Num              : ", mp_rsvRecUnitQueue->GetSize());
    dec("    + RsvRecUnitTotalSize : ", m_rsvRecUnitTotalSize);
    out->PutStr("    + RecentRecUnit(ad/sz): ");
    out->PutHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(m_recentRecUnitAddress)));
    out->PutStr(" / ");
    out->PutHexLn(8, m_recentRecUnitSize);
    out->PutStrLn("  + FileHandleQueue");
    dec("    + Num              : ", mp_fileHandleQueue->GetSize());
    out->PutStrLn("  + ContentInfoQueue");
    dec("    + Num              : ", mp_contentInfoQueue->GetSize());
    dec("    + RegistReadyCount : ", m_registReadyCount);
    out->PutStrLn("  + AviThumbnailQueue");
    dec("    + Num              : ", mp_aviThumbnailQueue->GetSize());
    out->PutStrLn("  + FaceInfoQueue");
    dec("    + Num              : ", mp_faceInfoQueue->GetNum());
    hex("  + RecFileSize        : ", m_recFileSize);
    dec("  + Write Request      : ", m_writeRequest);
    dec("  + Register Request   : ", m_registerRequest);
    dec("  + Pseudo Last RU     : ", m_pseudoLastState);
    out->PutStrLn("  + DrvMon Count");
    out->PutStr("    + MovRec : ");
    out->PutDec(m_movRecCount);
    out->PutStr(", Access : ");
    out->PutDecLn(m_accessCount);
    dec("  + Disable H-Rec : ", mb_disableHRec);
    out->PutStrLn("  + StreamBuffer Align");
    hex("    + BufferAlign      : ", m_bufferAlign);
    dec("    + NeedAlign        : ", mb_needAlign.load());
    out->PutStrLn("  + PS Buffer");
    hex("    + Write Pointer    : 0x", static_cast<UInt32>(reinterpret_cast<uintptr_t>(mp_streamBuffer->GetWritePointer())));
    hex("    + Read  Pointer    : 0x", static_cast<UInt32>(reinterpret_cast<uintptr_t>(mp_streamBuffer->GetReadPointer())));
    dec("  + FileOpenForHDD-Rec : ", mb_openFileForHddRec);
    hex("  + BufSize InhWrtStl  : ", m_inhibitWriteStillBufSize);
    mp_writeRecordingUnit->PrintStatus();
    if (mp_registerAviThumbnail != nullptr) mp_registerAviThumbnail->PrintStatus();
}
