#include "app/ColourMatrix.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace {

constexpr std::size_t HugePage = std::size_t{2} << 20;

} // namespace

void ColourMatrix::Release::operator()(ColourLetter* cells) const { std::free(cells); }

// The passes walk the matrix line by line, across the columns: every step
// lands on another 4 KiB page. On huge pages the whole matrix needs a few
// TLB entries instead of thousands.
ColourMatrix::Cells ColourMatrix::Allocate(std::int32_t columns, std::int32_t lines)
{
    const std::size_t bytes = static_cast<std::size_t>(columns) * static_cast<std::size_t>(lines);
    const std::size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
    auto* cells = static_cast<ColourLetter*>(std::aligned_alloc(HugePage, std::max(rounded, HugePage)));
    if (!cells)
        throw std::bad_alloc();
    ::madvise(cells, std::max(rounded, HugePage), MADV_HUGEPAGE);
    std::memset(cells, 0, bytes);
    return Cells(cells);
}

ColourMatrix::ColourMatrix(std::int32_t columns, std::int32_t lines)
    : columns_(columns), lines_(lines), cells_(Allocate(columns, lines))
{
}

ColourMatrix::ColourMatrix(const ColourMatrix& other)
    : columns_(other.columns_), lines_(other.lines_), cells_(Allocate(other.columns_, other.lines_))
{
    std::memcpy(cells_.get(), other.cells_.get(), static_cast<std::size_t>(columns_) * static_cast<std::size_t>(lines_));
}

void ColourMatrix::Reserve(std::int32_t columns, std::int32_t lines)
{
    columns = std::max(columns, columns_);
    lines = std::max(lines, lines_);
    if (columns == columns_ && lines == lines_)
        return;
    Cells cells = Allocate(columns, lines);
    for (std::int32_t column = 0; column < columns_; ++column)
        std::memcpy(cells.get() + static_cast<std::size_t>(column) * lines,
                    cells_.get() + static_cast<std::size_t>(column) * lines_, static_cast<std::size_t>(lines_));
    cells_ = std::move(cells);
    columns_ = columns;
    lines_ = lines;
}

void ColourMatrix::Reset(std::int32_t columns, std::int32_t lines)
{
    cells_ = Allocate(columns, lines);
    columns_ = columns;
    lines_ = lines;
}
