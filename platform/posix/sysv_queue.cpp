#include "platform/posix/sysv_queue.h"

namespace posix {

int msgget(key_t key, int flags) { return ::msgget(key, flags); }
int msgctl(int id, int command, struct msqid_ds* buffer) { return ::msgctl(id, command, buffer); }

}  // namespace posix
