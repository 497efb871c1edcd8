// The dead-message display of the media state manager, the part the flash sector store
// uses: a failure code shown as the time 09:10:<code>. Until the manager is built it only
// records what it was asked to show.
#pragma once

#include "mpr/utils/mpr_types.h"

class HmsMgr {
public:
    struct DeadMessage {
        bool flag;
        UInt8 hour, minute, second;  // 09:10:<code>
        UInt32 count;                // requests since the start
    };

    static int SetFlashDeadMessage(UInt32 code) {
        DeadMessage& m = State();
        m.hour = 9;
        m.minute = 10;
        m.second = static_cast<UInt8>(code & 0xFF);
        m.flag = true;
        ++m.count;
        return 1;
    }
    static DeadMessage& State() {
        static DeadMessage s_message{};
        return s_message;
    }
};
