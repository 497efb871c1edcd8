// Exif and TIFF parser: reads the headers of JPEG, MPO and RAW stills that the file server
// has loaded into memory and fills one STL_ParseData record. It never writes to the image
// and never reads outside the data it is given. Threads parse independently (each has its
// own marker counters and gather area); a parse record belongs to one caller at a time.
#pragma once

#include <cstddef>
#include <cstdint>

struct SysRtcDateTime;  // app/sys/sys_rtc.h

constexpr int32_t STL_PARSE_OK = 0;
constexpr int32_t STL_PARSE_NG = 2;

constexpr uint32_t EXIF_PARSE_NORMAL = 0;
constexpr uint32_t EXIF_PARSE_FILE_MPO = 1;

// Left in ok_flg by STL_MPidxIFDParser so that the following STL_IFDParser keeps the views.
constexpr uint32_t STL_PARSE_KEEP_MAGIC = 0x12345678;

constexpr uint32_t STL_HEADER_LIMIT = 0x100000;  // offset + size of a header block
constexpr uint32_t STL_BLOCK_SIZE = 0x100000;    // one block of a screen block list
constexpr uint32_t STL_PROBE_WINDOW = 2048;      // bytes a size probe examines

constexpr uint16_t MEM_TYPE_BLOCK = 0;
constexpr uint16_t MEM_TYPE_FLAT = 1;

// Bits of ok_flg.
constexpr uint32_t STL_OK_SOI = 0x00000001;
constexpr uint32_t STL_OK_APP1 = 0x00000002;
constexpr uint32_t STL_OK_APP2 = 0x00000004;
constexpr uint32_t STL_OK_DQT = 0x00000008;
constexpr uint32_t STL_OK_DHT = 0x00000010;
constexpr uint32_t STL_OK_DRI = 0x00000020;
constexpr uint32_t STL_OK_SOF0 = 0x00000040;
constexpr uint32_t STL_OK_SOS = 0x00000080;
constexpr uint32_t STL_OK_IFD0 = 0x00010000;
constexpr uint32_t STL_OK_IFD1 = 0x00020000;
constexpr uint32_t STL_OK_EXIF = 0x00040000;
constexpr uint32_t STL_OK_INTEROP = 0x00080000;
constexpr uint32_t STL_OK_MAKERNOTE = 0x00100000;

// The header block of a cached image: the image starts at addr_host + offset and is size
// bytes long. addr is the block's physical address (not used here).
struct STL_HeaderBlock {
    uint32_t offset;
    uint32_t addr;
    const uint8_t* addr_host;
    uint32_t size;
};

// A screennail held in blocks of STL_BLOCK_SIZE bytes; it starts at offset in the first.
struct STL_ScreenBlock {
    uint16_t mem_type;
    uint16_t img_fmt;
    uint32_t offset;
    uint32_t blk_list[5];
    const uint8_t* blk_list_host[5];
    uint32_t size;
};

struct STL_ImgInfo {
    uint32_t offset;  // from the start of the parsed data
    uint32_t size;
    uint16_t width;
    uint16_t height;
    uint32_t orien_offset;  // position of the orientation value in the data
    uint16_t orien;         // 1..8
    uint16_t reserved;
};
static_assert(sizeof(STL_ImgInfo) == 20, "image information layout");

struct STL_Rational {
    uint32_t num;
    uint32_t den;
};
struct STL_SRational {
    int32_t num;
    int32_t den;
};

struct STL_RawData {
    uint16_t totalWidth;
    uint16_t totalHeight;
    uint16_t pixelWidth;
    uint16_t pixelHeight;
    uint8_t bytePerPixel;
    uint8_t unnamed;
    uint8_t packType;
    uint8_t compressType;
    uint32_t rawType;
};
static_assert(sizeof(STL_RawData) == 16, "RAW description layout");

// One GPS coordinate, its rationals truncated to these widths.
struct STL_GpsCoord {
    uint8_t deg_num;
    uint8_t deg_den;
    uint8_t min_num;
    uint8_t min_den;
    uint16_t sec_num;
    uint16_t sec_den;
};

struct STL_GpsInfo {
    uint8_t gps_valid;  // 1 when reference and all three rationals of both coordinates passed
    uint8_t reserved;
    char lat_ref;
    char lon_ref;
    STL_GpsCoord lat;
    STL_GpsCoord lon;
};
static_assert(sizeof(STL_GpsInfo) == 20, "GPS block layout");

// Where a maker-note block lies in the caller's buffer: a host pointer kept in two 32-bit
// words, so that the record needs no more than 4-byte alignment and sits at its defined
// offset inside the image cache header. All-ones (after a reset) means "not present".
struct STL_DataRef {
    uint32_t words[2];
    const uint8_t* get() const;
    void set(const uint8_t* pointer);
};

// The parse record. A field reset to all-ones reads as "not present". The pointer fields
// point into the caller's buffer and are host-wide; the layout is otherwise the defined one.
struct STL_ParseData {
    uint32_t ok_flg;
    STL_ImgInfo pri_img;
    STL_ImgInfo thm_img;
    STL_ImgInfo scn_img;
    STL_Rational x_resolution;
    STL_Rational y_resolution;
    uint16_t resolution_unit;
    uint16_t ycbcr_positioning;
    uint8_t image_description[32];
    uint8_t make[32];
    uint8_t model[32];
    uint8_t software[32];
    uint8_t date_time[20];
    uint32_t date_time_offset;
    STL_Rational white_point[2];
    STL_Rational ycbcr_coefficients[3];
    uint8_t printim_version[4];
    uint32_t printim_item_0001;
    uint32_t printim_item_0002;
    STL_SRational printim_item_0003[9];
    uint32_t printim_item_0100;
    uint32_t printim_item_0101;
    uint32_t printim_item_0110;
    uint16_t byte_order;
    uint16_t compression;
    STL_Rational exposure_time;
    STL_Rational f_number;
    uint8_t exif_version[4];
    uint8_t date_time_original[20];
    uint32_t date_time_original_offset;
    uint8_t date_time_digitized[20];
    uint32_t date_time_digitized_offset;
    uint8_t components_configuration[4];
    STL_Rational compressed_bits_per_pixel;
    STL_SRational brightness_value;
    STL_SRational exposure_bias_value;
    STL_Rational max_aperture_value;
    STL_Rational focal_length;
    STL_Rational digital_zoom_ratio;
    STL_Rational gamma;
    uint8_t user_comment[64];
    uint8_t flashpix_version[4];
    uint32_t pixel_x_dimension;
    uint32_t pixel_y_dimension;
    uint16_t exposure_program;
    uint16_t iso_speed;
    uint16_t metering_mode;
    uint16_t light_source;
    uint16_t flash;
    uint16_t file_source;
    uint16_t color_space;
    uint16_t scene_type;
    uint16_t custom_rendered;
    uint16_t exposure_mode;
    uint16_t white_balance;
    uint16_t focal_length_35mm;
    uint16_t scene_capture_type;
    uint16_t contrast;
    uint16_t saturation;
    uint16_t sharpness;
    uint8_t interop_index[4];
    uint8_t interop_version[4];
    uint32_t mn_0102;
    STL_SRational mn_0104;
    uint32_t mn_0105;
    int32_t mn_0112;
    uint32_t mn_0115;
    uint32_t mn_2000;
    uint32_t mn_2002;
    uint8_t mn_2003[256];
    int32_t mn_2004;
    int32_t mn_2005;
    int32_t mn_2006;
    int32_t mn_2007;
    uint32_t mn_b021;
    int32_t mn_b022;
    uint32_t mn_b023;
    uint32_t mn_b024;
    uint32_t mn_b025;
    uint32_t mn_b026;
    uint32_t mn_b027;
    uint32_t mn_b029;
    uint8_t mn_b02a[8];
    STL_RawData raw_data;
    uint32_t reserved0;
    STL_DataRef mn_0010_data;
    uint32_t reserved1;
    STL_DataRef mn_0018_data;
    uint32_t reserved2;
    STL_DataRef mn_0020_data;
    uint32_t reserved3;
    STL_DataRef mn_0114_data;
    uint32_t mn_b000;
    uint32_t mn_200a;
    uint32_t mn_200b;
    uint32_t mn_1003[12];
    STL_GpsInfo gps_info;
    STL_ImgInfo pri_img_mp[2];
    STL_ImgInfo thm_img_mp[2];
    STL_ImgInfo scn_img_mp[2];
    uint32_t mp_view_count;
    uint16_t mn_200e;
    uint16_t reserved4;
};
static_assert(alignof(STL_ParseData) == 4, "the parse record sits 4-aligned inside the image cache header");

// Each returns STL_PARSE_OK or STL_PARSE_NG; what was found before a failure stays in the
// record (and in ok_flg). The parse kind is accepted and has no effect.
int32_t STL_IFDParser(const STL_HeaderBlock* header, STL_ParseData* parse_data, uint32_t kind);
// An Exif date value: "YYYY:MM:DD HH:MM:SS" and its NUL, each field cut to its width.
constexpr size_t STL_EXIF_DATE_SIZE = 20;
void STL_FormatExifDate(uint32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute, uint32_t second,
                        char* out);
int32_t STL_IFDParserSub(const STL_HeaderBlock* header, STL_ParseData* parse_data, uint32_t kind);
int32_t STL_IFDParserRaw(const STL_HeaderBlock* header, STL_ParseData* parse_data, uint32_t kind);
int32_t STL_MPidxIFDParser(const STL_HeaderBlock* header, STL_ParseData* parse_data, uint32_t kind);
// MEM_TYPE_BLOCK: `blocks` points at two block pointers (the first non-null); MEM_TYPE_FLAT:
// `blocks` is the image buffer, which must hold STL_PROBE_WINDOW bytes from `offset`.
int32_t STL_GetImgSize(uint16_t mem_type, const void* blocks, uint32_t offset, STL_ImgInfo* img);
int32_t STL_GetScnSize(const STL_ScreenBlock* screen, STL_ParseData* parse_data);
// Writes "YYYY:MM:DD HH:MM:SS" and a NUL (20 bytes); a field above 99 gives "??".
int32_t STL_MakeDateTimeStr(const SysRtcDateTime* datetime, char* out);  // the clock mode is not used

// Every byte 0xff, then the fields whose absence is 0 cleared.
void STL_ResetParseData(STL_ParseData* parse_data);
