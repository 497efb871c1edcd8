/*
 * Runs a small state machine on its own thread that drains a ring buffer into a file. The caller
 * stores the parameters with SetWriteParam, or asks for the leftovers with SetWriteRemainAll, and
 * then posts CMD_WRITE through Control. RecvWrite adds the unit size to m_remainWriteSize, takes
 * the movie lock and enters MODE_WRITE. WriteBlock then runs turn after turn, with GetWriteSize
 * choosing each size, until the command is complete; it flushes, refreshes the capacity figures,
 * returns to MODE_STOP, unlocks and reports. Bytes too few for a block or alignment unit stay
 * counted in m_remainWriteSize for the next command.
 */
#include "mpr/filter/write/base/write_recording_unit/write_recording_unit.h"

#include <new>

#include "mpr/core/remcap/base_dcf_remcap.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/dfs/fs_exclusive.h"
#include "mpr/filter/write/base/base_movie_writer_mon.h"

namespace {

constexpr UInt32 kWruKind = BaseMovieWriterMon::KIND_WRU;
constexpr UInt32 kWruFormat = BaseMovieWriterMon::FMT_BASE;
// Terminate makes at most this many attempts to post its command, with a pause between two
// attempts but none after the last.
constexpr int kWruTerminateRetries = 12;

#define WRU_ERROR(site, message, code) MOVW_ERROR(kWruKind, kWruFormat, site, message, code)

void wru_dbg_hex(const char* text, UInt32 value) {
    BaseMovieWriterMon::TraceHex(BaseMovieWriterMon::CH_DBG, kWruKind, kWruFormat, text, value);
}

// dfs_If calls take a 32-bit handle while the unit stores a void*, so only the low 32 bits are
// passed on.
UInt32 wru_handle(void* handle) { return static_cast<UInt32>(reinterpret_cast<uintptr_t>(handle)); }

}  // namespace

// Fills in values the thread can run with before any parameter is looked at. A null p keeps them:
// no ring buffer, and block and alignment sizes of 1.
WriteRecordingUnit::WriteRecordingUnit(const WriteRecordingUnitInitParam* p, ThreadInfo::Tid tid)
    : BaseThreadFilter(tid, 2, 4), m_threadEnded(false), mp_writeStreamList(new BaseList(2)),
      mb_setWriteParam(false), m_writeSize(0), mb_lastUnit(false), mp_dfs(nullptr), mp_fileHandle(nullptr),
      mp_remcap(nullptr), mp_appendData(nullptr), m_appendDataSize(0), mp_streamBuffer(nullptr),
      m_blockSizeOfWriting(1), m_alignmentSizeOfWriting(1), mb_enableUnderAlignmentSize(false),
      m_intervalWriteAndFlush(0), m_writeAndFlushCount(0), m_remainWriteSize(0), mb_writeRemainAll(false),
      m_wroteSize(0), m_firstAlignmentSize(1), mb_needAlign(true), m_execMode(0), m_writeStartSize(0),
      m_writeStartWriteNum(0), m_writeCommandCount(0), mp_lockedDfs(nullptr) {
    m_filterState = MODE_STOP;
    BaseMovieWriterMon::TraceText(BaseMovieWriterMon::CH_DBG, kWruKind, kWruFormat, "--- InitParam ---");
    if (p == nullptr) {
        BaseMovieWriterMon::TraceText(BaseMovieWriterMon::CH_DBG, kWruKind, kWruFormat, "  + p_initParam == NULL");
    } else {
        wru_dbg_hex("  + p_streamBuffer               : 0x",
                    static_cast<UInt32>(reinterpret_cast<uintptr_t>(p->p_streamBuffer)));
        wru_dbg_hex("  + blockSizeOfWriting           : 0x", p->blockSizeOfWriting);
        wru_dbg_hex("  + alignmentSizeOfWriting       : 0x", p->alignmentSizeOfWriting);
        wru_dbg_hex("  + b_enableUnderAlignmentSize   : 0x", p->b_enableUnderAlignmentSize);
        wru_dbg_hex("  + intervalWriteAndFlush        : 0x", p->intervalWriteAndFlush);
        wru_dbg_hex("  + execMode                     : 0x", p->execMode);
        wru_dbg_hex("  + writeStartSize               : 0x", p->writeStartSize);
        wru_dbg_hex("  + writeStartWriteNum           : 0x", p->writeStartWriteNum);
        mp_streamBuffer = p->p_streamBuffer;
        m_blockSizeOfWriting = p->blockSizeOfWriting != 0 ? p->blockSizeOfWriting : 1;
        m_alignmentSizeOfWriting = p->alignmentSizeOfWriting != 0 ? p->alignmentSizeOfWriting : 1;
        mb_enableUnderAlignmentSize = p->b_enableUnderAlignmentSize;
        m_intervalWriteAndFlush = p->intervalWriteAndFlush;
        m_execMode = p->execMode;
        m_writeStartSize = p->writeStartSize;
        m_writeStartWriteNum = p->writeStartWriteNum;
        // Used once per write sequence to place the read offset, while m_alignmentSizeOfWriting
        // rounds the sizes of the writes.
        m_firstAlignmentSize = m_alignmentSizeOfWriting;
    }
    // Started after the fields are set, because Main runs on the new thread and reads them at
    // once.
    StartThread();
    BaseMovieWriterMon::LogTrace(0x1111, 0, 0);
}

WriteRecordingUnit::~WriteRecordingUnit() {
    Terminate();
    // Freed after Terminate, since WriteBlock fills and reads this list on the unit's thread.
    delete mp_writeStreamList;
    BaseMovieWriterMon::LogTrace(0x1112, 0, 0);
}

// Zero stays zero, so callers may pass a result through unchecked. For example 0x0E400002 becomes
// 0x56001102, whereas a code not in the table, passed with ER_WRITE, becomes 0x56001008.
UInt32 WriteRecordingUnit::MapDfsError(UInt32 dfsCode, UInt32 defaultCode) {
    static const UInt32 kMap[][2] = {
        {0x0E200001, 0x56001101}, {0x0E400002, 0x56001102}, {0x0E800007, 0x56001103},
        {0x0E800006, 0x56001104}, {0x0E900001, 0x56001201}, {0x0EF0000E, 0x56001202},
        {0x0EF0000F, 0x56001203}, {0x0EF00010, 0x56001204}, {0x0EF00011, 0x56001205}};
    if (dfsCode == 0) return 0;
    for (const auto& row : kMap)
        if (row[0] == dfsCode) return row[1];
    return defaultCode;
}

// A return of 0 means only that the command was posted. Its outcome comes later, from the unit's
// thread, through the callback; LOCAL_CMD_TERMINATE gets no callback.
UInt32 WriteRecordingUnit::Control(UInt32 command) {
    BaseMovieWriterMon::TraceCommandControl(kWruKind, kWruFormat, command);
    if (!SetCommand(command, kWaitForever)) {
        WRU_ERROR(0x1221, "SetCommand() is failed", ER_CONTROL);
        BaseMovieWriterMon::LogError(0x1221, command, __LINE__);
        return ER_CONTROL;
    }
    return 0;
}

// The trace comes before the assignment so that it shows both the old and the new state, and it is
// written even when the two are equal.
void WriteRecordingUnit::SetMode(UInt32 mode) {
    BaseMovieWriterMon::TraceState(kWruKind, kWruFormat, m_filterState, mode);
    if (m_filterState != mode) m_filterState = mode;
}

// For write, pause and release, the rows with named states stand before the kAnyState row, which
// refuses whatever is left. The last flag of a row tells whether the machine answers the command;
// the rows with false report for themselves or, as with terminate, send nothing.
const FilterMachine<WriteRecordingUnit>& WriteRecordingUnit::Machine() {
    using M = FilterMachine<WriteRecordingUnit>;
    using F = WriteRecordingUnit;
// Adapts a handler without a result to the table. It yields 0 even when RecvWrite refuses, so such
// a row must not be answered by the machine as well.
#define WRU_RUN(handler)  \
    [](F& f, UInt32) {    \
        f.handler();      \
        return UInt32{0}; \
    }
    // A write from stop (answered by the write with its size), pause and release between
    // writing and paused (answered here); each refused out of its states.
    static const M::Transition kTransitions[] = {
        {CMD_WRITE, M::In(MODE_STOP), WRU_RUN(RecvWrite), M::kSameState, false},
        {CMD_WRITE, M::kAnyState,
         [](F& f, UInt32) {
             WRU_ERROR(0x1301, "CMD_WRITE is Invalid command", ER_INVALID_COMMAND);
             // The size word sent here is the count of the write still in progress, which goes on
             // undisturbed.
             f.Report(CMD_WRITE, ER_INVALID_COMMAND, true);
             return UInt32{ER_INVALID_COMMAND};
         },
         M::kSameState, false},
        {CMD_WRITE_PAUSE, M::In(MODE_WRITE), nullptr, MODE_WRITE_PAUSE, true},
        {CMD_WRITE_PAUSE, M::In(MODE_STOP),
         [](F&, UInt32) {
             // A pause can arrive just after the last block has ended the write, so this case has
             // its own code and a debug trace in place of the invalid-command error.
             BaseMovieWriterMon::TraceText(BaseMovieWriterMon::CH_DBG, kWruKind, kWruFormat,
                                           "Recv CMD_WRITE_PAUSE. But Not Writing");
             BaseMovieWriterMon::LogError(0x1381, ER_NOT_WRITING_NOW, __LINE__);
             return UInt32{ER_NOT_WRITING_NOW};
         },
         M::kSameState, true},
        {CMD_WRITE_PAUSE, M::kAnyState,
         [](F&, UInt32) {
             // Reached, for instance, by a second pause while already paused.
             WRU_ERROR(0x1302, "CMD_WRITE_PAUSE is Invalid command", ER_INVALID_COMMAND);
             return UInt32{ER_INVALID_COMMAND};
         },
         M::kSameState, true},
        {CMD_WRITE_PAUSE_RELEASE, M::In(MODE_WRITE_PAUSE), nullptr, MODE_WRITE, true},
        {CMD_WRITE_PAUSE_RELEASE, M::kAnyState,
         [](F&, UInt32) {
             // Reached when nothing is paused, that is while stopped or still writing.
             WRU_ERROR(0x1303, "CMD_WRITE_PAUSE_RELEASE is Invalid command", ER_INVALID_COMMAND);
             return UInt32{ER_INVALID_COMMAND};
         },
         M::kSameState, true},
        {LOCAL_CMD_TERMINATE, M::kAnyState, WRU_RUN(RecvTerminate), M::kSameState, false},
    };
#undef WRU_RUN
    // While writing, a block a turn, and commands are only looked at between blocks.
    static const M::Step kSteps[] = {
        {MODE_WRITE,
         [](F& f) {
             // WriteBlock itself leaves MODE_WRITE when the command is done. Until then 0 asks for
             // the next turn without a wait; afterwards the thread sleeps until a command comes.
             f.WriteBlock();
             return f.m_filterState == MODE_WRITE ? 0 : kWaitForever;
         },
         false},
        {MODE_TERMINATE, nullptr, true},
    };
    static const M kMachine{
        .transitions = kTransitions,
        .steps = kSteps,
        .received = [](F&, UInt32 command) { BaseMovieWriterMon::TraceCommandReceive(kWruKind, kWruFormat, command); },
        .unknownCommand = [](F& f, UInt32 command) { f.RecvUndefined(command); },
        .enter = [](F& f, UInt32 state) { f.SetMode(state); },
        .answer = [](F& f, UInt32 command, UInt32 result) { f.Report(command, result, false); },
        .ended =
            [](F& f) {
                BaseMovieWriterMon::LogTrace(0x1123, 3, 0);
                // Lets a later Terminate go straight to the join, as no thread is left to read a
                // posted command.
                f.m_threadEnded = true;
                BaseMovieWriterMon::TraceFunctionOut(kWruKind, kWruFormat, "WriteRecordingUnit::Main()", 0);
                return UInt32{0};
            },
    };
    return kMachine;
}

UInt32 WriteRecordingUnit::Main() {
    BaseMovieWriterMon::TraceFunctionIn(kWruKind, kWruFormat, "WriteRecordingUnit::Main()");
    return RunMachine(Machine());
}

// The callback data is one or two words: {result} in 4 bytes, or {result, bytes written} in 8. A
// good write of 0x8000 bytes sends {0, 0x8000}.
void WriteRecordingUnit::Report(UInt32 command, UInt32 result, bool withSize) {
    UInt32 param[2] = {result, m_wroteSize};
    BaseMovieWriterMon::TraceCommandCallback(kWruKind, kWruFormat, command, result);
    Callback(command, param, withSize ? 8 : 4, false);
}

// Can be called on every way out of a write, since it does nothing when no lock is held. It
// unlocks through the remembered client, so a lock that WriteLock did not grant is not given back.
void WriteRecordingUnit::ReleaseMovieLock() {
    if (mp_lockedDfs == nullptr) return;
    FsExclusive::WriteUnLock(mp_lockedDfs, FsExclusive::WRITE_MOVIE);
    mp_lockedDfs = nullptr;
}

// Opens a write command. With 0x300 bytes left over and a new unit of 0x1000, m_remainWriteSize
// becomes 0x1300. After SetWriteRemainAll nothing is added and no new parameters are needed,
// because the command only works on what is left.
void WriteRecordingUnit::RecvWrite() {
    if (mb_setWriteParam) {
        if (!mb_writeRemainAll) m_remainWriteSize += m_writeSize;
    } else if (!mb_writeRemainAll) {
        BaseMovieWriterMon::TraceText(BaseMovieWriterMon::CH_ERR, kWruKind, kWruFormat, "Recv Illegal Command(CMD_WRITE)");
        WRU_ERROR(0x1224, "No Set Write Parameter. mb_setWriteParam : ", ER_NO_WRITE_PARAM);
        Report(CMD_WRITE, ER_NO_WRITE_PARAM, true);
        return;
    }
    m_wroteSize = 0;
    // Counts commands since bytes were last written; GetWriteSize compares it with
    // m_writeStartWriteNum.
    ++m_writeCommandCount;
    if (mp_dfs != nullptr && FsExclusive::WriteLock(mp_dfs, FsExclusive::WRITE_MOVIE) == 0) mp_lockedDfs = mp_dfs;
    // The state is set here and not by the table, so that a refused command stays in MODE_STOP.
    SetMode(MODE_WRITE);
    // Parameters serve one command. A second CMD_WRITE without a new SetWriteParam is refused,
    // which keeps the same unit from being counted twice.
    mb_setWriteParam = false;
}

// Accepted in every state. A write that is interrupted sends no CMD_WRITE report, and its
// unwritten bytes stay in the ring.
void WriteRecordingUnit::RecvTerminate() {
    if (m_filterState != MODE_STOP) {
        BaseMovieWriterMon::TraceDec(BaseMovieWriterMon::CH_DBG, kWruKind, kWruFormat,
                                     "Recv CMD_TERMINATE. But Not MODE_STOP - m_state : ", m_filterState);
        BaseMovieWriterMon::LogError(0x1311, m_filterState, __LINE__);
    }
    // A command cut short still gives the medium back: every WRITE_FILE user would wait
    // for ever on a WRITE_MOVIE bit nobody clears.
    ReleaseMovieLock();
    SetMode(MODE_TERMINATE);
}

void WriteRecordingUnit::RecvUndefined(UInt32 command) {
    WRU_ERROR(0x1222, "Recv undefined command", ER_UNDEFINED_COMMAND);
    UInt32 param = ER_UNDEFINED_COMMAND;
    Callback(command, &param, 4, false);
}

// Prepares for a new sequence: leftovers of the former one are dropped from the count and the next
// write aligns the read offset again. The ring buffer and the sizes given to the constructor stay
// as they are.
UInt32 WriteRecordingUnit::Init() {
    mb_needAlign = true;
    m_filterState = MODE_STOP;
    m_threadEnded = false;
    mb_setWriteParam = false;
    m_writeSize = 0;
    mb_lastUnit = false;
    mp_dfs = nullptr;
    mp_fileHandle = nullptr;
    mp_remcap = nullptr;
    mp_appendData = nullptr;
    m_appendDataSize = 0;
    m_writeAndFlushCount = 0;
    mb_writeRemainAll = false;
    m_remainWriteSize = 0;
    return 0;
}

// Only stores values for the next CMD_WRITE; a second call before that command replaces the first
// and does not add to it. The append data is kept as a pointer, so it must stay valid until the
// write is reported.
UInt32 WriteRecordingUnit::SetWriteParam(void*, UInt32 unitSize, bool, bool b_lastUnit, dfs_If* p_dfs,
                                         void* p_fileHandle, RemcapIfForWriter* p_remcap, void* p_appendData,
                                         UInt32 appendDataSize) {
    // WriteBlock reads these fields on the other thread without a lock, so they may change only
    // while it is idle.
    if (m_filterState != MODE_STOP) {
        WRU_ERROR(0x1401, "SetWriteParam() is failed : ", ER_SET_WRITE_PARAM);
        BaseMovieWriterMon::TraceDec(BaseMovieWriterMon::CH_ERR, kWruKind, kWruFormat, "Mode = ", m_filterState);
        return ER_SET_WRITE_PARAM;
    }
    m_writeSize = unitSize;
    mb_lastUnit = b_lastUnit;
    mp_dfs = p_dfs;
    mp_fileHandle = p_fileHandle;
    mp_remcap = p_remcap;
    mp_appendData = p_appendData;
    m_appendDataSize = appendDataSize;
    mb_setWriteParam = true;
    return 0;
}

// Asks the next CMD_WRITE to deal with bytes that earlier commands left behind. It uses the client
// and file of the last SetWriteParam, and with nothing left it fails.
UInt32 WriteRecordingUnit::SetWriteRemainAll() {
    if (m_filterState != MODE_STOP || m_remainWriteSize == 0) {
        WRU_ERROR(0x1402, "SetWriteRemainAll() is failed : ", ER_SET_WRITE_REMAIN_ALL);
        BaseMovieWriterMon::TraceDec(BaseMovieWriterMon::CH_ERR, kWruKind, kWruFormat, "Mode            = ",
                                     m_filterState);
        BaseMovieWriterMon::TraceDec(BaseMovieWriterMon::CH_ERR, kWruKind, kWruFormat, "RemainWriteSize = ",
                                     m_remainWriteSize);
        return ER_SET_WRITE_REMAIN_ALL;
    }
    mb_writeRemainAll = true;
    return 0;
}

// Moves the read offset up to the next multiple of boundary by discarding the bytes in between;
// false means the ring ran out before the boundary was reached.
bool WriteRecordingUnit::AlignReadOffset(UInt32 boundary) {
    if (mp_streamBuffer == nullptr || boundary == 0) return true;
    UInt32 p = mp_streamBuffer->GetReadOffset();
    // With boundary 0x800, offset 0x1234 gives 0x800 - 0x234 = 0x5CC and ends at 0x1800. The outer
    // modulo turns a full 0x800 into 0 when the offset is already aligned.
    UInt32 n = (boundary - p % boundary) % boundary;
    if (n == 0) return true;
    UInt32 used = mp_streamBuffer->GetUsedSize();
    if (n <= used) {
        mp_streamBuffer->SetReadSize(n);
        return true;
    }
    // Discards what there is; the next try works out the smaller gap that remains from the new
    // offset.
    if (used != 0) mp_streamBuffer->SetReadSize(used);
    return false;
}

// Chooses how much this turn writes and whether the command ends with it. A size of 0 with
// complete set ends the command without a write.
void WriteRecordingUnit::GetWriteSize(UInt32* size, bool* complete) {
    *size = 0;
    *complete = false;
    if (mb_needAlign) {
        // Size 0 and complete false leave the unit in MODE_WRITE, so alignment is tried again next
        // turn, after pending commands.
        if (!AlignReadOffset(m_firstAlignmentSize)) return;
        mb_needAlign = false;
    }
    UInt32 used = mp_streamBuffer != nullptr ? mp_streamBuffer->GetUsedSize() : 0;
    // The start threshold holds a command back before its first write only: once it writes,
    // it writes what has accumulated block by block.
    if (m_wroteSize == 0 && used <= m_writeStartSize && m_writeCommandCount <= m_writeStartWriteNum && !mb_lastUnit &&
        !mb_writeRemainAll) {
        *complete = true;
        // The command succeeds with 0 bytes and its unit stays counted. With m_writeStartWriteNum
        // at 3, three commands in a row can be held like this; the fourth goes on to write however
        // little the ring holds.
        return;
    }
    const UInt32 r = m_remainWriteSize, b = m_blockSizeOfWriting, a = m_alignmentSizeOfWriting;
    // Take b = 0x100, a = 0x20 and r = 0x250. Two turns write 0x100 each; the second is complete
    // because the 0x50 left is below a block, and that 0x50 waits for the next command. In a last
    // unit the turns go on: 0x40 as whole alignment units, then the final 0x10.
    if (r >= b) {
        *size = b;
        *complete = r - b == 0 || (r - b < b && !mb_lastUnit);
    } else if (r >= a) {
        *size = r / a * a;
        *complete = r - *size == 0 || !mb_lastUnit;
    } else {
        *complete = true;
        // A tail below one alignment unit normally waits for more data. A last unit writes it as
        // it is.
        if (mb_writeRemainAll) {
            if (mb_enableUnderAlignmentSize) {
                *size = r;
            } else {
                // The tail is dropped from the ring and from the count together, otherwise the
                // next unit would start at the wrong byte.
                if (mp_streamBuffer != nullptr) mp_streamBuffer->SetReadSize(r);
                m_remainWriteSize = 0;
            }
        } else if (mb_lastUnit) {
            *size = r;
        }
    }
    // Never more than the ring holds: the writer's bookkeeping and the ring must agree,
    // and a write past the data would put stale bytes on the medium.
    if (*size > used) {
        *size = used;
        *complete = true;
    }
}

// Does one turn of a write: at most one block, then, if the command is complete, everything that
// closes it.
UInt32 WriteRecordingUnit::WriteBlock() {
    UInt32 result = 0;
    bool sequenceEnd = false;
    // Stays true when no bytes remain, so a command that has only append data still reaches the
    // closing steps.
    bool complete = true;
    if (m_remainWriteSize != 0) {
        UInt32 size = 0;
        GetWriteSize(&size, &complete);
        if (size != 0) {
            // The ring buffer cannot be null here, because GetWriteSize cuts the size to 0 without
            // one. The span comes as a list of areas, since it may wrap round the end of the ring.
            mp_streamBuffer->GetUsedList(mp_streamBuffer->GetReadPointer(), size, mp_writeStreamList);
            UInt32 n = mp_writeStreamList->GetNum();
            for (UInt32 i = 0; i < n && result == 0; ++i) {
                void* area = nullptr;
                UInt32 length = 0;
                if (mp_writeStreamList->Get(i, &area, &length) != 0) {
                    result = ER_WRITE;
                    WRU_ERROR(0x1601, "mp_writeStreamList->Get() : ", result);
                    break;
                }
                UInt32 written = 0;
                UInt32 rc = 0;
                // Only the last area of a command's last block can be written with a flush. With
                // m_intervalWriteAndFlush at 3, counts 0 and 1 use Write and count 2 uses
                // WriteAndFlush; 0 or 1 flushes every command.
                bool flushPoint = i + 1 == n && complete &&
                                  (m_writeAndFlushCount + 1 >= m_intervalWriteAndFlush || mb_lastUnit ||
                                   mb_writeRemainAll);
                if (mp_dfs == nullptr) {
                    rc = dfs::ER_INVALID_PARAMETER;
                } else if (flushPoint) {
                    rc = mp_dfs->WriteAndFlush(wru_handle(mp_fileHandle), area, length, &written);
                } else {
                    rc = mp_dfs->Write(wru_handle(mp_fileHandle), area, length, &written);
                }
                if (rc != 0) {
                    result = MapDfsError(rc, ER_WRITE);
                    WRU_ERROR(0x1501, "mp_dfs->Write() : ", result);
                    // The failed area is not taken from the ring or the count, as both move only
                    // after a write has succeeded.
                    break;
                }
                // A larger figure would make the unsigned m_remainWriteSize wrap round and consume
                // ring data that was never written.
                if (written > length) written = length;
                m_wroteSize += written;
                mp_streamBuffer->SetReadSize(written);
                m_remainWriteSize -= written;
                // The bytes that did get written are already accounted for; the rest of the area
                // stays in the ring.
                if (written != length) {
                    result = ER_SHORT_WRITE;
                    WRU_ERROR(0x1502, "wroteSize != writeSizeSub : ", result);
                    BaseMovieWriterMon::LogError(0x1502, written, __LINE__);
                    BaseMovieWriterMon::LogError(0x1502, length, __LINE__);
                }
            }
            // An error ends the command even if more blocks were due, so that it is reported once
            // and not tried again next turn.
            if (result != 0) complete = true;
        }
        // The state is still MODE_WRITE and the lock is still held; the next turn carries on.
        if (!complete) return 0;
    }
    // The append data follows the stream bytes in the file, so it is written only after all of
    // them succeeded. Its length is not part of the reported size.
    if (result == 0) {
        if (mp_appendData != nullptr && m_appendDataSize != 0) {
            UInt32 written = 0;
            UInt32 rc = mp_dfs != nullptr
                            ? mp_dfs->WriteAndFlush(wru_handle(mp_fileHandle), mp_appendData, m_appendDataSize, &written)
                            : UInt32{dfs::ER_INVALID_PARAMETER};
            if (rc != 0) {
                result = MapDfsError(rc, ER_WRITE);
                WRU_ERROR(0x1501, "AppendData mp_dfs->WriteAndFlush() : ", result);
            }
        }
        mp_appendData = nullptr;
        m_appendDataSize = 0;
    }
    // A command held back by the start threshold wrote nothing from the ring and skips this flush.
    if (result == 0 && m_wroteSize != 0) result = FlushFile();
    // A failure ends the sequence just like a last unit does: the next write aligns afresh and the
    // flush interval starts over.
    if (result != 0 || mb_lastUnit || mb_writeRemainAll) {
        sequenceEnd = true;
    } else if (m_wroteSize != 0) {
        ++m_writeAndFlushCount;
        if (m_writeAndFlushCount >= m_intervalWriteAndFlush) m_writeAndFlushCount = 0;
    }
    if (sequenceEnd) {
        mb_needAlign = true;
        m_writeAndFlushCount = 0;
        mb_writeRemainAll = false;
    }
    // The order matters. The volume is queried while the movie lock is still held, and the report
    // goes last, so that whoever receives it finds MODE_STOP and can call SetWriteParam for the
    // next unit.
    if (result == 0) UpdateRemainCapacity();
    SetMode(MODE_STOP);
    ReleaseMovieLock();
    // Any written byte restarts the count of held commands for the start threshold.
    if (m_wroteSize != 0) m_writeCommandCount = 0;
    Report(CMD_WRITE, result, true);
    return result;
}

// Mode 1 uses the dubbing flushes: one for each command that wrote and a second, chapter-end one
// after a last unit. A failure of the first skips the second. Other modes use a plain Flush.
UInt32 WriteRecordingUnit::FlushFile() {
    if (mp_dfs == nullptr) return ER_FLUSH;
    UInt32 handle = wru_handle(mp_fileHandle);
    if (m_execMode == 1) {
        UInt32 rc = mp_dfs->FlushFileForDubbing(handle, fffdtRuvEnd);
        if (rc != 0) {
            rc = MapDfsError(rc, ER_FLUSH_RUV_END);
            WRU_ERROR(0x1504, "mp_dfs->FlushFileForDubbing( fffdtRuvEnd ) : ", rc);
            return rc;
        }
        if (mb_lastUnit) {
            rc = mp_dfs->FlushFileForDubbing(handle, fffdtChapterEnd);
            if (rc != 0) {
                rc = MapDfsError(rc, ER_FLUSH_CHAPTER_END);
                WRU_ERROR(0x1505, "mp_dfs->FlushFileForDubbing( fffdtChapterEnd ) : ", rc);
                return rc;
            }
        }
        return 0;
    }
    UInt32 rc = mp_dfs->Flush(handle);
    if (rc != 0) {
        rc = MapDfsError(rc, ER_FLUSH);
        WRU_ERROR(0x1503, "mp_dfs->Flush() : ", rc);
    }
    return rc;
}

// Passes fresh volume figures to the capacity interface. Failures here are only logged, because
// the data is already in the file and the write keeps its result.
void WriteRecordingUnit::UpdateRemainCapacity() {
    if (mp_dfs == nullptr) return;
    dfs_Global::VolumeInfo* info = new dfs_Global::VolumeInfo();
    UInt32 rc = mp_dfs->GetVolumeInfo(info);
    if (rc != 0) {
        WRU_ERROR(0x1507, "mp_dfs->GetVolumeInfo()", MapDfsError(rc, ER_GET_VOLUME_INFO));
    } else {
        UInt32 params[11] = {};
        rc = mp_dfs->GetRemainCalcParameters(params);
        if (rc != 0) {
            WRU_ERROR(0x1508, "mp_dfs->GetRemainCalcParameters()", MapDfsError(rc, ER_GET_REMAIN_CALC_PARAMETERS));
        } else if (mp_remcap != nullptr) {
            const UInt32* words = reinterpret_cast<const UInt32*>(info);
            UInt32 excerpt[6];
            // Copies six consecutive words, 22 to 27, which are bytes 88 to 111 of the structure.
            // This depends on the layout of dfs_Global::VolumeInfo, so a change there must be
            // matched here.
            for (int i = 0; i < 6; ++i) excerpt[i] = words[22 + i];
            BaseDcfRemcap::VolumeInfo volume = BaseDcfRemcap::FromWords(excerpt);
            mp_remcap->SetRecordingMovieParameter(params, &volume, 0);
        }
    }
    delete info;
}

// Takes no lock, so during a write the state and the remaining size may belong to different
// moments.
void WriteRecordingUnit::PrintStatus() {
    const MonCtrl* out = BaseMovieWriterMon::mp_monCmd;
    if (out == nullptr) return;
    out->PutStr("+ WriteRecordingUnit");
    out->PutCrLf();
    out->PutStr("  + Status             : ");
    const char* name = BaseMovieWriterMon::StateName(kWruKind, m_filterState);
    out->PutStr(name != nullptr ? name : "?");
    out->PutCrLf();
    out->PutStr("  + BlockSize of Write : 0x");
    out->PutHexLn(8, m_blockSizeOfWriting);
    out->PutStr("  + RemainWriteSize    : 0x");
    out->PutHexLn(8, m_remainWriteSize);
}

// Ends the thread and waits for it. Another call after the thread has ended only joins, which
// allows an explicit call followed by the destructor.
void WriteRecordingUnit::Terminate() {
    if (m_threadEnded) {
        JoinThread();
        return;
    }
    bool posted = false;
    for (int i = 0; i < kWruTerminateRetries && !posted; ++i) {
        posted = Control(LOCAL_CMD_TERMINATE) == 0;
        // Gives the thread time to take commands before the next attempt; twelve attempts make at
        // most eleven pauses.
        if (!posted && i + 1 < kWruTerminateRetries) Sleep(100);
    }
    if (!posted) {
        WRU_ERROR(0x1223, "Control( LOCAL_CMD_TERMINATE ) Retry Over !", ER_CONTROL);
        return;  // the thread never ends: joining it would hang the caller
    }
    // The wait may last as long as the block being written, since the command is looked at only
    // between blocks.
    JoinThread();
}
