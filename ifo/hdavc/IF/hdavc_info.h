// The information operation object of a medium's front end: title and chapter counts and
// play times read from the loaded database set, and the TV systems of the medium's content.
// A chapter is addressed by category (0 real, 1 virtual, 2 highlight), title (from 1;
// 0xFFFF: the category's titles as one set) and chapter (from 1, mark chapter - 1 of the
// title's playlist). Times are 90 kHz.
#pragma once

#include "mpr/utils/mpr_types.h"

class hdAvcIfo_Common;
class hdAvcIfo_DB;
class hdAvcIfo_DubDB;
class hdAvcIfo_DBTools;
struct IndexVideoAttr;
struct PlayListMarkDesc;
struct hdAvcIfo_UnwrittenFileInfo;
struct hdAvcIfo_ChapterVideoAttr;
struct hdAvcIfo_ChapterAudioAttr;
struct ProgramStream;
struct FaceTableInfo;
struct FaceEntryOptional;
struct hdAvcIfo_DetectedFaceInfoEx;

class hdAvcIfo_Info {
public:
    static constexpr UInt32 kTitleSet = 0xffff;

    hdAvcIfo_Info(hdAvcIfo_Common* holder, hdAvcIfo_DB* db, hdAvcIfo_DubDB* dubDb, hdAvcIfo_DBTools* tools)
        : mp_holder(holder), mp_db(db), mp_dubDb(dubDb), mp_tools(tools) {}
    hdAvcIfo_DB* GetDB() const { return mp_db; }
    hdAvcIfo_DubDB* GetDubDB() const { return mp_dubDb; }
    hdAvcIfo_DBTools* GetTools() const { return mp_tools; }
    hdAvcIfo_Common* GetHolder() const { return mp_holder; }

    // Resolution classes: 0 1920x1080, 1 1440x1080, 2 1280x720, 3 720 wide, 4 unknown.
    static bool IsVideoResoClass(const IndexVideoAttr& attr, UInt32 resoClass);

    UInt32 GetTitleCnt(UInt32 category, UInt32* count);
    UInt32 GetTitleCnt(UInt32 category, UInt32 resoClass, UInt32* count);
    UInt32 GetChapterCnt(UInt32 category, UInt32 title, UInt32* count);
    UInt32 GetChapterCnt(UInt32 category, UInt32 resoClass, UInt32 title, UInt32* count);
    UInt32 TitleSetToTitleChapterNo(UInt32 category, UInt32 overall, UInt32* title, UInt32* chapter);
    UInt32 GetPlayListNo(UInt32 category, UInt32 title, UInt32 chapter, UInt32* playList, UInt32* mark);
    UInt32 GetTitlePbTime(UInt32 category, UInt32 title, UInt64* time);
    UInt32 GetTotalPbTime(UInt32 category, UInt64* time);
    UInt32 GetTotalPbTime(UInt32 category, UInt32 resoClass, UInt64* time);
    UInt32 GetChapterPbTime(UInt32 category, UInt32 title, UInt32 chapter, UInt64* time);
    // The record date of a chapter's mark: the time difference in minutes (0 when unknown)
    // and the date {year (high byte first), month, day, hour, minute, second}.
    UInt32 GetChapterRecDateTime(UInt32 category, UInt32 title, UInt32 chapter, Int16* timeDifference,
                                 UInt8 date[7]);
    // 0 not seamless, 1 a clean-break seamless start (connection condition 5 at the start of
    // its play item), 2 continuous (condition 6, or a chapter that starts inside its item).
    UInt32 GetChapterSeamlessInfo(UInt32 category, UInt32 title, UInt32 chapter, UInt32* seamless);
    // The database files waiting to be written (index and movie object, playlists and clip
    // information of the set that changed) and a complete backup's files, with their sizes,
    // each with the files of the reserved photo-movie playlists; the menu pages a disc menu
    // of all real chapters would take. A failing summary read of the index is returned with
    // the record filled apart from its sizes.
    UInt32 GetUnwrittenFileInfo(UInt32 reservedPhotoMovies, hdAvcIfo_UnwrittenFileInfo* info);
    // The video and audio of a chapter's first play item: its clip's program information,
    // the title's picture size from the index.
    UInt32 GetChapterVideoAttr(UInt32 category, UInt32 title, UInt32 chapter, hdAvcIfo_ChapterVideoAttr* attr);
    UInt32 GetChapterAudioAttr(UInt32 category, UInt32 title, UInt32 chapter, hdAvcIfo_ChapterAudioAttr* attr);
    // Property bits of a chapter: 0 its mark is protected, 1 its title's playlist, 2 the
    // medium's index may not be changed, 3 a photo movie (none is recorded here).
    UInt32 GetChapterProperty(UInt32 category, UInt32 title, UInt32 chapter, UInt8* property);
    // The faces of a chapter: those of its play items' clips that lie in the chapter's part
    // of each play item.
    UInt32 GetDetectedFaceCount(UInt32 category, UInt32 title, UInt32 chapter, UInt32* count);
    // The face general information of a chapter (hdAvcIfo_FaceGeneralInfo): the face count,
    // the first face-bearing clip's engine text and flags; 0xA0F2001E when it has none.
    UInt32 GetFaceGeneralInfo(UInt32 category, UInt32 title, UInt32 chapter, void* record);
    // The same as separate outputs: the face count, and when there is a face the time scale
    // (90000) and the 16 bytes of engine information (each optional).
    UInt32 GetFaceGeneralInfo(UInt32 category, UInt32 title, UInt32 chapter, UInt32* count, UInt32* timeScale,
                              UInt8* engineInfo);
    // The faces a recording still takes: a recording keeps 100.
    UInt32 GetRemainFaceCount(UInt32* count);
    // The n-th (from 1) face of a chapter: its time from the chapter's start (90 kHz, the
    // high word first), y, x, height, width and score, 20 bytes.
    UInt32 GetDetectedFaceInfo(UInt32 category, UInt32 title, UInt32 chapter, UInt32 face, void* record);
    // The same face with every field: thumbnail, score, expression bytes and priority too.
    UInt32 GetDetectedFaceInfoEx(UInt32 category, UInt32 title, UInt32 chapter, UInt32 face,
                                 hdAvcIfo_DetectedFaceInfoEx* record);
    // The play items of a chapter whose clips hold a GPS record, and the n-th (from 1) of
    // those records (a PubGps::GpsInfoWithTime, time 0).
    UInt32 GetGpsCount(UInt32 category, UInt32 title, UInt32 chapter, UInt32* count);
    UInt32 GetGpsInfo(UInt32 category, UInt32 title, UInt32 chapter, UInt32 number, void* record);
    // 0 no content, 1 50 Hz only, 2 60 Hz only, 3 both (and when the flags cannot be read).
    UInt32 GetMediaTvSystem();

    // Dumps of the files in memory on the error channel, for the console; each prints
    // nothing when its file is not there. A text field of n bytes into buffer, terminated.
    static void CopyText(char* buffer, const void* text, UInt32 n);
    // "Play(" the low byte ")  MO(" the high half ")".
    static void PrintObjectRef(UInt32 reference);
    void DumpIndex();
    void DumpDummyIndex();
    void DumpMovieObject();
    // A playlist slot of the set (or the dubbing destination's dummy playlist 0).
    void DumpPlayList(UInt32 slot);
    void DumpDummyPlayList();
    // A clip-information slot of the set (or the dubbing destination's dummy clip).
    void DumpClipInfo(UInt32 slot);
    void DumpDummyClipInfo();

private:
    // The faces of a chapter and the header of its first face-bearing clip.
    UInt32 ReadChapterFaces(UInt32 category, UInt32 title, UInt32 chapter, UInt32* count, FaceTableInfo* info);
    // The n-th face of a chapter: its offset from the chapter's start (90 kHz) and fields.
    UInt32 ReadDetectedFace(UInt32 category, UInt32 title, UInt32 chapter, UInt32 face, UInt64* offset,
                            FaceEntryOptional* optional);
    // The table index of the title a virtual (1) or highlight (2) title number finds.
    UInt16 FindType2Title(UInt32 category, UInt32 n);
    // The chapter count and duration (45 kHz) of the title at a table index.
    UInt32 ReadTitle(UInt32 index, UInt32* chapters, UInt64* duration);
    UInt32 ReadVideoAttr(UInt32 index, IndexVideoAttr* attr);
    // The table index of the n-th (from 0) title of a category; 0xFFFF when there is none.
    UInt16 TitleIndex(UInt32 category, UInt32 n);
    UInt32 TitleCount(UInt32 category);
    // Slot 0 bound to the playlist of the title at a table index, its status checked.
    UInt32 LoadTitlePlayList(UInt32 index);
    // Slot 0 bound to the playlist of a chapter's title: its table index and mark number.
    UInt32 LoadChapterPlayList(UInt32 category, UInt32 title, UInt32 chapter, UInt16* index, UInt32* markNo);
    // The mark of a chapter in slot 0's playlist, which is bound to the chapter's title.
    UInt32 ReadChapterMark(UInt32 category, UInt32 title, UInt32 chapter, PlayListMarkDesc* mark);
    // The first stream of a kind (1 video, 2 audio) of the clip of the chapter's first play
    // item; the title's table index and the clip's slot too.
    UInt32 ReadChapterStream(UInt32 category, UInt32 title, UInt32 chapter, UInt32 kind, ProgramStream* stream,
                             UInt16* titleIndex, UInt32* clipSlot);

    hdAvcIfo_Common* mp_holder;
    hdAvcIfo_DB* mp_db;
    hdAvcIfo_DubDB* mp_dubDb;
    hdAvcIfo_DBTools* mp_tools;
};
