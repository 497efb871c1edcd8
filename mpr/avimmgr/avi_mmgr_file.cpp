// AviMMgr's plain file access to its medium, for the media core's file layer: each call
// wraps one call of the medium's DFS client in the same frame (argument check, path into
// the file system's form, the exclusive write lock of the medium, the call, the error
// conversion). The drive monitor's access bracket and the card-presence check come with
// the drive monitor (see the header).
#include <cstring>
#include <functional>
#include <new>

#include "mpr/avimmgr/avi_mmgr.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/dfs/fs_exclusive.h"
#include "mpr/mmgr/mmgr_err.h"
#include "mpr/mmgr/mmgr_log.h"
#include "mpr/mmgr/mmgr_mcmd.h"

using namespace MMgrGlobal;

namespace {

constexpr const char* kAviFileOps = "avimmgr/AviMMgrFile";
constexpr UInt32 kDfsPathSize = 257;
constexpr UInt64 kMegabyteBytes = 1024 * 1024;
constexpr UInt32 kStreamReserveMb = 15;  // what movie and still space keep back

// Log ids of the operations' errors.
enum AviFileOp : UInt32 {
    kOpAccess = 272, kOpChmod = 273, kOpClose = 274, kOpFstat = 275, kOpGetFileSize = 276, kOpMkdir = 277,
    kOpOpen = 278, kOpRead = 279, kOpRemove = 280, kOpSeek = 281, kOpStat = 282, kOpWrite = 283,
    kOpWriteAndFlush = 284, kOpFindFirst = 285, kOpFindNext = 286, kOpGetMediaRemainInfo = 287,
};

// MPR open modes 0..6 as the file system's modes.
constexpr UInt32 kAviOpenModes[] = {0x1, 0x2, 0x3, 0x6, 0x12, 0x1702, 0x1706};

static_assert(sizeof(dfs_Global::DateTime) == sizeof(MPR::FileTime), "date-times copied unchanged");
static_assert(sizeof(MPR::_FindInfo::context) == sizeof(dfs_Global::FindRecord::nextIndex) +
                                                     sizeof(dfs_Global::FindRecord::backEndState),
              "the search state travels whole");

void avi_file_times(const dfs_Global::Status& s, MPR::FileTime* creation, MPR::FileTime* modification,
                    MPR::FileTime* access) {
    std::memcpy(creation, &s.create, sizeof *creation);
    std::memcpy(modification, &s.modify, sizeof *modification);
    std::memcpy(access, &s.access, sizeof *access);
}

void avi_file_status(const dfs_Global::Status& s, MPR::Stat* out) {
    // The file system's kind 1 is a directory, 2 a file.
    out->isDirectory = s.kind == 1 ? 1 : 0;
    const UInt8 attributes[5] = {s.hidden, s.nonrelocatable, s.archive, s.system, s.readOnly};
    std::memcpy(out->attribute, attributes, sizeof attributes);
    out->size = s.size;
    avi_file_times(s, &out->creation, &out->modification, &out->access);
}

void avi_find_info(const dfs_Global::FindRecord& r, MPR::_FindInfo* out) {
    std::memcpy(out->name, r.name, sizeof out->name);
    out->name[sizeof out->name - 1] = '\0';
    MPR::Stat s{};
    avi_file_status(r.status, &s);
    out->isDirectory = s.isDirectory;
    std::memcpy(out->attribute, s.attribute, sizeof out->attribute);
    out->size = s.size;
    out->creation = s.creation;
    out->modification = s.modification;
    out->access = s.access;
    std::memcpy(out->context, &r.nextIndex, sizeof r.nextIndex);
    std::memcpy(out->context + sizeof r.nextIndex, r.backEndState, sizeof r.backEndState);
}

void avi_find_context(const MPR::_FindInfo& in, dfs_Global::FindRecord* r) {
    std::memcpy(&r->nextIndex, in.context, sizeof r->nextIndex);
    std::memcpy(r->backEndState, in.context + sizeof r->nextIndex, sizeof r->backEndState);
}

}  // namespace

ErrCd AviMMgr::FileCall(UInt32 opId, const char* name, const char* path, char* dfsPath,
                        const std::function<UInt32()>& call) {
    if (mp_dfsIf == nullptr) return ER_INTERNAL;
    if (path != nullptr) {
        if (MakeDfsPath(path, kDfsPathSize, dfsPath) != ER_OK) return ER_INVALID_PARAM;
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "before : %s\n", path);
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "after  : %s\n", dfsPath);
    }
    ErrCd rc = ER_OK;
    FsExclusive::WriteLock(mp_dfsIf, FsExclusive::WRITE_FILE);
    UInt32 dfsRc = call();
    FsExclusive::WriteUnLock(mp_dfsIf, FsExclusive::WRITE_FILE);
    if (dfsRc != 0) {
        rc = opId == kOpStat && dfsRc == dfs::ER_NAME_NOT_FOUND
                 ? ER_OBJECT_NAME_NOT_FOUND
                 : MMgrErr::ReportConvFileError(MMgrErr::kKindAvi, opId, dfsRc, kAviFileOps, name, __LINE__, this);
    }
    // A card found gone answers ER_NO_MEDIUM, also after a call that went through.
    rc = ErrorConvByCheckVxExist(opId, rc);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "MprFileIf %s : Complete [%x]\n", name, rc);
    return rc;
}

ErrCd AviMMgr::Open(const char* path, MPR::OpenMode mode, UInt32* handle) {
    if (path == nullptr || handle == nullptr || mode >= sizeof kAviOpenModes / sizeof kAviOpenModes[0]) {
        return ER_INVALID_PARAM;
    }
    char dfsPath[kDfsPathSize];
    UInt32 dfsMode = kAviOpenModes[mode];
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "open mode  : %d\n", static_cast<int>(dfsMode));
    ErrCd rc = FileCall(kOpOpen, "Open", path, dfsPath, [&] { return mp_dfsIf->Open(dfsPath, dfsMode, handle); });
    if (rc == ER_OK) {
        m_fileLock.m_mutex.lock();
        ++m_openFileCount;
        m_fileLock.m_mutex.unlock();
    }
    mp_log->PutExit(kOpOpen, rc, __LINE__);
    return rc;
}

ErrCd AviMMgr::Close(UInt32 handle, bool force) {
    if (handle == 0) return ER_INVALID_PARAM;
    ErrCd rc = FileCall(kOpClose, "Close", nullptr, nullptr, [&] { return mp_dfsIf->Close(handle, force ? 1 : 0); });
    if (rc == ER_OK) {
        m_fileLock.m_mutex.lock();
        if (m_openFileCount > 0) --m_openFileCount;
        m_fileLock.m_mutex.unlock();
    }
    mp_log->PutExit(kOpClose, rc, __LINE__);
    return rc;
}

ErrCd AviMMgr::Read(UInt32 handle, void* buffer, UInt32 size, UInt32* done) {
    if (handle == 0 || buffer == nullptr || done == nullptr) return ER_INVALID_PARAM;
    return FileCall(kOpRead, "Read", nullptr, nullptr, [&] { return mp_dfsIf->Read(handle, buffer, size, done); });
}

ErrCd AviMMgr::Write(UInt32 handle, const void* data, UInt32 size, UInt32* done) {
    if (handle == 0 || data == nullptr || done == nullptr) return ER_INVALID_PARAM;
    return FileCall(kOpWrite, "Write", nullptr, nullptr, [&] { return mp_dfsIf->Write(handle, data, size, done); });
}

ErrCd AviMMgr::WriteAndFlush(UInt32 handle, const void* data, UInt32 size, UInt32* done) {
    if (handle == 0 || data == nullptr || done == nullptr) return ER_INVALID_PARAM;
    return FileCall(kOpWriteAndFlush, "WriteAndFlush", nullptr, nullptr,
                    [&] { return mp_dfsIf->WriteAndFlush(handle, data, size, done); });
}

ErrCd AviMMgr::Seek(UInt32 handle, Int64 offset, MPR::FileSeek origin, UInt64* position) {
    if (handle == 0 || position == nullptr || origin > 2) return ER_INVALID_PARAM;
    return FileCall(kOpSeek, "Seek", nullptr, nullptr,
                    [&] { return mp_dfsIf->Seek(handle, origin, offset, position); });
}

ErrCd AviMMgr::GetFileSize(UInt32 handle, UInt64* size) {
    if (handle == 0 || size == nullptr) return ER_INVALID_PARAM;
    return FileCall(kOpGetFileSize, "GetFileSize", nullptr, nullptr,
                    [&] { return mp_dfsIf->GetFileLength(handle, size); });
}

ErrCd AviMMgr::Fstat(UInt32 handle, MPR::Stat* stat) {
    if (handle == 0 || stat == nullptr) return ER_INVALID_PARAM;
    dfs_Global::Status s{};
    ErrCd rc = FileCall(kOpFstat, "Fstat", nullptr, nullptr, [&] { return mp_dfsIf->Fstat(handle, &s); });
    if (rc == ER_OK) avi_file_status(s, stat);
    return rc;
}

ErrCd AviMMgr::Stat(const char* path, MPR::Stat* stat) {
    if (path == nullptr || stat == nullptr) return ER_INVALID_PARAM;
    char dfsPath[kDfsPathSize];
    dfs_Global::Status s{};
    ErrCd rc = FileCall(kOpStat, "Stat", path, dfsPath, [&] { return mp_dfsIf->Stat(dfsPath, &s); });
    if (rc == ER_OK) avi_file_status(s, stat);
    return rc;
}

ErrCd AviMMgr::Access(const char* path, MPR::AccessMode mode) {
    if (path == nullptr) return ER_INVALID_PARAM;
    char dfsPath[kDfsPathSize];
    return FileCall(kOpAccess, "Access", path, dfsPath, [&] { return mp_dfsIf->Access(dfsPath, mode); });
}

ErrCd AviMMgr::Chmod(const char* path, UInt8 attributes) {
    if (path == nullptr) return ER_INVALID_PARAM;
    char dfsPath[kDfsPathSize];
    return FileCall(kOpChmod, "Chmod", path, dfsPath, [&] { return mp_dfsIf->Chmod(dfsPath, attributes); });
}

ErrCd AviMMgr::Mkdir(const char* path) {
    if (path == nullptr) return ER_INVALID_PARAM;
    char dfsPath[kDfsPathSize];
    return FileCall(kOpMkdir, "Mkdir", path, dfsPath, [&] { return mp_dfsIf->Mkdir(dfsPath); });
}

ErrCd AviMMgr::Remove(const char* path) {
    if (path == nullptr) return ER_INVALID_PARAM;
    char dfsPath[kDfsPathSize];
    return FileCall(kOpRemove, "Remove", path, dfsPath, [&] { return mp_dfsIf->Remove(dfsPath); });
}

ErrCd AviMMgr::FindFirst(const char* path, MPR::_FindInfo* info) {
    if (path == nullptr || info == nullptr) return ER_INVALID_PARAM;
    auto* record = new (std::nothrow) dfs_Global::FindRecord{};
    if (record == nullptr) return ER_MEMORY_INSUFFICIENT;
    char dfsPath[kDfsPathSize];
    ErrCd rc = FileCall(kOpFindFirst, "FindFirst", path, dfsPath, [&] { return mp_dfsIf->FindFirst(dfsPath, record); });
    if (rc == ER_OK) avi_find_info(*record, info);
    delete record;
    return rc;
}

ErrCd AviMMgr::FindNext(MPR::_FindInfo* info) {
    if (info == nullptr) return ER_INVALID_PARAM;
    auto* record = new (std::nothrow) dfs_Global::FindRecord{};
    if (record == nullptr) return ER_MEMORY_INSUFFICIENT;
    avi_find_context(*info, record);
    ErrCd rc = FileCall(kOpFindNext, "FindNext", nullptr, nullptr, [&] { return mp_dfsIf->FindNext(record); });
    if (rc == ER_OK) avi_find_info(*record, info);
    delete record;
    return rc;
}

ErrCd AviMMgr::GetMediaRemainInfo(UInt32* mediaSize, UInt32* remainWhole, UInt32* remainMovie, UInt32* remainStill) {
    if (mediaSize == nullptr || remainWhole == nullptr || remainMovie == nullptr || remainStill == nullptr) {
        return ER_INVALID_PARAM;
    }
    *mediaSize = *remainWhole = *remainMovie = *remainStill = 0;
    dfs_Global::VolumeInfo info{};
    ErrCd rc = FileCall(kOpGetMediaRemainInfo, "GetMediaRemainInfo", nullptr, nullptr,
                        [&] { return mp_dfsIf->GetVolumeInfo(&info); });
    if (rc != ER_OK) return rc;
    // Clusters into megabytes in 64 bits, from the cluster's bytes: a cluster of 512 bytes
    // taken as (512 / 1024) kilobytes would make every card 0 megabytes.
    UInt64 clusterBytes = info.sectorSize;
    auto megabytes = [&](UInt32 clusters) { return static_cast<UInt32>(clusterBytes * clusters / kMegabyteBytes); };
    *mediaSize = megabytes(info.freeSpace[0]);
    *remainWhole = megabytes(info.freeSpace[1]);
    UInt32 movie = megabytes(info.freeSpace[2]);
    UInt32 still = megabytes(info.freeSpace[3]);
    *remainMovie = movie > kStreamReserveMb ? movie - kStreamReserveMb : 0;
    *remainStill = still > kStreamReserveMb ? still - kStreamReserveMb : 0;
    return ER_OK;
}
