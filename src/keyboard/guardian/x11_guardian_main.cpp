// pressiva-guardian for X11: started by Pressiva with the records channel as file descriptor 3
// and the display to watch after --display. It connects to that display itself, answers
// "ready", then follows the records until the channel ends. When Pressiva said goodbye first,
// it leaves; otherwise Pressiva died without its clean-up, and the guardian lets go of the keys
// still down and empties the spare keycodes still bound before it leaves. It never presses a
// key.

#include "keyboard/guardian/guardian_records.h"
#include "keyboard/guardian/held_state.h"
#include "keyboard/x11/held_state_release.h"
#include "keyboard/x11/x11_handles.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <array>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace pressiva::keyboard;

constexpr int CHANNEL_FD = 3;

// Signals meant for Pressiva's whole session or terminal (a logout, Ctrl+C): the guardian
// outlives them, to clean up should Pressiva die of them, and ends with Pressiva either way.
constexpr std::array<int, 5> IGNORED_SIGNALS{SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE};

void answer(const std::string& line) {
    [[maybe_unused]] const ssize_t sent = send(CHANNEL_FD, line.data(), line.size(), MSG_NOSIGNAL);
}

// A refused request during the clean-up (a keycode gone from the map) must not end it early.
int ignore_x_error(Display*, XErrorEvent*) {
    return 0;
}

bool has_xtest(Display* display) {
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    return XTestQueryExtension(display, &event_base, &error_base, &major, &minor) != False;
}

// Follows the records until the channel ends or Pressiva says goodbye. The display's own
// events (keymap changes reach every client) are read and dropped, so that none piles up.
guardian::HeldState follow_records(Display* display) {
    guardian::HeldState state;
    guardian::RecordReader reader;
    std::array<pollfd, 2> watched{pollfd{CHANNEL_FD, POLLIN, 0},
                                  pollfd{ConnectionNumber(display), POLLIN, 0}};
    while (!state.said_goodbye()) {
        if (poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (watched[1].revents != 0) {
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
            }
        }
        if (watched[0].revents != 0) {
            std::array<char, 4096> bytes{};
            const ssize_t got = read(CHANNEL_FD, bytes.data(), bytes.size());
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            }
            if (got <= 0) {
                break; // Pressiva's end is closed: it has ended
            }
            for (const guardian::Record& record :
                 reader.feed(std::string_view(bytes.data(), static_cast<std::size_t>(got)))) {
                state.apply(record);
            }
        }
    }
    return state;
}

} // namespace

int main(int argc, char** argv) {
    for (const int signal_number : IGNORED_SIGNALS) {
        std::signal(signal_number, SIG_IGN);
    }
    std::string display_name;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string_view(argv[i]) == "--display") {
            display_name = argv[i + 1];
        }
    }

    const x11::DisplayPtr display(
        XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str()));
    if (!display) {
        answer(guardian::failure_answer("it cannot open the X display '" +
                                        std::string(XDisplayName(display_name.c_str())) + "'"));
        return 1;
    }
    if (!has_xtest(display.get())) {
        answer(guardian::failure_answer("the X server lacks the XTEST extension"));
        return 1;
    }
    XSetErrorHandler(ignore_x_error);
    answer(guardian::ready_answer());

    const guardian::HeldState state = follow_records(display.get());
    if (!state.said_goodbye()) {
        x11::release_held_state(display.get(), state);
    }
    return 0;
}
