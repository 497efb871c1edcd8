// The media core's answers as a scenario (or a test) scripts them for the media server: an
// asynchronous call of the server whose completion is scripted is not passed to the media
// core; the script posts its completion instead, or none.
//
//   mpr answer ID RESULT [WORD...]   the call that ID (the completion event, 0x40000001-
//                                    0x40000017 or 0x41000001-0x41000012) ends is answered with
//                                    the record {RESULT, WORD...} (at most 24 words)
//   mpr answer ID none               the call is taken and never answered
//   mpr answer ID default            back to the media core
//   mpr event ID [WORD...]           the core's event ID (0x40008000-0x400080FF,
//                                    0x41008000-0x410080FF) reaches the server now, its record
//                                    the words
// Numbers are decimal or 0x-hex.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mprscript {

// The completion that ends a scripted call: `none` posts nothing.
struct MprCoreAnswer {
    bool none;
    std::vector<uint32_t> record;  // result first
};

// Scripts `id`'s answer (installing the script in the server's wrappers); `clear` restores it.
void mprcore_answer(uint32_t id, const MprCoreAnswer& answer);
void mprcore_default(uint32_t id);
// Every answer back to the media core (the script stays installed, answering nothing).
void mprcore_clear();
// Posts the core's event `id` with its record to the server.
void mprcore_event(uint32_t id, const std::vector<uint32_t>& record);
// The calls the script answered since the last clear, by completion id.
std::vector<uint32_t> mprcore_answered();
// The verb's words after "mpr": "" when taken (and run when `run`), else why not.
std::string mprcore_verb(const std::vector<std::string>& args, bool run);

}  // namespace mprscript
