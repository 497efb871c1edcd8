// The worker body: frames, commands, multi-frame transfers and responses.
#include <cstdlib>
#include <thread>

#include "libs/hostlink/hostlink_internal.h"

namespace {

// A transfer parked between its frames: the command that collects it.
struct HandlerSlot {
    uint16_t id = 0;
    Command* command = nullptr;
};

sys::Mutex g_varsel_slots_mutex;
std::vector<HandlerSlot>* g_varsel_slots = new std::vector<HandlerSlot>();

Command* take_parked(uint16_t id, bool last) {
    g_varsel_slots_mutex.lock();
    Command* command = nullptr;
    for (HandlerSlot& slot : *g_varsel_slots) {
        if (slot.id != id || slot.command == nullptr) continue;
        command = slot.command;
        if (last) slot = HandlerSlot{};
        break;
    }
    g_varsel_slots_mutex.unlock();
    return command;
}

void park(uint16_t id, Command* command) {
    g_varsel_slots_mutex.lock();
    HandlerSlot* free_slot = nullptr;
    for (HandlerSlot& slot : *g_varsel_slots) {
        if (slot.id == 0) {
            free_slot = &slot;
            break;
        }
    }
    if (free_slot == nullptr) {
        g_varsel_slots->push_back(HandlerSlot{});
        free_slot = &g_varsel_slots->back();
    }
    free_slot->id = id;
    free_slot->command = command;
    g_varsel_slots_mutex.unlock();
}

// Clean-ups of a worker, run when it leaves (by cancellation) as well as at the end of a pass.
struct WorkerTagLog {
    ~WorkerTagLog() {
        varsel_unlock_all();
        blog(VarselLog::kWorkerCancel, static_cast<int>(kVarselWorkerTag));
    }
};

struct CommandOwner {
    Command* command = nullptr;
    ~CommandOwner() { delete command; }
};

struct ResponseOwner {
    PacketData* response = nullptr;
    ~ResponseOwner() { delete response; }
};

void serve_one_frame(uint8_t* buffer) {
    auto* packet = reinterpret_cast<VarselPacket*>(buffer);
    uint8_t* data_area = buffer + kVarselHeaderSize;

    varsel_lock(0);
    varsel_testcancel();
    NumberOfBytesReceived = 0;
    Serialize(VarselIfReceive, buffer, kVarselHeaderSize);
    const bool last = packet->length <= kVarselFrameLimit;
    blog(VarselLog::kRequestHeader, packet, kVarselHeaderSize);

    CommandOwner owned;  // the command deleted at the end of this pass
    Command* command = nullptr;
    bool respond = last;
    if (packet->handler_id != 0 && (command = take_parked(packet->handler_id, last)) != nullptr) {
        if (last) owned.command = command;
    } else {
        command = Parse(packet);
        if (command == nullptr) varsel_fatal("VarselThread", "Command object instantiation failed!");
        const uint32_t rest = varsel_transfer_rest(packet);
        if (command->GetRecvData() == nullptr) {
            if (rest <= kVarselDataArea) {
                command->SetRecvData(new MemoryData(VarselIfReceive, data_area, kVarselDataArea, nullptr));
            } else {
                command->SetRecvData(new MemoryData(VarselIfReceive, static_cast<uint8_t*>(std::malloc(rest)), rest, std::free));
            }
        }
        if (rest != 0 && !command->GetRecvData()->IsHealthy()) {
            delete command;
            command = new NoAction(VARSEL_FAILED);
        }
        if (!last) {
            if (packet->handler_id != 0) {
                park(packet->handler_id, command);
            } else {
                // A transfer of several frames needs a handler id to be collected. This
                // frame is read and dropped and answered at once as invalid; the host's
                // further frames then arrive as requests of their own.
                blog(VarselLog::kFatal, "Cannot Handle Mass Data!");
                delete command;
                command = new NoAction(VARSEL_INVALID);
                respond = true;
                owned.command = command;
            }
        } else {
            owned.command = command;
        }
    }

    const uint32_t frame_rest = varsel_frame_rest(packet);
    if (dynamic_cast<MemoryData*>(command->GetRecvData()) != nullptr && command->GetRecvData()->GetBufferSize() < frame_rest) {
        // More bytes than the transfer announced (or than the function's area holds): they
        // are read and dropped, and the request is answered as invalid, never written past
        // its buffer.
        NoAction::DiscardRecvData sink;
        if (!Serialize(&sink, frame_rest)) varsel_fatal("VarselThread", "Serialize Failed!");
        if (owned.command == nullptr) {
            take_parked(packet->handler_id, true);
            owned.command = command;
        }
        delete owned.command;
        owned.command = command = new NoAction(VARSEL_INVALID);
        respond = true;
    } else if (!Serialize(command->GetRecvData(), frame_rest)) {
        varsel_fatal("VarselThread", "Serialize Failed!");
    }
    varsel_unlock(0);

    if (!respond) return;
    ResponseOwner response;
    response.response = command->Execute(packet);
    SendResponse(packet, response.response, data_area);
}

}  // namespace

size_t varsel_parked_transfers() {
    g_varsel_slots_mutex.lock();
    size_t n = 0;
    for (const HandlerSlot& slot : *g_varsel_slots) n += slot.command != nullptr ? 1 : 0;
    g_varsel_slots_mutex.unlock();
    return n;
}

void CleanupMassDataHandlers() {
    g_varsel_slots_mutex.lock();
    for (HandlerSlot& slot : *g_varsel_slots) {
        delete slot.command;
        slot = HandlerSlot{};
    }
    g_varsel_slots_mutex.unlock();
}

extern "C" void* VarselThread(void*) {
    blog(VarselLog::kWorkerStart, static_cast<int>(kVarselWorkerTag));
    WorkerTagLog tag_log;
    struct BufferOwner {
        uint8_t* bytes = static_cast<uint8_t*>(std::malloc(kVarselPacketBuffer));
        ~BufferOwner() { std::free(bytes); }
    } buffer;
    if (buffer.bytes == nullptr) varsel_fatal("VarselThread", "Buffer allocation failed!");
    for (;;) serve_one_frame(buffer.bytes);
}

void Serialize(VarselIo io, unsigned char* buffer, unsigned count) {
    while (count > 0) {
        const int n = io(buffer, count);
        if (n == kVarselChannelGone || n == kVarselNoChannel) {
            // The channel has gone: nothing more moves; the worker waits to be cancelled.
            varsel_unlock_all();
            for (;;) {
                varsel_testcancel();
                sys::sleep_ns(1000000);
            }
        }
        if (n < 0) varsel_fatal("Serialize", "Communication System Error");
        if (n == 0 || static_cast<unsigned>(n) > count) varsel_fatal("Serialize", "I/O size Error!");
        // A physical-memory function takes the address as the buffer: it advances alike.
        buffer += n;
        count -= static_cast<unsigned>(n);
    }
}

bool Serialize(PacketData* data, unsigned count) {
    while (count > 0) {
        const uint32_t room = data->GetBufferSize();
        if (room == 0) {
            blog(VarselLog::kFailure, "Program Logic Error(should never reach here)!");
            return false;
        }
        const unsigned n = room < count ? room : count;
        Serialize(data->GetIo(), data->GetBuffer(), n);
        count -= n;
        if (!data->Advance(n)) {
            blog(VarselLog::kFailure, "IO Error!");
            return false;
        }
    }
    return true;
}

void SendResponse(VarselPacket* packet, PacketData* response, uint8_t* packet_data_area) {
    if (response == nullptr) {
        packet->length = 0;
    } else if (!response->IsHealthy()) {
        blog(VarselLog::kFailure, "invalid response data");
        packet->status = VARSEL_FAILED;
        packet->length = 0;
        response = nullptr;
    } else {
        packet->length = response->GetSize();
    }
    auto* header = reinterpret_cast<unsigned char*>(packet);
    if (response != nullptr && response->Begin() == packet_data_area && packet->length <= kVarselDataArea) {
        // Built in place behind the header: one write.
        blog(VarselLog::kResponseHeader, packet, kVarselHeaderSize);
        varsel_lock(1);
        Serialize(VarselIfSend, header, packet->length + kVarselHeaderSize);
        varsel_unlock(1);
        return;
    }
    do {
        blog(VarselLog::kResponseHeader, packet, kVarselHeaderSize);
        varsel_lock(1);
        Serialize(VarselIfSend, header, kVarselHeaderSize);
        if (packet->length > 0) {
            const uint32_t n = packet->length < kVarselFrameLimit ? packet->length : kVarselFrameLimit;
            if (!Serialize(response, n)) varsel_fatal("SendResponse", "Serialize Failed!");
            packet->length -= n;
        }
        varsel_unlock(1);
    } while (packet->length != 0);
}
