// HdAvcIpicWriterFilter: the writing end of a disc-menu recording. The menu-page
// multiplexer hands it each page's source packets (into its ring), one EP and one RUV
// record; on CMD_RUN it writes each pending page's interactive-graphics stream from the
// database into the packets reserved after the page's picture, registers the pages with
// the database and writes them to the menu recording file the database opened.
//
// Threads: commands run on the filter's thread; the plug callbacks on the multiplexer's
// thread touch only the write side of the rings; the record operations on the creator's.
#pragma once

#include <vector>

#include "mpr/filter/base_filter.h"
#include "mpr/filter/base_list.h"
#include "mpr/filter/mux/base/ruv_table.h"
#include "mpr/filter/mux/hdavc/hdavc_multiplex_filter.h"
#include "mpr/filter/typed_plugs.h"

class dfs_If;
class hdAvcIfo_If;

class HdAvcIpicWriterFilter : public BaseThreadFilter {
public:
    enum Mode : UInt32 { MODE_STOP = 0, MODE_READY = 1, MODE_RUN = 2, MODE_WAIT = 3, MODE_TERMINATE = 4 };
    enum Command : UInt32 { CMD_READY = 4, CMD_CANCEL = 5, CMD_RUN = 6, CMD_STOP = 7, LOCAL_CMD_TERMINATE = 8 };
    enum Result : UInt32 {
        ER_SHORT_WRITE = 0x6c000101, ER_UNKNOWN_COMMAND = 0x6c000102, ER_MODE = 0x6c000103, ER_POST = 0x6c000104,
        ER_ILLEGAL_MODE = 0x6c000105, ER_RING = 0x6c000106, ER_OPEN = 0x6c000201, ER_CLOSE = 0x6c000202,
        ER_ADD_PAGES = 0x6c000203, ER_ATTRIBUTE = 0x6c000204, ER_INFORMATION = 0x6c000205,
        ER_PICTURE_TIME = 0x6c000206, ER_GRAPHICS = 0x6c000207, ER_FLUSH = 0x6c000301, ER_WRITE = 0x6c000302
    };
    static constexpr UInt32 kLogMain = 113;
    static constexpr UInt32 kRingUnit = 0x30000;  // 1,024 source packets
    static constexpr UInt32 kLeastGraphicsBuffer = 28;

    struct InitParam {
        void* streamArea;
        UInt32 streamAreaSize;
        UInt32 unused1;
        UInt32 epNum;
        UInt32 ruvNum;
        dfs_If* p_dfs;
        UInt32 unused2;
        hdAvcIfo_If** pp_database;
    };
    struct MenuRecAttribute {
        UInt32 unused;
        UInt32 pictureType, aspect;
        UInt32 menuMake;
        UInt32 menuType;
    };
    // What the creator gets of the menu recording information.
    struct MenuRecInfo {
        UInt16 resolutionH, resolutionV, displayH;
        UInt32 aspect, frameRate;
        UInt8 b_line21Switch, b_existEndOfSequence, b_existEndOfStream, b_isHighProfile;
        UInt16 pmtPid, videoPid, igPid;
        UInt32 maxEpPacketCnt, maxGraphicsPacketCnt, maxEsSize;
    };
    // A page's picture time in the layout of the page multiplexer's parameter.
    struct PictureTime {
        UInt32 videoPts31_0, videoPts32, videoDts31_0, videoDts32, scrBase31_0, scrBase32, scrExtension, arrival;
    };

    HdAvcIpicWriterFilter(ThreadInfo::Tid tid, const InitParam* param);
    ~HdAvcIpicWriterFilter() override;
    void Terminate() override;

    UInt32 Control(UInt32 command) override;
    UInt32 Main() override;

    UInt32 SetMenuRecAttribute(const MenuRecAttribute* attribute);
    UInt32 GetMenuRecInformation(MenuRecInfo* out);
    UInt32 GetMenuRecPictureTime(UInt32 page, PictureTime* out);
    void SetCanceledFlag(bool canceled);

    HdAvcTsInputPlug* GetHdAvcTsInputPlug() { return &m_tsPlug; }
    EpInfoInputPlug* GetEpInfoInputPlug() { return &m_epPlug; }
    RuvInfoInputPlug* GetRuvInfoInputPlug() { return &m_ruvPlug; }
    UInt32 ConnectHdAvcTsInputPlug(HdAvcTsOutputPlug* peer) { return m_tsPlug.Connect(peer); }
    UInt32 ConnectEpInfoInputPlug(EpInfoOutputPlug* peer) { return m_epPlug.Connect(peer); }
    UInt32 ConnectRuvInfoInputPlug(RuvInfoOutputPlug* peer) { return m_ruvPlug.Connect(peer); }
    UInt32 DisconnectHdAvcTsInputPlug() { return m_tsPlug.Disconnect(); }
    UInt32 DisconnectEpInfoInputPlug() { return m_epPlug.Disconnect(); }
    UInt32 DisconnectRuvInfoInputPlug() { return m_ruvPlug.Disconnect(); }

    UInt32 GetMode() const { return m_filterState; }
    // The database codes and the file system's codes as the writer's, else the default.
    static UInt32 ConvIfoErr(UInt32 code, UInt32 fallback);
    static UInt32 ConvDfsErr(UInt32 code, UInt32 fallback);

private:
    static UInt32 GetHdAvcTsWritePointer(BaseList* list, void* owner);
    static UInt32 SetHdAvcTsWriteSize(unsigned long n, void* owner);
    static UInt32 GetEpInfoWritePointer(BaseList* list, void* owner);
    static UInt32 SetEpInfoWriteSize(unsigned long n, void* owner);
    static UInt32 GetRuvInfoWritePointer(BaseList* list, void* owner);
    static UInt32 SetRuvInfoWriteSize(unsigned long n, void* owner);

    // The commands: ready, cancel, run and stop answer their result; terminate ends the thread.
    static const FilterMachine<HdAvcIpicWriterFilter>& Machine();
    UInt32 SetMode(UInt32 mode);
    // A command's result to the owner, shown on the console when its messages are on.
    void Answer(UInt32 command, UInt32 result);
    UInt32 Ready();
    UInt32 Cancel();
    UInt32 Run();
    UInt32 Stop();
    UInt32 CloseMenuFile();
    UInt32 WritePages();
    UInt32 WriteStream(UInt32 bytes);
    // The page's graphics into its packets from `packet` (ring offset) on.
    UInt32 MultiplexGraphicsStreamPacket(UInt32 page, UInt32 packet, UInt32 pagePackets);
    UInt32 Fail(UInt32 code, const char* text, UInt32 sub) const;
    void Trace(UInt32 event, UInt32 a = 0, UInt32 b = 0) const;
    hdAvcIfo_If* Database() const { return m_init.pp_database != nullptr ? *m_init.pp_database : nullptr; }

    InitParam m_init;
    RingBuffer m_ring;
    std::vector<pub_MuxDmx::RecEpInfo> m_epRing, m_epLinear;
    std::vector<RuvTable::RuvInfo> m_ruvRing;
    volatile UInt32 m_epWrite, m_epRead, m_ruvWrite, m_ruvRead;
    UInt32 m_handle;
    bool mb_canceled;
    UInt32 m_firstPage;
    UInt32 m_leastGraphicsBufSize;
    UInt16 m_igPid;
    UInt32 m_aspect;
    HdAvcTsInputPlug m_tsPlug;
    EpInfoInputPlug m_epPlug;
    RuvInfoInputPlug m_ruvPlug;
    bool mb_terminated;
};
