#include "platform/posix/sysv_queue.h"

namespace posix {

int msgget(key_t key, int flags) { return ::msgget(key, flags); }
int msgctl(int id, int command, struct msqid_ds* buffer) { return ::msgctl(id, command, buffer); }
int msgsnd(int id, const void* message, size_t size, int flags) { return ::msgsnd(id, message, size, flags); }
ssize_t msgrcv(int id, void* message, size_t size, long type, int flags) {
    return ::msgrcv(id, message, size, type, flags);
}

}  // namespace posix
