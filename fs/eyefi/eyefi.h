// The wireless-card layer (Eye-Fi cards): the control-file protocol through which the camera
// talks to such a card, the card commands, the card handle with its card-status worker, and
// the test that recognises such a card from its identification (the file manager runs it
// at every mount).
//
// The card is reached only through four files of the folder "EyeFi" on it, 16,384 bytes
// each: the camera writes a request into "REQM", then a header {sequence (little-endian),
// FAT date, FAT time (both big-endian)} into "REQC", and polls "RSPC" until its first four
// bytes echo the sequence; the answer is then in "RSPM". A request that goes unanswered for
// 10 seconds puts the card object into its failed mode, in which no command touches the
// card any more until it is closed.
//
// Binary log "/dev/blog_network", 8-byte records {code, value}: 0 log opened (value: the
// descriptor), 1 closed, 2 worker state, 65-72 worker, thread and queue failures, 73-85
// failures of the card API, 86-98 control-file failures, 99 a command refused in failed
// mode (value: where), 100-105 creation failures, 106-129 the commands' failures (an even
// code: a null object, the next odd one: the command failed), 130-138 null handles, 143 a
// parameter write failed, 144 a parameter read failed, 145 the backup store failed.
#pragma once

#include <cstdint>

#include "platform/sys/sys.h"

struct EyeFiCardObject;

// The state the worker reports, from the card status and parameter 11.
constexpr int32_t EYEFI_STATE_IDLE = 0;          // status 0, parameter 11 false
constexpr int32_t EYEFI_STATE_IDLE_FLAGGED = 1;  // status 0, parameter 11 true
constexpr int32_t EYEFI_STATE_BUSY = 2;          // status 1, 2 or 3
constexpr int32_t EYEFI_STATE_SENDING_FLAGGED = 3;  // status 4 or 5, parameter 11 true
constexpr int32_t EYEFI_STATE_SENDING = 4;       // status 4 or 5, parameter 11 false
constexpr int32_t EYEFI_STATE_CARD_ERROR = 5;    // status 6
constexpr int32_t EYEFI_STATE_READ_FAILED = 6;   // a failed read, an unknown status, a stray message
constexpr int32_t EYEFI_STATE_FAILED_MODE = 7;

// Parameters the camera reads and writes.
constexpr uint8_t EYEFI_CARD_TOKEN_MAC_ADDRESS = 1;
constexpr uint8_t EYEFI_PARAM_UPLOAD = 10;
constexpr uint8_t EYEFI_PARAM_FLAG = 11;
constexpr uint8_t EYEFI_PARAM_CAPABILITY = 15;
constexpr uint8_t EYEFI_PARAM_VERSION = 255;
constexpr uint8_t EYEFI_CAP_UPLOAD_SWITCH = 0x10;

constexpr uint32_t EYEFI_CONTROL_FILE_SIZE = 16384;
constexpr uint32_t EYEFI_WORKER_QUEUE = 0x8DFF;
constexpr uint32_t EYEFI_WORKER_STOP = 1;

using EyeFiWorkerCallback = void (*)(int32_t state, void* user);
// Receiver of the layer's text messages: level 3 a warning, 4 an error.
using EyeFiMessageCallback = void (*)(int32_t level, const char* format, ...);

struct EyeFiCard {
    sys::ThreadHandle worker;     // null when not running
    EyeFiCardObject* card;
    uint8_t capability;           // read at open
    EyeFiWorkerCallback callback;
    void* user;
};

// ---- the card API -------------------------------------------------------------------------

// 0; 1 a handle is open already or no memory; 2 the card is in failed mode; 3 the card did
// not answer. Creates the folder and its files when they are missing (the first request then
// waits 2 seconds) and reads the capability.
int32_t EyeFi_Open(EyeFiCard** out, const char* drive_path);
// 0; 1 not open, a null handle or the worker still running.
int32_t EyeFi_Close(EyeFiCard* handle);
// 1 when the one-byte backup-store item 0xD0000 can be read and is 0, and the five bytes
// (identification bytes 11, 10, 9, 8 and 7, in that order) are "EYEFI"; else 0.
int32_t EyeFi_IsEyeFiId(const uint8_t id[5]);
int32_t EyeFi_IsUploadCapable(const EyeFiCard* handle);
// Parameter 10 := 1 for off flag 0, 0 for off flag 1. 0; 1 refused (the worker runs, or the
// card cannot switch); 2 failed mode; 3 failed.
int32_t EyeFi_SetUpload(EyeFiCard* handle, int32_t off);
// Parameter 5 as a flag; the results of EyeFi_SetUpload.
int32_t EyeFi_GetParam5(EyeFiCard* handle, uint8_t* flag);
// 0; 1 the worker runs already or its thread cannot be set up.
int32_t EyeFi_StartWorker(EyeFiCard* handle, EyeFiWorkerCallback callback, void* user);
// Posts the stop message and joins the worker. 0; 1 not running or the message not sent.
int32_t EyeFi_StopWorker(EyeFiCard* handle);
int32_t EyeFi_IsWorkerRunning(const EyeFiCard* handle);
void EyeFi_SetMessageCallback(EyeFiMessageCallback callback);

// ---- the card commands --------------------------------------------------------------------
// Each answers >= 0 on success, EYEFI_CMD_FAILED_MODE when the card is (or just went) into
// failed mode, and EYEFI_CMD_FAILED otherwise; none touches the card in failed mode.

constexpr int32_t EYEFI_CMD_FAILED = -1;
constexpr int32_t EYEFI_CMD_FAILED_MODE = -2;
// The protocol's own answers.
constexpr int32_t EYEFI_IO_FAILED = -1;
constexpr int32_t EYEFI_IO_TIMED_OUT = -23;
constexpr int32_t EYEFI_IO_NOT_SENT = -25;

// "s": the card status 0-7.
int32_t EyeFi_CmdStatus(EyeFiCardObject* card);
// "o": parameter `id` into `value` (capacity: its size in bytes; on success the value's
// length, and a zero byte follows the value when there is room).
int32_t EyeFi_CmdReadParam(EyeFiCardObject* card, uint8_t id, uint8_t* value, uint32_t* capacity);
// "o" as a flag: its first value byte not 0.
int32_t EyeFi_CmdReadFlag(EyeFiCardObject* card, uint8_t id, uint8_t* flag);
// "O": parameter `id` := `length` bytes.
int32_t EyeFi_CmdWriteParam(EyeFiCardObject* card, uint8_t id, const uint8_t* value, uint8_t length);
// "g": up to `max` records {name with a terminator, byte, flags}; the count.
struct EyeFiRecord {
    char name[33];
    uint8_t value;
    uint8_t flags;   // 0x80 on the last record of the list
};
int32_t EyeFi_CmdListRecords(EyeFiCardObject* card, EyeFiRecord* out, uint32_t max);
// "l": up to `max` names (with their terminators); the count.
int32_t EyeFi_CmdListNames(EyeFiCardObject* card, char (*out)[33], uint32_t max);
// "t" (with a text, which first goes into parameter 6) and "a" (text null): add an entry.
int32_t EyeFi_CmdAddEntry(EyeFiCardObject* card, const char* name, const char* key, const char* text);
// "d": delete an entry.
int32_t EyeFi_CmdDeleteEntry(EyeFiCardObject* card, const char* name);
// "b": the single-byte command.
int32_t EyeFi_CmdSingle(EyeFiCardObject* card);
// "q": n values (strings under 13 characters) of `name`; answers bytes 1..n into `out`.
int32_t EyeFi_CmdQuery(EyeFiCardObject* card, const char* name, const char* const* keys, uint8_t n, uint8_t* out);
// "Q": n values set.
int32_t EyeFi_CmdSet(EyeFiCardObject* card, const char* name, const char* const* keys, const uint8_t* values,
                     uint8_t n, uint8_t* out);

// The card object's failed mode (1 after a request timed out) and its card version (255
// until read), for the status server's dumps and the tests.
int32_t EyeFi_FailedMode(const EyeFiCardObject* card);
uint8_t EyeFi_CardVersion(const EyeFiCardObject* card);
