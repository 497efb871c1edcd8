// The shared debug/dying-message area ("DMsg" work area): numbered entries of a value and
// a label that a crash leaves behind for the companion side and the console. Entry 0
// holds the running DFS function (-1 when none).
#pragma once

#include "mpr/utils/mpr_types.h"

class dmsg {
public:
    static constexpr UInt32 kEntryNum = 16;
    static constexpr UInt32 kLabelSize = 28;
    struct Entry {
        UInt32 value;
        char label[kLabelSize];
    };

    // Stores the value (and the label, when given) in entry n; nothing without the area.
    static void SetMessage(UInt32 entry, UInt32 value, const char* label = nullptr);
    // Entry n's value and label (0 and "unknown" without the area or past the last entry).
    static UInt32 GetMessageValue(UInt32 entry);
    static const char* GetMessageText(UInt32 entry);
    // Adds one to entry n's value.
    static void IncrementMessageValue(UInt32 entry);
    // Prints the stored entries on the console (with their labels when names is set).
    static void Print(bool names);
};
