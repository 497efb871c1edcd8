// The processing modules: the module base with its worker thread and ring, and the stream
// descrambler, the first module of the chain.
#include <algorithm>
#include <exception>

#include "libs/fwrenew/updater.h"
#include "platform/bytes/byte_order.h"

namespace Updater {

namespace {
constexpr const char* kModuleUnit = "BaseModule";
constexpr const char* kDecUnit = "DecryptorModule";

}  // namespace

void BaseModule::ThreadStatus::Run() {
    mutex_.lock();
    running_ = true;
    mutex_.unlock();
}
void BaseModule::ThreadStatus::Stop() {
    mutex_.lock();
    running_ = false;
    mutex_.unlock();
}
bool BaseModule::ThreadStatus::IsRunning() {
    mutex_.lock();
    bool running = running_;
    mutex_.unlock();
    return running;
}

BaseModule::~BaseModule() {
    // A worker still running would outlive its module: stop it first.
    try {
        if (thread_started_) BaseModule::Stop();
    } catch (...) {
    }
    Finalize();
}

void BaseModule::Initialize(BufferContainer* buffer, BaseModule* next, CallbackInterface* callback) {
    if (buffer == nullptr || buffer->data == nullptr) UPD_THROW(UpdaterAPI::ERROR_INTERNAL, kModuleUnit);
    buffer_ = buffer;
    status_.Stop();
    delete ring_;
    ring_ = new RingBuffer;
    ring_->Initialize(buffer->data, buffer->size);
    next_ = next;
    callback_ = callback;
}

void BaseModule::Finalize() {
    delete ring_;
    ring_ = nullptr;
    if (buffer_ != nullptr) {
        buffer_->Free();
        buffer_ = nullptr;
    }
}

void BaseModule::Start(COMMAND_PROCESS_MODE mode) {
    ScopedLock lock(control_);
    if (ring_ == nullptr) UPD_THROW(UpdaterAPI::ERROR_INTERNAL, kModuleUnit);
    if (thread_started_) UPD_THROW(UpdaterAPI::ERROR_INTERNAL, kModuleUnit);  // the last transfer was not stopped
    Reset();
    mode_ = mode;
    startModule();
    status_.Run();
    sys::ThreadAttr attr;
    attr.name = getManagedThreadID() == 0x0B00000E ? "UpdaterDecryptor" : "UpdaterBodyLoader";
    if (sys::thread_create(&thread_, attr, startRoutineForExecute, this) != 0) {
        status_.Stop();
        UPD_THROW(UpdaterAPI::ERROR_THREAD, kModuleUnit);
    }
    thread_started_ = true;
    if (next_ != nullptr) next_->Start(mode);
}

void BaseModule::Stop() {
    ScopedLock lock(control_);
    if (next_ != nullptr) next_->Stop();
    status_.Stop();
    stopModule();
    if (ring_ != nullptr) ring_->Stop();
    if (thread_started_) {
        int rc = sys::thread_join(thread_);
        if (rc != 0) {
            UPD_LOG_ERROR_D(UpdaterAPI::ERROR_THREAD, kModuleUnit, rc);
            throw ApiException(UpdaterAPI::ERROR_THREAD, 0);
        }
    }
    thread_started_ = false;
}

uint32_t BaseModule::WriteData(const uint8_t* data, uint32_t size, bool last) {
    if (ring_ == nullptr) UPD_THROW(UpdaterAPI::ERROR_INTERNAL, kModuleUnit);
    return ring_->Write(data, size, last);
}

uint32_t BaseModule::GetEmptyBufferSize() {
    if (ring_ == nullptr) UPD_THROW(UpdaterAPI::ERROR_INTERNAL, kModuleUnit);
    return ring_->GetFreeSize();
}

void BaseModule::Reset() {
    if (ring_ != nullptr) ring_->Reset();
    resetModule();
}

void BaseModule::cleanup() {
    status_.Stop();
    if (ring_ != nullptr) ring_->Stop();
}

void BaseModule::report(CALLBACK_LOCAL_ID id, void* data, void* out) {
    if (callback_ != nullptr) callback_->Callback(id, data, out);
}

void* BaseModule::startRoutineForExecute(void* argument) {
    auto* module = static_cast<BaseModule*>(argument);
    try {
        module->execute();
    } catch (ApiException& e) {
        try {
            module->report(e.GetErrorCode() == UpdaterAPI::ERROR_FIRMWARE ? LOCAL_FIRMWARE_ERROR : LOCAL_OCCURRED_ERROR,
                           &e, nullptr);
        } catch (...) {
        }
    } catch (...) {
        ApiException unexpected(UpdaterAPI::ERROR_UNEXPECTED, 0);
        try {
            module->report(LOCAL_OCCURRED_ERROR, &unexpected, nullptr);
        } catch (...) {
        }
    }
    module->cleanup();
    return nullptr;
}

// ---- the descrambler -------------------------------------------------------------------------------

DecryptorModule::DecryptorModule() { std::fill(record_, record_ + kRecordSize, uint8_t{0xFF}); }

void DecryptorModule::GetInformation(Information* info) {
    if (next() == nullptr || info == nullptr) UPD_THROW(UpdaterAPI::ERROR_INTERNAL, kDecUnit);
    next()->GetInformation(info);
}

uint32_t DecryptorModule::getHdDataSize() const { return ByteOrder_ReadLE16(record_ + 2) & 0x0FFFu; }
bool DecryptorModule::getHdEndFlag() const { return (ByteOrder_ReadLE16(record_ + 2) & 0x8000u) != 0; }
uint16_t DecryptorModule::getHdSum() const { return ByteOrder_ReadLE16(record_); }

uint16_t DecryptorModule::calSum() const {
    uint16_t sum = 0;
    for (uint32_t offset = 2; offset < kRecordSize; offset += 2) sum = static_cast<uint16_t>(sum + ByteOrder_ReadLE16(record_ + offset));
    return sum;
}

void DecryptorModule::decrypt() {
    if (record_length_ % 20 != 0) {
        UPD_LOG_ERROR_D(UpdaterAPI::ERROR_FIRMWARE, kDecUnit, record_length_);
        throw ApiException(UpdaterAPI::ERROR_FIRMWARE, 0);
    }
    UpdaterLogPrint(5, ",%d,%s:%d,\"_dataSize = %d\"\n", 0, kDecUnit, __LINE__, static_cast<int>(record_length_));
    for (uint32_t offset = 0; offset < record_length_; offset += 20) Scramble20B(&keystream_, record_ + offset);
}

void DecryptorModule::verifySum() {
    uint32_t size = getHdDataSize();
    if (size == 0 || size > kRecordPayloadMax) {
        UPD_LOG_ERROR_D(UpdaterAPI::ERROR_FIRMWARE, kDecUnit, size);
        throw ApiException(UpdaterAPI::ERROR_FIRMWARE, 0);
    }
    uint16_t sum = calSum();
    if (sum != getHdSum()) {
        UpdaterLogPrint(1, ",%d,%s:%d,\"%d:%d\"\n", static_cast<int>(UpdaterAPI::ERROR_FIRMWARE), kDecUnit, __LINE__,
                        static_cast<int>(sum), static_cast<int>(getHdSum()));
        throw ApiException(UpdaterAPI::ERROR_FIRMWARE, 0);
    }
}

void DecryptorModule::execute() {
    UpdaterLogPrint(3, ",%d,%s:%d,\"-------------- Dec start ---------------\"\n", 0, kDecUnit, __LINE__);
    uint8_t key[64];
    if (!LoadStreamKey(key)) {  // a device without its key accepts no image
        UPD_LOG_ERROR_S(UpdaterAPI::ERROR_FIRMWARE, kDecUnit, "no stream key");
        throw ApiException(UpdaterAPI::ERROR_FIRMWARE, 0);
    }
    ScrambleInit(&keystream_);
    while (running()) {
        record_length_ = ring()->Read(record_, kRecordSize);
        if (record_length_ < kRecordSize && ring()->IsEnd()) {
            UpdaterLogPrint(1, ",%d,%s:%d,\"DecSize less %d\"\n", static_cast<int>(UpdaterAPI::ERROR_FIRMWARE), kDecUnit,
                            __LINE__, static_cast<int>(record_length_));
            throw ApiException(UpdaterAPI::ERROR_FIRMWARE, 0);
        }
        if (!running()) {
            UPD_TRACE(3, kDecUnit, "Dec Stopping");
            break;
        }
        decrypt();
        verifySum();
        bool end = ring()->IsEnd();
        if (end && !getHdEndFlag()) {
            UPD_LOG_ERROR(UpdaterAPI::ERROR_FIRMWARE, kDecUnit);
            throw ApiException(UpdaterAPI::ERROR_FIRMWARE, 0);
        }
        if (!running()) {
            UPD_TRACE(3, kDecUnit, "Dec Stopping");
            break;
        }
        if (next() == nullptr) UPD_THROW(UpdaterAPI::ERROR_INTERNAL, kDecUnit);
        next()->WriteData(record_ + 4, getHdDataSize(), end);
        if (end) break;
    }
    UpdaterLogPrint(3, ",%d,%s:%d,\"-------------- Dec finish ---------------\"\n", 0, kDecUnit, __LINE__);
}

}  // namespace Updater
