// scenegen OUTPUT_DIR DESCRIPTION...: writes the scenario or resource file each
// description names into OUTPUT_DIR. Status 1 with a message for a description that
// cannot be read or written.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/scenegen/osdgen.h"
#include "tools/scenegen/scenegen.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: scenegen OUTPUT_DIR DESCRIPTION...\n");
        return 1;
    }
    std::string out_dir = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i]);
        if (!in) {
            std::fprintf(stderr, "scenegen: cannot read %s\n", argv[i]);
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        std::vector<uint8_t> bytes;
        std::string file;
        if (scenegen::is_resource_description(text.str())) {
            scenegen::ResourceFile resources;
            if (scenegen::parse_resources(text.str(), &resources, &error)) bytes = scenegen::write_rsf(resources, &error);
            file = resources.file;
        } else {
            scenegen::Scene scene;
            std::string plain;
            scenegen::OsdDescription osd;
            if (scenegen::expand_osd(text.str(), &plain, &osd, &error) && scenegen::parse_scene(plain, &scene, &error))
                bytes = scenegen::write_qvf(scene, &error);
            file = scene.file;
        }
        if (bytes.empty()) {
            std::fprintf(stderr, "scenegen: %s: %s\n", argv[i], error.c_str());
            return 1;
        }
        std::ofstream out(out_dir + "/" + file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "scenegen: cannot write %s/%s\n", out_dir.c_str(), file.c_str());
            return 1;
        }
    }
    return 0;
}
