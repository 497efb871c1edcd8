// osdtables OUTPUT.cpp DESCRIPTION...: writes the display layer's id and string tables
// made from the scene descriptions. Status 1 with a message when a description cannot be
// read or the descriptions do not make whole tables.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/scenegen/osdgen.h"
#include "tools/scenegen/scenegen.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: osdtables OUTPUT.cpp DESCRIPTION...\n");
        return 1;
    }
    std::vector<scenegen::OsdDescription> all;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i]);
        if (!in) {
            std::fprintf(stderr, "osdtables: cannot read %s\n", argv[i]);
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        if (scenegen::is_resource_description(text.str())) continue;
        std::string plain, error;
        scenegen::OsdDescription osd;
        if (!scenegen::expand_osd(text.str(), &plain, &osd, &error)) {
            std::fprintf(stderr, "osdtables: %s: %s\n", argv[i], error.c_str());
            return 1;
        }
        all.push_back(osd);
    }
    std::string source, error;
    if (!scenegen::write_osd_tables(all, &source, &error)) {
        std::fprintf(stderr, "osdtables: %s\n", error.c_str());
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << source;
    if (!out) {
        std::fprintf(stderr, "osdtables: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
