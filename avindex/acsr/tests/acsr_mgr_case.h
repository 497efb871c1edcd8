// The accessor's manager as the still camera starts it, for the cases of the AV index that
// open accessors (beside fsystest::mount_card, which gives them their card): the file
// interface, the index's host heap when the case counts its blocks, and CS_AviAcsrMgr::Init
// with the camera's pools; its end gives everything back and checks that no block of the
// heap is left.
#pragma once

#include <gtest/gtest.h>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/lib/avi_host_port.h"
#include "avindex/port/avi_port_services.h"

namespace avitest {

// The camera's pools: one accessor, one registration a time, one division, detached at the
// manager's end.
inline constexpr CS_AviAcsrMgrInitParam kCameraAcsrMgr{0, 0x16E000, 0x48000, 1, 1, 1};

class AcsrMgrScope {
public:
    // Starts the manager (with `heap`, over the host heap whose blocks the end counts).
    void Start(bool heap, const CS_AviAcsrMgrInitParam& param = kCameraAcsrMgr) {
        CS_AviFileIf::Init();
        if (heap) {
            qmf_avi_HostHeap_Attach();
            m_heap = true;
        }
        m_started = true;
        ASSERT_EQ(CS_AviAcsrMgr::Init(&param), 0u);
    }
    // The manager's end, once; the heap's blocks all given back.
    void Stop() {
        if (!m_started) return;
        m_started = false;
        CS_AviAcsrMgr::Fin();
        if (m_heap) {
            EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u) << "blocks left allocated";
            qmf_avi_HostHeap_Detach();
            m_heap = false;
        }
    }
    bool Started() const { return m_started; }

private:
    bool m_started = false;
    bool m_heap = false;
};

}  // namespace avitest
