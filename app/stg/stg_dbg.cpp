// The settings debug menu ("Setting Menu Table"), reached from the test FIFO's "stgsrv".
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/stg/stg_local.h"
#include "app/sys/sys_dbg.h"

namespace {

constexpr const char* kUsageSetval = "[Usage] setval <area> <id(dec)> <value> [d/x]\n";
constexpr const char* kUsageGetval = "[Usage] getval <area> <id(dec)>\n";
constexpr const char* kUsageEnaval = "[Usage] enaval <id(dec)> <value> [d/x]\n";
constexpr const char* kUsageClrvals = "[Usage] clrvals <id(dec)>\n";
constexpr const char* kUsageSetvals = "[Usage] setvals <id(dec)> <value> [d/x]\n";
constexpr const char* kUsageGetvals = "[Usage] getvals <id(dec)> [index(dec)]\n";
constexpr const char* kUsageReset = "[Usage] reset <type(h)> [s/a]\n";
constexpr const char* kUsageRel = "[Usage] rel [0]\n";
constexpr const char* kUsageId = "[Usage] id [id(dec)]\n";
constexpr const char* kUsageVal = "[Usage] val <id(dec)> <value> [d/x]\n";

int32_t dec(const char* text) { return static_cast<int32_t>(std::strtol(text, nullptr, 10)); }
uint8_t hex(const char* text) { return static_cast<uint8_t>(std::strtoul(text, nullptr, 16)); }

// A value word: hexadecimal, or decimal when a trailing word is given that does not start
// with 'x'.
bool decimal_form(int32_t argc, const char* const* argv, int32_t trailing) {
    return argc > trailing && argv[trailing][0] != 'x';
}
uint8_t value_word(const char* text, bool decimal) { return decimal ? static_cast<uint8_t>(dec(text)) : hex(text); }

void print_value(int32_t area, int32_t id) {
    std::printf("area =%d, ID =%d (%s), enabled =%d\n", area, id, STG_GetParamName(id), STG_IsEnabled(id));
    uint8_t value = 0;
    if (STG_GetValue(area, id, &value) != STG_OK) return;
    std::printf("  --> val = %d 0x%x\n", value, value);
    uint16_t seconds = 0;
    int32_t rc = STG_NG;
    if (id == STG_PARAM_ID_AUTO_REVIEW) rc = STG_GetAutoReviewSec(area, id, &seconds);
    else if (id == STG_PARAM_ID_SLIDE_SHOW_INTERVAL || id == STG_PARAM_ID_INFO_DISP_TIME) rc = STG_GetSecValue(area, id, &seconds);
    else if (id == STG_PARAM_ID_POWER_SAVE_LV || id == STG_PARAM_ID_POWER_SAVE_OVF) rc = STG_GetPowerSaveSec(area, id, &seconds);
    if (rc == STG_OK) std::printf("  --> %d sec.\n", seconds);
}

void print_entry(int32_t id, int32_t n) {
    uint8_t value = 0;
    int32_t enabled = 0;
    if (STG_GetValueListItem(id, n, &value, &enabled) == STG_OK) {
        std::printf("  --> [%2d] enum =0x%02X, enabled =%d\n", n, value, enabled);
    }
}

void print_list(int32_t id) {
    int32_t count = STG_GetValueListCount(id);
    std::printf("%s = %d\n", "number of enum", count);
    for (int32_t n = 0; n < count; ++n) print_entry(id, n);
}

int32_t cmd_ver(int32_t, const char* const*) {
    std::printf(": RS-232C Serial Debug Monitor Ver. ");
    std::printf("0.02");
    std::printf(": Current Command Table = Setting Menu Table\n");
    std::printf(": (%s %s)\n", __DATE__, __TIME__);
    return 0;
}

int32_t cmd_help(int32_t, const char* const*);

int32_t cmd_setval(int32_t argc, const char* const* argv) {
    if (argc != 4 && argc != 5) {
        std::printf("%s", kUsageSetval);
        return 0;
    }
    bool decimal = decimal_form(argc, argv, 4);
    std::printf(decimal ? "Set parameter value (dec) ...\n\n" : "Set parameter value (hex) ...\n\n");
    int32_t area = dec(argv[1]);
    int32_t id = dec(argv[2]);
    int32_t rc = STG_SetValue(area, id, value_word(argv[3], decimal));
    if (rc == STG_ERR_INVALID_RANGE) std::printf("  --> STG_ERR_INVALID_RANGE !!\n");
    else if (rc != STG_OK) std::printf("%s", kUsageSetval);
    print_value(area, id);
    std::printf("completed.\n");
    return 0;
}

int32_t cmd_getval(int32_t argc, const char* const* argv) {
    if (argc != 3) {
        std::printf("%s", kUsageGetval);
        return 0;
    }
    print_value(dec(argv[1]), dec(argv[2]));
    return 0;
}

int32_t cmd_enaval(int32_t argc, const char* const* argv) {
    if (argc != 3 && argc != 4) {
        std::printf("%s", kUsageEnaval);
        return 0;
    }
    int32_t id = dec(argv[1]);
    bool decimal = decimal_form(argc, argv, 3);
    uint8_t value = value_word(argv[2], decimal);
    int32_t enabled = STG_IsEnabled(id);
    std::printf("ID =%d (%s), enabled = %s[%d]\n", id, STG_GetParamName(id), STG_GetBoolName(enabled), enabled);
    int32_t value_enabled = STG_IsValueEnabled(id, value);
    if (decimal) std::printf("val =%d --> enabled = %s[%d]\n", value, STG_GetBoolName(value_enabled), value_enabled);
    else std::printf("val =0x%02X --> enabled = %s[%d]\n", value, STG_GetBoolName(value_enabled), value_enabled);
    return 0;
}

int32_t cmd_nothing(int32_t, const char* const*) { return 0; }

int32_t cmd_clrvals(int32_t argc, const char* const* argv) {
    if (argc != 2) {
        std::printf("%s", kUsageClrvals);
        return 0;
    }
    int32_t id = dec(argv[1]);
    std::printf("ID =%d (%s)\n", id, STG_GetParamName(id));
    if (STG_ClearValueList(id) == STG_OK) {
        std::printf("clear completed.\n\n");
        print_list(id);
    } else {
        std::printf("cannot clear the ID.\n");
    }
    return 0;
}

int32_t cmd_setvals(int32_t argc, const char* const* argv) {
    if (argc != 3 && argc != 4) {
        std::printf("%s", kUsageSetvals);
        return 0;
    }
    int32_t id = dec(argv[1]);
    bool decimal = decimal_form(argc, argv, 3);
    std::printf(decimal ? "value (dec) ...\n" : "value (hex) ...\n");
    if (STG_AddValueToList(id, value_word(argv[2], decimal)) == STG_OK) {
        std::printf("completed.\n\n");
        print_list(id);
    } else {
        std::printf("%s", kUsageSetvals);
    }
    return 0;
}

int32_t cmd_getvals(int32_t argc, const char* const* argv) {
    if (argc != 2 && argc != 3) {
        std::printf("%s", kUsageGetvals);
        return 0;
    }
    int32_t id = dec(argv[1]);
    std::printf("ID =%d (%s)\n", id, STG_GetParamName(id));
    if (argc == 2) print_list(id);
    else print_entry(id, dec(argv[2]));
    return 0;
}

int32_t cmd_printvals(int32_t argc, const char* const* argv) {
    int32_t area = argc > 1 ? dec(argv[1]) : 0;
    for (int32_t id = 0; id < STG_PARAM_ID_NUM; ++id) {
        uint8_t value = 0;
        if (STG_GetValue(area, id, &value) != STG_OK) break;
        std::printf("ID =%03d (%30s), enabled =%d ", id, STG_GetParamName(id), STG_IsEnabled(id));
        std::printf(" val = %4d 0x%02x\n", value, value);
    }
    return 0;
}

int32_t print_reset_done(int32_t status) {
    std::printf("CALLBACK done. (stat =%d)\n", status);
    return 0;
}

int32_t cmd_reset(int32_t argc, const char* const* argv) {
    struct Kind {
        int32_t kind;
        const char* text;
    };
    static constexpr Kind kKinds[] = {{STG_RESET_AUTO, "reset AUTO MODE"},   {STG_RESET_SCENE, "reset SCENE MODE"},
                                      {STG_RESET_REC, "reset REC MODE"},     {STG_RESET_CUSTOM, "reset CUSTOM"},
                                      {STG_RESET_DEFAULT, "reset DEFAULT"},  {STG_RESET_INITIAL, "reset INITIAL"}};
    const Kind* chosen = nullptr;
    if (argc == 2 || argc == 3) {
        int32_t kind = static_cast<int32_t>(std::strtol(argv[1], nullptr, 16));
        for (const Kind& k : kKinds) {
            if (k.kind == kind) chosen = &k;
        }
    }
    if (chosen == nullptr) {
        std::printf("%s", kUsageReset);
        return 0;
    }
    std::printf("%s", chosen->text);
    if (argc == 3 && argv[2][0] == 'a') {
        std::printf(" (ASYNC)...\n");
        STG_ResetAsync(chosen->kind, print_reset_done);
    } else {
        std::printf(" (sync)...\n");
        STG_Reset(chosen->kind);
    }
    std::printf("done.\n");
    return 0;
}

int32_t cmd_ss(int32_t argc, const char* const*) {
    if (argc > 2) std::printf("[Usage] ss [0]\n");
    return 0;
}

int32_t cmd_rel(int32_t argc, const char* const* argv) {
    if (argc > 2 || (argc == 2 && std::strcmp(argv[1], "0") != 0)) {
        std::printf("%s", kUsageRel);
        return 0;
    }
    if (argc == 2) stg_ClearReleaseLock();
    std::printf(stg_ReleaseLockHeld() ? "release: LOCKING !!!\n" : "release: unlock\n");
    return 0;
}

// False once an id without a registered name was listed.
bool print_id(int32_t id) {
    const char* name = STG_GetParamName(id);
    if (!(name[0] >= 'A' && name[0] <= 'Z')) {
        std::printf("%s = %d\n", "    i must register the name. id", id);
        return false;
    }
    std::printf("%s = %d\n", name, id);
    std::printf(STG_IsEnabled(id) ? "    enabled.\n" : "    DISABLED.\n");
    uint8_t max = 0;
    uint8_t min = 0;
    uint8_t step = 0;
    if (STG_GetRange(id, &max, &min, &step) == STG_OK) {
        std::printf("    max =%d, min =%d, step =%d\n", max, static_cast<int8_t>(min), step);
    } else {
        std::printf("    not NUMERIC.\n");
    }
    uint8_t value = 0;
    if (STG_GetValue(0, id, &value) != STG_OK) std::printf("    area not assigned !!!!!!!!!!!\n");
    return true;
}

int32_t cmd_id(int32_t argc, const char* const* argv) {
    if (argc > 2) {
        std::printf("%s", kUsageId);
        return 0;
    }
    if (argc == 2) {
        print_id(dec(argv[1]));
        return 0;
    }
    for (int32_t id = 0; id < STG_PARAM_ID_NUM && print_id(id); ++id) {
    }
    return 0;
}

int32_t cmd_val(int32_t argc, const char* const* argv) {
    if (argc != 3 && argc != 4) {
        std::printf("%s", kUsageVal);
        return 0;
    }
    int32_t id = dec(argv[1]);
    uint8_t value = hex(argv[2]);
    std::printf("%s = %d\n", STG_GetParamName(id), id);
    std::printf(STG_IsValueEnabled(id, value) ? "    val = %d : enabled.\n" : "    val = %d : DISABLED.\n", value);
    return 0;
}

int32_t cmd_param_id(int32_t, const char* const*) {
    for (int32_t id = 0; id < STG_PARAM_ID_NUM; ++id) std::printf("%45s, %4d, 0x%02x\n", STG_GetParamName(id), id, id);
    return 0;
}

int32_t cmd_exit(int32_t, const char* const*) {
    SYS_DbgExit();
    return 0;
}

const SysDbgMenuRow kSettingMenuTable[18] = {
    {"ver", cmd_ver, "Display current version."},
    {"help", cmd_help, "Show this help."},
    {"setval", cmd_setval, "Set parameter value."},
    {"getval", cmd_getval, "Show parameter value."},
    {"enaval", cmd_enaval, "Show attribute of parameter value."},
    {"getshm", cmd_nothing, "Show value in shared memory."},
    {"clrvals", cmd_clrvals, "Clear enum of parameter."},
    {"setvals", cmd_setvals, "Set enum of parameter."},
    {"getvals", cmd_getvals, "Show enum of parameter."},
    {"printvals", cmd_printvals, "Show parameter."},
    {"reset", cmd_reset, "Reset all parameter value."},
    {"ss", cmd_ss, "Show status of sync."},
    {"rel", cmd_rel, "Show status of release."},
    {"id", cmd_id, "Show parameter ID, attribute."},
    {"val", cmd_val, "Show infomation of parameter value."},
    {"tbl", cmd_nothing, "Show infomation of internal tables."},
    {"paramId", cmd_param_id, "Show paramId."},
    {"exit", cmd_exit, "Go to Top Menu."},
};

int32_t cmd_help(int32_t, const char* const*) {
    std::printf("\n*** Help ***\n");
    for (const SysDbgMenuRow& row : kSettingMenuTable) std::printf("%s\t:\t%s\n", row.name, row.help);
    return 0;
}

}  // namespace

int32_t STG_DbgMenu(int32_t argc, const char* const* argv) {
    if (argc > 0 && argv != nullptr && argv[0] != nullptr) {
        for (const SysDbgMenuRow& row : kSettingMenuTable) {
            if (std::strncmp(row.name, argv[0], sizeof row.name) == 0) return row.handler(argc, argv);
        }
    }
    std::printf("Unknown Command\n");
    return cmd_help(argc, argv);
}
