// A repairer made as the accessor makes it on a sandbox folder with "AVF_INFO", as the
// owner's engine, and the movie set's index files laid out there: for the cases of the
// repairer's index open and of its repair procedure.
#pragma once

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/lib/avi_index_internal.h"   // the index's database, to grow its thumbnail area
#include "avindex/lib/tests/avi_registrar_case.h"  // avi_utc
#include "avindex/agent/avi_repairer.h"
#include "avindex/sdk/avi_sdk.h"

namespace sdk_repair_case {

constexpr uint32_t kMovieSet = 1;
const uint8_t kSupport[6] = {1, 1, 1, 0, 1, 1};

// A repairer made as the accessor makes it, on a root of its own with "AVF_INFO", as the
// owner's engine.
class AviRepairOpenCase : public AviFolderCase {
protected:
    void SetUp() override {
        AviFolderCase::SetUp();
        qmf_avi_HostHeap_Detach();
        qmf_avi_HostHeap_Attach(4u << 20);
        setDef_.Init(0x0101);
        state_.SetState(CS_AviFileState::UNKNOWN);
        std::filesystem::remove_all(sys::host_path(root_));
        std::filesystem::create_directories(sys::host_path(root_ + "/AVF_INFO", true));
        ASSERT_EQ(avi_NewAVIndexRepairer(&acsr_, &state_, &setDef_, AVI_MEDIUM_WRITABLE, kSupport, root_.c_str(), '/',
                                         &log_, &repairer_),
                  0u);
        avi_SdkEngines e;
        e.repairer = repairer_;
        ASSERT_EQ(avi_sdk_SetEngines(&acsr_, &e), 0u);
    }
    void TearDown() override {
        EXPECT_EQ(avi_DeleteAVIndexRepairer(&acsr_, &repairer_), 0u);
        avi_sdk_SetEngines(&acsr_, nullptr);
        std::error_code ec;
        std::filesystem::remove_all(sys::host_path(root_), ec);
        AviFolderCase::TearDown();
    }
    avi_AviFileManager* manager() { return repairer_->fileManager; }
    // The index files of the movie set: the original property file and the thumbnail
    // picture file laid out together, the backup a copy of the original (or, not an
    // index, a plain file).
    void index_files(bool backupIsIndex = true) {
        ASSERT_EQ(avi_man_CreateOrigPropFile(&acsr_, manager(), 0, 0), 0u);
        ASSERT_EQ(avi_man_CreateThumPictFile(&acsr_, manager(), 0, 0), 0u);
        ASSERT_EQ(avi_man_SetOrigPropFileOpen(&acsr_, manager(), 1), 0u);
        ASSERT_EQ(avi_man_OpenThumPictFile(&acsr_, manager(), 1), 0u);
        ASSERT_EQ(avi_sdk_NewAVIndex(&acsr_), 0u);
        const qmf_AviDefaultParams* params = nullptr;
        ASSERT_EQ(qmf_AviApi_GetDefaultParams(repairer_->index, kMovieSet, &params), 0u);
        const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
        ASSERT_EQ(qmf_AviApi_InitIndex(repairer_->index, avi_man_GetOrigPropHandle(manager()),
                                       avi_man_GetThumPictHandle(manager()), avi_utc(2024, 3, 1, 9, 0), 540, 540,
                                       setDef_.GetOwnerId(), reinterpret_cast<const char*>(spec->indexInfoName), 0,
                                       params),
                  0u);
        ASSERT_EQ(avi_sdk_Flush(&acsr_), 0u);
        ASSERT_EQ(avi_sdk_DeleteAVIndex(&acsr_), 0u);
        repairer_->index = nullptr;  // the engine clears its member
        ASSERT_EQ(avi_man_CloseAviFiles(manager()), 0u);
        const std::string info = sys::host_path(root_ + "/AVF_INFO") + "/";
        const std::string orig = info + spec->origPropFileName, bkup = info + spec->bkupPropFileName;
        if (backupIsIndex) {
            std::filesystem::copy_file(orig, bkup, std::filesystem::copy_options::overwrite_existing);
        } else {
            std::ofstream(bkup).close();
            std::filesystem::resize_file(bkup, 64 * 1024);
        }
    }
    std::string orig_path() {
        return sys::host_path(root_ + "/AVF_INFO") + "/" + CS_AviSetDef::GetSetSpec()->origPropFileName;
    }
    // The original's bytes changed in place: the first run of `find` whose bytes at
    // `offset` from it are `expected` gets `replaced` at `writeAt` from it (at `offset`
    // when none is given).
    void patch_original(const std::vector<uint8_t>& find, size_t offset, const std::vector<uint8_t>& expected,
                        const std::vector<uint8_t>& replaced, size_t writeAt = SIZE_MAX) {
        if (writeAt == SIZE_MAX) writeAt = offset;
        std::fstream f(orig_path(), std::ios::in | std::ios::out | std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        for (size_t at = 0; at + offset + expected.size() <= bytes.size(); ++at) {
            if (!std::equal(find.begin(), find.end(), bytes.begin() + at) ||
                !std::equal(expected.begin(), expected.end(), bytes.begin() + at + offset))
                continue;
            f.clear();
            f.seekp(static_cast<std::streamoff>(at + writeAt));
            f.write(reinterpret_cast<const char*>(replaced.data()), static_cast<std::streamsize>(replaced.size()));
            return;
        }
        ADD_FAILURE() << "the bytes to change are not in the original";
    }
    static std::vector<uint8_t> be32(uint32_t v) {
        return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    }
    std::pair<uint32_t, uint32_t> status() {
        std::pair<uint32_t, uint32_t> s{9, 9};
        EXPECT_EQ(avi_status_GetAviStatus(repairer_->status, &s.first, &s.second), 0u);
        return s;
    }
    uint32_t open_in(uint32_t fileState) {
        state_.SetState(fileState);
        return avi_repair_OpenIndexByFileState(repairer_, 0);
    }
    CS_AviAcsr acsr_;
    CS_AviLog log_;
    CS_VxAviDscDef setDef_;
    CS_AviFileState state_;
    avi_AVIndexRepairer* repairer_ = nullptr;
    const std::string root_ = "/rp-open";
};

}  // namespace sdk_repair_case
