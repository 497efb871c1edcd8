/*
 * Keeps a small in-memory set of disc database objects (an index, a movie object, playlists in
 * numbered slots and one clip) apart from the main database, and reads and writes them as files.
 * Objects are created or loaded first, changed by the caller, then flushed; a flush skips an
 * object whose status is not updated. Each load and write goes through one shared template, so
 * backup fallback, folder creation and closing behave alike. The same write path feeds running
 * totals of bytes, files and time weight, and once estimate mode is on it stops after counting, so
 * a dubbing can be sized without touching the medium. SetFileObjects has to come first, as
 * creating an object fails without a file object.
 */
#include "ifo/hdavc/DB/hdavc_dub_db.h"

#include <cstring>
#include <new>

#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/CMN/hdavc_param.h"
#include "ifo/hdavc/CMN/hdavc_util.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"

using namespace hdavc_db;

namespace hdavc_dub_db {
constexpr const char* kDubSource = "./DB/hdAvcIfo_DubDB";
// Returned when a create or move meets an occupied place; kDubAbsent is its opposite, for a call
// that needs an object which was not created.
constexpr UInt32 kDubExists = 0xa0800002;
constexpr UInt32 kDubAbsent = 0xa0100006;
// The file layer's answer for a missing file or folder. Loads turn it into the status kNotFound,
// writes react by creating what is missing, and removals count it as success.
constexpr UInt32 kDubDbNotFound = 0xa0810005;

// Rounds up to a multiple of the unit, which need not be a power of two; 0 or 1 means no rounding
// and also avoids a division by zero. With size 5000 and unit 2048, 7047 / 2048 gives 3, so the
// result is 6144.
UInt64 DubRoundUp(UInt64 size, UInt32 unit) { return unit <= 1 ? size : (size + unit - 1) / unit * unit; }

// The text b is read only when a separator is given, so callers without a second value pass null
// for both.
void DubDebugSize(const char* what, UInt32 a, const char* separator, const char* b, UInt32 size) {
    hdAvcIfo_Mon::DbgStr(" *** hdAvcIfo_DubDB::");
    hdAvcIfo_Mon::DbgStr(what);
    hdAvcIfo_Mon::DbgStr("[");
    hdAvcIfo_Mon::DbgDec(a);
    if (separator != nullptr) {
        hdAvcIfo_Mon::DbgStr(separator);
        hdAvcIfo_Mon::DbgStr(b);
    }
    hdAvcIfo_Mon::DbgStr("]->[");
    hdAvcIfo_Mon::DbgDec(size);
    hdAvcIfo_Mon::DbgStrLn("[B]]");
}
}  // namespace hdavc_dub_db

using namespace hdavc_dub_db;

hdAvcIfo_DubDB::~hdAvcIfo_DubDB() = default;

// Only the pointers are kept, so the caller must keep the three objects alive while this one uses
// them. A null config makes the device kind 0, and a null ver makes the flushes leave version and
// maker codes as they are.
void hdAvcIfo_DubDB::SetFileObjects(hdAvcIfo_File* file, hdAvcIfo_Config* config, hdAvcIfo_Ver* ver) {
    mp_file = file;
    mp_config = config;
    mp_ver = ver;
}

UInt32 hdAvcIfo_DubDB::DeviceKind() const { return mp_config != nullptr ? mp_config->GetRecordingDevice() : 0; }

void hdAvcIfo_DubDB::GetProductName(char* name16) const { hdAvcIfo_DB::ProductNameFor(mp_config, name16); }

// ---- objects ----

UInt32 hdAvcIfo_DubDB::CreateDummyIndex() {
    // An existing index is refused, not replaced, so its unsaved changes cannot vanish here;
    // DeleteDummyIndex has to be called first.
    if (mp_index) return HDAVC_DB_LOGGED(kDubSource, kDubExists);
    if (mp_file == nullptr) return HDAVC_DB_LOGGED(kDubSource, kBadArgument);
    mp_index.reset(new (std::nothrow) hdAvcIfo_Index(mp_file, mp_ver, DeviceKind()));
    // An index without its extension data counts as a failed allocation. The load and flush
    // methods rely on this, since they dereference GetExtData without a check.
    if (!mp_index || !mp_index->GetExtData()) {
        mp_index.reset();
        return HDAVC_DB_LOGGED(kDubSource, kNoMemory);
    }
    return 0;
}

UInt32 hdAvcIfo_DubDB::CreateDummyMovieObject() {
    if (mp_movieObject) return HDAVC_DB_LOGGED(kDubSource, kDubExists);
    if (mp_file == nullptr) return HDAVC_DB_LOGGED(kDubSource, kBadArgument);
    mp_movieObject.reset(new (std::nothrow) hdAvcIfo_MovieObject(mp_file, mp_ver, DeviceKind()));
    return mp_movieObject ? 0 : HDAVC_DB_LOGGED(kDubSource, kNoMemory);
}

// Slot n must be empty and the name's digits at most 1999. Null limits select the defaults of the
// recording device.
UInt32 hdAvcIfo_DubDB::CreateDummyPlayList(UInt32 n, const char* name, const PlayListLimits* limits) {
    if (n >= kPlayListSlots || name == nullptr || !IsNumberInRange(name, 1999))
        return HDAVC_DB_LOGGED(kDubSource, kBadArgument);
    if (mp_playLists[n]) return HDAVC_DB_LOGGED(kDubSource, kDubExists);
    if (mp_file == nullptr) return HDAVC_DB_LOGGED(kDubSource, kBadArgument);
    PlayListLimits l = limits != nullptr ? *limits : PlayListLimits::Default(DeviceKind());
    auto* pl = new (std::nothrow) hdAvcIfo_Mpls(mp_file, name, mp_ver, DeviceKind(), l);
    // The playlist stays in a plain pointer until IsBuilt confirms it, so a slot never holds a
    // half-built object.
    if (pl == nullptr || !pl->IsBuilt()) {
        delete pl;
        return HDAVC_DB_LOGGED(kDubSource, kNoMemory);
    }
    mp_playLists[n].reset(pl);
    return 0;
}

// There is a single clip place, unlike the playlist slots, so a second create fails until
// ReleaseDummyClipInfo has run. Clip numbers may use all five digits, up to 99999.
UInt32 hdAvcIfo_DubDB::CreateDummyClipInfo(const char* name, const ClpiParam* param) {
    if (name == nullptr || !IsNumberInRange(name, 99999)) return HDAVC_DB_LOGGED(kDubSource, kBadArgument);
    if (mp_clip) return HDAVC_DB_LOGGED(kDubSource, kDubExists);
    if (mp_file == nullptr) return HDAVC_DB_LOGGED(kDubSource, kBadArgument);
    auto* clip = new (std::nothrow) hdAvcIfo_Clpi(mp_file, name, mp_ver, DeviceKind(), param);
    if (clip == nullptr || !clip->IsBuilt()) {
        delete clip;
        return HDAVC_DB_LOGGED(kDubSource, kNoMemory);
    }
    mp_clip.reset(clip);
    return 0;
}

UInt32 hdAvcIfo_DubDB::DeleteDummyIndex() {
    mp_index.reset();
    return 0;
}

UInt32 hdAvcIfo_DubDB::ReleaseDummyMovieObject() {
    mp_movieObject.reset();
    return 0;
}

UInt32 hdAvcIfo_DubDB::ReleaseDummyPlayList(UInt32 n) {
    if (n >= kPlayListSlots) return HDAVC_DB_LOGGED(kDubSource, kBadArgument);
    mp_playLists[n].reset();
    return 0;
}

UInt32 hdAvcIfo_DubDB::ReleaseDummyClipInfo() {
    mp_clip.reset();
    return 0;
}

// Empties the index but keeps the object, so pointers to it stay valid, which deleting and
// creating it again would not ensure.
UInt32 hdAvcIfo_DubDB::InitDummyIndex() {
    if (!mp_index) return HDAVC_DB_LOGGED(kDubSource, kDubAbsent);
    mp_index->Initialize();
    return 0;
}

UInt32 hdAvcIfo_DubDB::MoveDummyPlayList(UInt32 from, UInt32 to) {
    if (from >= kPlayListSlots || to >= kPlayListSlots || !mp_playLists[from])
        return HDAVC_DB_LOGGED(kDubSource, kBadArgument);
    // Tested before the occupancy check, because a move onto itself would otherwise be reported as
    // an existing playlist.
    if (from == to) return 0;
    if (mp_playLists[to]) return HDAVC_DB_LOGGED(kDubSource, kDubExists);
    // The move hands over ownership and leaves the source slot empty, ready for a new create or
    // load.
    mp_playLists[to] = std::move(mp_playLists[from]);
    return 0;
}

// Checks the upper bound only, so number 0 passes; a null name gives 0.
UInt32 hdAvcIfo_DubDB::IsNumberInRange(const char* name, UInt32 limit) {
    return name != nullptr && hdAvcIfo_Util::DigitsToNum(name) <= limit ? 1 : 0;
}

// ---- reading ----

template <class T>
UInt32 hdAvcIfo_DubDB::ReadObject(T& object, const char* fileName, const char* directory,
                                  const char* backupDirectory, bool isIndex, bool* readOnly) {
    // One attempt from one folder, used for the main copy and again for the backup. The current
    // directory is changed first because Open is given a bare file name.
    auto read = [&](const char* from) -> UInt32 {
        UInt32 rc = mp_file->ChdirWithChk(from);
        if (rc != 0) return rc;
        // For the index, a file that Open cannot find is reported as kNoEntry; a not-found from
        // the directory change keeps its own code.
        if ((rc = mp_file->Open(fileName, 0, 0)) != 0) return isIndex && rc == kDubDbNotFound ? kNoEntry : rc;
        UInt32 status[2] = {};
        // A zero in the second status word marks the file read-only. When the status query fails,
        // the flag keeps its former value, which the callers start as false.
        if (mp_file->GetFileEntryStatus(fileName, status) == 0) *readOnly = status[1] == 0;
        rc = object.Read();
        // The file is closed even after a failed read, and the read's error takes precedence over
        // the close's.
        UInt32 closed = mp_file->Close();
        return rc != 0 ? rc : closed;
    };
    UInt32 rc = read(directory);
    // The backup is tried after any kind of failure, if it is enabled. When it fails too, the
    // first error is returned, so the caller's status describes the main file; when it succeeds,
    // the read-only flag is that of the backup file.
    if (rc != 0 && m_useBackup != 0 && read(backupDirectory) == 0) rc = 0;
    return rc;
}

// An index already held is emptied and reused, so unsaved changes are lost on each load, unlike
// the playlist and clip loads, which keep an object of the same name.
UInt32 hdAvcIfo_DubDB::LoadDummyIndex() {
    UInt32 rc = 0;
    if (mp_index)
        mp_index->Initialize();
    else if ((rc = CreateDummyIndex()) != 0)
        return rc;
    bool readOnly = false;
    rc = ReadObject(*mp_index, mp_file->GetIndexFileName(), mp_file->GetBdmvPath(), mp_file->GetBackupPath(), true,
                    &readOnly);
    if (rc != 0) {
        if (rc == kDubDbNotFound) {
            mp_index->GetStatus()->SetStatus(hdAvcIfo_Status::kNotFound);
        } else {
            // A failed read may have filled part of the index, so it is emptied before being
            // marked illegal.
            mp_index->Initialize();
            mp_index->GetStatus()->SetStatus(hdAvcIfo_Status::kIllegalData);
        }
        return HDAVC_DB_LOGGED(kDubSource, rc);
    }
    UInt8 protect = 0;
    mp_index->GetExtData()->GetUIAppInfo()->GetWriteProtectFlag(&protect);
    // On device kind 4 an index without the application information flag is rejected as illegal
    // data even though it was read without error.
    if (DeviceKind() == 4 && mp_index->HasAppInfoFlag() == 0) {
        mp_index->Initialize();
        mp_index->GetStatus()->SetStatus(hdAvcIfo_Status::kIllegalData);
        return HDAVC_DB_LOGGED(kDubSource, kIllegalData);
    }
    // Three conditions must hold together for kNotUpdated: a writable file, no write-protect flag
    // in the index and extension data of the own format. If one fails, the index is marked
    // kProhibitUpdate.
    mp_index->GetStatus()->SetStatus(!readOnly && protect == 0 && mp_index->IsOwnExtData() != 0
                                         ? hdAvcIfo_Status::kNotUpdated
                                         : hdAvcIfo_Status::kProhibitUpdate);
    return 0;
}

UInt32 hdAvcIfo_DubDB::LoadDummyMovieObject() {
    UInt32 rc = 0;
    if (mp_movieObject)
        mp_movieObject->Initialize();
    else if ((rc = CreateDummyMovieObject()) != 0)
        return rc;
    bool readOnly = false;
    rc = ReadObject(*mp_movieObject, mp_file->GetMovieObjectFileName(), mp_file->GetBdmvPath(),
                    mp_file->GetBackupPath(), false, &readOnly);
    if (rc != 0) {
        if (rc != kDubDbNotFound) mp_movieObject->Initialize();
        mp_movieObject->GetStatus()->SetStatus(rc == kDubDbNotFound ? hdAvcIfo_Status::kNotFound
                                                                 : hdAvcIfo_Status::kIllegalData);
        return HDAVC_DB_LOGGED(kDubSource, rc);
    }
    // Only the file's read-only state decides here; no protect flag or extension data ownership is
    // consulted as for the index.
    mp_movieObject->GetStatus()->SetStatus(readOnly ? hdAvcIfo_Status::kProhibitUpdate : hdAvcIfo_Status::kNotUpdated);
    return 0;
}

UInt32 hdAvcIfo_DubDB::LoadDummyPlayList(UInt32 n, const char* name) {
    if (n >= kPlayListSlots || name == nullptr) return HDAVC_DB_LOGGED(kDubSource, kBadArgument);
    if (mp_playLists[n]) {
        // A slot already holding this name is left as it is, edits included, and no file is read.
        // To force a fresh read, release the slot first. Five bytes are compared, so the name must
        // have at least five characters.
        if (std::memcmp(mp_playLists[n]->GetName(), name, 5) == 0) return 0;
        mp_playLists[n]->Initialize(name);
    } else if (UInt32 rc = CreateDummyPlayList(n, name, nullptr); rc != 0) {
        return rc;
    }
    hdAvcIfo_Mpls& pl = *mp_playLists[n];
    // The zeroed buffer takes exactly five name characters, which leaves the text terminated for
    // the extension appended next.
    char file[16] = {};
    std::memcpy(file, name, 5);
    mp_file->AppendPlayListExt(file);
    bool readOnly = false;
    UInt32 rc = ReadObject(pl, file, mp_file->GetPlayListPath(), mp_file->GetBackupPlayListPath(), false, &readOnly);
    if (rc != 0) {
        if (rc != kDubDbNotFound) pl.Initialize(nullptr);
        pl.GetStatus()->SetStatus(rc == kDubDbNotFound ? hdAvcIfo_Status::kNotFound : hdAvcIfo_Status::kIllegalData);
        return HDAVC_DB_LOGGED(kDubSource, rc);
    }
    // The playlist has no protect flag to check here; a writable file with own extension data is
    // enough for kNotUpdated.
    pl.GetStatus()->SetStatus(!readOnly && pl.IsOwnExtData() != 0 ? hdAvcIfo_Status::kNotUpdated
                                                                  : hdAvcIfo_Status::kProhibitUpdate);
    return 0;
}

UInt32 hdAvcIfo_DubDB::LoadDummyClipInfo(const char* name) {
    if (name == nullptr) return HDAVC_DB_LOGGED(kDubSource, kBadArgument);
    if (mp_clip && std::memcmp(mp_clip->GetName(), name, 5) == 0) return 0;
    // The held clip is dropped before the new name is checked, so after a bad name or a failed
    // allocation no clip is left at all, and unsaved changes to the old one are gone.
    mp_clip.reset();
    UInt32 rc = CreateDummyClipInfo(name, nullptr);
    if (rc != 0) return rc;
    char file[16] = {};
    std::memcpy(file, name, 5);
    mp_file->AppendClipInfoExt(file);
    bool readOnly = false;
    rc = ReadObject(*mp_clip, file, mp_file->GetClipInfPath(), mp_file->GetBackupClipInfPath(), false, &readOnly);
    if (rc != 0) {
        if (rc != kDubDbNotFound) mp_clip->Initialize(nullptr);
        mp_clip->GetStatus()->SetStatus(rc == kDubDbNotFound ? hdAvcIfo_Status::kNotFound
                                                          : hdAvcIfo_Status::kIllegalData);
        return HDAVC_DB_LOGGED(kDubSource, rc);
    }
    mp_clip->GetStatus()->SetStatus(!readOnly && mp_clip->IsOwnExtData() != 0 ? hdAvcIfo_Status::kNotUpdated
                                                                              : hdAvcIfo_Status::kProhibitUpdate);
    return 0;
}

UInt32 hdAvcIfo_DubDB::SetDummyClipInfo(const char* name) {
    if (name == nullptr) return HDAVC_DB_LOGGED(kDubSource, kBadArgument);
    if (mp_clip && std::memcmp(mp_clip->GetName(), name, 5) == 0) return 0;
    return LoadDummyClipInfo(name);
}

// ---- writing ----

template <class T, class W>
UInt32 hdAvcIfo_DubDB::WriteObject(T& object, UInt32 length, const char* directory, const char* fileName, W write) {
    (void)object;
    // Counted before the estimate test, so real writes and estimates add the same amounts for the
    // same object.
    AddFileSize(length, 1);
    m_stream.weight += hdAvcIfo_Param::GetDubStepWeight();
    // In estimate mode the write ends here as a success, with no folder made and no file opened.
    if (m_estimate != 0) return 0;
    if (mp_file == nullptr) return HDAVC_DB_LOGGED(kDubSource, kBadArgument);
    UInt32 rc = mp_file->ChdirWithChk(directory);
    // A missing folder is created and then entered; other errors of the directory change end the
    // write.
    if (rc == kDubDbNotFound) {
        rc = mp_file->MkdirWithChk(directory);
        if (rc == 0) rc = mp_file->ChdirWithChk(directory);
    }
    if (rc != 0) return HDAVC_DB_LOGGED(kDubSource, rc);
    // Mode 1 is tried first, and mode 2 only when the file is not there yet.
    rc = mp_file->Open(fileName, 1, 0);
    if (rc == kDubDbNotFound) rc = mp_file->Open(fileName, 2, 0);
    if (rc != 0) return HDAVC_DB_LOGGED(kDubSource, rc);
    rc = write();
    // Closed even after a failed write, but the write's error is the one kept. A failing close
    // alone also fails the write.
    UInt32 closed = mp_file->Close();
    if (rc == 0) rc = closed;
    if (rc != 0) return HDAVC_DB_LOGGED(kDubSource, rc);
    // Progress moves only after a complete write, by the same weight that was added to the
    // estimate above, so the two can be compared.
    AddDubbingProgress(hdAvcIfo_Param::GetDubStepWeight());
    return 0;
}

UInt32 hdAvcIfo_DubDB::WriteDummyIndex(const char* directory) {
    if (!mp_index) return HDAVC_DB_LOGGED(kDubSource, kDubAbsent);
    return WriteObject(*mp_index, mp_index->GetFileLength(), directory, mp_file->GetIndexFileName(),
                       [this] { return mp_index->Write(); });
}

UInt32 hdAvcIfo_DubDB::WriteDummyMovieObject(const char* directory) {
    if (!mp_movieObject) return HDAVC_DB_LOGGED(kDubSource, kDubAbsent);
    return WriteObject(*mp_movieObject, mp_movieObject->GetFileLength(), directory, mp_file->GetMovieObjectFileName(),
                       [this] {
                           // The clock is read inside the callback, so the stamp is the moment of
                           // writing and estimate mode does not read it.
                           hdAvcIfo_Util::TimeZoneForm zone{};
                           hdAvcIfo_Util::DateValues now{};
                           hdAvcIfo_Util::GetCurrentDateTime(&zone, &now);
                           return mp_movieObject->WriteWithTimeStamp(&zone, &now);
                       });
}

UInt32 hdAvcIfo_DubDB::WriteDummyPlayList(const char* directory) {
    // Writing and flushing work on slot 0 only; a playlist in another slot has to be moved there
    // with MoveDummyPlayList first.
    if (!mp_playLists[0]) return HDAVC_DB_LOGGED(kDubSource, kDubAbsent);
    hdAvcIfo_Mpls& pl = *mp_playLists[0];
    char file[16] = {};
    std::memcpy(file, pl.GetName(), 5);
    mp_file->AppendPlayListExt(file);
    return WriteObject(pl, pl.GetFileLength(), directory, file, [&pl] { return pl.Write(); });
}

UInt32 hdAvcIfo_DubDB::WriteDummyClipInfo(const char* directory) {
    if (!mp_clip) return HDAVC_DB_LOGGED(kDubSource, kDubAbsent);
    char file[16] = {};
    std::memcpy(file, mp_clip->GetName(), 5);
    mp_file->AppendClipInfoExt(file);
    return WriteObject(*mp_clip, mp_clip->GetFileLength(), directory, file, [this] { return mp_clip->Write(); });
}

UInt32 hdAvcIfo_DubDB::FlushDummyIndex() {
    if (!mp_index) return HDAVC_DB_LOGGED(kDubSource, kDubAbsent);
    // An index without changes is left alone and reported as success, without adding to the
    // estimate.
    if (!mp_index->GetStatus()->IsUpdated()) return 0;
    hdAvcIfo_Util::TimeZoneForm zone{};
    hdAvcIfo_Util::DateValues now{};
    hdAvcIfo_Util::GetCurrentDateTime(&zone, &now);
    hdAvcIfo_IndexExtData& ext = *mp_index->GetExtData();
    // Record time, version, maker codes and product name are part of the written data, so they
    // must be set before WriteDummyIndex. The first failing step that is checked skips the write.
    UInt32 rc = ext.SetRecordTime(&zone, &now);
    if (rc == 0 && mp_ver != nullptr) {
        mp_index->SetExtDataVersion(static_cast<UInt8>(mp_ver->GetExtDataIdCode(hdAvcIfo_Ver::kIndex, 2)));
        rc = ext.SetMakerCodes(mp_ver->GetMakerCode(hdAvcIfo_Ver::kIndex, 0), mp_ver->GetMakerCode(hdAvcIfo_Ver::kIndex, 1));
    }
    char product[16];
    GetProductName(product);
    if (rc == 0) rc = mp_index->SetProductName(product);
    if (rc == 0) rc = WriteDummyIndex(mp_file->GetBdmvPath());
    // Adds the file's entry cost on top of the size WriteObject has counted, the same pair of
    // additions that EstimateFile makes, so flushed and purely estimated files weigh alike.
    AddFileEntrySize(mp_index->GetFileLength(), 1);
    return HDAVC_DB_LOGGED(kDubSource, rc);
}

UInt32 hdAvcIfo_DubDB::FlushDummyMovieObject() {
    if (!mp_movieObject) return HDAVC_DB_LOGGED(kDubSource, kDubAbsent);
    if (!mp_movieObject->GetStatus()->IsUpdated()) return 0;
    UInt32 rc = WriteDummyMovieObject(mp_file->GetBdmvPath());
    AddFileEntrySize(mp_movieObject->GetFileLength(), 1);
    return HDAVC_DB_LOGGED(kDubSource, rc);
}

UInt32 hdAvcIfo_DubDB::FlushDummyPlayList() {
    if (!mp_playLists[0]) return HDAVC_DB_LOGGED(kDubSource, kDubAbsent);
    hdAvcIfo_Mpls& pl = *mp_playLists[0];
    // A playlist without play items is not written even when it is marked updated, and the call
    // still succeeds.
    if (!pl.GetStatus()->IsUpdated() || pl.GetPlayItemCount() == 0) return 0;
    UInt32 rc = 0;
    if (mp_ver != nullptr) {
        pl.GetExtData()->SetOwnVersion(mp_ver->GetExtDataIdCode(hdAvcIfo_Ver::kPlayList, 2));
        rc = pl.GetExtData()->SetMaker(mp_ver->GetMakerCode(hdAvcIfo_Ver::kPlayList, 0),
                                       mp_ver->GetMakerCode(hdAvcIfo_Ver::kPlayList, 1));
    }
    char product[16];
    GetProductName(product);
    if (rc == 0) rc = pl.SetProductName(product);
    if (rc == 0) rc = WriteDummyPlayList(mp_file->GetPlayListPath());
    AddFileEntrySize(pl.GetFileLength(), 1);
    return HDAVC_DB_LOGGED(kDubSource, rc);
}

UInt32 hdAvcIfo_DubDB::FlushDummyClipInfo() {
    if (!mp_clip) return HDAVC_DB_LOGGED(kDubSource, kDubAbsent);
    if (!mp_clip->GetStatus()->IsUpdated()) return 0;
    // Clip information gets version and maker codes but, unlike the index and the playlist, no
    // product name.
    if (mp_ver != nullptr) {
        mp_clip->GetExtData()->SetOwnVersion(mp_ver->GetExtDataIdCode(hdAvcIfo_Ver::kClipInfo, 2));
        mp_clip->GetExtData()->SetMakerCodes(mp_ver->GetMakerCode(hdAvcIfo_Ver::kClipInfo, 0),
                                             mp_ver->GetMakerCode(hdAvcIfo_Ver::kClipInfo, 1));
    }
    UInt32 rc = WriteDummyClipInfo(mp_file->GetClipInfPath());
    AddFileEntrySize(mp_clip->GetFileLength(), 1);
    return HDAVC_DB_LOGGED(kDubSource, rc);
}

UInt32 hdAvcIfo_DubDB::RebuildDummyMovieObject() {
    if (!mp_movieObject || !mp_index) return HDAVC_DB_LOGGED(kDubSource, kDubAbsent);
    // Uses the same routine as the main database tools. It expects an empty movie object and this
    // method does not empty one, so the caller must provide it in that state.
    UInt32 rc = hdAvcIfo_DBTools::FillMovieObject(*mp_movieObject, *mp_index->GetExtData()->GetTable(), *mp_file);
    // Without this status FlushDummyMovieObject would return at once and the new objects would not
    // reach the file.
    mp_movieObject->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return HDAVC_DB_LOGGED(kDubSource, rc);
}

UInt32 hdAvcIfo_DubDB::RemoveDummyPlayListClipsFromIndex() {
    if (!mp_playLists[0] || !mp_index) return HDAVC_DB_LOGGED(kDubSource, kDubAbsent);
    hdAvcIfo_Mpls& pl = *mp_playLists[0];
    hdAvcIfo_IndexMakerPriv& maker = *mp_index->GetExtData()->GetMakerPriv();
    for (UInt32 i = 0; i < pl.GetPlayItemCount(); ++i) {
        char name[6] = {};
        UInt32 rc = pl.GetClipName(i, name);
        if (rc == 0) {
            // The position is looked up afresh for each play item, as removing an entry can shift
            // the others. When two items share a clip, the second lookup gives 0xffff and is
            // skipped without error.
            UInt16 at = maker.FindClipEntry(name);
            if (at != 0xffff) rc = maker.RemoveClipEntry(at);
        }
        // Stops at the first error; entries removed for earlier items stay removed.
        if (rc != 0) return HDAVC_DB_LOGGED(kDubSource, rc);
    }
    return 0;
}

// The name goes to the file layer unchanged, so it must include the extension, unlike the
// five-character names of the load methods. A missing file or folder counts as removed, and a
// backup copy is not touched.
UInt32 hdAvcIfo_DubDB::RemoveClipInfoFile(const char* name) {
    if (name == nullptr || mp_file == nullptr) return HDAVC_DB_LOGGED(kDubSource, kBadArgument);
    UInt32 rc = mp_file->ChdirWithChk(mp_file->GetClipInfPath());
    if (rc == 0) rc = mp_file->Remove(name);
    return rc == kDubDbNotFound ? 0 : HDAVC_DB_LOGGED(kDubSource, rc);
}

// Follows the same rules as RemoveClipInfoFile, in the playlist folder.
UInt32 hdAvcIfo_DubDB::RemovePlayListFile(const char* name) {
    if (name == nullptr || mp_file == nullptr) return HDAVC_DB_LOGGED(kDubSource, kBadArgument);
    UInt32 rc = mp_file->ChdirWithChk(mp_file->GetPlayListPath());
    if (rc == 0) rc = mp_file->Remove(name);
    return rc == kDubDbNotFound ? 0 : HDAVC_DB_LOGGED(kDubSource, rc);
}

// ---- the estimate ----

void hdAvcIfo_DubDB::StartEstimate(UInt32 mode) {
    // Only the database totals restart. The stream totals keep their values, and estimate mode is
    // not switched on here; SetEstimateMode does that.
    m_database = {7, 0, 0};
    if (mp_file != nullptr) mp_file->InitFSConsumptionSize(mode);
}

// From this call on WriteObject only counts. The database unit rounds files counted by
// AddFileSize, the stream unit those counted by the stream methods; 0 or 1 turns rounding off.
void hdAvcIfo_DubDB::SetEstimateMode(UInt32 databaseUnit, UInt32 streamUnit) {
    m_estimate = 1;
    m_databaseUnit = databaseUnit;
    m_streamUnit = streamUnit;
}

void hdAvcIfo_DubDB::GetStreamEstimate(StreamEstimate* out) const {
    if (out != nullptr) *out = m_stream;
}

void hdAvcIfo_DubDB::GetDatabaseEstimate(DatabaseEstimate* out) const {
    if (out == nullptr) return;
    *out = m_database;
    // The file system's own consumption is added to the caller's copy, not to the running total,
    // so asking repeatedly does not count it again.
    if (mp_file != nullptr) out->bytes += mp_file->GetFSConsumptionSize();
}

UInt64 hdAvcIfo_DubDB::RoundUpToStreamUnit(UInt64 size) const { return DubRoundUp(size, m_streamUnit); }

// The size is rounded once as a whole, not per file: 5000 bytes in 3 files with a unit of 2048 add
// 6144 bytes and 3 files.
void hdAvcIfo_DubDB::AddFileSize(UInt64 size, UInt32 n) {
    m_database.bytes += DubRoundUp(size, m_databaseUnit);
    m_database.files += n;
    if (mp_file != nullptr) mp_file->DummyAddFileEntry();
}

void hdAvcIfo_DubDB::AddFileEntrySize(UInt64 size, UInt32 n) {
    // Calculation mode 4 counts no entry costs, neither bytes nor files.
    if (mp_file != nullptr && mp_file->GetFSCalcMode() == 4) return;
    m_database.files += n;
    // The size stays unrounded here. The cast makes the product 64 bits wide, so a large n cannot
    // overflow it.
    m_database.bytes += size + static_cast<UInt64>(n) * kEntryBytes;
    if (mp_file != nullptr) mp_file->DummyAddFileEntry();
}

// Stream files count in both estimates, so the database totals cover the whole set while the
// stream totals can be read alone.
void hdAvcIfo_DubDB::AddStreamFiles(UInt64 size, UInt32 n) {
    const UInt64 rounded = RoundUpToStreamUnit(size);
    m_database.files += n;
    m_database.bytes += rounded;
    m_stream.files += n;
    m_stream.bytes += rounded;
    for (UInt32 i = 0; i < n && mp_file != nullptr; ++i) mp_file->DummyAddFileEntry();
}

void hdAvcIfo_DubDB::RemoveStreamFiles(UInt64 size, UInt32 n) {
    const UInt64 rounded = RoundUpToStreamUnit(size);
    // Never below nothing: a removal of more than was added leaves an empty estimate.
    m_database.files = m_database.files >= n ? m_database.files - n : 0;
    // Removals should use the same portions as the additions because of the rounding. With a unit
    // of 2048, adding 1000 bytes twice counts 4096, but removing 2000 at once takes off only 2048.
    m_database.bytes = m_database.bytes >= rounded ? m_database.bytes - rounded : 0;
    m_stream.files = m_stream.files >= n ? m_stream.files - n : 0;
    m_stream.bytes = m_stream.bytes >= rounded ? m_stream.bytes - rounded : 0;
    for (UInt32 i = 0; i < n && mp_file != nullptr; ++i) mp_file->DummyRemoveFileEntry();
}

void hdAvcIfo_DubDB::AddFsReserve() {
    const UInt32 mode = mp_file != nullptr ? mp_file->GetFSCalcMode() : 0;
    // The reserve is 64 KB for modes 0 and 3, 128 KB for mode 1, 32 KB for mode 2 and nothing for
    // others. Without a file object the mode is taken as 0.
    m_database.bytes += mode == 0 || mode == 3 ? 0x10000 : mode == 1 ? 0x20000 : mode == 2 ? 0x8000 : 0;
}

void hdAvcIfo_DubDB::DummyVolumeFlush() {
    if (mp_file != nullptr) mp_file->DummyVolumeFlush();
}

void hdAvcIfo_DubDB::DummyReservedMenuApend(UInt32 size) {
    // Appending grows an existing file, so the file count stays and the size is added unrounded;
    // DummyReservedMenuWrite counts a new file as well.
    m_database.bytes += size;
    hdAvcIfo_Mon::DbgStr("DummyReservedMenuApend(");
    hdAvcIfo_Mon::DbgDec(size);
    hdAvcIfo_Mon::DbgStrLn(")");
    hdAvcIfo_Mon::DbgStr("  + fileCount     : ");
    hdAvcIfo_Mon::DbgDecLn(m_database.files);
    hdAvcIfo_Mon::DbgStr("  + totalFileSize : ");
    // The printed total is cut to 32 bits and wraps at 4 GiB; the stored total is unaffected.
    hdAvcIfo_Mon::DbgDecLn(static_cast<UInt32>(m_database.bytes));
}

void hdAvcIfo_DubDB::DummyReservedMenuWrite(UInt32 size) {
    m_database.files += 1;
    m_database.bytes += size;
    if (mp_file != nullptr) mp_file->DummyAddFileEntry();
    hdAvcIfo_Mon::DbgStr("DummyReservedMenuWrite(");
    hdAvcIfo_Mon::DbgDec(size);
    hdAvcIfo_Mon::DbgStrLn(")");
    hdAvcIfo_Mon::DbgStr("  + fileCount     : ");
    hdAvcIfo_Mon::DbgDecLn(m_database.files);
    hdAvcIfo_Mon::DbgStr("  + totalFileSize : ");
    hdAvcIfo_Mon::DbgDecLn(static_cast<UInt32>(m_database.bytes));
}

// Counts a file as a flush would, first rounded and then with its entry cost. For 1000 bytes, n of
// 1 and a database unit of 2048, the bytes grow by 2048 + 1000 + kEntryBytes and the file count by
// 2, or by 2048 and 1 in calculation mode 4.
void hdAvcIfo_DubDB::EstimateFile(UInt32 size, UInt32 n) {
    m_stream.weight += hdAvcIfo_Param::GetDubStepWeight();
    AddFileSize(size, n);
    AddFileEntrySize(size, n);
}

UInt32 hdAvcIfo_DubDB::DummyClipInfoWrite(UInt32 size, UInt32 n) {
    EstimateFile(size, n);
    DubDebugSize("DummyClipInfoWrite", n, nullptr, nullptr, size);
    // The size comes back as it was given, neither rounded nor multiplied by n.
    return size;
}

UInt32 hdAvcIfo_DubDB::DummyPlayListWrite(UInt32 items, UInt32 marks) {
    // A linear model of the file length: 10 items and 5 marks give 1620 + 400 + 478 = 2498 bytes.
    const UInt32 size = 162 * items + 80 * marks + 478;
    EstimateFile(size, 1);
    hdAvcIfo_Mon::DbgStr(" *** hdAvcIfo_DubDB::DummyPlayListWrite[");
    hdAvcIfo_Mon::DbgDec(items);
    hdAvcIfo_Mon::DbgStr("/");
    hdAvcIfo_Mon::DbgDec(marks);
    hdAvcIfo_Mon::DbgStr("]->[");
    hdAvcIfo_Mon::DbgDec(size);
    hdAvcIfo_Mon::DbgStrLn("[B]]");
    return size;
}

UInt32 hdAvcIfo_DubDB::DummyMovieObjectWrite(UInt32 objects, bool flag) {
    // Without the flag the file is 28 bytes shorter: 3 objects give 262 bytes with it and 234
    // without.
    const UInt32 size = 40 * objects + 142 - (flag ? 0 : 28);
    EstimateFile(size, 1);
    DubDebugSize("DummyMovieObjectWrite", objects, "/", flag ? "true " : "false", size);
    return size;
}

UInt32 hdAvcIfo_DubDB::DummyIndexWrite(UInt32 titles, UInt32 entries) {
    // The comma logs the error but returns 0, because the result is a size and an error code would
    // be taken for a huge one.
    if (!mp_index) return HDAVC_DB_LOGGED(kDubSource, kDubAbsent), 0;
    // Starts from the length of the index as it now stands in memory and adds the planned growth:
    // 1000 bytes, 2 titles and 5 entries give 1000 + 55 + 68 = 1123.
    const UInt32 size = mp_index->GetFileLength() + 11 * entries + 34 * titles;
    EstimateFile(size, 1);
    hdAvcIfo_Mon::DbgStr(" *** hdAvcIfo_DubDB::DummyIndexWrite[");
    hdAvcIfo_Mon::DbgDec(titles);
    hdAvcIfo_Mon::DbgStr("/");
    hdAvcIfo_Mon::DbgDec(entries);
    hdAvcIfo_Mon::DbgStr("]->[");
    hdAvcIfo_Mon::DbgDec(size);
    hdAvcIfo_Mon::DbgStrLn("[B]]");
    return size;
}

void hdAvcIfo_DubDB::AddDubbingProgress(UInt32 weight) {
    hdAvcIfo_Mon::DbgStr(" #### Add Dubbing Progress ( ");
    hdAvcIfo_Mon::DbgDec(weight);
    hdAvcIfo_Mon::DbgStrLn(" msec)");
    // The progress is kept outside this object, so it is not reset by StartEstimate.
    hdAvcIfo_Util::AddDubOtherProgress(weight);
}
