#pragma once

// The colour of every pixel position, column-major: the entries of one column
// are consecutive. It starts at 2001 x 2001 zero characters and grows, keeping
// its content, when a window needs more; it never shrinks, so every index a
// pass uses stays inside it.

#include <cstddef>
#include <cstdint>
#include <memory>

// One colour letter: 'B', 'W', or the zero character where nothing was
// written. A character type of its own: unlike a plain char, a store to it
// cannot alias the program's other variables, so the passes' loops keep
// their counters in registers.
using ColourLetter = char8_t;

class ColourMatrix {
public:
    ColourMatrix(std::int32_t columns, std::int32_t lines);
    ColourMatrix(const ColourMatrix& other);
    ColourMatrix& operator=(const ColourMatrix&) = delete;

    ColourLetter& operator()(std::int32_t column, std::int32_t line)
    {
        return cells_[static_cast<std::size_t>(column) * lines_ + line];
    }
    ColourLetter operator()(std::int32_t column, std::int32_t line) const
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
    struct Release {
        void operator()(ColourLetter* cells) const;
    };
    using Cells = std::unique_ptr<ColourLetter[], Release>;
    static Cells Allocate(std::int32_t columns, std::int32_t lines);

    std::int32_t columns_;
    std::int32_t lines_;
    Cells cells_;
};
