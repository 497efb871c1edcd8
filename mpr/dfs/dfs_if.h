// The media core's file-system client, the part the runtime uses: clients by device
// name and their open, read, write and close. The clients themselves (over the card's
// and the flash's file systems) register as they are created.
#pragma once

#include "mpr/utils/mpr_types.h"

// The media core's home directory text (console command GETHOME).
extern const char HOME_DIR_STR[];

class dfs_If {
public:
    static constexpr UInt32 kOk = 0;
    static constexpr UInt32 kNoFile = 0xEF00001;  // Open: the file does not exist
    static constexpr int kMaxClients = 8;

    // Registers the client under its device name ("/dev/vx"); the name is not copied.
    explicit dfs_If(const char* deviceName);
    virtual ~dfs_If();
    dfs_If(const dfs_If&) = delete;
    dfs_If& operator=(const dfs_If&) = delete;

    // The client whose device has that name, or null.
    static dfs_If* FindByDeviceName(const char* name);
    const char* GetDeviceName() const { return mp_deviceName; }

    virtual UInt32 Open(const char* path, UInt32 flags, UInt32* handle) = 0;
    virtual UInt32 Read(UInt32 handle, void* buffer, UInt32 length, UInt32* done) = 0;
    virtual UInt32 Write(UInt32 handle, const void* buffer, UInt32 length, UInt32* done) = 0;
    virtual UInt32 Close(UInt32 handle, UInt32 mode) = 0;

private:
    const char* mp_deviceName;
};
