// The still-camera API's rows of the "AVI" console command: the list of live instances, the
// instance the test commands work on, the dump, the binary log's level, and the CAM and DSC
// test commands that call the public operations with the arguments typed at the console.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "avindex/dscapi/avi_dsc_acsr.h"
#include "avindex/dscapi/avi_dsc_api.h"
#include "avindex/port/avi_dsc_mon.h"
#include "mpr/utils/mon_lib.h"

namespace {

constexpr uint32_t kDscInstances = 2;
avi_DscApi* s_aviInstances[kDscInstances] = {};
uint32_t s_registCount = 0;
uint32_t s_currentId = 0;
avi_DscApi* s_consoleMade[kDscInstances] = {};  // the instances the console's Init made

long dsc_con_dec(const char* text) {
    long v = 0;
    bool negative = *text == '-';
    if (negative) ++text;
    for (; *text >= '0' && *text <= '9'; ++text) v = v * 10 + (*text - '0');
    return negative ? -v : v;
}

void dsc_con_line(const char* text) {
    MonLib::PutStr(text);
    MonLib::PutCrLf();
}

void dsc_con_result(uint32_t result) {
    MonLib::PutStr("result : ");
    dsc_con_line(avi_DscApi::ResultName(result));
}

void dsc_con_value(const char* label, uint32_t value) {
    char line[96];
    std::snprintf(line, sizeof line, "%-28s: %u", label, value);
    AviDscMon::PrintLine(line);
}

avi_DscApi* dsc_con_current() { return s_currentId < kDscInstances ? s_aviInstances[s_currentId] : nullptr; }

// A test command's usage: its row's help text.
int dsc_con_usage(const MonCmdTbl* table, const char* name) {
    for (const MonCmdTbl* row = table; row->name != nullptr; ++row) {
        if (strcasecmp(row->name, name) != 0) continue;
        MonLib::PutFewArgs();
        MonLib::PutCrLf();
        dsc_con_line(row->help);
    }
    return 1;
}

int dsc_con_list(long, char**) {
    AviDscMon::PrintLine("---------------------------");
    AviDscMon::PrintLine("Regist AviAcsrDsc List");
    AviDscMon::PrintLine("---------------------------");
    dsc_con_value("  s_registCount", s_registCount);
    for (uint32_t i = 0; i < kDscInstances; ++i) {
        char label[32];
        std::snprintf(label, sizeof label, "  s_aviCtrlId[%u]", i);
        dsc_con_value(label, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(s_aviInstances[i])));
    }
    return 1;
}

int dsc_con_change(long, char** argv) {
    long id = dsc_con_dec(argv[1]);
    if (id < 0 || static_cast<uint32_t>(id) >= s_registCount) {
        MonLib::PutStr(argv[1]);
        dsc_con_line(" : INVALID PARAM");
        return 1;
    }
    s_currentId = static_cast<uint32_t>(id);
    MonLib::PutStr("Instance Change OK : ");
    dsc_con_line(argv[1]);
    dsc_con_list(0, nullptr);
    MonLib::PutCrLf();
    return 1;
}

int dsc_con_dump(long, char**) {
    AviDscMon::PrintLine("---------------------------");
    AviDscMon::PrintLine("AVIndex Accesser DSC I/F");
    AviDscMon::PrintLine("---------------------------");
    dsc_con_value("  version", avi_DscApi::kIfVersion);
    dsc_con_value("  s_registCount", s_registCount);
    for (uint32_t i = 0; i < kDscInstances; ++i) {
        avi_DscApi* api = s_aviInstances[i];
        if (api == nullptr) continue;
        char heading[32];
        std::snprintf(heading, sizeof heading, "  --AviAcsrDsc[%u]--", i);
        AviDscMon::PrintLine(heading);
        avi_DscAcsr* impl = api->GetImpl();
        if (impl == nullptr) continue;
        uint32_t status = 0, flush = 0;
        impl->GetStatus(&status, &flush);
        dsc_con_value("    m_state", impl->GetObjState());
        dsc_con_value("    m_flushStatus", flush);
        dsc_con_value("    -m_statusFile status", status);
        dsc_con_value("    -AviStatus m_AviState", impl->GetAviState());
        char line[96];
        std::snprintf(line, sizeof line, "%-28s: %s", "    -register drive", impl->GetRoot());
        AviDscMon::PrintLine(line);
    }
    return 1;
}

int dsc_con_dbg_level(long, char** argv) {
    long level = 0;
    for (const char* p = argv[1]; (*p >= '0' && *p <= '7'); ++p) level = level * 16 + (*p - '0');
    CS_AviLog::SetLevel(static_cast<int32_t>(level));
    return 1;
}

// ---- CAM: the medium's operations --------------------------------------------------------------

int dsc_cam_init(long argc, char** argv);
int dsc_cam_plain(long argc, char** argv);
int dsc_cam_state(long argc, char** argv);

const MonCmdTbl kDscCamTable[] = {
    {"Init",
     dsc_cam_init,
     "Init [prefix(vxm:)] [separator(/)] [deviceType(VX)] [maxContCount] [maxFavCount] [maxShareCount] "
     "[mainTvSystem(NTSC/PAL)]"},
    {"UnloadForFormat", dsc_cam_plain, "UnloadForFormat"},
    {"Format", dsc_cam_plain, "Format"},
    {"FlashLoad", dsc_cam_plain, "FlashLoad"},
    {"DiskLoad", dsc_cam_plain, "DiskLoad"},
    {"GetAviState", dsc_cam_state, "GetAviState [none]"},
    {nullptr, nullptr, nullptr},
};

int dsc_cam_init(long argc, char** argv) {
    if (argc < 8) return dsc_con_usage(kDscCamTable, argv[0]);
    DscInitParam p{};
    std::snprintf(p.prefix, sizeof p.prefix, "%.15s", argv[1]);
    p.separator = argv[2][0];
    if (strcasecmp(argv[3], "VX") == 0) p.deviceType = 3;
    else if (strcasecmp(argv[3], "FALSH") == 0 || strcasecmp(argv[3], "FLASH") == 0) p.deviceType = 5;
    else return dsc_con_usage(kDscCamTable, argv[0]);
    p.maxContCount = static_cast<uint32_t>(dsc_con_dec(argv[4]));
    p.maxFavCount = static_cast<uint32_t>(dsc_con_dec(argv[5]));
    p.maxShareCount = static_cast<uint32_t>(dsc_con_dec(argv[6]));
    if (strcasecmp(argv[7], "NTSC") == 0) p.mainTvSystem = 0;
    else if (strcasecmp(argv[7], "PAL") == 0) p.mainTvSystem = 1;
    else return dsc_con_usage(kDscCamTable, argv[0]);
    const uint8_t flags[5] = {1, 0, 1, 1, 1};
    std::memcpy(p.contentFlags, flags, sizeof flags);
    if (s_registCount >= kDscInstances) {
        dsc_con_result(avi_DscApi::ER_INTERNAL);
        return 1;
    }
    avi_DscApi* api = new avi_DscApi();
    uint32_t result = api->Init(&p);  // registers it
    for (avi_DscApi*& slot : s_consoleMade) {
        if (slot == nullptr) {
            slot = api;
            break;
        }
    }
    for (uint32_t i = 0; i < kDscInstances; ++i) {
        if (s_aviInstances[i] == api) s_currentId = i;
    }
    dsc_con_result(result);
    return 1;
}

int dsc_cam_plain(long, char** argv) {
    avi_DscApi* api = dsc_con_current();
    if (api == nullptr) {
        dsc_con_result(avi_DscApi::ER_INTERNAL);
        return 1;
    }
    uint32_t result = avi_DscApi::ER_OK;
    if (strcasecmp(argv[0], "UnloadForFormat") == 0) result = api->UnloadForFormat(0);
    else if (strcasecmp(argv[0], "Format") == 0) result = api->Format();
    else if (strcasecmp(argv[0], "FlashLoad") == 0) result = api->FlashLoad();
    else result = api->DiskLoad();
    dsc_con_result(result);
    return 1;
}

int dsc_cam_state(long, char**) {
    avi_DscApi* api = dsc_con_current();
    char line[48];
    std::snprintf(line, sizeof line, "aviState = [%u]", api != nullptr ? api->GetAviState() : 0u);
    dsc_con_line(line);
    dsc_con_result(avi_DscApi::ER_OK);
    return 1;
}

// ---- DSC: registrations and the update cycle ---------------------------------------------------

int dsc_dsc_flush(long argc, char** argv);
int dsc_dsc_register(long argc, char** argv);
int dsc_dsc_status(long argc, char** argv);

const MonCmdTbl kDscDscTable[] = {
    {"FlushAVIndexFile", dsc_dsc_flush, "FlushAVIndexFile "},
    {"RegisterDCFContent", dsc_dsc_register,
     "RegisterDCFContent [width] [height] [path(vx:/DCIM/101VXDCF/DSC00001.JPG)] [year] [month] [day] [hour] "
     "[minute] [second]"},
    {"GetStatusFileNo", dsc_dsc_status, "GetStatusFileNo [none]"},
    {nullptr, nullptr, nullptr},
};

int dsc_dsc_flush(long, char**) {
    avi_DscApi* api = dsc_con_current();
    uint8_t done = 0;
    uint32_t result = api != nullptr ? api->FlushAVIndexFile(&done) : avi_DscApi::ER_INTERNAL;
    dsc_con_line(done != 0 ? "bIsDone   = [true]" : "bIsDone   = [false]");
    dsc_con_result(result);
    return 1;
}

int dsc_dsc_register(long argc, char** argv) {
    if (argc < 10) return dsc_con_usage(kDscDscTable, argv[0]);
    avi_DscApi* api = dsc_con_current();
    MPR::DCFContentRegistryInfo info{static_cast<UInt32>(dsc_con_dec(argv[1])),
                                     static_cast<UInt32>(dsc_con_dec(argv[2]))};
    char path[44] = {};
    std::snprintf(path, sizeof path, "%.43s", argv[3]);
    MPR::ContentTime t{0x8000,
                       static_cast<UInt16>(dsc_con_dec(argv[4])),
                       static_cast<UInt8>(dsc_con_dec(argv[5])),
                       static_cast<UInt8>(dsc_con_dec(argv[6])),
                       static_cast<UInt8>(dsc_con_dec(argv[7])),
                       static_cast<UInt8>(dsc_con_dec(argv[8])),
                       static_cast<UInt8>(dsc_con_dec(argv[9]))};
    MPR::Avi_ContentTimeInfo times{t, t};
    uint32_t id = 0;
    uint32_t result = api != nullptr ? api->RegisterDCFContent(&info, path, &times, &id) : avi_DscApi::ER_INTERNAL;
    char line[48];
    std::snprintf(line, sizeof line, "contentId   = [0x%x]", id);
    dsc_con_line(line);
    dsc_con_result(result);
    return 1;
}

int dsc_dsc_status(long, char**) {
    avi_DscApi* api = dsc_con_current();
    uint32_t status = 0, flush = 0;
    if (api != nullptr && api->GetImpl() != nullptr) api->GetImpl()->GetStatus(&status, &flush);
    char line[32];
    std::snprintf(line, sizeof line, "state = [%u]", status);
    dsc_con_line(line);
    dsc_con_result(avi_DscApi::ER_OK);
    return 1;
}

int dsc_con_cam(long argc, char** argv) { return MonLib::ExecSubCmd(kDscCamTable, argc, argv); }
int dsc_con_dsc(long argc, char** argv) { return MonLib::ExecSubCmd(kDscDscTable, argc, argv); }

const AviDscMon::ApiCmds kDscApiCmds = {dsc_con_dbg_level, dsc_con_list, dsc_con_change,
                                        dsc_con_dump,      dsc_con_cam,  dsc_con_dsc};

}  // namespace

// The instance list of the console (at most two): an API enters it at its initialisation,
// whatever the result, and leaves it when destroyed.
void avi_DscApi_Register(avi_DscApi* api) {
    AviDscMon::SetApiMon(&kDscApiCmds);
    for (avi_DscApi*& slot : s_aviInstances) {
        if (slot == api) return;
    }
    for (avi_DscApi*& slot : s_aviInstances) {
        if (slot == nullptr) {
            slot = api;
            ++s_registCount;
            return;
        }
    }
}

void avi_DscApi_Unregister(avi_DscApi* api) {
    // The list stays packed: an entry that leaves lets the later ones move up, so that the
    // positions Change accepts (below the count) are the registered instances.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < kDscInstances; ++i) {
        avi_DscApi* slot = s_aviInstances[i];
        s_aviInstances[i] = nullptr;
        if (slot != nullptr && slot != api) s_aviInstances[kept++] = slot;
    }
    s_registCount = kept;
    for (avi_DscApi*& slot : s_consoleMade) {
        if (slot == api) slot = nullptr;
    }
    if (s_currentId >= kDscInstances || s_aviInstances[s_currentId] == nullptr) s_currentId = 0;
}
