#include "mpr/mprif/mpr_core.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cstring>
#include <mutex>

#include "ifo/hdavc/CMN/mdv_mcmd.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "flashbackup/backuplib/backup_lib.h"
#include "flashbackup/backupmgr/backup_mgr.h"
#include "flashbackup/store/flash_lib.h"
#include "mpr/utils/clock_lib.h"
#include "mpr/codec/codec_drv.h"
#include "mpr/codec/codec_mcmd.h"
#include "mpr/codec/movie_encoder_if.h"
#include "mpr/codec/dmsg.h"
#include "mpr/core/drivemonitor/drive_monitor_mcmd.h"
#include "mpr/core/drivemonitor/look_ahead_cache.h"
#include "mpr/core/msm/msm_mcmd.h"
#include "mpr/core/remcap/remcap_mon_lib.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/dfs/fs_exclusive.h"
#include "mpr/etc/cao.h"
#include "mpr/filter/copy/file_copy_mon.h"
#include "mpr/filter/copy/entry_id_list_mcmd.h"
#include "mpr/utils/thread_info.h"
#include "mpr/filter/demux/base/base_demultiplex_filter.h"
#include "mpr/filter/demux/hdavc/hdavc_demultiplex_mcmd.h"
#include "mpr/filter/read/hdavc/hdavc_reader_mcmd.h"
#include "mpr/filter/demux/mp4/mp4_dmx_mcmd.h"
#include "mpr/filter/mp4lib_if/mp4lib_if.h"
#include "mpr/filter/mux/hdavc/hdavc_mux_mcmd.h"
#include "mpr/filter/write/hdavc/hdavc_writer_mcmd.h"
#include "mpr/filter/mux/base/base_multiplex_filter.h"
#include "mpr/filter/mux/mp4/mp4_mux_mcmd.h"
#include "mpr/filter/read/base/base_movie_reader_filter.h"
#include "mpr/filter/read/cache/stream_cache.h"
#include "mpr/filter/read/cache/stream_cache_mcmd.h"
#include "mpr/filter/read/mp4/mp4_reader_mcmd.h"
#include "mpr/filter/still/still_writer_filter.h"
#include "mpr/filter/thumbnail/read/base_thumbnail_reader_filter.h"
#include "mpr/filter/thumbnail/write/base_thumbnail_writer_filter.h"
#include "mpr/filter/write/base/base_movie_writer_mon.h"
#include "mpr/filter/write/base/flt_config.h"
#include "mpr/filter/write/mp4/mp4_writer_mcmd.h"
#include "mpr/memlib/mem_base.h"
#include "mpr/memlib/mem_info.h"
#include "mpr/memlib/mem_noncache.h"
#include "mpr/mmgr/mmgr_mcmd.h"
#include "mpr/mmgrif/mmgr_if.h"
#include "mpr/mprif/mpr_file_if.h"
#include "mpr/mprif/mpr_log_rec.h"
#include "mpr/mprif/mprif_mcmd.h"
#include "mpr/recorder/ari.h"
#include "mpr/recorder/avchd_mrec_flt_mgr.h"
#include "mpr/recorder/recorder.h"
#include "mpr/utils/monitor.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/mpr_upcalls.h"
#include "mpr/utils/mpr_util_thread.h"
#include "mpr/playback/progress.h"
#include "mpr/player/pi_make_filter.h"
#include "mpr/etc/etc_mcmd.h"
#include "mpr/player/player_mcmd.h"
#include "mpr/utils/onew.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

namespace {

MprCoreInitData s_initData;
bool s_haveInitData = false;

// Guards the callback triple and the self-check bytes: the core's threads issue codes and
// send events while the application registers.
sys::Mutex s_coreStateLock;

constexpr UInt32 kSelfCheckKinds[3] = {MprCore::kSelfCheckCard, MprCore::kSelfCheckFlashBackup,
                                       MprCore::kSelfCheckFlashMedium};
constexpr UInt32 kPage = 4096;
constexpr off_t kPrefetchFirst = 0x190000;
constexpr off_t kPrefetchEnd = 0x390000;
constexpr UInt32 kErInternal = 8;

void default_func() {}

int core_thread_entry(void*) {
    MprCore::pfunc_table[0]();
    return 0;
}

bool valid(const MprCoreInitData* data) {
    if (data == nullptr || data->workAreaPhysical == 0 || data->workAreaSize == 0 ||
        data->streamAreaNum > MemConfig::kMaxStreamAreas) {
        return false;
    }
    for (UInt32 i = 0; i < data->streamAreaNum; ++i) {
        UInt32 type = data->streamArea[i].type;
        if (data->streamArea[i].size == 0 ||
            (type != MemConfig::kStream && type != MemConfig::kDualRec && type != MemConfig::kDubbing)) {
            return false;
        }
    }
    return true;
}

// Index of a self-check kind in m_selfCheck, or -1.
int self_check_slot(UInt32 kind) {
    for (int i = 0; i < 3; ++i) {
        if (kSelfCheckKinds[i] == kind) return i;
    }
    return -1;
}

bool text_fits(const char* text, UInt32 limit) { return text != nullptr && std::strlen(text) <= limit; }

}  // namespace

bool MprCore::mb_isInit = false;
MprCore::InitRecord MprCore::m_initData = {};
MprCallbackFunc MprCore::mp_callback = nullptr;
UInt32 MprCore::m_tgtID = 0;
void* MprCore::mp_callto = nullptr;
UInt8 MprCore::m_selfCheck[3] = {};
UInt32 MprCore::m_supportContents = 0;
UInt32 MprCore::m_supportMedia = 0;
UInt32 MprCore::m_supportDefinition = 0;
bool MprCore::mb_isGpsModuleExist = false;
MprCore::WorkArea MprCore::m_workArea = {};
MprUtil_Thread* MprCore::m_thread_info = nullptr;

MprCore::Func MprCore::pfunc_table[kFuncNum] = {
    Monitor::Run, default_func, default_func, default_func, default_func,
    default_func, default_func, default_func, default_func, default_func,
};

UInt32 MprCore::Init(const MprCoreInitData* data) {
    if (!valid(data)) return kBadInitData;
    s_initData = *data;
    s_haveInitData = true;
    // The libraries below the core call it through these (the flash engine, the codec
    // door and the recorders report their self-check codes from here on; the event log and
    // the console find their work areas in the memory the memory library lays out; the
    // movie writers, the recorders' packs and the AVCHD database read the product name
    // of the library start).
    MprUpcalls upcalls{};
    upcalls.issue_self_check_code = &MprCore::IssueSelfCheckCode;
    upcalls.get_work_area = &MemInfo::GetArea;
    upcalls.is_shared_memory = &Mem_NonCache::IsSharedMemory;
    upcalls.product_name = [] { return static_cast<const char*>(m_initData.productName); };
    MprUtil_SetUpcalls(upcalls);

    onew::Init();
    MemConfig::ClearAreas();
    MemConfig::SetArea(MemConfig::kWork, data->workAreaPhysical, data->workAreaSize);
    for (UInt32 i = 0; i < data->streamAreaNum; ++i) {
        MemConfig::SetArea(data->streamArea[i].type, data->streamArea[i].physical, data->streamArea[i].size);
    }
    Mem_NonCache::Init();
    MemInfo::InitWorkArea();
    dmsg::Init();
    ClockLib::OpenLogTime(data->videoSystemPal);
    log::Start();
    Monitor::Init();
    onew::RegisterCommand();
    MonLib::AddCmd("LOG", log_Mcmd::Log, "LOG: ");
    MemInfo_Mcmd::Register();
    Mem_Base::RegisterFilterGroup();
    // The thread list and the DFS package. The application's file task owns Fsys_Init:
    // the zero byte tells the FAT back end to set up only its access log.
    ThreadList::Reset(false);
    ThreadProtMcmd::Init();
    static const char kDfsNoFsysInit[] = "";
    dfs_If::InitPackage(const_cast<char*>(kDfsNoFsysInit));
    FsExclusive::Init();
    // The AV index's file interface reaches the media's files through the media core's file
    // layer, which stands above it.
    MprFileIf::InstallAviFileLayer();
    // The flash backup service: its console and channels, then the sector store (which
    // starts the engine); a failure leaves the store reporting it to its users.
    backupLib_Mcmd::Initialize();
    // The movie writer family's console and channels (their switches are a backup item).
    BaseMovieWriterMon::Init();
    FltConfig::LoadDefaults();  // the writers' flush intervals kept in the backup store
    // The movie reader path: the readers', demultiplexers' and multiplexers' consoles and
    // switches, and the stream cache with its "CACHE" command.
    BaseMovieReaderMcmd::Init();
    BaseDemultiplexMcmd::Init();
    BaseMultiplexMcmd::Init();
    HdAvcMultiplexMcmd::Init();  // the AVCHD multiplexers' "HDAVCM"
    entryIdList_mcmd::Init();    // the entry-id lists' "ELST"
    HdAvcWriterMcmd::Init();     // the AVCHD stream writer's "HDAVCW"
    HdAvcDemultiplexMcmd::Init();  // the AVCHD demultiplexer's "HDAVCD"
    HdAvcReaderMcmd::Init();       // the AVCHD stream reader's "HDAVCR"
    // The MP4 container filters: the library interface, the multiplexer, the writer, the
    // demultiplexer and the reader.
    Mp4libMcmd::Init();
    Mp4MuxMcmd::Init();
    Mp4WriterMcmd::Init();
    Mp4DmxMcmd::Init();
    Mp4ReaderMcmd::Init();
    StreamCache::Init();
    StreamCacheMcmd::Init();
    StillWriterMcmd::Init();
    ThumbnailReaderMcmd::Init();
    ThumbnailWriterMcmd::Init();
    FileReaderMcmd::Init();  // the file-copy filters' "FILERD", "FILEBF" and "FILEWT"
    FileBufferMcmd::Init();
    FileWriterMcmd::Init();
    FlashLib::Init();
    BackupMgr::Init();  // takes the valid backup sector files back into use
    MMgr_Mcmd::Register();  // the managers' print switches, before any manager prints
    Progress::Init();       // the medium operations' progress relay and its switches
    PlayerMcmd::Init();     // the players' channels and the "PLAYER" command
    PiMakeFilter::Init();   // the play-index maker's "PIMAKE" switches
    MMgr_Mcmd::RegisterCommand();
    // The per-medium objects' consoles, before any media manager creates its objects.
    MsmMcmd::Init();
    AriMcmd::Init();  // the "ARI" command and the additional recording information's instance list
    RemcapMonLib::Init();
    DriveMonitorMcmd::Init();
    LookAheadCacheMcmd::Init();  // creates the cache's lock
    MMgrCtrl::Init();
    MMgrCtrl::mp_resetSelfCheckCodes = &MprCore::ResetSelfCheckCodes;
    MMgr::m_pathDelimiter = static_cast<char>(m_initData.word != 0 ? m_initData.word : '/');
    MprIfMcmd::Init();
    RecorderMcmd::Register();
    cao_mcmd::Init();
    EtcMcmd::Init();  // the side-information managers' "ETC" command and filter group
    MdvMcmd::Init();  // the movie-metadata objects' console, until the MDV module starts it
    // Last: the codec's console and monitor, then the codec door, whose completion thread
    // runs from here on.
    CodecMcmd::Init();
    MovieEncoderIf::SetMdvRecording(&AvchdMRecFltMgr::RecordMdv);
    CodecDrv::Open();
    StartThread();
    return kOk;
}

const MprCoreInitData* MprCore::GetInitData() { return s_haveInitData ? &s_initData : nullptr; }

UInt32 MprCore::Init(const MprCoreCreateParam* param, UInt32 threadListArg) {
    (void)threadListArg;  // the thread list keeps its records across starts here
    if (param == nullptr || !text_fits(param->productName, kProductNameMax) ||
        !text_fits(param->vendorId, kVendorIdMax) || param->tvSystem > 1) {
        return kBadInitData;
    }
    // The runtime start over the work area set before (or the application's own memory
    // configuration when the work area came with it).
    MprCoreInitData data = s_haveInitData ? s_initData : MprCoreInitData{};
    if (m_workArea.valid != 0) {
        data.workAreaPhysical = m_workArea.start;
        data.workAreaSize = m_workArea.size;
    }
    data.videoSystemPal = param->tvSystem == 1 ? 1 : 0;
    if (!valid(&data)) return kBadInitData;

    InitRecord record = {};
    std::memcpy(record.productName, param->productName, std::strlen(param->productName));  // checked to fit
    std::memcpy(record.vendorId, param->vendorId, std::strlen(param->vendorId));
    record.tvSystem = param->tvSystem;
    record.word = param->pathSeparator;
    m_initData = record;

    ClearAllSelfCheckCodes();
    // A runtime the program start already runs over this work area keeps running: starting
    // it again would clear the memory, the console and the services its threads are using.
    bool running = s_haveInitData && s_initData.workAreaPhysical == data.workAreaPhysical &&
                   s_initData.workAreaSize == data.workAreaSize;
    if (!running) {
        UInt32 result = Init(&data);
        if (result != kOk) return result;
    }
    mprlog::StartTvSystem(m_initData.tvSystem);
    mprlog::StartSupportDefinition(m_supportDefinition);
    mprlog::StartWorkArea(48, data.workAreaPhysical, data.workAreaSize);
    mprlog::StartSupportMedia(m_supportMedia);
    hdAvcIfo_If::Init();
    mb_isInit = true;
    mprlog::StartComplete();
    return kOk;
}

UInt32 MprCore::SetSupportContents(UInt32 contents) {
    if (mb_isInit) return MPR::ER_SEQUENCE;
    m_supportContents = contents;
    return kOk;
}

UInt32 MprCore::SetGpsModuleExist(bool exists) {
    if (mb_isInit) return MPR::ER_SEQUENCE;
    mb_isGpsModuleExist = exists;
    return kOk;
}

UInt32 MprCore::SetWorkArea(UInt32 address, UInt32 size) {
    if (mb_isInit) return MPR::ER_SEQUENCE;
    if (address == 0 || size == 0) return MPR::ER_INVALID_PARAM;
    UInt32 start = (address + (kPage - 1)) & ~(kPage - 1);
    if (start != address) {
        if (size <= kPage) return MPR::ER_INVALID_PARAM;  // nothing would be left of it
        size -= kPage;
    }
    m_workArea = {1, start, size};
    MemConfig::SetArea(MemConfig::kWork, start, size);
    return kOk;
}

UInt32 MprCore::RegisterCallback(MprCallbackFunc callback, UInt32 tgtId, void* callto) {
    if (callback == nullptr) return MPR::ER_INVALID_PARAM;
    UInt8 issued[3];
    {
        std::lock_guard<sys::Mutex> hold(s_coreStateLock);
        mp_callback = callback;
        m_tgtID = tgtId;
        mp_callto = callto;
        std::memcpy(issued, m_selfCheck, sizeof issued);
    }
    for (int i = 0; i < 3; ++i) {
        if (issued[i] == 0) continue;
        UInt32 kind = kSelfCheckKinds[i];
        mprlog::SelfCheckIssued(kind);
        callback(tgtId, MprId::kEvtIssueSelfCheckCode, &kind, sizeof kind, callto);
    }
    return kOk;
}

UInt32 MprCore::SendEvent(UInt32 eventId, void* data, UInt32 size) {
    MprCallbackFunc callback;
    UInt32 tgtId;
    void* callto;
    {
        std::lock_guard<sys::Mutex> hold(s_coreStateLock);
        callback = mp_callback;
        tgtId = m_tgtID;
        callto = mp_callto;
    }
    if (callback == nullptr) return 0;
    return callback(tgtId, eventId, data, size, callto);
}

UInt32 MprCore::IssueSelfCheckCode(UInt32 kind) {
    int slot = self_check_slot(kind);
    if (slot < 0) return kind;
    bool first;
    bool haveCallback;
    {
        std::lock_guard<sys::Mutex> hold(s_coreStateLock);
        first = m_selfCheck[slot] == 0;
        m_selfCheck[slot] = 1;
        haveCallback = mp_callback != nullptr;
    }
    if (first && haveCallback) {
        mprlog::SelfCheckIssued(kind);
        UInt32 data = kind;
        SendEvent(MprId::kEvtIssueSelfCheckCode, &data, sizeof data);
    }
    return kind;
}

UInt32 MprCore::ClearSelfCheckCode(UInt32 kind) {
    int slot = self_check_slot(kind);
    if (slot < 0) return kind;
    bool wasSet;
    bool haveCallback;
    {
        std::lock_guard<sys::Mutex> hold(s_coreStateLock);
        wasSet = m_selfCheck[slot] != 0;
        m_selfCheck[slot] = 0;
        haveCallback = mp_callback != nullptr;
    }
    if (wasSet && haveCallback) {
        mprlog::SelfCheckCleared(kind);
        UInt32 data = kind;
        SendEvent(MprId::kEvtClearSelfCheckCode, &data, sizeof data);
    }
    return kind;
}

void MprCore::ClearAllSelfCheckCodes() {
    std::lock_guard<sys::Mutex> hold(s_coreStateLock);
    std::memset(m_selfCheck, 0, sizeof m_selfCheck);
}

void MprCore::ResetSelfCheckCodes() { ClearAllSelfCheckCodes(); }

bool MprCore::IsSelfCheckIssued(UInt32 kind) {
    int slot = self_check_slot(kind);
    std::lock_guard<sys::Mutex> hold(s_coreStateLock);
    return slot >= 0 && m_selfCheck[slot] != 0;
}

void MprCore::StartThread() {
    if (m_thread_info != nullptr) return;
    Monitor::AllowRun();
    m_thread_info = new MprUtil_Thread(core_thread_entry, nullptr, kCoreThreadTid);
    m_thread_info->Start();
}

void MprCore::End() {
    if (m_thread_info != nullptr) {
        Monitor::RequestStop();
        m_thread_info->Join();
        delete m_thread_info;
        m_thread_info = nullptr;
    }
    Monitor::Release();
    RemcapMonLib::End();
    dfs_If::RemoveConsoleDrives();
    // The AV index's files no longer go through this core's file layer.
    MprFileIf::RemoveAviFileLayer();
    {
        std::lock_guard<sys::Mutex> hold(s_coreStateLock);
        mp_callback = nullptr;
        m_tgtID = 0;
        mp_callto = nullptr;
        std::memset(m_selfCheck, 0, sizeof m_selfCheck);
    }
    mb_isInit = false;
    m_initData = {};
    m_supportContents = m_supportMedia = m_supportDefinition = 0;
    mb_isGpsModuleExist = false;
    m_workArea = {};
    s_initData = {};
    s_haveInitData = false;
}

UInt32 MprCore::ReadPhysWord(UInt32 physical) {
    int fd = posix::open("/dev/mem", O_RDONLY);
    if (fd < 0) return 0;
    off_t page = static_cast<off_t>(physical & ~(kPage - 1));
    void* map = posix::mmap(nullptr, kPage, PROT_READ, MAP_SHARED, fd, page);
    UInt32 word = 0;
    if (map != MAP_FAILED && map != nullptr) {
        std::memcpy(&word, static_cast<const UInt8*>(map) + (physical & (kPage - 1) & ~3u), sizeof word);
        posix::munmap(map, kPage);
    }
    posix::close(fd);
    return word;
}

MPR::ErrCd MprCore::PrefetchLibrary() {
    int fd = posix::open("/usr/dsc/rez/libmpr.so", O_RDONLY);
    if (fd < 0) return kErInternal;
    off_t length = posix::lseek(fd, 0, SEEK_END);
    if (length <= 0) {
        posix::close(fd);
        return kErInternal;
    }
    size_t mapped = (static_cast<size_t>(length) + (kPage - 1)) & ~static_cast<size_t>(kPage - 1);
    void* map = posix::mmap(nullptr, mapped, PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED || map == nullptr) {
        posix::close(fd);
        return kErInternal;
    }
    // One byte a page, and never past the file's end: a short file has no pages there.
    volatile UInt8 sink = 0;
    for (off_t offset = kPrefetchFirst; offset < kPrefetchEnd && offset < length; offset += kPage) {
        sink = static_cast<UInt8>(sink + static_cast<const volatile UInt8*>(map)[offset]);
    }
    posix::munmap(map, mapped);
    posix::close(fd);
    return MPR::ER_OK;
}
