#include "platform/varsel/varsel.h"

#include <atomic>

namespace {

std::atomic<bool> s_service_mode{false};
std::atomic<int> s_status{1};
std::atomic<Varsel::StatusCallback*> s_callback{nullptr};
std::atomic<int> s_on{0};
std::atomic<int> s_off{0};

}  // namespace

namespace Varsel {

int On() {
    s_on.fetch_add(1);
    return 0;
}

int Off() {
    s_off.fetch_add(1);
    return 0;
}

int Ready(StatusCallback* callback) {
    s_callback = callback;
    return 0;
}

int GetSMode() { return s_service_mode ? 1 : 0; }
int GetStatus() { return s_status; }

}  // namespace Varsel

void varsel_host_set_service_mode(bool on) { s_service_mode = on; }
void varsel_host_set_status(int status) { s_status = status; }

bool varsel_host_report_status(int status) {
    Varsel::StatusCallback* cb = s_callback;
    if (cb == nullptr) return false;
    cb->Status(status);
    return true;
}

int varsel_host_on_count() { return s_on; }
int varsel_host_off_count() { return s_off; }
