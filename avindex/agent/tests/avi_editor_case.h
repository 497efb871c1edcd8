// An editor as the accessor makes it, on a sandbox folder of its own, with an index just
// created in its index object (in a property file of the case's folder) and a profile
// information entry in its entry cache; the SDK's wrappers reach the index through it.
#pragma once

#include <cstring>
#include <filesystem>
#include <string>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_editor.h"
#include "avindex/lib/avi_host_port.h"
#include "avindex/lib/tests/avi_test_files.h"
#include "avindex/sdk/avi_sdk.h"

class AviEditorCase : public AviFolderCase {
protected:
    void SetUp() override {
        AviFolderCase::SetUp();
        setDef_.Init(0x0101);
        state_.SetState(CS_AviFileState::NORMAL);
        std::filesystem::create_directories(sys::host_path(root_, true));
        const uint8_t support[6] = {1, 1, 1, 1, 1, 1};
        ASSERT_EQ(avi_NewAVIndexEditor(&owner_, &state_, &setDef_, AVI_MEDIUM_WRITABLE, support, root_.c_str(), '/',
                                       nullptr, &log_, &editor_),
                  0u);
        path_ = folder_ + "/AVIN0001.INP";
        ASSERT_EQ(qmf_avi_FOpen(path_.c_str(), &file_, QMF_AVI_OPEN_CREATE), 0u);
        ASSERT_EQ(avi_sdk_CreateAVIndex(&owner_, &file_, "AVIN0001.INP", &format_, 0x7FFF, 32, 512, &area_, 1, 0), 0u);
        ASSERT_EQ(qmf_AviApi_CreateRecordRegistry(index(), 1, &info_), 0u);
        // The values reading the index gives the editor.
        editor_->values.defaultValue = 90000;
        editor_->values.defaultTzOffset = 540;
        avi_cache_SetProfileInfo(editor_->values.pEntryCache, info_);
    }
    void TearDown() override {
        EXPECT_EQ(avi_DeleteAVIndexEditor(&owner_, &editor_), 0u);
        if (file_.handle != nullptr) qmf_avi_FClose(&file_);
        std::error_code ec;
        std::filesystem::remove_all(sys::host_path(root_), ec);
        AviFolderCase::TearDown();
    }
    // The index written to its file and read back into a new object.
    void reread() {
        ASSERT_EQ(avi_sdk_Flush(&owner_), 0u);
        avi_sdk_DeleteAVIndex(&owner_);
        editor_->head.aviHandle = nullptr;
        qmf_avi_FClose(&file_);
        ASSERT_EQ(qmf_avi_FOpen(path_.c_str(), &file_, QMF_AVI_OPEN_UPDATE), 0u);
        ASSERT_EQ(avi_sdk_NewAVIndex(&owner_), 0u);
        ASSERT_EQ(avi_sdk_ReadPropFile(&owner_, &file_, 512, &area_), 0u);
    }
    qmf_AviIndex* index() { return editor_ != nullptr ? editor_->head.aviHandle : nullptr; }
    CS_AviAcsr owner_;
    CS_AviLog log_;
    CS_VxAviDscDef setDef_;
    CS_AviFileState state_;
    avi_AVIndexEditor* editor_ = nullptr;
    // The medium's root: a prefix of at most 15 characters.
    const std::string root_ = "/avi-editor";
    qmf_AviFile file_{};
    std::string path_;
    qmf_AviEntryId info_ = 0;
    const qmf_AviCreateParams format_{8192, 2, 266, 0x1234, 700000, 8000, 9};
    const qmf_AviAreaConfig area_{64 * 1024, 4, 16};
};
