// The built-in parameter sets of a new index (one for a camera that records movies, one for
// stills only) and the creation of an index from one: the property file, the header's
// fields, the supported entry types, the root folders' names, the profile table, the tree
// of category folders and the folder tree of play lists, and the thumbnail file. The play
// list a repair needs is made ready here too.
#include <array>
#include <cstring>

#include "avindex/lib/avi_lib.h"

struct qmf_AviDefaultParams {
    qmf_AviCreateParams create;  // the time and owner id are the creator's
    qmf_AviSectionConfig section;
    qmf_AviAreaConfig area;
    char propertyFileName[kQmfAviFileIdLength];
    uint32_t blockSize;
    uint32_t firstFileBlocks;
    uint32_t rootBlocks;
    uint32_t mapBlocks;
    uint16_t formatValue;
    uint8_t formatBytes[14];
    uint8_t headerField;  // the list order mode
    uint8_t headerFlag;
    uint8_t option17;
    uint8_t option16;
    uint32_t profileTableSize;
    uint32_t childEntrySize;
    uint32_t folderRootSize;
    uint32_t folderSize;
    char thumbnailFileName[kQmfAviFileIdLength];
    qmf_AviPictureFormat thumbFormat;
    uint32_t thumbSlotSize;
    uint32_t thumbSlots;
    qmf_AviAreaConfig thumbArea;
    uint32_t thumbMapBlocks;
    std::array<uint16_t, 11> typeCodes;
    struct RootDirectory {
        uint8_t id;
        const char* name;
    };
    std::array<RootDirectory, 2> rootDirectories;
    const qmf_AviRegistryRecord* profiles;
    uint32_t profileCount;
    struct ChildItem {
        uint8_t kind;
        uint32_t size;
        uint32_t flag;
    };
    const ChildItem* childItems;
    uint32_t childItemCount;
    struct FolderItem {
        uint8_t kind;
        uint8_t entries;
        uint32_t size;
    };
    const FolderItem* folderItems;
    uint32_t folderItemCount;
};

namespace {

constexpr uint32_t kParMovieSet = 1, kParStillSet = 2;
constexpr uint8_t kParPlayListFolderCode = 144;
constexpr uint8_t kParMplsCode = 129;
constexpr uint32_t kParBodyBlocks = 8;

constexpr uint32_t par_fourcc(const char (&c)[5]) {
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 | uint8_t(c[3]);
}
constexpr uint32_t par_size(uint32_t w, uint32_t h) { return w << 16 | h; }

// A profile record: the video block (52, 'VPRF', 0, 0, codec, profile, sub-profile, two bit
// rates, the average and the largest frame rate in 16.16 frames a second, the frame size,
// the pixel aspect) and the audio block (44, 'APRF', 0, 0, codec, profile, 0, two bit
// rates, sampling rate, channels), the record's words in that order.
qmf_AviRegistryRecord par_profile(const uint32_t (&video)[13], const uint32_t (&audio)[11]) {
    uint32_t w[24] = {};
    for (int i = 0; i < 13; ++i) w[i] = video[i];
    for (int i = 0; i < 11; ++i) w[13 + i] = audio[i];
    qmf_AviRegistryRecord r{};
    static_assert(sizeof r == sizeof w, "a profile record is 24 words");
    std::memcpy(&r, w, sizeof r);
    return r;
}

// MPEG-2 video with AC-3 audio at 48000 Hz: five frame sizes at 29.97 and 25 frames a
// second, the bit rates rising by 500 kbit/s every ten records.
std::array<qmf_AviRegistryRecord, 145> par_movie_profiles() {
    static constexpr uint32_t kSizes[5][2] = {
        {par_size(720, 480), par_size(10, 11)},  {par_size(720, 576), par_size(12, 11)},
        {par_size(1440, 1080), par_size(4, 3)},  {par_size(1920, 1080), par_size(1, 1)},
        {par_size(1280, 720), par_size(1, 1)},
    };
    static constexpr uint32_t kRates[2] = {0x001DF853, 0x00190000};
    std::array<qmf_AviRegistryRecord, 145> rows{};
    for (uint32_t i = 0; i < rows.size(); ++i) {
        const uint32_t* size = kSizes[i % 5];
        const uint32_t rate = kRates[(i / 5) % 2], bits = 2000 + 500 * (i / 10);
        const uint32_t video[13] = {52, par_fourcc("VPRF"), 0, 0, par_fourcc("MPG2"), 4, 8, bits, bits * 2,
                                    rate, rate, size[0], size[1]};
        const uint32_t audio[11] = {44, par_fourcc("APRF"), 0, 0, par_fourcc("DAC3"), 0, 0, 256, 256, 48000, 2};
        rows[i] = par_profile(video, audio);
    }
    return rows;
}

// JPEG pictures of 45 sizes in 4:3, 640 x 480 upwards.
std::array<qmf_AviRegistryRecord, 45> par_still_profiles() {
    std::array<qmf_AviRegistryRecord, 45> rows{};
    for (uint32_t i = 0; i < rows.size(); ++i) {
        const uint32_t w = 640 + 96 * i, h = w * 3 / 4;
        const uint32_t video[13] = {52, par_fourcc("VPRF"), 0, 0, par_fourcc("JPEG"), 0, 0, 0, 0, 0, 0,
                                    par_size(w, h), par_size(1, 1)};
        const uint32_t audio[11] = {44, par_fourcc("APRF"), 0, 0, 0, 0, 0, 0, 0, 0, 0};
        rows[i] = par_profile(video, audio);
    }
    return rows;
}

const std::array<qmf_AviRegistryRecord, 145> kParMovieProfiles = par_movie_profiles();
const std::array<qmf_AviRegistryRecord, 45> kParStillProfiles = par_still_profiles();

constexpr qmf_AviDefaultParams::ChildItem kParMovieChildren[] = {
    {2, 512, 0}, {1, 512, 0}, {3, 256, 0}, {kParMplsCode, 256, 0}};
constexpr qmf_AviDefaultParams::ChildItem kParStillChildren[] = {
    {2, 512, 1}, {5, 512, 1}, {6, 512, 1}, {7, 512, 1}, {1, 512, 0}, {3, 256, 0}, {kParMplsCode, 256, 0}};
constexpr qmf_AviDefaultParams::FolderItem kParMovieFolders[] = {
    {1, 1, 4}, {3, 1, 64}, {kParPlayListFolderCode, 8, 64}};
constexpr qmf_AviDefaultParams::FolderItem kParStillFolders[] = {{1, 1, 4}, {3, 1, 64}};

qmf_AviDefaultParams par_set(bool movies) {
    qmf_AviDefaultParams p{};
    p.create = qmf_AviCreateParams{2048, 2, 266, 0, 0, 0xFFFFFFFFu, 1000};
    p.section = qmf_AviSectionConfig{2048, 16};
    p.area = movies ? qmf_AviAreaConfig{98304, 6, 8192} : qmf_AviAreaConfig{522240, 4, 4096};
    std::memcpy(p.propertyFileName, "AVIN0001.INP", kQmfAviFileIdLength);
    p.blockSize = 128;
    p.firstFileBlocks = 4080;
    p.rootBlocks = 1;
    p.mapBlocks = 1200;
    p.formatValue = 0x0102;
    std::memcpy(p.formatBytes, "AVINDEX-MEDIUM", 14);
    p.headerField = 2;
    p.profileTableSize = movies ? 64 : 128;
    p.childEntrySize = 4;
    p.folderRootSize = 4;
    p.folderSize = 4;
    std::memcpy(p.thumbnailFileName, "AVIN0001.INT", kQmfAviFileIdLength);
    p.thumbFormat = qmf_AviPictureFormat{1, 1, 160, 120};
    p.thumbSlotSize = 12288;
    p.thumbSlots = 0;
    p.thumbArea = qmf_AviAreaConfig{0, 8, 48};
    p.thumbMapBlocks = 27;
    p.typeCodes = {257, 770, 529, 772, 289, 292, 274, 306, 290, 771, 261};
    p.rootDirectories = {{{1, "MP_ROOT"}, {2, "DCIM"}}};
    p.profiles = movies ? kParMovieProfiles.data() : kParStillProfiles.data();
    p.profileCount = movies ? uint32_t(kParMovieProfiles.size()) : uint32_t(kParStillProfiles.size());
    p.childItems = movies ? kParMovieChildren : kParStillChildren;
    p.childItemCount = movies ? 4 : 7;
    p.folderItems = movies ? kParMovieFolders : kParStillFolders;
    p.folderItemCount = movies ? 3 : 2;
    return p;
}

const qmf_AviDefaultParams kParMovies = par_set(true);
const qmf_AviDefaultParams kParStills = par_set(false);

// The header's fields: the option bits above bit 26, the name, the format identifier, the
// list order mode and the option flag. The name is the index's own 16-byte identifier, bytes
// that may hold zeros (a set's file id does), stored whole where the last-movie name lives:
// it tells one index from every other made from the same set. The format identifier is the
// set's, the same in every index, and goes with its 16-bit value into the index options.
uint32_t par_header(qmf_AviIndex* index, const char* headerText, uint32_t headerOption,
                    const qmf_AviDefaultParams& p) {
    uint8_t name[16];
    std::memcpy(name, headerText, sizeof name);
    uint8_t format[16] = {};
    std::memcpy(format, p.formatBytes, sizeof p.formatBytes);
    uint32_t r = qmf_AviApi_SetIndexOptionHighBits(index, headerOption);
    if (r == 0) r = qmf_AviApi_SetIndexUniqueId(index, name);
    if (r == 0) r = qmf_AviApi_SetIndexLabel(index, p.formatValue, format);
    if (r == 0) r = qmf_AviApi_SetListOrderMode(index, p.headerField);
    if (r == 0) r = qmf_AviApi_SetIndexOptionFlag(index, p.headerFlag);
    return r;
}

// The category folders under a folder of folders below the root, and the folder tree of
// play lists beside it.
uint32_t par_trees(qmf_AviIndex* index, qmf_AviEntryId root, uint32_t time, uint16_t zone,
                   const qmf_AviDefaultParams& p) {
    uint32_t r = 0;
    if (p.childItemCount != 0) {
        qmf_AviEntryId top = 0;
        r = qmf_AviApi_AppendFolderEntry(index, root, time, kQmfAviHoldsFolders, 0, zone, p.childEntrySize, &top);
        for (uint32_t i = 0; r == 0 && i < p.childItemCount; ++i) {
            const qmf_AviDefaultParams::ChildItem& c = p.childItems[i];
            qmf_AviEntryId child = 0;
            r = qmf_AviApi_AppendFolderEntry(index, top, time,
                                             c.kind == kParMplsCode ? kQmfAviHoldsMovies : kQmfAviHoldsFolders,
                                             c.kind, zone, c.size, &child);
        }
    }
    if (r != 0 || p.folderItemCount == 0) return r;
    qmf_AviEntryId base = 0;
    r = qmf_AviApi_AppendPlayListFolderEntry(index, root, time, kQmfAviHoldsPlayListFolders, zone, p.folderRootSize,
                                             &base);
    for (uint32_t i = 0; r == 0 && i < p.folderItemCount; ++i) {
        const qmf_AviDefaultParams::FolderItem& f = p.folderItems[i];
        qmf_AviEntryId folder = 0;
        r = qmf_AviApi_AppendPlayListFolderEntry(index, base, time, kQmfAviHoldsPlayListFolders, zone, p.folderSize,
                                                 &folder);
        if (r == 0) r = qmf_AviApi_SetFolderCode(index, folder, f.kind);
        for (uint32_t k = 0; r == 0 && k < f.entries; ++k) {
            qmf_AviEntryId list = 0;
            r = qmf_AviApi_AppendPlayListFolderEntry(index, folder, time, kQmfAviHoldsPlayListItems, zone, f.size,
                                                     &list);
        }
    }
    return r;
}

}  // namespace

uint32_t qmf_AviApi_GetDefaultParams(qmf_AviIndex* index, uint32_t type, const qmf_AviDefaultParams** set) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (set == nullptr || (type != kParMovieSet && type != kParStillSet)) return QMF_AVI_ERR_BAD_ARGUMENT;
    *set = type == kParMovieSet ? &kParMovies : &kParStills;
    return 0;
}

uint32_t qmf_AviApi_InitIndex(qmf_AviIndex* index, qmf_AviFile* indexFile, qmf_AviFile* thumbnailFile, uint32_t time,
                              int16_t entryZone, int16_t indexZone, uint32_t creationValue, const char* headerText,
                              uint32_t headerOption, const qmf_AviDefaultParams* params) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (indexFile == nullptr || thumbnailFile == nullptr || headerText == nullptr || params == nullptr)
        return QMF_AVI_ERR_BAD_ARGUMENT;
    const qmf_AviDefaultParams& p = *params;
    qmf_AviCreateParams create = p.create;
    create.ownerId = static_cast<uint16_t>(creationValue);
    create.time = time;
    uint32_t r = qmf_AviApi_CreatePropFile(index, indexFile, reinterpret_cast<const uint8_t*>(p.propertyFileName),
                                           &create, static_cast<uint16_t>(indexZone), p.blockSize, p.firstFileBlocks,
                                           &p.section, &p.area, p.rootBlocks, p.mapBlocks);
    if (r == 0) r = par_header(index, headerText, headerOption, p);
    for (uint16_t code : p.typeCodes)
        if (r == 0) r = qmf_AviApi_AddCodePair(index, static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code));
    if (r == 0) r = qmf_AviApi_SetIndexFlag17(index, p.option17);
    if (r == 0) r = qmf_AviApi_SetIndexFlag16(index, p.option16);
    if (r == 0) r = qmf_AviApi_SetDefaultTimeZone(index, indexZone);
    for (const auto& d : p.rootDirectories)
        if (r == 0) r = qmf_AviApi_SetIndexString(index, d.id, d.name);
    qmf_AviEntryId table = 0, root = 0;
    if (r == 0) r = qmf_AviApi_CreateRecordRegistry(index, p.profileTableSize, &table);
    for (uint32_t i = 0; r == 0 && i < p.profileCount; ++i)
        r = qmf_AviApi_AddRecordRegistryItem(index, table, &p.profiles[i]);
    if (r == 0) r = qmf_AviApi_GetRootEntry(index, &root);
    if (r == 0) r = par_trees(index, root, time, static_cast<uint16_t>(entryZone), p);
    uint32_t area = 0;
    if (r == 0)
        r = qmf_AviApi_CreateThumbPictFile(index, thumbnailFile, reinterpret_cast<const uint8_t*>(p.thumbnailFileName),
                                           &p.thumbFormat, p.thumbSlotSize, p.thumbSlots, &p.thumbArea,
                                           p.thumbMapBlocks, &area);
    return r;
}

uint32_t qmf_AviApi_PreparePlayList(qmf_AviIndex* index, uint32_t number, uint32_t time, int16_t zone,
                                    const qmf_AviDefaultParams* params, uint32_t reserveType18,
                                    uint32_t reserveOthers, qmf_AviEntryId* playList) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (params == nullptr || playList == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviEntryId root = 0, base = 0, folder = 0;
    uint32_t n = 0;
    uint32_t r = qmf_AviApi_GetRootEntry(index, &root);
    if (r == 0 && root != 0) r = qmf_AviApi_GetChildPlayListFolderCount(index, root, &n);
    if (r != 0) return r;
    if (root == 0 || n == 0) return QMF_AVI_ERR_MISSING;
    r = qmf_AviApi_GetChildPlayListFolderList(index, root, 0, 1, &base);
    // The set must say how play lists are made before anything is made.
    const qmf_AviDefaultParams::FolderItem* item = nullptr;
    for (uint32_t i = 0; i < params->folderItemCount; ++i)
        if (params->folderItems[i].kind == kParPlayListFolderCode) item = &params->folderItems[i];
    if (r == 0 && item == nullptr) r = QMF_AVI_ERR_NOT_USABLE;
    if (r == 0) r = qmf_AviApi_GetChildPlayListFolderCount(index, base, &n);
    for (uint32_t i = 0; r == 0 && folder == 0 && i < n; ++i) {
        qmf_AviEntryId child = 0;
        uint8_t code = 0;
        r = qmf_AviApi_GetChildPlayListFolderList(index, base, i, 1, &child);
        if (r == 0) r = qmf_AviApi_GetFolderCode(index, child, &code);
        if (r == 0 && code == kParPlayListFolderCode) folder = child;
    }
    const uint16_t userCode = static_cast<uint16_t>(zone);
    if (r == 0 && folder == 0) {
        r = qmf_AviApi_AppendPlayListFolderEntry(index, base, time, kQmfAviHoldsPlayListFolders, userCode,
                                                 params->folderSize, &folder);
        if (r == 0) r = qmf_AviApi_SetFolderCode(index, folder, kParPlayListFolderCode);
    }
    if (r == 0) r = qmf_AviApi_GetChildPlayListFolderCount(index, folder, &n);
    const uint64_t wanted = r != 0 ? 0 : uint64_t(number) + 1 > item->entries ? uint64_t(number) + 1 : item->entries;
    for (; r == 0 && n < wanted; ++n) {
        qmf_AviEntryId list = 0;
        r = qmf_AviApi_AppendPlayListFolderEntry(index, folder, time, kQmfAviHoldsPlayListItems, userCode, item->size,
                                                 &list);
    }
    qmf_AviEntryId list = 0, body = 0;
    uint32_t bodies = 0, found = 0;
    if (r == 0) r = qmf_AviApi_GetChildPlayListFolderList(index, folder, number, 1, &list);
    if (r == 0) r = qmf_AviApi_ClearPlayListItems(index, list, time, reserveType18, reserveOthers);
    if (r == 0) r = qmf_AviApi_GetExtensionEntryCount(index, list, &bodies);
    if (r == 0 && bodies == 0) r = qmf_AviApi_CreateExtensionEntry(index, list, time, kQmfAviNoUserCode, kParBodyBlocks, &body);
    if (r == 0 && bodies != 0) {
        // The body's block 205h goes: its header, marks and block lists.
        qmf_AviExt205Header header{};
        r = qmf_AviApi_GetExtensionEntryList(index, list, 0, 1, &body);
        if (r == 0) r = qmf_AviApi_GetExtData205Header(index, body, &found, &header);
        if (r == 0 && found != 0) r = qmf_AviApi_DeleteExtData205(index, body);
    }
    if (r == 0) *playList = list;
    return r;
}

uint32_t qmf_AviApi_FillDefaultRecord(const uint8_t number[5], qmf_AviExt202Record* record) {
    if (number == nullptr || record == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *record = qmf_AviExt202Record{};
    std::memcpy(record->s0, number, 5);
    record->s1 = 22016;
    record->k0Value = 19968;
    record->k1Value = 17664;
    record->k4 = 12800;
    return 0;
}
