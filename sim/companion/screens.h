// The camera's screens as the scenario verbs read them from its log of states entered
// (dev/blog_app: {screen type, state: 16 bits}). The numbers are the camera's own: its screen
// types and the states of its tables (the simulator's tests check each against them).
#pragma once

namespace sim::screens {

// Screen types.
constexpr int kTop = 1;
constexpr int kRec = 15;
constexpr int kRepair = 35;

// The top screen's states: the recording application up, the media repair screen, the change
// from one application to another under way.
constexpr int kTopRecording = 131;
constexpr int kTopRepair = 184;
constexpr int kTopChanging = 212;

// The recording screen's draw and idle states, a pair for each of its displays (the
// information display, the live view, the direct live view): the idle draws its screen again by
// entering the pair's draw state, which returns to the idle (a blinking indicator at each of
// its phases, a value the tick found changed). A screen that goes on between the two states
// of one pair stays where it is.
constexpr int kRecDrawIdle[][2] = {{321, 322}, {371, 372}, {421, 422}};

// The recording screen's live view at rest: a MOVIE pressed now starts a movie.
constexpr int kRecReady = 372;
// The movie's start: the live view's movie entry, the judge, the start.
constexpr int kMovieStarting[] = {392, 470, 461};
// A movie recording: MOVIE stops it (the exposure adjustment while recording too).
constexpr int kMovieRecording[] = {462, 469};
// The movie screen's states (the recording module's range): a movie starts, records or closes.
constexpr int kMovieStates[] = {461, 462, 463, 464, 466, 468, 469, 470};

// Repair states that wait for SET: "Recover the interrupted movie?", "Do not remove the card.
// Recover it now?", the question whether to give the movie up, "The repair takes about ...",
// the repair's end dialogs ("Database rebuilt.", its failures), the dialog whose SET cancels
// the repair of the second kind and the other questions of a check.
constexpr int kRepairQuestions[] = {1430, 1431, 1432, 1440, 1442, 1443, 1446, 1447, 1450,
                                    1452, 1454, 1455, 1456, 1457, 1459};
// Repair states whose dialog leaves by its own timer, SET taking nothing: waited out.
constexpr int kRepairTimed[] = {1437};

template <int N>
constexpr bool one_of(int value, const int (&set)[N]) {
    for (int v : set) {
        if (v == value) return true;
    }
    return false;
}

// Whether `from` and `to` are the draw and idle states of one display (either way): the
// recording screen drawn again over its idle, no change of screen.
constexpr bool redrawn_in_idle(int from, int to) {
    for (const auto& pair : kRecDrawIdle) {
        if ((from == pair[0] || from == pair[1]) && (to == pair[0] || to == pair[1])) return true;
    }
    return false;
}

}  // namespace sim::screens
