// Stand-in: the release-lock service comes with the release-lock task. Until then no
// factor is set and every slot is empty.
#include "app/sys/sys_rl.h"

uint32_t SYS_RL_GetSharedStatus() { return 0; }
uint32_t SYS_RL_GetStatus() { return 0; }
uint32_t SYS_RL_GetMask(int32_t) { return 0; }
