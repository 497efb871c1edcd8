// libFuzzer target: the backup-information file (file type 112 of the flash sector store on
// the simulated internal flash) from the fuzzer's bytes, as a power cycle leaves it: stored
// behind the module's back, then the newest record looked for, read and checked when the
// first user takes its region (a record that fails its check is reset), then saved again.
//
// CAMERA_FUZZ_SEEDS=FOLDER backupinfo_fuzz writes its seeds: the files the module's own
// writer (BackupInfo_Save) leaves after one and after three saves, and ends.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "drivers/corehub2/corehub2.h"
#include "flashbackup/store/flash_lib.h"
#include "fs/backupinfo/backupinfo.h"
#include "platform/bkup/bkup.h"
#include "platform/klib/host.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/dmac/dmac.h"
#include "sim/flashparts/flashparts.h"
#include "sim/ldec/ldec.h"
#include "sim/onenand/onenand.h"
#include "sim/testkit/fuzz_seeds.h"
#include "sim/testkit/testkit.h"

namespace {

constexpr uint16_t kRegion = 1376;  // the camera's first user registers this many bytes

void machine() {
    fuzzkit::own_root("backupinfo-fuzz");
    testkit::fresh_machine("backupinfo-fuzz");
    static sys::AttachThread attach;
    klib::set_console_loglevel(0);
    sim::dmac::install();
    sim::onenand::Config c;
    c.density = 2;  // 512 blocks of 128 KiB
    c.user_area = 8;
    sim::onenand::install(c);
    sim::ldec::install();
    if (klib::insmod(KLIB_MODULE(corehub2_drv), "debug_flag=0") != 0) std::abort();
    if (!sim::flashparts::write_table_if_missing(80)) std::abort();
    if (klib::rmmod("corehub2_drv") != 0 || klib::insmod(KLIB_MODULE(corehub2_drv), "debug_flag=0") != 0) std::abort();
    if (Bkup_init() != 0 || Bkup_start() != 0 || FlashLib::Init() != 0) std::abort();
}

void store_raw(const uint8_t* bytes, size_t size) {
    BackupInfo_Forget();
    FlashLib::DeleteSector(BACKUPINFO_FILE_TYPE);
    FlashLib::WaitDeleteSector();
    UInt32 h = 0;
    UInt16 id = 0;
    if (FlashLib::CreateSectorU16(BACKUPINFO_FILE_TYPE, FBS_REMOVAL, &h, &id) != 0) return;
    FlashLib::ChangeSectorToValid(h);
    UInt32 done = 0;
    if (size != 0) FlashLib::AddSectorData(h, static_cast<UInt32>(size), bytes, &done);
    FlashLib::CloseSector(h);
}

std::vector<uint8_t> stored() {
    BackupInfo_Forget();
    UInt32 h = 0;
    std::vector<uint8_t> out;
    if (FlashLib::OpenSectorDefault(BACKUPINFO_FILE_TYPE, &h) != 0) return out;
    UInt32 length = 0, got = 0;
    FlashLib::GetSectorLength(h, &length);
    out.assign(length, 0xFF);
    FlashLib::ChangeSeekPoint(h, 0, 0);
    if (length != 0) FlashLib::ReadSector(h, length, out.data(), &got);
    FlashLib::CloseSector(h);
    return out;
}

void write_seeds(const std::string& folder) {
    machine();
    store_raw(nullptr, 0);
    for (int save = 1; save <= 3; ++save) {
        BackupInfo_Forget();
        const uint32_t handle = BackupInfo_Register(kRegion);
        BackupInfo_Register(5);
        BackupInfo_Lock();
        auto* region = static_cast<uint8_t*>(BackupInfo_GetItem(handle));
        if (region != nullptr)
            for (uint32_t i = 0; i < kRegion; ++i) region[i] = uint8_t(i * 7 + save);
        BackupInfo_Save();
        BackupInfo_Unlock();
        if (save == 1 || save == 3) fuzzkit::write_seed(folder, "saved-" + std::to_string(save) + ".bin", stored());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzkit::seeds_asked(write_seeds);
    machine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzkit::keep_logs_small(sys::root());
    if (size > BACKUPINFO_FILE_LIMIT) return 0;
    store_raw(data, size);
    BACKUPINFO* record = new BACKUPINFO;
    int32_t position = 0;
    GetBackupInfo(record, &position);
    delete record;
    // The first user takes its region: the record is loaded and checked; then one save.
    BackupInfo_Forget();
    const uint32_t handle = BackupInfo_Register(kRegion);
    BackupInfo_Lock();
    if (auto* region = static_cast<uint8_t*>(BackupInfo_GetItem(handle))) region[0] ^= 1;
    BackupInfo_Save();
    BackupInfo_Unlock();
    return 0;
}
