// The registration of the camera's and imported files through the editor, on a sandbox
// index: stills, MP4 movies of the set definition's profiles and of complete profiles,
// plain contents, each in its kind's category with its profile; the kinds' limits and
// support, the refused profiles and codecs with the states they leave, and the profiles an
// import adds to the index once.
#include <cstring>
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"

namespace edit_register_ops_test {

class AviEditRegisterOps : public AviContentCase {
protected:
    static avi_ContentDateTimes dates(uint8_t day, uint8_t second) {
        const avi_DateTime local{540, 2009, 3, day, 12, 0, second};
        const avi_DateTime file{0, 2009, 3, day, 3, 0, second};
        return avi_ContentDateTimes{local, file, file, local, local};
    }
    // The MP4 description of a set-definition row.
    avi_Mp4Description mp4(uint32_t row) {
        const CS_AviProfDef* def = setDef_.GetProfDef(row);
        static constexpr uint32_t kRowWord[8] = {1, 3, 4, 5, 6, 7, 8, 9};
        avi_Mp4Description d{};
        for (int i = 0; i < 8; ++i) d.movie.attributes[i] = def->words[kRowWord[i]];
        d.movie.attributeByte = static_cast<uint8_t>(def->words[10]);
        d.movie.duration = 60000;
        d.movie.dataSize = 0x123456789ull;
        d.avcFlag = static_cast<uint8_t>(def->words[2]);
        return d;
    }
    // A complete profile of no set-definition row, told apart by its frame rate.
    static avi_Profile profile(uint32_t tag, uint32_t rate) {
        avi_Profile p{};
        p.video8[0] = 1;
        p.videoTag = tag;
        p.video[4] = rate;
        p.video[6] = 1920u << 16 | 1080u;
        p.audioTag = 0x6D703461;  // 'mp4a'
        p.audio[4] = 48000;
        p.audio[5] = 2;
        return p;
    }
    uint16_t profileCount() {
        uint16_t count = 0;
        EXPECT_EQ(avi_sdk_GetProfileDataCount(&owner_, info_, &count), 0u);
        return count;
    }
    uint32_t kindOf(qmf_AviEntryId content) {
        uint32_t kind = 99;
        EXPECT_EQ(avi_edit_GetContentKind(editor_, content, &kind), 0u);
        return kind;
    }
    // The editor as the registrations leave it: idle and the file state normal, or broken
    // with the original to be restored.
    void expectIdle() {
        EXPECT_EQ(avi_edit_GetState(editor_), 0u);
        EXPECT_EQ(editor_->head.pFileState->GetState(), CS_AviFileState::NORMAL);
    }
    void expectBroken() {
        EXPECT_EQ(avi_edit_GetState(editor_), 10u);
        EXPECT_EQ(editor_->head.pFileState->GetState(), CS_AviFileState::NEED_ORIGINAL_RESTORE);
        avi_edit_SetState(editor_, 0);
        editor_->head.pFileState->SetState(CS_AviFileState::NORMAL);
    }
    qmf_AviEntryId entry_ = 0;
    avi_ContentPosition id_{};
    uint8_t created_ = 0;
};

TEST_F(AviEditRegisterOps, EachOperationMakesAContentOfItsKindAndRecordsTheEdit) {
    const avi_StillDescription still{640, 480, 4096};
    const avi_ContentDateTimes d5 = dates(5, 1), d6 = dates(6, 2);
    ASSERT_EQ(avi_edit_RegisterDCFContent(editor_, &still, "\x02" "100MSDCF/DSC00001.JPG", &d5, &entry_, &id_, &created_),
              0u);
    EXPECT_NE(entry_, 0u);
    EXPECT_EQ(id_.dateNumber, 1u);
    EXPECT_EQ(id_.contentNumber, 1u);
    EXPECT_EQ(created_, 1u);
    EXPECT_EQ(kindOf(entry_), 0u);
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_NEED_FLUSH);
    avi_ContentTimes times{};
    ASSERT_EQ(avi_edit_MakeContentTimes(editor_, &d5, &times), 0u);
    EXPECT_EQ(editor_->values.modifyTime, times.registerTime);
    EXPECT_EQ(editor_->values.modifyTzOffset, 540);
    // the same day's next still in the same folder
    ASSERT_EQ(avi_edit_RegisterDCFContentInFolder(editor_, &still, "\x02" "100MSDCF/DSC00002.JPG", &d5, &entry_,
                                                  &id_, &created_),
              0u);
    EXPECT_EQ(id_.dateNumber, 1u);
    EXPECT_EQ(id_.contentNumber, 2u);
    EXPECT_EQ(created_, 0u);

    struct Case {
        const char* what;
        uint32_t kind;
    };
    const avi_Mp4Description avc = mp4(15), visual = mp4(23);
    ASSERT_EQ(avc.avcFlag, 1u);
    ASSERT_EQ(visual.avcFlag, 0u);
    ASSERT_EQ(avi_edit_RegisterMP4Content(editor_, &avc, "\x01" "100ANV01/MAQ00001.MP4", &d6, &entry_, &id_, &created_),
              0u);
    EXPECT_EQ(kindOf(entry_), 5u) << "AVC";
    uint32_t duration = 0;
    EXPECT_EQ(qmf_AviApi_GetContentWord32(index(), entry_, &duration), 0u);
    EXPECT_EQ(duration, 5400000u) << "in the index's units";
    ASSERT_EQ(avi_edit_RegisterMP4Content(editor_, &visual, "\x01" "100ANV01/MAQ00002.MP4", &d6, &entry_, &id_,
                                          &created_),
              0u);
    EXPECT_EQ(kindOf(entry_), 4u) << "MPEG-4 visual";
    ASSERT_EQ(avi_edit_RegisterPlainContent(editor_, 77, "\x01" "100ANV01/PLAIN001.DAT", &d6, &entry_, &id_, &created_),
              0u);
    EXPECT_EQ(kindOf(entry_), 3u);
    const avi_Profile imported = profile(AVI_CODEC_AVC, 30000);
    ASSERT_EQ(avi_edit_RegisterImportMP4Content(editor_, "\x01" "100ANV01/IMP00001.MP4", 99, 0xFFFFFFFF, &d6,
                                                &imported, &entry_, &id_, &created_),
              0u);
    EXPECT_EQ(kindOf(entry_), 5u);
    EXPECT_EQ(qmf_AviApi_GetContentWord32(index(), entry_, &duration), 0u);
    EXPECT_EQ(duration, 0xFFFFFFFFu) << "past 32 bits: the largest";
    ASSERT_EQ(avi_edit_RegisterImportDCFContent(editor_, "\x02" "100MSDCF/IMP00001.JPG", 99, &d6, &imported, &entry_,
                                                &id_, &created_),
              0u);
    EXPECT_EQ(kindOf(entry_), 0u);
    ASSERT_EQ(avi_edit_RegisterImportDCFContentInFolder(editor_, "\x02" "100MSDCF/IMP00002.JPG", 99, &d6, &imported,
                                                        &entry_, &id_, &created_),
              0u);
    EXPECT_EQ(kindOf(entry_), 0u);
    expectIdle();
}

// A kind the medium does not keep, or one at its limit, is refused and breaks the editor; a
// still of no predefined size and an unknown codec are refused, the first leaving the
// editor as it was.
TEST_F(AviEditRegisterOps, RefusedKindsProfilesAndCodecsLeaveTheStatesTheyShould) {
    const avi_StillDescription still{640, 480, 4096}, odd{123, 45, 4096};
    const avi_ContentDateTimes d = dates(5, 1);
    avi_EntryCache* cache = editor_->values.pEntryCache;
    avi_cache_SetContentNum(cache, 0, 39999);
    ASSERT_EQ(avi_edit_RegisterDCFContent(editor_, &still, "\x02" "100MSDCF/DSC00001.JPG", &d, &entry_, &id_, &created_),
              0u)
        << "the 40000th still";
    ASSERT_EQ(avi_cache_GetContentNum(cache, 0), 40000u);
    EXPECT_EQ(avi_edit_RegisterDCFContent(editor_, &still, "\x02" "100MSDCF/DSC00002.JPG", &d, &entry_, &id_, &created_),
              4129u);
    EXPECT_EQ(entry_, 0u);
    expectBroken();
    avi_cache_SetContentNum(cache, 0, 0);

    editor_->head.contSupport[3] = 0;
    EXPECT_EQ(avi_edit_RegisterPlainContent(editor_, 1, "\x01" "100ANV01/PLAIN001.DAT", &d, &entry_, &id_, &created_),
              4129u)
        << "none of the kind yet, and still refused";
    expectBroken();

    EXPECT_EQ(avi_edit_RegisterDCFContent(editor_, &odd, "\x02" "100MSDCF/DSC00003.JPG", &d, &entry_, &id_, &created_),
              4119u);
    expectIdle();
    avi_Mp4Description none = mp4(15);
    none.movie.attributes[0] ^= 0x5A5A;
    EXPECT_EQ(avi_edit_RegisterMP4Content(editor_, &none, "\x01" "100ANV01/MAQ00001.MP4", &d, &entry_, &id_, &created_),
              4119u);
    expectIdle();

    const avi_Profile hevc = profile(0x68766331, 30000);  // 'hvc1'
    EXPECT_EQ(avi_edit_RegisterImportMP4Content(editor_, "\x01" "100ANV01/IMP00001.MP4", 1, 1, &d, &hevc, &entry_, &id_,
                                                &created_),
              4119u)
        << "refused as it is, not as the internal failure";
    expectBroken();

    EXPECT_EQ(avi_edit_RegisterDCFContent(nullptr, &still, "\x02" "X", &d, &entry_, &id_, &created_), 4105u);
    avi_edit_SetState(editor_, 10);
    entry_ = 7;
    EXPECT_EQ(avi_edit_RegisterDCFContent(editor_, &still, "\x02" "100MSDCF/DSC00004.JPG", &d, &entry_, &id_, &created_),
              4102u);
    EXPECT_EQ(entry_, 7u) << "a refused gate touches nothing";
    avi_edit_SetState(editor_, 0);
    EXPECT_EQ(avi_edit_RegisterDCFContent(editor_, &still, "\x02" "100MSDCF/DSC00004.JPG", &d, nullptr, &id_, &created_),
              4114u);
    expectBroken();
}

TEST_F(AviEditRegisterOps, AnImportsProfileIsAddedOnceAndTheRowsAndTheTableAreSearchedFirst) {
    const uint16_t before = profileCount();
    const avi_Profile p = profile(AVI_CODEC_MPEG4, 25000);
    uint16_t first = 0, second = 0;
    ASSERT_EQ(avi_edit_FindOrAddProfile(editor_, &p, &first), 0u);
    EXPECT_EQ(first, before + 1u);
    ASSERT_EQ(avi_edit_FindOrAddProfile(editor_, &p, &second), 0u);
    EXPECT_EQ(second, first);
    EXPECT_EQ(profileCount(), before + 1u) << "one record for the two";
    EXPECT_EQ(editor_->extProfileCount, 1u);

    // Known to the index but not to the editor: found in the table.
    avi_edit_ClearProfileIndex(editor_);
    ASSERT_EQ(avi_edit_FindOrAddProfile(editor_, &p, &second), 0u);
    EXPECT_EQ(second, first);
    EXPECT_EQ(profileCount(), before + 1u);

    // A set-definition row's block is that row's id, registered the first time.
    const CS_AviProfDef* row = setDef_.GetProfDef(15);
    avi_Profile r{};
    const uint32_t* w = &row->words[11];
    std::memcpy(r.video8, reinterpret_cast<const uint8_t*>(&w[2]) + 1, 3);
    r.videoTag = w[4];
    for (int i = 0; i < 8; ++i) r.video[i] = w[5 + i];
    std::memcpy(r.audio8, reinterpret_cast<const uint8_t*>(&w[15]) + 1, 3);
    r.audioTag = w[17];
    for (int i = 0; i < 6; ++i) r.audio[i] = w[18 + i];
    uint16_t rowId = 0, again = 0;
    ASSERT_EQ(avi_edit_FindOrAddProfile(editor_, &r, &rowId), 0u);
    uint16_t def = 0;
    ASSERT_EQ(avi_edit_GetDefaultProfileIndex(editor_, 15, &def), 0u);
    EXPECT_EQ(rowId, def);
    EXPECT_EQ(rowId, before + 2u);
    ASSERT_EQ(avi_edit_FindOrAddProfile(editor_, &r, &again), 0u);
    EXPECT_EQ(again, rowId);

    // Past 32 other profiles the index takes each new one, the editor keeps no more of them.
    for (uint32_t i = 0; i < 40; ++i) {
        const avi_Profile n = profile(AVI_CODEC_AVC, 1000 + i);
        uint16_t id = 0;
        ASSERT_EQ(avi_edit_FindOrAddProfile(editor_, &n, &id), 0u) << i;
    }
    EXPECT_EQ(profileCount(), before + 42u);
    EXPECT_EQ(editor_->extProfileCount, 32u);
    EXPECT_EQ(avi_edit_FindOrAddProfile(editor_, nullptr, &again), 4114u);
}

}  // namespace edit_register_ops_test
