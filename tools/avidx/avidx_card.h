// The card session of avidx's acsr and edit commands: a simulated machine of the tool's own
// holds the card image in its VX slot, mounted as the memory card through the media core's
// file layer (a card manager registered with MprFileIf, whose operations the AV index's file
// interface is given), and one writable accessor on the medium's root ("vx:") under the
// accessor manager with the figures the still-camera side starts it with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mpr/utils/mpr_util_lock.h"

class CS_AviAcsr;
class MMgrIf;

// The memory card's device and its medium's prefix, as the media manager names the VX slot's.
inline constexpr const char* kAvidxCardDevice = "/dev/vx";
inline constexpr const char* kAvidxCardPrefix = "vx:";
inline constexpr int kAvidxManagerWaitMs = 60000;

// The card manager's completion of a command (its callback's result word).
struct AvidxManagerDone {
    MprUtil_Event event;
    UInt32 result = 0xFFFFFFFF;
    static UInt32 Callback(unsigned long, unsigned long, void* msg, unsigned long msgLen, void* user);
    bool Wait() { return event.Wait(kAvidxManagerWaitMs) == 1 && result == 0; }
};

class AvidxCard {
public:
    // The image as the command line gives it (for the refusals) and its absolute path; the
    // internal flash's set definition (device type 5) or the memory card's (3), the owner id.
    // False after a refusal on standard error (the caller ends with cardhost::finish(1)).
    bool Open(const std::string& imageArg, const std::string& image, bool flash, uint16_t owner);
    // The accessor unloaded and destroyed, the manager finished, the card unmounted.
    void Close();
    CS_AviAcsr* Accessor() const { return mp_acsr; }
    // Standard output kept off the media core's console chatter between the two, so that it
    // carries the session's answers alone.
    void Quiet();
    void Loud();

private:
    CS_AviAcsr* mp_acsr = nullptr;
    MMgrIf* mp_manager = nullptr;
    void* mp_done = nullptr;
    char m_drive[3] = {0, ':', '\0'};
    int m_savedStdout = -1;
};

// A command line's words: at most maxWords, split at blanks (a line's control bytes count as
// blanks, so that a damaged line reaches its command as words).
std::vector<std::string> avidx_words(const std::string& line, size_t maxWords);
