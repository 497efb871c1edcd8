// Lookups over the item tables; the initial images (constant data from the defaults below)
// and the reset lists (built when the library is loaded, from the tables).
#include <algorithm>
#include <iterator>

#include "libs/vaultmap/vaultmap.h"

extern "C" const BkupdataCtrRow BkupdataCtr[6] = {
    {HOST_COM_REG, 0x00000000, 0x000EFC00}, {HOST_PROD_REG, 0x00100000, 0x0013FF00},
    {HOST_COM_SYS, 0x0100D000, 0x010EFC00}, {HOST_PROD_SYS, 0x01100000, 0x0114FF00},
    {HOST_COM_USR, 0x02020000, 0x020EF000}, {HOST_PROD_USR, 0x02100000, 0x021C9D00},
};

namespace {

// Defaults that are not zero: {category, offset, bytes}. The product name is per variation.
struct DefaultBytes {
    uint32_t category;
    uint32_t offset;
    uint32_t count;
    uint8_t bytes[6];
};
// A four-byte item's default, little-endian as the store keeps it.
constexpr DefaultBytes le32(uint32_t category, uint32_t offset, uint32_t value) {
    return {category, offset, 4,
            {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
             static_cast<uint8_t>(value >> 24)}};
}
constexpr DefaultBytes kVaultDefaults[] = {
    {0, 0x1150, 1, {0x01}},              // auto power off enabled
    {1, 0x0EFA, 1, {0x01}},              // system code
    {1, 0x108A, 6, {10, 1, 1, 0, 0, 0}}, // stored base date: 2010-01-01 00:00:00
    {1, 0x10D2, 2, {0x20, 0x0B}},        // still play's largest picture: 2,848 high
    {1, 0x10F0, 2, {0x00, 0x20}},        // and 8,192 wide
    // The capture storage's shot sizes in bytes (the largest file the camera writes of each
    // picture size and quality, below its 32 KiB step): JPEG fine 3:2 L, M, S, 16:9 L, M, S;
    // standard the same; the RAW files at 3:2 and 16:9; the screennail.
    le32(1, 0x1040, 307200), le32(1, 0x1044, 190000), le32(1, 0x1048, 120000),
    le32(1, 0x104C, 270000), le32(1, 0x1050, 170000), le32(1, 0x1054, 110000),
    le32(1, 0x1058, 250000), le32(1, 0x105C, 145000), le32(1, 0x1060, 85000),
    le32(1, 0x1064, 215000), le32(1, 0x1068, 125000), le32(1, 0x106C, 76000),
    le32(1, 0x1070, 10000000), le32(1, 0x1074, 8500000), le32(1, 0x1078, 120000),
    // Margin 11/10 on the JPEG part; below 100 shots the count is exact.
    {1, 0x107C, 1, {10}}, {1, 0x107D, 1, {11}}, {1, 0x107E, 1, {100}},
    // Panoramas, fine (normal H, wide H, wide V, normal V) and standard (wide H, normal H,
    // wide V, normal V), and the panorama screennail: the companion stores a panorama no
    // larger than the large 3:2 picture of its quality.
    le32(1, 0x1090, 307200), le32(1, 0x1094, 307200), le32(1, 0x1098, 307200), le32(1, 0x109C, 307200),
    le32(1, 0x10A0, 250000), le32(1, 0x10A4, 250000), le32(1, 0x10A8, 250000), le32(1, 0x10AC, 250000),
    le32(1, 0x10B0, 120000),
    // S3 panoramas, fine (wide, normal, 16:9) and standard (wide, normal, 16:9).
    le32(1, 0x1208, 307200), le32(1, 0x120C, 307200), le32(1, 0x1210, 307200),
    le32(1, 0x1214, 250000), le32(1, 0x1218, 250000), le32(1, 0x121C, 250000),
    {1, 0x1204, 1, {0x01}},              // key-bit layout of the body: variant 1
    {1, 0x1364, 1, {100}},               // host-communication keep-alive: a second
    {2, 0x12E0, 2, {0xFF, 0xFF}},        // connectivity: no USB connection setting chosen
    {2, 0x12E2, 1, {15}},                // connectivity: HDMI setting
};
// The model name of each variation, 16 bytes with zeros behind it, in the REG area at
// 0x1160 and the SYS area at 0x1013.
constexpr const char* kVaultModelNames[kVaultVariations] = {
    "QD-1", "QD-1E", "QD-1U", "QD-1C", "QD-1K", "QD-1A", "QD-1B", "QD-1D", "QD-1F", "QD-1G", "QD-1H", "QD-1J", "QD-1L",
};
constexpr uint32_t kComUsrResetPattern = 0x5AA5A55A;

// The initial images, worked out by the compiler: constant data of the library's file, so
// that loading it fills nothing (216 KB of mostly zeros written at each start were about 60
// page faults of every program), and a page is read in only when a caller reads it.
struct ImageSet {
    uint8_t reg[kVaultVariations * kVaultAreaSize];
    uint8_t sys[kVaultVariations * kVaultAreaSize];
    uint8_t usr[kVaultAreaSize];
};

constexpr ImageSet make_images() {
    ImageSet set{};
    for (uint32_t v = 0; v < kVaultVariations; ++v) {
        for (const DefaultBytes& d : kVaultDefaults) {
            if (d.category == 2) {
                if (v == 0) {
                    for (uint32_t i = 0; i < d.count; ++i) set.usr[d.offset + i] = d.bytes[i];
                }
                continue;
            }
            uint8_t* image = d.category == 0 ? set.reg : set.sys;
            for (uint32_t i = 0; i < d.count; ++i) image[v * kVaultAreaSize + d.offset + i] = d.bytes[i];
        }
        for (uint32_t i = 0; kVaultModelNames[v][i] != '\0'; ++i) {
            set.reg[v * kVaultAreaSize + 0x1160 + i] = static_cast<uint8_t>(kVaultModelNames[v][i]);
            set.sys[v * kVaultAreaSize + 0x1013 + i] = static_cast<uint8_t>(kVaultModelNames[v][i]);
        }
    }
    for (uint32_t i = 0; i < 4; ++i) set.usr[0x0EF0 + i] = static_cast<uint8_t>(kComUsrResetPattern >> (8 * i));
    return set;
}

constexpr ImageSet kVaultImages = make_images();

struct Directory {
    const BkupItem* table;
    uint32_t count;
};

const BkupItem* search(const Directory& row, uint32_t id) {
    uint32_t low = 0;
    uint32_t high = row.count;
    while (low < high) {
        const uint32_t mid = (low + high) / 2;
        const uint32_t here = row.table[mid].id;
        if (here == id) return &row.table[mid];
        if (here >= id) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    return nullptr;
}

// The item of `id` in a directory of the six tables, or null.
const BkupItem* find_in(const Directory* directory, uint32_t id) {
    const uint32_t category = id >> 24;
    if (category > 2) return nullptr;
    if (const BkupItem* item = search(directory[2 * category], id)) return item;
    return search(directory[2 * category + 1], id);
}

// The six tables by category and kind, for the look-ups.
const Directory* table_directory() {
    static const struct Tables {
        Directory rows[6];
        Tables() {
            const uint32_t counts[6] = {HOST_COM_REG_NUM, HOST_PROD_REG_NUM, HOST_COM_SYS_NUM,
                                        HOST_PROD_SYS_NUM, HOST_COM_USR_NUM, HOST_PROD_USR_NUM};
            for (int i = 0; i < 6; ++i) rows[i] = {BkupdataCtr[i].table, counts[i]};
        }
    } tables;
    return tables.rows;
}

// The reset lists of the user areas, built from the tables and the images (constants both)
// when first asked for: a command that resets nothing builds none.
struct Images {
    BkupResetEntry product_all[std::size(HOST_PROD_USR)];
    BkupResetEntry common_all[std::size(HOST_COM_USR)];
    BkupResetList lists[2]{};  // product all, common all

    Images() {
        const Directory* directory = table_directory();
        const uint32_t products = std::min<uint32_t>(HOST_PROD_USR_NUM, std::size(product_all));
        for (uint32_t i = 0; i < products; ++i) {
            product_all[i] = {HOST_PROD_USR[i].id,
                              item_value(find_in(directory, HOST_PROD_USR[i].id), kVaultImages.usr)};
        }
        const uint32_t commons = std::min<uint32_t>(HOST_COM_USR_NUM, std::size(common_all));
        for (uint32_t i = 0; i < commons; ++i) {
            const uint32_t id = HOST_COM_USR[i].id;
            common_all[i] = {id, id == 0x020EF000 ? kComUsrResetPattern : 0u};
        }
        lists[0] = {products, product_all};
        lists[1] = {commons, common_all};
    }

    // The item's value in an area's image: little-endian, at most 4 bytes; a bit item's bits.
    static uint32_t item_value(const BkupItem* item, const uint8_t* area) {
        if (item == nullptr) return 0;
        const uint32_t offset = (item->id >> 8) & 0xFFFF;
        if (item->size == 0) return area[offset] & item->bitMask;
        uint32_t value = 0;
        for (uint32_t i = 0; i < item->size && i < 4; ++i) value |= static_cast<uint32_t>(area[offset + i]) << (8 * i);
        return value;
    }
};

const Images& images() {
    static const Images* s = new Images();
    return *s;
}

const BkupResetList kVaultEmptyList = {0, nullptr};

struct PackageGroup {
    uint32_t category;
    uint32_t offset;
    uint32_t size;
    uint32_t further;  // read by no accessor
};
const PackageGroup kVaultGroups[6] = {
    {0, 0x0000, 0x1000, 14}, {0, 0x1000, 0x1000, 14}, {1, 0x0000, 0x1000, 14},
    {1, 0x1000, 0x1000, 14}, {2, 0x0000, 0x1000, 1},  {2, 0x1000, 0x1000, 1},
};

}  // namespace

extern "C" const uint8_t* const TblRegInit = kVaultImages.reg;
extern "C" const uint8_t* const TblSysInit = kVaultImages.sys;
extern "C" const uint8_t* const TblUsrInit = kVaultImages.usr;

const BkupItem* DataTable::find(uint32_t id) { return find_in(table_directory(), id); }

bool DataTable::isValidDataId(uint32_t id) const {
    const DataTableInterface& self = *this;
    return self.getCategoryId(id) <= 2 && find(id) != nullptr;
}

uint32_t DataTable::getSize(uint32_t id) const {
    const BkupItem* item = find(id);
    return item != nullptr ? item->size : 0;
}
uint32_t DataTable::getDataKind(uint32_t id) const {
    const BkupItem* item = find(id);
    return item != nullptr ? item->dataKind : 0;
}
uint32_t DataTable::getBitMask(uint32_t id) const {
    const BkupItem* item = find(id);
    return item != nullptr ? item->bitMask : 0;
}
uint32_t DataTable::getBitSize(uint32_t id) const {
    const BkupItem* item = find(id);
    return item != nullptr ? item->bitSize : 0;
}

uint32_t PackageTable::getCategoryId(uint32_t group) const { return group < 6 ? kVaultGroups[group].category : 0; }
uint32_t PackageTable::getOffset(uint32_t group) const { return group < 6 ? kVaultGroups[group].offset : 0; }
uint32_t PackageTable::getSize(uint32_t group) const { return group < 6 ? kVaultGroups[group].size : 0; }

const uint8_t* PackageTable::getData(uint32_t group, uint32_t variation) const {
    if (group >= 6 || variation >= kVaultVariations) return nullptr;
    const PackageGroup& g = kVaultGroups[group];
    const ImageSet& s = kVaultImages;
    if (g.category == 2) return s.usr + g.offset;
    const uint8_t* base = g.category == 0 ? s.reg : s.sys;
    return base + variation * kVaultAreaSize + g.offset;
}

const BkupResetList* ResetTable::getResetDatas(uint32_t index) const { return index < 3 ? &kVaultEmptyList : nullptr; }
const BkupResetList* ResetTable::getResetComDatas(uint32_t index) const { return index < 3 ? &kVaultEmptyList : nullptr; }
const BkupResetList* ResetTable::getAllResetDatas() const { return &images().lists[0]; }
const BkupResetList* ResetTable::getAllResetComDatas() const { return &images().lists[1]; }

uint8_t vaultmap_image_byte(uint32_t category, uint32_t offset, uint32_t variation) {
    if (category > 2 || offset >= kVaultAreaSize || variation >= kVaultVariations) return 0;
    const ImageSet& s = kVaultImages;
    if (category == 2) return s.usr[offset];
    return (category == 0 ? s.reg : s.sys)[variation * kVaultAreaSize + offset];
}

uint32_t vaultmap_default_value(uint32_t id, uint32_t variation) {
    const uint32_t category = id >> 24;
    if (category > 2 || variation >= kVaultVariations) return 0;
    const ImageSet& s = kVaultImages;
    const uint8_t* area = category == 2 ? s.usr : (category == 0 ? s.reg : s.sys) + variation * kVaultAreaSize;
    return Images::item_value(DataTable::find(id), area);
}
