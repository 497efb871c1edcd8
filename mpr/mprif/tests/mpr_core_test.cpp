// The media core library's state: its start, the work area, the self-check codes and the
// prefetch and physical-memory reads.
#include "mprif_fixture.h"

#include "ifo/hdavc/hdavc_ifo_if.h"
#include "mpr/mprif/mpr_if_object.h"
#include "mpr/mprif/mpr_log_rec.h"
#include "mpr/mprif/mprif_mcmd.h"
#include "mpr/utils/mpr_upcalls.h"
#include "platform/hw/hw.h"

using mpriftest::Event;
using mpriftest::EventLog;
using mpriftest::MprIfTest;

class MprCoreStart : public MprIfTest {
    const char* MachineName() const override { return "mpr-core"; }
};

TEST_F(MprCoreStart, WorkAreaIsPageAlignedAndRefusedOnceStarted) {
    EXPECT_EQ(MprCore::SetWorkArea(0, 0x1000), 5u);
    EXPECT_EQ(MprCore::SetWorkArea(0x1000, 0), 5u);
    EXPECT_EQ(MprCore::SetWorkArea(0x1001, 0x1000), 5u) << "nothing would be left after the rounding";
    ASSERT_EQ(MprCore::SetWorkArea(0x1001, 0x10000), 0u);
    EXPECT_EQ(MprCore::m_workArea.valid, 1u);
    EXPECT_EQ(MprCore::m_workArea.start, 0x2000u);
    EXPECT_EQ(MprCore::m_workArea.size, 0xF000u);
    ASSERT_EQ(MprCore::SetWorkArea(0x3000, 0x8000), 0u);
    EXPECT_EQ(MprCore::m_workArea.start, 0x3000u);
    EXPECT_EQ(MprCore::m_workArea.size, 0x8000u) << "an aligned start keeps its size";

    ASSERT_EQ(MprCore::SetWorkArea(sim::kMediaWorkAreaPhys, sim::kMediaWorkAreaSize), 0u);
    MprCoreCreateParam param = {"DSC-CAMERA", "VENDOR", 1, '/'};
    ASSERT_EQ(MprCore::Init(&param, 0), 0u);
    EXPECT_TRUE(MprCore::mb_isInit);
    EXPECT_EQ(MprCore::SetWorkArea(0x2000, 0x1000), 10u);
    EXPECT_EQ(MprCore::SetSupportContents(1), 10u);
    EXPECT_EQ(MprCore::SetGpsModuleExist(true), 10u);
}

TEST_F(MprCoreStart, CreationRecordIsCheckedBeforeAnythingChanges) {
    ASSERT_EQ(MprCore::SetWorkArea(sim::kMediaWorkAreaPhys, sim::kMediaWorkAreaSize), 0u);
    MprCoreCreateParam thirteen = {"ABCDEFGHIJKLM", "VENDOR", 0, '/'};
    MprCoreCreateParam longVendor = {"DSC", "ABCDEFGHIJKLMNOPQRSTUVWXY", 0, '/'};
    MprCoreCreateParam badTv = {"DSC", "VENDOR", 2, '/'};
    MprCoreCreateParam noName = {nullptr, "VENDOR", 0, '/'};
    for (const MprCoreCreateParam* bad : {&thirteen, &longVendor, &badTv, &noName}) {
        EXPECT_EQ(MprCore::Init(bad, 0), 5u);
    }
    EXPECT_EQ(MprCore::Init(nullptr, 0), 5u);
    EXPECT_FALSE(MprCore::mb_isInit);
    EXPECT_STREQ(MprCore::m_initData.productName, "");
    EXPECT_STREQ(MprUtil_ProductName(), "") << "the layers below read no name before the start";

    UInt32 inits = hdAvcIfo_If::GetInitCount();
    UInt32 mark = LogMark();
    MprCoreCreateParam twelve = {"ABCDEFGHIJKL", "ABCDEFGHIJKLMNOPQRSTUVWX", 1, '/'};
    ASSERT_EQ(MprCore::Init(&twelve, 0), 0u);
    EXPECT_STREQ(MprCore::m_initData.productName, "ABCDEFGHIJKL");
    EXPECT_STREQ(MprUtil_ProductName(), "ABCDEFGHIJKL") << "the name the layers below read, handed down";
    EXPECT_EQ(MprCore::m_initData.tvSystem, 1u);
    EXPECT_EQ(MprCore::m_initData.word, static_cast<UInt32>('/'));
    EXPECT_EQ(hdAvcIfo_If::GetInitCount(), inits + 1);
    auto records = LogSince(mark);
    auto tv = FindRecord(records, 243, 0);
    ASSERT_TRUE(tv.has_value()) << "the TV system's start-up record";
    EXPECT_EQ(tv->d1, 1u);
    auto area = FindRecord(records, 243, 48);
    ASSERT_TRUE(area.has_value());
    EXPECT_EQ(area->d1, sim::kMediaWorkAreaPhys >> 16);
    EXPECT_EQ(area->d3, sim::kMediaWorkAreaSize >> 10);
    EXPECT_TRUE(HasRecord(records, 243, 64)) << "no supported media";
    EXPECT_TRUE(HasRecord(records, 243, 255)) << "start-up complete";
}

TEST_F(MprCoreStart, SelfCheckCodesAreStickyAndReportedOnce) {
    auto events = [] { return EventLog::Get().Take(); };
    EXPECT_EQ(MprCore::IssueSelfCheckCode(0), 0u);
    EXPECT_EQ(MprCore::IssueSelfCheckCode(5), 5u);
    EXPECT_EQ(MprCore::IssueSelfCheckCode(3), 3u) << "other kinds are returned unchanged";
    EXPECT_FALSE(MprCore::IsSelfCheckIssued(3));
    EXPECT_TRUE(events().empty()) << "no callback yet";

    UInt32 mark = LogMark();
    ASSERT_EQ(MprCore::RegisterCallback(EventLog::Callback, 3, &m_owner), 0u);
    auto late = events();
    ASSERT_EQ(late.size(), 2u) << "the codes issued before the registration";
    EXPECT_EQ(late[0].id, 0x40008001u);
    EXPECT_EQ(mpriftest::Word(late[0], 0), 0u);
    EXPECT_EQ(mpriftest::Word(late[1], 0), 5u);
    EXPECT_EQ(late[0].tgtId, 3u);
    EXPECT_EQ(late[0].p_this, &m_owner);
    auto records = LogSince(mark);
    EXPECT_TRUE(HasRecord(records, 243, 0x200));
    EXPECT_TRUE(HasRecord(records, 243, 0x205));

    MprCore::IssueSelfCheckCode(4);
    MprCore::IssueSelfCheckCode(4);
    auto issued = events();
    ASSERT_EQ(issued.size(), 1u);
    EXPECT_EQ(issued[0].id, 0x40008001u);
    EXPECT_EQ(mpriftest::Word(issued[0], 0), 4u);
    MprCore::ClearSelfCheckCode(4);
    MprCore::ClearSelfCheckCode(4);
    auto cleared = events();
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_EQ(cleared[0].id, 0x40008002u);

    // The libraries below the core (the flash engine, the codec door, the recorders) reach the
    // same codes through the sink the core's start installs.
    EXPECT_EQ(MprUtil_IssueSelfCheckCode(4), 4u);
    EXPECT_TRUE(MprCore::IsSelfCheckIssued(4));
    auto through_sink = events();
    ASSERT_EQ(through_sink.size(), 1u);
    EXPECT_EQ(mpriftest::Word(through_sink[0], 0), 4u);
    MprCore::ClearSelfCheckCode(4);
    events();
    EXPECT_EQ(MprCore::RegisterCallback(nullptr, 0, nullptr), 5u);
}

TEST_F(MprCoreStart, PhysicalWordAndAbsentLibraryFile) {
    const UInt32 phys = sim::kMediaStreamAreaPhys + 0x1234;
    UInt32 value = 0xCAFEF00D;
    std::memcpy(hw::ram_ptr(phys, 4), &value, 4);
    EXPECT_EQ(MprCore::ReadPhysWord(phys), 0xCAFEF00Du);
    EXPECT_EQ(MprCore::ReadPhysWord(phys + 2), 0xCAFEF00Du) << "the word that holds the address";
    EXPECT_EQ(MprCore::PrefetchLibrary(), 8u) << "/usr/dsc/rez/libmpr.so is not on this machine";
}

TEST_F(MprCoreStart, RecordBandsAndParameterBlocks) {
    EXPECT_EQ(mprlog::ApiBand(0x40000018), 243u);
    EXPECT_EQ(mprlog::ApiBand(0x40000019), 244u);
    EXPECT_EQ(mprlog::ApiBand(0x41000013), 244u);
    EXPECT_EQ(mprlog::ApiBand(0x41000014), 245u);
    EXPECT_EQ(mprlog::CmdBand(0x1000001D), 243u);
    EXPECT_EQ(mprlog::CmdBand(0x1000001E), 244u);
    EXPECT_EQ(mprlog::CmdBand(0x2000000C), 245u);
    EXPECT_EQ(mprlog::FeaBand(0x40008014), 243u);
    EXPECT_EQ(mprlog::FeaBand(0x41008004), 245u);

    UInt32 mark = LogMark();
    mprlog::ApiParamBlock(0x4000000E, nullptr);
    auto records = LogSince(mark);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].sub, 0x110Eu);

    MPR::PlayCtrl ctrl = {0x12, 0x00051234, 1, 0, 1, 0, {4, 5, 6}};
    mark = LogMark();
    MprIf::TracePlayControl(0x4000000E, &ctrl);
    records = LogSince(mark);
    ASSERT_EQ(records.size(), 7u);
    EXPECT_EQ(records[0].sub, 0x110Eu);
    EXPECT_EQ(records[0].d1, 0u);
    EXPECT_EQ(records[0].d2, 0x12u);
    EXPECT_EQ(records[1].d1, 0x1234u) << "the 16-bit word 1";
    EXPECT_EQ(records[2].sub, 0x130Eu);
    EXPECT_EQ(records[2].d1, 1u);
    EXPECT_EQ(records[4].d1, 1u);
    EXPECT_EQ(records[6].sub, 0x170Eu);
    EXPECT_EQ(records[6].d1, 4u);
    EXPECT_EQ(records[6].d3, 6u);

    mark = LogMark();
    mprlog::StartWorkArea(5, 0x12340000, 0x8000);
    mprlog::StartSupportMedia(6);
    records = LogSince(mark);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].sub, 0u) << "only types 32 and 48 keep their sub id";
    EXPECT_EQ(records[0].d3, 0x20u);
    EXPECT_EQ(records[1].sub, 66u) << "the first set bit of the mask";
}

TEST_F(MprCoreStart, ResultCodesPrintByName) {
    Console();
    MprIfMcmd::PutAviErrCd(0);
    MprIfMcmd::PutMovErrCd(0);
    MprIfMcmd::m_err.PutErrCd(0);
    EXPECT_EQ(Console(), "") << "success prints nothing";
    MprIfMcmd::PutAviErrCd(20);
    MprIfMcmd::PutMovErrCd(10);
    MprIfMcmd::m_err.PutErrCd(4115);
    EXPECT_EQ(Console(), "[MPR]### Error ### \r\n[MPR]### Error ### MPR_MOV_ER_SEQUENCE\r\n"
                         "[MprIf]### Error ### MPR::ER_DISC_ACCESS\r\n");
    MprMonCtrl::PutFeaStat(0, &MprIfMcmd::m_err);
    EXPECT_EQ(Console(), "STAT_UNKNOWN");
}
