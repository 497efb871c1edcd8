// A repair through the accessor's methods on a mounted card with an empty index of the movie set:
// the movie repair finds the movies on the card the index lacks, orders them by the times
// the caller gives and walks them for the registration in that order; the AVCHD repair
// loads the index's and the card's play lists and compares their clips, finding none.
// Each step's state is the repairer's; a step out of its place is refused as out of
// sequence. While idle the format version and the last movie's file information come from
// an agent of their own. fsck.fat passes the card. Each case mounts a card image on a
// machine of its own. A renewal for a rescue writes the index files anew.
#include "avindex/acsr/tests/avi_repair_card_case.h"

namespace {

using namespace avi_repair_card;

class AviAcsrRepairCard : public AviRepairCardCase {
protected:
    AviAcsrRepairCard() : AviRepairCardCase("avi-acsr-repair-card") {}
    // The bytes of a file of the card (its first megabyte; none: empty).
    std::vector<uint8_t> Contents(const std::string& path) {
        void* h = nullptr;
        std::vector<uint8_t> bytes(1u << 20);
        uint32_t got = 0;
        if (CS_AviFileIf::Open(path.c_str(), 0, &h) != 0 || h == nullptr) return {};
        EXPECT_EQ(CS_AviFileIf::Read(h, bytes.data(), static_cast<uint32_t>(bytes.size()), &got), 0u);
        EXPECT_EQ(CS_AviFileIf::Close(h, 0), 0u);
        bytes.resize(got);
        return bytes;
    }
};

TEST_F(AviAcsrRepairCard, TheMovieRepairFindsTheCardsMoviesAndWalksThemInTheOrderOfTheirTimes) {
    Movie("M2U00001.MPG", 4096);
    Movie("M2U00002.MPG", 8192);
    Movie("README.TXT", 100);
    ASSERT_EQ(m_acsr->BeginRepair(kRepairM2ps), 0u);
    EXPECT_EQ(RepairerState(), 19u);
    // The registration's walk before its place.
    uint32_t count = 9;
    EXPECT_EQ(m_acsr->BeginInconsistencyRegister(kM2ps, &count), INT_ERCD_SEQUENCE);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(RepairerState(), 19u) << "a refused step leaves the state";

    ASSERT_EQ(m_acsr->SetRepairFileState(kM2ps, 0), 0u);
    EXPECT_EQ(m_acsr->GetFileState(nullptr), CS_AviFileState::NORMAL);
    EXPECT_EQ(RepairerState(), 20u);
    uint32_t total = 9, listed = 9;
    ASSERT_EQ(m_acsr->BeginAviContentInfoLoad(kM2ps, &total), 0u);
    EXPECT_EQ(total, 0u) << "the new index lists no movie";
    ASSERT_EQ(m_acsr->RunAviContentInfoLoad(10, &listed), 0u);
    EXPECT_EQ(listed, 0u);
    ASSERT_EQ(m_acsr->EndAviContentInfoLoad(), 0u);
    EXPECT_EQ(RepairerState(), 22u);

    // The card's movies, one a slice: the scan ends with a slice short of its maximum.
    ASSERT_EQ(m_acsr->BeginRealContentInfoLoad(kM2ps), 0u);
    uint32_t scanned = 0, slices = 0;
    do {
        ASSERT_EQ(m_acsr->RunRealContentInfoLoad(1, &count), 0u);
        scanned += count;
        ++slices;
    } while (count == 1 && slices < 10);
    EXPECT_EQ(scanned, 2u) << "the two movies, not the text file";
    ASSERT_EQ(m_acsr->EndRealContentInfoLoad(), 0u);
    EXPECT_EQ(RepairerState(), 24u);
    uint32_t first = 9, newFiles = 9;
    ASSERT_EQ(m_acsr->GetInconsistencyRealContentCount(kM2ps, &first, &newFiles), 0u);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(newFiles, 2u);
    uint8_t valid = 9;
    uint32_t time = 9;
    EXPECT_EQ(m_acsr->GetAviConsistencyTime(kM2ps, 1, 0, 1, 1, &valid, &time), 0u);

    // The comparison: each new movie's path, then its time; the second is the earlier.
    ASSERT_EQ(m_acsr->BeginInconsistencyRealContentInfoLoad(kM2ps, &count), 0u);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(RepairerState(), 26u);
    std::vector<std::string> compared;
    for (uint8_t hour : {11, 9}) {
        char path[128] = "x";
        ASSERT_EQ(m_acsr->GetNextInconsistencyRegFilePath(sizeof path, path), 0u);
        compared.push_back(path);
        const CS_AviDateTime taken{540, 2026, 12, 19, hour, 0, 0};
        ASSERT_EQ(m_acsr->RunInconsistencyRealContentInfoLoad(1, &taken), 0u);
    }
    ASSERT_EQ(compared.size(), 2u);
    EXPECT_NE(compared[0], compared[1]);
    for (const std::string& p : compared) EXPECT_EQ(p.rfind(m_prefix + "/MP_ROOT/100PNV01/M2U0000", 0), 0u) << p;
    ASSERT_EQ(m_acsr->EndInconsistencyRealContentInfoLoad(), 0u);
    EXPECT_EQ(RepairerState(), 27u);
    uint32_t deletions = 9, registrations = 9;
    ASSERT_EQ(m_acsr->GetInconsistencyContentInfo(kM2ps, &deletions, &registrations), 0u);
    EXPECT_EQ(deletions, 0u);
    EXPECT_EQ(registrations, 2u);

    // The registration of another content type is refused; the movies' walks the earlier first.
    EXPECT_EQ(m_acsr->BeginInconsistencyRegister(kDcf, &count), INT_ERCD_SEQUENCE);
    ASSERT_EQ(m_acsr->BeginInconsistencyRegister(kM2ps, &count), 0u);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(RepairerState(), 30u);
    char path[128] = "x";
    ASSERT_EQ(m_acsr->GetNextInconsistencyRegFilePath(sizeof path, path), 0u);
    EXPECT_EQ(std::string(path), compared[1]) << "the movie of 9:00 is registered first";
    ASSERT_EQ(m_acsr->StoreRepairValue(0x1234), 0u);
    EXPECT_EQ(RepairerState(), 30u);
    // A buffer too small for the path gets none of it, and the failed step ends the repair:
    // its end is out of sequence then.
    char small[8] = "x";
    EXPECT_EQ(m_acsr->GetNextInconsistencyRegFilePath(sizeof small, small), INT_ERCD_INTERNAL);
    EXPECT_EQ(small[0], '\0');
    EXPECT_EQ(RepairerState(), 0u);
    EXPECT_EQ(m_acsr->EndInconsistencyRegister(), INT_ERCD_SEQUENCE);
    ASSERT_EQ(m_acsr->EndRepair(), 0u);
    EXPECT_EQ(m_acsr->GetMainState(nullptr), CS_AviMainState::IDLE);
    CardPassesFsck();
}

TEST_F(AviAcsrRepairCard, TheAvchdRepairComparesTheIndexsAndTheCardsPlayListsAndFindsNoClip) {
    ASSERT_EQ(m_acsr->BeginRepair(kRepairAvchd), 0u);
    EXPECT_EQ(RepairerState(), 4u);
    // An AVCHD repair asks for a restore kind of its own.
    EXPECT_EQ(m_acsr->SetRepairFileState(kAvchd, 0), INT_ERCD_INTERNAL);
    ASSERT_EQ(m_acsr->SetRepairFileState(kAvchd, 3), 0u);
    uint32_t total = 9, listed = 9;
    ASSERT_EQ(m_acsr->BeginAviContentInfoLoad(kAvchd, &total), 0u);
    EXPECT_EQ(total, 0u);
    ASSERT_EQ(m_acsr->RunAviContentInfoLoad(10, &listed), 0u);
    ASSERT_EQ(m_acsr->EndAviContentInfoLoad(), 0u);
    EXPECT_EQ(RepairerState(), 7u);
    // The AVCHD repair takes the card's play lists, not its stills or movies.
    EXPECT_EQ(m_acsr->BeginRealContentInfoLoad(kAvchd), INT_ERCD_SEQUENCE);
    void* records = &total;
    ASSERT_EQ(m_acsr->BeginRealMplsFileInfoLoad(0, &records), 0u);
    uint32_t received = 9;
    ASSERT_EQ(m_acsr->RunRealMplsFileInfoLoad(10, &received), 0u);
    EXPECT_EQ(received, 0u);
    ASSERT_EQ(m_acsr->EndRealMplsFileInfoLoad(), 0u);
    EXPECT_EQ(RepairerState(), 9u);
    uint32_t indexDiff = 9, fileDiff = 9;
    ASSERT_EQ(m_acsr->GetInconsistencyMplsFileInfo(&indexDiff, &fileDiff), 0u);
    EXPECT_EQ(indexDiff, 0u);
    EXPECT_EQ(fileDiff, 0u);

    uint32_t count = 9, collected = 9;
    ASSERT_EQ(m_acsr->BeginInconsistencyAviAvcHdContentInfoLoad(&count), 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(RepairerState(), 11u);
    ASSERT_EQ(m_acsr->RunInconsistencyAviAvcHdContentInfoLoad(10, &collected), 0u);
    EXPECT_EQ(collected, 0u);
    ASSERT_EQ(m_acsr->EndInconsistencyAviAvcHdContentInfoLoad(), 0u);
    ASSERT_EQ(m_acsr->BeginInconsistencyRealAvcHdContentInfoLoad(&count), 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(RepairerState(), 13u);
    ASSERT_EQ(m_acsr->EndInconsistencyRealAvcHdContentInfoLoad(), 0u);
    EXPECT_EQ(RepairerState(), 14u);
    uint32_t deletions = 9, registrations = 9;
    ASSERT_EQ(m_acsr->GetInconsistencyContentInfo(kAvchd, &deletions, &registrations), 0u);
    EXPECT_EQ(deletions + registrations, 0u);
    ASSERT_EQ(m_acsr->BeginInconsistencyRegister(kAvchd, &count), 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(RepairerState(), 17u);
    uint32_t ordinal = 9, clip = 9, running = 9;
    ASSERT_EQ(m_acsr->GetNextInconsistencyRegAvcHdContentId(&ordinal, &clip, &running), 0u);
    EXPECT_EQ(ordinal + clip + running, 0u) << "no clip to register";
    ASSERT_EQ(m_acsr->EndInconsistencyRegister(), 0u);
    EXPECT_EQ(RepairerState(), 18u);
    ASSERT_EQ(m_acsr->EndRepair(), 0u);
    CardPassesFsck();
}

}  // namespace

namespace {

// While idle the property file's format version and the last movie's file information come
// from an agent made for the question and deleted after it, which leaves the accessor idle
// whatever it answers; the version is asked while idle only, a missing output refused
// before the gate in every mode.
TEST_F(AviAcsrRepairCard, TheFormatVersionAndTheLastMovieComeFromAnAgentOfTheirOwnWhileIdle) {
    uint16_t version = 9;
    EXPECT_EQ(m_acsr->GetFormatVersion(nullptr), INT_ERCD_INVALID_PARAM);
    ASSERT_EQ(m_acsr->GetFormatVersion(&version), 0u);
    EXPECT_NE(version, 0u);
    const uint16_t read = version;
    char name[16];
    std::memset(name, 'x', sizeof name);
    CS_AviDateTime when{1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(m_acsr->GetLastMovieFileInfo(nullptr, &when), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(m_acsr->GetLastMovieFileInfo(name, nullptr), INT_ERCD_INVALID_PARAM);
    // The agent opens the movie set's empty index made here: the last movie's name is the
    // identifier the index was made with, the date the index's time (9:00 at +9:00) in UTC.
    EXPECT_EQ(m_acsr->GetLastMovieFileInfo(name, &when), 0u);
    const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
    EXPECT_EQ(std::string(name, sizeof name), std::string(reinterpret_cast<const char*>(spec->indexInfoName), 16));
    EXPECT_EQ(when.timeZone, 0);
    EXPECT_EQ(when.year, 2026u);
    EXPECT_EQ(when.month, 12u);
    EXPECT_EQ(when.day, 1u);
    EXPECT_EQ(when.hour, 0u);
    EXPECT_EQ(when.minute, 0u);
    EXPECT_EQ(m_acsr->GetMainState(nullptr), CS_AviMainState::IDLE);
    uint8_t exists = 9;
    uint32_t state = 0;
    m_acsr->GetAgentState(&exists, &state);
    EXPECT_EQ(exists, 0) << "the agent went with its question";

    ASSERT_EQ(m_acsr->BeginRepair(kRepairAvchd), 0u);
    version = 9;
    EXPECT_EQ(m_acsr->GetFormatVersion(&version), INT_ERCD_SEQUENCE);
    EXPECT_EQ(version, 0u);
    EXPECT_EQ(m_acsr->GetFormatVersion(nullptr), INT_ERCD_INVALID_PARAM) << "before the gate";
    ASSERT_EQ(m_acsr->EndRepair(), 0u);
    ASSERT_EQ(m_acsr->GetFormatVersion(&version), 0u);
    EXPECT_EQ(version, read) << "asked again";
    CardPassesFsck();
}

// The index files renewed for a rescue in the repair that formats them: the three files
// written anew and sound again, an agent of its own reading the new index while idle. The
// card passes fsck.fat.
TEST_F(AviAcsrRepairCard, TheIndexFilesAreRenewedInTheFormattingRepair) {
    const uint8_t tail[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    EXPECT_EQ(m_acsr->RenewAVIndexForRescue(tail, 1), INT_ERCD_SEQUENCE) << "idle";
    const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
    const std::string info = m_prefix + "/AVF_INFO/";
    ASSERT_EQ(Fsys_Remove((info + spec->bkupPropFileName).c_str()), 0);
    ASSERT_EQ(m_acsr->BeginRepair(0), 0u);
    EXPECT_EQ(m_acsr->RenewAVIndexForRescue(nullptr, 1), INT_ERCD_INVALID_PARAM);
    ASSERT_EQ(m_acsr->RenewAVIndexForRescue(tail, 1), 0u);
    EXPECT_EQ(m_acsr->GetFileState(nullptr), CS_AviFileState::NORMAL);
    ASSERT_EQ(m_acsr->EndRepair(), 0u);
    for (const char* file : {spec->origPropFileName, spec->bkupPropFileName, spec->thumbPictFileName})
        EXPECT_FALSE(Contents(info + file).empty()) << file;
    uint16_t version = 0;
    EXPECT_EQ(m_acsr->GetFormatVersion(&version), 0u);
    EXPECT_NE(version, 0u);
    CardPassesFsck();
}

}  // namespace
