// The reconstructor's registrar on a real index: date folders by local day and zone, the
// profile table, AVCHD clips in play order with their ids, the file iterator, and deleting
// contents, files and clips with what hangs on them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "avindex/lib/avi_host_port.h"
#include "avindex/lib/tests/avi_clock_case.h"
#include "avindex/lib/tests/avi_registrar_case.h"

namespace registrar_test {

constexpr uint16_t kOwner = 0x0321;
constexpr uint32_t kFlags = 0xC0000000u;
const char kContent = 1;  // any non-null content

uint32_t at(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute) {
    return avi_utc(year, month, day, hour, minute);
}

// Fixture whose helpers register through the registrar and read back through the index calls, so a
// registration is checked by what the index holds rather than by the registrar's own answers.
class AviRegistrar : public AviRegistrarCase {
protected:
    // Both values are assigned before the base SetUp runs so that they are in place for it; tests
    // later look for them in the index header.
    void SetUp() override {
        owner_ = kOwner;
        flags_ = kFlags;
        AviRegistrarCase::SetUp();
    }
    // Creation time 77 and modification time 78 differ so that a test can tell which one was
    // stored. The path is copied without its terminator; the zeroed record fills the rest.
    qmf_AviRcstFileRecord file(const char* path, uint8_t kind = kQmfAviRcstStills) {
        qmf_AviRcstFileRecord f{};
        f.fileCreTime = 77;
        f.fileModTime = 78;
        f.directoryKind = kind;
        std::memcpy(f.path, path, std::strlen(path));
        return f;
    }
    // The modification time is set 5 after the creation time and the size is 0 high, 4096 low, so
    // swapped arguments would show when the content is read back.
    uint32_t still(uint32_t time, int16_t zone, const char* path = "100ABCDE/ABCD0001.JPG",
                   const uint8_t* profile = nullptr) {
        const qmf_AviRcstFileRecord f = file(path);
        return qmf_AviRcstRegistrar_AddStill(reg_, &kContent, zone, time, time + 5, profile, 0, 4096, &f, nullptr);
    }
    // The high size word is 1, so a movie is 2^32 + sizeLow bytes long and arithmetic done only on
    // the low word gives a wrong total. The zone is fixed at 60 minutes.
    uint32_t movie(uint32_t time, uint32_t duration, uint32_t sizeLow, const char* path) {
        const qmf_AviRcstFileRecord f = file(path, kQmfAviRcstMovies);
        return qmf_AviRcstRegistrar_AddMovie(reg_, &kContent, 60, time, time, duration, nullptr, 1, sizeLow, &f, nullptr);
    }
    // newEntry 1 starts a play list and 0 adds to the existing one; clipIndex is the clip's place
    // in it. The play list's duration is passed as 5000 each time, apart from the clip's own
    // duration.
    uint32_t clip(uint32_t newEntry, uint32_t clipIndex, uint32_t running, uint32_t time, uint32_t duration = 1000) {
        return qmf_AviRcstRegistrar_AddMplsClip(reg_, newEntry, 0, 5000, clipIndex, running, &kContent, 0, time, time,
                                                duration, nullptr, nullptr);
    }
    // A category that does not exist is not an error: the call still returns 0 and c is 0. Tests
    // use that to show that nothing was created.
    qmf_AviEntryId category(uint8_t kind) {
        qmf_AviEntryId c = 0;
        EXPECT_EQ(qmf_AviRcstRegistrar_FindCategory(reg_, kind, &c), 0u);
        return c;
    }
    std::vector<qmf_AviEntryId> folders(qmf_AviEntryId parent) {
        uint32_t n = 0;
        EXPECT_EQ(qmf_AviApi_GetChildFolderCount(index_, parent, &n), 0u);
        std::vector<qmf_AviEntryId> ids(n);
        if (n != 0) { EXPECT_EQ(qmf_AviApi_GetChildFolderList(index_, parent, 0, n, ids.data()), 0u); }
        return ids;
    }
    // The index keeps AVCHD clips under the calls named for still contents, and both photos and
    // movies under those named for movie contents. Pass clips as true only for AVCHD folders, or
    // the count is of the wrong list.
    std::vector<qmf_AviEntryId> contents(qmf_AviEntryId folder, bool clips = false) {
        uint32_t n = 0;
        EXPECT_EQ(clips ? qmf_AviApi_GetStillContentCount(index_, folder, &n)
                        : qmf_AviApi_GetMovieContentCount(index_, folder, &n),
                  0u);
        std::vector<qmf_AviEntryId> ids(n);
        if (n != 0) {
            EXPECT_EQ(clips ? qmf_AviApi_GetStillContentList(index_, folder, 0, n, ids.data())
                            : qmf_AviApi_GetMovieContentList(index_, folder, 0, n, ids.data()),
                      0u);
        }
        return ids;
    }
    // Gives one number per date folder, in the index's order: {1, 2} means two folders, the first
    // with one content and the second with two.
    std::vector<size_t> shape(uint8_t kind) {
        std::vector<size_t> counts;
        for (qmf_AviEntryId f : folders(category(kind))) counts.push_back(contents(f, kind == kQmfAviRcstAvchd).size());
        return counts;
    }
    // The getter gives the high word first, while qmf_avi_Make64 takes the low word first.
    uint64_t serial(qmf_AviEntryId e) {
        uint32_t h = 0, l = 0;
        EXPECT_EQ(qmf_AviApi_GetContentSerial(index_, e, &h, &l), 0u);
        return qmf_avi_Make64(l, h);
    }
    // Makes profiles that differ only in the four bytes at 40, so a comparison that stopped
    // earlier would take them for the same one. The marker in byte 95, the last, shows whether the
    // whole block was stored.
    void profile(uint32_t n, uint8_t* out) {
        std::memset(out, 0, kQmfAviRcstProfileSize);
        std::memcpy(out + 40, &n, sizeof n);
        out[95] = 0x5A;
    }
};

TEST_F(AviRegistrar, StillsOfOneLocalDayAndZoneShareANewDateFolderAndTheContentKeepsItsRecords) {
    // An older date folder of the category is never added to by a run.
    ASSERT_EQ(still(at(2020, 5, 1, 10, 0), 60), 0u);
    // Makes the registrar forget the folder it was filling. The next still is of the same local
    // day and zone but must open a folder of its own.
    ASSERT_EQ(qmf_AviRcstRegistrar_ResetStillFolderState(reg_), 0u);
    ASSERT_EQ(still(at(2020, 5, 1, 11, 0), 60), 0u);
    ASSERT_EQ(still(at(2020, 5, 1, 22, 30), 60), 0u);   // 23:30 local, the same day
    ASSERT_EQ(still(at(2020, 5, 1, 23, 30), 60), 0u);   // 00:30 local, the next day
    ASSERT_EQ(still(at(2020, 5, 2, 0, 0), 120), 0u);    // the same day, another zone
    // In order: the folder from before the reset, the stills of 11:00 and 22:30 together, the one
    // past local midnight, and the one whose zone differs although its local day is also 2 May.
    EXPECT_EQ(shape(kQmfAviRcstStills), (std::vector<size_t>{1, 2, 1, 1}));
    EXPECT_EQ(category(kQmfAviRcstMovies), 0u);

    const qmf_AviEntryId c = contents(folders(category(kQmfAviRcstStills))[1])[0];
    // Outputs expected to be 0 start at 9 where a call that succeeds without writing them would
    // otherwise pass unnoticed.
    uint16_t nibble = 0, zone = 0, profileNumber = 9;
    uint32_t created = 0, updated = 0, sizeHi = 9, sizeLow = 0, duration = 9, word46 = 0;
    uint8_t dir = 0, path[21] = {};
    EXPECT_EQ(qmf_AviApi_GetContentFlagNibble(index_, c, &nibble), 0u);
    EXPECT_EQ(qmf_AviApi_GetContentCreationTime(index_, c, &created), 0u);
    EXPECT_EQ(qmf_AviApi_GetContentModificationTime(index_, c, &updated), 0u);
    // The names do not match what the registrar keeps there: this call returns the two size words,
    // GetContentWord32 the duration, GetContentWord46 the file's creation time and
    // GetEntryUserCode the zone.
    EXPECT_EQ(qmf_AviApi_GetContentDuration(index_, c, &sizeHi, &sizeLow), 0u);
    EXPECT_EQ(qmf_AviApi_GetContentWord32(index_, c, &duration), 0u);
    EXPECT_EQ(qmf_AviApi_GetContentRecordNumber(index_, c, &profileNumber), 0u);
    EXPECT_EQ(qmf_AviApi_GetContentWord46(index_, c, &word46), 0u);
    EXPECT_EQ(qmf_AviApi_GetContentStringData(index_, c, &dir, path), 0u);
    EXPECT_EQ(qmf_AviApi_GetEntryUserCode(index_, c, &zone), 0u);
    EXPECT_EQ(nibble, 2u);
    EXPECT_EQ(created, at(2020, 5, 1, 11, 0));
    EXPECT_EQ(updated, created + 5);
    EXPECT_EQ(sizeHi, 0u);
    EXPECT_EQ(sizeLow, 4096u);
    EXPECT_EQ(duration, 0u);
    EXPECT_EQ(profileNumber, 0u);
    EXPECT_EQ(word46, 77u);
    EXPECT_EQ(dir, kQmfAviRcstStills);
    // The path fills its 21 bytes with no terminator, so the string is built with an explicit
    // length.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(path), 21), "100ABCDE/ABCD0001.JPG");
    EXPECT_EQ(zone, 60u);

    char name[253] = {};
    EXPECT_EQ(qmf_AviApi_GetIndexString(index_, kQmfAviRcstStills, name), 0u);
    EXPECT_STREQ(name, "DCIM");
    // Every registration stamps the header: owner, managed categories, status cleared.
    uint16_t modifier = 0;
    uint32_t option = 0, flagLow = 1;
    EXPECT_EQ(qmf_AviApi_GetModifierOwnerId(index_, &modifier), 0u);
    EXPECT_EQ(qmf_AviApi_GetIndexOptionHighBits(index_, &option), 0u);
    EXPECT_EQ(qmf_AviApi_GetIndexFlagLow(index_, &flagLow), 0u);
    EXPECT_EQ(modifier, kOwner);
    // Only the top five bits are compared, as the managed categories sit there; the lower bits of
    // the word are not checked.
    EXPECT_EQ(option & 0xF8000000u, kFlags);
    EXPECT_EQ(flagLow, 0u);
}

TEST_F(AviRegistrar, EveryRegistrationStampsTheIndexAndItsNewFoldersWithTheCameraClockInUtc) {
    const int64_t t = 1589371200;  // 2020-05-13 12:00:00 UTC
    AviClockAt clock(t, 60);
    // The camera clock is local and 60 minutes ahead, so 3600 seconds come off to get the UTC
    // value that should be stamped.
    const uint32_t want = avi_clock_local_since_1972(t) - 3600;
    ASSERT_EQ(still(at(2020, 5, 1, 10, 0), 60), 0u);
    uint32_t stamped = 0, folderCreated = 0;
    EXPECT_EQ(qmf_AviApi_GetIndexModificationTime(index_, &stamped), 0u);
    EXPECT_GE(stamped, want);
    // The two seconds leave room for the clock to tick during the registration. Below, the
    // folder's stamp may not be later than the header's, since both belong to one registration.
    EXPECT_LE(stamped, want + 2);
    const qmf_AviEntryId folder = folders(category(kQmfAviRcstStills))[0];
    EXPECT_EQ(qmf_AviApi_GetFolderCreationTime(index_, folder, &folderCreated), 0u);
    EXPECT_GE(folderCreated, want);
    EXPECT_LE(folderCreated, stamped);
}

TEST_F(AviRegistrar, AUserDataBlockTheIndexCannotKeepLeavesTheRegistrationAndItsExtensionEntry) {
    // The camera's callers hand a mark id's flag, value and address in the user data
    // block's place: the block is not read, so a length past the value reads nothing.
    const uint32_t markId = 100;
    qmf_AviRcstExt2 ext2{};
    ext2.value = 7;
    qmf_AviRcstExtras x{};
    x.userDataFlag = 1;
    // The length says 100 although the address leads to a 4-byte value, so a copy of the block
    // would run past markId.
    x.userDataLength = markId;
    x.userData = reinterpret_cast<const uint8_t*>(&markId);
    x.ext2Flag = 1;
    x.ext2 = &ext2;
    const qmf_AviRcstFileRecord f = file("100ABCDE/ABCD0001.JPG");
    ASSERT_EQ(qmf_AviRcstRegistrar_AddStill(reg_, &kContent, 60, at(2020, 5, 1, 10, 0), at(2020, 5, 1, 10, 0), nullptr,
                                            0, 4096, &f, &x),
              0u);
    const qmf_AviEntryId c = contents(folders(category(kQmfAviRcstStills))[0])[0];
    uint32_t extensions = 0;
    EXPECT_EQ(qmf_AviApi_GetExtensionEntryCount(index_, c, &extensions), 0u);
    EXPECT_EQ(extensions, 1u) << "the extension records after the user data are stored";
    // The index keeps no numbered data blocks: whatever the entry, block, length and bytes,
    // the answer is 17 and nothing is read (a null address with a length past any buffer).
    const uint8_t four[4] = {1, 2, 3, 4};
    // A missing index is the one row with another result; entry 0, a folder entry and a null
    // address all get the same state error as a real content.
    struct Row {
        qmf_AviIndex* index;
        qmf_AviEntryId entry;
        uint32_t block, length;
        const uint8_t* data;
        uint32_t want;
    } rows[] = {
        {index_, c, 1, 4, four, QMF_AVI_ERR_STATE},
        {index_, c, 2, 0, nullptr, QMF_AVI_ERR_STATE},
        {index_, c, 1, 0xFFFFFFFFu, nullptr, QMF_AVI_ERR_STATE},
        {index_, folders(category(kQmfAviRcstStills))[0], 1, 4, four, QMF_AVI_ERR_STATE},
        {index_, 0, 1, 4, four, QMF_AVI_ERR_STATE},
        {nullptr, c, 1, 4, four, QMF_AVI_ERR_NULL_OBJECT},
    };
    for (const Row& row : rows)
        EXPECT_EQ(qmf_AviApi_SetContentDataBlock(row.index, row.entry, row.block, row.length, row.data), row.want)
            << row.entry << " block " << row.block << " length " << row.length;
    EXPECT_EQ(contents(folders(category(kQmfAviRcstStills))[0]).size(), 1u) << "the index is as it was";
}

TEST_F(AviRegistrar, ANullContentOrNoIndexRegistersNothing) {
    const qmf_AviRcstFileRecord f = file("100ABCDE/ABCD0001.JPG");
    // A null content counts as nothing to do: the call succeeds, and not even the category is
    // created, as the two checks below show.
    EXPECT_EQ(qmf_AviRcstRegistrar_AddStill(reg_, nullptr, 0, 5, 5, nullptr, 0, 1, &f, nullptr), 0u);
    EXPECT_EQ(qmf_AviRcstRegistrar_AddMovie(reg_, nullptr, 0, 5, 5, 1, nullptr, 0, 1, &f, nullptr), 0u);
    EXPECT_EQ(category(kQmfAviRcstStills), 0u);
    EXPECT_EQ(category(kQmfAviRcstMovies), 0u);

    // Attaching null leaves the registrar without an index. Adding and deleting then fail, while
    // the counting calls succeed and report 0.
    ASSERT_EQ(qmf_AviRcstRegistrar_Attach(reg_, nullptr), 0u);
    uint32_t total = 9;
    EXPECT_EQ(qmf_AviRcstRegistrar_AddStill(reg_, &kContent, 0, 5, 5, nullptr, 0, 1, &f, nullptr), QMF_AVI_ERR_NOT_USABLE);
    EXPECT_EQ(qmf_AviRcstRegistrar_DeleteStill(reg_, 5), QMF_AVI_ERR_NOT_USABLE);
    EXPECT_EQ(qmf_AviRcstRegistrar_CountContents(reg_, kQmfAviRcstStills, &total), 0u);
    EXPECT_EQ(total, 0u);
    EXPECT_EQ(qmf_AviRcstRegistrar_GetMplsEntryCount(reg_, &total), 0u);
    EXPECT_EQ(total, 0u);
    EXPECT_EQ(qmf_AviRcstRegistrar_AddStill(nullptr, &kContent, 0, 5, 5, nullptr, 0, 1, &f, nullptr),
              QMF_AVI_ERR_NULL_OBJECT);
    EXPECT_EQ(qmf_AviRcstRegistrar_New(1, 0, nullptr), QMF_AVI_ERR_BAD_ARGUMENT);
    // Starts as a non-null value that is never followed, so the check below proves that a failed
    // New sets the output to null. Both of its first two allocations are made to fail in turn.
    qmf_AviRcstRegistrar* failed = reinterpret_cast<qmf_AviRcstRegistrar*>(&total);
    for (uint32_t n : {1u, 2u}) {
        qmf_avi_HostHeap_FailNth(n);
        EXPECT_EQ(qmf_AviRcstRegistrar_New(1, 0, &failed), QMF_AVI_ERR_NO_MEMORY) << n;
        EXPECT_EQ(failed, nullptr);
    }
    qmf_avi_HostHeap_FailNth(0);
}

TEST_F(AviRegistrar, AProfileIsStoredOnceAndProfilesPastTheCacheAreFoundInTheIndex) {
    uint8_t p[kQmfAviRcstProfileSize];
    profile(7, p);
    ASSERT_EQ(still(at(2021, 1, 1, 0, 0), 0, "100ABCDE/ABCD0001.JPG", p), 0u);
    ASSERT_EQ(still(at(2021, 1, 1, 1, 0), 0, "100ABCDE/ABCD0002.JPG", p), 0u);
    qmf_AviEntryId table = 0;
    uint16_t count = 0, number = 0;
    ASSERT_EQ(qmf_AviApi_GetRecordRegistry(index_, &table), 0u);
    EXPECT_EQ(qmf_AviApi_GetRecordRegistryItemCount(index_, table, &count), 0u);
    EXPECT_EQ(count, 1u);
    for (qmf_AviEntryId c : contents(folders(category(kQmfAviRcstStills))[0])) {
        // Numbers start at 1, because 0 stands for a content without a profile.
        EXPECT_EQ(qmf_AviApi_GetContentRecordNumber(index_, c, &number), 0u);
        EXPECT_EQ(number, 1u);
    }
    // The stored record holds the 96 bytes as its fields, big-endian: byte 40 begins middle[7].
    qmf_AviRegistryRecord record{};
    ASSERT_EQ(qmf_AviApi_GetRecordRegistryItemList(index_, table, 0, 1, &record), 0u);
    // The expected value is put together from the bytes of p, so it holds whatever byte order the
    // host used when profile() copied n.
    EXPECT_EQ(record.middle[7], (uint32_t(p[40]) << 24) | (uint32_t(p[41]) << 16) | (uint32_t(p[42]) << 8) | p[43]);
    EXPECT_EQ(record.tail[7] & 0xFF, 0x5Au);

    for (uint32_t n = 100; n < 356; ++n) {
        profile(n, p);
        ASSERT_EQ(qmf_AviRcstRegistrar_FindOrAddProfile(reg_, p, &number), 0u) << n;
        // The first profile holds number 1, so 100 becomes 2 and 355 becomes 257. These 256
        // additions take the table one past what the cache can hold.
        EXPECT_EQ(number, n - 98u);
    }
    EXPECT_EQ(qmf_AviApi_GetRecordRegistryItemCount(index_, table, &count), 0u);
    EXPECT_EQ(count, 257u);
    // Attached again, the cache holds the first 256: the 257th is read from the table.
    ASSERT_EQ(qmf_AviRcstRegistrar_Attach(reg_, index_), 0u);
    profile(355, p);
    // Must return the existing number 257. If the search stopped at the cache, the profile would
    // be stored a second time under a new number.
    EXPECT_EQ(qmf_AviRcstRegistrar_FindOrAddProfile(reg_, p, &number), 0u);
    EXPECT_EQ(number, 257u);
    profile(7, p);
    EXPECT_EQ(qmf_AviRcstRegistrar_FindOrAddProfile(reg_, p, &number), 0u);
    EXPECT_EQ(number, 1u);
    EXPECT_EQ(qmf_AviRcstRegistrar_FindOrAddProfile(reg_, nullptr, &number), 0u);
    EXPECT_EQ(number, 0u);
}

TEST_F(AviRegistrar, AFolderDayIsTheLocalDayOfItsFirstContentInUtc) {
    // start is local midnight expressed in UTC. In the first row 22:30 UTC is 23:30 local on the
    // 10th, and that day began at 23:00 UTC on the 9th. In the third, zone -120 makes 01:00 UTC
    // 23:00 on the 9th, a day that began at 02:00 UTC.
    struct Case {
        uint32_t time;
        int16_t zone, defaultZone, dayZone;
        uint32_t start;
    } cases[] = {
        {at(2022, 3, 10, 22, 30), 60, 0, 60, at(2022, 3, 9, 23, 0)},       // 23:30 local
        {at(2022, 3, 10, 23, 30), 60, 0, 60, at(2022, 3, 10, 23, 0)},      // 00:30 local
        {at(2022, 3, 10, 1, 0), -120, 0, -120, at(2022, 3, 9, 2, 0)},      // 23:00 local
        {at(2022, 3, 10, 23, 30), kQmfAviZoneDefault, 60, 60, at(2022, 3, 10, 23, 0)},
        {at(2022, 3, 10, 23, 30), kQmfAviZoneNone, kQmfAviZoneDefault, 0, at(2022, 3, 10, 0, 0)},
    };
    for (const Case& k : cases) {
        // Matters for the last two rows: kQmfAviZoneDefault takes the index's zone, here 60, while
        // kQmfAviZoneNone ends as zone 0.
        ASSERT_EQ(qmf_AviApi_SetDefaultTimeZone(index_, k.defaultZone), 0u);
        // The rows share almost the same time, so without the reset a still could join the
        // previous row's folder, and back() would not be a folder opened by this row.
        ASSERT_EQ(qmf_AviRcstRegistrar_ResetStillFolderState(reg_), 0u);
        ASSERT_EQ(still(k.time, k.zone), 0u);
        const qmf_AviEntryId folder = folders(category(kQmfAviRcstStills)).back();
        int16_t zone = 0;
        uint32_t start = 0, end = 0;
        ASSERT_EQ(qmf_AviRcstRegistrar_GetFolderDay(reg_, kQmfAviRcstStills, folder, &zone, &start, &end), 0u);
        EXPECT_EQ(zone, k.dayZone) << k.zone;
        EXPECT_EQ(start, k.start) << k.zone;
        EXPECT_EQ(end, k.start + 86400) << k.zone;
    }
    // The index's default zone is what a time corrected by "the default" moves by.
    uint32_t out = 7;
    ASSERT_EQ(qmf_AviApi_SetDefaultTimeZone(index_, -30), 0u);
    EXPECT_EQ(qmf_AviApi_ApplyTimeZone(index_, 3600, kQmfAviZoneDefault, &out), 0u);
    // The default of -30 minutes moves 3600 back by 1800 seconds.
    EXPECT_EQ(out, 1800u);
}

TEST_F(AviRegistrar, TheFileIteratorYieldsEachFileOfAContentAndTheOtherContentsWhole) {
    ASSERT_EQ(movie(at(2020, 1, 1, 9, 0), 3000, 500, "100ANV01/MAH00001.MP4"), 0u);
    ASSERT_EQ(movie(at(2020, 1, 1, 10, 0), 4000, 700, "100ANV01/MAH00002.MP4"), 0u);
    ASSERT_EQ(qmf_AviRcstRegistrar_ResetMovieFolderState(reg_), 0u);
    ASSERT_EQ(movie(at(2020, 1, 3, 10, 0), 100, 10, "101ANV01/MAH00003.MP4"), 0u);
    const std::vector<qmf_AviEntryId> day = contents(folders(category(kQmfAviRcstMovies))[0]);
    ASSERT_EQ(day.size(), 2u);
    // The first content takes two files of its own.
    qmf_AviMovieInfo a{1, 2, kQmfAviRcstMovies, {}}, b = a;
    std::memcpy(a.stringData, "100ANV01/MAH00011.MP4", 21);
    std::memcpy(b.stringData, "100ANV01/MAH00012.MP4", 21);
    qmf_AviEntryId fa = 0, fb = 0;
    ASSERT_EQ(qmf_AviApi_AppendMovieContentEntry(index_, day[0], 0, 3, 1, 1, 0, 100, 1000, 0, &a, kQmfAviNoUserCode, 1, &fa), 0u);
    ASSERT_EQ(qmf_AviApi_AppendMovieContentEntry(index_, day[0], 0, 3, 1, 1, 0, 400, 2000, 0, &b, kQmfAviNoUserCode, 1, &fb), 0u);
    // Creating a file entry does not by itself place it among the content's files; this links it.
    // The order of linking is the order in which the iterator returns the files.
    ASSERT_EQ(qmf_AviApi_AppendSubContentEntry(index_, day[0], fa), 0u);
    ASSERT_EQ(qmf_AviApi_AppendSubContentEntry(index_, day[0], fb), 0u);

    uint32_t total = 0;
    // Counts files rather than contents: two for the first movie and one for each of the other
    // two. NextContentFile takes no kind, so the walk below depends on state the registrar keeps;
    // this call for movies comes before it.
    ASSERT_EQ(qmf_AviRcstRegistrar_CountContents(reg_, kQmfAviRcstMovies, &total), 0u);
    EXPECT_EQ(total, 4u);
    struct Seen {
        qmf_AviEntryId entry;
        std::string path;
        uint32_t sizeLow, multi;
    };
    std::vector<Seen> seen;
    for (;;) {
        uint32_t more = 0, time = 0, hi = 0, lo = 0, multi = 0;
        qmf_AviEntryId e = 0;
        char path[22] = {};
        ASSERT_EQ(qmf_AviRcstRegistrar_NextContentFile(reg_, &more, &e, path, &time, &hi, &lo, &multi), 0u);
        // The end is reported by more being 0 with a successful result, not by an error code.
        if (!more) break;
        seen.push_back({e, path, lo, multi});
    }
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].entry, fa);
    EXPECT_EQ(seen[0].path, "100ANV01/MAH00011.MP4");
    EXPECT_EQ(seen[0].sizeLow, 100u);
    EXPECT_EQ(seen[1].entry, fb);
    // multi is 1 for an entry that is one file of a content and 0 for a content returned whole.
    // The entry is then the file's id or the content's id accordingly.
    EXPECT_EQ(seen[1].multi, 1u);
    EXPECT_EQ(seen[2].entry, day[1]);
    EXPECT_EQ(seen[2].multi, 0u);
    EXPECT_EQ(seen[2].sizeLow, 700u);
    EXPECT_EQ(seen[3].path, "101ANV01/MAH00003.MP4");

    qmf_AviEntryId content = 0;
    uint32_t files = 0;
    char path[22] = {};
    EXPECT_EQ(qmf_AviRcstRegistrar_GetContentOfFile(reg_, fb, &content, &files), 0u);
    EXPECT_EQ(content, day[0]);
    EXPECT_EQ(files, 2u);
    EXPECT_EQ(qmf_AviRcstRegistrar_GetFilePath(reg_, day[0], 1, path), 0u);
    EXPECT_STREQ(path, "100ANV01/MAH00012.MP4");
    EXPECT_EQ(qmf_AviRcstRegistrar_CountContents(reg_, 3, &total), QMF_AVI_ERR_BAD_ARGUMENT);

    // Deleting one file of the two: the content keeps the rest, the header is not stamped.
    ASSERT_EQ(qmf_AviApi_SetModifierOwnerId(index_, 5), 0u);
    ASSERT_EQ(qmf_AviRcstRegistrar_DeleteMovie(reg_, fa), 0u);
    uint32_t hi = 0, lo = 0, duration = 0;
    uint16_t modifier = 0;
    EXPECT_EQ(qmf_AviApi_GetContentDuration(index_, day[0], &hi, &lo), 0u);
    EXPECT_EQ(qmf_AviApi_GetContentWord32(index_, day[0], &duration), 0u);
    EXPECT_EQ(qmf_AviApi_GetModifierOwnerId(index_, &modifier), 0u);
    // The deleted file's share comes off the content's own totals: 2^32 + 500 less 100 bytes, and
    // a duration of 3000 less 1000. The totals are not rebuilt from the remaining file, whose low
    // word alone would lose the 2^32.
    EXPECT_EQ(qmf_avi_Make64(lo, hi), (uint64_t(1) << 32) + 400u);
    EXPECT_EQ(duration, 2000u);
    EXPECT_EQ(modifier, 5u);
    // The last file takes its content along; the folder keeps the other content.
    ASSERT_EQ(qmf_AviRcstRegistrar_DeleteMovie(reg_, fb), 0u);
    EXPECT_EQ(shape(kQmfAviRcstMovies), (std::vector<size_t>{1, 1}));
    EXPECT_EQ(qmf_AviApi_GetModifierOwnerId(index_, &modifier), 0u);
    // Unlike the deletion of one file among several, removing a whole content stamps the header
    // again, so the 5 set above is replaced.
    EXPECT_EQ(modifier, kOwner);
    // The folder's last content takes the folder along.
    ASSERT_EQ(qmf_AviRcstRegistrar_DeleteMovie(reg_, contents(folders(category(kQmfAviRcstMovies))[1])[0]), 0u);
    EXPECT_EQ(shape(kQmfAviRcstMovies), (std::vector<size_t>{1}));
}

TEST_F(AviRegistrar, ClipsKeepPlayOrderAcrossDateFoldersAndAnotherDaySplitsAFolder) {
    const uint32_t day1 = at(2023, 7, 1, 12, 0), day2 = at(2023, 7, 2, 12, 0);
    ASSERT_EQ(clip(1, 0, 1, day1), 0u);
    ASSERT_EQ(clip(0, 1, 2, day1 + 60), 0u);
    ASSERT_EQ(clip(0, 2, 3, day1 + 120), 0u);
    EXPECT_EQ(shape(kQmfAviRcstAvchd), (std::vector<size_t>{3}));
    const std::vector<qmf_AviEntryId> first = contents(folders(category(kQmfAviRcstAvchd))[0], true);
    // The play-list file took id 1.
    EXPECT_EQ(serial(first[0]), 2u);
    EXPECT_EQ(serial(first[2]), 4u);

    // A clip of another day between the first and second splits the folder in three; its id
    // follows the first's, and the counter goes back to the id it handed out.
    ASSERT_EQ(clip(0, 1, 2, day2), 0u);
    EXPECT_EQ(shape(kQmfAviRcstAvchd), (std::vector<size_t>{1, 1, 2}));
    const std::vector<qmf_AviEntryId> f = folders(category(kQmfAviRcstAvchd));
    const qmf_AviEntryId inserted = contents(f[1], true)[0];
    EXPECT_EQ(contents(f[0], true)[0], first[0]);
    // The clips behind the split move to the third folder and keep their entry ids, so ids read
    // before the insertion are still good.
    EXPECT_EQ(contents(f[2], true), (std::vector<qmf_AviEntryId>{first[1], first[2]}));
    EXPECT_EQ(serial(inserted), 2u);
    uint32_t h = 0, l = 0;
    EXPECT_EQ(qmf_AviApi_GetNextContentSerial(index_, &h, &l), 0u);
    EXPECT_EQ(qmf_avi_Make64(l, h), 5u);

    // The play-list file references its clips in play order.
    uint32_t count = 0, duration = 0, time = 0;
    qmf_AviEntryId mpls = 0, ref = 0;
    qmf_AviRcstMplsInfo info{};
    ASSERT_EQ(qmf_AviRcstRegistrar_GetMplsEntryCount(reg_, &count), 0u);
    ASSERT_EQ(count, 1u);
    ASSERT_EQ(qmf_AviRcstRegistrar_GetMplsEntry(reg_, 0, &mpls, &info), 0u);
    EXPECT_EQ(info.clipCount, 4u);
    EXPECT_EQ(info.duration, 5000u);
    EXPECT_EQ(qmf_AviRcstRegistrar_GetReferencedEntry(reg_, mpls, 1, &ref), 0u);
    // Play order is held by the play list's references, so the inserted clip is reference 1
    // although it lies in another folder than its neighbours.
    EXPECT_EQ(ref, inserted);
    EXPECT_EQ(qmf_AviRcstRegistrar_GetClipInfo(reg_, mpls, 1, &duration, &time), 0u);
    EXPECT_EQ(duration, 1000u);
    EXPECT_EQ(time, day2);

    // Deleting the lone clip of a folder takes the folder; the play list keeps the others.
    ASSERT_EQ(qmf_AviRcstRegistrar_DeleteMplsClip(reg_, mpls, 4000, 1), 0u);
    // The folders on both sides are of the same day but are not joined again once the one between
    // them is gone.
    EXPECT_EQ(shape(kQmfAviRcstAvchd), (std::vector<size_t>{1, 2}));
    ASSERT_EQ(qmf_AviRcstRegistrar_GetMplsEntry(reg_, 0, &mpls, &info), 0u);
    EXPECT_EQ(info.clipCount, 3u);
    EXPECT_EQ(info.duration, 4000u);
}

TEST_F(AviRegistrar, AClipThatWasItsPlayListsOnlyReferenceTakesThePlayListAlong) {
    ASSERT_EQ(clip(1, 0, 1, at(2023, 7, 1, 12, 0)), 0u);
    qmf_AviEntryId mpls = 0;
    qmf_AviRcstMplsInfo info{};
    ASSERT_EQ(qmf_AviRcstRegistrar_GetMplsEntry(reg_, 0, &mpls, &info), 0u);
    // With its last reference gone the play list entry is removed too, so mpls must not be used
    // after this call.
    ASSERT_EQ(qmf_AviRcstRegistrar_DeleteMplsClip(reg_, mpls, 0, 0), 0u);
    uint32_t count = 9;
    EXPECT_EQ(qmf_AviRcstRegistrar_GetMplsEntryCount(reg_, &count), 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(shape(kQmfAviRcstAvchd), (std::vector<size_t>{}));
}

TEST_F(AviRegistrar, DeletingAStillTakesWhatHangsOnItAndAnEmptiedCollection) {
    ASSERT_EQ(still(at(2020, 5, 1, 10, 0), 0, "100ABCDE/ABCD0001.JPG"), 0u);
    ASSERT_EQ(still(at(2020, 5, 1, 11, 0), 0, "100ABCDE/ABCD0002.JPG"), 0u);
    const std::vector<qmf_AviEntryId> c = contents(folders(category(kQmfAviRcstStills))[0]);
    qmf_AviEntryId registry = 0, set = 0, shared = 0, mark = 0, ext = 0;
    ASSERT_EQ(qmf_AviApi_CreateCollectionRegistry(index_, 1, &registry), 0u);
    ASSERT_EQ(qmf_AviApi_CreateCollectionEntry(index_, registry, 1, kQmfAviNoUserCode, 1, &set), 0u);
    ASSERT_EQ(qmf_AviApi_CreateCollectionEntry(index_, registry, 1, kQmfAviNoUserCode, 1, &shared), 0u);
    // set holds only the first still and shared holds both, so deleting the first empties one
    // collection and leaves the other with a member.
    ASSERT_EQ(qmf_AviApi_AppendCollectionMemberEntry(index_, set, 1, c[0]), 0u);
    ASSERT_EQ(qmf_AviApi_AppendCollectionMemberEntry(index_, shared, 1, c[0]), 0u);
    ASSERT_EQ(qmf_AviApi_AppendCollectionMemberEntry(index_, shared, 1, c[1]), 0u);
    ASSERT_EQ(qmf_AviApi_CreateBookmarkEntry(index_, c[0], 1, 10, kQmfAviNoUserCode, 1, &mark), 0u);
    ASSERT_EQ(qmf_AviApi_CreateExtensionEntry(index_, c[0], 1, kQmfAviNoUserCode, 1, &ext), 0u);
    // The second still refers to the first, so the deletion must also clean up a reference held by
    // an entry that stays.
    ASSERT_EQ(qmf_AviApi_AppendReferenceEntry(index_, c[1], c[0]), 0u);

    ASSERT_EQ(qmf_AviRcstRegistrar_DeleteStill(reg_, c[0]), 0u);
    EXPECT_EQ(contents(folders(category(kQmfAviRcstStills))[0]), (std::vector<qmf_AviEntryId>{c[1]}));
    uint32_t n = 9;
    EXPECT_EQ(qmf_AviApi_GetCollectionRegistryCount(index_, registry, &n), 0u);
    // The emptied collection has left the registry and the shared one remains with its single
    // member. A collection left at zero members would still be counted here.
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(qmf_AviApi_GetCollectionMemberEntryCount(index_, shared, &n), 0u);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(qmf_AviApi_GetReferenceDstEntryCount(index_, c[1], &n), 0u);
    EXPECT_EQ(n, 0u);

    ASSERT_EQ(qmf_AviRcstRegistrar_DeleteStill(reg_, c[1]), 0u);
    EXPECT_EQ(folders(category(kQmfAviRcstStills)).size(), 0u);
    // Removal stops below the category: the last still takes its date folder along, but the
    // category entry stays although it is empty.
    EXPECT_NE(category(kQmfAviRcstStills), 0u);
}

}  // namespace registrar_test
