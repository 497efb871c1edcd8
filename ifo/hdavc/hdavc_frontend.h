// The command front end of one AVCHD database: every command records its start and end in
// the command log, prints its arguments, runs the operation and reports its time.
#pragma once

#include <vector>

#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_common.h"
#include "ifo/hdavc/CMN/hdavc_util.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"
#include "ifo/hdavc/DB/hdavc_dub_db.h"
#include "ifo/hdavc/IF/hdavc_dubbing.h"
#include "ifo/hdavc/IF/hdavc_edit.h"
#include "ifo/hdavc/IF/hdavc_general.h"
#include "ifo/hdavc/IF/hdavc_info.h"
#include "ifo/hdavc/IF/hdavc_menu.h"
#include "ifo/hdavc/IF/hdavc_play.h"
#include "ifo/hdavc/IF/hdavc_rec.h"
#include "ifo/hdavc/IF/hdavc_restore.h"
#include "ifo/hdavc/hdavc_lib.h"

class hdAvcIfo {
public:
    // Index update status of the database set.
    enum IndexStatus : UInt32 { kInitial = 0, kUpdated = 1, kNotUpdated = 2, kProhibit = 3, kNotFound = 4, kIllegal = 5 };

    explicit hdAvcIfo(UInt32 deviceType);
    ~hdAvcIfo();
    hdAvcIfo(const hdAvcIfo&) = delete;
    hdAvcIfo& operator=(const hdAvcIfo&) = delete;

#define HDAVC_CMD_DECLARE(name, number, line, params, args) UInt32 name##Cmd params;
    HDAVC_FORWARDED_OPS(HDAVC_CMD_DECLARE)
    HDAVC_MENU_OPS(HDAVC_CMD_DECLARE)
#undef HDAVC_CMD_DECLARE
#define HDAVC_CMD_DECLARE2(name, params, args) UInt32 name##Cmd params;
    HDAVC_LIB_OPS(HDAVC_CMD_DECLARE2)
#undef HDAVC_CMD_DECLARE2
#define HDAVC_CMD_BOOL(name, number, clears) bool name##Cmd();
    HDAVC_BOOL_OPS(HDAVC_CMD_BOOL)
#undef HDAVC_CMD_BOOL
    UInt32 IsExistBDAVStructureCmd(dfs_If* fileSystem);
    UInt32 SetHighlightVideoResolutionCmd(UInt32 resolution);
    // Kind 0 the maximum clip count, 1 and 2 999, others 0.
    UInt32 GetMaxChapterCntCmd(UInt32 kind);
    // The enable mask: one bit per operation that can run now (the console's table).
    UInt32 GetEnableFuncMaskCmd(UInt32* mask);
    UInt32 CheckCopyChapterVideoAttrCmd(UInt32 title, UInt32 chapter, UInt32 dstTitle, UInt8* answer);
    UInt32 CancelCopyChapterCmd();
    // In the run of `count` source packets at the address, every packet of a PID other than
    // the PAT, PMT, SIT, PCR and null PIDs becomes a null packet.
    UInt32 WritePaddingPacketCmd(UInt8* address, UInt32 count);
    // The date caption of an entry point from a ready text or from the date it shows.
    UInt32 GetPgStreamCmd(UInt32 number, UInt32 timeLow, UInt32 timeBit32, const char* text, void* out);
    UInt32 GetPgStreamCmd(UInt32 number, UInt32 timeLow, UInt32 timeBit32, const hdAvcIfo_RecDateTime* date,
                          void* out);
    // A chapter's face with every field (thumbnail, score, expression bytes, priority), and
    // its face count with, when it has a face, the time scale and the engine information.
    UInt32 GetDetectedFaceInfoCmd(UInt32 category, UInt32 title, UInt32 chapter, UInt32 face,
                                  hdAvcIfo_DetectedFaceInfoEx* info);
    UInt32 GetFaceGeneralInfoCmd(UInt32 category, UInt32 title, UInt32 chapter, UInt32* count, UInt32* timeScale,
                                 UInt8* engineInfo);
    UInt32 CalcRequiredNumberOfMediaCmd(UInt32 count, const UInt16* chapters, UInt8 resumeFlag,
                                        const DubbingPosition* resume, UInt32 dbAlign, UInt32 streamAlign,
                                        UInt32 deviceType, UInt32 mediaType, const avchd_disc_limits* limits,
                                        UInt32* required);
    UInt32 CopyStreamFilesCmd(void* buffer, UInt32 size, UInt32 fileCount, void* fileList);
    UInt32 GetDubbingBreakPointCmd(const char* name, UInt32 start, UInt32 current, UInt32 total, UInt32* breakCount,
                                   UInt32* padding);
    // The STREAM path of stream file `number` on the destination (non-zero) or the source.
    UInt32 GetStreamFullPathStrCmd(UInt32 destination, UInt32 number, char* path, UInt32 size);
    UInt32 SetChapterEffectInfoCmd(UInt32 title, UInt32 chapter, const void* start, const void* end);
    UInt32 SetEffectInfoBufferCmd(UInt8* buffer, UInt32 size);
    UInt32 GetTotalPageCountCmd(UInt32* original, UInt32* highlight, UInt32* virtualPages);
    // The chapter count as the information object or the dubbing object gives it.
    enum class ChapterCountOf { kInfo, kDubbing };
    UInt32 GetChapterCntCmd(ChapterCountOf of, UInt32 titleType, UInt32 playList, UInt32* count);
    UInt32 ResumeInfoToPlayPositionCmd(const hdAvcIfo_ResumeInfo* resume, hdAvcIfo_PlayPosition* position);
    // A chapter playback's current entry point described (streams, picture, sound, place,
    // times, effects) and the step to the next one, without reading it; 0xa0100006 without a
    // chapter playback open, 0xa0810004 after its last entry point. The getters copy the
    // last description out (0xa0810001 for a missing output).
    UInt32 MakePresentationInfoCmd();
    UInt32 GetStreamInfoCmd(hdAvcIfo_Play::StreamPids* info);
    UInt32 GetVideoInfoCmd(hdAvcIfo_Play::VideoRecord* info);
    UInt32 GetAudioInfoCmd(hdAvcIfo_Play::AudioRecord* info);
    UInt32 GetEPInfoCmd(hdAvcIfo_Play::EpRecord* info);
    UInt32 GetPTMInfoCmd(hdAvcIfo_Play::PtmRecord* info);
    UInt32 GetEffectInfoCmd(hdAvcIfo_Play::EffectRecord* start, hdAvcIfo_Play::EffectRecord* end);
    static UInt32 IsExistRootDirectoryCmd(dfs_If* fileSystem, UInt32 deviceType, bool* exists, bool* isDirectory);
    static UInt32 MoveRootDirectoryCmd(dfs_If* fileSystem, UInt32 fromType, UInt32 toType);

    hdAvcIfo_Common* GetCommon() const { return mp_common; }
    hdAvcIfo_File* GetFile() const { return mp_common->mp_file; }
    hdAvcIfo_Config* GetConfig() const { return mp_common->mp_config; }
    Backup* GetBackup() const { return mp_common->mp_backup; }
    // The update status of the set's index: 0 before anything is read.
    UInt32 GetIndexStatus() const;
    // A medium's file system is bound to the database.
    bool IsLoaded() const { return mp_common->mp_file->HasDfsIf() != 0; }
    bool IsCancelled() const { return mp_general->GetCancelFlag() != 0; }
    hdAvcIfo_DB* GetDB() const { return mp_db; }
    hdAvcIfo_DubDB* GetDubDB() const { return mp_dubDb; }
    hdAvcIfo_DBTools* GetTools() const { return mp_tools; }
    hdAvcIfo_General* GetGeneral() const { return mp_general; }
    hdAvcIfo_Info* GetInfo() const { return mp_info; }
    hdAvcIfo_Restore* GetRestore() const { return mp_restore; }
    hdAvcIfo_Menu* GetMenu() const { return mp_menu; }
    hdAvcIfo_Dubbing* GetDubbing() const { return mp_dubbing; }
    hdAvcIfo_Edit* GetEdit() const { return mp_edit; }
    hdAvcIfo_Rec* GetRec() const { return mp_rec; }
    const hdAvcIfo_RecAttribute& GetRecAttribute() const { return mp_rec->GetRecAttribute(); }
    // The playback types of the thumbnail and face attributes.
    static constexpr UInt32 kThumbnailPlay = 3;
    static constexpr UInt32 kFacePlay = 4;
    // The playback attributes as the last attribute command left them.
    struct PlayAttribute {
        UInt32 pbType;
        UInt32 codingType;
        Int32 skipFrame;
        UInt32 noSkipEp;
        UInt32 category;
        UInt32 title;
        UInt32 chapter;
        Int32 startPoint;
        UInt64 startTimeOffset;
        UInt32 face;
        bool endPointValid;
        UInt32 endTitle;
        UInt32 endChapter;
        Int32 endPoint;
    };
    const PlayAttribute& GetPlayAttribute() const { return m_play; }
    UInt32 GetGpsCount() const { return mp_rec->GetGpsCount(); }
    // The playback's EP display flags: type 0 all nine (get: whether any is set), types 1
    // to 9 one each (bits 0 to 8); another type gets 0 and sets nothing.
    bool GetDispEpInfo(UInt32 type) const;
    void SetDispEpInfo(UInt32 type, bool value);
    hdAvcIfo_Play* GetPlayOperations() { return mp_play; }
    // Playback of a chapter, or of the last recording file: open, and the next entry-point
    // unit of the recording to describe.
    bool IsPBFileOpen() const { return m_pbOpen; }
    UInt32 GetPBIndex() const { return m_pbIndex; }
    UInt32 GetFaceCount() const { return mp_rec->GetFaceCount(); }
    // The recording file: open or not, its number and the entry points reported for it.
    bool IsRecFileOpen() const { return mp_rec->IsRecFileOpen(); }
    Int32 GetRecFileNumber() const { return mp_rec->GetRecFileNumber(); }
    UInt32 GetRecEpCount() const { return static_cast<UInt32>(mp_rec->GetRecEps().size()); }
    const hdAvcIfo_EpRecord* GetRecEp(UInt32 index) const {
        return index < mp_rec->GetRecEps().size() ? &mp_rec->GetRecEps()[index] : nullptr;
    }

private:
    // A chapter playback's next entry point from the playback object into the description.
    UInt32 GetPlaybackReadInfo(hdAvcIfo_ReadInfo* info);
    // The playback object's description of the current entry point and its step; the end of
    // the chapter playback noted when no entry point follows.
    UInt32 PresentEntry();
    // The recovery of RecoveryCmd and SalvageCmd.
    UInt32 RecoverMedium();
    // The general unload: a recording left open ends, the set is dropped (its changes
    // written first with keep-files 0) and the client let go.
    UInt32 GeneralUnload(UInt32 keepFiles);
    // The load of LoadCmd and CheckSalvageStatusCmd: the medium's write type and the
    // restore layer's flag, then the flash or disc load.
    UInt32 LoadMedium(dfs_If* fileSystem, UInt32 mediumClass, UInt32 mediaType);

    hdAvcIfo_General* mp_general;
    hdAvcIfo_Info* mp_info;
    hdAvcIfo_Play* mp_play;
    hdAvcIfo_Restore* mp_restore;
    hdAvcIfo_Menu* mp_menu;
    hdAvcIfo_Dubbing* mp_dubbing;
    hdAvcIfo_Edit* mp_edit;
    hdAvcIfo_Rec* mp_rec;
    hdAvcIfo_Common* mp_common;
    hdAvcIfo_DB* mp_db;
    hdAvcIfo_DubDB* mp_dubDb;
    hdAvcIfo_DBTools* mp_tools;
    UInt32 m_reservedPhotoMovieResource;
    PlayAttribute m_play;
    bool m_pbOpen;
    UInt32 m_pbIndex;
    UInt64 m_pbAddress;
    bool m_pbFromDb = false;  // a chapter's playback through the playback object
    bool m_pbEnded = false;
};
