// libFuzzer target: a hostile wireless card's answers. The simulated wireless SD card (a
// FAT16 volume mounted through Fsys) answers each of the camera's requests in its control
// file "EyeFi/RSPM" with the fuzzer's bytes (byte 0 chooses the commands, the rest is the
// answer, padded with zeros to the file's 16,384 bytes by the card); the wireless-card layer
// reads and decodes it for every command: the card status, parameters and flags, the
// record and name lists, queries and sets, entries added and deleted.
//
// CAMERA_FUZZ_SEEDS=FOLDER eyefi_fuzz writes its seeds: the answers the simulated card's
// own writer gives to each command (as RSPM holds them) and ends.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fs/eyefi/eyefi.h"
#include "fs/fsys/fsys.h"
#include "platform/bkup/bkup.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/cardslot/cardslot.h"
#include "sim/cardslot/wireless.h"
#include "sim/testkit/fuzz_seeds.h"
#include "sim/testkit/testkit.h"

namespace {

EyeFiCard* s_card = nullptr;

void machine() {
    fuzzkit::own_root("eyefi-fuzz");
    // The cards and what the camera puts around them, as camera_main boots them (the
    // program takes camera_testkit_devices).
    testkit::fresh_machine("eyefi-fuzz");
    static sys::AttachThread attach;
    if (Bkup_init() != 0 || Bkup_start() != 0) std::abort();
    const std::string image = sys::host_path("/media/eyefi.img", true);
    const int fd = ::open(image.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::ftruncate(fd, off_t(64) << 20) != 0) std::abort();
    ::close(fd);
    if (std::system(("mkfs.fat -F 16 " + image + " >/dev/null 2>&1").c_str()) != 0) std::abort();
    sim::CardProfile profile;
    profile.kind = sim::CardKind::Sd;
    profile.erase_sectors = 8192;
    profile.wireless = true;
    if (!sim::cardslot_insert(sim::CardKind::Sd, "eyefi.img", profile).empty()) std::abort();
    const int node = posix::open("/dev/mmca-char", O_RDWR);
    uint8_t record[72] = {};
    if (node < 0 || posix::ioctl(node, sim::kSdMount, record) != 0) std::abort();
    posix::close(node);
    char letter = 0;
    if (Fsys_Init() != 0 || Fsys_Mount("/dev/mmca", FSYS_MOUNT_LETTER('B'), &letter, nullptr) != 0) std::abort();
    if (EyeFi_Open(&s_card, "B:") != 0) std::abort();
}

// The commands, as bits of byte 0 (all when it is 0).
void run_commands(EyeFiCardObject* card, uint8_t which) {
    if (which == 0) which = 0xFF;
    if (which & 0x01) EyeFi_CmdStatus(card);
    if (which & 0x02) {
        for (uint8_t id : {uint8_t(255), uint8_t(15), uint8_t(1), uint8_t(11), uint8_t(5)}) {
            uint8_t value[64] = {};
            uint32_t capacity = sizeof value;
            EyeFi_CmdReadParam(card, id, value, &capacity);
        }
        uint8_t flag = 0;
        EyeFi_CmdReadFlag(card, EYEFI_PARAM_FLAG, &flag);
    }
    if (which & 0x04) {
        static EyeFiRecord records[64];
        EyeFi_CmdListRecords(card, records, 64);
    }
    if (which & 0x08) {
        static char names[64][33];
        EyeFi_CmdListNames(card, names, 64);
    }
    if (which & 0x10) {
        const char* keys[3] = {"ssid", "key", "mode"};
        uint8_t out[8] = {};
        EyeFi_CmdQuery(card, "net", keys, 3, out);
        const uint8_t values[3] = {1, 2, 3};
        EyeFi_CmdSet(card, "net", keys, values, 3, out);
    }
    if (which & 0x20) {
        EyeFi_CmdAddEntry(card, "home", "secret", "a text");
        EyeFi_CmdAddEntry(card, "cafe", "key", nullptr);
        EyeFi_CmdDeleteEntry(card, "home");
    }
    if (which & 0x40) {
        const uint8_t one = 1;
        EyeFi_CmdWriteParam(card, EYEFI_PARAM_UPLOAD, &one, 1);
        EyeFi_CmdSingle(card);
    }
    if (which & 0x80) {
        uint8_t flag = 0;
        EyeFi_GetParam5(s_card, &flag);
        EyeFi_SetUpload(s_card, flag);
    }
}

// The card's own answers to each command: what its writer puts into RSPM.
void write_seeds(const std::string& folder) {
    machine();
    sim::WirelessCardControls normal = sim::wireless_controls();
    const struct {
        const char* name;
        uint8_t which;
    } commands[] = {{"status", 0x01}, {"params", 0x02}, {"records", 0x04}, {"names", 0x08}, {"query", 0x10},
                    {"entries", 0x20}, {"write", 0x40}, {"upload", 0x80}};
    for (const auto& c : commands) {
        sim::wireless_set_controls(normal);
        run_commands(s_card->card, c.which);
        std::vector<uint8_t> answer(EYEFI_CONTROL_FILE_SIZE, 0);
        FsysFileHandle h = 0;
        if (Fsys_Open("B:/EyeFi/RSPM", &h, FSYS_OPEN_READ | FSYS_OPEN_DISP(0)) != 0) std::exit(1);
        const int32_t got = Fsys_Read(h, answer.data(), int32_t(answer.size()));
        Fsys_Close(h);
        answer.resize(got > 0 ? size_t(got) : 0);
        while (answer.size() > 4 && answer.back() == 0) answer.pop_back();
        answer.insert(answer.begin(), c.which);
        fuzzkit::write_seed(folder, std::string("rspm-") + c.name + ".bin", answer);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzkit::seeds_asked(write_seeds);
    machine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzkit::keep_logs_small(sys::root());
    if (size == 0 || size > EYEFI_CONTROL_FILE_SIZE + 1) return 0;
    sim::WirelessCardControls controls = sim::wireless_controls();
    controls.answer_override.assign(data + 1, data + size);
    if (controls.answer_override.empty()) controls.answer_override.push_back(0);
    sim::wireless_set_controls(controls);
    // A card in failed mode is touched no more: each input starts with a card that answered.
    if (EyeFi_FailedMode(s_card->card) != 0) {
        EyeFi_Close(s_card);
        controls.answer_override.clear();
        sim::wireless_set_controls(controls);
        s_card = nullptr;
        if (EyeFi_Open(&s_card, "B:") != 0) std::abort();
        controls.answer_override.assign(data + 1, data + size);
        sim::wireless_set_controls(controls);
    }
    run_commands(s_card->card, data[0]);
    return 0;
}
