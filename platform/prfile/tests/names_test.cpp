// Names outside the code set: files that computers wrote with non-ASCII names are listed
// with the code set's stand-in, matched only by the names stored for them, reachable
// through their short aliases and through searches, and left alone by calls that name other
// entries; a name the kit cannot store faithfully is refused and changes nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/prfile/tests/exfat_fixture.h"
#include "platform/prfile/tests/pf_test_util.h"

using namespace pftest;

namespace {

// Names as a computer gives them (UTF-8). mtools in code page 850 stores the first three as
// short names alone (lower case through the case flags; u-umlaut is 0x9A, e-acute 0x90 upper
// cased), the others with long names and short aliases.
struct Foreign {
    const char* utf8;
    const char* listed;   // the long name as the kit lists it in the ASCII code set
    const char* alias;    // the short name (bytes as stored)
};
const Foreign kForeign[] = {
    {"#.txt", "#.txt", "#.TXT"},
    {"\xC3\xBC.txt", "#.txt", "\x9A.TXT"},                        // u-umlaut
    {"caf\xC3\xA9.txt", "caf#.txt", "CAF\x90.TXT"},               // e-acute
    {"M\xC3\xBCller.txt", "M#ller.txt", "M\x9ALLER.TXT"},
    {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.txt", "######.txt", "______.TXT"},  // Cyrillic
    {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt", "###.txt", "___.TXT"},                  // Japanese
    {"Plain.TXT", "Plain.TXT", "PLAIN.TXT"},
};
constexpr size_t kCount = sizeof kForeign / sizeof kForeign[0];

std::vector<uint8_t> content(size_t i) { return pattern_bytes(100 + 37 * i, uint32_t(i + 1)); }

// A FAT image formatted by mformat with every file of kForeign copied in by mcopy.
std::string mtools_image(int fat) {
    std::string img = blank_image("names.img", fat == 12 ? 2 : fat == 16 ? 16 : 40);
    std::string env = mtools(img, 0, true), out;
    if (run(env + "mformat " + (fat == 32 ? "-F " : "") + "x:", &out) != 0) {
        ADD_FAILURE() << out;
        return "";
    }
    for (size_t i = 0; i < kCount; ++i) {
        std::string host = scratch_dir() + "/in" + std::to_string(i);
        write_host_file(host, content(i));
        if (run(env + "mcopy '" + host + "' 'x:/" + kForeign[i].utf8 + "'", &out) != 0) {
            ADD_FAILURE() << out;
            return "";
        }
    }
    return img;
}

struct Listed {
    std::string lfn, alias;
    bool operator==(const Listed& o) const { return lfn == o.lfn && alias == o.alias; }
};
std::ostream& operator<<(std::ostream& os, const Listed& l) { return os << l.lfn << "|" << l.alias; }

std::vector<Listed> list(const char* pattern) {
    std::vector<Listed> out;
    PF_DTA dta;
    if (pf_fsfirst(pattern, ATTR_ALL, &dta) != 0) {
        EXPECT_EQ(errnum(), PF_ERR_ENOENT) << pattern;
        return out;
    }
    do out.push_back({dta.lfn, dta.ent.short_name});
    while (pf_fsnext(&dta) == 0);
    EXPECT_EQ(errnum(), PF_ERR_ENOENT);
    return out;
}

int32_t stat_err(const std::string& path) {
    PF_STAT st;
    return pf_fstat(path.c_str(), &st) == 0 ? 0 : errnum();
}

class FatNames : public ::testing::TestWithParam<int> {};

TEST_P(FatNames, StandInsMatchNothingAndEveryFileStaysReachable) {
    PF_REQUIRE_TOOLS("mformat", "mcopy", "fsck.fat");
    std::string img = mtools_image(GetParam());
    ASSERT_FALSE(img.empty());
    {
        Kit kit;
        ASSERT_TRUE(kit.mount(img));
        std::vector<Listed> want;
        for (const Foreign& f : kForeign) want.push_back({f.listed, f.alias});
        EXPECT_EQ(list("A:\\*"), want);
        // Names shown with stand-ins, in either case, name nothing.
        for (const char* name : {"CAF#.TXT", "caf#.txt", "M#LLER.TXT", "M#ller.txt", "######.txt",
                                 "###.txt", "caf\xC3\xA9.txt"}) {
            EXPECT_EQ(stat_err(std::string("A:\\") + name), PF_ERR_ENOENT) << name;
            EXPECT_TRUE(list((std::string("A:\\") + name).c_str()).empty()) << name;
        }
        // A '#' in a pattern is only '#'; a wildcard stands for any character.
        EXPECT_EQ(list("A:\\#.*"), (std::vector<Listed>{{"#.txt", "#.TXT"}}));
        EXPECT_EQ(list("A:\\?.TXT").size(), 2u);
        // The calls that used to clobber other files act on their own names only.
        ASSERT_EQ(pf_remove("A:\\#.TXT"), 0);
        EXPECT_EQ(pf_remove("A:\\#.TXT"), PF_RET_ERR);
        EXPECT_EQ(errnum(), PF_ERR_ENOENT);
        kit_write("A:\\CAF#.TXT", {'n', 'e', 'w'});
        // Every other file reads back through the short name the kit lists for it.
        for (size_t i = 1; i < kCount; ++i) {
            SCOPED_TRACE(kForeign[i].listed);
            EXPECT_TRUE(kit_read(std::string("A:\\") + kForeign[i].alias) == content(i));
        }
        // Removal through an alias and through a search.
        ASSERT_EQ(pf_remove("A:\\______.TXT"), 0);
        PF_DTA dta;
        ASSERT_EQ(pf_fsfirst("A:\\M?LLER.TXT", PF_ATTR_NORMAL, &dta), 0);
        ASSERT_EQ(pf_fsexec(&dta, PF_FSEXEC_REMOVE, 0), 0);
        ASSERT_EQ(kit.unmount(), 0);
    }
    std::string out;
    EXPECT_EQ(fsck(img, false, &out), 0) << out;
    // mtools reads what is left under the names it wrote.
    std::string env = mtools(img, 0, true);
    for (size_t i : {1, 2, 5, 6}) {
        SCOPED_TRACE(kForeign[i].utf8);
        std::string host = scratch_dir() + "/out" + std::to_string(i);
        ASSERT_EQ(run(env + "mcopy -n 'x:/" + kForeign[i].utf8 + "' '" + host + "'", &out), 0) << out;
        EXPECT_TRUE(read_host_file(host) == content(i));
    }
    for (size_t i : {0, 3, 4})
        EXPECT_NE(run(env + "mdir 'x:/" + kForeign[i].utf8 + "'"), 0) << kForeign[i].utf8;
    ASSERT_EQ(run(env + "mtype x:/CAF#.TXT", &out), 0);
    EXPECT_EQ(out, "new");
}

INSTANTIATE_TEST_SUITE_P(Types, FatNames, ::testing::Values(12, 16, 32),
                         [](const auto& info) { return "FAT" + std::to_string(info.param); });

TEST(ExfatNames, StandInsMatchNothingAndSearchesReachEveryFile) {
    PF_REQUIRE_TOOLS("fsck.exfat");
    FxVolume v;
    v.bytes = 4u << 20;
    for (size_t i = 0; i < kCount; ++i) v.entries.push_back({kForeign[i].utf8, false, content(i), true});
    std::string img = scratch_dir() + "/names.img", out;
    write_host_file(img, exfat_image(v));
    ASSERT_EQ(fsck(img, true, &out), 0) << "fixture refused: " << out;
    {
        Kit kit;
        ASSERT_TRUE(kit.mount(img));
        std::vector<Listed> want;
        for (const Foreign& f : kForeign) want.push_back({f.listed, ""});
        EXPECT_EQ(list("A:\\*"), want);
        for (const char* name : {"caf#.txt", "M#ller.txt", "######.txt", "###.txt", "caf\xC3\xA9.txt"})
            EXPECT_EQ(stat_err(std::string("A:\\") + name), PF_ERR_ENOENT) << name;
        EXPECT_EQ(list("A:\\#.*").size(), 1u);
        ASSERT_EQ(pf_remove("A:\\#.txt"), 0);
        kit_write("A:\\caf#.txt", {'n', 'e', 'w'});
        // Files without a name in the code set are reached through searches.
        for (size_t i = 1; i + 1 < kCount; ++i) {
            SCOPED_TRACE(kForeign[i].listed);
            PF_DTA dta;
            std::string pattern = std::string("A:\\") + kForeign[i].listed;
            for (char& c : pattern)
                if (c == '#') c = '?';
            ASSERT_EQ(pf_fsfirst(pattern.c_str(), PF_ATTR_NORMAL, &dta), 0);
            auto ascii = [](const PF_DIR_ENT& e) {
                for (uint32_t k = 0; k < e.long_len; ++k)
                    if (e.long_name[k] >= 0x80) return false;
                return true;
            };
            // Not "caf#.txt" itself, nor another name of as many characters.
            while (ascii(dta.ent) || strcmp(dta.lfn, kForeign[i].listed) != 0)
                ASSERT_EQ(pf_fsnext(&dta), 0);
            PF_DTA copy = dta;
            ASSERT_EQ(pf_fsexec(&copy, PF_FSEXEC_FOPEN, PF_OPEN_MODE_R), 0);
            std::vector<uint8_t> got(content(i).size() + 1);
            EXPECT_EQ(pf_fread(got.data(), 1, uint32_t(got.size()), copy.p_file), got.size() - 1);
            got.pop_back();
            EXPECT_TRUE(got == content(i));
            ASSERT_EQ(pf_fclose(copy.p_file), 0);
            if (i == 1) {
                ASSERT_EQ(pf_fsexec(&dta, PF_FSEXEC_REMOVE, 0), 0);
            }
        }
        EXPECT_EQ(list("A:\\?.txt").size(), 0u);
        EXPECT_TRUE(kit_read("A:\\caf#.txt") == (std::vector<uint8_t>{'n', 'e', 'w'}));
        ASSERT_EQ(kit.unmount(), 0);
    }
    EXPECT_EQ(fsck(img, true, &out), 0) << out;
}

// Calls that would store a name the kit cannot store faithfully: error 22, nothing written.
struct Refused {
    const char* what;
    int32_t (*call)();
};

int32_t created(const char* path, const char* mode) {
    PF_FILE* f = mode ? pf_fopen(path, mode) : pf_create(path, PF_CREATE_NORMAL);
    if (!f) return errnum();
    pf_fclose(f);
    return 0;
}
int32_t result(int32_t rc) { return rc == 0 ? 0 : errnum(); }

const Refused kRefused[] = {
    {"create", [] { return created("A:\\caf\xC3\xA9.txt", nullptr); }},
    {"open for writing", [] { return created("A:\\DIR\\caf\xC3\xA9.txt", "w+"); }},
    {"open a code-page byte", [] { return created("A:\\CAF\x90.TXT", "a+"); }},
    {"mkdir", [] { return result(pf_mkdir("A:\\M\xC3\xBCller")); }},
    {"rename", [] { return result(pf_rename("A:\\PLAIN.TXT", "\xC3\xBC.txt")); }},
    {"move", [] { return result(pf_move("A:\\PLAIN.TXT", "A:\\DIR\\\xE6\x97\xA5.txt")); }},
    {"move a folder", [] { return result(pf_move("A:\\DIR", "A:\\\xC3\xBC")); }},
    {"label", [] { return result(pf_setvol('A', "CAF\xC3\xA9")); }},
};

class RefusedNames : public ::testing::TestWithParam<bool> {};

TEST_P(RefusedNames, ChangeNothing) {
    const bool exfat = GetParam();
    if (exfat) {
        PF_REQUIRE_TOOLS("mkfs.exfat", "fsck.exfat");
    } else {
        PF_REQUIRE_TOOLS("mkfs.fat", "fsck.fat");
    }
    std::string img = exfat ? make_exfat("r.img", 8) : make_fat("r.img", 16, 8, 1);
    ASSERT_FALSE(img.empty());
    std::vector<uint8_t> ram = read_host_file(img);
    {
        Kit kit;
        ASSERT_TRUE(kit.mount_ram(ram.data(), ram.size(), ram.size()));
        ASSERT_EQ(pf_mkdir("A:\\DIR"), 0);
        kit_write("A:\\PLAIN.TXT", pattern_bytes(3000, 1));
        ASSERT_EQ(pf_sync('A', PF_NINVALIDATE), 0);
        const std::vector<uint8_t> before = ram;
        for (const Refused& r : kRefused) {
            EXPECT_EQ(r.call(), PF_ERR_EINVAL) << r.what;
            EXPECT_TRUE(ram == before) << r.what << " wrote to the card";
        }
        EXPECT_TRUE(kit_read("A:\\PLAIN.TXT") == pattern_bytes(3000, 1));
        ASSERT_EQ(kit.unmount(), 0);
    }
    write_host_file(img, ram);
    std::string out;
    EXPECT_EQ(fsck(img, exfat, &out), 0) << out;
}

INSTANTIATE_TEST_SUITE_P(Types, RefusedNames, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "exFAT" : "FAT16"; });

}  // namespace
