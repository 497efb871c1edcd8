/*
 * Plans and builds copies of recorded chapters onto a second medium. LoadSecondaryMedia makes the
 * destination's file, config and version objects and moves the state from idle to loaded; the plan
 * runs there, and BeginBuildAvchd must come before ExecBuildAvchd. The plan adds up cached sizes
 * per chapter against the medium's limits, while the build writes clip, playlist and index files
 * and fills a list of packet ranges that CopyStreamFiles copies afterwards. Source objects live in
 * mp_db and destination objects in mp_dubDb. Both sides share one journal object, which is pointed
 * at the destination's file for a call and then back at the source's.
 */
#include "ifo/hdavc/IF/hdavc_dubbing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>
#include <vector>

#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_common.h"
#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/CMN/hdavc_packet.h"
#include "ifo/hdavc/CMN/hdavc_param.h"
#include "ifo/hdavc/CMN/hdavc_util.h"
#include "ifo/hdavc/CMN/hdavc_ver.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"
#include "ifo/hdavc/DB/hdavc_dub_db.h"
#include "ifo/hdavc/DB/hdavc_index_blocks.h"
#include "ifo/hdavc/DB/hdavc_index_maker_priv.h"
#include "ifo/hdavc/IF/hdavc_info.h"
#include "mpr/filter/copy/dub_table.h"

namespace {
constexpr const char* kDubbingSource = "./IF/hdAvcIfo_Dubbing.cpp";
constexpr UInt32 kDubWrongState = 0xa0100006;
constexpr UInt32 kDubInconsistent = 0xa0800001;
constexpr UInt32 kDubBadArgument = 0xa0810001;
// Several callers turn this code into success, because a missing directory or index is a normal
// state of a fresh medium: see CheckBackupDirectory, CheckBdavDirectory, PrepareMerge and
// RestoreSource.
constexpr UInt32 kDubNotFound = 0xa0810005;
constexpr UInt32 kDubNoIndexFile = 0xa0510002;
constexpr UInt32 kDubIllegalData = 0xa0510026;
// Compared with m_secondaryDevice. Device type 0 is the other one with rules of its own here: it
// is handled as a DVD, with menu pages and a limit on the recording rate.
constexpr UInt32 kDubBluRay = 4;
// The title number that makes GetChapterCnt add up the chapters of the whole list; other numbers
// name one title, counted from 1.
constexpr UInt32 kDubTitleSet = 0xffff;
// Below this much journal room the destination index is not journalled: the sector starts over.
constexpr UInt32 kDubDstIndexJournalRoom = 307200;
// Bytes of one source packet. Packet numbers (SPN) and packet counts times this give byte offsets
// and lengths, so a stream unit of 512 packets is 98,304 bytes and one of 1024 packets is 196,608
// bytes.
constexpr UInt32 kDubPacket = 192;

// A macro rather than a function, so that __LINE__ is the line of the failing call. Callers use
// its value as the result code, which lets it wrap a call in place.
#define DUB_LOGGED(code) hdavc_db::Logged(kDubbingSource, __LINE__, code)

// The first error of a sequence stays.
void dub_keep(UInt32* first, UInt32 rc) {
    // Clean-up steps can go on after a failure and report through the same variable, without
    // hiding the error that started the trouble.
    if (*first == 0) *first = rc;
}

// The IN shift (45 kHz) that puts a seamless source's first play item on the first frame
// boundary after its first entry point, `gap` ticks after IN, less 100: whole frames of the
// video's frame-rate code (at 90 kHz: 24000/1001, 24, 25, 50, 60000/1001, else 30000/1001 fps).
UInt32 dub_seamless_shift(UInt32 gap, UInt8 frameRate) {
    // Four times the frame's 90 kHz duration, a whole number for every rate.
    const UInt64 frame4 = frameRate == 1 ? 15015 : frameRate == 2 ? 15000 : frameRate == 3 ? 14400
                          : frameRate == 6 ? 7200 : frameRate == 7 ? 6006 : 12012;
    // The gap is in 45 kHz ticks and the frame in 90 kHz ticks, so the gap is doubled and the 100
    // ticks become 200. The gap must be at least 100 or the unsigned difference wraps;
    // CopyChapterPlayItems tests that before it calls.
    const UInt64 diff = 2 * UInt64{gap} - 200;
    // Rounding down and adding one gives the next boundary after the point, even when the point
    // lies on a boundary itself. Example at 30000/1001 fps with a gap of 5000: diff is 9800, 39200
    // / 12012 is 3, so 4 frames are taken. The result is 4 * 12012 / 8 = 6006 ticks; the 8 undoes
    // the factor 4 of frame4 and goes from 90 to 45 kHz.
    const UInt64 frames = 4 * diff / frame4 + 1;
    return static_cast<UInt32>(frames * frame4 / 8);
}

// (play item, time) order of two positions.
bool dub_before(UInt32 itemA, UInt32 timeA, UInt32 itemB, UInt32 timeB) {
    // The order is strict: two equal positions are not before each other. CopyChaptersToMpls
    // relies on this to refuse an empty range, and RepairDubbingEnd to tell a mark right at the
    // end from one after it.
    return itemA < itemB || (itemA == itemB && timeA < timeB);
}

// A TV system's contents on the other system: 60 Hz contents for a 50 Hz camera and the reverse.
bool dub_other_system(hdAvcIfo_Index& index, bool camera50) {
    UInt8 is60 = 0, is50 = 0;
    // Flags that cannot be read count as no contents of the other system, so the caller raises no
    // bit for them.
    if (index.GetExtData()->GetUIAppInfo()->GetFlags(&is60, &is50, nullptr) != 0) return false;
    return (camera50 ? is60 : is50) != 0;
}
}  // namespace

// The four objects are kept as pointers and not deleted by this class. They must still exist when
// it is destroyed, because the destructor of an open session runs DeleteDestination, which works
// on mp_dubDb and mp_common.
hdAvcIfo_Dubbing::hdAvcIfo_Dubbing(hdAvcIfo_Common* common, hdAvcIfo_DB* db, hdAvcIfo_DubDB* dubDb,
                                   hdAvcIfo_DBTools* tools)
    : mp_common(common), mp_db(db), mp_dubDb(dubDb), mp_tools(tools) {}

hdAvcIfo_Dubbing::~hdAvcIfo_Dubbing() {
    // A session left open lets its medium go without touching it.
    if (m_state != kIdle) DeleteDestination();
}

// Collects the reasons against a build as bits and can be called in each state. 0x1: source or
// destination holds contents of the other TV system. 0x2: no destination is loaded. 0x4: the
// destination's table has first or top entries. 0x8: backup files or directories are in the way,
// or the expected directories are missing. 0x10: the destination's index must not be updated.
// 0x20: a BDAV structure is there.
UInt32 hdAvcIfo_Dubbing::GetBuildDisableInfo(UInt32* flags) {
    if (flags == nullptr) return DUB_LOGGED(kDubBadArgument);
    *flags = 0;
    UInt32 bits = 0;
    const bool camera50 = mp_common->mp_config->Is50Hz();
    // A source without a database holds no contents of either system.
    if (mp_db->HasIndex() && dub_other_system(*mp_db->GetIndex(), camera50)) bits |= 0x1;
    hdAvcIfo_Index* dst = mp_dubDb->GetDummyIndex();
    // Without a destination index the tests below would have nothing to read. The bit found on the
    // source is still reported, together with 0x2.
    if (m_state == kIdle || dst == nullptr) {
        *flags = bits | 0x2;
        return 0;
    }
    if (dst->GetStatus()->GetStatus() == hdAvcIfo_Status::kProhibitUpdate) bits |= 0x10;
    if (dub_other_system(*dst, camera50)) bits |= 0x1;
    hdAvcIfo_TableOfPLs& table = *dst->GetExtData()->GetTable();
    if (table.FirstCount() != 0 || table.TopCount() != 0) bits |= 0x4;
    // Backup files count in any case, an empty backup directory just when the destination does not
    // use ECMA file names. The third test concerns Blu-ray destinations: for the other device
    // types CheckBdDirectories sets that flag to 1 without looking.
    if (mp_dubDb->IsBackupFilesExist() || (!mp_dstConfig->IsEcmaFileName() && mp_dubDb->IsBackupDirExist()) ||
        mp_dubDb->IsBDRE30DirExist() == 0)
        bits |= 0x8;
    if (mp_dubDb->IsBdavStructureExist()) bits |= 0x20;
    *flags = bits;
    return 0;
}

// Adds up chapters from the summaries in the destination's index, without loading a playlist.
// Titles are counted from 1, so title 3 reads the type 1 entry at position 2. A number that
// matches no title gives a count of 0 and success. After a failed GetEntryInfo the count holds the
// sum reached so far.
UInt32 hdAvcIfo_Dubbing::GetChapterCnt(UInt32 category, UInt32 title, UInt32* count) {
    if (count == nullptr) return DUB_LOGGED(kDubBadArgument);
    if (m_state != kLoaded) return DUB_LOGGED(kDubWrongState);
    *count = 0;
    hdAvcIfo_Index* dst = mp_dubDb->GetDummyIndex();
    if (dst == nullptr) return DUB_LOGGED(kDubWrongState);
    if (category != 0) return DUB_LOGGED(kDubBadArgument);
    hdAvcIfo_IndexExtData& ext = *dst->GetExtData();
    const UInt32 titles = ext.GetTable()->CountType1();
    for (UInt32 i = 0; i < titles; ++i) {
        if (title != kDubTitleSet && title != i + 1) continue;
        UInt32 items = 0, chapters = 0, size = 0, highlight = 0;
        UInt64 duration = 0;
        UInt32 rc = DUB_LOGGED(ext.GetMakerPriv()->GetEntryInfo(ext.GetTable()->IndexOfType1(i), &items, &chapters,
                                                                &duration, &size, &highlight));
        if (rc != 0) return rc;
        *count += chapters;
    }
    return 0;
}

UInt32 hdAvcIfo_Dubbing::CountDestinationEntries(const char* path, UInt32* count) {
    *count = 0;
    // GetDirEntryCount takes no path, so the ChdirWithChk before it chooses the directory. The
    // destination file object keeps that directory as its current one afterwards; code that opens
    // files by bare name must change directory itself.
    hdAvcIfo_File& file = *mp_dstFile;
    UInt32 kind = 0;
    UInt32 rc = file.GetPathKind(path, &kind);  // a missing parent is not found too
    if (rc == 0) rc = file.ChdirWithChk(path);
    if (rc == 0) rc = file.GetDirEntryCount(count);
    return rc;
}

// Leaves two flags in the dubbing database that GetBuildDisableInfo reads later. An error other
// than not found clears both flags too, but it is returned and so fails the load.
UInt32 hdAvcIfo_Dubbing::CheckBackupDirectory() {
    UInt32 count = 0;
    UInt32 rc = CountDestinationEntries(mp_dstFile->GetBackupPath(), &count);
    mp_dubDb->SetBackupDirExist(rc == 0 ? 1 : 0);
    mp_dubDb->SetBackupFilesExist(rc == 0 && count != 0 ? 1 : 0);
    return rc == kDubNotFound ? 0 : DUB_LOGGED(rc);
}

UInt32 hdAvcIfo_Dubbing::CheckBdavDirectory() {
    mp_dubDb->SetBdavStructureExist(0);
    if (m_secondaryDevice != kDubBluRay) return 0;
    UInt32 count = 0;
    UInt32 rc = CountDestinationEntries(mp_dstFile->GetBdavPath(), &count);
    if (rc == kDubNotFound) return 0;
    // Whatever is not a plain not-found counts as a BDAV structure being there. A real error is
    // returned as well, and LoadSecondaryMedia then gives the destination up.
    mp_dubDb->SetBdavStructureExist(1);
    return DUB_LOGGED(rc);
}

// The nine directories count as one set: the first one missing clears the flag and ends the
// search. The flag for metadata files is set after the last directory has been seen, so an
// incomplete set reports no metadata files either.
UInt32 hdAvcIfo_Dubbing::CheckBdDirectories() {
    mp_dubDb->SetBDRE30MetaFilesExist(0);
    if (m_secondaryDevice != kDubBluRay) {
        mp_dubDb->SetBDRE30DirExist(1);
        return 0;
    }
    hdAvcIfo_File& f = *mp_dstFile;
    const char* const paths[] = {f.GetCertificatePath(), f.GetCertificateBackupPath(), f.GetAuxDataPath(),
                                 f.GetMetaPath(),        f.GetMetaDlPath(),            f.GetMetaEsPath(),
                                 f.GetMetaTnPath(),      f.GetBdjoPath(),              f.GetJarPath()};
    bool metaFiles = false;
    for (const char* path : paths) {
        UInt32 count = 0;
        UInt32 rc = CountDestinationEntries(path, &count);
        if (rc != 0) {
            mp_dubDb->SetBDRE30DirExist(0);
            return rc == kDubNotFound ? 0 : DUB_LOGGED(rc);
        }
        // This compares pointers, not text. It works as long as each getter returns the same
        // pointer as when the array above was filled, so a getter that builds its path anew would
        // break it.
        if (path == f.GetMetaDlPath() || path == f.GetMetaEsPath() || path == f.GetMetaTnPath())
            metaFiles = metaFiles || count != 0;
    }
    mp_dubDb->SetBDRE30DirExist(1);
    mp_dubDb->SetBDRE30MetaFilesExist(metaFiles ? 1 : 0);
    return 0;
}

// The destination's index into its journal: a base record of the index image (or, at the end
// of a build, the build's end record with it), so that a restore finds the destination as
// the dubbing left it. A journal that fails is marked failed; the operation goes on.
UInt32 hdAvcIfo_Dubbing::WriteDummyIndexRecord(bool buildEnd) {
    // The record has three steps that must stay in this order: a begin call with the length and
    // status, Write for the index image, and the matching end call with the same length. Both
    // kinds of record share the middle step, and buildEnd picks the outer pair.
    Backup& backup = *mp_common->mp_backup;
    hdAvcIfo_Index* index = mp_dubDb->GetDummyIndex();
    if (index == nullptr || !backup.IsEnable() || backup.GetError()) return 0;
    // A destination of the source's own kind shares its journal: the record would be replayed
    // into the source when its journal is read again.
    if (backup.GetFile() == nullptr || mp_dstFile == nullptr ||
        mp_dstFile->GetBackupMediaId() == mp_common->mp_file->GetBackupMediaId())
        return 0;
    const UInt32 n = index->GetFileLength();
    const UInt32 status = static_cast<UInt32>(index->GetStatus()->GetStatus());
    UInt32 rc = buildEnd ? backup.BeginBuildAvchdEnd(n, status) : backup.BeginDstIndexFile(n, status);
    if (rc == 0 && !backup.GetError()) {
        rc = index->Write();
        // A begun record whose body failed is cancelled, except for the one code tested here, and
        // its end call is left out because rc is no longer 0.
        if (rc != 0 && rc != 0xa0100002) DUB_LOGGED(backup.GetFile()->WritePackCancel());
        if (rc == 0) rc = buildEnd ? backup.EndBuildAvchdEnd(n) : backup.EndDstIndexFile(n);
    }
    // SetError makes the GetError test at the top turn later calls away, so one failed record is
    // followed by no more. The result stays 0 in this case too, since callers treat the journal as
    // an extra.
    if (rc != 0 || backup.GetError()) {
        DUB_LOGGED(rc);
        backup.SetError(true);
    }
    return 0;
}

UInt32 hdAvcIfo_Dubbing::SaveDummyIndexBackup() {
    Backup& backup = *mp_common->mp_backup;
    UInt32 remain = 0;
    UInt32 rc = backup.GetRemain(&remain);
    if (rc != 0) return DUB_LOGGED(rc);
    // Exactly 307200 left still takes the record, 307199 starts the sector over. In that case no
    // record is written here, as the new sector begins with the index already in it.
    if (remain < kDubDstIndexJournalRoom) {
        // The sector starts over; its base data holds the destination's index then.
        if (backup.ChangeSector() != 0) backup.SetError(true);
        return 0;
    }
    return WriteDummyIndexRecord(false);
}

// Looks up the destination's last type 1 title, the one candidate for merging, and keeps its
// figures in the m_last members. CanMergeTitle can then decide during a plan without loading that
// playlist. m_mergeReady becomes 1 only after each figure has been read; a destination without an
// index or without a type 1 title leaves it 0 and is no error. The dummy index stays loaded for
// the callers.
UInt32 hdAvcIfo_Dubbing::PrepareMerge() {
    m_mergeReady = 0;
    UInt32 rc = mp_dubDb->LoadDummyIndex();
    // No index file in a BDMV directory is a destination without a database too.
    if (rc == kDubNotFound || rc == kDubNoIndexFile) return 0;
    if (rc != 0) return DUB_LOGGED(rc);
    hdAvcIfo_IndexExtData& ext = *mp_dubDb->GetDummyIndex()->GetExtData();
    hdAvcIfo_TableOfPLs& table = *ext.GetTable();
    if (table.CountType1() == 0) return 0;
    const UInt16 last = table.IndexOfType1(table.CountType1() - 1);
    char name[6] = {};
    UInt8 type = 0;
    IndexVideoAttr attr{};
    rc = DUB_LOGGED(table.GetTitleEntry(last, name, &type));
    if (rc == 0) rc = DUB_LOGGED(ext.GetMakerPriv()->GetVideoAttr(last, &attr));
    mp_dubDb->ReleaseDummyPlayList(0);
    if (rc == 0) rc = DUB_LOGGED(mp_dubDb->LoadDummyPlayList(0, name));
    if (rc == 0) {
        hdAvcIfo_Mpls& pl = *mp_dubDb->GetDummyPlayList(0);
        static_assert(sizeof attr == sizeof m_lastAttr, "a video attribute is 5 bytes");
        // The attribute is kept as raw bytes because CanMergeTitle and MergePlayLists compare it
        // with memcmp: a merge needs the same video attribute in all 5 bytes.
        std::memcpy(m_lastAttr, &attr, sizeof m_lastAttr);
        m_lastStatus = pl.GetStatus()->GetStatus();
        m_lastForeignMarks = HasForeignMarks(pl) ? 1 : 0;
        m_lastMarks = pl.GetMarkCount();
        m_lastPlayItems = pl.GetPlayItemCount();
        rc = CountPlayListInfo(pl, m_lastTotals);
        if (rc == 0) m_mergeReady = 1;
    }
    // The playlist was loaded for its figures alone. Slot 0 has to be free again, since the build
    // creates its own playlist there.
    mp_dubDb->ReleaseDummyPlayList(0);
    mp_dubDb->ReleaseDummyClipInfo();
    return rc;
}

// InitEntry fills an entry with this recorder's maker and model, which serve as the pattern to
// compare with. A count that cannot be read gives false, and a single mark whose maker cannot be
// read is passed over.
bool hdAvcIfo_Dubbing::HasForeignMarks(hdAvcIfo_Mpls& pl) {
    hdAvcIfo_PlayListMarkExt& marks = *pl.GetExtData()->GetMarkExt();
    PlayListMarkExtEntry own{};
    marks.InitEntry(&own);
    UInt16 count = 0;
    if (marks.GetCount(&count) != 0) return false;
    for (UInt32 n = 0; n < count; ++n) {
        UInt16 maker = 0, model = 0;
        if (marks.GetMaker(n, &maker, &model) == 0 && (maker != own.maker_ID || model != own.mark_model_code))
            return true;
    }
    return false;
}

// Fills totals with the file size, fine and coarse entry counts of the playlist's clips, in this
// order. The figures come from the clip table of the destination's index, not from the clip files,
// so the playlist must belong to the destination and its clips must be registered there. For play
// items on clips A, B and A the result is A plus B.
UInt32 hdAvcIfo_Dubbing::CountPlayListInfo(hdAvcIfo_Mpls& pl, UInt32 totals[3]) {
    totals[0] = totals[1] = totals[2] = 0;
    hdAvcIfo_IndexMakerPriv& priv = *mp_dubDb->GetDummyIndex()->GetExtData()->GetMakerPriv();
    std::vector<UInt16> counted;
    for (UInt32 i = 0; i < pl.GetPlayItemCount(); ++i) {
        char name[6] = {};
        UInt32 rc = DUB_LOGGED(pl.GetClipName(i, name));
        if (rc != 0) return rc;
        const UInt16 at = priv.FindClipEntry(name);
        if (at == 0xffff) return DUB_LOGGED(kDubInconsistent);
        bool seen = false;
        for (UInt16 c : counted) seen = seen || c == at;
        if (seen) continue;  // a clip of several play items counts once
        counted.push_back(at);
        IndexClipRecord record{};
        if ((rc = DUB_LOGGED(priv.GetClipEntry(at, &record))) != 0) return rc;
        totals[0] += record.fileSize;
        totals[1] += record.fine;
        totals[2] += record.coarse;
    }
    return 0;
}

// Appends the playlist just built (slot 0) to the destination's last title, which is loaded into
// slot 1. Until the copying begins a problem gives kMergeRefused and leaves slot 0 untouched, so
// the caller can register it as a title of its own. Once play items are being added, a failure is
// returned as a real error instead.
UInt32 hdAvcIfo_Dubbing::MergePlayLists(UInt16 sourceTitle) {
    if (mp_dubDb->IsDummyPlayList(0) == 0 || m_mergeReady == 0) return kMergeRefused;
    hdAvcIfo_IndexExtData& ext = *mp_dubDb->GetDummyIndex()->GetExtData();
    hdAvcIfo_TableOfPLs& table = *ext.GetTable();
    IndexVideoAttr attr{};
    if (table.CountType1() == 0 ||
        mp_db->GetIndex()->GetExtData()->GetMakerPriv()->GetVideoAttr(sourceTitle, &attr) != 0 ||
        std::memcmp(&attr, m_lastAttr, sizeof m_lastAttr) != 0)
        return kMergeRefused;
    // The last title is still the one that was there before the build, since ClosePlayListBuilt
    // calls this before RegisterTitle adds the new one.
    const UInt16 last = table.IndexOfType1(table.CountType1() - 1);
    char name[6] = {};
    UInt8 type = 0;
    if (table.GetTitleEntry(last, name, &type) != 0) return kMergeRefused;
    mp_dubDb->ReleaseDummyPlayList(1);
    // Each refusal after this point empties slot 1 again, so that no half-checked playlist stays
    // behind in it.
    auto refuse = [this] {
        mp_dubDb->ReleaseDummyPlayList(1);
        return kMergeRefused;
    };
    if (mp_dubDb->LoadDummyPlayList(1, name) != 0) return refuse();
    hdAvcIfo_Mpls& from = *mp_dubDb->GetDummyPlayList(0);
    hdAvcIfo_Mpls& to = *mp_dubDb->GetDummyPlayList(1);
    const Int32 status = to.GetStatus()->GetStatus();
    if (status == hdAvcIfo_Status::kProhibitUpdate || status == hdAvcIfo_Status::kNotFound ||
        status == hdAvcIfo_Status::kIllegalData || HasForeignMarks(to))
        return refuse();
    UInt32 a[3] = {}, b[3] = {};
    // CanMergeTitle applies the same limits to the plan, so change both together. Marks and play
    // items are refused at a sum of 1000: 600 and 399 pass, 600 and 400 do not. Fine entries,
    // coarse entries and file size may reach their limit exactly. The cheap counts come first,
    // before the index is searched for each clip.
    if (from.GetMarkCount() + to.GetMarkCount() >= 1000 || from.GetPlayItemCount() + to.GetPlayItemCount() >= 1000 ||
        CountPlayListInfo(from, a) != 0 || CountPlayListInfo(to, b) != 0 || a[1] + b[1] > 180000 ||
        a[2] + b[2] > 24576 || a[0] + b[0] > 0x200000)
        return refuse();
    for (UInt32 i = 0; i < from.GetPlayItemCount(); ++i) {
        PlayItemDesc desc{};
        PlayItemDescExt more{};
        UInt32 at = 0, counts[4] = {};
        UInt32 rc = DUB_LOGGED(from.GetPlayItemGI(i, &desc, &more));
        // The play item has to be added first, because its new position is needed for the rest. If
        // AddPlayItemGI returns 5 for source item 0, the stream entries go to item 5 and the marks
        // of item 0 are rewritten to item 5.
        if (rc == 0) rc = DUB_LOGGED(to.AddPlayItemGI(&at, &desc, &more));
        if (rc == 0 && from.GetStreamCounts(i, &counts[0], &counts[1], &counts[2], &counts[3]) != 0)
            rc = DUB_LOGGED(kDubInconsistent);
        for (UInt32 kind = 1; kind <= 4 && rc == 0; ++kind)
            for (UInt32 k = 0; k < counts[kind - 1] && rc == 0; ++k) {
                StreamInfo stream{};
                rc = DUB_LOGGED(from.GetSTNEntry(i, kind, k, &stream));
                if (rc == 0) rc = DUB_LOGGED(to.AddSTNEntry(at, &stream));
            }
        for (UInt32 m = 0; m < from.GetMarkCount() && rc == 0; ++m) {
            PlayListMarkDesc mark{};
            rc = DUB_LOGGED(from.GetPlayListMark(m, &mark));
            // Marks of other play items and marks outside the item's IN to OUT range are passed
            // over; one right at the OUT time is kept. With an error in rc the continue leads to
            // the loop's condition, which ends the loop.
            if (rc != 0 || mark.playItem != i || mark.timeStamp < desc.inTime || mark.timeStamp > desc.outTime)
                continue;
            mark.playItem = at;
            UInt32 index = 0;
            rc = DUB_LOGGED(to.AddPlayListMark(&index, &mark));
        }
        if (rc != 0) return rc;
    }
    // Slot 0 is emptied first so that the merged playlist can move into it. UpdateMergedTitle,
    // FillChapterList and the final flush read slot 0 and so work on the merged playlist without
    // knowing of the merge.
    mp_dubDb->ReleaseDummyPlayList(0);
    UInt32 rc = DUB_LOGGED(mp_dubDb->MoveDummyPlayList(1, 0));
    if (rc == 0) mp_dubDb->GetDummyPlayList(0)->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return rc;
}

// After a merge the title is already in the index, so its summary is rewritten instead of a new
// title being added. The title is found by the playlist's name, and its absence is an error.
UInt32 hdAvcIfo_Dubbing::UpdateMergedTitle() {
    if (mp_dubDb->IsDummyPlayList(0) == 0) return 0;
    hdAvcIfo_Mpls& pl = *mp_dubDb->GetDummyPlayList(0);
    hdAvcIfo_Index& index = *mp_dubDb->GetDummyIndex();
    hdAvcIfo_IndexExtData& ext = *index.GetExtData();
    const UInt16 title = ext.GetTable()->FindTitle(pl.GetName());
    if (title == 0xffff) return DUB_LOGGED(0xa051001f);
    // A playlist without entry marks or play items leaves the title's old summary as it is.
    if (pl.GetMarks()->GetEntryMarkCount() == 0 || pl.GetPlayItemCount() == 0) return 0;
    const UInt64 duration = pl.GetTotalDuration();
    UInt32 rc = DUB_LOGGED(ext.GetMakerPriv()->SetPlaylistSummary(
        title, pl.GetPlayItemCount(), pl.GetMarks()->GetEntryMarkCount(), static_cast<UInt32>(duration),
        static_cast<UInt32>(duration >> 32), pl.GetFileLength(), pl.GetExtData()->GetMakerPriv()->GetHighlight()));
    index.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return rc;
}

// Puts the database and the journal back on the source's objects. The setters must come before
// FlashReload and ReadIndex, which otherwise would work on the destination's file. A source
// without an index file is no error, and without a file system attached there is nothing to read.
UInt32 hdAvcIfo_Dubbing::RestoreSource() {
    mp_db->SetFile(mp_common->mp_file);
    mp_db->SetConfig(mp_common->mp_config);
    mp_db->SetVer(mp_common->mp_ver);
    mp_common->mp_backup->SetFile(mp_common->mp_file);
    mp_common->mp_backup->FlashReload();
    // Nothing reloaded the source's database from the journal: its index is read from the medium.
    if (mp_db->HasIndex() || mp_common->mp_file->HasDfsIf() == 0) return 0;
    UInt32 rc = mp_db->ReadIndex();
    return rc == kDubNotFound ? 0 : DUB_LOGGED(rc);
}

void hdAvcIfo_Dubbing::DeleteDestination() {
    // Every object of the dubbing database was made over the destination's file and version
    // objects: they go with them, so that nothing is left pointing at what is deleted below.
    if (mp_dubDb->IsDummyIndex() != 0) mp_dubDb->DeleteDummyIndex();
    mp_dubDb->ReleaseDummyMovieObject();
    for (UInt32 n = 0; n < hdAvcIfo_DubDB::kPlayListSlots; ++n) mp_dubDb->ReleaseDummyPlayList(n);
    mp_dubDb->ReleaseDummyClipInfo();
    m_mergeReady = 0;
    // The dubbing database is pointed at the source's objects before the destination's are freed
    // below, so it keeps no pointer to a deleted object.
    mp_dubDb->SetFileObjects(mp_common->mp_file, mp_common->mp_config, mp_common->mp_ver);
    if (mp_dstFile) mp_dstFile->SetDfs(nullptr);
    // The config was constructed with a pointer to the destination file, so it goes before the
    // file does.
    mp_dstConfig.reset();
    mp_dstVer.reset();
    mp_dstFile.reset();
    mp_build_contents_cache.reset();
    m_contentsCacheSize = 0;
    // The file system came from the caller of LoadSecondaryMedia; the pointer is dropped and the
    // object itself left alone.
    mp_secondary = nullptr;
    m_state = kIdle;
}

// Works in stages: empty both databases, allocate the destination's objects, flush once on the
// destination, look at what the medium holds, then return everything shared to the source. Errors
// are gathered in `first`, so that the stages which undo something still run after a failure. The
// state becomes kLoaded at the very end; a failure leaves it kIdle with the destination deleted.
UInt32 hdAvcIfo_Dubbing::LoadSecondaryMedia(dfs_If* fileSystem, UInt32 deviceType) {
    if (m_state != kIdle) return DUB_LOGGED(kDubWrongState);
    if (fileSystem == nullptr) return DUB_LOGGED(kDubBadArgument);
    UInt32 first = 0;
    if (mp_dubDb->IsDummyIndex() != 0) mp_dubDb->DeleteDummyIndex();
    // The database object is about to be used on another medium. Its objects of the source are
    // released first, so that the flush further down works on an empty set.
    dub_keep(&first, DUB_LOGGED(mp_db->ReleaseAll(true)));
    if (mp_build_contents_cache) {
        dub_keep(&first, DUB_LOGGED(kDubInconsistent));
    } else {
        // One slot for each possible chapter number, filled on first use by GetContentsCacheEntry.
        // The size is stored because the maximum is asked for again later and the array must be
        // checked against what was allocated.
        const UInt32 entries = hdAvcIfo_Param::GetMaxClipNum();
        mp_build_contents_cache.reset(new (std::nothrow) BuildContentsCacheEntry[entries]);
        m_contentsCacheSize = mp_build_contents_cache ? entries : 0;
        if (mp_build_contents_cache)
            for (UInt32 i = 0; i < entries; ++i) mp_build_contents_cache[i].b_isValid = 0;
        else
            dub_keep(&first, DUB_LOGGED(hdavc_db::kNoMemory));
    }
    mp_dstFile.reset(new (std::nothrow) hdAvcIfo_File(deviceType));
    // The config needs the file object, so it is made only when that allocation succeeded. The
    // nothrow form gives null on failure, which is reported below as kNoMemory.
    if (mp_dstFile) mp_dstConfig.reset(new (std::nothrow) hdAvcIfo_Config(mp_dstFile.get(), deviceType));
    mp_dstVer.reset(new (std::nothrow) hdAvcIfo_Ver(deviceType));
    if (!mp_dstFile || !mp_dstConfig || !mp_dstVer) dub_keep(&first, DUB_LOGGED(hdavc_db::kNoMemory));
    mp_secondary = fileSystem;
    m_secondaryDevice = deviceType;
    // Counted in packets. Clip ranges, cut points and break points are rounded to this unit, so a
    // plan and a build of one session have to use the same value.
    m_streamUnit = deviceType == kDubBluRay ? 1024 : 512;
    // Up to here the shared objects still point at the source, so giving up needs no more than
    // DeleteDestination. After this point RestoreSource has to run as well.
    if (first != 0) {
        DeleteDestination();
        return first;
    }
    mp_dstFile->SetDfs(fileSystem);
    mp_dubDb->SetFileObjects(mp_dstFile.get(), mp_dstConfig.get(), mp_dstVer.get());
    mp_dstConfig->SetTvSystem(mp_common->mp_config->GetTvSystem());

    // The destination's directories, made by a flush of the empty set on it.
    mp_db->SetFile(mp_dstFile.get());
    mp_db->SetConfig(mp_dstConfig.get());
    mp_db->SetVer(mp_dstVer.get());
    Backup& backup = *mp_common->mp_backup;
    backup.SetFile(mp_dstFile.get());
    // The source's config carries the destination's device type while the medium is prepared. No
    // return lies between this line and the one that sets the old type back, and an early exit
    // added here would leave the wrong device type behind.
    const UInt32 sourceDevice = mp_common->mp_config->GetRecordingDevice();
    mp_common->mp_config->SetRecordingDevice(deviceType);
    backup.FlashReload();
    dub_keep(&first, DUB_LOGGED(mp_tools->FlushDB(true)));
    dub_keep(&first, DUB_LOGGED(mp_db->ReleaseAll(true)));
    mp_db->SetFile(mp_common->mp_file);
    mp_db->SetConfig(mp_common->mp_config);
    mp_db->SetVer(mp_common->mp_ver);

    // Each check runs only while the ones before it succeeded. PrepareMerge comes first because it
    // loads the destination's index, which SaveDummyIndexBackup writes to the journal at the end.
    if (first == 0) first = PrepareMerge();
    if (first == 0) first = CheckBackupDirectory();
    if (first == 0) first = CheckBdavDirectory();
    if (first == 0) first = CheckBdDirectories();
    // The journal object still points at the destination's file here, although mp_db is back on
    // the source already. RestoreSource below switches the journal too, so this call has to stay
    // before it.
    if (first == 0) first = SaveDummyIndexBackup();

    mp_common->mp_config->SetRecordingDevice(sourceDevice);
    // Runs after a failure as well, since mp_common's journal must not be left on a destination
    // that is about to be deleted. An earlier error takes precedence over its result.
    dub_keep(&first, RestoreSource());
    if (first != 0) {
        DeleteDestination();
        return first;
    }
    m_state = kLoaded;
    return 0;
}

// Idle with mode 1 is accepted as nothing to do; otherwise a loaded destination is needed, and one
// with a build in progress is refused. Mode 0 with keep 0 takes the extra pass through the
// destination's database and journal. The other combinations just drop the destination. Once the
// arguments pass, the destination is deleted whatever the result is.
UInt32 hdAvcIfo_Dubbing::UnloadSecondaryMedia(UInt32 mode, UInt32 keep) {
    if (m_state == kIdle && mode == 1) return 0;
    if (m_state != kLoaded) return DUB_LOGGED(kDubWrongState);
    if (mode > 2) return DUB_LOGGED(kDubBadArgument);
    UInt32 first = 0;
    if (mode == 0 && keep == 0) {
        // The destination's database loaded once under the journal, whose sector starts over.
        first = DUB_LOGGED(mp_db->ReleaseAll(true));
        if (first == 0) {
            mp_db->SetFile(mp_dstFile.get());
            mp_db->SetConfig(mp_dstConfig.get());
            mp_db->SetVer(mp_dstVer.get());
            first = DUB_LOGGED(mp_db->LoadDB());
        }
        if (first == 0) {
            // ChangeSector has to see the destination's file in the journal and its database in
            // mp_db, which is why both are switched first. Its result is logged but does not
            // change what this method returns.
            mp_common->mp_backup->SetFile(mp_dstFile.get());
            DUB_LOGGED(mp_common->mp_backup->ChangeSector());
        }
        mp_db->SetFile(mp_common->mp_file);
        mp_db->SetConfig(mp_common->mp_config);
        mp_db->SetVer(mp_common->mp_ver);
        mp_common->mp_backup->SetFile(mp_common->mp_file);
        if (first == 0) {
            // mp_db still holds the database loaded from the destination. It is released before
            // RestoreSource, which reads the source's index only when no index is loaded.
            first = DUB_LOGGED(mp_db->ReleaseAll(true));
            dub_keep(&first, RestoreSource());
        } else {
            RestoreSource();
        }
    }
    DeleteDestination();
    return first;
}

// The state is the whole effect. From now on ExecBuildAvchd, GetStreamFullPathStr,
// GetDubbingBreakPoint and GetUpdateDubbingEndInfo are allowed, while the planning calls that need
// kLoaded are refused until EndBuildAvchd.
UInt32 hdAvcIfo_Dubbing::BeginBuildAvchd() {
    if (m_state != kLoaded) return DUB_LOGGED(kDubWrongState);
    m_state = kBuilding;
    return 0;
}

UInt32 hdAvcIfo_Dubbing::EndBuildAvchd(UInt32 cancel) {
    if (m_state != kBuilding) return DUB_LOGGED(kDubWrongState);
    Backup& backup = *mp_common->mp_backup;
    if (cancel != 0) {
        backup.SetFile(mp_dstFile.get());
        backup.SetFile(mp_common->mp_file);
        m_state = kLoaded;
        return 0;
    }
    // The volume is flushed before the journal notes the end of the build. If either step fails
    // the state stays kBuilding, so the call can be made again, or made with cancel set.
    UInt32 rc = DUB_LOGGED(mp_dstFile->FlushVolume());
    if (rc != 0) return rc;
    backup.SetFile(mp_dstFile.get());
    rc = DUB_LOGGED(backup.EndBuildAvchd());
    backup.SetFile(mp_common->mp_file);
    if (rc != 0) return rc;
    m_state = kLoaded;
    return 0;
}

UInt32 hdAvcIfo_Dubbing::GetStreamFullPathStr(UInt32 destination, UInt32 number, char* path, UInt32 size) {
    if (m_state != kBuilding) return DUB_LOGGED(kDubWrongState);
    if (path == nullptr || number > hdAvcIfo_DB::kMaxClipNumber) return DUB_LOGGED(kDubBadArgument);
    const hdAvcIfo_File& file = destination != 0 ? *mp_dstFile : *mp_common->mp_file;
    // The number becomes five digits: 12 gives 00012 between the stream path and the extension.
    // snprintf returns the length it needed, so a result of `size` or more means the text was cut
    // short. The path is then emptied rather than left truncated, and with size 0 it is not
    // written to at all.
    const int n = std::snprintf(path, size, "%s\\%05u%s", file.GetStreamPath(), static_cast<unsigned>(number),
                                file.GetStreamExt());
    if (n < 0 || static_cast<UInt32>(n) >= size) {
        if (size != 0) path[0] = 0;
        return DUB_LOGGED(kDubBadArgument);
    }
    return 0;
}

// ---- planning ----

UInt32 hdAvcIfo_Dubbing::ReserveMenuArea() {
    // Counts into the estimate what the medium needs besides the new contents. CheckBuildAvchd
    // calls it before ClosePlayList, so this space is already taken when the contents are held
    // against the limits.
    hdAvcIfo_Index* index = mp_dubDb->GetDummyIndex();
    if (index == nullptr) return DUB_LOGGED(kDubWrongState);
    hdAvcIfo_IndexExtData& ext = *index->GetExtData();
    hdAvcIfo_IndexMakerPriv& priv = *ext.GetMakerPriv();
    hdAvcIfo_TableOfPLs& table = *ext.GetTable();
    // The index and the movie object as database files, then a backup copy of each playlist,
    // each clip and of both in the backup area.
    mp_dubDb->AddFileSize(24576, 1);
    mp_dubDb->AddFileSize(8192, 1);
    UInt32 rc = 0;
    for (UInt32 i = 0; i < priv.GetPlaylistCount() && rc == 0; ++i) {
        UInt32 items = 0, marks = 0, size = 0, highlight = 0;
        UInt64 duration = 0;
        rc = DUB_LOGGED(priv.GetEntryInfo(i, &items, &marks, &duration, &size, &highlight));
        if (rc == 0) mp_dubDb->AddFileEntrySize(size, 1);
    }
    for (UInt32 i = 0; i < priv.GetClipCount() && rc == 0; ++i) {
        IndexClipRecord record{};
        rc = DUB_LOGGED(priv.GetClipEntry(i, &record));
        if (rc == 0) mp_dubDb->AddFileEntrySize(record.fileSize, 1);
    }
    if (rc != 0) return rc;
    mp_dubDb->AddFileEntrySize(24576, 1);
    mp_dubDb->AddFileEntrySize(8192, 1);
    if (mp_dstConfig == nullptr || m_secondaryDevice != 0) return 0;
    // A DVD's menu: six chapters a page.
    UInt32 chapters = 0;
    for (UInt32 i = 0; i < table.CountType1() && rc == 0; ++i) {
        UInt32 items = 0, marks = 0, size = 0, highlight = 0;
        UInt64 duration = 0;
        rc = DUB_LOGGED(priv.GetEntryInfo(table.IndexOfType1(i), &items, &marks, &duration, &size, &highlight));
        chapters += marks;
    }
    if (rc != 0) return rc;
    // Rounds up to whole pages: 13 chapters give (13 + 5) / 6 = 3 pages. At most 255 pages are
    // reserved. ClosePlayList uses the same formula to find out how many pages the new chapters
    // add.
    const UInt32 pages = std::min<UInt32>((chapters + 5) / 6, 255);
    mp_dubDb->DummyReservedMenuWrite(pages * hdAvcIfo_Param::GetPacketUnit() * kDubPacket);
    return 0;
}

// The plan's counterpart of MergePlayLists: it compares the running totals with the figures
// PrepareMerge kept. Success changes state, as it takes one playlist off m_RealPlayListNum, so it
// must be asked no more than once for a plan. ClosePlayList sees to that with mergeDecided.
UInt32 hdAvcIfo_Dubbing::CanMergeTitle(UInt16 sourceTitle) {
    if (m_mergeReady != 1) return kMergeRefused;
    IndexVideoAttr attr{};
    if (mp_db->GetIndex()->GetExtData()->GetMakerPriv()->GetVideoAttr(sourceTitle, &attr) != 0 ||
        std::memcmp(&attr, m_lastAttr, sizeof m_lastAttr) != 0)
        return kMergeRefused;
    if (m_lastStatus == hdAvcIfo_Status::kProhibitUpdate || m_lastStatus == hdAvcIfo_Status::kNotFound ||
        m_lastStatus == hdAvcIfo_Status::kIllegalData || m_lastForeignMarks != 0)
        return kMergeRefused;
    // The sums are widened to 64 bits so that they cannot wrap. 700 planned marks with 300 on the
    // medium make 1000 and are refused, 699 with 300 are accepted.
    if (UInt64{m_totalMark} + m_lastMarks >= 1000 || UInt64{m_totalPlayItemNum} + m_lastPlayItems >= 1000 ||
        UInt64{m_totalEPfine} + m_lastTotals[1] > 180000 || UInt64{m_totalEPcoarse} + m_lastTotals[2] > 24576 ||
        UInt64{m_totalClipFileSize} + m_lastTotals[0] > 0x200000)
        return kMergeRefused;
    // ClosePlayList raised the count when it opened this playlist, so a zero here means the calls
    // came in the wrong order.
    if (m_RealPlayListNum == 0) return DUB_LOGGED(kDubInconsistent);
    --m_RealPlayListNum;  // the contents go onto a playlist that is there
    return 0;
}

// Looks for the n-th title of a group whose video attribute matches the destination's config. n
// counts from 1 and is passed on as n - 1. 0xffff stands for no such title, for a missing
// destination and for an error; only errors other than kNoEntry are logged, because no entry is an
// ordinary answer.
UInt16 hdAvcIfo_Dubbing::FindDestinationTitle(UInt32 n, UInt32 group) {
    hdAvcIfo_Index* dst = mp_dubDb->GetDummyIndex();
    if (n == 0 || dst == nullptr || mp_dstConfig == nullptr) return 0xffff;
    const UInt32 reso = group == 2 ? mp_dstConfig->GetHighlightPLVideoReso() : mp_dstConfig->GetVirtualPLVideoReso();
    const IndexVideoAttr key{0x1b, 4, static_cast<UInt8>(reso), static_cast<UInt8>(mp_dstConfig->GetRecFrameRateDB()),
                             3};
    Int32 index = -1, ordinal = -1;
    const UInt32 rc = dst->GetExtData()->FindType2TitleByKey(n - 1, &key, group, &index, &ordinal);
    if (rc != 0) {
        if (rc != hdavc_db::kNoEntry) DUB_LOGGED(rc);
        return 0xffff;
    }
    return static_cast<UInt16>(index);
}

UInt16 hdAvcIfo_Dubbing::FindHighlightTitle(UInt32 n) { return FindDestinationTitle(n, 2); }
UInt16 hdAvcIfo_Dubbing::FindVirtualTitle(UInt32 n) { return FindDestinationTitle(n, 1); }

UInt32 hdAvcIfo_Dubbing::AccountMovieObjectAndIndex(UInt32 realBefore, UInt32 tableCount) {
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    // A plan whose one new playlist is merged leaves the count where it was, so nothing is added.
    const UInt32 added = m_RealPlayListNum > realBefore ? m_RealPlayListNum - realBefore : 0;
    // Tells whether the table holds titles beyond the real playlists. With 3 type 1 titles among 4
    // in the table and 2 added, the real count is 5 and the table would hold 6, so the answer is
    // virtual. With 3 titles in a table of 3 it is 5 against 5, and the answer is no.
    const bool virtualPlayList = m_RealPlayListNum < tableCount + added;
    dbg.PutStr(" *** num_of_add_realplaylists = ");
    dbg.PutDecLn(added);
    dbg.PutStr(" *** num_of_playlists         = ");
    dbg.PutDecLn(m_RealPlayListNum);
    dbg.PutStr(" *** b_virtualplaylist        = ");
    dbg.PutStrLn(virtualPlayList ? "virtual" : "no virtual");
    mp_dubDb->DummyMovieObjectWrite(m_RealPlayListNum, virtualPlayList);
    UInt32 rc = mp_dubDb->IsDummyIndex() != 0 ? 0 : DUB_LOGGED(kDubWrongState);
    if (rc == 0) mp_dubDb->DummyIndexWrite(added, m_dstClipBase);
    mp_dubDb->DummyVolumeFlush();
    return rc;
}

// The planning walk over contents[first] to contents[count - 1]. It groups them into playlists by
// source title and into bursts of consecutive chapters, and counts each burst into the estimate. A
// full medium, a content that cannot be dubbed or a disc limit is not an error: the result is 0,
// and built, skip, stop and interrupt tell how far the plan came. Other errors are returned as
// they are.
UInt32 hdAvcIfo_Dubbing::ClosePlayList(UInt32 count, UInt32 first, const UInt16* contents,
                                       const DubbingPosition* resume, UInt32 streamAlign,
                                       const avchd_disc_limits* limits, UInt32 threshold, DubbingPosition* interrupt,
                                       UInt32* built, UInt32* skip, UInt32* stop) {
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    *built = 0;
    *skip = 0;
    *stop = 0;
    if (interrupt != nullptr) *interrupt = DubbingPosition{};
    hdAvcIfo_Index* dst = mp_dubDb->GetDummyIndex();
    if (dst == nullptr) return DUB_LOGGED(kDubWrongState);
    hdAvcIfo_IndexExtData& ext = *dst->GetExtData();
    hdAvcIfo_IndexMakerPriv& priv = *ext.GetMakerPriv();
    hdAvcIfo_TableOfPLs& table = *ext.GetTable();
    // One more than the clip entries there are, invalid ones included: 10 valid and 2 invalid give
    // 13. CheckDiscLimits holds this base plus the planned clips against 4000.
    m_dstClipBase = priv.GetClipCount() + priv.GetInvalidClipCount() + 1;
    UInt32 rc = 0;
    UInt32 chapterBase = 0;
    for (UInt32 i = 0; i < table.CountType1() && rc == 0; ++i) {
        UInt32 items = 0, marks = 0, size = 0, highlight = 0;
        UInt64 duration = 0;
        rc = DUB_LOGGED(priv.GetEntryInfo(table.IndexOfType1(i), &items, &marks, &duration, &size, &highlight));
        chapterBase += marks;
    }
    if (rc != 0) return rc;
    m_dstChapterBase = chapterBase;
    const bool dvd = m_secondaryDevice == 0;
    UInt32 menuPages = dvd ? std::min<UInt32>((chapterBase + 5) / 6, 255) : 0;
    const UInt32 realBefore = table.CountType1();
    const UInt32 tableCount = table.TitleCount();
    m_RealPlayListNum = realBefore;
    const UInt32 titles = dst->GetTitleCount();
    // Room for the highlight title and the virtual title the destination does not hold yet.
    const UInt32 missing = (FindVirtualTitle(1) == 0xffff ? 1 : 0) + (FindHighlightTitle(1) == 0xffff ? 1 : 0);
    m_totalPlayItemNum = m_totalClipFileSize = m_totalEPcoarse = m_totalEPfine = m_totalMark = m_numOfClpi = 0;
    const bool resumed = resume != nullptr && resume->b_isValid != 0;
    if (!resumed) m_resumeEntry = BuildContentsCacheEntry{};
    bool mergeDecided = false, open = false;
    UInt16 title = 0xffff;
    // Ends one planned playlist. The first one closed is the only one asked about merging, as in
    // the build. The counters are logged after that question, because a merge lowers
    // m_RealPlayListNum.
    auto closeOne = [&](UInt16 previous) {
        if (!mergeDecided) {
            mergeDecided = true;
            dbg.PutStrLn(CanMergeTitle(previous) == 0 ? "MERGED" : "MERGE_DISABLE");
        }
        dbg.PutStrLn("***ClosePlayList***");
        const std::pair<const char*, UInt32> lines[] = {
            {"m_RealPlayListNum  = ", m_RealPlayListNum}, {"m_totalPlayItemNum = ", m_totalPlayItemNum},
            {"m_totalMark        = ", m_totalMark},       {"m_totalEPcoarse    = ", m_totalEPcoarse},
            {"m_totalEPfine      = ", m_totalEPfine},     {"m_totalClipFileSize= ", m_totalClipFileSize},
            {"m_numOfClpi        = ", m_numOfClpi}};
        for (const auto& l : lines) {
            dbg.PutStr(l.first);
            dbg.PutDecLn(l.second);
        }
        // The clips of this playlist move into the base, since m_numOfClpi starts at 0 again for
        // the next playlist. Without this CheckDiscLimits would forget them.
        m_dstClipBase += m_numOfClpi;
        mp_dubDb->DummyPlayListWrite(m_totalPlayItemNum, m_totalMark);
        mp_dubDb->AddFsReserve();
    };
    UInt32 end = 0;  // the result that ended the walk
    for (UInt32 i = first; i < count;) {
        if (m_cancel != 0) {
            end = kCancelled;
            break;
        }
        BuildContentsCacheEntry entry{};
        // The entry describes the whole chapter, even for a resumed content. Here it supplies the
        // title, the mark number and the stop factor; DummyCopyBurst computes the sizes of the
        // remaining part itself.
        if ((end = GetContentsCacheEntry(contents[i], &entry)) != 0) break;
        if (open && entry.playListIndex != title) {
            closeOne(title);
            open = false;
            // From `threshold` contents on, a title that ends also brings the movie object and the
            // index into the estimate, as the build may end at such a border with kBuildThreshold.
            if (*built >= threshold && (end = AccountMovieObjectAndIndex(realBefore, tableCount)) != 0) break;
        }
        if (!open) {
            // With 2 missing titles, 500 real playlists and 497 titles the sum is 999 and no
            // further playlist is opened. The walk then ends as a disc limit with what was planned
            // before.
            if (missing + m_RealPlayListNum + titles >= 999) {
                *stop |= 0x2000000;
                end = kDiscLimit;
                break;
            }
            ++m_RealPlayListNum;
            m_totalPlayItemNum = m_totalClipFileSize = m_totalEPcoarse = m_totalEPfine = m_totalMark = m_numOfClpi =
                0;
            open = true;
            title = entry.playListIndex;
        }
        // The burst: the next chapters of the same title, up to one that cannot be dubbed.
        UInt32 burst = 1;
        UInt32 lastMark = entry.markID;
        bool stopped = entry.stop_factor != 0;
        // Marks 3, 4, 5 and 7 of one title give a burst of 3. A chapter that cannot be dubbed
        // still joins as the last of its burst, so that DummyCopyBurst meets it, counts the ones
        // before it and reports its stop bits.
        while (!stopped && i + burst < count) {
            BuildContentsCacheEntry next{};
            if ((end = GetContentsCacheEntry(contents[i + burst], &next)) != 0) break;
            if (next.playListIndex != title || next.markID != lastMark + 1) break;
            lastMark = next.markID;
            stopped = next.stop_factor != 0;
            ++burst;
        }
        if (end != 0) break;
        if (dvd) {
            // Only pages beyond those already counted are added. With 4 chapters on the medium and
            // a first burst of 3, needed is (0 + 3 + 4 + 5) / 6 = 2 against 1 page before, so one
            // page is appended.
            const UInt32 needed = std::min<UInt32>((*built + burst + chapterBase + 5) / 6, 255);
            if (needed > menuPages)
                mp_dubDb->DummyReservedMenuApend((needed - menuPages) * hdAvcIfo_Param::GetPacketUnit() * kDubPacket);
            menuPages = std::max(menuPages, needed);
        }
        // A resumed chapter gets its mark again where its second part begins (see
        // CopyChaptersToMpls). CheckDiscLimits counts that extra mark while the first burst is
        // placed.
        m_resumeExtra = *built == 0 && resumed ? 1 : 0;
        UInt32 copied = 0;
        UInt32 bits = 0;
        end = DummyCopyBurst(burst, i, contents, i == first ? resume : nullptr, interrupt, limits, &copied, &bits);
        *stop |= bits;
        // `copied` contents of the burst fitted whole, so contents[i + copied] is the one that did
        // not. The resume position applies to it only when it is the very first content of the
        // plan.
        if (end == kMediumFull && limits != nullptr && interrupt != nullptr && i + copied < count) {
            // Where the medium ends inside the content that did not fit whole.
            const DubbingPosition* from = i == first && copied == 0 ? resume : nullptr;
            const UInt32 cut = PlanCut(contents[i + copied], from, streamAlign, *limits, interrupt);
            // A cut or no usable cut point leaves `end` at kMediumFull, which counts as success
            // below. Another code is a real error and replaces it. In the case of a cut, interrupt
            // now holds the position where the next medium goes on.
            if (cut != 0 && cut != kNoCutPoint) {
                end = cut;
                break;
            }
        }
        // `skip` names the reason for a content that callers can leave out before planning again,
        // while `stop` gathers the bits of each burst, limits included.
        if (end == kContentStopped) *skip = bits;
        if (IsAcceptableResult(end)) *built += copied;
        dbg.PutStr(" contents_index  : ");
        dbg.PutDecLn(i);
        dbg.PutStr(" burst_count ");
        dbg.PutDecLn(burst);
        dbg.PutStr(" contents_count  ");
        dbg.PutDecLn(count);
        if (end != 0) break;
        i += burst;
    }
    // A full medium, a content that cannot be dubbed or a disc limit ends the plan with what fits.
    rc = end == 0 || end == kMediumFull || end == kContentStopped || end == kDiscLimit ? 0 : end;
    if (rc == 0) {
        // The open playlist still has to be closed: the title change that closes the others does
        // not come for the last one.
        if (open) closeOne(title);
        else mp_dubDb->DummyPlayListWrite(m_totalPlayItemNum, m_totalMark);
        rc = AccountMovieObjectAndIndex(realBefore, tableCount);
    }
    // These objects served the estimate. They are released on errors too, so the next plan or
    // build finds the slots empty.
    if (mp_dubDb->HasDummyMovieObject() != 0) mp_dubDb->ReleaseDummyMovieObject();
    if (mp_dubDb->IsDummyPlayList(0) != 0) mp_dubDb->ReleaseDummyPlayList(0);
    if (mp_dubDb->IsDummyClipInfo() != 0) mp_dubDb->ReleaseDummyClipInfo();
    return rc;
}

// ---- the cut of a chapter where a planned medium ends ----

UInt32 hdAvcIfo_Dubbing::AdjustInterruptTime(UInt32 mark, UInt32 p, UInt32 startTime, UInt32 candidate,
                                             UInt32* pts) {
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    auto put = [&dbg](const char* text, UInt32 value) {
        dbg.PutStr(text);
        dbg.PutDecLn(value);
    };
    dbg.PutStrLn("AdjustInterruptTime(");
    put(" mark_id: ", mark);
    put(" play_item : ", p);
    put(" candidate_pts : ", candidate);
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(0);
    // Reads the chapter's borders: from its mark to the next entry mark, or to the OUT time of the
    // last play item for the last chapter.
    UInt32 in = 0, out = 0, markPi = 0, markTime = 0, nextPi = 0, nextTime = 0;
    UInt32 rc = DUB_LOGGED(pl.GetPlayItemTimes(p, &in, &out));
    if (rc == 0) rc = DUB_LOGGED(pl.GetEntryMarkPosition(mark, &markPi, &markTime));
    if (rc == 0 && mark + 1 < pl.GetMarks()->GetEntryMarkCount()) {
        rc = DUB_LOGGED(pl.GetEntryMarkPosition(mark + 1, &nextPi, &nextTime));
    } else if (rc == 0) {
        nextPi = pl.GetPlayItemCount() - 1;
        UInt32 lastIn = 0;
        rc = DUB_LOGGED(pl.GetPlayItemTimes(nextPi, &lastIn, &nextTime));
    }
    if (rc != 0) return rc;
    // A candidate outside the chapter is refused. It also protects the unsigned subtractions
    // below, whose borders come from these same marks.
    if (p < markPi || p > nextPi || (p == markPi && candidate < markTime) || (p == nextPi && candidate > nextTime))
        return DUB_LOGGED(kDubBadArgument);
    // Both halves are measured inside play item p. The first runs from the chapter's mark, or from
    // where this part begins, to the candidate; the second from the candidate to the next mark or
    // the item's OUT time.
    const UInt32 begin = std::max(in, startTime);
    const bool markHere = p == markPi && markTime >= begin;
    const UInt32 first = markHere ? candidate - markTime : candidate - begin;
    const UInt32 second = (p == nextPi ? nextTime : out) - candidate;
    put(" first__half[ duration : ", first);
    put(" second_half[ duration : ", second);
    // Either half at least the shortest chapter a division leaves; 3 s before a seamless join.
    UInt32 g = hdAvcIfo_Param::GetDubSplitDuration();
    PlayItemDesc next{};
    if (g < 135000 && p + 1 < pl.GetPlayItemCount() && pl.GetPlayItemGI(p + 1, &next) == 0 &&
        (next.connectionCondition == 5 || next.connectionCondition == 6))
        g = 135000;
    // Example with g = 135000: halves of 200000 and 100000 are long enough together, but the
    // second is 35000 short. The cut moves back by 35000 and leaves 165000 and 135000. If the
    // first half is too short, or both together are, the cut can only go onto the chapter's mark,
    // provided that g lies on each side of it; otherwise there is no cut point.
    if (first < g || UInt64{first} + second < 2 * UInt64{g}) {
        if (markHere && markTime - begin >= g && out - markTime >= g) {
            *pts = markTime;
        } else {
            *pts = begin;
            return kNoCutPoint;
        }
    } else if (second < g) {
        *pts = candidate + second - g;
    } else {
        *pts = candidate;
    }
    put("PTS = ", *pts);
    return 0;
}

UInt32 hdAvcIfo_Dubbing::CopyEPsToMpls(UInt32 mark, UInt32 copyNum, UInt32 p, UInt32 startTime, UInt32 startSpn,
                                       UInt32 available, UInt32* endPts, UInt32* cutSpn) {
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    auto put = [&dbg](const char* text, UInt32 value) {
        dbg.PutStr(text);
        dbg.PutDecLn(value);
    };
    dbg.PutStrLn("CopyEPsToMpls(");
    put("copy_num : ", copyNum);
    put("play_item : ", p);
    put("start_SPN : ", startSpn);
    put(" remain_SPN : ", available);
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(0);
    PlayItemDesc item{};
    UInt32 rc = DUB_LOGGED(pl.GetPlayItemGI(p, &item));
    char name[6] = {};
    std::memcpy(name, item.clipName, 5);
    if (rc == 0) rc = DUB_LOGGED(mp_db->SetClipInfo(0, name));
    if (rc != 0) return rc;
    hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(0);
    const UInt32 packets = clip.GetNumberOfSourcePackets();
    if (packets == 0) return kNoCutPoint;
    // The last packet that there is room for, limited to the clip's last packet. The search then
    // gives an entry point for that packet, so that the cut falls on the beginning of a group of
    // pictures.
    const UInt32 target = std::min<UInt64>(UInt64{startSpn} + available, packets - 1);
    UInt32 e = 0;
    EntryPointInfo ep{};
    if ((rc = DUB_LOGGED(clip.SearchEntryBySpn(target, &e))) != 0 ||
        (rc = DUB_LOGGED(clip.GetEntryPointInfo(e, &ep))) != 0)
        return rc;
    put(" end_ep_index = ", e);
    // When the entry point found is not beyond the start, no complete group of pictures fits into
    // the room.
    if (ep.spn <= startSpn) return kNoCutPoint;
    hdAvcIfo_File& file = *mp_common->mp_file;
    char stream[16] = {};
    std::memcpy(stream, name, 5);
    file.AppendStreamExt(stream);
    UInt32 candidate = 0;
    // The times in the clip's entry table lack their low bits, as the mask in GetEndEpIndex shows.
    // The exact time is therefore fetched through the stream file, since it becomes an OUT time.
    if ((rc = mp_tools->GetFullBitPtsEpStart(&file, stream, ep.spn, &candidate, nullptr)) != 0) return rc;
    put(" candidate_end_pts = ", candidate);
    UInt32 markPi = 0, markTime = 0;
    if ((rc = DUB_LOGGED(pl.GetEntryMarkPosition(mark, &markPi, &markTime))) != 0) return rc;
    if (p == markPi && candidate <= markTime) return kNoCutPoint;
    // The chapter of the run that holds the candidate.
    UInt32 k = 0;
    // Steps forward to the chapter that contains the candidate, because AdjustInterruptTime
    // measures against that chapter's marks. A candidate right on the next mark belongs to the
    // next chapter. With a copyNum of 1, as PlanCut passes, the loop does not run.
    while (k + 1 < copyNum && mark + k + 1 < pl.GetMarks()->GetEntryMarkCount()) {
        UInt32 nextPi = 0, nextTime = 0;
        if ((rc = DUB_LOGGED(pl.GetEntryMarkPosition(mark + k + 1, &nextPi, &nextTime))) != 0) return rc;
        if (dub_before(p, candidate, nextPi, nextTime)) break;
        ++k;
    }
    UInt32 pts = 0;
    if ((rc = AdjustInterruptTime(mark + k, p, startTime, candidate, &pts)) != 0) return rc;
    UInt32 spn = ep.spn;
    *endPts = candidate;
    if (pts != candidate) {
        // A moved time need not lie on an entry point. The entry point is searched for the new
        // time, and then its packet and exact time are used, so that endPts and cutSpn describe
        // the same place.
        if ((rc = DUB_LOGGED(clip.SearchEntryByStcTime(item.refToStcId, pts, &e))) != 0 ||
            (rc = DUB_LOGGED(clip.GetEntryPointInfo(e, &ep))) != 0)
            return rc;
        spn = ep.spn;
        if ((rc = mp_tools->GetFullBitPtsEpStart(&file, stream, spn, endPts, nullptr)) != 0) return rc;
    }
    if (spn <= startSpn) return kNoCutPoint;
    const UInt32 unit = m_streamUnit;
    // Rounded up to the stream unit and limited to the clip: with a unit of 512, packet 1000
    // becomes 1024. The rounded length goes into the estimate, while the caller gets the entry
    // point's own packet.
    const UInt64 aligned = std::min<UInt64>((UInt64{spn} + unit - 1) / unit * unit, packets);
    mp_dubDb->AddStreamFiles((aligned - startSpn) * kDubPacket, 1);
    *cutSpn = spn;
    put("pi_info.in_time = ", item.inTime);
    dbg.PutStr("end_pts [");
    dbg.PutDec(*endPts);
    dbg.PutStrLn("]");
    return 0;
}

UInt32 hdAvcIfo_Dubbing::PlanCut(UInt32 content, const DubbingPosition* resume, UInt32 streamAlign,
                                 const avchd_disc_limits& limits, DubbingPosition* interrupt) {
    *interrupt = DubbingPosition{};
    // Places the play items of the one content that did not fit whole, one after another, until
    // one goes over the limits, and cuts that one. DummyCopyBurst has taken the content's stream
    // out of the estimate before, so counting starts afresh here.
    UInt16 title = 0;
    UInt32 mark = 0;
    UInt32 rc = DUB_LOGGED(mp_tools->ResolveChapter(0, 0xffff, content, &title, &mark));
    char name[6] = {};
    UInt8 type = 0;
    if (rc == 0) rc = DUB_LOGGED(mp_db->GetIndex()->GetExtData()->GetTable()->GetTitleEntry(title, name, &type));
    if (rc == 0) rc = DUB_LOGGED(mp_tools->LoadPlayList(0, name));
    if (rc != 0) return rc;
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(0);
    UInt32 markPi = 0, first = 0, inTime = 0, last = 0, outTime = 0;
    rc = DUB_LOGGED(pl.GetEntryMarkPosition(mark, &markPi, &inTime));
    first = markPi;
    if (rc == 0 && mark + 1 < pl.GetMarks()->GetEntryMarkCount()) {
        rc = DUB_LOGGED(pl.GetEntryMarkPosition(mark + 1, &last, &outTime));
    } else if (rc == 0) {
        last = pl.GetPlayItemCount() - 1;
        UInt32 in = 0;
        rc = DUB_LOGGED(pl.GetPlayItemTimes(last, &in, &outTime));
    }
    if (rc != 0) return rc;
    if (resume != nullptr && resume->b_isValid != 0) {
        first += resume->PIOffset;
        inTime = resume->time;
    }
    // A medium is full above its limits, not at them. moreFiles lets a caller ask whether that
    // many further files would still fit.
    auto full = [&](const hdAvcIfo_DubDB::DatabaseEstimate& u, UInt32 moreFiles) {
        return (mp_dstFile && mp_dstFile->IsFSMDPFullStatus()) || u.count > limits.dirCount ||
               UInt64{u.files} + moreFiles > limits.fileCount || u.bytes > limits.totalFileSize;
    };
    for (UInt32 p = first; p <= last; ++p) {
        if (m_cancel != 0) return kCancelled;
        UInt32 in = 0, out = 0;
        if ((rc = DUB_LOGGED(pl.GetPlayItemTimes(p, &in, &out))) != 0) return rc;
        // The chapter ends right at this item's IN time, so nothing of the item belongs to it.
        if (p == last && in == outTime) break;
        const UInt32 start = p == first ? inTime : in;
        const UInt32 end = p == last && outTime < out ? outTime : out;
        PlayItemDesc item{};
        if ((rc = DUB_LOGGED(pl.GetPlayItemGI(p, &item))) != 0) return rc;
        char clipName[6] = {};
        std::memcpy(clipName, item.clipName, 5);
        if ((rc = DUB_LOGGED(mp_db->SetClipInfo(0, clipName))) != 0) return rc;
        hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(0);
        ClipRange range;
        UInt32 fixed = 0, variable = 0;
        if ((rc = GetClipRange(item.refToStcId, start, end, &range)) != 0 || (rc = GetClipInfoFixedSize(&fixed)) != 0 ||
            (rc = GetVariableClipInfoSize(range.startEp, range.endEp, &variable)) != 0)
            return rc;
        const UInt32 unit = m_streamUnit;
        const UInt32 startEp = range.startEp, startSpn = range.startSpn, paddingEnd = range.alignedEnd;
        const UInt32 packets = clip.GetNumberOfSourcePackets();
        const UInt64 bytes = paddingEnd > startSpn ? UInt64{paddingEnd - startSpn} * kDubPacket : 0;
        // The item is counted first and then tested, since the estimate itself decides what the
        // bytes cost on the medium. If it does not fit, the same figures are taken out again
        // below.
        mp_dubDb->AddStreamFiles(bytes, 1);
        hdAvcIfo_DubDB::DatabaseEstimate usage{};
        mp_dubDb->GetDatabaseEstimate(&usage);
        if (!full(usage, 0)) {
            mp_dubDb->DummyClipInfoWrite(fixed + variable, 1);
            ++m_totalPlayItemNum;
            ++m_numOfClpi;
            continue;
        }
        // This piece is where the medium ends: what is left of it after the reserves.
        mp_dubDb->RemoveStreamFiles(bytes, 1);
        mp_dubDb->GetDatabaseEstimate(&usage);
        // The cut piece brings a stream file and a clip information file, hence the room for two
        // more files. The test on the bytes also keeps the subtraction in the next step from
        // wrapping.
        if (usage.bytes >= limits.totalFileSize || full(usage, 2)) return kNoCutPoint;
        const UInt64 free = (limits.totalFileSize - usage.bytes) / kDubPacket;
        // The end of a cut is rounded up to a whole unit and the stream may be aligned on the
        // medium, so both amounts are kept back, in packets.
        const UInt64 reserve = streamAlign / kDubPacket + unit;
        // `reserve >= free` has to be asked first, or the difference would wrap to a huge number.
        // A cut is tried only when more than 5462 packets (1,048,704 bytes) are left.
        if (reserve >= free || free - reserve <= 5462) return kNoCutPoint;
        UInt32 cutTime = 0, cutSpn = 0;
        rc = CopyEPsToMpls(mark, 1, p, start, startSpn, static_cast<UInt32>(free - reserve), &cutTime, &cutSpn);
        if (rc != 0) return rc;
        if (p == markPi && cutTime == inTime && (resume == nullptr || resume->b_isValid == 0)) {
            // The medium ends on the chapter's mark: nothing of the chapter goes on it.
            const UInt32 aligned = std::min((cutSpn + unit - 1) / unit * unit, packets);
            // CopyEPsToMpls has already counted the piece, so exactly the same rounded length is
            // taken out again. A resumed chapter does not come here: its part begins behind the
            // mark.
            mp_dubDb->RemoveStreamFiles(UInt64{aligned - startSpn} * kDubPacket, 1);
            return kNoCutPoint;
        }
        UInt32 cutEp = 0, cutVariable = 0;
        // The entry point at the cut is the first one of the next medium, so the clip information
        // is sized for startEp to cutEp - 1.
        if (clip.SearchEntryBySpn(cutSpn, &cutEp) == 0 && cutEp > startEp &&
            GetVariableClipInfoSize(startEp, cutEp - 1, &cutVariable) == 0)
            mp_dubDb->DummyClipInfoWrite(fixed + cutVariable, 1);
        ++m_totalPlayItemNum;
        // The position's PIOffset counts from the play item that holds the chapter's mark, also
        // when this part was itself resumed. With the mark in item 2 and the cut in item 4 it is
        // 2, and the next medium adds it to the mark's item again.
        ++m_numOfClpi;
        *interrupt = {1, static_cast<UInt16>(p - markPi), cutTime};
        return 0;
    }
    return 0;
}

// Plans one build on the loaded destination, without writing contents. The estimate must be
// started and its mode set before the first reserve is counted, and the mode is cleared on errors
// as well.
UInt32 hdAvcIfo_Dubbing::CheckBuildAvchd(UInt32 count, const UInt16* chapters, UInt8 resumeFlag,
                                         const DubbingPosition* resume, UInt32 dbAlign, UInt32 streamAlign,
                                         const avchd_disc_limits* limits, UInt32* built, UInt8* interruptFlag,
                                         DubbingPosition* interrupt, UInt32* fileCount, UInt64* buildSize,
                                         UInt32* factor, hdAvcIfo_DubProgressInfo* progress) {
    if (m_state != kLoaded) return DUB_LOGGED(kDubWrongState);
    m_singleEntry = AvchdDubFileEntry{};
    if (count == 0 || count > hdAvcIfo_Param::GetMaxClipNum() || chapters == nullptr || limits == nullptr ||
        built == nullptr || factor == nullptr)
        return DUB_LOGGED(kDubBadArgument);
    *built = 0;
    *factor = 0;
    if (interruptFlag != nullptr) *interruptFlag = 0;
    DubbingPosition cut{};
    if (mp_dubDb->IsDummyIndex() == 0 || !mp_db->HasIndex()) return DUB_LOGGED(kDubWrongState);
    mp_db->ReleaseAllClipInfo();
    mp_dubDb->StartEstimate(5);
    mp_dubDb->ResetStreamEstimate();
    mp_dubDb->SetEstimateMode(dbAlign, streamAlign);
    // The reserves are taken from a copy, so the caller's limits stay as they were and can be used
    // for the next plan.
    avchd_disc_limits room = *limits;
    ReserveDatabaseArea(&room, dbAlign);
    UInt32 skip = 0, stop = 0;
    UInt32 rc = ReserveMenuArea();
    const DubbingPosition* from = resumeFlag != 0 && resume != nullptr && resume->b_isValid != 0 ? resume : nullptr;
    if (rc == 0) rc = ClosePlayList(count, 0, chapters, from, streamAlign, &room, 100, &cut, built, &skip, &stop);
    mp_dubDb->ClearEstimateMode();
    hdAvcIfo_DubDB::DatabaseEstimate usage{};
    hdAvcIfo_DubDB::StreamEstimate totals{};
    mp_dubDb->GetDatabaseEstimate(&usage);
    mp_dubDb->GetStreamEstimate(&totals);
    // A plan that ended early because of a full medium or a stop factor also arrives here with 0.
    // The outputs below tell the difference: `built`, the factor and the interrupt position.
    if (rc != 0) return rc;
    // The sequence leaves out a content it names and plans again; a medium that takes nothing
    // at all is a prohibition.
    *factor = skip != 0 ? skip : *built == 0 && cut.b_isValid == 0 ? (stop & 0x3000000) : 0;
    if (interruptFlag != nullptr) *interruptFlag = cut.b_isValid;
    if (interrupt != nullptr) *interrupt = cut;
    if (fileCount != nullptr) *fileCount = usage.files;
    if (buildSize != nullptr) *buildSize = usage.bytes;
    if (progress != nullptr) *progress = {totals.weight, totals.files, totals.bytes};
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    dbg.PutStrLn("built_avchd_disc");
    dbg.PutStr(" | dirCount = ");
    dbg.PutDecLn(usage.count);
    dbg.PutStr(" | fileCount = ");
    dbg.PutDecLn(usage.files);
    dbg.PutStr(" | totalFileSize = ");
    dbg.PutDecLn(static_cast<UInt32>(usage.bytes));
    dbg.PutStr("built_contents_count = ");
    dbg.PutDecLn(*built);
    dbg.PutStr("b_is_interrupt = ");
    dbg.PutStrLn(cut.b_isValid != 0 ? "true" : "false");
    dbg.PutStrLn("interrupt_position");
    dbg.PutStr(" | b_isValid = ");
    dbg.PutDecLn(cut.b_isValid);
    dbg.PutStr(" | PIOffset = ");
    dbg.PutDecLn(cut.PIOffset);
    dbg.PutStr(" | time = ");
    dbg.PutDecLn(cut.time);
    dbg.PutStr("skip_factor = ");
    dbg.PutHexLn(8, skip);
    dbg.PutStr(" stop_factor = ");
    dbg.PutHexLn(8, stop);
    dbg.PutStr("Dubbing Time[msec] = ");
    dbg.PutDecLn(totals.weight);
    dbg.PutStr("Stream Count       = ");
    dbg.PutDecLn(totals.files);
    dbg.PutStr("Total Stream Size  = ");
    dbg.PutDecLn(static_cast<UInt32>(totals.bytes));
    return 0;
}

UInt32 hdAvcIfo_Dubbing::CheckOneMedium(UInt32 count, const UInt16* contents, const DubbingPosition* resume,
                                        UInt32 dbAlign, UInt32 streamAlign, UInt32 fsType,
                                        const avchd_disc_limits& limits, DubbingPosition* interrupt, UInt32* built,
                                        UInt32* skip, UInt32* stop) {
    // Plans onto an empty medium instead of the loaded one: the dummy index is emptied or created
    // anew, and without a title on it there is nothing to merge with. CalcRequiredNumberOfMedia
    // has to load the real destination index again afterwards.
    m_singleEntry = AvchdDubFileEntry{};
    UInt32 rc = mp_dubDb->IsDummyIndex() != 0 ? DUB_LOGGED(mp_dubDb->InitDummyIndex())
                                              : DUB_LOGGED(mp_dubDb->CreateDummyIndex());
    if (rc != 0) return rc;
    m_mergeReady = 0;
    // The file layer models the write-once UDF media (types 2 and 3) and the loaded medium
    // (5); the other kinds are planned with the loaded medium's model, so that no run starts
    // from what the one before it left in the model.
    mp_dubDb->StartEstimate(fsType == 2 || fsType == 3 ? fsType : 5);
    mp_dubDb->ResetStreamEstimate();
    mp_dubDb->SetEstimateMode(dbAlign, streamAlign);
    avchd_disc_limits room = limits;
    ReserveDatabaseArea(&room, dbAlign);
    rc = ClosePlayList(count, 0, contents, resume, streamAlign, &room, 100, interrupt, built, skip, stop);
    mp_dubDb->ClearEstimateMode();
    return rc;
}

// Finds the number of media by planning one empty medium after another until the list of contents
// is used up. `required` is 0 until the whole calculation, including the reload of the
// destination's index, has succeeded.
UInt32 hdAvcIfo_Dubbing::CalcRequiredNumberOfMedia(UInt32 count, const UInt16* chapters, UInt8 resumeFlag,
                                                   const DubbingPosition* resume, UInt32 dbAlign, UInt32 streamAlign,
                                                   UInt32 deviceType, UInt32 mediaType,
                                                   const avchd_disc_limits* limits, UInt32* required) {
    if (required != nullptr) *required = 0;
    if (m_state != kLoaded) return DUB_LOGGED(kDubWrongState);
    if (required == nullptr) return DUB_LOGGED(kDubBadArgument);
    if (count == 0 || count > hdAvcIfo_Param::GetMaxClipNum() || chapters == nullptr || limits == nullptr)
        return DUB_LOGGED(kDubBadArgument);
    if (!mp_db->HasIndex()) return DUB_LOGGED(kDubWrongState);
    mp_db->ReleaseAllClipInfo();
    UInt32 fsType = 0;
    // Chooses the file system model from the device and media type. CheckOneMedium uses the values
    // 2 and 3 as they are and plans the others as 5.
    switch (deviceType) {
        case 0: fsType = mediaType == 2 ? 0 : 2; break;
        case 4: fsType = mediaType == 2 ? 1 : 3; break;
        case 1: case 2: case 3: case 5: fsType = 4; break;
        default: return DUB_LOGGED(kDubBadArgument);
    }
    // The contents left to place; one that cannot be dubbed, or that not even an empty medium
    // holds, is taken out of the list.
    std::vector<UInt16> left(chapters, chapters + count);
    DubbingPosition from = resumeFlag != 0 && resume != nullptr ? *resume : DubbingPosition{};
    UInt32 rc = 0;
    UInt32 media = 0;
    while (!left.empty() && rc == 0) {
        DubbingPosition cut{};
        UInt32 built = 0, skip = 0, stop = 0;
        rc = CheckOneMedium(static_cast<UInt32>(left.size()), left.data(), from.b_isValid != 0 ? &from : nullptr,
                            dbAlign, streamAlign, fsType, *limits, &cut, &built, &skip, &stop);
        if (rc != 0) break;
        // A medium counts when it holds at least one whole content or the first part of one. With
        // 5 contents, a medium that takes 2 and cuts the third leaves 3 in the list, and the next
        // round begins inside the first of them.
        if (built != 0 || cut.b_isValid != 0) ++media;
        if (built == left.size()) break;
        // One content is taken out and the same medium is planned again, so its count is undone.
        // The resume position belongs to the first content of the list; it is cleared when that
        // content is the one taken out and otherwise kept for the repeat.
        if (skip != 0 || (built == 0 && cut.b_isValid == 0)) {
            // The content after the ones that fit is left out; the medium is tried again.
            left.erase(left.begin() + built);
            if (built == 0) from = DubbingPosition{};
            if (built != 0) --media;
            continue;
        }
        // The next medium takes the contents after this one's, from where this one ended.
        left.erase(left.begin(), left.begin() + built);
        from = cut;
    }
    // The index used for planning describes an imaginary medium. It is deleted and PrepareMerge
    // loads the true one, so that later calls see the destination as it is.
    if (mp_dubDb->IsDummyIndex() != 0) mp_dubDb->DeleteDummyIndex();
    if (rc == 0) rc = PrepareMerge();
    if (rc == 0) *required = media;
    return rc;
}

// Copies the packets of one list entry from the source's stream file into the destination's, in
// pieces of `chunk` bytes. File names are the five-digit numbers plus the extension, opened in the
// current directories that CopyStreamFiles has set.
UInt32 hdAvcIfo_Dubbing::CopyOneStream(UInt8* buffer, UInt32 chunk, const AvchdDubFileEntry& entry) {
    hdAvcIfo_File& in = *mp_common->mp_file;
    hdAvcIfo_File& out = *mp_dstFile;
    char source[16] = {}, destination[16] = {};
    std::snprintf(source, sizeof source, "%05u", static_cast<unsigned>(entry.orgFileNo));
    std::snprintf(destination, sizeof destination, "%05u", static_cast<unsigned>(entry.dstFileNo));
    in.AppendStreamExt(source);
    out.AppendStreamExt(destination);
    UInt32 from = 0, to = 0;
    UInt32 rc = DUB_LOGGED(in.OpenStreamFile(source, 0, &from));
    if (rc != 0) return rc;
    rc = DUB_LOGGED(out.OpenStreamFile(destination, 2, &to));
    if (rc != 0) {
        in.CloseStreamFile(from);
        return rc;
    }
    UInt64 position = 0;
    rc = DUB_LOGGED(in.Seek(from, 0, static_cast<Int64>(UInt64{entry.startSpn} * kDubPacket), &position));
    const UInt64 total = UInt64{entry.copyCount} * kDubPacket;
    const UInt64 tail = UInt64{entry.lastPaddingCount} * kDubPacket;
    UInt64 done = 0;
    while (rc == 0 && done < total) {
        // The last piece is shorter when the total is no multiple of the chunk. `got` goes in as
        // the wanted length and comes back as the length read, so a difference means that the
        // source ended too soon.
        const UInt32 bytes = static_cast<UInt32>(total - done < chunk ? total - done : chunk);
        UInt32 got = bytes;
        rc = DUB_LOGGED(in.ReadStreamFile(from, buffer, &got));
        if (rc == 0 && got != bytes) rc = DUB_LOGGED(hdAvcIfo_File::kReadFailed);  // the source ended early
        // The packets the alignment added at both ends keep only the known PIDs.
        if (rc == 0 && done == 0 && entry.topPaddingCount != 0) {
            // The padding at the top is handled in the first piece alone, and its packet count is
            // limited to what that piece holds.
            const UInt32 packets = bytes / kDubPacket;
            rc = DUB_LOGGED(hdAvcIfo_PacketLib::NullUnknownPidPackets(
                entry.topPaddingCount < packets ? entry.topPaddingCount : packets, buffer));
        }
        // `after` is what follows this piece, so the padding at the end may be spread over several
        // pieces. With 100 padding packets and a last piece of 60, the piece before it has 60
        // after it and treats its last 40 packets; the last piece treats all of its 60.
        const UInt64 after = total - done - bytes;
        if (rc == 0 && after < tail) {
            const UInt64 inChunk = tail - after < bytes ? tail - after : bytes;
            rc = DUB_LOGGED(hdAvcIfo_PacketLib::NullUnknownPidPackets(
                static_cast<UInt32>(inChunk / kDubPacket), buffer + bytes - inChunk));
        }
        if (rc == 0) rc = DUB_LOGGED(out.WriteStreamFile(to, buffer, bytes));
        done += bytes;
        // Cancelling is looked at between two pieces. After the last piece it is not, so a file
        // copied completely is not reported as cancelled.
        if (rc == 0 && done < total && m_cancel != 0) rc = kCancelled;
    }
    // Both files are closed after a failure too. A close error counts only when nothing failed
    // before it.
    dub_keep(&rc, DUB_LOGGED(in.CloseStreamFile(from)));
    dub_keep(&rc, DUB_LOGGED(out.CloseStreamFile(to)));
    return rc;
}

UInt32 hdAvcIfo_Dubbing::CopyStreamFiles(void* buffer, UInt32 size, UInt32 count, const AvchdDubFileEntry* entries) {
    if (!mp_dstFile || mp_dstFile->HasDfsIf() == 0) return DUB_LOGGED(kDubWrongState);
    // Rounded down to whole copy units; a buffer smaller than one unit gives 0 and is refused
    // below.
    const UInt32 chunk = size / kCopyUnit * kCopyUnit;
    // A buffer below one chunk would make no progress.
    if (count != 0 && (buffer == nullptr || entries == nullptr || chunk == 0)) return DUB_LOGGED(kDubBadArgument);
    hdAvcIfo_File& in = *mp_common->mp_file;
    hdAvcIfo_File& out = *mp_dstFile;
    UInt32 kind = 0;
    UInt32 rc = in.GetPathKind(in.GetStreamPath(), &kind);
    // CopyOneStream opens files by name without a path, so both file objects must have their
    // STREAM directory as the current one before the first copy.
    if (rc == 0) rc = in.ChdirWithChk(in.GetStreamPath());
    if (rc == 0 || rc == kDubNotFound) {
        // The destination's STREAM directory is made when it is not there.
        UInt32 made = out.GetPathKind(out.GetStreamPath(), &kind);
        if (made == 0) made = out.ChdirWithChk(out.GetStreamPath());
        if (made == kDubNotFound) {
            made = out.MkdirWithChk(out.GetStreamPath());
            if (made == 0) made = out.ChdirWithChk(out.GetStreamPath());
        }
        // A missing source directory stays the result, because there is nothing to copy from. With
        // a count of 0 that does not matter: such a call is satisfied once the destination's
        // directory is there.
        dub_keep(&rc, made);
        if (rc == kDubNotFound && made == 0 && count == 0) rc = 0;
    }
    if (rc != 0) return DUB_LOGGED(rc);
    if (count == 0) return 0;
    if (m_cancel != 0) return kCancelled;
    for (UInt32 i = 0; i < count; ++i)
        if ((rc = CopyOneStream(static_cast<UInt8*>(buffer), chunk, entries[i])) != 0) return rc;
    return 0;
}

// Finds where a running copy can stop early, when `copied` of `total` packets from `start` on are
// already written. The result is a new packet count that ends on a stream unit at or after an
// entry point. It is also kept in members, from which RepairDubbingEnd later shortens the clip.
UInt32 hdAvcIfo_Dubbing::GetDubbingBreakPoint(const char* clip, UInt32 start, UInt32 copied, UInt32 total,
                                              UInt32* count, UInt32* padding) {
    if (m_state != kBuilding) return DUB_LOGGED(kDubWrongState);
    if (clip == nullptr || count == nullptr || padding == nullptr) return DUB_LOGGED(kDubBadArgument);
    m_breakPointValid = 0;
    if (copied >= total) return DUB_LOGGED(kDubBadArgument);
    mp_db->ReleaseAllClipInfo();
    char name[6] = {};
    std::memcpy(name, clip, std::strlen(clip) < 5 ? std::strlen(clip) : 5);
    UInt32 rc = DUB_LOGGED(mp_db->LoadClipInfo(0, name));
    if (rc != 0) return rc;
    // Nothing has been copied, so the answer is an empty copy. m_breakPointValid stays 0, since
    // there is no clip to shorten.
    if (copied == 0) {
        *count = 0;
        *padding = 0;
        return 0;
    }
    const UInt32 unit = m_streamUnit;
    // Keeps the subtraction of one unit below from going under the start of the range.
    if (total < unit) return DUB_LOGGED(kBreakTooEarly);
    hdAvcIfo_Clpi& clpi = *mp_db->GetClipInfo(0);
    UInt32 e1 = 0, e2 = 0, e3 = 0;
    if ((rc = DUB_LOGGED(clpi.SearchEntryBySpn(start, &e1))) != 0 ||
        (rc = DUB_LOGGED(clpi.SearchEntryBySpn(start + copied, &e2))) != 0 ||
        (rc = DUB_LOGGED(clpi.SearchEntryBySpn(start + total - unit, &e3))) != 0)
        return rc;
    const UInt32 margin = hdAvcIfo_Param::GetDubMargin();
    // The break must leave at least a margin of entry points before the end, and the range must be
    // longer than two margins. Otherwise the break is refused with kBreakTooEarly.
    if (!(e2 + margin < e3 && e1 + 2 * margin < e3)) return DUB_LOGGED(kBreakTooEarly);
    // The next entry point after the current position, but at least a margin after the first one.
    // With a margin of 3 and e1 = 10, a copy that is at entry 11 breaks at 13, and one at entry 20
    // breaks at 21.
    const UInt32 cut = e2 < e1 + margin ? e1 + margin : e2 + 1;
    EntryPointInfo at{}, first{};
    if ((rc = DUB_LOGGED(clpi.GetEntryPointInfo(cut, &at))) != 0 ||
        (rc = DUB_LOGGED(clpi.GetEntryPointInfo(e1, &first))) != 0)
        return rc;
    // Example with a unit of 512: an entry point at packet 10000 needs 240 packets of padding to
    // reach 10240. With start at 1024 the new count is 9216.
    const UInt32 pad = at.spn % unit != 0 ? unit - at.spn % unit : 0;
    *count = at.spn + pad - start;
    *padding = pad;
    // Number of entry points that the shortened clip holds. From e1 = 10 to cut = 21 it is 11, or
    // 10 when the first entry point lies before the start and so is not part of the copy.
    const UInt32 lastEp = cut - e1 - (first.spn < start ? 1 : 0);
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    dbg.PutStrLn("hdAvcIfo_Dubbing::GetDubbingBreakPoint");
    dbg.PutStr(" + last EPIndex   : ");
    dbg.PutDecLn(lastEp);
    dbg.PutStr(" + CopyBreakCount : ");
    dbg.PutDecLn(*count);
    Backup& backup = *mp_common->mp_backup;
    backup.SetFile(mp_dstFile.get());
    // The journal gets the break point under the destination's file and is switched back before
    // the result is tested, so an error cannot leave it on the wrong file. The members are set
    // only after the journal accepted it.
    rc = DUB_LOGGED(backup.GetDubbingBreakPoint(lastEp, *count));
    backup.SetFile(mp_common->mp_file);
    if (rc != 0) return rc;
    m_lastEpIndex = lastEp;
    m_copyBreakCount = *count;
    m_breakPointValid = 1;
    return 0;
}

namespace {

// Play time (45 kHz) from mark `m` to the end of the playlist: the mark's own item from the
// mark, every whole item after it with its still time (still mode 1 seconds, mode 2 3 s).
UInt64 dub_time_from_mark(hdAvcIfo_Mpls& pl, UInt32 item, UInt32 time) {
    // Example: an item from 0 to 90000 with the mark at 45000, then an item of 90000 ticks with 2
    // seconds of still time. The sum is 45000 + 90000 + 90000 = 225000 ticks, or 5 seconds. An
    // item that cannot be read ends the sum with what was added so far.
    UInt64 total = 0;
    for (UInt32 i = item; i < pl.GetPlayItemCount(); ++i) {
        PlayItemDesc desc{};
        if (pl.GetPlayItemGI(i, &desc) != 0) break;
        if (i == item && time > desc.inTime) {
            total += desc.outTime > time ? desc.outTime - time : 0;
            continue;
        }
        total += desc.outTime - desc.inTime;
        if (desc.stillMode == 1) total += UInt64{desc.stillTime} * 45000;
        if (desc.stillMode == 2) total += 135000;
    }
    return total;
}
}  // namespace

UInt32 hdAvcIfo_Dubbing::GetUpdateDubbingEndInfo(const char* playList, const char* clip, UInt32* title, UInt32* marks,
                                                 UInt64* playListTime, UInt64* lastChapterTime) {
    if (m_state != kBuilding) return DUB_LOGGED(kDubWrongState);
    if (playList == nullptr || clip == nullptr || title == nullptr || marks == nullptr || playListTime == nullptr ||
        lastChapterTime == nullptr)
        return DUB_LOGGED(kDubBadArgument);
    *title = 0;
    *marks = 0;
    *playListTime = 0;
    *lastChapterTime = 0;
    // The helper may return at many places, so the destination's objects are released here for
    // each of them. The next user has to load the index again, as ExecBuildAvchd does through
    // PrepareMerge.
    UInt32 rc = RepairDubbingEnd(playList, clip, title, marks, playListTime, lastChapterTime);
    mp_dubDb->DeleteDummyIndex();
    mp_dubDb->ReleaseDummyPlayList(0);
    mp_dubDb->ReleaseDummyClipInfo();
    return rc;
}

// Makes the destination's database fit the streams that were really copied, with `clip` as the
// last one. The clip information and the playlist are shortened in memory first, then the index
// summaries are renewed, and at the end the files are written.
UInt32 hdAvcIfo_Dubbing::RepairDubbingEnd(const char* playList, const char* clip, UInt32* title, UInt32* marks,
                                          UInt64* playListTime, UInt64* lastChapterTime) {
    char plName[6] = {}, clipName[6] = {};
    std::strncpy(plName, playList, 5);
    std::strncpy(clipName, clip, 5);
    UInt32 rc = 0;
    if (mp_dubDb->IsDummyIndex() == 0 && (rc = DUB_LOGGED(mp_dubDb->LoadDummyIndex())) != 0) return rc;
    hdAvcIfo_Index& index = *mp_dubDb->GetDummyIndex();
    hdAvcIfo_IndexExtData& ext = *index.GetExtData();
    hdAvcIfo_TableOfPLs& table = *ext.GetTable();
    UInt16 position = 0xffff;
    // Two different numbers come from this search: `title` is the place among the type 1 titles,
    // counted from 0, and `position` is the index in the whole table, which the summary calls
    // below need.
    for (UInt32 i = 0; i < table.CountType1() && position == 0xffff; ++i) {
        char name[6] = {};
        UInt8 type = 0;
        if (table.GetTitleEntry(table.IndexOfType1(i), name, &type) == 0 && std::strncmp(name, plName, 5) == 0) {
            position = table.IndexOfType1(i);
            *title = i;
        }
    }
    if (position == 0xffff) return DUB_LOGGED(kDubInconsistent);
    mp_dubDb->ReleaseDummyPlayList(0);
    mp_dubDb->ReleaseDummyClipInfo();
    if ((rc = DUB_LOGGED(mp_dubDb->LoadDummyPlayList(0, plName))) != 0) return rc;
    hdAvcIfo_Mpls& pl = *mp_dubDb->GetDummyPlayList(0);
    UInt32 p = 0;
    // Play item p is the one that uses the last clip copied. The items behind it have no stream on
    // the medium and are deleted further down.
    for (; p < pl.GetPlayItemCount(); ++p) {
        char name[6] = {};
        if (pl.GetClipName(p, name) == 0 && std::strncmp(name, clipName, 5) == 0) break;
    }
    if (p == pl.GetPlayItemCount()) return DUB_LOGGED(kDubInconsistent);
    if ((rc = DUB_LOGGED(mp_dubDb->LoadDummyClipInfo(clipName))) != 0) return rc;
    hdAvcIfo_Clpi& clpi = *mp_dubDb->GetDummyClipInfo();
    const UInt32 packets = clpi.GetNumberOfSourcePackets();
    hdAvcIfo_File& file = *mp_dstFile;
    char stream[16] = {};
    std::memcpy(stream, clipName, 5);
    file.AppendStreamExt(stream);
    UInt64 length = 0;
    if ((rc = DUB_LOGGED(file.ChdirWithChk(file.GetStreamPath()))) != 0 ||
        (rc = DUB_LOGGED(file.GetFileLength(stream, &length))) != 0)
        return rc;
    UInt32 in = 0, endTime = 0;
    if ((rc = DUB_LOGGED(pl.GetPlayItemTimes(p, &in, &endTime))) != 0) return rc;
    // The file length decides whether the copy is complete: a stream shorter than the clip
    // information's packet count was broken off.
    const bool cut = length < UInt64{packets} * kDubPacket;
    if (cut) {
        // The copy stopped inside the clip: it ends at the break point's last whole entry point.
        if (m_breakPointValid == 0 || m_lastEpIndex == 0) return DUB_LOGGED(kDubInconsistent);
        // m_lastEpIndex is a count, so the last entry point kept has the index one below it: with
        // 11 entry points it is number 10. Its exact time, read through the stream, becomes the
        // new end of the clip and of the play item.
        EntryPointInfo last{};
        if ((rc = DUB_LOGGED(clpi.GetEntryPointInfo(m_lastEpIndex - 1, &last))) != 0) return rc;
        if ((rc = DUB_LOGGED(mp_tools->GetFullBitPtsEpStart(&file, stream, last.spn, &endTime, nullptr))) != 0)
            return rc;
        // The clip is shortened only when the break point lies inside it. Setting the status to
        // updated is what makes the clip's index record get renewed below.
        if (m_copyBreakCount < packets) {
            if ((rc = DUB_LOGGED(clpi.TruncateAtEntry(m_lastEpIndex, endTime))) != 0) return rc;
            clpi.SetNumberOfSourcePackets(m_copyBreakCount);
            clpi.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
        }
    }
    // The chapter the end falls in; one beginning right at the end would be empty.
    Int32 chapterMark = -1;
    // Relies on the marks being in playing order: it stops at the first mark after the end and
    // remembers the last chapter mark (type 1) before that.
    for (UInt32 m = 0; m < pl.GetMarkCount(); ++m) {
        PlayListMarkDesc mark{};
        if ((rc = DUB_LOGGED(pl.GetPlayListMark(m, &mark))) != 0) return rc;
        if (dub_before(p, endTime, mark.playItem, mark.timeStamp)) break;
        if (mark.markType == 1) chapterMark = static_cast<Int32>(m);
    }
    if (chapterMark < 0) return DUB_LOGGED(kDubInconsistent);
    PlayListMarkDesc at{};
    if ((rc = DUB_LOGGED(pl.GetPlayListMark(static_cast<UInt32>(chapterMark), &at))) != 0) return rc;
    if (at.playItem == p && at.timeStamp == endTime && (rc = DUB_LOGGED(pl.DelPlayListMark(chapterMark))) != 0)
        return rc;
    // Deletes from the back, so the positions of the items still to be deleted do not shift.
    for (UInt32 k = pl.GetPlayItemCount(); k > p + 1; --k)
        if ((rc = DUB_LOGGED(pl.DelPlayItem(k - 1))) != 0) return rc;
    if (cut) {
        // Marks behind the new end are removed from the back as well; the first one that is not
        // behind it ends the loop, which again needs the marks in order. Then the item's OUT time
        // is set to the new end.
        for (UInt32 m = pl.GetMarkCount(); m > 0; --m) {
            PlayListMarkDesc mark{};
            if ((rc = DUB_LOGGED(pl.GetPlayListMark(m - 1, &mark))) != 0) return rc;
            if (!dub_before(p, endTime, mark.playItem, mark.timeStamp)) break;
            if ((rc = DUB_LOGGED(pl.DelPlayListMark(m - 1))) != 0) return rc;
        }
        if ((rc = DUB_LOGGED(pl.SetOutTime(p, endTime))) != 0) return rc;
    }
    pl.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);

    *marks = pl.GetMarks()->GetEntryMarkCount();
    *playListTime = 2 * pl.GetTotalDuration();
    // Searches back for the last chapter mark, whose remaining play time is the length of the last
    // chapter. Times are given out doubled, from 45 kHz to 90 kHz ticks.
    for (UInt32 m = pl.GetMarkCount(); m > 0; --m) {
        PlayListMarkDesc mark{};
        if (pl.GetPlayListMark(m - 1, &mark) == 0 && mark.markType == 1) {
            *lastChapterTime = 2 * dub_time_from_mark(pl, mark.playItem, mark.timeStamp);
            break;
        }
    }

    // The repaired files go onto the destination with the index's summaries of them.
    const UInt64 duration = pl.GetTotalDuration();
    rc = DUB_LOGGED(ext.GetMakerPriv()->SetPlaylistSummary(position, pl.GetPlayItemCount(), *marks,
                                                           static_cast<UInt32>(duration), 0, pl.GetFileLength(),
                                                           pl.GetExtData()->GetMakerPriv()->GetHighlight()));
    // An unchanged clip keeps its record in the index. For a changed one, a position of -1 is
    // passed when no record with its name exists.
    if (rc == 0 && clpi.GetStatus()->IsUpdated()) {
        IndexClipRecord record{};
        rc = DUB_LOGGED(clpi.GetEpCount(&record.coarse, &record.fine));
        record.kind = clpi.GetApplicationType();
        record.fileSize = clpi.GetFileLength();
        std::memcpy(record.name, clipName, 5);
        const UInt16 entry = ext.GetMakerPriv()->FindClipEntry(clipName);
        if (rc == 0) rc = DUB_LOGGED(index.UpdateClipEntry(entry == 0xffff ? -1 : static_cast<Int32>(entry), &record));
    }
    index.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    // The index is written last, since it sums up the other two files. A failure before it leaves
    // the index on the medium as it was.
    if (rc == 0) rc = DUB_LOGGED(mp_dubDb->FlushDummyClipInfo());
    if (rc == 0) rc = DUB_LOGGED(mp_dubDb->FlushDummyPlayList());
    if (rc == 0) rc = DUB_LOGGED(mp_dubDb->FlushDummyIndex());
    return rc;
}

// ---- the building walk ----

UInt32 hdAvcIfo_Dubbing::GetStartSpn(UInt32 startEp, UInt8 stc, UInt32* spn) {
    *spn = 0;
    // The first entry point starts at packet 0, so that packets lying before it in the file are
    // kept with it.
    if (startEp == 0) return 0;
    hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(0);
    EntryPointInfo before{}, at{};
    UInt32 rc = DUB_LOGGED(clip.GetEntryPointInfo(startEp - 1, &before));
    if (rc == 0) rc = DUB_LOGGED(clip.GetEntryPointInfo(startEp, &at));
    if (rc != 0) return rc;
    // The entry point before this one belongs to another STC sequence, so this one is the first of
    // its own. The clip then starts at the sequence's first packet, which may lie before the entry
    // point.
    if (before.stcIndex != stc) {
        StcRecord record{};
        if ((rc = DUB_LOGGED(clip.GetStcInfo(stc, &record))) != 0) return rc;
        *spn = record.spnStcStart;
        return 0;
    }
    *spn = at.spn;
    return 0;
}

UInt32 hdAvcIfo_Dubbing::GetEndSpn(UInt32 endEp, UInt8 stc, UInt32* spn) {
    hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(0);
    UInt32 coarse = 0, fine = 0;
    clip.GetEpCount(&coarse, &fine);
    // The result is the first packet that is no longer part of the range. The last entry point
    // runs to the clip's end: with 10 fine entries, endEp = 9 gives the packet count.
    if (endEp + 1 >= fine) {
        *spn = clip.GetNumberOfSourcePackets();
        return 0;
    }
    EntryPointInfo next{};
    UInt32 rc = DUB_LOGGED(clip.GetEntryPointInfo(endEp + 1, &next));
    if (rc != 0) return rc;
    if (next.stcIndex == stc) {
        *spn = next.spn;
        return 0;
    }
    // The next entry point already belongs to the following STC sequence. The range ends where
    // that sequence begins and so contains packets of one sequence only.
    StcRecord record{};
    if ((rc = DUB_LOGGED(clip.GetStcInfo(stc + 1u, &record))) != 0) return rc;
    *spn = record.spnStcStart;
    return 0;
}

UInt32 hdAvcIfo_Dubbing::GetEndEpIndex(UInt8 stc, UInt32 outTime, UInt32* ep) {
    hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(0);
    UInt32 rc = DUB_LOGGED(clip.SearchEntryByStcTime(stc, outTime, ep));
    if (rc != 0) return rc;
    EntryPointInfo at{};
    if ((rc = DUB_LOGGED(clip.GetEntryPointInfo(*ep, &at))) != 0) return rc;
    // An OUT time on the entry point's own picture ends there; one after it takes the GOP.
    if ((outTime & ~0xffu) == at.pts) return 0;
    UInt8 inside = 0;
    if ((rc = DUB_LOGGED(clip.IsTimeInsideStc(stc, outTime, &inside))) != 0) return rc;
    // Example: entry 7 has the time 0x12300. An OUT time of 0x12345 masks to the same value and
    // keeps 7, so GetEndSpn ends the range at entry 8. An OUT time of 0x12400 that is inside the
    // sequence gives 8, and the range ends at entry 9.
    if (inside != 0) *ep += 1;
    return 0;
}

// Turns a time range of a loaded source clip (slot 0) into entry points and packets. The plan and
// the build both use it, which keeps the estimated and the copied stream lengths alike. The output
// is written only after each step succeeded.
UInt32 hdAvcIfo_Dubbing::GetClipRange(UInt8 stc, UInt32 inTime, UInt32 outTime, ClipRange* range) {
    hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(0);
    ClipRange r;
    UInt32 rc = 0;
    if ((rc = DUB_LOGGED(clip.SearchEntryByStcTime(stc, inTime, &r.startEp))) != 0 ||
        (rc = GetEndEpIndex(stc, outTime, &r.endEp)) != 0 || (rc = GetStartSpn(r.startEp, stc, &r.startSpn)) != 0 ||
        (rc = GetEndSpn(r.endEp, stc, &r.endSpn)) != 0)
        return rc;
    const UInt32 unit = m_streamUnit;
    // Start down, end up, both to the stream unit. With a unit of 512, packets 1300 to 5000 become
    // 1024 to 5120, or the clip's packet count if that is less. endSpn keeps its unrounded value,
    // as the difference between the two is the padding at the end.
    r.startSpn = r.startSpn / unit * unit;
    r.alignedEnd = std::min((r.endSpn + unit - 1) / unit * unit, clip.GetNumberOfSourcePackets());
    *range = r;
    return 0;
}

// Opens a playlist under a free number in slot 0. The totals of entry points and clip file sizes
// start again, because CopyChapterPlayItems holds them against the limits for each playlist.
UInt32 hdAvcIfo_Dubbing::CreateDestinationPlayList() {
    hdAvcIfo_IndexExtData& ext = *mp_dubDb->GetDummyIndex()->GetExtData();
    char name[6] = {};
    UInt32 rc = DUB_LOGGED(ext.GetFreeNumber(name, 1));
    if (rc == 0) rc = DUB_LOGGED(mp_dubDb->CreateDummyPlayList(0, name, nullptr));
    m_totalEPcoarse = m_totalEPfine = m_totalClipFileSize = 0;
    return rc;
}

UInt32 hdAvcIfo_Dubbing::RegisterTitle(UInt16 sourceTitle) {
    hdAvcIfo_Mpls& pl = *mp_dubDb->GetDummyPlayList(0);
    // An empty playlist gets no title; this also happens when a run failed before its first play
    // item was complete.
    if (pl.GetPlayItemCount() == 0 || pl.GetMarks()->GetEntryMarkCount() == 0) return 0;
    hdAvcIfo_Index& index = *mp_dubDb->GetDummyIndex();
    hdAvcIfo_IndexExtData& ext = *index.GetExtData();
    IndexVideoAttr attr{};
    UInt32 rc = DUB_LOGGED(mp_db->GetIndex()->GetExtData()->GetMakerPriv()->GetVideoAttr(sourceTitle, &attr));
    if (rc != 0) return rc;
    TitleRecord record{};
    std::memcpy(record.name, pl.GetName(), 5);
    record.type = 1;
    UInt32 title = 0;
    // The title has to be added first: the summary and the video attribute are stored under the
    // position it returns. The attribute is that of the source title, which is what PrepareMerge
    // compares on a later session.
    if ((rc = DUB_LOGGED(ext.AddTitlePlayList(&title, &record))) != 0) return rc;
    const UInt64 duration = pl.GetTotalDuration();
    hdAvcIfo_IndexMakerPriv& priv = *ext.GetMakerPriv();
    rc = DUB_LOGGED(priv.SetPlaylistSummary(title, pl.GetPlayItemCount(), pl.GetMarks()->GetEntryMarkCount(),
                                            static_cast<UInt32>(duration), static_cast<UInt32>(duration >> 32),
                                            pl.GetFileLength(), pl.GetExtData()->GetMakerPriv()->GetHighlight()));
    if (rc == 0) rc = DUB_LOGGED(priv.SetVideoAttr(title, &attr));
    // The destination holds contents of the title's frame rate now: 50 Hz contents replace
    // the 60 Hz flag and the other way round, 24p contents add theirs; each keeps the others.
    UInt8 is60 = 0, is50 = 0, is24 = 0;
    hdAvcIfo_UIAppInfo& app = *ext.GetUIAppInfo();
    if (rc == 0) rc = DUB_LOGGED(app.GetFlags(&is60, &is50, &is24));
    if (attr.frameRate == 3 || attr.frameRate == 6) {
        is60 = 0;
        is50 = 1;
    } else if (attr.frameRate == 4 || attr.frameRate == 7) {
        is60 = 1;
        is50 = 0;
    } else if (attr.frameRate == 1 || attr.frameRate == 2) {
        is24 = 1;
    }
    if (rc == 0) rc = DUB_LOGGED(app.SetFlags(is60, is50, is24));
    index.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return rc;
}

UInt32 hdAvcIfo_Dubbing::FillChapterList(UInt32 firstEntry, UInt32 count, AvchdDubChapterList* list) {
    if (list == nullptr || count == 0 || mp_dubDb->IsDummyPlayList(0) == 0) return 0;
    hdAvcIfo_IndexExtData& ext = *mp_dubDb->GetDummyIndex()->GetExtData();
    hdAvcIfo_TableOfPLs& table = *ext.GetTable();
    if (table.CountType1() == 0) return DUB_LOGGED(0xa051001f);
    // The playlist in slot 0 belongs to the last type 1 title, either just registered or merged
    // into. The comparison of names below makes sure of it before the caller's list is changed.
    const UInt32 title = table.CountType1() - 1;
    const UInt16 position = table.IndexOfType1(title);
    UInt32 items = 0, chapters = 0, size = 0, highlight = 0;
    UInt64 duration = 0;
    UInt32 rc = DUB_LOGGED(ext.GetMakerPriv()->GetEntryInfo(position, &items, &chapters, &duration, &size, &highlight));
    if (rc != 0) return rc;
    if (chapters < count) return DUB_LOGGED(kDubBadArgument);
    hdAvcIfo_Mpls& pl = *mp_dubDb->GetDummyPlayList(0);
    char name[6] = {};
    UInt8 type = 0;
    if ((rc = DUB_LOGGED(table.GetTitleEntry(position, name, &type))) != 0) return rc;
    if (strncasecmp(name, pl.GetName(), 5) != 0) return DUB_LOGGED(kDubInconsistent);
    const UInt32 marks = pl.GetMarks()->GetEntryMarkCount();
    UInt32 firstIn = 0, firstOut = 0;
    if (pl.GetPlayItemCount() == 0 || (rc = DUB_LOGGED(pl.GetPlayItemTimes(0, &firstIn, &firstOut))) != 0)
        return rc != 0 ? rc : DUB_LOGGED(kDubInconsistent);
    // Play time of the whole playlist, from which the starting points of the chapters are derived.
    const UInt64 whole = dub_time_from_mark(pl, 0, firstIn);
    // Play time from entry mark j to the end of the playlist.
    auto rest = [&pl, marks](UInt32 j, UInt64* time) {
        if (j >= marks) {
            *time = 0;
            return UInt32{0};
        }
        UInt32 item = 0, at = 0;
        const UInt32 r = pl.GetEntryMarkPosition(j, &item, &at);
        *time = r == 0 ? dub_time_from_mark(pl, item, at) : 0;
        return r;
    };
    for (UInt32 k = 0; k < count; ++k) {
        // The chapters placed by this build are the last ones of the playlist. After a merge to 8
        // chapters with 3 new ones, j runs from 5 to 7.
        const UInt32 j = chapters - count + k;
        UInt64 from = 0, to = 0;
        if ((rc = DUB_LOGGED(rest(j, &from))) != 0 || (rc = DUB_LOGGED(rest(j + 1, &to))) != 0) return rc;
        AvchdDubChapterEntry entry{};
        if (list->Get(firstEntry + k, &entry) == 0) return DUB_LOGGED(kDubInconsistent);
        // Title and mark are counted from 0. Both times are doubled to 90 kHz: with 900000 ticks
        // in all, 600000 left from this mark and 450000 from the next, the chapter lasts 300000
        // and begins 600000 after the playlist's start.
        entry.dstPlayList = title;
        entry.dstMark = j;
        entry.dstDuration = 2 * (from - to);
        entry.dstMplsDuration = 2 * (whole - from);
        if (list->Set(firstEntry + k, &entry) == 0) return DUB_LOGGED(kDubInconsistent);
    }
    return 0;
}

// Finishes one built playlist: merged into the destination's last title when that is possible,
// otherwise registered as a new title. The index must know the title before FillChapterList runs,
// since that reads its chapter count from the index. After an error the playlist is released
// without being written.
UInt32 hdAvcIfo_Dubbing::ClosePlayListBuilt(UInt16 sourceTitle, bool merge, AvchdDubFileList* fileList,
                                            UInt32 firstContent, UInt32 contents) {
    UInt32 rc = merge && mp_dubDb->GetDummyPlayList(0)->GetPlayItemCount() != 0 ? MergePlayLists(sourceTitle)
                                                                                   : kMergeRefused;
    if (rc == 0) {
        // The merged playlist's number for the streams this build listed (only the build's
        // first playlist merges, so every entry so far is one of its streams).
        rc = UpdateMergedTitle();
        const UInt32 number = static_cast<UInt32>(
            std::strtoul(std::string(mp_dubDb->GetDummyPlayList(0)->GetName(), 5).c_str(), nullptr, 10));
        if (rc == 0 && SetFileListPlayListNo(fileList, number) == 0) rc = DUB_LOGGED(kDubInconsistent);
    } else if (rc == kMergeRefused) {
        rc = RegisterTitle(sourceTitle);
    }
    // The chapters of the title as the caller's list names them.
    if (rc == 0) rc = FillChapterList(firstContent, contents, mp_chapterList);
    // The object in slot 0 is fetched here and not at the top of the method, since a merge
    // replaces it and a reference taken earlier would point at the released one.
    hdAvcIfo_Mpls& pl = *mp_dubDb->GetDummyPlayList(0);
    pl.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    if (rc == 0) rc = DUB_LOGGED(mp_dubDb->FlushDummyPlayList());
    mp_dubDb->ReleaseDummyPlayList(0);
    return rc;
}

UInt32 hdAvcIfo_Dubbing::CopyMarksToMpls(UInt32 sourcePi, UInt32 start, UInt32 end, UInt32 destinationPi) {
    hdAvcIfo_Mpls& src = *mp_db->GetPlayList(0);
    hdAvcIfo_Mpls& dst = *mp_dubDb->GetDummyPlayList(0);
    for (UInt32 m = 0; m < src.GetMarkCount(); ++m) {
        PlayListMarkDesc mark{};
        UInt32 rc = DUB_LOGGED(src.GetPlayListMark(m, &mark));
        if (rc != 0) return rc;
        // The range includes its start and excludes its end: a mark right at the end begins the
        // next part and is copied with that one. CountMarksInRange counts by the same rule for the
        // plan.
        if (mark.playItem != sourcePi || mark.timeStamp < start || mark.timeStamp >= end) continue;
        // 999 marks are the most a playlist gets; chapter marks (type 1) have the configured
        // maximum as well. The stop bit goes into m_stopFactor, where the reason for the end of
        // the build is gathered.
        if (dst.GetMarkCount() > 998 ||
            (mark.markType == 1 && dst.GetMarks()->GetEntryMarkCount() >= hdAvcIfo_Param::GetMaxClipNum())) {
            m_stopFactor |= 0x2000000;
            return DUB_LOGGED(kDiscLimit);
        }
        mark.playItem = destinationPi;
        UInt32 at = 0;
        if ((rc = DUB_LOGGED(dst.AddPlayListMark(&at, &mark))) != 0) return rc;
    }
    return 0;
}

// Copies the play items from the start to the end position, with the first and the last one
// trimmed to them, and gives each a new clip number. The clips themselves follow in
// CopyChapterPlayItems, which pairs the source items from firstSource on with the added ones in
// order.
UInt32 hdAvcIfo_Dubbing::CopyPlayItemsToMpls(UInt32 startPi, UInt32 startTime, UInt32 endPi, UInt32 endTime,
                                             UInt32* firstSource, UInt32* added) {
    hdAvcIfo_Mpls& src = *mp_db->GetPlayList(0);
    hdAvcIfo_Mpls& dst = *mp_dubDb->GetDummyPlayList(0);
    hdAvcIfo_IndexExtData& ext = *mp_dubDb->GetDummyIndex()->GetExtData();
    *added = 0;
    *firstSource = startPi;
    UInt32 time = startTime;
    for (UInt32 p = startPi; p <= endPi && p < src.GetPlayItemCount(); ++p) {
        if (m_cancel != 0) return kCancelled;
        PlayItemDesc desc{};
        PlayItemDescExt more{};
        UInt32 rc = DUB_LOGGED(src.GetPlayItemGI(p, &desc, &more));
        if (rc != 0) return rc;
        const UInt32 in = p == startPi ? time : desc.inTime;
        const UInt32 out = p == endPi ? endTime : desc.outTime;
        // An item of which nothing is left is passed over. If the range begins at the OUT time of
        // item 2, nothing of it is copied and firstSource moves to 3, so that the pairing with the
        // new items still holds.
        if (in >= out) {
            if (*added == 0) *firstSource = p + 1;
            continue;
        }
        // The playlist's play items and the disc's clips within their limits.
        hdAvcIfo_IndexMakerPriv& clips = *ext.GetMakerPriv();
        if (dst.GetPlayItemCount() > 998 || clips.GetClipCount() + clips.GetInvalidClipCount() > 3998) {
            m_stopFactor |= 0x2000000;
            return DUB_LOGGED(kDiscLimit);
        }
        char clip[6] = {};
        if ((rc = DUB_LOGGED(ext.GetMakerPriv()->GetFreeClipNumber(clip, 0))) != 0) return rc;
        PlayItemDesc item = desc;
        std::memcpy(item.clipName, clip, 5);
        item.inTime = in;
        item.outTime = out;
        item.refToStcId = 0;  // the destination clip holds one STC sequence
        // The first item of the run does not continue what stands before it in the new playlist,
        // so its connection condition is set to 1; the later ones keep the source's.
        if (*added == 0) item.connectionCondition = 1;
        UInt32 at = 0;
        if ((rc = DUB_LOGGED(dst.AddPlayItemGI(&at, &item, &more))) != 0) return rc;
        UInt32 counts[4] = {};
        if (src.GetStreamCounts(p, &counts[0], &counts[1], &counts[2], &counts[3]) != 0)
            return DUB_LOGGED(kDubInconsistent);
        for (UInt32 kind = 1; kind <= 4; ++kind)
            for (UInt32 k = 0; k < counts[kind - 1]; ++k) {
                StreamInfo stream{};
                if ((rc = DUB_LOGGED(src.GetSTNEntry(p, kind, k, &stream))) != 0 ||
                    (rc = DUB_LOGGED(dst.AddSTNEntry(at, &stream))) != 0)
                    return rc;
            }
        if ((rc = CopyMarksToMpls(p, in, out, at)) != 0) return rc;
        // The clip's number is taken now; its entry is filled when the clip is made.
        IndexClipRecord record{};
        std::memcpy(record.name, clip, 5);
        if ((rc = DUB_LOGGED(mp_dubDb->GetDummyIndex()->UpdateClipEntry(-1, &record))) != 0) return rc;
        ++*added;
    }
    dst.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return 0;
}

// Returns 1 for success and 0 for failure, unlike the result codes elsewhere. Without a list the
// entry is kept in m_singleEntry, where a further one replaces it, and GetStreamCopyEntry then
// returns that entry for each index.
UInt32 hdAvcIfo_Dubbing::AddStreamCopyEntry(AvchdDubFileList* fileList, UInt32 startSpn, UInt32 copyCount,
                                            UInt16 orgFileNo, UInt16 newFileNo, UInt16 topPaddingCount,
                                            UInt16 lastPaddingCount, UInt32 playListNo) {
    const AvchdDubFileEntry entry{startSpn, copyCount, orgFileNo, newFileNo, topPaddingCount, lastPaddingCount,
                                  playListNo};
    if (fileList == nullptr) {
        m_singleEntry = entry;
        return 1;
    }
    return fileList->Add(&entry) != 0 ? 1 : 0;
}

bool hdAvcIfo_Dubbing::GetStreamCopyEntry(const AvchdDubFileList* fileList, UInt32 n, AvchdDubFileEntry* entry) const {
    if (fileList == nullptr) {
        *entry = m_singleEntry;
        return true;
    }
    return fileList->Get(n, entry) != 0;
}

// This and the six getters after it read one field of an entry through GetStreamCopyEntry. An
// entry that cannot be read gives a value with all bits set, 0xffffffff or 0xffff by the field's
// width.
UInt32 hdAvcIfo_Dubbing::GetStartSpnOfEntry(const AvchdDubFileList* fileList, UInt32 n) const {
    AvchdDubFileEntry e{};
    return GetStreamCopyEntry(fileList, n, &e) ? e.startSpn : 0xffffffffu;
}

UInt32 hdAvcIfo_Dubbing::GetCopyCount(const AvchdDubFileList* fileList, UInt32 n) const {
    AvchdDubFileEntry e{};
    return GetStreamCopyEntry(fileList, n, &e) ? e.copyCount : 0xffffffffu;
}

UInt16 hdAvcIfo_Dubbing::GetOrgFileNo(const AvchdDubFileList* fileList, UInt32 n) const {
    AvchdDubFileEntry e{};
    return GetStreamCopyEntry(fileList, n, &e) ? e.orgFileNo : 0xffff;
}

UInt16 hdAvcIfo_Dubbing::GetNewFileNo(const AvchdDubFileList* fileList, UInt32 n) const {
    AvchdDubFileEntry e{};
    return GetStreamCopyEntry(fileList, n, &e) ? e.dstFileNo : 0xffff;
}

UInt16 hdAvcIfo_Dubbing::GetTopPaddingCount(const AvchdDubFileList* fileList, UInt32 n) const {
    AvchdDubFileEntry e{};
    return GetStreamCopyEntry(fileList, n, &e) ? e.topPaddingCount : 0xffff;
}

UInt16 hdAvcIfo_Dubbing::GetLastPaddingCount(const AvchdDubFileList* fileList, UInt32 n) const {
    AvchdDubFileEntry e{};
    return GetStreamCopyEntry(fileList, n, &e) ? e.lastPaddingCount : 0xffff;
}

UInt32 hdAvcIfo_Dubbing::GetFilePlayListNo(const AvchdDubFileList* fileList, UInt32 n) const {
    AvchdDubFileEntry e{};
    return GetStreamCopyEntry(fileList, n, &e) ? e.mplsFileName : 0xffffffffu;
}

// Needed after a merge: the entries were listed under the new playlist's number, which no longer
// exists once its contents are in the older one. Returns 1, or 0 at the first entry that cannot be
// read or written.
UInt32 hdAvcIfo_Dubbing::SetFileListPlayListNo(AvchdDubFileList* fileList, UInt32 number) {
    if (fileList == nullptr) {
        m_singleEntry.mplsFileName = number;
        return 1;
    }
    for (UInt32 i = 0; i < fileList->GetEntryCount(); ++i) {
        AvchdDubFileEntry entry{};
        if (fileList->Get(i, &entry) == 0) return 0;
        entry.mplsFileName = number;
        if (fileList->Set(i, &entry) == 0) return 0;
    }
    return 1;
}

// Fills in the clip record that CopyPlayItemsToMpls entered with nothing but a name. A missing
// record means that the order of the calls was broken, and it is reported instead of being added.
UInt32 hdAvcIfo_Dubbing::RegisterDummyClipInfo() {
    if (mp_dubDb == nullptr || mp_dubDb->IsDummyClipInfo() == 0 || mp_dubDb->IsDummyIndex() == 0)
        return DUB_LOGGED(kDubWrongState);
    hdAvcIfo_Clpi& clip = *mp_dubDb->GetDummyClipInfo();
    IndexClipRecord record{};
    clip.GetEpCount(&record.coarse, &record.fine);
    record.kind = clip.GetApplicationType();
    record.fileSize = clip.GetFileLength();
    std::memcpy(record.name, clip.GetName(), 5);
    hdAvcIfo_Index& index = *mp_dubDb->GetDummyIndex();
    const UInt16 at = index.GetExtData()->GetMakerPriv()->FindClipEntry(record.name);
    if (at == 0xffff) return DUB_LOGGED(kDubInconsistent);
    return DUB_LOGGED(index.UpdateClipEntry(at, &record));
}

// Fills the new destination clip from a part of the source clip. Packet numbers are made relative
// to startSpn, and the new clip holds one STC sequence from inTime to outTime. The caller passes
// the rounded end as endSpn, so the packet count includes the padding.
UInt32 hdAvcIfo_Dubbing::CopyClipInfo(hdAvcIfo_Clpi& source, const char* next, UInt32 startSpn, UInt32 startEp,
                                      UInt32 inTime, UInt32 endSpn, UInt32 endEp, UInt32 outTime,
                                      UInt8* frameRate) {
    hdAvcIfo_Clpi& clip = *mp_dubDb->GetDummyClipInfo();
    clip.SetApplicationType(source.GetApplicationType());
    clip.SetTsRecordingRate(source.GetTsRecordingRate());
    *frameRate = 4;
    UInt32 rc = 0, index = 0;
    // A clip that the next one follows on from names it, as the source clip did its own.
    if (source.IsCC5() != 0 && next != nullptr) rc = DUB_LOGGED(clip.SetCC5(next));
    for (UInt32 kind = 1; kind <= 4 && rc == 0; ++kind)
        for (UInt32 k = 0; rc == 0; ++k) {
            ProgramStream stream{};
            if (source.GetStream(kind, k, &stream) != 0) break;
            if (stream.codingType == 0x1b) *frameRate = stream.frameRate;
            rc = DUB_LOGGED(clip.AddStream(kind, &index, stream));
        }
    ProgramStreamExt video{};
    if (rc == 0 && source.GetExtData()->GetProgramInfoExt()->GetStreamAt(1, 0, &video) == 0)
        rc = DUB_LOGGED(clip.SetStreamCodingInfo(video));
    StcRecord stc{};
    if (rc == 0) rc = DUB_LOGGED(source.GetStcInfo(0, &stc));
    if (rc == 0) rc = DUB_LOGGED(clip.AddSTCInfo(&index, {stc.pcrPid, 0, inTime, outTime}));
    if (rc != 0) return rc;
    EntryPointInfo first{};
    if ((rc = DUB_LOGGED(source.GetEntryPointInfo(startEp, &first))) != 0) return rc;
    std::vector<EpEntryRecord> records;
    for (UInt32 e = startEp; e <= endEp; ++e) {
        if (m_cancel != 0) return kCancelled;
        EpEntryRecord record{};
        if ((rc = DUB_LOGGED(source.GetEntryRecord(e, &record))) != 0) return rc;
        records.push_back(record);
    }
    // The entry points follow on from the first one's place in the cut stream.
    clip.SetNumberOfSourcePackets(first.spn - startSpn);
    if (!records.empty() &&
        (rc = DUB_LOGGED(clip.AddEntryPoints(records.data(), static_cast<UInt32>(records.size())))) != 0)
        return rc;
    clip.SetNumberOfSourcePackets(endSpn - startSpn);
    // The maker data's product record and position block go along; a copy to the source clip's
    // end keeps its end record, which a seamless join reads.
    hdAvcIfo_ClpiMakerPriv* from = source.GetExtData()->GetMakerPriv();
    hdAvcIfo_ClpiMakerPriv* to = clip.GetExtData()->GetMakerPriv();
    if (from != nullptr && to != nullptr) {
        char product[16] = {};
        ClipGpsRecord gps{};
        ClipSeamlessRecord end{};
        // The three getters report differently: GetProductName gives 0 for success, while the
        // other two give a non-zero value when there is a record to copy.
        if (from->GetProductName(product) == 0) rc = DUB_LOGGED(to->SetProductName(product));
        if (rc == 0 && from->GetGpsInfo(&gps) != 0) rc = DUB_LOGGED(to->SetGpsInfo(&gps, 1));
        if (rc == 0 && endSpn == source.GetNumberOfSourcePackets() && from->GetSeamless(&end) != 0)
            rc = DUB_LOGGED(to->SetSeamless(&end, 1));
        if (rc != 0) return rc;
    }
    clip.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return 0;
}

// Makes one destination clip for each play item added: its information file, its index record and
// its entry in the list of streams to copy. `done` counts the items completed, so that after an
// error the caller can remove just the ones without a clip.
UInt32 hdAvcIfo_Dubbing::CopyChapterPlayItems(UInt32 firstSourcePi, UInt32 firstDestinationPi, UInt32 count,
                                              UInt32* fileCount, AvchdDubFileList* fileList, UInt32* done) {
    hdAvcIfo_Mpls& src = *mp_db->GetPlayList(0);
    hdAvcIfo_Mpls& dst = *mp_dubDb->GetDummyPlayList(0);
    *done = 0;
    UInt32 s = firstSourcePi;
    for (UInt32 i = 0; i < count; ++i, ++s) {
        if (m_cancel != 0) return kCancelled;
        const UInt32 d = firstDestinationPi + i;
        PlayItemDesc source{}, item{};
        UInt32 rc = DUB_LOGGED(src.GetPlayItemGI(s, &source));
        if (rc == 0) rc = DUB_LOGGED(dst.GetPlayItemGI(d, &item));
        if (rc != 0) return rc;
        char srcName[6] = {}, dstName[6] = {};
        std::memcpy(srcName, source.clipName, 5);
        std::memcpy(dstName, item.clipName, 5);
        if ((rc = DUB_LOGGED(mp_db->SetClipInfo(0, srcName))) != 0) return rc;
        hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(0);
        ClipRange range;
        // The times are those of the destination item, already trimmed, while the STC number must
        // be the source's, because the clip read here is the source clip.
        if ((rc = GetClipRange(source.refToStcId, item.inTime, item.outTime, &range)) != 0) return rc;
        const UInt32 startEp = range.startEp, endEp = range.endEp, startSpn = range.startSpn;
        const UInt32 endSpn = range.endSpn, endAligned = range.alignedEnd;
        // The source clip's faces of the item's part go along (the plan counted them): the
        // destination clip is made with a face table of their form and number.
        hdAvcIfo_ClpiMakerPriv* faces = clip.GetExtData()->GetMakerPriv();
        FaceTableInfo faceTable{};
        UInt16 firstFace = hdAvcIfo_ClpiMakerPriv::kNoFace, endFace = hdAvcIfo_ClpiMakerPriv::kNoFace;
        UInt32 faceCount = 0;
        if (faces != nullptr &&
            ((rc = DUB_LOGGED(faces->GetFaceTableInfo(&faceTable))) != 0 ||
             (rc = DUB_LOGGED(faces->FindFaceEntry(source.refToStcId, item.inTime, &firstFace))) != 0 ||
             (rc = DUB_LOGGED(faces->FindFaceEntry(source.refToStcId, item.outTime, &endFace))) != 0))
            return rc;
        // Faces from firstFace up to but not including endFace belong to the part: 4 and 9 give 5
        // faces. When no face follows the end, the count runs to the end of the table: 12 faces
        // from 4 on give 8.
        if (firstFace != hdAvcIfo_ClpiMakerPriv::kNoFace)
            faceCount = (endFace == hdAvcIfo_ClpiMakerPriv::kNoFace ? faceTable.numOfFaces : endFace) - firstFace;
        ClpiParam param = hdAvcIfo_Clpi::RecordingParam(m_secondaryDevice);
        if (faceCount != 0) {
            // The face count and the 16 flag bytes go into the creation parameters, since the clip
            // is made with its face table and the entries are filled in later.
            std::memcpy(param.makerPrivate, &faceCount, 4);
            std::memcpy(param.makerPrivate + 4, faceTable.flags, 16);
        }
        if ((rc = DUB_LOGGED(mp_dubDb->CreateDummyClipInfo(dstName, &param))) != 0) return rc;
        char next[6] = {};
        const bool hasNext = d + 1 < dst.GetPlayItemCount() && dst.GetClipName(d + 1, next) == 0;
        UInt8 frameRate = 4;
        rc = CopyClipInfo(clip, hasNext ? next : nullptr, startSpn, startEp, item.inTime, endAligned, endEp,
                          item.outTime, &frameRate);
        EntryPointInfo first{};
        if (rc == 0) rc = DUB_LOGGED(mp_dubDb->GetDummyClipInfo()->GetEntryPointInfo(0, &first));
        // Only the playlist's very first item can be moved, and only when its IN time lies more
        // than 100 ticks before the first entry point; that also gives dub_seamless_shift the gap
        // it needs.
        if (rc == 0 && d == 0 && source.connectionCondition == 6 && item.inTime + 100 < first.pts) {
            // The first item of a seamless source begins at the first frame boundary, counted from
            // its IN time, after its first entry point less 100 ticks.
            const UInt32 shift = dub_seamless_shift(first.pts - item.inTime, frameRate);
            PlayItemDescExt more{};
            rc = DUB_LOGGED(dst.GetPlayItemGI(d, &item, &more));
            item.inTime += shift;
            if (rc == 0) rc = DUB_LOGGED(dst.SetPlayItemGI(d, &item, &more));
            // The clip's STC start has to follow the moved IN time, or the play item and the clip
            // would disagree about where the sequence begins.
            if (rc == 0) rc = DUB_LOGGED(mp_dubDb->GetDummyClipInfo()->SetStcStartTime(item.inTime, 0));
        }
        hdAvcIfo_ClpiMakerPriv* madeFaces = mp_dubDb->GetDummyClipInfo()->GetExtData()->GetMakerPriv();
        for (UInt32 j = 0; rc == 0 && j < faceCount && madeFaces != nullptr; ++j) {
            FaceEntryBasic basic{};
            FaceEntryOptional optional{};
            rc = DUB_LOGGED(faces->GetFaceEntries(firstFace + j, 1, &basic, &optional));
            basic.stcid = 0;  // the destination clip holds one STC sequence
            if (rc == 0)
                rc = DUB_LOGGED(madeFaces->AddFaceEntries(1, faceTable.timescale, faceTable.engineInfo, &basic, &optional));
        }
        if (rc == 0) {
            // The playlist's clips within the disc's limits.
            hdAvcIfo_Clpi& made = *mp_dubDb->GetDummyClipInfo();
            UInt32 coarse = 0, fine = 0;
            made.GetEpCount(&coarse, &fine);
            // The limits are tested with this clip included, and the totals are raised only when
            // it fits, so a clip that is turned away leaves them unchanged.
            if (*fileCount > 3998 || m_totalEPcoarse + coarse > 24576 || m_totalEPfine + fine > 180000 ||
                m_totalClipFileSize + made.GetFileLength() > 0x200000) {
                m_stopFactor |= 0x2000000;
                rc = kDiscLimit;
            } else {
                m_totalEPcoarse += coarse;
                m_totalEPfine += fine;
                m_totalClipFileSize += made.GetFileLength();
            }
        }
        // The information file is written before the index record is filled in. The dummy clip is
        // then released in each case, as the next round creates its own.
        if (rc == 0) rc = DUB_LOGGED(mp_dubDb->FlushDummyClipInfo());
        if (rc == 0) rc = RegisterDummyClipInfo();
        mp_dubDb->ReleaseDummyClipInfo();
        if (rc != 0) return rc;
        // The entry carries the padding at both ends for CopyOneStream. first.spn counts from the
        // start of the new clip: 276 in the example of a start rounded from 1300 to 1024, used for
        // a non-continuing item only. A range that ends at 5000 and is rounded to 5120 has 120
        // packets at its end.
        const UInt32 copyCount = endAligned - startSpn;
        // A list too short for the build's streams is the caller's fault: the build stops
        // rather than leave a clip without its stream.
        if (AddStreamCopyEntry(fileList, startSpn, copyCount, static_cast<UInt16>(std::strtoul(srcName, nullptr, 10)),
                               static_cast<UInt16>(std::strtoul(dstName, nullptr, 10)),
                               static_cast<UInt16>(item.connectionCondition == 1 ? first.spn : 0),
                               static_cast<UInt16>(endAligned > endSpn ? endAligned - endSpn : 0),
                               static_cast<UInt32>(std::strtoul(std::string(dst.GetName(), 5).c_str(), nullptr, 10))) ==
            0)
            return DUB_LOGGED(kDubInconsistent);
        ++*fileCount;
        mp_dubDb->AddStreamFiles(UInt64{copyCount} * kDubPacket, 1);
        ++*done;
    }
    return 0;
}

// Builds a run of copyNum chapters, from entry mark startMark on, into the playlist in slot 0. It
// fixes the start and end positions, shortens the run at a play item that cannot be dubbed, adds
// the play items with their marks and then makes their clips.
UInt32 hdAvcIfo_Dubbing::CopyChaptersToMpls(UInt32 startMark, UInt32 copyNum, const DubbingPosition* resume,
                                            const DubbingPosition* interrupt, UInt32* fileCount,
                                            AvchdDubFileList* fileList, UInt32* copied) {
    hdAvcIfo_Mpls& src = *mp_db->GetPlayList(0);
    if (copied != nullptr) *copied = 0;
    UInt32 startPi = 0, startTime = 0, endPi = 0, endTime = 0;
    UInt32 rc = DUB_LOGGED(src.GetEntryMarkPosition(startMark, &startPi, &startTime));
    if (rc != 0) return rc;
    const bool resumed = resume != nullptr && resume->b_isValid != 0;
    if (resumed) {
        startPi += resume->PIOffset;
        startTime = resume->time;
    }
    // A cut lies in the last chapter of the run, so its offset counts from that chapter's mark.
    // For 3 chapters from mark 4 on, the run normally ends at mark 7, while a cut is measured from
    // mark 6.
    const bool cut = interrupt != nullptr && interrupt->b_isValid != 0 && interrupt->PIOffset != 0xffff;
    if (cut) {
        rc = DUB_LOGGED(src.GetEntryMarkPosition(startMark + copyNum - 1, &endPi, &endTime));
        endPi += interrupt->PIOffset;
        endTime = interrupt->time;
    } else if (startMark + copyNum < src.GetMarks()->GetEntryMarkCount()) {
        rc = DUB_LOGGED(src.GetEntryMarkPosition(startMark + copyNum, &endPi, &endTime));
    } else {
        endPi = src.GetPlayItemCount() - 1;
        UInt32 in = 0;
        rc = DUB_LOGGED(src.GetPlayItemTimes(endPi, &in, &endTime));
    }
    if (rc != 0) return rc;
    // Positions inside their play items (a chapter may end at the IN time of the next one), the
    // end after the start.
    UInt32 firstIn = 0, firstOut = 0, lastIn = 0, lastOut = 0;
    // Positions handed in from outside, such as a resume position, are checked against the play
    // items before the first change is made to the destination.
    if (startPi >= src.GetPlayItemCount() || endPi >= src.GetPlayItemCount() ||
        src.GetPlayItemTimes(startPi, &firstIn, &firstOut) != 0 || src.GetPlayItemTimes(endPi, &lastIn, &lastOut) != 0 ||
        startTime < firstIn || startTime > firstOut || endTime < lastIn || endTime > lastOut ||
        !dub_before(startPi, startTime, endPi, endTime))
        return DUB_LOGGED(kDubBadArgument);
    // A play item that cannot be dubbed ends the run before the chapter it begins in.
    UInt32 stopped = 0, fitting = copyNum;
    for (UInt32 p = startPi; p <= endPi && stopped == 0; ++p) {
        if ((rc = CheckPlayItemStop(p, &stopped)) != 0) return rc;
        if (stopped == 0) continue;
        UInt32 in = 0, out = 0;
        if ((rc = DUB_LOGGED(src.GetPlayItemTimes(p, &in, &out))) != 0) return rc;
        // Where the unusable part begins: at the item's IN time, or at the start of the run when
        // that lies inside the item.
        const UInt32 from = p == startPi && startTime > in ? startTime : in;
        fitting = 0;
        // Finds how many chapters end before the unusable item. If it begins inside the third
        // chapter, marks 1 and 2 are not after it and fitting is 2, so the run is shortened to end
        // at the third chapter's mark. With 0, the first chapter is affected already and nothing
        // is copied.
        for (UInt32 k = 1; k < copyNum; ++k) {
            UInt32 item = 0, time = 0;
            if ((rc = DUB_LOGGED(src.GetEntryMarkPosition(startMark + k, &item, &time))) != 0) return rc;
            if (dub_before(p, from, item, time)) break;
            fitting = k;
        }
        if (fitting == 0) {
            m_stopFactor |= stopped;
            return kContentStopped;
        }
        if ((rc = DUB_LOGGED(src.GetEntryMarkPosition(startMark + fitting, &endPi, &endTime))) != 0) return rc;
    }
    hdAvcIfo_Mpls& dst = *mp_dubDb->GetDummyPlayList(0);
    const UInt32 before = dst.GetPlayItemCount();
    UInt32 first = 0, added = 0, done = 0;
    rc = CopyPlayItemsToMpls(startPi, startTime, endPi, endTime, &first, &added);
    if (rc == 0 && resumed && added != 0) {
        // The chapter goes on from the medium before: its mark again where this part begins.
        PlayListMarkDesc mark{};
        // GetEntryMarkPosition counts chapter marks only, GetPlayListMark counts each mark.
        // GetEntryMarkIndex converts between the two and gives a negative number when there is no
        // such mark.
        const Int32 number = src.GetEntryMarkIndex(startMark);
        rc = number < 0 ? DUB_LOGGED(kDubInconsistent)
                        : DUB_LOGGED(src.GetPlayListMark(static_cast<UInt32>(number), &mark));
        UInt32 at = 0;
        mark.playItem = before;
        mark.timeStamp = startTime;
        // The marks of this part have been added already, and this one belongs before them, hence
        // the call that inserts in order.
        if (rc == 0) rc = DUB_LOGGED(dst.AddPlayListMarkInOrder(&at, &mark));
    }
    if (rc == 0) rc = CopyChapterPlayItems(first, before, added, fileCount, fileList, &done);
    if (rc != 0) {
        // The play items without their clip go again, with the clip numbers they took.
        hdAvcIfo_IndexMakerPriv& priv = *mp_dubDb->GetDummyIndex()->GetExtData()->GetMakerPriv();
        // Items completed by CopyChapterPlayItems stay, as they have a clip and a list entry. The
        // rest goes from the back; the clip record is looked up while the item still supplies its
        // name.
        for (UInt32 k = dst.GetPlayItemCount(); k > before + done; --k) {
            char name[6] = {};
            if (dst.GetClipName(k - 1, name) == 0) {
                const UInt16 at = priv.FindClipEntry(name);
                if (at != 0xffff) priv.RemoveClipEntry(at);
            }
            dst.DelPlayItem(k - 1);
        }
    }
    dst.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    if (rc == 0 && stopped != 0) {
        m_stopFactor |= stopped;
        rc = kContentStopped;
    }
    // An unusable item still counts the chapters before it as copied; with another error the count
    // is 0.
    if (copied != nullptr) *copied = rc == 0 || rc == kContentStopped ? fitting : 0;
    if (copied != nullptr && rc == 0 && cut && *copied != 0) *copied -= 1;  // the last one goes on elsewhere
    return rc;
}

// Problems with the file are reported as stop bits with a result of 0: 0x10 when it is missing,
// 0x40 when its length differs from the packet count in the clip information. Errors of other
// kinds are returned as such.
UInt32 hdAvcIfo_Dubbing::CheckStreamFile(const char* clip, UInt32 packets, UInt32* stop) {
    hdAvcIfo_File& file = *mp_common->mp_file;
    char name[16] = {};
    std::memcpy(name, clip, 5);
    file.AppendStreamExt(name);
    UInt32 kind = 0;
    UInt32 rc = file.GetPathKind(file.GetStreamPath(), &kind);
    if (rc == 0) rc = file.ChdirWithChk(file.GetStreamPath());
    UInt64 length = 0;
    if (rc == 0) rc = file.GetFileLength(name, &length);
    if (rc == kDubNotFound) {
        *stop |= 0x10;
        return 0;
    }
    if (rc != 0) return DUB_LOGGED(rc);
    if (length != UInt64{packets} * kDubPacket) *stop |= 0x40;
    return 0;
}

// Returns a copy of the cached figures for a chapter number, counted from 1 and stored in slot
// number - 1. A chapter that cannot be dubbed is a valid entry too: the result is 0 and its
// stop_factor tells why. After an error the slot stays invalid and is built again on the next
// call.
UInt32 hdAvcIfo_Dubbing::GetContentsCacheEntry(UInt32 content, BuildContentsCacheEntry* entry) {
    if (entry == nullptr || content == 0 || content > hdAvcIfo_Param::GetMaxClipNum())
        return DUB_LOGGED(kDubBadArgument);
    if (!mp_build_contents_cache || m_state == kIdle) return DUB_LOGGED(kDubWrongState);
    // The limit may have grown since the cache was made.
    if (content > m_contentsCacheSize) return DUB_LOGGED(kDubBadArgument);
    BuildContentsCacheEntry& cached = mp_build_contents_cache[content - 1];
    if (cached.b_isValid == 0) {
        UInt32 rc = BuildContentsCache(content, nullptr, &cached);
        if (rc != 0) return rc;
    }
    *entry = cached;
    return 0;
}

// Works out what one chapter would take up on the destination, or with a resume position what the
// rest of it would. DummyCopyBurst passes m_resumeEntry for the second case, so that the cached
// figures of the whole chapter are not overwritten.
UInt32 hdAvcIfo_Dubbing::BuildContentsCache(UInt32 content, const DubbingPosition* resume,
                                            BuildContentsCacheEntry* entry) {
    if (entry == nullptr) return DUB_LOGGED(kDubBadArgument);
    *entry = BuildContentsCacheEntry{};
    if (m_state == kIdle || !mp_db->HasIndex()) return DUB_LOGGED(kDubWrongState);
    UInt16 title = 0;
    UInt32 mark = 0;
    UInt32 rc = DUB_LOGGED(mp_tools->ResolveChapter(0, 0xffff, content, &title, &mark));
    if (rc != 0) return rc;
    entry->playListIndex = title;
    entry->markID = static_cast<UInt16>(mark);
    char name[6] = {};
    UInt8 type = 0;
    if ((rc = DUB_LOGGED(mp_db->GetIndex()->GetExtData()->GetTable()->GetTitleEntry(title, name, &type))) != 0)
        return rc;
    const UInt32 loaded = mp_tools->LoadPlayList(0, name);
    // A playlist that is missing (0x1) or unreadable (0x2) is a property of the content and
    // becomes a stop bit. Another load error says nothing about the content and ends the plan.
    const UInt32 status = mp_db->CheckPlayListStatus(0);
    if (status == kDubNotFound || loaded == kDubNotFound) {
        entry->stop_factor |= 0x1;
        rc = kContentStopped;
    } else if (status == kDubIllegalData) {
        entry->stop_factor |= 0x2;
        rc = kContentStopped;
    } else if (loaded != 0) {
        return DUB_LOGGED(loaded);
    } else {
        rc = CreateContentCache(mark, resume, entry);
    }
    if (rc != 0 && rc != kContentStopped) return rc;
    entry->b_isValid = 1;
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    auto put = [&dbg](const char* text, UInt32 value) {
        dbg.PutStr(text);
        dbg.PutDecLn(value);
    };
    put("mp_build_contents_cache(", content);
    put("+stop_factor : ", entry->stop_factor);
    dbg.PutStrLn("+sizeOfClpi");
    put(" | frontFixed : ", static_cast<UInt32>(entry->frontFixed));
    put(" | variable : ", static_cast<UInt32>(entry->variable));
    put(" | rearFixed : ", static_cast<UInt32>(entry->rearFixed));
    put("+numOfPlayItem : ", static_cast<UInt32>(entry->numOfPlayItem));
    put(" | numOfEpCoarse : ", static_cast<UInt32>(entry->numOfEpCoarse));
    put(" | numOfEpFine   : ", static_cast<UInt32>(entry->numOfEpFine));
    put("+numOfMark     : ", static_cast<UInt32>(entry->numOfMark));
    char hex[24] = {};
    std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(entry->streamSize));
    dbg.PutStr(" | streamSize(hex) : ");
    dbg.PutStrLn(hex);
    put(" | numOfClpi     : ", static_cast<UInt32>(entry->numOfClpi));
    dbg.PutStrLn("+titlePlayListPair");
    put(" | playListIndex :", entry->playListIndex);
    put(" | markID : ", entry->markID);
    dbg.PutStrLn(entry->b_isTopOfPI != 0 ? "b_isTopOfPI = true" : "b_isTopOfPI = false");
    return 0;
}

// Adds up the figures over the play items that the chapter touches, each limited to the chapter's
// own part. The chapter ends at the next entry mark or, for the last one, at the OUT time of the
// last play item.
UInt32 hdAvcIfo_Dubbing::CreateContentCache(UInt32 mark, const DubbingPosition* resume,
                                            BuildContentsCacheEntry* entry) {
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(0);
    UInt32 first = 0, inTime = 0, last = 0, outTime = 0;
    UInt32 rc = DUB_LOGGED(pl.GetEntryMarkPosition(mark, &first, &inTime));
    if (rc == 0 && mark + 1 < pl.GetMarks()->GetEntryMarkCount()) {
        rc = DUB_LOGGED(pl.GetEntryMarkPosition(mark + 1, &last, &outTime));
    } else if (rc == 0) {
        if (pl.GetPlayItemCount() == 0) return DUB_LOGGED(kDubInconsistent);
        last = pl.GetPlayItemCount() - 1;
        UInt32 in = 0;
        rc = DUB_LOGGED(pl.GetPlayItemTimes(last, &in, &outTime));
    }
    if (rc != 0) return rc;
    if (resume != nullptr && resume->b_isValid != 0) {
        first += resume->PIOffset;
        inTime = resume->time;
        if (first > last) return 0;
    }
    for (UInt32 p = first; p <= last; ++p) {
        if (m_cancel != 0) return kCancelled;
        UInt32 in = 0, out = 0;
        if ((rc = DUB_LOGGED(pl.GetPlayItemTimes(p, &in, &out))) != 0) return rc;
        if (p == last && in == outTime) break;  // the next chapter begins with this item
        UInt32 start = in, end = out;
        bool top = false, cut = false;
        entry->b_isTopOfPI = 0;
        // `top` says that the part begins behind the item's IN time, `cut` that it ends before the
        // OUT time. For an item from 0 to 900000, a chapter from 100000 to 500000 has both.
        // CreateClipInfoCache uses them to see which clips could be shared with a neighbouring
        // chapter.
        if (p == first) {
            if (inTime == in) {
                entry->b_isTopOfPI = 1;
            } else {
                start = inTime;
                top = true;
            }
        }
        if (p == last && outTime < out) {
            end = outTime;
            cut = true;
        }
        ++entry->numOfPlayItem;
        if ((rc = CountMarksInRange(p, start, end, entry)) != 0) return rc;
        if ((rc = CreateClipInfoCache(p, start, end, top, cut, entry)) != 0) return rc;
    }
    return 0;
}

UInt32 hdAvcIfo_Dubbing::CountMarksInRange(UInt32 p, UInt32 start, UInt32 end, BuildContentsCacheEntry* entry) {
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(0);
    for (UInt32 m = 0; m < pl.GetMarkCount(); ++m) {
        PlayListMarkDesc mark{};
        UInt32 rc = DUB_LOGGED(pl.GetPlayListMark(m, &mark));
        if (rc != 0) return rc;
        if (mark.playItem == p && mark.timeStamp >= start && mark.timeStamp < end) ++entry->numOfMark;
    }
    return 0;
}

UInt32 hdAvcIfo_Dubbing::CreateClipInfoCache(UInt32 p, UInt32 inTime, UInt32 outTime, bool top, bool end,
                                             BuildContentsCacheEntry* entry) {
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(0);
    PlayItemDesc item{};
    UInt32 rc = DUB_LOGGED(pl.GetPlayItemGI(p, &item));
    if (rc != 0) return rc;
    char name[6] = {};
    std::memcpy(name, item.clipName, 5);
    // The result is only logged: the status read next decides which stop bit the chapter gets.
    DUB_LOGGED(mp_db->SetClipInfo(0, name));
    UInt32 stop = 0;
    const UInt32 status = mp_db->CheckClipUpdatable(0);
    // The clip object is read only in the last of these tests, after the ones before have made
    // sure that it exists. The limit on the recording rate applies to destinations of device type
    // 0.
    if (status == kDubNotFound || !mp_db->IsClipInfoExist(0)) stop |= 0x4;
    else if (status == kDubIllegalData) stop |= 0x8;
    else if (mp_db->GetClipInfo(0)->GetTsRecordingRate() > 2250000 && m_secondaryDevice == 0) stop |= 0x10000;
    if (stop != 0) {
        entry->stop_factor |= stop;
        return kContentStopped;
    }
    hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(0);
    ClipRange range;
    UInt32 fixed = 0, variable = 0, coarse = 0;
    if ((rc = GetClipRange(item.refToStcId, inTime, outTime, &range)) != 0 || (rc = GetClipInfoFixedSize(&fixed)) != 0 ||
        (rc = GetVariableClipInfoSize(range.startEp, range.endEp, &variable)) != 0 ||
        (rc = CountCoarseEntries(range.startEp, range.endEp, &coarse)) != 0)
        return rc;
    const UInt32 startEp = range.startEp, endEp = range.endEp;
    const UInt32 startSpn = range.startSpn, paddingEnd = range.alignedEnd;
    const UInt32 packets = clip.GetNumberOfSourcePackets();
    ++entry->numOfClpi;
    entry->variable += static_cast<Int32>(variable);
    // The fixed part of a clip's information is kept apart where a neighbour may share the clip.
    // For a part cut at its front it goes to frontFixed, at its end to rearFixed, at both ends to
    // both, and for a whole item into variable. DummyCopyBurst then decides which of them count.
    if (top) entry->frontFixed += static_cast<Int32>(fixed);
    else if (!end) entry->variable += static_cast<Int32>(fixed);
    if (end) entry->rearFixed += static_cast<Int32>(fixed);
    entry->numOfEpFine += static_cast<Int32>(endEp - startEp + 1);
    entry->numOfEpCoarse += static_cast<Int32>(coarse);
    const UInt64 bytes = paddingEnd > startSpn ? UInt64{paddingEnd - startSpn} * kDubPacket : 0;
    entry->streamSize += mp_dubDb->RoundUpToStreamUnit(bytes);
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    auto put = [&dbg](const char* text, UInt32 value) {
        dbg.PutStr(text);
        dbg.PutDecLn(value);
    };
    put("CreateClipInfoCache(", p);
    if (top) dbg.PutStrLn(" top_of_chapter ");
    if (end) dbg.PutStrLn(" end_of_chapter ");
    put("start_spn = ", startSpn);
    put("padding_end_spn = ", paddingEnd);
    put("play_item = ", p);
    put("num_of_source_packet = ", packets);
    put(" *** NumOfClpi    :", static_cast<UInt32>(entry->numOfClpi));
    put(" *** FrontFixed   :", static_cast<UInt32>(entry->frontFixed));
    put("(add:", fixed);
    put(" *** variable     :", static_cast<UInt32>(entry->variable));
    put(" *** rearFixed    :", static_cast<UInt32>(entry->rearFixed));
    put(" *** numOfEpCoarse:", static_cast<UInt32>(entry->numOfEpCoarse));
    put(" *** numOfEpFine  :", static_cast<UInt32>(entry->numOfEpFine));
    put(" *** streamSize   :", static_cast<UInt32>(entry->streamSize));
    put("(add packet:", paddingEnd - startSpn);
    // The stream file is looked at last, when the sizes are already in the entry; what it finds is
    // added to the stop bits.
    if ((rc = CheckStreamFile(name, packets, &entry->stop_factor)) != 0) return rc;
    return entry->stop_factor != 0 ? kContentStopped : 0;
}

// The part of the size that does not depend on the range copied. A clip with 3 streams takes 578 +
// 72 = 650 bytes.
UInt32 hdAvcIfo_Dubbing::GetClipInfoFixedSize(UInt32* size) {
    if (!mp_db->IsClipInfoExist(0)) return DUB_LOGGED(kDubWrongState);
    *size = 578 + 24 * mp_db->GetClipInfo(0)->GetStreamCount();
    return 0;
}

UInt32 hdAvcIfo_Dubbing::CountCoarseEntries(UInt32 startEp, UInt32 endEp, UInt32* count) {
    if (!mp_db->IsClipInfoExist(0)) return DUB_LOGGED(kDubWrongState);
    hdAvcIfo_CPI& cpi = *mp_db->GetClipInfo(0)->GetCpiObject();
    UInt32 a = 0, b = 0;
    UInt32 rc = DUB_LOGGED(cpi.GetCoarseIndex(startEp, &a));
    // Both ends count: fine entries whose coarse indexes are 4 and 9 span 6 coarse entries.
    if (rc == 0) rc = DUB_LOGGED(cpi.GetCoarseIndex(endEp, &b));
    if (rc == 0 && b < a) rc = DUB_LOGGED(kDubInconsistent);
    if (rc == 0) *count = b - a + 1;
    return rc;
}

UInt32 hdAvcIfo_Dubbing::GetVariableClipInfoSize(UInt32 startEp, UInt32 endEp, UInt32* size) {
    if (!mp_db->IsClipInfoExist(0)) return DUB_LOGGED(kDubWrongState);
    hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(0);
    UInt32 coarse = 0;
    UInt32 rc = CountCoarseEntries(startEp, endEp, &coarse);
    EntryPointInfo first{}, last{};
    if (rc == 0) rc = DUB_LOGGED(clip.GetEntryPointInfo(startEp, &first));
    if (rc == 0) rc = DUB_LOGGED(clip.GetEntryPointInfo(endEp, &last));
    if (rc != 0) return rc;
    // The maker's time entries the copied range keeps, 17 bytes each.
    hdAvcIfo_ClpiMakerPriv& maker = *clip.GetExtData()->GetMakerPriv();
    UInt16 a = hdAvcIfo_ClpiMakerPriv::kNoFace, b = hdAvcIfo_ClpiMakerPriv::kNoFace;
    if ((rc = DUB_LOGGED(maker.FindFaceEntry(static_cast<UInt8>(first.stcIndex), first.pts, &a))) != 0 ||
        (rc = DUB_LOGGED(maker.FindFaceEntry(static_cast<UInt8>(last.stcIndex), last.pts, &b))) != 0)
        return rc;
    // Example: 6 coarse entries for fine entries 100 to 200, no faces, and extension data of its
    // own give 48 + 4 + 400 + 88 = 540 bytes. Faces count from a up to but not including b, or to
    // the end of the table when none follows the range.
    UInt32 times = 0;
    if (a != hdAvcIfo_ClpiMakerPriv::kNoFace)
        times = 17 * (b == hdAvcIfo_ClpiMakerPriv::kNoFace ? maker.GetFaceCount() - a : b - a);
    *size = 8 * coarse + 4 + 4 * (endEp - startEp) + times + (clip.IsOwnExtData() != 0 ? 88 : 0);
    return 0;
}

// A snapshot of the running totals that SetPlanTotals can put back. The values are set by
// position, so their order must match the fields of PlanTotals. m_RealPlayListNum is not part of
// it.
hdAvcIfo_Dubbing::PlanTotals hdAvcIfo_Dubbing::GetPlanTotals() const {
    return {m_totalPlayItemNum, m_totalClipFileSize, m_totalEPcoarse, m_totalEPfine, m_totalMark,
            m_numOfClpi,        m_dstClipBase,       m_dstChapterBase, m_resumeExtra};
}

void hdAvcIfo_Dubbing::SetPlanTotals(const PlanTotals& t) {
    m_totalPlayItemNum = t.playItems;
    m_totalClipFileSize = t.clipBytes;
    m_totalEPcoarse = t.epCoarse;
    m_totalEPfine = t.epFine;
    m_totalMark = t.marks;
    m_numOfClpi = t.clips;
    m_dstClipBase = t.clipBase;
    m_dstChapterBase = t.chapterBase;
    m_resumeExtra = t.resumeExtra;
}

// Tests one more content against the limits without changing a total; DummyCopyChapterToMpls adds
// the figures after it passed. The clip numbers may reach 4000: a base of 13 with 3980 planned and
// 7 new ones passes, 8 new ones do not. Each broken limit gives the same stop bit and kDiscLimit.
UInt32 hdAvcIfo_Dubbing::CheckDiscLimits(const BuildContentsCacheEntry& entry, UInt32 playItems, UInt32 clips,
                                         UInt32 clipBytes, UInt32* stop) {
    if (stop == nullptr) return DUB_LOGGED(kDubBadArgument);
    // Play items and marks fail at 1000; the other figures only above them.
    const bool broken[] = {
        UInt64{m_totalPlayItemNum} + playItems >= 1000,
        UInt64{m_totalClipFileSize} + clipBytes > 0x200000,
        UInt64{m_totalEPcoarse} + static_cast<UInt32>(entry.numOfEpCoarse) > 24576,
        UInt64{m_totalEPfine} + static_cast<UInt32>(entry.numOfEpFine) > 180000,
        UInt64{m_dstClipBase} + m_numOfClpi + clips > 4000,
        UInt64{m_totalMark} + m_resumeExtra + static_cast<UInt32>(entry.numOfMark) >= 1000,
        UInt64{m_dstChapterBase} + 1 + m_resumeExtra > hdAvcIfo_Param::GetMaxClipNum(),
    };
    UInt32 rc = 0;
    for (bool b : broken)
        if (b) {
            *stop |= 0x2000000;
            rc = kDiscLimit;
        }
    return rc;
}

UInt32 hdAvcIfo_Dubbing::DummyCopyChapterToMpls(const BuildContentsCacheEntry& entry, UInt32 playItems,
                                                UInt32 clips, UInt32 clipBytes, const avchd_disc_limits* limits,
                                                UInt32* stop) {
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    auto put = [&dbg](const char* text, UInt32 value) {
        dbg.PutStr(text);
        dbg.PutDecLn(value);
    };
    dbg.PutStrLn(" ***DummyCopyChapterToMpls()");
    put("  num_of_playitem :", playItems);
    put("  num_of_clip     :", clips);
    put("  clpi_file_size  :", clipBytes);
    put("(FrontFixed:", static_cast<UInt32>(entry.frontFixed));
    put("/valiable:", static_cast<UInt32>(entry.variable));
    put("/rearFixed:", static_cast<UInt32>(entry.rearFixed));
    put("  numOfEpCoarse   :", static_cast<UInt32>(entry.numOfEpCoarse));
    put("  numOfEpFine     :", static_cast<UInt32>(entry.numOfEpFine));
    put("  streamSize(hex) :", static_cast<UInt32>(entry.streamSize));
    m_totalPlayItemNum += playItems;
    m_totalClipFileSize += clipBytes;
    m_totalEPcoarse += static_cast<UInt32>(entry.numOfEpCoarse);
    m_totalEPfine += static_cast<UInt32>(entry.numOfEpFine);
    m_totalMark += static_cast<UInt32>(entry.numOfMark);
    m_numOfClpi += clips;
    ++m_dstChapterBase;
    // The stream is counted before the limits are tested, because the estimate adds what the file
    // system itself takes. Reaching a limit exactly is allowed. If the medium is full the stream
    // is taken out again, and PlanCut then tries its parts.
    mp_dubDb->AddStreamFiles(entry.streamSize, clips);
    if (limits != nullptr) {
        hdAvcIfo_DubDB::DatabaseEstimate usage{};
        mp_dubDb->GetDatabaseEstimate(&usage);
        const bool full = (mp_dstFile && mp_dstFile->IsFSMDPFullStatus()) || usage.count > limits->dirCount ||
                          usage.files > limits->fileCount || usage.bytes > limits->totalFileSize;
        if (full) {
            if (stop != nullptr) *stop |= 0x1000000;
            mp_dubDb->RemoveStreamFiles(entry.streamSize, clips);
            return kMediumFull;
        }
    }
    // Counted once the stream has been accepted, so a content that did not fit leaves no clip
    // information behind in the estimate.
    mp_dubDb->DummyClipInfoWrite(clipBytes, clips);
    return 0;
}

// Counts a burst of consecutive chapters into the estimate, one by one, until one cannot be
// placed. `copied` tells how many were. Since the build gives a whole burst one set of clips,
// clips and fixed sizes shared between neighbours are counted once.
UInt32 hdAvcIfo_Dubbing::DummyCopyBurst(UInt32 count, UInt32 first, const UInt16* contents,
                                        const DubbingPosition* resume, DubbingPosition* interrupt,
                                        const avchd_disc_limits* limits, UInt32* copied, UInt32* stop) {
    if (contents == nullptr || copied == nullptr || stop == nullptr) return DUB_LOGGED(kDubBadArgument);
    *copied = 0;
    UInt32 rc = 0;
    for (UInt32 i = 0; i < count && rc == 0; ++i) {
        const UInt32 n = contents[first + i];
        BuildContentsCacheEntry entry{};
        if (i == 0 && resume != nullptr && resume->b_isValid != 0) {
            if ((rc = BuildContentsCache(n, resume, &m_resumeEntry)) != 0) break;
            entry = m_resumeEntry;
        } else if ((rc = GetContentsCacheEntry(n, &entry)) != 0) {
            break;
        }
        if (entry.stop_factor != 0) {
            *stop |= entry.stop_factor;
            rc = kContentStopped;
            break;
        }
        UInt32 clips = static_cast<UInt32>(entry.numOfClpi);
        // A chapter without a clip cannot have been measured correctly, and it would also break
        // the subtraction below.
        if (clips == 0) {
            rc = DUB_LOGGED(kDubInconsistent);
            break;
        }
        UInt32 playItems = static_cast<UInt32>(entry.numOfPlayItem);
        // Example: chapters A and B divide one clip with a fixed size F. A has F in rearFixed and
        // adds it with 1 clip. B has F in frontFixed, so as second chapter its clip count drops to
        // 0 and only its variable part is added: one clip and one F in total.
        UInt32 bytes = static_cast<UInt32>(entry.variable);
        // A content that begins inside the previous one's last clip goes on in that clip.
        if (i == 0) bytes += static_cast<UInt32>(entry.frontFixed);
        else if (entry.frontFixed != 0) --clips;
        // A middle chapter that lies wholly inside one clip has both fixed parts set but no clip
        // left to count, so its rearFixed is left out too.
        if (entry.rearFixed != 0 && clips != 0) bytes += static_cast<UInt32>(entry.rearFixed);
        if (i >= 2 && entry.b_isTopOfPI != 1 && playItems != 0) --playItems;
        rc = CheckDiscLimits(entry, playItems, clips, bytes, stop);
        if (rc == 0) rc = DummyCopyChapterToMpls(entry, playItems, clips, bytes, limits, stop);
        if (rc == 0) ++*copied;
    }
    // A dry run never cuts a content.
    if (interrupt != nullptr) {
        interrupt->PIOffset = 0;
        if (limits != nullptr) *interrupt = DubbingPosition{};
    }
    return rc;
}

void hdAvcIfo_Dubbing::ReserveDatabaseArea(avchd_disc_limits* limits, UInt32 alignment) {
    if (limits == nullptr) return;
    const UInt64 unit = alignment != 0 ? alignment : 1;
    auto round = [unit](UInt64 x) { return (x + unit - 1) / unit * unit; };
    // Room for database files is taken off the number of directories and files: 11 become 3, while
    // 10 or fewer become 0, which lets nothing fit.
    limits->dirCount = limits->dirCount > 10 ? limits->dirCount - 8 : 0;
    limits->fileCount = limits->fileCount > 10 ? limits->fileCount - 8 : 0;
    // Each area is rounded up by itself to the database alignment and then counted twice. With an
    // alignment of 65536 the sum is 1048576 + 131072 + 2 * 655360 = 2490368, and the reserve
    // 4980736 bytes. The comparison with the reserve before the subtraction keeps the size from
    // wrapping.
    const UInt64 reserve = 2 * (round(1048576) + round(102400) + 2 * round(614400));
    limits->totalFileSize =
        limits->totalFileSize > 10485760 && limits->totalFileSize > reserve ? limits->totalFileSize - reserve : 0;
}

// The build's check of one play item, with the same bits as CreateClipInfoCache, so that a build
// stops for the reasons a plan does. What is wrong with the content goes into `stop` with a result
// of 0.
UInt32 hdAvcIfo_Dubbing::CheckPlayItemStop(UInt32 p, UInt32* stop) {
    *stop = 0;
    char name[6] = {};
    UInt32 rc = DUB_LOGGED(mp_db->GetPlayList(0)->GetClipName(p, name));
    if (rc != 0) return rc;
    const UInt32 loaded = mp_db->SetClipInfo(0, name);
    const UInt32 status = mp_db->CheckClipUpdatable(0);
    if (status == kDubNotFound) *stop |= 0x4;
    else if (status == kDubIllegalData) *stop |= 0x8;
    else if (loaded != 0) return DUB_LOGGED(loaded);
    // A missing or unreadable clip has no data to test, so the method ends before it reads the
    // clip object.
    if (*stop != 0) return 0;
    hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(0);
    if (clip.GetTsRecordingRate() > 2250000 && m_secondaryDevice == 0) *stop |= 0x10000;
    return CheckStreamFile(name, clip.GetNumberOfSourcePackets(), stop);
}

// The building walk, with the same division into playlists and bursts as ClosePlayList, but
// writing the files. It may end early with kBuildThreshold, a stop or a limit; the titles built
// until then are still completed with the movie object and the index, and the reason is returned.
UInt32 hdAvcIfo_Dubbing::BuildAvchd(UInt32 count, const UInt16* contents, const DubbingPosition* resume,
                                    const DubbingPosition* interrupt, UInt32 minBuildMarkCount, UInt32* built,
                                    UInt32* fileCount, AvchdDubFileList* fileList) {
    hdAvcIfo_Index& source = *mp_db->GetIndex();
    hdAvcIfo_TableOfPLs& table = *source.GetExtData()->GetTable();
    UInt32 rc = 0;
    bool open = false, first = true;  // merging is tried for the first playlist only
    UInt16 title = 0xffff;
    UInt32 playListFirst = 0, placed = 0;  // the list position of the playlist's first content, its chapters
    for (UInt32 i = 0; i < count && rc == 0;) {
        if (m_cancel != 0) {
            rc = kCancelled;
            break;
        }
        UInt16 at = 0;
        UInt32 mark = 0;
        if ((rc = DUB_LOGGED(mp_tools->ResolveChapter(0, 0xffff, contents[i], &at, &mark))) != 0) break;
        if (at != title) {
            if (open) {
                open = false;
                // A change of title closes the playlist before the source slot is loaded with the
                // next one. The flag `first` is cleared afterwards, so later playlists become
                // titles of their own.
                if ((rc = ClosePlayListBuilt(title, first, fileList, playListFirst, placed)) != 0) break;
                first = false;
                // A long build can end at the border between two titles, once it has placed at
                // least 100 contents and the caller's minimum. The caller can then go on with
                // another call for the rest.
                if (*built >= 100 && *built >= minBuildMarkCount) {
                    rc = kBuildThreshold;
                    break;
                }
            }
            char name[6] = {};
            UInt8 type = 0;
            if ((rc = DUB_LOGGED(table.GetTitleEntry(at, name, &type))) != 0) break;
            // A title whose playlist is missing or unreadable is a content that cannot be
            // dubbed, as the plan found it: the build ends with the titles before it.
            const UInt32 loaded = mp_tools->LoadPlayList(0, name);
            const UInt32 status = mp_db->CheckPlayListStatus(0);
            if (status == kDubNotFound || loaded == kDubNotFound || status == kDubIllegalData) {
                m_stopFactor |= status == kDubIllegalData ? 0x2 : 0x1;
                rc = kContentStopped;
                break;
            }
            if ((rc = DUB_LOGGED(loaded)) != 0 || (rc = DUB_LOGGED(status)) != 0) break;
            if ((rc = CreateDestinationPlayList()) != 0) break;
            open = true;
            title = at;
            playListFirst = i;
            placed = 0;
        }
        // The burst: the following contents of the same title with the next chapters.
        UInt32 burst = 1;
        // Contents count as one burst when their marks follow each other: for mark 4, the next
        // ones must be 5, 6 and so on. Within a burst, neighbouring chapters can stay in one clip.
        while (i + burst < count) {
            UInt16 nextAt = 0;
            UInt32 nextMark = 0;
            if (mp_tools->ResolveChapter(0, 0xffff, contents[i + burst], &nextAt, &nextMark) != 0 || nextAt != at ||
                nextMark != mark + burst)
                break;
            ++burst;
        }
        UInt32 copied = 0;
        // The resume position belongs to the first content of the list and the interrupt position
        // to the last one, so each is passed only with the burst that contains it.
        rc = CopyChaptersToMpls(mark, burst, i == 0 ? resume : nullptr, i + burst == count ? interrupt : nullptr,
                                fileCount, fileList, &copied);
        *built += copied;
        // A content cut where the medium ends has its chapter here too.
        placed += copied + (rc == 0 && i + burst == count && interrupt != nullptr && copied < burst ? 1 : 0);
        if (rc != 0) break;
        i += burst;
    }
    // A content that cannot be dubbed or a disc limit ends the build with what it built.
    const bool stopped = rc == kBuildThreshold || (rc != 0 && IsAcceptableResult(rc));
    if (open) {
        // The open playlist is closed after an error too, since it may hold complete play items.
        // An earlier result is kept over the one from closing.
        UInt32 closed = ClosePlayListBuilt(title, first, fileList, playListFirst, placed);
        if (rc == 0) rc = closed;
    }
    if (rc != 0 && !stopped) return rc;
    // The titles' movie object and the index, then the volume.
    hdAvcIfo_Index& index = *mp_dubDb->GetDummyIndex();
    // The order matters: the index gets its titles rebuilt, the movie object is rebuilt and
    // written, then the index, then the volume. Each step waits for the one before, so the index
    // is not written over a failed movie object.
    index.RebuildTitles();
    index.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    UInt32 done = mp_dubDb->HasDummyMovieObject() != 0 ? 0 : DUB_LOGGED(mp_dubDb->CreateDummyMovieObject());
    if (done == 0) done = DUB_LOGGED(mp_dubDb->RebuildDummyMovieObject());
    if (done == 0) done = DUB_LOGGED(mp_dubDb->FlushDummyMovieObject());
    mp_dubDb->ReleaseDummyMovieObject();
    if (done == 0) done = DUB_LOGGED(mp_dubDb->FlushDummyIndex());
    if (done == 0) done = DUB_LOGGED(mp_dstFile->FlushVolume());
    // A failure while finishing counts more than the reason for which the walk ended early.
    return done != 0 ? done : rc;
}

// Checks the arguments, loads the destination's index if needed, notes the start in the journal
// and runs BuildAvchd. The streams are not copied here: fileList and fileCount tell the caller
// what to pass to CopyStreamFiles.
UInt32 hdAvcIfo_Dubbing::ExecBuildAvchd(UInt32 count, const UInt16* contents, UInt8 resumeFlag,
                                        const DubbingPosition* resume, UInt8 interruptFlag, DubbingPosition* interrupt,
                                        UInt32 minBuildMarkCount, UInt32* built, UInt32* fileCount,
                                        AvchdDubFileList* fileList) {
    if (m_state != kBuilding) return DUB_LOGGED(kDubWrongState);
    // A break point of an earlier copy must not be applied to the clips of this build;
    // GetDubbingBreakPoint sets a new one.
    m_breakPointValid = 0;
    if (count == 0 || count > hdAvcIfo_Param::GetMaxClipNum() || contents == nullptr || built == nullptr ||
        fileCount == nullptr)
        return DUB_LOGGED(kDubBadArgument);
    *built = 0;
    *fileCount = 0;
    m_stopFactor = 0;
    const DubbingPosition* from = resumeFlag != 0 && resume != nullptr && resume->b_isValid != 0 ? resume : nullptr;
    const DubbingPosition* to =
        interruptFlag != 0 && interrupt != nullptr && interrupt->b_isValid != 0 ? interrupt : nullptr;
    if (!mp_db->HasIndex()) return DUB_LOGGED(kDubWrongState);
    mp_db->ReleaseAll(false);
    UInt32 rc = 0;
    // The index may have been released, for example by GetUpdateDubbingEndInfo. PrepareMerge loads
    // it again and also succeeds when the medium has none, which is why the index is tested once
    // more afterwards.
    if (mp_dubDb->IsDummyIndex() == 0 && (rc = PrepareMerge()) != 0) return rc;
    if (mp_dubDb->IsDummyIndex() == 0) return DUB_LOGGED(kDubWrongState);
    Backup& backup = *mp_common->mp_backup;
    const DubbingPosition none{};
    backup.SetFile(mp_dstFile.get());
    // The journal receives the positions as the caller passed them, before the flags are applied,
    // with an empty position in place of a null pointer. It has to be written before the build
    // changes the destination.
    backup.ExecBuildAvchdStart(count, resume != nullptr ? resume : &none, interrupt != nullptr ? interrupt : &none);
    backup.SetFile(mp_common->mp_file);
    rc = BuildAvchd(count, contents, from, to, minBuildMarkCount, built, fileCount, fileList);
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    if (rc == 0) {
        // The database part of the dubbing is done, whatever its estimate said.
        dbg.PutStrLn(" #### Complete Dubbing Progress ()");
        hdAvcIfo_Util::CompleteDubOtherProgress();
    }
    if (IsAcceptableResult(rc) || rc == kBuildThreshold) {
        // The built destination index into the destination's journal: a build that ended at
        // a stop factor or a limit wrote its index too, and its streams are to be copied.
        backup.SetFile(mp_dstFile.get());
        WriteDummyIndexRecord(true);
        backup.SetFile(mp_common->mp_file);
    }
    dbg.PutStr("stream_copy_count = ");
    dbg.PutDecLn(*fileCount);
    return rc;
}

#undef DUB_LOGGED
