/*
 * Turns the recorded state of one medium into bit masks that say which operations are inhibited,
 * where 0 means nothing stands in the way. Setters store single inputs under the state lock. A
 * query takes the lock, lets Evaluate reduce the inputs to elementary tests in a local Tests,
 * releases it, and ORs the tests that matter for its operation through one of the macros.
 * GetInhInfo does the same for the whole record, so its words describe one moment. DeviceType has
 * to be set before the inputs that are kept for a VX device only.
 */
#include "mpr/core/msm/msm_avi.h"

#include <cstring>

#include "mpr/core/msm/msm_mcmd.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/mpr_util_lock.h"

namespace {

// Inhibit factor bits.
constexpr UInt32 kInhWriteProtected = 0x1;
constexpr UInt32 kInhUnmatchTvSystem = 0x4;
constexpr UInt32 kInhInvalidFsInfo = 0x20;
constexpr UInt32 kInhInvalidMovieInfo = 0x40;
constexpr UInt32 kInhInvalidStillInfo = 0x80;
constexpr UInt32 kInhNoWritePermission = 0x800;
constexpr UInt32 kInhImpossibleType = 0x200000;
constexpr UInt32 kInhInvalidAviInfo = 0x40000000;
constexpr UInt32 kInhOther = 0x80000000;
// These bits have the same positions in the WriteProtect input and in the factor mask, so Evaluate
// passes them through without translation. Other input bits are dropped: 0x801 & 0xE0001 gives
// 0x1.
constexpr UInt32 kProtectBits = 0xE0001;    // software, bad blocks, medium, other
// The subset that blocks formatting; software and other protection are left out.
constexpr UInt32 kHardProtectBits = 0x60000;  // bad blocks, medium

// System 2 fits both settings. Otherwise pal 0 needs system 0 and a nonzero pal needs system 1, so
// system 3 is a mismatch for either: pal 1 with system 3 gives 0x4.
UInt32 msm_tv_test(UInt8 pal, UInt32 system) {
    if (system == 2) return 0;
    return (pal == 0 ? system != 0 : system != 1) ? kInhUnmatchTvSystem : 0;
}

// Device and media must form one of the listed pairs on file system 1. The reset values (fsType
// -1, media 255) fail, so a medium counts as an impossible type until its inputs are set. A VX
// device with MEDIA_VX_UNKNOWN or MEDIA_VX_XC fails too.
bool msm_medium_supported(Int32 fsType, UInt32 device, UInt32 media) {
    if (fsType != 1) return false;
    return (device == MPR::DEVICE_HDD && media == MPR::MEDIA_HDD) ||
           (device == MPR::DEVICE_VX && (media == MPR::MEDIA_VX || media == MPR::MEDIA_VX_PRO || media == MPR::MEDIA_VX_FAKE)) ||
           (device == MPR::DEVICE_SSD && media == MPR::MEDIA_SSD) ||
           (device == MPR::DEVICE_FLASH && media == MPR::MEDIA_FLASH);
}

// The value is logged as two 16-bit halves, high half first: 0x20001 is passed as 2 and 1.
void msm_trace(UInt32 subId, UInt32 value) { log::Put(2, MsmAvi::kLogMain, subId, 0, value >> 16, value & 0xFFFF); }

}  // namespace

// Each word holds 0 or the factor bits of one failed test, so a query is a plain OR of words. Only
// protect and hardProtect can carry several bits at once. stillManage is no factor but the raw
// flag that decides whether the AVI load test counts for stills.
struct MsmAvi::Tests {
    UInt32 hdTv, sdTv, type, protect, hardProtect, mount, hdLoad, m2psLoad, stillLoad, aviLoad, salvage, restore,
        hdRepair, reconstruct, restart, agreement;
    UInt8 stillManage;
};

MsmAvi::MsmAvi()
    : m_tvSystemPal(0), m_fsMount(0), m_avcHdLoad(0), m_m2psLoad(0), m_dcfLoad(0), m_aviLoad(0), m_salvage(0),
      m_aviRestore(0), m_hdAviRepair(0), m_aviStillManage(0), m_aviMovieManage(1), m_reconstruct(0),
      m_restartReconstruct(0), m_salvageReset(0), m_deviceType(0), m_mediaType(255), m_fsType(-1), m_hdTvSystem(2),
      m_sdTvSystem(2), m_writeProtect(0), m_dubbingState(0), m_vxFlag(0), m_mediaAgreement(1), m_avcHdDirMove(0) {
    // Takes the first empty slot and makes this instance the console's current one. The break
    // keeps one instance from filling several slots. When no slot is empty the manager still
    // works, but the console cannot reach it.
    for (UInt32 i = 0; i < MsmMcmd::kInstanceNum; ++i) {
        if (MsmMcmd::mp_msmInfo[i] == nullptr) {
            MsmMcmd::mp_msmInfo[i] = this;
            MsmMcmd::m_msmNum = static_cast<UInt8>(i);
            break;
        }
    }
}

// Frees the slot for the next instance. m_msmNum is left as it is, so if it pointed here the
// console reports a missing instance until another one is selected or created.
MsmAvi::~MsmAvi() {
    for (UInt32 i = 0; i < MsmMcmd::kInstanceNum; ++i) {
        if (MsmMcmd::mp_msmInfo[i] == this) MsmMcmd::mp_msmInfo[i] = nullptr;
    }
}

// Returns the medium's inputs to the unmounted state but keeps DeviceType, TvSystemPAL,
// AviStillManage and AviMovieManage. One lock spans all the assignments, so no query sees a
// half-reset state. Afterwards an AVCHD record query gives 0x40200060: impossible type 0x200000,
// no mount 0x20, no movie info 0x40 and no AVI info 0x40000000.
UInt32 MsmAvi::Initialize() {
    mp_stateLock->m_mutex.lock();
    m_mediaType = 255;
    m_fsType = -1;
    m_hdTvSystem = 2;
    m_sdTvSystem = 2;
    m_writeProtect = 0;
    m_dubbingState = 0;
    m_fsMount = m_avcHdLoad = m_m2psLoad = m_dcfLoad = m_aviLoad = m_salvage = 0;
    m_aviRestore = m_hdAviRepair = m_reconstruct = m_restartReconstruct = m_salvageReset = m_vxFlag = 0;
    m_mediaAgreement = 1;
    m_avcHdDirMove = 0;
    mp_stateLock->m_mutex.unlock();
    return 0;
}

UInt32 MsmAvi::GetMsmType(UInt32* type) {
    if (type == nullptr) return 1;
    *type = MSM_AVI;
    return 0;
}

// Common path of the one-byte inputs. The cast keeps the low byte only, so 0x100 would be stored
// as 0; pass 0 or 1. The trace comes after the unlock, which keeps logging out of the locked
// section, and it shows the stored byte rather than the argument.
void MsmAvi::StoreFlag(UInt8* field, UInt32 value, UInt32 subId) {
    mp_stateLock->m_mutex.lock();
    *field = static_cast<UInt8>(value);
    mp_stateLock->m_mutex.unlock();
    if (subId != 0) msm_trace(subId, *field);
}

// Expands to three separate statements without a block of its own, so it may stand only inside
// braces and never as the body of an unbraced if. The last semicolon comes from the place of use.
#define MSM_STORE_WORD(member, v)       \
    mp_stateLock->m_mutex.lock();       \
    member = v;                         \
    mp_stateLock->m_mutex.unlock()

void MsmAvi::SetDeviceType(UInt32 v) { MSM_STORE_WORD(m_deviceType, v); }
void MsmAvi::SetMediaType(UInt32 v) { MSM_STORE_WORD(m_mediaType, v); }
// The cast turns 0xFFFFFFFF into -1, the same value Initialize stores for an unknown file system.
void MsmAvi::SetFsType(UInt32 v) {
    MSM_STORE_WORD(m_fsType, static_cast<Int32>(v));
    msm_trace(0x102, static_cast<UInt32>(m_fsType));
}
void MsmAvi::SetHDTvSystem(UInt32 v) { MSM_STORE_WORD(m_hdTvSystem, v); }
void MsmAvi::SetSDTvSystem(UInt32 v) { MSM_STORE_WORD(m_sdTvSystem, v); }
// The word is stored unmasked, so GetWriteProtect returns bits that the queries ignore; Evaluate
// applies the masks.
void MsmAvi::SetWriteProtect(UInt32 v) { MSM_STORE_WORD(m_writeProtect, v); }
void MsmAvi::SetDubbingState(UInt32 v) {
    MSM_STORE_WORD(m_dubbingState, v);
    msm_trace(0x24B, m_dubbingState);
}
#undef MSM_STORE_WORD

void MsmAvi::SetTvSystemPAL(UInt32 v) { StoreFlag(&m_tvSystemPal, v, 0x244); }
void MsmAvi::SetFsMount(UInt32 v) { StoreFlag(&m_fsMount, v, 0x201); }
void MsmAvi::SetAvcHdLoad(UInt32 v) { StoreFlag(&m_avcHdLoad, v, 0x240); }
void MsmAvi::SetM2psLoad(UInt32 v) { StoreFlag(&m_m2psLoad, v, 0x246); }
void MsmAvi::SetDcfLoad(UInt32 v) { StoreFlag(&m_dcfLoad, v, 0x203); }
void MsmAvi::SetAviLoad(UInt32 v) { StoreFlag(&m_aviLoad, v, 0x205); }
void MsmAvi::SetSalvage(UInt32 v) { StoreFlag(&m_salvage, v, 0x241); }
void MsmAvi::SetAviRestore(UInt32 v) { StoreFlag(&m_aviRestore, v, 0x249); }
void MsmAvi::SetHdAviRepair(UInt32 v) { StoreFlag(&m_hdAviRepair, v, 0x252); }
void MsmAvi::SetAviStillManage(UInt32 v) { StoreFlag(&m_aviStillManage, v, 0x24A); }
void MsmAvi::SetAviMovieManage(UInt32 v) { StoreFlag(&m_aviMovieManage, v, 0x255); }
void MsmAvi::SetReconstruct(UInt32 v) { StoreFlag(&m_reconstruct, v, 0x247); }
void MsmAvi::SetRestartReconstruct(UInt32 v) { StoreFlag(&m_restartReconstruct, v, 0x248); }
void MsmAvi::SetSalvageReset(UInt32 v) { StoreFlag(&m_salvageReset, v, 0x243); }

// Ignored unless the device type is already DEVICE_VX. The comparison uses the byte after the cast
// and is done under the lock; the result is carried out in a local so that the trace runs unlocked
// and only on a real change.
void MsmAvi::SetVxFlag(UInt32 v) {
    mp_stateLock->m_mutex.lock();
    bool changed = false;
    if (m_deviceType == MPR::DEVICE_VX) {
        UInt8 before = m_vxFlag;
        m_vxFlag = static_cast<UInt8>(v);
        changed = before != m_vxFlag;
    }
    mp_stateLock->m_mutex.unlock();
    if (changed) msm_trace(0x257, m_vxFlag);
}

// A stored 0 inhibits AVCHD recording and no other operation. Other devices keep the initial 1, so
// the agreement test does not fail for them.
void MsmAvi::SetMediaAgreement(UInt32 v) {
    mp_stateLock->m_mutex.lock();
    if (m_deviceType == MPR::DEVICE_VX) m_mediaAgreement = static_cast<UInt8>(v);
    mp_stateLock->m_mutex.unlock();
}

// Kept for GetAvcHdDirMove; it feeds no inhibit factor.
void MsmAvi::SetAvcHdDirMove(UInt32 v) {
    mp_stateLock->m_mutex.lock();
    if (m_deviceType == MPR::DEVICE_VX) m_avcHdDirMove = static_cast<UInt8>(v);
    mp_stateLock->m_mutex.unlock();
}

// Caller holds the state lock.
void MsmAvi::Evaluate(Tests* t) const {
    // Copies everything the queries need, so the lock can be released before the masks are
    // combined. DubbingState, SalvageReset, AviMovieManage, VxFlag and AvcHdDirMove take no part
    // in the tests.
    t->hdTv = msm_tv_test(m_tvSystemPal, m_hdTvSystem);
    t->sdTv = msm_tv_test(m_tvSystemPal, m_sdTvSystem);
    t->type = msm_medium_supported(m_fsType, m_deviceType, m_mediaType) ? 0 : kInhImpossibleType;
    t->protect = m_writeProtect & kProtectBits;
    t->hardProtect = m_writeProtect & kHardProtectBits;
    // The mount and load flags inhibit while they are 0, which makes a freshly reset manager
    // refuse until its owner reports progress. hdLoad and m2psLoad share bit 0x40; the queried
    // format tells which of the two is meant.
    t->mount = m_fsMount == 0 ? kInhInvalidFsInfo : 0;
    t->hdLoad = m_avcHdLoad == 0 ? kInhInvalidMovieInfo : 0;
    t->m2psLoad = m_m2psLoad == 0 ? kInhInvalidMovieInfo : 0;
    t->stillLoad = m_dcfLoad == 0 ? kInhInvalidStillInfo : 0;
    t->aviLoad = m_aviLoad == 0 ? kInhInvalidAviInfo : 0;
    // From here a nonzero flag means outstanding work and inhibits; only agreement is reversed.
    // Salvage, restore, restart and agreement all map to 0x80000000, so a mask alone cannot tell
    // them apart.
    t->salvage = m_salvage != 0 ? kInhOther : 0;
    t->restore = m_aviRestore != 0 ? kInhOther : 0;
    // Uses the same bit as a missing AVI load, so 0x40000000 in an AVCHD mask can have either
    // cause.
    t->hdRepair = m_hdAviRepair != 0 ? kInhInvalidAviInfo : 0;
    // The only source of 0x800 in a result, since kProtectBits removes that bit from the
    // WriteProtect input.
    t->reconstruct = m_reconstruct != 0 ? kInhNoWritePermission : 0;
    t->restart = m_restartReconstruct != 0 ? kInhOther : 0;
    t->agreement = m_mediaAgreement == 0 ? kInhOther : 0;
    t->stillManage = m_aviStillManage;
}

// The factor sets of the queries, on one evaluated state.
#define MSM_REC_HD(t)                                                                                        \
    ((t).hdTv | (t).type | (t).protect | (t).mount | (t).hdLoad | (t).aviLoad | (t).salvage | (t).restore | \
     (t).hdRepair | (t).reconstruct | (t).restart | (t).agreement)
// Unlike the AVCHD set, this one ignores HD repair, reconstruct and media agreement. It also
// serves for M2PS editing.
#define MSM_REC_SD(t)                                                                                          \
    ((t).sdTv | (t).type | (t).protect | (t).mount | (t).m2psLoad | (t).aviLoad | (t).salvage | (t).restore | \
     (t).restart)
// MP4 depends on neither a TV system nor a movie or AVI load. Software protection is masked out: a
// protect value of 0x40001 leaves 0x40000.
#define MSM_REC_MP4(t) \
    ((t).type | ((t).protect & ~kInhWriteProtected) | (t).mount | (t).salvage | (t).restore | (t).restart)
// Playback writes nothing, so write protection, reconstruct and agreement are left out and a
// protected medium can still be played.
#define MSM_PLAY_HD(t)                                                                                             \
    ((t).hdTv | (t).type | (t).mount | (t).hdLoad | (t).aviLoad | (t).salvage | (t).restore | (t).hdRepair | \
     (t).restart)
#define MSM_PLAY_SD(t) \
    ((t).sdTv | (t).type | (t).mount | (t).m2psLoad | (t).aviLoad | (t).salvage | (t).restore | (t).restart)
#define MSM_PLAY_MP4(t) ((t).type | (t).mount | (t).salvage | (t).restore | (t).restart)
// The AVCHD record set without media agreement: a card that refuses recording for that reason can
// still be edited.
#define MSM_EDIT_HD(t)                                                                                       \
    ((t).hdTv | (t).type | (t).protect | (t).mount | (t).hdLoad | (t).aviLoad | (t).salvage | (t).restore | \
     (t).hdRepair | (t).reconstruct | (t).restart)
// The argument wp adds write protection for operations that change the medium. A missing AVI load
// counts only when the AVI manages stills as well.
#define MSM_STILL(t, wp)                                                                                       \
    ((t).type | ((wp) ? (t).protect : 0) | (t).mount | (t).stillLoad | ((t).stillManage ? (t).aviLoad : 0) | \
     (t).salvage | (t).restore | (t).restart)
// Mount and load failures do not appear here, so a medium whose content cannot be read can still
// be formatted.
#define MSM_FORMAT(t) ((t).hardProtect | (t).salvage | (t).restart)

// Callers must pass one of the three movie formats. Any other value prints a message and returns
// 0, the same value as for no inhibit.
UInt32 MsmAvi::GetRecMovieInh(UInt32 format) {
    if (format != FORMAT_AVCHD && format != FORMAT_M2PS && format != FORMAT_MP4) {
        MonLib::PutStr("[MSM]GetRecMovieInh, Invalid Arg!");
        MonLib::PutCrLf();
        return 0;
    }
    Tests t;
    // Only Evaluate needs the lock. The masks are built from the local copy, so a setter running
    // in between cannot mix two states into one answer.
    mp_stateLock->m_mutex.lock();
    Evaluate(&t);
    mp_stateLock->m_mutex.unlock();
    if (format == FORMAT_AVCHD) return MSM_REC_HD(t);
    if (format == FORMAT_M2PS) return MSM_REC_SD(t);
    return MSM_REC_MP4(t);
}

UInt32 MsmAvi::GetPlayMovieInh(UInt32 format) {
    if (format != FORMAT_AVCHD && format != FORMAT_M2PS && format != FORMAT_MP4) {
        MonLib::PutStr("[MSM]GetPlayMovieInh, Invalid Arg!");
        MonLib::PutCrLf();
        return 0;
    }
    Tests t;
    mp_stateLock->m_mutex.lock();
    Evaluate(&t);
    mp_stateLock->m_mutex.unlock();
    if (format == FORMAT_AVCHD) return MSM_PLAY_HD(t);
    if (format == FORMAT_M2PS) return MSM_PLAY_SD(t);
    return MSM_PLAY_MP4(t);
}

// Body of the six edit queries; invalidText lets the message name the query that was called. MP4
// is not accepted here, unlike in the record and play queries.
UInt32 MsmAvi::EditQuery(UInt32 format, const char* invalidText) {
    if (format != FORMAT_AVCHD && format != FORMAT_M2PS) {
        MonLib::PutStr(invalidText);
        MonLib::PutCrLf();
        return 0;
    }
    Tests t;
    mp_stateLock->m_mutex.lock();
    Evaluate(&t);
    mp_stateLock->m_mutex.unlock();
    return format == FORMAT_AVCHD ? MSM_EDIT_HD(t) : MSM_REC_SD(t);
}

// All six edits give the same mask for the same format. GetConnectMovieInh is not overridden in
// this class and so answers INH_NOT_SUPPORTED, although GetInhInfo does fill the connect words.
UInt32 MsmAvi::GetDeleteMovieInh(UInt32 f) { return EditQuery(f, "[MSM]GetDeleteMovieInh, Invalid Arg!"); }
UInt32 MsmAvi::GetDivideMovieInh(UInt32 f) { return EditQuery(f, "[MSM]GetDivideMovieInh, Invalid Arg!"); }
UInt32 MsmAvi::GetAddMovieInh(UInt32 f) { return EditQuery(f, "[MSM]GetAddMovieInh, Invalid Arg!"); }
UInt32 MsmAvi::GetEraseMovieInh(UInt32 f) { return EditQuery(f, "[MSM]GetEraseMovieInh, Invalid Arg!"); }
UInt32 MsmAvi::GetMoveMovieInh(UInt32 f) { return EditQuery(f, "[MSM]GetMoveMovieInh, Invalid Arg!"); }
UInt32 MsmAvi::GetProtectMovieInh(UInt32 f) { return EditQuery(f, "[MSM]GetProtectMovieInh, Invalid Arg!"); }

UInt32 MsmAvi::StillQuery(bool withWriteProtect) {
    Tests t;
    mp_stateLock->m_mutex.lock();
    Evaluate(&t);
    mp_stateLock->m_mutex.unlock();
    return MSM_STILL(t, withWriteProtect);
}

UInt32 MsmAvi::GetStillRecInh() { return StillQuery(true); }
// The only still query without write protection, because viewing changes nothing.
UInt32 MsmAvi::GetStillPlayInh() { return StillQuery(false); }
UInt32 MsmAvi::GetStillDeleteInh() { return StillQuery(true); }
UInt32 MsmAvi::GetStillProtectInh() { return StillQuery(true); }

UInt32 MsmAvi::GetFormatInh() {
    Tests t;
    mp_stateLock->m_mutex.lock();
    Evaluate(&t);
    mp_stateLock->m_mutex.unlock();
    return MSM_FORMAT(t);
}

// Returns 1 for a null record and leaves the state untouched.
UInt32 MsmAvi::GetInhInfo(MsmInhInfo* out) {
    if (out == nullptr) return 1;
    Tests t;
    mp_stateLock->m_mutex.lock();
    Evaluate(&t);
    mp_stateLock->m_mutex.unlock();
    // Presets every word to INH_NOT_SUPPORTED. All 25 words are assigned below, so this shows only
    // for a field that is added to the record but not filled here.
    std::memset(out, 0xFF, sizeof(*out));
    UInt32 sd = MSM_REC_SD(t);
    out->m2psMovieRecInh = sd;
    out->m2psMoviePlayInh = MSM_PLAY_SD(t);
    out->m2psMovieDeleteInh = out->m2psMovieEraseInh = out->m2psMovieAddInh = out->m2psMovieMoveInh = sd;
    out->m2psMovieDivideInh = out->m2psMovieConnectInh = out->m2psMovieProtectInh = sd;
    out->avcHdMovieRecInh = MSM_REC_HD(t);
    out->avcHdMoviePlayInh = MSM_PLAY_HD(t);
    UInt32 edit = MSM_EDIT_HD(t);
    out->avcHdMovieDeleteInh = out->avcHdMovieEraseInh = out->avcHdMovieAddInh = out->avcHdMovieMoveInh = edit;
    out->avcHdMovieDivideInh = out->avcHdMovieConnectInh = out->avcHdMovieProtectInh = edit;
    // The AVCHD record set without HD repair, agreement and the reconstruct flag. A pending
    // reconstruction must not inhibit the operation that clears it up.
    out->avcHdMovieReconstructInh = t.hdTv | t.type | t.protect | t.mount | t.hdLoad | t.aviLoad | t.salvage |
                                    t.restore | t.restart;
    out->stillRecInh = out->stillDeleteInh = out->stillProtectInh = MSM_STILL(t, true);
    out->stillPlayInh = MSM_STILL(t, false);
    out->formatInh = MSM_FORMAT(t);
    // Leaves out restore and HD repair, so a pending repair does not block itself, yet the AVI
    // must be loaded.
    out->aviRepairInh = t.type | t.protect | t.mount | t.aviLoad | t.salvage | t.restart;
    return 0;
}
