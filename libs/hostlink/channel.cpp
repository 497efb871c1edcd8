// The four channel functions over the active channel's table, the received-byte count, the
// two channel locks and the service-channel interface.
#include <cerrno>

#include "libs/hostlink/hostlink_internal.h"
#include "platform/hw/hw.h"

std::atomic<uint32_t> NumberOfBytesReceived{0};
std::atomic<const vsrif_channel_t*> g_varsel_active_channel{nullptr};
vsrif_handle_t g_varsel_channel_handle{};

uint32_t varsel_frame_rest(const VarselPacket* packet) {
    const uint32_t frame = (packet->length < kVarselFrameLimit ? packet->length : kVarselFrameLimit) + kVarselHeaderSize;
    const uint32_t received = NumberOfBytesReceived.load();
    return frame > received ? frame - received : 0;
}

uint32_t varsel_transfer_rest(const VarselPacket* packet) {
    const uint64_t total = static_cast<uint64_t>(packet->length) + kVarselHeaderSize;
    const uint32_t received = NumberOfBytesReceived.load();
    return total > received ? static_cast<uint32_t>(total - received) : 0;
}

bool varsel_ram_range(uint32_t address, uint32_t size) {
    return hw::ram_ptr(address, size == 0 ? 1 : size) != nullptr;
}

void varsel_errno(const char* function, const char* text) {
    const int saved = errno;
    blog(VarselLog::kErrno, saved);
    varsel_error(function, "%s [errno = %d]\n", text, saved);
}

namespace {

enum ChannelEntry { kEntryReceive, kEntrySend, kEntryReceivePhys, kEntrySendPhys };

// A copy the address checker does not watch: what a DMA engine does to physical memory.
__attribute__((no_sanitize("address"))) void varsel_bus_copy(unsigned char* to, const unsigned char* from, unsigned count) {
    for (unsigned i = 0; i < count; ++i) to[i] = from[i];
}

int usb_handle_data(ChannelEntry entry, unsigned char* buffer, unsigned count) {
    if (count > kVarselChannelChunk) count = kVarselChannelChunk;
    const vsrif_channel_t* table = g_varsel_active_channel.load();
    if (table == nullptr) {
        varsel_protocol_error("usb_handle_data", "vsrif object is NULL");
        return kVarselNoChannel;
    }
    vsrif_io_t io = nullptr;
    switch (entry) {
    case kEntryReceive: io = table->receive; break;
    case kEntrySend: io = table->send; break;
    case kEntryReceivePhys: io = table->receive_phys; break;
    case kEntrySendPhys: io = table->send_phys; break;
    }
    if (io == nullptr) return kVarselNoChannel;
    if (entry == kEntryReceivePhys || entry == kEntrySendPhys) {
        // The address is physical; on this machine only the simulated RAM is memory. The
        // functions check their ranges before a transfer starts, so a stray address here is
        // refused without touching anything.
        const auto physical = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buffer));
        auto* ram = static_cast<unsigned char*>(hw::ram_ptr(physical, count == 0 ? 1 : count));
        if (ram == nullptr) {
            varsel_protocol_error("usb_handle_data", "physical address outside RAM");
            return -5;
        }
        // The bus master moves the bytes, not the processor: a RAM area that a pool of the
        // camera keeps marked as unused for the address checker is still plain memory to it.
        static thread_local unsigned char t_varsel_bus_staging[kVarselChannelChunk];
        if (entry == kEntrySendPhys) {
            varsel_bus_copy(t_varsel_bus_staging, ram, count);
            return io(&g_varsel_channel_handle, t_varsel_bus_staging, count, table);
        }
        const int n = io(&g_varsel_channel_handle, t_varsel_bus_staging, count, table);
        if (n > 0) {
            varsel_bus_copy(ram, t_varsel_bus_staging, static_cast<unsigned>(n));
            NumberOfBytesReceived.fetch_add(static_cast<uint32_t>(n));
        }
        return n;
    }
    const int n = io(&g_varsel_channel_handle, buffer, count, table);
    if (n > 0 && (entry == kEntryReceive || entry == kEntryReceivePhys)) NumberOfBytesReceived.fetch_add(static_cast<uint32_t>(n));
    return n;
}

// {mutex, owner}: the owner is the address of a thread-local tag.
struct ChannelLock {
    sys::Mutex mutex;
    std::atomic<const void*> owner{nullptr};
};
ChannelLock g_varsel_channel_locks[2];
thread_local char t_varsel_lock_tag;

}  // namespace

extern "C" int VarselIfReceive(unsigned char* buffer, unsigned count) { return usb_handle_data(kEntryReceive, buffer, count); }
extern "C" int VarselIfSend(unsigned char* buffer, unsigned count) { return usb_handle_data(kEntrySend, buffer, count); }
extern "C" int VarselIfRcvPhys(unsigned char* buffer, unsigned count) { return usb_handle_data(kEntryReceivePhys, buffer, count); }
extern "C" int VarselIfSndPhys(unsigned char* buffer, unsigned count) { return usb_handle_data(kEntrySendPhys, buffer, count); }

bool varsel_is_receive(VarselIo io) { return io == VarselIfReceive || io == VarselIfRcvPhys; }
bool varsel_is_physical(VarselIo io) { return io == VarselIfRcvPhys || io == VarselIfSndPhys; }

void varsel_lock(int index) {
    ChannelLock& lock = g_varsel_channel_locks[index];
    lock.mutex.lock();
    lock.owner = &t_varsel_lock_tag;
}

void varsel_unlock(int index) {
    ChannelLock& lock = g_varsel_channel_locks[index];
    if (lock.owner.load() != &t_varsel_lock_tag) return;
    lock.owner = nullptr;
    lock.mutex.unlock();
}

void varsel_unlock_all() {
    varsel_unlock(0);
    varsel_unlock(1);
}

bool varsel_read_parameter(const VarselPacket* packet, void* record, unsigned count) {
    if (varsel_frame_rest(packet) < count) return false;
    Serialize(VarselIfReceive, static_cast<unsigned char*>(record), count);
    return true;
}

// ---- service-channel interface ------------------------------------------------------------------

extern "C" int vsrif_init(int index, vsrif_handle_t* handle, const vsrif_event_handler_t* handlers) {
    if (index < 0 || index > 1 || handle == nullptr || handlers == nullptr) return -5;
    handle->words[1] = static_cast<uint32_t>(index);
    const vsrif_impl_t* impl = ptbl_vsrif[index];
    if (impl == nullptr || impl->init == nullptr) return -5;
    return impl->init(index, handle, handlers);
}

extern "C" int vsrif_destroy(vsrif_handle_t* handle) {
    if (handle == nullptr || handle->words[1] > 1) return -5;
    const vsrif_impl_t* impl = ptbl_vsrif[handle->words[1]];
    if (impl == nullptr || impl->destroy == nullptr) return -5;
    return impl->destroy(handle);
}
