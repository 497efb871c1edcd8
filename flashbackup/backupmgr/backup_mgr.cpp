#include "flashbackup/backupmgr/backup_mgr.h"

#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "platform/sys/sys.h"

namespace {

constexpr UInt32 kBackupUsers = 0x40;
constexpr UInt32 kBackupMediaIds = 8;

struct BackupPack {
    UInt32 dataId;
    std::vector<UInt8> payload;
};

struct BackupSector {
    std::vector<BackupPack> packs;
    UInt32 used = 0;  // bytes of packs and their headers
    BackupMgr::WriteBaseDataFunction function = nullptr;
    void* userData = nullptr;
    UInt8 baseOver = 0;
    bool unusable = false;
};

// The journal users of each operation mode (mode 0: all of them).
struct BackupModeUsers {
    UInt32 mode;
    UInt32 users[2];
    UInt32 count;
};
constexpr BackupModeUsers kBackupModeUsers[] = {{4, {0x10, 0}, 1}, {6, {4, 0x21}, 2}, {7, {0x20, 0}, 1}};

sys::Mutex& backup_mgr_lock() {
    static sys::Mutex lock;
    return lock;
}
std::map<UInt32, BackupSector>& backup_sectors() {
    static std::map<UInt32, BackupSector> sectors;
    return sectors;
}
// Journals destroyed and not begun again: they have no base.
std::set<UInt32>& backup_destroyed() {
    static std::set<UInt32> keys;
    return keys;
}

bool backup_known(UInt32 userId, UInt32 mediaId) { return userId < kBackupUsers && mediaId > 0 && mediaId < kBackupMediaIds; }
UInt32 backup_key(UInt32 userId, UInt32 mediaId) { return userId << 8 | mediaId; }

}  // namespace

UInt32 BackupMgr::WritePackBegin(UInt32 userId, UInt32 mediaId, UInt32 dataId, UInt32 size, BackupPackBuffer* buffer,
                                 UInt32, UInt32) {
    if (buffer == nullptr || (size & 1) != 0) return 1;
    if (!backup_known(userId, mediaId)) return kUnknownPair;
    backup_mgr_lock().lock();
    BackupSector& sector = backup_sectors()[backup_key(userId, mediaId)];
    backup_destroyed().erase(backup_key(userId, mediaId));
    bool fits = kSectorBytes - sector.used >= size + kPackHeader;
    backup_mgr_lock().unlock();
    if (!fits) return kNoSpace;
    buffer->m_writing = true;
    buffer->m_sector = backup_key(userId, mediaId);
    buffer->m_dataId = dataId;
    buffer->m_size = size;
    buffer->m_payload.clear();
    buffer->m_payload.reserve(size);
    return 0;
}

UInt32 BackupPackBuffer::WritePack(const void* data, UInt32 length) {
    if (!m_writing) return BackupMgr::kNotBegun;
    if (data == nullptr || m_payload.size() + length > m_size) {
        FreeWritePackBuffer();
        return BackupMgr::kPackLength;
    }
    const auto* bytes = static_cast<const UInt8*>(data);
    m_payload.insert(m_payload.end(), bytes, bytes + length);
    return 0;
}

UInt32 BackupPackBuffer::WritePackEnd() {
    if (!m_writing) return BackupMgr::kNotBegun;
    if (m_payload.size() != m_size) {
        FreeWritePackBuffer();
        return BackupMgr::kPackLength;
    }
    backup_mgr_lock().lock();
    BackupSector& sector = backup_sectors()[m_sector];
    UInt32 rc = 0;
    if (BackupMgr::kSectorBytes - sector.used < m_size + BackupMgr::kPackHeader) {
        rc = BackupMgr::kNoSpace;
    } else {
        sector.used += m_size + BackupMgr::kPackHeader;
        sector.packs.push_back(BackupPack{m_dataId, m_payload});
    }
    backup_mgr_lock().unlock();
    FreeWritePackBuffer();
    return rc;
}

UInt32 BackupPackBuffer::FreeWritePackBuffer() {
    m_writing = false;
    m_payload.clear();
    m_payload.shrink_to_fit();
    return 0;
}

UInt32 BackupPackBuffer::FreeReadPackBuffer() {
    m_reading = false;
    m_payload.clear();
    m_payload.shrink_to_fit();
    return 0;
}

UInt32 BackupMgr::ReadFirstPackData(UInt32 userId, UInt32 mediaId, UInt32* dataId, const UInt8** payload,
                                    UInt32* length, BackupPackBuffer* buffer) {
    if (buffer == nullptr) return 1;
    if (!backup_known(userId, mediaId)) return kNoSector;
    buffer->m_sector = backup_key(userId, mediaId);
    buffer->m_readIndex = 0;
    buffer->m_reading = true;
    return ReadNextPackData(buffer, dataId, payload, length);
}

UInt32 BackupMgr::ReadNextPackData(BackupPackBuffer* buffer, UInt32* dataId, const UInt8** payload, UInt32* length) {
    if (buffer == nullptr || !buffer->m_reading || dataId == nullptr || payload == nullptr || length == nullptr)
        return kNoMorePack;
    backup_mgr_lock().lock();
    BackupSector& sector = backup_sectors()[buffer->m_sector];
    UInt32 rc = kNoMorePack;
    if (buffer->m_readIndex < sector.packs.size()) {
        // The caller reads its own copy: a pack written meanwhile cannot move it.
        const BackupPack& pack = sector.packs[buffer->m_readIndex++];
        buffer->m_payload = pack.payload;
        *dataId = pack.dataId;
        *payload = buffer->m_payload.data();
        *length = static_cast<UInt32>(buffer->m_payload.size());
        rc = 0;
    }
    backup_mgr_lock().unlock();
    return rc;
}

UInt32 BackupMgr::GetBaseOverFlag(UInt32 userId, UInt32 mediaId, UInt8* flag) {
    if (!backup_known(userId, mediaId) || flag == nullptr) return kSectorState;
    *flag = 0;
    std::lock_guard<sys::Mutex> guard(backup_mgr_lock());
    auto found = backup_destroyed().find(backup_key(userId, mediaId));
    if (found != backup_destroyed().end()) return kNoBase;
    auto sector = backup_sectors().find(backup_key(userId, mediaId));
    if (sector != backup_sectors().end()) *flag = sector->second.baseOver;
    return 0;
}

UInt32 BackupMgr::GetSectorStatus(UInt32 userId, UInt32 mediaId) {
    if (!backup_known(userId, mediaId)) return kSectorState;
    std::lock_guard<sys::Mutex> guard(backup_mgr_lock());
    auto sector = backup_sectors().find(backup_key(userId, mediaId));
    return sector != backup_sectors().end() && sector->second.unusable ? kSectorState : 0;
}

UInt32 BackupMgr::DestroyUser(UInt32 userId, UInt32 mediaId) {
    if (!backup_known(userId, mediaId)) return kUnknownPair;
    std::lock_guard<sys::Mutex> guard(backup_mgr_lock());
    backup_sectors().erase(backup_key(userId, mediaId));
    backup_destroyed().insert(backup_key(userId, mediaId));
    return 0;
}

UInt32 BackupMgr::DestroyMode(UInt32 operationMode, UInt32 mediaId) {
    if (mediaId == 0 || mediaId >= kBackupMediaIds) return kUnknownPair;
    bool known = operationMode == kModeAll;
    for (const BackupModeUsers& row : kBackupModeUsers) {
        if (operationMode != kModeAll && row.mode != operationMode) continue;
        known = true;
        for (UInt32 i = 0; i < row.count; ++i) DestroyUser(row.users[i], mediaId);
    }
    return known ? 0 : kUnknownPair;
}

UInt32 BackupMgr::InitBackupData(UInt32 operationMode, UInt32 mediaId) {
    if (mediaId == 0 || mediaId >= kBackupMediaIds) return kUnknownPair;
    bool known = operationMode == kModeAll;
    std::lock_guard<sys::Mutex> guard(backup_mgr_lock());
    for (const BackupModeUsers& row : kBackupModeUsers) {
        if (operationMode != kModeAll && row.mode != operationMode) continue;
        known = true;
        for (UInt32 i = 0; i < row.count; ++i) {
            UInt32 key = backup_key(row.users[i], mediaId);
            BackupSector& sector = backup_sectors()[key];
            sector.packs.clear();
            sector.used = 0;
            sector.baseOver = 0;
            sector.unusable = false;
            backup_destroyed().erase(key);
        }
    }
    return known ? 0 : kUnknownPair;
}

UInt32 BackupMgr::SetBaseOverFlag(UInt32 userId, UInt32 mediaId, UInt8 flag) {
    if (!backup_known(userId, mediaId)) return kUnknownPair;
    std::lock_guard<sys::Mutex> guard(backup_mgr_lock());
    backup_sectors()[backup_key(userId, mediaId)].baseOver = flag;
    backup_destroyed().erase(backup_key(userId, mediaId));
    return 0;
}

UInt32 BackupMgr::SetSectorUnusable(UInt32 userId, UInt32 mediaId, bool unusable) {
    if (!backup_known(userId, mediaId)) return kUnknownPair;
    std::lock_guard<sys::Mutex> guard(backup_mgr_lock());
    backup_sectors()[backup_key(userId, mediaId)].unusable = unusable;
    return 0;
}

UInt32 BackupMgr::GetPackSize(UInt16* size) {
    if (size != nullptr) *size = kPackHeader;
    return 0;
}

UInt32 BackupMgr::GetRemainSize(UInt32 userId, UInt32 mediaId, UInt32* remain, UInt32* second, UInt32* third) {
    if (!backup_known(userId, mediaId) || remain == nullptr) return kNoSector;
    backup_mgr_lock().lock();
    *remain = kSectorBytes - backup_sectors()[backup_key(userId, mediaId)].used;
    backup_mgr_lock().unlock();
    if (second != nullptr) *second = 0;
    if (third != nullptr) *third = 0;
    return 0;
}

UInt32 BackupMgr::ChangeSector(UInt32 userId, UInt32 mediaId) {
    if (!backup_known(userId, mediaId)) return kUnknownPair;
    backup_mgr_lock().lock();
    BackupSector& sector = backup_sectors()[backup_key(userId, mediaId)];
    sector.packs.clear();
    sector.used = 0;
    backup_mgr_lock().unlock();
    return 0;
}

UInt32 BackupMgr::EntryWriteBaseDataFunction(UInt32 userId, WriteBaseDataFunction function, void* userData,
                                             UInt32 mediaId) {
    if (!backup_known(userId, mediaId)) return kUnknownPair;
    backup_mgr_lock().lock();
    BackupSector& sector = backup_sectors()[backup_key(userId, mediaId)];
    sector.function = function;
    sector.userData = userData;
    backup_mgr_lock().unlock();
    return 0;
}

UInt32 BackupMgr::ClearWriteBaseDataFunction(UInt32 userId, UInt32 mediaId) {
    return EntryWriteBaseDataFunction(userId, nullptr, nullptr, mediaId);
}

BackupMgr::WriteBaseDataFunction BackupMgr::GetWriteBaseDataFunction(UInt32 userId, UInt32 mediaId, void** userData) {
    if (!backup_known(userId, mediaId)) return nullptr;
    backup_mgr_lock().lock();
    BackupSector& sector = backup_sectors()[backup_key(userId, mediaId)];
    WriteBaseDataFunction function = sector.function;
    if (userData != nullptr) *userData = sector.userData;
    backup_mgr_lock().unlock();
    return function;
}

void BackupMgr::Reset() {
    backup_mgr_lock().lock();
    backup_sectors().clear();
    backup_destroyed().clear();
    backup_mgr_lock().unlock();
}
