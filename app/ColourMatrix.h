#pragma once

// The colour of every pixel position, column-major: the entries of one column
// are consecutive. It starts at 2001 x 2001 zero characters and grows, keeping
// its content, when a window needs more; it never shrinks, so every index a
// pass uses stays inside it.

#include <cstdint>
#include <vector>

class ColourMatrix {
public:
    ColourMatrix(std::int32_t columns, std::int32_t lines)
        : columns_(columns), lines_(lines), cells_(static_cast<std::size_t>(columns) * lines, '\0') {}

    char& operator()(std::int32_t column, std::int32_t line)
    {
        return cells_[static_cast<std::size_t>(column) * lines_ + line];
    }
    char operator()(std::int32_t column, std::int32_t line) const
    {
        return cells_[static_cast<std::size_t>(column) * lines_ + line];
    }

    std::int32_t Columns() const { return columns_; }
    std::int32_t Lines() const { return lines_; }

    // Makes room for columns 0 to columns - 1 and lines 0 to lines - 1.
    void Reserve(std::int32_t columns, std::int32_t lines);

    // All entries back to the zero character, at the first size (for tests
    // that run several program lifetimes in one process).
    void Reset(std::int32_t columns, std::int32_t lines);

private:
    std::int32_t columns_;
    std::int32_t lines_;
    std::vector<char> cells_;
};
