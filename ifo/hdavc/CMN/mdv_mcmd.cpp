/*
 * Connects the movie-metadata objects to the debug console. Init registers the command, the log
 * filter and the instance list; after that a typed "MDV" line reaches Mdv, which hands the rest of
 * the line to the sub-command table while the registry holds the current object.
 */
#include "ifo/hdavc/CMN/mdv_mcmd.h"

#include "ifo/framework/ifo_framework.h"
#include "mpr/utils/mpr_util_str.h"

namespace {
// Stands behind table entries that have no action and reports 1, as the help branch of Ls does.
int mdv_nothing(long, char**) { return 1; }
}  // namespace

const MonCmdTbl MdvMcmd::m_cmdSubTableMdv[] = {
    {"LS", &MdvMcmd::Ls, "Print and Change Instance List"},
    {"VIEW", &mdv_nothing, "RECMDV, PLAYMDV"},
    {"DEBUG", &mdv_nothing, "[{ALLON, ALLOFF}]"},
    {nullptr, nullptr, nullptr},
};

bool MdvMonLib::m_filterFlag = false;
MonFltTbl MdvMonLib::m_mdvFilter[] = {{"DEBUG", &MdvMonLib::m_filterFlag}, {nullptr, nullptr}};

int MdvMonLib::RegisterFilter() {
    MonLib::AddFilterGroup("MDV", m_mdvFilter);
    return MonLib::SetFilterFlag("MDV", "DEBUG", 0);
}

void MdvMcmd::Init() {
    MonLib::AddCmd("MDV", &MdvMcmd::Mdv, "MDV Test Command");
    MdvMonLib::RegisterFilter();
    // The check lets Init run again without adding a second list.
    if (!InsList::HasInstanceList(kListKind)) InsList::AddInstanceList(kListKind);
}

int MdvMcmd::Mdv(long argc, char** argv) {
    // The sub-commands run under the registry's lock, so the current object cannot go while
    // they use it.
    struct Call {
        long argc;
        char** argv;
        int result;
    } call{argc, argv, 0};
    // The callback captures nothing, so the arguments and the result travel through the context
    // pointer; call outlives it because the result is read right after this returns.
    bool ran = InsList::UseCurrentInstance(
        kListKind,
        [](void*, void* context) {
            auto* c = static_cast<Call*>(context);
            // Drops the command's own name: for "mdv ls 2" the sub-command sees "ls" first and "2"
            // in argv[1], where Ls looks.
            c->result = MonLib::ExecSubCmd(m_cmdSubTableMdv, c->argc - 1, c->argv + 1);
        },
        &call);
    if (!ran) {
        MonLib::PutStr("no exist instance.\r\n");
        return 0;
    }
    return call.result;
}

int MdvMcmd::Ls(long argc, char** argv) {
    if (argc >= 2 && MprUtil_StrCaseCmp(argv[1], "?") == 0) {
        MonLib::PutStr("Print List  : mdv ls\r\nChange List : mdv ls [ListNo]\r\n");
        return 1;
    }
    return InsList::LsCommand(kListKind, argc, argv);
}
