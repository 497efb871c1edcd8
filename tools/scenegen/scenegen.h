// The scene writer: turns scene descriptions into scenario files (.qvf), the resource
// file (.rsf) and SWF-subset movies. Written independently of the engine's readers (it
// shares no code with them), so that each checks the other.
//
// Description format (one statement a line, "#" starts a comment; see gui/FORMAT.md):
//   scenario FILE [compressed] [packed] [minor N]   the file to write
//   screen W H / rate FPS                           scene size and frame rate
//   root frames N ... end                           the root movie clip
//   clip NAME frames N [place A B] ... end          a movie clip child (placed on [A, B))
//   bitmap NAME W H [compressed] [place A B]        a bitmap child (RGBA4444)
//   movie NAME frames N [labels a,b] [text] [bitmap] [always] [resource I] [place A B]
//         [stage W H] [rect 0xRRGGBBAA] [at X Y] [graphics] [glyphs] [font H]
//                                                   a movie: its stage, a rectangle filling
//                                                   it, its position in pixels; a graphics
//                                                   movie follows its clip's frames; a
//                                                   glyphs movie is a digit cell (see
//                                                   kGlyphFrames); a text movie's font is
//                                                   as high as its stage unless `font`
//                                                   gives its height (a box of lines)
//   clip NAME movie [frames N] [labels a,b] [stage W H] [rect C] [rects C1,C2..] [at X Y]
//         ... end                                   a movie whose content is its children:
//                                                   each child (clip or movie) is a named
//                                                   sprite of the one SWF, placed at its
//                                                   `at` offset on the frames of its
//                                                   `place` range; `rects` gives a colour a
//                                                   frame (0: none) for the stage-sized
//                                                   rectangle (`over`: above the children),
//                                                   `text` makes a text sprite; `bar`
//                                                   grows the rectangle from the left
//                                                   with the frames (none on the first,
//                                                   the whole stage on the last);
//                                                   `marks m1,m2..` gives a sprite one
//                                                   short label a frame instead (an icon;
//                                                   quoted when a label holds a space)
//   on frame N[,N...] / on event ID / on key CODE ... end   an action program
//   clear R G B A                                   the screen's clear colour (bytes)
//   background frame|bars|checker [COLOUR [SIZE]] [compressed]
//                                                   the screen's background texture
//                                                   (RGBA4444 words; frame: a border of SIZE
//                                                   pixels around a transparent inside)
//   button NAME W H at X Y ... end                  a button child: its hit rectangle of W x H
//                                                   pixels with its top left corner at (X, Y)
//   on release ... end                              a button's release program
// Actions: play, stop, show, hide, goto N, gotoplay N, gotostop N, label L, labelplay L,
// labelstop L (each with an optional target path), post ID [PATH], send ID [PATH],
// postall ID, sendall ID, fscommand CMD ARG, param VALUE, fire, trace, clear,
// set VAR VALUE, load INDEX NAME, unload NAME, timer ID SECONDS, untimer ID,
// text "TEXT" [PATH], modal [PATH], unmodal. Values are numbers or "strings".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scenegen {

struct Action {
    std::string op;
    std::vector<std::string> args;
};

struct Program {
    int kind = 1;   // 1 frame actions, 3 button released, 4 key pressed, 5 engine event
    uint32_t key = 0;
    std::vector<uint32_t> frames;  // kind 1: the frames that run it
    std::vector<Action> actions;
};

struct Item {
    enum Kind { Clip, Bitmap, Movie, Button } kind = Clip;
    std::string name;
    uint32_t frames = 1;
    uint32_t first = 1, end = 0xFFFFFFFF;  // placement
    bool compressed = false;               // bitmaps
    uint16_t width = 8, height = 8;        // bitmaps
    std::vector<std::string> labels;       // movies
    bool text = false, always = false;     // movies
    bool bitmap = false;                   // movies: content of one bitmap item
    int32_t resource = -1;                 // movies: resource entry instead of inline data
    // Movies: the stage (0 x 0: the default 64 x 32) and what it shows: a rectangle of
    // rectColour (R G B A from the most significant byte) over the whole stage when set.
    uint16_t stageWidth = 0, stageHeight = 0;
    bool hasRect = false;
    uint32_t rectColour = 0;
    bool hasPosition = false;              // movies: placed at (x, y) of their parent
    bool graphics = false;                 // movies: follow the placing clip's timeline
    // Movies whose content is their children (`clip NAME movie`): the rectangle's colour on
    // each frame (0 none; frames past the list keep the last), for the item and its sprites.
    bool nested = false;
    std::vector<uint32_t> frameColours;
    // A sprite's mark a frame: a short label of printable characters drawn as a static text
    // the stage's height (a dialog's icon), in place of the frame's rectangle.
    std::vector<std::string> frameMarks;
    bool over = false;  // the rectangle lies over the children (a veil), not under them
    // The rectangle grows from the left with the frames: none on the first frame, the whole
    // stage on the last (a progress gauge whose frame k + 1 shows k of frames - 1 steps).
    bool bar = false;
    bool glyphs = false;                   // movies: a digit cell, one labelled frame a glyph
    uint16_t fontHeight = 0;               // text movies: the font's height (0: the stage's)
    // Movies: these bytes instead of a made movie (a nested movie keeps the character list
    // made from its children: the bytes should hold the same sprites, nested_movie's SWF
    // with more in it).
    std::vector<uint8_t> swf;
    int32_t x = 0, y = 0;                  // buttons: the hit rectangle's top left corner
    std::vector<Item> children;
    std::vector<Program> programs;
};

// The screen's background texture, made of RGBA4444 words.
struct Background {
    enum Kind { None, Frame, Bars, Checker } kind = None;
    uint16_t colour = 0xFFFF;
    uint16_t colour2 = 0x000F;
    uint32_t size = 16;
    bool compressed = false;
};

struct Scene {
    std::string file;
    uint16_t minor = 13;
    bool compressed = false;
    bool packed = false;
    uint16_t width = 640, height = 480, rate = 30;
    Item root;
    bool hasClear = false;
    uint8_t clear[4] = {0, 0, 0, 0};  // R, G, B, A
    Background background;
};

// The background texture's pixels, top row first.
std::vector<uint16_t> background_pixels(const Scene& scene);

struct ResourceItem {
    uint8_t type = 2;  // 0/1 bitmap data, 2 movie data
    bool compressed = false;
    std::vector<uint8_t> data;
};
struct ResourceFile {
    std::string file;
    std::vector<ResourceItem> items;
};

// Raw deflate (zlib without header, window bits -15), as the decompressor expects.
std::vector<uint8_t> deflate_raw(const std::vector<uint8_t>& data);
// An uncompressed SWF ("FWS", version 3) of `frames` frames with the given frame labels
// (label i names frame i + 1), a stage of width x height pixels.
std::vector<uint8_t> write_swf(uint32_t frames, const std::vector<std::string>& labels, uint16_t width,
                               uint16_t height, uint16_t rate);
// A scene's movie item: write_swf's movie with the item's stage and content.
std::vector<uint8_t> movie_swf(const Item& item, uint16_t rate);
// A movie item whose content is its children: the SWF with one named sprite a child, and
// the content's character list (body of the movie-parameter chunk after its first four
// bytes) that makes the sprites the object's children. False with *error set when a child
// cannot be a sprite.
bool nested_movie(const Item& item, uint16_t rate, std::vector<uint8_t>* swf, std::vector<uint8_t>* list,
                  std::string* error);
// The scenario file; empty with *error set when the scene cannot be written.
std::vector<uint8_t> write_qvf(const Scene& scene, std::string* error);
std::vector<uint8_t> write_rsf(const ResourceFile& resources, std::string* error);

// Parses description text (a scenario or a resource file description).
bool parse_scene(const std::string& text, Scene* scene, std::string* error);
bool parse_resources(const std::string& text, ResourceFile* resources, std::string* error);
bool is_resource_description(const std::string& text);
// The words of one description line ("#" starts a comment, "..." keeps spaces).
std::vector<std::string> description_words(const std::string& line);

}  // namespace scenegen
