#include "mpr/filter/thumbnail/read/base_thumbnail_reader_filter.h"

#include "mpr/core/drivemonitor/drive_monitor.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_log.h"

UInt8 BaseThumbnailReaderFilter::m_loadedStillNum = 0;

namespace {

void thmr_trace(UInt32 sub, UInt32 a, UInt32 b) { log::Put(2, BaseThumbnailReaderFilter::kLogMain, sub, a, b, 0); }

}  // namespace

BaseThumbnailReaderFilter::BaseThumbnailReaderFilter(const InitParam* init, ThreadInfo::Tid tid)
    : BaseThreadFilter(tid, 1, 4), m_threadEnded(false), m_streamIdHigh(init != nullptr ? init->streamIdHigh : 0),
      mp_stillInfoPlug(nullptr), mp_ring(nullptr), m_readIndex(-1), m_writeIndex(0),
      m_capacity(init != nullptr && init->capacity != 0 ? init->capacity : 1), m_lastTopAddress(0),
      mp_driveMonitor(nullptr), m_offset(0), m_bufferAddress(0), m_bufferSize(0) {
    mp_ring = new StillInfoEntry[m_capacity]();
    mp_stillInfoPlug = new DecodeStillInfoOutputPlug(&BaseThumbnailReaderFilter::GetStillInfoList,
                                                     &BaseThumbnailReaderFilter::DestructStillInfo, this);
    m_filterState = ST_IDLE;
    StartThread();
    thmr_trace(0x100, 0, 0);
}

// The thread is joined (Terminate) before the ring and the plug go.
BaseThumbnailReaderFilter::~BaseThumbnailReaderFilter() {
    mp_stillInfoPlug->Disconnect();
    delete mp_stillInfoPlug;
    delete[] mp_ring;
    thmr_trace(0x101, 0, 0);
}

void BaseThumbnailReaderFilter::Terminate() {
    if (!m_threadEnded) {
        for (int i = 0; i < 11; ++i) {
            if (Control(CMD_TERMINATE) == 0) break;
            Sleep(100);
        }
    }
    JoinThread();
}

void BaseThumbnailReaderFilter::PutErrorLine(const char* text, bool withCode, UInt32 code) {
    const MonCtrl& c = ThumbnailReaderMcmd::m_err;
    if (!c.GetEnable()) return;
    c.PutTag();
    c.PutStr(text);
    if (withCode) {
        c.PutStr(" [");
        c.PutHex(8, code);
        c.PutStr("]");
    }
    c.PutCrLf();
}

void BaseThumbnailReaderFilter::Error(UInt32 record, const char* text, UInt32 code) {
    PutErrorLine(text, true, code);
    log::Put(0x10, kLogMain, record, 0, code >> 16, code & 0xFFFF);
}

UInt32 BaseThumbnailReaderFilter::Control(UInt32 command) {
    if (!SetCommand(command, kWaitForever)) {
        Error(0x200, "Err Command Rejected", ER_CONTROL);
        return ER_CONTROL;
    }
    return 0;
}

void BaseThumbnailReaderFilter::SetReadBuffer(uintptr_t address, UInt32 size, Int64 offset, DriveMonitor* monitor) {
    m_bufferAddress = address;
    m_bufferSize = size;
    m_offset = offset;
    mp_driveMonitor = monitor;
}

UInt32 BaseThumbnailReaderFilter::CancelHook() { return 0; }
UInt32 BaseThumbnailReaderFilter::ReadyHook() { return 0; }
UInt32 BaseThumbnailReaderFilter::ContentInfoHook() { return 0; }

UInt32 BaseThumbnailReaderFilter::Translate(UInt32 code) {
    switch (code) {
        case 0x12200002: case 0xa0200001: case 0xfa511102: return 0x7c200001;
        case 0x12400001: return 0x7c400001;
        case 0x12400002: case 0xa0400001: case 0xfa511101: return 0x7c400002;
        case 0x12400005: case 0xa0400002: case 0xfa511105: return 0x7c400003;
        case 0x12400006: return 0x7c400004;
        case 0x12400007: return 0x7c400005;
        case 0x12500002: return 0x7c500001;
        case 0x12800009: case 0xfa8010ff: return 0x7c800006;
        default: return code;
    }
}

UInt32 BaseThumbnailReaderFilter::ReadStep() {
    thmr_trace(0x105, 0, 0);
    {
        std::lock_guard<sys::Mutex> g(m_ringMutex);
        if (m_writeIndex == m_readIndex) {
            Error(0x209, "Err StillInfo Full", ER_RING_FULL);
            return ER_RING_FULL;
        }
    }
    if (mp_driveMonitor != nullptr && mp_driveMonitor->StartAccess() != 0) {
        Error(0x20a, "Err DriveMonitor StartAccess", ER_START_ACCESS);
        return ER_START_ACCESS;
    }
    ReadResult r{TYPE_NOTHING, 0, 0, 0, 0, 0, 0};
    UInt32 readRc = ReadThumbnail(m_bufferAddress, m_bufferSize, &r);
    UInt32 infoRc = readRc == 0 ? ContentInfoHook() : 0;
    {
        std::lock_guard<sys::Mutex> g(m_ringMutex);
        if (readRc != 0 || infoRc != 0) {
            m_readIndex = -1;
            m_writeIndex = 0;
        } else {
            if (++m_loadedStillNum == 0) m_loadedStillNum = 1;  // 255 is followed by 1
            StillInfoEntry& e = mp_ring[m_writeIndex];
            e = StillInfoEntry{};
            e.streamId = static_cast<UInt16>((UInt32{m_streamIdHigh} << 8) | m_loadedStillNum);
            e.topAddress = static_cast<UInt32>(static_cast<Int64>(m_bufferAddress) - m_offset);
            e.virtualPhysicalOffset = static_cast<UInt64>(m_offset);
            e.size = r.imageSize;
            e.dispSizeX = r.dispSizeX;
            e.dispSizeY = r.dispSizeY;
            e.mainPictureSizeX = r.mainSizeX;
            e.mainPictureSizeY = r.mainSizeY;
            e.aspectRatio = r.aspectRatio;
            m_lastTopAddress = e.topAddress;
            if (m_readIndex < 0) m_readIndex = m_writeIndex;
            m_writeIndex = static_cast<Int32>((static_cast<UInt32>(m_writeIndex) + 1) % m_capacity);
        }
    }
    UInt32 rc = 0;
    switch (r.thumbnailType) {
        case TYPE_ORIG_CONTENT: rc = ER_ORIG_CONTENT; break;
        case TYPE_INCONSISTENT: rc = ER_INCONSISTENT; break;
        case TYPE_NOTHING: rc = ER_NOTHING; break;
        default: rc = readRc != 0 ? readRc : infoRc; break;
    }
    if (r.thumbnailType >= TYPE_ORIG_CONTENT && r.thumbnailType <= TYPE_NOTHING) {
        static const char* const kTypes[] = {"", "GetPlayThumbnailInfo Type : ORIG_CONTENT",
                                             "GetPlayThumbnailInfo Type : INCONSISTENT",
                                             "GetPlayThumbnailInfo Type : NOTHING"};
        Error(0x218, kTypes[r.thumbnailType], rc);
    }
    if (mp_driveMonitor != nullptr && mp_driveMonitor->StopAccess() != 0) {
        Error(0x20b, "Err DriveMonitor StopAccess", ER_STOP_ACCESS);
        if (rc == 0) rc = ER_STOP_ACCESS;
    }
    thmr_trace(0x106, rc, 0);
    return rc;
}

UInt32 BaseThumbnailReaderFilter::Refuse(UInt32 record, const char* text) {
    Error(record, text, ER_INVALID_STATE);
    return ER_INVALID_STATE;
}

const FilterMachine<BaseThumbnailReaderFilter>& BaseThumbnailReaderFilter::Machine() {
    using M = FilterMachine<BaseThumbnailReaderFilter>;
    using F = BaseThumbnailReaderFilter;
    // A command out of its state is refused with ER_INVALID_STATE (each with its log record);
    // stop forgets the last read from any state; terminate is never answered and ends the
    // thread from any state.
    static const M::Transition kTransitions[] = {
        {CMD_READY, M::In(ST_IDLE), [](F& f, UInt32) { return f.ReadyHook(); }, ST_READY, true},
        {CMD_READY, M::kAnyState, [](F&, UInt32) { return Refuse(0x205, "Err RcvReadyCommand() Invalid Cmd"); },
         M::kSameState, true},
        {CMD_READ, M::In(ST_READY), [](F& f, UInt32) { return f.ReadStep(); }, ST_READ_DONE, true},
        {CMD_READ, M::kAnyState, [](F&, UInt32) { return Refuse(0x206, "Err RcvReadCommand() Invalid Cmd"); },
         M::kSameState, true},
        {CMD_STOP, M::kAnyState,
         [](F& f, UInt32) {
             f.m_lastTopAddress = 0;
             return UInt32{0};
         },
         ST_IDLE, true},
        {CMD_TERMINATE, M::In(ST_IDLE), nullptr, ST_TERMINATED, false},
        {CMD_TERMINATE, M::kAnyState,
         [](F&, UInt32) {
             Refuse(0x208, "Err RcvTerminateCommand() Invalid Cmd");
             return UInt32{0};
         },
         ST_TERMINATED, false},
    };
    static const M::Step kSteps[] = {{ST_TERMINATED, nullptr, true}};
    static const M kMachine{
        .transitions = kTransitions,
        .steps = kSteps,
        .received = [](F& f, UInt32 command) { thmr_trace(0x102, command, f.m_filterState); },
        .unknownCommand =
            [](F& f, UInt32 command) {
                Error(0x201, "Err Receive Cmd Undefined", ER_UNDEFINED_COMMAND);
                f.ReportResult(command, ER_UNDEFINED_COMMAND);
            },
        .ended =
            [](F& f) {
                thmr_trace(0x103, 0, 0);
                f.m_threadEnded = true;
                return UInt32{0};
            },
    };
    return kMachine;
}

UInt32 BaseThumbnailReaderFilter::Main() { return RunMachine(Machine()); }

UInt32 BaseThumbnailReaderFilter::GetStillInfoList(BaseList* list, void* owner) {
    auto* self = static_cast<BaseThumbnailReaderFilter*>(owner);
    if (list == nullptr || self == nullptr) return BaseFilter::E_INVALID_ARG;
    list->Clear();
    std::lock_guard<sys::Mutex> g(self->m_ringMutex);
    if (self->m_readIndex < 0) {
        self->Error(0x20c, "Err StillInfo None", ER_NO_STILL_INFO);
        return ER_NO_STILL_INFO;
    }
    UInt32 i = static_cast<UInt32>(self->m_readIndex);
    DumpStillInfo(self->mp_ring[i]);
    do {
        list->Add(&self->mp_ring[i], sizeof(StillInfoEntry));
        i = (i + 1) % self->m_capacity;
    } while (i != static_cast<UInt32>(self->m_writeIndex) && !list->IsFull());
    return 0;
}

void BaseThumbnailReaderFilter::DumpStillInfo(const StillInfoEntry& e) {
    const MonCtrl& c = ThumbnailReaderMcmd::m_msg;
    if (!c.GetEnable()) return;
    static const char* const kAspect[] = {"4:3", "16:9", "1:1", "Other"};
    c.PutStrLn("Output Still Info=========================");
    c.PutStr(" streamId              : 0x");
    c.PutHexLn(4, e.streamId);
    c.PutStr(" topAddress            : 0x");
    c.PutHexLn(8, e.topAddress);
    c.PutStr(" virtualPhysicalOffset : 0x");
    c.PutHex(8, static_cast<UInt32>(e.virtualPhysicalOffset >> 32));
    c.PutHexLn(8, static_cast<UInt32>(e.virtualPhysicalOffset));
    c.PutStr(" size                  : ");
    c.PutDecLn(e.size);
    c.PutStr(" dispSize              : ");
    c.PutDec(e.dispSizeX);
    c.PutStr(" x ");
    c.PutDecLn(e.dispSizeY);
    c.PutStr(" mainPictureSize       : ");
    c.PutDec(e.mainPictureSizeX);
    c.PutStr(" x ");
    c.PutDecLn(e.mainPictureSizeY);
    c.PutStr(" rotateDegree          : ");
    c.PutDecLn(e.rotateDegree);
    c.PutStr(" aspectRatio           : ");
    c.PutStrLn(kAspect[e.aspectRatio < 3 ? e.aspectRatio : 3]);
}

UInt32 BaseThumbnailReaderFilter::DestructStillInfo(unsigned long count, void* owner) {
    auto* self = static_cast<BaseThumbnailReaderFilter*>(owner);
    if (self == nullptr) return BaseFilter::E_INVALID_ARG;
    std::lock_guard<sys::Mutex> g(self->m_ringMutex);
    for (unsigned long k = 0; k < count && self->m_readIndex >= 0; ++k) {
        self->m_readIndex = static_cast<Int32>((static_cast<UInt32>(self->m_readIndex) + 1) % self->m_capacity);
        if (self->m_readIndex == self->m_writeIndex) self->m_readIndex = -1;
    }
    return 0;
}

// ---- console ----------------------------------------------------------------------------------

MonCtrl ThumbnailReaderMcmd::m_err("THMR][ERR", true);
MonCtrl ThumbnailReaderMcmd::m_msg("THMR][MSG", false);
MonCtrl ThumbnailReaderMcmd::m_dbg("THMR][DBG", false);
MonFltTbl ThumbnailReaderMcmd::m_fltTbl[4] = {{"ERR", ThumbnailReaderMcmd::m_err.GetEnableFlag()},
                                  {"MSG", ThumbnailReaderMcmd::m_msg.GetEnableFlag()},
                                  {"DBG", ThumbnailReaderMcmd::m_dbg.GetEnableFlag()},
                                  {nullptr, nullptr}};
const MonCmdTbl ThumbnailReaderMcmd::m_cmdSubTbl[2] = {{"DISP", &ThumbnailReaderMcmd::Disp, "ThumReader Infomation"}, {nullptr, nullptr, nullptr}};

void ThumbnailReaderMcmd::Init() {
    MonLib::AddCmd("THMR", &ThumbnailReaderMcmd::MonThumReader, "THMR: ");
    MonLib::AddFilterGroup("THMR", m_fltTbl);
}

int ThumbnailReaderMcmd::MonThumReader(long argc, char** argv) { return MonLib::ExecSubCmd(m_cmdSubTbl, argc - 1, argv + 1); }

int ThumbnailReaderMcmd::Disp(long, char**) { return 1; }
