// The chart commands of the media server: each runs one step of a chart in the server task
// and answers a chart event (outcome 1-4, or wait). Their progress is the engine's
// tcCmdStat (1 start, 2 waiting for tcCmdWaitEvent, 0 done); what they learn goes into the
// mount state, the media-state record and the notification records.
#pragma once

#include <cstdint>

#include "mprsrv/src/cmn/mprsrv_tc.h"

constexpr uint32_t MPRSRV_MNTSTAT_NOMED = 0;
constexpr uint32_t MPRSRV_MNTSTAT_FSMNT = 1;
constexpr uint32_t MPRSRV_MNTSTAT_MPRMNT = 2;
constexpr uint32_t MPRSRV_MNTSTAT_MPRLOAD = 3;
constexpr uint32_t MPRSRV_MNTSTAT_INIT = 4;

extern uint32_t g_mprsrvMntStat;
extern uint32_t g_mprsrvFsNotyStat;
void mprsrv_SetMntStat(uint32_t state);

// The media state of the medium: its state code and card kind (bit value 2 a wireless card);
// {0xFFFFFFFF, 0} when no drive is known.
struct MprsrvMediaStateRecord {
    uint32_t state;
    uint8_t cardKind;
};
void mprsrv_SetMediaStateRecord(const MprsrvMediaStateRecord& record);
MprsrvMediaStateRecord mprsrv_GetMediaStateRecord();
// 1 once the media core failed to mount or load the medium (until the next reset).
uint32_t mprsrv_GetMediaErrorFlag();

// The device and drive letter the media core mounts for a media state: a card family selects
// its device ("/dev/vx" with "A:", "/dev/mmca" with "B:"); any other state no device, "A:".
void mprsrv_ChooseMountDevice(uint32_t state, const char** device, const char** driveLetter);

// Completion and event ids the mount commands await.
constexpr uint32_t MPRSRV_CMP_MPR_MOUNT = 0x41000001;
constexpr uint32_t MPRSRV_CMP_MPR_UNMOUNT = 0x41000002;
constexpr uint32_t MPRSRV_CMP_MPR_LOAD = 0x41000003;
constexpr uint32_t MPRSRV_CMP_MPR_UNLOAD = 0x41000004;
constexpr uint32_t MPRSRV_FSEV_MOUNT_COMP = 0x7004;
constexpr uint32_t MPRSRV_FSEV_MEDIA_WRITE = 0x7005;
constexpr uint32_t MPRSRV_FSEV_UNMOUNT_DONE = 0x7061;

// Binds the mount and media commands to their chart steps (mprsrv_SetTcCmd).
void mprsrv_TccmdMountInit();
// Resets the mount state to INIT, the media-state record and the join flags (server start).
void mprsrv_TccmdMountReset();
