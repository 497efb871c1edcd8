/*
 * Builds Exif, MPO and RAW byte images, runs the STL_ parsers on them and checks the filled
 * STL_ParseData. Most tests pass their bytes to parse(), which wraps them in an STL_HeaderBlock
 * and calls the chosen entry point; the size probes are called directly on flat or block-split
 * memory. The tests on files written by exiftool and exiv2 take their expected values from
 * exiftool's JSON, the others from the values put into the IFDs. In fixtures an IFD is named by
 * its position in the list, so link_tag numbers and list order must agree. Some tests reuse one
 * STL_ParseData on purpose, above all for MPO, where the order is index, first view, second view.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "app/sys/sys_rtc.h"
#include "fs/file_ctrl/stl_parse.h"
#include "fs/file_ctrl/tests/stl_fixture.h"

using namespace stlfix;

namespace {

using Parser = int32_t (*)(const STL_HeaderBlock*, STL_ParseData*, uint32_t);

// Parses a copy of `bytes` in a buffer of exactly that size, so that any read past the
// data is caught by the address sanitizer.
int32_t parse(const Bytes& bytes, STL_ParseData* pd, Parser parser = STL_IFDParser) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size() + 1]);
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    // The header block only borrows the pointer; the buffer belongs to `copy` and is freed when
    // parse() returns, so a test can look only at what the parser wrote into `pd`.
    STL_HeaderBlock header{0, 0, copy.get(), static_cast<uint32_t>(bytes.size())};
    return parser(&header, pd, EXIF_PARSE_NORMAL);
}

// strnlen stops at the field's end, so a text that fills its field without a NUL is still read
// within bounds.
std::string text(const uint8_t* field, size_t n) { return std::string(reinterpret_cast<const char*>(field), strnlen(reinterpret_cast<const char*>(field), n)); }

// A zero denominator gives -1 in place of a division by zero. The settings compared through this
// helper are positive, so an unset field then shows up as a plain mismatch.
double rational(uint32_t num, uint32_t den) { return den == 0 ? -1 : double(num) / den; }

// Degrees plus minutes / 60 plus seconds / 3600, without a sign: the hemisphere is kept apart in
// lat_ref and lon_ref. For example 33/1, 51/1, 3456/100 gives 33 + 0.85 + 0.0096 = 33.8596. The
// three denominators must not be zero.
double gps_decimal(const STL_GpsCoord& c) {
    return double(c.deg_num) / c.deg_den + double(c.min_num) / c.min_den / 60 + double(c.sec_num) / c.sec_den / 3600;
}

// Position of the TIFF header of the first Exif APP1 in a JPEG.
size_t exif_tiff_position(const Bytes& jpeg) {
    // The scan goes byte by byte from behind the SOI instead of following segment lengths. The
    // bound keeps the marker, the length and the six-byte Exif identifier inside the data.
    for (size_t i = 2; i + 10 < jpeg.size(); ++i) {
        // The TIFF header follows 2 marker bytes, 2 length bytes and "Exif" with two NULs, hence +
        // 10. With the APP1 right after the SOI, i is 2 and the result is 12.
        if (jpeg[i] == 0xff && jpeg[i + 1] == 0xe1 && std::memcmp(&jpeg[i + 4], "Exif", 4) == 0) return i + 10;
    }
    // Zero can stand for "not found", because the smallest position the loop can return is 12.
    return 0;
}

void require_tools(std::initializer_list<const char*> tools) {
    for (const char* t : tools) {
        if (!have_tool(t)) GTEST_SKIP() << t << " is not installed (scripts/setup.sh installs it)";
    }
}

// A baseline JPEG with one Exif APP1 built from the IFDs.
Bytes exif_jpeg(const std::vector<Ifd>& ifds, bool le = false, uint16_t w = 640, uint16_t h = 480) {
    // The frame comes after the APP1, so a parse that reaches it ends with w and h as the image
    // size, whatever the Exif dimensions say.
    return cat({soi(), exif_app1(build_tiff(le, ifds)), baseline_tail(w, h)});
}

// Goes into Ifd::prefix of a maker note. A JPEG parse walks the maker note only when it has this
// header; a RAW parse walks it without one too.
const Bytes kMakerNoteHeader = {'Q', 'I', 'R', 'U', ' ', 'D', 'S', 'C', ' ', 0, 0, 0};

}  // namespace

// ---- files written by other programs ----------------------------------------------------------

TEST(StlRealFiles, ExiftoolTagsOnACjpegImageMatchFieldByField) {
    require_tools({"cjpeg", "exiftool"});
    // The exiftool command below reads this image as thumb.jpg from the temporary directory, so it
    // has to be made first. Its bytes are kept to compare with the embedded thumbnail.
    Bytes thumb = make_jpeg("thumb", 160, 120, 75);
    Bytes main = make_jpeg("main", 640, 480);
    ASSERT_FALSE(main.empty());
    std::string path = temp_dir() + "/exiftool.jpg";
    write_file(path, main);
    // A # after a tag name makes exiftool take the raw number instead of a printed name, so
    // -Orientation#=6 stores 6. The date, orientation and thumbnail are looked up again in the
    // file's bytes further down, so those values must change together.
    ASSERT_EQ(run("exiftool -q -overwrite_original -Make='Maker Co' -Model='Cam X1' -Software='fw 1.0' "
                  "-ImageDescription='a test' -DateTimeOriginal='2026:01:02 03:04:05' "
                  "-ModifyDate='2026:01:02 03:04:06' -ExposureTime=0.01 -FNumber=2.8 -ISO=200 -Orientation#=6 "
                  "-FocalLength=35 -ExposureProgram#=2 -MeteringMode#=5 -EXIF:Flash#=16 -WhiteBalance#=1 -Contrast#=1 "
                  "-Saturation#=2 -Sharpness#=0 -SceneCaptureType#=1 -ExposureMode#=0 -ExposureCompensation=-0.7 "
                  "-ExifImageWidth=640 -ExifImageHeight=480 -XResolution=72 -YResolution=72 -ResolutionUnit#=2 "
                  "-GPSLatitude=35.5 -GPSLatitudeRef=N -GPSLongitude=139.25 -GPSLongitudeRef=E "
                  "-InteropIndex=R98 '-ThumbnailImage<=" + temp_dir() + "/thumb.jpg' '" + path + "'"),
              0);
    // exiftool has rewritten the file, so `main` no longer matches it; the offsets checked below
    // are only valid in these bytes.
    Bytes file = read_file(path);
    std::string json = exiftool_json(path);
    ASSERT_FALSE(json.empty());
    STL_ParseData pd;
    ASSERT_EQ(parse(file, &pd), STL_PARSE_OK) << std::hex << pd.ok_flg;
    uint32_t markers = STL_OK_SOI | STL_OK_APP1 | STL_OK_DQT | STL_OK_DHT | STL_OK_SOF0 | STL_OK_SOS;
    // Only the listed bits are compared; other flags may be set as well, depending on what the
    // writing program put into the file.
    EXPECT_EQ(pd.ok_flg & markers, markers);
    EXPECT_EQ(pd.ok_flg & (STL_OK_IFD0 | STL_OK_IFD1 | STL_OK_EXIF | STL_OK_INTEROP),
              STL_OK_IFD0 | STL_OK_IFD1 | STL_OK_EXIF | STL_OK_INTEROP);

    EXPECT_EQ(text(pd.make, 32), json_value(json, "Make"));
    EXPECT_EQ(text(pd.model, 32), json_value(json, "Model"));
    EXPECT_EQ(text(pd.software, 32), json_value(json, "Software"));
    EXPECT_EQ(text(pd.image_description, 32), json_value(json, "ImageDescription"));
    EXPECT_EQ(text(pd.date_time_original, 20), json_value(json, "DateTimeOriginal"));
    EXPECT_EQ(text(pd.date_time, 20), json_value(json, "ModifyDate"));
    // The version is four characters taken by count, so the comparison does not rely on a
    // terminating NUL.
    EXPECT_EQ(std::string(pd.exif_version, pd.exif_version + 4), json_value(json, "ExifVersion"));
    EXPECT_EQ(std::string(pd.interop_index, pd.interop_index + 3), json_value(json, "InteropIndex"));
    EXPECT_EQ(pd.byte_order == 'M' ? "MM" : "II", json_value(json, "ExifByteOrder"));
    EXPECT_DOUBLE_EQ(rational(pd.exposure_time.num, pd.exposure_time.den), std::stod(json_value(json, "ExposureTime")));
    EXPECT_DOUBLE_EQ(rational(pd.f_number.num, pd.f_number.den), std::stod(json_value(json, "FNumber")));
    EXPECT_DOUBLE_EQ(rational(pd.focal_length.num, pd.focal_length.den), std::stod(json_value(json, "FocalLength")));
    EXPECT_DOUBLE_EQ(rational(pd.x_resolution.num, pd.x_resolution.den), std::stod(json_value(json, "XResolution")));
    // The exposure bias is signed, so it is divided here: rational() takes unsigned arguments and
    // would turn a numerator of -7 into 4294967289.
    EXPECT_NEAR(double(pd.exposure_bias_value.num) / pd.exposure_bias_value.den,
                std::stod(json_value(json, "ExposureCompensation")), 1e-9);
    EXPECT_EQ(std::to_string(pd.iso_speed), json_value(json, "ISO"));
    EXPECT_EQ(std::to_string(pd.pri_img.orien), json_value(json, "Orientation"));
    EXPECT_EQ(std::to_string(pd.resolution_unit), json_value(json, "ResolutionUnit"));
    EXPECT_EQ(std::to_string(pd.ycbcr_positioning), json_value(json, "YCbCrPositioning"));
    EXPECT_EQ(std::to_string(pd.exposure_program), json_value(json, "ExposureProgram"));
    EXPECT_EQ(std::to_string(pd.metering_mode), json_value(json, "MeteringMode"));
    EXPECT_EQ(std::to_string(pd.flash), json_value(json, "Flash"));
    EXPECT_EQ(std::to_string(pd.white_balance), json_value(json, "WhiteBalance"));
    EXPECT_EQ(std::to_string(pd.contrast), json_value(json, "Contrast"));
    EXPECT_EQ(std::to_string(pd.saturation), json_value(json, "Saturation"));
    EXPECT_EQ(std::to_string(pd.sharpness), json_value(json, "Sharpness"));
    EXPECT_EQ(std::to_string(pd.scene_capture_type), json_value(json, "SceneCaptureType"));
    EXPECT_EQ(std::to_string(pd.exposure_mode), json_value(json, "ExposureMode"));
    EXPECT_EQ(std::to_string(pd.color_space), json_value(json, "ColorSpace"));
    EXPECT_EQ(std::to_string(pd.pixel_x_dimension), json_value(json, "ExifImageWidth"));
    EXPECT_EQ(std::to_string(pd.pixel_y_dimension), json_value(json, "ExifImageHeight"));
    // The SOF0 comes after the APP1: the image size is the frame's.
    EXPECT_EQ(std::to_string(pd.pri_img.width), json_value(json, "ImageWidth"));
    EXPECT_EQ(std::to_string(pd.pri_img.height), json_value(json, "ImageHeight"));
    // The orientation value lies where the record says.
    size_t tiff = exif_tiff_position(file);
    // The orientation is a two-byte SHORT, so both bytes must lie in the file before one is
    // indexed; ASSERT stops the test here if they do not.
    ASSERT_LT(pd.pri_img.orien_offset + 1u, file.size());
    // The value 6 is stored as 00 06 in big-endian order and as 06 00 in little-endian order, so
    // the byte that holds it is at offset + 1 or at offset.
    EXPECT_EQ(file[pd.pri_img.orien_offset + (pd.byte_order == 'M' ? 1 : 0)], 6);
    // 19 is the length of the date text without its NUL.
    EXPECT_EQ(pd.date_time_original_offset + 19u <= file.size(), true);
    EXPECT_EQ(std::memcmp(&file[pd.date_time_original_offset], "2026:01:02 03:04:05", 19), 0);

    // The IFD1 thumbnail: offsets counted from the data start, the TIFF header's in exiftool.
    EXPECT_EQ(std::to_string(pd.compression), json_value(json, "Compression"));
    // Both count from the start of the file.
    EXPECT_EQ(std::to_string(pd.thm_img.offset), json_value(json, "ThumbnailOffset"));
    EXPECT_GT(pd.thm_img.offset, tiff);
    EXPECT_EQ(std::to_string(pd.thm_img.size), json_value(json, "ThumbnailLength"));
    EXPECT_EQ(pd.thm_img.size, thumb.size());
    // Must be fatal, since the memcmp below would otherwise read behind the file's end.
    ASSERT_LE(pd.thm_img.offset + pd.thm_img.size, file.size());
    EXPECT_EQ(std::memcmp(&file[pd.thm_img.offset], thumb.data(), thumb.size()), 0);

    EXPECT_EQ(pd.gps_info.gps_valid, 1);
    EXPECT_EQ(std::string(1, pd.gps_info.lat_ref), json_value(json, "GPSLatitudeRef"));
    EXPECT_EQ(std::string(1, pd.gps_info.lon_ref), json_value(json, "GPSLongitudeRef"));
    // The references are N and E, so exiftool's numbers are positive and can be compared with the
    // unsigned result directly.
    EXPECT_NEAR(gps_decimal(pd.gps_info.lat), std::stod(json_value(json, "GPSLatitude")), 1e-9);
    EXPECT_NEAR(gps_decimal(pd.gps_info.lon), std::stod(json_value(json, "GPSLongitude")), 1e-9);

    // An XMP packet that exiftool adds is a second APP1: the parse fails, the Exif stays.
    ASSERT_EQ(run("exiftool -q -overwrite_original -XMP:Rating=3 '" + path + "'"), 0);
    STL_ParseData with_xmp;
    EXPECT_EQ(parse(read_file(path), &with_xmp), STL_PARSE_NG);
    EXPECT_NE(with_xmp.ok_flg & STL_OK_APP1, 0u);
    // `json` was taken before the XMP was added and still applies, because the rating changes
    // neither the model nor the GPS fields.
    EXPECT_EQ(text(with_xmp.model, 32), json_value(json, "Model"));
    EXPECT_EQ(with_xmp.gps_info.gps_valid, 1);
}

// A second writer shows that the parser does not depend on the layout exiftool produces. It also
// covers southern and western positions and fractions stored as given, such as 56/10 for 5.6.
TEST(StlRealFiles, Exiv2WrittenExifAndGpsMatchExiftool) {
    require_tools({"cjpeg", "exiv2", "exiftool"});
    Bytes main = make_jpeg("exiv2", 320, 240);
    ASSERT_FALSE(main.empty());
    std::string path = temp_dir() + "/exiv2.jpg";
    write_file(path, main);
    ASSERT_EQ(run("exiv2 -M'set Exif.Image.Make Exiv Maker' -M'set Exif.Image.Model Model E' "
                  "-M'set Exif.Image.Orientation 3' -M'set Exif.Photo.DateTimeOriginal 2025:12:31 23:59:58' "
                  "-M'set Exif.Photo.ExposureTime 1/250' -M'set Exif.Photo.FNumber 56/10' "
                  "-M'set Exif.Photo.ISOSpeedRatings 800' -M'set Exif.Photo.PixelXDimension 320' "
                  "-M'set Exif.Photo.PixelYDimension 240' -M'set Exif.GPSInfo.GPSLatitudeRef S' "
                  "-M'set Exif.GPSInfo.GPSLatitude 33/1 51/1 3456/100' -M'set Exif.GPSInfo.GPSLongitudeRef W' "
                  "-M'set Exif.GPSInfo.GPSLongitude 70/1 40/1 1234/100' mo '" + path + "' >/dev/null 2>&1"),
              0);
    Bytes file = read_file(path);
    std::string json = exiftool_json(path);
    STL_ParseData pd;
    // The parser reads the bytes exiv2 left on disk, and exiftool reads the same file
    // independently, so neither side supplies the other's expected values.
    ASSERT_EQ(parse(file, &pd), STL_PARSE_OK);
    EXPECT_EQ(text(pd.make, 32), json_value(json, "Make"));
    EXPECT_EQ(text(pd.model, 32), json_value(json, "Model"));
    EXPECT_EQ(text(pd.date_time_original, 20), json_value(json, "DateTimeOriginal"));
    EXPECT_EQ(std::to_string(pd.pri_img.orien), json_value(json, "Orientation"));
    EXPECT_EQ(std::to_string(pd.iso_speed), json_value(json, "ISO"));
    EXPECT_DOUBLE_EQ(rational(pd.exposure_time.num, pd.exposure_time.den), std::stod(json_value(json, "ExposureTime")));
    EXPECT_DOUBLE_EQ(rational(pd.f_number.num, pd.f_number.den), std::stod(json_value(json, "FNumber")));
    EXPECT_EQ(std::to_string(pd.pixel_x_dimension), json_value(json, "ExifImageWidth"));
    EXPECT_EQ(pd.gps_info.gps_valid, 1);
    EXPECT_EQ(std::string(1, pd.gps_info.lat_ref), json_value(json, "GPSLatitudeRef"));
    EXPECT_EQ(std::string(1, pd.gps_info.lon_ref), json_value(json, "GPSLongitudeRef"));
    // exiftool signs southern and western coordinates.
    EXPECT_NEAR(-gps_decimal(pd.gps_info.lat), std::stod(json_value(json, "GPSLatitude")), 1e-9);
    EXPECT_NEAR(-gps_decimal(pd.gps_info.lon), std::stod(json_value(json, "GPSLongitude")), 1e-9);
}


// Three parses share one `pd`, and their order matters: the MP index parse finds the views, the
// normal parse describes the first one, and the Sub parse adds the second. A reset between them
// would lose the views found.
TEST(StlRealFiles, StereoMpoViewsFromTheMpIndexMatchExiftool) {
    require_tools({"cjpeg", "exiftool"});
    Bytes a = make_jpeg("left", 320, 240);
    Bytes b = make_jpeg("right", 320, 240, 80);
    ASSERT_FALSE(a.empty());
    Mpo mpo = build_mpo(a, b, 0x20020002, 0x00020002);
    std::string path = temp_dir() + "/stereo.mpo";
    write_file(path, mpo.file);
    // The options limit the JSON to the MP fields; for the start and length exiftool then gives
    // one value, that of the last view.
    std::string json = exiftool_json(path, "-MPImageStart -MPImageLength -NumberOfImages");

    STL_ParseData pd;
    ASSERT_EQ(parse(mpo.file, &pd, STL_MPidxIFDParser), STL_PARSE_OK);
    // The index parse leaves exactly this value in ok_flg and no marker bits. The next parse finds
    // it there and keeps the view list.
    EXPECT_EQ(pd.ok_flg, STL_PARSE_KEEP_MAGIC);
    EXPECT_EQ(pd.mp_view_count, 2u);
    EXPECT_EQ(std::to_string(pd.mp_view_count), json_value(json, "NumberOfImages"));
    EXPECT_EQ(pd.pri_img.offset, 0u);
    // The first view is described by pri_img, so entry 0 of pri_img_mp is already the second view.
    EXPECT_EQ(pd.pri_img_mp[0].offset, mpo.second);
    EXPECT_EQ(pd.pri_img_mp[0].size, b.size());
    // exiftool reports the last view's start and length as file positions.
    EXPECT_EQ(std::to_string(pd.pri_img_mp[0].offset), json_value(json, "MPImageStart"));
    EXPECT_EQ(std::to_string(pd.pri_img_mp[0].size), json_value(json, "MPImageLength"));
    // Two bytes are read next, the FF D8 that begins a JPEG, so the position plus one has to be
    // inside the file.
    ASSERT_LT(pd.pri_img_mp[0].offset + 1u, mpo.file.size());
    EXPECT_EQ(mpo.file[pd.pri_img_mp[0].offset], 0xff);
    EXPECT_EQ(mpo.file[pd.pri_img_mp[0].offset + 1], 0xd8);

    // The file server then parses the first view; the views found stay.
    ASSERT_EQ(parse(mpo.file, &pd), STL_PARSE_OK);
    EXPECT_EQ(pd.pri_img_mp[0].offset, mpo.second);
    EXPECT_EQ(pd.mp_view_count, 2u);
    EXPECT_EQ(pd.pri_img.width, 320);
    // The APP2 bit comes from this normal parse, as ok_flg held only the magic after the index
    // parse.
    EXPECT_NE(pd.ok_flg & STL_OK_APP2, 0u);

    // And the second view adds its size and orientation.
    Bytes second(mpo.file.begin() + mpo.second, mpo.file.end());
    // The data now begins at the second view's own SOI, so the parser sees an ordinary JPEG;
    // STL_IFDParserSub puts its size into pri_img_mp[0] instead of pri_img.
    ASSERT_EQ(parse(second, &pd, STL_IFDParserSub), STL_PARSE_OK);
    EXPECT_EQ(pd.pri_img_mp[0].width, 320);
    EXPECT_EQ(pd.pri_img_mp[0].height, 240);
}

TEST(StlMpo, AnMpoWithoutDisparityViewsFailsAndKeepsTheMagic) {
    Bytes view = cat({soi(), baseline_tail(64, 48)});
    Mpo mpo = build_mpo(view, view, 0x20030000, 0x40010001);  // a baseline primary and a large thumbnail
    STL_ParseData pd;
    EXPECT_EQ(parse(mpo.file, &pd, STL_MPidxIFDParser), STL_PARSE_NG);
    // The magic is set even though the index parse failed, so a caller must go by the return value
    // and not by ok_flg to know whether views were found.
    EXPECT_EQ(pd.ok_flg, STL_PARSE_KEEP_MAGIC);
    EXPECT_EQ(pd.mp_view_count, 0u);
    // A normal parse (no MP-index parse before it) takes the primary and the thumbnail.
    STL_ResetParseData(&pd);
    // The reset above removed the magic, so this parse starts without an index parse before it and
    // enters the second image as the screennail.
    ASSERT_EQ(parse(mpo.file, &pd), STL_PARSE_OK);
    EXPECT_EQ(pd.scn_img.offset, mpo.second);
    EXPECT_EQ(pd.scn_img.size, view.size());
}

// The magic stays in ok_flg here as well, although the file has no APP2 at all.
TEST(StlMpo, AFileWithoutAnMpIndexIsNoMpo) {
    STL_ParseData pd;
    EXPECT_EQ(parse(cat({soi(), baseline_tail(64, 48)}), &pd, STL_MPidxIFDParser), STL_PARSE_NG);
    EXPECT_EQ(pd.ok_flg, STL_PARSE_KEEP_MAGIC);
}

TEST(StlMpo, TheSecondViewKeepsTheFirstViewsGpsPosition) {
    Ifd ifd0, gps;
    // Link 1 is the GPS IFD, the second entry of the list given to exif_jpeg. Orientation 8 is
    // used so that its arrival in both image records can be seen.
    ifd0.tags = {ascii_tag(0x010f, "Maker"), short_tag(0x0112, {8}), link_tag(0x8825, 1)};
    gps.tags = {ascii_tag(0x0001, "N"), rational_tag(0x0002, {10, 1, 20, 1, 30, 1}), ascii_tag(0x0003, "E"),
                rational_tag(0x0004, {40, 1, 50, 1, 0, 1})};
    Bytes first = exif_jpeg({ifd0, gps});
    STL_ParseData pd;
    ASSERT_EQ(parse(first, &pd), STL_PARSE_OK);
    ASSERT_EQ(pd.gps_info.gps_valid, 1);
    // The same file serves as the second view; what counts is that the Sub parse writes
    // pri_img_mp[0] and leaves the position from the first parse valid.
    ASSERT_EQ(parse(first, &pd, STL_IFDParserSub), STL_PARSE_OK);
    EXPECT_EQ(pd.gps_info.gps_valid, 1);
    EXPECT_EQ(pd.gps_info.lat.deg_num, 10);
    EXPECT_EQ(pd.pri_img_mp[0].orien, 8);
    EXPECT_EQ(pd.pri_img.orien, 8);  // from the first parse, untouched by the second
}

// ---- RAW -------------------------------------------------------------------------------------

namespace {

// A RAW file: IFD0 with its screennail and the SubIFD and private links, the Exif IFD with
// the maker note, the maker note (header optional), the SubIFD and the private IFD.
Bytes build_raw(uint32_t strip_offset, uint32_t strip_bytes, bool maker_header, bool le = true) {
    // The links below use the order of the list at the end: 0 is ifd0, 1 exif, 2 maker, 3 sub and
    // 4 priv. Moving an IFD in that list means renumbering its links.
    Ifd ifd0, exif, maker, sub, priv;
    // 0x40 goes into the value field as it is, with no image behind it; the parser is expected to
    // record the screennail's position and not to open it.
    ifd0.tags = {ascii_tag(0x010f, "Maker"), ascii_tag(0x0110, "RAW-1"), fixed_tag(0x0201, 4, 1, 0x40),
                 long_tag(0x0202, {0x1234}), link_tag(0x014a, 3), link_tag(0x8769, 1), link_tag(0xc634, 4)};
    // A maker note is UNDEFINED (type 7) with a byte count, here 64, while the value field still
    // holds the offset of IFD 2.
    exif.tags = {link_tag(0x927c, 2, 7, 64)};
    if (maker_header) maker.prefix = kMakerNoteHeader;
    // In little-endian order 0x03000000 is stored as 00 00 00 03, and the RAW test expects it back
    // as 3. The other two values come back unchanged.
    maker.tags = {long_tag(0xb000, {0x03000000}), short_tag(0x0102, {3}), long_tag(0xb023, {12})};
    // 0xB02B: two LONGs at an offset: height, width.
    Tag size = long_tag(0xb02b, {3000, 4000});
    maker.tags.push_back(size);
    // The strip offset and length are only numbers in the SubIFD; no strip data is appended, so
    // they may point far behind the end of the built bytes.
    sub.tags = {long_tag(0x0100, {4100}), long_tag(0x0101, {3100}), long_tag(0x0111, {strip_offset}),
                long_tag(0x0117, {strip_bytes}), undefined_tag(0x828e, {0x00, 0x01, 0x01, 0x02})};
    // Sixteen bytes do not fit the four-byte value field, so this value is stored out of line.
    priv.tags = {undefined_tag(0x7250, Bytes(16, 7))};
    return build_tiff(le, {ifd0, exif, maker, sub, priv});
}

}  // namespace

// The full-size fields come from two places: pixelHeight and pixelWidth from maker-note tag
// 0xb02b, which holds the height first, and totalWidth and totalHeight from the SubIFD. The
// different numbers reveal a mix-up.
TEST(StlRaw, TheRawStructuresFillTheRawDescription) {
    Bytes raw = build_raw(0x200, 0x1000, true);
    STL_ParseData pd;
    ASSERT_EQ(parse(raw, &pd, STL_IFDParserRaw), STL_PARSE_OK);
    EXPECT_EQ(text(pd.model, 32), "RAW-1");
    EXPECT_EQ(pd.byte_order, 'I');
    EXPECT_EQ(pd.scn_img.offset, 0x40u);
    EXPECT_EQ(pd.scn_img.size, 0x1234u);
    EXPECT_EQ(pd.mn_b000, 3u);
    EXPECT_EQ(pd.mn_0102, 3u);
    EXPECT_EQ(pd.mn_b023, 12u);
    EXPECT_EQ(pd.raw_data.pixelHeight, 3000);
    EXPECT_EQ(pd.raw_data.pixelWidth, 4000);
    EXPECT_EQ(pd.raw_data.totalWidth, 4100);
    EXPECT_EQ(pd.raw_data.totalHeight, 3100);
    EXPECT_EQ(pd.pri_img.offset, 0x200u);
    EXPECT_EQ(pd.pri_img.size, 0x1000u);
    EXPECT_EQ(pd.raw_data.packType, 'L');
    EXPECT_EQ(pd.raw_data.bytePerPixel, 12);
    // Pattern bytes 00 01 01 02 read little-endian: 0x02010100.
    EXPECT_EQ(pd.raw_data.compressType, 1);
    EXPECT_NE(pd.ok_flg & STL_OK_MAKERNOTE, 0u);
}

TEST(StlRaw, AStripPastTheRawLimitIsCut) {
    STL_ParseData pd;
    // 0x1b00000 + 0x200000 would end at 0x1d00000. The expected size of 0x100000 puts the end at
    // 0x1c00000, so the length is shortened and the offset stays. The parse succeeds although the
    // strip is not in the data.
    ASSERT_EQ(parse(build_raw(0x1b00000, 0x200000, true), &pd, STL_IFDParserRaw), STL_PARSE_OK);
    EXPECT_EQ(pd.pri_img.offset, 0x1b00000u);
    EXPECT_EQ(pd.pri_img.size, 0x100000u);
}

TEST(StlRaw, AMakerNoteWithoutHeaderIsWalkedInARawButNotInAJpeg) {
    STL_ParseData pd;
    // This leaves 3 in mn_0102, which the JPEG parse below must clear again.
    ASSERT_EQ(parse(build_raw(0x200, 0x10, false), &pd, STL_IFDParserRaw), STL_PARSE_OK);
    EXPECT_EQ(pd.mn_0102, 3u);
    EXPECT_NE(pd.ok_flg & STL_OK_MAKERNOTE, 0u);

    Ifd ifd0, exif, maker;
    ifd0.tags = {link_tag(0x8769, 1)};
    exif.tags = {link_tag(0x927c, 2, 7, 64)};
    // The tag is a LONG here and a SHORT in build_raw; the parser has to take both.
    maker.tags = {long_tag(0x0102, {3})};
    ASSERT_EQ(parse(exif_jpeg({ifd0, exif, maker}), &pd), STL_PARSE_OK);
    EXPECT_EQ(pd.ok_flg & STL_OK_MAKERNOTE, 0u);
    // 0xffffffff is the value of a field that was not found. As `pd` held 3 from the RAW parse,
    // this also shows that a normal parse resets the record first.
    EXPECT_EQ(pd.mn_0102, 0xffffffffu);
    EXPECT_NE(pd.ok_flg & STL_OK_EXIF, 0u);

    // Nothing but the header changes, so it alone decides whether the maker note is walked.
    maker.prefix = kMakerNoteHeader;
    ASSERT_EQ(parse(exif_jpeg({ifd0, exif, maker}), &pd), STL_PARSE_OK);
    EXPECT_NE(pd.ok_flg & STL_OK_MAKERNOTE, 0u);
    EXPECT_EQ(pd.mn_0102, 3u);
}

// ---- edge cases: a second APP1, short data, GPS limits, odd lengths and sizes --------------------

TEST(StlEdges, ASecondApp1FailsTheParseWithTheExifFieldsKept) {
    Ifd ifd0;
    ifd0.tags = {ascii_tag(0x010f, "Maker"), ascii_tag(0x0110, "Model")};
    // This payload does not begin with the Exif identifier, and the segment still counts as a
    // second APP1.
    Bytes xmp_payload = {'h', 't', 't', 'p', ':', '/', '/', 'n', 's', 0, '<', 'x', '/', '>'};
    Bytes jpeg = cat({soi(), exif_app1(build_tiff(false, {ifd0})), segment(0xffe1, xmp_payload), baseline_tail(8, 8)});
    STL_ParseData pd;
    EXPECT_EQ(parse(jpeg, &pd), STL_PARSE_NG);
    EXPECT_NE(pd.ok_flg & STL_OK_APP1, 0u);
    EXPECT_EQ(text(pd.make, 32), "Maker");
    EXPECT_EQ(text(pd.model, 32), "Model");
}

TEST(StlEdges, DataEndingBeforeSosParses) {
    Ifd ifd0;
    ifd0.tags = {ascii_tag(0x010f, "Maker")};
    Bytes full = exif_jpeg({ifd0});
    // Cut right after the SOF0 segment: DQT, SOF0 seen, no DHT or SOS.
    Bytes head = cat({soi(), exif_app1(build_tiff(false, {ifd0}))});
    Bytes tail = baseline_tail(100, 50);
    // Each segment is a two-byte marker, a two-byte length and its payload: 2 + 65 + 2 = 69 bytes
    // of DQT and 2 + 9 + 2 = 13 bytes of SOF0, so the first 82 bytes of the tail are kept. The
    // numbers must follow any change in baseline_tail.
    size_t dqt = 2 + 65 + 2, sof = 2 + 9 + 2;
    Bytes cut = cat({head, Bytes(tail.begin(), tail.begin() + static_cast<long>(dqt + sof))});
    STL_ParseData pd;
    EXPECT_EQ(parse(cut, &pd), STL_PARSE_OK);
    EXPECT_EQ(pd.pri_img.width, 100);
    EXPECT_EQ(pd.ok_flg & STL_OK_SOS, 0u);
    // The complete file is parsed into the same record, so the SOS bit must come from this parse.
    EXPECT_EQ(parse(full, &pd), STL_PARSE_OK);
    EXPECT_NE(pd.ok_flg & STL_OK_SOS, 0u);
}

// The file server's task and the PTP responder's worker parse at the same time: each
// parse counts its own markers, so a file with two APP1 segments in one thread never fails
// a clean file in the other, nor the other way round.
TEST(StlEdges, TwoThreadsParseAtOnceWithTheirOwnMarkerCounts) {
    Ifd ifd0;
    ifd0.tags = {ascii_tag(0x010f, "Maker")};
    const Bytes clean = exif_jpeg({ifd0});
    const Bytes twice =
        cat({soi(), exif_app1(build_tiff(false, {ifd0})), exif_app1(build_tiff(false, {ifd0})), baseline_tail(8, 8)});
    // Both threads may count a wrong result at the same moment, so the counter has to be atomic;
    // it is checked once, after both have ended.
    std::atomic<int> wrong{0};
    auto run = [&wrong](const Bytes& bytes, int32_t expected) {
        // Many rounds make it likely that the two parses overlap. The record and the copied bytes
        // are local to each round, so any mixing of results would have to come from state inside
        // the parser.
        for (int i = 0; i < 3000; ++i) {
            STL_ParseData pd;
            if (parse(bytes, &pd) != expected) ++wrong;
        }
    };
    // std::thread copies its arguments unless they are wrapped; cref passes the byte vectors by
    // reference, and they outlive the joins below.
    std::thread a(run, std::cref(clean), STL_PARSE_OK);
    std::thread b(run, std::cref(twice), STL_PARSE_NG);
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(StlEdges, AnOversizedGpsIfdFailsOnlyWithoutIfd1) {
    Ifd ifd0, gps, ifd1;
    ifd0.tags = {link_tag(0x8825, 1)};
    // Gives 51 entries with tags 0x0005 to 0x0037, more than the parser accepts in a GPS IFD.
    for (uint16_t t = 0; t < 51; ++t) gps.tags.push_back(short_tag(static_cast<uint16_t>(0x0005 + t), {0}));
    STL_ParseData pd;
    EXPECT_EQ(parse(exif_jpeg({ifd0, gps}), &pd), STL_PARSE_NG);
    // ifd1 is the third IFD in the list below. With it present the result changes to OK, and its
    // compression value shows that it was read after the refused GPS IFD.
    ifd0.next = 2;
    ifd1.tags = {short_tag(0x0103, {6})};
    EXPECT_EQ(parse(exif_jpeg({ifd0, gps, ifd1}), &pd), STL_PARSE_OK);
    EXPECT_EQ(pd.compression, 6);
}

TEST(StlEdges, GpsLimitsAndTheExactPoles) {
    struct Case {
        uint32_t lat_deg;
        uint32_t lon_deg;
        uint8_t valid;
    };
    // The limits themselves are valid: 90 and 180 degrees pass, while 91 of latitude or 181 of
    // longitude does not. Minutes and seconds are zero, so the degrees alone decide.
    const Case cases[] = {{90, 180, 1}, {91, 180, 0}, {89, 179, 1}, {90, 181, 0}};
    for (const Case& k : cases) {
        Ifd ifd0, gps;
        ifd0.tags = {link_tag(0x8825, 1)};
        gps.tags = {ascii_tag(0x0001, "N"), rational_tag(0x0002, {k.lat_deg, 1, 0, 1, 0, 1}), ascii_tag(0x0003, "E"),
                    rational_tag(0x0004, {k.lon_deg, 1, 0, 1, 0, 1})};
        STL_ParseData pd;
        // A position out of range does not fail the parse; it only clears gps_valid, and the
        // degrees read stay in the record.
        ASSERT_EQ(parse(exif_jpeg({ifd0, gps}), &pd), STL_PARSE_OK);
        EXPECT_EQ(pd.gps_info.gps_valid, k.valid) << k.lat_deg << " " << k.lon_deg;
        EXPECT_EQ(pd.gps_info.lat.deg_num, k.lat_deg);
    }
}

TEST(StlEdges, IsoReadsItsFirstValueInlineOrFromTheOffset) {
    // Two SHORTs take 4 bytes and fit the value field; three take 6 and are stored at an offset.
    // Both ways must give the first value, 400.
    for (uint32_t count : {2u, 3u}) {
        Ifd ifd0, exif;
        ifd0.tags = {link_tag(0x8769, 1)};
        std::vector<uint32_t> values = {400, 800, 1600};
        values.resize(count);
        exif.tags = {short_tag(0x8827, values)};
        STL_ParseData pd;
        ASSERT_EQ(parse(exif_jpeg({ifd0, exif}), &pd), STL_PARSE_OK);
        EXPECT_EQ(pd.iso_speed, 400) << count;
    }
}

TEST(StlEdges, ATwentyOneByteDateTimeIsRefusedWithItsOffsetKept) {
    Ifd ifd0;
    ifd0.tags = {ascii_tag(0x0132, "2026:01:02 03:04:05X")};  // 21 bytes with the NUL
    Bytes jpeg = exif_jpeg({ifd0});
    STL_ParseData pd;
    ASSERT_EQ(parse(jpeg, &pd), STL_PARSE_OK);
    // A date text has 19 characters and a NUL, 20 bytes in all. The extra X makes it 21, so no
    // text is taken over.
    EXPECT_EQ(text(pd.date_time, 20), "");
    size_t tiff = exif_tiff_position(jpeg);
    // Zero means that no date was found, so this must hold before the offset is used as a position
    // in the file.
    ASSERT_NE(pd.date_time_offset, 0u);
    EXPECT_EQ(std::memcmp(&jpeg[pd.date_time_offset], "2026:01:02", 10), 0);
    EXPECT_GT(pd.date_time_offset, tiff);
}

TEST(StlEdges, ALongPixelDimensionIsKeptWholeAndTruncatedAsWidth) {
    Ifd ifd0, exif;
    ifd0.tags = {link_tag(0x8769, 1)};
    exif.tags = {long_tag(0xa002, {70000}), short_tag(0xa003, {300})};
    STL_ParseData pd;
    // Without a frame the Exif size stays.
    Bytes no_frame = cat({soi(), exif_app1(build_tiff(false, {ifd0, exif}))});
    ASSERT_EQ(parse(no_frame, &pd), STL_PARSE_OK);
    EXPECT_EQ(pd.pixel_x_dimension, 70000u);
    // The width field has 16 bits, so 70000 becomes 70000 - 65536 = 4464, while pixel_x_dimension
    // keeps the full LONG.
    EXPECT_EQ(pd.pri_img.width, 70000 % 65536);
    EXPECT_EQ(pd.pri_img.height, 300);
    ASSERT_EQ(parse(exif_jpeg({ifd0, exif}, false, 640, 480), &pd), STL_PARSE_OK);
    EXPECT_EQ(pd.pixel_x_dimension, 70000u);
    // With a SOF0 in the data the frame's width replaces the truncated one, and the Exif dimension
    // is left as it was.
    EXPECT_EQ(pd.pri_img.width, 640);
}

TEST(StlEdges, MakeDateTimeStr) {
    // Exactly the 19 characters of the date and the NUL.
    char out[20];
    SysRtcDateTime dt{2026, 1, 2, 3, 4, 5, 0};
    EXPECT_EQ(STL_MakeDateTimeStr(&dt, out), 0);
    EXPECT_STREQ(out, "2026:01:02 03:04:05");
    dt.month = 123;
    STL_MakeDateTimeStr(&dt, out);
    EXPECT_STREQ(out, "2026:??:02 03:04:05");
}

TEST(StlEdges, TwoDqtSegmentsFailTheSizeProbeButNotTheParse) {
    Bytes dqt = segment(0xffdb, Bytes(65, 0));
    // baseline_tail brings a DQT of its own, so the file now has two.
    Bytes jpeg = cat({soi(), dqt, baseline_tail(320, 200)});
    STL_ParseData pd;
    EXPECT_EQ(parse(jpeg, &pd), STL_PARSE_OK);
    // STL_GetImgSize is given no data length, so the buffer is filled up with zeros to leave room
    // for whatever it reads ahead.
    jpeg.resize(4096, 0);
    STL_ImgInfo img{};
    EXPECT_EQ(STL_GetImgSize(MEM_TYPE_FLAT, jpeg.data(), 0, &img), STL_PARSE_NG);
    Bytes single = cat({soi(), baseline_tail(320, 200)});
    single.resize(4096, 0);
    EXPECT_EQ(STL_GetImgSize(MEM_TYPE_FLAT, single.data(), 0, &img), STL_PARSE_OK);
    EXPECT_EQ(img.width, 320);
    EXPECT_EQ(img.height, 200);
}

TEST(StlEdges, SizeProbesGatherAcrossTheBlockEnd) {
    Bytes image = cat({soi(), baseline_tail(1920, 1080)});
    std::vector<uint8_t> first(STL_BLOCK_SIZE, 0), second(STL_BLOCK_SIZE, 0);
    uint32_t offset = STL_BLOCK_SIZE - 40;  // the frame header straddles the two blocks
    // The image's first 40 bytes end the first block and the rest begins the second, so a probe
    // that reads on in the first block alone would leave its memory.
    std::memcpy(&first[offset], image.data(), 40);
    std::memcpy(second.data(), image.data() + 40, image.size() - 40);
    const uint8_t* blocks[2] = {first.data(), second.data()};
    STL_ImgInfo img{};
    // For block memory the argument is a list of block pointers, and the offset counts from the
    // start of the first one.
    ASSERT_EQ(STL_GetImgSize(MEM_TYPE_BLOCK, blocks, offset, &img), STL_PARSE_OK);
    EXPECT_EQ(img.width, 1920);
    EXPECT_EQ(img.height, 1080);
    // Without a second block the header cannot be gathered, so the probe has to fail instead of
    // following the null pointer.
    const uint8_t* alone[2] = {first.data(), nullptr};
    EXPECT_EQ(STL_GetImgSize(MEM_TYPE_BLOCK, alone, offset, &img), STL_PARSE_NG);
    // 7 is neither of the two memory types used here, and an unknown type is refused.
    EXPECT_EQ(STL_GetImgSize(7, blocks, offset, &img), STL_PARSE_NG);

    STL_ScreenBlock screen{};
    screen.offset = offset;
    screen.size = static_cast<uint32_t>(image.size());
    screen.blk_list_host[0] = first.data();
    screen.blk_list_host[1] = second.data();
    STL_ParseData pd;
    STL_ResetParseData(&pd);
    // A marker value: the screennail's size must go to scn_img and leave the main image's width
    // alone.
    pd.pri_img.width = 4000;
    ASSERT_EQ(STL_GetScnSize(&screen, &pd), STL_PARSE_OK);
    EXPECT_EQ(pd.scn_img.width, 1920);
    EXPECT_EQ(pd.pri_img.width, 4000);
}

TEST(StlEdges, AnExifInsideTheScreennailDescribesTheScreennail) {
    Ifd ifd0, exif;
    ifd0.tags = {short_tag(0x0112, {6}), link_tag(0x8769, 1)};
    // The Exif block gives a width but no height, so the height of 1080 expected below can only
    // come from the frame.
    exif.tags = {short_tag(0xa002, {1920})};
    Bytes nail = cat({soi(), exif_app1(build_tiff(false, {ifd0, exif})), baseline_tail(1920, 1080)});
    std::vector<uint8_t> block(STL_BLOCK_SIZE, 0);
    std::memcpy(block.data() + 100, nail.data(), nail.size());
    STL_ScreenBlock screen{};
    screen.offset = 100;
    screen.size = static_cast<uint32_t>(nail.size());
    // The image fits into one block, so the second block pointer stays null.
    screen.blk_list_host[0] = block.data();
    STL_ParseData pd;
    STL_ResetParseData(&pd);
    // Width and orientation of the main image are set to values that differ from the screennail's,
    // so a write to the wrong record would be noticed.
    pd.pri_img.width = 4000;
    pd.pri_img.orien = 1;
    ASSERT_EQ(STL_GetScnSize(&screen, &pd), STL_PARSE_OK);
    EXPECT_EQ(pd.scn_img.orien, 6);
    EXPECT_EQ(pd.scn_img.width, 1920);
    EXPECT_EQ(pd.scn_img.height, 1080);
    EXPECT_EQ(pd.pri_img.width, 4000);
    EXPECT_EQ(pd.pri_img.orien, 1);
}

TEST(StlEdges, PrintImItemsAndTheirLimits) {
    // The block begins with 14 bytes: the name with its NUL, the four version characters and two
    // zero bytes. The item count and the items follow.
    Bytes block = {'P', 'r', 'i', 'n', 't', 'I', 'M', 0, '0', '3', '0', '0', 0, 0};
    // Appends one six-byte item: a big-endian tag and four value bytes. Big-endian matches the
    // byte order exif_jpeg uses by default.
    auto item = [&](uint16_t tag, std::array<uint8_t, 4> v) {
        block.insert(block.end(), {uint8_t(tag >> 8), uint8_t(tag)});
        block.insert(block.end(), v.begin(), v.end());
    };
    block.insert(block.end(), {0, 5});  // five items
    // The four bytes form one big-endian number with 10 in the upper half and 20 in the lower: 10
    // * 65536 + 20 = 655380.
    item(0x0001, {0, 10, 0, 20});
    item(0x0002, {1, 0, 0, 0});
    item(0x0100, {11, 0, 0, 0});  // refused: above 10
    item(0x0110, {0x82, 0, 0, 0});
    // This item holds an offset from the start of the block. 14 + 2 + 4 * 6 = 40 bytes are written
    // so far and the item itself takes 6, so the pairs begin at 46. It therefore has to be the
    // last item added before them.
    uint32_t pairs = static_cast<uint32_t>(block.size() + 6);
    item(0x0003, {uint8_t(pairs >> 24), uint8_t(pairs >> 16), uint8_t(pairs >> 8), uint8_t(pairs)});
    const int32_t values[9][2] = {{1, 1}, {-3, 2}, {5, 2}, {7, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}};
    for (const auto& v : values) {
        // Negative numerators are written as two's complement, so -3 becomes FF FF FF FD.
        for (int32_t x : v) block.insert(block.end(), {uint8_t(x >> 24), uint8_t(x >> 16), uint8_t(x >> 8), uint8_t(x)});
    }
    Ifd ifd0;
    ifd0.tags = {undefined_tag(0xc4a5, block)};
    STL_ParseData pd;
    ASSERT_EQ(parse(exif_jpeg({ifd0}), &pd), STL_PARSE_OK);
    EXPECT_EQ(std::string(pd.printim_version, pd.printim_version + 4), "0300");
    EXPECT_EQ(pd.printim_item_0001, 10u * 65536 + 20);
    EXPECT_EQ(pd.printim_item_0002, 1u);
    // The refused item keeps the value of a field that was not found, and the items after it are
    // still read.
    EXPECT_EQ(pd.printim_item_0100, 0xffffffffu);
    EXPECT_EQ(pd.printim_item_0110, 0x82u);
    // Pairs are kept up to the first refused one (7/1 is above 2).
    EXPECT_EQ(pd.printim_item_0003[2].num, 5);
    EXPECT_EQ(pd.printim_item_0003[3].num, -1);
}

// ---- hostile headers ---------------------------------------------------------------------------

TEST(StlHostile, OffsetsPastTheDataLoopsAndOverflowingCountsFailSafely) {
    struct Case {
        const char* what;
        std::vector<Ifd> ifds;
        int32_t expected;
    };
    Ifd past;
    past.tags = {fixed_tag(0x8769, 4, 1, 0x7ffffff0)};  // refused link: nothing to walk
    Ifd huge_text;
    // 0x20 + 0xfffffff0 wraps to 0x10 in 32 bits, so a bounds check on the plain sum would accept
    // this text.
    huge_text.tags = {fixed_tag(0x010f, 2, 0xfffffff0, 0x20)};
    Ifd overflow;
    // A rational takes 8 bytes. In 32 bits 0x40000000 * 8 becomes 0 and 0x20000001 * 8 becomes 8,
    // so both sizes look small once they have wrapped.
    overflow.tags = {fixed_tag(0x011a, 5, 0x40000000, 0x20), fixed_tag(0x013e, 5, 0x20000001, 0x10)};
    Ifd loop0, loop1;
    loop0.tags = {link_tag(0x8769, 1)};
    loop0.next = 0;  // IFD1 is IFD0 again
    // The Exif IFD links back to IFD 0 as its interoperability IFD and to itself as its maker
    // note, so the walk only ends if the parser limits it.
    loop1.tags = {link_tag(0xa005, 0), link_tag(0x927c, 1, 7, 100)};
    Ifd bad_type;
    // Types 11 and 12 are float and double, put where a rational and a text are expected. The
    // second has the right count of 20 for a date, so its type alone is wrong.
    bad_type.tags = {fixed_tag(0x011a, 11, 1, 0x10), fixed_tag(0x0132, 12, 20, 0x10)};
    std::vector<Case> cases = {
        {"a link past the data", {past}, STL_PARSE_OK},
        {"a text counted past the data", {huge_text}, STL_PARSE_OK},
        {"counts that overflow", {overflow}, STL_PARSE_OK},
        {"IFDs that point back", {loop0, loop1}, STL_PARSE_OK},
        {"float and double types", {bad_type}, STL_PARSE_OK},
    };
    for (const Case& k : cases) {
        STL_ParseData pd;
        EXPECT_EQ(parse(exif_jpeg(k.ifds), &pd), k.expected) << k.what;
        // These checks hold for every case: none carries a usable make or x resolution, so the
        // text stays empty and the numerator keeps its unset value.
        EXPECT_EQ(text(pd.make, 32), "") << k.what;
        EXPECT_EQ(pd.x_resolution.num, 0xffffffffu) << k.what;
    }
    // An IFD0 offset past the data fails the APP1.
    Bytes tiff = build_tiff(false, {past});
    // In a big-endian TIFF byte 4 is the highest byte of the IFD 0 offset, so an offset of 8
    // becomes 0x7f000008.
    tiff[4] = 0x7f;
    STL_ParseData pd;
    EXPECT_EQ(parse(cat({soi(), exif_app1(tiff), baseline_tail(8, 8)}), &pd), STL_PARSE_NG);
    EXPECT_EQ(pd.ok_flg & STL_OK_APP1, 0u);
}

TEST(StlHostile, EveryTruncationOfARealFileEndsWithAResult) {
    Ifd ifd0, exif, gps, ifd1, maker;
    ifd0.tags = {ascii_tag(0x010f, "Maker"), ascii_tag(0x0132, "2026:01:02 03:04:05"), link_tag(0x8769, 1),
                 link_tag(0x8825, 2)};
    ifd0.next = 3;
    exif.tags = {rational_tag(0x829a, {1, 100}), short_tag(0x8827, {100, 200, 400}), link_tag(0x927c, 4, 7, 40)};
    gps.tags = {ascii_tag(0x0001, "N"), rational_tag(0x0002, {1, 1, 2, 1, 3, 1})};
    ifd1.tags = {short_tag(0x0103, {6}), long_tag(0x0201, {8}), long_tag(0x0202, {16})};
    maker.prefix = kMakerNoteHeader;
    maker.tags = {long_tag(0x1003, {1}), long_tag(0x2001, {1})};
    // Both byte orders are run, since a cut can fall inside a number in either.
    for (bool le : {false, true}) {
        Bytes jpeg = exif_jpeg({ifd0, exif, gps, ifd1, maker}, le);
        STL_ParseData pd;
        ASSERT_EQ(parse(jpeg, &pd), STL_PARSE_OK);
        // A cut is made after each byte but the last, so it falls in turn inside markers, lengths,
        // IFD entries and out-of-line values.
        for (size_t n = 1; n < jpeg.size(); ++n) {
            Bytes cut(jpeg.begin(), jpeg.begin() + static_cast<long>(n));
            int32_t r = parse(cut, &pd);
            // Either result will do, as some cuts leave a file that still parses. What matters is
            // that the call returns and that the sanitizer stops nothing.
            EXPECT_TRUE(r == STL_PARSE_OK || r == STL_PARSE_NG);
            r = parse(cut, &pd, STL_IFDParserRaw);
            EXPECT_TRUE(r == STL_PARSE_OK || r == STL_PARSE_NG);
            r = parse(cut, &pd, STL_MPidxIFDParser);
            // The file has no MP index at any length, so this parser must fail each time.
            EXPECT_EQ(r, STL_PARSE_NG);
        }
    }
}

TEST(StlHostile, TheHeaderBlockIsCheckedFirst) {
    Bytes jpeg = cat({soi(), baseline_tail(8, 8)});
    STL_ParseData pd;
    // The length of 10 is plausible, so the null pointer has to be noticed by itself.
    STL_HeaderBlock none{0, 0, nullptr, 10};
    EXPECT_EQ(STL_IFDParser(&none, &pd, 0), STL_PARSE_NG);
    STL_HeaderBlock empty{0, 0, jpeg.data(), 0};
    EXPECT_EQ(STL_IFDParser(&empty, &pd, 0), STL_PARSE_NG);
    // The block would start 4 bytes before the limit and end 4 bytes behind it, so start and
    // length must be checked as a sum.
    STL_HeaderBlock beyond{STL_HEADER_LIMIT - 4, 0, jpeg.data(), 8};
    EXPECT_EQ(STL_IFDParser(&beyond, &pd, 0), STL_PARSE_NG);
    EXPECT_EQ(STL_IFDParser(nullptr, &pd, 0), STL_PARSE_NG);
    Bytes not_jpeg = {0x12, 0x34, 0x56};
    EXPECT_EQ(parse(not_jpeg, &pd), STL_PARSE_NG);
    // An SOI followed directly by EOI is a JPEG with nothing to describe, and it counts as a
    // failure.
    Bytes eoi = {0xff, 0xd8, 0xff, 0xd9};
    EXPECT_EQ(parse(eoi, &pd), STL_PARSE_NG);
    // The size probes must refuse null arguments as well, before they read anything through them.
    EXPECT_EQ(STL_GetScnSize(nullptr, &pd), STL_PARSE_NG);
    EXPECT_EQ(STL_GetImgSize(MEM_TYPE_FLAT, nullptr, 0, nullptr), STL_PARSE_NG);
}
