// CS_FlashMon: the flash-info monitor. Its slot table names the flash-info accessor of each
// backup type (slot 0 the internal medium, 1 and 2 the card slots) for the console's
// sub-commands of "AVI FLASH"; the error-point hook every failure path calls; the texts of
// the result codes its messages show.
#pragma once

#include <cstdint>

class CS_FlashAcsr;
class CS_FlashDataAcsr;

class CS_FlashMon {
public:
    static void SetFlashAcsr(CS_FlashAcsr* acsr, uint32_t backupType);
    static void ClearFlashAcsr(uint32_t slot);
    // Records nothing; the point numbers name the call sites.
    static void ErrorPoint(int32_t point, int32_t module, int32_t level, int32_t kind, int32_t value = 0) {
        (void)point, (void)module, (void)level, (void)kind, (void)value;
    }
    static const char* GetErrorCodeName(uint32_t code);

    // The "FLASH" rows of the "AVI" console command; registered with the AV-index monitor
    // once (InstallConsole), taken away by RemoveConsole.
    static void InstallConsole();
    static void RemoveConsole();
    static int FlashCmd(long argc, char** argv);
    // The same sub-commands without the echo of the command word.
    static int SetCmd(long argc, char** argv);

    static CS_FlashAcsr* m_pFlashAcsr[3];
    static CS_FlashDataAcsr* m_pFlashDataAcsr[3];
    static int32_t m_curFlashId;
};
