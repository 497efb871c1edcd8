#include "mpr/player/movie_player_if.h"

#include <cstdint>
#include <cstring>

#include "mpr/player/play_movie_dsc.h"
#include "mpr/player/play_movie_graph.h"
#include "mpr/player/player_mcmd.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/movie_player.h"

namespace movie_player_if {

void Inf(const char* name) {
    PlayerMcmd::InfHead();
    PlayerMcmd::InfMsg("[MoviePlayerIf] ");
    PlayerMcmd::InfMsg(name);
    PlayerMcmd::InfMsg("\r\n");
}

void Field(const char* name, UInt32 value) {
    const bool on = PlayerMcmd::InfMsgFlag;
    MonLib::PutStr("  - ", on);
    MonLib::PutStr(name, on);
    MonLib::PutStr(" [", on);
    MonLib::PutDec(value, on);
    MonLib::PutStr("]\r\n", on);
}

// Sequence callback type -> player event.
constexpr UInt32 kEventOfType[16] = {0, 1, 2, 3, 4, 5, 7, 9, 8, 10, 12, 11, 13, 14, 15, 6};

}  // namespace movie_player_if

namespace mpi = movie_player_if;

MoviePlayerIf::MoviePlayerIf() : mp_player(new MoviePlayer()) {
    InstallPlayMovieGraphs();
    PlayerMcmd::SetInstance(0, this);
}

MoviePlayerIf::~MoviePlayerIf() {
    // The player's thread ends first, then the sequence with its filters (whose last reports
    // still find the player's queue), then the player.
    mp_player->StopThread();
    mp_player->SetSequence(nullptr);
    PlayMovieDsc::Delete(mp_sequence);
    mp_sequence = nullptr;
    delete mp_player;
    PlayerMcmd::ClearInstance(0);
}

UInt32 MoviePlayerIf::SetCallback(UInt32 user, MprCallbackFunc fn, void* owner) {
    return mp_player->SetCallback(user, fn, owner);
}

BaseCc* MoviePlayerIf::GetComponent() { return mp_player; }

UInt32 MoviePlayerIf::SetMMgrInfo(UInt32 pbAppType, UInt32 deviceType, void* dfs, void* driveMonitor,
                                  UInt32 tvSystem) {
    if (mp_sequence != nullptr) return 0;
    mp_sequence = PlayMovieDsc::Create(pbAppType, mp_player, &BaseCc::CallbackFromFilter, tvSystem);
    if (mp_sequence == nullptr) {
        PlayerMcmd::ErrHead();
        PlayerMcmd::ErrMsg("############ ERORR new Sequencer #############\r\n");
        return kNoSequencer;
    }
    PlayerMcmd::InfHead();
    PlayerMcmd::InfMsg("SetMMgrInfo() : mp_sequence: (0x");
    MonLib::PutHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(mp_sequence)), PlayerMcmd::InfMsgFlag);
    PlayerMcmd::InfMsg(")\r\n");
    mp_sequence->SetPbAppType(pbAppType, deviceType);
    mp_sequence->SetMediaInstance(nullptr, dfs, driveMonitor);
    mp_sequence->SetSequenceCallback(&MoviePlayerIf::CallbackFromSequencer, mp_player);
    mp_player->SetSequence(mp_sequence);
    return 0;
}

UInt32 MoviePlayerIf::SetHdAvcIfo(void* database) {
    if (mp_sequence == nullptr) return kNoSequencer;
    mp_sequence->SetHdAvcIfo(database);
    return 0;
}

UInt32 MoviePlayerIf::SetMemoryTable(MemAreaInfo* table) {
    if (mp_sequence == nullptr) {
        PlayerMcmd::ErrHead();
        PlayerMcmd::ErrMsg("Player Sequencer is not alive.\r\n");
        return 0;
    }
    return mp_sequence->SetMemoryTable(table);
}

UInt32 MoviePlayerIf::Post(UInt32 command) {
    if (mp_sequence == nullptr) return kNoSequencer;
    mp_player->SetCommand(command, nullptr, 0);
    return 0;
}

UInt32 MoviePlayerIf::Cancel(UInt32 command) {
    if (mp_sequence == nullptr) return kNoSequencer;
    mp_sequence->SetCancelFlag(true);
    return Post(command);
}

UInt32 MoviePlayerIf::EnterPbStandby(UInt32 parameter24, bool effectPlay) {
    mpi::Inf("EnterPbStandby");
    if (mp_sequence == nullptr) return kNoSequencer;
    const UInt8 enter[3] = {static_cast<UInt8>(parameter24), static_cast<UInt8>(parameter24 >> 8),
                            static_cast<UInt8>(parameter24 >> 16)};
    mp_sequence->SetEnterPbStandbyParam(enter, effectPlay);
    return Post(MoviePlayer::kEnterPbStandby);
}

UInt32 MoviePlayerIf::ExitPbStandby() {
    mpi::Inf("ExitPbStandby");
    return Post(MoviePlayer::kExitPbStandby);
}

UInt32 MoviePlayerIf::PbStart(const PlayMovieCam::EntryId& entry, UInt32 speed, Int32 offsetMs, Int32 regionId,
                              bool continuous, bool stopWhenTopContIsNoExist, bool playOutValid,
                              const PlayMovieCam::EntryId& playOut) {
    mpi::Inf("PbStart Param");
    mpi::Field("playSpeed", speed);
    mpi::Field("offset", static_cast<UInt32>(offsetMs));
    if (mp_sequence == nullptr) return kNoSequencer;
    mp_sequence->SetPbStartParam(entry, speed, offsetMs, regionId, continuous, stopWhenTopContIsNoExist, playOutValid,
                                 playOut);
    return Post(MoviePlayer::kPbStart);
}

UInt32 MoviePlayerIf::PbStart(const char* path, UInt32 speed, Int32 offsetMs) {
    mpi::Inf("PbStart Param");
    mpi::Field("playSpeed", speed);
    mpi::Field("offset", static_cast<UInt32>(offsetMs));
    auto* dsc = dynamic_cast<PlayMovieDsc*>(mp_sequence);
    if (dsc == nullptr) return kNoSequencer;  // only the still camera's sequence plays by path
    dsc->SetPbStartParamByPath(path, speed, offsetMs);
    return Post(MoviePlayer::kPbStart);
}

UInt32 MoviePlayerIf::ResumePbStart(const UInt32 resumeInfo[12], UInt32 speed, Int32 regionId, bool continuous,
                                    bool stopWhenTopContIsNoExist) {
    mpi::Inf("ResumePbStart");
    if (mp_sequence == nullptr) return kNoSequencer;
    mp_sequence->SetResumePbStartParam(resumeInfo, speed, regionId, continuous, false, stopWhenTopContIsNoExist);
    return Post(MoviePlayer::kResumePbStart);
}

UInt32 MoviePlayerIf::PbStop() {
    mpi::Inf("PbStop");
    return Post(MoviePlayer::kPbStop);
}

UInt32 MoviePlayerIf::ChangePbSpeed(UInt32 speed) {
    mpi::Inf("ChangePbSpeed");
    if (mp_sequence == nullptr) return kNoSequencer;
    mp_sequence->SetChangePbSpeedParam(speed);
    return Post(MoviePlayer::kChangePbSpeed);
}

UInt32 MoviePlayerIf::ChangePbPosition(const PlayMovieCam::EntryId& entry, UInt32 speed, UInt32 offsetMs) {
    mpi::Inf("ChangePbPosition");
    if (mp_sequence == nullptr) return kNoSequencer;
    mp_sequence->SetChangePbPositionParam(entry, speed, offsetMs);
    return Post(MoviePlayer::kChangePbPosition);
}

UInt32 MoviePlayerIf::ChangePbPosition(const char* path, UInt32 speed, Int32 offsetMs) {
    mpi::Inf("ChangePbPosition");
    if (mp_sequence == nullptr) return kNoSequencer;
    mp_sequence->SetChangePbPositionParam(path, speed, offsetMs);
    return Post(MoviePlayer::kChangePbPosition);
}

UInt32 MoviePlayerIf::GetEditDivideInfo() { return Post(MoviePlayer::kGetEditDivideInfo); }
UInt32 MoviePlayerIf::CancelPbStart() { return Cancel(MoviePlayer::kCancelPbStart); }
UInt32 MoviePlayerIf::CancelChangePbSpeed() { return Cancel(MoviePlayer::kCancelChangePbSpeed); }
UInt32 MoviePlayerIf::CancelResumePbStart() { return Cancel(MoviePlayer::kCancelResumePbStart); }
UInt32 MoviePlayerIf::CancelChangePbPosition() { return Cancel(MoviePlayer::kCancelChangePbPosition); }

UInt32 MoviePlayerIf::ClearCancelFlag() {
    if (mp_sequence != nullptr) mp_sequence->ClearCancelFlag();
    return 0;
}

UInt32 MoviePlayerIf::PrintPlayerState() { return mp_sequence != nullptr ? mp_sequence->PrintPlayerState() : 0; }

UInt32 MoviePlayerIf::GetResumeInfo(void* buffer) {
    return mp_sequence != nullptr ? mp_sequence->GetResumeInfo(buffer) : PlayErr::kNotReady;
}

UInt32 MoviePlayerIf::GetCopyInhibitInfo(bool* inhibit) {
    return mp_sequence != nullptr ? mp_sequence->GetCopyInhibitInfo(inhibit) : PlayErr::kNotReady;
}

UInt32 MoviePlayerIf::IsDeletable(UInt8* deletable) {
    if (deletable == nullptr) return PlayErr::kInvalidArg;
    UInt8 flags[5] = {};
    const UInt32 r = mp_sequence != nullptr ? mp_sequence->GetEditInfo(flags) : PlayErr::kNotReady;
    *deletable = flags[4] == 0 ? 1 : 0;
    return r;
}

bool MoviePlayerIf::ConvertSequenceCallback(UInt32 type, UInt32* event) {
    if (type >= 16) return false;
    *event = mpi::kEventOfType[type];
    return true;
}

UInt32 MoviePlayerIf::CallbackFromSequencer(UInt32 type, void* data, UInt32 size, UInt32, void* user) {
    UInt32 event = 0;
    if (!ConvertSequenceCallback(type, &event)) {
        PlayerMcmd::ErrHead();
        PlayerMcmd::ErrMsg("CallbackFromSequencer(): callbackId is Illegal Value\r\n");
        return 0;
    }
    if (event == kEvtGetEditDivideInfo) {
        const bool on = PlayerMcmd::InfMsgFlag;
        const UInt8* bytes = static_cast<const UInt8*>(data);
        UInt32 status = 0;
        if (bytes != nullptr && size >= 4) std::memcpy(&status, bytes, 4);
        MonLib::PutStr("CbGetEditDivideInfo Callback Data\r\n", on);
        MonLib::PutStr(" errStat  0x", on);
        MonLib::PutHex(8, status, on);
        static constexpr const char* kFlags[] = {" isTopVobuPb  ", " isLastVobuPb  ", " isPhotoMoviePb  ",
                                                 " isTitleProtect  "};
        for (UInt32 i = 0; i < 4; ++i) {
            MonLib::PutStr("\r\n", on);
            MonLib::PutStr(kFlags[i], on);
            MonLib::PutDec(bytes != nullptr && size > 4 + i ? bytes[4 + i] : 0, on);
        }
        MonLib::PutStr("\r\n", on);
    }
    auto* player = static_cast<MoviePlayer*>(user);
    if (player != nullptr) player->NotifyCallback(event, data, size);
    return 0;
}
