// SPDX-License-Identifier: MIT
#pragma once

// The colour of every pixel position, indexed [column][line] and laid out
// line by line in memory: the entries of one line are consecutive, as the
// passes and the repaint walk them. It starts at 2001 x 2001 zero characters
// and grows, keeping its content, when a window needs more; it never shrinks,
// so every index a pass uses stays inside it.

#include <cstddef>
#include <cstdint>
#include <memory>

// One colour letter: 'B', 'W', or the zero character where nothing was
// written. A character type of its own, so that the passes' loops keep their
// counters in registers (toolkit/README.md, "Types chosen for the
// optimizer").
using ColourLetter = char8_t;

class ColourMatrix {
public:
    ColourMatrix(std::int32_t columns, std::int32_t lines);
    ColourMatrix(const ColourMatrix&) = delete;
    ColourMatrix& operator=(const ColourMatrix&) = delete;

    ColourLetter& operator()(std::int32_t column, std::int32_t line) { return Line(line)[column]; }
    ColourLetter operator()(std::int32_t column, std::int32_t line) const
    {
        return cells_[static_cast<std::size_t>(line) * columns_ + static_cast<std::size_t>(column)];
    }

    // The entries of one line, column 0 first. The passes and the repaint go
    // line by line; once the matrix has grown wider than the picture, a gap
    // follows the entries in use on each line, which the processor's own
    // prefetching does not cross (the passes then take two to three times as
    // long). So this also starts fetching the next line's entries in use.
    ColourLetter* Line(std::int32_t line)
    {
        const auto index = static_cast<std::size_t>(line);
        ColourLetter* const entries = cells_.get() + index * columns_;
        if (index + 1 < lines_)
            for (std::size_t offset = 0; offset < inUse_; offset += CacheLine)
                __builtin_prefetch(entries + columns_ + offset, 1);
        return entries;
    }

    std::int32_t Columns() const { return static_cast<std::int32_t>(columns_); }
    std::int32_t Lines() const { return static_cast<std::int32_t>(lines_); }

    // Makes room for columns 0 to columns - 1 and lines 0 to lines - 1, the
    // columns the passes use from now on. Where memory runs short it keeps
    // its size: Columns() and Lines() tell what it holds.
    void Reserve(std::int32_t columns, std::int32_t lines);

    // All entries back to the zero character, at the first size (for tests
    // that run several program lifetimes in one process).
    void Reset(std::int32_t columns, std::int32_t lines);

private:
    struct Release {
        void operator()(ColourLetter* cells) const;
    };
    using Cells = std::unique_ptr<ColourLetter[], Release>;
    static Cells Allocate(std::size_t columns, std::size_t lines);

    // Wider than the program's 32-bit variables, so that the passes' stores
    // to those cannot change what the matrix's address arithmetic reads
    // (toolkit/README.md, "Types chosen for the optimizer").
    std::size_t columns_;
    std::size_t lines_;
    // The columns the passes use, as the last Reserve gave them.
    std::size_t inUse_;
    static constexpr std::size_t CacheLine = 64;
    Cells cells_;
};
