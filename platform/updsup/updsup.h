// The updater's support library: the classes of the namespace Updater that libfwrenew
// imports (texts, files, directories, shared objects, mounts, the flag and information files
// of a mounted flash partition, external commands, the byte ring) and UpdaterLogPrint.
//
// Every path is a product path, resolved in the sandbox as posix:: resolves it. Mounting,
// running a program and the loop devices never reach the host: the simulated machine (sim/)
// registers what it offers through the functions of namespace updsup at the end of this file.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "platform/sys/sys.h"

namespace Updater {

class StringHandler {
public:
    StringHandler() = default;
    explicit StringHandler(const char* text) { SetString(text); }
    void SetString(const char* text) { text_ = text != nullptr ? text : ""; }
    // The three texts joined in order.
    void SetString(const char* a, const char* b, const char* c);
    const char* GetCharString() const { return text_.c_str(); }

private:
    std::string text_;
};

class DirectoryHandler {
public:
    // Creates the directory (and its parents) when it is missing; true when it exists after.
    static bool Create(const StringHandler& path);
};

class FileHandler {
public:
    FileHandler() = default;
    ~FileHandler() { Close(); }
    FileHandler(const FileHandler&) = delete;
    FileHandler& operator=(const FileHandler&) = delete;

    bool Open(const char* path, int flags, mode_t mode);
    bool Open(const char* path, int flags) { return Open(path, flags, 0644); }
    // True when all `count` bytes were written.
    bool WriteAll(const void* bytes, uint32_t count, uint32_t* written);
    // Reads up to `capacity` bytes (until the end of the file); the count in *read.
    bool ReadAll(void* buffer, uint32_t capacity, uint32_t* read);
    bool Close();

private:
    int fd_ = -1;
};

class DllHandler {
public:
    DllHandler() = default;
    ~DllHandler() { Close(); }
    DllHandler(const DllHandler&) = delete;
    DllHandler& operator=(const DllHandler&) = delete;

    bool Open(const char* path, int mode);
    void* GetSymbol(const char* name);
    bool Close();

private:
    void* handle_ = nullptr;
};

// A mount of a device on a directory, for the length of one operation.
class MountPoint {
public:
    MountPoint() = default;
    ~MountPoint();
    MountPoint(const MountPoint&) = delete;
    MountPoint& operator=(const MountPoint&) = delete;

    void Initialize(const char* directory);
    bool Mount(const char* device, unsigned long flags);
    bool Umount();

private:
    std::string directory_;
    bool mounted_ = false;
};

// A flag kept as a file inside a mounted partition.
class BaseFlagFile {
public:
    BaseFlagFile(const char* directory, const char* name);
    virtual ~BaseFlagFile() = default;
    bool Create();
    bool Delete();
    bool IsValid() const;  // the flag exists

private:
    std::string path_;
};
class CompleteFlagFile : public BaseFlagFile {
public:
    explicit CompleteFlagFile(const char* directory) : BaseFlagFile(directory, "updater/complete") {}
};
class ModeFlagFile : public BaseFlagFile {
public:
    explicit ModeFlagFile(const char* directory) : BaseFlagFile(directory, "updater/mode") {}
};
class Mode3FlagFile : public BaseFlagFile {
public:
    explicit Mode3FlagFile(const char* directory) : BaseFlagFile(directory, "updater/mode3") {}
};
class Mode5FlagFile : public BaseFlagFile {
public:
    explicit Mode5FlagFile(const char* directory) : BaseFlagFile(directory, "updater/mode5") {}
};
class Mode6FlagFile : public BaseFlagFile {
public:
    explicit Mode6FlagFile(const char* directory) : BaseFlagFile(directory, "updater/mode6") {}
};

// A 32-bit value kept as a text number ("0x0215") in a file of a mounted partition. A file
// that is missing or holds no number reads 0xFFFFFFFF.
class BaseFirmwareInformationFile {
public:
    BaseFirmwareInformationFile(const char* directory, const char* name);
    virtual ~BaseFirmwareInformationFile() = default;
    uint32_t GetValue() const;

private:
    std::string path_;
};
class VersionFile : public BaseFirmwareInformationFile {
public:
    explicit VersionFile(const char* directory) : BaseFirmwareInformationFile(directory, "version") {}
};
class ModelFile : public BaseFirmwareInformationFile {
public:
    explicit ModelFile(const char* directory) : BaseFirmwareInformationFile(directory, "model") {}
};
class RegionFile : public BaseFirmwareInformationFile {
public:
    explicit RegionFile(const char* directory) : BaseFirmwareInformationFile(directory, "region") {}
};

// Runs a program of the simulated machine (never one of the host's).
class ExternalCommand {
public:
    // argv ends with a null entry. True when the program could be run; its exit status in
    // *status when given.
    static bool Execute(const char* const* argv, const char* const* envp, int* status = nullptr);
};

// A byte ring over memory it does not own, between one writer and one reader thread. The
// operations are virtual so that a firmware body library calls them through the object.
class RingBuffer {
public:
    RingBuffer() = default;
    virtual ~RingBuffer() = default;
    RingBuffer(const RingBuffer&) = delete;
    RingBuffer& operator=(const RingBuffer&) = delete;

    virtual void Initialize(void* area, uint32_t size);
    // Empty, neither ended nor stopped.
    virtual void Reset();
    // Every waiting reader and writer returns at once, now and until the next Reset.
    virtual void Stop();
    // The last Write has been made and every byte read or skipped.
    virtual bool IsEnd();
    // Stores every byte, waiting for room; fewer only when stopped.
    virtual uint32_t Write(const void* data, uint32_t size, bool last);
    // Waits for n bytes (or the end, or a stop), copies and consumes them.
    virtual uint32_t Read(void* destination, uint32_t n);
    // Waits for n bytes (or as many as lie before the ring's wrap, or the end, or a stop);
    // a pointer to the contiguous unread bytes and their count (at most n), not consumed.
    virtual uint32_t Peek(const uint8_t** out, uint32_t n);
    // Consumes n bytes as they arrive; fewer only at the end or when stopped.
    virtual uint32_t Skip(uint32_t n);
    virtual uint32_t GetFreeSize();

private:
    uint8_t* area_ = nullptr;
    uint32_t size_ = 0;
    uint32_t read_ = 0;    // offset of the first unread byte
    uint32_t filled_ = 0;  // unread bytes
    bool last_ = false;
    bool stopped_ = false;
    sys::Mutex mutex_;
    sys::CondVar readable_;
    sys::CondVar writable_;
};

}  // namespace Updater

// One diagnostic record: ",%d,%s:%d,\"...\"\n" with the code, source unit and line. Level 1
// errors, 3 entry and exit traces, 5 per-packet traces. Records go to "/var/log/updater.log"
// in the sandbox, those up to the level set by updsup::set_log_level (default 3).
extern "C" void UpdaterLogPrint(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

namespace updsup {

void set_log_level(int level);
int log_level();
// The log file's product path.
constexpr const char* kLogPath = "/var/log/updater.log";

// ---- what the simulated machine offers --------------------------------------------------------

// A device that can be mounted: given the device path and the file-system type, the host
// folder whose files the mount shows (false: the mount fails with the error in *error).
// `release` is told when that mount ends.
class MountSource {
public:
    virtual ~MountSource();
    virtual bool attach(const std::string& device, const char* type, unsigned long flags, std::string* folder,
                        int* error) = 0;
    virtual void release(const std::string& device) = 0;
};
// Registers a source for every device path starting with `prefix` ("/dev/nflasha", "/dev/loop").
void register_mount_source(const std::string& prefix, MountSource* source);
void unregister_mount_source(const std::string& prefix);

// mount(2) and umount(2) over the sources: the directory shows the source's folder until the
// unmount. 0 or -1 with errno (ENODEV no source, EBUSY already mounted, ENOTDIR, EINVAL not
// mounted).
int mount(const char* device, const char* directory, const char* type, unsigned long flags);
int umount(const char* directory);
// Directories mounted now.
int mounted_count();

// A program of the simulated machine: returns its exit status.
using Program = int (*)(const char* const* argv);
// Registers a program by its path ("/root/uc_cascmd") or, for a command line the machine's
// shell runs, by its first word ("reboot"); null removes it.
void register_program(const std::string& path, Program program);
// Runs a command line as the machine's shell would (words split at spaces); -1 when no
// program of that name exists, else its exit status.
int run_shell(const char* command);

}  // namespace updsup
