// SPDX-License-Identifier: MIT
#include "toolkit/base/SysUtils.h"

#include <limits>

// Reads decimal text into a signed 32-bit integer, digit by digit; text that breaks the rules ends
// in an EConvertError quoting it whole, blanks included.
void RaiseNotAnInteger(std::string_view text)
{
    std::string message;
    message.reserve(text.size() + 32);
    message += '\'';
    message += text;
    message += "' is not a valid integer value";
    throw EConvertError(message);
}

std::int32_t StrToIntSlow(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i == text.size())
        RaiseNotAnInteger(text);
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (static_cast<unsigned>(c - '0') >= 10u)
            RaiseNotAnInteger(text);
        value = value * 10 + (c - '0');
        // Checked after each digit, so value enters the next step at most 2147483647 and the
        // 64-bit product cannot overflow.
        if (value > std::numeric_limits<std::int32_t>::max())
            RaiseNotAnInteger(text);
    }
    return static_cast<std::int32_t>(value);
}
