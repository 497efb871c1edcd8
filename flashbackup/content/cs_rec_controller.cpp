#include "flashbackup/content/cs_rec_controller.h"

#include <cstring>
#include <mutex>
#include <new>

#include "avindex/port/avi_dsc_mon.h"
#include "flashbackup/flashinfo/cs_result.h"

namespace {

// The controller's lines: each after its own "[AVI][RecCnt]", at bit 3 of the monitor level.
template <typename... Args>
void rec_line(const char* format, Args... args) {
    if ((AviDscMon::GetMonLevel() & 0x08) == 0) return;
    AviDscMon::Print(1, 0, "[AVI][RecCnt]");
    AviDscMon::Print(1, 0, format, args...);
}

void rec_movie_lines(const MovieRecData& p, uint32_t tvSystem, bool start) {
    rec_line(" p->codecType      = %d \n", static_cast<int>(p.codecType));
    rec_line(" p->definitionInfo = %d \n", static_cast<int>(p.definitionInfo));
    rec_line(" p->interlaceType  = %d \n", static_cast<int>(p.interlaceType));
    rec_line(" p->frameRate      = %d \n", static_cast<int>(p.frameRate));
    rec_line(" p->recQuality     = %d \n", static_cast<int>(p.recQuality));
    rec_line(" p->audioType      = %d \n", static_cast<int>(p.audioType));
    rec_line(" p->audioChannel   = %d \n", static_cast<int>(p.audioChannel));
    rec_line(" p->aspectInfo     = %d \n", static_cast<int>(p.aspectInfo));
    rec_line(" p->bXvyccEnable   = %d \n", p.bXvyccEnable ? 1 : 0);
    rec_line(start ? " tvSystem       = %d \n" : " *pTvSystem      = %d \n", static_cast<int>(tvSystem));
}

void rec_content_lines(const CreatedContentInfo& c) {
    rec_line(" playListNo      = %ld \n", static_cast<long>(c.playListNo));
    rec_line(" markId          = %ld \n", static_cast<long>(c.markId));
    if (c.pAccessPath != nullptr) rec_line(" pAccessPath     = %.35s \n", c.pAccessPath);
    rec_line(" recStartDate    = %d/%d/%d %d:%d:%d %d \n", c.recStartDate.year, c.recStartDate.month, c.recStartDate.day,
             c.recStartDate.hour, c.recStartDate.minute, c.recStartDate.second, c.recStartDate.timeZone);
    rec_line(" durationTime    = %ld \n", static_cast<long>(c.durationTime));
    rec_line(" durationTimePTS = %lld \n", static_cast<long long>(c.durationTimePTS));
    rec_line(" mplsDuration    = %ld \n", static_cast<long>(c.mplsDuration));
    rec_line(c.bSeamless ? " bSeamless       = true \n" : " bSeamless       = false \n");
}

// The queue record: the fields in order, packed; the rest of the 128 bytes 0.
constexpr size_t kOffMark = 4, kOffPath = 8, kOffDate = 54, kOffDuration = 64, kOffPts = 68, kOffMpls = 76,
                 kOffSeamless = 80, kOffMovie = 81;
static_assert(kOffMovie + sizeof(MovieRecSlot) <= CS_RecController::kRecordSize, "a record holds every field");
static_assert(sizeof(CS_AviDateTime) <= 10, "the date record is 10 bytes at most");

void rec_pack(const CreatedContentInfo& c, uint8_t* r) {
    std::memset(r, 0, CS_RecController::kRecordSize);
    std::memcpy(r, &c.playListNo, 4);
    std::memcpy(r + kOffMark, &c.markId, 4);
    if (c.pAccessPath != nullptr) std::memcpy(r + kOffPath, c.pAccessPath, CS_RecController::kPathBytes);
    std::memcpy(r + kOffDate, &c.recStartDate, sizeof c.recStartDate);
    std::memcpy(r + kOffDuration, &c.durationTime, 4);
    std::memcpy(r + kOffPts, &c.durationTimePTS, 8);
    std::memcpy(r + kOffMpls, &c.mplsDuration, 4);
    r[kOffSeamless] = c.bSeamless ? 1 : 0;
    std::memcpy(r + kOffMovie, &c.movie, sizeof c.movie);
}

void rec_unpack(const uint8_t* r, CreatedContentInfo* c) {
    std::memcpy(&c->playListNo, r, 4);
    std::memcpy(&c->markId, r + kOffMark, 4);
    std::memcpy(c->pAccessPath, r + kOffPath, CS_RecController::kPathBytes);
    std::memcpy(&c->recStartDate, r + kOffDate, sizeof c->recStartDate);
    std::memcpy(&c->durationTime, r + kOffDuration, 4);
    std::memcpy(&c->durationTimePTS, r + kOffPts, 8);
    std::memcpy(&c->mplsDuration, r + kOffMpls, 4);
    c->bSeamless = r[kOffSeamless] != 0;
    std::memcpy(&c->movie, r + kOffMovie, sizeof c->movie);
}

bool IsSameMovieRecData(const MovieRecSlot& a, const MovieRecSlot& b) {
    return a.data.codecType == b.data.codecType && a.data.definitionInfo == b.data.definitionInfo &&
           a.data.interlaceType == b.data.interlaceType && a.data.frameRate == b.data.frameRate &&
           a.data.recQuality == b.data.recQuality && a.data.audioType == b.data.audioType &&
           a.data.audioChannel == b.data.audioChannel && a.data.aspectInfo == b.data.aspectInfo &&
           a.data.bXvyccEnable == b.data.bXvyccEnable && a.tvSystem == b.tvSystem;
}

// Two queue records name the same content (the path only when the caller gave one).
bool same_record(const uint8_t* a, const uint8_t* b, bool withPath) {
    CreatedContentInfo x{}, y{};
    char px[CS_RecController::kPathBytes], py[CS_RecController::kPathBytes];
    x.pAccessPath = px;
    y.pAccessPath = py;
    rec_unpack(a, &x);
    rec_unpack(b, &y);
    const CS_AviDateTime &s = x.recStartDate, &t = y.recStartDate;
    if (x.playListNo != y.playListNo || x.markId != y.markId || s.timeZone != t.timeZone || s.year != t.year ||
        s.month != t.month || s.day != t.day || s.hour != t.hour || s.minute != t.minute || s.second != t.second ||
        x.durationTime != y.durationTime || x.durationTimePTS != y.durationTimePTS || x.mplsDuration != y.mplsDuration ||
        x.bSeamless != y.bSeamless || !IsSameMovieRecData(x.movie, y.movie))
        return false;
    return !withPath || std::strncmp(px, py, CS_RecController::kPathBytes) == 0;
}

}  // namespace

uint32_t CS_RecController::Create(CS_RecController** controller) {
    rec_line("Create \n");
    if (controller == nullptr) return INT_ERCD_INVALID_PARAM;
    void* memory = CS_AviMem::New(sizeof(CS_RecController), "CS_RecController");
    if (memory == nullptr) return INT_ERCD_MALLOC;
    *controller = new (memory) CS_RecController();
    return INT_ERCD_OK;
}

CS_RecController::CS_RecController() { rec_line("CS_RecController \n"); }

CS_RecController::~CS_RecController() {
    rec_line("~CS_RecController \n");
    delete m_pRecContInfoQueue;
    delete[] m_pMovieRecData;
    delete[] m_pQueueBuffer;
}

uint32_t CS_RecController::Init() {
    rec_line("CS_RecController::Init Call\n");
    if (m_pRecContInfoQueue != nullptr) return INT_ERCD_OK;
    m_pMovieRecData = new (std::nothrow) MovieRecSlot[2]();
    m_pQueueBuffer = new (std::nothrow) uint8_t[kQueueRecords * kRecordSize]();
    uint32_t rc = INT_ERCD_INTERNAL;
    if (m_pMovieRecData != nullptr && m_pQueueBuffer != nullptr)
        rc = CS_RecContInfoQueue::Create(m_pQueueBuffer, kRecordSize, kQueueRecords, &m_pRecContInfoQueue);
    if (rc != INT_ERCD_OK) {
        delete m_pRecContInfoQueue;
        m_pRecContInfoQueue = nullptr;
        delete[] m_pMovieRecData;
        m_pMovieRecData = nullptr;
        delete[] m_pQueueBuffer;
        m_pQueueBuffer = nullptr;
        return INT_ERCD_INTERNAL;
    }
    return INT_ERCD_OK;
}

uint32_t CS_RecController::StartPreProc(const MovieRecData* data, uint32_t tvSystem) {
    uint32_t rc = INT_ERCD_INVALID_PARAM;
    if (data != nullptr && m_pMovieRecData != nullptr) {
        std::lock_guard<sys::Mutex> hold(m_mutex);
        uint32_t slot = 1 - m_preProcId;
        m_pMovieRecData[slot].data = *data;
        m_pMovieRecData[slot].tvSystem = tvSystem;
        m_isStarted = true;
        m_preProcId = slot;
        rc = INT_ERCD_OK;
    }
    rec_line("StartPreProc() = [0x%x] \n", rc);
    if (data != nullptr) rec_movie_lines(*data, tvSystem, true);
    return rc;
}

uint32_t CS_RecController::CancelStartPreProc() {
    uint32_t rc = INT_ERCD_SEQUENCE;
    {
        std::lock_guard<sys::Mutex> hold(m_mutex);
        if (m_isStarted) {
            m_preProcId = 1 - m_preProcId;
            rc = INT_ERCD_OK;
        }
    }
    rec_line("CancelStartPreProc() = [0x%x] \n", rc);
    return rc;
}

uint32_t CS_RecController::GetPreProcId() {
    uint32_t id;
    {
        std::lock_guard<sys::Mutex> hold(m_mutex);
        id = m_preProcId;
    }
    rec_line("GetPreProcId() = [%d] \n", static_cast<int>(id));
    return id;
}

uint32_t CS_RecController::GetPostProcId() {
    uint32_t id;
    {
        std::lock_guard<sys::Mutex> hold(m_mutex);
        id = m_postProcId;
    }
    rec_line("GetPostProcId() = [%d] \n", static_cast<int>(id));
    return id;
}

uint32_t CS_RecController::GetMovieRecData(MovieRecData* data, uint32_t* tvSystem) {
    uint32_t rc = INT_ERCD_INVALID_PARAM;
    if (data != nullptr && tvSystem != nullptr && m_pMovieRecData != nullptr) {
        std::lock_guard<sys::Mutex> hold(m_mutex);
        *data = m_pMovieRecData[m_postProcId].data;
        *tvSystem = m_pMovieRecData[m_postProcId].tvSystem;
        rc = INT_ERCD_OK;
    }
    rec_line("GetMovieRecData() = [0x%x] \n", rc);
    if (rc == INT_ERCD_OK) rec_movie_lines(*data, *tvSystem, false);
    return rc;
}

uint32_t CS_RecController::GetCodecTypePost() {
    uint32_t codec = 0;
    if (m_pMovieRecData != nullptr) {
        std::lock_guard<sys::Mutex> hold(m_mutex);
        codec = m_pMovieRecData[m_postProcId].data.codecType;
    }
    rec_line("GetCodecTypePost() = [%d] \n", static_cast<int>(codec));
    return codec;
}

uint32_t CS_RecController::GetCodecTypePre() {
    uint32_t codec = 0;
    if (m_pMovieRecData != nullptr) {
        std::lock_guard<sys::Mutex> hold(m_mutex);
        codec = m_pMovieRecData[m_preProcId].data.codecType;
    }
    rec_line("GetCodecTypePre() = [%d] \n", static_cast<int>(codec));
    return codec;
}

uint32_t CS_RecController::GetQueueCount() {
    uint32_t count = 0;
    if (m_pRecContInfoQueue != nullptr) {
        std::lock_guard<sys::Mutex> hold(m_mutex);
        count = m_pRecContInfoQueue->Count();
    }
    rec_line("GetQueueCount() = [%ld] \n", static_cast<long>(count));
    return count;
}

uint32_t CS_RecController::Enqueue(const CreatedContentInfo* info, bool unlessQueued, const char* line) {
    uint32_t rc = INT_ERCD_OK;
    {
        std::lock_guard<sys::Mutex> hold(m_mutex);
        if (!m_isStarted || m_pRecContInfoQueue == nullptr) {
            rc = INT_ERCD_SEQUENCE;
        } else if (info == nullptr) {
            rc = INT_ERCD_INVALID_PARAM;
        } else {
            uint8_t record[kRecordSize];
            rec_pack(*info, record);
            bool queued = false;
            if (unlessQueued) {
                const uint32_t count = m_pRecContInfoQueue->Count();
                rec_line("queueCount = 0x%x\n", count);
                uint8_t other[kRecordSize];
                for (uint32_t r = 0; r < count && !queued && rc == INT_ERCD_OK; ++r) {
                    rec_line("recNo = 0x%x, queueCount = 0x%x\n", r, count);
                    rc = m_pRecContInfoQueue->GetData(r, other);
                    if (rc != INT_ERCD_OK) rec_line("m_pRecContInfoQueue->GetData(0x%x) = [0x%x] \n", r, rc);
                    queued = rc == INT_ERCD_OK && same_record(record, other, info->pAccessPath != nullptr);
                }
            }
            if (rc == INT_ERCD_OK && !queued) rc = m_pRecContInfoQueue->Enqueue(record);
        }
    }
    rec_line(line, rc);
    if (info != nullptr) rec_content_lines(*info);
    return rc;
}

uint32_t CS_RecController::EnqueueCreatedContentInfo(const CreatedContentInfo* info) {
    return Enqueue(info, false, "EnqueueCreatedContentInfo() = [0x%x] \n");
}

uint32_t CS_RecController::TryEnqueueCreatedContentInfo(const CreatedContentInfo* info) {
    return Enqueue(info, true, "TryEnqueueCreatedContentInfo() = [0x%x] \n");
}

uint32_t CS_RecController::DequeueCreatedContentInfo(CreatedContentInfo* info, uint8_t* last) {
    uint32_t rc;
    {
        std::lock_guard<sys::Mutex> hold(m_mutex);
        if (!m_isStarted || m_pRecContInfoQueue == nullptr) {
            rc = INT_ERCD_SEQUENCE;
        } else if (info == nullptr || last == nullptr || info->pAccessPath == nullptr) {
            rc = INT_ERCD_INVALID_PARAM;
        } else {
            uint8_t record[kRecordSize];
            uint8_t flag = 0;
            rc = m_pRecContInfoQueue->Dequeue(record, &flag);
            if (rc == INT_ERCD_OK) {
                rec_unpack(record, info);
                *last = flag != 0 ? 1 : 0;
            }
        }
    }
    rec_line("DequeueCreatedContentInfo() = [0x%x] \n", rc);
    if (rc == INT_ERCD_OK) {
        rec_content_lines(*info);
        rec_line(" *pbLastContent      = %d \n", static_cast<int>(*last));
    }
    return rc;
}

uint32_t CS_RecController::GetLastCreatedContentInfo(CreatedContentInfo* info) {
    uint32_t rc;
    if (info == nullptr || info->pAccessPath == nullptr) {
        rc = INT_ERCD_INVALID_PARAM;
    } else if (m_pRecContInfoQueue == nullptr) {
        rc = INT_ERCD_NO_EXIST;
    } else {
        std::lock_guard<sys::Mutex> hold(m_mutex);
        uint8_t record[kRecordSize];
        rc = m_pRecContInfoQueue->GetLast(record);
        if (rc == INT_ERCD_OK) rec_unpack(record, info);
    }
    rec_line("GetLastCreatedContentInfo() = [0x%x] \n", rc);
    if (rc == INT_ERCD_OK) rec_content_lines(*info);
    return rc;
}

uint32_t CS_RecController::NotifyPostProcComp() {
    uint32_t rc = INT_ERCD_SEQUENCE;
    {
        std::lock_guard<sys::Mutex> hold(m_mutex);
        if (m_isStarted) {
            if (m_pRecContInfoQueue != nullptr) m_pRecContInfoQueue->Clear();
            m_postProcId = 1 - m_postProcId;
            rc = INT_ERCD_OK;
        }
    }
    rec_line("NotifyPostProcComp() = [0x%x] \n", rc);
    return rc;
}

uint32_t CS_RecController::NotifyClearProc() {
    {
        std::lock_guard<sys::Mutex> hold(m_mutex);
        if (m_pRecContInfoQueue != nullptr) m_pRecContInfoQueue->Clear();
        m_preProcId = 1;
        m_postProcId = 0;
        m_isStarted = false;
    }
    rec_line("NotifyClearProc \n");
    return INT_ERCD_OK;
}
