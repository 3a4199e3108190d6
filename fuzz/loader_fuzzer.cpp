// SPDX-License-Identifier: MIT
// libFuzzer target for the digit loader: any bytes as the digit file. The
// loader must store exactly what a plain fold of the leading digits gives,
// raise only its own errors, stay inside DigitStore and close the file.

#include "app/ProgramState.h"
#include "digits/DigitLoader.h"
#include "toolkit/base/Exceptions.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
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

    // The fold, done plainly: digits up to the first byte of code 26 or the
    // first byte that is not a digit.
    int lastEven = 0, lastOdd = 0;
    std::size_t position = 0;
    for (; position < reach; ++position) {
        const std::uint8_t byte = data[position];
        if (byte == 26 || byte < '0' || byte > '9')
            break;
        int value = byte - '0';
        value = value == 8 ? lastEven : value == 9 ? lastOdd : value;
        (value % 2 == 0 ? lastEven : lastOdd) = value;
        Require(DigitStore[position + 1] == value);
    }
    const bool stoppedAtBadByte = position < reach && data[position] != 26;
    Require(converted != stoppedAtBadByte);
    for (std::size_t rest = position + 1; rest <= reach + 1 && rest <= DigitCapacity; ++rest)
        Require(DigitStore[rest] == 0);
    Require(LastEvenDigit == lastEven && LastOddDigit == lastOdd);
    return 0;
}
