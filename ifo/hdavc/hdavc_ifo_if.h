// hdAvcIfo_If: the one object per loaded AVCHD medium through which the media core reaches
// its database. Every operation logs its start and end, takes the object's busy guard
// (refused at once with 0xa0000001 while another guarded call runs), and calls the
// sequence operation of the same name.
#pragma once

#include "ifo/hdavc/hdavc_types.h"

class hdAvcIfo_dummySequence;
class IfoFramework_Semaphore;
class avi_DscApi;

class hdAvcIfo_If {
public:
    // Create: registers the object in the instance list and makes its sequence and guard.
    // A device type above 5 leaves it without a guard; every call then answers 0xa0800001.
    hdAvcIfo_If(avi_DscApi* aviApi, UInt32 deviceType);
    // Destroy, waiting for a guarded call that still runs on another thread.
    ~hdAvcIfo_If();
    hdAvcIfo_If(const hdAvcIfo_If&) = delete;
    hdAvcIfo_If& operator=(const hdAvcIfo_If&) = delete;

    // The teardown: 0xa0000001 and nothing changed while a guarded call runs.
    UInt32 Destroy();
    UInt32 GetCreateResult() const { return m_createResult; }

    // Where a medium's sequence comes from; null makes the plain sequence. A test puts in a
    // sequence of its own that answers as it is seeded.
    typedef hdAvcIfo_dummySequence* (*SequenceMaker)(UInt32 deviceType);
    static SequenceMaker mp_makeSequence;

    static UInt32 Init();
    static UInt32 GetInitCount() { return s_initCount; }
    static UInt32 SetForceSalvageReset();
    // The library as a power-on finds it, once its machine has ended: no forced salvage reset
    // (the debug command's, which holds until the power goes).
    static void End();
    static bool IsForceSalvageReset() { return mb_forceSalvageReset; }
    static UInt32 IsExistRootDirectory(dfs_If* fileSystem, UInt32 deviceType, bool* exists, bool* isDirectory);
    static UInt32 MoveRootDirectory(dfs_If* fileSystem, UInt32 fromType, UInt32 toType);

#define HDAVC_IF_DECLARE(name, number, line, params, args) UInt32 name params;
    HDAVC_FORWARDED_OPS(HDAVC_IF_DECLARE)
    HDAVC_API_DEFAULT_OPS(HDAVC_IF_DECLARE)
    HDAVC_API_CLEARED_OPS(HDAVC_IF_DECLARE)
    HDAVC_API_UNGUARDED_OPS(HDAVC_IF_DECLARE)
    HDAVC_MENU_OPS(HDAVC_IF_DECLARE)
#undef HDAVC_IF_DECLARE
#define HDAVC_IF_BOOL(name, number, clears) UInt32 name(bool* answer);
    HDAVC_BOOL_OPS(HDAVC_IF_BOOL)
#undef HDAVC_IF_BOOL

    UInt32 Load(dfs_If* fileSystem, UInt32 mediumClass, UInt32 mediaType);
    UInt32 Format(dfs_If* fileSystem);
    // Once per entry-point unit: guarded without trace records.
    // `seamless` (none: no seamless join of the next recording) with its flag is what the
    // writer's recording unit ended with.
    UInt32 AddEPInfo(const hdAvcIfo_EpRecord* ep, UInt32 count, UInt32 last, const void* dateTime,
                     const hdAvcIfo_SeamlessRecord* seamless, UInt8 seamlessEnable);
    // The date caption's display set of one entry-point unit (composition number, the 33-bit
    // presentation time, the recording time) as a PES data list into `out`: guarded without
    // trace records.
    UInt32 GetPgStream(UInt32 number, UInt32 timeLow, UInt32 timeBit32, const void* date, void* out);
    UInt32 Recovery();
    UInt32 Salvage();
    UInt32 SetCancelFlag();
    UInt32 ClrCancelFlag();
    UInt32 SetCallback(hdAvcIfo_Callback callback, unsigned long userData, void* context);
    UInt32 GetTitleCnt(UInt32* count, UInt32 kind);
    UInt32 GetChapterCnt(UInt32 category, UInt32 groupId, UInt32* count);
    UInt32 IsNeedRecovery(bool* need);
    UInt32 IsNeedSalvage(bool* need);
    UInt32 GetContentRecorded(void* out);
    // The database and stream write seconds of the checked dubbing; the third output takes
    // both of the index's times.
    UInt32 GetDubbingTime(UInt32* a, UInt32* b, UInt32* c);
    UInt32 GetDubbingResultInfo(UInt32* result, UInt32* dubbed, UInt32* skipped);
    // Unguarded: the still side asks it while a recording holds the guard.
    UInt32 GetReservedPhotoMovieResource(UInt32* amount, UInt32* second);
    UInt32 AddDetectedFaceInfo(UInt32 count, const char* engine, const hdAvcIfo_FaceRecord* records);
    UInt32 AddGpsInfo(UInt32 count, const hdAvcIfo_GpsRecord* records);
    // Once per entry-point unit of playback: guarded without trace records.
    UInt32 GetReadInfo(hdAvcIfo_ReadInfo* info);
    // The presentation of the entry point just read (streams, picture, sound, place, times,
    // the entry id it belongs to and the two effects); as often, so without trace records.
    UInt32 MakePresentationInfo(void* stream, void* video, void* audio, void* presentation, void* ptm,
                                pub_EntryId::EntryId* entry, void* first, void* second);
    UInt32 LoadSecondaryMedia(dfs_If* fileSystem, UInt32 deviceType, UInt32 mediaType, void* param);
    UInt32 CopyChapter(const pub_EntryId::EntryId* sources, const pub_EntryId::EntryId* destination, UInt32 count,
                       void* memory, UInt32 memorySize);
    UInt32 MoveChapter(const pub_EntryId::EntryId* sources, const pub_EntryId::EntryId* destination, UInt32 count,
                       void* memory, UInt32 memorySize);
    UInt32 DeleteChapter(const pub_EntryId::EntryId* sources, UInt32 count, void* memory, UInt32 memorySize);
    UInt32 ProtectChapter(const pub_EntryId::EntryId* sources, UInt32 count, void* memory, UInt32 memorySize,
                          UInt8 protect);

    // For the debug console: the target chain and the guard.
    hdAvcIfo_dummySequence* GetSequence() const { return mp_sequence; }
    IfoFramework_Semaphore* GetSemaphore() const { return mp_semaphore; }

private:
    friend UInt32 CreateSequence(UInt32 deviceType, hdAvcIfo_If* api);
    friend UInt32 CreateAviSequence(avi_DscApi* aviApi, UInt32 deviceType, hdAvcIfo_If* api);
    friend UInt32 DestroySequence(hdAvcIfo_If* api);

    template <class Call>
    UInt32 Guarded(const char* name, UInt32 command, bool trace, Call call);
    template <class Call>
    UInt32 Unguarded(const char* name, UInt32 command, Call call);

    hdAvcIfo_dummySequence* mp_sequence;  // owned
    IfoFramework_Semaphore* mp_semaphore;  // owned
    UInt32 m_createResult;
    bool m_destroyed;

    static bool mb_forceSalvageReset;
    static UInt32 s_initCount;
};
