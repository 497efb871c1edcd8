#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

#include "gui/qv_engine.h"

namespace {

// What a listener saw: each event's parameter 0 and the arguments it came with.
struct Seen {
    std::vector<int32_t> ids;
    std::vector<int32_t> counts;
    QvEngineContext* context = nullptr;
    void* user2 = nullptr;
    int32_t nested_update = 0;
    bool end_context = false;
};

int32_t record(void* user, QvEngineContext* context, int32_t count, const QvEvent* event, void* user2) {
    auto* seen = static_cast<Seen*>(user);
    int32_t id = -1;
    EXPECT_EQ(QvEvent_getParam(event, 0, &id), QV_OK);
    seen->ids.push_back(id);
    seen->counts.push_back(count);
    seen->context = context;
    seen->user2 = user2;
    seen->nested_update = QvEngine_update();
    if (seen->end_context) QvEngineContext_Term(context);
    return 0;
}

class QvEvents : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QvEngineContext_Init(&context_, 0, 1), QV_OK);
        ASSERT_EQ(QvEngineContext_SetRun(&context_, 1), QV_OK);
        ASSERT_EQ(QvEngineContext_SetListener(&context_, record, &seen_, &user2_), QV_OK);
        QvEngine_update();
        QvEngine_render();
    }
    void TearDown() override { QvEngineContext_Term(&context_); }

    QvEngineContext context_;
    Seen seen_;
    int user2_ = 0;
};

TEST_F(QvEvents, PostsFromTwoThreadsAllArriveInEachThreadsOrder) {
    constexpr int32_t kPerThread = 2000;
    auto poster = [this](uint32_t base) {
        for (int32_t i = 0; i < kPerThread; ++i) ASSERT_EQ(QvEngineContext_PostEvent(&context_, base + i), QV_OK);
    };
    std::thread a(poster, 10000);
    std::thread b(poster, 20000);
    a.join();
    b.join();
    EXPECT_EQ(QvEngineContext_GetActivity(&context_), 1);
    EXPECT_TRUE(seen_.ids.empty());  // nothing is delivered before the update
    EXPECT_EQ(QvEngine_update(), QV_UPDATE_RENDER);
    ASSERT_EQ(seen_.ids.size(), 2u * kPerThread);
    int32_t next_a = 10000;
    int32_t next_b = 20000;
    for (int32_t id : seen_.ids) {
        if (id < 20000) EXPECT_EQ(id, next_a++);
        else EXPECT_EQ(id, next_b++);
    }
    EXPECT_EQ(next_a, 10000 + kPerThread);
    EXPECT_EQ(next_b, 20000 + kPerThread);
    EXPECT_EQ(QvEngineContext_GetActivity(&context_), 0);
}

TEST_F(QvEvents, DeliveryCarriesTheContextAndTheIdIn16Bits) {
    ASSERT_EQ(QvEngineContext_PostEvent(&context_, 0x12345), QV_OK);
    QvEngine_update();
    ASSERT_EQ(seen_.ids.size(), 1u);
    EXPECT_EQ(seen_.ids[0], 0x2345);
    EXPECT_EQ(seen_.counts[0], 1);
    EXPECT_EQ(seen_.context, &context_);
    EXPECT_EQ(seen_.user2, &user2_);
    EXPECT_EQ(seen_.nested_update, QV_ERR_FAILED);  // no update from inside a listener
}

TEST_F(QvEvents, SendDeliversAtOnceWithoutQueueing) {
    EXPECT_EQ(QvEngineContext_SendEvent(&context_, 4230), QV_OK);
    ASSERT_EQ(seen_.ids.size(), 1u);
    EXPECT_EQ(seen_.ids[0], 4230);
    EXPECT_EQ(QvEngineContext_GetActivity(&context_), 0);
    EXPECT_EQ(QvEngine_update(), QV_UPDATE_IDLE);
}

TEST_F(QvEvents, UpdateAsksForRenderUntilRendered) {
    EXPECT_EQ(QvEngine_update(), QV_UPDATE_IDLE);
    ASSERT_EQ(QvEngineContext_PostEvent(&context_, 4042), QV_OK);
    EXPECT_EQ(QvEngine_update(), QV_UPDATE_RENDER);
    EXPECT_EQ(QvEngine_update(), QV_UPDATE_RENDER);  // not rendered yet
    EXPECT_EQ(QvEngine_render(), QV_OK);
    EXPECT_EQ(QvEngine_afterRender(), QV_OK);
    EXPECT_EQ(QvEngine_update(), QV_UPDATE_IDLE);
}

TEST_F(QvEvents, AListenerThatEndsItsContextStopsTheDelivery) {
    seen_.end_context = true;
    for (uint32_t id : {1u, 2u, 3u}) ASSERT_EQ(QvEngineContext_PostEvent(&context_, id), QV_OK);
    QvEngine_update();
    EXPECT_EQ(seen_.ids, std::vector<int32_t>{1});
    EXPECT_EQ(context_.state, nullptr);
    EXPECT_EQ(QvEngine_update(), QV_UPDATE_RENDER);
}

TEST(QvEventParam, ReadsByTypeAndRefusesBadIndexOrType) {
    QvEvent event{};
    event.count = 4;
    event.param[0] = {QV_PARAM_U16, 0xFFFE};
    event.param[1] = {QV_PARAM_S16, 0xFFFE};
    event.param[2] = {QV_PARAM_U32, 0x80000001u};
    event.param[3] = {9, 1};
    struct Case {
        int32_t index;
        int32_t result;
        int32_t value;
    };
    const Case cases[] = {
        {0, QV_OK, 0xFFFE},
        {1, QV_OK, -2},
        {2, QV_OK, static_cast<int32_t>(0x80000001u)},
        {3, QV_ERR_PARAM_TYPE, 77},
        {4, QV_ERR_ARGUMENT, 77},
        {-1, QV_ERR_ARGUMENT, 77},
    };
    for (const Case& c : cases) {
        int32_t out = 77;
        EXPECT_EQ(QvEvent_getParam(&event, c.index, &out), c.result) << c.index;
        EXPECT_EQ(out, c.value) << c.index;
    }
    int32_t out = 0;
    EXPECT_EQ(QvEvent_getParam(nullptr, 0, &out), QV_ERR_ARGUMENT);
    EXPECT_EQ(QvEvent_getParam(&event, 0, nullptr), QV_ERR_ARGUMENT);
    event.count = 100;  // a count beyond the record is clamped to what it holds
    EXPECT_EQ(QvEvent_getParam(&event, QV_EVENT_PARAM_MAX, &out), QV_ERR_ARGUMENT);
}

TEST(QvFixed, DivxTable) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        int32_t x, y, expected;
    };
    const Case cases[] = {
        {0x10000, 0x20000, 0x8000},   {0x10000, 0x30000, 0x5555},   {-0x10000, 0x20000, -0x8000},
        {0x10000, -0x20000, -0x8000}, {-0x10000, -0x40000, 0x4000}, {50, 100, 0x8000},
        {100, 100, 0x10000},          {-1, 0x30000, 0},             {kMax, 1, kMax},
        {kMin, 1, kMin},              {kMin, -1, kMax},             {7, 0, kMax},
        {-7, 0, kMin},                {0, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(divx(c.x, c.y), c.expected) << c.x << " / " << c.y;
}

TEST(QvObjects, NoSceneMeansNoObjectsAndNullObjectsAreRefused) {
    QvEngineContext context;
    ASSERT_EQ(QvEngineContext_Init(&context, 0, 1), QV_OK);
    EXPECT_EQ(SCN_FindObject(&context, "_qvroot.dlg"), nullptr);
    EXPECT_EQ(SCN_FindObject(nullptr, nullptr), nullptr);
    EXPECT_EQ(QvEngineObjectEntity_asMovie(nullptr), nullptr);
    EXPECT_EQ(QvEngineObjectEntity_gotoFrame(nullptr, 101), QV_ERR_ARGUMENT);
    EXPECT_EQ(QvEngineObjectEntity_gotoLabel(nullptr, "on"), QV_ERR_ARGUMENT);
    EXPECT_EQ(QvEngineObjectEntity_prepareTree(nullptr), QV_ERR_ARGUMENT);
    EXPECT_EQ(QvEngineObjectEntity_prepareAncestors(nullptr), QV_ERR_ARGUMENT);
    EXPECT_EQ(QvEngineObjectEntity_setScale(nullptr, 0x10000, 0x10000), QV_ERR_ARGUMENT);
    QvEngineContext_Term(&context);
}

}  // namespace
