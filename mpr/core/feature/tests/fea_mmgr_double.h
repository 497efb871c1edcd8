// A media manager double for the feature core's and the recorders' tests: answers what a
// test sets (access state, codecs, kind) and counts every call.
#pragma once

#include "mpr/core/feature/fea_media_acsr.h"

namespace featest {

// Stands in for a media manager: a test sets the public fields, runs the code under test, then
// reads back the counters and the registered callback. Operations succeed unless routeAnswer says
// otherwise, and the getters copy the fields out. Nothing is sent on its own; a test, or a derived
// double, has to call the registered function to produce an event.
class CountingMMgr : public FeaMMgr {
public:
    UInt32 calls = 0;
    UInt32 accessState = 0;
    UInt32 pbCodec = 0;
    UInt32 recCodec = 0;
    UInt32 kind = 2;
    UInt32 ended = 0;
    // Null until a registration is accepted, so a test must register through the accessor before
    // calling it.
    MprCallbackFunc registered = nullptr;
    UInt32 registeredValue = 0;

    // Returning 0 lets an override count and report success in one expression; the bool queries
    // compare it with 0 and so answer true.
    MMgrGlobal::ErrCd Count() {
        ++calls;
        return 0;
    }
    UInt32 routeAnswer = 0;  // what the registration of the core's route answers
    MMgrGlobal::ErrCd SetFeaCallbackFunc(MprCallbackFunc fn, UInt32 value, void*) override {
        // Counted before the refusal, so a refused registration still shows in calls while the
        // earlier function and value stay in place.
        Count();
        if (routeAnswer != 0) return routeAnswer;
        registered = fn;
        registeredValue = value;
        return 0;
    }
    // Leaves registered untouched, which lets a test send an event after the clear.
    MMgrGlobal::ErrCd ClearFeaCallbackFunc() override { return Count(); }
    MMgrGlobal::ErrCd SetStreamArea() override { return Count(); }
    MMgrGlobal::ErrCd ClearStreamArea() override { return Count(); }
    MMgrGlobal::ErrCd Format(const char*, const UInt8*) override { return Count(); }
    MMgrGlobal::ErrCd Delete(const MPR::EntryId*, UInt32, void*, UInt32) override { return Count(); }
    void CancelDelete() override { Count(); }
    MMgrGlobal::ErrCd Protect(const MPR::EntryId*, UInt32, bool, void*, UInt32) override { return Count(); }
    void CancelProtect() override { Count(); }
    MMgrGlobal::ErrCd Salvage() override { return Count(); }
    MMgrGlobal::ErrCd Restore() override { return Count(); }
    MMgrGlobal::ErrCd EnterMovieRead() override { return Count(); }
    MMgrGlobal::ErrCd ExitMovieRead() override { return Count(); }
    MMgrGlobal::ErrCd EnterMovieWrite() override { return Count(); }
    MMgrGlobal::ErrCd ExitMovieWrite() override { return Count(); }
    MMgrGlobal::ErrCd MovieReadStart() override { return Count(); }
    MMgrGlobal::ErrCd MovieReadEnd() override {
        // Read and write ends share this counter, so a test that tells them apart resets it
        // between calls.
        ++ended;
        return Count();
    }
    MMgrGlobal::ErrCd MovieWriteStart() override { return Count(); }
    MMgrGlobal::ErrCd MovieWriteEnd() override {
        ++ended;
        return Count();
    }
    MMgrGlobal::ErrCd GetAccessState(UInt32* state) override {
        *state = accessState;
        return Count();
    }
    bool GetPlayMovieStatus() override { return Count() == 0; }
    bool GetRecMovieStatus() override { return Count() == 0; }
    MMgrGlobal::ErrCd SetMovieRec(MPR::CodecType) override { return Count(); }
    MMgrGlobal::ErrCd SetPbMovie(MPR::CodecType) override { return Count(); }
    MMgrGlobal::ErrCd GetPbCodecType(UInt32* out) override {
        *out = pbCodec;
        return Count();
    }
    MMgrGlobal::ErrCd GetRecCodecType(UInt32* out) override {
        *out = recCodec;
        return Count();
    }
    MMgrGlobal::ErrCd GetMediaKind(UInt32* out) override {
        *out = kind;
        return Count();
    }
    void ClearCancelFlag() override { Count(); }
    // Not counted, unlike GetMediaKind, which gives the same value; expected call totals depend on
    // which one is asked.
    UInt32 GetMMgrType() override { return kind; }
    MMgrGlobal::ErrCd GetCodecType(UInt32* out) override {
        *out = recCodec;
        // Gives the recording codec without adding to calls, where GetRecCodecType adds one.
        return 0;
    }
};

}  // namespace featest
