// SPDX-License-Identifier: MIT
#pragma once

// A file read once from the start, in sequence, through a buffer. Open
// reports failure as an error number; the reads and the close raise
// EInOutError.

#include "toolkit/base/Exceptions.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

// The error number of the run time's table that stands for a system error
// (missing file 2, access denied 5, too many open files 4, disk full 101);
// a system error without one keeps its own number.
int IoErrorNumber(int systemError);

// The error to raise for a system error: the table's message where one
// stands for it, otherwise "I/O error N" with the system's own number, even
// where that number means something else in the table.
EInOutError SystemInOutError(int systemError);

class TextFile {
public:
    TextFile() = default;
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Opens `name` for reading only; returns 0, or the error number.
    // Only a regular file or a named pipe opens: a folder, a device or a
    // socket is refused as access denied (5), a device without being
    // opened. A named pipe opens once
    // a program writes to it, whether it came before or comes within
    // WriterWait; one nobody writes to within that time cannot be opened.
    int Open(const char* name);

    // How long Open waits for a named pipe's writer; tests shorten it.
    static std::chrono::milliseconds WriterWait;

    // The bytes read ahead and not consumed yet, after reading the next block
    // when there are none; empty at the physical end of the file. Skip
    // consumes the first `count` of them.
    std::span<const unsigned char> Peek()
    {
        if (pos_ == len_ && !Fill())
            return {};
        return {buffer_ + pos_, len_ - pos_};
    }
    void Skip(std::size_t count) { pos_ += count; }

    void Close();
    // Closes without raising: for the paths that already have an error.
    void CloseQuietly() noexcept;
    bool IsOpen() const { return fd_ >= 0; }

private:
    // Reads the next block; false at the end of the file.
    bool Fill();

    static constexpr std::size_t BufferSize = 1 << 16;
    int fd_ = -1;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    unsigned char buffer_[BufferSize];
};
