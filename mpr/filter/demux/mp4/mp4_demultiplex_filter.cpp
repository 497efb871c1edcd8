/*
 * Splits interleave units of an MP4 stream into a video and an audio elementary stream and passes
 * on the records that describe them. CheckExecutableDemultiplex measures one unit from the read
 * records, CheckExecutableXfer and CheckExecutableSetInfo look for room at the outputs, Xfer moves
 * the bytes and SetInfo hands over the records. The sizes, counts and lists filled by the checks
 * are shared members that Xfer and SetInfo use without asking again, so the checks must come first
 * and belong to the same unit. A check that has to wait returns 0 with STATUS_NOT_YET; other
 * return values are errors.
 */
#include "mpr/filter/demux/mp4/mp4_demultiplex_filter.h"

#include <cstring>
#include <initializer_list>

#include "mpr/filter/demux/mp4/mp4_dmx_mcmd.h"

namespace {
constexpr const char* kDmxSource = "mp4DmxFilter";

// Gives a view into the list's own memory, not a copy, so a change made to the record in XferVideo
// is what SetInfo reads later. An entry shorter than the record counts as missing.
const Mp4VideoReadInfo* VideoRecord(const BaseList* list, UInt32 i) {
    void* p = nullptr;
    UInt32 size = 0;
    if (list->Get(i, &p, &size) != 0 || p == nullptr || size < sizeof(Mp4VideoReadInfo)) return nullptr;
    return static_cast<const Mp4VideoReadInfo*>(p);
}

const Mp4AudioReadInfo* AudioRecord(const BaseList* list, UInt32 i) {
    void* p = nullptr;
    UInt32 size = 0;
    if (list->Get(i, &p, &size) != 0 || p == nullptr || size < sizeof(Mp4AudioReadInfo)) return nullptr;
    return static_cast<const Mp4AudioReadInfo*>(p);
}

// A PI-end marker is never the end of an interleave unit: it goes to the decoder.
bool IsInterleaveEnd(UInt32 kind, UInt8 infoType) {
    return kind == mp4rec::kInterleaveEnd && infoType != mp4rec::kPiEnd;
}

// The parameter blocks of out-of-band entry i, or nullptr.
const BaseList* OutBandBlocks(const BaseList* list, UInt32 i) {
    // The entry's pointer leads to another list, whose entries are the single parameter blocks;
    // the size of the outer entry is not used.
    void* p = nullptr;
    UInt32 size = 0;
    if (list->Get(i, &p, &size) != 0) return nullptr;
    return static_cast<const BaseList*>(p);
}

// Copies a record into the peer's entry i; false when the entry cannot take it.
bool PutEntry(const BaseList* list, UInt32 i, const void* record, UInt32 length) {
    // Here size is the room of the entry: a shorter record fits, a longer one is refused and not
    // cut.
    void* p = nullptr;
    UInt32 size = 0;
    if (list->Get(i, &p, &size) != 0 || p == nullptr || size < length) return false;
    std::memcpy(p, record, length);
    return true;
}
}  // namespace

// The filter owns every plug and list created here and the destructor deletes them. The counts in
// param fix the sizes of the lists, and param must not be null because it is read at once.
Mp4DemultiplexFilter::Mp4DemultiplexFilter(const Mp4DmxInitParam* param, ThreadInfo::Tid tid)
    : BaseDemultiplexFilter(tid),
      m_xferSize(0),
      m_streamKind(0),
      m_vInfoCountForXfer(0),
      m_aInfoCountForXfer(0),
      m_vXferSize(0),
      m_aXferSize(0),
      m_obXferSize(0),
      m_obLengthFieldSize(0),
      mb_isVideoFirst(true),
      mp_vReadIn(new Mp4VideoReadInfoInputPlug()),
      mp_aReadIn(new Mp4AudioReadInfoInputPlug()),
      mp_streamIn(new Mp4MovieStreamInputPlug()),
      mp_obIn(new Mp4OutBandParamInfoInputPlug()),
      mp_vesOut(new VideoEsOutputPlug()),
      mp_aesOut(new AudioEsOutputPlug()),
      mp_vInfoOut(new DecodeVideoInfoOutputPlug()),
      mp_aInfoOut(new DecodeAudioInfoOutputPlug()),
      mp_vReadList(new BaseList(param->videoReadInfoListCount)),
      mp_aReadList(new BaseList(param->audioReadInfoListCount)),
      mp_obList(new BaseList(param->outBandParamListCount)),
      mp_vInfoList(new BaseList(param->videoInfoListCount)),
      mp_aInfoList(new BaseList(param->audioInfoListCount)),
      mp_streamList(new DmxStreamList(param->streamListCount, static_cast<intptr_t>(param->memOffsetStream), 0)),
      mp_vesList(new DmxStreamList(param->videoEsListCount, static_cast<intptr_t>(param->memOffsetVideoEs), 0)),
      mp_aesList(new DmxStreamList(param->audioEsListCount, static_cast<intptr_t>(param->memOffsetAudioEs), 0)),
      mp_link(new DmacLinkedList(param->linkListAreaAdr, param->linkListAreaSize, param->linkListAreaAdrOffset)) {
    // The reader's news of a read turn and the decoder's of room taken end the wait between
    // two looks at once (the next look would come after up to 100 ms).
    for (BaseInputPlug* in : std::initializer_list<BaseInputPlug*>{mp_vReadIn, mp_aReadIn, mp_streamIn, mp_obIn})
        in->SetNotice(&BaseThreadFilter::CutCommandWaitOf, this);
    for (BaseOutputPlug* out : std::initializer_list<BaseOutputPlug*>{mp_vesOut, mp_aesOut, mp_vInfoOut, mp_aInfoOut})
        out->SetNotice(&BaseThreadFilter::CutCommandWaitOf, this);
    Mp4DmxMcmd::PutEvent(0x1101, 0, 0);
}

Mp4DemultiplexFilter::~Mp4DemultiplexFilter() {
    // Comes before the deletes, because a pass still at work would use the plugs and lists freed
    // below.
    Terminate();
    delete mp_vReadList;
    delete mp_aReadList;
    delete mp_obList;
    delete mp_vInfoList;
    delete mp_aInfoList;
    delete mp_link;
    delete mp_streamList;
    delete mp_vesList;
    delete mp_aesList;
    delete mp_vReadIn;
    delete mp_aReadIn;
    delete mp_streamIn;
    delete mp_obIn;
    delete mp_vesOut;
    delete mp_aesOut;
    delete mp_vInfoOut;
    delete mp_aInfoOut;
    Mp4DmxMcmd::PutEvent(0x1102, 0, 0);
}

// Returns the code it logs, so a caller can report and leave in one statement. Where the result is
// dropped, as for SetReadSize in SetInfo, the error is only logged and the pass goes on.
UInt32 Mp4DemultiplexFilter::Fail(UInt32 code, int line) const {
    Mp4DmxMcmd::PutErr(kLogLevel, code, kDmxSource, line);
    return code;
}

// Puts the measured state back to its start values. The stream kind matters most: the checks do
// not reset it, so between two runs it keeps the kind of the last parameter record.
UInt32 Mp4DemultiplexFilter::Run() {
    Mp4DmxMcmd::PutLog(__LINE__, "Mp4DemultiplexFilter::Run() START");
    mb_isVideoFirst = true;
    m_xferSize = m_vXferSize = m_aXferSize = m_obXferSize = m_obLengthFieldSize = 0;
    m_vInfoCountForXfer = m_aInfoCountForXfer = 0;
    m_streamKind = 0;
    Mp4DmxMcmd::PutEvent(0x1103, 0, 0);
    Mp4DmxMcmd::PutLog(__LINE__, "Mp4DemultiplexFilter::Run() END");
    return 0;
}

// Only reports the stop; sizes, counts and stream kind keep their values until the next Run.
UInt32 Mp4DemultiplexFilter::Stop() {
    Mp4DmxMcmd::PutLog(__LINE__, "Mp4DemultiplexFilter::Stop() START");
    Mp4DmxMcmd::PutEvent(0x1104, 0, 0);
    Mp4DmxMcmd::PutLog(__LINE__, "Mp4DemultiplexFilter::Stop() END");
    return 0;
}

// Has no work of its own: the bytes move in Xfer and the records in SetInfo.
UInt32 Mp4DemultiplexFilter::demultiplex() {
    Mp4DmxMcmd::PutLog(__LINE__, "Mp4DemultiplexFilter::demultiplex() START");
    Mp4DmxMcmd::PutLog(__LINE__, "Mp4DemultiplexFilter::demultiplex() END");
    return 0;
}

// Counts the extra bytes SetOutBandParam puts before AVC blocks. XferVideo writes all blocks of
// entry 0 once per parameter record, hence the product: one record and two blocks give two length
// fields, two records and two blocks give four. DSI blocks go in without a length field and add
// nothing.
UInt32 Mp4DemultiplexFilter::LengthFieldBytes(UInt32 parameterRecords) const {
    if (m_streamKind != mp4rec::kAvcParamSets || parameterRecords == 0) return 0;
    const BaseList* blocks = OutBandBlocks(mp_obList, 0);
    return blocks == nullptr ? 0 : parameterRecords * blocks->GetNum() * kAvcLengthField;
}

// Looks for one whole unit: video records up to an end, the out-of-band entries they name, audio
// records up to an end, and the stream bytes for both. If a part is not there yet it consumes
// nothing and the next call measures from zero again; only a read error hands records back here.
UInt32 Mp4DemultiplexFilter::CheckExecutableDemultiplex(Int32* p_status) {
    m_vXferSize = m_aXferSize = m_obXferSize = m_obLengthFieldSize = 0;
    m_vInfoCountForXfer = m_aInfoCountForXfer = 0;
    m_xferSize = 0;
    *p_status = STATUS_RUN;
    // The lists are filled anew from the plugs on each look, so the entries of the last one have
    // to go first.
    mp_vReadList->Clear();
    mp_aReadList->Clear();
    mp_obList->Clear();
    mp_streamList->Clear();

    UInt32 rc = mp_vReadIn->GetReadPointer(mp_vReadList);
    if (rc != 0) return Fail(rc, __LINE__);
    const UInt32 n = mp_vReadList->GetNum();
    if (n == 0) {
        Mp4DmxMcmd::PutDbg(__LINE__, "CheckDmx.NoVideoReadInfo ");
        *p_status = STATUS_NOT_YET;
        return 0;
    }
    Mp4DmxMcmd::PutDbgDec(__LINE__, " CheckDmx. GetVideoReadInfoCount ", n);
    UInt32 maxIndex = 0;
    UInt32 parameterRecords = 0;
    const Mp4VideoReadInfo* end = nullptr;
    for (UInt32 i = 0; i < n && end == nullptr; ++i) {
        const Mp4VideoReadInfo* r = VideoRecord(mp_vReadList, i);
        if (r == nullptr) return Fail(ER_INFO_TYPE, __LINE__);
        // Tested before the end of the unit, since a PI-end record may carry the end kind too and
        // must not close the unit. Its bytes are not added, but it still lies within the count of
        // records to pass on.
        if (r->info.infoType == mp4rec::kPiEnd) continue;
        if (r->readInfoKind == mp4rec::kInterleaveEnd) {
            // The count includes the end record: two access units and an end give 3. SetInfo must
            // release that record too, though it is not copied to the decoder.
            m_vInfoCountForXfer = i + 1;
            end = r;
            break;
        }
        switch (r->info.infoType) {
        case mp4rec::kAvcParamSets:
        case mp4rec::kMpeg4Dsi:
            m_streamKind = r->info.infoType;
            // Keeps the highest entry any record names, so one comparison below covers them all.
            if (r->outBandIndex > maxIndex) maxIndex = r->outBandIndex;
            m_obXferSize += r->info.auDataLength;
            ++parameterRecords;
            break;
        case mp4rec::kAccessUnit:
            m_vXferSize += r->info.auDataLength;
            break;
        case mp4rec::kReadError:
            // The records are handed back only when both markers have gone out. Otherwise they
            // stay, and the next look meets the same error and tries again. The status is
            // STATUS_NOT_YET either way, so nothing is transferred.
            if (SetReadErrorInfo() == 0) {
                MonLib::PutStr("### Error Info is Set!!! ");
                MonLib::PutStr("########### Erro Info Is Set\n");
                mp_vReadIn->SetReadSize(n);
            }
            *p_status = STATUS_NOT_YET;
            return 0;
        default:
            return Fail(ER_INFO_TYPE, __LINE__);
        }
    }
    // Without an end record the unit is still being read, and the sums so far are dropped at the
    // next look.
    if (end == nullptr) {
        Mp4DmxMcmd::PutDbg(__LINE__, "Check VideoReadInfo Not Executable ");
        *p_status = STATUS_NOT_YET;
        return 0;
    }

    rc = mp_obIn->GetReadPointer(mp_obList);
    if (rc != 0) return Fail(rc, __LINE__);
    // A highest index of 1 needs two entries. With no parameter record the index stays 0, so one
    // entry is asked for even then.
    if (maxIndex >= mp_obList->GetNum()) {
        Mp4DmxMcmd::PutDbg(__LINE__, "CheckDmx. OutBandInfo is Not Exist");
        Mp4DmxMcmd::PutDbg(__LINE__, "Check OutBandInfo Not Executable ");
        *p_status = STATUS_NOT_YET;
        return 0;
    }
    // Can only be worked out now, because it counts the blocks of entry 0 in the list just
    // fetched.
    m_obLengthFieldSize = LengthFieldBytes(parameterRecords);

    rc = mp_aReadIn->GetReadPointer(mp_aReadList);
    if (rc != 0) return Fail(rc, __LINE__);
    const UInt32 m = mp_aReadList->GetNum();
    if (m == 0) {
        Mp4DmxMcmd::PutDbg(__LINE__, "CheckDmx.NoAudioReadInfo ");
        *p_status = STATUS_NOT_YET;
        return 0;
    }
    // Unlike the video loop this one does not look at the kind of record: each one before the end
    // adds its length, a PI-end marker included.
    for (UInt32 j = 0; j < m; ++j) {
        const Mp4AudioReadInfo* r = AudioRecord(mp_aReadList, j);
        if (r == nullptr) return Fail(ER_INFO_TYPE, __LINE__);
        if (IsInterleaveEnd(r->readInfoKind, r->info.infoType)) {
            m_aInfoCountForXfer = j + 1;
            break;
        }
        m_aXferSize += r->info.auDataLength;
    }
    // A found end gives a count of at least 1, so 0 means that none was found.
    if (m_aInfoCountForXfer == 0) {
        Mp4DmxMcmd::PutDbg(__LINE__, "Check AudioReadInfo Not Executable ");
        *p_status = STATUS_NOT_YET;
        return 0;
    }

    // The parameter bytes are left out because they come from the out-of-band list and not from
    // the stream. Video of 3000 and audio of 500 bytes need 3500 in the stream; with 3400 the unit
    // waits.
    m_xferSize = m_vXferSize + m_aXferSize;
    rc = mp_streamIn->GetReadPointer(mp_streamList);
    if (rc != 0) return Fail(rc, __LINE__);
    UInt32 streamBytes = 0;
    rc = mp_streamList->GetStreamSize(&streamBytes);
    if (rc != 0) return Fail(rc, __LINE__);
    if (streamBytes < m_xferSize) {
        Mp4DmxMcmd::PutDbg(__LINE__, "StreamBufSize < xferSize");
        Mp4DmxMcmd::PutDbgDec(__LINE__, "StreamBufSize ", streamBytes);
        Mp4DmxMcmd::PutDbgDec(__LINE__, "xferSize", m_xferSize);
        *p_status = STATUS_NOT_YET;
        return 0;
    }
    // The end record of the video says which part lies first in the stream; Xfer has to copy in
    // that order.
    mb_isVideoFirst = end->isVideoFirst != 0;
    Mp4DmxMcmd::PutDbg(__LINE__, "********** PARAM of ChcExecDmx *************");
    Mp4DmxMcmd::PutDbgDec(__LINE__, " m_vXferSize         ", m_vXferSize);
    Mp4DmxMcmd::PutDbgDec(__LINE__, " m_aXferSize         ", m_aXferSize);
    Mp4DmxMcmd::PutDbgDec(__LINE__, " m_obXferSize        ", m_obXferSize);
    Mp4DmxMcmd::PutDbgDec(__LINE__, " m_vInfoCountForXfer ", m_vInfoCountForXfer);
    Mp4DmxMcmd::PutDbgDec(__LINE__, " m_aInfoCountForXfer ", m_aInfoCountForXfer);
    Mp4DmxMcmd::PutDbgDec(__LINE__, " b_isVideoFirst      ", mb_isVideoFirst ? 1 : 0);
    return 0;
}

// Compares the free room of both output rings with the sizes measured before and leaves the write
// lists filled for Xfer. Nothing is written here.
UInt32 Mp4DemultiplexFilter::CheckExecutableXfer(Int32* p_status) {
    mp_vesList->Clear();
    UInt32 rc = mp_vesOut->GetWritePointer(mp_vesList);
    if (rc != 0) return Fail(ER_VES_WRITE_PTR, __LINE__);
    UInt32 vesFree = 0;
    mp_vesList->GetStreamSize(&vesFree);
    // The parameter sets go in with their length fields: the room counts both.
    const UInt32 videoNeed = m_vXferSize + m_obXferSize + m_obLengthFieldSize;
    UInt32 aesFree = 0;
    bool ready = false;
    // Audio room is asked for only when the video fits, so a logged audio size of 0 can also mean
    // that it was not looked up.
    if (vesFree >= videoNeed) {
        mp_aesList->Clear();
        rc = mp_aesOut->GetWritePointer(mp_aesList);
        if (rc != 0) return Fail(ER_AES_WRITE_PTR, __LINE__);
        mp_aesList->GetStreamSize(&aesFree);
        ready = aesFree >= m_aXferSize;
    }
    // A unit without any bytes, such as one of markers alone, has nothing to move, so STATUS_SKIP
    // takes the place of the answer about room.
    if (m_xferSize == 0 && m_obXferSize == 0) {
        *p_status = STATUS_SKIP;
        return 0;
    }
    *p_status = ready ? STATUS_RUN : STATUS_NOT_YET;
    Mp4DmxMcmd::PutDbg(__LINE__, ready ? "==== true!" : "==== false!");
    Mp4DmxMcmd::PutDbgDec(__LINE__, "vesBufSize", vesFree);
    Mp4DmxMcmd::PutDbgDec(__LINE__, "xferNeedSize", videoNeed);
    Mp4DmxMcmd::PutDbgDec(__LINE__, "aesBufSize", aesFree);
    Mp4DmxMcmd::PutDbgDec(__LINE__, "xferNeedSize", m_aXferSize);
    return 0;
}

// Copies with the processor to the front of the video write list and moves that front on, so that
// what follows lands behind it. The ring may come in several pieces: 10 bytes into pieces of 6 and
// 20 are written as 6 and then 4.
UInt32 Mp4DemultiplexFilter::WriteVideoEs(const UInt8* bytes, UInt32 length) {
    while (length > 0) {
        void* p = nullptr;
        UInt32 size = 0;
        if (mp_vesList->Get(0, &p, &size) != 0) return Fail(ER_OB_BLOCK, __LINE__);
        // A piece without room must be removed: the copy length would be 0 and the loop would
        // never end.
        if (size == 0) {
            if (mp_vesList->Del(1) != 0) return Fail(ER_OB_BLOCK, __LINE__);
            continue;
        }
        const UInt32 k = length < size ? length : size;
        std::memcpy(p, bytes, k);
        const UInt32 rc = mp_vesList->Consume(k);
        if (rc != 0) return Fail(rc, __LINE__);
        bytes += k;
        length -= k;
    }
    return 0;
}

// Writes the blocks of one out-of-band entry in the form the stream kind asks for: AVC blocks each
// behind a length field, a DSI as it is. The byte count goes out through p_psXferSize, which is
// set to 0 first and so is valid after a failure as well.
UInt32 Mp4DemultiplexFilter::SetOutBandParam(const BaseList* blocks, UInt32 prePsXferSize, UInt32* p_psXferSize) {
    const UInt32 count = blocks->GetNum();
    Mp4DmxMcmd::PutDbgDec(__LINE__, " entryCount ", count);
    Mp4DmxMcmd::PutDbgDec(__LINE__, " prePsXferSize ", prePsXferSize);
    UInt32& written = *p_psXferSize;
    written = 0;
    for (UInt32 i = 0; i < count; ++i) {
        void* p = nullptr;
        UInt32 size = 0;
        // A null pointer is accepted only for an empty block, where nothing is read through it.
        if (blocks->Get(i, &p, &size) != 0 || (p == nullptr && size != 0)) return Fail(ER_OB_BLOCK, __LINE__);
        Mp4DmxMcmd::PutDbgDec(__LINE__, " copySize ", size);
        const auto* block = static_cast<const UInt8*>(p);
        UInt32 rc = 0;
        if (m_streamKind == mp4rec::kMpeg4Dsi) {
            Mp4DmxMcmd::PutDbg(__LINE__, " SetDSI ");
            // The record's length limits the DSI: a length of 20 with a block of 32 copies 20
            // bytes. For AVC sets the length is only logged and whole blocks are written.
            const UInt32 k = prePsXferSize < size ? prePsXferSize : size;
            rc = WriteVideoEs(block, k);
            if (rc == 0) written = k;
        } else if (m_streamKind == mp4rec::kAvcParamSets) {
            Mp4DmxMcmd::PutDbg(__LINE__, " SetSPS/PPS ");
            // The length goes in with the highest byte first: a block of 0x123 bytes gets 00 00 01
            // 23.
            const UInt8 length[kAvcLengthField] = {static_cast<UInt8>(size >> 24), static_cast<UInt8>(size >> 16),
                                                   static_cast<UInt8>(size >> 8), static_cast<UInt8>(size)};
            rc = WriteVideoEs(length, kAvcLengthField);
            if (rc == 0) rc = WriteVideoEs(block, size);
            // Counts a block only once its length field and its bytes are both in.
            if (rc == 0) written += size + kAvcLengthField;
        } else {
            return Fail(ER_STREAM_KIND, __LINE__);
        }
        if (rc != 0) return rc;
    }
    Mp4DmxMcmd::PutDbgDec(__LINE__, " psXferSize ", written);
    return 0;
}

// Goes through the records in order, so that parameter sets land ahead of the access units they
// precede. The two sums differ on purpose: access units count in both, parameter sets only in the
// video bytes, as they take nothing from the stream.
UInt32 Mp4DemultiplexFilter::XferVideo(UInt32* p_streamBytes, UInt32* p_videoBytes) {
    for (UInt32 i = 0; i < m_vInfoCountForXfer; ++i) {
        void* p = nullptr;
        UInt32 size = 0;
        if (mp_vReadList->Get(i, &p, &size) != 0 || p == nullptr) return Fail(ER_INFO_TYPE, __LINE__);
        auto* r = static_cast<Mp4VideoReadInfo*>(p);
        if (IsInterleaveEnd(r->readInfoKind, r->info.infoType)) continue;
        switch (r->info.infoType) {
        case mp4rec::kAccessUnit: {
            // Uses the same write list as WriteVideoEs, so both kinds of data share one position
            // in the ring; the copy itself belongs to the link list that Xfer executes at the end.
            const UInt32 rc = mp_streamList->DmaCopy(mp_vesList, r->info.auDataLength, mp_link);
            if (rc != 0) return Fail(rc, __LINE__);
            *p_streamBytes += r->info.auDataLength;
            *p_videoBytes += r->info.auDataLength;
            break;
        }
        case mp4rec::kAvcParamSets:
        case mp4rec::kMpeg4Dsi: {
            // A failure is logged and the pass goes on; the record states the bytes that
            // reached the ring, so the decoder's count stays true.
            const BaseList* blocks = OutBandBlocks(mp_obList, 0);
            UInt32 written = 0;
            if (blocks == nullptr) Fail(ER_OB_BLOCK, __LINE__);
            else SetOutBandParam(blocks, r->info.auDataLength, &written);
            // Overwrites the length in the read record, which SetInfo copies to the decoder
            // afterwards. AVC blocks of 20 and 8 bytes then state 28 plus two length fields.
            r->info.auDataLength = written;
            *p_videoBytes += written;
            break;
        }
        case mp4rec::kPiEnd:
            break;
        default:
            return Fail(ER_INFO_TYPE, __LINE__);
        }
    }
    return 0;
}

// Needs the lists and sizes of the checks. It gathers the copies of the unit in one link list,
// executes it, and only then tells the three plugs how much was read and written.
UInt32 Mp4DemultiplexFilter::Xfer() {
    Mp4DmxMcmd::PutLog(__LINE__, "Mp4DemultiplexFilter::Xfer() START");
    mp_link->Clear();
    UInt32 streamBytes = 0;
    UInt32 videoBytes = 0;
    for (int pass = 0; pass < 2; ++pass) {
        // With video first, pass 0 is video and pass 1 audio; otherwise the comparison turns the
        // order round. The stream list is used up from the front, so a wrong order would send
        // audio bytes to the video ring.
        const bool video = (pass == 0) == mb_isVideoFirst;
        if (video) {
            const UInt32 rc = XferVideo(&streamBytes, &videoBytes);
            if (rc != 0) return rc;
        } else if (m_aXferSize > 0) {
            // One copy serves all audio records, because the audio of a unit lies in one run in
            // the stream.
            const UInt32 rc = mp_streamList->DmaCopy(mp_aesList, m_aXferSize, mp_link);
            if (rc != 0) return Fail(rc, __LINE__);
            streamBytes += m_aXferSize;
        }
    }
    // Must come before the sizes are reported: earlier, the reader could reuse stream room not yet
    // copied and the decoder could read bytes that have not arrived.
    UInt32 rc = mp_link->Execute();
    if (rc != 0) return Fail(rc, __LINE__);
    if (mp_streamIn->SetReadSize(streamBytes) != 0) return Fail(ER_STREAM_READ_SIZE, __LINE__);
    rc = mp_vesOut->SetWriteSize(videoBytes);
    // This one code is passed on unchanged, so the caller can tell it from other failures, which
    // get the filter's own code for the plug.
    if (rc == 0x50000004) return Fail(rc, __LINE__);
    if (rc != 0) return Fail(ER_VES_WRITE_SIZE, __LINE__);
    rc = mp_aesOut->SetWriteSize(m_aXferSize);
    if (rc == 0x50000004) return Fail(rc, __LINE__);
    if (rc != 0) return Fail(ER_AES_WRITE_SIZE, __LINE__);
    Mp4DmxMcmd::PutLog(__LINE__, "Mp4DemultiplexFilter::Xfer() END");
    return 0;
}

UInt32 Mp4DemultiplexFilter::CheckExecutableSetInfo(Int32* p_status) {
    mp_vInfoList->Clear();
    if (mp_vInfoOut->GetWritePointer(mp_vInfoList) != 0) return Fail(ER_VINFO_WRITE_PTR, __LINE__);
    // Asks for more free entries than records, although the end record is not copied: a count of 3
    // needs at least 4 free. The audio test below works the same way.
    if (mp_vInfoList->GetNum() <= m_vInfoCountForXfer) {
        Mp4DmxMcmd::PutDbgDec(__LINE__, "empty VinfoList count", mp_vInfoList->GetNum());
        Mp4DmxMcmd::PutDbgDec(__LINE__, "m_vInfoCountForXfer", m_vInfoCountForXfer);
        *p_status = STATUS_NOT_YET;
        return 0;
    }
    mp_aInfoList->Clear();
    if (mp_aInfoOut->GetWritePointer(mp_aInfoList) != 0) return Fail(ER_AINFO_WRITE_PTR, __LINE__);
    if (mp_aInfoList->GetNum() <= m_aInfoCountForXfer) {
        Mp4DmxMcmd::PutDbgDec(__LINE__, "empty AinfoList count", mp_aInfoList->GetNum());
        Mp4DmxMcmd::PutDbgDec(__LINE__, "m_aInfoCountForXfer", m_aInfoCountForXfer);
        *p_status = STATUS_NOT_YET;
        return 0;
    }
    Mp4DmxMcmd::PutDbg(__LINE__, "==== true!");
    *p_status = STATUS_RUN;
    return 0;
}

// Copies the info part of each record to the decoder's lists and then releases the read records.
// It relies on the write lists from CheckExecutableSetInfo and runs after Xfer, which corrects the
// lengths of parameter records.
UInt32 Mp4DemultiplexFilter::SetInfo() {
    Mp4DmxMcmd::PutLog(__LINE__, "Mp4DemultiplexFilter::SetInfo() START");
    UInt32 copied = 0;
    for (UInt32 i = 0; i < m_vInfoCountForXfer; ++i) {
        const Mp4VideoReadInfo* r = VideoRecord(mp_vReadList, i);
        if (r == nullptr) return Fail(ER_VINFO_ENTRY, __LINE__);
        // End records are skipped, so copied runs behind i and the output has no gaps. An access
        // unit, a PI-end, an access unit and an end make 3 output entries, while 4 read records
        // are released.
        if (IsInterleaveEnd(r->readInfoKind, r->info.infoType)) continue;
        if (!PutEntry(mp_vInfoList, copied, &r->info, sizeof(r->info))) return Fail(ER_VINFO_ENTRY, __LINE__);
        ++copied;
    }
    Mp4DmxMcmd::PutDbg(__LINE__, "**** Set Info Count *********************");
    Mp4DmxMcmd::PutDbgDec(__LINE__, " VideoReadInfoSetCount ", m_vInfoCountForXfer);
    Mp4DmxMcmd::PutDbgDec(__LINE__, " VideoInfoSetCount     ", copied);
    UInt32 rc = mp_vInfoOut->SetWriteSize(copied);
    if (rc == 0x50000004) return Fail(rc, __LINE__);
    if (rc != 0) return Fail(ER_VINFO_WRITE_SIZE, __LINE__);
    // By now the decoder has the records, so a failure here is logged and the audio part still
    // follows.
    if (mp_vReadIn->SetReadSize(m_vInfoCountForXfer) != 0) Fail(ER_VREAD_DEL, __LINE__);
    if (mp_vReadList->Del(m_vInfoCountForXfer) != 0) return Fail(ER_VREAD_DEL, __LINE__);

    copied = 0;
    // Audio goes the same way with its own count; the number of entries need not match that of the
    // video.
    for (UInt32 j = 0; j < m_aInfoCountForXfer; ++j) {
        const Mp4AudioReadInfo* r = AudioRecord(mp_aReadList, j);
        if (r == nullptr) return Fail(ER_AINFO_ENTRY, __LINE__);
        if (IsInterleaveEnd(r->readInfoKind, r->info.infoType)) continue;
        if (!PutEntry(mp_aInfoList, copied, &r->info, sizeof(r->info))) return Fail(ER_AINFO_ENTRY, __LINE__);
        ++copied;
    }
    Mp4DmxMcmd::PutDbgDec(__LINE__, " AudioReadInfoSetCount ", m_aInfoCountForXfer);
    Mp4DmxMcmd::PutDbgDec(__LINE__, " AudioInfoSetCount     ", copied);
    rc = mp_aInfoOut->SetWriteSize(copied);
    if (rc != 0) return Fail(rc == 0x50000004 ? rc : ER_AINFO_WRITE_SIZE, __LINE__);
    if (mp_aReadIn->SetReadSize(m_aInfoCountForXfer) != 0) Fail(ER_AREAD_DEL, __LINE__);
    if (mp_aReadList->Del(m_aInfoCountForXfer) != 0) return Fail(ER_AREAD_DEL, __LINE__);
    Mp4DmxMcmd::PutLog(__LINE__, "Mp4DemultiplexFilter::SetInfo() END");
    return 0;
}

// Sends one record without stream data to each decoder; all fields but the type are zero. It
// fetches its own write lists, because it can be called from the first check, before
// CheckExecutableSetInfo has filled them.
UInt32 Mp4DemultiplexFilter::SetMarkerInfo(UInt8 infoType) {
    DecodeVideoInfo video{};
    video.infoType = infoType;
    mp_vInfoList->Clear();
    if (mp_vInfoOut->GetWritePointer(mp_vInfoList) != 0 || !PutEntry(mp_vInfoList, 0, &video, sizeof(video))) {
        return Fail(ER_VINFO_ENTRY, __LINE__);
    }
    if (mp_vInfoOut->SetWriteSize(1) != 0) return Fail(ER_VINFO_WRITE_SIZE, __LINE__);
    DecodeAudioInfo audio{};
    audio.infoType = infoType;
    mp_aInfoList->Clear();
    if (mp_aInfoOut->GetWritePointer(mp_aInfoList) != 0 || !PutEntry(mp_aInfoList, 0, &audio, sizeof(audio))) {
        return Fail(ER_AINFO_ENTRY, __LINE__);
    }
    if (mp_aInfoOut->SetWriteSize(1) != 0) return Fail(ER_AINFO_WRITE_SIZE, __LINE__);
    return 0;
}

// Called when a read record reports an error; the marker it sends has the PI-end type, while
// SetErrorInfo sends the read-error type.
UInt32 Mp4DemultiplexFilter::SetReadErrorInfo() { return SetMarkerInfo(mp4rec::kPiEnd); }

UInt32 Mp4DemultiplexFilter::SetErrorInfo() { return SetMarkerInfo(mp4rec::kReadError); }
