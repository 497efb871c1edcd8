// The hardware timer page at physical 0x7A000000: a control word and four counter
// channels, of which the camera reads channel 3 as its free-running microsecond counter.
#pragma once

#include <cstdint>

namespace sim {

constexpr uint32_t kTimerPagePhys = 0x7A000000;
constexpr uint32_t kTimerPageSize = 0x1000;        // one page mapped; 296 bytes are used
constexpr uint32_t kTimerControl = 0x60;           // byte offset of the control word
constexpr uint32_t kTimerControlRun = 0x1000;      // set while channel 3 counts
constexpr uint32_t kTimerCh3Counter = 0x6C;        // byte offset of channel 3's count
constexpr int64_t kTimerNsPerCount = 1000;         // channel 3 counts at 1 MHz

// The video field counter at physical 0x7A802000: at 0x48 the ticks of a 180 kHz clock
// since the current field began (low 16 bits), at 0x4C the fields counted (low 24 bits),
// 3003 ticks a field (59.94 fields a second), counting from the machine's start.
constexpr uint32_t kFieldCounterPhys = 0x7A802000;
constexpr uint32_t kFieldTicks = 0x48;
constexpr uint32_t kFieldCount = 0x4C;
constexpr int64_t kFieldTicksPerSecond = 180000;
constexpr int64_t kTicksPerField = 3003;

// Places the timer page in the physical address space, counting from 0 and running,
// as the companion processor leaves it at boot. Called again, it starts afresh.
void timer_install();
// Starts or stops channel 3 (the run bit of the control word); a stopped counter keeps
// its count.
void timer_set_running(bool running);

}  // namespace sim
