// What the AV-index manager tells of its medium and of one MP4 movie on it: the media and
// movie-media information from the state manager, the device classification and the AVCHD
// glue; the MP4 answers read from the file itself through a local cache and the MP4
// library; and the console's lines for the two media records.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "ifo/hdavc/hdavc_content_info.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "mp4lib/mp4lib.h"
#include "mpr/avimmgr/avi_ctrl.h"
#include "mpr/avimmgr/avi_mmgr.h"
#include "mpr/avimmgr/mmgr_avi_acsr.h"
#include "mpr/core/drivemonitor/drive_monitor.h"
#include "mpr/core/msm/msm_if.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/dfs/fs_exclusive.h"
#include "mpr/filter/mp4_local_cache/mp4_local_cache.h"
#include "mpr/filter/mp4lib_if/mp4lib_if.h"
#include "mpr/filter/thumbnail/read/hdavc_thumbnail_reader_filter.h"
#include "mpr/filter/write/mp4/mp4_movie_writer_filter.h"
#include "mpr/mmgr/mmgr_err.h"
#include "mpr/mmgr/mmgr_log.h"
#include "mpr/mmgr/mmgr_mcmd.h"
#include "mpr/mmgrcommon/mmgr_common_avchd.h"

using namespace MMgrGlobal;

namespace {

// The error reports in this document carry this name together with __LINE__, which is how a report
// leads back to its place.
const char* const kInfoFile = "avimmgr/AviMMgrInfo";
// Each number names one request in the error reports. The posting method and the method that
// builds the answer use the same one, so a request and its result can be paired in the log.
constexpr UInt32 kLogMediaInfo = 119, kLogMovieMediaInfo = 120, kLogMp4Info = 144, kLogMp4Detail = 3625,
                 kLogMovieAttribute = 3584, kLogAvcHdDetail = 3629;
// Passed to the Mp4LocalCache constructor. ReadMp4Facts allocates and frees one cache per read, so
// this cost comes again with every MP4 question, and twice when a cut movie is completed and read
// again.
constexpr UInt32 kMp4CacheSize = 0x20000;
// One bit of the state manager's write protect word. GetMediaInfoCmd tests this bit alone, so
// other bits set in the word do not give a protectType of 1.
constexpr UInt32 kMediumProtect = 0x40000;
// Codec words as they stand in word 1 of the library's video and audio profiles.
// GetMp4ContentInfoCmd compares against them directly, so a codec outside these three leaves its
// type at 255.
constexpr UInt32 kAvc = qmf_Fourcc("avc1"), kMpeg4 = qmf_Fourcc("mp4v"), kAac = qmf_Fourcc("mp4a");

// GetMediaInfoCmd copies the record into nine words for the log, and 9 * 4 is 36. A field added or
// widened must fail here rather than be cut from the log line or shift it.
static_assert(sizeof(MPR::MediaInfoRec) == 36, "media information: one word a field");
// The answer methods copy their records into m_cmdResult.data with a plain memcpy that tests no
// length. These assertions are the check that a grown detail record still fits a message.
static_assert(sizeof(MPR::Mp4ContentDetailInfoRec) <= MMgrBaseThread::kMessageSize, "detail record fits");
static_assert(sizeof(MPR::AvcHdContentDetailInfoRec) <= MMgrBaseThread::kMessageSize, "AVCHD detail fits");
static_assert(sizeof(hdAvcIfo_ContentInfo) <= HdAvcThumbnailReaderFilter::kContentInfoSize,
              "the content information fits the room the thumbnail reader gives it");

}  // namespace

// What the MP4 library told of one movie.
struct AviMMgr::Mp4Facts {
    // One flag per library query. A false flag means that the matching values below are not to be
    // relied on; since everything starts at zero, a file that could not be opened leaves a
    // complete, empty answer.
    bool profile = false, timeScale = false, duration = false, times = false;
    UInt8 compatible = 0, self = 0;
    // Raw profile words. The code reads word 1 of either array as the codec; in video, word 3
    // holds the flags, 4 the average bitrate, 7 the maximum frame rate and 8 the picture size; in
    // audio, word 7 holds the channels.
    UInt32 video[10] = {}, audio[8] = {};
    // length counts in units of 1/scale second. milliseconds is worked out from the two when both
    // queries succeed and otherwise stays 0, so 0 can also mean an unknown duration.
    UInt32 scale = 0, length = 0, milliseconds = 0;
    qmf_DateTime creation = {}, modification = {};
};

namespace {

// The library's date has no time difference, so the caller picks the td word to store: 0 for the
// plain MP4 answer and 0x8000 for the detail answer. No range is checked here; the parts are
// simply narrowed to the record's bytes.
void info_put_time(const qmf_DateTime& t, MPR::ContentTime* out, UInt16 td) {
    out->td = td;
    out->year = t.m_year;
    out->month = static_cast<UInt8>(t.m_month);
    out->day = static_cast<UInt8>(t.m_day);
    out->hour = static_cast<UInt8>(t.m_hour);
    out->minute = static_cast<UInt8>(t.m_minute);
    out->second = static_cast<UInt8>(t.m_second);
}

// keys and names are parallel arrays, and count must not exceed the length of either. The first
// matching key wins. With keys {0, 1, 255}, the value 255 gives the third name and the value 7
// gives the text in other.
const char* info_name(UInt32 value, const UInt32* keys, const char* const* names, UInt32 count, const char* other) {
    for (UInt32 i = 0; i < count; ++i) {
        if (keys[i] == value) return names[i];
    }
    return other;
}

}  // namespace

// ---- requests -------------------------------------------------------------------------------

ErrCd AviMMgr::GetMediaInfo() {
    // Only the request is posted here; the answer is put together by GetMediaInfoCmd. The return
    // value tells whether posting worked and says nothing of the medium.
    return PostRequest(MMgrErr::kKindAvi, kLogMediaInfo, MMgrId::CMD_GET_MEDIA_INFO, nullptr, 0, kInfoFile,
                       "MMgrGlobal::ErrCd AviMMgr::GetMediaInfo()", __LINE__, false);
}

ErrCd AviMMgr::GetMovieMediaInfo() {
    return PostRequest(MMgrErr::kKindAvi, kLogMovieMediaInfo, MMgrId::CMD_GET_MOVIE_MEDIA_INFO, nullptr, 0,
                       kInfoFile, "MMgrGlobal::ErrCd AviMMgr::GetMovieMediaInfo()", __LINE__, false);
}

ErrCd AviMMgr::PostPathRequest(UInt32 opId, const char* name, UInt32 commandId, const char* path) {
    // The record carries the whole path: a longer one is refused, never cut.
    if (path == nullptr || std::strlen(path) >= kPathRecordSize) {
        // The comparison is >= because the terminating zero needs a place too: the longest path
        // accepted has kPathRecordSize - 1 characters. That bound is also what lets the strcpy
        // below go without a length.
        return MMgrErr::ReportError(MMgrErr::kKindAvi, opId, ER_INVALID_PARAM, kInfoFile, name, __LINE__, this, true);
    }
    // Zeroed first because the record is sent at its full size whatever the path's length;
    // otherwise leftover stack bytes would travel behind the path.
    char record[kPathRecordSize] = {};
    std::strcpy(record, path);
    return TracedRequest(opId, name, commandId, record, sizeof record, name, false);
}

ErrCd AviMMgr::GetMp4ContentInfo(const char* path) {
    return PostPathRequest(kLogMp4Info, "GetMp4ContentInfo", MMgrId::CMD_GET_MP4_CONTENT_INFO, path);
}

ErrCd AviMMgr::GetMp4ContentDetailInfo(const char* path) {
    return PostPathRequest(kLogMp4Detail, "GetMp4ContentDetailInfo", MMgrId::CMD_GET_MP4_CONTENT_DETAIL_INFO, path);
}

ErrCd AviMMgr::GetMovieAttributeInfo(const pub_EntryId::EntryId* entryId) {
    const char* name = "GetMovieAttributeInfo";
    // The request carries the entry identifier itself, sizeof *entryId bytes of it, so a null
    // pointer has to be refused here, before anything reads through it.
    if (entryId == nullptr) {
        return MMgrErr::ReportError(MMgrErr::kKindAvi, kLogMovieAttribute, ER_INVALID_PARAM, kInfoFile, name, __LINE__,
                                    this, true);
    }
    return TracedRequest(kLogMovieAttribute, name, MMgrId::CMD_GET_MOVIE_ATTRIBUTE_INFO, entryId, sizeof *entryId,
                         "MMgrGlobal::ErrCd AviMMgr::GetMovieAttributeInfo(pub_EntryId::EntryId)", false);
}

ErrCd AviMMgr::GetAvcHdContentDetailInfo(const pub_EntryId::EntryId* entryId) {
    const char* name = "GetAvcHdContentDetailInfo";
    // Same rule as for the movie attributes: the identifier's bytes go into the request, so there
    // must be an identifier to read.
    if (entryId == nullptr) {
        return MMgrErr::ReportError(MMgrErr::kKindAvi, kLogAvcHdDetail, ER_INVALID_PARAM, kInfoFile, name, __LINE__,
                                    this, true);
    }
    return TracedRequest(kLogAvcHdDetail, name, MMgrId::CMD_GET_AVCHD_CONTENT_DETAIL_INFO, entryId, sizeof *entryId,
                         "MMgrGlobal::ErrCd AviMMgr::GetAvcHdContentDetailInfo(pub_EntryId::EntryId)", false);
}

// ---- media ------------------------------------------------------------------------------------

void AviMMgr::GetMediaInfoCmd() {
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetMediaInfoCmd : \\n");
    MPR::MediaInfoRec rec = {};
    // 255 stands for "not determined", which the console prints as invalid. It reaches the
    // receiver on the early returns below; the full path overwrites all three fields.
    rec.needSalvage = rec.needRestore = rec.needRepairAvi = 255;
    m_cmdResult.eventId = MMgrId::CB_GET_MEDIA_INFO;
    // Before initialisation has finished the question is answered, not refused: result stays 0,
    // the medium reads as none and the three needs stay at 255. This test has to come before the
    // sequence check, which would turn the same state into ER_SEQUENCE.
    if (CheckState(MMgrState::Init)) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "GetMediaInfoCmd : Call On Init State\\n");
        std::memcpy(m_cmdResult.data, &rec, sizeof rec);
        return;
    }
    // The medium may be asked about while mounted or unmounted, unlike the MP4 and AVCHD
    // questions, which require a mount.
    if (!CheckState(MMgrState::Mount | MMgrState::Unmount)) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "GetMediaInfoCmd : ER_SEQUENCE\\n");
        rec.result = MMgrErr::ReportError(MMgrErr::kKindAvi, kLogMediaInfo, ER_SEQUENCE, kInfoFile,
                                          "void AviMMgr::GetMediaInfoCmd()", __LINE__, this, true);
        std::memcpy(m_cmdResult.data, &rec, sizeof rec);
        return;
    }
    bool mounted = mp_msm->GetFsMount() != 0;
    rec.isMounted = mounted ? 1 : 0;
    rec.isAVIndexLoaded = mp_msm->GetAviLoad() != 0 ? 1 : 0;
    // access keeps 0 when the device is not asked, so an unmounted medium of the kinds tested
    // below is told with access type 0, printed as "Read Write".
    UInt32 media = 0, access = 0;
    if (mounted) {
        GetDeviceInfo(&media, &access);
    } else {
        // Nothing to ask the file system: a medium the mount lost is no medium.
        media = mp_msm->GetMediaType() == MPR::MEDIA_UNSUPPORTED ? 0 : mp_msm->GetMediaType();
    }
    rec.mediaType = media;
    // The access type and the protection are told for these four media kinds, which the console
    // names VX, VX_PRO, VX_UNKNOWN and VFS. Any other kind keeps 0 in both fields.
    if (media == 13 || media == 14 || media == 15 || media == 17) {
        rec.accessType = access;
        // Protection is told when the access type is 0. With the bit set and access 1 ("Read
        // Only"), accessType already carries the news and protectType stays 0.
        if ((mp_msm->GetWriteProtect() & kMediumProtect) != 0 && access == 0) rec.protectType = 1;
    }
    rec.needSalvage = mp_msm->GetSalvage() != 0 ? 1 : 0;
    // A salvage already found turns the need into a restore, so needSalvage is cleared again and
    // the receiver is not told of both. Example: media 13, the other-card flag set and no mount
    // gives needRestore 2, printed "NotSame MediaID"; the same medium mounted gives 1.
    if (m_bSalvageFound != 0) {
        rec.needRestore = (media != 0 && m_bRestoreNeedOtherCard != 0 && !mounted) ? 2 : 1;
        rec.needSalvage = 0;
    } else {
        // Replaces the 255 set at the start: from here on the answer is known to be "no need".
        rec.needRestore = 0;
    }
    rec.needRepairAvi = mp_aviAcsr->GetRepairAviStatus();
    std::memcpy(m_cmdResult.data, &rec, sizeof rec);
    // The log takes the record as bare words in field order, so reordering the record's fields
    // also changes what the log line means.
    UInt32 words[9];
    std::memcpy(words, &rec, sizeof words);
    mp_log->PutMediaInfo(kLogMediaInfo, words, __LINE__);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetMediaInfoCmd : Completed\\n");
}

void AviMMgr::GetMovieMediaInfoCmd() {
    const char* text = "void AviMMgr::GetMovieMediaInfoCmd()";
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetMovieMediaInfoCmd : \\n");
    MPR::MovieMediaInfoRec rec = {};
    // Both start as "invalid". tvSystem keeps 255 when no AVCHD content is loaded or its media
    // information cannot be had; that case is not reported as an error.
    rec.needRepairContent = rec.tvSystem = 255;
    m_cmdResult.eventId = MMgrId::CB_GET_MOVIE_MEDIA_INFO;
    if (!CheckState(MMgrState::Mount | MMgrState::Unmount)) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "GetMovieMediaInfoCmd : ER_SEQUENCE\\n");
        rec.result = MMgrErr::ReportError(MMgrErr::kKindAvi, kLogMovieMediaInfo, ER_SEQUENCE, kInfoFile, text,
                                          __LINE__, this, true);
        std::memcpy(m_cmdResult.data, &rec, sizeof rec);
        return;
    }
    // The checks below read the medium, so they sit between StartAccess and StopAccess. There is
    // no return between the two calls; one added there would leave the access open.
    UInt32 code = mp_driveMonitor->StartAccess();
    if (code != 0) {
        rec.result = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogMovieMediaInfo, code, kInfoFile, text, __LINE__,
                                              this, true);
        std::memcpy(m_cmdResult.data, &rec, sizeof rec);
        return;
    }
    bool loaded = mp_msm->GetAvcHdLoad() != 0;
    rec.isContentLoaded = loaded ? 1 : 0;
    rec.needRepairContent = GetRepairContentStatus(CONTENT_AVCHD);
    // The AVCHD contents need nothing, or only what the movie key's dialogs meet (a database
    // that does not load: a root of folders alone, the other card family's root), but the MP4
    // movies differ from the index the medium held (another device added or removed some):
    // the MP4 repair is due, which the mount asks for. Left under the database's need, it was
    // never asked, and the movies stayed out of the index for good; the database's need is told
    // again once the MP4 movies agree with the index.
    constexpr UInt32 kRepairContentAvcHdBackup = 3;
    // The accessor is tested for null here, and without it the comparison with the index is left
    // out, so the need reported by GetRepairContentStatus stands.
    AviCtrl* aviCtrl = mp_aviAcsr != nullptr ? mp_aviAcsr->GetAviCtrl() : nullptr;
    // Needs other than 0 and 3 are kept, as they concern the AVCHD contents themselves. The index
    // file is compared first, and Mp4FilesDifferFromIndex runs only if that finds no difference.
    // Example: need 3 with one movie added elsewhere becomes kRepairContentMp4, while need 1 stays
    // 1.
    if ((rec.needRepairContent == 0 || rec.needRepairContent == kRepairContentAvcHdBackup) && aviCtrl != nullptr &&
        (aviCtrl->MoviesDifferFromIndexFile() || Mp4FilesDifferFromIndex()))
        rec.needRepairContent = kRepairContentMp4;
    if (loaded && mp_mmgrCommonAvcHd != nullptr) {
        MMgrCommonAvcHd::AvcHdMediaInfo info = {};
        if (mp_mmgrCommonAvcHd->GetAvcHdMediaInfo(&info) == ER_OK) rec.tvSystem = info.tvSystem;
    }
    // A failure to end the access is told in result, but the fields already gathered stay in the
    // record. A receiver has to look at result before using them.
    code = mp_driveMonitor->StopAccess();
    if (code != 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "GetMovieMediaInfoCmd : Drive Monitor Error \\n");
        rec.result = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogMovieMediaInfo, code, kInfoFile, text, __LINE__,
                                              this, true);
        std::memcpy(m_cmdResult.data, &rec, sizeof rec);
        return;
    }
    std::memcpy(m_cmdResult.data, &rec, sizeof rec);
    // Four words, 16 bytes, are taken from the record in field order: result, isContentLoaded,
    // needRepairContent, tvSystem. No assertion guards this size, so a change to the record has to
    // be matched here by hand.
    UInt32 words[4];
    std::memcpy(words, &rec, sizeof words);
    mp_log->PutMediaInfo(kLogMovieMediaInfo, words, __LINE__);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetMovieMediaInfoCmd : Completed\\n");
}

// ---- MP4 movies -------------------------------------------------------------------------------

// Opens the file and its movie and reads what the library tells of it; the answer record's
// result (0 unless a close fails), every query's outcome in facts; a failing query is
// reported under the asking command's number. The cache and the movie are gone on return.
ErrCd AviMMgr::ReadMp4Facts(UInt32 opId, const char* head, const char* path, Mp4Facts* facts) {
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "accessPath        = %s \\n", path);
    Mp4LocalCache* cache = new (std::nothrow) Mp4LocalCache(kMp4CacheSize);
    // Without memory for the cache the result is still ER_OK and the facts keep their defaults. A
    // caller tells this case from a real answer by the flags in facts, not by the return value.
    if (cache == nullptr) return ER_OK;
    UInt32 handle = 0;
    ErrCd rc = ER_OK;
    // A path that cannot be opened is handled like missing memory: no error, no flags set. No
    // movie exists yet, so the cache is the one thing to free.
    if (cache->Open(mp_dfsIf, path, 1, &handle) != 0) {
        delete cache;
        return ER_OK;
    }
    qmf_Handle* movie = nullptr;
    UInt32 status = 0;
    // The movie reads through the cache, so the cache must stay open and allocated for as long as
    // the movie exists.
    bool opened = Mp4libIf::NewMovieWithFileDes(cache, &movie) == 0;
    // The profile is read from the file's header boxes, before the movie box.
    UInt32 fileProfile = 0;
    // A failed open yields code 0 here just to avoid a call on a movie that was not made. That 0
    // is not taken for success, because the test further down looks at opened as well.
    UInt32 profileCode = opened ? Mp4libIf::GetMovieProfileInfo(movie, &facts->compatible, &facts->self, &fileProfile,
                                                                facts->video, facts->audio)
                                : 0;
    // opened now changes its meaning from "a movie object exists" to "its movie box was read". The
    // queries below depend on the second.
    if (opened) opened = Mp4libIf::ReadMovieRes(movie, &status) == 0;
    // The profile query may have filled part of the words before it failed, or succeeded on a file
    // whose movie box then proved unreadable. Clearing them keeps such remains out of an answer;
    // self at 0 also keeps GetMp4ContentInfoCmd from interpreting the video words.
    if (!opened || profileCode != 0) {
        std::memset(facts->video, 0, sizeof facts->video);
        std::memset(facts->audio, 0, sizeof facts->audio);
        facts->compatible = facts->self = 0;
    }
    if (opened) {
        // Logs and reports one failed query and lets the others go on. The converted code is
        // dropped on purpose of the flags: rc is not touched, so a movie without a readable time
        // still delivers its profile and duration.
        auto failed = [&](const char* query, UInt32 code) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "%s %s: ER_FAILED\\n", head, query);
            MMgrErr::ReportConvError(MMgrErr::kKindAvi, opId, code, kInfoFile, head, __LINE__, this, true);
        };
        facts->profile = profileCode == 0;
        if (!facts->profile) failed("GetMovieProfileInfo", profileCode);
        UInt32 code = Mp4libIf::GetMovieTimeScale(movie, &facts->scale);
        facts->timeScale = code == 0;
        if (!facts->timeScale) failed("GetMovieTimeScale", code);
        code = Mp4libIf::GetMovieDuration(movie, &facts->length);
        facts->duration = code == 0;
        if (!facts->duration) failed("GetMovieDuration", code);
        // This query goes to the library directly and not through Mp4libIf, so its code is first
        // converted to the kind the other queries return.
        code = Mp4libErr::ConvLibErr(mp4_ApPs_GetMovieTime(movie, &facts->creation, &facts->modification), kInfoFile,
                                     __LINE__);
        facts->times = code == 0;
        if (!facts->times) failed("GetMovieCreTime", code);
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "bgetMovieProfileInfo = %d \\n", facts->profile ? 1 : 0);
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "bgetMovieTimeScale   = %d \\n", facts->timeScale ? 1 : 0);
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "bgetMovieDuration    = %d \\n", facts->duration ? 1 : 0);
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "bgetMovieCreTime     = %d \\n", facts->times ? 1 : 0);
        // Either number alone says nothing about time. With both, a length of 1001 at a scale of
        // 30000 is 33.37 ms and is stored as 33; a length of 90000 at the same scale gives 3000.
        if (facts->timeScale && facts->duration) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "totalMovieTime     = %d \\n", facts->length);
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "movieTimeScale     = %d \\n", facts->scale);
            // Rounded down, in 64 bits; a time scale of 0 converts nothing.
            Mp4libIf::ScaleTime(facts->length, facts->scale, 1000, &facts->milliseconds);
        }
    }
    // The movie goes before the cache it reads through. It is deleted whenever it exists, even if
    // its box was never read, but a failing deletion counts as an error only for a movie that was
    // fully opened.
    if (movie != nullptr && Mp4libIf::DeleteMovie(movie) != 0 && opened) rc = ER_FAILED;
    // A failing close gives ER_FAILED while the facts stay filled, so a caller can hold good
    // values together with an error result.
    if (cache->Close() != 0) rc = ER_FAILED;
    delete cache;
    return rc;
}

void AviMMgr::GetMp4ContentInfoCmd(const char* path) {
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetMp4ContentInfoCmd : \\n");
    MPR::Mp4ContentInfoRec rec = {};
    // 255 marks a field as undetermined, and info_mp4_content prints it as invalid or unknown. The
    // branches below replace it only for values they recognise; the sizes, channels and duration
    // use 0 instead.
    rec.tvSystem = rec.scanMode = rec.recQuality = rec.audioType = rec.videoType = rec.aspectInfo = 255;
    m_cmdResult.eventId = MMgrId::CB_GET_MP4_CONTENT_INFO;
    mp_log->PutCmdStart(kLogMp4Info, __LINE__);
    // The file can be read only from a mounted medium. When refused, the record still goes out,
    // with the defaults above and the error in result.
    if (!CheckState(MMgrState::Mount)) {
        rec.result = MMgrErr::ReportError(MMgrErr::kKindAvi, kLogMp4Info, ER_SEQUENCE, kInfoFile,
                                          "void AviMMgr::GetMp4ContentInfoCmd(void*)", __LINE__, this, true);
    } else {
        Mp4Facts f;
        rec.result = ReadMp4Facts(kLogMp4Info, "GetMp4ContentInfoCmd", path, &f);
        // The video and audio fields are interpreted for movies the library marks as self
        // recorded. Any other movie is answered with its duration and modification time alone.
        if (f.profile && f.self != 0) {
            const UInt32* v = f.video;  // track, codec, specific, flags, average, max, average rate, max rate, size
            // The upper half of the word is the whole part of the rate and the fraction is cut
            // off: 0x001DF853, about 29.97, gives 29. That is why 29 and 59 are accepted below
            // next to 30 and 60.
            UInt32 rate = v[7] >> 16;
            // Width and height share one word, width in the upper half. 0x05A00438 gives 1440 and
            // 1080.
            UInt32 x = v[8] >> 16, y = v[8] & 0xFFFF;
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "videoProfileInfo.maxFrameRate    = %x \\n", v[7]);
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "frameRate    = %d \\n", rate);
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "videoProfileInfo.visualSiz    = %x \\n", v[8]);
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "videoProfileInfo.videoAttributeFlags    = %x \\n", v[3]);
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "videoProfileInfo.codecType      = %d \\n", v[1]);
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "videoProfileInfo.averageBitrate = %d \\n", v[4]);
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "bIsSelfRecord                   = %d \\n", f.self);
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "audioProfileInfo.codecType     = %d \\n", f.audio[1]);
            // 1 is PAL and 0 is NTSC in the record. A rate outside both lists, such as 24, leaves
            // tvSystem at 255.
            if (rate == 50 || rate == 25) {
                rec.tvSystem = 1;
            } else if (rate == 59 || rate == 60 || rate == 29 || rate == 30) {
                rec.tvSystem = 0;
            }
            rec.xSize = x;
            rec.ySize = y;
            // Bit 3 of the flags set means 0, interlaced; clear means 1, progressive.
            rec.scanMode = (v[3] & 0x8) != 0 ? 0 : 1;
            if (v[1] == kMpeg4) {
                // The higher quality needs the exact size and the exact average bitrate. 1280x720
                // at 9000 gives 2; the same size at 6000, or another size at 9000, gives 1.
                rec.recQuality = (x == 1280 && y == 720 && v[4] == 9000) ? 2 : 1;
                rec.videoType = 0;
            } else if (v[1] == kAvc) {
                // The same rule with the values for AVC: 1440x1080 at 12000 gives 2, anything else
                // 1.
                rec.recQuality = (x == 1440 && y == 1080 && v[4] == 12000) ? 2 : 1;
                rec.videoType = 2;
            }
            if (f.audio[1] == kAac) rec.audioType = 4;
            // Copied whatever the audio codec is, so a channel count can stand beside an audioType
            // of 255.
            rec.audioCh = f.audio[7];
            // 1440x1080 counts as 16:9 although 1440/1080 is 4:3, because pictures of that size
            // are stored with wide pixels. Sizes not listed, such as 320x240, stay at 255 instead
            // of being worked out from the numbers.
            if ((x == 1440 && y == 1080) || (x == 1920 && y == 1080) || (x == 1280 && y == 720)) {
                rec.aspectInfo = 1;
            } else if (x == 640 && y == 480) {
                rec.aspectInfo = 0;
            }
        }
        // Outside the self-recorded branch, so movies from other devices get their duration too.
        // It is 0 when the time scale or the length could not be read.
        rec.duration = f.milliseconds;
        // Without the flag the date fields stay zero and bIsModTimeValid stays 0, which is how a
        // receiver knows not to show them.
        if (f.times) {
            info_put_time(f.modification, &rec.modificationTime, 0);
            rec.bIsModTimeValid = 1;
        }
    }
    std::memcpy(m_cmdResult.data, &rec, sizeof rec);
    mp_log->PutCmdEnd(kLogMp4Info, rec.result, __LINE__);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetMp4ContentInfoCmd : Completed\\n");
}

ErrCd AviMMgr::ReadMp4ContentInfo(UInt32 opId, const char* head, const char* path, MPR::Mp4ContentInfo* info) {
    // Apart from bValid and durationTime, the target is written only where a query succeeded. The
    // caller must therefore hand in a zeroed info, or values of an earlier read would stay.
    Mp4Facts f;
    const ErrCd rc = ReadMp4Facts(opId, head, path, &f);
    info->bValid = f.profile ? 1 : 0;
    if (f.profile) {
        info->bIsCompatibleBrand = f.compatible;
        info->bIsSelfRecord = f.self;
        // Copying starts at word 1 because the track word has no place in the answer. The target's
        // size sets the length, so these structures may not grow beyond the 9 video and 7 audio
        // words that remain.
        std::memcpy(&info->videoProfileInfo, f.video + 1, sizeof info->videoProfileInfo);
        std::memcpy(&info->audioProfileInfo, f.audio + 1, sizeof info->audioProfileInfo);
    }
    // Independent of the profile: a movie whose profile failed can still have a duration and valid
    // times.
    info->durationTime = f.milliseconds;
    if (f.times) {
        info->bIsTimeValid = 1;
        // The file keeps no time difference; both dates take the movie's own times.
        info_put_time(f.creation, &info->contentTimeInfo.contentCreationTime, 0x8000);
        info_put_time(f.modification, &info->contentTimeInfo.contentModificationTime, 0x8000);
    }
    return rc;
}

void AviMMgr::GetMp4ContentDetailInfoCmd(const char* path) {
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetMp4ContentDetailInfoCmd : \\n");
    MPR::Mp4ContentDetailInfoRec rec = {};
    m_cmdResult.eventId = MMgrId::CB_GET_MP4_CONTENT_DETAIL_INFO;
    mp_log->PutCmdStart(kLogMp4Detail, __LINE__);
    if (!CheckState(MMgrState::Mount)) {
        rec.result = MMgrErr::ReportError(MMgrErr::kKindAvi, kLogMp4Detail, ER_SEQUENCE, kInfoFile,
                                          "void AviMMgr::GetMp4ContentDetailInfoCmd(void*)", __LINE__, this, true);
    } else {
        rec.result = ReadMp4ContentInfo(kLogMp4Detail, "GetMp4ContentDetailInfoCmd", path, &rec.info);
        // A recording cut off before its movie box (a power cut, a pulled card) is made a
        // movie again from its recovery record before the repair registers it.
        if (rec.info.bValid == 0) {
            // The write lock covers just the completing of the file and is released on both
            // outcomes before the movie is read again.
            FsExclusive::WriteLock(mp_dfsIf, FsExclusive::WRITE_FILE);
            const bool completed = Mp4MovieWriterFilter::CompleteCutMovie(mp_dfsIf, path);
            FsExclusive::WriteUnLock(mp_dfsIf, FsExclusive::WRITE_FILE);
            if (completed) {
                // The first read may have left values behind, and ReadMp4ContentInfo does not
                // clear what it cannot read, so the second read starts from an empty record. Its
                // result replaces the first one too.
                rec.info = MPR::Mp4ContentInfo{};
                rec.result = ReadMp4ContentInfo(kLogMp4Detail, "GetMp4ContentDetailInfoCmd", path, &rec.info);
            }
        } else if (Mp4MovieWriterFilter::HasRecoveryRecord(mp_dfsIf, path)) {
            // A whole movie beside its record: the close was cut after the movie box, before
            // the record went. The record describes nothing the movie lacks; kept, it would
            // have the repair asked for at every mount.
            FsExclusive::WriteLock(mp_dfsIf, FsExclusive::WRITE_FILE);
            // Runs only for a movie whose profile was just read successfully. For any other file
            // the record is still needed to complete the movie and must not be removed.
            Mp4MovieWriterFilter::RemoveRecoveryRecords(mp_dfsIf, path);
            FsExclusive::WriteUnLock(mp_dfsIf, FsExclusive::WRITE_FILE);
        }
    }
    std::memcpy(m_cmdResult.data, &rec, sizeof rec);
    mp_log->PutCmdEnd(kLogMp4Detail, rec.result, __LINE__);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetMp4ContentDetailInfoCmd : Completed\\n");
}

// ---- AVCHD contents ---------------------------------------------------------------------------

// The common start of the two AVCHD content answers: the state, the database and a pending
// salvage checked, the drive access begun and the database asked for the entry's play
// thumbnail and content information. ER_OK with the database's own code in dbCode once the
// drive access is open (EndAvcHdBracket closes it); otherwise the answer's errStat.
ErrCd AviMMgr::AskPlayThumbnail(UInt32 opId, const char* text, const pub_EntryId::EntryId* entryId, UInt8* thumbnail,
                                void* contentInfo, UInt32* dbCode) {
    // All refusals in this method come before the drive access is open, so a caller that gets
    // anything but ER_OK must not call EndAvcHdBracket. The load state has to be exactly 1; other
    // nonzero values are refused.
    if (!CheckState(MMgrState::Mount) || mp_msm->GetAvcHdLoad() != 1 || mp_avcHdIfo == nullptr) {
        return MMgrErr::ReportError(MMgrErr::kKindAvi, opId, ER_SEQUENCE, kInfoFile, text, __LINE__, this, true);
    }
    // A pending salvage is told with its own code, so that the receiver can tell it from a
    // question asked in the wrong state.
    if (IsNeedSalvage() == ER_NEED_SALVAGE) {
        return MMgrErr::ReportError(MMgrErr::kKindAvi, opId, ER_NEED_SALVAGE, kInfoFile, text, __LINE__, this, true);
    }
    UInt32 code = mp_driveMonitor->StartAccess();
    if (code != 0) return MMgrErr::ReportConvError(MMgrErr::kKindAvi, opId, code, kInfoFile, text, __LINE__, this, true);
    // The database call wants room for a name. It lives on this stack and is not handed on, so
    // nothing may keep the request's pointers after the call.
    char name[33] = {};
    std::memset(thumbnail, 0, 8);
    // The last member leads to the caller's content information, the part both askers are after.
    // It is passed as an untyped pointer, so the compiler does not check that the caller's
    // structure is the right one.
    HdAvcThumbnailReaderFilter::ThumbnailRequest request{4, sizeof name, 3, 0, name, thumbnail, 0, 0, 0, contentInfo};
    *dbCode = mp_avcHdIfo->GetPlayThumbnailInfo(entryId, &request);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "dummyThumbBuffer : %x %x %x %x %x %x %x %x\\n", thumbnail[0],
                      thumbnail[1], thumbnail[2], thumbnail[3], thumbnail[4], thumbnail[5], thumbnail[6], thumbnail[7]);
    return ER_OK;
}

// The drive access's end: its failure becomes the answer's errStat while that is still 0.
ErrCd AviMMgr::EndAvcHdBracket(UInt32 opId, const char* text, ErrCd errStat) {
    // Must be called once for each ER_OK from AskPlayThumbnail, also when dbCode holds an error,
    // since the drive access is open in that case too.
    UInt32 code = mp_driveMonitor->StopAccess();
    if (code == 0) return errStat;
    ErrCd converted = MMgrErr::ReportConvError(MMgrErr::kKindAvi, opId, code, kInfoFile, text, __LINE__, this, true);
    // The earlier error is the cause the receiver should see. The failed stop has been reported
    // above but does not replace it.
    return errStat == ER_OK ? converted : errStat;
}

void AviMMgr::GetMovieAttributeInfoCmd(const pub_EntryId::EntryId* entryId) {
    const char* text = "void AviMMgr::GetMovieAttributeInfoCmd(void*)";
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetMovieAttributeInfoCmd : \\n");
    // protectInfo starts at 1 and becomes 0 only after the database has answered and told no
    // protection. A refused or failed question therefore leaves 1 beside the error in result.
    MovieAttributeInfoRec rec = {ER_OK, 1};
    m_cmdResult.eventId = MMgrId::CB_GET_MOVIE_ATTRIBUTE_INFO;
    mp_log->PutCmdStart(kLogMovieAttribute, __LINE__);
    UInt8 thumbnail[8];
    hdAvcIfo_ContentInfo info = {};
    UInt32 db = 0;
    rec.result = AskPlayThumbnail(kLogMovieAttribute, text, entryId, thumbnail, &info, &db);
    // Kept in its own variable because rec.result changes below: a database error would otherwise
    // look like an access that was never opened.
    bool bracket = rec.result == ER_OK;
    if (bracket) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "ProtectInfo: %x\\n", info.protect);
        // The database's code is tested before protect. info was zeroed at the start, so after a
        // failed query its protect can read 0 without meaning it.
        if (db != 0) {
            rec.result = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogMovieAttribute, db, kInfoFile, text, __LINE__,
                                                  this, true);
        } else if (info.protect == 0) {
            rec.protectInfo = 0;
        }
        rec.result = EndAvcHdBracket(kLogMovieAttribute, text, rec.result);
    }
    std::memcpy(m_cmdResult.data, &rec, sizeof rec);
    mp_log->PutCmdEnd(kLogMovieAttribute, rec.result, __LINE__);
    if (bracket) MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetMovieAttributeInfoCmd : Completed\\n");
}

namespace {

// A reference word of the GPS block: copied only when it is one of the values it may hold.
UInt32 info_gps_ref(UInt32 value, UInt32 highest) { return value <= highest ? value : 0; }

// Relies on the caller's defaults in out: contAspect 1, audioType and quality 255. A code not
// recognised below leaves its default standing, so calling this with a zeroed record would turn
// unknown audio into type 0, AC3.
void info_fill_avchd_detail(const hdAvcIfo_ContentInfo& in, MPR::AvcHdContentDetailInfoRec* out) {
    out->bIsContentInfoValid = in.bValid;
    out->mainSizeX = in.mainSizeX;
    out->mainSizeY = in.mainSizeY;
    // 2, 3 and 4 all become 3, which the console prints as "Fit". An unknown code leaves 1,
    // "16:9", as there is no invalid value for the aspect.
    switch (in.aspect) {
    case 0: out->contAspect = 0; break;
    case 1: out->contAspect = 1; break;
    case 2:
    case 3:
    case 4: out->contAspect = 3; break;
    default: break;
    }
    out->protectInfo = in.protect != 0 ? 1 : 0;
    out->aviContentCreDate = in.creation;
    out->aviContentModDate = in.modification;
    // The database's numbers are not the record's: 1 becomes 3 (LPCM), and both 2 and 3 become 4
    // (AAC).
    switch (in.audio) {
    case 0: out->audioType = 0; break;
    case 1: out->audioType = 3; break;
    case 2:
    case 3: out->audioType = 4; break;
    default: break;  // 254, 255 and the unknown codes: invalid
    }
    out->audioCh = in.audioChannels;
    // The first three codes run backwards, the rest forwards: 0x10 gives 2, 0x12 gives 0, 0x13
    // gives 3 and 0x17 gives 7. A code outside the table, or one not marked valid, leaves quality
    // at 255.
    if (in.bQualityValid != 0) {
        static const UInt32 kCodes[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
        static const UInt32 kQualities[] = {2, 1, 0, 3, 4, 5, 6, 7};
        for (UInt32 i = 0; i < 8; ++i) {
            if (in.quality == kCodes[i]) out->quality = kQualities[i];
        }
    }
    out->durationOfContent = in.duration;
    out->bIsGpsDataValid = in.bGpsValid;
    // Values and validity bytes as they are; the reference words only when they mean something.
    MPR::GpsInfo gps = in.gps;
    // The second argument is the highest value the word may hold. A larger one becomes 0, so a
    // latitudeRef of 5 is stored as 0.
    gps.latitudeRef = info_gps_ref(gps.latitudeRef, 1);
    gps.longitudeRef = info_gps_ref(gps.longitudeRef, 1);
    gps.altitudeRef = info_gps_ref(gps.altitudeRef, 1);
    gps.status = info_gps_ref(gps.status, 1);
    gps.measureMode = info_gps_ref(gps.measureMode, 1);
    // The speed reference has three values where the others have two: 2 is kept here but would
    // become 0 in any of the neighbouring words.
    gps.speedRef = info_gps_ref(gps.speedRef, 2);
    gps.trackRef = info_gps_ref(gps.trackRef, 1);
    gps.imgDirectionRef = info_gps_ref(gps.imgDirectionRef, 1);
    out->gpsInfo = gps;
}

}  // namespace

void AviMMgr::GetAvcHdContentDetailInfoCmd(const pub_EntryId::EntryId* entryId) {
    const char* text = "void AviMMgr::GetAvcHdContentDetailInfoCmd(void*)";
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetAvcHdContentDetailInfo : \\n");
    MPR::AvcHdContentDetailInfoRec rec = {};
    // These defaults are both the answer when the question fails and the fallback for codes that
    // info_fill_avchd_detail does not know.
    rec.contAspect = 1;
    rec.audioType = rec.quality = 255;
    m_cmdResult.eventId = MMgrId::CB_GET_AVCHD_CONTENT_DETAIL_INFO;
    mp_log->PutCmdStart(kLogAvcHdDetail, __LINE__);
    UInt8 thumbnail[8];
    hdAvcIfo_ContentInfo info = {};
    UInt32 db = 0;
    rec.result = AskPlayThumbnail(kLogAvcHdDetail, text, entryId, thumbnail, &info, &db);
    bool bracket = rec.result == ER_OK;
    if (bracket) {
        // With a database error the content information is not translated at all. The record keeps
        // its defaults and bIsContentInfoValid stays 0.
        if (db != 0) {
            rec.result = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogAvcHdDetail, db, kInfoFile, text, __LINE__,
                                                  this, true);
        } else {
            info_fill_avchd_detail(info, &rec);
        }
        // Called in both cases, as the drive access is open whether or not the database answered.
        rec.result = EndAvcHdBracket(kLogAvcHdDetail, text, rec.result);
    }
    std::memcpy(m_cmdResult.data, &rec, sizeof rec);
    mp_log->PutCmdEnd(kLogAvcHdDetail, rec.result, __LINE__);
    if (bracket) MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetAvcHdContentDetailInfo : Completed\\n");
}

// ---- the console's lines ----------------------------------------------------------------------

void AviMMgr::PrintMediaInfo(const void* record) {
    // The record comes as untyped bytes, so it is copied before its fields are read; that also
    // avoids relying on its alignment. The caller must have checked that sizeof r bytes are there.
    MPR::MediaInfoRec r;
    std::memcpy(&r, record, sizeof r);
    // Keys and names go by position, not by value: there is no key 3, so key 4 is the fourth
    // entry, "DVD-RW". Both lists have 19 entries, the count passed below.
    static const UInt32 kMediaKeys[] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 255};
    static const char* const kMediaNames[] = {"No Media", "DVD-ROM", "DVD-R",  "DVD-RW",     "DVD+R",
                                              "DVD+R DL", "DVD+RW",  "DVD_RAM", "CD-ROM",    "CD-R",
                                              "CD-RW",    "HDD",     "VX",     "VX_PRO",     "VX_UNKNOWN",
                                              "VX_FAKE",  "VFS",     "FLASH",  "UNSUPPORTED"};
    static const UInt32 kAccessKeys[] = {0, 1, 2};
    static const char* const kAccessNames[] = {"Read Write", "Read Only", "Write Once"};
    // Shared by NeedSalvage and NeedRestore, each with its own names: 2 is "Secret" for the one
    // and "NotSame MediaID" for the other.
    static const UInt32 kSalvageKeys[] = {0, 1, 2, 255};
    static const char* const kSalvageNames[] = {"No Need", "Need", "Secret", "Invalid"};
    static const char* const kRestoreNames[] = {"No Need", "Need", "NotSame MediaID", "Invalid"};
    static const UInt32 kRepairKeys[] = {0, 1, 255};
    static const char* const kRepairNames[] = {"No need", "Need AVIndex", "Invaliad"};
    static const UInt32 kProtectKeys[] = {0, 1};
    static const char* const kProtectNames[] = {"None", "protect"};
    // Printf's switch for these lines: they follow the callback trace and not the debug switch
    // used by the commands.
    int out = MMgr_Mcmd::m_bCb ? 1 : 0;
    MMgr_Mcmd::Printf(mp_mcmd, out, "   errStat                 : %s\\n", MMgr_Mcmd::GetErrName(r.result));
    MMgr_Mcmd::Printf(mp_mcmd, out, "   isMounted               : %s\\n", r.isMounted != 0 ? "TRUE" : "FALSE");
    MMgr_Mcmd::Printf(mp_mcmd, out, "   MediaType               : %s\\n",
                      info_name(r.mediaType, kMediaKeys, kMediaNames, 19, "???"));
    MMgr_Mcmd::Printf(mp_mcmd, out, "   isAVIndexLoaded         : %s\\n", r.isAVIndexLoaded != 0 ? "TRUE" : "FALSE");
    MMgr_Mcmd::Printf(mp_mcmd, out, "   AccessType              : %s\\n",
                      info_name(r.accessType, kAccessKeys, kAccessNames, 3, "Non-Supported Access Type"));
    MMgr_Mcmd::Printf(mp_mcmd, out, "   NeedSalvage             : %s\\n",
                      info_name(r.needSalvage, kSalvageKeys, kSalvageNames, 4, "--"));
    MMgr_Mcmd::Printf(mp_mcmd, out, "   NeedRestore             : %s\\n",
                      info_name(r.needRestore, kSalvageKeys, kRestoreNames, 4, "--"));
    MMgr_Mcmd::Printf(mp_mcmd, out, "   NeedRepairAvi           : %s\\n",
                      info_name(r.needRepairAvi, kRepairKeys, kRepairNames, 3, "--"));
    MMgr_Mcmd::Printf(mp_mcmd, out, "   ProtectType             : %s\\n",
                      info_name(r.protectType, kProtectKeys, kProtectNames, 2, "???"));
}

void AviMMgr::PrintMovieMediaInfo(const void* record) {
    MPR::MovieMediaInfoRec r;
    std::memcpy(&r, record, sizeof r);
    // kRepairContentMp4 stands among plain numbers. The search takes the first match, so it must
    // not have the value of an entry before it, or the MP4 need would print under the wrong name.
    static const UInt32 kRepairKeys[] = {0, 1, 2, 3, 4, kRepairContentMp4, 255};
    static const char* const kRepairNames[] = {"No need", "Need AVCHD", "Need AVCHD_NEW", "Need AVCHD_BACKUP",
                                               "Unknown", "Need MP4",   "Invaliad"};
    static const UInt32 kTvKeys[] = {0, 1, 2, 3, 255};
    static const char* const kTvNames[] = {"NTSC", "PAL", "None", "Hybrid", "Invaliad"};
    int out = MMgr_Mcmd::m_bCb ? 1 : 0;
    MMgr_Mcmd::Printf(mp_mcmd, out, "   errStat                 : %s\\n", MMgr_Mcmd::GetErrName(r.result));
    MMgr_Mcmd::Printf(mp_mcmd, out, "   isContentLoaded         : %s\\n", r.isContentLoaded != 0 ? "TRUE" : "FALSE");
    MMgr_Mcmd::Printf(mp_mcmd, out, "   needRepairContent       : %s\\n",
                      info_name(r.needRepairContent, kRepairKeys, kRepairNames, 7, "--"));
    MMgr_Mcmd::Printf(mp_mcmd, out, "   TVsystem                : %s\\n", info_name(r.tvSystem, kTvKeys, kTvNames, 5, "--"));
}

namespace {

// Ties an event's number to the heading printed for it. The title is handed to Printf as the
// format itself, without arguments, so it must not contain a percent sign.
struct EventTitle {
    UInt32 id;
    const char* title;
};
// An event needs a row here for its fields to be printed: PrintCallbackEvent stops after the bare
// event number if no title is found, even where info_fields has a case for it.
constexpr EventTitle kEventTitles[] = {
    {0x20004006, " CbSuspend \\n"}, {0x20004007, " CbResume \\n"}, {0x24000001, " Mount \\n"},
    {0x24000002, " Unmount \\n"}, {0x24000003, " Load \\n"}, {0x24000004, " Unload \\n"},
    {0x24000005, " Pullout Media Completed \\n"}, {0x24000006, " GetVexaCardRestoreStatus \\n"},
    {0x24000007, " DisposeVexaCardRestoreStatus \\n"}, {0x24000008, " GetFormatTime \\n"},
    {0x24000009, " GetMovieRemain \\n"}, {0x2400000a, " GetInhInfo \\n"}, {0x2400000b, " GetMovieInhInfo \\n"},
    {0x2400000d, " GetMediaInfo \\n"}, {0x2400000e, " GetMovieMediaInfo \\n"}, {0x2400000f, " GetRepairInfo \\n"},
    {0x24000010, " GetMp4ContentInfo \\n"}, {0x24000012, " GetMovieAttributeInfo \\n"},
    {0x24000013, " GetAvcHdContentDetailInfo \\n"}, {0x24008001, " RecoveryStart \\n"},
    {0x24008002, " RecoveryComplete \\n"}, {0x2400f001, " Format \\n"}, {0x2400f002, " Salvage \\n"},
    {0x2400f003, " ReconstructionExec \\n"}, {0x2400f004, " Restore \\n"}, {0x2400f006, " Delete \\n"},
    {0x2400f009, " Protect \\n"}, {0x2400f00a, " BeginRepair \\n"}, {0x2400f00b, " Repair \\n"},
    {0x2400f00c, " EndRepair \\n"}, {0x2400f00d, " Format Progress \\n"},
};

const char* info_content_name(UInt32 type) {
    // The values are compared whole and not as bits: 3 prints as "OTHER", not as M2PS and AVCHD
    // together.
    switch (type) {
    case 1: return "M2PS";
    case 2: return "AVCHD";
    case 4: return "STILL";
    default: return "OTHER";
    }
}

}  // namespace

namespace {

// The field lines of a traced event's record, one per field, read from the record at
// increasing offsets; a record too short for a field ends the lines.
class EventLines {
public:
    // Keeps the pointer without copying, so the record must outlive this object. A null record
    // gets length 0, which makes the first Take fail before anything is read.
    EventLines(const MMgr_Mcmd* mcmd, const void* record, UInt32 length)
        : mp_mcmd(mcmd), mp_record(static_cast<const UInt8*>(record)), m_length(record != nullptr ? length : 0) {}

    // The field's offset moved to a multiple of its size, as the record's layout keeps it.
    bool Take(UInt32 size, UInt32 align, UInt32* out) {
        // Rounds up to the next multiple. After a status word and a flag the offset is 5; a 4-byte
        // field then gives (5 + 3) / 4 * 4 = 8, skipping the three padding bytes.
        m_at = (m_at + align - 1) / align * align;
        // On failure the size is not added, so a following Take of the same size fails as well.
        // The callers that go on after a list of words was cut short depend on this.
        if (m_at + size > m_length) return false;
        UInt32 value = 0;
        if (size == 1) value = mp_record[m_at];
        if (size == 2) {
            UInt16 half;
            // Copied and not read through a cast pointer, because the record's own address need
            // not be aligned; only the offset within it is.
            std::memcpy(&half, mp_record + m_at, 2);
            value = half;
        }
        if (size == 4) std::memcpy(&value, mp_record + m_at, 4);
        m_at += size;
        *out = value;
        return true;
    }
    void Line(const char* label, const char* text) {
        // Holds 31 characters. Shorter labels are filled up to 24 so the colons line up; a longer
        // one such as "movieRecRemain20 (Reserved)" pushes its colon to the right.
        char padded[32];
        std::snprintf(padded, sizeof padded, "%-24s", label);
        MMgr_Mcmd::Printf(mp_mcmd, 1, "   %s: %s\\n", padded, text);
    }
    void LineDec(const char* label, UInt32 value) {
        char text[16];
        std::snprintf(text, sizeof text, "%u", value);
        Line(label, text);
    }
    // Prints the status word with which most records begin. Its false return, like that of the
    // methods below, means that the record has ended, not that the status is an error.
    bool Err(const char* label = "errStat") {
        UInt32 v;
        if (!Take(4, 4, &v)) return false;
        Line(label, MMgr_Mcmd::GetErrName(v));
        return true;
    }
    // size serves as the alignment too, and Take decodes 1, 2 and 4 bytes; another size would
    // print 0.
    bool Dec(const char* label, UInt32 size = 4) {
        UInt32 v;
        if (!Take(size, size, &v)) return false;
        LineDec(label, v);
        return true;
    }
    bool Hex(const char* label) {
        UInt32 v;
        if (!Take(4, 4, &v)) return false;
        char text[16];
        std::snprintf(text, sizeof text, "0x%08X", v);
        Line(label, text);
        return true;
    }
    bool Flag(const char* label) {
        UInt32 v;
        if (!Take(1, 1, &v)) return false;
        Line(label, v != 0 ? "TRUE" : "FALSE");
        return true;
    }
    // An enumeration by its names; "?????" and the value for one it does not name.
    bool Enum(const char* label, const UInt32* keys, const char* const* names, UInt32 count) {
        UInt32 v;
        if (!Take(4, 4, &v)) return false;
        for (UInt32 i = 0; i < count; ++i) {
            if (keys[i] == v) {
                Line(label, names[i]);
                return true;
            }
        }
        char text[24];
        std::snprintf(text, sizeof text, "?????%u", v);
        Line(label, text);
        return true;
    }
    // A time {td, year (16 bits each), month, day, hour, minute, second}.
    bool Time(const char* label) {
        UInt32 td, year, month, day, hour, minute, second;
        // The || chain stops at the first missing part and fixes the reading order, which is the
        // layout. The parts take 9 bytes, so a time starting at offset 20 ends at 29 and a word
        // after it is read from 32.
        if (!Take(2, 2, &td) || !Take(2, 2, &year) || !Take(1, 1, &month) || !Take(1, 1, &day) ||
            !Take(1, 1, &hour) || !Take(1, 1, &minute) || !Take(1, 1, &second)) {
            return false;
        }
        char text[48];
        // td is stored unsigned but meant as signed, hence the cast through Int16: the 0x8000 of
        // the MP4 detail answer would print as -32768.
        std::snprintf(text, sizeof text, "%04u/%02u/%02u %02u:%02u:%02u td[%d]", year, month, day, hour, minute, second,
                      static_cast<int>(static_cast<Int16>(td)));
        Line(label, text);
        return true;
    }

private:
    const MMgr_Mcmd* mp_mcmd;
    const UInt8* mp_record;
    UInt32 m_length;
    // Offset of the next unread byte. It moves forward only, so fields have to be asked for in the
    // order of the record.
    UInt32 m_at = 0;
};

// The labels of the 20 recording words of the movie remain and inhibit records.
const char* const kRecQualityLabels[10] = {"LP", "SP", "HQ", "Reserved", "Reserved",
                                           "Reserved", "FH", "FX", "Reserved", "Reserved"};

// The ten names serve twice, numbered from 1: words 2 and 12 are both "SP", words 7 and 17 both
// "FH". No result is returned; if the record ends here, the caller's next word-sized field fails
// by itself.
void info_rec_words(EventLines& lines, const char* name) {
    for (UInt32 i = 0; i < 20; ++i) {
        char label[32];
        std::snprintf(label, sizeof label, "%s%u (%s)", name, i + 1, kRecQualityLabels[i % 10]);
        if (!lines.Hex(label)) return;
    }
}

void info_content_type(EventLines& lines) {
    UInt32 type;
    if (lines.Take(4, 4, &type)) lines.Line("contentType", info_content_name(type));
}

// The chain at the end follows the record field by field and && stops it at the first one missing.
// A field added to the record has to be added at the same place, or all later lines show the wrong
// bytes.
void info_mp4_content(EventLines& lines) {
    static const UInt32 kTvKeys[] = {0, 1, 255};
    static const char* const kTvNames[] = {"TV_SYSTEM_NTSC", "TV_SYSTEM_PAL", "TV_SYSTEM_INVALID"};
    static const UInt32 kScanKeys[] = {0, 1, 255};
    static const char* const kScanNames[] = {"SCAN_MODE_INTERLACE", "SCAN_MODE_PROGRESSIVE", "SCAN_MODE_INVALID"};
    // The names count from another start than the values: a recQuality of 1 prints "V_QUALITY_2"
    // and 2 prints "V_QUALITY_3".
    static const UInt32 kQualityKeys[] = {1, 2, 255};
    static const char* const kQualityNames[] = {"V_QUALITY_2", "V_QUALITY_3", "V_QUALITY_UNKNOWN"};
    static const UInt32 kAudioKeys[] = {4, 255};
    static const char* const kAudioNames[] = {"A_CODEC_AAC", "A_CODEC_INVALID"};
    static const UInt32 kVideoKeys[] = {0, 2, 255};
    static const char* const kVideoNames[] = {"V_CODEC_MPEG4", "V_CODEC_AVC", "V_CODEC_INVALID"};
    static const UInt32 kAspectKeys[] = {0, 1, 255};
    static const char* const kAspectNames[] = {"V_ASPECT_4_3", "V_ASPECT_16_9", "V_ASPECT_INVALID"};
    (void)(lines.Err() && lines.Enum("tvSystem", kTvKeys, kTvNames, 3) && lines.Dec("xSize") && lines.Dec("ySize") &&
           lines.Enum("scanMode", kScanKeys, kScanNames, 3) &&
           lines.Enum("recQuality", kQualityKeys, kQualityNames, 3) &&
           lines.Enum("audioType", kAudioKeys, kAudioNames, 2) && lines.Dec("audioCh") &&
           lines.Enum("videoType", kVideoKeys, kVideoNames, 3) &&
           lines.Enum("aspectInfo", kAspectKeys, kAspectNames, 3) && lines.Dec("duration(msec)") &&
           lines.Flag("bIsModTimeValid") && lines.Flag("bIsTdValid") && lines.Time("modificationTime"));
}

void info_avchd_detail(EventLines& lines) {
    static const UInt32 kAspectKeys[] = {0, 1, 2, 3};
    static const char* const kAspectNames[] = {"4:3", "16:9", "3:2", "Fit"};
    static const UInt32 kProtectKeys[] = {0, 1};
    static const char* const kProtectNames[] = {"read only", "read/write"};
    static const UInt32 kAudioKeys[] = {0, 1, 2, 3, 4, 5, 6, 255};
    static const char* const kAudioNames[] = {"A_CODEC_AC3",  "A_CODEC_AC3_2CH", "A_CODEC_AC3_5_1CH", "A_CODEC_LPCM",
                                              "A_CODEC_AAC",  "A_CODEC_AAC_1CH", "A_CODEC_AAC_2CH",   "A_CODEC_INVALID"};
    // The flag takes one byte and the size after it is a word, so this chain relies on Take to
    // skip the padding. When the record ends within it, the quality below is not tried.
    if (!(lines.Err() && lines.Flag("bIsContentInfoValid") && lines.Dec("mainSizeX") && lines.Dec("mainSizeY") &&
          lines.Enum("contAspect", kAspectKeys, kAspectNames, 4) &&
          lines.Enum("protectInfo", kProtectKeys, kProtectNames, 2) && lines.Time("aviContentCreDate") &&
          lines.Time("aviContentModDate") && lines.Enum("audioType", kAudioKeys, kAudioNames, 8) &&
          lines.Dec("audioCh"))) {
        return;
    }
    // Taken apart from the chain because it is shown one higher than it is stored: code 0x12 from
    // the database is stored as 0 and printed as 1. The GPS values after the last flag are not
    // printed.
    UInt32 quality;
    if (!lines.Take(4, 4, &quality)) return;
    lines.LineDec("quality", quality + 1);
    (void)(lines.Dec("durationOfContent") && lines.Flag("bIsGpsDataValid"));
}

// Picks the field list for an event. The order of the calls in a case is the record's layout, so
// these lists and the records must be changed together.
void info_fields(EventLines& lines, UInt32 eventId) {
    switch (eventId) {
    case MMgrId::CB_GET_RESTORE_STATUS:
        (void)(lines.Err() && lines.Flag("bAvchdNeedRestore") && lines.Flag("bM2psNeedRestore") &&
               lines.Flag("bStillNeedRestore"));
        return;
    case MMgrId::CB_GET_FORMAT_TIME:
        (void)(lines.Err() && lines.Dec("formatTimeStage1") && lines.Dec("formatTimeStage2") &&
               lines.Dec("formatTimeStage3"));
        return;
    case MMgrId::CB_GET_MOVIE_REMAIN:
        if (!lines.Err()) return;
        // May stop early on a short record. The two counts after it are words as well, so they
        // fail too and nothing is printed from a wrong offset.
        info_rec_words(lines, "movieRecRemain");
        (void)(lines.Dec("addedToEntryOnPlaylist") && lines.Dec("enableAddToEntryOnPlaylist"));
        return;
    case MMgrId::CB_GET_INH_INFO: (void)(lines.Err() && lines.Hex("formatInh") && lines.Hex("aviRepairInh")); return;
    case MMgrId::CB_GET_MOVIE_INH_INFO: {
        // The order is that of the words in the record, following the 20 recording words. The loop
        // below prints by position, so a name put in the wrong place would mislabel the ones after
        // it.
        static const char* const kNames[] = {
            "moviePlayInh",          "movieDeleteInh",       "movieEraseInh",        "movieAddInh",
            "movieMoveInh",          "movieDivideInh_forORG", "movieDivideInh_forPL", "movieConnectInh_forORG",
            "movieConnectInh_forPL", "movieReviewDeleteInh", "finalizeInh",          "unfinalizeInh",
            "setDiscNameInh",        "dvdMenuCreateInh",     "reconstructionInh",    "recModeChangeInh",
            "movieAddAllInh",        "aviRepairInh",         "movieAttrChgInh"};
        if (!lines.Err()) return;
        info_rec_words(lines, "movieRecInh");
        for (const char* name : kNames) {
            if (!lines.Hex(name)) return;
        }
        return;
    }
    case MMgrId::CB_GET_REPAIR_INFO: (void)(lines.Err() && lines.Dec("repairTime")); return;
    case MMgrId::CB_GET_MP4_CONTENT_INFO: info_mp4_content(lines); return;
    case MMgrId::CB_GET_MOVIE_ATTRIBUTE_INFO: {
        UInt32 protect;
        if (lines.Err() && lines.Take(4, 4, &protect)) lines.Line("protectInfo", protect == 0 ? "read only" : "read/write");
        return;
    }
    case MMgrId::CB_GET_AVCHD_CONTENT_DETAIL_INFO: info_avchd_detail(lines); return;
    case MMgrId::CB_SALVAGE:
    case MMgrId::CB_RESTORE:
    case MMgrId::CB_REPAIR:
        // The content type is printed whatever the status says; the condition only asks whether
        // the record was long enough to hold the status.
        if (lines.Err()) info_content_type(lines);
        return;
    // This record has no status word in front: its first word is already a percentage, so starting
    // with Err here would print that number as an error name.
    case MMgrId::EVT_FORMAT_PROGRESS:
        (void)(lines.Dec("physical format(%)") && lines.Dec("file system format(%)") &&
               lines.Dec("application format(%)"));
        return;
    // Events without a list of their own get their status line, or nothing when the record is
    // shorter than a word.
    default: lines.Err(); return;
    }
}

// The progress notifications of the chapter and repair work: their title carries the
// result's name and the done and total counts.
const char* info_progress_title(UInt32 eventId) {
    // Each string is a format for one text and two numbers, in that order. PrintCallbackEvent
    // passes exactly these, so a new title needs the same three places. A null return says that
    // the event is not a progress event.
    switch (eventId) {
    case 0x2400f00e: return " Copy [%s]  %d / %d\\n";
    case 0x2400f00f: return " Delete [%s]  %d / %d\\n";
    case 0x2400f010: return " Move [%s]  %d / %d\\n";
    case 0x2400f011: return " Protect [%s]  %d / %d\\n";
    case 0x2400f012: return " Repair File Check [%s]  %d / %d\\n";
    case 0x2400f013: return " Repair Exec [%s]  %d / %d\\n";
    case 0x2400f014: return " AVCHD Rename Directory [%s]  %d / %d\\n";
    default: return nullptr;
    }
}

// These events have a heading and no fields. Null sends the caller on to the table of titles.
const char* info_pre_load_title(UInt32 eventId) {
    switch (eventId) {
    case MMgrId::EVT_PRE_LOAD_STILL_END: return "EVT_PRE_LOAD_STILL_END\\n";
    case MMgrId::EVT_PRE_LOAD_STILL_RESTART_ENABLE: return "EVT_PRE_LOAD_STILL_RESTART_ENABLE\\n";
    case MMgrId::EVT_PRE_LOAD_STILL_RESTART_DISABLE: return "EVT_PRE_LOAD_STILL_RESTART_DISABLE\\n";
    default: return nullptr;
    }
}

}  // namespace

// The console's trace of one delivered event (with the callback trace switched on).
void AviMMgr::PrintCallbackEvent(UInt32 eventId, const void* record, UInt32 length) {
    // The switch is tested once here; the lines printed directly below pass 1 to Printf.
    if (!MMgr_Mcmd::m_bCb) return;
    // Addresses are cut to 32 bits for the trace, so on a 64-bit platform only their lower half is
    // shown.
    MMgr_Mcmd::Printf(mp_mcmd, 1, "Callback : TargetID[%x] this   [%x]\\n", 0u,
                      static_cast<UInt32>(reinterpret_cast<std::uintptr_t>(this)));
    MMgr_Mcmd::Printf(mp_mcmd, 1, "           MsgAddr [%x] MsgLen [%x]\\n",
                      static_cast<UInt32>(reinterpret_cast<std::uintptr_t>(record)), length);
    // Shown for events without a title. It stays 0 when the record is shorter than a word, so
    // nothing is read beyond it.
    UInt32 first = 0;
    if (record != nullptr && length >= 4) std::memcpy(&first, record, 4);
    // Comes before the search for a title because these formats take arguments, while a title from
    // the table is printed without any.
    if (const char* progress = info_progress_title(eventId)) {
        // Zeroed because a short record fills only part of it: with 8 bytes the status and the
        // done count are real and the total prints as 0.
        UInt32 words[3] = {};
        if (record != nullptr) std::memcpy(words, record, length < sizeof words ? length : sizeof words);
        MMgr_Mcmd::Printf(mp_mcmd, 1, progress, MMgr_Mcmd::GetErrName(words[0]), words[1], words[2]);
        return;
    }
    if (const char* preLoad = info_pre_load_title(eventId)) {
        MMgr_Mcmd::Printf(mp_mcmd, 1, preLoad);
        return;
    }
    const char* title = nullptr;
    for (const EventTitle& t : kEventTitles) {
        if (t.id == eventId) title = t.title;
    }
    if (title == nullptr) {
        if (record == nullptr) {
            MMgr_Mcmd::Printf(mp_mcmd, 1, "           EventID [%x] \\n", eventId);
        } else {
            MMgr_Mcmd::Printf(mp_mcmd, 1, "           EventID [%x] Msg    [%x]\\n", eventId, first);
        }
        return;
    }
    MMgr_Mcmd::Printf(mp_mcmd, 1, title);
    // The two print methods copy a whole record without knowing its length, so the length is
    // tested here. A shorter record goes to the last branch, where EventLines checks field by
    // field and info_fields prints just the status.
    if (eventId == MMgrId::CB_GET_MEDIA_INFO && length >= sizeof(MPR::MediaInfoRec)) {
        PrintMediaInfo(record);
    } else if (eventId == MMgrId::CB_GET_MOVIE_MEDIA_INFO && length >= sizeof(MPR::MovieMediaInfoRec)) {
        PrintMovieMediaInfo(record);
    } else {
        EventLines lines(mp_mcmd, record, length);
        info_fields(lines, eventId);
    }
}
