// The server task's dispatch: what the task loop, the category plug-ins and the tests reach.
#pragma once

#include <cstdint>

#include "mprsrv/src/cmn/mprsrv_tc.h"

struct MprsrvMediaParam {
    uint32_t nextSavedMedStat;  // 1 nothing saved .. 5 OPEN then LOAD
    uint32_t bIsLoadDataSaved;
    MprsrvMessage loadMsg;
    uint32_t bIsOpenDataSaved;
    MprsrvMessage openMsg;
    uint32_t oldFinMod;
};
struct MprsrvSaveParam {
    uint32_t bNonMediaSaved;
    MprsrvMessage nonMediaMsg;
    MprsrvMediaParam mediaParam;
};
extern MprsrvSaveParam g_mprsrvSaveParam;

// The PREPARE parameters: the event manager's notifications a LOAD (the medium detected) and an
// OPEN (the medium going) carried, {u16 module id, u16 event id, 24 data bytes}, and the
// forwarded-event record, the file server's notification sent on to the event manager at the
// end of a PREPARE transition it asked for (eventID 0xFFFF: nothing to send).
struct MprsrvPrepParam {
    uint8_t loadRecord[28];
    uint8_t openRecord[28];
    uint8_t eventRecord[28];
};
extern MprsrvPrepParam g_mprsrvPrepParam;
// The callback id of the application's last accepted request (its first parameter word).
extern uint32_t g_mprsrvAppCbId;

void mprsrv_Init();
// The event manager's media notices as at a start: the media found at start not yet notified.
void mprsrv_InitEventNotify();
// The power's off and resume and the USB entry forget what a server before this one asked.
void mprsrv_ResetPower();
void mprsrv_SetServerRunning(bool running);
int32_t mprsrv_ProcMsg(const MprsrvMessage* message);
int32_t mprsrv_CheckFinalChange(const MprsrvMessage* message);
int32_t mprsrv_UpdateSavedMedStat(uint32_t id);
int32_t mprsrv_SavedMediaFuncDelayExec(uint32_t oldCategory, uint32_t* done);
void mprsrv_SendTransOffEvent(uint32_t curMod);
void mprsrv_ExecCallBackFunc(uint32_t curMod);
// Reports to the application's registered callback: (id, data, data size); 1 when none is set.
int32_t mprsrv_ExecAppCb(uint16_t id, const void* data, uint16_t size);
// A 28-byte event record to the event manager's mailbox: waits for a free slot and tries once
// more when the send fails, so that a busy event manager delays the record instead of losing
// it; 0 when it was sent.
int32_t mprsrv_SendEvntMgr(const uint8_t* record);
// The file server's notification entry, for requests that pass straight through in USB.
int32_t mprsrv_FileNotify(const uint8_t* event);
// True while OTHER stands in USBRDY or USB (the medium is the USB host's), as the last
// message the server processed left it; any task may ask.
bool mprsrv_InUsb();

// The category parameter takers (prepare, rec, play, other folders).
int32_t mprsrv_PrepareSetParam(const MprsrvMessage* message);
int32_t mprsrv_CmnSetParam(const MprsrvMessage* message);
// The data words of the last accepted request of the play, recording and other categories
// (callback id first), for the chart commands that act on them.
struct MprsrvReqParam {
    uint32_t words[MPRSRV_PARAM_MAX / 4];
    uint32_t size;  // bytes
};
extern MprsrvReqParam g_mprsrvReqParam;
