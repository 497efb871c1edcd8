// The updater's inside: errors, protocol state, buffers, processing modules, firmware handle
// and command layer. Private to libfwrenew and its tests.
#pragma once

#include <atomic>
#include <cstdint>

#include "libs/fwrenew/fwrenew.h"
#include "libs/fwrenew/updater_body.h"
#include "platform/sys/sys.h"
#include "platform/updsup/updsup.h"

// Level-1 and trace records with the source unit and line.
#define UPD_LOG_ERROR(code, unit) UpdaterLogPrint(1, ",%d,%s:%d,\"\"\n", static_cast<int>(code), unit, __LINE__)
#define UPD_LOG_ERROR_D(code, unit, value) \
    UpdaterLogPrint(1, ",%d,%s:%d,\"%d\"\n", static_cast<int>(code), unit, __LINE__, static_cast<int>(value))
#define UPD_LOG_ERROR_S(code, unit, text) \
    UpdaterLogPrint(1, ",%d,%s:%d,\"%s\"\n", static_cast<int>(code), unit, __LINE__, text)
#define UPD_TRACE(level, unit, text) UpdaterLogPrint(level, ",%d,%s:%d,\"%s\"\n", 0, unit, __LINE__, text)

namespace Updater {

using UpdaterAPI::ErrorCode;
using Information = UpdaterAPI::firmware_information_t::information;
using UpdaterAPI::kCommandBufferSize;
using UpdaterAPI::kResponseBufferSize;

// Holds a mutex for a scope, released on every way out (exceptions too).
class ScopedLock {
public:
    explicit ScopedLock(sys::Mutex& mutex) : mutex_(mutex) { mutex_.lock(); }
    ~ScopedLock() { mutex_.unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    sys::Mutex& mutex_;
};

// ---- errors -------------------------------------------------------------------------------------

class ApiException {
public:
    ApiException(ErrorCode code, uint8_t led) : code_(code), led_(led) {}
    ApiException(const ApiException&) = default;
    ApiException& operator=(const ApiException&) = default;
    virtual ~ApiException() {}
    ErrorCode GetErrorCode() const { return code_; }
    uint8_t GetLEDCode() const { return led_; }

private:
    ErrorCode code_;
    uint8_t led_;
};

// Throws the code with LED byte 0 after one level-1 record.
[[noreturn]] void throw_error(ErrorCode code, const char* unit, int line);
#define UPD_THROW(code, unit) ::Updater::throw_error(code, unit, __LINE__)

class LEDErrorConverter {
public:
    static uint32_t Convert(const ApiException& e);
};
class ErrorConverter {
public:
    // The status a failed command answers the host with: 0x1000 OR the LED code.
    static uint16_t Convert(const ApiException& e) { return static_cast<uint16_t>(0x1000 | LEDErrorConverter::Convert(e)); }
};

// The API result of an error code: 1, 2, 3 for the three caller codes, else 4.
int api_result(ErrorCode code);

class Reboot {
public:
    // Runs "/root/uc_cascmd -m ca -c pwoff_ok"; 0 when it exited with status 0, else 1.
    static int Execute();
};

// ---- protocol state --------------------------------------------------------------------------------

constexpr uint32_t kGuardStatusMax = 16;

class UpdateCommandState {
public:
    enum STATE : uint32_t {
        STATE_IDLE = 0,
        STATE_INITIALIZED = 1,
        STATE_CHK_GUARD = 2,
        STATE_CHK_GUARD_COMPLETE = 3,
        STATE_CHK_GUARD_RESPONDED = 4,
        STATE_SWITCH_REQUESTED = 5,
        STATE_SWITCH_READY = 6,
        STATE_SWITCHING = 7,
        STATE_WRITE_FIRM = 8,
        STATE_WRITE_FIRM_COMPLETE = 9,
        STATE_WRITE_FIRM_RESPONDED = 10,
    };
    struct GuardResult_t {
        UpdaterAPI::GUARD_STATUS_ID statuses[kGuardStatusMax];
        uint32_t count;
        bool can_set_result;
        bool firmware_error;
    };

    explicit UpdateCommandState(bool updater_mode);
    virtual ~UpdateCommandState() {}

    void SetState(STATE state);
    STATE GetState();
    void SetCanSetResult();
    void SetChkGuardResult(const UpdaterAPI::GUARD_STATUS_ID* list, uint32_t count);
    void SetFirmwareError();
    bool HasFirmwareError();
    void SetOccurredError(const ApiException& e);
    bool HasOccurredError();
    ApiException GetOccurredError();
    void Reset();
    // Whether the guard is passed: exactly one status, GUARD_STATUS_OK.
    bool IsGuardPassed();
    // The first guard status, 0 when there is none.
    uint32_t FirstGuardStatus();

    void SetDataNo(uint32_t n) { data_number_ = n; }
    uint32_t GetDataNo() const { return data_number_; }
    void SetRemainSize(uint32_t n) { remain_size_ = n; }
    uint32_t GetRemainSize() const { return remain_size_; }
    // Copies the statuses (at most kGuardStatusMax) under the lock.
    void GetChkGuardResult(UpdaterAPI::GUARD_STATUS_ID* list_out, uint32_t* count_out);
    void SetGuardFirmwareInformation(const Information& info);
    Information GetGuardFirmwareInformation();
    bool IsUpdaterMode() const { return updater_mode_; }

private:
    STATE state_ = STATE_IDLE;
    uint32_t data_number_ = 0;
    uint32_t remain_size_ = 0;
    GuardResult_t guard_{};
    ApiException occurred_{UpdaterAPI::ERROR_NONE, 0};
    Information guard_info_{};
    const bool updater_mode_;
    sys::Mutex mutex_;
};

// ---- buffers ------------------------------------------------------------------------------------------

class FreeBufferQueue;

class BaseContainer {
public:
    virtual ~BaseContainer() {}
    BaseContainer* GetPrevious() const { return previous_; }
    void SetPrevious(BaseContainer* c) { previous_ = c; }
    BaseContainer* GetNext() const { return next_; }
    void SetNext(BaseContainer* c) { next_ = c; }

private:
    BaseContainer* previous_ = nullptr;
    BaseContainer* next_ = nullptr;
};

class BufferContainer : public BaseContainer {
public:
    explicit BufferContainer(FreeBufferQueue* owner) : owner_(owner) {}
    // Back to the owner queue; a container without owner stays as it is.
    void Free();
    uint8_t* data = nullptr;  // inside the mapped buffer area, not owned
    uint32_t size = 0;

private:
    FreeBufferQueue* owner_;
};

class BaseQueue {
public:
    BaseQueue();
    virtual ~BaseQueue();
    BaseQueue(const BaseQueue&) = delete;
    BaseQueue& operator=(const BaseQueue&) = delete;
    virtual BufferContainer* GetAndPop();  // the queue must not be empty
    virtual void Push(BufferContainer* c);

protected:
    bool empty() const { return head_.GetNext() == &tail_; }

private:
    BaseContainer head_;
    BaseContainer tail_;
};

class FreeBufferQueue : public BaseQueue {
public:
    BufferContainer* GetAndPop() override;  // null when empty
    void Push(BufferContainer* c) override;

private:
    sys::Mutex mutex_;
};

constexpr uint32_t kMemoryMapPhys = 0x10000000;
constexpr uint32_t kAreaStartOffset = 0x218;
constexpr uint32_t kAreaLengthOffset = 0x21C;
constexpr uint32_t kPoolBufferSize = 65536;

class BufferManager {
public:
    BufferManager() = default;
    virtual ~BufferManager() { Finalize(); }
    BufferManager(const BufferManager&) = delete;
    BufferManager& operator=(const BufferManager&) = delete;
    virtual void Initialize();
    virtual void Finalize();
    virtual BufferContainer* GetResponseBuffer() { return response_; }
    virtual BufferContainer* GetCommandBuffer() { return queue_ != nullptr ? queue_->GetAndPop() : nullptr; }
    virtual BufferContainer* GetWorkBuffer() { return GetCommandBuffer(); }

private:
    int fd_ = -1;
    uint32_t length_ = 0;
    uint32_t start_ = 0;
    void* map_ = nullptr;
    BufferContainer* response_ = nullptr;
    FreeBufferQueue* queue_ = nullptr;
};

// ---- processing modules ---------------------------------------------------------------------------------

enum COMMAND_PROCESS_MODE : int32_t { PROCESS_CHK_GUARD = 0, PROCESS_WRITE_FIRM = 1 };

enum UPDATER_ACTION_MODE : int32_t {
    ACTION_MODE_UPDATER = 3,
    ACTION_MODE_MINOR = 5,
    ACTION_MODE_VERSION_SKIP = 7,
};

class BaseModule {
public:
    class ThreadStatus {
    public:
        void Run();
        void Stop();
        bool IsRunning();

    private:
        sys::Mutex mutex_;
        bool running_ = false;
    };

    BaseModule() = default;
    virtual ~BaseModule();
    BaseModule(const BaseModule&) = delete;
    BaseModule& operator=(const BaseModule&) = delete;

    virtual void Initialize(BufferContainer* buffer, BaseModule* next, CallbackInterface* callback);
    virtual void Finalize();
    virtual void Start(COMMAND_PROCESS_MODE mode);
    virtual void Stop();
    virtual uint32_t WriteData(const uint8_t* data, uint32_t size, bool last);
    virtual uint32_t GetEmptyBufferSize();
    virtual void Reset();
    virtual void GetInformation(Information* info) = 0;

protected:
    virtual void resetModule() = 0;
    virtual void startModule() = 0;
    virtual void stopModule() = 0;
    virtual void execute() = 0;
    virtual void cleanup();
    virtual uint32_t getManagedThreadID() const = 0;

    bool running() { return status_.IsRunning(); }
    void report(CALLBACK_LOCAL_ID id, void* data, void* out);
    RingBuffer* ring() const { return ring_; }
    BaseModule* next() const { return next_; }
    CallbackInterface* callback() const { return callback_; }
    COMMAND_PROCESS_MODE mode() const { return mode_; }

private:
    static void* startRoutineForExecute(void* module);
    COMMAND_PROCESS_MODE mode_ = PROCESS_CHK_GUARD;
    ThreadStatus status_;
    RingBuffer* ring_ = nullptr;
    BaseModule* next_ = nullptr;
    CallbackInterface* callback_ = nullptr;
    BufferContainer* buffer_ = nullptr;
    sys::ThreadHandle thread_ = nullptr;
    bool thread_started_ = false;
    sys::Mutex control_;
};

constexpr uint32_t kRecordSize = 1000;
constexpr uint32_t kRecordPayloadMax = 996;

// The 64-byte key of the firmware keystream, as the device is provisioned with it
// ("/root/updater/streamkey"); false when the device holds none (of that size).
bool LoadStreamKey(uint8_t key[64]);

class DecryptorModule : public BaseModule {
public:
    DecryptorModule();
    void GetInformation(Information* info) override;

protected:
    void resetModule() override {}
    void startModule() override {}
    void stopModule() override {}
    void execute() override;
    uint32_t getManagedThreadID() const override { return 0x0B00000E; }

private:
    void decrypt();
    void verifySum();
    uint16_t calSum() const;
    uint32_t getHdDataSize() const;
    bool getHdEndFlag() const;
    uint16_t getHdSum() const;
    uint8_t record_[kRecordSize];
    uint32_t record_length_ = 0;
    TALK_CTX keystream_{};
};

constexpr uint32_t kFirmwareHeaderSize = 512;

// The firmware data of a transfer held in a file until the stream is whole, read back as the
// ring the firmware body reads: the body writes the flash only from data whose every record
// passed its sum and whose held copy reads back with the CRC-32 it was written with. Used by
// the body loader's worker alone (Stop also from the API thread).
class HeldFirmware : public RingBuffer {
public:
    HeldFirmware() = default;
    ~HeldFirmware() override;
    // Opens the held file for reading from its start; false when it cannot be opened.
    bool Open(const char* path);
    void Close();
    void Reset() override {}
    void Stop() override;
    bool IsEnd() override;
    // The held data is read only: nothing is stored.
    uint32_t Write(const void*, uint32_t, bool) override { return 0; }
    uint32_t Read(void* destination, uint32_t n) override;
    uint32_t Peek(const uint8_t** out, uint32_t n) override;
    uint32_t Skip(uint32_t n) override;
    uint32_t GetFreeSize() override { return 0; }

private:
    // Fills the window up to `n` unread bytes where the file has them; the unread count.
    uint32_t fill(uint32_t n);
    static constexpr uint32_t kWindowSize = 65536;
    int fd_ = -1;
    uint8_t* window_ = nullptr;  // kWindowSize bytes
    uint32_t start_ = 0;         // first unread byte of the window
    uint32_t filled_ = 0;        // unread bytes in the window
    bool file_end_ = false;
    std::atomic<bool> stopped_{false};
};

class BaseBodyLoaderModule : public BaseModule {
public:
    class FirmwareHeader {
    public:
        explicit FirmwareHeader(bool updater_kind);
        virtual ~FirmwareHeader() {}
        void SetHeader(const uint8_t* bytes, uint32_t size);
        uint32_t GetHeaderSize() const { return kFirmwareHeaderSize; }
        bool Check();
        void GetFirmwareInformation(Information* info);
        bool GetFileSystemInformation(uint32_t* offset, uint32_t* size);
        uint32_t GetFirmwareOffset();
        uint8_t GetModeType();
        uint8_t GetLUWFlag();
        void Reset();

    private:
        uint8_t data_[kFirmwareHeaderSize];
        const bool updater_kind_;  // entries of kind 'U' (else 'P')
        bool set_ = false;
        sys::Mutex mutex_;
    };

    BaseBodyLoaderModule(UPDATER_ACTION_MODE action_mode, bool updater_mode);
    void GetInformation(Information* info) override;

protected:
    void resetModule() override { header_.Reset(); }
    void startModule() override {}
    void stopModule() override;
    void execute() override;
    uint32_t getManagedThreadID() const override { return 0x0B00000F; }
    virtual bool bodyExecute();
    virtual void createBodyImage();
    // Copies the rest of the stream (from the firmware offset) into the held file until the
    // ring ends, then reads the file back against the CRC-32 of what was written; false when
    // the chain stopped first (nothing is held then).
    virtual bool holdFirmware();
    virtual bool checkFirmware() = 0;
    virtual bool checkChassis();
    virtual int32_t getActionMode();
    void releaseBodyWithoutException(ReleaseBodyFunction release);
    FirmwareHeader& header() { return header_; }

private:
    const UPDATER_ACTION_MODE action_mode_;
    const bool updater_mode_;
    UpdaterBody* body_ = nullptr;
    HeldFirmware* held_ = nullptr;  // the ring of the running body, guarded by the body mutex
    FirmwareHeader header_;
    sys::Mutex body_mutex_;
};

class LoopMountPoint {
public:
    LoopMountPoint() = default;
    virtual ~LoopMountPoint();
    LoopMountPoint(const LoopMountPoint&) = delete;
    LoopMountPoint& operator=(const LoopMountPoint&) = delete;
    virtual void Initialize(const char* directory);
    virtual bool Mount(const char* image, unsigned long flags);
    virtual bool Umount();
    const char* loop_device() const { return loop_.GetCharString(); }

protected:
    virtual bool setupLoop(const char* image);
    virtual bool searchFreeLoop();

private:
    StringHandler directory_;
    StringHandler loop_;
    bool mounted_ = false;
};

// The product's body loader: in the updater's action mode only headers of mode type 0x55 pass.
class BodyLoaderModule : public BaseBodyLoaderModule {
public:
    BodyLoaderModule(UPDATER_ACTION_MODE action_mode, bool updater_mode)
        : BaseBodyLoaderModule(action_mode, updater_mode), action_mode_(action_mode) {}

protected:
    bool checkFirmware() override;

private:
    UPDATER_ACTION_MODE action_mode_;
};

// ---- firmware -------------------------------------------------------------------------------------------

class CurrentFirmware {
public:
    virtual ~CurrentFirmware() {}
    virtual void StartUpdaterMode();
    virtual void SwitchModeToUpdater();
    virtual void SwitchModeToVxCryptUpdater();
    virtual void SwitchModeToVersionSkipUpdater();
    virtual void GetInformation(Information* info);
    virtual bool IsValid();

protected:
    virtual void getVersion(uint32_t* major, uint32_t* minor);
    virtual void getModelAndRegion(uint32_t* model, uint32_t* region);
};

class Firmware {
public:
    explicit Firmware(bool updater_mode);
    virtual ~Firmware() {}
    virtual void Initialize(BaseModule* module) { first_ = module; }
    virtual void Finalize() { first_ = nullptr; }
    virtual void StartUpdaterMode();
    virtual void SwitchModeToUpdater();
    virtual void SwitchModeToVxCryptUpdater();
    virtual void SwitchModeToVersionSkipUpdater();
    virtual bool IsCurrentValid() const { return current_valid_; }
    virtual void StartChkGuard();
    virtual void StartWriteFirm();
    virtual void EndChkGuard();
    virtual void EndWriteFirm();
    virtual uint32_t WriteData(const uint8_t* data, uint32_t size, bool last);
    virtual uint32_t GetEmptyBufferSize();
    virtual void GetInformation(UpdaterAPI::firmware_information_t* out);
    virtual void Reset();

private:
    BaseModule* first();
    BaseModule* first_ = nullptr;
    Information current_{};
    bool current_valid_ = false;
    const bool updater_mode_;
};

// ---- commands ---------------------------------------------------------------------------------------------

constexpr uint32_t kPacketHeaderSize = 32;
constexpr uint16_t kProtocolVersion = 0x0100;

enum ResponseStatus : uint16_t {
    STATUS_OK = 0x0001,
    STATUS_ERR_VERSION = 0x0100,
    STATUS_ERR_SEQUENCE = 0x0101,
    STATUS_ERR_BIG = 0x0102,
    STATUS_ERR_INVALID_PARAM = 0x0103,
    STATUS_ERR_OTHER = 0x1500,
};

enum CommandCode : uint16_t {
    CMD_INIT = 0x0001,
    CMD_CHK_GUARD = 0x0010,
    CMD_QUERY_VERSION = 0x0020,
    CMD_SWITCH_MODE = 0x0030,
    CMD_WRITE_FIRM = 0x0040,
    CMD_COMPLETE = 0x0100,
    CMD_GET_STATE = 0x0200,
    CMD_DEBUG_EX = 0xDEB0,
};

class PacketHeader {
public:
    PacketHeader() = default;
    PacketHeader(const uint8_t* area, uint32_t size) : area_(area), size_(size) {}
    virtual ~PacketHeader() {}
    virtual void Parse();
    virtual void Create(uint8_t* buffer, uint32_t size) const;
    void SetValue(uint32_t payload_size, uint16_t command_code, uint16_t status, uint16_t tag, uint32_t r1, uint32_t r2,
                  uint32_t r3);

    uint32_t payloadSize = 0;
    uint16_t version = 0;
    uint16_t commandCode = 0;
    uint16_t status = 0;
    uint16_t tag = 0;
    uint32_t reserved1 = 0;
    uint32_t reserved2 = 0;
    uint32_t reserved3 = 0;

private:
    const uint8_t* area_ = nullptr;
    uint32_t size_ = 0;
};

struct CommandParameter_t {
    Firmware* firmware;
    PacketHeader header;
    const uint8_t* request;
    uint32_t request_length;
    uint8_t* response;
    uint32_t response_size;
    UpdateCommandState* state;
    CallbackInterface* callback;
};

class BaseCommand {
public:
    virtual void Execute(CommandParameter_t* parameter);
    virtual ~BaseCommand() {}

protected:
    virtual void createOKHeader(const PacketHeader& request, uint8_t* buffer, uint32_t size, uint32_t payload_size);
    virtual void createErrProvHeader(const PacketHeader& request, uint8_t* buffer, uint32_t size);
    virtual void createErrSequenceHeader(const PacketHeader& request, uint8_t* buffer, uint32_t size);
    virtual void createErrInvalidParamHeader(const PacketHeader& request, uint8_t* buffer, uint32_t size);
    virtual void createErrBigHeader(const PacketHeader& request, uint8_t* buffer, uint32_t size);
    virtual bool isStateOK(UpdateCommandState* state) = 0;
    virtual void executeMain(CommandParameter_t* parameter) = 0;
    void createHeader(const PacketHeader& request, uint8_t* buffer, uint32_t size, uint32_t payload_size,
                      uint16_t status);
    // A reply of the result kind: freeSize, then the items.
    void createResultReply(const PacketHeader& request, uint8_t* buffer, uint32_t size, uint32_t free_size,
                           const uint16_t* items, uint32_t count);
};

class UpdateCommand : public CallbackInterface {
public:
    UpdateCommand(bool updater_mode, Firmware* firmware, CallbackInterface* manager);
    void SetCommand(const uint8_t* data, uint32_t length) {
        request_ = data;
        request_length_ = length;
    }
    void Execute(uint8_t* response, uint32_t response_size);
    void SetChkGuardResult(const UpdaterAPI::GUARD_STATUS_ID* list, uint32_t count) { state_.SetChkGuardResult(list, count); }
    bool CanSwitchMode() { return state_.GetState() == UpdateCommandState::STATE_SWITCH_REQUESTED; }
    void SetOccurredError(const ApiException& e) { state_.SetOccurredError(e); }
    bool HasOccurredError() { return state_.HasOccurredError(); }
    void SetReadyToSwitchMode() { state_.SetState(UpdateCommandState::STATE_SWITCH_READY); }
    bool IsReadyToSwitchMode();
    void Callback(CALLBACK_LOCAL_ID id, void* data, void* out) override;
    UpdateCommandState& state() { return state_; }

private:
    void executeCommand(CommandParameter_t* parameter);
    Firmware* firmware_;
    CallbackInterface* manager_;
    const uint8_t* request_ = nullptr;
    uint32_t request_length_ = 0;
    UpdateCommandState state_;
};

// Runs the command of a code in the frame (Unknown: nothing).
void run_command(uint16_t code, CommandParameter_t* parameter);

// Whether "/var/updater/current/updater/debug" exists on "/dev/nflasha2"; throws on mount
// failures.
bool debug_marker_present();

}  // namespace Updater
