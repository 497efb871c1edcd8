// Text commands of movies ("goto(3);", "menu.postSpecial(12)") and the FSCommand bridge that
// routes an SWF GetURL either to them ("tavrin:" prefix) or to the application's listener.
#include <cstdlib>
#include <cstring>

#include "gui/engine/qv_internal.h"

namespace {

// CMD_NONE stands both for an unknown name and for a known name with bad arguments, so callers
// test one value for every parse failure.
enum Command { CMD_NONE, CMD_GOTO, CMD_PLAY, CMD_STOP, CMD_POST, CMD_SEND, CMD_FORCE };

// After the closing parenthesis the text ends or goes on with ";" (the rest is ignored).
bool tail_ok(const char* p) { return *p == '\0' || *p == ';'; }

// "(" number ")"; strtol skips leading blanks and takes a sign, nothing else is allowed.
bool number_arg(const char* p, long* value) {
    if (*p != '(') return false;
    // When strtol finds no digits it leaves end at its start, so "goto()" fails on the first test.
    // "goto(3 )" fails on the second, because end stops at the blank. The value is stored before
    // these tests and means nothing when the result is false.
    char* end = nullptr;
    *value = std::strtol(p + 1, &end, 10);
    if (end == p + 1 || *end != ')') return false;
    return tail_ok(end + 1);
}

bool empty_arg(const char* p) { return p[0] == '(' && p[1] == ')' && tail_ok(p + 2); }

// Names are compared as prefixes, and the argument check then demands "(" right behind the name,
// so "gotoX(3)" gives CMD_NONE. The number is written only for the goto and the two Special
// commands.
Command parse_command(const char* c, long* n) {
    if (std::strncmp(c, "goto", 4) == 0) return number_arg(c + 4, n) ? CMD_GOTO : CMD_NONE;
    if (std::strncmp(c, "play", 4) == 0) return empty_arg(c + 4) ? CMD_PLAY : CMD_NONE;
    if (std::strncmp(c, "stop", 4) == 0) return empty_arg(c + 4) ? CMD_STOP : CMD_NONE;
    if (std::strncmp(c, "postSpecial", 11) == 0) return number_arg(c + 11, n) ? CMD_POST : CMD_NONE;
    if (std::strncmp(c, "sendSpecial", 11) == 0) return number_arg(c + 11, n) ? CMD_SEND : CMD_NONE;
    if (std::strncmp(c, "forceUpdateFrame", 16) == 0) return CMD_FORCE;
    return CMD_NONE;
}

}  // namespace

int32_t QvEngine_textCommand(QvEngine* engine, const char* text, QvEngineObject* object) {
    if (text == nullptr) return QV_ERR_FAILED;
    // The last dot splits path from command: "a.b.play()" gives the path "a.b" and the command
    // "play()". Parsing comes before the path is copied, so an unknown command fails without an
    // allocation.
    const char* dot = std::strrchr(text, '.');
    long n = 0;
    Command cmd = parse_command(dot != nullptr ? dot + 1 : text, &n);
    if (cmd == CMD_NONE) return QV_ERR_FAILED;
    QvEngineObject* target = object;
    bool hasPath = dot != nullptr;
    if (hasPath) {
        size_t len = static_cast<size_t>(dot - text);
        auto* path = static_cast<char*>(qvMalloc(len + 1));
        if (path == nullptr) return QV_ERR_MEMORY;
        std::memcpy(path, text, len);
        path[len] = '\0';
        // A path is looked up from the given object, so without one it cannot be resolved and the
        // command fails. The copy is freed before the result is tested, which covers both
        // outcomes.
        QvEngineObject* found = object != nullptr ? QvEngineMovie_findObject(object, path) : nullptr;
        qvFree(path);
        if (found == nullptr) return QV_ERR_FAILED;
        target = QvEngineObject_getMovie(found);
    }
    switch (cmd) {
    case CMD_GOTO:
        if (target == nullptr) return QV_ERR_FAILED;
        // The frame keeps its low 16 bits: 65537 becomes 1 and -1 becomes 65535.
        return QvEngineObjectEntity_gotoFrame(target, static_cast<uint32_t>(n) & 0xFFFF);
    case CMD_PLAY: return target != nullptr ? QvEngineObjectEntity_play(target) : QV_ERR_FAILED;
    case CMD_STOP: return target != nullptr ? QvEngineObjectEntity_stop(target) : QV_ERR_FAILED;
    case CMD_POST:
        if (engine == nullptr) return QV_ERR_FAILED;
        // An event for an object is cut to 16 bits, while one for the whole engine keeps 32.
        // Without a path the event goes to the engine even if an object was passed.
        if (hasPath && target != nullptr) QvEngine_postObjectEvent(engine, static_cast<uint32_t>(n) & 0xFFFF, target);
        else QvEngine_postEvent(engine, static_cast<uint32_t>(n));
        return 0;
    case CMD_SEND:
        if (hasPath && target != nullptr) return QvEngineObjectEntity_sendEvent(target, static_cast<uint32_t>(n) & 0xFFFF);
        return engine != nullptr ? QvEngine_sendEvent(engine, static_cast<uint32_t>(n)) : QV_ERR_FAILED;
    case CMD_FORCE: QvEngine_forceFrame(); return 0;
    case CMD_NONE: break;
    }
    return QV_ERR_FAILED;
}

void QvEngine_fsCommand(QvEngineObject* object, const char* command, const char* argument) {
    if (command == nullptr) return;
    QvEngineObject* movie = object != nullptr ? QvEngineObject_getMovie(object) : nullptr;
    QvEngine* engine = object != nullptr ? QvEngineObject_engine(object) : nullptr;
    // The prefixes come off in this order, so "FSCommand:tavrin:stop()" runs "stop()". The first
    // is matched with case, the second without.
    if (std::strncmp(command, "FSCommand:", 10) == 0) command += 10;
    if (std::strlen(command) >= 7 && qvStrNCaseCmp(command, "tavrin:", 7) == 0) {
        QvEngine_textCommand(engine, command + 7, movie);
        return;
    }
    if (engine == nullptr) return;
    if (engine->listenerMode == 1) {
        QvEngine_callListenerStrings(engine, command, argument != nullptr ? argument : "", movie);
        return;
    }
    if (engine->listenerMode != 2) return;  // mode 0 drops the command
    QvScenario* scenario = QvScenario_current();
    QvEvent* r = QvRecord_open(scenario);
    if (r == nullptr) return;
    // Each append returns the record to use from then on. When one fails, the last record obtained
    // is still held here and has to be released.
    QvEvent* r1 = QvRecord_append(scenario, r, QV_VALUE_STRING, reinterpret_cast<uintptr_t>(command));
    QvEvent* r2 = r1 != nullptr ? QvRecord_append(scenario, r1, QV_VALUE_STRING,
                                                  reinterpret_cast<uintptr_t>(argument != nullptr ? argument : ""))
                                : nullptr;
    if (r2 == nullptr) {
        QvRecord_release(scenario, r1 != nullptr ? r1 : r);
        return;
    }
    // A record without parameters has a count of 1, so the two strings make it 3 and the listener
    // is told 2. The release must wait until the listener returns, as it reads the record.
    QvEngine_callListenerEvent(engine, r2->count - 1, r2, movie);
    QvRecord_release(scenario, r2);
}
