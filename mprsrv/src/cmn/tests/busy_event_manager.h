// Test help: the event manager busy while the server sends it something. Its mailbox is
// filled up, and a side thread takes one message each 20 ms (virtual time) while `work` runs on
// the calling thread; a send that does not wait for room finds no room and loses its message.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "platform/sys/sys.h"

namespace mprsrv_testing {

struct BusyEventManager {
    std::vector<std::pair<uint16_t, uint16_t>> heads;
    std::atomic<bool> done{false};
    bool take() {
        uint8_t buffer[EVNT_MGR_MSG_SIZE];
        if (CMN_RcvMbfTmo(EVNT_MGR_MBF, buffer, 0) <= 0) return false;
        uint16_t head[2];
        std::memcpy(head, buffer, sizeof head);
        if (head[0] != 0x0BAD) heads.emplace_back(head[0], head[1]);
        return true;
    }
};

// Gives the {module, event} heads of every message sent to the event manager while `work` ran
// (the fillers left out); the mailbox is empty afterwards.
inline std::vector<std::pair<uint16_t, uint16_t>> with_busy_event_manager(const std::function<void()>& work) {
    sys::AttachThread attached;  // the clock moves only while this thread waits
    uint8_t filler[EVNT_MGR_MSG_SIZE] = {};
    const uint16_t filler_head[2] = {0x0BAD, 0x0BAD};
    std::memcpy(filler, filler_head, sizeof filler_head);
    int filled = 0;
    while (filled < 1000 && CMN_SndMbfNoWait(EVNT_MGR_MBF, filler, EVNT_MGR_MSG_SIZE) == 0) ++filled;
    EXPECT_GT(filled, 0);
    static BusyEventManager s_manager;
    s_manager.heads.clear();
    s_manager.done.store(false);
    sys::ThreadHandle handle = nullptr;
    sys::ThreadAttr attr;
    attr.name = "busy_evnt_mgr";
    EXPECT_EQ(0, sys::thread_create(&handle, attr, [](void*) -> void* {
        while (!s_manager.done.load()) {
            sys::sleep_ns(20 * 1000 * 1000);
            s_manager.take();
        }
        return nullptr;
    }, nullptr));
    work();
    s_manager.done.store(true);
    if (handle != nullptr) {
        EXPECT_EQ(0, sys::thread_join(handle));
    }
    while (s_manager.take()) {
    }
    return s_manager.heads;
}

}  // namespace mprsrv_testing
