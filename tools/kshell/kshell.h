// kshell: one simulated machine driven a line at a time. Each verb is a row of a table;
// a subsystem adds its verbs as a table of its own (kshell_usb.cpp for USB mass storage)
// listed in kVerbTables (kshell.cpp).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kshell {

// A verb's outcome: 0 done (whatever result it printed), 1 refused (the run ends with
// status 1), 2 a usage error of the line.
enum Outcome { kDone = 0, kRefused = 1, kUsage = 2 };

struct Shell;

struct Verb {
    const char* name;
    const char* usage;  // arguments, for --help
    Outcome (*run)(Shell& shell, const std::vector<std::string>& args);  // args[0] is the verb
};

struct VerbTable {
    const Verb* verbs;
    size_t count;
};

// State that outlives a line: open handles by name, and what subsystems keep (their own
// objects, made on first use).
struct Shell {
    std::map<std::string, int> handles;
    struct Extension {
        virtual ~Extension() = default;
    };
    std::map<std::string, std::unique_ptr<Extension>> extensions;
    template <typename T>
    T& extension(const std::string& key) {
        auto& slot = extensions[key];
        if (!slot) slot = std::make_unique<T>();
        return static_cast<T&>(*slot);
    }
};

// Helpers for verbs.
bool parse_number(const std::string& text, uint64_t* out);  // decimal or 0x hex
bool parse_hex(const std::string& text, std::vector<uint8_t>* out);
std::string hex(const uint8_t* data, size_t length);
// Bytes as "00 1f ..." (what sg_inq --inhex and sg_decode_sense read).
std::string spaced_hex(const uint8_t* data, size_t length);
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));

extern const VerbTable kCoreVerbs;
extern const VerbTable kUsbVerbs;
extern const VerbTable kHdmiVerbs;
extern const VerbTable kEmVerbs;

}  // namespace kshell
