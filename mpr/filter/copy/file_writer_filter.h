// BaseFileWriterFilter: the destination end of a file copy. For each NORMAL record the
// buffer offers it makes sure the destination directory exists, creates the file through
// dfs_If, writes the file's bytes a write unit at a time straight from the stream buffer,
// closes and reports it. It obeys CANCEL and ERROR records behind the current file; after a
// file-system failure it checks the volume, recovers it when asked and closes by force.
#pragma once

#include "mpr/filter/base_list.h"
#include "mpr/filter/copy/file_copy_filter.h"

class dfs_If;

class BaseFileWriterFilter : public FileCopyThreadFilter {
public:
    struct InitParam {
        dfs_If* p_dfs;
        UInt32 writeUnitSize;
    };

    enum Result : UInt32 {
        ER_BODY_GET_POINTER = 0x71000101, ER_BODY_LIST_GET = 0x71000102, ER_BODY_SET_SIZE = 0x71000103,
        ER_INFO_GET_POINTER = 0x71000111, ER_INFO_LIST_GET = 0x71000112, ER_INFO_SET_NUM = 0x71000113,
        ER_ERROR_FILE_INFO = 0x71000301, ER_INVALID_FILE_INFO = 0x71000302,
        ER_DFS_GETWD = 0x71001001, ER_DFS_CHDIR = 0x71001003, ER_DFS_OPEN = 0x71001004, ER_DFS_WRITE = 0x71001005,
        ER_DFS_CLOSE = 0x71001007, ER_DFS_VOLUME_INFO = 0x71001008, ER_DFS_MKPATH = 0x71001009,
        ER_DFS_RECOVERY = 0x7100100A, ER_DFS_REMOVE = 0x7100100B,
    };
    // The EVT_ERROR and CMD_STOP answers.
    struct ResultAndCount {
        UInt32 result;
        UInt32 writeFileCount;
    };

    explicit BaseFileWriterFilter(ThreadInfo::Tid tid);
    ~BaseFileWriterFilter() override;

    // 0; a null client or a write unit of 0 is refused with 0x71000005 (CMD_RUN then fails).
    UInt32 SetInitParam(const InitParam& param);

    FileInfoInputPlug* GetFileInfoInputPlug() { return mp_fileInfoInputPlug; }
    FileBodyInputPlug* GetFileBodyInputPlug() { return mp_fileBodyInputPlug; }
    UInt32 ConnectFileInfoInputPlug(FileInfoOutputPlug* peer) { return mp_fileInfoInputPlug->Connect(peer); }
    UInt32 DisconnectFileInfoInputPlug() { return mp_fileInfoInputPlug->Disconnect(); }
    UInt32 ConnectFileBodyInputPlug(FileBodyOutputPlug* peer) { return mp_fileBodyInputPlug->Connect(peer); }
    UInt32 DisconnectFileBodyInputPlug() { return mp_fileBodyInputPlug->Disconnect(); }

    // BASIC files written and closed since CMD_RUN (the writer's thread counts).
    UInt32 GetWriteFileCount() const { return m_writeFileCount.load(std::memory_order_acquire); }

    // Hooks. Before a missing destination directory is made (a failure is only logged).
    virtual UInt32 SetMkdirMark(const char* dirPath);
    // The open mode of destination files (omCompulsionCreate).
    virtual UInt32 GetOpenMode(UInt32* mode);
    // A job stopping before its file is complete (flag 1: failed CMD_RUN, failed target or
    // write, a cut to 0 bytes; 0: failed close, failed Stop on CMD_STOP). Default: nothing.
    virtual UInt32 RemoveIllegalFile(UInt32 flag);
    virtual void PrintStatus();

protected:
    UInt32 Run() override;
    UInt32 Stop() override;
    void Step() override;
    void AfterRunFailed() override;
    void OnStopCommand() override;

    UInt32 ForceStop(UInt32 flag);
    UInt32 GetTargetFile(bool* wait);
    UInt32 ReadFileInfo(bool* wait);
    UInt32 SetRunParam(const FileInfo& info);
    UInt32 SplitPath(const char* path, char* dir, char* name) { return FileCopySplitPath(path, dir, name); }
    UInt32 OpenFile();
    UInt32 ChangeDirectory();
    UInt32 Write(bool* fileComplete, bool* wait);
    UInt32 WriteStream(bool* wait);
    UInt32 CheckCancel();
    UInt32 CheckErrorFileInfo(bool* found);
    UInt32 CloseFile();
    UInt32 Recovery();
    // Removes m_filePath (for RemoveIllegalFile implementations).
    UInt32 RemoveFile();
    // The first element of a backslash path: one leading backslash skipped, the element
    // ended in place at the next backslash; the rest, or null when there is none.
    static char* GetTopDirectory(char* path);

    dfs_If* GetDfs() const { return mp_dfs; }
    const char* GetFilePath() const { return m_filePath; }
    bool IsFileOpen() const { return m_fileHandle != -1; }

private:
    void ErrorEnd(UInt32 rc, UInt32 flag);
    // A CANCEL at the head for the file just closed (not the last): taken, the job ends (a
    // file of 0 bytes completes before its cancel can arrive).
    UInt32 TakeLateCancel(bool* taken);

    FileInfoInputPlug* mp_fileInfoInputPlug;
    FileBodyInputPlug* mp_fileBodyInputPlug;
    UInt8 mb_dfsError = 0;
    UInt8 mb_cancel = 0;
    dfs_If* mp_dfs = nullptr;
    UInt32 m_writeUnitSize = 0;
    char m_filePath[256] = {};
    char m_dirPath[256] = {};
    char m_fileName[256] = {};
    Int32 m_fileHandle = -1;
    UInt64 m_dubSize = 0;
    UInt64 m_dubSizeCancel = 0;
    UInt64 m_writeRemainSize = 0;
    UInt32 m_fileType = 0;
    UInt8 mb_lastFile = 0;
    UInt8 mb_fileDone = 0;  // the file of m_filePath was closed and was not the last
    BaseList* mp_fileInfoList;
    BaseList* mp_fileBodyList;
    std::atomic<UInt32> m_writeFileCount{0};
};
