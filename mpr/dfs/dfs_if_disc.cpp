// dfs_If: the optical-disc video operations on VMG and VTS owners and their items. No back
// end of this system implements them (every entry answers "Not supported"), but the client
// keeps the open-file count and the owner's close rules, so a disc back end only adds
// entries.
#include "mpr/dfs/dfs_if_local.h"

namespace {
// Create on its own demands a new item, and an existing one is a collision. Together with
// truncate, as 0x44, an existing item is emptied instead.
constexpr UInt32 kDiscCreateBit = 0x4;
constexpr UInt32 kDiscTruncateBit = 0x40;
constexpr UInt32 kDiscAppendBit = 0x10;
constexpr UInt32 kDiscRemoveMode = 3;

// The table's disc entries take plain integer words, so pointers, including those for results,
// travel as integers and the back end has to convert them back.
uintptr_t disc_word(const void* p) { return reinterpret_cast<uintptr_t>(p); }
}  // namespace

// The disc entries share one shape of five argument words after the back end pointer; words an
// operation does not use are passed as 0.
UInt32 dfs_If::GetLayerNumber(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d) {
    return Run(dfs::kGetLayerNumber, [&](dfs_Core& k) { return k.mp_fTable->fpGetLayerNumber(k.mp_backEnd, a, b, c, d, 0); });
}

UInt32 dfs_If::GetSkipErrorInfo(uintptr_t a) {
    return Run(dfs::kGetSkipErrorInfo, [&](dfs_Core& k) { return k.mp_fTable->fpGetSkipErrorInfo(k.mp_backEnd, a, 0, 0, 0, 0); });
}

UInt32 dfs_If::GetVFBackupSizeForCreateVTS(uintptr_t a) {
    return Run(dfs::kGetVFBackupSizeForCreateVTS,
               [&](dfs_Core& k) { return k.mp_fTable->fpGetVFBackupSizeForCreateVTS(k.mp_backEnd, a, 0, 0, 0, 0); });
}

UInt32 dfs_If::SetVXXParameter(uintptr_t a, uintptr_t b) {
    return Run(dfs::kSetVXXParameter, [&](dfs_Core& k) { return k.mp_fTable->fpSetVXXParameter(k.mp_backEnd, a, b, 0, 0, 0); });
}

// The caller's handle is zeroed before the call, so it holds no old value if the open fails.
// Owners are not added to the open-file count; items are.
UInt32 dfs_If::OpenVMG(UInt32 value, UInt32* handle) {
    return Run(dfs::kOpenVMG, [&](dfs_Core& c) -> UInt32 {
        if (handle == nullptr) return dfs::ER_INVALID_PARAMETER;
        *handle = 0;
        return c.mp_fTable->fpOpenVMG(c.mp_backEnd, value, disc_word(handle), 0, 0, 0);
    });
}

UInt32 dfs_If::OpenVTS(UInt32 vtsNumber, UInt32 value, UInt32* handle) {
    return Run(dfs::kOpenVTS, [&](dfs_Core& c) -> UInt32 {
        if (handle == nullptr) return dfs::ER_INVALID_PARAMETER;
        *handle = 0;
        return c.mp_fTable->fpOpenVTS(c.mp_backEnd, vtsNumber, value, disc_word(handle), 0, 0);
    });
}

// The back end fills the caller's structure through the pointer word. CloseOwner reads the same
// layout to decide whether an owner may be closed or destroyed.
UInt32 dfs_If::GetVXXLayout(UInt32 handle, dfs_Global::VxxLayout* layout) {
    return Run(dfs::kGetVXXLayout, [&](dfs_Core& c) -> UInt32 {
        if (layout == nullptr) return dfs::ER_INVALID_PARAMETER;
        return c.mp_fTable->fpGetVXXLayout(c.mp_backEnd, handle, disc_word(layout), 0, 0, 0);
    });
}

// Close (type 0) needs an owner with content, destroy (type 2) an empty one; a forced close
// (type 1) closes whatever the layout says, also when it cannot be read.
UInt32 dfs_If::CloseOwner(UInt32 funcId, bool vmg, UInt32 handle, UInt32 type) {
    return Run(funcId, [&](dfs_Core& c) -> UInt32 {
        const dfs_FTableRow& t = *c.mp_fTable;
        dfs_Global::VxxLayout layout{};
        // The result is kept and not tested yet, because a forced close must go ahead even when
        // this fails. The other types test it below before they rely on the layout.
        UInt32 rc = t.fpGetVXXLayout(c.mp_backEnd, handle, disc_word(&layout), 0, 0, 0);
        dfs_FpAny close = vmg ? t.fpCloseVMG : t.fpCloseVTS;
        dfs_FpAny destroy = vmg ? t.fpDestroyVMG : t.fpDestroyVTS;
        if (type == kVxxForceClose) return close(c.mp_backEnd, handle, 1, 0, 0, 0);
        if (rc != 0) return rc;
        // Close and destroy exclude each other: an owner with content can be closed but not
        // destroyed, an empty one the reverse. The wrong choice gives a sequence error and leaves
        // the owner open.
        if (type == kVxxClose) return layout.HasContent() ? close(c.mp_backEnd, handle, 0, 0, 0, 0) : dfs::ER_SEQUENCE;
        if (type == kVxxDestroy) return layout.HasContent() ? dfs::ER_SEQUENCE : destroy(c.mp_backEnd, handle, 0, 0, 0, 0);
        return dfs::ER_INVALID_PARAMETER;
    });
}

UInt32 dfs_If::CloseVMG(UInt32 handle, UInt32 type) { return CloseOwner(dfs::kCloseVMG, true, handle, type); }
UInt32 dfs_If::CloseVTS(UInt32 handle, UInt32 type) { return CloseOwner(dfs::kCloseVTS, false, handle, type); }

// Opens an item, or creates it if it is missing and the mode allows that. Each success adds one to
// the open-file count, which CloseVXXItem takes back; each failure leaves the count alone.
UInt32 dfs_If::OpenVXXItem(UInt32 owner, UInt32 item, UInt32 mode, UInt32* itemHandle) {
    return Run(dfs::kOpenVXXItem, [&](dfs_Core& c) -> UInt32 {
        const dfs_FTableRow& t = *c.mp_fTable;
        UInt32 rc = c.CheckUse2ByteCode(mode);
        if (rc != 0) return rc;
        if (itemHandle == nullptr) return dfs::ER_INVALID_PARAMETER;
        *itemHandle = 0;
        rc = t.fpOpenVXXItem(c.mp_backEnd, owner, item, mode, disc_word(itemHandle), 0);
        // A newly created item is empty, so truncation and the seek to the end are skipped.
        if (rc == dfs::ER_NAME_NOT_FOUND && (mode & kDiscCreateBit) != 0) {
            rc = t.fpCreateVXXItem(c.mp_backEnd, owner, item, mode, disc_word(itemHandle), 0);
            if (rc == 0) c.AddOpen();
            return rc;
        }
        if (rc != 0) return rc;
        UInt32 step = 0;
        // The item exists at this point. Mode 0x04 masks to 0x04 and is a collision; 0x44 masks to
        // 0x44 and goes on to truncation; 0x10 masks to 0 and just seeks to the end.
        if ((mode & (kDiscCreateBit | kDiscTruncateBit)) == kDiscCreateBit) step = dfs::ER_NAME_COLLISION;
        if (step == 0 && (mode & kDiscTruncateBit) != 0) step = t.fpSetFileSize(c.mp_backEnd, *itemHandle, 0, 0);
        // Append comes after truncation, so with both bits set the end is that of the emptied
        // item.
        if (step == 0 && (mode & kDiscAppendBit) != 0) {
            UInt64 end = 0;
            step = SeekWorker(*itemHandle, dfs_Global::SEEK_FROM_END, 0, &end);
        }
        // The item is open but not yet counted, so it is closed by force without lowering the
        // count, and the caller gets a zero handle with the error of the failed step.
        if (step != 0) {
            t.fpCloseVXXItem(c.mp_backEnd, *itemHandle, 1, 0, 0, 0);
            *itemHandle = 0;
            return step;
        }
        c.AddOpen();
        return 0;
    });
}

UInt32 dfs_If::CloseVXXItem(UInt32 itemHandle, UInt32 force) {
    return Run(dfs::kCloseVXXItem, [&](dfs_Core& c) -> UInt32 {
        UInt32 rc = c.mp_fTable->fpCloseVXXItem(c.mp_backEnd, itemHandle, force, 0, 0, 0);
        // A failed close leaves the item counted as open, so the count stays right if the caller
        // tries again with force.
        if (rc == 0) c.RemoveOpen();
        return rc;
    });
}

// Opens the item just to remove it. The handle does not leave this operation, so the open-file
// count is not touched.
UInt32 dfs_If::RemoveVXXItem(UInt32 owner, UInt32 item) {
    return Run(dfs::kRemoveVXXItem, [&](dfs_Core& c) -> UInt32 {
        const dfs_FTableRow& t = *c.mp_fTable;
        UInt32 itemHandle = 0;
        UInt32 rc = t.fpOpenVXXItem(c.mp_backEnd, owner, item, kDiscRemoveMode, disc_word(&itemHandle), 0);
        if (rc != 0) return rc;
        rc = t.fpRemoveVXXItem(c.mp_backEnd, itemHandle, 0, 0, 0, 0);
        // Removal uses up the handle when it succeeds; after a failure it is still open and is
        // closed by force, while the removal error is returned.
        if (rc != 0) t.fpCloseVXXItem(c.mp_backEnd, itemHandle, 1, 0, 0, 0);
        return rc;
    });
}
