// The playback selection's marks, checks and execution (play_sel.cpp). The mode itself is
// in play.h (evth_play_select_SetMode and its queries).
#pragma once

#include <cstdint>

#include "app/core/app/app_evth.h"
#include "fs/dfm/dfm.h"

constexpr uint16_t PLAY_SEL_DLG_NONE = 4096;

// A file-server list result as an error kind (0 no error), and the dialog of an error kind
// (PLAY_SEL_DLG_NONE for kinds without one).
uint32_t evth_play_select_ResultToKind(uint32_t result);
uint16_t evth_play_select_GetErrDlgId(uint32_t kind);

// The selection of playback entry type 3 (delete), 4 (print order), 5 (protect) or 23
// (print): 0 started with an empty list; 1 for another type; 11 when its list cannot be made.
int32_t evth_play_select_Start(uint32_t entry);
// Empties the list of the current mode: the error kind of the file server's answer.
int32_t evth_play_select_InitList();
// The marked images of `mode`; of the current mode on the still screens (0 elsewhere).
uint32_t evth_play_select_GetCount(uint32_t mode);
uint32_t evth_play_select_GetSelectedCount();
// 1 until the drive's print orders have been asked for (the first drawing asks).
uint8_t evth_play_select_GetDpofLoad();
void evth_play_select_SetDpofCount(uint16_t value);
int32_t selList_DpofListInit();

// Marks or unmarks `object` by the mode: the error kind (0 done).
uint32_t evth_play_select_ToggleObject(uint32_t object);
// SET on the current still: marks it and redraws the marks, or opens the error's dialog.
int32_t evth_play_select_ToggleStill(const EvthContext* ctx);
// Marks or unmarks the movie `content` in the media server's content list by the delete or
// protect mode (`permit` 0: the movie is protected): 0 done, the dialog of a refusal (1286 a
// protected movie to delete, 1290 the list full), 1 a failure, 3 another mode.
uint32_t evth_play_select_ToggleContent(uint32_t content, uint32_t permit);
// SET on the movie under the movie index's cursor (delete and protect marks only: 3 for the
// other modes, 1 with no movie there): marks or unmarks it and redraws, or opens the error's
// dialog (1286 a protected movie to delete, 1290 the list full).
int32_t evth_play_select_ToggleMovie(const EvthContext* ctx);
// out 1 when the movie is in the media server's content list of marks.
int32_t evth_play_select_IsMovieMarked(uint32_t* out, uint32_t content);
// 17 not a printable still, 19 not shown, 0 printable (kept as the last print check).
int32_t evth_play_select_CheckPrintable(uint32_t object);
uint32_t evth_play_select_GetPrintCheck();
int32_t evth_play_select_SetPrintRecord();
// Starts the direct print of the print list (entry after entry, with their capture dates), or of
// the single image's print record when the list is empty: 0, 2 refused by the print control.
int32_t evth_play_select_StartPrint();

// The delete key (and SET while printing): the checks, then the confirmation dialog.
int32_t evth_play_select_ConfirmStill(const EvthContext* ctx);
// The delete key in the movie index: the marked movies' confirmation (2 for a mode other than
// delete and protect).
int32_t evth_play_select_ConfirmMovie(const EvthContext* ctx);
// The movie step of an execution, on the media server's play mode: the marked movies deleted,
// or protected; 1 when it could not start.
int32_t evth_play_select_ExecMovie();
// The confirmation's SET: starts the operation on the marked set and its progress; 1 when
// the file server refused it (nothing posted).
int32_t evth_play_select_Exec(const EvthContext* ctx);
int32_t evth_play_select_ExecList();
int32_t evth_play_select_ProgressUpdate();
// The execution's end with the file server's result: its error kind; the kinds 7 and 15
// leave the certification dialog (1292, 1287) pending.
uint32_t evth_play_select_ProgressFin(uint32_t result);
// Whether an execution's progress is up.
bool evth_play_select_IsRunning();

// The pending dialog of the selection, set before each dialog state is entered.
uint16_t evth_play_select_GetDlgId();
void evth_play_select_SetDlgId(uint16_t id);
int32_t evth_play_select_dispDialog();
// Forgets the selection's pending dialog and progress (the selection's end).
void play_SelectionForget();
// Whether dialog `id` is the selection's pending one.
bool evth_play_select_OwnsDialog(uint16_t id);
uint32_t evth_play_select_GetReqId();
const char* evth_play_select_GetPrintDate();
// The lists of the marks: delete, protect and print; the print orders.
DfmListHeader* evth_play_select_GetListContext();
DfmListHeader* evth_play_select_GetDpofListContext();

// The marks of `object`: out 1 when marked for deleting; its protection now and as marked;
// its print-order copies now and as marked; marked for printing. 0, 1 for a null output.
int32_t evth_play_select_IsDeleteMarked(uint32_t* out, uint32_t object);
int32_t evth_play_select_GetProtectState(uint32_t* current, uint32_t* marked, uint32_t object);
int32_t evth_play_select_GetDpofState(uint32_t* current, uint32_t* marked, uint32_t object);
// The copies of `object` in the card's print order (0 none, or when it cannot be read).
uint32_t evth_play_select_GetCardDpofCount(uint32_t object);
int32_t evth_play_select_IsPrintMarked(uint32_t* out, uint32_t object);
