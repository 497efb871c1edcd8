// Terminals: tty nodes of major 4, their termios, line disciplines and kernel consoles.
//
// A tty node (made with klib::tty_create) opens on the ordinary discipline (0): what the
// user writes goes to the line's hardware (klib::tty_output), what the hardware receives
// (klib::tty_input) is read back. TIOCSETD switches the tty to a registered discipline,
// whose operations then serve read, write, ioctl and poll; the tty's own termios answers
// the termios ioctls the discipline leaves to the tty layer (-ENOIOCTLCMD). A registered
// console gets every kernel message printk writes (the lines already in the ring first
// when it asks for the print buffer).
#pragma once

#include "platform/klib/fs.h"
#include "platform/klib/kernel.h"
#include "platform/klib/wait.h"

#define TTY_MAJOR 4
#define NR_LDISCS 30
#define N_TTY 0
#define TTY_LDISC_MAGIC 0x5403

// The termios ioctls and the discipline's.
#define TCGETS 0x5401
#define TCSETS 0x5402
#define TIOCSETD 0x5423
#define TIOCGETD 0x5424
#define TCGETS2 0x802C542A
#define TCSETS2 0x402C542B

#define NCCS 19
typedef unsigned int tcflag_t;
typedef unsigned char cc_t;
typedef unsigned int speed_t;
// The tty's settings: the first 36 bytes are the classic termios (TCGETS), the whole 44
// bytes termios2 (TCGETS2).
struct ktermios {
    tcflag_t c_iflag;
    tcflag_t c_oflag;
    tcflag_t c_cflag;
    tcflag_t c_lflag;
    cc_t c_line;
    cc_t c_cc[NCCS];
    speed_t c_ispeed;
    speed_t c_ospeed;
};
#define KLIB_TERMIOS_SIZE 36
#define KLIB_TERMIOS2_SIZE 44

struct tty_ldisc_ops;
struct tty_struct {
    int index;  // the node's minor
    char name[32];
    struct ktermios termios;
    struct mutex termios_mutex;
    struct tty_ldisc_ops* ldisc;  // the discipline attached (null: the ordinary one)
    void* disc_data;              // the discipline's own data
    int count;                    // open files
    wait_queue_head_t read_wait;  // the ordinary discipline's readers
};

struct poll_table_struct;
struct tty_ldisc_ops {
    int magic;
    const char* name;
    int num;
    int flags;
    int (*open)(struct tty_struct*);
    void (*close)(struct tty_struct*);
    ssize_t (*read)(struct tty_struct*, struct file*, unsigned char __user*, size_t);
    ssize_t (*write)(struct tty_struct*, struct file*, const unsigned char*, size_t);  // a kernel buffer
    int (*ioctl)(struct tty_struct*, struct file*, unsigned int, unsigned long);
    unsigned int (*poll)(struct tty_struct*, struct file*, struct poll_table_struct*);
    // Bytes the tty's hardware received (flags may be null).
    void (*receive_buf)(struct tty_struct*, const unsigned char*, char*, int);
    struct module* owner;
};

// 0, -EINVAL for a number outside 1..NR_LDISCS-1 or no operations, -EBUSY when taken.
int tty_register_ldisc(int disc, struct tty_ldisc_ops* ops);
// 0, -EINVAL, -EBUSY while a tty uses it.
int tty_unregister_ldisc(int disc);
// Whether the caller may change the tty's settings (0: it may).
int tty_check_change(struct tty_struct* tty);

// ---- consoles --------------------------------------------------------------------------------

#define CON_PRINTBUFFER 1
#define CON_ENABLED 4
struct console {
    char name[16];
    // Called with the text of one message (no level prefix), not necessarily ending in a
    // newline, possibly with interrupts disabled: it must not sleep.
    void (*write)(struct console*, const char*, unsigned);
    short flags;
    short index;
    void* data;
    struct console* next;
};
void register_console(struct console* console);
int unregister_console(struct console* console);  // 0, or 1 when it was not registered
