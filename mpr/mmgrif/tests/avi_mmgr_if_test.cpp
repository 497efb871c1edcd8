// The AV-index manager's interface: its factory, requests through it to a manager on a
// simulated card, and how the manager's completions become the interface's events.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fs/fsys/fsys.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "mpr/avimmgr/avi_mmgr.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "mpr/mmgrcontrol/mmgr_ctrl.h"
#include "mpr/mmgrif/avi_mmgr_if.h"
#include "sim/cardslot/cardslot.h"

namespace avi_mmgr_if_test {

struct Delivered {
    UInt32 eventId = 0, length = 0;
    std::vector<UInt32> words;
    MprUtil_Event event;
    UInt32 Wait() { return event.Wait(60000); }
};

UInt32 aviif_test_client(unsigned long, unsigned long eventId, void* msg, unsigned long msgLen, void* user) {
    Delivered* d = static_cast<Delivered*>(user);
    d->eventId = static_cast<UInt32>(eventId);
    d->length = static_cast<UInt32>(msgLen);
    d->words.assign(msgLen / 4, 0);
    if (msgLen >= 4) std::memcpy(d->words.data(), msg, msgLen / 4 * 4);
    d->event.Set(1);
    return 0;
}

MMgrIf::DscAviCreateParam aviif_test_param(UInt32 deviceType) {
    return {1, deviceType, "/dev/vx", "/mnt/vx", 1000, 1};
}

class AviMMgrIfCard : public dfstest::CardTest {
protected:
    void SetUp() override { MMgrCtrlState::Init(); }
    void TearDown() override {
        EXPECT_EQ(MMgrIf::DeleteMMgr(mp_if), MPR::ER_OK);
        CardTest::TearDown();
    }
    MMgrIf* Made() {
        MMgrIf::DscAviCreateParam p = aviif_test_param(3);
        EXPECT_EQ(MMgrIf::NewDscAviMMgr(&p, &mp_if), MPR::ER_OK);
        if (mp_if != nullptr) mp_if->SetCallbackFunc(&aviif_test_client, 7, &m_got);
        return mp_if;
    }
    MMgrIf* mp_if = nullptr;
    Delivered m_got;
};

TEST(AviMMgrIfFactory, RefusesBadParametersAndAManagerWhoseSetUpFailed) {
    MMgrCtrlState::Init();
    MMgrIf* out = nullptr;
    MMgrIf::DscAviCreateParam p = aviif_test_param(3);
    EXPECT_EQ(MMgrIf::NewDscAviMMgr(&p, nullptr), MPR::ER_INVALID_PARAM);
    EXPECT_EQ(MMgrIf::NewDscAviMMgr(nullptr, &out), MPR::ER_INVALID_PARAM);
    p.pDevice = nullptr;
    EXPECT_EQ(MMgrIf::NewDscAviMMgr(&p, &out), MPR::ER_INVALID_PARAM);
    p = aviif_test_param(3);
    p.pPrefix = "/mnt/a-prefix-too-long";
    EXPECT_EQ(MMgrIf::NewDscAviMMgr(&p, &out), MPR::ER_INVALID_PARAM);
    // Device types the manager cannot serve stop its set-up: the factory answers 8 and
    // leaves no manager behind.
    for (UInt32 type : {0u, 1u, 4u, 5u}) {
        p = aviif_test_param(type);
        EXPECT_EQ(MMgrIf::NewDscAviMMgr(&p, &out), MPR::ER_INTERNAL) << type;
        EXPECT_EQ(MMgrCtrlState::GetMMgrTableCount(), 0u) << type;
    }
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(MMgrIf::DeleteMMgr(nullptr), MPR::ER_INVALID_PARAM);
}

TEST_F(AviMMgrIfCard, MountAndPullOutArriveAsTheInterfaceEvents) {
    StartCard("avimmgrif-mount", 32, 64);
    MMgrIf* mif = Made();
    ASSERT_NE(mif, nullptr);
    EXPECT_EQ(mif->GetMMgrType(), 2u);
    EXPECT_EQ(mif->GetUniqueId(), 1u);
    char drive[3] = {fsystest::mount("/dev/vx"), ':', '\0'};
    EXPECT_EQ(mif->Mount("A:\\X"), MPR::ER_INVALID_PARAM);  // longer than a drive path
    ASSERT_EQ(mif->Mount(drive), MPR::ER_OK);
    ASSERT_EQ(m_got.Wait(), 1u);
    EXPECT_EQ(m_got.eventId, 0x41000001u);
    ASSERT_EQ(m_got.length, 4u);
    EXPECT_EQ(m_got.words[0], MPR::ER_OK);
    // Mounted already: the manager's sequence error arrives converted.
    ASSERT_EQ(mif->Mount(drive), MPR::ER_OK);
    ASSERT_EQ(m_got.Wait(), 1u);
    EXPECT_EQ(m_got.words[0], 10u);
    // Load and Unload act on the AVCHD database: the card's AV index is in use but this
    // media core has no AVCHD support (out of sequence), nothing to unload.
    ASSERT_EQ(mif->Load(), MPR::ER_OK);
    ASSERT_EQ(m_got.Wait(), 1u);
    EXPECT_EQ(m_got.eventId, 0x41000003u);
    EXPECT_EQ(m_got.words[0], MPR::ER_SEQUENCE);
    ASSERT_EQ(mif->Unload(), MPR::ER_OK);
    ASSERT_EQ(m_got.Wait(), 1u);
    EXPECT_EQ(m_got.eventId, 0x41000004u);
    EXPECT_EQ(m_got.words[0], MPR::ER_OK);
    // An AVCHD content's attribute and detail without the database: answered out of
    // sequence, the attribute read/write.
    const MPR::EntryId entry = {1, 1, 1};
    ASSERT_EQ(mif->GetMovieAttributeInfo(entry), MPR::ER_OK);
    ASSERT_EQ(m_got.Wait(), 1u);
    EXPECT_EQ(m_got.eventId, 0x4100000fu);
    ASSERT_EQ(m_got.length, 8u);
    EXPECT_EQ(m_got.words[0], MPR::ER_SEQUENCE);
    EXPECT_EQ(m_got.words[1], 1u);
    ASSERT_EQ(mif->GetAvcHdContentDetailInfo(entry), MPR::ER_OK);
    ASSERT_EQ(m_got.Wait(), 1u);
    EXPECT_EQ(m_got.eventId, 0x41000012u);
    ASSERT_GE(m_got.length, 4u);
    EXPECT_EQ(m_got.words[0], MPR::ER_SEQUENCE);
    // The codec types go to the manager, in its own numbering (3 AVC MP4, 4 MPEG-4 MP4).
    auto* manager = dynamic_cast<AviMMgr*>(mif->GetMMgr());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(mif->SetRecCodecType(3), MPR::ER_OK);
    EXPECT_EQ(manager->GetRecAppType(), static_cast<UInt32>(AviMMgr::APP_AVC_MP4));
    EXPECT_EQ(mif->SetPbCodecType(4), MPR::ER_OK);
    EXPECT_EQ(manager->GetPbAppType(), static_cast<UInt32>(AviMMgr::APP_MPEG4_MP4));

    sim::cardslot_remove(sim::CardKind::Vx);
    ASSERT_EQ(mif->NotifyPullOutMedia(), MPR::ER_OK);
    ASSERT_EQ(m_got.Wait(), 1u);
    EXPECT_EQ(m_got.eventId, 0x41000005u);
    EXPECT_EQ(m_got.length, 0u);
    Fsys_Unmount(drive[0], 3);
}

// The interface's cancel of a load reaches its manager (the manager kind supports it).
TEST_F(AviMMgrIfCard, ACancelOfALoadIsTheManagers) {
    StartCard("avimmgrif-cancelload", 32, 64);
    MMgrIf* mif = Made();
    ASSERT_NE(mif, nullptr);
    EXPECT_EQ(mif->CancelLoad(), MPR::ER_OK);
    char drive[3] = {fsystest::mount("/dev/vx"), ':', '\0'};
    ASSERT_EQ(mif->Mount(drive), MPR::ER_OK);
    ASSERT_EQ(m_got.Wait(), 1u);
    auto* manager = dynamic_cast<AviMMgr*>(mif->GetMMgr());
    ASSERT_NE(manager, nullptr);
    manager->ExecLock().lock();
    ASSERT_EQ(mif->Load(), MPR::ER_OK);
    EXPECT_EQ(mif->CancelLoad(), MPR::ER_OK);
    manager->ExecLock().unlock();
    ASSERT_EQ(m_got.Wait(), 1u);
    EXPECT_EQ(m_got.eventId, 0x41000003u);
    EXPECT_EQ(m_got.words[0], MPR::ER_CANCELED);
}

// The interface's device change is its manager's; the interface then names the new device
// and prefix.
TEST_F(AviMMgrIfCard, ADeviceChangeIsTheManagers) {
    StartCard("avimmgrif-chdev", 32, 64);
    MMgrIf* mif = Made();
    ASSERT_NE(mif, nullptr);
    EXPECT_EQ(mif->ChangeDevice(2, "/dev/hd", "/mnt/hd"), MPR::ER_INVALID_PARAM);
    EXPECT_STREQ(mif->GetParam().pPrefix, "/mnt/vx");
    EXPECT_EQ(mif->ChangeDevice(6, "/dev/fl", "/mnt/fl"), MPR::ER_OK);
    EXPECT_STREQ(mif->GetParam().pDevice, "/dev/fl");
    EXPECT_STREQ(mif->GetParam().pPrefix, "/mnt/fl");
    char* name = nullptr;
    ASSERT_EQ(mif->GetMMgr()->GetDevicePath(&name), MMgrGlobal::ER_OK);
    EXPECT_STREQ(name, "/dev/fl");
}

TEST_F(AviMMgrIfCard, ManagerRecordsBecomeTheInterfaceRecords) {
    StartCard("avimmgrif-events", 32, 64);
    MMgrIf* mif = Made();
    ASSERT_NE(mif, nullptr);
    UInt32 record[48];
    for (UInt32 i = 0; i < 48; ++i) record[i] = 100 + i;
    record[0] = 0;  // the manager's result
    struct Case {
        UInt32 mmgrEvent, ifEvent, length;
        std::vector<UInt32> words;  // after the result
    };
    std::vector<UInt32> remain, inh;
    for (UInt32 i = 1; i <= 20; ++i) remain.push_back(100 + i);
    for (UInt32 i = 1; i <= 22; ++i) inh.push_back(100 + i);
    inh.push_back(138);
    inh.push_back(139);
    const Case cases[] = {
        {0x24000002, 0x41000002, 4, {}},
        {0x24000008, 0x41000009, 8, {103}},
        {0x24000009, 0x4100000a, 84, remain},
        {0x2400000a, 0x4100000b, 12, {101, 102}},
        {0x2400000b, 0x4100000c, 100, inh},
        {0x2400000f, 0x41000010, 8, {101}},
        {0x24000012, 0x4100000f, 8, {101}},
        {0x2400000d, 0x4100000d, 192, {}},
        {0x24008002, 0x41008002, 4, {}},
    };
    for (const Case& c : cases) {
        m_got.eventId = 0;
        AviMMgrIf::CallbackPointFromAviMMgr(0, c.mmgrEvent, record, sizeof record, mif);
        EXPECT_EQ(m_got.eventId, c.ifEvent) << std::hex << c.mmgrEvent;
        ASSERT_EQ(m_got.length, c.length) << std::hex << c.mmgrEvent;
        EXPECT_EQ(m_got.words[0], 0u);
        if (!c.words.empty()) {
            std::vector<UInt32> rest(m_got.words.begin() + 1, m_got.words.end());
            EXPECT_EQ(rest, c.words) << std::hex << c.mmgrEvent;
        }
    }
    // A manager's error arrives in the media core's code.
    record[0] = MMgrGlobal::ER_INVALID_PARAM;
    AviMMgrIf::CallbackPointFromAviMMgr(0, 0x24000001, record, 4, mif);
    EXPECT_EQ(m_got.words[0], MPR::ER_INVALID_PARAM);
    // Ids outside the table deliver nothing.
    for (UInt32 id : {0x2400000cu, 0x2400f001u, 0x29000001u}) {
        m_got.eventId = 0;
        AviMMgrIf::CallbackPointFromAviMMgr(0, id, record, sizeof record, mif);
        EXPECT_EQ(m_got.eventId, 0u) << std::hex << id;
    }
    // After the client's callback is cleared, events reach the dummy and nobody else.
    mif->ClearCallbackFunc();
    AviMMgrIf::CallbackPointFromAviMMgr(0, 0x24000002, record, 4, mif);
    EXPECT_EQ(m_got.eventId, 0u);
    MMgrIf::Triple kept{};
    EXPECT_EQ(mif->GetCallbackFuncParam(nullptr), MPR::ER_INVALID_PARAM);
    mif->SetCallbackFuncParam(nullptr, 3, nullptr);
    ASSERT_EQ(mif->GetCallbackFuncParam(&kept), MPR::ER_OK);
    EXPECT_EQ(kept.tgtId, 3u);
}

}  // namespace avi_mmgr_if_test
