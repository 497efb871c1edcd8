#include "mpr/dfs/dfs_if.h"

#include <cstring>

#include "platform/sys/sys.h"

const char HOME_DIR_STR[] = "/usr/bin/app";

namespace {
sys::Mutex& registry_mutex() {
    static auto* m = new sys::Mutex();  // clients may be looked up until the process ends
    return *m;
}
dfs_If* s_clients[dfs_If::kMaxClients];
}  // namespace

dfs_If::dfs_If(const char* deviceName) : mp_deviceName(deviceName) {
    registry_mutex().lock();
    for (dfs_If*& slot : s_clients) {
        if (slot == nullptr) {
            slot = this;
            break;
        }
    }
    registry_mutex().unlock();
}

dfs_If::~dfs_If() {
    registry_mutex().lock();
    for (dfs_If*& slot : s_clients) {
        if (slot == this) slot = nullptr;
    }
    registry_mutex().unlock();
}

dfs_If* dfs_If::FindByDeviceName(const char* name) {
    if (name == nullptr) return nullptr;
    registry_mutex().lock();
    dfs_If* found = nullptr;
    for (dfs_If* client : s_clients) {
        if (client != nullptr && std::strcmp(client->mp_deviceName, name) == 0) {
            found = client;
            break;
        }
    }
    registry_mutex().unlock();
    return found;
}
