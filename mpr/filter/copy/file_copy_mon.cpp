// The channels of the FILERD, FILEBF and FILEWT consoles, built at program start.
#include "mpr/filter/copy/file_copy_mon.h"

#define FILE_COPY_MON_DEFINE(Name, Tag)                                                                 \
    MonCtrl Name::m_monCmd(Tag, true);                                                                  \
    MonCtrl Name::m_monErr(Tag, false);                                                                 \
    MonCtrl Name::m_monMsg(Tag, false);                                                                 \
    MonCtrl Name::m_monDbg(Tag, false);                                                                 \
    MonFltTbl Name::m_fltdesc[4] = {                                                                    \
        {"ERR", Name::m_monErr.GetEnableFlag()}, {"MSG", Name::m_monMsg.GetEnableFlag()},              \
        {"DBG", Name::m_monDbg.GetEnableFlag()}, {nullptr, nullptr}};

FILE_COPY_MON_DEFINE(FileReaderMon, "FILERD")
FILE_COPY_MON_DEFINE(FileBufferMon, "FILEBF")
FILE_COPY_MON_DEFINE(FileWriterMon, "FILEWT")
