// The still-camera AV-index API through its public operations: creation and its refusals,
// the result conversions, the medium status and status file, and a card made by mkfs.fat
// with stills and movies: the load that registers them, the counts, date and content lists
// the playback side pages through, the look-ups, a registration with its flush cycle and a
// removal, checked on the image with mtools and fsck.fat.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "avindex/acsr/tests/acsr_mgr_case.h"
#include "avindex/dscapi/avi_dsc_acsr.h"
#include "avindex/dscapi/avi_dsc_api.h"
#include "avindex/lib/avi_host_port.h"
#include "avindex/sdk/avi_sdk.h"
#include "avindex/port/avi_dsc_mon.h"
#include "fs/fsys/fsys.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "mpr/utils/mon_lib.h"

namespace dsc_api_test {

using Api = avi_DscApi;

// The medium's register built from its folders (the media manager's control object).
DscInitParam Param(const char* prefix, uint32_t deviceType = 3) {
    DscInitParam p{};
    p.scanMedium = 1;
    std::snprintf(p.prefix, sizeof p.prefix, "%s", prefix);
    p.separator = '\\';
    p.deviceType = deviceType;
    p.maxContCount = 40000;
    p.mainTvSystem = 0;
    const uint8_t flags[5] = {1, 0, 1, 1, 1};
    std::memcpy(p.contentFlags, flags, 5);
    return p;
}

MPR::ContentTime Ltm(uint16_t y, uint8_t mo, uint8_t d, uint8_t h = 0, uint8_t mi = 0, uint8_t s = 0) {
    return MPR::ContentTime{0, y, mo, d, h, mi, s};
}

TEST(DscApiObjects, InitRefusesMissingAndOutOfRangeParameters) {
    {
        Api api;
        EXPECT_EQ(api.Init(nullptr), Api::ER_BADARG);
        EXPECT_EQ(api.GetImpl(), nullptr);
        EXPECT_EQ(api.DiskLoad(), Api::ER_INTERNAL);
    }
    {
        Api api;
        DscInitParam p = Param("A:");
        p.maxFavCount = 7;
        EXPECT_EQ(api.Init(&p), Api::ER_INTERNAL);
        ASSERT_NE(api.GetImpl(), nullptr);  // kept, failed
        EXPECT_EQ(api.DiskLoad(), Api::ER_INTERNAL);
        uint32_t count = 5;
        EXPECT_EQ(api.GetContentsCountByType(0x1F, &count), Api::ER_INTERNAL);
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(api.GetFormatTime(), 0u);
    }
    {
        Api api;
        DscInitParam p = Param("A:", 4);
        EXPECT_EQ(api.Init(&p), Api::ER_BADARG);
    }
    {
        Api api;
        DscInitParam p = Param("A:");
        p.mainTvSystem = 2;
        EXPECT_EQ(api.Init(&p), Api::ER_BADARG);
    }
    Api api;
    DscInitParam p = Param("A:");
    ASSERT_EQ(api.Init(&p), Api::ER_OK);
    EXPECT_EQ(api.Init(&p), Api::ER_INTERNAL);  // once
    EXPECT_EQ(api.GetAviState(), 0u);
    EXPECT_EQ(api.GetFormatTime(), 7u);  // the card's default
    EXPECT_EQ(Api::InitAviAcsrMgr(), Api::ER_OK);
    EXPECT_EQ(Api::InitAviAcsrMgr(), Api::ER_OK);
    // Nothing loaded: the queries are refused, the inhibits carry the "no index" flag.
    uint32_t inh[10] = {};
    ASSERT_EQ(api.GetInhInfo(0, inh), Api::ER_OK);
    EXPECT_EQ(inh[0] & 0x1u, 0x1u);
    EXPECT_EQ(inh[3], 0x8001001Fu);
    EXPECT_EQ(inh[9], 0x8001001Fu);
    EXPECT_EQ(api.GetInhInfo(0, nullptr), Api::ER_BADARG);
    uint32_t count = 0;
    EXPECT_EQ(api.GetContentsCountByType(0x1F, &count), Api::ER_ILLEGAL_SEQUENCE);
    EXPECT_EQ(api.GetContentsCountByType(0x1F, nullptr), Api::ER_BADARG);
    uint8_t done = 0;
    EXPECT_EQ(api.FlushAVIndexFile(nullptr), Api::ER_BADARG);
    EXPECT_EQ(api.FlushAVIndexFile(&done), Api::ER_OK);
    EXPECT_EQ(done, 1u);
    EXPECT_EQ(api.UnloadForFormat(2), Api::ER_INTERNAL);
    EXPECT_EQ(api.SetAvcHdTvSystem(2), Api::ER_BADARG);
    EXPECT_EQ(api.SetAvcHdTvSystem(1), Api::ER_OK);
}

TEST(DscApiObjects, ComponentErrorsConvertByTable) {
    struct Row {
        uint32_t kind, code, result;
    };
    const Row rows[] = {
        {0, 0, Api::ER_OK},
        {0, 0x609, Api::ER_CANNOT_CREATE},
        {0, 0x202, Api::ER_BADARG},
        {0, 0x604, Api::ER_AVI_FORMAT},
        {0, 0x60A, Api::ER_AVI_SAME_NAME_EXIST},
        {0, 0x2005, Api::ER_NO_MEDIUM},
        {0, 0x1234, Api::ER_INTERNAL},
        {1, 0x208, Api::ER_INTERNAL},
        {1, 0x202, Api::ER_BADARG},
        {2, 0x2019, Api::ER_ILLEGAL_SEQUENCE},
        {2, 0x208, Api::ER_INTERNAL},
        {3, 0, Api::ER_INTERNAL},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(avi_DscAcsr::ConvertErrCd(r.kind, r.code), r.result) << r.kind << " " << std::hex << r.code;
    }
    EXPECT_STREQ(Api::ResultName(Api::ER_AVI_FORMAT), "ER_AVI_FORMAT");
    EXPECT_STREQ(Api::ResultName(0x12345), "UNKNOWN");
}

// A recording in a profile that is none of this camera's modes is refused before anything
// is started and counts nothing; a record cut short or missing is refused. (The profiles the
// camera records in start on a card's index: DscAvcHdCard.)
TEST(DscApiObjects, AnAvcHdRecordingInAProfileOfNoModeIsRefusedAndCountsNothing) {
    Api api;
    DscInitParam p = Param("A:");
    ASSERT_EQ(api.Init(&p), Api::ER_OK);
    const struct {
        const char* what;
        DscAvcHdRecInfo info;
        uint32_t result;
    } rows[] = {
        {"720 lines", {0, 1, 1280, 720, 1, 21, 1, 2, 1, 0}, Api::ER_BADARG},
        {"XP", {0, 1, 1920, 1080, 0, 20, 1, 2, 1, 0}, Api::ER_BADARG},
        {"HQ+", {0, 1, 1920, 1080, 0, 19, 1, 2, 1, 0}, Api::ER_BADARG},
        {"TV system 2", {2, 1, 1920, 1080, 0, 21, 1, 2, 1, 0}, Api::ER_BADARG},
        {"codec 2", {0, 2, 1920, 1080, 0, 21, 1, 2, 1, 0}, Api::ER_BADARG},
        {"audio 4", {0, 1, 1920, 1080, 0, 21, 4, 2, 1, 0}, Api::ER_INTERNAL},
        {"three channels", {0, 1, 1920, 1080, 0, 21, 1, 3, 1, 0}, Api::ER_INTERNAL},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(api.RecStartAvcHdContent(&r.info, sizeof r.info), r.result) << r.what;
        EXPECT_EQ(api.GetImpl()->GetAvcHdRecCount(), 0u) << r.what;
    }
    const DscAvcHdRecInfo good{1, 1, 1920, 1080, 1, 21, 1, 2, 1, 1};
    EXPECT_EQ(api.RecStartAvcHdContent(&good, sizeof good - 4), Api::ER_BADARG) << "a record cut short";
    EXPECT_EQ(api.RecStartAvcHdContent(nullptr, sizeof good), Api::ER_BADARG);
    EXPECT_EQ(api.GetImpl()->GetAvcHdRecCount(), 0u);

    Api failed;
    p.maxFavCount = 7;
    EXPECT_EQ(failed.Init(&p), Api::ER_INTERNAL);
    EXPECT_EQ(failed.RecStartAvcHdContent(&good, sizeof good), Api::ER_INTERNAL);
    EXPECT_EQ(failed.GetImpl()->GetAvcHdRecCount(), 0u);
}

// An implementation whose Init failed refuses the changing operations with their failure
// epilogue and reports its AV state, without a medium status to lean on.
TEST(DscApiObjects, AFailedInitStillReportsItsStateAndRefusesAChangeIntoTheRescueState) {
    Api api;
    DscInitParam p = Param("A:");
    p.maxFavCount = 7;
    ASSERT_EQ(api.Init(&p), Api::ER_INTERNAL);
    EXPECT_EQ(api.GetAviState(), 0u);
    MPR::DCFContentRegistryInfo still{640, 480};
    MPR::Avi_ContentTimeInfo times{Ltm(2026, 12, 15), Ltm(2026, 12, 15)};
    uint32_t id = 0;
    EXPECT_EQ(api.RegisterDCFContent(&still, "vx:/DCIM/100TEST0/DSC00001.JPG", &times, &id), Api::ER_INTERNAL);
    EXPECT_EQ(api.GetAviState(), 3u);
    uint32_t results[1] = {9};
    EXPECT_EQ(api.RemoveRegisteredContents(1, &id, results), Api::ER_INTERNAL);
    EXPECT_EQ(api.GetAviState(), 3u);
}

// The time estimates of the internal flash: its format time before a load and the AVCHD
// contents' removal time per content; an API without an implementation answers neither.
TEST(DscApiObjects, TheInternalFlashsRepairEstimatesAreItsOwn) {
    Api api;
    DscInitParam p = Param("A:", 5);
    ASSERT_EQ(api.Init(&p), Api::ER_OK);
    uint32_t time = 99;
    ASSERT_EQ(api.GetFormatRescueTime(&time), Api::ER_OK);
    EXPECT_EQ(time, 2u);
    ASSERT_EQ(api.GetAvcHdRemoveTime(&time), Api::ER_OK);
    EXPECT_EQ(time, 100u);
    EXPECT_EQ(api.GetAvcHdRemoveTime(nullptr), Api::ER_BADARG);
    Api card;
    p = Param("A:");
    ASSERT_EQ(card.Init(&p), Api::ER_OK);
    ASSERT_EQ(card.GetAvcHdRemoveTime(&time), Api::ER_OK);
    EXPECT_EQ(time, 150u);
    Api none;
    EXPECT_EQ(none.GetFormatRescueTime(&time), Api::ER_INTERNAL);
    EXPECT_EQ(none.FormatRescue(), Api::ER_INTERNAL);
}

// The repair's AVCHD figures of an initialised API come from the accessor's medium
// information: no AVCHD contents or play-list contents recorded there, and an index whose
// size is not full takes more.
TEST(DscApiObjects, TheRepairsAvcHdCountsAndTheRoomForMoreComeFromTheMediumInformation) {
    Api api;
    DscInitParam p = Param("A:");
    ASSERT_EQ(api.Init(&p), Api::ER_OK);
    uint32_t contents = 9, playlistContents = 9;
    ASSERT_EQ(api.GetAvcHdContentCountForRepair(&contents, &playlistContents), Api::ER_OK);
    EXPECT_EQ(contents, 0u);
    EXPECT_EQ(playlistContents, 0u);
    uint8_t more = 9;
    ASSERT_EQ(api.IsContinueInconsistencyRegister(&more), Api::ER_OK);
    EXPECT_EQ(more, 1u);
    EXPECT_EQ(api.GetAvcHdContentCountForRepair(nullptr, &playlistContents), Api::ER_BADARG);
    EXPECT_EQ(api.IsContinueInconsistencyRegister(nullptr), Api::ER_BADARG);
    Api failed;
    p.maxFavCount = 7;
    ASSERT_EQ(failed.Init(&p), Api::ER_INTERNAL);
    EXPECT_EQ(failed.GetAvcHdContentCountForRepair(&contents, &playlistContents), Api::ER_INTERNAL);
    EXPECT_EQ(failed.IsContinueInconsistencyRegister(&more), Api::ER_INTERNAL);
}

TEST(DscApiObjects, DatesPathsAndInhibits) {
    uint32_t s = 99;
    ASSERT_EQ(AviDscConv::LtmToSeconds(Ltm(1972, 1, 1), &s), 0u);
    EXPECT_EQ(s, 0u);
    ASSERT_EQ(AviDscConv::LtmToSeconds(Ltm(2026, 12, 17, 9, 30, 5), &s), 0u);
    MPR::ContentTime back{};
    AviDscConv::SecondsToLtm(s, &back);
    EXPECT_EQ(back.year, 2026);
    EXPECT_EQ(back.month, 12);
    EXPECT_EQ(back.day, 17);
    EXPECT_EQ(back.hour, 9);
    EXPECT_EQ(back.minute, 30);
    EXPECT_EQ(back.second, 5);
    ASSERT_EQ(AviDscConv::LtmToSeconds(Ltm(2008, 2, 29, 23, 59, 59), &s), 0u);
    AviDscConv::SecondsToLtm(s + 1, &back);
    EXPECT_EQ(back.month, 3);
    EXPECT_EQ(back.day, 1);
    EXPECT_EQ(AviDscConv::LtmToSeconds(Ltm(2009, 2, 29), &s), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(AviDscConv::LtmToSeconds(Ltm(1971, 12, 31), &s), INT_ERCD_INVALID_PARAM);

    EXPECT_EQ(AviDscConv::DcfNumberFromPath("vx:/DCIM/101VXDCF/DSC00001.JPG"), 1010001u);
    EXPECT_EQ(AviDscConv::DcfNumberFromPath("vx:/MP_ROOT/101ANV01/MAH00001.MP4"), 1010001u);
    EXPECT_EQ(AviDscConv::DcfNumberFromPath("A:\\DCIM\\100TEST0\\DSC09999.JPG"), 1009999u);
    EXPECT_EQ(AviDscConv::DcfNumberFromPath("/DCIM/ABCDEFGH/DSC00001.JPG"), 0u);
    EXPECT_EQ(AviDscConv::DcfNumberFromPath("X/DSC00001.JPG"), 0u);
    EXPECT_EQ(AviDscConv::DcfNumberFromPath(nullptr), 0u);

    AviStatus st;
    st.Init();
    EXPECT_EQ(st.SetDeviceType(4), 1u);
    st.SetManagedFlags(1, 0, 1, 1, 1);
    st.SetAviState(1);
    uint32_t q[8] = {3990, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) st.IncRecCount(2);
    EXPECT_EQ(st.GetRecInh(2, q) & 0x10000u, 0u);
    st.IncRecCount(2);
    EXPECT_EQ(st.GetRecInh(2, q) & 0x10000u, 0x10000u);
    q[2] = 10000;
    EXPECT_EQ(st.GetPlayInh(0, q), 0x1u);
    q[2] = 5;
    st.SetAviState(8);
    EXPECT_EQ(st.GetPlayInh(0, q), 0u);
    EXPECT_EQ(st.GetDeleteInh(0, q), 0x10u);
    EXPECT_EQ(st.GetPlayInh(1, q) & 0x8001001Fu, 0x8001001Fu);  // M2PS is not managed
    st.SetAviStateByKind(2, 2);
    EXPECT_EQ(st.GetAviState(), 4u);
    st.SetAviStateByKind(2, 7);
    EXPECT_EQ(st.GetAviState(), 4u);
    EXPECT_EQ(st.GetSubState(), 0u);
    st.SetSubState(5);
    EXPECT_EQ(st.GetSubState(), 5u);
    EXPECT_EQ(st.GetAviState(), 4u);
    st.ClearAviState();
    EXPECT_EQ(st.GetSubState(), 0u);
    EXPECT_EQ(st.GetAviState(), 0u);

    AviNormalBackup b;
    b.Load();
    EXPECT_EQ(b.GetOwnerId(), 0x623u);
    EXPECT_EQ(b.GetFormatTime(3), 7u);
    EXPECT_EQ(b.GetFormatTime(5), 2u);
    EXPECT_EQ(b.GetFormatTime(4), 3u);
    EXPECT_EQ(b.GetFormatRescueTime(3), 15u);
    EXPECT_EQ(b.GetConsistParam1(3), 5150u);
    uint32_t y = 0, m = 0, d = 0;
    EXPECT_EQ(b.GetRefDate(&y, &m, nullptr), 1u);
    EXPECT_EQ(b.GetRefDate(&y, &m, &d), 0u);
    EXPECT_EQ(y * 10000 + m * 100 + d, 20081201u);
}

// ---- a card ---------------------------------------------------------------------------------------

// A file with the boxes an MP4 movie of this camera begins with, its sample description
// naming the codec; `codec` empty gives a file that is no movie.
std::vector<uint8_t> Mp4(const char* codec) {
    std::vector<uint8_t> f;
    auto box = [&](const char* type, const std::vector<uint8_t>& body) {
        uint32_t n = static_cast<uint32_t>(body.size() + 8);
        std::vector<uint8_t> b = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
        b.insert(b.end(), type, type + 4);
        b.insert(b.end(), body.begin(), body.end());
        return b;
    };
    std::vector<uint8_t> ftyp = box("ftyp", {'m', 'p', '4', '2', 0, 0, 0, 0, 'm', 'p', '4', '2'});
    if (codec[0] == 0) return ftyp;
    std::vector<uint8_t> entry = box(codec, std::vector<uint8_t>(78, 0));
    std::vector<uint8_t> stsdBody = {0, 0, 0, 0, 0, 0, 0, 1};
    stsdBody.insert(stsdBody.end(), entry.begin(), entry.end());
    std::vector<uint8_t> stbl = box("stbl", box("stsd", stsdBody));
    std::vector<uint8_t> moov = box("moov", box("trak", box("mdia", box("minf", stbl))));
    f = ftyp;
    std::vector<uint8_t> mdat = box("mdat", std::vector<uint8_t>(4096, 0x11));
    f.insert(f.end(), mdat.begin(), mdat.end());
    f.insert(f.end(), moov.begin(), moov.end());
    return f;
}

class DscApiCard : public ::testing::Test {
protected:
    void SetUp() override {
        FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mdir", "mcopy");
        fsystest::machine("dsc-api");
        m_image = fsystest::fat_image("vx.img", 32, 40);
        fsystest::insert(sim::CardKind::Vx, "vx.img");
        fsystest::init_fsys();
        m_letter = fsystest::mount("/dev/vx");
        ASSERT_NE(m_letter, 0);
    }
    void TearDown() override {
        if (m_letter != 0) Fsys_Unmount(m_letter, 0);
    }
    std::string P(const std::string& rest) const { return std::string(1, m_letter) + ":" + rest; }
    void Put(const std::string& path, const std::vector<uint8_t>& data) {
        ASSERT_EQ(fsystest::write_file(P(path), data), 0) << path;
    }
    void Folders() {
        for (const char* f : {"/DCIM", "/DCIM/100TEST0", "/DCIM/101TEST0", "/DCIM/MISC", "/MP_ROOT",
                              "/MP_ROOT/100ANV01"}) {
            ASSERT_GE(Fsys_Mkdir(P(f).c_str()), 0) << f;
        }
    }
    // The card's folders with one still and one movie, loaded by the API.
    void LoadStillAndMovie(avi_DscApi* api) {
        Folders();
        Put("/DCIM/100TEST0/DSC00001.JPG", fsystest::pattern(3000, 1));
        Put("/MP_ROOT/100ANV01/MAH00002.MP4", Mp4("avc1"));
        DscInitParam p = Param("/dev/vx");
        ASSERT_EQ(api->Init(&p), avi_DscApi::ER_OK);
        ASSERT_EQ(api->DiskLoad(), avi_DscApi::ER_OK);
    }
    void Unmount() {
        ASSERT_EQ(Fsys_Unmount(m_letter, 0), 0);
        m_letter = 0;
    }
    std::string Tool(const std::string& command) {
        std::string out;
        int rc = fsystest::run(fsystest::mtools(m_image) + command, &out);
        EXPECT_EQ(rc, 0) << command << "\n" << out;
        return out;
    }
    std::vector<uint8_t> CardFile(const std::string& path) {
        std::string host = m_image + ".out";
        Tool("mcopy -n -o x:" + path + " " + host);
        std::vector<uint8_t> bytes = fsystest::host_file(host);
        std::remove(host.c_str());
        return bytes;
    }
    static uint32_t Word(const std::vector<uint8_t>& b, size_t i) {
        return b[i] | b[i + 1] << 8 | b[i + 2] << 16 | static_cast<uint32_t>(b[i + 3]) << 24;
    }
    std::vector<uint32_t> Ids(Api& api, uint32_t grp, uint32_t folder, uint32_t typeCombi, uint32_t start = 0,
                              uint32_t max = 100) {
        std::vector<uint32_t> ids(max + 1, 0);
        uint32_t count = 0;
        EXPECT_EQ(api.GetContentsCountAndId(grp, folder, typeCombi, 0, 0, start, max, &count, ids.data()), 0u);
        ids.resize(count);
        return ids;
    }

    std::string m_image;
    char m_letter = 0;
};

// The file interface's search on the mounted card: a pattern finds its entry, and one that
// matches nothing (an empty folder, a missing name) ends at once as the host folders' search
// does, with no entry to take for a file.
TEST_F(DscApiCard, TheFileInterfacesSearchOnTheCardEndsAtOnceWhenNothingMatches) {
    Folders();
    CS_AviFindInfo* info = new CS_AviFindInfo{};
    for (const char* pattern : {"/DCIM/100TEST0/*.JPG", "/DCIM/100TEST0/DSC*", "/MP_ROOT/100ANV01/*.MP4",
                                "/DCIM/100TEST0/DSC00001.JPG"}) {
        SCOPED_TRACE(pattern);
        EXPECT_EQ(CS_AviFileIf::FindFirst(P(pattern).c_str(), info), INT_ERCD_NO_MORE_FILES);
    }
    Put("/DCIM/100TEST0/DSC00001.JPG", std::vector<uint8_t>(300, 7));
    for (const char* pattern : {"/DCIM/100TEST0/*.JPG", "/DCIM/100TEST0/DSC00001.JPG"}) {
        SCOPED_TRACE(pattern);
        ASSERT_EQ(CS_AviFileIf::FindFirst(P(pattern).c_str(), info), 0u);
        EXPECT_STREQ(info->name, "DSC00001.JPG");
        EXPECT_EQ(info->kind, CS_AVI_ENTRY_FILE);
        EXPECT_EQ(info->size, 300u);
        EXPECT_EQ(CS_AviFileIf::FindNext(info), INT_ERCD_NO_MORE_FILES);
    }
    EXPECT_EQ(CS_AviFileIf::FindFirst(P("/DCIM/100TEST0/*.MP4").c_str(), info), INT_ERCD_NO_MORE_FILES);
    delete info;
}

TEST_F(DscApiCard, ALoadRegistersTheCardsStillsAndMoviesAndTheListsPage) {
    Folders();
    Put("/DCIM/100TEST0/DSC00001.JPG", fsystest::pattern(3000, 1));
    Put("/DCIM/100TEST0/DSC00002.JPG", fsystest::pattern(3000, 2));
    Put("/DCIM/100TEST0/DSC00040.JPG", fsystest::pattern(3000, 3));
    Put("/DCIM/101TEST0/DSC00007.JPG", fsystest::pattern(3000, 4));
    Put("/DCIM/100TEST0/NOTES.TXT", fsystest::pattern(10, 5));    // not a picture
    Put("/DCIM/MISC/DSC00003.JPG", fsystest::pattern(100, 6));    // not a DCF folder
    Put("/MP_ROOT/100ANV01/MAH00005.MP4", Mp4("avc1"));
    Put("/MP_ROOT/100ANV01/MAQ00006.MP4", Mp4("mp4v"));
    Put("/MP_ROOT/100ANV01/MAH00008.MP4", Mp4(""));  // cut short: no movie box

    Api api;
    DscInitParam p = Param("/dev/vx");
    ASSERT_EQ(api.Init(&p), Api::ER_OK);
    EXPECT_EQ(api.FlashLoad(), Api::ER_FAILED);  // no flash information: from the files
    ASSERT_EQ(api.DiskLoad(), Api::ER_OK);
    EXPECT_EQ(api.GetAviState(), 1u);
    EXPECT_EQ(api.DiskLoad(), Api::ER_OK);  // in use already: nothing read again

    struct CountRow {
        uint32_t typeCombi, count;
    };
    for (const CountRow& r : {CountRow{0x01, 4}, CountRow{0x08, 1}, CountRow{0x04, 1}, CountRow{0x0C, 2},
                              CountRow{0x1F, 6}, CountRow{0x10, 0}, CountRow{0, 0}}) {
        uint32_t n = 99;
        EXPECT_EQ(api.GetContentsCountByType(r.typeCombi, &n), Api::ER_OK);
        EXPECT_EQ(n, r.count) << std::hex << r.typeCombi;
    }
    // All files were written today: one date.
    uint32_t dates[8] = {}, nDates = 0;
    ASSERT_EQ(api.GetDateCountAndId(0x0C, 0, 0, 0, 0, 8, &nDates, dates), Api::ER_OK);
    ASSERT_EQ(nDates, 1u);
    EXPECT_GE(dates[0], 20000101u);
    uint32_t n = 0;
    EXPECT_EQ(api.GetDateCount(0x1F, 0, 0, 0, 0, &n), Api::ER_OK);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(api.GetDateCount(0x1F, 0, 0, 19800101, 19801231, &n), Api::ER_OK);
    EXPECT_EQ(n, 0u);

    // The movies of the date, and their DCF numbers and types.
    std::vector<uint32_t> movies = Ids(api, 0, dates[0], 0x0C);
    ASSERT_EQ(movies.size(), 2u);
    MPR::DcfNumberInfo numbers[3] = {};
    const uint32_t asked[3] = {movies[0], 777, movies[1]};
    ASSERT_EQ(api.GetDcfNumberFromContentId(3, asked, numbers), Api::ER_OK);
    EXPECT_EQ(numbers[1].type, 0u);
    EXPECT_EQ(numbers[1].dcfNumber, 0xFFFFFFFFu);
    std::vector<uint32_t> got = {numbers[0].dcfNumber, numbers[2].dcfNumber};
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<uint32_t>{1000005, 1000006}));
    uint32_t id = 0;
    ASSERT_EQ(api.GetContentIdFromDcfNumber(0x08, 1000005, &id), Api::ER_OK);
    MPR::DscContentAttrib attr[2] = {};
    const uint32_t one[2] = {id, 999};
    EXPECT_EQ(api.GetContentsAttributeList(2, one, attr), Api::ER_BADARG);  // the second is unknown
    EXPECT_EQ(attr[0].dcfNumberInfo.type, 0x08u);
    EXPECT_EQ(attr[0].dcfNumberInfo.dcfNumber, 1000005u);
    EXPECT_EQ(attr[0].contentCreationTime.year * 10000u + attr[0].contentCreationTime.month * 100u +
                  attr[0].contentCreationTime.day,
              dates[0]);
    EXPECT_EQ(attr[1].dcfNumberInfo.dcfNumber, 0u);  // left cleared
    EXPECT_EQ(api.GetContentIdFromDcfNumber(0x01, 1000005, &id), Api::ER_BADARG);  // only a movie there

    // Folders and their bitmaps.
    EXPECT_EQ(Ids(api, 1, 100, 0x01).size(), 3u);
    EXPECT_EQ(Ids(api, 1, 101, 0x01).size(), 1u);
    uint32_t bitmap[2] = {0xFFFFFFFF, 0xFFFFFFFF};
    ASSERT_EQ(api.GetContentExistBitmap(0x01, 100, 2, bitmap), Api::ER_OK);
    EXPECT_EQ(bitmap[0], 0x00000006u);
    EXPECT_EQ(bitmap[1], 0x00000100u);
    ASSERT_EQ(api.GetContentExistBitmap(0x01, 100, 1, bitmap), Api::ER_OK);
    EXPECT_EQ(bitmap[0], 0x00000006u);
    AviDscFolderAttrib folder{};
    EXPECT_EQ(api.GetFolderAttribute(1, 100, &folder), Api::ER_BADARG);
    ASSERT_EQ(api.GetFolderAttribute(0, dates[0], &folder), Api::ER_OK);
    EXPECT_EQ(folder.folderTime.year * 10000u + folder.folderTime.month * 100u + folder.folderTime.day, dates[0]);

    // Paging from the cache: start 4 of 6 gives 2; past the end none.
    std::vector<uint32_t> all = Ids(api, 0, dates[0], 0x1F);
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(Ids(api, 0, dates[0], 0x1F, 4, 10), (std::vector<uint32_t>{all[4], all[5]}));
    EXPECT_TRUE(Ids(api, 0, dates[0], 0x1F, 6, 10).empty());
    EXPECT_TRUE(Ids(api, 0, dates[0], 0x1F, 0, 0).empty());
    EXPECT_EQ(api.GetContentsCount(0, dates[0], 0x1F, 0, 0, &n), Api::ER_OK);
    EXPECT_EQ(n, 6u);
    EXPECT_EQ(api.GetContentsCount(0, dates[0], 0, 0, 0, &n), Api::ER_INTERNAL);
    EXPECT_EQ(api.GetContentsCount(2, 1, 0x1F, 0, 0, &n), Api::ER_INTERNAL);  // a scanned medium keeps no user groups

    // The status file: made at the load, status 0.
    Unmount();
    std::vector<uint8_t> stat = CardFile("/AVF_INFO/STAT0000.BIN");
    ASSERT_EQ(stat.size(), 20u);
    EXPECT_EQ(Word(stat, 0), 0x00010000u);
    EXPECT_EQ(Word(stat, 4), 0u);
    EXPECT_EQ(Word(stat, 16), Word(stat, 0) + Word(stat, 4) + Word(stat, 8) + Word(stat, 12));
    EXPECT_NE(Tool("mattrib x:/AVF_INFO/STAT0000.BIN").find("H"), std::string::npos);
    EXPECT_EQ(fsystest::fsck(m_image, false), 0);
}

TEST_F(DscApiCard, ARegistrationOpensTheUpdateThatTheFlushClosesAndARemovalTakesItOut) {
    Folders();
    Put("/DCIM/100TEST0/DSC00001.JPG", fsystest::pattern(3000, 1));
    Api api;
    DscInitParam p = Param("/dev/vx");
    ASSERT_EQ(api.Init(&p), Api::ER_OK);
    ASSERT_EQ(api.DiskLoad(), Api::ER_OK);

    Put("/MP_ROOT/100ANV01/MAH00002.MP4", Mp4("avc1"));
    MPR::MP4ContentRegistryInfo info{0, 2, 2, 5, 1, 1, 10000};
    MPR::Avi_ContentTimeInfo times{Ltm(2026, 12, 15, 10, 30, 0), Ltm(2026, 12, 15, 10, 30, 10)};
    uint32_t id = 0;
    ASSERT_EQ(api.RegisterMP4Content(&info, "vx:/MP_ROOT/100ANV01/MAH00002.MP4", &times, &id), Api::ER_OK);
    EXPECT_EQ(id, 2u);
    uint32_t n = 0;
    ASSERT_EQ(api.GetContentsCountByType(0x08, &n), Api::ER_OK);
    EXPECT_EQ(n, 1u);
    uint32_t dates[4] = {}, nDates = 0;
    ASSERT_EQ(api.GetDateCountAndId(0x08, 0, 0, 0, 0, 4, &nDates, dates), Api::ER_OK);
    ASSERT_EQ(nDates, 1u);
    EXPECT_EQ(dates[0], 20261215u);

    // A second registration of the same name replaces the first.
    uint32_t again = 0;
    ASSERT_EQ(api.RegisterMP4Content(&info, "vx:/MP_ROOT/100ANV01/MAH00002.MP4", &times, &again), Api::ER_OK);
    EXPECT_NE(again, id);
    ASSERT_EQ(api.GetContentsCountByType(0x08, &n), Api::ER_OK);
    EXPECT_EQ(n, 1u);

    // Status 1 on the card until the flush, which takes six steps.
    Unmount();
    EXPECT_EQ(Word(CardFile("/AVF_INFO/STAT0000.BIN"), 4), 1u);
    m_letter = fsystest::mount("/dev/vx");
    ASSERT_EQ(m_letter, api.GetImpl()->GetRoot()[0]);
    int steps = 0;
    uint8_t done = 0;
    while (done == 0 && steps < 10) {
        ASSERT_EQ(api.FlushAVIndexFile(&done), Api::ER_OK) << steps;
        ++steps;
    }
    EXPECT_EQ(steps, 6);
    EXPECT_EQ(api.GetAviState(), 1u);
    ASSERT_EQ(api.FlushAVIndexFile(&done), Api::ER_OK);  // nothing open: done at once
    EXPECT_EQ(done, 1u);

    // A removal; then a registration of a file that is not there fails into the rescue state.
    // A result word names the burst-shot group a removal emptied: none here, also for the id
    // that fails the call.
    uint32_t results[2] = {9, 9};
    const uint32_t gone[2] = {again, 4242};
    EXPECT_EQ(api.RemoveRegisteredContents(2, gone, results), Api::ER_BADARG);
    EXPECT_EQ(results[0], 0u);
    EXPECT_EQ(results[1], 0u);
    ASSERT_EQ(api.GetAviState(), 3u);  // a failed change: the index is not trusted
    EXPECT_EQ(api.GetContentsCountByType(0x08, &n), Api::ER_OK);
    EXPECT_EQ(n, 0u);
    api.UnloadForUnmount();
    EXPECT_EQ(api.GetAviState(), 0u);
    ASSERT_EQ(api.DiskLoad(), Api::ER_OK);
    MPR::DCFContentRegistryInfo still{4912, 3264};
    EXPECT_EQ(api.RegisterDCFContent(&still, "vx:/DCIM/100TEST0/DSC00009.JPG", &times, &id), Api::ER_BADARG);
    EXPECT_EQ(api.GetAviState(), 3u);
    EXPECT_EQ(api.RegisterDCFContent(nullptr, "vx:/DCIM/100TEST0/DSC00009.JPG", &times, &id), Api::ER_BADARG);

    // The private index was written by the flush; the card stays sound.
    Unmount();
    std::string listing = Tool("mdir -a x:/AVF_INFO");
    EXPECT_NE(listing.find("PRV00001"), std::string::npos) << listing;
    EXPECT_EQ(CardFile("/AVF_INFO/PRV00001.BIN").size(), 736512u);
    EXPECT_EQ(fsystest::fsck(m_image, false), 0);
}

// Movies another device changed since the card's index file was written (one deleted, one
// added): the next load tells that they differ from the index, and keeps telling it until the
// added one is registered and the deleted one removed, as the MP4 repair does.
TEST_F(DscApiCard, MoviesChangedSinceTheIndexFileDifferFromItUntilTheyAreRegisteredAndRemoved) {
    Folders();
    Put("/MP_ROOT/100ANV01/MAH00001.MP4", Mp4("avc1"));
    Put("/MP_ROOT/100ANV01/MAH00002.MP4", Mp4("avc1"));
    Api api;
    DscInitParam p = Param("/dev/vx");
    ASSERT_EQ(api.Init(&p), Api::ER_OK);
    EXPECT_FALSE(api.MoviesDifferFromIndexFile()) << "no medium";
    ASSERT_EQ(api.DiskLoad(), Api::ER_OK);
    EXPECT_FALSE(api.MoviesDifferFromIndexFile()) << "no index file to differ from";
    // The index file written with both movies.
    MPR::MP4ContentRegistryInfo info{0, 2, 2, 5, 1, 1, 10000};
    MPR::Avi_ContentTimeInfo times{Ltm(2026, 12, 15, 10, 30, 0), Ltm(2026, 12, 15, 10, 30, 10)};
    uint32_t id = 0;
    ASSERT_EQ(api.RegisterMP4Content(&info, "vx:/MP_ROOT/100ANV01/MAH00002.MP4", &times, &id), Api::ER_OK);
    uint8_t done = 0;
    for (int steps = 0; done == 0 && steps < 10; ++steps) ASSERT_EQ(api.FlushAVIndexFile(&done), Api::ER_OK);
    ASSERT_EQ(done, 1u);
    api.UnloadForUnmount();
    ASSERT_EQ(api.DiskLoad(), Api::ER_OK);
    EXPECT_FALSE(api.MoviesDifferFromIndexFile()) << "the card as its index holds it";

    // Another device's change while the card was out.
    api.UnloadForUnmount();
    ASSERT_EQ(Fsys_Remove(P("/MP_ROOT/100ANV01/MAH00002.MP4").c_str()), 0);
    Put("/MP_ROOT/100ANV01/MAH00003.MP4", Mp4("avc1"));
    ASSERT_EQ(api.DiskLoad(), Api::ER_OK);
    EXPECT_TRUE(api.MoviesDifferFromIndexFile());
    ASSERT_EQ(api.RegisterMP4Content(&info, "vx:/MP_ROOT/100ANV01/MAH00003.MP4", &times, &id), Api::ER_OK);
    EXPECT_TRUE(api.MoviesDifferFromIndexFile()) << "the deleted one is still held";
    uint32_t gone = 0, results[1] = {};
    ASSERT_EQ(api.GetContentIdFromDcfNumber(0x08, 1000002, &gone), Api::ER_OK);
    ASSERT_EQ(api.RemoveRegisteredContents(1, &gone, results), Api::ER_OK);
    EXPECT_FALSE(api.MoviesDifferFromIndexFile());
    api.UnloadForUnmount();
    EXPECT_FALSE(api.MoviesDifferFromIndexFile()) << "the medium gone";
}

// A format preparation refused for its mode still drops a flush under way: the next flush
// starts its cycle again from the first step.
TEST_F(DscApiCard, AnUnknownFormatModeIsRefusedAndDropsTheFlushUnderWay) {
    Folders();
    Api api;
    DscInitParam p = Param("/dev/vx");
    ASSERT_EQ(api.Init(&p), Api::ER_OK);
    ASSERT_EQ(api.DiskLoad(), Api::ER_OK);
    Put("/MP_ROOT/100ANV01/MAH00002.MP4", Mp4("avc1"));
    MPR::MP4ContentRegistryInfo info{0, 2, 2, 5, 1, 1, 10000};
    MPR::Avi_ContentTimeInfo times{Ltm(2026, 12, 15, 10, 30, 0), Ltm(2026, 12, 15, 10, 30, 10)};
    uint32_t id = 0;
    ASSERT_EQ(api.RegisterMP4Content(&info, "vx:/MP_ROOT/100ANV01/MAH00002.MP4", &times, &id), Api::ER_OK);
    uint8_t done = 0;
    ASSERT_EQ(api.FlushAVIndexFile(&done), Api::ER_OK);
    ASSERT_EQ(api.FlushAVIndexFile(&done), Api::ER_OK);
    uint32_t status = 9, flush = 9;
    ASSERT_EQ(api.GetImpl()->GetStatus(&status, &flush), Api::ER_OK);
    ASSERT_EQ(flush, 2u);
    EXPECT_EQ(api.UnloadForFormat(2), Api::ER_INTERNAL);
    ASSERT_EQ(api.GetImpl()->GetStatus(&status, &flush), Api::ER_OK);
    EXPECT_EQ(flush, 0u);
    EXPECT_EQ(status, 1u) << "the update is still open";
    int steps = 0;
    done = 0;
    while (done == 0 && steps < 10) {
        ASSERT_EQ(api.FlushAVIndexFile(&done), Api::ER_OK) << steps;
        ++steps;
    }
    EXPECT_EQ(steps, 6);
    ASSERT_EQ(api.GetImpl()->GetStatus(&status, &flush), Api::ER_OK);
    EXPECT_EQ(status, 0u);
}

// The repair the media manager runs on an index a failed change left to be rescued: the
// estimate by the AV state, the rescue inside the bracket that builds the register anew from
// the card's files with the status file at 0, and the medium in use again; in a state that
// asks for no rescue nothing changes.
TEST_F(DscApiCard, ARescueInsideTheRepairBracketBuildsTheRegisterAnewFromTheCard) {
    Folders();
    Put("/DCIM/100TEST0/DSC00001.JPG", fsystest::pattern(3000, 1));
    Api api;
    DscInitParam p = Param("/dev/vx");
    ASSERT_EQ(api.Init(&p), Api::ER_OK);
    uint32_t time = 99;
    ASSERT_EQ(api.GetFormatRescueTime(&time), Api::ER_OK);
    EXPECT_EQ(time, 7u) << "nothing loaded: the format's time";
    ASSERT_EQ(api.DiskLoad(), Api::ER_OK);
    ASSERT_EQ(api.GetFormatRescueTime(&time), Api::ER_OK);
    EXPECT_EQ(time, 0u) << "in use: nothing to rescue";
    EXPECT_EQ(api.FormatRescue(), Api::ER_OK);
    EXPECT_EQ(api.GetAviState(), 1u);

    // A still written, and its registration failing on a missing file: the rescue state.
    Put("/DCIM/100TEST0/DSC00002.JPG", fsystest::pattern(3000, 2));
    MPR::DCFContentRegistryInfo still{640, 480};
    MPR::Avi_ContentTimeInfo times{Ltm(2026, 12, 15), Ltm(2026, 12, 15)};
    uint32_t id = 0;
    EXPECT_EQ(api.RegisterDCFContent(&still, "vx:/DCIM/100TEST0/DSC00009.JPG", &times, &id), Api::ER_BADARG);
    ASSERT_EQ(api.GetAviState(), 3u);
    EXPECT_EQ(api.EndRepair(), Api::ER_ILLEGAL_SEQUENCE) << "no repair begun";
    ASSERT_EQ(api.BeginRepair(0), Api::ER_OK);
    EXPECT_EQ(api.BeginRepair(0), Api::ER_ILLEGAL_SEQUENCE) << "one at a time";
    ASSERT_EQ(api.GetFormatRescueTime(&time), Api::ER_OK);
    EXPECT_EQ(time, 15u) << "the card's rescue time";
    ASSERT_EQ(api.FormatRescue(), Api::ER_OK);
    EXPECT_EQ(api.GetAviState(), 1u);
    ASSERT_EQ(api.EndRepair(), Api::ER_OK);
    uint32_t n = 0;
    ASSERT_EQ(api.GetContentsCountByType(0x01, &n), Api::ER_OK);
    EXPECT_EQ(n, 2u) << "both stills of the card";
    EXPECT_EQ(api.GetContentIdFromDcfNumber(0x01, 1000002, &id), Api::ER_OK);
    uint8_t done = 0;
    ASSERT_EQ(api.FlushAVIndexFile(&done), Api::ER_OK);
    EXPECT_EQ(done, 1u) << "the status file is back at 0: nothing open";
    EXPECT_EQ(api.GetFormatRescueTime(nullptr), Api::ER_BADARG);
    EXPECT_EQ(api.BeginRepair(4), Api::ER_BADARG);
}


// A flash load puts the medium in use again only while its register is still held: an
// unmount, a detach or a cleared flash information leave nothing to load from (an unmount's
// mark also clears the flash caches the load would read), so the flash load refuses with the
// medium unloaded, and the media manager's disk load that follows brings the card back.
TEST_F(DscApiCard, AFlashLoadAfterTheMediumWentRefusesAndTheDiskLoadBringsTheCardBack) {
    Api api;
    ASSERT_NO_FATAL_FAILURE(LoadStillAndMovie(&api));
    struct GoRow {
        const char* name;
        uint32_t (Api::*go)();
        uint32_t flashResult;
        uint32_t flashState;
    };
    const GoRow rows[] = {
        {"still held", nullptr, Api::ER_OK, 1},
        {"NotifyUnmount", &Api::NotifyUnmount, Api::ER_FAILED, 0},
        {"UnloadForUnmount", &Api::UnloadForUnmount, Api::ER_FAILED, 0},
        {"Detach", &Api::Detach, Api::ER_FAILED, 0},
        {"NotifyClearFlashInfo", &Api::NotifyClearFlashInfo, Api::ER_FAILED, 0},
    };
    for (const GoRow& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.go != nullptr) {
            ASSERT_EQ((api.*row.go)(), Api::ER_OK);
            ASSERT_EQ(api.GetAviState(), 0u);
        }
        EXPECT_EQ(api.FlashLoad(), row.flashResult);
        EXPECT_EQ(api.GetAviState(), row.flashState);
        uint32_t n = 99;
        const uint32_t query = row.flashResult == Api::ER_OK ? Api::ER_OK : Api::ER_ILLEGAL_SEQUENCE;
        EXPECT_EQ(api.GetContentsCountByType(0x1F, &n), query) << "the register is queried only while in use";
        ASSERT_EQ(api.DiskLoad(), Api::ER_OK);
        EXPECT_EQ(api.GetAviState(), 1u);
        ASSERT_EQ(api.GetContentsCountByType(0x1F, &n), Api::ER_OK);
        EXPECT_EQ(n, 2u) << "the card's still and movie";
    }
}
// The content limit is on the contents the register holds: stills registered and removed in
// turn do not use it up, and a registration past it is refused.
TEST_F(DscApiCard, TheContentLimitCountsTheContentsHeldNotThoseRegisteredBefore) {
    Folders();
    Api api;
    DscInitParam p = Param("/dev/vx");
    p.maxContCount = 2;
    ASSERT_EQ(api.Init(&p), Api::ER_OK);
    ASSERT_EQ(api.DiskLoad(), Api::ER_OK);
    MPR::DCFContentRegistryInfo still{640, 480};
    MPR::Avi_ContentTimeInfo times{Ltm(2026, 12, 15, 9), Ltm(2026, 12, 15, 9)};
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        const std::string path = "/DCIM/100TEST0/DSC0000" + std::to_string(k) + ".JPG";
        Put(path, fsystest::pattern(500, k));
        uint32_t id = 0, result = 9;
        ASSERT_EQ(api.RegisterDCFContent(&still, ("vx:" + path).c_str(), &times, &id), Api::ER_OK);
        ASSERT_EQ(api.RemoveRegisteredContents(1, &id, &result), Api::ER_OK);
    }
    uint32_t ids[3] = {};
    for (int k = 6; k <= 8; ++k) Put("/DCIM/100TEST0/DSC0000" + std::to_string(k) + ".JPG", fsystest::pattern(500, k));
    EXPECT_EQ(api.RegisterDCFContent(&still, "vx:/DCIM/100TEST0/DSC00006.JPG", &times, &ids[0]), Api::ER_OK);
    EXPECT_EQ(api.RegisterDCFContent(&still, "vx:/DCIM/100TEST0/DSC00007.JPG", &times, &ids[1]), Api::ER_OK);
    EXPECT_EQ(api.GetAviState(), 1u);
    EXPECT_EQ(api.RegisterDCFContent(&still, "vx:/DCIM/100TEST0/DSC00008.JPG", &times, &ids[2]), Api::ER_INTERNAL);
    uint32_t n = 0;
    ASSERT_EQ(api.GetContentsCountByType(0x1F, &n), Api::ER_OK);
    EXPECT_EQ(n, 2u);
}

// A registration names a file: a folder's path, the medium's root or an empty path is no
// file of the medium, refused as a missing one is, and the register is left as it was.
TEST_F(DscApiCard, ARegistrationOfAFolderOrOfNoPathIsRefusedAsAMissingFile) {
    Folders();
    Put("/DCIM/100TEST0/DSC00001.JPG", fsystest::pattern(3000, 1));
    Api api;
    DscInitParam p = Param("/dev/vx");
    ASSERT_EQ(api.Init(&p), Api::ER_OK);
    ASSERT_EQ(api.DiskLoad(), Api::ER_OK);
    MPR::DCFContentRegistryInfo still{640, 480};
    MPR::MP4ContentRegistryInfo movie{0, 2, 2, 5, 1, 1, 10000};
    MPR::Avi_ContentTimeInfo times{Ltm(2026, 12, 15), Ltm(2026, 12, 15)};
    for (const char* path : {"vx:/DCIM/100TEST0", "vx:/MP_ROOT/100ANV01", "vx:/", "vx:", ""}) {
        SCOPED_TRACE(path);
        ASSERT_EQ(api.UnloadForUnmount(), Api::ER_OK);
        ASSERT_EQ(api.DiskLoad(), Api::ER_OK);
        uint32_t id = 0;
        EXPECT_EQ(api.RegisterDCFContent(&still, path, &times, &id), Api::ER_BADARG);
        EXPECT_EQ(api.RegisterImportDCFContent(&still, path, &times, &id), Api::ER_BADARG);
        EXPECT_EQ(api.RegisterMP4Content(&movie, path, &times, &id), Api::ER_BADARG);
        uint32_t n = 0;
        ASSERT_EQ(api.GetContentsCountByType(0x1F, &n), Api::ER_OK);
        EXPECT_EQ(n, 1u);
    }
}

// A movie file whose box claims a length past the largest file offset is no movie of this
// camera: the load passes it over and registers the others.
TEST_F(DscApiCard, AMovieWhoseBoxRunsPastTheLargestOffsetIsPassedOverAtTheLoad) {
    Folders();
    std::vector<uint8_t> bad = Mp4("");
    const uint8_t huge[16] = {0, 0, 0, 1, 'f', 'r', 'e', 'e', 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0};
    bad.insert(bad.end(), huge, huge + sizeof huge);
    bad.resize(bad.size() + 64, 0);
    Put("/MP_ROOT/100ANV01/MAH00001.MP4", bad);
    Put("/MP_ROOT/100ANV01/MAH00002.MP4", Mp4("avc1"));
    Api api;
    DscInitParam p = Param("/dev/vx");
    ASSERT_EQ(api.Init(&p), Api::ER_OK);
    ASSERT_EQ(api.DiskLoad(), Api::ER_OK);
    uint32_t n = 0;
    ASSERT_EQ(api.GetContentsCountByType(0x0C, &n), Api::ER_OK);
    EXPECT_EQ(n, 1u);
    uint32_t id = 0;
    EXPECT_EQ(api.GetContentIdFromDcfNumber(0x0C, 1000001, &id), Api::ER_BADARG);
    EXPECT_EQ(api.GetContentIdFromDcfNumber(0x0C, 1000002, &id), Api::ER_OK);
}

// A file whose time the clock could not have given is registered all the same: a time before
// 1972 counts from the count's first day, an impossible day keeps only its year and a moment
// past the count's last second is that second; the medium stays in use.
TEST_F(DscApiCard, AFileWithATimeOutsideTheCountIsRegisteredAtTheCountsEnds) {
    Folders();
    Api api;
    DscInitParam p = Param("/dev/vx");
    ASSERT_EQ(api.Init(&p), Api::ER_OK);
    ASSERT_EQ(api.DiskLoad(), Api::ER_OK);
    const struct {
        const char* name;
        MPR::ContentTime created;
        uint32_t date;
    } rows[] = {
        {"DSC00011.JPG", Ltm(1970, 6, 1, 12), 19720101},
        {"DSC00012.JPG", Ltm(1999, 2, 30, 12), 19990101},
        {"DSC00013.JPG", Ltm(2120, 1, 1), 21080207},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string path = std::string("/DCIM/100TEST0/") + r.name;
        Put(path, fsystest::pattern(500, 1));
        MPR::DCFContentRegistryInfo still{640, 480};
        MPR::Avi_ContentTimeInfo times{r.created, r.created};
        uint32_t id = 0;
        ASSERT_EQ(api.RegisterImportDCFContent(&still, ("vx:" + path).c_str(), &times, &id), Api::ER_OK);
        EXPECT_EQ(api.GetAviState(), 1u);
        MPR::DscContentAttrib attr{};
        ASSERT_EQ(api.GetContentsAttributeList(1, &id, &attr), Api::ER_OK);
        const MPR::ContentTime& t = attr.contentCreationTime;
        EXPECT_EQ(t.year * 10000u + t.month * 100u + t.day, r.date);
    }
    uint32_t dates[4] = {}, nDates = 0;
    ASSERT_EQ(api.GetDateCountAndId(0x01, 0, 0, 0, 0, 4, &nDates, dates), Api::ER_OK);
    EXPECT_EQ(std::vector<uint32_t>(dates, dates + nDates), (std::vector<uint32_t>{19720101, 19990101, 21080207}));
}

// A burst-shot group the loaded medium's private index holds no event record of is not
// found, and the look-up succeeds; the user group table stays empty through the load.
TEST_F(DscApiCard, ABurstGroupWithoutAnEventRecordIsNotFoundOnALoadedMedium) {
    Folders();
    Put("/DCIM/100TEST0/DSC00001.JPG", fsystest::pattern(3000, 1));
    Api api;
    DscInitParam p = Param("/dev/vx");
    p.maxFavCount = 2;
    ASSERT_EQ(api.Init(&p), Api::ER_OK);
    ASSERT_EQ(api.DiskLoad(), Api::ER_OK);
    uint32_t time = 9, entries[4] = {1, 2, 3, 4};
    uint8_t found = 1;
    ASSERT_EQ(api.GetImpl()->FindEventRecord(5, 4, &time, entries, &found), 0u);
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(time, 0u);
    EXPECT_EQ(entries[0] + entries[1] + entries[2], 0u);
    EXPECT_EQ(entries[3], 4u) << "the triple only";
    uint32_t groups = 9;
    ASSERT_EQ(api.GetImpl()->GetUsrGrpTbl()->GetGroupCount(0, &groups), 0u);
    EXPECT_EQ(groups, 0u);
}

TEST_F(DscApiCard, TheStatusFileKeepsItsSumAndRefusesWhatItCannotHold) {
    Folders();
    Api api;
    DscInitParam p = Param("/dev/vx");
    ASSERT_EQ(api.Init(&p), Api::ER_OK);
    ASSERT_EQ(api.DiskLoad(), Api::ER_OK);
    AviStatusFileAcsr file;
    file.SetFilePath(std::string(1, m_letter).append(":").c_str(), "AVF_INFO", '\\');
    ASSERT_EQ(file.CreateStatusFile(1, 1 << 20, 100, 200), 0u);
    EXPECT_EQ(file.SetStatus(4, 1 << 20, 1, 1), INT_ERCD_INTERNAL);
    uint32_t status = 9;
    file.GetStatus(&status);
    EXPECT_EQ(status, 1u);
    // A medium with no room and no file: the medium is full, nothing is written and the copy
    // stays; a status change there would go unseen by the next load, so it is refused too.
    ASSERT_EQ(file.DeleteStatusFile(), 0u);
    EXPECT_EQ(file.CreateStatusFile(2, 10, 5, 6), INT_ERCD_AVI_MEDIUM_FULL);
    bool exists = true;
    ASSERT_EQ(file.IsExistStatusFile(&exists), 0u);
    EXPECT_FALSE(exists);
    file.GetStatus(&status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(file.SetStatus(3, 19, 5, 6), INT_ERCD_AVI_MEDIUM_FULL);
    ASSERT_EQ(file.IsExistStatusFile(&exists), 0u);
    EXPECT_FALSE(exists);
    // Handled read-only, the copy alone changes, whatever the room.
    file.SetReadOnlyFlag(true);
    EXPECT_EQ(file.CreateStatusFile(2, 10, 5, 6), 0u);
    file.GetStatus(&status);
    EXPECT_EQ(status, 2u);
    file.SetReadOnlyFlag(false);
    ASSERT_EQ(file.CreateStatusFile(1, 1 << 20, 100, 200), 0u);
    Unmount();
    std::vector<uint8_t> stat = CardFile("/AVF_INFO/STAT0000.BIN");
    ASSERT_EQ(stat.size(), 20u);
    EXPECT_EQ(Word(stat, 0), 0x00010000u);
    EXPECT_EQ(Word(stat, 4), 1u);
    EXPECT_EQ(Word(stat, 8), 100u);
    EXPECT_EQ(Word(stat, 12), 200u);
    EXPECT_EQ(Word(stat, 16), 0x0001012Du);
    // A short file reads as holding nothing; a folder in its place is refused.
    Tool("mdel x:/AVF_INFO/STAT0000.BIN");
    std::string host = m_image + ".short";
    std::FILE* f = std::fopen(host.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite("0123456789AB", 1, 12, f);
    std::fclose(f);
    Tool("mcopy -o " + host + " x:/AVF_INFO/STAT0000.BIN");
    std::remove(host.c_str());
    m_letter = fsystest::mount("/dev/vx");
    file.SetFilePath(std::string(1, m_letter).append(":").c_str(), "AVF_INFO", '\\');
    bool hasData = true;
    ASSERT_EQ(file.ReadStatusFile(&hasData), 0u);
    EXPECT_FALSE(hasData);
    ASSERT_EQ(file.DeleteStatusFile(), 0u);
    ASSERT_GE(Fsys_Mkdir(P("/AVF_INFO/STAT0000.BIN").c_str()), 0);
    EXPECT_EQ(file.IsExistStatusFile(&exists), 0x60Au);
    EXPECT_FALSE(exists);
    file.SetReadOnlyFlag(true);
    EXPECT_EQ(file.DeleteStatusFile(), INT_ERCD_SEQUENCE);
}

// A medium handled read-only: a registration changes the index in memory, and its flush is
// refused by the index itself, without writing the card.
TEST_F(DscApiCard, AReadOnlyMediumKeepsARegistrationInMemoryAndRefusesItsFlush) {
    Folders();
    Put("/MP_ROOT/100ANV01/MAH00001.MP4", Mp4("avc1"));
    Api api;
    DscInitParam p = Param("/dev/vx");
    ASSERT_EQ(api.Init(&p), Api::ER_OK);
    ASSERT_EQ(api.DiskLoad(), Api::ER_OK);  // writable: the index is made
    Put("/MP_ROOT/100ANV01/MAH00002.MP4", Mp4("avc1"));
    ASSERT_EQ(api.UnloadForUnmount(), Api::ER_OK);
    Unmount();  // everything on the card
    m_letter = fsystest::mount("/dev/vx");
    const std::vector<uint8_t> before = fsystest::host_file(m_image);
    api.SetAviReadOnlyFlag(true);
    ASSERT_EQ(api.DiskLoad(), Api::ER_OK);
    MPR::MP4ContentRegistryInfo info{0, 2, 2, 5, 1, 1, 10000};
    MPR::Avi_ContentTimeInfo times{Ltm(2026, 12, 15, 10, 30, 0), Ltm(2026, 12, 15, 10, 30, 10)};
    uint32_t id = 0;
    ASSERT_EQ(api.RegisterMP4Content(&info, "vx:/MP_ROOT/100ANV01/MAH00002.MP4", &times, &id), Api::ER_OK);
    uint32_t n = 0;
    ASSERT_EQ(api.GetContentsCountByType(0x08, &n), Api::ER_OK);
    EXPECT_EQ(n, 2u);
    uint8_t done = 0;
    uint32_t flushed = Api::ER_OK;
    for (int i = 0; i < 10 && done == 0 && flushed == Api::ER_OK; ++i) flushed = api.FlushAVIndexFile(&done);
    EXPECT_EQ(flushed, Api::ER_ILLEGAL_SEQUENCE);
    EXPECT_EQ(done, 1u);
    EXPECT_TRUE(fsystest::host_file(m_image) == before) << "the card is not written";
}

// An API without its index (never initialised) is not ready: every operation of the AVCHD
// side answers ER_INTERNAL and hands nothing out; a missing output is refused first. (The
// consistency word's values on a card's index: DscAvcHdCard.)
TEST(DscApiObjects, TheAvcHdSideOfAnApiWithoutItsIndexIsNotReady) {
    Api api;
    uint32_t state = 9, n = 9, m = 9;
    uint8_t flag = 9, flag2 = 9, flag3 = 9;
    AviAvcHdMplsInfo* records = nullptr;
    AviAvcHdContentDetail detail{};
    uint32_t entry[3] = {9, 9, 9};
    const struct {
        const char* name;
        std::function<uint32_t()> call;
    } calls[] = {
        {"GetAvcHdState", [&] { return api.GetAvcHdState(&state); }},
        {"SetAvcHdState", [&] { return api.SetAvcHdState(1); }},
        {"BeginMplsFileInfoCheck", [&] { return api.BeginMplsFileInfoCheck(); }},
        {"EndMplsFileInfoCheck", [&] { return api.EndMplsFileInfoCheck(&flag); }},
        {"BeginAviMplsFileInfoLoadForCheck", [&] { return api.BeginAviMplsFileInfoLoadForCheck(&n); }},
        {"BeginRealMplsFileInfoLoadForCheck", [&] { return api.BeginRealMplsFileInfoLoadForCheck(1, &records); }},
        {"BeginAviContentInfoLoad", [&] { return api.BeginAviContentInfoLoad(2, &n); }},
        {"RunAviContentInfoLoad", [&] { return api.RunAviContentInfoLoad(10, &n); }},
        {"BeginRealMplsFileInfoLoad", [&] { return api.BeginRealMplsFileInfoLoad(1, &records); }},
        {"GetAviConsistencyTime", [&] { return api.GetAviConsistencyTime(2, &n); }},
        {"BeginRepair", [&] { return api.BeginRepair(2); }},
        {"EndRepair", [&] { return api.EndRepair(); }},
        {"GetInconsistencyMplsFileInfo", [&] { return api.GetInconsistencyMplsFileInfo(); }},
        {"BeginInconsistencyAviAvcHdContentInfoLoad", [&] { return api.BeginInconsistencyAviAvcHdContentInfoLoad(&n); }},
        {"BeginInconsistencyRealAvcHdContentInfoLoad", [&] { return api.BeginInconsistencyRealAvcHdContentInfoLoad(&n); }},
        {"GetNextInconsistencyRegAvcHdContentId", [&] { return api.GetNextInconsistencyRegAvcHdContentId(&n); }},
        {"RunInconsistencyRealAvcHdContentInfoLoad", [&] { return api.RunInconsistencyRealAvcHdContentInfoLoad(&detail); }},
        {"GetInconsistencyContentInfo", [&] { return api.GetInconsistencyContentInfo(2, &n, &m); }},
        {"BeginInconsistencyRegRemove", [&] { return api.BeginInconsistencyRegRemove(2, &n); }},
        {"RunInconsistencyRegRemove", [&] { return api.RunInconsistencyRegRemove(10, &n); }},
        {"BeginInconsistencyRegister", [&] { return api.BeginInconsistencyRegister(2, nullptr); }},
        {"IsContinueInconsistencyRegister", [&] { return api.IsContinueInconsistencyRegister(&flag); }},
        {"RunInconsistencyAvcHdRegister",
         [&] {
             return api.RunInconsistencyAvcHdRegister(1, nullptr, 0, 0, 0, &detail, 0, nullptr, 0, nullptr, nullptr,
                                                      0, nullptr, nullptr);
         }},
        {"EndInconsistencyRegister", [&] { return api.EndInconsistencyRegister(); }},
        {"GetAvcHdContentCountForRepair", [&] { return api.GetAvcHdContentCountForRepair(&n, &m); }},
        {"GetAvcHdRemoveTime", [&] { return api.GetAvcHdRemoveTime(&n); }},
        {"NotifyDeleteAvcHdContentForRepair", [&] { return api.NotifyDeleteAvcHdContentForRepair(); }},
        {"BeginDeleteAvcHdContentForRepair", [&] { return api.BeginDeleteAvcHdContentForRepair(); }},
        {"ExecDeleteAvcHdContentForRepair", [&] { return api.ExecDeleteAvcHdContentForRepair(10, &n); }},
        {"EndDeleteAvcHdContentForRepair", [&] { return api.EndDeleteAvcHdContentForRepair(); }},
        {"GetContentCount", [&] { return api.GetContentCount(2, 0, &n); }},
        {"GetDateContentCount", [&] { return api.GetDateContentCount(2, 1, &n); }},
        {"BeginSalvage", [&] { return api.BeginSalvage(); }},
        {"EndSalvage", [&] { return api.EndSalvage(); }},
        {"GetSalvageType", [&] { return api.GetSalvageType(2, &n, &flag, &flag2); }},
        {"SalvageRescue", [&] { return api.SalvageRescue(); }},
        {"GetRecoveryType", [&] { return api.GetRecoveryType(2, &n, &flag, &flag2); }},
        {"RecoveryRescue", [&] { return api.RecoveryRescue(); }},
        {"PrepareRegisterAvcHdContent", [&] { return api.PrepareRegisterAvcHdContent(nullptr, nullptr, 0, &flag, &flag2); }},
        {"GetAvcHdContentCountForSalvage", [&] { return api.GetAvcHdContentCountForSalvage(&n); }},
        {"CancelDeleteStartAvcHdContent", [&] { return api.CancelDeleteStartAvcHdContent(); }},
        {"PrepareDeleteAvcHdContent", [&] { return api.PrepareDeleteAvcHdContent(entry, &flag, &n, &flag3); }},
        {"GetAvcHdContentAttribute", [&] { return api.GetAvcHdContentAttribute(0, 1, 1, &n); }},
        {"DeleteStartAvcHdContent", [&] { return api.DeleteStartAvcHdContent(0, 1, 1); }},
        {"DeleteAvcHdContent", [&] { return api.DeleteAvcHdContent(0); }},
        {"NotifyFlashMountInfoUpdate", [&] { return api.NotifyFlashMountInfoUpdate(); }},
    };
    for (const auto& c : calls) {
        state = n = m = 9;
        flag = flag2 = flag3 = 9;
        EXPECT_EQ(c.call(), Api::ER_INTERNAL) << c.name;
        EXPECT_EQ(state, 9u) << c.name;
        EXPECT_EQ(n, 9u) << c.name << " hands nothing out";
    }
    EXPECT_EQ(records, nullptr);
    uint32_t inh[10] = {};
    EXPECT_EQ(api.GetInhInfo(2, inh), Api::ER_INTERNAL);
    EXPECT_EQ(api.GetAvcHdState(nullptr), Api::ER_BADARG);
    EXPECT_EQ(api.GetContentCount(2, 0, nullptr), Api::ER_BADARG);
    EXPECT_EQ(api.IsContinueInconsistencyRegister(nullptr), Api::ER_BADARG);
}

// A content's GPS representative information and a new burst-shot group on a loaded card.
// Missing outputs are refused by the entry; entries of which none carries a status keep
// nothing and open no update. Everything else goes to the AV index accessor, whose own index
// this API does not load: it refuses the sequence, the reading operation leaves its outputs
// as they were and the changing ones end in the failure epilogue (the rescue state).
TEST_F(DscApiCard, GpsInformationAndBurstGroupsReachTheIndexAccessorOnlyWithSomethingToKeep) {
    Folders();
    Put("/DCIM/100TEST0/DSC00001.JPG", fsystest::pattern(3000, 1));
    Api api;
    DscInitParam p = Param("/dev/vx");
    ASSERT_EQ(api.Init(&p), Api::ER_OK);
    ASSERT_EQ(api.DiskLoad(), Api::ER_OK);
    auto status = [&] {
        uint32_t s = 9, flush = 9;
        EXPECT_EQ(api.GetImpl()->GetStatus(&s, &flush), 0u);
        return s;
    };
    const uint32_t idle = status();
    MPR::GpsCommonInfo common{90000};
    MPR::GpsInfoWithTime entries[2] = {};
    entries[1].gpsInfo.bLatitudeValid = 1;  // no status: not a fix
    MPR::Avi_ContentTimeInfo times{Ltm(2026, 12, 15, 10, 30, 0), Ltm(2026, 12, 15, 10, 30, 0)};
    uint32_t group = 7;
    uint8_t exists = 9;
    MPR::GpsInfoWithTime out{};
    out.time = 77;
    EXPECT_EQ(api.SetContentGpsRepresentativeInfo(1, nullptr, 2, entries), Api::ER_BADARG);
    EXPECT_EQ(api.SetContentGpsRepresentativeInfo(1, &common, 2, nullptr), Api::ER_BADARG);
    EXPECT_EQ(api.GetContentGpsRepresentativeInfo(1, nullptr, &common, &out), Api::ER_BADARG);
    EXPECT_EQ(api.GetContentGpsRepresentativeInfo(1, &exists, &common, nullptr), Api::ER_BADARG);
    EXPECT_EQ(api.AddBurstShotGrp(nullptr, &group), Api::ER_BADARG);
    EXPECT_EQ(api.AddBurstShotGrp(&times, nullptr), Api::ER_BADARG);
    EXPECT_EQ(api.SetContentGpsRepresentativeInfo(1, &common, 2, entries), Api::ER_OK);
    EXPECT_EQ(api.GetAviState(), 1u);
    EXPECT_EQ(status(), idle) << "no update opened";

    EXPECT_EQ(api.GetContentGpsRepresentativeInfo(1, &exists, &common, &out), Api::ER_ILLEGAL_SEQUENCE);
    EXPECT_EQ(exists, 9u);
    EXPECT_EQ(out.time, 77u);
    EXPECT_EQ(common.timescale, 90000u);
    EXPECT_EQ(api.GetAviState(), 1u) << "a reading operation";

    entries[0].gpsInfo.bStatusValid = 1;  // a valid fix
    EXPECT_EQ(api.SetContentGpsRepresentativeInfo(1, &common, 2, entries), Api::ER_ILLEGAL_SEQUENCE);
    EXPECT_EQ(api.GetAviState(), 3u);
    EXPECT_EQ(status(), 1u) << "the update was opened before the accessor was asked";
    api.UnloadForUnmount();
    ASSERT_EQ(api.DiskLoad(), Api::ER_OK);
    EXPECT_EQ(api.AddBurstShotGrp(&times, &group), Api::ER_ILLEGAL_SEQUENCE);
    EXPECT_EQ(group, 7u);
    EXPECT_EQ(api.GetAviState(), 3u);
}


// The groups of each category on a loaded card, paged from the id cache: the DCF folders of
// the register, the user groups the table holds, the AVCHD contents as one group.
TEST_F(DscApiCard, TheGroupCategoriesListTheFoldersTheUserGroupsAndTheAvcHdGroup) {
    Folders();
    Put("/DCIM/100TEST0/DSC00001.JPG", fsystest::pattern(3000, 1));
    Put("/DCIM/100TEST0/DSC00002.JPG", fsystest::pattern(3000, 2));
    Put("/DCIM/101TEST0/DSC00007.JPG", fsystest::pattern(3000, 3));
    Api api;
    DscInitParam p = Param("/dev/vx");
    p.maxFavCount = 4;
    ASSERT_EQ(api.Init(&p), Api::ER_OK);
    ASSERT_EQ(api.DiskLoad(), Api::ER_OK);
    AviDscUsrGrpTblMgr* table = api.GetImpl()->GetUsrGrpTbl();
    const uint32_t favourites[4] = {40, 41, 42, 43};
    for (uint32_t type = 0; type < 3; ++type) {
        ASSERT_EQ(table->AppendEntryIndex(0, type, 4, favourites), 0u);
        ASSERT_EQ(table->SetAviCount(0, type, 4), 0u);
    }
    const struct {
        uint32_t category, start, max;
        uint32_t result;
        std::vector<uint32_t> ids;
    } rows[] = {
        {1, 0, 10, Api::ER_OK, {100, 101}},
        {1, 1, 10, Api::ER_OK, {101}},
        {1, 0, 1, Api::ER_OK, {100}},
        {2, 1, 10, Api::ER_OK, {41, 42, 43}},
        {2, 5, 10, Api::ER_OK, {}},
        {3, 0, 10, Api::ER_OK, {}},
        {5, 0, 10, Api::ER_OK, {1}},
        {0, 0, 10, Api::ER_BADARG, {}},
        {6, 0, 10, Api::ER_BADARG, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.category << " from " << row.start << " at most " << row.max);
        std::vector<uint32_t> ids(row.max + 1, 0xEE);
        uint32_t count = 99;
        ASSERT_EQ(api.GetGrpCategoryCountAndId(row.category, 0, 0, row.start, row.max, &count, ids.data()),
                  row.result);
        if (row.result != Api::ER_OK) continue;
        ASSERT_EQ(count, row.ids.size());
        ids.resize(count);
        EXPECT_EQ(ids, row.ids);
    }
    const struct {
        uint32_t category;
        uint32_t count;
    } counts[] = {{1, 2}, {2, 4}, {3, 0}, {5, 1}};
    for (const auto& row : counts) {
        SCOPED_TRACE(row.category);
        uint32_t count = 99;
        ASSERT_EQ(api.GetGrpCategoryCount(row.category, 0, 0, &count), Api::ER_OK);
        EXPECT_EQ(count, row.count);
    }
    uint32_t count = 0, ids[4] = {};
    EXPECT_EQ(api.GetGrpCategoryCountAndId(1, 0, 0, 0, 4, &count, nullptr), Api::ER_BADARG);
    EXPECT_EQ(api.GetGrpCategoryCountAndId(1, 0, 0, 0, 4, nullptr, ids), Api::ER_BADARG);
    EXPECT_EQ(api.GetGrpCategoryCount(1, 0, 0, nullptr), Api::ER_BADARG);
    // Groups picked by their contents are the index accessor's to list, as are the burst-shot
    // events the register does not keep.
    EXPECT_EQ(api.GetGrpCategoryCountAndId(2, 0x01, 0, 0, 4, &count, ids), Api::ER_INTERNAL);
    EXPECT_EQ(api.GetGrpCategoryCount(4, 0, 0, &count), Api::ER_INTERNAL);
    EXPECT_EQ(api.GetAviState(), 1u) << "reading operations";
}

// The burst-shot groups' members and lists come from the index accessor, which cannot list
// them yet: the reading operations answer the internal failure and change nothing, missing
// outputs are refused, and a breakup fails before it changes anything into the rescue state.
TEST_F(DscApiCard, BurstShotListsAndTheBreakupAnswerTheAccessorsFailure) {
    Folders();
    Put("/DCIM/100TEST0/DSC00001.JPG", fsystest::pattern(3000, 1));
    Api api;
    DscInitParam p = Param("/dev/vx");
    ASSERT_EQ(api.Init(&p), Api::ER_OK);
    ASSERT_EQ(api.DiskLoad(), Api::ER_OK);
    uint32_t count = 0, ids[4] = {};
    const struct {
        const char* name;
        uint32_t result;
        std::function<uint32_t()> call;
    } rows[] = {
        {"members", Api::ER_INTERNAL, [&] { return api.GetBurstShotGrpContentsCountAndId(3, 0, 4, &count, ids); }},
        {"member count", Api::ER_INTERNAL, [&] { return api.GetBurstShotGrpContentsCount(3, &count); }},
        {"groups", Api::ER_INTERNAL, [&] { return api.GetBurstShotGrpCountAndId(0, 4, &count, ids); }},
        {"group count", Api::ER_INTERNAL, [&] { return api.GetBurstShotGrpCount(&count); }},
        {"members without a list", Api::ER_BADARG,
         [&] { return api.GetBurstShotGrpContentsCountAndId(3, 0, 4, &count, nullptr); }},
        {"members without a count", Api::ER_BADARG,
         [&] { return api.GetBurstShotGrpContentsCountAndId(3, 0, 4, nullptr, ids); }},
        {"member count without its output", Api::ER_BADARG, [&] { return api.GetBurstShotGrpContentsCount(3, nullptr); }},
        {"groups without a list", Api::ER_BADARG, [&] { return api.GetBurstShotGrpCountAndId(0, 4, &count, nullptr); }},
        {"group count without its output", Api::ER_BADARG, [&] { return api.GetBurstShotGrpCount(nullptr); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.call(), row.result);
        EXPECT_EQ(api.GetAviState(), 1u);
    }
    EXPECT_EQ(api.BreakupBurstShotGrp(3), Api::ER_INTERNAL);
    EXPECT_EQ(api.GetAviState(), 3u);
    EXPECT_EQ(api.GetContentsCountByType(0x01, &count), Api::ER_OK);
    EXPECT_EQ(count, 1u) << "the contents stay registered";
}

// The camcorder's operations on a still camera's loaded card: each answers ER_NOT_SUPPORTED,
// hands nothing out through its outputs, writes no record even with every trace level and the
// message channel on (an operation of the table does, under the same settings), and leaves the
// API's state and its counts as they were; the dubbing mode's two answer nothing.
TEST_F(DscApiCard, TheCamcorderOperationsAnswerNotSupportedAndChangeNothing) {
    Api api;
    ASSERT_NO_FATAL_FAILURE(LoadStillAndMovie(&api));
    const uint32_t state = api.GetAviState();
    uint32_t before = 0;
    ASSERT_EQ(api.GetContentsCountByType(0x1F, &before), Api::ER_OK);
    ASSERT_EQ(before, 2u);

    uint32_t done = 9, left = 9, type = 9;
    const uint8_t blob[16] = {};
    const struct {
        const char* name;
        std::function<uint32_t()> call;
    } calls[] = {
        {"GetFaceCount", [&] { return api.GetFaceCount(2, 1, 0); }},
        {"GetContentRecInfo", [&] { return api.GetContentRecInfo(2, 1); }},
        {"GetContentMarkingInfo", [&] { return api.GetContentMarkingInfo(2, 1, 0); }},
        {"IsExistContentGpsInfo", [&] { return api.IsExistContentGpsInfo(); }},
        {"GetContentGpsInfo", [&] { return api.GetContentGpsInfo(); }},
        {"GetContentMarkingCount", [&] { return api.GetContentMarkingCount(); }},
        {"GetContentMarkingList", [&] { return api.GetContentMarkingList(); }},
        {"BeginDeletePlayListChapter", [&] { return api.BeginDeletePlayListChapter(2); }},
        {"ExecDeletePlayListChapter", [&] { return api.ExecDeletePlayListChapter(10, &done, &left); }},
        {"EndDeletePlayListChapter", [&] { return api.EndDeletePlayListChapter(); }},
        {"BeginCopyChapter", [&] { return api.BeginCopyChapter(2); }},
        {"ExecCopyChapter", [&] { return api.ExecCopyChapter(10, &done, &left); }},
        {"EndCopyChapter", [&] { return api.EndCopyChapter(); }},
        {"BeginMoveChapter", [&] { return api.BeginMoveChapter(2); }},
        {"ExecMoveChapter", [&] { return api.ExecMoveChapter(10); }},
        {"EndMoveChapter", [&] { return api.EndMoveChapter(); }},
        {"GetChapterProtect", [&] { return api.GetChapterProtect(); }},
        {"IsDubbingTarget", [&] { return api.IsDubbingTarget(); }},
        {"RegisterContentForDivide", [&] { return api.RegisterContentForDivide(1, 3000); }},
        {"EndRegisterContentForDivide", [&] { return api.EndRegisterContentForDivide(); }},
        {"BeginSalvageDivideOriginalChapter", [&] { return api.BeginSalvageDivideOriginalChapter(); }},
        {"EndSalvageDivideOriginalChapter", [&] { return api.EndSalvageDivideOriginalChapter(); }},
        {"GetDubbingContentCount", [&] { return api.GetDubbingContentCount(1); }},
        {"GetDubbingContentInfo", [&] { return api.GetDubbingContentInfo(1); }},
        {"GetDubbingInterruptPoint", [&] { return api.GetDubbingInterruptPoint(1); }},
        {"SetDubbingContentResult", [&] { return api.SetDubbingContentResult(1); }},
        {"GetDubbingTargetCount", [&] { return api.GetDubbingTargetCount(1); }},
        {"EndDubbing", [&] { return api.EndDubbing(1); }},
        {"GetDubbingMode", [&] { return api.GetDubbingMode(1); }},
        {"GetDubbingTotalWriteTime", [&] { return api.GetDubbingTotalWriteTime(1); }},
        {"GetDubbingWriteTime", [&] { return api.GetDubbingWriteTime(1); }},
        {"GetCamRescueInfo", [&] { return api.GetCamRescueInfo(&type); }},
        {"DubbingContentRegisterStart", [&] { return api.DubbingContentRegisterStart(2, 7); }},
        {"RegisterGpsInfoListDubbing", [&] { return api.RegisterGpsInfoListDubbing(2, blob, blob, blob, blob); }},
        {"RegisterMarkingInfoListDubbing", [&] { return api.RegisterMarkingInfoListDubbing(2, blob, blob, blob); }},
        {"SetDubbingBasicThumbnailData", [&] { return api.SetDubbingBasicThumbnailData(2, blob, 1, blob); }},
        {"RegisterAvcHdDubbingContent",
         [&] { return api.RegisterAvcHdDubbingContent(1, 0, 3000, blob, blob, blob, blob, 0); }},
    };

    // Every trace level and the message channel on; put back whatever a case ends with.
    struct Traces {
        uint32_t level = AviDscMon::GetMonLevel();
        ~Traces() {
            AviDscMon::SetMonLevel(level);
            MonLib::SetFilterFlag("AVI", "MSG", 0);
        }
    } traces;
    AviDscMon::SetMonLevel(0x1F);
    MonLib::SetFilterFlag("AVI", "MSG", 1);
    for (const auto& c : calls) {
        testing::internal::CaptureStdout();
        const uint32_t result = c.call();
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, Api::ER_NOT_SUPPORTED) << c.name;
        EXPECT_EQ(said, "") << c.name;
        EXPECT_EQ(done, 9u) << c.name;
        EXPECT_EQ(left, 9u) << c.name;
        EXPECT_EQ(type, 9u) << c.name;
    }
    testing::internal::CaptureStdout();
    api.EnterDubbingMode();
    api.ExitDubbingMode();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    uint32_t after = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(api.GetContentsCountByType(0x1F, &after), Api::ER_OK);
    EXPECT_NE(testing::internal::GetCapturedStdout(), "") << "a table operation's records";
    EXPECT_EQ(after, before);
    EXPECT_EQ(api.GetAviState(), state);
}

}  // namespace dsc_api_test

namespace dsc_api_test {

// A user group made through the API on the accessor's index of a card: its three kinds'
// collection folders with the group's date-times, a held group dated anew, and a content's
// burst-shot group listed for it, all read back through the accessor.
TEST_F(DscApiCard, AUserGroupIsMadeDatedAndAContentsGroupListedThroughTheAccessor) {
    Folders();
    ASSERT_GE(Fsys_Mkdir(P("/DCIM/101VXDCF").c_str()), 0);
    Put("/DCIM/101VXDCF/DSC00001.JPG", fsystest::pattern(3000, 1));
    avitest::AcsrMgrScope manager;
    ASSERT_NO_FATAL_FAILURE(manager.Start(true));
    {
        Api api;
        DscInitParam p = Param("A:");
        p.maxFavCount = 3;
        p.maxShareCount = 3;
        ASSERT_EQ(api.Init(&p), Api::ER_OK);
        avi_DscAcsr* impl = api.GetImpl();
        CS_AviAcsr* acsr = impl->GetAviAcsrInstance();
        const uint8_t tail[4] = {};
        ASSERT_EQ(acsr->CreateAVIndex(tail), 0u);
        uint32_t word = 0;
        ASSERT_EQ(acsr->ReadAVIndexFile(1, &word), 0u);

        const MPR::Avi_ContentTimeInfo times{{540, 2026, 12, 18, 9, 0, 0}, {540, 2026, 12, 18, 9, 30, 0}};
        uint32_t entry = 0;
        ASSERT_EQ(impl->AddUsrGrp(2, &times, &entry), 0u);
        ASSERT_NE(entry, 0u);
        CS_AviDateTime created{};
        ASSERT_EQ(acsr->GetCollectionFolderTime(0, entry, &created), 0u) << "the favourite's type-0 folder";
        EXPECT_EQ(created.year, 2026u);
        EXPECT_EQ(created.day, 18u);
        EXPECT_EQ(created.hour, 9u);
        uint32_t groups = 0;
        ASSERT_EQ(impl->GetUsrGrpTbl()->GetGroupCount(0, &groups), 0u);
        EXPECT_EQ(groups, 1u);

        // A group whose type-0 folder is held already (a group cut short) is dated anew.
        const CS_AviDateTime first{540, 2026, 1, 2, 3, 4, 5};
        uint32_t held = 0;
        ASSERT_EQ(acsr->CreateCollectionFolder(0, &first, &first, &held), 0u);
        ASSERT_EQ(impl->GetUsrGrpTbl()->AppendEntryIndex(0, 0, 1, &held), 0u);
        const MPR::Avi_ContentTimeInfo later{{540, 2026, 12, 24, 18, 0, 0}, {540, 2026, 12, 24, 18, 0, 1}};
        uint32_t second = 0;
        ASSERT_EQ(impl->AddUsrGrp(2, &later, &second), 0u);
        EXPECT_EQ(second, held);
        ASSERT_EQ(acsr->GetCollectionFolderTime(0, held, &created), 0u);
        EXPECT_EQ(created.month, 12u) << "the held folder brought up to the group's times";
        EXPECT_EQ(created.day, 24u);

        // A still registered, put in a burst-shot group: the content's group list names it.
        const CS_AviDateTime shot[2] = {{540, 2026, 12, 18, 10, 0, 0}, {540, 2026, 12, 18, 10, 0, 0}};
        const uint32_t size[2] = {640, 480};
        uint32_t content = 0, ids[2] = {};
        uint8_t folderMade = 0;
        ASSERT_EQ(acsr->RegisterDCFContent(size, "A:\\DCIM\\101VXDCF\\DSC00001.JPG", shot, &content, ids, &folderMade),
                  0u);
        uint32_t burst = 0;
        ASSERT_EQ(acsr->AddBurstShotGroup(&shot[0], &burst), 0u);
        ASSERT_EQ(avi_sdk_AddGroupMember(acsr, burst, 0, content), 0u) << "the member the burst shot made";
        ASSERT_EQ(acsr->AddGroupMember(burst, content), 0u) << "its relation touched";
        uint32_t count = 9, burstId = 9;
        AviDscGrpRecord records[13] = {};
        ASSERT_EQ(impl->GetContentGrpList(content, &count, records, &burstId), 0u);
        EXPECT_EQ(burstId, burst);
        ASSERT_EQ(count, 1u);
        EXPECT_EQ(records[0].entryIndex, burst);
        EXPECT_EQ(records[0].userGroup, 0u);
        ASSERT_EQ(acsr->CloseAVIndexFile(), 0u);
    }
    manager.Stop();
    Unmount();
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

}  // namespace dsc_api_test
