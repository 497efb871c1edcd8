// The disc-menu operations of one database as far as a recording medium needs them: the
// restructure that takes a finalized medium back to the recording layout, its time
// estimate and the structure queries, the finalization state and the cancel flag. Menu
// building is not here: the finalization's begin, end and restart keep its step, and the
// operations that would build or record a menu answer 0xa0100001.
#pragma once

#include "ifo/hdavc/hdavc_types.h"

class hdAvcIfo_Common;
class hdAvcIfo_DB;
class hdAvcIfo_DBTools;

class hdAvcIfo_Menu {
public:
    hdAvcIfo_Menu(hdAvcIfo_Common* common, hdAvcIfo_DB* db, hdAvcIfo_DBTools* tools)
        : mp_common(common), mp_db(db), mp_tools(tools) {}

    UInt32 Restructure();
    UInt32 GetRestructureTime(UInt32* time);
    // A menu or left-over backup files are on the medium.
    UInt32 IsNeedRestructureMenu();
    UInt32 IsStructureChangeNeeded();
    UInt32 CanMakeMenu();
    // The finalization step of an unload in finalize mode; nothing to finalize here.
    UInt32 FinalizeForUnload() { return 0; }
    // Step 0 to 5 of a running finalization (0: none) and whether it was cancelled.
    UInt32 GetCurrentFinalizeStep(UInt32* step, UInt32* cancelled);
    // The recording attribute of the next menu, kept for its query.
    UInt32 SetMenuRecAttribute(const hdAvcIfo_MenuRecAttribute* attribute);
    const hdAvcIfo_MenuRecAttribute& GetMenuRecAttribute() const { return m_attribute; }
    // The finalization's own steps: its begin marks step 1 (finalize start) until its end
    // (step 0), so that a finalization cut before its end shows in the step; a cancel of a
    // running one marks it cancelled; a restart takes a cut one back to its start.
    UInt32 BeginFinalize();
    UInt32 EndFinalize();
    UInt32 RestartFinalize();
    UInt32 CancelFinalize() {
        m_cancel = 1;
        if (m_finalizeStep != 0) m_finalizeCancelled = 1;
        return 0;
    }
    // The menu recording and finalization steps: not on this medium.
    UInt32 NotBuilt(UInt32 line) const;
    void SetCancelFlag() { m_cancel = 1; }
    void ClrCancelFlag() { m_cancel = 0; }
    UInt8 GetCancelFlag() const { return m_cancel; }

private:
    hdAvcIfo_Common* mp_common;
    hdAvcIfo_DB* mp_db;
    hdAvcIfo_DBTools* mp_tools;
    volatile UInt8 m_cancel = 0;
    UInt32 m_finalizeStep = 0;
    UInt32 m_finalizeCancelled = 0;
    hdAvcIfo_MenuRecAttribute m_attribute{};
};
