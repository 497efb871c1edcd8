#include "mpr/filter/write/mp4/mp4_movie_writer_filter.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "mpr/core/remcap/base_dcf_remcap.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/filter/mp4lib_if/mp4lib_if.h"
#include "mpr/filter/write/base/file_creator/mp4/mp4_file_creator.h"
#include "mpr/filter/write/mp4/mp4_writer_mcmd.h"

namespace {
constexpr const char* kWriterSrc = "write/mp4/mp4MovieWriterFilter";
constexpr ThreadInfo::Tid kWruTid = 20;
constexpr ThreadInfo::Tid kRatTid = 0;
constexpr ThreadInfo::Tid kFcTid = 80;
constexpr UInt32 kMovieTimeScale = 90000;
// Samples a frame of AAC sound holds.
constexpr UInt32 kAacFrameSamples = 1024;
constexpr UInt16 kLanguage = 0x55C4;
using WriterDbg = Mp4WriterMcmd;

qmf_DateTime to_library(const Mp4LocalTime& t) {
    return qmf_DateTime{t.sec, t.min, t.hour, t.day, t.month, t.Year};
}

Mp4MovieWriterFilter* self_of(void* owner) { return static_cast<Mp4MovieWriterFilter*>(owner); }

constexpr UInt32 kOpenCreate = dfs::omCreate | dfs::omTruncate;
// No recording's movie box is larger: the multiplexer ends a recording at 2 MiB of it.
constexpr UInt64 kRecoveryLimit = 4u << 20;

// A file in memory: the library writes a recording's recovery record into it, and reads it
// back to complete a cut movie.
class Mp4MemoryFile : public Mp4FileIf {
public:
    std::vector<UInt8> m_bytes;
    UInt32 Fwrite(const void* source, UInt32 count, UInt32* written) override {
        if (m_position + UInt64{count} > kRecoveryLimit) return Mp4LocalCache::ER_WRITE;
        const auto* bytes = static_cast<const UInt8*>(source);
        if (m_position == m_bytes.size()) {
            // The library writes the record front to back: appended, not zeroed first.
            m_bytes.insert(m_bytes.end(), bytes, bytes + count);
        } else {
            if (m_position + count > m_bytes.size()) m_bytes.resize(m_position + count);
            if (count != 0) std::memcpy(m_bytes.data() + m_position, bytes, count);
        }
        m_position += count;
        *written = count;
        return 0;
    }
    UInt32 Fread(void* buffer, UInt32 count, UInt32* read) override {
        *read = 0;
        if (m_position >= m_bytes.size()) return Mp4LocalCache::ER_END;
        const UInt32 n = std::min<UInt32>(count, static_cast<UInt32>(m_bytes.size() - m_position));
        std::memcpy(buffer, m_bytes.data() + m_position, n);
        m_position += n;
        *read = n;
        return 0;
    }
    UInt32 Seek(Int32 whence, Int32 offset, UInt32* position) override {
        const Int64 base = whence == 0 ? 0 : whence == 1 ? Int64{m_position} : static_cast<Int64>(m_bytes.size());
        const Int64 at = base + offset;
        if (at < 0 || at > static_cast<Int64>(kRecoveryLimit)) return Mp4LocalCache::ER_SEEK;
        m_position = static_cast<UInt32>(at);
        if (position != nullptr) *position = m_position;
        return 0;
    }
    UInt32 Ftell() override { return m_position; }
    UInt32 GetFileSize() override { return static_cast<UInt32>(m_bytes.size()); }

private:
    UInt32 m_position = 0;
};

// A file of the medium written in place through the DFS client (the completion of a cut
// movie writes its leading boxes and its movie box and nothing else).
class Mp4DfsFile : public Mp4FileIf {
public:
    Mp4DfsFile(dfs_If* dfs, UInt32 handle, UInt32 size) : mp_dfs(dfs), m_handle(handle), m_size(size) {}
    UInt32 Fwrite(const void* source, UInt32 count, UInt32* written) override {
        *written = 0;
        UInt64 at = 0;
        UInt32 done = 0;
        if (mp_dfs->Seek(m_handle, dfs_Global::SEEK_FROM_START, m_position, &at) != 0 ||
            mp_dfs->Write(m_handle, source, count, &done) != 0 || done != count)
            return Mp4LocalCache::ER_WRITE;
        m_position += count;
        if (m_position > m_size) m_size = m_position;
        *written = count;
        return 0;
    }
    UInt32 Fread(void* buffer, UInt32 count, UInt32* read) override {
        *read = 0;
        if (m_position >= m_size) return Mp4LocalCache::ER_END;
        UInt64 at = 0;
        if (mp_dfs->Seek(m_handle, dfs_Global::SEEK_FROM_START, m_position, &at) != 0 ||
            mp_dfs->Read(m_handle, buffer, std::min(count, m_size - m_position), read) != 0)
            return Mp4LocalCache::ER_READ;
        m_position += *read;
        return 0;
    }
    UInt32 Seek(Int32 whence, Int32 offset, UInt32* position) override {
        const Int64 base = whence == 0 ? 0 : whence == 1 ? Int64{m_position} : Int64{m_size};
        const Int64 at = base + offset;
        if (at < 0 || at > 0xFFFFFFFFll) return Mp4LocalCache::ER_SEEK;
        m_position = static_cast<UInt32>(at);
        if (position != nullptr) *position = m_position;
        return 0;
    }
    UInt32 Ftell() override { return m_position; }
    UInt32 GetFileSize() override { return m_size; }

private:
    dfs_If* mp_dfs;
    UInt32 m_handle;
    UInt32 m_size;
    UInt32 m_position = 0;
};
}  // namespace

Mp4MovieWriterFilter::Mp4MovieWriterFilter(const InitParam* param, ThreadInfo::Tid tid)
    : BaseMovieWriterFilter(&param->baseMovieWriterInitParam, tid, kWruTid, kRatTid, kFcTid), m_initParam(*param),
      m_setParam{}, m_fileName{}, m_creationTime{}, m_modificationTime{}, m_movieHndlInfo{}, m_trackDuration(0),
      mp_movie(nullptr), m_minorVersion(0), m_currentOffset(0), m_startSampleOffset(0), m_totalRecordingUnitSize(0),
      m_totalVideoInfoCount(0), m_videoWriteCount(0), m_audioWriteCount(0), mp_videoTrack(nullptr),
      mp_audioTrack(nullptr), mb_firstWriteUnit(true), mb_sampleDesPending(true), mb_firstVideoPtsSet(false),
      mb_firstAudioPtsSet(false), m_firstVideoPts(0), m_firstAudioPts(0), mb_estimateToggle(false),
      m_metaEstimate(0), m_fileDes(Mp4LocalCache::kDefaultSize) {
    const InitParam& p = m_initParam;
    WriterDbg::PutDbg(__LINE__, "******* MP4 WRITER InitParam *********");
    WriterDbg::PutDbgDec(__LINE__, "streamAddressListMaxCount", p.streamAddressListMaxCount);
    WriterDbg::PutDbgDec(__LINE__, "videoWriteInfoMaxCount", p.videoWriteInfoMaxCount);
    WriterDbg::PutDbgDec(__LINE__, "audioWriteInfoMaxCount", p.audioWriteInfoMaxCount);
    WriterDbg::PutDbgDec(__LINE__, "outBandParamMaxCount", p.outBandParamMaxCount);
    WriterDbg::PutDbgDec(__LINE__, "writeUnitInfoMaxCount", p.writeUnitInfoMaxCount);
    WriterDbg::PutDbgDec(__LINE__, "writeUnitMaxSize", p.writeUnitMaxSize);
    mp_vwIn = new Mp4VideoWriteInfoInputPlug(&GetVideoWriteInfoPtr, &SetVideoWriteInfoSize, this);
    mp_awIn = new Mp4AudioWriteInfoInputPlug(&GetAudioWriteInfoPtr, &SetAudioWriteInfoSize, this);
    mp_wuIn = new Mp4WriteUnitInfoInputPlug(&GetWriteUnitInfoWritePtr, &SetWriteUnitInfoWriteSize, this);
    mp_streamIn = new Mp4MovieStreamInputPlug(&GetMovieStreamWritePtr, &SetMovieStreamWriteSize, this);
    mp_obListIn = new Mp4OutBandParamListInputPlug(&GetOutBandParamListWritePtr, &SetOutBandParamListWriteSize, this);
    mp_obDataIn = new Mp4OutBandParamDataInputPlug(&GetOutBandParamDataWritePtr, &SetOutBandParamDataWriteSize, this);
    mp_vwList = new BaseList(p.videoWriteInfoMaxCount);
    mp_awList = new BaseList(p.audioWriteInfoMaxCount);
    mp_obList = new BaseList(1);
    mp_wuList = new BaseList(p.writeUnitInfoMaxCount);
    m_outBandParamList.spsList = new BaseList(p.outBandParamMaxCount);
    m_outBandParamList.ppsList = new BaseList(p.outBandParamMaxCount);
    m_outBandParamList.dsiList = new BaseList(1);
    mp_obList->Add(&m_outBandParamList, sizeof m_outBandParamList);
    m_videoTable = {new Mp4WriterTable::VideoWriteInfo[p.videoWriteInfoMaxCount](), p.videoWriteInfoMaxCount, 0, 0};
    m_audioTable = {new Mp4WriterTable::AudioWriteInfo[p.audioWriteInfoMaxCount](), p.audioWriteInfoMaxCount, 0, 0};
    m_writeUnitTable = {new Mp4WriterTable::WriteUnitInfo[p.writeUnitInfoMaxCount](), p.writeUnitInfoMaxCount, 0, 0};
    mp_outBandData = new UInt8[kOutBandDataSize]();
    m_outBandDataUsed = 0;
    mp_movieTable = new Mp4MovieHndlInfoTable(4);
    m_creatorResult = 0;
    m_creatorFileHandle = 0;
    mp_creator = nullptr;
    Mp4WriterMcmd::mp_writer = this;
    WriterDbg::PutTrace(0x1101, 0, 0);
}

Mp4MovieWriterFilter::~Mp4MovieWriterFilter() {
    Terminate();
    delete mp_vwList;
    delete mp_awList;
    delete mp_obList;
    delete mp_wuList;
    delete mp_vwIn;
    delete mp_awIn;
    delete mp_wuIn;
    delete mp_streamIn;
    delete mp_obListIn;
    delete mp_obDataIn;
    delete m_outBandParamList.spsList;
    delete m_outBandParamList.ppsList;
    delete m_outBandParamList.dsiList;
    delete[] m_videoTable.slots;
    delete[] m_audioTable.slots;
    delete[] m_writeUnitTable.slots;
    delete[] mp_outBandData;
    // A recording cut off by the end of the graph leaves its movie open: the library's
    // objects go with it (the file was closed by the base or stays as the card has it).
    if (mp_movie != nullptr) Mp4libIf::DeleteMovie(mp_movie);
    if (m_fileDes.IsOpen()) m_fileDes.ForceClose();
    delete mp_movieTable;
    if (Mp4WriterMcmd::mp_writer == this) Mp4WriterMcmd::mp_writer = nullptr;
    WriterDbg::PutTrace(0x1102, 0, 0);
}

UInt32 Mp4MovieWriterFilter::Fail(UInt32 code, int line) const {
    WriterDbg::PutErr(0x100, code, kWriterSrc, line);
    return code;
}

UInt32 Mp4MovieWriterFilter::ConvertWriterError(UInt32 code, UInt32 defaultCode) {
    UInt32 out = defaultCode;
    switch (code) {
        case 0: out = 0; break;
        case 0x0E200001: out = 0x59001026; break;
        case 0x0E400002: out = 0x59001027; break;
        case 0x0E800006: out = 0x59001029; break;
        case 0x0E800007: out = 0x59001028; break;
        case 0x0E900001: case 0xB0008001: out = 0x56000701; break;
        case 0x0EF0000E: case 0xB0008002: out = 0x56000702; break;
        case 0x0EF0000F: case 0xB0008003: out = 0x56000703; break;
        case 0x0EF00010: case 0xB0008004: out = 0x56000704; break;
        case 0x0EF00011: case 0xB0008005: out = 0x56000705; break;
        case 0xB0000001: out = 0x59001021; break;
        default: break;
    }
    WriterDbg::PutDbgHex(__LINE__, "Mp4MovieReader ErrCnv", out);
    return out;
}

UInt32 Mp4MovieWriterFilter::Conv(UInt32 code, UInt32 defaultCode, int line) const {
    return code == 0 ? 0 : Fail(ConvertWriterError(code, defaultCode), line);
}

Int32 Mp4MovieWriterFilter::RecModeIndex(UInt32 recMode) {
    switch (recMode) {
        case 23: return 0;
        case 22: return 1;
        case 21: return 2;
        case 20: return 3;
        case 19: return 4;
        case 16: return 5;
        case 17: return 6;
        case 18: return 7;
        default: return -1;
    }
}

void Mp4MovieWriterFilter::UpdateRecTime(UInt32 duration90k) {
    if (m_initParam.updateRecTime == nullptr) return;
    Mp4RecTime time{duration90k, {0, 0, 0}};
    m_initParam.updateRecTime(m_initParam.p_recEtc, &time);
}

// ---- recovery record -------------------------------------------------------------------------

bool Mp4MovieWriterFilter::RecoveryPath(const char* moviePath, char* out, UInt32 size, UInt32 slot) {
    if (moviePath == nullptr || out == nullptr || slot > 1) return false;
    const size_t n = std::strlen(moviePath);
    if (n < 4 || n + 1 > size || moviePath[n - 4] != '.') return false;
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (upper(moviePath[n - 3]) != 'M' || upper(moviePath[n - 2]) != 'P' || moviePath[n - 1] != '4') return false;
    std::memcpy(out, moviePath, n - 3);
    std::memcpy(out + n - 3, slot == 0 ? "TMP" : "TM2", 4);
    return true;
}

namespace {

// The bytes of one slot's recovery record; false when the slot holds none that could be one.
bool read_recovery_record(dfs_If* dfs, const char* moviePath, UInt32 slot, std::vector<UInt8>* out, UInt64 limit) {
    char path[256] = {};
    UInt32 handle = 0;
    if (!Mp4MovieWriterFilter::RecoveryPath(moviePath, path, sizeof path, slot) || dfs->Open(path, dfs::omRead, &handle) != 0)
        return false;
    UInt64 length = 0;
    bool ok = dfs->GetFileLength(handle, &length) == 0 && length > 8 && length <= limit;
    if (ok) {
        out->resize(static_cast<size_t>(length));
        UInt32 done = 0;
        ok = dfs->Read(handle, out->data(), static_cast<UInt32>(length), &done) == 0 && done == length;
    }
    dfs->Close(handle);
    return ok;
}

}  // namespace

bool Mp4MovieWriterFilter::HasRecoveryRecord(dfs_If* dfs, const char* moviePath) {
    for (UInt32 slot = 0; slot < 2; ++slot) {
        char path[256] = {};
        UInt32 handle = 0;
        if (dfs == nullptr || !RecoveryPath(moviePath, path, sizeof path, slot) || dfs->Open(path, dfs::omRead, &handle) != 0)
            continue;
        UInt64 length = 0;
        const bool found = dfs->GetFileLength(handle, &length) == 0 && length != 0;
        dfs->Close(handle);
        if (found) return true;
    }
    return false;
}

void Mp4MovieWriterFilter::RemoveRecoveryRecords(dfs_If* dfs, const char* moviePath) {
    if (dfs == nullptr) return;
    for (UInt32 slot = 0; slot < 2; ++slot) {
        char path[256] = {};
        if (RecoveryPath(moviePath, path, sizeof path, slot)) dfs->Remove(path);
    }
}

void Mp4MovieWriterFilter::WriteRecoveryRecord() {
    char path[256] = {};
    if (mp_movie == nullptr || mp_dfs == nullptr || !RecoveryPath(m_fileName, path, sizeof path, m_recoverySlot)) return;
    // The leading boxes and the movie box of the samples so far, made in memory: the movie's
    // own file takes only the media until the close.
    Mp4MemoryFile image;
    // Each record holds the one before and grows by the samples since: room for that at once.
    image.m_bytes.reserve(m_recoveryRecordSize + m_recoveryRecordSize / 4);
    const qmf_DateTime created = to_library(m_creationTime);
    UInt64 header = 0;
    bool made = mp4_ApCm_SetFileDes(mp_movie, &image) == 0 && mp4_ApRc_GetFileHeaderSize(mp_movie, &header) == 0 &&
                mp4_ApRc_WriteFileHeaderAt(mp_movie, 0, 0) == 0 &&
                mp4_ApRc_WriteMoovAt(mp_movie, 0, header, &created, &created) == 0;
    mp4_ApCm_SetFileDes(mp_movie, &m_fileDes);
    if (!made) {
        WriterDbg::PutDbg(__LINE__, "recovery record not made");
        return;
    }
    const UInt32 size = static_cast<UInt32>(image.m_bytes.size());
    // The record is written again from its start (its clusters given back first): on a card
    // without room for the longer one it would be left cut off, and the samples of the
    // units before with it. The record of the last unit it fitted stays instead; the repair
    // keeps the samples it tells.
    if (m_recoveryRecordSize != 0 && !RoomForRecord(size)) {
        WriterDbg::PutDbg(__LINE__, "recovery record kept: no room for its next one");
        return;
    }
    UInt32 handle = 0, done = 0;
    if (mp_dfs->Open(path, kOpenCreate, &handle) != 0) return;
    if (mp_dfs->WriteAndFlush(handle, image.m_bytes.data(), size, &done) == 0 && done == size)
        m_recoveryRecordSize = size;
    mp_dfs->Close(handle);
    // The next record goes to the other slot: this one stays whole while that is rewritten.
    m_recoverySlot ^= 1;
}

// Whether the card's free clusters with those of the record on the card hold a record of
// `size` bytes (a cluster more, for the rounding of both to whole clusters). The volume
// information counts in clusters (its unit the cluster's bytes).
bool Mp4MovieWriterFilter::RoomForRecord(UInt32 size) {
    dfs_Global::VolumeInfo info{};
    if (mp_dfs->GetVolumeInfo(&info) != 0 || info.sectorSize == 0) return false;
    const UInt64 free = UInt64{info.freeSpace[1]} * info.sectorSize + m_recoveryRecordSize;
    return free >= UInt64{size} + info.sectorSize;
}

bool Mp4MovieWriterFilter::CompleteCutMovie(dfs_If* dfs, const char* moviePath) {
    if (dfs == nullptr) return false;
    // The record of the two slots that reads, the larger first (the later: a record holds
    // every sample recorded before it); a cut while one was rewritten left it short.
    std::vector<UInt8> records[2];
    const bool have[2] = {read_recovery_record(dfs, moviePath, 0, &records[0], kRecoveryLimit),
                          read_recovery_record(dfs, moviePath, 1, &records[1], kRecoveryLimit)};
    if (!have[0] && !have[1]) return false;   // none, or empty ones (the start's scan takes those)
    const UInt32 first = have[0] && (!have[1] || records[0].size() >= records[1].size()) ? 0 : 1;
    UInt32 movieHandle = 0;
    if (dfs->Open(moviePath, dfs::omReadWrite, &movieHandle) != 0) return false;
    UInt64 fileLength = 0;
    qmf_Handle* movie = nullptr;
    Mp4MemoryFile record;
    bool ok = dfs->GetFileLength(movieHandle, &fileLength) == 0 && fileLength < 0xFFFFFFFFull;
    UInt32 status = 0;
    bool parsed = false;
    for (UInt32 k = 0; ok && k < 2 && !parsed; ++k) {
        const UInt32 slot = k == 0 ? first : first ^ 1;
        if (!have[slot]) continue;
        if (movie != nullptr) mp4_ApCm_DeleteMovie(movie);
        movie = nullptr;
        record.m_bytes = records[slot];
        parsed = mp4_ApCm_NewMovie(&movie) == 0 && mp4_ApCm_SetFileDes(movie, &record) == 0 &&
                 mp4_ApPs_ReadMovieResForEdit(movie, &status, 1) == 0;
    }
    ok = ok && parsed;
    UInt64 header = 0;
    ok = ok && mp4_ApRc_GetFileHeaderSize(movie, &header) == 0;
    const bool readable = ok;
    // Each track keeps the samples the file holds whole; the media end behind the last.
    const UInt64 mediaStart = header + 8;
    UInt64 end = mediaStart;
    UInt16 tracks = 0;
    bool video = false;
    ok = ok && mp4_ApPs_GetTrackCount(movie, &tracks) == 0;
    for (UInt16 t = 1; ok && t <= tracks; ++t) {
        qmf_Track* track = nullptr;
        UInt32 samples = 0, type = 0;
        ok = mp4_ApPs_GetTrack(movie, t, &track) == 0 && mp4_ApPs_GetSampleCount(track, &samples) == 0 &&
             mp4_ApPs_GetHandlerType(track, &type) == 0;
        // Whole chunks only (a track is cut at a chunk's end): the last sample kept ends its
        // chunk and the file holds it.
        UInt32 kept = samples;
        qmf_SampleInfo info{};
        while (ok && kept > 0) {
            ok = mp4_ApPs_GetSampleInfo(track, kept, 1, &info) == 0;
            if (ok && info.m_restSamples == 1 && info.m_offset + info.m_size <= fileLength) break;
            --kept;
        }
        if (!ok) break;
        if (kept > 0) {
            end = std::max<UInt64>(end, info.m_offset + info.m_size);
            // The cut moves the track's end: an edit list (the one the library keeps for the
            // sound) would name times it no longer has.
            UInt32 edits = 0;
            if (kept < samples && mp4_ApPs_GetEditCount(track, &edits) == 0 && edits != 0)
                ok = mp4_ApRc_DeleteEditList(track) == 0;
            if (ok && kept < samples) ok = mp4_ApRc_KeepSampleRange(track, 1, kept) == 0;
        }
        if (type == qmf_Fourcc("vide") && kept > 0) video = true;
    }
    // The leading boxes before the media, the movie box behind the samples kept, and what the
    // file held behind them (the part of a sample the cut left) made a free box.
    UInt64 moov = end;
    Mp4DfsFile file(dfs, movieHandle, static_cast<UInt32>(fileLength));
    qmf_DateTime created{}, modified{};
    ok = ok && video && mp4_ApCm_SetFileDes(movie, &file) == 0 && mp4_ApPs_GetMovieTime(movie, &created, &modified) == 0 &&
         mp4_ApRc_WriteFileHeaderAt(movie, 0, 0) == 0 &&
         mp4_ApRc_WriteMdatHeader(movie, 0, header, static_cast<UInt32>(end - header)) == 0 &&
         mp4_ApRc_WriteMoovAt(movie, 0, moov, &created, &created) == 0;
    UInt32 resource = 0;
    if (ok && mp4_ApRc_GetMovieResSize(movie, &resource) == 0 && fileLength >= moov + resource + 8)
        mp4_ApRc_WriteFreeBox(movie, 0, moov + resource, static_cast<UInt32>(fileLength - moov - resource));
    if (movie != nullptr) mp4_ApCm_DeleteMovie(movie);
    dfs->Close(movieHandle);
    // Records that do not read, or of which the file holds no whole picture, make nothing
    // of the file: they go too, so that the repair does not ask for it again. The movie's
    // file goes with them when it holds no picture at all (empty: the recording was cut
    // before its first write unit reached the card), so that no movie stays listed that
    // nothing can play; one with media no record describes is left to a computer's tools.
    if (ok || !readable || !video) RemoveRecoveryRecords(dfs, moviePath);
    if (!ok && (fileLength == 0 || (readable && !video))) dfs->Remove(moviePath);
    return ok;
}

// ---- attribute and file information -------------------------------------------------------

UInt32 Mp4MovieWriterFilter::SetWriteAttribute(const WriteAttribute* a) {
    WriterDbg::PutLog(__LINE__, " SetWriteAttribute ");
    if (GetState() != MODE_STOP) {
        WriterDbg::PutTrace(0x110A, ER_NOT_STOPPED, 0);
        return Fail(ER_NOT_STOPPED, __LINE__);
    }
    if (a == nullptr) return Fail(ER_INTERNAL, __LINE__);
    UInt32 result = 0;
    if (a->filePath != nullptr && std::strlen(a->filePath) > 255) result = ER_PATH_LENGTH;
    else if (a->filePath == nullptr && a->filePathSize > 256) result = ER_PATH_SIZE;
    if (result != 0) {
        // A refused attribute leaves the writer as it was.
        WriterDbg::PutTrace(0x110A, result, 0);
        return Fail(result, __LINE__);
    }
    m_movieHndlInfo = MovieHndlInfo{};
    std::memset(m_fileName, 0, sizeof m_fileName);
    m_recoverySlot = 0;
    m_setParam = *a;
    WriterDbg::PutDbg(__LINE__, "******* MP4 WRITER SetWriteAttirbute ******");
    WriterDbg::PutDbgDec(__LINE__, "recMode", a->recMode);
    WriterDbg::PutDbgDec(__LINE__, "tvSystem", a->tvSystem);
    WriterDbg::PutDbgDec(__LINE__, "videoType", a->videoType);
    WriterDbg::PutDbgDec(__LINE__, "audioType", a->audioType);
    if (a->filePath != nullptr) {
        std::memcpy(m_fileName, a->filePath, std::strlen(a->filePath) + 1);
        WriterDbg::PutDbg(__LINE__, "Write Open File Name");
        WriterDbg::PutDbg(__LINE__, m_fileName);
    } else {
        WriterDbg::PutDbg(__LINE__, "Write File Path No Setting");
    }
    m_creationTime = a->ltm != nullptr ? *a->ltm : Mp4LocalTime{};
    m_setParam.ltm = &m_creationTime;
    m_setParam.filePath = m_fileName;
    WriterDbg::PutDbg(__LINE__, "******* MP4 WRITER Create Time ******");
    WriterDbg::PutDbgDec(__LINE__, "Year   ", m_creationTime.Year);
    WriterDbg::PutDbgDec(__LINE__, "month  ", m_creationTime.month);
    WriterDbg::PutDbgDec(__LINE__, "day    ", m_creationTime.day);
    WriterDbg::PutDbgDec(__LINE__, "hour   ", m_creationTime.hour);
    WriterDbg::PutDbgDec(__LINE__, "min    ", m_creationTime.min);
    WriterDbg::PutDbgDec(__LINE__, "sec    ", m_creationTime.sec);
    UpdateRecTime(0);
    WriterDbg::PutTrace(0x110A, 0, 0);
    return 0;
}

UInt32 Mp4MovieWriterFilter::GetWriteFileInfo(char** name) {
    UInt32 state = GetState();
    WriterDbg::PutTrace(0x110B, state, 0);
    if (state != MODE_READY && state != MODE_RUN) return Fail(ER_FILE_INFO_STATE, __LINE__);
    std::memcpy(*name, m_fileName, std::strlen(m_fileName) + 1);
    WriterDbg::PutDbg(__LINE__, "*********** GetWriteFileInfo Param ****************");
    WriterDbg::PutDbg(__LINE__, m_fileName);
    WriterDbg::PutDbg(__LINE__, "***************************************************");
    return 0;
}

UInt32 Mp4MovieWriterFilter::GetRecFileInfo(RecFileInfo* info) {
    WriterDbg::PutTrace(0x110B, GetState(), 1);
    if (GetState() != MODE_STOP) return Fail(ER_FILE_INFO_STATE, __LINE__);
    info->creationTime = m_creationTime;
    info->modificationTime = m_modificationTime;
    info->trackDuration = m_trackDuration;
    WriterDbg::PutDbg(__LINE__, "******* MP4 Create Time ******");
    WriterDbg::PutDbgDec(__LINE__, "td     ", static_cast<UInt32>(m_creationTime.td));
    WriterDbg::PutDbg(__LINE__, "******* MP4 Modified Time ******");
    WriterDbg::PutDbgDec(__LINE__, "td     ", static_cast<UInt32>(m_modificationTime.td));
    return 0;
}

// ---- base hooks ------------------------------------------------------------------------------

UInt32 Mp4MovieWriterFilter::Ready() {
    if (m_setParam.filePathSize > 256) return Fail(ER_PATH_SIZE, __LINE__);
    WriterDbg::PutDbg(__LINE__, "******* MP4 WRITER debug ******");
    WriterDbg::PutDbg(__LINE__, m_fileName);
    WriterDbg::PutDbg(__LINE__, "*******************************");
    auto word = [this](UInt32 from) {
        auto c = [this](UInt32 i) { return static_cast<UInt32>(static_cast<UInt8>(m_fileName[i])); };
        return std::pair<UInt32, UInt32>((c(from) << 8) | c(from + 1),
                                         (c(from + 2) << 24) | (c(from + 3) << 16) | (c(from + 4) << 8) | c(from + 5));
    };
    auto w1 = word(18), w2 = word(24);
    WriterDbg::PutTrace(0x110C, w1.first, w1.second);
    WriterDbg::PutTrace(0x110D, w2.first, w2.second);
    WriterDbg::PutTrace(0x1103, 0, 0);
    return 0;
}

BaseFileCreator* Mp4MovieWriterFilter::CreateFileCreator(ThreadInfo::Tid tid) {
    mp_creator = new Mp4FileCreator(tid);  // the base owns it
    return mp_creator;
}

UInt32 Mp4MovieWriterFilter::FileCreatorEvent(UInt32 command, void* param, UInt32 size) {
    if (command != BaseFileCreator::CMD_OPEN_REC_FILE) return 0;
    const auto* words = static_cast<const UInt32*>(param);
    m_creatorResult = param != nullptr && size >= 4 ? words[0] : ER_OPEN;
    m_creatorFileHandle = 0;
    if (param != nullptr && size >= sizeof(Mp4FileCreator::OPEN_REC_FILE_PARAM))
        m_creatorFileHandle = static_cast<const Mp4FileCreator::OPEN_REC_FILE_PARAM*>(param)->fileHandle;
    return SetSubFilterEvent(kSubFilterOpened, kWaitForever) ? 1 : 0;
}

UInt32 Mp4MovieWriterFilter::RequestOpenRecFile(UInt32* p_fileHandle) {
    *p_fileHandle = 0;
    Mp4FileCreator* creator = mp_creator;
    if (creator == nullptr) return Fail(ER_OPEN, __LINE__);
    UInt32 mode = m_setParam.resolutionX == 320 && m_setParam.resolutionY == 240 ? 0x46 : 0x1746;
    Mp4FileCreator::OPEN_REC_FILE_PARAM param{0, &m_fileDes, mp_dfs, m_fileName, mode, 0};
    creator->SetParam4OpenRecFile(&param);
    UInt32 rc = 0;
    if (creator->Control(BaseFileCreator::CMD_OPEN_REC_FILE) != 0) {
        rc = ER_OPEN;
    } else {
        UInt32 event = 0;
        rc = WaitSubFilterEvent(kWaitForever, &event);
        if (rc == 0 && event != kSubFilterOpened) rc = ER_INTERNAL;
        if (rc == 0) rc = m_creatorResult;
    }
    if (rc != 0) return Conv(rc, ER_OPEN, __LINE__);
    *p_fileHandle = m_creatorFileHandle;
    return 0;
}

UInt32 Mp4MovieWriterFilter::Run() {
    WriterDbg::PutLog(__LINE__, "Run");
    Mp4VideoTrackForWriter::Param vp{m_setParam.recMode,     m_setParam.tvSystem,    m_setParam.videoType,
                                     m_setParam.aspectRatio, m_setParam.resolutionX, m_setParam.resolutionY,
                                     m_setParam.pictureType};
    Mp4AudioTrackForWriter::Param ap{m_setParam.audioType, m_setParam.audioChannelCount};
    m_outBandParamList.spsList->Clear();
    m_outBandParamList.ppsList->Clear();
    m_outBandParamList.dsiList->Clear();
    m_startSampleOffset = 0;
    m_currentOffset = 0;
    m_totalRecordingUnitSize = 0;
    m_totalVideoInfoCount = 0;
    m_videoWriteCount = 0;
    m_audioWriteCount = 0;
    m_outBandDataUsed = 0;
    mb_estimateToggle = false;
    m_metaEstimate = 0;
    SetReservedMetaSize(0);
    m_trackDuration = 0;
    m_videoTable.readIndex = 0;
    m_videoTable.writeIndex = 0;
    m_audioTable.readIndex = 0;
    m_audioTable.writeIndex = 0;
    m_writeUnitTable.readIndex = 0;
    m_writeUnitTable.writeIndex = 0;
    m_videoTrack.SetParam(&vp);
    m_audioTrack.SetParam(&ap);
    // A recording the profile table does not know would be written whole and then fail to
    // get its movie box at the close, leaving a file without an index: it is refused before
    // any file is made.
    if (!m_videoTrack.IsProfileKnown()) return Fail(ER_INTERNAL, __LINE__);
    mb_firstWriteUnit = true;
    m_recoveryRecordSize = 0;
    mb_sampleDesPending = true;
    mb_firstVideoPtsSet = mb_firstAudioPtsSet = false;
    m_firstVideoPts = m_firstAudioPts = 0;
    mp_movie = nullptr;
    mp_videoTrack = mp_audioTrack = nullptr;

    UInt32 handle = 0;
    UInt32 rc = RequestOpenRecFile(&handle);
    if (rc != 0) return rc;
    rc = EnqueueFileHandle(reinterpret_cast<void*>(static_cast<uintptr_t>(handle)));
    if (rc != 0) return Fail(rc, __LINE__);
    m_movieHndlInfo.fileHndl = handle;
    m_movieHndlInfo.fileDesHndl = &m_fileDes;
    rc = SetMovie();
    if (rc == 0) rc = SetVideoTrack();
    if (rc == 0) rc = SetAudioTrack();
    if (rc == 0) {
        UInt64 moov = 0, media = 0;
        rc = Conv(Mp4libIf::GetAtomPosition(mp_movie, 1, 0, &moov, &media), ER_ATOM_POSITION, __LINE__);
        if (rc == 0) {
            m_currentOffset = media;
            m_startSampleOffset = static_cast<UInt32>(media);
        }
    }
    m_movieHndlInfo.movieHndl = mp_movie;
    UInt32 added = mp_movieTable->Add(&m_movieHndlInfo);
    if (rc != 0) return rc;
    if (added != 0) return Fail(ER_TABLE_FULL, __LINE__);
    // A file's first write starts on the write alignment, as the unit writer skips to that
    // boundary before it writes a new file: the previous recording left the ring anywhere.
    bool aligned = false;
    SetNeedAlign(true, false);
    AlignStreamBuffer(&aligned);
    if (!aligned) return Fail(ER_INTERNAL, __LINE__);
    // The first recording unit starts this much before the first multiplexed byte: it holds
    // the place of the file's leading boxes, which the library writes over at the close.
    std::memset(mp_streamBuffer->GetWritePointer(), 0,
                m_startSampleOffset <= mp_streamBuffer->GetRemainSize() ? m_startSampleOffset : 0);
    mp_streamBuffer->SetWriteSize(m_startSampleOffset);
    WriterDbg::PutDbgDec(__LINE__, "StartSampleOffset", m_startSampleOffset);
    WriterDbg::PutTrace(0x1104, 0, 0);
    return 0;
}

UInt32 Mp4MovieWriterFilter::SetMovie() {
    WriterDbg::PutLog(__LINE__, "SetMovie");
    UInt32 rc = Mp4libIf::NewMovieWithFileDes(&m_fileDes, &mp_movie);
    if (rc != 0) {
        if (mp_movie != nullptr) Mp4libIf::DeleteMovie(mp_movie);
        mp_movie = nullptr;
        return Conv(rc, ER_NEW_MOVIE, __LINE__);
    }
    m_minorVersion = m_setParam.videoType == 3 ? Mp4libIf::kMinorAvc : Mp4libIf::kMinorMpeg4;
    rc = Conv(Mp4libIf::CreateMovieRes(mp_movie, Mp4libIf::kCameraBrand, m_minorVersion, kMovieTimeScale),
              ER_CREATE_MOVIE, __LINE__);
    if (rc == 0)
        rc = Conv(Mp4libIf::AddCompatibleBrands(mp_movie, Mp4libIf::kCameraBrand, qmf_Fourcc("mp42"), qmf_Fourcc("isom")),
                  ER_BRANDS, __LINE__);
    if (rc == 0) rc = Conv(Mp4libIf::SetFileProfileInfo(mp_movie, 0), ER_FILE_PROFILE, __LINE__);
    return rc;
}

UInt32 Mp4MovieWriterFilter::SetVideoTrack() {
    WriterDbg::PutLog(__LINE__, "SetVideoTrack");
    UInt32 rc = Conv(Mp4libIf::AddTrack(mp_movie, m_videoTrack.m_timeScale, kLanguage, 0, &mp_videoTrack),
                     ER_ADD_TRACK, __LINE__);
    if (rc == 0)
        rc = Conv(Mp4libIf::SetVideoTrack(mp_videoTrack, m_videoTrack.m_trackWidth, m_videoTrack.m_trackHeight),
                  ER_VIDEO_TRACK, __LINE__);
    if (rc == 0)
        rc = Conv(Mp4libIf::AddDataRef(mp_videoTrack, nullptr, &m_videoTrack.m_sampleDes.mp_dataRef), ER_DATA_REF,
                  __LINE__);
    if (rc == 0) rc = Conv(Mp4libIf::SetTrackPresentationType(mp_videoTrack, 1, 0), ER_PRESENTATION, __LINE__);
    qmf_TrackInfo info{};
    if (rc == 0) rc = Conv(mp4_ApPs_GetTrackInfo(mp_videoTrack, &info), ER_TRACK_INFO, __LINE__);
    if (rc == 0) {
        m_videoTrack.m_profile[0] = info.m_trackId;
        rc = Conv(Mp4libIf::SetVideoProfileInfo(mp_movie, 1, m_videoTrack.m_profile), ER_VIDEO_PROFILE, __LINE__);
    }
    return rc;
}

UInt32 Mp4MovieWriterFilter::SetAudioTrack() {
    WriterDbg::PutLog(__LINE__, "SetAudioTrack");
    UInt32 rc = Conv(Mp4libIf::AddTrack(mp_movie, m_audioTrack.m_timeScale, kLanguage, 1, &mp_audioTrack),
                     ER_ADD_TRACK, __LINE__);
    if (rc == 0) rc = Conv(Mp4libIf::SetAudioTrack(mp_audioTrack), ER_AUDIO_TRACK, __LINE__);
    if (rc == 0)
        rc = Conv(Mp4libIf::AddDataRef(mp_audioTrack, nullptr, &m_audioTrack.m_sampleDes.mp_dataRef), ER_DATA_REF,
                  __LINE__);
    qmf_SampleEntry* description = nullptr;
    if (rc == 0)
        rc = Conv(Mp4libIf::AddAudioSampleDes(mp_audioTrack, &m_audioTrack.m_sampleDes, &description), ER_AUDIO_DES,
                  __LINE__);
    if (rc == 0) {
        // AAC LC: AVC recordings 48 kHz stereo, MPEG-4 recordings 24 kHz mono or stereo.
        UInt8 dsi[2] = {0x11, 0x90};
        if (m_setParam.videoType != 3) {
            if (m_setParam.audioChannelCount != 1 && m_setParam.audioChannelCount != 2) return 0;
            dsi[0] = 0x13;
            dsi[1] = m_setParam.audioChannelCount == 1 ? 0x08 : 0x10;
        }
        rc = Conv(Mp4libIf::SetMpeg4ESDesByParam(description, &m_audioTrack.m_esParam, 2, dsi), ER_ES_DES, __LINE__);
    }
    if (rc == 0) rc = Conv(Mp4libIf::SetTrackPresentationType(mp_audioTrack, 1, 0), ER_PRESENTATION, __LINE__);
    qmf_TrackInfo info{};
    if (rc == 0) rc = Conv(mp4_ApPs_GetTrackInfo(mp_audioTrack, &info), ER_TRACK_INFO, __LINE__);
    if (rc == 0) {
        m_audioTrack.m_profile[0] = info.m_trackId;
        rc = Conv(Mp4libIf::SetAudioProfileInfo(mp_movie, 1, m_audioTrack.m_profile), ER_AUDIO_PROFILE, __LINE__);
    }
    return rc;
}

UInt32 Mp4MovieWriterFilter::CheckRecordingUnitData(UInt32* p_status) {
    WriterDbg::PutLog(__LINE__, "CheckRecordingUnitData");
    *p_status = NEW_RECORDING_UNIT_NONE;
    if (m_writeUnitTable.IsEmpty()) {
        WriterDbg::PutDbg(__LINE__, "Write Unit Not Exist");
        return 0;
    }
    const Mp4WriterTable::WriteUnitInfo& unit = m_writeUnitTable.At(0);
    if (unit.errorCode != 0) {
        WriterDbg::PutDbgHex(__LINE__, "mp_writeUnitInfoTable[m_writeUnitInfoTableReadIndex].errorCode", unit.errorCode);
        return Fail(ER_UNIT_ERROR, __LINE__);
    }
    if (unit.lastWriteUnit != 0) {
        WriterDbg::PutDbg(__LINE__, "Last Write Unit Exist");
        *p_status = NEW_RECORDING_UNIT_LAST;
    } else {
        WriterDbg::PutDbg(__LINE__, "Write Unit Exist");
        *p_status = NEW_RECORDING_UNIT_NORMAL;
    }
    return 0;
}

UInt32 Mp4MovieWriterFilter::AddSampleDescription() {
    qmf_SampleEntry* description = nullptr;
    if (m_setParam.videoType == 3) {
        OutBandParamList& ob = m_outBandParamList;
        // The configuration's profile, compatibility and level are the stream's own: the
        // first sequence parameter set's bytes 1-3; a table value that differs is logged.
        UInt8 config[4];
        std::memcpy(config, m_videoTrack.m_avcConfig, 4);
        void* sps = nullptr;
        UInt32 spsSize = 0;
        if (ob.spsList->Get(0, &sps, &spsSize) == 0 && spsSize >= 4) {
            const UInt8* b = static_cast<const UInt8*>(sps);
            if (b[1] != config[0] || b[2] != config[1] || b[3] != config[2]) {
                WriterDbg::PutDbgHex(__LINE__, "avcC table", (UInt32{config[0]} << 16) | (UInt32{config[1]} << 8) | config[2]);
                WriterDbg::PutDbgHex(__LINE__, "avcC stream", (UInt32{b[1]} << 16) | (UInt32{b[2]} << 8) | b[3]);
            }
            config[0] = b[1];
            config[1] = b[2];
            config[2] = b[3];
        }
        UInt32 rc = Mp4libIf::AddVideoSampleDes(mp_videoTrack, &m_videoTrack.m_sampleDes, &description);
        if (rc == 0) rc = Mp4libIf::SetAVCConfig(description, config);
        WriterDbg::PutDbgDec(__LINE__, "spsCount ", ob.spsList->GetNum());
        WriterDbg::PutDbgDec(__LINE__, "ppsCount ", ob.ppsList->GetNum());
        for (UInt32 i = 0; rc == 0 && i < ob.spsList->GetNum(); ++i) {
            void* p = nullptr;
            UInt32 size = 0;
            ob.spsList->Get(i, &p, &size);
            WriterDbg::PutDbgDec(__LINE__, "spsSize = ", size);
            rc = Mp4libIf::AddAVCSeqParamSet(description, static_cast<UInt16>(size), static_cast<UInt8*>(p));
        }
        for (UInt32 i = 0; rc == 0 && i < ob.ppsList->GetNum(); ++i) {
            void* p = nullptr;
            UInt32 size = 0;
            ob.ppsList->Get(i, &p, &size);
            WriterDbg::PutDbgDec(__LINE__, "ppsSize = ", size);
            rc = Mp4libIf::AddAVCPicParamSet(description, static_cast<UInt16>(size), static_cast<UInt8*>(p));
        }
        if (rc != 0) return Fail(ER_INTERNAL, __LINE__);
    } else if (m_setParam.videoType == 2) {
        void* dsi = nullptr;
        UInt32 size = 0;
        if (m_outBandParamList.dsiList->Get(0, &dsi, &size) != 0) {
            dsi = nullptr;
            size = 0;
        }
        WriterDbg::PutDbg(__LINE__, "DSI DATA");
        WriterDbg::PutOutBandData(static_cast<UInt8*>(dsi), size);
        UInt32 rc = Conv(Mp4libIf::AddVideoSampleDes(mp_videoTrack, &m_videoTrack.m_sampleDes, &description),
                         ER_MPEG4_DES, __LINE__);
        if (rc == 0)
            rc = Conv(Mp4libIf::SetMpeg4ESDesByParam(description, &m_videoTrack.m_esParam, size,
                                                     static_cast<UInt8*>(dsi)),
                      ER_ES_DES, __LINE__);
        if (rc != 0) return rc;
    } else {
        return Fail(ER_VIDEO_TYPE, __LINE__);
    }
    mb_sampleDesPending = false;
    return 0;
}

UInt32 Mp4MovieWriterFilter::LeadingEmptyEdit() const {
    if (!mb_firstVideoPtsSet || !mb_firstAudioPtsSet || mp_audioTrack == nullptr) return 0;
    const UInt32 lead = m_firstVideoPts - m_firstAudioPts;  // 90 kHz, the movie time scale
    if (lead == 0 || lead >= 0x80000000u || m_setParam.audioSamplingFreq == 0) return 0;
    const UInt32 frame = static_cast<UInt32>(UInt64{kAacFrameSamples} * kMovieTimeScale / m_setParam.audioSamplingFreq);
    return lead < frame ? lead : frame - 1;
}

UInt32 Mp4MovieWriterFilter::SetVideoSamples(UInt32 n, UInt64 offset, UInt32* p_count, UInt32* p_size) {
    WriterDbg::PutLog(__LINE__, "SetVideoSamples");
    *p_count = *p_size = 0;
    UInt32 result = 0;
    UInt32 nonSync = 1;
    UInt32 i = 0;
    while (i < n) {
        const Mp4WriterTable::VideoWriteInfo& e = m_videoTable.At(i);
        ++i;
        UInt32 composition = 0;
        if (Mp4libIf::ConvertTimeScaleForWriter(e.info.pts31_0 - e.info.dts31_0, kMovieTimeScale,
                                                m_videoTrack.m_timeScale, &composition) != 0)
            return Fail(ER_INTERNAL, __LINE__);
        if (e.info.infoType == INFO_TYPE_DSI) {
            result = Fail(ER_VIDEO_TYPE, __LINE__);
        } else {
            nonSync = e.info.infoType == m_videoTrack.m_syncInfoType ? 0 : 1;
            if (!mb_firstVideoPtsSet) {
                mb_firstVideoPtsSet = true;
                m_firstVideoPts = e.info.pts31_0;
            }
        }
        if (mb_sampleDesPending) {
            UInt32 rc = AddSampleDescription();
            if (rc != 0) return rc;
        }
        if (offset + e.info.auDataLength > 0xFFFFFFFFull) return Fail(ER_ADD_SAMPLES, __LINE__);
        UInt32 rc = Conv(Mp4libIf::AddSamples(mp_videoTrack, 1, m_videoTrack.m_sampleDuration,
                                              static_cast<UInt32>(offset), e.info.auDataLength, nonSync, composition),
                         ER_ADD_SAMPLES, __LINE__);
        if (rc != 0) return rc;
        offset += e.info.auDataLength;
        *p_size += e.info.auDataLength;
        if (e.isInterleaveBound == 1) {
            rc = Conv(Mp4libIf::EndChunk(mp_videoTrack), ER_END_CHUNK, __LINE__);
            if (rc != 0) return rc;
            break;
        }
    }
    *p_count = i;
    m_videoTable.AdvanceRead(i);
    return result;
}

UInt32 Mp4MovieWriterFilter::SetAudioSamples(UInt32 n, UInt64 offset, UInt32* p_count, UInt32* p_size) {
    WriterDbg::PutLog(__LINE__, "SetAudioSamples");
    *p_count = *p_size = 0;
    UInt32 i = 0;
    while (i < n) {
        const Mp4WriterTable::AudioWriteInfo& e = m_audioTable.At(i);
        ++i;
        if (!mb_firstAudioPtsSet) {
            mb_firstAudioPtsSet = true;
            m_firstAudioPts = e.info.pts31_0;
        }
        if (offset + e.info.auDataLength > 0xFFFFFFFFull) return Fail(ER_ADD_SAMPLES, __LINE__);
        UInt32 rc = Conv(Mp4libIf::AddSamples(mp_audioTrack, 1, 1024, static_cast<UInt32>(offset), e.info.auDataLength,
                                              0, 0),
                         ER_ADD_SAMPLES, __LINE__);
        if (rc != 0) return rc;
        offset += e.info.auDataLength;
        *p_size += e.info.auDataLength;
        if (e.isInterleaveBound == 1) {
            rc = Conv(Mp4libIf::EndChunk(mp_audioTrack), ER_END_CHUNK, __LINE__);
            if (rc != 0) return rc;
            break;
        }
    }
    *p_count = i;
    m_audioTable.AdvanceRead(i);
    WriterDbg::PutDbgDec(__LINE__, "AudioWriteInfo Count", i);
    WriterDbg::PutDbgDec(__LINE__, "AudioWriteInfoReadIndex", m_audioTable.readIndex);
    return 0;
}

UInt32 Mp4MovieWriterFilter::MakeInfo(void*, void** p_topAddress, UInt32* p_size, bool* pb_first, bool* pb_last,
                                      bool* pb_divide, bool* pb_flag, UInt32* p_warning, void** p_word1,
                                      UInt32* p_word2) {
    WriterDbg::PutLog(__LINE__, "MakeInfo");
    *p_topAddress = nullptr;
    *p_size = 0;
    *pb_first = *pb_last = *pb_divide = *pb_flag = false;
    *p_warning = 0;
    *p_word1 = nullptr;
    *p_word2 = 0;
    UInt32 size = mb_firstWriteUnit ? m_startSampleOffset : 0;
    const Mp4WriterTable::WriteUnitInfo unit = m_writeUnitTable.At(0);
    UInt32 v = unit.videoInfoCount, a = unit.audioInfoCount;
    // One video chunk and then one audio chunk per multiplex unit; a unit without one of the
    // two still gives its samples of the other.
    while (v > 0 || a > 0) {
        UInt32 vc = 0, vs = 0, ac = 0, as = 0;
        UInt32 rc = SetVideoSamples(v, m_currentOffset, &vc, &vs);
        if (rc != 0) return rc;
        m_currentOffset += vs;
        rc = SetAudioSamples(a, m_currentOffset, &ac, &as);
        if (rc != 0) return rc;
        m_currentOffset += as;
        if (vc == 0 && ac == 0) break;
        v -= vc;
        a -= ac;
    }
    // A cut before the close leaves the movie without its movie box: the recovery record
    // beside it tells its samples. The last unit's too: the close writes the movie box after
    // the unit's media, and a cut between them (a movie of one unit: no earlier record) left
    // media that nothing describes.
    WriteRecoveryRecord();
    size += unit.writeUnitSize;
    *pb_first = unit.firstWriteUnit != 0;
    *pb_last = unit.lastWriteUnit != 0;
    UInt8* top = unit.p_writeUnitTopAddress;
    if (mb_firstWriteUnit) {
        void* ringTop = nullptr;
        UInt32 ringSize = 0;
        mp_streamBuffer->GetBuffer(&ringTop, &ringSize);
        UInt8* begin = static_cast<UInt8*>(ringTop);
        UInt32 at = static_cast<UInt32>(top - begin);
        top = begin + (at >= m_startSampleOffset ? at - m_startSampleOffset : at + ringSize - m_startSampleOffset);
        mb_firstWriteUnit = false;
    }
    *p_topAddress = top;
    *p_size = size;
    m_totalRecordingUnitSize += size;
    m_totalVideoInfoCount += unit.videoInfoCount;
    // The recorded time follows each write unit, so that the recording's side information
    // and its time on the screen go on while it records; the last unit gives the whole.
    UInt32 duration = 0;
    if (Mp4libIf::ConvertTimeScaleForWriter(m_totalVideoInfoCount * m_videoTrack.m_sampleDuration,
                                            m_videoTrack.m_timeScale, kMovieTimeScale, &duration) != 0)
        return Fail(ER_INTERNAL, __LINE__);
    UpdateRecTime(duration);
    WriterDbg::PutDbgDec(__LINE__, "recordingUnitSize", size);
    WriterDbg::PutDbgHex(__LINE__, "recordingUnitSize", static_cast<UInt32>(reinterpret_cast<uintptr_t>(top)));
    WriterDbg::PutDbgDec(__LINE__, "totalSize", static_cast<UInt32>(m_totalRecordingUnitSize));
    return 0;
}

UInt32 Mp4MovieWriterFilter::IsNeedClose(bool* p_close) {
    *p_close = true;
    return 0;
}

UInt32 Mp4MovieWriterFilter::SetRecordingUnitReadSize(UInt32 units) {
    WriterDbg::PutLog(__LINE__, "SetRecordingUnitReadSize");
    m_writeUnitTable.AdvanceRead(units);
    return 0;
}

void Mp4MovieWriterFilter::RoomMade() {
    // Only while the multiplexer may still wait for room: once the writer has stopped, its
    // graph may be taken down (the multiplexer deleted) while the last events still come.
    if (GetState() != MODE_RUN && GetState() != MODE_WAIT_WRITE_STOP) return;
    for (BaseInputPlug* in :
         std::initializer_list<BaseInputPlug*>{mp_vwIn, mp_awIn, mp_wuIn, mp_streamIn, mp_obListIn, mp_obDataIn})
        in->NotifyPeer();
}

UInt32 Mp4MovieWriterFilter::SetRemcapRecParam() {
    RemcapIfForWriter* remcap = m_initParam.baseMovieWriterInitParam.p_remcap;
    if (remcap != nullptr) remcap->SetRecParam(RecModeIndex(m_setParam.recMode), m_setParam.audioChannelCount == 2 ? 0 : -1);
    return 0;
}

UInt32 Mp4MovieWriterFilter::Close(void* fileHandle, UInt32 streamSize) {
    WriterDbg::PutLog(__LINE__, "Close");
    UInt32 handle = static_cast<UInt32>(reinterpret_cast<uintptr_t>(fileHandle));
    MovieHndlInfo record{};
    if (mp_movieTable->Find(handle, &record) != 0) {
        if (mp_dfs != nullptr && handle != 0) Conv(mp_dfs->Close(handle, 1), ER_CLOSE, __LINE__);
        return Fail(ER_NO_RECORD, __LINE__);
    }
    WriterDbg::PutDbg(__LINE__, "******* MP4 WRITER movieHndlInfo in Close *********");
    WriterDbg::PutDbgHex(__LINE__, "fileHndl      ", record.fileHndl);
    WriterDbg::PutDbgDec(__LINE__, "streamSize    ", streamSize);
    dfs_Global::Status status{};
    m_modificationTime = m_creationTime;
    if (mp_dfs != nullptr && mp_dfs->Fstat(handle, &status) == 0) {
        const dfs_Global::DateTime& m = status.modify;
        m_modificationTime = Mp4LocalTime{m_creationTime.td, m.year, m.month, m.day, m.hour, m.minute, m.second};
    }
    const qmf_DateTime created = to_library(m_creationTime), modified = to_library(m_modificationTime);
    UInt32 result = 0;
    if (record.movieHndl != nullptr && mp_videoTrack != nullptr) {
        UInt32 samples = 0;
        UInt32 rc = Conv(Mp4libIf::GetSampleCount(mp_videoTrack, &samples), ER_VIDEO_PROFILE, __LINE__);
        UInt32 duration = 0;
        if (rc == 0 && Mp4libIf::ConvertTimeScaleForWriter(samples * m_videoTrack.m_sampleDuration,
                                                           m_videoTrack.m_timeScale, kMovieTimeScale, &duration) != 0)
            rc = Fail(ER_INTERNAL, __LINE__);
        if (rc == 0) {
            m_trackDuration = duration;
            Int32 mediaStart = 0;
            if (m_setParam.videoType == 3) {
                // The presentation starts at the first picture: its composition offset is
                // the encoder's reordering delay (one frame with one B picture, as the
                // camera's own encoder, two with two, none without B pictures).
                qmf_SampleInfo first{};
                if (m_setParam.tvSystem != 0 && m_setParam.tvSystem != 1) result = Fail(ER_INTERNAL, __LINE__);
                else if (samples > 0 && Mp4libIf::GetSampleInfo(mp_videoTrack, 1, 0, &first) == 0)
                    mediaStart = static_cast<Int32>(first.m_compositionOffset);
                else mediaStart = m_setParam.tvSystem == 0 ? 1001 : 1000;
            }
            WriterDbg::PutDbgDec(__LINE__, "m_trackDuration ", duration);
            WriterDbg::PutDbgDec(__LINE__, "inMediaTime     ", static_cast<UInt32>(mediaStart));
            // Sound that starts before the first picture (the priming frame an AAC encoder
            // puts ahead of the sound) plays with the picture when the picture waits as long:
            // a leading empty edit of the video, shorter than one sound frame, the longest
            // one the camera's reader takes (and a lead of a frame or more is not priming).
            const UInt32 lead = LeadingEmptyEdit();
            WriterDbg::PutDbgDec(__LINE__, "videoLeadingEmpty ", lead);
            if (samples > 0 && lead != 0)
                rc = Conv(Mp4libIf::AddEditListEntry(mp_videoTrack, lead, -1, 0x10000), ER_EDIT_LIST, __LINE__);
            // A recording without a picture has no media to edit: the file keeps its tracks.
            if (samples > 0 && rc == 0)
                rc = Conv(Mp4libIf::AddEditListEntry(mp_videoTrack, duration, mediaStart, 0x10000), ER_EDIT_LIST,
                          __LINE__);
        }
        if (rc != 0 && result == 0) result = rc;
        if (result == 0) {
            UInt64 moov = 0, media = 0;
            // The media data are the samples' bytes: the stream size counts the leading boxes too.
            UInt64 mediaSize = m_currentOffset - m_startSampleOffset;
            (void)streamSize;
            rc = Conv(Mp4libIf::GetAtomPosition(record.movieHndl, 1, mediaSize, &moov, &media), ER_ATOM_POSITION,
                      __LINE__);
            if (rc == 0)
                rc = Conv(Mp4libIf::WriteMovieRes(record.movieHndl, 0, moov, media, mediaSize, &created, &modified),
                          ER_WRITE_MOVIE, __LINE__);
            result = rc;
        }
    }
    if (record.movieHndl != nullptr) {
        UInt32 rc = Conv(Mp4libIf::DeleteMovie(record.movieHndl), ER_DELETE_MOVIE, __LINE__);
        if (result == 0) result = rc;
        if (record.movieHndl == mp_movie) mp_movie = nullptr;
        mp_videoTrack = mp_audioTrack = nullptr;
    }
    SetReservedMetaSize(0);
    if (record.fileDesHndl != nullptr) {
        const UInt32 closed = record.fileDesHndl->Close();
        // The close's failure is this result: its file-system code is not left pending for
        // the library's next failing call (another movie's, which reported this card's).
        if (closed != 0) Mp4libErr::TakeFsErrCd();
        UInt32 rc = Conv(closed, ER_CLOSE, __LINE__);
        if (result == 0) result = rc;
    }
    if (mp_movieTable->Remove(handle) != 0 && result == 0) result = Fail(ER_REMOVE, __LINE__);
    // The closed movie has its movie box: its recovery record goes (a card that is gone keeps it
    // for the repair of the cut movie). A close that failed (the card full before the movie box
    // was written, a write refused) keeps them too: the next mount's repair completes the movie
    // from them, where without them the whole recording was lost.
    if (result == 0) RemoveRecoveryRecords(mp_dfs, m_fileName);
    WriterDbg::PutTrace(0x1105, result, 0);
    return result;
}

UInt32 Mp4MovieWriterFilter::RecErrorClose(void* fileHandle, UInt32 streamSize, bool* p_retry) {
    WriterDbg::PutLog(__LINE__, "RecErrorClose");
    Close(fileHandle, streamSize);
    *p_retry = false;
    return 0;
}

// ---- plug callbacks ----------------------------------------------------------------------------

UInt32 Mp4MovieWriterFilter::GetVideoWriteInfoPtr(BaseList* list, void* owner) {
    Mp4MovieWriterFilter* self = self_of(owner);
    list->Clear();
    if (self->GetState() == MODE_RUN) self->m_videoTable.GetWritePointer(list);
    return 0;
}

UInt32 Mp4MovieWriterFilter::SetVideoWriteInfoSize(unsigned long n, void* owner) {
    Mp4MovieWriterFilter* self = self_of(owner);
    self->m_videoTable.AdvanceWrite(static_cast<UInt32>(n));
    self->m_videoWriteCount = self->m_videoWriteCount + static_cast<UInt32>(n);
    return 0;
}

UInt32 Mp4MovieWriterFilter::GetAudioWriteInfoPtr(BaseList* list, void* owner) {
    Mp4MovieWriterFilter* self = self_of(owner);
    list->Clear();
    if (self->GetState() == MODE_RUN) self->m_audioTable.GetWritePointer(list);
    return 0;
}

UInt32 Mp4MovieWriterFilter::SetAudioWriteInfoSize(unsigned long n, void* owner) {
    Mp4MovieWriterFilter* self = self_of(owner);
    self->m_audioTable.AdvanceWrite(static_cast<UInt32>(n));
    self->m_audioWriteCount = self->m_audioWriteCount + static_cast<UInt32>(n);
    return 0;
}

UInt32 Mp4MovieWriterFilter::GetWriteUnitInfoWritePtr(BaseList* list, void* owner) {
    Mp4MovieWriterFilter* self = self_of(owner);
    list->Clear();
    if (self->GetState() == MODE_RUN) self->m_writeUnitTable.GetWritePointer(list);
    return 0;
}

UInt32 Mp4MovieWriterFilter::SetWriteUnitInfoWriteSize(unsigned long n, void* owner) {
    Mp4MovieWriterFilter* self = self_of(owner);
    self->m_writeUnitTable.AdvanceWrite(static_cast<UInt32>(n));
    // A unit the writer is not told of would never reach the file: the failure ends the
    // recording through the multiplexer's error.
    if (!self->PostCompleteRecordingUnit()) return self->Fail(ER_QUEUE, __LINE__);
    return 0;
}

UInt32 Mp4MovieWriterFilter::GetMovieStreamWritePtr(BaseList* list, void* owner) {
    Mp4MovieWriterFilter* self = self_of(owner);
    list->Clear();
    if (self->GetState() == MODE_RUN) self->mp_streamBuffer->GetRemainList(list);
    return 0;
}

UInt32 Mp4MovieWriterFilter::SetMovieStreamWriteSize(unsigned long n, void* owner) {
    Mp4MovieWriterFilter* self = self_of(owner);
    self->mp_streamBuffer->SetWriteSize(static_cast<UInt32>(n));
    if (!self->mb_estimateToggle) {
        self->mb_estimateToggle = true;
        return 0;
    }
    self->mb_estimateToggle = false;
    bool pal = self->m_setParam.tvSystem == 1 && self->m_setParam.videoType == 3;
    UInt32 estimate = 0;
    UInt32 rc = Mp4libIf::EstimateMovieResSize(self->m_setParam.videoType, pal ? 12 : 15,
                                               self->m_setParam.videoType == 3 ? 17 : 11, self->m_videoWriteCount,
                                               self->m_audioWriteCount, &estimate);
    if (rc != 0) return self->Conv(rc, ER_DEFAULT, __LINE__);
    self->m_metaEstimate = estimate > self->m_startSampleOffset ? estimate - self->m_startSampleOffset : 0;
    // The movie resource is written behind the media at the close: the capacity reported
    // while recording keeps room for it.
    self->SetReservedMetaSize(self->m_metaEstimate);
    return 0;
}

UInt32 Mp4MovieWriterFilter::GetOutBandParamListWritePtr(BaseList* list, void* owner) {
    Mp4MovieWriterFilter* self = self_of(owner);
    self->mp_obList->CopyTo(list);
    return 0;
}

UInt32 Mp4MovieWriterFilter::SetOutBandParamListWriteSize(unsigned long, void*) {
    WriterDbg::PutLog(__LINE__, "SetOutBandParamListWriteSize");
    return 0;
}

UInt32 Mp4MovieWriterFilter::GetOutBandParamDataWritePtr(BaseList* list, void* owner) {
    Mp4MovieWriterFilter* self = self_of(owner);
    list->Clear();
    UInt32 used = self->m_outBandDataUsed;
    if (used < kOutBandDataSize) list->Add(self->mp_outBandData + used, kOutBandDataSize - used);
    return 0;
}

UInt32 Mp4MovieWriterFilter::SetOutBandParamDataWriteSize(unsigned long n, void* owner) {
    Mp4MovieWriterFilter* self = self_of(owner);
    UInt32 used = self->m_outBandDataUsed + static_cast<UInt32>(n);
    self->m_outBandDataUsed = used > kOutBandDataSize ? kOutBandDataSize : used;
    return 0;
}
