// The movie playback's state machine: event intake, dispatch by state, the refusal of an
// event a state does not take, the reserved callbacks and their delivery, the parameter
// operations, and the standby states INIT and IDLE.
#include <cstring>

#include "mpr/codec/movie_decoder_if.h"
#include "mpr/player/play_movie_cam.h"
#include "mpr/player/play_movie_cam_log.h"
#include "mpr/player/player.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_log.h"

namespace play_movie_cam_state {

constexpr const char* kCamHead = "[PlayMovieCam] : ";
constexpr UInt32 kLogIllegal = 0x1080;
constexpr UInt32 kLogCallbackId = 0x1540;
constexpr UInt32 kLogCallbackResult = 0x4540;
constexpr UInt32 kLogPbStartAnswer = 0x1442;
constexpr UInt32 kLogResumeAnswer = 0x1512;

void CamErrValue(const char* text, UInt32 value, const char* tail) {
    play_movie_log::Err(text);
    MonLib::PutDec(value, PlayerMcmd::ErrMsgFlag);
    MonLib::PutStr(tail, PlayerMcmd::ErrMsgFlag);
}

struct CodeMap {
    UInt32 code;
    UInt32 event;
};
constexpr CodeMap kReader[] = {
    {0x1001, PlayMovieCam::CB_MovieReaderReady},   {0x1002, PlayMovieCam::CB_MovieReaderCancel},
    {0x1003, PlayMovieCam::CB_MovieReaderRun},     {0x1004, PlayMovieCam::CB_MovieReaderStop},
    {0x1005, PlayMovieCam::CB_MovieReaderPause},   {0x1006, PlayMovieCam::CB_MovieReaderPause_Release},
    {0x1007, PlayMovieCam::CB_MovieReaderClear},   {0x1009, PlayMovieCam::CB_MovieReaderGetEditDivideInfo},
    {0x2001, PlayMovieCam::IND_MovieReaderError},  {0x2002, PlayMovieCam::IND_MovieReaderReadEnd},
    {0x2003, PlayMovieCam::IND_MovieReaderPerformance},
};
constexpr CodeMap kDemux[] = {
    {4, PlayMovieCam::CB_DemuxRun},    {5, PlayMovieCam::CB_DemuxStop},
    {6, PlayMovieCam::CB_DemuxEnd},    {7, PlayMovieCam::IND_DemuxError},
    {8, PlayMovieCam::IND_DemuxInternalError}, {9, PlayMovieCam::IND_DemuxScramble},
};
constexpr CodeMap kDecoder[] = {
    {3, PlayMovieCam::CB_MovieDecoderEnter},          {4, PlayMovieCam::CB_MovieDecoderRun},
    {5, PlayMovieCam::CB_MovieDecoderChangeSpeed},    {6, PlayMovieCam::CB_MovieDecoderNextFrame},
    {8, PlayMovieCam::CB_MovieDecoderEffectOpen},     {9, PlayMovieCam::CB_MovieDecoderEffectClose},
    {10, PlayMovieCam::CB_MovieDecoderEffectBreak},   {11, PlayMovieCam::CB_MovieDecoderEffectRestart},
    {12, PlayMovieCam::CB_MovieDecoderStop},          {13, PlayMovieCam::CB_MovieDecoderExit},
    {14, PlayMovieCam::IND_DecoderDisplayed},         {15, PlayMovieCam::IND_DecoderStreamEnd},
    {16, PlayMovieCam::IND_DecoderError},             {18, PlayMovieCam::IND_DecoderUnhandled},
    {19, PlayMovieCam::IND_DecoderRunReady},
};
constexpr CodeMap kEtc[] = {
    {0, PlayMovieCam::IND_EtcChangeHMS},       {1, PlayMovieCam::IND_EtcChangeVideoInfo},
    {2, PlayMovieCam::IND_EtcChangeAudioInfo}, {3, PlayMovieCam::IND_EtcChangeEntryId},
    {4, PlayMovieCam::IND_EtcChangeContent},   {5, PlayMovieCam::IND_EtcChangeARIData},
    {6, PlayMovieCam::CB_EtcFlush},            {7, PlayMovieCam::IND_EtcxvYCCDataUpdate},
    {8, PlayMovieCam::IND_EtcGPSDataUpdate},
};

template <size_t N>
bool FindEvent(const CodeMap (&table)[N], UInt32 code, UInt32* event) {
    for (const CodeMap& row : table) {
        if (row.code == code) {
            *event = row.event;
            return true;
        }
    }
    return false;
}

struct EventName {
    UInt32 id;
    const char* text;
};
// The illegal-sequence report's texts; ids missing here print "<unknown>".
constexpr EventName kEventText[] = {
    {PlayMovieCam::CMD_EnterPbStandby, "<Command> EnterPbStandby"},
    {PlayMovieCam::CMD_ExitPbStandby, "<Command> ExitPbStandby"},
    {PlayMovieCam::CMD_PbStart, "<Command> PbStart"},
    {PlayMovieCam::CMD_PbStop, "<Command> PbStop"},
    {PlayMovieCam::CMD_ChangePbSpeed, "<Command> ChangePbSpeed"},
    {PlayMovieCam::CMD_ResumePbStart, "<Command> ResumePbStart"},
    {PlayMovieCam::CMD_ChangePbPosition, "<Command> ChangePbPosition"},
    {PlayMovieCam::CMD_GetEditDivideInfo, "<Command> GetEditDivideInfo"},
    {PlayMovieCam::CMD_CancelPbStart, "<Command> CancelPbStart"},
    {PlayMovieCam::CMD_CancelChangePbSpeed, "<Command> CancelChangePbSpeed"},
    {PlayMovieCam::CMD_CancelResumePbStart, "<Command> CancelResumePbStart"},
    {PlayMovieCam::CMD_CancelChangePbPosition, "<Command> CancelChangePbPosition"},
    {PlayMovieCam::CB_MovieReaderReady, "<Callback><M-Reader> Ready"},
    {PlayMovieCam::CB_MovieReaderCancel, "<Callback><M-Reader> Cancel"},
    {PlayMovieCam::CB_MovieReaderRun, "<Callback><M-Reader> Run"},
    {PlayMovieCam::CB_MovieReaderStop, "<Callback><M-Reader> Stop"},
    {PlayMovieCam::CB_MovieReaderPause, "<Callback><M-Reader> Pause"},
    {PlayMovieCam::CB_MovieReaderPause_Release, "<Callback><M-Reader> PauseRelease"},
    {PlayMovieCam::CB_MovieReaderClear, "<Callback><M-Reader> Clear"},
    {PlayMovieCam::IND_MovieReaderError, "<Event><M-Reader> Error"},
    {PlayMovieCam::IND_MovieReaderReadEnd, "<Event><M-Reader> ReadEnd"},
    {PlayMovieCam::IND_MovieReaderPerformance, "<Event><M-Reader> Performance"},
    {PlayMovieCam::CB_DemuxRun, "<Callback><Demux> Run"},
    {PlayMovieCam::CB_DemuxStop, "<Callback><Demux> Stop"},
    {PlayMovieCam::CB_DemuxEnd, "<Callback><Demux> DemuxEnd"},
    {PlayMovieCam::IND_DemuxError, "<Event><Demux> Error"},
    {PlayMovieCam::IND_DemuxInternalError, "<Event><Demux> InternalError"},
    {PlayMovieCam::IND_DemuxScramble, "<Event><Demux> Scramble"},
    {PlayMovieCam::CB_MovieDecoderEnter, "<Callback><M-Decoder> Enter"},
    {PlayMovieCam::CB_MovieDecoderRun, "<Callback><M-Decoder> Run"},
    {PlayMovieCam::CB_MovieDecoderChangeSpeed, "<Callback><M-Decoder> ChangeSpeed"},
    {PlayMovieCam::CB_MovieDecoderNextFrame, "<Callback><M-Decoder> NextFrame"},
    {PlayMovieCam::CB_MovieDecoderFreeze, "<Callback><M-Decoder> Freeze"},
    {PlayMovieCam::CB_MovieDecoderStop, "<Callback><M-Decoder> Stop"},
    {PlayMovieCam::CB_MovieDecoderExit, "<Callback><M-Decoder> Exit"},
    {PlayMovieCam::IND_DecoderDisplayed, "<Event><M-Decoder> Displayed"},
    {PlayMovieCam::IND_DecoderStreamEnd, "<Event><M-Decoder> StreamEnd"},
    {PlayMovieCam::IND_EtcChangeHMS, "<Event><MoviePlayEtc> ChangeHMS"},
    {PlayMovieCam::IND_EtcChangeVideoInfo, "<Event><MoviePlayEtc> ChangeVideoInfo"},
    {PlayMovieCam::IND_EtcChangeAudioInfo, "<Event><MoviePlayEtc> ChangeAudioInfo"},
    {PlayMovieCam::IND_EtcChangeEntryId, "<Event><MoviePlayEtc> ChangeEntryId"},
    {PlayMovieCam::IND_EtcChangeContent, "<Event><MoviePlayEtc> ChangeContent"},
    {PlayMovieCam::IND_EtcChangeARIData, "<Event><MoviePlayEtc> ChangeARIData"},
    {PlayMovieCam::CB_EtcFlush, "<Event><MoviePlayEtc> ChangeEtcFlush"},
    {PlayMovieCam::IND_EtcxvYCCDataUpdate, "<Event><MoviePlayEtc> xvYCC-DataUpdate"},
    {PlayMovieCam::IND_EtcGPSDataUpdate, "<Event><MoviePlayEtc> GPSDataUpdate"},
};

constexpr const char* kCallbackName[] = {
    "EnterPbStandby", "ExitPbStandby", "PbStart", "ResumePbStart", "PbStop", "ChangePbSpeed",
    ".unknown", "InternalPbStop", "MovieDisplayed", "MoviePbTime", "ChangeEntryID",
    "ChangeStreamAttribute", "MovieAriDataSet", "xvYccDataUpdate", "GpsDataUpdate", "ChangePbPosition",
};

// The callback a refused command is answered with (the edit-divide query's answer is apart).
struct CommandAnswer {
    UInt32 command;
    UInt32 callback;
};
constexpr CommandAnswer kRefusedCommands[] = {
    {PlayMovieCam::CMD_EnterPbStandby, PlayMovieCam::CBID_EnterPbStandby},
    {PlayMovieCam::CMD_ExitPbStandby, PlayMovieCam::CBID_ExitPbStandby},
    {PlayMovieCam::CMD_PbStart, PlayMovieCam::CBID_PbStart},
    {PlayMovieCam::CMD_PbStop, PlayMovieCam::CBID_PbStop},
    {PlayMovieCam::CMD_ChangePbSpeed, PlayMovieCam::CBID_ChangePbSpeed},
    {PlayMovieCam::CMD_ResumePbStart, PlayMovieCam::CBID_ResumePbStart},
    {PlayMovieCam::CMD_ChangePbPosition, PlayMovieCam::CBID_ChangePbPosition},
};

// The callback that answers a command, by m_cmdId 1-8.
constexpr UInt32 kCmdCallback[] = {0, 1, 2, 3, 4, 5, 6, 15};

Int64 MsToTicks(Int32 milliseconds) { return milliseconds == -1 ? -1 : static_cast<Int64>(milliseconds) * 90; }

}  // namespace play_movie_cam_state

namespace play_movie_log {

void Dbg(const char* text) {
    MonLib::PutStr(play_movie_cam_state::kCamHead, PlayerMcmd::DbgMsgFlag);
    MonLib::PutStr(text, PlayerMcmd::DbgMsgFlag);
}

void Err(const char* text) {
    MonLib::PutStr(play_movie_cam_state::kCamHead, PlayerMcmd::ErrMsgFlag);
    MonLib::PutStr(text, PlayerMcmd::ErrMsgFlag);
}

void ErrHex(const char* text, UInt32 code, const char* end) {
    Err(text);
    MonLib::PutHex(8, code, PlayerMcmd::ErrMsgFlag);
    MonLib::PutStr(end, PlayerMcmd::ErrMsgFlag);
}

void Ng(const char* what, const char* first, UInt32 a, const char* second, UInt32 b) {
    const bool on = PlayerMcmd::ErrMsgFlag;
    Err("check NG ( ");
    MonLib::PutStr(what, on);
    MonLib::PutStr(" ) : ", on);
    MonLib::PutStr(first, on);
    MonLib::PutStr("[0x", on);
    MonLib::PutHex(8, a, on);
    MonLib::PutStr("] : ", on);
    MonLib::PutStr(second, on);
    MonLib::PutStr("[0x", on);
    MonLib::PutHex(8, b, on);
    MonLib::PutStr("]\r\n", on);
}

void Check(const char* what, UInt32 eventId, UInt32 errCode, const char* second) {
    if (errCode != 0) {
        Ng(what, "m_eventId", eventId, second, errCode);
        return;
    }
    const bool on = PlayerMcmd::DbgMsgFlag;
    Dbg("check OK ( ");
    MonLib::PutStr(what, on);
    MonLib::PutStr(" )\r\n", on);
}

void Frame(const char* const* lines, size_t count) {
    const bool on = PlayerMcmd::ErrMsgFlag;
    for (size_t i = 0; i < count; ++i) MonLib::PutStr(lines[i], on);
}

}  // namespace play_movie_log

using namespace play_movie_cam_state;
namespace pml = play_movie_log;

// ---- intake and dispatch --------------------------------------------------------------------

UInt32 PlayMovieCam::ConvertCallback(UInt32 callbackId, UInt32 parameter, void* data, UInt32 size,
                                     UInt32* eventId, UInt32* errCode) {
    UInt32 word = 0;
    if (data != nullptr && size >= sizeof(word)) std::memcpy(&word, data, sizeof(word));
    m_eventDataSize = data != nullptr ? size : 0;
    UInt32 event = EVENT_ILLEGAL;
    bool known = true;
    switch (callbackId) {
    case kSrcReader:
        known = FindEvent(kReader, parameter, &event);
        break;
    case kSrcDemux:
        known = FindEvent(kDemux, parameter, &event);
        break;
    case kSrcDecoder:
        known = FindEvent(kDecoder, parameter, &event);
        break;
    case kSrcEtc:
        known = FindEvent(kEtc, parameter, &event);
        break;
    default:
        event = EVENT_ILLEGAL;
        word = PlayErr::kIllegalState;
        break;
    }
    if (!known) event = EVENT_ILLEGAL;
    if (eventId != nullptr) *eventId = event;
    if (errCode != nullptr) *errCode = word;
    return 0;
}

void PlayMovieCam::Trace(UInt32 sub, UInt32 value) {
    log::Put(kLogKind, kLogMain, sub, value & 0xFFFF, value >> 16, 2);
}

// The received command or filter report: its record, or for a filter's completion the
// first two of its three (event, error word) and the id of the third, written once the
// handler is done; 0 when none follows.
UInt32 PlayMovieCam::TraceEventIn() {
    const UInt32 event = m_eventId;
    switch (event) {
    case CMD_EnterPbStandby: log::Put(kLogKind, kLogMain, 0x1421, 0, 0, 0); return 0;
    case CMD_ExitPbStandby: log::Put(kLogKind, kLogMain, 0x1431, 0, 0, 0); return 0;
    case CMD_PbStart: log::Put(kLogKind, kLogMain, 0x1441, 0, 0, 0); return 0;
    case CMD_ResumePbStart: log::Put(kLogKind, kLogMain, 0x1511, 0, 0, 0); return 0;
    case CMD_PbStop: log::Put(kLogKind, kLogMain, 0x1461, 0, 0, 0); return 0;
    case CMD_ChangePbSpeed:
        if (m_state == STATE_PLAY_RUNNING) Trace(0x1471, m_requestPbSpeed);
        else log::Put(kLogKind, kLogMain, 0x1471, 0, 0, 0);
        return 0;
    case CMD_ChangePbPosition: log::Put(kLogKind, kLogMain, 0x1A01, 0, 0, 0); return 0;
    case IND_MovieReaderReadEnd: log::Put(kLogKind, kLogMain, 0x15B5, 0, 0, 0); return 0;
    case IND_DecoderDisplayed: log::Put(kLogKind, kLogMain, 0x16D5, 0, 0, 0); return 0;
    case IND_DecoderStreamEnd: log::Put(kLogKind, kLogMain, 0x1715, 0, 0, 0); return 0;
    case IND_MovieReaderError: Trace(0x1885, m_errCode); return 0;
    case IND_DemuxError: Trace(0x18A5, m_errCode); return 0;
    case IND_DecoderError: Trace(0x18B5, m_errCode); return 0;
    case IND_DemuxScramble: Trace(0x1915, m_errCode); return 0;
    case CB_EtcFlush:
        Trace(0x18F1, event);
        Trace(0x48F0, m_errCode);
        return 0;
    default: break;
    }
    UInt32 first = 0, second = 0, done = 0;
    if (event >= CB_MovieReaderReady && event <= CB_MovieReaderGetEditDivideInfo) {
        first = 0x1571, second = 0x4570, done = 0x1572;
    } else if (event == CB_DemuxRun || event == CB_DemuxStop || event == CB_DemuxEnd) {
        first = 0x1581, second = 0x4580, done = 0x1582;
    } else if (event >= CB_MovieDecoderRun && event <= CB_MovieDecoderEffectRestart) {
        first = 0x1591, second = 0x4590, done = 0x1592;
    } else {
        return 0;
    }
    Trace(first, event);
    Trace(second, m_errCode);
    return done;
}

void PlayMovieCam::ProcessEvent(void*) {
    const UInt32 done = TraceEventIn();
    switch (m_state) {
    case STATE_INIT:
        m_processResult = ProcInInit();
        break;
    case STATE_IDLE:
        m_processResult = ProcInIdle();
        break;
    case STATE_START:
        m_processResult = ProcInStart();
        break;
    case STATE_PLAY_RUNNING:
        m_processResult = ProcInPlayRunning();
        break;
    case STATE_STOP:
        m_processResult = ProcInStop();
        break;
    case STATE_INTERNAL_STOP:
        m_processResult = ProcInInternalStop();
        break;
    case STATE_CHANGE_PB_SPEED:
        m_processResult = ProcInChangePbSpeed();
        break;
    case STATE_RESTART:
        m_processResult = ProcInRestart();
        break;
    default:
        m_processResult = 0;
        break;
    }
    if (done != 0) log::Put(kLogKind, kLogMain, done, 0, 0, 0);
    DeliverReservedCallbacks();
}

void PlayMovieCam::DeliverReservedCallbacks() {
    PlayMediaCallbackEntry* entry = nullptr;
    while (GetSendCallbackEntry(&entry) != 0) {
        const bool printed = entry->Id == CBID_MoviePbTime        ? mb_hmsLog
                             : entry->Id == CBID_MovieAriDataSet  ? mb_ariDataLog
                             : entry->Id == CBID_xvYccDataUpdate  ? mb_xvYccDataLog
                                                                  : true;
        if (printed) {
            const bool on = PlayerMcmd::DbgMsgFlag;
            MonLib::PutStr(kCamHead, on);
            MonLib::PutStr("MPR IF <<< callback : ", on);
            MonLib::PutDec(entry->Id, on);
            MonLib::PutStr(":", on);
            MonLib::PutStr(CallbackName(entry->Id), on);
            MonLib::PutStr(" : err=[0x", on);
            MonLib::PutHex(8, entry->result, on);
            MonLib::PutStr("] : size[", on);
            MonLib::PutDec(entry->Size, on);
            MonLib::PutStr("]\r\n", on);
        }
        log::Put(kLogKind, kLogMain, kLogCallbackId, entry->Id & 0xFFFF, entry->Id >> 16, 2);
        log::Put(kLogKind, kLogMain, kLogCallbackResult, entry->result & 0xFFFF, entry->result >> 16, 2);
        TraceAnswer(entry->Id, entry->result);
        NotifySequenceCallback(entry->Id, entry->data, entry->Size, entry->result);
        PutFreeCallbackEntry(entry);
    }
    ClearCallbackPending();
}

// A command's answer on its way up. The start's failures were written when reserved.
void PlayMovieCam::TraceAnswer(UInt32 callbackId, UInt32 result) {
    UInt32 sub = 0;
    switch (callbackId) {
    case CBID_EnterPbStandby: sub = 0x1422; break;
    case CBID_ExitPbStandby: sub = 0x1432; break;
    case CBID_PbStart: sub = result == 0 ? kLogPbStartAnswer : 0; break;
    case CBID_ResumePbStart: sub = result == 0 ? kLogResumeAnswer : 0; break;
    case CBID_PbStop: sub = 0x1462; break;
    case CBID_ChangePbSpeed: sub = 0x1472; break;
    case CBID_ChangePbPosition: sub = 0x1A02; break;
    default: return;
    }
    if (sub != 0) Trace(sub, result);
}

// ---- the state tables --------------------------------------------------------------------------

UInt32 PlayMovieCam::RunStateTable(const StateTable& table) {
    for (std::span<const EventRow> rows : {table.rows, table.commands, table.shared}) {
        for (const EventRow& row : rows) {
            if (row.event != m_eventId) continue;
            if (row.run == nullptr) {
                IllegalSequence(m_eventId);
                return table.refused;
            }
            const UInt32 result = (this->*row.run)();
            if (table.taken != nullptr) (this->*table.taken)();
            return result;
        }
    }
    if (table.sideEvents && ProcSideEvent()) {
        if (table.taken != nullptr) (this->*table.taken)();
        return 0;
    }
    IllegalSequence(m_eventId);
    return table.refused;
}

UInt32 PlayMovieCam::RunRowsOr(std::span<const EventRow> rows, EventHandler otherwise) {
    for (const EventRow& row : rows)
        if (row.event == m_eventId && row.run != nullptr) return (this->*row.run)();
    return (this->*otherwise)();
}

const PlayMovieCam::EventRow PlayMovieCam::kStreamReportRows[2] = {
    {IND_MovieReaderReadEnd, &PlayMovieCam::NoteReadEnd},
    {IND_MovieReaderError, &PlayMovieCam::TakeReadError},
};

const PlayMovieCam::EventRow PlayMovieCam::kReportsTakenAtOnceRows[4] = {
    {IND_MovieReaderReadEnd, &PlayMovieCam::NoteReadEnd},
    {IND_MovieReaderError, &PlayMovieCam::TakeReadError},
    {IND_DemuxError, &PlayMovieCam::TakeDemuxReportAtOnce},
    {IND_DemuxScramble, &PlayMovieCam::TakeDemuxReportAtOnce},
};

const PlayMovieCam::EventRow PlayMovieCam::kReportsTakenLaterRows[5] = {
    {IND_MovieReaderReadEnd, &PlayMovieCam::NoteReadEnd},
    {IND_MovieReaderError, &PlayMovieCam::TakeReadError},
    {IND_DecoderError, &PlayMovieCam::TakeLateDecoderError},
    {IND_DemuxError, &PlayMovieCam::TakeDemuxReportLater},
    {IND_DemuxScramble, &PlayMovieCam::TakeDemuxReportLater},
};

UInt32 PlayMovieCam::NoteReadEnd() {
    pml::Dbg("!!! READ END !!!\r\n");
    return 0;
}

UInt32 PlayMovieCam::IgnoreEvent() { return 0; }

UInt32 PlayMovieCam::TakeReadError() {
    RecordReadError();
    return 0;
}

void PlayMovieCam::TakeDemuxReport(bool logged, bool immediate) {
    const bool error = m_eventId == IND_DemuxError;
    if (logged) pml::Err(error ? "!!! DEMUX ERROR !!!\r\n" : "!!! DEMUX SCRAMBLE !!!\r\n");
    SetErrInfo(error ? kDemuxError : kDemuxScramble, m_errCode, immediate);
}

// ---- refusals and reserved callbacks ----------------------------------------------------------

const char* PlayMovieCam::EventText(UInt32 eventId) {
    for (const EventName& row : kEventText) {
        if (row.id == eventId) return row.text;
    }
    return "<unknown>";
}

const char* PlayMovieCam::CallbackName(UInt32 callbackId) {
    return callbackId < sizeof(kCallbackName) / sizeof(kCallbackName[0]) ? kCallbackName[callbackId] : ".unknown";
}

void PlayMovieCam::IllegalSequence(UInt32 eventId) {
    const bool on = PlayerMcmd::ErrMsgFlag;
    pml::Err("Illegal Sequence ( or cannot correspond) \r\n");
    MonLib::PutStr("            : State[", on);
    MonLib::PutDec(m_state, on);
    MonLib::PutStr("] : Sub[", on);
    MonLib::PutDec(m_stateSub, on);
    MonLib::PutStr("]\r\n            : EventCode[0x", on);
    MonLib::PutHex(8, eventId, on);
    MonLib::PutStr("]\r\n", on);
    log::Put(kLogKind, kLogMain, kLogIllegal, eventId & 0xFFFF, eventId >> 16, 2);
    if (eventId == CMD_GetEditDivideInfo) {
        const UInt8 info[8] = {0x10, 0x00, 0x00, 0x1C, 0, 0, 0, 0};  // {0x1C000010, four zero bytes}
        SendMessage(CBID_GetEditDivideInfo, info, sizeof(info), PlayErr::kNotReady);
    } else {
        for (const CommandAnswer& row : kRefusedCommands)
            if (row.command == eventId) ReserveCallback(row.callback, PlayErr::kNotReady, PlayErr::kNotReady);
    }
    MonLib::PutStr("            : ", on);
    MonLib::PutStr(EventText(eventId), on);
    MonLib::PutStr("\r\n", on);
}

void PlayMovieCam::ReserveCallback(UInt32 callbackId, UInt32 value, UInt32 result) {
    SendMessage(callbackId, &value, sizeof(value), result);
}

void PlayMovieCam::ReserveSendErrCallback(UInt32 cmdId, UInt32 code) {
    if (cmdId < kCmdEnterPbStandby || cmdId > kCmdChangePbPosition) {
        CamErrValue("ReserveSendErrCallback() : cmdId is Illegal Value[", cmdId, "]\r\n");
        return;
    }
    if (cmdId == kCmdPbStart) log::Put(kLogKind, kLogMain, kLogPbStartAnswer, code & 0xFFFF, code >> 16, 2);
    if (cmdId == kCmdResumePbStart) log::Put(kLogKind, kLogMain, kLogResumeAnswer, code & 0xFFFF, code >> 16, 2);
    if (cmdId == kCmdGetEditDivideInfo) {
        UInt8 info[8] = {};
        std::memcpy(info, &code, sizeof(code));
        SendMessage(CBID_GetEditDivideInfo, info, sizeof(info), code);
        return;
    }
    ReserveCallback(kCmdCallback[cmdId - 1], code, code);
}

void PlayMovieCam::ReserveSendErrEvent(UInt32 eventId, UInt32 code) {
    if (eventId != CBID_InternalPbStop) {
        CamErrValue("ReserveSendErrEvent() : eventId is Illegal Value[", eventId, "]\r\n");
        return;
    }
    ReserveCallback(CBID_InternalPbStop, code, code);
}

bool PlayMovieCam::IsBackwardPlay() const { return PlayMovieFtCtrl::IsBackwardSpeed(m_nowPbSpeed); }

void PlayMovieCam::ChangeSubState(UInt32 state, UInt32 stateSub, const char* function) {
    if (m_state != state) {
        const bool on = PlayerMcmd::ErrMsgFlag;
        MonLib::PutStr("******************************************************\r\n", on);
        MonLib::PutStr("******               ERROR                      ******\r\n", on);
        MonLib::PutStr("****** ", on);
        MonLib::PutStr(function, on);
        MonLib::PutStr("() : m_state is not [", on);
        MonLib::PutDec(state, on);
        MonLib::PutStr("]\r\n", on);
        MonLib::PutStr("******************************************************\r\n", on);
    }
    changeState(state, stateSub);
}

// ---- names ------------------------------------------------------------------------------------

void PlayMovieCam::PrintEventName(UInt32 eventId) {
    const char* text = EventText(eventId);
    if (std::strcmp(text, "<unknown>") == 0) text = "unknown";
    MonLib::PutStr(text);
    MonLib::PutCrLf();
}

void PlayMovieCam::PrintCmdName(UInt32 cmdId) {
    switch (cmdId) {
    case kCmdEnterPbStandby: MonLib::PutStr("EnterPbStandby"); break;
    case kCmdExitPbStandby: MonLib::PutStr("ExitPbStandby"); break;
    case kCmdPbStart: MonLib::PutStr("PbStart"); break;
    case kCmdPbStop: MonLib::PutStr("PbStop"); break;
    case kCmdChangePbSpeed: MonLib::PutStr("ChangePbSpeed"); break;
    case kCmdChangePbPosition: MonLib::PutStr("ChangePbPosition"); break;
    default: MonLib::PutStr("unknown"); break;
    }
    MonLib::PutCrLf();
}

// ---- parameters ---------------------------------------------------------------------------------

void PlayMovieCam::SetEnterPbStandbyParam(const UInt8 enter[3], bool effectPlay) {
    SetEnterParameters(enter);
    mb_effectPlay = effectPlay;
}

void PlayMovieCam::SetPbStartParam(const EntryId& entryId, UInt32 speed, Int32 startMs, Int32 regionId,
                                   bool continuous, bool stopWhenTopContIsNoExist, bool playOutValid,
                                   const EntryId& playOutEntryId) {
    m_requestEntryId = entryId;
    m_requestPbSpeed = speed;
    m_requestStartTime90k = MsToTicks(startMs);
    m_requestRegionId = regionId;
    m_requestContinuousFlag = continuous;
    mb_requestStopWhenTopContIsNoExist = stopWhenTopContIsNoExist;
    mb_requestPlayOutValid = playOutValid;
    m_requestPlayOutEntryId = playOutEntryId;
    m_requestAccessPath[0] = '\0';
}

void PlayMovieCam::SetResumePbStartParam(const UInt32 resumeInfo[12], UInt32 speed, Int32 regionId, bool continuous,
                                         bool addOffset, bool stopWhenTopContIsNoExist) {
    std::memcpy(m_resumeInfo, resumeInfo, sizeof(m_resumeInfo));
    m_requestPbSpeed = speed;
    m_requestRegionId = regionId;
    m_requestContinuousFlag = continuous;
    RequestAddOffsetFlag = addOffset;
    mb_requestStopWhenTopContIsNoExist = stopWhenTopContIsNoExist;
    m_requestStartTime90k = 0;
    mb_requestPlayOutValid = false;
    m_requestPlayOutEntryId = EntryId{};
}

void PlayMovieCam::SetChangePbPositionParam(const char* accessPath, UInt32 speed, Int32 startMs) {
    pml::Dbg("SetChangePbPositionParam( accessPath )\r\n");
    std::memset(m_requestAccessPath, 0, sizeof(m_requestAccessPath));
    if (accessPath != nullptr) std::strncpy(m_requestAccessPath, accessPath, 31);
    m_requestEntryId = EntryId{};
    m_requestPbSpeed = speed;
    m_requestStartTime90k = MsToTicks(startMs);
    m_requestRegionId = -1;
    mb_requestStopWhenTopContIsNoExist = true;
    m_requestContinuousFlag = false;
}

void PlayMovieCam::SetChangePbPositionParam(const EntryId& entryId, UInt32 speed, UInt32 startMs) {
    pml::Dbg("SetChangePbPositionParam( entryId )\r\n");
    m_requestEntryId = entryId;
    m_requestPbSpeed = speed;
    m_requestStartTime90k = startMs > 3600000000U ? -1 : static_cast<Int64>(startMs) * 90;
    m_requestRegionId = -1;
    mb_requestStopWhenTopContIsNoExist = true;
    m_requestContinuousFlag = false;
    m_requestAccessPath[0] = '\0';
}

void PlayMovieCam::SetChangePbSpeedParam(UInt32 speed) { m_requestPbSpeed = speed; }

void PlayMovieCam::SetLogFlags(bool hms, bool ariData, bool xvYccData) {
    mb_hmsLog = hms;
    mb_ariDataLog = ariData;
    mb_xvYccDataLog = xvYccData;
}

// ---- INIT -------------------------------------------------------------------------------------

UInt32 PlayMovieCam::ProcInInit() {
    static constexpr EventRow kRows[] = {
        {CMD_EnterPbStandby, &PlayMovieCam::ProcInInitCmdEnterPbStandby},
        {CB_MovieDecoderEnter, &PlayMovieCam::ProcInInitCbMovieDecoderEnter},
        {CB_MovieDecoderEffectOpen, &PlayMovieCam::ProcInInitCbMovieDecoderEffectOpen},
    };
    return RunStateTable({kRows, {}, false, PlayErr::kNotReady});
}
UInt32 PlayMovieCam::ProcInInitCmdEnterPbStandby() {
    pml::Dbg("ProcInInitCmdEnterPbStandby()\r\n");
    m_cmdId = kCmdEnterPbStandby;
    if (!m_setMemoryFlag) {
        pml::Err("!!! ERROR !!!   Not set memory information yet.\r\n");
        ReserveCallback(CBID_EnterPbStandby, PlayErr::kNotReady, PlayErr::kNotReady);
        m_cmdId = kCmdNone;
        return PlayErr::kNotReady;
    }
    UInt32 result = m_ftCtrl.CreateMovieDecoder();
    if (result == 0 && m_ftCtrl.GetMovieDecoder() == nullptr) result = PlayErr::kNotReady;
    if (result != 0) {
        ReserveCallback(CBID_EnterPbStandby, PlayErr::kNotReady, PlayErr::kNotReady);
        m_cmdId = kCmdNone;
        return result;
    }
    m_ftCtrl.SetDecoderEnterParam();
    pml::Dbg("Player >>> MovieDecoder : CMD_ENTER\r\n");
    const UInt32 refused = m_ftCtrl.MovieDecoderControl(MovieDecoderIf::CMD_ENTER);
    if (refused != 0) {
        // The codec refused the open: no ENTER answer need follow, so the enter is answered
        // here (an answer that still comes finds no enter under way).
        pml::Ng("CMD_ENTER to Movie Decoder", "cmdId", m_cmdId, "ret", refused);
        const UInt32 e = ConvertErrorCode(refused);
        ReserveCallback(CBID_EnterPbStandby, e, e);
        m_cmdId = kCmdNone;
        return e;
    }
    return 0;
}

UInt32 PlayMovieCam::ProcInInitCbMovieDecoderEnter() {
    if (m_cmdId != kCmdEnterPbStandby) {
        // The answer of an enter already answered at its refusal.
        pml::Ng("ENTER from Movie Decoder without an enter", "cmdId", m_cmdId, "ret", m_errCode);
        m_eventId = 0;
        return 0;
    }
    const UInt32 e = ConvertErrorCode(m_errCode);
    if (e != 0) {
        pml::Ng("ENTER from Movie Decoder", "cmdId", m_eventId, "ret", m_errCode);
        ReserveCallback(CBID_EnterPbStandby, e, e);
        m_eventId = 0;
        m_cmdId = kCmdNone;
        return e;
    }
    pml::Dbg("check OK ( ENTER from Movie Decoder )\r\n");
    if (mb_effectPlay) {
        const UInt32 refused = m_ftCtrl.SetEffectParam();  // converted already
        if (refused == 0) return 0;
        // No EFFECT OPEN answer follows a refused open: answered as a failed one.
        ReserveCallback(CBID_EnterPbStandby, refused, refused);
        m_eventId = 0;
        m_cmdId = kCmdNone;
        return refused;
    }
    ReserveCallback(CBID_EnterPbStandby, 0, m_errCode);
    m_cmdId = kCmdNone;
    m_eventId = 0;
    changeState(STATE_IDLE, STATE_SUB_INIT);
    return 0;
}

UInt32 PlayMovieCam::ProcInInitCbMovieDecoderEffectOpen() {
    const UInt32 e = ConvertErrorCode(m_errCode);
    if (e != 0) {
        pml::Ng("EFFECT OPEN from Movie Decoder", "eventId", m_eventId, "errCd", m_errCode);
        ReserveCallback(CBID_EnterPbStandby, e, e);
        m_eventId = 0;
        m_cmdId = kCmdNone;
        return e;
    }
    pml::Dbg("check OK ( EFFECT OPEN from Movie Decoder )\r\n");
    mb_existNotYetPlayedEffectPi = false;
    ReserveCallback(CBID_EnterPbStandby, 0, m_errCode);
    m_cmdId = kCmdNone;
    m_eventId = 0;
    changeState(STATE_IDLE, STATE_SUB_INIT);
    return 0;
}

// ---- IDLE -------------------------------------------------------------------------------------

UInt32 PlayMovieCam::ProcInIdle() {
    static constexpr EventRow kRows[] = {
        {CMD_ExitPbStandby, &PlayMovieCam::ProcInIdleCmdExitPbStandby},
        {CMD_PbStart, &PlayMovieCam::ProcInIdleCmdPbStart},
        {CMD_PbStop, &PlayMovieCam::ProcInIdleCmdPbStop},
        {CMD_ResumePbStart, &PlayMovieCam::ProcInIdleCmdResumePbStart},
        {CB_MovieDecoderExit, &PlayMovieCam::ProcInIdleCbMovieDecoderExit},
        {CB_MovieDecoderEffectClose, &PlayMovieCam::ProcInIdleCbMovieDecoderEffectClose},
    };
    return RunStateTable({kRows, {}, false, PlayErr::kIllegalState});
}
UInt32 PlayMovieCam::SendDecoderExit() {
    pml::Dbg("Player >>> MovieDecoder : CMD_EXIT\r\n");
    const UInt32 refused = m_ftCtrl.MovieDecoderControl(MovieDecoderIf::CMD_EXIT);
    if (refused == 0) return 0;
    // The codec refused the close: no EXIT answer follows and the decoder stays entered, so
    // the exit is answered here and the standby kept.
    pml::Ng("CMD_EXIT to Movie Decoder", "cmdId", m_cmdId, "ret", refused);
    const UInt32 e = ConvertErrorCode(refused);
    ReserveCallback(CBID_ExitPbStandby, e, refused);
    m_cmdId = kCmdNone;
    return e;
}

UInt32 PlayMovieCam::ProcInIdleCmdExitPbStandby() {
    m_cmdId = kCmdExitPbStandby;
    // A refused effect close gives no answer: the decoder is left as after a failed one.
    if (mb_effectPlay && m_ftCtrl.EffectClose() == 0) return 0;
    return SendDecoderExit();
}

UInt32 PlayMovieCam::ProcInIdleCbMovieDecoderEffectClose() {
    if (m_errCode == 0) {
        pml::Dbg("check OK ( EFFECT CLOSE from Movie Decoder )\r\n");
    } else {
        pml::Ng("EFFECT CLOSE from Movie Decoder", "eventId", m_eventId, "errCd", m_errCode);
    }
    return SendDecoderExit();
}

UInt32 PlayMovieCam::ProcInIdleCbMovieDecoderExit() {
    const UInt32 e = ConvertErrorCode(m_errCode);
    if (e == 0) {
        pml::Dbg("check OK ( EXIT from Movie Decoder )\r\n");
    } else {
        pml::Ng("EXIT from Movie Decoder", "cmdId", m_eventId, "ret", m_errCode);
    }
    ReserveCallback(CBID_ExitPbStandby, e, m_errCode);
    m_cmdId = kCmdNone;
    m_eventId = 0;
    changeState(STATE_INIT, STATE_SUB_INIT);
    return e;
}

UInt32 PlayMovieCam::ProcInIdleCmdPbStop() {
    ReserveCallback(CBID_PbStop, 0, 0);
    m_cmdId = kCmdNone;
    return 0;
}

UInt32 PlayMovieCam::PrepareFilters(Int32 regionId) {
    if (!m_setMemoryFlag) {
        pml::Err("!!! ERROR !!!   Not set memory information yet.\r\n");
        return PlayErr::kNotReady;
    }
    UInt32 result = m_ftCtrl.CreateMoviePlayEtc();
    if (result == 0) result = m_ftCtrl.CreatePlayFilters();
    if (result == 0 && m_ftCtrl.GetFtCtrlMedia() == nullptr) result = PlayErr::kIllegalState;
    if (result == 0) result = m_ftCtrl.ConnectFilter(mb_effectPlay);
    if (result == 0) result = m_ftCtrl.SetMoviePlayEtcParam();
    if (result == 0) result = m_ftCtrl.GetFtCtrlMedia()->SetRegionId(static_cast<UInt32>(regionId));
    if (result != 0) return result;
    m_ftCtrl.SetPlayOutEntryId(mb_requestPlayOutValid, m_requestPlayOutEntryId);
    m_quality = 255;
    const Int32 reset[6] = {255, 0, 255, 255, 0, 0};
    std::memcpy(m_streamAttr, reset, sizeof(m_streamAttr));
    return 0;
}

// A start's or a resume's requests taken and its filters prepared; 0, or the failure, then
// answered.
UInt32 PlayMovieCam::BeginStart(UInt32 cmdId) {
    m_continuousFlag = m_requestContinuousFlag;
    m_nowPbSpeed = m_requestPbSpeed;
    m_pbSpeed = m_requestPbSpeed;
    m_startTime90k = m_requestStartTime90k;
    m_regionId = m_requestRegionId;
    mb_entryValid = false;
    m_cmdId = cmdId;
    m_lastFullFrameFlag = true;
    InitErrInfo();
    m_readRetryCount = 0;
    return EndStartIfFailed(PrepareFilters(m_regionId));
}

UInt32 PlayMovieCam::EndStartIfFailed(UInt32 result) {
    if (result != 0) {
        ReserveSendErrCallback(m_cmdId, result);
        m_cmdId = kCmdNone;
    }
    return result;
}

// The read of the entry readied at the start's speed (from `start`: for a resume 1 adds the
// resume point's offset); 0, or the failure, then answered.
UInt32 PlayMovieCam::ReadyStartedEntry(bool resume, const EntryId& entry, Int64 start) {
    m_lastFullFrameFlag = m_pbSpeed != ISTEP_FWD && m_pbSpeed != ISTEP_RVS;
    const PlaySpeed& row = m_playSpeedTbl[m_pbSpeed < kSpeedTblNum ? m_pbSpeed : 0];
    const UInt32 result =
        EndStartIfFailed(m_ftCtrl.Ready(resume, entry, m_continuousFlag, row.SkipNum, row.codingType, start, true));
    if (result != 0) return result;
    m_startedEntry = entry;
    changeState(STATE_START, STATE_SUB_WAIT_READY);
    return 0;
}

UInt32 PlayMovieCam::ProcInIdleCmdPbStart() {
    pml::Dbg("ProcInIdleCmdPbStart()\r\n");
    const UInt32 result = BeginStart(kCmdPbStart);
    return result != 0 ? result : ReadyStartedEntry(false, m_requestEntryId, 0);
}
UInt32 PlayMovieCam::ProcInIdleCmdResumePbStart() {
    pml::Dbg("ProcInIdleCmdResumePbStart()\r\n");
    const UInt32 result = BeginStart(kCmdResumePbStart);
    if (result != 0) return result;
    m_ftCtrl.setResumeInfo(m_resumeInfo);
    EntryId current{};
    const UInt32 step = EndStartIfFailed(m_ftCtrl.GetCurrentEntryId(&current));
    return step != 0 ? step : ReadyStartedEntry(true, current, RequestAddOffsetFlag ? 1 : 0);
}