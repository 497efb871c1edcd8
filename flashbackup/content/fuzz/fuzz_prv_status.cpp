// libFuzzer target: the still-camera index files the camera keeps in the card's "AVF_INFO"
// folder, read from a mounted FAT card through Fsys as the camera reads them. Byte 0 bit 0
// chooses:
//   0  the AV status file "STAT0000.BIN" (the rest of the input is the file): read, its
//      status, times and checksum asked, its existence and attributes checked;
//   1  the private DCF index "PRV00001.BIN": the rest is the start of the file (the header
//      and the rows), the file the whole data table long with zeros behind it, loaded for
//      the identity its header names; then every query over the contents, folders, dates,
//      bursts, entries and categories it says it holds, and changes to the tables.
//
// The corpus holds the two files the camera wrote on a card while it recorded (the index's
// trailing zeros cut off; docs/fuzzing.md).
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "avindex/dscapi/avi_dsc_acsr.h"
#include "flashbackup/content/dcf_prv_file_acsr.h"
#include "fs/fsys/fsys.h"
#include "platform/bkup/bkup.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/cardslot/cardslot.h"
#include "sim/testkit/fuzz_seeds.h"
#include "sim/testkit/testkit.h"

namespace {

char s_letter = 0;
std::string s_folder;  // "A:\AVF_INFO"

bool write_card_file(const std::string& path, const uint8_t* bytes, size_t size) {
    FsysFileHandle h = 0;
    if (Fsys_Open(path.c_str(), &h, FSYS_OPEN_WRITE | FSYS_OPEN_DISP(3)) != 0) return false;
    const int32_t w = size == 0 ? 0 : Fsys_Write(h, bytes, int32_t(size));
    return Fsys_Close(h) == 0 && w == int32_t(size);
}

void walk_status(const uint8_t* bytes, size_t size) {
    if (!write_card_file(s_folder + "\\STAT0000.BIN", bytes, size)) return;
    AviStatusFileAcsr status;
    const std::string root(1, s_letter);
    status.SetFilePath((root + ":").c_str(), "AVF_INFO", '\\');
    bool exists = false, has_data = false, valid = false;
    status.IsExistStatusFile(&exists);
    status.ReadStatusFile(&has_data);
    uint32_t value = 0, org = 0, back = 0;
    status.GetStatus(&value);
    status.GetModificationTime(&org, &back);
    status.IsValidCheckSum(&valid);
}

void walk_index(const uint8_t* bytes, size_t size) {
    std::vector<uint8_t> table(DcfPrvFileAcsr::kDataTableSize, 0);
    std::memcpy(table.data(), bytes, size < table.size() ? size : table.size());
    if (!write_card_file(s_folder + "\\PRV00001.BIN", table.data(), table.size())) return;
    DcfPrvFileAcsr index;
    PrvInitParam p{};
    std::snprintf(p.dirName, sizeof p.dirName, "%s", s_folder.c_str());
    p.separator = '\\';
    p.maxContents = DcfPrvFileAcsr::kMaxContents;
    p.maxEntries = DcfPrvFileAcsr::kMaxEntries;
    if (index.Init(&p) != 0) return;
    PrvIdentity identity{};
    std::memcpy(identity.name, table.data() + 4, sizeof identity.name);
    std::memcpy(identity.time, table.data() + 20, sizeof identity.time);
    uint32_t state = 0;
    if (index.Open(1, &identity) != 0 || index.GetState(&state) != 0 || state != 2) return;
    index.CheckFile();
    static uint32_t ids[DcfPrvFileAcsr::kMaxContents];
    uint32_t count = 0;
    const uint32_t all = 0x1F;
    index.GetEntryContentIds(0, 64, &count, ids);
    uint32_t folders[64] = {}, folder_count = 0;
    index.GetFolderList(all, 64, 0, &folder_count, folders);
    for (uint32_t f = 0; f < folder_count && f < 64; ++f) {
        index.GetFolderContentIds(folders[f], all, 256, 0, &count, ids);
        uint32_t bitmap[320] = {};
        index.GetContentExistBitmap(folders[f], all, 320, bitmap);
    }
    uint32_t dates[64] = {}, date_count = 0;
    index.GetDateList(all, 0, 0xFFFFFFFF, 64, 0, &date_count, dates);
    for (uint32_t d = 0; d < date_count && d < 64; ++d) {
        index.GetDateContentIds(dates[d], all, 256, 0, 1, &count, ids);
        uint32_t time = 0;
        index.GetFirstTimeOfDate(dates[d], &time);
    }
    index.GetFolderContentIds(100, all, 256, 0, &count, ids);
    const uint32_t walked = count < 256 ? count : 256;
    for (uint32_t i = 0; i < walked + 2; ++i) {
        const uint32_t id = i < walked ? ids[i] : 0xFFFFFFF0u + i;
        uint32_t type = 0, ordinal = 0, position = 0, content = 0;
        uint8_t member = 0, representative = 0, found = 0;
        index.GetContentType(id, &type);
        index.GetBurstFlags(id, &member, &representative, &found);
        PrvContentAttribute attribute{};
        index.GetContentAttribute(id, &attribute, &found);
        PrvDcfNumberInfo info{};
        index.GetDcfNumbersFromContentIds(1, &id, &info);
        index.GetEntryIdFromContentId(id, &ordinal, &position);
        index.GetContentIdFromEntryId(ordinal, position, &content);
        uint32_t counts[3] = {};
        index.GetCategoryMemberPosition(3, id, &found, counts);
        uint32_t number = info.dcfNumber, back = 0;
        index.GetContentIdsFromDcfNumbers(1, all, &number, &found, &back);
    }
    PrvTypeInfo types[8] = {};
    index.GetTypeInfoList(all, 8, &count, types);
    uint8_t found = 0;
    uint32_t first = 0, second = 0, at = 0;
    index.FindDcfNumberConflict(0, &found, &first, &second, &at);
    const PrvCategoryRow* rows = nullptr;
    index.GetCategoryTable(&rows);
    uint32_t row_count = 0, counter = 0;
    index.GetCategoryCounts(&row_count, &counter);
    // Changes as the camera makes them to a loaded index.
    const PrvContentInfo added[2] = {{1000001, 1, 1000, 0}, {1000002, 2, 2000, 0}};
    index.AppendContents(2, added);
    index.AddEntry(7, walked != 0 ? ids[0] : 1);
    index.SortByDcfNumber();
    if (walked != 0) index.RemoveContents(1, ids);
    index.RemoveContentsByType(0x10);
    index.ClearEntries();
    index.Close();
}

void write_seeds(const std::string& folder) {
    const char* files = std::getenv("CAMERA_FUZZ_CARD_FILES");
    if (files == nullptr) {
        std::fprintf(stderr, "CAMERA_FUZZ_CARD_FILES names the folder with the card's STAT0000.BIN and PRV00001.BIN\n");
        std::exit(1);
    }
    for (const char* name : {"STAT0000.BIN", "PRV00001.BIN"}) {
        std::vector<uint8_t> bytes = {uint8_t(name[0] == 'P' ? 1 : 0)};
        FILE* f = std::fopen((std::string(files) + "/" + name).c_str(), "rb");
        if (f == nullptr) std::exit(1);
        for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
        std::fclose(f);
        while (bytes.size() > 1024 && bytes.back() == 0) bytes.pop_back();  // the zeros the target puts back
        fuzzkit::write_seed(folder, name, bytes);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzkit::seeds_asked(write_seeds);
    fuzzkit::own_root("prv-status-fuzz");
    // The cards and what the camera puts around them, as camera_main boots them (the
    // program takes camera_testkit_devices).
    testkit::fresh_machine("prv-status-fuzz");
    static sys::AttachThread attach;
    if (Bkup_init() != 0 || Bkup_start() != 0) std::abort();
    const std::string image = sys::host_path("/media/vx.img", true);
    const int fd = ::open(image.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::ftruncate(fd, off_t(40) << 20) != 0) std::abort();
    ::close(fd);
    if (std::system(("mkfs.fat -F 32 " + image + " >/dev/null 2>&1").c_str()) != 0) std::abort();
    if (!sim::cardslot_insert(sim::CardKind::Vx, "vx.img").empty()) std::abort();
    const int node = posix::open("/dev/vx-char", O_RDWR);
    uint8_t record[72] = {};
    if (node < 0 || posix::ioctl(node, sim::kVxMount, record) != 0) std::abort();
    posix::close(node);
    if (Fsys_Init() != 0 || Fsys_Mount("/dev/vx", 0, &s_letter, nullptr) != 0) std::abort();
    s_folder = std::string(1, s_letter) + ":\\AVF_INFO";
    Fsys_Mkdir(s_folder.c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzkit::keep_logs_small(sys::root());
    if (size == 0 || size > DcfPrvFileAcsr::kDataTableSize) return 0;
    if ((data[0] & 1) == 0) walk_status(data + 1, size - 1);
    else walk_index(data + 1, size - 1);
    return 0;
}
