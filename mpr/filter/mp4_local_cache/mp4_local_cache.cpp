#include "mpr/filter/mp4_local_cache/mp4_local_cache.h"

#include <cstring>

#include "mpr/dfs/dfs_if.h"
#include "mpr/filter/mp4lib_if/mp4lib_if.h"

namespace {
constexpr const char* kCacheSrc = "mp4LocalCache";
constexpr UInt64 k4GiB = UInt64{1} << 32;

UInt32 cache_conv(UInt32 fsCode, UInt32 defaultCode, int line) {
    return Mp4libErr::ConvFsErr(fsCode, defaultCode, kCacheSrc, line);
}

// Entry and exit lines on the function channel.
class FuncTrace {
public:
    FuncTrace(const char* signature, int line) : mp_signature(signature), m_line(line) {
        Mp4LibPutFunc(" - IN", kCacheSrc, line, signature);
    }
    ~FuncTrace() { Mp4LibPutFunc(" - OUT", kCacheSrc, m_line, mp_signature); }
    FuncTrace(const FuncTrace&) = delete;
    FuncTrace& operator=(const FuncTrace&) = delete;

private:
    const char* mp_signature;
    int m_line;
};
}  // namespace

Mp4LocalCache::Mp4LocalCache(UInt32 size)
    : mp_dfsIf(nullptr), m_fileHndl(0), m_openMode(0), m_fileSize(0), m_localCacheSize(size),
      mp_localCacheAddr(new UInt8[size == 0 ? 1 : size]()), m_devicePos(0), m_cacheOffset(0), m_cacheTop(0),
      m_cacheValidSize(0) {
    Mp4LibPutDbg(__LINE__, "********* MP4 LocalCache Construct **********");
    Mp4LibPutDbgHex(__LINE__, "localCacheAddr", static_cast<UInt32>(reinterpret_cast<uintptr_t>(mp_localCacheAddr)));
    Mp4LibPutDbgDec(__LINE__, "localCacheSize", m_localCacheSize);
    Mp4LibPutDbg(__LINE__, "*********************************************\n");
}

Mp4LocalCache::~Mp4LocalCache() { delete[] mp_localCacheAddr; }

void Mp4LocalCache::Reset() {
    mp_dfsIf = nullptr;
    m_fileHndl = 0;
    m_openMode = 0;
    m_fileSize = 0;
    m_devicePos = 0;
    m_cacheOffset = 0;
    m_cacheTop = 0;
    m_cacheValidSize = 0;
}

UInt32 Mp4LocalCache::Open(dfs_If* dfs, const char* path, UInt32 mode, UInt32* fileHandle) {
    FuncTrace trace("UInt32 Mp4LocalCache::Open(dfs_If*, const Char*, UInt32, void**)", __LINE__);
    m_cacheValidSize = 0;
    m_fileHndl = 0;
    m_openMode = 0;
    m_fileSize = 0;
    m_devicePos = 0;
    m_cacheOffset = 0;
    m_cacheTop = 0;
    if (dfs == nullptr) {
        Mp4LibPutErr(0x200, ER_INVALID_PARAM, kCacheSrc, __LINE__);
        return 0;
    }
    mp_dfsIf = dfs;
    UInt32 rc = dfs->Open(path, mode, &m_fileHndl);
    if (rc != 0) {
        m_fileHndl = 0;
        mp_dfsIf = nullptr;
        return cache_conv(rc, ER_OPEN, __LINE__);
    }
    if ((mode & 1) != 0) {
        m_fileSize = GetFileSize();
        if (m_fileSize == 0) {
            dfs->Close(m_fileHndl, 1);
            Reset();
            return cache_conv(ER_EMPTY, ER_EMPTY, __LINE__);
        }
        UInt32 done = 0;
        rc = DeviceRead(mp_localCacheAddr, m_localCacheSize, &done);
        Mp4LibPutDbgDec(__LINE__, "OPEN ReadSize", m_localCacheSize);
        Mp4LibPutDbgDec(__LINE__, "OPEN ReadCompleteSize", done);
        if (rc != 0) {
            dfs->Close(m_fileHndl, 1);
            Reset();
            return cache_conv(rc, ER_READ, __LINE__);
        }
        m_cacheValidSize = m_devicePos = done;
    }
    if (fileHandle != nullptr) *fileHandle = m_fileHndl;
    m_openMode = mode;
    m_cacheOffset = m_cacheTop = 0;
    return 0;
}

// A device read that takes the end of the file as a short read.
UInt32 Mp4LocalCache::DeviceRead(void* buffer, UInt32 length, UInt32* done) {
    *done = 0;
    UInt32 rc = mp_dfsIf->Read(m_fileHndl, buffer, length, done);
    if (rc == kDfsEndOfFile) rc = 0;
    return rc;
}

UInt32 Mp4LocalCache::SyncDevice(int line) {
    UInt64 position = 0;
    UInt32 rc = mp_dfsIf->Seek(m_fileHndl, dfs_Global::SEEK_FROM_CURRENT, 0, &position);
    if (rc == 0 && position != m_devicePos) rc = mp_dfsIf->Seek(m_fileHndl, dfs_Global::SEEK_FROM_START, m_devicePos, &position);
    if (rc == 0 && position >= k4GiB) rc = ER_SEEK;
    return rc != 0 ? cache_conv(rc, ER_SEEK, line) : 0;
}

UInt32 Mp4LocalCache::Read(void* buffer, UInt32 len, UInt32* n) {
    FuncTrace trace("UInt32 Mp4LocalCache::Read(void*, UInt32, UInt32*)", __LINE__);
    *n = 0;
    if (mp_dfsIf == nullptr || !IsRead()) {
        Mp4LibPutErr(0x200, ER_NOT_OPEN, kCacheSrc, __LINE__);
        return mp_dfsIf == nullptr ? 0u : static_cast<UInt32>(ER_MODE);
    }
    UInt32 rc = SyncDevice(__LINE__);
    if (rc != 0) return rc;
    UInt32 p = m_cacheTop + m_cacheOffset;
    if (p >= m_fileSize) {
        m_cacheValidSize = 0;
        return cache_conv(ER_END, ER_END, __LINE__);
    }
    if (UInt64{p} + len >= m_fileSize) len = m_fileSize - p;
    if (m_cacheValidSize == 0) return cache_conv(ER_NO_DATA, ER_NO_DATA, __LINE__);
    UInt8* out = static_cast<UInt8*>(buffer);
    UInt32 avail = m_cacheValidSize > m_cacheOffset ? m_cacheValidSize - m_cacheOffset : 0;
    if (len < avail) {
        std::memcpy(out, mp_localCacheAddr + m_cacheOffset, len);
        m_cacheOffset += len;
        *n = len;
        return 0;
    }
    std::memcpy(out, mp_localCacheAddr + m_cacheOffset, avail);
    *n = avail;
    m_cacheOffset += avail;
    UInt32 rest = len - avail;
    while (rest > m_localCacheSize) {
        UInt32 got = 0;
        rc = mp_dfsIf->Read(m_fileHndl, out + *n, m_localCacheSize, &got);
        m_devicePos += got;
        *n += got;
        rest -= got;
        m_cacheTop = m_devicePos;
        m_cacheOffset = 0;
        m_cacheValidSize = 0;
        if (rc == kDfsEndOfFile) return 0;
        if (rc != 0) return cache_conv(rc, ER_READ, __LINE__);
        if (got == 0) return 0;
    }
    m_cacheTop = m_devicePos;
    m_cacheOffset = 0;
    UInt32 want = m_fileSize - m_devicePos < m_localCacheSize ? m_fileSize - m_devicePos : m_localCacheSize;
    UInt32 got = 0;
    rc = DeviceRead(mp_localCacheAddr, want, &got);
    if (rc != 0) {
        m_cacheValidSize = 0;
        return cache_conv(rc, ER_READ, __LINE__);
    }
    m_devicePos += got;
    m_cacheValidSize = got;
    UInt32 take = rest < got ? rest : got;
    std::memcpy(out + *n, mp_localCacheAddr, take);
    m_cacheOffset += take;
    *n += take;
    return 0;
}

UInt32 Mp4LocalCache::Write(const void* buffer, UInt32 len, UInt32* n) {
    FuncTrace trace("UInt32 Mp4LocalCache::Write(void*, UInt32, UInt32*)", __LINE__);
    *n = 0;
    if (mp_dfsIf == nullptr || !IsWrite()) {
        Mp4LibPutErr(0x200, ER_NOT_OPEN, kCacheSrc, __LINE__);
        return mp_dfsIf == nullptr ? 0u : static_cast<UInt32>(ER_MODE);
    }
    const UInt8* in = static_cast<const UInt8*>(buffer);
    UInt32 free = m_localCacheSize - m_cacheOffset;
    if (len < free) {
        std::memcpy(mp_localCacheAddr + m_cacheOffset, in, len);
        m_cacheOffset += len;
        *n = len;
        return 0;
    }
    std::memcpy(mp_localCacheAddr + m_cacheOffset, in, free);
    UInt32 done = 0;
    UInt32 rc = mp_dfsIf->Write(m_fileHndl, mp_localCacheAddr, m_localCacheSize, &done);
    if (rc != 0 || done != m_localCacheSize) return cache_conv(rc != 0 ? rc : ER_WRITE, ER_WRITE, __LINE__);
    *n = free;
    m_cacheOffset = 0;
    m_devicePos += m_localCacheSize;
    m_cacheTop = m_devicePos;
    UInt32 rest = len - free;
    while (rest >= m_localCacheSize) {
        rc = mp_dfsIf->Write(m_fileHndl, in + *n, m_localCacheSize, &done);
        if (rc != 0 || done != m_localCacheSize) return cache_conv(rc != 0 ? rc : ER_WRITE, ER_WRITE, __LINE__);
        m_devicePos += m_localCacheSize;
        m_cacheTop = m_devicePos;
        *n += m_localCacheSize;
        rest -= m_localCacheSize;
    }
    std::memcpy(mp_localCacheAddr, in + *n, rest);
    m_cacheOffset = rest;
    *n += rest;
    return 0;
}

UInt32 Mp4LocalCache::Seek(Int32 whence, Int32 offset, UInt32* position) {
    UInt32 rc = Seek(static_cast<dfs_Global::_SeekWhence>(whence == 1 || whence == 2 ? whence : 0), offset, nullptr);
    if (rc == 0 && position != nullptr) *position = Ftell();
    return rc;
}

UInt32 Mp4LocalCache::Seek(dfs_Global::_SeekWhence origin, Int32 offset, UInt32*) {
    FuncTrace trace("UInt32 Mp4LocalCache::Seek(dfs_Global::_SeekWhence, Int32, UInt32*)", __LINE__);
    if (mp_dfsIf == nullptr) {
        Mp4LibPutErr(0x200, ER_NOT_OPEN, kCacheSrc, __LINE__);
        return 0;
    }
    Int64 base = origin == 0 ? 0 : origin == 1 ? Int64{m_cacheTop} + m_cacheOffset : origin == 2 ? Int64{m_fileSize} : 0;
    Int64 wanted = origin <= 2 ? base + offset : 0;
    if (IsRead()) {
        if (wanted < 0 || wanted > Int64{m_fileSize}) return cache_conv(ER_END, ER_END, __LINE__);
        UInt32 target = static_cast<UInt32>(wanted);
        if (IsCacheHit(target)) {
            UInt32 rc = SyncDevice(__LINE__);
            if (rc != 0) return rc;
            m_cacheOffset = target - m_cacheTop;
            return 0;
        }
        UInt32 aligned = target & ~3u;
        UInt64 position = 0;
        UInt32 rc = mp_dfsIf->Seek(m_fileHndl, dfs_Global::SEEK_FROM_START, aligned, &position);
        if (rc == 0 && position >= k4GiB) rc = ER_SEEK;
        if (rc != 0) return cache_conv(rc, ER_SEEK, __LINE__);
        UInt32 got = 0;
        rc = DeviceRead(mp_localCacheAddr, m_localCacheSize, &got);
        if (rc != 0) return cache_conv(rc, ER_READ, __LINE__);
        m_cacheTop = aligned;
        m_cacheValidSize = got;
        m_devicePos = aligned + got;
        m_cacheOffset = target - aligned;
        return 0;
    }
    if (IsWrite()) {
        if (origin > 2) return cache_conv(ER_MODE, ER_MODE, __LINE__);
        if (wanted < 0 || wanted >= static_cast<Int64>(k4GiB)) return cache_conv(ER_SEEK, ER_SEEK, __LINE__);
        UInt32 done = 0;
        UInt32 rc = m_cacheOffset == 0 ? 0 : mp_dfsIf->Write(m_fileHndl, mp_localCacheAddr, m_cacheOffset, &done);
        if (rc != 0 || done != m_cacheOffset) return cache_conv(rc != 0 ? rc : ER_WRITE, ER_WRITE, __LINE__);
        UInt64 position = 0;
        rc = mp_dfsIf->Seek(m_fileHndl, dfs_Global::SEEK_FROM_START, wanted, &position);
        if (rc != 0) return cache_conv(rc, ER_SEEK, __LINE__);
        m_cacheTop = m_devicePos = static_cast<UInt32>(wanted);
        m_cacheOffset = 0;
        return 0;
    }
    return cache_conv(ER_MODE, ER_MODE, __LINE__);
}

UInt32 Mp4LocalCache::Ftell() {
    Mp4LibPutDbgDec(__LINE__, "Ftell Point", m_cacheTop + m_cacheOffset);
    return m_cacheTop + m_cacheOffset;
}

UInt32 Mp4LocalCache::GetFileSize() {
    if (mp_dfsIf == nullptr) return 0;
    UInt64 saved = 0, end = 0, back = 0;
    UInt32 rc = mp_dfsIf->Seek(m_fileHndl, dfs_Global::SEEK_FROM_CURRENT, 0, &saved);
    if (rc == 0) rc = mp_dfsIf->Seek(m_fileHndl, dfs_Global::SEEK_FROM_END, 0, &end);
    if (rc == 0) rc = mp_dfsIf->Seek(m_fileHndl, dfs_Global::SEEK_FROM_START, static_cast<Int64>(saved), &back);
    if (rc != 0) {
        cache_conv(rc, ER_SEEK, __LINE__);
        return 0;
    }
    if (end >= 0xFFFFFFFFull) {
        cache_conv(ER_TOO_LARGE, ER_TOO_LARGE, __LINE__);
        return 0;
    }
    Mp4LibPutDbgDec(__LINE__, "GetFileSize", static_cast<UInt32>(end));
    return static_cast<UInt32>(end);
}

bool Mp4LocalCache::IsCacheHit(UInt32 position) const {
    return m_cacheTop <= position && UInt64{position} <= UInt64{m_cacheTop} + m_cacheValidSize;
}

// After a failed write the file is still closed normally first, so that its directory entry
// takes the size its clusters hold and the volume stays consistent; a refused close is forced.
void Mp4LocalCache::CloseAfterFailure() {
    if (mp_dfsIf->Close(m_fileHndl, 0) != 0) mp_dfsIf->Close(m_fileHndl, 1);
}

UInt32 Mp4LocalCache::CloseWrite(bool force) {
    UInt32 result = 0;
    if (m_cacheOffset != 0) {
        UInt32 done = 0;
        UInt32 rc = mp_dfsIf->WriteAndFlush(m_fileHndl, mp_localCacheAddr, m_cacheOffset, &done);
        if (rc == 0 && done != m_cacheOffset) rc = ER_LAST_WRITE;
        if (rc != 0) {
            UInt32 code = cache_conv(rc, ER_LAST_WRITE, __LINE__);
            if (!force) {
                CloseAfterFailure();
                return code;
            }
            mp_dfsIf->Close(m_fileHndl, 1);
            mp_dfsIf->Flush(0);
            return 0;
        }
    }
    UInt32 rc = mp_dfsIf->Flush(m_fileHndl);
    if (rc != 0) {
        result = cache_conv(rc, ER_FLUSH, __LINE__);
        if (force) return result;
        CloseAfterFailure();
        return result;
    }
    if (force) {
        mp_dfsIf->Close(m_fileHndl, 1);
        mp_dfsIf->Flush(0);
        return 0;
    }
    rc = mp_dfsIf->Close(m_fileHndl, 0);
    if (rc != 0) {
        result = cache_conv(rc, ER_CLOSE, __LINE__);
        mp_dfsIf->Close(m_fileHndl, 1);
        return result;
    }
    rc = mp_dfsIf->Flush(0);
    if (rc != 0) {
        // The handle is closed already: nothing is left to force.
        result = cache_conv(rc, ER_VOLUME_FLUSH, __LINE__);
    }
    return result;
}

UInt32 Mp4LocalCache::Close() {
    FuncTrace trace("UInt32 Mp4LocalCache::Close()", __LINE__);
    if (mp_dfsIf == nullptr) {
        Mp4LibPutErr(0x200, ER_NOT_OPEN, kCacheSrc, __LINE__);
        return 0;
    }
    UInt32 result = 0;
    if (m_fileHndl != 0) {
        if (IsRead()) {
            UInt32 rc = mp_dfsIf->Close(m_fileHndl, 0);
            if (rc != 0) {
                cache_conv(rc, ER_CLOSE, __LINE__);
                mp_dfsIf->Close(m_fileHndl, 1);
            }
        } else if (IsWrite()) {
            result = CloseWrite(false);
        } else {
            Mp4LibPutErr(0x200, ER_MODE, kCacheSrc, __LINE__);
            mp_dfsIf->Close(m_fileHndl, 1);
        }
    }
    Reset();
    return result;
}

UInt32 Mp4LocalCache::ForceClose() {
    FuncTrace trace("UInt32 Mp4LocalCache::ForceClose()", __LINE__);
    if (mp_dfsIf == nullptr) {
        Mp4LibPutErr(0x200, ER_NOT_OPEN, kCacheSrc, __LINE__);
        return 0;
    }
    if (m_fileHndl != 0) {
        if (IsWrite()) {
            UInt32 rc = CloseWrite(true);
            if (rc != 0) return rc;  // the handle flush failed: nothing is closed
        } else {
            mp_dfsIf->Close(m_fileHndl, 1);
        }
    }
    Reset();
    return 0;
}
