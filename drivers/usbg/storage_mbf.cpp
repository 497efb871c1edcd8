// Message buffers: a ring of fixed-size slots, filled from any context, emptied by the one
// thread that owns it. Senders never block; a full ring loses the message.
#include <new>

#include "drivers/usbg/storage.h"
#include "platform/klib/completion.h"
#include "platform/klib/sched.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"

struct storage_mbf* cre_mbf(u32 slot_size, u32 slot_count) {
    if (slot_size <= 4 || slot_count == 0) return nullptr;
    auto* mbf = static_cast<storage_mbf*>(kzalloc(sizeof(storage_mbf), GFP_ATOMIC));
    if (mbf == nullptr) return nullptr;
    mbf->storage = static_cast<u8*>(kzalloc(size_t(slot_size) * slot_count, GFP_ATOMIC));
    if (mbf->storage == nullptr) {
        kfree(mbf);
        return nullptr;
    }
    new (&mbf->wq) wait_queue_head_t();
    init_waitqueue_head(&mbf->wq);
    mbf->slot_size = slot_size;
    mbf->total = mbf->free_bytes = slot_size * slot_count;
    mbf->read_pos = mbf->write_pos = mbf->storage;
    return mbf;
}

void del_mbf(struct storage_mbf* mbf) {
    if (mbf == nullptr) return;
    kfree(mbf->storage);
    mbf->wq.~wait_queue_head_t();
    kfree(mbf);
}

int snd_mbf(struct storage_mbf* mbf, const void* message, u32 length) {
    if (mbf == nullptr || length > mbf->slot_size - 4) return -1;
    unsigned long flags;
    local_irq_save(flags);
    if (mbf->free_bytes < mbf->slot_size) {
        local_irq_restore(flags);
        STORAGE_FAIL(STF_MBF);
        return -1;
    }
    std::memcpy(mbf->write_pos, &length, 4);
    std::memcpy(mbf->write_pos + 4, message, length);
    mbf->write_pos += mbf->slot_size;
    if (mbf->write_pos >= mbf->storage + mbf->total) mbf->write_pos = mbf->storage;
    mbf->free_bytes -= mbf->slot_size;
    mbf->nonempty = 1;
    wake_up(&mbf->wq);
    local_irq_restore(flags);
    return 0;
}

int rcv_mbf(struct storage_mbf* mbf, void* destination) {
    if (mbf == nullptr) return -1;
    if (wait_event_interruptible(mbf->wq, mbf->nonempty != 0) != 0) return -1;
    unsigned long flags;
    local_irq_save(flags);
    int length = -1;
    if (mbf->free_bytes < mbf->total) {
        u32 stored;
        std::memcpy(&stored, mbf->read_pos, 4);
        std::memcpy(destination, mbf->read_pos + 4, stored);
        length = static_cast<int>(stored);
        mbf->read_pos += mbf->slot_size;
        if (mbf->read_pos >= mbf->storage + mbf->total) mbf->read_pos = mbf->storage;
        mbf->free_bytes += mbf->slot_size;
    }
    if (mbf->read_pos == mbf->write_pos && mbf->free_bytes == mbf->total) mbf->nonempty = 0;
    local_irq_restore(flags);
    if (length < 0) STORAGE_FAIL(STF_MBF);
    return length;
}

struct storage_thread* storage_thread_create(int (*fn)(void*), struct storage_thread** slot) {
    auto* t = static_cast<storage_thread*>(kzalloc(sizeof(storage_thread), GFP_KERNEL));
    auto* exited = static_cast<completion*>(kzalloc(sizeof(completion), GFP_KERNEL));
    if (t != nullptr) t->mbf = cre_mbf(STORAGE_MBF_SLOT, STORAGE_MBF_SLOTS);
    if (t == nullptr || exited == nullptr || t->mbf == nullptr) {
        if (t != nullptr) del_mbf(t->mbf);
        kfree(t);
        kfree(exited);
        return nullptr;
    }
    new (exited) completion();
    init_completion(exited);
    t->exited = exited;
    *slot = t;
    if (kernel_thread(fn, nullptr, CLONE_FS | CLONE_FILES | CLONE_SIGHAND) < 0) {
        *slot = nullptr;
        del_mbf(t->mbf);
        exited->~completion();
        kfree(exited);
        kfree(t);
        return nullptr;
    }
    return t;
}

void storage_thread_free(struct storage_thread** slot) {
    storage_thread* t = *slot;
    if (t == nullptr) return;
    wait_for_completion(t->exited);
    *slot = nullptr;
    del_mbf(t->mbf);
    t->exited->~completion();
    kfree(t->exited);
    kfree(t);
}
