#include "ifo/hdavc/hdavc_frontend.h"

#include <cstring>

#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "mpr/dfs/dfs_if.h"

const char* const hdavc::kDeviceLabels[hdavc::kDeviceTypeCount] = {"DVD", "HDD", "VX", "INTERNAL", "BD", "MMC"};

namespace {

constexpr const char* kHdavcFrontSource = "./hdAvcIfo";
constexpr UInt32 kNoParams = 255;

// One command's frame: stopwatch, start record and line, then end record and time line.
class HdavcCmdFrame {
public:
    HdavcCmdFrame(const char* name, UInt32 number) : mp_name(name), m_number(number) {
        hdAvcIfo_Util::StartTime(&m_watch);
    }
    void StartRecord(UInt16 v1, UInt16 v2, UInt16 v3) const { hdAvcIfo_Log::LogCommandStart(m_number, v1, v2, v3); }
    void StartRecordNoParams() const { hdAvcIfo_Log::LogCommandStart(kNoParams, static_cast<UInt16>(m_number), 0, 0); }
    // "Start NAME(" and the argument text, then ")".
    void StartLine(const char* arguments = "") const {
        MonCtrl& msg = hdAvcIfo_Mon::Msg();
        msg.PutStr("Start ");
        msg.PutStr(mp_name);
        msg.PutStr("(");
        msg.PutStr(arguments);
        msg.PutStrLn(")");
    }
    UInt32 End(UInt32 result) {
        hdAvcIfo_Log::LogCommandEnd(m_number, result);
        TimeLine();
        return result;
    }
    void TimeLine() {
        hdAvcIfo_Util::StopTime(&m_watch);
        MonCtrl& tim = hdAvcIfo_Mon::Tim();
        tim.PutStr("End ");
        tim.PutStr(mp_name);
        tim.PutStrLn(hdAvcIfo_Util::GetTimeString(" : ", &m_watch));
    }

private:
    const char* mp_name;
    UInt32 m_number;
    hdAvcIfo_Util::StopWatch m_watch;
};

UInt16 hdavc_high(const void* p) { return static_cast<UInt16>(reinterpret_cast<uintptr_t>(p) >> 16); }
UInt16 hdavc_low(const void* p) { return static_cast<UInt16>(reinterpret_cast<uintptr_t>(p)); }

void hdavc_hex8(char* out, const void* p) {
    static const char kDigits[] = "0123456789ABCDEF";
    UInt32 value = static_cast<UInt32>(reinterpret_cast<uintptr_t>(p));
    for (int i = 7; i >= 0; --i, value >>= 4) out[i] = kDigits[value & 0xf];
    out[8] = 0;
}

const char* hdavc_media_type_text(UInt32 type) {
    switch (type) {
    case 0: return "/READ ONLY";
    case 1: return "/WRITE ONCE";
    case 2: return "/REWRITABLE";
    default: return "/UNKNOWN";
    }
}

// The path style of a device type on a file access object made for a root-directory look.
void hdavc_path_style(hdAvcIfo_File* file, UInt32 deviceType) {
    switch (deviceType) {
    case 1:
    case 2:
    case 3: file->SetFileNameFormat(false, false); break;
    case 5: file->SetFileNameFormat(false, true); break;
    case 0:
    case 4: file->SetFileNameFormat(true, false); break;
    default: break;
    }
}

}  // namespace

hdAvcIfo_Common::hdAvcIfo_Common(UInt32 deviceType)
    : m_compatible(0), mp_ver(new hdAvcIfo_Ver(deviceType)), mp_file(new hdAvcIfo_File(deviceType)), mp_backup(new Backup(mp_file)),
      mp_config(new hdAvcIfo_Config(mp_file, deviceType)) {}

hdAvcIfo_Common::~hdAvcIfo_Common() {
    delete mp_config;
    mp_config = nullptr;
    delete mp_backup;
    mp_backup = nullptr;
    delete mp_file;
    mp_file = nullptr;
    delete mp_ver;
    mp_ver = nullptr;
}

hdAvcIfo::hdAvcIfo(UInt32 deviceType)
    : mp_common(new hdAvcIfo_Common(deviceType)), m_deviceType(deviceType), m_indexStatus(kInitial), m_loaded(false),
      m_cancel(false), m_reservedPhotoMovieResource(0), m_recAttribute{17, 0, 0, 2, 1, 1}, m_recOpen(false),
      m_recFileNumber(-1), m_recHandle(0) {}

hdAvcIfo::~hdAvcIfo() {
    delete mp_common;
    mp_common = nullptr;
}

void hdAvcIfo::GeneralUnload() {
    if (m_recOpen) GetFile()->CloseStreamFile(m_recHandle);  // a recording left open ends with the medium
    m_recOpen = false;
    GetFile()->SetDfs(nullptr);
    m_loaded = false;
    m_indexStatus = kInitial;
}

// ---- media and database ----

UInt32 hdAvcIfo::LoadCmd(dfs_If* fileSystem, UInt32 mediumClass, UInt32 mediaType) {
    HdavcCmdFrame frame("LoadCmd", 0);
    frame.StartRecord(hdavc_high(fileSystem), hdavc_low(fileSystem), static_cast<UInt16>(mediumClass));
    char text[64];
    hdavc_hex8(text, fileSystem);
    std::strcat(text, mediumClass == 1 ? "/DISC" : "/FLASH");
    std::strcat(text, hdavc_media_type_text(mediaType));
    frame.StartLine(text);
    GetConfig()->SetWriteType(mediaType);
    UInt32 result = hdavc::kOk;
    if (mediumClass > 1) {
        result = hdavc::kBadArgument;
    } else if (fileSystem == nullptr) {
        result = hdavc::kBadArgument;
    } else {
        // The database set of this medium holds no index yet: an empty set.
        GetFile()->SetDfs(fileSystem);
        m_loaded = true;
        m_indexStatus = kNotFound;
    }
    if (result != hdavc::kOk) GeneralUnload();
    return frame.End(result);
}

UInt32 hdAvcIfo::UnloadCmd(UInt32 mode) {
    HdavcCmdFrame frame("UnloadCmd", 1);
    frame.StartRecord(static_cast<UInt16>(mode), 0, 0);
    static const char* const kModes[] = {"NORMAL", "DISCARD", "FINALIZE"};
    frame.StartLine(mode < 3 ? kModes[mode] : "XXXXXX");
    GeneralUnload();
    return frame.End(hdavc::kOk);
}

UInt32 hdAvcIfo::FormatCmd(dfs_If* fileSystem) {
    HdavcCmdFrame frame("FormatCmd", 2);
    frame.StartRecord(hdavc_high(fileSystem), hdavc_low(fileSystem), 0);
    char text[16];
    hdavc_hex8(text, fileSystem);
    frame.StartLine(text);
    return frame.End(fileSystem != nullptr ? hdavc::kOk : hdavc::kBadArgument);
}

UInt32 hdAvcIfo::RecoveryCmd() {
    HdavcCmdFrame frame("RecoveryCmd", 3);
    frame.StartRecordNoParams();
    frame.StartLine();
    return frame.End(hdavc::kOk);
}

UInt32 hdAvcIfo::SalvageCmd() {
    HdavcCmdFrame frame("SalvageCmd", 4);
    frame.StartRecordNoParams();
    frame.StartLine();
    return frame.End(hdavc::kOk);
}

UInt32 hdAvcIfo::RestructureCmd() {
    HdavcCmdFrame frame("RestructureCmd", 5);
    frame.StartRecordNoParams();
    frame.StartLine();
    return frame.End(hdavc::kOk);
}

UInt32 hdAvcIfo::PowerOffCmd() {
    HdavcCmdFrame frame("PowerOffCmd", 6);
    frame.StartRecordNoParams();
    frame.StartLine();
    return frame.End(hdavc::kOk);
}

UInt32 hdAvcIfo::FlushCmd(UInt32 value) {
    HdavcCmdFrame frame("FlushCmd", 7);
    frame.StartRecord(static_cast<UInt16>(value), 0, 0);
    char text[16];
    std::snprintf(text, sizeof text, "%u", value);
    frame.StartLine(text);
    UInt32 result = GetFile()->GetDfs() != nullptr ? GetFile()->FlushVolume() : hdavc::kOk;
    return frame.End(result);
}

UInt32 hdAvcIfo::ChkAndUpdateFlashCmd() {
    HdavcCmdFrame frame("ChkAndUpdateFlashCmd", 8);
    frame.StartRecordNoParams();
    frame.StartLine();
    return frame.End(hdavc::kOk);
}

UInt32 hdAvcIfo::SetCancelFlagCmd() {
    HdavcCmdFrame frame("SetCancelFlagCmd", 9);
    frame.StartRecordNoParams();
    frame.StartLine();
    m_cancel = true;
    return frame.End(hdavc::kOk);
}

UInt32 hdAvcIfo::ClrCancelFlagCmd() {
    HdavcCmdFrame frame("ClrCancelFlagCmd", 10);
    frame.StartRecordNoParams();
    frame.StartLine();
    m_cancel = false;
    return frame.End(hdavc::kOk);
}

UInt32 hdAvcIfo::ChangeSectorCmd() {
    HdavcCmdFrame frame("ChangeSectorCmd", 12);
    frame.StartRecord(0, 0, 0);
    frame.StartLine();
    // The database set holds no changed file to flush yet; the sector changes when the
    // journal holds entry points.
    if (GetBackup()->GetEpCount() != 0) hdAvcIfo_Log::LogError(kHdavcFrontSource, __LINE__, GetBackup()->ChangeSector());
    return frame.End(hdavc::kOk);
}

UInt32 hdAvcIfo::SetTvSystemOfDeviceCmd(UInt32 system) {
    HdavcCmdFrame frame("SetTvSystemOfDeviceCmd", 48);
    frame.StartRecord(static_cast<UInt16>(system), 0, 0);
    frame.StartLine(system != 0 ? "PAL" : "NTSC");
    GetConfig()->SetTvSystem(static_cast<UInt8>(system));
    return frame.End(hdavc::kOk);
}

UInt32 hdAvcIfo::SetProductNameCmd(const char* name) {
    HdavcCmdFrame frame("SetProductNameCmd", 49);
    UInt8 bytes[6] = {};
    for (int i = 0; name != nullptr && i < 6 && name[i] != 0; ++i) bytes[i] = static_cast<UInt8>(name[i]);
    hdAvcIfo_Log::LogCommandStartBytes(49, bytes);
    frame.StartLine(name != nullptr ? name : "");
    mp_common->mp_ver->SetProductName(name);
    return frame.End(hdavc::kOk);
}

UInt32 hdAvcIfo::GetFormatTimeCmd(UInt32* time) {
    if (time == nullptr) return hdavc::kBadArgument;
    *time = hdAvcIfo_Param::GetFormatTime(GetConfig()->GetRecordingDevice()) / 10;
    return hdavc::kOk;
}

UInt32 hdAvcIfo::GetRecFrameInfoCmd(UInt32* duration, UInt32* rate) {
    HdavcCmdFrame frame("GetRecFrameInfoCmd", 59);
    frame.StartLine();
    if (duration == nullptr || rate == nullptr) return hdavc::kBadArgument;
    *duration = GetConfig()->GetRecFrameDuration();
    *rate = GetConfig()->GetRecFrameRateIF();
    frame.TimeLine();
    return hdavc::kOk;
}

UInt32 hdAvcIfo::GetRestructureTimeCmd(UInt32* time) {
    HdavcCmdFrame frame("GetRestructureTimeCmd", 72);
    frame.StartRecordNoParams();
    frame.StartLine();
    if (time == nullptr) return frame.End(hdavc::kBadArgument);
    *time = 0;  // an empty database has nothing to restructure
    return frame.End(hdavc::kOk);
}

UInt32 hdAvcIfo::SetVirtualVideoResolutionCmd(UInt32 resolution) {
    HdavcCmdFrame frame("SetVirtualVideoResolutionCmd", 77);
    frame.StartRecord(static_cast<UInt16>(resolution), 0, 0);
    frame.StartLine(resolution == 0 ? "1920_1080" : resolution == 1 ? "1440_1080" : "UNKNOWN");
    GetConfig()->SetVirtualPLVideoReso(resolution);
    return frame.End(hdavc::kOk);
}

UInt32 hdAvcIfo::SetHighlightVideoResolutionCmd(UInt32 resolution) {
    HdavcCmdFrame frame("SetHighlightVideoResolutionCmd", 87);
    frame.StartRecord(static_cast<UInt16>(resolution), 0, 0);
    frame.StartLine(resolution == 0 ? "1920_1080" : resolution == 1 ? "1440_1080" : "UNKNOWN");
    GetConfig()->SetHighlightPLVideoReso(resolution);
    return frame.End(hdavc::kOk);
}

UInt32 hdAvcIfo::GetPoweroffInfoCmd(bool* writeNeeded) {
    if (writeNeeded == nullptr) return hdavc::kBadArgument;
    *writeNeeded = false;
    return hdavc::kOk;
}

UInt32 hdAvcIfo::OpenPBFileCmd() {
    HdavcCmdFrame frame("OpenPBFileCmd", 96);
    frame.StartRecordNoParams();
    frame.StartLine();
    return frame.End(hdavc::kOk);
}

UInt32 hdAvcIfo::ClosePBFileCmd() {
    HdavcCmdFrame frame("ClosePBFileCmd", 97);
    frame.StartRecordNoParams();
    frame.StartLine();
    return frame.End(hdavc::kOk);
}

UInt32 hdAvcIfo::FlushFileInfoCmd() {
    HdavcCmdFrame frame("FlushFileInfoCmd", 103);
    frame.StartRecordNoParams();
    frame.StartLine();
    return frame.End(hdavc::kOk);
}

UInt32 hdAvcIfo::SetRecAttributeCmd(const hdAvcIfo_RecAttribute* attribute) {
    HdavcCmdFrame frame("SetRecAttributeCmd", 144);
    if (attribute == nullptr) {
        frame.StartRecordNoParams();
        return frame.End(hdavc::kBadArgument);
    }
    frame.StartRecord(static_cast<UInt16>(attribute->recMode << 8 | (attribute->pictureType & 0xff)),
                      static_cast<UInt16>(attribute->audioType << 8 | (attribute->audioChannels & 0xff)),
                      static_cast<UInt16>(attribute->aspect));
    frame.StartLine();
    static const char* const kModes[] = {"HQ", "SP", "LP", "HQ+", "XP"};
    static const char* const kPgTypes[] = {"NONE", "Year/Month/Day", "Day/Month/Year", "Month(Num)/Day/Year",
                                           "Month(Str)/Day/Year"};
    MonCtrl& msg = hdAvcIfo_Mon::Msg();
    msg.PutStr("  Rec Mode    : ");
    msg.PutStrLn(attribute->recMode >= 16 && attribute->recMode <= 20 ? kModes[attribute->recMode - 16] : "UNKNOWN");
    msg.PutStr("  Pic Type    : ");
    msg.PutStrLn(attribute->pictureType == 0 ? "INTERLACE" : "PROGRESSIVE");
    msg.PutStr("  Audio Type  : ");
    msg.PutStrLn(attribute->audioType == 0 ? "AC3" : attribute->audioType == 1 ? "L-PCM" : "UNKNOWN");
    msg.PutStr("  Audio Ch    : ");
    msg.PutDecLn(attribute->audioChannels);
    msg.PutStr("  Aspect      : ");
    msg.PutStrLn(attribute->aspect == 0 ? "4:3" : attribute->aspect == 1 ? "16:9" : "UNKNOWN");
    msg.PutStr("  PG Type     : ");
    msg.PutStrLn(attribute->pgType < 5 ? kPgTypes[attribute->pgType] : "UNKNOWN");
    m_recAttribute = *attribute;
    return frame.End(hdavc::kOk);
}

// The recording file of the next recording: STREAM\NNNNN with the medium's stream
// extension, the first number from 00000 that names no file.
UInt32 hdAvcIfo::OpenRecFileCmd(UInt32 flag, UInt32* handle) {
    (void)flag;
    HdavcCmdFrame frame("OpenRecFileCmd", 147);
    frame.StartRecordNoParams();
    frame.StartLine();
    hdAvcIfo_File* file = GetFile();
    if (handle == nullptr || !m_loaded || file->GetDfs() == nullptr) return frame.End(hdavc::kBadArgument);
    if (m_recOpen) return frame.End(hdavc::kNotPossible);
    const char* streamDir = file->GetPath(hdAvcIfo_File::kStream);
    UInt32 rc = file->MkdirWithChk(streamDir);
    if (rc == 0) rc = file->Chdir(streamDir);
    char name[16] = {};
    UInt32 number = 0;
    for (; rc == 0 && number < 100000; ++number) {
        hdAvcIfo_Util::NumToDigits(number, name, 5);
        file->AppendStreamExt(name);
        UInt64 length = 0;
        UInt32 look = file->GetFileLength(name, &length);
        if (look == hdavc::kNotFound) break;
        if (look != 0) rc = look;
    }
    if (rc == 0 && number >= 100000) rc = hdavc::kNotPossible;
    if (rc == 0) rc = file->OpenStreamFile(name, 9, &m_recHandle);
    if (rc == 0) {
        m_recOpen = true;
        m_recFileNumber = static_cast<Int32>(number);
        m_recEps.clear();
        *handle = m_recHandle;
        GetBackup()->CreateStreamFile(name);
    }
    hdAvcIfo_Log::LogError(kHdavcFrontSource, __LINE__, rc);
    return frame.End(rc);
}

UInt32 hdAvcIfo::CloseRecFileCmd(UInt32 flushClipInfo, UInt32 flushDb) {
    HdavcCmdFrame frame("CloseRecFileCmd", 148);
    frame.StartRecord(static_cast<UInt16>(flushClipInfo), static_cast<UInt16>(flushDb), 0);
    MonCtrl& msg = hdAvcIfo_Mon::Msg();
    msg.PutStrLn(flushClipInfo != 0 ? "Start CloseRecFileCmd(FlushClipInfo:ON)" : "Start CloseRecFileCmd(FlushClipInfo:OFF)");
    msg.PutStrLn(flushDb != 0 ? "FlushDB:ON)" : "FlushDB:OFF)");
    if (!m_recOpen) return frame.End(hdavc::kNotPossible);
    UInt32 rc = GetFile()->CloseStreamFile(m_recHandle);
    m_recOpen = false;
    GetBackup()->CloseStreamFile(static_cast<UInt8>(flushClipInfo), static_cast<UInt8>(flushDb));
    return frame.End(rc);
}

// High-rate: no start record, an end record only for a failure.
UInt32 hdAvcIfo::AddEPInfoCmd(const hdAvcIfo_EpRecord* ep, UInt32 count, UInt32 last, const void* dateTime,
                              UInt32* out, UInt8 flag) {
    (void)last;
    (void)dateTime;
    (void)flag;
    UInt32 rc = 0;
    if (ep == nullptr || count == 0) rc = hdavc::kBadArgument;
    else if (!m_recOpen) rc = hdavc::kNotPossible;
    if (rc != 0) {
        hdAvcIfo_Log::LogCommandEnd(150, rc);
        return rc;
    }
    m_recEps.insert(m_recEps.end(), ep, ep + count);
    if (out != nullptr) *out = static_cast<UInt32>(m_recEps.size());
    // The journal keeps each unit's start time and size.
    UInt8 entry[Backup::kEpEntrySize];
    for (int i = 0; i < 4; ++i) {
        entry[i] = static_cast<UInt8>(ep[count - 1].startTime >> (8 * i));
        entry[4 + i] = static_cast<UInt8>(ep[count - 1].size >> (8 * i));
    }
    GetBackup()->AddEpInfo(0, static_cast<UInt32>(m_recFileNumber), 1, ep[count - 1].endTime, ep[count - 1].iPictureTime,
                           entry);
    return 0;
}

UInt32 hdAvcIfo::MovieRecReadyCmd() {
    HdavcCmdFrame frame("MovieRecReadyCmd", 146);
    frame.StartRecordNoParams();
    frame.StartLine();
    return frame.End(hdavc::kOk);
}

UInt32 hdAvcIfo::WriteDatabaseFilesCmd() {
    HdavcCmdFrame frame("WriteDatabaseFilesCmd", 229);
    frame.StartRecordNoParams();
    frame.StartLine();
    return frame.End(hdavc::kOk);
}

// ---- queries ----

bool hdAvcIfo::IsNeedRestructureCmd() { return !IsExistDBStructureCmd(); }
bool hdAvcIfo::IsNeedRestartRestructureCmd() { return false; }
bool hdAvcIfo::IsBackupFailedCmd() { return GetBackup()->IsBackupFailed() != 0; }
bool hdAvcIfo::IsExistDBStructureCmd() { return m_indexStatus != kNotFound; }
bool hdAvcIfo::UnWrittenDataExistCmd() { return false; }
bool hdAvcIfo::IsNeedReloadMediaCmd() {
    HdavcCmdFrame("IsNeedReloadMediaCmd", 85).StartLine();
    return false;
}

UInt32 hdAvcIfo::IsNeedSalvageCmd(bool* need) {
    HdavcCmdFrame("IsNeedSalvageCmd", 64).StartLine();
    if (need == nullptr) return hdavc::kBadArgument;
    *need = false;
    return hdavc::kOk;
}

UInt32 hdAvcIfo::IsNeedRecoveryCmd(bool* need) {
    HdavcCmdFrame("IsNeedRecoveryCmd", 63).StartLine();
    if (need == nullptr) return hdavc::kBadArgument;
    *need = false;
    return hdavc::kOk;
}

// Before the database is read the medium is asked for its BDAV folder; afterwards the
// journal's status flag answers (the database set keeps no BDAV structure of its own).
UInt32 hdAvcIfo::IsExistBDAVStructureCmd(dfs_If* fileSystem) {
    if (m_indexStatus != kInitial || fileSystem == nullptr) return 0;
    hdAvcIfo_File file(m_deviceType);
    file.SetDfs(fileSystem);
    file.SetFileNameFormat(GetConfig()->IsEcmaFileName(), GetConfig()->IsPrivatePrefix());
    UInt32 kind = 0;
    return file.GetPathKind(file.GetBdavPath(), &kind) == 0 && kind == 1 ? 1 : 0;
}

UInt32 hdAvcIfo::GetMaxChapterCntCmd(UInt32 kind) {
    if (kind == 0) return hdAvcIfo_Param::GetMaxClipNum();
    if (kind == 1 || kind == 2) return 999;
    return 0;
}

UInt32 hdAvcIfo::GetTitleCntCmd(UInt32 titleType, UInt32* count) {
    if (count == nullptr || titleType > 2) return hdavc::kBadArgument;
    *count = 0;
    return hdavc::kOk;
}

UInt32 hdAvcIfo::GetChapterCntCmd(UInt32 titleType, UInt32 playList, UInt32* count) {
    (void)playList;
    if (count == nullptr || titleType > 2) return hdavc::kBadArgument;
    *count = 0;  // the database set holds no chapter yet
    return hdavc::kOk;
}

// The chapter queries answer for the chapters of the database set; an index beyond them
// is not there.
UInt32 hdAvcIfo::TitleSetToTitleChapterNoCmd(UInt32 titleSet, UInt32 index, UInt32* title, UInt32* chapter) {
    (void)titleSet;
    (void)index;
    if (title == nullptr || chapter == nullptr) return hdavc::kBadArgument;
    return hdavc::kNoEntry;
}

UInt32 hdAvcIfo::GetChapterRecDateTimeCmd(UInt32 titleType, UInt32 playList, UInt32 index, Int16* timeDef, UInt8 date[7]) {
    (void)titleType;
    (void)playList;
    (void)index;
    if (timeDef == nullptr || date == nullptr) return hdavc::kBadArgument;
    return hdavc::kNoEntry;
}

UInt32 hdAvcIfo::GetChapterPbTimeCmd(UInt32 titleType, UInt32 playList, UInt32 index, UInt64* time) {
    (void)titleType;
    (void)playList;
    (void)index;
    if (time == nullptr) return hdavc::kBadArgument;
    return hdavc::kNoEntry;
}

UInt32 hdAvcIfo::GetTitlePbTimeCmd(UInt32 titleType, UInt32 title, UInt64* time) {
    (void)titleType;
    (void)title;
    if (time == nullptr) return hdavc::kBadArgument;
    return hdavc::kNoEntry;
}

UInt32 hdAvcIfo::GetChapterSeamlessInfoCmd(UInt32 titleType, UInt32 playList, UInt32 index, UInt32* seamless) {
    (void)titleType;
    (void)playList;
    (void)index;
    if (seamless == nullptr) return hdavc::kBadArgument;
    return hdavc::kNoEntry;
}

// ---- root directory ----

UInt32 hdAvcIfo::IsExistRootDirectoryCmd(dfs_If* fileSystem, UInt32 deviceType, bool* exists, bool* isDirectory) {
    HdavcCmdFrame frame("IsExistRootDirectoryCmd", 94);
    frame.StartRecord(hdavc_high(fileSystem), hdavc_low(fileSystem), static_cast<UInt16>(deviceType));
    char text[32];
    hdavc_hex8(text, fileSystem);
    std::strcat(text, "/");
    std::strcat(text, hdavc::DeviceLabel(deviceType));
    frame.StartLine(text);
    if (fileSystem == nullptr || exists == nullptr || isDirectory == nullptr) {
        hdAvcIfo_Log::LogError(kHdavcFrontSource, __LINE__, hdavc::kBadArgument);
        return frame.End(hdavc::kBadArgument);
    }
    *exists = true;
    *isDirectory = true;
    hdAvcIfo_File file(deviceType);
    file.SetDfs(fileSystem);
    hdavc_path_style(&file, deviceType);
    UInt32 kind = 0;
    UInt32 result = file.GetPathKind(file.GetPath(hdAvcIfo_File::kRoot), &kind);
    if (result == hdavc::kNotFound) {
        *exists = false;
        *isDirectory = false;
        result = hdavc::kOk;
    } else if (result != hdavc::kOk) {
        hdAvcIfo_Log::LogError(kHdavcFrontSource, __LINE__, result);
    } else {
        *isDirectory = kind == 1;
    }
    MonCtrl& msg = hdAvcIfo_Mon::Msg();
    msg.PutStr(" -> ERR : 0x");
    msg.PutHex(8, result);
    msg.PutStr(*exists ? "/Exist" : "/NotExist");
    msg.PutStrLn(*isDirectory ? "/Directory)" : "/NotDirectory)");
    return frame.End(result);
}

UInt32 hdAvcIfo::MoveRootDirectoryCmd(dfs_If* fileSystem, UInt32 fromType, UInt32 toType) {
    HdavcCmdFrame frame("MoveRootDirectoryCmd", 14);
    frame.StartRecord(hdavc_low(fileSystem), static_cast<UInt16>(fromType), static_cast<UInt16>(toType));
    MonCtrl& msg = hdAvcIfo_Mon::Msg();
    char text[16];
    hdavc_hex8(text, fileSystem);
    msg.PutStr("Start MoveRootDirectory(");
    msg.PutStr(text);
    msg.PutStr("/");
    msg.PutStr(hdavc::DeviceLabel(fromType));
    msg.PutStrLn("->");
    msg.PutStr(hdavc::DeviceLabel(toType));
    msg.PutStrLn(")");
    if (fileSystem == nullptr) {
        hdAvcIfo_Log::LogError(kHdavcFrontSource, __LINE__, hdavc::kBadArgument);
        return hdavc::kBadArgument;
    }
    hdAvcIfo_File source(fromType);
    hdAvcIfo_File destination(toType);
    source.SetDfs(fileSystem);
    destination.SetDfs(fileSystem);
    hdavc_path_style(&source, fromType);
    hdavc_path_style(&destination, toType);
    UInt32 result = destination.Chdir("\\");
    hdAvcIfo_Log::LogError(kHdavcFrontSource, __LINE__, result);
    if (result == hdavc::kOk) {
        UInt32 kind = 0;
        UInt32 look = destination.GetPathKind(destination.GetPath(hdAvcIfo_File::kRoot), &kind);
        if (look != hdavc::kNotFound) {
            result = hdavc::kNotPossible;
            hdAvcIfo_Log::LogError(kHdavcFrontSource, __LINE__, result);
        } else if (toType != 5) {
            result = source.Move(source.GetPath(hdAvcIfo_File::kRoot), destination.GetPath(hdAvcIfo_File::kRoot));
        } else {
            UInt32 privateLook = destination.GetPathKind("\\PRIVATE", &kind);
            if (privateLook == hdavc::kNotFound) {
                result = destination.MkdirWithChk("\\PRIVATE");
                hdAvcIfo_Log::LogError(kHdavcFrontSource, __LINE__, result);
            } else if (privateLook != hdavc::kOk) {
                result = hdavc::kNotPossible;
                hdAvcIfo_Log::LogError(kHdavcFrontSource, __LINE__, result);
            }
            if (result == hdavc::kOk)
                result = source.Move(source.GetPath(hdAvcIfo_File::kRoot), destination.GetPath(hdAvcIfo_File::kRoot));
        }
    }
    return frame.End(result);
}
