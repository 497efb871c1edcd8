// "MPR Play", "MPR Rec", "MPR Edit" and "MPR Rescue": the movie operations of the media core
// driven by hand through the flat API. Operations that complete later print their call; the
// completion comes through the console's callback.
#include <cstdio>
#include <cstring>

#include "mpr/mprif/mpr_if.h"
#include "mpr/mprif/mpr_mon_ctrl.h"
#include "mpr/mprif/mprif_mcmd.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_util_str.h"

namespace {

const MprMonCtrl& mv_msg() { return MprIfMcmd::m_msg; }
void mv_line(const char* text) { mv_msg().PutTaggedLine(text, true); }
bool is(const char* word, const char* keyword) { return word != nullptr && MprUtil_StrCaseCmp(word, keyword) == 0; }
bool on(const char* word) { return is(word, "on"); }
UInt32 dec(const char* word) { return MprUtil_DecToInt(word); }
const char* tf(bool flag) { return flag ? "true" : "false"; }

struct Keyword {
    const char* word;
    UInt32 value;
};

bool lookup(const char* word, const Keyword* list, UInt32 count, UInt32* value) {
    for (UInt32 i = 0; i < count; ++i) {
        if (is(word, list[i].word)) {
            *value = list[i].value;
            return true;
        }
    }
    return false;
}

// "NAME(group,content" of an original entry; the caller closes the bracket.
int entry_text(char* out, size_t size, UInt32 group, UInt32 content) {
    return std::snprintf(out, size, "%s(%u,%u", MprMonCtrl::GetEntryCategoryName(0), group, content);
}

// " Name(), " and " MMgrId:" with the manager's id in decimal, as one tagged line.
void call_line(const char* name, UInt32 id, bool hex) {
    char text[96];
    if (hex) std::snprintf(text, sizeof text, " %s(),  MMgrId:0x%08X", name, id);
    else std::snprintf(text, sizeof text, " %s(),  MMgrId:%u", name, id);
    mv_line(text);
}

// ---- PLAY ---------------------------------------------------------------------------------

constexpr const char* kPlayMp4Usage =
    " ex) MPR PLAY PlayMovie MP4 [AccessPath] [pbSpeed(default:1(PAUSE))] [startOffset(default:0)] "
    "[EndStart(default:off)]";
constexpr const char* kPlayAvchdUsage =
    "     MPR PLAY PlayMovie AVCHD [groupId] [contentId] [pbSpeed(default:1(PAUSE))] [startOffset(default:0)] "
    "[EndStart(default:off)] [ContinuousFlag(default:off)] [StopWhenAviUncfm(default:false)] "
    "[bIsPlayOutValid(default:false)] [playOutEntryId.groupId(default:1)] [playOutEntryId.contentId(default:1)]";
constexpr const char* kPlayAvchdCountUsage =
    " ex) MPR PLAY PlayMovie AVCHD [groupId] [contentId] [pbSpeed(default:1(PAUSE))] [startOffset(default:0)] "
    "[EndStart(default:off)] [ContinuousFlag(default:off)] [StopWhenAviUncfm(default:false)] "
    "[bIsPlayOutValid(default:false)] [playOutEntryId.groupId(default:1)] [playOutEntryId.contentId(default:1)]";

// An access path of at most 63 bytes (longer words are cut). Not 32: the camera's own MP4
// paths ("vx:/MP_ROOT/101ANV01/MAH00001.MP4") have 33 characters.
constexpr size_t kPathBytes = 64;
void path_word(const char* word, char* out) {
    size_t n = strnlen(word, kPathBytes - 1);
    std::memcpy(out, word, n);
    out[n] = '\0';
}

int play_enter(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    UInt32 id = 0;
    if (!MprIfMcmd::ManagerOf(argc >= 2 ? argv[1] : nullptr, &id)) return 1;
    call_line("EnterMoviePb", id, false);
    return MprIfMcmd::Done(MprMov_EnterMoviePb(id), nullptr);
}

int play_exit(long, char**) {
    if (!MprIfMcmd::NeedCore()) return 1;
    return MprIfMcmd::Done(MprMov_ExitMoviePb(), nullptr);
}

int play_movie(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    const char* kind = argc >= 2 ? argv[1] : nullptr;
    long more = argc - 2;
    char text[400];
    if (is(kind, "MP4")) {
        if (more < 1 || more > 4) {
            mv_line(kPlayMp4Usage);
            return 1;
        }
        char path[kPathBytes];
        path_word(argv[2], path);
        UInt32 speed = more >= 2 ? dec(argv[3]) : 1;
        UInt32 offset = more >= 3 ? dec(argv[4]) : 0;
        bool endStart = more >= 4 && on(argv[5]);
        std::snprintf(text, sizeof text, " PlayMovie(), accessPath:%s, pbSpeed:%u, startOffset:%u, EndStart:%s", path,
                      speed, offset, tf(endStart));
        mv_line(text);
        return MprIfMcmd::Done(MprMov_PlayMp4Movie(path, speed, offset, endStart ? 1 : 0), nullptr);
    }
    if (!is(kind, "AVCHD")) {
        mv_line(kPlayMp4Usage);
        mv_line(kPlayAvchdUsage);
        return 1;
    }
    if (more < 2 || more > 10) {
        mv_line(kPlayAvchdCountUsage);
        return 1;
    }
    char** w = argv + 2;
    UInt32 group = dec(w[0]);
    UInt32 content = dec(w[1]);
    PlayCtrl ctrl{};
    ctrl.pbSpeed = more >= 3 ? dec(w[2]) : 1;
    ctrl.startOffset = more >= 4 ? dec(w[3]) : 0;
    ctrl.bIsEndStart = more >= 5 && on(w[4]) ? 1 : 0;
    ctrl.bContinuousFlag = more >= 6 && on(w[5]) ? 1 : 0;
    ctrl.bStopWhenAviUncfm = more >= 7 && on(w[6]) ? 1 : 0;
    ctrl.bIsPlayOutValid = more >= 8 && on(w[7]) ? 1 : 0;
    ctrl.playOutEntryId = {0, more >= 9 ? dec(w[8]) : 1, more >= 10 ? dec(w[9]) : 1};
    int n = std::snprintf(text, sizeof text, " PlayMovie() entryId:");
    n += entry_text(text + n, sizeof text - n, group, content);
    n += std::snprintf(text + n, sizeof text - n,
                       "), pbSpeed:%u, startOffset:%u, EndStart:%s, bContinuousFlag:%s, bStopWhenAviUncfm:%s, "
                       "bIsPlayOutValid:%s, playOutEntryId:",
                       ctrl.pbSpeed, ctrl.startOffset, tf(ctrl.bIsEndStart != 0), tf(ctrl.bContinuousFlag != 0),
                       tf(ctrl.bStopWhenAviUncfm != 0), tf(ctrl.bIsPlayOutValid != 0));
    n += entry_text(text + n, sizeof text - n, ctrl.playOutEntryId.groupId, ctrl.playOutEntryId.contentId);
    std::snprintf(text + n, sizeof text - n, "))");
    mv_line(text);
    return MprIfMcmd::Done(MprMov_PlayAvcHdMovie(0, group, content, &ctrl), nullptr);
}

int play_seek(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    static const char* kMp4 =
        " ex) MPR PLAY SeekPlayMovie MP4 [AccessPath] [pbSpeed(default:1(PAUSE))] [startOffset(default:0)]";
    const char* kind = argc >= 2 ? argv[1] : nullptr;
    long more = argc - 2;
    char text[240];
    if (is(kind, "MP4")) {
        if (more < 1 || more > 3) {
            mv_line(kMp4);
            return 1;
        }
        char path[kPathBytes];
        path_word(argv[2], path);
        UInt32 speed = more >= 2 ? dec(argv[3]) : 1;
        UInt32 offset = more >= 3 ? dec(argv[4]) : 0;
        std::snprintf(text, sizeof text, " SeekPlayMovie(), accessPath:%s, pbSpeed:%u, startOffset:%u", path, speed,
                      offset);
        mv_line(text);
        return MprIfMcmd::Done(MprMov_SeekPlayMp4Movie(path, speed, offset), nullptr);
    }
    if (!is(kind, "AVCHD")) {
        mv_line(kMp4);
        mv_line("     MPR PLAY SeekPlayMovie AVCHD [groupId] [contentId] [pbSpeed(default:1(PAUSE))] "
                "[startOffset(default:0)]");
        return 1;
    }
    if (more < 2 || more > 4) {
        mv_line(" ex) MPR PLAY PlayMovie AVCHD [groupId] [contentId] [pbSpeed(default:1(PAUSE))] "
                "[startOffset(default:0)] [EndStart(default:off)]");
        return 1;
    }
    UInt32 group = dec(argv[2]);
    UInt32 content = dec(argv[3]);
    PlayCtrl ctrl{};
    ctrl.pbSpeed = more >= 3 ? dec(argv[4]) : 1;
    ctrl.startOffset = more >= 4 ? dec(argv[5]) : 0;
    int n = std::snprintf(text, sizeof text, " SeekPlayMovie() entryId:");
    n += entry_text(text + n, sizeof text - n, group, content);
    std::snprintf(text + n, sizeof text - n, "), pbSpeed:%u, startOffset:%u", ctrl.pbSpeed, ctrl.startOffset);
    mv_line(text);
    return MprIfMcmd::Done(MprMov_SeekPlayAvcHdMovie(0, group, content, &ctrl), nullptr);
}

// [MP4/AVCHD]: one of two cancels, or the usage.
int play_cancel_of(long argc, char** argv, UInt32 (*mp4)(), UInt32 (*avchd)(), const char* usage, const char* done) {
    if (!MprIfMcmd::NeedCore()) return 1;
    const char* kind = argc >= 2 ? argv[1] : nullptr;
    if (is(kind, "MP4")) return MprIfMcmd::Done(mp4(), done);
    if (is(kind, "AVCHD")) return MprIfMcmd::Done(avchd(), done);
    mv_line(usage);
    return 1;
}
int play_cancel(long argc, char** argv) {
    return play_cancel_of(argc, argv, MprMov_CancelPlayMp4Movie, MprMov_CancelPlayAvcHdMovie,
                          " ex) MPR PLAY CancelPlayMovie [MP4/AVCHD]", "MPR CancelPlayMovie Done..");
}
int play_cancel_seek(long argc, char** argv) {
    return play_cancel_of(argc, argv, MprMov_CancelSeekPlayMp4Movie, MprMov_CancelSeekPlayAvcHdMovie,
                          " ex) MPR PLAY CancelSeekPlayMovie [MP4/AVCHD]", "MPR CancelSeekPlayMovie Done..");
}

int play_stop(long, char**) {
    if (!MprIfMcmd::NeedCore()) return 1;
    return MprIfMcmd::Done(MprMov_PbStop(), nullptr);
}

int play_speed(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    if (argc >= 2 && std::strcmp(argv[1], "?") == 0) {
        mv_line(" ex) MPR PLAY ChangePbSpeed [pbSpeed(default:0(FWD)]");
        return 1;
    }
    return MprIfMcmd::Done(MprMov_ChangePbSpeed(argc >= 2 ? dec(argv[1]) : 0), nullptr);
}

int play_cancel_speed(long, char**) {
    if (!MprIfMcmd::NeedCore()) return 1;
    return MprIfMcmd::Done(MprMov_CancelChangePbSpeed(), "MPR CancelChangePbSpeed Done..");
}

// ---- REC ----------------------------------------------------------------------------------

int rec_enter(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    UInt32 id = 0;
    if (!MprIfMcmd::ManagerOf(argc >= 2 ? argv[1] : nullptr, &id)) return 1;
    call_line("EnterMovieRec", id, false);
    return MprIfMcmd::Done(MprMov_EnterMovieRec(id), nullptr);
}

int rec_exit(long, char**) {
    if (!MprIfMcmd::NeedCore()) return 1;
    return MprIfMcmd::Done(MprMov_ExitMovieRec(), nullptr);
}

const Keyword kCodecs[] = {{"AVC", 0}, {"MPEG4", 1}};
const Keyword kLimitDefinitions[] = {{"VGA", 0}, {"720p", 1}, {"1080p", 2}};
const Keyword kLimitQualities[] = {{"1", 0}, {"2", 1}};
const Keyword kLimitAudio[] = {{"AAC_1", 5}, {"AAC_2", 6}};

// codec [definition] [quality] [audio]; false (usage printed) for no word, more than four or
// a wrong word.
bool rec_size_args(long argc, char** argv, const char* usage, UInt32 out[4]) {
    out[0] = 0;
    out[1] = 2;
    out[2] = 1;
    out[3] = 6;
    long words = argc - 1;
    bool ok = words >= 1 && words <= 4 && lookup(argv[1], kCodecs, 2, &out[0]) &&
              (words < 2 || lookup(argv[2], kLimitDefinitions, 3, &out[1])) &&
              (words < 3 || lookup(argv[3], kLimitQualities, 2, &out[2])) &&
              (words < 4 || lookup(argv[4], kLimitAudio, 2, &out[3]));
    if (!ok) mv_line(usage);
    return ok;
}

int rec_limit_size(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    UInt32 a[4];
    if (!rec_size_args(argc, argv,
                       " ex) MPR REC GetRecLimitSize [AVC(default)/MPEG4] [VGA/720p/1080p(default)] [1/2(default)] "
                       "[AAC_1/AAC_2(default)]",
                       a)) {
        return 1;
    }
    UInt64 size = 0;
    UInt32 rc = MprMov_GetRecLimitSize(a[0], a[1], a[2], a[3], &size);
    if (rc != 0) return MprIfMcmd::Done(rc, nullptr);
    char text[200];
    std::snprintf(text, sizeof text,
                  " GetRecLimitSize(), codecType:%u, definitionInfo:%u, recQuality:%u, audioType:%u, recLimitSize:%llu",
                  a[0], a[1], a[2], a[3], static_cast<unsigned long long>(size));
    mv_line(text);
    return MprIfMcmd::Done(0, "MPR REC GetRecLimitSize Done..");
}

int rec_average_rate(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    UInt32 a[4];
    if (!rec_size_args(argc, argv,
                       " ex) MPR REC GetRecAverageRate [AVC(default)/MPEG4] [VGA/720p/1080p(default)] [1/2(default)] "
                       "[AAC_1/AAC_2(default)]",
                       a)) {
        return 1;
    }
    UInt32 rate = 0;
    UInt32 rc = MprMov_GetRecAverageRate(a[0], a[1], a[2], a[3], &rate);
    if (rc != 0) return MprIfMcmd::Done(rc, nullptr);
    char text[200];
    std::snprintf(text, sizeof text,
                  " GetRecAverageRate(), codecType:%u, definitionInfo:%u, recQuality:%u, audioType:%u, "
                  "recAverageRate:%u",
                  a[0], a[1], a[2], a[3], rate);
    mv_line(text);
    return MprIfMcmd::Done(0, "MPR REC GetRecAverageRate Done..");
}

int rec_quality(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    if (argc >= 2 && std::strcmp(argv[1], "?") == 0) {
        mv_line(" ex) MPR SetRecQuality [1-10]");
        return 1;
    }
    UInt32 typed = argc >= 2 ? dec(argv[1]) : 1;
    UInt32 quality = typed - 1;  // 0 gives the all-ones word: "unknown"
    mv_msg().PutTaggedLine("Rec Quality: ", false);
    mv_msg().PutStr(MprMonCtrl::GetVQualityName(quality));
    mv_msg().PutCrLf();
    return MprIfMcmd::Done(MprMov_SetRecQuality(quality), "MPR REC SetRecQuality Done..");
}

int rec_audio(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    static const Keyword kAudio[] = {{"AC3_2", 1}, {"AC3_51", 2}, {"AAC_1", 5}, {"AAC_2", 6}};
    UInt32 type = 6;
    const char* word = argc >= 2 ? argv[1] : "AAC_2";
    if (!lookup(word, kAudio, 4, &type)) {
        mv_line(" ex) MPR REC SetRecAudioType [AC3_2/AC3_51/AAC_1/AAC_2(default)]");
        return 1;
    }
    mv_msg().PutTaggedLine("Rec Audio: ", false);
    mv_msg().PutStr(word);
    mv_msg().PutCrLf();
    return MprIfMcmd::Done(MprMov_SetRecAudioType(type), "MPR REC SetRecAudioType Done..");
}

int rec_aspect(long, char**) {
    if (!MprIfMcmd::NeedCore()) return 1;
    mv_line("Not Support");
    mv_line("MPR REC SetRecAspect Done..");
    return 1;
}

int rec_definition(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    static const Keyword kDefinitions[] = {{"VGA", 0}, {"720p", 1}, {"1080p", 2}, {"1440i", 4}, {"1920i", 5}};
    UInt32 definition = 5;
    const char* word = argc >= 2 ? argv[1] : "1920i";
    if (!lookup(word, kDefinitions, 5, &definition)) {
        mv_line(" ex) MPR REC SetRecDefinition [VGA/720p/1080p/1440i/1920i(default)]");
        return 1;
    }
    mv_msg().PutTaggedLine("Set Rec Definition: ", false);
    mv_msg().PutStr(word);
    mv_msg().PutCrLf();
    return MprIfMcmd::Done(MprMov_SetRecDefinition(definition), "MPR REC SetRecDefinition Done..");
}

int rec_date_code(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    static const Keyword kCodes[] = {{"NONE", 0}, {"YMD", 1}, {"DMY", 2}, {"MDY1", 3}, {"MDY2", 4}};
    UInt32 code = 0;
    const char* word = argc >= 2 ? argv[1] : "NONE";
    if (!lookup(word, kCodes, 5, &code)) {
        mv_line(" ex) MPR REC SetRecDateCode [NONE(default)/YMD/DMY/MDY1/MDY2]");
        return 1;
    }
    mv_msg().PutTaggedLine("Set Rec DateCode: ", false);
    mv_msg().PutStr(word);
    mv_msg().PutCrLf();
    return MprIfMcmd::Done(MprMov_SetRecDateCode(code), "MPR REC SetRecDateCode Done..");
}

int rec_access_path(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    if (argc < 2) {
        mv_line(" ex) MPR SetRecAccessPath [AccessPath]");
        return 0;
    }
    char path[kPathBytes];
    path_word(argv[1], path);
    char text[96];
    std::snprintf(text, sizeof text, " Set AccessPath [%s]", path);
    mv_line(text);
    return MprIfMcmd::Done(MprMov_SetRecAccessPath(path), "MPR REC SetRecAccessPath Done..");
}

// on: the date is the application's (the console's fixed one); off: the core takes its own.
int rec_date_info(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    const char* flag = argc >= 2 ? argv[1] : nullptr;
    if (!on(flag) && !is(flag, "off")) {
        mv_line(" ex) MPR SetRecDateInfo [on(other)/off(mpr)]");
        return 0;
    }
    bool valid = on(flag);
    const MPR::ContentTime& date = MprIfMcmd::GetDummyRecDate();
    char text[64];
    std::snprintf(text, sizeof text, " Set RecDate Info. bIsRecDateValid = %s", tf(valid));
    mv_msg().PutTaggedLine(text, false);
    mv_msg().PutDateTime(", RecDate = ", date);
    return MprIfMcmd::Done(MprMov_SetRecDateInfo(valid ? 1 : 0, &date), "MPR REC SetRecDateInfo Done..");
}

// true/false and up to ten hex bytes: the block, zeros where no byte is given.
int rec_xvycc(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    const char* flag = argc >= 2 ? argv[1] : nullptr;
    if (!is(flag, "true") && !is(flag, "false")) {
        mv_line(" MPR REC SetRecXvYccInfo [true/false] n n n n n n n n n n");
        mv_line(" n : 1byte(hex), total 80 bit");
        return 0;
    }
    bool enable = is(flag, "true");
    UInt8 block[10] = {};
    for (long i = 2; i < argc && i - 2 < 10; ++i) block[i - 2] = static_cast<UInt8>(MprUtil_HexToInt(argv[i]));
    char text[96];
    int n = std::snprintf(text, sizeof text, " Set Xvycc Info,  enable = %s, xvYCC = \"", tf(enable));
    for (int i = 9; i >= 0; --i) n += std::snprintf(text + n, sizeof text - n, "%02X", block[i]);
    std::snprintf(text + n, sizeof text - n, "\"");
    mv_line(text);
    return MprIfMcmd::Done(MprMov_SetRecXvYccInfo(enable ? 1 : 0, block), "MPR REC SetRecXvYccInfo Done..");
}

// The console's maker-note bytes, kept for the next call.
UInt8 s_mnfi[16] = {};

int rec_mnfi(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    if (argc < 2) {
        mv_line(" ex) MPR REC SetRecAriMnfiHiData n n n n n n n n n n n n n n n n");
        return 0;
    }
    if (is(argv[1], "NULL")) return MprIfMcmd::Done(MprMov_SetRecAriMnfiHiData(nullptr), "MPR REC SetRecAriMnfiHiData Done..");
    for (long i = 1; i < argc && i - 1 < 16; ++i) s_mnfi[i - 1] = static_cast<UInt8>(dec(argv[i]));
    return MprIfMcmd::Done(MprMov_SetRecAriMnfiHiData(s_mnfi), "MPR REC SetRecAriMnfiHiData Done..");
}

int rec_start(long, char**) {
    if (!MprIfMcmd::NeedCore()) return 1;
    return MprIfMcmd::Done(MprMov_RecStart(), nullptr);
}
int rec_cancel_start(long, char**) {
    if (!MprIfMcmd::NeedCore()) return 1;
    return MprIfMcmd::Done(MprMov_CancelRecStart(), "MPR REC CancelRecStart Done..");
}
int rec_stop(long, char**) {
    if (!MprIfMcmd::NeedCore()) return 1;
    return MprIfMcmd::Done(MprMov_RecStop(), nullptr);
}

// ---- EDIT ---------------------------------------------------------------------------------

int edit_delete(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    bool given = argc >= 2 && argc <= 4;  // four or more arguments take all defaults
    UInt32 id = 0;
    if (!MprIfMcmd::ManagerOf(given ? argv[1] : nullptr, &id)) return 1;
    pub_EntryId::EntryId entry{0, given && argc >= 3 ? dec(argv[2]) : 1, given && argc >= 4 ? dec(argv[3]) : 1};
    char text[160];
    int n = std::snprintf(text, sizeof text, " Delete(), MMgrId:0x%08X, entryId:", id);
    n += entry_text(text + n, sizeof text - n, entry.groupId, entry.contentId);
    std::snprintf(text + n, sizeof text - n, ")");
    mv_line(text);
    return MprIfMcmd::Done(MprMov_Delete(id, &entry, 1), nullptr);
}

int edit_cancel_delete(long, char**) {
    if (!MprIfMcmd::NeedCore()) return 1;
    return MprIfMcmd::Done(MprMov_CancelDelete(), "MPR REC CancelDelete Done..");
}

int edit_protect(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    bool given = argc >= 2 && argc <= 5;  // no argument or more than four: entry (0, 1, 1) of manager 0 unprotected
    bool protect = false;
    if (given) {
        if (on(argv[1])) protect = true;
        else if (!is(argv[1], "off")) {
            mv_line(" ex) MPR EDIT Protect [on/off] [mmgrId(default:0)] [groupId(default:1)] [contentId(default:1)]");
            return 1;
        }
    }
    UInt32 id = 0;
    if (!MprIfMcmd::ManagerOf(given && argc >= 3 ? argv[2] : nullptr, &id)) return 1;
    pub_EntryId::EntryId entry{0, given && argc >= 4 ? dec(argv[3]) : 1, given && argc >= 5 ? dec(argv[4]) : 1};
    char text[160];
    int n = std::snprintf(text, sizeof text, " Protect(), MMgrId:0x%08X, entryId:", id);
    n += entry_text(text + n, sizeof text - n, entry.groupId, entry.contentId);
    std::snprintf(text + n, sizeof text - n, "), bProtect:%s", tf(protect));
    mv_line(text);
    return MprIfMcmd::Done(MprMov_Protect(id, &entry, 1, protect ? 1 : 0), nullptr);
}

int edit_cancel_protect(long, char**) {
    if (!MprIfMcmd::NeedCore()) return 1;
    return MprIfMcmd::Done(MprMov_CancelProtect(), "MPR REC CancelProtect Done..");
}

// ---- RESCUE -------------------------------------------------------------------------------

int rescue_salvage(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    UInt32 id = 0;
    if (!MprIfMcmd::ManagerOf(argc >= 2 ? argv[1] : nullptr, &id)) return 1;
    call_line("Salvage", id, true);
    return MprIfMcmd::Done(MprMov_Salvage(id), nullptr);
}

int rescue_restore(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    UInt32 id = 0;
    if (!MprIfMcmd::ManagerOf(argc >= 2 ? argv[1] : nullptr, &id)) return 1;
    call_line("Restore", id, true);
    return MprIfMcmd::Done(MprMov_Restore(id), nullptr);
}

int rescue_format(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    if (argc < 3) {
        mv_line(" ex) MPR RESCUE Format [mmgrId] [driveletter]");
        return 1;
    }
    UInt32 id = 0;
    if (!MprIfMcmd::ManagerOf(argv[1], &id)) return 1;
    char drive[5] = {};
    std::memcpy(drive, argv[2], strnlen(argv[2], 4));
    return MprIfMcmd::Done(MprMov_Format(id, drive), nullptr);
}

int rescue_suspend(long, char**) {
    if (!MprIfMcmd::NeedCore()) return 1;
    return MprIfMcmd::Done(MprMov_Suspend(), nullptr);
}
int rescue_cancel_suspend(long, char**) {
    if (!MprIfMcmd::NeedCore()) return 1;
    return MprIfMcmd::Done(MprMov_CancelSuspend(), "MPR RESCUE CancelSuspend Done..");
}
int rescue_resume(long, char**) {
    if (!MprIfMcmd::NeedCore()) return 1;
    return MprIfMcmd::Done(MprMov_Resume(), nullptr);
}

const Keyword kRepairTypes[] = {{"AVI", 0}, {"UPDATE_AVI", 1}, {"NEW_AVCHD", 2}, {"BACKUP_AVCHD", 3}, {"AVCHD", 4}};

// [mmgrId] [type]: one argument the manager, two both, none or more both defaults.
bool repair_args(long argc, char** argv, const char* usage, UInt32* id, UInt32* type) {
    *type = 0;
    if (argc == 3 && !lookup(argv[2], kRepairTypes, 5, type)) {
        mv_line(usage);
        return false;
    }
    return MprIfMcmd::ManagerOf(argc == 2 || argc == 3 ? argv[1] : nullptr, id);
}

int rescue_begin_repair(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    UInt32 id = 0, type = 0;
    if (!repair_args(argc, argv,
                     " ex) MPR RESCUE BeginAviRepair [mmgrId(default:0)] "
                     "[AVI(default)/UPDATE_AVI/NEW_AVCHD/BACKUP_AVCHD/AVCHD]",
                     &id, &type)) {
        return 1;
    }
    char text[96];
    std::snprintf(text, sizeof text, " BeginAviRepair(), MMgrId:0x%08X, repairType:%u", id, type);
    mv_line(text);
    return MprIfMcmd::Done(MprMov_BeginAviRepair(id, type), nullptr);
}

int rescue_end_repair(long, char**) {
    if (!MprIfMcmd::NeedCore()) return 1;
    return MprIfMcmd::Done(MprMov_EndAviRepair(), nullptr);
}

int rescue_repair(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    UInt32 id = 0, type = 0;
    if (!repair_args(argc, argv,
                     " ex) MPR RESCUE RepairAvi [mmgrId(default:0)] [AVI(default)/UPDATE_AVI/NEW_AVCHD/BACKUP_AVCHD/AVCHD]",
                     &id, &type)) {
        return 1;
    }
    return MprIfMcmd::Done(MprMov_RepairAvi(id, type), nullptr);
}

int rescue_cancel_repair(long, char**) {
    if (!MprIfMcmd::NeedCore()) return 1;
    return MprIfMcmd::Done(MprMov_CancelRepairAvi(), "MPR RESCUE CancelRepairAvi Done..");
}

int rescue_utility(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    static const Keyword kTypes[] = {{"INIT", 0}, {"FLUSH", 1}, {"CHECK", 2}};
    UInt32 type = 0;
    if (argc < 2 || !lookup(argv[1], kTypes, 3, &type)) {
        mv_line(" ex) MPR RESCUE ExecMprUtility [INIT/FLUSH/CHECK]");
        return 1;
    }
    return MprIfMcmd::Done(MprMov_ExecMprUtility(type, nullptr), "MPR RESCUE ExecMprUtility Done..");
}

}  // namespace

const MonCmdTbl MprIfMcmd::m_subCmdTblPlay[] = {
    {"EnterMoviePb", play_enter, ""},
    {"ExitMoviePb", play_exit, ""},
    {"PlayMovie", play_movie, ""},
    {"CancelPlayMovie", play_cancel, ""},
    {"SeekPlayMovie", play_seek, ""},
    {"CancelSeekPlayMovie", play_cancel_seek, ""},
    {"PbStop", play_stop, ""},
    {"ChangePbSpeed", play_speed, ""},
    {"CancelChangePbSpeed", play_cancel_speed, ""},
    {nullptr, nullptr, nullptr},
};

const MonCmdTbl MprIfMcmd::m_subCmdTblRec[] = {
    {"EnterMovieRec", rec_enter, ""},
    {"ExitMovieRec", rec_exit, ""},
    {"GetRecLimitSize", rec_limit_size, ""},
    {"GetRecAverageRate", rec_average_rate, ""},
    {"SetRecQuality", rec_quality, ""},
    {"SetRecAudioType", rec_audio, ""},
    {"SetRecAspect", rec_aspect, ""},
    {"SetRecDefinition", rec_definition, ""},
    {"SetRecDateCode", rec_date_code, ""},
    {"SetRecXvYccInfo", rec_xvycc, ""},
    {"SetRecAriMnfiHiData", rec_mnfi, ""},
    {"SetRecAccessPath", rec_access_path, ""},
    {"SetRecDateInfo", rec_date_info, ""},
    {"RecStart", rec_start, ""},
    {"CancelRecStart", rec_cancel_start, ""},
    {"RecStop", rec_stop, ""},
    {nullptr, nullptr, nullptr},
};

const MonCmdTbl MprIfMcmd::m_subCmdTblEdit[] = {
    {"Delete", edit_delete, ""},
    {"CancelDelete", edit_cancel_delete, ""},
    {"Protect", edit_protect, ""},
    {"CancelProtect", edit_cancel_protect, ""},
    {nullptr, nullptr, nullptr},
};

const MonCmdTbl MprIfMcmd::m_subCmdTblRescue[] = {
    {"Salvage", rescue_salvage, ""},
    {"Restore", rescue_restore, ""},
    {"Format", rescue_format, ""},
    {"Suspend", rescue_suspend, ""},
    {"CancelSuspend", rescue_cancel_suspend, ""},
    {"Resume", rescue_resume, ""},
    {"BeginAviRepair", rescue_begin_repair, ""},
    {"EndAviRepair", rescue_end_repair, ""},
    {"RepairAvi", rescue_repair, ""},
    {"CancelRepairAvi", rescue_cancel_repair, ""},
    {"ExecMprUtility", rescue_utility, ""},
    {nullptr, nullptr, nullptr},
};

int MprIfMcmd::Play(long argc, char** argv) { return MonLib::ExecSubCmd(m_subCmdTblPlay, argc - 1, argv + 1); }
int MprIfMcmd::Rec(long argc, char** argv) { return MonLib::ExecSubCmd(m_subCmdTblRec, argc - 1, argv + 1); }
int MprIfMcmd::Edit(long argc, char** argv) { return MonLib::ExecSubCmd(m_subCmdTblEdit, argc - 1, argv + 1); }
int MprIfMcmd::Rescue(long argc, char** argv) { return MonLib::ExecSubCmd(m_subCmdTblRescue, argc - 1, argv + 1); }
