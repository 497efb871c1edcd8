#include <gtest/gtest.h>

#include <string>

#include "app/core/app_log.h"
#include "platform/bkup/bkup.h"
#include "sim/testkit/testkit.h"

namespace {

class AppLog : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("app-log");
        ASSERT_EQ(Bkup_init(), 0);
        ASSERT_EQ(Bkup_start(), 0);
    }
};

void expect_record(int32_t module, int32_t level, int32_t klass, int32_t code) {
    AppLogRecord r = APP_LogLastRecord();
    EXPECT_EQ(r.module, module);
    EXPECT_EQ(r.level, level);
    EXPECT_EQ(r.klass, klass);
    EXPECT_EQ(r.code, code);
}

TEST_F(AppLog, ErrorLinesNameTheModuleAndTheKind) {
    struct Case {
        uint16_t module;
        uint16_t location;
        uint32_t kind;
        const char* line;
    } cases[] = {
        {71, 160, 14, "[ERR][APP][MAIN]TIM API ERR  "},
        {102, 0, 13, "[ERR][APP][REC ] err= D"},  // kind 13 is unknown
        {103, 0x20, 0, "[ERR][APP][PLAY]NO ERR  "},
        {106, 0, 18, "[ERR][APP][OTHE]SELF CANCEL ERR "},
        {105, 0, 19, "[ERR][APP][DLG ]value =  "},
        {104, 0, 20, "[ERR][APP][MENU] err= 14"},
        {7, 0, 2, "[ERR][APP][????]NULL POINTER ERR  "},
    };
    // Errors are built whatever the debug level says.
    for (const Case& c : cases) {
        APP_LogErr(c.module, c.location, c.kind, 1);
        EXPECT_EQ(std::string(APP_LogLastLine()), c.line);
        expect_record(c.module, 1, c.location | 0xF, static_cast<int32_t>(c.kind));
    }
    APP_LogErr(71, 160, 14, 1);
    expect_record(71, 1, 175, 14);
}

TEST_F(AppLog, EntryAndExitLinesFollowTheModuleBits) {
    ASSERT_EQ(APP_LogSetLevel(0x04), 0);
    EXPECT_EQ(Bkup_read(APP_LOG_LEVEL_ITEM), 0x04);

    APP_LogIn(103, 0x40, 7, nullptr, "view_Start");
    EXPECT_STREQ(APP_LogLastLine(), "[IN ][APP][PLAY]view_Start ");
    expect_record(103, 3, 0x41, 7);

    APP_LogIn(102, 0x40, 7, nullptr, "rec_Start");
    EXPECT_STREQ(APP_LogLastLine(), "");  // module 102's bit is clear: no line,
    expect_record(102, 3, 0x41, 7);       // but the record is still handed on

    APP_LogOut(103, 0x40, 9, 0, nullptr);
    EXPECT_STREQ(APP_LogLastLine(), "[OUT][APP][PLAY]9 ");
    expect_record(103, 3, 0x42, 9);

    APP_LogIn(103, 0, -3, nullptr, nullptr);
    EXPECT_STREQ(APP_LogLastLine(), "[IN ][APP][PLAY]-3 ");
}

TEST_F(AppLog, InformationLinesWithAndWithoutText) {
    ASSERT_EQ(APP_LogSetLevel(0x3F), 0);
    APP_LogInf(104, 0x100, 5, 0, "menu open");
    EXPECT_STREQ(APP_LogLastLine(), "[INF][APP][MENU]menu open ");
    expect_record(104, 2, 0x103, 5);
    APP_LogInf(105, 0x100, 6, 0, nullptr);
    EXPECT_STREQ(APP_LogLastLine(), "[INF][APP][DLG ] ");

    ASSERT_EQ(APP_LogSetLevel(0x00), 0);
    APP_LogInf(104, 0x100, 5, 0, "menu open");
    EXPECT_STREQ(APP_LogLastLine(), "");
    expect_record(104, 2, 0x103, 5);
}

TEST_F(AppLog, ALongTextIsCutToTheLineBuffer) {
    ASSERT_EQ(APP_LogSetLevel(0x01), 0);
    std::string text(300, 'x');
    APP_LogInf(71, 0, 0, 0, text.c_str());
    EXPECT_EQ(std::string(APP_LogLastLine()).size(), APP_LOG_LINE_SIZE - 1);
}

TEST_F(AppLog, EnabledOnlyForKnownModulesWithTheirBit) {
    struct Case {
        uint16_t module;
        uint8_t bit;
    } modules[] = {{71, 0x01}, {102, 0x02}, {103, 0x04}, {104, 0x08}, {105, 0x10}, {106, 0x20}};
    for (const Case& m : modules) {
        ASSERT_EQ(APP_LogSetLevel(m.bit), 0);
        for (const Case& other : modules) {
            EXPECT_EQ(APP_LogIsEnabled(other.module), other.module == m.module ? 1 : 0) << m.module;
        }
    }
    ASSERT_EQ(APP_LogSetLevel(0xFF), 0);
    EXPECT_EQ(APP_LogIsEnabled(0), 0);
    EXPECT_EQ(APP_LogIsEnabled(107), 0);
}

TEST_F(AppLog, TableLookUps) {
    char tag[APP_LOG_TAG_SIZE] = {};
    EXPECT_EQ(APP_LogModuleTag(105, tag), 0x10);
    EXPECT_STREQ(tag, "[DLG ]");
    EXPECT_EQ(APP_LogModuleTag(999, tag), 0);
    EXPECT_STREQ(tag, "[????]");
    EXPECT_EQ(APP_LogModuleTag(71, nullptr), 0);

    char text[APP_LOG_KIND_SIZE] = {};
    EXPECT_EQ(APP_LogErrKindText(16, text), 0);
    EXPECT_STREQ(text, "SendMsg_ERR ");
    EXPECT_EQ(APP_LogErrKindText(13, text), 1);
    EXPECT_STREQ(text, "unknown ERR ");
    EXPECT_EQ(APP_LogErrKindText(0xFFFFFFFFu, text), 1);
    EXPECT_EQ(APP_LogErrKindText(1, nullptr), 1);
}

}  // namespace
