// E-EDID parsing: the base block (EDID 1.3), the block map and CEA-861 extensions with
// the HDMI vendor-specific block and its 3D fields. Every field read is held to its block
// and to the 256 bytes of the record: a damaged EDID yields less, never a read past them.
#include "drivers/avlink/hdmi_edid.h"

static struct hdmi_core_edid_info hdmi_edid;

// Video identification codes of the camera's formats: {code, 50 Hz, format bit}.
static const struct {
    u8 code;
    u8 rate50;
    u8 format;
} hdmi_edid_vic_formats[] = {
    {2, 0, HDMI_FMT_480P},   {3, 0, HDMI_FMT_480P},   {4, 0, HDMI_FMT_720P},   {5, 0, HDMI_FMT_1080I},
    {6, 0, HDMI_FMT_480I},   {7, 0, HDMI_FMT_480I},   {16, 0, HDMI_FMT_1080P}, {17, 1, HDMI_FMT_480P},
    {18, 1, HDMI_FMT_480P},  {19, 1, HDMI_FMT_720P},  {20, 1, HDMI_FMT_1080I}, {21, 1, HDMI_FMT_480I},
    {22, 1, HDMI_FMT_480I},  {31, 1, HDMI_FMT_1080P},
};

static const u8 hdmi_edid_header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

static inline u8* hdmi_edid_current(void) { return hdmi_edid.raw + (hdmi_edid.half ? HDMI_EDID_BLOCK : 0); }

static void hdmi_edid_set_format(int rate50, int format) {
    if (rate50) {
        hdmi_edid.formats50 |= 1u << format;
    } else {
        hdmi_edid.formats60 |= 1u << format;
    }
}

// The format a video code stands for; false for the codes the camera does not output.
static bool hdmi_edid_vic_format(u8 code, int* rate50, int* format) {
    for (const auto& v : hdmi_edid_vic_formats) {
        if (v.code != code) continue;
        *rate50 = v.rate50;
        *format = v.format;
        return true;
    }
    return false;
}

void hdmi_core_edid_data_init(void) {
    memset(&hdmi_edid, 0, sizeof hdmi_edid);
    hdmi_edid.physical_address = 0xFFFF;
    hdmi_edid.hdmi = 1;
    hdmi_edid.ycbcr = 1;
}

u8 hdmi_core_copyFIFO(const u8* bytes, int length) {
    u32 room;

    if (length < 1 || length > HDMI_EDID_BLOCK || hdmi_edid.fill >= HDMI_EDID_BLOCK) return HDMI_EDID_BLOCK;
    room = HDMI_EDID_BLOCK - hdmi_edid.fill;
    if ((u32)length > room) length = (int)room;  // the block's own bytes only
    memcpy(hdmi_edid_current() + hdmi_edid.fill, bytes, (size_t)length);
    hdmi_edid.fill += (u32)length;
    return hdmi_edid.fill < HDMI_EDID_BLOCK ? (u8)hdmi_edid.fill : HDMI_EDID_BLOCK;
}

u32 hdmi_core_edid_next_block(void) { return hdmi_edid.next_block; }
u32 hdmi_core_edid_fill(void) { return hdmi_edid.fill; }
u32 hdmi_core_edid_half(void) { return hdmi_edid.half; }

int hdmi_core_chkSUM(int half) {
    const u8* block = hdmi_edid.raw + (half ? HDMI_EDID_BLOCK : 0);
    u8 sum = 0;

    for (int i = 0; i < HDMI_EDID_BLOCK; i++) sum = (u8)(sum + block[i]);
    return sum;
}

// ---- detailed timings ------------------------------------------------------------------------------

static void hdmi_edid_timing(const u8* d) {
    u32 clock = d[0] + d[1] * 256u;  // 10 kHz units
    u32 h_active, h_blank, v_active, v_blank, divisor, rate;
    bool interlaced, hz60, hz50;

    if (clock == 0) return;  // a monitor descriptor
    h_active = d[2] + (d[4] >> 4) * 256u;
    h_blank = d[3] + (d[4] & 0x0F) * 256u;
    v_active = d[5] + (d[7] >> 4) * 256u;
    v_blank = d[6] + (d[7] & 0x0F) * 256u;
    interlaced = (d[17] & 0x80) != 0;
    divisor = ((h_active + h_blank) * (v_active + v_blank)) >> 4;
    rate = divisor ? clock * 625 / divisor : 0;
    hz60 = rate >= 58 && rate <= 62;
    hz50 = rate >= 48 && rate <= 52;
    if (h_active == 1920 && v_active == 540 && interlaced) {
        if (hz60) {
            hdmi_edid_set_format(0, HDMI_FMT_1080I);
        } else if (hz50) {
            hdmi_edid_set_format(1, HDMI_FMT_1080I);
        }
    } else if (h_active == 1280 && v_active == 720 && !interlaced) {
        if (hz60) {
            hdmi_edid_set_format(0, HDMI_FMT_720P);
        } else if (hz50) {
            hdmi_edid_set_format(1, HDMI_FMT_720P);
        }
    } else if (h_active == 720 && v_active == 480 && !interlaced && hz60) {
        hdmi_edid_set_format(0, HDMI_FMT_480P);
    } else if (h_active == 1440 && v_active == 240 && interlaced && hz60) {
        hdmi_edid_set_format(0, HDMI_FMT_480I);
    } else if (h_active == 720 && v_active == 576 && !interlaced && hz50) {
        hdmi_edid_set_format(1, HDMI_FMT_480P);
    } else if (h_active == 1440 && v_active == 288 && interlaced && hz50) {
        hdmi_edid_set_format(1, HDMI_FMT_480I);
    } else if (h_active == 1920 && v_active == 1080 && !interlaced) {
        if (hz60) {
            hdmi_edid_set_format(0, HDMI_FMT_1080P);
        } else if (hz50) {
            hdmi_edid_set_format(1, HDMI_FMT_1080P);
        }
    }
}

void hdmi_core_decDT(int offset, int in_extension) {
    const u8* block;
    int count;

    if (!in_extension) {
        block = hdmi_edid.raw;
        offset = 54;
        count = 4;
    } else {
        // An offset past the block's descriptor area (a damaged byte 2) gives none.
        if (offset <= 3 || offset > 126) return;
        block = hdmi_edid_current();
        count = (126 - offset) / 18;
    }
    for (int i = 0; i < count; i++) hdmi_edid_timing(block + offset + i * 18);
}

// ---- base block --------------------------------------------------------------------------------------

int hdmi_core_decEdid13(void) {
    const u8* b = hdmi_edid.raw;

    hdmi_edid.hdmi = 0;
    hdmi_edid.extensions = 0;
    hdmi_edid.ycbcr = 0;
    if (memcmp(b, hdmi_edid_header, sizeof hdmi_edid_header) != 0) {
        printk("Error decEdid13 Header\n");
        return -1;
    }
    if (b[8] == 0x46 && b[9] == 0x55) hdmi_edid.maker = 1;  // "QRU"
    hdmi_edid.extensions = b[126];
    for (int i = 38; i < 54; i += 2) {
        u8 b0 = b[i], b1 = b[i + 1];
        u32 width;

        if ((b0 == 0x01 && b1 == 0x01) || (b1 & 0x3F) != 0) continue;  // unused, or not 60 Hz
        width = (b0 + 31u) * 8u;
        switch (b1 >> 6) {
            case 1:  // 4:3
                if (width == 720) hdmi_edid_set_format(0, HDMI_FMT_480P);
                break;
            case 3:  // 16:9
                if (width == 720) hdmi_edid_set_format(0, HDMI_FMT_480P);
                if (width == 1280) hdmi_edid_set_format(0, HDMI_FMT_720P);
                if (width == 1920) hdmi_edid_set_format(0, HDMI_FMT_1080P);
                break;
            default: break;
        }
    }
    hdmi_core_decDT(54, 0);
    return 0;
}

// ---- CEA extension -----------------------------------------------------------------------------------

static void hdmi_edid_add_code(u8 code) {
    if (hdmi_edid.code_count < HDMI_EDID_CODES) hdmi_edid.codes[hdmi_edid.code_count++].code = code;
}

// The HDMI vendor-specific block v[0..length] (v[0] its tag byte).
static void hdmi_edid_vendor(const u8* v, int length) {
    int p, end, multi, vic_len, len3d;
    bool read3d;

    hdmi_edid.vendor_seen = 1;
    if (length < 5 || v[1] != 0x03 || v[2] != 0x0C || v[3] != 0x00) {
        hdmi_edid.dvi = 1;
        return;
    }
    hdmi_edid.hdmi = 1;
    hdmi_edid.physical_address = (u16)(v[4] * 256 + v[5]);
    if (length < 8) return;
    hdmi_edid.content_types |= v[8] & 0x0F;
    if (!(v[8] & 0x20)) return;  // no HDMI_Video_present
    switch (v[8] >> 6) {
        case 2: p = 9 + 2; break;
        case 3: p = 9 + 4; break;
        default: p = 9; break;
    }
    read3d = hdmi_edid.present3d != 0;
    if ((v[8] >> 6) != 1 && p <= length) {
        if (v[p] & 0x80) {
            hdmi_edid.present3d = 1;
            read3d = true;
        }
    }
    if (!read3d || p + 1 > length) return;
    multi = (v[p] >> 5) & 3;
    vic_len = v[p + 1] >> 5;
    len3d = v[p + 1] & 0x1F;
    p += 2;
    for (int i = 0; i < vic_len && p <= length; i++, p++) hdmi_edid_add_code(v[p] & 0x7F);
    end = p + len3d - 1;  // the last byte of the 3D part, held to the block
    if (end > length) end = length;
    if ((multi == 1 || multi == 2) && p + 1 <= end) {
        u16 all = (u16)(v[p] << 8 | v[p + 1]);
        for (auto& c : hdmi_edid.codes) c.structures = all;
        p += 2;
        if (multi == 2 && p + 1 <= end) {
            u16 mask = (u16)(v[p] << 8 | v[p + 1]);
            for (int k = 0; k < HDMI_EDID_CODES; k++)
                if (!(mask & (1u << k))) hdmi_edid.codes[k].structures = 0;
            p += 2;
        }
    }
    while (p <= end) {
        int order = v[p] >> 4;
        int structure = v[p] & 0x0F;
        hdmi_edid.codes[order].structures |= (u16)(1u << structure);
        if (structure >= 8) {
            if (p + 1 > end) break;
            if (structure == 8) hdmi_edid.codes[order].detail = v[p + 1] >> 4;
            p += 2;
        } else {
            p += 1;
        }
    }
}

int hdmi_core_decTE(void) {
    const u8* e = hdmi_edid_current();
    int end;

    if (e[0] != 0x02) {
        printk("%s() : Error decTE Header\n", "hdmi_core_decTE");
        return -1;
    }
    if (e[1] > 1) {
        if (e[3] & 0x10) {
            hdmi_edid.ycbcr422 = 1;
            hdmi_edid.ycbcr = 1;
        }
        if (e[3] & 0x20) hdmi_edid.ycbcr444 = 1;
    }
    if (e[1] <= 2) {
        hdmi_edid.dvi = 1;
    } else {
        end = e[2] < 126 ? e[2] : 126;
        for (int off = 4; off < end;) {
            const u8* b = e + off;
            int tag = b[0] >> 5;
            int length = b[0] & 0x1F;

            if (off + length >= end) length = end - off - 1;  // a block running past the area is cut
            switch (tag) {
                case 2:
                    for (int i = 1; i <= length; i++) {
                        u8 code = b[i] & 0x7F;
                        int rate50, format;
                        hdmi_edid_add_code(code);
                        if (hdmi_edid_vic_format(code, &rate50, &format)) hdmi_edid_set_format(rate50, format);
                    }
                    break;
                case 1:
                    for (int i = 1; i + 2 <= length; i += 3)
                        if (((b[i] >> 3) & 0x0F) == 2 && (b[i] & 7) > 4) hdmi_edid.ac3 = 1;
                    break;
                case 3: hdmi_edid_vendor(b, length); break;
                case 7:
                    if (length >= 3 && b[1] == 5) {
                        if (b[2] & 0x01) hdmi_edid.xvycc601 = b[3];
                        if (b[2] & 0x02) hdmi_edid.xvycc709 = b[3];
                        if (b[2] & 0x04) hdmi_edid.sycc601 = 1;
                        if (b[2] & 0x08) hdmi_edid.adobe_ycc601 = 1;
                        if (b[2] & 0x10) hdmi_edid.adobe_rgb = 1;
                    }
                    break;
                default: break;
            }
            off += length + 1;
        }
    }
    hdmi_core_decDT(e[2], 1);
    return 0;
}

// ---- the parser -----------------------------------------------------------------------------------------

static void hdmi_edid_summary3d(void) {
    for (int i = 0; i < hdmi_edid.code_count; i++) {
        int rate50, format;
        if (!hdmi_edid_vic_format(hdmi_edid.codes[i].code, &rate50, &format)) continue;
        u16 bits = hdmi_edid.codes[i].structures & HDMI_3D_MASK_BITS;
        if (rate50) {
            hdmi_edid.mask3d50[format] |= bits;
        } else {
            hdmi_edid.mask3d60[format] |= bits;
        }
    }
}

static int hdmi_edid_parse_block(void) {
    int sum = hdmi_core_chkSUM((int)hdmi_edid.half);
    int decoded = 0;

    if (sum != 0) {
        printk("%s() : ERR[%d]\n", "hdmi_core_chkSUM", sum);
        return -EINVAL;
    }
    if (hdmi_edid.next_block == 0) {
        if (hdmi_core_decEdid13() != 0) return -EINVAL;
        if (hdmi_edid.extensions == 0) {
            hdmi_edid.dvi = 1;
            return 0;
        }
        hdmi_edid.half = 0;
        hdmi_edid.next_block = 1;
        return -EAGAIN;
    }
    if (hdmi_edid_current()[0] == 0x02) decoded = hdmi_core_decTE();
    if (hdmi_edid.raw[0] == 0xF0) {
        u32 i = hdmi_edid.next_block - (hdmi_edid.second_map ? 127 : 0);
        while (i <= 254) {
            u8 t;
            if (i == 127) {
                if (hdmi_edid.second_map) break;
                hdmi_edid.second_map = 1;
                hdmi_edid.half = 0;
                hdmi_edid.next_block = 128;
                if (hdmi_edid.extensions > 128) return -EAGAIN;
                break;
            }
            t = hdmi_edid.raw[i];
            if (t == 0) break;
            if (t == 0x02) {
                hdmi_edid.next_block = i + 1 + (hdmi_edid.second_map ? 127 : 0);
                hdmi_edid.half = 1;
                return -EAGAIN;
            }
            if (t == 0x40) hdmi_edid.dvi = 1;
            i++;
        }
        if (i > 254 && decoded != 0) return decoded;
    } else if (hdmi_edid.raw[0] == 0x40) {
        hdmi_edid.dvi = 1;
    }
    if (hdmi_edid.present3d) hdmi_edid_summary3d();
    return 0;
}

int hdmi_core_edid_parser(void) {
    int rc = hdmi_edid_parse_block();
    hdmi_edid.fill = 0;
    return rc;
}

int hdmi_core_edid_get_status(struct hdmi_monitor_status* record) {
    if (!record) return -EINVAL;
    if (!hdmi_edid.vendor_seen) hdmi_edid.dvi = 1;
    memset(record, 0, sizeof *record);
    record->formats60 = hdmi_edid.formats60;
    record->formats50 = hdmi_edid.formats50;
    record->dvi = hdmi_edid.hdmi == 0 && hdmi_edid.dvi == 1;
    record->xvycc601 = hdmi_edid.xvycc601;
    record->xvycc709 = hdmi_edid.xvycc709;
    record->sycc601 = hdmi_edid.sycc601;
    record->adobe_ycc601 = hdmi_edid.adobe_ycc601;
    record->adobe_rgb = hdmi_edid.adobe_rgb;
    record->maker = hdmi_edid.maker;
    record->present3d = hdmi_edid.present3d;
    record->ac3 = hdmi_edid.ac3;
    record->colour_space = hdmi_edid.ycbcr == 1 ? 1 : 2;
    record->sink_kind = record->dvi ? 2 : 1;
    record->physical_address = hdmi_edid.physical_address;
    record->content_types = hdmi_edid.content_types;
    memcpy(record->mask3d60, hdmi_edid.mask3d60, sizeof record->mask3d60);
    memcpy(record->mask3d50, hdmi_edid.mask3d50, sizeof record->mask3d50);
    return 0;
}

int hdmi_core_edid_get_data(struct hdmi_core_edid_info* buffer) {
    if (!buffer) return -EINVAL;
    *buffer = hdmi_edid;
    return 0;
}
