// The reader side's code conversion.
#include <gtest/gtest.h>

#include "mpr/filter/read/mp4/mp4_reader_mcmd.h"

namespace mp4_reader_units_test {

struct CnvCase {
    UInt32 code;
    UInt32 defaultCode;
    UInt32 expected;
};

TEST(Mp4RdErrCnv, EachFamilyMeetsItsReaderCode) {
    const CnvCase cases[] = {
        {0, 0x54003004, 0},                    // success stays success
        {0xB0008002, 0x54003004, 0x54004004},  // library file-system family
        {0xB0007001, 0x54003004, 0x54003004},  // not translated: the default
        {0xC1000205, 0x54003004, 0x54005003},  // stream cache, whatever the default
        {0xC1000205, 0x54001021, 0x54005003},
        {0x0EF00011, 0x54003004, 0x54005003},  // the DFS code of the same condition
        {0x0E200001, 0x54003004, 0x54001022},
        {0xC1000104, 0x54003004, 0x54001025},
        {0xB0000001, 0x54003004, 0x54001021},  // library out of memory
        {0xB0002003, 0x54003004, 0x54003002},  // no movie header: not playable
        {0xB0000008, 0x54001022, 0x54003002},
        {0x0E900002, 0x54003007, 0x54003007},  // neighbour of a listed code
    };
    for (const CnvCase& c : cases) {
        EXPECT_EQ(Mp4RdErrCnv(c.code, c.defaultCode), c.expected) << std::hex << c.code;
    }
}

}  // namespace mp4_reader_units_test
