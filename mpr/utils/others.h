// Others: the record in which the movie recording and playback side-information managers
// keep a movie's "other" attributes (video and audio attributes, entry id, edit and file
// information). Only the edit information is locked: it is written and read from
// different threads; the owning manager's thread reaches the rest. Each access is traced
// on the side-information console's OTHERS debug channel.
#pragma once

#include "mpr/utils/mpr_types.h"

class MprUtil_Lock;

class Others {
public:
    static constexpr int kVideoWords = 8;
    static constexpr int kAudioWords = 2;
    static constexpr int kEntryIdWords = 3;
    static constexpr int kEditBytes = 5;
    static constexpr int kFileInfoBytes = 22;  // a 9-byte directory name, a 13-byte file name

    Others();
    ~Others();
    Others(const Others&) = delete;
    Others& operator=(const Others&) = delete;

    void Reset();
    void GetVideoInfo(UInt32* out);
    void SetVideoInfo(const UInt32* in);
    void GetAudioInfo(UInt32* out);
    void SetAudioInfo(const UInt32* in);
    void GetEntryId(UInt32* out);
    void SetEntryId(const UInt32* in);
    void GetFileInfo(UInt8* out);
    void SetFileInfo(const UInt8* in);
    void GetEditInfo(UInt8* out);
    void SetEditInfo(const UInt8* in);

private:
    UInt32 m_videoInfo[kVideoWords];
    UInt32 m_audioInfo[kAudioWords];
    UInt32 m_entryId[kEntryIdWords];
    UInt8 m_editInfo[kEditBytes];
    UInt8 m_fileInfo[kFileInfoBytes];
    UInt8 m_flags[2];
    MprUtil_Lock* mp_lock;
};
