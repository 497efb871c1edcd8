// Configuration areas shared with the companion processor, binary log records and
// scheduler-clock marks.
#include <fcntl.h>
#include <sys/mman.h>

#include <cstdio>
#include <cstring>

#include "app/core/cmn.h"
#include "platform/bytes/byte_order.h"
#include "platform/posix/posix.h"

// Maps the memory areas shared with the companion processor and writes the fixed-layout binary log
// records and scheduler-clock marks. CMN_Setconf_Param reads each area's start and size words,
// maps the area and fills cmn_cnfdatatable; the address conversions, id searches and range check
// only compute on that table, so it has to run before them. The log functions pack bytes into
// static buffers and pass them to CMN_BlogWrite, which opens and closes the device for each
// record. The two event forms hold a lock semaphore around buffer and write, so those semaphores
// must exist before the first event is logged.
CmnCnfData cmn_cnfdatatable[CNF_ID_NUM];

// The Varsel RAM windows; task 0 sets them before the other tasks exist.
uint32_t pRam_VarselAddr_P_0;
uint32_t pRam_VarselAddr_P_1;
uint32_t pRam_VarselAddr_P_2;
uint8_t* pRam_VarselAddr_L_0;
uint8_t* pRam_VarselAddr_L_1;
uint8_t* pRam_VarselAddr_L_2;

namespace {

constexpr uint32_t kPage = 4096;

const char* const s_conf_names[CNF_ID_NUM] = {
    "CNF_FRAME_BUFFER", "CNF_HOST_CACHE_HEADER", "CNF_CMN_APP_SETTING", "CNF_AV_DATAFLOW",
    "CNF_SIC", "CNF_CMN_SYS_RL", "CNF_HOST_VARSEL_RAM", "CNF_HISTOGRAM_BUFFER", "CNF_DD_COMM_DATA",
};

// Negative until CMN_SchedClockOpen succeeds; marks made before that are dropped.
int s_sched_fd = -1;

// An area id outside the table is reported in red; the caller then does nothing with it.
bool conf_id_valid(int32_t id) {
    if (id >= 0 && id < CNF_ID_NUM) return true;
    std::printf("\33[31m    conf_id Err = %d\n\33[0m", id);
    return false;
}

}  // namespace

// Sizes of 4,096 and above get one page more than the division gives: size 100 maps 4,096 bytes,
// size 4,096 maps 8,192.
uint32_t CMN_ConfMapLength(uint32_t start, uint32_t size) {
    uint32_t length = size < kPage ? kPage : (size / kPage + 1) * kPage;
    // A start off a page boundary can push the area's end past that length; cover it.
    uint64_t needed = uint64_t(start & (kPage - 1)) + size;
    // Start 0x10000f00 with size 0x200 ends 0x1100 bytes into its first page, so 4,096 grows to
    // 8,192. The sum is 64-bit so that rounding up cannot wrap.
    uint64_t covered = (needed + kPage - 1) / kPage * kPage;
    if (covered > length && covered <= 0xffffffffu) length = static_cast<uint32_t>(covered);
    return length;
}

void CMN_Setconf_Param() {
    int mmap_fd = posix::open("/dev/mmap", O_RDWR | O_SYNC);
    if (mmap_fd < 0) {
        std::printf("CMN_Setconf_Param open Err\n");
        return;
    }
    for (const ExtifCnfDataRow& row : extif_cnfdatatable) {
        if (row.id < 0 || row.id >= CNF_ID_NUM) continue;
        uint32_t size = 0;
        uint32_t start = 0;
        CMN_ReadMemMapWord(row.size_word_phys, &size);
        CMN_ReadMemMapWord(row.start_word_phys, &start);
        // Called again (a fresh machine in a test process), an area whose place and size are
        // unchanged keeps its mapping: it maps the same memory.
        const CmnCnfData& mapped = cmn_cnfdatatable[row.id];
        if (mapped.logical != nullptr && mapped.physical == start && mapped.size == size) continue;
        // The mmap offset must be a multiple of the page size, so the map begins at the page
        // holding the start. For start 0x20000310 the map begins at 0x20000000 and the logical
        // address stored below is the map plus 0x310.
        uint32_t rounded = start & ~(kPage - 1);
        uint32_t length = CMN_ConfMapLength(start, size);
        void* map = posix::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, mmap_fd, static_cast<off_t>(rounded));
        // Ends the whole loop: this row and the ones after it keep their earlier contents, which
        // on a first run means a null logical address.
        if (map == MAP_FAILED) {
            std::printf("addr1_%ld log mmap Err\n", static_cast<long>(row.id));
            break;
        }
        cmn_cnfdatatable[row.id] = CmnCnfData{row.id, static_cast<uint8_t*>(map) + (start - rounded), start, size};
    }
    // The mappings stay valid after the descriptor is closed.
    posix::close(mmap_fd);
}

// Hands out a copy of the row; on a bad id the output is left untouched.
void CMN_GetConfData(int32_t id, CmnCnfData* out) {
    if (!conf_id_valid(id)) return;
    if (out == nullptr) {
        std::printf("\33[31m    data Err = %p\n\33[0m", static_cast<void*>(out));
        return;
    }
    *out = cmn_cnfdatatable[id];
}

// Drops bit 31, then carries the offset from the area's physical start over to its mapping: with
// the area at 0x20001000, 0xa0001040 becomes the logical start plus 0x40. An address below the
// start is reported but still converted, and the end is not compared, so a caller runs
// CMN_ConfRangeValid before touching the result.
uintptr_t CMN_GetLogicalAddr(int32_t id, uint32_t physical, const char* caller) {
    (void)caller;
    if (!conf_id_valid(id)) return 0;
    const CmnCnfData& area = cmn_cnfdatatable[id];
    uint32_t given = physical & ~CMN_PHYS_FLAG;
    if (given < area.physical) {
        std::printf("\33[31m    CMN_GetLogicalAddr addr Err \n\33[0m");
        std::printf("\33[31m    This ID physicalAddr = 0x%lx, In physicalAddr = 0x%lx\n\33[0m",
                    static_cast<unsigned long>(area.physical), static_cast<unsigned long>(given));
        std::printf("\33[31m    use thread = %s\n\33[0m", CMN_GetTidName(CMN_GetTid()));
    }
    return static_cast<uintptr_t>(given) - area.physical + reinterpret_cast<uintptr_t>(area.logical);
}

// Inverse of CMN_GetLogicalAddr. Bit 31 is set in every converted address, so the 0 for a bad id
// cannot be mistaken for one.
uint32_t CMN_GetPhysicalAddr(int32_t id, uintptr_t logical, const char* caller) {
    (void)caller;
    if (!conf_id_valid(id)) return 0;
    const CmnCnfData& area = cmn_cnfdatatable[id];
    auto start = reinterpret_cast<uintptr_t>(area.logical);
    if (logical < start) {
        std::printf("\33[31m    CMN_GetPhysicalAddr addr Err \n\33[0m");
        std::printf("\33[31m    This ID logicalAddr = 0x%lx, In logicalAddr = 0x%lx\n\33[0m",
                    static_cast<unsigned long>(start), static_cast<unsigned long>(logical));
        std::printf("\33[31m    use thread = %s\n\33[0m", CMN_GetTidName(CMN_GetTid()));
    }
    return static_cast<uint32_t>(logical - start + area.physical) | CMN_PHYS_FLAG;
}

int32_t CMN_GetConfIdByLogical(uintptr_t logical) {
    for (int32_t id = 0; id < CNF_ID_NUM; ++id) {
        const CmnCnfData& area = cmn_cnfdatatable[id];
        auto start = reinterpret_cast<uintptr_t>(area.logical);
        // Subtracting before comparing with the size avoids forming an end address that could
        // wrap.
        if (area.logical != nullptr && logical >= start && logical - start < area.size) return id;
    }
    // No area holds the address; CNF_ID_NUM is itself an id that the other functions refuse.
    return CNF_ID_NUM;
}

int32_t CMN_GetConfIdByPhysical(uint32_t physical) {
    uint32_t given = physical & ~CMN_PHYS_FLAG;
    for (int32_t id = 0; id < CNF_ID_NUM; ++id) {
        const CmnCnfData& area = cmn_cnfdatatable[id];
        // A row that was never filled has size 0 and so cannot match, which is why the mapping is
        // not tested here.
        if (given >= area.physical && given - area.physical < area.size) return id;
    }
    return CNF_ID_NUM;
}

const char* CMN_GetConfIdName(int32_t id) {
    return id >= 0 && id < CNF_ID_NUM ? s_conf_names[id] : "CMN_GetConfIdName NG";
}

bool CMN_ConfRangeValid(int32_t id, uintptr_t logical, size_t length) {
    if (id < 0 || id >= CNF_ID_NUM) return false;
    const CmnCnfData& area = cmn_cnfdatatable[id];
    if (area.logical == nullptr) return false;
    auto start = reinterpret_cast<uintptr_t>(area.logical);
    if (logical < start) return false;
    uintptr_t offset = logical - start;
    // Two comparisons in place of offset + length, which could wrap for a huge length. In a
    // 256-byte area, offset 250 passes with length 6 and fails with 7; offset 256 passes only with
    // length 0.
    return offset <= area.size && length <= area.size - offset;
}

// ---- binary logs ----------------------------------------------------------------------------------

namespace {

// Indexed by the CMN_BLOG_ kinds, so the order must follow them; kinds 0 and 4 share one device.
const char* const s_blog_devices[] = {
    "/dev/blog_app", "/dev/blog_event", "/dev/blog_stg", "/dev/blog_ipcm", "/dev/blog_app",
    "/dev/blog_srv", "/dev/blog_fsrv", "/dev/blog_key", "/dev/blog_allstg",
};

// Both event forms fill bytes 0 to 15; the last 8 stay zero.
constexpr uint32_t kEventRecordSize = 24;
constexpr int32_t kSemEventForm0 = 24;
constexpr int32_t kSemEventForm1 = 25;

// One buffer and one semaphore per form, so writers of different forms do not wait for each other.
uint8_t s_event_form0[kEventRecordSize];
uint8_t s_event_form1[kEventRecordSize];

}  // namespace

const char* CMN_BlogDeviceName(int32_t kind) {
    return kind >= 0 && kind <= CMN_BLOG_ALLSTG ? s_blog_devices[kind] : nullptr;
}

// Failures are silent: a log record that cannot be written is lost and the caller is not told.
void CMN_BlogWrite(int32_t kind, int32_t length, const void* record) {
    const char* device = CMN_BlogDeviceName(kind);
    if (device == nullptr || record == nullptr || length < 0) return;
    int fd = posix::open(device, O_WRONLY | O_SYNC);
    if (fd < 0) return;
    posix::write(fd, record, static_cast<size_t>(length));
    posix::close(fd);
}

// Type in byte 0, state id in bytes 1 and 2: type 2 with state 0x0134 gives 02 34 01 and nine zero
// bytes.
void CMN_BlogApp(uint8_t app_type, uint16_t state_id) {
    static uint8_t record[12];
    std::memset(record, 0, sizeof record);
    record[0] = app_type;
    ByteOrder_WriteLE16(record + 1, state_id);
    CMN_BlogWrite(CMN_BLOG_APP, sizeof record, record);
}

void CMN_BlogEventParam(const CmnBlogEventParamArg* arg) {
    if (arg == nullptr) return;
    // Held until the write is done, since another task's record would otherwise overwrite the
    // shared buffer before the device has taken it.
    CMN_WaiSem(kSemEventForm0);
    std::memset(s_event_form0, 0, sizeof s_event_form0);
    s_event_form0[0] = 0;
    ByteOrder_WriteLE16(s_event_form0 + 1, arg->id);
    // The fields are packed without padding, so the code sits at odd offset 3 and is written byte
    // by byte.
    ByteOrder_WriteLE32(s_event_form0 + 3, arg->code);
    ByteOrder_WriteLE16(s_event_form0 + 7, arg->param);
    std::memcpy(s_event_form0 + 9, arg->data, 7);
    CMN_BlogWrite(CMN_BLOG_EVENT, kEventRecordSize, s_event_form0);
    CMN_SigSem(kSemEventForm0);
}

void CMN_BlogEventParamArgs(uint16_t id, uint32_t code, uint16_t param, const uint8_t data[7]) {
    CmnBlogEventParamArg arg{};
    arg.id = id;
    arg.code = code;
    arg.param = param;
    // With null data the seven bytes stay zero from the initialization above.
    if (data != nullptr) std::memcpy(arg.data, data, 7);
    CMN_BlogEventParam(&arg);
}

void CMN_BlogEventData(const CmnBlogEventDataArg* arg) {
    if (arg == nullptr) return;
    CMN_WaiSem(kSemEventForm1);
    std::memset(s_event_form1, 0, sizeof s_event_form1);
    // Byte 0 tells the forms apart: 0 carries a param and seven data bytes, 1 has no param and
    // nine data bytes from offset 7.
    s_event_form1[0] = 1;
    ByteOrder_WriteLE16(s_event_form1 + 1, arg->id);
    ByteOrder_WriteLE32(s_event_form1 + 3, arg->code);
    std::memcpy(s_event_form1 + 7, arg->data, 9);
    CMN_BlogWrite(CMN_BLOG_EVENT, kEventRecordSize, s_event_form1);
    CMN_SigSem(kSemEventForm1);
}

void CMN_BlogEventDataArgs(uint16_t id, uint32_t code, const uint8_t data[7]) {
    CmnBlogEventDataArg arg{};
    arg.id = id;
    arg.code = code;
    // Only seven bytes come from the caller; the last two of the nine stay zero.
    if (data != nullptr) std::memcpy(arg.data, data, 7);
    CMN_BlogEventData(&arg);
}

void CMN_BlogStg(uint32_t setting_id, uint8_t old_value, uint8_t new_value, uint8_t slot) {
    static uint8_t record[16];
    std::memset(record, 0, sizeof record);
    // The id takes bytes 0 to 3, low byte first; bytes 7 to 15 stay zero.
    ByteOrder_WriteLE32(record, setting_id);
    record[4] = old_value;
    record[5] = new_value;
    record[6] = slot;
    CMN_BlogWrite(CMN_BLOG_STG, sizeof record, record);
}

void CMN_BlogKey(uint16_t scan_index, uint16_t value) {
    static uint8_t record[12];
    std::memset(record, 0, sizeof record);
    ByteOrder_WriteLE16(record, scan_index);
    ByteOrder_WriteLE16(record + 2, value);
    CMN_BlogWrite(CMN_BLOG_KEY, sizeof record, record);
}

// ---- scheduler-clock marks ----------------------------------------------------------------------------

void CMN_SchedClockOpen() { s_sched_fd = posix::open("/proc/sched_clock", O_WRONLY); }

void CMN_SchedClockMark(const char* text) {
    if (s_sched_fd < 0 || text == nullptr) return;
    // The text goes out without its terminating zero.
    posix::write(s_sched_fd, text, std::strlen(text));
}

// On failure the output keeps the value the caller preset.
bool CMN_ReadMemMapWord(uint32_t phys, uint32_t* out) {
    if (out == nullptr) return false;
    int fd = posix::open("/dev/mem", O_RDONLY);
    if (fd < 0) return false;
    // Maps the one page around the word: 0x100002f4 is read at offset 0x2f4 of page 0x10000000.
    // The word must not cross into the next page.
    uint32_t page = phys & ~(kPage - 1);
    void* map = posix::mmap(nullptr, kPage, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(page));
    bool ok = map != MAP_FAILED;
    if (ok) {
        std::memcpy(out, static_cast<uint8_t*>(map) + (phys - page), sizeof *out);
        posix::munmap(map, kPage);
    }
    posix::close(fd);
    return ok;
}
