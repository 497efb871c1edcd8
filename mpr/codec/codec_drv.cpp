#include "mpr/codec/codec_drv.h"

#include <fcntl.h>

#include "drivers/corehub/ipcm_msg.h"
#include "platform/posix/posix.h"

UInt32 IPCM_SendMsg(UInt32 messageId, const UInt8 data[8]) {
    int fd = posix::open("/dev/ipcm", O_RDWR);
    if (fd < 0) return 4;
    ipcm_addr address{IPCM_EP_AP, IPCM_EP_COMPANION, messageId};
    if (posix::ioctl(fd, IPCMIOC_CONNECT, &address) < 0) {
        posix::close(fd);
        return 4;
    }
    if (posix::write(fd, data, 8) < 0) {
        posix::close(fd);
        return 2;
    }
    return posix::close(fd) < 0 ? 3 : 0;
}

UInt32 CodecDrv::SendAVConDebugResponse(UInt32 result, UInt32 kind) {
    if (kind > kWrite) return 0;
    UInt8 message[8] = {0x00, 0x03, static_cast<UInt8>(kind), 0x01,
                        static_cast<UInt8>(result), static_cast<UInt8>(result >> 8),
                        static_cast<UInt8>(result >> 16), static_cast<UInt8>(result >> 24)};
    return IPCM_SendMsg(kDebugResponseMessage, message);
}
