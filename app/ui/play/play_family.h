// The states that every playback family (single image, index, folder jump) shares: the
// dialog, progress, change and wait states, the pending change of a busy screen, and the
// delete key's checks.
#pragma once

#include <cstdint>

#include "app/core/app/app_evth.h"
#include "app/ui/play/play_local.h"

extern const EvthHandlerTable play_FamSelectDlg;   // SELECT_DIALOG_START: SET runs, DEL/MENU close
extern const EvthHandlerTable play_FamErrorDlg;    // ERROR_DIALOG_START: closed by its key
extern const EvthHandlerTable play_FamCertDlg;     // CERT_DIALOG_START: the error dialog's keys, PLAY closes
extern const EvthHandlerTable play_FamProgress;    // PROGRESS_START: the delete's bar and result
extern const EvthHandlerTable play_FamProgressCancel;  // PROGRESS_CANCEL: the operation ends, then the key acts
extern const EvthHandlerTable play_FamYuvFill;     // YUV_FILL_START: the picture area painted before a dialog
extern const EvthHandlerTable play_FamMovieProgress;  // the movie index's PROGRESS_START
extern const EvthHandlerTable play_FamChgState;    // CHG_STATE_PROC
extern const EvthHandlerTable play_FamWaitFinish;  // WAIT_FINISH: the pending change
extern const EvthHandlerTable play_FamBusy;        // keys while a screen reads or draws
PlayPending* play_FamPending();
// The families' records at the playback's start: no change pending, no wait held, no dialog up
// (a change asked for while an earlier start's drawing ran is not the next start's).
void play_FamReset();

// The delete key on the image on screen and on a folder: the dialog they open.
int32_t evth_play_delete_OperateOneDelete(const EvthContext* ctx);
int32_t evth_play_delete_OperateFolderDelete(const EvthContext* ctx);
// Whether the picture on screen may be rotated: 0 yes; 1 when a dialog says why not (a
// write-protected or full card, or a movie).
int32_t evth_play_delete_OperateRoll(const EvthContext* ctx);
uint16_t evth_play_delete_GetInhibitDlg();
int32_t evth_play_delete_Exec(const EvthContext* ctx);
int32_t evth_play_delete_dispDialog();
// A leaving control in a dialog of a family: the dialog closed (a selection ended), then the
// control's own reaction; while choosing pictures to print only USB, the card's removal and
// the power switch.
int32_t evth_play_dialog_GoNextSnr(const EvthContext* ctx);
// A dialog closed (the guides erased, the dialog's ids cleared) and the screen drawn again
// (QVT_REDRAW_START), where the certification's end changes what the screen shows.
int32_t evth_play_dialog_Exit_certDlg(const EvthContext* ctx);
// A dialog closed, back to the screen's idle step.
int32_t evth_play_dialog_Exit(const EvthContext* ctx);

// The progress's cancel. A key that would leave the screen while an operation runs
// (PROGRESS_START) remembers its reaction (the common handler of the key) and asks for
// PROGRESS_CANCEL; there the operation's end shows the full bar, and the bar's end closes the
// dialog and runs the reaction. A file error of the operation opens the playback dialog
// screen (change 25) at once.
int32_t evth_play_dialog_Cancel(const EvthContext* ctx);
int32_t evth_play_dialog_Cancel_script(const EvthContext* ctx);  // keys in PROGRESS_CANCEL: remembered only
int32_t evth_play_dialog_ProgCancelEntry(const EvthContext* ctx);
int32_t evth_play_dialog_ProgressFinCancel(const EvthContext* ctx);
// The finished operation's file-server result (word 2 of the event): 2 for a card or file error
// (the playback dialog's kind set to 7), 1 for a result the operation reports as failed (logged),
// else 0.
int32_t evth_play_dialog_checkParam(const EvthContext* ctx);
int32_t evth_play_dialog_ProgCancelFin(const EvthContext* ctx);
// The key's reaction by its event (1 and nothing stored for an event without one); the
// reaction kept.
int32_t play_SetAfterCancelActionByEvent(const EvthContext* ctx);
void play_SetAfterCancelAction(EvthHandler reaction);
EvthHandler play_GetAfterCancelAction();
// The dialog closed (a selection ended, nothing while choosing pictures to print), then the
// reaction when one is given: its result, else the erase's.
int32_t play_DialogFinishThen(const EvthContext* ctx, EvthHandler reaction);
// A dialog's operation over: the selection ended, the guides erased, QVT_DIALOG_FINISH.
int32_t evth_play_dialog_ModeFin(const EvthContext* ctx);
// The screen fill before a dialog (YUV_FILL_START): the view layer paints the picture area
// (the painting by the fill state's row of the fill table); the dialog ends once both the
// painting and the operation's progress have finished, a redraw asked for meanwhile painting
// once more, and a key during the fill ending it as a cancelled progress.
int32_t evth_play_dialog_YuvFillEntry(const EvthContext* ctx);
int32_t evth_play_dialog_YuvFillFin(const EvthContext* ctx);
int32_t evth_play_dialog_YuvFill_Cancel_script(const EvthContext* ctx);
int32_t play_YuvFillRequest(const EvthContext* ctx);
int32_t play_YuvFillDoneCb(int32_t result);
// The delete's progress bar while it runs, and at its end (100 %, the delete's dialog done).
int32_t evth_play_delete_ProgressUpdate();
int32_t evth_play_delete_ProgressFin();
// The movie step of a delete: the media server's current movie alone in its content list,
// deleted; 1 when any step failed (every step is still asked).
int32_t evth_play_delete_MovieOne();
void play_SetDeleteDlg(uint16_t id);
uint16_t play_GetDeleteDlg();

// The state ids of a family from its IDLE state B: FILE_PROC B+1, VIEW_PROC B+2, ...
struct PlayFamily {
    uint32_t base;
    const EvthHandlerTable* idle;
    const EvthHandlerTable* file_proc;
    const EvthHandlerTable* view_proc;
};
