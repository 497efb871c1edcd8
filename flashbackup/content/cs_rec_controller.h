// The recording parameters of up to two movie recordings at once: the recording being
// started (the pre-process) and the one whose contents are being registered in the AV
// index (the post-process) each use one of two parameter slots, named by their ids 0 and
// 1; beside them a queue of the contents the post-process created.
#pragma once

#include <cstdint>

#include "avindex/acsr/avi_acsr.h"
#include "flashbackup/content/cs_queue.h"
#include "platform/sys/sys.h"

struct MovieRecData {
    uint32_t codecType;
    uint32_t definitionInfo;
    uint32_t interlaceType;
    uint32_t frameRate;
    uint32_t recQuality;
    uint32_t audioType;
    uint32_t audioChannel;
    uint32_t aspectInfo;
    bool bXvyccEnable;
};

// A parameter slot: the recording's parameters and its TV system.
struct MovieRecSlot {
    MovieRecData data;
    uint32_t tvSystem;
};

struct CreatedContentInfo {
    uint32_t playListNo;
    uint32_t markId;
    char* pAccessPath;  // at least 46 bytes; may be null on enqueue
    CS_AviDateTime recStartDate;
    uint32_t durationTime;
    uint64_t durationTimePTS;
    uint32_t mplsDuration;
    bool bSeamless;
    MovieRecSlot movie;
};

class CS_RecController {
public:
    static constexpr uint32_t kQueueRecords = 30;
    static constexpr uint32_t kRecordSize = 128;
    static constexpr uint32_t kPathBytes = 46;

    static uint32_t Create(CS_RecController** controller);
    CS_RecController();
    ~CS_RecController();
    uint32_t Init();

    uint32_t StartPreProc(const MovieRecData* data, uint32_t tvSystem);
    uint32_t CancelStartPreProc();
    uint32_t GetPreProcId();
    uint32_t GetPostProcId();
    uint32_t GetMovieRecData(MovieRecData* data, uint32_t* tvSystem);
    uint32_t GetCodecTypePost();
    uint32_t GetCodecTypePre();
    uint32_t GetQueueCount();
    uint32_t EnqueueCreatedContentInfo(const CreatedContentInfo* info);
    uint32_t TryEnqueueCreatedContentInfo(const CreatedContentInfo* info);
    uint32_t DequeueCreatedContentInfo(CreatedContentInfo* info, uint8_t* last);
    uint32_t GetLastCreatedContentInfo(CreatedContentInfo* info);
    uint32_t NotifyPostProcComp();
    uint32_t NotifyClearProc();

private:
    uint32_t Enqueue(const CreatedContentInfo* info, bool unlessQueued, const char* name);

    sys::Mutex m_mutex;
    CS_RecContInfoQueue* m_pRecContInfoQueue = nullptr;
    MovieRecSlot* m_pMovieRecData = nullptr;  // two slots
    uint8_t* m_pQueueBuffer = nullptr;
    bool m_isStarted = false;
    uint32_t m_preProcId = 1;
    uint32_t m_postProcId = 0;
};
