// The additional recording information's ARI_DATA pack: the recording time, camera values,
// extended record, GPS block and manufacturer items as built and parsed; and the table's
// smaller operations (the latest entry, index steps, the stop mark, the recording time).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ifo/framework/ifo_framework.h"
#include "mpr/recorder/ari.h"
#include "mpr/utils/mpr_upcalls.h"

namespace {

using Pack = std::vector<UInt8>;

// Checks that camera and recording data put into an ARI_DATA pack land at their exact bytes and
// are read back as stored, or as all ones when refused. A test typically fills the table entry at
// the read index, builds a pack with Made, and reads it with GetAriDataInfo or, into the table,
// with SetCamData. Made moves the read index on and SetCamData the write index, so the order of
// calls decides which entry is meant. The fixture replaces the product name upcall with a fixed
// one and puts the old set back afterwards.
class AriPack : public testing::Test {
protected:
    void SetUp() override {
        // Looked for first, because a list added by an earlier test in the same process is still
        // there.
        if (!InsList::HasInstanceList(ari::kListKind)) InsList::AddInstanceList(ari::kListKind);
        // The product name the media core's start hands down.
        m_upcalls = MprUtil_Upcalls();
        // A copy is changed, so m_upcalls keeps the set that TearDown puts back, and the other
        // upcalls stay as they were.
        MprUpcalls upcalls = m_upcalls;
        upcalls.product_name = [] {
            // Thirteen bytes for ten characters leave zeros behind the name, and the tests compare
            // twelve bytes of it. Static, because the caller gets its address.
            static const char name[13] = "DSC-CAM-12";
            return name;
        };
        MprUtil_SetUpcalls(upcalls);
    }
    void TearDown() override { MprUtil_SetUpcalls(m_upcalls); }
    MprUpcalls m_upcalls{};
    static AriExtCamData Ext() {
        // Starts from zeros, so an item not set below, such as item2, goes in as 0.
        AriExtCamData x{};
        x.item1 = 1;
        x.item4 = 2;
        x.item6 = 3;
        x.item7 = 1;
        x.item14 = 0x1234;
        x.item16 = 0xA1B2C3D4;
        x.item23 = 128;
        x.item27 = 5;
        x.item29 = 1;
        x.item30 = 0x1234;
        x.item32 = 32;
        x.item34 = 1;
        x.item35 = 0x12345678;
        x.item36 = 1;
        return x;
    }
    // The entry at the read index with a recording time.
    static void Time(ari& a, Int16 zone, UInt16 year, UInt8 month, UInt8 day, UInt8 hour, UInt8 minute, UInt8 second) {
        // Made moves the read index on, so the time has to be set again before each pack: this
        // fills the entry the next MakeAriData takes.
        ari::Entry& e = *a.GetEntry(a.GetReadIndex());
        e.timeZone = zone;
        e.year = year;
        e.month = month;
        e.day = day;
        e.hour = hour;
        e.minute = minute;
        e.second = second;
    }
    static Pack Made(ari& a, UInt8 st = 0, AriExtCamData x = Ext()) {
        // The buffer starts as zeros, so any 0xFF a test finds was written by MakeAriData. The 9
        // is the application id expected at byte 29.
        Pack p(ari::kPackBytes, 0);
        a.MakeAriData(9, st, x, p.data());
        return p;
    }
};

// Copies n bytes from offset at. The range is not checked: at + n must not pass the end of the
// pack.
Pack Bytes(const Pack& p, size_t at, size_t n) { return Pack(p.begin() + at, p.begin() + at + n); }

// The recording time: 12 bits of time zone behind the marker nibble, 40 bits of date and
// time; a parsed time is sound only within the calendar and twelve hours of offset.
TEST_F(AriPack, TheRecordingTimeIsPackedInItsFortyBitsAndCheckedWhenRead) {
    ari a(2);
    a.Init(10, 0);
    a.Start();
    Time(a, 540, 2009, 12, 31, 23, 59, 58);
    const Pack p = Made(a);
    // Zone 540 is 0x21C behind marker 1. Then come 14 bits of year, 4 of month, 5 of day, 5 of
    // hour and 6 each of minute and second: 2009 and the first half of month 12 give 00011111
    // 01100111, which is 0x1F 0x67.
    EXPECT_EQ(Bytes(p, 160, 7), (Pack{0x12, 0x1C, 0x1F, 0x67, 0x3F, 0x7E, 0xFA}));
    EXPECT_EQ(p[167], 0xFF);
    EXPECT_EQ(Bytes(p, 0, 8), Pack(ari::ARI_DAT_ID, ari::ARI_DAT_ID + 8));
    EXPECT_EQ(p[8], 1);
    EXPECT_EQ(p[9], 3);
    EXPECT_EQ(Bytes(p, 10, 2), (Pack{0xFF, 0xFF}));
    EXPECT_EQ(Bytes(p, 12, 5), (Pack{'Q', 'I', 'R', 'U', 0}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&p[17]), 12), std::string(a.GetProductName(), 12));
    EXPECT_EQ(p[29], 9);

    Time(a, -60, 2010, 1, 2, 3, 4, 5);
    Pack q = Made(a);
    // A negative zone is held in twelve-bit two's complement: 4096 - 60 = 4036 = 0xFC4, with the
    // marker 0x1FC4.
    EXPECT_EQ(Bytes(q, 160, 2), (Pack{0x1F, 0xC4}));
    UInt8 ok = 0;
    AriDataInfo info{};
    AriExtCamData x{};
    a.GetAriDataInfo(q.data(), &ok, &info, &x);
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(info.recTime.timeZone, -60);
    EXPECT_EQ(info.recTime.year, 2010);
    EXPECT_EQ(info.recTime.second, 5);
    EXPECT_EQ(info.recTimeValid, 1);

    q[160] = 0x02;  // no marker: no offset
    a.GetAriDataInfo(q.data(), &ok, &info, &x);
    EXPECT_EQ(info.recTime.timeZone, 0);
    struct Bad {
        Int16 zone;
        UInt8 month, day, minute;
    };
    // Each row has one field out of range. Zone 721 is a minute beyond 12 x 60 = 720, and minute
    // 60 is one past the last.
    for (const Bad& b : {Bad{0, 0, 1, 0}, Bad{0, 13, 1, 0}, Bad{0, 1, 0, 0}, Bad{0, 1, 1, 60}, Bad{721, 1, 1, 0}}) {
        Time(a, b.zone, 2010, b.month, b.day, 0, b.minute, 0);
        const Pack r = Made(a);
        a.GetAriDataInfo(r.data(), &ok, &info, &x);
        // An unsound time does not refuse the pack; it only clears recTimeValid.
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(info.recTimeValid, 0) << b.zone << " " << int(b.month) << " " << int(b.day) << " " << int(b.minute);
        EXPECT_EQ(info.recTime.month, b.month) << "stored in any case";
    }
}

// The conversion inputs: hundredths within their limits, the exposure bias truncated, the
// subject distance in millimetres; a pack without GPS block or debug data, indexes unmoved.
TEST_F(AriPack, TheConversionInputsBecomeThePacksCameraValues) {
    ari a(2);
    a.Init(10, 0);
    a.Start();
    // 28/10 is 2.80, stored as 280 = 0x0118. The last argument of these calls is the valid flag.
    a.SetConvFNumber(28, 10, 1);
    // -2/3 is -66.67 hundredths. Cutting toward zero gives -66 = 0xFFBE, where rounding would give
    // -67.
    a.SetConvExposureBias(-2, 3, 1);
    a.SetConvSubjectDistance(5, 2000000, 1);
    a.SetConvExposureProgram(3, 1);
    // Flag 0 keeps the white balance out, so the light source 12 of the next call decides byte
    // 184, which reads 19.
    a.SetConvWhiteBalance(1, 0);
    a.SetConvLightSource(12, 1);
    a.SetConvFlash(24, 1);
    a.SetConvRecTime(540, 2009, 12, 31, 23, 59, 58, 1);
    Pack p(ari::kPackBytes, 0);
    a.ConvAriData(4, 0x37, Ext(), p.data());
    EXPECT_EQ(Bytes(p, 168, 2), (Pack{0x01, 0x18}));
    EXPECT_EQ(Bytes(p, 176, 2), (Pack{0xFF, 0xBE})) << "-66";
    EXPECT_EQ(Bytes(p, 188, 8), (Pack{0, 0, 0, 1, 0x00, 0x1E, 0x84, 0x80})) << "1/2,000,000";
    EXPECT_EQ(p[174], 5);
    EXPECT_EQ(p[175], 128);
    EXPECT_EQ(p[182], 24);
    EXPECT_EQ(p[184], 19) << "the light source, the white balance not being valid";
    EXPECT_EQ(p[186], 255);
    EXPECT_EQ(p[198], 0);
    EXPECT_EQ(Bytes(p, 160, 7), (Pack{0x12, 0x1C, 0x1F, 0x67, 0x3F, 0x7E, 0xFA}));
    EXPECT_EQ(p[130], 0x37) << "the ST item";
    EXPECT_EQ(p[251], 0xFF) << "no GPS block";
    // 544 + 480 = 1024, so this covers the pack to its last byte.
    EXPECT_EQ(Pack(p.begin() + 544, p.end()), Pack(480, 0xFF)) << "no debug data";
    // ConvAriData takes its values from the conversion inputs, not from the entry at the read
    // index, and so does not move it.
    EXPECT_EQ(a.GetReadIndex(), 0u);
    std::string product(reinterpret_cast<const char*>(&p[17]), 12);
    EXPECT_EQ(product, std::string("DSC-CAM-12\0\0", 12)) << "the media core's product name, zeros after it";

    // A zero denominator gives no value even with the flag set: the field must read 0xFFFF.
    a.SetConvFNumber(7, 0, 1);
    // Here the denominator 10 becomes 10,000 and the numerator stays 5, whereas the 2,000,000
    // above was kept and the numerator came out as 1.
    a.SetConvSubjectDistance(5, 10, 1);
    a.SetConvRecTime(0, 0, 0, 0, 0, 0, 0, 0);
    a.ConvAriData(4, 0, Ext(), p.data());
    EXPECT_EQ(Bytes(p, 168, 2), (Pack{0xFF, 0xFF}));
    EXPECT_EQ(Bytes(p, 188, 8), (Pack{0, 0, 0, 5, 0, 0, 0x27, 0x10})) << "5/10,000";
    // With the flag at 0 the two zone bytes, marker included, are 0xFF and the five date bytes are
    // zero.
    EXPECT_EQ(Bytes(p, 160, 7), (Pack{0xFF, 0xFF, 0, 0, 0, 0, 0}));
}

// A pack is parsed back as it was built; the extended record survives both ways, a refused
// item reads as all ones.
TEST_F(AriPack, APackIsParsedBackIntoTheTableAndItsRecords) {
    ari a(2);
    a.Init(2, 0);
    a.Start();
    // The read index stands at 0 after Start, so Time further down fills this same entry.
    ari::Entry& e = *a.GetEntry(0);
    e.fNumber = 280;
    e.exposureTimeNum = 1;
    e.exposureTimeDen = 60;
    e.exposureProgram = 2;
    e.gain = 12;
    e.exposureBias = -33;
    e.maxAperture = 10000;  // outside what a reader accepts
    e.focalLength = 510;
    e.flash = 3;            // not a flash code
    e.customRendered = 1;
    e.whiteBalance = 17;
    e.sceneCapture = 2;
    e.focusMode = 1;
    e.imageStabilizer = 0;
    e.subjectDistanceNum = 5;
    e.subjectDistanceDen = 10000;
    e.digitalZoomRatio = 150;
    e.gopAttribute = 2;
    const UInt8 lk[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::memcpy(e.mnfiData, lk, 16);
    ari::GetDefaultGpsInfo(&e.gps);
    e.gpsRecorded = 1;
    e.gpsPeriodic = 1;
    Time(a, 540, 2009, 12, 31, 23, 59, 58);
    AriExtCamData x = Ext();
    x.item4 = 5;  // refused
    const Pack p = Made(a, 0x41, x);
    // Item 4 sits in bits 3 to 5 of byte 200. The refused 5 is stored as three ones and parsed
    // back below as 255.
    EXPECT_EQ(p[200] >> 3 & 7, 7) << "item 4 refused";
    EXPECT_EQ(Bytes(p, 30, 8), Pack(ari::MNFI_USR_ID, ari::MNFI_USR_ID + 8));
    // An item is two id characters, a length of two bytes with the high one first, then the data.
    // LK starts at 38, so its 16 bytes fill 42 to 57 and the next item begins at 58.
    EXPECT_EQ(Bytes(p, 38, 4), (Pack{'L', 'K', 0, 16}));
    EXPECT_EQ(Bytes(p, 42, 16), Pack(lk, lk + 16));
    // The header at 126 puts the single data byte at 130 and the end marker at 131.
    EXPECT_EQ(Bytes(p, 126, 5), (Pack{'S', 'T', 0, 1, 0x41}));
    EXPECT_EQ(Bytes(p, 131, 2), (Pack{0xFF, 0xFF})) << "the list's end";
    EXPECT_EQ(p[251], 0);
    EXPECT_EQ(Bytes(p, 252, 4), (Pack{2, 2, 0, 0}));
    EXPECT_EQ(Bytes(p, 256, 2), (Pack{'N', 0}));
    EXPECT_EQ(Bytes(p, 327, 8), (Pack{'W', 'G', 'S', '-', '8', '4', 0, 0}));
    EXPECT_EQ(p[335], 1);
    // Building one pack moves the read index and the debug read index on by one each.
    EXPECT_EQ(a.GetReadIndex(), 1u);
    EXPECT_EQ(a.GetDebugReadIndex(), 1u);

    UInt8 ok = 0;
    AriDataInfo info{};
    AriExtCamData back{};
    a.GetAriDataInfo(p.data(), &ok, &info, &back);
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(info.camera.fNumber, 280);
    EXPECT_EQ(info.camera.exposureTimeDen, 60);
    EXPECT_EQ(info.camera.exposureBias, -33);
    // The 10000 went into the pack but is refused on reading, as is flash code 3 below: such a
    // field reads as all ones in its own width.
    EXPECT_EQ(info.camera.maxAperture, 0xFFFF);
    EXPECT_EQ(info.camera.flash, 255);
    EXPECT_EQ(info.camera.whiteBalance, 17);
    EXPECT_EQ(info.camera.subjectDistanceDen, 10000u);
    EXPECT_EQ(info.camera.gopAttribute, 2);
    EXPECT_EQ(back.item1, 1);
    EXPECT_EQ(back.item2, 0);
    EXPECT_EQ(back.item4, 255);
    EXPECT_EQ(back.item6, 3);
    EXPECT_EQ(back.item7, 1);
    EXPECT_EQ(back.item14, 0x1234);
    EXPECT_EQ(back.item16, 0xA1B2C3D4u);
    EXPECT_EQ(back.item23, 128);
    EXPECT_EQ(back.item25, 255) << "never accepted";
    EXPECT_EQ(back.item27, 5);
    EXPECT_EQ(back.item29, 1);
    EXPECT_EQ(back.item30, 0x1234);
    EXPECT_EQ(back.item34, 1);
    EXPECT_EQ(back.item35, 0x12345678u);
    EXPECT_EQ(back.item36, 1);

    // Into the table: at the write index, which advances.
    a.Start();
    // The pack goes into entry 0 and the write index moves to 1, so the GetAna calls below find
    // entry 0 as the latest.
    a.SetCamData(p.data());
    EXPECT_EQ(a.GetWriteIndex(), 1u);
    const ari::Entry& parsed = *a.GetEntry(0);
    EXPECT_EQ(parsed.playValid, 1);
    EXPECT_EQ(parsed.mnfiValid, 1);
    EXPECT_EQ(Pack(parsed.mnfiData, parsed.mnfiData + 16), Pack(lk, lk + 16));
    EXPECT_EQ(parsed.stValid, 1);
    EXPECT_EQ(parsed.stValue, 0x41);
    EXPECT_EQ(parsed.recTimeValid, 1);
    EXPECT_EQ(parsed.year, 2009);
    EXPECT_EQ(parsed.gpsRecorded, 1);
    EXPECT_TRUE(parsed.gps.bLatitudeValid);
    // The numerators are those of GetDefaultGpsInfo, so finding them here shows that the block
    // went through the pack and back.
    EXPECT_EQ(parsed.gps.latitude[2].numerator, 2917);
    EXPECT_EQ(parsed.gps.speed.numerator, 777);
    EXPECT_STREQ(parsed.gps.mapDatum, "WGS-84");
    EXPECT_FALSE(parsed.gps.bDateStampValid) << "the date stamp is not carried";
    UInt8 found = 0;
    AriRecTime t{};
    a.GetAnaRecTime(&found, &t);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(t.timeZone, 540);
    EXPECT_EQ(a.GetGopAttribute(), 2);
    UInt8 vendor[17] = {};
    a.GetAnaVendor(&found, vendor);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(vendor), 4), "QIRU");
    UInt8 st = 0;
    a.GetAnaStData(&found, &st);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(st, 0x41);

    // Owner word 1: the pack is the entry's own header copied, with the values behind it.
    a.Init(2, 1);
    a.Start();
    // With owner word 1 MakeAriData needs a parsed pack in the entry, so SetCamData comes first.
    // It fills entry 0, where the read index stands.
    a.SetCamData(p.data());
    Pack copied(ari::kPackBytes, 0);
    a.MakeAriData(77, 0, Ext(), copied.data());
    // The application id 9 and the ST value 0x41 are kept from p, although 77 and 0 were passed.
    EXPECT_EQ(Bytes(copied, 0, 158), Bytes(p, 0, 158)) << "the application id too";
    EXPECT_EQ(Bytes(copied, 160, 7), Bytes(p, 160, 7));
    Pack empty(ari::kPackBytes, 0);
    // The read index is now 1, and no pack was put into entry 1.
    a.MakeAriData(77, 0, Ext(), empty.data());
    EXPECT_EQ(empty, Pack(ari::kPackBytes, 0xFF)) << "an entry without a parsed pack";
    EXPECT_EQ(a.GetReadIndex(), 2u) << "advanced all the same";
}

// Content levels and refusals: level 1 has a GOP attribute but no extended record, which the
// rewrite then refuses; a foreign pack only clears the entry's valid flag.
TEST_F(AriPack, AContentLevelBelowTwoHasNoExtendedRecordAndARefusedPackIsNotTaken) {
    ari a(2);
    a.Init(10, 0);
    a.Start();
    a.GetEntry(0)->gopAttribute = 1;
    Pack p = Made(a);
    // Byte 9 is the content level, 3 in a pack as built. Lowering it makes the reader take the
    // same bytes as level 1.
    p[9] = 1;
    UInt8 ok = 0;
    AriDataInfo info{};
    AriExtCamData x{};
    a.GetAriDataInfo(p.data(), &ok, &info, &x);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(info.camera.gopAttribute, 1);
    // Absent items read like refused ones, all ones in their own width: 255 in 8 bits, 0xFFFFFFFF
    // in 32.
    EXPECT_EQ(x.item1, 255);
    EXPECT_EQ(x.item16, 0xFFFFFFFFu);
    const AriExtCamData ext = Ext();
    const Pack before = p;
    EXPECT_EQ(a.ChangeStreamData(&ext, p.data()), ari::ER_ILLEGAL_PACK);
    EXPECT_EQ(p, before) << "unchanged";
    p[9] = 0;
    a.GetAriDataInfo(p.data(), &ok, &info, &x);
    EXPECT_EQ(info.camera.gopAttribute, 255) << "level 0";
    p[9] = 0x13;
    a.GetAriDataInfo(p.data(), &ok, &info, &x);
    EXPECT_EQ(ok, 0) << "a second version byte of 16 or more";
    EXPECT_EQ(a.ChangeStreamData(&ext, nullptr), ari::ER_ILLEGAL_PACK);

    // Level 2 is enough for the extended record, so the rewrite now succeeds and item14 is read
    // back as 0x4321.
    p[9] = 2;
    AriExtCamData other = Ext();
    other.item14 = 0x4321;
    EXPECT_EQ(a.ChangeStreamData(&other, p.data()), 0u);
    a.GetAriDataInfo(p.data(), &ok, &info, &x);
    EXPECT_EQ(x.item14, 0x4321);
    EXPECT_EQ(p[250], 0xFF);

    // A refused pack at write index 0 of a freshly started table.
    a.Start();
    // Set beforehand, so that the 0 found afterwards shows that SetCamData cleared it.
    a.GetEntry(0)->playValid = 1;
    // The pack id fills bytes 0 to 7, and one wrong byte refuses the whole pack.
    p[0] = 'X';
    a.SetCamData(p.data());
    EXPECT_EQ(a.GetEntry(0)->playValid, 0);
    // The write index moves on for a refused pack too. The cleared entry is then the latest, which
    // is why the GOP attribute is 255 and no vendor is found.
    EXPECT_EQ(a.GetWriteIndex(), 1u);
    EXPECT_EQ(a.GetGopAttribute(), 255);
    UInt8 found = 1;
    UInt8 vendor[17] = {};
    a.GetAnaVendor(&found, vendor);
    EXPECT_EQ(found, 0);
}

// No GPS block without a status; the item search stops at the end marker and at an item that
// runs past the area; the console's override replaces an item's data.
TEST_F(AriPack, TheGpsBlockTheItemListAndTheOverride) {
    ari a(2);
    a.Init(10, 0);
    a.Start();
    ari::GetDefaultGpsInfo(&a.GetEntry(0)->gps);
    // gpsRecorded alone is not enough: without a valid status the block is left out and byte 251
    // is 0xFF.
    a.GetEntry(0)->gps.bStatusValid = false;
    a.GetEntry(0)->gpsRecorded = 1;
    Pack p = Made(a);
    EXPECT_EQ(p[251], 0xFF);
    // Starts at 9, so the 0 checked below must have been written by GetGpsData.
    UInt8 recorded = 9;
    PubGps::GpsInfo g{};
    ari::GetGpsData(p.data(), &recorded, &g);
    EXPECT_EQ(recorded, 0);

    UInt8 items[120];
    std::memset(items, 0xFF, sizeof items);
    const UInt8* data = nullptr;
    UInt16 length = 0;
    // Two 0xFF bytes in the place of an id are the end marker, so this list is empty.
    EXPECT_EQ(ari::FindMnfiUsrData(items, "LK", &data, &length), -1);
    items[0] = 'A';
    items[1] = 'B';
    items[2] = 0;
    items[3] = 200;
    // Four header bytes and 200 of data pass the 120-byte area, so the item is not returned
    // although its id matches.
    EXPECT_EQ(ari::FindMnfiUsrData(items, "AB", &data, &length), -1) << "an item of 200 bytes";
    // With length 2 the data is at 4 and 5, the next header at 6, and LK's single byte at 10.
    items[3] = 2;
    items[6] = 'L';
    items[7] = 'K';
    items[8] = 0;
    items[9] = 1;
    items[10] = 0x5A;
    EXPECT_EQ(ari::FindMnfiUsrData(items, "LK", &data, &length), 0);
    EXPECT_EQ(length, 1);
    EXPECT_EQ(*data, 0x5A);
    // Thirty headers of four bytes fill the 120 exactly and leave no end marker. Each step must
    // count the header as well, or a length of 0 would keep the search in place for ever.
    for (UInt32 t = 0; t < 120; t += 4) {  // items of length 0 all the way: the search ends
        items[t] = 'Z';
        items[t + 1] = 'Z';
        items[t + 2] = 0;
        items[t + 3] = 0;
    }
    EXPECT_EQ(ari::FindMnfiUsrData(items, "LK", &data, &length), -1);

    a.Override().active = true;
    a.Override().id[0] = 'S';
    a.Override().id[1] = 'T';
    // Made passes the ST value 0, and the override's '7' takes its place in byte 130.
    a.Override().data[0] = '7';
    p = Made(a);
    EXPECT_EQ(p[130], '7');
    a.Override().id[0] = 'C';
    a.Override().id[1] = 'M';
    std::memcpy(a.Override().data, "ABCDEFGHIJ", 10);
    p = Made(a);
    EXPECT_EQ(Bytes(p, 62, 8), (Pack{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}));
    EXPECT_EQ(Bytes(p, 70, 2), (Pack{'O', 'A'})) << "only the item's own length";
    a.Override().active = false;

    // The console's display item is kept with the entry a pack is parsed into.
    a.Display().on = true;
    a.Display().id[0] = 'S';
    a.Display().id[1] = 'T';
    p = Made(a, 0x22);
    a.SetCamData(p.data());
    // SetCamData has moved the write index on, so the entry it filled is the one before.
    const ari::Entry& e = *a.GetEntry(a.GetWriteIndex() - 1);
    EXPECT_EQ(e.displayFound, 1);
    EXPECT_STREQ(e.displayId, "ST");
    EXPECT_EQ(e.displayData[0], 0x22);
    EXPECT_EQ(e.displayData[1], 0);
    a.Display().on = false;
}

// The latest entry is the one before the write index, the last one at index 0; the index
// steps of a recording whose last units were destroyed; the stop mark.
TEST_F(AriPack, TheLatestEntryTheIndexStepsAndTheStopMark) {
    ari a(2);
    a.Init(10, 0);
    // Fifteen entries make 14 the last index, and a step back from 0 lands there, as
    // VobuDestruction shows below.
    ASSERT_EQ(a.GetEntryCount(), 15u);
    a.Start();
    a.GetEntry(14)->playValid = 1;
    a.GetEntry(14)->recTimeValid = 1;
    a.GetEntry(14)->second = 14;
    UInt8 valid = 0;
    AriRecTime t{};
    a.GetAnaRecTime(&valid, &t);
    EXPECT_EQ(valid, 1);
    EXPECT_EQ(t.second, 14) << "entry 14 at write index 0";

    a.VobuDestruction();
    EXPECT_EQ(a.GetWriteIndex(), 14u);
    a.Start();
    a.GetCamData(AriCamInfo{}, false, nullptr, false);
    EXPECT_EQ(a.GetWriteIndex(), 1u);
    a.GetEntry(0)->second = 33;
    a.GetEntry(14)->second = 1;
    // At write index 1 the latest entry is 0 and the one before it 14. The latest takes the
    // earlier one's place, and the index goes back by one.
    a.DudorazerVobuDestruction();
    EXPECT_EQ(a.GetEntry(14)->second, 33) << "entry 0 over entry 14";
    EXPECT_EQ(a.GetWriteIndex(), 0u);

    a.Start();
    a.AdvanceReadIndex();
    a.AdvanceReadIndex();
    // No mark is set yet, so the search has to give up after one round of the 15 entries instead
    // of running on.
    a.SkipToStopMark();
    EXPECT_EQ(a.GetReadIndex(), 2u) << "once round the ring, back where it was";
    a.GetCamData(AriCamInfo{}, false, nullptr, false);
    a.GetCamData(AriCamInfo{}, false, nullptr, false);
    a.GetCamData(AriCamInfo{}, false, nullptr, false);
    a.GetCamData(AriCamInfo{}, false, nullptr, false);
    // Four GetCamData calls have brought the write index to 4, so the mark goes on entry 4.
    a.GetCamDataStop();
    EXPECT_EQ(a.GetEntry(4)->status, 1);
    EXPECT_EQ(a.GetDebugEntry(0)->flag, 1);
    // From read index 2 the search passes 3 and stops at 4. The mark is used up by this, so it
    // cannot stop a later search.
    a.SkipToStopMark();
    EXPECT_EQ(a.GetReadIndex(), 4u);
    EXPECT_EQ(a.GetEntry(4)->status, 0) << "cleared";
    a.GetCamDataStop();
    a.IndexClear();
    EXPECT_EQ(a.GetEntry(4)->status, 0);
    EXPECT_EQ(a.GetWriteIndex(), 0u);
    EXPECT_EQ(a.GetReadIndex(), 0u);
    EXPECT_EQ(a.GetDebugIndex(), 0u);
}

TEST_F(AriPack, TheRecordingTimeRecordAndTheConversionTime) {
    // Ari_time is used without an object and keeps its values between calls, so the test clears it
    // before relying on them.
    Ari_time::Clear();
    EXPECT_EQ(Ari_time::SetTime(23, 59, 59), 0u);
    // Hour 24 is refused with 1, and the time set before stays, as GetTime shows.
    EXPECT_EQ(Ari_time::SetTime(24, 0, 0), 1u);
    UInt8 h = 0, m = 0, s = 0;
    Ari_time::GetTime(&h, &m, &s);
    EXPECT_EQ(h, 23);
    EXPECT_EQ(s, 59);
    EXPECT_EQ(Ari_time::SetDate(2009, 12, 31), 0u);
    EXPECT_EQ(Ari_time::SetTimeZone(-60), 0u);
    Int16 zone = 0;
    Ari_time::GetTimeZone(&zone);
    EXPECT_EQ(zone, -60);
    Ari_time::Clear();
    // Preset to 1, so that the year 0 checked below must come from the cleared record.
    UInt16 year = 1;
    UInt8 month = 1, day = 1;
    Ari_time::GetDate(&year, &month, &day);
    EXPECT_EQ(year, 0);

    ari a(2);
    a.Init(2, 0);
    AriRecTime t{5, 6, 7, 8, 9, 10, 11};
    // The whole captured text is compared, so nothing else may print before the capture is taken.
    testing::internal::CaptureStdout();
    a.GetConvRecTime(&t);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed,
              "*******************************************\r\n[ARI]GetConvRecTime recTimeValid IS false!!\r\n"
              "*******************************************\r\n");
    // t held other values before the call: without a valid time the record is zeroed, not left
    // alone.
    EXPECT_EQ(t.year, 0);
    EXPECT_EQ(t.timeZone, 0);
    a.SetConvRecTime(540, 2009, 12, 31, 23, 59, 58, 1);
    a.GetConvRecTime(&t);
    EXPECT_EQ(t.year, 2009);
    // Init drops the valid flags, so conversion inputs have to be given after it, not before.
    a.Init(2, 0);
    EXPECT_EQ(a.GetConvInputs().recTimeValid, 0) << "the flags are cleared at the set-up";
}

}  // namespace
