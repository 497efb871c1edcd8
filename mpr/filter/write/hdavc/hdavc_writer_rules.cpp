/*
 * Translates result codes by table search and recording settings by range checks. Nothing is kept
 * between calls, so the functions can be called in any order.
 */
#include "mpr/filter/write/hdavc/hdavc_writer_rules.h"

#include <cstddef>

namespace hdavcw {

namespace {

struct CodePair {
    UInt32 from, to;
};

constexpr CodePair kIfoCodes[] = {{0xa0100006, 0x56000603}, {0xa0200001, 0x56000601}, {0xa0400001, 0x56000602},
                                  {0xa0400002, 0x56000704}, {0xa0800001, 0x56000604}};
constexpr CodePair kDfsCodes[] = {{0xe200001, 0x56000601}, {0xe400002, 0x56000602}, {0xe800006, 0x56000604},
                                  {0xe800007, 0x56000603}, {0xe900001, 0x56000701}, {0xef0000e, 0x56000702},
                                  {0xef0000f, 0x56000703}, {0xef00010, 0x56000704}, {0xef00011, 0x56000705}};

// Zero, the success result, is returned before the search, so the fallback can't turn it into an
// error. Otherwise the first match wins: ConvIfoErr with 0xa0200001 gives 0x56000601.
template <size_t N>
UInt32 writer_code(const CodePair (&table)[N], UInt32 code, UInt32 fallback) {
    if (code == 0) return 0;
    for (const CodePair& p : table)
        if (p.from == code) return p.to;
    return fallback;
}

}  // namespace

UInt32 ConvIfoErr(UInt32 code, UInt32 fallback) { return writer_code(kIfoCodes, code, fallback); }

UInt32 ConvDfsErr(UInt32 code, UInt32 fallback) { return writer_code(kDfsCodes, code, fallback); }

UInt32 PgTypeForDatabase(UInt32 pgType) { return pgType <= 4 ? pgType : 0; }

UInt32 RemcapModeIndex(UInt32 recMode) {
    // The range test comes before the lookup, so the subtraction can't wrap. Mode 18 reads entry 2
    // and gives 7.
    static const UInt32 kIndex[8] = {5, 6, 7, 4, 3, 2, 1, 0};
    return recMode >= 16 && recMode <= 23 ? kIndex[recMode - 16] : 255;
}

Int32 RemcapChannelIndex(UInt32 channels) { return channels == 2 ? 0 : (channels == 6 ? 1 : -1); }

}  // namespace hdavcw
