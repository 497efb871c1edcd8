#include "mpr/player/player_mcmd.h"

#include <mutex>

#include "mpr/player/base_cc.h"
#include "mpr/utils/mpr_util_str.h"
#include "platform/sys/sys.h"

bool PlayerMcmd::ErrMsgFlag = true;
bool PlayerMcmd::MCmdFlag = true;
bool PlayerMcmd::InfMsgFlag = false;
bool PlayerMcmd::DbgMsgFlag = false;
MonFltTbl PlayerMcmd::MsgDesc[5] = {
    {"Debug", &PlayerMcmd::DbgMsgFlag},
    {"MCmd", &PlayerMcmd::MCmdFlag},
    {"Info", &PlayerMcmd::InfMsgFlag},
    {"Error", &PlayerMcmd::ErrMsgFlag},
    {nullptr, nullptr},
};
MonCmdTbl PlayerMcmd::m_cmdTblPlayer[3] = {
    {"INFO", &PlayerMcmd::PrintInstanceInfo, "Player : Print Player Information."},
    {"TEST", &PlayerMcmd::ExecTest, "Player : Test Player."},
    {nullptr, nullptr, nullptr},
};
MonCmdTbl PlayerMcmd::a_cmdSubTblTestPlayer[3] = {
    {"TEST", &PlayerMcmd::TestGetEditDivideInfo, "Player Test : Test Cmd Exec.\r\n"},
    {"CALLBACK", &PlayerMcmd::TestCallback, "Player Test : Callback.\r\n"},
    {nullptr, nullptr, nullptr},
};

namespace {

constexpr UInt32 kInstanceNum = 4;
constexpr UInt32 kEditDivideInfoCommand = 263;

// The interfaces register and withdraw on their own threads while the console thread uses
// them: both go under this lock, so the console never reaches an interface being destroyed.
struct Registry {
    sys::Mutex lock;
    BaseCcIf* instance[kInstanceNum] = {};
};

Registry& registry() {
    static auto* r = new Registry();
    return *r;
}

}  // namespace

void PlayerMcmd::Init() {
    MonLib::AddCmd("PLAYER", &ExecCmdPlayer, "PLAYER : PLAYER create\r\n         PLAYER START\r\n         PLAYER STOP\r\n");
    ErrMsgFlag = true;
    DbgMsgFlag = false;
    MCmdFlag = true;
    InfMsgFlag = false;
    MonLib::AddFilterGroup("PLAYER", MsgDesc);
    Registry& r = registry();
    std::lock_guard<sys::Mutex> hold(r.lock);
    for (BaseCcIf*& i : r.instance) i = nullptr;
}

UInt32 PlayerMcmd::SetInstance(UInt32 type, BaseCcIf* instance) {
    if (type >= kInstanceNum) {
        ErrMsg("PlayerMcmd::SetInstance: instanceType is Illegal Value", true);
        return 1;
    }
    Registry& r = registry();
    std::lock_guard<sys::Mutex> hold(r.lock);
    r.instance[type] = instance;
    return 1;
}

void PlayerMcmd::ClearInstance(UInt32 type) {
    if (type >= kInstanceNum) {
        ErrMsg("PlayerMcmd::ClearInstance: instanceType is Illegal Value", true);
        return;
    }
    Registry& r = registry();
    std::lock_guard<sys::Mutex> hold(r.lock);
    r.instance[type] = nullptr;
}

int PlayerMcmd::ExecCmdPlayer(long argc, char** argv) {
    MonLib::PutStr("#> Player Monitor Command.\r\n");
    return MonLib::ExecSubCmd(m_cmdTblPlayer, argc - 1, argv + 1);
}

int PlayerMcmd::PrintInstanceInfo(long, char**) {
    MonLib::PutStr("-----Instance Infomation-----");
    MonLib::PutCrLf();
    MonLib::PutStr("*** MoviePlayer ******************************");
    MonLib::PutCrLf();
    MonLib::PutStr("mp_moviePlayerIf: ");
    Registry& r = registry();
    {
        std::lock_guard<sys::Mutex> hold(r.lock);
        BaseCcIf* movie = r.instance[kMoviePlayer];
        if (movie != nullptr) {
            MonLib::PutStr("0x");
            MonLib::PutHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(movie)));
            MonLib::PutCrLf();
            movie->PrintInfo();
        } else {
            MonLib::PutStr("not exist");
        }
    }
    MonLib::PutCrLf();
    MonLib::PutCrLf();
    return 1;
}

int PlayerMcmd::ExecTest(long argc, char** argv) { return MonLib::ExecSubCmd(a_cmdSubTblTestPlayer, argc - 1, argv + 1); }

int PlayerMcmd::TestGetEditDivideInfo(long, char**) {
    MonLib::PutStr("#[Test][GetEditDivideInfo]\r\n");
    Registry& r = registry();
    std::lock_guard<sys::Mutex> hold(r.lock);
    BaseCc* component = r.instance[kMoviePlayer] != nullptr ? r.instance[kMoviePlayer]->GetComponent() : nullptr;
    if (component == nullptr) {
        MonLib::PutStr("mp_moviePlayerIf: not exist\r\n");
        return 1;
    }
    component->SetCommand(kEditDivideInfoCommand, nullptr, 0);
    return 1;
}

// argv[0] is the word CALLBACK; then filterId eventId errorCode [param].
int PlayerMcmd::TestCallback(long argc, char** argv) {
    MonLib::PutStr("#[Test][Callback].\r\n");
    if (argc < 4) {
        MonLib::PutStr("  >player test callback filterId eventId errorCode [param]\r\n");
        MonLib::PutCrLf();
        return 1;
    }
    UInt32 filterId = MprUtil_DecToInt(argv[1]);
    UInt32 eventId = MprUtil_DecToInt(argv[2]);
    UInt32 data[2] = {MprUtil_DecToInt(argv[3]), argc > 4 ? MprUtil_DecToInt(argv[4]) : 0};
    Registry& r = registry();
    std::lock_guard<sys::Mutex> hold(r.lock);
    BaseCc* component = r.instance[kMoviePlayer] != nullptr ? r.instance[kMoviePlayer]->GetComponent() : nullptr;
    if (component == nullptr) {
        MonLib::PutStr("mp_moviePlayerIf: not exist\r\n");
        return 1;
    }
    BaseCc::CallbackFromFilter(filterId, eventId, data, argc > 4 ? 8 : 4, false, component);
    return 1;
}

void PlayerMcmd::PutMsg(const char* text, bool on, bool lineEnd) {
    MonLib::PutStr(text, on);
    if (lineEnd) MonLib::PutCrLf(on);
}

void PlayerMcmd::PutHex(UInt32 digits, UInt32 value, bool on, bool lineEnd) {
    MonLib::PutHex(digits > 8 ? 8 : digits, value, on);
    if (lineEnd) MonLib::PutCrLf(on);
}

void PlayerMcmd::PutDec(UInt32 value, bool on, bool lineEnd) {
    MonLib::PutDec(value, on);
    if (lineEnd) MonLib::PutCrLf(on);
}

void PlayerMcmd::PutHead(const char* text, bool on) {
    MonLib::PutStr("[Player] : ", on);
    MonLib::PutStr(text, on);
}

void PlayerMcmd::NewLine(bool on) { MonLib::PutCrLf(on); }
