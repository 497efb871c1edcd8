// The accessor's thin methods on a mounted card: the editor held by the accessor makes a
// burst-shot group and writes items 7 and 8 of a member folder, steps through the date list,
// runs a play-list edit and fills a collection folder through the accessor's methods; the
// index is written to the card and read back by the next editor, which finds what they
// made; fsck.fat passes the card. Each case mounts a card image on a machine of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_editor.h"
#include "avindex/agent/tests/avi_editor_card_case.h"
#include "avindex/lib/avi_host_port.h"
#include "avindex/sdk/avi_sdk.h"
#include "fs/fsys/fsys.h"
#include "fs/fsys/tests/fsys_fixture.h"

namespace {

class AviAcsrApiCard : public AviEditorCardCase {
protected:
    AviAcsrApiCard() : AviEditorCardCase("avi-acsr-api-card", {"mdir"}) {}
    // The accessor lets go of the editor it was lent before the editor goes.
    void EditorGoes() override { m_owner.HoldEditorForCases(nullptr); }
    // A fresh index in the card's property file, the files of the set made first.
    void CreateIndex() {
        ASSERT_EQ(avi_man_CreateAviInfoDir(&m_owner, Manager()), 0u);
        ASSERT_EQ(avi_man_CreateOrigPropFile(&m_owner, Manager(), 0, 0), 0u);
        ASSERT_EQ(avi_man_CreateBkupPropFile(&m_owner, Manager(), 0, 0), 0u);
        ASSERT_EQ(avi_man_CreateThumPictFile(&m_owner, Manager(), 0, 0), 0u);
        ASSERT_EQ(avi_man_SetOrigPropFileOpen(&m_owner, Manager(), 1), 0u);
        ASSERT_EQ(avi_sdk_CreateAVIndex(&m_owner, avi_edit_GetOrigPropHandle(m_editor), "AVIN0001.INP", &kFormat,
                                        0x7FFF, 32, 512, &kArea, 1, 0),
                  0u);
    }
    // A still registered on the day at 12:00:second (+9:00), its file "DCIM/100MSDCF/S<day>_<second>.JPG"
    // written on the card of the size the index records.
    qmf_AviEntryId Still(uint8_t day, uint8_t second, uint32_t size) {
        const std::string rel = "100MSDCF/S" + std::to_string(day) + "_" + std::to_string(second) + ".JPG";
        avi_ContentRegInfo info{};
        info.rootCode = 2;
        std::strncpy(info.relName, rel.c_str(), sizeof info.relName - 1);
        info.dataSize = size;
        info.duration = 1000u * second;
        const avi_DateTime local{540, 2009, 3, day, 12, 0, second};
        const avi_DateTime file{0, 2009, 3, day, 3, 0, second};
        const avi_ContentDateTimes dates{local, file, file, local, local};
        avi_ContentTimes times{};
        EXPECT_EQ(avi_edit_MakeContentTimes(m_editor, &dates, &times), 0u);
        qmf_AviEntryId content = 0;
        avi_ContentPosition id{};
        uint8_t created = 0;
        EXPECT_EQ(avi_edit_RegisterContent(m_editor, &info, &local, &times, 0, &content, &id, &created), 0u);
        uint8_t data21[21] = {};
        std::memcpy(data21, rel.c_str(), rel.size() < 21 ? rel.size() : 21);
        EXPECT_EQ(qmf_AviApi_SetContentStringData(m_editor->head.aviHandle, content, 2, data21), 0u);
        EXPECT_EQ(qmf_AviApi_SetContentDuration(m_editor->head.aviHandle, content, 0, size), 0u);
        void* h = nullptr;
        EXPECT_EQ(CS_AviFileIf::Open((m_prefix + "/DCIM/" + rel).c_str(), 3, &h), 0u);
        const std::vector<uint8_t> data(size, 0xD8);
        uint32_t count = 0;
        EXPECT_EQ(CS_AviFileIf::Write(h, data.data(), size, &count), 0u);
        EXPECT_EQ(CS_AviFileIf::Close(h, 0), 0u);
        return content;
    }
    // An M2PS movie registered on the day at 12:00:second (+9:00), no file of it on the card.
    qmf_AviEntryId Movie(uint8_t day, uint8_t second) {
        avi_ContentRegInfo info{};
        info.kind = 1;
        info.rootCode = 1;
        std::snprintf(info.relName, sizeof info.relName, "%s", "100ANV01/MAH00001.MPG");
        info.dataSize = 0x200000;
        info.duration = 90000;
        const avi_DateTime local{540, 2009, 3, day, 12, 0, second};
        const avi_DateTime file{0, 2009, 3, day, 3, 0, second};
        const avi_ContentDateTimes dates{local, file, file, local, local};
        avi_ContentTimes times{};
        EXPECT_EQ(avi_edit_MakeContentTimes(m_editor, &dates, &times), 0u);
        qmf_AviEntryId content = 0;
        avi_ContentPosition id{};
        uint8_t created = 0;
        EXPECT_EQ(avi_edit_RegisterContent(m_editor, &info, &local, &times, 0, &content, &id, &created), 0u);
        return content;
    }
    std::vector<qmf_AviEntryId> Items(qmf_AviEntryId playList) {
        uint32_t n = 0;
        EXPECT_EQ(qmf_AviApi_GetPlayListItemEntryCount(m_editor->head.aviHandle, playList, &n), 0u);
        std::vector<qmf_AviEntryId> got(n);
        if (n > 0) {
            EXPECT_EQ(qmf_AviApi_GetPlayListItemEntryList(m_editor->head.aviHandle, playList, 0, n, got.data()), 0u);
        }
        return got;
    }
    std::vector<qmf_AviEntryId> Members(qmf_AviEntryId folder) {
        uint32_t n = 0;
        EXPECT_EQ(avi_sdk_GetCollectionItemEntryCount(&m_owner, folder, &n), 0u);
        std::vector<qmf_AviEntryId> got(n);
        if (n > 0) { EXPECT_EQ(avi_sdk_GetCollectionItemEntryList(&m_owner, folder, 0, n, got.data()), 0u); }
        return got;
    }
    static constexpr qmf_AviCreateParams kFormat{8192, 2, 266, 0x1234, 700000, 8000, 9};
    static constexpr qmf_AviAreaConfig kArea{64 * 1024, 4, 16};
};

TEST_F(AviAcsrApiCard, AGroupAndAFoldersItemsMadeThroughTheAccessorAreOnTheCardForTheNextEditor) {
    Make();
    ASSERT_EQ(avi_man_CreateAviInfoDir(&m_owner, Manager()), 0u);
    ASSERT_EQ(avi_man_CreateOrigPropFile(&m_owner, Manager(), 0, 0), 0u);
    ASSERT_EQ(avi_man_CreateBkupPropFile(&m_owner, Manager(), 0, 0), 0u);
    ASSERT_EQ(avi_man_CreateThumPictFile(&m_owner, Manager(), 0, 0), 0u);
    ASSERT_EQ(avi_man_SetOrigPropFileOpen(&m_owner, Manager(), 1), 0u);
    const qmf_AviCreateParams format{8192, 2, 266, 0x1234, 700000, 8000, 9};
    const qmf_AviAreaConfig area{64 * 1024, 4, 16};
    ASSERT_EQ(avi_sdk_CreateAVIndex(&m_owner, avi_edit_GetOrigPropHandle(m_editor), "AVIN0001.INP", &format, 0x7FFF,
                                    32, 512, &area, 1, 0),
              0u);
    qmf_AviEntryId root = 0, folder = 0;
    ASSERT_EQ(avi_sdk_GetRootEntry(&m_owner, &root), 0u);
    ASSERT_EQ(avi_sdk_CreateCollectionFolder(&m_owner, root, 200, 18, 0x7FFF, 1, &folder), 0u);

    m_owner.HoldEditorForCases(m_editor);
    const CS_AviDateTime shot{540, 2026, 12, 18, 9, 30, 0};
    uint32_t group = 0;
    ASSERT_EQ(m_owner.AddBurstShotGroup(&shot, &group), 0u);
    ASSERT_NE(group, 0u);
    ASSERT_EQ(m_owner.SetEntryItem7(folder, 0x0707), 0u);
    ASSERT_EQ(m_owner.SetEntryItem8(folder, 0x0808), 0u);
    m_owner.HoldEditorForCases(nullptr);
    ASSERT_EQ(avi_edit_WriteIndex(m_editor, 0x2000000), 0u);
    ASSERT_EQ(avi_DeleteAVIndexEditor(&m_owner, &m_editor), 0u);

    // The next editor reads what the first wrote.
    Make();
    ASSERT_EQ(avi_man_SetOrigPropFileOpen(&m_owner, Manager(), 0), 0u);
    ASSERT_EQ(avi_sdk_ReadPropFile(&m_owner, avi_edit_GetOrigPropHandle(m_editor), 512, &area), 0u);
    uint32_t valid = 0, count = 0;
    uint8_t type = 0, code = 0;
    ASSERT_EQ(avi_sdk_GetEntryInfo(&m_owner, group, &valid, &type), 0u);
    EXPECT_EQ(valid, 1u);
    EXPECT_EQ(type, 5u) << "the group";
    ASSERT_EQ(avi_sdk_GetEntryByteCount(&m_owner, group, &count), 0u);
    ASSERT_EQ(count, 1u);
    ASSERT_EQ(avi_sdk_GetEntryByteList(&m_owner, group, 0, 1, &code), 0u);
    EXPECT_EQ(code, 7u) << "of type code 7";
    uint32_t exists = 0, value = 0;
    ASSERT_EQ(avi_sdk_GetEntryItem7(&m_owner, folder, &exists, &value), 0u);
    EXPECT_EQ(exists, 1u);
    EXPECT_EQ(value, 0x0707u);
    ASSERT_EQ(avi_sdk_GetEntryItem8(&m_owner, folder, &exists, &value), 0u);
    EXPECT_EQ(exists, 1u);
    EXPECT_EQ(value, 0x0808u);
    ASSERT_EQ(avi_DeleteAVIndexEditor(&m_owner, &m_editor), 0u);

    ASSERT_EQ(Fsys_Unmount(m_letter, 0), 0);
    m_letter = 0;
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
    ASSERT_EQ(fsystest::run(fsystest::mtools(m_image) + "mdir -a x:/AVF_INFO", &out), 0) << out;
    EXPECT_NE(out.find("AVIN0001 INP"), std::string::npos) << out;
}

// Stills on two days of a card, their files on the card: the accessor's steps through the
// date list, its positions and its last content answer from the card's index and files, the
// date list across categories gives both days; the index written, the next editor reads it
// and finds the last content with its file name; fsck.fat passes the card.
TEST_F(AviAcsrApiCard, StepsAndPositionsOverStillsOnTheCardAndTheIndexReadBack) {
    Make();
    CreateIndex();
    qmf_AviEntryId info = 0;
    ASSERT_EQ(qmf_AviApi_CreateRecordRegistry(m_editor->head.aviHandle, 1, &info), 0u);
    m_editor->values.defaultValue = 90000;
    m_editor->values.defaultTzOffset = 540;
    avi_cache_SetProfileInfo(m_editor->values.pEntryCache, info);
    ASSERT_EQ(CS_AviFileIf::Mkdir((m_prefix + "/DCIM").c_str()), 0u);
    ASSERT_EQ(CS_AviFileIf::Mkdir((m_prefix + "/DCIM/100MSDCF").c_str()), 0u);
    const qmf_AviEntryId first = Still(5, 1, 1500), second = Still(5, 2, 700), third = Still(6, 3, 4100);

    m_owner.HoldEditorForCases(m_editor);
    const CS_AviEntryPos start{1, 1};
    uint8_t found = 0, record[16] = {};
    char name[64] = {};
    CS_AviEntryPos to{};
    uint32_t member = 9, members = 9, duration = 0;
    ASSERT_EQ(m_owner.GetNextDateContent(0, &start, 0, 2, sizeof name, &found, name, &to, &member, &members,
                                         &duration, record),
              0u);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(to.listNo, 2u);
    EXPECT_EQ(to.contentNo, 1u);
    EXPECT_EQ(std::string(name), m_prefix + "/DCIM/100MSDCF/S6_3.JPG");
    EXPECT_EQ(duration, 3000u);
    avi_ContentFileRecord file{};
    std::memcpy(&file, record, sizeof file);
    EXPECT_EQ(file.size, 4100u) << "the file's size on the card";
    ASSERT_EQ(m_owner.GetPrevDateContent(0, &to, 0, 1, sizeof name, &found, name, &to, &member, &members, &duration,
                                         record),
              0u);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(to.listNo, 1u);
    EXPECT_EQ(to.contentNo, 2u);
    EXPECT_EQ(std::string(name), m_prefix + "/DCIM/100MSDCF/S5_2.JPG");

    uint32_t entry = 0, count = 0;
    CS_AviDateTime created{};
    ASSERT_EQ(m_owner.GetContentAtOffset(0, &start, 1, &entry, &to, &created), 0u);
    EXPECT_EQ(entry, second);
    const CS_AviEntryPos last{2, 1};
    const uint32_t listed[] = {third, second};
    ASSERT_EQ(m_owner.FindPrevUnlistedContent(0, &last, 2, listed, &entry, &created), 0u);
    EXPECT_EQ(entry, first);
    ASSERT_EQ(m_owner.GetContentCount(0, &count), 0u);
    EXPECT_EQ(count, 3u);
    avi_LaneRecord lane{};
    lane.words[4] = 0xFFFFFFFF;
    const CS_AviDateTime from{0, 2009, 1, 1, 0, 0, 0}, until{0, 2009, 12, 31, 0, 0, 0};
    CS_AviDateTime days[4] = {};
    ASSERT_EQ(m_owner.GetDateListAcrossCategories(&lane, 1, nullptr, 0, &from, &until, 4, 0, &count, days), 0u);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(days[0].day, 5);
    EXPECT_EQ(days[1].day, 6);
    CS_AviEntryPos at{};
    uint32_t lastEntry = 0;
    ASSERT_EQ(m_owner.GetLastContentTime(0, &lastEntry, &at, &created), 0u);
    EXPECT_EQ(lastEntry, third);
    EXPECT_EQ(at.listNo, 2u);
    EXPECT_EQ(at.contentNo, 1u);
    EXPECT_EQ(created.day, 6);
    EXPECT_EQ(created.second, 3);
    m_owner.HoldEditorForCases(nullptr);
    ASSERT_EQ(avi_edit_WriteIndex(m_editor, 0x2000000), 0u);
    ASSERT_EQ(avi_DeleteAVIndexEditor(&m_owner, &m_editor), 0u);

    // The next editor reads the card's index: the last content the accessor found is there,
    // with the file name it stepped to.
    Make();
    ASSERT_EQ(avi_man_SetOrigPropFileOpen(&m_owner, Manager(), 0), 0u);
    ASSERT_EQ(avi_sdk_ReadPropFile(&m_owner, avi_edit_GetOrigPropHandle(m_editor), 512, &kArea), 0u);
    uint32_t valid = 0;
    uint8_t type = 0;
    ASSERT_EQ(avi_sdk_GetEntryInfo(&m_owner, lastEntry, &valid, &type), 0u);
    EXPECT_EQ(valid, 1u);
    uint8_t id = 0, data21[22] = {};
    ASSERT_EQ(qmf_AviApi_GetContentStringData(m_editor->head.aviHandle, lastEntry, &id, data21), 0u);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data21)), "100MSDCF/S6_3.JPG");
    ASSERT_EQ(avi_DeleteAVIndexEditor(&m_owner, &m_editor), 0u);

    ASSERT_EQ(Fsys_Unmount(m_letter, 0), 0);
    m_letter = 0;
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
    ASSERT_EQ(fsystest::run(fsystest::mtools(m_image) + "mdir -a x:/DCIM/100MSDCF", &out), 0) << out;
    EXPECT_NE(out.find("S6_3     JPG      4100"), std::string::npos) << out;
}

// M2PS movies of two days and an empty play list on the card: the accessor inserts three
// listed movies into it in steps of two and one (the third step finds nothing left) and puts
// two of the movies into a collection folder it makes, each at its place by creation time,
// with a tag record; the index written, the next editor reads the play list's items, the
// folder's members and its tag record; fsck.fat passes the card.
TEST_F(AviAcsrApiCard, APlayListEditRunAndACollectionFolderFilledThroughTheAccessorAreOnTheCard) {
    Make();
    CreateIndex();
    qmf_AviEntryId info = 0;
    ASSERT_EQ(qmf_AviApi_CreateRecordRegistry(m_editor->head.aviHandle, 1, &info), 0u);
    m_editor->values.defaultValue = 90000;
    m_editor->values.defaultTzOffset = 540;
    avi_EntryCache* cache = m_editor->values.pEntryCache;
    avi_cache_SetProfileInfo(cache, info);
    const qmf_AviEntryId a = Movie(5, 0), b = Movie(5, 1), d = Movie(6, 0);
    qmf_AviEntryId root = 0, lists = 0, category = 0, playList = 0;
    qmf_AviIndex* index = m_editor->head.aviHandle;
    ASSERT_EQ(qmf_AviApi_GetRootEntry(index, &root), 0u);
    ASSERT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index, root, 1, kQmfAviHoldsPlayListFolders, kQmfAviZoneDefault, 4,
                                                   &lists),
              0u);
    ASSERT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index, lists, 1, kQmfAviHoldsPlayListFolders, kQmfAviZoneDefault, 4,
                                                   &category),
              0u);
    ASSERT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index, category, 1, kQmfAviHoldsPlayListItems, kQmfAviZoneDefault,
                                                   4, &playList),
              0u);
    avi_cache_SetPlaylistCategoryFolder(cache, 1, category);
    avi_cache_SetPlaylistFolder(cache, 1, playList);
    avi_cache_SetPlaylistNum(cache, 1, 1);
    uint32_t work[8] = {};
    m_editor->workArray = work;
    m_editor->workArrayWords = 8;

    m_owner.HoldEditorForCases(m_editor);
    const CS_AviEntryPos front{1, 1};
    ASSERT_EQ(m_owner.BeginPlayListEditForInsertList(1, &front), 0u);
    const CS_AviEntryPos listed[3] = {{2, 1}, {1, 1}, {1, 2}};
    ASSERT_EQ(m_owner.SetPlayListEditTargetContents(3, listed), 0u);
    std::vector<uint32_t> steps;
    for (int guard = 0; guard < 5; ++guard) {
        uint32_t done = 9, visited = 9;
        ASSERT_EQ(m_owner.RunPlayListEdit(2, &done, &visited), 0u);
        EXPECT_EQ(visited, done);
        if (done == 0) break;
        steps.push_back(done);
    }
    EXPECT_EQ(steps, (std::vector<uint32_t>{2, 1}));
    ASSERT_EQ(m_owner.EndPlayListEdit(), 0u);

    const CS_AviDateTime made{540, 2009, 4, 1, 10, 0, 0};
    uint32_t folder = 0;
    ASSERT_EQ(m_owner.CreateCollectionFolder(2, &made, &made, &folder), 0u);
    const avi_ListItemRef none[1] = {}, into[1] = {{2, folder}};
    ASSERT_EQ(m_owner.InsertCollectionItems(d, 0, none, 1, into), 0u);
    ASSERT_EQ(m_owner.InsertCollectionItems(a, 0, none, 1, into), 0u);
    const char tag[] = "spring";
    ASSERT_EQ(m_owner.SetFolderTagRecord(2, folder, 1, 0, sizeof tag - 1, tag), 0u);
    m_owner.HoldEditorForCases(nullptr);
    EXPECT_EQ(m_editor->values.modifyState, AVI_MODIFY_NEED_FLUSH);
    m_editor->workArray = nullptr;
    m_editor->workArrayWords = 0;
    ASSERT_EQ(avi_edit_WriteIndex(m_editor, 0x2000000), 0u);
    ASSERT_EQ(avi_DeleteAVIndexEditor(&m_owner, &m_editor), 0u);

    // The next editor reads the card's index.
    Make();
    ASSERT_EQ(avi_man_SetOrigPropFileOpen(&m_owner, Manager(), 0), 0u);
    ASSERT_EQ(avi_sdk_ReadPropFile(&m_owner, avi_edit_GetOrigPropHandle(m_editor), 512, &kArea), 0u);
    EXPECT_EQ(Items(playList), (std::vector<qmf_AviEntryId>{d, a, b}));
    EXPECT_EQ(Members(folder), (std::vector<qmf_AviEntryId>{a, d})) << "by creation time";
    uint32_t exists = 0, code = 0;
    uint16_t flag = 9;
    int16_t length = 0;
    ASSERT_EQ(avi_sdk_GetEntryTag124Data(&m_owner, folder, &exists, &code, &flag, &length), 0u);
    EXPECT_EQ(exists, 1u);
    EXPECT_EQ(code, 0x55C4u) << "code class 1";
    EXPECT_EQ(flag, 0u);
    ASSERT_EQ(length, 6);
    char body[128] = {};
    ASSERT_EQ(avi_sdk_GetEntryTag124Body(&m_owner, folder, body), 0u);
    EXPECT_EQ(std::string(body, 6), "spring");
    ASSERT_EQ(avi_DeleteAVIndexEditor(&m_owner, &m_editor), 0u);

    ASSERT_EQ(Fsys_Unmount(m_letter, 0), 0);
    m_letter = 0;
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
    ASSERT_EQ(fsystest::run(fsystest::mtools(m_image) + "mdir -a x:/AVF_INFO", &out), 0) << out;
    EXPECT_NE(out.find("AVIN0001 INP"), std::string::npos) << out;
}

}  // namespace
