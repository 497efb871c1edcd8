// The update protocol: packet header, the common frame of every command, the commands, the
// debug extension and the event hub the modules report through.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "libs/fwrenew/updater.h"
#include "platform/bytes/byte_order.h"
#include "platform/posix/posix.h"
#include "platform/sys/process_end.h"

namespace Updater {

namespace {
constexpr const char* kCommandUnit = "UpdateCommand";
constexpr const char* kDebugUnit = "DebugExBase";
constexpr const char* kNotRebootPath = "/ramdsk/notreboot";
constexpr uint32_t kDataHeaderSize = 8;                                                // dataNumber, remainSize
constexpr uint32_t kLargestDataBlock = kPoolBufferSize - kPacketHeaderSize - kDataHeaderSize;  // 65496
constexpr uint16_t kItemDone = 1;
constexpr uint16_t kItemContinue = 2;
constexpr uint16_t kItemFirmwareError = 0x0040;
constexpr uint32_t kDebugKeyLength = 512;
}  // namespace

// ---- the header ------------------------------------------------------------------------------------

void PacketHeader::Parse() {
    if (area_ == nullptr || size_ < kPacketHeaderSize) UPD_THROW(UpdaterAPI::ERROR_INTERNAL, "PacketHeader");
    payloadSize = ByteOrder_ReadLE32(area_);
    version = ByteOrder_ReadLE16(area_ + 4);
    commandCode = ByteOrder_ReadLE16(area_ + 6);
    status = ByteOrder_ReadLE16(area_ + 8);
    tag = ByteOrder_ReadLE16(area_ + 10);
    reserved1 = ByteOrder_ReadLE32(area_ + 12);
    reserved2 = ByteOrder_ReadLE32(area_ + 16);
    reserved3 = ByteOrder_ReadLE32(area_ + 20);
}

void PacketHeader::Create(uint8_t* buffer, uint32_t size) const {
    if (buffer == nullptr || size < kPacketHeaderSize) UPD_THROW(UpdaterAPI::ERROR_INTERNAL, "PacketHeader");
    ByteOrder_WriteLE32(buffer, payloadSize);
    ByteOrder_WriteLE16(buffer + 4, version);
    ByteOrder_WriteLE16(buffer + 6, commandCode);
    ByteOrder_WriteLE16(buffer + 8, status);
    ByteOrder_WriteLE16(buffer + 10, tag);
    ByteOrder_WriteLE32(buffer + 12, reserved1);
    ByteOrder_WriteLE32(buffer + 16, reserved2);
    ByteOrder_WriteLE32(buffer + 20, reserved3);
    ByteOrder_WriteLE32(buffer + 24, 0);
    ByteOrder_WriteLE32(buffer + 28, 0);
}

void PacketHeader::SetValue(uint32_t payload_size, uint16_t command_code, uint16_t status_value, uint16_t tag_value,
                            uint32_t r1, uint32_t r2, uint32_t r3) {
    payloadSize = payload_size;
    version = kProtocolVersion;
    commandCode = command_code;
    status = status_value;
    tag = tag_value;
    reserved1 = r1;
    reserved2 = r2;
    reserved3 = r3;
}

// ---- the frame -------------------------------------------------------------------------------------------

void BaseCommand::createHeader(const PacketHeader& request, uint8_t* buffer, uint32_t size, uint32_t payload_size,
                               uint16_t status) {
    PacketHeader header;
    header.SetValue(payload_size, request.commandCode, status, request.tag, 0, 0, 0);
    header.Create(buffer, size);
    if (uint64_t{size} < uint64_t{payload_size} + kPacketHeaderSize) UPD_THROW(UpdaterAPI::ERROR_INTERNAL, kCommandUnit);
}

void BaseCommand::createOKHeader(const PacketHeader& request, uint8_t* buffer, uint32_t size, uint32_t payload_size) {
    createHeader(request, buffer, size, payload_size, STATUS_OK);
}
void BaseCommand::createErrProvHeader(const PacketHeader& request, uint8_t* buffer, uint32_t size) {
    createHeader(request, buffer, size, 0, STATUS_ERR_VERSION);
}
void BaseCommand::createErrSequenceHeader(const PacketHeader& request, uint8_t* buffer, uint32_t size) {
    createHeader(request, buffer, size, 0, STATUS_ERR_SEQUENCE);
}
void BaseCommand::createErrInvalidParamHeader(const PacketHeader& request, uint8_t* buffer, uint32_t size) {
    createHeader(request, buffer, size, 0, STATUS_ERR_INVALID_PARAM);
}
void BaseCommand::createErrBigHeader(const PacketHeader& request, uint8_t* buffer, uint32_t size) {
    createHeader(request, buffer, size, 0, STATUS_ERR_BIG);
}

void BaseCommand::createResultReply(const PacketHeader& request, uint8_t* buffer, uint32_t size, uint32_t free_size,
                                    const uint16_t* items, uint32_t count) {
    uint32_t payload = 8 + 2 * count;
    createOKHeader(request, buffer, size, payload);  // throws when the items do not fit
    ByteOrder_WriteLE32(buffer + 32, free_size);
    ByteOrder_WriteLE32(buffer + 36, count);
    for (uint32_t i = 0; i < count; ++i) ByteOrder_WriteLE16(buffer + 40 + 2 * i, items[i]);
}

void BaseCommand::Execute(CommandParameter_t* p) {
    if (p == nullptr || p->firmware == nullptr || p->request == nullptr || p->response == nullptr || p->state == nullptr ||
        p->callback == nullptr || p->response_size < kResponseBufferSize) {
        UPD_THROW(UpdaterAPI::ERROR_INTERNAL, kCommandUnit);
    }
    if (p->header.version != kProtocolVersion) {
        createErrProvHeader(p->header, p->response, p->response_size);
        UPD_LOG_ERROR(UpdaterAPI::ERROR_UNEXPECTED, kCommandUnit);
        return;
    }
    if (p->state->HasOccurredError()) throw p->state->GetOccurredError();
    if (uint64_t{p->header.payloadSize} + kPacketHeaderSize > p->request_length) {
        createErrInvalidParamHeader(p->header, p->response, p->response_size);
        UPD_LOG_ERROR(UpdaterAPI::ERROR_UNEXPECTED, kCommandUnit);
        return;
    }
    if (!isStateOK(p->state)) {
        createErrSequenceHeader(p->header, p->response, p->response_size);
        UPD_LOG_ERROR(UpdaterAPI::ERROR_UNEXPECTED, kCommandUnit);
        return;
    }
    executeMain(p);
}

namespace {

using S = UpdateCommandState;

bool in_switch_states(S::STATE s) {
    return s == S::STATE_SWITCH_REQUESTED || s == S::STATE_SWITCH_READY || s == S::STATE_SWITCHING;
}

// ---- the commands --------------------------------------------------------------------------------------------

class InitCommand : public BaseCommand {
protected:
    bool isStateOK(UpdateCommandState* state) override { return !in_switch_states(state->GetState()); }
    void executeMain(CommandParameter_t* p) override {
        if (p->state->GetState() == S::STATE_IDLE) p->callback->Callback(LOCAL_INIT_REQUEST, nullptr, nullptr);
        createOKHeader(p->header, p->response, p->response_size, 20);
        static constexpr uint32_t kValues[5] = {kPoolBufferSize, kResponseBufferSize, 10000, 30, 70};
        for (int i = 0; i < 5; ++i) ByteOrder_WriteLE32(p->response + 32 + 4 * i, kValues[i]);
        p->firmware->Reset();
        p->state->Reset();
        p->state->SetState(S::STATE_INITIALIZED);
    }
};

class GetStateCommand : public BaseCommand {
protected:
    bool isStateOK(UpdateCommandState*) override { return true; }
    void executeMain(CommandParameter_t* p) override {
        createOKHeader(p->header, p->response, p->response_size, 2);
        ByteOrder_WriteLE16(p->response + 32, in_switch_states(p->state->GetState()) ? 0x0200 : 0x0100);
    }
};

class QueryVersionCommand : public BaseCommand {
protected:
    bool isStateOK(UpdateCommandState* state) override { return state->GetState() != S::STATE_IDLE; }
    void executeMain(CommandParameter_t* p) override {
        UpdaterAPI::firmware_information_t info;
        p->firmware->GetInformation(&info);
        createOKHeader(p->header, p->response, p->response_size, 8);
        ByteOrder_WriteLE16(p->response + 32, static_cast<uint16_t>(info.current.minor & 0xFF));
        ByteOrder_WriteLE16(p->response + 34, static_cast<uint16_t>(info.current.major & 0xFF));
        ByteOrder_WriteLE16(p->response + 36, static_cast<uint16_t>(info.update.minor & 0xFF));
        ByteOrder_WriteLE16(p->response + 38, static_cast<uint16_t>(info.update.major & 0xFF));
    }
};

class SwitchModeCommand : public BaseCommand {
protected:
    bool isStateOK(UpdateCommandState* state) override {
        S::STATE s = state->GetState();
        return !state->IsUpdaterMode() && !state->HasFirmwareError() &&
               (s == S::STATE_CHK_GUARD_RESPONDED || in_switch_states(s)) && state->IsGuardPassed();
    }
    void executeMain(CommandParameter_t* p) override {
        S::STATE s = p->state->GetState();
        if (s == S::STATE_CHK_GUARD_RESPONDED) {
            p->callback->Callback(LOCAL_SWITCH_REQUEST, nullptr, nullptr);
            p->state->SetState(S::STATE_SWITCH_REQUESTED);
        }
        uint16_t item = kItemContinue;
        if (s == S::STATE_SWITCH_READY) {
            p->state->SetState(S::STATE_SWITCHING);
            item = kItemDone;
        } else if (s == S::STATE_SWITCHING) {
            item = kItemDone;
        }
        createResultReply(p->header, p->response, p->response_size, 0, &item, 1);
    }
};

class CompleteCommand : public BaseCommand {
protected:
    bool isStateOK(UpdateCommandState* state) override {
        S::STATE s = state->GetState();
        if (s == S::STATE_WRITE_FIRM_RESPONDED && !state->HasFirmwareError() && state->IsGuardPassed()) return true;
        return state->IsUpdaterMode() && s == S::STATE_CHK_GUARD_RESPONDED &&
               state->FirstGuardStatus() != UpdaterAPI::GUARD_STATUS_OK;
    }
    void executeMain(CommandParameter_t*) override {
        struct stat st {};
        if (posix::stat(kNotRebootPath, &st) != 0) Reboot::Execute();
        UPD_TRACE(3, kCommandUnit, "Complete: the updater ends");
        sys::end_process(0);
    }
};

// The two data transfers: the guard check and the firmware write.
class BaseFirmDataCommand : public BaseCommand {
protected:
    void executeMain(CommandParameter_t* p) override;
    virtual void createResponseForFirmwareError(UpdateCommandState*, const PacketHeader& request, uint8_t* buffer,
                                                uint32_t size) {
        createResultReply(request, buffer, size, 0, &kItemFirmwareError, 1);
    }
    // A firmware error the chain's worker reported: the chain is emptied and the host told;
    // false when there is none.
    bool answerFirmwareError(CommandParameter_t* p) {
        if (!p->state->HasFirmwareError()) return false;
        p->firmware->Reset();
        createResponseForFirmwareError(p->state, p->header, p->response, p->response_size);
        return true;
    }
    virtual void startCommand(UpdateCommandState* state, Firmware* firmware) = 0;
    virtual void endCommand(UpdateCommandState* state, Firmware* firmware) = 0;
    virtual bool isFirstTime(UpdateCommandState* state) = 0;
    virtual bool isCompleteState(UpdateCommandState* state) = 0;
    virtual bool isRespondedState(UpdateCommandState* state) = 0;
    virtual void createResponseForComplete(UpdateCommandState* state, const PacketHeader& request, uint8_t* buffer,
                                           uint32_t size) = 0;
};

void BaseFirmDataCommand::executeMain(CommandParameter_t* p) {
    UpdateCommandState* state = p->state;
    if (answerFirmwareError(p)) return;
    if (isRespondedState(state)) {
        createResponseForComplete(state, p->header, p->response, p->response_size);
        return;
    }
    if (isCompleteState(state)) {
        endCommand(state, p->firmware);
        createResponseForComplete(state, p->header, p->response, p->response_size);
        return;
    }
    if (p->request_length < kPacketHeaderSize + kDataHeaderSize) UPD_THROW(UpdaterAPI::ERROR_INTERNAL, kCommandUnit);
    uint32_t data_number = ByteOrder_ReadLE32(p->request + 32);
    uint32_t remain_size = ByteOrder_ReadLE32(p->request + 36);
    if (p->header.payloadSize < kDataHeaderSize) {
        createErrInvalidParamHeader(p->header, p->response, p->response_size);
        return;
    }
    // The frame has checked that payloadSize + 32 bytes were received.
    uint32_t n = p->header.payloadSize - kDataHeaderSize;
    if (isFirstTime(state)) {
        if (data_number != 1) {
            createErrInvalidParamHeader(p->header, p->response, p->response_size);
            return;
        }
        startCommand(state, p->firmware);
    } else if (data_number != state->GetDataNo() + 1 || uint64_t{state->GetRemainSize()} != uint64_t{remain_size} + n) {
        createErrInvalidParamHeader(p->header, p->response, p->response_size);
        return;
    }
    if (n > 0) {
        if (p->firmware->GetEmptyBufferSize() < n) {
            createErrBigHeader(p->header, p->response, p->response_size);
            return;
        }
        if (p->firmware->WriteData(p->request + kPacketHeaderSize + kDataHeaderSize, n, remain_size == 0) != n) {
            // The chain's worker may have ended on the stream (a bad record, no key) between the
            // check above and this write: its ring then takes nothing, and the host is told what
            // the worker found, not that the updater failed.
            if (state->HasOccurredError()) throw state->GetOccurredError();
            if (answerFirmwareError(p)) return;
            UPD_THROW(UpdaterAPI::ERROR_INTERNAL, kCommandUnit);
        }
    }
    state->SetDataNo(data_number);
    state->SetRemainSize(remain_size);
    uint32_t free_size = p->firmware->GetEmptyBufferSize();
    if (free_size > kLargestDataBlock) free_size = kLargestDataBlock;
    createResultReply(p->header, p->response, p->response_size, free_size, &kItemContinue, 1);
}

class ChkGuardCommand : public BaseFirmDataCommand {
protected:
    bool isStateOK(UpdateCommandState* state) override {
        S::STATE s = state->GetState();
        return s >= S::STATE_INITIALIZED && s <= S::STATE_CHK_GUARD_RESPONDED;
    }
    void startCommand(UpdateCommandState* state, Firmware* firmware) override {
        firmware->StartChkGuard();
        state->SetState(S::STATE_CHK_GUARD);
    }
    void endCommand(UpdateCommandState* state, Firmware* firmware) override {
        firmware->EndChkGuard();
        state->SetState(S::STATE_CHK_GUARD_RESPONDED);
    }
    bool isFirstTime(UpdateCommandState* state) override { return state->GetState() == S::STATE_INITIALIZED; }
    bool isCompleteState(UpdateCommandState* state) override {
        return state->GetState() == S::STATE_CHK_GUARD_COMPLETE;
    }
    bool isRespondedState(UpdateCommandState* state) override {
        return state->GetState() == S::STATE_CHK_GUARD_RESPONDED;
    }
    void createResponseForComplete(UpdateCommandState* state, const PacketHeader& request, uint8_t* buffer,
                                   uint32_t size) override {
        UpdaterAPI::GUARD_STATUS_ID statuses[kGuardStatusMax];
        uint32_t count = 0;
        state->GetChkGuardResult(statuses, &count);
        uint16_t items[kGuardStatusMax];
        for (uint32_t i = 0; i < count; ++i) items[i] = static_cast<uint16_t>(statuses[i] & 0xFFFF);
        createResultReply(request, buffer, size, 0, items, count);
    }
};

class WriteFirmCommand : public BaseFirmDataCommand {
protected:
    bool isStateOK(UpdateCommandState* state) override {
        S::STATE s = state->GetState();
        return state->IsUpdaterMode() && (s == S::STATE_CHK_GUARD_RESPONDED || s == S::STATE_WRITE_FIRM ||
                                          s == S::STATE_WRITE_FIRM_COMPLETE || s == S::STATE_WRITE_FIRM_RESPONDED) &&
               state->IsGuardPassed();
    }
    void startCommand(UpdateCommandState* state, Firmware* firmware) override {
        firmware->StartWriteFirm();
        state->SetState(S::STATE_WRITE_FIRM);
    }
    void endCommand(UpdateCommandState* state, Firmware* firmware) override {
        firmware->EndWriteFirm();
        state->SetState(S::STATE_WRITE_FIRM_RESPONDED);
    }
    bool isFirstTime(UpdateCommandState* state) override {
        return state->GetState() == S::STATE_CHK_GUARD_RESPONDED;
    }
    bool isCompleteState(UpdateCommandState* state) override {
        return state->GetState() == S::STATE_WRITE_FIRM_COMPLETE;
    }
    bool isRespondedState(UpdateCommandState* state) override {
        return state->GetState() == S::STATE_WRITE_FIRM_RESPONDED;
    }
    void createResponseForComplete(UpdateCommandState*, const PacketHeader& request, uint8_t* buffer,
                                   uint32_t size) override {
        createResultReply(request, buffer, size, 0, &kItemDone, 1);
    }
};

// ---- the debug extension ------------------------------------------------------------------------------------------

class DebugExBase {
public:
    // `payload` holds `length` bytes: the key, then the action name.
    DebugExBase(bool updater_mode, const uint8_t* payload, uint32_t length)
        : updater_mode_(updater_mode), payload_(payload), length_(length) {}
    virtual ~DebugExBase() {}
    bool IsCommand() {
        UPD_TRACE(3, kDebugUnit, "IN DebugExBase::IsCommand");
        if (payload_ == nullptr) {
            UPD_LOG_ERROR_S(UpdaterAPI::ERROR_UNEXPECTED, kDebugUnit, "_pBodyCommad(NULL)");
            UPD_TRACE(3, kDebugUnit, "OUT DebugExBase::IsCommand");
            return false;
        }
        UPD_TRACE(3, kDebugUnit, "OUT DebugExBase::IsCommand");
        // The name is read only within the received payload.
        if (length_ <= kDebugKeyLength) return false;
        return isCommandEx(payload_ + kDebugKeyLength, length_ - kDebugKeyLength);
    }
    bool Execute() {
        UPD_TRACE(3, kDebugUnit, "IN DebugExBase::Execute");
        if (!debug_marker_present()) {
            UPD_TRACE(3, kDebugUnit, "OUT DebugExBase::Execute");
            return false;
        }
        if (DebugKeyIsValid(payload_, kDebugKeyLength) == 0) {
            UPD_TRACE(3, kDebugUnit, "miss match debug key");
            UPD_TRACE(3, kDebugUnit, "OUT DebugExBase::Execute");
            return false;
        }
        executeEx();
        UPD_TRACE(3, kDebugUnit, "OUT DebugExBase::Execute");
        return true;
    }
    bool IsUpdaterMode() const { return updater_mode_; }

protected:
    virtual void executeEx() = 0;
    virtual bool isCommandEx(const uint8_t* name, uint32_t available) = 0;
    // The keyword and its terminating zero, within the bytes available.
    static bool matches(const uint8_t* name, uint32_t available, const char* keyword, const char* unit) {
        size_t compared = std::strlen(keyword) + 1;
        if (available < compared || std::memcmp(name, keyword, compared) != 0) {
            char shown[32] = {};
            uint32_t n = available < sizeof shown - 1 ? available : sizeof shown - 1;
            std::memcpy(shown, name, n);
            UpdaterLogPrint(1, ",%d,%s:%d,\"miss match command(%s=%s)\"\n", static_cast<int>(UpdaterAPI::ERROR_UNEXPECTED),
                            unit, __LINE__, shown, keyword);
            return false;
        }
        return true;
    }

private:
    bool updater_mode_;
    const uint8_t* payload_;
    uint32_t length_;
};

class DebugExReset : public DebugExBase {
public:
    using DebugExBase::DebugExBase;

protected:
    bool isCommandEx(const uint8_t* name, uint32_t available) override {
        UPD_TRACE(3, "DebugExReset", "IN DebugExReset::isCommandEx");
        bool ok = matches(name, available, "DEBUG_RESET", "DebugExReset");
        UPD_TRACE(3, "DebugExReset", "OUT DebugExReset::isCommandEx");
        return ok;
    }
    void executeEx() override {
        UPD_TRACE(3, "DebugExReset", "IN DebugExReset::executeEx");
        if (IsUpdaterMode()) {
            UPD_TRACE(3, "DebugExReset", "Reboot::Execute");
            Reboot::Execute();
        } else {
            UPD_TRACE(3, "DebugExReset", "ExternalCommand::Execute");
            // The machine's own "reboot"; nothing reaches the host's power control.
            if (updsup::run_shell("reboot") == -1) {
                UPD_TRACE(3, "DebugExReset", "OUT DebugExReset::executeEx");
                UPD_THROW(UpdaterAPI::ERROR_UNEXPECTED, "DebugExReset");
            }
        }
        UPD_TRACE(3, "DebugExReset", "OUT DebugExReset::executeEx");
    }
};

class DebugExLog : public DebugExBase {
public:
    using DebugExBase::DebugExBase;

protected:
    bool isCommandEx(const uint8_t* name, uint32_t available) override {
        UPD_TRACE(3, "DebugExLog", "IN DebugExLog::isCommandEx");
        bool ok = matches(name, available, "DEBUG_EXTRACT_LOG", "DebugExLog");
        UPD_TRACE(3, "DebugExLog", "OUT DebugExLog::isCommandEx");
        return ok;
    }
    void executeEx() override {}
};

class DebugExCommand : public BaseCommand {
protected:
    bool isStateOK(UpdateCommandState*) override { return true; }
    void executeMain(CommandParameter_t* p) override {
        const uint8_t* payload = p->request + kPacketHeaderSize;
        uint32_t length = p->header.payloadSize;
        bool mode = p->state->IsUpdaterMode();
        DebugExReset reset(mode, payload, length);
        DebugExLog log(mode, payload, length);
        DebugExBase* chosen = nullptr;
        if (reset.IsCommand()) chosen = &reset;
        else if (log.IsCommand()) chosen = &log;
        if (chosen == nullptr) return;
        bool done = false;
        try {
            done = chosen->Execute();
        } catch (ApiException&) {
            throw;
        } catch (...) {
            UPD_THROW(UpdaterAPI::ERROR_UNEXPECTED, kDebugUnit);
        }
        if (done) createOKHeader(p->header, p->response, p->response_size, 0);
    }
};

}  // namespace

void run_command(uint16_t code, CommandParameter_t* parameter) {
    switch (code) {
        case CMD_INIT: InitCommand().Execute(parameter); break;
        case CMD_CHK_GUARD: ChkGuardCommand().Execute(parameter); break;
        case CMD_QUERY_VERSION: QueryVersionCommand().Execute(parameter); break;
        case CMD_SWITCH_MODE: SwitchModeCommand().Execute(parameter); break;
        case CMD_WRITE_FIRM: WriteFirmCommand().Execute(parameter); break;
        case CMD_COMPLETE: CompleteCommand().Execute(parameter); break;
        case CMD_GET_STATE: GetStateCommand().Execute(parameter); break;
        case CMD_DEBUG_EX: DebugExCommand().Execute(parameter); break;
        default: break;  // an unknown command writes nothing
    }
}

// ---- the update command -----------------------------------------------------------------------------------------------

UpdateCommand::UpdateCommand(bool updater_mode, Firmware* firmware, CallbackInterface* manager)
    : firmware_(firmware), manager_(manager), state_(updater_mode) {}

bool UpdateCommand::IsReadyToSwitchMode() {
    UpdateCommandState::STATE s = state_.GetState();
    return s == UpdateCommandState::STATE_SWITCH_READY || s == UpdateCommandState::STATE_SWITCHING;
}

void UpdateCommand::executeCommand(CommandParameter_t* parameter) {
    if (parameter == nullptr) UPD_THROW(UpdaterAPI::ERROR_INTERNAL, kCommandUnit);
    run_command(parameter->header.commandCode, parameter);
}

void UpdateCommand::Execute(uint8_t* response, uint32_t response_size) {
    PacketHeader header(request_, request_length_);
    uint16_t status = 0;
    try {
        header.Parse();
        CommandParameter_t parameter{firmware_, header,          request_, request_length_, response,
                                     response_size, &state_, this};
        executeCommand(&parameter);
        return;
    } catch (ApiException& e) {
        status = ErrorConverter::Convert(e);
    } catch (...) {
        status = STATUS_ERR_OTHER;
    }
    if (firmware_ == nullptr) UPD_THROW(UpdaterAPI::ERROR_INTERNAL, kCommandUnit);
    firmware_->Reset();
    PacketHeader reply;
    reply.SetValue(0, header.commandCode, status, header.tag, 0, 0, 0);
    reply.Create(response, response_size);
}

void UpdateCommand::Callback(CALLBACK_LOCAL_ID id, void* data, void* out) {
    switch (id) {
        case LOCAL_WRITE_COMPLETE: state_.SetState(UpdateCommandState::STATE_WRITE_FIRM_COMPLETE); break;
        case LOCAL_FIRMWARE_INFORMATION: {
            if (data == nullptr) UPD_THROW(UpdaterAPI::ERROR_INTERNAL, kCommandUnit);
            const auto* info = static_cast<const Information*>(data);
            if (state_.GetState() == UpdateCommandState::STATE_CHK_GUARD) {
                if (out == nullptr) UPD_THROW(UpdaterAPI::ERROR_INTERNAL, kCommandUnit);
                state_.SetCanSetResult();
                state_.SetGuardFirmwareInformation(*info);
                if (manager_ != nullptr) manager_->Callback(LOCAL_FIRMWARE_INFORMATION, data, nullptr);
                *static_cast<bool*>(out) = true;  // the guard check ends after the header
                break;
            }
            Information guard = state_.GetGuardFirmwareInformation();
            bool same = guard.valid && info->valid && guard.major == info->major && guard.minor == info->minor &&
                        guard.model == info->model && guard.region == info->region;
            if (!same) {
                UpdaterLogPrint(1, ",%d,%s:%d,\"%s\"\n", static_cast<int>(UpdaterAPI::ERROR_UNEXPECTED), kCommandUnit,
                                __LINE__, "the firmware is not the one that passed the guard check");
                throw ApiException(UpdaterAPI::ERROR_UNEXPECTED, 0);
            }
            if (out != nullptr) *static_cast<bool*>(out) = false;
            break;
        }
        case LOCAL_SWITCH_REQUEST:
        case LOCAL_INIT_REQUEST:
            if (manager_ != nullptr) manager_->Callback(id, data, nullptr);
            break;
        case LOCAL_FIRMWARE_ERROR: state_.SetFirmwareError(); break;
        case LOCAL_OCCURRED_ERROR:
            if (data != nullptr) state_.SetOccurredError(*static_cast<const ApiException*>(data));
            break;
        default: break;
    }
}

}  // namespace Updater
