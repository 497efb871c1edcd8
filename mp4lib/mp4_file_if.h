// The file adapter through which the MP4 file library reads and writes one open file.
//
// The container filters' Mp4LocalCache implements it over dfs_If; tests and host tools use
// the adapters of mp4lib/testfile. The library only calls these five operations; it never
// opens, closes or frees the adapter (the caller owns it and closes it after deleting the
// handle). Positions and sizes are 32-bit: files stay below 4 GiB.
#pragma once

#include "mpr/utils/mpr_types.h"

class Mp4FileIf {
public:
    virtual ~Mp4FileIf() = default;

    // Writes `count` bytes at the current position. 0 with *written == count on success; a
    // code of the container filters' 0xB000xxxx range when the file system refuses. Without
    // an attached file system object: 0 and *written left as it was (nothing written).
    virtual UInt32 Fwrite(const void* source, UInt32 count, UInt32* written) = 0;
    // Reads up to `count` bytes: 0 with *read the bytes available up to the end of the file;
    // 0xB0006007 when the position is at or past the end (*read 0); other 0xB000xxxx codes
    // when the file system refuses.
    virtual UInt32 Fread(void* buffer, UInt32 count, UInt32* read) = 0;
    // Moves the position: whence 0 from the start, 1 from the current position, 2 from the
    // end; the offset is signed 32-bit. 0 with *position the new position, else an error.
    virtual UInt32 Seek(Int32 whence, Int32 offset, UInt32* position) = 0;
    virtual UInt32 Ftell() = 0;
    // The file's size; 0 after a failure.
    virtual UInt32 GetFileSize() = 0;
};
