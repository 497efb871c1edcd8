// The AVCHD file creator's thread: each command reaches the medium's database and comes
// back as one answer event, with the new file handle, or with the failure code alone.
#include <gtest/gtest.h>

#include <vector>

#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "mpr/filter/write/base/file_creator/hdavc/hdavc_file_creator.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"

namespace hdavc_file_creator_test {

struct Script {
    UInt32 openResult = 0, changeResult = 0, readyResult = 0;
    UInt32 nextHandle = 0x100;
    std::vector<UInt32> openFlags;
    UInt32 readies = 0;
};
Script* g_script = nullptr;

class FileSequence : public hdAvcIfo_dummySequence {
public:
    UInt32 OpenRecFile(UInt32 flag, UInt32* handle) override {
        g_script->openFlags.push_back(flag);
        if (g_script->openResult == 0) *handle = g_script->nextHandle++;
        return g_script->openResult;
    }
    UInt32 ChangeRecFile(UInt32* handle) override {
        if (g_script->changeResult == 0) *handle = g_script->nextHandle++;
        return g_script->changeResult;
    }
    UInt32 MovieRecReady() override {
        ++g_script->readies;
        return g_script->readyResult;
    }
};

hdAvcIfo_dummySequence* make_sequence(UInt32) { return new FileSequence(); }

struct Answer {
    UInt32 event;
    std::vector<UInt32> words;
};

class HdAvcFileCreatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("hdavc-file-creator");
        g_script = &script;
        hdAvcIfo_If::mp_makeSequence = make_sequence;
        database = new hdAvcIfo_If(nullptr, 3);
        creator = new HdAvcFileCreator(&database, static_cast<ThreadInfo::Tid>(79));
        ASSERT_EQ(creator->SetCallback(2, &HdAvcFileCreatorTest::OnEvent, this), 0u);
    }
    void TearDown() override {
        delete creator;
        if (database != nullptr) database->Destroy();
        delete database;
        hdAvcIfo_If::mp_makeSequence = nullptr;
        g_script = nullptr;
    }
    static Int32 OnEvent(unsigned long, unsigned long event, void* param, unsigned long size, bool, void* context) {
        auto* self = static_cast<HdAvcFileCreatorTest*>(context);
        Answer a{static_cast<UInt32>(event), {}};
        const auto* words = static_cast<const UInt32*>(param);
        for (unsigned long i = 0; i < size / 4; ++i) a.words.push_back(words[i]);
        std::lock_guard<sys::Mutex> g(self->mutex);
        self->answers.push_back(a);
        self->arrived.broadcast();
        return 0;
    }
    // Sends the command and waits (on virtual time) for its one answer.
    Answer Send(UInt32 command) {
        EXPECT_EQ(creator->Control(command), 0u);
        std::lock_guard<sys::Mutex> g(mutex);
        const int64_t deadline = sys::monotonic_ns() + 5'000'000'000;
        while (answers.empty() && arrived.wait_until_monotonic(mutex, deadline)) {
        }
        if (answers.empty()) return Answer{0, {}};
        Answer a = answers.front();
        answers.erase(answers.begin());
        return a;
    }

    sys::AttachThread attached;
    Script script;
    hdAvcIfo_If* database = nullptr;
    HdAvcFileCreator* creator = nullptr;
    sys::Mutex mutex;
    sys::CondVar arrived;
    std::vector<Answer> answers;
};

TEST_F(HdAvcFileCreatorTest, OpenChangeAndReadyAnswerWithTheirHandlesOrTheFailureAlone) {
    const HdAvcFileCreator::OPEN_REC_FILE_PARAM request{0, 1, 0};
    creator->SetParam4OpenRecFile(&request);
    Answer open = Send(HdAvcFileCreator::CMD_OPEN_REC_FILE);
    EXPECT_EQ(open.event, 0x1001u);
    EXPECT_EQ(open.words, (std::vector<UInt32>{0, 1, 0x100}));
    EXPECT_EQ(script.openFlags, (std::vector<UInt32>{1}));
    EXPECT_EQ(Send(HdAvcFileCreator::CMD_CHANGE_REC_FILE).words, (std::vector<UInt32>{0, 0x101}));
    EXPECT_EQ(Send(HdAvcFileCreator::CMD_MOVIE_REC_READY).words, (std::vector<UInt32>{0}));
    EXPECT_EQ(script.readies, 1u);

    // Failures: the code alone, so the writer takes no handle from them; the next open's
    // answer has its own result word again.
    script.openResult = 0xa0810001;
    script.changeResult = 0xa0100006;
    script.readyResult = 0xa0800001;
    const HdAvcFileCreator::OPEN_REC_FILE_PARAM plain{0, 0, 0};
    creator->SetParam4OpenRecFile(&plain);
    EXPECT_EQ(Send(HdAvcFileCreator::CMD_OPEN_REC_FILE).words, (std::vector<UInt32>{0xa0810001}));
    EXPECT_EQ(Send(HdAvcFileCreator::CMD_CHANGE_REC_FILE).words, (std::vector<UInt32>{0xa0100006}));
    EXPECT_EQ(Send(HdAvcFileCreator::CMD_MOVIE_REC_READY).words, (std::vector<UInt32>{0xa0800001}));
    script.openResult = 0;
    creator->SetParam4OpenRecFile(&plain);
    EXPECT_EQ(Send(HdAvcFileCreator::CMD_OPEN_REC_FILE).words, (std::vector<UInt32>{0, 0, 0x102}));
    EXPECT_EQ(creator->GetState(), static_cast<UInt32>(BaseFileCreator::STATE_STOP));

    // The writer's medium unloaded: no database to call.
    database->Destroy();
    delete database;
    database = nullptr;
    EXPECT_EQ(Send(HdAvcFileCreator::CMD_OPEN_REC_FILE).words, (std::vector<UInt32>{0xa0000004}));
}

}  // namespace hdavc_file_creator_test
