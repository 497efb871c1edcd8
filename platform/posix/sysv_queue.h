// System V message queues: the host's own, passed through, so that product code reaches
// them through this layer as it does files.
#pragma once

#include <sys/msg.h>
#include <sys/types.h>

namespace posix {

// A queue this process makes (IPC_CREAT: a private one, or a key's that did not exist) is
// removed at the process's end, by exit or sys::end_process, unless removed before.
int msgget(key_t key, int flags);
int msgctl(int id, int command, struct msqid_ds* buffer);
int msgsnd(int id, const void* message, size_t size, int flags);
ssize_t msgrcv(int id, void* message, size_t size, long type, int flags);
// The key a product's queue key (0x11010001) has in this camera instance: cameras running side
// by side (each with its own sandbox root) never share a queue. It is ftok of the sandbox
// root with the key's low byte, which an outside tool given the root computes alike; the
// product key itself when the root cannot be named.
key_t instance_key(key_t product_key);
key_t instance_key_of(const char* root, key_t product_key);

}  // namespace posix
