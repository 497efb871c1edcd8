// The file-copy writer: destination directory and file, writes from the stream buffer,
// cancel and error records, the close after a file-system failure.
#include "mpr/filter/copy/file_writer_filter.h"

#include <algorithm>
#include <cstring>

#include "mpr/dfs/dfs_global.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/filter/copy/dub_progress.h"
#include "mpr/filter/copy/file_copy_mon.h"

namespace {

// The volume asks for a recovery.
constexpr UInt32 rsNeedRecovery = 1;

FileCopyThreadFilter::Identity writer_identity() {
    return FileCopyThreadFilter::Identity{0x71, 146, FileWriterMon::Channels(), "EVT_WRITE_END", " WriteEnd.",
                                          "write/file/base/baseFileWriterFilter", false, true};
}

}  // namespace

BaseFileWriterFilter::BaseFileWriterFilter(ThreadInfo::Tid tid)
    : FileCopyThreadFilter(tid, writer_identity()), mp_fileInfoInputPlug(new FileInfoInputPlug()),
      mp_fileBodyInputPlug(new FileBodyInputPlug()), mp_fileInfoList(new BaseList(2)),
      mp_fileBodyList(new BaseList(2)) {
    // The buffer cuts a blocked step's nap short when it has released data or records.
    mp_fileInfoInputPlug->SetNotice(&BaseThreadFilter::CutCommandWaitOf, this);
    mp_fileBodyInputPlug->SetNotice(&BaseThreadFilter::CutCommandWaitOf, this);
    // The thread starts only after both plugs and both lists exist, because its steps use them
    // without a null check.
    StartThread();
    FileWriterMcmd::mp_fileWriter = this;
}

BaseFileWriterFilter::~BaseFileWriterFilter() {
    // Terminate comes before the deletes, since Step and the stop path work through these plugs
    // and lists.
    Terminate();
    FileWriterMcmd::mp_fileWriter = nullptr;
    delete mp_fileInfoInputPlug;
    delete mp_fileBodyInputPlug;
    delete mp_fileInfoList;
    delete mp_fileBodyList;
}

// A refused call returns before it stores anything, so parameters accepted earlier stay in force.
// A write unit of 0 has to be refused: WriteStream would compute pieces of 0 bytes, and a file
// with bytes left would neither wait nor finish.
UInt32 BaseFileWriterFilter::SetInitParam(const InitParam& param) {
    if (param.p_dfs == nullptr || param.writeUnitSize == 0) return Code(R_NOT_INITIALISED);
    mp_dfs = param.p_dfs;
    m_writeUnitSize = param.writeUnitSize;
    mb_setInitParam = 1;
    return 0;
}

UInt32 BaseFileWriterFilter::SetMkdirMark(const char*) { return 0; }

UInt32 BaseFileWriterFilter::GetOpenMode(UInt32* mode) {
    *mode = dfs::omCompulsionCreate;
    return 0;
}

UInt32 BaseFileWriterFilter::RemoveIllegalFile(UInt32) { return 0; }

// The count restarts here and not in Stop, so the total of a finished job can still be read, and
// answered to CMD_STOP, until the next run.
UInt32 BaseFileWriterFilter::Run() {
    if (mb_setInitParam == 0) return Code(R_NOT_INITIALISED);
    m_writeFileCount.store(0, std::memory_order_release);
    return 0;
}

// CloseFile has to run before mb_dfsError is cleared, because it reads that flag to choose between
// a normal close and recovery with a forced close. The flags are reset even when the close fails,
// so a failure does not carry over into the next job. With no file open the close part does
// nothing and returns 0.
UInt32 BaseFileWriterFilter::Stop() {
    mb_fileDone = 0;
    UInt32 rc = CloseFile();
    mb_cancel = 0;
    mb_suspend = 0;
    mb_dfsError = 0;
    return rc;
}

// The hook runs before Stop, so an override still finds m_filePath set and, if OpenFile succeeded,
// the file open. Stop runs whether or not the hook fails. When the hook fails its code is returned
// and the result of Stop is dropped.
UInt32 BaseFileWriterFilter::ForceStop(UInt32 flag) {
    if (UInt32 rc = RemoveIllegalFile(flag); rc != 0) {
        Error(rc, "RemoveIllegalFile() Error.", __LINE__);
        Stop();
        return rc;
    }
    UInt32 rc = Stop();
    if (rc != 0) Error(rc, "Stop() Error.", __LINE__);
    return rc;
}

void BaseFileWriterFilter::AfterRunFailed() {
    if (UInt32 rc = ForceStop(1); rc != 0) Error(rc, "ForceStop() Error.", __LINE__);
}

// The command is answered in every state. A writer already stopped reports result 0 and its
// current count; otherwise the result is that of Stop, and the state becomes STATE_STOP even if
// the close failed.
void BaseFileWriterFilter::OnStopCommand() {
    ResultAndCount answer{0, 0};
    if (GetState() != STATE_STOP) {
        answer.result = Stop();
        if (answer.result != 0) {
            Error(answer.result, "Stop() Error.", __LINE__);
            if (UInt32 rc = RemoveIllegalFile(0); rc != 0) Error(rc, "RemoveIllegalFile() Error.", __LINE__);
        }
        SetState(STATE_STOP);
    }
    answer.writeFileCount = GetWriteFileCount();
    Answer(CMD_STOP, &answer, sizeof answer);
}

// The event carries rc, the cause given by the caller; a further failure while stopping is only
// logged and does not replace it. The state is already STATE_STOP when the event goes out, and the
// count is read after the stop.
void BaseFileWriterFilter::ErrorEnd(UInt32 rc, UInt32 flag) {
    if (UInt32 stopped = ForceStop(flag); stopped != 0) Error(stopped, "ForceStop() Error.", __LINE__);
    SetState(STATE_STOP);
    ResultAndCount payload{rc, GetWriteFileCount()};
    Report(EVT_ERROR, &payload, sizeof payload);
}

// One call does a bounded piece of work: it takes a new target if no file is open, then writes at
// most one write unit. A file therefore spans many calls, and progress between them lives in
// m_fileHandle and m_writeRemainSize. Setting mb_suspend marks a call that found no record or too
// little data.
void BaseFileWriterFilter::Step() {
    bool wait = false, complete = false;
    if (m_fileHandle == -1) {
        bool ended = false;
        // The late cancel must be looked for before GetTargetFile, because ReadFileInfo refuses a
        // CANCEL record as invalid and would turn the cancel into an error.
        if (UInt32 rc = TakeLateCancel(&ended); rc != 0) {
            ErrorEnd(rc, 1);
            return;
        }
        // The file named by the cancel was closed and reported in an earlier step, so only the end
        // of the job is reported here and the count stays as it is.
        if (ended) {
            if (UInt32 rc = Stop(); rc != 0) {
                Error(rc, "Stop() Error.", __LINE__);
                ErrorEnd(rc, 0);
                return;
            }
            SetState(STATE_STOP);
            EndLine();
            const UInt32 result = 0;
            Report(EVT_END, &result, sizeof result);
            return;
        }
        if (UInt32 rc = GetTargetFile(&wait); rc != 0) {
            Error(rc, "GetTargetFile() Error.", __LINE__);
            ErrorEnd(rc, 1);
            return;
        }
        if (wait) {
            mb_suspend = 1;
            return;
        }
    }
    // A file opened above gets its first write in the same call. A file of 0 bytes completes at
    // once here, without any stream data.
    if (UInt32 rc = Write(&complete, &wait); rc != 0) {
        Error(rc, "Write() Error.", __LINE__);
        ErrorEnd(rc, 1);
        return;
    }
    if (wait) {
        mb_suspend = 1;
        return;
    }
    if (!complete) return;
    const UInt32 result = 0;
    // Between files only the handle is closed; the job goes on, and the next call looks for a new
    // record. Only BASIC files are counted and reported, and only after a successful close.
    if (mb_lastFile == 0) {
        if (UInt32 rc = CloseFile(); rc != 0) {
            Error(rc, "CloseFile() Error.", __LINE__);
            ErrorEnd(rc, 0);
            return;
        }
        if (m_fileType == FileInfo::BASIC) {
            m_writeFileCount.fetch_add(1, std::memory_order_acq_rel);
            Report(EVT_WRITE_ONE_FILE, &result, sizeof result);
        }
        // From now until SetRunParam accepts the next record, a CANCEL naming this file is still
        // honoured by TakeLateCancel.
        mb_fileDone = 1;
        return;
    }
    // The test is on the size asked for, not on the bytes written: a cancel to 0 after 500 written
    // bytes also comes this way. Such a file is neither counted nor reported as written, while a
    // cut to any other size is closed and counted like a normal last file.
    if (mb_cancel != 0 && m_dubSizeCancel == 0) {
        // Cut to nothing: the empty file is the derived class's to remove.
        if (UInt32 rc = ForceStop(1); rc != 0) {
            Error(rc, "ForceStop() Error.", __LINE__);
            ErrorEnd(rc, 1);
            return;
        }
        SetState(STATE_STOP);
    } else {
        if (UInt32 rc = Stop(); rc != 0) {
            Error(rc, "Stop() Error.", __LINE__);
            ErrorEnd(rc, 0);
            return;
        }
        SetState(STATE_STOP);
        if (m_fileType == FileInfo::BASIC) {
            m_writeFileCount.fetch_add(1, std::memory_order_acq_rel);
            Report(EVT_WRITE_ONE_FILE, &result, sizeof result);
        }
    }
    EndLine();
    Report(EVT_END, &result, sizeof result);
}

UInt32 BaseFileWriterFilter::GetTargetFile(bool* wait) {
    UInt32 rc = ReadFileInfo(wait);
    if (rc != 0) return Error(rc, "ReadFileInfo() Error.", __LINE__);
    if (*wait) return 0;
    if ((rc = OpenFile()) != 0) return Error(rc, "OpenFile() Error.", __LINE__);
    return 0;
}

// An empty list is no error: the caller waits and asks again. ERROR and other unexpected records
// are refused without being released, so only an accepted NORMAL record is consumed.
UInt32 BaseFileWriterFilter::ReadFileInfo(bool* wait) {
    if (mp_fileInfoInputPlug->GetReadPointer(mp_fileInfoList) != 0)
        return Error(ER_INFO_GET_POINTER, "mp_fileInfoInputPlug->GetReadPointer() Error.", __LINE__);
    if (mp_fileInfoList->GetNum() == 0) {
        *wait = true;
        return 0;
    }
    void* entry = nullptr;
    UInt32 size = 0;
    if (mp_fileInfoList->Get(0, &entry, &size) != 0)
        return Error(ER_INFO_LIST_GET, "mp_fileInfoList->Get() Error.", __LINE__);
    const FileInfo& info = *static_cast<const FileInfo*>(entry);
    if (info.infoType == FileInfo::ERROR) return Error(ER_ERROR_FILE_INFO, "Detected Error File Info.", __LINE__);
    if (info.infoType != FileInfo::NORMAL) return Error(ER_INVALID_FILE_INFO, "Detected Invalid File Info.", __LINE__);
    if (UInt32 rc = SetRunParam(info); rc != 0) return Error(rc, "SetRunParam() Error.", __LINE__);
    // The release follows SetRunParam because info refers to the buffer's entry; its fields must
    // be copied before the entry is given back.
    if (mp_fileInfoInputPlug->SetReadNum(1) != 0)
        return Error(ER_INFO_SET_NUM, "mp_fileInfoInputPlug->SetReadNum() Error.", __LINE__);
    return 0;
}

// This only peeks unless the head record matches. A NORMAL record for the next file stays in place
// for ReadFileInfo, and an empty list leaves mb_fileDone set, so the next step looks again.
UInt32 BaseFileWriterFilter::TakeLateCancel(bool* taken) {
    if (mb_fileDone == 0) return 0;
    if (mp_fileInfoInputPlug->GetReadPointer(mp_fileInfoList) != 0)
        return Error(ER_INFO_GET_POINTER, "mp_fileInfoInputPlug->GetReadPointer() Error.", __LINE__);
    void* entry = nullptr;
    UInt32 size = 0;
    if (mp_fileInfoList->GetNum() == 0 || mp_fileInfoList->Get(0, &entry, &size) != 0) return 0;
    const FileInfo& info = *static_cast<const FileInfo*>(entry);
    // The path must match the file just closed; otherwise the record is left at the head for
    // ReadFileInfo to judge.
    if (info.infoType != FileInfo::CANCEL || std::strncmp(info.dstPath, m_filePath, sizeof info.dstPath) != 0) return 0;
    if (mp_fileInfoInputPlug->SetReadNum(1) != 0)
        return Error(ER_INFO_SET_NUM, "mp_fileInfoInputPlug->SetReadNum() Error.", __LINE__);
    mb_fileDone = 0;
    *taken = true;
    return 0;
}

// Everything kept per file is set here, before OpenFile uses the paths. mb_cancel is not touched,
// since a cancel makes its file the last one and Stop then clears the flag.
UInt32 BaseFileWriterFilter::SetRunParam(const FileInfo& info) {
    mb_fileDone = 0;
    const size_t n = strnlen(info.dstPath, sizeof info.dstPath);
    std::memcpy(m_filePath, info.dstPath, n);
    m_filePath[n] = 0;
    if (UInt32 rc = SplitPath(m_filePath, m_dirPath, m_fileName); rc != 0) return Error(rc, "SplitPath() Error.", __LINE__);
    m_dubSizeCancel = 0;
    // The size is a unit size times a number of units: byteSize 2048 and dubSize 10 give 20480
    // bytes. Both members start equal, so their difference is the number of bytes written so far.
    m_dubSize = m_writeRemainSize = UInt32(info.byteSize * info.dubSize);
    mb_lastFile = info.last;
    m_fileType = info.fileType;
    return 0;
}

UInt32 BaseFileWriterFilter::OpenFile() {
    if (UInt32 rc = ChangeDirectory(); rc != 0) return Error(rc, "ChangeDirectory() Error.", __LINE__);
    UInt32 mode = 0;
    if (UInt32 rc = GetOpenMode(&mode); rc != 0) return Error(rc, "GetOpenMode() Error.", __LINE__);
    // A creating open over a file of that name keeps the old file's length on this file
    // system: a shorter copy would end in the old file's bytes. The old file goes first.
    dfs_Global::Status existing{};
    // The comparison requires all bits of omCreate, not just one of them, so a mode that only
    // shares a bit with it does not remove the old file.
    if ((mode & dfs::omCreate) == dfs::omCreate && mp_dfs->Stat(m_filePath, &existing) == 0) {
        if (UInt32 rc = mp_dfs->Remove(m_filePath); rc != 0) {
            mb_dfsError = 1;
            return DfsError(rc, ER_DFS_REMOVE, "dfs_If::Remove() Error.", "dfs_If::Remove() ConvErr().", __LINE__);
        }
    }
    UInt32 handle = 0;
    UInt32 rc = mp_dfs->Open(m_filePath, mode, &handle);
    if (rc != 0) {
        m_fileHandle = -1;
        mb_dfsError = 1;
        return DfsError(rc, ER_DFS_OPEN, "dfs_If::Open() Error.", "dfs_If::Open() ConvErr().", __LINE__);
    }
    m_fileHandle = static_cast<Int32>(handle);
    return 0;
}

// Successive files in one directory return at the first comparison. A failed Getwd ends the call
// only if its converted code is not 0; otherwise the zero-filled buffer is compared and the change
// of directory is tried.
UInt32 BaseFileWriterFilter::ChangeDirectory() {
    char current[256] = {};
    UInt32 rc = mp_dfs->Getwd(current);
    if (rc != 0) {
        mb_dfsError = 1;
        UInt32 converted = DfsError(rc, ER_DFS_GETWD, "dfs_If::Getwd() Error.", "dfs_If::Getwd() ConvErr().", __LINE__);
        if (converted != 0) return converted;
    }
    if (std::strcmp(current, m_dirPath) == 0) return 0;
    rc = mp_dfs->Chdir(m_dirPath, false);
    if (rc == 0) return 0;
    // Only the two "not found" answers lead to creating the path. Any other failure is returned,
    // as making directories would not cure it.
    if (rc != dfs::ER_NAME_NOT_FOUND && rc != dfs::ER_PATH_NOT_FOUND) {
        mb_dfsError = 1;
        return DfsError(rc, ER_DFS_CHDIR, "dfs_If::Chdir() Error.", "dfs_If::Chdir() ConvErr().", __LINE__);
    }
    if (UInt32 marked = SetMkdirMark(m_dirPath); marked != 0) Error(marked, "SetMkdirMark() Error.", __LINE__);
    rc = mp_dfs->Mkpath(m_dirPath);
    if (rc == 0) return 0;
    mb_dfsError = 1;
    return DfsError(rc, ER_DFS_MKPATH, "dfs_If::Mkpath() Error.", "dfs_If::Mkpath() ConvErr().", __LINE__);
}

// An ERROR record is looked for only when the stream has run short, so whole units already in the
// buffer are written before the error stops the job.
UInt32 BaseFileWriterFilter::Write(bool* fileComplete, bool* wait) {
    if (UInt32 rc = WriteStream(wait); rc != 0) return Error(rc, "WriteStream() Error.", __LINE__);
    if (m_writeRemainSize == 0) *fileComplete = true;
    if (*wait) {
        bool found = false;
        if (UInt32 rc = CheckErrorFileInfo(&found); rc != 0) return Error(rc, "CheckErrorFileInfo() Error.", __LINE__);
        if (found) return Error(ER_ERROR_FILE_INFO, "Detected Error File Info.", __LINE__);
    }
    return 0;
}

UInt32 BaseFileWriterFilter::WriteStream(bool* wait) {
    if (m_writeRemainSize == 0) return 0;
    if (mp_fileBodyInputPlug->GetReadPointer(mp_fileBodyList) != 0)
        return Error(ER_BODY_GET_POINTER, "mp_fileBodyInputPlug->GetReadPointer() Error.", __LINE__);
    // The cancel is checked before the data, so it takes effect even when no more bytes arrive,
    // and it may lower the remaining size used below.
    if (UInt32 rc = CheckCancel(); rc != 0) return Error(rc, "CheckCancel() Error.", __LINE__);
    if (mp_fileBodyList->GetNum() == 0) {
        // The remainder is tested again because CheckCancel may just have set it to 0. In that
        // case the file is complete and must not wait for data that will not come.
        if (m_writeRemainSize != 0) *wait = true;
        return 0;
    }
    void* area = nullptr;
    UInt32 areaSize = 0;
    if (mp_fileBodyList->Get(0, &area, &areaSize) != 0)
        return Error(ER_BODY_LIST_GET, "mp_fileBodyList->Get() Error.", __LINE__);
    // With a unit of 65536 and 100000 bytes left, the pieces are 65536 and then 34464. A piece is
    // written only when the first area holds all of it; a smaller area means waiting.
    const UInt32 n = static_cast<UInt32>(std::min<UInt64>(m_writeUnitSize, m_writeRemainSize));
    if (n > areaSize) {
        *wait = true;
        return 0;
    }
    if (n == 0) return 0;
    UInt32 written = 0;
    UInt32 rc = mp_dfs->Write(static_cast<UInt32>(m_fileHandle), area, n, &written);
    if (rc != 0) {
        mb_dfsError = 1;
        return DfsError(rc, ER_DFS_WRITE, "dfs_If::Write() Error.", "dfs_If::Write() ConvErr().", __LINE__);
    }
    // The clamp keeps the unsigned remainder from wrapping below 0. After a short write only the
    // written bytes are released, so the next step starts with the first unwritten byte.
    written = std::min(written, n);
    m_writeRemainSize -= written;
    if (mp_fileBodyInputPlug->SetReadSize(written) != 0)
        return Error(ER_BODY_SET_SIZE, "mp_fileBodyInputPlug->SetReadSize() Error.", __LINE__);
    DubProgress::UpdateProgressOfFileWritePart(written);
    return 0;
}

UInt32 BaseFileWriterFilter::CheckCancel() {
    if (mp_fileInfoInputPlug->GetReadPointer(mp_fileInfoList) != 0)
        return Error(ER_INFO_GET_POINTER, "mp_fileInfoInputPlug->GetReadPointer() Error.", __LINE__);
    if (mp_fileInfoList->GetNum() == 0) return 0;
    void* entry = nullptr;
    UInt32 size = 0;
    if (mp_fileInfoList->Get(0, &entry, &size) != 0)
        return Error(ER_INFO_LIST_GET, "mp_fileInfoList->Get() Error.", __LINE__);
    const FileInfo& info = *static_cast<const FileInfo*>(entry);
    if (info.infoType != FileInfo::CANCEL) return 0;
    const UInt64 cut = UInt32(info.byteSize * info.dubSize);
    const UInt64 written = m_dubSize - m_writeRemainSize;
    // What is written stays written: a cut below it ends the file where it is.
    m_dubSizeCancel = cut;
    // For a file of 10000 bytes with 6000 written, a cut to 8000 leaves 2000 to write, while a cut
    // to 4000 leaves 0 and the file ends at 6000.
    m_writeRemainSize = cut > written ? cut - written : 0;
    // A cancel ends the whole job, so the current file becomes the last and Step takes its final
    // branch once the remainder is 0.
    mb_lastFile = 1;
    mb_cancel = 1;
    if (mp_fileInfoInputPlug->SetReadNum(1) != 0)
        return Error(ER_INFO_SET_NUM, "mp_fileInfoInputPlug->SetReadNum() Error.", __LINE__);
    return 0;
}

// This only peeks: the record is not released, whatever its type.
UInt32 BaseFileWriterFilter::CheckErrorFileInfo(bool* found) {
    *found = false;
    if (mp_fileInfoInputPlug->GetReadPointer(mp_fileInfoList) != 0)
        return Error(ER_INFO_GET_POINTER, "mp_fileInfoInputPlug->GetReadPointer() Error.", __LINE__);
    if (mp_fileInfoList->GetNum() == 0) return 0;
    void* entry = nullptr;
    UInt32 size = 0;
    if (mp_fileInfoList->Get(0, &entry, &size) != 0)
        return Error(ER_INFO_LIST_GET, "mp_fileInfoList->Get() Error.", __LINE__);
    *found = static_cast<const FileInfo*>(entry)->infoType == FileInfo::ERROR;
    return 0;
}

// After an earlier file-system failure the normal close is skipped, and recovery followed by a
// forced close is used at once. A normal close that fails falls into the same path. The first
// error is the one returned; a failed forced close is only logged.
UInt32 BaseFileWriterFilter::CloseFile() {
    if (m_fileHandle == -1) return 0;
    const UInt32 handle = static_cast<UInt32>(m_fileHandle);
    UInt32 result = 0;
    if (mb_dfsError == 0) {
        UInt32 rc = mp_dfs->Close(handle, 0);
        if (rc == 0) {
            m_fileHandle = -1;
            return 0;
        }
        mb_dfsError = 1;
        result = DfsError(rc, ER_DFS_CLOSE, "dfs_If::Close() Error.", "dfs_If::Close() ConvErr().", __LINE__);
    }
    if (UInt32 rc = Recovery(); rc != 0) {
        Error(rc, "Recovery() Error.", __LINE__);
        if (result == 0) result = rc;
    }
    if (UInt32 rc = mp_dfs->Close(handle, 1); rc != 0) {
        mb_dfsError = 1;
        Error(rc, "dfs_If::Close(Force) Error.", __LINE__);
    }
    // The handle is given up even if the forced close failed, so a later Stop does not try to
    // close it again.
    m_fileHandle = -1;
    return result;
}

// The volume is recovered only when its status asks for it; any other status returns 0 and leaves
// the volume alone.
UInt32 BaseFileWriterFilter::Recovery() {
    auto* info = new dfs_Global::VolumeInfo[1]();
    UInt32 result = 0;
    UInt32 rc = mp_dfs->GetVolumeInfo(info);
    if (rc != 0) {
        mb_dfsError = 1;
        result = DfsError(rc, ER_DFS_VOLUME_INFO, "dfs_If::GetVolumeInfo() Error.", "dfs_If::GetVolumeInfo() ConvErr().",
                          __LINE__);
    } else if (info->volumeStatus == rsNeedRecovery && (rc = mp_dfs->Recovery()) != 0) {
        mb_dfsError = 1;
        result = DfsError(rc, ER_DFS_RECOVERY, "dfs_If::Recovery() Error.", "dfs_If::Recovery() ConvErr().", __LINE__);
    }
    delete[] info;
    return result;
}

UInt32 BaseFileWriterFilter::RemoveFile() {
    UInt32 rc = mp_dfs->Remove(m_filePath);
    if (rc == 0) return 0;
    mb_dfsError = 1;
    return DfsError(rc, ER_DFS_REMOVE, "dfs_If::Remove() Error.", "dfs_If::Remove() ConvErr().", __LINE__);
}

// For "\top\sub\a.bin" the buffer then holds "\top" and the result points at "sub\a.bin". The
// caller's own pointer is not moved, so it still starts at the leading backslash. Without a
// further backslash the text is unchanged.
char* BaseFileWriterFilter::GetTopDirectory(char* path) {
    if (*path == '\\') ++path;
    char* cut = std::strchr(path, '\\');
    if (cut == nullptr) return nullptr;
    *cut = 0;
    return cut + 1;
}

void BaseFileWriterFilter::PrintStatus() {
    using L = FileCopyStatusLines;
    const MonCtrl& mon = FileWriterMon::m_monCmd;
    L::Heading(mon, " [BaseFileWriterFilter]");
    L::Address(mon, "this", this);
    L::Value(mon, "m_state", GetState());
    L::Value(mon, "mb_mainRunning", mb_mainRunning.load());
    L::Value(mon, "mb_setInitParam", mb_setInitParam);
    L::Value(mon, "mb_suspend", mb_suspend);
    L::Value(mon, "mb_dfsError", mb_dfsError);
    L::Rule(mon);
    L::Address(mon, "mp_dfs", mp_dfs);
    L::Value(mon, "m_writeUnitSize", m_writeUnitSize);
    L::Rule(mon);
    L::Text(mon, "m_filePath", m_filePath);
    L::Text(mon, "m_dirPath", m_dirPath);
    L::Text(mon, "m_fileName", m_fileName);
    // With no file open the handle is -1, which the cast turns into 0xFFFFFFFF.
    L::Value(mon, "m_fileHandle", static_cast<UInt32>(m_fileHandle));
    L::Value64(mon, "m_dubSize", m_dubSize);
    L::Value64(mon, "m_dubSizeCancel", m_dubSizeCancel);
    L::Value64(mon, "m_writeRemainSize", m_writeRemainSize);
    L::Rule(mon);
}
