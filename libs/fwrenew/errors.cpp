// Error codes, the LED converter, the reboot, and the protocol state.
#include <cerrno>

#include "libs/fwrenew/updater.h"

namespace Updater {

void throw_error(ErrorCode code, const char* unit, int line) {
    UpdaterLogPrint(1, ",%d,%s:%d,\"\"\n", static_cast<int>(code), unit, line);
    throw ApiException(code, 0);
}

uint32_t LEDErrorConverter::Convert(const ApiException& e) {
    uint32_t code = e.GetErrorCode();
    struct Range {
        uint32_t first, last;
        uint8_t led;
    };
    static constexpr Range kTable[] = {
        {0x30001, 0x30001, '1'}, {0x30002, 0x30002, '2'}, {0x30003, 0x30006, '3'}, {0x30022, 0x30022, '3'},
        {0x30007, 0x3000A, '4'}, {0x3000B, 0x3000B, '6'}, {0x3000D, 0x3000D, 'H'}, {0x3000E, 0x3000E, 'b'},
        {0x30020, 0x30020, 'b'}, {0x3000F, 0x3000F, 'c'}, {0x30021, 0x30021, 'c'}, {0x30010, 0x30010, 'd'},
        {0x30011, 0x30011, 'e'}, {0x30012, 0x30012, 'g'}, {0x30014, 0x30015, 'a'}, {0x30016, 0x30019, 's'},
        {0x3001A, 0x3001D, 't'}, {0x3001F, 0x3001F, 'R'},
    };
    if (code == 0x3000C) return e.GetLEDCode();  // the firmware body chose it
    for (const Range& r : kTable)
        if (code >= r.first && code <= r.last) return r.led;
    return 'v';
}

int api_result(ErrorCode code) {
    switch (code) {
        case UpdaterAPI::ERROR_NOT_INITIALIZED: return 1;
        case UpdaterAPI::ERROR_SEQUENCE: return 2;
        case UpdaterAPI::ERROR_INVALID_PARAMETER: return 3;
        default: return 4;
    }
}

// The power-control command is the simulated machine's (updsup::run_shell), never the host's.
int Reboot::Execute() {
    static const char* const kArgv[] = {"/root/uc_cascmd", "-m", "ca", "-c", "pwoff_ok", nullptr};
    static const char* const kNoEnvironment[] = {nullptr};
    int status = 1;
    if (!ExternalCommand::Execute(kArgv, kNoEnvironment, &status)) return 1;
    return status == 0 ? 0 : 1;
}

// ---- protocol state ----------------------------------------------------------------------------------

UpdateCommandState::UpdateCommandState(bool updater_mode) : updater_mode_(updater_mode) {}

void UpdateCommandState::SetState(STATE state) {
    ScopedLock lock(mutex_);
    state_ = state;
}

UpdateCommandState::STATE UpdateCommandState::GetState() {
    ScopedLock lock(mutex_);
    return state_;
}

void UpdateCommandState::SetCanSetResult() {
    ScopedLock lock(mutex_);
    guard_.can_set_result = true;
}

void UpdateCommandState::SetChkGuardResult(const UpdaterAPI::GUARD_STATUS_ID* list, uint32_t count) {
    ScopedLock lock(mutex_);
    if (!guard_.can_set_result) return;
    if (count > kGuardStatusMax) {
        UpdaterLogPrint(1, ",%d,%s:%d,\"%lu:%lu\"\n", static_cast<int>(UpdaterAPI::ERROR_INVALID_PARAMETER),
                        "UpdateCommandState", __LINE__, static_cast<unsigned long>(count),
                        static_cast<unsigned long>(kGuardStatusMax));
        throw ApiException(UpdaterAPI::ERROR_INVALID_PARAMETER, 0);
    }
    if (count > 0 && list == nullptr) {
        UPD_LOG_ERROR(UpdaterAPI::ERROR_INVALID_PARAMETER, "UpdateCommandState");
        throw ApiException(UpdaterAPI::ERROR_INVALID_PARAMETER, 0);
    }
    for (uint32_t i = 0; i < count; ++i) guard_.statuses[i] = list[i];
    guard_.count = count;
    state_ = STATE_CHK_GUARD_COMPLETE;
}

void UpdateCommandState::SetFirmwareError() {
    ScopedLock lock(mutex_);
    guard_.firmware_error = true;
}

bool UpdateCommandState::HasFirmwareError() {
    ScopedLock lock(mutex_);
    return guard_.firmware_error;
}

void UpdateCommandState::SetOccurredError(const ApiException& e) {
    ScopedLock lock(mutex_);
    occurred_ = e;
    if (!updater_mode_) return;
    static const char* const kArgv[] = {"/root/fatal_error.sh", nullptr};
    errno = 0;
    if (!ExternalCommand::Execute(kArgv, nullptr)) {
        UPD_LOG_ERROR_D(UpdaterAPI::ERROR_UNEXPECTED, "UpdateCommandState", errno);
    }
}

bool UpdateCommandState::HasOccurredError() {
    ScopedLock lock(mutex_);
    return occurred_.GetErrorCode() != UpdaterAPI::ERROR_NONE;
}

ApiException UpdateCommandState::GetOccurredError() {
    ScopedLock lock(mutex_);
    return occurred_;
}

void UpdateCommandState::Reset() {
    ScopedLock lock(mutex_);
    state_ = STATE_IDLE;
    data_number_ = 0;
    remain_size_ = 0;
    guard_ = GuardResult_t{};
    occurred_ = ApiException(UpdaterAPI::ERROR_NONE, 0);
    guard_info_ = Information{};
}

bool UpdateCommandState::IsGuardPassed() {
    ScopedLock lock(mutex_);
    return guard_.count == 1 && guard_.statuses[0] == UpdaterAPI::GUARD_STATUS_OK;
}

uint32_t UpdateCommandState::FirstGuardStatus() {
    ScopedLock lock(mutex_);
    return guard_.count > 0 ? guard_.statuses[0] : 0;
}

void UpdateCommandState::GetChkGuardResult(UpdaterAPI::GUARD_STATUS_ID* list_out, uint32_t* count_out) {
    if (list_out == nullptr || count_out == nullptr) UPD_THROW(UpdaterAPI::ERROR_INTERNAL, "UpdateCommandState");
    ScopedLock lock(mutex_);
    for (uint32_t i = 0; i < guard_.count; ++i) list_out[i] = guard_.statuses[i];
    *count_out = guard_.count;
}

void UpdateCommandState::SetGuardFirmwareInformation(const Information& info) {
    ScopedLock lock(mutex_);
    guard_info_ = info;
}

Information UpdateCommandState::GetGuardFirmwareInformation() {
    ScopedLock lock(mutex_);
    return guard_info_;
}

}  // namespace Updater
