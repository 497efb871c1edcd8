// The backup copies of a finalized medium's database files: the index and the movie
// object, every playlist and clip information file, and the menu's playlist and clip, into
// the BACKUP folder beside them, through the caller's work buffer.
#include <cstring>
#include <vector>

#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_common.h"
#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/IF/hdavc_menu.h"
#include "mpr/playback/progress.h"

namespace {
constexpr const char* kMenuCopySource = "./IF/hdAvcIfo_Menu";
constexpr UInt32 kMenuCopyBufferFull = 0xa010000a;
constexpr UInt32 kMenuCopyCancelled = 0xa0f30001;
constexpr UInt32 kMenuCopyNotFound = 0xa0810005;
constexpr UInt32 kMenuCopyBdDevice = 4;
constexpr UInt32 kMenuCopyProgressStep = 6;
// Open modes of the file object: read, an existing file for writing, a new file.
constexpr UInt32 kMenuCopyRead = 4, kMenuCopyRewrite = 5, kMenuCopyCreate = 6;
constexpr UInt32 kMenuCopyNameBytes = 12;  // 11 and the terminator

// A batch entry: a file name and its bytes in the work buffer.
struct MenuCopyFile {
    // The bytes stay in the work buffer, so an entry is good only until the batch is written and
    // the offset goes back to 0.
    char name[kMenuCopyNameBytes];
    UInt32 offset, size;
};
}  // namespace

// Apart from a bad argument, the only failure a caller sees is the buffer-full code. An open,
// length, read or close error returns 0 with size 0, which looks the same as an empty file.
UInt32 hdAvcIfo_Menu::ReadFileToBuffer(UInt8* buffer, UInt32 room, const char* name, UInt32* size) {
    if (buffer == nullptr || name == nullptr || size == nullptr)
        return HDAVC_DB_LOGGED(kMenuCopySource, hdavc_db::kBadArgument);
    hdAvcIfo_File& file = *mp_common->mp_file;
    *size = 0;
    UInt32 rc = HDAVC_DB_LOGGED(kMenuCopySource, file.Open(name, kMenuCopyRead, 0));
    if (rc != 0) return 0;
    UInt64 length = 0;
    rc = HDAVC_DB_LOGGED(kMenuCopySource, file.GetFileLength(&length));
    // The length is tested in 64 bits before it is narrowed, so a file of 4 GiB or more cannot
    // pass as a small one; its reported size is capped at 0xffffffff. The file has to be closed on
    // this path too, since it returns early.
    if (rc == 0 && (length >= 0x100000000ULL || length > room)) {
        *size = length >= 0x100000000ULL ? 0xffffffffu : static_cast<UInt32>(length);
        HDAVC_DB_LOGGED(kMenuCopySource, file.Close());
        return kMenuCopyBufferFull;
    }
    UInt32 read = static_cast<UInt32>(length);
    // An empty file skips the read. The count goes in as the bytes wanted and is taken afterwards
    // as the bytes read, and it reaches the caller only if the close succeeds as well.
    if (rc == 0 && read != 0) rc = HDAVC_DB_LOGGED(kMenuCopySource, file.Read(buffer, &read));
    const UInt32 closed = HDAVC_DB_LOGGED(kMenuCopySource, file.Close());
    if (rc == 0 && closed == 0) *size = read;
    return 0;
}

// Answers 0 in every case, so a copy goes on to its next file after a failed write. A null buffer
// is accepted with size 0 and gives an empty file.
UInt32 hdAvcIfo_Menu::WriteFileFromBuffer(const UInt8* buffer, UInt32 size, const char* name) {
    if (name == nullptr || (buffer == nullptr && size != 0)) {
        HDAVC_DB_LOGGED(kMenuCopySource, hdavc_db::kBadArgument);
        return 0;
    }
    hdAvcIfo_File& file = *mp_common->mp_file;
    UInt32 rc = file.Open(name, kMenuCopyCreate, 0);
    // Creating comes first, and an existing file is then opened for rewriting. Only the final
    // result is logged, so meeting an older copy leaves no error in the log.
    if (rc == hdAvcIfo_File::kExists) rc = file.Open(name, kMenuCopyRewrite, 0);
    if (HDAVC_DB_LOGGED(kMenuCopySource, rc) != 0) return 0;
    if (size != 0) HDAVC_DB_LOGGED(kMenuCopySource, file.Write(buffer, size));
    HDAVC_DB_LOGGED(kMenuCopySource, file.Close());
    return 0;
}

UInt32 hdAvcIfo_Menu::MakeBackupDirectories() {
    hdAvcIfo_File& file = *mp_common->mp_file;
    const char* paths[] = {file.GetBackupPath(), file.GetBackupPlayListPath(), file.GetBackupClipInfPath(),
                           file.GetBackupBdjoPath()};
    // The BDJO path stands last in the list so that a count of 3 drops just that one; a new path
    // for all devices has to go before it.
    const UInt32 count = mp_common->mp_config->GetRecordingDevice() == kMenuCopyBdDevice ? 4 : 3;
    for (UInt32 k = 0; k < count; ++k) {
        // Entering the folder serves as the test for its existence. Only the not-found code leads
        // to creating it; another error ends the loop.
        UInt32 rc = file.ChdirWithChk(paths[k]);
        if (rc == kMenuCopyNotFound) rc = file.MkdirWithChk(paths[k]);
        if (rc != 0) return HDAVC_DB_LOGGED(kMenuCopySource, rc);
    }
    return 0;
}

// Both files are in the buffer at the same time, the index at 0 and the movie object at the next
// aligned offset, so the folder changes just once between reading and writing. A null or empty
// buffer copies nothing and counts as success.
UInt32 hdAvcIfo_Menu::CopyIndexAndMovieObject(UInt8* buffer, UInt32 size) {
    if (buffer == nullptr || size == 0) return 0;
    hdAvcIfo_File& file = *mp_common->mp_file;
    UInt32 indexSize = 0, objectSize = 0;
    UInt32 rc = HDAVC_DB_LOGGED(kMenuCopySource, file.ChdirWithChk(file.GetBdmvPath()));
    if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuCopySource, ReadFileToBuffer(buffer, size, file.GetIndexFileName(), &indexSize));
    // The offset always lies past the end of the index: with an alignment of 2048, 5000 bytes give
    // 6144, and an exact 4096 also gives 6144. It can therefore exceed the buffer even though the
    // index fitted, and the check below keeps size - second from wrapping around.
    const UInt32 second = NextCopyOffset(indexSize);
    if (rc == 0 && second > size) rc = HDAVC_DB_LOGGED(kMenuCopySource, kMenuCopyBufferFull);
    if (rc == 0)
        rc = HDAVC_DB_LOGGED(kMenuCopySource,
                             ReadFileToBuffer(buffer + second, size - second, file.GetMovieObjectFileName(), &objectSize));
    if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuCopySource, file.ChdirWithChk(file.GetBackupPath()));
    if (rc == 0) rc = WriteFileFromBuffer(buffer, indexSize, file.GetIndexFileName());
    if (rc == 0) rc = WriteFileFromBuffer(buffer + second, objectSize, file.GetMovieObjectFileName());
    return rc;
}

// Fills the buffer with files from one folder, writes them to the other, and repeats until count
// is reached. Reads and writes both work on the current folder, so it has to be switched around
// each batch. The callers check that an index exists before coming here, because it is used
// without a test.
UInt32 hdAvcIfo_Menu::CopyFileBatches(UInt8* buffer, UInt32 size, UInt32* copied, UInt32 count, const char* from,
                                      const char* to, bool playLists) {
    hdAvcIfo_File& file = *mp_common->mp_file;
    hdAvcIfo_IndexExtData& ext = *mp_db->GetIndex()->GetExtData();
    const UInt32 device = mp_common->mp_config->GetRecordingDevice();
    const UInt32 writeType = mp_common->mp_config->GetWriteType();
    const UInt32 perFile = playLists ? hdAvcIfo_Param::GetMenuCoefB(device, writeType)
                                     : hdAvcIfo_Param::GetMenuCoefA(device, writeType);
    UInt32 rc = HDAVC_DB_LOGGED(kMenuCopySource, file.ChdirWithChk(from));
    // A resumed copy that had already written its last file ends here with success.
    if (rc != 0 || *copied >= count) return rc;
    std::vector<MenuCopyFile> batch;
    batch.reserve(m_copyBatchFiles);
    UInt32 next = *copied;  // the next file to read; *copied counts the written ones
    UInt32 offset = 0;
    while (next < count) {
        // Files read but not yet written are dropped here; *copied does not include them, so a
        // restart reads them again.
        if (m_cancel != 0) return HDAVC_DB_LOGGED(kMenuCopySource, kMenuCopyCancelled);
        MenuCopyFile entry{};
        char name[6] = {};
        if (playLists) {
            UInt8 type = 0;
            rc = ext.GetTable()->GetTitleEntry(next, name, &type);
        } else {
            IndexClipRecord clip{};
            rc = ext.GetMakerPriv()->GetClipEntry(next, &clip);
            std::memcpy(name, clip.name, 5);
        }
        if (rc != 0) return HDAVC_DB_LOGGED(kMenuCopySource, rc);
        // Five characters go into a zeroed entry, so the name is still terminated when the
        // extension is appended.
        std::memcpy(entry.name, name, 5);
        if (playLists)
            file.AppendPlayListExt(entry.name);
        else
            file.AppendClipInfoExt(entry.name);
        entry.offset = offset;
        // The aligned offset may have moved past the end of the buffer, where size - offset would
        // wrap around; that case is treated as a full buffer.
        rc = offset <= size ? ReadFileToBuffer(buffer + offset, size - offset, entry.name, &entry.size)
                            : kMenuCopyBufferFull;
        if (rc == 0) {
            batch.push_back(entry);
            // Adding a multiple of the alignment keeps each file's start aligned: at 2048, files
            // of 5000 and 300 bytes start at 0 and 6144, and the next one at 8192.
            offset += NextCopyOffset(entry.size);
            ++next;
        } else if (rc != kMenuCopyBufferFull) {
            return HDAVC_DB_LOGGED(kMenuCopySource, rc);
        }
        const bool full = rc == kMenuCopyBufferFull;
        // A batch is written when the buffer is full, the file limit is reached or the last file
        // has been read. A file that did not fit has not advanced next, so it is read again at
        // offset 0 after the write.
        if (!full && batch.size() < m_copyBatchFiles && next < count) continue;
        // A file larger than the whole buffer.
        if (full && batch.empty()) return HDAVC_DB_LOGGED(kMenuCopySource, kMenuCopyBufferFull);
        rc = HDAVC_DB_LOGGED(kMenuCopySource, file.ChdirWithChk(to));
        for (const MenuCopyFile& done : batch) {
            if (rc != 0) break;
            rc = WriteFileFromBuffer(buffer + done.offset, done.size, done.name);
            if (rc != 0) break;
            // Counted file by file, so that a cancel in the middle of a batch leaves an exact
            // point to resume from.
            ++*copied;
            AddProgress(perFile);
            if (m_cancel != 0) {
                // The read files not written yet are read again at the restart.
                return HDAVC_DB_LOGGED(kMenuCopySource, kMenuCopyCancelled);
            }
        }
        // The next reads need the source folder to be current again.
        if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuCopySource, file.ChdirWithChk(from));
        if (rc != 0) return rc;
        batch.clear();
        offset = 0;
    }
    return 0;
}

UInt32 hdAvcIfo_Menu::CopyPlayListFiles(UInt8* buffer, UInt32 size, UInt32* copied) {
    if (buffer == nullptr || size == 0) return 0;
    if (copied == nullptr) return HDAVC_DB_LOGGED(kMenuCopySource, hdavc_db::kBadArgument);
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kMenuCopySource, 0xa0100006);
    hdAvcIfo_File& file = *mp_common->mp_file;
    // The count comes from the same table that CopyFileBatches asks for names, so each index below
    // it is a title entry.
    const UInt32 count = mp_db->GetIndex()->GetExtData()->GetTable()->TitleCount();
    return CopyFileBatches(buffer, size, copied, count, file.GetPlayListPath(), file.GetBackupPlayListPath(), true);
}

UInt32 hdAvcIfo_Menu::CopyClipInfoFiles(UInt8* buffer, UInt32 size, UInt32* copied) {
    if (buffer == nullptr || size == 0) return 0;
    if (copied == nullptr) return HDAVC_DB_LOGGED(kMenuCopySource, hdavc_db::kBadArgument);
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kMenuCopySource, 0xa0100006);
    hdAvcIfo_File& file = *mp_common->mp_file;
    const UInt32 count = mp_db->GetIndex()->GetExtData()->GetMakerPriv()->GetClipCount();
    return CopyFileBatches(buffer, size, copied, count, file.GetClipInfPath(), file.GetBackupClipInfPath(), false);
}

UInt32 hdAvcIfo_Menu::CopyMenuPlayListAndClip(UInt8* buffer, UInt32 size) {
    if (buffer == nullptr || size == 0 || !mp_db->HasIndex()) return 0;
    hdAvcIfo_IndexExtData& ext = *mp_db->GetIndex()->GetExtData();
    // No top menu entry means there is no menu to copy, which is a success.
    if (ext.GetTable()->TopCount() == 0) return 0;
    hdAvcIfo_File& file = *mp_common->mp_file;
    char playList[kMenuCopyNameBytes] = {}, clip[kMenuCopyNameBytes] = {};
    UInt32 rc = HDAVC_DB_LOGGED(kMenuCopySource, ext.GetTable()->GetTopMenuName(0, playList));
    // The clip is named by asking for a free clip number, not by looking up a record, so this
    // finds the menu's clip only while that number has not gone to another clip.
    if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuCopySource, ext.GetMakerPriv()->GetFreeClipNumber(clip, 0));
    // Cuts both names to five characters before the extensions are appended. After a failed lookup
    // this still runs, but the rc checks below keep the names from being used.
    playList[5] = clip[5] = 0;
    file.AppendPlayListExt(playList);
    file.AppendClipInfoExt(clip);
    UInt32 playListSize = 0, clipSize = 0;
    if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuCopySource, file.ChdirWithChk(file.GetPlayListPath()));
    if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuCopySource, ReadFileToBuffer(buffer, size, playList, &playListSize));
    const UInt32 second = NextCopyOffset(playListSize);
    if (rc == 0 && second > size) rc = HDAVC_DB_LOGGED(kMenuCopySource, kMenuCopyBufferFull);
    if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuCopySource, file.ChdirWithChk(file.GetClipInfPath()));
    if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuCopySource, ReadFileToBuffer(buffer + second, size - second, clip, &clipSize));
    if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuCopySource, file.ChdirWithChk(file.GetBackupPlayListPath()));
    if (rc == 0) rc = WriteFileFromBuffer(buffer, playListSize, playList);
    if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuCopySource, file.ChdirWithChk(file.GetBackupClipInfPath()));
    if (rc == 0) rc = WriteFileFromBuffer(buffer + second, clipSize, clip);
    return rc;
}

void hdAvcIfo_Menu::SetProgress(UInt32 current, UInt32 total) {
    m_progressCurrent = current;
    m_progressTotal = total;
    // Adding 0 leaves the count as it is and reports the new percentage at once.
    AddProgress(0);
}

// The product is formed in 64 bits because a count above 42949672 times 100 no longer fits in 32.
// For example, 30 of 80 gives 37, rounded down. A total of 0 reports 100, and a count beyond the
// total is held at 100 in the report while the stored value keeps growing.
void hdAvcIfo_Menu::AddProgress(UInt32 amount) {
    m_progressCurrent += amount;
    const UInt64 percent =
        m_progressTotal == 0 ? 100 : static_cast<UInt64>(m_progressCurrent) * 100 / m_progressTotal;
    Progress::SetProgress(kMenuCopyProgressStep, percent > 100 ? 100 : static_cast<UInt32>(percent));
    MonCtrl& out = hdAvcIfo_Mon::Dbg();
    out.PutStr(" #### Progress Current(");
    out.PutDec(m_progressCurrent);
    out.PutStr(") Total(");
    out.PutDec(m_progressTotal);
    out.PutStrLn(")");
}
