// Command objects, the command table and the exclusive resource.
#include "libs/hostlink/functions.h"
#include "libs/hostlink/hostlink_internal.h"

PacketData* Command::Execute(VarselPacket* packet) {
    if (recv_data_ != nullptr && !recv_data_->IsHealthy()) {
        packet->status = VARSEL_FAILED;
        return nullptr;
    }
    return DoExecute(packet);
}

void Command::SetRecvData(PacketData* data) {
    if (data == recv_data_) return;
    delete recv_data_;
    recv_data_ = data;
}

NoAction::NoAction(uint8_t status) : status_(status) { SetRecvData(new DiscardRecvData()); }

PacketData* NoAction::DoExecute(VarselPacket* packet) {
    packet->status = status_;
    return nullptr;
}

PacketData* DispatchCommand::DoExecute(VarselPacket* packet) {
    if (handler_ == nullptr) {
        packet->status = VARSEL_UNSUPPORTED;
        return nullptr;
    }
    command_arg_t argument;
    argument.request = GetRecvData();
    packet->status = handler_(&argument);
    PacketData* response = argument.response;
    argument.response = nullptr;
    return response;
}

PluginCommand::PluginCommand(VarselPluginFunction function, PacketData* recv_data) : function_(function) {
    SetRecvData(recv_data);
}

PacketData* PluginCommand::DoExecute(VarselPacket* packet) {
    if (function_ == nullptr) {
        packet->status = VARSEL_UNSUPPORTED;
        return nullptr;
    }
    PacketData* request = GetRecvData();
    VarselPluginPacket plugin{};
    if (request != nullptr) {
        plugin.request = request->Begin();
        plugin.request_size = request->GetSize();
        plugin.request_capacity = request->GetCapacity();
    }
    blog(VarselLog::kPluginBefore);
    packet->status = function_(&plugin);
    blog(VarselLog::kPluginAfter);
    if (plugin.request != nullptr && plugin.response_deallocator != nullptr && plugin.response >= plugin.request &&
        plugin.response < plugin.request + plugin.request_capacity) {
        // An answer inside the request buffer belongs to the request: freeing it with the
        // response would free the command's buffer under it.
        varsel_protocol_error("DoExecute", "plugin: invalid deallocator");
        plugin.response_deallocator = nullptr;
    }
    if (plugin.request != nullptr && plugin.response >= plugin.request && plugin.response < plugin.request + plugin.request_capacity &&
        plugin.response_size > static_cast<uint32_t>(plugin.request + plugin.request_capacity - plugin.response)) {
        // An answer that would run past the request buffer is not sent from beyond it.
        varsel_protocol_error("DoExecute", "plugin: response outside its buffer");
        packet->status = VARSEL_FAILED;
        return nullptr;
    }
    if (plugin.response == nullptr && plugin.response_size != 0) {
        varsel_protocol_error("DoExecute", "plugin: response without data");
        packet->status = VARSEL_FAILED;
        return nullptr;
    }
    return new MemoryData(VarselIfSend, plugin.response, plugin.response_size, plugin.response_deallocator);
}

bool Inconcurrent::resource_t::lock(const VarselPacket* packet) {
    if (!mutex.try_lock()) {
        if (multi_frame.load()) {
            blog(VarselLog::kResourceRefused, packet, kVarselHeaderSize);
            return false;
        }
        blog(VarselLog::kResourceWait, packet, kVarselHeaderSize);
        mutex.lock();
    }
    multi_frame = packet->length > kVarselFrameLimit;
    return true;
}

void Inconcurrent::resource_t::unlock() {
    multi_frame = false;
    mutex.unlock();
}

namespace {

struct CommandRow {
    uint16_t function_code;
    Command* (*factory)(const VarselPacket* packet);
};

const CommandRow kCommandTable[] = {
    {0x0010, ProductInfoFunc}, {0x0020, FirmwareUpdateFunc}, {0x0030, MiconAccessFunc}, {0x0040, AdjustControlFunc},
    {0xFF00, TestMode},        {0xFF01, FileControl},        {0xFF03, MemoryDump},      {0xFF02, SonarFunc},
    {0x0000, nullptr},
};

}  // namespace

Command* Parse(const VarselPacket* packet) {
    for (const CommandRow* row = kCommandTable; row->factory != nullptr; ++row) {
        if (row->function_code != packet->function_code) continue;
        if (Command* command = row->factory(packet)) return command;
        break;
    }
    return new NoAction(VARSEL_UNSUPPORTED);
}
