// The mark-info dump: one journal record printed field by field for the console's
// "markinfo" and "AllLog" lists. The whole text is built first and printed only when the
// record decoded, so a broken record prints nothing.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "flashbackup/flashinfo/cs_flash_acsr.h"
#include "flashbackup/flashinfo/cs_print.h"

namespace {

// A bounded cursor over the record's raw bytes.
class Cursor {
public:
    // The cursor only points into the caller's bytes and must not outlive them. Each read asks
    // Room first, so m_pos never passes m_n. One read too long makes m_ok false for good; later
    // reads then give 0 or nullptr, so the printers can run on and PrintMarkInfo need not test
    // after each field.
    Cursor(const uint8_t* p, uint32_t n) : m_p(p), m_n(n) {}
    uint8_t U8() { return Room(1) ? m_p[m_pos++] : 0; }
    uint32_t U32() {
        if (!Room(4)) return 0;
        uint32_t v = csmark::GetBE32(m_p + m_pos);
        m_pos += 4;
        return v;
    }
    const uint8_t* Raw(uint32_t n) {
        if (!Room(n)) return nullptr;
        const uint8_t* p = m_p + m_pos;
        m_pos += n;
        return p;
    }
    bool Ok() const { return m_ok; }
    uint32_t Pos() const { return m_pos; }

private:
    // The test subtracts because m_pos <= m_n holds, while m_pos + n could wrap for a huge stored
    // length. With 10 bytes and m_pos at 8, a U32 asks for 4 > 2: the position stays at 8 and from
    // then on even a one-byte read fails.
    bool Room(uint32_t n) {
        if (!m_ok || n > m_n - m_pos) m_ok = false;
        return m_ok;
    }
    const uint8_t* m_p;
    uint32_t m_n, m_pos = 0;
    bool m_ok = true;
};

// Collects the output in memory so that nothing reaches the console before the whole record has
// decoded. One Add formats into 512 bytes and vsnprintf cuts the rest; long fields stay within
// that by going in byte by byte (HexBytes, StartPoint) or by being cut first (PathField).
class Text {
public:
    void Add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char line[512];
        va_list ap;
        va_start(ap, format);
        vsnprintf(line, sizeof line, format, ap);
        va_end(ap);
        m_text += line;
    }
    const std::string& Str() const { return m_text; }

private:
    std::string m_text;
};

// Words are read unsigned; the step through int32_t brings the sign back before widening, so
// 0xffffffff prints as -1 even where long has 64 bits.
long S(uint32_t v) { return static_cast<long>(static_cast<int32_t>(v)); }

// Nine bytes: two signed big-endian 16-bit values, then five single bytes. The cast to int16_t
// keeps negatives: 0xff 0xc4 gives -60, not 65476. When the bytes run out no line is added, and
// the failed cursor makes PrintMarkInfo refuse the record.
void Time(Text& t, Cursor& c, const char* label) {
    const uint8_t* b = c.Raw(9);
    if (b == nullptr) return;
    int tz = static_cast<int16_t>((b[0] << 8) | b[1]);
    int year = static_cast<int16_t>((b[2] << 8) | b[3]);
    t.Add("%s[%4d] %04d.%02d.%02d %02d:%02d:%02d\n", label, tz, year, b[4], b[5], b[6], b[7], b[8]);
}
void Word64(Text& t, Cursor& c, const char* label) {
    // The high word is stored first. Both words are read in their own declarators, which run left
    // to right; as two arguments of one call their order would be unspecified and the halves could
    // swap.
    uint32_t hi = c.U32(), lo = c.U32();
    t.Add("%s0x%08lx%08lx\n", label, static_cast<unsigned long>(hi), static_cast<unsigned long>(lo));
}
void Proc(Text& t, Cursor& c, const char* label) {
    uint32_t p = c.U32();
    t.Add("%s%s[0x%x]\n", label, ProcTypeToStr(p), p);
}
void Entry(Text& t, Cursor& c, const char* label) {
    uint32_t a = c.U32(), b = c.U32();
    t.Add("%s{%ld, %ld}\n", label, S(a), S(b));
}
// Four bytes hold fourteen packed fields: widths 1, 1, 2, 4 in the first and last byte and 1, 3, 4
// in the middle two. A first byte 0x59 (0101 1001) prints as 0,1,1,9 and a second byte 0x45 as
// 0,4,5.
void TimeCode(Text& t, Cursor& c, const char* label) {
    const uint8_t* b = c.Raw(4);
    if (b == nullptr) return;
    t.Add("%s%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld\n", label, (long)(b[0] >> 7), (long)((b[0] >> 6) & 1),
          (long)((b[0] >> 4) & 3), (long)(b[0] & 15), (long)(b[1] >> 7), (long)((b[1] >> 4) & 7), (long)(b[1] & 15),
          (long)(b[2] >> 7), (long)((b[2] >> 4) & 7), (long)(b[2] & 15), (long)(b[3] >> 7), (long)((b[3] >> 6) & 1),
          (long)((b[3] >> 4) & 3), (long)(b[3] & 15));
}
// Eight 4-bit groups, high half of each byte first: 0x3a prints as 0x03,0x0a.
void UserBits(Text& t, Cursor& c, const char* label) {
    const uint8_t* b = c.Raw(4);
    if (b == nullptr) return;
    t.Add("%s0x%02lx,0x%02lx,0x%02lx,0x%02lx,0x%02lx,0x%02lx,0x%02lx,0x%02lx\n", label, (unsigned long)(b[0] >> 4),
          (unsigned long)(b[0] & 15), (unsigned long)(b[1] >> 4), (unsigned long)(b[1] & 15),
          (unsigned long)(b[2] >> 4), (unsigned long)(b[2] & 15), (unsigned long)(b[3] >> 4),
          (unsigned long)(b[3] & 15));
}
// Any non-zero byte counts as 1, so the printed flag is 0 or 1 whatever the record holds.
int Flag(Cursor& c) { return c.U8() != 0 ? 1 : 0; }
// Takes 25 bytes: four times a flag and a 4-byte group, then a flag and a word. The fixed sizes in
// PrintMarkInfo count on this.
void Tcub(Text& t, Cursor& c, bool frameCount) {
    t.Add("   TCUBInfo:\n");
    t.Add("     firstFrameTCValid :%d\n", Flag(c));
    TimeCode(t, c, "     firstFrameTC      :");
    t.Add("     firstFrameUBValid :%d\n", Flag(c));
    UserBits(t, c, "     firstFrameUB      :");
    t.Add("     lastFrameTCValid  :%d\n", Flag(c));
    TimeCode(t, c, "     lastFrameTC       :");
    t.Add("     lastFrameUBValid  :%d\n", Flag(c));
    UserBits(t, c, "     lastFrameUB       :");
    // The last flag and count are read even when they are not printed. Skipping the read would
    // leave the cursor five bytes short and misplace the fields after it.
    int valid = Flag(c);
    uint32_t count = c.U32();
    if (frameCount) {
        t.Add("     frameCountValid   :%d\n", valid);
        t.Add("     frameCount        :%ld\n", S(count));
    }
}
void HexBytes(Text& t, Cursor& c, uint32_t n) {
    const uint8_t* b = c.Raw(n);
    for (uint32_t i = 0; b != nullptr && i < n; ++i) t.Add("%02x", b[i]);
}
// Prints 64 bytes as four rows of 16. The breaks after bytes 15, 31 and 47 start the next row with
// the prefix; the caller has already put the start of the first row, and the closing newline ends
// the fourth.
void StartPoint(Text& t, Cursor& c, const char* prefix) {
    const uint8_t* b = c.Raw(64);
    if (b == nullptr) return;
    for (int i = 0; i < 64; ++i) {
        t.Add("%02x", b[i]);
        if (i == 15 || i == 31 || i == 47) t.Add("\n%s", prefix);
    }
    t.Add("\n");
}
// One part is 91 bytes: 1 + 4 + 8 + 9 + 4 + 1 + 64. Each value is read as its line is added, so
// the order of the lines is the order of the record and cannot be changed for looks.
void DiffPart(Text& t, Cursor& c) {
    int exec = Flag(c);
    t.Add("     executesDifferenceDubbing:    %s[0x%x]\n", BoolToStr(exec), exec);
    t.Add("     entryIndex:         %4ld\n", S(c.U32()));
    Word64(t, c, "     RecOrder:           ");
    Time(t, c, "     ContentCreateTime:  ");
    t.Add("     duration:           %4ld\n", S(c.U32()));
    int divided = Flag(c);
    t.Add("     isDubbingDivided:   %s[0x%x]\n", BoolToStr(divided), divided);
    t.Add("     DubbingStartPoint:  0x");
    StartPoint(t, c, "                         0x");
}
// Two blocks of 16 + 2 * 91 = 198 bytes, 396 in all. Idle, unmount and backup records all hold
// this same pair.
void Diffs(Text& t, Cursor& c) {
    for (long i = 0; i < 2; ++i) {
        t.Add("   DifferenceDubbingInfo No.%ld:\n", i);
        t.Add("     AviFileId:          0x");
        HexBytes(t, c, 16);
        t.Add("\n     [AVCHD DifferenceInfo]\n");
        DiffPart(t, c);
        t.Add("     [M2PS DifferenceInfo]\n");
        DiffPart(t, c);
    }
}
// The tables of formats double as the layout of the record: each entry consumes one word, so
// adding, dropping or moving a line shifts every field behind it. PrintMarkInfo calls this only
// after the size has matched the kind.
void Idle(Text& t, Cursor& c, uint32_t kind) {
    static const char* const counts[14] = {
        "     avcHdContentCount:   %4ld\n", "     m2psContentCount:    %4ld\n", "     dcfContentCount:     %4ld\n",
        "     mp4Mpeg4ContentCount:%4ld\n", "     mp4AvcContentCount:  %4ld\n", "     lmodeContentCount:   %4ld\n",
        "     avcHdDateCount:      %4ld\n", "     m2psDateCount:       %4ld\n", "     dcfDateCount:        %4ld\n",
        "     mp4Mpeg4DateCount:   %4ld\n", "     mp4AvcDateCount:     %4ld\n", "     lmodeDateCount:      %4ld\n",
        "     avcHdPlContentCount: %4ld\n", "     m2psPlContentCount:  %4ld\n"};
    t.Add("   GRecInfo:\n");
    for (const char* f : counts) t.Add(f, S(c.U32()));
    uint32_t size = c.U32();
    t.Add("     aviSizeInfo:         %s[0x%x]\n", AVIndexSizeInfoToStr(size), size);
    int ro = Flag(c);
    t.Add("     aviReadOnly:         %s[0x%x]\n", BoolToStr(ro), ro);
    uint32_t state = c.U32();
    t.Add(kind == MARK_CONTENT_DUBBING_IDLE ? "   avcHdState:           %s[0x%x]\n" : "   avcHdState:            %s[0x%x]\n",
          AvcHdStateToStr(state), state);
    static const char* const words[8] = {"   avcHdTvSystem:        0x%04x\n", "   m2psTvSystem:         0x%04x\n",
                                         "   avcHdLoadState:       0x%04x\n", "   m2psLoadState:        0x%04x\n",
                                         "   stillLoadState:       0x%04x\n", "   mp4Mpeg4LoadState:    0x%04x\n",
                                         "   mp4AvcLoadState:      0x%04x\n", "   lmodeLoadState:       0x%04x\n"};
    for (const char* f : words) t.Add(f, c.U32());
    // Only this kind stores the extra word. Reading it for the other idle kinds would move all
    // later fields by four bytes.
    if (kind == MARK_CONTENT_REC_IDLE) Proc(t, c, "   procType:             ");
    Diffs(t, c);
    t.Add("   LastTCUBInfo:\n");
    for (const char* family : {"     [AVCHD LastTCUBInfo]\n", "     [M2PS LastTCUBInfo]\n"}) {
        t.Add("%s", family);
        t.Add("     lastFrameTCValid :%d\n", Flag(c));
        TimeCode(t, c, "     lastFrameTC      :");
        t.Add("     lastFrameUBValid :%d\n", Flag(c));
        UserBits(t, c, "     lastFrameUB      :");
    }
    t.Add("   AviFileId(Relay)  :   [0x");
    HexBytes(t, c, 16);
    t.Add("]\n   AVIndexFile ModTime(BaseInfo):\n");
    t.Add("     orgPropFileModTime:       0x%08lx\n", static_cast<unsigned long>(c.U32()));
    t.Add("     bckPropFileModTime:       0x%08lx\n", static_cast<unsigned long>(c.U32()));
}
// An entry list of the stored count, at most 100 printed; the size must match the count.
bool EntryList(Text& t, Cursor& c, uint32_t size, uint32_t extra) {
    // The smallest size that leaves room for the count in front of the trailing kind and size
    // words; anything shorter is refused before a read.
    if (size < 12) return false;
    uint32_t n = c.U32();
    // 39 is the count (4), three times (27) and the closing kind and size (8); `extra` is 8 for
    // the moves, which store a destination too. Two entries give 2 * 8 + 39 = 55. The 64-bit
    // product keeps a huge count from wrapping into a matching size.
    if (static_cast<uint64_t>(n) * 8 + 39 + extra != size) return false;
    uint32_t shown = n < 100 ? n : 100;
    t.Add("   count:          %ld\n", static_cast<long>(shown));
    // All n entries are read though at most 100 are printed, since the cursor must end where the
    // destination or the file times begin.
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t a = c.U32(), b = c.U32();
        if (i < shown) t.Add("   [%ld] entryId:    {%ld, %ld}\n", static_cast<long>(i), S(a), S(b));
    }
    t.Add("   ...\n");
    return true;
}
// A stored path, cut to 256 bytes with its last copied byte a NUL; false when it overruns.
bool PathField(Text& t, Cursor& c, const char* lengthLabel, const char* pathLabel, uint32_t* stored) {
    *stored = c.U32();
    // The stored length is untrusted until Raw has found that many bytes; on failure the caller
    // leaves `expect` at 0 and the record is refused.
    const uint8_t* p = c.Raw(*stored);
    if (p == nullptr) return false;
    uint32_t copied = *stored < 256 ? *stored : 256;
    // One byte less than was copied goes into the string, which stands for the terminator: a
    // stored length of 300 is cut to 256 and gives 255 characters. The length 0 is kept apart
    // because 0 - 1 would wrap. The next line ends the text at an earlier NUL, if there is one.
    std::string path(reinterpret_cast<const char*>(p), copied == 0 ? 0 : copied - 1);
    path = path.c_str();
    t.Add("%s%ld\n", lengthLabel, static_cast<long>(copied));
    t.Add("%s%s\n", pathLabel, path.c_str());
    return true;
}
// Two rounds of a word and 64 bytes, 136 bytes in all. `numbered` changes the label only, not what
// is read.
void RegDivideTail(Text& t, Cursor& c, bool numbered) {
    for (long i = 0; i < 2; ++i) {
        t.Add("   mprDivideResultInfo No.%ld:    0x%x\n", i, c.U32());
        if (numbered) {
            t.Add("   DubbingStartPoint No.%ld:  0x", i);
        } else {
            t.Add("   DubbingStartPoint:  0x");
        }
        StartPoint(t, c, "                       0x");
    }
}

}  // namespace

uint32_t CS_FlashAcsr::PrintMarkInfo(uint32_t recordSize, const uint8_t* record) {
    // The kind and the size are the last two words of a record, so a record shorter than the
    // trailer cannot be judged at all. The stored size must equal the size passed in, which
    // catches a cut or misplaced record before any field is used.
    if (record == nullptr || recordSize < csmark::kTrailer) return INT_ERCD_INVALID_PARAM;
    if (csmark::GetBE32(record + recordSize - 4) != recordSize) return INT_ERCD_INVALID_PARAM;
    uint32_t kind = csmark::GetBE32(record + recordSize - 8);
    // An empty or unknown kind is skipped without an error, so a list being printed goes on to its
    // next record.
    if (kind == MARK_NULL || std::strcmp(MarkTypeToStr(kind), "Unknown MarkType") == 0) return INT_ERCD_OK;
    uint32_t size = recordSize;
    // The cursor stops before the kind and size words; payload and file times are all it may read.
    Cursor c(record, size - csmark::kTrailer);
    Text t;
    uint32_t expect = 0;  // 0: the size is checked below
    uint32_t stored = 0, second = 0;
    switch (kind) {
    case MARK_NORMAL_IDLE:
    case MARK_WRONG_IDLE:
    case MARK_CONTENT_DUBBING_IDLE:
        expect = csmark::kIdleRecord;
        if (size == expect) Idle(t, c, kind);
        break;
    case MARK_CONTENT_REC_IDLE:
        expect = csmark::kContentRecIdleRecord;
        if (size == expect) Idle(t, c, kind);
        break;
    case MARK_NORMAL_UNMOUNT:
    case MARK_AVINDEX_FILE_FORMAT_UNMOUNT:
    case MARK_UNCONFORMED_UNMOUNT:
        expect = csmark::kUnmountRecord;
        if (size == expect) Diffs(t, c);
        break;
    case MARK_AVINDEX_FILE_RESTORE_UNMOUNT:
        expect = csmark::kBackupRecord;
        if (size == expect) {
            uint32_t last = c.U32();
            t.Add("   lastMarkType: %s[0x%x]\n", MarkTypeToStr(last), last);
            Diffs(t, c);
        }
        break;
    case MARK_BACKUP_START:
    case MARK_AVINDEX_FILE_FORMAT_BACKUP_START:
    case MARK_INCONSISTENCY_REPAIR_BACKUP_START:
        expect = csmark::kBackupRecord;
        if (size == expect) {
            Proc(t, c, "   procType:       ");
            Diffs(t, c);
        }
        break;
    case MARK_AVCHD_CONTENT_REC_START:
    case MARK_M2PS_CONTENT_REC_START: {
        expect = 72;
        if (size != expect) break;
        static const char* const f[8] = {"   tvSystem:       0x%x\n", "   definitionInfo: 0x%x\n",
                                         "   quality:        0x%x\n", "   audioType:      0x%x\n",
                                         "   audioChannel:   0x%x\n", "   aspectInfo:     0x%x\n",
                                         "   interlaceType:  0x%x\n", "   frameRate:      0x%x\n"};
        for (const char* line : f) t.Add(line, c.U32());
        t.Add("   xvyccEnable:    0x%x\n", Flag(c));
        Proc(t, c, "   procType:       ");
        break;
    }
    case MARK_M2PS_AUTO_DIVIDE_CONTENT_RECORDED:
    case MARK_M2PS_CONTENT_REGISTER_START:
        // When the path overruns, the break leaves `expect` at 0, which the check after the switch
        // takes as broken. With a good path the size must be the stored length + 99: 4 for the
        // length, 60 for the other fields, 27 for the times, 8 for kind and size.
        if (!PathField(t, c, "   pathLength:     ", "   accessPath:     ", &stored)) break;
        expect = stored + 99;
        if (size != expect) break;
        Time(t, c, "   contCreTime:    ");
        Time(t, c, "   contModTime:    ");
        t.Add("   duration:       %ld\n", S(c.U32()));
        Word64(t, c, "   durationPTS:    ");
        t.Add("   isSeamless:     %d\n", Flag(c));
        Tcub(t, c, kind == MARK_M2PS_AUTO_DIVIDE_CONTENT_RECORDED);
        Proc(t, c, "   procType:       ");
        break;
    case MARK_DCF_CONTENT_REC_START:
        expect = 65;
        if (size != expect) break;
        t.Add("   width:          %ld\n", S(c.U32()));
        t.Add("   height:         %ld\n", S(c.U32()));
        Time(t, c, "   contCreTime:    ");
        Time(t, c, "   contModTime:    ");
        Proc(t, c, "   procType:       ");
        break;
    case MARK_AVCHD_CONTENT_REGISTER_START:
        expect = 107;
        if (size != expect) break;
        t.Add("   playListNo:         %ld\n", S(c.U32()));
        t.Add("   playListDuration:   %ld\n", S(c.U32()));
        t.Add("   markId:             %ld\n", S(c.U32()));
        Time(t, c, "   contCreTime:        ");
        Time(t, c, "   contModTime:        ");
        t.Add("   duration:           %ld\n", S(c.U32()));
        Word64(t, c, "   durationPTS:        ");
        t.Add("   isSeamless:         %d\n", Flag(c));
        Tcub(t, c, false);
        Proc(t, c, "   procType:           ");
        break;
    case MARK_M2PS_AUTO_DIVIDE_CONTENT_REGISTER_START:
        expect = 39;
        if (size == expect) Proc(t, c, "   procType:       ");
        break;
    case MARK_DCF_CONTENT_REGISTER_START: {
        // The record stores the path before the process type but the list prints it after, so the
        // path goes into a text of its own and is joined on at the end.
        Text path;
        if (!PathField(path, c, "   pathLength:     ", "   accessPath:     ", &stored)) break;
        expect = stored + 43;
        if (size != expect) break;
        Proc(t, c, "   procType:       ");
        t.Add("%s", path.Str().c_str());
        break;
    }
    case MARK_AVCHD_CONTENT_DELETE_START:
    case MARK_M2PS_AUTO_DIVIDE_CONTENT_DELETE_START:
    case MARK_AVCHD_CONTENT_DIVIDE_START:
    case MARK_M2PS_CONTENT_DIVIDE_START:
    case MARK_AVCHD_CONTENT_MARKING_DATA_INSERT_START:
    case MARK_M2PS_CONTENT_MARKING_DATA_INSERT_START:
    case MARK_AVCHD_CONTENT_TCUB_INFO_REG_START:
    case MARK_M2PS_CONTENT_TCUB_INFO_REG_START:
        expect = 43;
        if (size == expect) Entry(t, c, "   entryId:        ");
        break;
    case MARK_M2PS_AUTO_DIVIDE_CONTENT_DIVIDE_START:
        expect = 47;
        if (size != expect) break;
        Entry(t, c, "   entryId:        ");
        t.Add("   index:          %ld\n", S(c.U32()));
        break;
    case MARK_AVCHD_CONTENT_REG_RELEASE_START:
        expect = 47;
        if (size != expect) break;
        t.Add("   playListNo:         %ld\n", S(c.U32()));
        t.Add("   playListDuration:   %ld\n", S(c.U32()));
        t.Add("   markCount:          %ld\n", S(c.U32()));
        break;
    case MARK_M2PS_CONTENT_DELETE_START:
    case MARK_DCF_CONTENT_DELETE_START:
    case MARK_AVCHD_PL_CONTENT_REGISTER_START:
    case MARK_M2PS_PL_CONTENT_REGISTER_START:
    case MARK_AVCHD_PL_CONTENT_REG_RELEASE_START:
    case MARK_M2PS_PL_CONTENT_REG_RELEASE_START:
        // EntryList has its own size check, so `expect` is simply set to the real size and put
        // back to 0 when the list does not fit it.
        expect = size;
        if (!EntryList(t, c, size, 0)) expect = 0;
        break;
    case MARK_AVCHD_PL_CONTENT_REG_MOVE_START:
    case MARK_M2PS_PL_CONTENT_REG_MOVE_START:
        expect = size;
        if (EntryList(t, c, size, 8)) {
            Entry(t, c, "   destEntryId:    ");
        } else {
            expect = 0;
        }
        break;
    case MARK_AVCHD_CONTENT_REG_DIVIDE_START:
        expect = 230;
        if (size != expect) break;
        t.Add("   firstPlayListNo:        %ld\n", S(c.U32()));
        t.Add("   firstPlayListDuration:  %ld\n", S(c.U32()));
        t.Add("   firstMarkId:            %ld\n", S(c.U32()));
        Time(t, c, "   firstContCreTime:       ");
        t.Add("   firstDuration:          %ld\n", S(c.U32()));
        t.Add("   secondPlayListNo:       %ld\n", S(c.U32()));
        t.Add("   secondPlayListDuration: %ld\n", S(c.U32()));
        t.Add("   secondMarkId:           %ld\n", S(c.U32()));
        Time(t, c, "   secondContCreTime:      ");
        t.Add("   secondDuration:         %ld\n", S(c.U32()));
        Word64(t, c, "   offsetDuration:         ");
        t.Add("   isSeamless:             %d\n", Flag(c));
        RegDivideTail(t, c, true);
        break;
    case MARK_M2PS_CONTENT_REG_DIVIDE_START:
    case MARK_M2PS_AUTO_DIVIDE_CONTENT_REG_DIVIDE_START:
        // The place of the second path depends on the length of the first, so the fields up to it
        // are read before the size can be checked. The 214 fixed bytes are both length words, two
        // times, two durations, the offset, the flag, the 136-byte tail and 35 closing bytes.
        if (!PathField(t, c, "   firstPathLength:    ", "   firstAccessPath:    ", &stored)) break;
        Time(t, c, "   firstContCreTime:   ");
        t.Add("   firstDuration:      %ld\n", S(c.U32()));
        if (!PathField(t, c, "   secondPathLength:   ", "   secondAcessPath:    ", &second)) break;
        expect = stored + second + 214;
        if (size != expect) break;
        Time(t, c, "   secondContCreTime:  ");
        t.Add("   secondDuration:     %ld\n", S(c.U32()));
        Word64(t, c, "   offsetDuration:     ");
        t.Add("   isSeamless:         %d\n", Flag(c));
        RegDivideTail(t, c, kind == MARK_M2PS_CONTENT_REG_DIVIDE_START);
        break;
    case MARK_M2PS_AUTO_DIVIDE_CONTENT_REG_SIMPLE_DIVIDE_START:
        expect = 39;
        if (size == expect) t.Add("   index:          %ld\n", S(c.U32()));
        break;
    case MARK_AVCHD_PL_CONTENT_REGISTER_DATE_START:
    case MARK_M2PS_PL_CONTENT_REGISTER_DATE_START:
        expect = 39;
        if (size == expect) t.Add("   folderEntryId:  %ld\n", S(c.U32()));
        break;
    case MARK_HIGHLIGHT_PLAYLIST_REGISTER_START:
        expect = 39;
        if (size == expect) t.Add("   folderEntryId     :   %ld\n", S(c.U32()));
        break;
    case MARK_DUBBING_BACKUP_START: {
        expect = 40;
        if (size != expect) break;
        int last = Flag(c);
        uint32_t type = c.U32();
        t.Add("   LastFlag = %s [0x%x]\n", BoolToStr(last), last);
        t.Add("   ContType = %s [0x%x]\n", ContentTypeToStr(type), type);
        break;
    }
    default:
        // A known kind that has no case of its own must have exactly the size of a record without
        // payload.
        expect = csmark::kPlainRecord;  // the kinds without a payload
        break;
    }
    // A failed read inside any printer shows up here, as the cursor remembers it.
    if (expect == 0 || size != expect || !c.Ok()) return INT_ERCD_DATA_BROKEN;
    static const char* const times[3] = {"   orgPropFileModTime:   ", "   bckPropFileModTime:   ",
                                         "   thumbPictFileModTime: "};
    for (const char* label : times) Time(t, c, label);
    // Every byte before the kind and size words must have been consumed. A one-word record of 39
    // bytes ends at 4 + 27 = 31 = 39 - 8; a printer that reads too little is found here as surely
    // as a broken record.
    if (!c.Ok() || c.Pos() != size - csmark::kTrailer) return INT_ERCD_DATA_BROKEN;
    csflash::console("%s", t.Str().c_str());
    return INT_ERCD_OK;
}
