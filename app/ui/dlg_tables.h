// The dialog module's data rows that the listener and the view read beside DlgConvTbl.
#pragma once

#include <cstdint>

// The message string of a dialog (DlgConvTbl word 1). The texts are the dialog scene's
// ("string" statements of gui/scenes/app_dlg_snr.scene); dialogs without a row have none.
struct DlgMessageRow {
    uint16_t dialog;
    uint16_t string;
};
constexpr DlgMessageRow kDlgMessages[] = {
    {266, 2220},  {1537, 2221}, {1538, 2221}, {1802, 2222}, {1803, 2223}, {2819, 2224}, {3586, 2225},
    {3351, 2226}, {1029, 2227}, {1028, 2228}, {1797, 2229}, {1798, 2230}, {1799, 2231}, {1800, 2232},
    {1801, 2233}, {1794, 2234}, {1795, 2235}, {1796, 2236}, {1804, 2237}, {282, 2238},  {2, 2239},
    {2816, 2240}, {1807, 2241}, {1808, 2242}, {256, 2243},  {512, 2243},  {0, 2244},   {1, 2244},
    {1280, 2245},
};

// The auto-power-off rows: the APO notice value of a dialog and its hold (kind 1: status bit
// 512, kind 3: bit 1024). A format or a pixel mapping must not be cut by the auto power off.
struct DlgApoRow {
    uint16_t dlg_id;
    uint16_t notice;
    uint32_t kind;
};
constexpr DlgApoRow kDlgApoRows[] = {
    {1537, 1, 1}, {1538, 1, 1}, {1795, 1, 1}, {1536, 1, 1}, {1539, 1, 1}, {1540, 1, 1},
};

// The sound class of a dialog type (DlgSound_Disptypetablse; type 12 by id); 0 no sound.
int32_t dlg_SoundClass(uint32_t type, uint16_t dialog_id);
// SkStrTbl: the {left, centre, right} soft-key string ids of a type (type 12 by id).
const uint16_t* dlg_SoftKeyRow(uint32_t type, uint16_t dialog_id);
// 1 for the types that take soft-key labels.
int32_t dlg_HasSoftKeys(uint32_t type);
const DlgApoRow* dlg_GetApoRow(uint16_t dialog_id);
// The value of the dialog icon (object 131) of a type-12 dialog.
uint32_t dlg_DialogIconValue(uint16_t dialog_id);
