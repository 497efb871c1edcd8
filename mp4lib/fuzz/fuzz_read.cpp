// libFuzzer target: the header scan and the editing read (styles 0 to 3) of a file in
// memory, then a rewrite of what was read. Built with -DCAMERA_FUZZ=ON and clang.
#include <cstddef>
#include <cstdint>

#include "mp4lib/testfile/mp4_test_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Mp4TestFile file;
    file.Assign(data, size);
    file.SetReadMode(true);
    UInt32 status = 0;
    {
        qmf_Handle* handle = nullptr;
        if (mp4_ApCm_NewMovie(&handle) != 0) return 0;
        mp4_ApCm_SetFileDes(handle, &file);
        mp4_ApCm_SetReadOption(handle, 0, size % 2);
        mp4_ApPs_ReadMovieInfo(handle, 0x1F, &status);
        mp4_ApCm_DeleteMovie(handle);
    }
    for (UInt32 style = 0; style <= 3; ++style) {
        qmf_Handle* handle = nullptr;
        if (mp4_ApCm_NewMovie(&handle) != 0) return 0;
        mp4_ApCm_SetFileDes(handle, &file);
        if (mp4_ApPs_ReadMovieResForEdit(handle, &status, style) == 0 && handle->mp_movie != nullptr) {
            Mp4TestFile copy;
            mp4_ApCm_SetFileDes(handle, &copy);
            UInt64 moov = 0, media = 0;
            if (mp4_ApRc_GetAtomPosition(handle, 2, 0, &moov, &media) == 0)
                mp4_ApRc_WriteMovieRes(handle, 0, moov, 0, 0, nullptr, nullptr);
            for (qmf_Track* t = handle->mp_movie->mp_firstTrack; t != nullptr; t = t->mp_next) {
                UInt32 mediaTime = 0;
                mp4_ApPs_GetMediaTime(t, t->m_tkhd.m_duration / 2, 1, &mediaTime);
                for (qmf_SampleEntry* e = t->m_stsd.mp_first; e != nullptr; e = e->mp_next) {
                    qmf_DecoderConfig config{};
                    mp4_ApPs_GetDecoderConfig(e, &config);
                }
                Mp4ExpandSamples(t);
            }
        }
        mp4_ApCm_DeleteMovie(handle);
    }
    return 0;
}
