// The companion's capture sequence: one shot, or a continuous burst, as the AV processor
// runs it against the application.
//
// Only while the release-lock mask (area 5 word 0) is 0; otherwise the mask is logged and
// the shot refused. Per shot: S2_PERMISSION (after a countdown answer, until the application
// opens the release lock again; a countdown the application cancelled meanwhile fires nothing),
// START_CAPT (stopping when the answer's failed byte is 1), END_CAPT and its host
// acknowledgement (a flag of the next key-scan map), the encoded Exif JPEG into a spool slot of area 3, WRITE_CAPT_FILE; the
// slot is free again at that request's completion. A burst starts the next shot as soon as
// the release lock is open again, so several images may wait for their writes.
//
// At the mode dial's sweep panorama (the camera's settings pages say 80, or 57 for its 3D
// kind) a shot is a sweep: START_CAPT with step 1 (the image: the camera takes the number),
// the frames counted with PROGRESS_NOTIFY, END_CAPT, then the end of the sweep (ARC_STITCH
// with its result) and, once the camera holds the panorama's release-lock factor, the host
// acknowledgement. When the sweep was good the camera asks for the stitch (START_STITCH):
// the stitched picture (its size from the panorama's size and direction settings) goes
// through WRITE_CAPT_FILE under the sweep's number, and the stitch is answered after the
// write's completion. A failed sweep writes nothing; a stitch the camera never asks for
// (within the answer time-out) is logged and nothing is written. A sweep takes its frames
// from the live image: with the optical finder (LV_OVF_STATUS 16) the shutter is not released,
// as with a release lock. While a movie is shot (camera parameter 39) a full press at the
// sweep takes a plain shot: the camera takes it as a still during the movie.
//
// At hand-held night (mode dial values 56 and 96, the auto HDR off) a shot starts with step 1
// (the image), and after its write request the merged frames are counted with
// PROGRESS_NOTIFY until the count is full, where the camera ends its processing.
//
// With the auto HDR on (settings page entry 47 at 16 or 17) a shot is a sequence of three
// capture starts on one header: step 1 (the frame at the exposure the camera set: capture
// storage numbers it in slot 1), step 2 (the HDR picture merged from the frames: slot 2) and
// step 3 (the end), then END_CAPT. Each image is then written from a header of its own, as a
// single image's (its number in word 5, its limits in slot 0's places), and once both writes
// are answered the end of the HDR processing follows (AUTO_HDR_INFO, result 0). A camera that
// takes the first start as a single image (a still during a movie) gets a plain shot.
//
// Scheduler-clock marks "companion: S2 permission", "companion: start of capture" and
// "companion: write request" tell when each phase of a shot begins on this side; a sweep adds
// "companion: end of sweep" and "companion: stitch".
//
// Runs on the calling (scenario) thread; waits are on machine time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/companion/companion.h"

namespace sim::capture {

struct Controls {
    uint32_t burst = 1;          // shots of one press (continuous drive above 1)
    uint32_t forced_size = 0;    // not 0: the JPEG total the header claims
    uint32_t forced_nowrite = 0; // the header's no-write word
    // Release-lock factors the shot does not wait for: the start-up factors of services
    // this machine does not run yet (0: every factor counts).
    uint32_t lock_ignored = 0;
    // The main picture's size: 0 takes the size the camera asks for, its image size (byte 9
    // of the capture-settings block) at the camera's own L, M and S sizes; `avcapt picture`
    // gives another.
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t flat = -1;           // 0xRRGGBB: the shots show that one colour
    // The end of capture says noise reduction follows; its end (FPNR_END, command 51) is the
    // scenario's to send ("avsend 51") when it wants.
    bool noise_reduction = false;
    // Each press's shots are processed as an auto-HDR capture: once their writes are settled
    // the companion announces the end of the processing (AUTO_HDR_INFO, command 93, result
    // 0). The camera takes it only while it waits for the HDR picture (setting 55 AUTO_HDR on,
    // and after the NR end when noise reduction came first). Without it the end follows a
    // press whose capture end the camera's auto-HDR record (44) marked as processed so.
    bool auto_hdr = false;
    // A sweep panorama's result as the end of its sweep reports it (ARC_STITCH): 0 the sweep
    // is good and the stitch follows; another value a failed sweep, which writes nothing.
    uint8_t sweep_result = 0;
    // The scenario counts a sweep's frames and ends it itself (PROGRESS_NOTIFY, ARC_STITCH by
    // avsend): the companion only starts the sweep and ends its capture.
    bool sweep_by_scenario = false;
};

Controls& controls();

// Empty when every shot was written (or refused by the application in the way the
// sequence allows); else what stopped it.
std::string shoot(Companion& companion, uint32_t shots);

// The shutter key pressed fully (`press S2`): the same sequence for the burst length, once the
// release lock opens (a second at most). A lock that stays set or a capture the application
// refuses fires nothing, as on the camera: the reason is logged and the press succeeds.
std::string full_press(Companion& companion);

// Spool slots still waiting for their write's completion.
uint32_t slots_in_use();

// Captures the application took since the process started: the shutter's moments, which a
// front panel shows.
uint32_t captures_started();

// The companion's own picture cache: the last shot whose object number names no drive (a
// custom white-balance or other kept shot, which no card holds), as it was encoded. Empty
// (object 0) before such a shot; a shot on a card leaves it as it was.
struct KeptPicture {
    uint32_t object = 0;
    std::vector<uint8_t> file;
};
KeptPicture kept_picture();
// Replaces it (an empty one forgets it): for tests of what reads it.
void keep_picture(const KeptPicture& picture);

}  // namespace sim::capture
