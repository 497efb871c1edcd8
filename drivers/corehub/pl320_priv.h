// Between the PL320 mailbox driver and its message history.
#pragma once

#include "drivers/corehub/ipcm.h"
#include "platform/klib/proc_fs.h"

#define PL320_LOG_ENTRIES 20

// Records a message that passed mailbox `mbox` (sent or received), when the filter lets it.
void pl320_log_record(u32 mbox, struct ipcm_msg* message);
int pl320_proc_read(char* page, char** start, off_t off, int count, int* eof, void* data);
int pl320_proc_write(struct file* file, const char __user* buffer, unsigned long count, void* data);
void pl320_log_reset(void);
