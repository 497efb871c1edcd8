// libfwrenew: the firmware updater library. The camera hands it the command packets a
// computer sends over the USB command channel and sends back its answers; once the new
// firmware's header is known it asks the camera for the update guard results, and at the
// end it switches the camera into its update mode.
//
// Packets (the updater's own format, little-endian): a 32-byte head {"FWUP", 16-bit
// sequence, 16-bit command, parameters}. Commands: 32 firmware header (bytes 8..24: the new
// firmware's valid byte, major, minor, model and region words), 33 transfer end. Answers are
// 64 bytes: the head with the same sequence and command, a 16-bit status at byte 8 (1
// accepted, 0 refused) and the camera's fields from byte 32.
//
// One updater object per process. Functions return 0 or an error code; callbacks run in the
// caller's thread.
#pragma once

#include <cstdint>

namespace fwrenew {

constexpr int32_t kOk = 0;
constexpr int32_t kErrState = 1;         // not initialised, or already
constexpr int32_t kErrParam = 2;
constexpr int32_t kErrNotReady = 3;
constexpr int32_t kErrNotAvailable = 4;  // the updater object is taken

constexpr uint32_t kPacketHead = 32;
constexpr uint32_t kAnswerSize = 64;
constexpr uint32_t kCommandBufferSize = 2048;
constexpr uint16_t kCmdHeader = 32;
constexpr uint16_t kCmdTransferEnd = 33;

// The state callback's values: 1 the header is known and guard results are expected, 2 the
// transfer has ended, 3 the update is ready to switch.
using StateCallback = int32_t (*)(int32_t state, void* user);

struct FirmwareInfo {
    uint8_t valid;
    uint32_t major;
    uint32_t minor;
    uint32_t model;
    uint32_t region;
};
struct FirmwareInformation {
    FirmwareInfo current;
    FirmwareInfo next;
};

int32_t OpenUpdater(int32_t flag);
int32_t Initialize(StateCallback callback, void* user);
int32_t GetCommandBuffer(uint8_t** buffer, uint32_t* size);
int32_t SetData(const uint8_t* packet, uint32_t length, const uint8_t** answer, uint32_t* answer_length);
int32_t GetFirmwareInformation(FirmwareInformation* out);
int32_t SetChkGuardResult(const uint32_t* codes, uint32_t count);
int32_t ReadyToSwitchMode();
int32_t SwitchMode(int32_t option);
int32_t Finalize();
int32_t CloseUpdater();

// For diagnosis and tests: the last guard results handed over, and the option of the last
// mode switch (-1 none since Initialize).
uint32_t LastGuardResults(uint32_t* out, uint32_t max);
int32_t LastSwitchOption();

}  // namespace fwrenew
