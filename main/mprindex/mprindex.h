// An AV index of the medium that a scenario (or a test) writes, answering the media server's
// play-list queries as the media core's AV index answers them: contents by recording date
// (oldest first, in the order given within a date) and the AVCHD movies in recording order.
// A list query writes at most its maxCount entries and counts those. The media core keeps no
// AV index of its own yet; this one stands in for its queries on the running camera.
//
//   mpr contents FILE      the index of FILE (under $CAMERA_ROOT/media/), one content a line:
//                              TYPE DATE [TIME] NUMBER
//                          TYPE avchd, avcmp4 or mpeg4mp4; DATE YYYY-MM-DD; TIME HH:MM:SS;
//                          NUMBER an MP4 file's DCF number as FOLDER-FILE (101-0001), or an
//                          AVCHD entry as GROUP/CONTENT (2/7); "#" starts a comment
//   mpr contents none      no index (every query answers the core's "not created", 3)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mprscript {

struct MprIndexContent {
    uint32_t id;         // 1.. in the order given
    uint32_t typeCombi;  // 16 AVCHD, 8 AVC MP4, 4 MPEG-4 MP4
    uint32_t date;       // YYYYMMDD
    uint8_t hour, minute, second;
    uint32_t dcfNumber;  // MP4: folder * 10000 + file; AVCHD: group * 10000 + content
    uint32_t groupId;    // AVCHD
    uint32_t contentId;  // AVCHD
};

// Empties the index (it stays installed).
void mprindex_clear();
// Adds one content (its id the next one); returns the id.
uint32_t mprindex_add(uint32_t typeCombi, uint32_t date, uint32_t dcfNumber);
std::vector<MprIndexContent> mprindex_contents();
// Takes a content out (as a delete would).
void mprindex_remove(uint32_t id);
// The contents by date, as the play lists see them.
std::vector<uint32_t> mprindex_ids_by_date();
// Query n (1 date count, 2 date list, 3 content count, 4 content list, 5 count by type,
// 6 attributes, 7 entry ids, 8 content ids of entries) answers `result` from now on (0: answers
// again), or only the next `times` calls of it.
void mprindex_fail(uint32_t query, uint32_t result, uint32_t times = 0);
uint32_t mprindex_calls();
// Installs the index as the play lists' AV index; uninstall restores the media core's.
void mprindex_install();
void mprindex_uninstall();
// Reads an index file: "" on success (the index replaced), else why it was refused.
std::string mprindex_load(const std::string& path);
void mprindex_register_verbs();

}  // namespace mprscript
