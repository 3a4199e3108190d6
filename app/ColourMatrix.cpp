// SPDX-License-Identifier: MIT
#include "app/ColourMatrix.h"

#include "toolkit/base/HugePages.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

// Keeps the colour cells in one zeroed block, with columns_ as the distance from one line to the
// next. Allocate supplies every block and Release frees it, so the allocator must return memory
// that std::free accepts. Reserve carries the content over into a larger block, while Reset
// discards it.
void ColourMatrix::Release::operator()(ColourLetter* cells) const { std::free(cells); }

ColourMatrix::Cells ColourMatrix::Allocate(std::size_t columns, std::size_t lines)
{
    const std::size_t bytes = columns * lines;
    auto* cells = static_cast<ColourLetter*>(AllocateOnHugePages(bytes));
    std::memset(cells, 0, bytes);
    return Cells(cells);
}

ColourMatrix::ColourMatrix(std::int32_t columns, std::int32_t lines)
    : columns_(static_cast<std::size_t>(columns)), lines_(static_cast<std::size_t>(lines)), inUse_(columns_),
      cells_(Allocate(columns_, lines_))
{
}

void ColourMatrix::Reserve(std::int32_t columns, std::int32_t lines)
{
    const std::size_t newColumns = std::max(static_cast<std::size_t>(std::max(columns, 0)), columns_);
    const std::size_t newLines = std::max(static_cast<std::size_t>(std::max(lines, 0)), lines_);
    if (newColumns != columns_ || newLines != lines_) {
        try {
            Cells cells = Allocate(newColumns, newLines);
            for (std::size_t line = 0; line < lines_; ++line)
                std::memcpy(cells.get() + line * newColumns, cells_.get() + line * columns_, columns_);
            cells_ = std::move(cells);
            columns_ = newColumns;
            lines_ = newLines;
        } catch (const std::bad_alloc&) {
            // The picture then keeps within the size the matrix has.
        }
    }
    inUse_ = std::min(static_cast<std::size_t>(std::max(columns, 0)), columns_);
}

void ColourMatrix::Reset(std::int32_t columns, std::int32_t lines)
{
    columns_ = inUse_ = static_cast<std::size_t>(columns);
    lines_ = static_cast<std::size_t>(lines);
    cells_ = Allocate(columns_, lines_);
}
