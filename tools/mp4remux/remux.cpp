/*
 * Copies the samples of an MP4 movie into a new camera-style file, plain or fragmented, and also
 * dumps, lists, looks up and trims what the MP4 library reads. Both copies start in set_up_copy,
 * which reads the input, gathers the samples and edits of its video and sound tracks and makes the
 * matching output tracks; the callers then add the samples, settle offsets, move the bytes and
 * write the boxes. A Handles object owns the two movies, and the KeptTrack list points into them.
 * Results are UInt32 values, with 0 for success.
 */
#include "tools/mp4remux/remux.h"

#include <algorithm>
#include <cstdarg>
#include <cinttypes>
#include <cstring>
#include <vector>

#include "mp4lib/qmf.h"
#include "mp4lib/testfile/mp4_test_file.h"

namespace {

// set_up_copy picks between these two minor versions: the first when a kept track has an 'avc1'
// description, the second otherwise.
constexpr UInt32 kCameraMinorAvc = 0x012B0058;
constexpr UInt32 kCameraMinorOther = 0x012B0059;
// Ticks per second of the output movie. Edit durations are converted to it, so 300 ticks at an
// input scale of 600 become 45000.
constexpr UInt32 kCameraMovieScale = 90000;
constexpr UInt16 kCameraLanguage = 0x55C4;
constexpr Int32 kFormatType = 5;

// Owns both movies and deletes whichever were made, so an early return in a copy leaks neither.
// Declare it before the KeptTrack list, whose pointers lead into these movies, so that it is
// destroyed after that list.
struct Handles {
    qmf_Handle* mp_in = nullptr;
    qmf_Handle* mp_out = nullptr;
    ~Handles() {
        if (mp_in != nullptr) mp4_ApCm_DeleteMovie(mp_in);
        if (mp_out != nullptr) mp4_ApCm_DeleteMovie(mp_out);
    }
};

// A run of consecutive samples of one track that shared a chunk in the input. The copy moves such
// runs whole and sorts them by m_inputOffset, the position of the run's first sample.
struct Chunk {
    UInt64 m_inputOffset;
    UInt32 m_track;        // index into the kept tracks
    UInt32 m_firstSample;  // into the track's samples
    UInt32 m_count;
};

// One row of an edit list. A duration of 0 is written out as the whole media, and the rate is
// 16.16 fixed point, so 0x00010000 is normal speed.
struct Edit {
    UInt32 m_duration;  // in the input's movie time scale
    Int32 m_mediaTime;  // -1: an empty edit
    UInt32 m_rate;
};

// A video or sound track on its way to the output. Both track pointers are borrowed from the
// movies in Handles; mp_out stays null until set_up_copy has added the output track.
struct KeptTrack {
    qmf_Track* mp_in;
    qmf_Track* mp_out;
    std::vector<Mp4Sample> m_samples;
    std::vector<qmf_SampleEntry*> m_entries;  // output descriptions by input number - 1
    std::vector<Edit> m_edits;
    // The camera file's composition offsets are unsigned: negative ones are raised by this
    // much, and the edits start that much later in the media, so every sample keeps its time.
    UInt32 m_compositionShift = 0;
    // A picture track's empty edit ahead of its own, in the camera's movie time scale: the
    // wait for sound that begins with its encoder's priming (priming_as_camera_lead).
    UInt32 m_leadingEmpty = 0;
};

// The input's edit list, read through the library's accessors.
std::vector<Edit> input_edits(const qmf_Track* track) {
    // Columns 0, 1 and 2 of a row are duration, media time and rate. The first row that cannot be
    // read ends the list, and the rows before it are kept. The cast turns a stored 0xFFFFFFFF into
    // -1, the mark of an empty edit.
    std::vector<Edit> edits;
    const qmf_Elst& list = track->m_edts.m_elst;
    for (UInt32 i = 0; i < list.m_entryCount; ++i) {
        UInt32 duration = 0, media = 0, rate = 0;
        if (qmf_GetEditEntryValue(&list, i, 0, &duration) != 0 || qmf_GetEditEntryValue(&list, i, 1, &media) != 0 ||
            qmf_GetEditEntryValue(&list, i, 2, &rate) != 0)
            break;
        edits.push_back(Edit{duration, static_cast<Int32>(media), rate});
    }
    return edits;
}

// The box of `type` among the boxes of bytes[0, length), or null; *size its payload's length.
const UInt8* find_child_box(const UInt8* bytes, UInt32 length, UInt32 type, UInt32* size) {
    // `at` never passes `length`, because a box larger than the rest ends the search below, so the
    // unsigned subtraction cannot wrap. Fewer than 8 bytes left means there is no room for another
    // header.
    for (UInt32 at = 0; length - at >= 8;) {
        UInt32 boxSize = (UInt32{bytes[at]} << 24) | (UInt32{bytes[at + 1]} << 16) | (UInt32{bytes[at + 2]} << 8) | bytes[at + 3];
        UInt32 boxType = (UInt32{bytes[at + 4]} << 24) | (UInt32{bytes[at + 5]} << 16) | (UInt32{bytes[at + 6]} << 8) | bytes[at + 7];
        // Sizes 0 and 1, which in MP4 mean "to the end" and "64-bit size follows", are below 8 and
        // so end the search as well. Without the lower bound a size of 0 would loop forever.
        if (boxSize < 8 || boxSize > length - at) return nullptr;
        if (boxType == type) {
            *size = boxSize - 8;
            // With a 12-byte box followed by a 40-byte one of the wanted type, `at` is 12, the
            // payload starts at byte 20 and *size is 32. The pointer leads into the caller's
            // bytes; nothing is copied.
            return bytes + at + 8;
        }
        at += boxSize;
    }
    return nullptr;
}

// A sound entry in the older layout keeps its 'esds' inside a 'wave' box, which the library
// holds as raw bytes: the descriptor's bytes from there (after its version and flags).
const UInt8* esds_in_wave(const qmf_SampleEntry* entry, UInt32* length) {
    for (const qmf_RawBox* raw : entry->mp_extra) {
        // m_size counts the 8-byte box header, which mp_payload does not hold. Testing for 8 first
        // keeps the subtraction below from wrapping.
        if (raw == nullptr || raw->m_type != qmf_Fourcc("wave") || raw->m_size < 8) continue;
        UInt32 size = 0;
        const UInt8* esds = find_child_box(raw->mp_payload, raw->m_size - 8, qmf_Fourcc("esds"), &size);
        // An 'esds' payload opens with one version byte and three flag bytes. A 32-byte payload
        // thus gives a 28-byte descriptor, and one of 4 bytes or fewer holds none. The result
        // points into the input movie and lasts only as long as that does.
        if (esds != nullptr && size > 4) {
            *length = size - 4;
            return esds + 4;
        }
    }
    return nullptr;
}

// Hands `result` back unchanged, so a caller can report and return in one statement. The text is
// the step, a colon and the result's name; a null `error` skips it.
UInt32 fail(std::string* error, const char* step, UInt32 result) {
    if (error != nullptr) {
        error->assign(step);
        error->append(": ");
        error->append(qmf_ResultName(result));
    }
    return result;
}

// Makes the output description that matches `from` and appends it to m_entries. Anything not
// visual is taken as sound. The first failing library call stops the rest through `r`, and an
// entry is appended only when every step succeeded.
UInt32 copy_entry(KeptTrack* kept, qmf_SampleEntry* from, qmf_DataRefEntry* ref) {
    qmf_SampleEntry* to = nullptr;
    UInt32 r;
    if (from->m_part == QMF_PART_VISUAL) {
        qmf_VideoSampleDesParam param{from->m_type, ref, from->m_visual.m_width, from->m_visual.m_height,
                                      from->m_visual.m_horizontalResolution, from->m_visual.m_verticalResolution,
                                      kFormatType};
        r = mp4_ApRc_AddVideoSampleDes(kept->mp_out, &param, &to);
        if (r == 0 && from->mp_avcC != nullptr) {
            const qmf_AvcC& c = *from->mp_avcC;
            // The low two bits of the length byte hold the size of the NAL length prefix minus
            // one, so 3 means 4-byte prefixes. The sample bytes are copied unchanged, so this
            // value has to carry over with them.
            const UInt8 config[4] = {c.m_profile, c.m_compatibility, c.m_level, static_cast<UInt8>(c.m_lengthByte & 3)};
            r = mp4_ApRc_SetAVCConfig(to, config);
            // One loop handles both kinds, sequence sets first; comparing the array with mp_sps
            // picks the matching call. A missing array is skipped, and a failure stops both loops
            // from adding more.
            for (qmf_PagedArray* sets : {c.mp_sps, c.mp_pps}) {
                for (UInt32 i = 0; r == 0 && sets != nullptr && i < sets->m_count; ++i) {
                    qmf_ParamSet set{};
                    qmf_PagedArray_Get(sets, i, &set);
                    r = sets == c.mp_sps ? mp4_ApRc_AddAVCSeqParamSet(to, set.m_length, set.mp_bytes)
                                         : mp4_ApRc_AddAVCPicParamSet(to, set.m_length, set.mp_bytes);
                }
            }
            // The High-profile extension (chroma format, bit depths, extended sets) goes along
            // unchanged; the movie owns it from here (freed with the configuration).
            if (r == 0 && c.m_extensionLength > 0 && to->mp_avcC != nullptr && to->mp_avcC->mp_extension == nullptr) {
                // The block comes from the library's own allocator because the library will be the
                // one to free it. A block from new or malloc could not be handed over this way.
                auto* extension = static_cast<UInt8*>(qmf_Malloc(c.m_extensionLength));
                if (extension == nullptr) {
                    r = QMF_ERCD_MALLOC;
                } else {
                    // The input movie frees its own extension when it is deleted, so the bytes are
                    // duplicated; sharing the pointer would free one block twice.
                    std::memcpy(extension, c.mp_extension, c.m_extensionLength);
                    to->mp_avcC->mp_extension = extension;
                    to->mp_avcC->m_extensionLength = c.m_extensionLength;
                }
            }
        }
    } else {
        qmf_AudioSampleDesParam param{from->m_type, ref, from->m_audio.m_channelCount, from->m_audio.m_sampleRate};
        r = mp4_ApRc_AddAudioSampleDes(kept->mp_out, &param, &to);
    }
    // A descriptor held directly by the entry is preferred, for pictures and sound alike. The
    // search inside 'wave' is for sound only, and finding nothing there is no error: the
    // description then goes without one.
    if (r == 0 && from->mp_esds != nullptr && from->mp_esds->m_length > 0) {
        r = mp4_ApRc_SetMpeg4ESDes(to, from->mp_esds->m_length, from->mp_esds->mp_bytes);
    } else if (r == 0 && from->m_part != QMF_PART_VISUAL) {
        UInt32 length = 0;
        const UInt8* descriptor = esds_in_wave(from, &length);
        if (descriptor != nullptr) r = mp4_ApRc_SetMpeg4ESDes(to, length, descriptor);
    }
    // Appended in the order of the input's descriptions, with no gaps, which is what lets a
    // sample's description number n be looked up as m_entries[n - 1].
    if (r == 0) kept->m_entries.push_back(to);
    return r;
}

// The input's edits in the camera's movie time scale (a segment cut to the media it maps; the
// library refuses longer ones), each non-empty one moved by the composition shift; a shifted
// track without edits gets one that shows its whole media from the shifted start.
UInt32 write_edits(const KeptTrack& k, UInt32 inputScale) {
    if (k.m_edits.empty() && k.m_compositionShift == 0 && k.m_leadingEmpty == 0) return 0;
    qmf_Track* out = k.mp_out;
    if (k.m_leadingEmpty != 0) {
        // Edits play in list order, so the wait has to be added before the edits that show media.
        if (UInt32 r = mp4_ApRc_AddEdit(out, k.m_leadingEmpty, -1, 0x00010000); r != 0) return r;
    }
    // The media's length in movie ticks: 96000 units at 48000 per second give 180000. The 64-bit
    // product keeps long media from overflowing, and a zero time scale gives 0 instead of a
    // division by zero.
    UInt64 media = out->m_mdhd.m_timeScale == 0
                       ? 0
                       : UInt64{out->m_mdhd.m_duration} * kCameraMovieScale / out->m_mdhd.m_timeScale;
    std::vector<Edit> edits = k.m_edits;
    // A track that needs a shift or a leading wait but has no edits gets one normal-speed edit
    // from media time 0. Its duration of 0 is replaced by the whole media below.
    if (edits.empty()) edits.push_back(Edit{0, 0, 0x00010000});
    for (const Edit& e : edits) {
        // An edit of 1500 ticks at an input scale of 600 becomes 225000. Without a duration or an
        // input scale to convert by, the whole media length is used.
        UInt64 duration = e.m_duration == 0 || inputScale == 0 ? media : UInt64{e.m_duration} * kCameraMovieScale / inputScale;
        if (k.m_edits.empty()) duration = media;
        Int32 mediaTime = e.m_mediaTime;
        // An empty edit has no place in the media, so it is neither shifted nor clipped; adding
        // the shift to -1 would turn it into an ordinary edit. The sum is taken in 64 bits and
        // held at the largest Int32.
        if (mediaTime != -1) {
            mediaTime = static_cast<Int32>(std::min<Int64>(Int64{mediaTime} + k.m_compositionShift, 0x7FFFFFFF));
            if (duration > media) duration = media;
        }
        if (duration > 0xFFFFFFFFu) duration = 0xFFFFFFFFu;
        // The conversion rounds down: 1 tick at an input scale of 1000000 gives 0.
        if (duration == 0) continue;  // nothing left of it at this time scale
        UInt32 r = mp4_ApRc_AddEdit(out, static_cast<UInt32>(duration), mediaTime, e.m_rate);
        if (r != 0) return r;
    }
    return 0;
}

// Copies `count` bytes between absolute positions. Both files are positioned on each call, so
// callers may read and write elsewhere in between. The buffer only grows and is shared across
// calls, which saves an allocation per sample. A short read or write is a file error.
UInt32 copy_bytes(Mp4FileIf* in, Mp4FileIf* out, UInt64 from, UInt64 to, UInt32 count, std::vector<UInt8>* buffer) {
    if (buffer->size() < count) buffer->resize(count);
    if (qmf_SeekAbs(in, from) != 0 || qmf_port_Read(buffer->data(), count, in) != count) return QMF_ERCD_FILE;
    if (qmf_SeekAbs(out, to) != 0 || qmf_port_Write(buffer->data(), count, out) != count) return QMF_ERCD_FILE;
    return 0;
}

}  // namespace

namespace {

// A handle with `in` read for editing, or for playback (the tables' entries read as the
// queries need them); null after a failure (its result in *result).
qmf_Handle* open_movie(Mp4FileIf* in, UInt32* result, bool playback = false) {
    qmf_Handle* handle = nullptr;
    UInt32 status = 0;
    UInt32 r = mp4_ApCm_NewMovie(&handle);
    if (r == 0) r = mp4_ApCm_SetFileDes(handle, in);
    if (r == 0) r = playback ? mp4_ApPs_ReadMovieRes(handle, &status, 3) : mp4_ApPs_ReadMovieResForEdit(handle, &status, 1);
    *result = r;
    if (r != 0 && handle != nullptr) {
        mp4_ApCm_DeleteMovie(handle);
        handle = nullptr;
    }
    return handle;
}

// Every sample of a track read for playback, in order: fn(number, info, decode time, duration).
template <class Fn>
UInt32 each_sample(qmf_Track* track, Fn fn) {
    // Sample numbers run from 1 to the count. The first failing query ends the walk and is
    // returned, but `fn` has by then seen the samples before it, so a caller must be ready for a
    // partial run.
    UInt32 count = 0;
    UInt32 r = mp4_ApPs_GetSampleCount(track, &count);
    for (UInt32 n = 1; r == 0 && n <= count; ++n) {
        qmf_SampleInfo info{};
        UInt32 decodeTime = 0, duration = 0;
        r = mp4_ApPs_GetSampleInfo(track, n, 0, &info);
        if (r == 0) r = mp4_ApPs_GetSampleTime(track, n, &decodeTime, &duration);
        if (r == 0) fn(n, info, decodeTime, duration);
    }
    return r;
}

// A fragmented input's samples lie in its movie fragments, which a read for editing leaves
// aside (its tables describe the initial movie only): each kept track takes its samples from
// a playback read of the same file, whose queries walk the fragments. Samples that follow
// each other in the file with one description count as one chunk, as the copy writes them.
UInt32 fragment_samples(Mp4FileIf* in, std::vector<KeptTrack>& kept, std::string* error) {
    UInt32 r = 0;
    // The second movie is independent of the one being edited and is deleted before returning, so
    // samples are stored by value. If opening fails, `r` is already set and the loop makes no
    // queries.
    qmf_Handle* handle = open_movie(in, &r, true);
    for (KeptTrack& k : kept) {
        qmf_Track* track = nullptr;
        // The two reads have separate track objects, so the track ID is what links a kept track to
        // its counterpart.
        if (r == 0) r = mp4_ApPs_GetTrackById(handle, k.mp_in->m_tkhd.m_trackId, &track);
        // set_up_copy has already filled this list from the initial movie's tables; those samples
        // must go, or they would stand beside the ones from the fragments.
        k.m_samples.clear();
        UInt32 chunk = 0;
        if (r == 0) {
            r = each_sample(track, [&](UInt32, const qmf_SampleInfo& info, UInt32 decodeTime, UInt32 duration) {
                if (!k.m_samples.empty()) {
                    const Mp4Sample& last = k.m_samples.back();
                    // After a sample at 1000 of 200 bytes, one at 1200 with the same description
                    // stays in the chunk. One at 5000, or one with another description, starts the
                    // next.
                    if (info.m_offset != last.m_offset + last.m_size || info.m_descriptionIndex != last.m_description)
                        ++chunk;
                }
                k.m_samples.push_back(Mp4Sample{info.m_offset, info.m_size, decodeTime, duration,
                                                static_cast<Int32>(info.m_compositionOffset), info.m_sync != 0, chunk,
                                                info.m_descriptionIndex});
            });
        }
    }
    if (handle != nullptr) mp4_ApCm_DeleteMovie(handle);
    return r != 0 ? fail(error, "fragments", r) : 0;
}

// Sound whose one edit skips its first frame (the priming an AAC encoder puts ahead of the
// sound; ffmpeg's edit starts the sound at media time 1024) is written the way the camera
// writes its own: the sound shows its whole media from 0 and the pictures wait for it with a
// leading empty edit, as long as the priming but shorter than one sound frame, the longest
// the camera's reader takes (it refuses a sound edit that starts inside the media). One sound
// track and picture tracks whose edits start with their media qualify; a longer skip is no
// priming and keeps its edit.
void priming_as_camera_lead(std::vector<KeptTrack>& kept) {
    KeptTrack* sound = nullptr;
    for (KeptTrack& k : kept) {
        if (k.mp_in->m_hdlr.m_handlerType != qmf_Fourcc("soun")) continue;
        if (sound != nullptr) return;
        sound = &k;
    }
    if (sound == nullptr || sound->m_edits.size() != 1 || sound->m_compositionShift != 0 || sound->m_samples.empty())
        return;
    const Edit& edit = sound->m_edits.front();
    const UInt32 scale = sound->mp_in->m_mdhd.m_timeScale, frame = sound->m_samples.front().m_duration;
    // The skip must run at normal speed, start after 0 and be no longer than the first sound
    // frame. Testing for a positive time first also makes the cast to unsigned harmless, and a
    // zero scale would be a division by zero below.
    if (edit.m_rate != 0x00010000 || edit.m_mediaTime <= 0 || scale == 0 || frame == 0 ||
        static_cast<UInt32>(edit.m_mediaTime) > frame)
        return;
    // Both lengths in movie ticks. At 48000 Hz a skip of 1024 with 1024-unit frames gives 1920 for
    // each, so the lead becomes 1919; at 44100 Hz each is 2089 and the lead 2088.
    const UInt64 priming = UInt64{static_cast<UInt32>(edit.m_mediaTime)} * kCameraMovieScale / scale;
    const UInt64 frameTicks = UInt64{frame} * kCameraMovieScale / scale;
    // Below 2 ticks, frameTicks - 1 would leave a lead of 0, or wrap when the frame itself rounds
    // to 0.
    if (frameTicks < 2) return;
    const UInt32 lead = static_cast<UInt32>(std::min<UInt64>(priming, frameTicks - 1));
    bool pictures = false;
    for (const KeptTrack& k : kept) {
        if (&k == sound) continue;
        for (const Edit& e : k.m_edits)
            if (e.m_mediaTime == -1) return;  // a picture that waits already: not the camera's form
        pictures = true;
    }
    // With no picture track there is nothing to hold back, and the sound keeps its edit. The lead
    // is 0 when the skip rounds to nothing at this scale.
    if (!pictures || lead == 0) return;
    for (KeptTrack& k : kept) {
        if (&k != sound) k.m_leadingEmpty = lead;
    }
    // With no edits and no shift left, the track is given the automatic edit in set_up_copy, and
    // write_edits adds nothing to it.
    sound->m_edits.clear();
}

// Reads `in` for editing and makes the camera movie's tracks and descriptions in h.mp_out,
// one kept track per video or sound track of the input. Without edits of their own, sound
// tracks get the camera's automatic edit when `automaticEdits`. Non-zero `fragmentOptions`
// start fragmented writing before the tracks are made.
UInt32 set_up_copy(Mp4FileIf* in, Mp4FileIf* out, bool automaticEdits, UInt32 fragmentOptions, Handles& h,
                   std::vector<KeptTrack>& kept, std::string* error) {
    UInt32 status = 0;
    UInt32 r = mp4_ApCm_NewMovie(&h.mp_in);
    if (r == 0) r = mp4_ApCm_SetFileDes(h.mp_in, in);
    if (r == 0) r = mp4_ApPs_ReadMovieResForEdit(h.mp_in, &status, 1);
    if (r != 0) return fail(error, "read", r);
    qmf_Movie* source = h.mp_in->mp_movie;
    bool avc = false;
    for (qmf_Track* t = source->mp_firstTrack; t != nullptr; t = t->mp_next) {
        UInt32 handler = t->m_hdlr.m_handlerType;
        // Tracks of other kinds, such as text or metadata, are left out, so an index into `kept`
        // need not match the track's place in the input.
        if (handler != qmf_Fourcc("vide") && handler != qmf_Fourcc("soun")) continue;
        kept.push_back(KeptTrack{t, nullptr, Mp4ExpandSamples(t), {}, input_edits(t)});
        for (qmf_SampleEntry* e = t->m_stsd.mp_first; e != nullptr; e = e->mp_next) avc |= e->m_type == qmf_Fourcc("avc1");
    }
    // An 'mvex' box in the movie announces fragments. The samples have to be replaced before the
    // next loop, which works out the shifts from them.
    if (source->mp_mvex != nullptr) {
        r = fragment_samples(in, kept, error);
        if (r != 0) return r;
    }
    for (KeptTrack& k : kept) {
        // Starting from 0 means a track with no negative offsets gets no shift. With a lowest
        // offset of -1024 the shift is 1024, so -1024 is stored as 0 and 0 as 1024.
        Int64 lowest = 0;
        for (const Mp4Sample& sample : k.m_samples) lowest = std::min(lowest, sample.m_compositionOffset);
        // The shift is later added to signed 32-bit media times, so one beyond that range is
        // refused instead of cut.
        if (-lowest > 0x7FFFFFFF) return fail(error, "composition offsets", QMF_ERCD_OVER_RANGE);
        k.m_compositionShift = static_cast<UInt32>(-lowest);
    }
    if (automaticEdits) priming_as_camera_lead(kept);

    r = mp4_ApCm_NewMovie(&h.mp_out);
    if (r == 0) r = mp4_ApCm_SetFileDes(h.mp_out, out);
    if (r == 0)
        r = mp4_ApRc_CreateMovieRes(h.mp_out, avc ? kCameraMinorAvc : kCameraMinorOther, qmf_Fourcc("VXNV"), 0, 0, 0, 0,
                                    kCameraMovieScale);
    for (UInt32 brand : {qmf_Fourcc("VXNV"), qmf_Fourcc("mp42"), qmf_Fourcc("isom")}) {
        if (r == 0) r = mp4_ApRc_AddCompatibleBrand(h.mp_out, brand);
    }
    if (r == 0) r = mp4_ApRc_SetFileProfileInfo(h.mp_out, 0);
    if (r == 0 && fragmentOptions != 0) r = mp4_ApRc_StartFragment(h.mp_out, fragmentOptions);
    if (r != 0) return fail(error, "create", r);

    // Sound and picture profile entries are numbered separately, each from 1, whatever the order
    // of the tracks.
    UInt32 videoEntries = 0, audioEntries = 0;
    for (KeptTrack& k : kept) {
        bool sound = k.mp_in->m_hdlr.m_handlerType == qmf_Fourcc("soun");
        // A sound track without edits of its own gets the camera's one automatic edit; the
        // input's edits, or a shift of its composition offsets, are written after the samples.
        bool ownEdits = !k.m_edits.empty() || k.m_compositionShift != 0;
        // The library fills in k.mp_out. The flag before it asks for the automatic edit, which
        // only sound without edits or a shift receives, and only when the caller wants it; such a
        // track must not get a second set in write_edits.
        r = mp4_ApRc_AddTrack(h.mp_out, k.mp_in->m_mdhd.m_timeScale, 0, 0, kCameraLanguage, kFormatType,
                              sound && !ownEdits && automaticEdits ? 1 : 0, &k.mp_out);
        if (r == 0) {
            r = sound ? mp4_ApRc_SetAudioTrack(k.mp_out, kFormatType)
                      : mp4_ApRc_SetVideoTrack(k.mp_out, k.mp_in->m_tkhd.m_width, k.mp_in->m_tkhd.m_height, kFormatType);
        }
        qmf_DataRefEntry* ref = nullptr;
        // The track's descriptions all share this one data reference.
        if (r == 0) r = mp4_ApRc_AddDataRef(k.mp_out, nullptr, &ref);
        for (qmf_SampleEntry* e = k.mp_in->m_stsd.mp_first; r == 0 && e != nullptr; e = e->mp_next) r = copy_entry(&k, e, ref);
        if (r == 0) r = mp4_ApRc_SetTrackPresentationType(k.mp_out, 1, 0);
        // The profile entry describes the track by its first description. A track without
        // descriptions gets no entry, since there would be no codec to name.
        if (r == 0 && !k.m_entries.empty()) {
            UInt32 codec = k.m_entries.front()->m_type;
            if (sound) {
                const UInt32 words[8] = {k.mp_out->m_tkhd.m_trackId, codec, 0, 0, 0, 0, k.mp_in->m_mdhd.m_timeScale,
                                         k.m_entries.front()->m_audio.m_channelCount};
                r = mp4_ApRc_SetAudioProfileInfo(h.mp_out, ++audioEntries, words);
            } else {
                // Track sizes are 16.16 fixed point. The ninth word packs the whole parts, width
                // above height: 1920 by 1080 gives 0x07800438.
                const UInt32 words[10] = {k.mp_out->m_tkhd.m_trackId, codec, 0, 0, 0, 0, 0, 0,
                                          (k.mp_in->m_tkhd.m_width & 0xFFFF0000) | (k.mp_in->m_tkhd.m_height >> 16), 0};
                r = mp4_ApRc_SetVideoProfileInfo(h.mp_out, ++videoEntries, words);
            }
        }
        if (r != 0) return fail(error, "track", r);
    }
    return 0;
}

}  // namespace

// The tables are completed first with offsets counted from 0, because the media's place depends on
// the movie box's size. Then the offsets are shifted, the bytes copied and the boxes written.
// `out` may hold a partial file after a failure, so the caller has to discard it.
UInt32 Mp4Remux(Mp4FileIf* in, Mp4FileIf* out, UInt32 layout, UInt32 reserve, std::string* error) {
    Handles h;
    std::vector<KeptTrack> kept;
    UInt32 r = set_up_copy(in, out, true, 0, h, kept, error);
    if (r != 0) return r;
    qmf_Movie* source = h.mp_in->mp_movie;

    // The chunks of every track in the input's file order, laid out anew from offset 0; the
    // offsets move to the media data's place once the movie box's size is known.
    std::vector<Chunk> chunks;
    for (UInt32 i = 0; i < kept.size(); ++i) {
        const std::vector<Mp4Sample>& s = kept[i].m_samples;
        // Neighbouring samples with one chunk number form a run: numbers 0, 0, 0, 1, 1 give runs
        // of 3 and 2 samples starting at 0 and 3. A track without samples adds none.
        for (UInt32 first = 0; first < s.size();) {
            UInt32 last = first;
            while (last + 1 < s.size() && s[last + 1].m_chunk == s[first].m_chunk) ++last;
            chunks.push_back(Chunk{s[first].m_offset, i, first, last - first + 1});
            first = last + 1;
        }
    }
    // Sorting by input position keeps the input's interleaving of sound and pictures. Stability
    // settles equal offsets by track order, so the layout does not vary between runs.
    std::stable_sort(chunks.begin(), chunks.end(),
                     [](const Chunk& a, const Chunk& b) { return a.m_inputOffset < b.m_inputOffset; });
    // Serves as the next sample's offset while the tables are built and as the total size of the
    // media afterwards.
    UInt64 mediaSize = 0;
    for (const Chunk& c : chunks) {
        KeptTrack& k = kept[c.m_track];
        for (UInt32 n = 0; n < c.m_count; ++n) {
            const Mp4Sample& s = k.m_samples[c.m_firstSample + n];
            // The selection is changed only when it differs from the current one. A description
            // number outside 1 to the entry count leaves the current selection in force.
            if (s.m_description >= 1 && s.m_description <= k.m_entries.size() &&
                k.mp_out->mp_currentDescription != k.m_entries[s.m_description - 1]) {
                r = mp4_ApRc_SelectSampleDes(k.m_entries[s.m_description - 1]);
                if (r != 0) return fail(error, "description", r);
            }
            // Never negative, because the shift is at least as large as the lowest offset is below
            // 0.
            UInt32 offset = static_cast<UInt32>(s.m_compositionOffset + k.m_compositionShift);
            r = mp4_ApRc_AddSampleEx(k.mp_out, 1, s.m_duration, mediaSize, s.m_size, s.m_sync ? 0 : 1, offset);
            if (r != 0) return fail(error, "sample", r);
            mediaSize += s.m_size;
        }
        // The track's next run may lie behind other tracks' data. Left open, the chunk would take
        // those samples in as if they followed directly.
        r = mp4_ApRc_CloseChunk(k.mp_out);
        if (r != 0) return fail(error, "chunk", r);
    }

    for (KeptTrack& k : kept) {
        // The input's movie time scale goes along because the kept edit durations are still
        // counted in it.
        r = write_edits(k, source->m_mvhd.m_timeScale);
        if (r != 0) return fail(error, "edits", r);
    }

    if (layout == 2) r = mp4_ApRc_SetReserveSize(h.mp_out, static_cast<UInt32>(mediaSize));
    else if (reserve != 0) r = mp4_ApRc_SetReserveSize(h.mp_out, reserve);
    if (r != 0) return fail(error, "reserve", r);
    UInt64 moov = 0, media = 0, reservePosition = 0;
    r = mp4_ApRc_GetAtomPosition(h.mp_out, layout, layout == 2 ? 0 : mediaSize, &moov, &media, &reservePosition);
    if (r != 0) return fail(error, "layout", r);
    // Where the first media byte goes: the reserved area for layout 2, the media data's place
    // otherwise. Both the offsets and the copying start from this one value, so they stay in step.
    UInt64 base = layout == 2 ? reservePosition : media;
    // One shift takes a signed 32-bit step, so a large base is covered in several: 3000000000 goes
    // as 2147483647 and then 852516353. A base of 0 needs none.
    for (UInt64 left = base; left > 0;) {
        Int32 step = left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<Int32>(left);
        r = mp4_ApRc_ShiftChunkOffset(h.mp_out, nullptr, step, 0);
        if (r != 0) return fail(error, "offsets", r);
        left -= static_cast<UInt64>(step);
    }

    std::vector<UInt8> buffer;
    UInt64 at = base;
    // The same runs in the same order as when the samples were added. That keeps each sample's
    // bytes at the offset its table holds; sorting or skipping in only one of the two loops would
    // break the match.
    for (const Chunk& c : chunks) {
        const KeptTrack& k = kept[c.m_track];
        for (UInt32 n = 0; n < c.m_count; ++n) {
            const Mp4Sample& s = k.m_samples[c.m_firstSample + n];
            r = copy_bytes(in, out, s.m_offset, at, s.m_size, &buffer);
            if (r != 0) return fail(error, "copy", r);
            at += s.m_size;
        }
    }
    qmf_DateTime created{}, modified{};
    // The input's own creation and modification times carry over, so copying a file twice gives
    // the same dates.
    qmf_SecondsToDateTime(source->m_mvhd.m_creationTime, &created);
    qmf_SecondsToDateTime(source->m_mvhd.m_modificationTime, &modified);
    // Written after the media, with positions from the layout step. The box may land ahead of the
    // media, in space the copy loop left free. Layout 2 passes no separate media position or size.
    r = mp4_ApRc_WriteMovieRes(h.mp_out, 0, moov, layout == 2 ? 0 : media, layout == 2 ? 0 : mediaSize, &created,
                               &modified);
    if (r != 0) return fail(error, "write", r);
    return 0;
}

// Writes the movie box first, then a fragment and its media at a time, then the random access
// index, and last the movie box again. Automatic edits are switched off, so set_up_copy does not
// turn a sound track's priming edit into a lead; such an input is refused by the edit test below.
UInt32 Mp4RemuxFragmented(Mp4FileIf* in, Mp4FileIf* out, std::string* error) {
    Handles h;
    std::vector<KeptTrack> kept;
    UInt32 r = set_up_copy(in, out, false, 2 | 4, h, kept, error);
    if (r != 0) return r;
    qmf_Movie* source = h.mp_in->mp_movie;
    qmf_Movie* movie = h.mp_out->mp_movie;
    for (const KeptTrack& k : kept) {
        if (!k.m_edits.empty() || k.m_compositionShift != 0)
            return fail(error, "edits (a fragmented copy keeps none)", QMF_ERCD_NOTSUPPORT);
    }

    // An empty initial movie: every sample goes into a fragment.
    r = mp4_ApRc_WriteInitialMovie(h.mp_out, 0);
    if (r != 0) return fail(error, "fragments", r);
    UInt64 header = 0;
    UInt32 moovSize = 0;
    r = mp4_ApRc_GetFileHeaderSize(h.mp_out, &header);
    if (r == 0) r = mp4_ApRc_GetMovieResSize(h.mp_out, &moovSize);
    qmf_DateTime created{}, modified{};
    qmf_SecondsToDateTime(source->m_mvhd.m_creationTime, &created);
    qmf_SecondsToDateTime(source->m_mvhd.m_modificationTime, &modified);
    if (r == 0) r = mp4_ApRc_WriteFragmentedMovieRes(h.mp_out, 0, header, 0, &created, &modified);
    if (r != 0) return fail(error, "initial movie", r);

    // A fragment begins at each sync sample of the first video track (every second without
    // one) and takes each track's samples that start before the next.
    auto seconds = [&](const KeptTrack& k, const Mp4Sample& sample) {
        // Tracks count time in their own scales, so fragment limits are compared in seconds:
        // decode time 96000 at 48000 and 180000 at 90000 both give 2.0.
        UInt32 scale = k.mp_in->m_mdhd.m_timeScale;
        return scale == 0 ? 0.0 : static_cast<double>(sample.m_decodeTime) / scale;
    };
    std::vector<double> starts;
    const KeptTrack* pacing = nullptr;
    for (const KeptTrack& k : kept) {
        if (pacing == nullptr && k.mp_in->m_hdlr.m_handlerType == qmf_Fourcc("vide")) pacing = &k;
    }
    if (pacing != nullptr) {
        for (const Mp4Sample& sample : pacing->m_samples) {
            // Each start is a sync picture's decode time, so a fragment's pictures can be decoded
            // without the fragment before it.
            if (sample.m_sync) starts.push_back(seconds(*pacing, sample));
        }
    } else {
        double end = 0;
        for (const KeptTrack& k : kept) {
            if (!k.m_samples.empty()) end = std::max(end, seconds(k, k.m_samples.back()));
        }
        // With the latest sample starting at 2.5 s the starts are 0, 1 and 2. Without samples
        // `end` is 0 and a single start remains.
        for (double t = 0; t <= end; t += 1.0) starts.push_back(t);
    }
    // Sound may begin before the first sync picture, and a video track may have no sync sample at
    // all. A start at 0 covers both; sync pictures at 0.5 and 1.5 give 0, 0.5 and 1.5.
    if (starts.empty() || starts.front() > 0) starts.insert(starts.begin(), 0.0);

    // The next unwritten sample of each track. It carries over from fragment to fragment, so a
    // sample is written once and in order.
    std::vector<size_t> next(kept.size(), 0);
    std::vector<UInt8> buffer;
    // The first fragment starts right behind the movie box. That box is written again at the end
    // in the same place, so it must still fit in moovSize bytes or it would run into the fragment.
    UInt64 position = header + moovSize;
    for (size_t f = 0; f < starts.size(); ++f) {
        const double end = f + 1 < starts.size() ? starts[f + 1] : 1e300;
        // The samples laid out from 0; the fragment moves them behind its moof once sized.
        struct Piece {
            UInt64 m_from;
            UInt32 m_size;
        };
        std::vector<Piece> pieces;
        UInt64 at = 0;
        for (size_t i = 0; i < kept.size(); ++i) {
            KeptTrack& k = kept[i];
            const size_t first = next[i];
            // The last fragment takes all that is left without looking at the time, so no sample
            // is dropped. For the others a sample that starts exactly at `end` belongs to the next
            // fragment.
            while (next[i] < k.m_samples.size() && (seconds(k, k.m_samples[next[i]]) < end || f + 1 == starts.size())) {
                const Mp4Sample& sample = k.m_samples[next[i]];
                if (sample.m_description >= 1 && sample.m_description <= k.m_entries.size() &&
                    k.mp_out->mp_currentDescription != k.m_entries[sample.m_description - 1]) {
                    // A chunk has a single description, so the open one is closed before the
                    // change. When the track has no sample in this fragment yet, there is nothing
                    // open to close.
                    if (next[i] != first) {
                        r = mp4_ApRc_CloseChunk(k.mp_out);
                        if (r != 0) return fail(error, "chunk", r);
                    }
                    r = mp4_ApRc_SelectSampleDes(k.m_entries[sample.m_description - 1]);
                    if (r != 0) return fail(error, "description", r);
                }
                // Random access: each sync picture, and a fragment's first sound frame.
                const bool sound = k.mp_in->m_hdlr.m_handlerType == qmf_Fourcc("soun");
                const bool randomAccess = sound ? next[i] == first : sample.m_sync;
                // Bit 1 marks a sample that is not a sync sample and bit 4 a random access point.
                // A sync picture gets 4, another picture 1, and a sync sound frame after the
                // fragment's first 0.
                const UInt32 flags = (sample.m_sync ? 0u : 1u) | (randomAccess ? 4u : 0u);
                r = mp4_ApRc_AddSampleEx(k.mp_out, 1, sample.m_duration, at, sample.m_size, flags,
                                         static_cast<UInt32>(sample.m_compositionOffset));
                if (r != 0) return fail(error, "sample", r);
                // Pieces are listed in the order their offsets were given out, so copying them one
                // after another puts each where its table entry points.
                pieces.push_back(Piece{sample.m_offset, sample.m_size});
                at += sample.m_size;
                ++next[i];
            }
            // Only tracks that added samples close a chunk; the rest take no part in this
            // fragment.
            if (next[i] != first) {
                r = mp4_ApRc_CloseFragmentChunk(k.mp_out, 1);
                if (r != 0) return fail(error, "fragment end", r);
            }
        }
        // A stretch without samples makes no fragment and leaves `position` alone, for example an
        // inserted start at 0 when the first sample comes at 0.5.
        if (pieces.empty()) continue;
        qmf_MovieFragment* fragment = nullptr;
        r = mp4_ApRc_MakeFragment(h.mp_out, &fragment);
        if (r != 0) return fail(error, "fragment", r);
        UInt64 size = 0;
        r = mp4_ApRc_GetFragmentSize(fragment, &size);
        // The media follows the fragment's box and the 8-byte header of its media data box. At
        // position 1000 with a 300-byte fragment box, the data starts at 1308.
        const UInt64 data = position + size + 8;
        // The offsets counted from 0 become file positions here, before the fragment is written
        // with them.
        if (r == 0) r = mp4_ApRc_SetChunkOffset(h.mp_out, fragment, nullptr, 0, data);
        if (r == 0) r = mp4_ApRc_WriteFragment(fragment, 0, position, 1);
        // Deleted even when a step above failed, so the fragment is not left behind. Its own
        // result counts only if nothing failed earlier.
        UInt32 deleted = mp4_ApRc_DeleteFragment(fragment);
        if (r == 0) r = deleted;
        if (r != 0) return fail(error, "fragment write", r);
        UInt64 to = data;
        for (const Piece& piece : pieces) {
            r = copy_bytes(in, out, piece.m_from, to, piece.m_size, &buffer);
            if (r != 0) return fail(error, "copy", r);
            to += piece.m_size;
        }
        // The next fragment starts where this one's media ends. After the last one this is where
        // the random access index goes.
        position = to;
    }

    UInt32 indexSize = 0;
    r = mp4_ApRc_GetFragmentRandomAccessSize(h.mp_out, &indexSize);
    if (r == 0) r = mp4_ApRc_WriteFragmentRandomAccess(h.mp_out, 0, position);
    if (r != 0) return fail(error, "random access index", r);
    // The movie box again, now that the extends header knows the whole duration.
    r = mp4_ApRc_WriteMoovAt(h.mp_out, 0, header, &created, &modified);
    // Fragmented writing ends only after the final movie box, which still draws on the totals
    // gathered from the fragments.
    if (r == 0) r = mp4_ApRc_EndFragment(h.mp_out);
    if (r != 0) return fail(error, "end", r);
    (void)movie;
    return 0;
}

// ---- the dump ---------------------------------------------------------------------------------------------

namespace {

// Shows a code as four characters, high byte first: 0x61766331 reads "avc1". Bytes outside
// printable ASCII become '.', so a damaged type cannot upset the output.
std::string fourcc(UInt32 code) {
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i) {
        char c = static_cast<char>(code >> (24 - 8 * i));
        s[i] = c >= 32 && c < 127 ? c : '.';
    }
    return s;
}

// The attribute lets the compiler check each call's arguments against its format. It sits on a
// separate declaration because GCC does not take it in this position on a definition.
void line(std::FILE* out, int depth, const char* format, ...) __attribute__((format(printf, 3, 4)));
void line(std::FILE* out, int depth, const char* format, ...) {
    // An empty string padded to a width of two columns per level: depth 2 gives four spaces and
    // depth 0 none.
    std::fprintf(out, "%*s", depth * 2, "");
    va_list args;
    va_start(args, format);
    std::vfprintf(out, format, args);
    va_end(args);
    std::fputc('\n', out);
}

// A size of 0 marks a table the file does not have, and it is passed over silently. The rest of
// the dump tells absent boxes the same way.
void dump_table(std::FILE* out, const char* name, const qmf_TableRecord& t, int depth) {
    if (t.m_size != 0) line(out, depth, "%s size %u entries %u", name, t.m_size, t.m_rowCount);
}

void dump_track(std::FILE* out, qmf_Track* t) {
    line(out, 1, "trak size %u", t->m_size);
    // Width and height are 16.16 fixed point, so the shift by 16 prints whole pixels.
    if (t->m_tkhd.m_size != 0)
        line(out, 2, "tkhd id %u duration %u flags %u size %ux%u", t->m_tkhd.m_trackId, t->m_tkhd.m_duration,
             t->m_tkhd.m_flags, t->m_tkhd.m_width >> 16, t->m_tkhd.m_height >> 16);
    if (t->m_edts.m_size != 0) {
        line(out, 2, "edts size %u", t->m_edts.m_size);
        for (UInt32 i = 0; i < t->m_edts.m_elst.m_entryCount; ++i) {
            UInt32 d = 0, m = 0, rate = 0;
            qmf_GetEditEntryValue(&t->m_edts.m_elst, i, 0, &d);
            qmf_GetEditEntryValue(&t->m_edts.m_elst, i, 1, &m);
            qmf_GetEditEntryValue(&t->m_edts.m_elst, i, 2, &rate);
            line(out, 3, "elst duration %u media time %d rate 0x%X", d, static_cast<Int32>(m), rate);
        }
    }
    if (t->mp_tref != nullptr && t->mp_tref->mp_sync != nullptr) line(out, 2, "tref sync %u", t->mp_tref->mp_sync->m_count);
    // The tests on mdia, minf and stbl sizes follow the nesting of the boxes: without the outer
    // one there is nothing inside to print.
    if (t->m_mdiaSize == 0) return;
    line(out, 2, "mdia size %u", t->m_mdiaSize);
    if (t->m_mdhd.m_size != 0)
        line(out, 3, "mdhd time scale %u duration %u language 0x%04X", t->m_mdhd.m_timeScale, t->m_mdhd.m_duration,
             t->m_mdhd.m_language);
    if (t->m_hdlr.m_size != 0) line(out, 3, "hdlr %s \"%s\"", fourcc(t->m_hdlr.m_handlerType).c_str(), t->m_hdlr.m_name);
    if (t->m_minfSize == 0) return;
    line(out, 3, "minf size %u", t->m_minfSize);
    if (t->m_vmhd.m_size != 0) line(out, 4, "vmhd");
    if (t->m_smhd.m_size != 0) line(out, 4, "smhd");
    if (t->m_nmhd.m_size != 0) line(out, 4, "nmhd");
    if (t->m_dinf.m_size != 0) line(out, 4, "dinf dref entries %u", t->m_dinf.m_dref.m_entryCount);
    if (t->m_tables.m_stblSize == 0) return;
    line(out, 4, "stbl size %u", t->m_tables.m_stblSize);
    line(out, 5, "stsd entries %u", t->m_stsd.m_entryCount);
    // The library marks how it read each description. Pictures show their size, sound its channels
    // and its rate, a 16.16 value shifted to whole Hz, and any other kind only its data reference.
    for (qmf_SampleEntry* e = t->m_stsd.mp_first; e != nullptr; e = e->mp_next) {
        if (e->m_part == QMF_PART_VISUAL)
            line(out, 6, "%s %ux%u data reference %u", fourcc(e->m_type).c_str(), e->m_visual.m_width, e->m_visual.m_height,
                 e->m_dataRefIndex);
        else if (e->m_part == QMF_PART_AUDIO)
            line(out, 6, "%s %u channels %u Hz data reference %u", fourcc(e->m_type).c_str(), e->m_audio.m_channelCount,
                 e->m_audio.m_sampleRate >> 16, e->m_dataRefIndex);
        else line(out, 6, "%s data reference %u", fourcc(e->m_type).c_str(), e->m_dataRefIndex);
        if (e->mp_avcC != nullptr)
            line(out, 7, "avcC profile %u level %u sets %u+%u extension %u", e->mp_avcC->m_profile, e->mp_avcC->m_level,
                 e->mp_avcC->mp_sps != nullptr ? e->mp_avcC->mp_sps->m_count : 0,
                 e->mp_avcC->mp_pps != nullptr ? e->mp_avcC->mp_pps->m_count : 0, e->mp_avcC->m_extensionLength);
        if (e->mp_esds != nullptr) line(out, 7, "esds size %u", e->mp_esds->m_size);
        // Slots may be null, so each is tested. These are boxes the library holds as raw bytes,
        // such as the 'wave' box searched by esds_in_wave.
        for (qmf_RawBox* x : e->mp_extra) {
            if (x != nullptr) line(out, 7, "%s size %u (kept)", fourcc(x->m_type).c_str(), x->m_size);
        }
    }
    const qmf_TrackSampleTables& s = t->m_tables;
    dump_table(out, "stts", s.m_stts, 5);
    dump_table(out, "ctts", s.m_ctts, 5);
    dump_table(out, "stsc", s.m_stsc, 5);
    if (s.m_stsz.m_size != 0)
        line(out, 5, "stsz size %u samples %u constant %u", s.m_stsz.m_size, s.m_stsz.m_sampleCount, s.m_stsz.m_constantSize);
    dump_table(out, "stco", s.m_stco, 5);
    dump_table(out, "stss", s.m_stss, 5);
    if (t->mp_usmt != nullptr) line(out, 2, "uuid USMT size %u", t->mp_usmt->m_size);
}

}  // namespace

// Opens the movie itself instead of through open_movie, which deletes the handle on failure and
// drops the status. Here both are wanted: a refused file still shows its status and whatever was
// read before the refusal.
UInt32 Mp4Dump(Mp4FileIf* in, std::FILE* out) {
    qmf_Handle* handle = nullptr;
    UInt32 status = 0;
    UInt32 r = mp4_ApCm_NewMovie(&handle);
    if (r == 0) r = mp4_ApCm_SetFileDes(handle, in);
    if (r == 0) r = mp4_ApPs_ReadMovieResForEdit(handle, &status, 1);
    std::fprintf(out, "read %s status 0x%08X\n", qmf_ResultName(r), status);
    qmf_Movie* movie = handle != nullptr ? handle->mp_movie : nullptr;
    if (movie != nullptr) {
        if (movie->m_ftyp.m_size != 0) {
            std::string brands;
            for (UInt32 i = 0; i < movie->m_ftyp.m_brandCount; ++i) {
                brands += ' ';
                brands += fourcc(movie->m_ftyp.mp_brands[i]);
            }
            line(out, 0, "ftyp %s minor 0x%08X brands%s", fourcc(movie->m_ftyp.m_majorBrand).c_str(),
                 movie->m_ftyp.m_minorVersion, brands.c_str());
        }
        if (movie->m_prof.m_size != 0)
            line(out, 0, "uuid PROF size %u file %u audio %u video %u", movie->m_prof.m_size, movie->m_prof.m_hasFileEntry,
                 movie->m_prof.m_audioCount, movie->m_prof.m_videoCount);
        // Lists the file-level uuid boxes that the library has no record type for, with their
        // places in the file.
        for (qmf_ForeignUuid* f = movie->mp_foreignFirst; f != nullptr; f = f->mp_next)
            line(out, 0, "uuid (other) at %" PRIu64 " size %u", f->m_position, f->m_size);
        if (movie->m_moovSize != 0) {
            line(out, 0, "moov at %" PRIu64 " size %u", movie->m_moovPosition, movie->m_moovSize);
            if (movie->m_mvhd.m_size != 0)
                line(out, 1, "mvhd time scale %u duration %u next track %u", movie->m_mvhd.m_timeScale,
                     movie->m_mvhd.m_duration, movie->m_mvhd.m_nextTrackId);
            for (qmf_Track* t = movie->mp_firstTrack; t != nullptr; t = t->mp_next) dump_track(out, t);
            if (movie->mp_usmt != nullptr) line(out, 1, "uuid USMT size %u", movie->mp_usmt->m_size);
        }
    }
    if (handle != nullptr) mp4_ApCm_DeleteMovie(handle);
    return r;
}

// ---- samples, lookups and trimming through the public queries -----------------------------------------------

namespace {


}  // namespace

// Prints one line per sample, track by track, as the queries deliver them. If one fails midway,
// the lines before it are already out and the result tells of the failure.
UInt32 Mp4PrintSamples(Mp4FileIf* in, std::FILE* out) {
    UInt32 r = 0;
    qmf_Handle* handle = open_movie(in, &r, true);
    if (handle == nullptr) return r;
    UInt16 tracks = 0;
    r = mp4_ApPs_GetTrackCount(handle, &tracks);
    for (UInt32 t = 1; r == 0 && t <= tracks; ++t) {
        qmf_Track* track = nullptr;
        r = mp4_ApPs_GetTrack(handle, t, &track);
        if (r == 0) {
            r = each_sample(track, [&](UInt32 s, const qmf_SampleInfo& info, UInt32 dts, UInt32) {
                // The composition offset is read as signed and added in 64 bits, so a presentation
                // time may be negative: decode time 0 with offset 0xFFFFFC00 prints -1024.
                std::fprintf(out, "%u %u %u %" PRIu64 " %u %" PRId64 " %u\n", t, s, info.m_size, info.m_offset, dts,
                             Int64{dts} + static_cast<Int32>(info.m_compositionOffset), info.m_sync);
            });
        }
    }
    mp4_ApCm_DeleteMovie(handle);
    return r;
}

// trackNumber is the track's place in the movie counted from 1, not its track ID, and `time` is in
// that track's own media scale. Nothing is printed unless both queries succeed.
UInt32 Mp4PrintSampleAt(Mp4FileIf* in, UInt32 trackNumber, UInt32 time, std::FILE* out) {
    UInt32 r = 0;
    qmf_Handle* handle = open_movie(in, &r, true);
    if (handle == nullptr) return r;
    qmf_Track* track = nullptr;
    UInt32 number = 0, sync = 0, offset = 0;
    r = mp4_ApPs_GetTrack(handle, trackNumber, &track);
    if (r == 0) r = mp4_ApPs_GetSampleAtTime(track, time, &number, 1, &sync, &offset);
    if (r == 0) std::fprintf(out, "sample %u sync %u offset %u\n", number, sync, offset);
    mp4_ApCm_DeleteMovie(handle);
    return r;
}

// Changes only the tables in memory and writes them to the copy, so `in` is read but not written.
// Each failure path deletes the handle before returning.
UInt32 Mp4Trim(Mp4FileIf* in, Mp4FileIf* out, UInt32 trackNumber, UInt32 first, UInt32 count, std::string* error) {
    UInt32 r = 0;
    // Opened for editing, because the sample tables have to be in memory to be cut and written
    // back.
    qmf_Handle* handle = open_movie(in, &r);
    if (handle == nullptr) return fail(error, "read", r);
    qmf_Track* track = nullptr;
    r = mp4_ApPs_GetTrack(handle, trackNumber, &track);
    if (r == 0) r = mp4_ApRc_KeepSampleRange(track, first, count);
    if (r != 0) {
        mp4_ApCm_DeleteMovie(handle);
        return fail(error, "trim", r);
    }
    // The media stays where it is: the file is copied whole, its old movie box becomes a
    // free box and the trimmed one follows the copy.
    const UInt64 size = in->GetFileSize();
    // Taken before the handle is pointed at the output: these say which bytes of the copy hold the
    // old movie box.
    const UInt64 oldMoov = handle->mp_movie->m_moovPosition;
    const UInt32 oldSize = handle->mp_movie->m_moovSize;
    std::vector<UInt8> buffer;
    for (UInt64 at = 0; r == 0 && at < size;) {
        // Steps of at most 1 MiB keep the buffer small whatever the file's size; 2.5 MiB goes as
        // two full steps and one of half a MiB.
        UInt32 step = size - at > (1u << 20) ? (1u << 20) : static_cast<UInt32>(size - at);
        r = copy_bytes(in, out, at, at, step, &buffer);
        at += step;
    }
    if (r != 0) {
        mp4_ApCm_DeleteMovie(handle);
        return fail(error, "copy", r);
    }
    // From here the library writes to the copy. Without the switch the next two calls would go to
    // the input file.
    mp4_ApCm_SetFileDes(handle, out);
    // The free box covers exactly the old movie box's bytes, so nothing behind it moves and the
    // chunk offsets stay valid. Readers skip it and find the new movie box at `size`, the end of
    // the copied data.
    r = mp4_ApRc_WriteFreeBox(handle, 0, oldMoov, oldSize);
    if (r == 0) r = mp4_ApRc_WriteMoovAt(handle, 0, size, nullptr, nullptr);
    mp4_ApCm_DeleteMovie(handle);
    return r != 0 ? fail(error, "write", r) : 0;
}
