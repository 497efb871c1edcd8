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
