#include "mpr/filter/write/base/file_creator/mp4/mp4_file_creator.h"

#include "mpr/filter/mp4_local_cache/mp4_local_cache.h"
#include "mpr/filter/write/mp4/mp4_writer_mcmd.h"
#include "mpr/utils/mpr_log.h"

namespace {
constexpr const char* kCreatorSrc = "write/base/fileCreator/mp4/mp4FileCreator";
}

Mp4FileCreator::Mp4FileCreator(ThreadInfo::Tid tid) : BaseFileCreator(tid), m_param{} {
    Mp4WriterMcmd::PutLog(__LINE__, "Mp4FileCreator::Mp4FileCreator()");
    log::Put(2, kLogMain, 0x4B11, 0, 0, 0);
}

Mp4FileCreator::~Mp4FileCreator() {
    Terminate();
    Mp4WriterMcmd::PutLog(__LINE__, "Mp4FileCreator::~Mp4FileCreator()");
    log::Put(2, kLogMain, 0x4B12, 0, 0, 0);
}

void Mp4FileCreator::SetParam4OpenRecFile(const OPEN_REC_FILE_PARAM* param) {
    Mp4WriterMcmd::PutLog(__LINE__, "SetParam4OpenRecFile - IN");
    m_param = *param;
    Mp4WriterMcmd::PutLog(__LINE__, "SetParam4OpenRecFile - OUT");
}

UInt32 Mp4FileCreator::OpenRecFile(void** param, UInt32* size) {
    UInt32 rc = m_param.fileDes == nullptr
                    ? Mp4LocalCache::ER_OPEN
                    : m_param.fileDes->Open(m_param.dfs, m_param.fileName, m_param.openMode, &m_param.fileHandle);
    // A cache without a client answers 0 and opens nothing: that is no open file.
    if (rc == 0 && (m_param.fileDes == nullptr || !m_param.fileDes->IsOpen())) rc = Mp4LocalCache::ER_OPEN;
    if (rc != 0) {
        Mp4WriterMcmd::PutDbg(__LINE__, "Mp4libIf::FileDes.Open() failed.");
        Mp4WriterMcmd::PutErr(0x100, rc, kCreatorSrc, __LINE__);
        log::Put(16, kLogMain, 0x4B81, rc >> 16, rc & 0xFFFF, __LINE__);
    }
    m_param.result = rc;
    *param = &m_param;
    *size = sizeof m_param;
    return rc;
}
