// libFuzzer target of the records a repair's registration takes from its caller: the input is
// a GPS information record (avi_RepairGpsInfo) and an additional-information record
// (avi_AttrExchange) byte for byte, then a control byte. The repairer's function 93 and the
// common routines' conversion turn them into the registrar's blocks, each in a heap block of
// its exact size, so that a byte read or written past one stops the run; a refusal must be
// 0x1017 or 4119 (4114 never: both records are there). What converts is registered by the
// registrar on a new index, a still with the GPS block and a movie with both, and read back
// from the content's extension entry when control bit 1 asks for it (an index made costs
// the time of a hundred conversions): blocks 202h and 204h must hold the converted fields.
// Control bit 0 keeps the position part's flags and the presence bytes to 0 and 1, so that
// the conversions' sound path is reached as often as their refusals. The index's files live
// in a folder of this process below $TMPDIR, removed when the process has ended, however it
// ends (fuzzkit::own_root).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "avindex/agent/avi_repairer.h"
#include "avindex/lib/avi_host_port.h"
#include "avindex/port/avi_dsc_mon.h"
#include "avindex/sdk/avi_sdk.h"
#include "platform/sys/sys.h"
#include "sim/testkit/fuzz_seeds.h"

namespace {

std::string& fuzz_root() {
    static std::string root;
    return root;
}

// A failed check names its line, so that a finding says which field strayed.
[[noreturn]] void fuzz_fail(int line = __builtin_LINE()) {
    std::fprintf(stderr, "avindex_repair_fuzz: the check at line %d failed\n", line);
    std::abort();
}
void fuzz_check(bool ok, int line = __builtin_LINE()) {
    if (!ok) fuzz_fail(line);
}

void fuzz_keep_flags(avi_RepairGpsInfo* gps, avi_AttrExchange* additional) {
    avi_GpsInfo& p = gps->position;
    for (uint8_t* flag : {&p.status, &p.latitudePresent, &p.latitudeRef, &p.longitudePresent, &p.longitudeRef,
                          &p.thirdPresent, &p.datePresent, &p.measurePresent, &p.measureMode, &p.flag68})
        *flag &= 1;
    for (uint8_t& present : p.pairPresent) present &= 1;
    for (avi_AttrPart* part : {&additional->a, &additional->b, &additional->c, &additional->d, &additional->e})
        part->present &= 1;
}

bool same_flags(const qmf_AviFlagFields& a, const qmf_AviFlagFields& b) {
    return a.f0 == b.f0 && a.f1 == b.f1 && a.f2 == b.f2 && a.f3 == b.f3 && a.f4 == b.f4 && a.f5 == b.f5 &&
           a.f6 == b.f6 && a.f7 == b.f7 && a.f8 == b.f8 && a.f9 == b.f9 && a.f10 == b.f10 && a.f11 == b.f11 &&
           a.f12 == b.f12 && a.f13 == b.f13;
}

bool same_record(const qmf_AviExt202Record& a, const qmf_AviExt202Record& b) {
    return std::memcmp(a.s0, b.s0, sizeof a.s0) == 0 && a.s1 == b.s1 && a.k0Value == b.k0Value &&
           std::memcmp(a.k0Bytes, b.k0Bytes, sizeof a.k0Bytes) == 0 && a.k1Value == b.k1Value &&
           std::memcmp(a.k1Bytes, b.k1Bytes, sizeof a.k1Bytes) == 0 && std::memcmp(a.k2, b.k2, sizeof a.k2) == 0 &&
           std::memcmp(a.k3, b.k3, sizeof a.k3) == 0 && a.k4 == b.k4 && a.k5 == b.k5 && a.k6Byte == b.k6Byte &&
           a.k6Value == b.k6Value && a.k7 == b.k7 && a.k8 == b.k8 && a.k9 == b.k9;
}

// The content's extension entry, the one a registration makes.
qmf_AviEntryId extension_of(qmf_AviIndex* index, qmf_AviEntryId content) {
    uint32_t n = 0;
    qmf_AviEntryId ext = 0;
    fuzz_check(qmf_AviApi_GetExtensionEntryCount(index, content, &n) == 0 && n == 1);
    fuzz_check(qmf_AviApi_GetExtensionEntryList(index, content, 0, 1, &ext) == 0);
    return ext;
}

// The newest content of the family's first date folder.
qmf_AviEntryId registered(qmf_AviIndex* index, qmf_AviRcstRegistrar* registrar, uint8_t family) {
    qmf_AviEntryId category = 0, folder = 0, content = 0;
    uint32_t n = 0;
    fuzz_check(qmf_AviRcstRegistrar_FindCategory(registrar, family, &category) == 0 && category != 0);
    fuzz_check(qmf_AviApi_GetChildFolderCount(index, category, &n) == 0 && n == 1);
    fuzz_check(qmf_AviApi_GetChildFolderList(index, category, 0, 1, &folder) == 0);
    fuzz_check(qmf_AviApi_GetMovieContentCount(index, folder, &n) == 0 && n == 1);
    fuzz_check(qmf_AviApi_GetMovieContentList(index, folder, 0, 1, &content) == 0);
    return content;
}

// Block 202h of the content as the registrar wrote it from the GPS block.
void check_gps(qmf_AviIndex* index, qmf_AviEntryId content, const qmf_AviRcstExt2& block) {
    qmf_AviExt202Header h{};
    uint32_t found = 0;
    fuzz_check(qmf_AviApi_GetExtData202Header(index, extension_of(index, content), &found, &h) == 0 && found != 0);
    fuzz_check(h.valueB == block.value && std::memcmp(h.valueC, block.base, sizeof h.valueC) == 0);
    fuzz_check(h.bitmap[6] == 3 && h.bitmap[7] == 0xFF);
    fuzz_check(std::memcmp(h.valueD, block.bytes, sizeof h.valueD) == 0);
    fuzz_check(h.valueE == block.values[0] && h.valueF == block.values[1] && h.valueG == block.values[2] &&
               h.valueH == block.values[3]);
    fuzz_check(same_record(h.head, block.current));
}

// Block 204h of the content as the registrar wrote it from the additional information.
void check_additional(qmf_AviIndex* index, qmf_AviEntryId content, const qmf_AviRcstExt3& block) {
    qmf_AviExt204 b{};
    uint32_t found = 0;
    fuzz_check(qmf_AviApi_GetExtData204(index, extension_of(index, content), &found, &b) == 0 && found != 0);
    fuzz_check(b.valueB == block.value && b.valueC == block.tail);
    fuzz_check(same_flags(b.x, block.first) && same_flags(b.z, block.second));
    fuzz_check(std::memcmp(b.y, block.firstDigits, 8) == 0 && std::memcmp(b.w, block.secondDigits, 8) == 0);
}

// A new index with a registrar, the converted blocks registered and read back.
void register_blocks(const qmf_AviRcstExt2* gps, const qmf_AviRcstExt3* additional) {
    qmf_AviFile file{};
    sys::host_path("/AVIN0001.INP", true);
    if (qmf_avi_FOpen("/AVIN0001.INP", &file, QMF_AVI_OPEN_CREATE) != 0) fuzz_fail();
    qmf_AviIndex* index = nullptr;
    qmf_AviRcstRegistrar* registrar = nullptr;
    static const qmf_AviCreateParams params{8192, 2, 266, 1, 1000, 4000, 0};
    static const qmf_AviSectionConfig section{16384, 8};
    static const qmf_AviAreaConfig area{64 * 1024, 4, 4};
    fuzz_check(qmf_AviApi_NewAVIndex(&index) == 0);
    fuzz_check(qmf_AviApi_CreatePropFile(index, &file, reinterpret_cast<const uint8_t*>("AVIN0001.INP"), &params,
                                         kQmfAviNoUserCode, 256, 1600, &section, &area, 1, 0) == 0);
    fuzz_check(qmf_AviRcstRegistrar_New(1, 0, &registrar) == 0);
    fuzz_check(qmf_AviRcstRegistrar_Attach(registrar, index) == 0);
    static const char kContent = 1;
    const uint32_t time = 1600000000;
    if (gps != nullptr) {
        qmf_AviRcstFileRecord still{time, time, kQmfAviRcstStills, {}};
        std::memcpy(still.path, "100MSDCF/DSC00001.JPG", sizeof still.path);
        qmf_AviRcstExtras x{};
        x.ext2Flag = 1;
        x.ext2 = gps;
        fuzz_check(qmf_AviRcstRegistrar_AddStill(registrar, &kContent, 540, time, time, nullptr, 0, 4096, &still, &x) ==
                   0);
        check_gps(index, registered(index, registrar, kQmfAviRcstStills), *gps);
    }
    if (additional != nullptr) {
        qmf_AviRcstFileRecord movie{time, time, kQmfAviRcstMovies, {}};
        std::memcpy(movie.path, "100PNV01/M2U00001.MPG", sizeof movie.path);
        qmf_AviRcstExtras x{};
        x.ext2Flag = gps != nullptr ? 1 : 0;
        x.ext2 = gps;
        x.ext3Flag = 1;
        x.ext3 = additional;
        fuzz_check(qmf_AviRcstRegistrar_AddMovie(registrar, &kContent, -300, time, time, 90000, nullptr, 0, 4096, &movie,
                                                 &x) == 0);
        const qmf_AviEntryId content = registered(index, registrar, kQmfAviRcstMovies);
        check_additional(index, content, *additional);
        if (gps != nullptr) check_gps(index, content, *gps);
    }
    qmf_AviRcstRegistrar_Delete(registrar);
    qmf_AviApi_DeleteAVIndex(index);
    qmf_avi_FClose(&file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (fuzz_root().empty()) {
        fuzz_root() = fuzzkit::own_root("avi-repair");
        sys::set_root(fuzz_root());
        AviDscMon::SetMonLevel(0);  // the refusals' reports kept off the console
    }
    constexpr size_t kGps = sizeof(avi_RepairGpsInfo), kAdditional = sizeof(avi_AttrExchange);
    if (size > kGps + kAdditional + 1) return 0;
    uint8_t input[kGps + kAdditional + 1] = {};
    std::memcpy(input, data, size);
    // Each record in a block of its own size on the heap, as the registration's callers hand them.
    auto gps = std::make_unique<avi_RepairGpsInfo>();
    auto additional = std::make_unique<avi_AttrExchange>();
    std::memcpy(gps.get(), input, kGps);
    std::memcpy(additional.get(), input + kGps, kAdditional);
    const uint8_t control = input[kGps + kAdditional];
    if ((control & 1) != 0) fuzz_keep_flags(gps.get(), additional.get());

    qmf_avi_HostHeap_Attach();
    static avi_AVIndexRepairer repairer{};  // its log none: the conversions need no more of it
    auto block = std::make_unique<avi_LibGpsRecord>();
    const uint32_t g = avi_repair_ToLibGpsRecord(&repairer, gps.get(), block.get());
    fuzz_check(g == 0 || g == 0x1017);
    qmf_AviRcstExt2 ext2{};
    if (g == 0) {
        fuzz_check(block->bytes[15] == 3 && block->bytes[16] == 0xFF);
        avi_GpsRecord encoded{};
        fuzz_check(avi_common_EncodeGpsInfo(nullptr, &gps->position, &encoded) == 0);
        fuzz_check(std::memcmp(block->bytes + kAviLibGpsPositionAt, encoded.bytes, sizeof encoded.bytes) == 0);
        std::memcpy(&ext2, block->bytes, sizeof ext2);
    }
    auto ext3 = std::make_unique<qmf_AviRcstExt3>();
    const uint32_t a = avi_common_ToLibAdditionalInfo(nullptr, additional.get(), ext3.get());
    fuzz_check(a == 0 || a == 4119);
    if (a == 0) {
        const avi_AttrExchange& x = *additional;
        fuzz_check(((ext3->value & AVI_ATTR_ABSENT_E) == 0) == (x.e.present == 1));
        fuzz_check(ext3->tail == (x.e.present == 1 ? x.e.value : 0u));
    }
    if ((control & 2) != 0 && (g == 0 || a == 0))
        register_blocks(g == 0 ? &ext2 : nullptr, a == 0 ? ext3.get() : nullptr);
    if (qmf_avi_HostHeap_LiveBlocks() != 0) fuzz_fail();  // every block given back
    qmf_avi_HostHeap_Detach();
    return 0;
}
