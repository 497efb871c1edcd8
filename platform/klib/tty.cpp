// Terminals: the tty nodes of major 4, their line disciplines and the kernel consoles.
#include "platform/klib/tty.h"

#include <atomic>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/klib/host.h"
#include "platform/klib/internal.h"
#include "platform/klib/spinlock.h"
#include "platform/sys/sys.h"

namespace {

// ---- disciplines ---------------------------------------------------------------------------------

sys::Mutex g_ldisc_mutex;  // the table and the uses; never held while a discipline runs
tty_ldisc_ops* g_ldiscs[NR_LDISCS] = {};
int g_ldisc_uses[NR_LDISCS] = {};

tty_ldisc_ops* take_ldisc(int disc) {
    std::lock_guard<sys::Mutex> guard(g_ldisc_mutex);
    if (disc <= 0 || disc >= NR_LDISCS || g_ldiscs[disc] == nullptr) return nullptr;
    ++g_ldisc_uses[disc];
    return g_ldiscs[disc];
}
void put_ldisc(const tty_ldisc_ops* ops) {
    std::lock_guard<sys::Mutex> guard(g_ldisc_mutex);
    if (ops != nullptr && ops->num > 0 && ops->num < NR_LDISCS && g_ldisc_uses[ops->num] > 0) --g_ldisc_uses[ops->num];
}

// ---- ttys -------------------------------------------------------------------------------------------

// A tty and its hardware: what the ordinary discipline sent out, and the bytes received
// that no discipline took yet. Both queues are guarded by the interrupt lock.
struct Tty {
    tty_struct tty{};
    std::deque<unsigned char> out;
    std::deque<unsigned char> in;
    std::atomic<size_t> held{0};  // in.size(), for the readers' wait
    struct mutex ldisc_mutex;     // serialises the discipline's change with the calls into it
};

sys::Mutex g_tty_mutex;
std::map<int, Tty*>& ttys() {
    static auto* m = new std::map<int, Tty*>();  // ttys live as long as the process
    return *m;
}

Tty* tty_at(int index, bool make) {
    std::lock_guard<sys::Mutex> guard(g_tty_mutex);
    auto it = ttys().find(index);
    if (it != ttys().end()) return it->second;
    if (!make) return nullptr;
    auto* t = new Tty;
    t->tty.index = index;
    std::snprintf(t->tty.name, sizeof t->tty.name, "tty%d", index);
    // 9600 8N1, canonical with echo, as a freshly opened serial line.
    t->tty.termios.c_iflag = 0x0500;  // ICRNL | IXON
    t->tty.termios.c_oflag = 0x0005;  // OPOST | ONLCR
    t->tty.termios.c_cflag = 0x00BD;  // B9600 | CS8 | CREAD | HUPCL
    t->tty.termios.c_lflag = 0x8A3B;  // ISIG | ICANON | ECHO... | IEXTEN
    t->tty.termios.c_ispeed = t->tty.termios.c_ospeed = 9600;
    mutex_init(&t->tty.termios_mutex);
    mutex_init(&t->ldisc_mutex);
    init_waitqueue_head(&t->tty.read_wait);
    ttys()[index] = t;
    return t;
}

Tty* of_file(file* filp) { return static_cast<Tty*>(filp->private_data); }

// Detaches the tty's discipline (back to the ordinary one). Under ldisc_mutex.
void detach(Tty* t) {
    tty_ldisc_ops* ops = t->tty.ldisc;
    if (ops == nullptr) return;
    if (ops->close != nullptr) ops->close(&t->tty);
    t->tty.ldisc = nullptr;
    t->tty.disc_data = nullptr;
    t->tty.termios.c_line = N_TTY;
    put_ldisc(ops);
}

long set_ldisc(Tty* t, int disc) {
    if (disc < 0 || disc >= NR_LDISCS) return -EINVAL;
    const int now = t->tty.ldisc != nullptr ? t->tty.ldisc->num : N_TTY;
    if (disc == now) return 0;
    tty_ldisc_ops* ops = nullptr;
    if (disc != N_TTY) {
        ops = take_ldisc(disc);
        if (ops == nullptr) return -EINVAL;
    }
    detach(t);
    if (ops == nullptr) return 0;
    t->tty.ldisc = ops;
    t->tty.termios.c_line = static_cast<cc_t>(disc);
    int rc = ops->open != nullptr ? ops->open(&t->tty) : 0;
    if (rc != 0) {
        // The tty stays on the ordinary discipline; the failed one never opened.
        t->tty.ldisc = nullptr;
        t->tty.disc_data = nullptr;
        t->tty.termios.c_line = N_TTY;
        put_ldisc(ops);
        return rc;
    }
    return 0;
}

int tty_open(inode* node, file* filp) {
    Tty* t = tty_at(static_cast<int>(iminor(node)), true);
    filp->private_data = t;
    mutex_lock(&t->ldisc_mutex);
    ++t->tty.count;
    mutex_unlock(&t->ldisc_mutex);
    return 0;
}

// The last close detaches the discipline, as a hang-up would.
int tty_release(inode*, file* filp) {
    Tty* t = of_file(filp);
    mutex_lock(&t->ldisc_mutex);
    if (--t->tty.count == 0) detach(t);
    mutex_unlock(&t->ldisc_mutex);
    return 0;
}

ssize_t ordinary_read(Tty* t, file* filp, char __user* buffer, size_t length) {
    if (length == 0) return 0;
    if (t->held.load() == 0) {
        if ((filp->f_flags & O_NONBLOCK) != 0) return -EAGAIN;
        if (wait_event_interruptible(t->tty.read_wait, t->held.load() != 0) != 0) return -ERESTARTSYS;
    }
    std::vector<unsigned char> taken;
    unsigned long flags;
    local_irq_save(flags);
    while (!t->in.empty() && taken.size() < length) {
        taken.push_back(t->in.front());
        t->in.pop_front();
    }
    t->held = t->in.size();
    local_irq_restore(flags);
    if (copy_to_user(buffer, taken.data(), taken.size()) != 0) return -EFAULT;
    return static_cast<ssize_t>(taken.size());
}

ssize_t tty_read(file* filp, char __user* buffer, size_t length, loff_t*) {
    Tty* t = of_file(filp);
    if (mutex_lock_interruptible(&t->ldisc_mutex) != 0) return -ERESTARTSYS;
    tty_ldisc_ops* ops = t->tty.ldisc;
    mutex_unlock(&t->ldisc_mutex);
    if (ops == nullptr) return ordinary_read(t, filp, buffer, length);
    if (ops->read == nullptr) return -EIO;
    return ops->read(&t->tty, filp, reinterpret_cast<unsigned char __user*>(buffer), length);
}

// The layer hands the discipline one kernel buffer of at most this many bytes a call and
// returns what the discipline took.
constexpr size_t kWriteChunk = 4096;

ssize_t tty_write(file* filp, const char __user* buffer, size_t length, loff_t*) {
    Tty* t = of_file(filp);
    const size_t n = length < kWriteChunk ? length : kWriteChunk;
    std::unique_ptr<unsigned char[]> kernel(new unsigned char[n > 0 ? n : 1]);
    if (n > 0 && copy_from_user(kernel.get(), buffer, n) != 0) return -EFAULT;
    if (mutex_lock_interruptible(&t->ldisc_mutex) != 0) return -ERESTARTSYS;
    tty_ldisc_ops* ops = t->tty.ldisc;
    mutex_unlock(&t->ldisc_mutex);
    if (ops != nullptr) return ops->write != nullptr ? ops->write(&t->tty, filp, kernel.get(), n) : -EIO;
    unsigned long flags;
    local_irq_save(flags);
    t->out.insert(t->out.end(), kernel.get(), kernel.get() + n);
    local_irq_restore(flags);
    return static_cast<ssize_t>(n);
}

long termios_ioctl(Tty* t, unsigned int cmd, unsigned long arg) {
    void __user* user = reinterpret_cast<void __user*>(arg);
    switch (cmd) {
        case TCGETS:
        case TCGETS2: {
            const unsigned long size = cmd == TCGETS ? KLIB_TERMIOS_SIZE : KLIB_TERMIOS2_SIZE;
            unsigned char copy[KLIB_TERMIOS2_SIZE];
            mutex_lock(&t->tty.termios_mutex);
            std::memcpy(copy, &t->tty.termios, sizeof copy);
            mutex_unlock(&t->tty.termios_mutex);
            return copy_to_user(user, copy, size) != 0 ? -EFAULT : 0;
        }
        case TCSETS:
        case TCSETS2: {
            int rc = tty_check_change(&t->tty);
            if (rc != 0) return rc;
            const unsigned long size = cmd == TCSETS ? KLIB_TERMIOS_SIZE : KLIB_TERMIOS2_SIZE;
            unsigned char copy[KLIB_TERMIOS2_SIZE];
            if (copy_from_user(copy, user, size) != 0) return -EFAULT;
            mutex_lock(&t->tty.termios_mutex);
            const cc_t line = t->tty.termios.c_line;  // the discipline is TIOCSETD's to change
            std::memcpy(&t->tty.termios, copy, size);
            t->tty.termios.c_line = line;
            mutex_unlock(&t->tty.termios_mutex);
            return 0;
        }
        default: return -ENOTTY;
    }
}

int tty_ioctl(inode*, file* filp, unsigned int cmd, unsigned long arg) {
    Tty* t = of_file(filp);
    if (cmd == TIOCSETD || cmd == TIOCGETD) {
        int disc = 0;
        if (cmd == TIOCGETD) {
            disc = t->tty.ldisc != nullptr ? t->tty.ldisc->num : N_TTY;
            return put_user(disc, reinterpret_cast<int __user*>(arg));
        }
        if (get_user(disc, reinterpret_cast<int __user*>(arg)) != 0) return -EFAULT;
        if (mutex_lock_interruptible(&t->ldisc_mutex) != 0) return -ERESTARTSYS;
        long rc = set_ldisc(t, disc);
        mutex_unlock(&t->ldisc_mutex);
        return static_cast<int>(rc);
    }
    tty_ldisc_ops* ops = t->tty.ldisc;
    if (ops != nullptr && ops->ioctl != nullptr) {
        int rc = ops->ioctl(&t->tty, filp, cmd, arg);
        if (rc != -ENOIOCTLCMD) return rc;
    }
    return static_cast<int>(termios_ioctl(t, cmd, arg));
}

unsigned int tty_poll(file* filp, poll_table* table) {
    Tty* t = of_file(filp);
    tty_ldisc_ops* ops = t->tty.ldisc;
    if (ops != nullptr) return ops->poll != nullptr ? ops->poll(&t->tty, filp, table) : (POLLOUT | POLLWRNORM);
    poll_wait(filp, &t->tty.read_wait, table);
    return (t->held.load() != 0 ? POLLIN | POLLRDNORM : 0) | POLLOUT | POLLWRNORM;
}

const file_operations kTtyOps = {
    nullptr, nullptr, tty_read, tty_write, tty_poll, tty_ioctl, nullptr, tty_open, tty_release,
};

std::once_flag g_major_once;
int g_major_result = 0;

// ---- consoles -----------------------------------------------------------------------------------

// The list is changed and walked with interrupts disabled (a console write may run from an
// interrupt's printk); a message a console's own write prints is not fed back into it.
console* g_consoles = nullptr;
std::atomic<int> g_console_count{0};
thread_local bool t_in_console = false;

const char* body_of(const char* text) {
    return text[0] == '<' && text[1] >= '0' && text[1] <= '7' && text[2] == '>' ? text + 3 : text;
}

}  // namespace

// ---- disciplines ---------------------------------------------------------------------------------

int tty_register_ldisc(int disc, tty_ldisc_ops* ops) {
    if (disc <= 0 || disc >= NR_LDISCS || ops == nullptr) return -EINVAL;
    std::lock_guard<sys::Mutex> guard(g_ldisc_mutex);
    if (g_ldiscs[disc] != nullptr) return -EBUSY;
    ops->num = disc;
    g_ldiscs[disc] = ops;
    g_ldisc_uses[disc] = 0;
    return 0;
}

int tty_unregister_ldisc(int disc) {
    if (disc <= 0 || disc >= NR_LDISCS) return -EINVAL;
    std::lock_guard<sys::Mutex> guard(g_ldisc_mutex);
    if (g_ldiscs[disc] == nullptr) return -EINVAL;
    if (g_ldisc_uses[disc] != 0) return -EBUSY;
    g_ldiscs[disc] = nullptr;
    return 0;
}

int tty_check_change(tty_struct*) { return 0; }

// ---- consoles -------------------------------------------------------------------------------------

void register_console(console* con) {
    if (con == nullptr || con->write == nullptr) return;
    unsigned long flags;
    local_irq_save(flags);
    for (console* c = g_consoles; c != nullptr; c = c->next) {
        if (c == con) {
            local_irq_restore(flags);
            return;
        }
    }
    con->flags = static_cast<short>(con->flags | CON_ENABLED);
    con->next = g_consoles;
    g_consoles = con;
    ++g_console_count;
    local_irq_restore(flags);
    if ((con->flags & CON_PRINTBUFFER) == 0) return;
    // The messages printed before it came, oldest first.
    const std::vector<std::string> lines = klib::printk_lines();
    local_irq_save(flags);
    bool listed = false;
    for (console* c = g_consoles; c != nullptr; c = c->next) listed = listed || c == con;
    if (listed && !t_in_console) {
        t_in_console = true;
        for (const std::string& line : lines) {
            const char* body = body_of(line.c_str());
            con->write(con, body, static_cast<unsigned>(std::strlen(body)));
        }
        t_in_console = false;
    }
    local_irq_restore(flags);
}

int unregister_console(console* con) {
    unsigned long flags;
    local_irq_save(flags);
    int result = 1;
    for (console** at = &g_consoles; *at != nullptr; at = &(*at)->next) {
        if (*at != con) continue;
        *at = con->next;
        con->next = nullptr;
        con->flags = static_cast<short>(con->flags & ~CON_ENABLED);
        --g_console_count;
        result = 0;
        break;
    }
    local_irq_restore(flags);
    return result;
}

// Called by printk with the whole message.
void klib::detail::console_print(const char* text) {
    if (g_console_count.load() == 0 || t_in_console) return;
    const char* body = body_of(text);
    const unsigned length = static_cast<unsigned>(std::strlen(body));
    unsigned long flags;
    local_irq_save(flags);
    t_in_console = true;
    for (console* c = g_consoles; c != nullptr; c = c->next) c->write(c, body, length);
    t_in_console = false;
    local_irq_restore(flags);
}

// ---- the host side ----------------------------------------------------------------------------------

int klib::tty_create(const std::string& path, unsigned int index) {
    std::call_once(g_major_once, [] { g_major_result = register_chrdev(TTY_MAJOR, "tty", &kTtyOps); });
    if (g_major_result < 0) return g_major_result;
    (void)tty_at(static_cast<int>(index), true);
    return klib::mknod(path, TTY_MAJOR, index);
}

std::string klib::tty_output(unsigned int index) {
    Tty* t = tty_at(static_cast<int>(index), false);
    if (t == nullptr) return std::string();
    unsigned long flags;
    local_irq_save(flags);
    std::string out(t->out.begin(), t->out.end());
    t->out.clear();
    local_irq_restore(flags);
    return out;
}

void klib::tty_input(unsigned int index, const std::string& bytes) {
    Tty* t = tty_at(static_cast<int>(index), true);
    tty_ldisc_ops* ops = t->tty.ldisc;
    if (ops != nullptr) {
        // A discipline that serves the line elsewhere may ignore what the tty receives.
        if (ops->receive_buf != nullptr) {
            ops->receive_buf(&t->tty, reinterpret_cast<const unsigned char*>(bytes.data()), nullptr,
                             static_cast<int>(bytes.size()));
        }
        return;
    }
    unsigned long flags;
    local_irq_save(flags);
    t->in.insert(t->in.end(), bytes.begin(), bytes.end());
    t->held = t->in.size();
    local_irq_restore(flags);
    wake_up_interruptible(&t->tty.read_wait);
}
