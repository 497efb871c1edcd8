// The debug dumps of the information object: the database files of the set (and the dummy
// files of a dubbing destination) field by field on the error channel, for the console.
// Values come from the objects in memory; nothing is read from the medium or changed.
#include <cstring>

#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/CMN/hdavc_navcmd.h"
#include "ifo/hdavc/DB/hdavc_clip_blocks.h"
#include "ifo/hdavc/DB/hdavc_clip_ext_data.h"
#include "ifo/hdavc/DB/hdavc_clpi.h"
#include "ifo/hdavc/DB/hdavc_clpi_maker_priv.h"
#include "ifo/hdavc/DB/hdavc_cpi.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_time.h"
#include "ifo/hdavc/DB/hdavc_dub_db.h"
#include "ifo/hdavc/DB/hdavc_index.h"
#include "ifo/hdavc/DB/hdavc_index_blocks.h"
#include "ifo/hdavc/DB/hdavc_index_maker_priv.h"
#include "ifo/hdavc/DB/hdavc_mobj.h"
#include "ifo/hdavc/DB/hdavc_mpls.h"
#include "ifo/hdavc/DB/hdavc_mpls_maker_priv.h"
#include "ifo/hdavc/DB/hdavc_pl_mark.h"
#include "ifo/hdavc/DB/hdavc_plex.h"
#include "ifo/hdavc/IF/hdavc_info.h"

namespace {

// The dump helpers print through this one channel, and a single line is often built from several
// Put calls made by different helpers. Anything else written to the channel between those calls
// would land in the middle of a line.
MonCtrl& idump_out() { return hdAvcIfo_Mon::Err(); }

void idump_banner() { idump_out().PutStrLn("*****************************************"); }

// Section heads come out as "----- CPI -----", always on a line of their own, so the previous line
// must already be closed when this is called.
void idump_section(const char* name) {
    idump_out().PutStr("----- ");
    idump_out().PutStr(name);
    idump_out().PutStrLn(" -----");
}

// The "0x" is part of the caller's label, and `digits` is just the printed width. A label ending
// in "0x" with 4 digits and the value 0x1b therefore ends in 0x001b. Pick the width from the size
// of the field in the file.
void idump_hex(const char* label, UInt32 digits, UInt32 value) {
    idump_out().PutStr(label);
    idump_out().PutHexLn(digits, value);
}

// Decimal twin of idump_hex, without padding. It takes 32 bits, so a wider value such as a title's
// duration has to be scaled down or split before it gets here.
void idump_dec(const char* label, UInt32 value) {
    idump_out().PutStr(label);
    idump_out().PutDecLn(value);
}

// Bytes as "[xx]" after the label, a new line every `perLine` bytes under the first one.
void idump_bytes(const char* label, const UInt8* bytes, UInt32 n, UInt32 perLine) {
    MonCtrl& out = idump_out();
    out.PutStr(label);
    // Continuation lines are indented by the label's length, so the brackets line up. With a
    // 12-character label, 24 bytes and 10 per line, the output is rows of 10, 10 and 4 bytes, the
    // last two starting with 12 spaces. With n at 0 just the label and the line end are printed.
    const UInt32 indent = static_cast<UInt32>(std::strlen(label));
    for (UInt32 i = 0; i < n; ++i) {
        // The test for i keeps the first byte on the label's own line. perLine must not be 0,
        // because the remainder is computed from the second byte on.
        if (i != 0 && i % perLine == 0) {
            out.PutCrLf();
            for (UInt32 k = 0; k < indent; ++k) out.PutSpace();
        }
        out.PutChar('[');
        out.PutHex(2, bytes[i]);
        out.PutChar(']');
    }
    out.PutCrLf();
}

// `n` characters of a field that need not be terminated.
void idump_text(const char* label, const void* text, UInt32 n) {
    // CopyText adds a terminator after the n characters and checks no size, so n may be at most
    // 255 here. Callers with a length taken from a record have to keep it within that limit and
    // within the field they read from.
    char buffer[256] = {};
    hdAvcIfo_Info::CopyText(buffer, text, n);
    idump_out().PutStr(label);
    idump_out().PutStrLn(buffer);
}

// "+09.5(standard time)": the sign, the hours, the half hour and the daylight flag.
void idump_time_zone(const char* label, const hdAvcIfo_DbTimeUtil::TimeZoneRecord& zone) {
    // The half hour is a flag, printed as a decimal fraction of an hour. With negative 1, hours 3,
    // halfHour 1 and dst 0 the line ends in "-03.5(standard time)", which means three hours and
    // thirty minutes behind.
    MonCtrl& out = idump_out();
    out.PutStr(label);
    out.PutChar(zone.negative != 0 ? '-' : '+');
    out.PutDecWidth(2, zone.hours);
    out.PutStr(zone.halfHour != 0 ? ".5" : ".0");
    out.PutStrLn(zone.dst != 0 ? "(daylight saving time)" : "(standard time)");
}

// Prints the fields as they are stored, year first, with no range check and no conversion by the
// time zone, which callers print on a line of its own. An unset record therefore shows up as
// zeros.
void idump_date(const char* label, const hdAvcIfo_DbTimeUtil::DateTimeRecord& date) {
    MonCtrl& out = idump_out();
    out.PutStr(label);
    out.PutDecWidth(4, date.year);
    out.PutChar('/');
    out.PutDecWidth(2, date.month);
    out.PutChar('/');
    out.PutDecWidth(2, date.day);
    out.PutSpace();
    out.PutDecWidth(2, date.hour);
    out.PutChar(':');
    out.PutDecWidth(2, date.minute);
    out.PutChar(':');
    out.PutDecWidthLn(2, date.second);
}

// The bounds check is what allows raw codes from a record to index a name table. The code is
// unsigned, so one comparison covers the whole range. `count` must equal the number of names in
// the table, or the lookup runs past its end.
const char* idump_pick(UInt32 code, const char* const* names, UInt32 count, const char* other) {
    return code < count ? names[code] : other;
}

// The video attributes of a title summary: "AVC  |1440x1080I|29.970fps|16:9)".
void idump_video_attr(const IndexVideoAttr& attr) {
    // The three tables are indexed directly by the codes in the title summary, so their order is
    // fixed. Example: codingType 0x1b, sizeCode 2, videoFormat 4, frameRate 4 and aspectRatio 3
    // select "1440x", "1080I|", "29.970" and "16:9)". Entries made of question marks hold the
    // place of codes that have no name, such as frame rate 5.
    static const char* const kWidths[] = {" ---x", "1920x", "1440x", "1280x", " 720x"};
    static const char* const kFormats[] = {"?????|", " 480I|", " 576I|", " 480P|", "1080I|", " 720P|", "1080P|"};
    static const char* const kRates[] = {"??????", "23.976", "24.000", "25.000", "29.970", "??????", "50.000", "59.940"};
    MonCtrl& out = idump_out();
    out.PutStr(attr.codingType == 2 ? "MPEG-2|" : attr.codingType == 0x1b ? " AVC  |" : "??????|");
    // The count passed with each table is its number of entries: 5 widths, 7 formats and 8 rates.
    // Change both together when a name is added.
    out.PutStr(idump_pick(attr.sizeCode, kWidths, 5, "????x"));
    out.PutStr(attr.videoFormat == 0 ? "?????|" : idump_pick(attr.videoFormat, kFormats, 7, "?????|"));
    out.PutStr(idump_pick(attr.frameRate, kRates, 8, "??????"));
    out.PutStr("fps|");
    // The closing bracket belongs to the "VideoAttr(" that idump_index_maker_private prints just
    // before the call, and the line ends here too. A caller that uses this function elsewhere has
    // to open the bracket itself.
    out.PutStrLn(attr.aspectRatio == 2 ? " 4:3)" : attr.aspectRatio == 3 ? "16:9)" : "XXXX)");
}

// The maker entries of a file's maker-private area.
void idump_makers_private(const hdAvcIfo_MakersPrivate& area) {
    // Serves the index, playlist and clip dumps alike, since the maker-private object of each of
    // them can be passed as this common area. It shows just the header and the entry list; the
    // data behind the entries is printed afterwards by the dump of the file concerned.
    idump_section("blkMakers Private Data");
    idump_hex("  length                             : 0x", 8, area.GetLength());
    idump_hex("  MakersPrivateDataBlockStartAddress : 0x", 8, area.GetDataBlockStart());
    UInt8 reserved[3] = {};
    area.GetReserved(reserved);
    idump_bytes("  reserved                           : ", reserved, 3, 10);
    idump_dec("  MakersPrivateNumOfMakerEntries     : ", area.GetStoredEntryCount());
    MonCtrl& out = idump_out();
    for (UInt32 i = 0; i < area.GetStoredEntryCount(); ++i) {
        MakerEntry entry{};
        // Getters here report success with 0. The loop is bounded by the stored count, so the
        // first entry the object cannot deliver ends the list, and no line of zeros is printed for
        // it.
        if (area.GetMakerEntry(i, &entry) != 0) break;
        out.PutStr("  MakersEntry [");
        out.PutDecWidth(2, i);
        out.PutStr("]:MakerID/MakerModelCode/StartAddress/Length(");
        out.PutHex(4, entry.makerId);
        out.PutChar('/');
        out.PutHex(4, entry.modelCode);
        out.PutChar('/');
        out.PutHex(8, entry.startAddress);
        out.PutChar('/');
        out.PutHex(8, entry.length);
        out.PutStrLn(")");
    }
}

// The entries of a file's extension data header.
void idump_ext_entries(const hdAvcIfo_ExtData& ext) {
    // One line per entry, the layout used for the index. Playlists and clips list the same entries
    // over several lines through idump_file_ext_data, so a change to the entry fields has to be
    // made in both places.
    MonCtrl& out = idump_out();
    for (UInt32 i = 0; i < ext.GetEntryCount(); ++i) {
        UInt16 id1 = 0, major = 0, minor = 0;
        UInt32 start = 0, length = 0;
        // The five outputs are cleared on each pass and the list stops at the first entry that
        // fails, so no values from the entry before are printed again.
        if (ext.GetEntry(i, &id1, &major, &minor, &start, &length) != 0) break;
        out.PutStr("  ExtEntry [");
        out.PutDecWidth(2, i);
        out.PutStr("]:Type/Major/Minor/ExtDataStartAdd/Length(");
        out.PutHex(4, id1);
        out.PutChar('/');
        out.PutHex(2, major);
        out.PutChar('/');
        out.PutHex(2, minor);
        out.PutChar('/');
        out.PutHex(8, start);
        out.PutChar('/');
        out.PutHex(8, length);
        out.PutStrLn(")");
    }
}

// The fields appear in the order of their labels in the block, while the getters deliver them in
// groups. That is why some values are fetched well before the line that prints them.
void idump_ui_app_info(const hdAvcIfo_UIAppInfo& ui) {
    MonCtrl& out = idump_out();
    idump_section("blkUIAppInfoAVCHD Data");
    idump_hex("  length            : 0x", 8, ui.GetLength());
    UInt16 maker = 0, model = 0;
    ui.GetMakerCodes(&maker, &model);
    UInt8 protect = 0;
    ui.GetWriteProtectFlag(&protect);
    out.PutStr("  MakerID(");
    out.PutHex(4, maker);
    out.PutStr(") ModelCode(");
    out.PutHex(4, model);
    out.PutStrLn(protect != 0 ? ") Protect(ON)" : ") Protect(OFF)");
    idump_bytes("  MakersPrivate     : ", ui.GetProductArea(), 32, 10);
    // One call fills both reserved areas: the two bytes printed next and the single byte that is
    // not shown until after the record date.
    UInt8 two[2] = {}, one = 0;
    ui.GetReserved(two, &one);
    idump_bytes("  reserved          : ", two, 2, 10);
    UInt8 is60 = 0, is50 = 0, is24 = 0;
    ui.GetFlags(&is60, &is50, &is24);
    out.PutStr("  Is60/Is50/Is24    : ");
    out.PutStr(is60 != 0 ? "ON" : "OFF");
    out.PutChar('/');
    out.PutStr(is50 != 0 ? "ON" : "OFF");
    out.PutChar('/');
    out.PutStrLn(is24 != 0 ? "ON" : "OFF");
    UInt16 reference = 0;
    ui.GetReference(&reference);
    idump_hex("  RefToMenuTumbnail : 0x", 4, reference);
    hdAvcIfo_DbTimeUtil::TimeZoneRecord zone{};
    ui.GetTimeZone(&zone);
    idump_time_zone("  time_zone         : ", zone);
    hdAvcIfo_DbTimeUtil::DateTimeRecord date{};
    ui.GetRecordDateTime(&date);
    idump_date("  RecordTimeAndDate : ", date);
    idump_bytes("  reserved          : ", &one, 1, 10);
    // The buffer holds a character code byte, a length byte and up to 255 characters, which makes
    // 257 bytes. Byte 0 is printed as the code, byte 1 is the length, and the text starts at byte
    // 2.
    UInt8 name[257] = {};
    ui.GetHdavcName(name);
    idump_dec("  name_code         : ", name[0]);
    out.PutStr("  name              : ");
    // A length of 0 means no name has been set. The length itself is still printed behind the
    // text, as "len(0)".
    if (name[1] == 0) {
        out.PutStr("(not set)");
    } else {
        // The length is a single byte, so it is 255 at most, and with the terminator CopyText adds
        // it just fits these 256 characters.
        char text[256] = {};
        hdAvcIfo_Info::CopyText(text, name + 2, name[1]);
        out.PutStr(text);
    }
    out.PutStr(" len(");
    out.PutDec(name[1]);
    out.PutStrLn(")");
}

// Lists three groups from the table: first playback, top menu and titles. The first two carry a
// name and one reserved byte for each entry, while a title also has a domain byte and a title
// number.
void idump_table_of_playlists(const hdAvcIfo_TableOfPLs& table) {
    MonCtrl& out = idump_out();
    idump_section("blkTable Of PlayLists");
    // The length shown leaves out the four bytes of the length field itself, hence the subtraction
    // from the block's full size.
    idump_hex("  length             : 0x", 8, table.GetSize() - 4);
    char name[6] = {};
    // This length is worked out from the count and not read from the table: two bytes, plus six
    // for each entry, which is a five-character name and a reserved byte. Three entries give 2 +
    // 18 = 20, printed as 00000014.
    idump_hex("  FirstPB.length     : 0x", 8, 2 + 6 * table.FirstCount());
    idump_dec("  NumOfFirstPlayback : ", table.FirstCount());
    for (UInt32 i = 0; i < table.FirstCount(); ++i) {
        table.GetFirstPlaybackName(i, name);
        out.PutStr("  FirstPB[");
        out.PutDecWidth(4, i);
        out.PutStr("]    : Name(");
        out.PutStr(name);
        out.PutStr(") Reserved[");
        out.PutHex(2, table.GetFirstPlaybackReserved(i));
        out.PutStrLn("]");
    }
    idump_hex("  TopMenu.length     : 0x", 8, 2 + 6 * table.TopCount());
    idump_dec("  NumOfTopMenu       : ", table.TopCount());
    for (UInt32 i = 0; i < table.TopCount(); ++i) {
        table.GetTopMenuName(i, name);
        out.PutStr("  TopMenu[");
        out.PutDecWidth(4, i);
        out.PutStr("]    : Name(");
        out.PutStr(name);
        out.PutStr(") Reserved[");
        out.PutHex(2, table.GetTopMenuReserved(i));
        out.PutStrLn("]");
    }
    idump_dec("  NumOfPlayList      : ", table.TitleCount());
    for (UInt32 j = 0; j < table.TitleCount(); ++j) {
        TitleRecord record{};
        if (table.GetTitleRecord(j, &record) != 0) break;
        // Playlist names are five characters without a terminator. The copy leaves the sixth byte
        // of the buffer alone, and that byte ends the string when it is printed.
        std::memcpy(name, record.name, 5);
        out.PutStr("  PL[");
        out.PutDecWidth(4, j);
        out.PutStr("]    : Name(");
        out.PutStr(name);
        out.PutStr(") Domain(");
        out.PutHex(2, table.GetTitleDomainByte(j));
        out.PutStr(") reserved[");
        // The upper six bits of the domain byte are shown again as the first reserved byte, with
        // the low two bits cleared. A domain byte of 0x05 is printed whole as Domain(05) and then
        // as [04] in the reserved group, ahead of the record's two spare bytes.
        const UInt8 reserved[3] = {static_cast<UInt8>(table.GetTitleDomainByte(j) & 0xfc), record.bytes[0],
                                   record.bytes[1]};
        for (UInt8 b : reserved) {
            out.PutChar('[');
            out.PutHex(2, b);
            out.PutChar(']');
        }
        out.PutStr("] TitleID(");
        out.PutDec(record.number);
        out.PutStrLn(")");
    }
}

// Prints the index's own copy of facts about playlists and clips: a summary line for each
// playlist, a line for each clip, and then the lists of invalid clips and invalid playlists. The
// values come from the index object alone and are not compared with the playlist or clip objects.
void idump_index_maker_private(const hdAvcIfo_IndexMakerPriv& priv) {
    MonCtrl& out = idump_out();
    idump_section("blkIndex Makers Private Data");
    idump_hex("  length        : 0x", 8, priv.GetOwnLength());
    idump_text("  Version       : ", priv.GetVersion(), 4);
    idump_dec("  NumOfPlayList : ", priv.GetPlaylistCount());
    for (UInt32 j = 0; j < priv.GetPlaylistCount(); ++j) {
        // All outputs are declared inside the loop and so start at zero for each playlist. The
        // line is printed just when both the entry information and the video attributes could be
        // read; otherwise the playlist list ends here, and the clip lists still follow.
        UInt32 items = 0, marks = 0, fileSize = 0, highlight = 0;
        UInt64 duration = 0;
        IndexVideoAttr attr{};
        if (priv.GetEntryInfo(j, &items, &marks, &duration, &fileSize, &highlight) != 0 ||
            priv.GetVideoAttr(j, &attr) != 0)
            break;
        out.PutStr("  PL[");
        out.PutDecWidth(4, j);
        out.PutStr("]    : Item(");
        out.PutDecWidth(4, items);
        out.PutStr(") Mark(");
        out.PutDecWidth(4, marks);
        out.PutStr(") Duration(");
        if (duration > 99999999) out.PutStr("OVERFLOW");
        else out.PutDecWidth(8, static_cast<UInt32>(duration / 45000));
        out.PutStr("[S]) filesize(0x");
        out.PutHex(8, fileSize);
        // A highlight value of 2 marks a highlight playlist, and every other value counts as off.
        // The space after ON makes both texts equally long, so the columns behind them stay
        // aligned.
        out.PutStr(highlight == 2 ? ") isHighlight(ON " : ") isHighlight(OFF");
        out.PutStr(") VideoAttr(");
        // This call writes the attributes, the closing bracket and the line end, so nothing may be
        // added to the playlist's line after it.
        idump_video_attr(attr);
    }
    idump_dec("  NumOfClipInfo : ", priv.GetClipCount());
    // The same buffer serves the clip loop and the invalid-clip loop. In the first, five
    // characters are copied and the sixth byte stays as terminator; in the second, GetInvalidClip
    // fills it.
    char name[6] = {};
    for (UInt32 i = 0; i < priv.GetClipCount(); ++i) {
        IndexClipRecord clip{};
        if (priv.GetClipEntry(i, &clip) != 0) break;
        std::memcpy(name, clip.name, 5);
        out.PutStr("  ");
        out.PutStr(name);
        out.PutStr(" : Coarse(");
        out.PutDecWidth(5, clip.coarse);
        out.PutStr(")/Fine(");
        out.PutDecWidth(6, clip.fine);
        out.PutStr(")/AppType(");
        out.PutDecWidth(2, clip.kind);
        out.PutStr(")/FileSize(");
        out.PutDecWidth(8, clip.fileSize);
        out.PutStrLn(")");
    }
    idump_dec("  NumOfInvalidClipInfo: ", priv.GetInvalidClipCount());
    for (UInt32 i = 0; i < priv.GetInvalidClipCount(); ++i) {
        UInt32 kind = 0;
        if (priv.GetInvalidClip(i, &kind, name) != 0) break;
        out.PutStr("  [");
        out.PutDecWidth(5, i);
        out.PutStr("][");
        out.PutDec(kind);
        out.PutStr("]");
        out.PutStr(name);
        out.PutStrLn(".clpi");
    }
    idump_dec("  NumOfInvalidPlayList: ", priv.GetInvalidPlaylistCount());
    for (UInt32 i = 0; i < priv.GetInvalidPlaylistCount(); ++i) {
        out.PutStr("  [");
        out.PutDecWidth(5, i);
        out.PutStr("]");
        out.PutDecWidthLn(5, priv.GetInvalidPlaylistNumber(i));
    }
    // The product name is a field of fixed width that may fill all 16 bytes without a terminator,
    // so it goes through idump_text and is not printed as a string directly.
    idump_text("  ProductName   : ", priv.GetProductName(), 16);
    out.PutCrLf();
}

// Used for the index of the set and for the dummy index of a dubbing destination. The caller has
// checked that the index exists. The extension data object is used without a further test, and its
// three sub-blocks are printed according to its state bits.
void idump_index(hdAvcIfo_Index& index) {
    MonCtrl& out = idump_out();
    out.PutCrLf();
    idump_banner();
    // Both fields are four characters without a terminator; the zeroed fifth byte ends each
    // string.
    char type[5] = {}, version[5] = {};
    std::memcpy(type, index.GetTypeIndicator(), 4);
    std::memcpy(version, index.GetVersion(), 4);
    out.PutStr("**   index.bdmv   Type:");
    out.PutStr(type);
    out.PutStr(" Ver:");
    out.PutStr(version);
    out.PutStrLn("   **");
    idump_banner();

    idump_section("Common Data");
    idump_hex("  IndexesStartAddress    : 0x", 8, hdAvcIfo_Index::kIndexesStart);
    idump_hex("  ExtDataStartAddress    : 0x", 8, index.GetExtensionDataStart());
    idump_bytes("  reserved               : ", index.GetHeaderReserved(), 24, 10);
    idump_hex("  blkAppInfoBDMV.length  : 0x", 8, index.GetAppInfoLength());
    idump_bytes("  reserved               : ", index.GetAppInfo(), 34, 10);

    idump_section("blkIndexes");
    idump_hex("  length       : 0x", 8, index.GetIndexesLength());
    // Entry bytes 6-7 hold the movie object; the other ten are flags and reserved bits.
    auto entry = [&](const char* label, const char* reservedLabel, Int32 n, const IndexEntry& decoded) {
        out.PutStr(label);
        // The object number goes into the high half and the playback type into the low bits, the
        // packing PrintObjectRef takes apart again. An id of 3 with type 0x40 becomes 0x00030040
        // and prints as "Play(40)  MO(3)".
        hdAvcIfo_Info::PrintObjectRef(static_cast<UInt32>(decoded.id) << 16 | decoded.playbackType);
        out.PutCrLf();
        const UInt8* bytes = index.GetEntryBytes(n);
        UInt8 reserved[10] = {};
        // The ten bytes are gathered from both sides of the object number: six from the front of
        // the 12-byte entry and four from offset 8. What is printed as one reserved row is
        // therefore not one continuous piece of the entry.
        std::memcpy(reserved, bytes, 6);
        std::memcpy(reserved + 6, bytes + 8, 4);
        idump_bytes(reservedLabel, reserved, 10, 10);
    };
    IndexEntry decoded{};
    index.GetFirstPlayback(&decoded);
    // GetEntryBytes numbers the entries with -2 for first playback, -1 for the top menu and 0
    // upwards for titles. The number passed here must match the getter that filled `decoded`, or
    // the reference and the reserved bytes would come from different entries.
    entry("  FirstPlay    : ", "  FirstPlayRsv : ", -2, decoded);
    index.GetTopMenu(&decoded);
    entry("  TopMenu      : ", "  TopMenuRsv   : ", -1, decoded);
    idump_dec("  NumOfTitle  : ", index.GetTitleCount());
    for (UInt32 t = 0; t < index.GetTitleCount(); ++t) {
        // `decoded` is shared with the two entries above and is not cleared between titles.
        // Leaving the loop on a failure keeps an old reference from being printed under a new
        // title number.
        if (index.GetTitle(t, &decoded) != 0) break;
        out.PutStr("  Title[");
        // Titles are numbered from 1 in the output but from 0 in the calls, so Title[0001] is
        // GetTitle(0) and GetEntryBytes(0).
        out.PutDecWidth(4, t + 1);
        out.PutStr("] : ");
        hdAvcIfo_Info::PrintObjectRef(static_cast<UInt32>(decoded.id) << 16 | decoded.playbackType);
        out.PutCrLf();
        const UInt8* bytes = index.GetEntryBytes(static_cast<Int32>(t));
        UInt8 reserved[10] = {};
        std::memcpy(reserved, bytes, 6);
        std::memcpy(reserved + 6, bytes + 8, 4);
        idump_bytes("  Rsv         : ", reserved, 10, 10);
    }

    hdAvcIfo_IndexExtData& ext = *index.GetExtData();
    idump_section("blkExtensionData");
    idump_hex("  length                : 0x", 8, ext.GetLength());
    // With an empty extension block the start address is shown as 0 and the object's value is not
    // asked for.
    idump_hex("  DataBlockStartAddress : 0x", 8, ext.GetLength() == 0 ? 0 : ext.GetDataBlockStart());
    UInt8 reserved3[3] = {};
    ext.GetReserved(reserved3);
    idump_bytes("  reserved              : ", reserved3, 3, 10);
    idump_dec("  NumOfExtDataEntries   : ", ext.GetEntryCount());
    idump_ext_entries(ext);

    idump_section("blkIndexExtensionData");
    idump_text("  TypeIndicator      : ", ext.GetTypeIndicator(), 4);
    idump_bytes("  reserved           : ", ext.GetVersion(), 4, 10);
    idump_hex("  TableOfPLsStartAdd : 0x", 8, ext.GetTableStart());
    idump_hex("  MakersPrivStartAdd : 0x", 8, ext.GetMakersPrivateStart());
    idump_bytes("  reserved           : ", ext.GetReserved24(), 24, 12);

    // The state is a set of presence bits: 1 for the user interface block, 2 for the table of
    // playlists and 4 for the maker-private data. Each sub-object is dereferenced after its bit
    // has been tested, and a state of 5 would print the first and the last of them.
    const UInt32 present = ext.GetState();
    if ((present & 1) != 0) idump_ui_app_info(*ext.GetUIAppInfo());
    if ((present & 2) != 0) idump_table_of_playlists(*ext.GetTable());
    // This return ends the whole index dump, so output for any further block has to go above it.
    if ((present & 4) == 0) return;
    // The same object is dumped twice. The first call shows the common header and maker entries,
    // the second the data specific to the index.
    idump_makers_private(*ext.GetMakerPriv());
    idump_index_maker_private(*ext.GetMakerPriv());
}

// Mnemonics by command number, 13 characters each.
const char* const kIdumpMnemonics[] = {
    "Nop          ", "GoTo         ", "Break        ", "Jump Object  ", "Jump Title   ", "Call Object  ",
    "Call Title   ", "Resume       ", "Play PL      ", "Play PLatPI  ", "Play PLatMK  ", "Terminate PL ",
    "Link PL      ", "Link MK      ", "Still On     ", "Still Off    ", "Bitwise Cmp  ", "Equal        ",
    "Not Equal    ", "Greater or EQ", "Greater than ", "Less or EQ   ", "Less than    ", "Move         ",
    "Swap         ", "Add          ", "Subtract     ", "Multiply     ", "Divide       ", "Modulo       ",
    "Random Value ", "And          ", "Or           ", "Xor          ", "Bit Set      ", "Bit Clear    ",
    "Shift Left   ", "Shift Right  ", "Set Stream   ", "SetNVTimer   ", "SetButtonPage", "Enable Button",
    "DisableButton", "Set 2nd Audio"};
// The count is taken from the table, so a new mnemonic extends the valid range by itself. With 44
// names the valid command numbers are 0 to 43. It is signed because it is compared with a command
// kind that may be negative. The position in the table is the command number: 7 gives "Resume".
constexpr Int32 kIdumpMnemonicCount = static_cast<Int32>(sizeof kIdumpMnemonics / sizeof kIdumpMnemonics[0]);

// Prints one operand of a navigation command as a column. The flag in brackets is added just for
// the command that has one for each operand, which the caller decides through `withFlag`.
void idump_operand(const NavOperand& operand, bool withFlag, UInt8 flag) {
    MonCtrl& out = idump_out();
    out.PutSpace();
    // The three named forms are all nine characters wide: "#" and eight hex digits, "GPR(" with
    // four digits and a bracket, or "PSR(" with two digits, a bracket and two blanks. Keep that
    // width when changing a form, so that the next operand stays in its column.
    switch (operand.kind) {
    case 0:
        out.PutChar('#');
        out.PutHex(8, operand.value);
        break;
    case 1:
        out.PutStr("GPR(");
        out.PutDecWidth(4, operand.value);
        out.PutChar(')');
        break;
    case 2:
        out.PutStr("PSR(");
        out.PutDecWidth(2, operand.value);
        out.PutStr(")  ");
        break;
    // An operand of any other kind leaves its column blank, which keeps commands with fewer
    // operands in line with the rest.
    default: out.PutStr("        "); break;
    }
    if (withFlag) {
        out.PutChar('(');
        out.PutDec(flag);
        out.PutChar(')');
    }
    out.PutStr("   ");
}

// ---- playlists ----

void idump_pl_header(const char* text, UInt32 n, const char* tail) {
    // The number is padded to three digits between the two texts, so item 7 prints as
    // "PlayItem[007]----------". Playlist and clip dumps both use it for their numbered heads.
    MonCtrl& out = idump_out();
    out.PutStr(text);
    out.PutDecWidth(3, n);
    out.PutStrLn(tail);
}

// The form of a stream entry depends on its type. Video and audio are called with `anyType` false
// and take the main-clip form whatever type is stored; for graphics streams the type decides.
void idump_stream_entry(const StreamRecord& r, bool anyType) {
    MonCtrl& out = idump_out();
    out.PutStrLn("   Stream Entry--");
    idump_dec("    length                          : ", r.entryLength);
    idump_dec("    type                            : ", r.entryType);
    // In the main-clip form the PID is followed by six reserved bytes. The other form has two ids
    // in front of the PID and four reserved bytes behind it. The return keeps the two forms apart.
    if (!anyType || r.entryType == 1) {
        idump_hex("    ref_to_stream_PID_of_mainClip   : 0x", 4, r.pid);
        idump_bytes("    reserved                        : ", r.entryReserved, 6, 10);
        return;
    }
    idump_dec("    ref_to_SubPath_id               : ", r.ref_to_SubPath_id);
    idump_dec("    ref_to_subClip_entry_id         : ", r.ref_to_subClip_entry_id);
    idump_hex("    ref_to_stream_PID_of_subClip    : 0x", 4, r.pid);
    idump_bytes("    reserved                        : ", r.entryReserved, 4, 10);
}

// Prints the stream table of one play item: the header with its four counts, then each stream with
// its entry and its attributes. The counts array is in the order video, audio, PG, IG, and the
// loops below depend on that order.
void idump_streams(hdAvcIfo_Mpls& pl, UInt32 item) {
    hdAvcIfo_PlayItemSTN::Header header{};
    pl.GetSTNHeader(item, &header);
    idump_out().PutStrLn("-STN_table----------");
    idump_dec("  length                            : ", header.length);
    idump_bytes("  reserved                          : ", header.reserved, 2, 10);
    idump_dec("  num_of_PrimaryVideoStreams        : ", header.counts[0]);
    idump_dec("  num_of_PrimaryAudioStreams        : ", header.counts[1]);
    idump_dec("  num_of_PGStreams                  : ", header.counts[2]);
    idump_dec("  num_of_IGStreams                  : ", header.counts[3]);
    idump_bytes("  reserved                          : ", header.reserved2, 8, 10);
    // There must be one head for each stream kind, as the table is indexed by a loop that runs to
    // kKinds. The position also matches the index into the header's counts.
    static const char* const kHeads[] = {" -video[", " -Audio[", " -PG[", " -IG["};
    for (UInt32 kind = 0; kind < hdAvcIfo_PlayItemSTN::kKinds; ++kind) {
        for (UInt32 k = 0; k < header.counts[kind]; ++k) {
            StreamInfo info{};
            // Stream kinds are numbered from 1 in this call, while the loop and the counts start
            // at 0; audio is index 1 here and kind 2 there. `info` is cleared for every stream, so
            // values of the previous one do not carry over.
            pl.GetSTNEntry(item, kind + 1, k, &info);
            const StreamRecord& r = info.record;
            idump_pl_header(kHeads[kind], k, "]----------");
            // From index 2 on, that is for PG and IG, the stored entry type selects the form to
            // print.
            idump_stream_entry(r, kind >= 2);
            idump_out().PutStrLn("   StreamAttr--");
            idump_dec("    length                          : ", r.attrLength);
            idump_hex("    stream_coding_type              : 0x", 2, r.stream_coding_type);
            // The four attribute bytes are divided by kind. Video and audio have their two codes,
            // already split into `format` and `rate`, in front of the three bytes at offset 1.
            // Graphics streams start with the three-letter language code at offset 0 and leave one
            // reserved byte at offset 3.
            if (kind == 0) {
                idump_dec("    video_format                    : ", info.format);
                idump_dec("    frame_rate                      : ", info.rate);
                idump_bytes("    reserved                        : ", r.attr + 1, 3, 10);
            } else if (kind == 1) {
                idump_dec("    audio_presentation_type         : ", info.format);
                idump_dec("    sampling_frequency              : ", info.rate);
                idump_text("    audio_language_code             : ", r.attr + 1, 3);
            } else {
                idump_text(kind == 2 ? "    PG_language_code                : " : "    IG_language_code                : ",
                           r.attr, 3);
                idump_bytes("    reserved                        : ", r.attr + 3, 1, 10);
            }
        }
    }
}

// Prints the play items with their stream tables and then the sub paths with their sub play items.
// Both outer loops take their bounds from the one header read at the top, so a failing read of
// that header leaves both counts at 0 and nothing is listed.
void idump_play_items(hdAvcIfo_Mpls& pl) {
    MonCtrl& out = idump_out();
    hdAvcIfo_PlayList& list = *pl.GetPlayList();
    hdAvcIfo_PlayList::HeaderRecord header{};
    list.GetHeader(&header);
    idump_section("PlayList");
    // The length is calculated from the objects as they are now, so it follows changes made in
    // memory.
    idump_dec("  length                            : ", list.CalcLength());
    idump_bytes("  reserved                          : ", header.reserved, 2, 10);
    idump_dec("  number_of_PlayItems               : ", header.number_of_PlayItems);
    idump_dec("  number_of_SubPaths                : ", header.number_of_SubPaths);
    for (UInt32 i = 0; i < header.number_of_PlayItems; ++i) {
        PlayItemRecord r{};
        // An item that cannot be read ends the list of play items, but the sub paths below are
        // still printed.
        if (list.GetGI()->GetItem(i, &r) != 0) break;
        idump_pl_header("PlayItem[", i, "]----------");
        idump_dec("  length                            : ", r.length);
        idump_text("  Clip_Information_file_name        : ", r.Clip_Information_file_name, 5);
        idump_text("  Clip_codec_identifier             : ", r.Clip_codec_identifier, 4);
        // The 16-bit field is split with the high byte first, the byte order of the file, so
        // 0x0123 shows as [01][23].
        const UInt8 field[2] = {static_cast<UInt8>(r.field >> 8), static_cast<UInt8>(r.field)};
        idump_bytes("  reserved                          : ", field, 2, 10);
        idump_dec("  connection_condition              : ", r.connection_condition);
        idump_dec("  ref_to_STC_id                     : ", r.ref_to_STC_id);
        idump_hex("  IN_time                           : 0x", 8, r.IN_time);
        idump_hex("  OUT_time                          : 0x", 8, r.OUT_time);
        idump_bytes("  UO_MASK                           : ", r.UO_mask_table, 8, 10);
        idump_dec("  PlayItem_ramdom_access_flag       : ", r.random_access_flag);
        idump_bytes("  reserved                          : ", &r.reserved_bits, 1, 10);
        idump_dec("  still_mode                        : ", r.still_mode);
        idump_dec("  still_time                        : ", r.still_time);
        out.PutCrLf();
        // The stream table is looked up through the playlist by the play item's number and is not
        // part of the record just printed. It has to stay inside this loop to appear under its own
        // item.
        idump_streams(pl, i);
        out.PutCrLf();
    }
    for (UInt32 n = 0; n < header.number_of_SubPaths; ++n) {
        SubPathHead head{};
        if (pl.GetSubPath(n, &head) != 0) break;
        out.PutStr("SubPath[");
        out.PutDec(n);
        out.PutStrLn("]----------");
        idump_dec("  length                            : ", head.length);
        idump_dec("  reserved                          : ", head.reserved);
        idump_dec("  SubPath_type                      : ", head.SubPath_type);
        for (UInt8 flag : head.flags) idump_dec("  reserved                          : ", flag);
        idump_dec("  number_of_SubPlayItems            : ", head.number_of_SubPlayItems);
        for (UInt32 k = 0; k < head.number_of_SubPlayItems; ++k) {
            SubPlayItemRecord item{};
            // This break leaves just the current sub path; the outer loop goes on with the next
            // one.
            if (pl.GetSubPlayItem(n, k, &item) != 0) break;
            idump_pl_header("-SubPlayItem[", k, "]----------");
            idump_dec("  length                            : ", item.length);
            idump_text("  Clip_Information_file_name        : ", item.Clip_Information_file_name, 5);
            idump_text("  Clip_codec_identifier             : ", item.Clip_codec_identifier, 4);
            for (UInt8 flag : item.flags) idump_dec("  flags                             : ", flag);
            idump_dec("  ref_to_STC_id                     : ", item.ref_to_STC_id);
            idump_hex("  SubPlayItem_IN_time               : 0x", 8, item.SubPlayItem_IN_time);
            idump_hex("  SubPlayItem_OUT_time              : 0x", 8, item.SubPlayItem_OUT_time);
            for (UInt8 value : item.sync) idump_dec("  sync                              : ", value);
        }
    }
}

// Prints the marks in the order they are stored. Mark ids count from 0 here, so chapter 1 of a
// title appears as id 000.
void idump_marks(hdAvcIfo_Mpls& pl) {
    MonCtrl& out = idump_out();
    hdAvcIfo_PlayListMark& marks = *pl.GetMarks();
    idump_section("PlayListMark");
    // As in the index table, the four bytes of the length field are not part of the length.
    idump_dec("  length                            : ", marks.GetSize() - 4);
    out.PutStr("  number_of_PlayList_marks          : ");
    // Two counts are shown: all marks first, then the entry marks in brackets. They can differ
    // when the list also holds marks of another type, and the loop below runs over all of them.
    out.PutDec(marks.GetCount());
    out.PutStr(" (");
    out.PutDec(marks.GetEntryMarkCount());
    out.PutStrLn(")");
    for (UInt32 m = 0; m < marks.GetCount(); ++m) {
        PlayListMarkEntry e{};
        if (marks.GetMark(m, &e) != 0) break;
        idump_pl_header("PlayListMark id[", m, "]----------");
        idump_bytes("  reserved                          : ", &e.reserved, 1, 10);
        idump_dec("  mark_type                         : ", e.mark_type);
        idump_dec("  ref_to_PlayItem_id                : ", e.ref_to_PlayItem_id);
        idump_hex("  mark_time_stamp                   : 0x", 8, e.mark_time_stamp);
        idump_hex("  entry_ES_PID                      : 0x", 4, e.entry_ES_PID);
        idump_dec("  duration                          : ", e.duration);
        out.PutCrLf();
    }
}

// The extension data header of a playlist or clip information file.
void idump_file_ext_data(const hdAvcIfo_ExtData& ext) {
    MonCtrl& out = idump_out();
    // Shared by the playlist and clip dumps for the header of their extension data. It prints the
    // header and the entry list, while the callers print the contents.
    idump_section("ExtensionData");
    idump_dec("  length                            : ", ext.GetLength());
    // An empty extension block has no header fields to show. The return ends this helper alone,
    // and the callers go on to print their own extension sections.
    if (ext.GetLength() == 0) return;
    idump_hex("  data_block_start address : 0x", 4, ext.GetDataBlockStart());
    UInt8 reserved[3] = {};
    ext.GetReserved(reserved);
    idump_bytes("  reserved                          : ", reserved, 3, 10);
    idump_dec("  NumOfExtDataEntries               : ", ext.GetEntryCount());
    for (UInt32 i = 0; i < ext.GetEntryCount(); ++i) {
        UInt16 id1 = 0, major = 0, minor = 0;
        UInt32 start = 0, length = 0;
        if (ext.GetEntry(i, &id1, &major, &minor, &start, &length) != 0) break;
        idump_pl_header("-ExtDataEntry[", i, "]----");
        out.PutStr(" Type/Major/Minor       : 0x");
        out.PutHex(4, id1);
        out.PutChar('/');
        out.PutHex(2, major);
        out.PutChar('/');
        out.PutHexLn(2, minor);
        idump_hex(" ext_data_start_address : 0x", 8, start);
        idump_dec(" ext_data_length        : ", length);
    }
}

// Prints the playlist's extended description: maker, profile, menu thumbnail, recording time with
// its zone, and name. It is called just when the extension data has such a block.
void idump_pl_meta(hdAvcIfo_PlayListMeta& meta) {
    idump_section("PlayListMeta");
    idump_dec("  length                            : ", meta.GetLength());
    UInt16 maker = 0, model = 0;
    meta.GetMaker(&maker, &model);
    MonCtrl& out = idump_out();
    out.PutStr("  maker_ID/maker_model_code         : ");
    out.PutHex(4, maker);
    out.PutChar('/');
    out.PutHexLn(4, model);
    idump_dec("  profile                           : ", meta.GetProfile());
    // The 16-bit value is split with the high byte first, so the row reads in file order.
    const UInt8 reserved[2] = {static_cast<UInt8>(meta.GetReserved2() >> 8), static_cast<UInt8>(meta.GetReserved2())};
    idump_bytes("  reserved                          : ", reserved, 2, 10);
    idump_hex("  ref_to_menu_thumbnail_index       : 0x", 4, meta.GetThumbnailIndex());
    hdAvcIfo_DbTimeUtil::TimeZoneRecord zone{};
    meta.GetTimeZone(&zone);
    idump_time_zone("  time_zone                         : ", zone);
    // The getter returns the byte by value, and idump_bytes needs an address, hence the local
    // copy.
    const UInt8 one = meta.GetReserved();
    idump_bytes("  reserved                          : ", &one, 1, 10);
    hdAvcIfo_DbTimeUtil::DateTimeRecord date{};
    meta.GetRecordTime(&date);
    idump_date("  record_time_and_date              : ", date);
    PlayListName name{};
    meta.GetName(&name);
    idump_hex("  PlayList_character_set            : 0x", 4, name.characterSet);
    idump_dec("  PlayList_name_length              : ", name.length);
    idump_text("  PlayListName                      : ", name.name, name.length);
    idump_dec("  Additional_data_length2           : ", meta.GetAdditionalLength());
}

// Prints the extended entry of each mark: maker codes, pulldown, protection, thumbnail, time, name
// and the maker's position data. The loop runs to the count of this block, which is separate from
// the count idump_marks uses.
void idump_pl_mark_ext(hdAvcIfo_PlayListMarkExt& ext) {
    MonCtrl& out = idump_out();
    idump_section("PlayListMarkExt");
    UInt32 length = 0;
    UInt16 count = 0;
    ext.GetLength(&length);
    ext.GetCount(&count);
    idump_dec("  length                            : ", length);
    idump_dec("  number_of_PlayList_marks          : ", count);
    for (UInt32 m = 0; m < count; ++m) {
        PlayListMarkExtEntry e{};
        // The entry is cleared on each pass, and the first entry that cannot be read ends the
        // list.
        if (ext.GetEntry(m, &e) != 0) break;
        idump_pl_header(" -PlayListMarkID [", m, "] --");
        out.PutStr("  maker_ID/mark_model_code          : ");
        out.PutHex(4, e.maker_ID);
        out.PutChar('/');
        out.PutHexLn(4, e.mark_model_code);
        idump_bytes("  reserved                          : ", e.reserved, 4, 10);
        out.PutStr("  pulldown                          : ");
        // Values 0, 1 and 2 have names; any other is printed as a number, so 5 shows as "other[5]"
        // and the raw value is not lost.
        if (e.pulldown == 0) out.PutStrLn("NATIVE");
        else if (e.pulldown == 1) out.PutStrLn("2:2");
        else if (e.pulldown == 2) out.PutStrLn("2:3");
        else {
            out.PutStr("other[");
            out.PutDec(e.pulldown);
            out.PutStrLn("]");
        }
        out.PutStr("  mark_write_protect_flag           : ");
        out.PutStrLn(e.mark_write_protect_flag != 0 ? "protected" : "unprotected");
        idump_hex("  ref_to_mark_thumbnail_index       : 0x", 4, e.ref_to_mark_thumbnail_index);
        hdAvcIfo_DbTimeUtil::TimeZoneRecord zone{};
        hdAvcIfo_DbTimeUtil::DateTimeRecord date{};
        // Zone and time are not taken from the entry `e`. They are fetched from the block by mark
        // number, already split into fields, so both calls must use the same `m` as GetEntry.
        ext.GetTimeZone(m, &zone);
        ext.GetRecordTime(m, &date);
        idump_time_zone("  time_zone                         : ", zone);
        idump_date("  record_time_and_date              : ", date);
        idump_hex("  mark_character_set                : 0x", 4, e.mark_character_set);
        idump_dec("  mark_name_length                  : ", e.mark_name_length);
        // The stored length is limited to the size of the name array before the text is copied.
        // The line above still prints the length as stored, so a number larger than the text shown
        // means that the limit took effect.
        const UInt32 nameLength = e.mark_name_length < sizeof e.mark_name ? e.mark_name_length : sizeof e.mark_name;
        idump_text("  mark_name                         : ", e.mark_name, nameLength);
        out.PutStr(" MakersInformation                  :lsn:0x");
        out.PutHex(8, e.MakersInformation.lsn);
        out.PutStr("/Offset:0x");
        out.PutHex(8, e.MakersInformation.Offset);
        out.PutStr("/SectorCount:0x");
        out.PutHexLn(8, e.MakersInformation.SectorCount);
        idump_bytes("  TimeCode                          : ", e.TimeCode, 4, 10);
        idump_bytes("  reserved                          : ", e.reserved2, 2, 10);
        out.PutCrLf();
    }
}

// Prints a whole playlist in the order header, application information, play items, marks and
// extension data. The caller guarantees that the playlist exists. The extension object is used
// without a test, while its meta, mark and maker parts are optional.
void idump_playlist(hdAvcIfo_Mpls& pl) {
    MonCtrl& out = idump_out();
    idump_banner();
    char name[6] = {};
    std::memcpy(name, pl.GetName(), 5);
    out.PutStr("**   MoviePlayList   name:");
    out.PutStr(name);
    out.PutStrLn(".mpls   **");
    idump_banner();
    char type[5] = {}, version[5] = {};
    std::memcpy(type, pl.GetTypeIndicator(), 4);
    std::memcpy(version, pl.GetVersion(), 4);
    out.PutStr("  type_indicator/version            : ");
    out.PutStr(type);
    out.PutChar('/');
    out.PutStrLn(version);
    // The three start addresses are fetched by number: 0 for the playlist block, 1 for the marks
    // and 2 for the extension data.
    idump_hex("  PlayList_start_address            : 0x", 8, pl.GetStartAddress(0));
    idump_hex("  PlayListMark_start_address        : 0x", 8, pl.GetStartAddress(1));
    idump_hex("  ExtensionData_start_address       : 0x", 8, pl.GetStartAddress(2));
    idump_bytes("  reserved                          : ", pl.GetHeaderReserved(), 20, 10);

    idump_section("AppInfoPlayList");
    idump_dec("  length                            : ", pl.GetAppInfoLength());
    idump_dec("  reserved                          : ", pl.GetAppInfoReserved());
    idump_dec("  PlayList_playback_type            : ", pl.GetPlaybackType());
    idump_dec("  playback_count                    : ", pl.GetPlaybackCount());
    idump_bytes("  UO_mask_table                     : ", pl.GetUOMaskBytes(), 8, 10);
    idump_bytes("  PlayList random access flag       : ", pl.GetAppFlags(), 2, 10);
    out.PutCrLf();

    idump_play_items(pl);
    idump_marks(pl);

    hdAvcIfo_PlayListExtData& ext = *pl.GetExtData();
    idump_file_ext_data(ext);
    idump_section("PlayListExtensionData");
    idump_text("  type_indicator                    : ", ext.GetTypeIndicator(), 4);
    // One buffer serves both reserved areas of the extension header. The first call is shown with
    // 4 bytes, and the second refills the buffer for the 24-byte area, so each area must be
    // printed before the next call.
    UInt8 reserved[24] = {};
    ext.GetReserved(reserved);
    idump_bytes("  reserved                          : ", reserved, 4, 10);
    idump_dec("  PlayListMarkMeta_start_address    : ", ext.GetMarkMetaStart());
    idump_dec("  MakersPrivateData_start_address   : ", ext.GetMakersPrivateStart());
    ext.GetReserved2(reserved);
    idump_bytes("  reserved                          : ", reserved, 24, 12);
    // The three optional parts are null when the playlist has none, so each pointer is tested
    // before it is used.
    if (ext.GetMeta() != nullptr) idump_pl_meta(*ext.GetMeta());
    if (ext.GetMarkExt() != nullptr) idump_pl_mark_ext(*ext.GetMarkExt());
    hdAvcIfo_MplsMakerPriv* priv = ext.GetMakerPriv();
    // The maker-private part comes last, and this return ends the dump when there is none. Output
    // that does not depend on it has to be placed before this line.
    if (priv == nullptr) return;
    idump_makers_private(*priv);
    idump_section("blkMpls Makers Private Data");
    idump_hex("  length        : 0x", 8, priv->GetLength());
    idump_text("  Version       : ", priv->GetVersion(), 4);
    out.PutStrLn(priv->GetHighlight() == hdAvcIfo_MplsMakerPriv::kHighlight ? "  isHighlight      : true"
                                                                           : "  isHighlight      : false");
    idump_text("  ProductName   : ", priv->GetProductName(), 16);
    out.PutCrLf();
}

// ---- clip information ----

constexpr UInt32 kIdumpClipBytesPerLine = 8;

// Clip dumps use rows of 8 bytes, where the index and playlist helpers mostly use 10. The 128-byte
// reserved area of the clip information thus prints as 16 full rows.
void idump_clip_bytes(const char* label, const UInt8* bytes, UInt32 n) {
    idump_bytes(label, bytes, n, kIdumpClipBytesPerLine);
}

// The values come from two sources: the decoded record, and the clip information object for the
// reserved bytes, which the record does not carry. They are interleaved below in the order of the
// block.
void idump_clip_info(hdAvcIfo_Clpi& clip) {
    ClipInfoRecord r{};
    clip.GetClipInfo(&r);
    UInt8 r2[2] = {}, r4[4] = {}, r128[128] = {}, cc5 = 0, cc5Entry = 0;
    clip.GetClipInfoObject()->GetReserved(r2, r4, r128, &cc5, &cc5Entry);
    idump_section("ClipInfo");
    idump_dec("  length                            : ", r.length);
    idump_clip_bytes("  reserved                          : ", r2, 2);
    idump_hex("  Clip_Stream_Type                  : 0x", 1, r.clipStreamType);
    idump_hex("  application_type                  : 0x", 1, r.applicationType);
    idump_clip_bytes("  reserved                          : ", r4, 4);
    // The stored flag is reduced to 0 or 1, so any value other than 0 prints as 1.
    idump_dec("  is_CC_5                           : ", r.isCC5 != 0 ? 1 : 0);
    idump_dec("  TS_recording_rate                 : ", r.tsRecordingRate);
    idump_dec("  number_of_source_packets          : ", r.numberOfSourcePackets);
    idump_clip_bytes("  reserved                          : ", r128, 128);
    idump_out().PutStrLn("-- TS_type_info_block --");
    // The type information is kept as raw bytes and cut up here: one byte of validity flags, four
    // characters of format identifier, nine of network information and sixteen of format name.
    // That is 30 bytes in all, at offsets 0, 1, 5 and 14.
    idump_dec("  length                            : ", r.tsTypeInfoLength);
    idump_hex("  Validity_flags                    : 0x", 1, r.tsTypeInfo[0]);
    idump_text("  Format Identifier                 : ", r.tsTypeInfo + 1, 4);
    idump_text("  Network Information               : ", r.tsTypeInfo + 5, 9);
    idump_text("  Stream_format_name                : ", r.tsTypeInfo + 14, 16);
    // This part is printed whether or not the flag above is set. When it is 0, the following
    // clip's name and the delta are just what the record holds.
    idump_out().PutStrLn("-- CC_5 --");
    idump_dec("  Following_Clip_Stream_Type        : ", r.followingClipStreamType);
    idump_clip_bytes("  reserved                          : ", &cc5, 1);
    idump_dec("  ATC_delta                         : ", r.atcDelta);
    idump_text("  following_Clip_information_file_name : ", r.followingClipName, 5);
    idump_text("  Clip_codec_identifier             : ", r.clipCodecIdentifier, 4);
    idump_clip_bytes("  reserved                          : ", &cc5Entry, 1);
}

// Prints the ATC sequence with its list of STC sequences. A play item points into that list with
// the ref_to_STC_id shown in the playlist dump.
void idump_sequence_info(hdAvcIfo_Clpi& clip) {
    hdAvcIfo_SequenceInfo& seq = *clip.GetSequenceInfo();
    idump_section("SequenceInfo");
    idump_dec("  length                            : ", seq.CalcLength());
    UInt8 reserved[2] = {};
    seq.GetReserved(reserved);
    idump_clip_bytes("  reserved                          : ", reserved, 2);
    idump_dec("  number_of_ATC_sequences           : ", seq.HasAtc());
    // The result of HasAtc serves both as the printed count and as the bound of the loop, so a
    // clip without an ATC sequence lists nothing.
    for (UInt32 atc = 0; atc < seq.HasAtc(); ++atc) {
        idump_pl_header("--- ATC ID = ", atc, " ---");
        idump_hex("  SPN_ATC_start                     : 0x", 8, seq.GetSpnAtcStart());
        UInt32 count = 0;
        // The count starts at 0 and stays there if the call delivers nothing, in which case the
        // STC loop is skipped.
        seq.GetStcCount(atc, &count);
        idump_dec("  number_of_STC_sequences           : ", count);
        idump_dec("  offset_STC_id                     : ", seq.GetOffsetStcId());
        for (UInt32 i = 0; i < count; ++i) {
            StcRecord stc{};
            if (seq.GetStc(atc, i, &stc) != 0) break;
            idump_pl_header("-- STC ID = ", i, " --");
            idump_hex("  PCR_PID                           : 0x", 4, stc.pcrPid);
            idump_hex("  SPN_STC_start                     : 0x", 8, stc.spnStcStart);
            idump_hex("  presentation_start_time           : 0x", 8, stc.presentationStartTime);
            idump_hex("  presentation_end_time             : 0x", 8, stc.presentationEndTime);
        }
    }
}

// Lists the streams of the clip's program sequence, with attribute lines chosen by coding type.
void idump_program_info(hdAvcIfo_Clpi& clip) {
    hdAvcIfo_ProgramInfo& program = *clip.GetProgramInfo();
    idump_section("ProgramInfo");
    UInt32 length = 0;
    program.CalcLength(&length);
    idump_dec("  length                            : ", length);
    UInt8 reserved[2] = {};
    program.GetReserved(reserved);
    idump_clip_bytes("  reserved                          : ", reserved, 2);
    idump_dec("  number_of_program_sequences       : ", program.HasProgram());
    // Without a program sequence there is neither a PMT PID nor a stream list to show, so just the
    // length, the reserved bytes and the count of 0 are printed.
    if (program.HasProgram() == 0) return;
    UInt32 pmtPid = 0, count = 0;
    program.GetProgramSummary(&pmtPid, &count);
    // The sequence number is fixed at 0, matching the 0 passed to GetStreamAt below: the dump
    // covers one program sequence.
    idump_pl_header("--- program_sequence ID = ", 0, " ---");
    idump_hex("  SPN_program_sequence_start        : 0x", 8, program.GetSpnProgramStart());
    idump_hex("  program_map_PID                   : 0x", 4, pmtPid);
    idump_dec("  number_of_streams_in_ps           : ", program.GetStreamCount());
    UInt8 streamsReserved = 0;
    program.GetStreamsReserved(&streamsReserved);
    idump_clip_bytes("  reserved                          : ", &streamsReserved, 1);
    for (UInt32 i = 0; i < program.GetStreamCount(); ++i) {
        ProgramStream ps{};
        if (program.GetStreamAt(0, i, &ps) != 0) break;
        idump_pl_header("-- streams_in_ps ID = ", i, " --");
        idump_hex("  stream_PID                        : 0x", 4, ps.pid);
        idump_dec("  length                            : ", program.GetEntryLength(i));
        idump_hex("  stream_coding_type                : 0x", 2, ps.codingType);
        // The "reserved" rows in the cases below print these zeros to keep the layout of the
        // entry. They are not bytes read from the clip.
        const UInt8 none[3] = {};
        // The coding type selects which attributes have a meaning: 0x80 and 0x81 are audio, 0x02
        // (MPEG-2) and 0x1b (AVC) are video, 0x90 is PG and 0x91 is IG. For any other type just
        // the PID, the length and the type are shown.
        switch (ps.codingType) {
        case 0x80:
        case 0x81:
            idump_hex("  audio_presentation_type           : 0x", 1, ps.audioPresentationType);
            idump_hex("  sampling_freq                     : 0x", 1, ps.samplingFreq);
            idump_text("  audio_languageCode                : ", ps.language, 3);
            idump_clip_bytes("  reserved                          : ", none, 3);
            break;
        case 0x02:
        case 0x1b:
            idump_hex("  video_format                      : 0x", 1, ps.videoFormat);
            idump_hex("  frame_rate                        : 0x", 1, ps.frameRate);
            idump_hex("  aspect_ratio                      : 0x", 1, ps.aspectRatio);
            idump_clip_bytes("  reserved                          : ", none, 1);
            idump_hex("  cc_flag                           : 0x", 1, ps.ccFlag);
            idump_clip_bytes("  reserved                          : ", none, 3);
            break;
        case 0x90:
            idump_text("  PG_languageCode                   : ", ps.language, 3);
            idump_clip_bytes("  reserved                          : ", none, 1);
            break;
        case 0x91:
            idump_text("  IG_languageCode                   : ", ps.language, 3);
            idump_clip_bytes("  reserved                          : ", none, 1);
            break;
        default: break;
        }
    }
}

// Prints the header of the entry point map and then one table row for each fine entry. A row holds
// the coarse entry that starts at it, the fine entry's own parts, and the position and time
// combined from both.
void idump_cpi(hdAvcIfo_Clpi& clip) {
    MonCtrl& out = idump_out();
    hdAvcIfo_CPI& cpi = *clip.GetCpiObject();
    CpiRecord r{};
    // Nothing at all is printed, not even the section head, when the record cannot be read.
    if (clip.GetCpi(&r) != 0) return;
    idump_section("CPI");
    idump_dec("  length                            : ", r.length);
    UInt8 reserved[2] = {};
    cpi.GetCpiReserved(reserved);
    idump_clip_bytes("  reserved                          : ", reserved, 2);
    // Just the low four bits of the second header byte hold the type; the upper four are masked
    // off.
    idump_hex("  cpi_type                          : 0x", 1, r.header[1] & 0x0f);
    idump_clip_bytes("  reserved                          : ", &r.epMapReserved, 1);
    idump_dec("  number_of_stream_PID_entries      : ", r.numberOfStreamPidEntries);
    idump_hex("  stream_PID                        : 0x", 4, r.streamPid);
    cpi.GetStreamReserved(reserved);
    idump_clip_bytes("  reserved                          : ", reserved, 2);
    idump_hex("  EP_stream_type                    : 0x", 1, r.epStreamType & 0x0f);
    idump_dec("  number_of_EP_coarse_entries       : ", r.numberOfCoarse);
    idump_dec("  number_of_EP_fine_entries         : ", r.numberOfFine);
    idump_dec("  EP_map_for_one_stream_PID_start_address : ", r.streamMapStartAddress);
    idump_dec("  EP_fine_table_start_address       : ", r.fineTableStartAddress);
    out.PutCrLf();

    out.PutStrLn("------------------------------------------ EP map ------------------------------------------");
    out.PutStrLn("               [coarse]                   [fine]                     [total]");
    out.PutStrLn("EP id  Crs id   PTScrs   SPNcrs   IEndPos  PTSfin   SPNfin   IEndPos  PTS      SPN      RSV ");
    // `c` moves forward through the coarse entries while `k` walks the fine ones, so the two lists
    // are merged in one pass. This relies on refToFineId never decreasing from one coarse entry to
    // the next.
    UInt32 c = 0;
    for (UInt32 k = 0; k < r.numberOfFine; ++k) {
        out.PutDecWidth(6, k);
        out.PutSpace();
        hdAvcIfo_CPI::Coarse coarse{};
        // Skips the coarse entries that start before fine entry k. With refToFineId values 0, 3
        // and 7, k = 0 stops at entry 0, k = 1 and 2 move on to entry 1 and find it ahead of them,
        // and k = 3 matches it. If two coarse entries name the same fine entry, the first is shown
        // and the second is skipped at the next k.
        while (c < r.numberOfCoarse) {
            hdAvcIfo_CPI::UnpackCoarse(r.coarse[c], &coarse);
            if (coarse.refToFineId >= k) break;
            ++c;
        }
        // The bound has to be tested first. When no coarse entries are left, or there were none,
        // `coarse` may be all zero, and its refToFineId of 0 would match fine entry 0.
        if (c < r.numberOfCoarse && coarse.refToFineId == k) {
            out.PutHexSp(8, c);
            out.PutHexSp(8, coarse.ptsCoarse);
            out.PutHexSp(8, coarse.spnCoarse);
        } else {
            // The filler is as wide as the three hex columns it replaces, eight characters and a
            // blank each, so the fine columns stay in place.
            out.PutStr("-------- -------- -------- ");
        }
        hdAvcIfo_CPI::Fine fine{};
        hdAvcIfo_CPI::UnpackFine(r.fine[k], &fine);
        out.PutHexSp(8, fine.iEndOffset);
        out.PutHexSp(8, fine.ptsFine);
        out.PutHexSp(8, fine.spnFine);
        // The last group is what the clip object itself makes of the coarse and fine parts.
        // Comparing it with the columns to the left shows how a time or packet number was put
        // together.
        EntryPointInfo point{};
        clip.GetEntryPointInfo(k, &point);
        out.PutHexSp(8, point.iEndBytes);
        out.PutHexSp(8, point.pts);
        out.PutHexSp(8, point.spn);
        out.PutHexLn(1, fine.angle);
    }
}

// Prints the clip's extension data apart from the maker-private part, which idump_clip adds
// afterwards. The two sub-blocks used here are dereferenced without a test, so they have to exist
// in the clip.
void idump_clip_ext(hdAvcIfo_Clpi& clip) {
    hdAvcIfo_ClipExtData& ext = *clip.GetExtData();
    idump_file_ext_data(ext);
    idump_section("ClipInfoExtensionData");
    idump_text("  type_indicator                    : ", ext.GetTypeIndicator(), 4);
    // The buffer is sized for the larger of the two reserved areas. It first takes the 4-byte one,
    // which is printed, and is then filled again with 24 bytes.
    UInt8 reserved[24] = {};
    ext.GetReserved4(reserved);
    idump_clip_bytes("  reserved                          : ", reserved, 4);
    idump_dec("  ProgramInfoExt_start_address      : ", ext.GetProgramInfoExtStart());
    idump_dec("  MakersPrivateData_start_address   : ", ext.GetMakersPrivateStart());
    ext.GetReserved24(reserved);
    idump_clip_bytes("  reserved                          : ", reserved, 24);

    idump_section("ClipInfoExt");
    hdAvcIfo_ClipInfoExt& info = *ext.GetClipInfoExt();
    UInt16 maker = 0, model = 0;
    info.GetMaker(&maker, &model);
    idump_dec("  length                            : ", info.CalcLength());
    idump_hex("  maker_ID                          : 0x", 4, maker);
    idump_hex("  maker_model_code                  : 0x", 4, model);

    idump_section("ProgramInfoExt");
    hdAvcIfo_ProgramInfoExt& program = *ext.GetProgramInfoExt();
    idump_dec("  length                            : ", program.CalcLength(0));
    const UInt8 one = program.GetReserved();
    idump_clip_bytes("  reserved                          : ", &one, 1);
    idump_dec("  number_of_program_sequences       : ", program.HasProgram());
    idump_dec("  number_of_StreamCodingInfoExt_in_ps : ", program.GetStreamCount());
    const UInt8 streams = program.GetStreamsReserved();
    idump_clip_bytes("  reserved                          : ", &streams, 1);
    for (UInt32 i = 0; i < program.GetStreamCount(); ++i) {
        ProgramStreamExt e{};
        if (program.GetStream(i, &e) != 0) break;
        UInt8 length = 0;
        program.GetEntryLength(i, &length);
        idump_pl_header("-- stream_coding_ext_in_ps ID = ", i, " --");
        idump_hex("  stream_PID                        : 0x", 4, e.pid);
        idump_section("StreamCodingInfoExt");
        idump_dec("  length                            : ", length);
        idump_hex("  stream_coding_type                : 0x", 2, e.codingType);
        // The fields below are defined for AVC streams. Any other stream shows just its PID,
        // length and coding type, and the loop moves on.
        if (e.codingType != 0x1b) continue;
        idump_dec("  hozirontalSize                    : ", e.horizontalSize);
        idump_dec("  profile_idc                       : ", e.profileIdc);
        // The shift binds tighter than the mask, so each line takes one bit, from bit 7 down to
        // bit 4. A value of 0x40 gives 0, 1, 0 and 0 for the four constraint flags, and the low
        // four bits are printed as reserved.
        idump_dec("  constraint_set0_flag              : ", e.flags >> 7 & 1);
        idump_dec("  constraint_set1_flag              : ", e.flags >> 6 & 1);
        idump_dec("  constraint_set2_flag              : ", e.flags >> 5 & 1);
        idump_dec("  constraint_set3_flag              : ", e.flags >> 4 & 1);
        idump_dec("  reserved                          : ", e.flags & 0x0f);
        idump_dec("  level_idc                         : ", e.levelIdc);
        idump_clip_bytes("  reserved                          : ", e.reserved, 6);
    }
}

// Turns the byte that says which face fields hold information into names, so a reader knows which
// columns of the face table to believe.
void idump_effective_info(UInt8 flags) {
    MonCtrl& out = idump_out();
    out.PutStr("  EffectiveInfo   :");
    static const char* const kNames[] = {" t_offset /", " x/y width/height /", " thumbRef /",
                                         " f_score /",  " f_exp   /",           " priority"};
    // The name's position in the table is the bit number. A value of 0x05 prints " t_offset /" and
    // " thumbRef /". Bits 6 and 7 have no name and are left out.
    for (UInt32 bit = 0; bit < 6; ++bit)
        if ((flags >> bit & 1) != 0) out.PutStr(kNames[bit]);
    out.PutCrLf();
}

// Prints fractions as numerator/denominator pairs without dividing, so a denominator of 0 is shown
// like any other number. `values` must hold twice as many numbers as `pairs`. With 10, 1, 20, 1
// and two pairs the output is 00010/00001 and 00020/00001, each after its name.
void idump_rational(const char* label, const UInt16* values, UInt32 pairs, const char* const* names) {
    MonCtrl& out = idump_out();
    out.PutStr(label);
    for (UInt32 i = 0; i < pairs; ++i) {
        // A single fraction such as the altitude needs no part names, and its callers pass a null
        // table.
        if (names != nullptr) out.PutStr(names[i]);
        out.PutDecWidth(5, values[2 * i]);
        out.PutChar('/');
        out.PutDecWidth(5, values[2 * i + 1]);
    }
    out.PutCrLf();
}

// Prints the maker's data of a clip in four parts: identification, seamless connection values, the
// face table and the GPS record. Several getters each deliver a piece of the same data, so the
// lines below switch between their records to keep the order of the block.
void idump_clip_maker_private(hdAvcIfo_ClpiMakerPriv& priv) {
    MonCtrl& out = idump_out();
    idump_makers_private(priv);
    idump_section("blkClpi Makers Private Data");
    idump_hex("  length             : 0x", 8, priv.CalcDataLength());
    idump_text("  Version            : ", priv.GetVersion(), 4);
    char product[17] = {};
    priv.GetProductName(product);
    idump_text("  ProductName        : ", product, 16);
    out.PutCrLf();

    // Two records describe the seamless part: `seamless` has the values and `cao` the length and
    // the reserved bytes between them.
    CaoInfo cao{};
    priv.GetCaoInfo(&cao);
    ClipSeamlessRecord seamless{};
    priv.GetSeamless(&seamless);
    idump_clip_bytes("  cao_data_id        : ", reinterpret_cast<const UInt8*>(cao.caoDataId), 8);
    idump_hex("  cao_data_version   : 0x", 4, cao.caoDataVersion);
    idump_clip_bytes("  reserved           : ", cao.caoReserved2, 2);
    idump_hex("  finfo_start_addr   : 0x", 8, cao.finfoStartAddr);
    idump_hex("  gps_start_addr     : 0x", 8, cao.gpsStartAddr);
    idump_clip_bytes("  reserved           : ", cao.caoReserved24, 24);
    idump_hex("  seamless_length    : 0x", 8, cao.seamlessLength);
    // The reserved bytes of the seamless part are kept in one array but lie in three places in the
    // block: bytes 0 to 1 here, 2 to 4 after the end time and 5 to 10 at its end. The offsets used
    // below have to continue where the row before stopped.
    idump_clip_bytes("  reserved           : ", cao.seamlessReserved, 2);
    idump_dec("  num_of_spn         : ", seamless.numOfSpn);
    idump_dec("  top_stcid          : ", seamless.topStcid);
    idump_hex("  top_pst            : 0x", 8, seamless.topPst);
    idump_dec("  end_stcid          : ", seamless.endStcid);
    idump_hex("  end_pet            : 0x", 8, seamless.endPet);
    idump_clip_bytes("  reserved           : ", cao.seamlessReserved + 2, 3);
    idump_hex("  v_InputBufValue    : 0x", 8, seamless.vInputBufValue);
    idump_hex("  a_InputBufValue    : 0x", 8, seamless.aInputBufValue);
    idump_hex("  targetVbrBuffer    : 0x", 8, seamless.targetVbrBuffer);
    idump_hex("  guarVbrBuffer      : 0x", 8, seamless.guarVbrBuffer);
    idump_hex("  endScrExtension    : 0x", 8, seamless.endScrExtension);
    idump_hex("  v_end_pts_31_0     : 0x", 8, seamless.vEndPts31_0);
    idump_hex("  endScrBase_31_0    : 0x", 8, seamless.endScrBase31_0);
    // These flag bits are the top bits of two 33-bit values whose low 32 bits were printed above.
    // With v_end_pts_31_0 at 0x00000010 and the bit set, the full value is 0x100000010. Bit 0
    // belongs to the end PTS and bit 1 to the SCR base.
    idump_hex("  v_end_pts_32       : 0x", 2, seamless.flags & 1);
    idump_hex("  endScrBase32       : 0x", 2, seamless.flags >> 1 & 1);
    idump_hex("  other_base_32      : 0x", 2, cao.seamlessFlagReserved);
    idump_clip_bytes("  reserved           : ", cao.seamlessReserved + 5, 6);

    FaceTableInfo faces{};
    priv.GetFaceTableInfo(&faces);
    // The last of the 16 flag bytes tells which face fields are in use; idump_effective_info
    // decodes it below, after the raw bytes have been printed.
    const UInt8 effective = faces.flags[15];
    idump_dec("  fd_header_size     : ", cao.fdHeaderSize);
    idump_hex("  fd_version         : 0x", 4, cao.fdVersion);
    idump_clip_bytes("  fb_str_flags       : ", cao.fbStrFlags, 16);
    idump_hex("  timescale          : 0x", 8, faces.timescale);
    idump_dec("  num_of_faces       : ", priv.GetFaceCount());
    idump_dec("  time_info_size     : ", cao.timeInfoSize);
    idump_dec("  face_block_size    : ", cao.faceBlockSize);
    idump_clip_bytes("  reserved           : ", cao.fdReserved, 2);
    idump_clip_bytes("  fd_engine_info     : ", faces.engineInfo, 16);
    idump_effective_info(effective);
    out.PutCrLf();

    out.PutStrLn("[No]: stcid  pts      t_offset    x/y    width/height thumbRef f_score  f_exp(Val:Stat)         priority");
    out.PutStrLn("------------------------------------------------------------------------------------------------------");
    for (UInt32 n = 0; n < priv.GetFaceCount(); ++n) {
        FaceEntryBasic basic{};
        FaceEntryOptional optional{};
        // Faces are fetched one at a time with a count of 1, each into a basic record with its STC
        // id and time and an optional record with the remaining fields. The first that fails ends
        // the table.
        if (priv.GetFaceEntries(n, 1, &basic, &optional) != 0) break;
        out.PutChar('[');
        out.PutDecWidth(2, n);
        out.PutStr("]:  ");
        out.PutDecWidth(4, basic.stcid);
        out.PutStr("  ");
        out.PutHexSp(8, basic.pts);
        // The cast keeps the low 32 bits of the offset, which are then shown as plain hex digits
        // without a sign.
        out.PutHexSp(8, static_cast<UInt32>(optional.tOffset));
        out.PutDecWidth(4, optional.x);
        out.PutChar('/');
        out.PutDecWidth(4, optional.y);
        out.PutSpace();
        out.PutDecWidth(4, optional.width);
        out.PutChar('/');
        out.PutDecWidth(4, optional.height);
        out.PutStr("       ");
        out.PutHexSp(4, optional.thumbRef);
        out.PutHexSp(8, optional.score);
        // The first expression byte carries two flags, shown as the "Val:Stat" pair of the table
        // head: bit 7, then bit 6. A byte of 0x80 prints "ON :OFF" and 0xC0 prints "ON :ON ". The
        // raw expression bytes follow, so the remaining bits can be read too.
        const UInt8 smile = optional.expression[0];
        out.PutStr((smile & 0x80) != 0 ? "ON :" : "OFF:");
        out.PutStr((smile & 0x40) != 0 ? "ON " : "OFF");
        for (UInt8 b : optional.expression) {
            out.PutChar('[');
            out.PutHex(2, b);
            out.PutChar(']');
        }
        out.PutStr("       ");
        out.PutHexLn(2, optional.priority);
    }

    // The GPS record is printed in full whatever its valid flag says, so read gps_valid_flg before
    // relying on the values under it.
    ClipGpsRecord gps{};
    priv.GetGpsInfo(&gps);
    static const char* const kDms[] = {"D = ", " M = ", " S = "};
    static const char* const kHms[] = {"H = ", " M = ", " S = "};
    out.PutStrLn(" -- GPSInfo --");
    idump_hex("  gps_info_size      : 0x", 4, cao.gpsInfoSize);
    idump_hex("  gps_data_version   : 0x", 4, cao.gpsDataVersion);
    idump_hex("  gps_valid_flg      : 0x", 2, gps.validFlag);
    idump_clip_bytes("  gps_version_id     : ", gps.versionId, 4);
    // The reference and status fields are two characters wide, passed with that width, and thus
    // need no terminator of their own.
    idump_text("  gps_latitude_ref   : ", gps.latitudeRef, 2);
    idump_rational("  gps_latitude       : ", gps.latitude, 3, kDms);
    idump_text("  gps_longituderef   : ", gps.longitudeRef, 2);
    idump_rational("  gps_longitude      : ", gps.longitude, 3, kDms);
    idump_hex("  gps_altitude_ref   : 0x", 2, gps.altitudeRef);
    idump_rational("  gps_altitude       : ", gps.altitude, 1, nullptr);
    idump_rational("  gps_time_stamp     : ", gps.timeStamp, 3, kHms);
    idump_text("  gps_status         : ", gps.status, 2);
    idump_text("  gps_measure_mode   : ", gps.measureMode, 2);
    idump_rational("  gps_dop            : ", gps.dop, 1, nullptr);
    idump_text("  gps_speed_ref      : ", gps.speedRef, 2);
    idump_rational("  gps_speed          : ", gps.speed, 1, nullptr);
    idump_text("  gps_track_ref      : ", gps.trackRef, 2);
    idump_rational("  gps_track          : ", gps.track, 1, nullptr);
    idump_text("  gps_img_dir_ref    : ", gps.imgDirRef, 2);
    idump_rational("  gps_img_dir        : ", gps.imgDir, 1, nullptr);
    idump_text("  gps_map_datum      : ", gps.mapDatum, 8);
    out.PutCrLf();
}

// Prints a whole clip information object in the order of its blocks: header, clip information,
// sequences, programs, entry points, clip mark, extension data and maker data. The caller
// guarantees that the clip exists.
void idump_clip(hdAvcIfo_Clpi& clip) {
    MonCtrl& out = idump_out();
    idump_banner();
    char name[6] = {};
    std::memcpy(name, clip.GetName(), 5);
    out.PutStr("**   ClipInfo   name:");
    out.PutStr(name);
    out.PutStrLn(".clpi    **");
    idump_banner();
    idump_section("Common Data");
    idump_text("  type_indicator                    : ", clip.GetTypeIndicator(), 4);
    idump_text("  version_number                    : ", clip.GetVersion(), 4);
    // The five start addresses are fetched by number, 0 to 4, in the order in which the blocks are
    // dumped below.
    idump_dec("  SequenceInfo_start_address        : ", clip.GetStartAddress(0));
    idump_dec("  ProgramInfo_start_address         : ", clip.GetStartAddress(1));
    idump_dec("  CPI_start_address                 : ", clip.GetStartAddress(2));
    idump_dec("  ClipMark_start_address            : ", clip.GetStartAddress(3));
    idump_dec("  ExtensionData_start_address       : ", clip.GetStartAddress(4));
    UInt8 reserved[12] = {};
    clip.GetHeaderReserved(reserved);
    idump_clip_bytes("  reserved                          : ", reserved, 12);
    idump_clip_info(clip);
    idump_sequence_info(clip);
    idump_program_info(clip);
    idump_cpi(clip);
    idump_section("ClipMark");
    idump_dec("  length                            : ", clip.GetClipMark()->GetLength());
    idump_clip_ext(clip);
    // The maker-private part is optional and null when the clip has none; in that case the dump
    // ends with the extension data.
    hdAvcIfo_ClpiMakerPriv* priv = clip.GetExtData()->GetMakerPriv();
    if (priv != nullptr) idump_clip_maker_private(*priv);
}

// Printed in place of a clip, so that a request for an empty slot still gives a visible answer on
// the console. The set's clips and the dubbing destination's dummy clip share it.
void idump_clip_not_created() {
    idump_banner();
    idump_out().PutStrLn("**   ClipInfo   not created            **");
    idump_banner();
}

}  // namespace

// The buffer needs room for n + 1 characters, as the terminator is written behind the n copied
// ones. Exactly n bytes are read, with no stop at a zero byte, so the source must be that long as
// well. With n at 0 the result is an empty string.
void hdAvcIfo_Info::CopyText(char* buffer, const void* text, UInt32 n) {
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

// Takes a packed reference apart without ending the line, so callers can go on writing or close it
// themselves. For 0x00030040 it prints "Play(40)  MO(3)". Bits 8 to 15 are not shown.
void hdAvcIfo_Info::PrintObjectRef(UInt32 reference) {
    MonCtrl& out = idump_out();
    out.PutStr("Play(");
    out.PutHex(2, reference & 0xff);
    out.PutStr(")  MO(");
    out.PutDec(reference / 65536);
    out.PutChar(')');
}

// The existence test guards the dereference, and without an index nothing is printed. That differs
// from playlists and clips, which print a "not created" banner.
void hdAvcIfo_Info::DumpIndex() {
    if (mp_db != nullptr && mp_db->HasIndex()) idump_index(*mp_db->GetIndex());
}

void hdAvcIfo_Info::DumpDummyIndex() {
    if (mp_dubDb != nullptr && mp_dubDb->GetDummyIndex() != nullptr) idump_index(*mp_dubDb->GetDummyIndex());
}

// The slot is checked with IsPlayListExist before the playlist is fetched, so an empty slot gives
// the banner and no null pointer is dereferenced. The empty line goes first in both cases and
// separates successive dumps.
void hdAvcIfo_Info::DumpPlayList(UInt32 slot) {
    idump_out().PutCrLf();
    if (mp_db == nullptr || !mp_db->IsPlayListExist(slot)) {
        idump_banner();
        idump_out().PutStrLn("**   MoviePlayList   not created       **");
        idump_banner();
        return;
    }
    idump_playlist(*mp_db->GetPlayList(slot));
}

void hdAvcIfo_Info::DumpDummyPlayList() {
    idump_out().PutCrLf();
    // The dubbing object hands out null when it has no dummy playlist, so the pointer itself is
    // the existence test here, where the set's slots have a separate query.
    if (mp_dubDb == nullptr || mp_dubDb->GetDummyPlayList(0) == nullptr) {
        idump_banner();
        idump_out().PutStrLn("**   MoviePlayList   not created       **");
        idump_banner();
        return;
    }
    idump_playlist(*mp_dubDb->GetDummyPlayList(0));
}

void hdAvcIfo_Info::DumpClipInfo(UInt32 slot) {
    // Returning the call's void result prints the banner and leaves the function in one statement,
    // so the clip is fetched just when its slot is filled.
    if (mp_db == nullptr || !mp_db->IsClipInfoExist(slot)) return idump_clip_not_created();
    idump_clip(*mp_db->GetClipInfo(slot));
}

void hdAvcIfo_Info::DumpDummyClipInfo() {
    if (mp_dubDb == nullptr || mp_dubDb->GetDummyClipInfo() == nullptr) return idump_clip_not_created();
    idump_clip(*mp_dubDb->GetDummyClipInfo());
}

// Lists each movie object with its flags and its navigation commands, decoded into a mnemonic and
// two operands. Without a movie object in the set nothing is printed.
void hdAvcIfo_Info::DumpMovieObject() {
    if (mp_db == nullptr || !mp_db->HasMovieObject()) return;
    hdAvcIfo_MovieObject& mobj = *mp_db->GetMovieObject();
    MonCtrl& out = idump_out();
    out.PutCrLf();
    idump_banner();
    char type[5] = {}, version[5] = {};
    std::memcpy(type, mobj.GetTypeIndicator(), 4);
    std::memcpy(version, mobj.GetVersion(), 4);
    out.PutStr("** MovieObject.bdmv Type:");
    out.PutStr(type);
    out.PutStr(" Ver:");
    out.PutStr(version);
    out.PutStrLn(" **");
    idump_banner();
    idump_section("Common Data");
    idump_dec("  Num Of Mobjs : ", mobj.GetNumOfObjects());
    out.PutCrLf();
    for (UInt32 i = 0; i < mobj.GetNumOfObjects(); ++i) {
        out.PutStr("----- Movie Object[");
        out.PutDecWidth(4, i);
        out.PutStrLn("] -----");
        UInt8 flags[4] = {};
        mobj.GetObjectFlags(i, flags);
        out.PutStr("  Resume/rsv_1/rsv2 : ");
        out.PutDec(flags[0]);
        out.PutChar('/');
        out.PutDec(flags[2]);
        out.PutChar('/');
        out.PutDecLn(flags[3]);
        UInt32 count = 0;
        // An object whose command count cannot be read keeps its head and flag line, and the loop
        // goes on with the next object.
        if (mobj.GetNumOfCommands(i, &count) != 0) continue;
        for (UInt32 j = 0; j < count; ++j) {
            NavCommand command{};
            // The command starts out as invalid with no operands, so a command whose bytes cannot
            // be fetched prints as unknown with these defaults.
            command.kind = hdAvcIfo_NavCmd::kInvalid;
            command.destination = hdAvcIfo_NavCmd::kNoOperand;
            command.source = hdAvcIfo_NavCmd::kNoOperand;
            UInt8 bytes[hdAvcIfo_NavCmd::kCommandSize] = {};
            // Decoding runs just when the bytes were fetched. If it fails, the kind is set back to
            // invalid, because the decoder may have written part of the record by then.
            if (mobj.GetCommand(i, j, bytes) == 0 && hdAvcIfo_NavCmd::DecodeCommand(bytes, &command) != 0)
                command.kind = hdAvcIfo_NavCmd::kInvalid;
            out.PutStr("  ");
            // Three digits are enough for up to 1000 commands, whose numbers end at 999. From 1001
            // commands on, the number 1000 needs a fourth digit, and all numbers of that object
            // are printed six wide to keep the columns straight.
            out.PutDecWidth(count > 1000 ? 6 : 3, j);
            out.PutStr(": ");
            // The kind indexes the mnemonic table, so both ends of the range are checked. The text
            // for unknown commands has the same 13 characters as the mnemonics, which keeps the
            // operands aligned.
            const bool known = command.kind >= 0 && command.kind < kIdumpMnemonicCount;
            out.PutStr(known ? kIdumpMnemonics[command.kind] : "<UNKNOWN CMD>");
            // Just the set-button-page command has a flag for each operand, and the brackets are
            // printed for it alone. The destination goes with flagA and the source with
            // sourceFlag.
            const bool page = command.kind == hdAvcIfo_NavCmd::kSetButtonPage;
            idump_operand(command.destination, page, command.special.flagA);
            idump_operand(command.source, page, command.special.sourceFlag);
            out.PutCrLf();
        }
    }
}
