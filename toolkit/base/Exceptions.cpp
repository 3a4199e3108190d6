// SPDX-License-Identifier: MIT
#include "toolkit/base/Exceptions.h"

namespace {

std::string InOutErrorMessage(int errorCode)
{
    switch (errorCode) {
    case 2: return "File not found";
    case 3: return "Invalid filename";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 100: return "Read beyond end of file";
    case 101: return "Disk full";
    case 106: return "Invalid numeric input";
    default: return "I/O error " + std::to_string(errorCode);
    }
}

} // namespace

EOutOfMemory::EOutOfMemory(int width, int height)
    : Exception("Not enough memory for a " + std::to_string(width) + " x " + std::to_string(height) + " picture")
{
}

EInOutError::EInOutError(int errorCode) : Exception(InOutErrorMessage(errorCode)), errorCode_(errorCode) { }
