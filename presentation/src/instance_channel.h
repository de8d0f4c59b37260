// The channel between Quorvue processes of one user: a second Quorvue hands its
// command line to the one already running. It is a Unix-domain socket in a
// directory only the user can enter, and each side checks that the peer runs as
// the same user.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorvue {

// The longest command line handed over (what a global atom can hold).
constexpr std::size_t kHandoverMax = 255;

// The command line as it may be handed over: without a /PW= switch, so that a
// password never travels to another program.
std::string handover_text(std::string_view commandLine);

class InstanceChannel {
  public:
    // Uses the directory given, or the user's runtime directory.
    explicit InstanceChannel(std::filesystem::path directory = {});
    ~InstanceChannel();
    InstanceChannel(const InstanceChannel&) = delete;
    InstanceChannel& operator=(const InstanceChannel&) = delete;

    // True when another Quorvue of this user listens.
    bool other_running() const;
    // Sends the command line (without a password) to the running Quorvue;
    // true when it was sent.
    bool send(std::string_view commandLine) const;
    // Starts listening; false when the directory is not private or the socket
    // cannot be made.
    bool listen();
    // A command line handed over since the last call, without waiting.
    std::optional<std::string> take();

    const std::filesystem::path& socket_path() const { return path_; }

  private:
    int connect_socket() const;
    std::filesystem::path path_;
    int listener_ = -1;
};

}  // namespace quorvue
