// The media managers' print channel: every manager and the manager controller own an
// MMgr_Mcmd that carries their print tag; what is printed is decided by the switch each
// print call is given (normally one of the five switches below, which the "MMGR" filter
// group and the backup store set).
#pragma once

#include <cstdarg>

#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

class MMgr_Mcmd {
public:
    // Manager types of the tag table (the controller passes 4 and gets "[UNKOWN]").
    static constexpr UInt32 kTypeDisc = 1, kTypeAvi = 2, kTypeController = 4, kTypeDscMp4 = 6, kTypeBgm = 7;
    static constexpr UInt32 kSwitchItem = 0x101E100;  // bit 0 ERR, 1 DBG, 2 CB, 3 TIME

    MMgr_Mcmd();  // no tag
    MMgr_Mcmd(UInt32 managerType, UInt32 deviceType);
    virtual ~MMgr_Mcmd();

    const char* GetTag() const { return mp_tag; }

    // Every print function does nothing while the switch it is given is 0.
    void Print(const char* text, int enable) const;
    static void Print(const char* tag, const char* text, int enable);
    void PrintLine(const char* text, int enable) const;
    static void PrintLine(const char* tag, const char* text, int enable);
    static void PrintCrLf(int enable);
    // The format language: %d unsigned decimal, %s, %c, %x eight hex digits, %Nx (N 1-8) the
    // last N hex digits, %% a percent sign, "\n" (backslash, n) a line end.
    static void Printf(const MMgr_Mcmd* object, int enable, const char* format, ...);
    static void ConsolePrintf(int enable, const char* format, ...);
    static void VPrintf(const char* tag, int enable, const char* format, va_list values);

    // "Unknown Error" for a code no row holds; -1 prints every row and returns null.
    static const char* GetErrName(UInt32 code);
    static void Dump(UInt32 address, const void* data, UInt32 length, bool header);

    // Resets ERR, DBG, CB and TIME from the backup store (1 when unreadable: ERR only) and
    // registers the "MMGR" filter group. Once, from the managers' start-up.
    static void Register();
    // A start-up that could not read the store (the host's camera starts its media core
    // before the application starts the store) reads the switches once more, at the first
    // manager's set-up; after a read, or a second failure, nothing.
    static void TakeSwitchesIfUnread();

    // ---- the "MMGR" console command (defined with the managers' interfaces) ---------------
    static void RegisterCommand();  // once, from the media core's start-up
    static int MMgr(long argc, char** argv);
    // Waits (at most 60 s) for a completion: -1 any, else that event id (8 for another);
    // the first word of its record, or 0 when it had none.
    static UInt32 WaitCallback(UInt32 eventId);
    static UInt32 LocalCallbackPoint(unsigned long targetId, unsigned long eventId, void* data,
                                     unsigned long size, void* user);
    static UInt32 m_curMMgrId;

    static bool m_bErr, m_bDbg, m_bCb, m_bTime, m_bGps;
    static MonFltTbl m_MMgrFilter[];

private:
    const char* mp_tag;
};
