// The movie playback's error decision from the demultiplexer's and the decoder's reports.
#include <gtest/gtest.h>

#include <vector>

#include "mpr/player/play_movie_cam.h"

namespace play_movie_err_info_test {

constexpr UInt32 kDemuxCode = 0x50000001;
constexpr UInt32 kConverted = 0x1C000040;

// Filter codes convert to one known player code; the retry answer is the test's.
class Cam : public PlayMovieCam {
public:
    UInt32 retryAnswer = 1;
    void ForceState(UInt32 state) { m_errInfoMgrState = state; }

protected:
    // Zero stays zero, so the 0x1C000029 expected for informant 1 with code 0 cannot have come
    // from this conversion.
    UInt32 ConvertErrorCode(UInt32 code) override { return code == 0 ? 0 : kConverted; }
    // The code is ignored and the row picks the outcome: 1 gives restart kind 6, 2 gives restart
    // kind 7, 3 gives a stop, and 9, which is no valid answer, gives a stop with 0x1C000003.
    UInt32 CheckReadRetry(UInt32) override { return retryAnswer; }
};

struct Report {
    UInt32 informant, code;
    // Set, the error is decided on without waiting for the decoder to reach it.
    bool immediate;
};

struct Case {
    const char* name;
    std::vector<Report> reports;
    UInt32 retry;
    PlayErrInfo expected;
};

}  // namespace play_movie_err_info_test

using namespace play_movie_err_info_test;
using DecoderErr::ER_MOVIE_DECODE_FAILED;
using DecoderErr::ER_MOVIE_DECODER_DEMUX_ERROR_STREAM;
using DecoderErr::ER_MOVIE_DECODER_HW_ERROR;

TEST(PlayMovieErrInfo, Decisions) {
    const Case cases[] = {
        {"nothing reported", {}, 1, {0, 0, 0}},
        {"demux error held until the decoder reaches it",
         {{0, kDemuxCode, false}, {2, ER_MOVIE_DECODER_DEMUX_ERROR_STREAM, false}}, 1, {1, kConverted, 6}},
        {"held demux error, retry kind 7", {{0, kDemuxCode, false}, {2, ER_MOVIE_DECODER_DEMUX_ERROR_STREAM, false}},
         2, {1, kConverted, 7}},
        {"held demux error, no retry left",
         {{0, kDemuxCode, false}, {2, ER_MOVIE_DECODER_DEMUX_ERROR_STREAM, false}}, 3, {2, kConverted, 0}},
        {"a demux error alone waits", {{0, kDemuxCode, false}}, 1, {0, 0, 0}},
        {"decoder first, then the demux error is taken at once",
         {{2, ER_MOVIE_DECODER_DEMUX_ERROR_STREAM, false}, {0, kDemuxCode, false}}, 1, {1, kConverted, 6}},
        {"immediate demux error", {{0, kDemuxCode, true}}, 1, {1, kConverted, 6}},
        {"scramble held, then reached", {{1, 0, false}, {2, ER_MOVIE_DECODER_DEMUX_ERROR_STREAM, false}}, 1,
         {2, 0x1C000029, 0}},
        {"retry unchanged by a decode failure or another demux error",
         {{2, ER_MOVIE_DECODE_FAILED, false}, {2, ER_MOVIE_DECODE_FAILED, false}, {0, 0x50000009, true}}, 1,
         {1, kConverted, 6}},
        {"hardware error turns a retry into a stop", {{2, ER_MOVIE_DECODE_FAILED, false}, {2, ER_MOVIE_DECODER_HW_ERROR, false}},
         1, {2, kConverted, 0}},
        {"after a stop every report is ignored",
         {{1, 0, true}, {2, ER_MOVIE_DECODER_HW_ERROR, false}, {0, kDemuxCode, true}}, 1, {2, 0x1C000029, 0}},
        {"another decoder code", {{2, 0x16001999, false}}, 1, {1, 0x1C00001A, 6}},
        {"unknown informant", {{7, kDemuxCode, true}}, 1, {0, 0, 0}},
        {"illegal retry answer", {{2, ER_MOVIE_DECODE_FAILED, false}}, 9, {2, 0x1C000003, 0}},
    };
    for (const Case& c : cases) {
        Cam cam;
        cam.InitErrInfo();
        cam.retryAnswer = c.retry;
        for (const Report& r : c.reports) cam.SetErrInfo(r.informant, r.code, r.immediate);
        // Filled with 99 so that a field GetErrInfo fails to write shows up, even where zero is
        // expected.
        PlayErrInfo got{99, 99, 99};
        cam.GetErrInfo(&got);
        EXPECT_EQ(got.kind, c.expected.kind) << c.name;
        EXPECT_EQ(got.code, c.expected.code) << c.name;
        EXPECT_EQ(got.restartKind, c.expected.restartKind) << c.name;
        PlayErrInfo again{};
        cam.GetErrInfo(&again);
        EXPECT_EQ(again.kind, got.kind) << c.name << ": fetching changes nothing";
        // After the reset even a decided stop must read back as kind 0.
        cam.ResetErrInfo();
        cam.GetErrInfo(&got);
        EXPECT_EQ(got.kind, 0u) << c.name;
    }
}

TEST(PlayMovieErrInfo, UnknownStateStops) {
    Cam cam;
    // With a state the manager does not know, the report changes nothing and the fetch answers a
    // stop with 0x1C000003, not the converted code.
    cam.ForceState(5);
    cam.SetErrInfo(2, ER_MOVIE_DECODER_HW_ERROR, false);
    EXPECT_EQ(cam.GetErrState(), 5u);
    PlayErrInfo got{};
    cam.GetErrInfo(&got);
    EXPECT_EQ(got.kind, 2u);
    EXPECT_EQ(got.code, 0x1C000003u);
}
