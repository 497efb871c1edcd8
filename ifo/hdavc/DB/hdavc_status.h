// The update status of a database file object: whether it may be written, must be
// written at the next flush, or could not be read. The class does not check values.
#pragma once

#include "mpr/utils/mpr_types.h"

class hdAvcIfo_Status {
public:
    enum : Int32 {
        kInitial = 0,
        kUpdated = 1,
        kNotUpdated = 2,
        kProhibitUpdate = 3,
        kNotFound = 4,
        kIllegalData = 5,
    };

    hdAvcIfo_Status() = default;
    explicit hdAvcIfo_Status(Int32 value) : m_status(value) {}
    void SetStatus(Int32 value) { m_status = value; }
    Int32 GetStatus() const { return m_status; }
    bool IsUpdated() const { return m_status == kUpdated; }
    // The status's name; "UNKNOWN_STATUS" for any other value.
    static const char* GetStatusName(Int32 value);

private:
    Int32 m_status = kInitial;
};
