// The print channels of the file-copy filters' consoles: FILERD (reader), FILEBF (buffer),
// FILEWT (writer). Commands are shown from the start; error, message and debug lines once
// enabled (the monitor's filter commands, or the backup item read at registration).
#pragma once

#include "mpr/filter/copy/file_copy_filter.h"
#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mon_lib.h"

#define FILE_COPY_MON_CLASS(Name)                                                   \
    class Name {                                                                    \
    public:                                                                         \
        static MonCtrl m_monCmd;                                                    \
        static MonCtrl m_monErr;                                                    \
        static MonCtrl m_monMsg;                                                    \
        static MonCtrl m_monDbg;                                                    \
        static MonFltTbl m_fltdesc[4];                                              \
        static FileCopyMonChannels Channels() {                                     \
            return FileCopyMonChannels{&m_monCmd, &m_monErr, &m_monMsg, &m_monDbg}; \
        }                                                                           \
    };

FILE_COPY_MON_CLASS(FileReaderMon)
FILE_COPY_MON_CLASS(FileBufferMon)
FILE_COPY_MON_CLASS(FileWriterMon)

#undef FILE_COPY_MON_CLASS
