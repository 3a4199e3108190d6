// SPDX-License-Identifier: MIT
#include "digits/TextFile.h"

#include <cerrno>
#include <optional>
#include <string>
#include <fcntl.h>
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

} // namespace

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
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return IoErrorNumber(errno);
    struct stat info {};
    // Linux lets a folder be opened for reading, so the file type has to be checked here.
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        // Taken before ::close, which can overwrite errno; after a failed fstat the zeroed info is
        // no folder.
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        return IoErrorNumber(error);
    }
    fd_ = fd;
    // Equal positions mean an empty buffer, so the first Peek calls Fill.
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
