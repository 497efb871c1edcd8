// The DFS library's console command "DFS": drives (list, make, remove, change), the debug
// rows over the FAT access log, the file engine and the debug/dying message, and the
// nested sub-command tables.
#pragma once

#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

class dfs_If;

class dfs_Mcmd {
public:
    // Registers "DFS" and clears the file sub-commands' words.
    static void Register();
    static int Dfs(long argc, char** argv);

    // Console services.
    static void PrintDriveList();
    // 0 "ON", 1 "OFF", 2 anything else.
    static int ParseOnOff(const char* text);
    static void GetPrompt(char* out, UInt32 size);
    static void HexDump(const void* data, UInt32 size, UInt32 address, bool repeatHeader);
    // The index of a back end by its table name, or 0xE810001.
    static UInt32 FindBackEnd(const char* name);
    // The console's attribute filter for ChmodAll: user data are four selectors (read-only,
    // archive, system, hidden; 0 clear, 1 set, any other value keeps).
    static UInt32 ChmodProc(const char* name, UInt8 attributes, void* user);
    // RM's filter for RemoveAll: 1 (skip) for read-only, system, label and directory
    // entries, else 0 (remove).
    static UInt32 RmProc(const char* name, UInt8 attributes, void* user);
    // Read-only, archive, system and hidden from four selectors (0 clear, 1 set, any other
    // value keeps the bit); "*" and "*.*" change every entry of the current directory.
    static UInt32 ChangeAttributes(dfs_If* client, const char* name, const Int32 select[4]);

    // Optical-disc item names: "VMG:IFO", "vts1:bup2" and the like, at most 10 characters.
    // Kind 1 VMG, 0 VTS (with its number); false when the text is no item name.
    static bool ParseItemName(const char* text, UInt32* kind, UInt32* vtsNumber, UInt32* item);
    // The item code of a numeric selector (0, 1, 2, 10, 20, 30, 31, 32), else 0xE810001.
    static UInt32 ItemFromSelector(UInt32 selector, UInt32* item);
    static const char* ItemName(UInt32 item);
    static constexpr UInt32 kItemBup = 0x30000000;  // the first BUP item; the copies follow
    // The console's open and close: an item name opens its owner and the item (one item at
    // a time), any other name is a file of the client. Close takes the compulsion flag.
    static UInt32 Open(dfs_If* client, const char* name, UInt32 mode, UInt32* handle);
    static UInt32 Close(dfs_If* client, UInt32 handle, UInt32 compulsion = 0);
    // The close of a file a command opened: normally, and with compulsion when that fails,
    // so that no command leaves a file open; the normal close's result.
    static UInt32 CloseFile(dfs_If* client, UInt32 handle);
    static UInt32 PrintLayout(dfs_If* client, UInt32 owner, const char* title);
    // Reads `size` bytes at `offset` of an item of the open VMG or VTS `owner` and dumps them
    // with the offset as the address ("Read IFO" and the like first); the bytes read out.
    static UInt32 ReadVxxItem(dfs_If* client, UInt32 owner, UInt32 item, UInt32 offset, UInt32 size,
                              bool passThrough, UInt32* read);
    // VTS 0's layout and the length of "VIDEO_RM.BUP" (VXX TRUNCATE, before and after).
    static UInt32 PrintVrBupLength(dfs_If* client);

    static UInt32 m_dataForFileSubCmd[2];
    static UInt32 m_vxxHandle, m_vxxItemHandle, m_vxxKind;
    static const MonCmdTbl m_cmdSubTableDfsDebug[];
    static const MonCmdTbl m_cmdSubTableDfsFile[];
    static const MonCmdTbl m_cmdSubTableDfsSe[];
    static const MonCmdTbl m_cmdSubTableDfsVf[];
    static const MonCmdTbl m_cmdSubTableDfsVxx[];
};

// The registry as the console walks it, under the registry's shared lock.
void dfs_ForEachClient(void (*visit)(dfs_If* client, bool current, void* user), void* user);
UInt32 dfs_ClientCount();
