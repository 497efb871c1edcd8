// The updater manager behind the API, the factories and the C functions over `up`.
#include <algorithm>
#include <new>

#include "libs/fwrenew/updater.h"

namespace Updater {

namespace {

constexpr const char* kManagerUnit = "UpdaterManager";

class UpdaterManager : public UpdaterAPI::UpdaterInterface, public CallbackInterface {
public:
    UpdaterManager(UPDATER_ACTION_MODE action_mode, bool updater_mode)
        : action_mode_(action_mode), updater_mode_(updater_mode) {}
    ~UpdaterManager() override {
        if (initialised_) Finalize();
        else release();
    }

    int Initialize(UpdaterAPI::Callback callback, void* user_data) override;
    int Finalize() override;
    int SetData(const uint8_t* data, uint32_t size, const uint8_t** response_out, uint32_t* response_size_out) override;
    int GetCommandBuffer(uint8_t** buffer_out, uint32_t* size_out) override;
    int GetFirmwareInformation(UpdaterAPI::firmware_information_t* info) override;
    int SetChkGuardResult(const UpdaterAPI::GUARD_STATUS_ID* list, uint32_t count) override;
    int ReadyToSwitchMode() override;
    int SwitchMode(UpdaterAPI::MODE_OPTION option) override;
    int SwitchModeVxCrypt() override;
    int IsCurrentFirmwareValid(bool* out) override;
    int HasOccurredError(bool* out) override;
    void Callback(CALLBACK_LOCAL_ID id, void* data, void* out) override;

private:
    // The frame of every operation: the lock, the exceptions turned into the API result, a
    // failure of result 4 recorded as the protocol's occurred error.
    template <typename Body>
    int run(const char* out_text, int level, bool record, Body body);
    void release();
    void refuse(ErrorCode code) {
        UPD_LOG_ERROR(code, kManagerUnit);
        throw ApiException(code, 0);
    }
    void require_initialised() {
        if (!initialised_) refuse(UpdaterAPI::ERROR_NOT_INITIALIZED);
    }

    UpdaterAPI::Callback callback_ = nullptr;
    void* user_data_ = nullptr;
    BufferContainer* command_buffer_ = nullptr;
    BufferManager* buffers_ = nullptr;
    Firmware* firmware_ = nullptr;
    DecryptorModule* decryptor_ = nullptr;
    BodyLoaderModule* body_loader_ = nullptr;
    UpdateCommand* command_ = nullptr;
    bool initialised_ = false;
    const UPDATER_ACTION_MODE action_mode_;
    const bool updater_mode_;
    sys::Mutex mutex_;
};

template <typename Body>
int UpdaterManager::run(const char* out_text, int level, bool record, Body body) {
    mutex_.lock();
    int result = 0;
    try {
        body();
    } catch (ApiException& e) {
        result = api_result(e.GetErrorCode());
        if (result == 4 && record && command_ != nullptr) command_->SetOccurredError(e);
    } catch (...) {
        result = 4;
        if (record && command_ != nullptr) command_->SetOccurredError(ApiException(UpdaterAPI::ERROR_UNEXPECTED, 0));
    }
    UpdaterLogPrint(level, "OUT UpdaterInterface::%s() - (return = %x)\n", out_text, static_cast<unsigned>(result));
    mutex_.unlock();
    return result;
}

void UpdaterManager::release() {
    if (command_buffer_ != nullptr) {
        command_buffer_->Free();
        command_buffer_ = nullptr;
    }
    if (firmware_ != nullptr) {
        Firmware* firmware = firmware_;
        firmware_ = nullptr;
        try {
            firmware->Reset();
        } catch (...) {
            // the chain may not be there (a failed initialisation): stop what exists below
        }
        firmware->Finalize();
        delete firmware;
    }
    if (decryptor_ != nullptr) {
        decryptor_->Stop();
        decryptor_->Finalize();
        delete decryptor_;
        decryptor_ = nullptr;
    }
    if (body_loader_ != nullptr) {
        body_loader_->Stop();
        body_loader_->Finalize();
        delete body_loader_;
        body_loader_ = nullptr;
    }
    delete command_;
    command_ = nullptr;
    delete buffers_;
    buffers_ = nullptr;
}

int UpdaterManager::Initialize(UpdaterAPI::Callback callback, void* user_data) {
    UpdaterLogPrint(3, "IN UpdaterInterface::Initialize(%p, %p)\n", reinterpret_cast<void*>(callback), user_data);
    return run("Initialize", 3, false, [&] {
        if (initialised_) refuse(UpdaterAPI::ERROR_SEQUENCE);
        callback_ = callback;
        user_data_ = user_data;
        try {
            buffers_ = new BufferManager;
            buffers_->Initialize();
            if (firmware_ == nullptr) firmware_ = new Firmware(updater_mode_);
            command_ = new UpdateCommand(updater_mode_, firmware_, this);
            body_loader_ = new BodyLoaderModule(action_mode_, updater_mode_);
            decryptor_ = new DecryptorModule;
            body_loader_->Initialize(buffers_->GetWorkBuffer(), nullptr, command_);
            decryptor_->Initialize(buffers_->GetWorkBuffer(), body_loader_, command_);
            firmware_->Initialize(decryptor_);
            if (updater_mode_) firmware_->StartUpdaterMode();
            initialised_ = true;
        } catch (...) {
            try {
                release();
            } catch (...) {
                throw ApiException(UpdaterAPI::ERROR_UNEXPECTED, 0);
            }
            throw;
        }
    });
}

int UpdaterManager::Finalize() {
    UpdaterLogPrint(3, "IN UpdaterInterface::Finalize()\n");
    return run("Finalize", 3, false, [&] {
        require_initialised();
        initialised_ = false;
        release();
    });
}

int UpdaterManager::GetCommandBuffer(uint8_t** buffer_out, uint32_t* size_out) {
    // The size's address: what it points to is the caller's and may not be set yet.
    UpdaterLogPrint(5, "IN UpdaterInterface::GetCommandBuffer(%p, %lu)\n", static_cast<void*>(buffer_out),
                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(size_out)));
    return run("GetCommandBuffer", 5, true, [&] {
        require_initialised();
        if (buffer_out == nullptr || size_out == nullptr) refuse(UpdaterAPI::ERROR_INVALID_PARAMETER);
        // A buffer still held from the last call goes back first: one is held at a time.
        if (command_buffer_ != nullptr) {
            command_buffer_->Free();
            command_buffer_ = nullptr;
        }
        BufferContainer* c = buffers_ != nullptr ? buffers_->GetCommandBuffer() : nullptr;
        if (c == nullptr) refuse(UpdaterAPI::ERROR_INTERNAL);
        command_buffer_ = c;
        *buffer_out = c->data;
        *size_out = c->size;
    });
}

int UpdaterManager::SetData(const uint8_t* data, uint32_t size, const uint8_t** response_out,
                            uint32_t* response_size_out) {
    UpdaterLogPrint(5, "IN UpdaterInterface::SetData(%p, %lu, %p, %p)\n", static_cast<const void*>(data),
                    static_cast<unsigned long>(size), static_cast<void*>(response_out), static_cast<void*>(response_size_out));
    return run("SetData", 5, true, [&] {
        require_initialised();
        if (command_buffer_ == nullptr || data != command_buffer_->data) refuse(UpdaterAPI::ERROR_INVALID_PARAMETER);
        // The packet was received into the command buffer: no more than its size is there.
        if (size > command_buffer_->size || response_out == nullptr || response_size_out == nullptr) {
            refuse(UpdaterAPI::ERROR_INVALID_PARAMETER);
        }
        BufferContainer* response = buffers_ != nullptr ? buffers_->GetResponseBuffer() : nullptr;
        if (response == nullptr || command_ == nullptr) refuse(UpdaterAPI::ERROR_INTERNAL);
        std::fill(response->data, response->data + response->size, uint8_t{0});
        command_->SetCommand(data, size);
        command_->Execute(response->data, response->size);
        *response_out = response->data;
        *response_size_out = response->size;
        command_buffer_->Free();
        command_buffer_ = nullptr;
    });
}

int UpdaterManager::GetFirmwareInformation(UpdaterAPI::firmware_information_t* info) {
    UpdaterLogPrint(3, "IN UpdaterInterface::GetInformation(%p)\n", static_cast<void*>(info));
    return run("GetInformation", 3, true, [&] {
        if (info == nullptr) refuse(UpdaterAPI::ERROR_INVALID_PARAMETER);
        if (firmware_ == nullptr) firmware_ = new Firmware(updater_mode_);
        firmware_->GetInformation(info);
    });
}

int UpdaterManager::SetChkGuardResult(const UpdaterAPI::GUARD_STATUS_ID* list, uint32_t count) {
    UpdaterLogPrint(3, "IN UpdaterInterface::SetChkGuardResult(%p, %lu)\n", static_cast<const void*>(list),
                    static_cast<unsigned long>(count));
    return run("SetChkGuardResult", 3, true, [&] {
        require_initialised();
        if (command_ == nullptr) refuse(UpdaterAPI::ERROR_INTERNAL);
        command_->SetChkGuardResult(list, count);
    });
}

int UpdaterManager::IsCurrentFirmwareValid(bool* out) {
    UpdaterLogPrint(3, "IN UpdaterInterface::IsCurrentFirmwareValid(%p)\n", static_cast<void*>(out));
    return run("IsCurrentFirmwareValid", 3, true, [&] {
        if (!updater_mode_) refuse(UpdaterAPI::ERROR_SEQUENCE);
        require_initialised();
        if (out == nullptr) refuse(UpdaterAPI::ERROR_INVALID_PARAMETER);
        if (firmware_ == nullptr) refuse(UpdaterAPI::ERROR_INTERNAL);
        *out = firmware_->IsCurrentValid();
    });
}

// No conversion: its refusals reach the caller as exceptions.
int UpdaterManager::HasOccurredError(bool* out) {
    UpdaterLogPrint(3, "IN UpdaterInterface::HasOccurredError(%p)\n", static_cast<void*>(out));
    mutex_.lock();
    if (!initialised_ || out == nullptr) {
        ErrorCode code = !initialised_ ? UpdaterAPI::ERROR_NOT_INITIALIZED : UpdaterAPI::ERROR_INVALID_PARAMETER;
        mutex_.unlock();
        UPD_LOG_ERROR(code, kManagerUnit);
        throw ApiException(code, 0);
    }
    *out = command_ != nullptr && command_->HasOccurredError();
    UpdaterLogPrint(3, "OUT UpdaterInterface::HasOccurredError()\n");
    mutex_.unlock();
    return 0;
}

int UpdaterManager::ReadyToSwitchMode() {
    UpdaterLogPrint(3, "IN UpdaterInterface::ReadyToSwitchMode()\n");
    return run("ReadyToSwitchMode", 3, true, [&] {
        require_initialised();
        if (command_ == nullptr || firmware_ == nullptr) refuse(UpdaterAPI::ERROR_INTERNAL);
        if (!command_->CanSwitchMode()) refuse(UpdaterAPI::ERROR_SEQUENCE);
        command_->SetReadyToSwitchMode();
    });
}

int UpdaterManager::SwitchMode(UpdaterAPI::MODE_OPTION option) {
    UpdaterLogPrint(3, "IN UpdaterInterface::SwitchMode->(%d)\n", static_cast<int>(option));
    return run("SwitchMode", 3, true, [&] {
        require_initialised();
        if (command_ == nullptr || firmware_ == nullptr) refuse(UpdaterAPI::ERROR_INTERNAL);
        if (option != UpdaterAPI::MODE_OPTION_UPDATER && option != UpdaterAPI::MODE_OPTION_VERSION_SKIP) {
            refuse(UpdaterAPI::ERROR_INVALID_PARAMETER);
        }
        if (!command_->IsReadyToSwitchMode()) refuse(UpdaterAPI::ERROR_SEQUENCE);
        if (option == UpdaterAPI::MODE_OPTION_VERSION_SKIP) firmware_->SwitchModeToVersionSkipUpdater();
        else firmware_->SwitchModeToUpdater();
    });
}

int UpdaterManager::SwitchModeVxCrypt() {
    UpdaterLogPrint(3, "IN UpdaterInterface::SwitchModeVxCrypt()\n");
    return run("SwitchModeVxCrypt", 3, true, [&] {
        if (firmware_ == nullptr) firmware_ = new Firmware(updater_mode_);
        firmware_->SwitchModeToVxCryptUpdater();
    });
}

// From the update command: on a module thread (the guard information) or inside SetData.
void UpdaterManager::Callback(CALLBACK_LOCAL_ID id, void*, void*) {
    if (callback_ == nullptr) return;
    switch (id) {
        case LOCAL_FIRMWARE_INFORMATION: callback_(UpdaterAPI::CALLBACK_CHK_GUARD, user_data_); break;
        case LOCAL_SWITCH_REQUEST: callback_(UpdaterAPI::CALLBACK_SWITCH_MODE, user_data_); break;
        case LOCAL_INIT_REQUEST: callback_(UpdaterAPI::CALLBACK_INIT, user_data_); break;
        default: break;
    }
}

UpdaterAPI::UpdaterInterface* make_manager(const char* name, UPDATER_ACTION_MODE mode, bool updater_mode) {
    UpdaterAPI::UpdaterInterface* instance = nullptr;
    try {
        instance = new UpdaterManager(mode, updater_mode);
    } catch (...) {
        instance = nullptr;
    }
    if (instance != nullptr) UpdaterLogPrint(3, "OUT %s - (return = %p)\n", name, static_cast<void*>(instance));
    else UpdaterLogPrint(3, "OUT %s - (return = %x)\n", name, 0u);
    return instance;
}

}  // namespace

}  // namespace Updater

using Updater::ACTION_MODE_MINOR;
using Updater::ACTION_MODE_UPDATER;
using Updater::ACTION_MODE_VERSION_SKIP;

extern "C" {

UpdaterAPI::UpdaterInterface* up = nullptr;

UpdaterAPI::UpdaterInterface* GetUpdater(bool updater_mode) {
    UpdaterLogPrint(3, "IN GetUpdater(%x)\n", updater_mode ? 1u : 0u);
    return Updater::make_manager("GetUpdater()", ACTION_MODE_UPDATER, updater_mode);
}

UpdaterAPI::UpdaterInterface* GetMinorUpdater() {
    UpdaterLogPrint(3, "IN GetMinorUpdater()\n");
    return Updater::make_manager("GetMinorUpdater()", ACTION_MODE_MINOR, true);
}

UpdaterAPI::UpdaterInterface* GetVersionSkipUpdater() {
    UpdaterLogPrint(3, "IN GetVersionSkipUpdater()\n");
    return Updater::make_manager("GetVersionSkipUpdater()", ACTION_MODE_VERSION_SKIP, true);
}

void ReleaseUpdater(UpdaterAPI::UpdaterInterface* instance) {
    UpdaterLogPrint(3, "IN ReleaseUpdater(%p)\n", static_cast<void*>(instance));
    delete instance;
    UpdaterLogPrint(3, "OUT ReleaseUpdater()\n");
}

// A second OpenUpdater replaces nothing: the open instance stays (the camera opens one at a
// time); with no instance open the C functions answer 1.
int OpenUpdater(const void* p) {
    if (up != nullptr) return 0;
    up = GetUpdater(p != nullptr);
    return up != nullptr ? 0 : 4;
}

void CloseUpdater() {
    ReleaseUpdater(up);
    up = nullptr;
}

int Initialize(UpdaterAPI::Callback callback, void* user_data) { return up ? up->Initialize(callback, user_data) : 1; }
int Finalize() { return up ? up->Finalize() : 1; }
int SetData(const uint8_t* data, uint32_t size, const uint8_t** response_out, uint32_t* response_size_out) {
    return up ? up->SetData(data, size, response_out, response_size_out) : 1;
}
int GetCommandBuffer(uint8_t** buffer_out, uint32_t* size_out) { return up ? up->GetCommandBuffer(buffer_out, size_out) : 1; }
int GetFirmwareInformation(UpdaterAPI::firmware_information_t* info) { return up ? up->GetFirmwareInformation(info) : 1; }
int SetChkGuardResult(const UpdaterAPI::GUARD_STATUS_ID* list, uint32_t count) {
    return up ? up->SetChkGuardResult(list, count) : 1;
}
int ReadyToSwitchMode() { return up ? up->ReadyToSwitchMode() : 1; }
int SwitchMode(UpdaterAPI::MODE_OPTION option) { return up ? up->SwitchMode(option) : 1; }
int SwitchModeVxCrypt() { return up ? up->SwitchModeVxCrypt() : 1; }

}  // extern "C"
