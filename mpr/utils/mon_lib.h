// The monitor console's registry and print primitives, and the row shapes of the debug
// command and print-filter tables that every module hands to the console.
#pragma once

#include "mpr/utils/mpr_types.h"

// A debug-command row: the handler gets the word count and the words, the first word
// being the command word itself. A row with a null name ends a table.
typedef int (*MonCmdFunc)(long argc, char** argv);
struct MonCmdTbl {
    const char* name;
    MonCmdFunc func;
    const char* help;
};

// A print-filter flag row {flag name, flag byte}; a null name ends a table.
struct MonFltTbl {
    const char* name;
    bool* flag;
};

// A polled function of the console loop; its result becomes its next argument.
typedef long (*MonUserFunc)(long argument);

class MonLib {
public:
    // ---- print functions: each does nothing (and returns 0) when enable is 0 ------------
    static int PutStr(const char* text, int enable = 1);
    static int PutCrLf(int enable = 1);
    static int PutDec(UInt32 value, int enable = 1);
    static int PutHex(UInt32 digits, UInt32 value, int enable = 1);  // at most 8 digits
    static int PutChar(int c, int enable = 1);
    static int PutSpace(int enable = 1);
    static int PutFewArgs(int enable = 1);   // ": Few argument(s)."
    static int PutIllegalAddress(int enable = 1);  // ": Illegal Address."
    static int PutPrompt(int enable = 1);
    // Lets the console drain: sleeps 100 milliseconds, returns 1.
    static int WaitOutput();

    // ---- registry ------------------------------------------------------------------------
    static constexpr int kMaxCmd = 128;
    static constexpr int kMaxFilterGroup = 128;
    // 1 stored, or registered already (the name, ignoring case, keeps its first row: the
    // table outlives a start of the media core); 0 when the 128 rows are used ("Over Flow
    // Monitor Command Buffer").
    static int AddCmd(const char* name, MonCmdFunc func, const char* help);
    // 0 stored, or registered already since the start (which clears the groups); -1 when
    // 128 groups exist.
    static int AddFilterGroup(const char* name, MonFltTbl* table);
    // mode 2 all flags of the group off, 3 all on, else the named flag on (mode non-zero)
    // or off. -1 for an unknown group or flag.
    static int SetFilterFlag(const char* group, const char* flag, int mode);
    // Runs one row of a sub-command table with the module's own argc - 1 and argv + 1.
    static int ExecSubCmd(const MonCmdTbl* table, long argc, char** argv);

    // ---- console state -------------------------------------------------------------------
    // 1 installed (or removed with null); 0 when a function is already installed.
    static int SetUserFunc(MonUserFunc func, long argument);
    // While on, completed lines are not executed (a command reads the input itself);
    // Ctrl-C ends it.
    static void SetCmdLineMode(int on);
    static int GetCmdLineMode();
    static void EchoOn();
    static void EchoOff();
    static int IsEchoOn();
    static void SetPrompt(const char* text);  // at most 11 characters
    // The next input character, or -1 when the input ring is empty.
    static int GetChar();
    // Puts a character into the input ring; -1 when it is full.
    static int InjectChar(int c);
};
