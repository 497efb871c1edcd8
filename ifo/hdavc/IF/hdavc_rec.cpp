/*
 * Runs a movie recording from the readiness check to the closed file, keeping the index, the
 * playlist in slot 0, the clip of the current play item and the journal in step with the stream.
 * MovieRecReady prepares the set, OpenRecFile opens a stream, AddEPInfo takes batches of units,
 * ChangeRecFile goes on in another file within a chapter, and CloseRecFile ends it. They share
 * m_playItem, m_chapterEpCount, the waiting units and the queue of file names, so their order
 * matters. RegisterClip files a finished stream without that state, and GetPgStream builds the
 * date caption's packets.
 */
#include "ifo/hdavc/IF/hdavc_rec.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_common.h"
#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/CMN/hdavc_packet.h"
#include "ifo/hdavc/CMN/hdavc_param.h"
#include "ifo/hdavc/CMN/hdavc_rledata.h"
#include "ifo/hdavc/CMN/hdavc_util.h"
#include "ifo/hdavc/DB/hdavc_clpi.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"
#include "ifo/hdavc/DB/hdavc_index.h"
#include "ifo/hdavc/DB/hdavc_mpls.h"
#include "mpr/etc/pub_gps.h"

namespace {
constexpr const char* kRecSource = "hdAvcIfo_Rec";
// Clip names are five decimal digits, so this is the largest number a name can carry. The two
// searches for a free clip number use it as the bound that ends them when no number fits.
constexpr UInt32 kMaxNumber = 99999;
// The one journal result that MovieRecReady logs and then turns into success, so a sector that
// cannot be used does not stop a recording from starting.
constexpr UInt32 kBackupSectorInvalid = 0xa0100003;
constexpr UInt32 kJournalOff = 0xa0100001;
// After this result from writing a playlist BackupPlayList does not cancel the pack write; after
// other failures it does.
constexpr UInt32 kPackWrite = 0xa0100002;
constexpr UInt32 kRecIllegalData = 0xa0510026;
// What the playlist summary update answers for a playlist the index does not list yet.
// UpdateTitleEntry takes it as the cue to register the title and not as a failure.
constexpr UInt32 kNotATitle = 0xa051001f;
// Units waiting for the journal at most (the batch written once the library's recording
// count threshold of them wait; the journal given up for the files themselves below the
// library's reserve of journal room).
constexpr UInt32 kMaxBufferedEntries = hdAvcIfo_Rec::kMaxEpInfoCount;

// Hands the code back after logging it, so an error exit is a single return statement. The line
// passed in is the caller's own __LINE__, which is what tells apart the many exits that share one
// code.
UInt32 rec_logged(UInt32 line, UInt32 rc) {
    hdAvcIfo_Log::LogError(kRecSource, line, rc);
    return rc;
}
}  // namespace

// The defaults describe a 1440 by 1080 AVC picture, Main profile at level 4.0, which is what holds
// until SetRecAttribute is called. The waiting-unit buffer gets its full size here because
// AddEPInfo writes into it by index and never grows it. The palette is made for two entries, the
// background and the text colour that GetPgStream sets.
hdAvcIfo_Rec::hdAvcIfo_Rec(hdAvcIfo_Common* holder, hdAvcIfo_DB* db, hdAvcIfo_DBTools* tools)
    : mp_holder(holder), mp_db(db), mp_tools(tools), m_attribute{17, 0, 0, 2, 1, 1}, m_width(1440), m_height(1080),
      m_sizeCode(2), m_profile(77), m_level(40), m_reserved(0),
      m_playListDivide(false), m_newPlayList(false), m_open(false), m_date{}, m_fileNumber(-1), m_handle(0), m_name{},
      m_gpsNext(0), m_engine{}, m_videoType(3), m_chapterEpCount(0), m_chapterFirstSptm(0), m_fileStart(0),
      m_lastEnd(0), m_playItem(0), m_pending(kMaxBufferedEntries), m_pendingCount(0), m_firstPendingSpn(0),
      m_overlapCount(0), m_overlap{}, m_pds(2), m_pgSegmentSize{}, m_pgPtsOffset{} {}

// An object destroyed with a stream still open only closes the handle. Nothing is trimmed,
// journalled or summarised on this path, so a recording that is to be kept has to go through
// CloseRecFile first.
hdAvcIfo_Rec::~hdAvcIfo_Rec() { AbandonRecFile(); }

// Turns the recorder's mode into the picture size, size code, profile and level that
// MakeStreamCodingInfo later writes into the clip and the title. Modes outside 16 to 23 and an
// aspect other than 1 are refused with 0xa051001b.
UInt32 hdAvcIfo_Rec::SetRecAttribute(const hdAvcIfo_RecAttribute* attribute) {
    if (attribute == nullptr) return rec_logged(__LINE__, hdavc::kBadArgument);
    m_attribute = *attribute;
    m_videoType = 3;
    // Modes 16 to 20 record 1440 wide, 21 to 23 full width.
    if (attribute->recMode < 16 || attribute->recMode > 23) return rec_logged(__LINE__, 0xa051001b);
    // Mode 17 gives 1440 and size code 2, mode 21 gives 1920 and size code 1; the width-swap
    // parameter exchanges the two results. Width and code must change together, because
    // CompareTitleAttr compares the width with the title's code while the clip stores the code
    // itself.
    bool full = attribute->recMode >= 21;
    if (hdAvcIfo_Param::IsSwapRecWidth()) full = !full;
    m_width = full ? 1920 : 1440;
    m_height = 1080;
    m_sizeCode = full ? 1 : 2;
    if (attribute->aspect != 1) return rec_logged(__LINE__, 0xa051001b);
    // The camera's codec codes Main profile (its MP4 reader takes no other): the recording is
    // declared so; the profile-swap bit declares High.
    m_profile = hdAvcIfo_Param::IsSwapRecProfile() ? 100 : 77;
    m_level = 40;
    return hdavc::kOk;
}

// Tells the multiplexer how to lay out the coming stream: PIDs, picture, first time stamps and,
// when the journal holds a seamless state, the buffer values and clock to go on from. The PIDs
// given here are the same ones CleanBreakSeamless and MakeStreamCodingInfo write into the play
// item and the clip, so a change must be made in all of them.
UInt32 hdAvcIfo_Rec::GetRecInformation(hdAvcIfo_RecInformation* info) {
    if (info == nullptr) return rec_logged(__LINE__, hdavc::kBadArgument);
    *info = hdAvcIfo_RecInformation{};
    const bool pal = mp_holder->mp_config->Is50Hz();
    // The video's first decoding time is 90000, one second at 90 kHz, and its presentation follows
    // one frame later. With a frame of 3600 ticks the start is 93600. AddDetectedFaceInfo and
    // StoreClipSideInfo add the same sum to their offsets, which keeps side information on the
    // stream's time line.
    const UInt32 start = mp_holder->mp_config->GetRecFrameDuration() + 90000u;  // one frame after the first second
    info->pmtPid = 0x0100;
    info->videoPid = 0x1011;
    info->audioPid = 0x1100;
    // 0xFFFF stands for no caption stream. The same test of pgType decides in MakeStreamCodingInfo
    // whether the clip declares one.
    info->pgPid = m_attribute.pgType != 0 ? 0x1200 : 0xFFFF;
    info->resolutionH = m_width;
    info->resolutionV = m_height;
    info->frameRate = pal ? 2 : 3;
    info->maxGraphicsPacketCnt = 32;
    info->leastGraphicsBufSize = 0x2000;
    Backup::SeamlessInfo seamless{};
    const bool connected = mp_holder->mp_backup->GetSeamlessInfo(&seamless);
    info->b_isSeamlessRec = connected ? 1 : 0;
    if (connected) {
        // The new stream goes on from the previous one's clock: its SCR moves with the
        // video start, 33-bit values.
        info->videoInputBufferValue = seamless.vBuf;
        info->audioInputBufferValue = seamless.aBuf;
        info->targetVbrBufferValue = seamless.tgtVbr;
        info->guaranteedVbrBufferValue = seamless.grtVbr;
        info->startScrExtension = seamless.scrExt;
        // Bit 0 of validBits is the 33rd bit of the previous video end and bit 3 that of its clock
        // base. The clock moves by as much as the video does: with an end of 900000, a clock of
        // 850000 and a start of 93600, the new clock is 850000 - 806400 = 43600, again 50000 ticks
        // before the video. The mask lets the subtraction wrap at 33 bits.
        const UInt64 vEnd = UInt64{seamless.validBits & 1u} << 32 | seamless.vEndPts;
        const UInt64 scr = UInt64{seamless.validBits >> 3 & 1u} << 32 | seamless.scrBase;
        const UInt64 moved = (scr - (vEnd - start)) & 0x1ffffffffull;
        info->startScrBase31_0 = static_cast<UInt32>(moved);
        // The upper four bits are taken over and the lower four cleared, since they belonged to
        // the previous stream's times. Bit 3 is then set again if the moved clock base needs its
        // 33rd bit.
        info->timeBits = static_cast<UInt8>((seamless.validBits & ~0x0fu) | (moved >> 32 != 0 ? 0x08u : 0));
    }
    info->videoStartPts31_0 = start;
    info->audioStartPts31_0 = start;
    info->videoStartDts31_0 = 90000;
    info->b_isLine21Rec = info->resolutionV <= 576 ? 1 : 0;
    info->b_existEndOfSequence = hdAvcIfo_Param::IsNoEndOfSeq() ? 0 : 1;
    info->b_existEndOfStream = 0;
    info->b_isHighProfile = m_profile == 100 ? 1 : 0;
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    dbg.PutStrLn("***** Get Rec Information *****");
    auto line = [&dbg](const char* label, UInt32 value) {
        dbg.PutStr(label);
        dbg.PutHex0x(value);
        dbg.PutCrLf();
    };
    line("  pmtPID         : ", info->pmtPid);
    line("  Seamless       : ", info->b_isSeamlessRec);
    line("   + V Buf       : ", info->videoInputBufferValue);
    line("   + A Buf       : ", info->audioInputBufferValue);
    line("   + Tgt VBR     : ", info->targetVbrBufferValue);
    line("   + Grt VBR     : ", info->guaranteedVbrBufferValue);
    line("   + V_E_PTS     : ", info->videoStartPts31_0);
    line("   + A_E_PTS     : ", info->audioStartPts31_0);
    line("   + V_E_DTS     : ", info->videoStartDts31_0);
    line("   + SCR Base    : ", info->startScrBase31_0);
    line("   + SCR Ext.    : ", info->startScrExtension);
    dbg.PutStr("  resolutionH    : ");
    dbg.PutDecLn(info->resolutionH);
    dbg.PutStr("  frameRate      : ");
    dbg.PutStrLn(info->frameRate == 2 ? "25" : info->frameRate == 3 ? "29.97" : "UNKNOWN");
    line("  Graphic Packet : ", info->maxGraphicsPacketCnt);
    line("  line21         : ", info->b_isLine21Rec);
    line("  end of seq     : ", info->b_existEndOfSequence);
    line("  end of stream  : ", info->b_existEndOfStream);
    line("  AVC Profile    : ", info->b_isHighProfile);
    return hdavc::kOk;
}

UInt32 hdAvcIfo_Rec::GetRecAttribute(UInt32* tvSystem, hdAvcIfo_RecAttribute* attribute, UInt16* width,
                                     UInt16* height) const {
    // All four results are required, and nothing is written when one of the pointers is null.
    if (tvSystem == nullptr || attribute == nullptr || width == nullptr || height == nullptr)
        return rec_logged(__LINE__, hdavc::kBadArgument);
    *tvSystem = mp_holder->mp_config->Is50Hz() ? 1 : 0;
    *attribute = m_attribute;
    *width = m_width;
    *height = m_height;
    return hdavc::kOk;
}

void hdAvcIfo_Rec::DumpRecAttribute() const {
    MonCtrl& err = hdAvcIfo_Mon::Err();
    auto named = [&err](const char* label, const char* value) {
        err.PutStr(label);
        err.PutStrLn(value);
    };
    // Looks the value up by position in the list of names, and a value past the end of the list
    // gives the fallback text instead of reading outside it. With the two audio names, 1 prints
    // L-PCM and 2 prints UNKNOWN.
    auto pick = [](UInt32 value, std::initializer_list<const char*> names, const char* other = "UNKNOWN") {
        return value < names.size() ? names.begin()[value] : other;
    };
    const hdAvcIfo_RecAttribute& a = m_attribute;
    err.PutStrLn("<Rec Attribute>");
    err.PutStr("  Stream Handle  : ");
    err.PutStr(m_open ? "OPENED " : "CLOSED ");
    err.PutHexLn(8, m_handle);
    named("  Video Type     : ", m_videoType == 1 ? "MPEG-2" : m_videoType == 3 ? "AVC" : "UNKNOWN");
    named("  Picture Type   : ", a.pictureType == 0 ? "INTERLACE" : "PROGRESSIVE");
    named("  Audio Type     : ", pick(a.audioType, {"AC3", "L-PCM"}));
    err.PutStr("  Audio Ch       : ");
    err.PutDecLn(a.audioChannels);
    named("  Aspect Ratio   : ", pick(a.aspect, {"4:3", "16:9"}));
    named("  PG Type        : ",
          pick(a.pgType, {"NONE", "Year/Month/Day", "Day/Month/Year", "Month(Num)/Day/Year", "Month(Str)/Day/Year"}));
    err.PutStr("  Resolution     : ");
    err.PutDec(m_width);
    err.PutStr("x");
    err.PutDecLn(m_height);
    named("  HorizontalSize : ", pick(m_sizeCode, {"UNKNOWN", "1920", "1440", "1280", "720"}));
    err.PutStr("  Profile/Level  : ");
    err.PutStr(m_profile == 100 ? "HIGH/" : m_profile == 77 ? "MAIN/" : "UNKNOWN/");
    err.PutStrLn(m_level == 30   ? "3.0"
                 : m_level == 31 ? "3.1"
                 : m_level == 32 ? "3.2"
                 : m_level == 40 ? "4.0"
                 : m_level == 41 ? "4.1"
                                 : "UNKNOWN");
    named("  TV System      : ", mp_holder->mp_config->Is50Hz() ? "PAL" : "NTSC");
    named("  PL Divide      : ", m_playListDivide ? "ENABLE" : "DISABLE");
    err.PutStrLn("<Rec Internal Parameter>");
    err.PutStr("  EP Counter     : ");
    err.PutDecLn(m_chapterEpCount);
    err.PutStr("  Chapter S_PTM  : ");
    err.PutHexLn(8, m_chapterFirstSptm);
    err.PutStr("  Chapter E_PTM  : ");
    err.PutHexLn(8, m_lastEnd);
    err.PutStr("  PlayItem ID    : ");
    err.PutDecLn(m_playItem);
    err.PutStrLn("<Overlap File Name>");
    err.PutStr("  Reserved Num  : ");
    err.PutDecLn(m_overlapCount);
    for (UInt32 i = 0; i < m_overlapCount; ++i) {
        err.PutStr("  File Name[");
        err.PutDec(i);
        err.PutStr("]  : ");
        err.PutStrLn(m_overlap[i]);
    }
}

// Asks whether the medium has numbers and room for one more recording after the photo movies'
// reserve is set aside. It is refused without an index, when the medium holds contents of the
// other TV system, or when the title entries, playlists, free playlist numbers or clip numbers
// would run out. It changes nothing, so it may be asked at any time.
bool hdAvcIfo_Rec::IsAbleToRecord() {
    if (!mp_db->HasIndex()) return false;
    hdAvcIfo_IndexExtData& ext = *mp_db->GetIndex()->GetExtData();
    const hdAvcIfo_IndexMakerPriv& maker = *ext.GetMakerPriv();
    // The photo movies' reserve in playlists of 255 clips.
    const UInt32 reserved = (m_reserved + 254) / 255;
    // Counts the playlists as they would stand with the reserve, the present titles and one new
    // playlist, and adds one for each of the two lookups that finds no title (0xffff). The
    // division above rounds up: a reserve of 255 clips needs 509 / 255 = 1 playlist, and 256 clips
    // need 510 / 255 = 2.
    UInt32 playLists = reserved + ext.GetTable()->TitleCount() + 1;
    if (mp_tools->GetTitleNoByMakerKey(1) == 0xffff) ++playLists;
    if (mp_tools->GetTitleNoByType(1) == 0xffff) ++playLists;
    UInt8 is60 = 0, is50 = 0;
    ext.GetUIAppInfo()->GetFlags(&is60, &is50, nullptr);
    const bool otherSystem = (mp_holder->mp_config->Is50Hz() ? is60 : is50) != 0;
    return !otherSystem && ext.SumTitleEntryCounts() < hdAvcIfo_Param::GetMaxClipNum() && playLists < 1000 &&
           ext.GetRemainNumberCount(1) >= reserved + 1 &&
           reserved + 1 + maker.GetClipCount() + maker.GetInvalidClipCount() < 4000;
}

// Compares the recording about to start with the picture the latest title was made with, because a
// title keeps one kind of picture. A known but different value sets the flag and still returns
// kOk; a code outside the tables is an error, returned at once with the remaining fields
// unchecked.
UInt32 hdAvcIfo_Rec::CompareTitleAttr(const IndexVideoAttr& attr, bool* differs) const {
    *differs = false;
    // The flag can only go from false to true here, so a later field that matches does not hide an
    // earlier one that did not.
    auto differ = [differs](bool same) {
        if (!same) *differs = true;
    };
    switch (attr.codingType) {
    case 0x02: differ(m_videoType == 1); break;
    case 0x1b: differ(m_videoType == 3); break;
    default: return rec_logged(__LINE__, 0xa051001b);
    }
    // Size codes count from 1, so code 2 is 1440. The range test must come before the subscript
    // because the code was read from the index.
    static const UInt16 kWidths[] = {1920, 1440, 1280, 720};
    if (attr.sizeCode < 1 || attr.sizeCode > 4) return rec_logged(__LINE__, 0xa051001b);
    differ(m_width == kWidths[attr.sizeCode - 1]);
    // Lines and scan of each video format.
    static const struct {
        UInt16 lines;
        bool progressive;
    } kFormats[] = {{480, false}, {576, false}, {480, true}, {1080, false}, {720, true}, {1080, true}};
    if (attr.videoFormat < 1 || attr.videoFormat > 6) return rec_logged(__LINE__, 0xa051001b);
    // Both the lines and the scan have to match. An interlaced 1080 recording fits format 4, whose
    // row is 1080 without progressive, and differs from format 6, which has the same lines.
    // MakeStreamCodingInfo assigns its format numbers by the same numbering.
    differ(m_height == kFormats[attr.videoFormat - 1].lines &&
           (m_attribute.pictureType != 0) == kFormats[attr.videoFormat - 1].progressive);
    const bool pal = mp_holder->mp_config->Is50Hz();
    // Code 3 is 25 pictures a second and code 4 is 29.97, the two rates recorded here. The other
    // listed codes are legal in a title but can never equal the recording's rate, so they mean a
    // difference and not an error.
    switch (attr.frameRate) {
    case 3: differ(pal); break;
    case 4: differ(!pal); break;
    case 1:
    case 2:
    case 6:
    case 7: differ(false); break;
    default: return rec_logged(__LINE__, 0xa051001b);
    }
    switch (attr.aspectRatio) {
    case 2: differ(m_attribute.aspect == 0); break;
    case 3: differ(m_attribute.aspect == 1); break;
    default: return rec_logged(__LINE__, 0xa051001b);
    }
    return hdavc::kOk;
}

// Decides whether the next recording can join the latest real title or needs a new playlist.
// Either output may be null. A clip is always asked for, as every recording gets its own. The
// return value says whether recording is possible at all; a title that cannot take more is
// reported through playListCreate and not as an error.
UInt32 hdAvcIfo_Rec::CheckRecordable(UInt8* playListCreate, UInt8* clipInfoCreate) {
    UInt8 create = 0;
    if (clipInfoCreate != nullptr) *clipInfoCreate = 1;
    if (playListCreate != nullptr) *playListCreate = 0;
    if (!IsAbleToRecord()) return rec_logged(__LINE__, hdavc::kNotPossible);
    hdAvcIfo_IndexExtData& ext = *mp_db->GetIndex()->GetExtData();
    hdAvcIfo_IndexMakerPriv& maker = *ext.GetMakerPriv();
    const UInt32 titles = ext.GetTable()->CountType1();
    if (titles == 0) {
        // The first recording makes the title.
        if (playListCreate != nullptr) *playListCreate = 1;
        return hdavc::kOk;
    }
    // The last real title in table order is the candidate. FindLastRealPlayList picks it by the
    // same rule, so the check and the later load mean the same playlist.
    const UInt32 entry = ext.GetTable()->IndexOfType1(titles - 1);
    char name[6] = {};
    UInt8 type = 0;
    UInt32 rc = ext.GetTable()->GetTitleEntry(entry, name, &type);
    if (rc != hdavc::kOk) return rec_logged(__LINE__, rc);
    if (maker.GetClipCount() == 0) return rec_logged(__LINE__, 0xa051001b);
    if (m_playListDivide) create = 1;
    IndexVideoAttr attr{};
    bool differs = false;
    if ((rc = maker.GetVideoAttr(entry, &attr)) == hdavc::kOk) rc = CompareTitleAttr(attr, &differs);
    if (differs) create = 1;
    // Status, marks and totals can be examined only when slot 0 holds the candidate title. With
    // another playlist there, or none, the attributes above and the index summary below decide
    // alone, which is why MovieRecReady asks again after loading the playlist.
    if (rc == hdavc::kOk && mp_db->IsPlayListExist(0) && std::memcmp(mp_db->GetPlayList(0)->GetName(), name, 5) == 0) {
        const Int32 status = mp_db->GetPlayList(0)->GetStatus()->GetStatus();
        if (status == hdAvcIfo_Status::kProhibitUpdate || status == hdAvcIfo_Status::kNotFound ||
            status == hdAvcIfo_Status::kIllegalData)
            create = 1;
        // Marks another maker or model wrote: the recording does not join their title.
        if (mp_db->GetPlayList(0)->GetExtData()->GetMarkExt()->CheckMakers(true) != 0) create = 1;
        if (create == 0) {
            // Room left in the title's clips and in its playlist file.
            const UInt32 device = mp_holder->mp_config->GetRecordingDevice();
            // The totals are compared as fine entry points (1), coarse entry points (2) and
            // information size (0), each against its limit less a margin for the recording device,
            // so that the recording to come still fits. A sum that fails with kInternal counts as
            // a full title and asks for a new playlist; other failures are returned.
            UInt32 totals[3] = {};
            const UInt32 summed = mp_tools->GetPlayListTotals(0, totals);
            if (summed == hdavc::kInternal) {
                create = 1;
            } else if (summed != hdavc::kOk) {
                rc = rec_logged(__LINE__, summed);
            } else if (totals[1] > 180000 - hdAvcIfo_Param::GetRecEpFineMargin(device) ||
                       totals[2] > 0x6000 - hdAvcIfo_Param::GetRecEpCoarseMargin(device) ||
                       totals[0] > 0x200000 - hdAvcIfo_Param::GetRecInfoSizeMargin(device) ||
                       mp_db->GetPlayList(0)->GetPlayItemCount() > 998) {
                create = 1;
            }
        }
    }
    if (playListCreate != nullptr) *playListCreate = create;
    if (ext.SumTitleEntryCounts() >= hdAvcIfo_Param::GetMaxClipNum()) rc = rec_logged(__LINE__, 0xa051001b);
    if (rc != hdavc::kOk || create != 0) return rc;
    // The last test uses the index's own summary, so it works even if the playlist is not loaded.
    // With a margin of 10, a title of 990 play items already sends the recording to a new
    // playlist. A summary that cannot be read leaves the earlier answer as it is.
    UInt32 items = 0, marks = 0, fileSize = 0, highlight = 0;
    UInt64 duration = 0;
    if (maker.GetEntryInfo(entry, &items, &marks, &duration, &fileSize, &highlight) == hdavc::kOk &&
        items + hdAvcIfo_Param::GetRecPlayListMargin(mp_holder->mp_config->GetRecordingDevice()) >= 1000 &&
        playListCreate != nullptr)
        *playListCreate = 1;
    return hdavc::kOk;
}

// Says whether recording can start without the longer preparation: the latest title can be joined,
// the journal works and has room, and the file system reports itself ready. The journal's room and
// the file system are asked about only after CheckRecordable has succeeded.
UInt32 hdAvcIfo_Rec::CheckHRecEnable(UInt8* enable) {
    if (enable == nullptr) return rec_logged(__LINE__, hdavc::kBadArgument);
    UInt8 playListCreate = 0, clipInfoCreate = 0, fsEnable = 0;
    UInt32 rc = mp_db->HasIndex() ? CheckRecordable(&playListCreate, &clipInfoCreate) : hdavc::kNotPossible;
    Backup& backup = *mp_holder->mp_backup;
    const bool failed = backup.IsBackupFailed() != 0;
    *enable = playListCreate == 0 && !failed ? 1 : 0;
    if (rc == hdavc::kOk) {
        UInt32 remain = 0;
        backup.GetRemain(&remain);
        if (remain < hdAvcIfo_Param::GetMinFreeSpace(mp_holder->mp_config->GetRecordingDevice())) *enable = 0;
        const UInt32 asked = mp_holder->mp_file->GetEnableHRec(hdAvcIfo_Param::GetRecCheckCount(), &fsEnable);
        if (asked != hdavc::kOk) rc = rec_logged(__LINE__, asked);
        if (fsEnable == 0) *enable = 0;
    }
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    dbg.PutStrLn("***** Check HRec Enable *****");
    auto line = [&dbg](const char* label, UInt32 value) {
        dbg.PutStr(label);
        dbg.PutDecLn(value);
    };
    line("  HRec Enable     : ", *enable);
    line("  FS HRec Enable  : ", fsEnable);
    line("  PlayList Create : ", playListCreate);
    line("  ClipInfo Create : ", clipInfoCreate);
    line("  Backup Failed   : ", failed ? 1 : 0);
    return rc;
}

// The name buffer is cleared before anything can fail, so callers always hold a terminated string.
// Without an index or a real title the answer is kNoEntry, which ReloadPlayList and MovieRecReady
// treat as a first recording and not as an error.
UInt32 hdAvcIfo_Rec::FindLastRealPlayList(UInt32* entry, char* name6) const {
    std::memset(name6, 0, 6);
    if (!mp_db->HasIndex()) return hdavc_db::kNoEntry;
    hdAvcIfo_TableOfPLs& table = *mp_db->GetIndex()->GetExtData()->GetTable();
    const UInt32 titles = table.CountType1();
    if (titles == 0) return hdavc_db::kNoEntry;
    *entry = table.IndexOfType1(titles - 1);
    UInt8 type = 0;
    return table.GetTitleEntry(*entry, name6, &type);
}

// Brings the medium into the state a recording needs, in a fixed order: index, journal contents,
// directories, the choice between joining and a new title, room in the journal, a fresh sector,
// then the playlist in slot 0. Each step runs only while rc is still kOk. It is refused while a
// stream is open, because the per-recording state reset at the end would still be in use.
UInt32 hdAvcIfo_Rec::MovieRecReady() {
    if (m_open) return rec_logged(__LINE__, hdavc::kNotPossible);
    hdAvcIfo_File& file = *mp_holder->mp_file;
    Backup& backup = *mp_holder->mp_backup;
    UInt32 rc = hdavc::kOk;
    UInt8 create = 0, clip = 0;
    if (!mp_db->HasIndex()) rc = mp_db->CreateIndex();
    // The journal names the latest title for slot 0 while slot 0 holds another: the set is
    // rebuilt from the journal first.
    auto reloadFromJournal = [&]() -> UInt32 {
        UInt32 entry = 0;
        char name[6] = {};
        if (FindLastRealPlayList(&entry, name) != hdavc::kOk) return hdavc::kOk;
        const char* journalled = backup.GetPlayListFileName(0);
        const bool bound = mp_db->IsPlayListExist(0) && std::memcmp(mp_db->GetPlayList(0)->GetName(), name, 5) == 0;
        // Nothing is reloaded when the journal's slot 0 names some other playlist, or when the
        // latest title is already bound. In the second case the set in memory is the one to keep.
        if (std::memcmp(journalled, name, 5) != 0 || bound) return hdavc::kOk;
        return backup.FlashReload();
    };
    if (rc == hdavc::kOk) rc = reloadFromJournal();
    if (rc == hdavc::kOk && !backup.IsStreamDirExist()) rc = mp_tools->CreateBdmvDirs();
    if (rc == hdavc::kOk) rc = CheckRecordable(&create, &clip);
    if (rc == hdavc::kOk && create == 0) rc = reloadFromJournal();
    if (rc == hdavc::kOk) {
        // A journal short of room, or a title about to be left, has the files written first.
        UInt32 remain = 0;
        backup.GetRemain(&remain);
        const bool hasTitles = mp_db->GetIndex()->GetExtData()->GetTable()->CountType1() != 0;
        // The set is written out when the journal is short of room for a recording, and also when
        // a new title will take slot 0 from an existing one. The release that follows would
        // otherwise lose what the old title's objects still hold unwritten.
        if (remain < hdAvcIfo_Param::GetMinFreeSpace(mp_holder->mp_config->GetRecordingDevice()) ||
            (create != 0 && hasTitles))
            rc = mp_tools->FlushDB(true);
        if (rc == hdavc::kOk && create != 0) {
            mp_db->ReleaseAllClipInfo();
            mp_db->ReleasePlayList(0);
        }
        if (rc == hdavc::kOk && backup.IsBackupFailed() == 0) rc = backup.ChangeSector();
    }
    if (rc == kBackupSectorInvalid) {
        hdAvcIfo_Log::LogError(kRecSource, __LINE__, rc);
        rc = hdavc::kOk;
    }
    // Joining needs the title in slot 0. The question is then put a second time, because with the
    // playlist loaded CheckRecordable can see its status, its marks and its totals, and may now
    // ask for a new playlist after all.
    if (rc == hdavc::kOk && create == 0) {
        rc = ReloadPlayList();
        if (rc == hdavc::kOk) rc = CheckRecordable(&create, &clip);
    }
    // A new title has no earlier play item to follow, so the file system is told with handle 0
    // that there is no file to join on to.
    if (rc == hdavc::kOk && create != 0) file.SetSeamlessFile(static_cast<UInt32>(0));
    if (rc == hdavc::kOk) {
        UInt8 ready = 0;
        if (file.GetEnableHRec(hdAvcIfo_Param::GetRecCheckCount(), &ready) == hdavc::kOk && ready == 0) {
            hdAvcIfo_Mon::Dbg().PutStrLn("Need to Flush QC Volume.");
            file.FlushQCVolume();
        }
    }
    // The play item the recording begins: the first of a new title, else the next of the latest.
    m_playItem = create == 0 && mp_db->IsPlayListExist(0) ? mp_db->GetPlayList(0)->GetPlayItemCount() : 0;
    if (rc == hdavc::kOk) {
        // A seamless follow-on the file system cannot give is dropped.
        Backup::SeamlessInfo seamless{};
        // The journal's seamless state is good only if the file system can also continue the
        // earlier file. When it cannot, or the question fails, the state is cleared and the
        // cleared state written, so that GetRecInformation starts a clock of its own and
        // CleanBreakSeamless makes an ordinary connection.
        if (backup.GetSeamlessInfo(&seamless)) {
            UInt8 status = 0;
            const UInt32 asked = file.GetSeamlessStatus(&status);
            if (asked != hdavc::kOk || status == 0) {
                if (asked == hdavc::kOk) hdAvcIfo_Mon::Dbg().PutStrLn("Disable Seamless(File System)");
                backup.ClearSeamlessInfo();
                backup.WriteSeamlessInfo();
            }
        }
    }
    // Keeps the decision for later. The playlist itself is made by CleanBreakSeamless when the
    // first units arrive, so a recording that delivers no units leaves no empty title behind.
    m_newPlayList = create != 0;
    m_chapterEpCount = 0;
    m_pendingCount = 0;
    // A recording begins with no side information of its own.
    m_gps.clear();
    m_gpsNext = 0;
    m_faces.clear();
    std::memset(m_engine, 0, sizeof m_engine);
    return rc != hdavc::kOk ? rec_logged(__LINE__, rc) : rc;
}

// Makes slot 0 hold the latest real title and the journal know it. It does nothing more when both
// already agree, so CleanBreakSeamless can call it again at the start of each chapter. Having no
// title yet is a success with slot 0 left as it was.
UInt32 hdAvcIfo_Rec::ReloadPlayList() {
    UInt32 entry = 0;
    char name[6] = {};
    if (FindLastRealPlayList(&entry, name) != hdavc::kOk) return hdavc::kOk;  // the first recording makes the title
    UInt32 rc = hdavc::kOk;
    if (!mp_db->IsPlayListExist(0) || std::memcmp(mp_db->GetPlayList(0)->GetName(), name, 5) != 0) {
        // What the set changed is written before slot 0 takes another playlist.
        if (mp_db->IsPlayListExist(0) && mp_db->GetPlayList(0)->GetStatus()->IsUpdated() &&
            (rc = mp_tools->FlushDB(false)) != hdavc::kOk)
            return rec_logged(__LINE__, rc);
        if ((rc = mp_tools->LoadPlayList(0, name)) != hdavc::kOk) return rec_logged(__LINE__, rc);
    }
    // The journal describes changes relative to a playlist it holds. If its slot 0 names another
    // one, the whole playlist is copied in before any play item is added to it.
    if (std::memcmp(mp_holder->mp_backup->GetPlayListFileName(0), name, 5) != 0) rc = BackupPlayList(0);
    return rc;
}

// Puts a complete playlist into the journal as a begin, the bytes and an end that carries the same
// length. An error anywhere in between marks the journal as failed, since a half-written copy
// could not be used for a rebuild. A journal that has already failed is not an error for the
// caller.
UInt32 hdAvcIfo_Rec::BackupPlayList(UInt32 slot) {
    if (!mp_db->IsPlayListExist(slot)) return rec_logged(__LINE__, hdavc::kNotPossible);
    Backup& backup = *mp_holder->mp_backup;
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(slot);
    char name[6] = {};
    std::memcpy(name, pl.GetName(), 5);
    backup.CreatePlayList(slot, name);
    if (backup.IsBackupFailed() != 0) return hdavc::kOk;  // nothing is journalled
    const UInt32 n = pl.GetFileLength();
    UInt32 rc = backup.BeginPlayListFile(slot, n, static_cast<UInt32>(pl.GetStatus()->GetStatus()));
    if (rc == hdavc::kOk) {
        rc = pl.Write();
        if (rc != hdavc::kOk && rc != kPackWrite) mp_holder->mp_file->WritePackCancel();
    }
    if (rc == hdavc::kOk) rc = backup.EndPlayListFile(n);
    if (rc != hdavc::kOk) backup.SetError(true);
    return rc != hdavc::kOk ? rec_logged(__LINE__, rc) : rc;
}

// The queue holds the names of the stream files in the order they were started. Its head is copied
// with the terminator and stays in place; the closing calls take it away.
UInt32 hdAvcIfo_Rec::GetOverlapHead(char* name6) const {
    if (m_overlapCount == 0) return hdavc::kNoEntry;
    std::memcpy(name6, m_overlap[0], 6);
    return hdavc::kOk;
}

UInt32 hdAvcIfo_Rec::AddOverlapName(const char* name5) {
    if (m_overlapCount >= kMaxOverlap) return rec_logged(__LINE__, kJournalOff);
    std::memset(m_overlap[m_overlapCount], 0, 6);
    std::memcpy(m_overlap[m_overlapCount], name5, 5);
    ++m_overlapCount;
    return hdavc::kOk;
}

// Moves the remaining names up by one and clears the place that becomes free. With A, B and C
// queued, B and C remain and the third place is zero. An empty queue is left alone, so the closing
// calls need not check first.
void hdAvcIfo_Rec::RemoveOverlapHead() {
    if (m_overlapCount == 0) return;
    for (UInt32 i = 1; i < m_overlapCount; ++i) std::memcpy(m_overlap[i - 1], m_overlap[i], 6);
    --m_overlapCount;
    std::memset(m_overlap[m_overlapCount], 0, 6);
}

// Opens the stream for a new recording and drops the units still waiting from an earlier one. It
// relies on MovieRecReady having chosen the title, since the first batch of units acts on that
// choice.
UInt32 hdAvcIfo_Rec::OpenRecFile(UInt32* handle) {
    if (handle == nullptr || mp_holder->mp_file->GetDfs() == nullptr) return rec_logged(__LINE__, hdavc::kBadArgument);
    // One stream at a time: a second open journals nothing.
    if (m_open) return rec_logged(__LINE__, 0xa051001b);
    m_chapterEpCount = 0;
    m_pendingCount = 0;
    // Without the journal nothing but the medium can tell a stream a cut leaves nameless from
    // another device's: the recording marks its write begun first (its close's database write
    // takes the mark away).
    if (mp_holder->mp_backup->IsBackupFailed() != 0)
        hdAvcIfo_Log::LogError(kRecSource, __LINE__, mp_db->MarkUnjournalledRecording());
    UInt32 rc = OpenNext(handle);
    if (rc == hdavc::kOk) {
        MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
        dbg.PutStrLn("***** Open Rec File *****");
        dbg.PutStr("  File Handle     : ");
        dbg.PutHexLn(8, *handle);
        dbg.PutStr("  PlayList Create : ");
        dbg.PutDecLn(m_newPlayList ? 1 : 0);
        dbg.PutStr("  ClipInfo Create : ");
        dbg.PutDecLn(1);
        dbg.PutStr("  PlayItem ID     : ");
        dbg.PutDecLn(m_playItem);
    }
    return rc;
}

UInt32 hdAvcIfo_Rec::OpenNext(UInt32* handle) {
    hdAvcIfo_File& file = *mp_holder->mp_file;
    UInt32 rc = mp_db->HasIndex() ? hdavc::kOk : mp_db->CreateIndex();
    if (rc != hdavc::kOk) return rec_logged(__LINE__, rc);
    hdAvcIfo_IndexMakerPriv& maker = *mp_db->GetIndex()->GetExtData()->GetMakerPriv();
    const bool checked = mp_holder->mp_config->GetRecFileNameCheck();
    char name[16] = {};
    if (GetOverlapHead(name) == hdavc::kOk) {
        // The name the recorder queued for the file.
        file.AppendStreamExt(name);
        rc = OpenStreamFileByName(name);
    } else {
        // The index's first free clip number that no clip of the set holds. A stream file
        // already there under it (left by a recording the journal lost, or put there from
        // outside) is never written over: with the medium's name check it is listed as an
        // invalid stream, which takes its number for good, else the number is passed by.
        UInt32 skipped = 0;
        // Goes through the index's free numbers, with skipped as the position among them. If 00005
        // is free in the index but a clip in memory holds it, skipped becomes 1 and the next round
        // tries the following number. The loop ends with an opened file, with an error other than
        // kExists, or when the number of tries passes the largest possible name.
        for (UInt32 tries = 0; rc == hdavc::kOk; ++tries) {
            // The extension was appended to the previous candidate, so the whole buffer has to be
            // zero before a new five-digit number goes in.
            std::memset(name, 0, sizeof name);
            rc = maker.GetFreeClipNumber(name, skipped);
            if (rc != hdavc::kOk) break;
            if (tries > kMaxNumber) {
                rc = hdavc::kNotPossible;
                break;
            }
            if (mp_db->IsClipNumberHeld(hdAvcIfo_Util::DecStrToInt(name))) {
                ++skipped;
                continue;
            }
            file.AppendStreamExt(name);
            if (!checked) {
                UInt64 length = 0;
                // If the stream directory cannot be entered there is no length to ask for, and the
                // attempt goes on to OpenStreamFileByName, which makes the directory when it is
                // missing. Within the directory only kNotFound lets the number be used; any other
                // failure of the look ends the search.
                if (file.ChdirWithChk(file.GetStreamPath()) == hdavc::kOk) {
                    const UInt32 look = file.GetFileLength(name, &length);
                    if (look == hdavc::kOk) {
                        ++skipped;
                        continue;
                    }
                    if (look != hdavc::kNotFound) {
                        rc = look;
                        break;
                    }
                }
            }
            rc = OpenStreamFileByName(name);
            if (rc != hdAvcIfo_File::kExists) break;
            // Listed now, so the same place in the free numbers is the next number; one the
            // index would not list is passed by.
            rc = hdavc::kOk;
            if (maker.FindInvalidClip(name) == hdAvcIfo_IndexMakerPriv::kNone) ++skipped;
        }
    }
    if (rc != hdavc::kOk) return rec_logged(__LINE__, rc);
    // The five digits are kept without the extension, as clip names and journal records use them.
    // The list of units is emptied in the same place because TrimToStream takes its length as the
    // number of units in this file.
    std::memcpy(m_name, name, 5);
    m_name[5] = 0;
    m_fileNumber = static_cast<Int32>(hdAvcIfo_Util::DecStrToInt(m_name));
    m_eps.clear();
    *handle = m_handle;
    // The medium's index must be written with the recording, a new one included.
    mp_db->GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return hdavc::kOk;
}

// Opens a stream under a given name, making the stream directory on first use. After the directory
// is made it has to be entered again, since the first attempt to enter it failed. With the name
// check on, a file already there is never opened: its number is entered in the index as invalid
// and kExists tells OpenNext to try another.
UInt32 hdAvcIfo_Rec::OpenStreamFileByName(const char* name) {
    if (m_open) return rec_logged(__LINE__, 0xa051001b);
    hdAvcIfo_File& file = *mp_holder->mp_file;
    Backup& backup = *mp_holder->mp_backup;
    UInt32 rc = file.ChdirWithChk(file.GetStreamPath());
    if (rc == hdavc::kNotFound) {
        rc = file.MkdirWithChk(file.GetStreamPath());
        if (rc == hdavc::kOk) {
            backup.SetStreamDirExist(true);
            backup.WriteHdAvcStatus();
        }
        if (rc == hdavc::kOk) rc = file.ChdirWithChk(file.GetStreamPath());
    }
    if (rc != hdavc::kOk) return rec_logged(__LINE__, rc);
    if (mp_holder->mp_config->GetRecFileNameCheck()) {
        UInt64 length = 0;
        const UInt32 look = file.GetFileLength(name, &length);
        if (look == hdavc::kOk) {
            // The file is not ours to write over: its number is taken in the index.
            backup.AddInvalidStreamFile(name);
            hdAvcIfo_Index& index = *mp_db->GetIndex();
            rc = index.GetExtData()->GetMakerPriv()->SetInvalidClip(2, name);
            index.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
            return rec_logged(__LINE__, rc != hdavc::kOk ? rc : hdAvcIfo_File::kExists);
        }
        if (look != hdavc::kNotFound) return rec_logged(__LINE__, look);
    }
    // The journal learns the name before the file is created, so there is no moment at which the
    // file exists and the journal does not know about it.
    backup.CreateStreamFile(name);
    if ((rc = file.OpenStreamFile(name, 9, &m_handle)) != hdavc::kOk) return rec_logged(__LINE__, rc);
    m_open = true;
    file.SetSeamlessFile(m_handle);
    return hdavc::kOk;
}

// Opens the stream for a clip that already exists, which is the case after CreateNextClip. The
// name comes from the clip and no number is searched for. The name joins the queue here, while for
// the first file of a chapter CleanBreakSeamless adds it.
UInt32 hdAvcIfo_Rec::OpenCurrentClipStream(UInt32* handle) {
    if (m_open) return rec_logged(__LINE__, hdavc::kNotPossible);
    if (!mp_db->IsClipInfoExist(m_playItem)) return rec_logged(__LINE__, hdavc::kNotPossible);
    hdAvcIfo_File& file = *mp_holder->mp_file;
    char name[16] = {};
    std::memcpy(name, mp_db->GetClipInfo(m_playItem)->GetName(), 5);
    file.AppendStreamExt(name);
    UInt32 rc = file.ChdirWithChk(file.GetStreamPath());
    if (rc == hdavc::kOk) rc = file.OpenStreamFile(name, 9, &m_handle);
    if (rc != hdavc::kOk) return rec_logged(__LINE__, rc);
    m_open = true;
    std::memcpy(m_name, name, 5);
    m_name[5] = 0;
    m_fileNumber = static_cast<Int32>(hdAvcIfo_Util::DecStrToInt(m_name));
    m_eps.clear();
    *handle = m_handle;
    return AddOverlapName(m_name);
}

UInt32 hdAvcIfo_Rec::CloseCurrentStream() {
    RemoveOverlapHead();
    if (!m_open) return rec_logged(__LINE__, hdavc::kNotPossible);
    return CloseStream();
}

// The file is closed first so that its length is final when TrimToStream reads it. The stream
// counts as closed even when closing fails, and the trim is still carried out; the error from
// closing takes precedence over one from trimming.
UInt32 hdAvcIfo_Rec::CloseStream() {
    UInt32 rc = mp_holder->mp_file->CloseStreamFile(m_handle);
    m_open = false;
    const UInt32 trimmed = TrimToStream();
    if (rc == hdavc::kOk) rc = trimmed;
    return rc != hdavc::kOk ? rec_logged(__LINE__, rc) : rc;
}

UInt32 hdAvcIfo_Rec::TrimToStream() {
    // Units reported beyond what reached the file are not kept: the clip ends at its last
    // entry point inside the file, the play item where that unit ends.
    if (m_eps.empty() || !mp_db->IsClipInfoExist(m_playItem) || !mp_db->IsPlayListExist(0)) return hdavc::kOk;
    hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(m_playItem);
    if (std::memcmp(clip.GetName(), m_name, 5) != 0) return hdavc::kOk;
    hdAvcIfo_File& file = *mp_holder->mp_file;
    char streamName[16] = {};
    std::memcpy(streamName, m_name, 5);
    file.AppendStreamExt(streamName);
    UInt64 length = 0;
    UInt32 rc = file.Chdir(file.GetStreamPath());
    if (rc == hdavc::kOk) rc = file.GetFileLength(streamName, &length);
    if (rc != hdavc::kOk) return rc;
    // A source packet is 192 bytes, so a file of 19,200,000 bytes holds 100,000 packets. A
    // remainder shorter than a packet is dropped by the division. A clip that claims no more
    // packets than that needs no correction.
    const UInt32 packets = static_cast<UInt32>(length / 192);
    if (clip.GetNumberOfSourcePackets() <= packets) return hdavc::kOk;
    UInt32 coarse = 0, fine = 0;
    if ((rc = clip.GetEpCount(&coarse, &fine)) != hdavc::kOk) return rc;
    UInt32 keep = 0;
    EntryPointInfo ep{};
    while (keep < fine && clip.GetEntryPointInfo(keep, &ep) == hdavc::kOk && ep.spn < packets) ++keep;
    // At this point keep is the number of entry points that start inside the file. With none,
    // there is no last unit to end on, and the clip is left alone. The second test, together with
    // the one on first below, keeps the subscript into m_eps within its bounds.
    if (keep == 0 || keep > m_eps.size()) return hdavc::kOk;  // nothing of the file is described
    // The file's last units: the entry points of this file are its units in order.
    const UInt32 first = fine - static_cast<UInt32>(m_eps.size());
    if (keep <= first) return hdavc::kOk;
    // Every entry point inside the file: only its packet count is cut, the last unit ending
    // where it was told to.
    if (keep < fine) {
        // With ten units of which eight start inside the file, keep is 8 and first is 0, so the
        // eighth unit, m_eps[7], supplies the new end. The clip, the play item and m_lastEnd all
        // have to take that same time, or the playlist would point past the clip.
        const UInt32 end = m_eps[keep - first - 1].endTime;
        if ((rc = clip.TruncateAtEntry(keep, end)) != hdavc::kOk) return rc;
        if ((rc = mp_db->GetPlayList(0)->SetOutTime(m_playItem, end)) != hdavc::kOk) return rc;
        m_lastEnd = end;
    }
    clip.SetNumberOfSourcePackets(packets);
    bool added = false;
    // The clip's size and end have changed, so its summary in the index and the title's summary
    // are made again before the set is marked for writing.
    rc = mp_tools->UpdateClipEntry(m_playItem);
    if (rc == hdavc::kOk) rc = UpdateTitleEntry(&added);
    MarkUpdated();
    return rc;
}

// Marks whichever of the three objects exist as changed. CloseRecFile counts changed clips by this
// status, and slot 0 is flushed before it is replaced only when its status says so.
void hdAvcIfo_Rec::MarkUpdated() {
    if (mp_db->HasIndex()) mp_db->GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    if (mp_db->IsPlayListExist(0)) mp_db->GetPlayList(0)->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    if (mp_db->IsClipInfoExist(m_playItem))
        mp_db->GetClipInfo(m_playItem)->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
}

// Takes one batch of finished units for the open file. The first batch of a chapter creates the
// clip and play item through CleanBreakSeamless; later ones extend them, and a batch marked last
// closes the chapter. All times are in 45 kHz and sizes in packets. Besides errors it can return
// 0xa0510024, which means that the units were taken and that the writer should now call
// ChangeRecFile.
UInt32 hdAvcIfo_Rec::AddEPInfo(const hdAvcIfo_EpRecord* ep, UInt32 count, UInt32 last, const void* dateTime,
                               const Backup::SeamlessInfo* seamless, UInt8 seamlessEnable) {
    if (ep == nullptr || count == 0) return hdavc::kBadArgument;
    if (!m_open) return hdavc::kNotPossible;
    // The waiting units and the new ones share one buffer of fixed size, so a batch that would
    // overrun it is refused before any state has changed.
    if (count + m_pendingCount > kMaxBufferedEntries) return rec_logged(__LINE__, 0xa0510005);
    const Backup::SeamlessInfo noSeamless{};
    if (seamless == nullptr) {
        seamless = &noSeamless;
        seamlessEnable = 0;
    }
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    if (dbg.GetEnable()) {
        dbg.PutStrLn("***** Add EP Info *****");
        dbg.PutStr("  ep_num     : ");
        dbg.PutDecLn(count);
        dbg.PutStr("  b_last_ruv : ");
        dbg.PutDecLn(last);
        // The writer's local time of the units (none: the clock's is taken) and the state the
        // next recording may join seamlessly.
        const hdAvcIfo_RecDateTime* local = static_cast<const hdAvcIfo_RecDateTime*>(dateTime);
        if (local != nullptr) {
            const Int32 offset = local->timeZone;
            dbg.PutStr("  Time Diff : ");
            if (offset < 0) dbg.PutChar('-');
            dbg.PutDecLn(static_cast<UInt32>(offset < 0 ? -offset : offset));
            dbg.PutStr("  Local Time : ");
            dbg.PutDecWidth(4, local->year);
            dbg.PutChar('/');
            dbg.PutDecWidth(2, local->month);
            dbg.PutChar('/');
            dbg.PutDecWidth(2, local->day);
            dbg.PutSpace();
            dbg.PutDecWidth(2, local->hour);
            dbg.PutChar(':');
            dbg.PutDecWidth(2, local->minute);
            dbg.PutChar(':');
            dbg.PutDecWidthLn(2, local->second);
        }
        dbg.PutStr("  Seamless    : ");
        dbg.PutDecLn(seamlessEnable);
        const struct {
            const char* label;
            UInt32 value;
        } rows[] = {{"   + V Buf    : ", seamless->vBuf},    {"   + A Buf    : ", seamless->aBuf},
                    {"   + Tgt VBR  : ", seamless->tgtVbr},  {"   + Grt VBR  : ", seamless->grtVbr},
                    {"   + V_E_PTS  : ", seamless->vEndPts}, {"   + A_E_PTS  : ", seamless->aEndPts},
                    {"   + V_E_DTS  : ", seamless->vEndDts}, {"   + SCR Base : ", seamless->scrBase},
                    {"   + SCR Ext. : ", seamless->scrExt}};
        for (const auto& row : rows) {
            dbg.PutStr(row.label);
            dbg.PutHexLn(8, row.value);
        }
        dbg.PutStrLn("No.  S_PTM     I_PTM     E_PTM   Size(Pck) IEND(Pck) V-offset");
        for (UInt32 i = 0; i < count; ++i) {
            dbg.PutDec(i);
            dbg.PutStr("  ");
            for (UInt32 v : {ep[i].startTime, ep[i].iPictureTime, ep[i].endTime, ep[i].size, ep[i].iPictureEnd,
                             ep[i].videoOffset}) {
                dbg.PutHex(8, v);
                dbg.PutStr(" ");
            }
            dbg.PutCrLf();
        }
    }
    if (m_chapterEpCount == 0) {
        // The writer's date of the chapter's first units; one it could not take is the clock's.
        const hdAvcIfo_RecDateTime* date = static_cast<const hdAvcIfo_RecDateTime*>(dateTime);
        const bool dated = date != nullptr && date->year != 0 && date->month != 0 && date->month <= 12 &&
                           date->day != 0 && date->day <= 31 && date->hour <= 23 && date->minute <= 59 &&
                           date->second <= 59;
        if (dated) m_date = *date;
        else m_date = hdAvcIfo_RecDateTime{};
    }
    // The last waiting unit's distance reaches the first new one's I picture.
    if (m_pendingCount != 0) {
        EpEntryRecord& tail = m_pending[m_pendingCount - 1];
        // When the last unit was stored, the offset of the following one was unknown and counted
        // as 0. A unit of 1000 packets whose video began at 10 was stored as 990; if the next
        // unit's video begins at 12, the distance from entry to entry is 1002. The mask keeps the
        // value within the record's 20-bit field.
        const UInt32 distance = (tail.Size() + ep[0].videoOffset) & 0xfffff;
        tail = EpEntryRecord::Make(tail.Pts24(), distance, tail.IEndPackets());
    }
    std::vector<EpEntryRecord> added(count);
    for (UInt32 i = 0; i < count; ++i) {
        const hdAvcIfo_EpRecord& e = ep[i];
        const UInt32 next = i + 1 < count ? ep[i + 1].videoOffset : 0;
        const UInt32 iEnd = e.iPictureEnd > e.videoOffset ? e.iPictureEnd - e.videoOffset : 0;
        added[i] = EpEntryRecord::Make(e.iPictureTime >> 8, (e.size + next - e.videoOffset) & 0xfffff, iEnd & 0x7ffff);
        m_pending[m_pendingCount + i] = added[i];
    }
    m_eps.insert(m_eps.end(), ep, ep + count);
    UInt32 rc = hdavc::kOk;
    bool started = true;
    // A count of zero marks the start of a chapter. ChangeRecFile leaves the count as it is, so
    // the first batch after a file change continues the chapter with the clip made there and sets
    // no new mark.
    if (m_chapterEpCount == 0) {
        m_chapterFirstSptm = ep[0].startTime;
        m_fileStart = ep[0].startTime;
        rc = CleanBreakSeamless(ep, count);
        started = rc == hdavc::kOk;
    }
    m_chapterEpCount += count;
    m_lastEnd = ep[count - 1].endTime;
    if (!started) {
        m_pendingCount += count;
    } else {
        hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(m_playItem);
        // Entry points sit where the video of a unit begins. A clip of 5000 packets and a first
        // offset of 12 put the first new entry at packet 5012, so the clip's count is moved there
        // before the entries are added. The same position is kept for the journal when the waiting
        // list is empty, as the start of the next batch it receives.
        const UInt32 n = clip.GetNumberOfSourcePackets() + ep[0].videoOffset;
        if (m_pendingCount == 0) m_firstPendingSpn = n;
        m_pendingCount += count;
        clip.SetNumberOfSourcePackets(n);
        rc = clip.AddEntryPoints(added.data(), count);
        if (rc == hdavc::kOk) {
            mp_holder->mp_backup->SetSeamlessInfo(*seamless, seamlessEnable != 0);
            // An item lasts a tick at least, whatever end its units give.
            UInt32 in = 0, out = 0;
            hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(0);
            if (pl.GetPlayItemTimes(m_playItem, &in, &out) == hdavc::kOk && m_lastEnd <= in) m_lastEnd = in + 1;
            rc = pl.SetOutTime(m_playItem, m_lastEnd);
        }
        if (rc == hdavc::kOk) rc = clip.SetStcEndTime(m_lastEnd, 0);
        // The waiting units go to the journal with the end they gave the item.
        if (rc == hdavc::kOk) rc = FlushPendingEp(last != 0);
    }
    if (last != 0) {
        if (rc == hdavc::kOk) rc = CloseChapter(*seamless, seamlessEnable);
        m_chapterEpCount = 0;
    }
    if (mp_db->IsClipInfoExist(m_playItem))
        mp_db->GetClipInfo(m_playItem)->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    if (rc != hdavc::kOk) return rec_logged(__LINE__, rc);
    // A file as long as a file may be: the writer goes on in the next (ChangeRecFile).
    const UInt32 limit = hdAvcIfo_Param::GetMaxRecDuration(mp_holder->mp_config->GetRecordingDevice()) * 45000u;
    // The limit is multiplied by 45000, so a value of 3600 allows 162,000,000 ticks in one file.
    // The waiting units are sent to the journal whatever their number before the writer is told to
    // change files. A batch that ends the chapter is exempt, because the file is about to be
    // closed anyway.
    if (last == 0 && m_lastEnd - m_fileStart > limit) {
        rc = FlushPendingEp(true);
        return rc != hdavc::kOk ? rec_logged(__LINE__, rc) : 0xa0510024;
    }
    UInt32 remain = 0;
    Backup& backup = *mp_holder->mp_backup;
    // Once the journal's room falls below the reserve it is declared failed, before it can
    // overflow in the middle of a record. CloseRecFile then sees the failure and writes the whole
    // set to the files.
    if (backup.GetRemain(&remain) == hdavc::kOk && remain < hdAvcIfo_Param::GetReserveSpace()) backup.SetError(true);
    return hdavc::kOk;
}

// Sends the waiting units as one journal record, either when enough have gathered or when forced
// at the end of a chapter or file. The records lie next to each other in the vector, so the
// address of the first one and the count describe them all. If the journal refuses them the count
// stays, and a later call offers them again.
UInt32 hdAvcIfo_Rec::FlushPendingEp(bool force) {
    if (m_pendingCount == 0) return hdavc::kOk;
    if (!force && m_pendingCount < hdAvcIfo_Param::GetRecCountThreshold()) return hdavc::kOk;
    const UInt32 rc = mp_holder->mp_backup->AddEpInfo(0, m_playItem, m_pendingCount, m_firstPendingSpn, m_lastEnd,
                                                      m_pending[0].bytes);
    if (rc == hdavc::kOk) m_pendingCount = 0;
    return rc;
}

// Starts a chapter with its first units: settles the title, makes the clip, decides how the new
// play item joins the one before, and adds the play item, its streams and the chapter mark. The
// journal records the chapter start after all of that. AddEPInfo relies on the clip and on play
// item m_playItem existing when this returns kOk.
UInt32 hdAvcIfo_Rec::CleanBreakSeamless(const hdAvcIfo_EpRecord* ep, UInt32 count) {
    hdAvcIfo_Log::LogEvent(151, static_cast<UInt16>(ep[0].startTime >> 16), static_cast<UInt16>(ep[0].startTime),
                           static_cast<UInt16>(count));
    Backup& backup = *mp_holder->mp_backup;
    UInt8 create = 0, clipCreate = 1;
    UInt32 rc = CheckRecordable(&create, &clipCreate);
    if (rc != hdavc::kOk) return rec_logged(__LINE__, rc);
    // A new title when the readiness said so, or when the latest title is not bound.
    if (m_newPlayList) create = 1;
    if (create == 0 && (rc = ReloadPlayList()) != hdavc::kOk) return rc;
    if (!mp_db->IsPlayListExist(0)) create = 1;
    // The chapter's mark: the writer's date, else the clock's.
    hdAvcIfo_Util::TimeZoneForm zone{};
    hdAvcIfo_Util::DateValues now{};
    if (m_date.year == 0) {
        hdAvcIfo_Util::GetCurrentDateTime(&zone, &now);
    } else {
        // The time zone arrives in minutes and is stored as a sign, whole hours and a half-hour
        // flag. -210 becomes negative, 3 hours and a half; 345 becomes 5 hours and a half, since a
        // remainder of 30 or more sets the flag. Hours are capped at 14.
        const UInt32 minutes = static_cast<UInt32>(m_date.timeZone < 0 ? -m_date.timeZone : m_date.timeZone);
        zone = {static_cast<UInt8>(m_date.dst != 0 ? 1 : 0), static_cast<UInt8>(m_date.timeZone < 0 ? 1 : 0),
                static_cast<UInt8>(minutes % 60 >= 30 ? 1 : 0), static_cast<UInt8>(std::min(minutes / 60, 14u))};
        now = {m_date.year, m_date.month, m_date.day, m_date.hour, m_date.minute, m_date.second};
    }
    if (create != 0) {
        if ((rc = CreatePlayList()) != hdavc::kOk) return rc;
        m_newPlayList = false;
    }
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(0);
    // The new play item goes at the end of the playlist, and its number is also the slot of its
    // clip. This replaces the number MovieRecReady worked out, as the playlist may have changed in
    // the meantime.
    m_playItem = pl.GetPlayItemCount();
    if ((rc = CreateClipInfo()) == hdavc::kOk) {
        hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(m_playItem);
        ProgramStream video{}, audio{}, graphics{};
        const bool hasPg = clip.GetProgramInfo()->GetPgCount() != 0;
        rc = clip.GetStream(1, 0, &video);
        if (rc == hdavc::kOk) rc = clip.GetStream(2, 0, &audio);
        if (rc == hdavc::kOk && hasPg) rc = clip.GetStream(3, 0, &graphics);
        // A seamless join is attempted only if the journal holds the state the previous stream
        // ended with. It is then given up for the first play item of a title, for streams the
        // playlist cannot connect, for a previous clip that is missing or may not be changed, and
        // for one with a different recording rate.
        bool seamless = rc == hdavc::kOk && backup.GetSeamlessInfo(nullptr);
        if (seamless) {
            AudioAttributes attributes{audio.codingType, 0, audio.audioPresentationType, audio.samplingFreq, {}};
            std::memcpy(attributes.language, audio.language, 3);
            UInt8 connectable = 0;
            if (m_playItem == 0) {
                connectable = 0;
            } else if ((rc = pl.IsConnectable(m_playItem, &attributes, hasPg ? 1 : 0, &connectable)) != hdavc::kOk) {
                seamless = false;
            }
            if (connectable == 0) {
                backup.ClearSeamlessInfo();
                seamless = false;
            }
            if (m_playItem != 0) {
                const UInt32 usable = mp_db->CheckClipUpdatable(m_playItem - 1);
                if (usable == hdavc::kNotFound || usable == kRecIllegalData) {
                    backup.ClearSeamlessInfo();
                    backup.WriteSeamlessInfo();
                    seamless = false;
                }
                if (!mp_db->IsClipInfoExist(m_playItem - 1)) {
                    hdAvcIfo_Log::LogError(kRecSource, __LINE__, 0xa0800001);
                    seamless = false;
                } else {
                    hdAvcIfo_Clpi& previous = *mp_db->GetClipInfo(m_playItem - 1);
                    if (previous.GetStatus()->GetStatus() == hdAvcIfo_Status::kProhibitUpdate ||
                        previous.GetTsRecordingRate() != clip.GetTsRecordingRate())
                        seamless = false;
                }
                if (!seamless) backup.ClearSeamlessInfo();
            }
        }
        if (rc == hdavc::kOk && seamless) {
            MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
            dbg.PutStrLn("***** Clean Break Seamless *****");
            dbg.PutStr("  PlayItem #");
            dbg.PutDec(m_playItem - 1);
            dbg.PutStr("  -> #");
            dbg.PutDec(m_playItem);
            dbg.PutStr(" [");
            dbg.PutStr(m_name);
            dbg.PutStrLn("]");
            hdAvcIfo_Clpi& previous = *mp_db->GetClipInfo(m_playItem - 1);
            // The previous clip has to name the clip that follows it seamlessly. That changes it
            // after it was finished, so it is marked for writing again and its index summary is
            // renewed.
            rc = previous.SetCC5(m_name);
            previous.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
            if (rc == hdavc::kOk) rc = mp_tools->UpdateClipEntry(m_playItem - 1);
        }
        PlayItemDesc desc{};
        std::memcpy(desc.clipName, m_name, 5);
        // Condition 5 is the seamless join and 1 an ordinary one; CreateNextClip uses 6 for a file
        // change within a chapter. The item starts out empty, with its out time equal to its in
        // time, and AddEPInfo moves the out time as units arrive.
        desc.connectionCondition = seamless ? 5 : 1;
        desc.inTime = desc.outTime = m_chapterFirstSptm;
        UInt32 at = 0;
        if (rc == hdavc::kOk) rc = pl.AddPlayItemGI(&at, &desc);
        auto entry = [&](UInt16 pid, const ProgramStream& s, bool isVideo) {
            StreamInfo stream{};
            stream.record.entryType = 1;
            stream.record.pid = pid;
            stream.record.stream_coding_type = s.codingType;
            stream.format = isVideo ? s.videoFormat : s.audioPresentationType;
            stream.rate = isVideo ? s.frameRate : s.samplingFreq;
            // An audio stream's language follows its format byte, a caption's comes first.
            if (!isVideo) std::memcpy(stream.record.attr + (s.codingType == 0x90 ? 0 : 1), s.language, 3);
            return pl.AddSTNEntry(at, &stream);
        };
        if (rc == hdavc::kOk) rc = entry(0x1011, video, true);
        if (rc == hdavc::kOk) rc = entry(0x1100, audio, false);
        if (rc == hdavc::kOk && hasPg) rc = entry(0x1200, graphics, false);
        PlayListMarkDesc mark{m_chapterFirstSptm, m_playItem, 1, zone, now};
        if (rc == hdavc::kOk) rc = pl.AddPlayListMark(&at, &mark);
        if (rc == hdavc::kOk) rc = clip.SetStcStartTime(m_chapterFirstSptm, 0);
        if (rc == hdavc::kOk) rc = AddOverlapName(m_name);
        if (rc == hdavc::kOk)
            mp_db->GetIndex()->GetExtData()->GetUIAppInfo()->SetTvSystemFlags(mp_holder->mp_config->Is50Hz() ? 1 : 0,
                                                                               1);
        // ID_CHAPTER_START: the IN time, the mark's time zone and date as the mark keeps them.
        UInt8 record[32] = {};
        // The 32 bytes are the in time at 0, the four zone bytes at 4 and six 32-bit date values
        // from 8 on: 4 + 4 + 24. The date is the one the mark was given, so a playlist rebuilt
        // from the journal shows the same recording time.
        std::memcpy(record, &m_chapterFirstSptm, 4);
        std::memcpy(record + 4, &zone, 4);
        const UInt32 values[6] = {now.year, now.month, now.day, now.hour, now.minute, now.second};
        std::memcpy(record + 8, values, sizeof values);
        backup.ChapterStart(0, m_playItem, record, create, 1);
    }
    MarkUpdated();
    return rc != hdavc::kOk ? rec_logged(__LINE__, rc) : rc;
}

// Replaces slot 0 with an empty playlist under the next free number. The seamless state is cleared
// first, because the first item of a title has no predecessor. The old playlist is flushed before
// its clips and then itself are released; in the other order its unwritten changes would be gone.
UInt32 hdAvcIfo_Rec::CreatePlayList() {
    Backup& backup = *mp_holder->mp_backup;
    backup.ClearSeamlessInfo();
    char name[6] = {};
    UInt32 rc = mp_db->GetIndex()->GetExtData()->GetFreeNumber(name, 1);
    if (rc == hdavc::kOk) {
        // The title playlist the new one takes the place of keeps what it was given.
        if (mp_db->IsPlayListExist(0) && mp_db->GetPlayList(0)->GetStatus()->IsUpdated())
            rc = mp_tools->FlushDB(false);
        if (rc == hdavc::kOk) {
            mp_db->ReleaseAllClipInfo();
            mp_db->ReleasePlayList(0);
            rc = mp_db->CreatePlayList(0, name);
        }
    }
    backup.CreatePlayList(0, name);
    return rc != hdavc::kOk ? rec_logged(__LINE__, rc) : rc;
}

// Makes the clip for m_playItem in the slot of the same number, replacing whatever was there. The
// streams are worked out before the clip is created, so a refused attribute leaves the slot empty.
// After the clip is complete, the journal gets the same stream records for a rebuild.
UInt32 hdAvcIfo_Rec::CreateClipInfo() {
    if (mp_db->IsClipInfoExist(m_playItem)) mp_db->ReleaseClipInfo(m_playItem);
    RecStreams streams{};
    // The clip is named after its stream file. Streams the attribute cannot describe make
    // no clip: a clip that names another stream than its file holds would mislead every
    // player.
    UInt32 rc = MakeStreamCodingInfo(&streams);
    if (rc != hdavc::kOk) return rc;
    const UInt32 device = mp_holder->mp_config->GetRecordingDevice();
    ClpiParam param = hdAvcIfo_Clpi::RecordingParam(device);
    if (streams.hasPg && param.streamMax[2] == 0) param.streamMax[2] = 1;
    // A face table of the recorder's entries: the face area and the score.
    std::memcpy(param.makerPrivate, &kMaxFaces, 4);
    param.makerPrivate[19] = 0x0a;
    rc = mp_db->CreateClipInfo(m_playItem, m_name, &param);
    if (rc != hdavc::kOk) return rec_logged(__LINE__, rc);
    hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(m_playItem);
    clip.SetApplicationType(1);
    if (device == 4) clip.SetTsRecordingRate(2250000);
    UInt32 at = 0;
    if ((rc = clip.AddStream(1, &at, streams.video)) != hdavc::kOk ||
        (rc = clip.AddStream(2, &at, streams.audio)) != hdavc::kOk ||
        (streams.hasPg && (rc = clip.AddStream(3, &at, streams.pg)) != hdavc::kOk) ||
        (rc = clip.SetStreamCodingInfo(streams.videoExt)) != hdavc::kOk)
        return rec_logged(__LINE__, rc);
    // The maker data: the model name with the configuration's device suffix.
    char product[16] = {};
    hdAvcIfo_DB::ProductNameFor(mp_holder->mp_config, product);
    if ((rc = clip.GetExtData()->SetProductName(product)) != hdavc::kOk) return rec_logged(__LINE__, rc);
    // ID_CREATE_REC_CLIPINFO: the three stream coding records and the video extension.
    UInt8 extension[10] = {};
    PackVideoCodingExt(streams.videoExt, extension);
    mp_holder->mp_backup->CreateRecClipInfo(m_playItem, m_name, m_attribute.pgType, &streams.video, &streams.audio,
                                            &streams.pg, extension);
    return hdavc::kOk;
}

// Brings the title's summary up to date, registering the playlist first if the index does not know
// it. A new title gets its picture attributes from the current clip, and the update is then
// repeated. The added flag goes into the journal's chapter end, so that a rebuild knows the title
// was new.
UInt32 hdAvcIfo_Rec::UpdateTitleEntry(bool* added) {
    *added = false;
    UInt32 rc = mp_tools->UpdatePlayListEntry(0);
    if (rc == kNotATitle) {
        // The playlist becomes a real title of its clip's picture.
        UInt8 summary[5] = {};
        rc = mp_db->GetClipInfo(m_playItem)->GetVideoSummary(summary);
        const IndexVideoAttr attr{summary[0], summary[1], summary[2], summary[3], summary[4]};
        UInt32 title = 0;
        if (rc == hdavc::kOk) rc = mp_tools->RegisterTitle(0, 0, &attr, &title);
        if (rc == hdavc::kOk) rc = mp_tools->UpdatePlayListEntry(0);
        *added = rc == hdavc::kOk;
    }
    return rc;
}

// Finishes a chapter's clip: faces and GPS fix for its time span, the seamless state for a
// follower, then compaction and the summaries. The summaries come last because they describe the
// finished clip. The end handed to the side information is at least one tick after the start, so
// the span is never empty.
UInt32 hdAvcIfo_Rec::CloseChapter(const Backup::SeamlessInfo& seamless, UInt8 seamlessEnable) {
    hdAvcIfo_Log::LogEvent(152, static_cast<UInt16>(m_chapterEpCount >> 16), static_cast<UInt16>(m_chapterEpCount), 0);
    hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(m_playItem);
    UInt32 in = 0, out = 0;
    UInt32 rc = mp_db->GetPlayList(0)->GetPlayItemTimes(m_playItem, &in, &out);
    if (rc == hdavc::kOk) rc = StoreClipSideInfo(m_playItem, in, std::max(out, in + 1));
    if (rc == hdavc::kOk) {
        SeamlessInfo own{seamless.vBuf, seamless.aBuf, seamless.tgtVbr, seamless.grtVbr, seamless.vEndPts, {},
                         seamless.scrBase, seamless.scrExt, static_cast<UInt8>(seamless.validBits)};
        rc = clip.SetSeamlessInfo(&own, seamlessEnable);
    }
    if (rc == hdavc::kOk) {
        clip.Compact();
        rc = mp_tools->UpdateClipEntry(m_playItem);
    }
    bool added = false;
    if (rc == hdavc::kOk) rc = UpdateTitleEntry(&added);
    mp_holder->mp_backup->ChapterEnd(0, m_playItem, seamless, added ? 1 : 0, seamlessEnable);
    MarkUpdated();
    return rc != hdavc::kOk ? rec_logged(__LINE__, rc) : rc;
}

// Prepares clip and play item for the next file of a running chapter. The caller has already
// raised m_playItem, so the previous clip is at m_playItem - 1 and must exist. Streams, recording
// rate and product name are copied from it and not derived anew, which keeps both halves of the
// chapter alike.
UInt32 hdAvcIfo_Rec::CreateNextClip() {
    hdAvcIfo_IndexMakerPriv& maker = *mp_db->GetIndex()->GetExtData()->GetMakerPriv();
    hdAvcIfo_File& file = *mp_holder->mp_file;
    // The first free clip number that no clip holds and that names no stream file.
    char name[16] = {};
    UInt32 rc = hdavc::kOk;
    for (UInt32 n = 0; rc == hdavc::kOk; ++n) {
        std::memset(name, 0, sizeof name);
        if ((rc = maker.GetFreeClipNumber(name, n)) != hdavc::kOk) break;
        if (mp_db->IsClipNumberHeld(hdAvcIfo_Util::DecStrToInt(name))) continue;
        char stream[16] = {};
        std::memcpy(stream, name, 5);
        file.AppendStreamExt(stream);
        UInt64 length = 0;
        if (file.GetFileLength(stream, &length) == hdavc::kNotFound) break;
        if (n > kMaxNumber) rc = hdavc::kNotPossible;
    }
    if (rc != hdavc::kOk) return rec_logged(__LINE__, rc);
    name[5] = 0;
    if (mp_db->IsClipInfoExist(m_playItem)) mp_db->ReleaseClipInfo(m_playItem);
    ClpiParam param = hdAvcIfo_Clpi::RecordingParam(mp_holder->mp_config->GetRecordingDevice());
    hdAvcIfo_Clpi& previous = *mp_db->GetClipInfo(m_playItem - 1);
    if (previous.GetProgramInfo()->GetPgCount() != 0 && param.streamMax[2] == 0) param.streamMax[2] = 1;
    std::memcpy(param.makerPrivate, &kMaxFaces, 4);
    param.makerPrivate[19] = 0x0a;
    if ((rc = mp_db->CreateClipInfo(m_playItem, name, &param)) != hdavc::kOk) return rec_logged(__LINE__, rc);
    hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(m_playItem);
    clip.SetApplicationType(previous.GetApplicationType());
    clip.SetTsRecordingRate(previous.GetTsRecordingRate());
    for (UInt32 kind = 1; rc == hdavc::kOk && kind <= 3; ++kind) {
        ProgramStream stream{};
        UInt32 at = 0;
        if (previous.GetStream(kind, 0, &stream) == hdavc::kOk) rc = clip.AddStream(kind, &at, stream);
    }
    ProgramStreamExt extension{};
    if (rc == hdavc::kOk && previous.GetExtData()->GetProgramInfoExt()->GetStream(0, &extension) == hdavc::kOk)
        rc = clip.SetStreamCodingInfo(extension);
    char product[16] = {};
    if (rc == hdavc::kOk) rc = previous.GetExtData()->GetMakerPriv()->GetProductName(product);
    if (rc == hdavc::kOk) rc = clip.GetExtData()->SetProductName(product);
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(0);
    UInt32 in = 0, out = 0;
    if (rc == hdavc::kOk) rc = pl.GetPlayItemTimes(m_playItem - 1, &in, &out);
    PlayItemDesc desc{};
    std::memcpy(desc.clipName, name, 5);
    desc.connectionCondition = 6;
    // The new item begins exactly where the previous one ended, and the clip's clock sequence
    // starts at the same time. The stream's time line runs on across the file change without a
    // gap.
    desc.inTime = desc.outTime = out;
    UInt32 at = 0;
    if (rc == hdavc::kOk) rc = pl.AddPlayItemGI(&at, &desc);
    for (UInt32 kind = 1; rc == hdavc::kOk && kind <= 3; ++kind) {
        StreamInfo stream{};
        if (pl.GetSTNEntry(m_playItem - 1, kind, 0, &stream) == hdavc::kOk) rc = pl.AddSTNEntry(at, &stream);
    }
    if (rc == hdavc::kOk) rc = clip.SetStcStartTime(out, 0);
    return rc != hdavc::kOk ? rec_logged(__LINE__, rc) : rc;
}

// Moves a running recording to another file without ending the chapter. The present stream is
// closed, its clip finished and the set written before the next clip is made. No chapter mark is
// added and m_chapterEpCount is kept, so the units that follow still belong to the same chapter.
UInt32 hdAvcIfo_Rec::ChangeRecFile(UInt32* handle) {
    if (handle == nullptr) return rec_logged(__LINE__, hdavc::kBadArgument);
    if (!m_open) return rec_logged(__LINE__, hdavc::kNotPossible);
    hdAvcIfo_Mon::Dbg().PutStrLn("***** ExecAutoDivide *****");
    // The next file takes a clip number beyond the photo movies' reserve.
    const hdAvcIfo_IndexMakerPriv* maker =
        mp_db->HasIndex() ? mp_db->GetIndex()->GetExtData()->GetMakerPriv() : nullptr;
    // The photo movies' reserve is converted to playlists, rounded up, and counted together with
    // the valid and invalid clips. A reserve of 510 counts 2, so with 3996 clips the sum of 3998
    // is refused. This is checked while the old file is still open, and a refusal leaves the
    // recording as it was.
    if (maker != nullptr && (m_reserved + 254) / 255 + maker->GetClipCount() + maker->GetInvalidClipCount() > 3997)
        return rec_logged(__LINE__, 0xa0510027);
    hdAvcIfo_Log::LogError(kRecSource, __LINE__, FlushPendingEp(true));
    UInt32 rc = CloseCurrentStream();
    const bool inChapter = m_chapterEpCount != 0 && mp_db->IsClipInfoExist(m_playItem) && mp_db->IsPlayListExist(0);
    if (inChapter) {
        bool added = false;
        if (rc == hdavc::kOk) rc = mp_tools->UpdateClipEntry(m_playItem);
        if (rc == hdavc::kOk) rc = UpdateTitleEntry(&added);
        UInt32 in = 0, out = 0;
        if (rc == hdavc::kOk) rc = mp_db->GetPlayList(0)->GetPlayItemTimes(m_playItem, &in, &out);
        if (rc == hdavc::kOk) rc = StoreClipSideInfo(m_playItem, in, std::max(out, in + 1));
        if (rc == hdavc::kOk) mp_db->GetClipInfo(m_playItem)->Compact();
    }
    if (rc == hdavc::kOk) rc = mp_tools->FlushDB(false);
    if (rc == hdavc::kOk && !inChapter) return OpenNext(handle);  // no clip to go on from
    if (rc == hdavc::kOk) {
        Backup& backup = *mp_holder->mp_backup;
        // A sector that cannot change marks the journal failed; the recording goes on.
        hdAvcIfo_Log::LogError(kRecSource, __LINE__, backup.ChangeSector());
        // The number is raised before the journal and CreateNextClip use it, since both mean the
        // new item. It must come after the finished item's summaries and side information above,
        // which still refer to the old number.
        ++m_playItem;
        backup.ChangeRecFile(m_playItem);
        rc = CreateNextClip();
        if (rc == hdavc::kOk) rc = OpenCurrentClipStream(handle);
        // The next file's length counts from where this one ended.
        if (rc == hdavc::kOk) m_fileStart = m_lastEnd;
    } else {
        ++m_playItem;
    }
    MarkUpdated();
    return rc != hdavc::kOk ? rec_logged(__LINE__, rc) : rc;
}

// Ends the recording and decides how much is written now. With flushDb the set goes to its files.
// With flushClipInfo alone it is written only when enough clips have changed, and otherwise the
// volume is flushed and the journal keeps the changes. With neither, the journal is merely told of
// the close. Later steps run even after an error, and the first error is the one returned.
UInt32 hdAvcIfo_Rec::CloseRecFile(UInt32 flushClipInfo, UInt32 flushDb) {
    RemoveOverlapHead();
    if (!m_open) return rec_logged(__LINE__, hdavc::kNotPossible);
    hdAvcIfo_File& file = *mp_holder->mp_file;
    Backup& backup = *mp_holder->mp_backup;
    // The file layer's own recovery first; the first error wins.
    UInt32 rc = file.ExecRecovery();
    const UInt32 closed = CloseStream();
    if (rc == hdavc::kOk) rc = closed;
    // A chapter the writer did not end ends with its file: its units journalled, its side
    // information and summaries filed as its last batch would have.
    if (m_chapterEpCount != 0 && mp_db->IsClipInfoExist(m_playItem) && mp_db->IsPlayListExist(0)) {
        UInt32 ended = FlushPendingEp(true);
        if (ended == hdavc::kOk) ended = CloseChapter(Backup::SeamlessInfo{}, 0);
        if (rc == hdavc::kOk) rc = ended;
    }
    m_chapterEpCount = 0;
    m_pendingCount = 0;
    if (flushDb != 0) {
        const UInt32 flushed = mp_tools->FlushDB(false);
        if (rc == hdavc::kOk) rc = flushed;
        backup.CloseStreamFile(0, 1);
    } else if (flushClipInfo != 0) {
        // Few changed clips stay in the journal with the volume flushed; more are written.
        UInt32 updated = 0;
        for (UInt32 i = 0; i < mp_db->GetClipInfoTableSize(); ++i)
            if (mp_db->IsClipInfoExist(i) && mp_db->GetClipInfo(i)->GetStatus()->IsUpdated()) ++updated;
        const bool write = updated >= hdAvcIfo_Param::GetRecMinCount(mp_holder->mp_config->GetRecordingDevice());
        const UInt32 flushed = write ? mp_tools->FlushDB(false) : file.FlushVolume();
        if (rc == hdavc::kOk) rc = flushed;
        backup.CloseStreamFile(write ? 1 : 0, 0);
    } else {
        backup.CloseStreamFile(0, 0);
    }
    if (flushDb != 0 || flushClipInfo != 0) {
        // A journal past its base or failed: the whole set written, a new sector begun.
        UInt8 over = 0;
        backup.GetBaseOverFlag(&over);
        if (over != 0 || backup.IsBackupFailed() != 0) {
            const UInt32 flushed = mp_tools->FlushDB(true);
            if (rc == hdavc::kOk) rc = flushed;
            // A sector that cannot change marks the journal failed; the recording stands.
            hdAvcIfo_Log::LogError(kRecSource, __LINE__, backup.ChangeSector());
        }
    }
    return rc != hdavc::kOk ? rec_logged(__LINE__, rc) : rc;
}

// Drops the recording without filing it: the name queue and both counters are reset and the handle
// is closed. Calling it with nothing open is harmless and returns kOk, which the destructor
// depends on.
UInt32 hdAvcIfo_Rec::AbandonRecFile() {
    m_overlapCount = 0;
    std::memset(m_overlap, 0, sizeof m_overlap);
    m_chapterEpCount = 0;
    m_pendingCount = 0;
    if (!m_open) return hdavc::kOk;
    m_open = false;
    return mp_holder->mp_file->CloseStreamFile(m_handle);
}

// The new list replaces the earlier one and is cut to kMaxGps records without an error. A count of
// 0 empties it, and the pointer may then be null. Nothing reaches a clip until StoreClipSideInfo
// runs.
UInt32 hdAvcIfo_Rec::AddGpsInfo(UInt32 count, const hdAvcIfo_GpsRecord* records) {
    if (count != 0 && records == nullptr) return rec_logged(__LINE__, hdavc::kBadArgument);
    m_gps.assign(records, records + std::min(count, kMaxGps));
    return hdavc::kOk;
}

UInt32 hdAvcIfo_Rec::AddDetectedFaceInfo(UInt32 count, const char* engine, const hdAvcIfo_FaceRecord* records) {
    if (count != 0 && records == nullptr) return rec_logged(__LINE__, hdavc::kBadArgument);
    if (count > kMaxFaces) {
        hdAvcIfo_Log::LogError(kRecSource, __LINE__, 0xa0510029);  // the rest are not kept
        count = kMaxFaces;
    }
    const UInt32 frame = mp_holder->mp_config->GetRecFrameDuration();
    m_faces.clear();
    for (UInt32 i = 0; i < count; ++i) {
        const hdAvcIfo_FaceRecord& r = records[i];
        // Offsets come in 90 kHz from the start of the recording and are stored as 45 kHz stream
        // times. With a frame of 3600 ticks, offset 0 becomes 93600 / 2 = 46800 and offset 180000
        // becomes 136800. The clip's in and out times use the same scale, which is what lets
        // CountFaces compare them.
        m_faces.push_back({r.x, r.y, r.width, r.height, r.score,
                           static_cast<UInt32>((r.timeOffset + frame + 90000u) >> 1)});
    }
    std::memset(m_engine, 0, sizeof m_engine);
    // The name is copied without a terminator when it fills the array completely, so m_engine must
    // be treated as a fixed-size field and not as a string.
    if (engine != nullptr) std::memcpy(m_engine, engine, strnlen(engine, sizeof m_engine));
    hdAvcIfo_Mon::Msg().PutStr("m_detected_face_count=");
    hdAvcIfo_Mon::Msg().PutDecLn(count);
    return hdavc::kOk;
}

// Counts the faces from start up to but not including end, so a face on the border of two clips
// belongs to the second alone. It relies on the list being in ascending time. With faces at 100,
// 200 and 300, the span 150 to 300 contains one.
UInt32 hdAvcIfo_Rec::CountFaces(UInt32 start, UInt32 end) const {
    UInt32 first = 0;
    while (first < m_faces.size() && m_faces[first].pts < start) ++first;
    UInt32 n = 0;
    while (first + n < m_faces.size() && m_faces[first + n].pts < end) ++n;
    return n;
}

// Turns one GPS fix into the two forms that are kept: the record for the clip and the byte layout
// for the journal. A field whose valid flag is off stays zero in both. The fix is copied out of
// its byte buffer before use, so the buffer need not be aligned.
void hdAvcIfo_Rec::MakeGpsRecord(const hdAvcIfo_GpsRecord& fix, UInt8 (&bytes)[kGpsRecordSize],
                                 ClipGpsRecord* record) {
    PubGps::GpsInfo g{};
    std::memcpy(&g, fix.info, sizeof g);
    std::memset(bytes, 0, sizeof bytes);
    ClipGpsRecord r{};
    r.versionId[0] = r.versionId[1] = 2;
    // A reference of two bytes: its letter and the terminating 0.
    auto ref = [](char (&to)[2], bool valid, UInt32 code, const char* letters, UInt32 codes) {
        // A code becomes its letter: latitude code 1 picks S out of NS. An invalid flag or a code
        // past the letters leaves the reference empty and returns false, and the value that
        // belongs to it is then not copied either.
        if (valid && code < codes) to[0] = letters[code];
        return to[0] != 0;
    };
    auto copy16 = [](UInt16* to, const PubGps::Rational* from, UInt32 n) {
        for (UInt32 i = 0; i < n; ++i) {
            to[2 * i] = from[i].numerator;
            to[2 * i + 1] = from[i].denominator;
        }
    };
    if (ref(r.latitudeRef, g.bLatitudeValid, g.latitudeRef, "NS", 2)) copy16(r.latitude, g.latitude, 3);
    if (ref(r.longitudeRef, g.bLongitudeValid, g.longitudeRef, "EW", 2)) copy16(r.longitude, g.longitude, 3);
    // 255 marks an altitude that is absent or has an unknown reference. Zero could not serve for
    // this, because it is one of the two valid references.
    r.altitudeRef = g.bAltitudeValid && g.altitudeRef <= 1 ? static_cast<UInt8>(g.altitudeRef) : 255;
    if (r.altitudeRef != 255) copy16(r.altitude, &g.altitude, 1);
    if (g.bTimeStampValid) copy16(r.timeStamp, g.timeStamp, 3);
    ref(r.status, g.bStatusValid, g.status, "AV", 2);
    ref(r.measureMode, g.bMeasureModeValid, g.measureMode, "23", 2);
    if (g.bDopValid) copy16(r.dop, &g.dop, 1);
    if (ref(r.speedRef, g.bSpeedValid, g.speed_ref, "KMN", 3)) copy16(r.speed, &g.speed, 1);
    if (ref(r.trackRef, g.bTrackValid, g.track_ref, "TM", 2)) copy16(r.track, &g.track, 1);
    if (ref(r.imgDirRef, g.bImgDirectionValid, g.imgDirectionRef, "TM", 2)) copy16(r.imgDir, &g.imgDirection, 1);
    if (g.bMapDatumValid) std::memcpy(r.mapDatum, g.mapDatum, sizeof r.mapDatum);
    // The journal's form: the same fields at their places, 16-bit values as held.
    std::memcpy(bytes + 1, r.versionId, 4);
    std::memcpy(bytes + 5, r.latitudeRef, 2);
    std::memcpy(bytes + 8, r.latitude, 12);
    std::memcpy(bytes + 20, r.longitudeRef, 2);
    std::memcpy(bytes + 22, r.longitude, 12);
    bytes[34] = r.altitudeRef;
    std::memcpy(bytes + 36, r.altitude, 4);
    std::memcpy(bytes + 40, r.timeStamp, 12);
    std::memcpy(bytes + 52, r.status, 2);
    std::memcpy(bytes + 54, r.measureMode, 2);
    std::memcpy(bytes + 56, r.dop, 4);
    std::memcpy(bytes + 60, r.speedRef, 2);
    std::memcpy(bytes + 62, r.speed, 4);
    std::memcpy(bytes + 66, r.trackRef, 2);
    std::memcpy(bytes + 68, r.track, 4);
    std::memcpy(bytes + 72, r.imgDirRef, 2);
    std::memcpy(bytes + 74, r.imgDir, 4);
    std::memcpy(bytes + 78, r.mapDatum, 8);
    if (record != nullptr) *record = r;
}

// Gives the clip of one play item the faces and the GPS fix that fall into its time span. The
// journal is written before the clip in both cases, and an error with the faces ends the work
// before the fix is looked at. ChangeRecFile calls it for every file it finishes, so a chapter in
// several files has its side information divided among them.
UInt32 hdAvcIfo_Rec::StoreClipSideInfo(UInt32 item, UInt32 start, UInt32 end) {
    hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(item);
    UInt32 first = 0;
    while (first < m_faces.size() && m_faces[first].pts < start) ++first;
    const UInt32 n = CountFaces(start, end);
    UInt32 rc = hdavc::kOk;
    if (n != 0) {
        rc = mp_holder->mp_backup->AddFaceInfo(item, n, 45000, m_engine, m_faces.data() + first);
        hdAvcIfo_Mon::Msg().PutStr("m_detected_face_count=");
        hdAvcIfo_Mon::Msg().PutDecLn(n);
        if (rc == hdavc::kOk) rc = clip.GetExtData()->AddFaceRecords(n, 45000, m_engine, m_faces.data() + first);
        if (rc != hdavc::kOk) return rec_logged(__LINE__, rc);
    }
    // The clip's fix: the first of its time with status A, else the first with status V.
    const UInt64 frame = mp_holder->mp_config->GetRecFrameDuration();
    Int64 taken = -1;
    for (UInt32 i = m_gpsNext; i < m_gps.size(); ++i) {
        PubGps::GpsInfo g{};
        std::memcpy(&g, m_gps[i].info, sizeof g);
        const UInt64 t = (m_gps[i].time + frame + 90000u) / 2;
        // Fixes without a status, beyond 32 bits of 45 kHz time or outside the clip's span are
        // passed over. Of the rest, status A ends the search at once, while status V is remembered
        // only if nothing was before. With V at 3 and A at 5, number 5 is taken.
        if (!g.bStatusValid || t >= 0x100000000ull || t < start || t >= end) continue;
        if (g.status == PubGps::GPS_STATUS_A) {
            taken = i;
            break;
        }
        if (g.status == PubGps::GPS_STATUS_V && taken < 0) taken = i;
    }
    if (taken < 0) return hdavc::kOk;
    UInt8 bytes[kGpsRecordSize];
    ClipGpsRecord record{};
    MakeGpsRecord(m_gps[static_cast<size_t>(taken)], bytes, &record);
    rc = mp_holder->mp_backup->AddGpsInfo(item, bytes);
    if (rc == hdavc::kOk) rc = clip.GetExtData()->GetMakerPriv()->SetGpsInfo(&record, 1);
    if (rc != hdavc::kOk) return rec_logged(__LINE__, rc);
    // The next search starts at the fix just taken and not after it. That is enough to avoid going
    // through the older ones again, and the time test rejects those that lie before the next clip.
    m_gpsNext = static_cast<UInt32>(taken);
    return hdavc::kOk;
}

// Without an index no title is counted, giving 998 * 255 = 254490 clips. With 997 titles a single
// playlist, 255 clips, is left, and from 998 on the result is 0; the test before the subtraction
// prevents an unsigned wrap.
UInt32 hdAvcIfo_Rec::PhotoMovieTotal() const {
    // 255 clips for each playlist number still free below 998.
    const UInt32 playLists = mp_db->HasIndex() ? mp_db->GetIndex()->GetExtData()->GetTable()->TitleCount() : 0;
    return playLists <= 997 ? (998 - playLists) * 255 : 0;
}

// The amount takes effect in IsAbleToRecord and ChangeRecFile from now on, where it reduces what a
// movie recording may use. The returned code only reports that the medium could not hold that many
// clips today.
UInt32 hdAvcIfo_Rec::ReservePhotoMovieResource(UInt32 amount) {
    m_reserved = amount;  // kept even when the medium has less room
    return PhotoMovieTotal() < amount ? rec_logged(__LINE__, 0xa051000e) : hdavc::kOk;
}

UInt32 hdAvcIfo_Rec::GetReservedPhotoMovieResource(UInt32* amount, UInt32* total) const {
    if (amount == nullptr) return hdavc::kBadArgument;
    *amount = m_reserved;
    const UInt32 room = PhotoMovieTotal();
    if (total != nullptr) *total = room;
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    dbg.PutStrLn("***** Reserved Photo Movie *****");
    dbg.PutStr("  Reserved Count : ");
    dbg.PutDecLn(m_reserved);
    dbg.PutStr("  Total Resource : ");
    dbg.PutDecLn(room);
    return hdavc::kOk;
}

// ---- the clip and its play item ----

hdAvcIfo_Rec::RecStreams hdAvcIfo_Rec::DefaultStreams(UInt8 frameRate) {
    // The stream description used when RegisterClip or FillClip is given none: interlaced
    // 1080-line AVC at 16:9, AC-3 stereo at 48 kHz, and no captions. The frame rate is the one
    // property the caller decides. MakeStreamCodingInfo begins with these values and then
    // overwrites them from the attribute.
    RecStreams s{};
    s.video = {0x1b, 0x1011, 4, frameRate, 3, 0, 0, 0, {}};
    s.audio = {0x81, 0x1100, 0, 0, 0, 0, 3, 1, {'e', 'n', 'g'}};
    s.pg = {0x90, 0x1200, 0, 0, 0, 0, 0, 0, {'u', 'n', 'd'}};
    s.videoExt = {0x1011, 0x1b, 1, 77, 0, 40, {}};
    s.hasPg = false;
    s.titleAttr = {0x1b, 4, 2, frameRate, 3};
    return s;
}

// Writes the journal's ten-byte form of the video extension. The PID goes low byte first, so
// 0x1011 is stored as 0x11, 0x10. Bytes 6 to 8 stay zero and the level is at 9.
void hdAvcIfo_Rec::PackVideoCodingExt(const ProgramStreamExt& ext, UInt8 (&out)[10]) {
    std::memset(out, 0, sizeof out);
    out[0] = static_cast<UInt8>(ext.pid);
    out[1] = static_cast<UInt8>(ext.pid >> 8);
    out[2] = ext.codingType;
    out[3] = ext.horizontalSize;
    out[4] = ext.profileIdc;
    out[5] = ext.flags;
    out[9] = ext.levelIdc;
}

// Describes the streams as they are being recorded, for the clip, the play item and the title. An
// unsupported height, video type or sound sets the error but the structure is still filled in to
// the end, so a caller has to test the result before using it, as CreateClipInfo does.
UInt32 hdAvcIfo_Rec::MakeStreamCodingInfo(RecStreams* streams) const {
    if (streams == nullptr) return rec_logged(__LINE__, hdavc::kBadArgument);
    UInt32 rc = hdavc::kOk;
    const UInt8 frameRate = static_cast<UInt8>(mp_holder->mp_config->GetRecFrameRateDB());
    RecStreams& s = *streams;
    s = DefaultStreams(frameRate);
    const bool progressive = m_attribute.pictureType != 0;
    UInt8 format = 0;
    // Format numbers combine lines and scan: 1080 lines give 4 interlaced and 6 progressive.
    // CompareTitleAttr reads the same numbers back when it decides whether a later recording fits
    // the title.
    switch (m_height) {
    case 480: format = progressive ? 3 : 1; break;
    case 576: format = 2; break;
    case 720: format = 5; break;
    case 1080: format = progressive ? 6 : 4; break;
    default: rc = 0xa051001b; break;
    }
    UInt8 coding = 0x1b;
    if (m_videoType == 1) coding = 0x02;
    else if (m_videoType != 3) rc = 0xa051001b;
    s.video = {coding, 0x1011, format, frameRate, static_cast<UInt8>(m_attribute.aspect == 1 ? 3 : 2),
               static_cast<UInt8>(m_height <= 576 ? 1 : 0), 0, 0, {}};
    // The sound as it is recorded: AC-3 (0x81) or linear PCM (0x80), one channel, two, or
    // more (the presentation type), at 48 kHz (sampling code 1). Any other sound (the
    // recorder's AAC types) has no coding type here and is refused, the record left AC-3.
    const UInt32 channels = m_attribute.audioChannels;
    const UInt8 audioCoding = m_attribute.audioType == 1 ? 0x80 : 0x81;
    s.audio = {audioCoding, 0x1100, 0, 0, 0, 0, static_cast<UInt8>(channels == 1 ? 1 : channels == 2 ? 3 : 6), 1,
               {'u', 'n', 'd'}};
    if (m_attribute.audioType > 1) rc = 0xa051001b;
    s.pg = {0x90, 0x1200, 0, 0, 0, 0, 0, 0, {'u', 'n', 'd'}};
    s.hasPg = m_attribute.pgType != 0;
    s.videoExt = {0x1011, coding, static_cast<UInt8>(m_sizeCode), static_cast<UInt8>(m_profile), 0,
                  static_cast<UInt8>(m_level), {}};
    s.titleAttr = {coding, format, static_cast<UInt8>(m_sizeCode), frameRate, s.video.aspectRatio};
    return rc != hdavc::kOk ? rec_logged(__LINE__, rc) : rc;
}

// Fills an empty clip from a complete list of entry points. Positions must ascend and the last
// must lie below the packet count, because the distances are unsigned differences. With entries at
// 4 and 1004 in a stream of 2500 packets, the distances are 1000 and 1496, the last one reaching
// to the end of the stream.
UInt32 hdAvcIfo_Rec::FillClip(hdAvcIfo_Clpi& clip, const std::vector<EntryPoint>& points, UInt64 endPts,
                              UInt32 packets, UInt8 frameRate, const RecStreams* streams) {
    if (points.empty()) return hdavc_db::kBadArgument;
    const RecStreams s = streams != nullptr ? *streams : DefaultStreams(frameRate);
    const ProgramStream& video = s.video;
    const ProgramStream& audio = s.audio;
    const ProgramStreamExt& videoExt = s.videoExt;
    UInt32 index = 0, rc;
    std::vector<EpEntryRecord> records;
    for (size_t i = 0; i < points.size(); ++i) {
        UInt32 next = i + 1 < points.size() ? points[i + 1].spn : packets;
        // Times come in 90 kHz here. Shifting by 9 gives the same value as AddEPInfo's shift by 8
        // of a 45 kHz time: 90000 and 45000 both become 175.
        records.push_back(EpEntryRecord::Make(static_cast<UInt32>(points[i].pts >> 9), next - points[i].spn,
                                              points[i].iEnd));
    }
    UInt32 start = static_cast<UInt32>(points.front().pts >> 1);
    UInt32 end = static_cast<UInt32>(endPts >> 1);
    // Entry points are added from the clip's current packet count onward, so the count is first
    // set to the position of the first entry and only afterwards to the real length of the stream.
    clip.SetNumberOfSourcePackets(points.front().spn);
    if ((rc = clip.AddStream(1, &index, video)) != 0 || (rc = clip.AddStream(2, &index, audio)) != 0 ||
        (s.hasPg && (rc = clip.AddStream(3, &index, s.pg)) != 0) || (rc = clip.SetStreamCodingInfo(videoExt)) != 0 ||
        (rc = clip.AddSTCInfo(&index, {0x1001, 0, start, end > start ? end : start + 1})) != 0 ||
        (rc = clip.AddEntryPoints(records.data(), static_cast<UInt32>(records.size()))) != 0)
        return rc;
    clip.SetNumberOfSourcePackets(packets);
    return 0;
}

// Files a finished stream as a clip, play item and title in the database it is given, using
// neither the recorder's members nor the journal. On failure what receives a short text naming the
// step, if the caller asked for it. Steps completed before a failure are not undone, so the caller
// has to decide what to do with the set in memory.
UInt32 hdAvcIfo_Rec::RegisterClip(hdAvcIfo_DB& db, UInt32 deviceType, const char* clipName,
                                  const std::vector<EntryPoint>& points, UInt64 endPts, UInt64 length, bool newTitle,
                                  bool chapterMark, const char** what, const hdAvcIfo_RecDateTime* date,
                                  UInt32 faceCapacity, const RecStreams* given) {
    auto fail = [what](const char* text, UInt32 code) {
        if (what != nullptr) *what = text;
        return code;
    };
    if (points.empty() || clipName == nullptr) return fail("no entry point", hdavc_db::kBadArgument);
    const UInt32 packets = static_cast<UInt32>(length / 192);
    if (points.back().spn >= packets) return fail("an entry point lies beyond the stream", hdavc_db::kBadArgument);
    UInt32 rc = 0;
    if (!db.HasIndex() && (rc = db.CreateIndex()) != 0) return fail("no index", rc);
    hdAvcIfo_Index& index = *db.GetIndex();
    hdAvcIfo_IndexExtData& ext = *index.GetExtData();
    // The frame rate of the camera's TV system: 25 or 29.97 pictures a second.
    const bool is50Hz = db.GetConfig() != nullptr && db.GetConfig()->Is50Hz();
    const UInt8 frameRate = is50Hz ? 3 : 4;
    const RecStreams streams = given != nullptr ? *given : DefaultStreams(frameRate);
    char name5[6] = {};
    std::memcpy(name5, clipName, 5);

    // Slot 0: the latest title playlist, or a new one.
    UInt32 title = 0;
    // Releasing the clips and slot 0 makes the code below create a new title. Unlike
    // CreatePlayList it writes nothing first, so changes in slot 0 that are to be kept must have
    // been flushed by the caller.
    if (newTitle && db.IsPlayListExist(0)) {
        db.ReleaseAllClipInfo();
        db.ReleasePlayList(0);
    }
    if (!db.IsPlayListExist(0)) {
        char name[6] = {};
        if ((rc = ext.GetFreeNumber(name, 1)) != 0) return fail("no free playlist number", rc);
        if ((rc = db.CreatePlayList(0, name)) != 0) return fail("the playlist cannot be made", rc);
        TitleRecord record{};
        std::memcpy(record.name, name, 5);
        record.type = 1;
        if ((rc = ext.AddTitlePlayList(&title, &record)) != 0) return fail("the title cannot be added", rc);
        chapterMark = true;  // a title begins with a chapter
    } else {
        title = ext.GetTable()->FindTitle(db.GetPlayList(0)->GetName());
    }
    hdAvcIfo_Mpls& pl = *db.GetPlayList(0);
    if ((rc = db.CheckPlayListStatus(0)) != 0 || pl.GetStatus()->GetStatus() == hdAvcIfo_Status::kProhibitUpdate)
        return fail("the card's playlist may not be changed", rc != 0 ? rc : 0xa0620003);
    // The clip goes into the slot with the number of its play item, the same pairing the recording
    // path uses.
    const UInt32 item = pl.GetPlayItemCount();
    ClpiParam param = hdAvcIfo_Clpi::RecordingParam(deviceType);
    if (streams.hasPg && param.streamMax[2] == 0) param.streamMax[2] = 1;
    if (faceCapacity != 0) {
        // A face table of the recorder's entries: the face area and the score.
        std::memcpy(param.makerPrivate, &faceCapacity, 4);
        param.makerPrivate[19] = 0x0a;
    }
    if ((rc = db.CreateClipInfo(item, name5, &param)) != 0) return fail("the clip cannot be made", rc);
    hdAvcIfo_Clpi& clip = *db.GetClipInfo(item);
    if ((rc = FillClip(clip, points, endPts, packets, frameRate, &streams)) != 0)
        return fail("the clip refuses its content", rc);
    clip.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);

    PlayItemDesc desc{};
    std::memcpy(desc.clipName, name5, 5);
    desc.connectionCondition = 1;
    desc.inTime = static_cast<UInt32>(points.front().pts >> 1);
    desc.outTime = std::max(static_cast<UInt32>(endPts >> 1), desc.inTime + 1);
    desc.randomAccess = 0;
    StreamInfo video{}, audio{}, pg{};
    video.record.entryType = audio.record.entryType = pg.record.entryType = 1;
    video.record.pid = streams.video.pid;
    video.record.stream_coding_type = streams.video.codingType;
    video.format = streams.video.videoFormat;
    video.rate = streams.video.frameRate;
    audio.record.pid = streams.audio.pid;
    audio.record.stream_coding_type = streams.audio.codingType;
    audio.format = streams.audio.audioPresentationType;
    audio.rate = streams.audio.samplingFreq;
    // An audio stream's language starts one byte into the attributes, behind its format byte,
    // while a caption's starts at the first byte. CleanBreakSeamless makes the same distinction.
    std::memcpy(audio.record.attr + 1, streams.audio.language, 3);
    pg.record.pid = streams.pg.pid;
    pg.record.stream_coding_type = streams.pg.codingType;
    std::memcpy(pg.record.attr, streams.pg.language, 3);
    UInt32 at = 0;
    hdAvcIfo_Util::TimeZoneForm zone{};
    hdAvcIfo_Util::DateValues now{};
    if (date == nullptr) {
        hdAvcIfo_Util::GetCurrentDateTime(&zone, &now);
    } else {
        const UInt32 minutes = static_cast<UInt32>(date->timeZone < 0 ? -date->timeZone : date->timeZone);
        zone = {static_cast<UInt8>(date->dst != 0 ? 1 : 0), static_cast<UInt8>(date->timeZone < 0 ? 1 : 0),
                static_cast<UInt8>(minutes % 60 >= 30 ? 1 : 0), static_cast<UInt8>(std::min(minutes / 60, 14u))};
        now = {date->year, date->month, date->day, date->hour, date->minute, date->second};
    }
    PlayListMarkDesc mark{desc.inTime, item, 1, zone, now};
    // The play item comes first because it returns the index the stream entries need. The chain
    // stops at the first refusal, and the mark is added only for a new chapter; without it the
    // item continues the chapter before.
    if ((rc = pl.AddPlayItemGI(&at, &desc)) != 0 || (rc = pl.AddSTNEntry(at, &video)) != 0 ||
        (rc = pl.AddSTNEntry(at, &audio)) != 0 || (streams.hasPg && (rc = pl.AddSTNEntry(at, &pg)) != 0) ||
        (chapterMark && (rc = pl.AddPlayListMark(&at, &mark)) != 0))
        return fail("the playlist refuses the play item", rc);
    pl.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);

    // The index's summaries of the clip and of the title playlist.
    UInt32 coarse = 0, fine = 0;
    clip.GetEpCount(&coarse, &fine);
    IndexClipRecord summary{coarse, fine, clip.GetApplicationType(), static_cast<UInt32>(length), {}, {}};
    std::memcpy(summary.name, name5, 5);
    if ((rc = index.UpdateClipEntry(-1, &summary)) != 0) return fail("the clip summary is refused", rc);
    // The summary takes the 64-bit duration as two 32-bit halves, low one first. It is computed
    // after the play item was added, so the new clip is included.
    const UInt64 duration = pl.GetTotalDuration();
    hdAvcIfo_IndexMakerPriv& priv = *ext.GetMakerPriv();
    const IndexVideoAttr attr = streams.titleAttr;
    if ((rc = priv.SetPlaylistSummary(title, pl.GetPlayItemCount(), pl.GetMarkCount(), static_cast<UInt32>(duration),
                                      static_cast<UInt32>(duration >> 32), pl.GetFileLength(), 1)) != 0 ||
        (rc = priv.SetVideoAttr(title, &attr)) != 0)
        return fail("the playlist summary is refused", rc);
    // The medium now holds contents of this TV system.
    ext.GetUIAppInfo()->SetTvSystemFlags(is50Hz ? 1 : 0, 1);
    index.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return 0;
}

// ---- the date caption ----

// PCS, WDS, PDS, ODS, END: the caption's composition is decoded 5923 ticks before it is
// shown, its window 91 ticks before; the object is shown once its text is drawn.
const Int32 hdAvcIfo_Rec::m_pgPesInfo[10] = {0, 5923, 91, 5923, 5923, -1, -1, 5923, -1, -1};
// The next whole tick at or above 4.86 a character.
const UInt32 hdAvcIfo_Rec::m_pgStrDecodeTime[kPgMaxText + 1] = {
    0,  5,  10, 15, 20, 25, 30, 35, 39, 44, 49, 54, 59, 64, 69, 73, 78, 83, 88,
    93, 98, 103, 107, 112, 117, 122, 127, 132, 137, 141, 146, 151, 156, 161, 166, 171, 175};

// Builds the caption text for the date style chosen by the attribute. The buffer must hold
// kPgMaxText + 1 characters; it is cleared first and the copy stops one short, so the text is
// always terminated. An unknown style, 0 included, gives a single pad character.
void hdAvcIfo_Rec::FormatPgDateText(UInt32 pgType, const hdAvcIfo_RecDateTime& date, char* text) {
    constexpr char kPad = static_cast<char>(0xFF);
    static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    std::memset(text, 0, kPgMaxText + 1);
    std::string t;
    auto num = [](UInt32 value, int width, char fill) {
        std::string digits = std::to_string(value);
        while (static_cast<int>(digits.size()) < width) digits.insert(digits.begin(), fill);
        return digits;
    };
    // The clock part: a 12-hour clock with its suffix, or a 24-hour one.
    const UInt32 hour12 = date.hour % 12 == 0 ? 12 : date.hour % 12;
    const std::string clock12 = num(hour12, 2, ' ') + ":" + num(date.minute, 2, '0') + ":" + num(date.second, 2, '0') +
                                (date.hour < 12 ? "am" : "pm") + " ";
    const std::string clock24 =
        num(date.hour, 2, ' ') + ":" + num(date.minute, 2, '0') + ":" + num(date.second, 2, '0') + " ";
    const std::string month = num(date.month, 1, ' '), day = num(date.day, 1, ' '), year = num(date.year, 4, '0');
    // One pad for each of month and day written with one digit keeps the width steady.
    const std::string pads = std::string(month.size() == 1 ? 1 : 0, kPad) + std::string(day.size() == 1 ? 1 : 0, kPad);
    // Month 3 and day 5 in style 1 give two pads, a space, eight characters of date, a space and
    // eleven of clock: 23 in all. Month 11 and day 25 give no pads and ten characters of date,
    // again 23. The number of characters, and with it the drawing time, thus stays the same over
    // the year.
    switch (pgType) {
    case 1:
        t = pads + " " + year + "-" + month + "-" + day + " " + clock12;
        break;
    case 2:
        t = pads + " " + day + "-" + month + "-" + year + " " + clock24;
        break;
    case 3:
        t = pads + " " + month + "-" + day + "-" + year + " " + clock12;
        break;
    case 4:
        t = std::string(day.size() == 1 ? 1 : 0, kPad) + " " +
            (date.month >= 1 && date.month <= 12 ? kMonths[date.month - 1] : "---") + " " + day + " " + year + " " +
            clock12;
        break;
    default:
        t = std::string(1, kPad);
        break;
    }
    std::memcpy(text, t.data(), std::min<size_t>(t.size(), kPgMaxText));
}

// Writes one packet of the caption at p and moves p past it, so consecutive calls lay the packets
// end to end. The writer passed in must fill exactly segmentSize bytes. The size is noted under
// index for the table that GetPgStream writes last.
template <typename Writer>
UInt32 hdAvcIfo_Rec::PutPgPes(UInt8*& p, UInt64 t, Int32 ptsOffset, Int32 dtsOffset, UInt32 segmentSize,
                              UInt32 index, Writer write) {
    constexpr UInt64 kMask = 0x1ffffffffull;
    // Offsets count back from the display time. With a time of 93600, offset 0 and decoding offset
    // 5923, the packet is presented at 93600 and decoded at 87677. The mask makes a display time
    // close to zero wrap as a 33-bit clock does. A negative decoding offset means that the packet
    // carries no decoding time.
    const UInt64 pts = (t - static_cast<UInt64>(ptsOffset)) & kMask;
    const UInt64 dts = (t - static_cast<UInt64>(dtsOffset < 0 ? 0 : dtsOffset)) & kMask;
    PESHeaderInfo header{0xBD,
                         segmentSize,
                         dtsOffset < 0 ? 0u : 1u,
                         static_cast<UInt32>(pts >> 32),
                         static_cast<UInt32>(pts),
                         static_cast<UInt32>(dts >> 32),
                         static_cast<UInt32>(dts)};
    UInt32 rc = hdAvcIfo_PESHeader::MakeHeader(&header, p);
    if (rc != hdavc::kOk) return rec_logged(__LINE__, rc);
    // The header has 14 bytes with a presentation time alone and 19 with a decoding time as well.
    // GetPgStream repeats these two sizes when it works out the table, so both places must agree.
    const UInt32 headerSize = dtsOffset < 0 ? 14 : 19;
    p += headerSize;
    if ((rc = write(p)) != hdavc::kOk) return rec_logged(__LINE__, rc);
    p += segmentSize;
    m_pgSegmentSize[index] = segmentSize;
    return hdavc::kOk;
}

// Builds a complete caption for one display time: a table, then five packets holding the
// composition, window, palette, object and end segments. timeBit32 is the 33rd bit of the time and
// may be 0 or 1. No size is passed for the output, so the caller must provide room for the largest
// text.
UInt32 hdAvcIfo_Rec::GetPgStream(UInt32 number, UInt32 timeLow, UInt32 timeBit32, const char* text, void* out) {
    if (timeBit32 > 1 || text == nullptr || out == nullptr) return rec_logged(__LINE__, hdavc::kBadArgument);
    std::memset(m_pgSegmentSize, 0, sizeof m_pgSegmentSize);
    std::memset(m_pgPtsOffset, 0, sizeof m_pgPtsOffset);
    UInt8* const base = static_cast<UInt8*>(out);
    UInt8* p = base + kPgHeaderSize;
    const UInt64 t = UInt64{timeBit32} << 32 | timeLow;
    const UInt16 composition = static_cast<UInt16>(number);
    UInt32 rc;

    // The composition: one object at the lower middle of a full-width picture; a new epoch
    // with the first caption.
    m_pcs.SetComposition(composition, number == 0 ? 0x80 : 0x40, 1920, 1080,
                         mp_holder->mp_config->Is50Hz() ? 0x30 : 0x40);
    // The segment objects are members and still hold the previous caption's entries. They are
    // cleared before each use, or a second caption would carry its object and window twice.
    m_pcs.ClearCompositionObjects();
    const GraphicObjectRef object{0, 0, 896, 900};
    if ((rc = m_pcs.AddCompositionObject(&object)) != hdavc::kOk) return rec_logged(__LINE__, rc);
    rc = PutPgPes(p, t, m_pgPesInfo[0], m_pgPesInfo[1], m_pcs.GetSize(), 0, [this](UInt8* at) { return m_pcs.Write(at); });
    if (rc != hdavc::kOk) return rc;

    m_wds.ClearWindows();
    const GraphicWindow window{0, 896, 900, 896, 36};
    if ((rc = m_wds.AddWindow(&window)) != hdavc::kOk) return rec_logged(__LINE__, rc);
    rc = PutPgPes(p, t, m_pgPesInfo[2], m_pgPesInfo[3], m_wds.GetSize(), 1, [this](UInt8* at) { return m_wds.Write(at); });
    if (rc != hdavc::kOk) return rc;

    // Half-transparent black behind opaque white.
    if ((rc = m_pds.ResetEntries()) != hdavc::kOk || (rc = m_pds.SetEntry(0, 0x10, 0x80, 0x80, 0x80)) != hdavc::kOk ||
        (rc = m_pds.SetEntry(1, 0xE8, 0x80, 0x80, 0xFF)) != hdavc::kOk)
        return rec_logged(__LINE__, rc);
    rc = PutPgPes(p, t, m_pgPesInfo[4], m_pgPesInfo[5], m_pds.GetSize(), 2, [this](UInt8* at) { return m_pds.Write(at); });
    if (rc != hdavc::kOk) return rc;

    const size_t length = strnlen(text, kPgMaxText + 1);
    // The length is later a subscript into the table of drawing times, which ends at kPgMaxText.
    // Longer text is therefore refused here instead of being cut.
    if (length > kPgMaxText) return rec_logged(__LINE__, hdavc::kInternal);
    RLEImageInfo image{};
    if ((rc = hdAvcIfo_RLEData::GetTextSize(text, &image)) != hdavc::kOk ||
        (rc = m_ods.SetObject(0, static_cast<UInt8>(number), image.size, static_cast<UInt16>(image.width),
                              static_cast<UInt16>(image.height))) != hdavc::kOk)
        return rec_logged(__LINE__, rc);
    // The object is ready once its text has been drawn. A text of 23 characters takes 112 ticks,
    // so its presentation lies 5923 - 112 = 5811 ticks before the display time while decoding
    // begins at 5923. The end segment uses the same time, since the set is complete at that
    // moment.
    m_pgPtsOffset[0] = static_cast<UInt32>(m_pgPesInfo[7]) - m_pgStrDecodeTime[length];
    m_pgPtsOffset[1] = m_pgPtsOffset[0];
    rc = PutPgPes(p, t, static_cast<Int32>(m_pgPtsOffset[0]), m_pgPesInfo[7], m_ods.GetHeaderSize() + image.size, 3,
                  [this, text](UInt8* at) {
                      const UInt32 written = m_ods.Write(at);
                      return written != hdavc::kOk ? written : hdAvcIfo_RLEData::EncodeText(text, at + m_ods.GetHeaderSize());
                  });
    if (rc != hdavc::kOk) return rc;
    rc = PutPgPes(p, t, static_cast<Int32>(m_pgPtsOffset[1]), m_pgPesInfo[9], m_end.GetSize(), 4,
                  [this](UInt8* at) { return m_end.Write(at); });
    if (rc != hdavc::kOk) return rc;

    // The table before the packets, little-endian.
    auto le32 = [base](UInt32 at, UInt32 value) {
        for (int i = 0; i < 4; ++i) base[at + i] = static_cast<UInt8>(value >> (8 * i));
    };
    // The table has the marker at 0, two zero words, the packet count at 16 and then an offset and
    // a size for each packet. The first pair is at 20 and the fifth ends at 60, so kPgHeaderSize
    // must not be less than that. It is written last because the segment sizes are known only
    // after the packets are made.
    std::memcpy(base, "PESI0100", 8);
    le32(8, 0);
    le32(12, 0);
    le32(16, 5);
    UInt32 offset = kPgHeaderSize;
    for (UInt32 i = 0; i < 5; ++i) {
        // Each size includes the packet header: 19 bytes for the first four packets, 14 for the
        // end segment, whose decoding offset is -1. Adding up the sizes gives the offset of the
        // next packet, starting right behind the table.
        const UInt32 size = m_pgSegmentSize[i] + (m_pgPesInfo[2 * i + 1] < 0 ? 14 : 19);
        le32(20 + 8 * i, offset);
        le32(24 + 8 * i, size);
        offset += size;
    }
    return hdavc::kOk;
}

// Formats the date in the style of the current recording attribute and passes the text on. The
// date's fields are not checked here, apart from the month name, which falls back to dashes when
// the month is outside 1 to 12.
UInt32 hdAvcIfo_Rec::GetPgStream(UInt32 number, UInt32 timeLow, UInt32 timeBit32, const hdAvcIfo_RecDateTime* date,
                                 void* out) {
    if (date == nullptr) return rec_logged(__LINE__, hdavc::kBadArgument);
    char text[kPgMaxText + 1];
    FormatPgDateText(m_attribute.pgType, *date, text);
    return GetPgStream(number, timeLow, timeBit32, text, out);
}
