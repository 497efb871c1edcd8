// The accessor's search for an AVCHD clip by its place in an MPLS entry: back from the
// newest clip to the first that is the given mark of the given MPLS entry with the caller's
// duration and creation date-time, over the editor's search without a limit of steps.
#include "avindex/acsr/avi_acsr_api_frame.h"

namespace {

constexpr uint32_t kApiFindAvchdByReference = 14;

}  // namespace

uint32_t CS_AviAcsr::FindAVCHDContentByReference(uint32_t mplsNumber, uint32_t markPlace, uint32_t duration,
                                                 const CS_AviDateTime* dateTime, uint8_t* foundFlag,
                                                 CS_AviEntryPos* position) {
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, kApiFindAvchdByReference);
    if (r != 0) return r;
    if (dateTime == nullptr || foundFlag == nullptr || position == nullptr)
        return acsr_api::Refuse(this, true, kApiFindAvchdByReference, __LINE__);
    *foundFlag = 0;
    *position = CS_AviEntryPos{0, 0};
    avi_ContentPosition at{};
    r = avi_edit_FindAvchdContentByReference(acsr_api::Editor(m_pEditor), mplsNumber, markPlace, duration,
                                             acsr_api::Editors(dateTime), 0, foundFlag, &at);
    if (r != 0) return acsr_api::Result(this, r, kApiFindAvchdByReference, __LINE__);
    *position = CS_AviEntryPos{at.dateNumber, at.contentNumber};
    return 0;
}
