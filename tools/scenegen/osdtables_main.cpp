// osdtables OUTPUT.cpp DESCRIPTION...: writes the display layer's id and string tables
// made from the scene descriptions. Status 1 with a message when a description cannot be
// read or the descriptions do not make whole tables, 2 for a usage error (tools/cli).
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/cli/tool_cli.h"
#include "tools/scenegen/osdgen.h"
#include "tools/scenegen/scenegen.h"

namespace {

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: osdtables OUTPUT.cpp DESCRIPTION...\n"
                 "       osdtables --help\n"
                 "Writes the display layer's id and string tables (app/ui) made from the scene descriptions.\n"
                 "Exit status: 0 written, 1 a description that cannot be read or used, 2 a usage error.\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (tool::help_asked(argc, argv)) return tool::help(usage);
    if (argc < 3) return tool::usage_error(usage);
    std::vector<scenegen::OsdDescription> all;
    for (int i = 2; i < argc; ++i) {
        std::string text;
        if (tool::read_file("osdtables", argv[i], &text) != tool::kDone) return tool::kRefused;
        if (scenegen::is_resource_description(text)) continue;
        std::string plain, error;
        scenegen::OsdDescription osd;
        if (!scenegen::expand_osd(text, &plain, &osd, &error)) return tool::refuse("osdtables", argv[i], error);
        all.push_back(osd);
    }
    std::string source, error;
    if (!scenegen::write_osd_tables(all, &source, &error)) return tool::refuse("osdtables", argv[2], error);
    std::ofstream out(argv[1], std::ios::binary);
    out << source;
    if (!out) return tool::refuse_errno("osdtables", argv[1], errno);
    return tool::kDone;
}
