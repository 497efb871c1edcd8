// libvaultmap: what every item of the backup store is (id, size, bits, kind), the store's
// initial images per product variation, and the lists a reset writes. Data only: lookups
// over read-only tables, no state, no I/O.
//
// An item id: bits 24-31 the category (0 REG, 1 SYS, 2 USR), bits 8-23 the item's byte
// offset in the category's 8 KiB area (0x0000-0x0FFF common, 0x1000-0x1FFF product), bits
// 0-7 zero.
#pragma once

#include <cstdint>

struct BkupItem {
    uint32_t id;
    uint32_t size;      // bytes; 0 for an item smaller than a byte
    uint32_t bitSize;   // bits of such an item, else 0
    uint32_t bitMask;   // its bits in the byte, else 0
    uint32_t dataKind;  // 1 for nearly all; 2 for the 16-byte texts
};
static_assert(sizeof(BkupItem) == 20, "item record");

// A row of the exported table directory: {table, first id, last id}. Pointers are the
// host's (the record never leaves the process).
struct BkupdataCtrRow {
    const BkupItem* table;
    uint32_t first;
    uint32_t last;
};

struct BkupResetEntry {
    uint32_t id;
    uint32_t value;
};
static_assert(sizeof(BkupResetEntry) == 8, "reset entry");
struct BkupResetList {
    uint32_t count;
    const BkupResetEntry* entries;
};

constexpr uint32_t kVaultAreaSize = 0x2000;
constexpr uint32_t kVaultVariations = 13;

extern "C" {
extern const BkupItem HOST_COM_REG[786];
extern const BkupItem HOST_PROD_REG[433];
extern const BkupItem HOST_COM_SYS[900];
extern const BkupItem HOST_PROD_SYS[461];
extern const BkupItem HOST_COM_USR[1052];
extern const BkupItem HOST_PROD_USR[1186];
extern const uint32_t HOST_COM_REG_NUM;
extern const uint32_t HOST_PROD_REG_NUM;
extern const uint32_t HOST_COM_SYS_NUM;
extern const uint32_t HOST_PROD_SYS_NUM;
extern const uint32_t HOST_COM_USR_NUM;
extern const uint32_t HOST_PROD_USR_NUM;
extern const BkupdataCtrRow BkupdataCtr[6];

// Initial images: for variation v, the 8 KiB at v * 0x2000 (common, then product part).
extern const uint8_t* const TblRegInit;
extern const uint8_t* const TblSysInit;
extern const uint8_t* const TblUsrInit;  // one image for every variation
}

class DataTableInterface {
public:
    virtual ~DataTableInterface() = default;
    virtual bool isValidDataId(uint32_t id) const = 0;
    virtual uint32_t getCategoryId(uint32_t id) const = 0;
    virtual uint32_t getOffset(uint32_t id) const = 0;
    virtual uint32_t getSize(uint32_t id) const = 0;
    virtual uint32_t getDataKind(uint32_t id) const = 0;
    virtual uint32_t getBitMask(uint32_t id) const = 0;
    virtual uint32_t getBitSize(uint32_t id) const = 0;
};

class PackageTableInterface {
public:
    virtual ~PackageTableInterface() = default;
    virtual uint32_t getGroupNum() const = 0;
    virtual uint32_t getVariationNum() const = 0;
    virtual uint32_t getCategoryId(uint32_t group) const = 0;
    virtual uint32_t getOffset(uint32_t group) const = 0;
    virtual uint32_t getSize(uint32_t group) const = 0;
    virtual const uint8_t* getData(uint32_t group, uint32_t variation) const = 0;
};

class ResetTableInterface {
public:
    virtual ~ResetTableInterface() = default;
    virtual uint32_t getResetNum() const = 0;
    virtual const BkupResetList* getResetDatas(uint32_t index) const = 0;
    virtual const BkupResetList* getAllResetDatas() const = 0;
    virtual const BkupResetList* getResetComDatas(uint32_t index) const = 0;
    virtual const BkupResetList* getAllResetComDatas() const = 0;
};

// For an id `isValidDataId` refuses, the field getters answer 0.
class DataTable : public DataTableInterface {
public:
    bool isValidDataId(uint32_t id) const override;
    uint32_t getCategoryId(uint32_t id) const override { return id >> 24; }
    uint32_t getOffset(uint32_t id) const override { return (id >> 8) & 0xFFFF; }
    uint32_t getSize(uint32_t id) const override;
    uint32_t getDataKind(uint32_t id) const override;
    uint32_t getBitMask(uint32_t id) const override;
    uint32_t getBitSize(uint32_t id) const override;
    // The item's record, or null.
    static const BkupItem* find(uint32_t id);
};

// Groups 0-5 hold images; 6 and 7 (which the group count names too) answer 0 and null,
// as does a variation past the last.
class PackageTable : public PackageTableInterface {
public:
    uint32_t getGroupNum() const override { return 8; }
    uint32_t getVariationNum() const override { return kVaultVariations; }
    uint32_t getCategoryId(uint32_t group) const override;
    uint32_t getOffset(uint32_t group) const override;
    uint32_t getSize(uint32_t group) const override;
    const uint8_t* getData(uint32_t group, uint32_t variation) const override;
};

// Indexed lists 0-2 (the count says 4): index 3 or more answers null.
class ResetTable : public ResetTableInterface {
public:
    uint32_t getResetNum() const override { return 4; }
    const BkupResetList* getResetDatas(uint32_t index) const override;
    const BkupResetList* getAllResetDatas() const override;
    const BkupResetList* getResetComDatas(uint32_t index) const override;
    const BkupResetList* getAllResetComDatas() const override;
};

// The default value of an item (its bytes in the image of `variation`, little-endian, at
// most 4; the masked bits of a bit item): what a fresh store holds.
uint32_t vaultmap_default_value(uint32_t id, uint32_t variation = 0);
// The image byte at `offset` of a category's area.
uint8_t vaultmap_image_byte(uint32_t category, uint32_t offset, uint32_t variation = 0);
