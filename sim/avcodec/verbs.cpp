// The scenario verb "codec": faults of the simulated codec on demand, and factors raised
// as if the codec had sent them.
//
//   codec fault status REQUEST WORD   the next completion of command REQUEST carries WORD
//   codec fault drop REQUEST          the next completion of command REQUEST never comes
//   codec fault refuse REQUEST        the next request REQUEST is refused
//   codec fault damage                the next access unit decoded or encoded is damaged
//   codec raise FACTOR [WORD]         a factor (with the status word its fetch gives)
//   codec source FILE.y4m             the encoder records FILE from its next start
//   codec source pattern              the encoder records the moving pattern (the default)
//   codec dump FILE                   every picture the decoder shows goes to FILE as I420
//
// Files are below $CAMERA_ROOT unless absolute.
//
// Numbers are decimal or 0x-prefixed hexadecimal.
#include <cstdlib>
#include <string>
#include <vector>

#include "sim/avcodec/avcodec.h"
#include "platform/sys/sys.h"
#include "sim/scenario/scenario.h"

namespace sim {

namespace {

// A file of a verb: below $CAMERA_ROOT unless absolute.
std::string verb_path(const std::string& path) { return path[0] == '/' ? path : sys::root() + "/" + path; }

bool parse_number(const std::string& text, uint64_t limit, uint32_t* out) {
    if (text.empty() || text[0] == '-') return false;
    char* end = nullptr;
    unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    if (end == text.c_str() || *end != '\0' || value > limit) return false;
    *out = static_cast<uint32_t>(value);
    return true;
}

std::string codec_verb(const std::vector<std::string>& args, bool run) {
    uint32_t a = 0, b = 0;
    if (args.size() == 2 && args[0] == "fault" && args[1] == "damage") {
        if (run) avcodec_fault_damage();
        return "";
    }
    if (!args.empty() && args[0] == "source") {
        if (args.size() != 2) return "codec source FILE.y4m, or codec source pattern";
        bool pattern = args[1] == "pattern";
        if (!pattern && (args[1].size() < 5 || args[1].compare(args[1].size() - 4, 4, ".y4m") != 0)) {
            return "codec source: a .y4m file, or pattern";
        }
        if (run) avcodec_source(pattern ? "" : verb_path(args[1]));
        return "";
    }
    if (!args.empty() && args[0] == "dump") {
        if (args.size() != 2) return "codec dump FILE";
        if (args[1].empty()) return "codec dump FILE";
        if (run && !avcodec_dump(verb_path(args[1]))) return "codec dump: cannot write " + args[1];
        return "";
    }
    if (args.size() >= 3 && args[0] == "fault") {
        const std::string& kind = args[1];
        if (!parse_number(args[2], 255, &a)) return "codec fault: a request number 1-255";
        if (kind == "status") {
            if (args.size() != 4 || !parse_number(args[3], 0xFFFFFFFFull, &b)) return "codec fault status REQUEST WORD";
            if (run) avcodec_fault_status(a, b);
            return "";
        }
        if (args.size() != 3) return "codec fault " + kind + " takes one request number";
        if (kind == "drop") {
            if (run) avcodec_fault_drop(a);
            return "";
        }
        if (kind == "refuse") {
            if (run) avcodec_fault_refuse(a);
            return "";
        }
        return "codec fault: status, drop or refuse";
    }
    if (!args.empty() && args[0] == "raise") {
        if (args.size() < 2 || args.size() > 3 || !parse_number(args[1], 0xFFFFFFFFull, &a) ||
            (args.size() == 3 && !parse_number(args[2], 0xFFFFFFFFull, &b))) {
            return "codec raise FACTOR [WORD]";
        }
        if (run) avcodec_raise(a, b);
        return "";
    }
    return "codec: fault status|drop|refuse REQUEST ..., fault damage, raise FACTOR [WORD], source FILE.y4m|pattern, "
           "or dump FILE";
}

}  // namespace

void avcodec_register_verbs() {
    scenario_register_verb(
        "codec", [](const std::vector<std::string>& a) { return codec_verb(a, true); },
        [](const std::vector<std::string>& a) { return codec_verb(a, false); });
}

}  // namespace sim
