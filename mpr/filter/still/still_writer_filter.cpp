#include "mpr/filter/still/still_writer_filter.h"

#include <cstring>

#include "mpr/core/feature/drive_monitor.h"
#include "mpr/filter/read/cache/stream_cache.h"
#include "mpr/filter/still/still_encoder_if.h"
#include "mpr/filter/thumbnail/write/dcf_if.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_log.h"

namespace {

void stlw_trace(UInt32 sub, UInt32 a, UInt32 b) { log::Put(2, StillWriterFilter::kLogMain, sub, a, b, 0); }

void stlw_line(const char* text, UInt32 value) {
    if (!StillWriterMcmd::m_ErrFlg) return;
    MonLib::PutStr("[STLWRT]");
    MonLib::PutStr(text);
    MonLib::PutStr(" [");
    MonLib::PutHex(8, value);
    MonLib::PutStr("]");
    MonLib::PutCrLf();
}

}  // namespace

StillWriterFilter::StillWriterFilter(ThreadInfo::Tid tid)
    : BaseThreadFilter(tid, 1, 4), m_threadEnded(false), mp_inputPlug(nullptr), m_target(), m_fileName(),
      m_written(), mb_camInfo(false), m_camBlock(), mp_stillInfoList(new BaseList(32)) {
    mp_inputPlug = new EncodeStillInfoInputPlug(&StillWriterFilter::GetStillInfoList,
                                                &StillWriterFilter::DestructStillInfo, this);
    m_filterState = ST_STOP;
    StartThread();
    stlw_trace(256, 0, 0);
    StillWriterMcmd::mp_stillWriter = this;
}

// The thread is joined before the list and the plug it uses are freed.
StillWriterFilter::~StillWriterFilter() {
    Terminate();
    mp_inputPlug->Disconnect();
    delete mp_inputPlug;
    delete mp_stillInfoList;
    stlw_trace(257, 0, 0);
    if (StillWriterMcmd::mp_stillWriter == this) StillWriterMcmd::mp_stillWriter = nullptr;
}

void StillWriterFilter::Terminate() {
    if (!m_threadEnded) {
        for (int i = 0; i < 11; ++i) {
            if (Control(CMD_TERMINATE) == 0) break;
            Sleep(100);
        }
    }
    JoinThread();
}

void StillWriterFilter::Error(UInt32 record, const char* text, UInt32 code) {
    stlw_line(text, code);
    log::Put(0x10, kLogMain, record, 0, code >> 16, code & 0xFFFF);
}

UInt32 StillWriterFilter::InvalidState(const char* text, UInt32 record) {
    Error(record, text, ER_INVALID_STATE);
    return ER_INVALID_STATE;
}

UInt32 StillWriterFilter::Control(UInt32 command) {
    if (!SetCommand(command, kWaitForever)) {
        Error(512, "Err Command Rejected", ER_CONTROL);
        return ER_CONTROL;
    }
    return 0;
}

UInt32 StillWriterFilter::MapCode(UInt32 code, UInt32 fallback) {
    switch (code) {
        case 0x0E200001: case 0x12200002: case 0xC1000101: return 0x64200001;
        case 0x0E400002: case 0x12400002: case 0xC1000102: return 0x64400002;
        case 0x0E800007: case 0x12500002: case 0xC1000103: return 0x64500001;
        case 0x0E800006: case 0x12800009: case 0xC1000104: return 0x6480000A;
        case 0x0EF00010: case 0x12400005: case 0xC1000204: return 0x64400003;
        case 0x0EF0000E: case 0x12400006: case 0xC1000202: return 0x64400004;
        case 0x0EF0000F: case 0x12400007: case 0xC1000203: return 0x64400005;
        case 0x12400001: return 0x64400001;
        default: return (code >> 24) == 0x0E ? 0x64400001u : fallback;
    }
}

UInt32 StillWriterFilter::SetWriteTarget(const WriteTarget* target) {
    if (m_filterState != ST_STOP) return InvalidState("Err SetWriteTarget() Invalid Cmd", 515);
    if (target == nullptr) return ER_NO_STILL_INFO;
    m_target = *target;
    m_fileName[0] = '\0';
    UInt32 rc = 0;
    if (target->fileName != nullptr) {
        size_t n = strnlen(target->fileName, sizeof m_fileName);
        if (n >= sizeof m_fileName) {
            Error(522, "Err SetWriteTarget() Too Long String", ER_NAME_TOO_LONG);
            rc = ER_NAME_TOO_LONG;
        } else {
            std::memcpy(m_fileName, target->fileName, n + 1);
        }
    }
    m_target.fileName = nullptr;
    stlw_trace(260, 0, 0);
    return rc;
}

UInt32 StillWriterFilter::SetGpsInfo(bool valid, const void* gps) {
    if (m_filterState != ST_READY) return InvalidState("Err SetGpsInfo() Invalid Cmd", 515);
    if (m_target.p_dcf != nullptr && m_target.p_dcf->SetGpsInfo(valid, gps) != 0) {
        Error(550, "Err dcf_If::SetGpsInfo()", ER_GPS);
        return ER_GPS;
    }
    return 0;
}

UInt32 StillWriterFilter::SetDateTime(const void* dateTime) {
    if (m_filterState != ST_READY) return InvalidState("Err SetDateTime() Invalid Cmd", 515);
    if (m_target.p_dcf != nullptr) m_target.p_dcf->SetDateTime(dateTime);
    return 0;
}

UInt32 StillWriterFilter::SetUniqueId(const void* uniqueId) {
    if (m_filterState != ST_READY) return InvalidState("Err SetUniqueId() Invalid Cmd", 515);
    if (m_target.p_dcf != nullptr) m_target.p_dcf->SetUniqueId(uniqueId);
    return 0;
}

UInt32 StillWriterFilter::SetPixelSize(UInt32 width, UInt32 height) {
    if (m_filterState != ST_READY) return InvalidState("Err SetPixelSize() Invalid Cmd", 515);
    if (m_target.p_dcf != nullptr) m_target.p_dcf->SetPixelSize(width, height);
    return 0;
}

UInt32 StillWriterFilter::SetCamInfo(bool valid, const UInt8 block[132]) {
    if (m_filterState != ST_READY) return InvalidState("Err SetCamInfo() Invalid Cmd", 515);
    std::memset(m_camBlock, 0xFF, sizeof m_camBlock);
    mb_camInfo = valid && block != nullptr;
    if (!mb_camInfo) return 0;
    std::memcpy(m_camBlock, block, sizeof m_camBlock);
    if (m_target.p_dcf != nullptr) m_target.p_dcf->SetCamInfo(m_camBlock);
    return 0;
}

UInt32 StillWriterFilter::GetWrittenStillInfo(WrittenStillInfo* info) {
    if (m_filterState != ST_READY) return InvalidState("Err GetWrittenStillInfo() Invalid Cmd", 516);
    if (info != nullptr) *info = m_written;
    return 0;
}

UInt32 StillWriterFilter::GetStillInfoList(BaseList* list, void*) {
    if (list != nullptr) list->Clear();
    return 0;
}

UInt32 StillWriterFilter::DestructStillInfo(unsigned long, void*) { return 0; }

UInt32 StillWriterFilter::Main() {
    for (;;) {
        if (m_filterState == ST_TERMINATED) {
            stlw_trace(259, 0, 0);
            m_threadEnded = true;
            return 0;
        }
        UInt32 command = 0;
        if (GetCommand(kWaitForever, &command) != 0) continue;
        stlw_trace(258, command, m_filterState);
        UInt32 rc = 0;
        switch (command) {
            case CMD_READY:
                if (m_filterState == ST_STOP)
                    m_filterState = ST_READY;
                else
                    rc = InvalidState("Err RcvReadyCommand() Invalid Cmd", 517);
                break;
            case CMD_WRITE:
                rc = m_filterState == ST_READY ? Write() : InvalidState("Err RcvWriteCommand() Invalid Cmd", 518);
                break;
            case CMD_STOP:
                if (m_filterState == ST_READY)
                    m_filterState = ST_STOP;
                else
                    rc = InvalidState("Err RcvStopCommand() Invalid Cmd", 519);
                break;
            case CMD_TERMINATE:
                if (m_filterState != ST_STOP) Error(520, "Err RcvTerminateCommand() Invalid Cmd", ER_INVALID_STATE);
                m_filterState = ST_TERMINATED;
                continue;
            default:
                rc = ER_UNDEFINED_COMMAND;
                Error(513, "Err Receive Cmd Undefined", rc);
                break;
        }
        UInt32 param = rc;
        Callback(command, &param, sizeof param, false);
    }
}

// top + size within the buffer, compared without wrapping.
bool StillWriterFilter::Inside(UInt32 physical, UInt32 size) const {
    uintptr_t top = static_cast<uintptr_t>(static_cast<intptr_t>(physical) + m_target.addrOffset);
    uintptr_t buffer = m_target.stillBuffAddr;
    return top >= buffer && size <= m_target.stillBuffSize && top - buffer <= m_target.stillBuffSize - size;
}

bool StillWriterFilter::CheckArea(const StillArea& area, const char* message, UInt32 record) {
    if (Inside(area.topAddress, area.size)) return true;
    Error(record, message, static_cast<UInt32>(static_cast<intptr_t>(area.topAddress) + m_target.addrOffset));
    return false;
}

UInt32 StillWriterFilter::Write() {
    stlw_trace(261, 0, 0);
    std::memset(m_written.file_name, 0, sizeof m_written.file_name);
    UInt32 params[16] = {};
    mp_stillInfoList->Clear();
    if (mp_inputPlug->GetReadPointer(mp_stillInfoList) != 0) mp_stillInfoList->Clear();
    void* p = nullptr;
    UInt32 s = 0;
    if (mp_stillInfoList->GetNum() == 0 || mp_stillInfoList->Get(0, &p, &s) != 0 || p == nullptr ||
        s < sizeof(StillInfoRecord)) {
        Error(525, p == nullptr ? "Err StillInfo Is None" : "Err StillInfo Is Null", ER_NO_STILL_INFO);
        stlw_trace(262, ER_NO_STILL_INFO, 0);
        return ER_NO_STILL_INFO;
    }
    StillInfoRecord r;
    std::memcpy(&r, p, sizeof r);
    const Int32 type = m_target.imageType;
    const StillArea* mainArea = nullptr;
    const StillArea* reservedArea = nullptr;
    if (type == TYPE_THUMBNAIL_FILE || type == TYPE_MAIN) {
        reservedArea = &r.mainJpegReservedArea;
        mainArea = &r.mainJpegArea;
        if (type == TYPE_THUMBNAIL_FILE && m_fileName[0] == '\0') {
            Error(523, "Err Invalid FileName(THM)", ER_NO_NAME);
            return ER_NO_NAME;
        }
    } else if (type == TYPE_VGA) {
        reservedArea = &r.vgaJpegReservedArea;
        mainArea = &r.vgaJpegArea;
    }
    bool ok = true;
    if (type != TYPE_NO_AREAS) {
        ok = CheckArea(r.exifInfoArea, "#####EXIF INFO ADR ERROR", 539) && ok;
        if (mainArea != nullptr) ok = CheckArea(*mainArea, "#####MAIN AREA ADR ERROR", 540) && ok;
        if (reservedArea != nullptr) ok = CheckArea(*reservedArea, "#####MAIN RSV AREA ADR ERROR", 541) && ok;
    }
    ok = CheckArea(r.thumbnailJpegArea, "#####THUMB AREA ADR ERROR", 542) && ok;
    uintptr_t usedTop = static_cast<uintptr_t>(static_cast<intptr_t>(r.usedArea.topAddress) + m_target.addrOffset);
    if (usedTop < m_target.stillBuffAddr || usedTop - m_target.stillBuffAddr >= m_target.stillBuffSize ||
        r.usedArea.size > m_target.stillBuffSize) {
        Error(543, "#####USED AREA ADR ERROR", static_cast<UInt32>(usedTop));
        ok = false;
    }
    // The Exif area's table of offsets (words 5 to 12) is read only from inside the buffer.
    if (ok && r.exifInfoArea.size >= 13 * 4 && Inside(r.exifInfoArea.topAddress, r.exifInfoArea.size)) {
        const UInt8* exif = reinterpret_cast<const UInt8*>(
            static_cast<uintptr_t>(static_cast<intptr_t>(r.exifInfoArea.topAddress) + m_target.addrOffset));
        UInt32 w[13];
        std::memcpy(w, exif, sizeof w);
        auto part = [&](UInt32 offset, UInt32 size) {
            return StillArea{r.exifInfoArea.topAddress + offset, size};
        };
        if ((mb_camInfo || type != TYPE_NO_AREAS) && w[6] != 0)
            ok = CheckArea(part(w[5], w[6]), "#####FIXED EXIF INFO ADR ERROR", 544) && ok;
        if (type != TYPE_NO_AREAS) {
            if (w[12] != 0) ok = CheckArea(part(w[11], w[12]), "#####PRIVATE MAKER NOTE ADR ERROR", 545) && ok;
            if (w[8] != 0) ok = CheckArea(part(w[7], w[8]), "#####PUBLIC MAKER NOTE ADR ERROR", 546) && ok;
            if (w[10] != 0) ok = CheckArea(part(w[9], w[10]), "#####PIM INFO ADR ERROR", 547) && ok;
        }
        params[0] = w[5];
        params[1] = w[6];
    }
    if (type != TYPE_NO_AREAS && r.screenNailJpegArea.size != 0 &&
        !CheckArea(r.screenNailJpegArea, "#####SCREEN NEIL INFO ADR ERROR", 551))
        ok = false;
    if (!ok) {
        stlw_trace(262, ER_AREA, 0);
        return ER_AREA;
    }
    if (mainArea == nullptr && type != TYPE_NO_AREAS) {
        Error(521, "Err Invalid ImageType", ER_NO_IMAGE_AREA);
        return ER_NO_IMAGE_AREA;
    }
    if (mainArea != nullptr) {
        params[8] = mainArea->topAddress;
        params[9] = mainArea->size;
        params[12] = reservedArea->topAddress;
        params[13] = reservedArea->size;
    }
    params[10] = r.thumbnailJpegArea.topAddress;
    params[11] = r.thumbnailJpegArea.size;
    params[14] = r.screenNailJpegArea.topAddress;
    params[15] = r.screenNailJpegArea.size;
    m_written.capture_id = r.captureId;

    // The used area is overwritten: two ranges when it wraps at the end of the buffer.
    BaseList written(2);
    uintptr_t end = m_target.stillBuffAddr + m_target.stillBuffSize;
    UInt32 first = usedTop + r.usedArea.size > end ? static_cast<UInt32>(end - usedTop) : r.usedArea.size;
    written.Add(reinterpret_cast<void*>(usedTop), first);
    if (first < r.usedArea.size) written.Add(reinterpret_cast<void*>(m_target.stillBuffAddr), r.usedArea.size - first);
    UInt32 rc = StreamCache::SetWrittenArea(&written);
    if (rc != 0) {
        rc = MapCode(rc, ER_CACHE_MARK);
        Error(528, "Err StreamCache::SetWrittenArea", rc);
    }
    if (rc == 0 && type == TYPE_NO_AREAS) {
        UInt32 d = m_target.p_dcf != nullptr ? m_target.p_dcf->WriteDirect(m_target.writeParam1, m_target.writeParam2) : 0;
        if (d != 0) {
            rc = MapCode(d, ER_DCF_WRITE);
            Error(527, "Err dcf_If::WriteDcfFile", rc);
        } else {
            m_written = WrittenStillInfo{};
        }
    } else if (rc == 0) {
        DriveMonitor* monitor = m_target.p_driveMonitor;
        if (monitor != nullptr && monitor->StartAccess() != 0) {
            rc = ER_START_ACCESS;
            Error(529, "Err DriveMonitor StartAccess", rc);
        } else {
            UInt32 d = m_target.p_dcf != nullptr
                           ? m_target.p_dcf->WriteDcfFile(m_fileName, params, type == TYPE_THUMBNAIL_FILE,
                                                          m_target.writeFlag, m_target.writeParam1,
                                                          m_target.writeParam2, m_target.byte, m_target.word)
                           : 0;
            if (d != 0) {
                rc = MapCode(d, ER_DCF_WRITE);
                Error(527, "Err dcf_If::WriteDcfFile", rc);
            }
            if (monitor != nullptr && monitor->StopAccess() != 0) {
                Error(530, "Err DriveMonitor StopAccess", ER_STOP_ACCESS);
                if (rc == 0) rc = ER_STOP_ACCESS;
            }
        }
    }
    mp_stillInfoList->Clear();
    mp_inputPlug->SetReadNum(1);
    mb_camInfo = false;
    stlw_trace(262, rc, 0);
    return rc;
}

// ---- console ----------------------------------------------------------------------------------

StillWriterFilter* StillWriterMcmd::mp_stillWriter = nullptr;
bool StillWriterMcmd::m_DispFlg = false;
bool StillWriterMcmd::m_ErrFlg = true;
MonFltTbl StillWriterMcmd::m_fltTbl[3] = {
    {"Disp", &StillWriterMcmd::m_DispFlg}, {"Err", &StillWriterMcmd::m_ErrFlg}, {nullptr, nullptr}};
const MonCmdTbl StillWriterMcmd::m_cmdSubTbl[4] = {{"DISPINFO", &StillWriterMcmd::DispInfo, "StillWriter Infomation"},
                                                   {"SETCMD", &StillWriterMcmd::SetCmd, "StillWriter SetCmd"},
                                                   {"SETCAM", &StillWriterMcmd::SetCam, "StillWriter SetCamInfo"},
                                                   {nullptr, nullptr, nullptr}};

void StillWriterMcmd::Init() {
    MonLib::AddCmd("STLW", &StillWriterMcmd::MonStillWriter, "STLW: ");
    MonLib::AddFilterGroup("STLW", m_fltTbl);
}

int StillWriterMcmd::MonStillWriter(long argc, char** argv) {
    MonLib::PutStr("STLW ");
    return MonLib::ExecSubCmd(m_cmdSubTbl, argc - 1, argv + 1);
}

int StillWriterMcmd::DispInfo(long, char**) { return 1; }
int StillWriterMcmd::SetCam(long, char**) { return 1; }

int StillWriterMcmd::SetCmd(long argc, char** argv) {
    bool ready = argc >= 2 && argv[1][0] == '0' && argv[1][1] == '\0';
    bool stop = argc >= 2 && argv[1][0] == '1' && argv[1][1] == '\0';
    if (!ready && !stop) {
        MonLib::PutStr("[MCMD] SetCmd ParamErr : SetCmd <cmd = 0:Ready / 1:Stop>");
        MonLib::PutCrLf();
        return 0;
    }
    if (mp_stillWriter == nullptr) {
        MonLib::PutStr("[MCMD] SetCmd Not Create Instance!!!!");
        MonLib::PutCrLf();
        return 0;
    }
    UInt32 rc = mp_stillWriter->Control(ready ? StillWriterFilter::CMD_READY : StillWriterFilter::CMD_STOP);
    if (rc == 0) {
        MonLib::PutStr("[MCMD] SetCmd OK");
    } else {
        MonLib::PutStr("[MCMD] SetCmd ERR ");
        MonLib::PutHex(8, rc);
    }
    MonLib::PutCrLf();
    return 1;
}
