// avidx edit IMAGE: the AV index editor on a card image. The card session of avidx acsr
// (avidx_card.h: IMAGE in the VX slot of a machine of its own, the memory card's set
// definition, every content kind supported); the index files under AVF_INFO made as the
// agent formats a medium when the card has none, else read, and the editor the accessor
// then holds. Each line of standard input is one editor command, answered by one line: the
// command word, "rc=" and the editor's result in decimal, then its outputs as key=value
// (identifiers as 32 hexadecimal digits, tick positions in hexadecimal, texts quoted):
//   reg m2ps MS...            one M2PS movie of one file per MS (its duration in
//                             milliseconds), each file written under MP_ROOT/101PNV01 first,
//                             the last with the last-part flag: folder= content=
//   pair F C A B              the pair record of movie {F, C}: identifiers A and B, both
//                             values 1
//   holder F C                the movie's pair record in the group holder: flag= a= b=
//   divide F C P              movie {F, C} divided at its part P: first=F.C second=F.C moved=
//   body N                    play-list body N prepared
//   state N name=S type=T kind=K   body N's state: the name, type and kind, the dates the
//                             clock's, every other field 0
//   getstate N                items= header= current=, with a current header name= type= kind=
//   link N F C start=S end=E  movie {F, C} linked into body N over the ticks S to E
//   detail N I                item I of body N: present= kind= start= end=
//   flush                     the index written and backed up
//   editor                    state= modify=
// The host tools' convention (tools/cli): exit 0 when every line ran (whatever the editor
// answered), 1 when the card cannot be worked on or a line is no command ("avidx: IMAGE:
// REASON" on standard error), 2 on a usage error.
#include "tools/avidx/avidx_edit.h"

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_editor.h"
#include "avindex/port/avi_dsc_mon.h"
#include "avindex/sdk/avi_sdk.h"
#include "tools/avidx/avidx_card.h"
#include "tools/cardhost/card_host.h"
#include "tools/cli/tool_cli.h"

namespace {

constexpr uint16_t kEditOwner = 0x0613;
constexpr uint32_t kEditM2ps = 1;
constexpr uint32_t kEditDateList = 0;
constexpr uint32_t kEditMovieFileBytes = 4096;
constexpr uint8_t kEditMovieRoot = 1;  // MP_ROOT in the memory card's set
constexpr const char* kEditMovieFolder = "vx:/MP_ROOT/101PNV01";
constexpr size_t kEditMaxWords = 64;
constexpr size_t kEditIdBytes = 16;

void edit_usage(FILE* out) {
    std::fprintf(out,
                 "usage: avidx edit IMAGE\n"
                 "Works on the AV index of the FAT card image IMAGE through the camera's AV index editor: the\n"
                 "index files are made when the card has none, else read. One command a line on standard input,\n"
                 "each answered by one line (the command, rc= the editor's result, then key=value outputs):\n"
                 "  reg m2ps MS...  pair F C A B  holder F C  divide F C P  body N\n"
                 "  state N name=S type=T kind=K  getstate N  link N F C start=S end=E  detail N I\n"
                 "  flush  editor\n"
                 "Exit status: 0 every line ran, 1 refused (the image and the reason on standard error),\n"
                 "2 a usage error.\n");
}

bool edit_number(const std::string& text, uint64_t limit, uint64_t* out) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || text.empty() || *end != '\0' || text[0] == '-' || v > limit) return false;
    *out = v;
    return true;
}

bool edit_u32(const std::string& text, uint32_t* out) {
    uint64_t v = 0;
    if (!edit_number(text, 0xFFFFFFFFull, &v)) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

// 32 hexadecimal digits into 16 bytes, first byte first.
bool edit_id(const std::string& text, uint8_t out[kEditIdBytes]) {
    if (text.size() != 2 * kEditIdBytes) return false;
    for (size_t i = 0; i < kEditIdBytes; ++i) {
        char pair[3] = {text[2 * i], text[2 * i + 1], '\0'};
        char* end = nullptr;
        const unsigned long v = std::strtoul(pair, &end, 16);
        if (*end != '\0' || !std::isxdigit(static_cast<unsigned char>(pair[0])) ||
            !std::isxdigit(static_cast<unsigned char>(pair[1])))
            return false;
        out[i] = static_cast<uint8_t>(v);
    }
    return true;
}

std::string edit_hex_id(const uint8_t* bytes) {
    std::string text;
    char two[3];
    for (size_t i = 0; i < kEditIdBytes; ++i) {
        std::snprintf(two, sizeof two, "%02X", bytes[i]);
        text += two;
    }
    return text;
}

const char* edit_modify_text(uint32_t state) {
    return state == AVI_MODIFY_COMPLETE ? "Modify Complete" : state == AVI_MODIFY_NEED_FLUSH ? "Need Flush"
                                                                                              : "Need Backup";
}

class EditSession {
public:
    EditSession(avi_AVIndexEditor* editor, const std::string& image) : mp_editor(editor), m_image(image) {}

    // One line; false when it is no command (the reason on standard error).
    bool Run(const std::string& line, unsigned long number) {
        m_words = avidx_words(line, kEditMaxWords);
        if (m_words.empty()) return true;
        const std::string& verb = m_words[0];
        bool ran = false;
        if (verb == "reg") ran = Register();
        else if (verb == "pair") ran = Pair();
        else if (verb == "holder") ran = Holder();
        else if (verb == "divide") ran = Divide();
        else if (verb == "body") ran = Body();
        else if (verb == "state") ran = State();
        else if (verb == "getstate") ran = GetState();
        else if (verb == "link") ran = Link();
        else if (verb == "detail") ran = Detail();
        else if (verb == "flush") ran = m_words.size() == 1 && Flush();
        else if (verb == "editor") ran = m_words.size() == 1 && Editor();
        if (ran) return true;
        tool::refuse("avidx", m_image,
                     "line " + std::to_string(number) + ": not an editor command (avidx edit --help): " + verb);
        return false;
    }

private:
    // The numbers at words from..from+n-1, exactly n more words after the verb's.
    bool Numbers(size_t from, size_t n, uint32_t* out) const {
        if (m_words.size() != from + n) return false;
        for (size_t i = 0; i < n; ++i)
            if (!edit_u32(m_words[from + i], &out[i])) return false;
        return true;
    }
    // The value of the word "key=VALUE" at place at.
    bool Keyed(size_t at, const char* key, std::string* value) const {
        const std::string prefix = std::string(key) + "=";
        if (at >= m_words.size() || m_words[at].rfind(prefix, 0) != 0) return false;
        *value = m_words[at].substr(prefix.size());
        return true;
    }
    static avi_DateTime Now() {
        CS_AviDateTime t{};
        CS_AviTime::GetCurrentDateTime(&t);
        return avi_DateTime{t.timeZone, t.year, t.month, t.day, t.hour, t.minute, t.second};
    }
    void Answer(const char* verb, uint32_t rc, const std::string& outputs = "") {
        std::printf("%s rc=%" PRIu32 "%s%s\n", verb, rc, outputs.empty() ? "" : " ", outputs.c_str());
        std::fflush(stdout);
    }

    // The next free name M2Unnnnn.MPG of the movie folder, its file written.
    bool MovieFile(std::string* relName) {
        CS_AviFileIf::Mkdir("vx:/MP_ROOT");
        CS_AviFileIf::Mkdir(kEditMovieFolder);
        for (; m_nextFile < 100000; ++m_nextFile) {
            char name[32];
            std::snprintf(name, sizeof name, "M2U%05u.MPG", m_nextFile);
            // Appended in steps: GCC 12 at -O2 takes the temporary of a chained "+" for
            // a write past its end (-Warray-bounds) once <string> comes from the precompiled header.
            std::string path = kEditMovieFolder;
            path += '/';
            path += name;
            CS_AviFileStat stat{};
            if (CS_AviFileIf::Stat(path.c_str(), &stat) == 0) continue;
            void* handle = nullptr;
            if (CS_AviFileIf::Open(path.c_str(), 3, &handle) != 0) return false;
            const std::vector<uint8_t> bytes(kEditMovieFileBytes, 0x47);
            uint32_t written = 0;
            const uint32_t r = CS_AviFileIf::Write(handle, bytes.data(), kEditMovieFileBytes, &written);
            CS_AviFileIf::Close(handle, 0);
            if (r != 0 || written != kEditMovieFileBytes) return false;
            *relName = std::string("101PNV01/") + name;
            ++m_nextFile;
            return true;
        }
        return false;
    }

    bool Register() {
        if (m_words.size() < 3 || m_words[1] != "m2ps") return false;
        std::vector<uint32_t> durations(m_words.size() - 2);
        for (size_t i = 0; i < durations.size(); ++i)
            if (!edit_u32(m_words[2 + i], &durations[i])) return false;
        // an MPEG-2 profile of 720x480 with two channels of 48 kHz audio
        avi_Profile profile{};
        profile.video8[0] = 1;
        profile.videoTag = 0x6D703276;  // 'mp2v'
        profile.video[4] = 1964115;
        profile.video[6] = 720u << 16 | 480u;
        profile.audioTag = 0x61632D33;
        profile.audio[4] = 48000;
        profile.audio[5] = 2;
        const avi_MarkTable marks{0, {}, nullptr};
        uint32_t rc = 0;
        avi_ContentPosition id{};
        for (size_t i = 0; i < durations.size() && rc == 0; ++i) {
            std::string relName;
            if (!MovieFile(&relName)) {
                rc = AVI_ERR_RANGE;
                break;
            }
            const std::string fileId = std::string(1, static_cast<char>(kEditMovieRoot)) + relName;
            const avi_DateTime now = Now();
            const avi_ContentDateTimes dates{now, now, now, now, now};
            const avi_ImportMovieDescription description{durations[i],
                                                         static_cast<uint8_t>(i + 1 == durations.size() ? 1 : 0), 0};
            qmf_AviEntryId content = 0;
            uint8_t created = 0;
            rc = avi_edit_RegisterImportM2PSContent(mp_editor, fileId.c_str(), kEditMovieFileBytes, &dates,
                                                    &description, &profile, &marks, &content, &id, &created);
        }
        Answer("reg", rc,
               "folder=" + std::to_string(id.dateNumber) + " content=" + std::to_string(id.contentNumber));
        return true;
    }

    bool Pair() {
        uint32_t at[2] = {};
        uint8_t a[kEditIdBytes], b[kEditIdBytes];
        if (m_words.size() != 5 || !edit_u32(m_words[1], &at[0]) || !edit_u32(m_words[2], &at[1]) ||
            !edit_id(m_words[3], a) || !edit_id(m_words[4], b))
            return false;
        uint32_t record[11] = {};
        std::memcpy(record, a, kEditIdBytes);
        std::memcpy(record + 4, b, kEditIdBytes);
        record[8] = record[9] = 1;
        const avi_ContentPosition position{at[0], at[1]};
        const avi_DateTime now = Now();
        Answer("pair", avi_edit_SetContentPairRecord(mp_editor, kEditM2ps, &position, &now, record));
        return true;
    }

    bool Holder() {
        uint32_t at[2] = {};
        if (!Numbers(1, 2, at)) return false;
        const avi_ContentPosition position{at[0], at[1]};
        uint8_t flag = 0;
        uint32_t record[11] = {};
        const uint32_t rc = avi_edit_GetHolderRecord(mp_editor, kEditM2ps, kEditDateList, &position, &flag, record);
        const auto* bytes = reinterpret_cast<const uint8_t*>(record);
        Answer("holder", rc,
               "flag=" + std::to_string(flag) + " a=" + edit_hex_id(bytes) + " b=" + edit_hex_id(bytes + kEditIdBytes));
        return true;
    }

    bool Divide() {
        uint32_t v[3] = {};
        if (!Numbers(1, 3, v)) return false;
        const avi_ContentPosition position{v[0], v[1]};
        avi_ContentPosition first{}, second{};
        uint32_t point = 0, moved = 0;
        const avi_DateTime now = Now();
        const uint32_t rc =
            avi_edit_DivideM2PSContentAtPart(mp_editor, &position, v[2], &now, &first, &second, &point, &moved);
        Answer("divide", rc,
               "first=" + std::to_string(first.dateNumber) + "." + std::to_string(first.contentNumber) +
                   " second=" + std::to_string(second.dateNumber) + "." + std::to_string(second.contentNumber) +
                   " moved=" + std::to_string(moved));
        return true;
    }

    bool Body() {
        uint32_t n = 0;
        if (!Numbers(1, 1, &n)) return false;
        const avi_DateTime now = Now();
        Answer("body", avi_edit_PreparePlayListBody(mp_editor, &now, n));
        return true;
    }

    bool State() {
        uint32_t n = 0, type = 0, kind = 0;
        std::string name, typeText, kindText;
        if (m_words.size() != 5 || !edit_u32(m_words[1], &n) || !Keyed(2, "name", &name) || name.size() > 16 ||
            !Keyed(3, "type", &typeText) || !edit_u32(typeText, &type) || !Keyed(4, "kind", &kindText) ||
            !edit_u32(kindText, &kind))
            return false;
        avi_PlayListNamedRecord state{};
        std::memcpy(state.name, name.data(), name.size());
        state.type = type;
        state.kind = kind;
        const avi_DateTime now = Now();
        for (avi_DateTime& d : state.dates) d = now;
        Answer("state", avi_edit_SetPlayListState(mp_editor, &now, n, &state));
        return true;
    }

    bool GetState() {
        uint32_t n = 0;
        if (!Numbers(1, 1, &n)) return false;
        uint32_t words[3] = {};
        avi_PlayListNamedRecord state{};
        const uint32_t rc = avi_edit_GetPlayListState(mp_editor, n, words, &state);
        std::string out = "items=" + std::to_string(words[0]) + " header=" + std::to_string(words[1]) +
                          " current=" + std::to_string(words[2]);
        if (rc == 0 && words[2] != 0) {
            std::string name;
            for (char c : state.name) {
                if (c == '\0') break;
                name.push_back(c > ' ' && c < 0x7F && c != '"' ? c : '.');
            }
            out += " name=\"" + name + "\" type=" + std::to_string(state.type) + " kind=" + std::to_string(state.kind);
        }
        Answer("getstate", rc, out);
        return true;
    }

    bool Link() {
        uint32_t v[3] = {};
        std::string startText, endText;
        uint64_t start = 0, end = 0;
        if (m_words.size() != 6 || !edit_u32(m_words[1], &v[0]) || !edit_u32(m_words[2], &v[1]) ||
            !edit_u32(m_words[3], &v[2]) || !Keyed(4, "start", &startText) ||
            !edit_number(startText, ~0ull, &start) || !Keyed(5, "end", &endText) || !edit_number(endText, ~0ull, &end))
            return false;
        avi_PlayListSpanRecord span{};
        span.present = 1;
        span.kind = kEditM2ps;
        span.start = start;
        span.end = end;
        const avi_ContentPosition position{v[1], v[2]};
        const avi_DateTime now = Now();
        uint32_t item = 0;
        Answer("link", avi_edit_SetPlayListContent(mp_editor, &now, v[0], &position, &span, &item));
        return true;
    }

    bool Detail() {
        uint32_t key[2] = {};
        if (!Numbers(1, 2, key)) return false;
        avi_PlayListSpanRecord span{};
        const uint32_t rc = avi_edit_GetPlayListItemDetail(mp_editor, key, &span, nullptr);
        char positions[64];
        std::snprintf(positions, sizeof positions, " start=0x%" PRIX64 " end=0x%" PRIX64, span.start, span.end);
        Answer("detail", rc,
               "present=" + std::to_string(span.present) + " kind=" + std::to_string(span.kind) + positions);
        return true;
    }

    bool Flush() {
        uint32_t rc = avi_edit_FlushAVIndexFile(mp_editor);
        if (rc == 0) rc = avi_edit_BackupAVIndexFile(mp_editor);
        Answer("flush", rc);
        return true;
    }

    bool Editor() {
        Answer("editor", 0,
               "state=" + std::to_string(avi_edit_GetState(mp_editor)) + " modify=\"" +
                   edit_modify_text(mp_editor->values.modifyState) + "\"");
        return true;
    }

    avi_AVIndexEditor* mp_editor;
    std::string m_image;
    std::vector<std::string> m_words;
    unsigned m_nextFile = 1;
};

}  // namespace

int avidx_edit(int argc, char** argv) {
    if (argc == 1 && (std::strcmp(argv[0], "--help") == 0 || std::strcmp(argv[0], "-h") == 0))
        return tool::help(edit_usage);
    if (argc != 1 || argv[0][0] == '-') return tool::usage_error(edit_usage, "avidx", "edit takes one card image");
    const char* imageArg = argv[0];
    if (int r = tool::need_input("avidx", imageArg); r != tool::kDone) return r;
    std::error_code ec;
    const std::string image = std::filesystem::absolute(imageArg, ec).string();
    if (ec || !std::filesystem::is_regular_file(image)) return tool::refuse("avidx", imageArg, "not a card image file");

    AvidxCard card;
    if (!card.Open(imageArg, image, false, kEditOwner)) cardhost::finish(tool::kRefused);
    CS_AviAcsr* acsr = card.Accessor();
    // The index files made when the card has none, then read into the editor.
    card.Quiet();
    CS_AviFileStat stat{};
    uint32_t r = 0;
    if (CS_AviFileIf::Stat("vx:/AVF_INFO/AVIN0001.INP", &stat) != 0) {
        static const uint8_t kIdTail[4] = {};
        r = acsr->CreateAVIndex(kIdTail);
    }
    uint32_t word = 0;
    if (r == 0 && acsr->GetEditorEngine() == nullptr) r = acsr->ReadAVIndexFile(1, &word);
    auto* editor = static_cast<avi_AVIndexEditor*>(acsr->GetEditorEngine());
    // the editor's console prints off: each command answers in its one line
    AviDscMon::SetMonLevel(0);
    CS_AviMon::m_DispFlg = 0;
    card.Loud();
    if (r != 0 || editor == nullptr) {
        char reason[80];
        std::snprintf(reason, sizeof reason, "the card's AV index cannot be opened (0x%08X)", r);
        tool::refuse("avidx", imageArg, reason);
        card.Close();
        cardhost::finish(tool::kRefused);
    }

    EditSession session(editor, imageArg);
    bool allRan = true;
    std::string line;
    for (unsigned long number = 1; std::getline(std::cin, line); ++number) allRan = session.Run(line, number) && allRan;
    card.Close();
    cardhost::finish(allRan ? tool::kDone : tool::kRefused);
}
