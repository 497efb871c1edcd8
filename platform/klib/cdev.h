// Character device regions and cdevs. The platform names their nodes: major 241's minors
// appear as "/dev/cnflasha<minor>" once a cdev covering them is added.
#pragma once

#include "platform/klib/fs.h"

struct cdev {
    struct module* owner;
    const struct file_operations* ops;
    dev_t dev;
    unsigned int count;
};

int register_chrdev_region(dev_t from, unsigned int count, const char* name);  // -EBUSY when taken
void unregister_chrdev_region(dev_t from, unsigned int count);
void cdev_init(struct cdev* cdev, const struct file_operations* fops);
int cdev_add(struct cdev* cdev, dev_t dev, unsigned int count);
void cdev_del(struct cdev* cdev);
