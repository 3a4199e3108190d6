// SPDX-License-Identifier: MIT
#pragma once

// The values a digit text gives, worked out plainly for the tests and the
// benchmarks, which check pictures against them without the program's code:
// an 8 takes the even value stored last, a 9 the odd one, and the value
// stored decides which memory it updates. values[p] is digit p's; values[0]
// is unused.

#include <cstdint>
#include <string_view>
#include <vector>

struct FoldedDigits {
    std::vector<std::uint8_t> values{0};
    std::int32_t lastEven = 0;
    std::int32_t lastOdd = 0;
    std::int32_t last = 0; // the value stored last

    explicit FoldedDigits(std::string_view digits)
    {
        values.reserve(digits.size() + 1);
        for (char c : digits) {
            int value = c - '0';
            if (value == 8)
                value = lastEven;
            else if (value == 9)
                value = lastOdd;
            values.push_back(static_cast<std::uint8_t>(value));
            (value % 2 == 0 ? lastEven : lastOdd) = value;
            last = value;
        }
    }
};
