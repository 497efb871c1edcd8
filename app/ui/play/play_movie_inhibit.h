// Whether a movie operation is allowed by the media database's inhibit information, per codec
// (1 AVCHD, 2 MP4): the operations that play, delete or change the attribute of movies ask it
// first. Application task.
#pragma once

#include <cstdint>

constexpr uint32_t APP_MOVIE_OP_PLAY = 1, APP_MOVIE_OP_DELETE = 3, APP_MOVIE_OP_ATTRIBUTE = 4;
// codec 0 asks for both codecs. 0 when the operation is allowed for at least one of them, with
// the allowed codecs' bits (1 AVCHD, 2 MP4) in `allowed`; 1 when every codec asked is
// inhibited or its query failed (allowed then 0).
int32_t APP_CheckMovieInhibit(uint32_t kind, uint32_t codec, uint32_t* allowed);
