// The two workers of the packet loop: start, cancel, join.
#include <unistd.h>

#include "libs/hostlink/hostlink_internal.h"

struct Thread::Record {
    void* (*entry)(void*);
    void* argument;
    std::atomic<bool> cancelled{false};
};

namespace {
thread_local Thread::Record* t_varsel_worker = nullptr;
}

void varsel_testcancel() {
    if (t_varsel_worker != nullptr && t_varsel_worker->cancelled.load()) throw VarselCancelled{};
}

void* Thread::run(void* opaque) {
    auto* record = static_cast<Record*>(opaque);
    t_varsel_worker = record;
    try {
        record->entry(record->argument);
    } catch (const VarselCancelled&) {
        // Left at a cancellation point; the clean-ups have run on the way out.
    }
    return nullptr;
}

bool Thread::create(void* (*entry)(void*), void* argument, const sys::ThreadAttr& attributes) {
    if (is_created()) return false;
    auto* record = new Record{entry, argument};
    const int rc = sys::thread_create(&handle_, attributes, Thread::run, record);
    if (rc != 0) {
        delete record;
        handle_ = nullptr;
        blog(VarselLog::kThreadError, rc);
        varsel_error("create", "Thread Creation Failed = %d\n", rc);
        return false;
    }
    record_ = record;
    return true;
}

bool Thread::join(void** result) {
    if (!is_created()) return false;
    const int rc = sys::thread_join(handle_, result);
    if (rc != 0) {
        blog(VarselLog::kThreadError, rc);
        varsel_error("join", "Result of Thread[%X] Join = %d\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(handle_)), rc);
        return false;
    }
    handle_ = nullptr;
    delete record_;
    record_ = nullptr;
    return true;
}

bool Thread::cancel() {
    if (!is_created()) return false;
    record_->cancelled = true;
    return true;
}

WorkerThreadManager& WorkerThreadManager::instance() {
    static auto* manager = new WorkerThreadManager();
    return *manager;
}

bool WorkerThreadManager::setup_attributes(sys::ThreadAttr* attributes) {
    // Joinable, SCHED_OTHER, explicit scheduling. The target's 32 KiB stack is not asked of
    // the host: its sanitizers need more than that.
    attributes->policy = sys::Policy::Other;
    attributes->priority = 0;
    attributes->explicit_sched = true;
    attributes->name = "VarselThread";
    return true;
}

bool WorkerThreadManager::run_worker(int slot, void* (*entry)(void*), void* argument) {
    VARSEL_ASSERT("worker_thread_manager", 73, !worker_thread[slot].is_created());
    sys::ThreadAttr attributes;
    if (!setup_attributes(&attributes)) {
        varsel_error("run_worker", "setup thread attributes failed!\n");
        return false;
    }
    return worker_thread[slot].create(entry, argument, attributes);
}

bool WorkerThreadManager::run_workers() {
    for (int slot = 0; slot < 2; ++slot) {
        if (!run_worker(slot, VarselThread, nullptr)) {
            cancel();
            join();
            return false;
        }
    }
    return true;
}

void WorkerThreadManager::cancel() {
    for (Thread& thread : worker_thread) thread.cancel();
}

void WorkerThreadManager::join(int slot) { worker_thread[slot].join(); }

void WorkerThreadManager::join() {
    join(0);
    join(1);
    CleanupMassDataHandlers();
    UnloadVarselPluginModules();
}
