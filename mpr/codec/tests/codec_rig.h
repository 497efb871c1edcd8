// The simulated codec as the movie decoder's and encoder's cases find it: a fresh machine with
// the media core's payload area and the codec driver open (its engine off: the case writes the
// codec's indexes itself), the interface's area in the machine's RAM, the owner's record of
// the filter's events and the side-information factors the filter reports.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "mpr/codec/codec_device.h"
#include "mpr/codec/codec_mon_lib.h"
#include "mpr/memlib/mem_info.h"
#include "platform/hw/hw.h"
#include "platform/sys/sys.h"
#include "sim/avcodec/avcodec.h"
#include "sim/testkit/testkit.h"

namespace codectest {

constexpr UInt32 kPayloadPhys = 0x16000000;
constexpr UInt32 kAreaPhys = 0x16100000;
constexpr UInt32 kAreaSize = 0x100000;

// The events the filter's owner got, each as the case keeps it (`Seen`, with its `event`),
// waited for on machine time.
template <typename Seen>
class EventLog {
public:
    void Add(Seen seen) {
        m_mutex.lock();
        m_events.push_back(std::move(seen));
        m_cond.broadcast();
        m_mutex.unlock();
    }
    // Waits until `count` events of the kind have come (a second of machine time at most).
    bool WaitFor(UInt32 event, size_t count = 1) {
        int64_t deadline = sys::monotonic_ns() + sys::kNsPerSec;
        m_mutex.lock();
        auto seen = [&] {
            size_t n = 0;
            for (const Seen& s : m_events) n += s.event == event ? 1 : 0;
            return n >= count;
        };
        while (!seen() && m_cond.wait_until_monotonic(m_mutex, deadline)) {
        }
        bool ok = seen();
        m_mutex.unlock();
        return ok;
    }
    std::vector<Seen> Events() {
        m_mutex.lock();
        std::vector<Seen> copy = m_events;
        m_mutex.unlock();
        return copy;
    }

private:
    sys::Mutex m_mutex;
    sys::CondVar m_cond;
    std::vector<Seen> m_events;
};

// Side-information factors come from the filter's caller and from the completion thread.
struct EtcFactors {
    sys::Mutex mutex;
    std::vector<UInt32> factors;
    std::vector<UInt32> Get() {
        mutex.lock();
        std::vector<UInt32> copy = factors;
        mutex.unlock();
        return copy;
    }
};

inline void record_etc(UInt32 factor, void* context) {
    auto* etc = static_cast<EtcFactors*>(context);
    etc->mutex.lock();
    etc->factors.push_back(factor);
    etc->mutex.unlock();
}

class CodecRig : public ::testing::Test {
protected:
    void StartCodec(const char* machine) {
        testkit::fresh_machine(machine);
        auto* payload = static_cast<UInt8*>(hw::ram_ptr(kPayloadPhys, 4096));
        MemInfo::m_fixedArea[7] = MemAreaInfo{payload, kPayloadPhys, 4096, 0,
                                              static_cast<Int64>(reinterpret_cast<uintptr_t>(payload)) - kPayloadPhys};
        sim::avcodec_engine(false);  // the test writes the codec's indexes itself
        CodecDrv::Open();
        // The RAM outlasts a machine of the process: the area is cleared, as a power-on
        // finds it, so that no index an earlier case left in its status records counts.
        hw::ram_zero(kAreaPhys, kAreaSize);
        m_base = static_cast<UInt8*>(hw::ram_ptr(kAreaPhys, kAreaSize));
        m_offset = static_cast<Int64>(reinterpret_cast<uintptr_t>(m_base)) - kAreaPhys;
    }
    // After the interface is gone.
    void EndCodec() {
        CodecDrv::Close();
        MemInfo::m_fixedArea[7] = MemAreaInfo{};
    }
    CodecAreaInfo Area(UInt32 at, UInt32 size) { return {reinterpret_cast<uintptr_t>(m_base + at), size, m_offset}; }
    // The codec's commands of the request sent so far.
    std::vector<sim::AvcodecCommand> Sent(UInt32 request) {
        std::vector<sim::AvcodecCommand> out;
        for (const auto& c : sim::avcodec_commands()) {
            if (c.request == request) out.push_back(c);
        }
        return out;
    }

    sys::AttachThread m_attached;
    UInt8* m_base = nullptr;
    Int64 m_offset = 0;
    EtcFactors m_etc;
};

}  // namespace codectest
