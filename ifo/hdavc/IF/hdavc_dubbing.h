// The dubbing and disc-building operations of one database: the destination medium bound
// and let go, the build session, the build check that tells how many of the listed chapters
// fit a destination disc and what the build will write, the count of discs a list needs,
// the build disable bits and the cancel flag the loops poll.
//
// The destination's own database is not built here: the build's execution, the stream copy
// and the queries after it answer 0xa0100001. The check works from the source medium alone:
// a chapter's stream files are the clips its play items name, a chapter fits while the
// files and bytes of the chapters before it and the database leave room in the disc limits.
#pragma once

#include "ifo/hdavc/hdavc_types.h"

class hdAvcIfo_Common;
class hdAvcIfo_DB;
class hdAvcIfo_DubDB;
class hdAvcIfo_DBTools;
class hdAvcIfo_Info;
class dfs_If;

class hdAvcIfo_Dubbing {
public:
    hdAvcIfo_Dubbing(hdAvcIfo_Common* common, hdAvcIfo_DB* db, hdAvcIfo_DubDB* dubDb, hdAvcIfo_DBTools* tools)
        : mp_common(common), mp_db(db), mp_dubDb(dubDb), mp_tools(tools) {}
    // Bits: 0 contents of the other TV system, 1 nothing loaded, 2 a menu exists, 3 a
    // restructure is needed, 4 the medium is protected, 5 a BDAV structure exists.
    UInt32 GetBuildDisableInfo(UInt32* flags);

    // Prohibition factors of the build check (the sequences classify them).
    static constexpr UInt32 kFactorStreamMissing = 0x10;   // a stream file of the chapter cannot be read
    static constexpr UInt32 kFactorLargerThanDisc = 0x20;  // the chapter alone exceeds the disc
    static constexpr UInt32 kFactorNoRoomForDatabase = 0x2000000;  // not even the database fits
    // Destination directories, and the files and database files of the set and of a chapter.
    static constexpr UInt32 kBuildDirs = 7;
    static constexpr UInt32 kSetFiles = 6;      // index, movie object, playlist, each with its backup
    static constexpr UInt32 kChapterDbFiles = 2;  // clip information and its backup
    static constexpr UInt32 kDbFileWriteTime = 100;  // ms a database file

    // The destination medium (device types 0 DVD, 1 HDD, 2 VX, 3 internal); the source must be
    // loaded; its own database is not read.
    UInt32 LoadSecondaryMedia(dfs_If* fileSystem, UInt32 deviceType);
    // Modes 0 normal, 1 discard, 2 finalize; 0xa0100006 with none bound.
    UInt32 UnloadSecondaryMedia(UInt32 mode, UInt32 flag);
    bool HasSecondaryMedia() const { return mp_secondary != nullptr; }
    UInt32 GetSecondaryDeviceType() const { return m_secondaryDevice; }
    UInt32 BeginBuildAvchd();
    UInt32 EndBuildAvchd(UInt32 value);
    bool IsBuilding() const { return mb_building; }
    // From chapter `*contentIndex` of the list on: the chapters that fit, `*contentIndex`
    // moved past them; the first chapter that cannot be dubbed at all stops it with its
    // factor. The files and bytes the build will write are in the outputs; a chapter is not
    // divided between discs (the interrupt position stays invalid).
    UInt32 CheckBuildAvchd(UInt32 count, const UInt16* chapters, UInt8 resumeFlag, const DubbingPosition* resume,
                           UInt32 dbAlign, UInt32 streamAlign, const avchd_disc_limits* limits, UInt32* contentIndex,
                           UInt8* interruptFlag, DubbingPosition* interrupt, UInt32* fileCount, UInt64* buildSize,
                           UInt32* factor, hdAvcIfo_DubProgressInfo* progress);
    // The discs the chapters need, each filled as the check fills one; a chapter that
    // cannot be dubbed is left out.
    UInt32 CalcRequiredNumberOfMedia(UInt32 count, const UInt16* chapters, UInt32 dbAlign, UInt32 streamAlign,
                                     const avchd_disc_limits* limits, UInt32* required);
    // The chapters a build can take: those of the real titles (title 0xFFFF: all of them);
    // the other categories are not dubbed (0xa0810001).
    UInt32 GetChapterCnt(UInt32 category, UInt32 title, UInt32* count);
    void SetInfo(hdAvcIfo_Info* info) { mp_info = info; }
    // The steps of a build on the destination: not here.
    UInt32 NotBuilt(UInt32 line) const;
    void SetCancelFlag() { m_cancel = 1; }
    void ClrCancelFlag() { m_cancel = 0; }
    UInt8 GetCancelFlag() const { return m_cancel; }
    hdAvcIfo_DubDB* GetDubDB() const { return mp_dubDb; }

private:
    // The bytes (rounded to the stream unit) and stream files of chapter `chapter` of the
    // real title set; 0xa0810005 when a stream file cannot be read.
    UInt32 ChapterStreamSize(UInt32 chapter, UInt32 streamAlign, UInt64* bytes, UInt32* files);
    struct DiscFill {
        UInt32 dbFiles;
        UInt32 streamFiles;
        UInt64 streamBytes;
    };
    static bool Fits(const avchd_disc_limits& limits, UInt64 dbUnit, UInt32 dbFiles, UInt32 streamFiles,
                     UInt64 streamBytes);
    // One disc from chapter `first` on: the chapters before `*index` are on it already, the
    // ones after follow while they fit; `*index` ends past the last that fits, `*factor`
    // names a chapter that cannot be dubbed.
    UInt32 FillDisc(UInt32 count, const UInt16* chapters, UInt32 first, UInt32 dbAlign, UInt32 streamAlign,
                    const avchd_disc_limits& limits, UInt32* index, UInt32* factor, DiscFill* fill);

    hdAvcIfo_Common* mp_common;
    hdAvcIfo_DB* mp_db;
    hdAvcIfo_DubDB* mp_dubDb;
    hdAvcIfo_DBTools* mp_tools;
    hdAvcIfo_Info* mp_info = nullptr;
    volatile UInt8 m_cancel = 0;
    dfs_If* mp_secondary = nullptr;
    UInt32 m_secondaryDevice = 0;
    bool mb_building = false;
};
