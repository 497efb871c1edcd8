// Board configuration of the two SD/MMC slots: each controller's clock source and base
// clock, the pads' drive strengths and pull resistors, the slots' GPIO ports, the card
// power switch, the write-protect switch, the board's slot power check, the port dump of
// control command 0xF2 and the two bytes read from the boot-time backup area. The pad,
// clock and GPIO registers sit at fixed addresses of the platform's I/O mapping; most come
// as a group {value, +4 set bits, +8 clear bits}.
#include "drivers/sdhost/mmc_local.h"
#include "platform/klib/delay.h"
#include "platform/klib/gpio.h"
#include "platform/klib/io.h"

#include <string.h>

// Pad groups: output drive DRV2 and DRV1, pull on/off and pull-up/down select.
#define MMC_PAD_DRV2_PHYS 0x7A4102C0u
#define MMC_PAD_DRV1_PHYS 0x7A4102D0u
#define MMC_PAD_PULL_PHYS 0x7A4102E0u
#define MMC_PAD_PUPD_PHYS 0x7A4102F0u
#define MMC_PAD_INE_PHYS 0x7A4112D0u
#define MMC_PAD_SET 4
#define MMC_PAD_CLEAR 8
// The clock controller: gate on/off, source field set/clear, busy bits.
#define MMC_CLK_GATE_ON_PHYS 0x7A420104u
#define MMC_CLK_GATE_OFF_PHYS 0x7A420108u
#define MMC_CLK_SRC_SET_PHYS 0x7A420134u
#define MMC_CLK_SRC_CLEAR_PHYS 0x7A420138u
#define MMC_CLK_BUSY_PHYS 0x7A420168u
#define MMC_CLK_BUSY_LIMIT_MS 100
// The GPIO page (port 3's registers).
#define MMC_GPIO3_PHYS 0x7A400300u
// The boot information block naming the backup area.
#define MMC_BOOT_INFO_PHYS 0x10000028u
#define MMC_BACKUP_BOARD_KIND 784
#define MMC_BACKUP_SLOT0_TUNING 844
#define MMC_SLOT0_TUNING_REG 0x214u
#define MMC_BASE_CLOCK_REG 0x200u
#define MMC_POWER_UP_REG 0x202u
// The card power switch, shared by both slots.
#define MMC_POWER_PORT 3
#define MMC_POWER_BIT 2
#define MMC_PROTECT_PORT 3
#define MMC_PROTECT_BIT 20

static const struct {
    u32 gate_bit, busy_bit, source_mask;
    int source_shift;
    u32 host_phys;
    u16 power_up_value;
    int gpio_port;
    u32 gpio_mask;
} mmc_board[MMC_SLOTS] = {
    {0x100000, 0x1000, 0x7000, 12, SDHC_SLOT0_PHYS, 0x01F8, 4, 0x4F80},
    {0x200000, 0x2000, 0x70000, 16, SDHC_SLOT1_PHYS, 0x01FC, 3, 0x1FF80000},
};

static const struct {
    unsigned int mhz;
    u32 code;
} mmc_base_clocks[] = {{52, 0}, {44, 1}, {39, 2}, {35, 3}, {18, 4}, {16, 5}};

static u8 mmc_saved_iodrv[MMC_SLOTS][7];  // {all, CMD, CLK, DAT0-3} in mA, set by user space

void mmc_hwconf_init(void) { memset(mmc_saved_iodrv, 0, sizeof mmc_saved_iodrv); }

static u32 mmc_reg_read(u32 phys) {
    volatile u8* reg = (volatile u8*)IO_ADDRESS(phys);
    return reg ? readl(reg) : 0;
}

static void mmc_reg_write(u32 phys, u32 value) {
    volatile u8* reg = (volatile u8*)IO_ADDRESS(phys);
    if (reg) writel(value, reg);
}

static void mmc_host_write16(int slot, u32 offset, u16 value) {
    volatile u8* reg = (volatile u8*)IO_ADDRESS(mmc_board[slot].host_phys + offset);
    if (reg) writew(value, reg);
}

static u16 mmc_host_read16(int slot, u32 offset) {
    volatile u8* reg = (volatile u8*)IO_ADDRESS(mmc_board[slot].host_phys + offset);
    return reg ? readw(reg) : 0;
}

int mmc_hwconf_get_rmvblflg(int slot) { return slot == 0 ? 1 : 0; }

int mmc_hwconf_check_basefreq(struct mmc_hw* hw, unsigned int mhz) {
    (void)hw;
    for (size_t i = 0; i < sizeof mmc_base_clocks / sizeof mmc_base_clocks[0]; ++i)
        if (mmc_base_clocks[i].mhz == mhz) return 0;
    return MMC_ERR_FAIL;
}

void mmc_hwconf_sel_clk(int slot, unsigned int mhz) {
    u32 code = 0;
    for (size_t i = 0; i < sizeof mmc_base_clocks / sizeof mmc_base_clocks[0]; ++i)
        if (mmc_base_clocks[i].mhz == mhz) code = mmc_base_clocks[i].code;
    mmc_reg_write(MMC_CLK_SRC_CLEAR_PHYS, mmc_board[slot].source_mask);
    mmc_reg_write(MMC_CLK_SRC_SET_PHYS, code << mmc_board[slot].source_shift);
}

unsigned int mmc_hwconf_get_basefreq(struct mmc_hw* hw) {
    return (mmc_host_read16(hw->slot, MMC_BASE_CLOCK_REG) >> 8) & 0x3F;
}

// The controller's clock gated off until its busy bit clears. The hardware clears it within
// microseconds; a bit that stays set gives up after 100 ms with -4 rather than hanging the
// caller (and the slot's lock) for ever.
static int mmc_hwconf_gate_off(int slot) {
    mmc_reg_write(MMC_CLK_GATE_OFF_PHYS, mmc_board[slot].gate_bit);
    for (int waited = 0; mmc_reg_read(MMC_CLK_BUSY_PHYS) & mmc_board[slot].busy_bit; ++waited) {
        if (waited >= MMC_CLK_BUSY_LIMIT_MS) {
            printk("mmc_hwconf: slot %d clock stays busy\n", slot);
            return MMC_ERR_TIMEOUT;
        }
        msleep(1);
    }
    return 0;
}

int mmc_hwconf_set_basefreq(struct mmc_hw* hw, unsigned int mhz) {
    int r = mmc_hwconf_gate_off(hw->slot);
    if (r) return r;
    mmc_hwconf_sel_clk(hw->slot, mhz);
    mmc_reg_write(MMC_CLK_GATE_ON_PHYS, mmc_board[hw->slot].gate_bit);
    mmc_host_write16(hw->slot, MMC_BASE_CLOCK_REG, (u16)(mhz << 8 | 0x8C));
    return 0;
}

// Claims the slot's port bits, sets their mode (2 on, 5 off) and lets them go; a failing
// step is printed and the others still run.
static void mmc_hwconf_port_setup(int slot, int on) {
    int port = mmc_board[slot].gpio_port;
    u32 mask = mmc_board[slot].gpio_mask;
    int r = gpio_register_port(port, mask);
    if (r) printk("NG register err id=%d err=%d\n", slot, r);
    r = gpio_set_mode_port(port, mask, on ? 2 : 5);
    if (r) printk("NG set mode err id=%d err=%d\n", slot, r);
    r = gpio_unregister_port(port, mask);
    if (r) printk("NG unregister err id=%d err=%d\n", slot, r);
}

int mmc_os_get_backup_val(u32 offset, u8* out) {
    u8* info = (u8*)ioremap(MMC_BOOT_INFO_PHYS, 4096);
    if (info == NULL) return MMC_ERR_STATE;
    u32 address = readl(info + 0x48), size = readl(info + 0x4C);
    iounmap(info);
    if (address == 0 || offset >= size) return MMC_ERR_STATE;
    u8* area = (u8*)ioremap(address, size);
    if (area == NULL) return MMC_ERR_STATE;
    *out = readb(area + offset);
    iounmap(area);
    return 0;
}

int mmc_hwconf_system_on(struct mmc_hw* hw, int slot) {
    int r = mmc_hwconf_gate_off(slot);
    if (r) return r;
    mmc_hwconf_sel_clk(slot, 44);
    mmc_reg_write(MMC_CLK_GATE_ON_PHYS, mmc_board[slot].gate_bit);
    mmc_hwconf_port_setup(slot, 1);
    mmc_host_write16(slot, MMC_BASE_CLOCK_REG, 0x2C8C);
    mmc_host_write16(slot, MMC_POWER_UP_REG, mmc_board[slot].power_up_value);
    if (slot == 0) {
        u8 tuning;
        if (mmc_os_get_backup_val(MMC_BACKUP_SLOT0_TUNING, &tuning) == 0 && tuning <= 7)
            mmc_host_write16(0, MMC_SLOT0_TUNING_REG, tuning);
    }
    const u8* v = mmc_saved_iodrv[slot];
    (void)mmc_hwconf_set_iodrv(slot, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    hw->slot = slot;
    return 0;
}

void mmc_hwconf_system_off(struct mmc_hw* hw) {
    mmc_hwconf_port_setup(hw->slot, 0);
    (void)mmc_hwconf_gate_off(hw->slot);
}

// ---- pad drive strengths and pulls --------------------------------------------------------------

int mmc_hwconf_save_iodrv(int slot, const u8* values) {
    if (slot < 0 || slot >= MMC_SLOTS) return 1;
    memcpy(mmc_saved_iodrv[slot], values, 7);
    return 0;
}

// Values in mA (4, 8, 12; 0 leaves the line); `all`, when not 0, stands for every line.
int mmc_hwconf_set_iodrv(int slot, u8 all, u8 cmd, u8 clk, u8 dat0, u8 dat1, u8 dat2, u8 dat3) {
    static const char* const names[6] = {"drv_dat0", "drv_dat1", "drv_dat2", "drv_dat3", "drv_cmd", "drv_clk"};
    const u8 lines[6] = {dat0, dat1, dat2, dat3, cmd, clk};
    for (int line = 0; line < 6; ++line) {
        u8 value = all ? all : lines[line];
        if (value == 0) continue;
        u32 bit = 1u << (line + (slot == 0 ? 16 : 0));
        if (value == 4) {
            mmc_reg_write(MMC_PAD_DRV2_PHYS + MMC_PAD_CLEAR, bit);
            mmc_reg_write(MMC_PAD_DRV1_PHYS + MMC_PAD_CLEAR, bit);
        } else if (value == 8) {
            mmc_reg_write(MMC_PAD_DRV2_PHYS + MMC_PAD_CLEAR, bit);
            mmc_reg_write(MMC_PAD_DRV1_PHYS + MMC_PAD_SET, bit);
        } else if (value == 12) {
            mmc_reg_write(MMC_PAD_DRV2_PHYS + MMC_PAD_SET, bit);
            mmc_reg_write(MMC_PAD_DRV1_PHYS + MMC_PAD_SET, bit);
        } else {
            printk("mmc_hwconf_set_iodrv() %s = %d invalid\n", names[line], value);
        }
    }
    return 0;
}

void mmc_hwconf_ctrl_pupd(int slot, int on) {
    if (on && slot == 0) {
        mmc_reg_write(MMC_PAD_PUPD_PHYS + MMC_PAD_CLEAR, 0xC00000);
        mmc_reg_write(MMC_PAD_PUPD_PHYS + MMC_PAD_SET, 0x1F0000);
        mmc_reg_write(MMC_PAD_PULL_PHYS + MMC_PAD_CLEAR, 0xDF0000);
        mmc_reg_write(MMC_PAD_PULL_PHYS + MMC_PAD_SET, 0x200000);
    } else if (on) {
        mmc_reg_write(MMC_PAD_PUPD_PHYS + MMC_PAD_CLEAR, 0);
        mmc_reg_write(MMC_PAD_PUPD_PHYS + MMC_PAD_SET, 0x2FF);
        mmc_reg_write(MMC_PAD_PULL_PHYS + MMC_PAD_CLEAR, 0x2FF);
        mmc_reg_write(MMC_PAD_PULL_PHYS + MMC_PAD_SET, 0x100);
    } else {
        u32 bits = slot == 0 ? 0x3F0000 : 0x3FF;
        mmc_reg_write(MMC_PAD_PUPD_PHYS + MMC_PAD_CLEAR, bits);
        mmc_reg_write(MMC_PAD_PULL_PHYS + MMC_PAD_CLEAR, bits);
    }
}

// ---- card power and the write-protect switch ----------------------------------------------------

// The power switch driven high (on) or low (off); the numbers in the messages tell the
// failing step apart. 0, or the GPIO service's error (the sequence then stops).
static int mmc_hwconf_power(int slot, int on) {
    if (on) mmc_hwconf_ctrl_pupd(slot, 1);
    int r = gpio_register_bit(MMC_POWER_PORT, MMC_POWER_BIT);
    if (r == -EINVAL) {
        printk("Register GPIO Error. Not such GPIO port/bit(%d).\n", on ? 414 : 443);
        return r;
    }
    if (r == -EBUSY) {
        printk("Register GPIO Error. Already GPIO port/bit registered(%d).\n", on ? 417 : 446);
        return r;
    }
    if (r) return r;
    int m = gpio_set_mode_bit(MMC_POWER_PORT, MMC_POWER_BIT, on ? 0x08 : 0x10);
    if (m) printk("NG set mode gpio err=%d port=%d bit=%d\n", m, MMC_POWER_PORT, MMC_POWER_BIT);
    printk(on ? "MMC Power ON\n" : "MMC Power OFF\n");
    int u = gpio_unregister_bit(MMC_POWER_PORT, MMC_POWER_BIT);
    if (u) printk("Unregister GPIO Error(%d).\n", on ? 430 : 459);
    if (!on) mmc_hwconf_ctrl_pupd(slot, 0);
    return m ? m : u;
}

int mmc_hwconf_mmc_power_on(int slot) { return mmc_hwconf_power(slot, 1); }
int mmc_hwconf_mmc_power_off(int slot) { return mmc_hwconf_power(slot, 0); }

int mmc_hwconf_chk_protect_sw(int slot, int* out) {
    u8 level = 0;
    if (slot != 0) return 1;
    int r = gpio_register_bit(MMC_PROTECT_PORT, MMC_PROTECT_BIT);
    if (r == 0) r = gpio_get_data_bit(MMC_PROTECT_PORT, MMC_PROTECT_BIT, &level);
    else {
        printk("gpio_register_bit( %d, %d) Err = %d\n", MMC_PROTECT_PORT, MMC_PROTECT_BIT, r);
        return r;
    }
    int u = gpio_unregister_bit(MMC_PROTECT_PORT, MMC_PROTECT_BIT);
    if (r) {
        printk("gpio_register_bit( %d, %d) Err = %d\n", MMC_PROTECT_PORT, MMC_PROTECT_BIT, r);
        return r;
    }
    if (u) {
        printk("gpio_unregister_bit( %d, %d) Err = %d\n", MMC_PROTECT_PORT, MMC_PROTECT_BIT, u);
        return u;
    }
    *out = level == 1;
    return 0;
}

// ---- the board's slot power check -------------------------------------------------------------

// The board kind: byte 784 of the backup area; 0 when it cannot be read. Read once and kept.
static int mmc_board_kind(void) {
    static int kind = -1;
    if (kind < 0) {
        u8 value = 0;
        kind = mmc_os_get_backup_val(MMC_BACKUP_BOARD_KIND, &value) == 0 ? value : 0;
    }
    return kind;
}

int mmc_misc_checkPower(int slot) {
    static const u8 bits[3] = {22, 20, 21};
    static const int port_tbl[][4] = {{0, 0, 0, 4}, {0, 0, 1, 0}, {0, 1, 0, 4}, {0, 1, 1, 1}, {1, 0, 0, 4},
                                      {1, 0, 1, 4}, {1, 1, 0, 2}, {1, 1, 1, 3}, {-1, -1, -1, -1}};
    u8 level[3] = {0, 0, 0};
    if (slot != 0) return MMC_ERR_FAIL;
    for (int i = 0; i < 3; ++i) {
        int r = gpio_register_bit(3, bits[i]);
        if (r) {
            printk("gpio_register_bit( %d, %d) Err = %d\n", 3, bits[i], r);
            return r;
        }
        r = gpio_get_data_bit(3, bits[i], &level[i]);
        int u = gpio_unregister_bit(3, bits[i]);
        if (u) printk("gpio_unregister_bit( %d, %d) Err = %d\n", 3, bits[i], u);
        if (r) {
            printk("gpio_register_bit( %d, %d) Err = %d\n", 3, bits[i], r);
            return r;
        }
    }
    int kind = mmc_board_kind();
    if (kind == 2) return level[0] == 0 ? 1 : 0;
    if (kind == 3) {
        for (int i = 0; port_tbl[i][0] >= 0; ++i)
            if (port_tbl[i][0] == level[0] && port_tbl[i][1] == level[1] && port_tbl[i][2] == level[2])
                return port_tbl[i][3] < 2 ? 1 : 0;
    }
    return 0;
}

// ---- the port dump of control command 0xF2 ------------------------------------------------------

static void mmc_print_gpio_block(const char* head, u32 value) {
    printk(head, value);
    printk("GPIO_DIR        = 0x%08X\n", mmc_reg_read(MMC_GPIO3_PHYS + 0x00));
    printk("GPIO_RDATA      = 0x%08X\n", mmc_reg_read(MMC_GPIO3_PHYS + 0x04));
    printk("GPIO_INEN       = 0x%08X\n", mmc_reg_read(MMC_GPIO3_PHYS + 0x10));
    printk("GPIO_PORTSEL    = 0x%08X\n", mmc_reg_read(MMC_GPIO3_PHYS + 0x14));
}

// The second block keeps the heading it has always had (the value 0xFA400003 and port 3's
// registers again): tools that read the dump know it so.
void mmc_hw_check_port(void) {
    static const char sep[] = "=================================================\n";
    printk(sep);
    mmc_print_gpio_block("GPIO 3 = 0x%08X\n", 0xFA400300u);
    printk(sep);
    mmc_print_gpio_block("GPIO 4 = 0x%08X\n", 0xFA400003u);
    printk("OCTRL301 INE    = 0x%08X\n", mmc_reg_read(MMC_PAD_INE_PHYS));
    printk("OCTRL44  DRV 2  = 0x%08X\n", mmc_reg_read(MMC_PAD_DRV2_PHYS));
    printk("OCTRL45  DRV 1  = 0x%08X\n", mmc_reg_read(MMC_PAD_DRV1_PHYS));
    printk("OCTRL46  PULL ONOFF  = 0x%08X\n", mmc_reg_read(MMC_PAD_PULL_PHYS));
    printk("OCTRL47  PUPD        = 0x%08X\n", mmc_reg_read(MMC_PAD_PUPD_PHYS));
}
