#include <atomic>

#include "mpr/mprif/mpr_core.h"

namespace {
std::atomic<UInt32> s_issued{0};
std::atomic<UInt32> s_requests[32];
}  // namespace

void MprCore::IssueSelfCheckCode(UInt32 kind) {
    if (kind >= 32) return;
    s_requests[kind].fetch_add(1);
    s_issued.fetch_or(1u << kind);
}

bool MprCore::IsSelfCheckCodeIssued(UInt32 kind) { return kind < 32 && (s_issued.load() & (1u << kind)) != 0; }

UInt32 MprCore::GetSelfCheckIssueCount(UInt32 kind) { return kind < 32 && IsSelfCheckCodeIssued(kind) ? 1 : 0; }

void MprCore::ClearSelfCheckCodes() {
    s_issued.store(0);
    for (auto& r : s_requests) r.store(0);
}
