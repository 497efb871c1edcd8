/*
 * Wraps one system thread from its creation to its removal from the thread tables. The constructor
 * settles policy and priority, Start copies them into the creation attributes, and ThreadInit, on
 * the new thread, registers it and then calls the entry. m_thread is null until a creation
 * succeeds, and Join and IsSelf rely on that.
 */
#include "mpr/utils/mpr_util_thread.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mpr/utils/onew.h"
#include "platform/sys/sys.h"

MprUtil_Thread::MprUtil_Thread(MprUtil_ThreadEntry entry, void* argument, ThreadInfo::Tid tid)
    : m_tid(tid), m_thread(nullptr), m_priority(0), m_policy(0), mp_entry(entry), mp_argument(argument),
      mb_started(0) {
    ThreadInfo::GetSchedParam(tid, &m_policy, &m_priority);
}

MprUtil_Thread::MprUtil_Thread(MprUtil_ThreadEntry entry, void* argument)
    : m_tid(ThreadInfo::kUndeclared), m_thread(nullptr), m_priority(0), m_policy(ThreadInfo::kOther),
      mp_entry(entry), mp_argument(argument), mb_started(0) {}

MprUtil_Thread::~MprUtil_Thread() {
    // The entries are removed here and not when the entry returns, so an ended thread stays listed
    // until its object is destroyed.
    ThreadList::Unregister(m_thread);
    onew::RemoveThread(m_thread);
}

int MprUtil_Thread::SetNormalPolicy() {
    if (mb_started != 0) return 0;
    m_policy = ThreadInfo::kOther;
    return 1;
}

int MprUtil_Thread::Start() {
    // Stays set even if the creation below fails, so SetNormalPolicy returns 0 from here on.
    mb_started = 1;
    sys::ThreadAttr attr;
    attr.policy = m_policy == ThreadInfo::kFifo         ? sys::Policy::Fifo
                  : m_policy == ThreadInfo::kRoundRobin ? sys::Policy::RoundRobin
                                                        : sys::Policy::Other;
    attr.priority = static_cast<int>(m_priority);
    // The thread runs with its own Tid's policy and priority, not its creator's.
    attr.explicit_sched = true;
    attr.name = ThreadInfo::GetName(m_tid);
    int rc = sys::thread_create(&m_thread, attr, &MprUtil_Thread::ThreadInit, this);
    if (rc != 0) {
        // Whatever the failed call left in the handle is dropped, so that Join returns 0 and
        // IsSelf false.
        m_thread = nullptr;
        std::fprintf(stderr, "MprUtil_Thread: cannot start \"%s\" (Tid %u): %s\n", attr.name.c_str(), m_tid,
                     std::strerror(rc));
        return rc;
    }
    ThreadList::Register(m_tid, m_thread);
    return 0;
}

// The thread registers itself, so that its own first allocations and look-ups already see
// its Tid: a thread above its creator's priority runs before the creator is back from
// starting it.
void* MprUtil_Thread::ThreadInit(void* self) {
    auto* thread = static_cast<MprUtil_Thread*>(self);
    // Asks for its own handle instead of reading m_thread, which the creator's thread_create call
    // may not have stored yet.
    ThreadList::Register(thread->m_tid, sys::thread_self());
    onew::AddThread(sys::thread_self(), static_cast<Int32>(thread->m_tid));
    ThreadList::RegisterSelf(thread->m_tid, thread->m_policy, thread->m_priority);
    // The entry's int result is dropped; Join reports only the result of the join itself.
    thread->mp_entry(thread->mp_argument);
    return nullptr;
}

// The handle is kept after the join because the destructor needs it, so a second Join would pass
// the same handle to thread_join again.
int MprUtil_Thread::Join() { return m_thread != nullptr ? sys::thread_join(m_thread) : 0; }
bool MprUtil_Thread::IsSelf() const { return m_thread != nullptr && sys::thread_self() == m_thread; }
sys::ThreadHandle MprUtil_Thread::GetSelf() { return sys::thread_self(); }

void MprUtil_SRand(unsigned int seed) { std::srand(seed); }
int MprUtil_Rand() { return std::rand(); }
int MprUtil_GetPid() { return sys::process_id(); }
