// The mark writers of the flash-info accessor: the write protocol (arguments, lock,
// sequence, record, append, current kind and process tables), the base marks, the
// recording, edit, backup, end and cancel marks.
#include <cstring>

#include "flashbackup/flashinfo/cs_flash_acsr.h"
#include "flashbackup/flashinfo/cs_print.h"

using csflash::kLvError;
using csflash::trace;

namespace {

// For arguments refused before the lock is taken: it prints the code and returns it directly. Once
// a lock is held, errors leave through Finish instead.
uint32_t invalid() {
    CS_FlashAcsr::PrintError(INT_ERCD_INVALID_PARAM);
    return INT_ERCD_INVALID_PARAM;
}

bool is_edit_start(uint32_t k) { return IsContentOperationMark(k); }

// The payload of a delete record: `count` entry ids, after their count when `counted`.
csmark::Builder& put_entry_ids(csmark::Builder& b, uint32_t count, const EntryId* list, bool counted) {
    // Two counted ids make a payload of 4 + 2 * 8 = 20 bytes, one id without its count 8 bytes.
    // The readers tell the two forms apart by the kind of the record, not by its content.
    if (counted) b.U32(count);
    for (uint32_t i = 0; i < count; ++i) b.U32(list[i].w0).U32(list[i].w1);
    return b;
}

}  // namespace

// ---- base writers ---------------------------------------------------------------------------

uint32_t CS_FlashAcsr::AfterBaseWrite(uint32_t kind) {
    // Runs only after the base record has been written, so a failed write leaves the current kind
    // as it was. A base write settles a pending salvage, but SLVG_CANNOT stays: no write turns it
    // back.
    m_curMarkType = kind;
    if (m_salvageInfo != SLVG_CANNOT) m_salvageInfo = SLVG_NO_NEED;
    return UpdateProcessByMark(kind, kProcNone);
}

// Builds the idle record from the caches as they stand now, so callers that want older values must
// load them first. Without recording info there is nothing valid to store and the call ends as out
// of sequence.
uint32_t CS_FlashAcsr::WriteNormalIdleMark() {
    if (m_hasGRecInfo == 0) return INT_ERCD_SEQUENCE;
    csmark::Builder b(m_markBuf, sizeof m_markBuf);
    uint32_t length = b.Idle(CurrentIdleBlock(), false, 0).Finish(MARK_NORMAL_IDLE, m_aviFileModTimeInfo);
    uint32_t rc = WriteBaseMark(length);
    if (rc != 0) return rc;
    return AfterBaseWrite(MARK_NORMAL_IDLE);
}

// The answer to a mark out of sequence: the journal goes idle again with a record that
// marks the error. Its own result is not reported.
uint32_t CS_FlashAcsr::WriteWrongIdleMark() {
    // The code returned is INT_ERCD_SEQUENCE even when the write succeeds. Callers rely on it: an
    // `rc == 0` test after this call never goes on to append the refused operation. The staging
    // buffer is reused here, so a record the caller had built in it is gone.
    csmark::Builder b(m_markBuf, sizeof m_markBuf);
    uint32_t length = b.Idle(CurrentIdleBlock(), false, 0).Finish(MARK_WRONG_IDLE, m_aviFileModTimeInfo);
    if (WriteBaseMark(length) == 0) AfterBaseWrite(MARK_WRONG_IDLE);
    return INT_ERCD_SEQUENCE;
}

// Closes one process's operation while others are under way. When the file must move, the
// journal is rewritten as a normal idle record followed by the other processes' open
// records: at most 50 records (a rewrite's limit), all within the relocation buffer.
uint32_t CS_FlashAcsr::WriteContentRecIdleMark(uint32_t procType) {
    // procType must be 0, 1 or 2. With another value the loop below would skip no process and
    // write a third entry into arrays of two.
    if (m_hasGRecInfo == 0) return INT_ERCD_INTERNAL;
    uint8_t move = 0;
    uint32_t rc = m_pTransactionAcsr->GetFileMoveInfo(&move);
    if (rc != 0) return rc;
    bool fits = true;
    // The fit is only worked out when the file must move; `fits` starts as true, and without a
    // move the branch below is taken anyway.
    if (move != 0) rc = OpenMarksFitRewrite(procType, &fits);
    if (rc != 0) return rc;
    if (move == 0 || !fits) {
        // Without a move, or when the other processes' open records would not fit one
        // rewrite, the mark is appended; the file moves at a later base write.
        csmark::Builder b(m_markBuf, sizeof m_markBuf);
        uint32_t length = b.Idle(CurrentIdleBlock(), true, procType).Finish(MARK_CONTENT_REC_IDLE, m_aviFileModTimeInfo);
        // The current kind and the process tables change only once the append has succeeded. The
        // record carries procType, which names the process whose operation ends here.
        rc = AppendMark(length, m_markBuf);
        if (rc != 0) return rc;
        m_curMarkType = MARK_CONTENT_REC_IDLE;
        return UpdateProcessByMark(MARK_CONTENT_REC_IDLE, procType);
    }
    // MoveJournal is given only the length of the base record, so that record has to stand at the
    // front of the relocation buffer before the call.
    csmark::Builder b(m_moveBuf, sizeof m_moveBuf);
    uint32_t baseLength = b.Idle(CurrentIdleBlock(), false, 0).Finish(MARK_NORMAL_IDLE, m_aviFileModTimeInfo);
    uint32_t others[2], counts[2] = {}, next[2] = {};
    uint32_t o = 0;
    // Collects the two processes that stay open; for procType 1 these are 0 and 2.
    for (uint32_t t = 0; t < 3; ++t) {
        if (t == procType) continue;
        others[o] = t;
        rc = ProcCount(t, &counts[o]);
        if (rc != 0) return rc;
        ++o;
    }
    // Guards the fixed array below, which has room for kMaxProcMarks positions.
    if (counts[0] + counts[1] > kMaxProcMarks) return INT_ERCD_INVALID_PARAM;  // more than one rewrite takes
    uint32_t indexes[kMaxProcMarks], copied = 0;
    // Merges the two lists of journal positions. Lists {1, 4} and {2, 3} give 1, 2, 3, 4, so the
    // records keep their journal order after the move as long as each list is ascending itself.
    while (next[0] < counts[0] || next[1] < counts[1]) {
        // A list that is used up keeps UINT32_MAX as its position and so loses against any real
        // one; its next entry is not asked for.
        uint32_t pos[2] = {UINT32_MAX, UINT32_MAX};
        for (int i = 0; i < 2; ++i) {
            if (next[i] < counts[i]) {
                rc = m_pProcessMgr[others[i]]->GetProcData(next[i], &pos[i]);
                if (rc != 0) return rc;
            }
        }
        int pick = pos[0] <= pos[1] ? 0 : 1;
        indexes[copied++] = pos[pick];
        ++next[pick];
    }
    rc = MoveJournal(baseLength, indexes, copied);
    if (rc != 0) return rc;
    // The current kind becomes content-rec idle although the rewritten base record is a normal
    // idle one: the other processes' operations are still open.
    m_curMarkType = MARK_CONTENT_REC_IDLE;
    return INT_ERCD_OK;
}

// Whether the open records of the processes other than procType fit one rewrite: at most
// 50 records, together with a normal idle record within the relocation buffer.
uint32_t CS_FlashAcsr::OpenMarksFitRewrite(uint32_t procType, bool* fits) {
    // The byte count starts with the idle record because the rewrite puts it in front of the
    // copied ones.
    uint32_t records = 0, bytes = csmark::kIdleRecord;
    for (uint32_t t = 0; t < 3; ++t) {
        if (t == procType) continue;
        uint32_t n = 0;
        uint32_t rc = ProcCount(t, &n);
        if (rc != 0) return rc;
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t index = 0, kind = 0, length = 0;
            // A process list holds journal positions only, so the length of each record comes from
            // the journal. Nothing is read into a buffer here; the limits are tested after both
            // processes are summed.
            rc = m_pProcessMgr[t]->GetProcData(i, &index);
            if (rc == 0) rc = m_pTransactionAcsr->GetMark(index, &kind, &length);
            if (rc != 0) return rc;
            bytes += length;
        }
        records += n;
    }
    *fits = records <= kMaxProcMarks && bytes <= kMoveBufSize;
    return INT_ERCD_OK;
}

// lastMarkType is stored for the restore unmount alone, where it comes first in the record; for
// the other kinds the argument has no effect and callers pass 0.
uint32_t CS_FlashAcsr::WriteUnmountMark(uint32_t kind, uint32_t lastMarkType) {
    csmark::Builder b(m_markBuf, sizeof m_markBuf);
    if (kind == MARK_AVINDEX_FILE_RESTORE_UNMOUNT) b.U32(lastMarkType);
    uint32_t length = b.Diff(m_diffDubbingInfo[0]).Diff(m_diffDubbingInfo[1]).Finish(kind, m_aviFileModTimeInfo);
    // A failed write returns before anything in memory changes.
    uint32_t rc = WriteBaseMark(length);
    if (rc != 0) return rc;
    rc = AfterBaseWrite(kind);
    // The caches are reset last, since the record above is built from them. They are reset even
    // when updating the process tables failed, because by then the unmount record is in the
    // journal; that error is still returned.
    ResetInfoCaches();
    return rc;
}

// The base record written once more: the journal is as before the operation. It is a base
// write like any other, so a file that must move is moved by it.
uint32_t CS_FlashAcsr::ReappendBaseMark() {
    // The kind comes from the stored record, not from the caller, so the current kind goes back to
    // whatever base the journal had.
    uint32_t kind = 0, length = 0;
    uint32_t rc = CopyBaseMark(m_markBuf, &kind, &length);
    if (rc == 0) rc = WriteBaseMark(length);
    if (rc != 0) return rc;
    return AfterBaseWrite(kind);
}

// The newest backup-start record after the newest content-idle one, taken back into the
// caches.
uint32_t CS_FlashAcsr::FindBackupStartMark(uint8_t* pFound) { return LoadBackupStartInfo(pFound); }

// ---- the protocol helpers ----------------------------------------------------------------------

uint32_t CS_FlashAcsr::AppendOperation(uint32_t length, uint32_t kind, uint32_t procType) {
    if (length == 0) return INT_ERCD_INVALID_PARAM;  // the record did not fit
    // The record is expected in the staging buffer, built by the caller. Until the append has
    // succeeded the current kind and the process tables stay as they were.
    uint32_t rc = AppendMark(length, m_markBuf);
    if (rc != 0) return rc;
    m_curMarkType = kind;
    // Operations that belong to no recording process pass kProcNone and leave the process tables
    // untouched.
    if (procType != kProcNone) return UpdateProcessByMark(kind, procType);
    return INT_ERCD_OK;
}

// The record is already built when this is called, but the state is judged here. From a state that
// is not idle the staging buffer is overwritten with a wrong-idle record, which goes to the
// journal in place of the operation, and the caller gets the sequence error.
uint32_t CS_FlashAcsr::WriteIdleOnly(uint32_t length, uint32_t kind) {
    if (!IsIdleMark(m_curMarkType)) return WriteWrongIdleMark();
    return AppendOperation(length, kind, kProcNone);
}

// ---- base marks ------------------------------------------------------------------------------

uint32_t CS_FlashAcsr::MarkUnmount() {
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    // At most one kind per process: the newest mark of each process that has an operation open.
    uint32_t kinds[3], n = 0;
    for (uint32_t t = 0; t < 3; ++t) {
        uint32_t c = 0, length = 0;
        uint32_t rc = ProcCount(t, &c);
        if (rc != 0) {
            // The one exit in this method that unlocks by itself and returns the code without
            // Finish.
            m_pLock->WriteUnlock();
            return rc;
        }
        if (c == 0) continue;
        // Index 0xffff stands for the last entry of the list, and with no buffer given only the
        // kind and the length come back.
        rc = ReadProcMark(t, 0xffff, &kinds[n], &length, nullptr);
        if (rc != 0) return Finish(rc);
        ++n;
    }
    // With no open process the current kind alone decides.
    if (n == 0) kinds[n++] = m_curMarkType;
    uint32_t level = 0, previous = 0;
    for (uint32_t i = 0; i < n; ++i) {
        // A kind that fits no class takes the level of the kind before it, or 0 when it is the
        // first, so it never raises the result. The classes are tested in order and the first that
        // matches counts.
        uint32_t k = kinds[i], l = previous;
        if (IsUnmountMark(k)) {
            l = 0;
        } else if (IsIdleMark(k)) {
            l = 1;
        } else if (IsAVIndexFileRescueMark(k)) {
            l = 2;
        } else if (is_edit_start(k) || k == MARK_FORMAT_AVCHD_START || k == MARK_CONTENT_DUBBING_IDLE) {
            l = 3;
        } else if (IsAVIndexRegisterMark(k) || IsBackupStartMark(k) || k == MARK_FORMAT_FULL_START ||
                   k == MARK_FORMAT_QUICK_START || k == MARK_FORMAT_AVINDEX_START || IsAVIndexFileFormatMark(k)) {
            l = 4;
        }
        previous = l;
        // The highest level wins: one process idle (1) and the other in an edit (3) give 3, the
        // unconformed unmount.
        if (l > level) level = l;
    }
    uint32_t rc = INT_ERCD_OK;
    // Level 0 means the journal already ends in an unmount mark, or in a kind of no class; nothing
    // is written and the call succeeds.
    switch (level) {
    case 1: rc = WriteNormalUnmountMark(); break;
    case 2: rc = WriteAVIndexFileRestoreUnmountMark(m_curMarkType); break;
    case 3: rc = WriteUnconformedUnmountMark(); break;
    case 4: rc = WriteAVIndexFileFormatUnmountMark(); break;
    default: break;
    }
    return Finish(rc);
}

uint32_t CS_FlashAcsr::MarkUpdateFailure() {
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    uint8_t org = 0, bck = 0;
    // The two flags say which of the index file's two copies is being updated, judged from the
    // current kind.
    uint32_t rc = JudgeAVIndexFileUpdating(1, m_curMarkType, &org, &bck);
    if (rc == 0) {
        // Both flags set gives the format unmount, neither gives the normal one. With just one,
        // the restore unmount stores the rescue kind of that copy as its last mark, so the record
        // itself tells which copy is meant.
        if (org != 0 && bck != 0) {
            rc = WriteUnmountMark(MARK_AVINDEX_FILE_FORMAT_UNMOUNT, 0);
        } else if (org != 0) {
            rc = WriteUnmountMark(MARK_AVINDEX_FILE_RESTORE_UNMOUNT, MARK_AVINDEX_FILE_ORG_RESCUE_START);
        } else if (bck != 0) {
            rc = WriteUnmountMark(MARK_AVINDEX_FILE_RESTORE_UNMOUNT, MARK_AVINDEX_FILE_BCK_RESCUE_START);
        } else {
            rc = WriteUnmountMark(MARK_NORMAL_UNMOUNT, 0);
        }
    }
    return Finish(rc);
}

uint32_t CS_FlashAcsr::MarkClearFlashInfo() {
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    // The default times are set before the write because each record ends with the three file
    // times; the normal unmount record then carries the defaults.
    m_aviFileModTimeInfo = AviFileModTimeInfo{s_DEFAULT_T_LTM, s_DEFAULT_T_LTM, s_DEFAULT_T_LTM};
    return Finish(WriteUnmountMark(MARK_NORMAL_UNMOUNT, 0));
}

// The current kind is not looked at: any open operation is closed by the idle record, provided
// there is recording info.
uint32_t CS_FlashAcsr::MarkFlashMountInfoUpdate() {
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    return Finish(WriteNormalIdleMark());
}

uint32_t CS_FlashAcsr::MarkInconsistencyRepairEnd() {
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    return Finish(WriteNormalIdleMark());
}

uint32_t CS_FlashAcsr::MarkDifferenceDubbingInfoUpdate() {
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    // Rewriting the idle record is how changed dubbing information reaches the journal. During an
    // operation nothing is written, not even a wrong idle, so that operation stays intact.
    return Finish(IsIdleMark(m_curMarkType) ? WriteNormalIdleMark() : INT_ERCD_SEQUENCE);
}

// ---- recording marks ---------------------------------------------------------------------------

uint32_t CS_FlashAcsr::WriteRecStart(uint32_t kind, uint32_t proc, uint32_t tvSystem, uint32_t definitionInfo,
                                     uint32_t quality, uint32_t audioType, uint32_t audioChannel, uint32_t aspectInfo,
                                     uint32_t interlaceType, uint32_t frameRate, uint8_t xvyccEnable) {
    // Shared by both movie families, which differ in the kind only.
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    uint32_t n = 0;
    uint32_t rc = ProcCount(proc, &n);
    // A process can hold one recording at a time. The wrong-idle writer returns an error code in
    // all cases, so the block below is skipped.
    if (rc == 0 && n != 0) rc = WriteWrongIdleMark();
    if (rc == 0) {
        csmark::Builder b(m_markBuf, sizeof m_markBuf);
        // Eight words, one flag byte and the process make 37 bytes; with the 35 closing bytes the
        // record is 72 long, the length that ReadRecStart and the mark-info dump insist on.
        b.U32(tvSystem).U32(definitionInfo).U32(quality).U32(audioType).U32(audioChannel).U32(aspectInfo);
        b.U32(interlaceType).U32(frameRate).U8(xvyccEnable).U32(proc);
        rc = AppendOperation(b.Finish(kind, m_aviFileModTimeInfo), kind, proc);
    }
    return Finish(rc);
}

uint32_t CS_FlashAcsr::MarkAvcHdContentRecStart(uint32_t recProcType, uint32_t tvSystem, uint32_t definitionInfo,
                                                uint32_t quality, uint32_t audioType, uint32_t audioChannel,
                                                uint32_t aspectInfo, uint32_t interlaceType, uint32_t frameRate,
                                                uint8_t xvyccEnable) {
    // A process other than 0 or 1 is refused here, unlike in the M2PS twin, which takes any
    // non-zero value as 1.
    if (recProcType > 1) return invalid();
    return WriteRecStart(MARK_AVCHD_CONTENT_REC_START, recProcType, tvSystem, definitionInfo, quality, audioType,
                         audioChannel, aspectInfo, interlaceType, frameRate, xvyccEnable);
}

uint32_t CS_FlashAcsr::MarkM2psContentRecStart(uint32_t recProcType, uint32_t tvSystem, uint32_t definitionInfo,
                                               uint32_t quality, uint32_t audioType, uint32_t audioChannel,
                                               uint32_t aspectInfo, uint32_t interlaceType, uint32_t frameRate,
                                               uint8_t xvyccEnable) {
    // Folds the argument: 0 is process 0, everything else process 1, so a value of 5 is recorded
    // as 1.
    return WriteRecStart(MARK_M2PS_CONTENT_REC_START, recProcType == 0 ? 0 : 1, tvSystem, definitionInfo, quality,
                         audioType, audioChannel, aspectInfo, interlaceType, frameRate, xvyccEnable);
}

uint32_t CS_FlashAcsr::MarkDcfContentRecStart(uint32_t width, uint32_t height, const T_LTM* pContCreTime,
                                              const T_LTM* pContModTime) {
    if (pContCreTime == nullptr || pContModTime == nullptr) return invalid();
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    uint32_t k = m_curMarkType;
    // A still may start from idle, but also while certain recording operations or a backup are
    // under way. From any other kind the journal is set to wrong idle.
    bool ok = IsIdleMark(k) || (k >= 0x2100 && k <= 0x2102) || (k >= 0x2200 && k <= 0x2202) ||
              k == MARK_BACKUP_START || k == MARK_CONTENT_REC_IDLE;
    if (!ok) return Finish(WriteWrongIdleMark());
    csmark::Builder b(m_markBuf, sizeof m_markBuf);
    // 4 + 4 + 9 + 9 + 4 = 30 bytes of payload, 65 with the closing part, as
    // GetDcfContentRecStartMarkInfo requires.
    b.U32(width).U32(height).Time(*pContCreTime).Time(*pContModTime).U32(PROC_STILL);
    return Finish(AppendOperation(b.Finish(MARK_DCF_CONTENT_REC_START, m_aviFileModTimeInfo),
                                  MARK_DCF_CONTENT_REC_START, PROC_STILL));
}

// A path registration record; 0 when the path is longer than a reader takes back.
uint32_t CS_FlashAcsr::BuildPathRegistration(uint32_t kind, uint32_t proc, const char* path, const T_LTM& cre,
                                             const T_LTM& mod, uint32_t duration, uint64_t durationPTS,
                                             uint8_t isSeamless, const TCUBInfo& tcub) {
    csmark::Builder b(m_markBuf, sizeof m_markBuf);
    // The path comes first with its length, so every later field lies at an offset that depends on
    // it. DecodePathRegistration and the dump read the fields in this same order; a change here
    // must be made in both.
    b.Path(path).Time(cre).Time(mod).U32(duration).U64(durationPTS).U8(isSeamless).Tcub(tcub).U32(proc);
    return b.Finish(kind, m_aviFileModTimeInfo);
}

uint32_t CS_FlashAcsr::MarkM2psAutoDivideContentRecorded(uint32_t recProcType, const char* pAccessPath,
                                                         const T_LTM* pContCreTime, const T_LTM* pContModTime,
                                                         uint32_t duration, uint64_t durationPTS, uint8_t isSeamless,
                                                         const TCUBInfo* pTCUBInfo) {
    // strnlen stops at the limit, so a text without a terminator is not run through to its end. A
    // path of exactly kMaxPathLength characters is refused as well, as no room for the terminator
    // would remain.
    if (recProcType > 1 || pAccessPath == nullptr || pContCreTime == nullptr || pContModTime == nullptr ||
        pTCUBInfo == nullptr || strnlen(pAccessPath, csmark::kMaxPathLength) >= csmark::kMaxPathLength) {
        return invalid();
    }
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    uint32_t last = 0, length = 0;
    uint32_t rc = ReadProcMark(recProcType, 0xffff, &last, &length, nullptr);
    // The first divided piece follows the recording start and each further one follows the piece
    // before it, so a process list grows as start, recorded, recorded and so on.
    if (rc == 0 && last != MARK_M2PS_CONTENT_REC_START && last != MARK_M2PS_AUTO_DIVIDE_CONTENT_RECORDED) {
        rc = INT_ERCD_SEQUENCE;
    }
    if (rc == 0) {
        rc = AppendOperation(BuildPathRegistration(MARK_M2PS_AUTO_DIVIDE_CONTENT_RECORDED, recProcType, pAccessPath,
                                                   *pContCreTime, *pContModTime, duration, durationPTS, isSeamless,
                                                   *pTCUBInfo),
                             MARK_M2PS_AUTO_DIVIDE_CONTENT_RECORDED, recProcType);
    }
    return Finish(rc);
}

// The same mark as MarkM2psAutoDivideContentRecorded, but it may be repeated: a piece the process
// list already holds is reported as success and not appended again.
uint32_t CS_FlashAcsr::TryMarkM2psAutoDivideContentRecorded(uint32_t recProcType, const char* pAccessPath,
                                                            const T_LTM* pContCreTime, const T_LTM* pContModTime,
                                                            uint32_t duration, uint64_t durationPTS,
                                                            uint8_t isSeamless, const TCUBInfo* pTCUBInfo) {
    if (recProcType > 1 || pAccessPath == nullptr || pContCreTime == nullptr || pContModTime == nullptr ||
        pTCUBInfo == nullptr || strnlen(pAccessPath, csmark::kMaxPathLength) >= csmark::kMaxPathLength) {
        return invalid();
    }
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    // Refused at once when the flash cannot be used, with a code of its own so that it is not
    // taken for a call out of order.
    if (m_salvageInfo == SLVG_CANNOT) return Finish(INT_ERCD_FATAL);
    uint32_t last = 0, length = 0, count = 0;
    uint32_t rc = ReadProcMark(recProcType, 0xffff, &last, &length, nullptr);
    if (rc == 0 && last != MARK_M2PS_CONTENT_REC_START && last != MARK_M2PS_AUTO_DIVIDE_CONTENT_RECORDED) {
        rc = INT_ERCD_SEQUENCE;
    }
    if (rc == 0) rc = ProcCount(recProcType, &count);
    // Entry 0 is the recording start, so the search begins at 1.
    for (uint32_t i = 1; i < count && rc == 0; ++i) {
        uint32_t kind = 0;
        rc = ReadProcMark(recProcType, i, &kind, &length, m_markBuf);
        // The first entry of another kind ends the search; with rc still 0 the piece counts as new
        // and is appended below.
        if (rc != 0 || kind != MARK_M2PS_AUTO_DIVIDE_CONTENT_RECORDED) break;
        csmark::Reader r(m_markBuf, length);
        // The stored path is unpacked into a member buffer, so the fields must be read in the
        // order BuildPathRegistration wrote them before anything is compared.
        r.Path(m_pathBuf[0], sizeof m_pathBuf[0]);
        T_LTM cre = r.Time(), mod = r.Time();
        uint32_t dur = r.U32();
        uint64_t pts = r.U64();
        uint8_t seamless = r.U8() != 0 ? 1 : 0;
        if (!r.Ok()) {
            rc = INT_ERCD_DATA_BROKEN;
            break;
        }
        // Path, both times, both durations and the flag must all agree. The flag is reduced to 0
        // or 1 on both sides, so a caller's 2 still matches a stored 1. The time-code block is not
        // compared: a repeat that differs only there counts as the same piece.
        if (std::strcmp(m_pathBuf[0], pAccessPath) == 0 && csmark::IsSameTLtm(cre, *pContCreTime) &&
            csmark::IsSameTLtm(mod, *pContModTime) && dur == duration && pts == durationPTS &&
            seamless == (isSeamless != 0 ? 1 : 0)) {
            return Finish(INT_ERCD_OK);
        }
    }
    if (rc == 0) {
        rc = AppendOperation(BuildPathRegistration(MARK_M2PS_AUTO_DIVIDE_CONTENT_RECORDED, recProcType, pAccessPath,
                                                   *pContCreTime, *pContModTime, duration, durationPTS, isSeamless,
                                                   *pTCUBInfo),
                             MARK_M2PS_AUTO_DIVIDE_CONTENT_RECORDED, recProcType);
    }
    return Finish(rc);
}

uint32_t CS_FlashAcsr::MarkM2psContentRegisterStart(uint32_t recProcType, const char* pAccessPath,
                                                    const T_LTM* pContCreTime, const T_LTM* pContModTime,
                                                    uint32_t duration, uint64_t durationPTS, uint8_t isSeamless,
                                                    const TCUBInfo* pTCUBInfo) {
    if (recProcType > 1 || pAccessPath == nullptr || pContCreTime == nullptr || pContModTime == nullptr ||
        pTCUBInfo == nullptr || strnlen(pAccessPath, csmark::kMaxPathLength) >= csmark::kMaxPathLength) {
        return invalid();
    }
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    uint32_t last = 0, length = 0, count = 0;
    uint32_t rc = ReadProcMark(recProcType, 0xffff, &last, &length, nullptr);
    if (rc == 0) rc = ProcCount(recProcType, &count);
    // Two forms are accepted: right after the recording start, or with exactly one recorded piece,
    // which makes two entries. With three entries there are two pieces, and the call is out of
    // sequence.
    if (rc == 0 && !(last == MARK_M2PS_CONTENT_REC_START ||
                     (last == MARK_M2PS_AUTO_DIVIDE_CONTENT_RECORDED && count == 2))) {
        rc = INT_ERCD_SEQUENCE;
    }
    if (rc == 0) {
        rc = AppendOperation(BuildPathRegistration(MARK_M2PS_CONTENT_REGISTER_START, recProcType, pAccessPath,
                                                   *pContCreTime, *pContModTime, duration, durationPTS, isSeamless,
                                                   *pTCUBInfo),
                             MARK_M2PS_CONTENT_REGISTER_START, recProcType);
    }
    return Finish(rc);
}

uint32_t CS_FlashAcsr::MarkAvcHdContentRegisterStart(uint32_t recProcType, uint32_t playListNo,
                                                     uint32_t playListDuration, uint32_t markId,
                                                     const T_LTM* pContCreTime, const T_LTM* pContModTime,
                                                     uint32_t duration, uint64_t durationPTS, uint8_t isSeamless,
                                                     const TCUBInfo* pTCUBInfo) {
    if (recProcType > 1 || pContCreTime == nullptr || pContModTime == nullptr || pTCUBInfo == nullptr) return invalid();
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    uint32_t last = 0, length = 0;
    uint32_t rc = ReadProcMark(recProcType, 0xffff, &last, &length, nullptr);
    // This family has no recorded pieces, so the registration must directly follow the recording
    // start.
    if (rc == 0 && last != MARK_AVCHD_CONTENT_REC_START) rc = INT_ERCD_SEQUENCE;
    if (rc == 0) {
        csmark::Builder b(m_markBuf, sizeof m_markBuf);
        // 72 bytes of payload: three words, two times, a word, 8 bytes, a flag, 25 bytes of
        // time-code data and the process. The record is 107 long, and its reader checks for
        // exactly that.
        b.U32(playListNo).U32(playListDuration).U32(markId).Time(*pContCreTime).Time(*pContModTime).U32(duration);
        b.U64(durationPTS).U8(isSeamless).Tcub(*pTCUBInfo).U32(recProcType);
        rc = AppendOperation(b.Finish(MARK_AVCHD_CONTENT_REGISTER_START, m_aviFileModTimeInfo),
                             MARK_AVCHD_CONTENT_REGISTER_START, recProcType);
    }
    return Finish(rc);
}

uint32_t CS_FlashAcsr::MarkDcfContentRegisterStart(const char* pAccessPath) {
    if (pAccessPath == nullptr || strnlen(pAccessPath, csmark::kMaxPathLength) >= csmark::kMaxPathLength) {
        return invalid();
    }
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    uint32_t last = 0, length = 0;
    uint32_t rc = ReadProcMark(PROC_STILL, 0xffff, &last, &length, nullptr);
    // Judged by the still process's own last mark and not by the current kind, so marks written
    // for the movie processes in between do no harm.
    if (rc == 0 && last != MARK_DCF_CONTENT_REC_START) rc = INT_ERCD_SEQUENCE;
    if (rc == 0) {
        csmark::Builder b(m_markBuf, sizeof m_markBuf);
        // The path goes first and the process after it, so the process lies at offset 4 + the
        // stored length.
        b.Path(pAccessPath).U32(PROC_STILL);
        rc = AppendOperation(b.Finish(MARK_DCF_CONTENT_REGISTER_START, m_aviFileModTimeInfo),
                             MARK_DCF_CONTENT_REGISTER_START, PROC_STILL);
    }
    return Finish(rc);
}

// ---- edit marks -------------------------------------------------------------------------------

uint32_t CS_FlashAcsr::MarkAvcHdContentDeleteStart(EntryId entryId) {
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    csmark::Builder b(m_markBuf, sizeof m_markBuf);
    // One entry id is 8 bytes, which makes the 43-byte record that ReadDeleteEntry accepts.
    b.U32(entryId.w0).U32(entryId.w1);
    return Finish(WriteIdleOnly(b.Finish(MARK_AVCHD_CONTENT_DELETE_START, m_aviFileModTimeInfo),
                                MARK_AVCHD_CONTENT_DELETE_START));
}

// A delete of a kind that may be repeated: when the same delete was interrupted and is
// being salvaged, the journal becomes the base record and the new delete record only.
// `counted`: the entry ids follow their count; else the record holds the one entry id.
uint32_t CS_FlashAcsr::WriteDeleteList(uint32_t kind, uint32_t count, const EntryId* list, bool counted) {
    // From idle the delete is an ordinary append; the cases below deal with an operation that is
    // still open.
    if (IsIdleMark(m_curMarkType)) {
        csmark::Builder b(m_markBuf, sizeof m_markBuf);
        return AppendOperation(put_entry_ids(b, count, list, counted).Finish(kind, m_aviFileModTimeInfo), kind,
                               kProcNone);
    }
    // An open operation of another kind cannot be continued by this delete.
    if (m_curMarkType != kind) return WriteWrongIdleMark();
    if (m_salvageInfo == SLVG_CANNOT) return INT_ERCD_FATAL;
    // The same kind is open: that is only allowed while its interruption is being salvaged.
    // Without that need it is a second delete inside the first, and out of sequence.
    if (m_salvageInfo != SLVG_NEED) return WriteWrongIdleMark();
    // Rewriting instead of appending keeps the journal at one delete record after its base.
    // ReadFirstMark looks at mark 0 only, so a second record behind the old list would not be
    // found by the readers.
    uint32_t rc = RewriteBaseAndRecord(kind, count, list, counted);
    if (rc != 0) return rc;
    m_curMarkType = kind;
    return INT_ERCD_OK;
}

// The journal rewritten in place (appended as a new transaction, not moved) as its base
// record and one new record of `kind` built after it in the staging buffer, with the
// payload of a delete record (none for count 0 and not counted).
uint32_t CS_FlashAcsr::RewriteBaseAndRecord(uint32_t kind, uint32_t count, const EntryId* list, bool counted) {
    uint32_t baseKind = 0, baseLength = 0;
    uint32_t rc = CopyBaseMark(m_markBuf, &baseKind, &baseLength);
    if (rc != 0) return rc;
    // The new record is built directly behind the base record, and its builder gets only the space
    // that is left. With a base of 500 bytes it starts at offset 500. When it does not fit the
    // length is 0 and the journal is left untouched.
    csmark::Builder b(m_markBuf + baseLength, sizeof m_markBuf - baseLength);
    uint32_t length = put_entry_ids(b, count, list, counted).Finish(kind, m_aviFileModTimeInfo);
    if (length == 0) return INT_ERCD_INVALID_PARAM;
    return RewriteMarks(baseLength, length, 1, m_markBuf, false);
}

uint32_t CS_FlashAcsr::MarkDcfContentDeleteStart(uint32_t count, const EntryId* pEntryIdList) {
    // An empty list is allowed and may then be null; a null list with a count is not.
    if ((count != 0 && pEntryIdList == nullptr) || count > 101) return invalid();
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    return Finish(WriteDeleteList(MARK_DCF_CONTENT_DELETE_START, count, pEntryIdList));
}

uint32_t CS_FlashAcsr::MarkM2psContentDeleteStart(uint32_t count, const EntryId* pEntryIdList) {
    if ((count != 0 && pEntryIdList == nullptr) || count > 101) return invalid();
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    return Finish(WriteDeleteList(MARK_M2PS_CONTENT_DELETE_START, count, pEntryIdList));
}

uint32_t CS_FlashAcsr::MarkDcfContentRegReleaseStart() {
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    // The release continues a delete, so it is appended behind it. The list is not stored again,
    // as the delete record in the same transaction still has it.
    if (m_curMarkType != MARK_DCF_CONTENT_DELETE_START) return Finish(INT_ERCD_SEQUENCE);
    csmark::Builder b(m_markBuf, sizeof m_markBuf);
    return Finish(AppendOperation(b.Finish(MARK_DCF_CONTENT_REG_RELEASE_START, m_aviFileModTimeInfo),
                                  MARK_DCF_CONTENT_REG_RELEASE_START, kProcNone));
}

uint32_t CS_FlashAcsr::MarkAVIndexFileFormatStart() {
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    csmark::Builder b(m_markBuf, sizeof m_markBuf);
    // Appended from any state, with no look at the current kind. MarkFormatEnd later accepts this
    // kind as its start.
    return Finish(AppendOperation(b.Finish(MARK_AVINDEX_FILE_FORMAT_START, m_aviFileModTimeInfo),
                                  MARK_AVINDEX_FILE_FORMAT_START, kProcNone));
}

uint32_t CS_FlashAcsr::MarkM2psAutoDivideContentDeleteStart(EntryId entryId) {
    trace(csflash::kLvLife, false, " CS_FlashAcsr::MarkM2psAutoDivideContentDeleteStart([I] entryId = {%ld, %ld}) IN\n",
          static_cast<long>(entryId.w0), static_cast<long>(entryId.w1));
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    // One id without a count in front: 43 bytes, where a counted list of one would be 47.
    // ReadDeleteEntry checks for the 43.
    return Finish(WriteDeleteList(MARK_M2PS_AUTO_DIVIDE_CONTENT_DELETE_START, 1, &entryId, false));
}

// The start marks that need an idle journal and hold an entry id, an entry-id list (with a
// destination for the moves), one word or nothing.
uint32_t CS_FlashAcsr::WriteIdleEntry(uint32_t kind, const char* name, EntryId entryId) {
    trace(csflash::kLvLife, false, " CS_FlashAcsr::%s([I] entryId = {%ld, %ld}) IN\n", name,
          static_cast<long>(entryId.w0), static_cast<long>(entryId.w1));
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    csmark::Builder b(m_markBuf, sizeof m_markBuf);
    // The name is used for the trace line only; the kind alone decides what the record means.
    b.U32(entryId.w0).U32(entryId.w1);
    return Finish(WriteIdleOnly(b.Finish(kind, m_aviFileModTimeInfo), kind));
}
// With `dest` the record ends in one more entry id behind the list, which is how the moves store
// their target. EntryList in the dump allows for these 8 bytes.
uint32_t CS_FlashAcsr::WriteIdleList(uint32_t kind, const char* name, uint32_t count, const EntryId* list,
                                     const EntryId* dest) {
    trace(csflash::kLvLife, false, " CS_FlashAcsr::%s([I] count = %ld, [I] pEntryIdList = %p) IN\n", name,
          static_cast<long>(count), static_cast<const void*>(list));
    // Both limits lead to the same largest record: 4 + 101 * 8 + 35 = 847 bytes without a
    // destination and 4 + 100 * 8 + 8 + 35 = 847 with one.
    if ((count != 0 && list == nullptr) || count > (dest != nullptr ? 100u : 101u)) return invalid();
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    csmark::Builder b(m_markBuf, sizeof m_markBuf);
    b.U32(count);
    for (uint32_t i = 0; i < count; ++i) b.U32(list[i].w0).U32(list[i].w1);
    if (dest != nullptr) b.U32(dest->w0).U32(dest->w1);
    return Finish(WriteIdleOnly(b.Finish(kind, m_aviFileModTimeInfo), kind));
}
uint32_t CS_FlashAcsr::WriteIdleWord(uint32_t kind, const char* name, uint32_t word) {
    trace(csflash::kLvLife, false, " CS_FlashAcsr::%s([I] folderEntryId = %ld) IN\n", name, static_cast<long>(word));
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    csmark::Builder b(m_markBuf, sizeof m_markBuf);
    // One word of payload gives a 39-byte record.
    b.U32(word);
    return Finish(WriteIdleOnly(b.Finish(kind, m_aviFileModTimeInfo), kind));
}
uint32_t CS_FlashAcsr::WriteIdlePlain(uint32_t kind, const char* name) {
    trace(csflash::kLvLife, false, " CS_FlashAcsr::%s() IN\n", name);
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    csmark::Builder b(m_markBuf, sizeof m_markBuf);
    // Nothing is stored but the file times, the kind and the size; the kind says it all.
    return Finish(WriteIdleOnly(b.Finish(kind, m_aviFileModTimeInfo), kind));
}

uint32_t CS_FlashAcsr::MarkAvcHdContentDivideStart(EntryId e) {
    return WriteIdleEntry(MARK_AVCHD_CONTENT_DIVIDE_START, "MarkAvcHdContentDivideStart", e);
}
uint32_t CS_FlashAcsr::MarkM2psContentDivideStart(EntryId e) {
    return WriteIdleEntry(MARK_M2PS_CONTENT_DIVIDE_START, "MarkM2psContentDivideStart", e);
}
uint32_t CS_FlashAcsr::MarkM2psAutoDivideContentDivideStart(EntryId entryId, uint32_t index) {
    trace(csflash::kLvLife, false,
          " CS_FlashAcsr::MarkM2psAutoDivideContentDivideStart([I] entryId = {%ld, %ld}, [I] index = %ld) IN\n",
          static_cast<long>(entryId.w0), static_cast<long>(entryId.w1), static_cast<long>(index));
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    csmark::Builder b(m_markBuf, sizeof m_markBuf);
    // The index follows the entry id, so the record has 47 bytes, four more than the other divide
    // starts. Readers of the pair that starts with this mark pass 47 for that reason.
    b.U32(entryId.w0).U32(entryId.w1).U32(index);
    return Finish(WriteIdleOnly(b.Finish(MARK_M2PS_AUTO_DIVIDE_CONTENT_DIVIDE_START, m_aviFileModTimeInfo),
                                MARK_M2PS_AUTO_DIVIDE_CONTENT_DIVIDE_START));
}
uint32_t CS_FlashAcsr::MarkAvcHdContentTCUBInfoRegStart(EntryId e) {
    return WriteIdleEntry(MARK_AVCHD_CONTENT_TCUB_INFO_REG_START, "MarkAvcHdContentTCUBInfoRegStart", e);
}
uint32_t CS_FlashAcsr::MarkM2psContentTCUBInfoRegStart(EntryId e) {
    return WriteIdleEntry(MARK_M2PS_CONTENT_TCUB_INFO_REG_START, "MarkM2psContentTCUBInfoRegStart", e);
}
uint32_t CS_FlashAcsr::MarkAvcHdContentMarkingDataInsertStart(EntryId e) {
    return WriteIdleEntry(MARK_AVCHD_CONTENT_MARKING_DATA_INSERT_START, "MarkAvcHdContentMarkingDataInsertStart", e);
}
uint32_t CS_FlashAcsr::MarkM2psContentMarkingDataInsertStart(EntryId e) {
    return WriteIdleEntry(MARK_M2PS_CONTENT_MARKING_DATA_INSERT_START, "MarkM2psContentMarkingDataInsertStart", e);
}
uint32_t CS_FlashAcsr::MarkAvcHdPlContentRegisterStart(uint32_t count, const EntryId* list) {
    return WriteIdleList(MARK_AVCHD_PL_CONTENT_REGISTER_START, "MarkAvcHdPlContentRegisterStart", count, list, nullptr);
}
uint32_t CS_FlashAcsr::MarkM2psPlContentRegisterStart(uint32_t count, const EntryId* list) {
    return WriteIdleList(MARK_M2PS_PL_CONTENT_REGISTER_START, "MarkM2psPlContentRegisterStart", count, list, nullptr);
}
uint32_t CS_FlashAcsr::MarkAvcHdPlContentRegisterAllStart() {
    return WriteIdlePlain(MARK_AVCHD_PL_CONTENT_REGISTER_ALL_START, "MarkAvcHdPlContentRegisterAllStart");
}
uint32_t CS_FlashAcsr::MarkM2psPlContentRegisterAllStart() {
    return WriteIdlePlain(MARK_M2PS_PL_CONTENT_REGISTER_ALL_START, "MarkM2psPlContentRegisterAllStart");
}
uint32_t CS_FlashAcsr::MarkAvcHdPlContentRegisterDateStart(uint32_t folderEntryId) {
    return WriteIdleWord(MARK_AVCHD_PL_CONTENT_REGISTER_DATE_START, "MarkAvcHdPlContentRegisterDateStart",
                         folderEntryId);
}
uint32_t CS_FlashAcsr::MarkM2psPlContentRegisterDateStart(uint32_t folderEntryId) {
    return WriteIdleWord(MARK_M2PS_PL_CONTENT_REGISTER_DATE_START, "MarkM2psPlContentRegisterDateStart",
                         folderEntryId);
}
uint32_t CS_FlashAcsr::MarkAvcHdPlContentRegReleaseStart(uint32_t count, const EntryId* list) {
    return WriteIdleList(MARK_AVCHD_PL_CONTENT_REG_RELEASE_START, "MarkAvcHdPlContentRegReleaseStart", count, list,
                         nullptr);
}
uint32_t CS_FlashAcsr::MarkM2psPlContentRegReleaseStart(uint32_t count, const EntryId* list) {
    return WriteIdleList(MARK_M2PS_PL_CONTENT_REG_RELEASE_START, "MarkM2psPlContentRegReleaseStart", count, list,
                         nullptr);
}
uint32_t CS_FlashAcsr::MarkAvcHdPlContentRegReleaseAllStart() {
    return WriteIdlePlain(MARK_AVCHD_PL_CONTENT_REG_RELEASE_ALL_START, "MarkAvcHdPlContentRegReleaseAllStart");
}
uint32_t CS_FlashAcsr::MarkM2psPlContentRegReleaseAllStart() {
    return WriteIdlePlain(MARK_M2PS_PL_CONTENT_REG_RELEASE_ALL_START, "MarkM2psPlContentRegReleaseAllStart");
}
uint32_t CS_FlashAcsr::MarkAvcHdPlContentRegMoveStart(uint32_t count, const EntryId* list, EntryId dest) {
    // The destination is a by-value parameter; its address is used only during the call, which
    // copies both words into the record.
    return WriteIdleList(MARK_AVCHD_PL_CONTENT_REG_MOVE_START, "MarkAvcHdPlContentRegMoveStart", count, list, &dest);
}
uint32_t CS_FlashAcsr::MarkM2psPlContentRegMoveStart(uint32_t count, const EntryId* list, EntryId dest) {
    return WriteIdleList(MARK_M2PS_PL_CONTENT_REG_MOVE_START, "MarkM2psPlContentRegMoveStart", count, list, &dest);
}
uint32_t CS_FlashAcsr::MarkHighlightPlaylistRegisterStart(uint32_t folderEntryId) {
    return WriteIdleWord(MARK_HIGHLIGHT_PLAYLIST_REGISTER_START, "MarkHighlightPlaylistRegisterStart", folderEntryId);
}
uint32_t CS_FlashAcsr::MarkHighlightPlaylistDeleteStart() {
    return WriteIdlePlain(MARK_HIGHLIGHT_PLAYLIST_DELETE_START, "MarkHighlightPlaylistDeleteStart");
}

uint32_t CS_FlashAcsr::MarkDubbingStart(uint32_t type, uint32_t mode) {
    trace(csflash::kLvLife, false, " CS_FlashAcsr::MarkDubbingStart([I] type = 0x%x, [I] mode = 0x%x) IN\n", type, mode);
    // Both arguments are checked before the lock. The record has no payload: the type is kept only
    // through the choice of kind, and the mode is not stored.
    if (type > 3 || mode > 5) return invalid();
    // Types 2 and 3 share one kind, so a record cannot tell which of them was asked for.
    static const uint32_t kinds[4] = {MARK_AVCHD_DUBBING_START, MARK_M2PS_DUBBING_START, MARK_DCF_DUBBING_START,
                                      MARK_DCF_DUBBING_START};
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    csmark::Builder b(m_markBuf, sizeof m_markBuf);
    return Finish(WriteIdleOnly(b.Finish(kinds[type], m_aviFileModTimeInfo), kinds[type]));
}

uint32_t CS_FlashAcsr::MarkAvcHdContentRegDivideStart(
    uint32_t firstPlayListNo, uint32_t firstPlayListDuration, uint32_t firstMarkId, const T_LTM* pFirstContCreTime,
    uint32_t firstDuration, uint32_t secondPlayListNo, uint32_t secondPlayListDuration, uint32_t secondMarkId,
    const T_LTM* pSecondContCreTime, uint32_t secondDuration, uint64_t offsetDuration, uint8_t isSeamless,
    const uint32_t* mprDivideResultInfo, const uint8_t* pDubbingStartPoint) {
    trace(csflash::kLvLife, false, " CS_FlashAcsr::MarkAvcHdContentRegDivideStart(...) IN\n");
    if (pFirstContCreTime == nullptr || pSecondContCreTime == nullptr || mprDivideResultInfo == nullptr ||
        pDubbingStartPoint == nullptr) {
        return invalid();
    }
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    // Out of sequence the divide is refused without a wrong-idle record, so the operation that is
    // open stays as it is.
    if (m_curMarkType != MARK_AVCHD_CONTENT_DIVIDE_START) return Finish(INT_ERCD_SEQUENCE);
    csmark::Builder b(m_markBuf, sizeof m_markBuf);
    b.U32(firstPlayListNo).U32(firstPlayListDuration).U32(firstMarkId).Time(*pFirstContCreTime).U32(firstDuration);
    b.U32(secondPlayListNo).U32(secondPlayListDuration).U32(secondMarkId).Time(*pSecondContCreTime);
    b.U32(secondDuration).U64(offsetDuration).U8(isSeamless);
    // pDubbingStartPoint holds two blocks of 64 bytes and mprDivideResultInfo two words. The
    // record stores them in pairs, word 0, block 0, word 1, block 1, so the caller must supply 128
    // bytes. With the two 25-byte halves, the offset and the flag this adds up to 230.
    b.U32(mprDivideResultInfo[0]).Bytes(pDubbingStartPoint, 64).U32(mprDivideResultInfo[1]);
    b.Bytes(pDubbingStartPoint + 64, 64);
    return Finish(AppendOperation(b.Finish(MARK_AVCHD_CONTENT_REG_DIVIDE_START, m_aviFileModTimeInfo),
                                  MARK_AVCHD_CONTENT_REG_DIVIDE_START, kProcNone));
}

// Paths longer than a reader takes back are refused.
uint32_t CS_FlashAcsr::WritePathDivide(uint32_t kind, uint32_t divideKind, const char* first, const T_LTM* firstCre,
                                       uint32_t firstDuration, const char* second, const T_LTM* secondCre,
                                       uint32_t secondDuration, uint64_t offsetDuration, uint8_t isSeamless,
                                       const uint32_t* mpr, const uint8_t* dsp) {
    // Both paths are checked before the lock, each with the same bound that strnlen also uses as
    // its search limit.
    if (first == nullptr || second == nullptr || firstCre == nullptr || secondCre == nullptr || mpr == nullptr ||
        dsp == nullptr || strnlen(first, csmark::kMaxPathLength) >= csmark::kMaxPathLength ||
        strnlen(second, csmark::kMaxPathLength) >= csmark::kMaxPathLength) {
        return invalid();
    }
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    // divideKind is the start mark of the same family; a divide begun for one family cannot be
    // finished with the other's record.
    if (m_curMarkType != divideKind) return Finish(INT_ERCD_SEQUENCE);
    csmark::Builder b(m_markBuf, sizeof m_markBuf);
    // The first path and its fields come before the second path, so a reader needs the first
    // length to find the second one. ReadPathDivide walks the record in this order.
    b.Path(first).Time(*firstCre).U32(firstDuration).Path(second).Time(*secondCre).U32(secondDuration);
    b.U64(offsetDuration).U8(isSeamless).U32(mpr[0]).Bytes(dsp, 64).U32(mpr[1]).Bytes(dsp + 64, 64);
    return Finish(AppendOperation(b.Finish(kind, m_aviFileModTimeInfo), kind, kProcNone));
}

uint32_t CS_FlashAcsr::MarkM2psContentRegDivideStart(const char* pFirstAccessPath, const T_LTM* pFirstContCreTime,
                                                     uint32_t firstDuration, const char* pSecondAccessPath,
                                                     const T_LTM* pSecondContCreTime, uint32_t secondDuration,
                                                     uint64_t offsetDuration, uint8_t isSeamless,
                                                     const uint32_t* mprDivideResultInfo,
                                                     const uint8_t* pDubbingStartPoint) {
    trace(csflash::kLvLife, false, " CS_FlashAcsr::MarkM2psContentRegDivideStart(...) IN\n");
    return WritePathDivide(MARK_M2PS_CONTENT_REG_DIVIDE_START, MARK_M2PS_CONTENT_DIVIDE_START, pFirstAccessPath,
                           pFirstContCreTime, firstDuration, pSecondAccessPath, pSecondContCreTime, secondDuration,
                           offsetDuration, isSeamless, mprDivideResultInfo, pDubbingStartPoint);
}

uint32_t CS_FlashAcsr::MarkM2psAutoDivideContentRegDivideStart(
    const char* pFirstAccessPath, const T_LTM* pFirstContCreTime, uint32_t firstDuration,
    const char* pSecondAccessPath, const T_LTM* pSecondContCreTime, uint32_t secondDuration, uint64_t offsetDuration,
    uint8_t isSeamless, const uint32_t* mprDivideResultInfo, const uint8_t* pDubbingStartPoint) {
    trace(csflash::kLvLife, false, " CS_FlashAcsr::MarkM2psAutoDivideContentRegDivideStart(...) IN\n");
    return WritePathDivide(MARK_M2PS_AUTO_DIVIDE_CONTENT_REG_DIVIDE_START, MARK_M2PS_AUTO_DIVIDE_CONTENT_DIVIDE_START,
                           pFirstAccessPath, pFirstContCreTime, firstDuration, pSecondAccessPath, pSecondContCreTime,
                           secondDuration, offsetDuration, isSeamless, mprDivideResultInfo, pDubbingStartPoint);
}

uint32_t CS_FlashAcsr::GetAvcHdContentRegDivideStartMarkInfo(
    uint32_t* pFirstPlayListNo, uint32_t* pFirstPlayListDuration, uint32_t* pFirstMarkId, T_LTM* pFirstContCreTime,
    uint32_t* pFirstDuration, uint32_t* pSecondPlayListNo, uint32_t* pSecondPlayListDuration, uint32_t* pSecondMarkId,
    T_LTM* pSecondContCreTime, uint32_t* pSecondDuration, uint64_t* pOffsetDuration, uint8_t* pIsSeamless,
    uint32_t* mprDivideResultInfo, uint8_t* pDubbingStartPoint) {
    // The addresses are gathered in one array only to test them all; any null refuses the call
    // before the lock.
    const void* outs[] = {pFirstPlayListNo,  pFirstPlayListDuration,  pFirstMarkId,       pFirstContCreTime,
                          pFirstDuration,    pSecondPlayListNo,       pSecondPlayListDuration, pSecondMarkId,
                          pSecondContCreTime, pSecondDuration,        pOffsetDuration,    pIsSeamless,
                          mprDivideResultInfo, pDubbingStartPoint};
    for (const void* p : outs) {
        if (p == nullptr) return invalid();
    }
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    // Requires the divide start as mark 0 and this record as mark 1, both of their exact lengths,
    // and leaves mark 1 in the staging buffer.
    uint32_t rc = ReadTxPair(MARK_AVCHD_CONTENT_DIVIDE_START, 43, MARK_AVCHD_CONTENT_REG_DIVIDE_START, 230);
    if (rc == 0) {
        csmark::Reader r(m_markBuf, 230);
        *pFirstPlayListNo = r.U32();
        *pFirstPlayListDuration = r.U32();
        *pFirstMarkId = r.U32();
        *pFirstContCreTime = r.Time();
        *pFirstDuration = r.U32();
        *pSecondPlayListNo = r.U32();
        *pSecondPlayListDuration = r.U32();
        *pSecondMarkId = r.U32();
        *pSecondContCreTime = r.Time();
        *pSecondDuration = r.U32();
        *pOffsetDuration = r.U64();
        *pIsSeamless = r.U8() != 0 ? 1 : 0;
        // Fills two words and 128 bytes, so both arrays must be that large.
        mprDivideResultInfo[0] = r.U32();
        r.Bytes(pDubbingStartPoint, 64);
        mprDivideResultInfo[1] = r.U32();
        r.Bytes(pDubbingStartPoint + 64, 64);
        // The outputs above are written before this check; on an error their contents mean
        // nothing.
        if (!r.Ok()) rc = INT_ERCD_DATA_BROKEN;
    }
    return Finish(rc);
}

// Mark 0 the divide start, mark 1 the path divide record: both paths cut to their buffers
// and terminated.
uint32_t CS_FlashAcsr::ReadPathDivide(uint32_t divideKind, uint32_t divideLength, uint32_t kind, uint32_t firstMax,
                                      uint32_t secondMax, uint32_t* pFirstPathLength, char* pFirstAccessPath,
                                      T_LTM* pFirstContCreTime, uint32_t* pFirstDuration, uint32_t* pSecondPathLength,
                                      char* pSecondAccessPath, T_LTM* pSecondContCreTime, uint32_t* pSecondDuration,
                                      uint64_t* pOffsetDuration, uint8_t* pIsSeamless, uint32_t* mpr, uint8_t* dsp) {
    // A path buffer may be null only when its size is 0; the caller then still gets every other
    // field.
    if (pFirstPathLength == nullptr || (firstMax != 0 && pFirstAccessPath == nullptr) || pFirstContCreTime == nullptr ||
        pFirstDuration == nullptr || pSecondPathLength == nullptr || (secondMax != 0 && pSecondAccessPath == nullptr) ||
        pSecondContCreTime == nullptr || pSecondDuration == nullptr || pOffsetDuration == nullptr ||
        pIsSeamless == nullptr || mpr == nullptr || dsp == nullptr) {
        return invalid();
    }
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    uint32_t n = 0, k = 0, length = 0;
    m_pTransactionAcsr->GetMarkCount(&n);
    // Without a usable flash or with fewer than two marks there is no pair to read, and both cases
    // are reported as out of sequence.
    uint32_t rc = m_salvageInfo == SLVG_CANNOT || n < 2 ? INT_ERCD_SEQUENCE : CheckTxMark(0, divideKind, divideLength);
    // Length 0 switches the length check off, because the record grows with its two paths. It is
    // judged below from the stored path lengths.
    if (rc == 0) rc = CheckTxMark(1, kind, 0);
    if (rc == 0) rc = m_pTransactionAcsr->GetMark(1, &k, &length);
    // The length comes from the journal and is checked against the staging buffer before the read
    // fills that buffer.
    if (rc == 0 && length > kMarkBufSize) rc = INT_ERCD_DATA_BROKEN;
    if (rc == 0) rc = ReadMark(1, 0, length, m_markBuf);
    if (rc != 0) return Finish(rc);
    csmark::Reader r(m_markBuf, length);
    uint32_t f = length > 11 ? r.U32() : 0;
    // The first stored length must leave room for the fields behind it before it is used to skip.
    // The sum is made in 64 bits, so a length near the top of the 32-bit range cannot wrap into a
    // small one.
    if (length <= 11 || static_cast<uint64_t>(f) + 25 > length) return Finish(INT_ERCD_DATA_BROKEN);
    const uint8_t* firstPath = m_markBuf + 4;
    r.Skip(f);
    T_LTM firstCre = r.Time();
    uint32_t firstDuration = r.U32();
    uint32_t s = r.U32();
    // Now that both path lengths are known the record must have exactly their sum + 214 bytes.
    // Nothing is written to the caller before this holds.
    if (!r.Ok() || static_cast<uint64_t>(f) + s + 214 != length) return Finish(INT_ERCD_DATA_BROKEN);
    const uint8_t* secondPath = m_markBuf + r.Pos();
    r.Skip(s);
    // Copies no more than the buffer takes and puts the terminator over the last copied byte: a
    // stored length of 20 and a buffer of 8 give 7 characters and a NUL, and 8 as the reported
    // length. A buffer size of 0 copies nothing and reports 0.
    uint32_t copied = f < firstMax ? f : firstMax;
    *pFirstPathLength = copied;
    if (copied != 0) {
        std::memcpy(pFirstAccessPath, firstPath, copied);
        pFirstAccessPath[copied - 1] = '\0';
    }
    copied = s < secondMax ? s : secondMax;
    *pSecondPathLength = copied;
    if (copied != 0) {
        std::memcpy(pSecondAccessPath, secondPath, copied);
        pSecondAccessPath[copied - 1] = '\0';
    }
    *pFirstContCreTime = firstCre;
    *pFirstDuration = firstDuration;
    *pSecondContCreTime = r.Time();
    *pSecondDuration = r.U32();
    *pOffsetDuration = r.U64();
    *pIsSeamless = r.U8() != 0 ? 1 : 0;
    // The pairs are read back as WritePathDivide stored them; `mpr` needs room for two words and
    // `dsp` for 128 bytes.
    mpr[0] = r.U32();
    r.Bytes(dsp, 64);
    mpr[1] = r.U32();
    r.Bytes(dsp + 64, 64);
    return Finish(r.Ok() ? INT_ERCD_OK : INT_ERCD_DATA_BROKEN);
}

uint32_t CS_FlashAcsr::GetM2psContentRegDivideStartMarkInfo(
    uint32_t firstMaxPathLength, uint32_t secondMaxPathLength, uint32_t* pFirstPathLength, char* pFirstAccessPath,
    T_LTM* pFirstContCreTime, uint32_t* pFirstDuration, uint32_t* pSecondPathLength, char* pSecondAccessPath,
    T_LTM* pSecondContCreTime, uint32_t* pSecondDuration, uint64_t* pOffsetDuration, uint8_t* pIsSeamless,
    uint32_t* mprDivideResultInfo, uint8_t* pDubbingStartPoint) {
    return ReadPathDivide(MARK_M2PS_CONTENT_DIVIDE_START, 43, MARK_M2PS_CONTENT_REG_DIVIDE_START, firstMaxPathLength,
                          secondMaxPathLength, pFirstPathLength, pFirstAccessPath, pFirstContCreTime, pFirstDuration,
                          pSecondPathLength, pSecondAccessPath, pSecondContCreTime, pSecondDuration, pOffsetDuration,
                          pIsSeamless, mprDivideResultInfo, pDubbingStartPoint);
}

uint32_t CS_FlashAcsr::GetM2psAutoDivideContentRegDivideStartMarkInfo(
    uint32_t firstMaxPathLength, uint32_t secondMaxPathLength, uint32_t* pFirstPathLength, char* pFirstAccessPath,
    T_LTM* pFirstContCreTime, uint32_t* pFirstDuration, uint32_t* pSecondPathLength, char* pSecondAccessPath,
    T_LTM* pSecondContCreTime, uint32_t* pSecondDuration, uint64_t* pOffsetDuration, uint8_t* pIsSeamless,
    uint32_t* mprDivideResultInfo, uint8_t* pDubbingStartPoint) {
    // The start mark of this family carries an index as well, hence 47 where the plain one has 43.
    return ReadPathDivide(MARK_M2PS_AUTO_DIVIDE_CONTENT_DIVIDE_START, 47, MARK_M2PS_AUTO_DIVIDE_CONTENT_REG_DIVIDE_START,
                          firstMaxPathLength, secondMaxPathLength, pFirstPathLength, pFirstAccessPath,
                          pFirstContCreTime, pFirstDuration, pSecondPathLength, pSecondAccessPath, pSecondContCreTime,
                          pSecondDuration, pOffsetDuration, pIsSeamless, mprDivideResultInfo, pDubbingStartPoint);
}

// Before a content registration the journal is cut down when its file must move: the base
// record and, with two or more records after it, the newest of them.
uint32_t CS_FlashAcsr::CompactBeforeContentReg() {
    // Without a need to move nothing is done and the result is success, so callers can run this
    // before every registration.
    uint8_t move = 0;
    uint32_t rc = m_pTransactionAcsr->GetFileMoveInfo(&move);
    if (rc != 0 || move == 0) return rc;
    uint32_t baseKind = 0, baseLength = 0, n = 0;
    m_pTransactionAcsr->GetMarkCount(&n);
    // The base record goes to the front of the relocation buffer, where MoveJournal expects it.
    rc = CopyBaseMark(m_moveBuf, &baseKind, &baseLength);
    if (rc != 0) return rc;
    // With three marks, index 2 is kept and 0 and 1 are dropped. With one mark or none the count
    // passed is 0, so the index is not used, which also covers 0 - 1.
    const uint32_t newest = n - 1;
    return MoveJournal(baseLength, &newest, n >= 2 ? 1 : 0);
}

uint32_t CS_FlashAcsr::MarkAVIndexFileContentRegStart() {
    trace(csflash::kLvLife, false, " CS_FlashAcsr::MarkAVIndexFileContentRegStart() IN\n");
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    // A repeated call is harmless: it is traced, but it succeeds and writes no second record.
    if (m_curMarkType == MARK_AVINDEX_FILE_CONTENT_REG_START) {
        trace(kLvError, true, " CS_FlashAcsr DebugMsgPtr ERROR(Don't Care) = %s : 0x%x(Line : %ld)\n",
              IntErCdToStr(INT_ERCD_SEQUENCE), INT_ERCD_SEQUENCE, 1L);
        return Finish(INT_ERCD_OK);
    }
    uint32_t rc = INT_ERCD_OK;
    // Tells in the error trace which stage failed; it has no effect on what is done.
    long step = 0;
    // The registration starts from idle or follows the backup of the one before it, so start and
    // backup can alternate without an idle record in between. Any other state makes the journal
    // wrong idle, and the error code returned skips both blocks below.
    if (!IsIdleMark(m_curMarkType) && m_curMarkType != MARK_AVINDEX_FILE_CONTENT_REG_BACKUP_START) {
        rc = WriteWrongIdleMark();
        step = 2;
    }
    if (rc == 0) {
        // The compaction comes before the append; otherwise the new record would itself be the
        // newest one and take the place of the mark that is to be kept.
        rc = CompactBeforeContentReg();
        step = 3;
    }
    if (rc == 0) {
        csmark::Builder b(m_markBuf, sizeof m_markBuf);
        rc = AppendOperation(b.Finish(MARK_AVINDEX_FILE_CONTENT_REG_START, m_aviFileModTimeInfo),
                             MARK_AVINDEX_FILE_CONTENT_REG_START, kProcNone);
        step = 4;
    }
    if (rc != 0) {
        trace(kLvError, true, " CS_FlashAcsr DebugMsgPtr ERROR = %s : 0x%x(Line : %ld)\n", IntErCdToStr(rc), rc, step);
    }
    return Finish(rc);
}

// ---- operation marks of the index file's own operations ------------------------------------

// The record built in the staging buffer is appended when the state allows; otherwise
// nothing is written (no wrong idle).
uint32_t CS_FlashAcsr::AppendIf(bool ok, uint32_t kind, uint32_t length) {
    // On a refusal the staging buffer has been overwritten, but the journal, the current kind and
    // the process tables are unchanged.
    return ok ? AppendOperation(length, kind, kProcNone) : INT_ERCD_SEQUENCE;
}
uint32_t CS_FlashAcsr::WritePlainIf(bool ok, uint32_t kind) {
    // The record is built before the state is judged; a payload is not possible here.
    csmark::Builder b(m_markBuf, sizeof m_markBuf);
    return AppendIf(ok, kind, b.Finish(kind, m_aviFileModTimeInfo));
}

namespace {
// Both ends belong to the range.
bool in_range(uint32_t k, uint32_t lo, uint32_t hi) { return k >= lo && k <= hi; }
}  // namespace

uint32_t CS_FlashAcsr::MarkDubbingBackupStart(bool lastFlag, uint32_t contType) {
    trace(csflash::kLvLife, false, " CS_FlashAcsr::MarkDubbingBackupStart([I] lastFlag = %s [0x%x], [I] contType = 0x%x) IN\n",
          lastFlag ? "true" : "false", lastFlag ? 1u : 0u, contType);
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    csmark::Builder b(m_markBuf, sizeof m_markBuf);
    // A flag and a word, 5 bytes, make a 40-byte record. MarkDubbingBackupEnd reads the flag back
    // to choose how the step ends, and ReadDubbingBackup returns both values.
    b.U8(lastFlag ? 1 : 0).U32(contType);
    uint32_t length = b.Finish(MARK_DUBBING_BACKUP_START, m_aviFileModTimeInfo);
    // Only directly after one of the kinds 0x7200 to 0x7202; the backup belongs to the
    // registration just made.
    return Finish(AppendIf(in_range(m_curMarkType, 0x7200, 0x7202), MARK_DUBBING_BACKUP_START, length));
}

uint32_t CS_FlashAcsr::MarkDubbingContentRegisterStart(uint32_t type, uint32_t mode) {
    trace(csflash::kLvLife, false, " CS_FlashAcsr::MarkDubbingContentRegisterStart([I] type = 0x%x, [I] mode = 0x%x) IN\n",
          type, mode);
    if (type > 3 || mode > 5) return invalid();
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    // Types 2 and 3 lead to the same kind, as in MarkDubbingStart.
    uint32_t kind = type == 0 ? MARK_AVCHD_DUBBING_CONTENT_REGISTER_START
                    : type == 1 ? MARK_M2PS_DUBBING_CONTENT_REGISTER_START
                                : MARK_DCF_DUBBING_CONTENT_REGISTER_START;
    // The first step follows a dubbing start, each later one the content-dubbing idle record that
    // closed the step before. That is why a dubbing of several items needs no return to normal
    // idle between them.
    bool ok = m_curMarkType == MARK_CONTENT_DUBBING_IDLE || in_range(m_curMarkType, 0x7100, 0x7102);
    return Finish(WritePlainIf(ok, kind));
}

uint32_t CS_FlashAcsr::MarkInconsistencyRegisterStart(uint32_t type) {
    trace(csflash::kLvLife, false, " CS_FlashAcsr::MarkInconsistencyRegisterStart([I] type = 0x%x) IN\n", type);
    if (type > 2) return invalid();
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    // Adds the type to the first kind, so the three repair kinds must keep consecutive values in
    // the order of the types 0, 1, 2.
    return Finish(WritePlainIf(true, MARK_AVCHD_INCONSISTENCY_REPAIR_START + type));
}
uint32_t CS_FlashAcsr::MarkInconsistencyRegRemoveStart(uint32_t type) {
    trace(csflash::kLvLife, false, " CS_FlashAcsr::MarkInconsistencyRegRemoveStart([I] type = 0x%x) IN\n", type);
    if (type > 2) return invalid();
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    return Finish(WritePlainIf(true, MARK_AVCHD_INCONSISTENCY_REPAIR_START + type));
}

// An unknown rescue type or format mode is found under the lock: the caller gets the
// internal code, the print names the bad argument.
uint32_t CS_FlashAcsr::MarkAVIndexFileRescueStart(uint32_t rescueType) {
    trace(csflash::kLvLife, false, " CS_FlashAcsr::MarkAVIndexFileRescueStart([I] rescueType = %s : 0x%x) IN\n",
          AviRescueTypeToStr(rescueType), rescueType);
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    // Types count from 1, so 0 is refused too.
    if (rescueType < 1 || rescueType > 3) return Finish(INT_ERCD_INVALID_PARAM);
    // Type 1 is the first rescue kind and type 3 the one two above it; the three kinds must stay
    // consecutive. The state is not checked: a rescue may start at any time.
    return Finish(WritePlainIf(true, MARK_AVINDEX_FILE_ORG_RESCUE_START + rescueType - 1));
}
uint32_t CS_FlashAcsr::MarkAVIndexFileRescueBackupStart() {
    trace(csflash::kLvLife, false, " CS_FlashAcsr::MarkAVIndexFileRescueBackupStart() IN\n");
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    // Of the three rescues only the size-full one is followed by this backup mark.
    return Finish(WritePlainIf(m_curMarkType == MARK_AVINDEX_FILE_SIZE_FULL_RESCUE_START,
                               MARK_AVINDEX_FILE_RESCUE_BACKUP_START));
}
uint32_t CS_FlashAcsr::MarkAVIndexFileTouchStart() {
    trace(csflash::kLvLife, false, " CS_FlashAcsr::MarkAVIndexFileTouchStart() IN\n");
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    uint32_t k = m_curMarkType;
    // Allowed from idle, from the kinds 0x4100 to 0x4102 and after the rescue backup start.
    bool ok = IsIdleMark(k) || in_range(k, 0x4100, 0x4102) || k == MARK_AVINDEX_FILE_RESCUE_BACKUP_START;
    return Finish(WritePlainIf(ok, MARK_AVINDEX_FILE_TOUCH_START));
}
uint32_t CS_FlashAcsr::MarkAVIndexFileRestoreBackupStart() {
    trace(csflash::kLvLife, false, " CS_FlashAcsr::MarkAVIndexFileRestoreBackupStart() IN\n");
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    // The backup of a restore is recorded with the rescue's backup kind. MarkAVIndexFileRestoreEnd
    // therefore waits for that kind, and MarkAVIndexFileRescueEnd accepts it too.
    return Finish(WritePlainIf(m_curMarkType == MARK_AVINDEX_FILE_TOUCH_START, MARK_AVINDEX_FILE_RESCUE_BACKUP_START));
}
uint32_t CS_FlashAcsr::MarkAVIndexFileAvcHdFormatStart() {
    trace(csflash::kLvLife, false, " CS_FlashAcsr::MarkAVIndexFileAvcHdFormatStart() IN\n");
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    // Second link of a fixed chain, each link testing the one before: MarkFormatStart with the
    // AVCHD mode, this mark, MarkAVIndexFileFormatBackupStart, MarkFormatEnd.
    return Finish(WritePlainIf(m_curMarkType == MARK_FORMAT_AVCHD_START, MARK_AVINDEX_FILE_AVCHD_FORMAT_START));
}

// A format drops whatever operation was under way: the journal becomes its base record and
// the format record.
uint32_t CS_FlashAcsr::MarkFormatStart(uint32_t formatMode) {
    trace(csflash::kLvLife, false, " CS_FlashAcsr::MarkFormatStart([I] formatMode = %s : 0x%x) IN\n",
          FmtModeToStr(formatMode), formatMode);
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    // The table is indexed by formatMode, so the order of its entries is part of the interface.
    static const uint32_t kinds[4] = {MARK_FORMAT_FULL_START, MARK_FORMAT_QUICK_START, MARK_FORMAT_AVCHD_START,
                                      MARK_FORMAT_AVINDEX_START};
    if (formatMode > 3) return Finish(INT_ERCD_INVALID_PARAM);
    uint32_t kind = kinds[formatMode];
    // On a base record there is nothing to drop, and the format mark is simply appended.
    if (IsBaseMark(m_curMarkType)) return Finish(WritePlainIf(true, kind));
    // An open operation is dropped by rewriting the journal. Count 0 without a stored count means
    // the new record has no payload. The current kind changes only when the rewrite succeeded.
    uint32_t rc = RewriteBaseAndRecord(kind, 0, nullptr, false);
    if (rc == 0) m_curMarkType = kind;
    return Finish(rc);
}

uint32_t CS_FlashAcsr::MarkAvcHdContentRegReleaseStart() {
    trace(csflash::kLvLife, false, " CS_FlashAcsr::MarkAvcHdContentRegReleaseStart() IN\n");
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    return Finish(WritePlainIf(m_curMarkType == MARK_AVCHD_CONTENT_DELETE_START, MARK_AVCHD_CONTENT_REG_RELEASE_START));
}
uint32_t CS_FlashAcsr::MarkAvcHdContentRegReleaseStart(uint32_t playListNo, uint32_t playListDuration,
                                                       uint32_t markCount) {
    trace(csflash::kLvLife, false,
          " CS_FlashAcsr::MarkAvcHdContentRegReleaseStart([I] playListNo = %ld, [I] playListDuration = %ld, [I] "
          "markCount = %ld) IN\n",
          static_cast<long>(playListNo), static_cast<long>(playListDuration), static_cast<long>(markCount));
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    csmark::Builder b(m_markBuf, sizeof m_markBuf);
    // Three words, a 47-byte record; GetAvcHdContentRegReleaseStartMarkInfo asks for this length
    // behind a 43-byte delete start.
    b.U32(playListNo).U32(playListDuration).U32(markCount);
    uint32_t length = b.Finish(MARK_AVCHD_CONTENT_REG_RELEASE_START, m_aviFileModTimeInfo);
    return Finish(AppendIf(m_curMarkType == MARK_AVCHD_CONTENT_DELETE_START, MARK_AVCHD_CONTENT_REG_RELEASE_START,
                           length));
}
uint32_t CS_FlashAcsr::MarkM2psContentRegReleaseStart() {
    trace(csflash::kLvLife, false, " CS_FlashAcsr::MarkM2psContentRegReleaseStart() IN\n");
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    // A release is accepted only right after the delete start of its own family; otherwise nothing
    // is written and the open operation stays.
    return Finish(WritePlainIf(m_curMarkType == MARK_M2PS_CONTENT_DELETE_START, MARK_M2PS_CONTENT_REG_RELEASE_START));
}
uint32_t CS_FlashAcsr::MarkM2psAutoDivideContentRegReleaseStart() {
    trace(csflash::kLvLife, false, " CS_FlashAcsr::MarkM2psAutoDivideContentRegReleaseStart() IN\n");
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    return Finish(WritePlainIf(m_curMarkType == MARK_M2PS_AUTO_DIVIDE_CONTENT_DELETE_START,
                               MARK_M2PS_AUTO_DIVIDE_CONTENT_REG_RELEASE_START));
}
uint32_t CS_FlashAcsr::MarkM2psContentRegDivideReleaseStart() {
    trace(csflash::kLvLife, false, " CS_FlashAcsr::MarkM2psContentRegDivideReleaseStart() IN\n");
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    // Follows the divide start itself, in the place where the divide registration would otherwise
    // stand.
    return Finish(WritePlainIf(m_curMarkType == MARK_M2PS_CONTENT_DIVIDE_START,
                               MARK_M2PS_CONTENT_REG_DIVIDE_RELEASE_START));
}
uint32_t CS_FlashAcsr::MarkM2psAutoDivideContentRegDivideReleaseStart() {
    trace(csflash::kLvLife, false, " CS_FlashAcsr::MarkM2psAutoDivideContentRegDivideReleaseStart() IN\n");
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    return Finish(WritePlainIf(m_curMarkType == MARK_M2PS_AUTO_DIVIDE_CONTENT_DIVIDE_START,
                               MARK_M2PS_AUTO_DIVIDE_CONTENT_REG_DIVIDE_RELEASE_START));
}
uint32_t CS_FlashAcsr::MarkM2psAutoDivideContentRegSimpleDivideStart(uint32_t index) {
    trace(csflash::kLvLife, false, " CS_FlashAcsr::MarkM2psAutoDivideContentRegSimpleDivideStart([I] index = %ld) IN\n",
          static_cast<long>(index));
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    csmark::Builder b(m_markBuf, sizeof m_markBuf);
    b.U32(index);
    uint32_t length = b.Finish(MARK_M2PS_AUTO_DIVIDE_CONTENT_REG_SIMPLE_DIVIDE_START, m_aviFileModTimeInfo);
    // After the auto-divide start this is the short form of the divide registration: an index
    // only, with no paths or times. The reader checks for the resulting 39 bytes.
    return Finish(AppendIf(m_curMarkType == MARK_M2PS_AUTO_DIVIDE_CONTENT_DIVIDE_START,
                           MARK_M2PS_AUTO_DIVIDE_CONTENT_REG_SIMPLE_DIVIDE_START, length));
}

uint32_t CS_FlashAcsr::MarkM2psAutoDivideContentRegisterStart(uint32_t recProcType) {
    trace(csflash::kLvLife, false, " CS_FlashAcsr::MarkM2psAutoDivideContentRegisterStart([I] recProcType = 0x%x) IN\n",
          recProcType);
    if (recProcType > 1) return invalid();
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    // The argument is already limited to 0 and 1, so `proc` equals it.
    uint32_t proc = recProcType == 0 ? 0 : 1, last = 0, length = 0;
    uint32_t rc = ReadProcMark(proc, 0xffff, &last, &length, nullptr);
    if (rc != 0) return Finish(rc);
    // At least one recorded piece must be the newest mark of the process. How many there are does
    // not matter here, whereas MarkM2psContentRegisterStart accepts one at most.
    if (last != MARK_M2PS_AUTO_DIVIDE_CONTENT_RECORDED) return Finish(INT_ERCD_SEQUENCE);
    csmark::Builder b(m_markBuf, sizeof m_markBuf);
    b.U32(proc);
    return Finish(AppendOperation(b.Finish(MARK_M2PS_AUTO_DIVIDE_CONTENT_REGISTER_START, m_aviFileModTimeInfo),
                                  MARK_M2PS_AUTO_DIVIDE_CONTENT_REGISTER_START, proc));
}

uint32_t CS_FlashAcsr::MarkAVIndexFileContentRegBackupStart() {
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    uint32_t rc = INT_ERCD_SEQUENCE;
    long step = 1;
    // Only an open content registration can go over to its backup. Any other state keeps the
    // sequence error set above and skips the compaction as well.
    if (m_curMarkType == MARK_AVINDEX_FILE_CONTENT_REG_START) {
        // The journal may have to move here too, since registration and backup can follow each
        // other without a base write. The compaction runs before the new record is appended.
        rc = CompactBeforeContentReg();
        step = 2;
        if (rc == 0) {
            rc = WritePlainIf(true, MARK_AVINDEX_FILE_CONTENT_REG_BACKUP_START);
            step = 3;
        }
    }
    if (rc != 0) {
        trace(kLvError, true, " CS_FlashAcsr DebugMsgPtr ERROR = %s : 0x%x(Line : %ld)\n", IntErCdToStr(rc), rc, step);
    }
    return Finish(rc);
}

// ---- readers of the interrupted delete ------------------------------------------------------

// Mark 0 of the transaction, of the kind asked for and at most maxLength bytes, read whole
// into the staging buffer.
uint32_t CS_FlashAcsr::ReadFirstMark(uint32_t kind, uint32_t maxLength, uint32_t* length) {
    if (m_salvageInfo == SLVG_CANNOT) return INT_ERCD_SEQUENCE;
    uint32_t n = 0, k = 0;
    m_pTransactionAcsr->GetMarkCount(&n);
    if (n == 0) return INT_ERCD_SEQUENCE;
    uint32_t rc = m_pTransactionAcsr->GetMark(0, &k, length);
    if (rc != 0) return rc;
    // Another kind means that no such operation was interrupted, which is a question of state; a
    // wrong length of the right kind is damage. The two get different codes.
    if (k != kind) return INT_ERCD_SEQUENCE;
    // maxLength is also what protects the staging buffer from a longer record, so a caller must
    // not pass more than that buffer holds. The lower bound makes sure the closing part is there.
    if (*length > maxLength || *length < csmark::kPlainRecord) return INT_ERCD_DATA_BROKEN;
    return ReadMark(0, 0, *length, m_markBuf);
}

uint32_t CS_FlashAcsr::ReadDeleteList(uint32_t kind, uint32_t maxCount, uint32_t* pCount, EntryId* pEntryIdList) {
    if (pCount == nullptr || (maxCount != 0 && pEntryIdList == nullptr)) return invalid();
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    uint32_t length = 0;
    // 839 is a list of 100 entries: 100 * 8 + 39.
    uint32_t rc = ReadFirstMark(kind, 839, &length);
    if (rc == 0) {
        csmark::Reader r(m_markBuf, length);
        // The caller is told how many ids it gets, not how many are stored: 30 stored and room for
        // 10 give 10.
        uint32_t n = r.U32();
        *pCount = n < maxCount ? n : maxCount;
        // The record must have exactly the size its count calls for, for instance 55 bytes with 2
        // entries. The 64-bit product keeps a damaged count from wrapping into a match. The count
        // has been handed out by then, so it is only valid with a good result.
        if (length < 12 || length != 8 * static_cast<uint64_t>(n) + 39) {
            rc = INT_ERCD_DATA_BROKEN;
        } else {
            for (uint32_t i = 0; i < *pCount; ++i) {
                pEntryIdList[i].w0 = r.U32();
                pEntryIdList[i].w1 = r.U32();
            }
        }
    }
    return Finish(rc);
}

// Used for the divide starts as well as the deletes, because both store a single entry id in 43
// bytes.
uint32_t CS_FlashAcsr::ReadDeleteEntry(uint32_t kind, EntryId* pEntryId) {
    if (pEntryId == nullptr) return invalid();
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    uint32_t length = 0;
    uint32_t rc = ReadFirstMark(kind, 43, &length);
    // ReadFirstMark checks the upper limit only; here the length must be exact.
    if (rc == 0 && length != 43) rc = INT_ERCD_DATA_BROKEN;
    if (rc == 0) {
        csmark::Reader r(m_markBuf, length);
        pEntryId->w0 = r.U32();
        pEntryId->w1 = r.U32();
    }
    return Finish(rc);
}

uint32_t CS_FlashAcsr::GetDcfContentDeleteStartMarkInfo(uint32_t maxCount, uint32_t* pCount, EntryId* pEntryIdList) {
    return ReadDeleteList(MARK_DCF_CONTENT_DELETE_START, maxCount, pCount, pEntryIdList);
}
uint32_t CS_FlashAcsr::GetM2psContentDeleteStartMarkInfo(uint32_t maxCount, uint32_t* pCount, EntryId* pEntryIdList) {
    return ReadDeleteList(MARK_M2PS_CONTENT_DELETE_START, maxCount, pCount, pEntryIdList);
}
uint32_t CS_FlashAcsr::GetAvcHdContentDeleteStartMarkInfo(EntryId* pEntryId) {
    return ReadDeleteEntry(MARK_AVCHD_CONTENT_DELETE_START, pEntryId);
}
uint32_t CS_FlashAcsr::GetM2psAutoDivideContentDeleteStartMarkInfo(EntryId* pEntryId) {
    return ReadDeleteEntry(MARK_M2PS_AUTO_DIVIDE_CONTENT_DELETE_START, pEntryId);
}

uint32_t CS_FlashAcsr::GetAvcHdContentDivideStartMarkInfo(EntryId* pEntryId) {
    return ReadDeleteEntry(MARK_AVCHD_CONTENT_DIVIDE_START, pEntryId);
}
uint32_t CS_FlashAcsr::GetM2psContentDivideStartMarkInfo(EntryId* pEntryId) {
    return ReadDeleteEntry(MARK_M2PS_CONTENT_DIVIDE_START, pEntryId);
}

// ---- readers of the other interrupted operations --------------------------------------------

// Mark `index` of the transaction must be of `kind` and, when `length` is not 0, of that
// length.
uint32_t CS_FlashAcsr::CheckTxMark(uint32_t index, uint32_t kind, uint32_t length) {
    // Looks at the journal's directory data only and reads no payload. No such mark or another
    // kind is out of sequence; the right kind with the wrong length is broken data.
    uint32_t n = 0, k = 0, l = 0;
    m_pTransactionAcsr->GetMarkCount(&n);
    if (index >= n) return INT_ERCD_SEQUENCE;
    uint32_t rc = m_pTransactionAcsr->GetMark(index, &k, &l);
    if (rc != 0) return rc;
    if (k != kind) return INT_ERCD_SEQUENCE;
    if (length != 0 && l != length) return INT_ERCD_DATA_BROKEN;
    return INT_ERCD_OK;
}

// Marks 0 and 1 of the transaction as a pair; mark 1 read into the staging buffer.
uint32_t CS_FlashAcsr::ReadTxPair(uint32_t firstKind, uint32_t firstLength, uint32_t kind, uint32_t length) {
    if (m_salvageInfo == SLVG_CANNOT) return INT_ERCD_SEQUENCE;
    uint32_t n = 0;
    m_pTransactionAcsr->GetMarkCount(&n);
    if (n < 2) return INT_ERCD_SEQUENCE;
    // Mark 0 is checked but not read: it proves that mark 1 belongs to the operation asked for.
    // `length` must not be 0 here, since it is also the number of bytes read.
    uint32_t rc = CheckTxMark(0, firstKind, firstLength);
    if (rc == 0) rc = CheckTxMark(1, kind, length);
    if (rc == 0) rc = ReadMark(1, 0, length, m_markBuf);
    return rc;
}

uint32_t CS_FlashAcsr::GetM2psAutoDivideContentDivideStartMarkInfo(EntryId* pEntryId, uint32_t* p_index) {
    if (pEntryId == nullptr || p_index == nullptr) return invalid();
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    uint32_t length = 0;
    uint32_t rc = ReadFirstMark(MARK_M2PS_AUTO_DIVIDE_CONTENT_DIVIDE_START, 47, &length);
    // The start record must be whole, entry id and index, before either is handed out.
    if (rc == 0 && length != 47) rc = INT_ERCD_DATA_BROKEN;
    if (rc == 0) {
        csmark::Reader r(m_markBuf, length);
        pEntryId->w0 = r.U32();
        pEntryId->w1 = r.U32();
        *p_index = r.U32();
    }
    return Finish(rc);
}

uint32_t CS_FlashAcsr::GetM2psAutoDivideContentRegSimpleDivideStartMarkInfo(uint32_t* p_index) {
    if (p_index == nullptr) return invalid();
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    uint32_t rc = ReadTxPair(MARK_M2PS_AUTO_DIVIDE_CONTENT_DIVIDE_START, 47,
                             MARK_M2PS_AUTO_DIVIDE_CONTENT_REG_SIMPLE_DIVIDE_START, 39);
    // The index is the first word of mark 1, so a temporary reader is enough. On an error the
    // output is left alone.
    if (rc == 0) *p_index = csmark::Reader(m_markBuf, 39).U32();
    return Finish(rc);
}

uint32_t CS_FlashAcsr::GetAvcHdContentRegReleaseStartMarkInfo(uint32_t* pPlayListNo, uint32_t* pPlayListDuration,
                                                              uint32_t* pMarkCount) {
    if (pPlayListNo == nullptr || pPlayListDuration == nullptr || pMarkCount == nullptr) return invalid();
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    // The delete start has to be there as mark 0, so the values are known to belong to an
    // interrupted delete.
    uint32_t rc = ReadTxPair(MARK_AVCHD_CONTENT_DELETE_START, 43, MARK_AVCHD_CONTENT_REG_RELEASE_START, 47);
    if (rc == 0) {
        csmark::Reader r(m_markBuf, 47);
        *pPlayListNo = r.U32();
        *pPlayListDuration = r.U32();
        *pMarkCount = r.U32();
    }
    return Finish(rc);
}

// The dubbing backup start `back` marks before the newest, while the current kind is
// `curKind`.
uint32_t CS_FlashAcsr::ReadDubbingBackup(uint32_t curKind, uint32_t back, uint8_t* pLastFlag, uint32_t* pContType) {
    // The current kind tells which of the two callers may ask, and so how far back the record
    // lies.
    if (m_salvageInfo == SLVG_CANNOT || m_curMarkType != curKind) return INT_ERCD_SEQUENCE;
    uint32_t n = 0;
    m_pTransactionAcsr->GetMarkCount(&n);
    if (n < back + 1) return INT_ERCD_INVALID_PARAM;  // no such position: an internal fault
    // With 5 marks and `back` 1 this is index 3, the mark before the newest. The check above
    // ensures the subtraction does not wrap.
    uint32_t index = n - 1 - back;
    uint32_t rc = CheckTxMark(index, MARK_DUBBING_BACKUP_START, 40);
    if (rc == 0) rc = ReadMark(index, 0, 40, m_markBuf);
    if (rc != 0) return rc;
    csmark::Reader r(m_markBuf, 40);
    uint8_t flag = r.U8();
    uint32_t type = r.U32();
    // The flag is optional for the caller, the type is not. Both are given out only after the
    // length and kind have been checked.
    if (pLastFlag != nullptr) *pLastFlag = flag != 0 ? 1 : 0;
    *pContType = type;
    return INT_ERCD_OK;
}

uint32_t CS_FlashAcsr::GetDubbingBackupStartMarkInfo(uint8_t* pLastFlag, uint32_t* pContType) {
    if (pLastFlag == nullptr || pContType == nullptr) return invalid();
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    return Finish(ReadDubbingBackup(MARK_DUBBING_BACKUP_START, 0, pLastFlag, pContType));
}
uint32_t CS_FlashAcsr::GetContentDubbingIdleMarkInfo(uint32_t* pContType) {
    if (pContType == nullptr) return invalid();
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    // A content-dubbing idle record does not store the content type. It is taken from the backup
    // start directly in front of it, hence 1 mark back.
    return Finish(ReadDubbingBackup(MARK_CONTENT_DUBBING_IDLE, 1, nullptr, pContType));
}

// Entry `index` of a process list, of `kind` and (when not 0) `length`, read whole into the
// staging buffer.
uint32_t CS_FlashAcsr::ReadProcEntry(uint32_t procType, uint32_t index, uint32_t kind, uint32_t length) {
    // Unlike the transaction readers this goes by the process's own list, so marks of other
    // processes lying in between do not shift the index.
    if (m_salvageInfo == SLVG_CANNOT) return INT_ERCD_SEQUENCE;
    uint32_t n = 0, k = 0, l = 0;
    uint32_t rc = ProcCount(procType, &n);
    if (rc != 0) return rc;
    if (index >= n) return INT_ERCD_SEQUENCE;
    rc = ReadProcMark(procType, index, &k, &l, m_markBuf);
    if (rc != 0) return rc;
    if (k != kind) return INT_ERCD_SEQUENCE;
    if (length != 0 && l != length) return INT_ERCD_DATA_BROKEN;
    return INT_ERCD_OK;
}

uint32_t CS_FlashAcsr::GetDcfContentRecStartMarkInfo(uint32_t* pWidth, uint32_t* pHeight, T_LTM* pContCreTime,
                                                     T_LTM* pContModTime) {
    if (pWidth == nullptr || pHeight == nullptr || pContCreTime == nullptr || pContModTime == nullptr) return invalid();
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    // A still recording begins its process list, so entry 0 is the one that has the size and
    // times.
    uint32_t rc = ReadProcEntry(PROC_STILL, 0, MARK_DCF_CONTENT_REC_START, 65);
    if (rc == 0) {
        csmark::Reader r(m_markBuf, 65);
        *pWidth = r.U32();
        *pHeight = r.U32();
        *pContCreTime = r.Time();
        *pContModTime = r.Time();
        if (!r.Ok()) rc = INT_ERCD_DATA_BROKEN;
    }
    return Finish(rc);
}

// The path is cut to the caller's buffer and stays terminated.
uint32_t CS_FlashAcsr::GetDcfContentRegisterStartMarkInfo(uint32_t maxPathLength, uint32_t* pPathLength,
                                                          char* pAccessPath) {
    if (pPathLength == nullptr || (maxPathLength != 0 && pAccessPath == nullptr)) return invalid();
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    uint32_t n = 0;
    uint32_t rc = m_salvageInfo == SLVG_CANNOT ? INT_ERCD_SEQUENCE : ProcCount(PROC_STILL, &n);
    // Two entries are needed, the recording start and the registration behind it. The first is
    // checked before the second is read, so the staging buffer ends up holding the registration.
    if (rc == 0 && n < 2) rc = INT_ERCD_SEQUENCE;
    if (rc == 0) rc = ReadProcEntry(PROC_STILL, 0, MARK_DCF_CONTENT_REC_START, 65);
    if (rc == 0) rc = ReadProcEntry(PROC_STILL, 1, MARK_DCF_CONTENT_REGISTER_START, 0);
    if (rc == 0) {
        uint32_t kind = 0, length = 0;
        // Asks again only for the length, which ReadProcEntry does not return. No buffer is
        // passed, so the record read before stays in the staging buffer.
        rc = ReadProcMark(PROC_STILL, 1, &kind, &length, nullptr);
        if (rc == 0 && length < 12) rc = INT_ERCD_DATA_BROKEN;
        if (rc == 0) {
            uint32_t stored = csmark::GetBE32(m_markBuf);
            uint32_t copied = stored < maxPathLength ? stored : maxPathLength;
            *pPathLength = copied;
            // The stored path length + 43 must be the record length: 4 for the length word, 4 for
            // the process, 35 for the closing part. The sum is in 64 bits, and the copy is made
            // only when it fits.
            if (static_cast<uint64_t>(stored) + 43 != length) {
                rc = INT_ERCD_DATA_BROKEN;
            } else if (copied != 0) {
                std::memcpy(pAccessPath, m_markBuf + 4, copied);
                pAccessPath[copied - 1] = '\0';
            }
        }
    }
    return Finish(rc);
}

// `words` lists the eight outputs in the order of the record, so one loop can check and fill them.
// Both wrappers must build their array in exactly that order, the one WriteRecStart writes.
uint32_t CS_FlashAcsr::ReadRecStart(uint32_t kind, uint32_t recProcType, uint32_t* const words[8],
                                    uint8_t* pXvyccEnable) {
    for (int i = 0; i < 8; ++i) {
        if (words[i] == nullptr) return invalid();
    }
    if (pXvyccEnable == nullptr || recProcType > 1) return invalid();
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    uint32_t rc = ReadProcEntry(recProcType == 0 ? PROC_MOVIE1 : PROC_MOVIE2, 0, kind, 72);
    if (rc == 0) {
        csmark::Reader r(m_markBuf, 72);
        for (int i = 0; i < 8; ++i) *words[i] = r.U32();
        *pXvyccEnable = r.U8() != 0 ? 1 : 0;
    }
    return Finish(rc);
}

uint32_t CS_FlashAcsr::GetM2psContentRecStartMarkInfo(uint32_t recProcType, uint32_t* pTvSystem,
                                                      uint32_t* pDefinitionInfo, uint32_t* pQuality,
                                                      uint32_t* pAudioType, uint32_t* pAudioChannel,
                                                      uint32_t* pAspectInfo, uint32_t* pInterlaceType,
                                                      uint32_t* pFrameRate, uint8_t* pXvyccEnable) {
    uint32_t* const words[8] = {pTvSystem,   pDefinitionInfo, pQuality,       pAudioType,
                                pAudioChannel, pAspectInfo,   pInterlaceType, pFrameRate};
    return ReadRecStart(MARK_M2PS_CONTENT_REC_START, recProcType, words, pXvyccEnable);
}
uint32_t CS_FlashAcsr::GetAvcHdContentRecStartMarkInfo(uint32_t recProcType, uint32_t* pTvSystem,
                                                       uint32_t* pDefinitionInfo, uint32_t* pQuality,
                                                       uint32_t* pAudioType, uint32_t* pAudioChannel,
                                                       uint32_t* pAspectInfo, uint32_t* pInterlaceType,
                                                       uint32_t* pFrameRate, uint8_t* pXvyccEnable) {
    uint32_t* const words[8] = {pTvSystem,   pDefinitionInfo, pQuality,       pAudioType,
                                pAudioChannel, pAspectInfo,   pInterlaceType, pFrameRate};
    return ReadRecStart(MARK_AVCHD_CONTENT_REC_START, recProcType, words, pXvyccEnable);
}

uint32_t CS_FlashAcsr::GetM2psAutoDivideContentRecordedMarkCount(uint32_t recProcType, uint32_t* pCount) {
    if (pCount == nullptr || recProcType > 1) return invalid();
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    uint32_t proc = recProcType == 0 ? PROC_MOVIE1 : PROC_MOVIE2;
    uint32_t rc = ReadProcEntry(proc, 0, MARK_M2PS_CONTENT_REC_START, 72);
    uint32_t n = 0, count = 0;
    if (rc == 0) rc = ProcCount(proc, &n);
    // Counts the unbroken run of recorded pieces after the recording start; the first other kind
    // ends it. For start, recorded, recorded, register the answer is 2, and for a start alone it
    // is 0.
    for (uint32_t i = 1; rc == 0 && i < n; ++i) {
        uint32_t kind = 0, length = 0;
        rc = ReadProcMark(proc, i, &kind, &length, nullptr);
        if (rc != 0 || kind != MARK_M2PS_AUTO_DIVIDE_CONTENT_RECORDED) break;
        ++count;
    }
    // The caller's count is written only when every read succeeded.
    if (rc == 0) *pCount = count;
    return Finish(rc);
}

// ---- registrations of the recording processes ------------------------------------------------

// Entry 0 of the process must be the family's recording start, and the list hold two entries.
uint32_t CS_FlashAcsr::CheckRecStartEntry(uint32_t proc, uint32_t kind, uint32_t* pCount) {
    if (m_salvageInfo == SLVG_CANNOT) return INT_ERCD_SEQUENCE;
    // The number of entries goes back to the caller, which needs it to walk the rest of the list.
    uint32_t rc = ProcCount(proc, pCount);
    if (rc != 0) return rc;
    if (*pCount < 2) return INT_ERCD_SEQUENCE;
    uint32_t k = 0, l = 0;
    rc = ReadProcMark(proc, 0, &k, &l, nullptr);
    if (rc != 0) return rc;
    if (k != kind) return INT_ERCD_SEQUENCE;
    return l == 72 ? INT_ERCD_OK : INT_ERCD_DATA_BROKEN;
}

// A path registration record in the staging buffer; the path cut to the caller's buffer
// and terminated.
uint32_t CS_FlashAcsr::DecodePathRegistration(uint32_t length, uint32_t maxPathLength, uint32_t* pPathLength,
                                              char* pAccessPath, T_LTM* pContCreTime, T_LTM* pContModTime,
                                              uint32_t* pDuration, uint64_t* pDurationPTS, uint8_t* pIsSeamless) {
    // Too short to hold the path length and the closing words, so nothing in it can be used.
    if (length <= 11) return INT_ERCD_DATA_BROKEN;
    uint32_t stored = csmark::GetBE32(m_markBuf);
    // Compared in 64 bits, so a damaged length cannot wrap into a match. Past this point the path
    // and all fields are known to lie inside the record.
    if (static_cast<uint64_t>(stored) + 99 != length) return INT_ERCD_DATA_BROKEN;
    uint32_t copied = stored < maxPathLength ? stored : maxPathLength;
    *pPathLength = copied;
    // The terminator replaces the last copied byte, so a cut path stays a valid string; with a
    // buffer size of 0 nothing is written through the pointer.
    if (copied != 0) {
        std::memcpy(pAccessPath, m_markBuf + 4, copied);
        pAccessPath[copied - 1] = '\0';
    }
    csmark::Reader r(m_markBuf, length);
    // Steps over the length word and the whole stored path, not the part that was copied. Using
    // `copied` would read the times out of the path whenever it was cut.
    r.Skip(4 + stored);
    *pContCreTime = r.Time();
    *pContModTime = r.Time();
    *pDuration = r.U32();
    *pDurationPTS = r.U64();
    *pIsSeamless = r.U8() != 0 ? 1 : 0;
    return r.Ok() ? INT_ERCD_OK : INT_ERCD_DATA_BROKEN;
}

uint32_t CS_FlashAcsr::GetM2psContentRegisterStartMarkInfo(uint32_t recProcType, uint32_t maxPathLength,
                                                           uint32_t* pPathLength, char* pAccessPath,
                                                           T_LTM* pContCreTime, T_LTM* pContModTime,
                                                           uint32_t* pDuration, uint64_t* pDurationPTS,
                                                           uint8_t* pIsSeamless) {
    if (recProcType > 1 || pPathLength == nullptr || (maxPathLength != 0 && pAccessPath == nullptr) ||
        pContCreTime == nullptr || pContModTime == nullptr || pDuration == nullptr || pDurationPTS == nullptr ||
        pIsSeamless == nullptr) {
        return invalid();
    }
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    uint32_t proc = recProcType == 0 ? PROC_MOVIE1 : PROC_MOVIE2, n = 0;
    uint32_t rc = CheckRecStartEntry(proc, MARK_M2PS_CONTENT_REC_START, &n);
    uint32_t recorded = 0, stop = 0, k = 0, l = 0;
    // Passes over recorded pieces until another kind appears, and keeps the kind it stopped at. If
    // the list ends first, `stop` is still the recorded kind and the test below refuses it.
    for (uint32_t i = 1; rc == 0 && i < n; ++i) {
        rc = ReadProcMark(proc, i, &k, &l, nullptr);
        stop = k;
        if (rc != 0 || k != MARK_M2PS_AUTO_DIVIDE_CONTENT_RECORDED) break;
        ++recorded;
    }
    // Two lists are accepted: start, register; or start, one recorded piece, register. These are
    // the forms that MarkM2psContentRegisterStart can leave behind.
    if (rc == 0 && (recorded > 1 || stop != MARK_M2PS_CONTENT_REGISTER_START)) rc = INT_ERCD_SEQUENCE;
    // Entry 1 is decoded in both cases: the registration itself or the piece in front of it. Both
    // kinds have the layout of BuildPathRegistration, so one decoder fits.
    if (rc == 0) rc = ReadProcMark(proc, 1, &k, &l, m_markBuf);
    if (rc == 0) {
        rc = DecodePathRegistration(l, maxPathLength, pPathLength, pAccessPath, pContCreTime, pContModTime, pDuration,
                                    pDurationPTS, pIsSeamless);
    }
    return Finish(rc);
}

uint32_t CS_FlashAcsr::GetM2psAutoDivideContentRecordedMarkInfo(uint32_t recProcType, uint32_t index,
                                                                uint32_t maxPathLength, uint32_t* pPathLength,
                                                                char* pAccessPath, T_LTM* pContCreTime,
                                                                T_LTM* pContModTime, uint32_t* pDuration,
                                                                uint64_t* pDurationPTS, uint8_t* pIsSeamless) {
    if (recProcType > 1 || pPathLength == nullptr || (maxPathLength != 0 && pAccessPath == nullptr) ||
        pContCreTime == nullptr || pContModTime == nullptr || pDuration == nullptr || pDurationPTS == nullptr ||
        pIsSeamless == nullptr) {
        return invalid();
    }
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    uint32_t proc = recProcType == 0 ? PROC_MOVIE1 : PROC_MOVIE2, n = 0;
    uint32_t rc = CheckRecStartEntry(proc, MARK_M2PS_CONTENT_REC_START, &n);
    uint32_t number = 0, k = 0, l = 0;
    bool found = false;
    for (uint32_t i = 1; rc == 0 && i < n && !found; ++i) {
        rc = ReadProcMark(proc, i, &k, &l, nullptr);
        // Other kinds are passed over without being counted; after a failed read the loop
        // condition ends the search.
        if (rc != 0 || k != MARK_M2PS_AUTO_DIVIDE_CONTENT_RECORDED) continue;
        // `index` counts recorded pieces from 0, not list entries. With start, recorded, recorded,
        // index 1 is list entry 2. The entry is then read a second time, now with its content.
        if (number++ == index) {
            found = true;
            rc = ReadProcMark(proc, i, &k, &l, m_markBuf);
        }
    }
    // All pieces were read and there are not that many: a bad argument rather than a bad state.
    if (rc == 0 && !found) rc = INT_ERCD_INVALID_PARAM;
    if (rc == 0) {
        rc = DecodePathRegistration(l, maxPathLength, pPathLength, pAccessPath, pContCreTime, pContModTime, pDuration,
                                    pDurationPTS, pIsSeamless);
    }
    return Finish(rc);
}

uint32_t CS_FlashAcsr::GetAvcHdContentRegisterStartMarkInfo(uint32_t recProcType, uint32_t* pPlayListNo,
                                                            uint32_t* pPlayListDuration, uint32_t* pMarkId,
                                                            T_LTM* pContCreTime, T_LTM* pContModTime,
                                                            uint32_t* pDuration, uint64_t* pDurationPTS,
                                                            uint8_t* pIsSeamless) {
    if (recProcType > 1 || pPlayListNo == nullptr || pPlayListDuration == nullptr || pMarkId == nullptr ||
        pContCreTime == nullptr || pContModTime == nullptr || pDuration == nullptr || pDurationPTS == nullptr ||
        pIsSeamless == nullptr) {
        return invalid();
    }
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    uint32_t proc = recProcType == 0 ? PROC_MOVIE1 : PROC_MOVIE2, n = 0;
    uint32_t rc = CheckRecStartEntry(proc, MARK_AVCHD_CONTENT_REC_START, &n);
    // The registration must be entry 1, directly behind the recording start, and exactly 107 bytes
    // long.
    if (rc == 0) rc = ReadProcEntry(proc, 1, MARK_AVCHD_CONTENT_REGISTER_START, 107);
    if (rc == 0) {
        csmark::Reader r(m_markBuf, 107);
        *pPlayListNo = r.U32();
        *pPlayListDuration = r.U32();
        *pMarkId = r.U32();
        *pContCreTime = r.Time();
        *pContModTime = r.Time();
        *pDuration = r.U32();
        *pDurationPTS = r.U64();
        *pIsSeamless = r.U8() != 0 ? 1 : 0;
        if (!r.Ok()) rc = INT_ERCD_DATA_BROKEN;
    }
    return Finish(rc);
}

// ---- backup, end and cancel marks ----------------------------------------------------------------

uint32_t CS_FlashAcsr::WriteBackupStart(uint32_t kind, uint32_t procType, bool enterInProcess) {
    // One word and both dubbing blocks, the same payload size as the restore unmount; the dump
    // uses one record size for both.
    csmark::Builder b(m_markBuf, sizeof m_markBuf);
    b.U32(procType).Diff(m_diffDubbingInfo[0]).Diff(m_diffDubbingInfo[1]);
    // The record stores procType in either case; enterInProcess decides whether the mark also
    // joins that process's list. Backups after an edit stay out of the lists, those after a
    // recording join them so that RecBackupEnd finds them.
    return AppendOperation(b.Finish(kind, m_aviFileModTimeInfo), kind, enterInProcess ? procType : kProcNone);
}

// Follows a registration kind other than the registration starts and the dubbing
// registrations; a delete start is no registration (its release mark comes first).
uint32_t CS_FlashAcsr::MarkBackupStart() {
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    uint32_t k = m_curMarkType;
    bool ok = IsAVIndexRegisterMark(k) && !(k >= 0x2200 && k <= 0x2203) && !(k >= 0x7200 && k <= 0x7202);
    // Refused without a wrong-idle record, so the caller can still finish or cancel the open
    // operation.
    if (!ok) return Finish(INT_ERCD_SEQUENCE);
    return Finish(WriteBackupStart(MARK_BACKUP_START, kProcNone, false));
}

uint32_t CS_FlashAcsr::MarkDcfContentRecBackupStart() {
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    uint32_t last = 0, length = 0;
    uint32_t rc = ReadProcMark(PROC_STILL, 0xffff, &last, &length, nullptr);
    // Stricter than the movie versions: the registration has to be the newest mark of the still
    // process and also the current kind, so no other mark may have come in between.
    if (rc == 0 && (m_curMarkType != MARK_DCF_CONTENT_REGISTER_START || last != m_curMarkType)) rc = INT_ERCD_SEQUENCE;
    if (rc == 0) rc = WriteBackupStart(MARK_BACKUP_START, PROC_STILL, true);
    return Finish(rc);
}

uint32_t CS_FlashAcsr::MarkAvcHdContentRecBackupStart(uint32_t recProcType) {
    if (recProcType > 1) return invalid();
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    uint32_t last = 0, length = 0;
    uint32_t rc = ReadProcMark(recProcType, 0xffff, &last, &length, nullptr);
    // Only this process's last mark counts. Another process may have written marks since, and the
    // current kind would then be that one's.
    if (rc == 0 && last != MARK_AVCHD_CONTENT_REGISTER_START) rc = INT_ERCD_SEQUENCE;
    if (rc == 0) rc = WriteBackupStart(MARK_BACKUP_START, recProcType, true);
    return Finish(rc);
}

uint32_t CS_FlashAcsr::MarkM2psContentRecBackupStart(uint32_t recProcType) {
    if (recProcType > 1) return invalid();
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    uint32_t last = 0, length = 0;
    uint32_t rc = ReadProcMark(recProcType, 0xffff, &last, &length, nullptr);
    // A recording in one piece and an auto-divided one end in different registration kinds; both
    // go on to the same backup.
    if (rc == 0 && last != MARK_M2PS_CONTENT_REGISTER_START && last != MARK_M2PS_AUTO_DIVIDE_CONTENT_REGISTER_START) {
        rc = INT_ERCD_SEQUENCE;
    }
    if (rc == 0) rc = WriteBackupStart(MARK_BACKUP_START, recProcType, true);
    return Finish(rc);
}

uint32_t CS_FlashAcsr::MarkInconsistencyRepairBackupStart() {
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    return Finish(WriteBackupStart(MARK_INCONSISTENCY_REPAIR_BACKUP_START, kProcNone, false));
}

uint32_t CS_FlashAcsr::MarkBackupEnd() {
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    // Goes by the current kind alone and always ends in a normal idle record. RecBackupEnd is the
    // counterpart that looks at the other recording processes first.
    return Finish(m_curMarkType == MARK_BACKUP_START ? WriteNormalIdleMark() : INT_ERCD_SEQUENCE);
}

uint32_t CS_FlashAcsr::MarkFormatEnd() {
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    // Accepts a plain index format, which has no backup, and the AVCHD format chain, which ends in
    // one.
    bool ok = m_curMarkType == MARK_AVINDEX_FILE_FORMAT_START || m_curMarkType == MARK_AVINDEX_FILE_FORMAT_BACKUP_START;
    return Finish(ok ? WriteNormalIdleMark() : INT_ERCD_SEQUENCE);
}

uint32_t CS_FlashAcsr::RecBackupEnd(uint32_t procType) {
    uint32_t last = 0, length = 0;
    uint32_t rc = ReadProcMark(procType, 0xffff, &last, &length, nullptr);
    if (rc != 0) return rc;
    // The backup start must be the newest mark of this very process, whatever the others have
    // written.
    if (last != MARK_BACKUP_START) return INT_ERCD_SEQUENCE;
    uint8_t others = 0;
    rc = HasOtherProcess(procType, &others);
    if (rc != 0) return rc;
    // A normal idle record is a new base and would end the transaction that still holds the other
    // processes' open marks. While any are open the process is closed with a content-rec idle
    // record instead.
    return others != 0 ? WriteContentRecIdleMark(procType) : WriteNormalIdleMark();
}

uint32_t CS_FlashAcsr::MarkDcfContentRecBackupEnd() {
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    return Finish(RecBackupEnd(PROC_STILL));
}
uint32_t CS_FlashAcsr::MarkAvcHdContentRecBackupEnd(uint32_t recProcType) {
    if (recProcType > 1) return invalid();
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    return Finish(RecBackupEnd(recProcType));
}
uint32_t CS_FlashAcsr::MarkM2psContentRecBackupEnd(uint32_t recProcType) {
    if (recProcType > 1) return invalid();
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    return Finish(RecBackupEnd(recProcType));
}

uint32_t CS_FlashAcsr::MarkAVIndexFileFormatBackupStart() {
    trace(csflash::kLvLife, false, " CS_FlashAcsr::MarkAVIndexFileFormatBackupStart() IN\n");
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    // Requires the index format step of the AVCHD chain; a format that never reached it has no
    // backup to record.
    if (m_curMarkType != MARK_AVINDEX_FILE_AVCHD_FORMAT_START) return Finish(INT_ERCD_SEQUENCE);
    return Finish(WriteBackupStart(MARK_AVINDEX_FILE_FORMAT_BACKUP_START, kProcNone, false));
}

// The plain end marks: the journal goes normal idle when the current kind allows.
uint32_t CS_FlashAcsr::WriteEndIf(bool ok) { return ok ? WriteNormalIdleMark() : INT_ERCD_SEQUENCE; }

uint32_t CS_FlashAcsr::MarkAVIndexFileRescueEnd() {
    trace(csflash::kLvLife, false, " CS_FlashAcsr::MarkAVIndexFileRescueEnd() IN\n");
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    uint32_t k = m_curMarkType;
    // Any of the three rescues may end directly, or after its backup start. The range relies on
    // the rescue kinds being consecutive.
    return Finish(WriteEndIf((k >= MARK_AVINDEX_FILE_ORG_RESCUE_START && k <= MARK_AVINDEX_FILE_SIZE_FULL_RESCUE_START) ||
                             k == MARK_AVINDEX_FILE_RESCUE_BACKUP_START));
}

uint32_t CS_FlashAcsr::MarkAVIndexFileRestoreEnd() {
    trace(csflash::kLvLife, false, " CS_FlashAcsr::MarkAVIndexFileRestoreEnd() IN\n");
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    // Ends only after the backup start that MarkAVIndexFileRestoreBackupStart wrote, so a restore
    // cannot be closed halfway.
    return Finish(WriteEndIf(m_curMarkType == MARK_AVINDEX_FILE_RESCUE_BACKUP_START));
}

uint32_t CS_FlashAcsr::MarkAVIndexFileContentRegBackupEnd() {
    trace(csflash::kLvLife, false, " CS_FlashAcsr::MarkAVIndexFileContentRegBackupEnd() IN\n");
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    // The failure is traced here with a fixed step of 1 before it is returned; nothing is written.
    if (m_curMarkType != MARK_AVINDEX_FILE_CONTENT_REG_BACKUP_START) {
        trace(kLvError, true, " CS_FlashAcsr DebugMsgPtr ERROR = %s : 0x%x(Line : %ld)\n",
              IntErCdToStr(INT_ERCD_SEQUENCE), INT_ERCD_SEQUENCE, 1L);
        return Finish(INT_ERCD_SEQUENCE);
    }
    return Finish(WriteNormalIdleMark());
}

// A dubbing stopped: when a step had ended (a content-dubbing idle record) the journal goes
// idle with what that step left; else it is set back to the record before the dubbing.
uint32_t CS_FlashAcsr::MarkCancelDubbing() {
    trace(csflash::kLvLife, false, " CS_FlashAcsr::MarkCancelDubbing() IN\n");
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    // No dubbing is open: the caches are read back from the base record and the journal stays
    // untouched.
    if (IsBaseMark(m_curMarkType)) return Finish(LoadCachesFromBaseMark());
    uint8_t hasIdle = 0;
    m_pTransactionAcsr->HasContentIdleMark(&hasIdle);
    if (hasIdle != 0) {
        // The caches must be loaded before the write, because the idle record is built from them.
        // In the other order the values of the cancelled step would be stored.
        uint32_t rc = LoadCachesFromContentIdleMark();
        return Finish(rc != 0 ? rc : WriteNormalIdleMark());
    }
    // No step had finished, so memory and journal both go back to the base record; a failed load
    // writes nothing.
    uint32_t rc = LoadCachesFromBaseMark();
    return Finish(rc != 0 ? rc : ReappendBaseMark());
}

// The end of one dubbing step: the caches saved, the transaction goes on. A dubbing writes
// no base record until its last step, so when the journal's file must move the step's end
// compacts the journal first: a base record with what the last finished step saved (its
// content-idle record taken back as a normal idle one, else the base record as it is), then
// the step's two newest records (its content registration and backup start).
uint32_t CS_FlashAcsr::WriteContentDubbingIdleMark() {
    if (m_hasGRecInfo == 0) return INT_ERCD_INTERNAL;
    uint8_t move = 0;
    uint32_t rc = m_pTransactionAcsr->GetFileMoveInfo(&move);
    if (rc != 0) return rc;
    // The compaction comes first, while the two newest records are still those of the step now
    // ending. After the idle record had been appended it would be one of the two.
    if (move != 0) {
        rc = CompactDubbingStep();
        if (rc != 0) return rc;
    }
    csmark::Builder b(m_markBuf, sizeof m_markBuf);
    uint32_t length = b.Idle(CurrentIdleBlock(), false, 0).Finish(MARK_CONTENT_DUBBING_IDLE, m_aviFileModTimeInfo);
    // Appended as an operation and not as a base record, so the marks of the transaction stay
    // readable. GetContentDubbingIdleMarkInfo needs the backup start in front of this record.
    return AppendOperation(length, MARK_CONTENT_DUBBING_IDLE, kProcNone);
}

uint32_t CS_FlashAcsr::CompactDubbingStep() {
    uint8_t hasIdle = 0;
    uint32_t baseLength = 0, kind = 0, length = 0;
    m_pTransactionAcsr->HasContentIdleMark(&hasIdle);
    uint32_t rc = INT_ERCD_OK;
    if (hasIdle != 0) {
        rc = m_pTransactionAcsr->GetContentIdleMark(&kind, &length);
        if (rc != 0) return rc;
        // A content idle written by a recording has another kind and length and cannot become the
        // base of a dubbing.
        if (kind != MARK_CONTENT_DUBBING_IDLE || length != csmark::kIdleRecord) return INT_ERCD_INTERNAL;
        rc = m_pTransactionAcsr->ReadContentIdleMark(0, length, m_markBuf);
        if (rc != 0) return rc;
        csmark::Reader r(m_markBuf, length);
        IdleBlock block = r.Idle(false, nullptr);
        // The file times are taken from the old record too, not from the current members, so the
        // new base record is what the finished step really saved.
        AviFileModTimeInfo times = r.Times();
        if (!r.Ok()) return INT_ERCD_DATA_BROKEN;
        csmark::Builder b(m_moveBuf, sizeof m_moveBuf);
        // The same content under another kind: the content-dubbing idle becomes a normal idle and
        // can serve as base. It is built at the front of the relocation buffer for MoveJournal.
        baseLength = b.Idle(block, false, 0).Finish(MARK_NORMAL_IDLE, times);
    } else {
        rc = CopyBaseMark(m_moveBuf, &kind, &baseLength);
        if (rc != 0) return rc;
    }
    uint32_t n = 0;
    m_pTransactionAcsr->GetMarkCount(&n);
    // With 5 marks these are 3 and 4. With 1 mark the first entry wraps, but the pointer passed
    // below skips it and only index 0 is used; with none the count is 0.
    const uint32_t newest[2] = {n - 2, n - 1};  // the step's two records, or what there is
    const uint32_t count = n < 2 ? n : 2;
    return MoveJournal(baseLength, newest + 2 - count, count);
}

uint32_t CS_FlashAcsr::MarkDubbingBackupEnd() {
    trace(csflash::kLvLife, false, " CS_FlashAcsr::MarkDubbingBackupEnd() IN\n");
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    uint32_t n = 0, kind = 0, length = 0;
    m_pTransactionAcsr->GetMarkCount(&n);
    // A complete step has at least three marks: what it started from, its registration and this
    // backup start.
    if (m_curMarkType != MARK_DUBBING_BACKUP_START || n < 3) return Finish(INT_ERCD_SEQUENCE);
    // The newest record is checked for kind and length itself before its flag is trusted; the
    // current kind lives in memory only.
    uint32_t rc = m_pTransactionAcsr->GetMark(n - 1, &kind, &length);
    if (rc != 0) return Finish(rc);
    if (kind != MARK_DUBBING_BACKUP_START) return Finish(INT_ERCD_SEQUENCE);
    if (length != 40) return Finish(INT_ERCD_DATA_BROKEN);
    rc = ReadMark(n - 1, 0, length, m_markBuf);
    if (rc != 0) return Finish(rc);
    csmark::Reader r(m_markBuf, length);
    uint8_t lastFlag = r.U8();
    (void)r.U32();  // the content type: the next step's business
    if (!r.Ok()) return Finish(INT_ERCD_DATA_BROKEN);
    // The flag stored by MarkDubbingBackupStart decides: the last item closes the dubbing with a
    // normal idle record, any other leaves it open for the next step.
    return Finish(lastFlag != 0 ? WriteNormalIdleMark() : WriteContentDubbingIdleMark());
}

uint32_t CS_FlashAcsr::MarkCancel() {
    trace(csflash::kLvLife, false, "[CS_FLSH] CS_FlashAcsr::MarkCancel() IN\n");
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    // The caches go back to the base record in every case. When the journal is at its base
    // already, that is all a cancel has to do.
    uint32_t rc = LoadCachesFromBaseMark();
    if (rc != 0 || IsBaseMark(m_curMarkType)) return Finish(rc);
    uint8_t found = 0;
    rc = FindBackupStartMark(&found);
    // FindBackupStartMark has taken the dubbing information of a started backup into the caches,
    // so a new idle record is written to keep it. Without a backup start the old base record is
    // simply repeated. The search must follow the load above, which would undo it.
    if (rc == 0) rc = found != 0 ? WriteNormalIdleMark() : ReappendBaseMark();
    return Finish(rc);
}

uint32_t CS_FlashAcsr::CancelContentRec(uint32_t procType) {
    // Cancels one process; an empty list means it has nothing open, which is reported as out of
    // sequence with nothing changed.
    uint32_t n = 0;
    uint32_t rc = ProcCount(procType, &n);
    if (rc != 0) return rc;
    if (n == 0) return INT_ERCD_SEQUENCE;
    uint8_t hasIdle = 0;
    m_pTransactionAcsr->HasContentIdleMark(&hasIdle);
    // A content-idle record is newer than the base and holds what operations finished in this
    // transaction have saved. Going back to the base would lose that.
    rc = hasIdle != 0 ? LoadCachesFromContentIdleMark() : LoadCachesFromBaseMark();
    uint8_t found = 0, others = 0;
    // Comes after the load, so that the information of a started backup replaces the older values
    // from the idle or base record.
    if (rc == 0) rc = FindBackupStartMark(&found);
    if (rc == 0) rc = HasOtherProcess(procType, &others);
    if (rc != 0) return rc;
    // Other processes are still at work, so their marks must survive: only this process is closed.
    if (others != 0) return WriteContentRecIdleMark(procType);
    // The caches now hold more than the base record does, so they have to be stored. If neither
    // record was found the base itself is still right and is repeated.
    if (hasIdle != 0 || found != 0) return WriteNormalIdleMark();
    return ReappendBaseMark();
}

uint32_t CS_FlashAcsr::MarkCancelDcfContentRecStart() {
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    return Finish(CancelContentRec(PROC_STILL));
}
uint32_t CS_FlashAcsr::MarkCancelAvcHdContentRecStart(uint32_t recProcType) {
    if (recProcType > 1) return invalid();
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    return Finish(CancelContentRec(recProcType));
}
uint32_t CS_FlashAcsr::MarkCancelM2psContentRecStart(uint32_t recProcType) {
    if (recProcType > 1) return invalid();
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    return Finish(CancelContentRec(recProcType));
}

uint32_t CS_FlashAcsr::PrintMarkInfoList(uint32_t count, uint8_t printDetails, uint32_t* pOutCount) {
    csflash::console("\n CS_FlashAcsr::PrintMarkInfoList\n");
    // The heading has already been printed by then; a missing output is refused without touching
    // the lock.
    if (pOutCount == nullptr) return INT_ERCD_INVALID_PARAM;
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    static const char kStars[] = " ****************************************************************";
    // Without access to the flash the list is only a notice. The iterator is reset on this way out
    // as well, and the count is not written.
    if (m_salvageInfo == SLVG_CANNOT) {
        csflash::console("%s\n CANNOT ACCESS FLASH.\n%s\n", kStars, kStars);
        m_pMarkIterator->Reset();
        return m_pLock->ReadUnlock();
    }
    uint32_t n = 0;
    // `count` is what was asked for and `n` what the iterator really has; the loop goes by `n`. A
    // failed load prints no list.
    if (m_pMarkIterator->Load(count, &n) == 0) {
        csflash::console("%s\n MARK INFO COUNT = %ld\n%s\n", kStars, static_cast<long>(n), kStars);
        uint32_t wrong = 0, lastWrong = 0;
        bool ok = true;
        for (uint32_t i = 0; i < n && ok; ++i) {
            uint32_t kind = 0, length = 0;
            // Each record is copied into the staging buffer, which PrintMarkInfo then decodes in
            // place, so the line above the details and the details come from the same record.
            ok = m_pMarkIterator->GetNext(&kind, &length, m_markBuf, sizeof m_markBuf) == 0;
            if (!ok) break;
            csflash::console(" [%4ld] Type = %s[0x%x], Size = %ld\n", static_cast<long>(i), MarkTypeToStr(kind), kind,
                   static_cast<long>(length));
            // A record that does not decode ends the list there, since nothing behind it is
            // printed. Records of unknown kind do not count as broken and the list goes on.
            if (printDetails != 0 && PrintMarkInfo(length, m_markBuf) != 0) {
                ok = false;
                break;
            }
            // Wrong-idle records tell of marks that came out of sequence; their number and the
            // position of the last one go into the summary.
            if (kind == MARK_WRONG_IDLE) {
                ++wrong;
                lastWrong = i;
            }
        }
        // The closing lines and the caller's count are given only for a complete list.
        if (ok) {
            csflash::console("%s\n", kStars);
            if (wrong != 0) {
                csflash::console("%s\n WRONG IDLE MARK INFO COUNT      = %ld\n LAST WRONG IDLE MARK INFO INDEX = [%4ld]\n%s\n",
                       kStars, static_cast<long>(wrong), static_cast<long>(lastWrong), kStars);
            }
            *pOutCount = n;
        }
    }
    // Reached after success and failure alike, so the iterator is always left reset before the
    // lock goes. The result is that of the unlock: a list that broke off shows only in the count
    // left unwritten.
    m_pMarkIterator->Reset();
    return m_pLock->ReadUnlock();
}
