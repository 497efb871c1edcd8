// The repairer object, for the repair operations of this folder: the engine an accessor
// holds in its repairer mode, with the index and reconstructor handles the SDK frame
// takes, the objects it owns and the work areas of a repair.
#pragma once

#include <cstddef>
#include <cstdint>

#include "avindex/agent/avi_handle_head.h"
#include "avindex/sdk/avi_sdk.h"

struct avi_AVIndexRepairer {
    CS_AviAcsr* owner;
    CS_AviFileState* fileState;
    CS_AviSetDef* setDef;
    uint8_t contentSupport[6];  // DCF, M2PS, AVCHD, LMODE, MP4-MPEG4, MP4-AVC
    char prefix[16];
    char separator;
    qmf_AviIndex* index;   // "qmf AVIndex Object"
    void* reconstructor;   // "qmf Reconstructor Object"
    avi_MediumInfo* mediumInfo;
    avi_AviStatus* status;
    avi_AviFileManager* fileManager;
    int16_t defaultTimeZone;
    uint32_t headerValue;
    uint16_t thumbFileNumber;
    avi_EntryCache* entryCache;
    uint32_t modificationState;  // 0 complete, 1 flush needed, 2 backup needed
    uint8_t modificationTimeSet;
    uint32_t modificationTime;
    int32_t modificationTimeZone;
    uint32_t idBuffer[1024];
    uint8_t registrationItems[100][48];
    // the removal's work area
    uint32_t removalContentType;  // 7 at the start
    uint8_t watchedSlotFlag[2];
    qmf_AviEntryId watchedSlotEntry[2];
    uint32_t removeListLength;
    uint32_t removeListPosition;
    uint32_t state;
    CS_AviLog* log;
    uint16_t storedValue;  // the caller's value of function 92
    avi_DateWalk dateWalk;  // the walk over the AVCHD clips the accessor hands its caller
};
// The SDK's frame reads the repairer's handles through the common head, as the other
// engines'.
static_assert(offsetof(avi_AVIndexRepairer, index) == offsetof(avi_HandleHead, aviHandle) &&
                  offsetof(avi_AVIndexRepairer, reconstructor) == offsetof(avi_HandleHead, rcstHandle) &&
                  offsetof(avi_AVIndexRepairer, fileManager) == offsetof(avi_HandleHead, pAviFileMan),
              "the repairer begins with the handles' head");

// Function numbers of the repairer module (2) for its log records.
constexpr uint32_t kAviRepairModule = 2;

// The frame of a repairer function: a missing repairer refused, the call recorded, and the
// gate of `gate` asked (0: the function has none); a refusal is logged under `function`.
uint32_t avi_repair_Enter(avi_AVIndexRepairer* repairer, uint32_t function, uint32_t gate);

// The first failure of several steps that all run.
struct avi_repair_First {
    uint32_t r = 0;
    void keep(uint32_t e) {
        if (r == 0) r = e;
    }
};
