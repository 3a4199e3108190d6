// SPDX-License-Identifier: MIT
#include "digits/DigitLoader.h"

#include "app/ProgramState.h"
#include "toolkit/base/SysUtils.h"

#include <string_view>

int OpenDigitFile() { return DigitFile.Open(DigitFileName); }

void ReadDigitFile()
{
    // The loop keeps its values in locals and hands them to the program state
    // on the way out, errors included: a store into DigitStore could change
    // any variable it wrote directly (toolkit/README.md, "Types chosen for
    // the optimizer").
    std::int32_t count = 0;
    std::int32_t current = CurrentDigit;
    std::int32_t lastEven = LastEvenDigit;
    std::int32_t lastOdd = LastOddDigit;
    bool more = true;
    try {
        while (more) {
            // The end test and the reads, a block at a time: the data ends at
            // the physical end or before a byte of code 26.
            const std::span<const unsigned char> bytes = DigitFile.Peek();
            if (bytes.empty())
                break;
            std::size_t used = 0;
            for (; used < bytes.size(); ++used) {
                const unsigned char character = bytes[used];
                if (character == 26) {
                    more = false;
                    break;
                }
                count = count + 1;
                if (count > DigitCapacity) {
                    more = false; // the byte after the last digit used is not examined
                    break;
                }
                current = StrToInt(std::string_view(reinterpret_cast<const char*>(&character), 1));
                if (current == 8)
                    current = lastEven;
                if (current == 9)
                    current = lastOdd;
                DigitStore[count] = static_cast<std::uint8_t>(current);
                // Which memory a value updates depends on the value stored.
                if (current % 2 == 0)
                    lastEven = current;
                else
                    lastOdd = current;
            }
            DigitFile.Skip(used);
        }
    } catch (...) {
        CurrentDigit = current;
        LastEvenDigit = lastEven;
        LastOddDigit = lastOdd;
        DigitFile.CloseQuietly();
        throw;
    }
    CurrentDigit = current;
    LastEvenDigit = lastEven;
    LastOddDigit = lastOdd;
    DigitFile.Close();
}
