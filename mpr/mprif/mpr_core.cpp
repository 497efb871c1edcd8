#include "mpr/mprif/mpr_core.h"

#include "flashbackup/backuplib/backup_lib.h"
#include "flashbackup/store/flash_lib.h"
#include "mpr/codec/clock_lib.h"
#include "mpr/memlib/mem_base.h"
#include "mpr/memlib/mem_info.h"
#include "mpr/memlib/mem_noncache.h"
#include "mpr/utils/monitor.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/onew.h"

namespace {

MprCoreInitData s_initData;
bool s_haveInitData = false;

void default_func() {}

bool valid(const MprCoreInitData* data) {
    if (data == nullptr || data->workAreaPhysical == 0 || data->workAreaSize == 0 ||
        data->streamAreaNum > MemConfig::kMaxStreamAreas) {
        return false;
    }
    for (UInt32 i = 0; i < data->streamAreaNum; ++i) {
        UInt32 type = data->streamArea[i].type;
        if (data->streamArea[i].size == 0 ||
            (type != MemConfig::kStream && type != MemConfig::kDualRec && type != MemConfig::kDubbing)) {
            return false;
        }
    }
    return true;
}

}  // namespace

MprCore::Func MprCore::pfunc_table[kFuncNum] = {
    Monitor::Run, default_func, default_func, default_func, default_func,
    default_func, default_func, default_func, default_func, default_func,
};

UInt32 MprCore::Init(const MprCoreInitData* data) {
    if (!valid(data)) return kBadInitData;
    s_initData = *data;
    s_haveInitData = true;

    onew::Init();
    MemConfig::Clear();
    MemConfig::SetArea(MemConfig::kWork, data->workAreaPhysical, data->workAreaSize);
    for (UInt32 i = 0; i < data->streamAreaNum; ++i) {
        MemConfig::SetArea(data->streamArea[i].type, data->streamArea[i].physical, data->streamArea[i].size);
    }
    Mem_NonCache::Init();
    MemInfo::InitWorkArea();
    ClockLib::OpenLogTime(data->videoSystemPal);
    log::Start();
    Monitor::Init();
    onew::RegisterCommand();
    MonLib::AddCmd("LOG", log_Mcmd::Log, "LOG: ");
    MemInfo_Mcmd::Register();
    Mem_Base::RegisterFilterGroup();
    // The flash backup service: its console and channels, then the sector store (which
    // starts the engine); a failure leaves the store reporting it to its users.
    backupLib_Mcmd::Initialize();
    FlashLib::Init();
    return kOk;
}

const MprCoreInitData* MprCore::GetInitData() { return s_haveInitData ? &s_initData : nullptr; }
