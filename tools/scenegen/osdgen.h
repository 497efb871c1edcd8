// The on-screen display statements of the scene descriptions and the id tables built from
// them. The drawing layer (app/ui) names every display item by an object id, every frame
// label by a label id and every UI text by a string id; the rows of those tables are made
// here from the same descriptions that become the scenario files, so that a row and the
// object it names cannot disagree.
//
// Statements and options added to the description format (expanded into plain description
// text before the scene is parsed):
//   clip NAME ... osd R ids A-B      a display scene: scene-root index R (1-31) owning the
//                                    object ids A..B (A is the scene itself); a direct child
//                                    of the root clip
//   ... id N                         pins the item's object id; spare items are put before it
//                                    to reach N (a build error when the ids have passed N)
//   ... cells K                      the item's children are one run of digit cells of id
//                                    list K (0-2), left to right
//   define NAME ... end              a template of items; "use NAME CHILD [options]" makes a
//                                    clip CHILD holding a copy of them, "include NAME" puts a
//                                    copy of them into the block it stands in
//   NAME{1-6}, NAME{6-1}, {A,B,C}    an item name with a range or list stands for one item
//                                    per value, in that order
//   spare N                          N placeholder items (clips named x<id>) that hold ids of
//                                    the design no code names
//   blank                            an id without an object (an empty row)
//   labelgroup FIRST a,b,...         a frame-label group from label id FIRST on; its names
//                                    are sorted without regard to case (ranges as above);
//                                    rows no group describes are filled with "_l<id>"
//   string ID "TEXT"                 the English UI text of a string id (\n line feed,
//                                    \uXXXX a UTF-16 code unit)
//   labellist NAME a,b,...           a list of frame labels (ranges as above) that items
//                                    name after it: "labels @NAME" gives an item the list's
//                                    labels, "frames @NAME" as many frames
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace scenegen {

struct OsdRoot {
    uint32_t index = 0;
    std::string name;  // "reclvn"
    uint32_t first = 0, last = 0;
};

struct OsdLabelGroup {
    uint32_t first = 0;
    std::vector<std::string> labels;  // sorted
};

struct OsdRun {
    uint32_t list = 0;
    std::vector<uint32_t> ids;
};

struct OsdDescription {
    std::vector<OsdRoot> roots;
    std::map<uint32_t, std::string> rows;  // object id -> full path; "" for a blank row
    std::vector<OsdLabelGroup> labels;
    std::map<uint32_t, std::u16string> strings;
    std::vector<OsdRun> runs;
};

constexpr uint32_t kOsdObjectRows = 24625;
constexpr uint32_t kOsdLabelRows = 4742;
constexpr uint32_t kOsdStringRows = 2272;
constexpr uint32_t kOsdRootCount = 31;
constexpr uint32_t kOsdIdLists = 3;

// Expands the display statements of one description: the plain description text for
// parse_scene, and what the description adds to the tables. False with *error set on a
// statement that cannot be expanded or an id that cannot be reached.
bool expand_osd(const std::string& text, std::string* plain, OsdDescription* osd, std::string* error);

// The C++ source of the tables (app/ui/osd_tables.h declares them) from the descriptions
// of every scenario: false with *error when the roots, blocks, labels or strings of the
// descriptions do not make whole tables.
bool write_osd_tables(const std::vector<OsdDescription>& descriptions, std::string* source, std::string* error);

}  // namespace scenegen
