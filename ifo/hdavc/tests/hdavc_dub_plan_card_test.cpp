// The plan of a dubbing through the front end: the build check on the loaded destination
// (what fits of the listed chapters, what the destination would hold, why the plan ended)
// and the count of empty media a list needs, then a dubbing over two destination media as
// the plan divides it, each medium read back with bd_info and fsck.fat. Each case runs alone
// (the machine of the dubbing cases: two card slots and the backup store).
#include <algorithm>

#include "ifo/hdavc/tests/hdavc_dub_card_fixture.h"

namespace hdavc_dub_card_test {

class HdavcDubPlanCard : public HdavcDubCard {
protected:
    // Three titles of 20,000 packets (3,840,000 bytes) each, an entry point every 100.
    static constexpr UInt32 kPackets = 20000;
    static constexpr UInt64 kChapterBytes = UInt64{kPackets} * 192;
    // The room a 2,048-byte unit's database keeps off a capacity above 10 MiB.
    static constexpr UInt64 kKept = 2 * (1048576 + 102400 + 2 * 614400);
    // A medium of two of the chapters, with the FAT's own consumption, but not three, nor
    // enough of the third to cut it.
    static constexpr UInt64 kCapacity = UInt64{16} << 20;

    struct Plan {
        UInt32 rc = 0, built = 0, files = 0, factor = 0;
        UInt8 interrupt = 9;
        UInt64 bytes = 0;
        hdAvcIfo_DubProgressInfo totals{};
        DubbingPosition cut{};
    };
    Plan Check(UInt32 count, const UInt16* contents, UInt64 capacity, UInt32 fileCount = 0xffffffff,
               const DubbingPosition* resume = nullptr) {
        const avchd_disc_limits limits = {0xffffffff, fileCount, capacity};
        Plan p;
        p.rc = Front()->CheckBuildAvchdCmd(count, contents, resume != nullptr ? 1 : 0, resume, 2048, 2048, &limits,
                                           &p.built, &p.interrupt, &p.cut, &p.files, &p.bytes, &p.factor, &p.totals);
        return p;
    }
    UInt32 Required(UInt32 count, const UInt16* contents, UInt64 capacity, UInt32 device = kHardDisk,
                    UInt32 media = 2, UInt32* required = nullptr) {
        const avchd_disc_limits limits = {0xffffffff, 0xffffffff, capacity};
        UInt32 n = 0;
        UInt32 rc = Front()->CalcRequiredNumberOfMediaCmd(count, contents, 0, nullptr, 2048, 2048, device, media,
                                                          &limits, required != nullptr ? required : &n);
        return rc != 0 ? 0xffffffff : required != nullptr ? *required : n;
    }
    // The destination in the SD slot made empty again, as a fresh medium the camera is given:
    // its image formatted anew in place.
    void FreshSecond() {
        second->Unmount(0);
        std::string out;
        ASSERT_EQ(fsystest::run("mkfs.fat -F 32 '" + m_second + "'", &out), 0) << out;
        ASSERT_EQ(second->Mount(dfs_If::kAnyBackEnd, nullptr), 0u);
    }
    // The listed contents built onto the loaded destination and their streams copied, from a
    // resume position or to an interrupt position when given.
    void Dub(UInt32 count, const UInt16* contents, UInt32* built, const DubbingPosition* resume = nullptr,
             DubbingPosition* interrupt = nullptr) {
        hdAvcIfo* front = Front();
        std::vector<UInt8> pool(1u << 20);
        ASSERT_EQ(api->CreateDubbingInfoList(pool.data(), static_cast<UInt32>(pool.size())), 0u);
        AvchdDubFileList* list = dynamic_cast<hdAvcIfo_CommonSequence*>(api->GetSequence())->GetDubFileList();
        ASSERT_NE(list, nullptr);
        UInt32 files = 0;
        ASSERT_EQ(front->BeginBuildAvchdCmd(), 0u);
        ASSERT_EQ(front->ExecBuildAvchdCmd(count, contents, resume != nullptr ? 1 : 0, resume, interrupt != nullptr ? 1 : 0,
                                           interrupt, 100, built, &files, list),
                  0u);
        std::vector<AvchdDubFileEntry> entries(files);
        for (UInt32 i = 0; i < files; ++i) ASSERT_NE(list->Get(i, &entries[i]), 0);
        std::vector<UInt8> buffer(300000);
        ASSERT_EQ(front->CopyStreamFilesCmd(buffer.data(), static_cast<UInt32>(buffer.size()), files, entries.data()),
                  0u);
        ASSERT_EQ(front->EndBuildAvchdCmd(0), 0u);
        ASSERT_EQ(api->DestroyDubbingInfoList(), 0u);
    }
};

// The check refuses what it cannot plan and reports what fits: everything on a large disc;
// on a smaller one the chapters before the one whose stream would not fit (a divided dubbing:
// no chapter is cut); nothing on a disc of 10 MiB, whose room goes to the database.
TEST_F(HdavcDubPlanCard, TheCheckPlansWhatFitsTheLoadedDestinationAndWhyItStopped) {
    Load();
    Record(3, kPackets);
    const UInt16 all[] = {1, 2, 3};
    EXPECT_EQ(Check(3, all, 1u << 30).rc, kDubWrongState) << "no destination loaded";
    ASSERT_EQ(Front()->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
    EXPECT_EQ(Check(0, all, 1u << 30).rc, kDubBadArgument);

    Plan whole = Check(3, all, 1u << 30);
    ASSERT_EQ(whole.rc, 0u);
    EXPECT_EQ(whole.built, 3u);
    EXPECT_EQ(whole.factor, 0u);
    EXPECT_EQ(whole.interrupt, 0);
    EXPECT_EQ(whole.totals.streamCount, 3u);
    EXPECT_EQ(whole.totals.totalStreamSize, 3 * kChapterBytes) << "whole clips, a multiple of 2,048 already";
    EXPECT_GT(whole.bytes, 3 * kChapterBytes) << "the database files besides";
    EXPECT_EQ(whole.totals.dbWriteTime, 800u) << "three clip informations, a playlist a title, the movie object, the index";

    Plan two = Check(3, all, kCapacity);
    ASSERT_EQ(two.rc, 0u);
    EXPECT_EQ(two.built, 2u);
    EXPECT_EQ(two.factor, 0u) << "the sequence divides the dubbing: nothing to leave out";
    EXPECT_EQ(two.interrupt, 0);
    EXPECT_EQ(two.totals.streamCount, 2u);
    EXPECT_LE(two.bytes, kCapacity - kKept);
    EXPECT_GT(two.bytes + kChapterBytes, kCapacity - kKept) << "a third would not fit";
    Plan none = Check(3, all, 10485760);
    ASSERT_EQ(none.rc, 0u);
    EXPECT_EQ(none.built, 0u);
    EXPECT_EQ(none.factor, 0x1000000u) << "not even the first fits: the medium is full";

    // A chapter that cannot be dubbed ends the plan with its stop factor, the ones before it
    // planned; the cache of the destination keeps what it found until the next load.
    const std::string stream = std::string(Front()->GetFile()->GetStreamPath()) + "\\";
    ASSERT_EQ(PutFile(dfs, (stream + "00001.MTS").c_str(), dub_packets(kPackets - 1)), 0u);
    EXPECT_EQ(Check(3, all, 1u << 30).built, 3u) << "worked out at the first check";
    ASSERT_EQ(Front()->UnloadSecondaryMediaCmd(0, 0), 0u);
    ASSERT_EQ(Front()->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
    Plan stopped = Check(3, all, 1u << 30);
    ASSERT_EQ(stopped.rc, 0u);
    EXPECT_EQ(stopped.built, 1u);
    EXPECT_EQ(stopped.factor, 0x40u) << "its stream one packet short";
    const UInt16 others[] = {1, 3};
    Plan left = Check(2, others, 1u << 30);
    EXPECT_EQ(left.built, 2u) << "left out, the others fit";
    ASSERT_EQ(Front()->UnloadSecondaryMediaCmd(0, 0), 0u);
}

// The count of empty media: a medium of a kind other than the six is refused; a list that
// fits one medium needs one; on media of two chapters three chapters need two;
// a chapter that cannot be dubbed, or one that not even an empty medium holds, is left out.
// The loaded destination's own database is read again afterwards.
TEST_F(HdavcDubPlanCard, TheCountOfMediaFillsEmptyMediaOneAfterTheOther) {
    Load();
    Record(3, kPackets);
    const UInt16 all[] = {1, 2, 3};
    UInt32 required = 9;
    EXPECT_EQ(Required(3, all, 1u << 30, kHardDisk, 2, &required), 0xffffffffu) << "no destination loaded";
    EXPECT_EQ(required, 0u);
    ASSERT_EQ(Front()->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
    EXPECT_EQ(Required(3, all, 1u << 30, 6), 0xffffffffu) << "no such kind of medium";
    EXPECT_EQ(Required(0, all, 1u << 30), 0xffffffffu);
    // Every kind of medium and write type: 0 DVD, 1 HDD, 2 card, 3 internal memory, 4 BD, 5.
    // Write-once DVDs and BDs are planned on their UDF model, which costs less than the FAT
    // of the loaded medium that the other kinds are planned on.
    for (UInt32 device = 0; device <= 5; ++device)
        for (UInt32 media = 0; media <= 2; ++media) {
            const bool udf = (device == 0 || device == 4) && media != 2;
            EXPECT_EQ(Required(3, all, 1u << 30, device, media), 1u) << device << "/" << media;
            EXPECT_EQ(Required(3, all, kCapacity, device, media), udf ? 1u : 2u) << device << "/" << media;
            // Less than a chapter's room: the chapters divided between media.
            EXPECT_EQ(Required(3, all, 12u << 20, device, media), udf ? 2u : 4u) << device << "/" << media;
        }
    EXPECT_EQ(Required(3, all, 10485760), 0u) << "no room on any medium: every chapter left out";
    EXPECT_EQ(Required(3, all, 14u << 20), 3u) << "room for one chapter a medium";
    EXPECT_EQ(Required(3, all, kCapacity), 2u) << "the same again";

    const std::string stream = std::string(Front()->GetFile()->GetStreamPath()) + "\\";
    ASSERT_EQ(PutFile(dfs, (stream + "00000.MTS").c_str(), dub_packets(kPackets - 1)), 0u);
    ASSERT_EQ(Front()->UnloadSecondaryMediaCmd(0, 0), 0u);
    ASSERT_EQ(Front()->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
    EXPECT_EQ(Required(3, all, kCapacity), 1u) << "chapters 2 and 3 on one medium, chapter 1 on none";
    UInt32 chapters = 9;
    EXPECT_EQ(Dubbing().GetChapterCnt(0, 0xffff, &chapters), 0u) << "the destination's index read again";
    EXPECT_EQ(chapters, 0u);
    ASSERT_EQ(Front()->UnloadSecondaryMediaCmd(0, 0), 0u);
}

// A dubbing the plan divides: on media of two chapters' room the check gives two
// chapters to the first medium and the count says two media; the first takes chapters 1 and
// 2, the second chapter 3, each a disc bd_info reads with its titles and fsck.fat accepts.
TEST_F(HdavcDubPlanCard, ADubbingSpansTheTwoMediaThePlanAsksFor) {
    Load();
    Record(3, kPackets);
    const UInt16 all[] = {1, 2, 3};
    const UInt64 capacity = kCapacity;
    ASSERT_EQ(Front()->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
    EXPECT_EQ(Required(3, all, capacity), 2u);
    Plan first = Check(3, all, capacity);
    ASSERT_EQ(first.rc, 0u);
    ASSERT_EQ(first.built, 2u);
    UInt32 built = 0;
    Dub(first.built, all, &built);
    EXPECT_EQ(built, 2u);
    ASSERT_EQ(Front()->UnloadSecondaryMediaCmd(0, 0), 0u);
    std::string text;
    const bool bdInfo = fsystest::run("command -v bd_info", nullptr) == 0;
    if (bdInfo) {
        EXPECT_NE(BdInfoSecond(&text), "") << text;
        EXPECT_NE(text.find("HDMV titles         : 2"), std::string::npos) << text;
    }
    EXPECT_EQ(FsckSecond(), "");

    FreshSecond();
    ASSERT_EQ(Front()->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
    Plan rest = Check(1, all + 2, capacity);
    ASSERT_EQ(rest.rc, 0u);
    EXPECT_EQ(rest.built, 1u);
    Dub(1, all + 2, &built);
    EXPECT_EQ(built, 1u);
    ASSERT_EQ(Front()->UnloadSecondaryMediaCmd(0, 0), 0u);
    if (bdInfo) {
        text.clear();
        EXPECT_NE(BdInfoSecond(&text, {"00000"}, {"00000"}), "") << text;
        EXPECT_NE(text.find("HDMV titles         : 1"), std::string::npos) << text;
    }
    EXPECT_EQ(FsckSecond(), "");
    Load(second.get());
    const std::string stream = std::string(Front()->GetFile()->GetStreamPath()) + "\\00000.MTS";
    EXPECT_EQ(dfstest::ReadCardFile(second.get(), stream.c_str()), dub_packets(kPackets)) << "the third recording";
}

// Where the room ends inside a chapter the plan cuts it at an entry point and the next medium
// resumes there: in the middle of the third chapter; 10 s before its end the cut moves back to
// leave 30 s after it; 20 s into it there is no cut (the medium ends before the chapter). The
// dubbing cut so goes onto two media, each read back as a disc.
TEST_F(HdavcDubPlanCard, AChapterIsCutWhereAMediumEndsAndTheNextResumesThere) {
    Load();
    Record(3, kPackets);
    const UInt16 all[] = {1, 2, 3};
    ASSERT_EQ(Front()->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
    const UInt16 two[] = {1, 2};
    Plan before = Check(2, two, 1u << 30);
    ASSERT_EQ(before.built, 2u);
    UInt32 in = 0, out = 0;
    ASSERT_EQ(Front()->GetDB()->GetIndex() != nullptr, true);
    // The third recording's play item: an entry point a second from its IN time.
    ASSERT_EQ(Front()->GetTools()->LoadPlayList(0, "00002"), 0u);
    ASSERT_EQ(Front()->GetDB()->GetPlayList(0)->GetPlayItemTimes(0, &in, &out), 0u);
    ASSERT_EQ(out - in, 199u * 45000) << "to its last entry point";
    auto room = [&](UInt32 seconds) { return kKept + before.bytes + UInt64{seconds} * 100 * 192; };

    Plan middle = Check(3, all, room(100));
    ASSERT_EQ(middle.rc, 0u);
    EXPECT_EQ(middle.built, 2u) << "the third does not count as built";
    EXPECT_EQ(middle.factor, 0u);
    ASSERT_EQ(middle.interrupt, 1);
    EXPECT_EQ(middle.cut.PIOffset, 0);
    EXPECT_EQ((middle.cut.time - in) % 45000, 0u) << "on an entry point";
    EXPECT_GE(middle.cut.time, in + 90 * 45000);
    EXPECT_LE(middle.cut.time, in + 100 * 45000) << "no more than the room";
    EXPECT_LE(middle.bytes, room(100) - kKept);
    Plan late = Check(3, all, room(190));
    ASSERT_EQ(late.interrupt, 1);
    EXPECT_EQ(late.cut.time, out - 30 * 45000) << "30 s left for the next medium";
    Plan early = Check(3, all, room(20));
    EXPECT_EQ(early.built, 2u);
    EXPECT_EQ(early.interrupt, 0) << "too little room to cut: the medium ends before the chapter";

    // The media: the first takes chapters 1, 2 and the third's first part, the second the rest.
    EXPECT_EQ(Required(3, all, room(100)), 2u);
    DubbingPosition cut = middle.cut;
    UInt32 built = 0;
    Dub(3, all, &built, nullptr, &cut);
    EXPECT_EQ(built, 2u);
    ASSERT_EQ(Front()->UnloadSecondaryMediaCmd(0, 0), 0u);
    std::string text;
    const bool bdInfo = fsystest::run("command -v bd_info", nullptr) == 0;
    if (bdInfo) {
        EXPECT_NE(BdInfoSecond(&text, {"00000", "00001", "00002"}, {"00000", "00001", "00002"}), "") << text;
        EXPECT_NE(text.find("HDMV titles         : 3"), std::string::npos) << text;
    }
    EXPECT_EQ(FsckSecond(), "");

    FreshSecond();
    ASSERT_EQ(Front()->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
    Plan rest = Check(1, all + 2, room(100), 0xffffffff, &middle.cut);
    ASSERT_EQ(rest.rc, 0u);
    EXPECT_EQ(rest.built, 1u);
    EXPECT_EQ(rest.interrupt, 0);
    EXPECT_LT(rest.totals.totalStreamSize, kChapterBytes) << "what is left of the chapter";
    Dub(1, all + 2, &built, &middle.cut);
    EXPECT_EQ(built, 1u);
    ASSERT_EQ(Front()->UnloadSecondaryMediaCmd(0, 0), 0u);
    if (bdInfo) {
        text.clear();
        EXPECT_NE(BdInfoSecond(&text, {"00000"}, {"00000"}), "") << text;
        EXPECT_NE(text.find("HDMV titles         : 1"), std::string::npos) << text;
    }
    EXPECT_EQ(FsckSecond(), "");
    Load(second.get());
    UInt32 chapters = 0;
    ASSERT_EQ(api->GetChapterCnt(0, 0xffff, &chapters), 0u);
    EXPECT_EQ(chapters, 1u);
    hdAvcIfo_DB& db = *Front()->GetDB();
    ASSERT_EQ(db.LoadClipInfo(0, "00000"), 0u);
    const UInt32 packets = db.GetClipInfo(0)->GetNumberOfSourcePackets();
    EXPECT_EQ(packets, kPackets - (middle.cut.time - in) / 45000 * 100 / 512 * 512)
        << "from the unit before the cut's entry point to the clip's end";
}

// The destination's journal holds its index: the image read at the load in the base record of
// the destination's index, and the built index in the build's end record, the same bytes as
// the index file the build wrote.
TEST_F(HdavcDubPlanCard, TheDestinationsJournalHoldsItsIndexAtTheLoadAndAtTheBuildsEnd) {
    Load();
    Record(2);
    ASSERT_EQ(Front()->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
    hdAvcIfo_File& dst = *Dubbing().GetDestinationFile();
    // The records of the destination's journal: their IDs and the last image of `id`.
    auto journal = [&dst](UInt8 wanted, std::string* image) {
        std::vector<UInt8> ids;
        UInt8 id = 0;
        UInt32 length = 0;
        const UInt8* payload = nullptr;
        for (UInt32 r = dst.ReadPackBegin(&id, &length, &payload); r == 0; r = dst.ReadPackNext(&id, &length, &payload)) {
            ids.push_back(id);
            if (id == wanted && length > 4) image->assign(reinterpret_cast<const char*>(payload) + 4, length - 4);
        }
        dst.ReadPackEnd();
        return ids;
    };
    std::string loaded, built;
    std::vector<UInt8> ids = journal(208, &loaded);
    EXPECT_NE(std::find(ids.begin(), ids.end(), 208), ids.end()) << "the destination index at the load";
    EXPECT_FALSE(loaded.empty());
    const UInt16 all[] = {1, 2};
    UInt32 count = 0;
    Dub(2, all, &count);
    ASSERT_EQ(count, 2u);
    ids = journal(210, &built);
    ASSERT_NE(std::find(ids.begin(), ids.end(), 210), ids.end()) << "the build's end with its index";
    const std::string path = std::string(dst.GetBdmvPath()) + "\\" + dst.GetIndexFileName();
    const std::string file = dfstest::ReadCardFile(second.get(), path.c_str());
    ASSERT_FALSE(file.empty());
    ASSERT_GE(built.size(), file.size());
    EXPECT_EQ(built.substr(0, file.size()), file) << "the image is the index file";
    EXPECT_LE(built.size(), file.size() + 1) << "one pad byte at most";
    EXPECT_NE(loaded, built.substr(0, file.size())) << "the destination's index before the build was empty";
    ASSERT_EQ(Front()->UnloadSecondaryMediaCmd(0, 0), 0u);
}

// The chapter list of a build gets each content's chapter on the destination: its title and
// mark there, its duration and where it begins in the title (90 kHz). Three chapters of one
// title (marks 50 s and 120 s into it) and a second title: one destination title each.
TEST_F(HdavcDubPlanCard, TheBuildFillsTheChapterListWithTheChaptersOnTheDestination) {
    Load();
    Record(2, kPackets);
    hdAvcIfo* front = Front();
    UInt32 in = 0, out = 0;
    ASSERT_EQ(front->GetTools()->LoadPlayList(0, "00000"), 0u);
    ASSERT_EQ(front->GetDB()->GetPlayList(0)->GetPlayItemTimes(0, &in, &out), 0u);
    ASSERT_EQ(front->GetTools()->AddMark(0, 0, in + 50 * 45000), 0u);
    ASSERT_EQ(front->GetTools()->AddMark(0, 0, in + 120 * 45000), 0u);
    ASSERT_EQ(api->ChkAndUpdateFlash(), 0u);
    std::vector<UInt8> pool(1u << 20);
    ASSERT_EQ(api->CreateDubbingInfoList(pool.data(), static_cast<UInt32>(pool.size())), 0u);
    auto* sequence = dynamic_cast<hdAvcIfo_CommonSequence*>(api->GetSequence());
    AvchdDubChapterList* chapters = sequence->GetDubChapterList();
    AvchdDubFileList* files = sequence->GetDubFileList();
    ASSERT_NE(chapters, nullptr);
    for (UInt16 k = 1; k <= 4; ++k) {
        AvchdDubChapterEntry entry{};
        entry.chapterNo = k;
        ASSERT_NE(chapters->Add(&entry), 0);
    }
    ASSERT_EQ(front->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
    ASSERT_EQ(front->BeginBuildAvchdCmd(), 0u);
    const UInt16 all[] = {1, 2, 3, 4};
    UInt32 built = 0, count = 0;
    Dubbing().SetChapterList(chapters);
    ASSERT_EQ(front->ExecBuildAvchdCmd(4, all, 0, nullptr, 0, nullptr, 100, &built, &count, files), 0u);
    Dubbing().SetChapterList(nullptr);
    EXPECT_EQ(built, 4u);
    struct Expected {
        UInt32 title, mark;
        UInt64 seconds, start;
    };
    const Expected expected[] = {{0, 0, 50, 0}, {0, 1, 70, 50}, {0, 2, 79, 120}, {1, 0, 199, 0}};
    for (UInt32 k = 0; k < 4; ++k) {
        AvchdDubChapterEntry entry{};
        ASSERT_NE(chapters->Get(k, &entry), 0);
        EXPECT_EQ(entry.chapterNo, k + 1);
        EXPECT_EQ(entry.dstPlayList, expected[k].title) << k;
        EXPECT_EQ(entry.dstMark, expected[k].mark) << k;
        EXPECT_EQ(entry.dstDuration, expected[k].seconds * 90000) << k;
        EXPECT_EQ(entry.dstMplsDuration, expected[k].start * 90000) << k;
    }
    ASSERT_EQ(front->EndBuildAvchdCmd(1), 0u);
    ASSERT_EQ(front->UnloadSecondaryMediaCmd(1, 0), 0u);
    ASSERT_EQ(api->DestroyDubbingInfoList(), 0u);
}

// A destination clip keeps what joins its source clip to the next, the following clip's name
// (the destination's next clip now), and its maker data's position block.
TEST_F(HdavcDubPlanCard, TheDestinationClipNamesTheClipThatFollowsOnFromItAndKeepsItsPosition) {
    Load();
    Record(2, 4000, 100, false);
    hdAvcIfo* front = Front();
    hdAvcIfo_DB& db = *front->GetDB();
    ASSERT_EQ(db.LoadClipInfo(0, "00000"), 0u);
    hdAvcIfo_Clpi& source = *db.GetClipInfo(0);
    ASSERT_EQ(source.SetCC5("00001"), 0u);
    ClipGpsRecord gps{};
    std::memcpy(gps.latitudeRef, "N", 2);
    gps.latitude[0] = 35;
    gps.altitude[0] = 812;
    ASSERT_EQ(source.GetExtData()->GetMakerPriv()->SetGpsInfo(&gps, 1), 0u);
    source.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    ASSERT_EQ(db.FlushClipInfo(0), 0u);
    ASSERT_EQ(api->ChkAndUpdateFlash(), 0u);
    db.ReleaseAllClipInfo();
    ASSERT_EQ(db.LoadClipInfo(0, "00000"), 0u);
    ClipGpsRecord written{};
    ASSERT_NE(db.GetClipInfo(0)->GetExtData()->GetMakerPriv()->GetGpsInfo(&written), 0u) << "the source's position";
    db.ReleaseAllClipInfo();

    ASSERT_EQ(front->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
    const UInt16 all[] = {1, 2};
    UInt32 built = 0;
    Dub(2, all, &built);
    ASSERT_EQ(built, 2u);
    ASSERT_EQ(front->UnloadSecondaryMediaCmd(0, 0), 0u);
    EXPECT_EQ(FsckSecond(), "");
    Load(second.get());
    hdAvcIfo_DB& dst = *Front()->GetDB();
    ASSERT_EQ(dst.LoadClipInfo(0, "00000"), 0u);
    EXPECT_NE(dst.GetClipInfo(0)->IsCC5(), 0);
    EXPECT_EQ(std::string(dst.GetClipInfo(0)->GetFollowingClipName(), 5), "00001");
    ClipGpsRecord kept{};
    ASSERT_NE(dst.GetClipInfo(0)->GetExtData()->GetMakerPriv()->GetGpsInfo(&kept), 0u) << "the position block";
    EXPECT_EQ(kept.latitude[0], 35);
    EXPECT_EQ(kept.altitude[0], 812);
    EXPECT_EQ(std::string(kept.latitudeRef, 1), "N");
    ASSERT_EQ(dst.LoadClipInfo(1, "00001"), 0u);
    EXPECT_EQ(dst.GetClipInfo(1)->IsCC5(), 0) << "the source's second clip names none";
}

// The first play item of a seamless (connection condition 6) source that begins five frames
// before its clip's first entry point begins on the destination at the first frame boundary,
// counted from its IN time, after the entry point less 100 ticks: the entry point itself.
TEST_F(HdavcDubPlanCard, ASeamlessSourcesFirstItemBeginsAtAFrameBoundaryNearItsFirstEntryPoint) {
    Load();
    Record(2, 4000, 100, false);
    hdAvcIfo* front = Front();
    hdAvcIfo_DB& db = *front->GetDB();
    ASSERT_EQ(front->GetTools()->LoadPlayList(0, "00000"), 0u);
    hdAvcIfo_Mpls& pl = *db.GetPlayList(0);
    PlayItemDesc item{};
    PlayItemDescExt more{};
    ASSERT_EQ(pl.GetPlayItemGI(1, &item, &more), 0u);
    ASSERT_EQ(db.SetClipInfo(1, "00001"), 0u);
    ProgramStream video{};
    ASSERT_EQ(db.GetClipInfo(1)->GetStream(1, 0, &video), 0u);
    // Five frames at 45 kHz (whole ticks) by the video's frame-rate code.
    const std::pair<UInt8, UInt32> frames[] = {{1, 9384}, {2, 9375}, {3, 9000}, {6, 4500}, {7, 3753}};
    UInt32 gap = 7507;  // 29.97 frames a second
    for (const auto& f : frames)
        if (f.first == video.frameRate) gap = f.second;
    const UInt32 entryPoint = item.inTime;
    item.inTime -= gap;
    item.connectionCondition = 6;
    ASSERT_EQ(pl.SetPlayItemGI(1, &item, &more), 0u);
    ASSERT_EQ(pl.ChgPlayListMarkEnt(1, entryPoint, 1, item.inTime), 0u);
    pl.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    ASSERT_EQ(db.FlushPlayList(0), 0u);
    ASSERT_EQ(api->ChkAndUpdateFlash(), 0u);

    ASSERT_EQ(front->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
    const UInt16 second_[] = {2};
    UInt32 built = 0;
    Dub(1, second_, &built);
    ASSERT_EQ(built, 1u);
    ASSERT_EQ(front->UnloadSecondaryMediaCmd(0, 0), 0u);
    Load(second.get());
    hdAvcIfo_DB& dst = *Front()->GetDB();
    ASSERT_EQ(Front()->GetTools()->LoadPlayList(0, "00000"), 0u);
    PlayItemDesc copied{};
    ASSERT_EQ(dst.GetPlayList(0)->GetPlayItemGI(0, &copied), 0u);
    EXPECT_EQ(copied.inTime, entryPoint) << "five whole frames after the old IN";
    ASSERT_EQ(dst.LoadClipInfo(0, "00000"), 0u);
    StcRecord stc{};
    ASSERT_EQ(dst.GetClipInfo(0)->GetStcInfo(0, &stc), 0u);
    EXPECT_EQ(stc.presentationStartTime, copied.inTime);
}

// A DVD's plan keeps room for its menu, six chapters a page: thirteen chapters need three
// pages of 1,024 packets more than the same plan on a hard disk, in one menu file.
TEST_F(HdavcDubPlanCard, ADvdsPlanKeepsAMenuPageForEverySixChapters) {
    Load();
    Record(1, kPackets);
    UInt32 in = 0, out = 0;
    ASSERT_EQ(Front()->GetTools()->LoadPlayList(0, "00000"), 0u);
    ASSERT_EQ(Front()->GetDB()->GetPlayList(0)->GetPlayItemTimes(0, &in, &out), 0u);
    for (UInt32 k = 1; k < 13; ++k) ASSERT_EQ(Front()->GetTools()->AddMark(0, 0, in + k * 10 * 45000), 0u) << k;
    ASSERT_EQ(api->ChkAndUpdateFlash(), 0u);
    std::vector<UInt16> chapters(13);
    for (UInt16 k = 0; k < 13; ++k) chapters[k] = static_cast<UInt16>(k + 1);
    Plan plans[2];
    const UInt32 kinds[] = {kHardDisk, 0};
    for (UInt32 n = 0; n < 2; ++n) {
        ASSERT_EQ(Front()->LoadSecondaryMediaCmd(second.get(), kinds[n]), 0u) << kinds[n];
        plans[n] = Check(13, chapters.data(), 1u << 30);
        ASSERT_EQ(plans[n].rc, 0u) << kinds[n];
        EXPECT_EQ(plans[n].built, 13u) << kinds[n];
        ASSERT_EQ(Front()->UnloadSecondaryMediaCmd(1, 0), 0u);
    }
    EXPECT_EQ(plans[1].bytes - plans[0].bytes, 3u * 1024 * 192) << "three pages";
    EXPECT_EQ(plans[1].files, plans[0].files + 1) << "the menu file";
    EXPECT_EQ(plans[1].totals.totalStreamSize, plans[0].totals.totalStreamSize);
}

// The room a destination's fixed files take: its index and movie object as database files;
// a backup copy of each of its playlists and clips and of the index and the movie object in
// the backup area, which costs nothing on a FAT medium and its size and 32 KiB a file on a
// UDF one; on a DVD the menu besides, for no chapter too.
TEST_F(HdavcDubPlanCard, TheMenuAreaKeepsTheFixedFilesAndADvdsMenu) {
    Load();
    Record(1);
    hdAvcIfo_DubDB& dubDb = *Dubbing().GetDubDB();
    hdAvcIfo_DubDB::DatabaseEstimate hdd{}, dvd{};
    for (UInt32 kind : {kHardDisk, 0u}) {
        ASSERT_EQ(Front()->LoadSecondaryMediaCmd(second.get(), kind), 0u) << kind;
        dubDb.StartEstimate(5);
        ASSERT_EQ(Dubbing().ReserveMenuArea(), 0u);
        dubDb.GetDatabaseEstimate(kind == 0 ? &dvd : &hdd);
        ASSERT_EQ(Front()->UnloadSecondaryMediaCmd(1, 0), 0u);
    }
    EXPECT_EQ(hdd.files, 2u) << "an empty destination on its FAT: the index and the movie object";
    EXPECT_EQ(dvd.files, hdd.files + 1) << "the menu, of no page";
    EXPECT_EQ(dvd.bytes, hdd.bytes);

    // On the UDF model of a write-once disc (2,048 bytes a file entry, the database files in
    // bytes): the index and the movie object twice, their backups with 32 KiB each.
    auto udf = [&](hdAvcIfo_DubDB::DatabaseEstimate* out) {
        ASSERT_EQ(Front()->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
        dubDb.StartEstimate(2);
        ASSERT_EQ(Dubbing().ReserveMenuArea(), 0u);
        dubDb.GetDatabaseEstimate(out);
        ASSERT_EQ(Front()->UnloadSecondaryMediaCmd(1, 0), 0u);
    };
    constexpr UInt64 kFixed = 2 * (24576 + 8192) + 2 * 32768;
    hdAvcIfo_DubDB::DatabaseEstimate empty{}, one{};
    udf(&empty);
    EXPECT_EQ(empty.files, 4u);
    EXPECT_EQ(empty.bytes, kFixed + 4 * 2048);

    // A destination of one title: the backup of its playlist and of its clip besides.
    ASSERT_EQ(Front()->LoadSecondaryMediaCmd(second.get(), kHardDisk), 0u);
    const UInt16 first[] = {1};
    UInt32 built = 0;
    Dub(1, first, &built);
    ASSERT_EQ(built, 1u);
    ASSERT_EQ(Front()->UnloadSecondaryMediaCmd(0, 0), 0u);
    const hdAvcIfo_File& dst = *Front()->GetFile();
    char playList[16] = "00000", clip[16] = "00000";
    dst.AppendPlayListExt(playList);
    dst.AppendClipInfoExt(clip);
    const UInt64 playListBytes =
        dfstest::ReadCardFile(second.get(), (std::string(dst.GetPlayListPath()) + "\\" + playList).c_str()).size();
    const UInt64 clipBytes =
        dfstest::ReadCardFile(second.get(), (std::string(dst.GetClipInfPath()) + "\\" + clip).c_str()).size();
    ASSERT_NE(playListBytes, 0u);
    ASSERT_NE(clipBytes, 0u);
    udf(&one);
    EXPECT_EQ(one.files, 6u);
    EXPECT_EQ(one.bytes, kFixed + playListBytes + clipBytes + 2 * 32768 + 6 * 2048);
}

}  // namespace hdavc_dub_card_test
