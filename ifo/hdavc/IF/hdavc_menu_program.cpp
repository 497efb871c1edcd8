// The menu's navigation program and titles: a return-to-menu object, one object per
// playlist title, and the menu object that shows the page and button a menu button asked
// for or, after playback, the page of the chapter that played; the menu playlist and the
// menu clip the menu stream belongs to.
#include <cstring>
#include <vector>

#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_common.h"
#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_navcmd.h"
#include "ifo/hdavc/CMN/hdavc_param.h"
#include "ifo/hdavc/DB/hdavc_clpi.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"
#include "ifo/hdavc/DB/hdavc_mobj.h"
#include "ifo/hdavc/DB/hdavc_mpls.h"
#include "ifo/hdavc/IF/hdavc_menu.h"

namespace {
constexpr const char* kMenuProgramSource = "./IF/hdAvcIfo_Menu";
constexpr UInt32 kMenuProgramBadName = 0xa0800001;
constexpr UInt32 kMenuProgramPlayListSlot = 2;
constexpr UInt32 kMenuProgramClipSlot = 1001;
constexpr UInt16 kMenuProgramNoTitle = 0xffff;
// Entries each step's part of the menu object tests at most.
constexpr UInt32 kMenuProgramKeyLimit[hdAvcIfo_Menu::kStepCount] = {1200, 180, 150};
using Nav = hdAvcIfo_NavCmd;

NavOperand menu_imm(UInt32 value) { return {0, value}; }
NavOperand menu_gpr(UInt32 n) { return {1, n}; }
NavOperand menu_psr(UInt32 n) { return {2, n}; }
// The thumbnail button of position t of a page.
UInt32 menu_thumbnail_button(UInt32 t) { return t == 0 ? 0 : t + 6; }
}  // namespace

// Table positions of the playlists in title order: the movie playlists, the highlight
// playlist, the virtual playlist, the other playlists of kind 2; also the movie count.
static UInt32 menu_title_order(hdAvcIfo_DBTools& tools, const hdAvcIfo_TableOfPLs& table, std::vector<UInt32>* order,
                               UInt32* movies) {
    order->clear();
    const UInt32 count = table.TitleCount();
    UInt32 rc = 0;
    std::vector<UInt8> types(count, 0);
    for (UInt32 n = 0; n < count && rc == 0; ++n) {
        char name[6] = {};
        rc = table.GetTitleEntry(n, name, &types[n]);
    }
    if (rc != 0) return rc;
    for (UInt32 n = 0; n < count; ++n)
        if (types[n] == 1) order->push_back(n);
    *movies = static_cast<UInt32>(order->size());
    const UInt16 highlight = tools.GetTitleNoByType(1), virtualTitle = tools.GetTitleNoByMakerKey(1);
    if (highlight != kMenuProgramNoTitle) order->push_back(highlight);
    if (virtualTitle != kMenuProgramNoTitle && virtualTitle != highlight) order->push_back(virtualTitle);
    for (UInt32 n = 0; n < count; ++n)
        if (types[n] == 2 && n != highlight && n != virtualTitle) order->push_back(n);
    return 0;
}

// The menu playlist's name and number: the lowest free number of the range 1200-1999.
static UInt32 menu_playlist_name(hdAvcIfo_IndexExtData& ext, hdAvcIfo_File& file, char* name, UInt32* number) {
    char five[6] = {};
    UInt32 rc = ext.GetFreeNumber(five, 3);
    if (rc != 0) return rc;
    std::memcpy(name, five, 6);
    char withExt[16] = {};
    std::memcpy(withExt, five, 5);
    file.AppendPlayListExt(withExt);
    const Int32 n = file.GetPlayListNumber(withExt);
    if (n < 0) return kMenuProgramBadName;
    *number = static_cast<UInt32>(n);
    return 0;
}

UInt32 hdAvcIfo_Menu::MakeMovieObjects() {
    if (!mp_db->HasIndex() || !mp_db->HasMovieObject()) return HDAVC_DB_LOGGED(kMenuProgramSource, 0xa0100006);
    hdAvcIfo_MovieObject& mobj = *mp_db->GetMovieObject();
    hdAvcIfo_IndexExtData& ext = *mp_db->GetIndex()->GetExtData();
    hdAvcIfo_TableOfPLs& table = *ext.GetTable();
    hdAvcIfo_File& file = *mp_common->mp_file;
    UInt32 object = 0, command = 0;
    // Adds commands to the current object while nothing failed.
    UInt32 rc = 0;
    auto add = [&](const NavCommand& c) {
        if (rc == 0) rc = mobj.AddCommand(object, &command, c);
        return rc;
    };
    auto move = [&](UInt32 gpr, NavOperand source) { return add(Nav::Make(Nav::kMove, menu_gpr(gpr), source)); };
    auto returning = [&] {
        for (UInt32 g = 0; g < 4; ++g) move(g, menu_imm(0));
        add(Nav::Make(Nav::kJumpTitle, menu_imm(0)));
        return add(Nav::Make(Nav::kBreak));
    };
    rc = mobj.AddObject(&object);
    returning();
    HDAVC_DB_LOGGED(kMenuProgramSource, rc);
    std::vector<UInt32> order;
    UInt32 movies = 0;
    UInt32 ordered = menu_title_order(*mp_tools, table, &order, &movies);
    if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuProgramSource, ordered);
    const UInt32 total = table.TitleCount();
    // One title object: note the button's title and mark, play the playlist at its mark,
    // then go back to the menu or on to the next title.
    auto titleObject = [&](UInt32 position, bool last) {
        rc = mobj.AddObject(&object);
        move(4, menu_gpr(0));
        move(5, menu_gpr(1));
        move(0, menu_imm(object));
        move(1, menu_imm(0));
        char name[16] = {};
        UInt8 type = 0;
        if (rc == 0) rc = table.GetTitleEntry(position, name, &type);
        name[5] = 0;
        file.AppendPlayListExt(name);
        const Int32 number = file.GetPlayListNumber(name);
        if (rc == 0 && number < 0) rc = kMenuProgramBadName;
        add(Nav::Make(Nav::kPlayPLatMK, menu_imm(static_cast<UInt32>(number)), menu_gpr(5)));
        if (last) return returning();
        add(Nav::Make(Nav::kJumpTitle, menu_imm(object + 1)));
        return add(Nav::Make(Nav::kBreak));
    };
    UInt32 failed = rc;
    const UInt16 highlight = mp_tools->GetTitleNoByType(1), virtualTitle = mp_tools->GetTitleNoByMakerKey(1);
    for (UInt32 c = 1; c <= order.size(); ++c) {
        const bool movie = c <= movies;
        const bool namedTitle = !movie && (order[c - 1] == highlight || order[c - 1] == virtualTitle);
        // After a failure only the highlight and the virtual title are still tried.
        if (failed != 0 && !namedTitle) continue;
        rc = 0;
        titleObject(order[c - 1], movie ? c == movies : c == total);
        if (HDAVC_DB_LOGGED(kMenuProgramSource, rc) != 0 || namedTitle) failed = rc;
    }
    rc = failed;
    if (rc == 0) rc = MakeMenuObject();
    mobj.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return HDAVC_DB_LOGGED(kMenuProgramSource, rc);
}

UInt32 hdAvcIfo_Menu::MakeMenuObject() {
    hdAvcIfo_MovieObject& mobj = *mp_db->GetMovieObject();
    hdAvcIfo_Index& index = *mp_db->GetIndex();
    hdAvcIfo_IndexExtData& ext = *index.GetExtData();
    char name[6] = {};
    UInt32 playList = 0;
    UInt32 rc = HDAVC_DB_LOGGED(kMenuProgramSource, menu_playlist_name(ext, *mp_common->mp_file, name, &playList));
    UInt32 object = 0, command = 0;
    if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuProgramSource, mobj.AddObject(&object));
    auto add = [&](const NavCommand& c) {
        if (rc == 0) rc = mobj.AddCommand(object, &command, c);
    };
    auto move = [&](UInt32 gpr, NavOperand source) { add(Nav::Make(Nav::kMove, menu_gpr(gpr), source)); };
    for (UInt32 g = 0; g < 4; ++g) move(g + 4, menu_gpr(g));            // 0-3
    for (UInt32 g = 0; g < 4; ++g) move(g, menu_imm(0xffff));           // 4-7
    add(Nav::Make(Nav::kNE, menu_gpr(4), menu_imm(0)));                  // 8
    add(Nav::Make(Nav::kGoTo, menu_imm(13)));                            // 9
    NavCommand page = Nav::Make(Nav::kSetButtonPage, menu_gpr(7), menu_imm(0));
    page.special.flagA = 1;       // the button is set
    page.special.sourceFlag = 1;  // and the page
    add(page);                                                           // 10
    add(Nav::Make(Nav::kPlayPLatPI, menu_imm(playList), menu_gpr(6)));  // 11
    add(Nav::Make(Nav::kBreak));                                         // 12
    // The key of the chapter that played: (title << 16) | chapter.
    move(8, menu_psr(36));                                               // 13
    add(Nav::Make(Nav::kAnd, menu_gpr(8), menu_imm(0xffff)));
    add(Nav::Make(Nav::kShiftLeft, menu_gpr(8), menu_imm(16)));
    move(9, menu_psr(37));
    add(Nav::Make(Nav::kAnd, menu_gpr(9), menu_imm(0xffff)));
    add(Nav::Make(Nav::kOr, menu_gpr(8), menu_gpr(9)));                  // 18
    UInt32 next = 19;
    auto entry = [&](UInt32 key, UInt32 pageIndex, UInt32 position) {
        next += 5;
        add(Nav::Make(Nav::kNE, menu_gpr(8), menu_imm(key)));
        add(Nav::Make(Nav::kGoTo, menu_imm(next)));
        move(6, menu_imm(pageIndex));
        move(7, menu_imm(menu_thumbnail_button(position)));
        add(Nav::Make(Nav::kGoTo, menu_imm(10)));
    };
    for (UInt32 i = 0; rc == 0 && i < m_stepChapters[0] && i < kMenuProgramKeyLimit[0]; ++i) {
        UInt16 at = 0;
        UInt32 before = 0, rest = 0;
        rc = HDAVC_DB_LOGGED(kMenuProgramSource, ext.FindTitleByEntryNumber(i, &at, &before, &rest));
        if (rc == 0) entry(((before + 1) << 16) | (rest + 1), i / kThumbnailsPerPage, i % kThumbnailsPerPage);
    }
    const UInt32 titleNo[3] = {0, static_cast<UInt32>(m_highlightTitleNo), static_cast<UInt32>(m_virtualTitleNo)};
    UInt32 firstPage = m_stepPages[0];
    for (UInt32 s = 1; s < kStepCount; ++s) {
        for (UInt32 j = 0; rc == 0 && j < m_stepChapters[s] && j < kMenuProgramKeyLimit[s]; ++j)
            entry((titleNo[s] << 16) | (j + 1), firstPage + j / kThumbnailsPerPage, j % kThumbnailsPerPage);
        firstPage += m_stepPages[s];
    }
    move(6, menu_imm(0));
    move(7, menu_imm(0));
    add(Nav::Make(Nav::kGoTo, menu_imm(10)));
    add(Nav::Make(Nav::kBreak));
    return HDAVC_DB_LOGGED(kMenuProgramSource, rc);
}

UInt32 hdAvcIfo_Menu::MakeIndexTitles() {
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kMenuProgramSource, 0xa0100006);
    hdAvcIfo_Index& index = *mp_db->GetIndex();
    hdAvcIfo_IndexExtData& ext = *index.GetExtData();
    hdAvcIfo_TableOfPLs& table = *ext.GetTable();
    char name[6] = {};
    UInt32 playList = 0;
    UInt32 rc = HDAVC_DB_LOGGED(kMenuProgramSource, menu_playlist_name(ext, *mp_common->mp_file, name, &playList));
    std::vector<UInt32> order;
    UInt32 movies = 0;
    if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuProgramSource, menu_title_order(*mp_tools, table, &order, &movies));
    for (UInt32 k = 0; rc == 0 && k < order.size(); ++k)
        rc = HDAVC_DB_LOGGED(kMenuProgramSource, table.SetTitleOrdinal(order[k], static_cast<UInt16>(k)));
    const UInt32 count = table.TitleCount();
    if (rc == 0) {
        UInt32 at = 0;
        rc = HDAVC_DB_LOGGED(kMenuProgramSource, ext.AddFirstPlaybackPlayList(&at, name));
        if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuProgramSource, ext.AddTopMenuPlayList(&at, name));
    }
    if (rc == 0) {
        // Title i plays object i + 1 (fewer than 1,000 playlists are all titles).
        index.RebuildTitles();
        index.SetFirstPlayback({1, 0});
        index.SetTopMenu({1, static_cast<UInt16>(count + 1)});
    }
    index.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return rc;
}

UInt32 hdAvcIfo_Menu::CreateMenuPlayList() {
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kMenuProgramSource, 0xa0100006);
    char name[6] = {};
    UInt32 number = 0;
    UInt32 rc = HDAVC_DB_LOGGED(kMenuProgramSource,
                                menu_playlist_name(*mp_db->GetIndex()->GetExtData(), *mp_common->mp_file, name, &number));
    if (rc == 0 && mp_db->IsPlayListExist(kMenuProgramPlayListSlot))
        rc = HDAVC_DB_LOGGED(kMenuProgramSource, mp_db->ReleasePlayList(kMenuProgramPlayListSlot));
    if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuProgramSource, mp_db->CreatePlayList(kMenuProgramPlayListSlot, name));
    if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuProgramSource, mp_common->mp_backup->CreatePlayList(kMenuProgramPlayListSlot, name));
    return rc;
}

// The menu clip's stream records as the journal carries them: the program stream's own
// layout, every byte of it set (the padding too), so that a replay reads what was written.
static ProgramStream menu_clip_stream(UInt8 codingType, UInt16 pid) {
    ProgramStream stream;
    std::memset(&stream, 0, sizeof stream);
    stream.codingType = codingType;
    stream.pid = pid;
    return stream;
}

UInt32 hdAvcIfo_Menu::CreateMenuClipInfo() {
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kMenuProgramSource, 0xa0100006);
    hdAvcIfo_Config& config = *mp_common->mp_config;
    char name[6] = {};
    UInt32 rc = HDAVC_DB_LOGGED(kMenuProgramSource,
                                mp_db->GetIndex()->GetExtData()->GetMakerPriv()->GetFreeClipNumber(name, 0));
    name[5] = 0;
    if (rc == 0 && mp_db->IsClipInfoExist(kMenuProgramClipSlot))
        rc = HDAVC_DB_LOGGED(kMenuProgramSource, mp_db->ReleaseClipInfo(kMenuProgramClipSlot));
    const UInt32 device = config.GetRecordingDevice();
    ClpiParam param = hdAvcIfo_Clpi::RecordingParam(device);
    param.epCoarseCapacity = hdAvcIfo_Param::GetMaxEpCoarseNum(device);
    param.epFineCapacity = hdAvcIfo_Param::GetMaxEpFineNum(device);
    if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuProgramSource, mp_db->CreateClipInfo(kMenuProgramClipSlot, name, &param));
    if (rc != 0) return rc;
    hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(kMenuProgramClipSlot);
    clip.SetApplicationType(hdAvcIfo_Param::IsMenuAppType2() ? 2 : 1);
    // The page pictures (AVC 1080i 16:9 in the recording's frame rate) and their graphics.
    ProgramStream video = menu_clip_stream(0x1b, 0x1011);
    video.videoFormat = 4;
    video.frameRate = static_cast<UInt8>(config.GetRecFrameRateDB());
    video.aspectRatio = 3;
    ProgramStream ig = menu_clip_stream(0x91, 0x1400);
    std::memcpy(ig.language, "und", 3);
    UInt32 at = 0;
    rc = HDAVC_DB_LOGGED(kMenuProgramSource, clip.AddStream(1, &at, video));
    if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuProgramSource, clip.AddStream(4, &at, ig));
    // The EP map's one stream is the pictures' (PID 0x1011, EP_stream_type 1).
    CpiRecord cpi{};
    if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuProgramSource, clip.GetCpiObject()->GetRecord(&cpi));
    if (rc == 0) {
        cpi.numberOfStreamPidEntries = 1;
        cpi.streamPid = 0x1011;
        cpi.epStreamType = 1;
        rc = HDAVC_DB_LOGGED(kMenuProgramSource, clip.GetCpiObject()->SetRecord(&cpi));
    }
    // The maker's data: the model name and the medium's device suffix.
    char product[16];
    hdAvcIfo_DB::ProductNameFor(&config, product);
    if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuProgramSource, clip.GetExtData()->SetProductName(product));
    if (rc == 0) {
        // The journal's record: the two streams and the EP map's stream {PID, EP_stream_type}.
        static_assert(sizeof(ProgramStream) == 14, "a stream record of the journal is 14 bytes");
        UInt8 epRecord[10] = {};
        epRecord[0] = 0x11;
        epRecord[1] = 0x10;
        epRecord[2] = 1;
        rc = HDAVC_DB_LOGGED(kMenuProgramSource, mp_common->mp_backup->CreateMenuClipInfo(&video, &ig, epRecord));
    }
    clip.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return rc;
}
