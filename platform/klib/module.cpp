// Modules: parameters, built-in and loadable modules.
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/klib/host.h"
#include "platform/klib/module.h"
#include "platform/klib/proc_fs.h"
#include "platform/sys/sys.h"

namespace {

enum class ParamKind { Int, UInt, Long, ULong, Bool, CharP };

struct Param {
    std::string name;
    ParamKind kind;
    void* value;
};

sys::Mutex g_modules_mutex;
std::map<std::string, std::vector<Param>>& params() {
    static auto* m = new std::map<std::string, std::vector<Param>>();
    return *m;
}

struct Loaded {
    klib::ModuleRef ref;
    void* handle;  // dlopen handle of a loadable twin, else null
    unsigned long order;  // load order: "/proc/modules" lists the newest first
    std::string whole;  // for a part (insmod_part): the module that takes its place
};
unsigned long g_load_count;
std::map<std::string, Loaded>& loaded() {
    static auto* m = new std::map<std::string, Loaded>();
    return *m;
}
// Text of charp parameters: owned here for the whole run.
std::vector<std::string*>& param_texts() {
    static auto* v = new std::vector<std::string*>();
    return *v;
}

void add_param(const char* module, const char* name, ParamKind kind, void* value) {
    std::lock_guard<sys::Mutex> guard(g_modules_mutex);
    params()[module].push_back(Param{name, kind, value});
}

bool parse_number(const std::string& text, long long* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0') return false;
    *out = v;
    return true;
}

int set_param(const Param& p, const std::string& text) {
    long long n = 0;
    switch (p.kind) {
    case ParamKind::Int:
        if (!parse_number(text, &n)) return -EINVAL;
        *static_cast<int*>(p.value) = static_cast<int>(n);
        return 0;
    case ParamKind::UInt:
        if (!parse_number(text, &n)) return -EINVAL;
        *static_cast<unsigned int*>(p.value) = static_cast<unsigned int>(n);
        return 0;
    case ParamKind::Long:
        if (!parse_number(text, &n)) return -EINVAL;
        *static_cast<long*>(p.value) = static_cast<long>(n);
        return 0;
    case ParamKind::ULong:
        if (!parse_number(text, &n)) return -EINVAL;
        *static_cast<unsigned long*>(p.value) = static_cast<unsigned long>(n);
        return 0;
    case ParamKind::Bool:
        if (text.empty() || text == "1" || text == "y" || text == "Y") {
            *static_cast<bool*>(p.value) = true;
        } else if (text == "0" || text == "n" || text == "N") {
            *static_cast<bool*>(p.value) = false;
        } else {
            return -EINVAL;
        }
        return 0;
    case ParamKind::CharP: {
        auto* kept = new std::string(text);
        param_texts().push_back(kept);
        *static_cast<char**>(p.value) = kept->data();
        return 0;
    }
    }
    return -EINVAL;
}

// "a=1 b=text c": each word sets one parameter of the module.
int apply_params(const std::string& module, const std::string& text) {
    std::istringstream words(text);
    std::string word;
    std::lock_guard<sys::Mutex> guard(g_modules_mutex);
    auto& list = params()[module];
    while (words >> word) {
        std::string name = word.substr(0, word.find('='));
        std::string value = word.find('=') == std::string::npos ? "" : word.substr(word.find('=') + 1);
        const Param* found = nullptr;
        for (const Param& p : list) {
            if (p.name == name) found = &p;
        }
        if (found == nullptr) {
            printk(KERN_WARNING "%s: Unknown parameter `%s'\n", module.c_str(), name.c_str());
            return -EINVAL;
        }
        int rc = set_param(*found, value);
        if (rc != 0) {
            printk(KERN_ERR "%s: `%s' invalid for parameter `%s'\n", module.c_str(), value.c_str(), name.c_str());
            return rc;
        }
    }
    return 0;
}

// "/proc/modules": one line a loaded module, newest first, in the kernel's layout (sizes
// and addresses are not known here and read 0).
int read_modules(char* page, char** start, off_t offset, int count, int* eof, void* data) {
    (void)start;
    (void)data;
    std::vector<std::pair<unsigned long, std::string>> rows;
    {
        std::lock_guard<sys::Mutex> guard(g_modules_mutex);
        for (const auto& [name, entry] : loaded()) rows.push_back({entry.order, name});
    }
    std::sort(rows.rbegin(), rows.rend());
    std::string text;
    for (const auto& row : rows) text += row.second + " 0 0 - Live 0x00000000\n";
    // The whole text from the page's start: the layer hands out the part past `offset`.
    (void)offset;
    (void)count;
    size_t n = std::min(text.size(), size_t(PROC_BLOCK_SIZE));
    std::memcpy(page, text.data(), n);
    *eof = 1;
    return int(n);
}

void add_modules_entry() {
    proc_dir_entry* entry = create_proc_entry("modules", 0444, nullptr);  // null: there already
    if (entry != nullptr) entry->read_proc = read_modules;
}

// Unloads the parts that stand in for `whole`, newest first, and returns them oldest first.
std::vector<Loaded> take_parts(const std::string& whole) {
    std::vector<Loaded> parts;
    {
        std::lock_guard<sys::Mutex> guard(g_modules_mutex);
        for (auto it = loaded().begin(); it != loaded().end();) {
            if (it->second.whole == whole) {
                parts.push_back(it->second);
                it = loaded().erase(it);
            } else {
                ++it;
            }
        }
    }
    std::sort(parts.begin(), parts.end(), [](const Loaded& a, const Loaded& b) { return a.order < b.order; });
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (it->ref.exit != nullptr) it->ref.exit();
    }
    return parts;
}

int load(const klib::ModuleRef& ref, void* handle, const std::string& parameters, const std::string& whole = "") {
    {
        std::lock_guard<sys::Mutex> guard(g_modules_mutex);
        if (loaded().count(ref.name) != 0) return -EEXIST;
        // A part is not loaded beside the module it stands in for.
        if (!whole.empty() && loaded().count(whole) != 0) return -EEXIST;
    }
    int rc = apply_params(ref.name, parameters);
    if (rc != 0) return rc;
    // The module takes the place of its parts: they go first, and come back when it fails.
    std::vector<Loaded> parts = take_parts(ref.name);
    rc = ref.init != nullptr ? ref.init() : 0;
    if (rc != 0) {
        for (const Loaded& part : parts) load(part.ref, nullptr, "", part.whole);
        return rc;
    }
    {
        std::lock_guard<sys::Mutex> guard(g_modules_mutex);
        loaded()[ref.name] = Loaded{ref, handle, ++g_load_count, whole};
    }
    add_modules_entry();
    return 0;
}

}  // namespace

int module_drivers_init(const module_driver* rows, int count) {
    for (int i = 0; i < count; i++) {
        int rc = rows[i].init();
        if (rc) {
            while (--i >= 0) rows[i].exit();
            return rc;
        }
    }
    return 0;
}

void module_drivers_exit(const module_driver* rows, int count) {
    for (int i = count - 1; i >= 0; i--) rows[i].exit();
}

klib::ParamRegistrar::ParamRegistrar(const char* module, const char* name, int* value) {
    add_param(module, name, ParamKind::Int, value);
}
klib::ParamRegistrar::ParamRegistrar(const char* module, const char* name, unsigned int* value) {
    add_param(module, name, ParamKind::UInt, value);
}
klib::ParamRegistrar::ParamRegistrar(const char* module, const char* name, long* value) {
    add_param(module, name, ParamKind::Long, value);
}
klib::ParamRegistrar::ParamRegistrar(const char* module, const char* name, unsigned long* value) {
    add_param(module, name, ParamKind::ULong, value);
}
klib::ParamRegistrar::ParamRegistrar(const char* module, const char* name, bool* value) {
    add_param(module, name, ParamKind::Bool, value);
}
klib::ParamRegistrar::ParamRegistrar(const char* module, const char* name, char** value) {
    add_param(module, name, ParamKind::CharP, value);
}

int klib::insmod(const ModuleRef& module, const std::string& parameters) {
    if (module.name == nullptr) return -EINVAL;
    return load(module, nullptr, parameters);
}

int klib::insmod_part(const ModuleRef& module, const std::string& whole) {
    if (module.name == nullptr || whole.empty() || whole == module.name) return -EINVAL;
    return load(module, nullptr, "", whole);
}

int klib::insmod_file(const std::string& path, const std::string& parameters) {
    std::string base = path.substr(path.find_last_of('/') + 1);
    if (base.rfind("lib", 0) == 0) base = base.substr(3);
    if (base.size() > 3 && base.compare(base.size() - 3, 3, ".so") == 0) base.resize(base.size() - 3);
    {
        std::lock_guard<sys::Mutex> guard(g_modules_mutex);
        if (loaded().count(base) != 0) return -EEXIST;
    }
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (handle == nullptr) {
        printk(KERN_ERR "insmod: %s\n", ::dlerror());
        return -ENOEXEC;
    }
    auto init = reinterpret_cast<int (*)(void)>(::dlsym(handle, (base + "_init_module").c_str()));
    auto exit = reinterpret_cast<void (*)(void)>(::dlsym(handle, (base + "_cleanup_module").c_str()));
    if (init == nullptr) {
        printk(KERN_ERR "insmod: %s has no module entry\n", path.c_str());
        ::dlclose(handle);
        return -ENOEXEC;
    }
    // The name must outlive the handle: keep a copy.
    auto* name = new std::string(base);
    param_texts().push_back(name);
    int rc = load(ModuleRef{name->c_str(), init, exit}, handle, parameters);
    if (rc != 0) {
        std::lock_guard<sys::Mutex> guard(g_modules_mutex);
        params().erase(base);
        ::dlclose(handle);
    }
    return rc;
}

int klib::rmmod(const std::string& name) {
    Loaded entry{};
    {
        std::lock_guard<sys::Mutex> guard(g_modules_mutex);
        auto it = loaded().find(name);
        if (it == loaded().end()) return -ENOENT;
        entry = it->second;
        loaded().erase(it);
    }
    if (entry.ref.exit != nullptr) entry.ref.exit();
    if (entry.handle != nullptr) {
        {
            std::lock_guard<sys::Mutex> guard(g_modules_mutex);
            params().erase(name);  // the twin's parameters go with its code
        }
        ::dlclose(entry.handle);
    }
    return 0;
}

bool klib::module_loaded(const std::string& name) {
    std::lock_guard<sys::Mutex> guard(g_modules_mutex);
    return loaded().count(name) != 0;
}
