// The media core's event log pointed at a table of the test's own for the length of one
// test, and the records written meanwhile.
#pragma once

#include <vector>

#include "mpr/utils/mpr_log.h"

namespace player_test {

class LogCapture {
public:
    LogCapture() : m_saveInfo(log_template::m_pLogMngInfo), m_saveBuffer(log_template::m_pBuffer),
                   m_saveNum(log_template::m_tableNum) {
        log_template::m_pLogMngInfo = &m_info;
        log_template::m_pBuffer = m_records;
        log_template::m_tableNum = kNum;
    }
    ~LogCapture() {
        log_template::m_pLogMngInfo = m_saveInfo;
        log_template::m_pBuffer = m_saveBuffer;
        log_template::m_tableNum = m_saveNum;
    }
    // {main, sub, d1, d2, d3} of each record written.
    std::vector<std::vector<UInt32>> Records() const {
        std::vector<std::vector<UInt32>> out;
        for (UInt32 i = 0; i < m_info.index && i < kNum; ++i) {
            const UInt8* r = m_records + i * 16;
            auto word = [r](int at) { return UInt32(r[at] | r[at + 1] << 8); };
            out.push_back({r[5], word(6), word(8), word(10), word(12)});
        }
        return out;
    }

private:
    static constexpr UInt32 kNum = 64;
    LogMngInfo m_info{};
    UInt8 m_records[kNum * 16] = {};
    LogMngInfo* m_saveInfo;
    UInt8* m_saveBuffer;
    UInt32 m_saveNum;
};

}  // namespace player_test
