#include "platform/posix/sysv_queue.h"

#include <sys/ipc.h>

#include "platform/sys/sys.h"

namespace posix {

int msgget(key_t key, int flags) { return ::msgget(key, flags); }
int msgctl(int id, int command, struct msqid_ds* buffer) { return ::msgctl(id, command, buffer); }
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
