/*
 * Builds a simulated camera around a card image for a command-line tool, and takes it down again
 * at the end. The machine gets a temporary root folder into which the images are linked, then the
 * devices are installed, the card is inserted and the file system is started; start goes one step
 * further and mounts a DFS volume on the card. The folder's path is shared state, so that both an
 * exit handler and finish can delete the folder. Failures in these steps print a message under the
 * tool's name and come back as false or nullptr.
 */
#include "tools/cardhost/card_host.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "drivers/corehub2/corehub2.h"
#include "fs/fsys/fsys.h"
#include "mpr/dfs/dfs_debug.h"
#include "platform/bkup/bkup.h"
#include "platform/klib/host.h"
#include "platform/posix/posix.h"
#include "platform/sys/process_end.h"
#include "platform/sys/sys.h"
#include "sim/boot/all_devices.h"
#include "sim/cardslot/cardslot.h"
#include "sim/flashparts/flashparts.h"
#include "sim/onenand/onenand.h"

namespace cardhost {

namespace {

std::string s_root;

// Does nothing until machine has made a folder. The error_code overload keeps a failed removal
// from throwing during exit.
void remove_root() {
    if (!s_root.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(s_root, ec);
    }
}

}  // namespace

bool flash_driver() {
    // The boot loader's tables before each load, as the camera's start leaves them: the driver
    // reads them instead of every block's marks, and scans a chip its scan would change.
    sim::onenand::write_boot_data();
    if (klib::insmod(KLIB_MODULE(corehub2_drv), "debug_flag=0") != 0) return false;
    // False means the first load stands. True means the driver is unloaded and loaded a second
    // time, with the boot data written afresh in between.
    if (!sim::flashparts::write_table_if_missing()) return true;
    if (klib::rmmod("corehub2_drv") != 0) return false;
    sim::onenand::write_boot_data();
    return klib::insmod(KLIB_MODULE(corehub2_drv), "debug_flag=0") == 0;
}

bool machine(const char* tool, const std::string& image, const std::function<void()>& inserted) {
    return machine(tool, image, std::string(), inserted);
}

bool machine(const char* tool, const std::string& image, const std::string& flashImage,
             const std::function<void()>& inserted) {
    const char* tmp = std::getenv("TMPDIR");
    // An unset and an empty TMPDIR both fall back to /tmp, so a tool named "ls" gives
    // "/tmp/ls-XXXXXX".
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + tool + "-XXXXXX";
    // mkdtemp overwrites the X characters in place, so it needs a writable, NUL-terminated buffer.
    std::vector<char> folder(pattern.begin(), pattern.end());
    folder.push_back('\0');
    if (mkdtemp(folder.data()) == nullptr) {
        std::fprintf(stderr, "%s: cannot make a temporary folder: %s\n", tool, std::strerror(errno));
        return false;
    }
    s_root = folder.data();
    // Registered after s_root was constructed, so at a normal exit it runs before that string is
    // destroyed. It also covers the failure returns below.
    std::atexit(remove_root);
    const char* time = std::getenv("CAMERA_TIME");
    sys::set_time_mode(time != nullptr && std::strcmp(time, "virtual") == 0 ? sys::TimeMode::Virtual
                                                                          : sys::TimeMode::Real);
    sys::set_root(s_root);
    std::error_code ec;
    if (!flashImage.empty()) {
        // The chip's image, which the flash model opens below the root's media folder.
        std::filesystem::create_directories(s_root + "/media", ec);
        std::filesystem::create_symlink(flashImage, s_root + "/media/onenand.img", ec);
    }
    if (!sim::machine_install_all()) {
        std::fprintf(stderr, "%s: the simulated machine cannot be set up\n", tool);
        return false;
    }
    static sys::AttachThread* s_attached = new sys::AttachThread;  // for the rest of the run
    static_cast<void>(s_attached);
    std::filesystem::create_directories(s_root + "/media", ec);
    // A symbolic link keeps its target as given, and a relative one resolves from the media
    // folder, so image should be an absolute path.
    std::filesystem::create_symlink(image, s_root + "/media/card.img", ec);
    bkup_host_skip_sync();  // the store lives in the tool's temporary folder
    Bkup_init();
    Bkup_start();
    std::string refused = sim::cardslot_insert(sim::CardKind::Vx, "card.img");
    if (!refused.empty()) {
        std::fprintf(stderr, "%s: %s: %s\n", tool, image.c_str(), refused.c_str());
        return false;
    }
    // An empty function is skipped, since calling one would throw. The hook runs with the card
    // inserted but before the mount request and Fsys_Init.
    if (inserted) inserted();
    int fd = posix::open("/dev/vx-char", O_RDWR);
    UInt8 record[72] = {};
    posix::ioctl(fd, sim::kVxMount, record);
    posix::close(fd);
    if (Fsys_Init() != 0) {
        std::fprintf(stderr, "%s: the file system does not start\n", tool);
        return false;
    }
    static char noFsysInit[] = "";
    dfs_If::InitPackage(noFsysInit);
    dfs_Debug::m_bError = false;
    return true;
}

dfs_If* start(const char* tool, const std::string& image, const std::function<void()>& inserted) {
    if (!machine(tool, image, inserted)) return nullptr;
    auto* dfs = new dfs_If("/dev/vx", dfs::kVX, 60000);
    // Zero is success; another code is printed in hex.
    if (UInt32 rc = dfs->Mount(dfs_If::kAnyBackEnd, nullptr); rc != 0) {
        std::fprintf(stderr, "%s: %s: the card does not mount (DFS 0x%08X)\n", tool, image.c_str(), rc);
        return nullptr;
    }
    return dfs;
}

void finish(int status) {
    // Output is flushed and the folder removed explicitly, so neither depends on exit handlers
    // running.
    std::fflush(stdout);
    std::fflush(stderr);
    remove_root();
    // Without static destructors, but with what must go with the machine (its System V queues).
    sys::end_process(status);
}

}  // namespace cardhost
