#include "app/Icon.h"

#include <QPainter>
#include <QPainterPath>

#include <string>
#include <vector>

namespace {

// The first n digits of pi (3, 1, 4, ...), by the spigot of Rabinowitz and
// Wagon: plenty for a picture of a few hundred digits.
std::string PiDigits(int n)
{
    const int wanted = n;
    n += 10; // the last few digits may still wait on a carry
    std::vector<int> a(static_cast<std::size_t>(n * 10 / 3 + 2), 2);
    std::string digits;
    int nines = 0, predigit = 0;
    for (int j = 0; j <= n; ++j) {
        int q = 0;
        for (int i = static_cast<int>(a.size()); i > 0; --i) {
            const int x = 10 * a[i - 1] + q * i;
            a[i - 1] = x % (2 * i - 1);
            q = x / (2 * i - 1);
        }
        a[0] = q % 10;
        q /= 10;
        if (q == 9) {
            ++nines;
        } else {
            const bool carry = q == 10;
            if (j > 0)
                digits += static_cast<char>('0' + predigit + carry);
            digits.append(static_cast<std::size_t>(nines), carry ? '0' : '9');
            predigit = carry ? 0 : q;
            nines = 0;
        }
    }
    digits.resize(static_cast<std::size_t>(wanted));
    return digits;
}

QImage DrawIcon()
{
    constexpr int Size = 64;
    QImage icon(Size, Size, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    {
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath tile;
        tile.addRoundedRect(QRectF(1, 1, Size - 2, Size - 2), 10, 10);
        painter.fillPath(tile, QColor(0x1d, 0x2b, 0x53));
    }
    // A 48 x 40 picture as the program paints it: 16 digits to a line, each
    // line starting afresh, 8 and 9 folded into the even or odd digit before.
    constexpr int Left = 8, Top = 12, Digits = 16, Lines = 40;
    const std::string digits = PiDigits(Digits * Lines);
    int lastEven = 0, lastOdd = 0;
    for (int n = 0; n < Digits * Lines; ++n) {
        int value = digits[static_cast<std::size_t>(n)] - '0';
        value = value == 8 ? lastEven : value == 9 ? lastOdd : value;
        (value % 2 == 0 ? lastEven : lastOdd) = value;
        for (int bit = 0; bit < 3; ++bit) {
            const bool black = value & (4 >> bit);
            icon.setPixel(Left + n % Digits * 3 + bit, Top + n / Digits, black ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
    return icon;
}

} // namespace

QImage QuenbarrowIcon()
{
    static const QImage icon = DrawIcon();
    return icon;
}
