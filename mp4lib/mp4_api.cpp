// The handle API: the handle and its mode machine, the read entries and the operations that
// pass the mode table.
#include <initializer_list>

#include "mp4lib/qmf.h"

// Cell (check c, mode m) is element c x 10 + m: {admitted, next mode or -1}.
#define NO {0, -1}
// Admitted with no move: the -1 becomes the pending mode, and qmf_CommitMode then leaves the
// current mode as it is.
#define OK {1, -1}
// Admitted, and the mode becomes m once the operation has succeeded.
#define TO(m) {1, m}
// Rows are checks and columns are current modes. Check 7 in mode 1 is element 71, TO(2): admitted,
// with mode 2 to follow. The 18 rows and 10 columns are also the bounds tested in qmf_CheckMode,
// so a new row or mode has to be added in both places.
const qmf_ModeCell qmf_checkModeTbl[18 * 10] = {
    NO,    NO,    NO,    NO,    OK,    OK,    OK,    OK,    OK,    OK,     // 0
    TO(4), NO,    NO,    NO,    NO,    NO,    NO,    NO,    NO,    NO,     // 1
    NO,    NO,    NO,    NO,    TO(7), NO,    NO,    NO,    NO,    NO,     // 2
    NO,    OK,    NO,    NO,    OK,    OK,    OK,    OK,    OK,    OK,     // 3
    NO,    NO,    NO,    NO,    TO(6), OK,    OK,    OK,    OK,    OK,     // 4
    NO,    NO,    NO,    NO,    TO(5), NO,    NO,    NO,    NO,    NO,     // 5
    NO,    NO,    NO,    NO,    NO,    OK,    NO,    NO,    NO,    NO,     // 6
    TO(2), TO(2), NO,    NO,    NO,    NO,    NO,    NO,    NO,    NO,     // 7
    TO(8), TO(8), NO,    NO,    NO,    NO,    NO,    NO,    NO,    NO,     // 8
    TO(1), TO(1), NO,    NO,    NO,    NO,    NO,    NO,    NO,    NO,     // 9
    TO(1), TO(1), NO,    NO,    NO,    NO,    NO,    NO,    NO,    NO,     // 10
    TO(0), TO(0), TO(0), TO(0), TO(0), TO(0), TO(0), TO(0), TO(0), TO(0),  // 11
    OK,    OK,    OK,    OK,    OK,    OK,    OK,    OK,    OK,    OK,     // 12
    NO,    NO,    NO,    OK,    NO,    NO,    NO,    NO,    NO,    OK,     // 13
    NO,    NO,    OK,    OK,    NO,    NO,    OK,    OK,    OK,    OK,     // 14
    NO,    NO,    OK,    NO,    NO,    NO,    NO,    NO,    NO,    NO,     // 15
    NO,    NO,    OK,    OK,    OK,    OK,    OK,    NO,    OK,    OK,     // 16
    NO,    NO,    NO,    NO,    NO,    NO,    NO,    NO,    OK,    NO,     // 17
};
#undef NO
#undef OK
#undef TO

// Indexed by the pending mode of a read that met fragments: 2 becomes 3 and 8 becomes 9. Entries 0
// and 1 hold -1, which qmf_CommitMode takes as no change.
const Int32 qmf_transitModeByMoofTbl[10] = {-1, -1, 3, 3, 7, 7, 7, 7, 9, 9};

// First half of the mode protocol: it decides whether the operation may run and notes the mode to
// follow, but leaves the current mode alone. The range tests keep the index within the table. A
// refusal leaves the pending mode untouched.
UInt32 qmf_CheckMode(qmf_ModeRecord* record, UInt32 check) {
    if (record == nullptr || check > 17 || record->m_currentMode < 0 || record->m_currentMode > 9) return QMF_ERCD_MODE;
    const qmf_ModeCell& cell = qmf_checkModeTbl[check * 10 + static_cast<UInt32>(record->m_currentMode)];
    if (cell.m_admitted == 0) return QMF_ERCD_MODE;
    // Written even when it is -1, so a target left by an earlier operation cannot be committed by
    // this one.
    record->m_pendingMode = cell.m_nextMode;
    return 0;
}

// Second half of the protocol, to be called after the operation has succeeded. It takes whatever
// is pending by then, so an implementation may change the target while it runs, as read_full does.
void qmf_CommitMode(qmf_ModeRecord* record) {
    if (record->m_pendingMode != -1) record->m_currentMode = record->m_pendingMode;
}

// The pending mode counts too, because during a read the move to mode 2 is not committed yet. Code
// called from within read_full therefore gets the answer for the mode being entered.
bool qmf_IsOnDemandMode(const qmf_ModeRecord* record) {
    return record != nullptr && (record->m_currentMode == 2 || record->m_pendingMode == 2);
}

namespace {

// Status bits that do not fail a full read. A bit outside this set makes read_full give up the
// movie, so a new harmless status has to be added here.
constexpr UInt32 kInformationalBits = QMF_RDST_SKIPPED | QMF_RDST_FRAGMENTS | 0x20000 | QMF_RDST_FRAGDURATION |
                                      QMF_RDST_FRAGINDEX;

// Follows both pointers unchecked. It relies on mp4_ApCm_NewMovie, which hands out a handle only
// when the context and its mode record both exist; the handle itself must be tested by the caller.
qmf_ModeRecord* mode_of(qmf_Handle* handle) { return handle->mp_readContext->mp_modeRecord; }

// Lets entries that take only a track reach the mode record. A null track and a track without a
// movie both give null, so callers need a single test.
qmf_Handle* handle_of(qmf_Track* track) {
    if (track == nullptr || track->mp_movie == nullptr) return nullptr;
    return track->mp_movie->mp_handle;
}

// Runs an implementation under the mode protocol of `check`.
template <class Impl>
UInt32 with_mode(qmf_Handle* handle, UInt32 check, Impl&& impl) {
    qmf_ModeRecord* record = mode_of(handle);
    UInt32 r = qmf_CheckMode(record, check);
    // Refused before the implementation runs, so nothing has been changed at this point.
    if (r != 0) return r;
    r = impl();
    // A failed implementation leaves the current mode as it was, so the caller may try again from
    // the same mode.
    if (r == 0) qmf_CommitMode(record);
    return r;
}

// The pointer is cleared along with the release, since the handle lives on and other entries take
// a null mp_movie to mean that there is no movie.
void release_movie(qmf_Handle* handle) {
    qmf_ReleaseMovie(handle->mp_movie);
    handle->mp_movie = nullptr;
}

// Picks one error when several bits are set: file errors win over memory errors, and those over
// malformed boxes. With both the I/O and the malformed bit set the result is QMF_ERCD_FILE. Other
// bits give 0 and are left to the caller to judge.
UInt32 fatal_result(UInt32 status) {
    if ((status & QMF_RDST_IO) != 0) return QMF_ERCD_FILE;
    if ((status & QMF_RDST_NOMEM) != 0) return QMF_ERCD_MALLOC;
    if ((status & QMF_RDST_MALFORMED) != 0) return QMF_ERCD_BOXSIZE;
    return 0;
}

// A time scale of 0 read from a file would be a divisor later: the read fails.
bool time_scales_valid(const qmf_Movie* movie) {
    // A header whose m_size is 0 is passed over, so a partial read that did not fetch it is not
    // refused for its zero time scale.
    if (movie->m_mvhd.m_size != 0 && movie->m_mvhd.m_timeScale == 0) return false;
    for (const qmf_Track* t = movie->mp_firstTrack; t != nullptr; t = t->mp_next) {
        if (t->m_mdhd.m_size != 0 && t->m_mdhd.m_timeScale == 0) return false;
    }
    return true;
}

// Reads just the wanted items into a new movie, without building sample tables. On failure the
// movie is released, so the handle holds either a movie that passed the checks or none.
UInt32 read_header(qmf_Handle* handle, UInt32 wanted, UInt32* status) {
    qmf_ReadContext* context = handle->mp_readContext;
    if (qmf_RestoreFile(context) != 0) return QMF_ERCD_FILE;
    // Comes after the file has been restored: if that fails, the movie from an earlier read is
    // still in place.
    mp4_ApCm_DeleteMovieRes(handle);
    handle->mp_movie = qmf_NewMovie(handle);
    if (handle->mp_movie == nullptr) return QMF_ERCD_MALLOC;
    context->m_writePhase = 3;
    context->m_unsupported = 0;
    qmf_SeekAbs(context->mp_file, 0);
    qmf_ReadHeaderItems(handle->mp_movie, wanted, context);
    // Handed out before the result is judged, so the caller gets the status bits of a failed read
    // as well.
    if (status != nullptr) *status = context->m_status;
    UInt32 r = fatal_result(context->m_status);
    // Size, count and duplicate problems are not fatal in fatal_result, but they do fail a header
    // read. Further bits are tolerated here, unlike in read_full, which accepts only the
    // informational ones.
    if (r == 0 && (context->m_status & (QMF_RDST_SIZE | QMF_RDST_COUNT | QMF_RDST_DUPLICATE)) != 0) r = QMF_ERCD_FORMAT;
    if (r == 0 && !time_scales_valid(handle->mp_movie)) r = QMF_ERCD_FORMAT;
    if (r != 0) release_movie(handle);
    return r;
}

// Shared by playback and edit reads, told apart by the pending mode that the mode check has set: 2
// or 8. It reads the boxes, changes the target mode if fragments turned up, builds the tables for
// that mode and judges the status last. The order matters, because the table steps depend on the
// final target mode.
UInt32 read_full(qmf_Handle* handle, UInt32* status, UInt32 style) {
    qmf_ReadContext* context = handle->mp_readContext;
    qmf_ModeRecord* mode = context->mp_modeRecord;
    if (qmf_RestoreFile(context) != 0) return QMF_ERCD_FILE;
    auto fresh_movie = [&]() -> bool {
        mp4_ApCm_DeleteMovieRes(handle);
        handle->mp_movie = qmf_NewMovie(handle);
        if (handle->mp_movie == nullptr) return false;
        // Options are kept on the handle because movies are replaced. Without this copy the second
        // pass over a fragmented file would run with different options from the first.
        handle->mp_movie->m_options = handle->m_options;
        return true;
    };
    if (!fresh_movie()) return QMF_ERCD_MALLOC;
    context->m_writePhase = 3;
    // The context outlives a read, so a mark left by an earlier file would otherwise make this one
    // fail as unsupported.
    context->m_unsupported = 0;
    // A refused seek would have the read start wherever the file was left.
    if (qmf_SeekAbs(context->mp_file, 0) != 0) {
        release_movie(handle);
        return QMF_ERCD_FILE;
    }
    // Taken once and used for both passes.
    UInt64 length = qmf_port_GetFileSize(context->mp_file);
    // The result r is not returned to the caller. It only helps to decide whether the tables are
    // built; success or failure follows from the status bits and the later steps.
    UInt32 r = qmf_ReadMovieFile(handle->mp_movie, length, context, style);
    // A read that met only informational boxes (skipped ones, fragments, an index) counts as
    // a whole read: the tracks' windows and tables are built for it.
    const auto whole = [&]() { return r == 0 || (context->m_status & ~kInformationalBits) == 0; };
    // Fragments change the target mode, so this has to be settled before any table is built. An
    // unsupported file is left out, as it fails further down anyway.
    if (whole() && context->m_fragmentSeen != 0 && context->m_unsupported == 0) {
        // The first pass ran with mode 2 pending, so qmf_IsOnDemandMode was true during it. A
        // fragmented file is read again from the start into a new movie, with that answer turned
        // to false.
        if (mode->m_pendingMode == 2) {
            if (!fresh_movie()) return QMF_ERCD_MALLOC;
            if (qmf_SeekAbs(context->mp_file, 0) != 0) {
                release_movie(handle);
                return QMF_ERCD_FILE;
            }
            // Entry 2 of the table is 3. It has to be set before the second pass, which runs under
            // it, and with_mode later commits 3 in place of 2.
            mode->m_pendingMode = qmf_transitModeByMoofTbl[2];
            r = qmf_ReadMovieFile(handle->mp_movie, length, context, style);
        } else if (mode->m_pendingMode >= 0 && mode->m_pendingMode <= 9) {
            // An edit read goes from 8 to 9 and keeps the movie of its first pass. The range test
            // above protects the index, since the pending mode can be -1.
            mode->m_pendingMode = qmf_transitModeByMoofTbl[mode->m_pendingMode];
        }
    }
    // Common exit for failures after the read: the caller still gets the status bits, and the
    // handle is left without a half-built movie.
    auto fail = [&](UInt32 result) {
        if (status != nullptr) *status = context->m_status;
        release_movie(handle);
        return result;
    };
    // Tested ahead of the status bits, so an unsupported file is reported as such even if it also
    // set an error bit.
    if (context->m_unsupported != 0) return fail(QMF_ERCD_NOTSUPPORT);
    if (status != nullptr) *status = context->m_status;
    UInt32 fatal = fatal_result(context->m_status);
    if (fatal != 0) return fail(fatal);
    qmf_Movie* movie = handle->mp_movie;
    if (!time_scales_valid(movie)) return fail(QMF_ERCD_FORMAT);
    // Evaluated after the possible change of mode: a playback read of a fragmented file has 3
    // pending by now and takes the path that builds the full tables.
    const bool playback = mode->m_pendingMode == 2;
    if (whole()) {
        for (qmf_Track* t = movie->mp_firstTrack; t != nullptr; t = t->mp_next) {
            if (playback && context->m_fragmentSeen != 0) continue;  // the fragment windows take over
            if (playback) {
                // The tables' entries stay in the file; their totals are counted now.
                UInt32 finished = qmf_FinishTableCache(t, context);
                // Memory and file errors keep their own codes, because they say nothing about the
                // content of the file. Other failures are reported as a format error.
                if (finished == QMF_ERCD_MALLOC || finished == QMF_ERCD_FILE) return fail(finished);
                if (finished != 0) return fail(QMF_ERCD_FORMAT);
                continue;
            }
            UInt32 built = qmf_InitStateAfterMoov(t, context);
            if (built == QMF_ERCD_MALLOC) return fail(QMF_ERCD_MALLOC);
            if (built != 0) return fail(QMF_ERCD_FORMAT);
        }
        if (context->m_fragmentSeen != 0) {
            // A movie of 127 tracks still gets the view; with 128 a limit bit is set in the status
            // instead.
            if (movie->m_trackCount > 127) {
                context->m_status |= QMF_RDST_LIMIT;
            } else {
                UInt32 view = qmf_BuildFragmentFreeView(movie);
                if (view != 0) return fail(view);
            }
        }
        // A second loop over the tracks rather than part of the first, since the fragment view
        // covers the whole movie and is built in between.
        if (!playback) {
            for (qmf_Track* t = movie->mp_firstTrack; t != nullptr; t = t->mp_next) {
                UInt32 created = qmf_CreateTableState(t, context);
                if (created == QMF_ERCD_MALLOC) return fail(QMF_ERCD_MALLOC);
                if (created != 0) return fail(QMF_ERCD_FORMAT);
            }
        }
    }
    // With styles 1 to 3 the caller is also told about fragments and a declared fragment duration.
    // Both bits are informational, so they do not fail the read below.
    if (style >= 1 && style <= 3) {
        if (movie->mp_mvex != nullptr && movie->mp_mvex->m_fragmentDuration != 0)
            context->m_status |= QMF_RDST_FRAGDURATION;
        if (context->m_fragmentSeen != 0) context->m_status |= QMF_RDST_FRAGMENTS;
    }
    // Copied again because the steps since the first copy may have added bits.
    if (status != nullptr) *status = context->m_status;
    // Applies even if all the steps above succeeded: one bit outside the informational set is
    // enough to release the movie.
    if ((context->m_status & ~kInformationalBits) != 0) return fail(QMF_ERCD_FORMAT);
    return 0;
}

// Has to run before the mode check, which reads the mode record through the handle.
UInt32 check_write_handle(qmf_Handle* handle) { return handle == nullptr ? QMF_ERCD_HANDLE : 0; }

// The mode check comes first; an admitted operation then needs the movie.
template <class Impl>
UInt32 write_with_mode(qmf_Handle* handle, UInt32 check, Impl&& impl) {
    return with_mode(handle, check, [&]() -> UInt32 {
        // An admitting mode does not prove that a movie is there. Returning an error from inside
        // the implementation also keeps with_mode from committing the new mode.
        if (handle->mp_movie == nullptr) return QMF_ERCD_HANDLE;
        return impl();
    });
}

}  // namespace

// ---- handle, file and conversion ------------------------------------------------------------------------

UInt32 mp4_ApCm_NewMovie(qmf_Handle** handle) {
    if (handle == nullptr) return QMF_ERCD_HANDLE;
    *handle = qmf_New<qmf_Handle>();
    // Handle, context and mode record are made together or not at all. Each failure below frees
    // what was made before it and sets the caller's pointer back to null.
    if (*handle == nullptr) return QMF_ERCD_MALLOC;
    auto* context = qmf_New<qmf_ReadContext>();
    if (context == nullptr) {
        qmf_Free(*handle);
        *handle = nullptr;
        return QMF_ERCD_MALLOC;
    }
    (*handle)->mp_readContext = context;
    context->m_windowAlignment = 1000;
    context->m_windowInitial = 2000;
    context->m_windowLength = 2000;
    context->m_windowMaximum = 12000;
    context->m_writePhase = 3;
    context->mp_modeRecord = qmf_New<qmf_ModeRecord>();
    if (context->mp_modeRecord == nullptr) {
        qmf_Free(context);
        qmf_Free(*handle);
        *handle = nullptr;
        return QMF_ERCD_MALLOC;
    }
    return 0;
}

// Frees from the inside out: the movie first, then the mode record, which is reached through the
// context, then the context and the handle. The attached file is neither closed nor freed here and
// stays with the caller.
UInt32 mp4_ApCm_DeleteMovie(qmf_Handle* handle) {
    if (handle == nullptr) return QMF_ERCD_HANDLE;
    mp4_ApCm_DeleteMovieRes(handle);
    // mp4_ApCm_DeleteMovieRes returns early, with the movie still attached, when the fragment
    // index cannot be released. The movie is then released here so that it is not lost with the
    // handle.
    if (handle->mp_movie != nullptr) release_movie(handle);
    if (handle->mp_readContext != nullptr) qmf_Free(handle->mp_readContext->mp_modeRecord);
    qmf_Free(handle->mp_readContext);
    qmf_Free(handle);
    return 0;
}

// Stores the pointer without taking over the file, which must stay valid for as long as the handle
// uses it. Attaching a new file does not drop a movie already read.
UInt32 mp4_ApCm_SetFileDes(qmf_Handle* handle, Mp4FileIf* file) {
    if (handle == nullptr || handle->mp_readContext == nullptr) return QMF_ERCD_HANDLE;
    handle->mp_readContext->mp_file = file;
    handle->mp_readContext->mp_savedFile = file;
    handle->mp_readContext->m_fileAttached = 1;
    return 0;
}

// Drops the movie but keeps the handle, its context, its options and its mode, so the handle can
// be used for another movie. Having no movie counts as success.
UInt32 mp4_ApCm_DeleteMovieRes(qmf_Handle* handle) {
    if (handle == nullptr) return QMF_ERCD_HANDLE;
    qmf_Movie* movie = handle->mp_movie;
    if (movie == nullptr) return 0;
    if (movie->mp_mfra != nullptr) {
        // The index is reached through the movie and so has to go first. If that fails the movie
        // is left attached.
        if (qmf_ReleaseFragmentIndex(movie) != 0) return QMF_ERCD_INTERNAL;
        movie->mp_mfra = nullptr;
    }
    release_movie(handle);
    return 0;
}

UInt32 mp4_ApCm_SetReadOption(qmf_Handle* handle, UInt32 option, UInt32 on) {
    // Option 0 is the one accepted, kept as bit 0 on the handle. It is copied to the movie at the
    // start of a full read, so changing it does not affect a movie already loaded.
    if (handle == nullptr) return QMF_ERCD_HANDLE;
    if (option != 0) return QMF_ERCD_INVALID_PARAM;
    if (on != 0) handle->m_options |= 1;
    else handle->m_options &= ~1u;
    return 0;
}

UInt32 mp4_ApCm_ConvertTimeScale(UInt32 value, UInt32 fromScale, UInt32 toScale, UInt32* result) {
    UInt64 product = 0, quotient = 0;
    UInt32 remainder = 0;
    // The multiplication comes first and in 64 bits, so no precision is lost before the division.
    // A value of 100 from scale 3 to scale 2 gives 200 / 3 = 66, with the remainder of 2 dropped.
    qmf_Mul32x32(value, toScale, &product);
    if (qmf_Div64by32(product, fromScale, &quotient, &remainder) != 0) return QMF_ERCD_INVALID_PARAM;
    if (result != nullptr) *result = static_cast<UInt32>(quotient);
    return 0;
}

// ---- reading -----------------------------------------------------------------------------------------------

UInt32 mp4_ApPs_ReadMovieInfo(qmf_Handle* handle, UInt32 wantedItems, UInt32* status) {
    if (handle == nullptr) return QMF_ERCD_HANDLE;
    // Check 10 admits modes 0 and 1 and leads to 1. Header reads may therefore be repeated, and a
    // full read is still admitted after them.
    return with_mode(handle, 10, [&] { return read_header(handle, wantedItems, status); });
}

UInt32 mp4_ApPs_ReadFileHeader(qmf_Handle* handle, UInt32* status) {
    if (handle == nullptr) return QMF_ERCD_HANDLE;
    // Same path as mp4_ApPs_ReadMovieInfo with the wanted items fixed to 3.
    return with_mode(handle, 9, [&] { return read_header(handle, 3, status); });
}

UInt32 mp4_ApPs_ReadMovieRes(qmf_Handle* handle, UInt32* status, UInt32 style) {
    if (handle == nullptr) return QMF_ERCD_HANDLE;
    // Check 7 aims at mode 2; read_full turns that into 3 when the file has fragments. Neither
    // mode admits check 7, so a second full read on the same handle is refused until the mode has
    // gone back to 0 or 1.
    return with_mode(handle, 7, [&] { return read_full(handle, status, style); });
}

UInt32 mp4_ApPs_ReadMovieResForEdit(qmf_Handle* handle, UInt32* status, UInt32 style) {
    if (handle == nullptr) return QMF_ERCD_HANDLE;
    // Check 8 aims at mode 8, or 9 for a file with fragments. Mode 8 is the one that admits
    // mp4_ApRc_KeepSampleRange.
    return with_mode(handle, 8, [&] { return read_full(handle, status, style); });
}

UInt32 mp4_ApPs_GetTableRowCount(qmf_Track* track, UInt32* count) {
    // Counts the rows held in the time-to-sample table, not samples: one row can stand for a run
    // of samples with equal duration.
    if (track == nullptr) return QMF_ERCD_HANDLE;
    if (count == nullptr) return QMF_ERCD_INVALID_PARAM;
    *count = track->m_tables.m_stts.m_rowCount;
    return 0;
}

UInt32 mp4_ApPs_GetMediaTime(qmf_Track* track, UInt32 movieTime, UInt32 whichEdge, UInt32* mediaTime) {
    if (track == nullptr) return QMF_ERCD_HANDLE;
    if (mediaTime == nullptr) return QMF_ERCD_INVALID_PARAM;
    return qmf_MovieTimeToMediaTime(track, movieTime, whichEdge, mediaTime);
}

// ---- building --------------------------------------------------------------------------------------------

UInt32 mp4_ApRc_CreateMovieRes(qmf_Handle* handle, UInt32 minorVersion, UInt32 majorBrand, UInt32 brandCount,
                               UInt32 brand1, UInt32 brand2, UInt32 brand3, UInt32 movieTimeScale) {
    if (handle == nullptr) return QMF_ERCD_HANDLE;
    // Check 1 admits mode 0 alone and leads to mode 4, from which tracks can be added or
    // fragmented writing started.
    return with_mode(handle, 1, [&]() -> UInt32 {
        // At most three brands come with the movie; an array with unset brands would be written.
        if (movieTimeScale == 0 || brandCount > 3) return QMF_ERCD_INVALID_PARAM;
        mp4_ApCm_DeleteMovieRes(handle);
        qmf_Movie* movie = qmf_NewMovie(handle);
        if (movie == nullptr) return QMF_ERCD_MALLOC;
        // Attached before the brands are allocated: if that allocation fails, the handle owns the
        // movie and a later delete frees it.
        handle->mp_movie = movie;
        qmf_Ftyp& ftyp = movie->m_ftyp;
        // 8 bytes of box header, 4 of major brand, 4 of minor version, then 4 per compatible
        // brand: three brands give 28.
        ftyp.m_size = 16 + 4 * brandCount;
        ftyp.m_type = qmf_Fourcc("ftyp");
        ftyp.m_majorBrand = majorBrand;
        ftyp.m_minorVersion = minorVersion;
        if (brandCount > 0) {
            // Room for five although at most three are filled; m_brandCount tells how many are
            // valid.
            ftyp.m_brandCapacity = 5;
            ftyp.mp_brands = static_cast<UInt32*>(qmf_Malloc(sizeof(UInt32) * 5));
            if (ftyp.mp_brands == nullptr) return QMF_ERCD_MALLOC;
            const UInt32 brands[3] = {brand1, brand2, brand3};
            for (UInt32 i = 0; i < brandCount; ++i) ftyp.mp_brands[i] = brands[i];
            ftyp.m_brandCount = static_cast<UInt16>(brandCount);
        }
        movie->m_timeUpdateFlags = 3;
        // The bare box header, as there is no content yet.
        movie->m_moovSize = 8;
        movie->m_moovType = qmf_Fourcc("moov");
        qmf_Mvhd& h = movie->m_mvhd;
        // Full length of a version 0 movie header, which has 32-bit times and duration.
        h.m_size = 108;
        h.m_type = qmf_Fourcc("mvhd");
        // Rate 1.0 in 16.16 fixed point, followed by full volume, 1.0 in 8.8.
        h.m_rate = 0x00010000;
        h.m_volume = 0x0100;
        // The identity matrix. The last element is 1.0 in 2.30 fixed point, the others are 16.16,
        // hence the different constant.
        const UInt32 matrix[9] = {0x00010000, 0, 0, 0, 0x00010000, 0, 0, 0, 0x40000000};
        for (UInt32 i = 0; i < 9; ++i) h.m_matrix[i] = matrix[i];
        h.m_timeScale = movieTimeScale;
        // Track IDs start at 1, since the file format does not allow 0.
        h.m_nextTrackId = 1;
        // The context may still carry this mark from a file read earlier with the same handle.
        handle->mp_readContext->m_fragmentSeen = 0;
        return 0;
    });
}

UInt32 mp4_ApRc_AddTrack(qmf_Handle* handle, UInt32 mediaTimeScale, UInt32 /*reserved1*/, UInt32 /*reserved2*/,
                         UInt16 language, Int32 formatType, UInt32 editList, qmf_Track** track) {
    if (handle == nullptr) return QMF_ERCD_HANDLE;
    // Check 4 moves mode 4 to 6 with the first track. In modes 5 to 9 further tracks are admitted
    // and the mode stays.
    return with_mode(handle, 4, [&]() -> UInt32 {
        if (handle->mp_movie == nullptr) return QMF_ERCD_HANDLE;
        if (track == nullptr) return QMF_ERCD_INVALID_PARAM;
        return qmf_NewRecordingTrack(handle->mp_movie, mediaTimeScale, language, formatType, editList, track);
    });
}

UInt32 mp4_ApRc_AddSample(qmf_Track* track, UInt32 sampleCount, UInt32 duration, UInt32 dataOffset,
                          UInt32 sampleSize, UInt32 syncFlag, UInt32 compositionOffset) {
    if (track == nullptr || track->mp_movie == nullptr) return QMF_ERCD_HANDLE;
    if (syncFlag > 2) return QMF_ERCD_INVALID_PARAM;
    // Computed in 64 bits, where even the largest arguments fit. The end of the data must stay
    // within 32 bits: from offset 0xFFFFFF00 one sample of 255 bytes passes, while 256 bytes would
    // end at 0x100000000 and are refused.
    if (UInt64{dataOffset} + UInt64{sampleCount} * sampleSize > 0xFFFFFFFFull) return QMF_ERCD_OVER_DATAOFFSET;
    return qmf_AddSamplesChecked(track, sampleCount, duration, dataOffset, sampleSize, syncFlag, compositionOffset);
}

UInt32 mp4_ApRc_AddSampleEx(qmf_Track* track, UInt32 sampleCount, UInt32 duration, UInt64 dataOffset,
                            UInt32 sampleSize, UInt32 flags, UInt32 compositionOffset) {
    if (track == nullptr || track->mp_movie == nullptr) return QMF_ERCD_HANDLE;
    // Takes a 64-bit offset, so the 32-bit limit of mp4_ApRc_AddSample is not applied. The flags
    // go on unchecked.
    return qmf_AddSamplesWithFlags(track, sampleCount, duration, dataOffset, sampleSize, flags, compositionOffset);
}

UInt32 mp4_ApRc_CloseChunk(qmf_Track* track) {
    if (track == nullptr) return QMF_ERCD_HANDLE;
    return qmf_CloseCurrentChunk(track);
}

UInt32 mp4_ApRc_CloseFragmentChunk(qmf_Track* track, UInt32 endFragment) {
    if (track == nullptr) return QMF_ERCD_HANDLE;
    // Any nonzero argument counts as the end of the fragment.
    return qmf_EndChunk(track, endFragment != 0 ? 1 : 0);
}

UInt32 mp4_ApRc_ShiftChunkOffset(qmf_Handle* handle, qmf_Track* track, Int32 amount, UInt32 chunk) {
    // A given handle takes precedence; otherwise the track leads to its own. The owner supplies
    // the mode record, and the movie when no track is named.
    qmf_Handle* owner = handle != nullptr ? handle : handle_of(track);
    if (owner == nullptr || (track == nullptr && owner->mp_movie == nullptr)) return QMF_ERCD_HANDLE;
    return with_mode(owner, 0, [&]() -> UInt32 {
        if (track != nullptr) {
            // Run twice: the call with false must succeed before the one with true is made, so a
            // shift that is refused is not applied in part.
            UInt32 r = qmf_ShiftChunkOffsets(track, amount, chunk, false);
            return r != 0 ? r : qmf_ShiftChunkOffsets(track, amount, chunk, true);
        }
        // The same two steps across the movie: all tracks have to pass with false before the first
        // is called with true. Merging the loops could leave some tracks shifted and others not.
        for (qmf_Track* t = owner->mp_movie->mp_firstTrack; t != nullptr; t = t->mp_next) {
            UInt32 r = qmf_ShiftChunkOffsets(t, amount, chunk, false);
            if (r != 0) return r;
        }
        for (qmf_Track* t = owner->mp_movie->mp_firstTrack; t != nullptr; t = t->mp_next)
            qmf_ShiftChunkOffsets(t, amount, chunk, true);
        return 0;
    });
}

// Cuts the track down to count samples from first, numbered from 1, and then brings the track and
// movie durations into line.
UInt32 mp4_ApRc_KeepSampleRange(qmf_Track* track, UInt32 first, UInt32 count) {
    qmf_Handle* owner = handle_of(track);
    if (owner == nullptr) return QMF_ERCD_HANDLE;
    return with_mode(owner, 17, [&]() -> UInt32 {
        if (first == 0) return QMF_ERCD_SAMPLENO;
        if (count == 0) return QMF_ERCD_INVALID_PARAM;
        // Edits name media times that the cut would move.
        if (track->m_edts.m_size != 0 && track->m_edts.m_elst.m_size != 0) return QMF_ERCD_NOTSUPPORT;
        UInt32 duration = 0;
        // Sample numbers start at 1 in this API and at 0 inside, hence first - 1; zero was refused
        // above, so it cannot wrap.
        UInt32 r = qmf_KeepSampleRange(track, first - 1, count, &duration);
        if (r == QMF_ERCD_INIT) return QMF_ERCD_FORMAT;
        if (r != 0) return r;
        // With the same media duration the track and movie durations need no new values.
        if (duration == track->m_mdhd.m_duration) return 0;
        track->m_mdhd.m_duration = duration;
        qmf_PurgeUnusedDataRefs(track);
        qmf_Movie* movie = track->mp_movie;
        UInt64 product = 0, quotient = 0;
        UInt32 remainder = 0;
        // The track header counts in the movie's time scale, not the media's. 90000 units at 30000
        // per second, with a movie scale of 600, give 90000 x 600 / 30000 = 1800.
        qmf_Mul32x32(duration, movie->m_mvhd.m_timeScale, &product);
        if (qmf_Div64by32(product, track->m_mdhd.m_timeScale, &quotient, &remainder) != 0) return QMF_ERCD_FORMAT;
        // The track duration is stored in 32 bits, so a larger quotient is refused rather than cut
        // off.
        if (quotient > 0xFFFFFFFFull) return QMF_ERCD_OVER_RANGE;
        track->m_tkhd.m_duration = static_cast<UInt32>(quotient);
        if (qmf_UpdateMovieDuration(movie) != 0) return QMF_ERCD_FORMAT;
        track->m_timeUpdateFlags |= 1;
        track->m_mdhdTimeUpdateFlags |= 1;
        movie->m_timeUpdateFlags |= 1;
        return 0;
    });
}

UInt32 mp4_ApPs_LoadSampleRange(qmf_Track* track, UInt32 first, UInt32 count, UInt32* firstHeld, UInt32* countHeld) {
    qmf_Handle* owner = handle_of(track);
    if (owner == nullptr) return QMF_ERCD_HANDLE;
    // Check 15 admits mode 2 alone, where the table entries stay in the file and are loaded as
    // needed.
    return with_mode(owner, 15, [&]() -> UInt32 {
        if (first == 0) return QMF_ERCD_SAMPLENO;
        if (count == 0) return QMF_ERCD_INVALID_PARAM;
        // The windows are made to hold the first sample asked for; the rest follows on demand.
        UInt32 size = 0;
        // Asked for its side effect: looking up the size brings in the part of the tables with
        // this sample. The size itself is not used.
        UInt32 r = qmf_GetSampleSize(track, first - 1, &size, 1);
        if (r == QMF_ERCD_INIT) return QMF_ERCD_FORMAT;
        if (r != 0) return r;
        // Reports what is held now, which need not match the requested count; count is only tested
        // for zero. Callers should go by firstHeld and countHeld.
        return mp4_ApPs_GetSampleRange(track, firstHeld, countHeld);
    });
}

UInt32 mp4_ApPs_LoadNextFragments(qmf_Track* track) {
    qmf_Handle* owner = handle_of(track);
    if (owner == nullptr) return QMF_ERCD_HANDLE;
    // Check 13 admits modes 3 and 9, the two in which full reads of fragmented files end.
    return with_mode(owner, 13, [&]() -> UInt32 {
        UInt32 r = qmf_LoadFragmentsAhead(track);
        // Nothing to load yet, or nothing left: not failures of a read-ahead.
        if (r == QMF_ICD_NOTHING_TO_LOAD || r == QMF_ICD_NO_FRAGMENT) return 0;
        if (r == QMF_ERCD_INIT) return QMF_ERCD_FORMAT;
        // Three overflows of the running totals are told apart inside but reported to the caller
        // as one range error.
        if (r == QMF_ERCD_OVER_DATAOFFSET || r == QMF_ERCD_OVER_DURATION || r == QMF_ERCD_OVER_SAMPLENUM)
            return QMF_ERCD_OVER_RANGE;
        return r;
    });
}

// ---- writing ---------------------------------------------------------------------------------------------

UInt32 mp4_ApRc_WriteMovieRes(qmf_Handle* handle, UInt32 /*reserved*/, UInt64 moovPosition, UInt64 mediaPosition,
                              UInt64 mediaSize, const qmf_DateTime* creation, const qmf_DateTime* modification) {
    if (UInt32 r = check_write_handle(handle); r != 0) return r;
    return write_with_mode(handle, 3, [&] {
        // The final true says that the media position and size given here are to be used;
        // mp4_ApRc_WriteFragmentedMovieRes passes false when it has none.
        return qmf_WriteMovieResImpl(handle->mp_movie, moovPosition, mediaPosition, mediaSize, creation, modification,
                                     true);
    });
}

UInt32 mp4_ApRc_WriteFragmentedMovieRes(qmf_Handle* handle, UInt32 /*reserved*/, UInt64 position,
                                        UInt32 useFragmentData, const qmf_DateTime* creation,
                                        const qmf_DateTime* modification) {
    if (handle == nullptr || handle->mp_movie == nullptr) return QMF_ERCD_HANDLE;
    qmf_Movie* movie = handle->mp_movie;
    // Only a movie in its fragmented recording state is written this way.
    if (movie->m_fragmentWriting == 0) return QMF_ERCD_INVALID_TIMING;
    if (useFragmentData == 1) {
        // The media data of the initial movie: from its lowest chunk to the end of its highest;
        // chunks in the reserve area that follows the movie box are not part of it.
        UInt64 reserveStart = 0, reserveLength = 0;
        // The length is set only if the position of the reserve is found. Otherwise it stays 0 and
        // the range to leave out is empty.
        if (movie->m_reserveSet != 0 && movie->m_reserveSize != 0 &&
            mp4_ApRc_GetReservedMdatPosition(handle, 0, position, &reserveStart) == 0)
            reserveLength = movie->m_reserveSize;
        UInt64 first = 0, end = 0;
        UInt32 known = 0;
        // The extent is measured on the derived tables, so they are swapped in for this one call.
        // The second swap comes before the result is tested, so an error return also leaves the
        // tables as they were.
        qmf_SwapDerivedTables(movie);
        UInt32 r = qmf_GetChunkDataExtent(movie, &first, &end, &known, reserveStart, reserveLength);
        qmf_SwapDerivedTables(movie);
        if (r != 0) return QMF_ERCD_OVER_DATAOFFSET;
        // Chunks from 1000 to 5000 give position 1000 and size 4000. If no chunk is known, or the
        // extent is empty, the movie is written without media data below.
        if (known != 0 && end > first)
            return qmf_WriteMovieResImpl(movie, position, first, end - first, creation, modification, true);
    }
    return qmf_WriteMovieResImpl(movie, position, 0, 0, creation, modification, false);
}

// ---- fragmented writing ------------------------------------------------------------------------------------

namespace {

// Turns internal codes of the fragment functions into codes of the public API. Other values, 0
// among them, pass through unchanged.
UInt32 fragment_result(UInt32 r) {
    if (r == QMF_ICD_NULL_OBJECT) return QMF_ERCD_HANDLE;
    if (r == QMF_ICD_FAIL) return QMF_ERCD_FORMAT;
    if (r == QMF_ICD_ARRAY_INDEX) return QMF_ERCD_INTERNAL;
    return r;
}

}  // namespace

UInt32 mp4_ApRc_StartFragment(qmf_Handle* handle, UInt32 options) {
    if (handle == nullptr) return QMF_ERCD_HANDLE;
    // Tested before the mode, so a second start is reported as already initialised and not as a
    // mode error.
    if (handle->mp_movie != nullptr && handle->mp_movie->mp_mvex != nullptr) return QMF_ERCD_ALREADY_INIT;
    // Check 2 admits mode 4 alone and leads to 7. Since the first track moves mode 4 to 6,
    // fragmented writing has to be started before any track is added; mode 7 still admits tracks.
    return write_with_mode(handle, 2, [&] { return fragment_result(qmf_BeginFragmentedWriting(handle->mp_movie, options)); });
}

UInt32 mp4_ApRc_SetTrackFragmentDefault(qmf_Track* track, const qmf_FragmentDefaults* defaults) {
    if (handle_of(track) == nullptr) return QMF_ERCD_HANDLE;
    return fragment_result(qmf_SetTrackFragmentDefaults(track, defaults));
}

UInt32 mp4_ApRc_WriteInitialMovie(qmf_Handle* handle, UInt32 /*option*/) {
    if (handle == nullptr || handle->mp_movie == nullptr) return QMF_ERCD_HANDLE;
    return fragment_result(qmf_StartFragmentPhase(handle->mp_movie));
}

UInt32 mp4_ApRc_MakeFragment(qmf_Handle* handle, qmf_MovieFragment** fragment) {
    if (handle == nullptr || handle->mp_movie == nullptr) return QMF_ERCD_HANDLE;
    if (fragment == nullptr) return QMF_ERCD_INVALID_PARAM;
    return fragment_result(qmf_CreateNextMovieFragment(handle->mp_movie, fragment));
}

UInt32 mp4_ApRc_WriteFragment(qmf_MovieFragment* fragment, UInt32 /*reserved*/, UInt64 position, UInt32 writeMode) {
    if (fragment == nullptr || fragment->mp_movie == nullptr) return QMF_ERCD_HANDLE;
    return fragment_result(qmf_WriteMovieFragmentAt(fragment, position, writeMode));
}

UInt32 mp4_ApRc_GetFragmentSize(qmf_MovieFragment* fragment, UInt64* size) {
    if (fragment == nullptr) return QMF_ERCD_HANDLE;
    UInt32 s = 0;
    UInt32 r = fragment_result(qmf_GetMovieFragmentSize(fragment, &s));
    // Sizes are 32-bit inside and widened for the caller, whose variable is left alone on failure.
    if (r == 0 && size != nullptr) *size = s;
    return r;
}

UInt32 mp4_ApRc_DeleteFragment(qmf_MovieFragment* fragment) { return fragment_result(qmf_DeleteBuiltFragment(fragment)); }

UInt32 mp4_ApRc_EndFragment(qmf_Handle* handle) {
    if (handle == nullptr || handle->mp_movie == nullptr) return QMF_ERCD_HANDLE;
    return fragment_result(qmf_EndFragmentedWriting(handle->mp_movie));
}

UInt32 mp4_ApRc_WriteFragmentRandomAccess(qmf_Handle* handle, UInt32 /*reserved*/, UInt64 position) {
    if (handle == nullptr || handle->mp_movie == nullptr) return QMF_ERCD_HANDLE;
    qmf_Movie* movie = handle->mp_movie;
    // Also guards the cast below: mp_mfra is treated as a qmf_FragmentRandomAccess only while
    // fragments are being written.
    if (movie->m_fragmentWriting == 0 || movie->mp_mfra == nullptr) return QMF_ERCD_NODATA;
    // As before a read, the context's file is restored before it is used.
    if (qmf_RestoreFile(handle->mp_readContext) != 0) return QMF_ERCD_FILE;
    return fragment_result(qmf_WriteFragmentRandomAccessBox(static_cast<qmf_FragmentRandomAccess*>(movie->mp_mfra),
                                                            handle->mp_readContext, position));
}

UInt32 mp4_ApRc_GetFragmentRandomAccessSize(qmf_Handle* handle, UInt32* size) {
    if (handle == nullptr || handle->mp_movie == nullptr) return QMF_ERCD_HANDLE;
    qmf_Movie* movie = handle->mp_movie;
    if (movie->m_fragmentWriting == 0 || movie->mp_mfra == nullptr) return QMF_ERCD_NODATA;
    return fragment_result(qmf_GetFragmentRandomAccessSize(static_cast<qmf_FragmentRandomAccess*>(movie->mp_mfra), size));
}

UInt32 mp4_ApRc_SetChunkOffset(qmf_Handle* handle, qmf_MovieFragment* fragment, qmf_Track* track, UInt32 chunk,
                               UInt64 offset) {
    // Three cases: data of a built fragment, one chunk of a track, or the whole movie. A given
    // fragment wins, and the handle is then ignored.
    if (fragment != nullptr) {
        // Track and chunk go together: both name one chunk, neither means all of the data. One
        // without the other is refused.
        if (track != nullptr && chunk == 0) return QMF_ERCD_HANDLE;
        if (track == nullptr && chunk != 0) return QMF_ERCD_HANDLE;
        // Chunks are numbered from 1 for the caller and from 0 inside. With no track, ID 0 and
        // index 0 are passed.
        return fragment_result(
            qmf_RelocateFragmentData(fragment, track != nullptr ? track->m_tkhd.m_trackId : 0, chunk == 0 ? 0 : chunk - 1, offset));
    }
    qmf_Handle* owner = handle != nullptr ? handle : handle_of(track);
    if (owner == nullptr || owner->mp_movie == nullptr) return QMF_ERCD_HANDLE;
    qmf_Movie* movie = owner->mp_movie;
    if (movie->m_fragmentWriting == 0) return QMF_ERCD_INVALID_TIMING;
    if ((track != nullptr) != (chunk != 0)) return QMF_ERCD_HANDLE;
    if (track != nullptr) {
        qmf_TrackTableState* state = track->mp_state;
        const UInt32 end = qmf_GetChunkEnd(track);
        // The tables may hold only part of the track's chunks, from m_firstChunk up to end. A
        // chunk outside that window has no row to change.
        if (state == nullptr || chunk - 1 < state->m_firstChunk || chunk - 1 >= end) return QMF_ERCD_NOSAMPLE;
        UInt64 present = 0, size = 0;
        if (qmf_GetChunkOffset(track, chunk - 1, &present) != 0 || qmf_GetChunkSize(track, chunk - 1, &size, 1) != 0)
            return QMF_ERCD_NOSAMPLE;
        // The sums are unsigned, so a result below its first term means that it wrapped past 64
        // bits. The present place and then the new one are tested before anything is written.
        if (present + size < present) return QMF_ERCD_OVER_DATAOFFSET;
        if (offset + size < offset) return QMF_ERCD_INVALID_PARAM;
        // Rows count from the start of the window: chunk 5 with m_firstChunk 3 is row 5 - 1 - 3 =
        // 1.
        UInt32 row = chunk - 1 - state->m_firstChunk;
        if (qmf_SetStcoCell(&track->m_tables.m_stco, row, offset) != 0) return QMF_ERCD_MALLOC;
        qmf_TrackSampleTables* derived = track->mp_derivedTables;
        // The derived table is indexed by chunk number without a window offset, and it may be
        // shorter. A chunk beyond its rows is changed in the main table alone.
        if (derived != nullptr && chunk - 1 < derived->m_stco.m_rowCount &&
            qmf_SetStcoCell(&derived->m_stco, chunk - 1, offset) != 0)
            return QMF_ERCD_MALLOC;
        return 0;
    }
    UInt64 first = 0, end = 0;
    UInt32 known = 0;
    // The lowest chunk offset becomes the base that all rows are moved against.
    if (qmf_GetChunkDataExtent(movie, &first, &end, &known) != 0) return QMF_ERCD_OVER_DATAOFFSET;
    if (known == 0) return QMF_ERCD_NOSAMPLE;
    // Tested once for the whole extent, before the first row is changed.
    if (offset + (end - first) < offset) return QMF_ERCD_INVALID_PARAM;
    // The initial movie's tables move with the recording's.
    for (qmf_Track* t = movie->mp_firstTrack; t != nullptr; t = t->mp_next) {
        if (t->mp_state == nullptr) continue;
        for (qmf_TrackSampleTables* tables : {&t->m_tables, t->mp_derivedTables}) {
            if (tables == nullptr) continue;
            for (UInt32 row = 0; row < tables->m_stco.m_rowCount; ++row) {
                UInt64 at = 0;
                if (qmf_RowTable_GetCell64(tables->m_stco.mp_rows, row, 0, &at) != 0) return QMF_ERCD_STBL;
                // Distances between chunks are kept. With the lowest chunk at 1000 and a new
                // offset of 8000, a chunk at 1500 moves to 8000 + 500 = 8500.
                if (qmf_SetStcoCell(&tables->m_stco, row, offset + (at - first)) != 0) return QMF_ERCD_MALLOC;
            }
        }
    }
    return 0;
}

UInt32 mp4_ApRc_WriteMoovAt(qmf_Handle* handle, UInt32 /*reserved*/, UInt64 position, const qmf_DateTime* creation,
                            const qmf_DateTime* modification) {
    if (UInt32 r = check_write_handle(handle); r != 0) return r;
    // Check 0 admits modes 4 to 9, that is, once a movie has been created or read for editing;
    // after a playback read it is refused.
    return write_with_mode(handle, 0, [&] { return qmf_WriteMoovAtImpl(handle->mp_movie, position, creation, modification); });
}

UInt32 mp4_ApRc_WriteFileHeaderAt(qmf_Handle* handle, UInt32 /*reserved*/, UInt64 position) {
    if (UInt32 r = check_write_handle(handle); r != 0) return r;
    return write_with_mode(handle, 0, [&] { return qmf_WriteFileHeaderAtImpl(handle->mp_movie, position); });
}

UInt32 mp4_ApRc_WriteMdatHeader(qmf_Handle* handle, UInt32 /*reserved*/, UInt64 position, UInt32 size) {
    if (UInt32 r = check_write_handle(handle); r != 0) return r;
    return write_with_mode(handle, 0, [&]() -> UInt32 {
        // A box cannot be smaller than its own header of 4 bytes size and 4 bytes type.
        if (size < 8) return QMF_ERCD_INVALID_PARAM;
        return qmf_WriteHeaderAtImpl(handle->mp_movie, position, size, qmf_Fourcc("mdat"));
    });
}

UInt32 mp4_ApRc_WriteFreeBox(qmf_Handle* handle, UInt32 /*reserved*/, UInt64 position, UInt32 size) {
    if (UInt32 r = check_write_handle(handle); r != 0) return r;
    return write_with_mode(handle, 0, [&]() -> UInt32 {
        // The same lower limit as for the media data header: 8 gives an empty box.
        if (size < 8) return QMF_ERCD_INVALID_PARAM;
        return qmf_WriteHeaderAtImpl(handle->mp_movie, position, size, qmf_Fourcc("free"));
    });
}

UInt32 mp4_ApRc_WriteUuidHeader(qmf_Handle* handle, UInt32 /*reserved*/, UInt64 position, UInt32 size,
                                const UInt8 userType[16]) {
    if (UInt32 r = check_write_handle(handle); r != 0) return r;
    // A uuid box needs 24 bytes: 8 of header and 16 of user type. Size 0 is let through, since in
    // the file format it means a box that runs to the end of the file.
    if ((size >= 1 && size <= 23) || userType == nullptr) return QMF_ERCD_INVALID_PARAM;
    return write_with_mode(handle, 0, [&] { return qmf_WriteUuidAtImpl(handle->mp_movie, position, size, userType); });
}

UInt32 mp4_ApRc_WriteMtsdHeader(qmf_Handle* handle, UInt32 /*reserved*/, UInt64 position, UInt32 size) {
    if (UInt32 r = check_write_handle(handle); r != 0) return r;
    // The same rule for 0 and for 1 to 23 as in mp4_ApRc_WriteUuidHeader, because this is a uuid
    // box too.
    if (size >= 1 && size <= 23) return QMF_ERCD_INVALID_PARAM;
    UInt8 userType[16] = {'M', 'T', 'S', 'D'};
    // Four letters plus twelve bytes of the shared tail fill the 16 bytes of the user type
    // exactly.
    for (UInt32 i = 0; i < 12; ++i) userType[4 + i] = qmf_privateUuidTail[i];
    return write_with_mode(handle, 0, [&] { return qmf_WriteUuidAtImpl(handle->mp_movie, position, size, userType); });
}
