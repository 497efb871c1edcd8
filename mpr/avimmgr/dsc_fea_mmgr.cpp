#include "mpr/avimmgr/dsc_fea_mmgr.h"

#include "mpr/dfs/dfs_if.h"
#include "mpr/dfs/fs_exclusive.h"
#include "fs/fsys/fsys.h"
#include "platform/sys/sys.h"

namespace dsc_fea_mmgr {
constexpr const char* kCardDevice = "/dev/vx";
constexpr UInt32 kCardBusyTimeout = 60000;  // ms a card operation may wait for the device
sys::Mutex s_consoleLock;
dfs_If* s_consoleDfs = nullptr;  // the console's own client
dfs_If* s_heldDfs = nullptr;     // the card manager's client the console records through
DscFeaMMgr* s_console = nullptr;
}  // namespace dsc_fea_mmgr
using namespace dsc_fea_mmgr;

MMgrGlobal::ErrCd DscFeaMMgr::GetMMgrSubType(UInt32* out) {
    *out = 2;
    return MMgrGlobal::ER_OK;
}

MMgrGlobal::ErrCd DscFeaMMgr::GetCodecType(UInt32* out) {
    *out = m_codec;
    return MMgrGlobal::ER_OK;
}

MMgrGlobal::ErrCd DscFeaMMgr::MovieWriteStart() {
    m_state = kAccessWriting;
    return MMgrGlobal::ER_OK;
}

MMgrGlobal::ErrCd DscFeaMMgr::MovieWriteEnd() {
    m_state = 0;
    return MMgrGlobal::ER_OK;
}

MMgrGlobal::ErrCd DscFeaMMgr::GetAccessState(UInt32* state) {
    *state = m_state;
    return MMgrGlobal::ER_OK;
}

MMgrGlobal::ErrCd DscFeaMMgr::GetMediaKind(UInt32* out) {
    *out = 2;
    return MMgrGlobal::ER_OK;
}

FeaMMgr* DscFeaMMgr::ConsoleLookup(UInt32 index) {
    if (index != 0) return nullptr;
    s_consoleLock.lock();
    // A card manager's client goes with its manager (the card pulled): so does the console's.
    if (s_console != nullptr && s_heldDfs != nullptr &&
        (dfs_If::IsValid(s_heldDfs) == 0 || dfs_If::FindByDeviceName(kCardDevice) != s_heldDfs)) {
        delete s_console;
        s_console = nullptr;
        s_heldDfs = nullptr;
    }
    if (s_console == nullptr) {
        // Where the card's own manager runs (the media server's start makes it), the card has
        // its client already: the console records through it once it holds the card's drive.
        dfs_If* held = dfs_If::FindByDeviceName(kCardDevice);
        if (held != nullptr) {
            if (held->GetDriveText() != nullptr) {
                s_heldDfs = held;
                s_console = new DscFeaMMgr(held, 3);
            }
        } else {
            auto* dfs = new dfs_If(kCardDevice, dfs::kVX, kCardBusyTimeout);
            // The camera's file server has the card mounted already: the client takes its drive.
            char drive[2] = {Fsys_GetDriveLetter(kCardDevice), '\0'};
            if (dfs->Mount(dfs_If::kAnyBackEnd, drive[0] != 0 ? drive : nullptr) == 0) {
                FsExclusive::SetDfsInstance(dfs);
                s_consoleDfs = dfs;
                s_console = new DscFeaMMgr(dfs, 3);
            } else {
                delete dfs;
            }
        }
    }
    FeaMMgr* found = s_console;
    s_consoleLock.unlock();
    return found;
}

void DscFeaMMgr::ReleaseConsole() {
    s_consoleLock.lock();
    delete s_console;
    s_console = nullptr;
    s_heldDfs = nullptr;
    if (s_consoleDfs != nullptr) {
        FsExclusive::ClearDfsInstance(s_consoleDfs);
        s_consoleDfs->Unmount(0);
        delete s_consoleDfs;
        s_consoleDfs = nullptr;
    }
    s_consoleLock.unlock();
}
