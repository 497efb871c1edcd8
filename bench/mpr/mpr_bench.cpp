// The media core runtime against plain equivalents:
// - a message round trip between two threads through MprUtil_MsgQueue, against a bounded
//   queue on std::mutex and std::condition_variable of the same shape;
// - counted operator new[]/delete[] (this program's), against the C++ library's own
//   operator new/delete, found behind the counted ones with dlsym(RTLD_NEXT);
// - pool allocation (distributer and budgeted allocator), against malloc/free.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "mpr/memlib/mem_base.h"
#include "mpr/utils/mpr_util_msgq.h"
#include "mpr/utils/mpr_util_thread.h"
#include "../bench_main.h"

namespace {

// ---- queue round trip ---------------------------------------------------------------------

struct MprPair {
    MprUtil_MsgQueue request{16, 16};
    MprUtil_MsgQueue answer{16, 16};
};

int mpr_echo(void* arg) {
    auto* pair = static_cast<MprPair*>(arg);
    UInt8 data[16];
    for (;;) {
        UInt32 id = 0, param = 0, size = 0;
        pair->request.Receive(&id, &param, data, &size, -1);
        if (id == 0) return 0;
        pair->answer.Send(id, param, data, size, -1);
    }
}

void BM_MsgQueueRoundTrip(benchmark::State& state) {
    MprPair pair;
    MprUtil_Thread thread(mpr_echo, &pair, 69);
    thread.Start();
    UInt8 data[16] = {1, 2, 3, 4};
    for (auto _ : state) {
        UInt32 id = 0, param = 0, size = 0;
        pair.request.Send(7, 8, data, 4, -1);
        pair.answer.Receive(&id, &param, data, &size, -1);
        benchmark::DoNotOptimize(id);
    }
    pair.request.Send(0, 0, nullptr, 0, -1);
    thread.Join();
}
BENCHMARK(BM_MsgQueueRoundTrip)->UseRealTime();

// The same bounded queue of {id, parameter, data}, on the host's own primitives; like the
// media core's, it wakes after unlocking.
class PlainQueue {
public:
    void Send(UInt32 id, UInt32 param, const void* data, UInt32 size) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_notFull.wait(lock, [&] { return m_count < kCount; });
        Slot& s = m_slots[(m_head + m_count) % kCount];
        s.id = id;
        s.param = param;
        s.size = size;
        if (size != 0) std::memcpy(s.data, data, size);  // a message without data may come with none
        ++m_count;
        lock.unlock();
        m_notEmpty.notify_all();
    }
    void Receive(UInt32* id, UInt32* param, void* data, UInt32* size) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_notEmpty.wait(lock, [&] { return m_count > 0; });
        Slot& s = m_slots[m_head];
        *id = s.id;
        *param = s.param;
        *size = s.size;
        if (s.size != 0) std::memcpy(data, s.data, s.size);
        m_head = (m_head + 1) % kCount;
        --m_count;
        lock.unlock();
        m_notFull.notify_all();
    }

private:
    static constexpr UInt32 kCount = 16;
    struct Slot {
        UInt32 id, param, size;
        UInt8 data[16];
    };
    std::mutex m_mutex;
    std::condition_variable m_notFull, m_notEmpty;
    Slot m_slots[kCount];
    UInt32 m_head = 0, m_count = 0;
};

void BM_PlainQueueRoundTrip(benchmark::State& state) {
    PlainQueue request, answer;
    std::thread echo([&] {
        UInt8 data[16];
        for (;;) {
            UInt32 id = 0, param = 0, size = 0;
            request.Receive(&id, &param, data, &size);
            if (id == 0) return;
            answer.Send(id, param, data, size);
        }
    });
    UInt8 data[16] = {1, 2, 3, 4};
    for (auto _ : state) {
        UInt32 id = 0, param = 0, size = 0;
        request.Send(7, 8, data, 4);
        answer.Receive(&id, &param, data, &size);
        benchmark::DoNotOptimize(id);
    }
    request.Send(0, 0, nullptr, 0);
    echo.join();
}
BENCHMARK(BM_PlainQueueRoundTrip)->UseRealTime();

// ---- counted allocation -------------------------------------------------------------------

using NewArray = void* (*)(size_t);
using DeleteArray = void (*)(void*);

void BM_CountedNewDelete(benchmark::State& state) {
    auto size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void* p = ::operator new[](size);
        benchmark::DoNotOptimize(p);
        ::operator delete[](p);
    }
}
BENCHMARK(BM_CountedNewDelete)->Arg(16)->Arg(64)->Arg(256)->Arg(4096);

void BM_LibraryNewDelete(benchmark::State& state) {
    // The library's operator new[] would call the counted operator new; its plain
    // operator new and delete call malloc and free directly.
    static auto library_new = reinterpret_cast<NewArray>(dlsym(RTLD_NEXT, "_Znwm"));
    static auto library_delete = reinterpret_cast<DeleteArray>(dlsym(RTLD_NEXT, "_ZdlPv"));
    if (library_new == nullptr || library_delete == nullptr) {
        state.SkipWithError("the C++ library's operator new[] is not reachable");
        return;
    }
    auto size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void* p = library_new(size);
        benchmark::DoNotOptimize(p);
        library_delete(p);
    }
}
BENCHMARK(BM_LibraryNewDelete)->Arg(16)->Arg(64)->Arg(256)->Arg(4096);

// ---- pools ----------------------------------------------------------------------------------

void BM_DistributerAllocFree(benchmark::State& state) {
    auto size = static_cast<UInt32>(state.range(0));
    Mem_Distributer pool(1 << 20, nullptr);
    for (auto _ : state) {
        void* p = pool.Alloc(size, Mem_Distributer::kFront, 0);
        benchmark::DoNotOptimize(p);
        pool.Free(p);
    }
}
BENCHMARK(BM_DistributerAllocFree)->Arg(64)->Arg(4096);

void BM_BudgetedAllocFree(benchmark::State& state) {
    auto size = static_cast<UInt32>(state.range(0));
    Mem_Allocator pool(1 << 20, true);
    for (auto _ : state) {
        void* p = pool.Alloc(size, 0, Mem_Base::kNoTag);
        benchmark::DoNotOptimize(p);
        pool.Free(p);
    }
}
BENCHMARK(BM_BudgetedAllocFree)->Arg(64)->Arg(4096);

void BM_MallocFree(benchmark::State& state) {
    auto size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void* p = std::malloc(size);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_MallocFree)->Arg(64)->Arg(4096);

}  // namespace

int main(int argc, char** argv) { return bench::main(argc, argv); }
