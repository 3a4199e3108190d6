// SPDX-License-Identifier: MIT
#pragma once

// The program's texts are Latin-1 bytes, as the system's strings were; Qt's
// are Unicode.

#include <QString>

#include <string>

inline QString Latin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
