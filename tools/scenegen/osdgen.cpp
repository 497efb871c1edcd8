#include "tools/scenegen/osdgen.h"

#include "tools/scenegen/scenegen.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <sstream>

namespace scenegen {

namespace {

std::vector<std::string> words(const std::string& line) { return description_words(line); }

bool to_signed(const std::string& s, int64_t* v) {
    if (s.empty()) return false;
    char* end = nullptr;
    long long n = std::strtoll(s.c_str(), &end, 0);
    if (*end != 0) return false;
    *v = n;
    return true;
}

bool to_number(const std::string& s, uint32_t* v) {
    if (s.empty()) return false;
    char* end = nullptr;
    unsigned long long n = std::strtoull(s.c_str(), &end, 0);
    if (*end != 0 || n > 0xFFFFFFFFull) return false;
    *v = static_cast<uint32_t>(n);
    return true;
}

// "figure{1-3}" -> figure1, figure2, figure3; "{A,B}x" -> Ax, Bx; descending ranges count down.
bool expand_name(const std::string& name, std::vector<std::string>* out) {
    size_t open = name.find('{');
    if (open == std::string::npos) {
        out->push_back(name);
        return true;
    }
    size_t close = name.find('}', open);
    if (close == std::string::npos) return false;
    std::string inner = name.substr(open + 1, close - open - 1);
    std::vector<std::string> values;
    size_t dash = inner.find('-');
    uint32_t a = 0, b = 0;
    if (inner.find(',') == std::string::npos && dash != std::string::npos && to_number(inner.substr(0, dash), &a) &&
        to_number(inner.substr(dash + 1), &b)) {
        if (a <= b)
            for (uint32_t v = a; v <= b; ++v) values.push_back(std::to_string(v));
        else
            for (uint32_t v = a + 1; v-- > b;) values.push_back(std::to_string(v));
    } else {
        std::stringstream in(inner);
        std::string part;
        while (std::getline(in, part, ',')) values.push_back(part);
    }
    for (const std::string& v : values) {
        std::vector<std::string> rest;
        if (!expand_name(name.substr(0, open) + v + name.substr(close + 1), &rest)) return false;
        out->insert(out->end(), rest.begin(), rest.end());
    }
    return true;
}

struct Node {
    enum Kind { Item, Program, Spare, Blank } kind = Item;
    std::string word;  // root, clip, movie, bitmap
    std::string name;
    std::vector<std::string> dims;  // bitmap W H
    std::vector<std::string> options;
    std::vector<Node> children;
    std::vector<std::string> lines;  // a program, verbatim
    uint32_t osd = 0, first = 0, last = 0;
    int64_t pin = -1;
    int32_t cells = -1;
    uint32_t id = 0;
    int line = 0;
};

class Expander {
public:
    Expander(const std::string& text, OsdDescription* osd, std::string* error) : osd_(osd), error_(error) {
        std::stringstream in(text);
        std::string l;
        while (std::getline(in, l)) lines_.push_back(l);
    }

    bool run(std::string* plain) {
        std::vector<std::string> before, after;
        bool root_seen = false;
        while (at_ < lines_.size()) {
            const std::string& raw = lines_[at_];
            std::vector<std::string> t = words(raw);
            int number = static_cast<int>(++at_);
            if (t.empty()) {
                (root_seen ? after : before).push_back(raw);
                continue;
            }
            if (t[0] == "define") {
                if (t.size() != 2) return fail(number, "define NAME");
                Node holder;
                if (!block(&holder)) return false;
                templates_[t[1]] = holder.children;
            } else if (t[0] == "labelgroup") {
                if (!label_group(t, number)) return false;
            } else if (t[0] == "labellist") {
                if (t.size() != 3 || !label_list(t[2], &lists_[t[1]])) return fail(number, "labellist NAME a,b,...");
            } else if (t[0] == "string") {
                if (!ui_string(raw, t, number)) return false;
            } else if (t[0] == "root") {
                root_.word = "root";
                root_.options.assign(t.begin() + 1, t.end());
                root_.line = number;
                if (!block(&root_)) return false;
                root_seen = true;
            } else {
                (root_seen ? after : before).push_back(raw);
            }
        }
        if (!root_seen) {
            *plain = join(before);
            return true;
        }
        if (!assign()) return false;
        std::vector<std::string> out = before;
        emit(root_, &out);
        out.insert(out.end(), after.begin(), after.end());
        *plain = join(out);
        return true;
    }

private:
    static std::string join(const std::vector<std::string>& lines) {
        std::string s;
        for (const std::string& l : lines) s += l + "\n";
        return s;
    }

    bool fail(int line, const std::string& why) {
        if (error_ != nullptr) *error_ = "line " + std::to_string(line) + ": " + why;
        return false;
    }

    // Splits the display options from an item's options.
    bool item_options(const std::vector<std::string>& t, size_t from, Node* n) {
        for (size_t i = from; i < t.size(); ++i) {
            const std::string& w = t[i];
            bool has_value = i + 1 < t.size();
            uint32_t v = 0;
            if (w == "osd" && has_value && to_number(t[i + 1], &v)) {
                n->osd = v;
                ++i;
            } else if (w == "ids" && has_value) {
                const std::string& r = t[++i];
                size_t dash = r.find('-');
                if (dash == std::string::npos || !to_number(r.substr(0, dash), &n->first) ||
                    !to_number(r.substr(dash + 1), &n->last) || n->first > n->last)
                    return fail(n->line, "ids FIRST-LAST");
            } else if (w == "id" && has_value && to_number(t[i + 1], &v)) {
                n->pin = v;
                ++i;
            } else if ((w == "labels" || w == "frames") && has_value && t[i + 1].size() > 1 && t[i + 1][0] == '@') {
                auto it = lists_.find(t[++i].substr(1));
                if (it == lists_.end()) return fail(n->line, "no labellist " + t[i].substr(1));
                std::string value = std::to_string(it->second.size());
                if (w == "labels") {
                    value.clear();
                    for (const std::string& l : it->second) value += (value.empty() ? "" : ",") + l;
                }
                n->options.push_back(w);
                n->options.push_back(value);
            } else if (w == "cells" && has_value && to_number(t[i + 1], &v) && v < kOsdIdLists) {
                n->cells = static_cast<int32_t>(v);
                ++i;
            } else {
                n->options.push_back(w);
            }
        }
        if (n->osd > 0 && (n->osd > kOsdRootCount || n->first == 0)) return fail(n->line, "osd R needs ids FIRST-LAST");
        return true;
    }

    // Reads the items of a block up to its "end" into parent->children.
    bool block(Node* parent) {
        while (at_ < lines_.size()) {
            const std::string& raw = lines_[at_];
            std::vector<std::string> t = words(raw);
            int number = static_cast<int>(++at_);
            if (t.empty()) continue;
            const std::string& w = t[0];
            if (w == "end") return true;
            if (w == "on") {
                Node p;
                p.kind = Node::Program;
                p.lines.push_back(raw);
                while (at_ < lines_.size()) {
                    const std::string& body = lines_[at_++];
                    p.lines.push_back(body);
                    std::vector<std::string> b = words(body);
                    if (!b.empty() && b[0] == "end") break;
                }
                parent->children.push_back(p);
                continue;
            }
            if (w == "spare" && t.size() == 2) {
                uint32_t n = 0;
                if (!to_number(t[1], &n)) return fail(number, "spare N");
                Node s;
                s.kind = Node::Spare;
                parent->children.insert(parent->children.end(), n, s);
                continue;
            }
            if (w == "blank") {
                Node b;
                b.kind = Node::Blank;
                parent->children.push_back(b);
                continue;
            }
            if (w == "include") {
                auto it = t.size() == 2 ? templates_.find(t[1]) : templates_.end();
                if (it == templates_.end()) return fail(number, "include NAME of a template");
                parent->children.insert(parent->children.end(), it->second.begin(), it->second.end());
                continue;
            }
            Node n;
            n.line = number;
            size_t from = 2;
            if (w == "clip" || w == "movie" || w == "bitmap") {
                if (t.size() < 2) return fail(number, w + " NAME");
                n.word = w;
                n.name = t[1];
                if (w == "bitmap") {
                    if (t.size() < 4) return fail(number, "bitmap NAME W H");
                    n.dims = {t[2], t[3]};
                    from = 4;
                }
            } else if (w == "use" && t.size() >= 3) {
                auto it = templates_.find(t[1]);
                if (it == templates_.end()) return fail(number, "no template " + t[1]);
                n.word = "clip";
                n.name = t[2];
                n.children = it->second;
                from = 3;
            } else {
                return fail(number, "unknown statement " + w);
            }
            if (!item_options(t, from, &n)) return false;
            if (n.word == "clip" && w == "clip" && !block(&n)) return false;
            std::vector<std::string> names;
            if (!expand_name(n.name, &names)) return fail(number, "bad name " + n.name);
            // "at X Y step DX DY": the k-th item of a range stands k steps further on.
            int64_t at_x = 0, at_y = 0, step_x = 0, step_y = 0;
            size_t at = n.options.size(), step = n.options.size();
            for (size_t i = 0; i + 2 < n.options.size(); ++i) {
                if (n.options[i] == "at") at = i;
                if (n.options[i] == "step") step = i;
            }
            if (step < n.options.size()) {
                if (at == n.options.size() || !to_signed(n.options[at + 1], &at_x) || !to_signed(n.options[at + 2], &at_y) ||
                    !to_signed(n.options[step + 1], &step_x) || !to_signed(n.options[step + 2], &step_y))
                    return fail(number, "step DX DY needs at X Y");
                n.options.erase(n.options.begin() + static_cast<std::ptrdiff_t>(step),
                                n.options.begin() + static_cast<std::ptrdiff_t>(step) + 3);
                if (at > step) at -= 3;
            }
            for (size_t k = 0; k < names.size(); ++k) {
                Node copy = n;
                copy.name = names[k];
                if (step_x != 0 || step_y != 0) {
                    copy.options[at + 1] = std::to_string(at_x + static_cast<int64_t>(k) * step_x);
                    copy.options[at + 2] = std::to_string(at_y + static_cast<int64_t>(k) * step_y);
                }
                parent->children.push_back(copy);
            }
        }
        return fail(static_cast<int>(at_), "block not ended");
    }

    // The labels of a comma list with ranges, each once, in the list's order; false for an
    // empty or malformed part.
    static bool label_list(const std::string& list, std::vector<std::string>* labels) {
        std::vector<std::string> parts{""};
        int depth = 0;
        for (char c : list) {
            if (c == ',' && depth == 0) {
                parts.emplace_back();
                continue;
            }
            depth += c == '{' ? 1 : c == '}' ? -1 : 0;
            parts.back() += c;
        }
        std::set<std::string> seen;
        labels->clear();
        for (const std::string& part : parts) {
            std::vector<std::string> names;
            if (part.empty() || !expand_name(part, &names)) return false;
            for (const std::string& n : names)
                if (seen.insert(n).second) labels->push_back(n);
        }
        return true;
    }

    bool label_group(const std::vector<std::string>& t, int number) {
        OsdLabelGroup g;
        if (t.size() != 3 || !to_number(t[1], &g.first) || g.first == 0) return fail(number, "labelgroup FIRST a,b,...");
        if (!label_list(t[2], &g.labels)) return fail(number, "bad label in " + t[2]);
        auto lower = [](const std::string& s) {
            std::string l = s;
            for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return l;
        };
        std::stable_sort(g.labels.begin(), g.labels.end(),
                         [&](const std::string& a, const std::string& b) { return lower(a) < lower(b); });
        osd_->labels.push_back(g);
        return true;
    }

    // string ID "TEXT": UTF-8 in the description, UTF-16 in the table.
    bool ui_string(const std::string& raw, const std::vector<std::string>& t, int number) {
        uint32_t id = 0;
        size_t q = raw.find('"');
        size_t e = raw.rfind('"');
        if (t.size() < 3 || !to_number(t[1], &id) || id >= kOsdStringRows || q == std::string::npos || e <= q)
            return fail(number, "string ID \"TEXT\"");
        std::string s = raw.substr(q + 1, e - q - 1);
        std::u16string out;
        for (size_t i = 0; i < s.size();) {
            unsigned char c = static_cast<unsigned char>(s[i]);
            if (c == '\\' && i + 1 < s.size()) {
                char k = s[i + 1];
                if (k == 'n') {
                    out.push_back(0x0A);
                    i += 2;
                } else if (k == 'u' && i + 6 <= s.size()) {
                    out.push_back(static_cast<char16_t>(std::strtoul(s.substr(i + 2, 4).c_str(), nullptr, 16)));
                    i += 6;
                } else {
                    out.push_back(static_cast<char16_t>(k));
                    i += 2;
                }
                continue;
            }
            uint32_t cp = c;
            int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
            if (extra > 0) cp = c & (0x3F >> extra);
            for (int k = 1; k <= extra && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
            i += 1 + extra;
            if (cp >= 0x10000) {
                cp -= 0x10000;
                out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
                out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
            } else {
                out.push_back(static_cast<char16_t>(cp));
            }
        }
        if (!osd_->strings.emplace(id, out).second) return fail(number, "string " + std::to_string(id) + " twice");
        return true;
    }

    Node spare(uint32_t id) {
        Node s;
        s.kind = Node::Spare;
        s.id = id;
        s.name = "x" + std::to_string(id);
        return s;
    }

    bool assign() {
        for (Node& scene : root_.children) {
            if (scene.kind != Node::Item || scene.osd == 0) continue;
            if (scene.pin >= 0 && scene.pin != scene.first) return fail(scene.line, "a scene's id is its first id");
            OsdRoot r{scene.osd, scene.name, scene.first, scene.last};
            osd_->roots.push_back(r);
            next_ = scene.first;
            scene.id = next_++;
            std::string path = "_qvroot." + scene.name;
            osd_->rows[scene.id] = path;
            if (!children(&scene, path)) return false;
            if (next_ > scene.last + 1)
                return fail(scene.line, scene.name + " needs ids up to " + std::to_string(next_ - 1) + ", beyond " +
                                            std::to_string(scene.last));
            while (next_ <= scene.last) {
                scene.children.push_back(spare(next_));
                osd_->rows[next_] = path + "." + scene.children.back().name;
                ++next_;
            }
        }
        return true;
    }

    bool children(Node* parent, const std::string& path) {
        std::set<std::string> names;
        std::vector<uint32_t> run;
        for (size_t i = 0; i < parent->children.size(); ++i) {
            Node* c = &parent->children[i];
            if (c->kind == Node::Program) continue;
            if (c->kind == Node::Item && c->osd != 0) return fail(c->line, "a display scene is a child of the root clip");
            if (c->pin >= 0) {
                if (next_ > c->pin)
                    return fail(c->line, path + "." + c->name + " pinned at " + std::to_string(c->pin) + " but the ids reached " +
                                             std::to_string(next_));
                std::vector<Node> fill;
                while (next_ < c->pin) fill.push_back(spare(next_++));
                for (const Node& s : fill) osd_->rows[s.id] = path + "." + s.name;
                parent->children.insert(parent->children.begin() + static_cast<std::ptrdiff_t>(i), fill.begin(), fill.end());
                i += fill.size();
                c = &parent->children[i];
            }
            if (c->kind == Node::Blank) {
                osd_->rows[next_++] = "";
                continue;
            }
            if (c->kind == Node::Spare) {
                *c = spare(next_++);
                osd_->rows[c->id] = path + "." + c->name;
                continue;
            }
            if (!names.insert(c->name).second) return fail(c->line, "two children named " + path + "." + c->name);
            c->id = next_++;
            std::string mine = path + "." + c->name;
            osd_->rows[c->id] = mine;
            run.push_back(c->id);
            if (!children(c, mine)) return false;
        }
        if (parent->cells >= 0) {
            if (run.empty()) return fail(parent->line, path + " has no cells");
            osd_->runs.push_back(OsdRun{static_cast<uint32_t>(parent->cells), run});
        }
        return true;
    }

    // An option as the description wrote it: a word holding a space (a mark's label) quoted.
    static std::string option_word(const std::string& o) {
        return o.find(' ') != std::string::npos ? "\"" + o + "\"" : o;
    }

    void emit(const Node& n, std::vector<std::string>* out) {
        auto head = [&](const std::string& w) {
            std::string s = w;
            if (!n.name.empty() || w != "root") s += " " + n.name;
            for (const std::string& d : n.dims) s += " " + d;
            for (const std::string& o : n.options) s += " " + option_word(o);
            return s;
        };
        switch (n.kind) {
        case Node::Program: out->insert(out->end(), n.lines.begin(), n.lines.end()); return;
        case Node::Blank: return;
        case Node::Spare:
            // A placeholder holds an id and nothing else: it is never on stage.
            out->push_back("clip " + n.name + " place 0 0");
            out->push_back("end");
            return;
        case Node::Item: break;
        }
        if (n.word == "root") {
            std::string s = "root";
            for (const std::string& o : n.options) s += " " + option_word(o);
            out->push_back(s);
        } else {
            out->push_back(head(n.word));
        }
        if (n.word == "root" || n.word == "clip") {
            for (const Node& c : n.children) emit(c, out);
            out->push_back("end");
        }
    }

    std::vector<std::string> lines_;
    size_t at_ = 0;
    OsdDescription* osd_;
    std::string* error_;
    std::map<std::string, std::vector<Node>> templates_;
    std::map<std::string, std::vector<std::string>> lists_;  // labellist NAME -> its labels
    Node root_;
    uint32_t next_ = 0;
};

void put_literal(std::string* out, const std::string& bytes) {
    *out += '"';
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
            *out += static_cast<char>(c);
        } else {
            char b[8];
            std::snprintf(b, sizeof b, "\\%03o", c);
            *out += b;
        }
    }
    *out += "\\0\"\n";
}

}  // namespace

bool expand_osd(const std::string& text, std::string* plain, OsdDescription* osd, std::string* error) {
    return Expander(text, osd, error).run(plain);
}

bool write_osd_tables(const std::vector<OsdDescription>& descriptions, std::string* source, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error != nullptr) *error = why;
        return false;
    };
    std::vector<OsdRoot> roots(kOsdRootCount + 1);
    std::vector<std::string> rows(kOsdObjectRows);
    std::vector<bool> have(kOsdObjectRows, false);
    std::vector<std::string> labels(kOsdLabelRows);
    std::vector<bool> labelled(kOsdLabelRows, false);
    std::map<uint32_t, std::u16string> strings;
    std::vector<OsdRun> runs;
    for (const OsdDescription& d : descriptions) {
        for (const OsdRoot& r : d.roots) {
            if (roots[r.index].index != 0) return fail("scene root " + std::to_string(r.index) + " twice");
            roots[r.index] = r;
        }
        for (const auto& [id, path] : d.rows) {
            if (id == 0 || id >= kOsdObjectRows) return fail("object id " + std::to_string(id) + " outside the table");
            if (have[id]) return fail("object id " + std::to_string(id) + " twice");
            have[id] = true;
            rows[id] = path;
        }
        for (const OsdLabelGroup& g : d.labels) {
            if (g.first + g.labels.size() > kOsdLabelRows) return fail("label group at " + std::to_string(g.first) + " ends beyond the table");
            for (size_t i = 0; i < g.labels.size(); ++i) {
                if (labelled[g.first + i]) return fail("label id " + std::to_string(g.first + i) + " in two groups");
                labelled[g.first + i] = true;
                labels[g.first + i] = g.labels[i];
            }
        }
        for (const auto& [id, text] : d.strings)
            if (!strings.emplace(id, text).second) return fail("string " + std::to_string(id) + " twice");
        runs.insert(runs.end(), d.runs.begin(), d.runs.end());
    }
    uint32_t expect = 1;
    for (uint32_t r = 1; r <= kOsdRootCount; ++r) {
        if (roots[r].index == 0) return fail("no scene root " + std::to_string(r));
        if (roots[r].first != expect) return fail("scene root " + roots[r].name + " starts at " + std::to_string(roots[r].first) + ", not " + std::to_string(expect));
        expect = roots[r].last + 1;
    }
    if (expect != kOsdObjectRows) return fail("the scene blocks end at " + std::to_string(expect - 1));
    for (uint32_t id = 1; id < kOsdObjectRows; ++id)
        if (!have[id]) return fail("object id " + std::to_string(id) + " has no row");
    for (uint32_t id = 1; id < kOsdLabelRows; ++id)
        if (!labelled[id]) labels[id] = "_l" + std::to_string(id);

    std::string out;
    out += "// Generated from gui/scenes/*.scene by osdtables: do not edit.\n";
    out += "#include \"app/ui/osd_tables.h\"\n\n";
    out += "const char* const kOsdRoots[32] = {\n\"\",\n";
    for (uint32_t r = 1; r <= kOsdRootCount; ++r) out += "\"_qvroot." + roots[r].name + "\",\n";
    out += "};\n\n";
    std::vector<uint32_t> offsets;
    std::string blob;
    uint32_t at = 0;
    uint32_t root = 0;
    for (uint32_t id = 0; id < kOsdObjectRows; ++id) {
        while (root < kOsdRootCount && id >= roots[root + 1].first) ++root;
        std::string row;
        const std::string& path = rows[id];
        if (id == 0 || path.empty()) {
            row = "";
        } else if (id == roots[root].first) {
            row = path;
        } else {
            std::string prefix = "_qvroot." + roots[root].name + ".";
            if (path.compare(0, prefix.size(), prefix) != 0) return fail("object id " + std::to_string(id) + " outside its scene");
            row = std::string(1, static_cast<char>(root)) + path.substr(prefix.size());
        }
        offsets.push_back(at);
        at += static_cast<uint32_t>(row.size() + 1);
        put_literal(&blob, row);
    }
    out += "const char kOsdPathText[] =\n" + blob + ";\n\n";
    out += "const uint32_t kOsdPathOffsets[" + std::to_string(kOsdObjectRows) + "] = {";
    for (size_t i = 0; i < offsets.size(); ++i) out += (i % 12 == 0 ? "\n" : " ") + std::to_string(offsets[i]) + ",";
    out += "\n};\n\n";
    offsets.clear();
    blob.clear();
    at = 0;
    for (uint32_t id = 0; id < kOsdLabelRows; ++id) {
        offsets.push_back(at);
        at += static_cast<uint32_t>(labels[id].size() + 1);
        put_literal(&blob, labels[id]);
    }
    out += "const char kOsdLabelText[] =\n" + blob + ";\n\n";
    out += "const uint32_t kOsdLabelOffsets[" + std::to_string(kOsdLabelRows) + "] = {";
    for (size_t i = 0; i < offsets.size(); ++i) out += (i % 12 == 0 ? "\n" : " ") + std::to_string(offsets[i]) + ",";
    out += "\n};\n\n";
    // List 1 goes on into list 2.
    for (uint32_t list = 0; list < kOsdIdLists; ++list) {
        out += "const uint32_t kOsdIdList" + std::to_string(list) + "[] = {";
        size_t n = 0;
        for (uint32_t part : list == 1 ? std::vector<uint32_t>{1, 2} : std::vector<uint32_t>{list})
            for (const OsdRun& r : runs) {
                if (r.list != part) continue;
                for (uint32_t id : r.ids) out += (n++ % 12 == 0 ? "\n" : " ") + std::to_string(id) + ",";
                out += (n++ % 12 == 0 ? "\n" : " ") + std::string("0xFFFFFFFF,");
            }
        out += "\n0xFFFFFFFF,\n};\n";
    }
    out += "\n";
    for (const auto& [id, text] : strings) {
        out += "static const uint16_t s_text" + std::to_string(id) + "[] = {";
        for (char16_t c : text) {
            char b[12];
            std::snprintf(b, sizeof b, "0x%04X,", static_cast<unsigned>(c));
            out += b;
        }
        out += "0};\n";
    }
    out += "\nconst uint16_t* const kOsdStringsEnglish[" + std::to_string(kOsdStringRows) + "] = {\n";
    for (uint32_t id = 0; id < kOsdStringRows; ++id)
        out += strings.count(id) != 0 ? "s_text" + std::to_string(id) + ",\n" : std::string("nullptr,\n");
    out += "};\n";
    *source = out;
    return true;
}

}  // namespace scenegen
