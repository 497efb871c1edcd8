// RecThumbnail: the thumbnail recorder's media. Each request writes one encoded thumbnail
// lying in memory (words 3 and 4 of the request: its physical address and size; size 0
// registers the entry without one) into the AV index of an AVCHD entry through the
// thumbnail writer: ready, write, stop, and one result upward (callback 0: 0 written, else
// the first error).
#pragma once

#include "mpr/recorder/rec_media.h"

class BaseFilter;

class RecThumbnail : public RecMedia {
public:
    enum WriterCmd : UInt32 { CMD_READY = 4, CMD_WRITE = 5, CMD_STOP = 6 };
    static constexpr UInt32 kTgtWriter = 1;

    RecThumbnail(Recorder* owner, FeaMMgr* mmgr);
    ~RecThumbnail() override;

    static RecMedia* Make(Recorder* owner);
    // The request's result for a thumbnail writer code.
    static UInt32 ConvertResult(UInt32 code);
    UInt32 GetFilterType() const { return m_filterType; }

protected:
    // The writer's work area (area 12).
    UInt32 SetBufferTable(const MemAreaInfo table[kAreas]) override;
    void ProcCommand(UInt32 id, const void* data, UInt32 size) override;
    void ProcCallback(UInt32 id, UInt32 parameter, const void* data, UInt32 size) override;
    void Step() override;
    // A terminate waits until the request in hand has given its result.
    bool HoldsTerminate() const override { return true; }
    // The AVCHD thumbnail writer registered with target 1; null when none can be made.
    virtual BaseFilter* CreateWriter();
    // Hands the writer this request's entry and picture: 0 or the writer's code.
    virtual UInt32 SetWriteTarget();
    // The medium's type (2: AVCHD): 0 or the manager's error.
    virtual UInt32 GetMediaType(UInt32* type);

    BaseFilter* mp_writer = nullptr;

private:
    void Report(UInt32 code);
    void Fail(UInt32 code);
    void PrintWriteTarget() const;
    void ErrorStop();

    bool mb_reqRecord = false;
    bool mb_cbWriter = false;
    UInt32 m_filterType = 4;
    UInt32 m_errorCode = 0;
};
