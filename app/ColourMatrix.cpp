#include "app/ColourMatrix.h"

#include <algorithm>

void ColourMatrix::Reserve(std::int32_t columns, std::int32_t lines)
{
    columns = std::max(columns, columns_);
    lines = std::max(lines, lines_);
    if (columns == columns_ && lines == lines_)
        return;
    std::vector<char> cells(static_cast<std::size_t>(columns) * lines, '\0');
    for (std::int32_t column = 0; column < columns_; ++column)
        std::copy_n(cells_.begin() + static_cast<std::ptrdiff_t>(column) * lines_, lines_,
                    cells.begin() + static_cast<std::ptrdiff_t>(column) * lines);
    cells_ = std::move(cells);
    columns_ = columns;
    lines_ = lines;
}

void ColourMatrix::Reset(std::int32_t columns, std::int32_t lines)
{
    columns_ = columns;
    lines_ = lines;
    cells_.assign(static_cast<std::size_t>(columns) * lines, '\0');
}
