// The file-copy reader: records out, the source file read into the buffer's stream buffer,
// cancel and error records.
#include "mpr/filter/copy/file_reader_filter.h"

#include <algorithm>
#include <cstring>

#include "mpr/dfs/dfs_global.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/filter/copy/file_copy_mon.h"

namespace {

// Feeds the buffer filter with file records and file data, one small piece of work per Step. A
// Step takes the next record if m_fileHandle is -1, turns a pending cancel into a CANCEL record,
// then reads at most one unit into the stream buffer. Helpers set wait when there is no room, and
// a later Step tries again from the same state. Both plugs follow one order: get the write
// pointer, fill the space, then commit with SetWriteNum or SetWriteSize. Failures meet at the end
// of Step, which sends an ERROR record, closes the file and reports EVT_ERROR.
FileCopyThreadFilter::Identity reader_identity() {
    return FileCopyThreadFilter::Identity{0x70, 144, FileReaderMon::Channels(), "EVT_READ_END", " ReadEnd.",
                                          "read/file/base/baseFileReaderFilter", true, false};
}

}  // namespace

BaseFileReaderFilter::BaseFileReaderFilter(ThreadInfo::Tid tid)
    : FileCopyThreadFilter(tid, reader_identity()), mp_fileInfoOutputPlug(new FileInfoOutputPlug()),
      mp_fileBodyOutputPlug(new FileBodyOutputPlug()), mp_fileInfoList(new BaseList(3)),
      mp_fileBodyList(new BaseList(2)) {
    // The buffer cuts a blocked step's nap short when it has made room or set the target.
    mp_fileInfoOutputPlug->SetNotice(&BaseThreadFilter::CutCommandWaitOf, this);
    mp_fileBodyOutputPlug->SetNotice(&BaseThreadFilter::CutCommandWaitOf, this);
    // Started once the plugs, lists and notices are in place, because Step works on them.
    StartThread();
    FileReaderMcmd::mp_fileReader = this;
}

BaseFileReaderFilter::~BaseFileReaderFilter() {
    // The thread is ended before the deletes, since Step uses the plugs and lists.
    Terminate();
    FileReaderMcmd::mp_fileReader = nullptr;
    delete mp_fileInfoOutputPlug;
    delete mp_fileBodyOutputPlug;
    delete mp_fileInfoList;
    delete mp_fileBodyList;
}

UInt32 BaseFileReaderFilter::SetInitParam(const InitParam& param) {
    // A refusal stores nothing, so parameters accepted earlier stay in force. The client is not
    // deleted by this class and must remain valid while files are read.
    if (param.p_dfs == nullptr || param.readUnitSize == 0) return Code(R_NOT_INITIALISED);
    mp_dfs = param.p_dfs;
    m_readUnitSize = param.readUnitSize;
    mb_setInitParam = 1;
    return 0;
}

UInt32 BaseFileReaderFilter::GetOpenMode(UInt32* mode) {
    *mode = dfs::omRead;
    return 0;
}

// A derived class supplies the records and must set last in the final one, as Step reports EVT_END
// only after a file with that mark.
UInt32 BaseFileReaderFilter::GetNextDubbingFileInfo(FileInfo* info) {
    std::memset(info, 0, sizeof *info);
    return 0;
}

UInt32 BaseFileReaderFilter::GetCancelPoint(CancelPointInfo* info) {
    // The answer is a total counted from the start of the section, not the number of bytes still
    // to read.
    info->cutSize = info->dubSize;
    info->cutPadding = 0;
    return 0;
}

// Opens nothing; the first Step fetches the record and opens its file.
UInt32 BaseFileReaderFilter::Run() { return mb_setInitParam != 0 ? 0 : Code(R_NOT_INITIALISED); }

UInt32 BaseFileReaderFilter::Stop() {
    UInt32 rc = CloseFile();
    // A cancel that has not been carried out is dropped here, so it cannot cut a file of the next
    // run.
    mb_cancel = 0;
    mb_suspend = 0;
    return rc;
}

UInt32 BaseFileReaderFilter::Cancel() {
    mb_cancel = 1;
    return 0;
}

// While running, this just sets the flag, and the cut is made in a later Step; the answer
// therefore does not mean that the copy has ended. In STATE_STOP there is nothing to cancel and
// the answer is 0; other states get R_BAD_STATE.
void BaseFileReaderFilter::OnCancelCommand() {
    UInt32 rc = 0;
    if (GetState() == STATE_RUN) rc = Cancel();
    else if (GetState() != STATE_STOP) rc = Error(Code(R_BAD_STATE), nullptr, __LINE__);
    Answer(CMD_CANCEL, &rc, sizeof rc);
}

void BaseFileReaderFilter::Step() {
    UInt32 rc = 0;
    bool wait = false, fileEnd = false;
    if (m_fileHandle == -1 && (rc = SetTargetFile(&wait)) != 0) Error(rc, "SetTargetFile() Error.", __LINE__);
    if (rc == 0 && !wait) {
        // Comes after the file is open, because the CANCEL record is derived from the current
        // file's record and position. A cancel that arrives between two files thus applies to the
        // next one.
        if (mb_cancel != 0 && (rc = SetCacelFileInfo(&wait)) != 0) Error(rc, "SetCacelFileInfo() Error.", __LINE__);
        if (rc == 0 && !wait && (rc = ReadStream(&fileEnd, &wait)) != 0) Error(rc, "ReadStream() Error.", __LINE__);
    }
    if (rc == 0 && wait) {
        // Returning here loses nothing: no record has been fetched without being sent, and a
        // CANCEL record already sent has cleared mb_cancel.
        mb_suspend = 1;
        return;
    }
    if (rc == 0 && fileEnd) {
        if (mb_lastFile != 0) {
            EndLine();
            if (UInt32 stopped = Stop(); stopped != 0) Error(stopped, "Stop() Error.", __LINE__);
            // The state changes before the report, so a receiver of EVT_END finds the reader
            // already stopped.
            SetState(STATE_STOP);
            const UInt32 result = 0;
            Report(EVT_END, &result, sizeof result);
            return;
        }
        // Closing resets the handle to -1, which makes the next Step fetch another record.
        if ((rc = CloseFile()) != 0) Error(rc, "CloseFile() Error.", __LINE__);
    }
    if (rc == 0) return;
    // The error end: an ERROR record where a slot is free, the file closed, EVT_ERROR.
    if (UInt32 sent = SetErrorFileInfo(); sent != 0) Error(sent, "SetErrorFileInfo() Error.", __LINE__);
    // Failures during this clean-up are logged from their own variables, so rc still carries the
    // original cause into EVT_ERROR.
    if (UInt32 stopped = Stop(); stopped != 0) Error(stopped, "Stop() Error.", __LINE__);
    SetState(STATE_STOP);
    Report(EVT_ERROR, &rc, sizeof rc);
}

UInt32 BaseFileReaderFilter::SetTargetFile(bool* wait) {
    UInt32 rc = ReadFileInfo(wait);
    if (rc != 0) {
        Error(rc, "ReadFileInfo() Error.", __LINE__);
        return rc;
    }
    if (*wait) return 0;
    if ((rc = OpenFile()) != 0) return Error(rc, "OpenFile() Error.", __LINE__);
    // If the seek fails the file is already open; the error end of Step closes it through Stop.
    if ((rc = SeekFileOffset(m_fileOffset)) != 0) return Error(rc, "SeekFileOffset() Error.", __LINE__);
    return 0;
}

UInt32 BaseFileReaderFilter::ReadFileInfo(bool* wait) {
    if (mp_fileInfoOutputPlug->GetWritePointer(mp_fileInfoList) != 0)
        return Error(ER_INFO_GET_POINTER, "mp_fileInfoOutputPlug->GetWritePointer() Error.", __LINE__);
    // Tested before the derived class is asked, so waiting does not use up one of its records.
    // With 2 slots free the reader waits; with 3 it sends and leaves two for a CANCEL and an ERROR
    // record.
    if (mp_fileInfoList->GetNum() < FILE_INFO_NEED_REMAIN_FOR_NORMAL) {
        *wait = true;
        return 0;
    }
    void* slot = nullptr;
    UInt32 size = 0;
    if (mp_fileInfoList->Get(0, &slot, &size) != 0)
        return Error(ER_INFO_LIST_GET, "mp_fileInfoList->Get() Error.", __LINE__);
    // Built in a local record; the slot is written after the hook and SetRunParam have succeeded,
    // and SetWriteNum then hands it over.
    FileInfo info{};
    UInt32 rc = GetNextDubbingFileInfo(&info);
    if (rc != 0) return Error(rc, "GetNextDubbingFileInfo() Error.", __LINE__);
    if ((rc = SetRunParam(info)) != 0) return Error(rc, "SetRunParam() Error.", __LINE__);
    std::memcpy(slot, &info, sizeof info);
    if (mp_fileInfoOutputPlug->SetWriteNum(1) != 0)
        return Error(ER_INFO_SET_NUM, "mp_fileInfoOutputPlug->SetWriteNum() Error.", __LINE__);
    return 0;
}

UInt32 BaseFileReaderFilter::SetRunParam(const FileInfo& info) {
    const size_t n = strnlen(info.srcPath, sizeof info.srcPath);
    std::memcpy(m_filePath, info.srcPath, n);
    m_filePath[n] = 0;
    if (UInt32 rc = SplitPath(m_filePath, m_dirPath, m_fileName); rc != 0) return Error(rc, "SplitPath() Error.", __LINE__);
    // The record counts in units of byteSize. With byteSize 2, offset 100 and dubSize 300, reading
    // starts at byte 200 and covers 600 bytes.
    m_fileOffset = UInt32(info.byteSize * info.offset);
    m_dubSize = m_readRemainSize = UInt32(info.byteSize * info.dubSize);
    m_dubSizeCancel = 0;
    m_paddingBottomSizeCancel = 0;
    mb_lastFile = info.last;
    // Kept as the pattern for a CANCEL record, which repeats this file's other fields.
    m_fileInfo = info;
    return 0;
}

UInt32 BaseFileReaderFilter::OpenFile() {
    UInt32 mode = 0;
    if (UInt32 rc = GetOpenMode(&mode); rc != 0) return Error(rc, "GetOpenMode() Error.", __LINE__);
    UInt32 handle = 0;
    UInt32 rc = mp_dfs->Open(m_filePath, mode, &handle);
    if (rc != 0) {
        m_fileHandle = -1;
        return DfsError(rc, ER_DFS_OPEN, "dfs_If::Open() Error.", "dfs_If::Open() ConvErr().", __LINE__);
    }
    // Stored as a signed value so that -1 can stand for no open file.
    m_fileHandle = static_cast<Int32>(handle);
    return 0;
}

UInt32 BaseFileReaderFilter::SeekFileOffset(UInt64 position) {
    UInt64 reached = 0;
    UInt32 rc = mp_dfs->Seek(static_cast<UInt32>(m_fileHandle), dfs_Global::SEEK_FROM_START,
                             static_cast<Int64>(position), &reached);
    if (rc != 0) return DfsError(rc, ER_DFS_SEEK, "dfs_If::Seek() Error.", "dfs_If::Seek() ConvErr().", __LINE__);
    return 0;
}

UInt32 BaseFileReaderFilter::ReadStream(bool* fileEnd, bool* wait) {
    if (mp_fileBodyOutputPlug->GetWritePointer(mp_fileBodyList) != 0)
        return Error(ER_BODY_GET_POINTER, "mp_fileBodyOutputPlug->GetWritePointer() Error.", __LINE__);
    if (mp_fileBodyList->GetNum() == 0) {
        // With no space in the stream buffer, a file that has been read to its end can still
        // finish; otherwise the reader waits.
        if (m_readRemainSize == 0) *fileEnd = true;
        else *wait = true;
        return 0;
    }
    void* area = nullptr;
    UInt32 areaSize = 0;
    if (mp_fileBodyList->Get(0, &area, &areaSize) != 0)
        return Error(ER_BODY_LIST_GET, "mp_fileBodyList->Get() Error.", __LINE__);
    // With a unit of 65536 and 150000 bytes left, the reads are 65536, 65536 and 18928. The
    // comparison is made in 64 bits, so a large remainder is not cut before it.
    const UInt32 n = static_cast<UInt32>(std::min<UInt64>(m_readUnitSize, m_readRemainSize));
    // Reached for a section of 0 bytes, or when a cancel has cut the rest away; the file ends
    // without a read.
    if (n == 0) {
        *fileEnd = true;
        return 0;
    }
    // A short area waits for the ring to turn: a unit is read whole, only a file's last
    // piece is shorter.
    if (n > areaSize) {
        *wait = true;
        return 0;
    }
    UInt32 got = 0;
    UInt32 rc = mp_dfs->Read(static_cast<UInt32>(m_fileHandle), area, n, &got);
    if (rc != 0) return DfsError(rc, ER_DFS_READ, "dfs_If::Read() Error.", "dfs_If::Read() ConvErr().", __LINE__);
    // A short read is an error, and the return comes before SetWriteSize, so the partial data is
    // not committed.
    if (got != n) {
        const MonCtrl& err = FileReaderMon::m_monErr;
        err.PutTag();
        err.PutStr(" readSize : 0x");
        err.PutHex(8, n);
        err.PutStr(" compSize : 0x");
        err.PutHexLn(8, got);
        return Error(ER_SHORT_READ, nullptr, __LINE__);
    }
    m_readRemainSize -= n;
    if (mp_fileBodyOutputPlug->SetWriteSize(n) != 0)
        return Error(ER_BODY_SET_SIZE, "mp_fileBodyOutputPlug->SetWriteSize() Error.", __LINE__);
    // The end is flagged in the same Step as the last read, with no extra empty pass.
    if (m_readRemainSize == 0) *fileEnd = true;
    return 0;
}

UInt32 BaseFileReaderFilter::SetCacelFileInfo(bool* wait) {
    if (mp_fileInfoOutputPlug->GetWritePointer(mp_fileInfoList) != 0)
        return Error(ER_INFO_GET_POINTER, "mp_fileInfoOutputPlug->GetWritePointer() Error.", __LINE__);
    // One slot is enough here. With none free, mb_cancel stays set and the next Step tries again.
    if (mp_fileInfoList->GetNum() == 0) {
        *wait = true;
        return 0;
    }
    void* slot = nullptr;
    UInt32 size = 0;
    if (mp_fileInfoList->Get(0, &slot, &size) != 0)
        return Error(ER_INFO_LIST_GET, "mp_fileInfoList->Get() Error.", __LINE__);
    if (UInt32 rc = MakeCancelFileInfo(static_cast<FileInfo*>(slot)); rc != 0)
        return Error(rc, "MakeCancelFileInfo() Error.", __LINE__);
    if (mp_fileInfoOutputPlug->SetWriteNum(1) != 0)
        return Error(ER_INFO_SET_NUM, "mp_fileInfoOutputPlug->SetWriteNum() Error.", __LINE__);
    // Cleared after the record is committed, so one cancel command yields one CANCEL record.
    mb_cancel = 0;
    return 0;
}

// The cut is kept between what was read and the whole section: the bytes already read are
// in the stream buffer, and a cut before them would leave the remaining count below zero.
UInt32 BaseFileReaderFilter::MakeCancelFileInfo(FileInfo* slot) {
    const UInt64 readSoFar = m_dubSize - m_readRemainSize;
    if (m_readRemainSize != 0) {
        CancelPointInfo point{m_fileName, m_fileOffset, m_dubSize, m_fileHandle, readSoFar, 0, 0};
        if (UInt32 rc = GetCancelPoint(&point); rc != 0) return Error(rc, "GetCancelPoint() Error.", __LINE__);
        // With 1000 bytes in the section and 300 read, a cut of 600 is taken as it is, a cut of
        // 200 is raised to 300 and a cut of 5000 is lowered to 1000.
        m_dubSizeCancel = std::min(m_dubSize, std::max(readSoFar, point.cutSize));
        m_paddingBottomSizeCancel = point.cutPadding;
    } else {
        // Nothing is left to cut, as in a section of 0 bytes, so the hook is not asked.
        m_dubSizeCancel = m_dubSize;
        m_paddingBottomSizeCancel = 0;
    }
    mb_lastFile = 1;
    // The hook was given the open handle and may have moved the file position; reading must go on
    // right behind the bytes already taken.
    if (UInt32 rc = SeekFileOffset(m_fileOffset + readSoFar); rc != 0) return Error(rc, "SeekFileOffset() Error.", __LINE__);
    // Takes off the part behind the cut: with 1000 bytes, 300 read and a cut at 600, the remainder
    // falls from 700 to 300.
    m_readRemainSize -= m_dubSize - m_dubSizeCancel;
    FileInfo cancel = m_fileInfo;
    cancel.infoType = FileInfo::CANCEL;
    // Sizes go back into the record's units, so 600 bytes with byteSize 2 become 300. A byteSize
    // of 0 would divide by zero and is replaced by 1.
    const UInt64 unit = cancel.byteSize != 0 ? cancel.byteSize : 1;
    cancel.dubSize = static_cast<UInt32>(m_dubSizeCancel / unit);
    cancel.padBottom = static_cast<UInt32>(m_paddingBottomSizeCancel / unit);
    cancel.last = 1;
    std::memcpy(slot, &cancel, sizeof cancel);
    return 0;
}

UInt32 BaseFileReaderFilter::SetErrorFileInfo() {
    if (mp_fileInfoOutputPlug->GetWritePointer(mp_fileInfoList) != 0)
        return Error(ER_INFO_GET_POINTER, "mp_fileInfoOutputPlug->GetWritePointer() Error.", __LINE__);
    // Does not wait for room, as the reader is about to stop. Without a free slot it returns an
    // error, which Step logs before it still reports EVT_ERROR.
    if (mp_fileInfoList->GetNum() < FILE_INFO_NEED_REMAIN_FOR_ERROR)
        return Error(ER_INFO_LIST_GET, "fileInfoListNum < FILE_INFO_NEED_REMAIN_FOR_ERROR", __LINE__);
    void* slot = nullptr;
    UInt32 size = 0;
    if (mp_fileInfoList->Get(0, &slot, &size) != 0)
        return Error(ER_INFO_LIST_GET, "mp_fileInfoList->Get() Error.", __LINE__);
    FileInfo error{};
    error.infoType = FileInfo::ERROR;
    error.last = 1;
    std::memcpy(slot, &error, sizeof error);
    if (mp_fileInfoOutputPlug->SetWriteNum(1) != 0)
        return Error(ER_INFO_SET_NUM, "mp_fileInfoOutputPlug->SetWriteNum() Error.", __LINE__);
    return 0;
}

UInt32 BaseFileReaderFilter::CloseFile() {
    UInt32 result = 0;
    // With no file open this does no client call and returns 0, so Stop may follow an earlier
    // close.
    if (m_fileHandle != -1) {
        const UInt32 handle = static_cast<UInt32>(m_fileHandle);
        UInt32 rc = mp_dfs->Close(handle, 0);
        if (rc != 0) {
            result = DfsError(rc, ER_DFS_CLOSE, "dfs_If::Close() Error.", "dfs_If::Close() ConvErr().", __LINE__);
            // The second, forced attempt does not change the result: the caller still learns of
            // the first failure.
            if (result != 0 && (rc = mp_dfs->Close(handle, 1)) != 0) Error(rc, "dfs_If::Close(Force) Error.", __LINE__);
        }
    }
    // The handle is forgotten even if both attempts failed, so it is not used or closed again.
    m_fileHandle = -1;
    m_fileInfo = FileInfo{};
    return result;
}

void BaseFileReaderFilter::PrintStatus() {
    using L = FileCopyStatusLines;
    const MonCtrl& mon = FileReaderMon::m_monCmd;
    L::Heading(mon, " [BaseFileReaderFilter]");
    L::Address(mon, "this", this);
    L::Value(mon, "m_state", GetState());
    L::Value(mon, "mb_mainRunning", mb_mainRunning.load());
    L::Value(mon, "mb_setInitParam", mb_setInitParam);
    L::Value(mon, "mb_suspend", mb_suspend);
    L::Rule(mon);
    L::Address(mon, "mp_dfs", mp_dfs);
    L::Value(mon, "m_readUnitSize", m_readUnitSize);
    L::Rule(mon);
    L::Text(mon, "m_filePath", m_filePath);
    L::Text(mon, "m_dirPath", m_dirPath);
    L::Text(mon, "m_fileName", m_fileName);
    // With no file open, -1 is printed as eight F digits.
    L::Value(mon, "m_fileHandle", static_cast<UInt32>(m_fileHandle));
    L::Value64(mon, "m_fileOffset", m_fileOffset);
    L::Value64(mon, "m_dubSize", m_dubSize);
    L::Value64(mon, "m_dubSizeCancel", m_dubSizeCancel);
    L::Value64(mon, "m_readRemainSize", m_readRemainSize);
    L::Value(mon, "m_paddingBottomSizeCancel", static_cast<UInt32>(m_paddingBottomSizeCancel));
    L::Rule(mon);
}
