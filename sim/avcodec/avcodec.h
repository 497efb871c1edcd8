// "/dev/avcodec": the codec of the companion AV processor as its driver offers it. Command
// requests carry {physical address, length} of a parameter block in simulated RAM (the
// shared area "IPCM Payload"), which the model copies before it returns; each command's
// completion is queued as an interrupt factor that the wait request (45) hands out, while
// commands go on from other threads. The result-fetch requests (27, 28, 29, 48) give the
// status word of the completion just reported. Layouts: mpr/codec/codec_device.h.
//
// Faults are armed per command: a raw status word on its next completion, or a completion
// that never comes; and a damaged access unit (the next one decoded or encoded).
//
// Behind the device runs a movie codec (movie_engine.h): DecStart decodes H.264 or MPEG-2 (and
// the MP4 files' length-prefixed H.264 and MPEG-4 Visual)
// from the host's rings and shows each picture for its frame duration; EncStart encodes the
// source (a y4m file, or a moving pattern) as H.264 with AAC, AC-3 or linear PCM into them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sim {

// Registers "/dev/avcodec" with nothing queued, no fault armed and the history cleared.
void avcodec_install();

// One command as the device received it.
struct AvcodecCommand {
    uint32_t request;            // request number (low byte of the code)
    std::vector<uint8_t> block;  // the block read from RAM, or the direct record
    uint8_t bufferKind;          // request 6 only
};
std::vector<AvcodecCommand> avcodec_commands();

// Queues a factor with the status word its result fetch will give (a notice, a dummy
// completion). Wakes the waiter.
void avcodec_raise(uint32_t factor, uint32_t word = 0);
// Queues a debug-file factor (30-33) with the 16-byte record request 26 gives for it.
void avcodec_raise_debug(uint32_t factor, uint32_t address, uint32_t size, uint8_t attribute, uint16_t fileNumber);

// The next completion of the command (request number) carries `word` as its raw status.
void avcodec_fault_status(uint32_t request, uint32_t word);
// The next completion of the command never comes.
void avcodec_fault_drop(uint32_t request);
// The next request of the command is refused (-EIO) and nothing is queued.
void avcodec_fault_refuse(uint32_t request);

// The movie engine on (the default after avcodec_install) or off: off, the movie commands
// only complete, for tests that play the codec's part in the shared tables themselves.
void avcodec_engine(bool on);

// The next access unit the decoder reads or the encoder writes is damaged.
void avcodec_fault_damage();

// The encoder's source from its next start: a 4:2:0 y4m file, scaled to the run size when
// it differs; "" the moving pattern (without end). Ended: the source gave its last picture.
void avcodec_source(const std::string& y4m);
bool avcodec_source_ended();
// The encoder's source from its next start: access units already coded (a movie's samples),
// written at their times in place of encoding: pictures as byte-stream units (the parameter
// sets put before each sync picture), audio as the frames they are. The times are 90 kHz,
// the first picture's decoding time at the start. Empty lists: back to avcodec_source's.
struct AvcodecCodedUnit {
    std::vector<uint8_t> bytes;
    uint32_t pts, dts;  // audio: pts only
    bool sync;
    uint32_t length = 0;  // with a reader (bytes empty): the most bytes the unit can take
};
// A unit's room in the encoder's stream ring: `size` bytes, the first `firstSize` of them at
// `first` and the rest at `second` (where the ring wraps; null when it does not).
struct AvcodecRingRoom {
    uint8_t* first = nullptr;
    uint32_t firstSize = 0;
    uint8_t* second = nullptr;
    uint32_t size = 0;
    uint8_t& operator[](uint32_t i) const { return i < firstSize ? first[i] : second[i - firstSize]; }
    // n bytes from `data` at offset `at` (at + n <= size).
    void put(uint32_t at, const uint8_t* data, uint32_t n) const;
};
// Where the units' bytes come from when they are not in the units: called on the encoder's
// thread as each unit is written (video or audio, its index in its list), once its ring has
// room for the unit's `length` bytes; it puts the unit's bytes straight into `room` (sized
// so) and their number into *length, at most the room; false ends the source there. A long
// movie is then read as it is recorded, not held, and not copied on its way into the ring.
using AvcodecCodedRead = std::function<bool(bool video, size_t index, const AvcodecRingRoom& room, uint32_t* length)>;
// mpeg4Dsi: the pictures are MPEG-4 Visual VOPs, and this their decoder-specific information
// (the VOS and VOL headers), written as an entry of its own ahead of the first picture, as
// the encoder does; its sync pictures are then I-VOP entries.
void avcodec_source_coded(std::vector<AvcodecCodedUnit> video, std::vector<AvcodecCodedUnit> audio,
                          AvcodecCodedRead read = {}, std::vector<uint8_t> mpeg4Dsi = {});
// Every picture the decoder shows from now on goes to FILE as I420, in display order ("":
// none). False when the file cannot be made.
bool avcodec_dump(const std::string& path);
struct AvcodecShown {
    uint32_t pictures;  // shown since the device was installed
    int width, height;  // of the last one
};
AvcodecShown avcodec_shown();

// Result fetches served, per fetch request number (27, 28, 29, 48, 26).
uint32_t avcodec_fetch_count(uint32_t request);
// Factors queued and not yet handed out.
uint32_t avcodec_pending();
// Monitor switch as requests 32/33 left it: 1 on, 0 off, -1 never set.
int avcodec_monitor();

// The scenario verb "codec" (verbs.cpp): faults and raised factors.
void avcodec_register_verbs();

}  // namespace sim
