// The movie codec behind "/dev/avcodec": a decoder that reads the host's PI and info tables
// and elementary-stream rings and shows each picture for its frame duration on the
// machine's clock, and an encoder that writes access units and their info entries into the
// host's rings, never past the host's read indexes. Both run on threads of their own; the
// device (avcodec.cpp) hands them the commands' blocks and queues their factors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {
namespace movie_engine {

// What the device does with a command's completion once the engine has seen the command.
enum class Completion { Now, Later };

// Called by the device for the movie commands (outside the device's lock), before the
// completion is queued. Later: the engine queues the completion itself (a stop ends on the
// engine's thread once its last picture or unit is out).
Completion command(uint32_t request, const std::vector<uint8_t>& block);
// After the completion of a command was queued (starts the engine's threads).
void after(uint32_t request);
// Ends both engines' threads (the device is installed anew).
void reset();

}  // namespace movie_engine
}  // namespace sim
