// AV-index managers of the simulated card for the file layer's tests: made through the
// managers' factory with a prefix, their completions caught, mounted on the card's drive.
#pragma once

#include <cstring>

#include "fs/fsys/tests/fsys_fixture.h"
#include "mpr/mmgrif/mmgr_if.h"
#include "mpr/utils/mpr_util_lock.h"

namespace mprtest {

struct ManagerCompletion {
    MprUtil_Event event;
    UInt32 result = 0xFFFFFFFF;

    static UInt32 Callback(unsigned long, unsigned long, void* msg, unsigned long msgLen, void* user) {
        auto* c = static_cast<ManagerCompletion*>(user);
        if (msgLen >= 4) std::memcpy(&c->result, msg, 4);
        c->event.Set(1);
        return 0;
    }
};

// A manager of "/dev/vx" under `prefix`; null when the factory refused.
inline MMgrIf* MakeCardManager(const char* prefix, UInt32 uniqueId, ManagerCompletion* done) {
    MMgrIf::DscAviCreateParam p = {uniqueId, 3, "/dev/vx", prefix, 1000, 1};
    MMgrIf* made = nullptr;
    if (MMgrIf::NewDscAviMMgr(&p, &made) != MPR::ER_OK) return nullptr;
    made->SetCallbackFunc(&ManagerCompletion::Callback, 0, done);
    return made;
}

// The card's drive mounted in the file system and the manager on it; its completion's result.
inline UInt32 MountCard(MMgrIf* mmgr, ManagerCompletion* done) {
    char drive[3] = {fsystest::mount("/dev/vx"), ':', '\0'};
    if (mmgr->Mount(drive) != MPR::ER_OK || done->event.Wait(60000) != 1) return 0xFFFFFFFF;
    return done->result;
}

// The case's end: the card's drive that MountCard mounted in the file system goes too (the
// file system outlives the case in a shared process, and a drive left mounted refuses the
// next case's mount). Called after the case's managers are deleted.
inline void UnmountCardDrive() {
    const char letter = Fsys_GetDriveLetter("/dev/vx");
    if (letter != 0) Fsys_Unmount(letter, 1);
}

}  // namespace mprtest
