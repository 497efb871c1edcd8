// The media journal: every write the machine's media store (the two card slots' images and
// the internal flash's image), in the order they store them, kept in a file, so that a
// power-cut case can rebuild the media as they stood when the power went at any one of
// them, from a single run. The scenario verbs:
//   journal FILE      from now on every stored write goes to FILE (below $CAMERA_ROOT)
//   journal mark      a mark record: the cut points a case counts start here
//   journal off       ends the journal
// A card's write is one write call as the card takes it (what `card vx crash-after N`
// counts); the flash's are the image file's changes (a page written, a page or block
// punched back to erased).
//
// The file is a run of records, each a MediaJournalRecord followed by its `bytes` bytes of
// data (none for a hole and a mark), all fields little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim {

enum MediaJournalMedium : uint8_t {
    kJournalVxCard = 0,   // the Vexa Card slot's image
    kJournalSdCard = 1,   // the SD/MMC slot's image
    kJournalFlash = 2,    // the internal flash's image ("media/onenand.img")
    kJournalMark = 3,     // `journal mark`
};

struct MediaJournalRecord {
    uint8_t medium;       // MediaJournalMedium
    uint8_t hole;         // 1: the bytes became a hole of the image (they read as its blank)
    uint16_t reserved;
    uint32_t bytes;       // of the image changed; the data that follows (0 for a hole)
    uint64_t byte_pos;    // in the image file
};
static_assert(sizeof(MediaJournalRecord) == 16);
static_assert(offsetof(MediaJournalRecord, bytes) == 4);
static_assert(offsetof(MediaJournalRecord, byte_pos) == 8);

// Adds the verb `journal` to the scenario runner.
void media_journal_register_verbs();

}  // namespace sim
