// The media state manager's inputs and its operation-inhibit answers.
#include <gtest/gtest.h>

#include <memory>

#include "mpr/core/msm/msm_avi.h"
#include "mpr/core/msm/msm_mcmd.h"

namespace msm_state_test {

// A manager as a media manager makes it, the registry emptied afterwards.
struct Fresh {
    // Constructing an MsmAvi also enters it in the static MsmMcmd registry, so making one changes
    // state that outlives the test.
    Fresh() { m = std::make_unique<MsmAvi>(); }
    ~Fresh() {
        // The manager goes first, while the registry still holds its entry; left to the member's
        // own destruction, it would go only after the loop below had emptied the table.
        m.reset();
        for (auto*& p : MsmMcmd::mp_msmInfo) p = nullptr;
        // The selected index is static too; resetting it lets the next test start from entry 0
        // with nothing registered.
        MsmMcmd::m_msmNum = 0;
    }
    std::unique_ptr<MsmAvi> m;
};

TEST(MsmState, FreshInstanceAnswersTheInitialValuesAndTheInterfaceDefaults) {
    Fresh f;
    MsmAvi& m = *f.m;
    EXPECT_EQ(m.GetMediaType(), 255u);
    EXPECT_EQ(m.GetFsType(), 0xFFFFFFFFu);
    EXPECT_EQ(m.GetHDTvSystem(), 2u);
    EXPECT_EQ(m.GetSDTvSystem(), 2u);
    EXPECT_EQ(m.GetAviMovieManage(), 1u);
    EXPECT_EQ(m.GetMediaAgreement(), 1u);
    EXPECT_EQ(m.GetFsMount(), 0u);
    // The 7 is a marker: reading 3 afterwards shows that the call wrote the type and did not just
    // return 0.
    UInt32 type = 7;
    EXPECT_EQ(m.GetMsmType(&type), 0u);
    EXPECT_EQ(type, 3u);
    EXPECT_EQ(m.GetMsmType(nullptr), 1u);
    // Inputs this manager does not keep answer the interface's constants.
    m.SetRecModel(9);
    m.SetFinalized(1);
    EXPECT_EQ(m.GetRecModel(), 0u);
    EXPECT_EQ(m.GetFinalized(), 0u);
    EXPECT_EQ(m.GetAppFormat(), 255u);
    EXPECT_EQ(m.GetDiscSize(), 0xFFFFFFFFu);
    EXPECT_EQ(m.GetFsUnfinalize(), 1u);
    // Write protection is kept wider than the flags: 0x800 has no bit in its low byte, so a
    // byte-sized store would read back 0.
    m.SetWriteProtect(0x800);
    EXPECT_EQ(m.GetWriteProtect(), 0x800u);
    m.SetFsMount(7);
    EXPECT_EQ(m.GetFsMount(), 7u) << "a flag keeps the low byte as given";
}

TEST(MsmState, CardOnlyFlagsAreKeptForMemoryCards) {
    Fresh f;
    MsmAvi& m = *f.m;
    // The device type decides whether the following setters store anything, so it has to be set
    // before them. With type 6 both calls are dropped, and the agreement flag keeps its initial 1.
    m.SetDeviceType(6);
    m.SetVxFlag(1);
    m.SetMediaAgreement(0);
    EXPECT_EQ(m.GetVxFlag(), 0u);
    EXPECT_EQ(m.GetMediaAgreement(), 1u);
    // Switching to a card without setting the flag again tells a dropped write from a getter that
    // merely hides the value: a stored 1 would show up now.
    m.SetDeviceType(3);
    EXPECT_EQ(m.GetVxFlag(), 0u) << "nothing was stored for the flash";
    m.SetVxFlag(1);
    m.SetAvcHdDirMove(1);
    EXPECT_EQ(m.GetVxFlag(), 1u);
    EXPECT_EQ(m.GetAvcHdDirMove(), 1u);
}

// Each input gets a value other than its initial one, so both survival and reset are visible.
// Reset means the fresh value and not always zero: the media type goes from 13 back to 255. After
// Initialize, a caller has to supply mount, media type and write protection again, but not the
// device type.
TEST(MsmState, InitializeKeepsDeviceTvSystemAndStillManagement) {
    Fresh f;
    MsmAvi& m = *f.m;
    m.SetDeviceType(3);
    m.SetTvSystemPAL(1);
    m.SetAviStillManage(1);
    m.SetFsMount(1);
    m.SetMediaType(13);
    m.SetWriteProtect(1);
    EXPECT_EQ(m.Initialize(), 0u);
    EXPECT_EQ(m.GetDeviceType(), 3u);
    EXPECT_EQ(m.GetTvSystemPAL(), 1u);
    EXPECT_EQ(m.GetAviStillManage(), 1u);
    EXPECT_EQ(m.GetFsMount(), 0u);
    EXPECT_EQ(m.GetMediaType(), 255u);
    EXPECT_EQ(m.GetWriteProtect(), 0u);
}

TEST(MsmState, RegistryTakesThreeAndForgetsTheDeleted) {
    // Declared first and therefore destroyed last, so its destructor empties the registry only
    // after the other managers are gone.
    Fresh a;
    auto b = std::make_unique<MsmAvi>();
    auto c = std::make_unique<MsmAvi>();
    // m_msmNum is the index of the latest registered manager, not a count: three managers in
    // entries 0 to 2 give 2.
    EXPECT_EQ(MsmMcmd::m_msmNum, 2u);
    auto d = std::make_unique<MsmAvi>();
    EXPECT_EQ(MsmMcmd::m_msmNum, 2u) << "a fourth is not registered";
    for (MsmIf* p : MsmMcmd::mp_msmInfo) EXPECT_NE(p, d.get());
    // Deleting the unregistered manager must not disturb the full table; entry 2 still belongs to
    // c.
    d.reset();
    EXPECT_EQ(MsmMcmd::mp_msmInfo[2], c.get());
    b.reset();
    EXPECT_EQ(MsmMcmd::mp_msmInfo[1], nullptr);
    // Entries are not moved up after a deletion. The gap left by b at entry 1 is reused, and the
    // selected index follows the new manager from 2 back to 1.
    auto e = std::make_unique<MsmAvi>();
    EXPECT_EQ(MsmMcmd::mp_msmInfo[1], e.get()) << "the first free entry";
    EXPECT_EQ(MsmMcmd::m_msmNum, 1u);
}

// The base class answers calls that return a status with 0x23000003 and leaves the output
// untouched, so type stays 5. Inhibit queries answer all ones, which reads as every factor set, so
// a manager that does not override them appears fully blocked.
TEST(MsmState, InterfaceAloneAnswersNotSupported) {
    struct Plain : MsmIf {};
    Plain p;
    EXPECT_EQ(p.Initialize(), 0x23000003u);
    UInt32 type = 5;
    EXPECT_EQ(p.GetMsmType(&type), 0x23000003u);
    EXPECT_EQ(type, 5u);
    MsmInhInfo info;
    EXPECT_EQ(p.GetInhInfo(&info), 0x23000003u);
    EXPECT_EQ(p.GetRecMovieInh(20), 0xFFFFFFFFu);
    EXPECT_EQ(p.GetFormatInh(), 0xFFFFFFFFu);
    EXPECT_EQ(p.GetMediaType(), 255u);
    EXPECT_EQ(p.GetSDTvSystem(), 2u);
}

// A card that may do everything: FAT, memory card VX, mounted and loaded.
void make_usable(MsmAvi& m) {
    // The type comes first because card-only setters are dropped for other devices such as type 6;
    // the later SetMediaAgreement(0) case relies on it. Agreement itself needs no call, as its
    // initial value is already 1.
    m.SetDeviceType(3);
    m.SetMediaType(13);
    m.SetFsType(1);
    m.SetFsMount(1);
    m.SetAvcHdLoad(1);
    m.SetM2psLoad(1);
    m.SetDcfLoad(1);
    m.SetAviLoad(1);
}

// ANDs twelve answers, so a bit survives only if each query reports it. The edit queries are asked
// with 20 and 30 only: 40 is an invalid argument there and answers 0, which would clear the whole
// result.
UInt32 all_movie_and_still(MsmAvi& m) {
    return m.GetRecMovieInh(20) & m.GetRecMovieInh(30) & m.GetRecMovieInh(40) & m.GetPlayMovieInh(20) &
           m.GetPlayMovieInh(30) & m.GetPlayMovieInh(40) & m.GetDeleteMovieInh(20) & m.GetProtectMovieInh(30) &
           m.GetStillRecInh() & m.GetStillPlayInh() & m.GetStillDeleteInh() & m.GetStillProtectInh();
}

TEST(MsmInhibit, FreshAndUsableMedia) {
    Fresh f;
    MsmAvi& m = *f.m;
    // Nothing is mounted or loaded yet, so several factors add up: 0x40000000 + 0x200000 + 0x40 +
    // 0x20.
    EXPECT_EQ(m.GetRecMovieInh(20), 0x40200060u);
    make_usable(m);
    EXPECT_EQ(m.GetRecMovieInh(20), 0u);
    EXPECT_EQ(m.GetFormatInh(), 0u);
    m.SetMediaType(15);
    EXPECT_EQ(all_movie_and_still(m) & 0x200000u, 0x200000u) << "VX_UNKNOWN in every query";
    m.SetMediaType(14);
    // Here the answers are ORed, so the sum is 0 only if none of the three reports a factor: type
    // 14 is as usable as 13.
    EXPECT_EQ(m.GetRecMovieInh(20) | m.GetStillRecInh() | m.GetPlayMovieInh(40), 0u);
}

TEST(MsmInhibit, FactorsByQuery) {
    // The columns hold the exact answer expected after one change to usable media. Write-protect
    // bits and factor bits are separate sets: 0x800 passed to SetWriteProtect raises nothing,
    // while SetReconstruct(1) raises the factor 0x800.
    struct Case {
        const char* what;
        void (*setup)(MsmAvi&);
        UInt32 rec20, rec40, play20, play40, still, stillPlay, format;
    } cases[] = {
        {"PAL camera, NTSC HD movies", [](MsmAvi& m) { m.SetTvSystemPAL(1), m.SetHDTvSystem(0); }, 4, 0, 4, 0, 0, 0, 0},
        {"software protection", [](MsmAvi& m) { m.SetWriteProtect(1); }, 1, 0, 0, 0, 1, 0, 0},
        {"medium protection", [](MsmAvi& m) { m.SetWriteProtect(0x40000); }, 0x40000, 0x40000, 0, 0, 0x40000, 0,
         0x40000},
        {"no write permission alone", [](MsmAvi& m) { m.SetWriteProtect(0x800); }, 0, 0, 0, 0, 0, 0, 0},
        {"reconstruction", [](MsmAvi& m) { m.SetReconstruct(1); }, 0x800, 0, 0, 0, 0, 0, 0},
        {"salvage", [](MsmAvi& m) { m.SetSalvage(1); }, 0x80000000, 0x80000000, 0x80000000, 0x80000000, 0x80000000,
         0x80000000, 0x80000000},
        {"AVCHD repair", [](MsmAvi& m) { m.SetHdAviRepair(1); }, 0x40000000, 0, 0x40000000, 0, 0, 0, 0},
        {"card layout disagrees", [](MsmAvi& m) { m.SetMediaAgreement(0); }, 0x80000000, 0, 0, 0, 0, 0, 0},
        {"AV index not loaded, stills not managed", [](MsmAvi& m) { m.SetAviLoad(0); }, 0x40000000, 0, 0x40000000, 0,
         0, 0, 0},
        {"AV index not loaded, stills managed", [](MsmAvi& m) { m.SetAviLoad(0), m.SetAviStillManage(1); },
         0x40000000, 0, 0x40000000, 0, 0x40000000, 0x40000000, 0},
    };
    // In the delete check that ends the loop, the rec40 column tells the two sources of 0x80000000
    // apart. Salvage sets it in both record columns, so delete expects it too; a layout mismatch
    // sets it in rec20 only, so delete expects 0.
    for (const Case& c : cases) {
        Fresh f;
        MsmAvi& m = *f.m;
        // Each case starts from a new manager whose answers are 0, so the expected numbers come
        // from its own setup alone.
        make_usable(m);
        c.setup(m);
        EXPECT_EQ(m.GetRecMovieInh(20), c.rec20) << c.what;
        EXPECT_EQ(m.GetRecMovieInh(40), c.rec40) << c.what;
        EXPECT_EQ(m.GetPlayMovieInh(20), c.play20) << c.what;
        EXPECT_EQ(m.GetPlayMovieInh(40), c.play40) << c.what;
        EXPECT_EQ(m.GetStillRecInh(), c.still) << c.what;
        EXPECT_EQ(m.GetStillPlayInh(), c.stillPlay) << c.what;
        EXPECT_EQ(m.GetFormatInh(), c.format) << c.what;
        // The edit queries are the record set without the card-layout test.
        EXPECT_EQ(m.GetDeleteMovieInh(20), (c.rec20 & ~0x80000000u) | (c.rec40 & 0x80000000u)) << c.what;
    }
}

TEST(MsmInhibit, RecordHoldsEveryAnswer) {
    Fresh f;
    MsmAvi& m = *f.m;
    make_usable(m);
    m.SetReconstruct(1);
    m.SetSDTvSystem(1);
    MsmInhInfo info;
    EXPECT_EQ(m.GetInhInfo(&info), 0u);
    // Reads the record as 25 consecutive 32-bit words. A word of all ones would be the interface's
    // default answer, meaning no real query filled it; the count has to follow the size of
    // MsmInhInfo.
    const UInt32* w = reinterpret_cast<const UInt32*>(&info);
    for (int i = 0; i < 25; ++i) EXPECT_NE(w[i], 0xFFFFFFFFu) << i;
    // The exact values also show that the two inputs stay apart: the pending reconstruction does
    // not reach the m2ps answers, and the SD system does not reach the avcHd ones.
    EXPECT_EQ(info.avcHdMovieRecInh, 0x800u);
    EXPECT_EQ(info.avcHdMovieDeleteInh, 0x800u);
    // A pending reconstruction blocks recording and deleting but not the reconstruction itself,
    // which could otherwise never run.
    EXPECT_EQ(info.avcHdMovieReconstructInh, 0u);
    EXPECT_EQ(info.m2psMovieRecInh, 4u) << "NTSC camera, PAL program-stream movies";
    EXPECT_EQ(info.m2psMovieProtectInh, 4u);
    EXPECT_EQ(info.formatInh, 0u);
    EXPECT_EQ(m.GetInhInfo(nullptr), 1u);
}

}  // namespace msm_state_test
