// kshell's HDMI verbs: the sink on the simulated transmitter's cable, EDIDs for it, and
// the transmitter's registers through avlink_drv's host access over the I2C controller
// driver (insmod i2c_qiru first).
#include <cstdio>
#include <fstream>
#include <iterator>

#include "drivers/avlink/hdmi_host.h"
#include "sim/hdmi/edid_gen.h"
#include "sim/hdmi/hdmi.h"
#include "tools/kshell/kshell.h"

namespace kshell {

namespace {

// Turns parsed command words into calls on two layers: the simulated sink, TV and CEC line are
// driven directly, while register reads and writes go through the host operations table held in
// HdmiState. Verbs that touch the simulation call hdmi() first, even where they drop its result,
// because the state's constructor installs the simulation. The edid verb needs no state, as it
// just generates bytes and writes a file. A malformed line returns kUsage and a request that
// cannot be met returns kRefused, while a register access that fails prints its code and still
// returns kDone.
struct HdmiState : Shell::Extension {
    HdmiState() {
        // The simulation goes in before the host module starts, and the operations table is filled
        // last, so ops is ready for v_hdmi once construction ends.
        sim::hdmi::install();
        hdmi_host_init_module();
        hdmi_host_get_tx_operations(&ops);
    }
    hdmi_host_operations ops{};
};

HdmiState& hdmi(Shell& shell) { return shell.extension<HdmiState>("hdmi"); }

// "varied:N" (a generated sink) or a file of EDID bytes.
bool load_edid(const std::string& source, std::vector<uint8_t>* edid) {
    uint64_t n = 0;
    // varied:5 takes this path. A suffix that is no number, or one above 32 bits, falls through,
    // and the whole word is then tried as a file name.
    if (source.rfind("varied:", 0) == 0 && parse_number(source.substr(7), &n) && n <= 0xFFFFFFFFu) {
        *edid = sim::hdmi::make_edid(sim::hdmi::varied_sink(uint32_t(n)));
        return true;
    }
    std::ifstream in(source, std::ios::binary);
    if (!in) return false;
    edid->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Accepts 1 to 256 whole blocks: 256 bytes pass as two, 200 bytes fail. On failure *edid may
    // already hold the file's bytes, so callers must go by the return value.
    return !edid->empty() && edid->size() % 128 == 0 && edid->size() <= 256 * 128;
}

Outcome v_sink(Shell& shell, const std::vector<std::string>& a) {
    hdmi(shell);
    if (a.size() == 3 && a[1] == "plug") {
        std::vector<uint8_t> edid;
        if (!load_edid(a[2], &edid)) {
            std::fprintf(stderr, "kshell: sink plug: %s is no EDID (whole 128-byte blocks)\n", a[2].c_str());
            return kRefused;
        }
        sim::hdmi::sink_plug(edid);
        say("sink plug: %zu blocks", edid.size() / 128);
        return kDone;
    }
    if (a.size() == 2 && a[1] == "unplug") {
        sim::hdmi::sink_unplug();
        say("sink unplug");
        return kDone;
    }
    if (a.size() == 3 && a[1] == "rsen" && (a[2] == "on" || a[2] == "off")) {
        sim::hdmi::sink_rsen(a[2] == "on");
        say("sink rsen %s", a[2].c_str());
        return kDone;
    }
    return kUsage;
}

Outcome v_edid(Shell&, const std::vector<std::string>& a) {
    uint64_t n = 0;
    if (a.size() != 4 || a[1] != "make" || !parse_number(a[2], &n) || n > 0xFFFFFFFFu) return kUsage;
    std::vector<uint8_t> edid = sim::hdmi::make_edid(sim::hdmi::varied_sink(uint32_t(n)));
    std::ofstream out(a[3], std::ios::binary);
    out.write(reinterpret_cast<const char*>(edid.data()), long(edid.size()));
    if (!out) {
        std::fprintf(stderr, "kshell: edid make: cannot write %s\n", a[3].c_str());
        return kRefused;
    }
    say("edid make %llu: %zu bytes", static_cast<unsigned long long>(n), edid.size());
    return kDone;
}

Outcome v_hdmi(Shell& shell, const std::vector<std::string>& a) {
    uint64_t address = 0;
    if (a.size() < 3 || a[1] != "reg" || !parse_number(a[2], &address) || address > 0xFFFF) return kUsage;
    HdmiState& s = hdmi(shell);
    // Once open() has returned a connection, every way out has to release it, including the usage
    // return inside the byte loop below.
    hdmi_host_connection* conn = s.ops.open();
    if (conn == nullptr) return kRefused;
    int rc;
    if (a.size() == 3) {
        uint8_t value = 0;
        rc = s.ops.read_sync(conn, uint32_t(address), 1, &value);
        if (rc == 0) {
            say("hdmi reg 0x%04llx: 0x%02x", static_cast<unsigned long long>(address), value);
        } else {
            say("hdmi reg 0x%04llx: %d", static_cast<unsigned long long>(address), rc);
        }
    } else {
        std::vector<uint8_t> data;
        // The HEX words are joined into one write that starts at ADDRESS, so 01 0203 becomes three
        // bytes in a single write_sync call.
        for (size_t i = 3; i < a.size(); ++i) {
            std::vector<uint8_t> one;
            if (!parse_hex(a[i], &one)) {
                s.ops.release(conn);
                return kUsage;
            }
            data.insert(data.end(), one.begin(), one.end());
        }
        rc = s.ops.write_sync(conn, uint32_t(address), int(data.size()), data.data());
        say("hdmi reg 0x%04llx: %d", static_cast<unsigned long long>(address), rc);
    }
    s.ops.release(conn);
    return kDone;
}

Outcome v_tv(Shell& shell, const std::vector<std::string>& a) {
    hdmi(shell);
    if (a.size() == 3 && a[1] == "power" && (a[2] == "on" || a[2] == "standby")) {
        sim::hdmi::tv_power(a[2] == "on" ? 0 : 1);
        say("tv power %s", a[2].c_str());
        return kDone;
    }
    if (a.size() >= 3 && a[1] == "send") {
        std::vector<uint8_t> frame;
        for (size_t i = 2; i < a.size(); ++i) {
            std::vector<uint8_t> one;
            if (!parse_hex(a[i], &one)) return kUsage;
            frame.insert(frame.end(), one.begin(), one.end());
        }
        // Bad hex digits are a usage error, but a frame of the wrong size is refused. A CEC
        // message has at most 16 blocks, header included; 04 ab makes a frame of two.
        if (frame.empty() || frame.size() > 16) {
            std::fprintf(stderr, "kshell: tv send: a frame is 1 to 16 bytes\n");
            return kRefused;
        }
        sim::hdmi::tv_send(frame);
        say("tv send: %zu bytes", frame.size());
        return kDone;
    }
    return kUsage;
}

Outcome v_cec(Shell& shell, const std::vector<std::string>& a) {
    hdmi(shell);
    if (a.size() != 3 || a[1] != "trace") return kUsage;
    if (!sim::hdmi::cec_trace(a[2])) {
        std::fprintf(stderr, "kshell: cec trace: cannot write %s\n", a[2].c_str());
        return kRefused;
    }
    say("cec trace: %zu frames", sim::hdmi::cec_frames().size());
    return kDone;
}

// A handler receives the verb's own name as a[0], so the words shown in the help text start at
// a[1].
const Verb kHdmi[] = {
    {"sink", "plug EDID|varied:N / unplug / rsen on|off   (the sink on the transmitter's cable)", v_sink},
    {"edid", "make N FILE   (generated sink N's EDID, as edid-decode reads it)", v_edid},
    {"hdmi", "reg ADDRESS [HEX...]   (a transmitter register: 0x7242, 0x7E00, ...; needs insmod i2c_qiru)", v_hdmi},
    {"tv", "power on|standby / send HEX...   (the TV on the CEC line, logical address 0)", v_tv},
    {"cec", "trace FILE   (the CEC line's edges since the start, for cec-ctl --analyze-pin FILE)", v_cec},
};

}  // namespace

// The row count is computed from the array, so a new row in kHdmi needs no change here.
const VerbTable kHdmiVerbs = {kHdmi, sizeof kHdmi / sizeof kHdmi[0]};

}  // namespace kshell
