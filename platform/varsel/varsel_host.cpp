#include "platform/varsel/varsel_host.h"

#include <cstring>

#include "platform/osal/osal.h"

int32_t varsel_host_request(const void* request, size_t length, uint8_t* reply, int32_t timeout_ms) {
    if (request == nullptr || length > VARSEL_HOST_MSG_SIZE) return OSAL_E_PAR;
    void* msg = nullptr;
    int32_t rc = osal_valloc_msg_wait(VARSEL_HOST_REQUEST_QUEUE, VARSEL_HOST_MSG_SIZE, &msg);
    if (rc != OSAL_E_OK) return rc;
    std::memcpy(msg, request, length);
    rc = osal_snd_msg(VARSEL_HOST_REQUEST_QUEUE, msg);
    if (rc != OSAL_E_OK) {
        osal_free_msg(VARSEL_HOST_REQUEST_QUEUE, msg);
        return rc;
    }
    void* answer = nullptr;
    rc = osal_rcv_msg_tmo(VARSEL_HOST_REPLY_QUEUE, &answer, timeout_ms);
    if (rc != OSAL_E_OK) return rc;
    if (reply != nullptr) *reply = *static_cast<uint8_t*>(answer);
    return osal_free_msg(VARSEL_HOST_REPLY_QUEUE, answer);
}
