// libhostlink: the camera's end of the service channel. A PC service tool sends request
// packets over a USB function of their own; two `VarselThread` workers read each frame,
// make a command of it, run it (a plug-in, the host process behind the FIFOs, the
// companion over "/dev/ipcm", a file or memory operation) and send one response.
//
// The outside service process loads the library, owns an `InitiationDispatcher`, calls a
// start entry point, runs the dispatcher's loop on a thread of its own and calls
// `varsel_stop` when the service ends.
#pragma once

#include <poll.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "libs/hostlink/varsel_sys.h"
#include "platform/sys/sys.h"
#include "platform/usb/usbif.h"

// ---- the packet -----------------------------------------------------------------------------

// The 12-byte header of every request and response frame (little-endian).
struct VarselPacket {
    uint32_t length;         // payload bytes of the transfer still to come, this frame's included
    uint16_t function_code;
    uint16_t handler_id;     // non-zero: a multi-frame transfer
    uint8_t reserved0;       // echoed
    uint8_t subfunction;
    uint8_t reserved1;       // echoed
    uint8_t status;          // response: the result; request: handed to the companion
};
static_assert(sizeof(VarselPacket) == 12, "packet header");

constexpr uint32_t kVarselHeaderSize = 12;
constexpr uint32_t kVarselFrameLimit = 0x100000;    // payload bytes of one frame
constexpr uint32_t kVarselDataArea = 4096;          // the packet buffer behind the header
constexpr uint32_t kVarselPacketBuffer = kVarselHeaderSize + kVarselDataArea;
constexpr uint32_t kVarselChannelChunk = 0x8000;    // bytes one channel call moves at most
constexpr uint32_t kVarselWorkerTag = 0x09010002;

// Response status codes.
constexpr uint8_t VARSEL_OK = 0x01;
constexpr uint8_t VARSEL_UNSUPPORTED = 0x80;
constexpr uint8_t VARSEL_INVALID = 0x81;
constexpr uint8_t VARSEL_FAILED = 0x82;
constexpr uint8_t VARSEL_TIMEOUT = 0x83;
constexpr uint8_t VARSEL_PROCESS_FAILED = 0x88;
constexpr uint8_t VARSEL_BUSY = 0xA0;

// Bytes received since the current header was read began (the header's 12 included).
extern std::atomic<uint32_t> NumberOfBytesReceived;
// The payload of the current frame not read yet: min(length, 1 MiB) + 12 - received
// (0 when more was read than the frame holds).
uint32_t varsel_frame_rest(const VarselPacket* packet);
// `length` + 12 - received: the payload of the whole transfer still to come.
uint32_t varsel_transfer_rest(const VarselPacket* packet);

// ---- the channel -----------------------------------------------------------------------------

// The channel functions: bytes moved, or -4 / -6 when the channel has gone (no active
// channel: -6). Each moves at most 32 KiB a call. The physical two take a physical RAM
// address in place of the buffer.
using VarselIo = int (*)(unsigned char* buffer, unsigned count);
extern "C" {
int VarselIfReceive(unsigned char* buffer, unsigned count);
int VarselIfSend(unsigned char* buffer, unsigned count);
int VarselIfRcvPhys(unsigned char* buffer, unsigned count);
int VarselIfSndPhys(unsigned char* buffer, unsigned count);
}
constexpr int kVarselChannelGone = -4;
constexpr int kVarselNoChannel = -6;
bool varsel_is_receive(VarselIo io);
bool varsel_is_physical(VarselIo io);

extern "C" {
int vsrif_init(int index, vsrif_handle_t* handle, const vsrif_event_handler_t* handlers);
int vsrif_destroy(vsrif_handle_t* handle);
}
// The implementations by index: 0 none, 1 the USB one.
extern const vsrif_impl_t* ptbl_vsrif[2];

// The two channel locks: 0 receive, 1 send. Unlocking by a thread that does not own a
// lock does nothing.
void varsel_lock(int index);
void varsel_unlock(int index);
void varsel_unlock_all();

// ---- packet data ---------------------------------------------------------------------------------

struct BackupOperation {
    uint32_t operation;
    uint32_t parameter;
    uint32_t data_length;
};
static_assert(sizeof(BackupOperation) == 12, "backup operation");

// Where a payload lives and which channel function moves it.
class PacketData {
public:
    virtual ~PacketData() = default;
    virtual uint8_t* Begin() const = 0;           // null: no memory image
    virtual uint32_t GetSize() const = 0;
    virtual uint32_t GetCapacity() const = 0;
    virtual bool IsHealthy() const = 0;
    virtual void Release() = 0;
    virtual uint8_t* GetBuffer() = 0;
    virtual uint32_t GetBufferSize() const = 0;   // 0 stops the stream
    virtual bool Advance(unsigned n) = 0;
    virtual VarselIo GetIo() const = 0;

    void Put(const void* data, unsigned count, void* (*copy)(void*, const void*, size_t) = std::memcpy);
    void Put(const BackupOperation& operation) { Put(&operation, sizeof operation); }
};

using VarselDeallocator = void (*)(void*);

class MemoryData : public PacketData {
public:
    // With a physical channel function `address` is a physical RAM address.
    MemoryData(VarselIo io, uint8_t* address, uint32_t length, VarselDeallocator deallocator);
    ~MemoryData() override { MemoryData::Release(); }
    uint8_t* Begin() const override { return begin_; }
    uint32_t GetSize() const override;
    uint32_t GetCapacity() const override { return length_; }
    bool IsHealthy() const override;
    void Release() override;
    uint8_t* GetBuffer() override;
    uint32_t GetBufferSize() const override { return IsHealthy() && position_ < length_ ? length_ - position_ : 0; }
    bool Advance(unsigned n) override;
    VarselIo GetIo() const override { return io_; }

private:
    VarselIo io_;
    // A position and a length, not pointers: a physical address may be 0, and an unhealthy
    // object is a null address with a length.
    uint8_t* begin_;
    uint32_t position_;
    uint32_t length_;
    VarselDeallocator deallocator_;
};

class ReadDeviceData : public PacketData {
public:
    ReadDeviceData(const char* path, int flags, uint32_t buffer_size);
    uint8_t* Begin() const override { return nullptr; }
    uint32_t GetSize() const override;
    uint32_t GetCapacity() const override { return 0; }
    bool IsHealthy() const override { return device_.is_open(); }
    void Release() override { device_.close(); }
    uint8_t* GetBuffer() override { return buffer_.data() + current_; }
    uint32_t GetBufferSize() const override { return available_ > 0 ? static_cast<uint32_t>(available_) : 0; }
    bool Advance(unsigned n) override;
    VarselIo GetIo() const override { return VarselIfSend; }

private:
    bool refill();
    mutable DeviceIo device_;
    std::vector<uint8_t> buffer_;
    size_t current_ = 0;
    int available_ = 0;
};

class WriteDeviceData : public PacketData {
public:
    WriteDeviceData(const char* path, int flags, uint32_t buffer_size);
    WriteDeviceData(int descriptor, int (*close_function)(int), uint32_t buffer_size);
    ~WriteDeviceData() override { WriteDeviceData::Release(); }
    uint8_t* Begin() const override { return nullptr; }
    uint32_t GetSize() const override;
    uint32_t GetCapacity() const override { return 0; }
    bool IsHealthy() const override { return device_.is_open(); }
    void Release() override;
    uint8_t* GetBuffer() override { return buffer_.data(); }
    uint32_t GetBufferSize() const override { return static_cast<uint32_t>(buffer_.size()); }
    bool Advance(unsigned n) override;
    VarselIo GetIo() const override { return VarselIfReceive; }

private:
    mutable DeviceIo device_;
    std::vector<uint8_t> buffer_;
    int (*close_function_)(int) = nullptr;
};

// ---- commands ----------------------------------------------------------------------------------------

class Command {
public:
    virtual ~Command() { delete recv_data_; }
    // The response (the caller owns it; null: the header alone). Unhealthy receive data:
    // status 0x82 and no response.
    PacketData* Execute(VarselPacket* packet);
    void SetRecvData(PacketData* data);
    PacketData* GetRecvData() const { return recv_data_; }

protected:
    virtual PacketData* DoExecute(VarselPacket* packet) = 0;

private:
    PacketData* recv_data_ = nullptr;
};

class NoAction : public Command {
public:
    explicit NoAction(uint8_t status);

    // Reads a payload and drops it.
    class DiscardRecvData : public PacketData {
    public:
        DiscardRecvData();
        uint8_t* Begin() const override { return nullptr; }
        uint32_t GetSize() const override { return 0; }
        uint32_t GetCapacity() const override { return 0; }
        bool IsHealthy() const override { return true; }
        void Release() override {}
        uint8_t* GetBuffer() override;
        uint32_t GetBufferSize() const override { return kVarselDataArea; }
        bool Advance(unsigned) override { return true; }
        VarselIo GetIo() const override { return VarselIfReceive; }
    };

protected:
    PacketData* DoExecute(VarselPacket* packet) override;

private:
    uint8_t status_;
};

struct command_arg_t {
    PacketData* request = nullptr;   // the command's receive data, not owned
    PacketData* response = nullptr;  // owned until taken
    ~command_arg_t() { delete response; }
};
using DispatchHandler = unsigned char (*)(command_arg_t* argument);

class DispatchCommand : public Command {
public:
    explicit DispatchCommand(DispatchHandler handler) : handler_(handler) {}

protected:
    PacketData* DoExecute(VarselPacket* packet) override;

private:
    DispatchHandler handler_;
};

// What a plug-in's command function gets and fills. The addresses are host pointers here
// (the record never leaves the process).
struct VarselPluginPacket {
    uint8_t* request;
    uint32_t request_size;
    uint32_t request_capacity;
    uint8_t* response;
    uint32_t response_size;
    VarselDeallocator response_deallocator;
};
using VarselPluginFunction = unsigned char (*)(VarselPluginPacket* packet);

class PluginCommand : public Command {
public:
    PluginCommand(VarselPluginFunction function, PacketData* recv_data);

protected:
    PacketData* DoExecute(VarselPacket* packet) override;

private:
    VarselPluginFunction function_;
};

// The resource that commands of one class hold exclusively.
namespace Inconcurrent {
struct resource_t {
    sys::Mutex mutex;
    std::atomic<bool> multi_frame{false};
    // False at once while a multi-frame transfer holds it; otherwise waits for it.
    bool lock(const VarselPacket* packet);
    void unlock();
};
}  // namespace Inconcurrent

template <typename T>
class InconcurrentCommandType {
public:
    explicit InconcurrentCommandType(const VarselPacket* packet) : acquired_(resource.lock(packet)) {}
    ~InconcurrentCommandType() {
        if (acquired_) resource.unlock();
    }
    bool acquired() const { return acquired_; }
    static Inconcurrent::resource_t resource;

private:
    bool acquired_;
};
template <typename T>
Inconcurrent::resource_t InconcurrentCommandType<T>::resource;

// The command a request header names (never null while memory lasts); may read the
// function's parameter record from the channel.
Command* Parse(const VarselPacket* packet);

// ---- the packet loop -----------------------------------------------------------------------------------

extern "C" void* VarselThread(void* unused);
// Moves exactly `count` bytes through a channel function.
void Serialize(VarselIo io, unsigned char* buffer, unsigned count);
bool Serialize(PacketData* data, unsigned count);
void SendResponse(VarselPacket* packet, PacketData* response, uint8_t* packet_data_area);
void CleanupMassDataHandlers();
// Transfers parked between their frames (tests, diagnostics).
size_t varsel_parked_transfers();

// ---- workers --------------------------------------------------------------------------------------------

// A worker's handle. Cancellation is cooperative: a cancelled worker leaves at its next
// cancellation point (the loop's test, or a channel call that found the channel gone).
class Thread {
public:
    bool is_created() const { return handle_ != nullptr; }
    bool create(void* (*entry)(void*), void* argument, const sys::ThreadAttr& attributes);
    bool join(void** result = nullptr);
    bool cancel();
    struct Record;

private:
    static void* run(void* record);
    sys::ThreadHandle handle_ = nullptr;
    Record* record_ = nullptr;
};

// Thrown at a cancellation point of a cancelled worker; only its entry catches it.
struct VarselCancelled {};
// The cancellation point: leaves the calling worker when it has been cancelled.
void varsel_testcancel();

class ThreadMutex {
public:
    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }
    class Lock {
    public:
        explicit Lock(ThreadMutex& mutex) : mutex_(mutex) { mutex_.lock(); }
        ~Lock() { mutex_.unlock(); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        ThreadMutex& mutex_;
    };

private:
    sys::Mutex mutex_;
};

class WorkerThreadManager {
public:
    static WorkerThreadManager& instance();
    bool run_workers();
    bool run_worker(int slot, void* (*entry)(void*), void* argument);
    static bool setup_attributes(sys::ThreadAttr* attributes);
    void cancel();
    void join();
    void join(int slot);
    bool running(int slot) const { return worker_thread[slot].is_created(); }

private:
    Thread worker_thread[2];
};

// ---- plug-ins -------------------------------------------------------------------------------------------

constexpr uint16_t kPluginFamilyProduct = 0x0010;
constexpr uint16_t kPluginFamilyAdjust = 0x0040;
constexpr uint16_t kPluginFamilySonar = 0xFF02;
constexpr int kPluginSlots = 32;

void* GetPluginModule(const char* name_format, uint16_t family, uint8_t number);
Command* CreatePluginCommand(void* module, uint16_t code, unsigned payload_length);
void UnloadVarselPluginModules();
int varsel_loaded_plugins();
// Looks a symbol up in a loaded module (null when missing, logged).
void* varsel_plugin_symbol(void* module, const char* name);

class DynamicLinkLibrary {
public:
    ~DynamicLinkLibrary() { close(); }
    bool open(const char* path);
    void* get_symbol_by(const char* name);
    int close();
    static void handle_dlerror();
    void* handle() const { return handle_; }

private:
    void* handle_ = nullptr;
};

// ---- the reactor and the USB channel ------------------------------------------------------------------------

class InitiationDispatcher;

class IoEventHandler {
public:
    virtual ~IoEventHandler() = default;
    virtual void handle_input(InitiationDispatcher& dispatcher) = 0;
    virtual const DeviceIo& get_device() const = 0;
};

class InitiationDispatcher {
public:
    void register_handler(IoEventHandler& handler);
    void remove_handler(IoEventHandler& handler);
    // The event loop: never returns; ends when `stop_events` is called (the outside
    // process's cancellation of its thread).
    void handle_events();
    // One pass: waits up to `timeout_ms` and handles what is ready; false when nothing was.
    bool handle_events_once(int timeout_ms);
    void stop_events() { stopping_ = true; }
    static pollfd to_pollfd(const std::pair<const int, IoEventHandler*>& entry) { return {entry.first, POLLIN, 0}; }

private:
    sys::Mutex mutex_;
    std::map<int, IoEventHandler*> handlers_;
    std::vector<pollfd> fds_;
    std::atomic<bool> stopping_{false};
};

using VarselRestartCallback = void (*)();
enum usb_port_selection_t : int { USB_PORT_LEARNT = 0, USB_PORT_CURRENT = 1 };

int VarselIfStart(InitiationDispatcher& dispatcher, VarselRestartCallback restart, usb_port_selection_t selection);
void VarselIfStop(InitiationDispatcher& dispatcher);
void VarselIfRestart();

// ---- entry points ------------------------------------------------------------------------------------------

extern "C" {
int varsel_normal_mode_start(InitiationDispatcher& dispatcher, VarselRestartCallback restart);
int varsel_usb_mode_start(InitiationDispatcher& dispatcher);
void varsel_stop(InitiationDispatcher& dispatcher);
}
