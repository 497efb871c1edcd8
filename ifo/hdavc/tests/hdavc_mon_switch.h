// A monitor channel of the library switched for part of a case and put back as the case found
// it: the library's start sets the channels once a process (from its parameters), and the
// card cases share one process, so a case that switched a channel off after its checks would
// leave the next case without the lines it reads (the "ERR" channel carries the dumps).
#pragma once

#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "mpr/utils/mon_ctrl.h"

namespace hdavctest {

class MonSwitch {
public:
    MonSwitch(MonCtrl& channel, bool enable) : m_channel(channel), m_was(channel.GetEnable()) {
        channel.SetEnable(enable);
    }
    ~MonSwitch() { Restore(); }
    MonSwitch(const MonSwitch&) = delete;
    MonSwitch& operator=(const MonSwitch&) = delete;
    // The channel as it was before; the end of the scope does it again (a failed check's return).
    void Restore() { m_channel.SetEnable(m_was); }

private:
    MonCtrl& m_channel;
    bool m_was;
};

}  // namespace hdavctest
