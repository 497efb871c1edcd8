// dfs_If: opening, reading, writing, positioning and flushing files, their status, and the
// stream-file edits of recording (cut-off, divide, divide point).
#include <cstring>

#include "mpr/dfs/dfs_debug.h"
#include "mpr/dfs/dfs_if_local.h"
#include "mpr/dfs/dfs_mem.h"
#include "mpr/utils/mon_lib.h"

namespace {
constexpr UInt32 kFileKindDirectory = 1;
constexpr UInt32 kFileKindFile = 2;
constexpr UInt32 kFileReadPiece = 0x8000;
constexpr UInt64 kFileMaxPosition = ~UInt64{0};
}  // namespace

UInt32 dfs_If::Open(const char* path, UInt32 mode, UInt32* handle) {
    return Run(dfs::kOpen, [&](dfs_Core& c) -> UInt32 {
        const dfs_FTableRow& t = *c.mp_fTable;
        UInt32 rc = c.CheckUse2ByteCode(mode);
        if (rc != 0) return rc;
        if (path == nullptr || handle == nullptr) return dfs::ER_INVALID_PARAMETER;
        bool fullPath = path[0] == '\\' && path[1] == '\\' && c.IsFullPath(path + 1);
        if (fullPath) {
            rc = c.CheckFullPathOption(mode);
            if (rc != 0) return rc;
        }
        if (dfs_Debug::m_bInfo) {
            MonLib::PutStr("[DFS]Open() ");
            MonLib::PutStr(path);
            MonLib::PutStr(", ");
            MonLib::PutHex(8, mode);
            MonLib::PutCrLf();
        }
        *handle = 0;
        std::memset(c.m_curFile, 0, sizeof c.m_curFile);
        std::memcpy(c.m_curFile, path, strnlen(path, sizeof c.m_curFile));
        char nameBuffer[256];
        const char* name = path;
        UInt32 dir = c.m_dirStack[c.m_dirDepth];
        if (fullPath) {
            rc = c.FullPathOpen(path + 1, &dir, &name);
            if (rc != 0) return rc;
        } else if ((mode & dfs::omUse2byteCode) == 0) {
            rc = ResolvePath(path, &name, nameBuffer);
            if (rc != 0) return rc;
            dir = c.m_dirStack[c.m_dirDepth];
        }
        UInt32 found = 0, kind = 0;
        rc = dfs::ER_NAME_NOT_FOUND;
        if ((mode & dfs::omCompulsionCreate) != dfs::omCompulsionCreate) {
            rc = t.fpLookup(c.mp_backEnd, dir, name, mode, &found, &kind);
            if (rc == 0) {
                UInt32 step = 0;
                if ((mode & 0x4) != 0 && (mode & 0x40) == 0) step = dfs::ER_NAME_COLLISION;
                else if (kind == kFileKindDirectory) step = dfs::ER_INVALID_PARAMETER_1;
                if (step == 0 && (mode & 0x40) != 0) step = t.fpSetFileSize(c.mp_backEnd, found, 0, 0);
                if (step == 0 && (mode & 0x10) != 0) {
                    UInt64 end = 0;
                    step = SeekWorker(found, dfs_Global::SEEK_FROM_END, 0, &end);
                }
                if (step != 0) {
                    t.fpClose(c.mp_backEnd, found, 1);
                    return step;
                }
                *handle = found;
            }
        }
        if (rc == dfs::ER_NAME_NOT_FOUND && (mode & 0x4) != 0) {
            rc = t.fpCreate(c.mp_backEnd, dir, name, (mode & 0x1000) != 0 ? 8 : 0, mode, &found);
            if (rc == 0) *handle = found;
        }
        if (rc == 0) c.AddOpen();
        if (fullPath) {
            if (rc == 0) c.SetFullPathHandle(*handle);
            else c.ReleaseFullPath(true);
        }
        return rc;
    });
}

UInt32 dfs_If::Close(UInt32 handle, UInt32 force) {
    return Run(dfs::kClose, [&](dfs_Core& c) -> UInt32 {
        UInt32 rc = c.mp_fTable->fpClose(c.mp_backEnd, handle, force);
        if (rc != 0) return rc;
        c.RemoveOpen();
        if (c.IsFullPathHandle(handle)) c.SetFullPathHandle(0);
        std::memset(c.m_curFile, 0, sizeof c.m_curFile);
        return 0;
    });
}

UInt32 dfs_If::Read(UInt32 handle, void* buffer, UInt32 length, UInt32* done) {
    UInt32 count = 0;
    UInt32 rc = Run(dfs::kRead, [&](dfs_Core& c) -> UInt32 {
        const dfs_FTableRow& t = *c.mp_fTable;
        if (buffer == nullptr && length != 0) return dfs::ER_INVALID_PARAMETER;
        UInt64 position = 0;
        UInt32 r = t.fpTell(c.mp_backEnd, handle, &position);
        if (r != 0) return r;
        UInt32 piece = length;
        if (t.sectorIo != 0) {
            UInt32 mode = 0;
            r = t.fpGetOpenMode(c.mp_backEnd, handle, &mode);
            if (r != 0) return r;
            if (length > kFileReadPiece && (mode & 0x200) != 0) piece = kFileReadPiece;
        }
        UInt32 remaining = length;
        while (r == 0 && remaining > 0) {
            UInt32 got = 0;
            r = t.fpRead(c.mp_backEnd, handle, position, static_cast<UInt8*>(buffer) + count, piece, &got);
            if (got > piece) got = piece;  // a back end never hands more than asked
            position += got;
            count += got;
            if (got > 0) {
                UInt32 s = t.fpSeek(c.mp_backEnd, handle, position);
                if (r == 0) r = s;
            }
            if (r != 0 || got < piece) break;
            remaining -= got;
            if (remaining < piece) piece = remaining;
        }
        if (r == dfs::ER_END_OF_FILE && count > 0) r = 0;
        return r;
    });
    if (done != nullptr) *done = count;
    return rc;
}

UInt32 dfs_If::FileLength(UInt32 handle, UInt64* length) {
    dfs_Core& c = *mp_core;
    if (length == nullptr) return dfs::ER_INVALID_PARAMETER;
    UInt32 rc = c.mp_fTable->fpGetFileLength(c.mp_backEnd, handle, reinterpret_cast<uintptr_t>(length), 0, 0, 0);
    if (rc != dfs::ER_NOT_SUPPORTED) return rc;
    dfs_Global::Status s{};
    rc = FstatWorker(handle, &s);
    if (rc == 0) *length = s.size;
    return rc;
}

UInt32 dfs_If::WriteWorker(UInt32 handle, const void* buffer, UInt32 length, UInt32* done, int mode) {
    dfs_Core& c = *mp_core;
    const dfs_FTableRow& t = *c.mp_fTable;
    UInt32 count = 0;
    if (done != nullptr) *done = 0;
    if (buffer == nullptr && length != 0) return dfs::ER_INVALID_PARAMETER;
    UInt64 limit = kFileMaxPosition;
    UInt32 rc = 0;
    if (t.writeDataInfo != 0) {
        rc = FileLength(handle, &limit);
        if (rc != 0) return rc;
    }
    UInt32 openMode = 0;
    UInt64 position = 0;
    rc = t.fpGetOpenMode(c.mp_backEnd, handle, &openMode);
    if (rc == 0) rc = t.fpTell(c.mp_backEnd, handle, &position);
    if (rc != 0) return rc;
    UInt32 piece = length;
    if (t.sectorIo != 0) {
        UInt32 ecc = c.m_sectorSize * c.m_eccSectors;
        if (length > ecc && (openMode & 0x200) != 0 && ecc != 0) piece = ecc;
        if (dfs_Param::m_writeExecCheck != 0 && limit != kFileMaxPosition) {
            UInt32 writeType = 0;
            rc = t.fpGetMediaWriteInfo(c.mp_backEnd, reinterpret_cast<uintptr_t>(&writeType), 0, 0, 0, 0);
            if (rc == 0) rc = c.CheckWriteRequest(writeType, openMode, limit, length, position);
            if (rc != 0) return rc;
        }
    }
    UInt32 remaining = length;
    while (rc == 0 && remaining > 0) {
        if (t.writeDataInfo != 0 && position + piece > limit) {
            bool atEnd = (openMode & 0x8000) != 0 && position == limit;
            if (atEnd) piece = remaining;
            rc = t.fpSetFileSize(c.mp_backEnd, handle, position + piece, position + piece);
            if (rc != 0) break;
            if (atEnd) {
                rc = FileLength(handle, &limit);
                if (rc != 0) break;
                if (position + piece > limit) piece = static_cast<UInt32>(limit - position);
            } else {
                limit = position + piece;
            }
        }
        UInt32 wrote = 0;
        const auto* from = static_cast<const UInt8*>(buffer) + count;
        rc = mode == 0 ? t.fpWrite(c.mp_backEnd, handle, position, from, piece, &wrote)
                       : t.fpWriteAndFlush(c.mp_backEnd, handle, position, from, piece, &wrote);
        if (wrote > piece) wrote = piece;
        position += wrote;
        if (wrote > 0) {
            UInt32 s = t.fpSeek(c.mp_backEnd, handle, position);
            if (rc == 0) rc = s;
        }
        count += wrote;
        remaining -= wrote;
        // A piece the back end took only in part, and answered with success, is not
        // written again byte by byte: the caller sees the short count.
        if (rc == 0 && wrote < piece) break;
        if (remaining > 0 && (remaining < piece || ((openMode & 0x8000) != 0 && position == limit))) piece = remaining;
    }
    if (done != nullptr) *done = count;
    return rc;
}

UInt32 dfs_If::Write(UInt32 handle, const void* buffer, UInt32 length, UInt32* done) {
    UInt32 count = 0;
    UInt32 rc = Run(dfs::kWrite, [&](dfs_Core&) { return WriteWorker(handle, buffer, length, &count, 0); });
    if (done != nullptr) *done = count;
    return rc;
}

UInt32 dfs_If::WriteAndFlush(UInt32 handle, const void* buffer, UInt32 length, UInt32* done) {
    UInt32 count = 0;
    UInt32 rc = Run(dfs::kWriteAndFlush, [&](dfs_Core&) { return WriteWorker(handle, buffer, length, &count, 1); });
    if (done != nullptr) *done = count;
    return rc;
}

UInt32 dfs_If::WriteAndFlush(UInt32 handle, const void* buffer1, UInt32 length1, const void* buffer2, UInt32 length2,
                             UInt32* done) {
    UInt32 total = 0;
    UInt32 rc = Run(dfs::kWriteAndFlush, [&](dfs_Core&) -> UInt32 {
        if (buffer2 == nullptr || length2 == 0) return WriteWorker(handle, buffer1, length1, &total, 1);
        UInt32 first = 0, second = 0;
        UInt32 r = WriteWorker(handle, buffer1, length1, &first, 0);
        if (r == 0) r = WriteWorker(handle, buffer2, length2, &second, 1);
        total = first + second;
        return r;
    });
    if (done != nullptr) *done = total;
    return rc;
}

UInt32 dfs_If::SeekWorker(UInt32 handle, UInt32 origin, Int64 offset, UInt64* position) {
    dfs_Core& c = *mp_core;
    if (position != nullptr) *position = 0;
    UInt64 base = 0;
    UInt32 rc = 0;
    if (origin == dfs_Global::SEEK_FROM_CURRENT) rc = c.mp_fTable->fpTell(c.mp_backEnd, handle, &base);
    else if (origin == dfs_Global::SEEK_FROM_END) rc = FileLength(handle, &base);
    else if (origin != dfs_Global::SEEK_FROM_START) return dfs::ER_INVALID_PARAMETER_1;
    if (rc != 0) return rc;
    UInt64 target;
    if (offset < 0) {
        UInt64 back = offset == INT64_MIN ? UInt64{1} << 63 : static_cast<UInt64>(-offset);
        target = back > base ? 0 : base - back;
    } else {
        auto forward = static_cast<UInt64>(offset);
        target = forward > kFileMaxPosition - base ? kFileMaxPosition : base + forward;
    }
    rc = c.mp_fTable->fpSeek(c.mp_backEnd, handle, target);
    if (rc == 0 && position != nullptr) *position = target;
    return rc;
}

UInt32 dfs_If::Seek(UInt32 handle, UInt32 origin, Int64 offset, UInt64* position) {
    return Run(dfs::kSeek, [&](dfs_Core&) { return SeekWorker(handle, origin, offset, position); });
}

UInt32 dfs_If::Flush(UInt32 handleOrSelector) {
    return Run(dfs::kFlush, [&](dfs_Core& c) -> UInt32 {
        auto s = static_cast<Int32>(handleOrSelector);
        if (s == 0 || (s >= -3 && s <= -1)) {
            dfs_Debug::PutHex(dfs_Debug::m_bInfo, " Flush Volume : ", handleOrSelector);
            MonLib::PutCrLf(dfs_Debug::m_bInfo);
            return c.mp_fTable->fpFlushVolume(c.mp_backEnd, handleOrSelector);
        }
        MonLib::PutStr(" Flush File \r\n", dfs_Debug::m_bInfo);
        return c.mp_fTable->fpFlushFile(c.mp_backEnd, handleOrSelector);
    });
}

UInt32 dfs_If::FlushFileForDubbing(UInt32 handle, UInt32 mode) {
    return Run(dfs::kFlushFileForDubbing, [&](dfs_Core& c) -> UInt32 {
        if (c.m_dubbingStatus == 0) return dfs::ER_SEQUENCE;
        auto s = static_cast<Int32>(handle);
        if (s == 0 || (s >= -3 && s <= -1)) return dfs::ER_INVALID_PARAMETER;
        MonLib::PutStr(" Flush File For Dubbing\r\n", dfs_Debug::m_bInfo);
        UInt32 rc = c.mp_fTable->fpFlushFileForDubbing(c.mp_backEnd, handle, mode, 0, 0, 0);
        if (rc != dfs::ER_NOT_SUPPORTED) return rc;
        if (mode == 0) return 0;
        if (mode == 1) return c.mp_fTable->fpFlushFile(c.mp_backEnd, handle);
        return dfs::ER_INVALID_PARAMETER;
    });
}

UInt32 dfs_If::GetFileLength(UInt32 handle, UInt64* length) {
    return Run(dfs::kGetFileLength, [&](dfs_Core&) { return FileLength(handle, length); });
}

UInt32 dfs_If::Fstat(UInt32 handle, dfs_Global::Status* status) {
    return Run(dfs::kFstat, [&](dfs_Core&) { return FstatWorker(handle, status); });
}

namespace {
// Stat's work, shared with Access: the status of a name looked up read-only.
UInt32 file_stat_name(dfs_Core& c, const char* name, dfs_Global::Status* status,
                      UInt32 (*fstat)(dfs_Core&, UInt32, dfs_Global::Status*)) {
    UInt32 handle = 0, kind = 0;
    UInt32 rc = c.mp_fTable->fpLookup(c.mp_backEnd, c.m_dirStack[c.m_dirDepth], name, 1, &handle, &kind);
    if (rc != 0) return rc;
    rc = fstat(c, handle, status);
    c.mp_fTable->fpClose(c.mp_backEnd, handle, 1);
    return rc;
}

UInt32 file_fstat(dfs_Core& c, UInt32 handle, dfs_Global::Status* status) {
    dfs_Global::DirEntry* e = dfs_NewDirEntry(1);
    if (e == nullptr) return dfs::ER_MEMORY_INSUFFICIENT;
    UInt32 rc = c.mp_fTable->fpGetEntry(c.mp_backEnd, handle, e);
    if (rc == 0 && status != nullptr) *status = e->status;
    dfs_FreeDirEntry(e);
    return rc;
}
}  // namespace

UInt32 dfs_If::FstatWorker(UInt32 handle, dfs_Global::Status* status) { return file_fstat(*mp_core, handle, status); }

UInt32 dfs_If::Stat(const char* path, dfs_Global::Status* status) {
    return Run(dfs::kStat, [&](dfs_Core& c) -> UInt32 {
        char nameBuffer[256];
        const char* name = nullptr;
        UInt32 rc = ResolvePath(path, &name, nameBuffer);
        return rc != 0 ? rc : file_stat_name(c, name, status, file_fstat);
    });
}

UInt32 dfs_If::Access(const char* path, UInt32 kind) {
    return Run(dfs::kAccess, [&](dfs_Core& c) -> UInt32 {
        char nameBuffer[256];
        const char* name = nullptr;
        UInt32 rc = ResolvePath(path, &name, nameBuffer);
        dfs_Global::Status s{};
        if (rc == 0) rc = file_stat_name(c, name, &s, file_fstat);
        if (rc == 0 && (kind == 2 || kind == 6) && s.readOnly) rc = dfs::ER_ACCESS_DENIED;
        return rc;
    });
}

UInt32 dfs_If::SetFileTime(UInt32 handle, const dfs_Global::DateTime* t1, const dfs_Global::DateTime* t2,
                           const dfs_Global::DateTime* t3) {
    return Run(dfs::kSetFileTime,
               [&](dfs_Core& c) { return c.mp_fTable->fpSetFileTime(c.mp_backEnd, handle, t1, t2, t3); });
}

UInt32 dfs_If::Cutoff(UInt32 handle, UInt64 offset, UInt64 length) {
    return Run(dfs::kCutoff, [&](dfs_Core& c) -> UInt32 {
        dfs_Global::Status s{};
        UInt32 rc = FstatWorker(handle, &s);
        if (rc != 0) return rc;
        if (s.kind != kFileKindFile || offset > s.size || length > s.size - offset) return dfs::ER_INVALID_PARAMETER;
        return c.mp_fTable->fpCutoff(c.mp_backEnd, handle, offset, length, 0, 0);
    });
}

UInt32 dfs_If::Divide(const char* target, const char* first, const char* second, UInt64 position, UInt64 firstSize) {
    return Run(dfs::kDivide, [&](dfs_Core& c) {
        UInt32 dir = c.m_dirStack[c.m_dirDepth];
        return c.mp_fTable->fpDivide(c.mp_backEnd, dir, dir, dir, target, first, second, position, firstSize);
    });
}

UInt32 dfs_If::AdjustDividePoint(UInt64 position, UInt32 mode, UInt64* out) {
    return Run(dfs::kAdjustDividePoint, [&](dfs_Core& c) -> UInt32 {
        if (out == nullptr || mode > 1) return dfs::ER_INVALID_PARAMETER;
        UInt64 unit = 0;
        UInt32 rc = c.mp_fTable->fpGetDivideUnit(c.mp_backEnd, &unit);
        if (rc != 0) return rc;
        if (unit == 0) return dfs::ER_UNSUCCESSFUL;
        if (mode == 1) {
            if (position > kFileMaxPosition - (unit - 1)) return dfs::ER_UNSUCCESSFUL;
            position += unit - 1;
        }
        *out = position / unit * unit;
        return 0;
    });
}

UInt32 dfs_If::DirectRead(uintptr_t a, uintptr_t b, uintptr_t c3, UInt8 d) {
    return Run(dfs::kDirectRead, [&](dfs_Core& c) { return c.mp_fTable->fpDirectRead(c.mp_backEnd, a, b, c3, d, 0); });
}

UInt32 dfs_If::DestroyAppendData(uintptr_t a) {
    return Run(dfs::kDestroyAppendData,
               [&](dfs_Core& c) { return c.mp_fTable->fpDestroyAppendData(c.mp_backEnd, a, 0, 0, 0, 0); });
}

UInt32 dfs_If::GetExtentInfo(uintptr_t a, uintptr_t b, uintptr_t c3, uintptr_t d) {
    return Run(dfs::kGetExtentInfo,
               [&](dfs_Core& c) { return c.mp_fTable->fpGetExtentInfo(c.mp_backEnd, a, b, c3, d, 0); });
}
