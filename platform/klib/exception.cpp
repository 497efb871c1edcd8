// The exception hook, the polled console and the faulting task's view (see exception.h).
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/klib/exception_host.h"
#include "platform/sys/sys.h"

exception_hook_t exception_check;

namespace {

struct ExceptionState {
    sys::Mutex lock;
    std::map<u32, std::vector<uint8_t>> regions;  // by start address
    u32 cp15[CP15_COUNT] = {};
    std::vector<klib_module_record> modules;
    std::vector<std::string> modules_names;
    std::vector<std::string> input;
    size_t next_input = 0;
    std::string output;
    const klib_fault_task* task = nullptr;
};

ExceptionState& state() {
    static ExceptionState* s = new ExceptionState();  // lives for the whole run
    return *s;
}

// The region holding [address, address + n), or null. Lock held.
uint8_t* probe_bytes(u32 address, size_t n) {
    ExceptionState& s = state();
    auto it = s.regions.upper_bound(address);
    if (it == s.regions.begin()) return nullptr;
    --it;
    uint64_t offset = static_cast<uint64_t>(address) - it->first;
    if (offset + n > it->second.size()) return nullptr;
    return it->second.data() + offset;
}

}  // namespace

int console_read(char* buffer, int size) {
    ExceptionState& s = state();
    std::lock_guard<sys::Mutex> guard(s.lock);
    if (buffer == nullptr || size <= 0 || s.next_input >= s.input.size()) return -1;
    const std::string& line = s.input[s.next_input++];
    size_t n = std::min(line.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, line.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

void console_write(const char* text, int length) {
    if (text == nullptr || length <= 0) return;
    ExceptionState& s = state();
    std::lock_guard<sys::Mutex> guard(s.lock);
    s.output.append(text, static_cast<size_t>(length));
}

const struct klib_fault_task* klib_fault_current(void) {
    ExceptionState& s = state();
    std::lock_guard<sys::Mutex> guard(s.lock);
    return s.task;
}

u32 klib_cp15_read(enum klib_cp15_reg reg) {
    ExceptionState& s = state();
    std::lock_guard<sys::Mutex> guard(s.lock);
    return reg >= 0 && reg < CP15_COUNT ? s.cp15[reg] : 0;
}

int klib_module_records(const struct klib_module_record** records) {
    ExceptionState& s = state();
    std::lock_guard<sys::Mutex> guard(s.lock);
    *records = s.modules.data();
    return static_cast<int>(s.modules.size());
}

int klib_probe_read(u32 address, void* to, size_t n) {
    ExceptionState& s = state();
    std::lock_guard<sys::Mutex> guard(s.lock);
    const uint8_t* bytes = probe_bytes(address, n);
    if (bytes == nullptr) return -EFAULT;
    std::memcpy(to, bytes, n);
    return 0;
}

int klib_probe_write(u32 address, const void* from, size_t n) {
    ExceptionState& s = state();
    std::lock_guard<sys::Mutex> guard(s.lock);
    uint8_t* bytes = probe_bytes(address, n);
    if (bytes == nullptr) return -EFAULT;
    std::memcpy(bytes, from, n);
    return 0;
}

namespace klib {

uint8_t* map_probe_region(u32 address, size_t size) {
    ExceptionState& s = state();
    std::lock_guard<sys::Mutex> guard(s.lock);
    std::vector<uint8_t>& bytes = s.regions[address];
    bytes.assign(size, 0);
    return bytes.data();
}

void clear_probe_regions() {
    ExceptionState& s = state();
    std::lock_guard<sys::Mutex> guard(s.lock);
    s.regions.clear();
}

void set_cp15(klib_cp15_reg reg, u32 value) {
    ExceptionState& s = state();
    std::lock_guard<sys::Mutex> guard(s.lock);
    if (reg >= 0 && reg < CP15_COUNT) s.cp15[reg] = value;
}

void set_module_records(const std::vector<klib_module_record>& records) {
    ExceptionState& s = state();
    std::lock_guard<sys::Mutex> guard(s.lock);
    s.modules_names.clear();
    for (const klib_module_record& r : records) s.modules_names.emplace_back(r.name != nullptr ? r.name : "");
    s.modules = records;
    for (size_t i = 0; i < s.modules.size(); ++i) s.modules[i].name = s.modules_names[i].c_str();
}

void console_input(const std::vector<std::string>& lines) {
    ExceptionState& s = state();
    std::lock_guard<sys::Mutex> guard(s.lock);
    s.input = lines;
    s.next_input = 0;
}

std::string console_output() {
    ExceptionState& s = state();
    std::lock_guard<sys::Mutex> guard(s.lock);
    return s.output;
}

void console_clear() {
    ExceptionState& s = state();
    std::lock_guard<sys::Mutex> guard(s.lock);
    s.output.clear();
}

bool raise_exception(int mode, const pt_regs& regs, const klib_fault_task* task) {
    exception_hook_t hook = exception_check;
    if (hook == nullptr) return false;
    {
        ExceptionState& s = state();
        std::lock_guard<sys::Mutex> guard(s.lock);
        s.task = task;
    }
    pt_regs copy = regs;
    hook(mode, &copy);
    ExceptionState& s = state();
    std::lock_guard<sys::Mutex> guard(s.lock);
    s.task = nullptr;
    return true;
}

}  // namespace klib
