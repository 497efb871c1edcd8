// libFuzzer target: a print-order file (DPOF, "MISC/AUTPRINT.MRK") from the fuzzer's bytes,
// read as the DCF file manager reads the card's file: upper-cased, its header and every job
// section parsed, each job's folder judged by the table (byte 0 chooses which folders are
// missing or of another suffix), at most the 998 jobs it keeps.
//
// CAMERA_FUZZ_SEEDS=FOLDER dpof_fuzz writes its seeds: files the DCF file manager's own
// writer composes (dfm_DpofCompose) for jobs with and without dates in every date form.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fs/dfm/dfm.h"
#include "fs/dfm/dfm_dpof_file.h"
#include "fs/dfm/dfm_name.h"
#include "sim/testkit/fuzz_seeds.h"

namespace {

struct Folders {
    uint8_t selector;
};

// The folder table's answer: 0 present with this suffix, 1 present with another, 2 missing.
uint8_t check(void* context, uint16_t folder, const char* suffix) {
    const auto* f = static_cast<const Folders*>(context);
    if ((folder & 7) == (f->selector & 7)) return 2;
    if ((folder & 7) == ((f->selector >> 3) & 7)) return std::strncmp(suffix, "ABCDE", 5) == 0 ? 0 : 1;
    return std::strncmp(suffix, "VXDCF", 5) == 0 ? 0 : 1;
}

DfmDpofJob job(uint16_t folder, uint16_t object, uint8_t quantity, DfmDate date, const char* prefix) {
    DfmDpofJob j{};
    j.objectId = dfm_MakeObjectId(folder, object);
    j.quantity = quantity;
    std::memcpy(j.prefix, prefix, 4);
    std::memcpy(j.suffix, "VXDCF", 5);
    j.date = date;
    return j;
}

void write_seeds(const std::string& folder) {
    const SysRtcDateTime now{2009, 5, 21, 14, 3, 9, 0};
    std::vector<char> buffer(DFM_WORK_BUF_SIZE);
    const uint8_t forms[] = {DFM_DPOF_DATE_NONE, DFM_DPOF_DATE_MONTH_NAME, DFM_DPOF_DATE_DAY_FIRST, DFM_DPOF_DATE_YEAR_FIRST};
    for (uint8_t form : forms) {
        std::vector<DfmDpofJob> jobs = {job(100, 1, 1, {2009, 5, 21}, "DSC0"), job(100, 2, 3, {}, "DSC0"),
                                        job(101, 17, 9, {2010, 12, 24}, "_DSC"), job(999, 9999, 2, {2037, 1, 1}, "DSC0")};
        const uint32_t n = dfm_DpofCompose(jobs.data(), uint16_t(jobs.size()), form, "CAM-1", &now, buffer.data());
        std::vector<uint8_t> bytes{0};
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + n);
        fuzzkit::write_seed(folder, "autprint-" + std::to_string(form) + ".bin", bytes);
    }
    std::vector<DfmDpofJob> many;
    for (uint16_t i = 0; i < 120; ++i) many.push_back(job(uint16_t(100 + i / 50), uint16_t(1 + i), uint8_t(1 + i % 9), {2011, 3, 4}, "DSC0"));
    const uint32_t n = dfm_DpofCompose(many.data(), uint16_t(many.size()), DFM_DPOF_DATE_MONTH_NAME, "CAM-1", &now, buffer.data());
    std::vector<uint8_t> bytes{0x11};
    bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + n);
    fuzzkit::write_seed(folder, "autprint-many.bin", bytes);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzkit::seeds_asked(write_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The file is read into the work buffer and terminated there.
    if (size == 0 || size - 1 >= DFM_WORK_BUF_SIZE) return 0;
    std::vector<char> text(data + 1, data + size);
    text.push_back('\0');
    Folders folders{data[0]};
    static std::vector<DfmDpofInfoWork> jobs(DFM_DPOF_JOB_MAX);
    dfm_DpofParse(text.data(), check, &folders, jobs.data(), DFM_DPOF_JOB_MAX);
    return 0;
}
