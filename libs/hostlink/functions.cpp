// The factories of the command table and what they build.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "libs/hostlink/functions.h"
#include "libs/hostlink/hostlink_internal.h"
#include "platform/posix/posix.h"

namespace {

constexpr uint32_t kFileStaging = 0x8000;

// What the service channel's file control may change: files in its own transfer area and in
// the camera's log folder, which the service tool collects and clears. The device's
// provisioned files (the updater's keys under "/root/updater", the chassis), the flash
// partitions, the backup store and the programs it may only read; the keys not even that.
constexpr const char* kServiceWritableFolders[] = {"/tmp/", "/boot/dsc/"};
constexpr const char* kServiceSecretFolder = "/root/updater/";
// The FIFOs to the host process (kVarselHostRequestFifo, kVarselHostResponseFifo) live here:
// a file of the channel's in their place would stand between the two processes.
constexpr const char* kHostFifoFolder = "/tmp/fifo/";

// A product path as the channel names it, without "." and ".." steps or empty steps (so that
// its first folders are the folders it lies in).
bool plain_path(const std::string& path) {
    if (path.empty() || path[0] != '/') return false;
    size_t at = 1;
    while (at <= path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        const std::string step = path.substr(at, end - at);
        if ((step.empty() && end != path.size()) || step == "." || step == "..") return false;
        at = end + 1;
    }
    return true;
}

bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A file the channel may write or delete: a plain path in one of its folders, naming a
// regular file or nothing yet (never a FIFO, a node or a link to elsewhere).
bool service_may_change(const std::string& path) {
    if (!plain_path(path) || path.back() == '/') return false;
    bool inside = false;
    for (const char* folder : kServiceWritableFolders) inside = inside || starts_with(path, folder);
    if (!inside || starts_with(path, kHostFifoFolder)) return false;
    struct stat st {};
    if (posix::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

bool service_may_read(const std::string& path) { return plain_path(path) && !starts_with(path, kServiceSecretFolder); }

void refuse_file(const char* operation, const std::string& path) {
    blog(VarselLog::kFailure, "File Access Refused");
    varsel_error(operation, "[%s] Refused\n", path.c_str());
}

Command* plugin_outcome(const char* format, uint16_t family, uint8_t number, uint16_t code, const VarselPacket* packet) {
    void* module = GetPluginModule(format, family, number);
    return CreatePluginCommand(module, code, varsel_transfer_rest(packet));
}

// The common part of an AV start message.
void av_start_common(const VarselPacket* packet, uint8_t* start) {
    std::memset(start, 0, 20);
    start[0] = kIpcmModeStart;
    start[1] = packet->status;
    std::memcpy(start + 2, &packet->handler_id, 2);
    std::memcpy(start + 4, &packet->length, 4);
    std::memcpy(start + 8, &packet->function_code, 2);
}

Command* av_micon(const VarselPacket* packet, const MiconAccessType& access) {
    uint8_t start[20];
    av_start_common(packet, start);
    std::memcpy(start + 12, &access.kind, 2);
    std::memcpy(start + 14, &access.data_length, 2);
    start[16] = access.param_hi;
    start[17] = access.target;
    std::memcpy(start + 18, &access.param_lo, 2);
    return CreateAVCommunicationCommand(packet, start, reinterpret_cast<const uint8_t*>(&access));
}

Command* av_adjust(const VarselPacket* packet, const CommandCodeType& code) {
    uint8_t start[20];
    av_start_common(packet, start);
    start[12] = code.module;
    std::memcpy(start + 14, &code.code, 2);
    return CreateAVCommunicationCommand(packet, start, reinterpret_cast<const uint8_t*>(&code));
}

Command* backup_access(const MiconAccessType& access) {
    uint16_t command_code = 0;
    switch (access.kind) {
    case 1: command_code = 0x0201; break;
    case 2:
    case 3: command_code = 0x0202; break;
    case 4: command_code = 0x000E; break;
    case 5: command_code = 0x0009; break;
    default: return new NoAction(VARSEL_INVALID);
    }
    static const int kAreaByTarget[16] = {0, 1, 2, 3, 4, -1, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    const int area = kAreaByTarget[access.target & 0xF];
    if (area < 0) return new NoAction(VARSEL_INVALID);
    BackupOperation operation{};
    operation.operation = 0x20072200u + static_cast<uint32_t>(area);
    operation.parameter = access.kind <= 3 ? (static_cast<uint32_t>(access.param_hi) << 24) |
                                                 (static_cast<uint32_t>(access.target) << 16) | access.param_lo
                                           : access.param_lo;
    operation.data_length = access.data_length;
    const uint32_t total = static_cast<uint32_t>(access.data_length) + sizeof(BackupOperation);
    Command* command = CreatePluginCommand(GetPluginModule("libadj%02X.so", kPluginFamilyAdjust, 0x33), command_code, total);
    if (command == nullptr) return new NoAction(VARSEL_FAILED);
    if (command->GetRecvData() == nullptr) {
        command->SetRecvData(new MemoryData(VarselIfReceive, static_cast<uint8_t*>(std::malloc(total)), total, std::free));
    }
    command->GetRecvData()->Put(operation);
    return command;
}

// The memory read of a dump: `size` bytes at physical `address`, sent from memory.
class MemoryReadCommand : public Command {
public:
    MemoryReadCommand(uint32_t address, uint32_t size) : address_(address), size_(size) {}

protected:
    PacketData* DoExecute(VarselPacket* packet) override {
        packet->status = VARSEL_OK;
        return new MemoryData(VarselIfSndPhys, reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(address_)), size_, nullptr);
    }

private:
    uint32_t address_;
    uint32_t size_;
};

Command* direct_memory_access(const VarselPacket* packet, const MemoryDumpType& dump) {
    if (packet->subfunction != 0) return new NoAction(VARSEL_UNSUPPORTED);
    const bool read = packet->length <= sizeof(MemoryDumpType);
    if (!read && dump.size != varsel_transfer_rest(packet)) return new NoAction(VARSEL_INVALID);
    // Only the machine's RAM is memory to the host: any other address moves nothing.
    if (!varsel_ram_range(dump.address, dump.size)) return new NoAction(VARSEL_INVALID);
    if (read) return new MemoryReadCommand(dump.address, dump.size);
    auto* command = new NoAction(VARSEL_OK);
    command->SetRecvData(new MemoryData(VarselIfRcvPhys, reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(dump.address)), dump.size, nullptr));
    return command;
}

Command* av_memory(const VarselPacket* packet, const MemoryDumpType& dump) {
    uint8_t start[20];
    av_start_common(packet, start);
    start[10] = packet->subfunction;
    std::memcpy(start + 12, &dump.address, 4);
    std::memcpy(start + 16, &dump.size, 4);
    uint32_t staged[2];
    staged[0] = dump.address;
    staged[1] = (dump.size << 16) | (packet->length <= sizeof(MemoryDumpType) ? 0x2100u : 0x2000u) | packet->subfunction;
    return CreateAVCommunicationCommand(packet, start, reinterpret_cast<const uint8_t*>(staged));
}

// Reads the path that a file read or delete carries as its payload, terminated.
bool file_path(command_arg_t* argument, std::string* path) {
    PacketData* request = argument->request;
    if (request == nullptr || request->Begin() == nullptr) return false;
    const auto* begin = reinterpret_cast<const char*>(request->Begin());
    const uint32_t size = request->GetSize();
    uint32_t n = 0;
    while (n < size && begin[n] != '\0') ++n;
    path->assign(begin, n);
    return !path->empty();
}

}  // namespace

Command* ProductInfoFunc(const VarselPacket* packet) {
    CommandCodeType code{};
    if (!varsel_read_parameter(packet, &code, sizeof code)) return new NoAction(VARSEL_INVALID);
    blog(VarselLog::kProductCode, code);
    return plugin_outcome("libpro%02X.so", kPluginFamilyProduct, static_cast<uint8_t>(code.code >> 8), code.code, packet);
}

Command* FirmwareUpdateFunc(const VarselPacket*) { return nullptr; }

Command* MiconAccessFunc(const VarselPacket* packet) {
    MiconAccessType access{};
    if (!varsel_read_parameter(packet, &access, sizeof access)) return new NoAction(VARSEL_INVALID);
    blog(VarselLog::kMiconAccess, access);
    switch (access.target >> 4) {
    case 2: return backup_access(access);
    case 4: case 5: case 6: case 7: case 8:
    case 11: case 12: case 13: case 14: case 15: return av_micon(packet, access);
    default: return nullptr;
    }
}

Command* AdjustControlFunc(const VarselPacket* packet) {
    CommandCodeType code{};
    if (!varsel_read_parameter(packet, &code, sizeof code)) return new NoAction(VARSEL_INVALID);
    blog(VarselLog::kAdjustCode, code);
    if (void* module = GetPluginModule("libadj%02X.so", kPluginFamilyAdjust, code.module)) {
        return CreatePluginCommand(module, code.code, varsel_transfer_rest(packet));
    }
    switch (code.module >> 4) {
    case 1:
    case 5: return av_adjust(packet, code);
    case 3:
    case 6: return new HostCommunicationCommand(packet, code);
    case 4: return new NoAction(VARSEL_UNSUPPORTED);
    default: return nullptr;
    }
}

Command* TestMode(const VarselPacket* packet) {
    CommandCodeType code{};
    if (!varsel_read_parameter(packet, &code, sizeof code)) return new NoAction(VARSEL_INVALID);
    blog(VarselLog::kTestModeCode, code);
    return new HostCommunicationCommand(packet, code);
}

Command* FileControl(const VarselPacket* packet) {
    FileControlType control{};
    if (!varsel_read_parameter(packet, &control, sizeof control)) return new NoAction(VARSEL_INVALID);
    blog(VarselLog::kFileControl, control);
    switch (control.operation) {
    case 1: {
        if (control.name_length == 0 || control.name_length > 255) return new NoAction(VARSEL_INVALID);
        char path[256];
        if (!varsel_read_parameter(packet, path, control.name_length)) return new NoAction(VARSEL_INVALID);
        path[control.name_length] = '\0';
        if (std::strlen(path) != control.name_length || !service_may_change(path)) {
            refuse_file("FileControl", path);
            return new NoAction(VARSEL_FAILED);  // its content is read and dropped
        }
        auto* command = new NoAction(VARSEL_OK);
        command->SetRecvData(new WriteDeviceData(path, O_WRONLY | O_CREAT | O_TRUNC | O_SYNC, kFileStaging));
        return command;
    }
    case 2: return new DispatchCommand(FileControlRead);
    case 3: return new DispatchCommand(FileControlDelete);
    default: return nullptr;
    }
}

Command* MemoryDump(const VarselPacket* packet) {
    MemoryDumpType dump{};
    if (!varsel_read_parameter(packet, &dump, sizeof dump)) return new NoAction(VARSEL_INVALID);
    blog(VarselLog::kMemoryDump, dump);
    switch (packet->subfunction >> 4) {
    case 0: return direct_memory_access(packet, dump);
    case 1: return av_memory(packet, dump);
    default: return nullptr;
    }
}

Command* SonarFunc(const VarselPacket*) { return new DispatchCommand(HandleSonarPacket); }

unsigned char HandleSonarPacket(command_arg_t* argument) {
    void* module = GetPluginModule("libSnr.so", kPluginFamilySonar, 0);
    if (module == nullptr) return VARSEL_UNSUPPORTED;
    auto sonar = reinterpret_cast<int (*)(void*)>(varsel_plugin_symbol(module, "Sonar_Packet"));
    if (sonar == nullptr) {
        const char* text = ::dlerror();
        if (text == nullptr) text = "Sonar_Packet: symbol not found";
        blog(VarselLog::kLoaderText, text);
        varsel_error("HandleSonarPacket", "%s\n", text);
        return VARSEL_FAILED;
    }
    PacketData* request = argument->request;
    uint8_t* buffer = request != nullptr ? request->Begin() : nullptr;
    blog(VarselLog::kSonarBefore);
    const int n = sonar(buffer);
    blog(VarselLog::kSonarAfter);
    if (n < 0) return VARSEL_PROCESS_FAILED;
    // The module answers in place: an answer larger than its buffer is refused.
    if (request == nullptr || static_cast<uint32_t>(n) > request->GetCapacity()) return VARSEL_FAILED;
    argument->response = new MemoryData(VarselIfSend, buffer, static_cast<uint32_t>(n), nullptr);
    return VARSEL_OK;
}

unsigned char FileControlRead(command_arg_t* argument) {
    std::string path;
    struct stat st {};
    if (file_path(argument, &path) && !service_may_read(path)) {
        refuse_file("FileControlRead", path);
        return VARSEL_FAILED;
    }
    if (!file_path(argument, &path) || posix::stat(path.c_str(), &st) != 0) {
        blog(VarselLog::kFailure, "File Not Found");
        varsel_error("FileControlRead", "[%s] Not Found\n", path.c_str());
        return VARSEL_FAILED;
    }
    // Only a file is read: a device node or a FIFO may never have its bytes, and a worker
    // waiting on it would serve no one again.
    if (!S_ISREG(st.st_mode)) {
        refuse_file("FileControlRead", path);
        return VARSEL_FAILED;
    }
    argument->response = new ReadDeviceData(path.c_str(), O_RDONLY | O_SYNC, kFileStaging);
    return VARSEL_OK;
}

unsigned char FileControlDelete(command_arg_t* argument) {
    std::string path;
    struct stat st {};
    if (!file_path(argument, &path)) return VARSEL_INVALID;
    if (plain_path(path) && posix::lstat(path.c_str(), &st) != 0) return VARSEL_OK;  // nothing to delete
    if (!service_may_change(path)) {
        refuse_file("FileControlDelete", path);
        return VARSEL_FAILED;
    }
    if (posix::unlink(path.c_str()) != 0) {
        varsel_errno("FileControlDelete", "unlink");
        blog(VarselLog::kFailure, "File Delete Failed");
        varsel_error("FileControlDelete", "[%s] Delete Failed\n", path.c_str());
        return VARSEL_FAILED;
    }
    // The sandbox's files are the host's: the host flushes them itself (a sync of the whole
    // host from a test would take its time).
    return VARSEL_OK;
}
