/*
 * Holds in memory the index, the movie object, the playlists and the clip information of one
 * medium, loads them from their directories (or from backups when enabled) and writes back those
 * whose status is updated. Playlists and clips sit in numbered slots of raw pointers; several clip
 * slots may point to one object, which is deleted when the last of them is released. A bitmap of
 * held clip numbers has to change together with the clip slots, and a disagreement is reported as
 * kOutOfStep. Loading leaves its outcome in the object's status, which the flush, check and reset
 * methods go by. LoadDB ties this together: index first, then the latest playlist, then its last
 * clip, whose packet count is compared with the stream file.
 */
#include "ifo/hdavc/DB/hdavc_db.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/CMN/hdavc_param.h"
#include "ifo/hdavc/CMN/hdavc_util.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"

using namespace hdavc_db;

namespace hdavc_db_set {
constexpr const char* kDbSource = "./DB/hdAvcIfo_DB";
constexpr UInt32 kExists = 0xa0800002;
// The clip number bitmap and the clip slots disagree.
constexpr UInt32 kOutOfStep = 0xa0800001;
constexpr UInt32 kAbsent = 0xa0100006;
// The file layer's code for a missing file or directory. It is handled apart from other failures:
// loading marks the object kNotFound, writing creates what is missing, and removing counts it as
// done.
constexpr UInt32 kSetNotFound = 0xa0810005;
// A source packet is a 188-byte transport stream packet behind a 4-byte header. LoadDB multiplies
// the clip's packet count by this to get the stream length it expects.
constexpr UInt32 kSetSourcePacketBytes = 192;

// Reads exactly five characters, so a name with an extension gives the same number: "00123" and a
// file name starting with it both give 123. The characters must be decimal digits; they are not
// checked here.
UInt32 NumberOf(const char* name) {
    UInt32 n = 0;
    for (int i = 0; i < 5; ++i) n = n * 10 + static_cast<UInt32>(name[i] - '0');
    return n;
}
}  // namespace hdavc_db_set

using namespace hdavc_db_set;

hdAvcIfo_TableOfPLMark::hdAvcIfo_TableOfPLMark() {
    m_tables[0].assign(hdAvcIfo_Param::GetMaxClipNum(), kNone);
    m_tables[1].assign(999, kNone);
    m_tables[2].assign(999, kNone);
}

// Refills each table at its present size, so indexes that were valid before the call stay valid.
void hdAvcIfo_TableOfPLMark::Clear() {
    for (std::vector<UInt16>& table : m_tables) table.assign(table.size(), kNone);
}

// One bit per clip number from 0 to kMaxClipNumber, rounded up to whole bytes, all clear because
// the slots start empty.
hdAvcIfo_DB::hdAvcIfo_DB(hdAvcIfo_File* file, hdAvcIfo_Config* config, hdAvcIfo_Ver* ver, UInt32 playLists,
                         UInt32 clips)
    : mp_file(file), mp_config(config), mp_ver(ver), m_playLists(playLists, nullptr), m_clips(clips, nullptr),
      m_clipMap((kMaxClipNumber + 1 + 7) / 8, 0) {
    // The two dummies stand in for empty or out-of-range slots, so GetPlayList and GetClipInfo can
    // return an object that callers use without a null check.
    mp_dummyPlayList.reset(new (std::nothrow) hdAvcIfo_Mpls(file, "DUMMY", ver, DeviceKind(), PlayListLimits{}));
    ClpiParam zero{};
    mp_dummyClip.reset(new (std::nothrow) hdAvcIfo_Clpi(file, "DUMMY", ver, DeviceKind(), &zero));
    // A constructor has no return code. With the slot tables emptied, each slot number is out of
    // range and the create methods answer kBadArgument.
    if (!mp_dummyPlayList || !mp_dummyClip) {
        m_playLists.clear();
        m_clips.clear();
    }
}

// The slots are raw pointers, so they must be released here; the dummies, the index and the movie
// object have owners of their own.
hdAvcIfo_DB::~hdAvcIfo_DB() { ReleaseAll(true); }

UInt32 hdAvcIfo_DB::DeviceKind() const { return mp_config != nullptr ? mp_config->GetRecordingDevice() : 0; }

// Numbers above the maximum are ignored. Number 13, for example, is bit 5 of byte 1, mask 0x20.
// Call this only together with a change to the clip slots or to a clip's name.
void hdAvcIfo_DB::MarkClip(UInt32 number, bool held) {
    if (number > kMaxClipNumber) return;
    UInt8 bit = static_cast<UInt8>(1u << (number % 8));
    m_clipMap[number / 8] = static_cast<UInt8>(held ? m_clipMap[number / 8] | bit : m_clipMap[number / 8] & ~bit);
}

// An out-of-range number reads as not held, which lets DumpClipNumberMap ask without checking the
// limit itself.
bool hdAvcIfo_DB::IsClipNumberHeld(UInt32 number) const {
    return number <= kMaxClipNumber && (m_clipMap[number / 8] >> (number % 8) & 1) != 0;
}

// Fills exactly 16 bytes, which need not end in a zero. The device suffix starts at byte 11 and so
// replaces the last of the 12 model bytes: 11 + 5 = 16. Without a configuration the model's byte
// 11 stays and the last four bytes are zero.
void hdAvcIfo_DB::ProductNameFor(const hdAvcIfo_Config* config, char* name16) {
    char model[64] = {};
    hdAvcIfo_Param::GetModelName(model);
    std::memset(name16, 0, 16);
    std::memcpy(name16, model, 12);
    if (config != nullptr) std::memcpy(name16 + 11, config->GetDeviceSuffix(), 5);
}

// ---- slots ----

hdAvcIfo_Mpls* hdAvcIfo_DB::GetPlayList(UInt32 n) {
    // An absent slot is logged, with the slot number split into two 16-bit halves, and the dummy
    // is returned. All absent slots share that one dummy, so a caller that has to tell the cases
    // apart must ask IsPlayListExist first.
    if (IsPlayListExist(n)) return m_playLists[n];
    hdAvcIfo_Log::LogEvent(4, static_cast<UInt16>(n >> 16), static_cast<UInt16>(n & 0xffff),
                           static_cast<UInt16>(m_playLists.size() & 0xffff));
    return mp_dummyPlayList.get();
}

hdAvcIfo_Clpi* hdAvcIfo_DB::GetClipInfo(UInt32 n) {
    // Falls back like GetPlayList: event 5 is logged and the shared dummy clip is returned.
    if (IsClipInfoExist(n)) return m_clips[n];
    hdAvcIfo_Log::LogEvent(5, static_cast<UInt16>(n >> 16), static_cast<UInt16>(n & 0xffff),
                           static_cast<UInt16>(m_clips.size() & 0xffff));
    return mp_dummyClip.get();
}

UInt32 hdAvcIfo_DB::CreatePlayList(UInt32 n, const char* name, const PlayListLimits* limits) {
    if (n >= m_playLists.size()) return HDAVC_DB_LOGGED(kDbSource, kBadArgument);
    if (m_playLists[n] != nullptr) {
        // Only a playlist still in its initial state may be replaced, as it holds nothing read or
        // edited. Any other status is refused with kExists.
        if (m_playLists[n]->GetStatus()->GetStatus() != hdAvcIfo_Status::kInitial)
            return HDAVC_DB_LOGGED(kDbSource, kExists);
        if (UInt32 rc = ReleasePlayList(n); rc != 0) return rc;
    }
    // These checks come after the release above, so a failure from here on leaves the slot empty
    // even if an initial playlist was in it.
    if (mp_file == nullptr || name == nullptr || NumberOf(name) > kMaxPlayListNumber)
        return HDAVC_DB_LOGGED(kDbSource, kBadArgument);
    PlayListLimits l = limits != nullptr ? *limits : PlayListLimits::Default(DeviceKind());
    auto* pl = new (std::nothrow) hdAvcIfo_Mpls(mp_file, name, mp_ver, DeviceKind(), l);
    // The allocation can give null and the constructor cannot return an error, so both are tested.
    // Deleting null does nothing, which lets one branch serve both cases.
    if (pl == nullptr || !pl->IsBuilt()) {
        delete pl;
        return HDAVC_DB_LOGGED(kDbSource, kNoMemory);
    }
    m_playLists[n] = pl;
    return 0;
}

UInt32 hdAvcIfo_DB::CreateClipInfo(UInt32 n, const char* name, const ClpiParam* param) {
    if (n >= m_clips.size()) return HDAVC_DB_LOGGED(kDbSource, kBadArgument);
    // Stricter than CreatePlayList: an occupied slot is refused whatever its status, so the caller
    // must release it first.
    if (m_clips[n] != nullptr) return HDAVC_DB_LOGGED(kDbSource, kExists);
    if (mp_file == nullptr || name == nullptr || NumberOf(name) > kMaxClipNumber)
        return HDAVC_DB_LOGGED(kDbSource, kBadArgument);
    auto* clip = new (std::nothrow) hdAvcIfo_Clpi(mp_file, name, mp_ver, DeviceKind(), param);
    if (clip == nullptr || !clip->IsBuilt()) {
        delete clip;
        return HDAVC_DB_LOGGED(kDbSource, kNoMemory);
    }
    m_clips[n] = clip;
    UInt32 number = NumberOf(name);
    // The bit is read before it is set. If it was already set, another clip is supposed to own
    // this number; the new clip nevertheless stays in the slot, so kOutOfStep does not mean that
    // the slot is empty.
    bool wasHeld = IsClipNumberHeld(number);
    MarkClip(number, true);
    if (wasHeld) {
        ReportOutOfStep(number, n, name);
        return kOutOfStep;
    }
    return 0;
}

UInt32 hdAvcIfo_DB::ReleasePlayList(UInt32 n) {
    if (n >= m_playLists.size()) return HDAVC_DB_LOGGED(kDbSource, kBadArgument);
    hdAvcIfo_Mpls* pl = m_playLists[n];
    // The slot is cleared before the search below, otherwise the search would find this very slot
    // and the playlist would never be deleted.
    m_playLists[n] = nullptr;
    if (pl == nullptr) return 0;
    for (hdAvcIfo_Mpls* other : m_playLists)
        if (other == pl) return 0;
    delete pl;
    return 0;
}

UInt32 hdAvcIfo_DB::ReleaseClipInfo(UInt32 n) {
    if (n >= m_clips.size()) return HDAVC_DB_LOGGED(kDbSource, kBadArgument);
    hdAvcIfo_Clpi* clip = m_clips[n];
    // Cleared first so that the search finds other holders only. While one remains, the object
    // lives on and its number stays held.
    m_clips[n] = nullptr;
    if (clip == nullptr) return 0;
    for (hdAvcIfo_Clpi* other : m_clips)
        if (other == clip) return 0;
    // The name belongs to the clip, so the number has to be taken before the delete.
    UInt32 number = NumberOf(clip->GetName());
    bool wasHeld = IsClipNumberHeld(number);
    delete clip;
    MarkClip(number, false);
    // The clip is already gone here, so the report gets no name. The release itself is complete
    // even though kOutOfStep is returned.
    if (!wasHeld) {
        ReportOutOfStep(number, n, nullptr);
        return kOutOfStep;
    }
    return 0;
}

// Makes slot `to` point to the clip in slot `from`. There is no reference count: ReleaseClipInfo
// finds sharing by scanning the slots. The bitmap is left alone, since the number is already held.
// An existing clip in `to` is released before the arguments are checked.
UInt32 hdAvcIfo_DB::ShareClipInfo(UInt32 from, UInt32 to) {
    if (IsClipInfoExist(to))
        if (UInt32 rc = ReleaseClipInfo(to); rc != 0) return rc;
    if (from >= m_clips.size() || to >= m_clips.size() || m_clips[from] == nullptr || from == to)
        return HDAVC_DB_LOGGED(kDbSource, kBadArgument);
    m_clips[to] = m_clips[from];
    return 0;
}

// Goes on after a failure so that no clip is left behind, and returns the first error. A clip
// shared by three slots is deleted when the third is reached.
UInt32 hdAvcIfo_DB::ReleaseAllClipInfo() {
    UInt32 first = 0;
    for (UInt32 i = 0; i < m_clips.size(); ++i)
        if (m_clips[i] != nullptr)
            if (UInt32 rc = ReleaseClipInfo(i); rc != 0 && first == 0) first = rc;
    return first;
}

// With releaseIndex false the index survives while all else is dropped. A failure does not stop
// the rest; the first code is returned.
UInt32 hdAvcIfo_DB::ReleaseAll(bool releaseIndex) {
    UInt32 first = 0;
    if (releaseIndex) ReleaseIndex();
    ReleaseMovieObject();
    for (UInt32 i = 0; i < m_playLists.size(); ++i)
        if (UInt32 rc = ReleasePlayList(i); rc != 0 && first == 0) first = rc;
    if (UInt32 rc = ReleaseAllClipInfo(); rc != 0 && first == 0) first = rc;
    return first;
}

// Enters the directory first, because Open takes a bare file name. The outcome of parsing is only
// returned; setting the object's status is left to the caller, which may still try the backup.
template <class T>
UInt32 hdAvcIfo_DB::ReadFile(T& object, const char* name, const char* directory, bool* readOnly, bool isIndex) {
    UInt32 rc = mp_file->ChdirWithChk(directory);
    if (rc != 0) return rc;
    // A missing index file is reported as kNoEntry, while a missing directory keeps the code from
    // ChdirWithChk.
    if ((rc = mp_file->Open(name, 0, 0)) != 0) return isIndex && rc == kSetNotFound ? kNoEntry : rc;
    UInt32 status[2] = {};
    if ((rc = mp_file->GetFileEntryStatus(name, status)) != 0) {
        mp_file->Close();
        return HDAVC_DB_LOGGED(kDbSource, rc);
    }
    *readOnly = status[1] == 0;
    // The file is closed even when parsing failed, and the parsing error takes precedence over a
    // closing error.
    rc = object.Read();
    UInt32 closed = mp_file->Close();
    return HDAVC_DB_LOGGED(kDbSource, rc != 0 ? rc : closed);
}

// Works on any object with a Write method. The object's status is not changed here; the
// Reset...Updated methods do that, so the same flush can be run again.
template <class T>
UInt32 hdAvcIfo_DB::WriteFile(T& object, const char* name, const char* directory) {
    // While copies are being written, the flush methods run unchanged and only the target
    // directory is swapped for its copy folder.
    if (m_copies == Copies::kWriting) {
        if (UInt32 begun = BeginCopiesOnMedium(); begun != 0) return begun;
        directory = CopyFolderOf(directory);
    }
    UInt32 rc = mp_file->ChdirWithChk(directory);
    // A missing directory is created once and entered. Other errors are returned without an
    // attempt to create anything.
    if (rc == kSetNotFound) {
        rc = mp_file->MkdirWithChk(directory);
        if (rc == 0) rc = mp_file->ChdirWithChk(directory);
    }
    if (rc != 0) return HDAVC_DB_LOGGED(kDbSource, rc);
    rc = mp_file->Open(name, 1, 0);
    // Open mode 2 is tried only when mode 1 reports that the file is missing, so an existing file
    // is opened in mode 1.
    if (rc == kSetNotFound) rc = mp_file->Open(name, 2, 0);
    if (rc != 0) return HDAVC_DB_LOGGED(kDbSource, rc);
    rc = object.Write();
    UInt32 closed = mp_file->Close();
    return HDAVC_DB_LOGGED(kDbSource, rc != 0 ? rc : closed);
}

UInt32 hdAvcIfo_DB::ReadPlayListFile(UInt32 n, const char* name, const char* directory, bool* readOnly) {
    // Room for five name characters, up to five for the extension and the terminator: 5 + 5 + 1 =
    // 11. Only five characters are copied, so `name` may carry an extension already.
    char file[11] = {};
    std::memcpy(file, name, 5);
    mp_file->AppendPlayListExt(file);
    return ReadFile(*GetPlayList(n), file, directory, readOnly, false);
}

UInt32 hdAvcIfo_DB::ReadClipInfoFile(UInt32 n, const char* name, const char* directory, bool* readOnly) {
    char file[11] = {};
    std::memcpy(file, name, 5);
    mp_file->AppendClipInfoExt(file);
    return ReadFile(*GetClipInfo(n), file, directory, readOnly, false);
}

UInt32 hdAvcIfo_DB::SetPlayList(UInt32 n, const char* name) {
    if (name == nullptr) return HDAVC_DB_LOGGED(kDbSource, kBadArgument);
    UInt32 rc = 0;
    if (IsPlayListExist(n)) {
        // A slot that already has this name is left as it is, unsaved changes included, and no
        // file is read.
        if (std::memcmp(m_playLists[n]->GetName(), name, 5) == 0) return 0;
        m_playLists[n]->Initialize(name);
    } else {
        rc = CreatePlayList(n, name);
    }
    bool readOnly = false;
    if (rc == 0) rc = ReadPlayListFile(n, name, mp_file->GetPlayListPath(), &readOnly);
    // A good backup clears the error from the main file, and readOnly then describes the backup.
    // If the backup fails too, the main file's error decides the status below.
    if (rc != 0 && m_backupFiles != 0 && ReadPlayListFile(n, name, mp_file->GetBackupPlayListPath(), &readOnly) == 0)
        rc = 0;
    // If creating the playlist failed, this is the dummy, so the status calls below still have an
    // object to work on.
    hdAvcIfo_Mpls& pl = *GetPlayList(n);
    if (rc == 0) {
        // Updates are allowed only for a writable file that carries our own extension data. All
        // others are loaded but marked kProhibitUpdate, which keeps the flush from writing them.
        pl.GetStatus()->SetStatus(!readOnly && pl.IsOwnExtData() != 0 ? hdAvcIfo_Status::kNotUpdated
                                                                      : hdAvcIfo_Status::kProhibitUpdate);
        return 0;
    }
    if (rc == kSetNotFound) {
        pl.GetStatus()->SetStatus(hdAvcIfo_Status::kNotFound);
    } else {
        // A failed read can leave the object half filled, so it is initialized before it is marked
        // illegal.
        pl.Initialize(nullptr);
        pl.GetStatus()->SetStatus(hdAvcIfo_Status::kIllegalData);
    }
    return HDAVC_DB_LOGGED(kDbSource, rc);
}

UInt32 hdAvcIfo_DB::LoadClipInfo(UInt32 n, const char* name) {
    // The old clip is released rather than reinitialized as in SetPlayList, because other slots
    // may share it and would see their clip change.
    UInt32 rc = IsClipInfoExist(n) ? ReleaseClipInfo(n) : 0;
    if (rc == 0) rc = CreateClipInfo(n, name);
    bool readOnly = false;
    if (rc == 0) rc = ReadClipInfoFile(n, name, mp_file->GetClipInfPath(), &readOnly);
    // Without the existence test, a failed creation would send the backup's contents into the
    // shared dummy.
    if (rc != 0 && m_backupFiles != 0 && IsClipInfoExist(n) &&
        ReadClipInfoFile(n, name, mp_file->GetBackupClipInfPath(), &readOnly) == 0)
        rc = 0;
    hdAvcIfo_Clpi& clip = *GetClipInfo(n);
    if (rc == 0) {
        clip.GetStatus()->SetStatus(!readOnly && clip.IsOwnExtData() != 0 ? hdAvcIfo_Status::kNotUpdated
                                                                          : hdAvcIfo_Status::kProhibitUpdate);
        return 0;
    }
    if (rc == kSetNotFound) {
        clip.GetStatus()->SetStatus(hdAvcIfo_Status::kNotFound);
    } else {
        clip.Initialize(nullptr);
        clip.GetStatus()->SetStatus(hdAvcIfo_Status::kIllegalData);
    }
    return HDAVC_DB_LOGGED(kDbSource, rc);
}

// Keeps one object per clip file. If play items 0 and 1 both name clip 00007, the first call loads
// it into slot 0 and the second finds number 7 held and shares slot 0 with slot 1.
UInt32 hdAvcIfo_DB::SetClipInfo(UInt32 n, const char* name) {
    if (name == nullptr || n >= m_clips.size()) return HDAVC_DB_LOGGED(kDbSource, kBadArgument);
    if (IsClipInfoExist(n) && std::memcmp(m_clips[n]->GetName(), name, 5) == 0) return 0;
    if (!IsClipNumberHeld(NumberOf(name))) return LoadClipInfo(n, name);
    for (UInt32 i = 0; i < m_clips.size(); ++i)
        if (m_clips[i] != nullptr && std::memcmp(m_clips[i]->GetName(), name, 5) == 0) return ShareClipInfo(i, n);
    // The bitmap says the number is held but no slot has a clip of that name, so there is nothing
    // to share and the map is dumped for diagnosis.
    DumpClipNumberMap();
    return HDAVC_DB_LOGGED(kDbSource, kOutOfStep);
}

// Play item i gets its clip in slot i. An item whose name cannot be read is skipped and a failed
// load does not stop the others; the first load error is returned.
UInt32 hdAvcIfo_DB::BindPlayListClips(UInt32 p) {
    hdAvcIfo_Mpls& pl = *GetPlayList(p);
    UInt32 first = 0;
    for (UInt32 i = 0; i < pl.GetPlayItemCount(); ++i) {
        char name[6] = {};
        if (pl.GetClipName(i, name) != 0) continue;
        if (UInt32 rc = SetClipInfo(i, name); rc != 0 && first == 0) first = rc;
    }
    return first;
}

// Slot n is emptied first. Without an index or a latest title the result is 0 and the slot stays
// empty, so callers must check IsPlayListExist as well as the code.
UInt32 hdAvcIfo_DB::LoadLatestPlayList(UInt32 n) {
    if (IsPlayListExist(n))
        if (UInt32 rc = ReleasePlayList(n); rc != 0) return rc;
    if (!mp_index) return 0;
    UInt16 index = 0;
    char name[6] = {};
    UInt32 rc = mp_index->GetExtData()->GetTable()->GetLatestType1Title(&index, name);
    if (rc == kNoEntry) return 0;
    if (rc != 0) return HDAVC_DB_LOGGED(kDbSource, rc);
    return SetPlayList(n, name);
}

// ---- whole files ----

UInt32 hdAvcIfo_DB::CreateIndex() {
    if (mp_index) return HDAVC_DB_LOGGED(kDbSource, kExists);
    if (mp_file == nullptr) return HDAVC_DB_LOGGED(kDbSource, kBadArgument);
    mp_index.reset(new (std::nothrow) hdAvcIfo_Index(mp_file, mp_ver, DeviceKind()));
    // The extension data is tested here because the rest of the class uses it without a check; an
    // index without it is not kept.
    if (!mp_index || !mp_index->GetExtData()) {
        mp_index.reset();
        return HDAVC_DB_LOGGED(kDbSource, kNoMemory);
    }
    mp_index->GetExtData()->GetUIAppInfo()->SetTvSystemFlags(mp_config != nullptr ? mp_config->GetTvSystem() : 0, 1);
    return 0;
}

UInt32 hdAvcIfo_DB::ResetIndex() {
    if (!mp_index) return 0;
    mp_index->Initialize();
    // Applied again after Initialize, as in CreateIndex, so a reset index and a new one start
    // alike.
    mp_index->GetExtData()->GetUIAppInfo()->SetTvSystemFlags(mp_config != nullptr ? mp_config->GetTvSystem() : 0, 1);
    return 0;
}

UInt32 hdAvcIfo_DB::CreateMovieObject() {
    if (mp_movieObject) return HDAVC_DB_LOGGED(kDbSource, kExists);
    if (mp_file == nullptr) return HDAVC_DB_LOGGED(kDbSource, kBadArgument);
    mp_movieObject.reset(new (std::nothrow) hdAvcIfo_MovieObject(mp_file, mp_ver, DeviceKind()));
    return mp_movieObject ? 0 : HDAVC_DB_LOGGED(kDbSource, kNoMemory);
}

UInt32 hdAvcIfo_DB::ReleaseIndex() {
    mp_index.reset();
    return 0;
}

UInt32 hdAvcIfo_DB::ReleaseMovieObject() {
    mp_movieObject.reset();
    return 0;
}

// Starts from a new or reset index so that nothing of an earlier read remains. Leaves one of four
// statuses: kNotUpdated, kProhibitUpdate, kNotFound or kIllegalData.
UInt32 hdAvcIfo_DB::ReadIndex() {
    UInt32 rc = mp_index ? ResetIndex() : CreateIndex();
    if (rc != 0) return rc;
    bool readOnly = false;
    UInt8 protect = 0;
    rc = ReadFile(*mp_index, mp_file->GetIndexFileName(), mp_file->GetBdmvPath(),
                  &readOnly, true);
    if (rc != 0 && m_backupFiles != 0) {
        // Drops what the failed read may have left, so the backup is not mixed with parts of the
        // main file.
        mp_index->Initialize();
        UInt32 backup = ReadFile(*mp_index, mp_file->GetIndexFileName(), mp_file->GetBackupPath(), &readOnly, true);
        if (backup == 0) rc = 0;
    }
    if (rc == 0) {
        mp_index->GetExtData()->GetUIAppInfo()->GetWriteProtectFlag(&protect);
        // On device kind 4, an index without the application info flag counts as illegal even
        // though it was read without error.
        if (DeviceKind() == 4 && mp_index->HasAppInfoFlag() == 0) {
            mp_index->Initialize();
            mp_index->GetStatus()->SetStatus(hdAvcIfo_Status::kIllegalData);
            return HDAVC_DB_LOGGED(kDbSource, kIllegalData);
        }
        // Besides a writable file and our own extension data, the index needs a clear write
        // protect flag to be updatable.
        mp_index->GetStatus()->SetStatus(!readOnly && protect == 0 && mp_index->IsOwnExtData() != 0
                                             ? hdAvcIfo_Status::kNotUpdated
                                             : hdAvcIfo_Status::kProhibitUpdate);
        return 0;
    }
    if (rc == kSetNotFound) {
        mp_index->GetStatus()->SetStatus(hdAvcIfo_Status::kNotFound);
    } else {
        mp_index->Initialize();
        mp_index->GetStatus()->SetStatus(hdAvcIfo_Status::kIllegalData);
    }
    return HDAVC_DB_LOGGED(kDbSource, rc);
}

UInt32 hdAvcIfo_DB::ReadMovieObject() {
    UInt32 rc = 0;
    if (mp_movieObject)
        mp_movieObject->Initialize();
    else if ((rc = CreateMovieObject()) != 0)
        return rc;
    bool readOnly = false;
    rc = ReadFile(*mp_movieObject, mp_file->GetMovieObjectFileName(), mp_file->GetBdmvPath(), &readOnly, false);
    if (rc != 0 && m_backupFiles != 0 &&
        ReadFile(*mp_movieObject, mp_file->GetMovieObjectFileName(), mp_file->GetBackupPath(), &readOnly, false) == 0)
        rc = 0;
    if (rc == 0) {
        // Ownership plays no part here, unlike for the index and playlists: only the file's
        // read-only state decides.
        mp_movieObject->GetStatus()->SetStatus(readOnly ? hdAvcIfo_Status::kProhibitUpdate
                                                        : hdAvcIfo_Status::kNotUpdated);
        return 0;
    }
    if (rc == kSetNotFound) {
        mp_movieObject->GetStatus()->SetStatus(hdAvcIfo_Status::kNotFound);
    } else {
        mp_movieObject->Initialize();
        mp_movieObject->GetStatus()->SetStatus(hdAvcIfo_Status::kIllegalData);
    }
    return HDAVC_DB_LOGGED(kDbSource, rc);
}

// Hands the file layer the chain of seamlessly connected stream files at the end of the playlist,
// from the last item backwards. An item with connection condition 1 starts a chain. With
// conditions 1, 1, 5, 5 for items 0 to 3, items 3, 2 and 1 are passed and the walk ends, provided
// the file layer keeps asking for more.
UInt32 hdAvcIfo_DB::SetupSeamlessFiles(UInt32 p) {
    hdAvcIfo_Mpls& pl = *GetPlayList(p);
    UInt32 count = pl.GetPlayItemCount();
    // Zero items must leave here, since count - 1 would wrap around.
    if (count == 0) {
        HDAVC_DB_LOG(kDbSource, 0xa0810004);
        return 0;
    }
    UInt32 failure = 0;
    UInt8 more = 0;
    bool seamless = false;
    UInt32 i = count - 1;
    // Fetches one play item's stream file name and connection condition. `name` must have 16
    // bytes; it is cleared first so that the extension follows the five name characters.
    auto item = [&](UInt32 n, char* name, UInt8* condition) {
        PlayItemDesc desc{};
        UInt32 rc = pl.GetPlayItemGI(n, &desc);
        if (rc != 0) return rc;
        std::memset(name, 0, 16);
        std::memcpy(name, desc.clipName, 5);
        mp_file->AppendStreamExt(name);
        *condition = desc.connectionCondition;
        return 0u;
    };
    char name[16];
    UInt8 condition = 0;
    if ((failure = item(i, name, &condition)) == 0) {
        seamless = condition != 1;
        mp_file->SetLastSeamlessFile(name, condition == 1, &more);
    }
    // Stops at the item that starts the chain, at item 0, when the file layer wants no more names,
    // or at the first failure.
    while (more != 0 && seamless && i > 0 && failure == 0) {
        --i;
        if ((failure = item(i, name, &condition)) != 0) break;
        seamless = condition != 1;
        mp_file->SetPrevSeamlessFile(name, condition == 1, &more);
    }
    // The call with a null name closes the list and is made even after a failure; that earlier
    // failure is then the one returned.
    UInt32 rc = mp_file->SetPrevSeamlessFile(nullptr, false, &more);
    return failure != 0 ? failure : rc;
}

UInt32 hdAvcIfo_DB::LoadDB(UInt8* mismatch) {
    if (mismatch != nullptr) *mismatch = 0;
    // A write a power cut ended is finished or undone first; where the medium cannot be
    // written (protected), the reads below still fall back on its whole copies.
    HDAVC_DB_LOGGED(kDbSource, CompleteInterruptedWrite());
    UInt32 rc;
    if (!mp_index && (rc = CreateIndex()) != 0) return rc;
    // An index that has already been read is not read again. A missing one is no error here, so
    // loading continues on a medium without an index.
    if (mp_index->GetStatus()->GetStatus() == hdAvcIfo_Status::kInitial && (rc = ReadIndex()) != 0 &&
        rc != kSetNotFound)
        return rc;
    // Slot 0 is left out because LoadLatestPlayList releases and refills it next.
    for (UInt32 n = 1; n < m_playLists.size(); ++n)
        if (IsPlayListExist(n) && (rc = ReleasePlayList(n)) != 0) return rc;
    // The code is not needed: whether slot 0 is filled, and with what status, is checked right
    // after.
    LoadLatestPlayList(0);
    if (IsPlayListExist(0) && m_playLists[0]->GetStatus()->GetStatus() == hdAvcIfo_Status::kIllegalData &&
        (rc = ReleasePlayList(0)) != 0)
        return rc;
    // A latest playlist without play items has no last stream file: nothing continues seamlessly.
    if (!IsPlayListExist(0) || CheckPlayListStatus(0) != 0 || m_playLists[0]->GetPlayItemCount() == 0)
        return HDAVC_DB_LOGGED(kDbSource, mp_file->SetSeamlessFile(static_cast<UInt32>(0)));
    // The length query below uses a bare file name, so the stream directory has to be current.
    HDAVC_DB_LOGGED(kDbSource, mp_file->ChdirWithChk(mp_file->GetStreamPath()));
    hdAvcIfo_Mpls& pl = *m_playLists[0];
    // Cannot wrap, because an empty playlist has returned above.
    UInt32 last = pl.GetPlayItemCount() - 1;
    char name[16] = {};
    if ((rc = pl.GetClipName(last, name)) != 0) return HDAVC_DB_LOGGED(kDbSource, rc);
    mp_file->AppendStreamExt(name);
    HDAVC_DB_LOGGED(kDbSource, SetupSeamlessFiles(0));
    UInt64 length = 0;
    // An unreadable length counts as zero and so shows up as a mismatch, unless the clip has no
    // packets either.
    if (HDAVC_DB_LOGGED(kDbSource, mp_file->GetFileLength(name, &length)) != 0) length = 0;
    // Removes the stream extension so that the clip information extension can follow the five
    // digits.
    std::memset(name + 5, 0, sizeof name - 5);
    mp_file->AppendClipInfoExt(name);
    HDAVC_DB_LOGGED(kDbSource, SetClipInfo(last, name));
    // Without readable clip information the stream length cannot be judged, so the clip is dropped
    // and seamless continuation is switched off.
    if (IsClipInfoExist(last) && m_clips[last]->GetStatus()->GetStatus() == hdAvcIfo_Status::kIllegalData) {
        if ((rc = ReleaseClipInfo(last)) != 0) return rc;
        return HDAVC_DB_LOGGED(kDbSource, mp_file->SetSeamlessFile(static_cast<UInt32>(0)));
    }
    // Multiplied in 64 bits: 32 bits would wrap from 22,369,622 packets on, about 4 GB. An absent
    // clip gives the dummy's count.
    UInt64 expected = static_cast<UInt64>(GetClipInfo(last)->GetNumberOfSourcePackets()) * kSetSourcePacketBytes;
    rc = 0;
    if (length != expected) {
        hdAvcIfo_Mon::ErrStrLn(" ##### File Length Mismatch ##### ");
        hdAvcIfo_Mon::ErrStr(" File Name    : ");
        hdAvcIfo_Mon::ErrStrLn(name);
        hdAvcIfo_Mon::ErrStr(" Play Item No : ");
        hdAvcIfo_Mon::ErrDecLn(last);
        hdAvcIfo_Mon::ErrStr(" FS Length    : ");
        hdAvcIfo_Mon::ErrHexSp(8, static_cast<UInt32>(length >> 32));
        hdAvcIfo_Mon::ErrHexLn(8, static_cast<UInt32>(length));
        hdAvcIfo_Mon::ErrStr(" IFO Length   : ");
        hdAvcIfo_Mon::ErrHexSp(8, static_cast<UInt32>(expected >> 32));
        hdAvcIfo_Mon::ErrHexLn(8, static_cast<UInt32>(expected));
        // The last four digits of the name go into two 16-bit values; the first digit is left out.
        hdAvcIfo_Log::LogEvent(6, static_cast<UInt16>(name[1] << 8 | name[2]), static_cast<UInt16>(name[3] << 8 | name[4]),
                               static_cast<UInt16>(last));
        // The low 48 bits of the length in three 16-bit parts, highest first. The expected length
        // follows in the same form.
        hdAvcIfo_Log::LogEvent(0, static_cast<UInt16>(length >> 32), static_cast<UInt16>(length >> 16),
                               static_cast<UInt16>(length));
        hdAvcIfo_Log::LogEvent(1, static_cast<UInt16>(expected >> 32), static_cast<UInt16>(expected >> 16),
                               static_cast<UInt16>(expected));
        // The stream does not match its clip information, so nothing may continue from it. The
        // mismatch itself is told through the flag; the return value reports only whether this
        // call worked.
        rc = HDAVC_DB_LOGGED(kDbSource, mp_file->SetSeamlessFile(static_cast<UInt32>(0)));
        if (mismatch != nullptr) *mismatch = 1;
    }
    return rc;
}

// ---- writing ----

UInt32 hdAvcIfo_DB::FlushPlayList(UInt32 n) {
    // An empty slot is an error, while a playlist without changes succeeds with nothing written.
    if (!IsPlayListExist(n)) return HDAVC_DB_LOGGED(kDbSource, kAbsent);
    hdAvcIfo_Mpls& pl = *m_playLists[n];
    if (!pl.GetStatus()->IsUpdated()) return 0;
    hdAvcIfo_Util::TimeZoneForm zone{};
    hdAvcIfo_Util::DateValues now{};
    hdAvcIfo_Util::GetCurrentDateTime(&zone, &now);
    // Time, version, maker and product are stamped just before writing. Each step runs only if
    // those before it succeeded, and a failure leaves the file untouched.
    UInt32 rc = pl.GetExtData()->SetRecordTime(&zone, &now);
    if (rc == 0) pl.GetExtData()->SetOwnVersion(mp_ver->GetExtDataIdCode(hdAvcIfo_Ver::kPlayList, 2));
    if (rc == 0)
        rc = pl.GetExtData()->SetMaker(mp_ver->GetMakerCode(hdAvcIfo_Ver::kPlayList, 0),
                                       mp_ver->GetMakerCode(hdAvcIfo_Ver::kPlayList, 1));
    char product[16];
    GetProductName(product);
    if (rc == 0) rc = pl.SetProductName(product);
    if (rc != 0) return HDAVC_DB_LOGGED(kDbSource, rc);
    char file[11] = {};
    std::memcpy(file, pl.GetName(), 5);
    mp_file->AppendPlayListExt(file);
    return WriteFile(pl, file, mp_file->GetPlayListPath());
}

UInt32 hdAvcIfo_DB::FlushClipInfo(UInt32 n) {
    if (!IsClipInfoExist(n)) return HDAVC_DB_LOGGED(kDbSource, kAbsent);
    hdAvcIfo_Clpi& clip = *m_clips[n];
    if (!clip.GetStatus()->IsUpdated()) return 0;
    clip.GetExtData()->SetOwnVersion(mp_ver->GetExtDataIdCode(hdAvcIfo_Ver::kClipInfo, 2));
    clip.GetExtData()->SetMakerCodes(mp_ver->GetMakerCode(hdAvcIfo_Ver::kClipInfo, 0),
                                     mp_ver->GetMakerCode(hdAvcIfo_Ver::kClipInfo, 1));
    char file[11] = {};
    std::memcpy(file, clip.GetName(), 5);
    mp_file->AppendClipInfoExt(file);
    return WriteFile(clip, file, mp_file->GetClipInfPath());
}

UInt32 hdAvcIfo_DB::FlushIndex() {
    if (!mp_index) return HDAVC_DB_LOGGED(kDbSource, kAbsent);
    if (!mp_index->GetStatus()->IsUpdated()) return 0;
    hdAvcIfo_Util::TimeZoneForm zone{};
    hdAvcIfo_Util::DateValues now{};
    hdAvcIfo_Util::GetCurrentDateTime(&zone, &now);
    hdAvcIfo_IndexExtData& ext = *mp_index->GetExtData();
    UInt32 rc = ext.SetRecordTime(&zone, &now);
    // The version is cut to one byte here, where the playlist and clip calls pass the value on
    // uncast.
    if (rc == 0) mp_index->SetExtDataVersion(static_cast<UInt8>(mp_ver->GetExtDataIdCode(hdAvcIfo_Ver::kIndex, 2)));
    if (rc == 0)
        rc = ext.SetMakerCodes(mp_ver->GetMakerCode(hdAvcIfo_Ver::kIndex, 0), mp_ver->GetMakerCode(hdAvcIfo_Ver::kIndex, 1));
    char product[16];
    GetProductName(product);
    if (rc == 0) rc = mp_index->SetProductName(product);
    if (rc != 0) return HDAVC_DB_LOGGED(kDbSource, rc);
    return WriteFile(*mp_index, mp_file->GetIndexFileName(), mp_file->GetBdmvPath());
}

// The movie object is regenerated at each flush and written with the time of the writing.
struct hdavc_mobj_writer {
    // Gives the movie object the parameterless Write that WriteFile calls. It holds only a
    // reference, so it must not outlive the movie object.
    hdAvcIfo_MovieObject& object;
    UInt32 Write() {
        hdAvcIfo_Util::TimeZoneForm zone{};
        hdAvcIfo_Util::DateValues now{};
        hdAvcIfo_Util::GetCurrentDateTime(&zone, &now);
        return object.WriteWithTimeStamp(&zone, &now);
    }
};

UInt32 hdAvcIfo_DB::FlushMovieObject() {
    if (!mp_movieObject) return HDAVC_DB_LOGGED(kDbSource, kAbsent);
    if (!mp_movieObject->GetStatus()->IsUpdated()) return 0;
    hdavc_mobj_writer writer{*mp_movieObject};
    return WriteFile(writer, mp_file->GetMovieObjectFileName(), mp_file->GetBdmvPath());
}

// Stops at the first failure, unlike the release methods. The playlists not reached keep their
// updated status and can be flushed by a later call.
UInt32 hdAvcIfo_DB::FlushAllPlayLists() {
    for (UInt32 n = 0; n < m_playLists.size(); ++n)
        if (IsPlayListExist(n) && m_playLists[n]->GetStatus()->IsUpdated())
            if (UInt32 rc = FlushPlayList(n); rc != 0) return rc;
    return 0;
}

UInt32 hdAvcIfo_DB::FlushAllClipInfo() {
    for (UInt32 n = 0; n < m_clips.size(); ++n)
        if (IsClipInfoExist(n) && m_clips[n]->GetStatus()->IsUpdated())
            if (UInt32 rc = FlushClipInfo(n); rc != 0) return rc;
    return 0;
}

bool hdAvcIfo_DB::IsAnyUpdated() const {
    if (mp_index && mp_index->GetStatus()->IsUpdated()) return true;
    if (mp_movieObject && mp_movieObject->GetStatus()->IsUpdated()) return true;
    for (hdAvcIfo_Mpls* pl : m_playLists)
        if (pl != nullptr && pl->GetStatus()->IsUpdated()) return true;
    return CountUpdatedClipInfo() != 0;
}

// Counts slots, not clips: an updated clip shared by three slots adds three.
UInt32 hdAvcIfo_DB::CountUpdatedClipInfo() const {
    UInt32 count = 0;
    for (hdAvcIfo_Clpi* clip : m_clips) count += clip != nullptr && clip->GetStatus()->IsUpdated();
    return count;
}

namespace hdavc_db_set {
void NotUpdated(hdAvcIfo_Status* status) {
    // Only an updated status is changed. Setting it unconditionally would make objects marked
    // kProhibitUpdate, kNotFound or kIllegalData look usable.
    if (status->IsUpdated()) status->SetStatus(hdAvcIfo_Status::kNotUpdated);
}
}  // namespace hdavc_db_set

void hdAvcIfo_DB::ResetIndexUpdated() {
    if (mp_index) NotUpdated(mp_index->GetStatus());
    if (mp_movieObject) NotUpdated(mp_movieObject->GetStatus());
}
void hdAvcIfo_DB::ResetPlayListUpdated() {
    for (hdAvcIfo_Mpls* pl : m_playLists)
        if (pl != nullptr) NotUpdated(pl->GetStatus());
}
void hdAvcIfo_DB::ResetClipInfoUpdated() {
    for (hdAvcIfo_Clpi* clip : m_clips)
        if (clip != nullptr) NotUpdated(clip->GetStatus());
}
void hdAvcIfo_DB::ResetAllUpdated() {
    ResetIndexUpdated();
    ResetPlayListUpdated();
    ResetClipInfoUpdated();
}

// An empty slot gives 0 as well, so existence must be tested separately, as LoadDB does.
UInt32 hdAvcIfo_DB::CheckPlayListStatus(UInt32 n) {
    if (!IsPlayListExist(n)) return 0;
    Int32 s = m_playLists[n]->GetStatus()->GetStatus();
    return s == hdAvcIfo_Status::kNotFound ? kSetNotFound : s == hdAvcIfo_Status::kIllegalData ? kIllegalData : 0;
}

UInt32 hdAvcIfo_DB::CheckClipUpdatable(UInt32 n) {
    if (!IsClipInfoExist(n)) return 0;
    Int32 s = m_clips[n]->GetStatus()->GetStatus();
    return s == hdAvcIfo_Status::kNotFound ? kSetNotFound : s == hdAvcIfo_Status::kIllegalData ? kIllegalData : 0;
}

// ---- slot moves and renames ----

void hdAvcIfo_DB::ReportOutOfStep(UInt32 number, UInt32 slot, const char* name) const {
    hdAvcIfo_Log::LogError(kDbSource, __LINE__, kOutOfStep);
    DumpClipNumberMap();
    DumpSlots();
    // The last two digits as characters: "00123" gives 0x3233. Without a name the value is two
    // question marks.
    UInt16 tail = name != nullptr ? static_cast<UInt16>(name[3] << 8 | name[4]) : 0x3f3f;
    hdAvcIfo_Log::LogEvent(3, static_cast<UInt16>(number), static_cast<UInt16>(slot), tail);
}

// Despite the name no clip is duplicated: both slots then hold the same object. Unlike
// ShareClipInfo, an occupied target is refused instead of released.
UInt32 hdAvcIfo_DB::CopyClipInfoSlot(UInt32 from, UInt32 to) {
    if (from >= m_clips.size() || to >= m_clips.size() || m_clips[from] == nullptr || from == to)
        return HDAVC_DB_LOGGED(kDbSource, kBadArgument);
    if (m_clips[to] != nullptr) return HDAVC_DB_LOGGED(kDbSource, kExists);
    m_clips[to] = m_clips[from];
    return 0;
}

UInt32 hdAvcIfo_DB::MovePlayList(UInt32 from, UInt32 to) {
    if (from >= m_playLists.size() || to >= m_playLists.size() || m_playLists[from] == nullptr)
        return HDAVC_DB_LOGGED(kDbSource, kBadArgument);
    // Must come before the release below, which would otherwise drop the very playlist being
    // moved.
    if (from == to) return 0;
    if (m_playLists[to] != nullptr)
        if (UInt32 rc = ReleasePlayList(to); rc != 0) return rc;
    m_playLists[to] = m_playLists[from];
    // The source slot is cleared so that the move leaves no second holder.
    m_playLists[from] = nullptr;
    return 0;
}

UInt32 hdAvcIfo_DB::RenameClipInfo(UInt32 n, const char* name) {
    if (name == nullptr || !IsClipInfoExist(n) || NumberOf(name) > kMaxClipNumber)
        return HDAVC_DB_LOGGED(kDbSource, kBadArgument);
    // This may point into the clip's own storage, so it is used only before SetName. Slots sharing
    // the clip all see the new name.
    const char* old = m_clips[n]->GetName();
    UInt32 oldNumber = NumberOf(old);
    if (!IsClipNumberHeld(oldNumber)) ReportOutOfStep(oldNumber, n, old);
    // The old bit goes before the new one is tested, so renaming a clip to its own number is not
    // taken for a clash. A disagreement is only reported; the rename goes ahead.
    MarkClip(oldNumber, false);
    UInt32 newNumber = NumberOf(name);
    if (IsClipNumberHeld(newNumber)) ReportOutOfStep(newNumber, n, name);
    MarkClip(newNumber, true);
    return HDAVC_DB_LOGGED(kDbSource, m_clips[n]->SetName(name));
}

// ---- removing files ----

UInt32 hdAvcIfo_DB::RemoveFrom(const char* directory, const char* fileName) {
    if (fileName == nullptr || mp_file == nullptr) return HDAVC_DB_LOGGED(kDbSource, kBadArgument);
    UInt32 rc = mp_file->ChdirWithChk(directory);
    if (rc == 0) rc = mp_file->Remove(fileName);
    // A file or directory that does not exist counts as removed, so a deletion can be repeated.
    return rc == kSetNotFound ? 0 : HDAVC_DB_LOGGED(kDbSource, rc);
}

UInt32 hdAvcIfo_DB::RemovePlayListFile(const char* fileName) { return RemoveFrom(mp_file->GetPlayListPath(), fileName); }

UInt32 hdAvcIfo_DB::RemoveClipInfoFile(const char* fileName) { return RemoveFrom(mp_file->GetClipInfPath(), fileName); }

// Works in the caller's buffer, which must have room for the extensions and is changed on return.
// The clip information file goes before the stream file.
UInt32 hdAvcIfo_DB::RemoveClipFiles(char* nameBuffer) {
    if (nameBuffer == nullptr || mp_file == nullptr) return HDAVC_DB_LOGGED(kDbSource, kBadArgument);
    mp_file->AppendClipInfoExt(nameBuffer);
    UInt32 rc = mp_file->ChdirWithChk(mp_file->GetClipInfPath());
    if (rc == 0) rc = mp_file->Remove(nameBuffer);
    mp_file->AppendStreamExt(nameBuffer);
    if (rc != 0 && rc != kSetNotFound) return HDAVC_DB_LOGGED(kDbSource, rc);  // the stream stays with its clip
    rc = mp_file->ChdirWithChk(mp_file->GetStreamPath());
    if (rc == 0) rc = mp_file->Remove(nameBuffer);
    return rc == kSetNotFound ? 0 : HDAVC_DB_LOGGED(kDbSource, rc);
}

// Visits the clip names of the play items, then those of the sub play items, and stops at the
// first nonzero code from a getter or the visitor. A name used several times is visited several
// times.
template <class F>
UInt32 hdAvcIfo_DB::ForEachClipName(UInt32 p, F visit) {
    hdAvcIfo_Mpls& pl = *GetPlayList(p);
    UInt32 rc = 0;
    for (UInt32 i = 0; i < pl.GetPlayItemCount(); ++i) {
        char name[6] = {};
        if ((rc = pl.GetClipName(i, name)) != 0 || (rc = visit(name)) != 0) return HDAVC_DB_LOGGED(kDbSource, rc);
    }
    hdAvcIfo_PlayList::HeaderRecord header{};
    pl.GetPlayList()->GetHeader(&header);
    for (UInt32 s = 0; s < header.number_of_SubPaths; ++s) {
        SubPathHead head{};
        if ((rc = pl.GetSubPath(s, &head)) != 0) return HDAVC_DB_LOGGED(kDbSource, rc);
        for (UInt32 k = 0; k < head.number_of_SubPlayItems; ++k) {
            SubPlayItemRecord sub{};
            char name[6] = {};
            if ((rc = pl.GetSubPlayItem(s, k, &sub)) != 0) return HDAVC_DB_LOGGED(kDbSource, rc);
            std::memcpy(name, sub.Clip_Information_file_name, 5);
            if ((rc = visit(name)) != 0) return HDAVC_DB_LOGGED(kDbSource, rc);
        }
    }
    return 0;
}

// Loads the playlist into slot 0, replacing what was there, because its items name the clips to
// delete. A playlist that is not found means there is nothing to do.
UInt32 hdAvcIfo_DB::DeletePlayListWithClips(const char* fileName) {
    if (fileName == nullptr || mp_file == nullptr) return HDAVC_DB_LOGGED(kDbSource, kBadArgument);
    UInt32 rc = SetPlayList(0, fileName);
    if (rc == kSetNotFound) return 0;
    if (rc != 0) return HDAVC_DB_LOGGED(kDbSource, rc);
    char previous[6] = {};
    rc = ForEachClipName(0, [&](const char* name) -> UInt32 {
        // Skips only repeats that follow each other. A later repeat does no harm, since removing a
        // missing file succeeds.
        if (std::memcmp(name, previous, 5) == 0) return 0;
        std::memcpy(previous, name, 5);
        char buffer[16] = {};
        std::memcpy(buffer, name, 5);
        return RemoveClipFiles(buffer);
    });
    // The playlist file is removed last. If a clip cannot be deleted, the file remains and still
    // names the clips for another attempt.
    if (rc != 0) return rc;
    ReleasePlayList(0);
    char file[16] = {};
    std::strncpy(file, fileName, sizeof file - 1);
    // Only a bare five-character name gets the extension; DeleteListedPlayLists passes names that
    // already have it.
    if (std::strlen(file) == 5) mp_file->AppendPlayListExt(file);
    return RemovePlayListFile(file);
}

UInt32 hdAvcIfo_DB::DeleteListedPlayLists(bool topMenu) {
    if (!mp_index) return HDAVC_DB_LOGGED(kDbSource, kAbsent);
    hdAvcIfo_IndexExtData& ext = *mp_index->GetExtData();
    hdAvcIfo_TableOfPLs& table = *ext.GetTable();
    // Works on entry 0 each time, as removing it changes the count and the position of the rest.
    // An entry leaves the index only after its files are gone, so a failure keeps it listed.
    while ((topMenu ? table.TopCount() : table.FirstCount()) > 0) {
        char name[16] = {};
        UInt32 rc = topMenu ? table.GetTopMenuName(0, name) : table.GetFirstPlaybackName(0, name);
        if (rc != 0) return HDAVC_DB_LOGGED(kDbSource, rc);
        mp_file->AppendPlayListExt(name);
        if ((rc = DeletePlayListWithClips(name)) != 0) return rc;
        rc = topMenu ? ext.RemoveTopMenuPlayList(0) : ext.RemoveFirstPlaybackPlayList(0);
        if (rc != 0) return HDAVC_DB_LOGGED(kDbSource, rc);
    }
    return 0;
}

UInt32 hdAvcIfo_DB::DeleteFirstPlaybackPlayLists() { return DeleteListedPlayLists(false); }

UInt32 hdAvcIfo_DB::DeleteTopMenuPlayLists() { return DeleteListedPlayLists(true); }

UInt32 hdAvcIfo_DB::RemovePlayListClipsFromIndex(UInt32 p) {
    if (!IsPlayListExist(p) || !mp_index) return HDAVC_DB_LOGGED(kDbSource, kAbsent);
    hdAvcIfo_IndexMakerPriv& maker = *mp_index->GetExtData()->GetMakerPriv();
    return ForEachClipName(p, [&](const char* name) -> UInt32 {
        UInt16 at = maker.FindClipEntry(name);
        // 0xffff means the clip has no entry of its own; it is then removed from the invalid clips
        // instead.
        if (at != 0xffff) return maker.RemoveClipEntry(at);
        return maker.RemoveInvalidClip(name);
    });
}

// ---- diagnostics ----

void hdAvcIfo_DB::PrintStatusName(UInt32 status) {
    // Indexed by the status value, so the order must follow the numbering of hdAvcIfo_Status.
    // Values from 6 up print as unknown.
    static const char* const kNames[] = {"INITIAL", "UPDATED", "NOT_UPDATED", "PROHIBIT_UPDATE", "NOT_FOUND", "ILLEGAL_DATA"};
    hdAvcIfo_Mon::ErrStrLn(status < 6 ? kNames[status] : "UNKNOWN_STATUS");
}

namespace {
void PrintAddress(const void* object) {
    hdAvcIfo_Mon::ErrStr("[");
    // Prints the low 32 bits of the address, enough to recognize the same object in two lines. The
    // caller prints the closing bracket.
    hdAvcIfo_Mon::ErrHex(8, static_cast<UInt32>(reinterpret_cast<std::uintptr_t>(object)));
}
}  // namespace

void hdAvcIfo_DB::DumpSlots() const {
    if (mp_index) {
        hdAvcIfo_Mon::ErrStr(" Index           : ");
        PrintAddress(mp_index.get());
        hdAvcIfo_Mon::ErrStr("]            ");
        PrintStatusName(static_cast<UInt32>(mp_index->GetStatus()->GetStatus()));
    }
    if (mp_movieObject) {
        hdAvcIfo_Mon::ErrStr(" Movie Object    : ");
        PrintAddress(mp_movieObject.get());
        hdAvcIfo_Mon::ErrStr("]            ");
        PrintStatusName(static_cast<UInt32>(mp_movieObject->GetStatus()->GetStatus()));
    }
    auto playList = [](const hdAvcIfo_Mpls& pl) {
        PrintAddress(&pl);
        hdAvcIfo_Mon::ErrStr("] ");
        hdAvcIfo_Mon::ErrStr(pl.GetName());
        hdAvcIfo_Mon::ErrStr(".mpls ");
        PrintStatusName(static_cast<UInt32>(const_cast<hdAvcIfo_Mpls&>(pl).GetStatus()->GetStatus()));
    };
    for (UInt32 n = 0; n < m_playLists.size(); ++n) {
        if (m_playLists[n] == nullptr) continue;
        hdAvcIfo_Mon::ErrStr(" Play List[ ");
        hdAvcIfo_Mon::ErrDecW(2, n);
        hdAvcIfo_Mon::ErrStr(" ] : ");
        playList(*m_playLists[n]);
    }
    if (mp_dummyPlayList) {
        hdAvcIfo_Mon::ErrStr(" Play List[ -- ] : ");
        playList(*mp_dummyPlayList);
    }
    auto clip = [](const hdAvcIfo_Clpi& c) {
        PrintAddress(&c);
        hdAvcIfo_Mon::ErrStr("] ");
        hdAvcIfo_Mon::ErrStr(c.GetName());
        hdAvcIfo_Mon::ErrStr(".clpi ");
        PrintStatusName(static_cast<UInt32>(const_cast<hdAvcIfo_Clpi&>(c).GetStatus()->GetStatus()));
    };
    // A shared clip is listed under each of its slots with the same address, which is how sharing
    // shows in the dump.
    for (UInt32 n = 0; n < m_clips.size(); ++n) {
        if (m_clips[n] == nullptr) continue;
        hdAvcIfo_Mon::ErrStr(" Clip Info[");
        hdAvcIfo_Mon::ErrDecW(4, n);
        hdAvcIfo_Mon::ErrStr("] : ");
        clip(*m_clips[n]);
    }
    if (mp_dummyClip) {
        hdAvcIfo_Mon::ErrStr(" Clip Info[----] : ");
        clip(*mp_dummyClip);
    }
}

void hdAvcIfo_DB::DumpClipNumberMap() const {
    // The highest held number limits the output to the blocks of 1000 that are needed: 2345 prints
    // the blocks from 0, 1000 and 2000. With none held, the first block is still printed.
    UInt32 highest = 0;
    for (UInt32 k = 0; k <= kMaxClipNumber; ++k)
        if (IsClipNumberHeld(k)) highest = k;
    for (UInt32 group = 0; group <= highest; group += 1000) {
        if (group > 0) {
            hdAvcIfo_Mon::ErrNewLine();
            hdAvcIfo_Mon::ErrNewLine();
        }
        hdAvcIfo_Mon::ErrStr("      0         1         2         3         4         ");
        hdAvcIfo_Mon::ErrNewLine();
        hdAvcIfo_Mon::ErrStr("      01234567890123456789012345678901234567890123456789");
        for (UInt32 row = group; row < group + 1000 && row <= kMaxClipNumber; row += 50) {
            hdAvcIfo_Mon::ErrNewLine();
            hdAvcIfo_Mon::ErrDecW(5, row);
            hdAvcIfo_Mon::ErrSpace();
            // Fifty numbers per row, 'O' for held and '-' for free; numbers past the maximum come
            // out as '-'.
            for (UInt32 k = row; k < row + 50; ++k) hdAvcIfo_Mon::ErrChar(IsClipNumberHeld(k) ? 'O' : '-');
        }
    }
    hdAvcIfo_Mon::ErrNewLine();
}
