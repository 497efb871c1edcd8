// An editor's case on a memory card of its own: the card made by the outside tools and
// mounted on a machine named for the case, the accessor's file layer over it and the host
// heap attached, the still set's definition and the file state of a medium in use. Make()
// makes the editor on the card's drive; at the end the editor goes (after EditorGoes, which a
// case may use to put back what it lent the editor), no block may be left on the heap, and
// the card is unmounted.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_editor.h"
#include "avindex/lib/avi_host_port.h"
#include "avindex/sdk/avi_sdk.h"
#include "fs/fsys/fsys.h"
#include "fs/fsys/tests/fsys_fixture.h"

class AviEditorCardCase : public ::testing::Test {
protected:
    // The outside tools the case needs besides mkfs.fat and fsck.fat.
    AviEditorCardCase(const char* machine, std::initializer_list<const char*> tools)
        : m_machine(machine), m_tools(tools) {}
    void SetUp() override {
        FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat");
        for (const char* tool : m_tools)
            if (!fsystest::tool_available(tool))
                GTEST_SKIP() << "tool '" << tool << "' is not installed (scripts/setup.sh)";
        m_letter = fsystest::mount_card(m_machine, &m_image);
        ASSERT_NE(m_letter, 0);
        CS_AviFileIf::Init();
        qmf_avi_HostHeap_Attach();
        m_heap = true;
        m_setDef.Init(0x0101);
        m_state.SetState(CS_AviFileState::NORMAL);
        m_prefix = std::string(1, m_letter) + ":";
    }
    void TearDown() override {
        if (m_heap) {
            if (m_editor != nullptr) EditorGoes();
            EXPECT_EQ(avi_DeleteAVIndexEditor(&m_owner, &m_editor), 0u);
            EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u) << "blocks left allocated";
            qmf_avi_HostHeap_Detach();
        }
        if (m_letter != 0) Fsys_Unmount(m_letter, 0);
    }
    virtual void EditorGoes() {}
    void Make() {
        const uint8_t support[6] = {1, 1, 1, 1, 1, 1};
        ASSERT_EQ(avi_NewAVIndexEditor(&m_owner, &m_state, &m_setDef, AVI_MEDIUM_WRITABLE, support, m_prefix.c_str(),
                                       '/', nullptr, &m_log, &m_editor),
                  0u);
    }
    avi_AviFileManager* Manager() { return m_editor->head.pAviFileMan; }

    const char* m_machine;
    std::vector<const char*> m_tools;
    std::string m_image;
    char m_letter = 0;
    bool m_heap = false;
    std::string m_prefix;
    CS_AviAcsr m_owner;
    CS_AviLog m_log;
    CS_VxAviDscDef m_setDef;
    CS_AviFileState m_state;
    avi_AVIndexEditor* m_editor = nullptr;
};
