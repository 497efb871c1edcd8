// The dubbing database of a medium: the dummy files that size a dubbing target before
// anything is written. The database tools only hold it; it has no content yet.
#pragma once

class hdAvcIfo_DubDB {
public:
    hdAvcIfo_DubDB() = default;
    hdAvcIfo_DubDB(const hdAvcIfo_DubDB&) = delete;
    hdAvcIfo_DubDB& operator=(const hdAvcIfo_DubDB&) = delete;
};
