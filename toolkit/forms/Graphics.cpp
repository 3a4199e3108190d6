// SPDX-License-Identifier: MIT
#include "toolkit/forms/Graphics.h"

#include "toolkit/base/HugePages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// An image on huge pages: a screen-sized canvas is some 8 MB. Throws
// std::bad_alloc when the memory is not there.
QImage HugePageImage(int width, int height)
{
    const auto bytesPerLine = (static_cast<std::size_t>(width) + 3) / 4 * 4;
    void* pixels = AllocateOnHugePages(bytesPerLine * static_cast<std::size_t>(height));
    QImage image(
        static_cast<uchar*>(pixels), width, height, static_cast<qsizetype>(bytesPerLine), QImage::Format_Indexed8,
        [](void* data) { std::free(data); }, pixels);
    if (image.isNull()) {
        std::free(pixels);
        throw std::bad_alloc();
    }
    return image;
}

// One line of the two-colour canvas in 32-bit pixels: index 0 gives `first`,
// any other `second`. With SSE2, 16 pixels a step from one compare, with the
// stores aligned (the compiler's own vectors of this loop take twice the
// instructions).
void TwoColourLine(const char8_t* in, QRgb* out, std::size_t pixels, QRgb first, QRgb second)
{
    std::size_t x = 0;
#if defined(__SSE2__)
    for (; x < pixels && reinterpret_cast<std::uintptr_t>(out + x) % 16 != 0; ++x)
        out[x] = in[x] != 0 ? second : first;
    const __m128i zero = _mm_setzero_si128();
    const __m128i firsts = _mm_set1_epi32(static_cast<int>(first));
    const __m128i change = _mm_set1_epi32(static_cast<int>(first ^ second));
    // 16 pixels a step: a byte mask of the pixels with index 0, widened to
    // four masks of four words, picks `first` or `first ^ change`.
    for (; x + 16 <= pixels; x += 16) {
        const __m128i isFirst = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x)), zero);
        const __m128i low = _mm_unpacklo_epi8(isFirst, isFirst), high = _mm_unpackhi_epi8(isFirst, isFirst);
        const __m128i masks[4] = {_mm_unpacklo_epi16(low, low), _mm_unpackhi_epi16(low, low),
                                  _mm_unpacklo_epi16(high, high), _mm_unpackhi_epi16(high, high)};
        for (int i = 0; i < 4; ++i)
            _mm_store_si128(reinterpret_cast<__m128i*>(out + x + 4 * i),
                            _mm_xor_si128(firsts, _mm_andnot_si128(masks[i], change)));
    }
#endif
    for (; x < pixels; ++x)
        out[x] = in[x] != 0 ? second : first;
}

} // namespace

void TCanvas::Resize(int width, int height)
{
    QImage image = HugePageImage(std::max(width, 1), std::max(height, 1));
    image.setColorTable(colours_);
    // Keep what was drawn, so that the grid shows no flash until its repaint;
    // what the old image did not cover starts black.
    const int keptRows = image_.isNull() ? 0 : std::min(image.height(), image_.height());
    const int keptColumns = image_.isNull() ? 0 : std::min(image.width(), image_.width());
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        const int kept = y < keptRows ? keptColumns : 0;
        if (kept > 0)
            std::memcpy(line, image_.constScanLine(y), static_cast<std::size_t>(kept));
        std::memset(line + kept, 0, static_cast<std::size_t>(image.width() - kept)); // black
    }
    image_ = std::move(image);
    bits_ = reinterpret_cast<Pixel*>(image_.bits());
    width_ = static_cast<std::size_t>(std::max(width, 0));
    height_ = static_cast<std::size_t>(std::max(height, 0));
    stride_ = static_cast<std::size_t>(image_.bytesPerLine());
}

TCanvas::Pixel TCanvas::AddColour(TColor color)
{
    if (colours_.size() == 256) {
        const auto distance = [color](QRgb other) {
            return std::abs(qRed(color) - qRed(other)) + std::abs(qGreen(color) - qGreen(other))
                   + std::abs(qBlue(color) - qBlue(other));
        };
        return static_cast<Pixel>(std::min_element(colours_.begin(), colours_.end(),
                                                   [&](QRgb a, QRgb b) { return distance(a) < distance(b); })
                                  - colours_.begin());
    }
    colours_.push_back(color);
    if (!image_.isNull()) {
        image_.setColorTable(colours_);
        bits_ = reinterpret_cast<Pixel*>(image_.bits());
    }
    return static_cast<Pixel>(colours_.size() - 1);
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
                  bits_ + y * static_cast<std::int64_t>(stride_) + right, brush_);
}

// The widget's hot loop. With the two colours the program draws, a pixel is
// one of two words (above); with more, a table look-up.
void TCanvas::ToRgb32(QRect area, uchar* out, qsizetype outStride) const
{
    area &= QRect(0, 0, static_cast<int>(width_), static_cast<int>(height_));
    const auto pixels = static_cast<std::size_t>(area.width());
    for (int y = 0; y < area.height(); ++y) {
        const Pixel* in = bits_ + static_cast<std::size_t>(area.top() + y) * stride_ + area.left();
        auto* line = reinterpret_cast<QRgb*>(out + y * outStride);
        if (colours_.size() == 2) {
            TwoColourLine(in, line, pixels, colours_[0], colours_[1]);
        } else {
            for (std::size_t x = 0; x < pixels; ++x)
                line[x] = colours_[in[x]];
        }
    }
}
