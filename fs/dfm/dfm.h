// DCF file manager: its task, result codes and the object and folder ids of its API.
#pragma once

#include <cstdint>

// Result codes: the high half is 0x1d.
constexpr uint32_t DFM_ERR_OK = 0x1d0000;
constexpr uint32_t DFM_ERR_CANCELED = 0x1d0001;
constexpr uint32_t DFM_ERR_MEMFULL = 0x1d0002;
constexpr uint32_t DFM_ERR_ARGUMENT = 0x1d0003;
constexpr uint32_t DFM_ERR_REGULAR = 0x1d0004;
constexpr uint32_t DFM_ERR_MEDIA = 0x1d0005;   // the file manager reported a media error
constexpr uint32_t DFM_ERR_FMGR = 0x1d0006;    // any other file-manager failure
constexpr uint32_t DFM_ERR_SYSTEM = 0x1d00ff;
constexpr uint32_t DFM_ERR_NOT_DIR = 0x1d0101;
constexpr uint32_t DFM_ERR_FOLDERMAX = 0x1d0102;
constexpr uint32_t DFM_ERR_NOTINIT_DIR = 0x1d0103;
constexpr uint32_t DFM_ERR_NOT_OBJNO = 0x1d0201;
constexpr uint32_t DFM_ERR_FILEMAX = 0x1d0202;
constexpr uint32_t DFM_ERR_NOT_KEYWORD = 0x1d0401;
constexpr uint32_t DFM_ERR_NOTFREE_LIST = 0x1d0402;
constexpr uint32_t DFM_ERR_NOTINIT_LIST = 0x1d0403;
constexpr uint32_t DFM_ERR_DPOF_PROTECT = 0x1d0801;

// An object of a drive: folder 100..999, object 1..9999, drive 0 (A:) or 1 (B:).
struct DfmObjectId {
    uint16_t folder;
    uint16_t object;
    uint8_t drive;
};

struct DfmFolderId {
    uint16_t folder;
    uint8_t drive;
};

// The start-up modes of DFM_Initialize, by meaning: each value 1 selects the first choice.
struct DfmInitParam {
    uint32_t folderForm;  // 1 standard ("VXDCF"), other: date form
    uint32_t objectForm;  // 1 "DSC0" file names, other: "_DSC"
    uint32_t fileNoMode;  // 0 numbering restarts in each new folder, other: serial
};

void tsk_file_dfm();

// The DCF file manager's debug menu on the test FIFO: (argument count, arguments).
int32_t DFM_DbgMenu(int32_t argc, const char* const* argv);
