/*
 * Forwards library operations to the front end that each hdAvcIfo_Lib owns, and makes and deletes
 * the sequence behind an hdAvcIfo_If. A forwarder tests the front end pointer, then calls the
 * method of the same name with Cmd added; without a front end it returns a fixed answer. The two
 * root directory functions need no front end object. The free functions at the end work directly
 * on the mp_sequence of the hdAvcIfo_If passed in, whose constructor and Destroy call them.
 */
#include "ifo/hdavc/hdavc_lib.h"

#include <new>

#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/hdavc_frontend.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_sequence.h"

namespace {
constexpr const char* kHdavcLibSource = "./hdAvcIfo_Lib";
constexpr UInt32 kLibStartId = 16;
constexpr UInt32 kLibEndId = 17;
}  // namespace

// An allocation failure does not throw: it is logged as kNoMemory and leaves the pointer null, and
// the forwarders then answer for the missing front end.
hdAvcIfo_Lib::hdAvcIfo_Lib(UInt32 deviceType) : mp_hdAvcIfo(nullptr), m_pbAttribute{} {
    hdAvcIfo_Log::LogCommandStart(kLibStartId, 0, 0, 0);
    mp_hdAvcIfo = new (std::nothrow) hdAvcIfo(deviceType);
    // Called on success too, with code 0. The logged position is __LINE__, so it shifts when lines
    // above are added or removed.
    hdAvcIfo_Log::LogError(kHdavcLibSource, __LINE__, mp_hdAvcIfo != nullptr ? 0 : hdavc::kNoMemory);
}

hdAvcIfo_Lib::~hdAvcIfo_Lib() {
    hdAvcIfo_Log::LogCommandStart(kLibEndId, 0, 0, 0);
    // Only records that there was no front end; the delete below does nothing on null.
    if (mp_hdAvcIfo == nullptr) hdAvcIfo_Log::LogError(kHdavcLibSource, __LINE__, hdavc::kNoFrontEnd);
    delete mp_hdAvcIfo;
    mp_hdAvcIfo = nullptr;
}

// An entry Foo becomes Foo(), which calls FooCmd on the front end; `number` and `line` are ignored
// here.
#define HDAVC_LIB_DEFINE(name, number, line, params, args) \
    UInt32 hdAvcIfo_Lib::name params { return mp_hdAvcIfo != nullptr ? mp_hdAvcIfo->name##Cmd args : hdavc::kNoFrontEnd; }
// hdAvcIfo_If expands these two lists as well, so a new entry needs both a sequence method and a
// Cmd method. The bool form below has no room for an error: a missing front end reads as false.
HDAVC_FORWARDED_OPS(HDAVC_LIB_DEFINE)
HDAVC_MENU_OPS(HDAVC_LIB_DEFINE)
#undef HDAVC_LIB_DEFINE
#define HDAVC_LIB_DEFINE2(name, params, args) \
    UInt32 hdAvcIfo_Lib::name params { return mp_hdAvcIfo != nullptr ? mp_hdAvcIfo->name##Cmd args : hdavc::kNoFrontEnd; }
HDAVC_LIB_OPS(HDAVC_LIB_DEFINE2)
#undef HDAVC_LIB_DEFINE2
#define HDAVC_LIB_BOOL_DEFINE(name, number, clears) \
    bool hdAvcIfo_Lib::name() { return mp_hdAvcIfo != nullptr && mp_hdAvcIfo->name##Cmd(); }
HDAVC_BOOL_OPS(HDAVC_LIB_BOOL_DEFINE)
#undef HDAVC_LIB_BOOL_DEFINE

UInt32 hdAvcIfo_Lib::IsExistBDAVStructure(dfs_If* fileSystem) {
    // Answers 1 without a front end, not kNoFrontEnd as most forwarders do.
    return mp_hdAvcIfo != nullptr ? mp_hdAvcIfo->IsExistBDAVStructureCmd(fileSystem) : 1;
}

UInt32 hdAvcIfo_Lib::GetMaxChapterCnt(UInt32 kind) {
    // The return value is the count itself, so a missing front end shows up as 0.
    return mp_hdAvcIfo != nullptr ? mp_hdAvcIfo->GetMaxChapterCntCmd(kind) : 0;
}

UInt32 hdAvcIfo_Lib::IsExistRootDirectory(dfs_If* fileSystem, UInt32 deviceType, bool* exists, bool* isDirectory) {
    return hdAvcIfo::IsExistRootDirectoryCmd(fileSystem, deviceType, exists, isDirectory);
}

UInt32 hdAvcIfo_Lib::MoveRootDirectory(dfs_If* fileSystem, UInt32 fromType, UInt32 toType) {
    return hdAvcIfo::MoveRootDirectoryCmd(fileSystem, fromType, toType);
}

UInt32 hdAvcIfo_Lib::GetPgStream(UInt32 number, UInt32 timeLow, UInt32 timeBit32, const void* date, void* out) {
    // The cast is unchecked: `date` must point to an hdAvcIfo_RecDateTime.
    return mp_hdAvcIfo != nullptr ? mp_hdAvcIfo->GetPgStreamCmd(number, timeLow, timeBit32,
                                                                static_cast<const hdAvcIfo_RecDateTime*>(date), out)
                                  : hdavc::kNoFrontEnd;
}

UInt32 hdAvcIfo_Lib::GetEffectInfo(void* start, void* end) {
    return mp_hdAvcIfo != nullptr ? mp_hdAvcIfo->GetEffectInfoCmd(static_cast<hdAvcIfo_Play::EffectRecord*>(start),
                                                                  static_cast<hdAvcIfo_Play::EffectRecord*>(end))
                                  : hdavc::kNoFrontEnd;
}

UInt32 hdAvcIfo_Lib::MakePresentationInfo() {
    return mp_hdAvcIfo != nullptr ? mp_hdAvcIfo->MakePresentationInfoCmd() : hdavc::kNoFrontEnd;
}

UInt32 hdAvcIfo_Lib::GetStreamInfo(void* info) {
    // Here and in the getters below, the caller must pass the exact hdAvcIfo_Play record named in
    // the cast, since void* lets any pointer compile.
    return mp_hdAvcIfo != nullptr ? mp_hdAvcIfo->GetStreamInfoCmd(static_cast<hdAvcIfo_Play::StreamPids*>(info))
                                  : hdavc::kNoFrontEnd;
}

UInt32 hdAvcIfo_Lib::GetVideoInfo(void* info) {
    return mp_hdAvcIfo != nullptr ? mp_hdAvcIfo->GetVideoInfoCmd(static_cast<hdAvcIfo_Play::VideoRecord*>(info))
                                  : hdavc::kNoFrontEnd;
}

UInt32 hdAvcIfo_Lib::GetAudioInfo(void* info) {
    return mp_hdAvcIfo != nullptr ? mp_hdAvcIfo->GetAudioInfoCmd(static_cast<hdAvcIfo_Play::AudioRecord*>(info))
                                  : hdavc::kNoFrontEnd;
}

UInt32 hdAvcIfo_Lib::GetEPInfo(void* info) {
    return mp_hdAvcIfo != nullptr ? mp_hdAvcIfo->GetEPInfoCmd(static_cast<hdAvcIfo_Play::EpRecord*>(info))
                                  : hdavc::kNoFrontEnd;
}

UInt32 hdAvcIfo_Lib::GetPTMInfo(void* info) {
    return mp_hdAvcIfo != nullptr ? mp_hdAvcIfo->GetPTMInfoCmd(static_cast<hdAvcIfo_Play::PtmRecord*>(info))
                                  : hdavc::kNoFrontEnd;
}

UInt32 hdAvcIfo_Lib::WritePaddingPacket(UInt8* address, UInt32 count) {
    return mp_hdAvcIfo != nullptr ? mp_hdAvcIfo->WritePaddingPacketCmd(address, count) : hdavc::kNoFrontEnd;
}

// ---- instance functions ----

UInt32 CreateSequence(UInt32 deviceType, hdAvcIfo_If* api) {
    // Refuses to replace an existing sequence, which would otherwise be lost without being
    // deleted.
    if (api->mp_sequence != nullptr) return hdavc::kHasSequence;
    // The device type is not range-checked here; the hdAvcIfo_If constructor does that afterwards.
    // A maker must return an object created with new, because DestroySequence deletes it.
    api->mp_sequence = hdAvcIfo_If::mp_makeSequence != nullptr ? hdAvcIfo_If::mp_makeSequence(deviceType)
                                                                : new (std::nothrow) hdAvcIfo_Sequence(deviceType);
    return api->mp_sequence != nullptr ? hdavc::kOk : hdavc::kNoSequenceMade;
}

UInt32 CreateAviSequence(avi_DscApi* aviApi, UInt32 deviceType, hdAvcIfo_If* api) {
    if (aviApi == nullptr) return CreateSequence(deviceType, api);
    if (api->mp_sequence != nullptr) return hdavc::kHasSequence;
    // Does not consult mp_makeSequence, so a replacement maker has no effect on this path.
    api->mp_sequence = new (std::nothrow) hdAvcIfo_AVISequence(aviApi, deviceType);
    return api->mp_sequence != nullptr ? hdavc::kOk : hdavc::kNoSequenceMade;
}

UInt32 DestroySequence(hdAvcIfo_If* api) {
    if (api->mp_sequence == nullptr) return hdavc::kNoSequence;
    // Deletes through the base class pointer, so hdAvcIfo_dummySequence needs a virtual destructor
    // for the derived parts to be freed.
    delete api->mp_sequence;
    // With the pointer null, later calls on the object answer kInternal and a second
    // DestroySequence answers kNoSequence.
    api->mp_sequence = nullptr;
    return hdavc::kOk;
}
