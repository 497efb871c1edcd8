// The "ONEW" console command and the allocator's registration with the console.
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/onew.h"

// Needs argv[0] even without arguments. The four figures are read one after another, so they may
// belong to slightly different moments while other threads allocate.
int onew_Mcmd::Onew(long argc, char** argv) {
    MonLib::PutStr(argv[0]);
    MonLib::PutSpace();
    if (argc > 1) {
        MonLib::PutCrLf();
        MonLib::PutStr("Please define 'ONEW_LIST' in /source/misc/onew\r\n");
        return 1;
    }
    MonLib::PutCrLf();
    MonLib::PutStr("NEW - DELETE count: ");
    MonLib::PutDec(onew::GetCount());
    MonLib::PutCrLf();
    MonLib::PutStr("NEW - DELETE size : ");
    MonLib::PutDec(onew::GetSize());
    MonLib::PutCrLf();
    MonLib::PutStr("NEW PEAK          : ");
    MonLib::PutDec(onew::GetPeak());
    MonLib::PutCrLf();
    MonLib::PutStr("NEW PEAK (+Header): ");
    // Adds 4 bytes per block live at the peak: 1000 bytes in 10 blocks print as 1040.
    MonLib::PutDec(onew::GetPeakWithHeader());
    MonLib::PutCrLf();
    return 0;
}

void onew::RegisterCommand() { MonLib::AddCmd("ONEW", onew_Mcmd::Onew, "Show ONEW Counter : ONEW"); }
