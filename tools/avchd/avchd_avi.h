// The commands of the avchd tool on a card whose movies are also contents of its own AV
// index: `avchd avi IMAGE DEVICE check|repair|salvage [--flash FILE] [--cut-after N]` and
// `avchd mon IMAGE DEVICE --avi-index [--flash FILE]` (see avchd_avi.cpp).
#pragma once

// argv as main has it (argv[1] "avi", or "mon" with --avi-index among the arguments); the
// process's exit status. Neither returns: the machine ends with the process.
[[noreturn]] void avchd_avi_main(int argc, char** argv);
[[noreturn]] void avchd_mon_index_main(int argc, char** argv);

// Whether the arguments are those of `mon` over the card's AV index.
bool avchd_is_mon_index(int argc, char** argv);
