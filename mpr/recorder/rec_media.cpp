#include "mpr/recorder/rec_media.h"

#include <cstring>
#include <vector>

#include "mpr/utils/mpr_util_lock.h"
#include "mpr/utils/mpr_util_msgq.h"

RecMedia::RecMedia(Recorder* owner, RecFilterCallback callback, FeaMMgr* mmgr)
    : mp_owner(owner), mp_callback(callback), mp_mmgr(mmgr) {}

RecMedia::~RecMedia() = default;

void RecMedia::SetMonCtrl(const MonCtrl* const channels[kChannels]) {
    for (UInt32 i = 0; i < kChannels; ++i) mp_channels[i] = channels[i];
}

void RecMedia::SetMemoryTable(const MemAreaInfo table[kAreas]) { std::memcpy(m_areas, table, sizeof m_areas); }

void RecMedia::SetThumbnailRecParam(const UInt32 words[5]) { std::memcpy(m_thumbParam, words, sizeof m_thumbParam); }

UInt32 RecMedia::GetUnregisteredThmInfo(void*, UInt32*) { return 0x1C000010; }

UInt32 RecMedia::AddHighlightMark(UInt32) { return 0x1C000010; }

UInt32 RecMedia::TakeCallback(MprUtil_MsgQueue& queue) {
    UInt32 queued = queue.GetNum();
    if (queued == 0) return 0;
    std::vector<UInt8> block(kCommandBlock);
    UInt32 id = 0, parameter = 0, size = 0;
    if (queue.Receive(&id, &parameter, block.data(), &size, MPRUTIL_NO_WAIT) == MprUtil_MsgQueue::kOk) {
        ProcCallback(id, parameter, size != 0 ? block.data() : nullptr, size);
    }
    return queued;
}

// The terminate command is the media's own: it ends the recorder thread's loop.
void RecMedia::TakeCommand(MprUtil_MsgQueue& queue) {
    std::vector<UInt8> block(kCommandBlock);
    UInt32 id = 0, parameter = 0, size = 0;
    if (queue.Receive(&id, &parameter, block.data(), &size, MPRUTIL_NO_WAIT) != MprUtil_MsgQueue::kOk) return;
    if (id == kCmdTerminate) {
        Finish();
        return;
    }
    ProcCommand(id, size != 0 ? block.data() : nullptr, size);
}
