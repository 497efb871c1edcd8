// The file interface over the media core's file layer, with a layer that records what it is
// handed and answers what the case sets: the open modes and seek origins refused without a
// call, what reaches the media core, the figures in bytes, a failure's log records, the
// media core's results through the conversion table, the find records both ways and a find
// context overwritten since its search.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "avindex/port/avi_port_services.h"
#include "avindex/port/tests/avi_fsys_file_layer.h"
#include "sim/testkit/testkit.h"

namespace file_if_test {

// What the layer was handed, and what it answers.
struct Recorded {
    // Names of the calls in the order they arrived. A case clears the list midway, so that what it
    // finds afterwards belongs to the step under test.
    std::vector<std::string> calls;
    uint32_t mode = 0, attributes = 0, origin = 0;
    int64_t offset = 0;
    uint32_t answer = 0;  // the media core's result of every call
    uint64_t megabytes[4] = {};
    uint64_t size = 0;
    CS_AviMprFindInfo found{};
};
// The layer is a table of plain functions with no context argument, so what they share has to be a
// global. SetUp resets it before each case.
Recorded g_layer;

// Compares the first seven characters, trailing slash included: "/mnt/m/NONE" is served, while
// "/card/host-file" is not and shows what the interface answers without a layer.
bool serves(const char* path) { return std::strncmp(path, "/mnt/m/", 7) == 0; }
// The handle is filled in even when the answer is a failure, so a case must look at the result and
// not at the handle.
uint32_t open_file(const char*, uint32_t mode, uint32_t* handle) {
    g_layer.calls.push_back("Open");
    g_layer.mode = mode;
    *handle = 77;
    return g_layer.answer;
}
// Closing succeeds whatever answer the case has set, and so does file_size below. A case that sets
// a failure gets it from the other calls.
uint32_t close_file(uint32_t, uint32_t) {
    g_layer.calls.push_back("Close");
    return 0;
}
uint32_t read_file(uint32_t, void*, uint32_t, uint32_t* done) {
    g_layer.calls.push_back("Read");
    *done = 0;
    return g_layer.answer;
}
uint32_t write_file(uint32_t, const void*, uint32_t size, uint32_t* done) {
    g_layer.calls.push_back("Write");
    *done = size;
    return g_layer.answer;
}
// Echoes the offset as the new position, so the position a case reads back is the one the
// interface worked out and handed over.
uint32_t seek_file(uint32_t, int64_t offset, uint32_t origin, uint64_t* position) {
    g_layer.calls.push_back("Seek");
    g_layer.offset = offset;
    g_layer.origin = origin;
    *position = static_cast<uint64_t>(offset);
    return g_layer.answer;
}
uint32_t file_size(uint32_t, uint64_t* size) {
    g_layer.calls.push_back("GetFileSize");
    *size = g_layer.size;
    return 0;
}
// The record is filled before the answer goes back, so a failing answer still arrives with a
// folder, read-only, of size 5. The Stat case depends on that.
uint32_t stat_path(const char*, CS_AviMprStat* stat) {
    g_layer.calls.push_back("Stat");
    stat->isDirectory = 1;
    stat->attribute[4] = 1;  // read-only
    stat->size = 5;
    return g_layer.answer;
}
uint32_t remove_path(const char*) {
    g_layer.calls.push_back("Remove");
    return g_layer.answer;
}
uint32_t make_folder(const char*) {
    g_layer.calls.push_back("Mkdir");
    return g_layer.answer;
}
uint32_t change_mode(const char*, uint8_t attributes) {
    g_layer.calls.push_back("Chmod");
    g_layer.attributes = attributes;
    return g_layer.answer;
}
uint32_t remain(const char*, uint64_t megabytes[4]) {
    g_layer.calls.push_back("GetMediaRemainInfo");
    // The size is taken from the global array because the parameter, though written as an array,
    // is a pointer and would give the size of a pointer.
    std::memcpy(megabytes, g_layer.megabytes, sizeof g_layer.megabytes);
    return g_layer.answer;
}
uint32_t find_first(const char*, CS_AviMprFindInfo* info) {
    g_layer.calls.push_back("FindFirst");
    *info = g_layer.found;
    return g_layer.answer;
}
// Reads nothing from g_layer.found: the step count lives in the caller's record. With a count of 0
// the first step makes it 1 and names the entry 'B', so the context has to survive the trip
// through the interface both ways.
uint32_t find_next(CS_AviMprFindInfo* info) {
    g_layer.calls.push_back("FindNext");
    // The next entry of the search its context names: the first byte counts the entries.
    info->context[0] += 1;
    info->name[0] = static_cast<char>('A' + info->context[0]);
    return g_layer.answer;
}
// The entries are matched by position, so their order has to follow the fields of CS_AviFileLayer.
constexpr CS_AviFileLayer kRecording = {serves,      open_file, close_file, read_file,  write_file,
                                        seek_file,   file_size, stat_path,  remove_path, make_folder,
                                        change_mode, remain,    find_first, find_next};

class AviFileIfLayer : public ::testing::Test {
protected:
    // The recorder is emptied before the layer is installed, so nothing from an earlier case or
    // from the set-up counts as an earlier answer.
    void SetUp() override {
        testkit::fresh_machine("avi-file-if");
        g_layer = Recorded{};
        CS_AviFileIf::SetFileLayer(&kRecording);
        CS_AviLog::SetLevel(2);
        CS_AviLog::Open(nullptr);
        CS_AviFileIf::Init();
    }
    // The installed layer outlives the fixture object, so the ordinary one is put back for tests
    // that run later in the same process.
    void TearDown() override {
        CS_AviLog::Close();
        CS_AviFileIf::SetFileLayer(AviFsysFileLayer());
    }
    static std::vector<posix::BlogRecord> Records() { return testkit::blog("/dev/blog_avi"); }
    // Word i of a record's payload, which starts after four header bytes: word 1 is read from byte
    // 8. Copying the bytes avoids a misaligned read.
    static uint32_t Word(const posix::BlogRecord& r, int i) {
        uint32_t v;
        std::memcpy(&v, r.bytes.data() + 4 + 4 * i, 4);
        return v;
    }
    // The code is in the first two bytes, low byte first: 0x6B, 0x10 gives 0x106B, which is 4203.
    static uint32_t Code(const posix::BlogRecord& r) { return r.bytes[0] | r.bytes[1] << 8; }
};

TEST_F(AviFileIfLayer, RefusedModesAndOriginsMakeNoCallAndTheRestReachesTheMediaCoreAsPassed) {
    // Starts out non-null, so the null found after the refused open proves that the interface
    // cleared it.
    void* h = &h;
    EXPECT_EQ(CS_AviFileIf::Open("/mnt/m/AVF_INFO/AVIN0001.INP", 1, &h), 0x1017u);
    EXPECT_EQ(h, nullptr) << "the handle is the caller's only on success";
    EXPECT_EQ(CS_AviFileIf::Open("/mnt/m/AVF_INFO/AVIN0001.INP", 5, &h), 0x1017u);
    EXPECT_TRUE(g_layer.calls.empty());
    EXPECT_TRUE(Records().empty()) << "a refused mode writes no record";
    EXPECT_EQ(CS_AviFileIf::GetApiCode(), 12u);

    ASSERT_EQ(CS_AviFileIf::Open("/mnt/m/AVF_INFO/AVIN0001.INP", 4, &h), 0u) << "mode 4 reaches the media core";
    EXPECT_EQ(g_layer.mode, 4u);
    uint64_t at = 0;
    // Drops the entry of the open above, so an empty list proves that the seek with origin 3 made
    // no call.
    g_layer.calls.clear();
    EXPECT_EQ(CS_AviFileIf::Seek(h, 0, 3, &at), 0x1017u);
    EXPECT_TRUE(g_layer.calls.empty());
    g_layer.size = 100;
    // Ten bytes back from the end of a 100-byte file is 90. The interface resolves this itself and
    // hands the layer an absolute offset with origin 0.
    ASSERT_EQ(CS_AviFileIf::Seek(h, -10, 2, &at), 0u);
    EXPECT_EQ(at, 90u);
    EXPECT_EQ(g_layer.offset, 90);
    EXPECT_EQ(g_layer.origin, 0u);
    ASSERT_EQ(CS_AviFileIf::Close(h, 0), 0u);

    ASSERT_EQ(CS_AviFileIf::Chmod("/mnt/m/AVF_INFO", 0xFF), 0u);
    EXPECT_EQ(g_layer.attributes, 0x27u) << "bit 5 and bits 0-2 only";
    EXPECT_EQ(CS_AviFileIf::Remove("/card/host-file"), INT_ERCD_INTERNAL) << "a path no layer serves";

    // 8192 MiB is 2 to the 33rd bytes, too large for 32 bits, so the byte figures need the wide
    // type. The raw call keeps the count in megabytes, which fits.
    g_layer.megabytes[0] = 8192;
    g_layer.megabytes[1] = 4097;
    uint64_t bytes[4] = {};
    uint32_t megabytes[4] = {};
    ASSERT_EQ(CS_AviFileIf::GetMediaRemainInfo("/mnt/m/", bytes), 0u);
    EXPECT_EQ(bytes[0], 8589934592ull);
    EXPECT_EQ(bytes[1], 4097ull * 1048576);
    ASSERT_EQ(CS_AviFileIf::GetMediaRemainRaw("/mnt/m/", megabytes), 0u);
    EXPECT_EQ(megabytes[0], 8192u);

    CS_AviFileStat st{};
    g_layer.answer = 0x100D;
    EXPECT_EQ(CS_AviFileIf::Stat("/mnt/m/NONE", &st), 0x210Fu);
    EXPECT_EQ(st.kind, CS_AVI_ENTRY_FOLDER) << "the record is converted whatever the answer";
    EXPECT_EQ(st.attributes[0], 1u) << "read-only first";
    EXPECT_EQ(st.size, 5u);
}

// The media core's results come back as the conversion table has them: write protection,
// a busy device, a removed medium and an unknown failure are kept apart.
TEST_F(AviFileIfLayer, TheMediaCoresResultsComeBackThroughTheTable) {
    // Each row is the media core's result, then what the caller must get. Results below 0x1000 are
    // covered as well as those above.
    const uint32_t rows[][2] = {{0x1008, 0x2109}, {0x07, 0x2116}, {0x06, 0x210E}, {0x1006, 0x2107},
                                {0x1001, 0x2102}, {29, 0x2009},   {31, 0x200B},   {0x1004, 0x2105},
                                {0x100D, 0x210F}, {0x3D, 0x202B}, {0x1013, 0x2115}, {0x4000, 0x2116}};
    for (const auto& row : rows) {
        g_layer.answer = row[0];
        EXPECT_EQ(CS_AviFileIf::Mkdir("/mnt/m/AVF_INFO"), row[1]) << std::hex << row[0];
    }
}

TEST_F(AviFileIfLayer, AFailureIsLoggedWithItsOperationAndThePathsLastTwentyCharacters) {
    // With 31 characters and room for 20, the logged part starts at index 11.
    const std::string longPath = "/mnt/m/AVF_INFO/NOSUCHD/MISS.BI";  // 31 characters
    ASSERT_EQ(longPath.size(), 31u);
    const std::string shortPath = "/mnt/m/A.BIN";  // 12 characters
    g_layer.answer = 0x1009;
    EXPECT_EQ(CS_AviFileIf::Remove(longPath.c_str()), 0x210Au);
    EXPECT_EQ(CS_AviFileIf::Remove(shortPath.c_str()), 0x210Au);
    EXPECT_EQ(CS_AviFileIf::GetWatchDog(), 0u) << "no operation in progress";
    std::vector<posix::BlogRecord> records = Records();
    // Each failed call writes two records, the result first and the path second, so results sit at
    // 0 and 2 and paths at 1 and 3.
    ASSERT_EQ(records.size(), 4u);
    for (int k : {0, 2}) {
        EXPECT_EQ(Code(records[k]), 4203u);
        EXPECT_EQ(records[k].bytes[2], 200) << "log id 200";
        EXPECT_EQ(Word(records[k], 0), 14u);
        EXPECT_EQ(Word(records[k], 1), 0x100Cu);
        EXPECT_EQ(Word(records[k], 2), 0x1009u) << "the media core's result";
        EXPECT_NE(Word(records[k], 3), 0u) << "the reporting line";
    }
    EXPECT_EQ(Code(records[1]), 4189u);
    // A path that fills all 20 bytes leaves no room for a terminator, so the length is given. The
    // 12-character path below is read up to its terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(records[1].bytes.data() + 4), 20), longPath.substr(11));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(records[3].bytes.data() + 4)), shortPath);
}

// A find's record carries the media core's, field by field; an empty find still leaves it
// overwritten; a context overwritten since its search is refused before the media core
// would read it.
TEST_F(AviFileIfLayer, TheFindRecordsTravelFieldByFieldAndADamagedContextIsRefused) {
    std::strcpy(g_layer.found.name, "AVIN0001.INP");
    g_layer.found.attribute[0] = 1;  // hidden
    g_layer.found.attribute[4] = 1;  // read-only
    g_layer.found.size = 8192;
    // The two-byte fields have the low byte first: 0x1C, 0x02 is 0x021C, or 540, and 0xEA, 0x07 is
    // 0x07EA, or 2026.
    const uint8_t created[10] = {0x1C, 0x02, 0xEA, 0x07, 12, 30, 9, 15, 2, 0};  // zone 540, 2026-12-30 09:15:02
    std::memcpy(g_layer.found.creation.bytes, created, sizeof created);
    std::strcpy(g_layer.found.prefix, "/mnt/m");
    CS_AviFindInfo info;
    // Filled with a pattern so that a field the interface failed to write would show up as 0xA5
    // bytes and not as a plausible zero.
    std::memset(&info, 0xA5, sizeof info);
    ASSERT_EQ(CS_AviFileIf::FindFirst("/mnt/m/AVF_INFO/*", &info), 0u);
    EXPECT_STREQ(info.name, "AVIN0001.INP");
    EXPECT_EQ(info.kind, CS_AVI_ENTRY_FILE);
    EXPECT_EQ(info.attributes[0], 1u);
    EXPECT_EQ(info.attributes[1], 1u);
    EXPECT_EQ(info.size, 8192u);
    EXPECT_EQ(info.dateTime[kCsAviCreated].timeZone, 540);
    EXPECT_EQ(info.dateTime[kCsAviCreated].year, 2026u);
    EXPECT_EQ(info.dateTime[kCsAviCreated].second, 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.trailer)), "/mnt/m") << "the prefix rides along";

    // Two steps of the search, then the context overwritten: the next step never reaches the
    // media core.
    ASSERT_EQ(CS_AviFileIf::FindNext(&info), 0u);
    EXPECT_EQ(info.name[0], 'B');
    ASSERT_EQ(CS_AviFileIf::FindNext(&info), 0u);
    EXPECT_EQ(info.name[0], 'C');
    g_layer.calls.clear();
    // Only a copy is damaged, so the intact record can take its next step afterwards.
    CS_AviFindInfo damaged = info;
    // Bytes 100 to 163 change, while byte 0, which the recording layer counts with, stays as it
    // was. The refusal must therefore come from a check that covers more than the part in use.
    std::memset(damaged.context + 100, 0x5A, 64);
    EXPECT_EQ(CS_AviFileIf::FindNext(&damaged), 0x2006u) << "the media core's invalid parameter";
    CS_AviFindInfo blank{};
    EXPECT_EQ(CS_AviFileIf::FindNext(&blank), 0x2006u) << "a record no search filled";
    EXPECT_TRUE(g_layer.calls.empty());
    ASSERT_EQ(CS_AviFileIf::FindNext(&info), 0u) << "the intact record goes on";
    EXPECT_EQ(info.name[0], 'D');

    g_layer.answer = 0x1008;
    // The earlier entry is wiped first, so the name found in the record can come only from this
    // failing search.
    g_layer.found = CS_AviMprFindInfo{};
    std::strcpy(g_layer.found.name, "WHAT.IT.SAID");
    EXPECT_EQ(CS_AviFileIf::FindFirst("/mnt/m/NONE/*", &info), INT_ERCD_NO_MORE_FILES);
    EXPECT_STREQ(info.name, "WHAT.IT.SAID") << "the record holds what the media core returned";
}

}  // namespace file_if_test
