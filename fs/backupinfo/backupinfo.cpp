/*
 * Holds one record in memory and keeps its history as equal slots appended to a flash file.
 * Regions are registered first; the first item access or save then opens the file, finds the
 * newest slot by bisection and checks it, falling back to a reset record. A save stamps and
 * appends the whole record, and replaces the file once if that fails. The steps share one state:
 * the open handle, the registered size and the flags. Once writing is disabled, saves do nothing
 * until the state is forgotten.
 */
#include "fs/backupinfo/backupinfo.h"

#include <cstdio>
#include <cstring>

#include "flashbackup/store/flash_lib.h"
#include "platform/sys/sys.h"

namespace {

constexpr int32_t kSlot = int32_t(BACKUPINFO_SIZE);

// The handle means something only while open is true; used is both the next free region offset and
// the layout check for stored records.
struct State {
    uint16_t used = 0;
    uint8_t flags = 0;
    bool open = false;
    UInt32 handle = 0;
};

State s_state;
// Item pointers lead straight into this buffer, so loading or resetting it changes what their
// holders see.
BACKUPINFO s_record;
sys::Mutex s_mutex;

void error(const char* operation, int number) {
    std::printf("[flashif_FileSrv] error - %s(%d)\n", operation, number);
}

const char kOpen[] = "signed long FlashLib_Open()";
const char kCreate[] = "signed long FlashLib_Create()";
const char kDelete[] = "signed long FlashLib_Delete()";
const char kRead[] = "signed long FlashLib_Read(unsigned long, void *, unsigned long)";
const char kWrite[] = "signed long FlashLib_Write(void *, unsigned long)";
const char kPos[] = "signed long GetBackupInfoPos(signed long, int)";
const char kGet[] = "signed long GetBackupInfo(BACKUPINFO *, signed long *)";

uint16_t record_checksum(const BACKUPINFO& record) {
    // Leaves out the last two bytes, the checksum field itself. Magic and used size are covered,
    // so both must be set before this is called.
    return static_cast<uint16_t>(ByteSumChecksum(&record, BACKUPINFO_SIZE - 2) & 0xFFFF);
}

void load() {
    if ((s_state.flags & BACKUPINFO_FLAG_LOADED) != 0) return;
    int32_t r = FlashLib_Open();
    int32_t position = 0;
    // Read only when the file was already there: an answer of 1 means it was just created empty,
    // and the record is reset without looking.
    if (r == 0) r = GetBackupInfo(&s_record, &position);
    if (r != BACKUPINFO_VALID) {
        BackupInfo_Reset(&s_record);
        // Only negative results stop writing. With 1, 2 or 3 the file is usable and the next save
        // can store a fresh record.
        if (r < 0) s_state.flags |= BACKUPINFO_FLAG_NO_WRITE;
    }
    // Set after a failure too, so the flash is tried once and not at each access.
    s_state.flags |= BACKUPINFO_FLAG_LOADED;
}

}  // namespace

uint32_t ByteSumChecksum(const void* data, uint32_t length) {
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < length; ++i) sum += p[i];
    // Bytes 1 and 2 give ~3 = 0xFFFFFFFC; a length of 0 gives 0xFFFFFFFF.
    return ~sum;
}

// Offsets follow the order of the calls, and a stored record is matched by the sum alone, so each
// start must register the same sizes in the same order. After 1376 bytes, a size of 5 returns
// 0x00050560 and moves used from 1376 to 1384.
uint32_t BackupInfo_Register(uint16_t size) {
    uint32_t handle = uint32_t(size) << 16 | s_state.used;
    s_state.used = static_cast<uint16_t>(s_state.used + ((size + 3u) & ~3u));
    return handle;
}

void* BackupInfo_GetItem(uint32_t handle) {
    load();
    uint32_t offset = handle & 0xFFFF;
    if (offset >= BACKUPINFO_DATA_SIZE) return nullptr;
    return s_record.data + offset;
}

void BackupInfo_Save() {
    // Never a record that was not read first: it would replace the stored one with
    // whatever memory holds.
    load();
    if ((s_state.flags & BACKUPINFO_FLAG_NO_WRITE) != 0) return;
    // Stamped before the checksum, which covers it.
    s_record.usedSize = s_state.used;
    s_record.checksum = record_checksum(s_record);
    if (FlashLib_Write(&s_record, BACKUPINFO_SIZE) == 0) return;
    // The second try starts on a new, empty file, so the older records are gone by then.
    if (FlashLib_Create() == 0 && FlashLib_Write(&s_record, BACKUPINFO_SIZE) == 0) return;
    s_state.flags |= BACKUPINFO_FLAG_NO_WRITE;
}

void BackupInfo_Erase() {
    // The record in memory stays as it is, and a later save writes it to the new file.
    if (FlashLib_Create() != 0) s_state.flags |= BACKUPINFO_FLAG_NO_WRITE;
}

void BackupInfo_Reset(BACKUPINFO* record) {
    if (record == nullptr) return;
    record->magic = BACKUPINFO_MAGIC;
    record->usedSize = s_state.used;
    std::memset(record->data, 0xFF, sizeof record->data);
}

void BackupInfo_Lock() { s_mutex.lock(); }
void BackupInfo_Unlock() { s_mutex.unlock(); }

int32_t FlashLib_Open() {
    // The store opens a file once at a time: a handle of ours goes first.
    if (s_state.open) FlashLib::CloseSector(s_state.handle);
    s_state.open = false;
    UInt32 handle = 0;
    UInt32 r = FlashLib::OpenSectorDefault(BACKUPINFO_FILE_TYPE, &handle);
    if (r == 0) {
        s_state.handle = handle;
        s_state.open = true;
        FlashSectorInfo info{};
        UInt32 got = FlashLib::GetSectorInfo(handle, &info);
        // A file that never became valid or has a write error is not read but replaced by an empty
        // one.
        if (got == 0 && info.status == FBS_VALID && info.writeErrorFlag == 0) return 0;
        int32_t c = FlashLib_Create();
        if (c == 0) return 1;
        error(kOpen, 190);
        return c;
    }
    // The one open error answered by creating the file; others are reported and leave the stored
    // data alone.
    if (r == FBS_INVALID_NAME && FlashLib_Create() == 0) return 1;
    error(kOpen, 173);
    return BACKUPINFO_ERR_OPEN;
}

int32_t FlashLib_Create() {
    // A file left from before (open or not) goes first: the new one starts empty.
    if (s_state.open || FlashLib::CheckExistFile(BACKUPINFO_FILE_TYPE) == FBS_FILETYPE_EXISTED) {
        if (FlashLib_Delete() != 0) {
            error(kCreate, 117);
            return BACKUPINFO_ERR_CREATE;
        }
    }
    UInt32 handle = 0;
    UInt16 id = 0;
    if (FlashLib::CreateSectorU16(BACKUPINFO_FILE_TYPE, FBS_REMOVAL, &handle, &id) != 0) {
        error(kCreate, 125);
        return BACKUPINFO_ERR_CREATE;
    }
    // Noted before the file is made valid, so that if this fails the next delete or open still
    // closes the handle.
    s_state.handle = handle;
    s_state.open = true;
    if (FlashLib::ChangeSectorToValid(handle) != 0) {
        error(kCreate, 131);
        return BACKUPINFO_ERR_CREATE;
    }
    FlashLib::SetWritePoint(handle, 0);
    return 0;
}

int32_t FlashLib_Delete() {
    if (s_state.open) FlashLib::CloseSector(s_state.handle);
    s_state.open = false;
    s_state.handle = 0;
    if (FlashLib::DeleteSector(BACKUPINFO_FILE_TYPE) != 0) {
        error(kDelete, 332);
        return BACKUPINFO_ERR_DELETE;
    }
    // Callers create the same file type right afterwards, so the old file must be gone first.
    if (FlashLib::WaitDeleteSector() != 0) {
        error(kDelete, 338);
        return BACKUPINFO_ERR_DELETE;
    }
    return 0;
}

int32_t FlashLib_Read(uint32_t position, void* buffer, uint32_t length) {
    // What the file does not hold reads as never written.
    std::memset(buffer, 0xFF, length);
    UInt32 got = 0;
    if (!s_state.open) {
        error(kRead, 236);
        return BACKUPINFO_ERR_READ;
    }
    FlashLib::ChangeSeekPoint(s_state.handle, 0, static_cast<Int32>(position));
    if (FlashLib::ReadSector(s_state.handle, length, buffer, &got) != 0) {
        error(kRead, 236);
        return BACKUPINFO_ERR_READ;
    }
    // The search for the newest slot relies on this: a slot past the end of the file reads as
    // 0xFFFF and counts as empty.
    if (got < length) std::memset(static_cast<uint8_t*>(buffer) + got, 0xFF, length - got);
    return 0;
}

int32_t FlashLib_Write(const void* buffer, uint32_t length) {
    if (!s_state.open) {
        error(kWrite, 279);
        return BACKUPINFO_ERR_WRITE;
    }
    UInt32 size = 0;
    FlashLib::GetSectorLength(s_state.handle, &size);
    // Records are 71,680 bytes and the limit is 258,048. In a file filled from empty, three
    // records (215,040) still leave room for a plain append; with four (286,720) the fifth is
    // relocated.
    bool relocate = size >= BACKUPINFO_FILE_LIMIT;
    if (relocate && FlashLib::ChangeSectorRelocateReady(s_state.handle) != 0) {
        error(kWrite, 270);
        std::printf("[flashif_FileSrv] error - fbsSize = %d\n", static_cast<int>(size));
        return BACKUPINFO_ERR_RELOCATE;
    }
    UInt32 written = 0;
    // Whole: a record that reached the flash in part is no record.
    if (FlashLib::AddSectorData(s_state.handle, length, buffer, &written) != 0 || written != length ||
        FlashLib::FlushBuffer(s_state.handle) != 0) {
        error(kWrite, 279);
        return BACKUPINFO_ERR_WRITE;
    }
    if (relocate && FlashLib::ChangeSectorRelocateComp(s_state.handle) != 0) {
        error(kWrite, 286);
        return BACKUPINFO_ERR_RELOCATE;
    }
    return 0;
}

// Bisects for the last slot whose first word is not 0xFFFF, which needs slots filled from the
// front without gaps. The limit gives four slots; with three written, slots 1 and 2 are found used
// and 3 empty, so the answer is 2 * 71,680 = 143,360. An empty file gives start, the same as one
// record, so the caller must check the magic.
int32_t GetBackupInfoPos(int32_t start, int32_t length) {
    int32_t slots = length / kSlot + (length % kSlot != 0 ? 1 : 0);
    int32_t low = 0, high = slots - 1, newest = 0;
    while (low <= high) {
        int32_t mid = (low + high) / 2;
        uint16_t word = 0;
        int32_t r = FlashLib_Read(static_cast<uint32_t>(start + mid * kSlot), &word, sizeof word);
        if (r != 0) {
            error(kPos, 484);
            return r;
        }
        if (word != BACKUPINFO_EMPTY) {
            newest = mid;
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    return start + newest * kSlot;
}

int32_t GetBackupInfo(BACKUPINFO* record, int32_t* position) {
    int32_t at = GetBackupInfoPos(0, int32_t(BACKUPINFO_FILE_LIMIT));
    int32_t r = at < 0 ? at : FlashLib_Read(static_cast<uint32_t>(at), record, BACKUPINFO_SIZE);
    if (r != 0) {
        BackupInfo_Reset(record);
        // A file that cannot be read is replaced, and the caller sees it as holding no record.
        int32_t c = FlashLib_Create();
        if (c == 0) {
            if (position != nullptr) *position = 0;
            return BACKUPINFO_NONE;
        }
        error(kGet, 570);
        return c;
    }
    if (position != nullptr) *position = at;
    int32_t result = BACKUPINFO_INVALID;
    if (record->magic == BACKUPINFO_EMPTY) {
        result = BACKUPINFO_NONE;
    } else if (record->magic == BACKUPINFO_MAGIC && record->usedSize == s_state.used &&
               record->checksum == record_checksum(*record)) {
        result = BACKUPINFO_VALID;
    }
    if (result != BACKUPINFO_VALID) BackupInfo_Reset(record);
    // An empty slot is written where it is; a used one, even if damaged, is passed over. With the
    // newest at 143,360 the next record goes to 215,040.
    FlashLib::SetWritePoint(s_state.handle, static_cast<UInt32>(result == BACKUPINFO_NONE ? at : at + kSlot));
    return result;
}

uint8_t BackupInfo_Flags() { return s_state.flags; }
uint16_t BackupInfo_UsedSize() { return s_state.used; }

void BackupInfo_Forget() {
    if (s_state.open) FlashLib::CloseSector(s_state.handle);
    // Clears the registered size as well, so users must register again before the next access,
    // which then loads from flash.
    s_state = State{};
    std::memset(&s_record, 0, sizeof s_record);
}
