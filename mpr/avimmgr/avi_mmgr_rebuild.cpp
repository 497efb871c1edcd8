// The AV index of a medium that holds none it can use (a fresh card, one another camera or a
// computer wrote): the index files made anew, and the stills of the DCF folders and the MP4
// movies of the movie folders registered in it in recording order, so that the camera shows
// what the card holds and keeps its index from then on.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "ifo/hdavc/hdavc_ifo_if.h"
#include "mpr/avimmgr/avi_ctrl.h"
#include "mpr/avimmgr/avi_mmgr.h"
#include "mpr/avimmgr/mmgr_avi_acsr.h"
#include "mpr/core/msm/msm_if.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/dfs/fs_exclusive.h"
#include "mpr/filter/write/mp4/mp4_movie_writer_filter.h"
#include "mpr/mmgr/mmgr_err.h"
#include "mpr/mmgr/mmgr_mcmd.h"
#include "mpr/utils/mpr_util_str.h"

using namespace MMgrGlobal;

namespace {

const char* const kRebuildFile = "avimmgr/AviMMgrRebuild";
constexpr UInt32 kRebuildOp = 0xE40;
constexpr UInt32 kRebuildPathSize = 257;
constexpr int kRebuildFlushSteps = 16;

bool rebuild_digits(const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
    }
    return true;
}

UInt32 rebuild_number(const char* p, size_t n) {
    UInt32 v = 0;
    for (size_t i = 0; i < n; ++i) v = v * 10 + static_cast<UInt32>(p[i] - '0');
    return v;
}

// "NNNxxxxx": a DCF folder name, its number 100 to 999.
bool rebuild_folder(const char* name) {
    return std::strlen(name) == 8 && rebuild_digits(name, 3) && rebuild_number(name, 3) >= 100;
}

// "xxxxNNNN.EXT" with the number 1 to 9999 and the extension as asked (any case).
bool rebuild_file(const char* name, const char* ext) {
    if (std::strlen(name) != 12 || name[8] != '.' || !rebuild_digits(name + 4, 4) || rebuild_number(name + 4, 4) == 0)
        return false;
    return MprUtil_StrCaseCmp(name + 9, ext) == 0;
}

// ".../STREAM/NNNNN.MTS": a stream of an AVCHD root (any case).
bool avchd_stream(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash < 7) return false;
    const std::string folder = path.substr(slash - 7, 8), name = path.substr(slash + 1);
    return MprUtil_StrCaseCmp(folder.c_str(), "/STREAM/") == 0 && name.size() == 9 &&
           rebuild_digits(name.c_str(), 5) && MprUtil_StrCaseCmp(name.c_str() + 5, ".MTS") == 0;
}

template <class File>
bool rebuild_before(const File& a, const File& b) {
    const dfs_Global::DateTime &x = a.time, &y = b.time;
    const unsigned long long ka = (((((x.year * 13ULL + x.month) * 32 + x.day) * 24 + x.hour) * 60 + x.minute) * 60) +
                                  x.second,
                             kb = (((((y.year * 13ULL + y.month) * 32 + y.day) * 24 + y.hour) * 60 + y.minute) * 60) +
                                  y.second;
    return ka != kb ? ka < kb : a.dcfNumber < b.dcfNumber;
}

MPR::ContentTime rebuild_time(const dfs_Global::DateTime& t) {
    MPR::ContentTime out{};
    out.td = 0x8000;  // the file system keeps no time difference
    out.year = t.year;
    out.month = t.month;
    out.day = t.day;
    out.hour = t.hour;
    out.minute = t.minute;
    out.second = t.second;
    return out;
}

}  // namespace

void AviMMgr::ReadStillSize(const char* path, UInt32* width, UInt32* height) {
    *width = kStillSizeUnknown[0];
    *height = kStillSizeUnknown[1];
    char dfsPath[kRebuildPathSize] = {};
    if (mp_dfsIf == nullptr || MakeDfsPath(path, kRebuildPathSize, dfsPath) != ER_OK) return;
    FsExclusive::WriteLock(mp_dfsIf, FsExclusive::WRITE_FILE);
    UInt32 handle = 0;
    if (mp_dfsIf->Open(dfsPath, 0x1, &handle) == 0) {
        // The markers from the start of image on, each segment passed over by its length, up
        // to the frame header of the main picture (an Exif thumbnail sits inside its APP1
        // segment and is passed over with it).
        UInt8 head[10] = {};
        UInt32 done = 0;
        UInt64 at = 2, position = 0;
        bool ok = mp_dfsIf->Read(handle, head, 2, &done) == 0 && done == 2 && head[0] == 0xFF && head[1] == 0xD8;
        for (int segments = 0; ok && segments < 64; ++segments) {
            ok = mp_dfsIf->Seek(handle, 0, static_cast<Int64>(at), &position) == 0 &&
                 mp_dfsIf->Read(handle, head, sizeof head, &done) == 0 && done == sizeof head && head[0] == 0xFF;
            if (!ok) break;
            const UInt8 marker = head[1];
            const UInt32 length = static_cast<UInt32>(head[2]) << 8 | head[3];
            const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (frame) {
                const UInt32 h = static_cast<UInt32>(head[5]) << 8 | head[6], w = static_cast<UInt32>(head[7]) << 8 | head[8];
                if (w != 0 && h != 0) {
                    *width = w;
                    *height = h;
                }
                break;
            }
            if (marker == 0xD9 || marker == 0xDA || length < 2) break;  // no frame header before the data
            at += 2 + length;
        }
        mp_dfsIf->Close(handle);
    }
    FsExclusive::WriteUnLock(mp_dfsIf, FsExclusive::WRITE_FILE);
}

UInt32 AviMMgr::ReadMovieCodec(const char* dfsPath) {
    constexpr UInt32 kAvc = 0x61766331, kMpeg4 = 0x6d703476;  // "avc1", "mp4v"
    constexpr UInt64 kMovieBoxLimit = 8u << 20;                // no camera's movie box is larger
    UInt32 codec = 0, handle = 0;
    FsExclusive::WriteLock(mp_dfsIf, FsExclusive::WRITE_FILE);
    if (mp_dfsIf->Open(dfsPath, 0x1, &handle) == 0) {
        UInt64 at = 0, position = 0;
        for (int boxes = 0; boxes < 64; ++boxes) {
            UInt8 head[16] = {};
            UInt32 done = 0;
            if (mp_dfsIf->Seek(handle, 0, static_cast<Int64>(at), &position) != 0 ||
                mp_dfsIf->Read(handle, head, 8, &done) != 0 || done != 8)
                break;
            UInt64 size = static_cast<UInt64>(head[0]) << 24 | head[1] << 16 | head[2] << 8 | head[3];
            UInt32 headLength = 8;
            if (size == 1) {
                if (mp_dfsIf->Read(handle, head + 8, 8, &done) != 0 || done != 8) break;
                size = 0;
                for (int i = 8; i < 16; ++i) size = size << 8 | head[i];
                headLength = 16;
            }
            if (size < headLength || size > (UInt64{1} << 62)) break;
            if (std::memcmp(head + 4, "moov", 4) == 0) {
                if (size - headLength > kMovieBoxLimit) break;
                std::vector<UInt8> movie(static_cast<size_t>(size - headLength));
                if (mp_dfsIf->Read(handle, movie.data(), static_cast<UInt32>(movie.size()), &done) != 0 ||
                    done != movie.size())
                    break;
                // The first sample description of a video codec the camera plays.
                for (size_t i = 0; codec == 0 && i + 20 <= movie.size(); ++i) {
                    if (std::memcmp(&movie[i], "stsd", 4) != 0) continue;
                    const UInt8* entry = &movie[i + 12];
                    if (std::memcmp(entry + 4, "avc1", 4) == 0) codec = kAvc;
                    else if (std::memcmp(entry + 4, "mp4v", 4) == 0) codec = kMpeg4;
                }
                break;
            }
            at += size;
        }
        mp_dfsIf->Close(handle);
    }
    FsExclusive::WriteUnLock(mp_dfsIf, FsExclusive::WRITE_FILE);
    return codec;
}

bool AviMMgr::ListMediumFolder(dfs_Global::FindRecord* record, const std::string& folder,
                               std::vector<MediumEntry>* entries) {
    char pattern[kRebuildPathSize] = {}, dfsPath[kRebuildPathSize] = {};
    std::snprintf(pattern, sizeof pattern, "%s/%s/*", m_pathPrefix, folder.c_str());
    if (MakeDfsPath(pattern, kRebuildPathSize, dfsPath) != ER_OK) return false;
    FsExclusive::WriteLock(mp_dfsIf, FsExclusive::WRITE_FILE);
    for (UInt32 r = mp_dfsIf->FindFirst(dfsPath, record); r == 0; r = mp_dfsIf->FindNext(record)) {
        record->name[sizeof record->name - 1] = '\0';
        entries->emplace_back(record->name, record->status);
    }
    FsExclusive::WriteUnLock(mp_dfsIf, FsExclusive::WRITE_FILE);
    return true;
}

bool AviMMgr::ClearUnstartedAvcHdRoot(const char* root, bool givenUp, bool* unremoved) {
    if (mp_dfsIf == nullptr || mp_msm->GetSalvage() != 0 || (mp_msm->GetWriteProtect() & kNoIndexWrite) != 0) return false;
    auto* record = new (std::nothrow) dfs_Global::FindRecord{};
    if (record == nullptr) return false;
    // The tree walked from the root: its empty files, and its folders with the deepest first.
    std::vector<std::string> files, folders;
    bool onlyEmpty = true;
    auto walk = [&](auto& self, const std::string& folder, int depth) -> void {
        std::vector<MediumEntry> entries;
        if (depth > 4 || !ListMediumFolder(record, folder, &entries)) {
            onlyEmpty = false;
            return;
        }
        for (const auto& entry : entries) {
            if (entry.first == "." || entry.first == "..") continue;
            const std::string path = folder + "/" + entry.first;
            if (entry.second.kind == 1) self(self, path, depth + 1);
            else if (entry.second.kind == 2 && (entry.second.size == 0 || (givenUp && avchd_stream(path))))
                files.push_back(path);
            else onlyEmpty = false;
            if (!onlyEmpty) return;
        }
        folders.push_back(folder);
    };
    walk(walk, root, 0);
    delete record;
    // Folders alone are a database a computer took away, which stays damaged; an empty stream
    // is the recording's start.
    if (!onlyEmpty || (files.empty() && !givenUp)) return false;
    bool removed = true;
    FsExclusive::WriteLock(mp_dfsIf, FsExclusive::WRITE_FILE);
    for (const std::string& file : files) {
        char path[kRebuildPathSize] = {};
        removed = removed && MediumDfsPath(file, path) && mp_dfsIf->Remove(path) == 0;
    }
    for (const std::string& folder : folders) {
        char path[kRebuildPathSize] = {};
        removed = removed && MediumDfsPath(folder, path) && mp_dfsIf->Rmdir(path) == 0;
    }
    FsExclusive::WriteUnLock(mp_dfsIf, FsExclusive::WRITE_FILE);
    if (unremoved != nullptr && !removed) *unremoved = true;
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "ClearUnstartedAvcHdRoot : %s with %d streams: %s\n", root,
                      static_cast<UInt32>(files.size()), removed ? "removed" : "not removed");
    return removed;
}

UInt32 AviMMgr::ClearAvcHdStreamsWithoutClipInfo(const char* root) {
    if (mp_dfsIf == nullptr || mp_msm->GetSalvage() != 0 || (mp_msm->GetWriteProtect() & kNoIndexWrite) != 0) return 0;
    auto* record = new (std::nothrow) dfs_Global::FindRecord{};
    if (record == nullptr) return 0;
    const std::string bdmv = std::string(root) + "/BDMV";
    std::vector<MediumEntry> streams, clips;
    const bool listed = ListMediumFolder(record, bdmv + "/STREAM", &streams) &&
                        ListMediumFolder(record, bdmv + "/CLIPINF", &clips);
    delete record;
    if (!listed) return 0;
    auto numbered = [](const MediumEntry& entry, const char* ext) {
        return entry.second.kind == 2 && entry.first.size() == 9 && entry.first[5] == '.' &&
               rebuild_digits(entry.first.c_str(), 5) && MprUtil_StrCaseCmp(entry.first.c_str() + 6, ext) == 0;
    };
    std::vector<std::string> orphans;
    for (const auto& stream : streams) {
        if (!numbered(stream, "MTS")) continue;
        const bool described = std::any_of(clips.begin(), clips.end(), [&](const MediumEntry& clip) {
            return numbered(clip, "CPI") && clip.first.compare(0, 5, stream.first, 0, 5) == 0;
        });
        if (!described) orphans.push_back(bdmv + "/STREAM/" + stream.first);
    }
    const UInt32 removed = RemoveMediumFiles(orphans);
    if (!orphans.empty())
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg,
                          "ClearAvcHdStreamsWithoutClipInfo : %s: %d of %d streams removed\n", root,
                          static_cast<int>(removed), static_cast<int>(orphans.size()));
    return removed;
}

UInt32 AviMMgr::RemoveMediumFiles(const std::vector<std::string>& files) {
    UInt32 removed = 0;
    FsExclusive::WriteLock(mp_dfsIf, FsExclusive::WRITE_FILE);
    for (const std::string& file : files) {
        char path[kRebuildPathSize] = {};
        if (MediumDfsPath(file, path) && mp_dfsIf->Remove(path) == 0) ++removed;
    }
    FsExclusive::WriteUnLock(mp_dfsIf, FsExclusive::WRITE_FILE);
    return removed;
}

bool AviMMgr::MediumDfsPath(const std::string& path, char* out) {
    char access[kRebuildPathSize] = {};
    std::snprintf(access, sizeof access, "%s/%s", m_pathPrefix, path.c_str());
    if (MakeDfsPath(access, kRebuildPathSize, out) != ER_OK) return false;
    // One separator at the top: the file system's own calls take no empty first name.
    while (out[0] == '\\' && out[1] == '\\') std::memmove(out, out + 1, std::strlen(out));
    return true;
}

UInt32 AviMMgr::ClearEmptyMp4Thumbnails() {
    if (mp_dfsIf == nullptr || (mp_msm->GetWriteProtect() & kNoIndexWrite) != 0) return 0;
    std::vector<DcfFolderFile> thumbnails;
    ListDcfFolderFiles("MP_ROOT", "THM", &thumbnails);
    std::vector<std::string> empty;
    for (const auto& [folder, entry] : thumbnails) {
        if (entry.second.size == 0) empty.push_back("MP_ROOT/" + folder + "/" + entry.first);
    }
    const UInt32 removed = RemoveMediumFiles(empty);
    if (!empty.empty())
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "ClearEmptyMp4Thumbnails : %d of %d empty thumbnails removed\n",
                          static_cast<int>(removed), static_cast<int>(empty.size()));
    return removed;
}

void AviMMgr::ListDcfFolderFiles(const std::string& top, const char* ext, std::vector<DcfFolderFile>* files) {
    auto* record = new (std::nothrow) dfs_Global::FindRecord{};
    if (record == nullptr || mp_dfsIf == nullptr) {
        delete record;
        return;
    }
    std::vector<MediumEntry> folders;
    ListMediumFolder(record, top, &folders);
    for (const auto& folder : folders) {
        if (folder.second.kind != 1 || !rebuild_folder(folder.first.c_str())) continue;
        std::vector<MediumEntry> entries;
        ListMediumFolder(record, top + "/" + folder.first, &entries);
        for (const auto& entry : entries) {
            if (entry.second.kind == 2 && rebuild_file(entry.first.c_str(), ext)) files->push_back({folder.first, entry});
        }
    }
    delete record;
}

void AviMMgr::ListMediumFiles(bool movies, std::vector<MediumFile>* files) {
    const std::string top = movies ? "MP_ROOT" : "DCIM";
    std::vector<DcfFolderFile> found;
    ListDcfFolderFiles(top, movies ? "MP4" : "JPG", &found);
    for (const auto& [folder, entry] : found) {
        const dfs_Global::DateTime& created = entry.second.create.year != 0 ? entry.second.create : entry.second.modify;
        files->push_back({std::string(m_pathPrefix) + "/" + top + "/" + folder + "/" + entry.first,
                          rebuild_number(folder.c_str(), 3) * 10000 + rebuild_number(entry.first.c_str() + 4, 4),
                          movies, created, entry.second.size});
    }
}

UInt32 AviMMgr::RegisterMediumStill(AviCtrl* ctrl, const MediumFile& file, UInt32* id) {
    const MPR::ContentTime time = rebuild_time(file.time);
    MPR::DCFContentRegistryInfo size{0, 0};
    ReadStillSize(file.path.c_str(), &size.width, &size.height);
    MPR::Avi_ContentTimeInfo times{time, time};
    return ctrl->RegisterImportDCFContent(&size, file.path.c_str(), &times, id);
}

ErrCd AviMMgr::MakeAvIndexFromMedium() {
    const char* text = "MMgrGlobal::ErrCd AviMMgr::MakeAvIndexFromMedium()";
    AviCtrl* ctrl = mp_aviAcsr != nullptr ? mp_aviAcsr->GetAviCtrl() : nullptr;
    if (ctrl == nullptr || mp_dfsIf == nullptr) return ER_INTERNAL;
    UInt32 code = ctrl->FormatRescue();
    if (code != 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "MakeAvIndexFromMedium : FormatRescue Error = [%x]\n", code);
        return MMgrErr::ReportConvError(MMgrErr::kKindAvi, kRebuildOp, code, kRebuildFile, text, __LINE__, this, true);
    }
    std::vector<MediumFile> files;
    ListMediumFiles(false, &files);
    ListMediumFiles(true, &files);
    // Registered in recording order: the index's content ids follow the files' times.
    std::stable_sort(files.begin(), files.end(), rebuild_before<MediumFile>);
    UInt32 stills = 0, movies = 0;
    for (const MediumFile& file : files) {
        UInt32 id = 0;
        if (file.movie) {
            UInt8 registered = 0;
            code = RegisterMediumMovie(ctrl, file, "MakeAvIndexFromMedium", &registered, &id);
            if (code == 0 && registered != 0) ++movies;
        } else {
            code = RegisterMediumStill(ctrl, file, &id);
            if (code == 0) ++stills;
        }
        if (code != 0) {
            // The index refused one: the ones registered before are written all the same, and
            // the rest wait for the repair the AV state asks for.
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "MakeAvIndexFromMedium : %s Error = [%x]\n", file.path.c_str(),
                              code);
            MMgrErr::ReportConvError(MMgrErr::kKindAvi, kRebuildOp, code, kRebuildFile, text, __LINE__, this, true);
            code = 0;
            break;
        }
    }
    UInt8 done = 0;
    for (int step = 0; step < kRebuildFlushSteps && code == 0 && done == 0; ++step) code = ctrl->FlushAVIndexFile(&done);
    if (code != 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "MakeAvIndexFromMedium : FlushAVIndexFile Error = [%x]\n", code);
        return MMgrErr::ReportConvError(MMgrErr::kKindAvi, kRebuildOp, code, kRebuildFile, text, __LINE__, this, true);
    }
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg,
                      "DiscLoadAvi : No AV index on the medium: made anew from its files, %d stills and %d movies\n",
                      static_cast<int>(stills), static_cast<int>(movies));
    return ER_OK;
}

bool AviMMgr::Mp4FilesDifferFromIndex() {
    AviCtrl* ctrl = mp_aviAcsr != nullptr ? mp_aviAcsr->GetAviCtrl() : nullptr;
    if (ctrl == nullptr || mp_dfsIf == nullptr || !mp_aviAcsr->UsesIndexFiles()) return false;
    const UInt32 state = ctrl->GetAviState();
    if (state != 1 && state != 7) return false;  // an index to repair or read only: not the MP4 walk's
    constexpr UInt32 kMp4Types = 0x0C;           // MPEG-4 and AVC MP4 movies
    std::vector<MediumFile> movies;
    ListMediumFiles(true, &movies);
    // Each MP4 file of the movie folders registered under its DCF number, and no more MP4
    // movies in the index than those files. An empty file (a recording cut before its first
    // write) holds no movie the repair could register: it is not counted, so it does not ask
    // for a repair after every recording.
    bool differ = false;
    UInt32 files = 0;
    for (const MediumFile& file : movies) {
        if (file.size == 0) continue;
        UInt32 id = 0;
        if (ctrl->GetContentIdFromDcfNumber(kMp4Types, file.dcfNumber, &id) == 0) {
            ++files;
            continue;
        }
        // A file the index lacks is the repair's when the index's import takes it (a movie
        // of the camera's brand in one of its codecs), or when it holds no movie but the
        // recovery record of a recording cut off before its movie box was written (the
        // repair completes it). Any other (a computer's file of another brand, a recording
        // cut before its first write) the repair could not register, and asking for it
        // would ask again at every mount and after every recording.
        char dfsPath[kRebuildPathSize] = {};
        MPR::Mp4ContentInfo info{};
        if (MakeDfsPath(file.path.c_str(), kRebuildPathSize, dfsPath) == ER_OK)
            ReadMp4ContentInfo(kRebuildOp, "Mp4FilesDifferFromIndex", dfsPath, &info);
        // The first file the repair can take settles it: no other file is read.
        if (AviCtrl::TakesImportMP4Content(info) || Mp4MovieWriterFilter::HasRecoveryRecord(mp_dfsIf, dfsPath)) {
            differ = true;
            break;
        }
    }
    UInt32 indexed = 0;
    if (!differ && ctrl->GetContentsCountByType(kMp4Types, &indexed) == 0 && indexed != files) differ = true;
    if (differ) MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "Mp4FilesDifferFromIndex : the MP4 repair is due\n");
    return differ;
}

UInt32 AviMMgr::RegisterMediumMovie(AviCtrl* ctrl, const MediumFile& file, const char* head, UInt8* registered,
                                    UInt32* id) {
    *registered = 0;
    MPR::Mp4ContentInfo info{};
    char dfsPath[kRebuildPathSize] = {};
    if (MakeDfsPath(file.path.c_str(), kRebuildPathSize, dfsPath) != ER_OK) return 0;
    ReadMp4ContentInfo(kRebuildOp, head, dfsPath, &info);
    if (info.bValid == 0) return 0;  // no movie this camera reads
    // A movie of another program's brand is the card's all the same: what the camera can
    // play is shown (a registration from the camera's own import keeps to its brands).
    info.bIsCompatibleBrand = 1;
    // Filed by the file's time, as the stills are (the day a person copied or recorded it,
    // which the card's listing shows).
    info.bIsTimeValid = 1;
    info.contentTimeInfo.contentCreationTime = info.contentTimeInfo.contentModificationTime = rebuild_time(file.time);
    // A file without the camera's profile record names its video codec only in its sample
    // description.
    if (info.videoProfileInfo.codecType == 0) info.videoProfileInfo.codecType = ReadMovieCodec(dfsPath);
    if (info.videoProfileInfo.codecType == 0) return 0;
    return ctrl->RegisterImportMP4Content(&info, file.path.c_str(), registered, id);
}

UInt32 AviMMgr::RemoveStillsMissingFromMedium(AviCtrl* ctrl, const std::vector<MediumFile>& files) {
    const char* text = "UInt32 AviMMgr::RemoveStillsMissingFromMedium(AviCtrl*, const std::vector<MediumFile>&)";
    constexpr UInt32 kStills = 0x01;
    constexpr UInt32 kFolderFirst = 100, kFolderLast = 999, kFilesPerFolder = 10000;
    constexpr UInt32 kWords = (kFilesPerFolder + 31) / 32;
    std::vector<UInt32> onMedium;
    onMedium.reserve(files.size());
    for (const MediumFile& file : files) onMedium.push_back(file.dcfNumber);
    std::sort(onMedium.begin(), onMedium.end());
    std::vector<UInt32> bitmap(kWords, 0);
    UInt32 removed = 0;
    for (UInt32 folder = kFolderFirst; folder <= kFolderLast; ++folder) {
        if (ctrl->GetContentExistBitmap(kStills, folder, kWords, reinterpret_cast<UInt8*>(bitmap.data())) != 0) continue;
        for (UInt32 word = 0; word < kWords; ++word) {
            for (UInt32 bit = 0; bitmap[word] != 0 && bit < 32; ++bit) {
                if ((bitmap[word] & (1u << bit)) == 0) continue;
                const UInt32 dcfNumber = folder * kFilesPerFolder + word * 32 + bit;
                UInt32 id = 0, group = 0;
                if (std::binary_search(onMedium.begin(), onMedium.end(), dcfNumber) ||
                    ctrl->GetContentIdFromDcfNumber(kStills, dcfNumber, &id) != 0)
                    continue;
                const UInt32 code = ctrl->RemoveRegisteredContents(1, &id, &group);
                if (code != 0) {
                    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "RemoveStillsMissingFromMedium : %d Error = [%x]\n",
                                      static_cast<int>(dcfNumber), code);
                    MMgrErr::ReportConvError(MMgrErr::kKindAvi, kRebuildOp, code, kRebuildFile, text, __LINE__, this, true);
                    return removed;
                }
                ++removed;
            }
        }
    }
    return removed;
}

UInt32 AviMMgr::RegisterMissingFromIndex(bool movies) {
    const char* text = "UInt32 AviMMgr::RegisterMissingFromIndex(bool)";
    const char* what = movies ? "movies" : "stills";
    AviCtrl* ctrl = mp_aviAcsr != nullptr ? mp_aviAcsr->GetAviCtrl() : nullptr;
    if (ctrl == nullptr || mp_dfsIf == nullptr || !mp_aviAcsr->UsesIndexFiles()) return 0;
    if (ctrl->GetAviState() != 1 || (mp_msm->GetWriteProtect() & kNoIndexWrite) != 0) return 0;
    if (movies && mp_msm->GetAviMovieManage() == 0) return 0;
    // Stills, or MPEG-4 and AVC MP4 movies.
    const UInt32 types = movies ? 0x0C : 0x01;
    std::vector<MediumFile> files;
    ListMediumFiles(movies, &files);
    // The index holds a content for each DCF number it lists: only a count that falls short
    // asks which ones, so that a medium in step is not looked up file by file.
    UInt32 indexed = 0;
    if (ctrl->GetContentsCountByType(types, &indexed) != 0) return 0;
    // More stills in the index than the medium holds files: a still whose registration reached
    // the card while the card refused its file's directory and FAT writes (the card then takes
    // no writes until it is mounted again), or one a computer removed. The index shows nothing
    // of such a still but an entry that fails to read: it goes.
    UInt32 removed = 0;
    if (!movies && indexed > files.size() && mp_msm->GetSalvage() == 0) {
        removed = RemoveStillsMissingFromMedium(ctrl, files);
        if (removed != 0 && ctrl->GetContentsCountByType(types, &indexed) != 0) indexed = 0;
    }
    UInt32 nonEmpty = 0;
    for (const MediumFile& file : files) nonEmpty += file.size != 0 ? 1 : 0;
    const bool lacks = indexed < nonEmpty;
    if (!lacks && removed == 0) return 0;
    std::stable_sort(files.begin(), files.end(), rebuild_before<MediumFile>);
    UInt32 registered = 0, code = 0;
    for (const MediumFile& file : files) {
        if (!lacks) break;
        UInt32 id = 0;
        // An empty file is a still or a movie whose writing was cut before its first byte:
        // nothing to show.
        if (file.size == 0 || ctrl->GetContentIdFromDcfNumber(types, file.dcfNumber, &id) == 0) continue;
        // A movie file the index's import does not take (another program's file in a codec the
        // camera does not play, a recording cut before its movie box) stays for the MP4 repair
        // to judge.
        UInt8 taken = 1;
        code = movies ? RegisterMediumMovie(ctrl, file, "RegisterMissingFromIndex", &taken, &id)
                      : RegisterMediumStill(ctrl, file, &id);
        if (code != 0) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "RegisterMissingFromIndex : %s Error = [%x]\n",
                              file.path.c_str(), code);
            MMgrErr::ReportConvError(MMgrErr::kKindAvi, kRebuildOp, code, kRebuildFile, text, __LINE__, this, true);
            break;
        }
        if (taken != 0) ++registered;
    }
    UInt8 done = 0;
    code = 0;
    for (int step = 0; registered + removed != 0 && step < kRebuildFlushSteps && code == 0 && done == 0; ++step)
        code = ctrl->FlushAVIndexFile(&done);
    if (code != 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "RegisterMissingFromIndex : FlushAVIndexFile Error = [%x]\n",
                          code);
        MMgrErr::ReportConvError(MMgrErr::kKindAvi, kRebuildOp, code, kRebuildFile, text, __LINE__, this, true);
    }
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "RegisterMissingFromIndex : %d %s registered, %d removed\n",
                      static_cast<int>(registered), what, static_cast<int>(removed));
    return registered;
}

UInt32 AviMMgr::RegisterAvcHdMissingFromIndex() {
    const char* text = "UInt32 AviMMgr::RegisterAvcHdMissingFromIndex()";
    AviCtrl* ctrl = mp_aviAcsr != nullptr ? mp_aviAcsr->GetAviCtrl() : nullptr;
    // A database without the medium's AV index (a register the scan of its folders built, on a
    // medium that takes no writes) answers no repair: its sequence has none.
    if (ctrl == nullptr || mp_avcHdIfo == nullptr || mp_msm->GetAvcHdLoad() == 0) return 0;
    // A database loaded from the journal whose agreement with the index nothing vouches for
    // (the index was rescued to its copy) is checked against the index first.
    UInt32 state = 0;
    if (mp_msm->GetHdAviRepair() == 0 && mp_avcHdIfo->GetRepairState(&state) == 0 && state == 0) {
        bool need = false;
        if (mp_avcHdIfo->CheckRepairState(&need) == 0) mp_msm->SetHdAviRepair(need ? 1 : 0);
    }
    if (mp_msm->GetHdAviRepair() == 0 || mp_msm->GetSalvage() != 0 || mp_msm->GetReconstruct() != 0 ||
        mp_msm->GetRestartReconstruct() != 0 || mp_msm->GetMediaAgreement() == 0 || ctrl->GetAviState() != 1 ||
        (mp_msm->GetWriteProtect() & kNoIndexWrite) != 0)
        return 0;
    // The database's own repair, as the repair screen runs it, without its thumbnails: the
    // index keeps none of a repaired chapter's either.
    constexpr UInt32 kContentsToRegister = 0xa0f20021;
    UInt32 registered = 0;
    UInt32 code = mp_avcHdIfo->BeginRepair(0, nullptr);
    if (code == 0) {
        code = mp_avcHdIfo->ExecRepair();
        if (code == kContentsToRegister) {
            UInt32 count = 0;
            code = mp_avcHdIfo->GetNeedRegisterCount(&count);
            for (UInt32 i = 0; i < count && code == 0; ++i) {
                pub_EntryId::EntryId entry{};
                code = mp_avcHdIfo->GetNextRegisterContent(&entry);
                if (code == 0) code = mp_avcHdIfo->SetThumbnailPBAttribute(&entry, 0);
                if (code == 0) code = mp_avcHdIfo->RegisterContent(nullptr);
                if (code == 0) ++registered;
            }
        }
        const UInt32 ended = mp_avcHdIfo->EndRepair();
        if (code == 0) code = ended;
    }
    if (code != 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "RegisterAvcHdMissingFromIndex : Error = [%x]\n", code);
        MMgrErr::ReportConvError(MMgrErr::kKindAvi, kRebuildOp, code, kRebuildFile, text, __LINE__, this, true);
    }
    bool need = true;
    if (mp_avcHdIfo->IsNeedRepair(&need) == 0 && !need) mp_msm->SetHdAviRepair(0);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "RegisterAvcHdMissingFromIndex : %d chapters registered%s\n",
                      static_cast<int>(registered), need ? ", the repair still due" : "");
    return registered;
}
