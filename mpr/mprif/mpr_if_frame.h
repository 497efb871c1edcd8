// The common frame of the flat API's functions, private to the media core interface: the
// call record and API name line, the invalid-argument exit, the result's conversion with
// its error or "OutParam" lines, and the return record.
#pragma once

#include "mpr/mprif/cwrap_trace.h"
#include "mpr/mprif/mpr_if_conv.h"
#include "mpr/mprif/mpr_if_state.h"

class MprIfFrame {
public:
    enum Family { kMov, kAvi };

    MprIfFrame(Family family, UInt32 apiNo, UInt32 traceId) : m_family(family), m_apiNo(apiNo), m_id(traceId) {
        CWrapLogCall(traceId);
        PutApi(g_mprIfState.dbg);
    }

    static const MonCtrl* Dbg() { return g_mprIfState.dbg; }
    static const MonCtrl* Err() { return g_mprIfState.err; }

    // A required pointer is null (or a count is wrong): 5 or 4, with the error lines.
    UInt32 Invalid() {
        return Fail(m_family == kMov ? static_cast<UInt32>(MPR_MOV_ER_INVALID_PARAM)
                                     : static_cast<UInt32>(MPR_AVI_ER_INVALID_PARAM));
    }

    // The core's result converted; on failure the error lines, on success "OutParam" when
    // the function has out-values (the caller then prints them).
    UInt32 Convert(MPR::ErrCd core, bool hasOut) {
        UInt32 result = m_family == kMov ? ConvErrCdToMovEr(core) : ConvErrCdToAviEr(core);
        if (result != 0) {
            PutApi(Err());
            PutErr(Err(), result);
        } else if (hasOut) {
            CWrapPutOutParam(Dbg());
        }
        return result;
    }

    UInt32 Return(UInt32 result) {
        CWrapLogReturn(m_id, result);
        return result;
    }

    UInt32 Finish(MPR::ErrCd core) { return Return(Convert(core, false)); }

    UInt32 Fail(UInt32 result) {
        PutApi(Err());
        PutErr(Err(), result);
        return Return(result);
    }

private:
    void PutApi(const MonCtrl* ch) const {
        if (m_family == kMov) CWrapPutMovApi(ch, m_apiNo);
        else CWrapPutAviApi(ch, m_apiNo);
    }
    void PutErr(const MonCtrl* ch, UInt32 result) const {
        if (m_family == kMov) CWrapPutMovErr(ch, result);
        else CWrapPutAviErr(ch, result);
    }

    Family m_family;
    UInt32 m_apiNo;
    UInt32 m_id;
};

// The instance (checked created before use) and the debug channel.
inline MprIf& mprif_obj() { return *g_mprIfState.instance; }
inline const MonCtrl* mprif_dbg() { return g_mprIfState.dbg; }

#define MPRIF_MOV_CREATED()                                      \
    do {                                                         \
        if (g_mprIfState.instance == nullptr) return MPR_MOV_ER_SEQUENCE; \
    } while (0)
#define MPRIF_AVI_CREATED()                                      \
    do {                                                         \
        if (g_mprIfState.instance == nullptr) return MPR_AVI_ER_SEQUENCE; \
    } while (0)
