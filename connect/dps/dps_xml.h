// Direct print: the camera's XML writer and the reader of the printer's texts.
#pragma once

#include <cstdint>

#include "connect/dps/dps_records.h"

// ---- names shared by the writer and the reader ------------------------------------------------------------

// Operation index 1..15 is entry index-1 of the operation names; any other index "unknow".
enum : uint8_t {
    DPS_OP_NONE = 0, DPS_OP_CONFIGURE = 1, DPS_OP_GET_CAPABILITY = 2, DPS_OP_GET_JOB_STATUS = 3,
    DPS_OP_GET_DEVICE_STATUS = 4, DPS_OP_START_JOB = 5, DPS_OP_ABORT_JOB = 6, DPS_OP_CONTINUE_JOB = 7,
    DPS_OP_NOTIFY_JOB_STATUS = 8, DPS_OP_NOTIFY_DEVICE_STATUS = 9, DPS_OP_GET_FILE_ID = 10, DPS_OP_UNKNOWN = 255,
};
const char* dps_OperationName(uint32_t index);
// Parameter names by index (0 "result" .. 31 "fileID"); "" from 32 on.
const char* dps_ParameterName(uint32_t index);
// Job element names by index (0 "jobConfig" .. 20 "abortStyle"); "" from 21 on.
const char* dps_JobElementName(uint32_t index);

// ---- writer -------------------------------------------------------------------------------------------------

enum : uint32_t { DPS_DIR_REQUEST = 1, DPS_DIR_RESPONSE = 2 };
// Response kinds besides the operation indices 8, 9 and 10.
constexpr uint32_t DPS_RSP_UNKNOWN = 255;

struct DpsMessageHolder {
    uint32_t direction;  // 1 a request of the camera ("input"), 2 its answer ("output")
    uint32_t kind;       // an operation index, or 255 for the answer to an unknown operation
    void* record;        // freed and cleared by the writer
};

// The text's length (the text, NUL-terminated, is the caller's to free with dps_FreeRecord);
// 0 when memory runs out, -1 for a kind the direction has not, -2 for a value the message
// cannot carry, -3 when the text would pass its capacity (nothing is then handed out).
int32_t dps_WriteMessage(DpsMessageHolder* holder, char** text);

// The three fixed abortJob requests; constants, never freed.
extern const char agt_abortScript_default[];
extern const char agt_abortScript_immediately[];
extern const char agt_abortScript_afterCurrentPage[];
bool dps_IsFixedScript(const char* text);

// ---- reader ---------------------------------------------------------------------------------------------------

constexpr uint32_t DPS_MAX_MESSAGE = 1024;

enum : int32_t {
    DPS_PARSE_OK = 0, DPS_PARSE_VALUE = 1, DPS_PARSE_BUSY = 2, DPS_PARSE_OPERATION = 3, DPS_PARSE_SYNTAX = 4,
    DPS_PARSE_ROOT = 5, DPS_PARSE_NO_BODY = 6, DPS_PARSE_SIZE = 7, DPS_PARSE_NO_RESULT = 8, DPS_PARSE_MEMORY = 9,
    DPS_PARSE_MISSING = 10,
};

struct DpsParsed {
    uint8_t direction;  // 1 a printer request ("input"), 2 a printer response ("output")
    uint8_t operation;
    void* record;       // the caller's from now on (dps_FreeRecord)
};

// Reads one printer text of `length` bytes (the parser owns `text` from the call on and frees
// it with dps_FreeRecord). The record is handed out only for result 0.
int32_t dps_ParseMessage(char* text, uint32_t length, DpsParsed* out);

// The scanner under it: one pass over a NUL-terminated text that it cuts with NUL bytes.
// 0 complete, -1 a callback asked to stop (answered 1), -2 malformed.
struct DpsXmlCallbacks {
    int (*start)(void* context, const char* name);
    int (*end)(void* context, const char* name);
    int (*attribute)(void* context, const char* name, const char* value);
    int (*text)(void* context, char* text);
    void* context;
};
int32_t dps_XmlScan(char* text, const DpsXmlCallbacks& callbacks);
// Text normalisation: blank runs to one blank, character and named references resolved.
void dps_XmlNormalise(char* text);
