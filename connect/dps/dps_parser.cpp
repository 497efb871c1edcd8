// DPS_parser: a printer's text, read by a small event-driven scanner and an element machine that
// knows the print vocabulary, becomes one record. The text comes from outside: every loop is
// bounded by the text, nothing is written past it, and no element nesting is kept.
#include <cstring>

#include "connect/dps/dps_xml.h"
#include "connect/ptp/pfw_alloc.h"

namespace dps_parser_file {

// The four characters XML counts as white space. The scanner ends names at them and
// dps_XmlNormalise folds runs of them into one space.
bool dps_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// ---- scanner ---------------------------------------------------------------------------------------------------

struct Scan {
    // The scanner's position in the caller's buffer. Names and values given to the callbacks point
    // into that buffer and end at a NUL written over the character that followed them, so they
    // live as long as the buffer does.
    char* at;
    const DpsXmlCallbacks& cb;
};

// -1 when a callback asked to stop.
int stop_if(int answer) { return answer == 1 ? -1 : 0; }

// A name from `s.at`: NUL-terminated in place; the character that ended it is returned (0 for
// the end of the text or a character no name may hold).
char take_name(Scan& s, char** name) {
    *name = s.at;
    // "?" is not among the ending characters, so "<?xml version" yields the name "?xml", the
    // spelling on_start compares with.
    while (*s.at != 0 && !dps_xml_space(*s.at) && *s.at != '/' && *s.at != '>' && *s.at != '=' && *s.at != '<' &&
           *s.at != '"' && *s.at != '\'') {
        ++s.at;
    }
    char stop = *s.at;
    // An empty name is refused as well: in "< a>" the space stops the loop at once. Nothing has
    // been written at this point, so the text is left uncut.
    if (stop == 0 || stop == '<' || stop == '"' || stop == '\'' || s.at == *name) return 0;
    *s.at++ = 0;
    // The ending character is already overwritten, so this return value is how the callers learn
    // whether the tag closed, goes on with attributes or met "=".
    return stop;
}
void skip_space(Scan& s) {
    while (dps_xml_space(*s.at)) ++s.at;
}
// Skips to the character after `c`; false when the text ends first.
bool skip_past(Scan& s, char c) {
    while (*s.at != 0 && *s.at != c) ++s.at;
    // The NUL is not stepped over, so no caller can run past the end of the text.
    if (*s.at == 0) return false;
    ++s.at;
    return true;
}

// Entered after "<!". A comment runs to "-->", so a ">" inside it is passed over, while any other
// declaration ends at its first ">". Neither reaches the callbacks.
int32_t comment_or_declaration(Scan& s) {
    if (s.at[0] == '-') {
        if (s.at[1] != '-') return -2;
        s.at += 2;
        for (; *s.at != 0; ++s.at) {
            // Looking ahead stays inside the text because each test runs only if the one before it
            // matched, and the closing NUL matches none.
            if (s.at[0] == '-' && s.at[1] == '-' && s.at[2] == '>') {
                s.at += 3;
                return 0;
            }
        }
        return -2;
    }
    return skip_past(s, '>') ? 0 : -2;
}

// The name is not compared with the element that was opened. The element machine decides by its
// state whether this end means anything.
int32_t end_tag(Scan& s) {
    char* name = nullptr;
    char stop = take_name(s, &name);
    if (stop == 0 || stop == '/' || stop == '=') return -2;
    if (stop != '>') {
        skip_space(s);
        if (*s.at != '>') return -2;
        ++s.at;
    }
    return stop_if(s.cb.end(s.cb.context, name));
}

// After a start tag's name: attributes up to ">" or "/>" (or "?>" closing an instruction).
int32_t attributes(Scan& s, char* element) {
    char again = 0;  // a "/" or ">" that ended an attribute name (its place now holds the NUL)
    for (;;) {
        // In "<a b>" take_name has put a NUL over the ">" after b, so the buffer no longer shows
        // it. The saved character stands in for it, and s.at is not advanced because it already
        // lies behind that place.
        char c = again;
        if (c == 0) {
            skip_space(s);
            c = *s.at;
            if (c == 0) return -2;
            if (c == '>' || c == '/' || c == '?') ++s.at;
        }
        again = 0;
        if (c == '>') return 0;
        if (c == '/' || c == '?') {
            // A self-closing element gets its end event here, with the name kept from the start
            // tag, so on_end sees the same pair of events as for a separate end tag. An
            // instruction such as "?xml" is ended the same way.
            if (int32_t r = stop_if(s.cb.end(s.cb.context, element)); r != 0) return r;
            if (c == '/') {
                skip_space(s);
                if (*s.at != '>') return -2;
                ++s.at;
                return 0;
            }
            return skip_past(s, '>') ? 0 : -2;
        }
        char* name = nullptr;
        char stop = take_name(s, &name);
        if (stop == 0) return -2;
        // White space may stand before the "=". If none follows it, s.at already stands at the
        // next name or at the end of the tag, and this name counts as an attribute without a
        // value.
        if (dps_xml_space(stop)) {
            skip_space(s);
            if (*s.at == '=') {
                stop = '=';
                ++s.at;
            }
        }
        if (stop != '=') {
            // An attribute without a value; what ended it is looked at again.
            if (stop == '/' || stop == '>') again = stop;
            // The value is null here, so an attribute callback has to test for it before reading.
            if (int32_t r = stop_if(s.cb.attribute(s.cb.context, name, nullptr)); r != 0) return r;
            continue;
        }
        skip_space(s);
        char quote = *s.at;
        // A value without quotes ends the scan as a syntax error.
        if (quote != '"' && quote != '\'') return -2;
        // The value ends at the same kind of quote that opened it, so an apostrophe may stand
        // between double quotes. Entities in it are passed on as written.
        char* value = ++s.at;
        while (*s.at != 0 && *s.at != quote) ++s.at;
        if (*s.at == 0) return -2;
        *s.at++ = 0;
        if (int32_t r = stop_if(s.cb.attribute(s.cb.context, name, value)); r != 0) return r;
    }
}

int32_t start_tag(Scan& s) {
    char* name = nullptr;
    char stop = take_name(s, &name);
    if (stop == 0 || stop == '=') return -2;
    // The start event goes out before the attributes are read, so on_attribute already finds the
    // state and the element name that on_start has set.
    if (int32_t r = stop_if(s.cb.start(s.cb.context, name)); r != 0) return r;
    if (stop == '>') return 0;
    if (stop == '/') {
        if (int32_t r = stop_if(s.cb.end(s.cb.context, name)); r != 0) return r;
        skip_space(s);
        if (*s.at != '>') return -2;
        ++s.at;
        return 0;
    }
    return attributes(s, name);
}

// After "<".
int32_t markup(Scan& s) {
    // Each branch returns 0 to go on, -1 when a callback stopped the scan, or -2 for text that is
    // not well formed or ends inside a tag.
    switch (*s.at) {
    case '!':
        ++s.at;
        return comment_or_declaration(s);
    case '/':
        ++s.at;
        return end_tag(s);
    case 0:
        return -2;
    default:
        return start_tag(s);  // "?" stays part of an instruction's name
    }
}

// ---- text normalisation ---------------------------------------------------------------------------------------

int digit_value(char c, bool hex) {
    if (c >= '0' && c <= '9') return c - '0';
    if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A character reference at `at` ("&#..;"): its length and value; 0 when it is none.
uint32_t character_reference(const char* at, uint32_t* value) {
    // Only a small "x" selects hexadecimal. With "&#X41;" no decimal digit follows the "#", so it
    // is no reference and stays in the text as it is.
    bool hex = at[2] == 'x';
    const char* p = at + (hex ? 3 : 2);
    uint64_t v = 0;
    uint32_t digits = 0;
    for (int d; (d = digit_value(*p, hex)) >= 0; ++p) {
        v = v * (hex ? 16 : 10) + uint32_t(d);
        // Testing after each digit keeps v within 32 bits before the next multiplication, so the
        // 64-bit product cannot wrap however many digits are sent.
        if (v > 0xFFFFFFFFu) return 0;
        ++digits;
    }
    if (digits == 0 || *p != ';') return 0;
    *value = uint32_t(v);
    // The length covers everything from "&" to ";": "&#65;" gives length 5 and value 65.
    return uint32_t(p + 1 - at);
}

// ---- the element machine ---------------------------------------------------------------------------------------

enum Param : uint32_t {
    // Each value is the index at which dps_ParameterName holds the element's name, and also the
    // bit number in ctx.seen. The indices 0 to 31 fill that word, so P_NONE has no bit of its own.
    P_RESULT = 0, P_SERVICE_AVAILABLE, P_DPS_VERSIONS, P_VENDOR_NAME, P_VENDOR_VERSION, P_PRODUCT_NAME, P_SERIAL_NO,
    P_CAPABILITY, P_QUALITIES, P_PAPER_SIZES, P_PAPER_TYPES, P_FILE_TYPES, P_DATE_PRINTS, P_FILE_NAME_PRINTS,
    P_IMAGE_OPTIMIZES, P_LAYOUTS, P_FIXED_SIZES, P_CROPPINGS, P_PROGRESS, P_PRT_PID, P_FILE_PATH, P_COPY_ID,
    P_IMAGES_PRINTED, P_SERVICE_STATUS, P_JOB_END_REASON, P_ERROR_STATUS, P_ERROR_REASON, P_DISCONNECT_ENABLE,
    P_CAPABILITY_CHANGED, P_NEW_JOB_OK, P_BASE_PATH_ID, P_FILE_ID, P_NONE = 32,
};

// The numeric order is used in range tests. States from S_CONFIGURE to 26 are operations whose
// values on_text reads, and those up to S_DEVICE_STATUS also take the result into their record
// there. S_RESULT, S_AFTER_RESULT and S_ERROR have to stay above 26.
enum State : uint8_t {
    S_IDLE = 0, S_START = 0, S_DPS = 1, S_CLOSED = 2, S_INPUT = 3, S_AFTER_INPUT = 4, S_OUTPUT = 5,
    S_AFTER_OUTPUT = 6, S_CONFIGURE = 7, S_CAPABILITY = 9, S_JOB_STATUS = 11, S_DEVICE_STATUS = 13,
    S_START_JOB = 15, S_ABORT_JOB = 17, S_CONTINUE_JOB = 19, S_NOTIFY_JOB = 21, S_NOTIFY_DEVICE = 23,
    S_FILE_ID = 25, S_RESULT = 37, S_AFTER_RESULT = 38, S_ERROR = 100,
};

// Everything known about the message being read. The state decides the type behind `record`, so
// both must change together. `name` points into the parse copy. `resultSeen` goes from 0 to 1 when
// the result is read into `holder`, and to 2 when it has been copied into a record.
struct Context {
    uint8_t state;
    bool running;
    uint8_t direction;
    uint8_t error;
    uint8_t operation;
    void* record;
    const char* name;
    DpsResultRec* holder;
    uint32_t resultSeen;
    uint32_t lastEvent;  // 2 after a start tag, 1 after an end tag
    uint32_t seen;       // parameters read, bit by parameter index
};
Context ctx;

constexpr uint32_t bit(uint32_t p) { return 1u << p; }

// An unknown name gives P_NONE. Callers must test for it before using bit(), since shifting a
// 32-bit value by 32 is undefined.
uint32_t parameter_of(const char* name) {
    for (uint32_t p = 0; p < 32; ++p) {
        if (std::strcmp(name, dps_ParameterName(p)) == 0) return p;
    }
    return P_NONE;
}
uint8_t operation_of(const char* name) {
    for (uint32_t op = 1; op <= 15; ++op) {
        if (std::strcmp(name, dps_OperationName(op)) == 0) return uint8_t(op);
    }
    return DPS_OP_UNKNOWN;
}

// In S_ERROR later start tags, attributes and texts change nothing, but the scan runs on to the
// end. A syntax error further along therefore still replaces the error kept here.
void fail(uint8_t error) {
    ctx.error = error;
    ctx.state = S_ERROR;
}

template <typename T>
T* make_record() {
    // The record belongs to ctx until dps_ParseMessage hands it out or frees it. On failure the
    // state becomes S_ERROR, so callers set their operation state only when they got a record.
    auto* r = static_cast<T*>(pfw_calloc(nullptr, sizeof(T), __LINE__, "DPS_parser"));
    if (r == nullptr) fail(DPS_PARSE_MEMORY);
    ctx.record = r;
    return r;
}

// The pointer is cleared because this runs at every end tag in S_ERROR and once more when the
// parse finishes.
void free_holder() {
    pfw_free(nullptr, ctx.holder);
    ctx.holder = nullptr;
}

void copy_result_into_record() {
    // Does nothing until a result has been read and nothing again once it was copied, so it can be
    // called from several places without harm.
    if (ctx.resultSeen != 1 || ctx.record == nullptr || ctx.holder == nullptr) return;
    *static_cast<DpsResultRec*>(ctx.record) = *ctx.holder;  // every response record starts with it
    ctx.resultSeen = 2;
}

void create_output_record(const char* name);

void start_input_operation(const char* name) {
    ctx.operation = operation_of(name);
    switch (ctx.operation) {
    case DPS_OP_NOTIFY_JOB_STATUS:
        if (auto* r = make_record<DpsJobStatusRec>()) {
            // The defaults have to be in place before any value is read, since elements the
            // printer leaves out keep them.
            dps_InitJobStatus(r);
            ctx.state = S_NOTIFY_JOB;
        }
        return;
    case DPS_OP_NOTIFY_DEVICE_STATUS:
        if (make_record<DpsDeviceStatusRec>() != nullptr) ctx.state = S_NOTIFY_DEVICE;
        return;
    case DPS_OP_GET_FILE_ID:
        if (make_record<DpsGetFileIdReq>() != nullptr) ctx.state = S_FILE_ID;
        return;
    default:
        // A request has no result to fall back on, so an operation outside these three ends the
        // reading, whether its name is known or not.
        fail(DPS_PARSE_OPERATION);
        return;
    }
}

void start_output_operation(const char* name) {
    create_output_record(name);
    // The result stands before the operation: it goes into the record at once, so that an
    // operation without any value keeps it too.
    if (ctx.state != S_AFTER_RESULT && ctx.state != S_ERROR) copy_result_into_record();
}

void create_output_record(const char* name) {
    uint8_t op = operation_of(name);
    if (op == DPS_OP_UNKNOWN) {
        ctx.error = DPS_PARSE_OPERATION;  // the state stays: the result alone may still be taken
        ctx.operation = op;
        return;
    }
    ctx.operation = op;
    switch (op) {
    case DPS_OP_CONFIGURE:
        if (make_record<DpsConfigureRsp>() != nullptr) ctx.state = S_CONFIGURE;
        return;
    case DPS_OP_GET_CAPABILITY:
        if (auto* r = make_record<DpsCapabilityRsp>()) {
            // Bit 0 is set before any paperSize attribute is read, so an answer without that
            // attribute still carries it.
            dps_SetBit(r->paperSize.bits, 0);
            ctx.state = S_CAPABILITY;
        }
        return;
    case DPS_OP_GET_JOB_STATUS:
        if (auto* r = make_record<DpsJobStatusRsp>()) {
            dps_InitJobStatus(&r->status);
            ctx.state = S_JOB_STATUS;
        }
        return;
    case DPS_OP_GET_DEVICE_STATUS:
        if (make_record<DpsDeviceStatusRsp>() != nullptr) ctx.state = S_DEVICE_STATUS;
        return;
    case DPS_OP_START_JOB:
    case DPS_OP_ABORT_JOB:
    case DPS_OP_CONTINUE_JOB:
        // The client reads the result of each of the three.
        if (make_record<DpsResultRec>() != nullptr) {
            ctx.state = op == DPS_OP_START_JOB ? S_START_JOB : op == DPS_OP_ABORT_JOB ? S_ABORT_JOB : S_CONTINUE_JOB;
        }
        return;
    default:
        // A name that is known but is no answer handled here ends the reading. This differs from
        // an unknown name above, where the result alone can still be delivered.
        fail(DPS_PARSE_OPERATION);
        return;
    }
}

// Like the other three callbacks it answers 0 in every case: problems are recorded in ctx and the
// scanner is not stopped.
int on_start(void*, const char* name) {
    ctx.name = name;
    ctx.lastEvent = 2;
    switch (ctx.state) {
    case S_START:
        if (std::strcmp(name, "?xml") == 0) break;
        if (std::strcmp(name, "dps") == 0) {
            ctx.state = S_DPS;
        } else {
            fail(DPS_PARSE_ROOT);
        }
        break;
    case S_DPS:
        // An instruction or a repeated dps element inside dps is passed over without a change of
        // state.
        if (std::strcmp(name, "?xml") == 0 || std::strcmp(name, "dps") == 0) break;
        if (std::strcmp(name, "input") == 0) {
            ctx.state = S_INPUT;
            ctx.direction = DPS_DIR_REQUEST;
        } else if (std::strcmp(name, "output") == 0) {
            ctx.state = S_OUTPUT;
            ctx.direction = DPS_DIR_RESPONSE;
        } else {
            fail(DPS_PARSE_NO_BODY);
        }
        break;
    case S_INPUT:
        start_input_operation(name);
        break;
    case S_OUTPUT:
        // The result comes before the operation, when the type of the record is not known yet, so
        // it is read into a holder of its own first.
        if (ctx.holder == nullptr) {
            ctx.holder = static_cast<DpsResultRec*>(pfw_calloc(nullptr, sizeof(DpsResultRec), __LINE__, "DPS_parser"));
            if (ctx.holder == nullptr) {
                fail(DPS_PARSE_MEMORY);
                break;
            }
        }
        // Any other element leaves the state at S_OUTPUT. An operation that stands before the
        // result therefore creates no record.
        if (std::strcmp(name, "result") == 0) ctx.state = S_RESULT;
        break;
    case S_AFTER_RESULT:
        start_output_operation(name);
        break;
    default:
        break;
    }
    return 0;
}

// A response without an operation element: the result alone, as operation 0.
void result_only() {
    if (ctx.resultSeen != 1 || ctx.record != nullptr || ctx.holder == nullptr) return;
    // With a known operation the result is not handed out on its own, so a failure to build that
    // operation's record is not hidden.
    if (ctx.operation != DPS_OP_NONE && ctx.operation != DPS_OP_UNKNOWN) return;
    auto* r = static_cast<DpsResultRec*>(pfw_calloc(nullptr, sizeof(DpsResultRec), __LINE__, "DPS_parser"));
    if (r == nullptr) {
        fail(DPS_PARSE_MEMORY);
        return;
    }
    *r = *ctx.holder;
    ctx.record = r;
    ctx.resultSeen = 2;
    ctx.operation = DPS_OP_NONE;
    // Only the unknown operation's error is forgiven; a result that failed its rule stays one.
    if (ctx.error == DPS_PARSE_OPERATION) ctx.error = DPS_PARSE_OK;
}

int on_end(void*, const char* name) {
    ctx.name = name;
    ctx.lastEvent = 1;
    const bool isDps = std::strcmp(name, "dps") == 0;
    switch (ctx.state) {
    case S_START:
    case S_DPS:
        if (isDps) ctx.state = S_CLOSED;
        break;
    case S_RESULT:
        // Elements nested in result end here without effect. Only result's own end tag opens the
        // way for the operation.
        if (std::strcmp(name, "result") == 0) ctx.state = S_AFTER_RESULT;
        break;
    case S_OUTPUT:
    case S_AFTER_RESULT:
        if (std::strcmp(name, "output") == 0) {
            result_only();
            // result_only may have run out of memory, and that S_ERROR must not be overwritten.
            if (ctx.state != S_ERROR) ctx.state = S_AFTER_OUTPUT;
        }
        break;
    case S_AFTER_INPUT:
    case S_AFTER_OUTPUT:
        if (isDps) ctx.state = S_CLOSED;
        break;
    case S_ERROR:
        free_holder();
        break;
    default:
        // The operation's own end tag matches none of these names, so its state lasts until input,
        // output or dps closes. Since on_start ignores elements in these states, a second
        // operation in the same body creates nothing.
        if (ctx.state >= S_CONFIGURE && ctx.state <= 26) {
            if (ctx.state == S_START_JOB || ctx.state == S_ABORT_JOB || ctx.state == S_CONTINUE_JOB) {
                copy_result_into_record();
            }
            if (std::strcmp(name, "input") == 0) ctx.state = S_AFTER_INPUT;
            else if (std::strcmp(name, "output") == 0) ctx.state = S_AFTER_OUTPUT;
            else if (isDps) ctx.state = S_CLOSED;
        }
        break;
    }
    return 0;
}

int on_attribute(void*, const char* name, const char* value) {
    if (ctx.state != S_CAPABILITY || value == nullptr || std::strcmp(name, "paperSize") != 0) return 0;
    // ctx.name is still the element that carries the attribute, because the scanner reports
    // attributes between its start and its end event.
    if (ctx.name == nullptr || (std::strcmp(ctx.name, "paperTypes") != 0 && std::strcmp(ctx.name, "layouts") != 0)) {
        return 0;
    }
    auto* r = static_cast<DpsCapabilityRsp*>(ctx.record);
    if (!dps_DecodePaperSizes(value, &r->paperSize)) fail(DPS_PARSE_VALUE);
    return 0;
}

template <size_t N>
void copy_text(char (&out)[N], const char* text) {
    // Text that does not fit is cut without an error, and the last place is set to NUL since
    // strncpy leaves it out for long text. With N = 4, "abcdef" becomes "abc".
    std::strncpy(out, text, N - 1);
    out[N - 1] = 0;
}
bool identity_text(const char* text) {
    uint32_t n = 0;
    for (; text[n] != 0; ++n) {
        // Accepts printable ASCII of up to 64 characters: the character at index 63 passes and one
        // at index 64 fails. An empty text is accepted.
        if (uint8_t(text[n]) < 0x20 || uint8_t(text[n]) > 0x7E || n >= 64) return false;
    }
    return true;
}

// A failed strict value ends the reading with error 1.
void strict(bool ok) {
    if (!ok) fail(DPS_PARSE_VALUE);
}

// Decoders wrapped in strict() end the reading when they fail. The vendor version's answer is
// ignored, and a long serial number is cut, so neither can spoil the whole response.
void configure_value(DpsConfigureRsp& r, uint32_t p, const char* text) {
    switch (p) {
    case P_SERVICE_AVAILABLE: strict(dps_DecodeServiceAvailable(text, &r.printServiceAvailable)); break;
    case P_DPS_VERSIONS: strict(dps_DecodeVersions(text, r.dpsVersions, 2)); break;
    case P_VENDOR_VERSION: dps_DecodeVersions(text, &r.vendorSpecificVersion, 1); break;
    case P_VENDOR_NAME:
        if (identity_text(text)) copy_text(r.vendorName, text);
        else fail(DPS_PARSE_VALUE);
        break;
    case P_PRODUCT_NAME:
        if (identity_text(text)) copy_text(r.productName, text);
        else fail(DPS_PARSE_VALUE);
        break;
    case P_SERIAL_NO: copy_text(r.serialNo, text); break;
    default: break;
    }
}

// The capability element whose values a parameter holds; 0 for a parameter that holds none.
uint32_t capability_item_of(uint32_t p) {
    switch (p) {
    case P_QUALITIES: return DPS_CAP_QUALITIES;
    case P_PAPER_SIZES: return DPS_CAP_PAPER_SIZES;
    case P_PAPER_TYPES: return DPS_CAP_PAPER_TYPES;
    case P_FILE_TYPES: return DPS_CAP_FILE_TYPES;
    case P_DATE_PRINTS: return DPS_CAP_DATE_PRINTS;
    case P_FILE_NAME_PRINTS: return DPS_CAP_FILE_NAME_PRINTS;
    case P_IMAGE_OPTIMIZES: return DPS_CAP_IMAGE_OPTIMIZES;
    case P_LAYOUTS: return DPS_CAP_LAYOUTS;
    case P_FIXED_SIZES: return DPS_CAP_FIXED_SIZES;
    case P_CROPPINGS: return DPS_CAP_CROPPINGS;
    default: return 0;
    }
}

void capability_value(DpsCapabilityRsp& r, uint32_t p, const char* text) {
    // The values of one element share their place with those of the others: a second element
    // in the answer starts from nothing instead of reading the first one's bytes as its own.
    const uint32_t item = capability_item_of(p);
    // If qualities came first and paper types follow, item differs and the shared bytes are
    // cleared. A repeated element of the same kind keeps what is there and decodes on top of it.
    if (item != 0 && r.item != 0 && r.item != item) r.values = {};
    switch (p) {
    case P_QUALITIES: r.item = DPS_CAP_QUALITIES; strict(dps_DecodeQualities(text, &r.values.set)); break;
    case P_PAPER_SIZES:
        r.item = DPS_CAP_PAPER_SIZES;
        // Bit 0 is set first, as for the paperSize attribute, so it does not depend on what the
        // printer lists.
        dps_SetBit(r.values.paperSizes.bits, 0);
        strict(dps_DecodePaperSizes(text, &r.values.paperSizes));
        break;
    case P_PAPER_TYPES:
        r.item = DPS_CAP_PAPER_TYPES;
        strict(dps_DecodePaperTypes(text, &r.values.paperTypes));
        break;
    case P_FILE_TYPES: r.item = DPS_CAP_FILE_TYPES; strict(dps_DecodeFileTypes(text, &r.values.set)); break;
    case P_DATE_PRINTS: r.item = DPS_CAP_DATE_PRINTS; strict(dps_DecodeChoices(text, "540", &r.values.set)); break;
    case P_FILE_NAME_PRINTS:
        r.item = DPS_CAP_FILE_NAME_PRINTS;
        strict(dps_DecodeChoices(text, "550", &r.values.set));
        break;
    case P_IMAGE_OPTIMIZES:
        r.item = DPS_CAP_IMAGE_OPTIMIZES;
        strict(dps_DecodeChoices(text, "560", &r.values.set));
        break;
    case P_CROPPINGS: r.item = DPS_CAP_CROPPINGS; strict(dps_DecodeChoices(text, "590", &r.values.set)); break;
    case P_LAYOUTS:
        r.item = DPS_CAP_LAYOUTS;
        strict(dps_DecodeLayouts(text, &r.values.layouts.flags, &r.values.layouts.set));
        break;
    case P_FIXED_SIZES: r.item = DPS_CAP_FIXED_SIZES; strict(dps_DecodeFixedSizes(text, &r.values.set)); break;
    default: break;
    }
}

// Serves both the response and the printer's own notification. Progress is the one value whose
// failure ends the reading, and a path that is too long is cut.
void job_status_value(DpsJobStatusRec& r, uint32_t p, const char* text) {
    switch (p) {
    case P_PRT_PID: dps_DecodeThreeDigits(text, &r.prtPID); break;
    case P_FILE_PATH: copy_text(r.filePath, text); break;
    case P_COPY_ID: dps_DecodeCopyId(text, &r.copyID); break;
    case P_PROGRESS: strict(dps_DecodeProgress(text, &r.pagesDone, &r.pagesTotal)); break;
    case P_IMAGES_PRINTED: dps_DecodeThreeDigits(text, &r.imagesPrinted); break;
    default: break;
    }
}

void device_status_value(DpsDeviceStatusRec& r, uint32_t p, const char* text, bool reasonStrict) {
    switch (p) {
    case P_SERVICE_STATUS: strict(dps_DecodeServiceStatus(text, &r.dpsPrintServiceStatus)); break;
    case P_JOB_END_REASON: dps_DecodeJobEndReason(text, &r.jobEndReason); break;
    case P_ERROR_STATUS: strict(dps_DecodeErrorStatus(text, &r.errorStatus)); break;
    case P_ERROR_REASON: {
        // The error reason is decoded in both cases, but a bad one is an error only in a response.
        // In a notification it is let pass, and the element still counts as seen.
        bool ok = dps_DecodeErrorReason(text, &r.errorReason);
        if (reasonStrict) strict(ok);
        break;
    }
    case P_DISCONNECT_ENABLE: dps_DecodeBoolean(text, "740", &r.disconnectEnable); break;
    case P_CAPABILITY_CHANGED: dps_DecodeBoolean(text, "750", &r.capabilityChanged); break;
    case P_NEW_JOB_OK: strict(dps_DecodeBoolean(text, "760", &r.newJobOK)); break;
    default: break;
    }
}

void file_id_value(DpsGetFileIdReq& r, uint32_t p, const char* text) {
    switch (p) {
    case P_BASE_PATH_ID: strict(dps_DecodeHexId(text, &r.basePathID)); break;
    case P_FILE_PATH:
        // A path that is too long is refused here instead of cut, because a shortened path would
        // name a different file.
        if (std::strlen(text) > sizeof r.filePath - 1) fail(DPS_PARSE_VALUE);
        else copy_text(r.filePath, text);
        break;
    default: break;
    }
}

int on_text(void*, char* text) {
    // Only text directly after a start tag is a value. In "<a>1<b>2</b>3</a>" the 1 belongs to a
    // and the 2 to b, while the 3 follows an end tag and is ignored. An empty element brings no
    // text event, so it is not marked as seen.
    if (ctx.lastEvent != 2 || ctx.name == nullptr) return 0;
    ctx.lastEvent = 0;
    dps_XmlNormalise(text);
    if (ctx.state == S_RESULT) {
        // Only the error is set, not S_ERROR, so reading goes on and the operation is still
        // recognised.
        if (ctx.holder != nullptr && !dps_DecodeResult(text, ctx.holder)) ctx.error = DPS_PARSE_VALUE;
        ctx.resultSeen = 1;
        return 0;
    }
    if (ctx.state < S_CONFIGURE || ctx.state > 26 || ctx.record == nullptr) return 0;
    // The numeric limit picks the four response records that hold more than a result. The three
    // job answers get theirs at an end tag, and the requests have none.
    if (ctx.state <= S_DEVICE_STATUS) copy_result_into_record();
    const uint32_t p = parameter_of(ctx.name);
    if (p == P_NONE) return 0;
    // The bit says that the element arrived with text, not that its value was decoded well.
    ctx.seen |= bit(p);
    switch (ctx.state) {
    case S_CONFIGURE: configure_value(*static_cast<DpsConfigureRsp*>(ctx.record), p, text); break;
    case S_CAPABILITY: capability_value(*static_cast<DpsCapabilityRsp*>(ctx.record), p, text); break;
    case S_JOB_STATUS: job_status_value(static_cast<DpsJobStatusRsp*>(ctx.record)->status, p, text); break;
    case S_NOTIFY_JOB: job_status_value(*static_cast<DpsJobStatusRec*>(ctx.record), p, text); break;
    case S_DEVICE_STATUS:
        device_status_value(static_cast<DpsDeviceStatusRsp*>(ctx.record)->status, p, text, true);
        break;
    case S_NOTIFY_DEVICE: device_status_value(*static_cast<DpsDeviceStatusRec*>(ctx.record), p, text, false); break;
    case S_FILE_ID: file_id_value(*static_cast<DpsGetFileIdReq*>(ctx.record), p, text); break;
    default: break;
    }
    return 0;
}

// A printer request must carry what the camera answers on.
void verify_request() {
    // Runs after the scan, when all elements have been seen. An earlier error is kept, and
    // responses are not checked here.
    if (ctx.direction != DPS_DIR_REQUEST || ctx.error != DPS_PARSE_OK || ctx.record == nullptr) return;
    bool ok = true;
    switch (ctx.operation) {
    case DPS_OP_NOTIFY_JOB_STATUS: {
        const auto& r = *static_cast<const DpsJobStatusRec*>(ctx.record);
        // Zero of zero pages counts as no progress. The printed images are checked by their bit,
        // because zero is a valid count.
        ok = (r.pagesDone != 0 || r.pagesTotal != 0) && (ctx.seen & bit(P_IMAGES_PRINTED)) != 0;
        break;
    }
    case DPS_OP_NOTIFY_DEVICE_STATUS: {
        const uint32_t needed = bit(P_SERVICE_STATUS) | bit(P_ERROR_STATUS) | bit(P_ERROR_REASON) | bit(P_NEW_JOB_OK);
        // All four elements must have come. With three of the four bits the masked value differs
        // from `needed` and the request counts as incomplete.
        ok = (ctx.seen & needed) == needed;
        break;
    }
    case DPS_OP_GET_FILE_ID: {
        const auto& r = *static_cast<const DpsGetFileIdReq*>(ctx.record);
        ok = r.basePathID != 0 && r.filePath[0] != 0;
        break;
    }
    default: break;
    }
    if (!ok) ctx.error = DPS_PARSE_MISSING;
}

}  // namespace dps_parser_file

using namespace dps_parser_file;

// Walks the text once and cuts it in place, so the buffer must be writable and end in NUL. Returns
// 0 at the end of the text, -1 when a callback asked to stop and -2 for null or malformed text.
// Elements left open are not an error.
int32_t dps_XmlScan(char* text, const DpsXmlCallbacks& callbacks) {
    if (text == nullptr) return -2;
    Scan s{text, callbacks};
    while (*s.at != 0) {
        char c = *s.at;
        // Line breaks before a text or a tag are dropped, so tags on lines of their own cause no
        // empty text events. Breaks inside a text stay and are folded later by dps_XmlNormalise.
        if (c == '\r' || c == '\n') {
            ++s.at;
            continue;
        }
        if (c != '<') {
            char* start = s.at;
            while (*s.at != 0 && *s.at != '<') ++s.at;
            if (*s.at == 0) return 0;  // text after the last tag is not delivered
            *s.at = 0;
            if (int32_t r = stop_if(callbacks.text(callbacks.context, start)); r != 0) return r;
        }
        ++s.at;  // past "<" (or the NUL that replaced it)
        if (int32_t r = markup(s); r != 0) return r;
    }
    return 0;
}

// Works in place: no replacement is longer than what it replaces, so `out` never passes `in`. What
// has been written is not read again, so "&amp;lt;" becomes "&lt;" and not "<".
void dps_XmlNormalise(char* text) {
    static const struct {
        const char* name;
        char to;
    } kNamed[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}, {"&nbsp;", ' '}};
    char* out = text;
    const char* in = text;
    while (*in != 0) {
        if (dps_xml_space(*in)) {
            while (dps_xml_space(*in)) ++in;
            *out++ = ' ';
            continue;
        }
        if (*in == '&') {
            uint32_t value = 0;
            uint32_t n = in[1] == '#' ? character_reference(in, &value) : 0;
            if (n != 0) {
                // The value is written low byte first and zero bytes are left out, so "&#x4142;"
                // gives "BA" and "&#0;" gives nothing. Four bytes at most come from a reference
                // that is longer than that.
                for (; value != 0; value >>= 8) {
                    if ((value & 0xFF) != 0) *out++ = char(value & 0xFF);
                }
                in += n;
                continue;
            }
            bool named = false;
            for (const auto& e : kNamed) {
                size_t len = std::strlen(e.name);
                if (std::strncmp(in, e.name, len) == 0) {
                    *out++ = e.to;
                    in += len;
                    named = true;
                    break;
                }
            }
            if (named) continue;
        }
        *out++ = *in++;
    }
    *out = 0;
}

// Takes over `text` and frees it on every path, refusals included. The caller gets the record only
// with DPS_PARSE_OK and must free it then. After most errors `out` still names the direction and
// operation, which the service core uses to word its refusal.
int32_t dps_ParseMessage(char* text, uint32_t length, DpsParsed* out) {
    DpsParsed none{0, 0, nullptr};
    if (out != nullptr) *out = none;
    if (text == nullptr || length == 0 || length > DPS_MAX_MESSAGE) {
        pfw_free(nullptr, text);
        return DPS_PARSE_SIZE;
    }
    // ctx is a single shared object, so a parse that starts while another is running is turned
    // away.
    if (ctx.running) {
        pfw_free(nullptr, text);
        return DPS_PARSE_BUSY;
    }
    // The scan cuts its own bounded copy: the printer's bytes need not end in NUL.
    char copy[DPS_MAX_MESSAGE + 1];
    // The length was checked against DPS_MAX_MESSAGE above, so the copy and its closing NUL fit. A
    // NUL inside the message ends the scan there.
    std::memcpy(copy, text, length);
    copy[length] = 0;
    pfw_free(nullptr, text);

    ctx = Context{};
    ctx.running = true;
    const DpsXmlCallbacks callbacks{on_start, on_end, on_attribute, on_text, nullptr};
    int32_t scanned = dps_XmlScan(copy, callbacks);
    // Nothing read so far is handed out after a syntax error, and `out` keeps its empty value.
    // Resetting ctx also clears `running`, without which every later parse would be refused as
    // busy.
    if (scanned != 0) {
        pfw_free(nullptr, ctx.record);
        free_holder();
        ctx = Context{};
        return DPS_PARSE_SYNTAX;
    }
    // A response cut short after its result still counts as the result alone.
    if (ctx.state == S_AFTER_RESULT || ctx.state == S_OUTPUT) result_only();
    free_holder();
    verify_request();
    if (ctx.error != DPS_PARSE_OK) {
        pfw_free(nullptr, ctx.record);
        ctx.record = nullptr;
    } else if (ctx.direction == 0) {
        ctx.error = DPS_PARSE_NO_BODY;
        pfw_free(nullptr, ctx.record);
        ctx.record = nullptr;
    }
    // A response whose result had no text reports this error in place of any earlier one.
    if (ctx.direction == DPS_DIR_RESPONSE && ctx.resultSeen == 0) {
        ctx.error = DPS_PARSE_NO_RESULT;
        pfw_free(nullptr, ctx.record);
        ctx.record = nullptr;
    }
    // A body without an operation element hands nothing out.
    if (ctx.error == DPS_PARSE_OK && ctx.record == nullptr) ctx.error = DPS_PARSE_OPERATION;
    // The error is taken out before ctx is reset, because ctx no longer holds it afterwards.
    int32_t error = ctx.error;
    if (out != nullptr) {
        *out = DpsParsed{ctx.direction, ctx.operation, error == DPS_PARSE_OK ? ctx.record : nullptr};
    } else if (error == DPS_PARSE_OK) {
        // Without `out` nobody can take the record, so the call only checks the message.
        pfw_free(nullptr, ctx.record);
    }
    ctx = Context{};
    return error;
}
