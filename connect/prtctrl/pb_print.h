// Direct printing on a connected printer: what playback hands the print control when the user
// prints. The printer side asks the provider for entry after entry (position 0 restarts the
// list) and the date copier for each image's capture date. Called on the application task.
#pragma once

#include <cstdint>

// One image to print: its flags and its two numbers (folder and file).
struct PbPrintEntry {
    uint32_t flags;
    uint16_t folder;
    uint16_t file;
};
// Fills `out` for the entry at `position` (0 the first); the next position, or 0 when there is
// no entry there.
using PbPrintNextFn = uint32_t (*)(uint32_t position, PbPrintEntry* out);
// Fills `out` (cleared first) with the capture date of the entry last given, `length` bytes.
using PbPrintDateFn = void (*)(char* out, uint32_t length);
struct PbPrintStartReq {
    PbPrintNextFn next;
    PbPrintDateFn date;
    uint16_t count;
};

// Starts the job of the request's count of images (all of them: print control cuts the
// printer's jobs itself): 0, or 1 for a request without provider, date copier or images,
// while a job is held, when the job's entries cannot be held, or when the provider gives no
// entry or print control refuses the job (then no job is held).
int32_t PB_PRINT_Start(const PbPrintStartReq* req);

// The job as the print control took it (every entry at once, on the application task): its
// count, and an entry with its date (false past the end).
struct PbPrintJobEntry {
    PbPrintEntry entry;
    char date[21];
};
uint32_t PB_PRINT_JobCount();
bool PB_PRINT_JobEntry(uint32_t index, PbPrintJobEntry* out);
// Ends the held job (the printer's end or an abort).
void PB_PRINT_EndJob();
