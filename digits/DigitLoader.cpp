// SPDX-License-Identifier: MIT
#include "digits/DigitLoader.h"

#include "app/ProgramState.h"
#include "toolkit/base/SysUtils.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#if defined(__SSE2__)
constexpr std::size_t DigitBlock = 16;

// The loader's hot loop: folds `blocks` blocks of 16 bytes from `in` into
// `out`, as the byte-at-a-time steps would, and stops before the first block
// that holds a byte other than a decimal digit (a byte of code 26 among
// them), which those steps then take; returns the blocks folded. Holds only
// once a digit has been stored as odd (`lastOdd` is not 0): before that a 9
// stores 0, which is even.
//
// An even digit 0-6 sets the even memory, an odd 1-7 the odd one, and 8 and
// 9 leave both as they are, so each position's memories are the last even
// and the last odd digit 0-7 up to it, or the ones carried into the block: a
// running maximum over keys (position + 1) * 8 + digit, which grow with the
// position. An 8 stores the even memory and a 9 the odd one, and so does any
// other digit, which has just set it.
std::size_t FoldDigitBlocks(const unsigned char* in, std::uint8_t* out, std::size_t blocks, std::int32_t& current,
                            std::int32_t& lastEven, std::int32_t& lastOdd)
{
    const __m128i zeroDigit = _mm_set1_epi8('0'), nine = _mm_set1_epi8(9), seven = _mm_set1_epi8(7);
    const __m128i one = _mm_set1_epi8(1), zero = _mm_setzero_si128();
    const __m128i places = _mm_setr_epi8(8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96, 104, 112, 120,
                                         static_cast<char>(128));
    // Both memories in every byte.
    __m128i evenCarried = _mm_set1_epi8(static_cast<char>(lastEven));
    __m128i oddCarried = _mm_set1_epi8(static_cast<char>(lastOdd));
    __m128i values = zero;
    const auto lastByteEverywhere = [](__m128i bytes) {
        const __m128i words = _mm_unpackhi_epi8(bytes, bytes);
        return _mm_shuffle_epi32(_mm_shufflehi_epi16(words, 0xff), 0xff);
    };
    const auto runningMaximum = [](__m128i keys) {
        keys = _mm_max_epu8(keys, _mm_slli_si128(keys, 1));
        keys = _mm_max_epu8(keys, _mm_slli_si128(keys, 2));
        keys = _mm_max_epu8(keys, _mm_slli_si128(keys, 4));
        return _mm_max_epu8(keys, _mm_slli_si128(keys, 8));
    };
    std::size_t block = 0;
    for (; block < blocks; ++block) {
        const __m128i digits = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + DigitBlock * block)),
                                            zeroDigit);
        // Any other byte is above 9 as an unsigned byte once '0' is taken off.
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(digits, nine), digits)) != 0xffff)
            break;
        // d & 9 is 0 for 0, 2, 4, 6, and 1 for 1, 3, 5, 7.
        const __m128i kind = _mm_and_si128(digits, nine);
        const __m128i keys = _mm_or_si128(places, digits);
        const __m128i evens = runningMaximum(_mm_and_si128(_mm_cmpeq_epi8(kind, zero), keys));
        const __m128i odds = runningMaximum(_mm_and_si128(_mm_cmpeq_epi8(kind, one), keys));
        const __m128i evenMemory = _mm_and_si128(_mm_max_epu8(evens, evenCarried), seven);
        const __m128i oddMemory = _mm_and_si128(_mm_max_epu8(odds, oddCarried), seven);
        const __m128i odd = _mm_cmpeq_epi8(_mm_and_si128(digits, one), one);
        values = _mm_or_si128(_mm_and_si128(odd, oddMemory), _mm_andnot_si128(odd, evenMemory));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + DigitBlock * block), values);
        evenCarried = lastByteEverywhere(evenMemory);
        oddCarried = lastByteEverywhere(oddMemory);
    }
    if (block > 0) {
        current = _mm_cvtsi128_si32(lastByteEverywhere(values)) & 0xff;
        lastEven = _mm_cvtsi128_si32(evenCarried) & 0xff;
        lastOdd = _mm_cvtsi128_si32(oddCarried) & 0xff;
    }
    return block;
}
#endif

} // namespace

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
#if defined(__SSE2__)
                // Whole blocks of digits while they last; the steps below
                // take any other byte, the last few and the first digits.
                if (lastOdd != 0) {
                    const std::size_t room = static_cast<std::size_t>(DigitCapacity - count) / DigitBlock;
                    const std::size_t blocks = std::min((bytes.size() - used) / DigitBlock, room);
                    const std::size_t folded = FoldDigitBlocks(bytes.data() + used, &DigitStore[count + 1], blocks,
                                                               current, lastEven, lastOdd);
                    used += DigitBlock * folded;
                    count += static_cast<std::int32_t>(DigitBlock * folded);
                    if (used == bytes.size())
                        break;
                }
#endif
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
