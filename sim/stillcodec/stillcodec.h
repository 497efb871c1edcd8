// The simulated codec's still encoder for the still graph of movie recording, behind
// "/dev/avcodec": it reads the still-buffer configuration the driver sent there and answers
// an encode by laying a still out in the still buffer (Exif table, main picture and
// thumbnail as JPEG from sim/stillenc), writing its 88-byte record into the next slot of the
// still-information table, advancing its write index and raising completion factor 8. The
// releases are the device's still-release commands. Faults can be asked for: an area outside
// the buffer, a write index past the table, or factor 7 instead of 8.
#pragma once

#include <cstdint>
#include <mutex>
#include "platform/sys/sys.h"

namespace sim {

class StillCodec {
public:
    enum class Fault { None, ThumbnailPastBuffer, WriteIndexPastTable, Factor7 };

    // Encodes one still (capture id given) with the last configuration the device received
    // and raises its factor; false when no configuration came or the still does not fit.
    bool Encode(uint32_t captureId, Fault fault = Fault::None);
    uint32_t Releases() const;
    uint32_t LastReleasedIndex() const;

private:
    mutable sys::Mutex m_mutex;
    uint32_t m_configs = 0;  // configurations seen: a new one starts the buffer over
    uint32_t m_cursor = 0;   // next free byte of the buffer, from its start
};

}  // namespace sim
