// The current date of the media server's date list, one word that the date view sets from the
// application task and any task may read.
#include "mprsrv/src/cmn/mprsrv_datelist.h"

#include <atomic>

namespace {

std::atomic<uint32_t> s_current_date{0};

}  // namespace

int32_t MPRSRV_GetCurrentDate(uint32_t* date) {
    uint32_t value = s_current_date.load();
    if (date != nullptr) *date = value;
    return value != 0 ? 0 : 1;
}

void MPRSRV_SetCurrentDate(uint32_t date) { s_current_date.store(date); }
