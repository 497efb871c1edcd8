// Misc character devices: the kernel's own registration and the platform's misc-device
// service. A registered node appears in the device switch as "/dev/<name>".
#pragma once

#include "platform/klib/fs.h"

#define MISC_MAJOR 10
#define MISC_DYNAMIC_MINOR 255

struct miscdevice {
    int minor;
    const char* name;
    const struct file_operations* fops;
};

int misc_register(struct miscdevice* misc);
int misc_deregister(struct miscdevice* misc);

// The platform's misc-device service. The record stays the caller's until deregistered.
#define QIRUMISC_CHAR 0
#define QIRUMISC_BLOCK 1
struct gendisk;
struct qirumisc_dev {
    int kind;  // QIRUMISC_CHAR or QIRUMISC_BLOCK
    int minor;
    const char* name;
    const struct file_operations* fops;
    struct gendisk* disk;
};

int qirumisc_register(struct qirumisc_dev* record);
void qirumisc_deregister(struct qirumisc_dev* record);
