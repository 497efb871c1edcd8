// MMgrCommonAvcHd: the part of an AV-index media manager that owns the medium's AVCHD
// database object and translates between it and the rest of the media core. It creates,
// loads, unloads and destroys the database (also as a dubbing source or destination),
// mirrors the database's state into the medium's state manager and the controller's
// load table, and answers the manager's AVCHD queries in the media core's own codes.
// It has no thread and no lock: the database serialises its own calls.
#pragma once

#include "mpr/mmgr/mmgr_global.h"

class dfs_If;
class avi_DscApi;
class hdAvcIfo_If;
class MsmIf;
class MMgr_Mcmd;
class MMgr_Log;
struct T_LTM;
namespace MPR {
struct EntryId;
}

class MMgrCommon {
public:
    virtual ~MMgrCommon() = default;
    virtual UInt32 GetKind() { return 255; }
};

class MMgrCommonAvcHd : public MMgrCommon {
public:
    static constexpr UInt32 ER_NOT_LOADED = 0x018000FF;  // no database where one is needed
    static constexpr UInt32 kCardFormatChanged = 0x31001000;

    struct Handles {
        dfs_If* fileSystem;
        avi_DscApi* aviIndex;  // null when the AV index does not manage movies here
    };
    struct AvcHdMediaInfo {
        UInt8 writeProtected;
        UInt32 tvSystem;
        UInt32 existMenu;
        UInt32 existPhotoMovie;
        UInt32 videoResolution;
        UInt32 needRestartFinalize;
        UInt32 needRestructure;
        UInt32 needRestartRestructure;
        UInt8 rootPresent;  // 1 when the database's top directory is there
    };
    struct AvcHdContentsInfo {
        UInt32 titleCount;
        UInt32 chapterCount;
    };
    // The database keeps a medium's name of up to 255 bytes (its length is one byte).
    static constexpr UInt32 kTitleMax = 255;
    struct AvcHdMediaTitle {
        UInt32 valid;     // 1 = set
        UInt32 charCode;  // in the media core's numbering
        char text[kTitleMax + 1];
    };
    static constexpr UInt32 kInhWords = 17;
    struct AvcHdInhInfo {
        UInt32 word[kInhWords];  // 0 recording, 1 playback, ...
    };

    MMgrCommonAvcHd(UInt32 mmgrId, const Handles& handles, MsmIf* msm, MMgr_Mcmd* mcmd, MMgr_Log* log);
    ~MMgrCommonAvcHd() override;

    MMgrGlobal::ErrCd CreateAvcHd(hdAvcIfo_If** out);
    MMgrGlobal::ErrCd DestroyAvcHd();
    MMgrGlobal::ErrCd LoadAvcHd(UInt32 loadType, bool bFlashLoad, bool bDbCheck, void* dubParam);
    MMgrGlobal::ErrCd UnloadAvcHd(UInt32 unloadMode, bool bChangeSector, bool bDubbingError);
    // Load type 2 borrows the given database (the dubbing source's) instead of making one.
    MMgrGlobal::ErrCd CreateAndLoadAvcHd(UInt32 loadType, bool bFlashLoad, bool bDbCheck, hdAvcIfo_If* given,
                                         void* dubParam, hdAvcIfo_If** out);
    MMgrGlobal::ErrCd DestroyAndUnloadAvcHd(UInt32 unloadMode, bool bChangeSector, bool bDubbingError);
    MMgrGlobal::ErrCd SetAvcHdLoadInfo();
    MMgrGlobal::ErrCd CheckSalvageStatus(bool* needSalvage, bool* needSecondSalvage, bool* needThird);
    MMgrGlobal::ErrCd GetAvcHdFormatTime(UInt32* time);
    MMgrGlobal::ErrCd GetAvcHdMediaInfo(AvcHdMediaInfo* info);
    MMgrGlobal::ErrCd GetAvcHdVideoResolution(UInt32 category, UInt32* resolution);
    MMgrGlobal::ErrCd GetAvcHdInhInfo(AvcHdInhInfo* info);
    MMgrGlobal::ErrCd GetAvcHdOriginalContentsInfo(AvcHdContentsInfo* info);
    MMgrGlobal::ErrCd GetAvcHdPlaylistContentsInfo(AvcHdContentsInfo* info);
    MMgrGlobal::ErrCd GetAvcHdContentDuration(const MPR::EntryId* entry, UInt64* duration, UInt64* durationMs);
    MMgrGlobal::ErrCd GetAvcHdFaceCount(const MPR::EntryId* entry, UInt32* count);
    MMgrGlobal::ErrCd GetAvcHdChapterCount(const MPR::EntryId* entry, UInt32* count);
    MMgrGlobal::ErrCd GetAvcHdFolderCreateDate(const MPR::EntryId* entry, T_LTM* date);
    MMgrGlobal::ErrCd GetAvcHdMediaTitle(AvcHdMediaTitle* title);
    MMgrGlobal::ErrCd SetAvcHdMediaTitle(const AvcHdMediaTitle* title);
    UInt32 GetRecordingDeviceType();

    static UInt32 ConvertInhFactor(UInt32 word);
    UInt32 ConvertCharCodeDvdIfoToMpr(UInt32 code);
    UInt32 ConvertCharCodeMprToAvcHd(UInt32 code);

    hdAvcIfo_If* GetAvcHd() const { return mp_avcHdIfo; }

private:
    MMgrGlobal::ErrCd CreateAvcHdSub(hdAvcIfo_If** out);
    MMgrGlobal::ErrCd DestroyAvcHdSub(hdAvcIfo_If* object);
    MMgrGlobal::ErrCd LoadAvcHdSub(UInt32 loadType, bool bFlashLoad, bool bDbCheck, void* dubParam);
    MMgrGlobal::ErrCd UnloadAvcHdSub(UInt32 unloadMode, bool bChangeSector, bool bDubbingError);
    bool HasAvcHdRoot();  // whether the medium holds an AVCHD root in any of its layouts
    MMgrGlobal::ErrCd GetAvcHdVideoResolutionSub(UInt32 category, UInt32* resolution);
    // The controller's load mask bit of this medium: 0x1 DVD, else 0x2.
    UInt16 LoadMaskBit();
    // Error line, log record; answers the code.
    UInt32 Fail(UInt32 funcId, UInt32 code, const char* text, UInt32 line);
    bool NotLoaded(const char* line);

    MsmIf* mp_msm;
    MMgr_Mcmd* mp_mcmd;
    MMgr_Log* mp_log;
    dfs_If* mp_dfsIf;
    avi_DscApi* mp_aviIndex;
    UInt32 m_mmgrId;
    hdAvcIfo_If* mp_avcHdIfo;
};
