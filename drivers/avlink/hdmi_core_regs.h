// The register fields the HDMI core's cell tables name, one descriptor each
// (addr_<register>, addr_<register>_<bit>, addr_<register>_<high>_<low>).
#pragma once

#include "drivers/avlink/hdmi_tx.h"

// Gives the HDMI core one constant descriptor for each register byte, bit or bit range that its
// cells and shadow accessors name, so callers pass a descriptor's address instead of a raw
// register number and mask. It holds data only and asks for no order of calls. The objects are
// inline const, so source files that include the header share a single object per name, and a
// pointer to one is the same pointer everywhere.
inline const struct hdmi_reg_desc addr_7240 = HDMI_REG_BYTE(0x7240);
// A bit descriptor lies inside the byte descriptor of the same register: bit 2 of 0x7240 is mask
// 0x04 of the byte addr_7240 covers.
inline const struct hdmi_reg_desc addr_7240_2 = HDMI_REG_BIT(0x7240, 2);
inline const struct hdmi_reg_desc addr_7240_6 = HDMI_REG_BIT(0x7240, 6);
inline const struct hdmi_reg_desc addr_7240_7 = HDMI_REG_BIT(0x7240, 7);
inline const struct hdmi_reg_desc addr_7241_6 = HDMI_REG_BIT(0x7241, 6);
inline const struct hdmi_reg_desc addr_7242_5 = HDMI_REG_BIT(0x7242, 5);
inline const struct hdmi_reg_desc addr_7242_6 = HDMI_REG_BIT(0x7242, 6);
inline const struct hdmi_reg_desc addr_7244 = HDMI_REG_BYTE(0x7244);
inline const struct hdmi_reg_desc addr_7244_3 = HDMI_REG_BIT(0x7244, 3);
inline const struct hdmi_reg_desc addr_7244_4 = HDMI_REG_BIT(0x7244, 4);
inline const struct hdmi_reg_desc addr_7244_5 = HDMI_REG_BIT(0x7244, 5);
inline const struct hdmi_reg_desc addr_7244_6 = HDMI_REG_BIT(0x7244, 6);
// A range gives its high bit first: 4, 3 is a two-bit field, mask 0x18, holding 0 to 3.
inline const struct hdmi_reg_desc addr_723B_4_3 = HDMI_REG_BITS(0x723B, 4, 3);
inline const struct hdmi_reg_desc addr_7294 = HDMI_REG_BYTE(0x7294);
inline const struct hdmi_reg_desc addr_7296 = HDMI_REG_BYTE(0x7296);
inline const struct hdmi_reg_desc addr_7296_2 = HDMI_REG_BIT(0x7296, 2);
inline const struct hdmi_reg_desc addr_7296_6 = HDMI_REG_BIT(0x7296, 6);
inline const struct hdmi_reg_desc addr_7296_7 = HDMI_REG_BIT(0x7296, 7);
inline const struct hdmi_reg_desc addr_729D_3_2 = HDMI_REG_BITS(0x729D, 3, 2);
inline const struct hdmi_reg_desc addr_72A1 = HDMI_REG_BYTE(0x72A1);
inline const struct hdmi_reg_desc addr_72A1_2 = HDMI_REG_BIT(0x72A1, 2);
inline const struct hdmi_reg_desc addr_72A1_3 = HDMI_REG_BIT(0x72A1, 3);
inline const struct hdmi_reg_desc addr_72A1_4 = HDMI_REG_BIT(0x72A1, 4);
inline const struct hdmi_reg_desc addr_72A1_5 = HDMI_REG_BIT(0x72A1, 5);
inline const struct hdmi_reg_desc addr_72A1_6 = HDMI_REG_BIT(0x72A1, 6);
inline const struct hdmi_reg_desc addr_72A4_6 = HDMI_REG_BIT(0x72A4, 6);
inline const struct hdmi_reg_desc addr_72C4 = HDMI_REG_BYTE(0x72C4);
inline const struct hdmi_reg_desc addr_72C9 = HDMI_REG_BYTE(0x72C9);
inline const struct hdmi_reg_desc addr_72D5_4 = HDMI_REG_BIT(0x72D5, 4);
inline const struct hdmi_reg_desc addr_72D6_0 = HDMI_REG_BIT(0x72D6, 0);
inline const struct hdmi_reg_desc addr_72D6_3 = HDMI_REG_BIT(0x72D6, 3);
