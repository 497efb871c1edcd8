// The typed plug pairs of the media graphs: each kind of data gets its own pair of plug
// types, so a filter's connect operation takes only the matching peer. The classes add
// nothing to the base plugs: the default constructor builds the placeholder end, the full
// one the serving end with its adapters.
#pragma once

#include "mpr/filter/base_plug.h"

#define MPR_TYPED_PLUG_PAIR(Name)                                                                \
    class Name##InputPlug : public BaseInputPlug {                                               \
    public:                                                                                      \
        Name##InputPlug() : BaseInputPlug(&DummyGetWritePointer, &DummySetWriteSize, nullptr) {} \
        Name##InputPlug(ListCallback first, CountCallback second, void* owner)                   \
            : BaseInputPlug(first, second, owner) {}                                             \
        ~Name##InputPlug() override = default;                                                   \
        UInt32 Connect(class Name##OutputPlug* output);                                          \
    };                                                                                           \
    class Name##OutputPlug : public BaseOutputPlug {                                             \
    public:                                                                                      \
        Name##OutputPlug() : BaseOutputPlug(&DummyGetReadPointer, &DummySetReadSize, nullptr) {} \
        Name##OutputPlug(ListCallback first, CountCallback second, void* owner)                  \
            : BaseOutputPlug(first, second, owner) {}                                            \
        ~Name##OutputPlug() override = default;                                                  \
        UInt32 Connect(Name##InputPlug* input) { return BaseOutputPlug::Connect(input); }        \
    };                                                                                           \
    inline UInt32 Name##InputPlug::Connect(Name##OutputPlug* output) { return BaseInputPlug::Connect(output); }

MPR_TYPED_PLUG_PAIR(DecodeVideoInfo)
MPR_TYPED_PLUG_PAIR(DecodeAudioInfo)
MPR_TYPED_PLUG_PAIR(DecodeVideoPi)
MPR_TYPED_PLUG_PAIR(DecodeAudioPi)
MPR_TYPED_PLUG_PAIR(EffectPi)
MPR_TYPED_PLUG_PAIR(VideoEs)
MPR_TYPED_PLUG_PAIR(AudioEs)
MPR_TYPED_PLUG_PAIR(EncodeVideoInfo)
MPR_TYPED_PLUG_PAIR(EncodeAudioInfo)
MPR_TYPED_PLUG_PAIR(FaceInfo)
MPR_TYPED_PLUG_PAIR(EpInfo)
MPR_TYPED_PLUG_PAIR(RuvInfo)
MPR_TYPED_PLUG_PAIR(EncodeStillInfo)
MPR_TYPED_PLUG_PAIR(DecodeStillInfo)
MPR_TYPED_PLUG_PAIR(ThumbnailInfo)
MPR_TYPED_PLUG_PAIR(VobuInfo)
// The GPS information of a content between the AVCHD copy filters.
MPR_TYPED_PLUG_PAIR(GpsInfo)
// The AVCHD transport stream between its filters (multiplexer to writer, reader to
// demultiplexer), and an MPEG-2 program stream.
MPR_TYPED_PLUG_PAIR(HdAvcTs)
MPR_TYPED_PLUG_PAIR(Mpeg2Ps)

// The demultiplex information from an AVCHD reader to its demultiplexer (one record per
// stretch of stream).
MPR_TYPED_PLUG_PAIR(DMXInfo)
