// The service functions: the factories of the command table, their parameter records,
// and the commands forwarded to the host process and the companion processor.
#pragma once

#include "libs/hostlink/hostlink.h"

struct CommandCodeType {
    uint8_t module;
    uint8_t reserved;
    uint16_t code;
};
struct MiconAccessType {
    uint16_t kind;
    uint16_t data_length;
    uint8_t param_hi;
    uint8_t target;
    uint16_t param_lo;
};
struct MemoryDumpType {
    uint32_t address;
    uint32_t size;
};
struct FileControlType {
    uint16_t operation;
    uint16_t name_length;
};
static_assert(sizeof(CommandCodeType) == 4 && sizeof(MiconAccessType) == 8, "parameter records");
static_assert(sizeof(MemoryDumpType) == 8 && sizeof(FileControlType) == 4, "parameter records");

Command* ProductInfoFunc(const VarselPacket* packet);
Command* FirmwareUpdateFunc(const VarselPacket* packet);
Command* MiconAccessFunc(const VarselPacket* packet);
Command* AdjustControlFunc(const VarselPacket* packet);
Command* TestMode(const VarselPacket* packet);
Command* FileControl(const VarselPacket* packet);
Command* MemoryDump(const VarselPacket* packet);
Command* SonarFunc(const VarselPacket* packet);
unsigned char HandleSonarPacket(command_arg_t* argument);
unsigned char FileControlRead(command_arg_t* argument);
unsigned char FileControlDelete(command_arg_t* argument);

// ---- forwarded commands ---------------------------------------------------------------------

constexpr const char* kVarselHostRequestFifo = "/tmp/fifo/vsr_host_req";
constexpr const char* kVarselHostResponseFifo = "/tmp/fifo/vsr_host_res";
constexpr int kVarselPeerTimeoutMs = 30000;
constexpr unsigned long kIpcmConnect = 0x400C4901;

// The 140-byte record written to the request FIFO and read back from the response FIFO.
struct HostCommunicationRecord {
    uint16_t function_code;
    uint8_t result;
    uint8_t unused;
    CommandCodeType command_code;
    uint32_t length;
    uint8_t data[128];
};
static_assert(sizeof(HostCommunicationRecord) == 140, "FIFO record");

class HostCommunicationCommand : public Command {
public:
    HostCommunicationCommand(const VarselPacket* packet, const CommandCodeType& code);
    static ThreadMutex mutex;

protected:
    PacketData* DoExecute(VarselPacket* packet) override;

private:
    HostCommunicationRecord record_{};
};

// The 20-byte IPCM message and reply.
struct VarselIpcmMessage {
    uint8_t mode;
    uint8_t result;
    uint16_t handler_id;
    uint32_t words[4];
};
static_assert(sizeof(VarselIpcmMessage) == 20, "IPCM message");
constexpr uint8_t kIpcmModeStart = 1;
constexpr uint8_t kIpcmModeExecute = 4;
constexpr uint8_t kIpcmModeEnd = 0x10;

class AVCommunicationCommand : public Command {
public:
    explicit AVCommunicationCommand(const VarselPacket* packet);
    ~AVCommunicationCommand() override;
    bool acquired() const { return resource_.acquired(); }
    uint8_t TransactionStart(const VarselPacket* packet, const uint8_t* start, const uint8_t* parameters);

protected:
    PacketData* DoExecute(VarselPacket* packet) override;

private:
    InconcurrentCommandType<AVCommunicationCommand> resource_;
    DeviceIo ipcm_;
    VarselIpcmMessage record_{};
    VarselIpcmMessage reply_{};
};

Command* CreateAVCommunicationCommand(const VarselPacket* packet, const uint8_t* start_message, const uint8_t* parameters);
uint8_t IpcmIo(DeviceIo& ipcm, const void* message, VarselIpcmMessage* reply);
