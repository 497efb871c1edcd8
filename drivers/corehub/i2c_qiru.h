// The I2C master controller driver of corehub_drv: transfers of kernel I2C messages for
// other kernel modules (avlink_drv's transmitter access), blocking or queued.
#pragma once

#include "platform/klib/i2c.h"

// Blocks until every message is done: the total length of the messages, or -EINVAL (null
// array, speed other than 0 or 1, a read of length 0), -EINTR, -ENOSYS (a flag the
// controller cannot do), -EFAULT (enable not confirmed, a frame's count differs), -EIO (bus
// not idle), -ENODEV (no acknowledge after three retries), -EBUSY (time-out), -1 (a register
// stayed write-pending). Process context only.
int i2c_qiru_xfer(struct i2c_msg* msgs, int num, int speed);
// Queues the transfer for the driver's thread, which calls callback(arg, result) with what
// i2c_qiru_xfer gave. 0, -EINVAL (null msgs or callback) or -ENOMEM. The messages and their
// buffers stay the caller's until the callback. Any context. A request queued across a
// suspend runs after the resume; one still queued at the driver's exit ends with
// -ESHUTDOWN.
int i2c_qiru_xfer_async(struct i2c_msg* msgs, int num, int speed, void (*callback)(void* arg, int result), void* arg);

// Row of corehub_drv's driver table.
int i2c_qiru_init(void);
void i2c_qiru_exit(void);
