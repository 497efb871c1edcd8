// The capture storage server on a card: the file server's rig, the timer, event-manager and
// capture storage tasks, the size tables of the estimate seeded, and the companion's side of
// a shot (the header in area 3, the start, the encoded file, the write request).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/extif/extif_spool.h"
#include "app/sys/sys_tasks.h"
#include "app/sys/sys_timer.h"
#include "app/capture/rec_ctrl.h"
#include "app/sys/sys_rl.h"
#include "platform/bkup/bkup.h"
#include "sim/cardslot/cardslot.h"
#include "fs/file_ctrl/stl_parse.h"
#include "fs/file_ctrl/tests/file_srv_fixture.h"
#include "recsrv/src/recstrg/rec_strg.h"
#include "sim/stillenc/stillenc.h"
#include "sim/testkit/testkit.h"

namespace strgtest {

using namespace filetest;

inline constexpr uint32_t kDataAt = 0x10000;

inline void start_thread(const char* name, void (*entry)()) {
    sys::ThreadHandle h = nullptr;
    sys::ThreadAttr attr;
    attr.name = name;
    sys::thread_create(&h, attr, [](void* e) -> void* {
        reinterpret_cast<void (*)()>(e)();
        return nullptr;
    }, reinterpret_cast<void*>(entry));
}

inline bool have_tool(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0; }

class CaptureStorage : public FileSrvRig {
protected:
    void boot_storage(const std::string& name) {
        boot(name, CardKind::Vx);
        if (HasFatalFailure()) return;
        start_thread("tsk_sys_timer_mgr", tsk_sys_timer_mgr);
        start_thread("tsk_evnt_mgr", tsk_evnt_mgr);
        start_thread("tsk_rec_strg", tsk_rec_strg);
        sys::sleep_ns(100 * 1000000ll);
        // The size tables: 6,000,000 bytes a fine large JPEG, a margin of 12/10.
        Bkup_write(0x1104000, 6000000);
        Bkup_write(0x1107d00, 12);
        Bkup_write(0x1107c00, 10);
        Bkup_write(0x1107e00, 0);
        REC_STRG_Init();
    }

    // A fresh header at the start of area 3, as the companion lays it out before a start.
    static SpoolHeader* fresh_header() {
        CmnCnfData area{};
        CMN_GetConfData(CNF_AV_DATAFLOW, &area);
        std::memset(area.logical, 0, SPOOL_HEADER_SIZE);
        auto* header = reinterpret_cast<SpoolHeader*>(area.logical);
        header->type = SPOOL_RECORD_TYPE_STILL;
        return header;
    }
    // The start of a capture of `kind` (and `step`) on a header, with a settings block.
    static int32_t start(SpoolHeader* header, uint32_t kind, uint8_t step = 0) {
        static uint8_t settings[128] = {};
        RecStrgStartCapt record{reinterpret_cast<uintptr_t>(header), 0, settings, 0, 0, kind, step};
        return REC_STRG_StartCapture(&record);
    }
    // The write request of a header whose parts are in place.
    static int32_t write(SpoolHeader* header) {
        struct {
            uintptr_t header;
            uint32_t word;
        } request{reinterpret_cast<uintptr_t>(header), 0};
        return REC_STRG_WriteCaptureFile(&request, sizeof request);
    }
    // A part's bytes at `at` in area 3 as one area of the header ({physical, logical, size}).
    static SpoolArea place(uint32_t at, const std::vector<uint8_t>& bytes, uint32_t room) {
        CmnCnfData area{};
        CMN_GetConfData(CNF_AV_DATAFLOW, &area);
        std::memcpy(area.logical + at, bytes.data(), bytes.size());
        return SpoolArea{(area.physical + at) | CMN_PHYS_FLAG, uint32_t(reinterpret_cast<uintptr_t>(area.logical) + at),
                         room};
    }

    // The companion's side of one shot: header in area 3, capture started, the encoded file
    // beside the header, then the write request. Returns the start's result.
    int32_t shot(uint32_t seed, uint32_t forced_total = 0) {
        SpoolHeader* header = fresh_header();
        int32_t started = start(header, REC_STRG_CAPT_NORMAL);
        if (started != 0) return started;
        file_ = encode(header, seed);
        header->jpegArea[0] = place(kDataAt, file_, 0x200000);
        header->jpegOffset = 0;
        header->jpegTotal = forced_total != 0 ? forced_total : uint32_t(file_.size());
        return write(header);
    }

    // The still the companion encodes for a started header: its names and date.
    static std::vector<uint8_t> encode(const SpoolHeader* header, uint32_t seed) {
        sim::stillenc::StillInfo info;
        info.width = 320;
        info.height = 240;
        info.model = std::string(header->model, strnlen(header->model, sizeof header->model));
        info.make = std::string(header->maker, strnlen(header->maker, sizeof header->maker));
        info.date = {header->date.year, header->date.month, header->date.day, header->date.hour, header->date.minute,
                     header->date.second};
        info.seed = seed;
        return sim::stillenc::encode_still(info);
    }

    // The write is over once the server has gone idle; then the card is read.
    bool wait_listed(const std::string& name) {
        for (int i = 0; i < 100 && REC_STRG_IsWriting(); ++i) sys::sleep_ns(50 * 1000000ll);
        sys::sleep_ns(200 * 1000000ll);
        return listing().find(name) != std::string::npos;
    }

    std::vector<uint8_t> file_;
};

}  // namespace strgtest
