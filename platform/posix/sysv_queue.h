// System V message queues: the host's own, passed through, so that product code reaches
// them through this layer as it does files.
#pragma once

#include <sys/msg.h>
#include <sys/types.h>

namespace posix {

int msgget(key_t key, int flags);
int msgctl(int id, int command, struct msqid_ds* buffer);
int msgsnd(int id, const void* message, size_t size, int flags);
ssize_t msgrcv(int id, void* message, size_t size, long type, int flags);

}  // namespace posix
