#include "mpr/utils/movie_player.h"

#include <cstdint>

MoviePlayer::MoviePlayer() {
    PlayerMcmd::NewLine();
    PlayerMcmd::InfHead();
    PlayerMcmd::InfMsg("new MoviePlayer!! ( this = 0x");
    PlayerMcmd::InfHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(this)));
    PlayerMcmd::InfMsg(" )\r\n");
}

MoviePlayer::~MoviePlayer() { StopThread(); }

bool MoviePlayer::IsCommand(UInt32 id) {
    return (id >= kEnterPbStandby && id <= kGetEditDivideInfo) || (id >= kCancelPbStart && id <= kCancelChangePbPosition);
}

void MoviePlayer::EventProcess(UInt32 kind, UInt32 commandId, UInt32 callbackId, UInt32 parameter, void* data,
                               UInt32 size) {
    if (kind == kCommand && !IsCommand(commandId)) {
        PlayerMcmd::ErrHead();
        PlayerMcmd::ErrMsg("EventProcess(): cmdId is Illegal Value\r\n");
        return;
    }
    PassToSequence(kind, commandId, callbackId, parameter, data, size);
}

bool MoviePlayer::Alive() {
    if (mp_sequence != nullptr) return true;
    PlayerMcmd::ErrHead();
    PlayerMcmd::ErrMsg("Player Sequencer is not alive.\r\n");
    return false;
}

UInt32 MoviePlayer::Post(UInt32 code) {
    SetCommand(code, nullptr, 0);
    return 0;
}

UInt32 MoviePlayer::Cancel(UInt32 code) {
    if (!Alive()) return kNoSequencer;
    mp_sequence->SetCancelFlag(true);
    return Post(code);
}

UInt32 MoviePlayer::EnterPbStandby(UInt32 parameter24, void* effect) {
    if (!Alive()) return kNoSequencer;
    mp_sequence->SetEnterPbStandbyParam(parameter24 & 0xFFFFFF, effect);
    return Post(kEnterPbStandby);
}

UInt32 MoviePlayer::ExitPbStandby() { return Alive() ? Post(kExitPbStandby) : kNoSequencer; }

UInt32 MoviePlayer::PbStart(UInt32 first, void* path, UInt32 last) {
    if (!Alive()) return kNoSequencer;
    mp_sequence->SetPbStartParamByPath(first, path, last);
    return Post(kPbStart);
}

UInt32 MoviePlayer::PbStart(void* p1, void* p2, void* p3, void* p4, UInt32 w1, UInt32 w2, UInt8 b1, UInt8 b2,
                            UInt8 b3, void* p5, void* p6, void* p7) {
    if (!Alive()) return kNoSequencer;
    mp_sequence->SetPbStartParam(p1, p2, p3, p4, w1, w2, b1, b2, b3, p5, p6, p7);
    return Post(kPbStart);
}

UInt32 MoviePlayer::PbStop() { return Alive() ? Post(kPbStop) : kNoSequencer; }

UInt32 MoviePlayer::ChangePbSpeed(UInt32 speed) {
    if (!Alive()) return kNoSequencer;
    mp_sequence->SetChangePbSpeedParam(speed);
    return Post(kChangePbSpeed);
}

UInt32 MoviePlayer::ResumePbStart(UInt32 word, void* p1, void* p2, UInt8 b1, UInt8 b2, UInt8 b3) {
    if (!Alive()) return kNoSequencer;
    mp_sequence->SetResumePbStartParam(word, p1, p2, b1, b2, b3);
    return Post(kResumePbStart);
}

UInt32 MoviePlayer::ChangePbPosition(UInt32 first, void* path, UInt32 last) {
    if (!Alive()) return kNoSequencer;
    mp_sequence->SetChangePbPositionParamByPath(first, path, last);
    return Post(kChangePbPosition);
}

UInt32 MoviePlayer::ChangePbPosition(void* p1, void* p2, void* p3, void* p4, UInt32 word) {
    if (!Alive()) return kNoSequencer;
    mp_sequence->SetChangePbPositionParam(p1, p2, p3, p4, word);
    return Post(kChangePbPosition);
}

UInt32 MoviePlayer::GetEditDivideInfo() { return Alive() ? Post(kGetEditDivideInfo) : kNoSequencer; }
UInt32 MoviePlayer::CancelPbStart() { return Cancel(kCancelPbStart); }
UInt32 MoviePlayer::CancelChangePbSpeed() { return Cancel(kCancelChangePbSpeed); }
UInt32 MoviePlayer::CancelResumePbStart() { return Cancel(kCancelResumePbStart); }
UInt32 MoviePlayer::CancelChangePbPosition() { return Cancel(kCancelChangePbPosition); }

UInt32 MoviePlayer::ClearCancelFlag() {
    if (!Alive()) return kNoSequencer;
    mp_sequence->ClearCancelFlag();
    return 0;
}

UInt32 MoviePlayer::GetResumeInfo(void* buffer) { return mp_sequence != nullptr ? mp_sequence->GetResumeInfo(buffer) : 0; }
UInt32 MoviePlayer::GetCopyInhibitInfo() { return mp_sequence != nullptr ? mp_sequence->GetCopyInhibitInfo() : 0; }
UInt32 MoviePlayer::GetEditInfo(UInt8* flags) { return mp_sequence != nullptr ? mp_sequence->GetEditInfo(flags) : 0; }
UInt32 MoviePlayer::PrintPlayerState() { return mp_sequence != nullptr ? mp_sequence->PrintPlayerState() : 0; }

UInt32 MoviePlayer::SetMemoryTable(MemAreaInfo* table) {
    if (!Alive()) return 0;
    return mp_sequence->SetMemoryTable(table);
}
