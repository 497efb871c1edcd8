#include "mpr/filter/write/base/file_creator/hdavc/hdavc_file_creator.h"

#include "ifo/hdavc/hdavc_ifo_if.h"
#include "mpr/filter/write/base/base_movie_writer_mon.h"

namespace {

constexpr UInt32 kKind = BaseMovieWriterMon::KIND_FC;
constexpr UInt32 kFormat = BaseMovieWriterMon::FMT_AVCHD;
constexpr const char* kCreatorSrc = "write/base/fileCreator/hdAvc/hdAvcFileCreator";
constexpr UInt32 kNoDatabase = hdavc::kNoSequence;  // no database behind the writer

constexpr const char* kCtor = "HdAvcFileCreator::HdAvcFileCreator(hdAvcIfo_If**, ThreadInfo::Tid)";
constexpr const char* kDtor = "virtual HdAvcFileCreator::~HdAvcFileCreator()";
constexpr const char* kSetParam =
    "void HdAvcFileCreator::SetParam4OpenRecFile(HdAvcFileCreator::OPEN_REC_FILE_PARAM*)";

void Failed(const char* message, UInt32 code, UInt32 logCode, int line) {
    BaseMovieWriterMon::TraceError(kKind, kFormat, message, code, kCreatorSrc, line);
    BaseMovieWriterMon::LogError(logCode, code, line);
}

}  // namespace

HdAvcFileCreator::HdAvcFileCreator(hdAvcIfo_If** database, ThreadInfo::Tid tid)
    : BaseFileCreator(tid), mpp_database(database), m_openAnswer{}, m_changeAnswer{}, m_readyAnswer{} {
    BaseMovieWriterMon::TraceFunctionIn(kKind, kFormat, kCtor);
    BaseMovieWriterMon::LogTrace(18449, 0, 0);
    BaseMovieWriterMon::TraceFunctionOut(kKind, kFormat, kCtor, 0);
}

HdAvcFileCreator::~HdAvcFileCreator() {
    BaseMovieWriterMon::TraceFunctionIn(kKind, kFormat, kDtor);
    BaseMovieWriterMon::LogTrace(18450, 0, 0);
    BaseMovieWriterMon::TraceFunctionOut(kKind, kFormat, kDtor, 0);
    Terminate();
}

void HdAvcFileCreator::SetParam4OpenRecFile(const OPEN_REC_FILE_PARAM* param) {
    BaseMovieWriterMon::TraceFunctionIn(kKind, kFormat, kSetParam);
    if (param != nullptr) m_openAnswer = *param;
    BaseMovieWriterMon::TraceFunctionOut(kKind, kFormat, kSetParam, 0);
}

UInt32 HdAvcFileCreator::OpenRecFile(void** param, UInt32* size) {
    hdAvcIfo_If* database = Database();
    UInt32 handle = 0;
    const UInt32 rc = database != nullptr ? database->OpenRecFile(m_openAnswer.xvYcc & 0xFF, &handle) : kNoDatabase;
    if (rc == 0) m_openAnswer.fileHandle = handle;
    else Failed("hdAvcIfo_If::OpenRecFile() failed.", rc, kLogOpenFailed, __LINE__);
    m_openAnswer.result = rc;
    *param = &m_openAnswer;
    *size = sizeof m_openAnswer;
    return rc;
}

UInt32 HdAvcFileCreator::ChangeRecFile(void** param, UInt32* size) {
    hdAvcIfo_If* database = Database();
    UInt32 handle = 0;
    const UInt32 rc = database != nullptr ? database->ChangeRecFile(&handle) : kNoDatabase;
    if (rc == 0) m_changeAnswer.fileHandle = handle;
    else Failed("hdAvcIfo_If::ChangeRecFile() failed.", rc, kLogChangeFailed, __LINE__);
    m_changeAnswer.result = rc;
    *param = &m_changeAnswer;
    *size = sizeof m_changeAnswer;
    return rc;
}

UInt32 HdAvcFileCreator::MovieRecReady(void** param, UInt32* size) {
    hdAvcIfo_If* database = Database();
    const UInt32 rc = database != nullptr ? database->MovieRecReady() : kNoDatabase;
    if (rc != 0) Failed("hdAvcIfo_If::MovieRecReady() failed.", rc, kLogReadyFailed, __LINE__);
    m_readyAnswer.result = rc;
    *param = &m_readyAnswer;
    *size = sizeof m_readyAnswer;
    return rc;
}
