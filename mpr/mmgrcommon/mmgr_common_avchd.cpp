/*
 * Ties a media manager to the AVCHD database: it makes the database object, loads it for the
 * medium that the media state describes, copies the findings into that state and answers queries
 * from it. Creation comes before loading and unloading before destruction; the combined methods do
 * both steps in one call. The methods share the object pointer, the load flag and dubbing state
 * held in the MsmIf, and the manager's load mask in MMgrCtrlState. In dubbing state 1 the object
 * is borrowed, so it is unloaded as a secondary medium and not deleted by the combined teardown.
 * Fail logs, prints and returns a code, so a nested failure is recorded at each level that reports
 * it.
 */
#include "mpr/mmgrcommon/mmgr_common_avchd.h"

#include <cstring>
#include <new>

#include "ifo/hdavc/hdavc_ifo_if.h"
#include "mpr/core/msm/msm_if.h"
#include "mpr/filter/read/cache/cache_db.h"
#include "mpr/mmgr/mmgr_err.h"
#include "mpr/mmgr/mmgr_log.h"
#include "mpr/mmgr/mmgr_mcmd.h"
#include "mpr/mmgrcontrol/mmgr_ctrl.h"
#include "mpr/utils/mpr_upcalls.h"

using namespace MMgrGlobal;

namespace {

// Goes into both the log record and the console line; the log turns such a directory and file name
// into a number.
const char* const kFile = "mmgrcommon/MMgrCommonAvcHd";

// These numbers name the failing method in the log. The Sub methods have their own, so a load that
// fails inside CreateAndLoadAvcHd is logged under 419 first and then under 401.
constexpr UInt32 kFuncCreate = 3, kFuncCreateSub = 417, kFuncDestroy = 400,
                 kFuncLoad = 401, kFuncUnload = 69, kFuncDestroyUnload = 402, kFuncLoadSub = 419,
                 kFuncUnloadSub = 420, kFuncSalvageStatus = 404, kFuncFormatTime = 125,
                 kFuncMediaInfo = 119, kFuncResolution = 405, kFuncResolutionSub = 421, kFuncInhInfo = 116,
                 kFuncOriginal = 406, kFuncPlaylist = 407, kFuncDuration = 408, kFuncFaceCount = 409,
                 kFuncChapterCount = 410, kFuncFolderDate = 137, kFuncGetTitle = 94, kFuncSetTitle = 93;

// A device type outside this list is still treated as flash by GetRecordingDeviceType, but
// CheckSalvageStatus answers "no salvage" for it.
constexpr UInt32 kDeviceDvd = 1, kDeviceHdd = 2, kDeviceCard = 3, kDeviceFlash = 6, kDeviceUsbDvd = 7;
constexpr UInt16 kMaskDvd = 0x1, kMaskAvcHd = 0x2;
constexpr UInt32 kRootLayoutCard = 2, kRootLayoutMmc = 5;  // the AVCHD root's two layouts on a card

// Database character codes and the media core's, side by side.
constexpr UInt32 kCharCodes[][2] = {{1, 24},   {2, 25},   {3, 2},    {4, 3},    {5, 26},   {6, 27},  {7, 7},
                                     {129, 28}, {144, 29}, {145, 30}, {146, 8},  {147, 9},  {148, 10}, {149, 11},
                                     {150, 12}, {151, 13}, {152, 14}, {153, 15}};

// The media class of a media type for the database's load; -1: refused.
int common_media_class(UInt32 mediaType) {
    // An unlisted type, such as 3 or 13, makes LoadAvcHdSub refuse the medium before it makes any
    // call to the database.
    switch (mediaType) {
    case 1:
    case 8: return 0;
    case 2:
    case 5:
    case 6: return 1;
    case 4:
    case 7:
    case 12:
    case 14:
    case 15:
    case 16:
    case 18:
    case 19:
    case 20: return 2;
    default: return -1;
    }
}

}  // namespace

// The pointers are kept without ownership. The log may be null, which Fail checks, but the media
// state is used unchecked throughout and must outlive this object.
MMgrCommonAvcHd::MMgrCommonAvcHd(UInt32 mmgrId, const Handles& handles, MsmIf* msm, MMgr_Mcmd* mcmd, MMgr_Log* log)
    : mp_msm(msm), mp_mcmd(mcmd), mp_log(log), mp_dfsIf(handles.fileSystem), mp_aviIndex(handles.aviIndex),
      m_mmgrId(mmgrId), mp_avcHdIfo(nullptr) {}

// The owner destroys the database first; the glue only lets go of it.
MMgrCommonAvcHd::~MMgrCommonAvcHd() {
    mp_msm = nullptr;
    mp_mcmd = nullptr;
    mp_avcHdIfo = nullptr;
}

// Hands the code back unchanged, so a caller can report and return in one statement, or drop the
// result and carry on. Database codes pass through unconverted: callers get them mixed with the
// managers' own ER_ codes.
UInt32 MMgrCommonAvcHd::Fail(UInt32 funcId, UInt32 code, const char* text, UInt32 line) {
    if (mp_log != nullptr) mp_log->PutError(funcId, code, line, kFile);
    MMgrErr::PrintErrorLine(MMgrErr::kKindCommon, MMgrErr::PrefixOf(code), kFile, text, code, line);
    return code;
}

// True means the query has to be refused. Both conditions count: an object that was created but
// not yet loaded is refused as well.
bool MMgrCommonAvcHd::NotLoaded(const char* line) {
    if (mp_msm->GetAvcHdLoad() != 0 && mp_avcHdIfo != nullptr) return false;
    // The doubled backslash leaves a backslash and an "n" in the format, and Printf itself turns
    // that pair into a line end.
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "%s\\n", line);
    return true;
}

// Answers the database's device number: 0 for DVD, 1 for hard disk, 2 or 5 for a card and 3 for
// everything else. The same numbers serve as root layouts in HasAvcHdRoot.
UInt32 MMgrCommonAvcHd::GetRecordingDeviceType() {
    UInt32 device = mp_msm->GetDeviceType();
    if (device == kDeviceDvd || device == kDeviceUsbDvd) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetRecordingDeviceType : Device DVD\\n");
        return 0;
    }
    if (device == kDeviceHdd) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetRecordingDeviceType : Device HDD\\n");
        return 1;
    }
    if (device == kDeviceCard) {
        bool mmc = mp_msm->GetVxFlag() != 0;
        bool agree = mp_msm->GetMediaAgreement() != 0;
        // The agreement decides whether the flag is taken as it stands or reversed: flag and
        // agreement both set, or both clear, give 5, while one without the other gives 2.
        if (mmc == agree) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetRecordingDeviceType : Device MMCP\\n");
            return 5;
        }
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetRecordingDeviceType : Device VX\\n");
        return 2;
    }
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetRecordingDeviceType : Device Flash\\n");
    return 3;
}

// The bit is worked out afresh from the current device type at load and at unload, so the type
// must stay the same in between; otherwise the unload would clear the other family's bit and leave
// this one set.
UInt16 MMgrCommonAvcHd::LoadMaskBit() {
    UInt32 device = mp_msm->GetDeviceType();
    return device == kDeviceDvd || device == kDeviceUsbDvd ? kMaskDvd : kMaskAvcHd;
}

// ---- create and destroy ------------------------------------------------------------------------

ErrCd MMgrCommonAvcHd::CreateAvcHdSub(hdAvcIfo_If** out) {
    *out = nullptr;
    hdAvcIfo_If* object = nullptr;
    // An allocation failure is turned into a null pointer, so it leaves as a result code like any
    // other failed creation. The device number is fixed here, so the media state must already
    // describe the medium.
    try {
        object = new hdAvcIfo_If(mp_aviIndex, GetRecordingDeviceType());
    } catch (const std::bad_alloc&) {
        object = nullptr;
    }
    // A database that could not make its sequence answers every call with its failure:
    // it counts as not made.
    if (object != nullptr && object->GetCreateResult() != 0) {
        delete object;
        object = nullptr;
    }
    if (object == nullptr) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "CreateAvcHdSub : AVCHD IFO Create() Error.\\n");
        return Fail(kFuncCreateSub, ER_INTERNAL, "MMgrGlobal::ErrCd MMgrCommonAvcHd::CreateAvcHdSub(hdAvcIfo_If**)",
                    __LINE__);
    }
    // Both settings are made before the object is handed out, so no caller gets a database without
    // its TV system and product name.
    object->SetTvSystemOfDevice(mp_msm->GetTvSystemPAL());
    object->SetProductName(MprUtil_ProductName());
    *out = object;
    return ER_OK;
}

// A failed creation puts null into the caller's pointer, if one was given, and leaves the member
// as it was.
ErrCd MMgrCommonAvcHd::CreateAvcHd(hdAvcIfo_If** out) {
    hdAvcIfo_If* object = nullptr;
    ErrCd rc = CreateAvcHdSub(&object);
    if (rc == ER_OK) mp_avcHdIfo = object;
    if (out != nullptr) *out = object;
    if (rc != ER_OK) Fail(kFuncCreate, rc, "MMgrGlobal::ErrCd MMgrCommonAvcHd::CreateAvcHd(hdAvcIfo_If**)", __LINE__);
    return rc;
}

// Null is answered with 1 and without a log entry. The member pointer is not touched here, so a
// caller that passes it must clear it afterwards.
ErrCd MMgrCommonAvcHd::DestroyAvcHdSub(hdAvcIfo_If* object) {
    if (object == nullptr) return 1;
    delete object;
    return ER_OK;
}

// Only the object goes. The load flag, dubbing state and load mask stay as they are, so a loaded
// database has to go through UnloadAvcHd first; with the pointer gone, that call can no longer
// clear them.
ErrCd MMgrCommonAvcHd::DestroyAvcHd() {
    if (mp_avcHdIfo == nullptr) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "DestroyAvcHd : AVCHD No exist.\\n");
        return Fail(kFuncDestroy, ER_NOT_LOADED, "MMgrGlobal::ErrCd MMgrCommonAvcHd::DestroyAvcHd()", __LINE__);
    }
    DestroyAvcHdSub(mp_avcHdIfo);
    mp_avcHdIfo = nullptr;
    return ER_OK;
}

// ---- load and unload ---------------------------------------------------------------------------

ErrCd MMgrCommonAvcHd::LoadAvcHd(UInt32 loadType, bool bFlashLoad, bool bDbCheck, void* dubParam) {
    // ER_NOT_LOADED also stands for "already loaded" here, so the code alone does not tell a
    // caller which of the two it met. A missing object is caught later, in LoadAvcHdSub.
    if (mp_msm->GetAvcHdLoad() != 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "LoadAvcHd : AVCHD Loading.\\n");
        return Fail(kFuncLoad, ER_NOT_LOADED, "MMgrGlobal::ErrCd MMgrCommonAvcHd::LoadAvcHd(MMgr::LoadType, bool, bool, void*)",
                    __LINE__);
    }
    return LoadAvcHdSub(loadType, bFlashLoad, bDbCheck, dubParam);
}

ErrCd MMgrCommonAvcHd::UnloadAvcHd(UInt32 unloadMode, bool bChangeSector, bool bDubbingError) {
    // After a successful unload the object still exists, so LoadAvcHd can be called again without
    // a new creation.
    if (mp_msm->GetAvcHdLoad() == 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "UnloadAvcHd : AVCHD Not Load.\\n");
        return Fail(kFuncUnload, ER_NOT_LOADED,
                    "MMgrGlobal::ErrCd MMgrCommonAvcHd::UnloadAvcHd(hdAvcIfo_Global::T_UNLOAD_TYPE, bool, bool)",
                    __LINE__);
    }
    return UnloadAvcHdSub(unloadMode, bChangeSector, bDubbingError);
}

// Load type 2 works on the database passed in; the other types create their own. A failed creation
// or load leaves the member and the caller's pointer null, while the two refusals at the start do
// not write the caller's pointer at all.
ErrCd MMgrCommonAvcHd::CreateAndLoadAvcHd(UInt32 loadType, bool bFlashLoad, bool bDbCheck, hdAvcIfo_If* given,
                                          void* dubParam, hdAvcIfo_If** out) {
    const char* text =
        "MMgrGlobal::ErrCd MMgrCommonAvcHd::CreateAndLoadAvcHd(MMgr::LoadType, bool, bool, hdAvcIfo_If*, void*, "
        "hdAvcIfo_If**)";
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "CreateAndLoadAvcHd : loadType[%x] bFlashLoad[%x] bDbCheck[%x]\\n",
                      loadType, static_cast<UInt32>(bFlashLoad), static_cast<UInt32>(bDbCheck));
    if (mp_avcHdIfo != nullptr) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "CreateAndLoadAvcHd : AVCHD already created.\\n");
        return Fail(kFuncLoad, ER_NOT_LOADED, text, __LINE__);
    }
    if (loadType == 2 && given == nullptr) return Fail(kFuncLoad, 1, text, __LINE__);
    if (loadType == 2) {
        mp_avcHdIfo = given;
    } else {
        hdAvcIfo_If* object = nullptr;
        ErrCd rc = CreateAvcHdSub(&object);
        if (rc != ER_OK) {
            if (out != nullptr) *out = nullptr;
            return Fail(kFuncLoad, rc, text, __LINE__);
        }
        mp_avcHdIfo = object;
    }
    if (out != nullptr) *out = mp_avcHdIfo;
    ErrCd rc = LoadAvcHdSub(loadType, bFlashLoad, bDbCheck, dubParam);
    if (rc != ER_OK) {
        // Only a database made by this call is destroyed; one that was passed in stays with
        // whoever lent it.
        if (loadType != 2) DestroyAvcHdSub(mp_avcHdIfo);
        mp_avcHdIfo = nullptr;
        if (out != nullptr) *out = nullptr;
        return Fail(kFuncLoad, rc, text, __LINE__);
    }
    return ER_OK;
}

ErrCd MMgrCommonAvcHd::DestroyAndUnloadAvcHd(UInt32 unloadMode, bool bChangeSector, bool bDubbingError) {
    const char* text =
        "MMgrGlobal::ErrCd MMgrCommonAvcHd::DestroyAndUnloadAvcHd(hdAvcIfo_Global::T_UNLOAD_TYPE, bool, bool)";
    // Has to be read before the unload, which resets the state to 0 on success. Read afterwards it
    // could not show a borrowed database, and the object would be deleted under its owner.
    UInt32 dubbing = mp_msm->GetDubbingState();
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg,
                      "DestroyAndUnloadAvcHd : unloadMode[%x] bChangeSector[%x] bDubbingError[%x]\\n", unloadMode,
                      static_cast<UInt32>(bChangeSector), static_cast<UInt32>(bDubbingError));
    if (mp_avcHdIfo == nullptr) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "DestroyAndUnloadAvcHd : AVCHD No exist.\\n");
        return Fail(kFuncDestroyUnload, ER_NOT_LOADED, text, __LINE__);
    }
    ErrCd rc = UnloadAvcHdSub(unloadMode, bChangeSector, bDubbingError);
    // After a failed unload the object and the load flag stay, so the caller can try again, for
    // instance with another mode.
    if (rc != ER_OK) return Fail(kFuncDestroyUnload, rc, text, __LINE__);
    // A dubbing destination borrowed the source's database: the source destroys it.
    if (dubbing != 1) DestroyAvcHdSub(mp_avcHdIfo);
    mp_avcHdIfo = nullptr;
    return ER_OK;
}

// Load type 0 only loads, 1 also writes the database files, and anything higher takes the
// secondary load. The dubbing state and the mask change only on success; a database call that
// fails clears the load flag.
ErrCd MMgrCommonAvcHd::LoadAvcHdSub(UInt32 loadType, bool bFlashLoad, bool bDbCheck, void* dubParam) {
    const char* text = "MMgrGlobal::ErrCd MMgrCommonAvcHd::LoadAvcHdSub(MMgr::LoadType, bool, bool, void*)";
    if (mp_avcHdIfo == nullptr) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "LoadAvcHdSub : AVCHD instance NULL.\\n");
        return Fail(kFuncLoadSub, ER_NOT_LOADED, text, __LINE__);
    }
    int mediaClass = common_media_class(mp_msm->GetMediaType());
    if (mediaClass < 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "LoadAvcHdSub : Media type is illegal.\\n");
        return Fail(kFuncLoadSub, ER_NOT_LOADED, text, __LINE__);
    }
    UInt32 device = GetRecordingDeviceType();
    UInt32 rc = 0;
    if (loadType <= 1) {
        // The flag is inverted on the way: a flash load passes 0 and any other load 1.
        rc = mp_avcHdIfo->Load(mp_dfsIf, bFlashLoad ? 0 : 1, static_cast<UInt32>(mediaClass));
        // The chain leans on short-circuiting: with load type 0 the write is skipped and rc stays
        // 0, and after a good write it is 0 too, so both cases go on to the structure check.
        if (rc != 0) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "LoadAvcHdSub : AVCHD IFO Load() Error.\\n");
        } else if (loadType == 1 && (rc = mp_avcHdIfo->WriteDatabaseFiles()) != 0) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "LoadAvcHdSub : AVCHD IFO WriteDatabaseFiles() Error.\\n");
            // The load itself had worked, so it is taken back. The unload's result is dropped to
            // keep the write's error as the answer.
            mp_avcHdIfo->Unload(1);
        } else if (bDbCheck) {
            // Starting from false, a question that gets no answer counts as a missing structure
            // and fails the load.
            bool exists = false;
            mp_avcHdIfo->IsExistDBStructure(&exists);
            if (!exists) {
                Fail(kFuncLoadSub, ER_UNRECOGNIZED, text, __LINE__);
                mp_avcHdIfo->Unload(1);
                rc = ER_UNRECOGNIZED;
            }
        }
    } else {
        // The database's secondary load takes the medium's class where a handle of the AV
        // index would go; the database already holds the AV index from its creation.
        rc = mp_avcHdIfo->LoadSecondaryMedia(mp_dfsIf, device, static_cast<UInt32>(mediaClass), dubParam);
    }
    if (rc != 0) {
        mp_msm->SetAvcHdLoad(0);
        return Fail(kFuncLoadSub, rc, text, __LINE__);
    }
    // From here on the queries are let through, since NotLoaded looks at this flag.
    mp_msm->SetAvcHdLoad(1);
    // Load types 0, 1 and 2 become states 0, 2 and 1. State 1 is the one that matters later: it
    // sends the unload down the secondary path and spares the object in DestroyAndUnloadAvcHd.
    mp_msm->SetDubbingState(loadType == 0 ? 0 : loadType == 1 ? 2 : 1);
    // The bit is added to the mask, so a bit that the manager already holds for the other device
    // family survives.
    MMgrCtrlState::SetMMgrLoadInfo(m_mmgrId, static_cast<UInt16>(MMgrCtrlState::GetMMgrLoadInfo(m_mmgrId) | LoadMaskBit()));
    return ER_OK;
}

ErrCd MMgrCommonAvcHd::UnloadAvcHdSub(UInt32 unloadMode, bool bChangeSector, bool bDubbingError) {
    const char* text =
        "MMgrGlobal::ErrCd MMgrCommonAvcHd::UnloadAvcHdSub(hdAvcIfo_Global::T_UNLOAD_TYPE, bool, bool)";
    if (mp_avcHdIfo == nullptr) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "UnloadAvcHdSub : AVCHD instance NULL.\\n");
        return Fail(kFuncUnloadSub, ER_NOT_LOADED, text, __LINE__);
    }
    // The state set by the load picks the way, not an argument. On the secondary way unloadMode
    // and bChangeSector have no effect.
    if (mp_msm->GetDubbingState() == 1) {
        UInt32 rc = mp_avcHdIfo->UnloadSecondaryMedia(0, bDubbingError);
        if (rc != 0) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "UnloadAvcHdSub : AVCHD 2nd Unload failed.\\n");
            Fail(kFuncUnloadSub, rc, text, __LINE__);
            // A second attempt with 1 in place of 0. If it works, the unload counts as successful
            // and the first error remains only in the log.
            rc = mp_avcHdIfo->UnloadSecondaryMedia(1, bDubbingError);
            if (rc != 0) return Fail(kFuncUnloadSub, rc, text, __LINE__);
        }
    } else {
        if (bChangeSector) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "UnloadAvcHdSub : AVCHD ChangeSector....\\n");
            // A failure here is logged but does not stop the unload, which still has to follow.
            UInt32 rc = mp_avcHdIfo->ChangeSector();
            if (rc != 0) {
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "UnloadAvcHdSub : AVCHD ChangeSector Error\\n");
                Fail(kFuncUnloadSub, rc, text, __LINE__);
            }
        }
        // The branches only choose the message: an unknown mode prints an error line and is then
        // handed to the database all the same.
        if (unloadMode == 0) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "UnloadAvcHdSub : Unload Normally.\\n");
        } else if (unloadMode == 1) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "UnloadAvcHdSub : Unload Compulsively.\\n");
        } else {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "UnloadAvcHdSub : No Unload Mode.\\n");
        }
        // On failure the method leaves before the state below is cleared, so the medium still
        // counts as loaded.
        UInt32 rc = mp_avcHdIfo->Unload(unloadMode);
        if (rc != 0) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "UnloadAvcHdSub : AVCHD Unload failed.\\n");
            return Fail(kFuncUnloadSub, rc, text, __LINE__);
        }
    }
    mp_msm->SetAvcHdLoad(0);
    mp_msm->SetDubbingState(0);
    // Clears just this family's bit: a mask of 0x3 with bit 0x2 becomes 0x1. The complement is
    // computed as an int, hence the cast back to 16 bits.
    MMgrCtrlState::SetMMgrLoadInfo(m_mmgrId,
                                   static_cast<UInt16>(MMgrCtrlState::GetMMgrLoadInfo(m_mmgrId) & ~LoadMaskBit()));
    return ER_OK;
}

// ---- the database's state into the media state --------------------------------------------------

ErrCd MMgrCommonAvcHd::SetAvcHdLoadInfo() {
    // A database that is not loaded gives a console line but ER_OK, so the caller cannot see from
    // the result that nothing was copied.
    UInt32 dubbing = mp_msm->GetDubbingState();
    if (mp_msm->GetAvcHdLoad() == 0 || mp_avcHdIfo == nullptr) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "SetAvcHdLoadInfo : It is not loaded.\\n");
        return ER_OK;
    }
    // For a borrowed database the flags can only switch things on here: a clear bit leaves the
    // media state's earlier value standing.
    if (dubbing == 1) {
        mp_msm->SetAppFormat(20);
        UInt32 flags = 0;
        if (mp_avcHdIfo->GetBuildDisableInfo(&flags) == 0 && flags != 0) {
            if ((flags & 0x4) != 0) mp_msm->SetExistMenu(1);
            if ((flags & 0x8) != 0) mp_msm->SetReconstruct(1);
            if ((flags & 0x10) != 0) mp_msm->SetWriteProtect(mp_msm->GetWriteProtect() | 0x1);
        }
        return ER_OK;
    }
    // The result of the call is not looked at; if the status stays zero, the medium reads as
    // unprotected, without a menu and with TV system 2.
    hdAvcIfo_MediaStatus status = {0, 0};
    mp_avcHdIfo->GetMediaStatus(&status);
    mp_msm->SetAppFormat(20);
    UInt32 protect = mp_msm->GetWriteProtect();
    // Only bit 0 follows the database. Protection from other sources is kept: 0x6 becomes 0x7 when
    // the flag is set and stays 0x6 when it is not.
    mp_msm->SetWriteProtect((status.flags & 0x1) != 0 ? protect | 0x1 : protect & ~0x1u);
    // 1 and 3 keep their numbers, 2 becomes 0 and everything else becomes 2. GetAvcHdMediaInfo
    // maps the same way, except that it answers 255 for a number above 3.
    switch (status.tvSystem) {
    case 2: mp_msm->SetHDTvSystem(0); break;
    case 1: mp_msm->SetHDTvSystem(1); break;
    case 3: mp_msm->SetHDTvSystem(3); break;
    default: mp_msm->SetHDTvSystem(2); break;
    }
    mp_msm->SetExistMenu((status.flags & 0x2) != 0 ? 1 : 0);
    mp_msm->SetPhotoMovie((status.flags & 0x4) != 0 ? 1 : 0);
    UInt32 step = 0, cancelled = 0;
    // Steps 1 to 5 mean that a finalize was begun and not completed. With step 0, a higher step or
    // a failed call the flag keeps its old value, as it is not cleared here.
    if (mp_avcHdIfo->GetCurrentFinalizeStep(&step, &cancelled) == 0 && step >= 1 && step <= 5) {
        mp_msm->SetRestartFinalize(1);
    }
    bool answer = false;
    mp_avcHdIfo->IsNeedRestructure(&answer);
    // The database asks for a restructure wherever its structure is missing. A medium without
    // any AVCHD root (a card just formatted by a computer, or without movies yet) is simply
    // empty: the first recording makes the structure (MovieRecReady), so nothing is to be
    // rebuilt and the movie recording is not inhibited. A root without its database still
    // asks for the restructure.
    if (answer && !HasAvcHdRoot()) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "SetAvcHdLoadInfo : No AVCHD root, an empty medium.\\n");
        answer = false;
    }
    mp_msm->SetReconstruct(answer ? 1 : 0);
    if (answer) MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "SetAvcHdLoadInfo : Need restructure.\\n");
    // Reset before each question, so that a call which writes nothing cannot pass on the previous
    // yes.
    answer = false;
    mp_avcHdIfo->IsNeedRestartRestructure(&answer);
    mp_msm->SetRestartReconstruct(answer ? 1 : 0);
    if (answer) MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "SetAvcHdLoadInfo : Need restart restructure\\n");
    answer = false;
    // A failed question counts as no. The salvage flag is only ever raised in this method, whereas
    // the repair flag further down is written both ways.
    if (mp_avcHdIfo->IsNeedSalvage(&answer) != 0) answer = false;
    if (answer) {
        mp_msm->SetSalvage(1);
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "SetAvcHdLoadInfo : Need salvage\\n");
    }
    answer = false;
    if (mp_avcHdIfo->IsNeedRepair(&answer) != 0) answer = false;
    mp_msm->SetHdAviRepair(answer ? 1 : 0);
    if (answer) MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "SetAvcHdLoadInfo : Need repair\\n");
    return ER_OK;
}

bool MMgrCommonAvcHd::HasAvcHdRoot() {
    // A card may hold the root in either family's layout; any other medium in its own.
    UInt32 device = mp_msm->GetDeviceType();
    const UInt32 cardLayouts[2] = {kRootLayoutCard, kRootLayoutMmc};
    // A hard disk, for example, answers 1 and gets a single look with that layout.
    const UInt32 ownLayout = GetRecordingDeviceType();
    const UInt32* layouts = device == kDeviceCard ? cardLayouts : &ownLayout;
    const int count = device == kDeviceCard ? 2 : 1;
    for (int i = 0; i < count; ++i) {
        bool exists = true, isDirectory = true;
        // A failing look counts as a root, so that a medium that cannot be read keeps its flag.
        if (hdAvcIfo_If::IsExistRootDirectory(mp_dfsIf, layouts[i], &exists, &isDirectory) != 0 || exists) return true;
    }
    return false;
}

// Meant for the time before the load: it asks a temporary database and leaves the member alone.
// Media other than hard disk, card and flash answer three times false. When the call is refused or
// the creation fails, the three flags are not written, so the caller has to preset them.
ErrCd MMgrCommonAvcHd::CheckSalvageStatus(bool* needSalvage, bool* needSecondSalvage, bool* needThird) {
    const char* text = "MMgrGlobal::ErrCd MMgrCommonAvcHd::CheckSalvageStatus(bool*, bool*, bool*)";
    UInt32 device = mp_msm->GetDeviceType();
    if (device != kDeviceHdd && device != kDeviceCard && device != kDeviceFlash) {
        *needSalvage = *needSecondSalvage = *needThird = false;
        return ER_OK;
    }
    if (mp_msm->GetAvcHdLoad() != 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "CheckSalvageStatus : AVCHD already created.\\n");
        return Fail(kFuncSalvageStatus, ER_NOT_LOADED, text, __LINE__);
    }
    hdAvcIfo_If* temporary = nullptr;
    ErrCd rc = CreateAvcHdSub(&temporary);
    if (rc != ER_OK) return Fail(kFuncSalvageStatus, rc, text, __LINE__);
    // The database's second answer is the third flag here and its third the second.
    const UInt32 answer = temporary->CheckSalvageStatus(mp_dfsIf, 2, needSalvage, needThird, needSecondSalvage);
    DestroyAvcHdSub(temporary);
    // A journal the database replays only for the card's other layout (its recording device
    // follows the card's family, which nothing tells before the mount): the caller asks again
    // for that layout. Any other failure of the look answers no salvage.
    return answer == hdavc::kOtherRecordingDevice ? kCardFormatChanged : ER_OK;
}

// ---- queries -----------------------------------------------------------------------------------

ErrCd MMgrCommonAvcHd::GetAvcHdFormatTime(UInt32* time) {
    hdAvcIfo_If* object = mp_avcHdIfo;
    // Remembered now, because after the creation the pointer is non-null in both cases and would
    // no longer show who has to delete it.
    bool temporary = object == nullptr;
    if (temporary) {
        ErrCd rc = CreateAvcHdSub(&object);
        if (rc != ER_OK) return Fail(kFuncFormatTime, rc, "MMgrGlobal::ErrCd MMgrCommonAvcHd::GetAvcHdFormatTime(UInt32*)", __LINE__);
    }
    UInt32 rc = object->GetFormatTime(time);
    // Deleted before the result is checked, so the failing path does not leave the temporary
    // object behind.
    if (temporary) DestroyAvcHdSub(object);
    if (rc != 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "GetAvcHdFormatTime : GetFormatTime() Error\\n");
        return Fail(kFuncFormatTime, rc, "MMgrGlobal::ErrCd MMgrCommonAvcHd::GetAvcHdFormatTime(UInt32*)", __LINE__);
    }
    return ER_OK;
}

// Fields are filled as the answers arrive, so after a failure part of the structure may already be
// written; only ER_OK makes it usable as a whole.
ErrCd MMgrCommonAvcHd::GetAvcHdMediaInfo(AvcHdMediaInfo* info) {
    const char* text = "MMgrGlobal::ErrCd MMgrCommonAvcHd::GetAvcHdMediaInfo(MMgrCommonAvcHd::AvcHdMediaInfo*)";
    if (NotLoaded("GetAvcHdMediaInfo : It is not loaded.")) return Fail(kFuncMediaInfo, ER_NOT_LOADED, text, __LINE__);
    hdAvcIfo_MediaStatus status = {0, 0};
    UInt32 rc = mp_avcHdIfo->GetMediaStatus(&status);
    if (rc != 0) return Fail(kFuncMediaInfo, rc, text, __LINE__);
    info->writeProtected = (status.flags & 0x1) != 0 ? 1 : 0;
    switch (status.tvSystem) {
    case 0: info->tvSystem = 2; break;
    case 1: info->tvSystem = 1; break;
    case 2: info->tvSystem = 0; break;
    case 3: info->tvSystem = 3; break;
    default: info->tvSystem = 255; break;
    }
    info->existMenu = (status.flags & 0x2) != 0 ? 1 : 0;
    info->existPhotoMovie = (status.flags & 0x4) != 0 ? 1 : 0;
    // The database's bit says the opposite, so it is inverted: 0x8 set gives 0.
    info->rootPresent = (status.flags & 0x8) == 0 ? 1 : 0;
    ErrCd sub = GetAvcHdVideoResolutionSub(0, &info->videoResolution);
    if (sub != ER_OK) return Fail(kFuncMediaInfo, sub, text, __LINE__);
    UInt32 step = 0, cancelled = 0;
    info->needRestartFinalize = mp_avcHdIfo->GetCurrentFinalizeStep(&step, &cancelled) == 0 && step >= 1 && step <= 5;
    bool answer = false;
    mp_avcHdIfo->IsNeedRestructure(&answer);
    // Wider than the flag that SetAvcHdLoadInfo stores: a menu or a photo movie is enough, so
    // status flags of 0x2 give 1 even when the database asks for nothing. An absent root does not
    // soften the answer here.
    info->needRestructure = answer || info->existMenu != 0 || info->existPhotoMovie != 0 ? 1 : 0;
    answer = false;
    mp_avcHdIfo->IsNeedRestartRestructure(&answer);
    info->needRestartRestructure = answer ? 1 : 0;
    return ER_OK;
}

ErrCd MMgrCommonAvcHd::GetAvcHdVideoResolution(UInt32 category, UInt32* resolution) {
    const char* text = "MMgrGlobal::ErrCd MMgrCommonAvcHd::GetAvcHdVideoResolution(UInt32, UInt32*)";
    if (NotLoaded("GetAvcHdVideoResolution : It is not loaded.")) {
        *resolution = 255;
        return Fail(kFuncResolution, ER_NOT_LOADED, text, __LINE__);
    }
    ErrCd rc = GetAvcHdVideoResolutionSub(category, resolution);
    if (rc != ER_OK) Fail(kFuncResolution, rc, text, __LINE__);
    return rc;
}

// The answer is 255 until all four counts have been read, so a failing count leaves it at 255.
ErrCd MMgrCommonAvcHd::GetAvcHdVideoResolutionSub(UInt32 category, UInt32* resolution) {
    *resolution = 255;
    UInt32 counts[4] = {0, 0, 0, 0};
    for (UInt32 kind = 0; kind < 4; ++kind) {
        UInt32 rc = mp_avcHdIfo->GetTitleCntOfResolution(category, kind, &counts[kind]);
        if (rc != 0) {
            return Fail(kFuncResolutionSub, rc, "MMgrGlobal::ErrCd MMgrCommonAvcHd::GetAvcHdVideoResolutionSub(UInt32, UInt32*)",
                        __LINE__);
        }
    }
    // 0 means no titles, 1 only titles of kind 0, 2 only titles of kind 1, and 3 everything else.
    // Counts of {4, 0, 0, 0} give 1; {4, 2, 0, 0} give 3, and so do {0, 0, 5, 0}, although that is
    // a single kind.
    if (counts[0] == 0 && counts[1] == 0 && counts[2] == 0 && counts[3] == 0) {
        *resolution = 0;
    } else if (counts[1] == 0 && counts[2] == 0 && counts[3] == 0) {
        *resolution = 1;
    } else if (counts[0] == 0 && counts[2] == 0 && counts[3] == 0) {
        *resolution = 2;
    } else {
        *resolution = 3;
    }
    return ER_OK;
}

// Each row whose bits meet the word adds its factor, and several bits may share one factor. 0x111
// hits the rows for 0x1, 0x10 and 0x100 and gives 0x80000011. Bits in no row are dropped, so 0x200
// gives 0.
UInt32 MMgrCommonAvcHd::ConvertInhFactor(UInt32 word) {
    struct Row {
        UInt32 bits;
        UInt32 factor;
    };
    static constexpr Row kRows[] = {
        {0x1 | 0x40 | 0x80000 | 0x2000000 | 0x4000000 | 0x10000000 | 0x80000000u, 0x80000000u},
        {0x2, 0x4000},
        {0x4, 0x400000},
        {0x8, 0x4},
        {0x10, 0x1},
        {0x20, 0x200000},
        {0x80 | 0x100, 0x10},
        {0x10000, 0x10000000},
        {0x20000, 0x1000000},
        {0x40000 | 0x8000000, 0x2000000},
        {0x1000000, 0x40000000},
    };
    UInt32 factor = 0;
    for (const Row& row : kRows) {
        if ((word & row.bits) != 0) factor |= row.factor;
    }
    return factor;
}

ErrCd MMgrCommonAvcHd::GetAvcHdInhInfo(AvcHdInhInfo* info) {
    const char* text = "MMgrGlobal::ErrCd MMgrCommonAvcHd::GetAvcHdInhInfo(MMgrCommonAvcHd::AvcHdInhInfo*)";
    if (NotLoaded("GetAvcHdInhInfo : It is not loaded.")) return Fail(kFuncInhInfo, ER_NOT_LOADED, text, __LINE__);
    // Zeroed, so an entry that the database does not fill counts as "no inhibit".
    UInt32 table[kInhWords] = {};
    UInt32 rc = mp_avcHdIfo->GetEnableFuncTbl(table);
    if (rc != 0) {
        // A failed read sets the first row's factor in all words. The refusal above, for a
        // database that is not loaded, leaves them untouched.
        for (UInt32& word : info->word) word = 0x80000000u;
        return Fail(kFuncInhInfo, rc, text, __LINE__);
    }
    // Table words 0-5 answer words 0-5, 6-12 answer 7-13, 14-16 answer 14-16; word 13 is
    // not used, answer word 6 repeats word 5.
    auto put = [&](UInt32 answer, UInt32 index) {
        // A zero entry leaves the answer word as the caller passed it in, so the caller has to
        // clear the structure beforehand.
        if (table[index] != 0) info->word[answer] = ConvertInhFactor(table[index]);
    };
    for (UInt32 i = 0; i <= 5; ++i) put(i, i);
    // Has to follow the first loop, which settles word 5. The copy is made even if table entry 5
    // was zero, and word 6 then takes whatever word 5 held on entry.
    info->word[6] = info->word[5];
    for (UInt32 i = 6; i <= 12; ++i) put(i + 1, i);
    for (UInt32 i = 14; i <= 16; ++i) put(i, i);
    return ER_OK;
}

ErrCd MMgrCommonAvcHd::GetAvcHdOriginalContentsInfo(AvcHdContentsInfo* info) {
    const char* text = "MMgrGlobal::ErrCd MMgrCommonAvcHd::GetAvcHdOriginalContentsInfo(MMgrCommonAvcHd::AvcHdContentsInfo*)";
    if (NotLoaded("GetAvcHdOriginalContentsInfo : It is not loaded.")) {
        return Fail(kFuncOriginal, ER_NOT_LOADED, text, __LINE__);
    }
    info->titleCount = 0;
    info->chapterCount = 0;
    UInt32 rc = mp_avcHdIfo->GetTitleCnt(&info->titleCount, 0);
    // Chapters are asked for only if the titles could be counted, so the error reported is the
    // first one. Which groups are counted depends on whether the AV index is loaded.
    if (rc == 0) rc = mp_avcHdIfo->GetChapterCnt(0, mp_msm->GetAviLoad() != 0 ? 0xFFFFFFFFu : 0xFFFFu, &info->chapterCount);
    if (rc != 0) return Fail(kFuncOriginal, rc, text, __LINE__);
    return ER_OK;
}

ErrCd MMgrCommonAvcHd::GetAvcHdPlaylistContentsInfo(AvcHdContentsInfo* info) {
    const char* text = "MMgrGlobal::ErrCd MMgrCommonAvcHd::GetAvcHdPlaylistContentsInfo(MMgrCommonAvcHd::AvcHdContentsInfo*)";
    if (NotLoaded("GetAvcHdPlaylistContentsInfo : It is not loaded.")) {
        return Fail(kFuncPlaylist, ER_NOT_LOADED, text, __LINE__);
    }
    info->titleCount = 0;
    info->chapterCount = 0;
    // 1 selects playlists in both calls, but its place differs: it comes last in GetTitleCnt and
    // first in GetChapterCnt, where the second argument is the group.
    UInt32 rc = mp_avcHdIfo->GetTitleCnt(&info->titleCount, 1);
    if (rc == 0) rc = mp_avcHdIfo->GetChapterCnt(1, 1, &info->chapterCount);
    if (rc != 0) return Fail(kFuncPlaylist, rc, text, __LINE__);
    return ER_OK;
}

ErrCd MMgrCommonAvcHd::GetAvcHdContentDuration(const MPR::EntryId* entry, UInt64* duration, UInt64* durationMs) {
    const char* text = "MMgrGlobal::ErrCd MMgrCommonAvcHd::GetAvcHdContentDuration(pub_EntryId::EntryId*, UInt64*, UInt64*)";
    *duration = 0;
    *durationMs = 0;
    if (NotLoaded("GetAvcHdContentDuration : It is not loaded.")) {
        return Fail(kFuncDuration, ER_NOT_LOADED, text, __LINE__);
    }
    // The duration comes in ticks of 90 per millisecond, so 900000 gives 10000 ms and the rest of
    // the division is cut off. On failure the millisecond value stays 0.
    UInt32 rc = mp_avcHdIfo->GetContentDuration(entry, duration);
    if (rc != 0) return Fail(kFuncDuration, rc, text, __LINE__);
    *durationMs = *duration / 90;
    return ER_OK;
}

ErrCd MMgrCommonAvcHd::GetAvcHdFaceCount(const MPR::EntryId* entry, UInt32* count) {
    const char* text = "MMgrGlobal::ErrCd MMgrCommonAvcHd::GetAvcHdFaceCount(pub_EntryId::EntryId*, UInt32*)";
    *count = 0;
    if (NotLoaded("GetAvcHdFaceCount : It is not loaded.")) return Fail(kFuncFaceCount, ER_NOT_LOADED, text, __LINE__);
    UInt32 rc = mp_avcHdIfo->GetDetectedFaceCount(entry, count);
    if (rc != 0) return Fail(kFuncFaceCount, rc, text, __LINE__);
    return ER_OK;
}

ErrCd MMgrCommonAvcHd::GetAvcHdChapterCount(const MPR::EntryId* entry, UInt32* count) {
    const char* text = "MMgrGlobal::ErrCd MMgrCommonAvcHd::GetAvcHdChapterCount(pub_EntryId::EntryId*, UInt32*)";
    *count = 0;
    if (NotLoaded("GetAvcHdChapterCount : It is not loaded.")) {
        return Fail(kFuncChapterCount, ER_NOT_LOADED, text, __LINE__);
    }
    // Only the type and the group of the entry are used, so entries of the same group get the same
    // count.
    UInt32 rc = mp_avcHdIfo->GetChapterCnt(entry->entryType, entry->groupId, count);
    if (rc != 0) return Fail(kFuncChapterCount, rc, text, __LINE__);
    return ER_OK;
}

ErrCd MMgrCommonAvcHd::GetAvcHdFolderCreateDate(const MPR::EntryId* entry, T_LTM* date) {
    const char* text = "MMgrGlobal::ErrCd MMgrCommonAvcHd::GetAvcHdFolderCreateDate(pub_EntryId::EntryId*, MPR::T_LTM*)";
    // Cleared ahead of the checks, so a refused call leaves an all-zero date. A title without a
    // valid date gives the same zeros together with ER_OK, and the caller has to recognise them.
    std::memset(date, 0, sizeof *date);
    if (NotLoaded("GetAvcHdFolderDate : It is not loaded.")) return Fail(kFuncFolderDate, ER_NOT_LOADED, text, __LINE__);
    hdAvcIfo_TitleInfo title = {};
    UInt32 rc = mp_avcHdIfo->GetTitleInfo(entry->entryType, entry->groupId, &title);
    if (rc != 0) return Fail(kFuncFolderDate, rc, text, __LINE__);
    if (title.valid != 0) {
        date->tz = title.timeZone;
        date->year = title.year;
        date->month = title.month;
        date->day = title.day;
        date->hour = title.hour;
        date->minute = title.minute;
        date->second = title.second;
    }
    return ER_OK;
}

ErrCd MMgrCommonAvcHd::GetAvcHdMediaTitle(AvcHdMediaTitle* title) {
    const char* text = "MMgrGlobal::ErrCd MMgrCommonAvcHd::GetAvcHdMediaTitle(MMgrCommonAvcHd::AvcHdMediaTitle*)";
    if (NotLoaded("GetDvdIfoMediaTitle : It is not loaded.")) return Fail(kFuncGetTitle, ER_NOT_LOADED, text, __LINE__);
    UInt8 code = 0;
    char name[kTitleMax + 1] = {};
    UInt32 rc = mp_avcHdIfo->GetMediaName(&code, name);
    if (rc != 0) return Fail(kFuncGetTitle, rc, text, __LINE__);
    // The buffer has one byte more than the longest title, and this last byte closes the text even
    // if the database filled everything before it.
    name[kTitleMax] = '\0';
    // Copies the whole field, bytes behind the terminator included, so the field must not grow
    // beyond the local buffer.
    std::memcpy(title->text, name, sizeof title->text);
    title->charCode = ConvertCharCodeDvdIfoToMpr(code);
    return ER_OK;
}

ErrCd MMgrCommonAvcHd::SetAvcHdMediaTitle(const AvcHdMediaTitle* title) {
    const char* text = "MMgrGlobal::ErrCd MMgrCommonAvcHd::SetAvcHdMediaTitle(MMgrCommonAvcHd::AvcHdMediaTitle*)";
    if (NotLoaded("SetAvcHdMediaTitle : It is not loaded.")) return Fail(kFuncSetTitle, ER_NOT_LOADED, text, __LINE__);
    // The reading method does not set this field, so a title obtained there needs it set to 1
    // before it can be written back.
    if (title->valid != 1) return Fail(kFuncSetTitle, 1, text, __LINE__);
    char name[kTitleMax + 1];
    std::memcpy(name, title->text, kTitleMax);
    // The caller's text may use its full length without a terminator; the copy supplies one.
    name[kTitleMax] = '\0';
    // A character code missing from the table goes to the database as 0. The narrowing loses
    // nothing, as the largest database code in the table is 153.
    UInt32 rc = mp_avcHdIfo->SetMediaName(static_cast<UInt8>(ConvertCharCodeMprToAvcHd(title->charCode)), name);
    if (rc != 0) return Fail(kFuncSetTitle, rc, text, __LINE__);
    return ER_OK;
}

// Looks the code up in the left column and answers the right one, so 144 gives 29. 0 stands in
// neither column, which leaves it free to mean "unknown" or "not loaded".
UInt32 MMgrCommonAvcHd::ConvertCharCodeDvdIfoToMpr(UInt32 code) {
    if (mp_msm->GetAvcHdLoad() == 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "ConvertCharCodeDvdIfoToMpr : It is not loaded.\\n");
        return 0;
    }
    for (const auto& row : kCharCodes) {
        if (row[0] == code) return row[1];
    }
    return 0;
}

// The same table read backwards: 29 gives 144. Each number occurs once per column, so a listed
// code survives the way there and back; a new row must keep it so.
UInt32 MMgrCommonAvcHd::ConvertCharCodeMprToAvcHd(UInt32 code) {
    if (mp_msm->GetAvcHdLoad() == 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "ConvertCharCodeMprToAvcHd : It is not loaded.\\n");
        return 0;
    }
    for (const auto& row : kCharCodes) {
        if (row[1] == code) return row[0];
    }
    return 0;
}
