// BaseFileReaderFilter: the source end of a file copy. For each file it asks its derived
// class for the next record, places it in the buffer filter, opens and positions the source
// through dfs_If and reads the section a read unit at a time into the buffer's stream
// buffer. A cancel becomes a CANCEL record at the cut its derived class chooses; a failure
// an ERROR record, so that the buffer and the writer stop in order.
#pragma once

#include "mpr/filter/base_list.h"
#include "mpr/filter/copy/file_copy_filter.h"

class dfs_If;

// Where a cancelled file may stop: filled by the reader, the two answers by GetCancelPoint.
struct CancelPointInfo {
    const char* fileName;
    UInt64 fileOffset;  // byte position of the first byte to copy
    UInt64 dubSize;     // bytes of the section
    Int32 fileHandle;
    UInt64 readSize;    // bytes of the section read so far
    UInt64 cutSize;     // out: bytes to copy in all (preset 0)
    UInt32 cutPadding;  // out: bytes at the cut's tail that the buffer pads (preset 0)
};

class BaseFileReaderFilter : public FileCopyThreadFilter {
public:
    struct InitParam {
        dfs_If* p_dfs;
        UInt32 readUnitSize;
    };
    // Record slots a NORMAL record needs (room for it, a CANCEL and an ERROR record), and
    // the room an ERROR record needs.
    static constexpr UInt32 FILE_INFO_NEED_REMAIN_FOR_NORMAL = 3;
    static constexpr UInt32 FILE_INFO_NEED_REMAIN_FOR_ERROR = 1;

    explicit BaseFileReaderFilter(ThreadInfo::Tid tid);
    ~BaseFileReaderFilter() override;

    // 0; a null client or a read unit of 0 is refused with 0x70000005 (CMD_RUN then fails).
    UInt32 SetInitParam(const InitParam& param);

    FileInfoOutputPlug* GetFileInfoOutputPlug() { return mp_fileInfoOutputPlug; }
    FileBodyOutputPlug* GetFileBodyOutputPlug() { return mp_fileBodyOutputPlug; }
    UInt32 ConnectFileInfoOutputPlug(FileInfoInputPlug* peer) { return mp_fileInfoOutputPlug->Connect(peer); }
    UInt32 DisconnectFileInfoOutputPlug() { return mp_fileInfoOutputPlug->Disconnect(); }
    UInt32 ConnectFileBodyOutputPlug(FileBodyInputPlug* peer) { return mp_fileBodyOutputPlug->Connect(peer); }
    UInt32 DisconnectFileBodyOutputPlug() { return mp_fileBodyOutputPlug->Disconnect(); }

    // Hooks. The open mode of source files (omRead).
    virtual UInt32 GetOpenMode(UInt32* mode);
    // The next file's record; the default is an all-zero record. Non-zero stops the job.
    virtual UInt32 GetNextDubbingFileInfo(FileInfo* info);
    // The cut of a cancel; the default copies the whole section without tail padding.
    virtual UInt32 GetCancelPoint(CancelPointInfo* info);
    virtual void PrintStatus();

    // Result codes of the reader (top byte 0x70).
    enum Result : UInt32 {
        ER_BODY_GET_POINTER = 0x70000101, ER_BODY_LIST_GET = 0x70000102, ER_BODY_SET_SIZE = 0x70000103,
        ER_INFO_GET_POINTER = 0x70000111, ER_INFO_LIST_GET = 0x70000112, ER_INFO_SET_NUM = 0x70000113,
        ER_DFS_OPEN = 0x70001003, ER_DFS_SEEK = 0x70001004, ER_DFS_READ = 0x70001005, ER_SHORT_READ = 0x70001006,
        ER_DFS_CLOSE = 0x70001007,
    };

protected:
    UInt32 Run() override;
    UInt32 Stop() override;
    void Step() override;
    void OnCancelCommand() override;

    UInt32 Cancel();
    UInt32 SetTargetFile(bool* wait);
    UInt32 ReadFileInfo(bool* wait);
    UInt32 SetRunParam(const FileInfo& info);
    UInt32 SplitPath(const char* path, char* dir, char* name) { return FileCopySplitPath(path, dir, name); }
    UInt32 OpenFile();
    UInt32 SeekFileOffset(UInt64 position);
    UInt32 ReadStream(bool* fileEnd, bool* wait);
    UInt32 SetCacelFileInfo(bool* wait);
    UInt32 MakeCancelFileInfo(FileInfo* slot);
    UInt32 SetErrorFileInfo();
    UInt32 CloseFile();

    dfs_If* GetDfs() const { return mp_dfs; }
    const char* GetFilePath() const { return m_filePath; }

private:
    FileInfoOutputPlug* mp_fileInfoOutputPlug;
    FileBodyOutputPlug* mp_fileBodyOutputPlug;
    UInt8 mb_cancel = 0;
    dfs_If* mp_dfs = nullptr;
    UInt32 m_readUnitSize = 0;
    char m_filePath[256] = {};
    char m_dirPath[256] = {};
    char m_fileName[256] = {};
    Int32 m_fileHandle = -1;
    UInt64 m_fileOffset = 0;
    UInt64 m_dubSize = 0;
    UInt64 m_dubSizeCancel = 0;
    UInt64 m_readRemainSize = 0;
    UInt64 m_paddingBottomSizeCancel = 0;
    UInt8 mb_lastFile = 0;
    FileInfo m_fileInfo{};
    BaseList* mp_fileInfoList;
    BaseList* mp_fileBodyList;
};
