#include "platform/posix/sysv_queue.h"

#include <sys/ipc.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/sys/process_end.h"
#include "platform/sys/sys.h"

namespace posix {

namespace {

// The queues this process made. The host keeps a System V queue until someone removes it:
// a camera's queues would outlive its run (the real camera's go with its power), so the
// process removes what it made at its end, however it ends short of being killed. A forked
// child inherits the list but not the queues: it removes only what it made itself.
struct Made {
    int id;
    pid_t maker;
};
sys::Mutex g_made_lock;
std::vector<Made>& made() {
    static auto* ids = new std::vector<Made>;  // still there for the exit handlers
    return *ids;
}

void remove_made() {
    std::lock_guard<sys::Mutex> guard(g_made_lock);
    pid_t self = ::getpid();
    for (const Made& m : made())
        if (m.maker == self) ::msgctl(m.id, IPC_RMID, nullptr);
    made().clear();
}

void note_made(int id) {
    static const bool s_hooks = [] {
        sys::at_end(remove_made);
        std::atexit(remove_made);
        std::at_quick_exit(remove_made);  // how test programs end
        return true;
    }();
    static_cast<void>(s_hooks);
    std::lock_guard<sys::Mutex> guard(g_made_lock);
    made().push_back(Made{id, ::getpid()});
}

void note_removed(int id) {
    std::lock_guard<sys::Mutex> guard(g_made_lock);
    auto& ids = made();
    ids.erase(std::remove_if(ids.begin(), ids.end(), [id](const Made& m) { return m.id == id; }), ids.end());
}

}  // namespace

int msgget(key_t key, int flags) {
    if ((flags & IPC_CREAT) == 0) return ::msgget(key, flags);
    if (key == IPC_PRIVATE || (flags & IPC_EXCL) != 0) {
        int id = ::msgget(key, flags);
        if (id >= 0) note_made(id);
        return id;
    }
    // Made here or found: only a queue this process made is removed at its end.
    int id = ::msgget(key, flags | IPC_EXCL);
    if (id >= 0) {
        note_made(id);
        return id;
    }
    if (errno != EEXIST) return id;
    return ::msgget(key, flags);
}

int msgctl(int id, int command, struct msqid_ds* buffer) {
    int rc = ::msgctl(id, command, buffer);
    if (rc == 0 && command == IPC_RMID) note_removed(id);
    return rc;
}
int msgsnd(int id, const void* message, size_t size, int flags) { return ::msgsnd(id, message, size, flags); }
ssize_t msgrcv(int id, void* message, size_t size, long type, int flags) {
    return ::msgrcv(id, message, size, type, flags);
}

key_t instance_key_of(const char* root, key_t product_key) {
    key_t key = root != nullptr ? ::ftok(root, int(product_key & 0xFF)) : key_t(-1);
    return key == key_t(-1) ? product_key : key;
}
key_t instance_key(key_t product_key) { return instance_key_of(sys::root().c_str(), product_key); }

}  // namespace posix
