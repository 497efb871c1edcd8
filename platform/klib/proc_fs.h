// /proc entries with the read_proc/write_proc handlers of the 2.6 kernel. An entry
// "driver/pl320" appears in the device switch as "/proc/driver/pl320".
#pragma once

#include "platform/klib/fs.h"

typedef int(read_proc_t)(char* page, char** start, off_t offset, int count, int* eof, void* data);
typedef int(write_proc_t)(struct file* file, const char __user* buffer, unsigned long count, void* data);

struct proc_dir_entry {
    const char* name;
    mode_t mode;
    read_proc_t* read_proc;
    write_proc_t* write_proc;
    void* data;
};

// A read hands the handler at most this many bytes of the one page it fills.
#define PAGE_SIZE 4096UL
#define PROC_BLOCK_SIZE (PAGE_SIZE - 1024)

// parent: null (the /proc root). Null when the entry exists or memory is short.
struct proc_dir_entry* create_proc_entry(const char* name, mode_t mode, struct proc_dir_entry* parent);
void remove_proc_entry(const char* name, struct proc_dir_entry* parent);
