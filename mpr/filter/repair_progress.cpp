#include "mpr/filter/repair_progress.h"

RepairProgress::CallBack RepairProgress::mp_callBackForRepair = nullptr;
void* RepairProgress::mp_this = nullptr;
UInt32 RepairProgress::m_repairProgData = 0;
UInt32 RepairProgress::m_rate1 = 0;
UInt32 RepairProgress::m_rate2 = 0;
UInt32 RepairProgress::m_rate3 = 0;
MonCtrl RepairProgress::m_msgErr("RepairProgE", true);
MonCtrl RepairProgress::m_msgWarn("RepairProgW", false);
MonCtrl RepairProgress::m_msgMon("RepairProgM", true);

void RepairProgress::Init() {
    m_repairProgData = 0;
    m_rate1 = m_rate2 = m_rate3 = 0;
    mp_callBackForRepair = nullptr;
    mp_this = nullptr;
}

void RepairProgress::SetCallBack(CallBack callback, void* user) {
    if (mp_callBackForRepair != nullptr) {
        m_msgErr.PutStr("CallBackFunc has already set!\r\n");
        return;
    }
    mp_callBackForRepair = callback;
    mp_this = user;
}

void RepairProgress::ClearCallBack() {
    mp_callBackForRepair = nullptr;
    mp_this = nullptr;
}

void RepairProgress::SetRate(UInt32 a, UInt32 b, UInt32 c) {
    UInt64 total = static_cast<UInt64>(a) + b + c;
    if (total == 0) {
        m_rate1 = m_rate2 = m_rate3 = 0;
        return;
    }
    m_rate1 = static_cast<UInt32>(static_cast<UInt64>(a) * 100 / total);
    m_rate2 = static_cast<UInt32>((static_cast<UInt64>(b) + c) * 100 / total);
    m_rate3 = 0;
}

void RepairProgress::StartStage3() { m_rate3 = m_repairProgData <= 100 ? 100 - m_repairProgData : 0; }

void RepairProgress::Update(UInt32 stage, UInt32 total, UInt32 current) {
    Int64 value = 0;
    if (current == total) {
        if (stage == 1) value = m_rate1;
        else if (stage == 2) value = static_cast<Int64>(m_rate1) + m_rate2;
        else if (stage == 3) value = 99;
        else return;
    } else {
        if (total == 0) return;
        if (stage == 1) {
            value = static_cast<Int64>(static_cast<UInt64>(current) * m_rate1 / total);
        } else if (stage == 2) {
            value = static_cast<Int64>(static_cast<UInt64>(current) * m_rate2 / total) + m_rate1;
        } else if (stage == 3) {
            value = static_cast<Int64>(static_cast<UInt64>(current) * m_rate3 / total) - m_rate3 + 100;
        } else {
            return;
        }
    }
    // Values past the end (a current above its total) stay below the completion.
    if (value > 99 || value < 0) value = 99;
    if (static_cast<UInt32>(value) <= m_repairProgData) return;
    m_repairProgData = static_cast<UInt32>(value);
    if (mp_callBackForRepair != nullptr) mp_callBackForRepair(m_repairProgData, mp_this);
}

void RepairProgress::Complete() {
    m_repairProgData = 100;
    if (mp_callBackForRepair != nullptr) mp_callBackForRepair(m_repairProgData, mp_this);
}

void RepairProgress::PrintStatus() {
    m_msgMon.PutStr("RepairProgress Status\r\n");
    m_msgMon.PutStr("Progress = ");
    m_msgMon.PutDec(m_repairProgData);
    m_msgMon.PutStr(" [%]\r\n");
}
