// The sequence family: every API operation ends in one virtual operation of a sequence
// object, which forwards it to the library core or runs a multi-step operation of its own.
#pragma once

#include <vector>

#include "ifo/framework/ifo_framework.h"
#include "ifo/hdavc/hdavc_types.h"

class hdAvcIfo_Lib;
class EntryIdList;
class avi_DscApi;
class AvchdDubChapterList;
class AvchdDubFileList;

// One stream file of a dubbing as the file-copy filters take it: the source and destination
// paths, the start and the count of source packets to copy, the last-file flag and the
// packets at the two ends that are padded.
struct hdAvcIfo_DubFileInfo {
    char srcPath[64];
    UInt32 startSpn;
    char dstPath[64];
    UInt32 copyCount;
    UInt32 last;
    UInt32 topPaddingCount;
    UInt32 lastPaddingCount;
    UInt32 zero;
};

// Declares every operation; what a subclass leaves alone answers 0xa0100001 with an
// error record in the event log.
class hdAvcIfo_dummySequence : public IfoFramework_Base {
public:
    ~hdAvcIfo_dummySequence() override = default;

#define HDAVC_DECLARE_OP(name, number, line, params, args) virtual UInt32 name params;
    HDAVC_FORWARDED_OPS(HDAVC_DECLARE_OP)
    HDAVC_SEQUENCE_OWN_OPS(HDAVC_DECLARE_OP)
    HDAVC_API_DEFAULT_OPS(HDAVC_DECLARE_OP)
    HDAVC_API_CLEARED_OPS(HDAVC_DECLARE_OP)
    HDAVC_API_UNGUARDED_OPS(HDAVC_DECLARE_OP)
    HDAVC_MENU_OPS(HDAVC_DECLARE_OP)
#undef HDAVC_DECLARE_OP
#define HDAVC_DECLARE_BOOL(name, number, clears) \
    virtual bool name() { return false; }
    HDAVC_BOOL_OPS(HDAVC_DECLARE_BOOL)
#undef HDAVC_DECLARE_BOOL
    virtual UInt32 Format(dfs_If* fileSystem);
    virtual UInt32 AddEPInfo(const hdAvcIfo_EpRecord* ep, UInt32 count, UInt32 last, const void* dateTime,
                             const hdAvcIfo_SeamlessRecord* seamless, UInt8 seamlessEnable);
    virtual UInt32 GetContentRecorded(void* out, UInt32 back);
    virtual UInt32 GetPgStream(UInt32 number, UInt32 timeLow, UInt32 timeBit32, const void* date, void* out);
    virtual UInt32 CopyChapter(const pub_EntryId::EntryId* sources, const pub_EntryId::EntryId* destination,
                               UInt32 count, void* memory, UInt32 memorySize);
    virtual UInt32 MoveChapter(const pub_EntryId::EntryId* sources, const pub_EntryId::EntryId* destination,
                               UInt32 count, void* memory, UInt32 memorySize);
    virtual UInt32 DeleteChapter(const pub_EntryId::EntryId* sources, UInt32 count, void* memory, UInt32 memorySize);
    virtual UInt32 ProtectChapter(const pub_EntryId::EntryId* sources, UInt32 count, void* memory, UInt32 memorySize,
                                  UInt8 protect);
    virtual UInt32 GetDubbingResultInfo(UInt32* result, UInt32* dubbed, UInt32* skipped);
    virtual UInt32 GetReservedPhotoMovieResource(UInt32* amount, UInt32* second);
    virtual UInt32 AddDetectedFaceInfo(UInt32 count, const char* engine, const hdAvcIfo_FaceRecord* records);
    virtual UInt32 AddGpsInfo(UInt32 count, const hdAvcIfo_GpsRecord* records);
    virtual UInt32 GetReadInfo(hdAvcIfo_ReadInfo* info);
    virtual UInt32 SetCallback(hdAvcIfo_Callback callback, unsigned long userData, void* context);
    virtual hdAvcIfo_Lib* GetLib() { return nullptr; }
    virtual avi_DscApi* GetAviApi() { return nullptr; }
    // The effect information of the presentation (two records out).
    virtual UInt32 GetEffectInfo(void* first, void* second);
    // The playback's next entry point described into the presentation's parts: the stream
    // (8 bytes), video (24), audio (8) and place (52 bytes: the entry point's position, the
    // entry id, its resume record and flags) parts, the times (56), the entry id of the
    // chapter described and the two effects (68 bytes each); the position steps on.
    virtual UInt32 MakePresentationInfo(void* stream, void* video, void* audio, void* presentation, void* ptm,
                                        pub_EntryId::EntryId* entry, void* first, void* second);
    // The interface's reserved slot: nothing fills it.
    virtual UInt32 ReservedOperation();
    virtual void PrintDubFileList() {}
    virtual void PrintDubChapterList() {}
    virtual void PrintDubSequenceInfo() {}
    virtual void PrintSequencerStatus() {}

protected:
    // The default answer of an operation: the error record with the operation's line,
    // 0xa0100001.
    static UInt32 NotSupported(UInt32 line);
};

// What both real sequences keep and do.
class hdAvcIfo_CommonSequence : public hdAvcIfo_dummySequence {
public:
    explicit hdAvcIfo_CommonSequence(UInt32 deviceType);
    ~hdAvcIfo_CommonSequence() override;

#define HDAVC_OVERRIDE_OP(name, number, line, params, args) UInt32 name params override;
    HDAVC_FORWARDED_OPS(HDAVC_OVERRIDE_OP)
#undef HDAVC_OVERRIDE_OP
#define HDAVC_OVERRIDE_BOOL(name, number, clears) bool name() override;
    HDAVC_BOOL_OPS(HDAVC_OVERRIDE_BOOL)
#undef HDAVC_OVERRIDE_BOOL
    UInt32 Format(dfs_If* fileSystem) override;
    UInt32 AddEPInfo(const hdAvcIfo_EpRecord* ep, UInt32 count, UInt32 last, const void* dateTime,
                     const hdAvcIfo_SeamlessRecord* seamless, UInt8 seamlessEnable) override;
    UInt32 GetContentRecorded(void* out, UInt32 back) override;
    UInt32 CopyChapter(const pub_EntryId::EntryId* sources, const pub_EntryId::EntryId* destination, UInt32 count,
                       void* memory, UInt32 memorySize) override;
    UInt32 MoveChapter(const pub_EntryId::EntryId* sources, const pub_EntryId::EntryId* destination, UInt32 count,
                       void* memory, UInt32 memorySize) override;
    UInt32 DeleteChapter(const pub_EntryId::EntryId* sources, UInt32 count, void* memory, UInt32 memorySize) override;
    UInt32 ProtectChapter(const pub_EntryId::EntryId* sources, UInt32 count, void* memory, UInt32 memorySize,
                          UInt8 protect) override;
    UInt32 GetDubbingResultInfo(UInt32* result, UInt32* dubbed, UInt32* skipped) override;
    UInt32 GetReservedPhotoMovieResource(UInt32* amount, UInt32* second) override;
    // An hdAvcIfo_UnwrittenFileInfo.
    UInt32 GetUnwrittenFileInfo(void* info) override;
    UInt32 AddDetectedFaceInfo(UInt32 count, const char* engine, const hdAvcIfo_FaceRecord* records) override;
    UInt32 AddGpsInfo(UInt32 count, const hdAvcIfo_GpsRecord* records) override;
    UInt32 GetPgStream(UInt32 number, UInt32 timeLow, UInt32 timeBit32, const void* date, void* out) override;
    UInt32 GetReadInfo(hdAvcIfo_ReadInfo* info) override;
    // The two effects of the last description, each into a 68-byte record of the presentation:
    // byte 0 whether it is reported, then the 90 kHz time's high and low words, the duration,
    // the kind (32 bits each) and the 48 bytes of parameters.
    UInt32 GetEffectInfo(void* first, void* second) override;
    UInt32 SetCallback(hdAvcIfo_Callback callback, unsigned long userData, void* context) override;
    UInt32 SetMediaName(UInt8 charCode, const char* name) override;
    UInt32 GetMediaName(UInt8* charCode, char* name) override;
    UInt32 GetMediaStatus(hdAvcIfo_MediaStatus* status) override;
    // The title count of one resolution class; the category is the title type.
    UInt32 GetTitleCntOfResolution(UInt32 category, UInt32 resolution, UInt32* count) override;
    UInt32 CheckSalvageStatus(dfs_If* fileSystem, UInt32 mediaType, bool* needSalvage, bool* needRestartRestructure,
                              bool* needReload) override;
    // Copies the resume record's entry id.
    UInt32 ResumeInfoToPlayPosition(const hdAvcIfo_EntryResumeInfo* resume, pub_EntryId::EntryId* entry) override;
    hdAvcIfo_Lib* GetLib() override { return mp_lib; }

    // An entry id's category as the front end's title type: 0, 1 and 2 pass, another is
    // 0xa0810001; a group of -1 (none) becomes 0xffff; both at once.
    static UInt32 ConvertCategory(UInt32 category, UInt32* titleType);
    static UInt32 ConvertGroupId(UInt32 groupId) { return groupId == 0xffffffff ? 0xffff : groupId; }
    static UInt32 ConvertEntryId(const pub_EntryId::EntryId& entry, UInt32* titleType, UInt32* group);
    // A word of the front end's enable table as the API's: reasons 1 to 8 stay, 9 to 12 go to
    // bits 16 to 19, 13 to 16 to bits 24 to 27, 17 to bit 28 and 18 to bit 31.
    static UInt32 ConvertFuncFlags(UInt32 flags);
    // The front end's resume information with the current entry id.
    UInt32 GetResumeInfo(hdAvcIfo_EntryResumeInfo* record) override;

    // The dub lists: a chapter list and a file list of 4000 entries each, carved from the
    // caller's pool, the chapter list first.
    static constexpr UInt32 kDubListEntries = 4000;
    static constexpr UInt32 kDeleteAll = 0xffffffff;
    UInt32 CreateDubbingInfoList(void* pool, UInt32 poolSize) override;
    UInt32 DestroyDubbingInfoList() override;
    UInt32 DeleteDubbingContent(UInt32 position) override;
    // The next entry of the dub file list as an hdAvcIfo_DubFileInfo; 0xa0100006 when all
    // were handed out.
    UInt32 GetNextDubbingFileInfo(void* info) override;
    // The full path of stream file `fileNumber` on the source (kind 0) or the destination
    // (kind 1) medium; both have the loaded medium's form here.
    UInt32 GetStreamFullPathStr(UInt32 fileNumber, UInt32 kind, char* path) override;
    UInt32 GetExecDubbingFileCount() const { return m_execDubbingFileCnt; }
    void PrintDubChapterList() override;
    void PrintDubFileList() override;
    AvchdDubChapterList* GetDubChapterList() const { return mp_dubChapterList; }
    AvchdDubFileList* GetDubFileList() const { return mp_dubFileList; }

    // The entry id list of the running chapter operation in the caller's work memory:
    // {flag, kind, movie, memory, size, 9999 entries, no paths}, filled by BuildEntryIdList;
    // 0xa0000005 when it cannot be made. Kinds: 0 delete, 1 copy, 2 move, 3 protect.
    UInt32 CreateEntryIdList(UInt32 flag, UInt32 kind);
    void DeleteEntryIdList();
    EntryIdList* GetEntryIdList() const { return mp_entryIdList; }
    // An entry id list's code as a library code.
    static UInt32 ConvertListError(UInt32 code);
    static constexpr UInt32 kEntryListCapacity = 9999;

    // Progress record {result, executed, total} to the callback.
    void UpdateProgress(UInt32 result, UInt32 eventId, UInt32 executed, UInt32 total);
    UInt32 EndProtectChapter(UInt32 result);
    static void DummyCallback(unsigned long userData, unsigned long eventId, void* param, unsigned long paramSize,
                              void* context);

    bool IsCancelled() const { return mb_cancel != 0; }
    const pub_EntryId::EntryId& GetEntryId() const { return m_entryId; }
    bool HasOtherEntryId() const { return mb_hasOtherEntryId != 0; }
    UInt32 GetOperationMode() const { return m_operationMode; }
    UInt32 GetDubbingMode() const { return m_dubbingMode; }

    // The record GetContentRecorded fills for the content just recorded.
    struct ContentRecorded {
        UInt32 playListNo;
        UInt32 markId;
        UInt32 reserved[2];
        Int16 timeDef;
        UInt16 year;
        UInt8 month, day, hour, minute, second;
        UInt64 durationTimePts;
        UInt64 mplsDurationPts;
        UInt8 seamlessFlag;
    };

protected:
    // Merges the Begin, Exec and End results of a chapter operation.
    template <class Begin, class Exec, class End>
    static UInt32 RunChapterSteps(Begin begin, Exec exec, End end);

    hdAvcIfo_Lib* mp_lib;  // owned
    pub_EntryId::EntryId m_entryId;       // of the last playback-attribute operation
    pub_EntryId::EntryId m_otherEntryId;  // the end entry of the last SetPBAttribute
    UInt8 mb_hasOtherEntryId;
    hdAvcIfo_Callback m_callback;
    unsigned long m_callbackUserData;
    void* m_callbackContext;
    EntryIdList* mp_entryIdList;
    const pub_EntryId::EntryId* mp_srcEntryId;
    const pub_EntryId::EntryId* mp_dstEntryId;
    UInt32 m_srcCount;
    void* mp_MemoryBuff;
    UInt32 m_bufSize;
    volatile UInt8 mb_cancel;  // written by the unguarded SetCancelFlag, polled between steps
    UInt32 m_operationMode;
    UInt32 m_dubbingMode;
    UInt32 m_dubResultInfo;
    UInt32 m_rsltDubbingContentCnt;
    UInt32 m_rsltSkipContentCnt;
    AvchdDubChapterList* mp_dubChapterList;  // owned
    AvchdDubFileList* mp_dubFileList;        // owned
    UInt32 m_execDubbingFileCnt;             // dub file entries handed out
};

// The sequence of a medium without an AV index.
class hdAvcIfo_Sequence : public hdAvcIfo_CommonSequence {
public:
    explicit hdAvcIfo_Sequence(UInt32 deviceType) : hdAvcIfo_CommonSequence(deviceType) {}
    ~hdAvcIfo_Sequence() override = default;

    UInt32 Load(dfs_If* fileSystem, UInt32 mediumClass, UInt32 mediaType) override;
    UInt32 Recovery() override;
    UInt32 Salvage() override;
    UInt32 SetCancelFlag() override;
    UInt32 ClrCancelFlag() override;
    UInt32 RenameDirectory(dfs_If* fileSystem, UInt32 mode) override;
    UInt32 GetEnableFuncTbl(UInt32* table) override;
    UInt32 GetTitleCnt(UInt32* count, UInt32 kind) override;
    UInt32 GetTitleInfo(UInt32 word1, UInt32 word2, hdAvcIfo_TitleInfo* info) override;
    UInt32 GetChapterCnt(UInt32 category, UInt32 groupId, UInt32* count) override;
    UInt32 GetContentDuration(const pub_EntryId::EntryId* entry, UInt64* duration) override;
    UInt32 GetRenameDirTime(dfs_If* fileSystem, UInt32 mode, UInt32* time) override;
    UInt32 GetNextEntryId(const pub_EntryId::EntryId* current, UInt32 direction, pub_EntryId::EntryId* next) override;
    UInt32 GetEditDivideInfo(const pub_EntryId::EntryId* entry, UInt8* divisible) override;
    UInt32 SetPBAttribute(UInt32 pbType, UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp,
                          const pub_EntryId::EntryId* entry, Int32 startPoint, UInt32 flags,
                          const pub_EntryId::EntryId* endEntry, Int32 endPoint) override;
    UInt32 SetRsmAttribute(UInt32 pbType, UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp,
                           const hdAvcIfo_EntryResumeInfo* resume, Int32 epOffset) override;
    UInt32 SetThumbnailPBAttribute(const pub_EntryId::EntryId* entry, UInt64 startTimeOffset) override;
    UInt32 SetFacePBAttribute(const pub_EntryId::EntryId* entry, UInt32 face) override;
    UInt32 GetDetectedFaceInfo(const pub_EntryId::EntryId* entry, UInt32 face, void* info) override;
    UInt32 GetDetectedFaceCount(const pub_EntryId::EntryId* entry, UInt32* count) override;
    UInt32 GetFaceGeneralInfo(const pub_EntryId::EntryId* entry, void* info) override;
    UInt32 GetChapterVideoResolution(const pub_EntryId::EntryId* entry, UInt16* width, UInt16* height) override;
    UInt32 MakePresentationInfo(void* stream, void* video, void* audio, void* presentation, void* ptm,
                                pub_EntryId::EntryId* entry, void* first, void* second) override;
    UInt32 SetTimeOffsetPBAttribute(UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp,
                                    const pub_EntryId::EntryId* entry, UInt64 startOffset, UInt8 playLastEp) override;
    UInt32 ChgPBAttribute(UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp, const hdAvcIfo_EntryResumeInfo* resume,
                          Int32 offset) override;
    UInt32 OpenRecFile(UInt32 flag, UInt32* handle) override;
    using hdAvcIfo_dummySequence::RegisterContent;
    UInt32 RegisterContent(const void* content, const void* thumbnail, UInt32 faceCount, const void* faceParam,
                           const void* faces, UInt32 gpsCount, const void* gps, UInt32 markingCount,
                           const void* markings) override;
    UInt32 DivideChapter(const hdAvcIfo_EntryResumeInfo* divide, pub_EntryId::EntryId* created) override;
    UInt32 CombineChapter(const pub_EntryId::EntryId* entry) override;
#define HDAVC_OVERRIDE_MENU(name, number, line, params, args) UInt32 name params override;
    HDAVC_MENU_OPS(HDAVC_OVERRIDE_MENU)
#undef HDAVC_OVERRIDE_MENU
    UInt32 BeginCopyChapter() override;
    UInt32 ExecCopyChapter() override;
    UInt32 EndCopyChapter(UInt32 result) override;
    UInt32 BeginMoveChapter() override;
    UInt32 ExecMoveChapter() override;
    UInt32 EndMoveChapter(UInt32 result) override;
    UInt32 BeginDeleteChapter() override;
    UInt32 ExecDeleteChapter() override;
    UInt32 EndDeleteChapter(UInt32 result) override;
    UInt32 BeginProtectChapter() override;
    UInt32 ExecProtectChapter(UInt8 protect) override;
    UInt32 BuildEntryIdList() override;
    UInt32 IsNeedSalvage(bool* need) override;
    UInt32 IsNeedRecovery(bool* need) override;
    UInt32 SplitEntryId(const pub_EntryId::EntryId* entry, UInt32* category, UInt32* group,
                        UInt32* contentId) override;

private:
    // The Begin steps: the entry id list of the kind, then the categories converted.
    UInt32 BeginChapterSteps(UInt32 kind, UInt32 listLine, UInt32 sourceLine, UInt32 destinationLine,
                             UInt32* source, UInt32* destination);
    // The End steps: cancel flag cleared, the End command, the database written out and read
    // back when the Exec step succeeded or was cancelled; the list dropped in every case.
    template <class EndCmd>
    UInt32 EndChapterSteps(const char* name, UInt32 result, UInt32 lines[3], EndCmd endCmd);
    // The Exec steps of a copy or move: each listed entry handed to `step` until a cancel or
    // a failure (logged at the lines given), its result set and its progress reported.
    template <class Step>
    UInt32 ExecListedSteps(UInt32 listLine, UInt32 failLine, UInt32 event, Step step);
    // The entry id split with its failure recorded at the line given.
    UInt32 Split(const pub_EntryId::EntryId* entry, UInt32 line, UInt32* category, UInt32* group,
                 UInt32* contentId);
};

struct AviAvcHdContentDetail;
struct AviAvcHdMplsInfo;

// The sequence of a medium whose movies are also contents of its AV index: database and
// index are compared at load and repaired; the operations the index has no part in are the
// plain sequence's.
class hdAvcIfo_AVISequence : public hdAvcIfo_Sequence {
public:
    hdAvcIfo_AVISequence(avi_DscApi* aviApi, UInt32 deviceType);
    ~hdAvcIfo_AVISequence() override = default;

    // Operation modes of the multi-step medium operations.
    static constexpr UInt32 kNormalMode = 0;
    static constexpr UInt32 kDivideMode = 1;
    static constexpr UInt32 kRepairThmMode = 0x10000001;
    static constexpr UInt32 kRecSalvageMode = 0x20000001;
    static constexpr UInt32 kDivideSalvageMode = 0x20000002;
    static constexpr UInt32 kDubSalvageMode = 0x20000003;
    static constexpr UInt32 kRecRecoveryMode = 0x40000001;
    static constexpr UInt32 kDivideRecoveryMode = 0x40000002;
    static constexpr UInt32 kDubRecoveryMode = 0x40000003;
    // Repair states.
    static constexpr UInt32 kRepairUnknown = 0;
    static constexpr UInt32 kRepairConsistent = 1;
    static constexpr UInt32 kRepairInconsistent = 2;

    UInt32 Load(dfs_If* fileSystem, UInt32 mediumClass, UInt32 mediaType) override;
    UInt32 SetCancelFlag() override;
    UInt32 ClrCancelFlag() override;
    UInt32 RenameDirectory(dfs_If* fileSystem, UInt32 mode) override;
    UInt32 GetRenameDirTime(dfs_If* fileSystem, UInt32 mode, UInt32* time) override;
    UInt32 IsNeedRepair(bool* need) override;
    UInt32 GetRepairState(UInt32* state) override;
    UInt32 CheckRepairState(bool* need) override;
    UInt32 BeginRepair(UInt32 mode, UInt32* count) override;
    // The API's form: the delete and the register times (the file-check time is the
    // three-output form's).
    UInt32 GetRepairTime(UInt32 mode, UInt32* deleteTime, UInt32* registerTime) override;
    UInt32 GetRepairTime(UInt32* fileCheckTime, UInt32* deleteTime, UInt32* registerTime);
    UInt32 ExecRepair() override;
    UInt32 GetNeedRegisterCount(UInt32* count) override;
    UInt32 GetNextRegisterContent(pub_EntryId::EntryId* entry) override;
    using hdAvcIfo_Sequence::RegisterContent;
    UInt32 RegisterContent(const void* thumbnail) override;
    UInt32 EndRepair() override;
    void PrintSequencerStatus() override;
    avi_DscApi* GetAviApi() override { return mp_aviApi; }
    UInt32 GetEnableFuncTbl(UInt32* table) override;
    UInt32 GetChapterCnt(UInt32 category, UInt32 groupId, UInt32* count) override;
    // The salvage after a power loss: the database's own, then the index's for the kind of
    // operation it interrupted; 0xa0f20021 when contents are to be registered.
    UInt32 Salvage() override;
    // The recovery after the journal named an unfinished operation: the database's, then the
    // index's by the kind of operation it names, as the salvage but without its session.
    UInt32 Recovery() override;
    UInt32 IsNeedSalvage(bool* need) override;
    UInt32 IsNeedRecovery(bool* need) override;
    // Whether a salvage is needed and whether the index asks for thumbnails of its contents.
    UInt32 GetSalvageInfo(bool* needSalvage, bool* needThumbnail) override;
    UInt32 GetNeedRegisterCountForSalvage() const { return m_needRegisterContentCnt; }
    // The profile a recording begins in the index with.
    struct RecMovieProfile {
        UInt32 emTvSystem;  // 1 50 Hz, 0 60 Hz
        UInt32 emCodecType;  // 1 AVC
        UInt16 nWidth, nHeight;
        UInt8 bIsProgressive;
        UInt32 emRecQuality, emAudioCodec, nAudioChannelNum, emAspectRatio;
        UInt8 bXvyccEnable;
    };
    // A recording begins in the index with its profile (`flag`: xvYCC), then its file opens.
    UInt32 OpenRecFile(UInt32 flag, UInt32* handle) override;
    // A finished recording's content record (as GetContentRecorded fills it) registered in
    // the index with its faces, GPS records and marks.
    UInt32 RegisterContent(const void* content, const void* thumbnail, UInt32 faceCount, const void* faceParam,
                           const void* faces, UInt32 gpsCount, const void* gps, UInt32 markingCount,
                           const void* markings) override;
    // The chapter operations over the index's entry ids: the list built from explicit entries
    // or whole groups, deletes one by one (database first, the index's mark around it),
    // copies and moves in batches of 100 handed to the index, protection per entry.
    UInt32 BuildEntryIdList() override;
    UInt32 BeginCopyChapter() override;
    UInt32 ExecCopyChapter() override;
    UInt32 EndCopyChapter(UInt32 result) override;
    UInt32 BeginMoveChapter() override;
    UInt32 ExecMoveChapter() override;
    UInt32 EndMoveChapter(UInt32 result) override;
    UInt32 BeginDeleteChapter() override;
    UInt32 ExecDeleteChapter() override;
    UInt32 EndDeleteChapter(UInt32 result) override;
    UInt32 BeginProtectChapter() override;
    UInt32 ExecProtectChapter(UInt8 protect) override;
    // The dub chapter list: a single chapter at a position (SELECT), a date group (DATE) or
    // playlist 1 (PLAYLIST) resolved to database chapters through the index.
    UInt32 AddDubbingContent(const pub_EntryId::EntryId* entry, UInt32 position) override;
    // The destination medium through the front end, with the dub media parameters `param`
    // (five words, see DubMediaParam); the dubbing's records and results begin again. The
    // destination has no AV index of its own here (the media-type word is not one).
    UInt32 LoadSecondaryMedia(dfs_If* fileSystem, UInt32 deviceType, UInt32 mediaType, void* param) override;
    UInt32 UnloadSecondaryMedia(UInt32 mode, bool error) override;
    // The checked dubbing's database time (its write time and create margin) and the rest
    // of DubProgress's total in whole seconds; the index's two times are 0 without a
    // destination index.
    UInt32 GetDubbingTime(UInt32* dbSeconds, UInt32* writeSeconds, UInt32* x, UInt32* y) override;
    // How much of the list fits one destination disc: the front end's build check for each
    // content from the first on, a content it refuses classified by ApplyDubFactor, then the
    // time estimate of what fits (DubProgress). An empty list fits whole.
    UInt32 CheckDubbingContents(UInt32 dbAlign, UInt32 streamAlign, const void* limits, bool* all, bool* divide,
                                UInt32* factor) override;
    // Difference dubbing: the contents the index reports as not yet dubbed, from its
    // restart point (DIFFERENCE mode); an entry {.., 0, 0} ends them.
    UInt32 AddBackupDubbingContent() override;
    // After a difference dubbing that dubbed everything: the index marks the rest as dubbed
    // up to the medium's end.
    UInt32 SetDiffDubbedInfoToMediaEnd() override;
    // A pass of the build: its counts begin again with the listed contents, the front end's
    // build session opens.
    UInt32 BeginBuildAvchd() override;
    // The front end builds the destination database for the listed contents (`flags`: the
    // least mark count); the dub result says whether the pass completed, continues on
    // another disc (the build stopped inside a content) or needs another disc.
    UInt32 ExecBuildAvchd(UInt32 flags) override;
    // The pass ends: the dubbed contents are counted, the front end's session closed; after a
    // pass that continues, the contents it dubbed leave the chapter list.
    UInt32 EndBuildAvchd(bool success, bool cancel, UInt32 dubbed) override;
    // After a copy that failed or was cancelled: where it stopped, from the destination's
    // playlist of the last file copied whole; the pass keeps the contents before that point.
    UInt32 UpdateDubbingEndPosition(bool success, bool cancel, UInt32 files) override;
    // The next content of the pass as an HdAvcContentCopyRecord, its copy information from
    // the index; 0xa0100006 when all were handed out.
    UInt32 GetNextDubbingContentInfo(void* info, void* arg) override;
    void PrintDubSequenceInfo() override;
    // A demonstration content: the index's first content {0, 1, 1} is one when its chapter's
    // mark is protected; none without contents or without that chapter.
    UInt32 GetDemoContentInfo(UInt8* exists) override;
    // The database chapter an index entry stands for: always a chapter of the original title
    // (type 0, playlist 0xffff), its number from the index.
    UInt32 EntryIdToChapter(const pub_EntryId::EntryId* entry, UInt32* type, UInt32* playList, UInt32* chapter);
    // Entries of the library's own category 2 (playlist 1 of the database) step through its
    // chapters; the others go the plain sequence's way.
    UInt32 GetNextEntryId(const pub_EntryId::EntryId* current, UInt32 direction, pub_EntryId::EntryId* next) override;
    // The thumbnail, the time-offset playback and the picture size of a registration entry
    // {3, playlist, chapter} come from that chapter of the database; other entries are the
    // plain sequence's.
    UInt32 SetThumbnailPBAttribute(const pub_EntryId::EntryId* entry, UInt64 startTimeOffset) override;
    UInt32 SetTimeOffsetPBAttribute(UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp,
                                    const pub_EntryId::EntryId* entry, UInt64 startOffset, UInt8 playLastEp) override;
    UInt32 GetChapterVideoResolution(const pub_EntryId::EntryId* entry, UInt16* width, UInt16* height) override;
    // The presentation of the next entry point of an index entry's playback, as the plain
    // sequence's, with the index's entry of what plays: a database playlist's entry (category
    // 2) names its playlist and chapter; in continuous playback of the date list (category 0,
    // play type 1) a new chapter makes the index's next entry (the previous one backwards)
    // current; the place part's protection and mark-limit flags are the entry point's for the
    // date list only (0 and 1 otherwise); and playback of a content of the playlist list
    // (category 1, play type 1) whose entry point is its last goes on in the next content,
    // the next-EP flag then set.
    UInt32 MakePresentationInfo(void* stream, void* video, void* audio, void* presentation, void* ptm,
                                pub_EntryId::EntryId* entry, void* first, void* second) override;
    // A change of the playback of an index entry: at the end of a content of the playlist
    // list (category 1) playback goes on in the next one (0 when it moved there).
    UInt32 ChgPBAttribute(UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp, const hdAvcIfo_EntryResumeInfo* resume,
                          Int32 offset) override;
    // Playback of an index entry (categories 0 and 1: the original title's chapter the AV
    // index gives for it, playlist 0xffff); an entry of category 2 plays the database's
    // playlist `groupId` from chapter `contentId`. The play type handed on is the caller's for
    // categories 0 and 2 and 0 for category 1; another category is refused (0xa0810001).
    UInt32 SetPBAttribute(UInt32 pbType, UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp,
                          const pub_EntryId::EntryId* entry, Int32 startPoint, UInt32 flags,
                          const pub_EntryId::EntryId* endEntry, Int32 endPoint) override;
    // An index entry's play thumbnail and content information from the AV index: the
    // request's kind (0 to 3), the thumbnail (up to the request's size; the size out is the
    // picture's), its width and height, the aspect, and the content information record
    // (hdAvcIfo_ContentInfo) copied from the index's record field by field, its channel code
    // 0 reported as 255. For an entry of the date list the chapter's protection in the
    // database clears the record's read/write word (a chapter the database does not know
    // leaves it cleared too). `info` is the thumbnail reader's request record.
    UInt32 GetPlayThumbnailInfo(const pub_EntryId::EntryId* entry, void* info) override;

    // An AV index code as a library code; a code the table does not hold is success.
    static UInt32 ConvertAviError(UInt32 code);
    // Steps 4 and 5 of the dub check for the factor the build check gave the content at
    // `index`: factor 0 goes on to the estimate; in SELECT mode (2) a factor ends the check with
    // a prohibition factor; in the other modes the content is skipped (removed from the list,
    // counted, its successor carrying the count) and the check goes on with the next one, or to
    // the estimate when none is left. 0x1000000 and 0x2000000 end the check in every mode.
    enum class DubFactorStep { Estimate, Next, Flags };
    static UInt32 ApplyDubFactor(UInt32 mode, UInt32 factor, UInt32 index, AvchdDubChapterList* list,
                                 UInt32* contentCnt, UInt32* skipCnt, UInt32* prohibition, DubFactorStep* step);
    static const char* OperationModeName(UInt32 mode);
    // The dub result of a pass.
    static constexpr UInt32 kDubComplete = 0;
    static constexpr UInt32 kDubContinue = 1;
    static constexpr UInt32 kDubChangeMedia = 2;
    static constexpr UInt32 kBuildInterrupted = 0xa0f30003;  // the build stopped inside a content
    // The counts after the front end's build of `count` contents answered `rc` with `built`
    // built: a failure (other than an interrupted build) forgets the pass, its result skip
    // count the last skipped chapter's; else the dub result and the contents of the pass.
    static UInt32 ApplyBuildResult(UInt32 rc, UInt32 built, bool interruptValid, UInt32 lastSkip, UInt32* contentCnt,
                                   UInt32* dubResult, UInt32* resultSkip);
    // Where a copy stopped, as the destination's database tells it.
    struct DubEndInfo {
        UInt32 playList;
        UInt32 marks;
        UInt64 mplsDuration;
        UInt64 lastChapterDuration;
    };
    // The contents of the first `contentCnt` entries of the list that were copied before
    // that point (`*passed`; `contentCnt` when all were); the last one's start and duration
    // become those of the repaired playlist's last chapter, so that it ends where the
    // playlist ends; a copied entry's skip count becomes `*resultSkip`.
    static UInt32 WalkDubbedContents(AvchdDubChapterList* list, UInt32 contentCnt, const DubEndInfo& end,
                                     UInt32* resultSkip, UInt32* passed);
    // The first `count` entries leave the list; the last non-zero skip count among them is
    // kept in `*lastSkip`.
    static UInt32 DropDubbedEntries(AvchdDubChapterList* list, UInt32 count, UInt32* lastSkip);
    UInt32 GetDubResult() const { return m_dubResultInfo; }
    UInt32 GetExecDubbingContentCount() const { return m_execDubbingContentCnt; }
    // The parameters of the destination medium's time estimate (ms, the speed in bits/s).
    struct DubMediaParam {
        UInt32 dbCreateTimeMargin;
        UInt32 overHeadPerFile;
        UInt32 dubbingTimeMargin;
        UInt32 getReqcntOverHeadPerFile;
        UInt32 writeSpeed;
    };
    // A point of a disc build: valid, the dubbing type (160: AVCHD) and the position.
    struct DubPoint {
        UInt8 valid;
        UInt32 dubbingType;
        DubbingPosition position;
    };
    const DubMediaParam& GetDubMediaParam() const { return m_dubMediaParam; }
    const hdAvcIfo_DubProgressInfo& GetDubProgress() const { return m_dubProgress; }
    UInt32 GetDubbingContentCount() const { return m_dubbingContentCnt; }
    UInt32 GetSkipContentCount() const { return m_skipContentCnt; }
    UInt64 GetTotalStreamSize() const { return m_totalStreamSize; }
    bool HasSecondaryMedia() const { return mb_secondaryLoaded != 0; }
    // The time estimate of step 6 of the dub check: the bytes to write, the effective speed
    // and the fixed time go to DubProgress.
    static void EstimateDubbingTime(const DubMediaParam& param, const hdAvcIfo_DubProgressInfo& progress,
                                    UInt32 mode, UInt32 remaining, UInt64* bytes, UInt32* speed);
    // Compares the database's playlists with the index and records the verdict.
    UInt32 TitleInfoCheck();
    void SetOperationMode(UInt32 mode) { m_operationMode = mode; }
    UInt32 GetRegisteredCount() const { return m_registeredCnt; }
    bool IsRegisterOpen() const { return mb_registerOpen != 0; }
    // The entry to register after a divide salvage.
    void SetDivideEntryId(const pub_EntryId::EntryId& entry) { m_divideEntryId = entry; }

    // One half of a divided chapter as the index's divide registration takes it: the
    // playlist number (title - 1), the playlist's duration, the mark id (mark - 1), the
    // recording date (an index date-time record) and the chapter's duration (90 kHz).
    struct DivideContentInfo {
        UInt32 nPlayListNo;
        UInt64 playListDuration;
        UInt32 nMarkId;
        UInt8 recDate[10];
        UInt64 chapterDuration;
    };
    // The divide information of the original title's chapter `chapter`; the first command
    // that fails ends it with its code.
    UInt32 GetDivideContentInfo(UInt32 chapter, DivideContentInfo* info);
    // Playback goes on in the index's next content (the previous one when playing backwards):
    // the playback file closed, the attributes set on the content's chapter (from its start
    // forwards, from its end backwards) with the play type and attributes given, or with those
    // of the last playback (second form), and the file opened again; `moved` says whether there
    // was one. Without one nothing changes and the result is 0.
    UInt32 SetNextPbAttribute(UInt32 playType, UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp, UInt8* moved);
    UInt32 SetNextPbAttribute(UInt8* moved);
    // The database's view of one chapter for the index: the dates (when known), the
    // durations and the attributes.
    UInt32 GetContentDetailInfo(UInt32 type, UInt32 playList, UInt32 chapter, AviAvcHdContentDetail* detail);
    // The index's video and audio attribute records of a chapter (areas of the detail) from
    // the front end's attributes.
    UInt32 SetAviVideoAttr(UInt32 type, UInt32 playList, UInt32 chapter, UInt8* out);
    UInt32 SetAviAudioAttr(UInt32 type, UInt32 playList, UInt32 chapter, UInt8* out);

    // The UTC date of a GPS fix taken during a recording: the recording's local start
    // (with the time difference in minutes, one hour more under daylight saving) in UTC,
    // moved a day on when the fix's time of day (hour, minute, second as numerator and
    // denominator pairs) lies more than 20 s before the start's (the fix came after
    // midnight), a day back when the start lies in the first 20 s of its day and the fix in
    // its last 20 s. False, nothing stored, when a denominator is 0 or the date is invalid.
    struct GpsStampDate {
        UInt16 year;
        UInt8 month, day;
    };
    static bool GpsUtcDate(const GpsStampDate& localDate, UInt8 hour, UInt8 minute, UInt8 second, Int32 differenceMinutes,
                           bool daylightSaving, const UInt32 gpsTime[6], GpsStampDate* out);

private:
    // The chapter numbers of the first `count` entries of the chapter list.
    UInt32 ListedChapters(UInt32 count, std::vector<UInt16>* chapters) const;
    // The four batch loaders over an index list (kind 0..3).
    UInt32 RunBatchLoader(UInt32 kind);
    // The database's playlists handed to the index (forCheck: the comparison's, else the
    // repair's).
    UInt32 RealMplsFileInfo(bool forCheck);
    UInt32 GetPlaylistInfo(UInt32 type, UInt32 title, AviAvcHdMplsInfo* record);
    UInt32 InconsistencyRealAvcHdContentInfoLoad();
    UInt32 GetNextRepairContent(pub_EntryId::EntryId* entry);
    UInt32 RegisterContentForRepair(const void* thumbnail);
    UInt32 SalvageOrRecover(bool recovery);
    UInt32 SalvageRec();
    UInt32 SalvageOriginalChapter(bool divide);
    UInt32 GetNextSalvageContent(pub_EntryId::EntryId* entry);
    UInt32 RegisterContentForSalvage(const void* thumbnail);
    UInt32 RegisterContentForDivide(const void* thumbnail);
    // The database chapter an entry plays: category 2 the playlist `groupId` (title type 2),
    // category 3 (`registration` only) the original title's playlist `groupId`, categories 0
    // and 1 the chapter the AV index gives (title type 0, playlist 0xffff).
    UInt32 ResolveEntry(const pub_EntryId::EntryId& entry, bool registration, UInt32* titleType, UInt32* playList,
                        UInt32* chapter);
    // Copy (0), move (1) or playlist delete (2) in batches handed to the index.
    UInt32 ExecBatchedChapters(UInt32 kind);
    UInt32 DeleteOriginalChapter();
    UInt32 DeletePlayListChapter();
    UInt32 EndListedChapters(UInt32 result);
    // Ends the open registration batch; its translated failure.
    UInt32 EndRegisterBatch();
    // The medium is consistent again: the state kept and told to the index.
    UInt32 MarkConsistent();
    UInt32 Avi(UInt32 line, UInt32 code);

protected:
    avi_DscApi* mp_aviApi;  // not owned
    UInt32 m_currentChapterNo;
    // The last playback's direction (1 forwards: no coding type, or a skip count of 1 or
    // more), play type and attributes, which the move to the next content keeps.
    UInt8 mb_forward = 1;
    UInt32 m_playType = 0;
    UInt32 m_pbCodingType = 0;
    Int32 m_pbSkipFrame = 0;
    UInt32 m_pbNoSkipEp = 0;
    void KeepPlayback(UInt32 playType, UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp);
    UInt32 m_divideResult;
    avi_DscApi* mp_secondaryAviApi;
    UInt32 m_repairState;
    UInt8 mb_repairTimeKnown;
    UInt8 mb_registerOpen;
    UInt32 m_needRepairTime;
    UInt32 m_needRegisterContentCnt;
    UInt32 m_registeredCnt;
    ContentRecorded m_salvageContents[2];
    pub_EntryId::EntryId m_divideEntryId;
    UInt32 m_repairContentCnt;
    DubMediaParam m_dubMediaParam{};
    DubPoint m_dubRestart{};
    DubPoint m_dubInterrupt{};
    hdAvcIfo_DubProgressInfo m_dubProgress{};
    UInt32 m_dubbingContentCnt = 0;
    UInt32 m_skipContentCnt = 0;
    UInt32 m_lastSkipChapter = 0;
    UInt64 m_totalStreamSize = 0;
    UInt8 mb_secondaryLoaded = 0;
    UInt32 m_dubbingFileCnt = 0;
    UInt32 m_execDubbingContentCnt = 0;
};
