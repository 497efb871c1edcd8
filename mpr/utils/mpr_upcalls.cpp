#include "mpr/utils/mpr_upcalls.h"

#include <atomic>

namespace {

// Each member is read by the threads of the libraries below the core's start while a new
// start may install the record again: one atomic pointer a member.
std::atomic<UInt32 (*)(UInt32)> s_issue_self_check_code{nullptr};
MprUpcalls s_view{};

}  // namespace

void MprUtil_SetUpcalls(const MprUpcalls& upcalls) {
    s_issue_self_check_code.store(upcalls.issue_self_check_code);
    s_view = upcalls;
}

const MprUpcalls& MprUtil_Upcalls() { return s_view; }

UInt32 MprUtil_IssueSelfCheckCode(UInt32 kind) {
    UInt32 (*sink)(UInt32) = s_issue_self_check_code.load();
    return sink != nullptr ? sink(kind) : kind;
}
