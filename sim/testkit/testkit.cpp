#include "sim/testkit/testkit.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/bkup/bkup.h"
#include "platform/hw/hw.h"
#include "platform/sys/sys.h"
#include "sim/boot/boot.h"
#include "sim/testkit/machine_setup.h"

namespace testkit {

namespace {
std::string s_root;

// Machines live in the host's temporary folder; each is removed when the test process
// ends (or when the process builds the next one), unless CAMERA_KEEP_ROOTS is set.
void remove_root() {
    if (s_root.empty() || std::getenv("CAMERA_KEEP_ROOTS") != nullptr) return;
    bkup_host_settle();  // the backup store's worker writes nothing into the folder after this
    std::error_code ignored;
    std::filesystem::remove_all(s_root, ignored);
}
}  // namespace

std::vector<void (*)()>& resets() {
    static auto* v = new std::vector<void (*)()>();  // lives for the whole run
    return *v;
}

std::vector<void (*)()>& setups() {
    static auto* v = new std::vector<void (*)()>();  // lives for the whole run
    return *v;
}

void end_machine() {
    // The backup store's workers first: they finish what they were given (into the folder).
    bkup_host_settle();
    sys::machine_end();
    for (void (*reset)() : resets()) reset();
}

void at_machine_end(void (*reset)()) {
    for (void (*known)() : resets()) {
        if (known == reset) return;
    }
    resets().push_back(reset);
}

void at_fresh_machine(void (*setup)()) {
    for (void (*known)() : setups()) {
        if (known == setup) return;
    }
    setups().push_back(setup);
}

void fresh_machine(const std::string& name) {
    static const bool removal_registered = std::at_quick_exit(remove_root) == 0 && std::atexit(remove_root) == 0;
    (void)removal_registered;
    sys::set_time_mode(sys::TimeMode::Virtual);
    for (void (*reset)() : resets()) reset();
    remove_root();
    // One folder whatever the name holds (parameterised cases carry "/").
    std::string leaf = "camera-test-" + name + "-" + std::to_string(::getpid());
    for (char& c : leaf) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') c = '_';
    }
    s_root = (std::filesystem::temp_directory_path() / leaf).string();
    std::filesystem::remove_all(s_root);
    std::filesystem::create_directories(s_root);
    sys::set_root(s_root);
    if (!sim::machine_install()) std::abort();
    for (void (*setup)() : setups()) setup();
}

const std::string& root() { return s_root; }

std::vector<posix::BlogRecord> blog(const std::string& device) {
    return posix::blog_read_file(sys::host_path(device));
}

bool maps_ram(void* mapped, uint32_t phys, size_t size) {
    auto* view = static_cast<uint8_t*>(mapped);
    auto* ram = static_cast<uint8_t*>(hw::ram_ptr(phys, size));
    if (view == nullptr || ram == nullptr || size == 0) return false;
    bool same = true;
    for (size_t at : {size_t{0}, size - 1}) {
        uint8_t kept = ram[at];
        view[at] = static_cast<uint8_t>(kept ^ 0x5A);
        same = same && ram[at] == static_cast<uint8_t>(kept ^ 0x5A);
        view[at] = kept;
    }
    return same;
}

void* global_symbol(const char* name) {
    // The program's handle searches the program and the global scope without recording a
    // dependency on the object where the name is found.
    void* program = ::dlopen(nullptr, RTLD_NOW);
    if (program == nullptr) return nullptr;
    void* found = ::dlsym(program, name);
    ::dlclose(program);
    return found;
}

}  // namespace testkit
