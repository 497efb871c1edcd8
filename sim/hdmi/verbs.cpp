/*
 * Turns scenario words into calls on the simulated cable and the TV's CEC line. Each verb has a
 * check that looks only at the words, and the verb runs that check again itself before it acts, so
 * it holds even when called directly. Checks, verbs and the EDID loader report alike: an empty
 * string is success, anything else is the message. No state is kept here; what a verb changes
 * lives behind the model's functions.
 */
#include "sim/hdmi/verbs.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/sys/sys.h"
#include "sim/hdmi/edid_gen.h"
#include "sim/hdmi/hdmi.h"
#include "sim/scenario/scenario.h"

namespace sim::hdmi {

namespace {

constexpr uint8_t kCameraPlayback = 4;     // the logical address the camera takes
constexpr uint8_t kUserControlPressed = 0x44;
constexpr uint8_t kUserControlReleased = 0x45;

// Accepts the text only if strtoul consumes it whole, so "4x" fails. The minus test is needed
// because strtoul would wrap a negative number instead of refusing it. On failure *out keeps its
// old value.
bool number(const std::string& text, int base, unsigned long limit, unsigned long* out) {
    char* end = nullptr;
    unsigned long v = std::strtoul(text.c_str(), &end, base);
    if (text.empty() || *end != '\0' || text[0] == '-' || v > limit) return false;
    *out = v;
    return true;
}

// A sink's EDID: "varied:N", or a file under the root.
std::string load_edid(const std::string& source, std::vector<uint8_t>* edid) {
    unsigned long n = 0;
    if (source.rfind("varied:", 0) == 0) {
        if (!number(source.substr(7), 10, 0xFFFFFFFFul, &n)) return "varied:N takes a number";
        *edid = make_edid(varied_sink(uint32_t(n)));
        return std::string();
    }
    std::ifstream in(sys::host_path("/" + source, false), std::ios::binary);
    if (!in) return "no EDID file " + source;
    edid->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The upper bound is 32768 bytes, or 128 of the 256-byte segments the transmitter fetches.
    if (edid->empty() || edid->size() % 128 != 0 || edid->size() > 256 * 128) return source + " is no EDID (whole 128-byte blocks)";
    return std::string();
}

// Looks at the shape only: a missing or malformed EDID file shows up when the verb runs, before
// the sink is touched.
std::string check_hdmi(const std::vector<std::string>& a) {
    if (a.size() == 2 && a[0] == "plug") return std::string();
    if (a.size() == 1 && a[0] == "unplug") return std::string();
    return "hdmi takes plug EDID or unplug";
}
std::string verb_hdmi(const std::vector<std::string>& a) {
    std::string problem = check_hdmi(a);
    if (!problem.empty()) return problem;
    if (a[0] == "unplug") {
        sink_unplug();
        return std::string();
    }
    std::vector<uint8_t> edid;
    problem = load_edid(a[1], &edid);
    if (!problem.empty()) return problem;
    // A TV on the cable is a powered receiver: its termination is sensed with the hot plug.
    sink_plug(edid);
    sink_rsen(true);
    return problem;
}

std::string check_tv(const std::vector<std::string>& a) {
    unsigned long code = 0;
    if (a.size() == 2 && a[0] == "power" && (a[1] == "on" || a[1] == "standby")) return std::string();
    if (a.size() == 2 && a[0] == "key") {
        return number(a[1], 16, 0xFF, &code) ? std::string() : "tv key takes a user-control code in hex (00 to FF)";
    }
    // The size counts the word "send" itself, so 2 to 17 words mean 1 to 16 frame bytes, header
    // included.
    if (a.size() >= 2 && a.size() <= 17 && a[0] == "send") {
        for (size_t i = 1; i < a.size(); ++i)
            if (!number(a[i], 16, 0xFF, &code)) return "tv send takes 1 to 16 frame bytes in hex";
        return std::string();
    }
    return "tv takes power on|standby, key CODE or send BYTE...";
}
std::string verb_tv(const std::vector<std::string>& a) {
    std::string problem = check_tv(a);
    if (!problem.empty()) return problem;
    if (a[0] == "power") {
        tv_power(a[1] == "on" ? 0 : 1);
        return std::string();
    }
    unsigned long code = 0;
    if (a[0] == "send") {
        std::vector<uint8_t> frame;
        for (size_t i = 1; i < a.size(); ++i) {
            // The result can be ignored, since check_tv has already parsed the same words with the
            // same base and limit.
            number(a[i], 16, 0xFF, &code);
            frame.push_back(uint8_t(code));
        }
        tv_send(frame);
        return std::string();
    }
    number(a[1], 16, 0xFF, &code);
    // The header byte holds the sender in its high four bits and the receiver in its low four, so
    // 4 alone means from the TV (0) to address 4. "tv key 41" sends 04 44 41, then 04 45.
    tv_send({kCameraPlayback, kUserControlPressed, uint8_t(code)});
    tv_send({kCameraPlayback, kUserControlReleased});
    return std::string();
}

std::string check_cec(const std::vector<std::string>& a) {
    if (a.size() == 2 && a[0] == "trace" && !a[1].empty()) return std::string();
    return "cec takes trace FILE";
}
std::string verb_cec(const std::vector<std::string>& a) {
    std::string problem = check_cec(a);
    if (!problem.empty()) return problem;
    const std::string path = sys::host_path("/" + a[1], true);
    return cec_trace(path) ? std::string() : "cannot write " + a[1];
}

}  // namespace

void register_verbs() {
    scenario_register_verb("hdmi", verb_hdmi, check_hdmi);
    scenario_register_verb("tv", verb_tv, check_tv);
    scenario_register_verb("cec", verb_cec, check_cec);
}

}  // namespace sim::hdmi
