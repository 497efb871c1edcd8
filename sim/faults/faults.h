// Faults the simulated hardware injects on purpose: each kind behind its own switch with its
// rate, every choice drawn from the run's seed, so that a run with faults replays from its
// seed and its scenario. All kinds are off unless a run asks for them, so a run without
// CAMERA_FAULTS and without a `fault` line behaves as the hardware always does.
//
// Kinds (the names CAMERA_FAULTS and the `fault` verb take):
//   card-write-fail     a card write fails with the card's error (EIO), as `card fail write` once
//   card-read-error     a card read returns EIO, that read only (a retry reads the data)
//   slow-card           a card write takes a while before it is done: up to the card's worst
//                       time (kSlowCardWorstMs, or the kind's MAX)
//   companion-late      the companion's answer to a request comes late: up to kCompanionLateMs
//                       (or MAX) of the machine's time; the answers after it keep their order
//   usb-disconnect      the PC's cable comes out in the middle of its reads of the drive the
//                       camera lends it (the PC reads the drive's first sectors as it mounts it)
//   flash-program-fail  a page of the internal flash fails to program (the program's error
//                       status), which the flash driver takes as a block gone bad
//
// A rate is the chance that one event of the kind (one card write, one card read, one
// answer, one transfer, one page program) strikes, from 0 to 1. Each kind draws from a
// stream of its own, seeded from the run's seed and the kind's name, so that turning one
// kind on does not change the choices of another.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

enum class FaultKind : int {
    CardWriteFail,
    CardReadError,
    SlowCard,
    CompanionLate,
    UsbDisconnect,
    FlashProgramFail,
    Count,
};

constexpr uint32_t kSlowCardWorstMs = 250;    // the write time-out a card may take at worst
constexpr uint32_t kCompanionLateMs = 1000;   // how late an answer may come at most

// The kind's name as CAMERA_FAULTS spells it.
const char* fault_name(FaultKind kind);

// Reads a fault list, "KIND=RATE[:MAX],KIND=RATE..." (MAX in milliseconds, for slow-card and
// companion-late), or "all" (every kind at its default rate), or "all=RATE"; an empty text
// or "none" turns every kind off. Returns "" and sets the faults, or the reason and changes
// nothing. Without `apply` it only checks.
std::string faults_configure(const std::string& spec, bool apply = true);
// The seed the faults draw from (CAMERA_SEED's number, as sys::parse_schedule reads it; unset: 1).
// Setting it starts every kind's stream afresh.
void faults_seed(uint64_t seed);
// CAMERA_FAULTS and CAMERA_SEED from the environment; false with the reason when one cannot
// be read (camera_main refuses the start, as for its other settings).
bool faults_from_env(std::string* error);
// The verb `fault KIND RATE[:MAX]|off` (and `fault none`) of the scenario runner.
void faults_register_verbs();

// Whether the kind is on (a rate above 0): a model that would do something only for the
// fault's sake (the PC's reads of its drive) does it only then.
bool fault_enabled(FaultKind kind);
// Whether this event of `kind` strikes: a draw from the kind's stream against its rate.
// A kind that is off draws nothing.
bool fault_strikes(FaultKind kind);
// How long the struck event takes, in milliseconds: drawn from the kind's stream, 1 to the
// kind's MAX (slow-card, companion-late).
uint32_t fault_delay_ms(FaultKind kind);
// Tells standard error that an event of the kind struck ("sim: fault KIND: WHAT"), so that a
// run's failure can be read beside the faults that led to it.
void fault_report(FaultKind kind, const std::string& what);
// How many events of the kind struck since the start.
uint64_t fault_count(FaultKind kind);
// Every kind off, the counts back to 0, the seed's streams restarted (tests).
void faults_reset();

}  // namespace sim
