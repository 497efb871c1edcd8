// "MPR Avi": the AV-index entries of the flat API by hand, with the typed arguments and the
// console's fixed content times; each prints its call line with its results and ends with
// "MPR AVI <command> Done..".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "mpr/mprif/mpr_if.h"
#include "mpr/mprif/mpr_mon_ctrl.h"
#include "mpr/mprif/mprif_mcmd.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_util_str.h"

namespace {

const MprMonCtrl& av_msg() { return MprIfMcmd::m_msg; }
void av_line(const char* text) { av_msg().PutTaggedLine(text, true); }
bool av_is(const char* word, const char* keyword) { return word != nullptr && MprUtil_StrCaseCmp(word, keyword) == 0; }
UInt32 av_dec(const char* word) { return MprUtil_DecToInt(word); }
UInt32 av_hex(const char* word) { return static_cast<UInt32>(std::strtoul(word, nullptr, 16)); }

// The console's content times: created 2010/1/2 12:34:56, modified 2010/1/3 12:34:56.
const Avi_ContentTimeInfo kContentTimeInfo = {{0, 2010, 1, 2, 12, 34, 56}, {0, 2010, 1, 3, 12, 34, 56}};

constexpr const char* kTypeCombiAll =
    "     [ typeCombi = ( DCF(0x01) | LMODE(0x02) | MPEG4@MP4(0x04) | AVC@MP4(0x08) | AVCHD(0x10) ) or ALL(0x1F) ]";

int av_usage(const char* text, const char* second = nullptr) {
    av_line(text);
    if (second != nullptr) av_line(second);
    return 1;
}

// The end of a call: the error name, or the call line with its results and the Done line.
int av_finish(UInt32 result, const std::string& line, const char* name) {
    if (result != 0) {
        MprIfMcmd::PutAviErrCd(result);
        return 1;
    }
    av_line(line.c_str());
    std::string done = std::string("MPR AVI ") + name + " Done..";
    av_line(done.c_str());
    return 1;
}

std::string av_call(const char* name, UInt32 id) {
    char text[96];
    std::snprintf(text, sizeof text, " %s(), MMgrId:0x%08X", name, id);
    return text;
}

std::string av_field(const char* label, UInt32 value, bool inHex = false) {
    char text[64];
    if (inHex) std::snprintf(text, sizeof text, "%s%08X", label, value);
    else std::snprintf(text, sizeof text, "%s%u", label, value);
    return text;
}

// mmgrId first: false after "MMgr is not available" (or without a core).
bool av_manager(const char* word, UInt32* id) { return MprIfMcmd::NeedCore() && MprIfMcmd::ManagerOf(word, id); }

// The path field the registrations pass: 48 bytes, the typed path cut to fit.
void av_path48(const char* word, char (&path)[48]) {
    size_t n = strnlen(word, sizeof path - 1);
    std::memcpy(path, word, n);
    path[n] = '\0';
}

int avi_register_mp4(long argc, char** argv) {
    constexpr const char* kUsage =
        " ex) MPR AVI RegisterMP4Content [mmgrId] [NTSC/PAL] [VGA/720p/1080p] [1/2] [AAC_1/AAC_2] [AVC/MPEG4] "
        "[NORMAL/WIDE] [durationTime] [fileAccessPath]";
    if (!MprIfMcmd::NeedCore()) return 1;
    if (argc < 10) return av_usage(kUsage);
    MP4ContentRegistryInfo info{};
    bool ok = true;
    if (av_is(argv[2], "NTSC")) info.tvSystem = 0;
    else if (av_is(argv[2], "PAL")) info.tvSystem = 1;
    else ok = false;
    if (av_is(argv[3], "VGA")) info.definitionInfo = 0;
    else if (av_is(argv[3], "720p")) info.definitionInfo = 1;
    else if (av_is(argv[3], "1080p")) info.definitionInfo = 2;
    else ok = false;
    info.quality = av_dec(argv[4]);
    if (av_is(argv[5], "AAC_1")) info.audioType = 5;
    else if (av_is(argv[5], "AAC_2")) info.audioType = 6;
    else ok = false;
    if (av_is(argv[6], "AVC")) info.videoType = 2;
    else if (av_is(argv[6], "MPEG4")) info.videoType = 0;
    else ok = false;
    if (av_is(argv[7], "NORMAL")) info.aspectInfo = 0;
    else if (av_is(argv[7], "WIDE")) info.aspectInfo = 1;
    else ok = false;
    if (!ok) return av_usage(kUsage);
    info.durationTime = av_dec(argv[8]);
    UInt32 id = 0;
    if (!MprIfMcmd::ManagerOf(argv[1], &id)) return 1;
    char path[48];
    av_path48(argv[9], path);
    UInt32 contentId = 0;
    UInt32 rc = MprAvi_RegisterMP4Content(id, &info, path, &kContentTimeInfo, &contentId);
    return av_finish(rc, av_call("RegisterMP4Content", id) + av_field(", contentId:0x", contentId, true), "RegisterMP4Content");
}

int avi_flush(long argc, char** argv) {
    UInt32 id = 0;
    if (!av_manager(argc >= 2 ? argv[1] : nullptr, &id)) return 1;
    UInt32 done = 0;
    UInt32 rc = MprAvi_FlushAVIndexFile(id, &done);
    return av_finish(rc, av_call("FlushAVIndexFile", id) + ", bIsDone:" + (done != 0 ? "true" : "false"), "FlushAVIndexFile");
}

// mmgrId typeCombi filtering(on/off) startDate endDate [maxCount 1-10].
int avi_date(long argc, char** argv, bool listed) {
    const char* kUsage = listed ? " ex) MPR AVI GetDateCountAndId [mmgrId] [typeCombi] [doRepresentativeFiltering(on/off)] "
                                  "[startDate(yyyymmdd)] [endDate(yyyymmdd)] [maxCount(1-10)]"
                                : " ex) MPR AVI GetDateCount [mmgrId] [typeCombi] [doRepresentativeFiltering(on/off)] "
                                  "[startDate(yyyymmdd)] [endDate(yyyymmdd)]";
    if (!MprIfMcmd::NeedCore()) return 1;
    if (argc < (listed ? 7 : 6)) return av_usage(kUsage, kTypeCombiAll);
    UInt32 maxCount = listed ? av_dec(argv[6]) : 0;
    constexpr UInt32 kListSize = 10;
    if (listed && (maxCount == 0 || maxCount > kListSize)) return av_usage(kUsage, kTypeCombiAll);
    UInt32 id = 0;
    if (!MprIfMcmd::ManagerOf(argv[1], &id)) return 1;
    UInt32 typeCombi = av_hex(argv[2]);
    UInt32 filtering = av_is(argv[3], "on") ? 1 : 0;
    UInt32 count = 0;
    UInt32 dates[kListSize] = {};
    UInt32 rc = listed ? MprAvi_GetDateCountAndId(id, typeCombi, filtering, av_dec(argv[4]), av_dec(argv[5]), maxCount,
                                                  &count, dates)
                       : MprAvi_GetDateCount(id, typeCombi, filtering, av_dec(argv[4]), av_dec(argv[5]), &count);
    std::string line = av_call(listed ? "GetDateCountAndId" : "GetDateCount", id) + av_field(", dateCount:", count);
    for (UInt32 i = 0; listed && i < count && i < maxCount; ++i) {
        line += ", dateList[" + std::to_string(i) + "]:" + std::to_string(dates[i]);
    }
    return av_finish(rc, line, listed ? "GetDateCountAndId" : "GetDateCount");
}
int avi_date_count(long argc, char** argv) { return avi_date(argc, argv, false); }
int avi_date_count_and_id(long argc, char** argv) { return avi_date(argc, argv, true); }

int avi_count_by_type(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    if (argc < 3) return av_usage(" ex) MPR AVI GetContentsCountByType [mmgrId] [typeCombi]", kTypeCombiAll);
    UInt32 id = 0;
    if (!MprIfMcmd::ManagerOf(argv[1], &id)) return 1;
    UInt32 count = 0;
    UInt32 rc = MprAvi_GetContentsCountByType(id, av_hex(argv[2]), &count);
    return av_finish(rc, av_call("GetContentsCountByType", id) + av_field(", contentsCount:", count), "GetContentsCountByType");
}

int avi_burst_count(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    if (argc < 2) return av_usage(" ex) MPR AVI GetBurstShotGrpCount [mmgrId]");
    UInt32 id = 0;
    if (!MprIfMcmd::ManagerOf(argv[1], &id)) return 1;
    UInt32 count = 0;
    UInt32 rc = MprAvi_GetBurstShotGrpCount(id, &count);
    return av_finish(rc, av_call("GetBurstShotGrpCount", id) + av_field(", folderCount:", count), "GetBurstShotGrpCount");
}

int avi_burst_count_and_id(long argc, char** argv) {
    constexpr const char* kUsage = " ex) MPR AVI GetBurstShotGrpCountAndId [mmgrId] [maxCount(1-10)]";
    if (!MprIfMcmd::NeedCore()) return 1;
    if (argc < 3) return av_usage(kUsage);
    constexpr UInt32 kListSize = 10;
    UInt32 maxCount = av_dec(argv[2]);
    if (maxCount == 0 || maxCount > kListSize) return av_usage(kUsage);
    UInt32 id = 0;
    if (!MprIfMcmd::ManagerOf(argv[1], &id)) return 1;
    UInt32 count = 0;
    UInt32 ids[kListSize] = {};
    UInt32 rc = MprAvi_GetBurstShotGrpCountAndId(id, 0, maxCount, &count, ids);
    std::string line = av_call("GetBurstShotGrpCountAndId", id) + av_field(", folderCount:", count);
    for (UInt32 i = 0; i < count && i < maxCount; ++i) {
        line += ", folderIdList[" + std::to_string(i) + "]:" + std::to_string(ids[i]);
    }
    return av_finish(rc, line, "GetBurstShotGrpCountAndId");
}

int avi_burst_contents_count(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    if (argc < 3) return av_usage(" ex) MPR AVI GetBurstShotGrpContentsCount [mmgrId] [burstShotGrpId(Hex)]");
    UInt32 id = 0;
    if (!MprIfMcmd::ManagerOf(argv[1], &id)) return 1;
    UInt32 group = av_hex(argv[2]);
    UInt32 count = 0;
    UInt32 rc = MprAvi_GetBurstShotGrpContentsCount(id, group, &count);
    return av_finish(rc,
                  av_call("GetBurstShotGrpContentsCount", id) + av_field(", burstShotGrpId:0x", group, true) +
                      av_field(", contentsCount:", count),
                  "GetBurstShotGrpContentsCount");
}

// The list is as long as the typed maxCount, up to the other content-id lists' 100 entries.
int avi_burst_contents_count_and_id(long argc, char** argv) {
    constexpr const char* kUsage =
        " ex) MPR AVI GetBurstShotGrpContentsCountAndId [mmgrId] [burstShotGrpId(Hex)] [startPos] [maxCount]";
    if (!MprIfMcmd::NeedCore()) return 1;
    if (argc < 5) return av_usage(kUsage);
    constexpr UInt32 kListSize = 100;
    UInt32 maxCount = av_dec(argv[4]);
    if (maxCount == 0 || maxCount > kListSize) return av_usage(kUsage);
    UInt32 id = 0;
    if (!MprIfMcmd::ManagerOf(argv[1], &id)) return 1;
    UInt32 group = av_hex(argv[2]);
    UInt32 start = av_dec(argv[3]);
    UInt32 count = 0;
    UInt32 ids[kListSize] = {};
    UInt32 rc = MprAvi_GetBurstShotGrpContentsCountAndId(id, group, start, maxCount, &count, ids);
    std::string line = av_call("GetBurstShotGrpContentsCountAndId", id) + av_field(", burstShotGrpId:0x", group, true) +
                       av_field(", startPos:", start) + av_field(", maxCount:", maxCount) + av_field(", contentsCount:", count);
    for (UInt32 i = 0; i < count && i < maxCount; ++i) {
        line += ", contentIdList[" + std::to_string(i) + "]:0x" + av_field("", ids[i], true);
    }
    return av_finish(rc, line, "GetBurstShotGrpContentsCountAndId");
}

std::string av_entry_text(const pub_EntryId::EntryId& e) {
    char text[64];
    std::snprintf(text, sizeof text, "%s(%u,%u)", MprMonCtrl::GetEntryCategoryName(e.entryType), e.groupId,
                  e.contentId);
    return text;
}

int avi_content_from_entry(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    if (argc < 4) return av_usage(" ex) MPR AVI GetContentIdFromEntryId [mmgrId] [groupId] [contentId]");
    UInt32 id = 0;
    if (!MprIfMcmd::ManagerOf(argv[1], &id)) return 1;
    pub_EntryId::EntryId entry{0, av_dec(argv[2]), av_dec(argv[3])};
    UInt32 contentId = 0;
    UInt32 rc = MprAvi_GetContentIdFromEntryId(id, 1, &entry, &contentId);
    return av_finish(rc,
                  av_call("GetContentIdFromEntryId", id) + ", entryId:" + av_entry_text(entry) +
                      av_field(", contentId:0x", contentId, true),
                  "GetContentIdFromEntryId");
}

int avi_entry_from_content(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    if (argc < 3) return av_usage(" ex) MPR AVI GetEntryIdFromContentId [mmgrId] [contentId(Hex)]");
    UInt32 id = 0;
    if (!MprIfMcmd::ManagerOf(argv[1], &id)) return 1;
    UInt32 contentId = av_hex(argv[2]);
    pub_EntryId::EntryId entry{};
    UInt32 rc = MprAvi_GetEntryIdFromContentId(id, 1, &contentId, &entry);
    return av_finish(rc,
                  av_call("GetEntryIdFromContentId", id) + av_field(", contentId:0x", contentId, true) + ", entryId:" +
                      av_entry_text(entry),
                  "GetEntryIdFromContentId");
}

int avi_status(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    if (argc < 2) return av_usage(" ex) MPR AVI GetAVIndexStatus [mmgrId]");
    UInt32 id = 0;
    if (!MprIfMcmd::ManagerOf(argv[1], &id)) return 1;
    UInt32 status = 0;
    UInt32 rc = MprAvi_GetAVIndexStatus(id, &status);
    return av_finish(rc, av_call("GetAVIndexStatus", id) + av_field(", aVIndexStatus:0x", status, true), "GetAVIndexStatus");
}

struct AvKeyword {
    const char* word;
    UInt32 value;
};
bool av_lookup(const char* word, const AvKeyword* list, UInt32 count, UInt32* value) {
    for (UInt32 i = 0; i < count; ++i) {
        if (av_is(word, list[i].word)) {
            *value = list[i].value;
            return true;
        }
    }
    return false;
}
const AvKeyword kGroupCategories[] = {{"DATE", 0}, {"FOLDER", 1}, {"AVCHD", 5}};

int avi_add_burst(long argc, char** argv) {
    UInt32 id = 0;
    if (!av_manager(argc >= 2 ? argv[1] : nullptr, &id)) return 1;
    UInt32 group = 0;
    UInt32 rc = MprAvi_AddBurstShotGrp(id, &kContentTimeInfo, &group);
    return av_finish(rc, av_call("AddBurstShotGrp", id) + av_field(", BurstShotGrpId:0x", group, true), "AddBurstShotGrp");
}

int avi_breakup_burst(long argc, char** argv) {
    UInt32 id = 0;
    if (!av_manager(argc >= 2 ? argv[1] : nullptr, &id)) return 1;
    UInt32 group = argc >= 3 ? av_hex(argv[2]) : 0;
    UInt32 rc = MprAvi_BreakupBurstShotGrp(id, group);
    return av_finish(rc, av_call("BreakupBurstShotGrp", id) + av_field(", burstShotGrpId:0x", group, true),
                     "BreakupBurstShotGrp");
}

int avi_remove(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    if (argc < 3) return av_usage(" ex) MPR AVI RemoveRegisteredContents [mmgrId] [contentId(Hex)]");
    UInt32 id = 0;
    if (!MprIfMcmd::ManagerOf(argv[1], &id)) return 1;
    UInt32 contentId = av_hex(argv[2]);
    UInt32 group = 0;
    UInt32 rc = MprAvi_RemoveRegisteredContents(id, 1, &contentId, &group);
    return av_finish(rc,
                     av_call("RemoveRegisteredContents", id) + av_field(", contentId:0x", contentId, true) +
                         av_field(", burstShotGrpIdList:0x", group, true),
                     "RemoveRegisteredContents");
}

// mmgrId FOLDER/AVCHD filtering [maxCount 1-10].
int avi_group(long argc, char** argv, bool listed) {
    const char* kUsage = listed ? " ex) MPR AVI GetGrpCategoryCountAndId [mmgrId] [FOLDER/AVCHD] "
                                  "[doRepresentativeFiltering(on/off)] [maxCount(1-10)]"
                                : " ex) MPR AVI GetGrpCategoryCount [mmgrId] [FOLDER/AVCHD] "
                                  "[doRepresentativeFiltering(on/off)]";
    if (!MprIfMcmd::NeedCore()) return 1;
    if (argc < (listed ? 5 : 4)) return av_usage(kUsage);
    UInt32 category = 0;
    if (!av_lookup(argv[2], kGroupCategories + 1, 2, &category)) return av_usage(kUsage);
    constexpr UInt32 kListSize = 10;
    UInt32 maxCount = listed ? av_dec(argv[4]) : 0;
    if (listed && (maxCount == 0 || maxCount > kListSize)) return av_usage(kUsage);
    UInt32 id = 0;
    if (!MprIfMcmd::ManagerOf(argv[1], &id)) return 1;
    UInt32 filtering = av_is(argv[3], "on") ? 1 : 0;
    UInt32 count = 0;
    UInt32 ids[kListSize] = {};
    UInt32 rc = listed ? MprAvi_GetGrpCategoryCountAndId(id, category, filtering, 0, maxCount, &count, ids)
                       : MprAvi_GetGrpCategoryCount(id, category, filtering, &count);
    std::string line = av_call(listed ? "GetGrpCategoryCountAndId" : "GetGrpCategoryCount", id) +
                       av_field(", folderCount:", count);
    for (UInt32 i = 0; listed && i < count && i < maxCount; ++i) {
        line += ", folderIdList[" + std::to_string(i) + "]:" + std::to_string(ids[i]);
    }
    return av_finish(rc, line, listed ? "GetGrpCategoryCountAndId" : "GetGrpCategoryCount");
}
int avi_group_count(long argc, char** argv) { return avi_group(argc, argv, false); }
int avi_group_count_and_id(long argc, char** argv) { return avi_group(argc, argv, true); }

// mmgrId DATE/FOLDER/AVCHD folderId typeCombi filtering [startPos maxCount (at most 100)].
int avi_contents(long argc, char** argv, bool listed) {
    const char* kUsage = listed ? " ex) MPR AVI GetContentsCountAndId [mmgrId] [DATE/FOLDER/AVCHD] [folderId] [typeCombi] "
                                  "[doRepresentativeFiltering(on/off)] [startPos] [maxCount]"
                                : " ex) MPR AVI GetContentsCount [mmgrId] [DATE/FOLDER/AVCHD] [folderId] [typeCombi] "
                                  "[doRepresentativeFiltering(on/off)]";
    if (!MprIfMcmd::NeedCore()) return 1;
    if (argc < (listed ? 8 : 6)) return av_usage(kUsage, kTypeCombiAll);
    UInt32 category = 0;
    if (!av_lookup(argv[2], kGroupCategories, 3, &category)) return av_usage(kUsage, kTypeCombiAll);
    constexpr UInt32 kListSize = 100;
    UInt32 maxCount = listed ? av_dec(argv[7]) : 0;
    if (listed && (maxCount == 0 || maxCount > kListSize)) return av_usage(kUsage, kTypeCombiAll);
    UInt32 id = 0;
    if (!MprIfMcmd::ManagerOf(argv[1], &id)) return 1;
    UInt32 folder = av_dec(argv[3]);
    UInt32 typeCombi = av_hex(argv[4]);
    UInt32 filtering = av_is(argv[5], "on") ? 1 : 0;
    UInt32 start = listed ? av_dec(argv[6]) : 0;
    UInt32 count = 0;
    UInt32 ids[kListSize] = {};
    UInt32 rc = listed ? MprAvi_GetContentsCountAndId(id, category, folder, typeCombi, filtering, start, maxCount,
                                                      &count, ids)
                       : MprAvi_GetContentsCount(id, category, folder, typeCombi, filtering, &count);
    std::string line = av_call(listed ? "GetContentsCountAndId" : "GetContentsCount", id) +
                       av_field(", typeCombi:0x", typeCombi, true) + av_field(", contentsCount:", count);
    for (UInt32 i = 0; listed && i < count && i < maxCount; ++i) {
        line += ", contentIdList[" + std::to_string(i) + "]:0x" + av_field("", ids[i], true);
    }
    return av_finish(rc, line, listed ? "GetContentsCountAndId" : "GetContentsCount");
}
int avi_contents_count(long argc, char** argv) { return avi_contents(argc, argv, false); }
int avi_contents_count_and_id(long argc, char** argv) { return avi_contents(argc, argv, true); }

int avi_content_from_dcf(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    if (argc < 4) {
        return av_usage(" ex) MPR AVI GetContentIdFromDcfNumber [mmgrId] [typeCombi] [dcfNumber]",
                        "     [ typeCombi = ( DCF(0x01) | LMODE(0x02) | MPEG4@MP4(0x04) | AVC@MP4(0x08) ) ]");
    }
    UInt32 id = 0;
    if (!MprIfMcmd::ManagerOf(argv[1], &id)) return 1;
    UInt32 typeCombi = av_hex(argv[2]);
    UInt32 number = av_dec(argv[3]);
    UInt32 contentId = 0;
    UInt32 rc = MprAvi_GetContentIdFromDcfNumber(id, typeCombi, number, &contentId);
    return av_finish(rc,
                     av_call("GetContentIdFromDcfNumber", id) + av_field(", typeCombi:0x", typeCombi, true) +
                         av_field(", dcfNumber:", number) + av_field(", contentId:0x", contentId, true),
                     "GetContentIdFromDcfNumber");
}

int avi_dcf_from_content(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    if (argc < 3) return av_usage(" ex) MPR AVI GetDcfNumberFromContentId [mmgrId] [contentId(Hex)]");
    UInt32 id = 0;
    if (!MprIfMcmd::ManagerOf(argv[1], &id)) return 1;
    UInt32 contentId = av_hex(argv[2]);
    DcfNumberInfo info{};
    UInt32 rc = MprAvi_GetDcfNumberFromContentId(id, 1, &contentId, &info);
    return av_finish(rc,
                     av_call("GetDcfNumberFromContentId", id) + av_field(", contentId:0x", contentId, true) +
                         av_field(", dcfNumberInfo.type", info.type) + av_field(", dcfNumberInfo.dcfNumber", info.dcfNumber),
                     "GetDcfNumberFromContentId");
}

// mmgrId width height fileAccessPath, for both DCF registrations.
int mcmd_register_dcf(long argc, char** argv, bool import) {
    const char* name = import ? "RegisterImportDCFContent" : "RegisterDCFContent";
    if (!MprIfMcmd::NeedCore()) return 1;
    if (argc < 5) {
        return av_usage(import ? " ex) MPR AVI RegisterImportDCFContent [mmgrId] [width] [height] [fileAccessPath]"
                               : " ex) MPR AVI RegisterDCFContent [mmgrId] [width] [height] [fileAccessPath]");
    }
    UInt32 id = 0;
    if (!MprIfMcmd::ManagerOf(argv[1], &id)) return 1;
    DCFContentRegistryInfo info{av_dec(argv[2]), av_dec(argv[3])};
    UInt32 contentId = 0;
    UInt32 rc = import ? MprAvi_RegisterImportDCFContent(id, &info, argv[4], &kContentTimeInfo, &contentId)
                       : MprAvi_RegisterDCFContent(id, &info, argv[4], &kContentTimeInfo, &contentId);
    return av_finish(rc, av_call(name, id) + av_field(", contentId:0x", contentId, true), name);
}
int avi_register_dcf_plain(long argc, char** argv) { return mcmd_register_dcf(argc, argv, false); }
int avi_register_dcf_import(long argc, char** argv) { return mcmd_register_dcf(argc, argv, true); }

int avi_set_attributes(long argc, char** argv) {
    constexpr const char* kUsage =
        " ex) MPR AVI SetContentsAttributeList [mmgrId] [contentId(Hex)] [DCF/LMODE/MPEG4/AVC/AVCHD/ALL] [dcfNumber] "
        "[burstShotGrpId(Hex)] [isRepresentative(on/off)]";
    static const AvKeyword kTypes[] = {{"DCF", 0x01},  {"LMODE", 0x02}, {"MPEG4", 0x04},
                                       {"AVC", 0x08},  {"AVCHD", 0x10}, {"ALL", 0x1F}};
    if (!MprIfMcmd::NeedCore()) return 1;
    if (argc < 7) return av_usage(kUsage);
    DscContentAttrib attribute{};
    if (!av_lookup(argv[3], kTypes, 6, &attribute.dcfNumberInfo.type)) return av_usage(kUsage);
    if (!av_is(argv[6], "on") && !av_is(argv[6], "off")) return av_usage(kUsage);
    UInt32 id = 0;
    if (!MprIfMcmd::ManagerOf(argv[1], &id)) return 1;
    UInt32 contentId = av_hex(argv[2]);
    attribute.dcfNumberInfo.dcfNumber = av_dec(argv[4]);
    attribute.burstShotInfo.burstShotGrpId = av_hex(argv[5]);
    attribute.burstShotInfo.isRepresentative = av_is(argv[6], "on") ? 1 : 0;
    UInt32 rc = MprAvi_SetContentsAttributeList(id, 1, &contentId, &attribute);
    return av_finish(rc, av_call("SetContentsAttributeList", id) + av_field(", contentId:0x", contentId, true),
                     "SetContentsAttributeList");
}

int avi_folder_attribute(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    if (argc < 3) return av_usage(" ex) MPR AVI GetFolderAttribute [mmgrId] [folderId]");
    UInt32 id = 0;
    if (!MprIfMcmd::ManagerOf(argv[1], &id)) return 1;
    DscFolderAttrib attribute{};
    UInt32 rc = MprAvi_GetFolderAttribute(id, 0, av_dec(argv[2]), &attribute);
    const ContentTime& t = attribute.folderTime;
    char text[160];
    std::snprintf(text, sizeof text, ", dscFolderAttrib.folderTime.td:%u, dscFolderAttrib.folderTime.T_LTM:%u/%u/%u.%u.%u.%u",
                  t.td, t.year, t.month, t.day, t.hour, t.minute, t.second);
    return av_finish(rc, av_call("GetFolderAttribute", id) + text, "GetFolderAttribute");
}

int avi_exist_bitmap(long argc, char** argv) {
    constexpr const char* kUsage = " ex) MPR AVI GetContentExistBitmap [mmgrId] [typeCombi] [folderId] [bitmapTblSize]";
    constexpr const char* kTypes = "     [ typeCombi = DCF(0x01) | LMODE(0x02) | MPEG4@MP4(0x04) | AVC@MP4(0x08) ]";
    constexpr UInt32 kWords = 10000;
    if (!MprIfMcmd::NeedCore()) return 1;
    if (argc < 5) return av_usage(kUsage, kTypes);
    UInt32 size = av_dec(argv[4]);
    if (size > kWords) return av_usage(kUsage, kTypes);
    UInt32 id = 0;
    if (!MprIfMcmd::ManagerOf(argv[1], &id)) return 1;
    std::vector<UInt32> table(kWords, 0);
    UInt32 rc = MprAvi_GetContentExistBitmap(id, av_hex(argv[2]), av_dec(argv[3]), size,
                                             reinterpret_cast<UInt8*>(table.data()));
    return av_finish(rc, av_call("GetContentExistBitmap", id), "GetContentExistBitmap");
}

int avi_get_attributes(long argc, char** argv) {
    constexpr const char* kUsage = " ex) MPR AVI GetContentsAttributeList [mmgrId] [maxCount] [contentId(Hex)]";
    constexpr UInt32 kListSize = 100;
    if (!MprIfMcmd::NeedCore()) return 1;
    if (argc < 4) return av_usage(kUsage);
    UInt32 maxCount = av_dec(argv[2]);
    if (maxCount == 0 || maxCount > kListSize) return av_usage(kUsage);
    UInt32 id = 0;
    if (!MprIfMcmd::ManagerOf(argv[1], &id)) return 1;
    std::vector<UInt32> ids(kListSize, 0);
    ids[0] = av_hex(argv[3]);
    std::vector<DscContentAttrib> attributes(kListSize);
    UInt32 rc = MprAvi_GetContentsAttributeList(id, maxCount, ids.data(), attributes.data());
    return av_finish(rc, av_call("GetContentsAttributeList", id) + av_field(", maxCount:", maxCount),
                     "GetContentsAttributeList");
}

int avi_thumbnail(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    if (argc < 4) return av_usage(" ex) MPR AVI GetContentThumbnailData [mmgrId] [contentId(Hex)] [size]");
    UInt32 id = 0;
    if (!MprIfMcmd::ManagerOf(argv[1], &id)) return 1;
    UInt32 contentId = av_hex(argv[2]);
    UInt32 size = av_dec(argv[3]);
    std::vector<UInt8> data;
    try {
        data.resize(size);
    } catch (const std::bad_alloc&) {
        av_msg().PutErrorMsg(" pThumbnailData malloc failed", true);
        return 1;
    }
    UInt32 exists = 0, picSize = 0, width = 0, height = 0;
    UInt32 rc = MprAvi_GetContentThumbnailData(id, contentId, size, data.data(), &exists, &picSize, &width, &height);
    return av_finish(rc, av_call("GetContentThumbnailData", id) + av_field(", contentId:0x", contentId, true) +
                             av_field(", size", size),
                     "GetContentThumbnailData");
}

int avi_set_gps(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    if (argc < 3) return av_usage(" ex) MPR AVI SetContentGpsRepresentativeInfo [mmgrId] [contentId(Hex)]");
    UInt32 id = 0;
    if (!MprIfMcmd::ManagerOf(argv[1], &id)) return 1;
    UInt32 contentId = av_hex(argv[2]);
    GpsInfoWithTime info = MprIfMcmd::GetDummyGpsInfoWithTime();  // the entry may not keep the console's record
    UInt32 rc = MprAvi_SetContentGpsRepresentativeInfo(id, contentId, &MprIfMcmd::GetDummyGpsCommonInfo(), &info);
    return av_finish(rc, av_call("SetContentGpsRepresentativeInfo", id) + av_field(", contentId:0x", contentId, true),
                     "SetContentGpsRepresentativeInfo");
}

int avi_get_gps(long argc, char** argv) {
    if (!MprIfMcmd::NeedCore()) return 1;
    if (argc < 3) return av_usage(" ex) MPR AVI GetContentGpsRepresentativeInfo [mmgrId] [contentId(Hex)]");
    UInt32 id = 0;
    if (!MprIfMcmd::ManagerOf(argv[1], &id)) return 1;
    UInt32 contentId = av_hex(argv[2]);
    UInt32 exists = 0;
    GpsCommonInfo common{};
    GpsInfoWithTime info{};
    UInt32 rc = MprAvi_GetContentGpsRepresentativeInfo(id, contentId, &exists, &common, &info);
    return av_finish(rc, av_call("GetContentGpsRepresentativeInfo", id) + av_field(", contentId:0x", contentId, true),
                     "GetContentGpsRepresentativeInfo");
}

// mmgrId path bValid bIsCompati bIsSelf, nine video and seven audio profile words (hex),
// bIsTime: 22 words after the name.
int avi_register_import_mp4(long argc, char** argv) {
    constexpr const char* kUsage =
        " ex) MPR AVI RegisterImportMP4Content [mmgrId] [fileAccessPath] [bValid(on/off)] [bIsCompati(on/off)] "
        "[bIsSelf(on/off)] [VideoProfileInfo]... [audioProfileInfo]... [bIsTime]";
    constexpr long kWords = 22;
    if (!MprIfMcmd::NeedCore()) return 1;
    if (argc < kWords + 1) return av_usage(kUsage);
    for (long i : {3L, 4L, 5L, 22L}) {
        if (!av_is(argv[i], "on") && !av_is(argv[i], "off")) return av_usage(kUsage);
    }
    UInt32 id = 0;
    if (!MprIfMcmd::ManagerOf(argv[1], &id)) return 1;
    Mp4ContentInfo info{};
    info.bValid = av_is(argv[3], "on") ? 1 : 0;
    info.bIsCompatibleBrand = av_is(argv[4], "on") ? 1 : 0;
    info.bIsSelfRecord = av_is(argv[5], "on") ? 1 : 0;
    UInt32 words[16];
    for (int i = 0; i < 16; ++i) words[i] = av_hex(argv[6 + i]);
    MPR::VideoProfileInfo& v = info.videoProfileInfo;
    UInt32* video[] = {&v.codecType,     &v.codecSpecificInfo, &v.videoAttributeFlags,
                       &v.averageBitrate, &v.maxBitrate,        &v.averageFrameRate,
                       &v.maxFrameRate,   &v.visualSize,        &v.pixelAspectRatio};
    MPR::AudioProfileInfo& a = info.audioProfileInfo;
    UInt32* audio[] = {&a.codecType, &a.codecSpecificInfo, &a.audioAttributeFlags, &a.averageBitrate,
                       &a.maxBitrate, &a.samplingRate,     &a.audioChannelNumber};
    static_assert(sizeof video / sizeof video[0] + sizeof audio / sizeof audio[0] == 16, "sixteen profile words");
    int w = 0;
    for (UInt32* field : video) *field = words[w++];
    for (UInt32* field : audio) *field = words[w++];
    info.bIsTimeValid = av_is(argv[22], "on") ? 1 : 0;
    info.contentTimeInfo = {{0, 2010, 7, 17, 11, 22, 33}, {0, 2010, 7, 17, 12, 34, 56}};
    info.durationTime = 10000;
    char path[48];
    av_path48(argv[2], path);
    UInt32 done = 0, contentId = 0;
    UInt32 rc = MprAvi_RegisterImportMP4Content(id, &info, path, &done, &contentId);
    return av_finish(rc,
                     av_call("RegisterImportMP4Content", id) + ", bIsDone:" + (done != 0 ? "true" : "false") +
                         av_field(", contentId:0x", contentId, true),
                     "RegisterImportMP4Content");
}

}  // namespace

const MonCmdTbl MprIfMcmd::m_subCmdTblAviIf[] = {
    {"RegisterDCFContent", avi_register_dcf_plain, ""},
    {"RegisterImportDCFContent", avi_register_dcf_import, ""},
    {"SetContentsAttributeList", avi_set_attributes, ""},
    {"SetContentGpsRepresentativeInfo", avi_set_gps, ""},
    {"RegisterImportMP4Content", avi_register_import_mp4, ""},
    {"GetFolderAttribute", avi_folder_attribute, ""},
    {"GetContentExistBitmap", avi_exist_bitmap, ""},
    {"GetContentsAttributeList", avi_get_attributes, ""},
    {"GetContentGpsRepresentativeInfo", avi_get_gps, ""},
    {"GetContentThumbnailData", avi_thumbnail, ""},
    {"AddBurstShotGrp", avi_add_burst, ""},
    {"BreakupBurstShotGrp", avi_breakup_burst, ""},
    {"RemoveRegisteredContents", avi_remove, ""},
    {"GetGrpCategoryCount", avi_group_count, ""},
    {"GetGrpCategoryCountAndId", avi_group_count_and_id, ""},
    {"GetContentsCount", avi_contents_count, ""},
    {"GetContentsCountAndId", avi_contents_count_and_id, ""},
    {"GetContentIdFromDcfNumber", avi_content_from_dcf, ""},
    {"GetDcfNumberFromContentId", avi_dcf_from_content, ""},
    {"RegisterMP4Content", avi_register_mp4, ""},
    {"FlushAVIndexFile", avi_flush, ""},
    {"GetDateCount", avi_date_count, ""},
    {"GetDateCountAndId", avi_date_count_and_id, ""},
    {"GetContentsCountByType", avi_count_by_type, ""},
    {"GetBurstShotGrpCount", avi_burst_count, ""},
    {"GetBurstShotGrpCountAndId", avi_burst_count_and_id, ""},
    {"GetContentIdFromEntryId", avi_content_from_entry, ""},
    {"GetEntryIdFromContentId", avi_entry_from_content, ""},
    {"GetBurstShotGrpContentsCount", avi_burst_contents_count, ""},
    {"GetBurstShotGrpContentsCountAndId", avi_burst_contents_count_and_id, ""},
    {"GetAVIndexStatus", avi_status, ""},
    {nullptr, nullptr, nullptr},
};

int MprIfMcmd::AviIf(long argc, char** argv) { return MonLib::ExecSubCmd(m_subCmdTblAviIf, argc - 1, argv + 1); }
