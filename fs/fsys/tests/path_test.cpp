// Path names: the kit form of a path and the refusals, as a table.
#include <gtest/gtest.h>

#include <cstring>

#include "fs/fsys/fsys_dep.h"

namespace {

// One static drive serves all tests and is filled again on each call, so no test depends on what
// another left in it. The lengths are set by hand and must match the strings: 3 for the root, 7
// for the mount path.
FsysDrive* drive_a() {
    static FsysDrive d;
    d.kit_letter = 'A';
    std::strcpy(d.cwd, "A:\\");
    d.cwd_len = 3;
    std::strcpy(d.mount_path, "/dev/vx");
    d.mount_path_len = 7;
    return &d;
}

struct Case {
    const char* in;
    const char* out;  // null: invalid
    bool wildcard;
};

TEST(FsysPath, BuildsTheKitFormOrRefuses) {
    // Rows cover three input forms: a drive letter, which gives way to the drive's own (C:\X.TXT
    // becomes A:\X.TXT), the mount path, and two-byte characters. In \x83\x5C the second byte is
    // no separator; \x83\x40 after seven characters makes nine bytes, over the eight allowed.
    const Case cases[] = {
        {"A:\\dcim\\100abcde/dsc00001.jpg", "A:\\DCIM\\100ABCDE\\DSC00001.JPG", false},
        {"A:\\DCIM\\..\\MISC", "A:\\MISC", false},
        {"A:\\DCIM\\.\\X.JPG", "A:\\DCIM\\X.JPG", false},
        {"A:\\DCIM\\TOOLONGNAME\\X", nullptr, false},
        {"A:\\DCIM\\A.JPEG", nullptr, false},
        {"A:\\DCIM\\A B.JPG", nullptr, false},
        {"A:\\DCIM\\*.JPG", "A:\\DCIM\\*.JPG", true},
        {"A:\\*\\X.JPG", nullptr, false},
        {"A:\\DCIM\\FILE.", "A:\\DCIM\\FILE", false},
        {"A:\\\\DCIM", nullptr, false},
        {"C:\\X.TXT", "A:\\X.TXT", false},
        {"/dev/vx/DCIM/X.JPG", "A:\\DCIM\\X.JPG", false},
        {"/dev/vx", "A:\\", false},
        {"A:\\.HIDDEN", nullptr, false},
        {"A:\\A+B.TXT", nullptr, false},
        {"A:\\12345678.123", "A:\\12345678.123", false},
        {"A:\\123456789", nullptr, false},
        {"A:\\DCIM\\\x83\x5C.JPG", "A:\\DCIM\\\x83\x5C.JPG", false},
        {"A:\\1234567\x83\x40", nullptr, false},
    };
    for (const Case& c : cases) {
        FsysPath p{};
        int ok = fsys_BuildPath(drive_a(), c.in, &p);
        if (c.out == nullptr) {
            EXPECT_EQ(ok, 0) << c.in;
            continue;
        }
        // The fatal form stops the test here, so the text of a refused path is not compared.
        ASSERT_EQ(ok, 1) << c.in;
        EXPECT_STREQ(p.text, c.out) << c.in;
        EXPECT_EQ(p.length, std::strlen(c.out)) << c.in;
        EXPECT_EQ(p.wildcard != 0, c.wildcard) << c.in;
    }
}

TEST(FsysPath, EachDirectoryNameIsLimitedTo62Characters) {
    FsysPath p{};
    // Seven 8-character directories: 3 + 7 * 9 = 66 characters before the last component.
    EXPECT_EQ(fsys_BuildPath(drive_a(), "A:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG\\X", &p), 0);
    // One directory fewer gives 3 + 6 * 9 = 57, which is within the limit.
    EXPECT_EQ(fsys_BuildPath(drive_a(), "A:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\X", &p), 1);
}

TEST(FsysPath, TheRootIsTheCurrentDirectoryOfEveryPath) {
    FsysPath p{};
    ASSERT_EQ(fsys_BuildPath(drive_a(), "A:\\DCIM", &p), 1);
    EXPECT_EQ(fsys_IsCurrentDir(&p, drive_a()), 0);
    ASSERT_EQ(fsys_BuildPath(drive_a(), "A:\\", &p), 1);
    EXPECT_EQ(fsys_IsCurrentDir(&p, drive_a()), 1);
}

TEST(FsysPath, NamesFromTheCardMustBeShortNames) {
    EXPECT_TRUE(fsys_NameIsValid("DSC00001.JPG"));
    EXPECT_TRUE(fsys_NameIsValid(".."));
    EXPECT_FALSE(fsys_NameIsValid("My long name.txt"));
    EXPECT_FALSE(fsys_NameIsValid("A/B"));
    // A pattern is fine as the last component of a path handed to fsys_BuildPath, but not as a
    // name on the card.
    EXPECT_FALSE(fsys_NameIsValid("*.JPG"));
    EXPECT_FALSE(fsys_NameIsValid(""));
}

}  // namespace
