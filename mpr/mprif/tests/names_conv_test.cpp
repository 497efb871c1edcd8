// The numbering's names and the value conversions: pure tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mpr/core/feature/fea_core.h"
#include "mpr/mprif/cwrap_trace.h"
#include "mpr/mprif/mpr_if_conv.h"
#include "mpr/mprif/mpr_if_object.h"
#include "mpr/mprif/mpr_mon_ctrl.h"
#include "mpr/recorder/rec_media.h"

TEST(MprNames, ErrCdCommandAndStatusNames) {
    struct {
        UInt32 code;
        const char* name;
    } errCds[] = {{0, "MPR::ER_OK"}, {13, "MPR::ER_PLAY_STILL_ALT"}, {14, ""}, {52, ""}, {57, ""},
                  {70, "MPR::ER_NOTSAME_MEDIA_ID"}, {0x104, "MPR::ER_AVI_MEDIUM_FULL"}, {261, ""}, {262, ""},
                  {4096, "MPR::ER_ACCESS_DENIED"}, {4115, "MPR::ER_DISC_ACCESS"}, {4116, ""}};
    for (const auto& row : errCds) EXPECT_STREQ(MprMonCtrl::GetErrCdName(row.code), row.name) << row.code;

    struct {
        UInt32 id;
        const char* name;
    } commands[] = {{0x40000000, "none"}, {0x40000004, "Suspend"}, {0x40000014, "BeginAviRepeir"},
                    {0x40000018, ""}, {0x40008013, "Evt_RepairAviProgress"}, {0x40008014, ""}, {0x41000000, ""},
                    {0x41000010, "GetRepeirInfo"}, {0x41008002, "Evt_RecoveryComplete"}, {0x41008003, ""}};
    for (const auto& row : commands) EXPECT_STREQ(MprMonCtrl::GetCommandName(row.id), row.name) << std::hex << row.id;

    EXPECT_STREQ(MprMonCtrl::GetFeaStatName(0), "STAT_UNKNOWN");
    EXPECT_STREQ(MprMonCtrl::GetFeaStatName(2), "STAT_IDLE");
    EXPECT_STREQ(MprMonCtrl::GetFeaStatName(11), "STAT_REPAIR");
    EXPECT_STREQ(MprMonCtrl::GetFeaStatName(12), "STAT_UNKNOWN");
}

TEST(MprNames, TraceTablesOfTheFlatApi) {
    EXPECT_STREQ(CWrapGetEventName(0x40000004), "SusPend");
    EXPECT_STREQ(CWrapGetEventName(0x40000014), "BeginAviRepair");
    EXPECT_STREQ(CWrapGetEventName(0x40000018), "");
    EXPECT_STREQ(CWrapGetEventName(0x41000013), "");
    EXPECT_STREQ(CWrapGetEventName(0x41000010), "GetRepairInfo");
    EXPECT_STREQ(CWrapGetMovApiName(kMovSetCallbackFunc), "SetCallbackFunc");
    EXPECT_STREQ(CWrapGetMovApiName(kMovCancelGetRepairInfo), "CancelGetRepairInfo");
    EXPECT_STREQ(CWrapGetMovApiName(81), "");
    EXPECT_STREQ(CWrapGetAviApiName(kAviRegisterImportMP4Content), "RegisterImportMP4Content");
    EXPECT_STREQ(CWrapGetAviApiName(31), "");
    EXPECT_STREQ(CWrapGetMovErName(39), "MPR_MOV_ER_SCRAMBLE");
    EXPECT_STREQ(CWrapGetMovErName(44), "");
    EXPECT_STREQ(CWrapGetMovErName(50), "MPR_MOV_ER_NEED_SALVAGE");
    EXPECT_STREQ(CWrapGetMovErName(51), "");
    EXPECT_STREQ(CWrapGetAviErName(19), "MPR_AVI_ER_CANNOT_CREATE");
    EXPECT_STREQ(CWrapGetAviErName(20), "");
}

TEST(MprConv, EnumerationsBooleansAndResults) {
    struct {
        const char* what;
        UInt32 (*conv)(UInt32);
        UInt32 in, out;
    } rows[] = {
        {"speed 5", ConvToMprPbSpeed, 5, 0x12},
        {"speed 9", ConvToMprPbSpeed, 9, 0x13},
        {"speed 15", ConvToMprPbSpeed, 15, 0x0D},
        {"speed 16", ConvToMprPbSpeed, 16, 255},
        {"MOV 0x3E need-continue", ConvErrCdToMovEr, 0x3E, 8},
        {"MOV 0x3F need-salvage", ConvErrCdToMovEr, 0x3F, 50},
        {"MOV 0x46", ConvErrCdToMovEr, 0x46, 49},
        {"MOV 52", ConvErrCdToMovEr, 52, 39},
        {"MOV 57", ConvErrCdToMovEr, 57, 44},
        {"MOV 12", ConvErrCdToMovEr, 12, 12},
        {"MOV 13", ConvErrCdToMovEr, 13, 8},
        {"MOV 0x1A", ConvErrCdToMovEr, 0x1A, 13},
        {"AVI driver", ConvErrCdToAviEr, 2, 1},
        {"AVI 0x106", ConvErrCdToAviEr, 0x106, 19},
        {"AVI 0x1011", ConvErrCdToAviEr, 0x1011, 14},
        {"media 1", ConvFromMprMediaType, 1, 255},
        {"media 255", ConvFromMprMediaType, 255, 255},
        {"media 0x12", ConvFromMprMediaType, 0x12, 6},
        {"need repair 4", ConvFromMprNeedRepairAvi, 4, 2},
        {"need salvage 2", ConvFromMprNeedSalvage, 2, 255},
        {"codec 2", ConvToMprCodecType, 2, 1},
        {"codec 3", ConvToMprCodecType, 3, 255},
        {"resolution 0", ConvToMprVResolution, 0, 3},
        {"resolution 5", ConvToMprVResolution, 5, 8},
        {"resolution 7", ConvToMprVResolution, 7, 255},
        {"manage 2", ConvToMprManageType, 2, 3},
        {"device 1", ConvToMprDeviceType, 1, 6},
        {"self-check 5", ConvFromMprSelfCheckType, 5, 2},
        {"utility 2", ConvToMprUtilityCommand, 2, 4},
        {"repair 5", ConvToMprRepairType, 5, 255},
        {"from bool 2", ConvFromMprBool, 2, 1},
    };
    for (const auto& row : rows) EXPECT_EQ(row.conv(row.in), row.out) << row.what;
    EXPECT_EQ(ConvToMprBool(2), 1);
    EXPECT_EQ(ConvToMprBool(0x100), 1);
    EXPECT_EQ(ConvToMprBool(0), 0);
}

TEST(MprConv, LowerComponentCodesAsErrCd) {
    struct {
        UInt32 code;
        UInt32 mpr;
    } rows[] = {{0, 0},           {0x31000017, 0},   {0x31000018, 0},    {0x31000004, 8},   {0x31000001, 5},
                {0x31002000, 4096}, {0x31002013, 4115}, {0x31002014, 8},  {0x31001001, 70},  {0x1C000030, 42},
                {0x1C000035, 33}, {0x1C000099, 8},   {0x30000001, 5},    {0x30000002, 3},   {0x30000003, 8},
                {0x30000004, 11}, {0x30000005, 26},  {0x30000006, 10},   {0x30000007, 8},   {1, 5},
                {0x1600005, 4115}, {0x1900003, 25},  {0x7F000001, 8}};
    for (const auto& row : rows) EXPECT_EQ(MprIf::ConvertErrCd(row.code), row.mpr) << std::hex << row.code;
}

TEST(MprConv, Mp4QualityJudgement) {
    struct {
        UInt32 video, x, y, quality, out;
    } rows[] = {{0, 640, 480, 1, 0},   {0, 1280, 720, 1, 0},  {0, 1280, 720, 2, 1}, {0, 1440, 1080, 1, 255},
                {2, 1440, 1080, 1, 0}, {2, 1440, 1080, 2, 1}, {2, 640, 480, 2, 255}, {2, 0, 1080, 1, 255},
                {1, 640, 480, 1, 255}};
    for (const auto& row : rows) {
        EXPECT_EQ(FeaCore::CheckMp4RecQuality(row.video, row.x, row.y, row.quality, 1), row.out)
            << row.video << " " << row.x << "x" << row.y << " q" << row.quality;
    }
}

// The record dumps print their fixed layouts (no monitor is running: the lines go to the
// standard output).
TEST(MprNames, RecordDumpsPrintTheirFixedLayouts) {
    MprMonCtrl ch("MprMcmd", true);
    testing::internal::CaptureStdout();
    ch.PutDateTime("RecDate", MPR::ContentTime{0, 2010, 1, 2, 3, 4, 5});
    ch.PutDateTime(nullptr, MPR::ContentTime{0, 2010, 12, 31, 23, 59, 59});
    ch.PutEscRed();
    ch.PutEscReset();
    std::string dates = testing::internal::GetCapturedStdout();
    EXPECT_EQ(dates, "RecDate : 2010/1/2 3:4:5\r\n2010/12/31 23:59:59\r\n\x1b[05m\x1b[m");

    MPR::GpsInfo gps{};
    gps.bLatitudeValid = 1;
    gps.latitudeRef = 2;
    gps.latitude[0] = {35, 1};
    gps.longitudeRef = 1;
    gps.speedRef = 2;
    gps.status = 1;
    std::memcpy(gps.mapDatum, "WGS-84ABC", 9);  // a full field: no terminator
    testing::internal::CaptureStdout();
    ch.PrintGpsInfo(gps);
    std::string g = testing::internal::GetCapturedStdout();
    for (const char* line : {"MPR::GpsInfo\r\n", " bLatitudeValid = true\r\n", " latitudeRef =  Unknown\r\n",
                             " latitude.degree = 35/1\r\n", " longitudeRef =  W\r\n", " speedRef =  N\r\n",
                             " status =  V\r\n", " versionId(hex) = 00.00.00.00.\r\n",
                             " mapDatum = WGS-84ABC\r\n"}) {
        EXPECT_NE(g.find(line), std::string::npos) << line << "\n" << g;
    }

    MovieRecRequest rec{};
    rec.tvSystem = 1;
    rec.quality = 9;
    rec.audio = 6;
    rec.aspect = 1;
    rec.definition = 8;
    rec.faceIndexEnable = 1;
    rec.faceThumbTotalApp = 12;
    rec.faceThumbPerFrame = 3;
    rec.faceStatusArea.physical = 0x12EA3000;
    rec.faceStatusArea.size = 4096;
    rec.mnfiData[15] = 0xAB;
    rec.xvYccEnable = 1;
    rec.xvYccData[0] = 0x5A;
    testing::internal::CaptureStdout();
    ch.PrintMovieRecParam(rec);
    std::string r = testing::internal::GetCapturedStdout();
    for (const char* line : {"+++ SetMovieRecParam Information\r\n < MovieParam >\r\n tvSystem               : PAL",
                             "\r\n quality                : Quality 10", "\r\n audio                  : AAC 2ch",
                             "\r\n aspect                 : Wide( 16:9 )", "\r\n definition             : 1920x1080i",
                             "\r\n source                 : Camera", "\r\n < SubTitleParam >\r\n enable                 : false\r\n < FastRecParam >",
                             "\r\n maxCountInTotal_App    : 12", "\r\n maxCountInFrame        : 3",
                             "\r\n status.physicalAddr    : 0x12EA3000", "\r\n status.size            : 4096",
                             "+++ MNFI HI Data\r\n  0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15\r\n",
                             " 00 AB\r\n", "+++ Xvycc Color Data\r\n", " 5A 00 00"}) {
        EXPECT_NE(r.find(line), std::string::npos) << line << "\n" << r;
    }
    EXPECT_NE(r.find(std::string(49, '-') + "\r\n"), std::string::npos);
    EXPECT_EQ(r.substr(r.size() - 4), "\r\n\r\n");

    MPR::CamInfo cam{};
    cam.bFNumberValid = 1;
    cam.FNumberNumer = 28;
    cam.FNumberDenom = 10;
    cam.bAutoGainControlValid = 1;
    cam.autoGainControl = 0xFE;
    cam.flash = 9;  // its flag is clear
    testing::internal::CaptureStdout();
    ch.PrintCameraInfo(cam);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "+++ Camera Information\r\n F Number           : 28 / 10\r\n Auto Gain Control  : -2\r\n");

    MprMonCtrl off("MprMcmd", false);
    testing::internal::CaptureStdout();
    off.PrintMovieRecParam(rec);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a disabled channel prints nothing";
}
