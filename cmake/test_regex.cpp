// The test programs' regular expressions (cmake/test_main.h): std::regex compiled here alone.
#include "cmake/test_main.h"

#include <regex>
#include <string>
#include <vector>

// Compiles a pattern once into a shared, immutable std::regex and runs it over text as a first
// match, a full-text match or every match in turn, handing groups back as strings with the whole
// match at index 0.
struct CameraTestRegex::Compiled {
    std::regex expression;
};

namespace {

std::vector<std::string> groups_of(const std::smatch& m) {
    std::vector<std::string> groups;
    groups.reserve(m.size());
    // A group that took no part gives an empty string, so indexes keep their place: (a)|(b) on "b"
    // gives b, empty, b.
    for (size_t i = 0; i < m.size(); ++i) groups.push_back(m[i].matched ? m[i].str() : std::string());
    return groups;
}

}  // namespace

CameraTestRegex::CameraTestRegex(const std::string& pattern)
    : compiled_(std::make_shared<const Compiled>(Compiled{std::regex(pattern)})) {}

bool CameraTestRegex::search(const std::string& text, std::vector<std::string>* groups) const {
    std::smatch m;
    if (!std::regex_search(text, m, compiled_->expression)) return false;
    if (groups) *groups = groups_of(m);
    return true;
}

bool CameraTestRegex::match(const std::string& text) const {
    return std::regex_match(text, compiled_->expression);
}

std::vector<std::vector<std::string>> CameraTestRegex::search_all(const std::string& text) const {
    std::vector<std::vector<std::string>> all;
    for (std::sregex_iterator it(text.begin(), text.end(), compiled_->expression), end; it != end; ++it)
        all.push_back(groups_of(*it));
    return all;
}
