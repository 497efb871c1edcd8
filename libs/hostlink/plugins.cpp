// The service plug-in modules under /usr/lib: the module table, loading, commands.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "libs/hostlink/hostlink_internal.h"
#include "platform/posix/posix.h"

namespace {

struct PluginSlot {
    void* handle = nullptr;
    uint32_t key = 0;
};

// The lookups run inside Parse under the receive lock, but the sonar module is looked up
// by a running command: the table has a lock of its own.
sys::Mutex g_varsel_plugin_mutex;
PluginSlot g_varsel_plugins[kPluginSlots];

void log_loader_text(const char* function) {
    const char* text = ::dlerror();
    if (text == nullptr) text = "unknown loader error";
    blog(VarselLog::kLoaderText, text);
    varsel_error(function, "%s\n", text);
}

bool plugin_path_exists(const char* path) {
    struct stat st {};
    return posix::stat(path, &st) == 0;
}

using PluginOpen = int (*)(unsigned payload_length);
using PluginClose = int (*)(int descriptor);
struct PluginAllocator {
    void* (*allocate)(unsigned size);
    void (*release)(void* block);
};
using PluginMemory = void (*)(PluginAllocator* pair);

}  // namespace

void* GetPluginModule(const char* name_format, uint16_t family, uint8_t number) {
    const uint32_t key = (static_cast<uint32_t>(family) << 16) | number;
    g_varsel_plugin_mutex.lock();
    PluginSlot* empty = nullptr;
    for (PluginSlot& slot : g_varsel_plugins) {
        if (slot.handle == nullptr) {
            empty = &slot;
            break;
        }
        if (slot.key == key) {
            void* handle = slot.handle;
            g_varsel_plugin_mutex.unlock();
            return handle;
        }
    }
    if (empty == nullptr) {
        g_varsel_plugin_mutex.unlock();
        varsel_fail("GetPluginModule", "Available plugin resource is empty! ...");
        return nullptr;
    }
    char name[23];  // the path stays within 31 characters
    std::snprintf(name, sizeof name, name_format, static_cast<unsigned>(number));
    char path[32];
    std::snprintf(path, sizeof path, "/usr/lib/%s", name);
    if (!plugin_path_exists(path)) {
        g_varsel_plugin_mutex.unlock();
        return nullptr;
    }
    const std::string host = sys::host_path(path);
    void* handle = host.empty() ? nullptr : ::dlopen(host.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) {
        if (plugin_path_exists(path)) log_loader_text("GetPluginModule");
        g_varsel_plugin_mutex.unlock();
        return nullptr;
    }
    empty->handle = handle;
    empty->key = key;
    g_varsel_plugin_mutex.unlock();
    return handle;
}

void* varsel_plugin_symbol(void* module, const char* name) {
    if (module == nullptr) return nullptr;
    ::dlerror();
    return ::dlsym(module, name);
}

Command* CreatePluginCommand(void* module, uint16_t code, unsigned payload_length) {
    if (module == nullptr) return nullptr;
    char name[32];
    std::snprintf(name, sizeof name, "command%04X", static_cast<unsigned>(code));
    auto function = reinterpret_cast<VarselPluginFunction>(varsel_plugin_symbol(module, name));
    if (function == nullptr) return new NoAction(VARSEL_UNSUPPORTED);

    PacketData* recv_data = nullptr;
    std::snprintf(name, sizeof name, "open%04X", static_cast<unsigned>(code));
    if (auto open_function = reinterpret_cast<PluginOpen>(varsel_plugin_symbol(module, name))) {
        const int descriptor = open_function(payload_length);
        if (descriptor == -1) return new NoAction(VARSEL_FAILED);
        std::snprintf(name, sizeof name, "close%04X", static_cast<unsigned>(code));
        auto close_function = reinterpret_cast<PluginClose>(varsel_plugin_symbol(module, name));
        recv_data = new WriteDeviceData(descriptor, close_function, 0x8000);
    } else {
        std::snprintf(name, sizeof name, "memory%04X", static_cast<unsigned>(code));
        if (auto memory_function = reinterpret_cast<PluginMemory>(varsel_plugin_symbol(module, name))) {
            PluginAllocator pair{nullptr, nullptr};
            memory_function(&pair);
            if (pair.allocate != nullptr) {
                recv_data = new MemoryData(VarselIfReceive, static_cast<uint8_t*>(pair.allocate(payload_length)), payload_length,
                                           pair.release);
            }
        }
    }
    return new PluginCommand(function, recv_data);
}

void UnloadVarselPluginModules() {
    g_varsel_plugin_mutex.lock();
    for (PluginSlot& slot : g_varsel_plugins) {
        if (slot.handle != nullptr) ::dlclose(slot.handle);
        slot = PluginSlot{};
    }
    g_varsel_plugin_mutex.unlock();
}

int varsel_loaded_plugins() {
    g_varsel_plugin_mutex.lock();
    int n = 0;
    for (const PluginSlot& slot : g_varsel_plugins) n += slot.handle != nullptr ? 1 : 0;
    g_varsel_plugin_mutex.unlock();
    return n;
}

bool DynamicLinkLibrary::open(const char* path) {
    if (handle_ != nullptr) return true;
    const std::string host = sys::host_path(path != nullptr ? path : "");
    handle_ = host.empty() ? nullptr : ::dlopen(host.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (handle_ == nullptr) handle_dlerror();
    return handle_ != nullptr;
}

void* DynamicLinkLibrary::get_symbol_by(const char* name) {
    if (handle_ == nullptr) return nullptr;
    ::dlerror();
    void* symbol = ::dlsym(handle_, name);
    if (symbol == nullptr) handle_dlerror();
    return symbol;
}

int DynamicLinkLibrary::close() {
    if (handle_ == nullptr) return 0;
    const int rc = ::dlclose(handle_);
    handle_ = nullptr;
    return rc;
}

void DynamicLinkLibrary::handle_dlerror() { log_loader_text("handle_dlerror"); }
