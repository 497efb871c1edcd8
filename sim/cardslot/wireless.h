// The wireless SD card: an SD card (profile line "wireless 1") whose identification names it
// ("EYEFI", the product name of its card identification) and which answers the camera
// through four control files of its FAT volume, "EyeFi/REQM", "REQC", "RSPM" and "RSPC".
// When the camera writes the first sector of "REQC" (the header {sequence, date, time}),
// the card reads the request in "REQM", writes its answer into "RSPM", then echoes the
// sequence in the first four bytes of "RSPC" (all behind the camera's file system, as the
// card's own controller does). A silent card answers nothing.
//
// Requests answered: "s" (the card status), "o" (a parameter: 255 the version, with the
// capability and network address from version 4 on; 15 the capability; 1 the network
// address; 11, 10, 5, 16, 14), "O" (a parameter written: kept, 10 is the upload switch);
// any other command gets four zero bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace sim {

struct WirelessCardControls {
    uint8_t version = 4;
    uint8_t capability = 0x10;      // answered for parameter 15 and within the version record
    uint8_t status = 0;             // the card status the "s" request answers
    uint8_t param11 = 0;            // the flag parameter 11 reads
    uint8_t mac[6] = {0x00, 0x18, 0x56, 0x01, 0x02, 0x03};
    bool silent = false;            // no answer at all: the camera's poll runs out
    // The answer appears on the Nth read of "RSPC" after the request (0: at once, when
    // "REQC" is written).
    uint32_t answer_on_read = 0;
    // When not empty, "RSPM" gets these bytes instead of the card's answer (a hostile card).
    std::vector<uint8_t> answer_override;
};
void wireless_set_controls(const WirelessCardControls& controls);
WirelessCardControls wireless_controls();

// Every request the card saw (a "REQC" header with a command in "REQM"), oldest first.
struct WirelessRequest {
    int64_t at_ns;                  // the machine's monotonic time of the "REQC" write
    uint32_t sequence;
    std::vector<uint8_t> bytes;     // the request: "REQM" up to its last non-zero byte
};
std::vector<WirelessRequest> wireless_requests();
// The last value the camera wrote into parameter `id` through "O"; -1 none.
int32_t wireless_written_param(uint8_t id);
// Writes (any sector) the card received since it was inserted or the count was read.
uint64_t wireless_take_write_count();

// ---- the slot's side (sim/cardslot) --------------------------------------------------------

// A wireless card was inserted: requests, written parameters and counts start afresh.
void wireless_card_inserted();
// Back to the defaults (a fresh machine).
void wireless_reset();
// Called by the slot, with its lock held, around the transfers of a wireless card's image
// `fd`: after `count` sectors at `sector` were written, and before they are read.
void wireless_after_write(int fd, uint64_t sector, uint64_t count);
void wireless_before_read(int fd, uint64_t sector, uint64_t count);

}  // namespace sim
