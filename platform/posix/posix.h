// The product's view of files, device nodes and /proc.
//
// Product paths are resolved in the sandbox: a path registered in the device switch
// ("/dev/ipcm") opens that device's file operations, a "/proc/..." path opens an entry of
// the /proc registry, every other path is $CAMERA_ROOT/<path> on the host. Each open
// device file holds a real eventfd, so its descriptor number is unique among the host's
// and poll() works over a mix of device and host descriptors.
#pragma once

#include <poll.h>
#include <sys/stat.h>
#include <dirent.h>
#include <sys/statvfs.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <mutex>
#include <vector>

namespace posix {

struct PollWaiter;

// One open device file. Methods run in the caller's thread without the kernel lock;
// results follow the system calls: a count or 0, or -errno.
class File {
public:
    virtual ~File();
    virtual ssize_t read(void* buffer, size_t length);
    virtual ssize_t write(const void* buffer, size_t length);
    virtual int ioctl(unsigned long request, void* argument);
    virtual off_t lseek(off_t offset, int whence);
    // The poll events that are ready now (POLLIN, POLLOUT, ...).
    virtual short poll_events();
    // Maps `length` bytes at device offset `offset`; returns the address or null (-errno
    // in *error).
    virtual void* mmap(size_t length, int prot, int flags, off_t offset, int* error);
    virtual int munmap(void* address, size_t length);
    virtual int release();

    // A device calls this after its readiness may have changed: wakes pollers and keeps
    // the eventfd in step for polls that mix in host descriptors.
    void changed();

    int fd() const { return fd_; }
    int flags() const { return flags_; }

private:
    friend int open(const char*, int, mode_t);
    friend int close(int);
    friend int poll(struct pollfd*, nfds_t, int);
    int fd_ = -1;
    int flags_ = 0;
    std::vector<PollWaiter*> pollers_;  // the polls waiting on this file (kernel lock)
    // Whether the eventfd's count is set, as changed() last left it; with fd_, under
    // eventfd_mutex_ (never a switch point: it only guards the two host calls).
    bool readable_ = false;
    std::mutex eventfd_mutex_;
};

// A node of the device switch or the /proc registry.
class Device {
public:
    virtual ~Device();
    // Creates the open file; returns 0 or -errno.
    virtual int open(int flags, std::unique_ptr<File>* out) = 0;
    // For a device registered under a prefix: the path that was opened.
    virtual int open_path(const std::string& path, int flags, std::unique_ptr<File>* out);
    // The file type stat reports for the node (a character device unless it says otherwise).
    virtual mode_t node_type() const { return S_IFCHR; }
};

// Registers a node ("/dev/ipcm", "/proc/sched_clock"). A later registration of the same
// path replaces the earlier; the device must outlive its registration.
void register_node(const std::string& path, Device* device);
void unregister_node(const std::string& path);
// Registers a device for every path that starts with `prefix` ("/dev/blog_"); exact nodes
// win over prefixes.
void register_prefix(const std::string& prefix, Device* device);
bool has_node(const std::string& path);

// Wakes every poller of device files (after a change that `File::changed` cannot name).
void wake_pollers();

int open(const char* path, int flags, mode_t mode = 0644);
int close(int fd);
ssize_t read(int fd, void* buffer, size_t length);
ssize_t write(int fd, const void* buffer, size_t length);
int ioctl(int fd, unsigned long request, void* argument);
off_t lseek(int fd, off_t offset, int whence);
int poll(struct pollfd* fds, nfds_t count, int timeout_ms);
void* mmap(void* address, size_t length, int prot, int flags, int fd, off_t offset);
// A device file's mapping that holds host address space of its own: munmap of exactly
// that range gives it back.
void own_mapping(void* address, size_t length);
int munmap(void* address, size_t length);
int mkfifo(const char* path, mode_t mode);
int stat(const char* path, struct stat* out);
int unlink(const char* path);
int mkdir(const char* path, mode_t mode);
int rename(const char* from, const char* to);
// Host folders as volumes (the DFS library's standard file-system back end): the same
// sandbox resolution for the calls that take a path. The calls on a descriptor or an open
// directory stream (fstat, fsync, fcntl, readdir, closedir ...) are the C library's.
int lstat(const char* path, struct stat* out);
int rmdir(const char* path);
int chmod(const char* path, mode_t mode);
int access(const char* path, int mode);
// Times in seconds since the epoch; null sets both to now.
int utime(const char* path, const time_t* accessAndModify);
int statvfs(const char* path, struct statvfs* out);
DIR* opendir(const char* path);
// Runs a command line with the host's shell, in the sandbox folder; the status as
// system() gives it (-1 when no shell could be started). The calling thread does not hold
// virtual time while the command runs.
int system(const char* command);

// For a writer inside the simulated machine (the scenario's test commands): writes into a
// host FIFO. Until the bytes are taken (by posix::read on the FIFO, or all by posix::close
// of a descriptor that reads it, as the kernel drops what the last reader leaves), a
// thread blocked in posix::poll on the FIFO holds virtual time as if it were running. So
// a waiting scenario cannot let time run on past a command the camera is about to read,
// while a reader busy with something else still sees its own waits end.
// Returns what write(2) returns.
ssize_t write_fifo(int host_fd, const void* buffer, size_t length);

// Clocks and sleeps of the product, on the platform's real or virtual time.
int clock_gettime(clockid_t clock, timespec* out);
int clock_nanosleep(clockid_t clock, int flags, const timespec* request, timespec* remain);
int nanosleep(const timespec* request, timespec* remain);
int gettimeofday(struct timeval* out);
int settimeofday(const struct timeval* in);
time_t time(time_t* out);

// The device file behind a descriptor (null for host descriptors).
File* device_file(int fd);

}  // namespace posix
