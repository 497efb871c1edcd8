// A fresh machine for the application task: the timer and release-lock tasks run in their
// threads, the application's set-up and loop run in the test's own thread (so the test may
// act as the scene engine and deliver state entries), on virtual time.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/core/app/app.h"
#include "app/core/app/app_evth.h"
#include "app/core/app/app_status.h"
#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/sys/sys_rtc.h"
#include "app/sys/sys_tasks.h"
#include "app/sys/sys_timer.h"
#include "app/ui/draw_osd.h"
#include "platform/bkup/bkup.h"
#include "platform/posix/blog.h"
#include "platform/sys/sys.h"
#include "app/evnt/tests/evnt_fixture.h"
#include "app/sys/tests/sys_task_fixture.h"
#include "sim/testkit/testkit.h"
#include "tools/scenegen/osdgen.h"
#include "tools/scenegen/scenegen.h"

namespace apptest {

// A scenario file `file` of the machine's scenario folder, its bytes made by `make` once a
// process for each `key` (what makes them: the same key makes the same bytes) and kept for
// the next case's machine, which gets a file of its own: the scene writer's work was most of
// a case's set-up (11,000 handlers of the echo scene for every case). `make` answers the bytes
// or none with its error.
inline void write_scenario(const std::string& file, const std::string& key,
                           std::vector<uint8_t> (*make)(const void* what, std::string* error), const void* what) {
    static std::map<std::string, std::vector<uint8_t>> made;
    auto found = made.find(file + '\n' + key);
    if (found == made.end()) {
        std::string error;
        std::vector<uint8_t> bytes = make(what, &error);
        ASSERT_FALSE(bytes.empty()) << error;
        found = made.emplace(file + '\n' + key, std::move(bytes)).first;
    }
    const std::vector<uint8_t>& bytes = found->second;
    std::ofstream out(sys::host_path("/usr/data/scenarios/" + file, true), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A screen's scene as the build makes it from gui/scenes/NAME.scene below `source_dir`, stored
// uncompressed (these machines have no decompressor device) as the scenario NAME.qvf.
inline void write_screen_scenario(const std::string& source_dir, const std::string& name) {
    const auto make = [](const void* what, std::string* error) {
        const std::string& path = *static_cast<const std::string*>(what);
        std::ifstream in(path);
        if (!in.good()) {
            *error = path + " cannot be read";
            return std::vector<uint8_t>();
        }
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        scenegen::Scene scene;
        std::string plain;
        scenegen::OsdDescription osd;
        if (!scenegen::expand_osd(text, &plain, &osd, error) || !scenegen::parse_scene(plain, &scene, error))
            return std::vector<uint8_t>();
        scene.compressed = false;
        scene.minor = 14;
        return scenegen::write_qvf(scene, error);
    };
    const std::string path = source_dir + "/gui/scenes/" + name + ".scene";
    write_scenario(name + ".qvf", path, make, &path);
}

// The scene stand-in of these tests: a top scenario whose handlers give every scene event
// the application posts (3000 to 13999) straight back to the listener as a record of that
// one number, as a screen would that takes it. The real screens come with their scenes.
// `first` programs run before the echoes; `answered_elsewhere` names the events another
// scene of the test answers (no echo for them).
inline void install_echo_scenario(const std::vector<scenegen::Program>& first = {},
                                  bool (*answered_elsewhere)(uint32_t id) = nullptr) {
    struct Echo {
        const std::vector<scenegen::Program>& first;
        bool (*answered_elsewhere)(uint32_t id);
    };
    const auto make = [](const void* what, std::string* error) {
        const Echo& echo = *static_cast<const Echo*>(what);
        scenegen::Scene scene;
        scene.file = "app_top_snr.qvf";
        scene.root.frames = 1;
        scene.root.programs = echo.first;
        for (uint32_t id = 3000; id < 14000; ++id) {
            if (echo.answered_elsewhere != nullptr && echo.answered_elsewhere(id)) continue;
            scenegen::Program program;
            program.kind = 5;
            program.key = id;
            program.actions = {{"param", {std::to_string(id)}}, {"fire", {}}};
            scene.root.programs.push_back(program);
        }
        return scenegen::write_qvf(scene, error);
    };
    // The key: the first programs and the events left out.
    std::string key;
    for (const scenegen::Program& p : first) {
        key += std::to_string(p.kind) + ' ' + std::to_string(p.key) + ':';
        for (uint32_t f : p.frames) key += std::to_string(f) + ',';
        for (const scenegen::Action& a : p.actions) {
            key += '(' + a.op;
            for (const std::string& arg : a.args) key += ' ' + std::to_string(arg.size()) + '=' + arg;
            key += ')';
        }
        key += ';';
    }
    key += '|';
    for (uint32_t id = 3000; id < 14000; ++id) key += answered_elsewhere != nullptr && answered_elsewhere(id) ? '1' : '0';
    const Echo echo{first, answered_elsewhere};
    write_scenario("app_top_snr.qvf", key, make, &echo);
}

// A scene event record as the engine hands it to a listener: entry 0 the result, then one
// 32-bit entry per parameter.
class SceneRecord {
public:
    explicit SceneRecord(const std::vector<uint32_t>& params)
        : storage_((sizeof(QvEvent) + (params.size() + 1) * sizeof(QvEventEntry)) / sizeof(uint64_t) + 1) {
        QvEvent* e = event();
        e->count = e->entries = static_cast<uint16_t>(params.size() + 1);
        for (size_t i = 0; i < params.size(); ++i) e->entry[i + 1] = QvEventEntry{QV_PARAM_U32, params[i]};
    }
    QvEvent* event() { return reinterpret_cast<QvEvent*>(storage_.data()); }
    int32_t params() { return event()->count - 1; }

private:
    std::vector<uint64_t> storage_;
};

using evnttest::take_varsel_windows;
using systest::run_task;

// Lets the tasks run `ms` milliseconds of machine time.
inline void settle(int64_t ms = 10) { systest::settle(ms * 1000000); }


// A notification as the event manager hands it over: {source, code, data}.
inline std::vector<uint8_t> event(uint16_t code, std::vector<uint8_t> data = {}, uint16_t source = 0x0201) {
    std::vector<uint8_t> e(EVNT_MGR_MSG_SIZE, 0);
    std::memcpy(e.data(), &source, 2);
    std::memcpy(e.data() + 2, &code, 2);
    std::copy(data.begin(), data.end(), e.begin() + 4);
    return e;
}

// Event records of the binary log with an id: their code and first data bytes.
struct Record {
    uint32_t code;
    std::vector<uint8_t> data;  // bytes 7..15
};
inline std::vector<Record> records(uint16_t id) {
    std::vector<Record> out;
    for (const posix::BlogRecord& r : testkit::blog("/dev/blog_event")) {
        const std::vector<uint8_t>& b = r.bytes;
        if (b.size() < 16 || (b[1] | b[2] << 8) != id) continue;
        uint32_t code = uint32_t(b[3]) | uint32_t(b[4]) << 8 | uint32_t(b[5]) << 16 | uint32_t(b[6]) << 24;
        out.push_back({code, std::vector<uint8_t>(b.begin() + 7, b.begin() + 16)});
    }
    return out;
}
// The mode task's requests, by the code of their event record.
inline std::vector<Record> mode_requests(uint32_t code) {
    std::vector<Record> out;
    for (const Record& r : records(136)) {
        if (r.code == code) out.push_back(r);
    }
    return out;
}

class AppMachine : public ::testing::Test {
protected:
    void SetUp() override {
        systest::start_machine("app-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        ASSERT_EQ(Bkup_init(), 0);
        ASSERT_EQ(Bkup_start(), 0);
        ASSERT_TRUE(take_varsel_windows());
        run_task(tsk_sys_timer_mgr);
        run_task(tsk_sys_rl);
        settle();
        install_scenarios();
        app_Init();
        pump();
        APP_DbgEventHistoryClear();
    }

    // The application's boot goes with the case, as at the camera's power-off (the boot's two
    // events, the status block, the view and its tick timer, the pending dial and the HDMI
    // state), so that the next case in the same process boots again; app_Init keeps them. The
    // scene engine goes too: its context and its engine-wide state (the text engine's
    // managers, the message and rectangle pools), so that the next case's set-up starts it
    // afresh. The tasks of this case's machine don't use it.
    void TearDown() override {
        evth_BootReset();
        if (QvEngineContext* context = APP_GetCurrentContext(); context != nullptr) QvEngineContext_Term(context);
        APP_SetCurrentContext(nullptr);  // a case without the application's start finds none
        DRAW_OSD_DropHistogramBitmaps();  // they live in the engine's heap
        QvEngine_shutdown();
    }

    // The scenarios the application loads: the echo scene unless a test needs its own.
    virtual void install_scenarios() { install_echo_scenario(); }

    // Runs the application's loop over every message waiting in mailbox 4, then one more
    // update so that scene events posted last reach the listeners.
    static int32_t pump() {
        int32_t handled = 0;
        alignas(AppMsg) uint8_t buffer[APP_MSG_SIZE];
        for (;;) {
            int32_t length = CMN_RcvMbfTmo(APP_MBF, buffer, 0);
            if (length < 0) break;
            app_Step(buffer, length);
            ++handled;
        }
        app_Step(nullptr, -1);
        return handled;
    }
    static int32_t waiting() {
        CmnMbfStatus status{};
        CMN_RefMbf(APP_MBF, &status);
        return static_cast<int32_t>(status.msg_count);
    }
    // The notification entry, as the event manager (or capture control) calls it.
    static int32_t notify(uint16_t code, std::vector<uint8_t> data = {}) {
        std::vector<uint8_t> e = event(code, std::move(data));
        return APP_SendEventNotifyCb(e.data());
    }
    // Both boot events: the application dispatches to its screens from now on.
    void boot() {
        notify(EVNT_CODE_APP_STATUS, {0});
        notify(EVNT_CODE_HOST_COMM_FIRST);
        pump();
        ASSERT_TRUE(evth_IsBootComplete());
        APP_DbgEventHistoryClear();
    }
    // The start factor (the first byte of the common configuration data, whose two low bits
    // it is), read into the status block at once.
    static void set_start_factor(uint8_t t) {
        CmnCnfData area{};
        CMN_GetConfData(CNF_DD_COMM_DATA, &area);
        ASSERT_NE(area.logical, nullptr);
        area.logical[0] = t;
        APP_ReadStartFactor();
    }
    // A scene event as the engine delivers it from a scene: with its parameters.
    static int32_t scene(std::vector<uint32_t> params) {
        SceneRecord record(params);
        return evth_GodListener(nullptr, APP_GetCurrentContext(), record.params(), record.event(), nullptr);
    }
    // The scene engine enters a state of the current module.
    static int32_t enter(uint32_t state) { return scene({EVTH_EVENT_STATE_ENTRY, state}); }
    // The scene events the listener chain received since the history was last cleared.
    static std::vector<uint32_t> history() {
        const uint32_t* h = APP_DbgEventHistory();
        std::vector<uint32_t> out;
        for (uint32_t i = 1; i <= h[0]; ++i) out.push_back(h[i]);
        return out;
    }
    static bool saw(uint32_t event) {
        std::vector<uint32_t> h = history();
        return std::find(h.begin(), h.end(), event) != h.end();
    }

    sys::AttachThread attach_;
};

}  // namespace apptest
