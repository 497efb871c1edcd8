#include "app/extif/extif_ipcm.h"

#include <fcntl.h>
#include <poll.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "app/core/cmn.h"
#include "app/extif/extif.h"
#include "platform/posix/posix.h"

uint8_t m_isPortOpen;
uint8_t ipcm_printf;

namespace {

void ipcm_to_extif(uint32_t message_id, const uint8_t* message, uint32_t length) {
    extif_sys_ipcm_RecvMsg(message_id, 0, message, length);
}

// Ids the application only sends on, or does not use: consumed and dropped.
void ipcm_ignore(uint32_t, const uint8_t*, uint32_t) {}

constexpr const char* kDeviceNode = "/dev/ipcm";
constexpr int32_t kNameWidth = 19;

struct MidName {
    uint32_t message_id;
    const char* name;
};

}  // namespace

IpcmPortRow ipcm_portTable[IPCM_PORT_NUM] = {
    {-1, 0x0100, ipcm_to_extif}, {-1, 0x0110, ipcm_to_extif}, {-1, 0x0130, ipcm_to_extif},
    {-1, 0x0140, ipcm_to_extif}, {-1, 0x0160, ipcm_to_extif}, {-1, 0x0180, ipcm_to_extif},
    {-1, 0x0190, ipcm_to_extif}, {-1, 0x01ff, ipcm_ignore},   {-1, 0x0310, ipcm_to_extif},
    {-1, 0x0350, ipcm_to_extif}, {-1, 0x0410, ipcm_to_extif}, {-1, 0x0510, ipcm_ignore},
    {-1, 0x0540, ipcm_ignore},   {-1, 0x0550, ipcm_ignore},   {-1, 0x0560, ipcm_ignore},
    {-1, 0x05e0, ipcm_ignore},   {-1, 0x05ff, ipcm_ignore},   {-1, 0x0530, nullptr},
    {-1, 0x1003, ipcm_ignore},   {-1, 0x1080, ipcm_ignore},   {-1, 0x0120, ipcm_to_extif},
    {-1, 0x0170, ipcm_ignore},   {-1, 0x1300, ipcm_ignore},   {-1, 0x1400, ipcm_ignore},
    {-1, 0x1410, ipcm_ignore},   {-1, 0x1420, ipcm_ignore},   {-1, 0x1430, ipcm_ignore},
    {-1, 0x1440, ipcm_to_extif}, {-1, 0x1441, ipcm_ignore},   {-1, 0x0330, ipcm_to_extif},
    {-1, 0x4000, ipcm_to_extif}, {-1, 0x4010, ipcm_to_extif}, {-1, 0x4011, ipcm_to_extif},
    {-1, 0x4012, ipcm_to_extif}, {-1, 0x4013, ipcm_to_extif}, {-1, 0x0800, ipcm_to_extif},
    {-1, 0x02a0, ipcm_to_extif}, {-1, 0x0810, ipcm_to_extif}, {-1, 0x4014, ipcm_to_extif},
    {-1, 0x0360, ipcm_to_extif}, {-1, 0x4015, ipcm_to_extif},
};

namespace {

// Trace names, padded so that the trace columns align. 0x0150 has no name of its own.
const MidName kMidNames[] = {
    {0x0100, "MID_BB_GRAPHIC     "}, {0x0110, "MID_BB_VIDEO       "}, {0x0130, "MID_BB_AUDIO       "},
    {0x0140, "MID_BB_PANEL       "}, {0x0150, "MID_???            "}, {0x0160, "MID_BB_HISTOGRAM   "},
    {0x0180, "MID_BB_CANVAS      "}, {0x0190, "MID_BB_DISP        "}, {0x01ff, "MID_BB_DEBUG       "},
    {0x0310, "MID_STILL_PLAY     "}, {0x0350, "MID_STILL_HISTOGRAM"}, {0x0410, "MID_AVIF_MODESW    "},
    {0x0510, "MID_CAPCON_CAPCMD  "}, {0x0540, "MID_CAPCON_DEVCMD  "}, {0x0550, "MID_CAPCON_DEVSET  "},
    {0x0560, "MID_CAPCON_CAMMODE "}, {0x05e0, "MID_CAPCON_DEVNTFY "}, {0x05ff, "MID_CAPCON_DEBUG   "},
    {0x1003, "MID_VARSEL_MISC    "}, {0x1080, "MID_VARSEL_AMC     "}, {0x0120, "MID_AUDIO_BEEP     "},
    {0x0170, "MID_AUDIO_BGM      "}, {0x1300, "MID_BATTERY_POWER  "}, {0x1400, "MID_INPUT_DATE     "},
    {0x1410, "MID_INPUT_MISC     "}, {0x1420, "MID_INPUT_LED      "}, {0x1430, "MID_INPUT_BOOT     "},
    {0x1440, "MID_INPUT_KEY      "}, {0x1441, "MID_INPUT_STROBE   "}, {0x0330, "MID_STILL_MISC     "},
    {0x4000, "MID_MDC_CAPTURE    "}, {0x4010, "MID_MDC_FILE       "}, {0x4011, "MID_MDC_LIVEVIEW   "},
    {0x4012, "MID_MDC_SETTING    "}, {0x4013, "MID_MDC_DDS        "}, {0x0800, "MID_CAM            "},
    {0x02a0, "MID_MOVIE_ENC      "}, {0x0810, "MID_CAM_LENS       "}, {0x4014, "MID_MDC_MAIN_LV    "},
    {0x0360, "MID_STILL_SCROLL   "},
};
constexpr const char* kUnknownName = "MID_???            ";
constexpr const char* kGraphicName = "MID_BB_GRAPHIC     ";
static_assert(sizeof("MID_STILL_HISTOGRAM") - 1 == kNameWidth, "names pad to the longest");

void ipcm_trace(const char* direction, uint32_t message_id, const uint8_t* m) {
    if (ipcm_printf == 0) return;
    std::printf(
        "<IPCM>[%-8s]id=0x%04x(%s)  %02x%02x%02x%02x %02x%02x%02x%02x %02x%02x%02x%02x %02x%02x%02x%02x "
        "%02x%02x%02x%02x\n",
        direction, message_id, ipcm_GetMidName(message_id), m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8],
        m[9], m[10], m[11], m[12], m[13], m[14], m[15], m[16], m[17], m[18], m[19]);
}

void ipcm_blog(uint32_t code, uint32_t message_id, const uint8_t* message) {
    const uint8_t data[7] = {static_cast<uint8_t>(message_id >> 8), static_cast<uint8_t>(message_id),
                             message[3], message[2], 0, 0, 0};
    CMN_BlogEventDataArgs(IPCM_BLOG_ID, code, data);
}

IpcmPortRow* ipcm_FindPort(uint32_t message_id) {
    for (IpcmPortRow& row : ipcm_portTable) {
        if (row.message_id == message_id) return &row;
    }
    return nullptr;
}

[[noreturn]] void ipcm_RecvLoop() {
    // The host's threads are not cancelled: the loop runs for the life of the program.
    pollfd fds[IPCM_PORT_NUM];
    for (int32_t i = 0; i < IPCM_PORT_NUM; ++i) fds[i] = pollfd{ipcm_portTable[i].fd, POLLIN, 0};
    uint8_t buffer[IPCM_MSG_SIZE] = {};
    for (;;) {
        if (posix::poll(fds, IPCM_PORT_NUM, -1) <= 0) continue;
        for (int32_t i = 0; i < IPCM_PORT_NUM; ++i) {
            if ((fds[i].revents & POLLIN) == 0) {
                // A descriptor that reports only an error would wake every poll at once:
                // it leaves the set.
                if ((fds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
                    std::printf("<IPCM> port 0x%04x dropped from the receive set\n", ipcm_portTable[i].message_id);
                    fds[i].fd = -1;
                }
                continue;
            }
            const IpcmPortRow& row = ipcm_portTable[i];
            ssize_t got = posix::read(fds[i].fd, buffer, sizeof buffer);
            ipcm_trace("AV->HOST", row.message_id & 0xffff, buffer);
            ipcm_blog(IPCM_BLOG_RECEIVED, row.message_id, buffer);
            if (got < 0) break;
            // The receive side takes only whole messages: a short one is handed on with its
            // true length and refused there.
            if (row.handler != nullptr) row.handler(row.message_id, buffer, static_cast<uint32_t>(got));
        }
    }
}

}  // namespace

const char* ipcm_GetMidName(uint32_t message_id) {
    for (const MidName& entry : kMidNames) {
        if (entry.message_id == message_id) return entry.name;
    }
    if (message_id >= 0x0100 && message_id <= 0x019f && message_id % 16 == 0) return kGraphicName;
    return kUnknownName;
}

void ipcm_TraceRecv(uint32_t message_id, const uint8_t* message) { ipcm_trace("AV->HOST", message_id, message); }
void ipcm_TraceSend(uint32_t message_id, const uint8_t* message) { ipcm_trace("HOST->AV", message_id, message); }

void ipcm_Init() { m_isPortOpen = 0; }

int32_t ipcm_Open() {
    if (m_isPortOpen == 1) return 0;
    for (IpcmPortRow& row : ipcm_portTable) {
        if (row.fd >= 0) continue;  // bound by an earlier, partly failed open
        int fd = posix::open(kDeviceNode, O_RDWR);
        if (fd < 0) return -1;
        ipcm_addr connect{IPCM_EP_AP, IPCM_EP_COMPANION, row.message_id};
        if (posix::ioctl(fd, IPCMIOC_CONNECT, &connect) < 0) {
            // The closed number never enters the table: it could be reused by any later
            // open and then be polled and read as if it were this port.
            posix::close(fd);
            return -1;
        }
        std::atomic_ref<int32_t>(row.fd).store(fd);
    }
    m_isPortOpen = 1;
    return 0;
}

int32_t ipcm_Close() {
    for (IpcmPortRow& row : ipcm_portTable) {
        if (row.fd >= 0) posix::close(row.fd);
        row.fd = -1;
    }
    m_isPortOpen = 0;
    return 0;
}

int32_t ipcm_Send(int32_t, int32_t, uint32_t message_id, const uint8_t* message, uint32_t length) {
    if (message == nullptr || length > IPCM_MSG_SIZE) return -1;
    uint8_t whole[IPCM_MSG_SIZE] = {};  // trace and log read 20 bytes whatever was passed
    std::memcpy(whole, message, length);
    ipcm_trace("HOST->AV", message_id, whole);
    // DIRECTION_DET goes out continuously; it would flood the log.
    uint16_t code = static_cast<uint16_t>(whole[2] | (whole[3] << 8));
    if (!(message_id == IPCM_MID_INPUT_MISC && code == 4)) ipcm_blog(IPCM_BLOG_SENT, message_id, whole);
    IpcmPortRow* row = ipcm_FindPort(message_id);
    // Senders run on any task while the receive task may still be opening the ports.
    int32_t fd = row != nullptr ? std::atomic_ref<int32_t>(row->fd).load() : -1;
    if (fd < 0) return -1;
    return posix::write(fd, message, length) < 0 ? -1 : 0;
}

void ipcm_Inject(uint32_t message_id, const uint8_t* message) {
    if (message == nullptr) return;
    for (const IpcmPortRow& row : ipcm_portTable) {
        if (row.message_id == message_id && row.handler != nullptr) row.handler(message_id, message, IPCM_MSG_SIZE);
    }
}

void tsk_sys_ipcm() {
    CMN_SchedClockMark("tsk_sys_ipcm");
    ipcm_Init();
    ipcm_Open();  // whatever opened is polled; the rows that did not stay -1
    ipcm_RecvLoop();
}
