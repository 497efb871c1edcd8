// The scenario verbs of the scene and the microphone:
//
//   scene FILE        a picture (JPEG, PNG) or a movie (MP4, MTS, y4m, ...) before the sensor
//   scene pattern     the moving colour bars, for every road
//   scene card        the companion's own test pictures (the scene at the machine's start)
//   mic FILE          the microphone hears a sound file (its first sound stream), looping
//   mic tone          the recordings' 1 kHz tone (the microphone at the machine's start)
//   mic silence       nothing
//
// FILE is below $CAMERA_ROOT unless absolute. The check finds a missing file before the run;
// a file that does not decode fails its line with the reason, and the scene or the
// microphone stays as it was.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/sys/sys.h"
#include "sim/scenario/scenario.h"
#include "sim/scene/scene.h"

namespace sim {

namespace {

std::string scene_verb_path(const std::string& path) { return path[0] == '/' ? path : sys::root() + "/" + path; }

// The reason a FILE word names no file to read, or "".
std::string file_problem(const char* verb, const std::string& word) {
    if (word.empty()) return std::string(verb) + ": an empty file name";
    struct stat st {};
    const std::string path = scene_verb_path(word);
    if (::stat(path.c_str(), &st) != 0) return std::string(verb) + ": " + word + ": no such file";
    if (!S_ISREG(st.st_mode)) return std::string(verb) + ": " + word + ": not a file";
    if (st.st_size == 0) return std::string(verb) + ": " + word + ": an empty file";
    return std::string();
}

std::string scene_step(const std::vector<std::string>& args, bool run) {
    if (args.size() != 1) return "scene FILE, scene pattern or scene card";
    const std::string& what = args[0];
    if (what == "card" || what == "pattern") {
        if (run) what == "card" ? scene_use_card() : scene_use_pattern();
        return std::string();
    }
    if (std::string why = file_problem("scene", what); !why.empty()) return why;
    if (!run) return std::string();
    std::string why;
    SceneHandle scene = scene_open(scene_verb_path(what), &why);
    if (!scene) return "scene: " + what + ": " + why;
    scene_use(std::move(scene));
    return std::string();
}

std::string mic_step(const std::vector<std::string>& args, bool run) {
    if (args.size() != 1) return "mic FILE, mic tone or mic silence";
    const std::string& what = args[0];
    if (what == "tone" || what == "silence") {
        if (run) what == "tone" ? mic_use_tone() : mic_use_silence();
        return std::string();
    }
    if (std::string why = file_problem("mic", what); !why.empty()) return why;
    if (!run) return std::string();
    std::string why;
    MicHandle mic = mic_open(scene_verb_path(what), &why);
    if (!mic) return "mic: " + what + ": " + why;
    mic_use(std::move(mic));
    return std::string();
}

}  // namespace

void scene_register_verbs() {
    scenario_register_step_verb("scene", scene_step);
    scenario_register_step_verb("mic", mic_step);
}

}  // namespace sim
