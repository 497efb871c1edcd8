// The firmware body loader: the firmware header, the body image copied out of the stream and
// loop-mounted, the chassis check, and the image's firmware body library run on the rest of
// the stream.
#include <fcntl.h>
#include <linux/loop.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "libs/fwrenew/updater.h"
#include "platform/bytes/byte_order.h"
#include "platform/posix/posix.h"

namespace Updater {

namespace {

constexpr const char* kLoaderUnit = "BaseBodyLoaderModule";
constexpr const char* kLoopUnit = "LoopMountPoint";
constexpr const char* kUpdaterDir = "/var/updater";
constexpr const char* kBodyImagePath = "/var/updater/bodyimg";
// The body image as it arrives: it becomes the body image above only once the whole stream
// has arrived and passed its checks, so that a refused image stages nothing (and the body
// image the last update left stays as it was).
constexpr const char* kArrivingBodyImagePath = "/var/updater/bodyimg.new";
constexpr const char* kBodyFsDir = "/var/updater/bodyfs";
constexpr const char* kImageChassisPath = "/var/updater/bodyfs/config/chassis";
constexpr const char* kDeviceChassisPath = "/root/chassis";
constexpr const char* kBodyLibraryPath = "/var/updater/bodyfs/bodylib/libupdaterbody.so";
// The firmware data held until the stream is whole (beside the body image, on the same RAM
// disk; removed once the body has run, or the transfer failed).
constexpr const char* kHeldFirmwarePath = "/var/updater/firmdata";
constexpr uint32_t kHoldChunk = 65536;
constexpr unsigned long kBodyMountFlags = 0x401;  // read-only, no access times
constexpr uint32_t kEntryTableOffset = 64;
constexpr uint32_t kEntrySize = 16;
constexpr uint32_t kLoopDevices = 8;

// The running CRC-32 (IEEE 802.3): start with 0, feed each chunk with the last result.
uint32_t crc32_ieee(const uint8_t* bytes, uint32_t length, uint32_t crc = 0) {
    static uint32_t table[256];
    static const bool ready = [] {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        return true;
    }();
    (void)ready;
    crc = ~crc;
    for (uint32_t i = 0; i < length; ++i) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Removes the held firmware data when the body run is over, however it ends.
struct HeldFileRemover {
    ~HeldFileRemover() { posix::unlink(kHeldFirmwarePath); }
};

// Removes the arriving body image when the stream is refused or stopped, however that ends
// (once staged it has become the body image, and nothing is left to remove).
struct ArrivingImageRemover {
    ~ArrivingImageRemover() { posix::unlink(kArrivingBodyImagePath); }
};


}  // namespace

// ---- the firmware header ---------------------------------------------------------------------------

BaseBodyLoaderModule::FirmwareHeader::FirmwareHeader(bool updater_kind) : updater_kind_(updater_kind) {
    std::memset(data_, 0, sizeof data_);
}

void BaseBodyLoaderModule::FirmwareHeader::SetHeader(const uint8_t* bytes, uint32_t size) {
    if (bytes == nullptr || size != kFirmwareHeaderSize) UPD_THROW(UpdaterAPI::ERROR_INTERNAL, kLoaderUnit);
    ScopedLock lock(mutex_);
    std::memcpy(data_, bytes, kFirmwareHeaderSize);
    set_ = true;
}

bool BaseBodyLoaderModule::FirmwareHeader::Check() {
    ScopedLock lock(mutex_);
    return std::memcmp(data_, "UDTRFIRM", 8) == 0 && std::memcmp(data_ + 12, "0100", 4) == 0 &&
           crc32_ieee(data_ + 12, kFirmwareHeaderSize - 12) == ByteOrder_ReadLE32(data_ + 8);
}

void BaseBodyLoaderModule::FirmwareHeader::GetFirmwareInformation(Information* info) {
    if (info == nullptr) UPD_THROW(UpdaterAPI::ERROR_INTERNAL, kLoaderUnit);
    ScopedLock lock(mutex_);
    if (!set_ || (data_[16] == 'P' && data_[20] != 'N')) {
        info->valid = false;
        return;
    }
    auto version = [](uint8_t b) { return b == 0xFF ? 0xFFFFFFFFu : uint32_t{b}; };
    info->major = version(data_[33]);
    info->minor = version(data_[32]);
    info->model = ByteOrder_ReadLE32(data_ + 36);
    info->region = ByteOrder_ReadLE32(data_ + 40);
    info->valid = info->major != 0xFFFFFFFFu && info->minor != 0xFFFFFFFFu && info->model != 0xFFFFFFFFu &&
                  info->region != 0xFFFFFFFFu;
}

bool BaseBodyLoaderModule::FirmwareHeader::GetFileSystemInformation(uint32_t* offset, uint32_t* size) {
    if (offset == nullptr || size == nullptr) UPD_THROW(UpdaterAPI::ERROR_INTERNAL, kLoaderUnit);
    ScopedLock lock(mutex_);
    uint32_t count = ByteOrder_ReadLE32(data_ + 56);
    uint8_t kind = updater_kind_ ? 'U' : 'P';
    for (uint32_t i = 0; i < count && kEntryTableOffset + kEntrySize * (i + 1) <= kFirmwareHeaderSize; ++i) {
        const uint8_t* entry = data_ + kEntryTableOffset + kEntrySize * i;
        if (entry[0] != kind) continue;
        *offset = ByteOrder_ReadLE32(entry + 4);
        *size = ByteOrder_ReadLE32(entry + 8);
        return true;
    }
    return false;
}

uint32_t BaseBodyLoaderModule::FirmwareHeader::GetFirmwareOffset() {
    ScopedLock lock(mutex_);
    return ByteOrder_ReadLE32(data_ + 48);
}

uint8_t BaseBodyLoaderModule::FirmwareHeader::GetModeType() {
    ScopedLock lock(mutex_);
    return data_[16];
}

uint8_t BaseBodyLoaderModule::FirmwareHeader::GetLUWFlag() {
    ScopedLock lock(mutex_);
    return data_[20];
}

void BaseBodyLoaderModule::FirmwareHeader::Reset() {
    ScopedLock lock(mutex_);
    set_ = false;
    std::memset(data_, 0, sizeof data_);
}

// ---- the module -------------------------------------------------------------------------------------------

BaseBodyLoaderModule::BaseBodyLoaderModule(UPDATER_ACTION_MODE action_mode, bool updater_mode)
    : action_mode_(action_mode), updater_mode_(updater_mode), header_(updater_mode) {}

void BaseBodyLoaderModule::GetInformation(Information* info) { header_.GetFirmwareInformation(info); }

void BaseBodyLoaderModule::stopModule() {
    body_mutex_.lock();
    if (body_ != nullptr) body_->Stop();
    if (held_ != nullptr) held_->Stop();
    body_mutex_.unlock();
}

int32_t BaseBodyLoaderModule::getActionMode() {
    if (action_mode_ == 1) return header_.GetLUWFlag() == 'L' ? 2 : 1;
    return action_mode_;
}

void BaseBodyLoaderModule::releaseBodyWithoutException(ReleaseBodyFunction release) {
    body_mutex_.lock();
    held_ = nullptr;
    if (body_ != nullptr && release != nullptr) {
        try {
            release(body_);
        } catch (...) {
        }
    }
    body_ = nullptr;
    body_mutex_.unlock();
}

void BaseBodyLoaderModule::execute() {
    const uint8_t* bytes = nullptr;
    uint32_t got = ring()->Peek(&bytes, kFirmwareHeaderSize);
    if (got < kFirmwareHeaderSize) {
        if (!running()) return;
        UPD_LOG_ERROR_D(UpdaterAPI::ERROR_FIRMWARE, kLoaderUnit, got);
        throw ApiException(UpdaterAPI::ERROR_FIRMWARE, 0);
    }
    header_.SetHeader(bytes, kFirmwareHeaderSize);
    uint32_t skipped = ring()->Skip(kFirmwareHeaderSize);
    if (!running()) return;
    if (skipped != kFirmwareHeaderSize) UPD_THROW(UpdaterAPI::ERROR_INTERNAL, kLoaderUnit);
    if (!checkFirmware()) UPD_THROW(UpdaterAPI::ERROR_HEADER, kLoaderUnit);
    Information info;
    header_.GetFirmwareInformation(&info);
    bool stop = false;
    report(LOCAL_FIRMWARE_INFORMATION, &info, &stop);
    if (stop) return;
    if (bodyExecute()) report(LOCAL_WRITE_COMPLETE, nullptr, nullptr);
}

void BaseBodyLoaderModule::createBodyImage() {
    DirectoryHandler::Create(StringHandler(kUpdaterDir));
    FileHandler file;
    if (!file.Open(kArrivingBodyImagePath, O_WRONLY | O_CREAT | O_TRUNC, 0644))
        UPD_THROW(UpdaterAPI::ERROR_FILE, kLoaderUnit);
    uint32_t offset = 0, size = 0;
    if (!header_.GetFileSystemInformation(&offset, &size)) UPD_THROW(UpdaterAPI::ERROR_FIRMWARE, kLoaderUnit);
    if (offset < kFirmwareHeaderSize) {
        UPD_LOG_ERROR_D(UpdaterAPI::ERROR_FIRMWARE, kLoaderUnit, offset);
        throw ApiException(UpdaterAPI::ERROR_FIRMWARE, 0);
    }
    // A firmware offset inside the body image would hand the body bytes of the image: refused.
    uint64_t image_end = uint64_t{offset} + size;
    uint32_t firmware_offset = header_.GetFirmwareOffset();
    if (size == 0 || firmware_offset < image_end) {
        UPD_LOG_ERROR_D(UpdaterAPI::ERROR_FIRMWARE, kLoaderUnit, firmware_offset);
        throw ApiException(UpdaterAPI::ERROR_FIRMWARE, 0);
    }
    auto remove_image = [&file]() {
        bool closed = file.Close();
        bool removed = posix::unlink(kArrivingBodyImagePath) == 0;
        return closed && removed;
    };
    uint32_t before = offset - kFirmwareHeaderSize;
    if (ring()->Skip(before) != before) {
        if (!running()) {
            remove_image();
            return;
        }
        remove_image();
        UPD_THROW(UpdaterAPI::ERROR_FILE, kLoaderUnit);
    }
    uint32_t remaining = size;
    while (remaining > 0) {
        const uint8_t* bytes = nullptr;
        uint32_t got = ring()->Peek(&bytes, remaining);
        if (got == 0) {
            if (running()) {
                remove_image();
                UPD_THROW(UpdaterAPI::ERROR_FILE, kLoaderUnit);
            }
            if (!remove_image()) UPD_THROW(UpdaterAPI::ERROR_FILE, kLoaderUnit);
            return;
        }
        uint32_t written = 0;
        if (!file.WriteAll(bytes, got, &written)) {
            remove_image();
            UPD_THROW(UpdaterAPI::ERROR_FILE, kLoaderUnit);
        }
        if (ring()->Skip(got) != got) UPD_THROW(UpdaterAPI::ERROR_INTERNAL, kLoaderUnit);
        remaining -= got;
    }
    if (!file.Close()) UPD_THROW(UpdaterAPI::ERROR_FILE, kLoaderUnit);
    uint64_t after = firmware_offset - image_end;
    if (ring()->Skip(static_cast<uint32_t>(after)) != after && running()) {
        UPD_THROW(UpdaterAPI::ERROR_FIRMWARE, kLoaderUnit);  // the stream ended before the firmware data
    }
}

bool BaseBodyLoaderModule::holdFirmware() {
    FileHandler file;
    if (!file.Open(kHeldFirmwarePath, O_WRONLY | O_CREAT | O_TRUNC, 0600)) UPD_THROW(UpdaterAPI::ERROR_FILE, kLoaderUnit);
    auto drop = [&file]() {
        file.Close();
        posix::unlink(kHeldFirmwarePath);
    };
    // The ring ends only after the descrambler passed the last record (every sum, the end
    // flag): a cut or damaged stream never gets past this loop, and the chain's stop ends it.
    uint32_t crc = 0;
    uint64_t held = 0;
    for (;;) {
        const uint8_t* bytes = nullptr;
        uint32_t got = ring()->Peek(&bytes, kHoldChunk);
        if (!running()) {
            drop();
            return false;
        }
        if (got == 0) {
            if (ring()->IsEnd()) break;
            drop();
            UPD_THROW(UpdaterAPI::ERROR_INTERNAL, kLoaderUnit);
        }
        uint32_t written = 0;
        if (!file.WriteAll(bytes, got, &written)) {  // a RAM disk too small for the image, too
            drop();
            UPD_THROW(UpdaterAPI::ERROR_FILE, kLoaderUnit);
        }
        crc = crc32_ieee(bytes, got, crc);
        held += got;
        if (ring()->Skip(got) != got) {
            drop();
            UPD_THROW(UpdaterAPI::ERROR_INTERNAL, kLoaderUnit);
        }
    }
    if (!file.Close()) {
        drop();
        UPD_THROW(UpdaterAPI::ERROR_FILE, kLoaderUnit);
    }
    // The copy the body will read is the one that was received.
    HeldFirmware back;
    if (!back.Open(kHeldFirmwarePath)) {
        posix::unlink(kHeldFirmwarePath);
        UPD_THROW(UpdaterAPI::ERROR_FILE, kLoaderUnit);
    }
    uint32_t again = 0;
    uint64_t read_back = 0;
    const uint8_t* chunk = nullptr;
    for (uint32_t n; (n = back.Peek(&chunk, kHoldChunk)) > 0; back.Skip(n)) {
        again = crc32_ieee(chunk, n, again);
        read_back += n;
        if (!running()) {
            back.Close();
            posix::unlink(kHeldFirmwarePath);
            return false;
        }
    }
    back.Close();
    if (read_back != held || again != crc) {
        posix::unlink(kHeldFirmwarePath);
        UpdaterLogPrint(1, ",%d,%s:%d,\"%d:%d\"\n", static_cast<int>(UpdaterAPI::ERROR_FIRMWARE), kLoaderUnit, __LINE__,
                        static_cast<int>(again), static_cast<int>(crc));
        throw ApiException(UpdaterAPI::ERROR_FIRMWARE, 0);
    }
    return true;
}

bool BaseBodyLoaderModule::checkChassis() {
    FileHandler image;
    if (!image.Open(kImageChassisPath, O_RDONLY)) return true;
    FileHandler device;
    if (!device.Open(kDeviceChassisPath, O_RDONLY)) UPD_THROW(UpdaterAPI::ERROR_FILE, kLoaderUnit);
    uint8_t a[16] = {}, b[16] = {};
    uint32_t na = 0, nb = 0;
    if (!image.ReadAll(a, sizeof a, &na) || !device.ReadAll(b, sizeof b, &nb)) UPD_THROW(UpdaterAPI::ERROR_FILE, kLoaderUnit);
    return na == nb && std::memcmp(a, b, na) == 0;
}

bool BaseBodyLoaderModule::bodyExecute() {
    ArrivingImageRemover remove_arriving;
    createBodyImage();
    if (!running()) return false;
    // Nothing reaches the firmware body, which writes the flash, before the whole stream has
    // arrived and passed its checks; nor is its image staged before.
    HeldFileRemover remove_held;
    if (!holdFirmware()) return false;
    if (posix::rename(kArrivingBodyImagePath, kBodyImagePath) != 0) UPD_THROW(UpdaterAPI::ERROR_FILE, kLoaderUnit);
    HeldFirmware held;
    if (!held.Open(kHeldFirmwarePath)) UPD_THROW(UpdaterAPI::ERROR_FILE, kLoaderUnit);
    LoopMountPoint mount;
    mount.Initialize(kBodyFsDir);
    if (!mount.Mount(kBodyImagePath, kBodyMountFlags)) throw ApiException(UpdaterAPI::ERROR_LOOP_MOUNT, 0);
    if (!checkChassis()) UPD_THROW(UpdaterAPI::ERROR_FIRMWARE, kLoaderUnit);
    DllHandler library;
    if (!library.Open(kBodyLibraryPath, 0x202)) UPD_THROW(UpdaterAPI::ERROR_FIRMWARE, kLoaderUnit);
    auto get_body = reinterpret_cast<GetBodyFunction>(library.GetSymbol("GetBody"));
    auto release_body = reinterpret_cast<ReleaseBodyFunction>(library.GetSymbol("ReleaseBody"));
    if (get_body == nullptr || release_body == nullptr) UPD_THROW(UpdaterAPI::ERROR_FIRMWARE, kLoaderUnit);
    bool result = false;
    try {
        Information info;
        header_.GetFirmwareInformation(&info);
        body_mutex_.lock();
        try {
            body_ = get_body(updater_mode_, getActionMode(), &info);
        } catch (...) {
            body_mutex_.unlock();
            throw;
        }
        UpdaterBody* body = body_;
        held_ = &held;
        body_mutex_.unlock();
        if (body == nullptr) UPD_THROW(UpdaterAPI::ERROR_FIRMWARE, kLoaderUnit);
        if (running()) result = body->Run(&held, callback());
    } catch (ApiException&) {
        releaseBodyWithoutException(release_body);
        library.Close();
        mount.Umount();
        throw;
    } catch (...) {
        releaseBodyWithoutException(release_body);
        library.Close();
        mount.Umount();
        UPD_THROW(UpdaterAPI::ERROR_UNEXPECTED, kLoaderUnit);
    }
    try {
        body_mutex_.lock();
        UpdaterBody* body = body_;
        body_ = nullptr;
        held_ = nullptr;
        body_mutex_.unlock();
        release_body(body);
    } catch (...) {
        library.Close();
        mount.Umount();
        throw;
    }
    library.Close();
    if (!mount.Umount()) throw ApiException(UpdaterAPI::ERROR_LOOP_UMOUNT, 0);
    return result;
}

bool BodyLoaderModule::checkFirmware() {
    if (action_mode_ == ACTION_MODE_UPDATER && header().GetModeType() != 0x55) return false;
    return header().Check();
}

// ---- the held firmware data as the body's ring -----------------------------------------------------------

HeldFirmware::~HeldFirmware() {
    Close();
    delete[] window_;
}

bool HeldFirmware::Open(const char* path) {
    Close();
    fd_ = posix::open(path, O_RDONLY);
    if (fd_ < 0) return false;
    if (window_ == nullptr) window_ = new uint8_t[kWindowSize];
    start_ = filled_ = 0;
    file_end_ = false;
    stopped_.store(false);
    return true;
}

void HeldFirmware::Close() {
    if (fd_ >= 0) posix::close(fd_);
    fd_ = -1;
}

void HeldFirmware::Stop() { stopped_.store(true); }

bool HeldFirmware::IsEnd() { return fd_ >= 0 && file_end_ && filled_ == 0; }

uint32_t HeldFirmware::fill(uint32_t n) {
    if (n > kWindowSize) n = kWindowSize;
    if (filled_ == 0) start_ = 0;
    if (filled_ >= n || file_end_ || fd_ < 0) return filled_;
    if (start_ + n > kWindowSize) {  // room behind the unread bytes: move them to the front
        std::memmove(window_, window_ + start_, filled_);
        start_ = 0;
    }
    while (filled_ < n && !file_end_) {
        ssize_t got = posix::read(fd_, window_ + start_ + filled_, kWindowSize - start_ - filled_);
        if (got <= 0) {
            file_end_ = true;  // a read error ends the data as well: the body sees it short
            break;
        }
        filled_ += static_cast<uint32_t>(got);
    }
    return filled_;
}

uint32_t HeldFirmware::Peek(const uint8_t** out, uint32_t n) {
    if (out == nullptr || stopped_.load()) return 0;
    uint32_t available = fill(n);
    *out = window_ + start_;
    return available < n ? available : n;
}

uint32_t HeldFirmware::Read(void* destination, uint32_t n) {
    auto* to = static_cast<uint8_t*>(destination);
    uint32_t done = 0;
    while (done < n && !stopped_.load()) {
        uint32_t available = fill(n - done);
        if (available == 0) break;
        uint32_t take = available < n - done ? available : n - done;
        std::memcpy(to + done, window_ + start_, take);
        start_ += take;
        filled_ -= take;
        done += take;
    }
    return done;
}

uint32_t HeldFirmware::Skip(uint32_t n) {
    uint32_t done = 0;
    while (done < n && !stopped_.load()) {
        uint32_t available = fill(n - done);
        if (available == 0) break;
        uint32_t take = available < n - done ? available : n - done;
        start_ += take;
        filled_ -= take;
        done += take;
    }
    return done;
}

// ---- the loop mount ------------------------------------------------------------------------------------------

LoopMountPoint::~LoopMountPoint() {
    if (mounted_) Umount();
}

void LoopMountPoint::Initialize(const char* directory) {
    directory_.SetString(directory);
    DirectoryHandler::Create(directory_);
}

bool LoopMountPoint::Mount(const char* image, unsigned long flags) {
    if (!setupLoop(image)) return false;
    if (updsup::mount(loop_.GetCharString(), directory_.GetCharString(), "cramfs", flags) != 0) {
        UPD_LOG_ERROR_D(UpdaterAPI::ERROR_LOOP_MOUNT, kLoopUnit, errno);
        int fd = posix::open(loop_.GetCharString(), O_RDONLY);
        if (fd >= 0) {
            posix::ioctl(fd, LOOP_CLR_FD, nullptr);
            posix::close(fd);
        }
        return false;
    }
    mounted_ = true;
    return true;
}

bool LoopMountPoint::Umount() {
    if (updsup::umount(directory_.GetCharString()) != 0) {
        UPD_LOG_ERROR_D(UpdaterAPI::ERROR_LOOP_UMOUNT, kLoopUnit, errno);
        return false;
    }
    int fd = posix::open(loop_.GetCharString(), O_RDONLY);
    if (fd < 0) {
        UPD_LOG_ERROR_D(UpdaterAPI::ERROR_LOOP_UMOUNT, kLoopUnit, errno);
        return false;
    }
    bool ok = posix::ioctl(fd, LOOP_CLR_FD, nullptr) == 0;
    if (!ok) UPD_LOG_ERROR_D(UpdaterAPI::ERROR_LOOP_UMOUNT, kLoopUnit, errno);
    posix::close(fd);
    if (!ok) return false;
    mounted_ = false;
    return true;
}

bool LoopMountPoint::setupLoop(const char* image) {
    if (image == nullptr || !searchFreeLoop()) return false;
    int loop = posix::open(loop_.GetCharString(), O_RDONLY);
    if (loop < 0) {
        UPD_LOG_ERROR_S(UpdaterAPI::ERROR_LOOP_MOUNT, kLoopUnit, loop_.GetCharString());
        return false;
    }
    int file = posix::open(image, O_RDWR);
    if (file < 0) {
        UPD_LOG_ERROR_S(UpdaterAPI::ERROR_LOOP_MOUNT, kLoopUnit, image);
        posix::close(loop);
        return false;
    }
    if (posix::ioctl(loop, LOOP_SET_FD, reinterpret_cast<void*>(static_cast<intptr_t>(file))) != 0) {
        UPD_LOG_ERROR_D(UpdaterAPI::ERROR_LOOP_MOUNT, kLoopUnit, errno);
        posix::close(file);
        posix::close(loop);
        return false;
    }
    posix::close(file);
    loop_info64 status{};
    std::strncpy(reinterpret_cast<char*>(status.lo_file_name), image, LO_NAME_SIZE - 1);
    if (posix::ioctl(loop, LOOP_SET_STATUS64, &status) != 0) {
        UPD_LOG_ERROR_D(UpdaterAPI::ERROR_LOOP_MOUNT, kLoopUnit, errno);
        posix::ioctl(loop, LOOP_CLR_FD, nullptr);
        posix::close(loop);
        return false;
    }
    if (posix::close(loop) != 0) {
        UPD_LOG_ERROR_D(UpdaterAPI::ERROR_LOOP_MOUNT, kLoopUnit, errno);
        int again = posix::open(loop_.GetCharString(), O_RDONLY);
        if (again >= 0) {
            posix::ioctl(again, LOOP_CLR_FD, nullptr);
            posix::close(again);
        }
        return false;
    }
    return true;
}

bool LoopMountPoint::searchFreeLoop() {
    char path[] = "/dev/loop0";
    for (uint32_t n = 0; n < kLoopDevices; ++n) {
        path[sizeof path - 2] = static_cast<char>('0' + n);
        struct stat st {};
        if (posix::stat(path, &st) != 0 || !S_ISBLK(st.st_mode)) continue;
        int fd = posix::open(path, O_RDONLY);
        if (fd < 0) continue;
        loop_info64 status{};
        bool free = posix::ioctl(fd, LOOP_GET_STATUS64, &status) != 0 && errno == ENXIO;
        posix::close(fd);
        if (free) {
            loop_.SetString(path);
            return true;
        }
    }
    UPD_LOG_ERROR(UpdaterAPI::ERROR_LOOP_MOUNT, kLoopUnit);
    return false;
}

}  // namespace Updater
