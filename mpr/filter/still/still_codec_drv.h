// The least of the codec driver that the still encoder interface needs: its owner
// registration, the still-buffer configuration and release commands, and the completion
// that the codec's completion thread delivers (factor 7 resize encode, 8 thumbnail
// encode). The codec device is reached through a StillCodecDevice that the platform (or
// the simulation) installs; the 52-byte configuration block is built here field by field.
#pragma once

#include "mpr/utils/mpr_types.h"

class StillEncoderIf;

// The still-buffer configuration as its caller fills it.
struct StillBufConfigParam {
    UInt8 kind;                // buffer kind 0-3
    UInt32 streamBufPhys;      // stream (still) buffer
    UInt32 streamBufSize;
    UInt32 fifthWord;          // passed on (4096 from the movie-thumbnail recorder)
    UInt32 streamBufStart;
    UInt32 tablePhys;          // still-information table
    UInt16 entries;
    UInt16 afterEntries;       // 0
    UInt32 ninthWord;
    UInt32 readIndexPhys;      // the host's read index word
    UInt32 writeIndexPhys;     // the codec's write index word
    UInt32 lastWord;
};

struct StillBufReleaseParam {
    UInt8 kind;
    UInt32 readIndex;
    UInt32 captureId;
};

class StillCodecDevice {
public:
    virtual ~StillCodecDevice();
    // 0, or non-zero when the device refuses.
    virtual UInt32 StillBufConfig(const UInt8 block[52], UInt8 kind) = 0;
    virtual UInt32 StillBufRelease(const UInt8 record[12]) = 0;
};

class StillCodecDrv {
public:
    static constexpr UInt32 kBlockBytes = 52;
    static constexpr UInt32 ER_DEVICE = 4;

    static StillEncoderIf* mp_stillEncoderOwner;

    static void SetDevice(StillCodecDevice* device);
    static UInt32 StillBufConfig(const StillBufConfigParam* param);
    static UInt32 StillBufRelease(const StillBufReleaseParam* param);
    // The completion thread's delivery: the owner gets it, or nothing happens.
    static void Complete(UInt32 factor);
    // The block as the device receives it (for checks).
    static void BuildConfigBlock(const StillBufConfigParam* param, UInt8 block[52]);
};
