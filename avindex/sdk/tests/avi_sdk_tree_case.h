// An editor's new index with a small tree for the SDK's entry wrappers: a folder of folders
// under the root, a folder of movies and one of stills in it, and contents made on demand.
#pragma once

#include "avindex/agent/tests/avi_editor_case.h"

class AviSdkTreeCase : public AviEditorCase {
protected:
    void SetUp() override {
        AviEditorCase::SetUp();
        ASSERT_EQ(avi_sdk_GetRootEntry(&owner_, &root_), 0u);
        ASSERT_EQ(avi_sdk_CreateFolderEntry(&owner_, root_, 100, 17, 1, 0x7FFF, 1, &top_), 0u);
        ASSERT_EQ(avi_sdk_CreateFolderEntry(&owner_, top_, 110, 33, 2, 0x7FFF, 1, &movies_), 0u);
        ASSERT_EQ(avi_sdk_CreateFolderEntry(&owner_, top_, 120, 34, 3, 0x7FFF, 1, &stills_), 0u);
    }
    qmf_AviEntryId movie(qmf_AviEntryId parent, uint32_t time) {
        const qmf_AviMovieInfo name{time, time, 0, {}};
        qmf_AviEntryId entry = 0;
        EXPECT_EQ(avi_sdk_AppendType11Entry(&owner_, parent, time, 3, time, time, 0, 4096, 10, 0, &name, 0x7FFF, 1,
                                            &entry),
                  0u);
        return entry;
    }
    qmf_AviEntryId still(qmf_AviEntryId parent, uint32_t time) {
        qmf_AviEntryId entry = 0;
        EXPECT_EQ(avi_sdk_AppendType12Entry(&owner_, parent, time, 2, time, time, 0, 0, 0x7FFF, 1, &entry), 0u);
        return entry;
    }
    qmf_AviEntryId root_ = 0, top_ = 0, movies_ = 0, stills_ = 0;
};
