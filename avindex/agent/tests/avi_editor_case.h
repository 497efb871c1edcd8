// An editor as its creation leaves it after loading an index, made by hand while the
// editor's creation is not built: the index object is new in a sandbox property file and
// sits in a repairer registered for the same accessor (the SDK's wrappers reach it there),
// with a profile information entry in the editor's entry cache.
#pragma once

#include <cstring>
#include <string>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_editor.h"
#include "avindex/lib/avi_host_port.h"
#include "avindex/lib/tests/avi_test_files.h"
#include "avindex/sdk/avi_repairer.h"
#include "avindex/sdk/avi_sdk.h"

class AviEditorCase : public AviFolderCase {
protected:
    void SetUp() override {
        AviFolderCase::SetUp();
        setDef_.Init(0x0101);
        std::memset(&repairer_, 0, sizeof repairer_);
        repairer_.owner = &owner_;
        avi_SdkEngines e;
        e.repairer = &repairer_;
        ASSERT_EQ(avi_sdk_SetEngines(&owner_, &e), 0u);
        path_ = folder_ + "/AVIN0001.INP";
        ASSERT_EQ(qmf_avi_FOpen(path_.c_str(), &file_, QMF_AVI_OPEN_CREATE), 0u);
        ASSERT_EQ(avi_sdk_NewAVIndex(&owner_), 0u);
        ASSERT_EQ(avi_sdk_CreateAVIndex(&owner_, &file_, "AVIN0001.INP", &format_, 0x7FFF, 32, 512, &area_, 1, 0), 0u);
        ASSERT_EQ(qmf_AviApi_CreateRecordRegistry(repairer_.index, 1, &info_), 0u);
        std::memset(&editor_, 0, sizeof editor_);
        editor_.head.owner = &owner_;
        editor_.head.setDef = &setDef_;
        editor_.log = &log_;
        editor_.values.defaultValue = 90000;
        editor_.values.defaultTzOffset = 540;
        ASSERT_EQ(avi_cache_NewEntryCache(&owner_, &editor_.values.pEntryCache, &log_, nullptr, CS_AviSetDef::GetSizeSpec()),
                  0u);
        avi_cache_SetProfileInfo(editor_.values.pEntryCache, info_);
    }
    void TearDown() override {
        avi_cache_DeleteEntryCache(&owner_, &editor_.values.pEntryCache);
        avi_sdk_DeleteAVIndex(&owner_);
        if (file_.handle != nullptr) qmf_avi_FClose(&file_);
        avi_sdk_SetEngines(&owner_, nullptr);
        AviFolderCase::TearDown();
    }
    // The index written to its file and read back into a new object.
    void reread() {
        ASSERT_EQ(avi_sdk_Flush(&owner_), 0u);
        avi_sdk_DeleteAVIndex(&owner_);
        repairer_.index = nullptr;
        qmf_avi_FClose(&file_);
        ASSERT_EQ(qmf_avi_FOpen(path_.c_str(), &file_, QMF_AVI_OPEN_UPDATE), 0u);
        ASSERT_EQ(avi_sdk_NewAVIndex(&owner_), 0u);
        ASSERT_EQ(avi_sdk_ReadPropFile(&owner_, &file_, 512, &area_), 0u);
    }
    qmf_AviIndex* index() { return repairer_.index; }
    CS_AviAcsr owner_;
    CS_AviLog log_;
    CS_VxAviDscDef setDef_;
    avi_AVIndexRepairer repairer_;
    avi_AVIndexEditor editor_;
    qmf_AviFile file_{};
    std::string path_;
    qmf_AviEntryId info_ = 0;
    const qmf_AviCreateParams format_{8192, 2, 266, 0x1234, 700000, 8000, 9};
    const qmf_AviAreaConfig area_{64 * 1024, 4, 16};
};
