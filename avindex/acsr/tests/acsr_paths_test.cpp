// The accessor's access paths and file ids: the table of paths each converts into its file
// id or is refused, the file ids back into paths within the caller's buffer, and the round
// trip, for a card's prefix with '/' and the flash's with '\'.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "avindex/acsr/avi_acsr.h"

namespace acsr_paths_test {

class AviAcsrPaths : public ::testing::Test {
protected:
    void Init(const char* prefix, char separator) {
        CS_AviAcsrInitParam p{};
        std::strncpy(p.prefix, prefix, sizeof p.prefix - 1);
        p.separator = separator;
        p.ownerId = 0x0613;
        for (uint8_t& f : p.contSupport) f = 1;
        p.deviceType = 3;
        p.editEntryCount = 16;
        ASSERT_EQ(acsr_.Init(&p), 0u);
    }
    static std::string Relative(const uint8_t* id) { return std::string(reinterpret_cast<const char*>(id + 1)); }
    CS_AviAcsr acsr_;
};

TEST_F(AviAcsrPaths, EachAccessPathBecomesItsFileIdOrIsRefused) {
    Init("X:", '/');
    const std::string p21 = "101VXDCF/DSC00001.JPG";  // 21 characters
    struct Case {
        std::string path;
        uint32_t result;
        uint8_t root;
        std::string relative;
    };
    const Case cases[] = {
        {"X:/DCIM/101VXDCF/DSC00001.JPG", 0, 2, "101VXDCF/DSC00001.JPG"},
        {"X:/MP_ROOT/101PNV01/MAH00001.MP4", 0, 1, "101PNV01/MAH00001.MP4"},
        {"X:/DCIM/" + p21, 0, 2, p21},
        {"X:/DCIM/" + p21 + "X", INT_ERCD_INVALID_PARAM, 0, ""},  // 22 below the root: no row takes it
        {"X:/DCIM/", INT_ERCD_INVALID_PARAM, 2, ""},              // nothing below the root
        {"X:/", INT_ERCD_INVALID_PARAM, 0, ""},
        {"X:", INT_ERCD_INVALID_PARAM, 0, ""},                    // shorter than prefix and separator
        {"Y:/DCIM/A.JPG", INT_ERCD_INVALID_PARAM, 0, ""},         // another prefix
        {"x:/DCIM/A.JPG", INT_ERCD_INVALID_PARAM, 0, ""},         // the prefix's case matters
        {"X:\\DCIM/A.JPG", INT_ERCD_INVALID_PARAM, 0, ""},        // another separator
        {"X:/DCIMX/A.JPG", INT_ERCD_INVALID_PARAM, 0, ""},        // no root folder of that name
        {"X:/OTHER/A.JPG", INT_ERCD_INVALID_PARAM, 0, ""},
    };
    for (const Case& c : cases) {
        uint8_t id[23];
        std::memset(id, 0xEE, sizeof id);
        EXPECT_EQ(acsr_.AccessPathToFileId(c.path.c_str(), id), c.result) << c.path;
        EXPECT_EQ(id[0], c.root) << c.path;
        EXPECT_EQ(Relative(id), c.relative) << c.path;
        for (size_t i = 1 + c.relative.size(); i < sizeof id; ++i) ASSERT_EQ(id[i], 0) << c.path << " byte " << i;
    }
    EXPECT_EQ(acsr_.AccessPathToFileId(nullptr, nullptr), INT_ERCD_INVALID_PARAM);
}

TEST_F(AviAcsrPaths, AFileIdBecomesItsPathWhenTheBufferHoldsIt) {
    Init("X:", '/');
    uint8_t id[23] = {2};
    std::memcpy(id + 1, "101VXDCF/DSC00001.JPG", 21);
    const std::string path = "X:/DCIM/101VXDCF/DSC00001.JPG";
    char buffer[64];
    std::memset(buffer, 'z', sizeof buffer);
    const uint32_t exact = static_cast<uint32_t>(path.size() + 1);  // prefix + name + path + 3
    EXPECT_EQ(acsr_.FileIdToAccessPath(id, exact - 1, buffer), INT_ERCD_INVALID_PARAM) << "one byte short";
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'z') << "only the first byte is changed";
    ASSERT_EQ(acsr_.FileIdToAccessPath(id, exact, buffer), 0u);
    EXPECT_EQ(std::string(buffer), path);

    uint8_t empty[23] = {0xFF};
    std::memcpy(empty + 1, "A", 1);
    std::memset(buffer, 'z', sizeof buffer);
    EXPECT_EQ(acsr_.FileIdToAccessPath(empty, sizeof buffer, buffer), 0u) << "an empty file id";
    EXPECT_EQ(buffer[0], '\0');
    uint8_t none[23] = {};
    EXPECT_EQ(acsr_.FileIdToAccessPath(none, sizeof buffer, buffer), 0u) << "root 0 and no path: empty too";
    EXPECT_EQ(buffer[0], '\0');
    uint8_t unknown[23] = {3, 'A'};
    EXPECT_EQ(acsr_.FileIdToAccessPath(unknown, sizeof buffer, buffer), INT_ERCD_INVALID_PARAM) << "no root 3";
    EXPECT_EQ(buffer[0], '\0');
}

TEST_F(AviAcsrPaths, PathsOfEitherSeparatorGoThereAndBack) {
    struct Case {
        const char* prefix;
        char separator;
        const char* path;
    };
    const Case cases[] = {
        {"B:", '\\', "B:\\DCIM\\100ABCDE\\DSC01234.JPG"},
        {"B:", '\\', "B:\\MP_ROOT\\100ANV01\\MAH01234.MP4"},
        {"/mnt/card", '/', "/mnt/card/MP_ROOT/PRIVATE/AVCHD.MTS"},
        {"", '/', "/DCIM/100ABCDE/A.JPG"},  // an empty prefix: the separator comes first
    };
    for (const Case& c : cases) {
        CS_AviAcsr acsr;
        CS_AviAcsrInitParam p{};
        std::strncpy(p.prefix, c.prefix, sizeof p.prefix - 1);
        p.separator = c.separator;
        p.ownerId = 0x0613;
        p.deviceType = 3;
        p.editEntryCount = 16;
        ASSERT_EQ(acsr.Init(&p), 0u);
        uint8_t id[23];
        ASSERT_EQ(acsr.AccessPathToFileId(c.path, id), 0u) << c.path;
        EXPECT_EQ(Relative(id).find(c.separator == '/' ? '\\' : c.separator), std::string::npos)
            << "the file id's parts are separated by '/': " << c.path;
        char back[64];
        ASSERT_EQ(acsr.FileIdToAccessPath(id, sizeof back, back), 0u) << c.path;
        EXPECT_EQ(std::string(back), c.path);
    }
}

}  // namespace acsr_paths_test
