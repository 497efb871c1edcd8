// The accessor object: Init for a medium, the mode gate of every state, the consistency
// judge, the DCF path split and the existence query on a folder of the medium.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "avindex/acsr/avi_acsr.h"
#include "platform/sys/sys.h"

namespace acsr_object_test {

// The whole struct is zeroed first, so the copy of at most size-1 characters leaves the last byte
// of the prefix zero even when the text given is too long. The dump test relies on this with a
// prefix of twenty letters.
CS_AviAcsrInitParam avi_param(uint32_t deviceType, const char* prefix = "B:") {
    CS_AviAcsrInitParam p{};
    std::strncpy(p.prefix, prefix, sizeof p.prefix - 1);
    p.separator = '/';
    p.ownerId = 0x0613;
    for (uint8_t& f : p.contSupport) f = 1;
    p.deviceType = deviceType;
    p.editEntryCount = 64;
    return p;
}

// Each case makes its own accessor, because a successful Init can't be run twice on the same
// object. The log id is 200 from the constructor on and changes only when Init accepts the device:
// 202 for device 3, 203 for device 5.
TEST(AviAcsrObject, InitForACardOrTheFlashGoesIdleOnceAndAnUnknownDeviceStaysUninitialised) {
    struct Case {
        uint32_t device;
        uint32_t result;
        uint32_t state;
        uint32_t logId;
    };
    const Case cases[] = {
        {3, 0, CS_AviMainState::IDLE, 202},
        {5, 0, CS_AviMainState::IDLE, 203},
        {2, INT_ERCD_INVALID_PARAM, CS_AviMainState::NOT_INIT, 200},
        {7, INT_ERCD_INVALID_PARAM, CS_AviMainState::NOT_INIT, 200},
    };
    for (const Case& c : cases) {
        CS_AviAcsr acsr;
        ASSERT_NE(acsr.GetLog(), nullptr);
        EXPECT_EQ(acsr.GetLog()->GetLogId(), 200u);
        CS_AviAcsrInitParam p = avi_param(c.device);
        EXPECT_EQ(acsr.Init(&p), c.result) << c.device;
        // The outputs start at 99, a value no case expects, so a query that returned without
        // writing would be noticed. GetMainState gives the state twice, as its result and through
        // the pointer.
        uint32_t state = 99, fileState = 99;
        EXPECT_EQ(acsr.GetMainState(&state), c.state) << c.device;
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(acsr.GetFileState(&fileState), CS_AviFileState::UNKNOWN);
        EXPECT_EQ(acsr.GetLog()->GetLogId(), c.logId) << c.device;
        // The device type is kept even when Init refuses it: after the refused cases it reads 2 or
        // 7 while the state is still NOT_INIT.
        EXPECT_EQ(acsr.GetDeviceType(), c.device);
        if (c.result == 0) {
            EXPECT_EQ(acsr.Init(&p), INT_ERCD_SEQUENCE) << "a second Init is refused by the gate";
            uint8_t read = 9;
            EXPECT_EQ(acsr.IsReadAVIndexFile(&read), 0u);
            EXPECT_EQ(read, 0) << "no editor yet";
            EXPECT_EQ(acsr.Dump(), CS_AviMainState::IDLE) << "without an engine the dump answers the state";
        }
    }
    // Null is refused by Init as a parameter, yet GetMainState takes a null output and still
    // answers the state as its result. Other cases use that form when they need only the state.
    CS_AviAcsr acsr;
    EXPECT_EQ(acsr.Init(nullptr), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr.GetMainState(nullptr), CS_AviMainState::NOT_INIT);
}

// A failed Init must release or forget what it had already taken and leave the state at NOT_INIT,
// since otherwise the gate would refuse the second attempt on the same object.
TEST(AviAcsrObject, AFailedAllocationInInitGivesItsCodeAndInitCanBeRepeated) {
    // After the constructor's log: the flash-info interface (1), the set definition (2),
    // the set-spec work area (3) and the edit entry list (4).
    struct Case {
        uint32_t failing;
        uint32_t result;
    };
    // The code depends on which allocation fails: the third is answered as an invalid parameter
    // and only the fourth as a memory failure. A caller can't take INVALID_PARAM to mean that its
    // own arguments were wrong.
    const Case cases[] = {{3, INT_ERCD_INVALID_PARAM}, {4, INT_ERCD_MALLOC}};
    for (const Case& c : cases) {
        CS_AviAcsr acsr;
        CS_AviAcsrInitParam p = avi_param(3);
        // The failure is armed after the accessor is built, so the constructor's own allocation is
        // not counted and the numbers start with Init's first one.
        CS_AviMem::FailNth(c.failing);
        EXPECT_EQ(acsr.Init(&p), c.result) << c.failing;
        // The count is disarmed before the repeat, so that the second Init runs with every
        // allocation allowed.
        CS_AviMem::FailNth(0);
        EXPECT_EQ(acsr.GetMainState(nullptr), CS_AviMainState::NOT_INIT);
        EXPECT_EQ(acsr.Init(&p), 0u) << "everything is taken afresh";
        EXPECT_EQ(acsr.GetMainState(nullptr), CS_AviMainState::IDLE);
    }
}

// The gate is tested on bare state objects set directly with SetState, so no accessor has to be
// brought into editor, agent or repairer mode. Three checks complement each other: sampled pairs,
// codes with one answer in every state, and the total each state admits.
TEST(AviAcsrObject, TheModeGateAdmitsEachCodeByState) {
    constexpr uint32_t N = CS_AviMainState::NOT_INIT, I = CS_AviMainState::IDLE, E = CS_AviMainState::EDITOR_MODE,
                       A = CS_AviMainState::AGENT_MODE, R = CS_AviMainState::REPAIRER_MODE;
    struct Case {
        uint32_t state, code, result;
    };
    // A result of 0 admits the code and 0x208 refuses it in that state, as with code 4, which
    // passes in editor mode but not in agent or repairer mode. 0x20A answers codes from 303 up and
    // an unknown state, but also code 154 in agent mode, although the other three working states
    // admit 154.
    const Case cases[] = {
        {N, 2, 0},      {I, 2, 0x208},   {N, 72, 0x208},  {I, 72, 0},      {I, 303, 0x20A}, {E, 1000, 0x20A},
        {A, 154, 0x20A}, {I, 154, 0},    {R, 154, 0},     {E, 154, 0},     {E, 0, 0x208},   {E, 1, 0x208},
        {E, 38, 0x208}, {I, 38, 0},      {E, 4, 0},       {E, 302, 0},     {E, 101, 0},     {E, 105, 0},
        {E, 107, 0x208}, {R, 107, 0},    {R, 131, 0},     {R, 4, 0x208},   {R, 261, 0},     {A, 162, 0},
        {A, 169, 0},    {A, 170, 0x208}, {A, 4, 0x208},   {I, 160, 0},     {E, 160, 0},     {R, 160, 0x208},
        {E, 194, 0x208}, {R, 194, 0},    {E, 237, 0x208}, {E, 247, 0x208}, {E, 248, 0},     {I, 248, 0x208},
        {7, 4, 0x20A} /* a state the system never sets */,
    };
    for (const Case& c : cases) {
        CS_AviMainState s;
        s.SetState(c.state);
        EXPECT_EQ(s.CheckState(c.code), c.result) << "state " << c.state << " code " << c.code;
    }
    // Codes 262 and 263 in every state; the internal numbers and codes 0 and 1 in none.
    const uint32_t internal[] = {0, 1, 6, 7, 42, 53, 54, 55, 61, 62, 70, 71, 77, 83, 84, 85, 88, 89, 97,
                                 147, 148, 149, 150, 151, 152, 158};
    for (uint32_t state : {N, I, E, A, R}) {
        CS_AviMainState s;
        s.SetState(state);
        EXPECT_EQ(s.CheckState(262), 0u) << state;
        EXPECT_EQ(s.CheckState(263), 0u) << state;
        // Only "not admitted" is asked here, because the refusal differs: code 6 gives
        // INT_ERCD_INTERNAL while codes 0 and 1 give 0x208 in editor mode.
        for (uint32_t code : internal) EXPECT_NE(s.CheckState(code), 0u) << state << " " << code;
        EXPECT_EQ(s.CheckState(6), INT_ERCD_INTERNAL) << state;
    }
    // How many codes each state admits: the tables' sizes.
    const uint32_t admitted[] = {3, 34, 224, 12, 58};
    // The totals catch a code admitted by mistake that the samples above don't name. The array is
    // indexed by the state's own number, so its order must follow the constants. NOT_INIT shows
    // how the count adds up: codes 2, 262 and 263 make its three. The loop ends at 302, the last
    // code inside the tables.
    for (uint32_t state : {N, I, E, A, R}) {
        CS_AviMainState s;
        s.SetState(state);
        uint32_t n = 0;
        for (uint32_t code = 0; code < 303; ++code) n += s.CheckState(code) == 0 ? 1 : 0;
        EXPECT_EQ(n, admitted[state]) << state;
    }
    // A new state object starts at NOT_INIT. The main state's text is asked for by number, the
    // file state's for the state it holds, and a number without a name gives a fixed text rather
    // than a null pointer.
    CS_AviMainState s;
    EXPECT_EQ(s.GetState(), CS_AviMainState::NOT_INIT);
    EXPECT_STREQ(s.GetStateStr(2), "EDITOR_MODE");
    EXPECT_STREQ(s.GetStateStr(7), "INVALID STATE");
    CS_AviFileState f;
    f.SetState(9);
    EXPECT_STREQ(f.GetStateStr(), "INVALID STATE");
}

// The two judges are pure table lookups: they get their facts as arguments and touch no medium, so
// each row here is a full input with its verdict.
TEST(AviAcsrObject, TheConsistencyJudgesFollowTheirTables) {
    CS_AviAcsr::ConsistencyChecker checker;
    struct Folder {
        uint32_t mode, hasEntry, registered, fileFound, checkFlag, timeEqual, sizeEqual, verdict;
    };
    // Without an entry the verdict is 3 whatever the other facts say. In mode 0 a differing time
    // and size give 2 with the check flag set but 1 with it clear. In mode 1 a differing size
    // gives 2 even with the flag clear, while a differing time alone still gives 0. Mode 2 looks
    // at the registration: 3 without it, 0 with it, even when no file was found.
    const Folder folders[] = {
        {0, 0, 1, 1, 1, 1, 1, 3}, {1, 0, 1, 1, 1, 1, 1, 3}, {5, 0, 1, 1, 1, 1, 1, 3},
        {0, 1, 1, 0, 0, 1, 1, 2}, {0, 1, 1, 1, 1, 0, 0, 2}, {0, 1, 1, 1, 0, 0, 0, 1},
        {0, 1, 0, 1, 0, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 1, 0}, {1, 1, 1, 0, 0, 0, 1, 2},
        {1, 1, 1, 1, 0, 0, 0, 2}, {1, 1, 0, 1, 0, 0, 1, 3}, {1, 1, 1, 1, 0, 0, 1, 0},
        {2, 1, 0, 0, 0, 0, 0, 3}, {2, 1, 1, 0, 0, 0, 0, 0}, {0, 0x100, 1, 1, 1, 1, 1, 3} /* bytes: 0x100 is false */,
    };
    for (const Folder& c : folders) {
        uint32_t verdict = 99;
        EXPECT_EQ(checker.JudgeFolder(c.mode, c.hasEntry, c.registered, c.fileFound, c.checkFlag, c.timeEqual,
                                      c.sizeEqual, &verdict),
                  0u);
        EXPECT_EQ(verdict, c.verdict) << c.mode << c.hasEntry << c.registered << c.fileFound << c.checkFlag
                                      << c.timeEqual << c.sizeEqual;
    }
    struct Entry {
        uint32_t mode, found, a, b, c, verdict;
    };
    // A file that isn't found gives 2 in both modes. The mode matters for the rest: the inputs 1,
    // 1, 0 after the found flag give 0 in mode 0 but 1 in mode 1.
    const Entry entries[] = {
        {0, 0, 1, 1, 1, 2}, {1, 0, 1, 1, 1, 2}, {0, 1, 1, 1, 1, 0}, {1, 1, 0, 0, 1, 0}, {1, 1, 1, 1, 0, 1},
        {0, 1, 0, 0, 0, 0}, {0, 1, 1, 0, 0, 1}, {0, 1, 1, 1, 0, 0},
    };
    for (const Entry& c : entries) {
        uint32_t verdict = 99;
        EXPECT_EQ(checker.JudgeEntry(c.mode, c.found, c.a, c.b, c.c, &verdict), 0u);
        EXPECT_EQ(verdict, c.verdict) << c.mode << c.found << c.a << c.b << c.c;
    }
    // Mode 2 is known to the folder judge but not to the entry judge, which returns an error and
    // leaves the caller's verdict as it was. A caller must check the result before it reads the
    // verdict.
    uint32_t verdict = 99;
    EXPECT_EQ(checker.JudgeEntry(2, 1, 1, 1, 1, &verdict), INT_ERCD_INTERNAL);
    EXPECT_EQ(verdict, 99u) << "no verdict for an unknown mode";
}

// The names fill their buffers of 8 and 12 bytes exactly, so there is no room for a terminator and
// the results can't be used as C strings. The texts are therefore built here with explicit
// lengths. The split needs no Init.
TEST(AviAcsrObject, ADcfPathSplitsIntoItsFolderAndFileNamesWithoutTerminators) {
    CS_AviAcsr acsr;
    char folder[8], file[12];
    // The buffers start filled with a letter, so a byte the split left unwritten would show up in
    // the comparison.
    std::memset(folder, 'x', sizeof folder);
    std::memset(file, 'x', sizeof file);
    EXPECT_EQ(acsr.SplitDcfPath("/100MSDCF/DSC00001.JPG", folder, file), 0u);
    EXPECT_EQ(std::string(folder, 8), "100MSDCF");
    EXPECT_EQ(std::string(file, 12), "DSC00001.JPG");
    EXPECT_EQ(acsr.SplitDcfPath("/100", folder, file), 0u) << "a short path gives what it holds";
    // At this point the buffers still hold the names of the first path, so the zeros prove that
    // the split clears the rest of each field: "100" is followed by five zero bytes and the file
    // name becomes twelve. The expected text needs its length given because it holds zeros itself.
    EXPECT_EQ(std::string(folder, 8), std::string("100\0\0\0\0\0", 8));
    EXPECT_EQ(std::string(file, 12), std::string(12, '\0'));
}

// The query is asked on an accessor that has not been initialised, so it works from the root path
// and separator in its arguments alone.
TEST(AviAcsrObject, TheIndexFolderIsFoundOnTheMediumAsAFolderOrAFile) {
    const char* tmp = std::getenv("TMPDIR");
    // The process id in the sandbox's name keeps test runs at the same time out of each other's
    // folders. The root must be set before host_path is used, as the paths below are resolved
    // under it.
    sys::set_root(std::string(tmp ? tmp : "/tmp") + "/avi-acsr-object-" + std::to_string(getpid()));
    std::filesystem::create_directories(sys::host_path("/card/empty", true));
    std::filesystem::create_directories(sys::host_path("/card/kept/AVF_INFO", true));
    std::filesystem::create_directories(sys::host_path("/card/plain", true));
    // Opening and closing the stream leaves an empty plain file under the name that is a folder in
    // the other case.
    std::ofstream(sys::host_path("/card/plain/AVF_INFO")).close();
    CS_AviAcsr acsr;
    struct Case {
        const char* root;
        uint8_t exists, isFile;
    };
    // A missing root is no error: "/card/none" answers 0 with both flags cleared, just as an
    // existing root without the index does. A plain file of that name counts as existing, so a
    // caller that needs a folder has to look at both flags.
    const Case cases[] = {{"/card/empty", 0, 0}, {"/card/kept", 1, 0}, {"/card/plain", 1, 1}, {"/card/none", 0, 0}};
    for (const Case& c : cases) {
        uint8_t exists = 9, isFile = 9;
        EXPECT_EQ(acsr.IsExistAVIndexDirectory(c.root, '/', &exists, &isFile), 0u) << c.root;
        EXPECT_EQ(exists, c.exists) << c.root;
        EXPECT_EQ(isFile, c.isFile) << c.root;
    }
    uint8_t isFile = 0;
    // The output pointer for existence is required: the second call has a good root and is still
    // refused.
    EXPECT_EQ(acsr.IsExistAVIndexDirectory(nullptr, '/', nullptr, &isFile), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr.IsExistAVIndexDirectory("/card/kept", '/', nullptr, &isFile), INT_ERCD_INVALID_PARAM);
    // The error-code form is used so that a failed clean-up doesn't throw and turn a passed case
    // into a failed one.
    std::error_code ec;
    std::filesystem::remove_all(sys::host_path("/card", true), ec);
}

}  // namespace acsr_object_test

// ---- the binary log ------------------------------------------------------------------------

#include "mpr/utils/mpr_log.h"
#include "platform/posix/blog.h"

namespace acsr_log_test {

// One record of the binary log, unpacked: four header bytes, then twenty bytes of content. Both
// `values` and `text` are filled from those same twenty bytes, and the record's kind tells which
// of the two makes sense.
struct AviRecord {
    uint16_t code;
    uint8_t logId, level, kind, continuation;
    uint32_t values[5];
    std::string text;
};

// The log on a sandbox of its own, opened for one case and closed when it ends.
class AviLogOn {
public:
    // The order matters. The root comes first because the device file lies under it, and a log
    // left open is closed before its file is removed, so that the new one starts empty and every
    // record found belongs to this case.
    AviLogOn() {
        const char* tmp = std::getenv("TMPDIR");
        sys::set_root(std::string(tmp ? tmp : "/tmp") + "/avi-acsr-log-" + std::to_string(getpid()));
        std::filesystem::create_directories(sys::host_path("/dev", true));
        posix::blog_install();
        std::error_code ec;
        CS_AviLog::Close();  // a device another case left open
        std::filesystem::remove(sys::host_path("/dev/blog_avi", true), ec);
        // The level has three bits in the record, so 7 is the highest there is and lets every
        // record through. Cases that test the filter lower it themselves.
        CS_AviLog::SetLevel(7);
        CS_AviLog::Open(nullptr);
    }
    // The level is global to the log, so it is put back to 2 here; otherwise the cases that follow
    // would run with every level on.
    ~AviLogOn() {
        CS_AviLog::Close();
        CS_AviLog::SetLevel(2);
    }
    // Reads the whole file again at each call, while the log is still open, and gives the records
    // in the order they were written.
    std::vector<AviRecord> Records() {
        std::vector<AviRecord> out;
        for (const posix::BlogRecord& r : posix::blog_read_file(sys::host_path("/dev/blog_avi", true))) {
            // The size is checked with EXPECT and a skip because ASSERT can't be used in a
            // function that returns a value. The skip is needed since the decoding below reads up
            // to byte 23.
            EXPECT_EQ(r.bytes.size(), 24u);
            if (r.bytes.size() != 24) continue;
            AviRecord a{};
            // The code is stored low byte first: 4175 is 0x104F and lies in the file as 4F, 10.
            a.code = static_cast<uint16_t>(r.bytes[0] | r.bytes[1] << 8);
            a.logId = r.bytes[2];
            // The fourth byte packs three fields: the level in the top three bits, the kind in the
            // next three and the continuation in the lowest two. Level 3, kind 4 and continuation
            // 0 together give 0x70.
            a.level = r.bytes[3] >> 5;
            a.kind = (r.bytes[3] >> 2) & 7;
            a.continuation = r.bytes[3] & 3;
            std::memcpy(a.values, r.bytes.data() + 4, 20);
            a.text.assign(reinterpret_cast<const char*>(r.bytes.data() + 4), 20);
            out.push_back(a);
        }
        return out;
    }
};

TEST(AviAcsrObject, ValueGroupsTextsAndLevelsBecomeTwentyFourByteRecords) {
    uint32_t values[15];
    for (uint32_t i = 0; i < 15; ++i) values[i] = 100 + i;
    struct Case {
        uint32_t count;
        std::vector<uint8_t> continuations;
    };
    // A record holds five values, and a group may take up to three. The continuation counts down
    // to 1 at the last record, but a record that stands alone has 0. Eleven values thus give 3, 2,
    // 1. A group of no values still writes one record, filled with zeros.
    const Case cases[] = {{5, {0}}, {6, {2, 1}}, {10, {2, 1}}, {11, {3, 2, 1}}, {15, {3, 2, 1}}, {0, {0}}};
    for (const Case& c : cases) {
        // A new log for each case empties the file, so the records counted below come from this
        // one call.
        AviLogOn fresh;
        CS_AviLog::WriteValues(4175, 202, 3, c.count, values);
        std::vector<AviRecord> r = fresh.Records();
        ASSERT_EQ(r.size(), c.continuations.size()) << c.count;
        for (size_t k = 0; k < r.size(); ++k) {
            EXPECT_EQ(r[k].code, 4175);
            EXPECT_EQ(r[k].logId, 202);
            EXPECT_EQ(r[k].level, 3);
            EXPECT_EQ(r[k].kind, 0);
            EXPECT_EQ(r[k].continuation, c.continuations[k]) << c.count << " record " << k;
            for (uint32_t i = 0; i < 5; ++i) {
                // Finds the value's place in the whole group. With six values, the second record
                // holds 105 at place 5 and zeros at places 6 to 9.
                uint32_t at = 5 * static_cast<uint32_t>(k) + i;
                EXPECT_EQ(r[k].values[i], at < c.count ? 100 + at : 0u) << c.count << " value " << at;
            }
        }
    }
    // The second part runs on a fresh log at level 7 until SetLevel(3) lowers it, so the calls
    // before that line are not filtered by level.
    AviLogOn fresh;
    CS_AviLog::WriteValues(4175, 202, 3, 16, values);
    CS_AviLog::LogText(4189, 200, 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    CS_AviLog::LogText(4189, 200, 0, "short");
    CS_AviLog::SetLevel(3);
    CS_AviLog log;
    // SetLogId takes a device type and not an id: 5 becomes log id 203, which the records below
    // carry.
    log.SetLogId(5);
    log.LogParam(0, 42, 0x613);
    log.LogFuncCall(1, 7);  // level 4: dropped
    log.LogFuncCall(0, 2);
    log.LogError(0, 2, 0x20A, 77);
    CS_AviLog::LogLibError(7, 3, 0x8010, 12);
    std::vector<AviRecord> r = fresh.Records();
    // The six are two texts, one parameter, one function call, one error and one library error.
    // The group of sixteen values and the function call at level 4 leave nothing.
    ASSERT_EQ(r.size(), 6u) << "more than fifteen values are no group; a level-4 record is dropped at level 3";
    EXPECT_EQ(r[0].kind, 1);
    EXPECT_EQ(r[0].text, "ABCDEFGHIJKLMNOPQRST") << "twenty letters, no terminator";
    EXPECT_EQ(r[1].text, std::string("short") + std::string(15, '\0'));
    // Each kind of call has its own code and kind: parameters 4100 and 4, function calls 4101 and
    // 2, errors 4099 and 3. The number that was logged stands at the second place of the content,
    // after the module.
    EXPECT_EQ(r[2].code, 4100);
    EXPECT_EQ(r[2].logId, 203);
    EXPECT_EQ(r[2].kind, 4);
    EXPECT_EQ(r[2].level, 3);
    EXPECT_EQ(r[2].values[1], 42u);
    EXPECT_EQ(r[2].values[2], 0x613u);
    EXPECT_EQ(r[3].code, 4101);
    EXPECT_EQ(r[3].kind, 2);
    EXPECT_EQ(r[3].values[1], 2u);
    EXPECT_EQ(r[4].code, 4099);
    EXPECT_EQ(r[4].kind, 3);
    EXPECT_EQ(r[4].level, 0);
    EXPECT_EQ(r[4].values[2], 0x20Au);
    EXPECT_EQ(r[4].values[3], 77u);
    EXPECT_EQ(r[5].code, 4098);
    // The library error is logged by a static call with no log object behind it, so it carries the
    // default id 200 and not the 203 of `log`.
    EXPECT_EQ(r[5].logId, 200);
    EXPECT_EQ(r[5].values[0], 7u);
    EXPECT_EQ(r[5].values[2], 0x8010u);
    CS_AviLog other;
    other.SetLogId(6);
    EXPECT_EQ(other.GetLogId(), 200u) << "an SSD accessor keeps the default id";
}

// The media core's event log pointed at a table of the case's own while it lives.
class AviEventLog {
public:
    // The event log works through three global variables. Their old values are taken in the
    // initialiser list, before the body points them at this object's own table.
    AviEventLog()
        : m_info(log_template::m_pLogMngInfo), m_buffer(log_template::m_pBuffer), m_num(log_template::m_tableNum) {
        log_template::m_pLogMngInfo = &m_ownInfo;
        log_template::m_pBuffer = m_records;
        log_template::m_tableNum = kNum;
    }
    // The globals must go back before the members die, or the next event would be written into
    // memory that is no longer there.
    ~AviEventLog() {
        log_template::m_pLogMngInfo = m_info;
        log_template::m_pBuffer = m_buffer;
        log_template::m_tableNum = m_num;
    }
    // A copy would restore the globals in its own destructor while the first object is still in
    // use, and would hold a table nothing writes to, so copying is ruled out.
    AviEventLog(const AviEventLog&) = delete;
    AviEventLog& operator=(const AviEventLog&) = delete;
    // {main, sub, d1, d2, d3} of each entry.
    std::vector<std::vector<uint32_t>> Entries() const {
        std::vector<std::vector<uint32_t>> out;
        // The loop stops at the table's size as well as at the index, so an index beyond sixteen
        // can't lead the read past the records.
        for (uint32_t i = 0; i < m_ownInfo.index && i < kNum; ++i) {
            const uint8_t* r = m_records + i * 16;
            // Each entry takes 16 bytes: the main code is the single byte 5, and the four words
            // after it start at byte 6, low byte first.
            auto word = [r](int at) { return uint32_t(r[at] | r[at + 1] << 8); };
            out.push_back({r[5], word(6), word(8), word(10), word(12)});
        }
        return out;
    }

private:
    static constexpr uint32_t kNum = 16;
    LogMngInfo* m_info;
    uint8_t* m_buffer;
    uint32_t m_num;
    LogMngInfo m_ownInfo{};
    uint8_t m_records[kNum * 16] = {};
};

TEST(AviAcsrObject, ErrorRecordsAndStillCameraReportsGoToTheEventLogToo) {
    AviLogOn on;
    AviEventLog events;
    CS_AviLog log;
    // An event word has 16 bits, so the upper half of a larger number is lost: 0x1020A arrives as
    // 0x020A and 0x10077 as 0x0077. The sub code grows with the module from 0xFFF0, but module 12
    // is put at 0xFFFB and not at 0xFFFC.
    log.LogError(0, 216, 0x1020A, 0x10077);
    log.LogError(4, 1, 0x103, 12);
    log.LogError(12, 3, 0x20A, 5);
    // The second value of a report is split over two event words, high half first: 0x0003020A
    // becomes 0x0003 and 0x020A.
    const uint32_t report[2] = {120, 0x0003020A};
    // Three conditions must hold together for a report to reach the event log: the code, log id
    // 205 and level 0. This call meets them all, and each of the next three breaks one.
    CS_AviLog::Log(0x5001, 205, 0, 2, report);
    CS_AviLog::Log(0x5001, 205, 1, 2, report);  // not an error report
    CS_AviLog::Log(0x6001, 205, 0, 2, report);  // not a still-camera code
    CS_AviLog::Log(0x5001, 200, 0, 2, report);  // not the still-camera side
    const std::vector<std::vector<uint32_t>> expected = {
        {206, 0xFFF0, 216, 0x020A, 0x0077}, {206, 0xFFF4, 1, 0x103, 12}, {206, 0xFFFB, 3, 0x20A, 5},
        {206, 0xFF20, 120, 0x0003, 0x020A}};
    EXPECT_EQ(events.Entries(), expected);
    // Three errors and four reports make seven, while the event log got only four of them.
    EXPECT_EQ(on.Records().size(), 7u) << "every record is written to the binary log all the same";
}

// The layout adds up to 16 + 2 × 104 = 224 bytes, so the second half starts at byte 120. Every
// field has a different value in each half, which would reveal a dump that read the first half
// twice.
TEST(AviAcsrObject, ADubbingRecordIsDumpedHalfByHalfAsTheFlashInformationKeepsIt) {
    // The key, then two halves of 104 bytes: four words, a date-time, a word, the
    // data-present flag and 64 data bytes.
    uint8_t record[224] = {};
    for (uint8_t i = 0; i < 16; ++i) record[i] = static_cast<uint8_t>(0xA0 + i);
    // Fields are copied in with memcpy because the record is a plain byte array with no type or
    // alignment of its own.
    auto put = [&record](size_t at, uint32_t v) { std::memcpy(record + at, &v, 4); };
    for (uint32_t h = 0; h < 2; ++h) {
        const size_t at = 16 + 104 * h;
        put(at, 1);
        put(at + 4, 10 + h);
        put(at + 8, 20 + h);
        put(at + 12, 30 + h);
        const CS_AviDateTime t{540, static_cast<uint16_t>(2026 + h), 12, 18, 5, 45, 30};
        std::memcpy(record + at + 16, &t, sizeof t);
        put(at + 28, 40 + h);
        record[at + 32] = 1;
        // The data starts at the odd offset 33, straight after the flag byte. The first half gets
        // 0 to 63 and the second 64 to 127, so a data word tells which half it came from.
        for (uint32_t i = 0; i < 64; ++i) record[at + 33 + i] = static_cast<uint8_t>(h * 64 + i);
    }
    AviLogOn on;
    {
        CS_AviAcsr acsr;
        acsr.DumpDubbingRecord(3, record);
    }
    std::vector<AviRecord> r = on.Records();
    std::vector<AviRecord> second;
    // Code 4185 is used for the second half's own values. They are five words and a flag, so the
    // flag lands alone at the start of a second record.
    for (const AviRecord& x : r)
        if (x.code == 4185) second.push_back(x);
    ASSERT_EQ(second.size(), 2u) << "six values: two records";
    EXPECT_EQ(second[0].values[0], 1u) << "the second half's valid flag";
    EXPECT_EQ(second[0].values[1], 11u);
    EXPECT_EQ(second[0].values[2], 21u);
    EXPECT_EQ(second[0].values[3], 31u);
    EXPECT_EQ(second[0].values[4], 41u);
    EXPECT_EQ(second[1].values[0], 1u) << "its data-present flag";
    std::vector<uint32_t> years, data;
    for (const AviRecord& x : r) {
        // Continuation 2 picks the record before the last in a group, here the first of two, so
        // each half adds one entry. The data bytes are joined with the first one highest: 0, 1, 2,
        // 3 gives 0x00010203.
        if (x.code == 4177 && x.continuation == 2) years.push_back(x.values[0]);
        if (x.code == 4186 && x.continuation == 2) data.push_back(x.values[0]);
    }
    EXPECT_EQ(years, (std::vector<uint32_t>{2026, 2027}));
    EXPECT_EQ(data, (std::vector<uint32_t>{0x00010203u, 0x40414243u})) << "each half's first data bytes";
}

// The conversion also logs: each call leaves a parameter record under the default id with the file
// interface's original number in it. That number is not visible in the code returned, so the
// record is where it can be found.
TEST(AviAcsrObject, AFileResultConvertedIsRecordedAsAParameter) {
    AviLogOn on;
    EXPECT_EQ(CS_AviFileErrToIntErrCd(4113), 0x2112u);
    std::vector<AviRecord> r = on.Records();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].code, 4100);
    EXPECT_EQ(r[0].logId, 200);
    EXPECT_EQ(r[0].kind, 4);
    EXPECT_EQ(r[0].values[0], 0u);
    EXPECT_EQ(r[0].values[1], 0u);
    EXPECT_EQ(r[0].values[2], 4113u);
}

TEST(AviAcsrObject, AnAccessorLogsItsInitAndItsFailuresUnderItsOwnId) {
    // The log must be open before the accessor is made and Init is called, because the first two
    // records checked below are written by Init itself.
    AviLogOn on;
    {
        CS_AviAcsr acsr;
        CS_AviAcsrInitParam p = acsr_object_test::avi_param(3);
        ASSERT_EQ(acsr.Init(&p), 0u);
        // ReturnError hands back the very code it was given after logging it, so a method can log
        // and return in one statement.
        EXPECT_EQ(acsr.ReturnError(INT_ERCD_INVALID_PARAM, 216, 31), INT_ERCD_INVALID_PARAM);
        CS_AviDateTime t{540, 2026, 12, 18, 5, 45, 30};
        acsr.DumpDateTime(3, &t);
        acsr.DumpDateTime(3, nullptr);
        CS_AviMem noLog;
        EXPECT_EQ(noLog.ReturnError(INT_ERCD_INTERNAL, 1, 99), INT_ERCD_INTERNAL) << "no log set: no record";
    }
    std::vector<AviRecord> r = on.Records();
    // Init leaves two records, the error one and the date-time two. The null date-time and the
    // memory object without a log add none.
    ASSERT_EQ(r.size(), 5u) << "a null record dumps nothing";
    EXPECT_EQ(r[0].code, 4101);
    // The id is already 202 in the very first record, so Init takes the device's log id before it
    // logs its own call.
    EXPECT_EQ(r[0].logId, 202);
    EXPECT_EQ(r[0].values[0], 0u);
    EXPECT_EQ(r[0].values[1], 2u);
    EXPECT_EQ(r[1].code, 4100);
    EXPECT_EQ(r[1].values[1], 42u);
    EXPECT_EQ(r[1].values[2], 0x613u) << "the owner id";
    EXPECT_EQ(r[2].code, 4099);
    EXPECT_EQ(r[2].values[1], 216u);
    EXPECT_EQ(r[2].values[2], INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(r[2].values[3], 31u);
    EXPECT_EQ(r[3].code, 4177);
    EXPECT_EQ(r[3].continuation, 2) << "seven values: two records";
    // The dump doesn't follow the order of the struct, where the zone comes first. The first
    // record holds year to minute, and the second holds the seconds and then the zone.
    EXPECT_EQ(r[3].values[0], 2026u);
    EXPECT_EQ(r[3].values[4], 45u);
    EXPECT_EQ(r[4].continuation, 1);
    EXPECT_EQ(r[4].values[0], 30u);
    EXPECT_EQ(r[4].values[1], 540u) << "the zone last";
}

TEST(AviAcsrObject, TheDumpShowsTheDeviceStatesPrefixAndSupportFlags) {
    CS_AviAcsr acsr;
    // Twenty letters go in and the dump below shows fifteen, because the prefix field has a fixed
    // size and keeps its last byte for the terminator.
    CS_AviAcsrInitParam p = acsr_object_test::avi_param(5, "ABCDEFGHIJKLMNOPQRST");
    p.contSupport[2] = 0;
    ASSERT_EQ(acsr.Init(&p), 0u);
    // The capture begins after Init so that it holds the dump alone, and it is ended before the
    // checks so that their own messages are not swallowed.
    testing::internal::CaptureStdout();
    EXPECT_EQ(acsr.Dump(), CS_AviMainState::IDLE);
    std::string out = testing::internal::GetCapturedStdout();
    for (const char* line : {"AVIndex Accesser\n", "   Device    : FLASH\n", "  Main Status: IDLE\n",
                             "  File Status: UNKNOWN\n", "   Prefix    : ABCDEFGHIJKLMNO\n", "   Separator : /\n",
                             "   AVCHD     : false\n", "   DCF       : true\n", "   MP4-AVC   : true\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << out;
}

// The first argument is the module and the second the number. A module with a name gives a text
// that includes the number, in four or eight digits depending on the module. One without a name
// gives a fixed text, so the number can't be read from it. The known modules have gaps: for
// parameters 7 is known, but 4 and 8 are not.
TEST(AviAcsrObject, TheCodeTextsNameTheModuleAndTheNumber) {
    EXPECT_STREQ(CS_AviMonTable::GetFuncText(7, 0x8104), "AV Index SDK::Unknown Function[0x00008104]");
    EXPECT_STREQ(CS_AviMonTable::GetFuncText(0, 2), "CS_AviAcsr::Unknown Function[0x00000002]");
    EXPECT_STREQ(CS_AviMonTable::GetFuncText(10, 1), "Test Error");
    EXPECT_STREQ(CS_AviMonTable::GetFuncText(11, 1), "Unknown Function");
    EXPECT_STREQ(CS_AviMonTable::GetErrorText(0, 0x20A), "Unknown Error Code(intErrCd)[0x020A]");
    EXPECT_STREQ(CS_AviMonTable::GetErrorText(5, 0x1012), "Unknown Error Code(intErrCd)[0x1012]");
    EXPECT_STREQ(CS_AviMonTable::GetErrorText(6, 0x1012), "Module 0x00000006 Unknown Error[0x00001012]");
    EXPECT_STREQ(CS_AviMonTable::GetErrorText(10, 0x20A), "**** 0x0000020A ****");
    EXPECT_STREQ(CS_AviMonTable::GetErrorText(9, 1), "Unknown Error");
    EXPECT_STREQ(CS_AviMonTable::GetErrorText(12, 1), "Unknown Error");
    EXPECT_STREQ(CS_AviMonTable::GetParamText(0), "CS_AviAcsr::Unknown Param");
    EXPECT_STREQ(CS_AviMonTable::GetParamText(7), "AviBlk::Unknown Param");
    EXPECT_STREQ(CS_AviMonTable::GetParamText(8), "Unknown Param");
    EXPECT_STREQ(CS_AviMonTable::GetParamText(4), "Unknown Param");
}

}  // namespace acsr_log_test

// ---- the managed memory and the stopwatches -------------------------------------------------

namespace acsr_stdlib_test {

// The region is split in two: a table of four entries at 8 bytes each in front, then 64 bytes for
// the blocks. Blocks are stacked upward, and a freed one gives its space back only once nothing
// above it is in use.
TEST(AviAcsrObject, TheManagedHeapIsAStackWhoseHolesGoWithTheBlockAboveThem) {
    alignas(8) static uint8_t region[8 * 4 + 64];
    CS_AviStdlib m;
    EXPECT_EQ(m.Malloc(4), nullptr) << "no region yet";
    EXPECT_EQ(m.GetRemainMemorySize(), 0u);
    // The table for four entries takes exactly these 32 bytes, so nothing would be left for
    // blocks. The reset reports no error; the refusal shows at the next Malloc.
    m.ResetManagedMemory(32, region, 4);
    EXPECT_EQ(m.Malloc(4), nullptr) << "a region no larger than its table is refused";
    m.ResetManagedMemory(33, region, 4);
    EXPECT_EQ(m.GetRemainMemorySize(), 1u) << "one byte more: a heap of one byte";
    m.ResetManagedMemory(sizeof region, region, 4);
    EXPECT_EQ(m.GetRemainMemorySize(), 64u);
    EXPECT_EQ(m.Malloc(0), nullptr) << "nothing is no block";
    // Sizes are rounded up to a multiple of four: 5 bytes take 8, while a block of 4 takes just 4.
    // That is where the 56 below comes from, and later the 44.
    uint8_t* a = static_cast<uint8_t*>(m.Malloc(5));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, region + 32) << "the heap lies behind the table";
    EXPECT_EQ(m.GetRemainMemorySize(), 56u) << "five bytes take eight";
    // Fills all 64 bytes of the heap with a pattern, so that the zeros written by Calloc and the
    // first byte it leaves alone can both be seen.
    std::memset(region + 32, 0xEE, 64 - 8 + 8);
    uint8_t* b = static_cast<uint8_t*>(m.Calloc(5));
    ASSERT_EQ(b, a + 8);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(b[i], 0);
    EXPECT_EQ(b[5], 0xEE) << "only the bytes asked for are cleared";
    uint8_t* c = static_cast<uint8_t*>(m.Malloc(8));
    ASSERT_EQ(c, b + 8);
    // `b` lies between `a` and `c`, so the remaining size stays at 64 - 8 - 8 - 8 = 40. Freeing it
    // again is harmless, since its entry no longer counts as a block.
    m.Free(b);
    EXPECT_EQ(m.GetRemainMemorySize(), 40u) << "a hole below the top frees nothing yet";
    m.Free(b);  // not a block any more: nothing changes
    m.Free(c);
    EXPECT_EQ(m.GetRemainMemorySize(), 56u) << "the top and the hole under it go together";
    EXPECT_EQ(m.Malloc(4), b) << "the next block starts where the hole did";
    EXPECT_NE(m.Malloc(4), nullptr);
    EXPECT_NE(m.Malloc(4), nullptr);
    // Memory isn't what runs out here: three blocks of 4 bytes have left 44 of the 56. The table
    // has no entry left, so the number of blocks is a limit of its own beside the size.
    EXPECT_EQ(m.Malloc(4), nullptr) << "four entries in use: the table is full";
    EXPECT_EQ(m.GetMinRemainMemorySize(), 1u) << "the low-water mark, from the one-byte heap";
    m.Free(region);  // the table, outside the heap: nothing changes
    // `a` is the lowest block and three others lie above it, so the remaining size doesn't change.
    m.Free(a);
    EXPECT_EQ(m.GetRemainMemorySize(), 44u);
    m.ResetManagedMemory(sizeof region, region, 4);
    EXPECT_EQ(m.GetRemainMemorySize(), 64u) << "a reset forgets the blocks";
    EXPECT_EQ(m.GetMinRemainMemorySize(), 1u) << "but never raises the mark";
    // The low-water mark belongs to the object and outlives a reset, so a new object is needed to
    // see a mark of its own: 64 - 24 = 40.
    CS_AviStdlib fresh;
    fresh.ResetManagedMemory(sizeof region, region, 4);
    ASSERT_NE(fresh.Malloc(24), nullptr);
    EXPECT_EQ(fresh.GetMinRemainMemorySize(), 40u);
    // One byte more than the whole heap holds, even when it is empty.
    EXPECT_EQ(m.Malloc(65), nullptr);
}

// The stopwatches are called without an object, so their state is shared by the whole program: a
// case that left one running would change the start seen by the next.
TEST(AviAcsrObject, TheStopwatchKeepsItsFirstStartAndPrintsItsLabel) {
    EXPECT_EQ(CS_AviMilliStopWatch::Stop(), 0u) << "a Stop without a Start";
    CS_AviMilliStopWatch::Start("first");
    uint32_t start = CS_AviMilliStopWatch::GetStartTime();
    sys::sleep_ns(30000000);
    // If this second Start moved the start time, Stop would measure only the 20 ms that follow and
    // miss the lower bound of 50.
    CS_AviMilliStopWatch::Start(std::string(200, 'x').c_str());
    EXPECT_EQ(CS_AviMilliStopWatch::GetStartTime(), start) << "a running watch keeps its start";
    sys::sleep_ns(20000000);
    uint32_t elapsed = CS_AviMilliStopWatch::Stop();
    // Only the lower bound is exact, 30 ms + 20 ms. The upper one is wide because a sleep may last
    // longer than asked on a busy machine.
    EXPECT_GE(elapsed, 50u);
    EXPECT_LT(elapsed, 1000u);
    EXPECT_EQ(CS_AviMilliStopWatch::Stop(), 0u) << "stopped";
    CS_AviMicroStopWatch::Start("micro");
    sys::sleep_ns(2000000);
    // The result is in microseconds here: a sleep of 2,000,000 ns gives at least 2000.
    EXPECT_GE(CS_AviMicroStopWatch::Stop(), 2000u);
}

}  // namespace acsr_stdlib_test

// ---- the flash-info interface --------------------------------------------------------------

#include "flashbackup/flashinfo/cs_flash_acsr.h"

namespace acsr_flash_test {

// With nothing attached, each query succeeds and answers from the object's own memory, starting
// from fixed defaults. The outputs are filled with other values beforehand, so a default that was
// never written would be noticed.
TEST(AviAcsrObject, WithoutAFlashInfoAccessorTheInterfaceKeepsItsFactsInMemory) {
    CS_AviFlashIf f;
    uint32_t type = 9, info = 9;
    EXPECT_EQ(f.GetSalvageInfo(&type, &info), 0u);
    EXPECT_EQ(type, 1u);
    EXPECT_EQ(info, 0u);
    uint8_t init = 9;
    CS_AviDateTime times[3];
    std::memset(times, 0x55, sizeof times);
    uint32_t v1 = 9, v2 = 9;
    EXPECT_EQ(f.GetUnmountRestoreInfo(&init, times, &v1, &v2), 0u);
    EXPECT_EQ(init, 0);
    EXPECT_EQ(times[2].year, 0);
    EXPECT_EQ(v1, 1u);
    EXPECT_EQ(v2, 0u);

    uint8_t present = 9;
    uint8_t grec[64], back[64];
    EXPECT_EQ(f.GetGRecInfo(&present, back), 0u);
    EXPECT_EQ(present, 0) << "nothing before the first update";
    for (int i = 0; i < 64; ++i) grec[i] = static_cast<uint8_t>(i * 3);
    EXPECT_EQ(f.UpdateGRecInfo(grec), 0u);
    // The cache query and the plain query read the same copy when no accessor is attached, so an
    // update is visible through both.
    EXPECT_EQ(f.GetGRecInfoCache(&present, back), 0u);
    EXPECT_EQ(present, 1);
    EXPECT_EQ(0, std::memcmp(grec, back, 64));

    // The three times take 30 bytes at the front of the 44-byte information. The update stores
    // only these.
    const CS_AviDateTime set[3] = {{540, 2026, 1, 2, 3, 4, 5}, {540, 2026, 1, 2, 3, 4, 6}, {0, 2025, 12, 31, 23, 59, 58}};
    EXPECT_EQ(f.UpdateAVIndexFileModTimeInfo(set), 0u);
    uint8_t fileInfo[44];
    std::memset(fileInfo, 0x77, sizeof fileInfo);
    EXPECT_EQ(f.GetAVIndexFileInfo(fileInfo), 0u);
    EXPECT_EQ(0, std::memcmp(fileInfo, set, 30));
    // The query leaves this part of the caller's buffer untouched, so a caller that reads it must
    // have set it beforehand.
    EXPECT_EQ(fileInfo[40], 0x77) << "the words are the journal's";

    uint8_t dub[224], dubBack[224];
    // The values run from 1 to 224, so no byte is zero and each zero found later must come from
    // the clearing.
    for (int i = 0; i < 224; ++i) dub[i] = static_cast<uint8_t>(i + 1);
    EXPECT_EQ(f.UpdateDifferenceDubbingInfo(1, dub), 0u);
    // A record has the halves 0 and 1. Half 0 covers the bytes 16 to 119 and half 1 the bytes from
    // 120 on, which is how the ranges below are chosen.
    EXPECT_EQ(f.ClearDifferenceDubbingInfo(1, 2), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(f.ClearDifferenceDubbingInfo(1, 0), 0u);
    EXPECT_EQ(f.GetDifferenceDubbingInfo(1, dubBack), 0u);
    EXPECT_EQ(0, std::memcmp(dubBack, dub, 16)) << "the key stays";
    for (int i = 16; i < 120; ++i) EXPECT_EQ(dubBack[i], 0) << i;
    EXPECT_EQ(0, std::memcmp(dubBack + 120, dub + 120, 104)) << "the other half stays";
    // Only slot 1 was written, so a zero first byte here shows that the slots don't share memory.
    // Slots 0 and 1 exist, and 2 is refused.
    EXPECT_EQ(f.GetDifferenceDubbingInfo(0, dubBack), 0u);
    EXPECT_EQ(dubBack[0], 0) << "slot 0 is apart";
    EXPECT_EQ(f.GetDifferenceDubbingInfo(2, dubBack), INT_ERCD_INVALID_PARAM);
    uint8_t org = 9, bck = 9;
    EXPECT_EQ(f.GetAVIndexFileUpdateInfo(&org, &bck), 0u);
    // Both flags are unsigned and started at 9, so a sum of zero means that each of them was
    // written as 0.
    EXPECT_EQ(org + bck, 0);
    // Null arguments.
    EXPECT_EQ(f.GetGRecInfo(nullptr, back), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(f.UpdateGRecInfo(nullptr), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(f.GetSalvageInfo(&type, nullptr), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(f.UpdateAVIndexFileModTimeInfo(nullptr), INT_ERCD_INVALID_PARAM);
}

// The memory is filled first and the accessor attached afterwards, so the two sources can give
// different answers and the case can tell which one replied.
TEST(AviAcsrObject, AnAttachedFlashInfoAccessorAnswersInsteadOfTheMemory) {
    CS_FlashAcsr flash;
    CS_AviFlashIf f;
    uint8_t grec[64] = {1, 2, 3};
    ASSERT_EQ(f.UpdateGRecInfo(grec), 0u);
    EXPECT_EQ(f.SetFlashAcsr(&flash, &CS_FlashAcsr::JournalOps()), 0u);
    uint8_t present = 9, back[64];
    GRecInfo direct{};
    uint8_t directPresent = 9;
    // The expected result is taken from a direct call on the same accessor and not written as a
    // constant, so the case holds whatever state that accessor is in.
    uint32_t expected = flash.GetGRecInfo(&directPresent, &direct);
    EXPECT_EQ(f.GetGRecInfo(&present, back), expected) << "the flash-info accessor's answer, unchanged";
    EXPECT_EQ(present, directPresent);
    // Null for both arguments detaches the accessor. The memory's copy was not touched while it
    // was attached, so the earlier update can be read again.
    EXPECT_EQ(f.SetFlashAcsr(nullptr, nullptr), 0u);
    EXPECT_EQ(f.GetGRecInfo(&present, back), 0u);
    EXPECT_EQ(present, 1) << "the memory's copy is back once the accessor goes";
}

TEST(AviAcsrObject, AFlashInfoAccessorWithoutItsCallsIsRefusedAndTheMemoryAnswers) {
    CS_FlashAcsr flash;
    CS_AviFlashIf f;
    uint8_t grec[64] = {7, 8, 9};
    ASSERT_EQ(f.UpdateGRecInfo(grec), 0u);
    // An accessor is usable only together with its table of calls. The refusal must leave nothing
    // attached, since a half-made attachment would send the next query through a null table.
    EXPECT_EQ(f.SetFlashAcsr(&flash, nullptr), INT_ERCD_INVALID_PARAM);
    uint8_t present = 9, back[64] = {};
    EXPECT_EQ(f.GetGRecInfo(&present, back), 0u);
    EXPECT_EQ(present, 1) << "none is attached: the memory's copy answers";
    EXPECT_EQ(back[0], 7);
    // The accessor's Init refuses the same.
    CS_AviAcsr acsr;
    CS_AviAcsrInitParam p = acsr_object_test::avi_param(3);
    p.flashAcsr = &flash;
    EXPECT_EQ(acsr.Init(&p), INT_ERCD_INVALID_PARAM);
    uint32_t state = 99;
    EXPECT_EQ(acsr.GetMainState(&state), CS_AviMainState::NOT_INIT);
    // The same object can be used again because the refused Init left it at NOT_INIT. Only the
    // table of calls is added.
    p.flashOps = &CS_FlashAcsr::JournalOps();
    EXPECT_EQ(acsr.Init(&p), 0u) << "with its calls the same accessor is taken";
}

// The two forms differ in size, 72 bytes against 64, so the way there and back is not free of
// loss: words 14 and 15 of the query have no place in the flash form.
TEST(AviAcsrObject, TheQueryInformationGoesToItsFlashFormAndBack) {
    uint32_t query[18];
    for (uint32_t i = 0; i < 18; ++i) query[i] = 100 + i;
    // This must follow the loop, because byte 68 is the first byte of the last word, which the
    // loop fills with 117.
    reinterpret_cast<uint8_t*>(query)[68] = 1;  // the flag byte
    uint8_t flash[64];
    CS_AviAcsr acsr;
    ASSERT_EQ(acsr.QueryInfoToGRec(query, flash), 0u);
    uint32_t words[16];
    std::memcpy(words, flash, 64);
    for (uint32_t i = 0; i < 14; ++i) EXPECT_EQ(words[i], 100 + i);
    // Query word 16 moves up to place 14, which shifts the flag byte from 68 to 60.
    EXPECT_EQ(words[14], 116u) << "word C; A and B are dropped";
    EXPECT_EQ(flash[60], 1);
    uint32_t again[18];
    // The pattern shows that the way back writes words 14 and 15 itself: they went in as 114 and
    // 115 and come back as 1.
    std::memset(again, 0xAB, sizeof again);
    ASSERT_EQ(acsr.GRecToQueryInfo(flash, again), 0u);
    for (uint32_t i = 0; i < 14; ++i) EXPECT_EQ(again[i], 100 + i);
    EXPECT_EQ(again[14], 1u) << "word A is 1";
    EXPECT_EQ(again[15], 1u) << "word B is 1";
    EXPECT_EQ(again[16], 116u);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(again)[68], 1);
    EXPECT_EQ(acsr.GRecToQueryInfo(nullptr, again), INT_ERCD_INVALID_PARAM);
}

}  // namespace acsr_flash_test

// ---- the set definitions -------------------------------------------------------------------

namespace acsr_setdef_test {

// The definitions are constant tables read through small queries, so the case samples rows and
// fields. A changed table entry that other code depends on shows up here.
TEST(AviAcsrObject, TheSetDefinitionHoldsTheProfilesTheFileSetsConstantsAndRejectedNames) {
    CS_VxAviDscDef card;
    card.Init(0x0613);
    const uint8_t id0613[12] = {0x0B, 0x3B, 0xB6, 0x2F, 0x2B, 0xA8, 0x43, 0x00, 0x86, 0x81, 0x12, 0x9F};
    EXPECT_EQ(0, std::memcmp(card.GetAvIndexFileId12B(), id0613, 12));
    uint8_t full[16];
    const uint8_t tail[4] = {1, 2, 3, 4};
    // The full id is 16 bytes: the 12 fixed ones chosen by the owner, then the caller's 4.
    card.MakeAvIndexFileId(tail, full);
    EXPECT_EQ(0, std::memcmp(full, id0613, 12));
    EXPECT_EQ(0, std::memcmp(full + 12, tail, 4));
    CS_FlashAviDscDef flash;
    flash.Init(0x0609);
    EXPECT_EQ(flash.GetOwnerId(), 0x0609u);
    // An owner without a row is no error. Its number is kept, but the fixed part of the id stays
    // zero.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(flash.GetAvIndexFileId12B()[i], 0) << "no row for the owner";

    // The category pairs: code 1 is the first pair's, without comparing.
    const uint32_t params[][2] = {{1, 1}, {0x02, 3}, {0x11, 2}, {0x04, 3}, {0x12, 1}, {0x32, 1}, {0x05, 0}};
    for (const auto& p : params) EXPECT_EQ(CS_AviSetDef::GetCategoryParam(p[0]), p[1]) << std::hex << p[0];

    // The profiles: 45 rows of stills and movies.
    EXPECT_EQ(card.GetProfDefCount(), 45u);
    struct Row {
        uint32_t index, kind, codec, frame, audioCodec, sampling, channels;
    };
    // The frame packs the width in the high half and the height in the low half: 640 by 480 is
    // 0x028001E0. Stills, kind 0, have zeros in the three audio columns.
    const Row rows[] = {
        {0, 0, 0x4A504547, 4320u << 16 | 3240, 0, 0, 0},          {10, 0, 0x4A504547, 3648u << 16 | 2056, 0, 0, 0},
        {14, 0, 0x4A504547, 4912u << 16 | 1080, 0, 0, 0},         {15, 1, 0x61766331, 1440u << 16 | 1080, 0x6D703461, 48000, 2},
        {22, 1, 0x61766331, 640u << 16 | 480, 0x6D703461, 48000, 2}, {25, 1, 0x6D703476, 640u << 16 | 480, 0x6D703461, 24000, 2},
        {28, 1, 0x6D703476, 640u << 16 | 480, 0x6D703461, 24000, 1}, {36, 1, 0x61766331, 1920u << 16 | 1080, 0x44414333, 48000, 2},
        {44, 1, 0x61766331, 1920u << 16 | 1080, 0x44414333, 48000, 2},
    };
    for (const Row& r : rows) {
        const CS_AviProfDef* p = card.GetProfDef(r.index);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(card.GetProfDefKind(r.index), r.kind) << r.index;
        EXPECT_EQ(p->words[11], 52u);
        EXPECT_EQ(p->words[12], 0x56505246u) << "VPRF";
        EXPECT_EQ(p->words[15], r.codec) << r.index;
        EXPECT_EQ(p->words[22], r.frame) << r.index;
        EXPECT_EQ(p->words[24], 44u);
        EXPECT_EQ(p->words[28], r.audioCodec) << r.index;
        EXPECT_EQ(p->words[33], r.sampling) << r.index;
        EXPECT_EQ(p->words[34], r.channels) << r.index;
    }
    EXPECT_EQ(card.GetProfDef(18)->words[16], 0x014D401Eu);
    EXPECT_EQ(card.GetProfDef(19)->words[20], 0x00190000u) << "the second AVC pass's attributes";
    EXPECT_EQ(card.GetProfDef(27)->words[6], 1u);
    EXPECT_EQ(card.GetProfDef(33)->words[17], 0x0007001Au);
    EXPECT_EQ(card.GetProfDef(31)->words[18], 5000u);
    // The rows are numbered 0 to 44, so 45 is the first index outside. The query never answers
    // null for it, and a caller can't tell a wrong index from row 0 by the pointer.
    EXPECT_EQ(card.GetProfDef(45), card.GetProfDef(0)) << "past the count: row 0";

    const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
    EXPECT_EQ(spec->formatMajor, 2);
    EXPECT_EQ(spec->formatMinor, 266);
    EXPECT_EQ(spec->durationTimeScale, 1000u);
    EXPECT_STREQ(spec->origPropFileName, "AVIN0001.INP");
    EXPECT_STREQ(spec->bkupPropFileName, "AVIN0001.BNP");
    EXPECT_STREQ(spec->thumbPictFileName, "AVIN0001.INT");
    EXPECT_STREQ(spec->rootFolders[0].name, "MP_ROOT");
    EXPECT_STREQ(spec->rootFolders[1].name, "DCIM");
    EXPECT_EQ(spec->thumbnail.width, 160);
    EXPECT_EQ(spec->thumbnail.dataLimit, 12288u);
    EXPECT_EQ(spec->entryLimits[2], 40000u) << "kind 0";
    // There are two size tables, one for use and one for checks, and they differ: the same word is
    // 2048 in the first and 1024 in the second.
    EXPECT_EQ(CS_AviSetDef::GetSizeSpec()->words[1], 2048u);
    EXPECT_EQ(CS_AviSetDef::GetSizeSpecForCheck()->words[1], 1024u);
    EXPECT_EQ(CS_AviSetDef::GetSizeSpec()->words[6] & 0xFFFF, 2721u);
    EXPECT_EQ(CS_AviSetDef::GetSizeSpec()->words[47], 1u);
    EXPECT_EQ(kCsAviFileInitSizeTable[2].propFileSize, 6815744u);

    const uint8_t rejected[16] = {0x25, 0x09, 0xD4, 0xC8, 0xA3, 0x5A, 0x4B, 0xF5,
                                  0xB7, 0x71, 0x46, 0xCD, 0xD1, 0xC6, 0x86, 0x6B};
    // The name is compared as 16 raw bytes. The second check makes sure that the index's own name
    // isn't among the rejected ones.
    EXPECT_EQ(CS_AviSetDef::IsRejectedIndexName(rejected), 1u);
    EXPECT_EQ(CS_AviSetDef::IsRejectedIndexName(spec->indexInfoName), 0u);
    card.SetPropFileSize(1572864);
    card.SetThumbPictFileSize(589824);
    EXPECT_EQ(card.GetPropFileSize(), 1572864u);
    EXPECT_EQ(card.GetThumbPictFileSize(), 589824u);
}

}  // namespace acsr_setdef_test

// ---- the accessor manager ------------------------------------------------------------------

namespace acsr_mgr_test {

// The manager up for one case with the given heap and registry, finished when it ends.
class AviMgrOn {
public:
    // EXPECT is used because ASSERT can't be used in a constructor. The first three numbers are
    // the same in each case that uses this class: a heap of 0x16E000 bytes with 0x48000 of them
    // for the backup cache.
    AviMgrOn(uint32_t registMax, uint32_t divisions, uint8_t forceDetach) {
        const CS_AviAcsrMgrInitParam p{0, 0x16E000, 0x48000, registMax, divisions, forceDetach};
        EXPECT_EQ(CS_AviAcsrMgr::Init(&p), 0u);
    }
    // Accessors declared after this object are destroyed before it, so they are gone by the time
    // Fin takes the heap they point into. Declared before it, they would outlive their memory.
    ~AviMgrOn() { CS_AviAcsrMgr::Fin(); }
};

TEST(AviAcsrObject, TheManagerRegistersAccessorsAndGivesTheEditorItsRegionAndBackupCache) {
    uint32_t state = 9;
    // The manager is global, so one left running by another case would make the rest of this one
    // meaningless; hence the stop at once.
    ASSERT_EQ(CS_AviAcsrMgr::GetState(&state), 0u);
    ASSERT_EQ(state, 0u);
    uint32_t count = 0;
    EXPECT_EQ(CS_AviAcsrMgr::GetRegistAcsrCount(&count), INT_ERCD_SEQUENCE) << "not ready";
    {
        AviMgrOn on(1, 1, 1);
        // The second Init asks for a smaller heap, so if it were carried out the addresses and
        // sizes checked below would no longer fit.
        const CS_AviAcsrMgrInitParam again{0, 0x1000, 0x100, 1, 1, 0};
        EXPECT_EQ(CS_AviAcsrMgr::Init(&again), INT_ERCD_SEQUENCE) << "a second Init";
        EXPECT_EQ(CS_AviAcsrMgr::GetState(&state), 0u);
        EXPECT_EQ(state, 1u) << "the manager keeps working";
        CS_AviAcsr acsr;
        CS_AviAcsrInitParam p = acsr_object_test::avi_param(3);
        ASSERT_EQ(acsr.Init(&p), 0u);
        EXPECT_EQ(CS_AviAcsrMgr::GetRegistAcsrCount(&count), 0u);
        EXPECT_EQ(count, 1u) << "an accessor registers when it is made";
        EXPECT_EQ(CS_AviAcsrMgr::RegistAcsr(&acsr), INT_ERCD_INVALID_PARAM) << "already registered";
        {
            // The constructor gives no sign that the registry was full; the explicit call does.
            // When this accessor dies at the end of the block, the first one's row must survive,
            // which the count after it confirms.
            CS_AviAcsr second;  // no free row: not registered
            EXPECT_EQ(CS_AviAcsrMgr::RegistAcsr(&second), INT_ERCD_ID_FULL);
        }
        EXPECT_EQ(CS_AviAcsrMgr::GetRegistAcsrCount(&count), 0u);
        EXPECT_EQ(count, 1u);

        // 2048 is the number of entries in the block table, not a size in bytes. At 8 bytes each
        // the table takes 0x4000 of the region's 0x126000, which leaves 0x122000 for blocks.
        ASSERT_EQ(CS_AviMem::SetEditorMemory(&acsr, 2048), 0u);
        uint8_t flag = 0, *address = nullptr;
        uint32_t size = 0;
        ASSERT_EQ(CS_AviAcsrMgr::GetHeapAllocatedAcsrInfo(&acsr, &flag, &address, &size), 0u);
        EXPECT_EQ(flag, 1);
        // The backup cache lies in front and the library area behind it: 0x16E000 - 0x48000 =
        // 0x126000. With one division the editor gets that area whole.
        EXPECT_EQ(address, CS_AviAcsrMgr::GetHeap() + 0x48000);
        EXPECT_EQ(size, 0x126000u);
        EXPECT_EQ(acsr.GetStdlib()->GetRemainMemorySize(), 0x126000u - 8 * 2048) << "the library's heap lies in it";
        ASSERT_EQ(CS_AviAcsrMgr::GetWritableAcsrInfo(&acsr, &flag, &address, &size), 0u);
        EXPECT_EQ(address, CS_AviAcsrMgr::GetHeap()) << "the backup cache's slice";
        EXPECT_EQ(size, 0x48000u);
        EXPECT_EQ(acsr.GetBkupCache(), CS_AviAcsrMgr::GetHeap());
        EXPECT_EQ(CS_AviAcsrMgr::SetFixDivideWritableAvi(&acsr), 0u) << "a slice once given stays";
        EXPECT_EQ(CS_AviAcsrMgr::NewHeap(&acsr, 0, 0, acsr.GetMem()), CS_AviAcsrMgr::GetHeap() + 0x48000)
            << "the same size again: the same region";
        EXPECT_EQ(CS_AviAcsrMgr::NewHeap(&acsr, 1, 0, acsr.GetMem()), nullptr) << "two divisions do not fit";
        EXPECT_EQ(CS_AviAcsrMgr::SetWritableAvi(nullptr, nullptr), INT_ERCD_INVALID_PARAM) << "same id";
        // The manager's dump goes to standard output, so it is caught and searched for single
        // lines instead of being compared as a whole.
        testing::internal::CaptureStdout();
        EXPECT_EQ(CS_AviAcsrMgr::DumpAll(), 1u);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("  status       : STATE_READY\n"), std::string::npos) << out;
        EXPECT_NE(out.find("  Regist Max        : 1\n"), std::string::npos) << out;
        EXPECT_NE(out.find("AVIndex Accesser\n"), std::string::npos) << "each accessor's dump follows";
    }
    EXPECT_EQ(CS_AviAcsrMgr::GetState(&state), 0u);
    EXPECT_EQ(state, 0u) << "finished";
}

TEST(AviAcsrObject, AnInitWithoutParametersLeavesAManagerAtWorkAsItWas) {
    AviMgrOn on(1, 1, 1);
    CS_AviAcsr acsr;
    CS_AviAcsrInitParam p = acsr_object_test::avi_param(3);
    ASSERT_EQ(acsr.Init(&p), 0u);
    // The region is taken before the bad Init, because the danger is to memory already given out:
    // if the manager let go of its heap, the accessor would keep a pointer into it.
    ASSERT_EQ(CS_AviMem::SetEditorMemory(&acsr, 2048), 0u);
    uint8_t* const heap = CS_AviAcsrMgr::GetHeap();
    ASSERT_NE(heap, nullptr);
    // Missing parameters are reported as such even while the manager is at work, where a second
    // Init with parameters gives a sequence error.
    EXPECT_EQ(CS_AviAcsrMgr::Init(nullptr), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(CS_AviAcsrMgr::GetHeap(), heap) << "the heap the accessor's region lies in is kept";
    uint32_t count = 0;
    ASSERT_EQ(CS_AviAcsrMgr::GetRegistAcsrCount(&count), 0u);
    EXPECT_EQ(count, 1u) << "and so is the registry";
    uint8_t flag = 0, *address = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(CS_AviAcsrMgr::GetHeapAllocatedAcsrInfo(&acsr, &flag, &address, &size), 0u);
    EXPECT_EQ(address, heap + 0x48000);
    EXPECT_EQ(size, 0x126000u);
}

TEST(AviAcsrObject, WithoutABackupCacheEveryAccessorGetsAnEmptySlice) {
    const CS_AviAcsrMgrInitParam p{0, 0x16E000, 0, 2, 3, 0};
    ASSERT_EQ(CS_AviAcsrMgr::Init(&p), 0u);
    {
        CS_AviAcsr first, second;
        CS_AviAcsrInitParam init = acsr_object_test::avi_param(3);
        ASSERT_EQ(first.Init(&init), 0u);
        ASSERT_EQ(second.Init(&init), 0u);
        EXPECT_EQ(CS_AviMem::SetEditorMemory(&first, 1024), 0u);
        EXPECT_EQ(CS_AviMem::SetAgentMemory(&second, 1024), 0u) << "no slice to look for: the search ends at once";
        // Both accessors count as having a slice, though its size is 0, and the cache pointer of
        // each matches the address the manager reports. Size and not address tells whether there
        // is any room.
        for (CS_AviAcsr* a : {&first, &second}) {
            uint8_t flag = 9, *address = nullptr;
            uint32_t size = 9;
            ASSERT_EQ(CS_AviAcsrMgr::GetWritableAcsrInfo(a, &flag, &address, &size), 0u);
            EXPECT_EQ(size, 0u);
            EXPECT_EQ(a->GetBkupCache(), address);
        }
    }
    CS_AviAcsrMgr::Fin();
}

TEST(AviAcsrObject, ARegionThatMeetsAnotherIsRefusedUnlessTheOthersAreDetached) {
    // Both settings run the same steps, so the only difference between the two results is whether
    // the manager may take a region back.
    for (uint8_t force : {0, 1}) {
        AviMgrOn on(2, 2, force);
        CS_AviAcsr first, second;
        CS_AviAcsrInitParam p = acsr_object_test::avi_param(3);
        ASSERT_EQ(first.Init(&p), 0u);
        ASSERT_EQ(second.Init(&p), 0u);
        // Half of the library area is 0x93000. The first region runs from 0x48000 to 0xDB000, so
        // the next division would start at 0xDB000, right on its end.
        const uint32_t div = (0x16E000 - 0x48000) / 2;
        ASSERT_EQ(CS_AviMem::SetEditorMemory(&first, 1024), 0u);
        uint8_t flag = 0, *address = nullptr;
        uint32_t size = 0;
        ASSERT_EQ(CS_AviAcsrMgr::GetHeapAllocatedAcsrInfo(&first, &flag, &address, &size), 0u);
        EXPECT_EQ(size, div);
        // The next division starts where the first region ends: a shared bound is a collision.
        uint32_t r = CS_AviMem::SetAgentMemory(&second, 1024);
        uint32_t count = 9;
        ASSERT_EQ(CS_AviAcsrMgr::GetHeapAllocatedAcsrCount(&count), 0u);
        // The count is 1 either way, but for different accessors: without detaching the first
        // keeps its region, with it the second has taken the first's place at 0x48000.
        if (force == 0) {
            EXPECT_EQ(r, INT_ERCD_INTERNAL);
            EXPECT_EQ(count, 1u);
        } else {
            EXPECT_EQ(r, 0u) << "the first region was taken back";
            EXPECT_EQ(count, 1u);
            ASSERT_EQ(CS_AviAcsrMgr::GetHeapAllocatedAcsrInfo(&first, &flag, &address, &size), 0u);
            EXPECT_EQ(flag, 0);
            ASSERT_EQ(CS_AviAcsrMgr::GetHeapAllocatedAcsrInfo(&second, &flag, &address, &size), 0u);
            EXPECT_EQ(address, CS_AviAcsrMgr::GetHeap() + 0x48000);
        }
        // The repairer's region comes from the back of the library area.
        EXPECT_EQ(CS_AviAcsrMgr::DeleteHeap(&first, CS_AviAcsrMgr::GetHeap()), INT_ERCD_INVALID_PARAM);
        // Two writers share the backup cache half and half.
        ASSERT_EQ(CS_AviAcsrMgr::SetWritableAvi(&first, &second), 0u);
        // Half of 0x48000 is 0x24000, and the writer named second gets the back half.
        ASSERT_EQ(CS_AviAcsrMgr::GetWritableAcsrInfo(&second, &flag, &address, &size), 0u);
        EXPECT_EQ(size, 0x24000u);
        EXPECT_EQ(address, CS_AviAcsrMgr::GetHeap() + 0x24000);
        EXPECT_EQ(second.GetBkupCache(), CS_AviAcsrMgr::GetHeap() + 0x24000);
        // Naming a single writer replaces the pair. The other one's slice is withdrawn and its
        // cache pointer becomes null, so it must not go on using an address it kept.
        ASSERT_EQ(CS_AviAcsrMgr::SetWritableAvi(&second, nullptr), 0u);
        ASSERT_EQ(CS_AviAcsrMgr::GetWritableAcsrInfo(&first, &flag, &address, &size), 0u);
        EXPECT_EQ(flag, 0) << "the first gave its slice back";
        EXPECT_EQ(first.GetBkupCache(), nullptr);
        ASSERT_EQ(CS_AviAcsrMgr::GetWritableAcsrCount(&count), 0u);
        EXPECT_EQ(count, 1u);
    }
}

TEST(AviAcsrObject, TheRepairersRegionComesFromTheBackOfTheLibraryArea) {
    // With four divisions the back and the front of the area are far apart, so the address shows
    // from which end the region was taken. With one division both would be the same.
    AviMgrOn on(1, 4, 0);
    CS_AviAcsr acsr;
    CS_AviAcsrInitParam p = acsr_object_test::avi_param(5);
    ASSERT_EQ(acsr.Init(&p), 0u);
    ASSERT_EQ(CS_AviMem::SetRepairerMemory(&acsr, 1024), 0u);
    uint8_t flag = 0, *address = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(CS_AviAcsrMgr::GetHeapAllocatedAcsrInfo(&acsr, &flag, &address, &size), 0u);
    EXPECT_EQ(size, (0x16E000u - 0x48000u) / 4);
    // A quarter of 0x126000 is 0x49800, so the region starts at 0x124800 and ends exactly where
    // the heap does.
    EXPECT_EQ(address + size, CS_AviAcsrMgr::GetHeap() + 0x16E000);
    EXPECT_EQ(acsr.GetMem()->GetHeapAddress(), address);
    // The requested size is the 1024 passed above, not the size of the region, which is far
    // larger.
    EXPECT_EQ(acsr.GetMem()->GetRequestedSize(), 1024u);
}

TEST(AviAcsrObject, AManagerMessageIsThreeRecordsOfItsLineAndCharacters) {
    acsr_log_test::AviLogOn on;
    // Three records hold fifteen values: the line, then one value for each character. Code 4144
    // gives the last place to the value, so only thirteen of the text's fourteen characters are
    // kept.
    EXPECT_EQ(CS_AviAcsrMgr::SetLog(4144, 0, 321, "memory address", 0xABCD), 0u);
    EXPECT_EQ(CS_AviAcsrMgr::SetLog(4143, 0, 7, "id", 0), 0u);
    EXPECT_EQ(CS_AviAcsrMgr::SetLog(4143, 0, 7, nullptr, 0), INT_ERCD_INVALID_PARAM);
    std::vector<acsr_log_test::AviRecord> r = on.Records();
    // Two messages of three records each. The call with a null text was refused and wrote none.
    // The manager isn't started here, so its log works without Init.
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[0].code, 4144);
    EXPECT_EQ(r[0].continuation, 3);
    EXPECT_EQ(r[0].values[0], 321u);
    EXPECT_EQ(r[0].values[1], static_cast<uint32_t>('m'));
    EXPECT_EQ(r[2].values[3], static_cast<uint32_t>('s')) << "the thirteenth character";
    EXPECT_EQ(r[2].values[4], 0xABCDu) << "then the value";
    EXPECT_EQ(r[3].values[1], static_cast<uint32_t>('i'));
    EXPECT_EQ(r[3].values[3], static_cast<uint32_t>(' ')) << "blanks after a short text";
    EXPECT_EQ(r[5].values[4], static_cast<uint32_t>(' ')) << "fourteen characters, no value";
}

}  // namespace acsr_mgr_test
