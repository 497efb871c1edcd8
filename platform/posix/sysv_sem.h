// System V semaphore sets of the product (semget, semctl, semtimedop), kept inside the
// process on the platform's waits so that virtual time sees a blocked semaphore operation.
// Only private sets exist here (IPC_PRIVATE): no other process could share one.
//
// Results follow the system calls: -1 with errno on failure. SEM_UNDO is accepted; its
// adjustment has no effect, since the sets end with the process anyway.
#pragma once

#include <sys/ipc.h>
#include <sys/sem.h>
#include <ctime>

namespace posix {

// A new set of `count` semaphores (1..32), all 0. Any key other than IPC_PRIVATE, or no
// IPC_CREAT in the flags: ENOENT.
int semget(key_t key, int count, int flags);
// SETVAL (value 0..32767) and GETVAL of one semaphore, IPC_RMID of the set (waiters wake
// with EIDRM). Other commands: EINVAL.
int semctl(int id, int number, int command, int value = 0);
// Applies the operations all at once when they can all be applied; otherwise waits (no
// wait with IPC_NOWAIT: EAGAIN) until they can, or until the relative time-out (null: no
// limit) passes: EAGAIN. The set removed meanwhile: EIDRM.
int semtimedop(int id, struct sembuf* operations, size_t count, const struct timespec* timeout);

}  // namespace posix
