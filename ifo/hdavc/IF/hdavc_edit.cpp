/*
 * Edits the titles and chapters of the recording database and journals the edits in the backup
 * sector. Work happens on two playlist slots: slot 0 holds a real title, slot 1 the virtual or
 * highlight title. A Begin call stores the categories (0 real, 1 virtual, 2 highlight) and settles
 * pending changes, so it must come before the Exec calls that read them; combine and divide
 * prepare themselves. An Exec call turns a chapter number counted from 1 into a title and a mark
 * index, has the playlists loaded and journalled, then changes them through the database tools.
 * The room checks at the end read counts and answer 1 or 0.
 */
#include "ifo/hdavc/IF/hdavc_edit.h"

#include <cstddef>
#include <cstring>

#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_common.h"
#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/CMN/hdavc_param.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"
#include "ifo/hdavc/DB/hdavc_effect_info.h"

namespace {
constexpr const char* kEditSource = "./IF/hdAvcIfo_Edit";
constexpr UInt32 kEditNotSupported = 0xa0100001;
constexpr UInt32 kEditSectorInvalid = 0xa0100003;
// Returned when a playlist just loaded into a slot has the illegal-data status; the slot is
// released before the return.
constexpr UInt32 kEditIllegalData = 0xa0510026;
constexpr UInt32 kEditNotFound = 0xa0810005;
// Tells that a delete left something behind. ExecDeleteChapter hides it while chapters are still
// to be deleted and returns it when the last pass ends with it.
constexpr UInt32 kEditSomeLeft = 0xa0f2000b;
// Makes the delete loop try again one chapter further on.
constexpr UInt32 kEditLastInterval = 0xa0f20016;
// Not a failure for ReloadSet, which turns it into 0, nor for PrepareEdit, which takes it as there
// being no real title yet.
constexpr UInt32 kEditNoEntry = 0xa0510002;
constexpr UInt32 kEditNoObject = 0xa0100006;
// Exclusive bound: HasTitleRoom accepts an estimate of 999 and refuses 1000.
constexpr UInt32 kMaxTitleEntries = 1000;
// Bound for both play items and marks. It is compared with "less than", so a title with 998 has
// room and one with 999 is full.
constexpr UInt32 kMaxItems = 999;
}  // namespace

// The pointers are stored unchecked and later dereferenced without a null test, so they must be
// valid for as long as the object is used. kNoTitle marks a slot that the current edit does not
// need.
hdAvcIfo_Edit::hdAvcIfo_Edit(hdAvcIfo_Common* common, hdAvcIfo_DB* db, hdAvcIfo_DBTools* tools)
    : mp_common(common), mp_db(db), mp_tools(tools), m_category(0), m_dstCategory(0), m_realTitle(kNoTitle),
      m_otherTitle(kNoTitle), m_reservedPhotoMovieCount(0) {}

// ---- the titles ----

UInt16 hdAvcIfo_Edit::VirtualTitle() { return mp_tools->GetTitleNoByMakerKey(1); }
// Found by type, whereas the virtual title is found by maker key. Callers compare either result
// with kNoTitle to learn that the title does not exist yet.
UInt16 hdAvcIfo_Edit::HighlightTitle() { return mp_tools->GetTitleNoByType(1); }

// Fetches the play item and mark counts from the maker data of the index, so no playlist has to be
// loaded. The other three outputs are required by the callee and dropped.
UInt32 hdAvcIfo_Edit::TitleCounts(UInt16 title, UInt32* items, UInt32* marks) {
    UInt64 duration = 0;
    UInt32 size = 0, highlight = 0;
    return mp_db->GetIndex()->GetExtData()->GetMakerPriv()->GetEntryInfo(title, items, marks, &duration, &size,
                                                                        &highlight);
}

// Maps a chapter number that runs through the real titles to a title and an index inside it. With
// three chapters in the first title and four in the second, chapter 5 is entry number 4, which is
// index 1 of the second title. Chapter 0 is refused first, because chapter - 1 would wrap.
UInt32 hdAvcIfo_Edit::FindRealChapter(UInt32 chapter, UInt16* title, UInt32* index) {
    if (!mp_db->HasIndex() || chapter == 0) return HDAVC_DB_LOGGED(kEditSource, hdavc_db::kBadArgument);
    UInt32 before = 0;
    return HDAVC_DB_LOGGED(kEditSource,
                           mp_db->GetIndex()->GetExtData()->FindTitleByEntryNumber(chapter - 1, title, &before, index));
}

// ---- sessions ----

UInt32 hdAvcIfo_Edit::BeginDeleteChapter(UInt32 category) {
    // The value is stored unchecked; ExecDeleteChapter and ExecProtectChapter refuse the
    // categories they do not handle. Forgetting both titles keeps those of an earlier session from
    // being taken for this one's.
    m_category = category;
    m_realTitle = m_otherTitle = kNoTitle;
    return PrepareEdit();
}

UInt32 hdAvcIfo_Edit::BeginProtectChapter(UInt32 category) { return BeginDeleteChapter(category); }

// Real titles can be neither source nor destination of a move, so both categories must be 1 or 2.
// They are stored before the check and stay set even when the call is refused.
UInt32 hdAvcIfo_Edit::BeginMoveChapter(UInt32 source, UInt32 destination) {
    m_category = source;
    m_dstCategory = destination;
    m_realTitle = m_otherTitle = kNoTitle;
    if ((source != 1 && source != 2) || (destination != 1 && destination != 2))
        return HDAVC_DB_LOGGED(kEditSource, kEditNotSupported);
    return PrepareEdit();
}

// Any source category passes here, but the destination has to be virtual or highlight, because
// copies are written into slot 1.
UInt32 hdAvcIfo_Edit::BeginCopyChapter(UInt32 source, UInt32 destination) {
    m_category = source;
    m_dstCategory = destination;
    m_realTitle = m_otherTitle = kNoTitle;
    if (destination != 1 && destination != 2) return HDAVC_DB_LOGGED(kEditSource, kEditNotSupported);
    return PrepareEdit();
}

// Brings the database back to what the journal holds. A journal with no entry to reload counts as
// success.
UInt32 hdAvcIfo_Edit::ReloadSet() {
    const UInt32 rc = mp_common->mp_backup->FlashReload();
    return rc == kEditNoEntry ? 0 : rc;
}

// Makes sure that an edit does not start on top of unrelated unsaved changes. With nothing pending
// it returns at once; otherwise pending changes are kept or reloaded, then flushed.
UInt32 hdAvcIfo_Edit::PrepareEdit() {
    Backup& backup = *mp_common->mp_backup;
    if (!backup.IsSectorStatus()) {
        hdAvcIfo_Log::LogError(kEditSource, __LINE__, kEditSectorInvalid);
        return HDAVC_DB_LOGGED(kEditSource, kEditSectorInvalid);
    }
    if (!mp_db->IsAnyUpdated()) return 0;
    UInt16 index = 0;
    // Playlist names are five characters; the sixth byte keeps the terminating zero.
    char name[6] = {};
    UInt32 rc = mp_db->HasIndex() ? mp_db->GetIndex()->GetExtData()->GetTable()->GetLatestType1Title(&index, name)
                                  : kEditNoEntry;
    // Without a real title there is no name to compare, so the pending changes are kept and go
    // straight to the flush.
    if (rc != 0 && rc != kEditNoEntry) return HDAVC_DB_LOGGED(kEditSource, rc);
    // Changes that are not those of the last real playlist in slot 0 go back to the state
    // the journal holds before the edit starts.
    if (rc == 0 && !(mp_db->IsPlayListExist(0) && std::memcmp(mp_db->GetPlayList(0)->GetName(), name, 5) == 0)) {
        rc = ReloadSet();
        if (rc != 0) return HDAVC_DB_LOGGED(kEditSource, rc);
    }
    return HDAVC_DB_LOGGED(kEditSource, mp_tools->FlushDB(true));
}

// Writes an image of the slot's playlist into the journal: a record with the name, a file header
// with length and status, the bytes from the playlist's own Write, then the end mark with the same
// length. The order is fixed, since each step continues the one before.
UInt32 hdAvcIfo_Edit::BackupPlayList(UInt32 slot) {
    Backup& backup = *mp_common->mp_backup;
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(slot);
    char name[6] = {};
    std::memcpy(name, pl.GetName(), 5);
    // The result is looked at after the failed-journal test, so an edit goes on without a journal
    // instead of being stopped by it.
    UInt32 rc = backup.CreatePlayList(slot, name);
    // A journal that is not written (off, failed or its sector unusable) takes no image.
    if (backup.IsBackupFailed() != 0) return 0;
    const UInt32 n = pl.GetFileLength();
    if (rc == 0) rc = backup.BeginPlayListFile(slot, n, static_cast<UInt32>(pl.GetStatus()->GetStatus()));
    if (rc != 0) return HDAVC_DB_LOGGED(kEditSource, rc);
    if ((rc = pl.Write()) != 0) {
        // After a failed write the open pack is cancelled, unless the pack write itself was what
        // failed. The result of the cancel is just logged, so the caller gets the original error.
        if (rc != hdAvcIfo_File::kPackWriteFailed) HDAVC_DB_LOGGED(kEditSource, mp_common->mp_file->WritePackCancel());
        return HDAVC_DB_LOGGED(kEditSource, rc);
    }
    return HDAVC_DB_LOGGED(kEditSource, backup.EndPlayListFile(n));
}

// Puts the wanted titles into their slots and makes sure the journal has an image of each before
// it is edited. Names are resolved first, then pending changes are flushed, then playlists are
// loaded, and last the images are written. kNoTitle leaves a slot as it is.
UInt32 hdAvcIfo_Edit::LoadEditPlayLists(UInt16 realTitle, UInt16 otherTitle) {
    m_realTitle = realTitle;
    m_otherTitle = otherTitle;
    hdAvcIfo_TableOfPLs& table = *mp_db->GetIndex()->GetExtData()->GetTable();
    const UInt16 titles[2] = {realTitle, otherTitle};
    char names[2][6] = {};
    bool load[2] = {false, false};
    UInt32 rc = 0;
    for (UInt32 slot = 0; slot < 2; ++slot) {
        if (titles[slot] == kNoTitle) continue;
        UInt8 type = 0;
        UInt32 read = table.GetTitleEntry(titles[slot], names[slot], &type);
        if (read != 0) {
            // The first error is kept while the other title is still looked up; nothing has been
            // loaded or flushed at this point.
            if (rc == 0) rc = read;
            continue;
        }
        // A slot that already holds the playlist of this name is not loaded again, which keeps its
        // state in memory. The existence test must come first, as GetPlayList is dereferenced.
        load[slot] = !(mp_db->IsPlayListExist(slot) && std::memcmp(mp_db->GetPlayList(slot)->GetName(), names[slot], 5) == 0);
    }
    if (rc != 0) return HDAVC_DB_LOGGED(kEditSource, rc);
    // The flush has to precede the loads, because a load replaces the slot's playlist together
    // with changes not yet written.
    if ((load[0] || load[1]) && (rc = mp_tools->FlushDB(true)) != 0) return HDAVC_DB_LOGGED(kEditSource, rc);
    Backup& backup = *mp_common->mp_backup;
    bool copy[2] = {false, false};
    for (UInt32 slot = 0; slot < 2; ++slot) {
        if (titles[slot] == kNoTitle) continue;
        if (load[slot]) {
            // The load result is logged, not returned. Illegal data is caught right below; for
            // other states the delete, protect, copy and move paths call CheckPlayListStatus
            // afterwards.
            HDAVC_DB_LOGGED(kEditSource, mp_tools->LoadPlayList(slot, names[slot]));
            if (mp_db->IsPlayListExist(slot) &&
                mp_db->GetPlayList(slot)->GetStatus()->GetStatus() == hdAvcIfo_Status::kIllegalData) {
                mp_db->ReleasePlayList(slot);
                return HDAVC_DB_LOGGED(kEditSource, kEditIllegalData);
            }
        }
        // The journal gets the slot's playlist when it does not have it under the slot yet.
        copy[slot] = mp_db->IsPlayListExist(slot) &&
                     (load[slot] || std::memcmp(backup.GetPlayListFileName(slot), names[slot], 5) != 0);
    }
    // Both images are already in the journal, so repeated edits of the same titles cost no further
    // copies.
    if (!copy[0] && !copy[1]) return 0;
    UInt32 needed = hdAvcIfo_Param::GetReserveSpace();  // kept free beside the playlist copies
    // For example, playlists of 3000 and 5000 bytes need the reserve plus 8000. Exactly that much
    // remaining is enough, since the test below is a strict "less than". A slot that needs no copy
    // adds nothing.
    for (UInt32 slot = 0; slot < 2; ++slot)
        if (copy[slot]) needed += mp_db->GetPlayList(slot)->GetFileLength();
    UInt32 remain = 0;
    backup.GetRemain(&remain);
    // Too little room for the copies: a new sector, whose base data carries both slots.
    if (remain < needed) return HDAVC_DB_LOGGED(kEditSource, backup.ChangeSector());
    for (UInt32 slot = 0; slot < 2; ++slot)
        if (copy[slot] && (rc = BackupPlayList(slot)) != 0) return rc;
    return 0;
}

// Closes a copy session. A highlight playlist built in slot 1 is moved to slot 0, so calls that
// expect it in slot 1, such as SetChapterEffectInfo, have to come earlier. The effect table is
// normalised for either destination, provided it is enabled.
UInt32 hdAvcIfo_Edit::EndCopyChapter() {
    if (m_dstCategory == 2 && mp_db->IsPlayListExist(1)) {
        UInt32 rc = mp_db->MovePlayList(1, 0);
        if (rc != 0) return HDAVC_DB_LOGGED(kEditSource, rc);
    }
    hdAvcIfo_EffectInfo& effects = *mp_db->GetEffectInfo();
    return effects.IsEnabled() ? HDAVC_DB_LOGGED(kEditSource, effects.Normalize()) : 0;
}

// Undoes a real-to-highlight copy by reloading the journal. This works because ExecCopyChapter
// writes no copy record for destination 2, so the journal does not contain the copies. Other
// sessions are refused.
UInt32 hdAvcIfo_Edit::CancelCopyChapter() {
    if (m_category != 0 || m_dstCategory != 2) return HDAVC_DB_LOGGED(kEditSource, kEditNotSupported);
    mp_db->GetEffectInfo()->Disable();
    return HDAVC_DB_LOGGED(kEditSource, ReloadSet());
}

// ---- delete, protect, combine, divide ----

UInt32 hdAvcIfo_Edit::ExecDeleteChapter(UInt32 title, UInt32 chapter, UInt32 count) {
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kEditSource, kEditNoObject);
    hdAvcIfo_IndexExtData& ext = *mp_db->GetIndex()->GetExtData();
    if (m_category == 1 || m_category == 2) {
        if (title != 1) return HDAVC_DB_LOGGED(kEditSource, hdavc_db::kBadArgument);
    } else if (m_category == 0) {
        if (title != kTitleSet) return HDAVC_DB_LOGGED(kEditSource, hdavc_db::kBadArgument);
        // True as soon as the range reaches the last real chapter: of 5 chapters, deleting chapter
        // 5 gives 6 > 5 and clears the seamless info, while deleting chapter 4 gives 5 > 5 and
        // keeps it.
        if (chapter + count > ext.SumTitleEntryCounts()) mp_common->mp_backup->ClearSeamlessInfo();
    } else {
        return HDAVC_DB_LOGGED(kEditSource, hdavc_db::kBadArgument);
    }
    if (chapter == 0) return HDAVC_DB_LOGGED(kEditSource, hdavc_db::kBadArgument);
    UInt32 rc = 0;
    // One pass deletes within a single playlist. A range of real chapters can span several titles,
    // so title, slots and index are worked out afresh each time.
    while (count > 0 && rc == 0) {
        // A real delete also brings in the virtual title, because DeleteRealChapter is given both
        // slots.
        UInt16 real = kNoTitle, other = m_category == 2 ? HighlightTitle() : VirtualTitle();
        UInt32 i = chapter - 1;
        if (m_category == 0 && (rc = FindRealChapter(chapter, &real, &i)) != 0) break;
        if ((rc = LoadEditPlayLists(real, other)) != 0) break;
        const UInt32 slot = m_category == 0 ? 0 : 1;
        // Slot 0 is checked just for a real delete, slot 1 whenever its title exists. The last
        // condition is there for its assignment: it sets the error for a missing virtual or
        // highlight title and is then true.
        if ((m_category == 0 && (rc = mp_db->CheckPlayListStatus(0)) != 0) ||
            (other != kNoTitle && (rc = mp_db->CheckPlayListStatus(1)) != 0) ||
            (m_category != 0 && other == kNoTitle && (rc = kEditNotFound) != 0))
            break;
        hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(slot);
        if (m_category == 0) {
            // The clip of each play item is registered under the item's number before the real
            // delete. A clip that cannot be named or set is passed over and does not stop the
            // delete.
            for (UInt32 item = 0; item < pl.GetPlayItemCount(); ++item) {
                char clip[6] = {};
                if (pl.GetClipName(item, clip) == 0) HDAVC_DB_LOGGED(kEditSource, mp_db->SetClipInfo(item, clip));
            }
        }
        const UInt32 marks = pl.GetMarks()->GetEntryMarkCount();
        // Also protects the unsigned subtraction marks - i below from wrapping.
        if (i >= marks) {
            rc = hdavc_db::kBadArgument;
            break;
        }
        // Limits the pass to this playlist: with 5 marks, index 3 and count 4, d is 2 and two
        // chapters are left for the next pass.
        UInt32 d = count < marks - i ? count : marks - i;
        if (m_category != 0) {
            // The journal record follows a successful change and uses the same index and count, so
            // that a replay repeats it exactly.
            rc = mp_tools->DeleteVirtualChapter(1, i, d, 0);
            if (rc == 0) mp_common->mp_backup->DeleteVirtualChapter(i, d);
        } else {
            rc = mp_tools->DeleteRealChapter(0, 1, i, d, 1);
            // A start in the last entry-point interval of its clip: the chapter after it.
            while (rc == kEditLastInterval) {
                // Skipping a chapter shortens d, so the skipped one stays in count and is tried
                // again in the next pass. Take 5 marks, index 2, count 4: d goes from 3 to 2, and
                // two chapters are deleted. The next pass finds 3 marks and d = 1, cannot skip
                // further and ends with kEditSomeLeft, still counting that chapter as handled.
                ++i;
                if (d <= 1 || i + 1 >= marks) {
                    rc = kEditSomeLeft;
                    break;
                }
                --d;
                rc = mp_tools->DeleteRealChapter(0, 1, i, d, 1);
            }
        }
        if (rc != 0 && rc != kEditSomeLeft) break;
        count -= d;
        // Leftovers in one title must not end the loop while chapters of the range remain.
        if (rc == kEditSomeLeft && count > 0) rc = 0;
        // The slot is asked again instead of using pl, since a delete that removes every chapter
        // may take the playlist with it; that counts as 0 marks.
        const UInt32 left = mp_db->IsPlayListExist(slot) ? mp_db->GetPlayList(slot)->GetMarks()->GetEntryMarkCount() : 0;
        // Later chapters move down by the number removed. If d = 2 and both are gone, the number
        // stays the same; if d = 1 and nothing was removed, it moves on by one, past the chapter
        // left behind.
        chapter = chapter + d - (marks - left);
    }
    if (rc == kEditNotFound) rc = kEditNotSupported;
    return rc != 0 ? HDAVC_DB_LOGGED(kEditSource, rc) : 0;
}

// Sets or clears the protection of one real or virtual chapter; highlight chapters are refused.
// Just the slot concerned is loaded, the other title being passed as kNoTitle.
UInt32 hdAvcIfo_Edit::ExecProtectChapter(UInt32 title, UInt32 chapter, UInt8 protect) {
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kEditSource, kEditNoObject);
    hdAvcIfo_IndexExtData& ext = *mp_db->GetIndex()->GetExtData();
    if (!((m_category == 0 && title == kTitleSet) || (m_category == 1 && title == 1)))
        return HDAVC_DB_LOGGED(kEditSource, hdavc_db::kBadArgument);
    const UInt32 chapters = m_category == 0 ? ext.SumTitleEntryCounts() : ext.SumType2EntryCounts();
    if (chapter == 0) return HDAVC_DB_LOGGED(kEditSource, hdavc_db::kBadArgument);
    // A chapter the medium does not hold (the AV index may know more contents than the
    // database): not found, which a protect list passes.
    if (chapter > chapters) return HDAVC_DB_LOGGED(kEditSource, kEditNotFound);
    // The index is right as it stands for the virtual title. For a real chapter FindRealChapter
    // replaces it with the index inside its own title.
    UInt32 slot = 0, index = chapter - 1;
    UInt32 rc = 0;
    if (m_category == 1) {
        const UInt16 virtualTitle = VirtualTitle();
        if (virtualTitle == kNoTitle) return HDAVC_DB_LOGGED(kEditSource, hdavc_db::kBadArgument);
        slot = 1;
        rc = LoadEditPlayLists(kNoTitle, virtualTitle);
    } else {
        UInt16 real = kNoTitle;
        if ((rc = FindRealChapter(chapter, &real, &index)) == 0) rc = LoadEditPlayLists(real, kNoTitle);
    }
    if (rc == 0) rc = mp_db->CheckPlayListStatus(slot);
    if (rc == 0) rc = mp_tools->SetChapterProtect(slot, index, protect);
    // Recorded after the database accepted the change, with the slot and index used there.
    if (rc == 0) mp_common->mp_backup->ProtectChapter(slot, index, protect);
    return rc != 0 ? HDAVC_DB_LOGGED(kEditSource, rc) : 0;
}

// Joins a chapter to the one before it by deleting the mark where it starts, so chapter 1 is
// refused. The category comes as an argument and the session's stored categories are not touched.
UInt32 hdAvcIfo_Edit::CombineChapter(UInt32 category, UInt32 title, UInt32 chapter) {
    if (((category == 1 || category == 2) && title != 1) || (category == 0 && title != kTitleSet) || category > 2 ||
        chapter < 2)
        return HDAVC_DB_LOGGED(kEditSource, hdavc_db::kBadArgument);
    UInt32 rc = PrepareEdit();
    if (rc != 0) return rc;
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kEditSource, kEditNoObject);
    UInt16 real = kNoTitle, other = kNoTitle;
    UInt32 index = chapter - 1, slot = 0;
    if (category == 0) {
        if ((rc = FindRealChapter(chapter, &real, &index)) != 0) return rc;
    } else {
        other = category == 1 ? VirtualTitle() : HighlightTitle();
        if (other == kNoTitle) return HDAVC_DB_LOGGED(kEditSource, hdavc_db::kBadArgument);
        slot = 1;
    }
    // A chapter can be the first of its own title although its overall number is above 1. With
    // titles of 3 and 4 chapters, chapter 4 is index 0 of the second title and has no earlier mark
    // in that playlist to join.
    if (index == 0) return HDAVC_DB_LOGGED(kEditSource, hdavc_db::kBadArgument);
    if ((rc = LoadEditPlayLists(real, other)) != 0) return rc;
    return mp_tools->DeleteMark(slot, index);
}

// Splits a chapter by adding a mark at a time in a play item, and tells the caller what happens to
// a resume position. The resume and status pointers must be both given or both null, and a given
// position must be valid.
UInt32 hdAvcIfo_Edit::DivideChapter(UInt32 playListId, UInt32 playItem, UInt32 markId, UInt32 time,
                                    DubbingPosition* resume, UInt32* updateStatus) {
    if (playItem == 0xffff || time == 0xffffffff || (resume == nullptr) != (updateStatus == nullptr) ||
        (resume != nullptr && resume->b_isValid == 0))
        return HDAVC_DB_LOGGED(kEditSource, hdavc_db::kBadArgument);
    UInt32 rc = PrepareEdit();
    if (rc != 0) return rc;
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kEditSource, kEditNoObject);
    char name[6] = {};
    UInt8 type = 0;
    if ((rc = mp_db->GetIndex()->GetExtData()->GetTable()->GetTitleEntry(playListId, name, &type)) != 0)
        return HDAVC_DB_LOGGED(kEditSource, rc);
    // Type 1 titles are the real ones and belong in slot 0; other types go to slot 1.
    const UInt32 slot = type == 1 ? 0 : 1;
    rc = slot == 0 ? LoadEditPlayLists(static_cast<UInt16>(playListId), kNoTitle)
                   : LoadEditPlayLists(kNoTitle, static_cast<UInt16>(playListId));
    if (rc != 0) return rc;
    // 0 means no resume position was given, 1 that it lies before the cut and is unchanged, 2 that
    // it lies behind the cut and now counts from the new chapter, 3 that it is exactly on the cut
    // and is cleared.
    UInt32 status = 0;
    if (resume != nullptr) {
        PlayListMarkDesc mark{};
        if ((rc = mp_db->GetPlayList(slot)->GetPlayListMark(markId, &mark)) != 0) return HDAVC_DB_LOGGED(kEditSource, rc);
        // PIOffset counts play items from the one where the chapter's mark lies. With the mark in
        // item 4 and an offset of 3 the position is in item 7; a cut in item 5 gives status 2 and
        // a new offset of 2.
        const UInt32 at = mark.playItem + resume->PIOffset;
        if (at < playItem) {
            status = 1;
        } else if (at > playItem) {
            status = 2;
            resume->PIOffset = static_cast<UInt16>(at - playItem);
        } else if (resume->time < time) {
            status = 1;
        } else if (resume->time > time) {
            status = 2;
            // The new chapter begins in the same play item as the position, so the offset is 0;
            // the time stays as it was.
            resume->PIOffset = 0;
        } else {
            status = 3;
            *resume = DubbingPosition{};
        }
        *updateStatus = status;
    }
    if ((rc = mp_tools->AddMark(slot, playItem, time)) != 0) return rc;
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    dbg.PutStr(" update_status : ");
    dbg.PutDecLn(status);
    dbg.PutStr(" resume valid  : ");
    dbg.PutDecLn(resume != nullptr ? resume->b_isValid : 0);
    dbg.PutStr(" resume pi off : ");
    dbg.PutDecLn(resume != nullptr ? resume->PIOffset : 0);
    dbg.PutStr(" resume time   : ");
    dbg.PutDecLn(resume != nullptr ? resume->time : 0);
    const UInt32 words[3] = {playItem, 1, status};
    // Layout for the journal: byte 0 the valid flag, byte 1 zero, bytes 2 and 3 the offset, bytes
    // 4 to 7 the time. It stays zero without a resume position, and holds the position as already
    // adjusted above.
    UInt8 position[8] = {};
    if (resume != nullptr) {
        position[0] = resume->b_isValid;
        std::memcpy(position + 2, &resume->PIOffset, 2);
        std::memcpy(position + 4, &resume->time, 4);
    }
    return mp_common->mp_backup->DivideChapter(playListId, markId, time, words, position);
}

// ---- copy and move ----

UInt32 hdAvcIfo_Edit::CreateOtherTitle(UInt16* title, bool releaseFirst, bool setKind) {
    // Creates the missing virtual or highlight title: takes a free playlist number, creates the
    // playlist in slot 1 and registers it with the resolution configured for its kind. The title
    // number is handed back on success alone.
    hdAvcIfo_IndexExtData& ext = *mp_db->GetIndex()->GetExtData();
    char name[6] = {};
    UInt32 rc = ext.GetFreeNumber(name, 2);
    if (rc != 0) return HDAVC_DB_LOGGED(kEditSource, rc);
    if (releaseFirst && mp_db->IsPlayListExist(1)) mp_db->ReleasePlayList(1);
    if ((rc = mp_db->CreatePlayList(1, name)) != 0) return HDAVC_DB_LOGGED(kEditSource, rc);
    // The copy path marks the kind here; the move path passes false and leaves it as created.
    if (setKind) mp_db->GetPlayList(1)->GetExtData()->GetMakerPriv()->SetHighlight(m_dstCategory == 2 ? 2 : 1);
    hdAvcIfo_Config& config = *mp_common->mp_config;
    const UInt8 reso = static_cast<UInt8>(m_dstCategory == 2 ? config.GetHighlightPLVideoReso() : config.GetVirtualPLVideoReso());
    UInt32 at = 0;
    if ((rc = mp_tools->RegisterTitleWithReso(1, m_dstCategory, reso, &at)) != 0) return HDAVC_DB_LOGGED(kEditSource, rc);
    *title = static_cast<UInt16>(at);
    return 0;
}

UInt32 hdAvcIfo_Edit::ExecCopyChapter(UInt32 title, UInt32 chapter, UInt64 offset, UInt32 duration, UInt32 dstTitle,
                                      UInt32 dstChapter, UInt32* result1, UInt32* result2) {
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kEditSource, kEditNoObject);
    hdAvcIfo_IndexExtData& ext = *mp_db->GetIndex()->GetExtData();
    if ((m_category == 0 && title != kTitleSet) || (m_category != 0 && title != 1))
        return HDAVC_DB_LOGGED(kEditSource, kEditNotSupported);
    const UInt32 chapters = m_category == 0 ? ext.SumTitleEntryCounts() : ext.SumType2EntryCounts();
    if (chapter == 0 || chapter > chapters) return HDAVC_DB_LOGGED(kEditSource, hdavc_db::kBadArgument);
    if (dstTitle != 1) return HDAVC_DB_LOGGED(kEditSource, kEditNotSupported);
    // One past the last chapter is allowed and means appending.
    if (dstChapter == 0 || dstChapter > ext.SumType2EntryCounts() + 1)
        return HDAVC_DB_LOGGED(kEditSource, hdavc_db::kBadArgument);
    UInt16 real = kNoTitle;
    UInt32 index = chapter - 1;
    UInt32 rc = 0;
    if (m_category == 0 && (rc = FindRealChapter(chapter, &real, &index)) != 0) return rc;
    UInt16 other = m_dstCategory == 1 ? VirtualTitle() : HighlightTitle();
    rc = LoadEditPlayLists(real, other);
    if (rc != 0) return rc;
    if ((m_category == 0 && (rc = mp_db->CheckPlayListStatus(0)) != 0) ||
        (other != kNoTitle && (rc = mp_db->CheckPlayListStatus(1)) != 0))
        return HDAVC_DB_LOGGED(kEditSource, rc);
    // This must follow the load, which skips slot 1 for a missing title, and the checks, which
    // need an existing playlist. The load stored kNoTitle as the other title, hence the assignment
    // after it.
    if (other == kNoTitle && (rc = CreateOtherTitle(&other, true, true)) != 0) return rc;
    m_otherTitle = other;
    UInt32 r1 = 0, r2 = 0;
    // Callers use time units half as long as the database's: an offset of 90000 becomes 45000
    // here, and a result of 100 goes back as 200. The duration 0xffffffff is a special value and
    // must not be halved.
    hdAvcIfo_DBTools::CopyRequest request{offset / 2, duration == 0xffffffff ? duration : duration / 2, &r1, &r2,
                                          1, dstChapter - 1, 1, 0};
    rc = mp_tools->CopyLoop(m_category == 0 ? 0 : 1, index, request);
    // Highlight copies are left out of the journal, which is what lets CancelCopyChapter drop
    // them. The offset recorded is the requested one moved on by the first result.
    if (rc == 0 && m_dstCategory != 2)
        rc = JournalCopy(m_category == 0 ? 0 : 1, index, request.offset + r1, request.length, dstChapter - 1, false);
    // Both results are optional and are filled in even when the copy failed.
    if (result1 != nullptr) *result1 = r1 * 2;
    if (result2 != nullptr) *result2 = r2 * 2;
    return rc;
}

// Records a finished copy or move with the source slot and chapter, the destination chapter, the
// time range and the names of both playlists. Times are in database units, and slot 1 must still
// hold the destination.
UInt32 hdAvcIfo_Edit::JournalCopy(UInt32 sourceSlot, UInt32 sourceChapter, UInt64 offset, UInt32 duration,
                                  UInt32 dstChapter, bool move) {
    Backup::CopyRecord record{};
    record.words[0] = 1;  // the destination slot
    record.words[1] = dstChapter;
    std::memcpy(record.bytes, &offset, sizeof record.bytes);
    record.moreWords[0] = duration;
    // The resolution of the destination's kind, which the replay sets again for that kind.
    hdAvcIfo_Config& config = *mp_common->mp_config;
    record.moreWords[1] = m_dstCategory == 2 ? config.GetHighlightPLVideoReso() : config.GetVirtualPLVideoReso();
    std::memcpy(record.name, mp_db->GetPlayList(1)->GetName(), Backup::kNameLength);
    record.flag = move ? 1 : 0;
    record.lastWord = m_dstCategory;
    return HDAVC_DB_LOGGED(kEditSource, mp_common->mp_backup->CopyChapter(sourceSlot, sourceChapter, record,
                                                                          mp_db->GetPlayList(sourceSlot)->GetName()));
}

UInt32 hdAvcIfo_Edit::ExecMoveChapter(UInt32 title, UInt32 chapter, UInt32 dstTitle, UInt32 dstChapter) {
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kEditSource, kEditNoObject);
    if (title != 1 || dstTitle != 1) return HDAVC_DB_LOGGED(kEditSource, kEditNotSupported);
    const UInt32 chapters = mp_db->GetIndex()->GetExtData()->SumType2EntryCounts();
    if (chapter == 0 || chapter > chapters || dstChapter == 0 || dstChapter > chapters + 1)
        return HDAVC_DB_LOGGED(kEditSource, hdavc_db::kBadArgument);
    UInt16 other = m_dstCategory == 1 ? VirtualTitle() : HighlightTitle();
    UInt32 rc = 0;
    // Here the title is created before the load, so the load finds the slot already holding that
    // name and need not read it.
    if (other == kNoTitle && (rc = CreateOtherTitle(&other, false, false)) != 0) return rc;
    if ((rc = LoadEditPlayLists(kNoTitle, other)) != 0) return rc;
    if ((rc = mp_db->CheckPlayListStatus(1)) != 0) return HDAVC_DB_LOGGED(kEditSource, rc);
    UInt32 r1 = 0, r2 = 0;
    // Offset 0 with the special duration asks for the chapter without a time limit. The final 1
    // marks a move where ExecCopyChapter passes 0.
    hdAvcIfo_DBTools::CopyRequest request{0, 0xffffffff, &r1, &r2, 1, dstChapter - 1, 1, 1};
    rc = mp_tools->CopyLoop(1, chapter - 1, request);
    // Moves are journalled for either destination, unlike copies.
    if (rc == 0) rc = JournalCopy(1, chapter - 1, 0, 0xffffffff, dstChapter - 1, true);
    return rc;
}

// Tells whether a real chapter's video matches the highlight settings. A mismatch is a normal
// result: the call returns 0 and the answer stays 0.
UInt32 hdAvcIfo_Edit::CheckCopyChapterVideoAttr(UInt32 title, UInt32 chapter, UInt32 dstTitle, UInt8* answer) {
    if (answer == nullptr) return HDAVC_DB_LOGGED(kEditSource, hdavc_db::kBadArgument);
    *answer = 0;
    if (m_category != 0 || m_dstCategory != 2 || title != kTitleSet || dstTitle != 1)
        return HDAVC_DB_LOGGED(kEditSource, kEditNotSupported);
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kEditSource, kEditNoObject);
    if (chapter == 0 || chapter > mp_db->GetIndex()->GetExtData()->SumTitleEntryCounts())
        return HDAVC_DB_LOGGED(kEditSource, hdavc_db::kBadArgument);
    UInt16 real = kNoTitle;
    UInt32 index = 0;
    UInt32 rc = FindRealChapter(chapter, &real, &index);
    char name[6] = {};
    UInt8 type = 0;
    if (rc == 0) rc = mp_db->GetIndex()->GetExtData()->GetTable()->GetTitleEntry(real, name, &type);
    // Replaces whatever is in slot 0, without the flush and journal image that LoadEditPlayLists
    // provides. The load confirms that the playlist is usable; the attributes compared come from
    // the index.
    if (rc == 0) rc = mp_tools->LoadPlayList(0, name);
    if (rc == 0) rc = mp_db->CheckPlayListStatus(0);
    IndexVideoAttr attr{};
    if (rc == 0) rc = mp_db->GetIndex()->GetExtData()->GetMakerPriv()->GetVideoAttr(real, &attr);
    if (rc != 0) return HDAVC_DB_LOGGED(kEditSource, rc);
    hdAvcIfo_Config& config = *mp_common->mp_config;
    if (attr.codingType == 0x1b && attr.videoFormat == 4 && attr.sizeCode == config.GetHighlightPLVideoReso() &&
        attr.frameRate == config.GetRecFrameRateDB() && attr.aspectRatio == 3) {
        *answer = 1;
        hdAvcIfo_Mon::Dbg().PutStrLn(" TRUE");
    }
    return 0;
}

// ---- enable checks ----

bool hdAvcIfo_Edit::HasTitleRoom(bool countHighlight) {
    if (!mp_db->HasIndex()) return false;
    hdAvcIfo_IndexExtData& ext = *mp_db->GetIndex()->GetExtData();
    // Photo movies are counted in groups of 255, rounded up: 0 gives 0, 1 and 255 give 1, 256
    // gives 2. The extra 1 is the title about to be created.
    UInt32 n = ext.GetTable()->TitleCount() + (m_reservedPhotoMovieCount + 254) / 255 + 1;
    // A highlight title that does not exist yet keeps a place too. With 998 titles and no photo
    // movies the estimate is 999 and passes, but with this addition it is 1000 and fails.
    if (countHighlight && HighlightTitle() == kNoTitle) ++n;
    return n < kMaxTitleEntries && ext.GetRemainNumberCount(2) > 1;
}

// A missing virtual title needs room for a new title; an existing one needs a free play item and a
// free mark. Failing to read the counts answers 0.
UInt32 hdAvcIfo_Edit::CheckVirtualTitleRoom() {
    const UInt16 title = mp_db->HasIndex() ? VirtualTitle() : kNoTitle;
    if (title == kNoTitle) return HasTitleRoom(true) ? 1 : 0;
    UInt32 items = 0, marks = 0;
    return TitleCounts(title, &items, &marks) == 0 && items < kMaxItems && marks < kMaxItems ? 1 : 0;
}

UInt32 hdAvcIfo_Edit::CheckRealChapterRoom() {
    return mp_db->HasIndex() && mp_db->GetIndex()->GetExtData()->SumTitleEntryCounts() < hdAvcIfo_Param::GetMaxClipNum()
               ? 1
               : 0;
}

// Adding a mark needs just a free mark in a title that exists, so play items are not looked at and
// a missing title answers 0.
UInt32 hdAvcIfo_Edit::CheckVirtualMarkRoom() {
    const UInt16 title = mp_db->HasIndex() ? VirtualTitle() : kNoTitle;
    UInt32 items = 0, marks = 0;
    return title != kNoTitle && TitleCounts(title, &items, &marks) == 0 && marks < kMaxItems ? 1 : 0;
}

// Passes false because the title to be created is the highlight title itself, which HasTitleRoom
// already counts.
UInt32 hdAvcIfo_Edit::CheckHighlightTitleRoom() {
    const UInt16 title = mp_db->HasIndex() ? HighlightTitle() : kNoTitle;
    if (title == kNoTitle) return HasTitleRoom(false) ? 1 : 0;
    UInt32 items = 0, marks = 0;
    return TitleCounts(title, &items, &marks) == 0 && items < kMaxItems && marks < kMaxItems ? 1 : 0;
}

UInt32 hdAvcIfo_Edit::CheckHighlightMarkRoom() {
    const UInt16 title = mp_db->HasIndex() ? HighlightTitle() : kNoTitle;
    UInt32 items = 0, marks = 0;
    return title != kNoTitle && TitleCounts(title, &items, &marks) == 0 && marks < kMaxItems ? 1 : 0;
}

UInt32 hdAvcIfo_Edit::SetEffectInfoBuffer(UInt8* buffer, UInt32 size) {
    // A null buffer is a valid request to switch the effect table off.
    if (buffer == nullptr) {
        mp_db->GetEffectInfo()->Disable();
        return 0;
    }
    return mp_db->GetEffectInfo()->Enable(buffer, size);
}

// Replaces the start and end effects of one highlight chapter during a real-to-highlight copy.
// Both pointers must give 56 readable bytes. The entry is changed in a local copy and stored at
// the end, so an error on the way leaves the table as it was.
UInt32 hdAvcIfo_Edit::SetChapterEffectInfo(UInt32 title, UInt32 chapter, const void* start, const void* end) {
    if (m_category != 0 || m_dstCategory != 2 || title != 1) return HDAVC_DB_LOGGED(kEditSource, kEditNotSupported);
    hdAvcIfo_EffectInfo& effects = *mp_db->GetEffectInfo();
    if (!effects.IsEnabled()) return HDAVC_DB_LOGGED(kEditSource, kEditNoObject);
    if (chapter == 0 || start == nullptr || end == nullptr) return HDAVC_DB_LOGGED(kEditSource, hdavc_db::kBadArgument);
    EffectInfoEntry e{};
    UInt32 rc = effects.GetEntry(chapter - 1, &e);
    if (rc != 0) return HDAVC_DB_LOGGED(kEditSource, rc);
    e.startPresent = 1;
    e.endPresent = 1;
    // Two frames of the video of the entry's last play item in the highlight playlist.
    if (!mp_db->IsPlayListExist(1)) return HDAVC_DB_LOGGED(kEditSource, kEditNoObject);
    StreamInfo video{};
    UInt32 frame = 0;
    rc = mp_db->GetPlayList(1)->GetVideoSTNEntry(e.endPI, 0, &video);
    if (rc == 0) rc = hdAvcIfo_DBTools::GetFrameDuration(video.rate, &frame);
    if (rc != 0) return HDAVC_DB_LOGGED(kEditSource, rc);
    const UInt32 d = 2 * frame;
    // An end effect within its own scene took its time from the scene: given back first.
    if (e.endType == hdAvcIfo_EffectInfo::kWithinScene) {
        // Exact reverse of the step after the descriptions are copied. With d = 10, still = 40 and
        // endDur = 90, x is 30: endPTS drops by 30, sceneDur by 100, and still returns to 30.
        // endDur is not restored, as the new description overwrites it.
        const UInt32 x = e.still - d;
        e.endPTS -= x;
        e.sceneDur -= static_cast<UInt64>(e.endDur) + d;
        e.still = x;
    }
    // The descriptions: the duration, the kind and the parameters (none for kind 0).
    constexpr UInt32 kDescription = 56;
    // The copy runs over several neighbouring members at once, so it depends on the duration, the
    // kind and the 48 parameter bytes lying together without gaps.
    static_assert(offsetof(EffectInfoEntry, startParams) + 48 - offsetof(EffectInfoEntry, startDur) == kDescription,
                  "a description is 14 words");
    // The kind is read from the second word of the copied block. Kind 0 clears the whole block, so
    // a duration sent with it is dropped.
    auto describe = [](UInt8* to, const void* from) {
        std::memcpy(to, from, kDescription);
        UInt32 kind = 0;
        std::memcpy(&kind, to + 4, 4);
        if (kind == 0) std::memset(to, 0, kDescription);
    };
    describe(reinterpret_cast<UInt8*>(&e.startDur), start);
    describe(reinterpret_cast<UInt8*>(&e.endDur), end);
    // endType now holds the new kind, while the earlier test saw the old one. With d = 10, still =
    // 30 and a duration of 100, endPTS grows by 30 and sceneDur by 100, still becomes 40 and
    // endDur 90.
    if (e.endType == hdAvcIfo_EffectInfo::kWithinScene) {
        e.endPTS += e.still;
        e.sceneDur += e.endDur;
        e.still += d;
        e.endDur -= d;
    }
    return HDAVC_DB_LOGGED(kEditSource, effects.SetEntry(chapter - 1, &e));
}
