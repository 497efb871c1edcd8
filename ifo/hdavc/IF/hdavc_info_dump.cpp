// The debug dumps of the information object: the database files of the set (and the dummy
// files of a dubbing destination) field by field on the error channel, for the console.
// Values come from the objects in memory; nothing is read from the medium or changed.
#include <cstring>

#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/CMN/hdavc_navcmd.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_time.h"
#include "ifo/hdavc/DB/hdavc_dub_db.h"
#include "ifo/hdavc/DB/hdavc_index.h"
#include "ifo/hdavc/DB/hdavc_index_blocks.h"
#include "ifo/hdavc/DB/hdavc_index_maker_priv.h"
#include "ifo/hdavc/DB/hdavc_mobj.h"
#include "ifo/hdavc/IF/hdavc_info.h"

namespace {

MonCtrl& idump_out() { return hdAvcIfo_Mon::Err(); }

void idump_banner() { idump_out().PutStrLn("*****************************************"); }

void idump_section(const char* name) {
    idump_out().PutStr("----- ");
    idump_out().PutStr(name);
    idump_out().PutStrLn(" -----");
}

void idump_hex(const char* label, UInt32 digits, UInt32 value) {
    idump_out().PutStr(label);
    idump_out().PutHexLn(digits, value);
}

void idump_dec(const char* label, UInt32 value) {
    idump_out().PutStr(label);
    idump_out().PutDecLn(value);
}

// Bytes as "[xx]" after the label, a new line every `perLine` bytes under the first one.
void idump_bytes(const char* label, const UInt8* bytes, UInt32 n, UInt32 perLine) {
    MonCtrl& out = idump_out();
    out.PutStr(label);
    const UInt32 indent = static_cast<UInt32>(std::strlen(label));
    for (UInt32 i = 0; i < n; ++i) {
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
    char buffer[256] = {};
    hdAvcIfo_Info::CopyText(buffer, text, n);
    idump_out().PutStr(label);
    idump_out().PutStrLn(buffer);
}

// "+09.5(standard time)": the sign, the hours, the half hour and the daylight flag.
void idump_time_zone(const char* label, const hdAvcIfo_DbTimeUtil::TimeZoneRecord& zone) {
    MonCtrl& out = idump_out();
    out.PutStr(label);
    out.PutChar(zone.negative != 0 ? '-' : '+');
    out.PutDecWidth(2, zone.hours);
    out.PutStr(zone.halfHour != 0 ? ".5" : ".0");
    out.PutStrLn(zone.dst != 0 ? "(daylight saving time)" : "(standard time)");
}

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

const char* idump_pick(UInt32 code, const char* const* names, UInt32 count, const char* other) {
    return code < count ? names[code] : other;
}

// The video attributes of a title summary: "AVC  |1440x1080I|29.970fps|16:9)".
void idump_video_attr(const IndexVideoAttr& attr) {
    static const char* const kWidths[] = {" ---x", "1920x", "1440x", "1280x", " 720x"};
    static const char* const kFormats[] = {"?????|", " 480I|", " 576I|", " 480P|", "1080I|", " 720P|", "1080P|"};
    static const char* const kRates[] = {"??????", "23.976", "24.000", "25.000", "29.970", "??????", "50.000", "59.940"};
    MonCtrl& out = idump_out();
    out.PutStr(attr.codingType == 2 ? "MPEG-2|" : attr.codingType == 0x1b ? " AVC  |" : "??????|");
    out.PutStr(idump_pick(attr.sizeCode, kWidths, 5, "????x"));
    out.PutStr(attr.videoFormat == 0 ? "?????|" : idump_pick(attr.videoFormat, kFormats, 7, "?????|"));
    out.PutStr(idump_pick(attr.frameRate, kRates, 8, "??????"));
    out.PutStr("fps|");
    out.PutStrLn(attr.aspectRatio == 2 ? " 4:3)" : attr.aspectRatio == 3 ? "16:9)" : "XXXX)");
}

// The maker entries of a file's maker-private area.
void idump_makers_private(const hdAvcIfo_MakersPrivate& area) {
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
    MonCtrl& out = idump_out();
    for (UInt32 i = 0; i < ext.GetEntryCount(); ++i) {
        UInt16 id1 = 0, major = 0, minor = 0;
        UInt32 start = 0, length = 0;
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
    UInt8 name[257] = {};
    ui.GetHdavcName(name);
    idump_dec("  name_code         : ", name[0]);
    out.PutStr("  name              : ");
    if (name[1] == 0) {
        out.PutStr("(not set)");
    } else {
        char text[256] = {};
        hdAvcIfo_Info::CopyText(text, name + 2, name[1]);
        out.PutStr(text);
    }
    out.PutStr(" len(");
    out.PutDec(name[1]);
    out.PutStrLn(")");
}

void idump_table_of_playlists(const hdAvcIfo_TableOfPLs& table) {
    MonCtrl& out = idump_out();
    idump_section("blkTable Of PlayLists");
    idump_hex("  length             : 0x", 8, table.GetSize() - 4);
    char name[6] = {};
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
        std::memcpy(name, record.name, 5);
        out.PutStr("  PL[");
        out.PutDecWidth(4, j);
        out.PutStr("]    : Name(");
        out.PutStr(name);
        out.PutStr(") Domain(");
        out.PutHex(2, table.GetTitleDomainByte(j));
        out.PutStr(") reserved[");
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

void idump_index_maker_private(const hdAvcIfo_IndexMakerPriv& priv) {
    MonCtrl& out = idump_out();
    idump_section("blkIndex Makers Private Data");
    idump_hex("  length        : 0x", 8, priv.GetOwnLength());
    idump_text("  Version       : ", priv.GetVersion(), 4);
    idump_dec("  NumOfPlayList : ", priv.GetPlaylistCount());
    for (UInt32 j = 0; j < priv.GetPlaylistCount(); ++j) {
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
        out.PutStr(highlight == 2 ? ") isHighlight(ON " : ") isHighlight(OFF");
        out.PutStr(") VideoAttr(");
        idump_video_attr(attr);
    }
    idump_dec("  NumOfClipInfo : ", priv.GetClipCount());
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
    idump_text("  ProductName   : ", priv.GetProductName(), 16);
    out.PutCrLf();
}

void idump_index(hdAvcIfo_Index& index) {
    MonCtrl& out = idump_out();
    out.PutCrLf();
    idump_banner();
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
        hdAvcIfo_Info::PrintObjectRef(static_cast<UInt32>(decoded.id) << 16 | decoded.playbackType);
        out.PutCrLf();
        const UInt8* bytes = index.GetEntryBytes(n);
        UInt8 reserved[10] = {};
        std::memcpy(reserved, bytes, 6);
        std::memcpy(reserved + 6, bytes + 8, 4);
        idump_bytes(reservedLabel, reserved, 10, 10);
    };
    IndexEntry decoded{};
    index.GetFirstPlayback(&decoded);
    entry("  FirstPlay    : ", "  FirstPlayRsv : ", -2, decoded);
    index.GetTopMenu(&decoded);
    entry("  TopMenu      : ", "  TopMenuRsv   : ", -1, decoded);
    idump_dec("  NumOfTitle  : ", index.GetTitleCount());
    for (UInt32 t = 0; t < index.GetTitleCount(); ++t) {
        if (index.GetTitle(t, &decoded) != 0) break;
        out.PutStr("  Title[");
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

    const UInt32 present = ext.GetState();
    if ((present & 1) != 0) idump_ui_app_info(*ext.GetUIAppInfo());
    if ((present & 2) != 0) idump_table_of_playlists(*ext.GetTable());
    if ((present & 4) == 0) return;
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
constexpr Int32 kIdumpMnemonicCount = static_cast<Int32>(sizeof kIdumpMnemonics / sizeof kIdumpMnemonics[0]);

void idump_operand(const NavOperand& operand, bool withFlag, UInt8 flag) {
    MonCtrl& out = idump_out();
    out.PutSpace();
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
    default: out.PutStr("        "); break;
    }
    if (withFlag) {
        out.PutChar('(');
        out.PutDec(flag);
        out.PutChar(')');
    }
    out.PutStr("   ");
}

}  // namespace

void hdAvcIfo_Info::CopyText(char* buffer, const void* text, UInt32 n) {
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

void hdAvcIfo_Info::PrintObjectRef(UInt32 reference) {
    MonCtrl& out = idump_out();
    out.PutStr("Play(");
    out.PutHex(2, reference & 0xff);
    out.PutStr(")  MO(");
    out.PutDec(reference / 65536);
    out.PutChar(')');
}

void hdAvcIfo_Info::DumpIndex() {
    if (mp_db != nullptr && mp_db->HasIndex()) idump_index(*mp_db->GetIndex());
}

void hdAvcIfo_Info::DumpDummyIndex() {
    if (mp_dubDb != nullptr && mp_dubDb->GetDummyIndex() != nullptr) idump_index(*mp_dubDb->GetDummyIndex());
}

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
        if (mobj.GetNumOfCommands(i, &count) != 0) continue;
        for (UInt32 j = 0; j < count; ++j) {
            NavCommand command{};
            command.kind = hdAvcIfo_NavCmd::kInvalid;
            command.destination = hdAvcIfo_NavCmd::kNoOperand;
            command.source = hdAvcIfo_NavCmd::kNoOperand;
            UInt8 bytes[hdAvcIfo_NavCmd::kCommandSize] = {};
            if (mobj.GetCommand(i, j, bytes) == 0 && hdAvcIfo_NavCmd::DecodeCommand(bytes, &command) != 0)
                command.kind = hdAvcIfo_NavCmd::kInvalid;
            out.PutStr("  ");
            out.PutDecWidth(count > 1000 ? 6 : 3, j);
            out.PutStr(": ");
            const bool known = command.kind >= 0 && command.kind < kIdumpMnemonicCount;
            out.PutStr(known ? kIdumpMnemonics[command.kind] : "<UNKNOWN CMD>");
            const bool page = command.kind == hdAvcIfo_NavCmd::kSetButtonPage;
            idump_operand(command.destination, page, command.special.flagA);
            idump_operand(command.source, page, command.special.sourceFlag);
            out.PutCrLf();
        }
    }
}
