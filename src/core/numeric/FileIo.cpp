// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/numeric/FileIo.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesk {

namespace {

std::string systemReason(int error)
{
    return std::strerror(error);
}

std::string kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISFIFO(mode))
        return "a pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    return "a special file";
}

// Closes on every path out, so a refused or failed read leaks no descriptor.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&&) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    /// Closes now; false when the close failed (a late write error shows there).
    bool close() { return ::close(std::exchange(m_fd, -1)) == 0; }

private:
    int m_fd;
};

// Opens a regular file for reading and gives its size. Non-blocking, so a FIFO
// without a writer is refused instead of waiting forever on the open.
Descriptor openRegular(const std::string& path, std::uint64_t limit, std::uint64_t& size)
{
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0)
        throw IoError(path, systemReason(errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        throw IoError(path, systemReason(errno));
    if (!S_ISREG(st.st_mode))
        throw IoError(path, "cannot be read: it is " + kindOf(st.st_mode) + ", not a regular file");
    size = static_cast<std::uint64_t>(st.st_size);
    if (size > limit)
        throw IoError(path, "the file is " + std::to_string(size) + " bytes, more than the limit of " +
                                std::to_string(limit) + " bytes");
    if (const int flags = ::fcntl(fd.get(), F_GETFL); flags >= 0)
        ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// Reads up to count bytes; fewer at the end of the file.
size_t readUpTo(int fd, char* out, size_t count, const std::string& path)
{
    size_t used = 0;
    while (used < count) {
        const ssize_t n = ::read(fd, out + used, count - used);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw IoError(path, systemReason(errno));
        }
        if (n == 0)
            break;
        used += static_cast<size_t>(n);
    }
    return used;
}

void writeAll(int fd, std::string_view bytes, const std::string& path)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw IoError(path, systemReason(errno));
        }
        done += static_cast<size_t>(n);
    }
}

} // namespace

namespace {

// Reads the whole file into a buffer with data(), size() and grow(n) (which keeps
// the content); returns the bytes read. One read of the size the file has, then on
// in blocks for a file that grows or reports no size (/proc), never past the limit.
template <class Buffer> size_t readWhole(const std::string& path, std::uint64_t limit, Buffer& buffer)
{
    std::uint64_t size = 0;
    Descriptor fd = openRegular(path, limit, size);
    buffer.grow(static_cast<size_t>(std::min<std::uint64_t>(size, limit)) + 1);
    size_t used = 0;
    for (;;) {
        used += readUpTo(fd.get(), buffer.data() + used, buffer.size() - used, path);
        if (used < buffer.size())
            return used;
        if (used > limit)
            throw IoError(path, "the file is more than the limit of " + std::to_string(limit) + " bytes");
        buffer.grow(static_cast<size_t>(std::min<std::uint64_t>(std::max<size_t>(buffer.size() * 2, 65536), limit + 1)));
    }
}

struct StringBuffer {
    std::string& bytes;
    char* data() { return bytes.data(); }
    size_t size() const { return bytes.size(); }
    void grow(size_t n) { bytes.resize(n); }
};

struct RawBuffer {
    std::unique_ptr<char[]> bytes;
    size_t length = 0;
    char* data() { return bytes.get(); }
    size_t size() const { return length; }
    void grow(size_t n)
    {
        std::unique_ptr<char[]> larger(new char[n]); // left unfilled: the read fills it
        if (length > 0)
            std::memcpy(larger.get(), bytes.get(), length);
        bytes = std::move(larger);
        length = n;
    }
};

} // namespace

std::string readFileBytes(const std::string& path, std::uint64_t limit)
{
    std::string bytes;
    StringBuffer buffer{bytes};
    bytes.resize(readWhole(path, limit, buffer));
    return bytes;
}

FileBytes readFileBuffer(const std::string& path, std::uint64_t limit)
{
    RawBuffer buffer;
    FileBytes out;
    out.m_size = readWhole(path, limit, buffer);
    out.m_data = std::move(buffer.bytes);
    return out;
}

std::string readFileHead(const std::string& path, std::size_t count, std::uint64_t limit)
{
    std::uint64_t size = 0;
    Descriptor fd = openRegular(path, limit, size);
    std::string bytes(count, '\0');
    bytes.resize(readUpTo(fd.get(), bytes.data(), count, path));
    return bytes;
}

void writeFileAtomically(const std::string& path, std::string_view bytes)
{
    namespace fs = std::filesystem;
    fs::path target(path);
    // A link stays a link: the file it names is replaced.
    std::error_code ec;
    if (fs::is_symlink(target, ec))
        target = fs::weakly_canonical(target, ec);
    ec.clear();

    struct stat st {};
    bool keepMode = false;
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            throw IoError(path, "cannot be written: it is " + kindOf(st.st_mode) + ", not a regular file");
        // Checked on the mode bits, not by access(): root may write anything, but a
        // file marked read-only is one the user wants left alone.
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            throw IoError(path, "the file is read-only");
        keepMode = true;
    }

    std::random_device rd;
    fs::path tmp = target;
    tmp += ".tmp" + std::to_string(rd() % 1000000);
    Descriptor fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.get() < 0)
        throw IoError(path, systemReason(errno));
    try {
        if (keepMode && ::fchmod(fd.get(), st.st_mode & 07777) != 0)
            throw IoError(path, systemReason(errno));
        writeAll(fd.get(), bytes, path);
        // On disk before the rename, so a crash leaves the old file or the new one whole.
        if (::fsync(fd.get()) != 0)
            throw IoError(path, systemReason(errno));
        if (!fd.close())
            throw IoError(path, systemReason(errno));
        fs::rename(tmp, target, ec);
        if (ec)
            throw IoError(path, ec.message());
    } catch (...) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        throw;
    }
    // The rename itself is on disk only once the folder is.
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            lines.push_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

} // namespace tesk
