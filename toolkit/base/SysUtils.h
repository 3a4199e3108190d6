// SPDX-License-Identifier: MIT
#pragma once

// Number conversions with the rules of the dialog's fields and the digit file,
// and the joining of texts.

#include "toolkit/base/Exceptions.h"

#include <cstdint>
#include <string>
#include <string_view>

// Raises EConvertError with "'<text>' is not a valid integer value".
[[noreturn]] void RaiseNotAnInteger(std::string_view text);

std::int32_t StrToIntSlow(std::string_view text);

// Leading blanks are skipped; what follows must be one or more decimal digits
// running to the end of the text, with a value that fits a signed 32-bit
// integer. Anything else raises EConvertError.
inline std::int32_t StrToInt(std::string_view text)
{
    // One digit is by far the commonest call: the digit file is read this way.
    if (text.size() == 1) {
        const auto c = static_cast<unsigned char>(text[0]);
        if (static_cast<unsigned>(c - '0') < 10u)
            return static_cast<std::int32_t>(c - '0');
        RaiseNotAnInteger(text);
    }
    return StrToIntSlow(text);
}

inline std::string IntToStr(std::int64_t value) { return std::to_string(value); }

// The texts one after the other, built in one allocation: a chain of `+`
// grows its result two or three times over, and the painter and the reversal
// build a caption for every line.
template <class... Texts> std::string Concat(const Texts&... texts)
{
    std::string joined;
    joined.reserve((std::string_view(texts).size() + ...));
    (joined.append(texts), ...);
    return joined;
}
