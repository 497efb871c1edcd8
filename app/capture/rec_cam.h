// Capture control and the still-play server: their tasks, capture control's notification
// entry and mailbox-7 message, the passing-on of the events the application also needs, and
// the mode task's steps of both servers. Capture control's task and its state machine are in
// rec_ctrl.cpp, its requests in rec_shoot.h and rec_ctrl.h.
#pragma once

#include <cstdint>

void tsk_rec_cam();

// The callbacks with which the still-play server posts application events: 2 for a null
// callback, else 0.
using PlayAppEventCallback = int32_t (*)(const uint8_t* record);
int32_t PLAY_SetAppEventCallback(PlayAppEventCallback callback);
int32_t PLAY_SetAppEventCallback2(PlayAppEventCallback callback);

constexpr int32_t REC_CAM_MBF = 7;
constexpr int32_t REC_CAM_MSG_SIZE = 244;
constexpr uint16_t RECCAM_MSG_EVENT = 0;
constexpr uint16_t RECCAM_MSG_EXTIF = 1;
constexpr uint16_t RECCAM_MSG_CMD = 2;
constexpr uint32_t REC_CAM_CMD_SIZE = 204;

// {kind, 2 zero bytes, data}: 0 sent, 1 mailbox failure, 3 for a length above 252.
int32_t REC_CAM_SendMsg(uint16_t kind, const void* data, uint32_t length);
// Capture control's notification entry: the 28-byte event to mailbox 7; 0 sent, 1 for a null
// event or a failed send.
int32_t REC_CTRL_SendEventNotifyCb(const uint8_t* event);

// Where capture control passes on the events the application needs: the application's
// notification entry, handed over by the program start (the application links above).
using RecCtrlAppEntry = int32_t (*)(const uint8_t* event);
void REC_CTRL_SetAppEntry(RecCtrlAppEntry entry);
// 1 when capture control passes the event on to the application.
int32_t rec_ctrl_JudgeAppForward(const uint8_t* event);
// The recording screen's key judge (1: the application takes the key even while busy); the
// recording screen installs it.
using RecCamKeyJudge = int32_t (*)(const uint8_t* event);
void REC_CAM_InstallKeyJudge(RecCamKeyJudge judge);
int32_t REC_CAM_IsBusy();  // 1 while a shooting key is held or a release runs
int32_t REC_CAM_IsIdle();  // 0 while a shooting key, the AE-lock keys included, is held

// Capture control's EXTIF callbacks; then the notifications nobody has taken yet are
// accepted (and dropped), so that no key-scan batch stops at them.
void rec_cam_ExtifInit();
// Passes an event on to the application's notification entry.
void rec_ctrl_ForwardToApp(const uint8_t* event);

// Requests with a completion callback (posted as internal commands; 0 when posted).
using RecCamCallback = int32_t (*)(uint8_t* record);
int32_t REC_CAM_ReqCmd50(RecCamCallback callback);  // cancel the self-timer
int32_t REC_CAM_ReqResetBracket(RecCamCallback callback);  // the bracket (drive) reset, command 51

// ---- what the mode task asks of them ----------------------------------------------------------
// Neither server has work of its own to finish before a power-off: the power steps answer at
// once with the server's module id, in the caller's thread.

// A service's completion with its module id (capture control 10, still play 25).
using RecCamDoneCallback = int32_t (*)(int32_t module);

int32_t REC_CAM_ReqCmd53();   // 1 when posting fails
int32_t REC_CAM_ReqCmd118();  // the posting result
int32_t REC_CAM_ReqPreOff(RecCamDoneCallback completion);
int32_t REC_CAM_ReqPreOffCancel(RecCamDoneCallback completion);
int32_t REC_CAM_ReqOff(RecCamDoneCallback completion);
int32_t REC_CAM_Resume(RecCamDoneCallback completion);

int32_t PLAY_ReqPreOff(RecCamDoneCallback completion);
int32_t PLAY_ReqPreOffCancel(RecCamDoneCallback completion);
int32_t PLAY_ReqOff(RecCamDoneCallback completion);
