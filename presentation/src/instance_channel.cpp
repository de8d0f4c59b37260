/*
 * Passes a command line from a second process to the first over a Unix socket. The constructor
 * sets path_ when the directory proves private; with path_ empty, listen, send and other_running
 * answer false. A sender connects, writes the result of handover_text and closes, and take on the
 * listening side reads up to that close. other_running connects without writing, so take has to
 * skip connections that bring no text. Both ends compare the peer's user id with their own before
 * text is read or written.
 */
#include "instance_channel.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quorvue {

namespace {

// A directory that exists (it is made when missing), belongs to the user and
// lets no one else in.
bool private_directory(const std::filesystem::path& dir) {
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    // lstat does not follow a symbolic link, so a link in place of the directory fails S_ISDIR.
    if (::lstat(dir.c_str(), &st) != 0) return false;
    // 077 covers the bits of group and others: mode 0700 passes, 0750 fails.
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

std::filesystem::path default_directory() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return std::filesystem::path(runtime) / "quorvue";
    return std::filesystem::path("/tmp") / ("quorvue-" + std::to_string(::getuid()));
}

// The user id comes from the kernel, not from anything the peer sends.
bool peer_is_user(int fd) {
    struct ucred cred {};
    socklen_t size = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && cred.uid == ::getuid();
}

bool make_address(const std::filesystem::path& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    // A length equal to the array is refused too, because the path needs its final zero, which
    // memset has already put there.
    if (text.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, text.c_str(), text.size());
    return true;
}

}  // namespace

// Splits at spaces and joins the kept words with one space, so runs of spaces shrink. The switch
// is matched in either case, after / or -, alone or followed by =; "/AP=DEMO /pw=x /UN=A" becomes
// "/AP=DEMO /UN=A", while /PWX stays.
std::string handover_text(std::string_view commandLine) {
    std::string out;
    std::size_t at = 0;
    while (at < commandLine.size()) {
        std::size_t end = commandLine.find(' ', at);
        if (end == std::string_view::npos) end = commandLine.size();
        const std::string_view word = commandLine.substr(at, end - at);
        const bool password = word.size() >= 3 && (word[0] == '/' || word[0] == '-') &&
                              (word[1] == 'P' || word[1] == 'p') &&
                              (word[2] == 'W' || word[2] == 'w') &&
                              (word.size() == 3 || word[3] == '=');
        if (!word.empty() && !password) {
            if (!out.empty()) out += ' ';
            out += word;
        }
        at = end + 1;
    }
    // Cutting after the filter means that dropped words do not use up the limit.
    if (out.size() > kHandoverMax) out.resize(kHandoverMax);
    return out;
}

InstanceChannel::InstanceChannel(std::filesystem::path directory) {
    if (directory.empty()) directory = default_directory();
    if (private_directory(directory)) path_ = directory / "instance.sock";
}

InstanceChannel::~InstanceChannel() {
    // A channel that only sends must leave the socket file alone, as it belongs to the process
    // that listens.
    if (listener_ >= 0) {
        ::close(listener_);
        ::unlink(path_.c_str());
    }
}

int InstanceChannel::connect_socket() const {
    sockaddr_un address;
    if (path_.empty() || !make_address(path_, address)) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        !peer_is_user(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool InstanceChannel::other_running() const {
    const int fd = connect_socket();
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool InstanceChannel::send(std::string_view commandLine) const {
    const int fd = connect_socket();
    if (fd < 0) return false;
    const std::string text = handover_text(commandLine);
    const bool sent =
        ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return sent;
}

bool InstanceChannel::listen() {
    sockaddr_un address;
    if (path_.empty() || !make_address(path_, address)) return false;
    // This test has to come before the unlink, or the socket of a process still listening would be
    // taken away.
    if (other_running()) return false;
    ::unlink(path_.c_str());  // left behind by a Quorvue that did not end cleanly
    // SOCK_NONBLOCK lets accept4 in take return at once when nobody has connected.
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener_ < 0) return false;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 4) != 0) {
        ::close(listener_);
        listener_ = -1;
        return false;
    }
    return true;
}

// Goes through the waiting connections until one brings text, and answers nullopt when accept4 has
// none left.
std::optional<std::string> InstanceChannel::take() {
    if (listener_ < 0) return std::nullopt;
    for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return std::nullopt;
        if (!peer_is_user(fd)) {
            ::close(fd);
            continue;
        }
        // The peer writes its text and closes; read at most one atom's worth,
        // and give up on a peer that stalls.
        const int flags = ::fcntl(fd, F_GETFL);
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        // The limit of one second applies to each recv; when it runs out, recv fails and the loop
        // ends with what has come so far.
        const timeval wait{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        std::string text;
        char buffer[kHandoverMax + 1];
        ssize_t n;
        // The loop ends once more than 255 bytes are in, so text holds at most 255 + 256 = 511
        // bytes before the cut.
        while (text.size() <= kHandoverMax && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > kHandoverMax) text.resize(kHandoverMax);
        ::close(fd);
        if (text.empty()) continue;  // a look whether this Quorvue runs
        return text;
    }
}

}  // namespace quorvue
