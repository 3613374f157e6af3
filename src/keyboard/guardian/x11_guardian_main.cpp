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
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace pressiva::keyboard;

constexpr int CHANNEL_FD = 3;
// How often the records that have arrived are taken in. The channel holds a few hundred
// records, far more than Pressiva sends in this time.
constexpr int DRAIN_PERIOD_MS = 250;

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

// Reads what has arrived on the channel without waiting; false once the channel has ended.
bool drain_channel(guardian::RecordReader& reader, guardian::HeldState& state) {
    while (true) {
        std::array<char, 4096> bytes{};
        const ssize_t got = recv(CHANNEL_FD, bytes.data(), bytes.size(), MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;
        }
        if (got <= 0) {
            return false; // Pressiva's end is closed: it has ended
        }
        for (const guardian::Record& record :
             reader.feed(std::string_view(bytes.data(), static_cast<std::size_t>(got)))) {
            state.apply(record);
        }
    }
}

// The display's own events (keymap changes reach every client) are read and dropped, so that
// none piles up.
void drain_display(Display* display) {
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
    }
}

// Follows the records until the channel ends, and returns what is left to undo then: nothing
// when Pressiva said goodbye or the display has gone (and every key with it).
//
// Nothing wakes the guardian for a record: a wake-up at each key event would take the processor
// from Pressiva and the X server at the moment a press is timed. It sleeps until the channel
// or the display hangs up, and takes in what has arrived once a period meanwhile, so that the
// channel never fills.
std::optional<guardian::HeldState> follow_records(Display* display) {
    guardian::HeldState state;
    guardian::RecordReader reader;
    // Only hang-ups: POLLHUP and POLLERR are reported without being asked for.
    std::array<pollfd, 2> watched{pollfd{CHANNEL_FD, POLLRDHUP, 0},
                                  pollfd{ConnectionNumber(display), 0, 0}};
    while (!state.said_goodbye()) {
        if (poll(watched.data(), watched.size(), DRAIN_PERIOD_MS) < 0 && errno != EINTR) {
            break;
        }
        if (!drain_channel(reader, state)) {
            break;
        }
        if (watched[1].revents != 0) {
            return std::nullopt;
        }
        drain_display(display);
    }
    if (state.said_goodbye()) {
        return std::nullopt;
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

    if (const std::optional<guardian::HeldState> left = follow_records(display.get())) {
        x11::release_held_state(display.get(), *left);
    }
    return 0;
}
