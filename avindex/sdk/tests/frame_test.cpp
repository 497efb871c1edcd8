// The SDK's call frame, the index object's life cycle through it on a sandbox file, the
// file, memory and growth services, and the repairer object.
#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_editor.h"
#include "avindex/lib/tests/avi_test_files.h"
#include "avindex/agent/avi_repairer.h"
#include "avindex/sdk/avi_sdk.h"

namespace sdk_frame_test {

// A repairer as its creation leaves it, made by hand while the objects it owns (entry
// cache, status, file manager) are not built; the accessor is a plain one.
class AviSdkCase : public AviFolderCase {
protected:
    void SetUp() override {
        AviFolderCase::SetUp();
        // The zeroing comes before the owner is set and before the initialisation, as it would
        // wipe both. It also leaves the index member null, so TearDown has nothing to delete in a
        // test that makes no index.
        std::memset(&repairer_, 0, sizeof repairer_);
        repairer_.owner = &owner_;
        const uint8_t support[6] = {1, 1, 1, 0, 1, 1};
        avi_repair_Init(&repairer_, nullptr, support, "/card", '/', nullptr);
    }
    void TearDown() override {
        // The index is found through the engines, so it is deleted while they are still set. A
        // test that has deleted its index must have nulled repairer_.index, or this call would
        // meet the old pointer again.
        avi_sdk_DeleteAVIndex(&owner_);
        avi_sdk_SetEngines(&owner_, nullptr);
        AviFolderCase::TearDown();
    }
    // Makes the fixture's repairer the owner's only engine; called after an editor was set, it
    // takes the editor out again. The assertion ends this helper only, not the test that calls it.
    void use_repairer() {
        avi_SdkEngines e;
        e.repairer = &repairer_;
        ASSERT_EQ(avi_sdk_SetEngines(&owner_, &e), 0u);
    }
    // A new index in a sandbox file of the case's folder, flushed; its path.
    std::string create(uint16_t major = 2, uint16_t minor = 266, uint32_t* result = nullptr) {
        std::string path = folder_ + "/AVIN0001.INP";
        qmf_AviFile f;
        EXPECT_EQ(qmf_avi_FOpen(path.c_str(), &f, QMF_AVI_OPEN_CREATE), 0u);
        EXPECT_EQ(avi_sdk_NewAVIndex(&owner_), 0u);
        // The second and third values are the format's major and minor version, the two that
        // callers vary; 2 and 266 are the pair that creation accepts.
        const qmf_AviCreateParams format{8192, major, minor, 0x1234, 700000, 1000, 9};
        uint32_t r = avi_sdk_CreateAVIndex(&owner_, &f, "AVIN0001.INP", &format, 0x7FFF, 32, 512, &area_, 1, 0);
        // The flush runs only after a successful creation, so r keeps the first failing code. A
        // caller that passes no result pointer does not see that code.
        if (r == 0) r = avi_sdk_Flush(&owner_);
        if (result != nullptr) *result = r;
        avi_sdk_DeleteAVIndex(&owner_);
        repairer_.index = nullptr;  // the engine clears its member
        // The index was made on this local file, so the file is closed only after the flush and
        // the deletion of the index.
        qmf_avi_FClose(&f);
        return path;
    }
    CS_AviAcsr owner_;
    avi_AVIndexRepairer repairer_;
    // One configuration serves creation and reading, so every index in these tests works with the
    // same area sizes.
    const qmf_AviAreaConfig area_{64 * 1024, 4, 16};
};

// ---- the frame ----------------------------------------------------------------------------

TEST(AviSdkFrame, LibraryStatusesConvertToSdkCodes) {
    // Up to 13 the listed statuses gain 0x8000, so 10 gives 0x800A. From 0x4000 to 0x400D they
    // count on from 0x800F, so 0x4005 gives 0x8014. The values 14, 0x3FFF and 0x400E lie outside
    // the ranges and get the general 0x8028. Status 2 is not listed because its code comes from
    // the pending error.
    struct {
        uint32_t status, code;
    } cases[] = {{1, 0x8001},      {3, 0x8003},      {4, 0x8004},      {10, 0x800A},     {13, 0x800D},
                 {17, 0x800E},     {14, 0x8028},     {15, 0x8028},     {16, 0x8028},     {18, 0x8028},
                 {0x3FFF, 0x8028}, {0x4000, 0x800F}, {0x4001, 0x8010}, {0x4005, 0x8014}, {0x400D, 0x801C},
                 {0x400E, 0x8028}, {0x4101, 0x801D}, {0x4103, 0x801F}, {0x4F01, 0x8020}, {0x4F02, 0x8021},
                 {0x4FFF, 0x8022}, {0x5000, 0x8023}, {0x5001, 0x8024}, {0x5002, 0x8025}, {0xF000, 0x8026},
                 {0xF001, 0x8027}, {0xF002, 0x8028}};
    CS_AviAcsr owner;
    for (auto& c : cases) {
        // The marker is no code of the table, so a conversion that wrote nothing would show up.
        uint32_t code = 0xDEAD;
        avi_sdk_ConvertError(&owner, c.status, &code);
        EXPECT_EQ(code, c.code) << std::hex << c.status;
        // The function that returns the code must agree with the one that writes it through the
        // pointer, row by row.
        EXPECT_EQ(avi_sdk_ConvQmfStatus(c.status), c.code) << std::hex << c.status;
    }
    uint32_t code = 0xDEAD;
    avi_sdk_ConvertError(&owner, 0, &code);
    EXPECT_EQ(code, 0xDEADu) << "a status of 0 writes nothing";
}

TEST_F(AviSdkCase, AnIoFailureGivesThePendingErrorOfTheThreadAndLeavesNoneBehind) {
    use_repairer();  // an engine without a file manager: only the thread's error counts
    qmf_avi_SetAviIOError(nullptr, 0x2105);
    uint32_t code = 0xDEAD;
    // Status 2 has no fixed code: the conversion takes the error pending for the thread, here
    // 0x2105, and clears it.
    avi_sdk_ConvertError(&owner_, 2, &code);
    EXPECT_EQ(code, 0x2105u);
    EXPECT_EQ(qmf_avi_GetAviIOError(nullptr), 0u) << "popped";
    // The marker is put back so that the 0 below is seen to be written and is not left from an
    // earlier call.
    code = 0xDEAD;
    avi_sdk_ConvertError(&owner_, 2, &code);
    EXPECT_EQ(code, 0u) << "none pending: the frame gives 0";
    code = 0xDEAD;
    avi_sdk_ConvertError(nullptr, 2, &code);
    EXPECT_EQ(code, 0xDEADu) << "without an owner nothing is written";
}

TEST_F(AviSdkCase, TheEditorIsChosenBeforeTheRepairerAndWithoutAnEngineTheLibrarySeesNoIndex) {
    int16_t value = 0;
    EXPECT_EQ(GetAviHandle(&owner_), nullptr);
    EXPECT_EQ(GetRcstHandle(&owner_), nullptr);
    EXPECT_EQ(GetAviHandleAddr(&owner_), nullptr);
    // No engine means no index, and the frame gives the same 0x8004 that library status 4 converts
    // to.
    EXPECT_EQ(avi_sdk_Flush(&owner_), 0x8004u);
    EXPECT_EQ(avi_sdk_NewAVIndex(&owner_), 0x8004u) << "no member to receive it: nothing is made";
    EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u);
    // Deleting without an engine or an index is a success; TearDown relies on it in tests that set
    // no engine.
    EXPECT_EQ(avi_sdk_DeleteAVIndex(&owner_), 0u);
    int32_t major = 7, minor = 7;
    EXPECT_EQ(avi_sdk_GetFormatSupport(&owner_, &major, &minor), 0x8004u);
    // Both answers are cleared even though the call fails, so a caller that ignores the code reads
    // "not supported".
    EXPECT_EQ(major, 0);
    EXPECT_EQ(minor, 0);
    (void)value;

    use_repairer();
    ASSERT_EQ(avi_sdk_NewAVIndex(&owner_), 0u);
    ASSERT_NE(repairer_.index, nullptr) << "the new object lands in the active engine's member";
    EXPECT_EQ(GetAviHandle(&owner_), repairer_.index);
    EXPECT_EQ(GetAviHandleAddr(&owner_), &repairer_.index);
    EXPECT_EQ(GetRcstHandleAddr(&owner_), &repairer_.reconstructor);

    // An editor set beside the repairer is the one whose handles count (it has none yet).
    avi_AVIndexEditor editor{};
    avi_SdkEngines both;
    both.editor = &editor;
    both.repairer = &repairer_;
    ASSERT_EQ(avi_sdk_SetEngines(&owner_, &both), 0u);
    // The choice falls on the engine and not on the handle: an editor without an index hides the
    // repairer's index instead of falling back to it.
    EXPECT_EQ(GetAviHandle(&owner_), nullptr);
    EXPECT_EQ(avi_sdk_Flush(&owner_), 0x8004u);
    // Dropping the editor also matters for TearDown, which would otherwise look in the editor and
    // not find the repairer's index.
    use_repairer();
    EXPECT_EQ(avi_sdk_Flush(&owner_), 0x800Eu) << "the repairer's new object: not created yet";
}

TEST(AviSdkFrame, TheEnginesAreTheOwnersOwnMembers) {
    CS_AviAcsr owner;
    // The owner's address serves only as a distinct pointer value. It is compared and handed on
    // here but is no repairer, so nothing may be called that reads through it.
    avi_AVIndexRepairer* fake = reinterpret_cast<avi_AVIndexRepairer*>(&owner);
    avi_SdkEngines e;
    e.repairer = fake;
    ASSERT_EQ(avi_sdk_SetEngines(&owner, &e), 0u);
    EXPECT_EQ(owner.GetRepairerEngine(), fake) << "what the frame reads is the accessor's member";
    EXPECT_EQ(avi_sdk_GetEngines(&owner).repairer, fake);
    // Null engines clear the members, so the made-up pointer does not stay in the owner.
    avi_sdk_SetEngines(&owner, nullptr);
    EXPECT_EQ(owner.GetRepairerEngine(), nullptr);
    EXPECT_EQ(avi_sdk_SetEngines(nullptr, &e), 0x1012u);
}

// The lock of one owner serialises two threads; another owner's lock does not wait.
TEST(AviSdkFrame, TwoThreadsOnOneOwnerTakeTurnsAndOnTwoOwnersOverlap) {
    // Both tables are initialised before the owners are registered, and the owners are registered
    // before the first lock, which looks for their entries.
    ASSERT_EQ(qmf_avi_stdio_Init(4), 0u);
    ASSERT_EQ(qmf_avi_stdlib_Init(4), 0u);
    CS_AviAcsr a, b;
    int memory = 0;
    qmf_avi_stdio_Regist(&a);
    qmf_avi_stdio_Regist(&b);
    qmf_avi_stdlib_Regist(&a, &memory);
    qmf_avi_stdlib_Regist(&b, &memory);

    // The lock is taken before the second thread starts; otherwise that thread could get this
    // owner first and reach stage 2 at once.
    avi_sdk_Lock(&a);
    EXPECT_GE(qmf_avi_stdio_GetRegistIdx(), 0) << "the thread holds the owner's entries";
    EXPECT_GE(qmf_avi_stdlib_GetRegistIdx(), 0);
    // Both threads use the stage, so it is atomic. It reads 1 once the other owner's lock was
    // taken without waiting and 2 once this owner's lock was obtained.
    std::atomic<int> stage{0};
    std::thread other([&] {
        avi_sdk_Lock(&b);  // another owner: no wait
        stage = 1;
        avi_sdk_Unlock(&b);
        avi_sdk_Lock(&a);  // the same owner: waits for the first thread
        stage = 2;
        avi_sdk_Unlock(&a);
    });
    while (stage.load() < 1) std::this_thread::yield();
    // Stage 1 is set before the second lock is tried. The pause gives the thread time to arrive
    // there, so that a lock which did not wait would have moved the stage to 2 by now.
    for (int i = 0; i < 10000; ++i) std::this_thread::yield();  // the other thread runs into the lock
    // A fatal assertion here would leave the function with the thread still joinable, and its
    // destructor would end the program.
    EXPECT_EQ(stage.load(), 1) << "the second thread waits while the first holds the owner's lock";
    // The unlock has to come before the join: the other thread waits for this lock, and joining
    // first would never return.
    avi_sdk_Unlock(&a);
    other.join();
    EXPECT_EQ(stage.load(), 2);
    // After the unlock the thread no longer holds entries, which a negative index shows.
    EXPECT_LT(qmf_avi_stdio_GetRegistIdx(), 0);
    qmf_avi_stdio_Fin();
    qmf_avi_stdlib_Fin();
}

// ---- the index object's life cycle --------------------------------------------------------

TEST_F(AviSdkCase, ANewIndexIsCreatedFlushedReadBackAndDeleted) {
    use_repairer();
    uint32_t made = 9;
    // The helper deletes the index and closes the file before it returns, so all that is read
    // below comes from the disk.
    std::string path = create(2, 266, &made);
    ASSERT_EQ(made, 0u);
    EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u) << "the deleted object gave everything back";

    qmf_AviFile f;
    ASSERT_EQ(qmf_avi_FOpen(path.c_str(), &f, QMF_AVI_OPEN_UPDATE), 0u);
    ASSERT_EQ(avi_sdk_NewAVIndex(&owner_), 0u);
    // The flag can be set between the making of the object and the reading of the file. Once the
    // file is read, the same call answers 0x800E.
    EXPECT_EQ(avi_sdk_SetThumbPictFileAccessFlag(&owner_, 0), 0u) << "only while the object is new";
    ASSERT_EQ(avi_sdk_ReadPropFile(&owner_, &f, 512, &area_), 0u);
    int32_t major = 7, minor = 7;
    EXPECT_EQ(avi_sdk_GetFormatSupport(&owner_, &major, &minor), 0u);
    // These are yes or no answers and not version numbers: 1 and 1 mean that this format can be
    // read and written.
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 1);
    uint16_t version = 0;
    EXPECT_EQ(avi_sdk_GetFormatVersion(&owner_, &version), 0u);
    EXPECT_EQ(version, 2u);
    uint32_t a = 0, b = 0;
    int16_t c = 0;
    uint16_t d = 0;
    EXPECT_EQ(avi_sdk_GetPropFileHeader(&owner_, &a, &b, &c, &d), 0u);
    // The third and fourth answers are the major and minor version given at creation, 2 and 266.
    EXPECT_EQ(c, 2);
    EXPECT_EQ(d, 266u);
    EXPECT_EQ(avi_sdk_ReadPropFile(&owner_, &f, 512, &area_), 0x800Eu) << "already open";
    EXPECT_EQ(avi_sdk_SetThumbPictFileAccessFlag(&owner_, 0), 0x800Eu);
    EXPECT_EQ(avi_sdk_Flush(&owner_), 0u) << "the object is unchanged by the refused calls";
    EXPECT_EQ(avi_sdk_DeleteAVIndex(&owner_), 0u);
    // The object is gone but the member still counts as the engine's index; without this line
    // TearDown would delete it a second time.
    repairer_.index = nullptr;
    qmf_avi_FClose(&f);
}

// An index made with an extension area of two files (the first through CreateExtFile, the
// second added) is read back with the extension state recorded (0x32), the first file opened
// (0x33, a file still to come) and the second read (0x34); the property store's value is
// the format value.
TEST_F(AviSdkCase, AnExtensionAreaIsCreatedAndReadBackFileByFile) {
    use_repairer();
    const std::string prop = folder_ + "/AVIN0001.INP", ext1 = folder_ + "/AVIN0001.INE", ext2 = folder_ + "/AVIN0002.INE";
    qmf_AviFile p{}, e1{}, e2{};
    ASSERT_EQ(qmf_avi_FOpen(prop.c_str(), &p, QMF_AVI_OPEN_CREATE), 0u);
    ASSERT_EQ(qmf_avi_FOpen(ext1.c_str(), &e1, QMF_AVI_OPEN_CREATE), 0u);
    ASSERT_EQ(qmf_avi_FOpen(ext2.c_str(), &e2, QMF_AVI_OPEN_CREATE), 0u);
    ASSERT_EQ(avi_sdk_NewAVIndex(&owner_), 0u);
    const qmf_AviCreateParams format{8192, 2, 266, 0x1234, 700000, 1000, 9};
    ASSERT_EQ(avi_sdk_CreateAVIndex(&owner_, &p, "AVIN0001.INP", &format, 0x7FFF, 32, 512, &area_, 1, 0), 0u);
    uint8_t state = 0, thumb = 0, ext = 0;
    // The call fills all three states at once; only the extension's is followed in this test.
    ASSERT_EQ(qmf_AviApi_GetFileStates(repairer_.index, &state, &thumb, &ext), 0u);
    EXPECT_EQ(ext, 0x31) << "no extension data yet";
    // The first extension file has a call of its own, and later ones are added after it. With both
    // in place the state has gone from 0x31 to 0x34.
    ASSERT_EQ(avi_sdk_CreateExtFile(&owner_, &e1, "AVIN0001.INE", 0, 512, &area_, nullptr), 0u);
    ASSERT_EQ(avi_sdk_AddExtDataFile(&owner_, &e2, reinterpret_cast<const uint8_t*>("AVIN0002.INE"), 4), 0u);
    ASSERT_EQ(qmf_AviApi_GetFileStates(repairer_.index, &state, &thumb, &ext), 0u);
    EXPECT_EQ(ext, 0x34);
    // The flush must come before the deletion, as the second half of the test reads back what it
    // left in the three files.
    ASSERT_EQ(avi_sdk_Flush(&owner_), 0u);
    avi_sdk_DeleteAVIndex(&owner_);
    repairer_.index = nullptr;
    for (qmf_AviFile* f : {&p, &e1, &e2}) qmf_avi_FClose(f);

    ASSERT_EQ(qmf_avi_FOpen(prop.c_str(), &p, QMF_AVI_OPEN_UPDATE), 0u);
    ASSERT_EQ(qmf_avi_FOpen(ext1.c_str(), &e1, QMF_AVI_OPEN_UPDATE), 0u);
    ASSERT_EQ(qmf_avi_FOpen(ext2.c_str(), &e2, QMF_AVI_OPEN_UPDATE), 0u);
    ASSERT_EQ(avi_sdk_NewAVIndex(&owner_), 0u);
    // Reading the property file alone finds the record of the extension area but opens none of its
    // files, hence 0x32.
    ASSERT_EQ(avi_sdk_ReadPropFile(&owner_, &p, 512, &area_), 0u);
    ASSERT_EQ(qmf_AviApi_GetFileStates(repairer_.index, &state, &thumb, &ext), 0u);
    EXPECT_EQ(ext, 0x32) << "recorded, not read";
    // The order is enforced: while the state is 0x32 only the first file may be opened. The
    // refusal does no harm, as the same file is read with success after the first one.
    EXPECT_EQ(avi_sdk_ReadExtFile(&owner_, &e2), 0x800Eu) << "the next file before the first";
    ASSERT_EQ(avi_sdk_OpenExtFile(&owner_, "AVIN0001.INE", &e1), 0u);
    ASSERT_EQ(qmf_AviApi_GetFileStates(repairer_.index, &state, &thumb, &ext), 0u);
    EXPECT_EQ(ext, 0x33);
    ASSERT_EQ(avi_sdk_ReadExtFile(&owner_, &e2), 0u);
    ASSERT_EQ(qmf_AviApi_GetFileStates(repairer_.index, &state, &thumb, &ext), 0u);
    EXPECT_EQ(ext, 0x34);
    int16_t value = 0;
    uint16_t version = 0;
    ASSERT_EQ(avi_sdk_GetPropFileValue(&owner_, &value), 0u);
    ASSERT_EQ(avi_sdk_GetFormatVersion(&owner_, &version), 0u);
    EXPECT_EQ(value, 2);
    // The store gives a signed value and the version is unsigned, so the cast brings them to one
    // type for the comparison.
    EXPECT_EQ(static_cast<uint16_t>(value), version);
    avi_sdk_DeleteAVIndex(&owner_);
    repairer_.index = nullptr;
    for (qmf_AviFile* f : {&p, &e1, &e2}) qmf_avi_FClose(f);
}

TEST_F(AviSdkCase, CreationRefusesOtherFormatsAndEmptySizes) {
    use_repairer();
    // Each row departs from the accepted set of 2, 266, 32 and 512 in a single value, so the code
    // can be put down to that value. The two version codes are what library statuses 0x4F01 and
    // 0x4F02 convert to.
    struct {
        const char* what;
        uint16_t major, minor;
        uint32_t count, size, code;
    } cases[] = {{"major 3", 3, 266, 32, 512, 0x8020},
                 {"minor 267", 2, 267, 32, 512, 0x8021},
                 {"no blocks", 2, 266, 0, 512, 0x8006},
                 {"no block size", 2, 266, 32, 0, 0x8006}};
    for (auto& c : cases) {
        qmf_AviFile f;
        std::string path = folder_ + "/refused.INP";
        ASSERT_EQ(qmf_avi_FOpen(path.c_str(), &f, QMF_AVI_OPEN_CREATE), 0u);
        ASSERT_EQ(avi_sdk_NewAVIndex(&owner_), 0u);
        const qmf_AviCreateParams format{8192, c.major, c.minor, 0x1234, 700000, 1000, 9};
        EXPECT_EQ(avi_sdk_CreateAVIndex(&owner_, &f, "AVIN0001.INP", &format, 0x7FFF, c.count, c.size, &area_, 1, 0),
                  c.code)
            << c.what;
        // The file was just opened for creation and is empty; a length of 0 shows that the refusal
        // comes before the first write.
        EXPECT_EQ(qmf_avi_FGetFileSize(&f), 0u) << c.what << ": the file is not touched";
        // A refused creation still leaves the new object in the engine, so each round deletes it
        // and nulls the member before the next one is made.
        EXPECT_EQ(avi_sdk_DeleteAVIndex(&owner_), 0u);
        repairer_.index = nullptr;
        qmf_avi_FClose(&f);
    }
}

TEST_F(AviSdkCase, TheFormatOfAPropertyFileDecidesWhatItIsGoodFor) {
    use_repairer();
    // A larger minor version can be read but not written; a larger major version can be neither.
    // The last column is the result of a flush, which for 2.267 is 0 although the format is not
    // writable.
    struct {
        const char* what;
        uint16_t major, minor;
        int32_t readable, writable;
        uint32_t flush;
    } cases[] = {{"2.266", 2, 266, 1, 1, 0}, {"2.267", 2, 267, 1, 0, 0}, {"3.266", 3, 266, 0, 0, 0x800E}};
    for (auto& c : cases) {
        // Every round starts from a fresh 2.266 file, so the version bytes patched in the round
        // before do not carry over.
        std::string path = create();
        qmf_AviFile f;
        ASSERT_EQ(qmf_avi_FOpen(path.c_str(), &f, QMF_AVI_OPEN_UPDATE), 0u);
        // The versions are stored as two 16-bit words, high byte first: 2.267 becomes 00 02 01 0B,
        // since 267 is 0x010B. They replace the four bytes at offset 8.
        const uint8_t words[4] = {uint8_t(c.major >> 8), uint8_t(c.major), uint8_t(c.minor >> 8), uint8_t(c.minor)};
        ASSERT_EQ(qmf_avi_WriteAt(&f, 8, 4, words), 0u);
        ASSERT_EQ(avi_sdk_NewAVIndex(&owner_), 0u);
        // Even 3.266 is read with 0. The reading does not refuse a foreign format, so a caller has
        // to ask for the support flags afterwards.
        ASSERT_EQ(avi_sdk_ReadPropFile(&owner_, &f, 512, &area_), 0u) << c.what;
        int32_t major = 7, minor = 7;
        EXPECT_EQ(avi_sdk_GetFormatSupport(&owner_, &major, &minor), 0u) << c.what;
        EXPECT_EQ(major, c.readable) << c.what;
        EXPECT_EQ(minor, c.writable) << c.what;
        uint16_t version = 0;
        EXPECT_EQ(avi_sdk_GetFormatVersion(&owner_, &version), 0u) << c.what << ": the version always answers";
        EXPECT_EQ(version, c.major) << c.what;
        EXPECT_EQ(avi_sdk_Flush(&owner_), c.flush) << c.what;
        EXPECT_EQ(avi_sdk_DeleteAVIndex(&owner_), 0u);
        repairer_.index = nullptr;
        qmf_avi_FClose(&f);
    }
}

// ---- file, memory and growth services -----------------------------------------------------

TEST_F(AviSdkCase, FileWrappersAnswerThePendingErrorOrAShortTransfer) {
    qmf_AviFile f;
    std::string path = folder_ + "/data.bin";
    ASSERT_EQ(avi_io_FOpen(path.c_str(), QMF_AVI_OPEN_CREATE, &f), 0u);
    EXPECT_EQ(avi_io_FWriteUInt32(0x01020304, &f), 0u);
    EXPECT_EQ(avi_io_FWriteInt16(-2, &f), 0u);
    // Together with the 4 and 2 bytes before them these 26 make a file of 32 bytes, the size on
    // which the short reads below rest.
    const uint8_t tail[26] = {};
    EXPECT_EQ(avi_io_FWrite(tail, sizeof tail, &f), 0u);
    uint32_t size = 0;
    EXPECT_EQ(avi_io_FGetFileSize(&f, &size), 0u);
    EXPECT_EQ(size, 32u);
    uint8_t bytes[6] = {};
    ASSERT_EQ(avi_io_FSeekUInt32(&f, 0, QMF_AVI_SEEK_SET), 0u);
    EXPECT_EQ(avi_io_FRead(bytes, 6, &f), 0u);
    // The numbers are written high byte first whatever the host's order, and -2 is stored as
    // 0xFFFE.
    const uint8_t bigEndian[6] = {1, 2, 3, 4, 0xFF, 0xFE};
    EXPECT_EQ(std::memcmp(bytes, bigEndian, 6), 0);
    ASSERT_EQ(avi_io_FSeekUInt32(&f, 0, QMF_AVI_SEEK_SET), 0u);
    uint32_t word = 0;
    int16_t half = 0;
    EXPECT_EQ(avi_io_FReadUInt32(&word, &f), 0u);
    EXPECT_EQ(avi_io_FReadInt16(&half, &f), 0u);
    EXPECT_EQ(word, 0x01020304u);
    EXPECT_EQ(half, -2);

    // From offset 22 a file of 32 bytes has 10 left; asking for 16 is a short transfer, 0x1017. At
    // 30 there are 2 left of the 4 a word needs.
    ASSERT_EQ(avi_io_FSeekUInt32(&f, 22, QMF_AVI_SEEK_SET), 0u);
    uint8_t sixteen[16];
    EXPECT_EQ(avi_io_FRead(sixteen, 16, &f), 0x1017u) << "10 bytes before the end";
    ASSERT_EQ(avi_io_FSeekUInt32(&f, 30, QMF_AVI_SEEK_SET), 0u);
    EXPECT_EQ(avi_io_FReadUInt32(&word, &f), 0x1017u);

    // Beyond 2 GiB in two steps from the origin; the position's low 32 bits.
    ASSERT_EQ(avi_io_FSeekUInt32(&f, 0x80000010u, QMF_AVI_SEEK_SET), 0u);
    uint32_t position = 0;
    EXPECT_EQ(avi_io_FTell(&f, &position), 0u);
    EXPECT_EQ(position, 0x80000010u);
    // This is the largest offset that a signed 32-bit number holds, the edge between one step and
    // two. Both positions lie far beyond the 32 bytes of the file, and seeking there is no error.
    ASSERT_EQ(avi_io_FSeekUInt32(&f, 0x7FFFFFFFu, QMF_AVI_SEEK_SET), 0u);
    EXPECT_EQ(avi_io_FTell(&f, &position), 0u);
    EXPECT_EQ(position, 0x7FFFFFFFu);
    EXPECT_EQ(avi_io_FClose(&f), 0u);

    qmf_AviFile missing;
    EXPECT_NE(avi_io_FOpen((folder_ + "/none.bin").c_str(), QMF_AVI_OPEN_READ, &missing), 0u);
    // A failed open leaves a null handle in the caller's record, so the record itself tells that
    // nothing is open.
    EXPECT_EQ(missing.handle, nullptr);
    EXPECT_EQ(avi_io_FOpen(path.c_str(), QMF_AVI_OPEN_READ, nullptr), 0x1012u);
}

// The queries over the medium's folders (the file interface's changes of a host folder
// are not built yet).
TEST_F(AviSdkCase, PathWrappersAnswerTheThreadsPendingErrorAndFlags) {
    mkdir("SUB");
    const std::string folder = folder_ + "/SUB";
    uint8_t exists = 9;
    uint32_t kind = 9;
    EXPECT_EQ(avi_io_IsExistPath(&owner_, folder.c_str(), &exists, &kind), 0u);
    EXPECT_EQ(exists, 1u);
    // The kind is compared with 0 only: a folder gives some other value, while the plain file
    // below gives exactly 0.
    EXPECT_NE(kind, 0u) << "a folder";
    const std::string file = put("SUB/FILE.BIN", 4096, "2026-03-04 05:06:07");
    uint32_t high = 9, low = 9;
    avi_WideDateTime created{}, modified{};
    uint8_t ro = 9, sys = 9, hidden = 9;
    EXPECT_EQ(avi_io_IsExistFile(&owner_, file.c_str(), &exists, &kind, &high, &low, &created, &modified, &ro, &sys,
                                 &hidden),
              0u);
    EXPECT_EQ(exists, 1u);
    EXPECT_EQ(kind, 0u);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(low, 4096u);
    EXPECT_EQ(modified.year, 2026u);
    // What the host says about the attributes may differ, so the test asks only that each 9 was
    // replaced by a 0 or a 1.
    EXPECT_LE(ro, 1u);
    EXPECT_LE(sys, 1u);
    EXPECT_LE(hidden, 1u);
    avi_WideDateTime when{};
    EXPECT_EQ(avi_io_GetFileModificationTime(&owner_, file.c_str(), &exists, &when), 0u);
    EXPECT_EQ(exists, 1u);
    EXPECT_EQ(when.month, 3u);
    EXPECT_EQ(when.second, 7u);
    EXPECT_EQ(avi_io_IsExistPath(&owner_, (folder + "/NONE.BIN").c_str(), &exists, &kind), 0u);
    EXPECT_EQ(exists, 0u) << "a missing path is no failure";
    // The flag is already 0 from the missing path, so it is set to 9 again to show that the
    // refused call writes it too.
    exists = 9;
    EXPECT_EQ(avi_io_IsExistPath(&owner_, nullptr, &exists, &kind), 0x1012u) << "the port's refusal, popped";
    EXPECT_EQ(exists, 0u) << "the flag is written on a failure too";
    // The wrapper took the error when it returned it; left pending, it would turn up in the answer
    // of a later call.
    EXPECT_EQ(qmf_avi_GetAviIOError(nullptr), 0u);
}

TEST_F(AviSdkCase, MemoryWrappersHandOutBlocksAndReportAMissingOne) {
    void* block = nullptr;
    EXPECT_EQ(avi_lib_Calloc(&owner_, 64, &block), 0u);
    ASSERT_NE(block, nullptr);
    // The last of the 64 bytes is looked at, so a block cleared only in part would be noticed.
    EXPECT_EQ(static_cast<uint8_t*>(block)[63], 0u);
    EXPECT_EQ(avi_lib_Free(&owner_, block), 0u);
    // The next allocation is made to fail. The setting belongs to the host heap and not to this
    // test, so it is turned off again with 0 below.
    qmf_avi_HostHeap_FailNth(1);
    // Any address that is not null will do: the wrapper has to replace it with null when the
    // allocation fails.
    block = &block;
    EXPECT_EQ(avi_lib_Malloc(&owner_, 64, &block), 0x8001u);
    EXPECT_EQ(block, nullptr);
    qmf_avi_HostHeap_FailNth(0);
    EXPECT_EQ(avi_lib_ClearMemoryError(&owner_), 0u);
    uint32_t remaining = 9;
    EXPECT_EQ(avi_lib_GetRemainMemorySize(&owner_, &remaining), 0u);
}

TEST(AviSdkGrowth, TheNeedOfEachFileIsRoundedToMegabytesAndWeighedAgainstTheMedium) {
    // In the first row the original is 1 byte short and the backup 0x80001 bytes, each rounded up
    // to 1 MiB, so 2 are needed. With 1 left the kind is 2 and the counts are 0; with 2 left it is
    // 1 and the 5 blocks are granted. Kind 0 means that no file has to grow, and the blocks are
    // granted there too. The sizes of 4 GiB and the remaining space of 1 << 32 would be 0 if cut
    // to 32 bits.
    struct {
        const char* what;
        uint32_t blocks, required;
        uint64_t orig, bkup;
        uint32_t slots, requiredThumb;
        uint64_t thumb, remaining;
        uint32_t kind, outBlocks, outSlots;
    } cases[] = {
        {"2 MiB needed, 1 left", 5, 0x100001, 0x100000, 0x80000, 0, 0, 0, 1, 2, 0, 0},
        {"2 MiB needed, 2 left", 5, 0x100001, 0x100000, 0x80000, 0, 0, 0, 2, 1, 5, 0},
        {"nothing to add on a full medium", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"blocks fit the files", 5, 0x100000, 0x100000, 0x200000, 0, 0, 0, 0, 0, 5, 0},
        {"a 4 GiB file is never short", 5, 0x100001, 0x100000000ull, 0x100000000ull, 0, 0, 0, 0, 0, 5, 0},
        {"thumbnails short by a byte", 0, 0, 0, 0, 3, 0x300001, 0x300000, 0, 2, 0, 0},
        {"thumbnails with room", 0, 0, 0, 0, 3, 0x300001, 0x300000, 1, 1, 0, 3},
        {"a huge medium covers any need", 5, 0xFFFFFFFF, 0, 0, 3, 0xFFFFFFFF, 0, 1ull << 32, 1, 5, 3},
    };
    for (auto& c : cases) {
        // The values are placed by position, so their order has to follow the members of the
        // structure.
        const avi_GrowthFigures f{c.blocks, c.required, c.orig, c.bkup, c.slots, c.requiredThumb, c.thumb, c.remaining};
        uint32_t kind = 9, blocks = 9, slots = 9;
        avi_sdk_JudgeIndexFileGrowth(&f, &kind, &blocks, &slots);
        EXPECT_EQ(kind, c.kind) << c.what;
        EXPECT_EQ(blocks, c.outBlocks) << c.what;
        EXPECT_EQ(slots, c.outSlots) << c.what;
    }
}

TEST_F(AviSdkCase, GrowthServicesClearTheirCountsAndStopAtTheFirstFailure) {
    uint32_t added = 9, slots = 9;
    // No engine is set in this test. A request for nothing still succeeds, because it ends before
    // an index is needed, and the counts are cleared all the same.
    EXPECT_EQ(avi_sdk_ExtendIndexFiles(&owner_, 1, 0, &added, 0, &slots), 0u) << "nothing asked, nothing done";
    EXPECT_EQ(added, 0u);
    EXPECT_EQ(slots, 0u);
    EXPECT_EQ(avi_sdk_ExtendIndexFilesWithThumbFile(&owner_, nullptr, 0, 1, 0, &added, 0, &slots), 0u);
    uint32_t kind = 9, blocks = 9;
    // One array serves as both lists of the call, each with a count of 1.
    const uint32_t pairs[2] = {37, 1};
    EXPECT_NE(avi_sdk_CheckIndexFileGrowth(&owner_, 1, 0, 0, 0, 100, 1, pairs, 1, pairs, &kind, &blocks, &slots),
              0u)
        << "the first failing member's code";
    // The answers were 9 before; they are cleared although the call fails, so no old kind or count
    // is taken for a result.
    EXPECT_EQ(kind, 0u);
    EXPECT_EQ(blocks, 0u);
    EXPECT_EQ(slots, 0u);
}

// ---- the repairer object ------------------------------------------------------------------

TEST_F(AviSdkCase, TheRepairersGateAdmitsEachFunctionInItsStates) {
    // Each row is a function, the state it is asked in and the answer: 0 admits and 0x1006
    // refuses. Function 88 is admitted in state 19 and not in 20, while function 5 is admitted
    // even in 77.
    struct {
        uint32_t function, state, result;
    } cases[] = {{88, 19, 0},       {88, 20, 0x1006}, {88, 4, 0},        {88, 32, 0},  {5, 0, 0},
                 {5, 77, 0},        {3, 9, 0},        {92, 1, 0},        {4, 1, 0},    {21, 2, 0x1006},
                 {27, 9, 0},        {36, 41, 0},      {37, 16, 0x1006},  {40, 43, 0},  {44, 17, 0},
                 {50, 3, 0},        {50, 4, 0x1006},  {81, 34, 0},       {84, 23, 0},  {85, 8, 0x1006},
                 {87, 8, 0},        {91, 39, 0},      {90, 40, 0x1006}};
    for (auto& c : cases) {
        // The gate reads the state stored in the repairer, so it is set anew for every row;
        // setting it is not itself checked by the gate.
        avi_repair_SetState(&repairer_, c.state);
        EXPECT_EQ(avi_repair_CheckState(&repairer_, c.function), c.result) << c.function << " in " << c.state;
    }
    // Here the answer also depends on the type. Function 82 takes type 0 in state 35 and type 1 in
    // state 22, but type 2 in neither of them.
    struct {
        uint32_t function, state, type, result;
    } kinds[] = {{82, 35, 0, 0},  {82, 22, 1, 0},  {82, 35, 2, 0x1006}, {82, 22, 2, 0x1006}, {35, 16, 2, 0},
                 {35, 16, 1, 0x1006}, {38, 31, 1, 0}, {79, 5, 2, 0},     {79, 33, 3, 0x1006}, {89, 24, 1, 0},
                 {12, 0, 3, 0}};
    for (auto& c : kinds) {
        avi_repair_SetState(&repairer_, c.state);
        EXPECT_EQ(avi_repair_CheckStateByKind(&repairer_, c.function, c.type), c.result)
            << c.function << " in " << c.state << " for type " << c.type;
    }
    uint32_t state = 0;
    avi_repair_GetState(&repairer_, &state);
    // The state is the one the last row left, and that row has 0; a row added at the end with
    // another state changes this expectation.
    EXPECT_EQ(state, 0u);
}

TEST_F(AviSdkCase, TheRepairerKeepsItsModificationAndPrintsItsStatus) {
    // SetUp zeroed the whole record, so the 7 and the prefix come from the initialisation.
    EXPECT_EQ(repairer_.removalContentType, 7u);
    EXPECT_STREQ(repairer_.prefix, "/card");
    EXPECT_EQ(avi_repair_SetModificationTime(&repairer_, 1234, -60), &repairer_);
    EXPECT_EQ(repairer_.modificationState, 1u);
    EXPECT_EQ(repairer_.modificationTimeSet, 1u);
    EXPECT_EQ(repairer_.modificationTimeZone, -60);
    // This marks a modification without a time: the flag for the time is dropped, while the
    // modification state stays 1.
    avi_repair_SetModified(&repairer_);
    EXPECT_EQ(repairer_.modificationTimeSet, 0u);
    EXPECT_EQ(repairer_.modificationState, 1u);
    EXPECT_EQ(avi_repair_PrintStatus(&repairer_), 0u);
    EXPECT_EQ(avi_repair_PrintStatus(nullptr), 0u);
    EXPECT_EQ(avi_repair_IsPlayListType(2), 1u);
    EXPECT_EQ(avi_repair_IsPlayListKind(3), 0u);
}

// A set definition that answers the repairer's questions.
class AviTestSetDef : public CS_AviSetDef {
public:
    uint32_t GetManagedContCateFlags() override { return 0; }
    uint32_t GetSetCount() override { return 0; }
    // Null agrees with the count of 0 above: there is no row that could be asked for.
    const CS_AviSetRow* GetSet(uint32_t) override { return nullptr; }
};

TEST_F(AviSdkCase, ARepairerThatCannotBeMadeLeavesNothingBehind) {
    AviTestSetDef setDef;
    CS_AviFileState fileState;
    const uint8_t support[6] = {1, 1, 1, 0, 1, 1};
    // The pointer starts at the fixture's own repairer only so as not to be null. It must not
    // reach the deletion, and it does not: by then a creation has replaced it, with a new object
    // or with null.
    avi_AVIndexRepairer* made = &repairer_;
    // The set definition is required, and so is the place for the result; a null for either gives
    // 0x1012.
    EXPECT_EQ(avi_NewAVIndexRepairer(&owner_, &fileState, nullptr, 0, support, "/card", '/', nullptr, &made), 0x1012u);
    EXPECT_EQ(avi_NewAVIndexRepairer(&owner_, &fileState, &setDef, 0, support, "/card", '/', nullptr, nullptr),
              0x1012u);
    // Made whole (entry cache, index status, medium information, file manager) and deleted
    // with all of it.
    EXPECT_EQ(avi_NewAVIndexRepairer(&owner_, &fileState, &setDef, 0, support, "/card", '/', nullptr, &made), 0u);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(avi_DeleteAVIndexRepairer(&owner_, &made), 0u);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u);
    // A rescue makes its reconstructor in the repairer, which is the owner's engine for the
    // frame from its making on, and is deleted with it; the frame forgets the repairer.
    made = &repairer_;
    EXPECT_EQ(avi_NewAVIndexRepairerForRescue(&owner_, &fileState, &setDef, 0, support, "/card", '/', nullptr, 3, &made),
              0u);
    ASSERT_NE(made, nullptr);
    // The rescue sets the engine itself, without a call of avi_sdk_SetEngines by the test.
    EXPECT_EQ(avi_sdk_GetEngines(&owner_).repairer, made);
    EXPECT_NE(avi_repair_GetRcstHandle(made), nullptr);
    EXPECT_EQ(avi_DeleteAVIndexRepairer(&owner_, &made), 0u);
    EXPECT_EQ(made, nullptr);
    // The deletion has to take the repairer out of the owner, or the frame would go on reading a
    // freed object, in TearDown as well.
    EXPECT_EQ(avi_sdk_GetEngines(&owner_).repairer, nullptr);
    EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u);
    qmf_avi_HostHeap_FailNth(1);
    EXPECT_EQ(avi_NewAVIndexRepairer(&owner_, &fileState, &setDef, 0, support, "/card", '/', nullptr, &made), 0x8001u);
    // The cache's own record, its MPLS list, its first and its last items array failing.
    for (uint32_t nth : {2u, 3u, 4u, 9u}) {
        // The count is set anew in each round and starts from there. With 9, eight allocations
        // succeed before the failing one, and the live blocks must still come back to 0.
        qmf_avi_HostHeap_FailNth(nth);
        made = &repairer_;
        EXPECT_EQ(avi_NewAVIndexRepairer(&owner_, &fileState, &setDef, 0, support, "/card", '/', nullptr, &made),
                  0x8001u)
            << nth;
        EXPECT_EQ(made, nullptr);
        EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u) << nth;
    }
    EXPECT_EQ(made, nullptr);
    // The forced failure is switched off so that it does not reach the tests that run later.
    qmf_avi_HostHeap_FailNth(0);
    EXPECT_EQ(avi_DeleteAVIndexRepairer(&owner_, &made), 0u) << "a pointer to none";
    EXPECT_EQ(avi_DeleteAVIndexRepairer(&owner_, nullptr), 0x1012u);
    EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u);
}

}  // namespace sdk_frame_test
