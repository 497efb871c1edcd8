// The library core between a sequence and the command front end, and the instance
// functions that make and drop the sequence of an API object.
#pragma once

#include "ifo/hdavc/hdavc_types.h"

// Wraps the front end, an hdAvcIfo, in one class whose methods are mostly generated from tables,
// and declares the functions that make and drop the sequence of an API object. A row names an
// operation with its parameter list and, in parentheses again, the arguments to pass on. The class
// expands the rows into member declarations, so the table is the one place where such a signature
// is written. Control runs from a sequence to hdAvcIfo_Lib and on to the front end it owns. That
// front end can be null after construction, which is why several methods have a stated answer for
// that state.
class hdAvcIfo;
// An incomplete type is enough here because the API object is only passed by pointer. Code that
// calls through the pointer has to include the full class definition first.
class hdAvcIfo_If;
// Used only as the type of the first parameter of CreateAviSequence, so callers of the other
// functions don't need its header.
class avi_DscApi;

// Front-end commands that sequences reach besides the forwarded API operations:
// X(name, parameters, arguments); each calls the command name + "Cmd".
#define HDAVC_LIB_OPS(X)                                                                                       \
    X(Load, (dfs_If * fileSystem, UInt32 mediumClass, UInt32 mediaType), (fileSystem, mediumClass, mediaType)) \
    X(Format, (dfs_If * fileSystem), (fileSystem))                                                             \
    X(Recovery, (), ())                                                                                        \
    X(Salvage, (), ())                                                                                         \
    X(AddEPInfo,                                                                                               \
      (const hdAvcIfo_EpRecord* ep, UInt32 count, UInt32 last, const void* dateTime,                           \
       const hdAvcIfo_SeamlessRecord* seamless, UInt8 seamlessEnable),                                         \
      (ep, count, last, dateTime, seamless, seamlessEnable))                                                   \
    X(SetCancelFlag, (), ())                                                                                   \
    X(ClrCancelFlag, (), ())                                                                                   \
    X(GetTitleCnt, (UInt32 titleType, UInt32 * count), (titleType, count))                                    \
    X(GetChapterCnt, (UInt32 titleType, UInt32 playList, UInt32* count), (titleType, playList, count))         \
    X(IsNeedRecovery, (bool* need), (need))                                                                    \
    X(IsNeedSalvage, (bool* need), (need))                                                                     \
    X(TitleSetToTitleChapterNo, (UInt32 titleSet, UInt32 index, UInt32* title, UInt32* chapter),               \
      (titleSet, index, title, chapter))                                                                       \
    X(GetChapterRecDateTime, (UInt32 titleType, UInt32 playList, UInt32 index, Int16* timeDef, UInt8 date[7]), \
      (titleType, playList, index, timeDef, date))                                                             \
    X(GetChapterPbTime, (UInt32 titleType, UInt32 playList, UInt32 index, UInt64* time),                      \
      (titleType, playList, index, time))                                                                      \
    X(GetTitlePbTime, (UInt32 titleType, UInt32 title, UInt64* time), (titleType, title, time))               \
    X(GetChapterSeamlessInfo, (UInt32 titleType, UInt32 playList, UInt32 index, UInt32* seamless),            \
      (titleType, playList, index, seamless))                                                                  \
    X(GetReservedPhotoMovieResource, (UInt32 * amount, UInt32* second), (amount, second))                     \
    X(GetDetectedFaceCount, (UInt32 category, UInt32 title, UInt32 chapter, UInt32* count),                   \
      (category, title, chapter, count))                                                                       \
    X(GetFaceGeneralInfo, (UInt32 category, UInt32 title, UInt32 chapter, void* info),                        \
      (category, title, chapter, info))                                                                        \
    X(GetGpsCount, (UInt32 category, UInt32 title, UInt32 chapter, UInt32* count),                            \
      (category, title, chapter, count))                                                                       \
    X(GetGpsInfo, (UInt32 category, UInt32 title, UInt32 chapter, UInt32 number, void* info),                 \
      (category, title, chapter, number, info))                                                                \
    X(GetUnwrittenFileInfo, (void* info), (info))                                                             \
    X(GetChapterProperty, (UInt32 category, UInt32 title, UInt32 chapter, UInt8* property),                   \
      (category, title, chapter, property))                                                                    \
    X(GetChapterVideoAttr, (UInt32 category, UInt32 title, UInt32 chapter, hdAvcIfo_ChapterVideoAttr* attr),   \
      (category, title, chapter, attr))                                                                        \
    X(GetChapterAudioAttr, (UInt32 category, UInt32 title, UInt32 chapter, hdAvcIfo_ChapterAudioAttr* attr),   \
      (category, title, chapter, attr))                                                                        \
    X(AddDetectedFaceInfo, (UInt32 count, const char* engine, const hdAvcIfo_FaceRecord* records),            \
      (count, engine, records))                                                                                \
    X(AddGpsInfo, (UInt32 count, const hdAvcIfo_GpsRecord* records), (count, records))                        \
    X(GetReadInfo, (hdAvcIfo_ReadInfo * info), (info))                                                        \
    X(RenameDirectory, (dfs_If * fileSystem), (fileSystem))                                                   \
    X(GetRenameDirTime, (dfs_If * fileSystem, UInt32 * time), (fileSystem, time))                             \
    X(SetMediaName, (UInt8 charSet, const char* name), (charSet, name))                                       \
    X(GetMediaName, (char* name, UInt8* charSet), (name, charSet))                                            \
    X(GetMediaStatus, (hdAvcIfo_MediaStatus * status), (status))                                              \
    X(GetRecInformation, (UInt32 * tvSystem, hdAvcIfo_RecAttribute * attribute, UInt16 * width, UInt16 * height), \
      (tvSystem, attribute, width, height))                                                                    \
    X(CheckSalvageStatus,                                                                                      \
      (dfs_If * fileSystem, UInt32 mediaType, bool* needSalvage, bool* needRestartRestructure, bool* needReload), \
      (fileSystem, mediaType, needSalvage, needRestartRestructure, needReload))                               \
    X(GetTitleCnt, (UInt32 titleType, UInt32 resoClass, UInt32* count), (titleType, resoClass, count))        \
    X(GetChapterCnt, (UInt32 titleType, UInt32 resoClass, UInt32 playList, UInt32* count),                    \
      (titleType, resoClass, playList, count))                                                                 \
    X(GetPlayListNo, (UInt32 titleType, UInt32 title, UInt32 chapter, UInt32* playList, UInt32* mark),        \
      (titleType, title, chapter, playList, mark))                                                             \
    X(GetTotalPbTime, (UInt32 titleType, UInt64 * time), (titleType, time))                                   \
    X(GetTotalPbTime, (UInt32 titleType, UInt32 resoClass, UInt64* time), (titleType, resoClass, time))       \
    X(GetEnableFuncTbl, (UInt32 * table), (table))                                                              \
    X(BeginCopyChapter, (UInt32 source, UInt32 destination), (source, destination))                            \
    X(ExecCopyChapter,                                                                                          \
      (UInt32 title, UInt32 chapter, UInt64 offset, UInt32 duration, UInt32 dstTitle, UInt32 dstChapter,        \
       UInt32* offsetResult, UInt32* total),                                                                    \
      (title, chapter, offset, duration, dstTitle, dstChapter, offsetResult, total))                           \
    X(EndCopyChapter, (), ())                                                                                   \
    X(BeginMoveChapter, (UInt32 source, UInt32 destination), (source, destination))                            \
    X(ExecMoveChapter, (UInt32 title, UInt32 chapter, UInt32 dstTitle, UInt32 dstChapter),                     \
      (title, chapter, dstTitle, dstChapter))                                                                   \
    X(EndMoveChapter, (), ())                                                                                   \
    X(BeginDeleteChapter, (UInt32 category), (category))                                                       \
    X(ExecDeleteChapter, (UInt32 title, UInt32 chapter, UInt32 count), (title, chapter, count))                \
    X(EndDeleteChapter, (), ())                                                                                 \
    X(BeginProtectChapter, (UInt32 category), (category))                                                      \
    X(ExecProtectChapter, (UInt32 title, UInt32 chapter, UInt8 protect), (title, chapter, protect))           \
    X(EndProtectChapter, (), ())                                                                                \
    X(DivideChapter, (const hdAvcIfo_ResumeInfo* resume, DubbingPosition* position, UInt32* updateStatus),     \
      (resume, position, updateStatus))                                                                         \
    X(CombineChapter, (UInt32 category, UInt32 title, UInt32 chapter), (category, title, chapter))            \
    X(SetPBAttribute,                                                                                           \
      (UInt32 pbType, UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp, UInt32 category, UInt32 startTitle,  \
       UInt32 startChapter, Int32 startPoint, UInt32 endPointValid, UInt32 endTitle, UInt32 endChapter,          \
       Int32 endPoint),                                                                                         \
      (pbType, codingType, skipFrame, noSkipEp, category, startTitle, startChapter, startPoint, endPointValid,  \
       endTitle, endChapter, endPoint))                                                                         \
    X(SetRsmAttribute,                                                                                          \
      (UInt32 pbType, UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp, const hdAvcIfo_ResumeInfo* resume,   \
       Int32 epOffset),                                                                                         \
      (pbType, codingType, skipFrame, noSkipEp, resume, epOffset))                                              \
    X(SetThumbnailPBAttribute, (UInt32 category, UInt32 title, UInt32 chapter, UInt64 startTimeOffset),        \
      (category, title, chapter, startTimeOffset))                                                              \
    X(SetFacePBAttribute, (UInt32 category, UInt32 title, UInt32 chapter, UInt32 face),                         \
      (category, title, chapter, face))                                                                         \
    X(GetDetectedFaceInfo, (UInt32 category, UInt32 title, UInt32 chapter, UInt32 face, void* info),           \
      (category, title, chapter, face, info))                                                                   \
    X(GetChapterVideoResolution, (UInt32 category, UInt32 title, UInt32 chapter, UInt16* width, UInt16* height), \
      (category, title, chapter, width, height))                                                                \
    X(ChgPBAttribute,                                                                                           \
      (UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp, const hdAvcIfo_ResumeInfo* resume, Int32 offset),   \
      (codingType, skipFrame, noSkipEp, resume, offset))                                                        \
    X(SetTimeOffsetPBAttribute,                                                                                 \
      (UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp, UInt32 category, UInt32 title, UInt32 chapter,      \
       UInt64 startTimeOffset),                                                                                 \
      (codingType, skipFrame, noSkipEp, category, title, chapter, startTimeOffset))                             \
    X(GetResumeInfo, (hdAvcIfo_ResumeInfo * info), (info))                                                      \
    X(OpenRecFile, (UInt32 flag, UInt32* handle), (flag, handle))                                            \
    X(LoadSecondaryMedia, (dfs_If * fileSystem, UInt32 deviceType), (fileSystem, deviceType))                  \
    X(UnloadSecondaryMedia, (UInt32 mode, UInt32 flag), (mode, flag))                                          \
    X(BeginBuildAvchd, (), ())                                                                                  \
    X(CheckBuildAvchd,                                                                                          \
      (UInt32 count, const UInt16* chapters, UInt8 resumeFlag, const DubbingPosition* resume, UInt32 dbAlign,   \
       UInt32 streamAlign, const avchd_disc_limits* limits, UInt32* contentIndex, UInt8* interruptFlag,          \
       DubbingPosition* interrupt, UInt32* fileCount, UInt64* buildSize, UInt32* factor,                         \
       hdAvcIfo_DubProgressInfo* progress),                                                                     \
      (count, chapters, resumeFlag, resume, dbAlign, streamAlign, limits, contentIndex, interruptFlag, interrupt, \
       fileCount, buildSize, factor, progress))                                                                 \
    X(ExecBuildAvchd,                                                                                           \
      (UInt32 count, const UInt16* chapters, UInt8 resumeFlag, const DubbingPosition* resume, UInt8 interruptFlag, \
       DubbingPosition* interrupt, UInt32 minMarks, UInt32* built, UInt32* fileCount, void* fileList),          \
      (count, chapters, resumeFlag, resume, interruptFlag, interrupt, minMarks, built, fileCount, fileList))     \
    X(EndBuildAvchd, (UInt32 value), (value))                                                                   \
    X(GetUpdateDubbingEndInfo,                                                                                  \
      (const char* playList, const char* clip, UInt32* playListNo, UInt32* marks, UInt64* mplsDuration,         \
       UInt64* lastChapterDuration),                                                                            \
      (playList, clip, playListNo, marks, mplsDuration, lastChapterDuration))

// Sole owner of one front end. To add an operation, add a row to the fitting table: the
// declaration follows from it. The argument list of a row must name the parameters in the same
// order and number, because a forwarding call is built from it. Two names, GetTitleCnt and
// GetChapterCnt, stand in HDAVC_LIB_OPS twice and become overloads; the longer form has an extra
// resoClass after titleType. GetTotalPbTime is overloaded in the same way, so a call picks its row
// by the number of arguments.
class hdAvcIfo_Lib {
public:
    // A constructor has no return code, so a failed allocation of the front end shows only as a
    // null GetHdAvcIfo() afterwards. Code that makes an instance should test that before it relies
    // on the front end. The constructor is explicit so that a plain number is not turned into a
    // library core by accident.
    explicit hdAvcIfo_Lib(UInt32 deviceType);
    // Only declared here because hdAvcIfo is still an incomplete type at this point. Its
    // definition has to stand where the full class is known, since deleting through a pointer to
    // an incomplete type does not run a proper destructor.
    ~hdAvcIfo_Lib();
    // A copy would hold the same mp_hdAvcIfo, and two owners would then release one front end
    // twice. Deleting the copy constructor also means that no move constructor is generated, so an
    // instance stays where it was made and is handed around by pointer or reference.
    hdAvcIfo_Lib(const hdAvcIfo_Lib&) = delete;
    // Assignment is ruled out for the same ownership reason, and it would also lose the front end
    // that the left side already holds.
    hdAvcIfo_Lib& operator=(const hdAvcIfo_Lib&) = delete;

    // Lends the front end without giving up ownership: the caller must not delete it or keep it
    // longer than this object. The result can be null. The method is const but the pointer it
    // returns is not, so a const library core still gives full access to its front end.
    hdAvcIfo* GetHdAvcIfo() const { return mp_hdAvcIfo; }

// Takes five fields of a row but needs just the name and the parameters; number, line and args are
// there because the row format is shared with other expansions. The parameters bring their own
// parentheses, which also protect the commas inside them. A row such as X(Foo, 7, 90, (UInt32 a),
// (a)) becomes the declaration UInt32 Foo(UInt32 a);
#define HDAVC_LIB_DECLARE(name, number, line, params, args) UInt32 name params;
    // The forwarded and the menu rows have the same five fields, so one helper macro serves both
    // tables. HDAVC_LIB_OPS rows have three fields and need the second macro below, as the field
    // count must match the macro exactly. Each helper is undefined after use, which keeps its name
    // from leaking into files that include this header. A row added to one table must not repeat a
    // name and parameter list of another, or the class would declare the same member twice.
    HDAVC_FORWARDED_OPS(HDAVC_LIB_DECLARE)
    HDAVC_MENU_OPS(HDAVC_LIB_DECLARE)
#undef HDAVC_LIB_DECLARE
#define HDAVC_LIB_DECLARE2(name, params, args) UInt32 name params;
    HDAVC_LIB_OPS(HDAVC_LIB_DECLARE2)
#undef HDAVC_LIB_DECLARE2
    // Without a front end the bool queries answer false.
#define HDAVC_LIB_BOOL(name, number, clears) bool name();
    HDAVC_BOOL_OPS(HDAVC_LIB_BOOL)
#undef HDAVC_LIB_BOOL
    // 1 (exists) without a front end.
    UInt32 IsExistBDAVStructure(dfs_If* fileSystem);
    // 0 without a front end.
    UInt32 GetMaxChapterCnt(UInt32 kind);
    // The front end's padding of a run of source packets.
    UInt32 WritePaddingPacket(UInt8* address, UInt32 count);
    // The date caption of `date` (an hdAvcIfo_RecDateTime).
    UInt32 GetPgStream(UInt32 number, UInt32 timeLow, UInt32 timeBit32, const void* date, void* out);
    // The start and end effects of the playback's last description (the playback object's
    // effect records).
    UInt32 GetEffectInfo(void* start, void* end);
    // The playback's next description and its parts (the playback object's records).
    UInt32 MakePresentationInfo();
    // Reads a part of the description that MakePresentationInfo made last, so that call has to
    // come first. The buffer is untyped and no size is passed: the caller must supply a record of
    // the layout that the playback object writes.
    UInt32 GetStreamInfo(void* info);
    // Follows the same order and buffer rule as GetStreamInfo. The parts are fetched one by one,
    // so a caller can stop at the first code that is not success.
    UInt32 GetVideoInfo(void* info);
    // Takes a void pointer like its neighbours, so the compiler does not notice when an audio
    // record is swapped with a video record. Keep the call and its buffer together when changing
    // callers.
    UInt32 GetAudioInfo(void* info);
    // The plain sequence passes an hdAvcIfo_Play::EpRecord here and asserts that it is 40 bytes
    // long. It then takes the chapter number of the entry point from that record, so a change of
    // the layout reaches further than this call.
    UInt32 GetEPInfo(void* info);
    // The last of the part getters that belong to one MakePresentationInfo step; calling that
    // again before this one would move on to the next description.
    UInt32 GetPTMInfo(void* info);

    // Static, so it can be asked before any library core exists and has no access to an instance's
    // front end. The answer comes in the two bool outputs, while the return value is a code, so a
    // result of zero must not be read as "does not exist".
    static UInt32 IsExistRootDirectory(dfs_If* fileSystem, UInt32 deviceType, bool* exists, bool* isDirectory);
    // Works without an instance, like the check above. Both types are plain UInt32 values, so
    // swapped arguments would compile: the type to move from comes first.
    static UInt32 MoveRootDirectory(dfs_If* fileSystem, UInt32 fromType, UInt32 toType);

private:
    // The raw pointer is the reason for the deleted copies and for the out-of-line destructor. The
    // answers given while it is null differ by method: false for the bool queries, 1 for
    // IsExistBDAVStructure and 0 for GetMaxChapterCnt. A new method needs its own choice for this
    // state.
    hdAvcIfo* mp_hdAvcIfo;  // owned; null when its allocation failed
    [[maybe_unused]] UInt32 m_pbAttribute[4];
};

// The sequence pointer of an API object: made (0xa0000003 when there is one, 0xa0000002
// when none could be made) and dropped (0xa0000004 when there is none).
UInt32 CreateSequence(UInt32 deviceType, hdAvcIfo_If* api);
// The variant that is also given an AVI interface. Mind the order of the arguments: aviApi comes
// first and deviceType second, while CreateSequence starts with deviceType. The resulting sequence
// belongs to api in both cases.
UInt32 CreateAviSequence(avi_DscApi* aviApi, UInt32 deviceType, hdAvcIfo_If* api);
// Needs only the API object, since that holds the sequence pointer. A create and a drop are meant
// as a pair: a drop without a sequence is answered with 0xa0000004, and a second create without a
// drop between with 0xa0000003.
UInt32 DestroySequence(hdAvcIfo_If* api);
