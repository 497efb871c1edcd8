// Cell tables written by register field: built into descriptors and cells on first use.
#pragma once

#include <initializer_list>

#include "drivers/avlink/hdmi_core.h"

struct hdmi_field_op {
    u8 kind;  // HDMI_TX_SET_SHADOW, HDMI_TX_WRITE_ASYNC, HDMI_TX_TIMER
    u16 address;
    u8 high;
    u8 low;
    s32 value;
};

#define HDMI_OP_S(address, high, low, value) {HDMI_TX_SET_SHADOW, address, high, low, value}
#define HDMI_OP_SB(address, value) {HDMI_TX_SET_SHADOW, address, 7, 0, value}
#define HDMI_OP_W(address, high, low, value) {HDMI_TX_WRITE_ASYNC, address, high, low, value}
#define HDMI_OP_WB(address) {HDMI_TX_WRITE_ASYNC, address, 7, 0, HDMI_TX_SHADOW_AS_IS}
#define HDMI_OP_T(ticks) {HDMI_TX_TIMER, 0, 0, 0, ticks}
// The audio clock regeneration value N (20 bits) and the sampling-frequency code.
#define HDMI_OP_N(n, code) \
    HDMI_OP_S(0x7201, 3, 0, ((n) >> 16) & 0xF), HDMI_OP_SB(0x7202, ((n) >> 8) & 0xFF), HDMI_OP_SB(0x7203, (n) & 0xFF), \
        HDMI_OP_S(0x7215, 7, 4, code)

#define HDMI_TABLE_MAX 56
#define HDMI_BUILT(ops) {ops, (int)ARRAY_SIZE(ops), {}, {}, false}

struct hdmi_built_table {
    const struct hdmi_field_op* ops;
    int count;
    struct hdmi_reg_desc descs[HDMI_TABLE_MAX];
    struct hdmi_tx_cell cells[HDMI_TABLE_MAX];
    bool built;
};

static inline void hdmi_core_build(struct hdmi_built_table* t) {
    if (t->built) return;
    for (int i = 0; i < t->count && i < HDMI_TABLE_MAX; i++) {
        const struct hdmi_field_op* op = &t->ops[i];
        struct hdmi_reg_desc* d = &t->descs[i];
        d->address = op->address;
        d->mask = (u8)((0xFFu << op->low) & (0xFFu >> (7 - op->high)));
        d->shift = op->low;
        d->shadow = op->kind == HDMI_TX_TIMER ? NULL : hdmi_tx_shadow_byte(op->address);
        t->cells[i] = {op->kind, op->kind == HDMI_TX_TIMER ? NULL : d, op->value, NULL};
    }
    t->built = true;
}

static inline int hdmi_core_queue_built(struct hdmi_tx_connection* conn, struct hdmi_built_table* t) {
    hdmi_core_build(t);
    return hdmi_tx_add_exec_cell_ptr(conn, t->cells, t->count);
}

