/*
 * Reads and writes whole files through POSIX calls, giving the reason for a failure as text.
 * Descriptor closes the file on each way out, and fail turns errno into the message, so it must
 * run before another call can change errno. write_file replaces a regular file by renaming a
 * finished copy over it.
 */
#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace nbx {
namespace {

// A descriptor closed when this goes; close() reports a failing close.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool close() {
        const int fd = fd_;
        // Cleared before the close, so the destructor does not close the same number again, even
        // when this close fails.
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

// A write may take fewer bytes than asked, so the rest is sent again until none is left; an
// interrupted call is simply repeated.
bool write_all(int fd, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, and fail needs one.
            if (n == 0) errno = EIO;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

bool fail(std::string& error) {
    error = std::strerror(errno);
    return false;
}

}  // namespace

bool read_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return fail(error);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return fail(error);
    // Linux lets a directory be opened for reading, so it has to be caught here.
    if (S_ISDIR(st.st_mode)) {
        error = "it is a directory";
        return false;
    }
    bytes.clear();
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(error);
        if (n == 0) return true;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
}

bool write_file(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    std::error_code ec;
    std::filesystem::path target = path;
    // The link is followed first, because a rename onto it would replace the link and not the file
    // behind it.
    if (std::filesystem::is_symlink(target, ec))
        target = std::filesystem::weakly_canonical(target, ec);
    const auto status = std::filesystem::status(target, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        if (std::filesystem::is_directory(status)) {
            error = "it is a directory";
            return false;
        }
        Descriptor fd(::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
        if (fd.get() < 0 || !write_all(fd.get(), bytes) || !fd.close()) return fail(error);
        return true;
    }
    // In the same directory as the target, since rename cannot cross file systems.
    const std::string partial = target.string() + ".partial-" + std::to_string(::getpid());
    Descriptor fd(::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.get() < 0) return fail(error);
    // The order matters: the bytes must reach the disk before the rename makes them the file's
    // content.
    if (!write_all(fd.get(), bytes) || ::fsync(fd.get()) != 0 || !fd.close() ||
        ::rename(partial.c_str(), target.c_str()) != 0) {
        // Takes the reason from errno before unlink can overwrite it.
        fail(error);
        ::unlink(partial.c_str());
        return false;
    }
    return true;
}

}  // namespace nbx
