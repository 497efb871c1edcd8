// PL320 message history and its filter, shown and set through /proc/driver/pl320.
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "drivers/corehub/pl320_priv.h"
#include "platform/klib/fs.h"

struct pl320_log_entry {
    u32 mbox;
    u32 src;
    u32 dst;
    u32 time;  // jiffies when recorded
    struct ipcm_payload payload;
};

struct pl320_filter_list {
    u8 count;  // 0: matches every value
    u32 val[4];
};

struct pl320_log_setting {
    u32 enabled;  // 0: record every message
    struct pl320_filter_list mbox;
    struct pl320_filter_list msgid;
    struct pl320_filter_list src;
    struct pl320_filter_list dst;
    u8 size;    // 1, 2 or 4 enable the data test
    u8 offset;  // into the data area, a multiple of size
    struct pl320_filter_list val;
};

static struct pl320_log_entry pl320_log[PL320_LOG_ENTRIES];
static unsigned int pl320_log_next;  // next slot to write, also the oldest
static struct pl320_log_setting pl320_setting;

void pl320_log_reset(void) {
    unsigned long flags;

    local_irq_save(flags);
    memset(pl320_log, 0, sizeof pl320_log);
    pl320_log_next = 0;
    memset(&pl320_setting, 0, sizeof pl320_setting);
    local_irq_restore(flags);
}

static int pl320_lowest_bit(u32 mask) { return mask ? __builtin_ctz(mask) : -1; }

static bool pl320_list_match(const struct pl320_filter_list* list, u32 value) {
    unsigned int i;

    if (list->count == 0) return true;
    for (i = 0; i < list->count && i < 4; i++) {
        if (list->val[i] == value) return true;
    }
    return false;
}

static bool pl320_filter_pass(const struct pl320_log_setting* s, u32 mbox, u32 src, u32 dst,
                              const struct ipcm_payload* p) {
    if (!s->enabled) return true;
    if (!pl320_list_match(&s->src, (u32)pl320_lowest_bit(src))) return false;
    if (!pl320_list_match(&s->dst, (u32)pl320_lowest_bit(dst))) return false;
    if (!pl320_list_match(&s->msgid, p->id)) return false;
    if (!pl320_list_match(&s->mbox, mbox)) return false;
    if (s->size == 1 || s->size == 2 || s->size == 4) {
        u32 value = 0;
        unsigned int i;
        // A test beyond the data area matches nothing.
        if ((unsigned int)s->offset + s->size > IPCM_DATA_MAX) return false;
        for (i = 0; i < s->size; i++) value |= (u32)p->data[s->offset + i] << (8 * i);
        if (!pl320_list_match(&s->val, value)) return false;
    }
    return true;
}

void pl320_log_record(u32 mbox, struct ipcm_msg* message) {
    struct ipcm_payload payload;
    unsigned long flags;
    u32 now;

    ipcm_payload_read(message->payload, &payload);
    if (!pl320_filter_pass(&pl320_setting, mbox, message->src, message->dst, &payload)) return;
    now = (u32)jiffies;
    local_irq_save(flags);
    pl320_log[pl320_log_next].mbox = mbox;
    pl320_log[pl320_log_next].src = message->src;
    pl320_log[pl320_log_next].dst = message->dst;
    pl320_log[pl320_log_next].time = now;
    pl320_log[pl320_log_next].payload = payload;
    pl320_log_next = (pl320_log_next + 1) % PL320_LOG_ENTRIES;
    local_irq_restore(flags);
}

// ---- reading -----------------------------------------------------------------------------------

static int pl320_put(char* page, int len, int count, const char* format, ...) __attribute__((format(printf, 4, 5)));
static int pl320_put(char* page, int len, int count, const char* format, ...) {
    va_list args;
    int n;

    if (len >= count) return len;
    va_start(args, format);
    n = vsnprintf(page + len, (size_t)(count - len), format, args);
    va_end(args);
    if (n < 0) return len;
    return len + n < count ? len + n : count - 1;
}

static int pl320_put_list(char* page, int len, int count, const char* keyword, const struct pl320_filter_list* l) {
    unsigned int i;

    if (l->count == 0) return len;
    len = pl320_put(page, len, count, "%s=%u", keyword, l->val[0]);
    for (i = 1; i < l->count && i < 4; i++) len = pl320_put(page, len, count, ",%u", l->val[i]);
    return pl320_put(page, len, count, " ");
}

int pl320_proc_read(char* page, char** start, off_t off, int count, int* eof, void* data) {
    struct pl320_log_setting s = pl320_setting;
    int len = 0;
    unsigned int i;

    (void)start;
    (void)data;
    if (off != 0) {
        *eof = 1;
        return 0;
    }
    if (count >= 300) {
        len = pl320_put(page, len, count, "[LogSetting]\n");
        len = pl320_put_list(page, len, count, "msgid", &s.msgid);
        len = pl320_put_list(page, len, count, "mbox", &s.mbox);
        len = pl320_put_list(page, len, count, "src", &s.src);
        len = pl320_put_list(page, len, count, "dst", &s.dst);
        if (s.val.count != 0) {
            len = pl320_put(page, len, count, "msg={size=%d offset=%d ", s.size, s.offset);
            len = pl320_put_list(page, len, count, "val", &s.val);
            len = pl320_put(page, len, count, "} ");
        }
        len = pl320_put(page, len, count, "\n[History]\n");
    }
    for (i = 0; i < PL320_LOG_ENTRIES && count - len >= 150; i++) {
        struct pl320_log_entry e;
        unsigned long flags;
        unsigned int b, size;

        local_irq_save(flags);
        e = pl320_log[(pl320_log_next + i) % PL320_LOG_ENTRIES];
        local_irq_restore(flags);
        size = e.payload.length <= IPCM_DATA_MAX ? e.payload.length : IPCM_DATA_MAX;
        len = pl320_put(page, len, count, "(%lu)mbox=%d src=%d dst=%d pri=%d msgid=%d msgsz=%d -",
                        (unsigned long)e.time, (int)e.mbox, pl320_lowest_bit(e.src), pl320_lowest_bit(e.dst),
                        e.payload.priority, (int)e.payload.id, e.payload.length);
        for (b = 0; b < size; b++) len = pl320_put(page, len, count, " %02x", e.payload.data[b]);
        len = pl320_put(page, len, count, "\n");
    }
    *eof = 1;
    return len;
}

// ---- the filter line ------------------------------------------------------------------------------

enum pl320_token_kind { TOK_END, TOK_NUMBER, TOK_WORD, TOK_CHAR, TOK_UNKNOWN };

struct pl320_token {
    enum pl320_token_kind kind;
    u32 number;
    const char* word;  // keyword, for TOK_WORD
    char c;            // for TOK_CHAR
    int end;           // offset just past the token
};

static const char* const pl320_keywords[] = {"msgid", "msg", "mbox", "src", "dst", "offset", "size", "val", "init"};

struct pl320_parser {
    const char* text;
    int pos;
    const char* error;
    int error_at;
};

static struct pl320_token pl320_next(struct pl320_parser* p) {
    struct pl320_token t;
    const char* s = p->text;

    memset(&t, 0, sizeof t);
    while (s[p->pos] == ' ' || s[p->pos] == '\t') p->pos++;
    if (s[p->pos] == '\0') {
        t.kind = TOK_END;
        t.end = p->pos;
        return t;
    }
    if (isdigit((unsigned char)s[p->pos])) {
        char* end;
        t.kind = TOK_NUMBER;
        t.number = (u32)strtoul(s + p->pos, &end, 0);
        p->pos = (int)(end - s);
    } else if (isalpha((unsigned char)s[p->pos])) {
        int start = p->pos;
        unsigned int i;
        while (isalpha((unsigned char)s[p->pos])) p->pos++;
        t.kind = TOK_UNKNOWN;
        if (p->pos - start <= 20) {
            for (i = 0; i < ARRAY_SIZE(pl320_keywords); i++) {
                if ((int)strlen(pl320_keywords[i]) == p->pos - start &&
                    strncmp(s + start, pl320_keywords[i], (size_t)(p->pos - start)) == 0) {
                    t.kind = TOK_WORD;
                    t.word = pl320_keywords[i];
                }
            }
        }
    } else {
        t.kind = TOK_CHAR;
        t.c = s[p->pos++];
    }
    t.end = p->pos;
    return t;
}

static struct pl320_token pl320_peek(struct pl320_parser* p) {
    int pos = p->pos;
    struct pl320_token t = pl320_next(p);
    p->pos = pos;
    return t;
}

static void pl320_fail(struct pl320_parser* p, const char* text, int at) {
    if (!p->error) {
        p->error = text;
        p->error_at = at;
    }
}

static const char pl320_invalid[] = "Invalid token found";
static const char pl320_bad_msg[] = "\"msg\" has wrong information";

static bool pl320_is_char(const struct pl320_token* t, char c) { return t->kind == TOK_CHAR && t->c == c; }
static bool pl320_is_word(const struct pl320_token* t, const char* w) {
    return t->kind == TOK_WORD && strcmp(t->word, w) == 0;
}

// "=" then 1 to 4 numbers separated by ",".
static bool pl320_parse_list(struct pl320_parser* p, struct pl320_filter_list* out) {
    struct pl320_token t = pl320_next(p);

    out->count = 0;
    if (!pl320_is_char(&t, '=')) {
        pl320_fail(p, pl320_invalid, t.end);
        return false;
    }
    for (;;) {
        t = pl320_next(p);
        if (t.kind != TOK_NUMBER || out->count == 4) {
            pl320_fail(p, pl320_invalid, t.end);
            return false;
        }
        out->val[out->count++] = t.number;
        t = pl320_peek(p);
        if (!pl320_is_char(&t, ',')) return true;
        pl320_next(p);
    }
}

static bool pl320_parse_number_item(struct pl320_parser* p, u32* out) {
    struct pl320_token t = pl320_next(p);
    if (!pl320_is_char(&t, '=')) {
        pl320_fail(p, pl320_invalid, t.end);
        return false;
    }
    t = pl320_next(p);
    if (t.kind != TOK_NUMBER) {
        pl320_fail(p, pl320_invalid, t.end);
        return false;
    }
    *out = t.number;
    return true;
}

// After "msg": "=" "{" items "}".
static void pl320_parse_msg(struct pl320_parser* p, struct pl320_log_setting* s) {
    struct pl320_token t = pl320_next(p);
    bool have_size = false, have_offset = false, have_val = false;
    u32 number;

    if (!pl320_is_char(&t, '=')) {
        pl320_fail(p, pl320_invalid, t.end);
        return;
    }
    t = pl320_next(p);
    if (!pl320_is_char(&t, '{')) {
        pl320_fail(p, pl320_invalid, t.end);
        return;
    }
    for (;;) {
        t = pl320_next(p);
        if (pl320_is_char(&t, '}')) break;
        if (pl320_is_word(&t, "size")) {
            if (pl320_parse_number_item(p, &number)) {
                s->size = (u8)number;
                have_size = true;
            }
        } else if (pl320_is_word(&t, "offset")) {
            if (pl320_parse_number_item(p, &number)) {
                s->offset = (u8)number;
                have_offset = true;
            }
        } else if (pl320_is_word(&t, "val")) {
            have_val = pl320_parse_list(p, &s->val) || have_val;
        } else {
            pl320_fail(p, pl320_invalid, t.end);
            if (t.kind == TOK_END) return;
        }
    }
    if (!have_size || !have_offset || !have_val || (s->size != 1 && s->size != 2 && s->size != 4) ||
        s->offset % s->size != 0)
        pl320_fail(p, pl320_bad_msg, t.end);
}

static void pl320_parse_line(const char* line) {
    struct pl320_parser p = {line, 0, NULL, 0};
    struct pl320_log_setting s;
    struct pl320_token t = pl320_next(&p);

    if (t.kind == TOK_END) return;
    if (pl320_is_word(&t, "init")) {
        memset(&pl320_setting, 0, sizeof pl320_setting);
        return;
    }
    memset(&s, 0, sizeof s);
    for (; t.kind != TOK_END; t = pl320_next(&p)) {
        if (pl320_is_word(&t, "msgid")) {
            pl320_parse_list(&p, &s.msgid);
        } else if (pl320_is_word(&t, "mbox")) {
            pl320_parse_list(&p, &s.mbox);
        } else if (pl320_is_word(&t, "src")) {
            pl320_parse_list(&p, &s.src);
        } else if (pl320_is_word(&t, "dst")) {
            pl320_parse_list(&p, &s.dst);
        } else if (pl320_is_word(&t, "msg")) {
            pl320_parse_msg(&p, &s);
        } else {
            pl320_fail(&p, pl320_invalid, t.end);
        }
    }
    if (p.error) {
        printk("<1>%s(%d)\n", p.error, p.error_at);
        return;
    }
    if (s.val.count == 0) s.size = s.offset = 0;  // no data test
    s.enabled = 1;
    pl320_setting = s;
}

int pl320_proc_write(struct file* file, const char __user* buffer, unsigned long count, void* data) {
    char line[256];
    unsigned long n = count < sizeof line - 1 ? count : sizeof line - 1;
    char* newline;

    (void)file;
    (void)data;
    if (copy_from_user(line, buffer, n)) return 0;
    line[n] = '\0';
    newline = strchr(line, '\n');
    if (newline) *newline = '\0';
    pl320_parse_line(line);
    return (int)count;
}
