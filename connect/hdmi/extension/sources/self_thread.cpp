#include "connect/hdmi/extension/sources/self_thread.h"

#include <fcntl.h>
#include <poll.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

namespace {

constexpr const char* kSource = "self_thread.cpp";
constexpr uint32_t kWaitStart = 0x8;
constexpr uint32_t kMessageKind = 0x1400;
constexpr uint32_t kItemId = 0x1C00;
constexpr uint32_t kItemPayload = 20;
constexpr int64_t kNoTimerMs = 43200LL * 1000;
constexpr int kMaxPollMs = 1000000;

using RecursiveLock = sthread_recursive_mutex;
struct Held {
    explicit Held(RecursiveLock& l) : lock(l) { lock.lock(); }
    ~Held() { lock.unlock(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    RecursiveLock& lock;
};

// ---- the wake-up pipe: a byte channel between two descriptors of the device switch ----------------

struct Channel {
    sys::Mutex lock;
    std::deque<uint8_t> bytes;
    posix::File* reader = nullptr;
    bool writerGone = false;
};
class PipeEnd : public posix::File {
public:
    PipeEnd(std::shared_ptr<Channel> c, bool reading) : channel_(std::move(c)), reading_(reading) {
        if (reading_) channel_->reader = this;
    }
    ssize_t read(void* buffer, size_t length) override {
        if (!reading_) return -EBADF;
        channel_->lock.lock();
        size_t n = 0;
        auto* out = static_cast<uint8_t*>(buffer);
        while (n < length && !channel_->bytes.empty()) {
            out[n++] = channel_->bytes.front();
            channel_->bytes.pop_front();
        }
        bool gone = channel_->writerGone;
        channel_->lock.unlock();
        if (n == 0 && !gone) return -EAGAIN;
        changed();
        return ssize_t(n);
    }
    ssize_t write(const void* buffer, size_t length) override {
        if (reading_) return -EBADF;
        channel_->lock.lock();
        const auto* in = static_cast<const uint8_t*>(buffer);
        channel_->bytes.insert(channel_->bytes.end(), in, in + length);
        posix::File* reader = channel_->reader;
        channel_->lock.unlock();
        if (reader != nullptr) reader->changed();
        return ssize_t(length);
    }
    short poll_events() override {
        if (!reading_) return POLLOUT;
        channel_->lock.lock();
        short e = short((channel_->bytes.empty() ? 0 : POLLIN) | (channel_->writerGone ? POLLHUP : 0));
        channel_->lock.unlock();
        return e;
    }
    int release() override {
        channel_->lock.lock();
        if (reading_) channel_->reader = nullptr;
        else channel_->writerGone = true;
        posix::File* reader = channel_->reader;
        channel_->lock.unlock();
        if (reader != nullptr) reader->changed();
        return 0;
    }

private:
    std::shared_ptr<Channel> channel_;
    bool reading_;
};
class PipeMaker : public posix::Device {
public:
    int open(int flags, std::unique_ptr<posix::File>* out) override {
        out->reset(new PipeEnd(channel, (flags & O_ACCMODE) == O_RDONLY));
        return 0;
    }
    std::shared_ptr<Channel> channel = std::make_shared<Channel>();
};

// fds[0] reads, fds[1] writes; 0 or -1 with errno.
int make_pipe(int fds[2]) {
    static std::atomic<uint32_t> serial{0};
    const std::string node = "/dev/.sthread-pipe-" + std::to_string(serial.fetch_add(1));
    PipeMaker maker;
    posix::register_node(node, &maker);
    fds[0] = posix::open(node.c_str(), O_RDONLY);
    int e = errno;
    fds[1] = fds[0] >= 0 ? posix::open(node.c_str(), O_WRONLY) : -1;
    if (fds[1] < 0) e = errno;
    posix::unregister_node(node);
    if (fds[1] < 0) {
        if (fds[0] >= 0) posix::close(fds[0]);
        errno = e;
        return -1;
    }
    return 0;
}

}  // namespace

int sthread_make_pipe(int fds[2]) { return make_pipe(fds); }

// ---- records ---------------------------------------------------------------------------------------

struct sthread_watch {
    sthread_watch* next;
    sthread_data_source* source;
    sthread_watch_cb callback;
    bool wantRead;
    bool wantWrite;
    void* user;
};

namespace {

struct Item {
    uint32_t id;
    uint32_t size;
    sthread_post_fn function;
    uintptr_t a[4];
};
struct Message {
    Message* next;
    uint32_t kind;
    int64_t seconds, microseconds;
    Item* item;
};
struct Queue {
    Message* head = nullptr;
    RecursiveLock lock;
};

}  // namespace

struct sthread {
    sthread* next = nullptr;
    uint32_t flags = 0;
    sys::ThreadHandle handle = nullptr;
    sthread_data_source* wakeSource = nullptr;
    sthread_watch* wakeWatch = nullptr;
    int pipeRead = -1, pipeWrite = -1;
    Queue* queue = nullptr;
    sthread_watch* watches = nullptr;
    RecursiveLock* join = nullptr;
    std::atomic<bool> running{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> created{false};  // the creator has stored the handle
    sthread_fn function = nullptr;
    void* argument = nullptr;
    std::string name;
};

namespace {

struct Module {
    sthread* head = nullptr;
    RecursiveLock* lock = nullptr;
    int64_t startSeconds = 0, startMicroseconds = 0;
    std::vector<sys::ThreadHandle> ended;  // threads that were not joinable, to reap
    sys::Mutex endedLock;
};
Module g;
thread_local sthread* t_current = nullptr;

void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

bool listed(const sthread* t) {
    for (sthread* p = g.head; p != nullptr; p = p->next) {
        if (p == t) return true;
    }
    return false;
}
void unlink(sthread* t) {
    Held h(*g.lock);
    for (sthread** p = &g.head; *p != nullptr; p = &(*p)->next) {
        if (*p == t) {
            *p = t->next;
            return;
        }
    }
}

void free_message(Message* m) {
    if (m == nullptr) return;
    delete m->item;
    delete m;
}
Message* take(Queue* q) {
    Held h(q->lock);
    Message* m = q->head;
    if (m != nullptr) q->head = m->next;
    return m;
}
size_t length_of(Queue* q) {
    Held h(q->lock);
    size_t n = 0;
    for (Message* m = q->head; m != nullptr; m = m->next) ++n;
    return n;
}
void run(Message* m) {
    if (m->kind == kMessageKind && m->item != nullptr && m->item->id == kItemId && m->item->function != nullptr) {
        const Item& i = *m->item;
        i.function(i.a[0], i.a[1], i.a[2], i.a[3]);
    }
    free_message(m);
}

void on_wake(sthread_watch*, sthread_data_source* source, void*) {
    uint8_t byte = 0;
    if (posix::read(source->descriptor, &byte, 1) < 0) {
        int e = errno;
        say("RezThread: Couldn't read pipe. (errno=%d(%s)) [%s:%u]\n", e, std::strerror(e), kSource, 301u);
    }
    sthread* self = sthread_current();
    if (self == nullptr || self->queue == nullptr) return;
    if (Message* m = take(self->queue)) run(m);
}

void reap_ended() {
    std::vector<sys::ThreadHandle> ended;
    g.endedLock.lock();
    ended.swap(g.ended);
    g.endedLock.unlock();
    for (sys::ThreadHandle h : ended) sys::thread_join(h);
}

void free_record(sthread* t) {
    delete t->join;
    delete t;
}

void* body(void* arg) {
    auto* t = static_cast<sthread*>(arg);
    if (t->join != nullptr) t->join->lock();
    t_current = t;
    t->function(t->argument);
    t->finished = true;
    sthread_remove_watch(&t->wakeWatch);
    if (t->pipeWrite >= 0) sthread_close_fd(t->pipeWrite);
    t->pipeWrite = -1;
    if (t->pipeRead >= 0) sthread_close_fd(t->pipeRead);
    t->pipeRead = -1;
    sthread_free_data_source(t->wakeSource);
    t->wakeSource = nullptr;
    unlink(t);
    if (t->queue != nullptr) {
        // Messages still queued are not run.
        while (Message* m = take(t->queue)) free_message(m);
        delete t->queue;
        t->queue = nullptr;
    }
    for (sthread_watch* w = t->watches; w != nullptr;) {
        sthread_watch* next = w->next;
        delete w;
        w = next;
    }
    t->watches = nullptr;
    t_current = nullptr;
    if (t->join != nullptr) {
        t->running = false;
        t->join->unlock();
        return nullptr;
    }
    // The creator stores the handle after the thread has started: a thread that ends at once
    // waits for it before it hands the handle on and frees the record the creator writes.
    while (!t->created.load()) sys::sleep_ns(1000000);
    g.endedLock.lock();
    g.ended.push_back(t->handle);
    g.endedLock.unlock();
    free_record(t);
    return nullptr;
}

void sleep_ms(int ms) { sys::sleep_ns(int64_t(ms) * 1000000); }

}  // namespace

int sthread_map_errno(int error) {
    switch (error) {
    case EINTR:
    case EAGAIN: return STHREAD_EAGAIN;
    case EIO:
    case EFAULT:
    case EINVAL:
    case ENFILE: return STHREAD_EFAIL;
    case EBADF: return STHREAD_EBADF;
    case EISDIR: return STHREAD_EISDIR;
    case EMFILE: return STHREAD_EMFILE;
    case EFBIG: return STHREAD_EFBIG;
    case ENOSPC: return STHREAD_ENOSPC;
    default: return STHREAD_EUNKNOWN;
    }
}

int sthread_init() {
    if (g.lock == nullptr) g.lock = new RecursiveLock;
    int64_t now = sys::monotonic_ns();
    g.startSeconds = now / 1000000000;
    g.startMicroseconds = now / 1000 % 1000000;
    return 0;
}

int sthread_fini() {
    reap_ended();
    delete g.lock;
    g.lock = nullptr;
    g.head = nullptr;
    return 0;
}

int sthread_create(sthread** out, sthread_fn function, uint32_t flags, void* argument, const char* name) {
    if (out != nullptr) *out = nullptr;
    if (g.lock == nullptr || function == nullptr) return STHREAD_EFAIL;
    reap_ended();
    auto* t = new (std::nothrow) sthread;
    if (t == nullptr) return -1;
    t->flags = flags;
    t->function = function;
    t->argument = argument;
    t->name = name != nullptr ? name : "";
    if ((flags & STHREAD_JOINABLE) != 0) {
        t->join = new RecursiveLock;
        t->flags |= kWaitStart;
    }
    {
        Held h(*g.lock);
        t->next = g.head;
        g.head = t;
    }
    if ((flags & STHREAD_NO_QUEUE) == 0) t->queue = new Queue;
    auto fail = [&](int error) {
        if (t->pipeRead >= 0) posix::close(t->pipeRead);
        if (t->pipeWrite >= 0) posix::close(t->pipeWrite);
        sthread_free_data_source(t->wakeSource);
        delete t->wakeWatch;
        unlink(t);
        delete t->queue;
        free_record(t);
        return error;
    };
    int fds[2];
    if (make_pipe(fds) != 0) {
        int e = errno;
        say("Couldn't create pipe(2) [errno=%d(%s)] (%s:%u)\n", e, std::strerror(e), kSource, 402u);
        return fail(sthread_map_errno(e));
    }
    t->pipeRead = fds[0];
    t->pipeWrite = fds[1];
    t->wakeSource = sthread_new_data_source(t->pipeRead);
    if (t->wakeSource == nullptr) {
        say("Couldn't create DataSource object. (%s:%u)\n", kSource, 409u);
        return fail(-1);
    }
    // The wake-up watch belongs to the new thread's list.
    t->wakeWatch = new sthread_watch{nullptr, t->wakeSource, on_wake, true, false, nullptr};
    t->watches = t->wakeWatch;
    sys::ThreadAttr attr;
    attr.name = t->name;
    if ((flags & STHREAD_FIFO) != 0) {
        attr.policy = sys::Policy::Fifo;
        attr.priority = 50;  // the middle of 1..99
        attr.explicit_sched = true;
    }
    const bool noQueue = (flags & STHREAD_NO_QUEUE) != 0;
    const bool waitStart = (t->flags & kWaitStart) != 0;
    sys::ThreadHandle handle = nullptr;
    if (sys::thread_create(&handle, attr, body, t) != 0) return fail(STHREAD_EFAIL);
    t->handle = handle;
    t->created.store(true);  // a thread that is not joinable may free its record from here on
    if (noQueue) return 0;
    if (waitStart) {
        while (!t->running.load() && !t->finished.load()) sleep_ms(1);
    }
    if (out != nullptr) *out = t;
    return 0;
}

int sthread_join(sthread* t) {
    if (t == nullptr) return STHREAD_EFAIL;
    sleep_ms(1);
    if (t->join == nullptr) {
        say("trying to join on a non-joinable thread\n");
        return 0;
    }
    t->join->lock();
    if (!t->finished.load()) {
        while (t->running.load()) sleep_ms(1);
    }
    t->join->unlock();
    sys::thread_join(t->handle);
    free_record(t);
    return 0;
}

int sthread_post(sthread* target, sthread_post_fn function, uintptr_t a0, uintptr_t a1, uintptr_t a2, uintptr_t a3) {
    auto* m = new (std::nothrow) Message{};
    auto* item = new (std::nothrow) Item{kItemId, kItemPayload, function, {a0, a1, a2, a3}};
    if (m == nullptr || item == nullptr) {
        delete m;
        delete item;
        return -1;
    }
    const int64_t now = sys::monotonic_ns() / 1000;
    const int64_t start = g.startSeconds * 1000000 + g.startMicroseconds;
    m->kind = kMessageKind;
    m->seconds = (now - start) / 1000000;
    m->microseconds = (now - start) % 1000000;
    m->item = item;
    int pipe = -1;
    {
        if (g.lock == nullptr) {
            free_message(m);
            return STHREAD_EBADF;
        }
        Held h(*g.lock);
        if (!listed(target) || target->queue == nullptr) {
            free_message(m);
            return STHREAD_EBADF;
        }
        Held q(target->queue->lock);
        Message** at = &target->queue->head;
        while (*at != nullptr) at = &(*at)->next;
        *at = m;
        pipe = target->pipeWrite;
        const uint8_t byte = 'x';
        if (posix::write(pipe, &byte, 1) != 1) {
            int e = errno;
            say("RezThread: Couldn't write pipe. (errno=%d(%s)) [%s:%u]\n", e, std::strerror(e), kSource, 470u);
        }
    }
    return 0;
}

int sthread_run_once(int timeout_ms) {
    sthread* self = sthread_current();
    if (self == nullptr) return STHREAD_EFAIL;
    // Posted callbacks: the ones queued now; those posted meanwhile wait for the next round.
    if (self->queue != nullptr) {
        for (size_t n = length_of(self->queue); n > 0; --n) {
            Message* m = take(self->queue);
            if (m == nullptr) break;
            run(m);
        }
    }
    int64_t wait = kNoTimerMs;
    if (wait < 1) wait = 1;
    if (wait > kMaxPollMs) wait = kMaxPollMs;
    if (self->queue != nullptr && length_of(self->queue) != 0) wait = 0;
    if (timeout_ms >= 0 && timeout_ms < wait) wait = timeout_ms;
    std::vector<pollfd> fds;
    for (sthread_watch* w = self->watches; w != nullptr; w = w->next) {
        short events = POLLERR | POLLHUP;
        if (w->wantRead) events |= POLLIN;
        if (w->wantWrite) events |= POLLOUT;
        fds.push_back(pollfd{w->source->descriptor, events, 0});
    }
    std::vector<sthread_data_source*> sources;
    for (sthread_watch* w = self->watches; w != nullptr; w = w->next) sources.push_back(w->source);
    int rc = posix::poll(fds.data(), fds.size(), int(wait));
    if (rc <= 0) return 0;
    for (size_t i = 0; i < fds.size(); ++i) {
        sthread_data_source* s = sources[i];
        if ((fds[i].revents & POLLIN) != 0) s->readable = 1;
        if ((fds[i].revents & POLLOUT) != 0) s->writable = 1;
        if ((fds[i].revents & (POLLERR | POLLHUP)) != 0) {
            s->exception = 1;
            say("pendingException on fd %d\n", fds[i].fd);
        }
    }
    // Callbacks may add or remove watches: walk a copy, skipping the ones removed meanwhile.
    std::vector<sthread_watch*> walk;
    for (sthread_watch* w = self->watches; w != nullptr; w = w->next) walk.push_back(w);
    for (sthread_watch* w : walk) {
        bool present = false;
        for (sthread_watch* p = self->watches; p != nullptr && !present; p = p->next) present = p == w;
        if (!present) continue;
        sthread_data_source* s = w->source;
        bool counted = false;
        if (s->readable != 0 && w->wantRead) {
            counted = true;
            if (s->sticky == 0) s->readable = 0;
        }
        if (s->writable != 0 && w->wantWrite) {
            counted = true;
            if (s->sticky == 0) s->writable = 0;
        }
        if (s->exception != 0) {
            s->exception = 0;
            counted = true;
        }
        if (counted && w->callback != nullptr) w->callback(w, s, w->user);
    }
    return 0;
}

sthread* sthread_current() { return t_current; }
void sthread_mark_running(sthread* t) {
    if (t != nullptr) t->running = true;
}
const char* sthread_name(const sthread* t) { return t != nullptr ? t->name.c_str() : ""; }

sthread_data_source* sthread_new_data_source(int descriptor) {
    return new (std::nothrow) sthread_data_source{nullptr, descriptor, 0, 0, 0, 0};
}
void sthread_free_data_source(sthread_data_source* source) { delete source; }

int sthread_add_watch(sthread_watch** out, sthread_data_source* source, sthread_watch_cb callback, bool want_read,
                      bool want_write, void* user) {
    sthread* self = sthread_current();
    if (out != nullptr) *out = nullptr;
    if (self == nullptr || source == nullptr) return STHREAD_EFAIL;
    auto* w = new (std::nothrow) sthread_watch{self->watches, source, callback, want_read, want_write, user};
    if (w == nullptr) return -1;
    self->watches = w;
    if (out != nullptr) *out = w;
    return 0;
}

void sthread_remove_watch(sthread_watch** holder) {
    if (holder == nullptr || *holder == nullptr) return;
    sthread* self = sthread_current();
    if (self != nullptr) {
        for (sthread_watch** p = &self->watches; *p != nullptr; p = &(*p)->next) {
            if (*p == *holder) {
                *p = (*holder)->next;
                break;
            }
        }
    }
    delete *holder;
    *holder = nullptr;
}

sthread_data_source* sthread_watch_source(const sthread_watch* w) { return w != nullptr ? w->source : nullptr; }
void* sthread_watch_user(const sthread_watch* w) { return w != nullptr ? w->user : nullptr; }

int sthread_close_fd(int descriptor) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (posix::close(descriptor) == 0) return 0;
        int e = errno;
        say("Couldn't close fd(=%d) [errno=%d(%s)] (%s:%u)\n", descriptor, e, std::strerror(e), kSource, 640u);
        if (e != EINTR) return sthread_map_errno(e);
    }
    return STHREAD_EAGAIN;
}

// A thread's identity for the recursive lock: the address of its own token.
namespace {
thread_local char t_token;
}  // namespace

void sthread_recursive_mutex::lock() {
    const void* me = &t_token;
    m_.lock();
    while (depth_ > 0 && owner_ != me) free_.wait(m_);
    owner_ = me;
    ++depth_;
    m_.unlock();
}
void sthread_recursive_mutex::unlock() {
    m_.lock();
    if (depth_ > 0 && --depth_ == 0) free_.broadcast();
    m_.unlock();
}
