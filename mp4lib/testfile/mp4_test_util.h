// Shared by the MP4 library's tests: a scratch folder removed at exit, outside commands,
// and a camera movie built with the camera's own values.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "mp4lib/qmf.h"
#include "mp4lib/testfile/mp4_test_file.h"

namespace mp4test {

// "$TMPDIR/mp4lib-test-<pid>", made on first use and removed when the program ends.
const std::string& scratch();
// Runs a shell command; its standard output (and error when `withErrors`) and exit status.
struct Output {
    int m_status;
    std::string m_text;
};
Output run(const std::string& command, bool withErrors = false);
bool have(const char* tool);
// An ffmpeg test file of `seconds` seconds made once per set of extra options and kept in
// the scratch folder: testsrc at 30 fps and a 48 kHz sine, H.264 and AAC.
std::string ffmpeg_file(const std::string& extra, double seconds = 2.0);

// The camera's values: brands, movie and media time scales, language.
inline constexpr UInt32 kMinorAvc = 0x012B0058;
inline constexpr UInt32 kVxnv = qmf_Fourcc("VXNV");
inline constexpr UInt32 kMovieScale = 90000;
inline constexpr UInt16 kUnd = 0x55C4;

struct CameraTracks {
    qmf_Track* mp_video = nullptr;
    qmf_Track* mp_audio = nullptr;
    qmf_SampleEntry* mp_videoEntry = nullptr;
    qmf_SampleEntry* mp_audioEntry = nullptr;
};
// Creates the movie and its two tracks as the camera's movie writer does (AVC 320x240,
// AAC 2 channels at 48 kHz with an edit list); returns the first failure. Non-zero
// `fragmentOptions` start fragmented writing before the tracks.
UInt32 build_camera_movie(qmf_Handle* handle, CameraTracks* tracks, UInt32 fragmentOptions = 0);
// Adds `frames` video samples (1001 each at 30000, chunks of 15, a sync at each chunk's
// start) and after each video chunk the audio of the same time (1024 each) as one chunk,
// at consecutive offsets from `base`; the bytes they take (0 after a failure).
UInt64 add_camera_samples(const CameraTracks& tracks, UInt32 frames, UInt64 base);

// Writes a fragmented camera movie: `fragments` fragments of `framesPerFragment` pictures
// (a sync picture first) and the audio of their time, after an initial movie that holds one
// such group itself when `initialSamples` (of `initialFrames` pictures when not 0), then the
// random access index; the first failure.
// The media bytes are left unwritten.
UInt32 write_fragmented_camera_file(Mp4FileIf* file, UInt32 fragments, UInt32 framesPerFragment, bool initialSamples,
                                    UInt32 initialFrames = 0);

}  // namespace mp4test
