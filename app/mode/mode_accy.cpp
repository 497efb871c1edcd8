// The accessory (lens) firmware files on the card: the version check, the version record and
// the image handed to the companion processor through configuration area 3, and the service
// host's existence check and transfer start.
//
// The files are read through the card's file system: the folder "/ACCY" of the card in the
// Vexa Card slot.
#include <cstdio>
#include <cstring>

#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/extif/extif_ops.h"
#include "app/mode/mode_local.h"
#include "app/mode/mode_seq.h"
#include "app/sys/sys_led.h"
#include "fs/fsys/fsys.h"
#include "platform/bytes/byte_order.h"

namespace {

constexpr const char* kCardRoot = "/dev/vx";
constexpr const char* kAccyFolder = "/ACCY";
constexpr const char* kAccyImage = "ACCYFIRM.BIN";
constexpr const char* kAccyVersion = "ACCYFIRM.DAT";
constexpr uint32_t kVersionFileMax = 128;
constexpr uint32_t kVersionBytes = 10;
constexpr uint32_t kLensUpdateWord = 0x501;
constexpr uint32_t kLedFactorLensUpdate = 32;
constexpr uint16_t kEvntLensProgress = 0x705A;

// ---- the card's file operations ------------------------------------------------------------------

int32_t fsys_open(const char* path, uint32_t* handle) {
    FsysFileHandle h = 0;
    if (Fsys_Open(path, &h, FSYS_OPEN_READ) != FSYS_OK) return 1;
    *handle = h;
    return 0;
}
int32_t fsys_size(uint32_t handle, uint32_t* out) {
    int64_t end = 0;
    if (Fsys_Seek(handle, 0, PF_SEEK_END, &end) != FSYS_OK || end < 0 || end > INT32_MAX) return 1;
    int64_t start = 0;
    if (Fsys_Seek(handle, 0, PF_SEEK_SET, &start) != FSYS_OK) return 1;
    *out = static_cast<uint32_t>(end);
    return 0;
}
int32_t fsys_read(uint32_t handle, void* buffer, uint32_t length) {
    int32_t n = Fsys_Read(handle, buffer, static_cast<int32_t>(length));
    return n < 0 ? 0 : n;
}
int32_t fsys_close(uint32_t handle) { return Fsys_Close(handle); }
int32_t fsys_remove(const char* path) { return Fsys_Remove(path); }
int32_t fsys_rmdir(const char* path) { return Fsys_Rmdir(path); }

const ModeAccyFileOps kFsysOps = {fsys_open, fsys_size, fsys_read, fsys_close, fsys_remove, fsys_rmdir};
const ModeAccyFileOps* s_ops = &kFsysOps;

// "<card>/ACCY/<name>", built as "%s/%s" from the folder and the name.
void path_of(const char* name, char* out, size_t size) {
    char folder[32];
    std::snprintf(folder, sizeof folder, "%s%s", kCardRoot, kAccyFolder);
    std::snprintf(out, size, "%s/%s", folder, name);
}

// Opens a file of the folder and takes its length; false when either fails.
bool open_sized(const char* name, uint32_t* handle, uint32_t* size) {
    char path[64];
    path_of(name, path, sizeof path);
    if (s_ops->open(path, handle) != 0) return false;
    if (s_ops->size(*handle, size) != 0) {
        s_ops->close(*handle);
        return false;
    }
    return true;
}

// Reads up to `max` bytes of an open file; the count.
uint32_t read_all(uint32_t handle, uint8_t* buffer, uint32_t max) {
    uint32_t have = 0;
    while (have < max) {
        int32_t n = s_ops->read(handle, buffer + have, max - have);
        if (n <= 0) break;
        have += static_cast<uint32_t>(n);
    }
    return have;
}

// The version file's first bytes (at most 128 read); 0 when it cannot be read.
uint32_t read_version_file(uint8_t* bytes) {
    uint32_t handle = 0;
    uint32_t size = 0;
    if (!open_sized(kAccyVersion, &handle, &size)) return 0;
    uint32_t n = read_all(handle, bytes, size < kVersionFileMax ? size : kVersionFileMax);
    s_ops->close(handle);
    return n;
}

// The companion's version record from the file's bytes D0..D9: {D0, D1, D2, D3, D5, D4, D9,
// D8, D7, D6}.
void version_record(const uint8_t* d, uint8_t* record) {
    const uint8_t r[kVersionBytes] = {d[0], d[1], d[2], d[3], d[5], d[4], d[9], d[8], d[7], d[6]};
    std::memcpy(record, r, sizeof r);
}

// Loads the image into configuration area 3; false when it cannot be read whole or does not
// fit the area (an image is never sent cut). The image's length and the area in *size, *area.
bool load_image(uint32_t* size, CmnCnfData* area, bool* too_large) {
    *too_large = false;
    CMN_GetConfData(CNF_AV_DATAFLOW, area);
    uint32_t handle = 0;
    if (!open_sized(kAccyImage, &handle, size)) return false;
    if (area->logical == nullptr || *size == 0 || *size > area->size) {
        *too_large = area->logical != nullptr && *size > area->size;
        s_ops->close(handle);
        return false;
    }
    uint32_t n = read_all(handle, area->logical, *size);
    s_ops->close(handle);
    return n == *size;
}

int32_t send_evnt(uint16_t code, const uint8_t* bytes, size_t count) {
    return mode_ctrl_SendEvnt(code, bytes, static_cast<uint32_t>(count)) == 0 ? 0 : 10;
}

// The end of the companion's transfer (receive task): the files go only once the update has
// succeeded, so a failed update can be tried again from the card.
int32_t lens_update_end(void* data, uint32_t, ExtifCmdDesc*) {
    uint16_t result = 1;
    if (data != nullptr) std::memcpy(&result, data, sizeof result);
    SYS_LED_AccessSet(kLedFactorLensUpdate, 0);
    if (result == 0) mode_ctrl_AccyRemoveFiles();
    const uint8_t flag = result != 0 ? 1 : 0;
    return send_evnt(MODE_EVNT_LENS_END, &flag, 1);
}

int32_t lens_update_progress(void* data, uint32_t, ExtifCmdDesc*) {
    if (data == nullptr) return 1;
    const auto* p = static_cast<const ExtifLensUpdateProgress*>(data);
    const uint8_t bytes[3] = {static_cast<uint8_t>(p->done), static_cast<uint8_t>(p->done >> 8),
                              static_cast<uint8_t>(p->total)};
    return send_evnt(kEvntLensProgress, bytes, sizeof bytes);
}

void print(const char* text) { std::printf("%s", text); }

}  // namespace

void mode_ctrl_AccySetFileOps(const ModeAccyFileOps* ops) { s_ops = ops != nullptr ? ops : &kFsysOps; }

int32_t mode_ctrl_AccyFileExists() {
    char path[64];
    path_of(kAccyImage, path, sizeof path);
    uint32_t handle = 0;
    if (s_ops->open(path, &handle) != 0) return 1;
    s_ops->close(handle);
    return 0;
}

int32_t mode_ctrl_AccyCheckDat() {
    if (CMN_BkupRead(MODE_ITEM_VERSION_CHECKS) != 1) return 0;
    uint8_t bytes[kVersionFileMax] = {};
    // A record shorter than its ten bytes cannot be compared: the update does not apply.
    if (read_version_file(bytes) < kVersionBytes) return 1;
    return mode_ctrl_FwCheckVersion(ByteOrder_ReadBE32(bytes + 2), ByteOrder_ReadBE32(bytes + 6), bytes[0], bytes[1]) == 0 ? 0 : 1;
}

int32_t mode_ctrl_AccySendDat() {
    uint8_t bytes[kVersionFileMax] = {};
    if (read_version_file(bytes) == 0) return 1;
    uint8_t record[kVersionBytes];
    version_record(bytes, record);
    return EXTIF_MODE_LensUpdateVersion(record) == 0 ? 0 : 1;
}

int32_t mode_ctrl_AccySendBin() {
    uint32_t size = 0;
    CmnCnfData area{};
    bool too_large = false;
    if (!load_image(&size, &area, &too_large)) return 1;
    mode_ctrl_AccySendDat();
    ExtifLensUpdateReq request{kLensUpdateWord, lens_update_end, lens_update_progress, area.logical, size};
    if (EXTIF_MODE_LensUpdate(&request) != 0) return 1;
    SYS_LED_AccessSet(kLedFactorLensUpdate, 1);
    return 0;
}

int32_t mode_ctrl_AccyRemoveFiles() {
    char path[64];
    path_of(kAccyVersion, path, sizeof path);
    s_ops->remove(path);
    path_of(kAccyImage, path, sizeof path);
    s_ops->remove(path);
    char folder[32];
    std::snprintf(folder, sizeof folder, "%s%s", kCardRoot, kAccyFolder);
    s_ops->rmdir(folder);
    // The card's file system writes through: nothing is left to sync.
    return 0;
}

void mode_ctrl_AccyExistCheck(uint8_t* answer) {
    print("Checking ACCY FW Existance...");
    bool exists = mode_ctrl_AccyFileExists() == 0;
    print(exists ? "do exist\n" : "no exist\n");
    if (answer != nullptr) *answer = exists ? MODE_ACCY_ANSWER_OK : MODE_ACCY_ANSWER_NG;
}

void mode_ctrl_AccyUpdateStart(uint8_t* answer) {
    print("ACCY FW Update Start\n");
    print("Notify FW Version To AV\n");
    uint8_t record[kVersionBytes] = {0, 0, 0, 0xA0, 0, 0, 0, 0, 0, 0};
    uint32_t handle = 0;
    uint32_t size = 0;
    char path[64];
    path_of(kAccyVersion, path, sizeof path);
    if (s_ops->open(path, &handle) != 0) {
        print("ver file open failed\n");
    } else if (s_ops->size(handle, &size) != 0) {
        print("ver file access failed\n");
        s_ops->close(handle);
    } else {
        std::printf("ver file access success. size is 0x%X bytes.\n", size);
        uint8_t bytes[kVersionFileMax] = {};
        uint32_t n = read_all(handle, bytes, size < kVersionFileMax ? size : kVersionFileMax);
        s_ops->close(handle);
        if (n < kVersionBytes) {
            print("ver file read failed\n");
        } else {
            version_record(bytes, record);
            std::printf("ver info :0x%X ,0x%X: %2X  %2X %2X %2X %2X %2X %2X %2X\n", record[0], record[1], record[2],
                        record[3], record[4], record[5], record[6], record[7], record[8], record[9]);
        }
    }
    int32_t rc = EXTIF_MODE_LensUpdateVersion(record);
    if (rc != 0) std::printf("error 0x%x... Notify FW Version To AV\n", static_cast<unsigned>(rc));

    auto failed = [answer] {
        print("failed\n");
        if (answer != nullptr) *answer = MODE_ACCY_ANSWER_NG;
    };
    if (!open_sized(kAccyImage, &handle, &size)) {
        print("file open failed\n");
        failed();
        return;
    }
    s_ops->close(handle);
    std::printf("file access success. size is 0x%X bytes.\n", size);
    CmnCnfData area{};
    bool too_large = false;
    if (!load_image(&size, &area, &too_large)) {
        print(too_large ? "file access failed\n" : "file open failed\n");
        failed();
        return;
    }
    print("file open success\n");
    std::printf("transfering to RAM addr 0x%X... ", area.physical);
    print("done.\n");
    ExtifLensUpdateReq request{kLensUpdateWord, nullptr, nullptr, area.logical, size};
    EXTIF_MODE_LensUpdate(&request);
    print("started AVCon\n");
    print("success\n");
    if (answer != nullptr) *answer = MODE_ACCY_ANSWER_OK;
}
