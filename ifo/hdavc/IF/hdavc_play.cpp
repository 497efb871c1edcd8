/*
 * Turns a category, title and chapter into an entry point of a clip, and from it builds the
 * stream, timing, effect and file-range records a player needs. The thumbnail and face searches
 * put one entry into m_entry, which GetEntryReadInfo hands out once. Playback first stores a
 * request with the Set methods, then OpenPBFile resolves it into m_resumeInfo and opens the
 * stream. MakePresentationInfo describes the current entry and ends by stepping m_resumeInfo on,
 * so a GetReadInfo for the same entry has to come before it. Both paths share playlist slot
 * kWorkSlot and one stream handle, so starting one disturbs the other.
 */
#include "ifo/hdavc/IF/hdavc_play.h"

#include <algorithm>
#include <cstring>

#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_common.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/CMN/hdavc_param.h"
#include "ifo/hdavc/DB/hdavc_clpi.h"
#include "ifo/hdavc/DB/hdavc_clpi_maker_priv.h"
#include "ifo/hdavc/DB/hdavc_cpi.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"
#include "ifo/hdavc/DB/hdavc_effect_info.h"
#include "ifo/hdavc/DB/hdavc_index.h"
#include "ifo/hdavc/DB/hdavc_index_maker_priv.h"
#include "ifo/hdavc/DB/hdavc_mpls.h"
#include "ifo/hdavc/hdavc_types.h"

namespace {

constexpr const char* kPlaySource = "./IF/hdAvcIfo_Play";
// Entry positions are counted in source packets, and multiplying by this gives the byte offset in
// the stream file: packet 1000 starts at byte 192000.
constexpr UInt32 kPacketBytes = 192;
constexpr UInt32 kWorkSlot = 0;  // the playlist slot the chapter's title is read into
// The answer of AdvanceResumePositionByEpOffset when a step leaves the position where it was, so a
// caller can tell the end of the material from a database error.
constexpr UInt32 kNoFurtherEp = 0xa0810006;

// The reader's coding types of the clip's stream coding types.
UInt32 VideoTypeOf(UInt8 codingType) { return codingType == 0x02 ? 1 : codingType == 0x01 ? 0 : 3; }
// Serves the single-entry path; playback uses the mapping in MakeAudioInfo instead. Coding type
// 0x80 gives 1 and every other type gives 0.
UInt32 AudioTypeOf(UInt8 codingType) { return codingType == 0x80 ? 1 : 0; }

}  // namespace

// Resolves the chapter through the index to a title entry and a mark, takes the playlist name from
// that entry and loads the playlist into the work slot. Each step runs only while the ones before
// succeeded, so the first failure is the answer. On success the slot holds the chapter's title and
// *mark is its entry mark, which the callers below depend on.
UInt32 hdAvcIfo_Play::LoadChapter(UInt32 category, UInt32 title, UInt32 chapter, UInt32* mark) {
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kPlaySource, hdavc::kNotPossible);
    UInt16 index = 0;
    UInt32 rc = HDAVC_DB_LOGGED(kPlaySource, mp_tools->ResolveChapter(category, title, chapter, &index, mark));
    char name[6] = {};
    UInt8 type = 0;
    hdAvcIfo_IndexExtData& ext = *mp_db->GetIndex()->GetExtData();
    if (rc == 0) rc = HDAVC_DB_LOGGED(kPlaySource, ext.GetTable()->GetTitleEntry(index, name, &type));
    if (rc == 0) rc = HDAVC_DB_LOGGED(kPlaySource, mp_tools->LoadPlayList(kWorkSlot, name));
    if (rc == 0) rc = HDAVC_DB_LOGGED(kPlaySource, mp_db->CheckPlayListStatus(kWorkSlot));
    // Mark numbers count from zero, so the count itself is already out of range: with 5 entry
    // marks, 4 is accepted and 5 gives kNoEntry. This catches an index that promises more chapters
    // than the loaded playlist has.
    if (rc == 0 && *mark >= mp_db->GetPlayList(kWorkSlot)->GetMarks()->GetEntryMarkCount())
        rc = HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kNoEntry);
    return rc;
}

// Needs the chapter's playlist in the work slot. It binds the item's clip, finds the entry for the
// time, collects sizes and stream identifiers in a local record, and copies that to m_entry at the
// very end. The play item number also serves as the clip-info slot, here and throughout the class.
UInt32 hdAvcIfo_Play::TakeEntry(UInt32 item, UInt32 time) {
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(kWorkSlot);
    char name[6] = {};
    UInt32 rc = HDAVC_DB_LOGGED(kPlaySource, pl.GetClipName(item, name));
    if (rc == 0) rc = HDAVC_DB_LOGGED(kPlaySource, mp_db->SetClipInfo(item, name));
    if (rc != 0) return rc;
    hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(item);
    hdAvcIfo_CPI& cpi = *clip.GetCpiObject();
    UInt32 coarse = 0, fine = 0;
    if ((rc = HDAVC_DB_LOGGED(kPlaySource, cpi.GetEpNum(0, &coarse, &fine))) != 0) return rc;
    // Besides having nothing to return, an empty table would break the search below, which treats
    // entry 0 as existing.
    if (fine == 0) return HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kNoEntry);
    auto entryAt = [&cpi](UInt32 n, EpEntryInfo* info) {
        const UInt32 r = cpi.GetEntryInfo(n, info);
        return r == hdAvcIfo_CPI::kIEndZero || r == hdAvcIfo_CPI::kIEndBeyond ? 0 : r;
    };
    // The entry times rise: the last at or before the time, the first when all lie after it.
    UInt32 low = 0, high = fine;
    // Binary search. Low is an entry at or before the time, or entry 0; high is one after it, or
    // the count. With entry times 100, 200, 300, 400 and time 250, the middle is 2 (300, so high
    // becomes 2), then 1 (200, so low becomes 1), and the loop stops with entry 1.
    while (high - low > 1) {
        const UInt32 middle = low + (high - low) / 2;
        EpEntryInfo info{};
        if ((rc = HDAVC_DB_LOGGED(kPlaySource, entryAt(middle, &info))) != 0) return rc;
        (info.time <= time ? low : high) = middle;
    }
    EpEntryInfo info{};
    if ((rc = HDAVC_DB_LOGGED(kPlaySource, entryAt(low, &info))) != 0) return rc;
    // An entry reaches to the start of the following one. The last entry has none, so it runs to
    // the end of the clip, and this default stays in place.
    UInt32 next = clip.GetNumberOfSourcePackets();
    if (low + 1 < fine && (rc = HDAVC_DB_LOGGED(kPlaySource, cpi.GetEntrySpn(low + 1, &next))) != 0) return rc;
    // The packet count is an unsigned difference, so an end at or before the start would wrap to a
    // huge size. Such a table is refused.
    if (next <= info.spn) return HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kBadEntry);
    Entry e{};
    std::memcpy(e.clipName, name, 5);
    e.spn = info.spn;
    e.packets = next - info.spn;
    e.iEndBytes = info.iEndBytes;
    UInt32 pmt = hdAvcIfo_ProgramInfo::kDefaultPmtPid, streams = 0;
    // A missing program summary is not fatal: the default PMT PID stands in. The video stream
    // below is different, since an entry without it is refused.
    if (clip.GetProgramInfo()->GetProgramSummary(&pmt, &streams) != 0) pmt = hdAvcIfo_ProgramInfo::kDefaultPmtPid;
    e.pmtPid = static_cast<UInt16>(pmt);
    ProgramStream video{}, audio{};
    if ((rc = HDAVC_DB_LOGGED(kPlaySource, clip.GetProgramInfo()->GetVideoStream(0, &video))) != 0) return rc;
    e.videoPid = video.pid;
    e.videoType = VideoTypeOf(video.codingType);
    // Audio is optional. A clip with no audio stream, or with one that cannot be read, still
    // yields an entry, and the audio fields keep their initial values.
    if (clip.GetProgramInfo()->GetAudioCount() > 0 && clip.GetProgramInfo()->GetAudioStream(0, &audio) == 0) {
        e.audioPid = audio.pid;
        e.audioType = AudioTypeOf(audio.codingType);
    }
    // The fallback is one frame at 29.97 frames per second in 90 kHz ticks: 90000 * 1001 / 30000 =
    // 3003.
    if (hdAvcIfo_DBTools::GetFrameDuration(video.frameRate, &e.frameDuration) != 0) e.frameDuration = 3003;
    // The open is the last step that can fail. Whatever is refused above leaves no newly opened
    // stream behind, and after it the entry is stored at once and marked as not yet handed out.
    if ((rc = OpenStream(name, &e.handle)) != 0) return rc;
    m_entry = e;
    m_entryFound = true;
    m_entryGiven = false;
    return 0;
}

// Finds the picture at a time offset into a chapter. The earlier entry is dropped before anything
// else, so after a failure GetEntryReadInfo reports no entry rather than the old picture. The
// offset comes in 90 kHz ticks, while playlist times are 45 kHz.
UInt32 hdAvcIfo_Play::FindThumbnailEntry(UInt32 category, UInt32 title, UInt32 chapter, UInt64 startTimeOffset) {
    ClearEntry();
    UInt32 mark = 0;
    UInt32 rc = LoadChapter(category, title, chapter, &mark);
    PlayItemPosition begin{}, end{};
    if (rc == 0) rc = HDAVC_DB_LOGGED(kPlaySource, mp_tools->GetChapterBounds(kWorkSlot, mark, &begin, &end));
    if (rc != 0) return rc;
    // The offset (45 kHz from here) walks the chapter's items from its start and stops at
    // its end.
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(kWorkSlot);
    UInt64 left = startTimeOffset / 2;
    UInt32 item = begin.item, time = begin.time;
    // Each round uses up the part of the chapter that lies in one item. Suppose the chapter starts
    // at time 1000 of an item that ends at 5000, and 6000 ticks are left. The room is 4000, so
    // 2000 ticks go on to the next item, and if that begins at 2000 the search time becomes 4000.
    for (;;) {
        UInt32 in = 0, out = 0;
        if ((rc = HDAVC_DB_LOGGED(kPlaySource, pl.GetPlayItemTimes(item, &in, &out))) != 0) return rc;
        const UInt32 stop = item == end.item ? end.time : out;
        // The end may lie at or before the start time. The room is then zero instead of a wrapped
        // unsigned difference, and the walk moves on.
        const UInt32 room = stop > time ? stop - time : 0;
        if (left < room) {
            time += static_cast<UInt32>(left);
            break;
        }
        UInt32 nextIn = 0;
        // This call overwrites out with the next item's value. That does no harm, because stop was
        // already derived from the current one.
        if (item < end.item && (rc = HDAVC_DB_LOGGED(kPlaySource, pl.GetPlayItemTimes(item + 1, &nextIn, &out))) != 0)
            return rc;
        // The chapter's last picture: the next item is past its end, or starts where it ends.
        if (item >= end.item || (item + 1 == end.item && end.time <= nextIn)) {
            // An offset past the end of the chapter falls back to its last tick, one before the
            // stop, so TakeEntry picks the last entry of this chapter and not the first of the
            // next. With no room the time stays at the start of this part.
            if (room > 0) time = stop - 1;
            break;
        }
        left -= room;
        ++item;
        time = nextIn;
    }
    return TakeEntry(item, time);
}

// Face numbers count from 1, so zero is refused. The mark and face number are turned into an index
// into the clip's face table and the play item that clip belongs to. The optional record may be
// left out: FindFaceEntry passes null for it.
UInt32 hdAvcIfo_Play::FindFace(UInt32 category, UInt32 title, UInt32 chapter, UInt32 face, UInt32* item,
                               FaceEntryBasic* basic, FaceEntryOptional* optional) {
    if (face == 0) return HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kBadArgument);
    UInt32 mark = 0, index = 0;
    UInt32 rc = LoadChapter(category, title, chapter, &mark);
    if (rc == 0) rc = HDAVC_DB_LOGGED(kPlaySource, mp_tools->GetFaceEntryIndex(mark, face, &index, item));
    if (rc == 0) {
        const hdAvcIfo_ClpiMakerPriv& maker = *mp_db->GetClipInfo(*item)->GetExtData()->GetMakerPriv();
        rc = HDAVC_DB_LOGGED(kPlaySource, maker.GetFaceEntries(index, 1, basic, optional));
    }
    return rc;
}

// A face carries its own presentation time, so once it is found the rest is the same entry search
// as for a thumbnail, with that time in place of a walked offset.
UInt32 hdAvcIfo_Play::FindFaceEntry(UInt32 category, UInt32 title, UInt32 chapter, UInt32 face) {
    ClearEntry();
    UInt32 item = 0;
    FaceEntryBasic basic{};
    UInt32 rc = FindFace(category, title, chapter, face, &item, &basic, nullptr);
    return rc != 0 ? rc : TakeEntry(item, basic.pts);
}

// Reads the picture size from the index's maker data alone. No playlist or clip is loaded, so the
// work slot and any current position stay as they are.
UInt32 hdAvcIfo_Play::GetChapterResolution(UInt32 category, UInt32 title, UInt32 chapter, UInt16* width,
                                           UInt16* height) {
    if (width == nullptr || height == nullptr) return hdavc::kBadArgument;
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kPlaySource, hdavc::kNotPossible);
    UInt16 index = 0;
    UInt32 mark = 0;
    IndexVideoAttr attr{};
    UInt32 rc = HDAVC_DB_LOGGED(kPlaySource, mp_tools->ResolveChapter(category, title, chapter, &index, &mark));
    const hdAvcIfo_IndexMakerPriv& maker = *mp_db->GetIndex()->GetExtData()->GetMakerPriv();
    if (rc == 0) rc = HDAVC_DB_LOGGED(kPlaySource, maker.GetVideoAttr(index, &attr));
    if (rc != 0) return rc;
    // Size codes 1-4: 1920, 1440, 1280 and 720 wide; the video format gives the lines.
    static const UInt16 kWidths[] = {0, 1920, 1440, 1280, 720};
    // Indexed by video format, as kWidths is by size code. Size code 2 with format 4 gives 1440 by
    // 1080. Entry 0 of both tables is zero and stands for no known size.
    static const UInt16 kLines[] = {0, 480, 576, 480, 1080, 720, 1080};
    const UInt16 w = attr.sizeCode < 5 ? kWidths[attr.sizeCode] : 0;
    const UInt16 h = attr.videoFormat < 7 ? kLines[attr.videoFormat] : 0;
    // A code outside its table was turned into zero above, so one test covers both unknown and
    // out-of-range codes. The outputs are written only after it, and a refusal leaves the caller's
    // variables alone.
    if (w == 0 || h == 0) return HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kBadEntry);
    *width = w;
    *height = h;
    return 0;
}

// Hands back the current handle if a stream is open already, without comparing names. Callers
// therefore have to close the previous stream first, as both searches do through ClearEntry. The
// open flag and handle are the same fields OpenPBStream uses.
UInt32 hdAvcIfo_Play::OpenStream(const char* clipName, UInt32* handle) {
    if (m_streamFileOpen != 0) {
        *handle = m_streamHandle;
        return 0;
    }
    hdAvcIfo_File& file = *mp_holder->mp_file;
    char streamName[16] = {};
    // Clip names are five characters. The rest of the buffer is zero, which terminates the name
    // and leaves room for the extension appended next.
    std::memcpy(streamName, clipName, 5);
    file.AppendStreamExt(streamName);
    // The stream is opened by its bare file name, so the working directory must be the stream
    // directory by then.
    UInt32 rc = HDAVC_DB_LOGGED(kPlaySource, file.ChdirWithChk(file.GetStreamPath()));
    if (rc == 0) rc = HDAVC_DB_LOGGED(kPlaySource, file.OpenStreamFile(streamName, 0, &m_streamHandle));
    if (rc != 0) return rc;
    m_streamFileOpen = 1;
    *handle = m_streamHandle;
    return 0;
}

// Closes whichever stream is open, including one opened for playback, because the two paths share
// the handle. The contents of m_entry stay; the two flags decide whether they count.
void hdAvcIfo_Play::ClearEntry() {
    if (m_streamFileOpen != 0) mp_holder->mp_file->CloseStreamFile(m_streamHandle);
    m_streamFileOpen = 0;
    m_entryFound = m_entryGiven = false;
}

// Hands out the entry left by the last successful search, once. A second call gets kNoEntry until
// another search succeeds, because m_entryGiven is set at the end.
UInt32 hdAvcIfo_Play::GetEntryReadInfo(hdAvcIfo_ReadInfo* info) {
    if (info == nullptr) return hdavc::kBadArgument;
    if (!m_entryFound || m_entryGiven) return hdavc::kNoEntry;
    const Entry& e = m_entry;
    std::memset(info, 0, sizeof *info);
    char name[16] = {};
    std::memcpy(name, e.clipName, 5);
    mp_holder->mp_file->AppendStreamExt(name);
    std::memcpy(info->fileName, name, std::min(std::strlen(name), sizeof info->fileName));
    std::memcpy(info->dirName, "STREAM", 6);
    info->fileHandle = e.handle;
    // The product is formed in 64 bits since a long stream passes 4 GB. Packet 30000000 lies at
    // byte 5760000000, stored as 1465032704 in the low word at index 0 and 1 in the high word at
    // index 1.
    const UInt64 address = UInt64{e.spn} * kPacketBytes;
    info->epAddress[0] = static_cast<UInt32>(address);
    info->epAddress[1] = static_cast<UInt32>(address >> 32);
    info->sizeOfFullFrame = e.packets * kPacketBytes;
    info->sizeOfOnlyI = e.iEndBytes != 0 ? std::min(e.iEndBytes, info->sizeOfFullFrame) : info->sizeOfFullFrame;
    info->pmtPid = e.pmtPid;
    info->videoPid = e.videoPid;
    info->audioPid = e.audioPid;
    // The values go into the start of the video and audio areas and to byte 12 of the time area.
    // Everything around them keeps the zeros written at the top of the method.
    std::memcpy(info->video, &e.videoType, 4);
    std::memcpy(info->audio, &e.audioType, 4);
    std::memcpy(info->ptm + 12, &e.frameDuration, 4);
    m_entryGiven = true;
    return 0;
}

// ---- attributes and the resume record ----

void hdAvcIfo_Play::PrintResumeInfo(const hdAvcIfo_ResumeInfo& r) {
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    static const char* const kCategories[] = {"REAL", "VIRTUAL", "HIGHLIGHT"};
    dbg.PutStr("  category    : ");
    dbg.PutStrLn(r.category < 3 ? kCategories[r.category] : "UNKNOWN");
    dbg.PutStr("  playlistID  : ");
    dbg.PutDecLn(r.playListId);
    dbg.PutStr("  playitemID  : ");
    // 0xffff marks an item not yet known, as MakeResumeInfo leaves it. In the title number below,
    // the same value means the whole title set.
    if (r.playItemId == 0xffff) dbg.PutStrLn("UNKNOWN");
    else dbg.PutDecLn(r.playItemId);
    dbg.PutStr("  markID      : ");
    dbg.PutDecLn(r.markId);
    dbg.PutStr("  titleNo     : ");
    if (r.titleNo == 0xffff) dbg.PutStrLn("TITLE SET");
    else dbg.PutDecLn(r.titleNo);
    dbg.PutStr("  chapterNo   : ");
    dbg.PutDecLn(r.chapterNo);
    dbg.PutStr("  epIndex     : ");
    // The two chapter markers are compared before the sign test, so they are named and not printed
    // as numbers.
    if (r.epIndex == kChapterTop) dbg.PutStrLn("CHAPTER TOP");
    else if (r.epIndex == kChapterEnd) dbg.PutStrLn("CHAPTER END");
    else if (r.epIndex < 0) {
        dbg.PutStr("-");
        // Widening to 64 bits before the negation keeps the most negative 32-bit value from
        // overflowing.
        dbg.PutDecLn(static_cast<UInt32>(-static_cast<Int64>(r.epIndex)));
    } else dbg.PutDecLn(static_cast<UInt32>(r.epIndex));
    dbg.PutStr("  ptsEPStart  : ");
    if (r.ptsEpStart == 0xffffffff) dbg.PutStrLn("UNKNOWN");
    else dbg.PutHexLn(8, r.ptsEpStart);
}

// Builds a position that is still symbolic: playlist and mark are known, the entry is just chapter
// top or chapter end, and the play item is unknown. SeekResumePosition turns it into a real item
// and entry after the playlist is loaded. The result is copied out only when every check has
// passed.
UInt32 hdAvcIfo_Play::MakeResumeInfo(UInt32 category, UInt32 title, UInt32 chapter, Int32 startPoint,
                                     hdAvcIfo_ResumeInfo* out) {
    if (out == nullptr || category > 2 || chapter == 0) return HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kBadArgument);
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kPlaySource, hdavc::kNotPossible);
    hdAvcIfo_ResumeInfo r{};
    r.category = category;
    UInt16 index = 0;
    // Chapters count from 1 and marks from 0, so chapter 3 is mark 2. This holds for a title found
    // by key or type; for the other titles ResolveChapter supplies the mark.
    UInt32 mark = chapter - 1;
    UInt32 rc = 0;
    // Real titles, and whole title sets (title 0xffff), take the other branch. There a chapter
    // number has to be resolved to both a playlist and a mark within it.
    if (category != 0 && title != 0xffff) {
        // A virtual title by its maker key, a highlight title by its type.
        index = category == 1 ? mp_tools->GetTitleNoByMakerKey(title) : mp_tools->GetTitleNoByType(title);
        if (index == 0xffff) return HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kBadArgument);
    } else {
        rc = HDAVC_DB_LOGGED(kPlaySource, mp_tools->ResolveChapter(category, title, chapter, &index, &mark));
        if (rc != 0) return rc;
    }
    r.playListId = index;
    r.markId = static_cast<UInt16>(mark);
    r.titleNo = static_cast<UInt16>(title);
    r.chapterNo = static_cast<UInt16>(chapter);
    // Only -1 asks for the chapter's end. Any other start point gives the chapter top, and a
    // positive one travels separately as the offset of the request.
    r.epIndex = startPoint == -1 ? kChapterEnd : kChapterTop;
    // Unknown time, zero in time and the highest out time are starting values. PrepareBoundaryInfo
    // and SeekResumePosition replace them once the entry is known.
    r.ptsEpStart = 0xffffffff;
    r.inTime = 0;
    r.outTime = 0xffffffff;
    r.playItemId = 0xffff;
    hdAvcIfo_Mon::Dbg().PutStrLn("***** Make Resume Info *****");
    PrintResumeInfo(r);
    *out = r;
    return 0;
}

// Tells whether a category has reached its limit. Real titles are judged by the sum of the title
// entry counts against the clip maximum. The other two are judged by the mark count of the title
// with maker key 1 or type 1; without such a title the answer is no.
bool hdAvcIfo_Play::IsPlayListMarkFull(UInt32 category) {
    if (!mp_db->HasIndex()) return false;
    hdAvcIfo_IndexExtData& ext = *mp_db->GetIndex()->GetExtData();
    if (category == 0) return ext.SumTitleEntryCounts() >= hdAvcIfo_Param::GetMaxClipNum();
    if (category != 1 && category != 2) return false;
    const UInt16 first = category == 1 ? mp_tools->GetTitleNoByMakerKey(1) : mp_tools->GetTitleNoByType(1);
    if (first == 0xffff) return false;
    UInt32 items = 0, marks = 0, size = 0, highlight = 0;
    UInt64 duration = 0;
    // If the counts cannot be read, the category is reported as full, so an unreadable entry does
    // not look like free room. Otherwise 999 marks or more are full.
    if (ext.GetMakerPriv()->GetEntryInfo(first, &items, &marks, &duration, &size, &highlight) != 0) return true;
    return marks > 998;
}

// The common store behind all the Set methods. Arguments are checked before the first field
// changes, so a refused request leaves the earlier one in force. How the offset is read depends on
// the type: a face number, a 45 kHz time or a number of entry steps, as SeekResumePosition
// decides.
UInt32 hdAvcIfo_Play::SetRsmAttribute(UInt32 pbType, UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp,
                                      const hdAvcIfo_ResumeInfo* resume, UInt32 offset) {
    if (resume == nullptr) return HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kBadArgument);
    // A thumbnail is one I picture.
    if (pbType == kThumbnail && (skipFrame != 1 || codingType != 1))
        return HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kBadArgument);
    m_pbType = pbType;
    m_codingType = codingType;
    m_noSkipEp = noSkipEp;
    m_skipFrame = skipFrame;
    m_resumeInfo = *resume;
    m_offset = offset;
    m_playListMarkFull = IsPlayListMarkFull(resume->category) ? 1 : 0;
    // A highlight's later chapters begin without the start effect.
    m_cancelStartEffect = resume->category == 2 && resume->chapterNo > 1 ? 1 : 0;
    // Playback starts with a non-seamless connection, which MakePTMInfo reports as a buffer
    // discontinuity. The end point is cleared as well, so a plain resume plays without one.
    m_connection = 1;
    m_endPointValid = 0;
    m_attributeSet = true;
    return 0;
}

// Plays from a start chapter, with an optional end chapter. Both positions are made before
// anything is stored, so a bad end point does not leave half a request behind. A start point of 3
// becomes chapter top with offset 3, which for playback that counts entries means three steps in
// playing direction.
UInt32 hdAvcIfo_Play::SetPBAttribute(UInt32 pbType, UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp,
                                     UInt32 category, UInt32 startTitle, UInt32 startChapter, Int32 startPoint,
                                     UInt32 endPointValid, UInt32 endTitle, UInt32 endChapter, Int32 endPoint) {
    // Only the lowest byte decides, so 0x100 counts as no end point.
    const bool valid = (endPointValid & 0xff) != 0;
    // An end point can only be the end of a chapter, written as -1. Thumbnails have their own
    // setter, which fills in the fixed values SetRsmAttribute insists on.
    if (pbType == kThumbnail || (valid && endPoint != -1)) return HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kBadArgument);
    hdAvcIfo_ResumeInfo start{}, end{};
    UInt32 rc = MakeResumeInfo(category, startTitle, startChapter, startPoint, &start);
    if (rc == 0 && valid) rc = MakeResumeInfo(category, endTitle, endChapter, -1, &end);
    if (rc == 0)
        rc = SetRsmAttribute(pbType, codingType, skipFrame, noSkipEp, &start,
                             startPoint > 0 ? static_cast<UInt32>(startPoint) : 0);
    if (rc != 0) return rc;
    // After the common store, which clears it.
    m_endPoint = valid ? end : hdAvcIfo_ResumeInfo{};
    m_endPointValid = valid ? 1 : 0;
    return 0;
}

// The offset arrives in 90 kHz ticks and is halved to the 45 kHz of the playlist times: 180000
// becomes 90000, two seconds. It is applied later, by AdvanceResumePositionByTimeOffset.
UInt32 hdAvcIfo_Play::SetTimeOffsetPBAttribute(UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp, UInt32 category,
                                               UInt32 title, UInt32 chapter, UInt64 startTimeOffset) {
    hdAvcIfo_ResumeInfo start{};
    UInt32 rc = MakeResumeInfo(category, title, chapter, 0, &start);
    if (rc == 0)
        rc = SetRsmAttribute(kTimeOffset, codingType, skipFrame, noSkipEp, &start,
                             static_cast<UInt32>(startTimeOffset >> 1));
    return rc;
}

// Coding type 1 and skip 1 are the values SetRsmAttribute requires for a thumbnail. The third 1
// switches off skipping over entries, so NextEpLoop stops after one step.
UInt32 hdAvcIfo_Play::SetThumbnailPBAttribute(UInt32 category, UInt32 title, UInt32 chapter, UInt64 startTimeOffset) {
    hdAvcIfo_ResumeInfo start{};
    UInt32 rc = MakeResumeInfo(category, title, chapter, 0, &start);
    if (rc == 0) rc = SetRsmAttribute(kThumbnail, 1, 1, 1, &start, static_cast<UInt32>(startTimeOffset >> 1));
    return rc;
}

// The face number travels in the offset field. Zero has to be refused here, because
// SeekResumePosition takes a zero offset to mean that there is nothing to search for.
UInt32 hdAvcIfo_Play::SetFacePBAttribute(UInt32 category, UInt32 title, UInt32 chapter, UInt32 face) {
    if (face == 0) return HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kBadArgument);
    hdAvcIfo_ResumeInfo start{};
    UInt32 rc = MakeResumeInfo(category, title, chapter, 0, &start);
    if (rc == 0) rc = SetRsmAttribute(kFaceThumbnail, 1, 1, 1, &start, face);
    return rc;
}

// Gives the position as it stands now. After MakePresentationInfo that is already the entry
// stepped to, not the one just described.
UInt32 hdAvcIfo_Play::GetResumeInfo(hdAvcIfo_ResumeInfo* out) const {
    if (out == nullptr) return HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kBadArgument);
    *out = m_resumeInfo;
    return 0;
}

// Writes the whole playback state to the error monitor and changes nothing. It reads the stored
// records as they are, so values can date from an earlier entry if the Make methods have not run
// since.
void hdAvcIfo_Play::DumpPlaybackAttribute() const {
    MonCtrl& err = hdAvcIfo_Mon::Err();
    static const char* const kKinds[] = {"SINGLE", "CONTINUOUS", "UNKNOWN", "THUMBNAIL", "FACETHUM"};
    auto hexLine = [&err](const char* label, UInt32 value) {
        err.PutStr(label);
        err.PutHexLn(8, value);
    };
    auto decLine = [&err](const char* label, UInt32 value) {
        err.PutStr(label);
        err.PutDecLn(value);
    };
    err.PutStrLn("<Playback Attribute>");
    err.PutStr("  m_pbType      : ");
    err.PutStrLn(m_pbType < 5 ? kKinds[m_pbType] : "UNKNOWN");
    err.PutStr("  m_codingType  : ");
    err.PutStrLn(m_codingType != 0 ? "ONLY I" : "FULL FRAME");
    err.PutStr("  m_skipFrame   : ");
    if (m_skipFrame < 0) err.PutStr("-");
    err.PutDecLn(static_cast<UInt32>(m_skipFrame < 0 ? -static_cast<Int64>(m_skipFrame) : m_skipFrame));
    decLine("  m_offset      : ", m_offset);
    decLine("  m_connection  : ", m_connection);
    err.PutStrLn("  resumeInfo");
    const hdAvcIfo_ResumeInfo& r = m_resumeInfo;
    decLine("   + category   : ", r.category);
    decLine("   + playlistID : ", r.playListId);
    decLine("   + playitemID : ", r.playItemId);
    decLine("   + markID     : ", r.markId);
    decLine("   + titleNo    : ", r.titleNo);
    decLine("   + chapterNo  : ", r.chapterNo);
    hexLine("   + epIndex    : ", static_cast<UInt32>(r.epIndex));
    hexLine("   + ptsEPStart : ", r.ptsEpStart);
    hexLine("   + inTime     : ", r.inTime);
    hexLine("   + outTime    : ", r.outTime);
    err.PutStr("  streamFile    : ");
    err.PutStr(m_streamFileOpen != 0 ? "OPEN " : "CLOSE ");
    err.PutHex(8, m_streamHandle);
    err.PutStr(" ");
    // The playback file's stream, else the clip of an entry taken alone.
    err.PutStrLn(m_pbStreamName[0] != 0 ? m_pbStreamName : m_entryFound ? m_entry.clipName : "");
    err.PutStrLn("  duration[90kHz]");
    // The durations are 64 bits wide and only the low 32 are printed. At 90 kHz the printed value
    // starts over after about 13 hours.
    hexLine("   + ChapterTop  : ", static_cast<UInt32>(m_durChapterTop));
    hexLine("   + ChapterEnd  : ", static_cast<UInt32>(m_durChapterEnd));
    hexLine("   + PlayItemTop : ", static_cast<UInt32>(m_durPlayItemTop));
    err.PutStr("  end point     : ");
    err.PutStrLn(m_endPointValid != 0 ? "VALID" : "NONE");
    if (m_endPointValid != 0) {
        decLine("   + titleNo    : ", m_endPoint.titleNo);
        decLine("   + chapterNo  : ", m_endPoint.chapterNo);
    }
    err.PutStr("  mark full     : ");
    err.PutStrLn(m_playListMarkFull != 0 ? "YES" : "NO");
    err.PutStrLn("<Stream Info>");
    hexLine("  pmtPID      : ", m_streamInfo.pmtPid);
    hexLine("  videoPID    : ", m_streamInfo.videoPid);
    hexLine("  audioPID    : ", m_streamInfo.audioPid);
    err.PutStrLn("<Video Info>");
    decLine("  video type  : ", m_videoInfo.videoType);
    decLine("  frame rate  : ", m_videoInfo.frameRate);
    decLine("  resolutionH : ", m_videoInfo.resolutionH);
    decLine("  resolutionV : ", m_videoInfo.resolutionV);
    decLine("  progressive : ", m_videoInfo.progressive);
    decLine("  aspect      : ", m_videoInfo.aspect);
    decLine("  line21      : ", m_videoInfo.line21);
    err.PutStrLn("<Audio Info>");
    decLine("  audio type  : ", m_audioInfo.audioType);
    decLine("  channel     : ", m_audioInfo.channels);
    err.PutStrLn("<EP Info>");
    decLine("  EP position : ", m_epInfo.epPosition);
    decLine("   + playlistID : ", m_epInfo.resume.playListId);
    decLine("   + playitemID : ", m_epInfo.resume.playItemId);
    decLine("   + markID     : ", m_epInfo.resume.markId);
    hexLine("   + epIndex    : ", static_cast<UInt32>(m_epInfo.resume.epIndex));
    decLine("  protect     : ", m_epInfo.protect);
    decLine("  isPLMarkMax : ", m_epInfo.isPLMarkMax);
    decLine("  b_nextEP    : ", m_epInfo.nextEp);
    err.PutStrLn("<PTM Info>");
    hexLine("  INtime      : ", m_ptmInfo.inTime);
    hexLine("  OUTtime     : ", m_ptmInfo.outTime);
    hexLine("  I-PTS       : ", m_ptmInfo.iPts);
    decLine("  frame       : ", m_ptmInfo.frame);
    decLine("  EP          : ", m_ptmInfo.ep);
    decLine("  stc discont : ", m_ptmInfo.stcDiscontinuity);
    decLine("  buf discont : ", m_ptmInfo.bufferDiscontinuity);
    err.PutStrLn("<EffectInfo>");
    err.PutStrLn("        ON/OFF TYPE PTS(90kHz) duration(90kHz) PI");
    for (UInt32 k = 0; k < 2; ++k) {
        const EffectRecord& e = m_effect[k];
        err.PutStr(k == 0 ? "  start " : "  end   ");
        err.PutStr(e.on != 0 ? "ON " : "OFF ");
        err.PutDec(e.type);
        err.PutStr(" ");
        err.PutHex(8, static_cast<UInt32>(e.pts));
        err.PutStr(" ");
        err.PutDec(e.duration);
        err.PutStr(" ");
        err.PutDecLn(m_resumeInfo.playItemId);
    }
}

// ---- the playlist of a playback, its chapter boundaries and durations ----

UInt32 hdAvcIfo_Play::LoadPlayListForPlay(const char* name) {
    if (name == nullptr) return HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kBadArgument);
    // The journal names this playlist for the slot while the slot holds another: the set is
    // rebuilt from the journal first, and a failed rebuild is the answer.
    Backup& backup = *mp_holder->mp_backup;
    // The slot counts as holding the title only if a playlist exists there and its five-character
    // name matches. The existence test comes first because the name is read from that playlist.
    const bool held =
        mp_db->IsPlayListExist(kWorkSlot) && std::memcmp(mp_db->GetPlayList(kWorkSlot)->GetName(), name, 5) == 0;
    if (!held && std::memcmp(backup.GetPlayListFileName(kWorkSlot), name, 5) == 0) {
        const UInt32 reloaded = HDAVC_DB_LOGGED(kPlaySource, backup.FlashReload());
        if (reloaded != 0) return reloaded;
    }
    UInt32 rc = HDAVC_DB_LOGGED(kPlaySource, mp_tools->LoadPlayList(kWorkSlot, name));
    if (rc == 0) rc = HDAVC_DB_LOGGED(kPlaySource, mp_db->CheckPlayListStatus(kWorkSlot));
    // A failure to bind all clips is logged but not returned. BindItemClip binds the clip of each
    // item as it is reached, and a clip that really is needed fails there.
    if (rc == 0) HDAVC_DB_LOGGED(kPlaySource, mp_db->BindPlayListClips(kWorkSlot));
    return rc;
}

// Puts the clip of a play item into the clip slot with the item's number. It has to run before
// EpAt, EpTime or any other read of that item's clip info, which is why most position methods call
// it first.
UInt32 hdAvcIfo_Play::BindItemClip(UInt32 item) {
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(kWorkSlot);
    char name[6] = {};
    UInt32 rc = HDAVC_DB_LOGGED(kPlaySource, pl.GetClipName(item, name));
    if (rc == 0) rc = HDAVC_DB_LOGGED(kPlaySource, mp_db->SetClipInfo(item, name));
    if (rc == 0) rc = HDAVC_DB_LOGGED(kPlaySource, mp_db->CheckClipUpdatable(item));
    return rc;
}

// One clip can hold several time sequences in which the same time occurs more than once. The
// item's own sequence number is therefore fetched and passed along with the time. The clip must
// have been bound already.
UInt32 hdAvcIfo_Play::EpAt(UInt32 item, UInt32 time, UInt32* index) {
    UInt8 stc = 0;
    UInt32 rc = HDAVC_DB_LOGGED(kPlaySource, mp_db->GetPlayList(kWorkSlot)->GetRefToStcId(item, &stc));
    if (rc == 0) rc = HDAVC_DB_LOGGED(kPlaySource, mp_db->GetClipInfo(item)->SearchEntryByStcTime(stc, time, index));
    return rc;
}

// Gives the extra time an item stays on screen after its out time, in 45 kHz ticks. Still mode 1
// counts stillTime seconds, so 5 gives 225000; mode 2 counts a fixed 135000, three seconds; other
// modes add nothing.
UInt32 hdAvcIfo_Play::StillExtension(UInt32 item, UInt32* ticks) {
    PlayItemDesc desc{};
    UInt32 rc = HDAVC_DB_LOGGED(kPlaySource, mp_db->GetPlayList(kWorkSlot)->GetPlayItemGI(item, &desc));
    if (rc != 0) return rc;
    *ticks = desc.stillMode == 1 ? desc.stillTime * 45000u : desc.stillMode == 2 ? 135000u : 0u;
    // A highlight's play item also shows half its effect (90 kHz) on.
    const hdAvcIfo_EffectInfo& effects = *mp_db->GetEffectInfo();
    // The playlist's effect table is consulted just for highlights, and only when it is enabled
    // and has entries. Its time is in 90 kHz ticks, so half the effect is a quarter of the value
    // in 90 kHz terms and half of it in the sum below.
    if (m_resumeInfo.category == 2 && effects.IsEnabled() && effects.GetCount() != 0) {
        UInt32 effect = 0;
        if ((rc = HDAVC_DB_LOGGED(kPlaySource, effects.GetStillTime(item, &effect))) != 0) return rc;
        *ticks += effect / 2;
    }
    return 0;
}

UInt32 hdAvcIfo_Play::FlushFileInfo() { return HDAVC_DB_LOGGED(kPlaySource, mp_holder->mp_file->FlushFileEntry()); }

// Works out where the current entry lies in its chapter and item. It sets the playing span in
// m_resumeInfo, the entry's place (top, last, single or middle) and the protected flag. The entry
// index must be a real one, so chapter markers have to be resolved first. It must run again after
// each move, since all its results belong to one entry.
UInt32 hdAvcIfo_Play::PrepareBoundaryInfo() {
    hdAvcIfo_ResumeInfo& r = m_resumeInfo;
    const UInt32 p = r.playItemId;
    const UInt32 e = static_cast<UInt32>(r.epIndex);
    if (!mp_db->IsPlayListExist(kWorkSlot) || r.epIndex < 0)
        return HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kBadArgument);
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(kWorkSlot);
    ChapterRange chapter{};
    UInt32 in = 0, out = 0, still = 0, coarse = 0, fine = 0;
    UInt32 rc = BindItemClip(p);
    if (rc == 0) rc = HDAVC_DB_LOGGED(kPlaySource, mp_tools->GetChapterRange(r.markId, &chapter));
    if (rc == 0) rc = HDAVC_DB_LOGGED(kPlaySource, pl.GetPlayItemTimes(p, &in, &out));
    if (rc == 0) rc = HDAVC_DB_LOGGED(kPlaySource, mp_db->GetClipInfo(p)->GetEpCount(&coarse, &fine));
    if (rc == 0) rc = StillExtension(p, &still);
    if (rc != 0) return rc;
    const UInt32 pm = chapter.startItem, tm = chapter.startTime, pn = chapter.endItem, tn = chapter.endTime;
    const bool real = r.category == 0;
    // Entry times are compared on steps of 256 ticks. For 0x12345, masked gives 0x12300 and
    // beforeMasked gives 0x122ff, one tick earlier, so a search for the last entry before a
    // boundary does not return one that starts on it. A time below 256 gives zero instead of
    // wrapping.
    auto masked = [](UInt32 t) { return t & ~0xffu; };
    auto beforeMasked = [](UInt32 t) { return (t & ~0xffu) > 0 ? (t & ~0xffu) - 1 : 0; };

    // The span of the item that plays: in CONTINUOUS the whole item but for an end point.
    UInt32 inTime = in, outTime = out + still;
    if (m_pbType == kContinuous) {
        if (m_endPointValid != 0 && m_endPoint.playListId == r.playListId) {
            const bool backward = m_codingType == 1 && m_skipFrame < 1;
            UInt32 item = 0, time = 0;
            const UInt32 marks = pl.GetMarks()->GetEntryMarkCount();
            // Playing backward, the end point limits how early the item is shown: the start of the
            // end chapter becomes the in time. It matters only in the item that contains that
            // mark.
            if (backward && pl.GetEntryMarkPosition(m_endPoint.markId, &item, &time) == 0 && item == p) inTime = time;
            // Playing forward, the end chapter finishes where the next mark begins. If it is the
            // title's last chapter there is no such mark, and the item's own out time stays.
            if (!backward && m_endPoint.markId + 1u < marks &&
                pl.GetEntryMarkPosition(m_endPoint.markId + 1u, &item, &time) == 0 && item == p)
                outTime = time;
        }
    } else {
        if (p == pm) inTime = tm;
        // When the chapter ends exactly at the item's out time, the longer value with the still
        // time is kept. Replacing it would cut the still picture.
        if (p == pn && tn != out) outTime = tn;
    }

    // The protected flag is gathered from several tests below, and each of them applies to real
    // titles only. It ends up in m_protectedDivide, which MakeEPInfo folds into isPLMarkMax.
    bool top = false, end = false, prot = false;
    UInt32 f = 0, g = 0, tf = 0;
    if (p == pm) {
        EntryPointInfo info{};
        if ((rc = EpAt(p, tm, &f)) != 0) return rc;
        if ((rc = HDAVC_DB_LOGGED(kPlaySource, mp_db->GetClipInfo(p)->GetEntryPointInfo(f, &info))) != 0) return rc;
        // The time of the entry the chapter starts in is kept for two tests. When it lies before
        // the chapter's own 256-tick step, the chapter begins partway through that entry, and the
        // protected zone at its start reaches one entry further.
        tf = info.pts;
        top = e <= f;
        // A chapter that begins inside a group of pictures: its first pictures follow the entry.
        if (!top && real && (e == f + 1 || (e == f + 2 && tf < masked(tm)))) prot = true;
    } else {
        UInt32 pmIn = 0, pmOut = 0;
        if ((rc = EpAt(p, in, &g)) != 0) return rc;
        if (p == pm + 1 && (rc = HDAVC_DB_LOGGED(kPlaySource, pl.GetPlayItemTimes(pm, &pmIn, &pmOut))) != 0)
            return rc;
        // The chapter began in an earlier item. This entry can still be its top if the mark sits
        // exactly on the previous item's out time, because then nothing of the chapter lies in
        // that item.
        top = e <= g && p == pm + 1 && tm == pmOut;
    }
    if (p == pn) {
        UInt32 l = 0;
        if ((rc = EpAt(p, beforeMasked(tn), &l)) != 0) return rc;
        if (e >= l) {
            end = true;
            if (real) prot = true;
        } else if (real) {
            // In a title's last chapter the entry before the last is protected too, unless the
            // chapter starts in this same item and its first entry does not begin before the mark.
            if (chapter.last != 0) {
                if (e + 1 == l && !(p == pm && tf >= masked(tm))) prot = true;
            } else {
                UInt32 n = 0;
                if ((rc = EpAt(p, masked(tn), &n)) != 0) return rc;
                if (e + 1 == n) prot = true;
            }
        }
    } else {
        UInt32 l = 0, pnIn = 0, pnOut = 0;
        if ((rc = EpAt(p, beforeMasked(out), &l)) != 0) return rc;
        if (pn == p + 1 && (rc = HDAVC_DB_LOGGED(kPlaySource, pl.GetPlayItemTimes(pn, &pnIn, &pnOut))) != 0)
            return rc;
        // The mirror of the top test: the chapter formally ends in the next item, but right at its
        // in time, so the last entry here is the last one shown.
        end = e >= l && pn == p + 1 && tn == pnIn;
    }
    // The first and last entries of an item are protected in a real title wherever the chapter
    // boundaries are.
    if (real) {
        UInt32 first = 0, last = 0;
        if ((rc = EpAt(p, in, &first)) != 0 || (rc = EpAt(p, beforeMasked(out), &last)) != 0) return rc;
        if (e == first || e == last) prot = true;
    }
    r.inTime = inTime;
    r.outTime = outTime;
    // The two flags give four places. An entry that is both top and end is a chapter of a single
    // entry.
    m_epPosition = top ? (end ? kEpSingle : kEpTop) : (end ? kEpLast : kEpMiddle);
    m_protectedDivide = prot ? 1 : 0;

    if (GetDispEpInfo(8) != 0) {
        MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
        // Indexed by m_epPosition, so the order of the names must follow the values of the place
        // constants.
        static const char* const kPlaces[] = {"MIDDLE", "TOP", "LAST", "SINGLE"};
        auto markLine = [&dbg](const char* label, UInt32 item, UInt32 time) {
            dbg.PutStr(label);
            dbg.PutDec(item);
            dbg.PutStr(") time(");
            dbg.PutHex(8, time);
            dbg.PutStrLn(")");
        };
        auto decLine = [&dbg](const char* label, UInt32 value) {
            dbg.PutStr(label);
            dbg.PutDecLn(value);
        };
        dbg.PutStrLn("***** Prepare Boundary Info *****");
        markLine("  current mark          : item(", pm, tm);
        markLine("  next mark             : item(", pn, tn);
        decLine("  num_of_mark           : ", pl.GetMarks()->GetEntryMarkCount());
        decLine("  num_of_ep_coarse      : ", coarse);
        decLine("  num_of_ep_fine        : ", fine);
        dbg.PutStrLn("  m_resumeInfo");
        PrintResumeInfo(r);
        dbg.PutStr("  inTime      : ");
        dbg.PutHexLn(8, r.inTime);
        dbg.PutStr("  outTime     : ");
        dbg.PutHexLn(8, r.outTime);
        dbg.PutStr("  EP position           : ");
        dbg.PutStrLn(kPlaces[m_epPosition]);
        dbg.PutStr("  Protected Divide      : ");
        dbg.PutStrLn(prot ? "true" : "false");
        dbg.PutStr("  cancel Start Effect   : ");
        dbg.PutStrLn(m_cancelStartEffect != 0 ? "true" : "false");
    }
    return 0;
}

// Adds up three distances from the start of the title set: to the chapter's start, to its end and
// to the current item. Sums run in 45 kHz ticks and are stored doubled, in 90 kHz. It needs the
// playlist loaded and a known play item. Run it again after a change of chapter or item.
UInt32 hdAvcIfo_Play::CalculateDuration() {
    const hdAvcIfo_ResumeInfo& r = m_resumeInfo;
    if (!mp_db->HasIndex() || !mp_db->IsPlayListExist(kWorkSlot) || r.category > 2)
        return HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kBadArgument);
    hdAvcIfo_IndexExtData& ext = *mp_db->GetIndex()->GetExtData();
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(kWorkSlot);
    UInt64 base = 0;
    UInt32 rc = 0;
    if (r.category == 0) {
        // The real titles before this one, in the table's order.
        bool found = false;
        // Sums the durations of real titles until the one in the work slot, recognised by its
        // five-character name. Entries of another type are passed over. If the loop ends without a
        // match, the slot and the index disagree and the call is refused.
        for (UInt32 i = 0; i < ext.GetTable()->TitleCount() && !found; ++i) {
            char name[6] = {};
            UInt8 type = 0;
            UInt64 duration = 0;
            if ((rc = HDAVC_DB_LOGGED(kPlaySource, ext.GetTable()->GetTitleEntry(i, name, &type))) != 0) return rc;
            if (type != 1) continue;
            if ((rc = HDAVC_DB_LOGGED(kPlaySource, ext.GetMakerPriv()->GetEntryInfo(i, nullptr, nullptr, &duration,
                                                                                    nullptr, nullptr))) != 0)
                return rc;
            if (std::memcmp(name, pl.GetName(), 5) == 0) found = true;
            else base += duration;
        }
        if (!found) return HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kBadArgument);
    } else if ((rc = HDAVC_DB_LOGGED(kPlaySource, ext.GetMakerPriv()->GetEntryInfo(r.playListId, nullptr, nullptr,
                                                                                   nullptr, nullptr, nullptr))) != 0) {
        return rc;
    }
    ChapterRange chapter{};
    if ((rc = HDAVC_DB_LOGGED(kPlaySource, mp_tools->GetChapterRange(r.markId, &chapter))) != 0) return rc;
    const UInt32 pm = chapter.startItem, tm = chapter.startTime;
    // The last chapter ends with the title. The item number 0xffff is beyond the items, so each
    // item's full length, still time included, is added to the end sum.
    const UInt32 pn = chapter.last != 0 ? 0xffff : chapter.endItem, tn = chapter.last != 0 ? 0 : chapter.endTime;
    UInt64 top = base, end = base, itemTop = base;
    const UInt32 items = pl.GetPlayItemCount();
    const UInt32 reach = std::max({pm, pn, static_cast<UInt32>(r.playItemId)});
    for (UInt32 i = 0; i < items; ++i) {
        UInt32 in = 0, out = 0, still = 0;
        rc = HDAVC_DB_LOGGED(kPlaySource, pl.GetPlayItemTimes(i, &in, &out));
        if (rc == 0) rc = StillExtension(i, &still);
        if (rc != 0) break;
        const UInt64 length = UInt64{out} + still - in;
        // With items of 1000, 2000 and 1500 ticks starting at 0, a chapter from item 1 time 500 to
        // item 2 time 300, and item 2 current, the sums are 1500, 3300 and 3000. Stored in 90 kHz
        // they are 3000, 6600 and 6000.
        if (i < pm) top += length;
        else if (i == pm) top += tm - in;
        if (i < pn) end += length;
        else if (i == pn) end += tn - in;
        if (i < r.playItemId) itemTop += length;
        // Items beyond the furthest one needed add nothing to the sums, so they are not read. For
        // a last chapter the reach is 0xffff and the loop runs to the item count.
        if (i >= reach) break;
    }
    m_durChapterTop = top * 2;
    m_durChapterEnd = end * 2;
    m_durPlayItemTop = itemTop * 2;
    if (rc == 0 && GetDispEpInfo(6) != 0) {
        MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
        auto decLine = [&dbg](const char* label, UInt64 value) {
            dbg.PutStr(label);
            dbg.PutDecLn(static_cast<UInt32>(value));
        };
        dbg.PutStrLn("***** Calculate Duration *****");
        decLine("  resume.category       : ", r.category);
        decLine("  resume.mark_id        : ", r.markId);
        decLine("  cur_mark_playitem     : ", pm);
        decLine("  cur_time_stamp        : ", tm);
        decLine("  next_mark_playitem    : ", pn);
        decLine("  next_time_stamp       : ", tn);
        decLine("  Duration Chapter Top  : ", m_durChapterTop);
        decLine("  Duration Chapter End  : ", m_durChapterEnd);
        decLine("  Duration PlayItem Top : ", m_durPlayItemTop);
    }
    return rc;
}

// ---- the start position ----

UInt32 hdAvcIfo_Play::EpTime(UInt32 item, UInt32 ep, UInt32* time) {
    EntryPointInfo info{};
    UInt32 rc = HDAVC_DB_LOGGED(kPlaySource, mp_db->GetClipInfo(item)->GetEntryPointInfo(ep, &info));
    // On failure the caller's variable is left as it was. MakePTMInfo counts on that: its time
    // stays zero when the entry cannot be read.
    if (rc == 0) *time = info.pts;
    return rc;
}

// Moves the position to the entry a given time after the chapter's start or, with lastEp, to the
// chapter's last entry. The result is kept within the chapter and the item. Item and entry are
// stored together at the end; the caller then has to run PrepareBoundaryInfo and fetch the new
// start time.
UInt32 hdAvcIfo_Play::AdvanceResumePositionByTimeOffset(UInt32 offset, bool lastEp) {
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    auto decLine = [&dbg](const char* label, UInt32 value) {
        dbg.PutStr(label);
        dbg.PutDecLn(value);
    };
    dbg.PutStr("AdvanceResumePositionByTimeOffset(");
    dbg.PutStr("offset : ");
    dbg.PutDec(offset);
    dbg.PutStr(lastEp ? " last_ep" : " not_last_ep");
    dbg.PutStrLn(")");
    hdAvcIfo_ResumeInfo& r = m_resumeInfo;
    if (!mp_db->IsPlayListExist(kWorkSlot)) return HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kBadArgument);
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(kWorkSlot);
    ChapterRange chapter{};
    UInt32 rc = HDAVC_DB_LOGGED(kPlaySource, mp_tools->GetChapterRange(r.markId, &chapter));
    if (rc != 0) return rc;
    const UInt32 f = chapter.startItem, s = chapter.startTime, l = chapter.endItem, e = chapter.endTime;
    UInt32 item = r.playItemId, q = 0, in = 0, out = 0;
    if (lastEp) {
        item = l;
        q = e;
    } else {
        // From here q is a distance from the item's in time, not a clock time. With offset 45000,
        // chapter start 1000 and in time 200 the distance is 45800; lowered to a 256-tick step it
        // is 45568, and 999 more give 46567.
        if ((rc = HDAVC_DB_LOGGED(kPlaySource, pl.GetPlayItemTimes(item, &in, &out))) != 0) return rc;
        // From the item's in time, on a whole 256-tick step and a little into it.
        q = ((offset + s - in) & ~0xffu) + 999;
        dbg.PutStrLn("***** Search PlayItem *****");
        for (;; ++item) {
            if (pl.GetPlayItemTimes(item, &in, &out) != 0)
                return HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kSearchInconsistent);
            // In the chapter's last item the distance is turned into a clock time and capped at
            // the chapter's end. Earlier items are passed by taking their length off: 46567 in an
            // item of 30000 ticks leaves 16567 for the next.
            if (item >= l) {
                q = std::min(in + q, e);
                break;
            }
            if (q < out - in) {
                q += in;
                break;
            }
            q -= out - in;
        }
    }
    decLine("  m_resumeInfo.playitemID  : ", item);
    decLine("  start_time_offset  : ", q);
    // A chapter that ends where its last item begins ends in the item before.
    if ((rc = HDAVC_DB_LOGGED(kPlaySource, pl.GetPlayItemTimes(item, &in, &out))) != 0) return rc;
    // The end time and the last item's in time are the same here, so that item shows nothing of
    // the chapter. The step back applies only if the chapter began in an earlier item.
    if (item == l && l != f && q == e && in == e && item > 0) {
        dbg.PutStrLn("***** PlayItem Correction *****");
        --item;
        if ((rc = HDAVC_DB_LOGGED(kPlaySource, pl.GetPlayItemTimes(item, &in, &out))) != 0) return rc;
        q = out;
    }
    const UInt32 outMasked = out & ~0xffu;
    // Keeps the time below the step the out time falls in. With an out time of 0x5480, a time of
    // 0x5480 becomes 0x53ff, so the search does not settle on an entry that starts at the item's
    // end.
    if (q >= outMasked) {
        dbg.PutStrLn("***** OutTime Correction *****");
        q = outMasked > 0 ? outMasked - 1 : 0;
        decLine("  start_time_offset(outtime&mask)  : ", q);
    }
    dbg.PutStrLn("***** Search PlayStartPosition at PlayItem *****");
    UInt32 ep = 0;
    if ((rc = BindItemClip(item)) != 0 || (rc = EpAt(item, q, &ep)) != 0) return rc;
    decLine("  m_resumeInfo.epIndex  : ", ep);
    // Not into the next chapter, not before this one.
    if (item == l && chapter.last == 0) {
        UInt32 max = 0;
        if ((rc = EpAt(l, e, &max)) != 0) return rc;
        if (ep >= max) {
            dbg.PutStrLn("***** EP Correction 1*****");
            decLine("  max_epIndex  : ", max);
            ep = max > 0 ? max - 1 : 0;
        }
    }
    UInt32 min = 0;
    // The lowest entry allowed is the one at the chapter's start in its first item, and the item's
    // first entry elsewhere. This test comes after the upper limit, so in a chapter of one entry
    // the lower limit wins.
    if ((rc = EpAt(item, item == f ? s : in, &min)) != 0) return rc;
    if (min >= ep) {
        dbg.PutStrLn("***** EP Correction 2*****");
        decLine("  min_epIndex  : ", min);
        ep = min;
    }
    r.playItemId = static_cast<UInt16>(item);
    r.epIndex = static_cast<Int32>(ep);
    return 0;
}

// Moves the position to the entry that shows a face of the current chapter. Item and entry are
// stored only once the face has been found inside the chapter, so a failed search leaves the
// position alone.
UInt32 hdAvcIfo_Play::AdvanceResumePositionByFaceInfo(UInt32 face) {
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    auto decLine = [&dbg](const char* label, UInt32 value) {
        dbg.PutStr(label);
        dbg.PutDecLn(value);
    };
    dbg.PutStr("AdvanceResumePositionByFaceInfo(");
    dbg.PutStr("face_no : ");
    dbg.PutDec(face);
    dbg.PutStrLn(")");
    hdAvcIfo_ResumeInfo& r = m_resumeInfo;
    if (face == 0 || !mp_db->IsPlayListExist(kWorkSlot)) return HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kBadArgument);
    ChapterRange chapter{};
    UInt32 index = 0, item = 0, ep = 0;
    FaceEntryBasic basic{};
    UInt32 rc = HDAVC_DB_LOGGED(kPlaySource, mp_tools->GetChapterRange(r.markId, &chapter));
    if (rc == 0) rc = HDAVC_DB_LOGGED(kPlaySource, mp_tools->GetFaceEntryIndex(r.markId, face, &index, &item));
    if (rc == 0) {
        const hdAvcIfo_ClpiMakerPriv& maker = *mp_db->GetClipInfo(item)->GetExtData()->GetMakerPriv();
        rc = HDAVC_DB_LOGGED(kPlaySource, maker.GetFaceEntries(index, 1, &basic, nullptr));
    }
    if (rc != 0) return rc;
    decLine("  face_dinfo.stc_id  : ", basic.stcid);
    decLine("  face_dinfo.pts  : ", basic.pts);
    // The face record names its own time sequence, so the clip is searched directly. EpAt would
    // use the sequence of the play item instead.
    if ((rc = HDAVC_DB_LOGGED(kPlaySource, mp_db->GetClipInfo(item)->SearchEntryByStcTime(basic.stcid, basic.pts,
                                                                                           &ep))) != 0)
        return rc;
    // A face at or after the chapter's end is the next chapter's.
    if (item == chapter.endItem && basic.pts >= chapter.endTime)
        return HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kBadArgument);
    r.playItemId = static_cast<UInt16>(item);
    r.epIndex = static_cast<Int32>(ep);
    decLine("  m_resumeInfo.playitemID  : ", item);
    decLine("  m_resumeInfo.epIndex  : ", ep);
    return 0;
}

// Takes the given number of single steps in playing direction, which StepEp derives from the
// coding type and the sign of the skip. If a step changes neither entry, item nor playlist, there
// is nothing further to reach. With two entries ahead and a count of 3, the third round returns
// kNoFurtherEp and the position stays on the last entry.
UInt32 hdAvcIfo_Play::AdvanceResumePositionByEpOffset(UInt32 count) {
    hdAvcIfo_Mon::Dbg().PutStrLn("***** AdvanceResumePositionByEpOffset *****");
    hdAvcIfo_ResumeInfo& r = m_resumeInfo;
    for (UInt32 i = 0; i < count; ++i) {
        const Int32 ep = r.epIndex;
        const UInt16 item = r.playItemId, playList = r.playListId;
        if (UInt32 rc = NextEpLoop(1); rc != 0) return rc;
        if (r.epIndex == ep && r.playItemId == item && r.playListId == playList)
            return HDAVC_DB_LOGGED(kPlaySource, kNoFurtherEp);
    }
    return 0;
}

// Turns the stored request into a real item and entry, with its time span and start time. There
// are three cases: chapter top, chapter end, and a position that already names an entry, as when
// playback resumes. The title's playlist must be loaded first.
UInt32 hdAvcIfo_Play::SeekResumePosition() {
    hdAvcIfo_ResumeInfo& r = m_resumeInfo;
    if (!mp_db->IsPlayListExist(kWorkSlot)) return HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kBadArgument);
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(kWorkSlot);
    const bool fullFrame = m_codingType == 0;
    UInt32 markTime = 0;
    // Goes to the entry that contains the chapter's mark. The entry may begin earlier than the
    // mark, so the mark's own time is kept for the in time.
    auto locateTop = [&]() {
        UInt32 item = 0, ep = 0;
        UInt32 rc = HDAVC_DB_LOGGED(kPlaySource, pl.GetEntryMarkPosition(r.markId, &item, &markTime));
        if (rc == 0) {
            r.playItemId = static_cast<UInt16>(item);
            rc = BindItemClip(item);
        }
        if (rc == 0) rc = EpAt(item, markTime, &ep);
        if (rc == 0) r.epIndex = static_cast<Int32>(ep);
        return rc;
    };
    auto takeStart = [&]() {
        UInt32 rc = EpTime(r.playItemId, static_cast<UInt32>(r.epIndex), &r.ptsEpStart);
        if (rc == 0 && fullFrame) r.inTime = std::max(r.inTime, r.ptsEpStart);
        return rc;
    };
    UInt32 rc = 0;
    if (r.epIndex == kChapterTop) {
        if ((rc = locateTop()) != 0) return rc;
        if (m_offset != 0) {
            rc = m_pbType == kFaceThumbnail                              ? AdvanceResumePositionByFaceInfo(m_offset)
                 : m_pbType == kThumbnail || m_pbType == kTimeOffset ? AdvanceResumePositionByTimeOffset(m_offset, false)
                                                                        : AdvanceResumePositionByEpOffset(m_offset);
            // PrepareBoundaryInfo writes the in time from the chapter or item, so it has to come
            // before takeStart, which raises that value.
            if (rc == 0) rc = PrepareBoundaryInfo();
            if (rc == 0) rc = takeStart();
        } else {
            // Without an offset, playback begins at the mark itself. That is set after
            // PrepareBoundaryInfo, which in continuous playback would have put the item's in time
            // there.
            if ((rc = PrepareBoundaryInfo()) == 0 &&
                (rc = EpTime(r.playItemId, static_cast<UInt32>(r.epIndex), &r.ptsEpStart)) == 0)
                r.inTime = markTime;
        }
        return rc;
    }
    if (r.epIndex == kChapterEnd) {
        // The chapter's top is located first, to have a valid item and entry, and then the
        // position moves to the end. The boundaries are worked out a second time because the first
        // results belong to the top entry.
        if ((rc = locateTop()) == 0 && (rc = PrepareBoundaryInfo()) == 0) {
            r.inTime = markTime;
            rc = AdvanceResumePositionByTimeOffset(0, true);
        }
        if (rc == 0) rc = PrepareBoundaryInfo();
        if (rc == 0) rc = takeStart();
        return rc;
    }
    if ((rc = BindItemClip(r.playItemId)) != 0) return rc;
    const bool moved = m_offset != 0;
    if (moved) {
        // Thumbnail and face offsets are measured from a chapter's start, so they make no sense
        // from an entry in the middle and are refused.
        if (m_pbType == kFaceThumbnail || m_pbType == kThumbnail)
            return HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kBadArgument);
        rc = m_pbType == kTimeOffset ? AdvanceResumePositionByTimeOffset(m_offset, false)
                                     : AdvanceResumePositionByEpOffset(m_offset);
        if (rc != 0) return rc;
    }
    if ((rc = PrepareBoundaryInfo()) != 0) return rc;
    // A resume position brings its own start time. It is replaced only if it is unknown or if the
    // offset has moved the entry.
    if (r.ptsEpStart == 0xffffffff || moved) {
        rc = EpTime(r.playItemId, static_cast<UInt32>(r.epIndex), &r.ptsEpStart);
    }
    if (rc == 0 && fullFrame) r.inTime = std::max(r.inTime, r.ptsEpStart);
    return rc;
}

// ---- stepping from entry point to entry point ----

UInt32 hdAvcIfo_Play::TitleCounts(UInt32 playList, UInt32* items, UInt32* marks) {
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kPlaySource, hdavc::kNotPossible);
    UInt64 duration = 0;
    // The counts come from the index, not from the playlist in the slot, and are looked up by the
    // playlist's number in the title table.
    return HDAVC_DB_LOGGED(kPlaySource, mp_db->GetIndex()->GetExtData()->GetMakerPriv()->GetEntryInfo(
                                            playList, items, marks, &duration, nullptr, nullptr));
}

// Finds the nearest title of the same type before or after a given one, skipping the other type.
// The answer is 0xffff if there is none or no index is loaded. Entries that cannot be read are
// passed over.
UInt16 hdAvcIfo_Play::NeighbourTitle(UInt32 playList, UInt8 kind, bool after) {
    if (!mp_db->HasIndex()) return 0xffff;
    const auto& table = *mp_db->GetIndex()->GetExtData()->GetTable();
    const UInt32 count = table.TitleCount();
    auto matches = [&table, kind](UInt32 i) {
        char name[6] = {};
        UInt8 type = 0;
        return table.GetTitleEntry(i, name, &type) == 0 && type == kind;
    };
    if (after) {
        for (UInt32 i = playList + 1; i < count; ++i)
            if (matches(i)) return static_cast<UInt16>(i);
    } else {
        // Counts down from the entry just below: for playlist 3 it looks at 2, 1 and 0. The
        // minimum keeps a number past the table's end from reading outside it.
        for (UInt32 i = std::min(playList, count); i-- > 0;)
            if (matches(i)) return static_cast<UInt16>(i);
    }
    return 0xffff;
}

// Loading replaces what the work slot holds, and may first rebuild the database from the journal.
// A playlist pointer taken earlier should be fetched again afterwards, as StepEp does.
UInt32 hdAvcIfo_Play::LoadTitle(UInt32 playList) {
    char name[6] = {};
    UInt8 type = 0;
    UInt32 rc = HDAVC_DB_LOGGED(kPlaySource, mp_db->GetIndex()->GetExtData()->GetTable()->GetTitleEntry(playList, name,
                                                                                                        &type));
    return rc != 0 ? rc : LoadPlayListForPlay(name);
}

// Catches the mark up after the entry has moved forward: it advances while the next mark lies at
// or before the entry. Several marks can fall within one entry, hence the loop. The chapter number
// moves with the mark, because in a title set the two differ by a constant within a playlist.
UInt32 hdAvcIfo_Play::MoveMarkForward() {
    hdAvcIfo_ResumeInfo& r = m_resumeInfo;
    UInt32 items = 0, marks = 0, t = 0;
    UInt32 rc = BindItemClip(r.playItemId);
    if (rc == 0) rc = TitleCounts(r.playListId, &items, &marks);
    if (rc == 0) rc = EpTime(r.playItemId, static_cast<UInt32>(r.epIndex), &t);
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(kWorkSlot);
    while (rc == 0 && r.markId + 1u < marks) {
        UInt32 item = 0, time = 0;
        if ((rc = HDAVC_DB_LOGGED(kPlaySource, pl.GetEntryMarkPosition(r.markId + 1u, &item, &time))) != 0) break;
        // The mark's time is lowered to its 256-tick step before comparing. A mark at 0x5480 with
        // an entry at 0x5400 therefore counts as reached, although it lies a little later.
        if (item > r.playItemId || (item == r.playItemId && (time & ~0xffu) > t)) break;
        ++r.markId;
        ++r.chapterNo;
        // The start effect was cancelled just for the chapter playback began in. Once another
        // chapter is entered, its own effect is shown again.
        m_cancelStartEffect = 0;
    }
    return rc;
}

// The counterpart for backward playback: it goes back while the current mark still lies after the
// entry, and stops at mark 0. The comparison uses the same 256-tick steps, so both directions
// agree on which chapter an entry belongs to.
UInt32 hdAvcIfo_Play::MoveMarkBackward() {
    hdAvcIfo_ResumeInfo& r = m_resumeInfo;
    UInt32 items = 0, marks = 0, t = 0;
    UInt32 rc = BindItemClip(r.playItemId);
    if (rc == 0) rc = TitleCounts(r.playListId, &items, &marks);
    if (rc == 0) rc = EpTime(r.playItemId, static_cast<UInt32>(r.epIndex), &t);
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(kWorkSlot);
    while (rc == 0 && r.markId > 0) {
        UInt32 item = 0, time = 0;
        if ((rc = HDAVC_DB_LOGGED(kPlaySource, pl.GetEntryMarkPosition(r.markId, &item, &time))) != 0) break;
        if (item < r.playItemId || (item == r.playItemId && (time & ~0xffu) <= t)) break;
        --r.markId;
        --r.chapterNo;
        m_cancelStartEffect = 0;
    }
    return rc;
}

// Gives the playing time one presentation step should cover, in 90 kHz ticks. Full-frame playback
// takes a single frame; I-only playback takes the frame time multiplied by the skip, whatever its
// sign. With 3003 ticks and a skip of 15 or -15 that is 45045, half a second.
UInt32 hdAvcIfo_Play::GetEpStepDuration(UInt32* ticks) {
    const hdAvcIfo_ResumeInfo& r = m_resumeInfo;
    StreamInfo video{};
    UInt32 frame = 0;
    UInt32 rc = HDAVC_DB_LOGGED(kPlaySource, mp_db->GetPlayList(kWorkSlot)->GetVideoSTNEntry(r.playItemId, 0, &video));
    if (rc == 0 && hdAvcIfo_DBTools::GetFrameDuration(video.rate, &frame) != 0)
        rc = HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kBadEntry);
    if (rc != 0) return rc;
    if (m_codingType == 0) *ticks = frame;
    else if (m_codingType == 1) *ticks = frame * static_cast<UInt32>(m_skipFrame < 0 ? -m_skipFrame : m_skipFrame);
    else return HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kBadEntry);
    return 0;
}

// Moves the position by one entry and reports what that crossed. The move is tried on m_resumeInfo
// directly and then judged: if it leaves what the request allows, position and connection are put
// back and accepted is 0. The first flag permits crossing into another item or title; later steps
// of the same loop stay in the item.
UInt32 hdAvcIfo_Play::StepEp(bool first, Step* out) {
    if (out == nullptr) return HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kBadArgument);
    *out = Step{};
    hdAvcIfo_ResumeInfo& r = m_resumeInfo;
    if (!mp_db->IsPlayListExist(kWorkSlot) || r.epIndex < 0) return HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kBadArgument);
    UInt32 rc = BindItemClip(r.playItemId);
    if (rc != 0) return rc;
    // Taken before anything is changed, for the way back and to see afterwards whether chapter or
    // playlist differ.
    const hdAvcIfo_ResumeInfo saved = r;
    const UInt32 savedConnection = m_connection;
    if (r.category > 2) return HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kBadArgument);
    const UInt32 p = r.playItemId, e = static_cast<UInt32>(r.epIndex);
    hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(p);
    UInt32 items = 0, marks = 0, coarse = 0, fine = 0, in = 0, out2 = 0;
    EntryPointInfo cur{}, next{}, prev{};
    ChapterRange chapter{};
    if ((rc = TitleCounts(r.playListId, &items, &marks)) != 0) return rc;
    if ((rc = HDAVC_DB_LOGGED(kPlaySource, clip.GetEpCount(&coarse, &fine))) != 0) return rc;
    hdAvcIfo_Mpls* pl = mp_db->GetPlayList(kWorkSlot);
    if ((rc = HDAVC_DB_LOGGED(kPlaySource, pl->GetPlayItemTimes(p, &in, &out2))) != 0) return rc;
    if ((rc = HDAVC_DB_LOGGED(kPlaySource, clip.GetEntryPointInfo(e, &cur))) != 0) return rc;
    // The neighbours give the entry's duration and size. Where there is none, the item's limits
    // stand in: the out time and the clip's packet count after the last entry, the in time and
    // packet 0 before the first.
    if (e + 1 < fine) rc = HDAVC_DB_LOGGED(kPlaySource, clip.GetEntryPointInfo(e + 1, &next));
    else next.pts = out2, next.spn = clip.GetNumberOfSourcePackets();
    if (rc == 0 && e > 0) rc = HDAVC_DB_LOGGED(kPlaySource, clip.GetEntryPointInfo(e - 1, &prev));
    else if (rc == 0) prev.pts = in, prev.spn = 0;
    if (rc == 0) rc = HDAVC_DB_LOGGED(kPlaySource, mp_tools->GetChapterRange(r.markId, &chapter));
    auto beforeMasked = [](UInt32 t) { return (t & ~0xffu) > 0 ? (t & ~0xffu) - 1 : 0; };
    UInt32 itemFirst = 0, itemLast = 0;
    if (rc == 0) rc = EpAt(p, in, &itemFirst);
    if (rc == 0) rc = EpAt(p, beforeMasked(out2), &itemLast);
    if (rc != 0) return rc;
    // Playback of a single chapter stops at the chapter's entries, and only in the items where the
    // chapter starts or ends. In continuous playback the limits stay those of the item.
    UInt32 chapterFirst = itemFirst, chapterLast = itemLast;
    if (m_pbType == kSingle && p == chapter.startItem && (rc = EpAt(p, chapter.startTime, &chapterFirst)) != 0)
        return rc;
    if (m_pbType == kSingle && p == chapter.endItem && (rc = EpAt(p, beforeMasked(chapter.endTime), &chapterLast)) != 0)
        return rc;
    out->bytesLeft = (next.spn - cur.spn) * kPacketBytes;

    // Thumbnails do not step. The position stays, accepted stays 0 and NextEpLoop ends after this
    // one call; what remains to do is to record the chapter's mark.
    if (m_pbType == kThumbnail || m_pbType == kFaceThumbnail) {
        out->stcDiscontinuity = 1;
        m_connection = 1;
        m_epPosition = kEpMiddle;
        // The chapter's mark into its column of the playlist-mark table (ORIGINAL, HIGHLIGHT,
        // VIRTUAL, as the disc menu reads them).
        const UInt32 column = r.category == 0 && r.titleNo == 0xffff ? 0
                              : r.titleNo == 1 && r.category == 2   ? 1
                              : r.titleNo == 1 && r.category == 1   ? 2
                                                                    : 3;
        // Converts the number among entry marks into the index among all marks, which is what the
        // table stores; a negative answer means there is none. Chapters count from 1 and rows from
        // 0, so chapter 1 goes to row 0. Column 3 means that the title belongs in no column.
        const Int32 index = pl->GetEntryMarkIndex(r.markId);
        if (column < 3 && index >= 0 && r.chapterNo > 0)
            mp_db->GetTableOfPLMark()->Set(column, r.chapterNo - 1u, static_cast<UInt16>(index));
        return 0;
    }

    const bool backward = m_codingType == 1 && m_skipFrame < 1;
    const bool endHere = m_endPointValid != 0 && m_endPoint.playListId == r.playListId;
    bool goes = false, continuous = false;
    const UInt8 kind = r.category == 0 ? 1 : 2;
    if (backward) {
        if (e > itemFirst) {
            r.epIndex = static_cast<Int32>(e - 1);
            m_connection = 1;
            rc = MoveMarkBackward();
            continuous = true;
            // The end point is judged after the mark has been moved, so the step fails as soon as
            // it enters a chapter beyond the end chapter. An end point in another playlist is
            // handled where titles change.
            goes = (m_pbType != kSingle || e > chapterFirst) && !(endHere && r.markId < m_endPoint.markId);
        } else if (p > 0) {
            out->playItemChanged = 1;
            // Within one loop, item boundaries are crossed by the first step only. A later step
            // that reaches one is not accepted and falls back to the last good entry; the next
            // call then crosses it as its first step.
            if (first) {
                UInt32 pin = 0, pout = 0, last = 0;
                r.playItemId = static_cast<UInt16>(p - 1);
                m_connection = 1;
                rc = BindItemClip(p - 1);
                if (rc == 0) rc = HDAVC_DB_LOGGED(kPlaySource, pl->GetPlayItemTimes(p - 1, &pin, &pout));
                if (rc == 0) rc = EpAt(p - 1, beforeMasked(pout), &last);
                r.epIndex = static_cast<Int32>(last);
                if (rc == 0) rc = MoveMarkBackward();
                goes = !(endHere && r.markId < m_endPoint.markId);
            }
        } else if (r.playListId > 0) {
            out->playItemChanged = 1;
            const UInt16 j = NeighbourTitle(r.playListId, kind, false);
            if (j != 0xffff && first && m_pbType != kSingle && !(m_endPointValid != 0 && j < m_endPoint.playListId)) {
                // In a title set the chapter number runs on across playlists. Chapter 6 at mark 2
                // means this playlist starts with chapter 4, so 6 - 3 = 3 is the last chapter of
                // the playlist before.
                r.chapterNo = static_cast<UInt16>(r.chapterNo - (r.markId + 1));
                r.playListId = j;
                m_cancelStartEffect = 0;
                m_connection = 1;
                UInt32 jItems = 0, jMarks = 0, pin = 0, pout = 0, last = 0;
                rc = LoadTitle(j);
                // The title just loaded has taken the slot, so the pointer is fetched again before
                // it is used.
                pl = mp_db->GetPlayList(kWorkSlot);
                if (rc == 0) rc = TitleCounts(j, &jItems, &jMarks);
                // Without this, an empty title would make the last mark and item wrap round to
                // 65535.
                if (rc == 0 && (jItems == 0 || jMarks == 0)) rc = HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kBadArgument);
                if (rc == 0) {
                    r.markId = static_cast<UInt16>(jMarks - 1);
                    r.playItemId = static_cast<UInt16>(jItems - 1);
                    rc = BindItemClip(r.playItemId);
                }
                if (rc == 0) rc = HDAVC_DB_LOGGED(kPlaySource, pl->GetPlayItemTimes(r.playItemId, &pin, &pout));
                if (rc == 0) rc = EpAt(r.playItemId, beforeMasked(pout), &last);
                r.epIndex = static_cast<Int32>(last);
                goes = true;
            }
        }
    } else {
        if (e < itemLast) {
            r.epIndex = static_cast<Int32>(e + 1);
            // Going on within an item is seamless, and MakePTMInfo reports no buffer discontinuity
            // for 6. Backward steps use 1, which does report one.
            m_connection = 6;
            rc = MoveMarkForward();
            continuous = true;
            goes = (m_pbType != kSingle || e < chapterLast) && !(endHere && m_endPoint.markId < r.markId);
        } else if (p + 1 < items) {
            out->playItemChanged = 1;
            if (first) {
                UInt32 nin = 0, nout = 0, firstEp = 0;
                UInt8 condition = 1;
                r.playItemId = static_cast<UInt16>(p + 1);
                rc = HDAVC_DB_LOGGED(kPlaySource, pl->GetConnectionCondition(p + 1, &condition));
                // The connection type comes from the item being entered. Types 5 and 6 continue
                // without a buffer discontinuity, type 1 does not, and MakePTMInfo refuses other
                // values.
                m_connection = condition;
                if (rc == 0) rc = BindItemClip(p + 1);
                if (rc == 0) rc = HDAVC_DB_LOGGED(kPlaySource, pl->GetPlayItemTimes(p + 1, &nin, &nout));
                if (rc == 0) rc = EpAt(p + 1, nin, &firstEp);
                r.epIndex = static_cast<Int32>(firstEp);
                // The mark is moved only after the new item's first entry is set, because the
                // comparison needs the item and time of the new position.
                if (rc == 0) rc = MoveMarkForward();
                goes = !(endHere && m_endPoint.markId < r.markId);
            }
        } else {
            out->playItemChanged = 1;
            const UInt16 j = NeighbourTitle(r.playListId, kind, true);
            if (j != 0xffff && first && m_pbType != kSingle && !(m_endPointValid != 0 && m_endPoint.playListId < j)) {
                // Counts past the marks left in this playlist: at chapter 5, mark 1 of 4, the
                // playlist holds chapters 4 to 7, and 5 + (4 - 1) = 8 is the first chapter of the
                // next.
                r.chapterNo = static_cast<UInt16>(r.chapterNo + (marks - r.markId));
                r.playListId = j;
                r.markId = 0;
                r.playItemId = 0;
                m_cancelStartEffect = 0;
                m_connection = 1;
                UInt32 item = 0, time = 0, firstEp = 0;
                rc = LoadTitle(j);
                pl = mp_db->GetPlayList(kWorkSlot);
                // A new title starts at its first mark, which need not be the start of its first
                // item. The item and entry are therefore taken from that mark.
                if (rc == 0) rc = HDAVC_DB_LOGGED(kPlaySource, pl->GetEntryMarkPosition(0, &item, &time));
                if (rc == 0) {
                    r.playItemId = static_cast<UInt16>(item);
                    rc = BindItemClip(item);
                }
                if (rc == 0) rc = EpAt(item, time, &firstEp);
                r.epIndex = static_cast<Int32>(firstEp);
                goes = true;
            }
        }
    }
    // Within the chapter always; into another chapter, or another playlist of a title set,
    // only when playing on.
    bool accepted = false;
    // A changed playlist is recognised by its number. Within one playlist, staying in the chapter
    // is enough for any playback type; the change to another also needs a request made for the
    // whole title set.
    if (goes) {
        if (r.playListId == saved.playListId) accepted = r.chapterNo == saved.chapterNo || m_pbType == kContinuous;
        else accepted = saved.titleNo == 0xffff && m_pbType == kContinuous;
    }
    out->accepted = accepted ? 1 : 0;
    // The clock runs on just for an accepted forward step within one item. Every other outcome is
    // reported as a discontinuity.
    out->stcDiscontinuity = backward || !accepted || !continuous ? 1 : 0;
    // The time passed over is the current entry's going forward and the previous entry's going
    // backward, in 45 kHz ticks. The difference is unsigned, so the next line takes it only if the
    // times are in order and gives zero otherwise.
    const UInt32 duration = backward ? cur.pts - prev.pts : next.pts - cur.pts;
    out->duration = (backward ? cur.pts >= prev.pts : next.pts >= cur.pts) ? duration : 0;
    out->chapterChanged = accepted && r.chapterNo != saved.chapterNo ? 1 : 0;
    if (rc == 0 && accepted) rc = EpTime(r.playItemId, static_cast<UInt32>(r.epIndex), &r.ptsEpStart);
    if (!accepted) {
        // Undoing the step also clears what it reported, so NextEpLoop does not recalculate
        // durations for a move that did not take place.
        r = saved;
        m_connection = savedConnection;
        out->chapterChanged = out->playItemChanged = 0;
        out->duration = 0;
    } else if (rc == 0) {
        rc = PrepareBoundaryInfo();
    }
    // Looks at the clip of the position as finally settled. For application type 2 NextEpLoop
    // stops after every entry, so none is skipped.
    if (mp_db->IsClipInfoExist(r.playItemId))
        out->photoMovie = mp_db->GetClipInfo(r.playItemId)->GetApplicationType() == 2 ? 1 : 0;
    return rc;
}

// Repeats single steps until enough playing time has been passed over, and so skips entries in
// fast playback. A maximum of 0 means no limit on the count. With a target of 45045 and entries
// 15015 ticks apart at 45 kHz, the first step adds 30030 and the second reaches 60060, so the loop
// stops two entries on.
UInt32 hdAvcIfo_Play::NextEpLoop(UInt32 maxSteps) {
    UInt32 target = 0;
    UInt32 rc = GetEpStepDuration(&target);
    if (rc != 0) return rc;
    UInt64 sum = 0;
    bool itemChanged = false;
    Step step{}, firstStep{};
    for (UInt32 n = 0;;) {
        rc = StepEp(n == 0, &step);
        if (n == 0) firstStep = step;
        ++n;
        sum += 2ull * step.duration;
        if (step.playItemChanged != 0) itemChanged = true;
        // Besides time and count, anything the player has to see ends the loop: a new chapter, a
        // clip shown entry by entry, a refused step or an error. With m_noSkipEp set the first
        // step is also the last.
        if (m_noSkipEp != 0 || sum >= target || rc != 0 || (maxSteps != 0 && n >= maxSteps) || step.photoMovie != 0 ||
            step.chapterChanged != 0 || step.accepted == 0)
            break;
    }
    // Full-frame playback goes by the last step. In I-only playback a later step may be refused
    // just because it met an item boundary, and the position still advanced; so whether there is a
    // next entry is judged by the first step.
    if (m_codingType == 0) {
        m_nextEp = step.accepted;
        m_stcDiscontinuity = step.stcDiscontinuity;
    } else {
        m_stcDiscontinuity = 1;
        m_nextEp = firstStep.accepted;
    }
    // The stored distances hold for one chapter and item. The item change is remembered across the
    // loop, because a later step overwrites the record of the one that crossed.
    if (rc == 0 && (step.chapterChanged != 0 || itemChanged)) rc = CalculateDuration();
    return rc;
}

// ---- the playback file ----

UInt32 hdAvcIfo_Play::OpenPBStream(const char* fileName) {
    if (fileName == nullptr) return HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kBadArgument);
    // An open stream is refused rather than replaced, since its handle would be lost. GetReadInfo
    // closes the old one before it calls this.
    if (m_streamFileOpen != 0) return HDAVC_DB_LOGGED(kPlaySource, hdavc::kNotPossible);
    std::memset(m_pbStreamName, 0, sizeof m_pbStreamName);
    // Copies at most one byte less than the field holds, so the zero written before stays as
    // terminator. GetReadInfo compares this name later to see whether the right file is open.
    std::memcpy(m_pbStreamName, fileName, std::min(std::strlen(fileName), sizeof m_pbStreamName - 1));
    hdAvcIfo_File& file = *mp_holder->mp_file;
    UInt32 rc = HDAVC_DB_LOGGED(kPlaySource, file.ChdirWithChk(file.GetStreamPath()));
    if (rc == 0) rc = HDAVC_DB_LOGGED(kPlaySource, file.OpenStreamFile(m_pbStreamName, 7, &m_streamHandle));
    m_streamFileOpen = rc == 0 ? 1 : 0;
    return rc;
}

// Does what ClearEntry does and also forgets the stream name, so the next GetReadInfo does not
// take a closed file for the current one. Calling it with nothing open is allowed, and the answer
// is 0 either way.
UInt32 hdAvcIfo_Play::ClosePBStream() {
    if (m_streamFileOpen != 0) mp_holder->mp_file->CloseStreamFile(m_streamHandle);
    m_streamFileOpen = 0;
    m_entryFound = m_entryGiven = false;
    std::memset(m_pbStreamName, 0, sizeof m_pbStreamName);
    return 0;
}

// Starts playback of the stored request. The order matters: the position needs the playlist, the
// durations need the resolved item, and the clip name comes from that item. The position is
// printed even after a failure, to show how far it got.
UInt32 hdAvcIfo_Play::OpenPBFile() {
    hdAvcIfo_ResumeInfo& r = m_resumeInfo;
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kPlaySource, hdavc::kNotPossible);
    UInt32 rc = LoadTitle(r.playListId);
    if (rc == 0) rc = SeekResumePosition();
    if (rc == 0) rc = CalculateDuration();
    char name[16] = {};
    if (rc == 0) rc = HDAVC_DB_LOGGED(kPlaySource, mp_db->GetPlayList(kWorkSlot)->GetClipName(r.playItemId, name));
    if (rc == 0) {
        mp_holder->mp_file->AppendStreamExt(name);
        rc = OpenPBStream(name);
    }
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    dbg.PutStrLn("***** Open PB File *****");
    PrintResumeInfo(r);
    dbg.PutStr("  Duration Chapter Top  : ");
    dbg.PutDecLn(static_cast<UInt32>(m_durChapterTop));
    dbg.PutStr("  Duration Chapter End  : ");
    dbg.PutDecLn(static_cast<UInt32>(m_durChapterEnd));
    dbg.PutStr("  Duration PlayItem Top : ");
    dbg.PutDecLn(static_cast<UInt32>(m_durPlayItemTop));
    return rc;
}

// Changes speed, direction and position of a running playback. The playback type and the end point
// are kept, and thumbnails are refused because their coding and skip are fixed. An open stream
// stays open here; if the new position lies in another clip, GetReadInfo exchanges the file.
UInt32 hdAvcIfo_Play::ChgPBAttribute(UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp,
                                     const hdAvcIfo_ResumeInfo* resume, UInt32 offset) {
    if (resume == nullptr || m_pbType == kThumbnail || m_pbType == kFaceThumbnail)
        return HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kBadArgument);
    m_codingType = codingType;
    m_skipFrame = skipFrame;
    m_noSkipEp = noSkipEp;
    m_resumeInfo = *resume;
    m_offset = offset;
    UInt32 rc = LoadTitle(m_resumeInfo.playListId);
    if (rc == 0) rc = SeekResumePosition();
    // Seeking with an entry offset steps through StepEp, which changes the connection. It is set
    // back afterwards, because a jump is not seamless.
    m_connection = 1;
    if (rc == 0) rc = CalculateDuration();
    if (rc == 0 && m_streamFileOpen == 0) rc = OpenPBFile();
    return rc;
}

// ---- what is presented and read ----

UInt32 hdAvcIfo_Play::MakeStreamInfo() {
    const UInt32 p = m_resumeInfo.playItemId;
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(kWorkSlot);
    UInt32 video = 0, audio = 0, pg = 0, ig = 0, pmt = 0, streams = 0;
    StreamInfo v{};
    UInt32 rc = BindItemClip(p);
    if (rc == 0) rc = HDAVC_DB_LOGGED(kPlaySource, pl.GetStreamCounts(p, &video, &audio, &pg, &ig));
    if (rc == 0) rc = HDAVC_DB_LOGGED(kPlaySource, pl.GetVideoSTNEntry(p, 0, &v));
    if (rc == 0) rc = HDAVC_DB_LOGGED(kPlaySource, mp_db->GetClipInfo(p)->GetProgramInfo()->GetProgramSummary(&pmt, &streams));
    if (rc != 0) return rc;
    // 0xffff means no usable audio. The first stream with coding type 0x81 (AC-3) is taken, and
    // streams that cannot be read are passed over without failing the call.
    UInt16 audioPid = 0xffff;
    for (UInt32 k = 0; k < audio; ++k) {
        StreamInfo a{};
        if (pl.GetAudioSTNEntry(p, k, &a) == 0 && a.record.stream_coding_type == 0x81) {
            audioPid = a.record.pid;
            break;
        }
    }
    m_streamInfo = {static_cast<UInt16>(pmt), v.record.pid, audioPid};
    return 0;
}

// Describes the picture from two sources: coding and frame rate come from the playlist's stream
// table, and size, format, aspect and captions from the clip's summary. m_videoInfo is replaced as
// a whole after all values have been checked, so a refusal keeps the old one.
UInt32 hdAvcIfo_Play::MakeVideoInfo() {
    const UInt32 p = m_resumeInfo.playItemId;
    StreamInfo v{};
    UInt8 clip[6] = {};
    UInt32 rc = BindItemClip(p);
    if (rc == 0) rc = HDAVC_DB_LOGGED(kPlaySource, mp_db->GetPlayList(kWorkSlot)->GetVideoSTNEntry(p, 0, &v));
    if (rc == 0) rc = HDAVC_DB_LOGGED(kPlaySource, mp_db->GetClipInfo(p)->GetVideoSummaryEx(clip));
    if (rc != 0) return rc;
    static const UInt16 kWidths[] = {0xffff, 1920, 1440, 1280, 720};
    static const UInt16 kLines[] = {0, 480, 576, 480, 1080, 720, 1080};
    // Indexed by video format, like kLines. Formats 3, 5 and 6 are progressive, which is what
    // separates format 4 from format 6 at 1080 lines.
    static const UInt32 kProgressive[] = {0, 0, 0, 1, 0, 1, 1};
    const UInt8 coding = v.record.stream_coding_type, format = clip[1], size = clip[2], aspect = clip[4], cc = clip[5];
    // These limits also protect the table accesses below. Size code 0 is let through and gives a
    // width of 0xffff, while format 0 is refused.
    if ((coding != 0x02 && coding != 0x1b) || (v.rate != 3 && v.rate != 4) || size > 4 || format < 1 || format > 6 ||
        (aspect != 2 && aspect != 3) || cc > 1)
        return HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kBadEntry);
    // H.264 (coding 0x1b) at rate 4, size 2, format 4 and aspect 3 gives type 3, rate 3, 1440 by
    // 1080, not progressive, aspect 1.
    m_videoInfo = {coding == 0x02 ? 1u : 3u, v.rate == 3 ? 2u : 3u, kWidths[size], kLines[format], kProgressive[format],
                   aspect == 2 ? 0u : 1u, cc};
    return 0;
}

// Reads just the playlist, so no clip has to be bound. It picks the same stream as MakeStreamInfo,
// the first readable one of type 0x81, so the two records describe one stream.
UInt32 hdAvcIfo_Play::MakeAudioInfo() {
    const UInt32 p = m_resumeInfo.playItemId;
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(kWorkSlot);
    UInt32 video = 0, audio = 0, pg = 0, ig = 0;
    UInt32 rc = HDAVC_DB_LOGGED(kPlaySource, pl.GetStreamCounts(p, &video, &audio, &pg, &ig));
    if (rc != 0) return rc;
    // These values stand for no audio and stay if the loop finds no fitting stream, which is not
    // an error. Formats 1, 3 and 6 become 0, 1 and 2, and another format becomes 3.
    m_audioInfo = {254, 3};
    for (UInt32 k = 0; k < audio; ++k) {
        StreamInfo a{};
        if (pl.GetAudioSTNEntry(p, k, &a) != 0 || a.record.stream_coding_type != 0x81) continue;
        m_audioInfo = {0, a.format == 1 ? 0u : a.format == 3 ? 1u : a.format == 6 ? 2u : 3u};
        break;
    }
    return 0;
}

// Describes the entry for editing: its place, its position, and whether marks may be added or
// removed. It uses the place and the protected flag PrepareBoundaryInfo left behind, so they must
// belong to the current entry. Whether a next entry exists is filled in later by
// MakePresentationInfo.
UInt32 hdAvcIfo_Play::MakeEPInfo() {
    const hdAvcIfo_ResumeInfo& r = m_resumeInfo;
    UInt32 rc = BindItemClip(r.playItemId);
    if (rc != 0) return rc;
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(kWorkSlot);
    // A prohibition on either the index or the playlist protects the entry, whatever the mark's
    // own flag says.
    const bool prohibited = mp_db->GetIndex()->GetStatus()->GetStatus() == hdAvcIfo_Status::kProhibitUpdate ||
                            pl.GetStatus()->GetStatus() == hdAvcIfo_Status::kProhibitUpdate;
    const Int32 index = pl.GetEntryMarkIndex(r.markId);
    bool markProtected = false;
    rc = index < 0 ? HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kBadArgument)
                   : HDAVC_DB_LOGGED(kPlaySource, pl.GetExtData()->GetMarkExt()->GetWriteProtectFlag(
                                                      static_cast<UInt32>(index), &markProtected));
    if (rc == 0) {
        m_epInfo.protect = prohibited || markProtected ? 1 : 0;
        // Three separate reasons lead to the same answer: this playlist has 999 marks or more, the
        // entry is in a protected place, or the whole category is full.
        m_epInfo.isPLMarkMax = pl.GetMarkCount() > 998 || m_protectedDivide != 0 || m_playListMarkFull != 0 ? 1 : 0;
    }
    m_epInfo.epPosition = m_epPosition;
    m_epInfo.resume = r;
    m_epInfo.photoMovie = 0;
    return rc;
}

// Builds the timing record on a copy and stores it at the end, so a refused frame rate, coding
// type or connection leaves the earlier record. It relies on CalculateDuration having run for the
// current chapter and item.
UInt32 hdAvcIfo_Play::MakePTMInfo() {
    const hdAvcIfo_ResumeInfo& r = m_resumeInfo;
    UInt32 rc = BindItemClip(r.playItemId);
    if (rc != 0) return rc;
    UInt32 pts = 0, in = 0, out = 0, frame = 0;
    StreamInfo v{};
    EpTime(r.playItemId, static_cast<UInt32>(r.epIndex), &pts);
    HDAVC_DB_LOGGED(kPlaySource, mp_db->GetPlayList(kWorkSlot)->GetVideoSTNEntry(r.playItemId, 0, &v));
    HDAVC_DB_LOGGED(kPlaySource, mp_db->GetPlayList(kWorkSlot)->GetPlayItemTimes(r.playItemId, &in, &out));
    PtmRecord t = m_ptmInfo;
    t.inTime = r.inTime;
    t.outTime = r.outTime;
    t.iPts = pts;
    if (hdAvcIfo_DBTools::GetFrameDuration(v.rate, &frame) != 0) return HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kBadEntry);
    t.frame = frame;
    if (m_codingType == 0) t.ep = frame;
    else if (m_codingType == 1) t.ep = frame * static_cast<UInt32>(m_skipFrame < 0 ? -m_skipFrame : m_skipFrame);
    else return HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kBadEntry);
    // Only 1, 5 and 6 are understood. 1 starts with fresh buffers, and 5 and 6 continue from what
    // came before.
    if (m_connection == 1) t.bufferDiscontinuity = 1;
    else if (m_connection == 5 || m_connection == 6) t.bufferDiscontinuity = 0;
    else return HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kBadEntry);
    // This is still the value of the step that led here. MakePresentationInfo replaces it after it
    // has stepped on.
    t.stcDiscontinuity = m_stcDiscontinuity;
    t.chapterTotal = m_durChapterEnd - m_durChapterTop;
    // The entry's place in the title set is the item's start plus its distance from the in time,
    // doubled to 90 kHz. With an item start of 6000, time 1500 and in time 1000 it is 7000, and a
    // chapter start of 3000 leaves 4000. An entry that begins before its chapter counts as 0.
    const UInt64 c = pts > in ? m_durPlayItemTop + 2ull * (pts - in) : m_durPlayItemTop;
    t.chapterCurrent = c < m_durChapterTop ? 0 : std::min(c - m_durChapterTop, m_durChapterEnd);
    t.chapterOffset = m_durChapterTop;
    m_ptmInfo = t;
    return 0;
}

// Effects exist for highlights only; for other categories both are simply off, which is not an
// error. Switching off clears just the on flags, so the other fields may hold older values and
// mean something only while on is set.
UInt32 hdAvcIfo_Play::MakeEffectInfo() {
    m_effect[0].on = m_effect[1].on = 0;
    hdAvcIfo_EffectInfo& effects = *mp_db->GetEffectInfo();
    if (m_resumeInfo.category != 2 || !effects.IsEnabled()) return 0;
    EffectInfoEntry e{};
    UInt32 rc = HDAVC_DB_LOGGED(kPlaySource, effects.GetEntry(m_resumeInfo.markId, &e));
    if (rc != 0) return rc;
    // Effects are stored by mark but tied to a play item, so each is reported only while that item
    // plays. The start effect also stays off while it is cancelled, as after a start in a later
    // chapter; the end effect has no such condition.
    if (e.startPresent != 0 && m_cancelStartEffect == 0 && e.startPI == m_resumeInfo.playItemId) {
        m_effect[0] = {1, e.startPTS, e.startDur, e.startType, {}};
        std::memcpy(m_effect[0].params, e.startParams, sizeof m_effect[0].params);
    }
    if (e.endPresent != 0 && e.endPI == m_resumeInfo.playItemId) {
        m_effect[1] = {1, e.endPTS, e.endDur, e.endType, {}};
        std::memcpy(m_effect[1].params, e.endParams, sizeof m_effect[1].params);
    }
    return 0;
}

// Describes the current entry and then moves to the next one. The six records have to be made
// first, because the step changes the position they are read from. If one of them fails, the
// position stays where it is.
UInt32 hdAvcIfo_Play::MakePresentationInfo() {
    UInt32 rc = MakeStreamInfo();
    if (rc == 0) rc = MakeVideoInfo();
    if (rc == 0) rc = MakeAudioInfo();
    if (rc == 0) rc = MakeEPInfo();
    if (rc == 0) rc = MakePTMInfo();
    if (rc == 0) rc = MakeEffectInfo();
    if (rc == 0) {
        // Whether there is a next entry, and whether the clock runs on to it, is known only after
        // the step. Both values are therefore added to the finished records here.
        rc = NextEpLoop(0);
        m_epInfo.nextEp = m_nextEp;
        m_ptmInfo.stcDiscontinuity = m_stcDiscontinuity;
    }
    // Group 0 switches all of this output; the other groups then select their own sections.
    if (GetDispEpInfo(0) == 0) return rc;
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    auto hexLine = [&dbg](const char* label, UInt32 digits, UInt32 value) {
        dbg.PutStr(label);
        dbg.PutHexLn(digits, value);
    };
    auto decLine = [&dbg](const char* label, UInt32 value) {
        dbg.PutStr(label);
        dbg.PutDecLn(value);
    };
    dbg.PutStrLn("***** Make Presentation Info *****");
    if (GetDispEpInfo(1) != 0) {
        dbg.PutStrLn("<Stream Info>");
        hexLine("  pmtPID      : ", 4, m_streamInfo.pmtPid);
        hexLine("  videoPID    : ", 4, m_streamInfo.videoPid);
        hexLine("  audioPID    : ", 4, m_streamInfo.audioPid);
    }
    if (GetDispEpInfo(2) != 0) {
        dbg.PutStrLn("<Video Info>");
        decLine("  video type  : ", m_videoInfo.videoType);
        decLine("  frame rate  : ", m_videoInfo.frameRate);
        decLine("  resolutionH : ", m_videoInfo.resolutionH);
        decLine("  resolutionV : ", m_videoInfo.resolutionV);
        decLine("  progressive : ", m_videoInfo.progressive);
        decLine("  aspect      : ", m_videoInfo.aspect);
        decLine("  line21      : ", m_videoInfo.line21);
    }
    if (GetDispEpInfo(3) != 0) {
        dbg.PutStrLn("<Audio Info>");
        decLine("  audio type  : ", m_audioInfo.audioType);
        decLine("  channel     : ", m_audioInfo.channels);
    }
    if (GetDispEpInfo(4) != 0) {
        dbg.PutStrLn("<EP Info>");
        decLine("  EP position : ", m_epInfo.epPosition);
        PrintResumeInfo(m_epInfo.resume);
        decLine("  protect     : ", m_epInfo.protect);
        decLine("  isPLMarkMax : ", m_epInfo.isPLMarkMax);
        decLine("  b_nextEP    : ", m_epInfo.nextEp);
    }
    if (GetDispEpInfo(5) != 0) {
        // The 45 kHz times as stored, then as 33-bit 90 kHz values.
        auto timeLine = [&dbg](const char* label, UInt32 value) {
            dbg.PutStr(label);
            dbg.PutHex(8, value);
            dbg.PutStr(" ");
            // Doubling can need a 33rd bit, so that bit is printed as a separate digit: 0x80000000
            // appears as 1 followed by eight zeros.
            const UInt64 full = UInt64{value} * 2;
            dbg.PutHex(1, static_cast<UInt32>(full >> 32));
            dbg.PutHexLn(8, static_cast<UInt32>(full));
        };
        dbg.PutStrLn("<PTM Info>");
        timeLine("  INtime      : ", m_ptmInfo.inTime);
        timeLine("  OUTtime     : ", m_ptmInfo.outTime);
        timeLine("  I-PTS       : ", m_ptmInfo.iPts);
        decLine("  frame       : ", m_ptmInfo.frame);
        decLine("  EP          : ", m_ptmInfo.ep);
        decLine("  stc discont : ", m_ptmInfo.stcDiscontinuity);
        decLine("  buf discont : ", m_ptmInfo.bufferDiscontinuity);
    }
    if (GetDispEpInfo(6) != 0) {
        dbg.PutStrLn("<duration[90kHz]>");
        decLine("  Chp Total   : ", static_cast<UInt32>(m_ptmInfo.chapterTotal));
        decLine("  Chp Current : ", static_cast<UInt32>(m_ptmInfo.chapterCurrent));
        decLine("  Chp Offset  : ", static_cast<UInt32>(m_ptmInfo.chapterOffset));
    }
    if (GetDispEpInfo(9) != 0) {
        dbg.PutStrLn("<EffectInfo>");
        decLine("  start TYPE  : ", m_effect[0].type);
        hexLine("  start PTS   : ", 8, static_cast<UInt32>(m_effect[0].pts));
        decLine("  end TYPE    : ", m_effect[1].type);
        hexLine("  end PTS     : ", 8, static_cast<UInt32>(m_effect[1].pts));
    }
    return rc;
}

// Gives the byte range of the current entry and makes sure the matching stream is open. A stream
// must already be open from OpenPBFile; after that, changes of clip are handled here. The caller's
// record is filled only when everything has succeeded.
UInt32 hdAvcIfo_Play::GetReadInfo(ReadRecord* out) {
    if (out == nullptr) return HDAVC_DB_LOGGED(kPlaySource, hdavc_db::kBadArgument);
    if (m_streamFileOpen == 0) return HDAVC_DB_LOGGED(kPlaySource, hdavc::kNotPossible);
    const hdAvcIfo_ResumeInfo& r = m_resumeInfo;
    const UInt32 p = r.playItemId, e = static_cast<UInt32>(r.epIndex);
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(kWorkSlot);
    char name[16] = {};
    UInt32 rc = BindItemClip(p);
    if (rc == 0) rc = HDAVC_DB_LOGGED(kPlaySource, pl.GetClipName(p, name));
    if (rc != 0) return rc;
    mp_holder->mp_file->AppendStreamExt(name);
    ReadRecord d{};
    std::memcpy(d.fileName, name, std::min(std::strlen(name), sizeof d.fileName - 1));
    std::memcpy(d.dirName, "STREAM", 6);
    // Another item's clip: its stream file instead.
    if (std::strncmp(m_pbStreamName, d.fileName, sizeof d.fileName) != 0) {
        ClosePBStream();
        if ((rc = OpenPBStream(d.fileName)) != 0) return rc;
    }
    d.handle = m_streamHandle;
    hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(p);
    UInt32 coarse = 0, fine = 0;
    EntryPointInfo cur{};
    if ((rc = HDAVC_DB_LOGGED(kPlaySource, clip.GetEpCount(&coarse, &fine))) != 0) return rc;
    if ((rc = HDAVC_DB_LOGGED(kPlaySource, clip.GetEntryPointInfo(e, &cur))) != 0) return rc;
    // Without a following entry the range runs to the end of the clip.
    UInt32 endSpn = clip.GetNumberOfSourcePackets();
    if (e + 1 < fine) {
        EntryPointInfo next{};
        if ((rc = HDAVC_DB_LOGGED(kPlaySource, clip.GetEntryPointInfo(e + 1, &next))) != 0) return rc;
        endSpn = next.spn;
        // If the next entry belongs to another time sequence, this one ends where that sequence
        // starts, not at its first entry. With a sequence from packet 5000 whose first entry is at
        // 5040, the range ends at 5000, and the 40 packets between are left to the next read.
        if (next.stcIndex != cur.stcIndex) {
            StcRecord stc{};
            if ((rc = HDAVC_DB_LOGGED(kPlaySource, clip.GetStcInfo(next.stcIndex, &stc))) != 0) return rc;
            endSpn = stc.spnStcStart;
        }
    }
    d.address = UInt64{cur.spn} * kPacketBytes;
    d.sizeFull = (endSpn - cur.spn) * kPacketBytes;
    d.sizeOnlyI = std::min(cur.iEndBytes, d.sizeFull);
    // A seamless connection reads from the file's or the STC sequence's start.
    UInt8 condition = 1;
    if (pl.GetConnectionCondition(p, &condition) == 0 && (condition == 5 || condition == 6) && m_codingType == 0) {
        UInt64 start = d.address;
        if (e == 0) {
            start = 0;
        } else {
            EntryPointInfo prev{};
            StcRecord stc{};
            if ((rc = HDAVC_DB_LOGGED(kPlaySource, clip.GetEntryPointInfo(e - 1, &prev))) != 0) return rc;
            // Only the first entry of a sequence is extended, back to the sequence's start. For
            // any other entry, the packets before it were part of the entry before.
            if (prev.stcIndex != cur.stcIndex) {
                if ((rc = HDAVC_DB_LOGGED(kPlaySource, clip.GetStcInfo(cur.stcIndex, &stc))) != 0) return rc;
                start = UInt64{stc.spnStcStart} * kPacketBytes;
            }
        }
        // Start and sizes change together, so the end of the range stays put. If entry 0 lies at
        // packet 40, the address drops by 7680 bytes to 0, and both sizes grow by 7680.
        const UInt32 grow = static_cast<UInt32>(d.address - start);
        d.sizeFull += grow;
        d.sizeOnlyI += grow;
        d.address = start;
    }
    if (GetDispEpInfo(7) != 0) {
        MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
        dbg.PutStrLn("***** Get Read Info *****");
        dbg.PutStrLn("<Next Ep Address>");
        dbg.PutStr("  file name   : ");
        dbg.PutStrLn(name);
        dbg.PutStr("  dir name    : ");
        dbg.PutStrLn("STREAM");
        dbg.PutStr("  handle      : ");
        dbg.PutHexLn(8, d.handle);
        dbg.PutStr("  address     : ");
        dbg.PutHex(8, static_cast<UInt32>(d.address >> 32));
        dbg.PutHexLn(8, static_cast<UInt32>(d.address));
        dbg.PutStr("  size(FULL)  : ");
        dbg.PutHexLn(8, d.sizeFull);
        dbg.PutStr("  size(ONLYI) : ");
        dbg.PutHexLn(8, d.sizeOnlyI);
    }
    *out = d;
    return 0;
}
