/* A small program for the virtual machine's side of the camera's USB cable: it takes the
 * camera's mass-storage interface from the kernel's usb-storage driver (usbdevfs), sends
 * requests a careless or hostile host sends, prints how the camera answered each, one line
 * a step, and gives the interface back to usb-storage.
 *   usb_vm_probe BUS DEVICE     (the numbers of /dev/bus/usb/BUS/DEVICE)
 * Built static by the test (cc -static) and run in the guest's initramfs. */
#include <errno.h>
#include <fcntl.h>
#include <linux/usbdevice_fs.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

enum { kIn = 0x81, kOut = 0x02, kTimeoutMs = 3000 };

static int fd;
static uint32_t next_tag = 0x100;

static int control(uint8_t type, uint8_t request, uint16_t value, uint16_t index, uint16_t length, void* data) {
    struct usbdevfs_ctrltransfer c = {type, request, value, index, length, kTimeoutMs, data};
    int rc = ioctl(fd, USBDEVFS_CONTROL, &c);
    return rc < 0 ? -errno : rc;
}

static int bulk(unsigned ep, void* data, unsigned length) {
    struct usbdevfs_bulktransfer b = {ep, length, kTimeoutMs, data};
    int rc = ioctl(fd, USBDEVFS_BULK, &b);
    return rc < 0 ? -errno : rc;
}

static int clear_halt(unsigned ep) { return ioctl(fd, USBDEVFS_CLEAR_HALT, &ep) < 0 ? -errno : 0; }

/* Bulk-only reset recovery: the class reset, then both halts cleared. */
static int reset_recovery(void) {
    int rc = control(0x21, 0xFF, 0, 0, 0, NULL);
    int in = clear_halt(kIn);
    int out = clear_halt(kOut);
    return rc != 0 ? rc : in != 0 ? in : out;
}

static void put32(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)(v >> 16);
    p[3] = (uint8_t)(v >> 24);
}
static uint32_t get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

/* A CBW of `size` bytes (31 is the right one). The bulk-out result. */
static int send_cbw(unsigned size, uint32_t tag, uint32_t length, int in, const uint8_t* cdb, unsigned cdb_length) {
    uint8_t cbw[64] = {0};
    put32(cbw, 0x43425355);
    put32(cbw + 4, tag);
    put32(cbw + 8, length);
    cbw[12] = in ? 0x80 : 0x00;
    cbw[14] = (uint8_t)cdb_length;
    memcpy(cbw + 15, cdb, cdb_length);
    return bulk(kOut, cbw, size);
}

/* The CSW: "csw STATUS residue R tag ok|bad", or the bulk-in failure. */
static void read_csw(const char* step, uint32_t tag) {
    uint8_t csw[13];
    int rc = bulk(kIn, csw, sizeof csw);
    if (rc == -EPIPE) {
        clear_halt(kIn);
        rc = bulk(kIn, csw, sizeof csw);
    }
    if (rc != 13 || get32(csw) != 0x53425355) {
        printf("%s: csw failed %d\n", step, rc);
        return;
    }
    printf("%s: csw %u residue %u tag %s\n", step, csw[12], get32(csw + 8), get32(csw + 4) == tag ? "ok" : "bad");
}

static void command(const char* step, uint32_t length, int in, const uint8_t* cdb, unsigned cdb_length) {
    uint32_t tag = next_tag++;
    int rc = send_cbw(31, tag, length, in, cdb, cdb_length);
    if (rc != 31) {
        printf("%s: cbw failed %d\n", step, rc);
        return;
    }
    if (length > 0) {
        static uint8_t data[65536];
        rc = in ? bulk(kIn, data, length) : bulk(kOut, data, length);
        if (rc == -EPIPE) {
            printf("%s: data stalled\n", step);
            clear_halt(in ? kIn : kOut);
        } else {
            printf("%s: data %d\n", step, rc);
        }
    }
    read_csw(step, tag);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: usb_vm_probe BUS DEVICE\n");
        return 2;
    }
    char path[64];
    snprintf(path, sizeof path, "/dev/bus/usb/%03d/%03d", atoi(argv[1]), atoi(argv[2]));
    fd = open(path, O_RDWR);
    if (fd < 0) {
        perror(path);
        return 1;
    }
    struct usbdevfs_ioctl detach = {0, USBDEVFS_DISCONNECT, NULL};
    ioctl(fd, USBDEVFS_IOCTL, &detach); /* usb-storage lets the interface go */
    unsigned interface = 0;
    if (ioctl(fd, USBDEVFS_CLAIMINTERFACE, &interface) < 0) {
        perror("claim");
        return 1;
    }
    uint8_t reply[64];
    const uint8_t tur[6] = {0x00};
    const uint8_t inquiry[6] = {0x12, 0, 0, 0, 36, 0};
    const uint8_t sense[6] = {0x03, 0, 0, 0, 18, 0};
    const uint8_t read128[10] = {0x28, 0, 0, 0, 0, 0, 0, 0, 128, 0};
    const uint8_t read1[10] = {0x28, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    const uint8_t unknown[6] = {0xFF, 0, 0, 0, 0, 0};

    /* Class requests with fields the class does not allow, and requests of no class. */
    int rc = control(0xA1, 0xFE, 0, 0, 1, reply);
    printf("max-lun: %d %d\n", rc, rc == 1 ? reply[0] : -1);
    printf("max-lun-value-1: %d\n", control(0xA1, 0xFE, 1, 0, 1, reply));
    printf("max-lun-length-0: %d\n", control(0xA1, 0xFE, 0, 0, 0, NULL));
    printf("reset-length-1: %d\n", control(0x21, 0xFF, 0, 0, 1, reply));
    printf("reset-value-1: %d\n", control(0x21, 0xFF, 1, 0, 0, NULL));
    printf("class-request-0xfc: %d\n", control(0xA1, 0xFC, 0, 0, 4, reply));
    printf("vendor-request: %d\n", control(0xC0, 0x01, 0, 0, 4, reply));
    printf("descriptor-type-9: %d\n", control(0x80, 0x06, 0x0900, 0, 64, reply));
    printf("string-99: %d\n", control(0x80, 0x06, 0x0363, 0x0409, 64, reply));
    command("after-control", 0, 0, tur, 6);

    /* A CBW of the wrong length: both bulk endpoints halt until the reset recovery. */
    for (unsigned size = 30; size <= 32; size += 2) {
        char step[32];
        snprintf(step, sizeof step, "cbw-%u", size);
        rc = send_cbw(size, next_tag++, 0, 0, tur, 6);
        uint8_t csw[13];
        int in = bulk(kIn, csw, sizeof csw);
        int out = send_cbw(31, next_tag++, 0, 0, tur, 6);
        printf("%s: sent %d in %d out %d recovery %d\n", step, rc, in, out, reset_recovery());
        snprintf(step, sizeof step, "after-cbw-%u", size);
        command(step, 0, 0, tur, 6);
    }

    /* The bulk-only reset in the middle of a read's data phase. */
    uint32_t tag = next_tag++;
    rc = send_cbw(31, tag, 128 * 512, 1, read128, 10);
    static uint8_t part[512];
    int got = bulk(kIn, part, sizeof part);
    printf("reset-mid-read: sent %d got %d recovery %d\n", rc, got, reset_recovery());
    command("after-reset", 0, 0, tur, 6);
    command("read-after-reset", 512, 1, read1, 10);

    /* An unknown command with a data-in phase: the camera halts bulk-in, the host clears it
     * and reads the failed CSW; the sense says why. */
    command("unknown-opcode", 512, 1, unknown, 6);
    tag = next_tag++;
    send_cbw(31, tag, 18, 1, sense, 6);
    got = bulk(kIn, reply, 18);
    printf("sense: %d key %d asc 0x%02x\n", got, got >= 14 ? reply[2] & 0x0F : -1, got >= 14 ? reply[12] : 0);
    read_csw("sense", tag);

    /* The host sends where the camera would send (an INQUIRY with an out phase). */
    command("inquiry-out", 36, 0, inquiry, 6);
    printf("recovery: %d\n", reset_recovery());
    command("inquiry", 36, 1, inquiry, 6);

    ioctl(fd, USBDEVFS_RELEASEINTERFACE, &interface);
    struct usbdevfs_ioctl attach = {0, USBDEVFS_CONNECT, NULL};
    ioctl(fd, USBDEVFS_IOCTL, &attach); /* back to usb-storage */
    close(fd);
    return 0;
}
