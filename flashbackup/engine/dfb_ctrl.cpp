// The control area: records written alternately into blocks 0 and 1 with a read-back
// check, and the start-up scan that finds the newest valid record.
#include <cstring>
#include <new>

#include "flashbackup/engine/dfa.h"
#include "flashbackup/engine/dfb.h"
#include "flashbackup/engine/dfb_mcmd.h"
#include "mpr/utils/mpr_log.h"

using Mcmd = DVDFlashBackup_Mcmd;

// Keeps the control record on flash in slots spread over blocks 0 and 1, even slots in block 0 and
// odd ones in block 1. CtrlInfoUpdate takes the slot after m_ctrlInfoIndex, writes the record,
// reads it back and moves on when the copy differs. ScanCtrlArea has to run before it, because it
// sets that index, the block use flags and s_goodSlot and loads m_ctrlInfo from flash.
// ReadCtrlInfoSector judges single slots for the scan and the formation check and leaves what it
// read in m_workInfo, so a working copy kept there is lost.
Int32 DFB::m_ctrlInfoIndex = 0;
// Bit 0 stands for block 0, bit 1 for block 1. A set bit means the block may hold programmed
// sectors and has to be erased before its first slot is written again.
Int32 DFB::m_ctrlInfoBlockUseFlag = 0;
// Slot from which the start-up scan loaded m_ctrlInfo; -1 when no slot verified.
Int32 DFB::m_firstGetCtrlInfoIndex = -1;
UInt8 DFB::m_checkBuffer[kFbsRecordSize];

namespace {

// The slot of the newest record known to be on flash (read back after its write, or
// loaded at start-up); -1 none. A control block is erased only while the other block
// holds it.
Int32 s_goodSlot = -1;

Int32 ctrl_slots() { return 2 * DFB::m_sectorCountInBlock; }

// Slot 5 is block 1, sector 2; slot 6 is block 0, sector 3. The scan steps by kFbsRecordSize where
// this uses m_sectorSize, so the two sizes have to be equal.
UInt32 ctrl_slot_address(Int32 slot) {
    return static_cast<UInt32>(slot % 2) * static_cast<UInt32>(DFB::m_blockSize) +
           static_cast<UInt32>(slot / 2) * static_cast<UInt32>(DFB::m_sectorSize);
}

// With no good slot known there is nothing to keep. With s_goodSlot at 7, block 0 may be erased
// and block 1 may not.
bool ctrl_may_erase(int block) { return s_goodSlot < 0 || s_goodSlot % 2 != block; }

void ctrl_event(UInt32 sub, UInt32 a, UInt32 b, UInt32 c = 0) { log::Put(8, kFbsLogMain, sub, a & 0xFFFF, b & 0xFFFF, c & 0xFFFF); }

}  // namespace

// The checksum is set in the caller's buffer and the record is copied to m_ctrlInfo before flash
// is touched, so memory holds the new state even when the write fails. A failed program ends the
// update with its code, while a copy that reads back wrong is retried in the next slot.
int DFB::CtrlInfoUpdate(UInt8* record) {
    Mcmd::LowDebugPrintLn("[DFB]CtrlInfoUpdate--start[%u]", static_cast<unsigned>(m_ctrlInfoIndex));
    DFCM cm(record);
    cm.SetCheckSum();
    if (record != m_ctrlInfo) std::memcpy(m_ctrlInfo, record, kFbsRecordSize);
    const Int32 slots = ctrl_slots();
    if (slots <= 0) return FBS_NOT_INITIALIZED_YET;
    Int32 i = m_ctrlInfoIndex + 1;
    int rc = FBS_FATAL_WRITE_ERROR;
    bool cycleRestarted = false;
    for (int attempt = 0;; ++attempt) {
        if (i > slots - 1) {
            // The cycle ends here, also after failed attempts at its last slots: giving up
            // would leave block 0 full and send the next update to slot 1, behind which the
            // start-up scan never looks. Block 0 is erased for slot 0; when it held the
            // newest good record, block 1 holds what is left and is kept until slot 0 reads
            // back.
            i = 0;
            // With 8 slots, the update after slot 7 arrives with i = 8. A good record in slot 6
            // sits in the block about to be erased, so the marker moves to slot 7, which makes
            // ctrl_may_erase refuse block 1.
            if (s_goodSlot >= 0 && s_goodSlot % 2 == 0) s_goodSlot = slots - 1;
            if ((m_ctrlInfoBlockUseFlag & 1) != 0) {
                Mcmd::DebugPrintLn("[DFB]control information area :sector%d to sector0 & used block0", static_cast<int>(slots - 1));
                DFA::FlashErase(0);
                Mcmd::DebugPrintLn("[DFB]block0 erased");
            }
            m_ctrlInfoBlockUseFlag |= 1;
        } else if (i == 1) {
            // Slot 1 is the first slot of block 1, so the old records there are erased now, one
            // slot after block 0 was started afresh. By then slot 0 normally holds a record that
            // read back.
            if ((m_ctrlInfoBlockUseFlag & 2) != 0) {
                if (!ctrl_may_erase(1)) {
                    // Slot 0 holds no record that read back (it failed, or a power loss came
                    // between block 0's erase and its write), so block 1 holds the only good
                    // one: keep it and start the cycle again, block 0 erased once more.
                    ctrl_event(2081, FBS_FATAL_WRITE_ERROR, 1);
                    m_ctrlInfoBlockUseFlag |= 1;
                    // One restart per update. A second arrival means slot 0 failed again; setting
                    // i to the last slot sends the next update back to slot 0 instead of on to
                    // slot 1.
                    if (cycleRestarted) {
                        ErrorModePrepare();
                        i = slots - 1;
                        rc = FBS_FATAL_WRITE_ERROR;
                        break;
                    }
                    cycleRestarted = true;
                    // A value past the last slot makes the next pass take the wrap branch, which
                    // erases block 0 because its use bit was just set.
                    i = slots;
                    continue;
                }
                Mcmd::DebugPrintLn("[DFB]control information area :block0ector0 to block1sector0 & used block1");
                DFA::FlashErase(1);
                Mcmd::DebugPrintLn("[DFB]block1 erased");
            }
            m_ctrlInfoBlockUseFlag |= 2;
        } else {
            m_ctrlInfoBlockUseFlag |= 1 << (i % 2);
        }
        UInt32 written = 0;
        rc = DFA::FlashWriteAddress(ctrl_slot_address(i), record, kFbsRecordSize, &written);
        // No further slot is tried after a failed program. The error mode is entered here when the
        // slot's block is flagged bad, and the next update continues behind this slot.
        if (rc != FBS_OK) {
            Mcmd::ErrorPrintLn("[DFB]control information update(flash write) failed.");
            Mcmd::ErrorPrintLn("[DFB]block[%d] sector[%d]", static_cast<int>(i % 2), static_cast<int>(i / 2));
            UInt8 bad = 0;
            DFA::GetBadBlock(static_cast<UInt32>(i % 2), &bad);
            if (bad == 1) ErrorModePrepare();
            ctrl_event(2081, static_cast<UInt32>(rc), bad);
            break;
        }
        UInt32 got = 0;
        int rd = DFA::FlashReadAddress(ctrl_slot_address(i), m_checkBuffer, kFbsRecordSize, &got);
        // The whole record has to compare equal before s_goodSlot takes this slot, because that
        // marker decides which block may be erased.
        if (rd == FBS_OK && got == kFbsRecordSize && std::memcmp(m_checkBuffer, record, kFbsRecordSize) == 0) {
            ctrl_event(2080, ctrl_slot_address(i), 0);
            s_goodSlot = i;
            rc = FBS_OK;
            break;
        }
        ctrl_event(2081, static_cast<UInt32>(rd), 0);
        // Reached when the last slots of the cycle failed their read-back and slot 0, tried after
        // them, failed too. After a restart the branch for slot 1 ends the loop instead.
        if (attempt != 0 && i == 0 && !cycleRestarted) {
            // Round the whole area without a record that reads back: give up.
            ErrorModePrepare();
            ctrl_event(2081, FBS_FATAL_WRITE_ERROR, 0);
            rc = FBS_FATAL_WRITE_ERROR;
            break;
        }
        ++i;
    }
    Mcmd::LowDebugPrintLn("[DFB]control information update(flash write) finished.[%u]", static_cast<unsigned>(i));
    m_ctrlInfoIndex = i;
    return rc;
}

// Returns 2 when the slot cannot be read whole, otherwise the verdict of IsCorrect, which the
// callers take as 0 for a valid record and 1 for a blank one.
int DFB::ReadCtrlInfoSector(int slot) {
    std::memset(m_workInfo, 0xFF, kFbsRecordSize);
    UInt32 got = 0;
    if (DFA::FlashReadAddress(ctrl_slot_address(slot), m_workInfo, kFbsRecordSize, &got) != FBS_OK || got != kFbsRecordSize) {
        return 2;
    }
    return DFCM(m_workInfo).IsCorrect();
}

// Hands out the copy in memory without reading flash; a null destination is accepted and nothing
// is copied.
int DFB::GetCtrlInfo(UInt8* destination) {
    if (destination != nullptr) std::memcpy(destination, m_ctrlInfo, kFbsRecordSize);
    return FBS_OK;
}

// Finds the frontier, the first blank slot behind the written ones, then walks backwards from it
// to a record that verifies. The frontier fixes where the next update writes, and the record found
// becomes m_ctrlInfo.
void DFB::ScanCtrlArea() {
    const Int32 slots = ctrl_slots();
    const Int32 S = m_sectorCountInBlock;
    m_ctrlInfoBlockUseFlag = 0;
    m_firstGetCtrlInfoIndex = -1;
    s_goodSlot = -1;
    UInt8 bad0 = 0;
    UInt8 bad1 = 0;
    DFA::GetBadBlock(0, &bad0);
    DFA::GetBadBlock(1, &bad1);
    bool badSeen = bad0 == 1 || bad1 == 1;
    // With both control blocks bad, the whole partition is erased and m_ctrlInfo starts from a
    // formatted record; badSeen still leads to the error mode at the end.
    if (bad0 == 1 && bad1 == 1) {
        for (Int32 b = 0; b < m_allBlockNum; ++b) {
            DFA::PBlockErase(static_cast<UInt32>(b));
            DFA::FlashErase(static_cast<UInt32>(b));
        }
        ctrl_event(521, 0, 0);
        FormatCtrlInfo(m_ctrlInfo);
    }
    // The blank state of each slot: 0 unknown, 1 blank-marked, 2 written or unreadable.
    constexpr int kStep = 32;
    UInt8* buffer = new (std::nothrow) UInt8[kStep * kFbsRecordSize];
    bool readError[kStep];
    Int32 frontier = -1;
    auto slot_blank = [&](Int32 slot) -> bool {
        // Whether a slot reads as a blank record (first two bytes 0xFFFF and all blank).
        return ReadCtrlInfoSector(static_cast<int>(slot)) == 1;
    };
    // Both blocks are read in runs of 32 sectors, so their blanks are compared within the same
    // stretch of the cycle. Without the buffer the loop is skipped, the frontier stays -1 and the
    // search starts at the last slot.
    for (Int32 s = 0; s < S && buffer != nullptr; s += kStep) {
        for (int block = 0; block < 2; ++block) {
            UInt8 bad = 0;
            DFA::GetBadBlock(static_cast<UInt32>(block), &bad);
            if (bad == 1) {
                badSeen = true;
                continue;
            }
            Int32 n = S - s < kStep ? S - s : kStep;
            std::memset(buffer, 0, static_cast<size_t>(kStep) * kFbsRecordSize);
            std::memset(readError, 0, sizeof readError);
            UInt32 base = static_cast<UInt32>(block) * static_cast<UInt32>(m_blockSize) + static_cast<UInt32>(s) * kFbsRecordSize;
            UInt32 got = 0;
            if (DFA::FlashReadAddress(base, buffer, static_cast<UInt32>(n) * kFbsRecordSize, &got) != FBS_OK) {
                for (Int32 k = 0; k < n; ++k) {
                    if (DFA::FlashReadAddress(base + static_cast<UInt32>(k) * kFbsRecordSize, buffer + k * kFbsRecordSize,
                                              kFbsRecordSize, &got) != FBS_OK) {
                        Mcmd::DebugPrintLn("[DFB]Read err <<block [%d]/sector[%d]>>", block, static_cast<int>(s + k));
                        readError[k] = true;
                        // Zeros make an unreadable sector count as written, so it cannot be taken
                        // for the frontier.
                        std::memset(buffer + k * kFbsRecordSize, 0, kFbsRecordSize);
                    }
                }
                m_ctrlInfoBlockUseFlag |= 1 << block;
            }
            for (Int32 k = 0; k < n; ++k) {
                const UInt8* sector = buffer + k * kFbsRecordSize;
                Int32 slot = block + 2 * (s + k);
                bool marked = sector[0] == 0xFF && sector[1] == 0xFF;
                if (!marked) {
                    m_ctrlInfoBlockUseFlag |= 1 << block;
                    continue;
                }
                if (readError[k]) {
                    m_ctrlInfoBlockUseFlag |= 1 << block;
                    Mcmd::DebugPrintLn("[DFB]Blank was discovered. However, it is ReadErrorSector.");
                    ctrl_event(520, static_cast<UInt32>(slot), 0);
                    continue;
                }
                int verdict = ReadCtrlInfoSector(static_cast<int>(slot));
                if (verdict == 1) {
                    // Slots are filled in order, so a blank with a written slot behind it is a
                    // hole and not the frontier. Slot 2 is special: just after slot 0 is
                    // rewritten, block 1 still holds the previous cycle, so slot 3 is written
                    // while slot 2 is blank. The last slot tells the cases apart: written means
                    // the previous cycle, blank means a hole.
                    bool skip;
                    if (slot == 2) {
                        skip = !slot_blank(3) && slot_blank(slots - 1);
                    } else {
                        skip = slot + 1 < slots && !slot_blank(slot + 1);
                    }
                    if (skip) {
                        ctrl_event(522, static_cast<UInt32>(slot), 0);
                        continue;
                    }
                    Mcmd::DebugPrintLn("[DFB]find blank readIndex<<<%ld>>>", static_cast<long>(slot));
                    // The lower blank of the two blocks wins: 6 from block 0 and 5 from block 1
                    // give 5.
                    if (frontier < 0 || slot < frontier) frontier = slot;
                    break;
                }
                m_ctrlInfoBlockUseFlag |= 1 << block;
                Mcmd::DebugPrintLn("[DFB]Blank was discovered. But, IsCorrect was answered that it was not in Blank. [%d]", verdict);
                ctrl_event(521, static_cast<UInt32>(slot), static_cast<UInt32>(verdict));
            }
        }
        if (frontier >= 0) break;
    }
    delete[] buffer;
    // The scan stops at the frontier; a block whose erase a power loss cut short still
    // holds old records at its end, and counts as used so that it is erased before reuse.
    for (int block = 0; block < 2; ++block) {
        if ((m_ctrlInfoBlockUseFlag & (1 << block)) != 0) continue;
        UInt8 bad = 0;
        DFA::GetBadBlock(static_cast<UInt32>(block), &bad);
        if (bad == 1) continue;
        // With 4 sectors per block this reads slots 6 and 7, the last sector of each block.
        if (ReadCtrlInfoSector(static_cast<int>(block + 2 * (S - 1))) != 1) m_ctrlInfoBlockUseFlag |= 1 << block;
    }
    Mcmd::DebugPrintLn("[DFB]INit():lastBlank[%ld]b_blankFind[%d]", static_cast<long>(frontier < 0 ? 0 : frontier),
                       frontier >= 0 ? 1 : 0);
    // Nothing is written yet, so the index goes to the last slot and the next update wraps to slot
    // 0. m_ctrlInfo is left as it was.
    if (frontier == 0) {
        m_ctrlInfoIndex = slots - 1;
    } else {
        Int32 c;
        if (frontier < 0) {
            c = slots - 1;
        } else if (frontier == 2) {
            std::memset(m_workInfo, 0xFF, kFbsRecordSize);
            UInt32 got = 0;
            bool readable = DFA::FlashReadAddress(ctrl_slot_address(3), m_workInfo, kFbsRecordSize, &got) == FBS_OK;
            if (readable && m_workInfo[0] == 0xFF && m_workInfo[1] == 0xFF) {
                c = slot_blank(slots - 1) ? 1 : 0;
            } else {
                // Block 1 still holds the previous cycle. Slot 0 is the newest candidate, and
                // frontier 1 gives index 0, so the next update goes to slot 1, where block 1 is
                // erased. If slot 0 is blank because power failed before its write, the search
                // below wraps to the last slot, in block 1.
                c = 0;
                frontier = 1;
            }
        } else {
            c = frontier - 1;
        }
        Int32 slot = c;
        bool found = false;
        // With frontier 6 and a torn record in slot 5, slot 4 is loaded; from slot 0 the walk
        // wraps to the last slot.
        for (Int32 n = 0; n <= slots; ++n) {
            if (ReadCtrlInfoSector(static_cast<int>(slot)) == 0) {
                std::memcpy(m_ctrlInfo, m_workInfo, kFbsRecordSize);
                m_firstGetCtrlInfoIndex = slot;
                s_goodSlot = slot;
                found = true;
                break;
            }
            slot = slot == 0 ? slots - 1 : slot - 1;
        }
        // The index follows the frontier, not the record found. In the example above it becomes 5,
        // so the next update writes slot 6 and the torn slot is not programmed twice.
        m_ctrlInfoIndex = frontier < 0 ? slots - 1 : frontier - 1;
        if (!found) {
            // Without a record nothing tells which data block belongs to which file, so the data
            // blocks are erased along with the control blocks.
            if (m_ctrlInfoBlockUseFlag != 0) {
                for (Int32 b = 0; b < m_allBlockNum; ++b) DFA::FlashErase(static_cast<UInt32>(b));
                m_ctrlInfoBlockUseFlag = 0;
                ctrl_event(521, 0xFFFF, 0);
                Mcmd::ErrorPrintLn("/******************************************************/");
                Mcmd::ErrorPrintLn("/*\tnot found VALID CtrlInfo data\t!!!!!!\t\t\t*/");
                Mcmd::ErrorPrintLn("/*\tflash backup all delete!!!\t\t\t\t\t\t*/");
                Mcmd::ErrorPrintLn("/******************************************************/");
            }
            m_ctrlInfoIndex = slots - 1;
        }
    }
    if (badSeen) {
        Mcmd::ErrorPrintLn("[DFB]read ok && badblock view");
        ErrorModePrepare();
    }
    InvalidateReadCache();
}

// Accepts written slots from slot 0 on, followed by blanks up to the end. Just after slot 0 is
// rewritten in a later cycle, slot 2 is blank while slot 3 holds an old record, and the check
// fails. Flash is not changed, but m_workInfo is overwritten.
bool DFB::IsValidCtrlInfoFormation() {
    const Int32 slots = (m_blockSize / kFbsRecordSize) * 2;
    bool blankSeen = false;
    bool validSeen = false;
    for (Int32 i = 0; i < slots; ++i) {
        int verdict = ReadCtrlInfoSector(static_cast<int>(i));
        if (verdict == 2) return false;
        if (verdict == 1) {
            blankSeen = true;
        } else {
            if (blankSeen) {
                Mcmd::ErrorPrintLn("[DFB]IsValidCtrlInfoFormation B to V:formation failed.");
                return false;
            }
            validSeen = true;
        }
    }
    if (!validSeen) {
        Mcmd::ErrorPrintLn("[DFB]IsValidCtrlInfoFormation find only bad CtrlInfo!");
        return false;
    }
    Mcmd::DebugPrintLn("[DFB]IsValidCtrlInfoFormation- CtrlInfo formation OK");
    Mcmd::DebugPrintLn("[DFB]IsValidCtrlInfoFormation unused block Check start.");
    UInt8* buffer = new (std::nothrow) UInt8[static_cast<size_t>(m_blockSize)];
    if (buffer == nullptr) return false;
    DFCM cm(m_ctrlInfo);
    bool ok = true;
    // Data block d is flash block d + 2, behind the two control blocks. A block waiting for erase
    // or marked bad fails the check, a free one has to read as 0xFF throughout, and blocks in
    // other states are passed over.
    for (Int32 d = 0; d < m_dataBufferBlockNum && ok; ++d) {
        UInt8 st = cm.GetBlockStatus(static_cast<int>(d));
        if (st == kBlockEraseWait) {
            Mcmd::ErrorPrintLn("[DFB]IsValidCtrlInfoFormation Find Erase Wait block %ld Checked False.", static_cast<long>(d));
            ok = false;
        } else if (st == kBlockBad) {
            Mcmd::ErrorPrintLn("[DFB]IsValidCtrlInfoFormation Find BadBlock block %ld Checked False.", static_cast<long>(d));
            ok = false;
        } else if (st == kBlockFree) {
            UInt32 got = 0;
            UInt32 address = static_cast<UInt32>(d + 2) * static_cast<UInt32>(m_blockSize);
            if (DFA::FlashReadAddress(address, buffer, static_cast<UInt32>(m_blockSize), &got) != FBS_OK) {
                Mcmd::ErrorPrintLn("[DFB]IsValidCtrlInfoFormation FlashRead failed.readAdrs=0x%08lx rl=%ld",
                                   static_cast<unsigned long>(address), static_cast<long>(got));
                ok = false;
            } else {
                for (Int32 w = 0; w < m_blockSize; ++w) {
                    if (buffer[w] != 0xFF) {
                        Mcmd::ErrorPrintLn("[DFB]IsValidCtrlInfoFormation compaire failed.block=%ld loop=%ld", static_cast<long>(d),
                                           static_cast<long>(w / 4));
                        ok = false;
                        break;
                    }
                }
                if (ok) Mcmd::DebugPrintLn("[DFB]IsValidCtrlInfoFormation unused block %ld Checked OK.", static_cast<long>(d));
            }
        }
    }
    delete[] buffer;
    if (ok) Mcmd::DebugPrintLn("[DFB]IsValidCtrlInfoFormation- unused block check OK");
    return ok;
}
