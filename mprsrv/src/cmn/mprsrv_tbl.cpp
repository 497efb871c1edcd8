// The category tables are kept as text in the category folders and built once at start:
//   modes        "1 NUTRL, 2 MOUNT, ..."
//   transitions  one row a current mode: "NUTRL | MOUNT -> 1: MOUNT / 1; LOAD -> 1: MOUNT / 1"
//   two-level    "LOAD: 1 -> NUTRL, 4 -> MOUNT; OPEN: 1 -> NUTRL"
//   cancels      "LOAD: NUTRL, OPEN; OPEN: NUTRL"
//   charts       one a chart: "3 | start -> 3; 1 _MPR_LOAD (1 -> 4, cancel -> 1); 255 _LOADEND"
// A key or value is a mode name of the category, "cancel", or a number (decimal or 0x...).
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "mprsrv/src/cmn/mprsrv_log.h"
#include "mprsrv/src/cmn/mprsrv_tc.h"

namespace {

std::string tbl_trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\n");
    if (first == std::string::npos) return "";
    size_t last = text.find_last_not_of(" \t\n");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> tbl_split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator)) {
        part = tbl_trim(part);
        if (!part.empty()) parts.push_back(part);
    }
    return parts;
}

class TblParser {
public:
    TblParser(MprsrvCtgTables* tables) : tables_(tables) {}

    bool value(const std::string& word, uint32_t* out) const {
        std::string name = tbl_trim(word);
        if (name.empty()) return false;
        if (name == "cancel") {
            *out = MPRSRV_TCEV_CANCEL;
            return true;
        }
        for (const auto& mode : tables_->modes) {
            if (mode.second == name) {
                *out = mode.first;
                return true;
            }
        }
        char* end = nullptr;
        unsigned long number = std::strtoul(name.c_str(), &end, 0);
        if (end == nullptr || *end != '\0') return false;
        *out = static_cast<uint32_t>(number);
        return true;
    }

    void fault(const char* what, const std::string& text) const {
        mprsrv_ErrRecord("src/cmn/tsk_mprsrv.c", "mprsrv_BuildTables", 0, 1);
        mprsrv_Log(0, "  !!!%s table %s: %s!!!", tables_->name, what, text.c_str());
    }

    // "a -> b" with keys turned through `outcome` (chart outcomes 1..4 become their events).
    bool arrow(const std::string& text, uint32_t* key, uint32_t* to, bool outcome) const {
        size_t at = text.find("->");
        if (at == std::string::npos) return false;
        if (!value(text.substr(at + 2), to)) return false;
        if (outcome && tbl_trim(text.substr(0, at)) == "start") {
            *key = MPRSRV_TCEV_START;
            return true;
        }
        if (!value(text.substr(0, at), key)) return false;
        if (outcome && *key >= 1 && *key <= 4) *key = MPRSRV_TCEV_OUT1 + *key - 1;
        return true;
    }

    void modes(const char* text) {
        for (const std::string& row : tbl_split(text, ',')) {
            std::istringstream words(row);
            uint32_t mode = 0;
            std::string name;
            words >> mode >> name;
            if (mode == 0 || name.empty()) fault("mode", row);
            else tables_->modes[mode] = name;
        }
    }

    void twoLevel(const char* text, MprsrvTwoLevel* table) {
        if (text == nullptr) return;
        for (const std::string& row : tbl_split(text, ';')) {
            size_t colon = row.find(':');
            uint32_t key = 0;
            if (colon == std::string::npos || !value(row.substr(0, colon), &key)) {
                fault("row", row);
                continue;
            }
            MprsrvKeyMap& list = (*table)[key];
            for (const std::string& entry : tbl_split(row.substr(colon + 1), ',')) {
                uint32_t from = 0, to = 0;
                if (arrow(entry, &from, &to, false)) list[from] = to;
                else fault("entry", entry);
            }
        }
    }

    void cancels(const char* text) {
        if (text == nullptr) return;
        for (const std::string& row : tbl_split(text, ';')) {
            size_t colon = row.find(':');
            uint32_t key = 0;
            if (colon == std::string::npos || !value(row.substr(0, colon), &key)) {
                fault("cancel", row);
                continue;
            }
            for (const std::string& entry : tbl_split(row.substr(colon + 1), ',')) {
                uint32_t mode = 0;
                if (value(entry, &mode)) tables_->cancel[key].push_back(mode);
                else fault("cancel", entry);
            }
        }
    }

    void transitions(const char* const* rows) {
        tables_->tcinfo.assign(1, MprsrvTcInfo{0, 0});
        for (; rows != nullptr && *rows != nullptr; ++rows) {
            std::string row = *rows;
            size_t bar = row.find('|');
            uint32_t from = 0;
            if (bar == std::string::npos || !value(row.substr(0, bar), &from)) {
                fault("transition", row);
                continue;
            }
            for (const std::string& entry : tbl_split(row.substr(bar + 1), ';')) {
                // "FINAL -> N: NEXT / ID"
                size_t at = entry.find("->"), colon = entry.find(':'), slash = entry.find('/');
                uint32_t final = 0, number = 0, next = 0, id = 0;
                if (at == std::string::npos || colon == std::string::npos || slash == std::string::npos ||
                    !value(entry.substr(0, at), &final) || !value(entry.substr(at + 2, colon - at - 2), &number) ||
                    !value(entry.substr(colon + 1, slash - colon - 1), &next) || !value(entry.substr(slash + 1), &id) ||
                    number == 0 || number > 255) {
                    fault("transition", entry);
                    continue;
                }
                tables_->tctbl[from][final] = number;
                if (tables_->tcinfo.size() <= number) tables_->tcinfo.resize(number + 1, MprsrvTcInfo{0, 0});
                tables_->tcinfo[number] = MprsrvTcInfo{next, id};
            }
        }
    }

    void charts(const char* const* rows) {
        for (; rows != nullptr && *rows != nullptr; ++rows) {
            std::string row = *rows;
            size_t bar = row.find('|');
            uint32_t id = 0;
            if (bar == std::string::npos || !value(row.substr(0, bar), &id)) {
                fault("chart", row);
                continue;
            }
            MprsrvChart chart;
            for (const std::string& entry : tbl_split(row.substr(bar + 1), ';')) {
                if (entry.compare(0, 5, "start") == 0) {
                    uint32_t key = 0;
                    if (!arrow(entry, &key, &chart.first, true)) fault("chart start", entry);
                    continue;
                }
                std::istringstream words(entry);
                uint32_t step = 0;
                MprsrvTcStep tcStep;
                words >> step >> tcStep.command;
                size_t open = entry.find('('), close = entry.find(')');
                if (step == 0 || tcStep.command.empty()) {
                    fault("step", entry);
                    continue;
                }
                if (open != std::string::npos && close != std::string::npos && close > open) {
                    for (const std::string& out : tbl_split(entry.substr(open + 1, close - open - 1), ',')) {
                        uint32_t event = 0, next = 0;
                        // An outcome listed twice keeps its first next step.
                        if (arrow(out, &event, &next, true)) tcStep.next.emplace(event, next);
                        else fault("outcome", out);
                    }
                }
                chart.steps[step] = tcStep;
            }
            tables_->charts[id] = chart;
        }
    }

private:
    MprsrvCtgTables* tables_;
};

}  // namespace

MprsrvCtgTables mprsrv_BuildTables(const MprsrvTableText& text) {
    MprsrvCtgTables tables;
    tables.category = text.category;
    tables.name = text.name;
    TblParser parser(&tables);
    parser.modes(text.modes);
    parser.transitions(text.transitions);
    parser.twoLevel(text.results, &tables.tcresult);
    parser.twoLevel(text.asyncs, &tables.async);
    parser.twoLevel(text.fmasyncs, &tables.fmasync);
    parser.twoLevel(text.fmtcs, &tables.fmtc);
    parser.cancels(text.cancels);
    parser.charts(text.charts);
    return tables;
}
