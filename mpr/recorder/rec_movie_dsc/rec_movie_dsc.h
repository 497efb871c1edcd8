// RecMovieDsc: the still camera's MP4 movie recording (recording type 9). The sequence of
// RecMovie, with the creation time filled in at SetRecParam, media full decided from the
// remaining capacity, larger encoder tables, and at the end of every recording the
// recorded file's times read from the writer and reported (callback 13) before callback 6.
#pragma once

#include "mpr/recorder/mrec_flt_mgr.h"
#include "mpr/recorder/rec_movie.h"

class RecMovieDsc : public RecMovie {
public:
    // Callback 13: {creation time, modification time, duration in milliseconds}.
    struct FileInfoReport {
        UInt8 creationTime[10];
        UInt8 modificationTime[10];
        UInt32 durationMs;
    };
    static_assert(sizeof(FileInfoReport) == 24, "callback 13 is 24 bytes");

    RecMovieDsc(Recorder* owner, FeaMMgr* mmgr);
    ~RecMovieDsc() override;

    // The movie recorder's media factory: this media for the MP4 type 9, the movie with DCF
    // thumbnail for type 5, none for others.
    static RecMedia* Make(UInt32 type, Recorder* owner, FeaMMgr* mmgr);

    void SetRecParam(const MovieRecParam& param) override;
    UInt32 CheckRecRemain(const void* payload, UInt32 size) override;
    // The report of a recording whose writer answered with info (or failed with code).
    FileInfoReport BuildReport(const RecFileInfo* info, UInt32 code) const;

protected:
    UInt32 EncoderTableSize() const override { return 256; }
    void WriteEndLastRecordingUnit() override;
    void BeforeReady() override;

private:
    UInt32 ReadFileInfo(RecFileInfo* out);

    // The file information of recordings not yet reported, read before the writer readied
    // the next one (a writer keeps it only until then), oldest first.
    RecFileInfo m_kept[2] = {};
    UInt32 m_keptCode[2] = {};
    UInt32 m_keptCount = 0;
};
