// The flash backup service's parameter access, the part the runtime uses: items of the
// backup store read by id.
#pragma once

#include "mpr/utils/mpr_types.h"

class BackupLib {
public:
    static constexpr UInt32 kStoreError = 0xC9100001;
    // Reads `length` bytes of the item into the buffer: 0, kStoreError when the store
    // reports an error, 1 for an item outside the store's categories or a null buffer.
    static UInt32 GetEepData(UInt32 item, UInt32 length, void* buffer);
};
