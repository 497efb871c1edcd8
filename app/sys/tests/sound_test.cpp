// Sound control: beeps as EXTIF requests to the companion processor, the volume masks, the
// microphone and the beep data from the card.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/cmn.h"
#include "app/extif/extif.h"
#include "app/stg/tests/stg_fixture.h"
#include "app/sys/sys_sound.h"
#include "platform/bkup/bkup.h"
#include "platform/hw/hw.h"

namespace {

// A code means something only together with its message id: 0x0002 is a volume under both ids, and
// 0x8004 ends a beep under one and an input selection under the other. That is why the counts
// below take both.
constexpr uint32_t kBeepMid = 0x0120;
constexpr uint32_t kAudioMid = 0x0130;
constexpr uint16_t kPlay = 0x0000;
constexpr uint16_t kPlayPrecomp = 0x8004;
constexpr uint16_t kSoundVolume = 0x0002;
constexpr uint16_t kAudioVolume = 0x0002;
constexpr uint16_t kAudioInsel = 0x0006;
constexpr uint16_t kAudioInselCmp = 0x8004;

// The card as the file system would give it: files below the sandbox's "card" folder.
int32_t card_open(const char* path, int32_t* handle, int32_t) {
    // The prefix is cut by its length, eight characters, without being compared.
    // "/dev/vx/BEEPDATA.BIN" becomes "/card/BEEPDATA.BIN" in the sandbox, and a path shorter than
    // the prefix would make substr throw.
    std::string name = std::string(path).substr(std::string("/dev/vx/").size());
    int fd = ::open(sys::host_path("/card/" + name).c_str(), O_RDONLY);
    // A missing file is reported as -1 and leaves *handle as it was.
    if (fd < 0) return -1;
    *handle = fd;
    return 0;
}
int32_t card_read(int32_t handle, void* buffer, uint32_t length) {
    return static_cast<int32_t>(::read(handle, buffer, length));
}
int32_t card_close(int32_t handle) { return ::close(handle); }
// The first block reads, then the medium fails.
int32_t failing_read(int32_t handle, void* buffer, uint32_t length) {
    // The count lasts as long as the process, not the case: only the first call of the whole run
    // reads, and each later one returns -1.
    static int calls = 0;
    return ++calls == 1 ? card_read(handle, buffer, length) : -1;
}

// The media server's audio-input-ready flag, as the program start hands the sound control
// MPRSRV_SetAudioInReady and MPRSRV_NotifyAudioInReady: the flag and the ready notices.
std::atomic<uint32_t> s_audio_in_ready{0};
// Nothing sets this count back between cases, so a case compares it with a value it took
// beforehand.
std::atomic<int> s_audio_in_notices{0};
void set_audio_in_ready(uint32_t value) { s_audio_in_ready = value; }
void notify_audio_in_ready() {
    s_audio_in_ready = 1;
    ++s_audio_in_notices;
}

// Fixture that plays the companion processor's part. What the sound control sends is read back
// from dev_->sent(), and the companion's answers are fed in through extif_sys_ipcm_RecvMsg. Cases
// count messages relative to a number taken at their start, because set-up itself may already have
// caused some.
class Sound : public stgtest::StgMachine {
protected:
    void SetUp() override {
        StgMachine::SetUp();
        // Both sets of entries are installed anew for each case, so one that swaps in failing_read
        // or empty audio-in entries does not affect the next.
        SOUND_CTRL_SetFileOps(SoundFileOps{card_open, card_read, card_close});
        SOUND_CTRL_SetAudioInOps(SoundAudioInOps{set_audio_in_ready, notify_audio_in_ready});
        SOUND_CTRL_Init();
        SOUND_CTRL_SetMasks(0xFFFFFFFFu);
        // Only bit 1 may wait behind a playing beep. The queueing case relies on this: 1u << 1 is
        // queued, while 1u << 3 is dropped.
        SOUND_CTRL_SetQueueMask(0x2);
        // A beep still playing from an earlier case would hold the player.
        end_of_play();
    }
    size_t plays() { return sent_count(kBeepMid, kPlay); }
    // The first play request's payload (bytes 4.. of the message).
    std::vector<uint8_t> last_play() {
        // Each match overwrites the one before, so the newest play request is what remains. The
        // result is empty when none was sent, so a caller checks plays() before indexing into it.
        std::vector<uint8_t> last;
        for (const ipcm_test::SentMessage& m : dev_->sent()) {
            // The first four bytes of the message are left out, so index 0 here is byte 4 of the
            // message.
            if (m.message_id == kBeepMid && m.code() == kPlay) last.assign(m.bytes.begin() + 4, m.bytes.end());
        }
        return last;
    }
    // Delivers an empty play completion as if the companion had sent it. The sound control then
    // either starts the waiting beep or frees the player, and settle() comes before the case looks
    // at the outcome.
    void end_of_play() {
        std::vector<uint8_t> m = ipcm_test::message(kPlayPrecomp, {});
        extif_sys_ipcm_RecvMsg(kBeepMid, 0, m.data(), static_cast<uint32_t>(m.size()));
        settle();
    }
    static void write_card_file(const char* name, const std::vector<uint8_t>& bytes) {
        // Opening for output truncates, so writing a name again replaces the old contents, and an
        // empty vector leaves a file of length zero. The stream closes on return, so a load that
        // follows sees every byte.
        std::ofstream out(sys::host_path(std::string("/card/") + name, true), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static uint8_t* samples() { return static_cast<uint8_t*>(hw::ram_ptr(SOUND_CTRL_SAMPLE_BASE, 256)); }
};

TEST_F(Sound, OneBeepPlaysAndOneMayWait) {
    size_t before = plays();
    EXPECT_EQ(SOUND_CTRL_ReqBeep(1u << 0), SOUND_CTRL_PLAYED);
    ASSERT_EQ(plays(), before + 1);
    std::vector<uint8_t> p = last_play();
    EXPECT_EQ(p[1], 255);
    // The two lengths have opposite byte orders. 4128 is 0x1020 and arrives as 0x20, 0x10; 17376
    // is 0x0043E0 and arrives as 0x00, 0x43, 0xE0.
    EXPECT_EQ(p[2] | p[3] << 8, 4128) << "first block length";
    EXPECT_EQ((p[4] << 16) | (p[5] << 8) | p[6], 17376) << "second block length, most significant first";
    EXPECT_EQ(p[7], 11);
    uint32_t first = 0;
    std::memcpy(&first, p.data() + 8, 4);
    // The address is sent with its top bit set, so 0x12C91E00 goes out as 0x92C91E00.
    EXPECT_EQ(first, 0x12C91E00u | 0x80000000u);

    EXPECT_EQ(SOUND_CTRL_ReqBeep(1u << 1), SOUND_CTRL_QUEUED);
    EXPECT_EQ(SOUND_CTRL_ReqBeep(1u << 1), SOUND_CTRL_QUEUE_FULL);
    // A dropped beep also returns SOUND_CTRL_PLAYED, so the return value does not prove that
    // anything was sent; the unchanged plays() count does.
    EXPECT_EQ(SOUND_CTRL_ReqBeep(1u << 3), SOUND_CTRL_PLAYED) << "not a sound that waits: dropped";
    EXPECT_EQ(plays(), before + 1);
    end_of_play();
    EXPECT_EQ(plays(), before + 2) << "the waiting beep plays at the end of the first";
    // The first completion handed the player straight to the waiting beep, so a second completion
    // is needed before it is free.
    EXPECT_FALSE(SOUND_CTRL_PlayerFree());
    end_of_play();
    EXPECT_TRUE(SOUND_CTRL_PlayerFree());
}

TEST_F(Sound, TheRestrictedStateLetsOnlyThreeSoundsPlay) {
    SOUND_CTRL_SetVolume(18);
    size_t before = plays();
    EXPECT_EQ(SOUND_CTRL_ReqBeep(1u << 0), SOUND_CTRL_PLAYED);
    EXPECT_EQ(plays(), before) << "skipped, and the player is free again";
    EXPECT_TRUE(SOUND_CTRL_PlayerFree());
    EXPECT_EQ(SOUND_CTRL_ReqBeep(1u << 12), SOUND_CTRL_PLAYED);
    EXPECT_EQ(plays(), before + 1);
    end_of_play();

    SOUND_CTRL_Restrict();
    // Setting the volume to 16 after Restrict() does not lift the restriction: bit 0 stays silent
    // until AllowAll().
    SOUND_CTRL_SetVolume(16);
    SOUND_CTRL_ReqBeep(1u << 0);
    EXPECT_EQ(plays(), before + 1);
    SOUND_CTRL_AllowAll();
    SOUND_CTRL_ReqBeep(1u << 0);
    EXPECT_EQ(plays(), before + 2);
    end_of_play();
    SOUND_CTRL_SetVolume(1);  // off
    SOUND_CTRL_ReqBeep(1u << 2);
    EXPECT_EQ(plays(), before + 2);
}

// A start (the power-on's) while a beep of before still plays and the sounds are restricted:
// the player is free and every sound may play again.
TEST_F(Sound, AStartWhileABeepPlaysAndSoundsAreRestrictedBeginsFreeWithEverySound) {
    EXPECT_EQ(SOUND_CTRL_ReqBeep(1u << 0), SOUND_CTRL_PLAYED);  // its end never comes
    SOUND_CTRL_Restrict();
    size_t before = plays();
    // The beep is still unfinished here, so the start itself has to drop both the playing state
    // and the restriction. The masks are set again after it, as in SetUp().
    SOUND_CTRL_Init();
    SOUND_CTRL_SetMasks(0xFFFFFFFFu);
    EXPECT_TRUE(SOUND_CTRL_PlayerFree());
    SOUND_CTRL_SetVolume(16);
    EXPECT_EQ(SOUND_CTRL_ReqBeep(1u << 0), SOUND_CTRL_PLAYED);
    EXPECT_EQ(plays(), before + 1) << "played at once, neither held by the beep of before nor restricted";
    end_of_play();
}

TEST_F(Sound, ABeepWithoutARowFreesThePlayerAtOnce) {
    size_t before = plays();
    EXPECT_EQ(SOUND_CTRL_ReqBeep(1u << 20), SOUND_CTRL_PLAYED);
    EXPECT_TRUE(SOUND_CTRL_PlayerFree());
    // Bit 4 is not in the queue mask, so with a busy player it would be dropped and still return
    // SOUND_CTRL_PLAYED. Only the count on the next line shows that it was really sent.
    EXPECT_EQ(SOUND_CTRL_ReqBeep(1u << 4), SOUND_CTRL_PLAYED);
    EXPECT_EQ(plays(), before + 1);
}

TEST_F(Sound, VolumesFollowTheirSettings) {
    size_t volume = sent_count(kAudioMid, kAudioVolume);
    SOUND_CTRL_SetAudioVolume(8);
    EXPECT_EQ(sent_count(kAudioMid, kAudioVolume), volume) << "8 and above send nothing";
    // The setting is masked before it is judged: 0x15 is 21, above the limit of 8, but its low
    // four bits give 5, so a message goes out.
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_VOLUME, 0x15), STG_OK);
    settle();
    EXPECT_EQ(sent_count(kAudioMid, kAudioVolume), volume + 1);
    uint8_t level = 0;
    for (const ipcm_test::SentMessage& m : dev_->sent()) {
        if (m.message_id == kAudioMid && m.code() == kAudioVolume) level = m.bytes[4];
    }
    EXPECT_EQ(level, 5) << "the low four bits";
    size_t signals = sent_count(kBeepMid, kSoundVolume);
    // Through the setting, 18 acts like SOUND_CTRL_SetVolume(18) in the restricted case: the beep
    // for bit 0 is skipped.
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_AUDIO_SIGNALS, 18), STG_OK);
    settle();
    EXPECT_EQ(sent_count(kBeepMid, kSoundVolume), signals + 1);
    size_t before = plays();
    SOUND_CTRL_ReqBeep(1u << 0);
    EXPECT_EQ(plays(), before) << "only the restricted sounds now";
}

TEST_F(Sound, TheMicrophoneFollowsItsInformation) {
    ASSERT_EQ(Bkup_write(0x1103100, 0), 0);
    std::vector<uint8_t> e(28, 0);
    e[2] = 0x4E;
    e[3] = 0x70;
    e[6] = 2;
    e[7] = 3;
    EXPECT_EQ(SOUND_CTRL_SendEventNotifyCb(e.data()), 0);
    // Starting from 9 makes an entry that SOUND_CTRL_GetMic left unwritten show up in the checks.
    uint8_t mic[2] = {9, 9};
    ASSERT_EQ(SOUND_CTRL_GetMic(mic), 0);
    EXPECT_EQ(mic[0], 1);
    EXPECT_EQ(mic[1], 0);
    // The low two bits of this status byte follow the result: 0x1 for the pair 1, 0 here and 0x2
    // for the pair 1, 1 below. The mask leaves the other bits unchecked.
    EXPECT_EQ(pRam_VarselAddr_L_1[0x20] & 0x3, 0x1);

    ASSERT_EQ(Bkup_write(0x1103100, 1), 0);
    std::vector<uint8_t> f(28, 0);
    f[2] = 0x4E;
    f[3] = 0x70;
    f[4] = 1;
    f[5] = 1;
    SOUND_CTRL_SendEventNotifyCb(f.data());
    SOUND_CTRL_GetMic(mic);
    EXPECT_EQ(mic[0], 1);
    EXPECT_EQ(mic[1], 1);
    EXPECT_EQ(pRam_VarselAddr_L_1[0x20] & 0x3, 0x2);
    // The setting takes effect at the next SOUND_CTRL_GetMic, with no new event: the first entry
    // goes from 1 to 2.
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_MOVIE_SOUND, 1), STG_OK);
    SOUND_CTRL_GetMic(mic);
    EXPECT_EQ(mic[0], 2) << "no movie sound";
}

TEST_F(Sound, SelectingTheMicrophoneWaitsForTheCompanion) {
    size_t before = sent_count(kAudioMid, kAudioInsel);
    uint8_t selection[2] = {1, 0};
    // Set beforehand so that the clearing done by SOUND_CTRL_SelectMic can be seen.
    s_audio_in_ready = 1;
    const int notices = s_audio_in_notices;
    EXPECT_EQ(SOUND_CTRL_SelectMic(selection), 0);
    EXPECT_EQ(sent_count(kAudioMid, kAudioInsel), before + 1);
    EXPECT_EQ(s_audio_in_ready.load(), 0u) << "cleared before the input changes";
    EXPECT_EQ(s_audio_in_notices.load(), notices);
    std::vector<uint8_t> m = ipcm_test::message(kAudioInselCmp, {});
    extif_sys_ipcm_RecvMsg(kAudioMid, 0, m.data(), static_cast<uint32_t>(m.size()));
    settle();
    EXPECT_EQ(s_audio_in_ready.load(), 1u);
    EXPECT_EQ(s_audio_in_notices.load(), notices + 1) << "one notice, at the companion's completion";

    // Without the media server's entries (a program that runs none) the selection still goes
    // to the companion, and its completion tells nobody.
    SOUND_CTRL_SetAudioInOps(SoundAudioInOps{});
    EXPECT_EQ(SOUND_CTRL_SelectMic(selection), 0);
    EXPECT_EQ(sent_count(kAudioMid, kAudioInsel), before + 2);
    extif_sys_ipcm_RecvMsg(kAudioMid, 0, m.data(), static_cast<uint32_t>(m.size()));
    settle();
    EXPECT_EQ(s_audio_in_notices.load(), notices + 1);
}

TEST_F(Sound, BeepDataThatCannotBeReadWholeChangesNothing) {
    // The fill differs from the 0x55 in the files, so any byte copied into the sample area by a
    // failed load would show.
    std::memset(samples(), 0xAA, 256);
    const SoundBeepEntry* table = SOUND_CTRL_GetTable();
    EXPECT_EQ(SOUND_CTRL_LoadBeepData(), 255) << "no files on the card";
    // One byte over the limit. The table file is written as well, so its absence cannot be the
    // cause of the 255.
    write_card_file("BEEPDATA.BIN", std::vector<uint8_t>(SOUND_CTRL_SAMPLE_MAX + 1, 0x55));
    write_card_file("BEEPDATA.csv", {'\t', '\t'});
    EXPECT_EQ(SOUND_CTRL_LoadBeepData(), 255) << "larger than the sample area";
    write_card_file("BEEPDATA.BIN", {});
    EXPECT_EQ(SOUND_CTRL_LoadBeepData(), 255) << "empty";
    write_card_file("BEEPDATA.BIN", std::vector<uint8_t>(5000, 0x55));
    // The first block has been read by the time the failure comes, so the 0xAA checks below show
    // that a partly read file leaves nothing in the sample area.
    SOUND_CTRL_SetFileOps(SoundFileOps{card_open, failing_read, card_close});
    EXPECT_EQ(SOUND_CTRL_LoadBeepData(), 255) << "a read that fails part-way";
    EXPECT_EQ(samples()[0], 0xAA);
    EXPECT_EQ(samples()[255], 0xAA);
    // The same pointer as before the loads means that the table in use was not exchanged.
    EXPECT_EQ(SOUND_CTRL_GetTable(), table);
}

TEST_F(Sound, BeepDataFromTheCardReplacesTheTable) {
    std::vector<uint8_t> bin(300);
    for (size_t i = 0; i < bin.size(); ++i) bin[i] = static_cast<uint8_t>(i);
    write_card_file("BEEPDATA.BIN", bin);
    // The fields are first offset, second offset, first length, second length. Offsets count from
    // SOUND_CTRL_SAMPLE_BASE, but a second offset of 0 means no second block: the chime row gets
    // address 0, not the base.
    std::string csv = "beep\t\t00000000,00000128,00000064,00000032,\n"
                      "chime\t\t00000192,00000000,00000016,00000000,\n";
    write_card_file("BEEPDATA.csv", std::vector<uint8_t>(csv.begin(), csv.end()));
    ASSERT_EQ(SOUND_CTRL_LoadBeepData(), 0);
    EXPECT_EQ(samples()[0], 0);
    EXPECT_EQ(samples()[200], 200);
    const SoundBeepEntry* table = SOUND_CTRL_GetTable();
    EXPECT_EQ(table[0].bit, 1u);
    EXPECT_EQ(table[0].first_address, SOUND_CTRL_SAMPLE_BASE);
    EXPECT_EQ(table[0].second_address, SOUND_CTRL_SAMPLE_BASE + 128);
    EXPECT_EQ(table[0].first_length, 64);
    EXPECT_EQ(table[0].second_length[2], 32);
    EXPECT_EQ(table[0].parameter, 10);
    EXPECT_EQ(table[1].first_address, SOUND_CTRL_SAMPLE_BASE + 192);
    EXPECT_EQ(table[1].second_address, 0u);
    EXPECT_EQ(table[2].bit, 0u) << "rows the file does not give stay empty";
}

TEST_F(Sound, WithoutTheTableFileTheSamplesLoadAndTheTableIsEmpty) {
    std::vector<uint8_t> bin(200, 0x5A);
    write_card_file("BEEPDATA.BIN", bin);
    // Only the sample file is required. Without the table file the load still returns 0, yet it
    // replaces the earlier table with an empty one.
    ASSERT_EQ(SOUND_CTRL_LoadBeepData(), 0);
    EXPECT_EQ(samples()[0], 0x5A);
    EXPECT_EQ(samples()[199], 0x5A);
    const SoundBeepEntry* table = SOUND_CTRL_GetTable();
    for (int row = 0; row < SOUND_CTRL_SOUNDS; ++row) {
        EXPECT_EQ(table[row].bit, 0u) << row;
        EXPECT_EQ(table[row].first_address, 0u) << row;
    }
    // No row sounds: a request frees the player at once.
    size_t before = plays();
    EXPECT_EQ(SOUND_CTRL_ReqBeep(0x1), 1);
    settle();
    EXPECT_EQ(plays(), before);
    EXPECT_TRUE(SOUND_CTRL_PlayerFree());
}

// One table line and what row 0 should hold after loading it. The numbers count only when parsed
// is true.
struct CsvCase {
    const char* what;
    const char* fields;  // the four fields with their separators, after the two tabs
    bool parsed;
    uint32_t first_offset, second_offset, first_length, second_length;
};
// Each field is exactly eight characters wide before its comma, and blanks may pad either side of
// the digits but not split them. In the last case the first eight characters are "256,1024", which
// is no number.
const CsvCase kCsvCases[] = {
    {"zero-padded", "00000256,00001024,00000064,00000032,", true, 256, 1024, 64, 32},
    {"blank-padded on the left", "     256,    1024,      64,      32,", true, 256, 1024, 64, 32},
    {"blank-padded on the right", "256     ,1024    ,64      ,32      ,", true, 256, 1024, 64, 32},
    {"blanks on both sides", "  256   ,       0,   64   ,       0,", true, 256, 0, 64, 0},
    {"a field of blanks", "     256,        ,      64,      32,", false, 0, 0, 0, 0},
    {"a blank inside the number", "   2 56 ,    1024,      64,      32,", false, 0, 0, 0, 0},
    {"a letter", "     25x,    1024,      64,      32,", false, 0, 0, 0, 0},
    {"a field too short", "256,1024,64,32,", false, 0, 0, 0, 0},
};

TEST_F(Sound, TableFieldsAreEightCharactersOfADecimalNumber) {
    write_card_file("BEEPDATA.BIN", std::vector<uint8_t>(2000, 1));
    for (const CsvCase& c : kCsvCases) {
        SCOPED_TRACE(c.what);
        std::string csv = std::string("beep\t\t") + c.fields + "\n";
        write_card_file("BEEPDATA.csv", std::vector<uint8_t>(csv.begin(), csv.end()));
        ASSERT_EQ(SOUND_CTRL_LoadBeepData(), 0);
        const SoundBeepEntry& row = SOUND_CTRL_GetTable()[0];
        // A rejected line does not fail the load, it only leaves the row empty. These cases come
        // after ones that filled row 0, so they also show that each load starts from a cleared
        // table.
        if (!c.parsed) {
            EXPECT_EQ(row.bit, 0u);
            continue;
        }
        EXPECT_EQ(row.bit, 1u);
        EXPECT_EQ(row.first_address, SOUND_CTRL_SAMPLE_BASE + c.first_offset);
        EXPECT_EQ(row.second_address, c.second_offset == 0 ? 0u : SOUND_CTRL_SAMPLE_BASE + c.second_offset);
        EXPECT_EQ(row.first_length, c.first_length);
        // Puts the three bytes together, most significant first: 32 is stored as 0, 0, 32.
        EXPECT_EQ(uint32_t(row.second_length[0]) << 16 | uint32_t(row.second_length[1]) << 8 | row.second_length[2],
                  c.second_length);
    }
}

TEST_F(Sound, ATableFileOverItsSizeIsReadAsFarAsItGoes) {
    write_card_file("BEEPDATA.BIN", std::vector<uint8_t>(2000, 1));
    // The valid row stands at the front, so it survives when the 5043-byte file is cut; the '#'
    // filler only makes the file too long.
    std::string csv = "beep\t\t00000016,00000000,00000008,00000000,\n";
    csv += std::string(5000, '#');
    write_card_file("BEEPDATA.csv", std::vector<uint8_t>(csv.begin(), csv.end()));
    ASSERT_EQ(SOUND_CTRL_LoadBeepData(), 0);
    EXPECT_EQ(SOUND_CTRL_GetTable()[0].first_address, SOUND_CTRL_SAMPLE_BASE + 16);
}

}  // namespace
