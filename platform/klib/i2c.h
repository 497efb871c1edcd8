// The kernel's I2C message record, as I2C controller drivers take it.
#pragma once

#include "platform/klib/kernel.h"

struct i2c_msg {
    u16 addr;   // 7-bit device address
    u16 flags;
    u16 len;    // bytes in buf
    u8* buf;
};

#define I2C_M_RD 0x0001
#define I2C_M_TEN 0x0010
#define I2C_M_RECV_LEN 0x0400
#define I2C_M_NO_RD_ACK 0x0800
#define I2C_M_IGNORE_NAK 0x1000
#define I2C_M_REV_DIR_ADDR 0x2000
#define I2C_M_NOSTART 0x4000
