// The accessory firmware on the card: the version record, the image handed over through the
// shared area, the files removed only after a successful update, refusals of an image that
// does not fit or a version file that cannot be compared, and the service host's check and
// transfer start. The card is a fake behind the file operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/mode/tests/mode_run.h"

namespace {

struct FakeCard {
    std::map<std::string, std::vector<uint8_t>> files;
    std::vector<std::string> removed;
    std::map<uint32_t, std::pair<std::string, size_t>> open;
    uint32_t next = 1;
};
FakeCard& card() {
    static FakeCard c;
    return c;
}

int32_t f_open(const char* path, uint32_t* handle) {
    if (card().files.count(path) == 0) return 1;
    *handle = card().next++;
    card().open[*handle] = {path, 0};
    return 0;
}
int32_t f_size(uint32_t handle, uint32_t* out) {
    auto it = card().open.find(handle);
    if (it == card().open.end()) return 1;
    *out = static_cast<uint32_t>(card().files[it->second.first].size());
    return 0;
}
int32_t f_read(uint32_t handle, void* buffer, uint32_t length) {
    auto it = card().open.find(handle);
    if (it == card().open.end()) return 0;
    const std::vector<uint8_t>& bytes = card().files[it->second.first];
    size_t n = std::min<size_t>(length, bytes.size() - it->second.second);
    std::memcpy(buffer, bytes.data() + it->second.second, n);
    it->second.second += n;
    return static_cast<int32_t>(n);
}
int32_t f_close(uint32_t handle) { return card().open.erase(handle) == 1 ? 0 : 1; }
int32_t f_remove(const char* path) {
    card().removed.push_back(path);
    return card().files.erase(path) == 1 ? 0 : 1;
}
int32_t f_rmdir(const char* path) {
    card().removed.push_back(path);
    return 0;
}
const ModeAccyFileOps kFakeOps = {f_open, f_size, f_read, f_close, f_remove, f_rmdir};

constexpr const char* kBin = "/dev/vx/ACCY/ACCYFIRM.BIN";
constexpr const char* kDat = "/dev/vx/ACCY/ACCYFIRM.DAT";
const std::vector<uint8_t> kVersionFile = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

class Accy : public ModeRun {
protected:
    void SetUp() override {
        ModeRun::SetUp();
        card() = FakeCard{};
        mode_ctrl_AccySetFileOps(&kFakeOps);
        CMN_GetConfData(CNF_AV_DATAFLOW, &area_);
        ASSERT_NE(area_.logical, nullptr);
        open_traffic();
    }
    void TearDown() override {
        mode_ctrl_AccySetFileOps(nullptr);
        ModeRun::TearDown();
    }

    void put_files(size_t image_size) {
        std::vector<uint8_t> image(image_size);
        for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7);
        card().files[kBin] = image;
        card().files[kDat] = kVersionFile;
    }
    std::vector<std::vector<uint8_t>> lens_end_events() {
        std::vector<std::vector<uint8_t>> out;
        for (const EvntBytes& m : evnt_) {
            if ((m[2] | m[3] << 8) == 0x705B) out.push_back({m[4]});
        }
        return out;
    }

    CmnCnfData area_{};
};

TEST_F(Accy, TheImageGoesThroughTheSharedAreaAndTheFilesGoOnlyAfterTheUpdateSucceeded) {
    put_files(1000);
    silent_.insert(EXTIF_CMD_ID_LENS_UPDATE);
    ASSERT_EQ(mode_ctrl_AccySendBin(), 0);
    EXPECT_EQ(sent_count(EXTIF_CMD_ID_LENS_UPDATE), 1);
    ASSERT_EQ(sent_count(EXTIF_CMD_ID_LENS_UPDATE_VERSION), 1);
    // The record {D0, D1, D2, D3, D5, D4, D9, D8, D7, D6}, as the companion receives it.
    std::vector<uint8_t> record = sent_payloads(EXTIF_CMD_ID_LENS_UPDATE_VERSION).at(0);
    EXPECT_EQ(std::vector<uint8_t>(record.begin(), record.begin() + 10),
              (std::vector<uint8_t>{2, 1, 3, 4, 6, 5, 10, 9, 8, 7}));
    EXPECT_EQ(std::memcmp(area_.logical, card().files[kBin].data(), 1000), 0);
    EXPECT_TRUE(card().removed.empty()) << "nothing is removed while the update runs";

    silent_.clear();
    pump();
    EXPECT_EQ(card().removed, (std::vector<std::string>{kDat, kBin, "/dev/vx/ACCY"}));
    EXPECT_EQ(lens_end_events(), (std::vector<std::vector<uint8_t>>{{0}}));
}

TEST_F(Accy, AFailedUpdateKeepsTheFilesForAnotherTryAndReportsOne) {
    put_files(1000);
    answers_[EXTIF_CMD_ID_LENS_UPDATE] = std::vector<uint8_t>(16, 0);
    answers_[EXTIF_CMD_ID_LENS_UPDATE][0] = 1;
    ASSERT_EQ(mode_ctrl_AccySendBin(), 0);
    pump();
    EXPECT_TRUE(card().removed.empty());
    EXPECT_EQ(card().files.size(), 2u);
    EXPECT_EQ(lens_end_events(), (std::vector<std::vector<uint8_t>>{{1}}));
}

TEST_F(Accy, AnImageLargerThanTheSharedAreaIsRefusedAndNothingIsSent) {
    put_files(area_.size + 1);
    EXPECT_EQ(mode_ctrl_AccySendBin(), 1);
    EXPECT_EQ(sent_count(EXTIF_CMD_ID_LENS_UPDATE), 0);
    uint8_t answer = 0;
    mode_ctrl_AccyUpdateStart(&answer);
    EXPECT_EQ(answer, MODE_ACCY_ANSWER_NG);
    EXPECT_EQ(sent_count(EXTIF_CMD_ID_LENS_UPDATE), 0) << "the image is never sent cut";
    EXPECT_TRUE(card().removed.empty());
}

TEST_F(Accy, AVersionFileShorterThanItsRecordDoesNotApplyWhenChecksAreOn) {
    put_files(100);
    EXPECT_EQ(mode_ctrl_AccyCheckDat(), 0) << "version checks off: the update applies";
    ASSERT_EQ(CMN_BkupWrite(0x1134600, 1), 0);
    card().files[kDat] = {1, 2, 3, 4, 5};
    EXPECT_EQ(mode_ctrl_AccyCheckDat(), 1);
    card().files.erase(kDat);
    EXPECT_EQ(mode_ctrl_AccyCheckDat(), 1);
}

TEST_F(Accy, WithoutTheFolderTheHostIsAnsweredF0AndGetsTheDefaultVersionRecord) {
    uint8_t answer = 0;
    mode_ctrl_AccyExistCheck(&answer);
    EXPECT_EQ(answer, MODE_ACCY_ANSWER_NG);
    EXPECT_EQ(mode_ctrl_AccyFileExists(), 1);
    answer = 0;
    mode_ctrl_AccyUpdateStart(&answer);
    EXPECT_EQ(answer, MODE_ACCY_ANSWER_NG);
    ASSERT_EQ(sent_count(EXTIF_CMD_ID_LENS_UPDATE_VERSION), 1);
    std::vector<uint8_t> record = sent_payloads(EXTIF_CMD_ID_LENS_UPDATE_VERSION).at(0);
    EXPECT_EQ(std::vector<uint8_t>(record.begin(), record.begin() + 10),
              (std::vector<uint8_t>{0, 0, 0, 0xA0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Accy, TheHostsTransferStartAnswersOneAndLeavesTheFiles) {
    put_files(500);
    uint8_t answer = 0;
    mode_ctrl_AccyExistCheck(&answer);
    EXPECT_EQ(answer, MODE_ACCY_ANSWER_OK);
    mode_ctrl_AccyUpdateStart(&answer);
    EXPECT_EQ(answer, MODE_ACCY_ANSWER_OK);
    EXPECT_EQ(sent_count(EXTIF_CMD_ID_LENS_UPDATE), 1);
    pump();
    EXPECT_TRUE(card().removed.empty());
}

// The lens update as an application: a version file that cannot be compared removes the
// files and reports the end with 1; the camera rests in FIRMUP until a pre-off.
TEST_F(Accy, TheFirmwareApplicationWithACorruptVersionFileRemovesTheFilesAndReportsOne) {
    put_files(100);
    card().files[kDat] = {0xFF};
    ASSERT_EQ(CMN_BkupWrite(0x1134600, 1), 0);
    boot_into(MODE_APP_FIRMUP);
    EXPECT_EQ(state(), std::make_pair(MODE_MAIN_FIRMUP, uint16_t{2}));
    EXPECT_EQ(sent_count(EXTIF_CMD_ID_LENS_CURRENT_VERSION), 1);
    EXPECT_EQ(sent_count(EXTIF_CMD_ID_LENS_UPDATE), 0);
    EXPECT_EQ(card().removed, (std::vector<std::string>{kDat, kBin, "/dev/vx/ACCY"}));
    EXPECT_EQ(lens_end_events(), (std::vector<std::vector<uint8_t>>{{1}}));
    // Another application is refused: only a pre-off leaves.
    ASSERT_EQ(ask(MODE_APP_REC), 0);
    pump();
    EXPECT_EQ(state().first, MODE_MAIN_FIRMUP);
}

}  // namespace
