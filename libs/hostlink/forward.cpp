// Commands carried out elsewhere: the host process behind the two FIFOs, and the companion
// processor over "/dev/ipcm" with the payload staged in its memory.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>

#include "libs/hostlink/functions.h"
#include "libs/hostlink/hostlink_internal.h"
#include "platform/posix/posix.h"

ThreadMutex HostCommunicationCommand::mutex;

namespace {

// Waits on the machine's clock for a host FIFO to become readable: the FIFO is looked at
// every 10 ms, so that a peer that never answers costs the machine's 30 s, which a wait in
// the host's poll would not count.
bool host_fifo_readable(DeviceIo& fifo, int timeout_ms) {
    const int64_t deadline = sys::monotonic_ns() + static_cast<int64_t>(timeout_ms) * 1000000;
    for (;;) {
        // The bytes waiting, asked without a poll, which would wait outside the machine.
        int waiting = 0;
        if (fifo.ioctl(FIONREAD, &waiting) < 0) return false;
        if (waiting > 0) return true;
        if (sys::monotonic_ns() >= deadline) return false;
        sys::sleep_ns(10 * 1000000);
    }
}

}  // namespace

HostCommunicationCommand::HostCommunicationCommand(const VarselPacket* packet, const CommandCodeType& code) {
    record_.length = varsel_transfer_rest(packet);
    if (record_.length > sizeof record_.data) return;  // no area of its own: fails when it runs
    record_.function_code = packet->function_code;
    record_.result = 0;
    record_.command_code = code;
    SetRecvData(new MemoryData(VarselIfReceive, record_.data, record_.length, nullptr));
}

PacketData* HostCommunicationCommand::DoExecute(VarselPacket* packet) {
    packet->status = VARSEL_FAILED;
    if (record_.length > sizeof record_.data) {
        varsel_fail("DoExecute", "Invalid Parameter Length");
        return nullptr;
    }
    ThreadMutex::Lock hold(mutex);
    DeviceIo request(kVarselHostRequestFifo, O_WRONLY | O_NONBLOCK);
    DeviceIo response(kVarselHostResponseFifo, O_RDWR | O_NONBLOCK);
    // A FIFO write from inside the machine: the machine's clock waits for the peer to take it.
    if (!request.is_open() ||
        checked_result_of(posix::write_fifo(request.descriptor(), &record_, sizeof record_), -1) != static_cast<ssize_t>(sizeof record_)) {
        varsel_fail("DoExecute", "RequestQueue write failed!");
        return nullptr;
    }
    blog(VarselLog::kFifoRequest, &record_, 20);
    if (!response.is_open() || !host_fifo_readable(response, kVarselPeerTimeoutMs)) {
        varsel_fail("DoExecute", "ResponseQueue timeout or error!");
        return nullptr;
    }
    if (response.read(&record_, sizeof record_) != static_cast<ssize_t>(sizeof record_)) {
        varsel_fail("DoExecute", "ResponseQueue read failed!");
        return nullptr;
    }
    blog(VarselLog::kFifoReply, &record_, 20);
    if (record_.length > sizeof record_.data) {
        // The answer is never sent from beyond the record's data area.
        varsel_fail("DoExecute", "Invalid Response Length");
        return nullptr;
    }
    packet->status = record_.result;
    return new MemoryData(VarselIfSend, record_.data, record_.length, nullptr);
}

uint8_t IpcmIo(DeviceIo& ipcm, const void* message, VarselIpcmMessage* reply) {
    blog(VarselLog::kIpcmMessage, message, sizeof(VarselIpcmMessage));
    if (ipcm.write(message, sizeof(VarselIpcmMessage)) != static_cast<ssize_t>(sizeof(VarselIpcmMessage))) {
        varsel_fail("IpcmIo", "IPCM write failed");
        return VARSEL_FAILED;
    }
    if (!ipcm.poll(POLLIN, kVarselPeerTimeoutMs)) {
        varsel_fail("IpcmIo", "IPCM poll error");
        return VARSEL_TIMEOUT;
    }
    if (ipcm.read(reply, sizeof *reply) != static_cast<ssize_t>(sizeof *reply)) {
        varsel_fail("IpcmIo", "IPCM read failed");
        return VARSEL_FAILED;
    }
    blog(VarselLog::kIpcmReply, reply, sizeof *reply);
    if (reply->result >= 2) {
        varsel_error("IpcmIo", "AV con result failed[Mode = 0x%02X, ResponseCode = 0x%02X]\n", reply->mode, reply->result);
        return reply->result;
    }
    return 0;
}

AVCommunicationCommand::AVCommunicationCommand(const VarselPacket* packet) : resource_(packet) {
    record_.result = VARSEL_FAILED;
    record_.handler_id = packet->handler_id;
}

AVCommunicationCommand::~AVCommunicationCommand() {
    if (record_.mode != 0 && ipcm_.is_open()) {
        VarselIpcmMessage ignored{};
        IpcmIo(ipcm_, &record_, &ignored);
    }
    ipcm_.close();
}

uint8_t AVCommunicationCommand::TransactionStart(const VarselPacket* packet, const uint8_t* start, const uint8_t* parameters) {
    if (!ipcm_.open("/dev/ipcm", O_RDWR | O_NONBLOCK)) return VARSEL_FAILED;
    uint32_t connect[3] = {0, 1, 0x1001};
    if (ipcm_.ioctl(kIpcmConnect, connect) < 0) {
        varsel_fail("TransactionStart", "IPCMIOC_CONNECT Failed");
        return VARSEL_FAILED;
    }
    const uint8_t r = IpcmIo(ipcm_, start, &reply_);
    if (r != 0) return r;
    record_.mode = kIpcmModeExecute;
    const uint32_t staged = NumberOfBytesReceived.load() - kVarselHeaderSize;
    const uint32_t address = reply_.words[0];
    const uint32_t rest = varsel_transfer_rest(packet);
    // The companion names the buffer; only the machine's RAM may be written on the host.
    if (!varsel_ram_range(address, staged + rest)) {
        varsel_error("TransactionStart", "Memory Mapping Failed(ADDRESS = 0x%08X, SIZE = %u)\n", address, staged);
        return VARSEL_INVALID;
    }
    DeviceIo memory("/dev/mem", O_RDWR | O_SYNC);
    {
        DeviceIo::MappedMemory mapping(memory, address, staged, PROT_READ | PROT_WRITE, MAP_SHARED);
        if (!memory.is_open() || !mapping.ok()) {
            varsel_error("TransactionStart", "Memory Mapping Failed(ADDRESS = 0x%08X, SIZE = %u)\n", address, staged);
            return VARSEL_FAILED;
        }
        std::memcpy(mapping.address(), parameters, staged);
    }
    SetRecvData(new MemoryData(VarselIfRcvPhys, reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(address + staged)), rest, nullptr));
    return 0;
}

PacketData* AVCommunicationCommand::DoExecute(VarselPacket* packet) {
    record_.result = 0;
    const uint8_t r = IpcmIo(ipcm_, &record_, &reply_);
    if (r == 0 || r == VARSEL_PROCESS_FAILED) {
        packet->status = reply_.result;
        record_.mode = kIpcmModeEnd;
        const uint32_t address = reply_.words[0];
        const uint32_t size = reply_.words[1];
        if (!varsel_ram_range(address, size)) {
            varsel_fail("DoExecute", "AV answer outside memory");
            packet->status = VARSEL_INVALID;
            return nullptr;
        }
        return new MemoryData(VarselIfSndPhys, reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(address)), size, nullptr);
    }
    packet->status = r;
    record_.mode = 0;
    return nullptr;
}

Command* CreateAVCommunicationCommand(const VarselPacket* packet, const uint8_t* start_message, const uint8_t* parameters) {
    auto* command = new AVCommunicationCommand(packet);
    if (!command->acquired()) {
        delete command;
        return new NoAction(VARSEL_BUSY);
    }
    const uint8_t r = command->TransactionStart(packet, start_message, parameters);
    if (r != 0) {
        delete command;
        return new NoAction(r);
    }
    return command;
}
