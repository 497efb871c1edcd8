// The front end's edit, disc-menu and finalize commands, its build queries and the table of
// enabled operations.
#include <cstdio>
#include <cstring>

#include "ifo/hdavc/CMN/hdavc_param.h"
#include "ifo/hdavc/IF/hdavc_edit.h"
#include "ifo/hdavc/IF/hdavc_menu.h"
#include "ifo/hdavc/hdavc_cmd_frame.h"
#include "ifo/hdavc/hdavc_frontend.h"
#include "mpr/filter/copy/dub_table.h"

namespace {
constexpr const char* kEditFrontSource = "./hdAvcIfo";

// Turns a category number into its log text: 0 is REAL, 1 is VIRTUAL, and any other number comes
// out as HIGHLIGHT, so the text does not prove that the category was valid.
const char* hdavc_category_text(UInt32 category) {
    return category == 0 ? "REAL" : category == 1 ? "VIRTUAL" : "HIGHLIGHT";
}

void hdavc_dec_line(MonCtrl& msg, const char* label, UInt32 value) {
    msg.PutStr(label);
    msg.PutDecLn(value);
}

// Prints a position under the given heading. The offset and time are shown only while b_isValid is
// set, because they mean nothing otherwise. The pointer is read without a test, so callers deal
// with null first.
void hdavc_position_lines(MonCtrl& msg, const char* name, const char* flag, const DubbingPosition* position) {
    msg.PutStrLn(name);
    msg.PutStr(flag);
    msg.PutStrLn(position->b_isValid != 0 ? "true" : "false");
    if (position->b_isValid != 0) {
        hdavc_dec_line(msg, "  + PIOffset  : ", position->PIOffset);
        hdavc_dec_line(msg, "  + time      : ", position->time);
    }
}

// The enable table's operations and reasons.
enum : UInt32 {
    // These values are indexes into the caller's table. The numbers left out (3, 5, 7, 11 and 15)
    // are still slots: they have no test of their own and change only through the steps that walk
    // the whole table. kOperations is the length of the table, so it has to stay one above the
    // last index.
    kMovieRec = 0,
    kPhotoMovieRec = 1,
    kEditDelete = 2,
    kEditCopy = 4,
    kEditDivideRealTitle = 6,
    kEditCombineRealTitle = 8,
    kEditCombineVirtualTitle = 9,
    kEditProtectRealTitle = 10,
    kFinalizeCancel = 12,
    kFinalize = 13,
    kRestructure = 14,
    kMoviePlay = 16,
    kOperations = 17
};
// Reasons are single bits and are ORed together, so one operation can carry several at once. A
// slot that ends as 0 has no reason against it.
enum : UInt32 {
    kNotSupportedBit = 1u << 0,
    kNoContent = 1u << 1,
    kContentFull = 1u << 2,
    kTvSystem = 1u << 3,
    kProtect = 1u << 4,
    kVersion = 1u << 5,
    kFlashBackup = 1u << 6,
    kFormatLimit = 1u << 7,
    kExistMenu = 1u << 8,
    kExistBackupFile = 1u << 10,
    kNeedSalvage = 1u << 14,
    kNeedRestructure = 1u << 15,
    kNeedRestartFinalize = 1u << 16,
    kOther = 1u << 17
};

// Adds the bits to the first `count` slots. Passing kMoviePlay as the count covers slots 0 to 15
// and leaves playback alone, which works only while kMoviePlay is the last index.
void hdavc_set_all(UInt32* table, UInt32 bits, UInt32 count = kOperations) {
    for (UInt32 i = 0; i < count; ++i) table[i] |= bits;
}
}  // namespace

// ---- the table of enabled operations ----

UInt32 hdAvcIfo::GetEnableFuncTblCmd(UInt32* table) {
    HdavcCmdFrame frame("GetEnableFuncTblCmd", 54);
    if (table == nullptr) return hdavc::kBadArgument;
    // The caller's table needs room for all 17 words. It is cleared first because every later step
    // only ORs bits in, so an old value would otherwise survive as a false reason.
    std::memset(table, 0, kOperations * sizeof *table);
    const bool hasIndex = mp_db->HasIndex();
    // Without an index `ext` stays null and the four counts below become 0. The later tests then
    // treat the set as having no chapters and no room, rather than reading through a null pointer.
    hdAvcIfo_IndexExtData* ext = hasIndex ? mp_db->GetIndex()->GetExtData() : nullptr;
    const UInt32 realChapters = ext != nullptr ? ext->SumTitleEntryCounts() : 0;
    const UInt32 playLists = ext != nullptr ? ext->GetTable()->TitleCount() : 0;
    const UInt32 clips = ext != nullptr ? ext->GetMakerPriv()->GetClipCount() : 0;
    const UInt32 invalidClips = ext != nullptr ? ext->GetMakerPriv()->GetInvalidClipCount() : 0;
    Backup& backup = *GetBackup();

    // 1, 2: what this recorder does not do, what needs recorded chapters.
    for (UInt32 op : {kPhotoMovieRec, kEditCombineRealTitle, kEditCombineVirtualTitle}) table[op] |= kNotSupportedBit;
    // With no recorded chapter there is nothing to delete, copy, divide, combine or protect.
    // Combining real titles already has kNotSupportedBit at this point and simply gains a second
    // reason.
    if (realChapters == 0)
        for (UInt32 op : {kEditDelete, kEditCopy, kEditDivideRealTitle, kEditCombineRealTitle, kEditProtectRealTitle})
            table[op] |= kNoContent;
    // 3: room for playlists, clips and chapters, the photo movies reserved counted.
    const UInt32 reserved = (m_reservedPhotoMovieResource + 254) / 255;
    // `reserved` is the photo movie reserve divided by 255 and rounded up: 0 gives 0, 1 and 255
    // give 1, 256 gives 2. A recording needs one number beyond that, so a reserve of 300 counts as
    // 2 and at least 3 must remain.
    if (ext == nullptr || ext->GetRemainNumberCount(1) < reserved + 1) table[kMovieRec] |= kContentFull;
    // Counts the playlists as they would stand after the pending additions: the existing ones, the
    // reserved ones, and one more for each of the two titles whose lookup answers 0xffff. With 996
    // playlists, 1 reserved and both lookups at 0xffff, n is 999.
    UInt32 n = playLists + reserved;
    if (mp_tools->GetTitleNoByMakerKey(1) == 0xffff) ++n;
    if (mp_tools->GetTitleNoByType(1) == 0xffff) ++n;
    // Recording stops one playlist earlier than copying. At n = 999 only kMovieRec is marked full;
    // at 1000 kEditCopy is marked as well.
    if (n >= 999) table[kMovieRec] |= kContentFull;
    if (n >= 1000) table[kEditCopy] |= kContentFull;
    if (ext == nullptr || ext->GetRemainNumberCount(3) == 0) table[kFinalize] |= kContentFull;
    // Invalid clips use up numbers just like valid ones, so both are added. Recording is refused
    // one clip before finalization: at a sum of 3999 this test still lets finalization through,
    // and at 4000 both are full.
    if (clips + invalidClips >= 3999) table[kMovieRec] |= kContentFull;
    if (clips + invalidClips >= 4000) table[kFinalize] |= kContentFull;
    if (realChapters >= hdAvcIfo_Param::GetMaxClipNum())
        for (UInt32 op : {kMovieRec, kEditDivideRealTitle, kEditCombineRealTitle}) table[op] |= kContentFull;
    // 4: contents of the other TV system.
    UInt8 is60 = 0, is50 = 0;
    // The flags start at 0 and the result code is only logged, so a missing index adds no TV
    // system reason here.
    UInt32 rc = ext != nullptr ? ext->GetUIAppInfo()->GetFlags(&is60, &is50, nullptr) : 0;
    hdAvcIfo_Log::LogError(kEditFrontSource, 8862, rc);
    // Looks at the opposite system's flag: a 50 Hz configuration asks whether 60 Hz contents
    // exist, and the other way round. A match blocks every slot, playback included.
    if ((GetConfig()->Is50Hz() ? is60 : is50) != 0) hdavc_set_all(table, kTvSystem);
    // 5, 6: a medium protected against update, an index of another version.
    const UInt32 status = GetIndexStatus();
    // A prohibited update blocks what would change the medium. Playback only reads, so its slot is
    // left out through the count.
    if (status == kProhibit) hdavc_set_all(table, kProtect, kMoviePlay);
    // hasIndex has to come first, since the index is read through the pointer in the same
    // condition. As with the protected medium, playback keeps its slot.
    if (hasIndex && status != kNotFound && mp_db->GetIndex()->IsOwnExtData() == 0)
        hdavc_set_all(table, kVersion, kMoviePlay);
    // 7, 8: the journal, the invalid clips.
    if (backup.IsBackupFailed() != 0) table[kFinalizeCancel] |= kFlashBackup;
    // This counts the invalid clips alone. When it holds, the sum tested above is at least 4000
    // too, so recording and finalization carry kContentFull and kFormatLimit together.
    if (invalidClips >= 4000) {
        table[kMovieRec] |= kFormatLimit;
        table[kFinalize] |= kFormatLimit;
    }
    // 9, 10: a menu or backup files to be taken away first.
    auto restructureFirst = [table](UInt32 bits, bool play) {
        // Marks every operation except restructuring, which is the way out of this state and must
        // stay available. `play` decides whether playback is blocked too. The given reason is
        // joined by kNeedRestructure, so the caller learns both the cause and the remedy.
        for (UInt32 op = 0; op < kOperations; ++op)
            if (op != kRestructure && (play || op != kMoviePlay)) table[op] |= bits | kNeedRestructure;
    };
    // A menu found in the index table leaves playback open, while the delete-menu state of the
    // restore object tested next blocks it as well.
    if (ext != nullptr && (ext->GetTable()->FirstCount() != 0 || ext->GetTable()->TopCount() != 0))
        restructureFirst(kExistMenu, false);
    if (mp_restore->IsDeleteMenuState()) restructureFirst(kExistMenu, true);
    // Backup files count under either naming. A backup directory by itself counts only when the
    // configuration does not use ECMA file names.
    if (backup.IsBackupFilesExist() || (!GetConfig()->IsEcmaFileName() && backup.IsBackupDirExist()))
        restructureFirst(kExistBackupFile, false);
    // 11, 12: an interrupted recording or finalization.
    if (mp_restore->IsNeedSalvage() != 0) hdavc_set_all(table, kNeedSalvage);
    // The step starts at 0, which stands for no finalization in progress. With any other step only
    // finalizing and cancelling the finalization stay free of this reason, so an interrupted one
    // has to be settled before anything else, playback included.
    UInt32 step = 0, cancelled = 0;
    hdAvcIfo_Log::LogError(kEditFrontSource, 9232, mp_menu->GetCurrentFinalizeStep(&step, &cancelled));
    if (step != 0)
        for (UInt32 op = 0; op < kOperations; ++op)
            if (op != kFinalizeCancel && op != kFinalize) table[op] |= kNeedRestartFinalize;
    // 13: stream files that disagree with their clips.
    if (backup.GetLengthMismatch() && hdAvcIfo_Param::GetOpFlagBit5()) hdavc_set_all(table, kOther, kMoviePlay);
    // The answer lies wholly in the table. Failures of the inner queries were logged and do not
    // reach the caller, so past the null test the command returns kOk.
    frame.TimeLine();
    return hdavc::kOk;
}

UInt32 hdAvcIfo::GetEnableFuncMaskCmd(UInt32* mask) {
    HdavcCmdFrame frame("GetEnableFuncTblCmd", 54);
    if (mask == nullptr) return hdavc::kBadArgument;
    UInt32 bits = 0;
    // The sense is the reverse of the table: a set bit here means the operation can run. The bit
    // positions are also a numbering of their own and do not follow the constants above; a failed
    // backup clears bit 10 here but marks slot 12 in the table.
    auto set = [&bits](UInt32 bit, bool on) {
        if (on) bits |= 1u << bit;
    };
    set(0, mp_rec->IsAbleToRecord());
    // These bits start as enabled without a test of their own. Only the wholesale steps further
    // down can take them away again.
    for (UInt32 bit : {2u, 3u, 5u, 13u, 14u}) set(bit, true);
    set(4, mp_edit->CheckVirtualTitleRoom() != 0);
    set(6, mp_edit->CheckRealChapterRoom() != 0);
    set(7, mp_edit->CheckVirtualMarkRoom() != 0);
    set(10, GetBackup()->IsBackupFailed() == 0);
    set(11, mp_menu->CanMakeMenu() != 0);
    set(12, !(mp_menu->IsStructureChangeNeeded() == 0 && mp_general->IsExistDBStructure() != 0));
    set(15, mp_edit->CheckHighlightTitleRoom() != 0);
    set(17, mp_edit->CheckHighlightMarkRoom() != 0);
    // Covers bits 0 to 18, that is 0x7ffff. The highest bit set above is 17, so clearing with this
    // mask leaves 0.
    constexpr UInt32 kAllBits = (1u << 19) - 1;
    // From here on the order matters. The tests that clear everything come first, then the one
    // that reduces the mask to bit 12, and last a test that can clear that bit too.
    if (GetBackup()->GetLengthMismatch() && hdAvcIfo_Param::GetOpFlagBit5()) bits &= ~kAllBits;
    // HasIndex guards the read of the title count, so a database without an index is judged by its
    // status alone. A set that already holds 1000 titles loses every bit.
    if (GetIndexStatus() == kProhibit ||
        (mp_db->HasIndex() && mp_db->GetIndex()->GetExtData()->GetTable()->TitleCount() >= 1000))
        bits &= ~kAllBits;
    // When bit 12 is on, it becomes the only operation offered: 0x702c (bits 2, 3, 5, 12, 13 and
    // 14) turns into 0x1000. A mask cleared above has lost bit 12 already and stays 0.
    if ((bits & 1u << 12) != 0) bits = 1u << 12;
    if (GetBackup()->IsBdavStructureExist()) bits &= ~kAllBits;
    *mask = bits;
    frame.TimeLine();
    return hdavc::kOk;
}

// ---- chapter edits ----

UInt32 hdAvcIfo::BeginProtectChapterCmd(UInt32 category) {
    HdavcCmdFrame frame("BeginProtectChapterCmd", 205);
    // The start record has three 16-bit parameters, so wider values are cut for the log only:
    // 0x12345 would be recorded as 0x2345. The edit object below receives the full value. The
    // other commands with parameters work the same way.
    frame.StartRecord(static_cast<UInt16>(category), 0, 0);
    frame.StartLine(category != 0 ? "VIRTUAL" : "REAL");
    // The category is given only here. ExecProtectChapterCmd passes a title and a chapter, and
    // EndProtectChapterCmd nothing; the delete, move and copy commands divide their arguments in
    // the same way.
    return frame.End(mp_edit->BeginProtectChapter(category));
}

UInt32 hdAvcIfo::ExecProtectChapterCmd(UInt32 title, UInt32 chapter, UInt8 protect) {
    HdavcCmdFrame frame("ExecProtectChapterCmd", 206);
    frame.StartRecord(static_cast<UInt16>(title), static_cast<UInt16>(chapter), protect);
    frame.StartLine();
    MonCtrl& msg = hdAvcIfo_Mon::Msg();
    hdavc_title_line(msg, "  Title No    : ", title);
    hdavc_dec_line(msg, "  Chapter No  : ", chapter);
    msg.PutStr("  set Protect : ");
    msg.PutStrLn(protect != 0 ? "ON" : "OFF");
    return frame.End(mp_edit->ExecProtectChapter(title, chapter, protect));
}

UInt32 hdAvcIfo::EndProtectChapterCmd() {
    HdavcCmdFrame frame("EndProtectChapterCmd", 207);
    frame.StartRecordNoParams();
    frame.StartLine();
    return frame.End(mp_edit->EndProtectChapter());
}

UInt32 hdAvcIfo::BeginDeleteChapterCmd(UInt32 category) {
    HdavcCmdFrame frame("BeginDeleteChapterCmd", 200);
    frame.StartRecord(static_cast<UInt16>(category), 0, 0);
    frame.StartLine(hdavc_category_text(category));
    return frame.End(mp_edit->BeginDeleteChapter(category));
}

UInt32 hdAvcIfo::ExecDeleteChapterCmd(UInt32 title, UInt32 chapter, UInt32 count) {
    HdavcCmdFrame frame("ExecDeleteChapterCmd", 201);
    // The record and the printed lines come before the deletion runs, so the arguments are already
    // on record when the operation fails.
    frame.StartRecord(static_cast<UInt16>(title), static_cast<UInt16>(chapter), static_cast<UInt16>(count));
    frame.StartLine();
    MonCtrl& msg = hdAvcIfo_Mon::Msg();
    hdavc_title_line(msg, "  Title No    : ", title);
    hdavc_dec_line(msg, "  Chapter No  : ", chapter);
    hdavc_dec_line(msg, "  Chapter Num : ", count);
    return frame.End(mp_edit->ExecDeleteChapter(title, chapter, count));
}

UInt32 hdAvcIfo::EndDeleteChapterCmd() {
    HdavcCmdFrame frame("EndDeleteChapterCmd", 202);
    frame.StartRecordNoParams();
    frame.StartLine();
    return frame.End(mp_edit->EndDeleteChapter());
}

UInt32 hdAvcIfo::BeginMoveChapterCmd(UInt32 source, UInt32 destination) {
    HdavcCmdFrame frame("BeginMoveChapterCmd", 195);
    frame.StartRecord(static_cast<UInt16>(source), static_cast<UInt16>(destination), 0);
    char text[32];
    // The longest text is HIGHLIGHT>>HIGHLIGHT, 20 characters and the terminator, which fits the
    // 32 bytes. A longer category name would be cut by snprintf rather than overrun the buffer.
    std::snprintf(text, sizeof text, "%s>>%s", hdavc_category_text(source), hdavc_category_text(destination));
    frame.StartLine(text);
    return frame.End(mp_edit->BeginMoveChapter(source, destination));
}

UInt32 hdAvcIfo::ExecMoveChapterCmd(UInt32 title, UInt32 chapter, UInt32 dstTitle, UInt32 dstChapter) {
    HdavcCmdFrame frame("ExecMoveChapterCmd", 196);
    // A move has four arguments but the record has three places. The destination title is left to
    // the printed lines, so the record alone does not tell where the chapter went.
    frame.StartRecord(static_cast<UInt16>(title), static_cast<UInt16>(chapter), static_cast<UInt16>(dstChapter));
    frame.StartLine();
    MonCtrl& msg = hdAvcIfo_Mon::Msg();
    hdavc_title_line(msg, "  Src Title No    : ", title);
    hdavc_dec_line(msg, "  Src Chapter No  : ", chapter);
    hdavc_title_line(msg, "  Dest Title No   : ", dstTitle);
    hdavc_dec_line(msg, "  Dest Chapter No : ", dstChapter);
    return frame.End(mp_edit->ExecMoveChapter(title, chapter, dstTitle, dstChapter));
}

UInt32 hdAvcIfo::EndMoveChapterCmd() {
    HdavcCmdFrame frame("EndMoveChapterCmd", 197);
    frame.StartRecordNoParams();
    frame.StartLine();
    return frame.End(mp_edit->EndMoveChapter());
}

UInt32 hdAvcIfo::BeginCopyChapterCmd(UInt32 source, UInt32 destination) {
    HdavcCmdFrame frame("BeginCopyChapterCmd", 192);
    frame.StartRecord(static_cast<UInt16>(source), static_cast<UInt16>(destination), 0);
    char text[32];
    std::snprintf(text, sizeof text, "%s>>%s", hdavc_category_text(source), hdavc_category_text(destination));
    frame.StartLine(text);
    return frame.End(mp_edit->BeginCopyChapter(source, destination));
}

UInt32 hdAvcIfo::ExecCopyChapterCmd(UInt32 title, UInt32 chapter, UInt64 offset, UInt32 duration, UInt32 dstTitle,
                                    UInt32 dstChapter, UInt32* offsetResult, UInt32* total) {
    HdavcCmdFrame frame("ExecCopyChapterCmd", 193);
    // Only the two chapters and the low 16 bits of the offset fit the record: an offset of
    // 0x123456789 is kept as 0x6789. The titles, the duration and the full offset are found only
    // in the printed lines.
    frame.StartRecord(static_cast<UInt16>(chapter), static_cast<UInt16>(dstChapter), static_cast<UInt16>(offset));
    frame.StartLine();
    MonCtrl& msg = hdAvcIfo_Mon::Msg();
    hdavc_title_line(msg, "  Src Title No    : ", title);
    hdavc_dec_line(msg, "  Src Chapter No  : ", chapter);
    // The 64-bit offset goes out as two 32-bit words, the high one first and without a line end,
    // so that the two read as one number.
    msg.PutStr("  time_offset     : 0x");
    msg.PutHex(8, static_cast<UInt32>(offset >> 32));
    msg.PutHexLn(8, static_cast<UInt32>(offset));
    msg.PutStr("  duration     : 0x");
    msg.PutHexLn(8, duration);
    hdavc_title_line(msg, "  Dest Title No   : ", dstTitle);
    hdavc_dec_line(msg, "  Dest Chapter No : ", dstChapter);
    return frame.End(mp_edit->ExecCopyChapter(title, chapter, offset, duration, dstTitle, dstChapter, offsetResult, total));
}

UInt32 hdAvcIfo::CheckCopyChapterVideoAttrCmd(UInt32 title, UInt32 chapter, UInt32 dstTitle, UInt8* answer) {
    HdavcCmdFrame frame("CheckCopyChapterVideoAttrCmd", 204);
    frame.StartRecord(static_cast<UInt16>(title), static_cast<UInt16>(chapter), static_cast<UInt16>(dstTitle));
    frame.StartLine();
    MonCtrl& msg = hdAvcIfo_Mon::Msg();
    hdavc_title_line(msg, "  Src Title No    : ", title);
    hdavc_dec_line(msg, "  Src Chapter No  : ", chapter);
    hdavc_title_line(msg, "  Dest Title No   : ", dstTitle);
    return frame.End(mp_edit->CheckCopyChapterVideoAttr(title, chapter, dstTitle, answer));
}

UInt32 hdAvcIfo::CancelCopyChapterCmd() {
    HdavcCmdFrame frame("CancelCopyChapterCmd", 203);
    frame.StartRecordNoParams();
    frame.StartLine();
    return frame.End(mp_edit->CancelCopyChapter());
}

UInt32 hdAvcIfo::EndCopyChapterCmd() {
    HdavcCmdFrame frame("EndCopyChapterCmd", 194);
    frame.StartRecordNoParams();
    frame.StartLine();
    return frame.End(mp_edit->EndCopyChapter());
}

UInt32 hdAvcIfo::CombineChapterCmd(UInt32 category, UInt32 title, UInt32 chapter) {
    HdavcCmdFrame frame("CombineChapterCmd", 199);
    // No argument lines are printed for this command, so the record is the one place where its
    // category, title and chapter show up.
    frame.StartRecord(static_cast<UInt16>(category), static_cast<UInt16>(title), static_cast<UInt16>(chapter));
    frame.StartLine();
    return frame.End(mp_edit->CombineChapter(category, title, chapter));
}

UInt32 hdAvcIfo::DivideChapterCmd(const hdAvcIfo_ResumeInfo* resume, DubbingPosition* position,
                                  UInt32* updateStatus) {
    HdavcCmdFrame frame("DivideChapterCmd", 198);
    // The normal start record is built from the fields of `resume`, so null has to be caught
    // before it. A start record without parameters is still written, which gives the failing end
    // its counterpart in the log.
    if (resume == nullptr) {
        frame.StartRecordNoParams();
        return frame.End(hdavc::kBadArgument);
    }
    // epIndex is signed and is cut to 16 bits here: the -2 that GetResumeInfoCmd gives without an
    // open playback is recorded as 0xfffe.
    frame.StartRecord(resume->playListId, resume->playItemId, static_cast<UInt16>(resume->epIndex));
    frame.StartLine();
    MonCtrl& msg = hdAvcIfo_Mon::Msg();
    msg.PutStrLn("  p_resume_info");
    hdavc_resume_lines(msg, *resume);
    // Printed before the division runs, so the lines show the position as the caller handed it in,
    // not the result. A null position is accepted here and passed on unchanged.
    if (position != nullptr)
        hdavc_position_lines(msg, "resume_position", "  + b_is_resume = ", position);
    else
        msg.PutStrLn("resume_position(NULL)");
    msg.PutStrLn(updateStatus != nullptr ? "update_status(Enable)" : "update_status(NULL)");
    // The place is named by playlist, play item, mark and ptsEpStart; the category, title, chapter
    // and epIndex of the record are not used. A record fresh from GetResumeInfoCmd carries 0xffff
    // as the play item and 0 as ptsEpStart.
    return frame.End(mp_edit->DivideChapter(resume->playListId, resume->playItemId, resume->markId, resume->ptsEpStart,
                                            position, updateStatus));
}

// ---- disc menu and finalization ----

UInt32 hdAvcIfo::SetMenuRecAttributeCmd(const hdAvcIfo_MenuRecAttribute* attribute) {
    HdavcCmdFrame frame("SetMenuRecAttributeCmd", 224);
    if (attribute == nullptr) {
        frame.StartRecordNoParams();
        return frame.End(hdavc::kBadArgument);
    }
    // Only the two menu fields go into the record, with 0 in the first place. The picture type and
    // aspect can be seen in the printed lines alone.
    frame.StartRecord(0, static_cast<UInt16>(attribute->menuMake), static_cast<UInt16>(attribute->menuType));
    frame.StartLine();
    MonCtrl& msg = hdAvcIfo_Mon::Msg();
    msg.PutStr("  Pic Type    : ");
    msg.PutStrLn(attribute->pictureType == 0 ? "INTERLACE" : "PROGRESSIVE");
    msg.PutStr("  Aspect      : ");
    msg.PutStrLn(attribute->aspect == 0 ? "4:3" : attribute->aspect == 1 ? "16:9" : "UNKNOWN");
    msg.PutStr("  Menu Make   : ");
    msg.PutStrLn(attribute->menuMake != 0 ? "Make" : "Not Make");
    hdavc_dec_line(msg, "  Menu Type   : ", attribute->menuType);
    return frame.End(mp_menu->SetMenuRecAttribute(attribute));
}

UInt32 hdAvcIfo::GetFinalizeTimeCmd(UInt32* time) {
    HdavcCmdFrame frame("GetFinalizeTimeCmd", 225);
    frame.StartRecordNoParams();
    frame.StartLine();
    return frame.End(mp_menu->GetFinalizeTime(time));
}

UInt32 hdAvcIfo::GetMakeMenuTimeCmd(UInt32* time) {
    HdavcCmdFrame frame("GetMakeMenuTimeCmd", 241);
    frame.StartRecordNoParams();
    frame.StartLine();
    return frame.End(mp_menu->GetMakeMenuTime(time));
}

// Builds a command that logs no parameters. `body` stands inside the End call, after the start
// record and start line, so the operation runs only once both are out. The name gets its suffix by
// literal joining: BeginFinalize is logged as BeginFinalizeCmd. Commas in `params` and `body` must
// lie within parentheses, or the preprocessor would split them into extra arguments.
#define HDAVC_MENU_FULL_FRAME(name, number, params, body)    \
    UInt32 hdAvcIfo::name##Cmd params {                       \
        HdavcCmdFrame frame(#name "Cmd", number);             \
        frame.StartRecordNoParams();                          \
        frame.StartLine();                                    \
        return frame.End(body);                               \
    }
// The record arrives as void* and is cast without a check, so the caller has to pass a record of
// exactly the type named in the cast. The same holds for the other menu commands that take void*.
HDAVC_MENU_FULL_FRAME(GetMenuRecInformation, 226, (void* record),
                      mp_menu->GetMenuRecInformation(static_cast<hdAvcIfo_MenuRecInformation*>(record)))
HDAVC_MENU_FULL_FRAME(GetMenuProgressInformation, 228, (void* record),
                      mp_menu->GetMenuProgressInformation(static_cast<hdAvcIfo_MenuProgressInformation*>(record)))
HDAVC_MENU_FULL_FRAME(BeginFinalize, 230, (), mp_menu->BeginFinalize())
HDAVC_MENU_FULL_FRAME(CancelFinalize, 231, (), mp_menu->CancelFinalize())
HDAVC_MENU_FULL_FRAME(RestartFinalize, 233, (), mp_menu->RestartFinalize())
HDAVC_MENU_FULL_FRAME(OpenMenuRecFile, 238, (UInt32* handle), mp_menu->OpenMenuRecFile(handle))
HDAVC_MENU_FULL_FRAME(AddMenuPageInfo, 240, (const void* reports, UInt32 count),
                      mp_menu->AddMenuPageInfo(static_cast<const hdAvcIfo_MenuPageReport*>(reports), count))
#undef HDAVC_MENU_FULL_FRAME

UInt32 hdAvcIfo::GetCurrentFinalizeStepCmd(UInt32* step, UInt32* cancelled) {
    HdavcCmdFrame frame("GetCurrentFinalizeStepCmd", 227);
    frame.StartRecordNoParams();
    frame.StartLine();
    return frame.End(mp_menu->GetCurrentFinalizeStep(step, cancelled));
}

UInt32 hdAvcIfo::EndFinalizeCmd(void* address, UInt32 size) {
    HdavcCmdFrame frame("EndFinalizeCmd", 232);
    frame.StartRecordNoParams();
    char text[40];
    // The address and size appear only in this line, since the record has no parameters. The
    // address is cut to its low 32 bits, so where pointers are 64 bits wide it is not the full
    // address. The text takes 27 characters and the terminator.
    std::snprintf(text, sizeof text, "ADDR:%08X/SIZE:%08X", static_cast<UInt32>(reinterpret_cast<uintptr_t>(address)),
                  size);
    frame.StartLine(text);
    return frame.End(mp_menu->EndFinalize(address, size));
}

UInt32 hdAvcIfo::GetMenuPageInformationCmd(UInt32 page, void* record) {
    HdavcCmdFrame frame("GetMenuPageInformationCmd", 235);
    frame.StartRecord(static_cast<UInt16>(page), 0, 0);
    frame.StartLine();
    // The page goes on at full width, though the record above holds only its low 16 bits.
    return frame.End(mp_menu->GetMenuPageInformation(page, static_cast<hdAvcIfo_MenuPageInformation*>(record)));
}

UInt32 hdAvcIfo::GetMenuRecPictureTimeCmd(UInt32 page, void* record) {
    HdavcCmdFrame frame("GetMenuRecPictureTimeCmd", 236);
    frame.StartRecord(static_cast<UInt16>(page), 0, 0);
    frame.StartLine();
    return frame.End(mp_menu->GetMenuRecPictureTime(page, static_cast<hdAvcIfo_MenuPictureTime*>(record)));
}

UInt32 hdAvcIfo::GetMenuGraphicsStreamCmd(UInt32 page, void* buffer) {
    HdavcCmdFrame frame("GetMenuGraphicsStreamCmd", 237);
    // The page takes the first place of the record, and the other two hold the parts of the buffer
    // pointer that hdavc_high and hdavc_low give.
    frame.StartRecord(static_cast<UInt16>(page), hdavc_high(buffer), hdavc_low(buffer));
    char text[16];
    std::snprintf(text, sizeof text, "%u", page);
    frame.StartLine(text);
    return frame.End(mp_menu->GetMenuGraphicsStream(page, static_cast<UInt8*>(buffer)));
}

UInt32 hdAvcIfo::CloseMenuRecFileCmd(UInt32 value) {
    HdavcCmdFrame frame("CloseMenuRecFileCmd", 239);
    frame.StartRecord(static_cast<UInt16>(value), 0, 0);
    char text[16];
    // The largest 32-bit value has ten digits, so 16 bytes hold it with its terminator.
    std::snprintf(text, sizeof text, "%u", value);
    frame.StartLine(text);
    return frame.End(mp_menu->CloseMenuRecFile(value));
}

// ---- build and playback queries ----

// High-rate: an end record only for a failure.
UInt32 hdAvcIfo::GetBuildDisableInfoCmd(UInt32* flags) {
    HdavcCmdFrame frame("GetBuildDisableInfoCmd", 83);
    // Null is answered here and the dubbing object is not called. It then takes the same failure
    // path as an error from that object and gets its end record.
    UInt32 rc = flags != nullptr ? mp_dubbing->GetBuildDisableInfo(flags) : hdavc::kBadArgument;
    if (rc != hdavc::kOk) return frame.End(rc);
    frame.TimeLine();
    return rc;
}

UInt32 hdAvcIfo::GetBuildInterruptPositionCmd(UInt8* interrupted, void* position) {
    HdavcCmdFrame frame("GetBuildInterruptPosition", 169);
    UInt32 rc = mp_restore->GetBuildInterruptPosition(interrupted, static_cast<DubbingPosition*>(position));
    // Follows the same scheme as GetBuildDisableInfoCmd: a failure is closed through End, while
    // success only reports its time.
    if (rc != hdavc::kOk) return frame.End(rc);
    frame.TimeLine();
    return rc;
}

// The position of the playback as its attributes name it: the chapter's start until the
// playback moved on.
UInt32 hdAvcIfo::GetResumeInfoCmd(hdAvcIfo_ResumeInfo* info) {
    HdavcCmdFrame frame("GetResumeInfoCmd", 104);
    // Both refusals come before the first write, so the caller's record is unchanged when the
    // command fails.
    if (info == nullptr) return frame.End(hdavc::kBadArgument);
    if (!IsLoaded()) return frame.End(hdavc::kNotPossible);
    // Clearing first gives a defined value to each field that is not filled below, ptsEpStart
    // among them.
    std::memset(info, 0, sizeof *info);
    info->category = m_play.category;
    info->titleNo = static_cast<UInt16>(m_play.title);
    info->chapterNo = static_cast<UInt16>(m_play.chapter);
    UInt32 playList = 0, mark = 0;
    // A failed lookup is not reported: playListId and markId then stay 0 and the command still
    // returns kOk. A caller that needs to know must look at these fields, not at the result.
    if (mp_info->GetPlayListNo(m_play.category, m_play.title, m_play.chapter, &playList, &mark) == 0) {
        info->playListId = static_cast<UInt16>(playList);
        info->markId = static_cast<UInt16>(mark);
    }
    // The lookup yields a playlist and a mark but no play item, so this field is 0xffff in every
    // answer.
    info->playItemId = 0xffff;
    // With playback open this is the index of its entry point, for example 12; with none open it
    // is -2, which no index can be mistaken for.
    info->epIndex = m_pbOpen ? static_cast<Int32>(m_pbIndex) : -2;
    frame.TimeLine();
    return hdavc::kOk;
}

// ---- dubbing and disc building ----

namespace {
// The bound keeps the index inside the list and also hides BD from commands that do not expect it:
// type 4 gives BD with `withBd` and XXXXXX without it. The fallback text differs between the two
// uses as well.
const char* hdavc_device_text(UInt32 type, bool withBd) {
    static const char* const kNames[] = {"DVD", "HDD", "VX", "INTERNAL", "BD"};
    if (type < (withBd ? 5u : 4u)) return kNames[type];
    return withBd ? "UNKNOWN" : "XXXXXX";
}

// The fourth and fifth character of a file name as one word (a shorter name gives 0s).
UInt16 hdavc_name_word(const char* name) {
    if (name == nullptr) return 0;
    // The length is limited to 5, so no character past the terminator of a short name is read. For
    // 00012.MTS the characters are 1 and 2, giving 0x3132; for 0001 the result is 0x3100. The
    // casts to UInt8 keep a negative char from spreading its sign into the upper byte.
    const size_t n = strnlen(name, 5);
    const UInt8 c3 = n > 3 ? static_cast<UInt8>(name[3]) : 0, c4 = n > 4 ? static_cast<UInt8>(name[4]) : 0;
    return static_cast<UInt16>(c3 << 8 | c4);
}

void hdavc_limits_lines(MonCtrl& msg, const avchd_disc_limits* limits) {
    msg.PutStrLn("avchd_disc_limits");
    // Without limits only the heading appears, which is how a null pointer can be told from limits
    // that are all 0.
    if (limits == nullptr) return;
    hdavc_dec_line(msg, "  + dirCount      : ", limits->dirCount);
    hdavc_dec_line(msg, "  + fileCount     : ", limits->fileCount);
    msg.PutStr("  + totalFileSize : ");
    msg.PutHex(8, static_cast<UInt32>(limits->totalFileSize >> 32));
    msg.PutHexLn(8, static_cast<UInt32>(limits->totalFileSize));
}

// Adds the null test that hdavc_position_lines does not make, so the build commands can pass an
// optional position straight from their arguments.
void hdavc_resume_position(MonCtrl& msg, const DubbingPosition* position) {
    if (position != nullptr)
        hdavc_position_lines(msg, "resume_position", "  + b_is_resume = ", position);
    else
        msg.PutStrLn("resume_position(NULL)");
}
}  // namespace

UInt32 hdAvcIfo::LoadSecondaryMediaCmd(dfs_If* fileSystem, UInt32 deviceType) {
    HdavcCmdFrame frame("LoadSecondaryMediaCmd", 164);
    frame.StartRecord(static_cast<UInt16>(deviceType), hdavc_high(fileSystem), hdavc_low(fileSystem));
    // The text is looked up without BD, so device type 4 prints as XXXXXX. That affects the line
    // only; the number itself is passed on to the dubbing object.
    frame.StartLine(hdavc_device_text(deviceType, false));
    return frame.End(mp_dubbing->LoadSecondaryMedia(fileSystem, deviceType));
}

UInt32 hdAvcIfo::UnloadSecondaryMediaCmd(UInt32 mode, UInt32 flag) {
    HdavcCmdFrame frame("UnloadSecondaryMediaCmd", 165);
    frame.StartRecord(static_cast<UInt16>(mode), static_cast<UInt16>(flag), 0);
    static const char* const kModes[] = {"NORMAL", "DISCARD", "FINALIZE"};
    // An unknown mode is not refused here. It prints as XXXXXX and still goes to the dubbing
    // object, whose result decides the outcome.
    frame.StartLine(mode < 3 ? kModes[mode] : "XXXXXX");
    return frame.End(mp_dubbing->UnloadSecondaryMedia(mode, flag));
}

UInt32 hdAvcIfo::BeginBuildAvchdCmd() {
    HdavcCmdFrame frame("BeginBuildAvchdCmd", 160);
    frame.StartRecordNoParams();
    frame.StartLine();
    // Starting a build names no contents. CheckBuildAvchdCmd and ExecBuildAvchdCmd each take their
    // own list, so the caller passes it to both.
    return frame.End(mp_dubbing->BeginBuildAvchd());
}

UInt32 hdAvcIfo::CheckBuildAvchdCmd(UInt32 count, const UInt16* chapters, UInt8 resumeFlag,
                                    const DubbingPosition* resume, UInt32 dbAlign, UInt32 streamAlign,
                                    const avchd_disc_limits* limits, UInt32* contentIndex, UInt8* interruptFlag,
                                    DubbingPosition* interrupt, UInt32* fileCount, UInt64* buildSize, UInt32* factor,
                                    hdAvcIfo_DubProgressInfo* progress) {
    HdavcCmdFrame frame("CheckBuildAvchdCmd", 163);
    // The count and the resume flag are recorded, but the chapter numbers themselves are neither
    // recorded nor printed.
    frame.StartRecord(static_cast<UInt16>(count), 0, resumeFlag);
    frame.StartLine();
    MonCtrl& msg = hdAvcIfo_Mon::Msg();
    hdavc_dec_line(msg, "contents_count  = ", count);
    hdavc_resume_position(msg, resume);
    hdavc_dec_line(msg, "database_alignment_size = ", dbAlign);
    hdavc_dec_line(msg, "stream_alignment_size   = ", streamAlign);
    hdavc_limits_lines(msg, limits);
    return frame.End(mp_dubbing->CheckBuildAvchd(count, chapters, resumeFlag, resume, dbAlign, streamAlign, limits,
                                                 contentIndex, interruptFlag, interrupt, fileCount, buildSize, factor,
                                                 progress));
}

UInt32 hdAvcIfo::ExecBuildAvchdCmd(UInt32 count, const UInt16* contents, UInt8 resumeFlag,
                                   const DubbingPosition* resume, UInt8 interruptFlag, DubbingPosition* interrupt,
                                   UInt32 minMarks, UInt32* built, UInt32* fileCount, void* fileList) {
    HdavcCmdFrame frame("ExecBuildAvchdCmd", 161);
    frame.StartRecord(static_cast<UInt16>(count), 0, resumeFlag);
    frame.StartLine();
    MonCtrl& msg = hdAvcIfo_Mon::Msg();
    hdavc_dec_line(msg, "  contents_count  : ", count);
    hdavc_resume_position(msg, resume);
    // This is the position as it stands before the build, so the lines do not show where the build
    // itself was interrupted.
    if (interrupt != nullptr)
        hdavc_position_lines(msg, "interrupt_position", "+b_is_interrupt = ", interrupt);
    else
        msg.PutStrLn("interrupt_position(NULL)");
    hdavc_dec_line(msg, "min_build_mark_count = ", minMarks);
    // Callers may leave out the two counters. These locals take their place so that the dubbing
    // object gets a valid pointer for both, and the values are dropped on return. The interrupt
    // position and file list have no such stand-by and are passed on as given.
    UInt32 ignoredBuilt = 0, ignoredFiles = 0;
    return frame.End(mp_dubbing->ExecBuildAvchd(count, contents, resumeFlag, resume, interruptFlag, interrupt, minMarks,
                                                built != nullptr ? built : &ignoredBuilt,
                                                fileCount != nullptr ? fileCount : &ignoredFiles,
                                                static_cast<AvchdDubFileList*>(fileList)));
}

UInt32 hdAvcIfo::EndBuildAvchdCmd(UInt32 value) {
    HdavcCmdFrame frame("EndBuildAvchdCmd", 162);
    frame.StartRecord(static_cast<UInt16>(value), 0, 0);
    frame.StartLine();
    return frame.End(mp_dubbing->EndBuildAvchd(value));
}

UInt32 hdAvcIfo::CalcRequiredNumberOfMediaCmd(UInt32 count, const UInt16* chapters, UInt8 resumeFlag,
                                              const DubbingPosition* resume, UInt32 dbAlign, UInt32 streamAlign,
                                              UInt32 deviceType, UInt32 mediaType, const avchd_disc_limits* limits,
                                              UInt32* required) {
    HdavcCmdFrame frame("CalcRequiredNumberOfMediaCmd", 170);
    frame.StartRecord(static_cast<UInt16>(count), 0, resumeFlag);
    frame.StartLine();
    MonCtrl& msg = hdAvcIfo_Mon::Msg();
    hdavc_dec_line(msg, "contents_count  = ", count);
    hdavc_resume_position(msg, resume);
    hdavc_dec_line(msg, "database_alignment_size = ", dbAlign);
    hdavc_dec_line(msg, "stream_alignment_size   = ", streamAlign);
    msg.PutStr("device_type             = ");
    msg.PutStrLn(hdavc_device_text(deviceType, true));
    static const char* const kMedia[] = {"READ ONLY", "WRITE ONCE", "REWRITABLE"};
    msg.PutStr("media_type              = ");
    msg.PutStrLn(mediaType < 3 ? kMedia[mediaType] : "UNKNOWN");
    hdavc_limits_lines(msg, limits);
    // Called ahead of End, unlike in most commands here, so that the resulting number can be
    // printed before the command is closed.
    UInt32 rc = mp_dubbing->CalcRequiredNumberOfMedia(count, chapters, resumeFlag, resume, dbAlign, streamAlign,
                                                      deviceType, mediaType, limits, required);
    // This line is printed whatever the result was. After a failure it may show a value that was
    // in the caller's variable beforehand, so it counts only together with a good result.
    if (required != nullptr) hdavc_dec_line(msg, "*p_required_number = ", *required);
    return frame.End(rc);
}

UInt32 hdAvcIfo::CopyStreamFilesCmd(void* buffer, UInt32 size, UInt32 fileCount, void* fileList) {
    HdavcCmdFrame frame("CopyStreamFilesCmd", 166);
    // Only the low 16 bits of the size are recorded: a buffer of 0x100000 bytes appears as 0. The
    // operation gets the full size.
    frame.StartRecord(static_cast<UInt16>(size), static_cast<UInt16>(fileCount), 0);
    frame.StartLine();
    return frame.End(
        mp_dubbing->CopyStreamFiles(buffer, size, fileCount, static_cast<const AvchdDubFileEntry*>(fileList)));
}

UInt32 hdAvcIfo::GetDubbingBreakPointCmd(const char* name, UInt32 start, UInt32 current, UInt32 total,
                                         UInt32* breakCount, UInt32* padding) {
    HdavcCmdFrame frame("GetDubbingBreakPointCmd", 168);
    // The current position is split over two places so that it is recorded whole: 0x00123456
    // becomes 0x0012 and 0x3456. The file is known by two characters of its name, and the start
    // and total are only printed.
    frame.StartRecord(hdavc_name_word(name), static_cast<UInt16>(current >> 16), static_cast<UInt16>(current));
    char text[96];
    // The precision of 12 limits the name to the length of an 8.3 file name, so the full text
    // takes at most 58 characters. A null name is replaced by an empty one, since passing null to
    // %s is undefined.
    std::snprintf(text, sizeof text, "File:%.12s/Start:%08X/Cur:%08X/Ttl:%08X", name != nullptr ? name : "",
                  static_cast<unsigned>(start), static_cast<unsigned>(current), static_cast<unsigned>(total));
    frame.StartLine(text);
    // The null test waits until this point so that a refused call is still logged with its other
    // arguments.
    return frame.End(name == nullptr ? hdavc::kBadArgument
                                     : mp_dubbing->GetDubbingBreakPoint(name, start, current, total, breakCount, padding));
}

UInt32 hdAvcIfo::GetStreamFullPathStrCmd(UInt32 destination, UInt32 number, char* path, UInt32 size) {
    HdavcCmdFrame frame("GetStreamFullPathStrCmd", 79);
    // The stream number is split into high and low halves as well, so it is recorded without loss.
    frame.StartRecord(static_cast<UInt16>(destination), static_cast<UInt16>(number >> 16), static_cast<UInt16>(number));
    frame.StartLine();
    return frame.End(mp_dubbing->GetStreamFullPathStr(destination, number, path, size));
}

UInt32 hdAvcIfo::GetUpdateDubbingEndInfoCmd(const char* playList, const char* clip, UInt32* title, UInt32* marks,
                                            UInt64* playListTime, UInt64* lastChapterTime) {
    HdavcCmdFrame frame("GetUpdateDubbingEndInfoCmd", 217);
    // Runs before the null test below, which is possible because hdavc_name_word answers 0 for a
    // null name.
    frame.StartRecord(hdavc_name_word(playList), hdavc_name_word(clip), 0);
    char text[64];
    std::snprintf(text, sizeof text, "mpls:%.12s/clpi:%.12s", playList != nullptr ? playList : "",
                  clip != nullptr ? clip : "");
    frame.StartLine(text);
    // Both names are needed. If either is null the dubbing object is not called and the outputs
    // are not touched.
    return frame.End(playList == nullptr || clip == nullptr
                         ? hdavc::kBadArgument
                         : mp_dubbing->GetUpdateDubbingEndInfo(playList, clip, title, marks, playListTime,
                                                               lastChapterTime));
}

UInt32 hdAvcIfo::SetChapterEffectInfoCmd(UInt32 title, UInt32 chapter, const void* start, const void* end) {
    HdavcCmdFrame frame("SetChapterEffectInfoCmd", 182);
    // Neither the title and chapter nor the two effect pointers are logged or printed, so the log
    // shows only that the command ran and how it ended.
    frame.StartRecordNoParams();
    frame.StartLine();
    return frame.End(mp_edit->SetChapterEffectInfo(title, chapter, start, end));
}

UInt32 hdAvcIfo::SetEffectInfoBufferCmd(UInt8* buffer, UInt32 size) {
    HdavcCmdFrame frame("SetEffectInfoBufferCmd", 181);
    frame.StartRecordNoParams();
    frame.StartLine();
    return frame.End(mp_edit->SetEffectInfoBuffer(buffer, size));
}

UInt32 hdAvcIfo::GetTotalPageCountCmd(UInt32* original, UInt32* highlight, UInt32* virtualPages) {
    HdavcCmdFrame frame("GetTotalPageCountCmd", 242);
    frame.StartRecordNoParams();
    frame.StartLine();
    // The three page counts come back through the pointers, which are handed on untested and not
    // printed.
    return frame.End(mp_menu->GetTotalPageCount(original, highlight, virtualPages));
}
