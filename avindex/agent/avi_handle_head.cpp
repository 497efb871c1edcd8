// The handles' common head, filled as a creator fills it.
#include "avindex/agent/avi_handle_head.h"

#include <cstring>

const char* avi_head_ModifyStateStr(uint32_t modifyState) {
    if (modifyState == AVI_MODIFY_COMPLETE) return "Modify Complete";
    if (modifyState == AVI_MODIFY_NEED_FLUSH) return "Need Flush";
    return "Need Backup";
}

uint32_t avi_head_Init(avi_HandleHead* head, avi_HandleValues* values, CS_AviAcsr* owner,
                       CS_AviFileState* pFileState, CS_AviSetDef* setDef, const uint8_t* contSupport,
                       const char* prefix, char separator) {
    if (head == nullptr || contSupport == nullptr) return AVI_ERR_INTERNAL;
    if (prefix == nullptr) prefix = "";
    size_t length = std::strlen(prefix);
    if (length >= AVI_HEAD_PREFIX_SIZE) return AVI_ERR_INTERNAL;  // it would not fit with its terminator
    std::memset(head, 0, sizeof *head);
    head->owner = owner;
    head->pFileState = pFileState;
    head->setDef = setDef;
    std::memcpy(head->contSupport, contSupport, AVI_HEAD_CONTENT_KINDS);
    std::memcpy(head->prefix, prefix, length + 1);
    head->separator = separator;
    if (values != nullptr) *values = avi_HandleValues{};
    return 0;
}

namespace {

// The agent begins with the head.
avi_HandleHead* head_of(avi_AVIndexAgent* agent) { return reinterpret_cast<avi_HandleHead*>(agent); }

}  // namespace

avi_AviFileManager* avi_agent_GetAviFileMan(avi_AVIndexAgent* agent) {
    return agent != nullptr ? head_of(agent)->pAviFileMan : nullptr;
}

void* avi_agent_GetAviHandle(avi_AVIndexAgent* agent) {
    return agent != nullptr ? head_of(agent)->aviHandle : nullptr;
}

void** avi_agent_GetAviHandleAddr(avi_AVIndexAgent* agent) {
    return agent != nullptr ? reinterpret_cast<void**>(&head_of(agent)->aviHandle) : nullptr;
}

void* avi_agent_GetRcstHandle(avi_AVIndexAgent* agent) {
    return agent != nullptr ? head_of(agent)->rcstHandle : nullptr;
}

void** avi_agent_GetRcstHandleAddr(avi_AVIndexAgent* agent) {
    return agent != nullptr ? reinterpret_cast<void**>(&head_of(agent)->rcstHandle) : nullptr;
}

void* avi_agent_GetOrigPropHandle(avi_AVIndexAgent* agent) {
    return agent != nullptr ? avi_man_GetOrigPropHandle(head_of(agent)->pAviFileMan) : nullptr;
}

uint32_t avi_agent_GetCurState(avi_AVIndexAgent* agent) {
    return agent != nullptr ? head_of(agent)->state : AVI_ERR_INTERNAL;
}
