// The plain sequence: the sequence of a medium whose movies are only in its AVCHD database.
#include <cstring>

#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/IF/hdavc_play.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "mpr/filter/copy/entry_id_list.h"

namespace {
// Translates entry ids (category, group, content) into the title types, playlists and chapters
// that the library core takes, forwards the call through mp_lib and logs failures. The playback
// setters leave the current entry in m_entryId and a possible end entry in m_otherEntryId;
// GetNextEntryId and MakePresentationInfo build on these. Chapter operations run as Begin, Exec
// and End: Begin makes the entry id list, Exec walks it, and End writes the database out and drops
// the list. The flag mb_cancel is shared by those walks and is tested before each entry.
constexpr const char* kPlainSource = "./hdAvcIfo_Sequence";
// Marks the normal end of a walk through the chapters. GetNextEntryId returns it without logging,
// so callers should tell it apart from a real failure.
constexpr UInt32 kNoFurtherChapter = 0xa0f20025;
// An answer of the library's delete that makes ExecDeleteChapter try again with a longer run of
// chapters. It does not end the walk.
constexpr UInt32 kSomeLeft = 0xa0f2000b;
// Tolerated by the delete and protect walks: the entry was not changed, but the entries after it
// are still handled. In a delete the entry's result is recorded as not done.
constexpr UInt32 kNotUpdatable = 0xa0620003;
// Accepted by the protect walk alone; a delete that gets this code stops with it.
constexpr UInt32 kNotFoundTolerated = 0xa0810005;
// Sizes the buffer the library fills and also the table GetEnableFuncTbl writes, so a caller must
// provide room for 17 words.
constexpr UInt32 kEnableWords = 17;

// Returns rc unchanged, so a code can be logged and returned in one expression. Several callers
// wrap a result that may be kOk, so LogError is handed success codes too. The line argument is a
// fixed number written at the call, which does not follow when code is moved.
UInt32 plain_logged(UInt32 line, UInt32 rc) {
    hdAvcIfo_Log::LogError(kPlainSource, line, rc);
    return rc;
}

void plain_start(const char* name) {
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    dbg.PutStr("[IFO|Seq]Start ");
    dbg.PutStr(name);
    dbg.PutStrLn(" ");
}

// Returns rc so that a method can finish with its trace and its result in one statement.
// BeginCopyChapter passes its own tail, which differs only in the missing space at the end.
UInt32 plain_end(const char* name, UInt32 rc, const char* tail = " errcode = ") {
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    dbg.PutStr("[IFO|Seq]End ");
    dbg.PutStr(name);
    dbg.PutStr(tail);
    dbg.PutHexLn(8, rc);
    return rc;
}

// The channel is a parameter because the same three lines go to the debug output for queries and
// to the error output while a list is built.
void plain_entry(MonCtrl& channel, const char* prefix, const pub_EntryId::EntryId& entry) {
    const char* fields[3] = {"category = ", "groupId = ", "contentId = "};
    // Must stay in the order of the labels in fields, since both arrays are read with the same
    // index.
    const UInt32 values[3] = {entry.entryType, entry.groupId, entry.contentId};
    for (UInt32 i = 0; i < 3; ++i) {
        channel.PutStr(prefix);
        channel.PutStr(fields[i]);
        channel.PutHexLn(8, values[i]);
    }
}

// All three parts must match. EntryIdList::kAll is compared as an ordinary value and not as a
// wildcard, so an entry with group kAll differs from one with group 1 even when the chapter is the
// same.
bool plain_same_entry(const pub_EntryId::EntryId& a, const pub_EntryId::EntryId& b) {
    return a.entryType == b.entryType && a.groupId == b.groupId && a.contentId == b.contentId;
}
}  // namespace

// ---- pass-through operations ----

UInt32 hdAvcIfo_Sequence::Load(dfs_If* fileSystem, UInt32 mediumClass, UInt32 mediaType) {
    return mp_lib->Load(fileSystem, mediumClass, mediaType);
}

UInt32 hdAvcIfo_Sequence::Recovery() { return mp_lib->Recovery(); }
UInt32 hdAvcIfo_Sequence::Salvage() { return mp_lib->Salvage(); }

UInt32 hdAvcIfo_Sequence::SetCancelFlag() {
    // Set before the library is told, so the walks here stop at their next entry even if the
    // forwarded call fails. An entry already handed to the library is not interrupted by this
    // flag.
    mb_cancel = 1;
    return mp_lib->SetCancelFlag();
}

UInt32 hdAvcIfo_Sequence::ClrCancelFlag() {
    // Lowered first for the same reason. EndChapterSteps relies on this, because a flag left set
    // would stop the next operation before its first entry.
    mb_cancel = 0;
    return mp_lib->ClrCancelFlag();
}

// The second argument is part of the common sequence interface; the library's command takes only
// the file system, so it is dropped here.
UInt32 hdAvcIfo_Sequence::RenameDirectory(dfs_If* fileSystem, UInt32) { return mp_lib->RenameDirectory(fileSystem); }

UInt32 hdAvcIfo_Sequence::GetRenameDirTime(dfs_If* fileSystem, UInt32, UInt32* time) {
    return mp_lib->GetRenameDirTime(fileSystem, time);
}

UInt32 hdAvcIfo_Sequence::GetTitleCnt(UInt32* count, UInt32 kind) {
    UInt32 titleType = 0;
    // The caller's kind is a category of entry ids, not the library's title type, so it is
    // converted first. An unknown category never reaches the library.
    UInt32 rc = ConvertCategory(kind, &titleType);
    if (rc != hdavc::kOk) return plain_logged(190, rc);
    return mp_lib->GetTitleCnt(titleType, count);
}

UInt32 hdAvcIfo_Sequence::GetChapterCnt(UInt32 category, UInt32 groupId, UInt32* count) {
    UInt32 titleType = 0;
    UInt32 rc = ConvertCategory(category, &titleType);
    if (rc != hdavc::kOk) return plain_logged(239, rc);
    // Both numbers are translated: the category can be refused, while the group conversion hands
    // back a value without an error code.
    return mp_lib->GetChapterCnt(titleType, ConvertGroupId(groupId), count);
}

// Always succeeds and gives no title information. The caller has to test info->valid, as the
// return code does not tell, and the other fields are left as they were.
UInt32 hdAvcIfo_Sequence::GetTitleInfo(UInt32, UInt32, hdAvcIfo_TitleInfo* info) {
    if (info != nullptr) info->valid = 0;
    return hdavc::kOk;
}

// Answers "not divisible" for whatever entry is given, and the entry is not looked at. A null
// output is accepted.
UInt32 hdAvcIfo_Sequence::GetEditDivideInfo(const pub_EntryId::EntryId*, UInt8* divisible) {
    if (divisible != nullptr) *divisible = 0;
    return hdavc::kOk;
}

UInt32 hdAvcIfo_Sequence::OpenRecFile(UInt32 flag, UInt32* handle) { return mp_lib->OpenRecFile(flag, handle); }

UInt32 hdAvcIfo_Sequence::RegisterContent(const void*, const void*, UInt32, const void*, const void*, UInt32,
                                          const void*, UInt32, const void*) {
    // Accepts the registration and stores nothing. The success lets a caller treat this sequence
    // like one that does keep content records.
    return hdavc::kOk;
}

UInt32 hdAvcIfo_Sequence::IsNeedRecovery(bool* need) { return mp_lib->IsNeedRecovery(need); }
UInt32 hdAvcIfo_Sequence::IsNeedSalvage(bool* need) { return mp_lib->IsNeedSalvage(need); }

// Uses the same name for the sequence method and for the library method, so both classes must
// declare the row alike. The number and line fields are ignored, which means that failures of
// these operations are not logged here.
#define HDAVC_PLAIN_MENU(name, number, line, params, args) \
    UInt32 hdAvcIfo_Sequence::name params { return mp_lib->name args; }
// Defines one method for each row of the menu table. A new row therefore needs no code here, only
// the matching declarations.
HDAVC_MENU_OPS(HDAVC_PLAIN_MENU)
#undef HDAVC_PLAIN_MENU

UInt32 hdAvcIfo_Sequence::Split(const pub_EntryId::EntryId* entry, UInt32 line, UInt32* category, UInt32* group,
                                UInt32* contentId) {
    // The line comes from the caller, so the log tells which operation was given the bad entry.
    if (entry == nullptr) return plain_logged(line, hdavc::kBadArgument);
    // Converts category and group together. The content id needs no conversion because chapters
    // have the same numbers on both sides, and it is written only when the conversion succeeded.
    UInt32 rc = ConvertEntryId(*entry, category, group);
    if (rc != hdavc::kOk) return plain_logged(line, rc);
    *contentId = entry->contentId;
    return hdavc::kOk;
}

UInt32 hdAvcIfo_Sequence::SplitEntryId(const pub_EntryId::EntryId* entry, UInt32* category, UInt32* group,
                                       UInt32* contentId) {
    // Split writes to its outputs without testing them. Its callers in this file pass local
    // variables, but here the pointers come from outside and have to be checked first.
    if (category == nullptr || group == nullptr || contentId == nullptr) return plain_logged(2388, hdavc::kBadArgument);
    return Split(entry, 2388, category, group, contentId);
}

// ---- queries ----

UInt32 hdAvcIfo_Sequence::GetEnableFuncTbl(UInt32* table) {
    if (table == nullptr) return plain_logged(146, hdavc::kBadArgument);
    // A separate buffer is needed because the words are stored in another order than they arrive.
    // It also leaves the caller's table untouched when the query fails.
    UInt32 words[kEnableWords] = {};
    UInt32 rc = mp_lib->GetEnableFuncTbl(words);
    if (rc != hdavc::kOk) return plain_logged(146, rc);
    table[0] = ConvertFuncFlags(words[0]);
    // The last library word moves up to index 1.
    table[1] = ConvertFuncFlags(words[kEnableWords - 1]);
    // The remaining words shift by one place to make room: table[2] takes words[1], table[3] takes
    // words[2], and so on up to table[16], which takes words[15]. With the two lines above, each
    // of the 17 words is used exactly once.
    for (UInt32 k = 2; k < kEnableWords; ++k) table[k] = ConvertFuncFlags(words[k - 1]);
    return hdavc::kOk;
}

UInt32 hdAvcIfo_Sequence::GetContentDuration(const pub_EntryId::EntryId* entry, UInt64* duration) {
    // Tracing comes before the check of the entry, so it needs its own null test; Split then
    // reports the null.
    if (entry != nullptr) plain_entry(hdAvcIfo_Mon::Dbg(), "[IFO|Seq]pEntryId->", *entry);
    UInt32 category = 0, group = 0, content = 0;
    UInt32 rc = Split(entry, 275, &category, &group, &content);
    if (rc != hdavc::kOk) return rc;
    if (duration == nullptr) return plain_logged(275, hdavc::kBadArgument);
    // Chooses the scope. With content and group both kAll, the result is the total of the
    // category; with only the content kAll, it is one title; otherwise it is a single chapter. For
    // example, {1, 1, 3} asks for chapter 3 and {1, 1, kAll} for the whole of playlist group 1.
    if (content == EntryIdList::kAll) {
        // Tests the caller's own group id, because the local group already holds the converted
        // number.
        if (entry->groupId == EntryIdList::kAll)
            rc = plain_logged(283, mp_lib->GetTotalPbTime(category, duration));
        else
            rc = plain_logged(288, mp_lib->GetTitlePbTime(category, group, duration));
    } else {
        rc = plain_logged(294, mp_lib->GetChapterPbTime(category, group, content, duration));
    }
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    dbg.PutStr("[IFO|Seq]pPbTime = ");
    // The 64-bit value is printed as two halves, the upper one first without a line end, so they
    // read as one number of 16 digits.
    dbg.PutHex(8, static_cast<UInt32>(*duration >> 32));
    dbg.PutHexLn(8, static_cast<UInt32>(*duration));
    return rc;
}

// Steps from one chapter to its neighbour without changing the playback state. The next id is
// filled in before the end entry is compared, so kNoFurtherChapter can come with a written next,
// and a caller must go by the code. The comparison is with the current entry, so the end entry
// itself still belongs to the playback.
UInt32 hdAvcIfo_Sequence::GetNextEntryId(const pub_EntryId::EntryId* current, UInt32 direction,
                                         pub_EntryId::EntryId* next) {
    if (current == nullptr || next == nullptr) return plain_logged(557, hdavc::kBadArgument);
    plain_entry(hdAvcIfo_Mon::Dbg(), "[IFO|Seq]p_crntEntryId->", *current);
    // The original chapters and the playlist group are the only sequences of entries.
    const bool original = current->entryType == 0 && current->groupId == EntryIdList::kAll;
    const bool playList = current->entryType == 1 && current->groupId == 1;
    // Refuses a single group of the original category and any playlist group other than 1, since
    // the walk only changes the content id and stays within one group.
    if (!original && !playList) return plain_logged(557, hdavc::kBadArgument);
    UInt32 category = 0, group = 0, content = 0;
    UInt32 rc = Split(current, 489, &category, &group, &content);
    if (rc != hdavc::kOk) return rc;
    UInt32 count = 0;
    // Counted anew on each call, so a chapter added or deleted since the last step is taken into
    // account.
    rc = mp_lib->GetChapterCnt(category, group, &count);
    if (rc != hdavc::kOk) return plain_logged(499, rc);
    // Chapters count from 1, so 0 is not a position, and a number above the count may belong to a
    // chapter that is gone.
    if (content == 0 || content > count) return plain_logged(506, hdavc::kBadArgument);
    if (direction != 0) {
        // With 5 chapters, going forward from 4 gives 5, and going forward from 5 ends the walk.
        if (content >= count) return kNoFurtherChapter;
        *next = {current->entryType, current->groupId, content + 1};
    } else {
        // Going back from 2 gives 1, while 1 has no predecessor. The test also keeps the
        // subtraction from producing chapter 0.
        if (content < 2) return kNoFurtherChapter;
        *next = {current->entryType, current->groupId, content - 1};
    }
    // Playback that was given an end entry stops there.
    if (mb_hasOtherEntryId != 0 && plain_same_entry(m_otherEntryId, *current)) return kNoFurtherChapter;
    return hdavc::kOk;
}

// ---- playback attributes ----

UInt32 hdAvcIfo_Sequence::SetPBAttribute(UInt32 pbType, UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp,
                                         const pub_EntryId::EntryId* entry, Int32 startPoint, UInt32 flags,
                                         const pub_EntryId::EntryId* endEntry, Int32 endPoint) {
    if (entry == nullptr) return plain_logged(641, hdavc::kBadArgument);
    // Kept for MakePresentationInfo, which reports this category and group with its own chapter
    // number. It is stored before the conversion, so it changes even when this call is then
    // refused.
    m_entryId = *entry;
    // Only the low byte of flags decides whether there is an end entry; the library still receives
    // the whole value.
    mb_hasOtherEntryId = static_cast<UInt8>(flags & 0xff);
    if (mb_hasOtherEntryId != 0 && endEntry == nullptr) return plain_logged(650, hdavc::kBadArgument);
    // Without an end entry the member is cleared, so that no end of an earlier playback remains in
    // it.
    m_otherEntryId = endEntry != nullptr ? *endEntry : pub_EntryId::EntryId{};
    UInt32 category = 0, group = 0, content = 0;
    UInt32 rc = Split(entry, 641, &category, &group, &content);
    if (rc != hdavc::kOk) return rc;
    UInt32 otherCategory = 0, otherGroup = 0, otherContent = 0;
    // The end entry is converted only when the flag asks for it. Otherwise the end group stays 0.
    if (mb_hasOtherEntryId != 0 && (rc = Split(endEntry, 650, &otherCategory, &otherGroup, &otherContent)) != 0)
        return rc;
    // The library takes one category for the whole range, so the end entry adds just its group and
    // its content id. Its category was converted merely to have it checked.
    return mp_lib->SetPBAttribute(pbType, codingType, skipFrame, noSkipEp, category, group, content, startPoint, flags,
                                  otherGroup, m_otherEntryId.contentId, endPoint);
}

UInt32 hdAvcIfo_Sequence::SetRsmAttribute(UInt32 pbType, UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp,
                                          const hdAvcIfo_EntryResumeInfo* resume, Int32 epOffset) {
    if (resume == nullptr) return plain_logged(1079, hdavc::kBadArgument);
    // The resume record holds two things: the entry id, which stays here for later presentation
    // calls, and the position, which goes to the library. The position is already in the library's
    // form, so no conversion is needed.
    m_entryId = resume->entry;
    return mp_lib->SetRsmAttribute(pbType, codingType, skipFrame, noSkipEp, &resume->resume, epOffset);
}

UInt32 hdAvcIfo_Sequence::ChgPBAttribute(UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp,
                                         const hdAvcIfo_EntryResumeInfo* resume, Int32 offset) {
    if (resume == nullptr) return plain_logged(1149, hdavc::kBadArgument);
    // A change during playback can land in another entry, so the current entry has to follow or
    // MakePresentationInfo would report the old group.
    m_entryId = resume->entry;
    return mp_lib->ChgPBAttribute(codingType, skipFrame, noSkipEp, &resume->resume, offset);
}

// The last argument is not used by this sequence. The end entry of an earlier SetPBAttribute is
// not cleared here and still bounds GetNextEntryId.
UInt32 hdAvcIfo_Sequence::SetTimeOffsetPBAttribute(UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp,
                                                   const pub_EntryId::EntryId* entry, UInt64 startOffset, UInt8) {
    if (entry == nullptr) return plain_logged(832, hdavc::kBadArgument);
    m_entryId = *entry;
    UInt32 category = 0, group = 0, content = 0;
    UInt32 rc = Split(entry, 832, &category, &group, &content);
    if (rc != hdavc::kOk) return rc;
    return mp_lib->SetTimeOffsetPBAttribute(codingType, skipFrame, noSkipEp, category, group, content, startOffset);
}

UInt32 hdAvcIfo_Sequence::SetFacePBAttribute(const pub_EntryId::EntryId* entry, UInt32 face) {
    if (entry == nullptr) return plain_logged(770, hdavc::kBadArgument);
    // Face playback also replaces the current entry, so the next presentation is reported with the
    // category and group of this one.
    m_entryId = *entry;
    UInt32 category = 0, group = 0, content = 0;
    UInt32 rc = Split(entry, 770, &category, &group, &content);
    if (rc != hdavc::kOk) return rc;
    return mp_lib->SetFacePBAttribute(category, group, content, face);
}

UInt32 hdAvcIfo_Sequence::SetThumbnailPBAttribute(const pub_EntryId::EntryId* entry, UInt64 startTimeOffset) {
    if (entry == nullptr) return plain_logged(731, hdavc::kBadArgument);
    // Even a thumbnail request moves the current entry, and a caller that wants to go on with a
    // movie has to set its attributes again.
    m_entryId = *entry;
    UInt32 category = 0, group = 0, content = 0;
    UInt32 rc = Split(entry, 731, &category, &group, &content);
    if (rc != hdavc::kOk) return rc;
    return mp_lib->SetThumbnailPBAttribute(category, group, content, startTimeOffset);
}

UInt32 hdAvcIfo_Sequence::GetDetectedFaceInfo(const pub_EntryId::EntryId* entry, UInt32 face, void* info) {
    if (entry == nullptr || info == nullptr) return plain_logged(682, hdavc::kBadArgument);
    // The queries from here on use local variables only. They leave m_entryId alone and can be
    // asked between two presentation steps.
    UInt32 category = 0, group = 0, content = 0;
    UInt32 rc = Split(entry, 682, &category, &group, &content);
    if (rc != hdavc::kOk) return rc;
    return mp_lib->GetDetectedFaceInfo(category, group, content, face, info);
}

UInt32 hdAvcIfo_Sequence::GetDetectedFaceCount(const pub_EntryId::EntryId* entry, UInt32* count) {
    if (entry == nullptr || count == nullptr) return plain_logged(666, hdavc::kBadArgument);
    UInt32 category = 0, group = 0, content = 0;
    UInt32 rc = Split(entry, 666, &category, &group, &content);
    if (rc != hdavc::kOk) return rc;
    return mp_lib->GetDetectedFaceCount(category, group, content, count);
}

UInt32 hdAvcIfo_Sequence::GetFaceGeneralInfo(const pub_EntryId::EntryId* entry, void* info) {
    if (entry == nullptr) return plain_logged(715, hdavc::kBadArgument);
    UInt32 category = 0, group = 0, content = 0;
    UInt32 rc = Split(entry, 715, &category, &group, &content);
    if (rc != hdavc::kOk) return rc;
    return mp_lib->GetFaceGeneralInfo(category, group, content, info);
}

UInt32 hdAvcIfo_Sequence::GetChapterVideoResolution(const pub_EntryId::EntryId* entry, UInt16* width, UInt16* height) {
    // Both outputs are required; a caller interested in only one of the sizes still has to pass
    // the other.
    if (entry == nullptr || width == nullptr || height == nullptr) return plain_logged(1192, hdavc::kBadArgument);
    UInt32 category = 0, group = 0, content = 0;
    UInt32 rc = Split(entry, 1192, &category, &group, &content);
    if (rc != hdavc::kOk) return rc;
    return mp_lib->GetChapterVideoResolution(category, group, content, width, height);
}

// ---- the presentation of the playback ----

UInt32 hdAvcIfo_Sequence::MakePresentationInfo(void* stream, void* video, void* audio, void* presentation, void* ptm,
                                               pub_EntryId::EntryId* entry, void* first, void* second) {
    // Steps the playback once, collects the parts of the new description and joins the entry id to
    // the entry point record. Needs a playback attribute set before, since the category and group
    // reported come from m_entryId.
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    auto hexLine = [&dbg](const char* label, UInt32 value) {
        dbg.PutStr(label);
        dbg.PutHexLn(8, value);
    };
    hexLine("[IFO|Seq]m_entryId.category = ", m_entryId.entryType);
    hexLine("[IFO|Seq]m_entryId.groupId = ", m_entryId.groupId);
    hexLine("[IFO|Seq]m_entryId.contentId = ", m_entryId.contentId);
    // Every part is given before the position steps.
    for (const void* part : {static_cast<const void*>(stream), static_cast<const void*>(video),
                             static_cast<const void*>(audio), static_cast<const void*>(presentation),
                             static_cast<const void*>(ptm), static_cast<const void*>(entry),
                             static_cast<const void*>(first), static_cast<const void*>(second)})
        if (part == nullptr) return plain_logged(964, hdavc::kBadArgument);
    hdAvcIfo_Play::EpRecord ep{};
    // The copies at the end use fixed byte offsets, so a change in the size of either record must
    // stop the build here.
    static_assert(sizeof ep == 40 && sizeof m_entryId == 12, "the entry point record and the entry id");
    // This is the call that moves the position, and the getters below describe what it made. A
    // later failure does not take the step back.
    UInt32 rc = mp_lib->MakePresentationInfo();
    if (rc != hdavc::kOk) return plain_logged(964, rc);
    // The parts are fetched in a fixed order and the first failure ends the call, so the buffers
    // before it are already filled while entry and presentation are not written.
    if ((rc = mp_lib->GetStreamInfo(stream)) != hdavc::kOk) return plain_logged(971, rc);
    if ((rc = mp_lib->GetVideoInfo(video)) != hdavc::kOk) return plain_logged(978, rc);
    if ((rc = mp_lib->GetAudioInfo(audio)) != hdavc::kOk) return plain_logged(985, rc);
    // Read into a local record first, because the caller's layout has the entry id in the middle.
    if ((rc = mp_lib->GetEPInfo(&ep)) != hdavc::kOk) return plain_logged(992, rc);
    if ((rc = mp_lib->GetPTMInfo(ptm)) != hdavc::kOk) return plain_logged(999, rc);
    // Goes through the sequence's own method and not through mp_lib like the other parts.
    if ((rc = GetEffectInfo(first, second)) != hdavc::kOk) return plain_logged(1006, rc);
    // The chapter the entry point belongs to, and the place part around the entry id.
    m_entryId.contentId = ep.resume.chapterNo;
    *entry = m_entryId;
    const UInt8* bytes = reinterpret_cast<const UInt8*>(&ep);
    UInt8* out = static_cast<UInt8*>(presentation);
    // Builds 52 bytes, the 40 of the record plus the 12 of the entry id. Record bytes 0 to 3 stay
    // in front, the entry id takes bytes 4 to 15, record bytes 4 to 35 land at 16 to 47, and
    // record bytes 36 to 39 end up at 48 to 51. The presentation buffer must have room for all of
    // them.
    std::memcpy(out, bytes, 4);
    std::memcpy(out + 4, &m_entryId, sizeof m_entryId);
    std::memcpy(out + 16, bytes + 4, 32);
    std::memcpy(out + 48, bytes + 36, 4);
    return hdavc::kOk;
}

// ---- divide and combine ----

UInt32 hdAvcIfo_Sequence::DivideChapter(const hdAvcIfo_EntryResumeInfo* divide, pub_EntryId::EntryId* created) {
    if (divide == nullptr || created == nullptr) return plain_logged(1765, hdavc::kBadArgument);
    // The two null pointers decline the optional results, a dubbing position and an update status,
    // which this operation does not pass on.
    UInt32 rc = mp_lib->DivideChapter(&divide->resume, nullptr, nullptr);
    if (rc != hdavc::kOk) return plain_logged(1765, rc);
    *created = {divide->entry.entryType, divide->entry.groupId, divide->entry.contentId + 1};
    // Written out at once, as a divide has no End step. The created id is the chapter after the
    // divided one, so dividing chapter 3 gives 4, and it is already set if this write fails.
    return plain_logged(1762, mp_lib->ChkAndUpdateFlash());
}

UInt32 hdAvcIfo_Sequence::CombineChapter(const pub_EntryId::EntryId* entry) {
    // Combining needs one definite chapter of one group. Entries of the original title carry the
    // group kAll and are therefore refused as well.
    if (entry == nullptr || entry->groupId == EntryIdList::kAll || entry->contentId == EntryIdList::kAll)
        return plain_logged(1792, hdavc::kBadArgument);
    UInt32 category = 0, group = 0, content = 0;
    UInt32 rc = Split(entry, 1799, &category, &group, &content);
    if (rc != hdavc::kOk) return rc;
    rc = mp_lib->CombineChapter(category, group, content);
    // A refused combine returns before the write, so the flash is not updated for it. This code is
    // passed on without logging.
    if (rc != hdavc::kOk) return rc;
    return plain_logged(1808, mp_lib->ChkAndUpdateFlash());
}

// ---- the chapter operations ----

UInt32 hdAvcIfo_Sequence::BuildEntryIdList() {
    // Fills the list from the source entries in three phases: start, one add for each entry, and
    // end. The list object and at least one source entry must exist before the call.
    EntryIdList* list = mp_entryIdList;
    UInt32 rc = list->StartAddEntryId();
    // The list has its own error codes. They are translated so that callers see only codes of this
    // library.
    if (rc != 0) return plain_logged(1961, ConvertListError(rc));
    hdAvcIfo_Mon::Dbg().PutStrLn("[IFO]StartAddEntryId Success");
    // The first entry decides how the whole request is read, either as one "all chapters" entry or
    // as a list of single chapters.
    const pub_EntryId::EntryId& first = mp_srcEntryId[0];
    MonCtrl& err = hdAvcIfo_Mon::Err();
    plain_entry(err, "[IFO]EntryId.", first);
    // The original title has no groups (-1), a playlist entry names playlist 1.
    if (!(first.entryType == 0 && first.groupId == EntryIdList::kAll) && !(first.entryType == 1 && first.groupId == 1)) {
        err.PutStrLn("[IFO]ERR EntryID ILLEGAL_PARAMETER");
        return plain_logged(2071, hdavc::kBadArgument);
    }
    if (first.contentId == EntryIdList::kAll) {
        // An entry for all chapters must stand alone, because further entries would name chapters
        // that are already covered.
        if (m_srcCount != 1) {
            err.PutStrLn("[IFO]ERR EntryID ILLEGAL_PARAMETER");
            return plain_logged(2022, hdavc::kBadArgument);
        }
        UInt32 count = 0;
        // Uses the sequence's own count, which takes the unconverted category and group of the
        // entry.
        rc = GetChapterCnt(first.entryType, first.groupId, &count);
        if (rc != 0) return plain_logged(2032, rc);
        hdAvcIfo_Mon::Dbg().PutStr("[IFO]GetChapterCnt = ");
        hdAvcIfo_Mon::Dbg().PutDecLn(count);
        // Expands the request into single entries numbered from 1. With 3 chapters, {1, 1, kAll}
        // becomes {1, 1, 1}, {1, 1, 2} and {1, 1, 3}, so the walks later see no kAll from this
        // path.
        for (UInt32 j = 1; j <= count; ++j) {
            const pub_EntryId::EntryId entry{first.entryType, first.groupId, j};
            rc = list->ExecAddEntryId(entry);
            if (rc != 0) {
                err.PutStrLn("[IFO]ERR ExecAddEntryId");
                plain_entry(err, "[IFO]EntryId.", entry);
                return plain_logged(2060, ConvertListError(rc));
            }
        }
    } else {
        for (UInt32 i = 0; i < m_srcCount; ++i) {
            if (list->ExecAddEntryId(mp_srcEntryId[i]) != 0) {
                err.PutStrLn("[IFO]ERR ExecAddEntryId");
                plain_entry(err, "[IFO]EntryId.", mp_srcEntryId[i]);
                // A refused entry came from the caller's own list, so it is reported as a bad
                // argument whatever the list answered. In the expanded case above, the list's own
                // code is translated instead.
                return plain_logged(2008, hdavc::kBadArgument);
            }
        }
    }
    // Closes the list and gives it the destination, which is not tested here. BeginChapterSteps
    // checks it for the operations that need one.
    rc = list->EndAddEntryId(mp_dstEntryId);
    return rc != 0 ? ConvertListError(rc) : hdavc::kOk;
}

// Shared start of the four chapter operations. The kind tells the list which operation it serves,
// and the line arguments keep the log entries of the operations apart. Nothing is released on
// failure; dropping the list is the work of EndChapterSteps.
UInt32 hdAvcIfo_Sequence::BeginChapterSteps(UInt32 kind, UInt32 listLine, UInt32 sourceLine, UInt32 destinationLine,
                                            UInt32* source, UInt32* destination) {
    UInt32 rc = CreateEntryIdList(0, kind);
    if (rc != hdavc::kOk) return plain_logged(listLine, rc);
    // The first source entry stands for all of them, since the library's Begin commands take one
    // category for the whole operation.
    rc = ConvertCategory(mp_srcEntryId[0].entryType, source);
    if (rc != hdavc::kOk) return plain_logged(sourceLine, rc);
    // Delete and protect pass null here because they have no target. For copy and move a missing
    // destination entry is a bad argument, which the conditional below turns into an ordinary
    // failure.
    if (destination != nullptr) {
        rc = mp_dstEntryId != nullptr ? ConvertCategory(mp_dstEntryId->entryType, destination) : hdavc::kBadArgument;
        if (rc != hdavc::kOk) return plain_logged(destinationLine, rc);
    }
    return hdavc::kOk;
}

// Shared end of the chapter operations. The lines array holds the log numbers for clearing the
// cancel flag, for the end command and for the write, in that order. If the steps failed with
// another code than a cancel, the end command still runs but the database is not written from
// here, and the returned code tells only how the ending went.
template <class EndCmd>
UInt32 hdAvcIfo_Sequence::EndChapterSteps(const char* name, UInt32 result, UInt32 lines[3], EndCmd endCmd) {
    plain_start(name);
    // Clearing comes first so that a cancelled operation can still be closed and written. If it
    // fails, the end command is skipped.
    UInt32 rc = ClrCancelFlag();
    if (rc != hdavc::kOk) {
        plain_logged(lines[0], rc);
    } else if ((rc = endCmd()) != hdavc::kOk) {
        plain_logged(lines[1], rc);
    } else if (result == hdavc::kOk || result == hdavc::kCancelled) {
        // What was done before a cancel is written out as a success is.
        rc = plain_logged(lines[2], mp_lib->ChkAndUpdateFlash());
    }
    // Runs on all paths, including the failed ones, so a following operation starts without the
    // old list.
    DeleteEntryIdList();
    return plain_end(name, rc);
}

UInt32 hdAvcIfo_Sequence::BeginCopyChapter() {
    plain_start("BeginCopyChapter");
    UInt32 source = 0, destination = 0;
    UInt32 rc = BeginChapterSteps(EntryIdList::OPERATION_COPY, 1101, 1108, 1115, &source, &destination);
    // The library's Begin is reached only with a finished list and both categories converted.
    if (rc == hdavc::kOk) rc = plain_logged(1122, mp_lib->BeginCopyChapter(source, destination));
    return plain_end("BeginCopyChapter", rc, " errcode =");
}

// Shared walk of copy and move: take the next entry, run the step, record the result, report
// progress. The first failure ends it, and the entries done before stay done. The caller is
// expected to call the End method afterwards with the returned code.
template <class Step>
UInt32 hdAvcIfo_Sequence::ExecListedSteps(UInt32 listLine, UInt32 failLine, UInt32 event, Step step) {
    // Without a list there are no entries, and the walk succeeds with nothing done.
    const UInt32 n = mp_entryIdList != nullptr ? mp_entryIdList->GetEntryIdNum() : 0;
    UInt32 rc = hdavc::kOk;
    for (UInt32 i = 0; i < n; ++i) {
        // Tested between entries, so a cancel never leaves this loop in the middle of one step.
        if (mb_cancel != 0) {
            hdAvcIfo_Mon::Dbg().PutStrLn("[IFO]CANCELED");
            rc = hdavc::kCancelled;
            break;
        }
        EntryIdList::EntryIdInfo info{};
        rc = mp_entryIdList->GetNextEntryInfo(&info);
        if (rc != 0) {
            rc = plain_logged(listLine, ConvertListError(rc));
            break;
        }
        rc = step(info);
        if (rc != hdavc::kOk) {
            plain_logged(failLine, rc);
            break;
        }
        // Records one entry as done, with no group removed. It has to come before the next
        // GetNextEntryInfo, and a failed step is left without a result.
        rc = ConvertListError(mp_entryIdList->SetResultInfo(1, true, false));
        if (rc != hdavc::kOk) break;
        // Reported after the result is stored, so the count covers finished entries: the first of
        // 4 is reported as 1 of 4.
        UpdateProgress(0, event, i + 1, n);
    }
    return rc;
}

UInt32 hdAvcIfo_Sequence::ExecCopyChapter() {
    plain_start("ExecCopyChapter");
    // The lambda does only the copying of one entry; the cancel test, the results and the progress
    // belong to ExecListedSteps.
    const UInt32 rc = ExecListedSteps(1178, 1211, 0x3001, [this](const EntryIdList::EntryIdInfo& info) {
        MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
        dbg.PutStrLn("[IFO|Seq]GetNextEntryInfo ");
        dbg.PutStr("[IFO|Seq]entryIdList.entryId.category ");
        dbg.PutHexLn(8, info.entryId.entryType);
        dbg.PutStr("[IFO|Seq]entryIdList.entryId.groupId ");
        dbg.PutDecLn(info.entryId.groupId);
        dbg.PutStr("[IFO|Seq]entryIdList.entryId.contentId ");
        dbg.PutDecLn(info.entryId.contentId);
        dbg.PutStr("[IFO|Seq]entryIdList.dstEntryId.category ");
        dbg.PutHexLn(8, info.dstEntryId.entryType);
        dbg.PutStr("[IFO|Seq]entryIdList.dstEntryId.groupId ");
        dbg.PutDecLn(info.dstEntryId.groupId);
        dbg.PutStr("[IFO|Seq]entryIdList.dstEntryId.contentId ");
        dbg.PutDecLn(info.dstEntryId.contentId);
        // The categories are not passed, because BeginCopyChapter has already given them to the
        // library. The null pointers decline the offset and total results, which the walk has no
        // use for.
        return mp_lib->ExecCopyChapter(ConvertGroupId(info.entryId.groupId), info.entryId.contentId, 0, 0xffffffff,
                                       ConvertGroupId(info.dstEntryId.groupId), info.dstEntryId.contentId, nullptr,
                                       nullptr);
    });
    return plain_end("ExecCopyChapter", rc);
}

UInt32 hdAvcIfo_Sequence::EndCopyChapter(UInt32 result) {
    // The order matters, since EndChapterSteps picks these numbers by index.
    UInt32 lines[3] = {1253, 1262, 1271};
    return EndChapterSteps("EndCopyChapter", result, lines, [this] { return mp_lib->EndCopyChapter(); });
}

UInt32 hdAvcIfo_Sequence::BeginMoveChapter() {
    plain_start("BeginMoveChapter");
    UInt32 source = 0, destination = 0;
    UInt32 rc = BeginChapterSteps(EntryIdList::OPERATION_MOVE, 1316, 1323, 1330, &source, &destination);
    if (rc == hdavc::kOk) rc = mp_lib->BeginMoveChapter(source, destination);
    return plain_end("BeginMoveChapter", rc);
}

UInt32 hdAvcIfo_Sequence::ExecMoveChapter() {
    plain_start("ExecMoveChapter");
    const UInt32 rc = ExecListedSteps(1391, 1407, 0x3002, [this](const EntryIdList::EntryIdInfo& info) {
        // A move stays in its group: the destination gives only the position.
        const UInt32 group = ConvertGroupId(info.entryId.groupId);
        // For an entry in group 1 with content 4 and a destination content of 2, the call moves
        // chapter 4 to place 2 of the same playlist.
        return mp_lib->ExecMoveChapter(group, info.entryId.contentId, group, info.dstEntryId.contentId);
    });
    return plain_end("ExecMoveChapter", rc);
}

UInt32 hdAvcIfo_Sequence::EndMoveChapter(UInt32 result) {
    UInt32 lines[3] = {1448, 1457, 1466};
    return EndChapterSteps("EndMoveChapter", result, lines, [this] { return mp_lib->EndMoveChapter(); });
}

UInt32 hdAvcIfo_Sequence::BeginDeleteChapter() {
    plain_start("BeginDeleteChapter");
    UInt32 source = 0;
    // The line number 0 is never logged, as the null destination skips that check.
    UInt32 rc = BeginChapterSteps(EntryIdList::OPERATION_DELETE, 1508, 1515, 0, &source, nullptr);
    if (rc == hdavc::kOk) rc = mp_lib->BeginDeleteChapter(source);
    return plain_end("BeginDeleteChapter", rc);
}

// Has its own loop because one delete can use up several list entries and can also remove a whole
// playlist, which the shared walk does not handle.
UInt32 hdAvcIfo_Sequence::ExecDeleteChapter() {
    plain_start("ExecDeleteChapter");
    const UInt32 n = mp_entryIdList != nullptr ? mp_entryIdList->GetEntryIdNum() : 0;
    UInt32 titles = 0;
    // The number of playlists before the first delete is the base for noticing a removed one. An
    // empty list skips the query.
    UInt32 rc = n > 0 ? mp_lib->GetTitleCnt(1, &titles) : hdavc::kOk;
    if (rc != hdavc::kOk) plain_logged(1568, rc);
    bool groupDeleted = false;
    // Advances by the entries used up and not by one, so consumed is the number of entries that
    // already have a result.
    for (UInt32 consumed = 0; rc == hdavc::kOk && consumed < n;) {
        if (mb_cancel != 0) {
            hdAvcIfo_Mon::Dbg().PutStrLn("[IFO]CANCELED");
            rc = hdavc::kCancelled;
            break;
        }
        EntryIdList::EntryIdInfo info{};
        rc = mp_entryIdList->GetNextEntryInfo(&info);
        if (rc != 0) {
            rc = plain_logged(1589, ConvertListError(rc));
            break;
        }
        const UInt32 group = ConvertGroupId(info.entryId.groupId);
        const UInt32 content = info.entryId.contentId;
        // Tries the chapter alone first; longer runs are only needed when the library answers that
        // some are left.
        UInt32 answer = mp_lib->ExecDeleteChapter(group, content, 1);
        UInt32 pass = 1;
        if (answer == kSomeLeft) {
            // A chapter that cannot go alone goes with the consecutive chapters after it.
            const UInt32 remaining = n - consumed;
            // Here k counts the chapters that follow the first, so a try covers k + 1 of them.
            // With 5 entries left, a try with 2 that still answers kSomeLeft raises k to 2; if the
            // try with 3 succeeds, the loop stops and 3 entries are used up. With a single entry
            // left the loop does not run, and the limit below makes that 1.
            UInt32 k = 1;
            while (k < remaining) {
                if (mp_entryIdList->IsSequenceEntryId(k - 1) == 0) {
                    ++k;
                    continue;
                }
                answer = mp_lib->ExecDeleteChapter(group, content, k + 1);
                if (answer != kSomeLeft) break;
                ++k;
            }
            // Never more entries than the list still holds.
            pass = k + 1 < remaining ? k + 1 : remaining;
        }
        // These three answers let the walk go on; other codes stop it before a result is recorded
        // for the entry.
        if (answer != hdavc::kOk && answer != kSomeLeft && answer != kNotUpdatable) {
            rc = plain_logged(1633, answer);
            break;
        }
        // Only playlist entries can make a playlist disappear, so the count is not asked for the
        // original title.
        if (info.entryId.entryType == 1) {
            UInt32 now = 0;
            rc = mp_lib->GetTitleCnt(1, &now);
            if (rc != hdavc::kOk) {
                plain_logged(1642, rc);
                break;
            }
            // If there were 3 playlists and 2 remain, the group of this entry is gone.
            groupDeleted = now != titles;
            // The base moves along, so one removed playlist is reported for one pass and not again
            // for those after it.
            titles = now;
        }
        // Stores one result for all entries of the pass. They count as deleted only with kOk, so a
        // tolerated answer is visible in the list though the operation as a whole succeeds.
        rc = ConvertListError(mp_entryIdList->SetResultInfo(pass, answer == hdavc::kOk, groupDeleted));
        if (rc != hdavc::kOk) break;
        consumed += pass;
        // Hands on the library's answer for this pass, where the other walks give 0, so a listener
        // can see tolerated failures as they happen.
        UpdateProgress(answer, 0x3000, consumed, n);
    }
    if (rc == kSomeLeft || rc == kNotUpdatable) rc = hdavc::kOk;
    return plain_end("ExecDeleteChapter", rc);
}

UInt32 hdAvcIfo_Sequence::EndDeleteChapter(UInt32 result) {
    UInt32 lines[3] = {1699, 1708, 1717};
    return EndChapterSteps("EndDeleteChapter", result, lines, [this] { return mp_lib->EndDeleteChapter(); });
}

UInt32 hdAvcIfo_Sequence::BeginProtectChapter() {
    plain_start("BeginProtectChapter");
    UInt32 source = 0;
    UInt32 rc = BeginChapterSteps(EntryIdList::OPERATION_PROTECT, 1838, 1845, 0, &source, nullptr);
    if (rc == hdavc::kOk) rc = mp_lib->BeginProtectChapter(source);
    return plain_end("BeginProtectChapter", rc);
}

// Sets or clears the protection of the listed chapters, as the protect value is passed on
// unchanged. No results are recorded in the list, so the return code and the progress reports are
// what a caller gets.
UInt32 hdAvcIfo_Sequence::ExecProtectChapter(UInt8 protect) {
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    dbg.PutStrLn("[IFO|Com]Start ExecProtectChapter ");
    const UInt32 n = mp_entryIdList != nullptr ? mp_entryIdList->GetEntryIdNum() : 0;
    UInt32 rc = hdavc::kOk;
    for (UInt32 i = 0; i < n; ++i) {
        if (mb_cancel != 0) {
            dbg.PutStrLn("[IFO|Com]CANCELED");
            rc = hdavc::kCancelled;
            break;
        }
        pub_EntryId::EntryId entry{};
        // Reads by index and not through GetNextEntryInfo, which fits a walk that stores no result
        // for an entry.
        rc = mp_entryIdList->GetEntryId(i, &entry);
        if (rc != 0) {
            rc = plain_logged(1905, ConvertListError(rc));
            break;
        }
        rc = mp_lib->ExecProtectChapter(ConvertGroupId(entry.groupId), entry.contentId, protect);
        // A chapter that is missing or cannot be updated must not keep the rest of the list from
        // being handled, so both answers count as success here.
        if (rc == kNotFoundTolerated || rc == kNotUpdatable) rc = hdavc::kOk;
        if (rc != hdavc::kOk) {
            plain_logged(1924, rc);
            break;
        }
        // Also reached for tolerated entries, so the count still arrives at n when the walk runs
        // to its end.
        UpdateProgress(0, 0x3003, i + 1, n);
    }
    dbg.PutStr("[IFO|Com]End ExecProtectChapter errcode = ");
    dbg.PutHexLn(8, rc);
    return rc;
}
