// scenegen OUTPUT_DIR DESCRIPTION...: writes the scenario or resource file each
// description names into OUTPUT_DIR. Status 1 with a message for a description that
// cannot be read or written, 2 for a usage error (tools/cli).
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
                 "usage: scenegen OUTPUT_DIR DESCRIPTION...\n"
                 "       scenegen --help\n"
                 "Writes the scenario (.qvf) or resource (.rsf) file each scene description names into\n"
                 "OUTPUT_DIR (the build runs it over gui/scenes; gui/FORMAT.md gives the format).\n"
                 "Exit status: 0 written, 1 a description that cannot be read, used or written, 2 a usage error.\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (tool::help_asked(argc, argv)) return tool::help(usage);
    if (argc < 3) return tool::usage_error(usage);
    std::string out_dir = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::string text;
        if (tool::read_file("scenegen", argv[i], &text) != tool::kDone) return tool::kRefused;
        std::string error;
        std::vector<uint8_t> bytes;
        std::string file;
        if (scenegen::is_resource_description(text)) {
            scenegen::ResourceFile resources;
            if (scenegen::parse_resources(text, &resources, &error)) bytes = scenegen::write_rsf(resources, &error);
            file = resources.file;
        } else {
            scenegen::Scene scene;
            std::string plain;
            scenegen::OsdDescription osd;
            if (scenegen::expand_osd(text, &plain, &osd, &error) && scenegen::parse_scene(plain, &scene, &error))
                bytes = scenegen::write_qvf(scene, &error);
            file = scene.file;
        }
        if (bytes.empty()) return tool::refuse("scenegen", argv[i], error);
        std::ofstream out(out_dir + "/" + file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) return tool::refuse_errno("scenegen", out_dir + "/" + file, errno);
    }
    return 0;
}
