// The file-copy buffer: record tables, stream positions, alignment gaps, padding, cancel and
// error records.
#include "mpr/filter/copy/file_buffer_filter.h"

#include <algorithm>
#include <cstring>

#include "mpr/filter/copy/file_copy_mon.h"

namespace {

constexpr UInt32 kFreeEntriesForNormal = 3;

FileCopyThreadFilter::Identity buffer_identity() {
    return FileCopyThreadFilter::Identity{0x72, 145, FileBufferMon::Channels(), "EVT_BUFFER_END", " BufferEnd.",
                                          "buffer/file/base/baseFileBufferFilter", false, false};
}

BaseFileBufferFilter* self(void* owner) { return static_cast<BaseFileBufferFilter*>(owner); }
// (Before SetInitParam the callbacks answer 0x72000005: there are no tables or rings yet.)

UInt32 gap_to_alignment(UInt64 offset, UInt32 align) { return static_cast<UInt32>((align - offset % align) % align); }

}  // namespace

BaseFileBufferFilter::BaseFileBufferFilter(ThreadInfo::Tid tid)
    : FileCopyThreadFilter(tid, buffer_identity()),
      mp_fileInfoInputPlug(new FileInfoInputPlug(&GetFileInfoWritePointer, &SetFileInfoWriteNum, this)),
      mp_fileBodyInputPlug(new FileBodyInputPlug(&GetFileBodyWritePointer, &SetFileBodyWriteSize, this)),
      mp_fileInfoOutputPlug(new FileInfoOutputPlug(&GetFileInfoReadPointer, &SetFileInfoReadNum, this)),
      mp_fileBodyOutputPlug(new FileBodyOutputPlug(&GetFileBodyReadPointer, &SetFileBodyReadSize, this)) {
    StartThread();
    FileBufferMcmd::mp_fileBuffer = this;
}

BaseFileBufferFilter::~BaseFileBufferFilter() {
    Terminate();
    FileBufferMcmd::mp_fileBuffer = nullptr;
    delete mp_fileInfoInputPlug;
    delete mp_fileBodyInputPlug;
    delete mp_fileInfoOutputPlug;
    delete mp_fileBodyOutputPlug;
    delete[] mp_fileInfoSrcTable;
    delete[] mp_fileInfoDstTable;
}

UInt32 BaseFileBufferFilter::SetInitParam(const InitParam& param) {
    // Every file's data starts on an alignment boundary and is read a whole unit at a time
    // into one piece: a part block at the buffer's end would leave the reader waiting there
    // for room that never comes.
    if (param.streamBufferAddr == nullptr || param.bufferAlignSize == 0 || (param.streamBufferSize >> 20) == 0 ||
        param.streamBufferSize % param.bufferAlignSize != 0 || mb_setInitParam != 0)
        return Code(R_NOT_INITIALISED);
    mp_streamBufferAddr = static_cast<UInt8*>(param.streamBufferAddr);
    m_streamBufferSize = param.streamBufferSize;
    m_bufferAlignSize = param.bufferAlignSize;
    m_fileInfoNum = (m_streamBufferSize >> 20) + 3;
    mp_fileInfoSrcTable = new FileInfo[m_fileInfoNum]();
    mp_fileInfoDstTable = new FileInfo[m_fileInfoNum]();
    mb_setInitParam = 1;
    return 0;
}

UInt32 BaseFileBufferFilter::Used(const IndexRing& ring) const {
    const UInt32 w = ring.write.load(std::memory_order_acquire), r = ring.read.load(std::memory_order_acquire);
    return (w + m_fileInfoNum - r) % m_fileInfoNum;
}

UInt32 BaseFileBufferFilter::Free(const IndexRing& ring) const { return m_fileInfoNum - 1 - Used(ring); }

UInt32 BaseFileBufferFilter::ReaderFree() const {
    const UInt32 w = m_srcWrite.load(std::memory_order_acquire), r = m_dstRead.load(std::memory_order_acquire);
    return (r + m_streamBufferSize - w - 1) % m_streamBufferSize;
}

UInt32 BaseFileBufferFilter::Unreleased() const {
    return Distance(m_release.load(std::memory_order_acquire), m_srcWrite.load(std::memory_order_acquire));
}

UInt32 BaseFileBufferFilter::Ready() const {
    return Distance(m_dstRead.load(std::memory_order_acquire), m_release.load(std::memory_order_acquire));
}

void BaseFileBufferFilter::DescribeArea(UInt32 offset, UInt32 n, BaseList* list) const {
    if (list->GetMaxNum() < 2) return;
    const UInt32 first = std::min(n, m_streamBufferSize - offset);
    list->Add(mp_streamBufferAddr + offset, first);
    if (n > first) list->Add(mp_streamBufferAddr, n - first);
}

void BaseFileBufferFilter::Advance(std::atomic<UInt32>& position, UInt32 n) {
    position.store((position.load(std::memory_order_relaxed) + n) % m_streamBufferSize, std::memory_order_release);
}

void BaseFileBufferFilter::Release(UInt32 n) {
    Advance(m_release, n);
    if (n != 0) mb_moved = 1;
}

void BaseFileBufferFilter::NotifyNeighbours() {
    mp_fileBodyInputPlug->NotifyPeer();
    mp_fileBodyOutputPlug->NotifyPeer();
}

void BaseFileBufferFilter::SkipGap(std::atomic<UInt32>& position, UInt32 space, UInt32& gap, UInt8& need) {
    if (gap != 0) {
        const UInt32 n = std::min(space, gap);
        Advance(position, n);
        gap -= n;
    }
    if (gap == 0) need = 0;
}

bool BaseFileBufferFilter::CommitFileBytes(std::atomic<UInt32>& position, std::atomic<UInt64>& remain, UInt64 n,
                                           UInt32 space, UInt32& gap, UInt8& need) {
    const UInt64 left = remain.load(std::memory_order_acquire);
    if (left < n || n > space) return false;
    const UInt32 at = static_cast<UInt32>((position.load(std::memory_order_relaxed) + n) % m_streamBufferSize);
    if (left == n) {
        gap = gap_to_alignment(at, m_bufferAlignSize);
        need = 1;
    }
    position.store(at, std::memory_order_release);
    remain.store(left - n, std::memory_order_release);
    return true;
}

// ---- the reader's side --------------------------------------------------------------------------

UInt32 BaseFileBufferFilter::GetFileInfoWritePointer(BaseList* list, void* owner) {
    BaseFileBufferFilter* f = self(owner);
    if (f->mb_setInitParam == 0) return f->Code(R_NOT_INITIALISED);
    list->Clear();
    const UInt32 k = std::min(f->Free(f->m_rbFileInfoSrc), list->GetMaxNum());
    UInt32 index = f->m_rbFileInfoSrc.write.load(std::memory_order_relaxed);
    for (UInt32 i = 0; i < k; ++i, index = f->Next(index, 1)) {
        if (UInt32 rc = list->Add(&f->mp_fileInfoSrcTable[index], sizeof(FileInfo)); rc != 0) {
            f->Error(rc, "BaseList::Add() Error.", __LINE__);
            return f->Error(ER_INFO_LIST_ADD_SRC, "BaseList::Add() ConvErr().", __LINE__);
        }
    }
    return 0;
}

UInt32 BaseFileBufferFilter::SetFileInfoWriteNum(unsigned long n, void* owner) {
    BaseFileBufferFilter* f = self(owner);
    if (f->mb_setInitParam == 0) return f->Code(R_NOT_INITIALISED);
    const UInt32 n32 = static_cast<UInt32>(std::min<unsigned long>(n, f->Free(f->m_rbFileInfoSrc)));
    f->m_rbFileInfoSrc.write.store(f->Next(f->m_rbFileInfoSrc.write.load(std::memory_order_relaxed), n32),
                                   std::memory_order_release);
    f->CutCommandWait();
    return 0;
}

UInt32 BaseFileBufferFilter::GetFileBodyWritePointer(BaseList* list, void* owner) {
    BaseFileBufferFilter* f = self(owner);
    if (f->mb_setInitParam == 0) return f->Code(R_NOT_INITIALISED);
    list->Clear();
    if (f->mb_needAlignBufferSrc != 0) {
        f->AlignStreamBufferSrc();
        if (f->mb_needAlignBufferSrc != 0) return 0;
    }
    const UInt32 k = static_cast<UInt32>(
        std::min<UInt64>(f->ReaderFree(), f->m_srcTgtFileRemainSize.load(std::memory_order_acquire)));
    if (k != 0) f->DescribeArea(f->m_srcWrite.load(std::memory_order_relaxed), k, list);
    return 0;
}

UInt32 BaseFileBufferFilter::AlignStreamBufferSrc() {
    SkipGap(m_srcWrite, ReaderFree(), m_alignBufferRemainSizeSrc, mb_needAlignBufferSrc);
    return 0;
}

UInt32 BaseFileBufferFilter::SetFileBodyWriteSize(unsigned long n, void* owner) {
    BaseFileBufferFilter* f = self(owner);
    if (f->mb_setInitParam == 0) return f->Code(R_NOT_INITIALISED);
    if (!f->CommitFileBytes(f->m_srcWrite, f->m_srcTgtFileRemainSize, n, f->ReaderFree(), f->m_alignBufferRemainSizeSrc,
                            f->mb_needAlignBufferSrc))
        return f->Error(ER_BODY_WRITE_TOO_LARGE, "SetFileBodyWriteSize() writeSize too large.", __LINE__);
    f->CutCommandWait();
    return 0;
}

// ---- the writer's side --------------------------------------------------------------------------

UInt32 BaseFileBufferFilter::GetFileInfoReadPointer(BaseList* list, void* owner) {
    BaseFileBufferFilter* f = self(owner);
    if (f->mb_setInitParam == 0) return f->Code(R_NOT_INITIALISED);
    list->Clear();
    if (f->Used(f->m_rbFileInfoDst) == 0) return 0;
    const UInt32 index = f->m_rbFileInfoDst.read.load(std::memory_order_relaxed);
    if (UInt32 rc = list->Add(&f->mp_fileInfoDstTable[index], sizeof(FileInfo)); rc != 0) {
        f->Error(rc, "BaseList::Add() Error.", __LINE__);
        return f->Error(ER_INFO_LIST_ADD_DST, "BaseList::Add() ConvErr().", __LINE__);
    }
    return 0;
}

UInt32 BaseFileBufferFilter::SetFileInfoReadNum(unsigned long n, void* owner) {
    BaseFileBufferFilter* f = self(owner);
    if (f->mb_setInitParam == 0) return f->Code(R_NOT_INITIALISED);
    if (n > 1) return f->Error(ER_INFO_READ_TOO_LARGE, "SetFileInfoReadNum() readSize too large.", __LINE__);
    if (n == 0 || f->Used(f->m_rbFileInfoDst) == 0) return 0;
    const UInt32 index = f->m_rbFileInfoDst.read.load(std::memory_order_relaxed);
    const FileInfo& info = f->mp_fileInfoDstTable[index];
    f->m_dstTgtFileRemainSize.store(UInt32(info.byteSize * info.dubSize), std::memory_order_release);
    f->m_rbFileInfoDst.read.store(f->Next(index, 1), std::memory_order_release);
    f->CutCommandWait();
    return 0;
}

UInt32 BaseFileBufferFilter::GetFileBodyReadPointer(BaseList* list, void* owner) {
    BaseFileBufferFilter* f = self(owner);
    if (f->mb_setInitParam == 0) return f->Code(R_NOT_INITIALISED);
    list->Clear();
    if (f->mb_needAlignBufferDst != 0) {
        f->AlignBufferDst();
        if (f->mb_needAlignBufferDst != 0) return 0;
    }
    const UInt32 k =
        static_cast<UInt32>(std::min<UInt64>(f->Ready(), f->m_dstTgtFileRemainSize.load(std::memory_order_acquire)));
    if (k != 0) f->DescribeArea(f->m_dstRead.load(std::memory_order_relaxed), k, list);
    return 0;
}

UInt32 BaseFileBufferFilter::AlignBufferDst() {
    SkipGap(m_dstRead, Ready(), m_alignBufferRemainSizeDst, mb_needAlignBufferDst);
    return 0;
}

UInt32 BaseFileBufferFilter::SetFileBodyReadSize(unsigned long n, void* owner) {
    BaseFileBufferFilter* f = self(owner);
    if (f->mb_setInitParam == 0) return f->Code(R_NOT_INITIALISED);
    if (!f->CommitFileBytes(f->m_dstRead, f->m_dstTgtFileRemainSize, n, f->Ready(), f->m_alignBufferRemainSizeDst,
                            f->mb_needAlignBufferDst))
        return f->Error(ER_BODY_READ_TOO_LARGE, "SetFileBodyReadSize() readSize too large.", __LINE__);
    f->CutCommandWait();
    f->mp_fileBodyInputPlug->NotifyPeer();
    return 0;
}

// ---- the buffer's thread ------------------------------------------------------------------------

UInt32 BaseFileBufferFilter::Padding(UInt8*, UInt32) { return 0; }

UInt32 BaseFileBufferFilter::Run() { return mb_setInitParam != 0 ? 0 : Code(R_NOT_INITIALISED); }

UInt32 BaseFileBufferFilter::Stop() {
    mb_targetDone = 0;
    mb_suspend = 0;
    mb_setTargetFile = 0;
    return 0;
}

void BaseFileBufferFilter::Step() {
    mb_moved = 0;
    StepOnce();
    if (mb_moved != 0) NotifyNeighbours();
}

void BaseFileBufferFilter::StepOnce() {
    UInt32 rc = 0;
    bool wait = false;
    if (mb_setTargetFile == 0 && TakeLateCancel()) {
        EndLine();
        if (UInt32 stopped = Stop(); stopped != 0) Error(stopped, "Stop() Error.", __LINE__);
        SetState(STATE_STOP);
        const UInt32 result = 0;
        Report(EVT_END, &result, sizeof result);
        return;
    }
    if (mb_setTargetFile == 0) {
        if ((rc = SkipBuffer(&wait)) != 0) Error(rc, "SkipBuffer() Error.", __LINE__);
        if (rc == 0 && wait) {
            bool found = false;
            if ((rc = CheckErrorFileInfo(&found)) != 0) Error(rc, "CheckErrorFileInfo() Error.", __LINE__);
            else if (found) rc = Error(ER_ERROR_FILE_INFO, "Detected Error File Info.", __LINE__);
        } else if (rc == 0 && (rc = SetTargetFile(&wait)) != 0) {
            Error(rc, "SetTargetFile() Error.", __LINE__);
        }
    }
    if (rc == 0 && !wait && mb_setTargetFile != 0) {
        if ((rc = BufferStream(&wait)) != 0) {
            Error(rc, "BufferStream() Error.", __LINE__);
            Error(rc, "Buffer() Error.", __LINE__);
        } else if (wait) {
            bool found = false;
            if ((rc = CheckErrorFileInfo(&found)) != 0) Error(rc, "CheckErrorFileInfo() Error.", __LINE__);
            else if (found) rc = Error(ER_ERROR_FILE_INFO, "Detected Error File Info.", __LINE__);
        }
    }
    if (rc != 0) {
        ErrorEnd(rc);
        return;
    }
    if (wait) {
        mb_suspend = 1;
        return;
    }
    if (mb_setTargetFile == 0 || m_bufferRemainSize != 0) return;
    if (mb_lastFile != 0) {
        EndLine();
        if (UInt32 stopped = Stop(); stopped != 0) Error(stopped, "Stop() Error.", __LINE__);
        SetState(STATE_STOP);
        const UInt32 result = 0;
        Report(EVT_END, &result, sizeof result);
        return;
    }
    mb_setTargetFile = 0;
    mb_targetDone = 1;
}

bool BaseFileBufferFilter::TakeLateCancel() {
    if (mb_targetDone == 0 || Used(m_rbFileInfoSrc) == 0 || Free(m_rbFileInfoDst) == 0) return false;
    const UInt32 index = m_rbFileInfoSrc.read.load(std::memory_order_relaxed);
    const FileInfo& info = mp_fileInfoSrcTable[index];
    if (info.infoType != FileInfo::CANCEL || std::strncmp(info.srcPath, m_targetInfo.srcPath, sizeof info.srcPath) != 0 ||
        std::strncmp(info.dstPath, m_targetInfo.dstPath, sizeof info.dstPath) != 0)
        return false;
    const UInt32 to = m_rbFileInfoDst.write.load(std::memory_order_relaxed);
    mp_fileInfoDstTable[to] = info;
    m_rbFileInfoDst.write.store(Next(to, 1), std::memory_order_release);
    m_rbFileInfoSrc.read.store(Next(index, 1), std::memory_order_release);
    mb_targetDone = 0;
    mb_moved = 1;
    return true;
}

void BaseFileBufferFilter::ErrorEnd(UInt32 rc) {
    // The writer stops too: an ERROR record in its table (the reader's three-slot rule
    // keeps an entry free for it).
    if (Free(m_rbFileInfoDst) != 0) {
        mb_moved = 1;
        const UInt32 index = m_rbFileInfoDst.write.load(std::memory_order_relaxed);
        FileInfo& error = mp_fileInfoDstTable[index];
        error = FileInfo{};
        error.infoType = FileInfo::ERROR;
        error.last = 1;
        m_rbFileInfoDst.write.store(Next(index, 1), std::memory_order_release);
    }
    if (UInt32 stopped = Stop(); stopped != 0) Error(stopped, "Stop() Error.", __LINE__);
    SetState(STATE_STOP);
    Report(EVT_ERROR, &rc, sizeof rc);
}

UInt32 BaseFileBufferFilter::SkipBuffer(bool* wait) {
    if (m_skipBufferRemainSize != 0) {
        const UInt32 n = std::min(Unreleased(), m_skipBufferRemainSize);
        Release(n);
        m_skipBufferRemainSize -= n;
        if (m_skipBufferRemainSize != 0) *wait = true;
    }
    return 0;
}

UInt32 BaseFileBufferFilter::SetTargetFile(bool* wait) {
    if (UInt32 rc = ReadFileInfo(wait); rc != 0) return Error(rc, "ReadFileInfo() Error.", __LINE__);
    return 0;
}

UInt32 BaseFileBufferFilter::ReadFileInfo(bool* wait) {
    if (Used(m_rbFileInfoSrc) == 0 || Free(m_rbFileInfoDst) < kFreeEntriesForNormal) {
        *wait = true;
        return 0;
    }
    const UInt32 index = m_rbFileInfoSrc.read.load(std::memory_order_relaxed);
    const FileInfo& info = mp_fileInfoSrcTable[index];
    if (info.infoType == FileInfo::ERROR) return Error(ER_ERROR_FILE_INFO, "Detected Error File Info.", __LINE__);
    if (info.infoType != FileInfo::NORMAL) return Error(ER_INVALID_FILE_INFO, "Detected Invalid File Info.", __LINE__);
    if (UInt32 rc = SetRunParam(info); rc != 0) return Error(rc, "SetRunParam() Error.", __LINE__);
    mb_moved = 1;
    const UInt32 to = m_rbFileInfoDst.write.load(std::memory_order_relaxed);
    mp_fileInfoDstTable[to] = info;
    m_rbFileInfoDst.write.store(Next(to, 1), std::memory_order_release);
    m_rbFileInfoSrc.read.store(Next(index, 1), std::memory_order_release);
    return 0;
}

UInt32 BaseFileBufferFilter::SetRunParam(const FileInfo& info) {
    m_paddingTopSize = m_paddingTopRemainSize = info.byteSize * info.padTop;
    m_paddingBottomSize = m_paddingBottomRemainSize = info.byteSize * info.padBottom;
    m_paddingBottomSizeCancel = 0;
    m_dubSize = m_bufferRemainSize = UInt32(info.byteSize * info.dubSize);
    // The reader has brought its count of the previous file to 0 by now.
    m_srcTgtFileRemainSize.store(m_dubSize, std::memory_order_release);
    m_dubSizeCancel = 0;
    m_skipBufferRemainSize = gap_to_alignment(m_dubSize, m_bufferAlignSize);
    mb_lastFile = info.last;
    mb_setTargetFile = 1;
    mb_targetDone = 0;
    m_targetInfo = info;
    return 0;
}

UInt32 BaseFileBufferFilter::BufferStream(bool* wait) {
    if (m_bufferRemainSize == 0) return 0;
    const UInt32 point = m_release.load(std::memory_order_relaxed);
    UInt8* p = mp_streamBufferAddr + point;
    // A release never wraps: the next pass goes on from the buffer's start.
    const UInt32 avail = std::min(Unreleased(), m_streamBufferSize - point);
    const UInt32 cancelled = CheckCancel();
    if (cancelled != 0) Error(cancelled, "CheckCancel() Error.", __LINE__);
    const UInt32 k = static_cast<UInt32>(std::min<UInt64>(avail, m_bufferRemainSize));
    if (k == 0) {
        if (m_bufferRemainSize != 0) *wait = true;
        return cancelled;
    }
    if (cancelled != 0) return cancelled;
    if (m_paddingTopRemainSize != 0) {
        const UInt32 t = std::min(k, m_paddingTopRemainSize);
        if (UInt32 rc = Padding(p, t); rc != 0) return Error(rc, "Padding() Error.", __LINE__);
        m_paddingTopRemainSize -= t;
    }
    // The tail padding is written only into the chunk that reaches it; it never starts
    // before this chunk (a tail longer than what is left of the file pads what is left).
    const UInt64 after = m_bufferRemainSize - k;
    const UInt32 bottom = static_cast<UInt32>(std::min<UInt64>(m_paddingBottomRemainSize, m_bufferRemainSize));
    if (after < bottom) {
        const UInt32 t = static_cast<UInt32>(bottom - after);
        if (UInt32 rc = Padding(p + (m_bufferRemainSize - bottom), t); rc != 0)
            return Error(rc, "Padding() Error.", __LINE__);
        m_paddingBottomRemainSize = static_cast<UInt32>(after);
    }
    Release(k);
    m_bufferRemainSize -= k;
    return 0;
}

UInt32 BaseFileBufferFilter::CheckCancel() {
    if (Used(m_rbFileInfoSrc) == 0) return 0;
    const UInt32 index = m_rbFileInfoSrc.read.load(std::memory_order_relaxed);
    const FileInfo& info = mp_fileInfoSrcTable[index];
    if (info.infoType != FileInfo::CANCEL) return 0;
    const UInt64 cut = UInt32(info.byteSize * info.dubSize);
    const UInt32 padding = info.byteSize * info.padBottom;
    // The released bytes stay released: the cut is never shorter than them (the reader
    // cuts no shorter than what it has read).
    const UInt64 released = m_dubSize - m_bufferRemainSize;
    const UInt64 kept = std::max(cut, released);
    const UInt32 bottomWritten = m_paddingBottomSize - std::min(m_paddingBottomSize, m_paddingBottomRemainSize);
    m_paddingBottomRemainSize = padding > bottomWritten ? padding - bottomWritten : 0;
    m_paddingBottomSizeCancel = padding;
    m_bufferRemainSize = kept - released;
    m_dubSizeCancel = cut;
    mb_lastFile = 1;
    mb_moved = 1;
    m_skipBufferRemainSize = gap_to_alignment(cut, m_bufferAlignSize);
    const UInt32 to = m_rbFileInfoDst.write.load(std::memory_order_relaxed);
    mp_fileInfoDstTable[to] = info;
    m_rbFileInfoDst.write.store(Next(to, 1), std::memory_order_release);
    m_rbFileInfoSrc.read.store(Next(index, 1), std::memory_order_release);
    return 0;
}

UInt32 BaseFileBufferFilter::CheckErrorFileInfo(bool* found) {
    *found = false;
    const UInt32 used = Used(m_rbFileInfoSrc);
    if (used == 0) return 0;
    const UInt32 head = m_rbFileInfoSrc.read.load(std::memory_order_relaxed);
    if (mp_fileInfoSrcTable[head].infoType == FileInfo::ERROR) *found = true;
    if (used >= 2 && mp_fileInfoSrcTable[Next(head, 1)].infoType == FileInfo::ERROR) *found = true;
    return 0;
}

void BaseFileBufferFilter::PrintStatus() {
    using L = FileCopyStatusLines;
    const MonCtrl& mon = FileBufferMon::m_monCmd;
    L::Heading(mon, " [BaseFileBufferFilter]");
    L::Address(mon, "this", this);
    L::Value(mon, "m_state", GetState());
    L::Value(mon, "mb_mainRunning", mb_mainRunning.load());
    L::Value(mon, "mb_setInitParam", mb_setInitParam);
    L::Value(mon, "mb_suspend", mb_suspend);
    L::Rule(mon);
    L::Address(mon, "mp_streamBufferAddr", mp_streamBufferAddr);
    L::Value(mon, "m_streamBufferSize", m_streamBufferSize);
    L::Value(mon, "m_bufferAlignSize", m_bufferAlignSize);
    L::Rule(mon);
    L::Value(mon, "mb_setTargetFile", mb_setTargetFile);
    L::Value(mon, "m_paddingTopSize", m_paddingTopSize);
    mon.PutStrLn("   m_paddingTopSizeCancel     : ----------");
    L::Value(mon, "m_paddingTopRemainSize", m_paddingTopRemainSize);
    L::Value(mon, "m_paddingBottomSize", m_paddingBottomSize);
    L::Value(mon, "m_paddingBottomSizeCancel", m_paddingBottomSizeCancel);
    L::Value(mon, "m_paddingBottomRemainSize", m_paddingBottomRemainSize);
    L::Value64(mon, "m_dubSize", m_dubSize);
    L::Value64(mon, "m_dubSizeCancel", m_dubSizeCancel);
    L::Value64(mon, "m_bufferRemainSize", m_bufferRemainSize);
    L::Value(mon, "mb_lastFile", mb_lastFile);
    // The two views of the stream buffer: the source ring (reader's position, release
    // point) and the destination ring (release point, writer's position).
    const struct {
        const char* name;
        UInt32 read, write;
    } rings[] = {{"mp_rbStreamBufferSrc", m_release.load(), m_srcWrite.load()},
                 {"mp_rbStreamBufferDst", m_dstRead.load(), m_release.load()}};
    for (const auto& ring : rings) {
        L::Rule(mon);
        L::Address(mon, ring.name, mp_streamBufferAddr);
        if (mp_streamBufferAddr == nullptr) continue;
        const UInt32 used = Distance(ring.read, ring.write);
        mon.PutStr("     Used Size                : 0x");
        mon.PutHexLn(8, used);
        mon.PutStr("     Remain Size              : 0x");
        mon.PutHexLn(8, m_streamBufferSize - 1 - used);
        mon.PutStr("     Read  Pointer            : 0x");
        mon.PutHexLn(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(mp_streamBufferAddr + ring.read)));
        mon.PutStr("     Write Pointer            : 0x");
        mon.PutHexLn(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(mp_streamBufferAddr + ring.write)));
    }
    L::Rule(mon);
    L::Value(mon, "m_skipBufferRemainSize", m_skipBufferRemainSize);
    L::Value(mon, "mb_needAlignBufferSrc", mb_needAlignBufferSrc);
    L::Value(mon, "m_srcTgtFileRemainSize", static_cast<UInt32>(m_srcTgtFileRemainSize.load()));
    L::Value(mon, "m_alignBufferRemainSizeSrc", m_alignBufferRemainSizeSrc);
    L::Value(mon, "mb_needAlignBufferDst", mb_needAlignBufferDst);
    L::Value(mon, "m_dstTgtFileRemainSize", static_cast<UInt32>(m_dstTgtFileRemainSize.load()));
    L::Value(mon, "m_alignBufferRemainSizeDst", m_alignBufferRemainSizeDst);
    L::Rule(mon);
}

void BaseFileBufferFilter::PrintFileInfoSrcTable() { PrintTable("FileInfoSrcTable", mp_fileInfoSrcTable, m_rbFileInfoSrc); }
void BaseFileBufferFilter::PrintFileInfoDstTable() { PrintTable("FileInfoDstTable", mp_fileInfoDstTable, m_rbFileInfoDst); }

void BaseFileBufferFilter::PrintTable(const char* heading, const FileInfo* table, const IndexRing& ring) {
    const MonCtrl& mon = FileBufferMon::m_monCmd;
    mon.PutStrLn(heading);
    mon.PutStrLn("Pt Idx InfoType  Byte/Size Offset   DubSize          Pad(T)   Pad(B)   FileType last");
    FileCopyStatusLines::Rule(mon, 84);
    const UInt32 read = ring.read.load(), write = ring.write.load();
    for (UInt32 i = 0; table != nullptr && i < m_fileInfoNum; ++i) {
        const FileInfo& e = table[i];
        mon.PutStr(i == write ? "W" : "_");
        mon.PutStr(i == read ? "R " : "_ ");
        mon.PutDecRight(3, i);
        mon.PutSpace();
        switch (e.infoType) {
            case FileInfo::NORMAL: mon.PutStr("NORMAL   "); break;
            case FileInfo::ERROR: mon.PutStr("*ERROR*  "); break;
            case FileInfo::CANCEL: mon.PutStr("<CANCEL> "); break;
            default:
                mon.PutStr("Undefined( ");
                mon.PutHex(8, e.infoType);
                mon.PutStrLn(" )");
                continue;
        }
        mon.PutHexSp(8, e.byteSize);
        mon.PutHexSp(8, e.offset);
        mon.PutHex(8, 0);
        mon.PutHexSp(8, e.dubSize);
        mon.PutHexSp(8, e.padTop);
        mon.PutHexSp(8, e.padBottom);
        if (e.fileType == FileInfo::BASIC) mon.PutStr("BASIC    ");
        else if (e.fileType == FileInfo::OPTIONAL) mon.PutStr("OPTIONAL ");
        else mon.PutHexSp(8, e.fileType);
        mon.PutStrLn(e.last != 0 ? "LAST" : "----");
        mon.PutStr("              SrcPath = \"");
        mon.PutStr(e.srcPath);
        mon.PutStrLn("\"");
        mon.PutStr("              DstPath = \"");
        mon.PutStr(e.dstPath);
        mon.PutStrLn("\"");
    }
    FileCopyStatusLines::Rule(mon, 75);
}
