// The player thread: callbacks before commands, commands in order, whole callback data,
// the stop, and the media-instance lookup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mpr/mmgr/mmgr.h"
#include "mpr/player/player.h"
#include "mpr/utils/mpr_util_lock.h"
#include "sim/testkit/testkit.h"

namespace player_thread_test {

// One call of EventProcess without its data bytes. In the lists expected below kind 0 is a command
// and 1 a filter callback: {1, 0, 10, 0xA, 3} is callback 10 with parameter 0xA and three bytes.
struct Event {
    UInt32 kind, command, callback, parameter, size;
    bool operator==(const Event& o) const {
        return kind == o.kind && command == o.command && callback == o.callback && parameter == o.parameter &&
               size == o.size;
    }
};

void PrintTo(const Event& e, std::ostream* os) {
    *os << "{" << e.kind << ", " << e.command << ", " << e.callback << ", " << e.parameter << ", " << e.size << "}";
}

// Records every event; command 1 holds the thread until the test opens the gate, and
// command kLast tells the test that everything posted before it has been handled.
class RecordingPlayer : public Player {
public:
    // Stops the thread before the members go away. The thread calls the override below and uses
    // the three events, all of which are gone by the time the base class destructor runs.
    ~RecordingPlayer() override { StopThread(); }
    void OpenGate() { m_gate.Set(1); }
    void WaitHeld() { m_held.Wait(-1); }
    static constexpr UInt32 kLast = 9;
    // Commands run in order, so once kLast is handled everything posted before it is in events.
    // The result then doesn't depend on what a stop does with messages still waiting, and after
    // StopThread the vector can be read without a lock.
    void PostLastAndStop() {
        SetCommand(kLast, nullptr, 0);
        m_done.Wait(-1);
        StopThread();
    }
    std::vector<Event> events;  // read by the test only after StopThread
    std::vector<UInt8> callbackData;  // of the last callback

protected:
    void EventProcess(UInt32 kind, UInt32 command, UInt32 callback, UInt32 parameter, void* data,
                      UInt32 size) override {
        // Runs on the player's thread. The event is stored before command 1 blocks, so it is
        // already in the list when WaitHeld returns.
        events.push_back(Event{kind, command, callback, parameter, size});
        const UInt8* bytes = static_cast<const UInt8*>(data);
        if (kind == kFilterCallback) callbackData.assign(bytes, bytes + size);
        if (kind == kCommand && command == 1) {
            m_held.Set(1);
            m_gate.Wait(-1);
        }
        if (kind == kCommand && command == kLast) m_done.Set(1);
    }

private:
    MprUtil_Event m_gate;
    MprUtil_Event m_held;
    MprUtil_Event m_done;
};

// Varies only in the type it reports. The two pointers it hands out are its own address and that
// of a member, which a test can recognise; the monitor pointer must not be dereferenced.
class KindMMgr : public MMgr {
public:
    explicit KindMMgr(UInt32 kind) : m_kind(kind) {}
    MMgrGlobal::ErrCd SetCallbackFunc(MMgrCallbackFunc, unsigned long, void*) override { return MMgrGlobal::ER_OK; }
    MMgrGlobal::ErrCd ClearCallbackFunc() override { return MMgrGlobal::ER_OK; }
    MMgrGlobal::ErrCd SetFeaCallbackFunc(MMgrCallbackFunc, unsigned long, void*) override { return MMgrGlobal::ER_OK; }
    MMgrGlobal::ErrCd ClearFeaCallbackFunc() override { return MMgrGlobal::ER_OK; }
    UInt32 GetMMgrType() override { return m_kind; }
    void* GetDfsIf() override { return this; }
    DriveMonitor* GetDriveMonitor() const override { return reinterpret_cast<DriveMonitor*>(m_monitor); }

private:
    UInt32 m_kind;
    mutable int m_monitor[1] = {};  // stands for the drive monitor (only compared)
};

class PlayerThread : public ::testing::Test {
protected:
    void SetUp() override { testkit::fresh_machine("mpr-player-thread"); }
};

}  // namespace player_thread_test

using namespace player_thread_test;

TEST_F(PlayerThread, CallbacksWaitingRunBeforeTheCommands) {
    RecordingPlayer player;
    player.SetCommand(1, nullptr, 0);
    // Without this wait the thread might not have started command 1 yet, and the posts below would
    // not be sure to queue up behind it.
    player.WaitHeld();
    // While command 1 runs: a command, then two callbacks, then another command.
    player.SetCommand(2, nullptr, 0);
    const UInt8 data[3] = {1, 2, 3};
    player.CallbackFromFilter(10, 0xA, data, 3, false);
    player.CallbackFromFilter(11, 0xB, nullptr, 0, false);
    player.SetCommand(3, nullptr, 0);
    player.OpenGate();
    player.PostLastAndStop();
    // Posted as 2, callback 10, callback 11, 3 while command 1 was held; both callbacks overtake
    // command 2, and each kind keeps its own order.
    const std::vector<Event> expected = {{0, 1, 0, 0, 0}, {1, 0, 10, 0xA, 3}, {1, 0, 11, 0xB, 0},
                                         {0, 2, 0, 0, 0}, {0, 3, 0, 0, 0}, {0, 9, 0, 0, 0}};
    EXPECT_EQ(player.events, expected) << "command 0 of the stop never reaches the sequence";
    EXPECT_FALSE(player.IsAlive());
}

TEST_F(PlayerThread, CallbackDataArrivesWholeUpToTheMessageSize) {
    RecordingPlayer player;
    // One byte more than the largest callback that gets through. The bytes count 1, 2 up to 255,
    // then 0, so a shifted or shortened copy shows.
    std::vector<UInt8> block(293);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<UInt8>(i + 1);
    player.CallbackFromFilter(20, 0, block.data(), 292, false);
    player.CallbackFromFilter(21, 0, block.data(), 293, false);
    player.PostLastAndStop();
    ASSERT_EQ(player.events.size(), 2u);
    EXPECT_EQ(player.events[0], (Event{1, 0, 20, 0, 292}));
    EXPECT_EQ(player.callbackData, std::vector<UInt8>(block.begin(), block.begin() + 292));
    EXPECT_EQ(player.events[1], (Event{0, 9, 0, 0, 0})) << "the 293-byte callback never arrives";
}

TEST_F(PlayerThread, StopWhileIdleEndsTheThread) {
    const bool saved = PlayerMcmd::InfMsgFlag;
    PlayerMcmd::InfMsgFlag = true;
    testing::internal::CaptureStdout();
    {
        // The inner scope ends the player before the capture is read. Its destructor calls
        // StopThread a second time, so a repeated stop has to be harmless.
        RecordingPlayer player;
        player.StopThread();
        EXPECT_TRUE(player.events.empty());
        player.PrintQueueInfo();
    }
    const std::string said = testing::internal::GetCapturedStdout();
    PlayerMcmd::InfMsgFlag = saved;
    EXPECT_NE(said.find("[Player] : new Player!! ( this = 0x"), std::string::npos) << said;
    EXPECT_NE(said.find("[Player] : Exit Player thread!!\r\n"), std::string::npos) << said;
    EXPECT_NE(said.find("[Player] : Player is not alive.\r\n"), std::string::npos) << said;
}

TEST_F(PlayerThread, MediaInstanceByManagerType) {
    // Its own address is a non-null value the lookup has no way to return, so an output still
    // equal to it was not written.
    void* untouched = &untouched;
    for (UInt32 kind : {1u, 2u, 6u, 3u, 0u}) {
        KindMMgr mmgr(kind);
        UInt32 type = 99;
        void* dcf = untouched;
        void* dfs = untouched;
        void* monitor = untouched;
        testing::internal::CaptureStdout();
        const UInt32 result = Player::getMediaInstance(&mmgr, &type, &dcf, &dfs, &monitor);
        const std::string said = testing::internal::GetCapturedStdout();
        if (kind == 1 || kind == 2 || kind == 6) {
            EXPECT_EQ(result, 0u) << kind;
            EXPECT_EQ(type, kind);
            EXPECT_EQ(dfs, &mmgr);
            EXPECT_EQ(monitor, static_cast<void*>(mmgr.GetDriveMonitor()));
            EXPECT_NE(monitor, nullptr);
        } else {
            // A refused type must leave every output as it was; 99 and the marker pointers show
            // that.
            EXPECT_EQ(result, 0x1C000003u) << kind;
            EXPECT_EQ(type, 99u);
            EXPECT_EQ(dfs, untouched);
            EXPECT_EQ(dcf, untouched);
            EXPECT_NE(said.find("[Player] : #####\r\nUnknown MMgr type\r\n#####\r\n"), std::string::npos) << said;
        }
    }
}

namespace player_thread_test {

// A movie player interface as the console reaches it.
class ConsolePlayerIf : public BaseCcIf {
public:
    explicit ConsolePlayerIf(BaseCc* component) : mp_component(component) {}
    UInt32 SetCallback(UInt32, MprCallbackFunc, void*) override { return 0; }
    void PrintInfo() override { MonLib::PutStr("(the player's own information)\r\n"); }
    BaseCc* GetComponent() override { return mp_component; }

private:
    BaseCc* mp_component;
};

int RunLine(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    return PlayerMcmd::ExecCmdPlayer(static_cast<long>(argv.size()), argv.data());
}

}  // namespace player_thread_test

TEST_F(PlayerThread, TheConsolePostsTestCallbacksToTheRegisteredMoviePlayer) {
    RecordingPlayer player;
    ConsolePlayerIf movieIf(&player);
    testing::internal::CaptureStdout();
    // The return value is 1 for the refused type as for the valid one below, so the printed
    // message and the INFO line have to tell them apart.
    EXPECT_EQ(PlayerMcmd::SetInstance(4, &movieIf), 1u);  // no such type: nothing registered
    RunLine({"PLAYER", "INFO"});
    EXPECT_EQ(PlayerMcmd::SetInstance(PlayerMcmd::kMoviePlayer, &movieIf), 1u);
    RunLine({"PLAYER", "INFO"});
    // The words after CALLBACK are the callback, the parameter and then the data words of four
    // bytes each: one gives size 4, two give size 8. The last check shows them stored low byte
    // first, 1 and 7 as 1,0,0,0,7,0,0,0.
    RunLine({"PLAYER", "TEST", "CALLBACK", "5", "9", "1"});
    RunLine({"PLAYER", "TEST", "CALLBACK", "5", "9", "1", "7"});
    // Cleared while movieIf is still alive, so the console isn't left with a pointer into this
    // test's stack.
    PlayerMcmd::ClearInstance(PlayerMcmd::kMoviePlayer);
    std::string said = testing::internal::GetCapturedStdout();
    player.PostLastAndStop();
    EXPECT_NE(said.find("PlayerMcmd::SetInstance: instanceType is Illegal Value"), std::string::npos);
    EXPECT_NE(said.find("mp_moviePlayerIf: not exist"), std::string::npos);
    EXPECT_NE(said.find("mp_moviePlayerIf: 0x"), std::string::npos);
    EXPECT_NE(said.find("(the player's own information)"), std::string::npos) << said;
    const std::vector<Event> expected = {{1, 0, 5, 9, 4}, {1, 0, 5, 9, 8}, {0, 9, 0, 0, 0}};
    EXPECT_EQ(player.events, expected);
    EXPECT_EQ(player.callbackData, (std::vector<UInt8>{1, 0, 0, 0, 7, 0, 0, 0}));
}
