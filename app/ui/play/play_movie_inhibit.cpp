// The movie operations' check against the media database's inhibit information.
#include "app/ui/play/play_movie_inhibit.h"

#include <initializer_list>

#include "mprsrv/src/mediadb/mprsrv_mediadb.h"

namespace {

// The inhibit factors of one codec for the operation; false when the query failed.
bool query(uint32_t kind, uint32_t codec, uint32_t* factors) {
    switch (kind) {
        case APP_MOVIE_OP_DELETE: return MPRSRV_MEDIA_DB_GetMovieDeleteInhInfo(codec, factors) == 0;
        case APP_MOVIE_OP_ATTRIBUTE: return MPRSRV_MEDIA_DB_GetMovieAttrChgInhInfo(codec, factors) == 0;
        default: return MPRSRV_MEDIA_DB_GetMoviePlayInhInfo(codec, factors) == 0;
    }
}

}  // namespace

int32_t APP_CheckMovieInhibit(uint32_t kind, uint32_t codec, uint32_t* allowed) {
    uint32_t bits = 0;
    for (uint32_t c : {1u, 2u}) {
        if (codec != 0 && codec != c) continue;
        uint32_t factors = 0;
        if (query(kind, c, &factors) && factors == 0) bits |= c;
    }
    if (allowed != nullptr) *allowed = bits;
    return bits != 0 ? 0 : 1;
}
