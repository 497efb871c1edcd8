// The chapter edits of one database: sessions that name the categories worked on (real
// chapters in playlist slot 0, the virtual or highlight title in slot 1), deletion,
// protection, combining and dividing of chapters, copies and moves into the virtual or
// highlight title, and the checks behind the front end's table of enabled functions.
//
// The edits change the set in memory through the database tools and journal what they did;
// the front end writes the files. Each playlist an edit works on is copied into the journal
// under its slot first, so that a replay finds it there; a cancelled highlight copy, or a
// set holding changes of another playlist, is rebuilt from the journal.
#pragma once

#include "ifo/hdavc/hdavc_types.h"

class hdAvcIfo_Common;
class hdAvcIfo_DB;
class hdAvcIfo_DBTools;

class hdAvcIfo_Edit {
public:
    static constexpr UInt16 kNoTitle = 0xffff;
    static constexpr UInt32 kTitleSet = 0xffff;

    hdAvcIfo_Edit(hdAvcIfo_Common* common, hdAvcIfo_DB* db, hdAvcIfo_DBTools* tools);
    hdAvcIfo_Edit(const hdAvcIfo_Edit&) = delete;
    hdAvcIfo_Edit& operator=(const hdAvcIfo_Edit&) = delete;

    UInt32 SetReservedPhotoMovieCount(UInt32 n) {
        m_reservedPhotoMovieCount = n;
        return 0;
    }

    // Sessions.
    UInt32 BeginDeleteChapter(UInt32 category);
    UInt32 BeginProtectChapter(UInt32 category);
    UInt32 BeginMoveChapter(UInt32 source, UInt32 destination);
    UInt32 BeginCopyChapter(UInt32 source, UInt32 destination);
    UInt32 EndDeleteChapter() { return 0; }
    UInt32 EndMoveChapter() { return 0; }
    UInt32 EndProtectChapter() { return 0; }
    UInt32 EndCopyChapter();
    UInt32 CancelCopyChapter();

    // The edits (title 0xffff: the title set of the real chapters; 1 the other title).
    UInt32 ExecDeleteChapter(UInt32 title, UInt32 chapter, UInt32 count);
    UInt32 ExecProtectChapter(UInt32 title, UInt32 chapter, UInt8 protect);
    UInt32 CombineChapter(UInt32 category, UInt32 title, UInt32 chapter);
    UInt32 DivideChapter(UInt32 playListId, UInt32 playItem, UInt32 markId, UInt32 time,
                         DubbingPosition* resume, UInt32* updateStatus);
    UInt32 ExecCopyChapter(UInt32 title, UInt32 chapter, UInt64 offset, UInt32 duration, UInt32 dstTitle,
                           UInt32 dstChapter, UInt32* result1, UInt32* result2);
    UInt32 ExecMoveChapter(UInt32 title, UInt32 chapter, UInt32 dstTitle, UInt32 dstChapter);
    UInt32 CheckCopyChapterVideoAttr(UInt32 title, UInt32 chapter, UInt32 dstTitle, UInt8* answer);
    // The buffer of the highlight's effect entries (null: none kept).
    UInt32 SetEffectInfoBuffer(UInt8* buffer, UInt32 size);
    // The start and end effects (14 words each: duration, kind, parameters) of chapter c of
    // the highlight being made; an end effect within its scene takes two frames from it.
    UInt32 SetChapterEffectInfo(UInt32 title, UInt32 chapter, const void* start, const void* end);

    // The enable checks: 1 enabled, 0 not.
    UInt32 CheckVirtualTitleRoom();
    UInt32 CheckRealChapterRoom();
    UInt32 CheckVirtualMarkRoom();
    UInt32 CheckHighlightTitleRoom();
    UInt32 CheckHighlightMarkRoom();

    UInt32 GetCategory() const { return m_category; }
    UInt32 GetDstCategory() const { return m_dstCategory; }

private:
    UInt32 PrepareEdit();
    UInt32 LoadEditPlayLists(UInt16 realTitle, UInt16 otherTitle);
    // The set rebuilt from the journal (0xa0510002, nothing to rebuild, is no failure).
    UInt32 ReloadSet();
    // ID_CREATE_PLAYLIST and the playlist's image into the journal under its slot.
    UInt32 BackupPlayList(UInt32 slot);
    // The table index and chapter index of real chapter c (from 1).
    UInt32 FindRealChapter(UInt32 chapter, UInt16* title, UInt32* index);
    UInt16 VirtualTitle();
    UInt16 HighlightTitle();
    UInt32 TitleCounts(UInt16 title, UInt32* items, UInt32* marks);
    // Room for one more title playlist with the reserved photo movies counted.
    bool HasTitleRoom(bool countHighlight);
    // ID_COPY_CHAPTER of a copy or move into slot 1 (offset in 45 kHz units).
    UInt32 JournalCopy(UInt32 sourceSlot, UInt32 sourceChapter, UInt64 offset, UInt32 duration, UInt32 dstChapter,
                       bool move);
    // The destination title made in slot 1 when it does not exist yet.
    UInt32 CreateOtherTitle(UInt16* title, bool releaseFirst, bool setKind);

    hdAvcIfo_Common* mp_common;
    hdAvcIfo_DB* mp_db;
    hdAvcIfo_DBTools* mp_tools;
    UInt32 m_category;
    UInt32 m_dstCategory;
    UInt16 m_realTitle;
    UInt16 m_otherTitle;
    UInt32 m_reservedPhotoMovieCount;
};
