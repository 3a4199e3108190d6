// SPDX-License-Identifier: MIT
// libFuzzer target for the digit loader: any bytes as the digit file. The
// loader must store exactly what a plain fold of the leading digits gives,
// raise only its own errors, stay inside DigitStore and close the file.

#include "app/ProgramState.h"
#include "digits/DigitLoader.h"
#include "support/FoldedDigits.h"
#include "toolkit/base/Exceptions.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One file in memory, rewritten for every input.
    static const int fd = memfd_create("QUENBARROW.DIG", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    Require(fd >= 0 && ftruncate(fd, 0) == 0);
    Require(size == 0 || pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));

    const std::size_t reach = std::min<std::size_t>(size, DigitCapacity);
    std::fill_n(DigitStore.begin(), reach + 2, 0);
    LastEvenDigit = LastOddDigit = CurrentDigit = 0;

    Require(DigitFile.Open(path.c_str()) == 0);
    bool converted = true;
    try {
        ReadDigitFile();
    } catch (const EConvertError&) {
        converted = false;
    }
    Require(!DigitFile.IsOpen());

    // The digits up to the first byte of code 26 or the first byte that is
    // not a digit, folded plainly.
    std::size_t digits = 0;
    while (digits < reach && data[digits] >= '0' && data[digits] <= '9')
        ++digits;
    const FoldedDigits folded(std::string_view(reinterpret_cast<const char*>(data), digits));
    for (std::size_t position = 1; position <= digits; ++position)
        Require(DigitStore[position] == folded.values[position]);
    const bool stoppedAtBadByte = digits < reach && data[digits] != 26;
    Require(converted != stoppedAtBadByte);
    for (std::size_t rest = digits + 1; rest <= reach + 1 && rest <= DigitCapacity; ++rest)
        Require(DigitStore[rest] == 0);
    Require(LastEvenDigit == folded.lastEven && LastOddDigit == folded.lastOdd);
    return 0;
}
