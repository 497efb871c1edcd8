#include "ifo/hdavc/IF/hdavc_dubbing.h"

#include <cstdio>
#include <cstring>

#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_common.h"
#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"
#include "ifo/hdavc/IF/hdavc_info.h"

namespace {
constexpr const char* kDubbingSource = "./IF/hdAvcIfo_Dubbing";
}  // namespace

UInt32 hdAvcIfo_Dubbing::GetBuildDisableInfo(UInt32* flags) {
    if (flags == nullptr) return HDAVC_DB_LOGGED(kDubbingSource, hdavc_db::kBadArgument);
    UInt32 bits = 0;
    Backup& backup = *mp_common->mp_backup;
    if (mp_common->mp_file->HasDfsIf() == 0 || !mp_db->HasIndex()) {
        bits |= 1u << 1;
    } else {
        hdAvcIfo_Index& index = *mp_db->GetIndex();
        hdAvcIfo_IndexExtData& ext = *index.GetExtData();
        UInt8 is60 = 0, is50 = 0;
        if (ext.GetUIAppInfo()->GetFlags(&is60, &is50, nullptr) == 0 &&
            (mp_common->mp_config->Is50Hz() ? is60 : is50) != 0)
            bits |= 1u << 0;
        if (ext.GetTable()->FirstCount() != 0 || ext.GetTable()->TopCount() != 0) bits |= 1u << 2;
        if (index.GetStatus()->GetStatus() == hdAvcIfo_Status::kProhibitUpdate) bits |= 1u << 4;
    }
    if (backup.IsBackupFilesExist() || (!mp_common->mp_config->IsEcmaFileName() && backup.IsBackupDirExist()))
        bits |= 1u << 3;
    if (backup.IsBdavStructureExist()) bits |= 1u << 5;
    *flags = bits;
    return 0;
}

UInt32 hdAvcIfo_Dubbing::GetChapterCnt(UInt32 category, UInt32 title, UInt32* count) {
    if (count == nullptr || category != 0 || mp_info == nullptr)
        return HDAVC_DB_LOGGED(kDubbingSource, hdavc_db::kBadArgument);
    return mp_info->GetChapterCnt(0, title, count);
}

UInt32 hdAvcIfo_Dubbing::NotBuilt(UInt32 line) const {
    hdAvcIfo_Log::LogError(kDubbingSource, line, hdavc_db::kNotSupported);
    return hdavc_db::kNotSupported;
}

UInt32 hdAvcIfo_Dubbing::LoadSecondaryMedia(dfs_If* fileSystem, UInt32 deviceType) {
    if (fileSystem == nullptr) return HDAVC_DB_LOGGED(kDubbingSource, hdavc_db::kBadArgument);
    if (mp_common->mp_file->HasDfsIf() == 0 || !mp_db->HasIndex())
        return HDAVC_DB_LOGGED(kDubbingSource, hdavc_db::kNoData);
    mp_secondary = fileSystem;
    m_secondaryDevice = deviceType;
    return 0;
}

UInt32 hdAvcIfo_Dubbing::UnloadSecondaryMedia(UInt32 mode, UInt32) {
    if (mp_secondary == nullptr) return HDAVC_DB_LOGGED(kDubbingSource, hdavc_db::kNoData);
    if (mode > 2) return HDAVC_DB_LOGGED(kDubbingSource, hdavc_db::kBadArgument);
    mp_secondary = nullptr;
    mb_building = false;
    return 0;
}

UInt32 hdAvcIfo_Dubbing::BeginBuildAvchd() {
    if (mp_secondary == nullptr) return HDAVC_DB_LOGGED(kDubbingSource, hdavc_db::kNoData);
    mb_building = true;
    return 0;
}

UInt32 hdAvcIfo_Dubbing::EndBuildAvchd(UInt32) {
    mb_building = false;
    return 0;
}

UInt32 hdAvcIfo_Dubbing::ChapterStreamSize(UInt32 chapter, UInt32 streamAlign, UInt64* bytes, UInt32* files) {
    *bytes = 0;
    *files = 0;
    UInt16 index = 0;
    UInt32 markNo = 0;
    UInt32 rc = HDAVC_DB_LOGGED(kDubbingSource, mp_tools->ResolveChapter(0, 0xffff, chapter, &index, &markNo));
    char name[6] = {};
    UInt8 type = 0;
    if (rc == 0)
        rc = HDAVC_DB_LOGGED(kDubbingSource,
                             mp_db->GetIndex()->GetExtData()->GetTable()->GetTitleEntry(index, name, &type));
    if (rc == 0) rc = HDAVC_DB_LOGGED(kDubbingSource, mp_tools->LoadPlayList(0, name));
    if (rc == 0) rc = HDAVC_DB_LOGGED(kDubbingSource, mp_db->CheckPlayListStatus(0));
    if (rc != 0) return rc;
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(0);
    PlayListMarkDesc mark{};
    if ((rc = HDAVC_DB_LOGGED(kDubbingSource, pl.GetPlayListMark(markNo, &mark))) != 0) return rc;
    const UInt32 first = mark.playItem;
    UInt32 end = pl.GetPlayItemCount();
    if (markNo + 1 < pl.GetMarkCount()) {
        if ((rc = HDAVC_DB_LOGGED(kDubbingSource, pl.GetPlayListMark(markNo + 1, &mark))) != 0) return rc;
        // A chapter that ends inside a play item copies that item's stream as well.
        UInt32 in = 0, out = 0;
        if ((rc = HDAVC_DB_LOGGED(kDubbingSource, pl.GetPlayItemTimes(mark.playItem, &in, &out))) != 0) return rc;
        end = mark.timeStamp > in ? mark.playItem + 1 : mark.playItem;
        if (end <= first) end = first + 1;
    }
    hdAvcIfo_File& file = *mp_common->mp_file;
    const UInt64 unit = streamAlign != 0 ? streamAlign : 1;
    char saved[hdAvcIfo_File::kCurrentDirSize] = {};
    if ((rc = file.Getwd(saved)) != 0 || (rc = file.ChdirWithChk(file.GetStreamPath())) != 0)
        return HDAVC_DB_LOGGED(kDubbingSource, rc);
    char last[6] = {};
    for (UInt32 i = first; i < end && rc == 0; ++i) {
        char clip[6] = {};
        if ((rc = HDAVC_DB_LOGGED(kDubbingSource, pl.GetClipName(i, clip))) != 0) break;
        if (std::strcmp(clip, last) == 0) continue;  // items of one clip share its stream file
        std::memcpy(last, clip, sizeof last);
        char name[16] = {};
        std::memcpy(name, clip, 5);
        file.AppendStreamExt(name);
        UInt64 length = 0;
        if (file.GetFileLength(name, &length) != 0) {
            rc = hdavc::kNotFound;
            break;
        }
        *bytes += (length + unit - 1) / unit * unit;
        ++*files;
    }
    UInt32 back = file.Chdir(saved);
    return rc != 0 ? rc : HDAVC_DB_LOGGED(kDubbingSource, back);
}

// The set's files and a clip information pair for each chapter, one database unit a file,
// with the chapters' stream files.
bool hdAvcIfo_Dubbing::Fits(const avchd_disc_limits& limits, UInt64 dbUnit, UInt32 dbFiles, UInt32 streamFiles,
                            UInt64 streamBytes) {
    return UInt64{dbFiles} + streamFiles <= limits.fileCount && streamBytes + dbFiles * dbUnit <= limits.totalFileSize;
}

UInt32 hdAvcIfo_Dubbing::FillDisc(UInt32 count, const UInt16* chapters, UInt32 first, UInt32 dbAlign,
                                  UInt32 streamAlign, const avchd_disc_limits& limits, UInt32* index, UInt32* factor,
                                  DiscFill* fill) {
    const UInt64 dbUnit = dbAlign != 0 ? dbAlign : 1;
    *factor = 0;
    *fill = DiscFill{kSetFiles, 0, 0};
    auto fits = [&](UInt32 dbFiles, UInt32 streamFiles, UInt64 streamBytes) {
        return Fits(limits, dbUnit, dbFiles, streamFiles, streamBytes);
    };
    if (kBuildDirs > limits.dirCount || !fits(kSetFiles, 0, 0)) {
        *factor = kFactorNoRoomForDatabase;
        return 0;
    }
    for (UInt32 i = first; i < count; ++i) {
        UInt64 bytes = 0;
        UInt32 files = 0;
        UInt32 rc = ChapterStreamSize(chapters[i], streamAlign, &bytes, &files);
        const bool placed = i < *index;  // counted on this disc by an earlier check
        if (!placed && rc == hdavc::kNotFound) {
            *factor = kFactorStreamMissing;
            return 0;
        }
        if (rc != 0) return rc;
        if (!placed && !fits(kSetFiles + kChapterDbFiles, files, bytes)) {
            *factor = kFactorLargerThanDisc;
            return 0;
        }
        if (!placed && !fits(fill->dbFiles + kChapterDbFiles, fill->streamFiles + files, fill->streamBytes + bytes))
            return 0;  // the next disc's
        fill->dbFiles += kChapterDbFiles;
        fill->streamFiles += files;
        fill->streamBytes += bytes;
        if (!placed) *index = i + 1;
    }
    return 0;
}

UInt32 hdAvcIfo_Dubbing::CheckBuildAvchd(UInt32 count, const UInt16* chapters, UInt8, const DubbingPosition*,
                                         UInt32 dbAlign, UInt32 streamAlign, const avchd_disc_limits* limits,
                                         UInt32* contentIndex, UInt8* interruptFlag, DubbingPosition* interrupt,
                                         UInt32* fileCount, UInt64* buildSize, UInt32* factor,
                                         hdAvcIfo_DubProgressInfo* progress) {
    if (limits == nullptr || contentIndex == nullptr || factor == nullptr || (count != 0 && chapters == nullptr) ||
        *contentIndex > count)
        return HDAVC_DB_LOGGED(kDubbingSource, hdavc_db::kBadArgument);
    if (mp_common->mp_file->HasDfsIf() == 0 || !mp_db->HasIndex())
        return HDAVC_DB_LOGGED(kDubbingSource, hdavc_db::kNoData);
    if (interruptFlag != nullptr) *interruptFlag = 0;
    if (interrupt != nullptr) *interrupt = DubbingPosition{};
    DiscFill fill{};
    UInt32 rc = FillDisc(count, chapters, 0, dbAlign, streamAlign, *limits, contentIndex, factor, &fill);
    if (rc != 0) return rc;
    const UInt64 dbUnit = dbAlign != 0 ? dbAlign : 1;
    if (fileCount != nullptr) *fileCount = fill.dbFiles + fill.streamFiles;
    if (buildSize != nullptr) *buildSize = fill.streamBytes + fill.dbFiles * dbUnit;
    if (progress != nullptr) *progress = {fill.dbFiles * kDbFileWriteTime, fill.streamFiles, fill.streamBytes};
    return 0;
}

UInt32 hdAvcIfo_Dubbing::CalcRequiredNumberOfMedia(UInt32 count, const UInt16* chapters, UInt32 dbAlign,
                                                   UInt32 streamAlign, const avchd_disc_limits* limits,
                                                   UInt32* required) {
    if (required == nullptr || limits == nullptr || (count != 0 && chapters == nullptr))
        return HDAVC_DB_LOGGED(kDubbingSource, hdavc_db::kBadArgument);
    *required = 0;
    if (mp_common->mp_file->HasDfsIf() == 0 || !mp_db->HasIndex())
        return HDAVC_DB_LOGGED(kDubbingSource, hdavc_db::kNoData);
    const UInt64 dbUnit = dbAlign != 0 ? dbAlign : 1;
    if (kBuildDirs > limits->dirCount || !Fits(*limits, dbUnit, kSetFiles, 0, 0)) return 0;
    // The discs filled one after the other; a chapter that cannot be dubbed is left out.
    DiscFill fill{kSetFiles, 0, 0};
    UInt32 discs = 0;
    for (UInt32 i = 0; i < count; ++i) {
        UInt64 bytes = 0;
        UInt32 files = 0;
        UInt32 rc = ChapterStreamSize(chapters[i], streamAlign, &bytes, &files);
        if (rc == hdavc::kNotFound) continue;
        if (rc != 0) return rc;
        if (!Fits(*limits, dbUnit, kSetFiles + kChapterDbFiles, files, bytes)) continue;
        if (!Fits(*limits, dbUnit, fill.dbFiles + kChapterDbFiles, fill.streamFiles + files, fill.streamBytes + bytes)) {
            ++discs;
            fill = DiscFill{kSetFiles, 0, 0};
        }
        fill.dbFiles += kChapterDbFiles;
        fill.streamFiles += files;
        fill.streamBytes += bytes;
    }
    if (fill.dbFiles != kSetFiles) ++discs;
    *required = discs;
    return 0;
}
