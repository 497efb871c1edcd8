// The tools' AVCHD card machine: a FAT card image in the VX or SD slot of the simulated
// machine, the media core started (or only its database part), and the card's file system
// mounted through a DFS client of its own. The `avchd` tool's commands and the programs that
// play what it recorded (`codecrun index`, `mprfea -s`) start their cards through it.
#pragma once

#include <string>

#include "mpr/dfs/dfs_if.h"
#include "sim/cardslot/cardslot.h"

struct AvchdDevice {
    const char* word;
    sim::CardKind slot;
    const char* charNode;
    unsigned long mountRequest;
    const char* dfsDevice;
    UInt32 deviceType;  // of the database
};
inline constexpr AvchdDevice kAvchdDevices[] = {
    {"VX", sim::CardKind::Vx, "/dev/vx-char", sim::kVxMount, "/dev/vx", 2},
    {"MMC", sim::CardKind::Sd, "/dev/mmca-char", sim::kSdMount, "/dev/mmca", 5},
};

// The device a command names ("VX", "MMC", in any case); null for another word.
const AvchdDevice* avchd_find_device(const char* word);

// The slot driver's mount of the inserted card; 0 when the card is ready.
int avchd_mount_slot(const AvchdDevice& device);

// The part of the machine the database commands use (see the source); false when its RAM
// cannot be had.
bool avchd_machine_install_for_database();

// The card in its slot and the media core started (only its database part when
// `databaseOnly`); false (said why, under the program's name) on a failure.
bool avchd_start(const std::string& image, const AvchdDevice& device, bool databaseOnly = false);

// The library started and the card's file system mounted through a client of its own; null
// (said why) when it does not mount.
dfs_If* avchd_mount(const std::string& image, const AvchdDevice& device);
