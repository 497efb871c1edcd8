// The SDK's reconstructor wrappers on the owner's engine: made into its member and released
// from it, every step without an engine or out of order, each type's check and the types
// that may repair, an AVCHD repair and an MPEG-2 movie repair driven through the wrappers,
// and the extension information of a registration converted into the library's records.
#include <cstring>
#include <string>
#include <vector>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/lib/tests/avi_registrar_case.h"
#include "avindex/agent/avi_repairer.h"
#include "avindex/sdk/avi_sdk.h"

namespace sdk_rcst_test {

// An index in a sandbox file with a registrar on it to lay out the contents, and a repairer
// as its creation leaves it, made by hand, as the owner's engine with that index.
class AviSdkReconstructor : public AviRegistrarCase {
protected:
    // The repairer is zeroed before avi_repair_Init and gets its index after it. From then on the
    // wrappers reach it through owner_ alone, as they would in use.
    void SetUp() override {
        AviRegistrarCase::SetUp();
        std::memset(&repairer_, 0, sizeof repairer_);
        repairer_.owner = &owner_;
        const uint8_t support[6] = {1, 1, 1, 0, 1, 1};
        avi_repair_Init(&repairer_, nullptr, support, "/card", '/', nullptr);
        // The index belongs to the base fixture, which lays out contents in it through reg_. The
        // repairer only borrows it, so both work on the same data.
        repairer_.index = index_;
        avi_SdkEngines e;
        e.repairer = &repairer_;
        ASSERT_EQ(avi_sdk_SetEngines(&owner_, &e), 0u);
        // Ends in a slash because the reconstructor gets it as the root path, and the movie test
        // appends folder names to it directly.
        root_ = folder_ + "/";
    }
    // The order matters: the reconstructor is released while the owner still has its engine,
    // through which the wrapper finds it. Then the borrowed index and the engine are taken away,
    // and only after that does the base clean up.
    void TearDown() override {
        avi_sdk_DeleteReconstructor(&owner_);
        EXPECT_EQ(repairer_.reconstructor, nullptr);
        repairer_.index = nullptr;
        avi_sdk_SetEngines(&owner_, nullptr);
        AviRegistrarCase::TearDown();
    }
    // Returns the result code instead of checking it, so tests can also ask for types that must be
    // refused.
    uint32_t make(uint32_t type) { return avi_sdk_NewReconstructor(1, 0, '/', root_.c_str(), type, &owner_); }
    // A play list at position mpls whose clips are {duration, recording time}.
    void play_list(uint32_t mpls, uint32_t duration, std::vector<std::pair<uint32_t, uint32_t>> clips) {
        const char content = 1;
        // Only the first clip is passed as the start of its play list. The duration is that of the
        // whole list and is repeated with each clip, while the running number goes on across
        // lists.
        for (uint32_t i = 0; i < clips.size(); ++i)
            ASSERT_EQ(qmf_AviRcstRegistrar_AddMplsClip(reg_, i == 0, mpls, duration, i, ++running_, &content, 0,
                                                       clips[i].second, clips[i].second, clips[i].first, nullptr,
                                                       nullptr),
                      0u);
    }
    // The check of the play lists against the files {clip count, duration}, by the names the
    // agent's check gives its steps; the two differences.
    std::pair<uint32_t, uint32_t> check(uint32_t type, std::vector<std::pair<uint32_t, uint32_t>> files) {
        // Drops the reconstructor of an earlier check, so a test may call this repeatedly. The one
        // made here is left alive at the end, and a repair test carries on with it.
        avi_sdk_DeleteReconstructor(&owner_);
        EXPECT_EQ(make(type), 0u);
        EXPECT_EQ(avi_sdk_TransitToCheckMode(&owner_), 0u);
        uint32_t total = 0, n = 0;
        EXPECT_EQ(avi_sdk_StartMplsCheck(&owner_, 3, &total), 0u);
        // The whole total is asked for in one step, so n must equal it.
        EXPECT_EQ(avi_sdk_ExecMplsCheck(&owner_, total, &n), 0u);
        EXPECT_EQ(n, total);
        EXPECT_EQ(avi_sdk_EndMplsCheck(&owner_), 0u);
        void* buffer = nullptr;
        // The wrapper hands out the buffer, with room for the number of records asked for. It has
        // to be filled before ExecRealMplsCheck reads it.
        EXPECT_EQ(avi_sdk_StartRealMplsCheck(&owner_, static_cast<uint32_t>(files.size()), &buffer), 0u);
        uint32_t* record = static_cast<uint32_t*>(buffer);
        // EXPECT doesn't stop the function, so a null buffer has to be caught here. A record is
        // three words: position, clip count and duration. For {{1, 10}, {2, 20}} the words are 0,
        // 1, 10, 1, 2, 20.
        for (uint32_t i = 0; record != nullptr && i < files.size(); ++i)
            record[3 * i] = i, record[3 * i + 1] = files[i].first, record[3 * i + 2] = files[i].second;
        EXPECT_EQ(avi_sdk_ExecRealMplsCheck(&owner_, static_cast<uint32_t>(files.size()), &n), 0u);
        EXPECT_EQ(n, files.size());
        EXPECT_EQ(avi_sdk_EndRealMplsCheck(&owner_), 0u);
        // The first number counts play lists of the index that no file matches, the second files
        // that no play list matches. A changed list counts in both.
        std::pair<uint32_t, uint32_t> d{9, 9};
        EXPECT_EQ(avi_sdk_GetMplsCheckResult(&owner_, &d.first, &d.second), 0u);
        return d;
    }
    CS_AviAcsr owner_;
    avi_AVIndexRepairer repairer_;
    std::string root_;
    // Counts up over all play lists of one test, so no two clips share a running number. Each test
    // has its own fixture and starts again from 0.
    uint32_t running_ = 0;
};

// Uses an owner with no engines set, so it needs none of the fixture. All calls must give 0x8004,
// even those that would be out of order with an engine: the missing reconstructor is noticed
// first.
TEST(AviSdkReconstructorFrame, WithoutAnEngineEveryStepFindsNoReconstructor) {
    CS_AviAcsr owner;
    uint32_t a = 7, b = 7, c = 7;
    uint8_t flag = 7;
    void* buffer = nullptr;
    char path[64];
    uint32_t values[2];
    // The calls run while this array is being filled, one after the other, and the loop below only
    // compares their results. The name is there to tell which row failed.
    struct {
        const char* name;
        uint32_t result;
    } cases[] = {
        {"NewReconstructor", avi_sdk_NewReconstructor(1, 0, '/', "/", 0, &owner)},
        {"TransitToCheckMode", avi_sdk_TransitToCheckMode(&owner)},
        {"TransitToConsistencyMode", avi_sdk_TransitToConsistencyMode(&owner)},
        {"BeginAviContentInfoLoad", avi_sdk_BeginAviContentInfoLoad(&owner, 3, &a)},
        {"RunAviContentInfoLoad", avi_sdk_RunAviContentInfoLoad(&owner, 1, &a)},
        {"EndAviContentInfoLoad", avi_sdk_EndAviContentInfoLoad(&owner)},
        {"BeginRealContentInfoLoad", avi_sdk_BeginRealContentInfoLoad(&owner, 2)},
        {"RunRealContentInfoLoad", avi_sdk_RunRealContentInfoLoad(&owner, 1, &a)},
        {"EndRealContentInfoLoad", avi_sdk_EndRealContentInfoLoad(&owner)},
        {"BeginRealMplsFileInfoLoad", avi_sdk_BeginRealMplsFileInfoLoad(&owner, 1, &buffer)},
        {"RunRealMplsFileInfoLoad", avi_sdk_RunRealMplsFileInfoLoad(&owner, 1, &a)},
        {"EndRealMplsFileInfoLoad", avi_sdk_EndRealMplsFileInfoLoad(&owner)},
        {"GetAviConsistencyTime", avi_sdk_GetAviConsistencyTime(&owner, 3, 1, 0, 1, 1, &flag, &a)},
        {"GetInconsistencyMplsFileInfo", avi_sdk_GetInconsistencyMplsFileInfo(&owner, &a, &b)},
        {"GetInconsistencyRealContentCount", avi_sdk_GetInconsistencyRealContentCount(&owner, 2, &a, &b)},
        {"BeginInconsistencyAviAvcHdContentInfoLoad", avi_sdk_BeginInconsistencyAviAvcHdContentInfoLoad(&owner, &a)},
        {"RunInconsistencyAviAvcHdContentInfoLoad", avi_sdk_RunInconsistencyAviAvcHdContentInfoLoad(&owner, 1, &a)},
        {"EndInconsistencyAviAvcHdContentInfoLoad", avi_sdk_EndInconsistencyAviAvcHdContentInfoLoad(&owner)},
        {"BeginInconsistencyRealAvcHdContentInfoLoad", avi_sdk_BeginInconsistencyRealAvcHdContentInfoLoad(&owner, &a)},
        {"RunInconsistencyRealAvcHdContentInfoLoad",
         avi_sdk_RunInconsistencyRealAvcHdContentInfoLoad(&owner, nullptr, 1, 1, 1, nullptr)},
        {"EndInconsistencyRealAvcHdContentInfoLoad", avi_sdk_EndInconsistencyRealAvcHdContentInfoLoad(&owner)},
        {"GetNextInconsistencyRegAvcHdContentId", avi_sdk_GetNextInconsistencyRegAvcHdContentId(&owner, &a, &b, &c)},
        {"BeginInconsistencyRealContentInfoLoad", avi_sdk_BeginInconsistencyRealContentInfoLoad(&owner, 2, &a)},
        {"RunInconsistencyRealContentInfoLoad", avi_sdk_RunInconsistencyRealContentInfoLoad(&owner, 1, 0, 1)},
        {"EndInconsistencyRealContentInfoLoad", avi_sdk_EndInconsistencyRealContentInfoLoad(&owner)},
        {"GetNextInconsistencyRegFilePath", avi_sdk_GetNextInconsistencyRegFilePath(&owner, sizeof path, path)},
        {"GetInconsistencyContentInfo", avi_sdk_GetInconsistencyContentInfo(&owner, 2, &a, &b)},
        {"BeginInconsistencyRegRemove", avi_sdk_BeginInconsistencyRegRemove(&owner, 2, &a)},
        {"GetInconsistencyRegRemoveList", avi_sdk_GetInconsistencyRegRemoveList(&owner, 0, 2, values)},
        {"RunInconsistencyRegRemove", avi_sdk_RunInconsistencyRegRemove(&owner, 1, &a)},
        {"EndInconsistencyRegRemove", avi_sdk_EndInconsistencyRegRemove(&owner)},
        {"BeginInconsistencyRegister", avi_sdk_BeginInconsistencyRegister(&owner, 2, &a)},
        {"RunInconsistencyDcfRegister",
         avi_sdk_RunInconsistencyDcfRegister(&owner, "x", 0, 1, 1, nullptr, 0, 0, nullptr, 0, nullptr)},
        {"RunInconsistencyM2psRegister",
         avi_sdk_RunInconsistencyM2psRegister(&owner, "x", 0, 1, 1, 1, nullptr, 0, 0, nullptr, 0, nullptr, nullptr,
                                              nullptr, 0, nullptr, 0, nullptr)},
        {"RunInconsistencyAvcHdRegister",
         avi_sdk_RunInconsistencyAvcHdRegister(&owner, "x", 0, 1, 1, 1, nullptr, 0, 0, nullptr, 0, nullptr, nullptr,
                                               nullptr, 0, nullptr, 0, nullptr)},
        {"EndInconsistencyRegister", avi_sdk_EndInconsistencyRegister(&owner)},
        {"StartMplsCheck", avi_sdk_StartMplsCheck(&owner, 3, &a)},
        {"ExecMplsCheck", avi_sdk_ExecMplsCheck(&owner, 1, &a)},
        {"EndMplsCheck", avi_sdk_EndMplsCheck(&owner)},
        {"StartRealMplsCheck", avi_sdk_StartRealMplsCheck(&owner, 1, &buffer)},
        {"ExecRealMplsCheck", avi_sdk_ExecRealMplsCheck(&owner, 1, &a)},
        {"EndRealMplsCheck", avi_sdk_EndRealMplsCheck(&owner)},
        {"GetMplsCheckResult", avi_sdk_GetMplsCheckResult(&owner, &a, &b)},
    };
    // The flag was set to 7 before, so the 0 checked after this loop was written by the failing
    // GetAviConsistencyTime.
    for (const auto& k : cases) EXPECT_EQ(k.result, 0x8004u) << k.name;
    EXPECT_EQ(flag, 0u) << "a failed estimate gives no flag";
    avi_sdk_DeleteReconstructor(&owner);  // nothing to release, nothing reported
    avi_sdk_DeleteReconstructor(nullptr);
}

// Each type's check runs on its kind only; a type that may repair goes on into consistency
// mode, one that may not is refused there. A step out of its order is refused and changes
// nothing; a sixth type is refused and makes nothing.
TEST_F(AviSdkReconstructor, EachTypeChecksItsKindAndOnlyTheRepairTypesEnterConsistencyMode) {
    // Even types only check, and the odd type after each may also repair: 0 and 1 work on kind 3,
    // 2 and 3 on kind 1, 4 and 5 on kind 2. The third column is a kind the type must refuse.
    struct {
        uint32_t type, kind, other;
        bool repairs;
    } types[] = {{0, 3, 2, false}, {1, 3, 1, true}, {2, 1, 3, false}, {3, 1, 2, true}, {4, 2, 1, false}, {5, 2, 3, true}};
    for (const auto& t : types) {
        SCOPED_TRACE(t.type);
        // In the first round there is nothing to release yet, which the call has to accept.
        avi_sdk_DeleteReconstructor(&owner_);
        EXPECT_EQ(repairer_.reconstructor, nullptr);
        ASSERT_EQ(make(t.type), 0u);
        EXPECT_NE(repairer_.reconstructor, nullptr);
        uint32_t n = 9;
        // Two refusals are told apart in this test: 0x800E for a step at the wrong time, 0x8006
        // for an argument the type doesn't take.
        EXPECT_EQ(avi_sdk_BeginAviContentInfoLoad(&owner_, t.kind, &n), 0x800Eu) << "before the check mode";
        EXPECT_EQ(avi_sdk_TransitToConsistencyMode(&owner_), 0x800Eu);
        ASSERT_EQ(avi_sdk_TransitToCheckMode(&owner_), 0u);
        EXPECT_EQ(avi_sdk_TransitToCheckMode(&owner_), 0x800Eu) << "once only";
        // A refused begin must not count as a begin: the run after it is still out of order, and
        // the begin with the right kind still works.
        EXPECT_EQ(avi_sdk_BeginAviContentInfoLoad(&owner_, t.other, &n), 0x8006u) << "another kind";
        EXPECT_EQ(avi_sdk_RunAviContentInfoLoad(&owner_, 5, &n), 0x800Eu) << "not begun";
        ASSERT_EQ(avi_sdk_BeginAviContentInfoLoad(&owner_, t.kind, &n), 0u);
        EXPECT_EQ(n, 0u);
        // Asking for more than there is, 5 of 0, is no error. The number is an upper limit for one
        // step.
        ASSERT_EQ(avi_sdk_RunAviContentInfoLoad(&owner_, 5, &n), 0u);
        ASSERT_EQ(avi_sdk_EndAviContentInfoLoad(&owner_), 0u);
        uint8_t flag = 7;
        uint32_t size = 9;
        // The index side is loaded but the medium side isn't, so there is nothing to compare yet.
        // The flag is written as 0 although the call fails.
        EXPECT_EQ(avi_sdk_GetAviConsistencyTime(&owner_, t.kind, 1, 0, 1, 1, &flag, &size), 0x800Eu);
        EXPECT_EQ(flag, 0u);
        void* buffer = nullptr;
        if (t.kind == 3) {
            EXPECT_EQ(avi_sdk_BeginRealContentInfoLoad(&owner_, 3), 0x800Eu) << "play lists come as records";
            // Even with no records announced the wrapper gives a buffer, so a null pointer can't
            // be read as an empty medium.
            ASSERT_EQ(avi_sdk_BeginRealMplsFileInfoLoad(&owner_, 0, &buffer), 0u);
            EXPECT_NE(buffer, nullptr);
            ASSERT_EQ(avi_sdk_RunRealMplsFileInfoLoad(&owner_, 5, &n), 0u);
            ASSERT_EQ(avi_sdk_EndRealMplsFileInfoLoad(&owner_), 0u);
        } else {
            EXPECT_EQ(avi_sdk_BeginRealMplsFileInfoLoad(&owner_, 0, &buffer), 0x800Eu) << "files are scanned";
            ASSERT_EQ(avi_sdk_BeginRealContentInfoLoad(&owner_, t.kind), 0u);
            ASSERT_EQ(avi_sdk_RunRealContentInfoLoad(&owner_, 5, &n), 0u);
            EXPECT_EQ(n, 0u) << "the folder holds no medium files";
            ASSERT_EQ(avi_sdk_EndRealContentInfoLoad(&owner_), 0u);
        }
        // The same call as before the medium was loaded. Now both sides are known and both are
        // empty, so it succeeds with nothing to store.
        ASSERT_EQ(avi_sdk_GetAviConsistencyTime(&owner_, t.kind, 1, 0, 1, 1, &flag, &size), 0u);
        EXPECT_EQ(flag, 1u);
        EXPECT_EQ(size, 0u);
        // The check is complete by now, so a refusal can only come from the type.
        EXPECT_EQ(avi_sdk_TransitToConsistencyMode(&owner_), t.repairs ? 0u : 0x800Eu);
        uint32_t deletions = 9, registrations = 9;
        EXPECT_EQ(avi_sdk_GetInconsistencyContentInfo(&owner_, t.kind, &deletions, &registrations), 0x800Eu)
            << "the repair lists are not made yet";
    }
    avi_sdk_DeleteReconstructor(&owner_);
    // Types run from 0 to 5. The refused one must leave the member null, and the later steps then
    // answer just as they do without an engine.
    EXPECT_EQ(make(6), 0x8006u);
    EXPECT_EQ(repairer_.reconstructor, nullptr);
    EXPECT_EQ(avi_sdk_NewReconstructor(1, 0, '/', nullptr, 0, &owner_), 0x8006u) << "no root path";
    EXPECT_EQ(avi_sdk_TransitToCheckMode(&owner_), 0x8004u) << "no reconstructor";
}

// A play list whose file changed: its clips that the file still has stay, the others go,
// the file's new clip comes with 100 of the 150 items its extension information holds.
TEST_F(AviSdkReconstructor, AnAvchdRepairThroughTheWrappersMakesTheIndexSayWhatTheFilesSay) {
    const uint32_t t = avi_utc(2023, 7, 1, 12, 0);
    // The index starts with list 0 holding clip 100, and list 1 holding clips 200 and 300 with a
    // duration of 21.
    play_list(0, 10, {{100, t}});
    play_list(1, 21, {{200, t + 60}, {300, t + 120}});
    using P = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ(check(0, {{1, 10}, {2, 21}}), P(0, 0));
    EXPECT_EQ(check(0, {{1, 10}}), P(1, 0)) << "a play-list file missing";
    // Type 1 this time, and the last check before the repair, because its reconstructor is the one
    // used from here on. List 1 now has a duration of 20 on the medium, so it counts once on each
    // side.
    EXPECT_EQ(check(1, {{1, 10}, {2, 20}}), P(1, 1)) << "a play-list file changed";
    uint8_t flag = 0;
    uint32_t size = 0;
    ASSERT_EQ(avi_sdk_GetAviConsistencyTime(&owner_, 3, 0, 0, 1000, 1000, &flag, &size), 0u);
    EXPECT_EQ(flag, 1u);
    EXPECT_EQ(size, 4u) << "two clips go, two come, a thousand bytes each";

    ASSERT_EQ(avi_sdk_TransitToConsistencyMode(&owner_), 0u);
    uint32_t total = 0, n = 0;
    ASSERT_EQ(avi_sdk_BeginInconsistencyAviAvcHdContentInfoLoad(&owner_, &total), 0u);
    // Both clips of the changed list 1. List 0 agrees with its file, so its clip isn't loaded.
    EXPECT_EQ(total, 2u);
    ASSERT_EQ(avi_sdk_RunInconsistencyAviAvcHdContentInfoLoad(&owner_, 10, &n), 0u);
    EXPECT_EQ(n, 2u);
    ASSERT_EQ(avi_sdk_EndInconsistencyAviAvcHdContentInfoLoad(&owner_), 0u);
    ASSERT_EQ(avi_sdk_BeginInconsistencyRealAvcHdContentInfoLoad(&owner_, &total), 0u);
    EXPECT_EQ(total, 2u);
    // What the file of list 1 now says: clip 200 with its old time, and a new clip 400 in place of
    // 300.
    const uint32_t described[2][2] = {{200, t + 60}, {400, t + 180}};
    for (uint32_t i = 0; i < 2; ++i) {
        uint32_t ordinal = 9, clip = 9, running = 9;
        // Tells which clip to describe next, so it has to come before each run. The ordinal is the
        // position given in the play list records, here 1, and the clip counts from 0 within that
        // list.
        ASSERT_EQ(avi_sdk_GetNextInconsistencyRegAvcHdContentId(&owner_, &ordinal, &clip, &running), 0u);
        EXPECT_EQ(P(ordinal, clip), P(1, i));
        ASSERT_EQ(avi_sdk_RunInconsistencyRealAvcHdContentInfoLoad(&owner_, nullptr, described[i][1], described[i][1],
                                                                   described[i][0], nullptr),
                  0u);
    }
    ASSERT_EQ(avi_sdk_EndInconsistencyRealAvcHdContentInfoLoad(&owner_), 0u);
    uint32_t deletions = 0, registrations = 0;
    ASSERT_EQ(avi_sdk_GetInconsistencyContentInfo(&owner_, 3, &deletions, &registrations), 0u);
    // Clip 200 is on both sides and drops out. That leaves 300 to delete and 400 to register.
    EXPECT_EQ(P(deletions, registrations), P(1, 1));
    EXPECT_EQ(avi_sdk_GetInconsistencyContentInfo(&owner_, 1, &deletions, &registrations), 0x8006u);

    qmf_AviEntryId mpls = 0, doomed = 0;
    qmf_AviRcstMplsInfo info{};
    ASSERT_EQ(qmf_AviRcstRegistrar_GetMplsEntry(reg_, 1, &mpls, &info), 0u);
    // Looked up before the removal, while clip 300 can still be found at position 1, to check that
    // the list of deletions names this entry.
    ASSERT_EQ(qmf_AviRcstRegistrar_GetReferencedEntry(reg_, mpls, 1, &doomed), 0u);
    EXPECT_EQ(avi_sdk_BeginInconsistencyRegister(&owner_, 2, &n), 0x8006u) << "another kind";
    ASSERT_EQ(avi_sdk_BeginInconsistencyRegRemove(&owner_, 3, &n), 0u);
    EXPECT_EQ(n, 1u);
    // Two slots for a single entry asked for.
    uint32_t gone[2] = {9, 9};
    ASSERT_EQ(avi_sdk_GetInconsistencyRegRemoveList(&owner_, 0, 1, gone), 0u);
    EXPECT_EQ(gone[0], doomed);
    ASSERT_EQ(avi_sdk_RunInconsistencyRegRemove(&owner_, 5, &n), 0u);
    EXPECT_EQ(n, 1u);
    ASSERT_EQ(avi_sdk_EndInconsistencyRegRemove(&owner_), 0u);

    ASSERT_EQ(avi_sdk_BeginInconsistencyRegister(&owner_, 3, &n), 0u);
    EXPECT_EQ(n, 1u);
    uint32_t ordinal = 9, clip = 9, running = 9;
    // In the registration phase the same call goes through the clips to register only. Position 0
    // was kept, so the first answer is already position 1.
    ASSERT_EQ(avi_sdk_GetNextInconsistencyRegAvcHdContentId(&owner_, &ordinal, &clip, &running), 0u);
    EXPECT_EQ(P(ordinal, clip), P(1, 1));
    // 150 items described, room for 100 and one more to show that it stays untouched.
    std::vector<avi_M2psRegisterItem> items(150);
    for (uint32_t i = 0; i < items.size(); ++i) {
        avi_M2psRegisterItem& it = items[i];
        // Only the low 40 bits belong to the value. The ones set in the top 16 must not get into
        // the result: item 0 becomes the bytes 01 02 03 04 05.
        it.value40 = 0xFFFF000000000000ull | (0x0102030405ull + i);
        it.values[0] = 0x1111, it.values[1] = 0x2222, it.values[2] = 0x3333, it.values[3] = static_cast<uint16_t>(i);
        it.value = 0xA0000000u + i;
        // The two patterns give all four combinations within the first four items: 0 has both
        // flags, 1 neither, 2 only A, 3 only B. Flag B is given as 5 to show that any nonzero
        // value ends up as a single bit.
        it.flagA = i % 2 == 0 ? 1 : 0;
        it.flagB = i % 3 == 0 ? 5 : 0;
        it.value8 = 0x77;
        for (uint8_t b = 0; b < 8; ++b) it.bytesA[b] = static_cast<uint8_t>(0x10 + b), it.bytesB[b] = 0x20 + b;
        it.bytes3[0] = 0x31, it.bytes3[1] = 0x32, it.bytes3[2] = 0x33;
        it.last = 0x44;
    }
    std::vector<qmf_AviExt201Record> library(101);
    // The fill makes bytes the conversion doesn't write visible, both the padding inside an item
    // and the whole of item 100.
    std::memset(library.data(), 0xEE, library.size() * sizeof library[0]);
    avi_M2psRegisterExtension extension{};
    // Block A names the items' fields the block keeps: all ten.
    extension.blockA[14] = 0x03, extension.blockA[15] = 0xFF;
    for (uint8_t b = 0; b < 16; ++b) extension.blockB[b] = static_cast<uint8_t>(0xF0 | b);
    extension.value = 0x12345678;
    // More than the 100 items a registration takes. The surplus is dropped without an error, and
    // the header read back below counts 100.
    extension.itemCount = 150;
    const char content = 1;
    // Time and clip length repeat what was described for this clip above, t + 180 and 400. The 1
    // before the extension says that it is to be used; the movie test passes 0 there.
    ASSERT_EQ(avi_sdk_RunInconsistencyAvcHdRegister(&owner_, &content, 0, t + 180, t + 180, 400, nullptr, 0, 0,
                                                    nullptr, 1, &extension, items.data(), library.data(), 0, nullptr,
                                                    0, nullptr),
              0u);
    ASSERT_EQ(avi_sdk_EndInconsistencyRegister(&owner_), 0u);

    // The library's form of items 0 and 1, byte by byte; the padding is not written.
    const uint8_t first[48] = {0x01, 0x02, 0x03, 0x04, 0x05, 0xEE, 0x11, 0x11, 0x22, 0x22, 0x33, 0x33,
                               0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA0, 0x00, 0x00, 0x00, 0xC0,
                               0x77, 0xEE, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x20, 0x21,
                               0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x31, 0x32, 0x33, 0x44, 0xEE, 0xEE};
    // The expected bytes and the loop over the spare item both count on this size.
    static_assert(sizeof(qmf_AviExt201Record) == 48, "the library's item is 48 bytes");
    // The 40-bit value is stored high byte first, but the 32-bit words follow the machine:
    // 0xA0000000 reads 00 00 00 A0. Both flags together give 0xC0000000, the C0 at byte 23. The EE
    // bytes at 5, 25, 46 and 47 are padding.
    EXPECT_EQ(std::memcmp(&library[0], first, sizeof first), 0);
    const auto* second = reinterpret_cast<const uint8_t*>(&library[1]);
    EXPECT_EQ(second[4], 0x06);
    EXPECT_EQ(second[12], 0x01) << "its fourth 16-bit value";
    EXPECT_EQ(library[1].k4, 0u) << "neither flag";
    EXPECT_EQ(library[3].k4, 0x40000000u) << "flag B alone";
    const auto* spare = reinterpret_cast<const uint8_t*>(&library[100]);
    for (uint32_t b = 0; b < 48; ++b) EXPECT_EQ(spare[b], 0xEE) << "item 100 untouched, byte " << b;

    // The new clip holds the block and the items converted, and the play list its clip.
    ASSERT_EQ(qmf_AviRcstRegistrar_Attach(reg_, index_), 0u);
    ASSERT_EQ(qmf_AviRcstRegistrar_GetMplsEntry(reg_, 1, &mpls, &info), 0u);
    // Still two clips, one gone and one come, and the duration is now the file's 20 instead of 21.
    EXPECT_EQ(P(info.clipCount, info.duration), P(2, 20));
    qmf_AviEntryId made = 0, ext = 0;
    ASSERT_EQ(qmf_AviRcstRegistrar_GetReferencedEntry(reg_, mpls, 1, &made), 0u);
    ASSERT_EQ(qmf_AviApi_GetExtensionEntryList(index_, made, 0, 1, &ext), 0u);
    uint32_t found = 0;
    qmf_AviExt201Header header{};
    ASSERT_EQ(qmf_AviApi_GetExtData201Header(index_, ext, &found, &header), 0u);
    ASSERT_EQ(found, 1u);
    EXPECT_EQ(header.recordCount, 100u);
    EXPECT_EQ(header.valueB, 0x12345678u);
    EXPECT_EQ(std::memcmp(header.bitmap, extension.blockA, 16), 0);
    EXPECT_EQ(std::memcmp(header.valueC, extension.blockB, 16), 0);
    qmf_AviExt201Record last{};
    // Position 99 is the last one kept. Its values carry the item's number, so this also shows
    // that the first 100 were taken and in their order.
    ASSERT_EQ(qmf_AviApi_GetExtData201Records(index_, ext, 99, 1, &last), 0u);
    EXPECT_EQ(last.k3, 0xA0000000u + 99);
    EXPECT_EQ(last.k0[4], 0x05 + 99);
    // The same files that gave one difference on each side before the repair now give none. The
    // check makes a fresh reconstructor, so nothing is left over from the repair.
    EXPECT_EQ(check(0, {{1, 10}, {2, 20}}), P(0, 0));
}

// A movie file new on the medium is offered by its path and registered without extension
// information: the caller's library array stays as it was and the content gets no block.
TEST_F(AviSdkReconstructor, AMovieRepairThroughTheWrappersRegistersTheNewFileWithoutAnExtension) {
    mkdir("MP_ROOT");
    mkdir("MP_ROOT/100PNV01");
    // Size and time are compared with the entry or passed on later: 4096 is the length listed at
    // the end, and the time is the same moment as t below.
    put("MP_ROOT/100PNV01/M2U00001.MPG", 4096, "2023-07-01 12:00:00");
    ASSERT_EQ(make(3), 0u);
    ASSERT_EQ(avi_sdk_TransitToCheckMode(&owner_), 0u);
    uint32_t n = 0, first = 9, count = 0;
    // Begin and end without a run between them are accepted, since the index holds no movies that
    // would have to be loaded.
    ASSERT_EQ(avi_sdk_BeginAviContentInfoLoad(&owner_, 1, &n), 0u);
    ASSERT_EQ(avi_sdk_EndAviContentInfoLoad(&owner_), 0u);
    ASSERT_EQ(avi_sdk_BeginRealContentInfoLoad(&owner_, 1), 0u);
    ASSERT_EQ(avi_sdk_RunRealContentInfoLoad(&owner_, 10, &n), 0u);
    EXPECT_EQ(n, 1u);
    ASSERT_EQ(avi_sdk_EndRealContentInfoLoad(&owner_), 0u);
    // The first number is for contents only the index has, the second for files only the medium
    // has.
    ASSERT_EQ(avi_sdk_GetInconsistencyRealContentCount(&owner_, 1, &first, &count), 0u);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(avi_sdk_TransitToConsistencyMode(&owner_), 0u);
    ASSERT_EQ(avi_sdk_BeginInconsistencyRealContentInfoLoad(&owner_, 1, &n), 0u);
    EXPECT_EQ(n, 1u);
    char path[128] = {};
    // The refusal writes nothing and doesn't use up the file: the next call, with enough room,
    // still gets the same path.
    EXPECT_EQ(avi_sdk_GetNextInconsistencyRegFilePath(&owner_, 8, path), 0x800Cu) << "a buffer too small";
    EXPECT_STREQ(path, "");
    ASSERT_EQ(avi_sdk_GetNextInconsistencyRegFilePath(&owner_, sizeof path, path), 0u);
    EXPECT_EQ(std::string(path), root_ + "MP_ROOT/100PNV01/M2U00001.MPG");
    const uint32_t t = avi_utc(2023, 7, 1, 12, 0);
    ASSERT_EQ(avi_sdk_RunInconsistencyRealContentInfoLoad(&owner_, 1, 540, t), 0u);
    ASSERT_EQ(avi_sdk_EndInconsistencyRealContentInfoLoad(&owner_), 0u);
    uint32_t deletions = 9, registrations = 9;
    ASSERT_EQ(avi_sdk_GetInconsistencyContentInfo(&owner_, 1, &deletions, &registrations), 0u);
    EXPECT_EQ(deletions, 0u);
    EXPECT_EQ(registrations, 1u);
    ASSERT_EQ(avi_sdk_BeginInconsistencyRegister(&owner_, 1, &n), 0u);
    // The file is offered a second time, once to be described and now to be registered. Each phase
    // goes through its files from the start.
    ASSERT_EQ(avi_sdk_GetNextInconsistencyRegFilePath(&owner_, sizeof path, path), 0u);
    EXPECT_EQ(std::string(path), root_ + "MP_ROOT/100PNV01/M2U00001.MPG");
    avi_M2psRegisterExtension extension{};
    // Three items are announced and passed on purpose, so that only the 0 in the call below keeps
    // them out.
    extension.itemCount = 3;
    avi_M2psRegisterItem items[3] = {};
    qmf_AviExt201Record library[3];
    std::memset(library, 0xEE, sizeof library);
    const char content = 1;
    // Neither the extension nor the items may be used, as the argument before them is 0, so the
    // caller's array has to keep its fill to the last byte.
    ASSERT_EQ(avi_sdk_RunInconsistencyM2psRegister(&owner_, &content, 540, t, t, 1000, nullptr, 0, 0, nullptr, 0,
                                                   &extension, items, library, 0, nullptr, 0, nullptr),
              0u);
    ASSERT_EQ(avi_sdk_EndInconsistencyRegister(&owner_), 0u);
    const auto* bytes = reinterpret_cast<const uint8_t*>(library);
    for (uint32_t b = 0; b < sizeof library; ++b) ASSERT_EQ(bytes[b], 0xEE) << b;
    ASSERT_EQ(qmf_AviRcstRegistrar_Attach(reg_, index_), 0u);
    uint32_t total = 0, more = 0, time = 0, hi = 0, lo = 0, multi = 0;
    qmf_AviEntryId entry = 0;
    // Folder, slash and file name are 8 + 1 + 12 = 21 characters, and the terminator makes 22.
    char listed[22] = {};
    ASSERT_EQ(qmf_AviRcstRegistrar_CountContents(reg_, kQmfAviRcstMovies, &total), 0u);
    EXPECT_EQ(total, 1u);
    ASSERT_EQ(qmf_AviRcstRegistrar_NextContentFile(reg_, &more, &entry, listed, &time, &hi, &lo, &multi), 0u);
    EXPECT_STREQ(listed, "100PNV01/M2U00001.MPG");
    EXPECT_EQ(lo, 4096u);
    uint32_t extensions = 9;
    ASSERT_EQ(qmf_AviApi_GetExtensionEntryCount(index_, entry, &extensions), 0u);
    // Starting from 9, the 0 must have been written by the call: the movie was registered, but no
    // extension entry was made for it.
    EXPECT_EQ(extensions, 0u);
}

}  // namespace sdk_rcst_test
