// kshell SCRIPT: runs the lines of SCRIPT ("-": standard input) on one simulated machine
// below $CAMERA_ROOT, each printing its result. See --help. A line that sets the machine up
// and cannot (a module that does not load, a node that does not open) ends the run with
// status 1; a device's own error answer to ioctl, read, write or poll is printed, not a
// failure.
#include "tools/kshell/kshell.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>

#include "drivers/avlink/avlink.h"
#include "drivers/corehub/corehub.h"
#include "drivers/corehub/em.h"
#include "drivers/corehub/i2c_qiru.h"
#include "drivers/usbg/usb_extcmd.h"
#include "drivers/usbg/usbdisk_gadget.h"
#include "drivers/usbg/usbg_sen.h"
#include "drivers/usbg/usbg_still.h"
#include "platform/klib/host.h"
#include "platform/klib/tty.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/boot/all_devices.h"
#include "sim/pl320/pl320.h"
#include "tools/cli/tool_cli.h"

namespace kshell {

const VerbTable* const kVerbTables[] = {&kCoreVerbs, &kUsbVerbs, &kHdmiVerbs, &kEmVerbs};

bool parse_number(const std::string& text, uint64_t* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || end == nullptr || *end != '\0' || text[0] == '-') return false;
    *out = v;
    return true;
}

bool parse_hex(const std::string& text, std::vector<uint8_t>* out) {
    std::string digits;
    for (char c : text)
        if (c != ':' && c != '.') digits += c;
    if (digits.size() % 2 != 0) return false;
    out->clear();
    for (size_t i = 0; i < digits.size(); i += 2) {
        int hi = std::isxdigit(static_cast<unsigned char>(digits[i])) ? std::stoi(digits.substr(i, 1), nullptr, 16) : -1;
        int lo = std::isxdigit(static_cast<unsigned char>(digits[i + 1])) ? std::stoi(digits.substr(i + 1, 1), nullptr, 16) : -1;
        if (hi < 0 || lo < 0) return false;
        out->push_back(uint8_t(hi * 16 + lo));
    }
    return true;
}

std::string hex(const uint8_t* data, size_t length) {
    std::string s;
    char b[4];
    for (size_t i = 0; i < length; ++i) {
        std::snprintf(b, sizeof b, "%02x", data[i]);
        s += b;
    }
    return s;
}

std::string spaced_hex(const uint8_t* data, size_t length) {
    std::string s;
    char b[4];
    for (size_t i = 0; i < length; ++i) {
        std::snprintf(b, sizeof b, i == 0 ? "%02x" : " %02x", data[i]);
        s += b;
    }
    return s;
}

void say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
    std::fflush(stdout);
}

namespace {

// corehub_drv's inter-processor messaging drives the mailbox to the companion: here a
// mailbox whose messages come back as they were sent (there is no companion), attached once,
// before the module's first load, for the rest of the run.
void attach_echo_mailbox() {
    static sim::pl320::Pl320* mailbox = nullptr;
    if (mailbox != nullptr) return;
    mailbox = new sim::pl320::Pl320();
    mailbox->attach();
    mailbox->set_echo(true);
}

// Modules built into the tool, by name; the build's other modules load as their loadable
// twins (below), any other by its path.
struct BuiltIn {
    const char* name;
    klib::ModuleRef (*ref)();
    void (*prepare)() = nullptr;  // the hardware the module needs beside the machine's, or null
};

int load_extcmd() { return init_usb_extcmd(); }
void unload_extcmd() { exit_usb_extcmd(); }

const BuiltIn kBuiltIns[] = {
    // The whole of corehub_drv, from the sources its rows below come from too: its loadable
    // twin beside them would hold a second copy of the module's globals.
    {"corehub_drv", [] { return KLIB_MODULE(corehub_drv); }, attach_echo_mailbox},
    {"usbdisk_gadget", [] { return KLIB_MODULE(usbdisk_gadget); }},
    // The extension-command device (corehub_drv's row) on its own.
    {"usb_extcmd", [] { return klib::ModuleRef{"usb_extcmd", load_extcmd, unload_extcmd}; }},
    // The I2C controller driver (corehub_drv's row) on its own, under corehub_drv's name so
    // that its parameter "timeout" applies.
    {"i2c_qiru", [] { return klib::ModuleRef{"corehub_drv", i2c_qiru_init, i2c_qiru_exit}; }},
    {"avlink_drv", [] { return KLIB_MODULE(avlink_drv); }},
    // The still-image and vendor functions (corehub_drv's rows 11 and 12) on their own.
    {"usbg_stillimage", [] { return klib::ModuleRef{"usbg_stillimage", init_usbg_stillimage, exit_usbg_stillimage}; }},
    {"usbg_sen", [] { return klib::ModuleRef{"usbg_sen", init_usbg_sen, exit_usbg_sen}; }},
    // The exception monitor (corehub_drv's row 0) on its own, under corehub_drv's name so
    // that its parameters (segv_exit, ...) apply.
    {"exception", [] { return klib::ModuleRef{"corehub_drv", init_module_exception, cleanup_module_exception}; }},
};

// The build's other kernel modules, loaded by name as their loadable twins (from kshell's
// folder, else where the build left them), as camera_main loads them.
struct BuildModule {
    const char* name;
    const char* file;
    const char* built;
};

const BuildModule kBuildModules[] = {
    {"corehub2_drv", "corehub2_drv.so", COREHUB2_DRV_MODULE},
    {"cardslot_drv", "cardslot_drv.so", CARDSLOT_DRV_MODULE},
    {"sdhost_drv", "sdhost_drv.so", SDHOST_DRV_MODULE},
};

int handle(Shell& shell, const std::string& name) {
    auto it = shell.handles.find(name);
    return it == shell.handles.end() ? -1 : it->second;
}

Outcome v_insmod(Shell&, const std::vector<std::string>& a) {
    if (a.size() < 2) return kUsage;
    std::string params;
    for (size_t i = 2; i < a.size(); ++i) params += (i > 2 ? " " : "") + a[i];
    int rc = -ENOENT;
    bool found = false;
    for (const BuiltIn& b : kBuiltIns) {
        if (a[1] != b.name) continue;
        if (b.prepare != nullptr) b.prepare();
        rc = klib::insmod(b.ref(), params);
        found = true;
    }
    for (const BuildModule& m : kBuildModules) {
        if (found || a[1] != m.name) continue;
        rc = klib::insmod_file(sys::program_file(m.file, m.built), params);
        found = true;
    }
    // Else a loadable twin by its path.
    if (!found && a[1].find('/') != std::string::npos) {
        rc = klib::insmod_file(a[1], params);
        found = true;
    }
    say("insmod %s: %d", a[1].c_str(), rc);
    if (!found) {
        std::string known;
        for (const BuiltIn& b : kBuiltIns) known += std::string(" ") + b.name;
        for (const BuildModule& m : kBuildModules) known += std::string(" ") + m.name;
        std::fprintf(stderr, "kshell: %s: no such module (by name:%s; else a path to a .so)\n", a[1].c_str(),
                     known.c_str());
    }
    return rc == 0 ? kDone : kRefused;
}

Outcome v_rmmod(Shell&, const std::vector<std::string>& a) {
    if (a.size() != 2) return kUsage;
    const int rc = klib::rmmod(a[1]);
    say("rmmod %s: %d", a[1].c_str(), rc);
    return rc == 0 ? kDone : kRefused;
}

Outcome v_open(Shell& shell, const std::vector<std::string>& a) {
    if (a.size() != 3) return kUsage;
    int fd = posix::open(a[2].c_str(), O_RDWR);
    if (fd < 0) fd = posix::open(a[2].c_str(), O_RDONLY);
    if (fd < 0) {
        say("open %s: %d", a[1].c_str(), -errno);
        return kRefused;
    }
    if (int old = handle(shell, a[1]); old >= 0) posix::close(old);
    shell.handles[a[1]] = fd;
    say("open %s: 0", a[1].c_str());
    return kDone;
}

// tty H PATH: a tty node at PATH (made on first use), opened into H without blocking and
// switched to the vendor function's serial discipline (17).
Outcome v_tty(Shell& shell, const std::vector<std::string>& a) {
    if (a.size() != 3) return kUsage;
    static unsigned next_minor = 64;
    if (!posix::has_node(a[2])) {
        int made = klib::tty_create(a[2], next_minor++);
        if (made != 0) {
            say("tty %s: %d", a[1].c_str(), made);
            return kRefused;
        }
    }
    int fd = posix::open(a[2].c_str(), O_RDWR | O_NONBLOCK);
    if (fd < 0) {
        say("tty %s: %d", a[1].c_str(), -errno);
        return kRefused;
    }
    int disc = 17;
    if (posix::ioctl(fd, TIOCSETD, &disc) != 0) {
        int rc = -errno;
        posix::close(fd);
        say("tty %s: %d", a[1].c_str(), rc);
        return kRefused;
    }
    if (int old = handle(shell, a[1]); old >= 0) posix::close(old);
    shell.handles[a[1]] = fd;
    say("tty %s: 0", a[1].c_str());
    return kDone;
}

Outcome v_close(Shell& shell, const std::vector<std::string>& a) {
    if (a.size() != 2 || handle(shell, a[1]) < 0) return kUsage;
    say("close %s: %d", a[1].c_str(), posix::close(handle(shell, a[1])) == 0 ? 0 : -errno);
    shell.handles.erase(a[1]);
    return kDone;
}

Outcome v_ioctl(Shell& shell, const std::vector<std::string>& a) {
    uint64_t number = 0;
    if (a.size() != 4 || handle(shell, a[1]) < 0 || !parse_number(a[2], &number)) return kUsage;
    std::vector<uint8_t> buffer;
    void* argument = nullptr;
    bool by_pointer = a[3].size() > 1 && a[3][0] == '&';
    if (by_pointer) {
        if (!parse_hex(a[3].substr(1), &buffer)) return kUsage;
        buffer.resize(std::max<size_t>(buffer.size(), 4096));  // room for what the call writes
        argument = buffer.data();
    } else {
        uint64_t value = 0;
        if (!parse_number(a[3].rfind("0x", 0) == 0 ? a[3] : "0x" + a[3], &value)) return kUsage;
        argument = reinterpret_cast<void*>(uintptr_t(value));
    }
    size_t shown = by_pointer ? a[3].size() / 2 : 0;
    int rc = posix::ioctl(handle(shell, a[1]), number, argument);
    rc = rc < 0 ? -errno : rc;
    if (by_pointer)
        say("ioctl %s 0x%llx: %d %s", a[1].c_str(), static_cast<unsigned long long>(number), rc, hex(buffer.data(), shown).c_str());
    else
        say("ioctl %s 0x%llx: %d", a[1].c_str(), static_cast<unsigned long long>(number), rc);
    return kDone;
}

Outcome v_read(Shell& shell, const std::vector<std::string>& a) {
    uint64_t length = 0;
    if (a.size() != 3 || handle(shell, a[1]) < 0 || !parse_number(a[2], &length) || length > (1u << 20)) return kUsage;
    std::vector<uint8_t> buffer(length);
    ssize_t n = posix::read(handle(shell, a[1]), buffer.data(), buffer.size());
    if (n < 0)
        say("read %s: %d", a[1].c_str(), -errno);
    else
        say("read %s: %zd %s", a[1].c_str(), n, hex(buffer.data(), size_t(n)).c_str());
    return kDone;
}

Outcome v_write(Shell& shell, const std::vector<std::string>& a) {
    std::vector<uint8_t> data;
    if (a.size() != 3 || handle(shell, a[1]) < 0 || !parse_hex(a[2], &data)) return kUsage;
    ssize_t n = posix::write(handle(shell, a[1]), data.data(), data.size());
    say("write %s: %zd", a[1].c_str(), n < 0 ? ssize_t(-errno) : n);
    return kDone;
}

Outcome v_poll(Shell& shell, const std::vector<std::string>& a) {
    uint64_t ms = 0;
    if (a.size() < 2 || a.size() > 3 || handle(shell, a[1]) < 0 || (a.size() == 3 && !parse_number(a[2], &ms)))
        return kUsage;
    pollfd p{handle(shell, a[1]), POLLIN | POLLOUT | POLLPRI, 0};
    int rc = posix::poll(&p, 1, int(ms));
    say("poll %s: %d 0x%x", a[1].c_str(), rc < 0 ? -errno : rc, unsigned(p.revents));
    return kDone;
}

Outcome v_cat(Shell&, const std::vector<std::string>& a) {
    if (a.size() != 2) return kUsage;
    int fd = posix::open(a[1].c_str(), O_RDONLY);
    if (fd < 0) {
        say("cat %s: %d", a[1].c_str(), -errno);
        return kRefused;
    }
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = posix::read(fd, buf, sizeof buf)) > 0) text.append(buf, size_t(n));
    posix::close(fd);
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (!text.empty() && text.back() != '\n') std::printf("\n");
    std::fflush(stdout);
    return kDone;
}

Outcome v_wait(Shell&, const std::vector<std::string>& a) {
    uint64_t ms = 0;
    if (a.size() != 2 || !parse_number(a[1], &ms)) return kUsage;
    sys::sleep_ns(int64_t(ms) * 1000000);
    say("wait %llu", static_cast<unsigned long long>(ms));
    return kDone;
}

const Verb kCore[] = {
    {"insmod", "NAME|PATH.so [PARAM=VALUE ...]", v_insmod},
    {"rmmod", "NAME", v_rmmod},
    {"open", "H PATH", v_open},
    {"close", "H", v_close},
    {"tty", "H PATH   (a tty at PATH opened into H on the serial line's discipline 17)", v_tty},
    {"ioctl", "H NUMBER HEX|&HEX   (a value, or a buffer of those bytes)", v_ioctl},
    {"read", "H LENGTH", v_read},
    {"write", "H HEX", v_write},
    {"poll", "H [MS]", v_poll},
    {"cat", "PATH", v_cat},
    {"wait", "MS", v_wait},
};

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: kshell SCRIPT|-\n"
                 "Runs SCRIPT a line at a time on one simulated machine below $CAMERA_ROOT (CAMERA_TIME\n"
                 "as for camera_main); each line prints its result. '#' starts a comment. Verbs:\n");
    for (const VerbTable* t : kVerbTables)
        for (size_t i = 0; i < t->count; ++i) std::fprintf(out, "  %s %s\n", t->verbs[i].name, t->verbs[i].usage);
    std::fprintf(out,
                 "insmod takes the build's modules by name (corehub_drv, avlink_drv and the parts of corehub_drv\n"
                 "built in, corehub2_drv, cardslot_drv and sdhost_drv as their loadable twins), any other\n"
                 "loadable module by its path.\n"
                 "Exit status: 0 when every line ran (a device's error answer to ioctl, read, write or poll is\n"
                 "printed, not a failure), 1 when a line was refused (a module that does not load or unload, a\n"
                 "node that does not open, a drive, setup, dump, load, sink or fault refused; the run stops\n"
                 "there), 2 on a usage error (the failing line is named on standard error).\n");
}

const Verb* find_verb(const std::string& name) {
    for (const VerbTable* t : kVerbTables)
        for (size_t i = 0; i < t->count; ++i)
            if (name == t->verbs[i].name) return &t->verbs[i];
    return nullptr;
}

int run_script(std::istream& in) {
    Shell shell;
    std::string line;
    int line_number = 0;
    int status = 0;
    while (std::getline(in, line)) {
        ++line_number;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> args;
        for (std::string w; words >> w;) args.push_back(w);
        if (args.empty()) continue;
        const Verb* verb = find_verb(args[0]);
        Outcome outcome = verb != nullptr ? verb->run(shell, args) : kUsage;
        if (outcome == kUsage) {
            std::fprintf(stderr, "kshell: line %d: usage: %s %s\n", line_number, args[0].c_str(),
                         verb != nullptr ? verb->usage : "(unknown verb)");
            return 2;
        }
        if (outcome == kRefused) {
            std::fprintf(stderr, "kshell: line %d: %s refused\n", line_number, args[0].c_str());
            status = 1;
            break;
        }
    }
    for (auto& [name, fd] : shell.handles) posix::close(fd);
    shell.extensions.clear();
    return status;
}

}  // namespace

const VerbTable kCoreVerbs = {kCore, sizeof kCore / sizeof kCore[0]};

}  // namespace kshell

int main(int argc, char** argv) {
    if (tool::help_asked(argc, argv)) return tool::help(kshell::usage);
    if (argc != 2) return tool::usage_error(kshell::usage);
    std::istringstream file;
    std::istream* in = &std::cin;
    if (std::strcmp(argv[1], "-") != 0) {
        std::string text;
        if (tool::read_file("kshell", argv[1], &text) != tool::kDone) return tool::kRefused;
        file.str(text);
        in = &file;
    }
    sys::init_from_env();
    if (!sim::machine_install_all()) {
        std::fprintf(stderr, "kshell: the simulated machine cannot be set up below %s\n", sys::root().c_str());
        return 1;
    }
    // Attached until the process ends: let go, no tracked thread would be runnable and virtual
    // time would race ahead, the machine's timer threads waking tick after tick while the
    // output is flushed.
    sys::AttachThread attach;
    klib::set_console_loglevel(0);
    const int status = kshell::run_script(*in);
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(status);  // the machine's threads are still running: no static destructors
}
