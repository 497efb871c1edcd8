#include "mpr/avimmgr/dsc_fea_mmgr.h"

#include "mpr/dfs/dfs_if.h"
#include "mpr/dfs/fs_exclusive.h"
#include "fs/fsys/fsys.h"
#include "platform/sys/sys.h"

namespace dsc_fea_mmgr {
constexpr const char* kCardDevice = "/dev/vx";
constexpr UInt32 kCardBusyTimeout = 60000;  // ms a card operation may wait for the device
sys::Mutex s_consoleLock;
dfs_If* s_consoleDfs = nullptr;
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
    if (s_console == nullptr) {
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
    FeaMMgr* found = s_console;
    s_consoleLock.unlock();
    return found;
}

void DscFeaMMgr::ReleaseConsole() {
    s_consoleLock.lock();
    delete s_console;
    s_console = nullptr;
    if (s_consoleDfs != nullptr) {
        FsExclusive::ClearDfsInstance(s_consoleDfs);
        s_consoleDfs->Unmount(0);
        delete s_consoleDfs;
        s_consoleDfs = nullptr;
    }
    s_consoleLock.unlock();
}
