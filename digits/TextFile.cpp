// SPDX-License-Identifier: MIT
#include "digits/TextFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The number of the run time's table that stands for a system error.
std::optional<int> TableNumber(int systemError)
{
    switch (systemError) {
    case ENOENT: return 2;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR: return 5;
    case ENOSPC: return 101;
    default: return std::nullopt;
    }
}

// Waits up to `bound` for a writer of the named pipe open at `fd` (its data
// or its end); false when none came.
bool AwaitWriter(int fd, std::chrono::milliseconds bound)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd waiting{fd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// Why a file of this kind is no digit file (a folder, a device, a socket),
// as a system error; 0 for a regular file or a named pipe.
int NotADigitFile(const struct stat& info)
{
    if (S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode))
        return 0;
    return S_ISDIR(info.st_mode) ? EISDIR : EACCES;
}

} // namespace

std::chrono::milliseconds TextFile::WriterWait{5000};

int IoErrorNumber(int systemError) { return TableNumber(systemError).value_or(systemError); }

EInOutError SystemInOutError(int systemError)
{
    if (const std::optional<int> number = TableNumber(systemError))
        return EInOutError(*number);
    // EIO is 5 on Linux, the table's access denied, so the text goes along to keep them apart.
    return EInOutError(systemError, "I/O error " + std::to_string(systemError));
}

TextFile::~TextFile() { CloseQuietly(); }

int TextFile::Open(const char* name)
{
    CloseQuietly();
    // A device is never opened: opening one can act (a terminal, a tape, a
    // watchdog), and what it reads is no digit file. It is looked at first,
    // and what was opened is looked at again, in case the name changed.
    struct stat info { };
    if (::stat(name, &info) != 0)
        return IoErrorNumber(errno);
    if (const int refused = NotADigitFile(info))
        return IoErrorNumber(refused);
    // Without O_NONBLOCK the open of a named pipe would wait for a writer
    // for good, with the program frozen on its loading caption.
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return IoErrorNumber(errno);
    int error = 0;
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (const int refused = NotADigitFile(info))
        error = refused;
    else if (S_ISFIFO(info.st_mode) && !AwaitWriter(fd, WriterWait))
        error = ETIMEDOUT;
    // The reads wait for the data, as on any file.
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        error = errno;
    if (error != 0) {
        ::close(fd);
        return IoErrorNumber(error);
    }
    fd_ = fd;
    pos_ = len_ = 0;
    return 0;
}

bool TextFile::Fill()
{
    if (fd_ < 0)
        throw EInOutError(103); // file not open
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_, BufferSize);
        if (got >= 0) {
            // At the end both become 0, so a later Peek reads again.
            pos_ = 0;
            len_ = static_cast<std::size_t>(got);
            return got > 0;
        }
        if (errno != EINTR)
            throw SystemInOutError(errno);
    }
}

void TextFile::Close()
{
    if (fd_ < 0)
        return;
    const int fd = fd_;
    // Cleared before ::close, so that after a throw the destructor does not close the same number
    // again.
    fd_ = -1;
    pos_ = len_ = 0;
    // Linux releases the descriptor even on EINTR, so that counts as closed.
    if (::close(fd) != 0 && errno != EINTR)
        throw SystemInOutError(errno);
}

void TextFile::CloseQuietly() noexcept
{
    if (fd_ < 0)
        return;
    ::close(fd_);
    fd_ = -1;
    pos_ = len_ = 0;
}
