// SPDX-License-Identifier: MIT
#include "toolkit/forms/Graphics.h"

#include "toolkit/base/HugePages.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// An image on huge pages: a screen-sized canvas is some 33 MB.
QImage HugePageImage(int width, int height)
{
    const auto bytesPerLine = static_cast<std::size_t>(width) * 4;
    void* pixels = AllocateOnHugePages(bytesPerLine * static_cast<std::size_t>(height));
    return QImage(
        static_cast<uchar*>(pixels), width, height, static_cast<qsizetype>(bytesPerLine), QImage::Format_RGB32,
        [](void* data) { std::free(data); }, pixels);
}

} // namespace

void TCanvas::Resize(int width, int height)
{
    QImage image = HugePageImage(std::max(width, 1), std::max(height, 1));
    // Keep what was drawn, so that the grid shows no flash until its repaint;
    // what the old image did not cover starts black.
    const int keptRows = image_.isNull() ? 0 : std::min(image.height(), image_.height());
    const int keptColumns = image_.isNull() ? 0 : std::min(image.width(), image_.width());
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        const int kept = y < keptRows ? keptColumns : 0;
        if (kept > 0)
            std::memcpy(line, image_.constScanLine(y), static_cast<std::size_t>(kept) * 4);
        std::fill(line + kept, line + image.width(), clBlack);
    }
    image_ = std::move(image);
    bits_ = reinterpret_cast<Pixel*>(image_.bits());
    width_ = static_cast<std::size_t>(std::max(width, 0));
    height_ = static_cast<std::size_t>(std::max(height, 0));
    stride_ = static_cast<std::size_t>(image_.bytesPerLine() / 4);
}

void TCanvas::FillArea(TRect rect)
{
    const std::int64_t left = std::max<std::int64_t>(rect.Left, 0);
    const std::int64_t top = std::max<std::int64_t>(rect.Top, 0);
    const std::int64_t right = std::min<std::int64_t>(rect.Right, static_cast<std::int64_t>(width_));
    const std::int64_t bottom = std::min<std::int64_t>(rect.Bottom, static_cast<std::int64_t>(height_));
    if (left >= right)
        return;
    for (std::int64_t y = top; y < bottom; ++y)
        std::fill(bits_ + y * static_cast<std::int64_t>(stride_) + left,
                  bits_ + y * static_cast<std::int64_t>(stride_) + right, static_cast<Pixel>(brush_));
}
