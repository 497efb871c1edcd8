#include "mpr/player/player.h"

#include "mpr/utils/mon_lib.h"

PlayMedia::~PlayMedia() = default;
UInt32 PlayMedia::SetMemoryTable(MemAreaInfo*) { return 1; }
void PlayMedia::SetEnterPbStandbyParam(UInt32, void*) {}
void PlayMedia::SetPbStartParamByPath(UInt32, void*, UInt32) {}
void PlayMedia::SetPbStartParam(void*, void*, void*, void*, UInt32, UInt32, UInt8, UInt8, UInt8, void*, void*, void*) {}
void PlayMedia::SetChangePbSpeedParam(UInt32) {}
void PlayMedia::SetResumePbStartParam(UInt32, void*, void*, UInt8, UInt8, UInt8) {}
void PlayMedia::SetChangePbPositionParamByPath(UInt32, void*, UInt32) {}
void PlayMedia::SetChangePbPositionParam(void*, void*, void*, void*, UInt32) {}
UInt32 PlayMedia::GetResumeInfo(void*) { return 0; }
UInt32 PlayMedia::GetCopyInhibitInfo() { return 0; }
UInt32 PlayMedia::GetEditInfo(UInt8*) { return 0; }
UInt32 PlayMedia::PrintPlayerState() { return 0; }

Player::Player() : BaseCc(5, 10, 128, 20, 292) {}
Player::~Player() = default;

bool PlayerMcmd::m_infMsg = false;
bool PlayerMcmd::m_errMsg = true;

void PlayerMcmd::InfHead() { MonLib::PutStr("[Player] : ", m_infMsg); }
void PlayerMcmd::InfHex(UInt32 digits, UInt32 value) { MonLib::PutHex(digits, value, m_infMsg); }
void PlayerMcmd::InfMsg(const char* text) { MonLib::PutStr(text, m_infMsg); }
void PlayerMcmd::NewLine() { MonLib::PutCrLf(m_infMsg); }
void PlayerMcmd::ErrHead() { MonLib::PutStr("[Player] : ", m_errMsg); }
void PlayerMcmd::ErrMsg(const char* text) { MonLib::PutStr(text, m_errMsg); }
