// Sound control: beeps through the beep table and the companion processor's player, the
// volume and restricted-sound masks, the microphone selection and the beep data on the card.
#include "app/sys/sys_sound.h"

#include <fcntl.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/core/cmn.h"
#include "app/extif/extif_records.h"
#include "app/sys/sys_upcalls.h"
#include "platform/posix/posix.h"

namespace {

constexpr int32_t kSoundSem = 22;
constexpr uint32_t kTableItem = 0x1103300;  // 0..2: which built-in table
constexpr uint32_t kMicConfigItem = 0x1103100;
constexpr uint32_t kStatusByte = 0x20;  // in Varsel RAM window 1
constexpr uint16_t kMicInfoEvent = 0x704E;
constexpr uint8_t kMovieSoundOn = 16;
constexpr int32_t kLoadedRows = 32;
constexpr size_t kCsvSize = 4000;
constexpr size_t kCsvField = 8;
constexpr uint8_t kLoadedParameter = 10;
constexpr const char* kSamplePath = "/dev/vx/BEEPDATA.BIN";
constexpr const char* kTablePath = "/dev/vx/BEEPDATA.csv";

constexpr SoundBeepEntry beep(uint32_t n, uint32_t first, uint32_t second, uint16_t first_length, uint32_t second_length,
                              uint8_t parameter) {
    return SoundBeepEntry{1u << n,
                          first,
                          second,
                          first_length,
                          {static_cast<uint8_t>(second_length >> 16), static_cast<uint8_t>(second_length >> 8),
                           static_cast<uint8_t>(second_length)},
                          parameter};
}

// The built-in rows; the three built-in tables are the same in this camera.
constexpr SoundBeepEntry kBuiltIn[SOUND_CTRL_SOUNDS] = {
    beep(0, 0x12C91E00, 0x12CA6000, 4128, 17376, 11), beep(1, 0x12C92E80, 0x12CAA400, 9312, 66736, 3),
    beep(2, 0x12C95300, 0, 4416, 0, 13),              beep(3, 0x12C96480, 0x12CBA900, 4128, 17376, 11),
    beep(4, 0x12C97500, 0x12CBED00, 4128, 13920, 9),  beep(5, 0x12C98580, 0x12CC2380, 4128, 7856, 4),
    beep(6, 0x12C99600, 0x12CC4280, 4128, 7024, 4),   beep(7, 0x12C9A680, 0x12CC5E00, 4128, 17376, 11),
    beep(8, 0x12C9B700, 0x12CCA200, 4128, 13920, 9),  beep(9, 0x12C9C780, 0, 4416, 0, 4),
    beep(10, 0x12C9D900, 0, 8160, 0, 12),             beep(11, 0x12C9F900, 0x12CCD880, 4704, 17984, 12),
    beep(12, 0x12CA0B80, 0, 4128, 0, 4),              beep(13, 0x12CA1C00, 0, 4128, 0, 4),
    beep(14, 0x12CA2C80, 0x12CD1F00, 4704, 17984, 12), beep(15, 0x12CA3F00, 0x12CD6580, 4128, 7856, 4),
    beep(16, 0x12CA4F80, 0x12CD8480, 4128, 7024, 4),
};
const SoundBeepEntry* const kBuiltInTables[3] = {kBuiltIn, kBuiltIn, kBuiltIn};

SoundBeepEntry s_loaded[kLoadedRows];

// Under semaphore 22: the queue, the flags and the microphone selection. The masks and the
// table are single words, also read by the play path outside the semaphore.
std::atomic<const SoundBeepEntry*> s_table{kBuiltIn};
std::atomic<uint8_t> s_sound_count{SOUND_CTRL_SOUNDS};
std::atomic<uint32_t> s_play_mask{0};
std::atomic<uint32_t> s_full_mask{0};
std::atomic<uint32_t> s_saved_mask{0};
std::atomic<uint32_t> s_queue_mask{0};
std::atomic<uint8_t> s_all_sounds{1};
std::atomic<uint8_t> s_player_free{1};
uint8_t s_queued = 0;
uint32_t s_ring[2];
uint8_t s_ring_write = 0;
uint8_t s_ring_read = 0;
uint8_t s_mic[2] = {0, 0};
std::atomic<uint8_t> s_request_number{0};

struct SoundLock {
    SoundLock() : ok(CMN_WaiSem(kSoundSem) == 0) {}
    ~SoundLock() {
        if (ok) CMN_SigSem(kSoundSem);
    }
    SoundLock(const SoundLock&) = delete;
    SoundLock& operator=(const SoundLock&) = delete;
    bool ok;
};

int32_t ignore(void*, uint32_t, ExtifCmdDesc*) { return 0; }
int32_t sound_ctrl_PlayDoneCb(void*, uint32_t, ExtifCmdDesc*);

void sound_ctrl_Start(const SoundBeepEntry& row) {
    static ExtifSoundPlayReq record;
    std::memset(&record, 0, sizeof record);
    record.data[0] = ++s_request_number;
    record.data[1] = 255;
    std::memcpy(record.data + 2, &row.first_length, sizeof row.first_length);
    std::memcpy(record.data + 4, row.second_length, sizeof row.second_length);
    record.data[7] = row.parameter;
    std::memcpy(record.data + 8, &row.first_address, sizeof row.first_address);
    std::memcpy(record.data + 12, &row.second_address, sizeof row.second_address);
    record.completion = ignore;
    record.ack = ignore;
    record.precomp = sound_ctrl_PlayDoneCb;
    const SysCompanionOps companion = SYS_CompanionOps();
    if (companion.sound_play == nullptr || companion.sound_play(&record) != 0) s_player_free = 1;
}

void sound_ctrl_Play(uint32_t bit) {
    const SoundBeepEntry* table = s_table;
    if ((bit & s_play_mask) != 0) {
        for (int32_t i = 0; i < s_sound_count; ++i) {
            if (table[i].bit == bit) {
                sound_ctrl_Start(table[i]);
                return;
            }
        }
    }
    s_player_free = 1;
}

int32_t sound_ctrl_PlayDoneCb(void*, uint32_t, ExtifCmdDesc*) {
    uint32_t next = 0;
    {
        SoundLock lock;
        if (s_queued != 0) {
            next = s_ring[s_ring_read];
            s_ring_read ^= 1;
            s_queued = 0;
        } else {
            s_player_free = 1;
        }
    }
    if (next != 0) sound_ctrl_Play(next);
    return 0;
}

SoundAudioInOps s_audio_in_ops{};

int32_t sound_ctrl_MicDoneCb(void*, uint32_t, ExtifCmdDesc*) {
    if (s_audio_in_ops.notify_ready != nullptr) s_audio_in_ops.notify_ready();
    return 0;
}

void apply_settings() {
    uint8_t signals = 0;
    if (SYS_GetSetting(STG_PARAM_ID_AUDIO_SIGNALS, &signals) == STG_OK) SOUND_CTRL_SetVolume(signals);
    uint8_t volume = 0;
    if (SYS_GetSetting(STG_PARAM_ID_VOLUME, &volume) == STG_OK) SOUND_CTRL_SetAudioVolume(volume & 0x0F);
}

SoundFileOps s_file_ops{};
constexpr int32_t kReadMode = 1;

// A whole small card file; false when it cannot be opened or read, or holds more than `limit`
// bytes.
// The whole file, at most `limit` bytes; with `truncate` a longer file gives its first
// `limit` bytes, else it fails.
bool read_file(const char* path, size_t limit, std::vector<uint8_t>* out, bool truncate = false) {
    if (s_file_ops.open == nullptr || s_file_ops.read == nullptr || s_file_ops.close == nullptr) return false;
    int32_t handle = 0;
    if (s_file_ops.open(path, &handle, kReadMode) != 0) return false;
    out->clear();
    uint8_t block[4096];
    bool ok = true;
    for (;;) {
        int32_t n = s_file_ops.read(handle, block, sizeof block);
        if (n < 0 || n > static_cast<int32_t>(sizeof block)) {
            ok = false;
            break;
        }
        if (n == 0) break;
        if (out->size() + static_cast<size_t>(n) > limit) {
            if (truncate) out->insert(out->end(), block, block + (limit - out->size()));
            else ok = false;
            break;
        }
        out->insert(out->end(), block, block + n);
    }
    s_file_ops.close(handle);
    return ok;
}

// One field of exactly eight characters: a decimal number, padded with blanks on either
// side as spreadsheets write it ("     128", "128     "). False for anything else.
bool parse_csv_field(const char* field, uint32_t* out) {
    size_t i = 0;
    while (i < kCsvField && field[i] == ' ') ++i;
    size_t digits = 0;
    uint32_t value = 0;
    for (; i < kCsvField && field[i] >= '0' && field[i] <= '9'; ++i, ++digits) {
        value = value * 10 + static_cast<uint32_t>(field[i] - '0');
    }
    while (i < kCsvField && field[i] == ' ') ++i;
    if (digits == 0 || i != kCsvField) return false;
    *out = value;
    return true;
}

// Up to 32 rows: after two tab characters in a row, four fields of exactly eight characters,
// each followed by one separator: first offset, second offset, first length, second length.
int32_t parse_table(const char* text, size_t length) {
    std::memset(s_loaded, 0, sizeof s_loaded);
    size_t at = 0;
    int32_t rows = 0;
    while (rows < kLoadedRows) {
        while (at + 1 < length && !(text[at] == '\t' && text[at + 1] == '\t')) ++at;
        if (at + 1 >= length) break;
        at += 2;
        uint32_t fields[4];
        bool ok = at + 4 * (kCsvField + 1) <= length;
        for (int32_t f = 0; ok && f < 4; ++f) {
            ok = parse_csv_field(text + at, &fields[f]);
            at += kCsvField + 1;
        }
        if (!ok) break;
        SoundBeepEntry& row = s_loaded[rows];
        row.bit = 1u << rows;
        row.first_address = SOUND_CTRL_SAMPLE_BASE + fields[0];
        row.second_address = fields[1] == 0 ? 0 : SOUND_CTRL_SAMPLE_BASE + fields[1];
        row.first_length = static_cast<uint16_t>(fields[2]);
        row.second_length[0] = static_cast<uint8_t>(fields[3] >> 16);
        row.second_length[1] = static_cast<uint8_t>(fields[3] >> 8);
        row.second_length[2] = static_cast<uint8_t>(fields[3]);
        row.parameter = kLoadedParameter;
        ++rows;
    }
    return rows;
}

}  // namespace

// ---- beeps -------------------------------------------------------------------------------------

int32_t SOUND_CTRL_ReqBeep(uint32_t bit) {
    {
        SoundLock lock;
        if (!s_player_free) {
            if ((bit & s_queue_mask) == 0) return SOUND_CTRL_PLAYED;
            if (s_queued != 0) return SOUND_CTRL_QUEUE_FULL;
            s_ring[s_ring_write] = bit;
            s_ring_write ^= 1;
            s_queued = 1;
            return SOUND_CTRL_QUEUED;
        }
        s_player_free = 0;
    }
    sound_ctrl_Play(bit);
    return SOUND_CTRL_PLAYED;
}

void SOUND_CTRL_ResetQueue() {
    SoundLock lock;
    s_queued = 0;
    s_ring_write = 0;
    s_ring_read = 0;
}

void SOUND_CTRL_SetMasks(uint32_t mask) {
    s_play_mask = mask;
    s_full_mask = mask;
    s_saved_mask = mask;
}

void SOUND_CTRL_SetQueueMask(uint32_t mask) { s_queue_mask = mask; }

// ---- volumes ------------------------------------------------------------------------------------

int32_t SOUND_CTRL_SetVolume(uint8_t value) {
    uint8_t volume = 0;
    uint8_t mute = 0;
    if (value == 16 || value == 17) {
        volume = value == 17 ? 1 : 0;
        mute = 2;
        s_play_mask = s_all_sounds ? s_full_mask.load() : SOUND_CTRL_RESTRICTED;
        s_saved_mask = s_full_mask.load();
    } else if (value == 18) {
        mute = 2;
        s_play_mask = SOUND_CTRL_RESTRICTED;
        s_saved_mask = SOUND_CTRL_RESTRICTED;
    } else {
        s_play_mask = 0;
        s_saved_mask = 0;
    }
    ExtifReqHead record{static_cast<uint32_t>(volume | (mute << 8)), nullptr};
    if (auto send = SYS_CompanionOps().sound_set_volume) send(&record);
    return 0;
}

int32_t SOUND_CTRL_SetAudioVolume(uint8_t level) {
    if (level > 7) return 0;
    ExtifReqHead record{level, nullptr};
    if (auto send = SYS_CompanionOps().sound_audio_volume) send(&record);
    return 0;
}

int32_t SOUND_CTRL_OnSettingChanged(const StgNotifyView* record) {
    if (record == nullptr) return 0;
    if (record->id == STG_PARAM_ID_AUDIO_SIGNALS) SOUND_CTRL_SetVolume(record->new_value);
    else if (record->id == STG_PARAM_ID_VOLUME) SOUND_CTRL_SetAudioVolume(record->new_value & 0x0F);
    return 0;
}

void SOUND_CTRL_Restrict() {
    if (s_play_mask != 0) s_play_mask = SOUND_CTRL_RESTRICTED;
    s_all_sounds = 0;
}

void SOUND_CTRL_AllowAll() {
    s_play_mask = s_saved_mask.load();
    s_all_sounds = 1;
}

int32_t SOUND_CTRL_Init() {
    SOUND_CTRL_ResetQueue();
    // Nothing plays at a start and every sound may: a beep or a restriction from before it
    // holds nothing now.
    s_player_free = 1;
    s_all_sounds = 1;
    int32_t choice = CMN_BkupRead(kTableItem);
    if (choice >= 0 && choice <= 2) {
        s_table = kBuiltInTables[choice];
        s_sound_count = SOUND_CTRL_SOUNDS;
    }
    apply_settings();
    return 0;
}

int32_t SOUND_CTRL_Restart() {
    SOUND_CTRL_ResetQueue();
    SOUND_CTRL_AllowAll();
    apply_settings();
    return 0;
}

// ---- microphone --------------------------------------------------------------------------------

void SOUND_CTRL_SetHostBit(uint32_t bit, uint8_t on) {
    if (bit > 6 || pRam_VarselAddr_L_1 == nullptr) return;
    std::atomic_ref<uint8_t> status(pRam_VarselAddr_L_1[kStatusByte]);
    auto mask = static_cast<uint8_t>(1u << bit);
    if (on == 1) status.fetch_or(mask);
    else status.fetch_and(static_cast<uint8_t>(~mask));
}

int32_t SOUND_CTRL_SendEventNotifyCb(const uint8_t* event) {
    if (event == nullptr) return 0;
    uint16_t code = 0;
    std::memcpy(&code, event + 2, sizeof code);
    if (code != kMicInfoEvent) return 0;
    const uint8_t* info = event + 4;
    int32_t config = CMN_BkupRead(kMicConfigItem);
    SoundLock lock;
    if (config == 0) {
        bool external = info[2] == 2 && info[3] == 3;
        s_mic[0] = external ? 1 : 0;
        s_mic[1] = 0;
        SOUND_CTRL_SetHostBit(0, external ? 1 : 0);
        SOUND_CTRL_SetHostBit(1, 0);
    } else if (config == 1) {
        if (info[0] != 1) {
            s_mic[0] = 0;
        } else {
            s_mic[0] = 1;
            s_mic[1] = info[1] == 0 ? 0 : 1;
            SOUND_CTRL_SetHostBit(0, s_mic[1] == 0 ? 1 : 0);
            SOUND_CTRL_SetHostBit(1, s_mic[1] == 0 ? 0 : 1);
        }
    } else {
        s_mic[0] = 0;
        s_mic[1] = 0;
    }
    return 0;
}

int32_t SOUND_CTRL_GetMic(uint8_t* out) {
    if (out == nullptr) return 255;
    uint8_t movie_sound = 0;
    SYS_GetSetting(STG_PARAM_ID_MOVIE_SOUND, &movie_sound);
    SoundLock lock;
    out[0] = movie_sound == kMovieSoundOn ? s_mic[0] : 2;
    out[1] = s_mic[1];
    return 0;
}

int32_t SOUND_CTRL_SetMic(const uint8_t* selection) {
    if (selection == nullptr) return 255;
    SoundLock lock;
    s_mic[0] = selection[0];
    s_mic[1] = selection[1];
    return 0;
}

int32_t SOUND_CTRL_SelectMic(const uint8_t* selection) {
    if (selection == nullptr) return 255;
    if (s_audio_in_ops.set_ready != nullptr) s_audio_in_ops.set_ready(0);
    static ExtifReqHead record;
    record = ExtifReqHead{static_cast<uint32_t>(selection[0] | (selection[1] << 8)), sound_ctrl_MicDoneCb};
    if (auto send = SYS_CompanionOps().sound_audio_insel) send(&record);
    const uint8_t data[7] = {selection[0], selection[1], 0, 0, 0, 0, 0};
    CMN_BlogEventDataArgs(149, 0x93000001, data);
    return 0;
}

// ---- beep data from the card -----------------------------------------------------------------------

int32_t SOUND_CTRL_LoadBeepData() {
    // The samples are read whole and checked before any byte reaches the sample area: a file
    // that cannot be read, is empty or is larger than the area changes nothing.
    std::vector<uint8_t> samples;
    if (!read_file(kSamplePath, SOUND_CTRL_SAMPLE_MAX, &samples) || samples.empty()) return 255;
    // A table file that is missing or cannot be read gives a table of zeros (no sound
    // sounds until a table is loaded again); one longer than 4,000 bytes is read that far.
    std::vector<uint8_t> table;
    if (!read_file(kTablePath, kCsvSize, &table, true)) table.clear();

    int fd = posix::open("/dev/mem", O_RDWR);
    if (fd < 0) return 255;
    if (posix::lseek(fd, SOUND_CTRL_SAMPLE_BASE, SEEK_SET) == 0) std::printf("[Sound]VXRead_lseek=0\n");
    ssize_t written = posix::write(fd, samples.data(), samples.size());
    posix::close(fd);
    if (written != static_cast<ssize_t>(samples.size())) return 255;

    table.resize(kCsvSize, 0);
    SoundLock lock;
    parse_table(reinterpret_cast<const char*>(table.data()), kCsvSize - 1);
    s_table = s_loaded;
    s_sound_count = SOUND_CTRL_SOUNDS;
    return 0;
}

void SOUND_CTRL_SetFileOps(const SoundFileOps& ops) { s_file_ops = ops; }
void SOUND_CTRL_SetAudioInOps(const SoundAudioInOps& ops) { s_audio_in_ops = ops; }

const SoundBeepEntry* SOUND_CTRL_GetTable() { return s_table; }
bool SOUND_CTRL_PlayerFree() { return s_player_free != 0; }
uint8_t SOUND_CTRL_QueuedCount() {
    SoundLock lock;
    return s_queued;
}
