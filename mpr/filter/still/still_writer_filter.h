// StillWriterFilter: the last filter of the still graph of movie recording. On the write
// command it takes one still-information record from its input plug (through the joint),
// checks that every area of the encoded still lies inside the still buffer, tells the
// stream cache that the used part of the buffer is overwritten and hands the still to the
// DCF interface, inside a drive access bracket. A record that fails a check is left
// unconsumed. Commands 4 ready, 5 write, 6 stop, 7 terminate (not answered).
#pragma once

#include <cstdint>

#include "mpr/filter/base_filter.h"
#include "mpr/filter/base_list.h"
#include "mpr/filter/typed_plugs.h"
#include "mpr/mprif/mpr_core_types.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

class dcf_If;
class DriveMonitor;
struct StillArea;

class StillWriterFilter : public BaseThreadFilter {
public:
    enum State : UInt32 { ST_STOP = 0, ST_READY = 1, ST_TERMINATED = 2 };
    enum Command : UInt32 { CMD_READY = 4, CMD_WRITE = 5, CMD_STOP = 6, CMD_TERMINATE = 7 };
    enum ImageType : Int32 { TYPE_THUMBNAIL_FILE = 0, TYPE_MAIN = 1, TYPE_VGA = 2, TYPE_NO_AREAS = 5 };
    enum Result : UInt32 {
        ER_UNDEFINED_COMMAND = 0x64800001, ER_CONTROL = 0x64800002, ER_NO_STILL_INFO = 0x64800003,
        ER_DCF_WRITE = 0x64800005, ER_CACHE_MARK = 0x64800006, ER_START_ACCESS = 0x64800007,
        ER_STOP_ACCESS = 0x64800008, ER_AREA = 0x64800009, ER_GPS = 0x6480000B, ER_INVALID_STATE = 0x64810001,
        ER_NO_IMAGE_AREA = 0x64810002, ER_NAME_TOO_LONG = 0x64810003, ER_NO_NAME = 0x64810004
    };
    static constexpr UInt32 kLogMain = 109;

    struct WriteTarget {
        dcf_If* p_dcf;
        UInt8 writeFlag;
        const char* fileName;  // null for none
        Int32 imageType;
        uintptr_t stillBuffAddr;  // virtual
        UInt32 stillBuffSize;
        UInt32 writeParam1;
        UInt32 writeParam2;
        intptr_t addrOffset;  // virtual minus physical
        UInt32 unused;
        DriveMonitor* p_driveMonitor;
        UInt8 byte;
        UInt32 word;
    };
    struct WrittenStillInfo {
        UInt32 category;
        UInt32 groupId;
        UInt32 contentId;
        char file_name[256];
        UInt32 capture_id;
        UInt8 b_fileFull;
    };

    explicit StillWriterFilter(ThreadInfo::Tid tid);
    ~StillWriterFilter() override;

    UInt32 Control(UInt32 command) override;
    UInt32 Main() override;
    void Terminate() override;

    UInt32 SetWriteTarget(const WriteTarget* target);
    // Where a thumbnail-only write (TYPE_NO_AREAS) without a DCF side leaves the picture: the
    // block's whole length as its first word, the picture behind it (null: nowhere). The
    // target's 32-bit words cannot carry the buffer's address on this host.
    void SetDirectBuffer(UInt8* buffer, UInt32 size) {
        mp_direct = buffer;
        m_directSize = size;
    }
    UInt32 SetGpsInfo(bool valid, const void* gps);
    UInt32 SetDateTime(const void* dateTime);
    UInt32 SetUniqueId(const void* uniqueId);
    UInt32 SetPixelSize(UInt32 width, UInt32 height);
    // The camera record's present fields go into the camera block handed to the DCF side.
    UInt32 SetCamInfo(bool valid, const MPR::CamInfo* cam);
    UInt32 GetWrittenStillInfo(WrittenStillInfo* info);

    EncodeStillInfoInputPlug* GetInputPlug() { return mp_inputPlug; }
    UInt32 GetState() const { return m_filterState; }
    static UInt32 MapCode(UInt32 code, UInt32 fallback);

    static UInt32 GetStillInfoList(BaseList* list, void* owner);
    static UInt32 DestructStillInfo(unsigned long n, void* owner);

private:
    // The commands' transitions: ready from stop, write and stop when ready, terminate.
    static const FilterMachine<StillWriterFilter>& Machine();
    UInt32 Write();
    bool Inside(UInt32 physical, UInt32 size) const;
    bool CheckArea(const StillArea& area, const char* message, UInt32 record);
    UInt32 InvalidState(const char* name, UInt32 record);
    void Error(UInt32 record, const char* text, UInt32 code);

    bool m_threadEnded;
    EncodeStillInfoInputPlug* mp_inputPlug;
    WriteTarget m_target;
    UInt8* mp_direct = nullptr;
    UInt32 m_directSize = 0;
    char m_fileName[256];
    WrittenStillInfo m_written;
    // The DCF side's camera block: each field all ones while absent.
    struct CamBlock {
        UInt32 FNumber[2];
        UInt32 exposureTime[2];
        UInt32 exposureProgram;
        UInt32 exposureBiasValue[2];
        UInt32 maxApertureValue[2];
        UInt32 focalLength[2];
        UInt32 flash;
        UInt32 customRendered;
        UInt32 whiteBalance;
        UInt32 sceneCaptureType;
        UInt32 lightSource;
        UInt32 ISOSpeedRatings;
        UInt8 rest[64];
    };
    static_assert(sizeof(CamBlock) == 132, "camera block");
    bool mb_camInfo;
    CamBlock m_camBlock;
    BaseList* mp_stillInfoList;
};

// The "STLW" console command and its switches "Disp" and "Err".
class StillWriterMcmd {
public:
    static StillWriterFilter* mp_stillWriter;
    static bool m_DispFlg;
    static bool m_ErrFlg;
    static MonFltTbl m_fltTbl[3];
    static const MonCmdTbl m_cmdSubTbl[4];

    static void Init();
    static int MonStillWriter(long argc, char** argv);
    static int DispInfo(long argc, char** argv);
    static int SetCmd(long argc, char** argv);
    static int SetCam(long argc, char** argv);
};
