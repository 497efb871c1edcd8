// BaseFileCreator: the movie writer's sub-thread for the slow file-system work around a
// recording (opening the recording file, changing to a new one, preparing the medium).
// The base holds the thread, the protocol and the reports; the container creators supply
// the operations, and take their inputs through setters of their own before a command.
// A plain creator answers every operation "not supported".
#pragma once

#include "mpr/filter/base_filter.h"
#include "mpr/utils/mpr_types.h"

class BaseFileCreator : public BaseThreadFilter {
public:
    enum Command : UInt32 {
        CMD_OPEN_REC_FILE = 0x1001, CMD_CHANGE_REC_FILE = 0x1002, CMD_MOVIE_REC_READY = 0x1003,
        LOCAL_CMD_TERMINATE = 0x3001
    };
    enum State : UInt32 { STATE_STOP = 0, STATE_RUN = 1, STATE_TERMINATE = 2 };
    enum Result : UInt32 {
        ER_CONTROL = 0x56004101,
        ER_BUSY = 0x56004102,
        ER_UNDEFINED_COMMAND = 0x56004103,
        ER_TERMINATE_NOT_STOP = 0x56004104,
        ER_NOT_SUPPORTED = 0x56004105,
    };

    explicit BaseFileCreator(ThreadInfo::Tid tid);
    ~BaseFileCreator() override;

    UInt32 Control(UInt32 command) override;
    UInt32 Main() override;
    virtual void PrintStatus();
    // Each may point *param at a block of its own (with its size) for the report; left
    // untouched, the report carries nothing more than the result.
    virtual UInt32 OpenRecFile(void** param, UInt32* size);
    virtual UInt32 ChangeRecFile(void** param, UInt32* size);
    virtual UInt32 MovieRecReady(void** param, UInt32* size);
    void Terminate() override;

    UInt32 GetState() const { return m_filterState; }

private:
    // The three operations (each answers itself) and terminate.
    static const FilterMachine<BaseFileCreator>& Machine();
    void SetState(UInt32 state);
    UInt32 RunOperation(UInt32 command);

    bool m_threadEnded;
};
