// avidx acsr IMAGE [--flash] [--owner N]: the AV index accessor on a card image. A simulated
// machine (as movread's) holds IMAGE in its card slot, mounted as the memory card through the
// media core's file layer: a card manager registered with MprFileIf, whose operations the AV
// index's file interface is given. The accessor manager takes the figures the still-camera
// side starts it with (heap 0x16E000, backup cache 0x48000, one accessor, one division,
// force detach), and one writable accessor works on the medium's root ("vx:"): owner 0x0613
// (or N), all six content categories, device type 3 (5, the internal flash's set, with
// --flash), the console's display mode on.
//
// Each line of standard input is an "AVI" console command (the words after "AVI": "CREA",
// "READ TRUE", "REG 3 DCF 1 280 1E0", "DATE DCF 1", ...), answered on standard output as the
// console answers it. A line starting with Q calls the accessor and prints one line, numbers
// in hexadecimal (32-bit values 8 digits, 64-bit values 16):
//   Q PROFILE D C            GetContentProfileInfo of the still at {D, C} of the date list:
//                            "PROFILE result yyyy/mm/dd hh:mm:ss(zone) codec"
//   Q SUMMARY CAT D C M      GetContentSummary with the check: "SUMMARY result state first second"
//   Q RECORDS CAT D C S N    GetDateContentFileRecords from S into N records of 32 bytes and
//                            64 guard bytes: "RECORDS result delivered total guard intact|damaged"
//   Q MPLS N                 NewMpls, SetMplsInfoB (a named record "TESTPL", type 2, kind 1,
//                            now) and GetMplsFlags of MPLS entry N: "MPLS r1 r2 r3 flags name"
//   Q GPS SPEED TRACK DIR    in a repair of type 0, the repairer's GPS record conversion of
//                            identifier 1, value 0x0102030405, text "GPSTEST", status A,
//                            latitude N 35/1 39/1 31/1, longitude E 139/1 44/1 43/1, mode 3:
//                            "GPS result speed track direction record" (the reference codes
//                            at bytes 34, 36 and 38; the 132-byte block as 264 digits, the
//                            stored position record from byte 44)
// At the end the accessor is unloaded and destroyed, the manager finished and the card
// unmounted. The host tools' convention (tools/cli): exit 0 when every line ran, 1 when the
// card cannot be worked on or a line could not run ("avidx: IMAGE: REASON" on standard
// error), 2 on a usage error.
#include "tools/avidx/avidx_acsr.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_repairer.h"
#include "avindex/sdk/avi_sdk.h"
#include "tools/avidx/avidx_card.h"
#include "tools/cardhost/card_host.h"
#include "tools/cli/tool_cli.h"

namespace {

constexpr uint16_t kDefaultOwner = 0x0613;
constexpr size_t kMaxWords = 32;
constexpr uint32_t kRecordSize = 32, kGuardSize = 64;
constexpr uint8_t kGuardByte = 0xA5;
constexpr size_t kGpsShown = 132;

void acsr_usage(FILE* out) {
    std::fprintf(out,
                 "usage: avidx acsr IMAGE [--flash] [--owner N]\n"
                 "Works on the AV index of the FAT card image IMAGE through the camera's AV index accessor,\n"
                 "the card mounted through the media core's file layer. Each line of standard input is an\n"
                 "\"AVI\" console command without its \"AVI\" (\"CREA\", \"REG 3 DCF 1 280 1E0\", ...); a line\n"
                 "starting with Q calls the accessor: Q PROFILE D C, Q SUMMARY CAT D C M,\n"
                 "Q RECORDS CAT D C START COUNT, Q MPLS N, Q GPS SPEED TRACK DIR.\n"
                 "--flash: the internal flash's set definition (device type 5); --owner N: the owner id\n"
                 "(default 0x0613).\n"
                 "Exit status: 0 every line ran, 1 refused (the image and the reason on standard error),\n"
                 "2 a usage error.\n");
}

bool acsr_number(const char* text, uint32_t* out) {
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-' || v > 0xFFFFFFFFull) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}


// A date-time of the accessor's clock in the editor's record form (the same fields).
avi_DateTime acsr_editor_date_time(const CS_AviDateTime& t) {
    return avi_DateTime{t.timeZone, t.year, t.month, t.day, t.hour, t.minute, t.second};
}

class AcsrSession {
public:
    AcsrSession(CS_AviAcsr* acsr, const std::string& image) : mp_acsr(acsr), m_image(image) {}

    // One line; false when it could not run (the reason on standard error).
    bool Run(const std::string& line, unsigned long number) {
        std::vector<std::string> words = avidx_words(line, kMaxWords);
        if (words.empty()) return true;
        if (words[0] == "Q") return Query(words, number);
        std::vector<char*> argv;
        std::string avi = "AVI";
        argv.push_back(avi.data());
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        CS_AviMon::SubCmd(static_cast<long>(argv.size() - 1), argv.data());
        std::fflush(stdout);
        return true;
    }

private:
    bool Refuse(unsigned long number, const char* reason) {
        tool::refuse("avidx", m_image, "line " + std::to_string(number) + ": " + reason);
        return false;
    }

    bool Numbers(const std::vector<std::string>& words, size_t count, uint32_t* out) {
        if (words.size() != count + 2) return false;
        for (size_t i = 0; i < count; ++i)
            if (!acsr_number(words[i + 2].c_str(), &out[i])) return false;
        return true;
    }

    bool Query(const std::vector<std::string>& words, unsigned long number) {
        uint32_t v[5] = {};
        const std::string verb = words.size() > 1 ? words[1] : "";
        if (verb == "PROFILE" && Numbers(words, 2, v)) return Profile(v[0], v[1]);
        if (verb == "SUMMARY" && Numbers(words, 4, v)) return Summary(v[0], v[1], v[2], v[3]);
        if (verb == "RECORDS" && Numbers(words, 5, v)) return Records(v[0], v[1], v[2], v[3], v[4]);
        if (verb == "MPLS" && Numbers(words, 1, v)) return Mpls(v[0]);
        if (verb == "GPS" && Numbers(words, 3, v)) return Gps(v[0], v[1], v[2]);
        return Refuse(number, "not a query: Q PROFILE D C, Q SUMMARY CAT D C M, Q RECORDS CAT D C START COUNT, "
                              "Q MPLS N or Q GPS SPEED TRACK DIR");
    }

    bool Profile(uint32_t date, uint32_t content) {
        const CS_AviEntryPos at{date, content};
        CS_AviDateTime head[4] = {};
        uint32_t profile[24] = {};
        uint8_t streams[256] = {};
        const uint32_t r = mp_acsr->GetContentProfileInfo(&at, 0, head, profile, streams);
        const CS_AviDateTime& t = head[0];
        constexpr int kVideoCodecWord = 4;  // the video block's codec word
        std::printf("PROFILE %08X %04u/%02u/%02u %02u:%02u:%02u(%d) %08X\n", r, t.year, t.month, t.day, t.hour,
                    t.minute, t.second, t.timeZone, profile[kVideoCodecWord]);
        return true;
    }

    bool Summary(uint32_t category, uint32_t date, uint32_t content, uint32_t member) {
        const CS_AviEntryPos at{date, content};
        uint32_t state = 0;
        uint64_t first = 0, second = 0;
        const uint32_t r = mp_acsr->GetContentSummary(category, 0, &at, member, 1, &state, &first, &second);
        std::printf("SUMMARY %08X %08X %016llX %016llX\n", r, state, static_cast<unsigned long long>(first),
                    static_cast<unsigned long long>(second));
        return true;
    }

    bool Records(uint32_t category, uint32_t date, uint32_t content, uint32_t start, uint32_t count) {
        if (count > 0x10000) count = 0x10000;  // the buffer stays a host allocation
        std::vector<uint8_t> buffer(size_t{count} * kRecordSize + kGuardSize, kGuardByte);
        const CS_AviEntryPos at{date, content};
        uint32_t delivered = 0, total = 0;
        const uint32_t r =
            mp_acsr->GetDateContentFileRecords(category, &at, 0, start, count, buffer.data(), &delivered, &total);
        bool intact = true;
        for (size_t i = size_t{count} * kRecordSize; i < buffer.size(); ++i) intact = intact && buffer[i] == kGuardByte;
        std::printf("RECORDS %08X %08X %08X guard %s\n", r, delivered, total, intact ? "intact" : "damaged");
        return true;
    }

    bool Mpls(uint32_t item) {
        const uint32_t r1 = mp_acsr->NewMpls(item);
        avi_PlayListNamedRecord named{};
        named.present = 1;
        std::memcpy(named.name, "TESTPL", 6);
        named.type = 2;
        named.kind = 1;
        CS_AviDateTime now{};
        CS_AviTime::GetCurrentDateTime(&now);
        for (avi_DateTime& d : named.dates) d = acsr_editor_date_time(now);
        const uint32_t r2 = mp_acsr->SetMplsInfoB(item, &named);
        uint32_t flags[3] = {};
        avi_PlayListNamedRecord back{};
        const uint32_t r3 = mp_acsr->GetMplsFlags(item, flags, &back);
        std::string name;
        for (char c : back.name) {
            if (c == '\0') break;
            name.push_back(c > ' ' && c < 0x7F ? c : '.');
        }
        std::printf("MPLS %08X %08X %08X %08X:%08X:%08X %s\n", r1, r2, r3, flags[0], flags[1], flags[2],
                    name.empty() ? "-" : name.c_str());
        return true;
    }

    bool Gps(uint32_t speed, uint32_t track, uint32_t direction) {
        uint32_t r = mp_acsr->BeginRepair(0);
        avi_LibGpsRecord out{};
        static_assert(sizeof out.bytes == kGpsShown, "the block shown is the library's");
        if (r == 0) {
            avi_RepairGpsInfo gps{};
            gps.identifier = 1;
            gps.value = 0x0102030405ull;
            std::memcpy(gps.text, "GPSTEST", 7);
            gps.speedUnit = speed;
            gps.trackRef = track;
            gps.directionRef = direction;
            avi_GpsInfo& p = gps.position;
            p.status = 0;  // "A"
            p.latitudePresent = 1;
            p.latitudeRef = 0;  // "N"
            const uint16_t latitude[6] = {35, 1, 39, 1, 31, 1}, longitude[6] = {139, 1, 44, 1, 43, 1};
            std::memcpy(p.latitude, latitude, sizeof latitude);
            p.longitudePresent = 1;
            p.longitudeRef = 0;  // "E"
            std::memcpy(p.longitude, longitude, sizeof longitude);
            p.measurePresent = 1;
            p.measureMode = 1;  // "3"
            auto* repairer = static_cast<avi_AVIndexRepairer*>(mp_acsr->GetRepairerEngine());
            r = avi_repair_ToLibGpsRecord(repairer, &gps, &out);
            mp_acsr->EndRepair();
        }
        auto code = [&](size_t at) { return static_cast<unsigned>(out.bytes[at] | out.bytes[at + 1] << 8); };
        std::printf("GPS %08X %04X %04X %04X ", r, code(34), code(36), code(38));
        for (uint8_t b : out.bytes) std::printf("%02X", b);
        std::printf("\n");
        return true;
    }

    CS_AviAcsr* mp_acsr;
    std::string m_image;  // as the command line gives it, for the refusals
};

}  // namespace

int avidx_acsr(int argc, char** argv) {
    if (argc == 1 && (std::strcmp(argv[0], "--help") == 0 || std::strcmp(argv[0], "-h") == 0))
        return tool::help(acsr_usage);
    const char* imageArg = nullptr;
    bool flash = false;
    uint32_t owner = kDefaultOwner;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--flash") == 0) {
            flash = true;
        } else if (std::strcmp(argv[i], "--owner") == 0) {
            if (i + 1 >= argc || !acsr_number(argv[i + 1], &owner) || owner > 0xFFFF)
                return tool::usage_error(acsr_usage, "avidx", "--owner takes an owner id of 0 to 0xFFFF");
            ++i;
        } else if (argv[i][0] != '-' && imageArg == nullptr) {
            imageArg = argv[i];
        } else {
            return tool::usage_error(acsr_usage, "avidx", std::string("unknown argument ") + argv[i]);
        }
    }
    if (imageArg == nullptr) return tool::usage_error(acsr_usage, "avidx", "acsr needs a card image");
    if (int r = tool::need_input("avidx", imageArg); r != tool::kDone) return r;
    std::error_code ec;
    const std::string image = std::filesystem::absolute(imageArg, ec).string();
    if (ec || !std::filesystem::is_regular_file(image)) return tool::refuse("avidx", imageArg, "not a card image file");

    AvidxCard card;
    if (!card.Open(imageArg, image, flash, static_cast<uint16_t>(owner))) cardhost::finish(tool::kRefused);
    CS_AviAcsr* acsr = card.Accessor();
    AcsrSession session(acsr, imageArg);
    bool allRan = true;
    std::string line;
    for (unsigned long number = 1; std::getline(std::cin, line); ++number) allRan = session.Run(line, number) && allRan;

    card.Close();
    cardhost::finish(allRan ? tool::kDone : tool::kRefused);
}
