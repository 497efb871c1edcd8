#include "mpr/utils/mpr_upcalls.h"

#include <atomic>

namespace {

// Each member is read by the threads of the libraries below the core's start while a new
// start may install the record again: one atomic pointer a member.
std::atomic<UInt32 (*)(UInt32)> s_issue_self_check_code{nullptr};
std::atomic<UInt32 (*)(UInt32, UInt32*, void**, UInt32*)> s_get_work_area{nullptr};
std::atomic<bool (*)(const void*, UInt32)> s_is_shared_memory{nullptr};
std::atomic<const char* (*)()> s_product_name{nullptr};
// The name of no product: the readers take 12 characters and the end.
constexpr char kNoProductName[13] = {};
MprUpcalls s_view{};

}  // namespace

void MprUtil_SetUpcalls(const MprUpcalls& upcalls) {
    s_issue_self_check_code.store(upcalls.issue_self_check_code);
    s_get_work_area.store(upcalls.get_work_area);
    s_is_shared_memory.store(upcalls.is_shared_memory);
    s_product_name.store(upcalls.product_name);
    s_view = upcalls;
}

const MprUpcalls& MprUtil_Upcalls() { return s_view; }

UInt32 MprUtil_IssueSelfCheckCode(UInt32 kind) {
    UInt32 (*sink)(UInt32) = s_issue_self_check_code.load();
    return sink != nullptr ? sink(kind) : kind;
}

UInt32 MprUtil_GetWorkArea(UInt32 id, UInt32* physical, void** logical, UInt32* size) {
    UInt32 (*lookup)(UInt32, UInt32*, void**, UInt32*) = s_get_work_area.load();
    if (lookup != nullptr) return lookup(id, physical, logical, size);
    if (physical != nullptr) *physical = 0;
    if (logical != nullptr) *logical = nullptr;
    if (size != nullptr) *size = 0;
    return 0;
}

bool MprUtil_IsSharedMemory(const void* logical, UInt32 length) {
    bool (*test)(const void*, UInt32) = s_is_shared_memory.load();
    return test != nullptr && test(logical, length);
}

const char* MprUtil_ProductName() {
    const char* (*lookup)() = s_product_name.load();
    const char* name = lookup != nullptr ? lookup() : nullptr;
    return name != nullptr ? name : kNoProductName;
}
