#include "mpr/etc/cao.h"

#include <cstring>

#include <cstdlib>
#include <strings.h>

#include "ifo/framework/ifo_framework.h"
#include "mpr/utils/mon_lib.h"
#include "platform/bytes/byte_order.h"

namespace cao_block {
void rational(UInt8* p, const PubGps::Rational& r) {
    ByteOrder_WriteBE16(p, r.numerator);
    ByteOrder_WriteBE16(p + 2, r.denominator);
}
bool read_rational(const UInt8* p, PubGps::Rational* r) {
    r->numerator = ByteOrder_ReadBE16(p);
    r->denominator = ByteOrder_ReadBE16(p + 2);
    return !(p[0] == 0xFF && p[1] == 0xFF) && r->denominator != 0;
}
void ref(UInt8* p, UInt32 value, const char* table) {
    if (value < std::strlen(table)) {
        p[0] = static_cast<UInt8>(table[value]);
        p[1] = 0;
    }
}
// The index of the reference character in the table, or -1.
int read_ref(const UInt8* p, const char* table) {
    const char* at = p[0] != 0 ? std::strchr(table, p[0]) : nullptr;
    return at != nullptr ? static_cast<int>(at - table) : -1;
}
constexpr UInt32 kHeader = 68;
constexpr UInt32 kEntry = 22;
constexpr UInt32 kGpsBlock = 90;
}  // namespace cao_block
using namespace cao_block;

const char cao::CAO_DAT_ID[9] = "CAO_DATA";

cao::cao(UInt32 type) : m_kind(type <= 3 ? 0x40001 + type : 0) {
    if (!InsList::HasInstanceList(kListKind)) InsList::AddInstanceList(kListKind);
    InsList::AddInstance(kListKind, this, m_kind, "cao");
}

cao::~cao() {
    InsList::DeleteInstance(kListKind, this);
    delete[] mp_caoFData;
}

void cao::Init() {
    if (mb_disp) MonLib::PutStr("[CAO] cao::Init \r\n");
    m_caoDataFlg = m_faceDataFlg = m_gpsDataFlg = 255;
}

void cao::Close() {
    if (mb_disp) MonLib::PutStr("[CAO] cao::Close \r\n");
    if (mb_disp && mp_caoFData != nullptr) MonLib::PutStr("[CAO] mp_caoFData Delete \r\n");
    delete[] mp_caoFData;
    mp_caoFData = nullptr;
    m_faceCount = 0;
    Init();
}

void cao::Field(const char* name, UInt32 value) const {
    if (!mb_disp) return;
    MonLib::PutStr("[CAO] ");
    MonLib::PutStr(name);
    MonLib::PutStr(" = [");
    MonLib::PutDec(value);
    MonLib::PutStr("]\r\n");
}

void cao::FaceFields(const CaoFaceData& f) const {
    Field("cell_id", f.cell_id);
    Field("offset", f.offset);
    Field("face_detect_time_offset(high)", f.face_detect_time_offset_high);
    Field("face_detect_time_offset(low)", f.face_detect_time_offset_low);
    Field("fbasic_info.x", f.fbasic_info.x);
    Field("fbasic_info.y", f.fbasic_info.y);
    Field("fbasic_info.width", f.fbasic_info.width);
    Field("fbasic_info.height", f.fbasic_info.height);
    Field("face_thmb_ref", f.face_thmb_ref);
    Field("face_score", f.face_score);
    Field("smile_attribute", f.smile_attribute);
    Field("face_priority", f.face_priority);
}

void cao::DispAnaCaoData() const {
    if (!mb_disp) return;
    MonLib::PutStr("[CAO] DISP AnaCaoData \r\n");
    Field("m_caoDataFlg", m_caoDataFlg);
    Field("m_faceDataFlg", m_faceDataFlg);
    Field("m_gpsDataFlg", m_gpsDataFlg);
    if (m_caoDataFlg != 0 && m_caoDataFlg != 4) return;
    Field("cao_dat_ver", m_caoDatVer);
    if (m_faceDataFlg != 0) return;
    Field("fblk_struct_flg", m_com.fblk_struct_flg[15]);
    Field("fblk_timescale", m_com.fblk_timescale);
    Field("fblk_ns", m_com.fblk_ns);
    Field("fdtct_inf_size", m_fdtctSize);
    Field("fblk_size", m_fblkSize);
    Field("cao_position", m_correct.cao_position);
    Field("stream_start_ptm", m_correct.stream_start_ptm);
    for (UInt32 i = 0; i < m_faceCount; ++i) {
        Field("face", i + 1);
        FaceFields(mp_caoFData[i]);
    }
    if (m_gpsDataFlg != 0) return;
    Field("bStatusValid", m_gps.bStatusValid ? 1 : 0);
    Field("status", m_gps.status);
    Field("bLatitudeValid", m_gps.bLatitudeValid ? 1 : 0);
    Field("bLongitudeValid", m_gps.bLongitudeValid ? 1 : 0);
    Field("bAltitudeValid", m_gps.bAltitudeValid ? 1 : 0);
    Field("bTimeStampValid", m_gps.bTimeStampValid ? 1 : 0);
    Field("bMapDatumValid", m_gps.bMapDatumValid ? 1 : 0);
}

UInt32 cao::BlockSize(UInt8 f) {
    return 5 * (f & 1) + 8 * ((f >> 1) & 1) + 2 * ((f >> 2) & 3) + 4 * ((f >> 4) & 1) + ((f >> 5) & 1);
}

void cao::MakeCaoData(const CaoComInfo* com, const CaoComCorrectInfo* correct, const CaoFDetectInfo* detect,
                      const CaoRecFaceInfo* faces, UInt64 start, bool withGps, const PubGps::GpsInfo* gps,
                      UInt8 out[kSize], UInt8* result) {
    if (mb_disp) MonLib::PutStr("[CAO] ** MakeCaoData ** \r\n");
    *result = 0;
    std::memset(out, 0xFF, kSize);
    UInt32 n = com != nullptr ? com->fblk_ns : 0;
    if (com != nullptr) {
        Field("fblk_timescale", com->fblk_timescale);
        Field("fblk_ns", com->fblk_ns);
    }
    if (correct != nullptr) {
        Field("cao_position", correct->cao_position);
        Field("stream_start_ptm", correct->stream_start_ptm);
    }
    Field("face_list_start_time_offset(high)", static_cast<UInt32>(start >> 32));
    Field("face_list_start_time_offset(low)", static_cast<UInt32>(start));
    Field("with_gps", withGps ? 1 : 0);
    if (n * kEntry + 174 > kSize) {
        MonLib::PutStr("[CAO] DataMaxOver!!! \r\n");
        *result = 1;
        Field("result", *result);
        return;
    }
    for (UInt32 i = 0; mb_disp && i < n; ++i) {
        Field("face", i + 1);
        Field("cell_id", detect[i].cell_id);
        Field("offset", detect[i].offset);
        Field("face_detect_time_offset(high)", faces[i].face_detect_time_offset_high);
        Field("face_detect_time_offset(low)", faces[i].face_detect_time_offset_low);
        Field("fbasic_info.x", faces[i].fbasic_info.x);
        Field("fbasic_info.y", faces[i].fbasic_info.y);
        Field("fbasic_info.width", faces[i].fbasic_info.width);
        Field("fbasic_info.height", faces[i].fbasic_info.height);
        Field("face_score", faces[i].face_score);
    }
    Field("result", *result);
    std::memcpy(out, CAO_DAT_ID, 8);
    ByteOrder_WriteBE16(out + 8, mb_caoVer ? m_caoVer : 0x0110);
    ByteOrder_WriteBE16(out + 12, 56);
    ByteOrder_WriteBE16(out + 14, mb_faceVer ? m_faceVer : 0x0100);
    std::memset(out + 16, 0, 15);
    out[31] = 0x0B;
    ByteOrder_WriteBE32(out + 32, com != nullptr ? com->fblk_timescale : 0);
    ByteOrder_WriteBE16(out + 36, static_cast<UInt16>(n));
    ByteOrder_WriteBE16(out + 38, 5);
    ByteOrder_WriteBE16(out + 40, 17);
    if (com != nullptr) std::memcpy(out + 42, com->fdtct_eng_inf, 16);
    ByteOrder_WriteBE32(out + 58, correct != nullptr ? correct->cao_position : 0);
    ByteOrder_WriteBE32(out + 62, correct != nullptr ? correct->stream_start_ptm : 0);
    UInt32 at = kHeader;
    for (UInt32 i = 0; i < n; ++i, at += kEntry) {
        UInt8* e = out + at;
        e[0] = detect[i].cell_id;
        ByteOrder_WriteBE32(e + 1, detect[i].offset);
        UInt64 t = ((UInt64{faces[i].face_detect_time_offset_high} << 32) | faces[i].face_detect_time_offset_low) - start;
        e[5] = static_cast<UInt8>(t >> 32);
        ByteOrder_WriteBE32(e + 6, static_cast<UInt32>(t));
        ByteOrder_WriteBE16(e + 10, faces[i].fbasic_info.x);
        ByteOrder_WriteBE16(e + 12, faces[i].fbasic_info.y);
        ByteOrder_WriteBE16(e + 14, faces[i].fbasic_info.width);
        ByteOrder_WriteBE16(e + 16, faces[i].fbasic_info.height);
        ByteOrder_WriteBE32(e + 18, faces[i].face_score);
    }
    UInt32 sat = at + at % 4;
    ByteOrder_WriteBE16(out + 10, static_cast<UInt16>(sat));
    if (!withGps || gps == nullptr || !gps->bStatusValid) return;
    ByteOrder_WriteBE16(out + sat, static_cast<UInt16>(sat + 16));
    UInt8* g = out + sat + 16;
    ByteOrder_WriteBE16(g, kGpsBlock);
    g[2] = 1;
    g[3] = 0;
    g[4] = 0;
    g[5] = 2;
    g[6] = 2;
    g[7] = 0;
    g[8] = 0;
    if (gps->bLatitudeValid) {
        ref(g + 9, gps->latitudeRef, "NS");
        for (int k = 0; k < 3; ++k) rational(g + 11 + 4 * k, gps->latitude[k]);
    }
    if (gps->bLongitudeValid) {
        ref(g + 23, gps->longitudeRef, "EW");
        for (int k = 0; k < 3; ++k) rational(g + 25 + 4 * k, gps->longitude[k]);
    }
    if (gps->bAltitudeValid) {
        if (gps->altitudeRef <= 1) g[37] = static_cast<UInt8>(gps->altitudeRef);
        rational(g + 38, gps->altitude);
    }
    if (gps->bTimeStampValid)
        for (int k = 0; k < 3; ++k) rational(g + 42 + 4 * k, gps->timeStamp[k]);
    ref(g + 54, gps->status, "AV");
    if (gps->bMeasureModeValid) ref(g + 56, gps->measureMode, "23");
    if (gps->bDopValid) rational(g + 58, gps->dop);
    if (gps->bSpeedValid) {
        ref(g + 62, gps->speed_ref, "KMN");
        rational(g + 64, gps->speed);
    }
    if (gps->bTrackValid) {
        ref(g + 68, gps->track_ref, "TM");
        rational(g + 70, gps->track);
    }
    if (gps->bImgDirectionValid) {
        ref(g + 74, gps->imgDirectionRef, "TM");
        rational(g + 76, gps->imgDirection);
    }
    if (gps->bMapDatumValid) {
        std::memset(g + 80, 0, 8);
        std::memcpy(g + 80, gps->mapDatum, strnlen(gps->mapDatum, 7));
    }
}

void cao::AnaCaoData(const UInt8* block) {
    if (mb_disp) MonLib::PutStr("[CAO] ** AnaCaoData ** \r\n");
    AnaBlock(block);
    DispAnaCaoData();
}

void cao::AnaBlock(const UInt8* b) {
    m_caoDataFlg = m_faceDataFlg = m_gpsDataFlg = 255;
    if (b == nullptr) {
        m_caoDataFlg = 1;
        return;
    }
    if (std::memcmp(b, CAO_DAT_ID, 8) != 0) {
        m_caoDataFlg = 2;
        return;
    }
    if (b[8] != 1) {
        m_caoDataFlg = 3;
        return;
    }
    m_caoDataFlg = 0;
    m_caoDatVer = ByteOrder_ReadBE16(b + 8);
    bool table = (b[9] >> 4) != 0;
    UInt32 sat = ByteOrder_ReadBE16(b + 10);
    if (table && sat > kSize) {
        MonLib::PutStr("[CAO] OVER_CAO_DAT_MAX_SIZE \r\n");
        m_caoDataFlg = 4;
        return;
    }
    AnaFaces(b);
    if (m_caoDataFlg != 0 || !table) return;
    if (sat + 2 > kSize) {
        m_caoDataFlg = 4;
        return;
    }
    UInt32 gsa = ByteOrder_ReadBE16(b + sat);
    if (gsa == 0xFFFF) return;
    if (gsa + kGpsBlock > kSize) {
        MonLib::PutStr("[CAO] OVER_CAO_DAT_MAX_SIZE \r\n");
        m_caoDataFlg = 4;
        return;
    }
    AnaGps(b + gsa);
}

// Every face must lie inside the block: one that passes its end refuses the block.
void cao::AnaFaces(const UInt8* b) {
    if (b[14] != 1) {
        m_faceDataFlg = 3;
        return;
    }
    m_faceDataFlg = 0;
    UInt32 finfo = ByteOrder_ReadBE16(b + 12);
    std::memcpy(m_com.fblk_struct_flg, b + 16, 16);
    m_com.fblk_timescale = ByteOrder_ReadBE32(b + 32);
    m_com.fblk_ns = ByteOrder_ReadBE16(b + 36);
    m_fdtctSize = ByteOrder_ReadBE16(b + 38);
    m_fblkSize = ByteOrder_ReadBE16(b + 40);
    std::memcpy(m_com.fdtct_eng_inf, b + 42, 16);
    m_correct.cao_position = ByteOrder_ReadBE32(b + 58);
    m_correct.stream_start_ptm = ByteOrder_ReadBE32(b + 62);
    delete[] mp_caoFData;
    mp_caoFData = nullptr;
    m_faceCount = 0;
    UInt8 flags = b[31];
    UInt32 d = BlockSize(flags);
    if (m_fdtctSize < 5 || m_fblkSize < d) {
        MonLib::PutStr("[CAO] ******OVER_CAO_DAT_MAX_SIZE!*********\r\n");
        m_caoDataFlg = 4;
        return;
    }
    UInt32 n = m_com.fblk_ns;
    UInt32 start = 12 + finfo;
    UInt64 end = UInt64{start} + UInt64{n} * (m_fdtctSize + m_fblkSize);
    if (end > kSize) {
        MonLib::PutStr("[CAO] ******OVER_CAO_DAT_MAX_SIZE!*********\r\n");
        m_caoDataFlg = 4;
        return;
    }
    mp_caoFData = new CaoFaceData[n == 0 ? 1 : n]();
    m_faceCount = n;
    UInt32 at = start;
    for (UInt32 i = 0; i < n; ++i) {
        CaoFaceData& f = mp_caoFData[i];
        f.cell_id = b[at];
        f.offset = ByteOrder_ReadBE32(b + at + 1);
        if (m_fdtctSize != 5 && mb_disp) MonLib::PutStr("[CAO] cao Block1 next_offset is adjust!!\r\n");
        UInt32 p = at + m_fdtctSize;
        if (flags & 1) {
            f.face_detect_time_offset_high = b[p];
            f.face_detect_time_offset_low = ByteOrder_ReadBE32(b + p + 1);
            p += 5;
        }
        if (flags & 2) {
            f.fbasic_info.x = ByteOrder_ReadBE16(b + p);
            f.fbasic_info.y = ByteOrder_ReadBE16(b + p + 2);
            f.fbasic_info.width = ByteOrder_ReadBE16(b + p + 4);
            f.fbasic_info.height = ByteOrder_ReadBE16(b + p + 6);
            p += 8;
        }
        if (flags & 4) {
            f.face_thmb_ref = ByteOrder_ReadBE16(b + p);
            p += 2;
        }
        if (flags & 8) {
            f.face_score = ByteOrder_ReadBE32(b + p);
            p += 4;
        }
        if (flags & 16) {
            f.smile_attribute = b[p];
            std::memcpy(f.reserved, b + p + 1, 3);
            p += 4;
        }
        if (flags & 32) {
            f.face_priority = b[p];
            p += 1;
        }
        if (m_fblkSize != d) MonLib::PutStr("[CAO] cao Block2 next_offset is adjust!!\r\n");
        at += m_fdtctSize + m_fblkSize;
    }
}

void cao::AnaGps(const UInt8* g) {
    if (g[2] != 1) {
        m_gpsDataFlg = 3;
        return;
    }
    if (g[4] & 1) {
        m_gpsDataFlg = 5;
        return;
    }
    m_gpsDataFlg = 0;
    PubGps::GpsInfo& r = m_gps;
    r = PubGps::GpsInfo{};
    r.bVersionIdValid = g[5] != 0xFF && g[6] != 0xFF && g[7] != 0xFF && g[8] != 0xFF;
    std::memcpy(r.bVersionId, g + 5, 4);
    int v = read_ref(g + 9, "NS");
    bool ok = true;
    for (int k = 0; k < 3; ++k) ok = read_rational(g + 11 + 4 * k, &r.latitude[k]) && ok;
    r.bLatitudeValid = v >= 0 && ok;
    r.latitudeRef = v < 0 ? 0 : static_cast<UInt32>(v);
    v = read_ref(g + 23, "EW");
    ok = true;
    for (int k = 0; k < 3; ++k) ok = read_rational(g + 25 + 4 * k, &r.longitude[k]) && ok;
    r.bLongitudeValid = v >= 0 && ok;
    r.longitudeRef = v < 0 ? 0 : static_cast<UInt32>(v);
    r.bAltitudeValid = g[37] <= 1 && read_rational(g + 38, &r.altitude);
    r.altitudeRef = g[37] <= 1 ? g[37] : 0;
    ok = true;
    for (int k = 0; k < 3; ++k) ok = read_rational(g + 42 + 4 * k, &r.timeStamp[k]) && ok;
    r.bTimeStampValid = ok;
    v = read_ref(g + 54, "AV");
    r.bStatusValid = v >= 0;
    r.status = v < 0 ? 0 : static_cast<UInt32>(v);
    v = read_ref(g + 56, "23");
    r.bMeasureModeValid = v >= 0;
    r.measureMode = v < 0 ? 0 : static_cast<UInt32>(v);
    r.bDopValid = read_rational(g + 58, &r.dop);
    v = read_ref(g + 62, "KMN");
    r.bSpeedValid = read_rational(g + 64, &r.speed) && v >= 0;
    r.speed_ref = v < 0 ? 0 : static_cast<UInt32>(v);
    v = read_ref(g + 68, "TM");
    r.bTrackValid = read_rational(g + 70, &r.track) && v >= 0;
    r.track_ref = v < 0 ? 0 : static_cast<UInt32>(v);
    v = read_ref(g + 74, "TM");
    r.bImgDirectionValid = read_rational(g + 76, &r.imgDirection) && v >= 0;
    r.imgDirectionRef = v < 0 ? 0 : static_cast<UInt32>(v);
    UInt32 len = 0;
    while (len < 8 && g[80 + len] != 0 && g[80 + len] != 0xFF) ++len;
    r.bMapDatumValid = !(len < 8 && g[80 + len] == 0xFF);
    std::memcpy(r.mapDatum, g + 80, len < 8 ? len : 8);
    r.bDateStampValid = false;
}

UInt8 cao::GetAnaCaoDataStat() const {
    if (mb_disp) MonLib::PutStr("[CAO] ** GetAnaCaoDataStat ** \r\n");
    Field("m_caoDataFlg", m_caoDataFlg);
    return m_caoDataFlg;
}

void cao::GetAnaCaoComInfo(UInt8* found, CaoComInfo* out) const {
    if (mb_disp) MonLib::PutStr("[CAO] ** GetAnaCaoComInfo ** \r\n");
    *found = m_faceDataFlg == 0 ? 1 : 0;
    Field("found", *found);
    if (!*found) return;
    *out = m_com;
    Field("fblk_struct_flg", m_com.fblk_struct_flg[15]);
    Field("fblk_timescale", m_com.fblk_timescale);
    Field("fblk_ns", m_com.fblk_ns);
}

void cao::GetAnaCaoComCorrectInfo(UInt8* found, CaoComCorrectInfo* out) const {
    if (mb_disp) MonLib::PutStr("[CAO] ** GetAnaCaoComCorrectInfo ** \r\n");
    *found = m_faceDataFlg == 0 ? 1 : 0;
    Field("found", *found);
    if (!*found) return;
    *out = m_correct;
    Field("cao_position", m_correct.cao_position);
    Field("stream_start_ptm", m_correct.stream_start_ptm);
}

void cao::GetAnaFDetectInfo(UInt32 index, UInt8* found, CaoFDetectInfo* out) const {
    if (mb_disp) MonLib::PutStr("[CAO] ** GetAnaFDetectInfo ** \r\n");
    Field("index", index);
    *found = m_faceDataFlg == 0 && index >= 1 && index <= m_faceCount ? 1 : 0;
    Field("found", *found);
    if (!*found) return;
    *out = CaoFDetectInfo{mp_caoFData[index - 1].cell_id, mp_caoFData[index - 1].offset};
    Field("cell_id", out->cell_id);
    Field("offset", out->offset);
}

void cao::GetAnaFBlockInfo(UInt32 index, UInt8* found, CaoFaceData* out) const {
    if (mb_disp) MonLib::PutStr("[CAO] ** GetAnaFBlockInfo ** \r\n");
    Field("index", index);
    *found = m_faceDataFlg == 0 && index >= 1 && index <= m_faceCount ? 1 : 0;
    Field("found", *found);
    if (!*found) return;
    *out = mp_caoFData[index - 1];
    FaceFields(*out);
}

void cao::GetAnaGpsInfo(UInt8* found, PubGps::GpsInfo* out) const {
    if (mb_disp) MonLib::PutStr("[CAO] ** GetAnaGpsInfo ** \r\n");
    *found = m_gpsDataFlg == 0 ? 1 : 0;
    Field("found", *found);
    if (!*found) return;
    *out = m_gps;
    Field("bStatusValid", m_gps.bStatusValid ? 1 : 0);
    Field("status", m_gps.status);
}

// ---- the console ---------------------------------------------------------------------------------

namespace cao_console {
bool word(const char* a, const char* b) { return a != nullptr && strcasecmp(a, b) == 0; }

void put_state(const char* name, bool on, UInt16 value) {
    MonLib::PutStr(": DEB");
    MonLib::PutStr(name);
    MonLib::PutStr(on ? " ON\r\n" : " OFF\r\n");
    MonLib::PutStr(": DEB");
    MonLib::PutStr(name);
    MonLib::PutStr(" = [");
    MonLib::PutHex(4, value);
    MonLib::PutStr("]\r\n");
}

int sub_ls(long argc, char** argv) {
    if (argc > 1 && word(argv[1], "?")) {
        MonLib::PutStr("Print List  : cao ls\r\nChange List : cao ls [ListNo]\r\n");
        return 1;
    }
    return InsList::LsCommand(cao::kListKind, argc, argv);
}

int sub_disp(long argc, char** argv) {
    cao* c = static_cast<cao*>(InsList::GetCurrentInstance(cao::kListKind));
    if (argc > 1 && word(argv[1], "ON")) c->SetDisp(true);
    else if (argc > 1 && word(argv[1], "OFF")) c->SetDisp(false);
    else MonLib::PutStr(c->GetDisp() ? ": ON\r\n" : ": OFF\r\n");
    return 1;
}

int sub_debugver(long argc, char** argv) {
    cao* c = static_cast<cao*>(InsList::GetCurrentInstance(cao::kListKind));
    UInt16 caoVer = 0, faceVer = 0;
    bool caoOn = c->GetCaoVerOverride(&caoVer), faceOn = c->GetFaceVerOverride(&faceVer);
    if (argc < 3) {
        MonLib::PutStr(": CAODATVER [ON / OFF]\r\n: CAODATVER SET [VER]\r\n: FACEDATVER [ON / OFF]\r\n"
                       ": FACEDATVER SET [VER]\r\n: ALL [ON / OFF]\r\n");
        put_state("CAODATVER", caoOn, caoVer);
        put_state("FACEDATVER", faceOn, faceVer);
        return 1;
    }
    const bool set = word(argv[2], "SET");
    const UInt16 value = set && argc > 3 ? static_cast<UInt16>(std::strtoul(argv[3], nullptr, 16)) : 0;
    const bool on = word(argv[2], "ON");
    if (!set && !on && !word(argv[2], "OFF")) {
        MonLib::PutStr(": Illegal argument(s).\r\n");
        return 0;
    }
    if (word(argv[1], "CAODATVER") || word(argv[1], "ALL")) {
        if (set) {
            c->SetCaoVerOverride(caoOn, value);
            MonLib::PutStr(": DEBCAODATVER = [");
            MonLib::PutHex(4, value);
            MonLib::PutStr("]\r\n");
        } else {
            c->SetCaoVerOverride(on, caoVer);
        }
    }
    if (word(argv[1], "FACEDATVER") || word(argv[1], "ALL")) {
        if (set) {
            c->SetFaceVerOverride(faceOn, value);
            MonLib::PutStr(": DEBFACEDATVER = [");
            MonLib::PutHex(4, value);
            MonLib::PutStr("]\r\n");
        } else {
            c->SetFaceVerOverride(on, faceVer);
        }
    }
    return 1;
}

const MonCmdTbl a_cmdSubTabAri[] = {
    {"LS", &sub_ls, "Print and Change Instance List"},
    {"DISP", &sub_disp, "Cao Msg Disp Chg"},
    {"DEBUGVER", &sub_debugver, "Cao Ver Chg"},
    {nullptr, nullptr, nullptr},
};
}  // namespace cao_console

void cao_mcmd::Init() {
    if (!InsList::HasInstanceList(cao::kListKind)) InsList::AddInstanceList(cao::kListKind);
    MonLib::AddCmd("CAO", &cao_mcmd::Cao, "CAO: ");
}

int cao_mcmd::Cao(long argc, char** argv) {
    MonLib::PutStr("CAO ");
    // The sub-commands use the current instance under the registry's lock (which its holder
    // may take again): an object another task destroys leaves the list before its parts
    // go, so it cannot go while a command uses it.
    struct Call {
        long argc;
        char** argv;
        int result;
    } call{argc, argv, 0};
    bool ran = InsList::UseCurrentInstance(
        cao::kListKind,
        [](void*, void* context) {
            auto* c = static_cast<Call*>(context);
            MonLib::PutStr("\r\n");
            c->result = MonLib::ExecSubCmd(cao_console::a_cmdSubTabAri, c->argc - 1, c->argv + 1);
        },
        &call);
    if (!ran) {
        MonLib::PutStr("no exist instance.\r\n");
        return 0;
    }
    return call.result;
}
