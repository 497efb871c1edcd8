// MsmIf: the media state manager interface. It declares every state input any kind of
// state manager takes and every operation-inhibit query, answering with neutral defaults;
// MsmAvi (msm_avi.h) is the manager of media whose content an AV index keeps. A media
// manager creates one per medium and reaches it through MsmIf pointers.
#pragma once

#include "mpr/utils/mpr_types.h"

// A forward declaration is enough because only a pointer is held here; code that creates, deletes
// or uses the lock includes the full header.
class MprUtil_Lock;

// The inhibit record: 25 factor words, filled at once by GetInhInfo. The caller owns it.
struct MsmInhInfo {
    // Every word is a mask of inhibit factors, 0 meaning permitted. The M2PS and AVCHD words
    // alternate for record and play and are grouped after that, so assign by name and not by
    // position.
    UInt32 m2psMovieRecInh;
    UInt32 avcHdMovieRecInh;
    UInt32 m2psMoviePlayInh;
    UInt32 avcHdMoviePlayInh;
    UInt32 m2psMovieDeleteInh;
    UInt32 m2psMovieEraseInh;
    UInt32 m2psMovieAddInh;
    UInt32 m2psMovieMoveInh;
    UInt32 m2psMovieDivideInh;
    UInt32 m2psMovieConnectInh;
    UInt32 m2psMovieProtectInh;
    UInt32 avcHdMovieDeleteInh;
    UInt32 avcHdMovieEraseInh;
    UInt32 avcHdMovieAddInh;
    UInt32 avcHdMovieMoveInh;
    UInt32 avcHdMovieDivideInh;
    UInt32 avcHdMovieConnectInh;
    // Has no M2PS counterpart.
    UInt32 avcHdMovieReconstructInh;
    UInt32 avcHdMovieProtectInh;
    UInt32 stillRecInh;
    UInt32 stillPlayInh;
    UInt32 stillDeleteInh;
    UInt32 stillProtectInh;
    UInt32 formatInh;
    // Available through this record only; the interface has no single query for it.
    UInt32 aviRepairInh;
};
// Fails to build when a word is added or removed. MsmAvi::GetInhInfo and the row table of the
// console's GetInhInfo have to be changed along with this number.
static_assert(sizeof(MsmInhInfo) == 25 * 4, "25 factor words");

// Values of the device type and media type inputs.
namespace MPR {
// The console tables in msm_mcmd.cpp and its help text repeat these numbers as literals, so a
// changed or added value has to be carried over there.
constexpr UInt32 DEVICE_UNKNOWN = 0, DEVICE_DVD = 1, DEVICE_HDD = 2, DEVICE_VX = 3, DEVICE_SSD = 4,
                 DEVICE_NAND_VFS = 5, DEVICE_FLASH = 6, DEVICE_USB_EXTERNAL_DVD = 7, DEVICE_INTERNAL_ROM = 8;
// The gap from 1 to 8 is not free: the console names those values as DVD kinds.
constexpr UInt32 NO_MEDIA = 0, MEDIA_HDD = 12, MEDIA_VX = 13, MEDIA_VX_PRO = 14, MEDIA_VX_UNKNOWN = 15,
                 MEDIA_VX_FAKE = 16, MEDIA_VFS = 17, MEDIA_FLASH = 18, MEDIA_SSD = 19, MEDIA_VX_XC = 20,
                 MEDIA_UNSUPPORTED = 255;
}  // namespace MPR

// Every state input in the order of the interface's setters and getters: the name, the
// console keyword (null: the console cannot set it), whether the console passes the value
// as a flag, and the answer of the interface's default getter.
#define MSM_INPUT_LIST(X)                                   \
    X(DeviceType, "Device", 0, 0u)                          \
    X(MediaType, "Media", 0, 255u)                          \
    X(RecModel, "recModel", 0, 0u)                          \
    X(RcmDisc, "RcmDisc", 0, 255u)                          \
    X(FsType, "FsType", 0, 0xFFFFFFFFu)                     \
    X(AppFormat, "AppFormat", 0, 255u)                      \
    X(RegionCode, "RegionCode", 0, 0u)                      \
    X(ExistMenu, "ExistMenu", 1, 0u)                        \
    X(PhotoMovie, "PhotoMovie", 1, 0u)                      \
    X(HDTvSystem, "HDTvSystem", 0, 2u)                      \
    X(DvdTvSystem, "DvdTvSystem", 0, 2u)                    \
    X(SDTvSystem, "SDTvSystem", 0, 2u)                      \
    X(TvSystemPAL, "TvSystemPAL", 1, 0u)                    \
    X(WriteProtect, "Protect", 0, 0u)                       \
    X(AlmostWriteInh, "AlmostWriteInh", 1, 0u)              \
    X(FsMount, "FSMount", 1, 0u)                            \
    X(AvcHdLoad, "HDLoad", 1, 0u)                           \
    X(DvdLoad, "DvdLoad", 1, 0u)                            \
    X(M2psLoad, "M2psLoad", 1, 0u)                          \
    X(DcfLoad, "DCFLoad", 1, 0u)                            \
    X(AviLoad, "AVILoad", 1, 0u)                            \
    X(Salvage, "Salvage", 1, 0u)                            \
    X(AviRestore, "AVIRestore", 1, 0u)                      \
    X(HdAviRepair, "HdAviRepair", 1, 0u)                    \
    X(AviStillManage, "AVIStill", 1, 0u)                    \
    X(AviMovieManage, "AVIMovie", 1, 1u)                    \
    X(Finalized, "Finalized", 1, 0u)                        \
    X(FsFinalize, "FsFinalize", 1, 0u)                      \
    X(FsUnfinalize, "FsUnFinalize", 1, 1u)                  \
    X(RestartFinalize, "RestartFinalize", 1, 0u)            \
    X(Reconstruct, "Reconstruct", 1, 0u)                    \
    X(FsReconstruct, "FsReconstruct", 1, 0u)                \
    X(RestartReconstruct, "RestartReconstruct", 1, 0u)      \
    X(DriveAccident, "DriveAccident", 1, 0u)                \
    X(DubbingState, "DubbingState", 0, 0u)                  \
    X(SalvageReset, "SalvageReset", 1, 0u)                  \
    X(DiscAttribute, nullptr, 0, 255u)                      \
    X(DiscCategory, nullptr, 0, 255u)                       \
    X(DiscSize, "DiscSize", 0, 0xFFFFFFFFu)                 \
    X(AllInhState, "isAllInh", 1, 0u)                       \
    X(VxFlag, nullptr, 1, 0u)                               \
    X(MediaAgreement, nullptr, 1, 1u)                       \
    X(AvcHdDirMove, nullptr, 1, 0u)

// A derived manager overrides only what its kind of medium supports. Everything else keeps the
// defaults: setters drop the value, getters give the constant from the input list, operations
// report ER_NOT_SUPPORTED and inhibit queries INH_NOT_SUPPORTED.
class MsmIf {
public:
    // A status code, returned by functions that report success as 0. It must not be read as a
    // factor mask.
    static constexpr UInt32 ER_NOT_SUPPORTED = 0x23000003;
    // All 32 bits are set, so a caller that only tests for nonzero treats an unsupported operation
    // as inhibited.
    static constexpr UInt32 INH_NOT_SUPPORTED = 0xFFFFFFFF;
    // State manager kinds (GetMsmType).
    enum MsmType : UInt32 { MSM_UNKNOWN = 0, MSM_DCF = 1, MSM_DISC = 2, MSM_AVI = 3 };
    // Movie formats of the movie queries.
    enum MovieFormat : UInt32 { FORMAT_AVCHD = 20, FORMAT_M2PS = 30, FORMAT_MP4 = 40 };

    MsmIf();
    // Virtual because managers are held and deleted through MsmIf pointers.
    virtual ~MsmIf();
    // Copying is ruled out because two objects would then delete the same lock.
    MsmIf(const MsmIf&) = delete;
    MsmIf& operator=(const MsmIf&) = delete;

    virtual UInt32 Initialize() { return ER_NOT_SUPPORTED; }
    // The default leaves *type unchanged, so check the result before reading it.
    virtual UInt32 GetMsmType(UInt32* type) {
        (void)type;
        return ER_NOT_SUPPORTED;
    }
    // Stands outside the input list and therefore has no matching getter and no console keyword.
    virtual void SetDiscInfo(UInt32 value) { (void)value; }

// Takes only the name from a list row: X(FsMount, "FSMount", 1, 0u) becomes virtual void
// SetFsMount(UInt32 value). An input that a manager does not override is dropped silently.
#define MSM_DECLARE_SETTER(name, keyword, flag, def) \
    virtual void Set##name(UInt32 value) { (void)value; }
    // The list is expanded here for setters, then for getters, and once more in msm_mcmd.cpp for
    // the console's set table. A new row thus extends all three at once, while a derived class
    // still has to override the pair to store the value.
    MSM_INPUT_LIST(MSM_DECLARE_SETTER)
#undef MSM_DECLARE_SETTER
#define MSM_DECLARE_GETTER(name, keyword, flag, def) \
    virtual UInt32 Get##name() { return def; }
    MSM_INPUT_LIST(MSM_DECLARE_GETTER)
#undef MSM_DECLARE_GETTER

    virtual UInt32 GetInhInfo(MsmInhInfo* out) {
        (void)out;
        // The record is not written on this path, so its content is valid only when the result is
        // 0.
        return ER_NOT_SUPPORTED;
    }
    // The interface does not fix the record type, so the caller and the overriding manager have to
    // agree on what out points to.
    virtual UInt32 GetDiscInhInfo(void* out) {
        (void)out;
        return ER_NOT_SUPPORTED;
    }
    virtual UInt32 GetRecMovieInh(UInt32 format) {
        (void)format;
        // The default does not look at the format, so even a valid one gets the not-supported
        // mask.
        return INH_NOT_SUPPORTED;
    }
    virtual UInt32 GetPlayMovieInh(UInt32 format) {
        (void)format;
        return INH_NOT_SUPPORTED;
    }
    virtual UInt32 GetDeleteMovieInh(UInt32 format) {
        (void)format;
        return INH_NOT_SUPPORTED;
    }
    virtual UInt32 GetDivideMovieInh(UInt32 format) {
        (void)format;
        return INH_NOT_SUPPORTED;
    }
    virtual UInt32 GetConnectMovieInh(UInt32 format) {
        (void)format;
        // MsmAvi keeps this default; its connect factors are found in MsmInhInfo.
        return INH_NOT_SUPPORTED;
    }
    virtual UInt32 GetAddMovieInh(UInt32 format) {
        (void)format;
        return INH_NOT_SUPPORTED;
    }
    virtual UInt32 GetEraseMovieInh(UInt32 format) {
        (void)format;
        return INH_NOT_SUPPORTED;
    }
    virtual UInt32 GetMoveMovieInh(UInt32 format) {
        (void)format;
        return INH_NOT_SUPPORTED;
    }
    virtual UInt32 GetProtectMovieInh(UInt32 format) {
        (void)format;
        return INH_NOT_SUPPORTED;
    }
    // MsmAvi keeps this default as well and reports the factors in avcHdMovieReconstructInh.
    virtual UInt32 GetReconstructInh() { return INH_NOT_SUPPORTED; }
    virtual UInt32 GetStillRecInh() { return INH_NOT_SUPPORTED; }
    virtual UInt32 GetStillPlayInh() { return INH_NOT_SUPPORTED; }
    virtual UInt32 GetStillDeleteInh() { return INH_NOT_SUPPORTED; }
    virtual UInt32 GetStillProtectInh() { return INH_NOT_SUPPORTED; }
    virtual UInt32 GetFormatInh() { return INH_NOT_SUPPORTED; }
    virtual UInt32 GetFinalizeInh() { return INH_NOT_SUPPORTED; }
    virtual UInt32 GetUnfinalizeInh() { return INH_NOT_SUPPORTED; }

protected:
    // Getters may read a field without it, but changes and multi-field evaluations in a derived
    // class belong inside it.
    MprUtil_Lock* mp_stateLock;  // owned; guards the inputs of a derived manager
};
