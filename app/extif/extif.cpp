// System family: operations of the system services on the companion processor.
#include "app/extif/extif.h"

namespace {
constexpr uint32_t kSetTimeRecordSize = 10;  // {u32 0; year - 2000, month, day, hour, minute, second}
}

int32_t EXTIF_SYS_SetTime(const uint8_t* record, uint32_t length) {
    if (record == nullptr || length < kSetTimeRecordSize) return EXTIF_ERR_NOT_SUPPORTED;
    // The converter only reads the record; the send path takes it as a client's data.
    return EXTIF_SendCommand(EXTIF_LAYER_DATE, EXTIF_CMD_ID_SET_TIME, const_cast<uint8_t*>(record), nullptr);
}
