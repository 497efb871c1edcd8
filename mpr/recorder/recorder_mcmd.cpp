// "REC" on the "MON>" console.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "mpr/core/feature/fea_media_acsr.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/filter/read/cache/stream_cache.h"

#include "mpr/codec/movie_encoder_if.h"
#include "mpr/memlib/mem_info.h"
#include "mpr/recorder/rec_movie.h"
#include "mpr/recorder/recorder.h"
#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mon_lib.h"

// Lets someone at the console build and run a movie or thumbnail recorder step by step, and put
// encoder or writer events into it. A typed line reaches RecorderMcmd::ExecSubCmd, which drops the
// first word and looks the next one up in kSubTbl; "test" does the same once more with kTestTbl.
// What a command acts on is the interface registered in mp_movieIf or mp_thumbIf, so create, or
// the feature core, must have made one first. Thumbnail start, parameters and memory table also
// need setMmgrinfo before them. A refused command prints a line and returns 0.
MonCtrl* RecorderMcmdChannel(UInt32 kind, UInt32 channel);

namespace recorder_mcmd {

MonCtrl s_msg("RecMcmd", true);
bool s_videoAvc = true;
bool s_hdavc = false;
UInt32 s_thumbParam[5] = {};
// Static because its address goes to the recorder in s_thumbParam and has to stay good after the
// command has returned.
UInt8 s_thumbBuffer[0x1800];
constexpr UInt32 kStreamCacheArea = 12;

// A null word, as from a missing argument, matches nothing, so callers fall through to their
// default. Case is ignored: "thumb" picks THUMB.
bool same(const char* a, const char* b) { return a != nullptr && strcasecmp(a, b) == 0; }
void say(const char* text) { MonLib::PutStr(text); }
void line(const char* text) {
    MonLib::PutStr(text);
    MonLib::PutStr("\r\n");
}
void code_line(const char* text, UInt32 code) {
    MonLib::PutStr(text);
    MonLib::PutHex(8, code);
    MonLib::PutStr("\r\n");
}

UInt32 console_callback(UInt32, UInt32 event, void* data, UInt32 size, void*) {
    UInt32 word = 0;
    // The payload is read only when it has at least four bytes, and by memcpy since its alignment
    // is not known. A null or shorter one prints as 0x00000000.
    if (data != nullptr && size >= 4) std::memcpy(&word, data, 4);
    // The recorder's thread calls this while the console may be writing its prompt: the
    // line goes out in one piece.
    char line[64];
    // The longest line has 19 + 10 + 5 + 8 + 2 = 44 characters, for event 4294967295, so 64 bytes
    // hold it with its end. The array hides the line() helper in this scope, hence PutStr.
    std::snprintf(line, sizeof line, "[RecMcmd] Callback %u : 0x%08X\r\n", static_cast<unsigned>(event),
                  static_cast<unsigned>(word));
    MonLib::PutStr(line);
    return 0;
}

const char* kind_name(UInt32 kind) { return kind == 0 ? "MovieRecorder" : kind == 1 ? "StillRecorder" : "ThumbnailRecorder"; }

// Guards commands that go on to use mp_movieIf without a test of their own. With kind 0 and no
// interface the command is called unexecutable; with another kind the caller's text is printed, as
// the commands word that case differently.
bool movie_only(const char* invalid = " Invalid RecMode.") {
    if (RecorderMcmd::mb_rec_type == 0 && RecorderMcmd::mp_movieIf != nullptr) return true;
    line(RecorderMcmd::mb_rec_type == 0 ? " Unexecutable Command" : invalid);
    return false;
}

// "MMgr(<index>) : " for the index the lookup gives the manager under (nothing when none).
void put_mmgr_index(FeaMMgr* mmgr) {
    if (mmgr == nullptr || RecorderMcmd::mp_findMMgr == nullptr) return;
    // The index is found by asking the lookup for 0, 1 and 2 and comparing pointers, so a manager
    // held only under a higher index prints nothing.
    for (UInt32 i = 0; i < 3; ++i) {
        if (RecorderMcmd::mp_findMMgr(i) != mmgr) continue;
        say("MMgr(");
        MonLib::PutDec(i);
        say(") : ");
        return;
    }
}

const char* device_name(FeaMMgr* mmgr) {
    // No manager counts as type 0 and gives the question marks. The texts all have five
    // characters, which keeps the columns in line.
    switch (mmgr != nullptr ? mmgr->GetDeviceType() : 0) {
    case 1: return "DVD  ";
    case 2: return "HDD  ";
    case 3: return "VX   ";
    case 6: return "FLASH";
    default: return "?????";
    }
}

int cmd_info(long, char**) {
    say("*** Recorder Package Informations ***\r\n\r\n");
    say("---\r\n");
    say("          instance : MMgrID  : dev   : app/codec  \r\n");
    const char* heads[3] = {"  MOVIE :  ", "  STILL :  ", "  THUMB :  "};
    // The middle place is null because no still recorder interface is registered here, so the
    // STILL row reads "unknown".
    const Recorder* recorders[3] = {
        RecorderMcmd::mp_movieIf != nullptr ? RecorderMcmd::mp_movieIf->GetRecorder() : nullptr, nullptr,
        RecorderMcmd::mp_thumbIf != nullptr ? RecorderMcmd::mp_thumbIf->GetRecorder() : nullptr};
    for (UInt32 k = 0; k < 3; ++k) {
        say(heads[k]);
        const Recorder* r = recorders[k];
        if (r == nullptr) {
            line("unknown");
            continue;
        }
        say("active ");
        say(" : ");
        // The interface and its recorder can exist before there is a media; the row then ends
        // early.
        if (r->GetMedia() == nullptr) {
            line("UNDECIDED");
            continue;
        }
        // The AV-index managers report no disc format: the line ends after the device.
        FeaMMgr* mmgr = k == 0 ? r->GetMMgr() : RecorderMcmd::mp_mmgrThumbnail;
        // The manager may be null here: no index is printed then, and the device reads as question
        // marks.
        put_mmgr_index(mmgr);
        say(device_name(mmgr));
        line(" : ");
    }
    if (recorders[0] != nullptr && recorders[0]->GetMedia() != nullptr && recorders[0]->GetMMgr() != nullptr) {
        recorders[0]->GetMMgr()->PrintStatus();
    }
    return 1;
}

// The text opens with the line break, so a row is closed only by the next one; cmd_minfo ends the
// last row itself.
void put_hex_field(const char* text, UInt32 value) {
    say(text);
    MonLib::PutHex(8, value);
}

void put_dec_field(const char* text, UInt32 value) {
    say(text);
    MonLib::PutDec(value);
}

int cmd_minfo(long, char**) {
    // Both refusals get one text here, so the answer is the same whether the kind is wrong or the
    // interface is absent.
    if (!movie_only(" Unexecutable Command")) return 0;
    const Recorder* r = RecorderMcmd::mp_movieIf->GetRecorder();
    const RecMedia* media = r->GetMedia();
    if (media == nullptr) {
        line(" Unexecutable Command");
        return 0;
    }
    static const char* const kDefinitions[] = {"HD", "SD"};
    static const char* const kDevices[] = {"DVD", "HDD", "VX", "FLASH"};
    // Both values count from 0 in the order of the tables above, unlike the device types in
    // device_name: HDD is 1 here and 2 there. The range checks below keep an unlisted value from
    // reading past a table.
    UInt32 definition = media->GetWriteDefinition(), device = media->GetWriteDevice();
    say("Movie Recorder Parameters ...");
    say(" Definition : ");
    say(definition < 2 ? kDefinitions[definition] : "??");
    say(", Device : ");
    say(device < 4 ? kDevices[device] : "???");
    const RecMedia::WriteParam& p = media->GetWriteParam();
    // This size comes from the recorder's memory areas, not from the media's write parameters, so
    // it follows the memory table.
    put_hex_field("\r\n PS/TS Buffer Size          = 0x", r->GetAreas()[10].size);
    put_dec_field("\r\n intervalWriteAndFlush      = ", p.intervalWriteAndFlush);
    put_hex_field("\r\n inhibitWriteStillBufSize   = 0x", p.inhibitWriteStillBufSize);
    put_hex_field("\r\n ruvLimitSize               = 0x", p.ruvLimitSize);
    put_hex_field("\r\n streamBufferAlignmentSize  = 0x", p.streamBufferAlignmentSize);
    put_hex_field("\r\n blockSizeOfWriting         = 0x", p.blockSizeOfWriting);
    put_hex_field("\r\n alignmentSizeOfWriting     = 0x", p.alignmentSizeOfWriting);
    put_dec_field("\r\n b_enableUnderAlignmentSize = ", p.b_enableUnderAlignmentSize ? 1 : 0);
    put_dec_field("\r\n b_nextRuvWriteAlignment    = ", p.b_nextRuvWriteAlignment ? 1 : 0);
    put_hex_field("\r\n nextRuvWriteAlignmentSize  = 0x", p.nextRuvWriteAlignmentSize);
    put_dec_field("\r\n b_openFileForHddRec        = ", p.b_openFileForHddRec ? 1 : 0);
    say("\r\n\r\n");
    return 1;
}

int cmd_set_type(long argc, char** argv) {
    // The command's own word stays in argv[0], so the first argument is argv[1]: "REC setType
    // THUMB" arrives as setType, THUMB.
    const char* a = argc > 1 ? argv[1] : nullptr;
    if (same(a, "MOVIE")) {
        RecorderMcmd::mb_rec_type = 0;
        line(" Set Rec Type : MOVIE");
    } else if (same(a, "STILL")) {
        RecorderMcmd::mb_rec_type = 1;
        line(" Set Rec Type : STILL");
    } else if (same(a, "THUMB")) {
        RecorderMcmd::mb_rec_type = 2;
        line(" Set Rec Type : THUMBNAIL");
    } else {
        // A missing or unknown word is not without effect: it puts the kind back to movie.
        RecorderMcmd::mb_rec_type = 0;
        line(" REC SETTYPE  [MOVIE(default)/STILL/THUMB]");
    }
    return 1;
}

// The interfaces this console made: only those it deletes (the feature core's own stay
// with the feature core, which still uses them).
MovieRecorderIf* s_madeMovieIf = nullptr;
ThumbnailRecorderIf* s_madeThumbIf = nullptr;

int cmd_create(long, char**) {
    // An interface already registered is kept, be it the feature core's or the console's, so a
    // second create changes nothing. The new object enters itself in mp_movieIf as it is made;
    // s_madeMovieIf records that the console owns it.
    if (RecorderMcmd::mb_rec_type == 0 && RecorderMcmd::mp_movieIf == nullptr) {
        s_madeMovieIf = new MovieRecorderIf();
        s_madeMovieIf->SetCallback(MovieRecorderIf::kUserValue, &console_callback, &s_msg);
        line("new MovieRecorderIf");
    } else if (RecorderMcmd::mb_rec_type == 2 && RecorderMcmd::mp_thumbIf == nullptr) {
        s_madeThumbIf = new ThumbnailRecorderIf();
        s_madeThumbIf->SetCallback(ThumbnailRecorderIf::kUserValue, &console_callback, &s_msg);
        line("new ThumbnailRecorderIf");
    }
    return 1;
}

int cmd_delete(long, char**) {
    if (RecorderMcmd::mb_rec_type == 0) {
        // The pointers differ when the registered recorder is not the console's own, and it must
        // not be deleted here. With no recorder at all both are null, and the delete below does
        // nothing.
        if (RecorderMcmd::mp_movieIf != s_madeMovieIf) {
            line(" Unexecutable Command");
            return 0;
        }
        delete s_madeMovieIf;  // it leaves the table as it goes
        // Left stale, it would no longer equal the null mp_movieIf, and the next delete would be
        // refused.
        s_madeMovieIf = nullptr;
        line("delete MovieRecorderIf");
    } else if (RecorderMcmd::mb_rec_type == 1) {
        line("delete StillRecorderIf");
    } else {
        if (RecorderMcmd::mp_thumbIf != s_madeThumbIf) {
            line(" Unexecutable Command");
            return 0;
        }
        delete s_madeThumbIf;
        s_madeThumbIf = nullptr;
        // The manager goes with the interface, so has_thumbnail_mmgr() is false until setMmgrinfo
        // is given again.
        RecorderMcmd::mp_mmgrThumbnail = nullptr;
        line("delete ThumbnailRecorderIf");
    }
    return 1;
}

int cmd_set_mmgr(long argc, char** argv) {
    // strtoul gives 0 for a word that is no number, so such a word and a missing argument both
    // mean manager 0.
    UInt32 index = argc > 1 ? static_cast<UInt32>(std::strtoul(argv[1], nullptr, 10)) : 0;
    FeaMMgr* mmgr = RecorderMcmd::mp_findMMgr != nullptr ? RecorderMcmd::mp_findMMgr(index) : nullptr;
    if (mmgr == nullptr) {
        line(" MMGR Instance Not Exist !!");
        return 0;
    }
    if (RecorderMcmd::mb_rec_type == 0 && RecorderMcmd::mp_movieIf != nullptr) {
        RecorderMcmd::mp_movieIf->SetMMgrInfo(mmgr, 0);
    } else if (RecorderMcmd::mb_rec_type == 2 && RecorderMcmd::mp_thumbIf != nullptr) {
        RecorderMcmd::mp_thumbIf->SetMMgrInfo(mmgr, 0);
        // This pointer is what opens setMemTbl, ThumbRecStart and SetThumbRecParam to the
        // thumbnail recorder.
        RecorderMcmd::mp_mmgrThumbnail = mmgr;
    } else if (RecorderMcmd::mb_rec_type != 1) {
        // Reached for kind 0 or 2 without its interface. Kind 1 goes on to the closing line with
        // nothing set.
        line(" Unexecutable Command");
        return 0;
    }
    say(kind_name(RecorderMcmd::mb_rec_type));
    line(" SetMMgrInfo");
    return 1;
}

// The card's movie map is sub type 4 (the built memory map has 3-5 for movie recording).
// The thumbnail recorder's table is that of use 12, sub type 6 (its layout does not follow
// the medium).
MemAreaInfo* stream_table(UInt32 use, UInt32 subType) {
    // With a stream area already there the table is changed over to the new use; only without one
    // is it allocated.
    if (MemInfo::mp_streamAreaAddr != nullptr) return MemInfo::ChangeStreamArea(use, subType);
    MemAreaInfo* table = MemInfo::AllocStreamArea(use, subType);
    // On a core whose stream memory was never set up for a use, set it up for this one.
    if (table == nullptr && MemInfo::Setup(use) != 0) table = MemInfo::AllocStreamArea(use, subType);
    return table;
}

// Both are needed: the manager shows that setMmgrinfo was done for this recorder, and callers then
// use the interface without a test.
bool has_thumbnail_mmgr() { return RecorderMcmd::mp_mmgrThumbnail != nullptr && RecorderMcmd::mp_thumbIf != nullptr; }

int cmd_set_mem_tbl(long argc, char** argv) {
    // Asked before the arguments and without regard to mb_rec_type: once the thumbnail recorder
    // has its manager, this command serves that recorder alone until it is deleted.
    if (has_thumbnail_mmgr()) {
        MemAreaInfo* table = stream_table(12, 6);
        if (table == nullptr) {
            line(" Memory Table Not Exist !!");
            return 0;
        }
        RecorderMcmd::mp_thumbIf->SetMemoryTable(table);
        line("ThumbnailRecorder SetMemoryTable");
        return 1;
    }
    bool still = argc > 1 && same(argv[1], "STILL");
    // The second argument only passes or stops the command; DVD and HDD lead to the same sub type
    // 4. "REC setMemTbl MOVIE HDD" takes use 2, "REC setMemTbl STILL" use 3.
    if (argc > 2 && !same(argv[2], "DVD") && !same(argv[2], "HDD")) {
        line(" sorry, it has not corresponded yet");
        return 0;
    }
    if (still) line(" type = MemInfo::MEM_TBL_STILL_REC;");
    const UInt32 use = still ? 3 : 2;
    MemAreaInfo* table = stream_table(use, 4);
    if (table == nullptr) {
        line(" Memory Table Not Exist !!");
        return 0;
    }
    // The stream cache reads ahead in area 12 of the table.
    const MemAreaInfo& cache = table[kStreamCacheArea];
    if (cache.logical != nullptr && cache.size != 0) {
        // An area set earlier is given up before the new one goes in. A table whose area 12 is
        // empty leaves the cache as it was.
        if (StreamCache::IsSetArea()) StreamCache::UnsetArea();
        StreamCache::SetArea(cache.logical, cache.size);
    }
    // For STILL the table is prepared and the cache placed, but no recorder receives it.
    if (!still && RecorderMcmd::mp_movieIf != nullptr) RecorderMcmd::mp_movieIf->SetMemoryTable(table);
    say(kind_name(still ? 1 : 0));
    line(" SetMemoryTable");
    return 1;
}

int cmd_enter(long, char**) {
    // Both kinds are entered with mode 0. STILL has no interface to enter, so for it just the
    // closing line is printed.
    if (RecorderMcmd::mb_rec_type == 0 && RecorderMcmd::mp_movieIf != nullptr) RecorderMcmd::mp_movieIf->Enter(0);
    else if (RecorderMcmd::mb_rec_type == 2 && RecorderMcmd::mp_thumbIf != nullptr) RecorderMcmd::mp_thumbIf->Enter(0);
    say(kind_name(RecorderMcmd::mb_rec_type));
    line(" Enter");
    return 1;
}

int cmd_exit(long, char**) {
    if (RecorderMcmd::mb_rec_type == 0 && RecorderMcmd::mp_movieIf != nullptr) RecorderMcmd::mp_movieIf->Exit();
    else if (RecorderMcmd::mb_rec_type == 2 && RecorderMcmd::mp_thumbIf != nullptr) RecorderMcmd::mp_thumbIf->Exit();
    say(kind_name(RecorderMcmd::mb_rec_type));
    line(" Exit");
    return 1;
}

int cmd_nothing(long, char**) { return 1; }

int cmd_clear_cancel(long, char**) {
    if (!movie_only(" Invalid RecMode. ")) return 0;
    RecorderMcmd::mp_movieIf->ClearCancelFlag(0);
    return 1;
}

int cmd_movie_param(long, char**) {
    if (!movie_only()) return 0;
    // An MP4 medium records its 640 x 480 movie with AAC in two channels (its HD sizes want
    // another quality); the others HD with the 5.1-channel audio.
    FeaMMgr* mmgr = RecorderMcmd::mp_movieIf->GetRecorder()->GetMMgr();
    UInt32 codec = 0;
    // codec is looked at only after GetRecCodecType has returned 0. Without a manager, or on
    // another result, the medium counts as not MP4 and the request gets audio 2 and definition 0.
    bool mp4 = mmgr != nullptr && mmgr->GetRecCodecType(&codec) == 0 && (codec == 3 || codec == 4);
    MovieRecRequest r{};
    r.tvSystem = 0;
    r.quality = 0;
    r.audio = mp4 ? 6 : 2;
    r.aspect = 1;
    r.definition = mp4 ? 3 : 0;
    r.source = 0;
    RecorderMcmd::mp_movieIf->SetMovieRecParam(&r);
    // Only audio and definition are printed from the request. The other values are fixed in the
    // text, so a change to the assignments above has to be made here too.
    say("\r\n tvSystem         = 0\r\n quality          = 0\r\n audio            = ");
    MonLib::PutDec(r.audio);
    say("\r\n aspect           = 1\r\n definition       = ");
    MonLib::PutDec(r.definition);
    say("\r\n source           = 0\r\n subTitle.enable  = 0\r\n subTitle.data    = 0"
        "\r\n fastRec.enable   = 0\r\n fastRec.audio    = 0\r\n faceIndexEnable  = 0\r\n");
    return 1;
}

// The console's recordings go to the medium as \MOVREC\REC00001.MP4, REC00002.MP4, ...: the
// first number no file of the folder has.
constexpr UInt32 kMaxConsoleFiles = 99999;

// Returns true with the path in the caller's buffer, or false when there is no manager, no file
// system client or no free number. The movie interface must exist, which cmd_rec_start has
// checked. With files 1, 2 and 4 present the result is REC00003.MP4: gaps are filled.
bool name_recording(char* path, UInt32 size) {
    FeaMMgr* mmgr = RecorderMcmd::mp_movieIf->GetRecorder()->GetMMgr();
    dfs_If* dfs = mmgr != nullptr ? mmgr->GetDfsClient() : nullptr;
    if (dfs == nullptr) return false;
    dfs->Mkdir("\\MOVREC");  // there already after the first recording
    for (UInt32 n = 1; n <= kMaxConsoleFiles; ++n) {
        // Twenty characters and the end fit the caller's 32 bytes, and the length stays inside the
        // 1 to 31 that SetAccessPath takes.
        std::snprintf(path, size, "\\MOVREC\\REC%05u.MP4", n);
        dfs_Global::Status status{};
        // Any result but 0 counts as a free name.
        if (dfs->Stat(path, &status) != 0) return true;
    }
    return false;
}

int cmd_rec_start(long, char**) {
    if (!movie_only()) return 0;
    char path[32];
    // After a false result the buffer holds no usable name and is left alone. Recording is started
    // all the same, with whatever path the recorder already has.
    if (name_recording(path, sizeof path)) {
        RecorderMcmd::mp_movieIf->SetAccessPath(path);
        say(" Rec File : ");
        line(path);
    }
    RecorderMcmd::mp_movieIf->RecStart();
    return 1;
}
int cmd_rec_stop(long, char**) {
    if (!movie_only()) return 0;
    RecorderMcmd::mp_movieIf->RecStop();
    return 1;
}
int cmd_flush(long, char**) {
    if (!movie_only()) return 0;
    RecorderMcmd::mp_movieIf->FlushRecRemain();
    return 1;
}

int cmd_thumb_start(long, char**) {
    if (!has_thumbnail_mmgr()) {
        say(" Invalid RecMode.\r\n");
        return 0;
    }
    RecorderMcmd::mp_thumbIf->ThumbnailRecStart();
    line("ThumbnailRecorder ThumbnailRecStart");
    return 1;
}

int cmd_thumb_param(long, char**) {
    if (!has_thumbnail_mmgr()) {
        line("ThumbnailRecorder only");
        return 0;
    }
    // Words 3 and 4 carry the buffer's address and its size of 6144 bytes; words 0 to 2 stay zero.
    s_thumbParam[3] = static_cast<UInt32>(reinterpret_cast<uintptr_t>(s_thumbBuffer));
    s_thumbParam[4] = sizeof s_thumbBuffer;
    RecorderMcmd::mp_thumbIf->SetThumbnailRecParam(s_thumbParam);
    line("ThumbnailRecorder SetThumbnailRecParam");
    return 1;
}

// ---- injections: through the recorder's callback queue, as the filter would send them ----

RecMedia* movie_media() {
    // The injections go through the media, so they need one. On null the refusal is already
    // printed and the caller only has to return 0. Each command asks again instead of keeping the
    // pointer, since the recorder may replace or delete its media.
    if (RecorderMcmd::mb_rec_type != 0 || RecorderMcmd::mp_movieIf == nullptr ||
        RecorderMcmd::mp_movieIf->GetRecorder()->GetMedia() == nullptr) {
        line(" Unexecutable Command");
        return nullptr;
    }
    return RecorderMcmd::mp_movieIf->GetRecorder()->GetMedia();
}

void test_line(const char* name) {
    say("[TEST] Issue \"");
    say(name);
    say("\"\r\n");
}

int test_fastrec(long, char**) {
    RecMedia* m = movie_media();
    if (m != nullptr) m->InjectCallback(RecMovie::kTgtEncoder, MovieEncoderIf::CB_FAST_REC_COMPLETED, 0);
    return m != nullptr;
}

int test_eerr(long argc, char** argv) {
    RecMedia* m = movie_media();
    if (m == nullptr) return 0;
    // The hardware error is the default: no argument or an unknown word sends it too, but without
    // the [TEST] line.
    UInt32 code = MovieEncoderIf::ER_MOVIE_ENCODER_HW_ERROR;
    if (argc > 1 && same(argv[1], "hw")) test_line("ER_HARDWARE_ERROR");
    if (argc > 1 && same(argv[1], "enc")) {
        code = MovieEncoderIf::ER_MOVIE_ENCODE_FAILED;
        test_line("ER_ENCODE_FAILED");
    }
    m->InjectCallback(RecMovie::kTgtEncoder, MovieEncoderIf::IND_ENCODE_ERROR, code);
    return 1;
}

int test_werr(long argc, char** argv) {
    RecMedia* m = movie_media();
    if (m == nullptr) return 0;
    // Sent silently when there is no argument, and under the name ER_WRITE_ERROR for a word not in
    // the table. "REC test werr media" sends 0x56000602 as ER_ATAPI_MEDIUM.
    UInt32 code = 0x56000309;
    if (argc > 1) {
        struct Row {
            const char* word;
            UInt32 code;
            const char* name;
        };
        static const Row kRows[] = {{"read", 0x56000702, "FAT_READ_ERROR"},   {"write", 0x56000703, "FAT_WRITE_ERROR"},
                                    {"ifo", 0x57000022, "IFO_CONTROL_MAX"},   {"drive", 0x56000601, "ER_ATAPI_DRIVE"},
                                    {"media", 0x56000602, "ER_ATAPI_MEDIUM"}};
        const char* name = "ER_WRITE_ERROR";
        for (const Row& r : kRows) {
            if (same(argv[1], r.word)) {
                code = r.code;
                name = r.name;
            }
        }
        test_line(name);
    }
    m->InjectCallback(RecMovie::kTgtWriter, RecMovie::EVT_ERROR, code);
    return 1;
}

int test_thm_enc(long argc, char**) {
    RecMedia* m = movie_media();
    if (m == nullptr) return 0;
    line(" Execute CbMovieThumbnailEncoded");
    // Only the presence of an argument counts, not its text: "REC test CbMovThmEnc x" sends
    // 0x1600EEFF, the bare command 0.
    m->InjectCallback(5, 4, argc > 1 ? 0x1600EEFF : 0);
    return 1;
}

int test_hdavc(long argc, char** argv) {
    if (argc < 2 || same(argv[1], "HD")) s_hdavc = true;
    else if (same(argv[1], "SD")) s_hdavc = false;
    else {
        line(" ex) REC DVD [HD/SD]");
        return 0;
    }
    say(" REC DVD : ");
    line(s_hdavc ? "HDAVC" : "Normal DVD");
    return 1;
}

int test_video(long argc, char** argv) {
    if (argc < 2 || same(argv[1], "AVC")) s_videoAvc = true;
    else if (same(argv[1], "MPEG2") || same(argv[1], "MPG")) s_videoAvc = false;
    else {
        line(" REC TEST VIDEO [AVC(default)/MPEG2]");
        return 0;
    }
    say(" Video Code : ");
    line(s_videoAvc ? "AVC" : "MPEG2");
    return 1;
}

// The row of nulls ends the table, which is passed on without a count.
const MonCmdTbl kTestTbl[] = {
    {"sethdavc", &test_hdavc, "HD : HDAVC, SD : DVD"},
    {"video", &test_video, "MPEG-2 or AVC"},
    {"fastrec", &test_fastrec, ""},
    {"eerr", &test_eerr, ""},
    {"werr", &test_werr, ""},
    {"CbMovThmEnc", &test_thm_enc, "CallbackMovieThumbnailEncoded"},
    {nullptr, nullptr, nullptr},
};

// Drops the word "test", so that a test command too finds its own name in argv[0] and its argument
// in argv[1].
int cmd_test(long argc, char** argv) { return MonLib::ExecSubCmd(kTestTbl, argc - 1, argv + 1); }

const MonCmdTbl kSubTbl[] = {
    {"Info", &cmd_info, "Disp Recorder Obj"},
    {"minfo", &cmd_minfo, ""},
    {"test", &cmd_test, ""},
    {"setType", &cmd_set_type, "Set Recorder Type(MOVIE/STILL) "},
    {"create", &cmd_create, "Create Recorder"},
    {"delete", &cmd_delete, "Delete Recorder"},
    {"setMmgrinfo", &cmd_set_mmgr, "Set Mmgr Infomation"},
    {"setMemTbl", &cmd_set_mem_tbl, "Set Memory Table"},
    {"enter", &cmd_enter, "Enter Recorder Mode"},
    {"exit", &cmd_exit, "Exit Recorder Mode"},
    {"setStillParam", &cmd_nothing, "Set WriteStill Parameter"},
    {"writeStill", &cmd_nothing, "Write Still"},
    {"ClearCancelFlag", &cmd_clear_cancel, "Clear CancelFlag"},
    {"SetMovieRecParam", &cmd_movie_param, "Set MovieRec Parameter"},
    {"RecStart", &cmd_rec_start, "Movie Recording Start"},
    {"RecStop", &cmd_rec_stop, "Movie Recording Stop"},
    {"FlushRecRemain", &cmd_flush, "Flush Rec Remain"},
    {"ThumbRecStart", &cmd_thumb_start, "Thumbnail Recording Start"},
    {"SetThumbRecParam", &cmd_thumb_param, "Set ThumbnailRec Parameter"},
    {nullptr, nullptr, nullptr},
};

// One message entry, 3 x 5 recorder channels and the closing null row make 17.
MonFltTbl s_fltFlg[17] = {};

}  // namespace recorder_mcmd
using namespace recorder_mcmd;

RecorderMcmd::MMgrLookup RecorderMcmd::mp_findMMgr = nullptr;
UInt32 RecorderMcmd::mb_rec_type = 0;
MovieRecorderIf* RecorderMcmd::mp_movieIf = nullptr;
ThumbnailRecorderIf* RecorderMcmd::mp_thumbIf = nullptr;
FeaMMgr* RecorderMcmd::mp_mmgrThumbnail = nullptr;

// The kind decides the downcast, so it must match the object's real class. Kind 1 is ignored, and
// a later registration replaces the earlier one.
void RecorderMcmd::RegisterRecorderIf(UInt32 kind, BaseRecorderIf* recorderIf) {
    if (kind == 0) mp_movieIf = static_cast<MovieRecorderIf*>(recorderIf);
    if (kind == 2) mp_thumbIf = static_cast<ThumbnailRecorderIf*>(recorderIf);
}

void RecorderMcmd::UnregisterRecorderIf(UInt32 kind) {
    if (kind == 0) mp_movieIf = nullptr;
    if (kind == 2) {
        mp_thumbIf = nullptr;
        mp_mmgrThumbnail = nullptr;
    }
}

int RecorderMcmd::ExecSubCmd(long argc, char** argv) { return MonLib::ExecSubCmd(kSubTbl, argc - 1, argv + 1); }

void RecorderMcmd::Register() {
    static const char* const kNames[15] = {"MERR", "MDBG", "MHMS", "MREM", "MEVT", "SERR", "SDBG", "SHMS",
                                           "SREM", "SEVT", "TERR", "TDBG", "THMS", "TREM", "TEVT"};
    s_fltFlg[0] = {"MSG", s_msg.GetEnableFlag()};
    // i / 5 is the recorder kind and i % 5 the channel, so kNames must keep five names per kind in
    // channel order: i = 7 gives kind 1, channel 2, SHMS, stored in row 8. The channel pointer is
    // used unchecked, so all 15 must exist.
    for (UInt32 i = 0; i < 15; ++i) s_fltFlg[1 + i] = {kNames[i], RecorderMcmdChannel(i / 5, i % 5)->GetEnableFlag()};
    s_fltFlg[16] = {nullptr, nullptr};
    MonLib::AddFilterGroup("REC", s_fltFlg);
    MonLib::AddCmd("REC", &RecorderMcmd::ExecSubCmd, "Recorder :");
}
