// libFuzzer target of the still-camera API's disk load: a card (its image in memory, below
// /dev/shm when there is one) with a freshly formatted AV index, whose status file
// "STAT0000.BIN" and private DCF file "PRV00001.BIN" come from the fuzzer's bytes; each input
// is loaded through DiskLoad's checks and, when the medium is in use, asked what the playback
// side asks. Input: one flags byte, the status file's length (0-40) and bytes, the private
// file's bytes (the rest, at most its 736,512). Flags: 1 the status file's two times set to
// the index's own, 2 its sum set right, 4 the private file stamped with the index's identity
// (so that the mutations reach the checks behind the ones a random word would fail).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "avindex/dscapi/avi_dsc_acsr.h"
#include "avindex/dscapi/avi_dsc_api.h"
#include "avindex/port/tests/avi_fsys_file_layer.h"
#include "flashbackup/store/flash_lib.h"
#include "fs/fsys/fsys.h"
#include "platform/klib/host.h"
#include "sim/testkit/fuzz_seeds.h"
#include "tools/cardhost/card_host.h"

namespace {

constexpr const char* kStatusPath = "A:\\AVF_INFO\\STAT0000.BIN";
constexpr const char* kPrivatePath = "A:\\AVF_INFO\\PRV00001.BIN";
constexpr size_t kPrivateSize = 736512;
constexpr size_t kIdentityAt = 4, kIdentitySize = 26;

struct FuzzMedium {
    avi_DscApi* api = nullptr;
    std::string image;
    uint8_t statusTimes[8] = {};             // the index's two times, as the format wrote them
    uint8_t identity[kIdentitySize] = {};     // the index's identity in the private file
};

std::vector<uint8_t> fuzz_read(const char* path) {
    std::vector<uint8_t> bytes;
    void* file = nullptr;
    if (CS_AviFileIf::Open(path, 0, &file) != 0) return bytes;
    uint8_t block[4096];
    for (;;) {
        uint32_t got = 0;
        if (CS_AviFileIf::Read(file, block, sizeof block, &got) != 0 || got == 0) break;
        bytes.insert(bytes.end(), block, block + got);
    }
    CS_AviFileIf::Close(file, 1);
    return bytes;
}

void fuzz_write(const char* path, const uint8_t* data, size_t size) {
    CS_AviFileIf::Chmod(path, 0);
    CS_AviFileIf::Remove(path);
    void* file = nullptr;
    if (CS_AviFileIf::Open(path, 3, &file) != 0) return;
    uint32_t wrote = 0;
    if (size > 0) CS_AviFileIf::Write(file, data, static_cast<uint32_t>(size), &wrote);
    CS_AviFileIf::Close(file, 1);
}

FuzzMedium* fuzz_medium() {
    static FuzzMedium* medium = nullptr;
    if (medium != nullptr) return medium;
    medium = new FuzzMedium;
    // The machine's root below $TMPDIR, the card's image in a folder of its own in /dev/shm:
    // both go when the process has ended, however it ends.
    fuzzkit::own_root("dsc");
    const bool shm = access("/dev/shm", W_OK) == 0;
    medium->image = (shm ? fuzzkit::own_root("dsc-card", "/dev/shm") : fuzzkit::own_root("dsc-card")) + "/card.img";
    const std::string make = "mkfs.fat -C -F 32 " + medium->image + " 65536 >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) std::abort();
    if (!cardhost::machine("dsc-fuzz", medium->image)) std::abort();
    if (!cardhost::flash_driver()) std::abort();
    if (FlashLib::Init() != 0) std::abort();
    char drive[3] = {0, ':', 0};
    if (Fsys_Mount("/dev/vx", 0, &drive[0], nullptr) != 0 || drive[0] != 'A') std::abort();
    CS_AviFileIf::SetFileLayer(AviFsysFileLayer());
    medium->api = new avi_DscApi();
    DscInitParam p{};
    std::snprintf(p.prefix, sizeof p.prefix, "A:");
    p.separator = '\\';
    p.deviceType = 3;
    p.maxContCount = 40000;
    const uint8_t flags[5] = {1, 0, 1, 1, 1};
    std::memcpy(p.contentFlags, flags, sizeof flags);
    if (medium->api->Init(&p) != avi_DscApi::ER_OK) std::abort();
    medium->api->DiskLoad();
    medium->api->NotifyFlashMountInfoUpdate();
    if (medium->api->UnloadForFormat(0) != avi_DscApi::ER_OK || medium->api->Format() != avi_DscApi::ER_OK)
        std::abort();
    const std::vector<uint8_t> status = fuzz_read(kStatusPath);
    const std::vector<uint8_t> prv = fuzz_read(kPrivatePath);
    if (status.size() != 20 || prv.size() != kPrivateSize) std::abort();
    std::memcpy(medium->statusTimes, status.data() + 8, sizeof medium->statusTimes);
    std::memcpy(medium->identity, prv.data() + kIdentityAt, kIdentitySize);
    medium->api->NotifyPullOutMedia();
    return medium;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzMedium* medium = fuzz_medium();
    if (size < 2) return 0;
    const uint8_t flags = data[0];
    const size_t statusLength = data[1] <= 40 ? data[1] : 40;
    if (size < 2 + statusLength) return 0;
    std::vector<uint8_t> status(data + 2, data + 2 + statusLength);
    std::vector<uint8_t> prv(data + 2 + statusLength, data + size);
    if (prv.size() > kPrivateSize) prv.resize(kPrivateSize);
    if ((flags & 1) != 0 && status.size() >= 16) std::memcpy(status.data() + 8, medium->statusTimes, 8);
    if ((flags & 2) != 0 && status.size() >= 20) {
        uint32_t w[5] = {};
        std::memcpy(w, status.data(), 20);
        w[4] = w[0] + w[1] + w[2] + w[3];
        std::memcpy(status.data() + 16, &w[4], 4);
    }
    if ((flags & 4) != 0 && prv.size() >= kIdentityAt + kIdentitySize)
        std::memcpy(prv.data() + kIdentityAt, medium->identity, kIdentitySize);
    fuzz_write(kStatusPath, status.data(), status.size());
    fuzz_write(kPrivatePath, prv.data(), prv.size());

    avi_DscApi* api = medium->api;
    api->DiskLoad();
    const uint32_t state = api->GetAviState();
    if (state == 1 || state == 7 || state == 8) {
        uint32_t count = 0, dates[8] = {}, ids[16] = {}, inh[10] = {};
        api->GetContentsCountByType(0x1F, &count);
        api->GetDateCountAndId(0x1F, 0, 0, 0, 0, 8, &count, dates);
        if (count > 0) api->GetContentsCountAndId(0, dates[0], 0x1F, 0, 0, 0, 16, &count, ids);
        if (count > 0) {
            MPR::DcfNumberInfo numbers[16] = {};
            api->GetDcfNumberFromContentId(count > 16 ? 16 : count, ids, numbers);
            MPR::DscContentAttrib attributes[16] = {};
            api->GetContentsAttributeList(count > 16 ? 16 : count, ids, attributes);
        }
        uint32_t bitmap[4] = {};
        api->GetContentExistBitmap(0x1F, 100, 4, bitmap);
        api->GetInhInfo(0, inh);
        uint8_t done = 0;
        for (int step = 0; step < 6 && api->FlushAVIndexFile(&done) == avi_DscApi::ER_OK && done == 0; ++step) {
        }
    }
    api->NotifyPullOutMedia();
    return 0;
}
