// Writing the set's changed files so that a power cut at any write leaves each of them whole:
// every file's new version goes first into BDMV\BACKUP (the folders the finalize copies use,
// which every reader of the medium falls back on when a file will not read), then over the
// file itself.
//
// On a medium whose BACKUP holds no files (the medium is not finalized) the copies live only
// while a write runs, between two empty marker files beside the index:
//   1. "UPDATE.NEW" made: a write has begun, its copies may be partial;
//   2. every copy written and the volume flushed, "UPDATE.OK" made: the copies are whole;
//   3. the files themselves written, the volume flushed;
//   4. the copies removed, "UPDATE.OK", the copy folders, then "UPDATE.NEW" (the marker that
//      says the copies are ours goes last).
// The next load (CompleteInterruptedWrite) finds an interrupted write by "UPDATE.NEW": with
// "UPDATE.OK" the copies are whole and go over the files (the write is done as it was
// meant), without it the files were never touched and the copies go. Either way the medium
// is left as after a whole write or as before it, and BACKUP as before (none on a medium of
// 8.3 names, where a BACKUP folder means a finalized medium; the empty one of the BDMV naming
// kept). Each step can be cut and done again. One copy outlives an undone write: the clip
// information of a stream the medium holds without its own, which only that copy describes,
// goes beside the stream (KeepClipCopiesOfStreams). A recording no journal follows makes
// "UPDATE.NEW" as it opens its stream (MarkUnjournalledRecording): a cut before its close's
// database write leaves the marker of a write of the camera's own, and the next load takes the
// medium for the camera's; the close's write finds the marker and takes it away with its own.
//
// A medium whose BACKUP holds files already (finalized) keeps them as current copies: each
// file's copy is written before the file, and stays.
#include <cstring>
#include <string>
#include <vector>

#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"

namespace hdavc_db_copies {
constexpr const char* kCopiesSource = "./DB/hdAvcIfo_DB";
constexpr UInt32 kCopiesNotFound = 0xa0810005;
constexpr UInt32 kCopiesNoMoreEntry = 0xa0810004;
constexpr UInt32 kCopiesExists = 0xa0510025;
constexpr const char* kWriteBegun = "UPDATE.NEW";
constexpr const char* kCopiesWhole = "UPDATE.OK";
constexpr UInt32 kCreate = 2;  // the file object's open mode of a new file

// Whether the named file is in the current folder.
bool copies_has(hdAvcIfo_File& file, const char* name) {
    UInt32 status[2] = {};
    return file.GetFileEntryStatus(name, status) == 0;
}

// An empty marker file in the current folder; one already there counts as made.
UInt32 copies_mark(hdAvcIfo_File& file, const char* name) {
    UInt32 rc = file.Open(name, kCreate, 0);
    if (rc == kCopiesExists) return 0;
    if (rc != 0) return rc;
    return file.Close();
}

UInt32 copies_unmark(hdAvcIfo_File& file, const char* name) {
    UInt32 rc = file.Remove(name);
    return rc == kCopiesNotFound ? 0 : rc;
}

// The names of the files of a folder; a folder that is not there has none.
UInt32 copies_names(hdAvcIfo_File& file, const char* folder, std::vector<std::string>* names) {
    names->clear();
    UInt32 rc = file.ChdirWithChk(folder);
    if (rc == kCopiesNotFound) return 0;
    if (rc != 0) return rc;
    char name[hdAvcIfo_File::kNameBufferSize];
    for (rc = file.FindFirst(name, nullptr); rc == 0; rc = file.FindNext(name, nullptr)) names->push_back(name);
    return rc == kCopiesNoMoreEntry ? 0 : rc;
}

// Whether the named file of the current folder has the head of whole clip information: its
// type, and the starts of its blocks within its length.
bool copies_whole_clip(hdAvcIfo_File& file, const char* name) {
    UInt64 length = 0;
    if (file.GetFileLength(name, &length) != 0 || length < 28) return false;
    UInt8 head[28] = {};
    UInt32 size = sizeof head;
    if (file.Open(name, 0, 0) != 0) return false;
    const UInt32 read = file.Read(head, &size);
    file.Close();
    if (read != 0 || size != sizeof head || std::memcmp(head, "HDMV", 4) != 0) return false;
    for (UInt32 at = 8; at < sizeof head; at += 4) {
        const UInt32 start = static_cast<UInt32>(head[at]) << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3];
        if (start > length) return false;
    }
    return true;
}

// The marker of a write begun beside the index, and the copies then transient; a finalized
// medium's copies are current (no load may take them away) and it gets no marker. With `flush`
// the marker is on the medium before anything after it.
UInt32 copies_mark_begun(hdAvcIfo_File& file, bool* transient, bool flush = true) {
    *transient = false;
    UInt32 entries = 0;
    UInt32 rc = file.ChdirWithChk(file.GetBackupPath());
    if (rc == 0) rc = file.GetDirEntryCount(&entries);
    if (rc != 0 && rc != kCopiesNotFound) return rc;
    if (rc == 0 && entries > 0) return 0;
    *transient = true;
    rc = file.ChdirWithChk(file.GetBdmvPath());
    if (rc == kCopiesNotFound && (rc = file.MkdirWithChk(file.GetBdmvPath())) == 0)
        rc = file.ChdirWithChk(file.GetBdmvPath());
    if (rc == 0) rc = copies_mark(file, kWriteBegun);
    if (rc == 0 && flush) rc = file.FlushVolume();
    return rc;
}

UInt32 copies_rmdir(hdAvcIfo_File& file, const char* folder) {
    UInt32 rc = file.ChdirWithChk(file.GetBdmvPath());
    if (rc == 0) rc = file.RmDir(folder, false);
    return rc == kCopiesNotFound ? 0 : rc;
}
}  // namespace hdavc_db_copies

using namespace hdavc_db_copies;

const char* hdAvcIfo_DB::CopyFolderOf(const char* directory) const {
    if (std::strcmp(directory, mp_file->GetPlayListPath()) == 0) return mp_file->GetBackupPlayListPath();
    if (std::strcmp(directory, mp_file->GetClipInfPath()) == 0) return mp_file->GetBackupClipInfPath();
    return mp_file->GetBackupPath();
}

void hdAvcIfo_DB::StartCopies() {
    m_copies = Copies::kWriting;
    m_copiesBegun = false;
    m_copiesTransient = false;
}

// At the first copy of a write: an interrupted write finished first, then the markers unless
// BACKUP holds the medium's own copies already.
UInt32 hdAvcIfo_DB::BeginCopiesOnMedium() {
    if (m_copiesBegun) return 0;
    m_copiesBegun = true;
    hdAvcIfo_File& file = *mp_file;
    // The marker a recording no journal follows made is this write's own: nothing was cut.
    UInt32 rc = m_recordingMarked ? 0 : CompleteInterruptedWrite();
    m_recordingMarked = false;
    if (rc != 0) return HDAVC_DB_LOGGED(kCopiesSource, rc);
    return HDAVC_DB_LOGGED(kCopiesSource, copies_mark_begun(file, &m_copiesTransient));
}

UInt32 hdAvcIfo_DB::CopiesWritten() {
    m_copies = Copies::kFiles;
    if (!m_copiesBegun || !m_copiesTransient) return 0;
    hdAvcIfo_File& file = *mp_file;
    UInt32 rc = file.FlushVolume();
    if (rc == 0) rc = file.ChdirWithChk(file.GetBdmvPath());
    if (rc == 0) rc = copies_mark(file, kCopiesWhole);
    if (rc == 0) rc = file.FlushVolume();
    return HDAVC_DB_LOGGED(kCopiesSource, rc);
}

// A failed write leaves its markers: the next write or load finishes it from them.
UInt32 hdAvcIfo_DB::EndCopies(UInt32 rc) {
    const bool remove = rc == 0 && m_copiesBegun && m_copiesTransient;
    m_copies = Copies::kOff;
    m_copiesBegun = m_copiesTransient = false;
    if (!remove) return rc;
    return HDAVC_DB_LOGGED(kCopiesSource, RemoveCopies());
}

UInt32 hdAvcIfo_DB::RemoveCopies() {
    hdAvcIfo_File& file = *mp_file;
    std::vector<std::string> names;
    UInt32 rc = 0;
    for (const char* folder : {file.GetBackupPlayListPath(), file.GetBackupClipInfPath(), file.GetBackupPath()}) {
        if (rc == 0) rc = copies_names(file, folder, &names);
        for (const std::string& name : names)
            if (rc == 0) rc = copies_unmark(file, name.c_str());
    }
    if (rc == 0) rc = file.ChdirWithChk(file.GetBdmvPath());
    if (rc == 0) rc = copies_unmark(file, kCopiesWhole);
    if (rc == 0) rc = copies_rmdir(file, file.GetBackupPlayListPath());
    if (rc == 0) rc = copies_rmdir(file, file.GetBackupClipInfPath());
    if (rc == 0 && (mp_config == nullptr || !mp_config->IsEcmaFileName()))
        rc = copies_rmdir(file, file.GetBackupPath());
    if (rc == 0) rc = file.ChdirWithChk(file.GetBdmvPath());
    if (rc == 0) rc = copies_unmark(file, kWriteBegun);
    if (rc == 0) rc = file.FlushVolume();
    return HDAVC_DB_LOGGED(kCopiesSource, rc);
}

UInt32 hdAvcIfo_DB::MarkUnjournalledRecording() {
    if (mp_file == nullptr || mp_file->HasDfsIf() == 0) return 0;
    bool transient = false;
    // The stream's own writes take the marker to the medium: no flush of its own.
    const UInt32 rc = copies_mark_begun(*mp_file, &transient, false);
    m_recordingMarked = rc == 0 && transient;
    return HDAVC_DB_LOGGED(kCopiesSource, rc);
}

UInt32 hdAvcIfo_DB::CompleteInterruptedWrite() {
    m_writeUndone = false;
    m_recordingMarked = false;
    if (mp_file == nullptr || mp_file->HasDfsIf() == 0) return 0;
    hdAvcIfo_File& file = *mp_file;
    UInt32 rc = file.ChdirWithChk(file.GetBdmvPath());
    if (rc == kCopiesNotFound) return 0;
    if (rc != 0) return HDAVC_DB_LOGGED(kCopiesSource, rc);
    if (!copies_has(file, kWriteBegun)) return 0;
    m_writeUndone = true;
    if (copies_has(file, kCopiesWhole)) {
        const struct {
            const char* copies;
            const char* files;
        } folders[] = {{file.GetBackupPlayListPath(), file.GetPlayListPath()},
                       {file.GetBackupClipInfPath(), file.GetClipInfPath()},
                       {file.GetBackupPath(), file.GetBdmvPath()}};
        std::vector<std::string> names;
        for (const auto& f : folders) {
            if (rc == 0) rc = copies_names(file, f.copies, &names);
            if (rc == 0 && !names.empty()) {
                rc = file.ChdirWithChk(f.files);
                if (rc == kCopiesNotFound && (rc = file.MkdirWithChk(f.files)) == 0) rc = file.ChdirWithChk(f.files);
            }
            for (const std::string& name : names)
                if (rc == 0) rc = file.CopyFile(f.copies, f.files, name.c_str());
        }
        if (rc == 0) rc = file.FlushVolume();
    } else if ((rc = KeepClipCopiesOfStreams()) != 0) {
        return HDAVC_DB_LOGGED(kCopiesSource, rc);
    }
    if (rc == 0) rc = RemoveCopies();
    return HDAVC_DB_LOGGED(kCopiesSource, rc);
}

// A write that never got to its files leaves no file changed, but the copies of the clip
// information of a stream the medium holds without one (a recording whose close wrote no
// more than the copies) are that recording's: they go beside the stream, where the load gives
// the stream its database from them.
UInt32 hdAvcIfo_DB::KeepClipCopiesOfStreams() {
    hdAvcIfo_File& file = *mp_file;
    std::vector<std::string> names;
    UInt32 rc = copies_names(file, file.GetBackupClipInfPath(), &names);
    for (const std::string& name : names) {
        if (rc != 0) break;
        if (mp_file->GetClipInfoNumber(name.c_str()) < 0) continue;
        char stream[16] = {};
        std::memcpy(stream, name.c_str(), 5);
        mp_file->AppendStreamExt(stream);
        UInt64 length = 0;
        if (file.ChdirWithChk(file.GetStreamPath()) != 0 || file.GetFileLength(stream, &length) != 0 || length == 0)
            continue;
        rc = file.ChdirWithChk(file.GetClipInfPath());
        if (rc == kCopiesNotFound && (rc = file.MkdirWithChk(file.GetClipInfPath())) == 0)
            rc = file.ChdirWithChk(file.GetClipInfPath());
        if (rc != 0 || copies_has(file, name.c_str())) continue;
        if ((rc = file.ChdirWithChk(file.GetBackupClipInfPath())) != 0) break;
        if (!copies_whole_clip(file, name.c_str())) continue;  // its write was cut
        rc = file.CopyFile(file.GetBackupClipInfPath(), file.GetClipInfPath(), name.c_str());
    }
    if (rc == 0 && !names.empty()) rc = file.FlushVolume();
    return rc;
}
