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

// The lines of the filters' PrintStatus: rules of 59 "-", and member lines of three blanks,
// the name padded to 27 characters, ": 0x" and the value (8 digits, 16 for 64-bit values
// and this host's addresses), or ": " and a path.
struct FileCopyStatusLines {
    static void Rule(const MonCtrl& mon, UInt32 width = 59);
    static void Heading(const MonCtrl& mon, const char* name);
    static void Value(const MonCtrl& mon, const char* name, UInt32 value);
    static void Value64(const MonCtrl& mon, const char* name, UInt64 value);
    static void Address(const MonCtrl& mon, const char* name, const void* address);
    static void Text(const MonCtrl& mon, const char* name, const char* text);
};

class BaseFileReaderFilter;
class BaseFileBufferFilter;
class BaseFileWriterFilter;

// The consoles: "FILEBF SHOW STATUS", "FILEBF SHOW FILEINFO", "FILERD SHOW", "FILEWT SHOW".
// The instance pointers name the filter constructed last (null after its destruction).
// Init registers the command, the filter group and the enables of backup item 0x101FF00
// (bit 0 ERR, bit 1 MSG, bit 2 DBG; 1 when the item cannot be read).
class FileBufferMcmd {
public:
    static BaseFileBufferFilter* mp_fileBuffer;
    static const MonCmdTbl m_cmdSubTbl[2];
    static const MonCmdTbl m_cmdSubTblShow[3];
    static void Init();
    static int ExecCmd(long argc, char** argv);
    static int Show(long argc, char** argv);
    static int ShowStatus(long argc, char** argv);
    static int ShowFileInfo(long argc, char** argv);
};

class FileReaderMcmd {
public:
    static BaseFileReaderFilter* mp_fileReader;
    static const MonCmdTbl m_cmdSubTbl[2];
    static void Init();
    static int ExecCmd(long argc, char** argv);
    static int Show(long argc, char** argv);
};

class FileWriterMcmd {
public:
    static BaseFileWriterFilter* mp_fileWriter;
    static const MonCmdTbl m_cmdSubTbl[2];
    static void Init();
    static int ExecCmd(long argc, char** argv);
    static int Show(long argc, char** argv);
};
