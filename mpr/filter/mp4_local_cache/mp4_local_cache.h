// Mp4LocalCache: the file through which the MP4 file library reads and writes one MP4 file,
// over a DFS client. Reading keeps a window of the file (read-ahead); writing gathers bytes
// into whole buffers (write-behind) and writes the last partial one at Close. One object
// serves one file at a time; the owner opens it, attaches it to a new movie, deletes the
// movie first and closes the cache last. Every failure is converted by Mp4libErr::ConvFsErr,
// which also keeps it pending for the library call that surfaces it.
//
// Threads: no lock; the object belongs to one thread at a time.
#pragma once

#include "mp4lib/mp4_file_if.h"
#include "mpr/dfs/dfs_global.h"
#include "mpr/utils/mpr_types.h"

class dfs_If;

class Mp4LocalCache : public Mp4FileIf {
public:
    static constexpr UInt32 kDefaultSize = 0x20000;
    enum Result : UInt32 {
        ER_INVALID_PARAM = 0xB0000006, ER_NOT_OPEN = 0xB000000D, ER_OPEN = 0xB0006001, ER_CLOSE = 0xB0006002,
        ER_EMPTY = 0xB0006003, ER_READ = 0xB0006004, ER_WRITE = 0xB0006005, ER_SEEK = 0xB0006006,
        ER_END = 0xB0006007, ER_NO_DATA = 0xB0006008, ER_LAST_WRITE = 0xB0006009, ER_FLUSH = 0xB000600A,
        ER_VOLUME_FLUSH = 0xB000600B, ER_TOO_LARGE = 0xB000600C, ER_MODE = 0xB0007002
    };
    static constexpr UInt32 kDfsEndOfFile = 0x0EF00007;

    explicit Mp4LocalCache(UInt32 size);
    ~Mp4LocalCache() override;
    Mp4LocalCache(const Mp4LocalCache&) = delete;
    Mp4LocalCache& operator=(const Mp4LocalCache&) = delete;

    // mode bit 0 read, bit 1 write (passed on to the DFS client unchanged).
    UInt32 Open(dfs_If* dfs, const char* path, UInt32 mode, UInt32* fileHandle);
    UInt32 Close();
    UInt32 ForceClose();
    UInt32 Read(void* buffer, UInt32 length, UInt32* done);
    UInt32 Write(const void* buffer, UInt32 length, UInt32* done);
    UInt32 Seek(dfs_Global::_SeekWhence origin, Int32 offset, UInt32* reserved);
    UInt32 Ftell() override;
    UInt32 GetFileSize() override;
    bool IsCacheHit(UInt32 position) const;

    // The library's file adapter.
    UInt32 Fwrite(const void* source, UInt32 count, UInt32* written) override { return Write(source, count, written); }
    UInt32 Fread(void* buffer, UInt32 count, UInt32* read) override { return Read(buffer, count, read); }
    UInt32 Seek(Int32 whence, Int32 offset, UInt32* position) override;

    bool IsOpen() const { return mp_dfsIf != nullptr; }
    UInt32 GetFileHandle() const { return m_fileHndl; }
    UInt32 GetCacheOffset() const { return m_cacheOffset; }
    UInt32 GetCacheTop() const { return m_cacheTop; }
    UInt32 GetCacheValidSize() const { return m_cacheValidSize; }
    UInt32 GetDevicePos() const { return m_devicePos; }

private:
    bool IsRead() const { return (m_openMode & 1) != 0; }
    bool IsWrite() const { return (m_openMode & 3) == 2; }
    // Brings the device back to m_devicePos; 0 or the converted failure.
    UInt32 SyncDevice(int line);
    UInt32 DeviceRead(void* buffer, UInt32 length, UInt32* done);
    void Reset();
    UInt32 CloseWrite(bool force);
    void CloseAfterFailure();

    dfs_If* mp_dfsIf;
    UInt32 m_fileHndl;
    UInt32 m_openMode;
    UInt32 m_fileSize;
    UInt32 m_localCacheSize;
    UInt8* mp_localCacheAddr;
    UInt32 m_devicePos;
    UInt32 m_cacheOffset;
    UInt32 m_cacheTop;
    UInt32 m_cacheValidSize;
};
