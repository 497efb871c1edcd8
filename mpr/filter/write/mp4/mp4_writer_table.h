// The records of an MP4 recording: the encoder's information entries as the multiplexer
// reads them, the writer's record tables that the multiplexer fills in place (video and
// audio write information, write units), the out-of-band parameter list, and the typed
// plug pairs between the multiplexer and the writer.
#pragma once

#include "mpr/filter/base_list.h"
#include "mpr/filter/read/mp4/mp4_read_records.h"
#include "mpr/filter/typed_plugs.h"
#include "mpr/utils/mpr_types.h"

// Video information types of the encoder.
enum EncodeInfoType : UInt8 {
    INFO_TYPE_PICTURE_0 = 0, INFO_TYPE_PICTURE_1 = 1, INFO_TYPE_PICTURE_2 = 2, INFO_TYPE_PICTURE_3 = 3,
    INFO_TYPE_AVC_SPS_PPS = 4, INFO_TYPE_AUDIO_FRAME = 5, INFO_TYPE_DSI = 6, INFO_TERMINATION = 7
};

struct EncodeVideoInfo {
    UInt8 infoType;
    UInt8 flags;  // bit 0 pts32, bit 1 dts32
    UInt8 encoderByte;
    UInt8 videoInfoUnit;
    UInt32 auDataLength;
    UInt32 pts31_0;
    UInt32 dts31_0;
    UInt8 encoderBytes1[2];
    UInt8 spsCount;
    UInt8 spsId;
    UInt8 encoderBytes2[2];
    UInt8 ppsCount;
    UInt8 ppsId;
    UInt8 encoderBytes3[16];
};
static_assert(sizeof(EncodeVideoInfo) == 40, "encoder video information");

struct EncodeAudioInfo {
    UInt8 infoType;
    UInt8 flags;  // bit 0 pts32
    UInt8 encoderBytes[2];
    UInt32 pts31_0;
    UInt32 auDataLength;
};
static_assert(sizeof(EncodeAudioInfo) == 12, "encoder audio information");

namespace Mp4WriterTable {

struct VideoWriteInfo {
    EncodeVideoInfo info;
    UInt8 isInterleaveBound;
};

struct AudioWriteInfo {
    EncodeAudioInfo info;
    UInt8 isInterleaveBound;
};

struct WriteUnitInfo {
    UInt8 firstWriteUnit;
    UInt8 lastWriteUnit;
    UInt32 videoInfoCount;
    UInt32 audioInfoCount;
    UInt32 writeUnitSize;
    UInt8* p_writeUnitTopAddress;
    UInt32 errorCode;
};

// A ring of record slots lent to the multiplexer: the multiplexer's size call moves the
// write index, the writer's thread the read index; one slot always stays free.
template <typename Record>
struct Table {
    Record* slots;
    UInt32 maxCount;
    volatile UInt32 readIndex;
    volatile UInt32 writeIndex;

    // The vacant slots from the write index, at most the list's capacity.
    void GetWritePointer(BaseList* list) const {
        list->Clear();
        if (maxCount < 2) return;
        UInt32 r = readIndex, w = writeIndex;
        UInt32 last = r == 0 ? maxCount - 1 : r - 1;
        if (w == last) return;
        UInt32 vacant = w > last ? last + maxCount - w : last - w;
        for (UInt32 i = 0; i < vacant && !list->IsFull(); ++i) {
            list->Add(&slots[w], sizeof(Record));
            w = w + 1 == maxCount ? 0 : w + 1;
        }
    }
    void AdvanceWrite(UInt32 n) { writeIndex = (writeIndex + n) % maxCount; }
    void AdvanceRead(UInt32 n) { readIndex = (readIndex + n) % maxCount; }
    Record& At(UInt32 fromRead) { return slots[(readIndex + fromRead) % maxCount]; }
    bool IsEmpty() const { return readIndex == writeIndex; }
};

}  // namespace Mp4WriterTable

// The writer's out-of-band parameter lists: entries {pointer into the data area, length}.
struct OutBandParamList {
    BaseList* spsList;
    BaseList* ppsList;
    BaseList* dsiList;
};

MPR_TYPED_PLUG_PAIR(Mp4VideoWriteInfo)
MPR_TYPED_PLUG_PAIR(Mp4AudioWriteInfo)
MPR_TYPED_PLUG_PAIR(Mp4WriteUnitInfo)
