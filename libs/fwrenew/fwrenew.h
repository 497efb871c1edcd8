// libfwrenew: the firmware updater. An update host sends packets (a 32-byte header, then
// the command's payload); the updater checks each header, runs the command against its
// protocol state, descrambles the firmware stream, checks the firmware header, loop-mounts
// the body image, runs the image's firmware body library and answers in its 512-byte
// response buffer.
//
// The camera application uses the C functions, over the one instance `up`; the updater
// program uses the factory functions and the interface directly. Every operation returns 0,
// or 1 not initialised, 2 not allowed now, 3 invalid argument, 4 any other failure.
#pragma once

#include <cstdint>

namespace UpdaterAPI {

enum ErrorCode : uint32_t {
    ERROR_NONE = 0x30000,
    ERROR_HEADER = 0x30001,
    ERROR_FIRMWARE = 0x30002,
    ERROR_FILE = 0x30007,
    ERROR_MOUNT = 0x3000E,
    ERROR_UMOUNT = 0x3000F,
    ERROR_LOOP_MOUNT = 0x30010,
    ERROR_LOOP_UMOUNT = 0x30011,
    ERROR_MEMORY_OPEN = 0x30013,
    ERROR_MEMORY_MAP = 0x30014,
    ERROR_MEMORY_SIZE = 0x30015,
    ERROR_THREAD = 0x30017,
    ERROR_INTERNAL = 0x3001A,
    ERROR_NOT_INITIALIZED = 0x3001B,
    ERROR_SEQUENCE = 0x3001C,
    ERROR_INVALID_PARAMETER = 0x3001D,
    ERROR_UNEXPECTED = 0x30024,
};

struct firmware_information_t {
    struct information {
        bool valid = false;
        uint32_t major = 0;
        uint32_t minor = 0;
        uint32_t model = 0;
        uint32_t region = 0;
    };
    information current;  // the installed firmware
    information update;   // the image being transferred
};
// Filled in by the updater body, a library loaded at run time: one layout for both sides.
static_assert(sizeof(firmware_information_t::information) == 20 && sizeof(firmware_information_t) == 40,
              "firmware information");

enum CALLBACK_ID : int32_t {
    CALLBACK_CHK_GUARD = 1,    // the new image's information is known: call SetChkGuardResult
    CALLBACK_SWITCH_MODE = 2,  // the host asks for the switch: ReadyToSwitchMode, SwitchMode
    CALLBACK_INIT = 3,         // the host started an exchange from the idle state
};
// Runs without waiting for the caller, on a module thread or inside SetData with the
// updater's lock held: it must hand the event to another thread.
using Callback = void (*)(CALLBACK_ID id, void* user_data);

using GUARD_STATUS_ID = uint32_t;
constexpr GUARD_STATUS_ID GUARD_STATUS_OK = 1;

enum MODE_OPTION : int32_t {
    MODE_OPTION_UPDATER = 0,
    MODE_OPTION_VERSION_SKIP = 1,
};

class UpdaterInterface {
public:
    virtual ~UpdaterInterface() {}
    virtual int Initialize(Callback callback, void* user_data) = 0;
    virtual int Finalize() = 0;
    virtual int SetData(const uint8_t* data, uint32_t size, const uint8_t** response_out, uint32_t* response_size_out) = 0;
    virtual int GetCommandBuffer(uint8_t** buffer_out, uint32_t* size_out) = 0;
    virtual int GetFirmwareInformation(firmware_information_t* info) = 0;
    virtual int SetChkGuardResult(const GUARD_STATUS_ID* list, uint32_t count) = 0;
    virtual int ReadyToSwitchMode() = 0;
    virtual int SwitchMode(MODE_OPTION option) = 0;
    virtual int SwitchModeVxCrypt() = 0;
    virtual int IsCurrentFirmwareValid(bool* out) = 0;
    virtual int HasOccurredError(bool* out) = 0;
};

// Sizes of the buffers the updater hands out.
constexpr uint32_t kCommandBufferSize = 65536;
constexpr uint32_t kResponseBufferSize = 512;

}  // namespace UpdaterAPI

extern "C" {

// Factories: instances in updater mode (GetUpdater: as the argument says).
UpdaterAPI::UpdaterInterface* GetUpdater(bool updater_mode);
UpdaterAPI::UpdaterInterface* GetMinorUpdater();
UpdaterAPI::UpdaterInterface* GetVersionSkipUpdater();
void ReleaseUpdater(UpdaterAPI::UpdaterInterface* instance);

// The process-wide instance of the C functions.
extern UpdaterAPI::UpdaterInterface* up;

// Opens `up` (updater mode when p is not null); 4 when none could be made. The others need
// an open instance (1 without one).
int OpenUpdater(const void* p);
void CloseUpdater();
int Initialize(UpdaterAPI::Callback callback, void* user_data);
int Finalize();
int SetData(const uint8_t* data, uint32_t size, const uint8_t** response_out, uint32_t* response_size_out);
int GetCommandBuffer(uint8_t** buffer_out, uint32_t* size_out);
int GetFirmwareInformation(UpdaterAPI::firmware_information_t* info);
int SetChkGuardResult(const UpdaterAPI::GUARD_STATUS_ID* list, uint32_t count);
int ReadyToSwitchMode();
int SwitchMode(UpdaterAPI::MODE_OPTION option);
int SwitchModeVxCrypt();

// Hash, keyed hash and keystream routines over a caller-owned context (SHA-1).
struct TALK_CTX {
    uint32_t state[5];
    uint32_t count[2];  // bits: low word, then high word
    uint8_t buffer[64];
};
static_assert(sizeof(TALK_CTX) == 92, "hash context layout");

void TALK_create(TALK_CTX* context);
void TALK_Update(TALK_CTX* context, const uint8_t* bytes, uint32_t length);
void TALK_Final(TALK_CTX* context, uint8_t digest[20]);
void KeyedHashCreate(TALK_CTX* context);
void KeyedHashUpdate(TALK_CTX* context, const uint8_t* bytes, uint32_t length);
void KeyedHashFinal(TALK_CTX* context, uint8_t digest[20]);
uint32_t store_key_data(const uint8_t key[64]);
void ScrambleInit(TALK_CTX* context);
uint32_t Scramble20B(TALK_CTX* context, uint8_t block[20]);
uint32_t ScrambleFinal(TALK_CTX* context, uint8_t* bytes, uint32_t n);
uint32_t ScrambleTALK(uint8_t* bytes, uint32_t length);
int hashcheck(const uint8_t* bytes, uint32_t length, const uint8_t expected[20]);
int DebugKeyIsValid(const uint8_t* block, uint32_t length);

}  // extern "C"
