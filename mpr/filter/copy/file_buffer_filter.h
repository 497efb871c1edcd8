// BaseFileBufferFilter: the middle of a file copy. It owns the stream buffer's positions and
// two tables of FileInfo records, offers the reader free record slots and buffer space and
// the writer queued records and ready data, and on its own thread releases one file's data
// at a time from the reader's side to the writer's. Every file's data start at an aligned
// offset of the stream buffer; its head and tail units are overwritten through Padding
// before the writer sees them. Data are never copied.
//
// Three positions in one stream buffer: the reader's write position (the source ring's
// write offset), the release point (the source ring's read offset, always equal to the
// destination ring's write offset) and the writer's position (the destination ring's read
// offset). The reader's thread alone moves the first, the buffer's thread the second, the
// writer's thread the third; each is published with release and read with acquire order.
#pragma once

#include <atomic>

#include "mpr/filter/base_list.h"
#include "mpr/filter/copy/file_copy_filter.h"

class BaseFileBufferFilter : public FileCopyThreadFilter {
public:
    struct InitParam {
        void* streamBufferAddr;  // not owned
        UInt32 streamBufferSize;  // at least 1 MiB, a whole multiple of the alignment
        UInt32 bufferAlignSize;   // a whole multiple of the read and write units
    };

    enum Result : UInt32 {
        ER_INFO_LIST_ADD_SRC = 0x72000101, ER_BODY_WRITE_TOO_LARGE = 0x72000112,
        ER_INFO_READ_TOO_LARGE = 0x72000182, ER_INFO_LIST_ADD_DST = 0x72000191,
        ER_BODY_READ_TOO_LARGE = 0x72000192, ER_ERROR_FILE_INFO = 0x72000201, ER_INVALID_FILE_INFO = 0x72000202,
    };

    explicit BaseFileBufferFilter(ThreadInfo::Tid tid);
    ~BaseFileBufferFilter() override;

    // Once per object, before CMD_RUN; 0. A null buffer, an alignment of 0, a buffer of
    // less than 1 MiB or one that is not a whole number of alignment blocks is refused with
    // 0x72000005 (CMD_RUN then fails). The alignment must hold whole read units too.
    UInt32 SetInitParam(const InitParam& param);

    FileInfoInputPlug* GetFileInfoInputPlug() { return mp_fileInfoInputPlug; }
    FileBodyInputPlug* GetFileBodyInputPlug() { return mp_fileBodyInputPlug; }
    FileInfoOutputPlug* GetFileInfoOutputPlug() { return mp_fileInfoOutputPlug; }
    FileBodyOutputPlug* GetFileBodyOutputPlug() { return mp_fileBodyOutputPlug; }
    UInt32 ConnectFileInfoInputPlug(FileInfoOutputPlug* peer) { return mp_fileInfoInputPlug->Connect(peer); }
    UInt32 DisconnectFileInfoInputPlug() { return mp_fileInfoInputPlug->Disconnect(); }
    UInt32 ConnectFileBodyInputPlug(FileBodyOutputPlug* peer) { return mp_fileBodyInputPlug->Connect(peer); }
    UInt32 DisconnectFileBodyInputPlug() { return mp_fileBodyInputPlug->Disconnect(); }
    UInt32 ConnectFileInfoOutputPlug(FileInfoInputPlug* peer) { return mp_fileInfoOutputPlug->Connect(peer); }
    UInt32 DisconnectFileInfoOutputPlug() { return mp_fileInfoOutputPlug->Disconnect(); }
    UInt32 ConnectFileBodyOutputPlug(FileBodyInputPlug* peer) { return mp_fileBodyOutputPlug->Connect(peer); }
    UInt32 DisconnectFileBodyOutputPlug() { return mp_fileBodyOutputPlug->Disconnect(); }

    // The plug callbacks: the first four run on the reader's thread, the last four on the
    // writer's.
    static UInt32 GetFileInfoWritePointer(BaseList* list, void* owner);
    static UInt32 SetFileInfoWriteNum(unsigned long n, void* owner);
    static UInt32 GetFileBodyWritePointer(BaseList* list, void* owner);
    static UInt32 SetFileBodyWriteSize(unsigned long n, void* owner);
    static UInt32 GetFileInfoReadPointer(BaseList* list, void* owner);
    static UInt32 SetFileInfoReadNum(unsigned long n, void* owner);
    static UInt32 GetFileBodyReadPointer(BaseList* list, void* owner);
    static UInt32 SetFileBodyReadSize(unsigned long n, void* owner);

    // Overwrites `size` contiguous bytes at `address` (inside the stream buffer) with the
    // format's padding; non-zero ends the job. The default leaves them.
    virtual UInt32 Padding(UInt8* address, UInt32 size);
    virtual void PrintStatus();
    virtual void PrintFileInfoSrcTable();
    virtual void PrintFileInfoDstTable();

    UInt32 GetFileInfoNum() const { return m_fileInfoNum; }

protected:
    UInt32 Run() override;
    UInt32 Stop() override;
    void Step() override;
    void StepOnce();

    UInt32 SkipBuffer(bool* wait);
    UInt32 SetTargetFile(bool* wait);
    UInt32 ReadFileInfo(bool* wait);
    UInt32 SetRunParam(const FileInfo& info);
    UInt32 BufferStream(bool* wait);
    UInt32 CheckCancel();
    UInt32 CheckErrorFileInfo(bool* found);
    UInt32 AlignStreamBufferSrc();
    UInt32 AlignBufferDst();
    // A CANCEL at the head for the target just completed: passed on, the job ends.
    bool TakeLateCancel();

private:
    // A table index ring: used and free entries of a table of m_fileInfoNum.
    struct IndexRing {
        std::atomic<UInt32> read{0};
        std::atomic<UInt32> write{0};
    };
    UInt32 Used(const IndexRing& ring) const;
    UInt32 Free(const IndexRing& ring) const;
    UInt32 Next(UInt32 index, UInt32 n) const { return (index + n) % m_fileInfoNum; }
    // Stream positions as offsets into the stream buffer.
    UInt32 Distance(UInt32 from, UInt32 to) const { return (to + m_streamBufferSize - from) % m_streamBufferSize; }
    UInt32 ReaderFree() const;
    UInt32 Unreleased() const;
    UInt32 Ready() const;
    void DescribeArea(UInt32 offset, UInt32 n, BaseList* list) const;
    void Advance(std::atomic<UInt32>& position, UInt32 n);
    void Release(UInt32 n);
    // One side's skip to the next aligned offset, at most `space` bytes of the gap now.
    void SkipGap(std::atomic<UInt32>& position, UInt32 space, UInt32& gap, UInt8& need);
    // One side's commit of n bytes of its file (false: more than the file or the room); the
    // file's last byte sets the side's gap to the next aligned offset.
    bool CommitFileBytes(std::atomic<UInt32>& position, std::atomic<UInt64>& remain, UInt64 n, UInt32 space,
                         UInt32& gap, UInt8& need);
    void ErrorEnd(UInt32 rc);
    // A blocked neighbour need not nap out its 500 ms once this thread has moved something:
    // the reader (room, target) and the writer (data, records) are told through the plugs.
    void NotifyNeighbours();
    void PrintTable(const char* heading, const FileInfo* table, const IndexRing& ring);

    FileInfoInputPlug* mp_fileInfoInputPlug;
    FileBodyInputPlug* mp_fileBodyInputPlug;
    FileInfoOutputPlug* mp_fileInfoOutputPlug;
    FileBodyOutputPlug* mp_fileBodyOutputPlug;
    UInt8* mp_streamBufferAddr = nullptr;
    UInt32 m_streamBufferSize = 0;
    UInt32 m_bufferAlignSize = 0;
    UInt8 mb_setTargetFile = 0;
    UInt32 m_paddingTopSize = 0;
    UInt32 m_paddingTopRemainSize = 0;
    UInt32 m_paddingBottomSize = 0;
    UInt32 m_paddingBottomSizeCancel = 0;
    UInt32 m_paddingBottomRemainSize = 0;
    UInt64 m_dubSize = 0;
    UInt64 m_dubSizeCancel = 0;
    UInt64 m_bufferRemainSize = 0;
    UInt8 mb_lastFile = 0;
    // The target just completed (not the last): a CANCEL for it that arrives only now ends
    // the job after it (a file of 0 bytes completes before its cancel can arrive).
    UInt8 mb_targetDone = 0;
    UInt8 mb_moved = 0;  // this step released bytes or moved records (the buffer's thread)
    FileInfo m_targetInfo{};
    FileInfo* mp_fileInfoSrcTable = nullptr;
    FileInfo* mp_fileInfoDstTable = nullptr;
    UInt32 m_fileInfoNum = 0;
    IndexRing m_rbFileInfoSrc;
    IndexRing m_rbFileInfoDst;
    std::atomic<UInt32> m_srcWrite{0};  // the reader's write position
    std::atomic<UInt32> m_release{0};   // the release point
    std::atomic<UInt32> m_dstRead{0};   // the writer's position
    UInt32 m_skipBufferRemainSize = 0;
    UInt8 mb_needAlignBufferSrc = 0;
    std::atomic<UInt64> m_srcTgtFileRemainSize{0};
    UInt32 m_alignBufferRemainSizeSrc = 0;
    UInt8 mb_needAlignBufferDst = 0;
    std::atomic<UInt64> m_dstTgtFileRemainSize{0};
    UInt32 m_alignBufferRemainSizeDst = 0;
};
