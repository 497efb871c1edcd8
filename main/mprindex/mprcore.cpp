/*
 * Keeps a table of scripted answers keyed by completion id and plays them to the media server.
 * Words parsed by mprcore_verb go into the table through mprcore_answer, which also installs
 * answer_call as the server's core script. When the server makes a call, answer_call looks up its
 * completion id, logs it and posts the stored record through MPRSRV_MprCallback. Events skip the
 * table and go straight to that callback. One lock guards both the table and the log.
 */
#include "main/mprindex/mprcore.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include "mprsrv/src/cmn/mprsrv_callback.h"
#include "mprsrv/src/cmn/mprsrv_core_script.h"
#include "platform/sys/sys.h"

namespace mprscript {

namespace {

constexpr size_t kMaxWords = 25;  // a completion record of at most 100 bytes

// `answered` gets one entry per answered call, in call order, so an id answered twice appears
// twice.
struct Script {
    sys::Mutex lock;
    std::map<uint32_t, MprCoreAnswer> answers;
    std::vector<uint32_t> answered;
};
// Allocated once and never deleted, so a server task still running at exit finds the lock and
// table intact.
Script& script() {
    static auto* s = new Script();
    return *s;
}

bool is_completion(uint32_t id) {
    return (id >= 0x40000001 && id <= 0x40000017) || (id >= 0x41000001 && id <= 0x41000012);
}
bool is_event(uint32_t id) {
    return (id >= 0x40008000 && id <= 0x400080FF) || (id >= 0x41008000 && id <= 0x410080FF);
}

// Runs in the server's task, inside the wrapper: the completion is posted to the server's
// mailbox and read after the step has returned.
bool answer_call(uint32_t completionId) {
    MprCoreAnswer answer;
    {
        Script& s = script();
        // The answer is copied out under the lock and posted after its release, so a change to the
        // table meanwhile can't touch the record in use.
        std::lock_guard<sys::Mutex> hold(s.lock);
        auto it = s.answers.find(completionId);
        if (it == s.answers.end()) return false;
        answer = it->second;
        s.answered.push_back(completionId);
    }
    // A `none` answer is logged and returns true as well: the call counts as taken, but nothing is
    // posted.
    if (!answer.none) {
        MPRSRV_MprCallback(0, completionId, answer.record.data(), static_cast<uint32_t>(answer.record.size() * 4));
    }
    return true;
}

bool number(const std::string& word, uint32_t* out) {
    if (word.empty()) return false;
    char* end = nullptr;
    unsigned long long v = std::strtoull(word.c_str(), &end, 0);
    // A sign is refused because strtoull negates in unsigned arithmetic: with 64 bits,
    // -18446744073709551615 would read as 1. Trailing characters, as in "12x", leave `end` short
    // of the terminator.
    if (end == nullptr || *end != '\0' || word[0] == '-' || v > 0xFFFFFFFFull) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

bool numbers(const std::vector<std::string>& words, size_t from, std::vector<uint32_t>* out, std::string* bad) {
    for (size_t i = from; i < words.size(); ++i) {
        uint32_t v = 0;
        if (!number(words[i], &v)) {
            *bad = words[i];
            return false;
        }
        out->push_back(v);
    }
    return true;
}

}  // namespace

void mprcore_answer(uint32_t id, const MprCoreAnswer& answer) {
    {
        Script& s = script();
        std::lock_guard<sys::Mutex> hold(s.lock);
        s.answers[id] = answer;
    }
    // Installed after the answer is stored, so the first call to reach the script already finds
    // it.
    mprsrv_SetCoreScript(&answer_call);
}

void mprcore_default(uint32_t id) {
    Script& s = script();
    std::lock_guard<sys::Mutex> hold(s.lock);
    s.answers.erase(id);
}

void mprcore_clear() {
    Script& s = script();
    std::lock_guard<sys::Mutex> hold(s.lock);
    s.answers.clear();
    s.answered.clear();
}

void mprcore_event(uint32_t id, const std::vector<uint32_t>& record) {
    std::vector<uint32_t> copy = record;  // the callback takes a writable record
    MPRSRV_MprCallback(0, id, copy.empty() ? nullptr : copy.data(), static_cast<uint32_t>(copy.size() * 4));
}

std::vector<uint32_t> mprcore_answered() {
    Script& s = script();
    std::lock_guard<sys::Mutex> hold(s.lock);
    return s.answered;
}

std::string mprcore_verb(const std::vector<std::string>& args, bool run) {
    constexpr const char* kUsage = "mpr takes: answer ID RESULT [WORD...]|none|default, event ID [WORD...]";
    if (args.size() < 2) return kUsage;
    uint32_t id = 0;
    if (!number(args[1], &id)) return "not a number: " + args[1];
    if (args[0] == "event") {
        if (!is_event(id)) return "not a media-core event: " + args[1];
        std::vector<uint32_t> record;
        std::string bad;
        if (!numbers(args, 2, &record, &bad)) return "not a number: " + bad;
        if (record.size() > kMaxWords) return "at most 25 words";
        // Checks come before this point, so a dry pass reports the same errors as a real run.
        if (run) mprcore_event(id, record);
        return "";
    }
    if (args[0] != "answer") return kUsage;
    if (!is_completion(id)) return "not a media-core completion: " + args[1];
    if (args.size() < 3) return kUsage;
    if (args[2] == "none" || args[2] == "default") {
        if (args.size() != 3) return kUsage;
        if (!run) return "";
        if (args[2] == "none") mprcore_answer(id, MprCoreAnswer{true, {}});
        else mprcore_default(id);
        return "";
    }
    MprCoreAnswer answer{false, {}};
    std::string bad;
    if (!numbers(args, 2, &answer.record, &bad)) return "not a number: " + bad;
    // The result counts as a word: "answer 0x40000001 0 7" stores {0, 7}, which is posted as 8
    // bytes.
    if (answer.record.size() > kMaxWords) return "at most 24 words after the result";
    if (run) mprcore_answer(id, answer);
    return "";
}

}  // namespace mprscript
