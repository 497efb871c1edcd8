/*
 * Picks the handler whose frame range fits a clip's current frame and interprets its instructions
 * against that clip. The QvAction_run functions bracket the work with QvEngine_enterActions and
 * QvEngine_leaveActions, search handler tables for matching entries, and pass an entry to
 * run_handler, which builds a Context and steps through the program. Instructions share the
 * Context's single register, its instruction pointer and its first recorded error. Call parameters
 * gather in the scenario's openRecord instead, so a record left open outlives the program that
 * began it. QvAction_resolveTarget and QvAction_getVariable turn string indexes into objects and
 * variables, both for the opcodes and for outside callers.
 */
#include "gui/engine/qv_internal.h"
#include "platform/bytes/byte_order.h"

// The scenario action interpreter: handler selection and the 48 opcodes. Every read of
// the program is bounded by its action-code body, every jump must land inside it on an
// instruction boundary, and a program runs at most QV_ACTION_STEP_BUDGET instructions.

namespace {

// State of one running program. The code lies in body..end, and ip moves only after an instruction
// has succeeded. op and a are the two halves of the current instruction word, and align_base is
// the origin from which 4-byte boundaries are counted.
struct Context {
    QvEngine* engine;
    QvEngineObjectEntity* owner;
    QvScenario* scenario;
    QvEngineObject* self;  // the owner's movie clip
    // Owns its text only when the type is QV_VALUE_OWNED_STRING, so it has to be emptied through
    // clear_reg before a new value is written over it.
    QvVariable reg;
    const uint8_t* body;
    const uint8_t* end;
    const uint8_t* align_base;
    const uint8_t* ip;
    uint32_t op;
    uint16_t a;
    int32_t error;
};

constexpr int32_t kActionFail = QV_ERR_FAILED;

// Keeps the first negative code and ignores later ones as well as results of zero or more. Noting
// an error does not stop the program: an opcode whose call fails still lets the next instruction
// run, and run_handler reports the code at the end.
void note(Context& c, int32_t rc) {
    if (rc < 0 && c.error == 0) c.error = rc;
}

void clear_reg(Context& c) {
    if (c.reg.type == QV_VALUE_OWNED_STRING) qvFree(reinterpret_cast<void*>(c.reg.value));
    c.reg = QvVariable{0, 0};
}

// A plain range test, so it depends on the number types being exactly 1 to 4. Type 0, the empty
// value, is not a number.
bool is_number(uint32_t t) { return t >= 1 && t <= 4; }
// Widens by the stored type, since only the low bits count for the short types: a value of 0xFFFF
// reads as -1 when the type is S16 and as 65535 when it is U16. An unsigned 32-bit value above
// 2147483647 comes out negative.
int32_t number_of(const QvVariable& v) {
    if (v.type == QV_VALUE_S16) return static_cast<int16_t>(v.value);
    if (v.type == QV_VALUE_U16) return static_cast<uint16_t>(v.value);
    return static_cast<int32_t>(static_cast<uint32_t>(v.value));
}
bool is_string(uint32_t t) { return t == QV_VALUE_STRING || t == QV_VALUE_OWNED_STRING; }

// Rounds up relative to align_base, not to the memory address: a pointer 5 bytes past the base
// moves to 8, and one already at 8 stays. The result can lie beyond the end of the body, so
// callers or the next instruction's length check must catch that.
const uint8_t* action_align4(const Context& c, const uint8_t* p) {
    size_t offset = static_cast<size_t>(p - c.align_base);
    return c.align_base + ((offset + 3) & ~size_t(3));
}

// A string operand at p: inline (then *next is the 4-byte boundary after it) or, in
// packed scenarios, a u32 offset into the string pool.
const char* string_at(Context& c, const uint8_t* p, const uint8_t** next) {
    if ((c.scenario->flags & QV_SCN_PACKED) != 0) {
        // The pointer difference is signed, so this also rejects a p that already lies past the
        // end.
        if (c.end - p < 4 || c.scenario->pool == nullptr) return nullptr;
        uint32_t offset = ByteOrder_ReadLE32(p);
        *next = p + 4;
        if (offset >= c.scenario->poolLength) return nullptr;
        // Pool offsets count from the byte after the pool's first 8. The terminator has to be
        // found within the pool before the pointer is handed out, because callers treat the result
        // as an ordinary C string.
        const uint8_t* s = c.scenario->pool + 8 + offset;
        if (std::memchr(s, 0, c.scenario->poolLength - offset) == nullptr) return nullptr;
        return reinterpret_cast<const char*>(s);
    }
    if (p >= c.end) return nullptr;
    const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(p, 0, static_cast<size_t>(c.end - p)));
    if (nul == nullptr) return nullptr;
    *next = action_align4(c, nul + 1);
    return reinterpret_cast<const char*>(p);
}

// Two inline strings (op 4): the boundary comes after the second.
bool strings2(Context& c, const uint8_t* p, const char** first, const char** second, const uint8_t** next) {
    // Packed strings are two consecutive 4-byte offsets, so string_at can be chained. The inline
    // form cannot use it that way, because string_at would skip to a boundary after the first
    // string while the second one starts right behind the terminator.
    if ((c.scenario->flags & QV_SCN_PACKED) != 0) {
        const uint8_t* after = nullptr;
        *first = string_at(c, p, &after);
        if (*first == nullptr) return false;
        *second = string_at(c, after, next);
        return *second != nullptr;
    }
    const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(p, 0, static_cast<size_t>(c.end - p)));
    if (nul == nullptr) return false;
    const uint8_t* q = nul + 1;
    if (q >= c.end) return false;
    const uint8_t* nul2 = static_cast<const uint8_t*>(std::memchr(q, 0, static_cast<size_t>(c.end - q)));
    if (nul2 == nullptr) return false;
    *first = reinterpret_cast<const char*>(p);
    *second = reinterpret_cast<const char*>(q);
    *next = action_align4(c, nul2 + 1);
    return true;
}

// An immediate {type, data}: the value and the next instruction.
bool read_immediate(Context& c, const uint8_t* p, QvVariable* out, const uint8_t** next) {
    // Decodes one type byte and its payload. A string result borrows its bytes from the action
    // body, so whoever keeps it must copy it, as assign and append_param do. Returning false means
    // the operand did not fit.
    if (p >= c.end) return false;
    uint8_t type = *p++;
    // Checks that one byte exists before using it to work out the packed length, then that the
    // whole length fits. It has to run before the matching qvRead call, which is given no end
    // pointer.
    auto room = [&](QvPackedKind k) { return p < c.end && qvPackedLength(k, *p) <= c.end - p; };
    switch (type) {
    case 1: {
        if (!room(QV_PACKED_S16)) return false;
        int32_t v = 0;
        p += qvReadS16(p, &v);
        *out = QvVariable{QV_VALUE_S16, static_cast<uint16_t>(v)};
        break;
    }
    case 2: {
        if (!room(QV_PACKED_U15)) return false;
        uint32_t v = 0;
        p += qvReadU15(p, &v);
        *out = QvVariable{QV_VALUE_U16, v};
        break;
    }
    case 3: case 8: {
        if (!room(QV_PACKED_S32)) return false;
        int32_t v = 0;
        p += qvReadS32(p, &v);
        *out = QvVariable{QV_VALUE_S32, static_cast<uint32_t>(v)};
        break;
    }
    case 4: case 5: {
        if (!room(QV_PACKED_U32)) return false;
        uint32_t v = 0;
        p += qvReadU32(p, &v);
        *out = QvVariable{type, v};
        break;
    }
    case 6: {
        const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(p, 0, static_cast<size_t>(c.end - p)));
        if (nul == nullptr) return false;
        *out = QvVariable{QV_VALUE_STRING, reinterpret_cast<uintptr_t>(p)};
        p = nul + 1;
        break;
    }
    case 7: {
        // The payload is a full word on its own boundary, so the bytes between the type byte and
        // that boundary are skipped. With the type byte at offset 8 from align_base, p is 9 and
        // the word is read at 12.
        const uint8_t* word = action_align4(c, p);
        if (word + 4 > c.end) return false;
        *out = QvVariable{QV_VALUE_OBJECT, ByteOrder_ReadLE32(word)};
        p = word + 4;
        break;
    }
    // An unknown type yields the empty value and consumes just the type byte, so the program
    // carries on at the next boundary.
    default: *out = QvVariable{0, 0}; break;
    }
    *next = action_align4(c, p);
    // Rounding up may step over the end even when the payload itself fitted, hence this last test.
    return *next <= c.end;
}

// String `index` of the scenario's string list; null outside it.
const char* scenario_string(const QvScenario* scenario, uint32_t index) {
    if (scenario == nullptr || scenario->strings == nullptr || index >= scenario->stringCount) return nullptr;
    return scenario->strings[index];
}

const char* indexed(Context& c, uint32_t index) {
    const char* text = scenario_string(c.scenario, index);
    if (text == nullptr) note(c, kActionFail);
    return text;
}

QvEngineObject* target(Context& c, uint32_t index) {
    // Index 0 means the clip itself and needs no string. The lookup here serves only to note an
    // error for an index outside the list; a valid path that names no object gives null without an
    // error, and the opcodes then skip their effect.
    if (index != 0 && indexed(c, index) == nullptr) return nullptr;
    return QvAction_resolveTarget(c.engine, c.scenario, c.self, index);
}

// Splits string `index` ("path.name" or "name") into the object the path names from self
// and the name; false when the string or the path's copy cannot be had (*rc says which).
bool split_variable(const QvScenario* scenario, QvEngineObject* self, uint32_t index, QvEngineObject** holder,
                    const char** name, int32_t* rc) {
    const char* text = scenario_string(scenario, index);
    if (text == nullptr) {
        *rc = kActionFail;
        return false;
    }
    // Splits at the last dot, so "menu.list.text" gives the path "menu.list" and the name "text".
    // The name points into the scenario's string list and is not a copy.
    const char* dot = std::strrchr(text, '.');
    *holder = self;
    *name = text;
    if (dot == nullptr) return true;
    size_t n = static_cast<size_t>(dot - text);
    char fixed[128];
    // Paths of up to 127 characters fit the local buffer with their terminator; longer ones go to
    // the heap and are freed below once the lookup is done. A path that finds nothing leaves
    // *holder null while the function still returns true, so callers must test the holder too.
    char* path = n < sizeof fixed ? fixed : static_cast<char*>(qvMalloc(n + 1));
    if (path == nullptr) {
        *rc = QV_ERR_MEMORY;
        return false;
    }
    std::memcpy(path, text, n);
    path[n] = 0;
    *holder = QvEngineMovie_findObject(self, path);
    if (path != fixed) qvFree(path);
    *name = dot + 1;
    return true;
}

bool holder_and_name(Context& c, uint32_t index, QvEngineObject** holder, const char** name) {
    int32_t rc = 0;
    if (split_variable(c.scenario, c.self, index, holder, name, &rc)) return true;
    note(c, rc);
    return false;
}

// The variable named by string `index`; with `create` clear, null for an undefined one.
QvVariable* variable(Context& c, uint32_t index, bool create) {
    int32_t rc = 0;
    QvVariable* v = QvAction_getVariable(c.scenario, c.self, index, &rc);
    note(c, rc);
    // The lookup is the same for both settings of create; the flag only decides whether an empty
    // variable is handed back, to be written, or treated as undefined, for reading.
    if (v != nullptr && !create && v->type == QV_VALUE_EMPTY) return nullptr;
    return v;
}

int32_t assign(QvVariable* v, const QvVariable& value) {
    if (value.type == QV_VALUE_STRING) {
        // A borrowed string is stored as the variable's own copy.
        QvVariable owned{QV_VALUE_OWNED_STRING, value.value};
        return QvPropertyList_copyVariable(v, &owned);
    }
    return QvPropertyList_copyVariable(v, &value);
}

// Mode 0 leaves playback as it is, 1 starts it and 2 stops it. For a clip the play state changes
// before the jump and regardless of whether the jump succeeds; for other kinds the jump comes
// first and playback is touched only if it worked.
void goto_frame(Context& c, QvEngineObject* t, uint32_t frame, int mode) {
    if (t == nullptr) return;
    bool clip = t->kind == QV_KIND_CLIP;
    if (clip) {
        bool playing = QvEngineObjectEntity_isPlaying(t) != 0;
        if (mode == 1 && !playing) note(c, QvEngineObjectEntity_play(t));
        if (mode == 2 && playing) note(c, QvEngineObjectEntity_stop(t));
        // A program that sends its own clip to the frame it is already on gets no gotoFrame call.
        // The frame is set as pending and the entity unsettled instead.
        auto* own = t == c.self && t->entity != nullptr && t->entity->kind == QV_KIND_CLIP
                        ? reinterpret_cast<QvClipEntity*>(t->entity) : nullptr;
        if (own != nullptr && own->currentFrame == frame) {
            own->movie.pendingFrame = frame;
            QvEntity_unsettle(&own->movie.base);
            return;
        }
        note(c, QvEngineObjectEntity_gotoFrame(t, frame));
        return;
    }
    int32_t rc = QvEngineObjectEntity_gotoFrame(t, frame);
    note(c, rc);
    if (rc >= 0 && mode == 1 && !QvEngineObjectEntity_isPlaying(t)) note(c, QvEngineObjectEntity_play(t));
    if (rc >= 0 && mode == 2 && QvEngineObjectEntity_isPlaying(t)) note(c, QvEngineObjectEntity_stop(t));
}

// Takes the same modes as goto_frame, but moves first for clips as well, so a label that cannot be
// reached leaves playback unchanged.
void action_goto_label(Context& c, QvEngineObject* t, const char* label, int mode) {
    if (t == nullptr || label == nullptr) return;
    int32_t rc = QvEngineObjectEntity_gotoLabel(t, label);
    note(c, rc);
    if (rc >= 0 && mode == 1 && !QvEngineObjectEntity_isPlaying(t)) note(c, QvEngineObjectEntity_play(t));
    if (rc >= 0 && mode == 2 && QvEngineObjectEntity_isPlaying(t)) note(c, QvEngineObjectEntity_stop(t));
}

void append_param(Context& c, const QvVariable& v) {
    QvScenario* s = c.scenario;
    // The record is opened on the first parameter and stays on the scenario until op 37 or 38
    // takes it, so parameters add up across instructions.
    if (s->openRecord == nullptr) s->openRecord = QvRecord_open(s);
    if (s->openRecord == nullptr) {
        note(c, QV_ERR_MEMORY);
        return;
    }
    uintptr_t value = v.value;
    uint32_t type = v.type;
    if (type == QV_VALUE_OWNED_STRING || type == QV_VALUE_STRING) {
        // Text is duplicated because its source may be the register, a variable or the action
        // body, and the record needs a copy that does not depend on them.
        char* copy = qvStrDup(reinterpret_cast<const char*>(v.value));
        if (copy == nullptr) {
            note(c, QV_ERR_MEMORY);
            return;
        }
        value = reinterpret_cast<uintptr_t>(copy);
        type = QV_VALUE_OWNED_STRING;
    }
    // Appending may return a different record, so the result has to replace openRecord. If it
    // fails, the new string copy is still ours to free and the parameters gathered earlier stay
    // open.
    QvEvent* grown = QvRecord_append(s, s->openRecord, type, value);
    if (grown == nullptr) {
        if (type == QV_VALUE_OWNED_STRING) qvFree(reinterpret_cast<void*>(value));
        note(c, kActionFail);
        return;
    }
    s->openRecord = grown;
}

void load_entry(Context& c, uint32_t index, int32_t code, const char* name) {
    const QvScenarioList* table = c.engine->scenarioTable;
    // A missing table or an index beyond it is skipped without noting an error.
    if (table == nullptr || index >= table->count) return;
    note(c, QvEngine_loadFromTable(c.engine, table, code, index, name));
}

// Runs one instruction; false ends the program.
bool run_instruction(Context& c) {
    const uint8_t* p = c.ip;
    // Also catches an ip beyond the end, which happens when the last operand's padding was rounded
    // past the body, since the signed difference is then negative.
    if (c.end - p < 4) {
        note(c, kActionFail);
        return false;
    }
    uint32_t word = ByteOrder_ReadLE32(p);
    // The low half selects the opcode and the high half is its short operand: the word 0x00050003
    // is op 3 with a = 5, which sends the target named by string 5 to a frame.
    c.op = word & 0xFFFF;
    c.a = static_cast<uint16_t>(word >> 16);
    const uint8_t* data = p + 4;
    const uint8_t* next = data;
    // Reads a 4-byte operand and moves next behind it. Opcodes decode their operands before they
    // look for a target, so that next is right even when the target is missing and nothing else
    // happens.
    auto u32 = [&](uint32_t* v) {
        if (c.end - data < 4) return false;
        *v = ByteOrder_ReadLE32(data);
        next = data + 4;
        return true;
    };
    // Ends the program with an error. It is for operands that cannot be decoded, jumps that are
    // not allowed and unknown opcodes, where no next instruction could be found reliably.
    auto bad = [&]() {
        note(c, kActionFail);
        return false;
    };
    uint32_t v = 0;
    switch (c.op) {
    case 0: return false;
    case 1: if (QvEngineObject* t = target(c, c.a)) note(c, QvEngineObjectEntity_play(t)); break;
    case 2: if (QvEngineObject* t = target(c, c.a)) note(c, QvEngineObjectEntity_stop(t)); break;
    case 3: case 7: case 8:
        if (!u32(&v)) return bad();
        // Ops 3, 7 and 8 become modes 0, 1 and 2: move only, move and play, move and stop.
        goto_frame(c, target(c, c.a), v, c.op == 3 ? 0 : c.op == 7 ? 1 : 2);
        break;
    case 4: {
        const char* command = nullptr;
        const char* argument = nullptr;
        if (!strings2(c, data, &command, &argument, &next)) return bad();
        if (c.engine->listenerMode == 1) {
            QvEngine_callListenerStrings(c.engine, command, argument, c.self);
        } else if (c.engine->listenerMode == 2) {
            QvEvent* r = QvRecord_open(c.scenario);
            if (r != nullptr) r = QvRecord_append(c.scenario, r, QV_VALUE_STRING, reinterpret_cast<uintptr_t>(command));
            QvEvent* r2 = r != nullptr ? QvRecord_append(c.scenario, r, QV_VALUE_STRING, reinterpret_cast<uintptr_t>(argument)) : nullptr;
            if (r2 != nullptr) {
                // The count leaves out entry 0, which is not a parameter; op 37 reads that entry
                // as the call's result.
                QvEngine_callListenerEvent(c.engine, r2->count - 1, r2, c.self);
                QvRecord_release(c.scenario, r2);
            } else {
                QvRecord_release(c.scenario, r);
                note(c, QV_ERR_MEMORY);
            }
        }
        break;
    }
    case 5: {
        if (!u32(&v)) return bad();
        QvEngineObject* t = target(c, c.a);
        if (t == nullptr) break;
        // With QV_SCN_MINOR13 clear, an event aimed at the program's own clip is posted to the
        // engine without a target; otherwise it is posted for the resolved object. Only the low 16
        // bits of the operand are used as the event in both cases.
        if ((c.scenario->flags & QV_SCN_MINOR13) == 0 && t == c.self) note(c, QvEngine_postEvent(c.engine, v & 0xFFFF));
        else note(c, QvEngine_postObjectEvent(c.engine, v & 0xFFFF, t));
        break;
    }
    case 6:
        if (!u32(&v)) return bad();
        if (QvEngineObject* t = target(c, c.a)) note(c, QvEngineObjectEntity_sendEvent(t, v & 0xFFFF));
        break;
    case 9: case 10: case 11: {
        const char* label = string_at(c, data, &next);
        if (label == nullptr) return bad();
        action_goto_label(c, target(c, c.a), label, c.op - 9);
        break;
    }
    case 12: if (QvEngineObject* t = target(c, c.a)) note(c, QvEngineObjectEntity_show(t)); break;
    case 13: if (QvEngineObject* t = target(c, c.a)) note(c, QvEngineObjectEntity_hide(t)); break;
    case 14:
        if (!u32(&v)) return bad();
        note(c, QvEngine_postEvent(c.engine, v));
        break;
    case 15:
        if (!u32(&v)) return bad();
        note(c, QvEngine_sendEvent(c.engine, v));
        break;
    case 16: clear_reg(c); break;
    case 17: {
        clear_reg(c);
        // The string is tried as an object path first and as a variable only if no object is
        // found, so an object hides a variable of the same name. With a = 0 the register simply
        // ends up empty.
        QvEngineObject* t = c.a != 0 ? target(c, c.a) : nullptr;
        if (t != nullptr) {
            c.reg = QvVariable{QV_VALUE_OBJECT, reinterpret_cast<uintptr_t>(t)};
        } else if (QvVariable* var = c.a != 0 ? variable(c, c.a, false) : nullptr) {
            note(c, QvPropertyList_copyVariable(&c.reg, var));
        }
        break;
    }
    case 18: {
        QvVariable imm{};
        if (!read_immediate(c, data, &imm, &next)) return bad();
        clear_reg(c);
        note(c, assign(&c.reg, imm));
        break;
    }
    case 19:
        // The register keeps its value, because assign stores a copy; the same value can be
        // written to several variables in a row.
        if (QvVariable* var = variable(c, c.a, true)) note(c, assign(var, c.reg));
        break;
    case 20: {
        QvVariable imm{};
        if (!read_immediate(c, data, &imm, &next)) return bad();
        if (QvVariable* var = variable(c, c.a, true)) note(c, assign(var, imm));
        break;
    }
    case 21: {
        QvVariable imm{};
        if (!read_immediate(c, data, &imm, &next)) return bad();
        QvVariable* var = variable(c, c.a, false);
        // An undefined variable leaves the register as it was, whereas operands that cannot be
        // added together, such as a number and a string, empty it further down.
        if (var == nullptr) break;
        if (is_number(var->type) && is_number(imm.type)) {
            clear_reg(c);
            // Adds as unsigned words so that overflow wraps: 2147483647 + 1 is stored as
            // 0x80000000 and read back as -2147483648.
            c.reg = QvVariable{QV_VALUE_S32, static_cast<uint32_t>(number_of(*var)) + static_cast<uint32_t>(number_of(imm))};
        } else if (is_string(var->type) && is_string(imm.type)) {
            auto* l = reinterpret_cast<const char*>(var->value);
            auto* r = reinterpret_cast<const char*>(imm.value);
            size_t nl = l != nullptr ? std::strlen(l) : 0, nr = r != nullptr ? std::strlen(r) : 0;
            auto* joined = static_cast<char*>(qvMalloc(nl + nr + 1));
            if (joined == nullptr) {
                note(c, QV_ERR_MEMORY);
                break;
            }
            if (nl != 0) std::memcpy(joined, l, nl);
            if (nr != 0) std::memcpy(joined + nl, r, nr);
            joined[nl + nr] = 0;
            // The old register is released only after the joined text is complete, so running out
            // of memory above leaves it untouched.
            clear_reg(c);
            c.reg = QvVariable{QV_VALUE_OWNED_STRING, reinterpret_cast<uintptr_t>(joined)};
        } else {
            clear_reg(c);
        }
        break;
    }
    case 22: {
        QvVariable imm{};
        if (!read_immediate(c, data, &imm, &next)) return bad();
        // With a = 0 the register is the left operand, otherwise a variable is. This is a shallow
        // copy, which holds up after clear_reg because just the number branch uses it, and its
        // result is computed before the register is emptied.
        QvVariable left = c.reg;
        if (c.a != 0) {
            QvVariable* var = variable(c, c.a, false);
            left = var != nullptr ? *var : QvVariable{0, 0};
        }
        if (is_number(left.type) && is_number(imm.type)) {
            // Numbers wrap as 32-bit words.
            uint32_t result = static_cast<uint32_t>(number_of(left)) - static_cast<uint32_t>(number_of(imm));
            clear_reg(c);
            c.reg = QvVariable{QV_VALUE_S32, result};
        } else {
            clear_reg(c);
        }
        break;
    }
    case 23: case 24: case 25: case 26: case 27: case 28: case 29: {
        if (!u32(&v)) return bad();
        bool jump = true;
        // Op 29 jumps unconditionally; 23 to 28 compare the register with zero. A register that
        // holds no number notes an error, and the program goes on with the following instruction
        // as if the test had failed.
        if (c.op != 29) {
            if (!is_number(c.reg.type)) {
                note(c, kActionFail);
                break;
            }
            int32_t r = number_of(c.reg);
            switch (c.op) {
            case 23: jump = r < 0; break;
            case 24: jump = r <= 0; break;
            case 25: jump = r > 0; break;
            case 26: jump = r >= 0; break;
            case 27: jump = r == 0; break;
            default: jump = r != 0; break;
            }
        }
        if (jump) {
            auto offset = static_cast<int32_t>(v);
            // Offsets count from the start of the jump instruction, not from its end: an 8 falls
            // on the instruction right after this 8-byte one, and 0xFFFFFFF8, which is -8, taken
            // at body offset 24 leads to 16. The 64-bit sum keeps extreme offsets from overflowing
            // before the range test, which also demands room for a whole instruction word.
            int64_t at = (p - c.body) + static_cast<int64_t>(offset);
            // A jump of 0 would repeat itself for ever; a target outside the body or off
            // the instruction grid ends the program.
            if (offset == 0 || at < 0 || at + 4 > c.end - c.body || (at % 4) != 0) return bad();
            next = c.body + at;
        }
        break;
    }
    case 30: {
        if (!u32(&v)) return bad();
        clear_reg(c);
        // The string index comes from the operand's low half here, not from a. Index 0 loads the
        // clip itself, and a path that finds nothing leaves the register empty.
        if (QvEngineObject* t = target(c, v & 0xFFFF)) c.reg = QvVariable{QV_VALUE_OBJECT, reinterpret_cast<uintptr_t>(t)};
        break;
    }
    case 31: if (QvEngineObject* t = target(c, c.a)) note(c, QvEngine_pushModal(c.engine, t)); break;
    case 32: note(c, QvEngine_popModal(c.engine)); break;
    case 33: {
        if (!u32(&v)) return bad();
        QvEngineObject* t = target(c, c.a);
        QvVariable* var = variable(c, v & 0xFFFF, false);
        if (var == nullptr || !is_string(var->type)) {
            note(c, kActionFail);
            break;
        }
        if (t != nullptr) note(c, QvEngineObjectEntity_setTextString(t, nullptr, reinterpret_cast<const char*>(var->value), 1001));
        break;
    }
    case 34: {
        const char* text = string_at(c, data, &next);
        if (text == nullptr) return bad();
        if (QvEngineObject* t = target(c, c.a)) note(c, QvEngineObjectEntity_setTextString(t, nullptr, text, 1001));
        break;
    }
    case 35: {
        QvVariable* var = variable(c, c.a, false);
        // An undefined variable is still appended, as an empty value, so the parameters after it
        // keep their positions.
        append_param(c, var != nullptr ? *var : QvVariable{0, 0});
        break;
    }
    case 36: {
        QvVariable imm{};
        if (!read_immediate(c, data, &imm, &next)) return bad();
        append_param(c, imm);
        break;
    }
    case 37: {
        QvScenario* s = c.scenario;
        if (s->openRecord == nullptr) s->openRecord = QvRecord_open(s);
        QvEvent* r = s->openRecord;
        // Detached before the listener is called, so a parameter appended during the call opens a
        // new record instead of growing, and perhaps moving, the one being read.
        s->openRecord = nullptr;
        if (r == nullptr) {
            note(c, QV_ERR_MEMORY);
            break;
        }
        if (c.engine->listenerMode == 2) QvEngine_callListenerEvent(c.engine, r->count - 1, r, c.self);
        clear_reg(c);
        QvVariable result{r->entry[0].type, r->entry[0].value};
        // The result is taken over before the record is released. An owned string is left behind
        // and the register stays empty, since the register would otherwise claim memory that
        // belongs to the record.
        if (result.type != QV_VALUE_OWNED_STRING) c.reg = result;
        QvRecord_release(s, r);
        break;
    }
    case 38:
        if (c.scenario->openRecord != nullptr) {
            QvEvent* r = c.scenario->openRecord;
            // Tracing uses up the open record just as a call does; the next parameter starts a
            // fresh one. With no record open the instruction does nothing.
            c.scenario->openRecord = nullptr;
            QvEngine_trace(c.engine, r->count - 1, r);
            QvRecord_release(c.scenario, r);
        }
        break;
    case 39: {
        if (c.end - data < 2) return bad();
        // The table index is a 16-bit value directly followed by the name, and string_at takes
        // care of the padding behind it.
        uint16_t index = ByteOrder_ReadLE16(data);
        const char* name = string_at(c, data + 2, &next);
        if (name == nullptr) return bad();
        load_entry(c, index, 256, name);
        break;
    }
    case 40: {
        const char* name = string_at(c, data, &next);
        if (name == nullptr) return bad();
        note(c, QvEngine_unloadNamed(c.engine, name));
        break;
    }
    case 41: {
        if (!u32(&v)) return bad();
        if (c.reg.type != QV_VALUE_OBJECT) break;
        QvEngineObject* holder = nullptr;
        const char* name = nullptr;
        if (!holder_and_name(c, c.a, &holder, &name)) break;
        if (holder != nullptr && name != nullptr)
            note(c, QvEngineObjectEntity_bindObject(holder, name, reinterpret_cast<QvEngineObject*>(c.reg.value)));
        break;
    }
    case 42:
        if (!u32(&v)) return bad();
        // A turn of one Movie2D object's content, or (no target) of every one; a turn of all
        // above 3 is ignored.
        if (c.a != 0) {
            if (QvEngineObject* t = target(c, c.a)) note(c, QvEngineObjectEntity_setScreenRotation(t, v & 0xFFFF));
        } else if ((v & 0xFFFF) <= 3) {
            QvEngine_rotateMovies(c.engine, v & 0xFFFF);
        }
        break;
    case 43: {
        if (c.end - data < 4) return bad();
        uint16_t selector = ByteOrder_ReadLE16(data);
        uint16_t index = ByteOrder_ReadLE16(data + 2);
        const char* name = string_at(c, data + 4, &next);
        if (name == nullptr) return bad();
        // Selector 0 loads with code 256, 1 with 512, and 2 to 10 with 768 to 776 (2 + 766 = 768).
        // Larger selectors are decoded and then ignored.
        if (selector == 0) load_entry(c, index, 256, name);
        else if (selector == 1) load_entry(c, index, 512, name);
        else if (selector <= 10) load_entry(c, index, selector + 766, name);
        break;
    }
    case 44:
        if (!u32(&v)) return bad();
        // One operand carries two values: 0x00640003 passes 3 from the low half and 100 from the
        // high half. Op 45 removes a timer by the low half alone.
        note(c, QvScenario_addTimer(c.scenario, static_cast<uint16_t>(v), v >> 16));
        break;
    case 45:
        if (!u32(&v)) return bad();
        note(c, QvScenario_removeTimer(c.scenario, static_cast<uint16_t>(v)));
        break;
    case 46: if (QvEngineObject* t = target(c, c.a)) note(c, QvEngine_addModalObject(c.engine, QvEngineObject_getMovie(t))); break;
    case 47: if (QvEngineObject* t = target(c, c.a)) note(c, QvEngine_removeModalObject(c.engine, QvEngineObject_getMovie(t))); break;
    default: return bad();
    }
    // Reached only when the instruction was decoded in full; the early returns leave ip where it
    // was.
    c.ip = next;
    return true;
}

// One instruction; the targets it resolved leave the engine's object stack when it ends.
bool step(Context& c) {
    QvPtrStack* stack = c.engine->objectStack;
    // Resolving a target pushes it on the engine's stack. Remembering the depth lets the pushes of
    // this instruction be dropped together: if it began at 3 and resolved two objects, the count
    // goes from 5 back to 3. Entries that were there before are kept.
    uint16_t depth = stack != nullptr ? stack->count : 0;
    bool more = run_instruction(c);
    if (stack != nullptr && stack->count > depth) stack->count = depth;
    return more;
}

}  // namespace

namespace {

// Returns 0 when nothing ran, a negative code on failure and QV_WALK_SKIP when a program ran
// without error. An entry has an 8-byte head with its range count at offset 4, then 12 bytes per
// range: first frame, stop frame and program offset.
int32_t run_handler(QvEngine* engine, QvEngineObjectEntity* owner, const uint8_t* entry, uint32_t* cache, int32_t exact) {
    if (engine == nullptr || owner == nullptr || owner->kind != QV_KIND_CLIP || entry == nullptr) return 0;
    // The program comes from the engine's current scenario, not from the owner, so the caller must
    // have made the right one current.
    QvScenario* s = engine->currentScenario;
    if (s == nullptr || s->actionRecord == nullptr) return 0;
    uint32_t frame = reinterpret_cast<QvClipEntity*>(owner)->currentFrame;
    uint16_t n = ByteOrder_ReadLE16(entry + 4);
    if (n == 0) return 0;
    const uint8_t* ranges = entry + 8;
    auto first = [&](uint32_t i) { return ByteOrder_ReadLE32(ranges + 12 * i); };
    auto stop = [&](uint32_t i) { return ByteOrder_ReadLE32(ranges + 12 * i + 4); };
    uint32_t from = 0, to = n;
    // The cache remembers the last range looked at and narrows the scan, which relies on ranges
    // sorted by first frame. With ranges starting at 1, 10 and 20 and a cached index of 1, frame
    // 25 scans from index 1 onwards, while frame 5 scans indexes 0 and 1. A cached value of n or
    // more means no hint.
    if (cache != nullptr && *cache < n) {
        if (first(*cache) == frame) from = *cache, to = *cache + 1;
        else if (first(*cache) < frame) from = *cache;
        else to = *cache + 1;
    }
    int32_t match = -1;
    uint32_t visited = from;
    for (uint32_t i = from; i < to; ++i) {
        visited = i;
        // An exact search matches just the first frame of a range. Otherwise the stop frame is
        // exclusive, so a range from 10 to 20 covers frames 10 to 19.
        bool hit = exact ? first(i) == frame : (first(i) <= frame && frame < stop(i));
        if (hit) {
            match = static_cast<int32_t>(i);
            break;
        }
        // Later ranges start no earlier than this one, so none of them can be the match.
        if (first(i) >= frame) break;
    }
    // Stored even when nothing matched, so the next search still starts near the current frame.
    if (cache != nullptr) *cache = visited;
    if (match < 0) return 0;
    uint32_t offset = ByteOrder_ReadLE32(ranges + 12 * static_cast<uint32_t>(match) + 8);
    if (offset >= s->actionLength) return QV_ERR_FAILED;
    Context c{};
    c.engine = engine;
    c.owner = owner;
    c.scenario = s;
    c.self = owner->object;
    c.body = s->actionRecord + 8;
    c.end = c.body + s->actionLength;
    // Boundaries are counted from the start of the image when the record lies inside it, and from
    // the record itself when it was loaded separately. Inline strings and immediates decode
    // wrongly if this origin is not the one their padding was laid out for.
    c.align_base = s->image != nullptr && s->actionRecord >= s->image && s->actionRecord < s->image + s->imageLength
                       ? s->image : s->actionRecord;
    c.ip = c.body + offset;
    if (c.self == nullptr) return QV_ERR_OBJECT_GONE;
    uint32_t steps = 0;
    int32_t result = 0;
    while (true) {
        // Two limits apply: one for this program, and one of 50 times that size on a counter kept
        // in the engine. The second bounds handlers that keep starting one another, where each
        // program alone would stay within its budget.
        if (++steps > QV_ACTION_STEP_BUDGET || ++engine->actionSteps > 50 * QV_ACTION_STEP_BUDGET) {
            note(c, QV_ERR_FAILED);
            break;
        }
        if (!step(c)) break;
        // An instruction may have removed or replaced the owner, and going on would act for an
        // entity that is no longer there. This result takes precedence over an error noted
        // earlier.
        if (c.self->entity != owner) {
            result = QV_ERR_OBJECT_GONE;
            break;
        }
    }
    clear_reg(c);
    if (result != 0) return result;
    return c.error != 0 ? c.error : QV_WALK_SKIP;
}

// Runs the handlers stored on a clip's direct children, limited to buttons and the two container
// kinds, whose kind and key both match. A failure does not stop the search: the remaining handlers
// still run and the first error is returned, or else the last result.
int32_t run_for_kind(QvEngine* engine, QvEngineObjectEntity* owner, uint8_t kind, uint16_t key) {
    if (engine == nullptr || owner == nullptr || owner->object == nullptr) return 0;
    QvEngineObject* clip = owner->object;
    // Brought up to date as for any call on it; it no longer rests only once a handler runs
    // (most clips have none for most events, and the screen's tick event reaches every clip).
    QvEngine_enterFrameOf(engine, clip);
    int32_t first_error = 0;
    int32_t last = 0;
    bool matched = false;
    bool unsettled = false;
    for (QvEngineObject* child = clip->firstChild; child != nullptr; child = child->next) {
        if (child->entity == nullptr) continue;
        uint8_t k = child->kind;
        if (k != QV_KIND_BUTTON && k != QV_KIND_CONTAINER && k != QV_KIND_MOVIE_CONTAINER) continue;
        const uint8_t* table = child->handlers;
        if (table == nullptr) continue;
        uint16_t count = ByteOrder_ReadLE16(table);
        const uint8_t* entry = table + 4;
        for (uint16_t i = 0; i < count; ++i) {
            uint16_t ranges = ByteOrder_ReadLE16(entry + 4);
            if (entry[0] == kind && ByteOrder_ReadLE16(entry + 2) == key) {
                // Set before the handler runs, so QV_HANDLED_KIND5 reports that a matching entry
                // exists even if none of its frame ranges covers the current frame.
                if (kind == 5) matched = true;
                if (!unsettled) QvEngineObject_unsettle(clip);
                unsettled = true;
                int32_t rc = run_handler(engine, owner, entry, nullptr, 0);
                if (rc < 0 && first_error == 0) first_error = rc;
                last = rc;
                // The handler may have detached the owner from its clip, in which case the child
                // list and table being walked can no longer be relied on.
                if (owner->object != clip) return first_error != 0 ? first_error : QV_ERR_OBJECT_GONE;
            }
            // Entries vary in size, so skipped ones must be measured too: an entry with 2 ranges
            // takes 8 + 24 = 32 bytes.
            entry += 8 + 12u * ranges;
        }
    }
    if (first_error != 0) return first_error;
    if (kind == 5 && matched) return last | QV_HANDLED_KIND5;
    return last;
}

// Like run_for_kind, but searches the table of one given object and compares the kind only, so
// entries run whatever their key is. It neither brings the clip's frame up to date nor unsettles
// it.
int32_t run_own_kind(QvEngine* engine, QvEngineObjectEntity* owner, QvEngineObject* object, uint8_t kind) {
    if (engine == nullptr || owner == nullptr || object == nullptr || object->handlers == nullptr) return 0;
    QvEngineObject* clip = owner->object;
    const uint8_t* entry = object->handlers + 4;
    int32_t first_error = 0, last = 0;
    for (uint16_t i = 0, count = ByteOrder_ReadLE16(object->handlers); i < count; ++i) {
        uint16_t ranges = ByteOrder_ReadLE16(entry + 4);
        if (entry[0] == kind) {
            int32_t rc = run_handler(engine, owner, entry, nullptr, 0);
            if (rc < 0 && first_error == 0) first_error = rc;
            last = rc;
            if (owner->object != clip) return first_error != 0 ? first_error : QV_ERR_OBJECT_GONE;
        }
        entry += 8 + 12u * ranges;
    }
    return first_error != 0 ? first_error : last;
}

}  // namespace

// An action can destroy its owner (a goto of the parent that drops it, an unload of its
// scenario); the owner's memory is held until the outermost runner has looked at it.
QvEngineObject* QvAction_resolveTarget(QvEngine* engine, QvScenario* scenario, QvEngineObject* self, uint32_t index) {
    QvEngineObject* object = self;
    if (index != 0) {
        const char* path = scenario_string(scenario, index);
        object = path != nullptr ? QvEngineMovie_findObject(self, path) : nullptr;
    }
    QvPtrStack* stack = engine != nullptr ? engine->objectStack : nullptr;
    // Records the object so that step can drop it when the instruction ends. If the stack is full
    // the object is returned all the same, just without an entry.
    if (object != nullptr && stack != nullptr && stack->count < stack->capacity) stack->entry[stack->count++] = object;
    return object;
}

QvVariable* QvAction_getVariable(QvScenario* scenario, QvEngineObject* self, uint32_t index, int32_t* error) {
    QvEngineObject* holder = nullptr;
    const char* name = nullptr;
    int32_t rc = 0;
    bool split = split_variable(scenario, self, index, &holder, &name, &rc);
    // The error covers a string or path copy that could not be had. A path that names no object
    // returns null with the error at 0, so callers have to test the pointer as well.
    if (error != nullptr) *error = rc;
    if (!split || holder == nullptr) return nullptr;
    return QvEngineObjectEntity_findVariable(holder, name);
}

int32_t QvAction_runHandler(QvEngine* engine, QvEngineObjectEntity* owner, const uint8_t* entry, uint32_t* cache,
                            int32_t exact) {
    // Enter and leave must stay paired around the whole run, which is why the early returns live
    // in the inner function. The same holds for the two runners below.
    QvEngine_enterActions(engine);
    int32_t rc = run_handler(engine, owner, entry, cache, exact);
    QvEngine_leaveActions(engine);
    return rc;
}

int32_t QvAction_runForKind(QvEngine* engine, QvEngineObjectEntity* owner, uint8_t kind, uint16_t key) {
    QvEngine_enterActions(engine);
    int32_t rc = run_for_kind(engine, owner, kind, key);
    QvEngine_leaveActions(engine);
    return rc;
}

int32_t QvAction_runOwnKind(QvEngine* engine, QvEngineObjectEntity* owner, QvEngineObject* object, uint8_t kind) {
    QvEngine_enterActions(engine);
    int32_t rc = run_own_kind(engine, owner, object, kind);
    QvEngine_leaveActions(engine);
    return rc;
}
