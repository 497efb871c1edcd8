// The editor case with contents registered through the editor: stills and movies by day, a
// content's scenes and the play lists of a kind made in the index as the agent's index
// creation lays them out, and the original property file the file manager opens (its path,
// the case's folder and "/AVF_INFO/AVIN0001.INP", within the manager's 99 characters).
#pragma once

#include <cstring>
#include <vector>

#include "avindex/agent/tests/avi_editor_case.h"

class AviContentCase : public AviEditorCase {
protected:
    void SetUp() override {
        AviEditorCase::SetUp();
        mkdir("AVF_INFO");
        put("AVF_INFO/AVIN0001.INP", 512, "2009-03-05 00:00:00");
        state_.SetState(CS_AviFileState::NORMAL);
        ASSERT_EQ(avi_medium_NewMediumInfo(&owner_, &medium_, nullptr, AVI_MEDIUM_WRITABLE), 0u);
        // the case's file manager over its folder in place of the editor's, which comes back
        // at the end to be deleted with the editor
        editorsManager_ = editor_->head.pAviFileMan;
        ASSERT_EQ(avi_man_NewAviFileManager(&owner_, medium_, &state_, nullptr, folder_.c_str(), '/', "AVIN0001.INP",
                                            "AVIN0001.BNP", "AVIN0001.INT", &editor_->head.pAviFileMan),
                  0u);
        std::strcpy(editor_->head.prefix, "/mnt/card");
        editor_->head.separator = '/';
    }
    void TearDown() override {
        EXPECT_EQ(avi_man_DeleteAviFileManager(&owner_, &editor_->head.pAviFileMan), 0u);
        editor_->head.pAviFileMan = editorsManager_;
        avi_medium_DeleteMediumInfo(&owner_, &medium_);
        AviEditorCase::TearDown();
    }
    // A content of the kind registered on the day (March 2009, 12:00:second local at +9:00),
    // its files an hour earlier (creation) and two hours earlier (modification).
    qmf_AviEntryId add(uint32_t kind, uint8_t day, uint8_t second, const char* relName = "100MSDCF/DSC00001.JPG",
                       uint32_t duration = 90000, uint16_t profileId = 0) {
        avi_ContentRegInfo info{};
        info.kind = kind;
        info.regType = kind == 2 ? 1 : 0;  // AVCHD: a clip without file record
        info.profileId = profileId;
        if (kind != 2) {
            info.rootCode = kind == 0 ? 2 : 1;
            std::strncpy(info.relName, relName, sizeof info.relName - 1);
        }
        info.dataSize = 0x100000200ull;
        info.duration = duration;
        const avi_DateTime local{540, 2009, 3, day, 12, 0, second};
        const avi_DateTime fileCreated{0, 2009, 3, day, 11, 0, second};
        const avi_DateTime fileModified{0, 2009, 3, day, 10, 0, second};
        const avi_ContentDateTimes dates{local, fileCreated, fileModified, local, local};
        avi_ContentTimes times{};
        EXPECT_EQ(avi_edit_MakeContentTimes(editor_, &dates, &times), 0u);
        qmf_AviEntryId content = 0;
        avi_ContentPosition id{};
        uint8_t created = 0;
        EXPECT_EQ(avi_edit_RegisterContent(editor_, &info, &local, &times, 0, &content, &id, &created), 0u);
        return content;
    }
    // n scenes made under a movie content, in order.
    std::vector<qmf_AviEntryId> scenes(qmf_AviEntryId content, uint32_t n) {
        std::vector<qmf_AviEntryId> made;
        for (uint32_t i = 0; i < n; ++i) {
            qmf_AviEntryId scene = 0;
            EXPECT_EQ(qmf_AviApi_AppendMovieContentEntrySimple(index(), content, 100 + i, 100 + i, 100 + i, 0, 0,
                                                               kQmfAviZoneDefault, 4, &scene),
                      0u);
            EXPECT_EQ(qmf_AviApi_AppendSubContentEntry(index(), content, scene), 0u);
            made.push_back(scene);
        }
        return made;
    }
    // The kind's play lists under a play-list category folder under the play-list root, each
    // with the items given, cached as the agent's index load caches them.
    std::vector<qmf_AviEntryId> playLists(uint32_t kind, const std::vector<std::vector<qmf_AviEntryId>>& items) {
        qmf_AviEntryId root = 0, lists = 0, category = 0;
        EXPECT_EQ(qmf_AviApi_GetRootEntry(index(), &root), 0u);
        EXPECT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index(), root, 1, kQmfAviHoldsPlayListFolders,
                                                       kQmfAviZoneDefault, 4, &lists),
                  0u);
        EXPECT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index(), lists, 1, kQmfAviHoldsPlayListFolders,
                                                       kQmfAviZoneDefault, 4, &category),
                  0u);
        std::vector<qmf_AviEntryId> made;
        for (const auto& list : items) {
            qmf_AviEntryId playList = 0;
            EXPECT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index(), category, 1, kQmfAviHoldsPlayListItems,
                                                           kQmfAviZoneDefault, 4, &playList),
                      0u);
            for (qmf_AviEntryId item : list) EXPECT_EQ(qmf_AviApi_AppendPlayListItemEntry(index(), playList, 2, item), 0u);
            made.push_back(playList);
        }
        avi_EntryCache* cache = editor_->values.pEntryCache;
        avi_cache_SetPlaylistCategoryFolder(cache, kind, category);
        avi_cache_SetPlaylistFolder(cache, kind, made.empty() ? 0 : made[0]);
        avi_cache_SetPlaylistNum(cache, kind, static_cast<uint32_t>(made.size()));
        return made;
    }
    CS_AviFileState state_;
    avi_MediumInfo* medium_ = nullptr;
    avi_AviFileManager* editorsManager_ = nullptr;
};
