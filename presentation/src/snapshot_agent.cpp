/*
 * Wraps the current user agent in one that forwards its calls and, the first time it is told that
 * the program is stuck, writes a PNG of each visible window before passing that call on.
 * Installing it depends on an environment variable, so an ordinary run keeps its agent unchanged.
 * The wrapper holds only a reference to the agent behind it, and puts that agent back when it is
 * destroyed.
 */
#include "snapshot_agent.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "win/paint.h"
#include "win/user.h"
#include "win/user_agent.h"
#include "win/window.h"

namespace quorvue {

namespace {

// The caption as a file name: letters, digits, '-' and '_' kept, the rest '_'.
std::string file_part(const char* caption) {
    // "Orders: A/B" becomes "Orders__A_B". The test against 0x80 keeps the locale out of it, so
    // each byte of a non-ASCII character turns into its own underscore. The result is cut at 40
    // characters.
    std::string out;
    for (const char* c = caption; *c && out.size() < 40; ++c) {
        const unsigned char u = static_cast<unsigned char>(*c);
        out += (u < 0x80 && (std::isalnum(u) || u == '-' || u == '_')) ? *c : '_';
    }
    return out.empty() ? "window" : out;
}

// Answers as the agent it wraps does; when the program's loop runs out of
// things to do, the windows are written first.
class SnapshotAgent : public win::UserAgent {
  public:
    SnapshotAgent(win::UserAgent& inner, std::string directory)
        : inner_(inner), directory_(std::move(directory)) {}
    SnapshotAgent(const SnapshotAgent&) = delete;
    SnapshotAgent& operator=(const SnapshotAgent&) = delete;
    // At the very end the agent it wraps answers again.
    ~SnapshotAgent() override {
        // If another agent has been set since, it stays in place.
        if (&win::user_agent() == this) win::set_user_agent(&inner_);
    }

    int message_box(win::HWND owner, std::string_view text, std::string_view caption,
                    win::UINT style) override {
        return inner_.message_box(owner, text, caption, style);
    }
    void beep(win::UINT type) override { inner_.beep(type); }
    win::UINT program_started(std::string_view commandLine, win::UINT show) override {
        return inner_.program_started(commandLine, show);
    }
    win::BOOL help_requested(win::HWND hwnd, std::string_view file, win::UINT command,
                             win::DWORD data, std::string_view text) override {
        return inner_.help_requested(hwnd, file, command, data, text);
    }
    bool idle(win::HWND modal, int kind) override { return inner_.idle(modal, kind); }
    bool wait(win::HWND modal, int kind, win::DWORD timeoutMs) override {
        return inner_.wait(modal, kind, timeoutMs);
    }
    void stuck(win::HWND modal, int kind) override {
        // The flag is set before the writing starts, so a later or nested call goes straight to
        // the wrapped agent.
        if (!written_) {
            written_ = true;
            const int count = write_window_snapshots(directory_);
            std::fprintf(stderr, "Quorvue: %d window picture(s) written to %s\n", count,
                         directory_.c_str());
        }
        inner_.stuck(modal, kind);
    }

  private:
    // Not owned: the wrapped agent has to outlive this one.
    win::UserAgent& inner_;
    std::string directory_;
    bool written_ = false;
};

// Kept for the whole run (the desktop may ask it until the very end).
std::unique_ptr<SnapshotAgent>& installed() {
    static std::unique_ptr<SnapshotAgent> agent;
    return agent;
}

}  // namespace

int write_window_snapshots(const std::string& directory) {
    std::error_code error;
    // The error code overload keeps a failure from throwing.
    std::filesystem::create_directories(directory, error);
    int count = 0;
    win::EnumWindows(
        [&](win::HWND hwnd, win::LPARAM) {
            if (!win::IsWindowVisible(hwnd) || win::IsIconic(hwnd)) return win::TRUE;
            char caption[128] = {};
            win::GetWindowText(hwnd, caption, sizeof caption);
            // The number advances only after a successful write, so a window that fails leaves no
            // gap and the next one takes its number.
            const std::string name = std::to_string(count + 1) + "-" + file_part(caption) + ".png";
            if (win::gdi::write_window_png(hwnd,
                                           (std::filesystem::path(directory) / name).string()))
                ++count;
            return win::TRUE;
        },
        0);
    return count;
}

void install_snapshot_agent_from_environment() {
    const char* directory = std::getenv("QV_SNAPSHOT_DIR");
    // A second call changes nothing; otherwise the agent would end up wrapping itself.
    if (!directory || !*directory || installed()) return;
    installed() = std::make_unique<SnapshotAgent>(win::user_agent(), directory);
    win::set_user_agent(installed().get());
}

}  // namespace quorvue
