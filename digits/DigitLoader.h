// SPDX-License-Identifier: MIT
#pragma once

// The loader: reads the digit file into DigitStore, folding every 8 into the
// even value and every 9 into the odd value stored last before it.

#include <cstdint>

inline constexpr const char* DigitFileName = "QUENBARROW.DIG";

// Opens the digit file in the working folder; 0, or the error number.
int OpenDigitFile();

// Reads the open digit file into DigitStore, at most DigitCapacity digits,
// up to the physical end or a byte of code 26, and closes it. A byte that is
// not a decimal digit raises EConvertError, an input/output error
// EInOutError; the file is closed on every path.
void ReadDigitFile();
