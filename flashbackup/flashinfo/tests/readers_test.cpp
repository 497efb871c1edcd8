// The readers of an interrupted operation: divisions, releases, dubbing steps and the
// recording processes' starts, registrations and recorded parts, read back after a
// restart; the wrong kind, too few marks and a record of the wrong size.
#include <cstring>
#include <string>

#include "flashbackup/flashinfo/tests/flashinfo_machine.h"

namespace readers_test {

using fitest::kT1;
using fitest::kT2;

// The tests write marks and read their fields back, mostly after a restart, so that the values
// must come from the journal in flash and not from what the writer left in memory.
class MarkReaders : public fitest::FlashInfoMachine {
protected:
    void SetUp() override {
        FlashInfoMachine::SetUp();
        ASSERT_EQ(Open(0), 0u);
        FillGRec();
        ASSERT_EQ(m_acsr->MarkFlashMountInfoUpdate(), 0u);
    }
    // Lets one test call both movie readers with the same arguments. It returns the reader's code
    // unchecked, so refusals can be tested as well, and the array reference makes the compiler
    // reject an array that is not of eight words.
    uint32_t RecAttrs(bool avcHd, uint32_t proc, uint32_t (&w)[8], uint8_t* xv) {
        return avcHd ? m_acsr->GetAvcHdContentRecStartMarkInfo(proc, &w[0], &w[1], &w[2], &w[3], &w[4], &w[5], &w[6],
                                                               &w[7], xv)
                     : m_acsr->GetM2psContentRecStartMarkInfo(proc, &w[0], &w[1], &w[2], &w[3], &w[4], &w[5], &w[6],
                                                              &w[7], xv);
    }
};

// A reader finds its mark inside the open chain even when it is no longer the newest: the divide
// start is still read after the simple divide start has followed it.
TEST_F(MarkReaders, DivisionStartsAreReadBackOfTheirOwnKindOnly) {
    EntryId e{};
    uint32_t index = 0;
    EXPECT_EQ(m_acsr->GetAvcHdContentDivideStartMarkInfo(&e), INT_ERCD_SEQUENCE) << "no marks";
    ASSERT_EQ(m_acsr->MarkM2psAutoDivideContentDivideStart(EntryId{5, 6}, 7), 0u);
    EXPECT_EQ(m_acsr->GetM2psAutoDivideContentRegSimpleDivideStartMarkInfo(&index), INT_ERCD_SEQUENCE)
        << "only the divide start";
    ASSERT_EQ(m_acsr->MarkM2psAutoDivideContentRegSimpleDivideStart(3), 0u);
    ASSERT_EQ(Restart(0), 0u);
    // A division is open, but of the auto-divide kind; the reader of the plain kind refuses it
    // instead of returning a similar record.
    EXPECT_EQ(m_acsr->GetM2psContentDivideStartMarkInfo(&e), INT_ERCD_SEQUENCE);
    ASSERT_EQ(m_acsr->GetM2psAutoDivideContentDivideStartMarkInfo(&e, &index), 0u);
    EXPECT_EQ(e.w0, 5u);
    EXPECT_EQ(e.w1, 6u);
    EXPECT_EQ(index, 7u);
    ASSERT_EQ(m_acsr->GetM2psAutoDivideContentRegSimpleDivideStartMarkInfo(&index), 0u);
    EXPECT_EQ(index, 3u);
    ASSERT_EQ(m_acsr->MarkCancel(), 0u);
    ASSERT_EQ(m_acsr->MarkAvcHdContentDivideStart(EntryId{8, 9}), 0u);
    ASSERT_EQ(m_acsr->GetAvcHdContentDivideStartMarkInfo(&e), 0u);
    EXPECT_EQ(e.w0, 8u);
    // The open division is an AVCHD one, which alone would give the sequence error; INVALID_PARAM
    // shows that the null pointer is checked first.
    EXPECT_EQ(m_acsr->GetM2psAutoDivideContentDivideStartMarkInfo(nullptr, &index), INT_ERCD_INVALID_PARAM);
}

// The release can be written with three values or with none, and this reader accepts the form with
// values. The two failures differ: SEQUENCE while no release is there yet, INTERNAL when it is
// there in the other size.
TEST_F(MarkReaders, AnAvcHdReleaseIsReadOnlyInItsLongForm) {
    uint32_t no = 0, dur = 0, marks = 0;
    ASSERT_EQ(m_acsr->MarkAvcHdContentDeleteStart(EntryId{1, 1}), 0u);
    EXPECT_EQ(m_acsr->GetAvcHdContentRegReleaseStartMarkInfo(&no, &dur, &marks), INT_ERCD_SEQUENCE);
    ASSERT_EQ(m_acsr->MarkAvcHdContentRegReleaseStart(11, 22, 33), 0u);
    ASSERT_EQ(m_acsr->GetAvcHdContentRegReleaseStartMarkInfo(&no, &dur, &marks), 0u);
    EXPECT_EQ(no, 11u);
    EXPECT_EQ(dur, 22u);
    EXPECT_EQ(marks, 33u);
    // The second form needs a chain of its own, since a release follows a delete start.
    ASSERT_EQ(m_acsr->MarkCancel(), 0u);
    ASSERT_EQ(m_acsr->MarkAvcHdContentDeleteStart(EntryId{1, 1}), 0u);
    ASSERT_EQ(m_acsr->MarkAvcHdContentRegReleaseStart(), 0u);
    EXPECT_EQ(m_acsr->GetAvcHdContentRegReleaseStartMarkInfo(&no, &dur, &marks), INT_ERCD_INTERNAL)
        << "the 35-byte form is not the one this reader reads";
}

TEST_F(MarkReaders, TheDubbingReadersFollowTheCurrentStep) {
    // The starting value 9 is neither a flag nor the type written below, so a reader that succeeds
    // without storing its results is noticed.
    uint8_t last = 9;
    uint32_t type = 9;
    ASSERT_EQ(m_acsr->MarkDubbingStart(1, 0), 0u);
    ASSERT_EQ(m_acsr->MarkDubbingContentRegisterStart(1, 0), 0u);
    EXPECT_EQ(m_acsr->GetDubbingBackupStartMarkInfo(&last, &type), INT_ERCD_SEQUENCE);
    ASSERT_EQ(m_acsr->MarkDubbingBackupStart(false, CONTENT_TYPE_SD), 0u);
    ASSERT_EQ(m_acsr->GetDubbingBackupStartMarkInfo(&last, &type), 0u);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(type, static_cast<uint32_t>(CONTENT_TYPE_SD));
    // The step is still open here; the dubbing idle this reader looks for is written by the backup
    // end that follows.
    EXPECT_EQ(m_acsr->GetContentDubbingIdleMarkInfo(&type), INT_ERCD_SEQUENCE);
    ASSERT_EQ(m_acsr->MarkDubbingBackupEnd(), 0u);
    ASSERT_EQ(Restart(0), 0u);
    // Reset because the variable already holds the expected type from the earlier read, and a
    // reader that stored nothing would otherwise pass.
    type = 9;
    ASSERT_EQ(m_acsr->GetContentDubbingIdleMarkInfo(&type), 0u);
    EXPECT_EQ(type, static_cast<uint32_t>(CONTENT_TYPE_SD));
}

TEST_F(MarkReaders, AStillsStartAndRegistrationWithAPathCutToTheBuffer) {
    uint32_t w = 0, h = 0, length = 0;
    T_LTM cre{}, mod{};
    char path[16];
    EXPECT_EQ(m_acsr->GetDcfContentRecStartMarkInfo(&w, &h, &cre, &mod), INT_ERCD_SEQUENCE);
    ASSERT_EQ(m_acsr->MarkDcfContentRecStart(640, 480, &kT1, &kT2), 0u);
    // The recording has started but has no registration yet, so there is no path to read.
    EXPECT_EQ(m_acsr->GetDcfContentRegisterStartMarkInfo(sizeof path, &length, path), INT_ERCD_SEQUENCE);
    const std::string stored = "/DCIM/100TEST/TEST0001.JPG_AB";  // 29 characters, 30 bytes stored
    ASSERT_EQ(m_acsr->MarkDcfContentRegisterStart(stored.c_str()), 0u);
    ASSERT_EQ(Restart(0), 0u);
    ASSERT_EQ(m_acsr->GetDcfContentRecStartMarkInfo(&w, &h, &cre, &mod), 0u);
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);
    EXPECT_EQ(std::memcmp(&cre, &kT1, 9), 0);
    EXPECT_EQ(mod.minute, kT2.minute);
    // The filler makes a missing terminator visible: without a zero from the reader, the string
    // built from the buffer would run on into the x characters.
    std::memset(path, 'x', sizeof path);
    // With room for 10 bytes the reader gives 9 characters, "/DCIM/100", and the terminator. The
    // length reported is the 10 bytes delivered, not the 30 stored.
    ASSERT_EQ(m_acsr->GetDcfContentRegisterStartMarkInfo(10, &length, path), 0u);
    EXPECT_EQ(length, 10u);
    EXPECT_EQ(std::string(path), stored.substr(0, 9));
    char whole[64];
    ASSERT_EQ(m_acsr->GetDcfContentRegisterStartMarkInfo(sizeof whole, &length, whole), 0u);
    EXPECT_EQ(length, 30u);
    EXPECT_EQ(std::string(whole), stored);
    // A null buffer is allowed when its size is zero and yields length 0; with a size of 4 it is
    // refused.
    EXPECT_EQ(m_acsr->GetDcfContentRegisterStartMarkInfo(0, &length, nullptr), 0u);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(m_acsr->GetDcfContentRegisterStartMarkInfo(4, &length, nullptr), INT_ERCD_INVALID_PARAM);
}

// The eight attributes are written as 11 to 18, so a swapped or shifted field shows up as a wrong
// number at its index.
TEST_F(MarkReaders, AMovieStartIsReadFromItsOwnProcessAndKind) {
    uint32_t w[8] = {};
    uint8_t xv = 9;
    ASSERT_EQ(m_acsr->MarkM2psContentRecStart(1, 11, 12, 13, 14, 15, 16, 17, 18, 5), 0u);
    ASSERT_EQ(Restart(0), 0u);
    ASSERT_EQ(RecAttrs(false, 1, w, &xv), 0u);
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(w[i], 11 + i);
    EXPECT_EQ(xv, 1) << "any stored non-zero byte reads as 1";
    EXPECT_EQ(RecAttrs(false, 0, w, &xv), INT_ERCD_SEQUENCE) << "process 1 has nothing open";
    EXPECT_EQ(RecAttrs(true, 1, w, &xv), INT_ERCD_SEQUENCE) << "not an AVCHD start";
    // Only 0 and 1 are process numbers here: 2 is a bad argument, whereas a valid process with no
    // matching start gives the sequence error.
    EXPECT_EQ(RecAttrs(false, 2, w, &xv), INT_ERCD_INVALID_PARAM);
    // Process 1 still has its recording open; a start of the other kind on process 0 is accepted
    // beside it and read back by its own process number.
    ASSERT_EQ(m_acsr->MarkAvcHdContentRecStart(0, 21, 22, 23, 24, 25, 26, 27, 28, 0), 0u);
    ASSERT_EQ(RecAttrs(true, 0, w, &xv), 0u);
    EXPECT_EQ(w[7], 28u);
    EXPECT_EQ(xv, 0);
}

// A count of zero and a refusal mean different things: zero is a recording without finished
// sections, the sequence error a process without a recording.
TEST_F(MarkReaders, RecordedSectionsAreCountedUpToTheFirstOtherMark) {
    uint32_t n = 9;
    EXPECT_EQ(m_acsr->GetM2psAutoDivideContentRecordedMarkCount(0, &n), INT_ERCD_SEQUENCE);
    ASSERT_EQ(m_acsr->MarkM2psContentRecStart(0, 1, 2, 3, 4, 5, 6, 7, 8, 0), 0u);
    ASSERT_EQ(m_acsr->GetM2psAutoDivideContentRecordedMarkCount(0, &n), 0u);
    EXPECT_EQ(n, 0u);
    for (const char* p : {"/P1.MPG", "/P2.MPG"}) {
        ASSERT_EQ(m_acsr->MarkM2psAutoDivideContentRecorded(0, p, &kT1, &kT2, 1, 2, 0, &fitest::kTcub), 0u);
    }
    // The registration follows the two sections in the same chain and must end the count, so the
    // result is 2 and not 3.
    ASSERT_EQ(m_acsr->MarkM2psAutoDivideContentRegisterStart(0), 0u);
    ASSERT_EQ(Restart(0), 0u);
    ASSERT_EQ(m_acsr->GetM2psAutoDivideContentRecordedMarkCount(0, &n), 0u);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(m_acsr->GetM2psAutoDivideContentRecordedMarkCount(1, &n), INT_ERCD_SEQUENCE);
}

// Sample data for a division. The 128 bytes run from 0 to 127, all different, so a copy that is
// shifted or cut short fails the comparison.
struct Division {
    uint32_t mpr[2] = {0x11, 0x22};
    uint8_t dsp[128];
    Division() {
        for (int i = 0; i < 128; ++i) dsp[i] = static_cast<uint8_t>(i);
    }
};

TEST_F(MarkReaders, AnAvcHdDivisionIsReadBackWhole) {
    Division d;
    ASSERT_EQ(m_acsr->MarkAvcHdContentDivideStart(EntryId{1, 2}), 0u);
    // The plain numbers run from 1 to 8 in the order of the reader's outputs, which lets one loop
    // check them all. The offset needs more than 32 bits; cut to 32 it would come back as 9.
    ASSERT_EQ(m_acsr->MarkAvcHdContentRegDivideStart(1, 2, 3, &kT1, 4, 5, 6, 7, &kT2, 8, 0x900000009ull, 1, d.mpr,
                                                     d.dsp),
              0u);
    // The length adds up as 35 for a plain mark, 32 for eight words, 18 for two times of 9 bytes,
    // 8 for the offset, 1 for the flag, 8 for the two mpr words and 128 for dsp.
    EXPECT_EQ(Transaction().back().length, 230u);
    ASSERT_EQ(Restart(0), 0u);
    uint32_t w[8] = {}, mpr[2] = {};
    T_LTM c1{}, c2{};
    uint64_t offset = 0;
    uint8_t seamless = 0, dsp[128] = {};
    ASSERT_EQ(m_acsr->GetAvcHdContentRegDivideStartMarkInfo(&w[0], &w[1], &w[2], &c1, &w[3], &w[4], &w[5], &w[6], &c2,
                                                            &w[7], &offset, &seamless, mpr, dsp),
              0u);
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(w[i], i + 1);
    EXPECT_EQ(offset, 0x900000009ull);
    EXPECT_EQ(seamless, 1);
    EXPECT_EQ(c2.minute, kT2.minute);
    EXPECT_EQ(mpr[0], 0x11u);
    EXPECT_EQ(mpr[1], 0x22u);
    EXPECT_EQ(std::memcmp(dsp, d.dsp, 128), 0);
}

TEST_F(MarkReaders, APathDivisionFollowsOnlyItsOwnDivideStartAndIsReadWithItsPathsCut) {
    Division d;
    const std::string first = "/MP_ROOT/101PNV01/MAQ00001.MPG", second = "/B";
    ASSERT_EQ(m_acsr->MarkAvcHdContentDivideStart(EntryId{1, 2}), 0u);
    // The open division is an AVCHD one, so a registration by path of the M2PS kind is out of
    // order even though its arguments are good.
    EXPECT_EQ(m_acsr->MarkM2psContentRegDivideStart(first.c_str(), &kT1, 1, second.c_str(), &kT2, 2, 3, 0, d.mpr,
                                                    d.dsp),
              INT_ERCD_SEQUENCE);
    EXPECT_EQ(Transaction().size(), 2u) << "nothing written, no wrong idle";
    ASSERT_EQ(m_acsr->MarkCancel(), 0u);
    ASSERT_EQ(m_acsr->MarkM2psAutoDivideContentDivideStart(EntryId{3, 4}, 1), 0u);
    // A path of 256 characters is refused, and the same call with a short path succeeds next, so
    // the refusal leaves the open division usable.
    EXPECT_EQ(m_acsr->MarkM2psAutoDivideContentRegDivideStart(std::string(256, 'p').c_str(), &kT1, 1, second.c_str(),
                                                              &kT2, 2, 3, 0, d.mpr, d.dsp),
              INT_ERCD_INVALID_PARAM);
    ASSERT_EQ(m_acsr->MarkM2psAutoDivideContentRegDivideStart(first.c_str(), &kT1, 10, second.c_str(), &kT2, 20, 30, 1,
                                                              d.mpr, d.dsp),
              0u);
    // The paths are stored whole with their terminators: 30 + 1 + 2 + 1 + 214 = 248 bytes.
    EXPECT_EQ(Transaction().back().length, first.size() + 1 + second.size() + 1 + 214);
    ASSERT_EQ(Restart(0), 0u);
    uint32_t fl = 0, fd = 0, sl = 0, sd = 0, mpr[2] = {};
    char fp[8], sp[8];
    T_LTM c1{}, c2{};
    uint64_t offset = 0;
    uint8_t seamless = 0, dsp[128] = {};
    EXPECT_EQ(m_acsr->GetM2psContentRegDivideStartMarkInfo(sizeof fp, sizeof sp, &fl, fp, &c1, &fd, &sl, sp, &c2, &sd,
                                                           &offset, &seamless, mpr, dsp),
              INT_ERCD_SEQUENCE);
    ASSERT_EQ(m_acsr->GetM2psAutoDivideContentRegDivideStartMarkInfo(sizeof fp, sizeof sp, &fl, fp, &c1, &fd, &sl, sp,
                                                                      &c2, &sd, &offset, &seamless, mpr, dsp),
              0u);
    // The first path is cut to 7 characters and a terminator, and the second fits as 3 bytes. The
    // cut affects just the copy handed out: the durations, offset and flag are still read as
    // written.
    EXPECT_EQ(fl, 8u);
    EXPECT_EQ(std::string(fp), first.substr(0, 7));
    EXPECT_EQ(sl, 3u);
    EXPECT_EQ(std::string(sp), second);
    EXPECT_EQ(fd, 10u);
    EXPECT_EQ(sd, 20u);
    EXPECT_EQ(offset, 30u);
    EXPECT_EQ(seamless, 1);
    EXPECT_EQ(c1.second, kT1.second);
    EXPECT_EQ(std::memcmp(dsp + 64, d.dsp + 64, 64), 0);
}

}  // namespace readers_test
