// pressiva-guardian for X11: started by Pressiva with its channel as file descriptor 3, the
// table of what Pressiva holds (held_table.h) as file descriptor 4, and the display to watch
// after --display. It connects to that display itself, answers "ready", and sleeps until the
// channel hangs up, which happens when Pressiva ends, however it ends. When Pressiva said
// goodbye in the table, it leaves; otherwise Pressiva died without its clean-up, and the
// guardian lets go of the keys still down and empties the spare keycodes still bound before it
// leaves. It never presses a key.

#include "keyboard/guardian/guardian_answer.h"
#include "keyboard/guardian/held_table.h"
#include "keyboard/x11/held_state_release.h"
#include "keyboard/x11/x11_handles.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <array>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace pressiva::keyboard;

constexpr int CHANNEL_FD = 3;
constexpr int TABLE_FD = 4;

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

// Xlib asks the server for keymap changes of its own accord; each of Pressiva's spare keycodes
// would then wake the guardian twice. It needs none.
void select_no_events(Display* display) {
    int opcode = 0;
    int event_base = 0;
    int error_base = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    if (XkbQueryExtension(display, &opcode, &event_base, &error_base, &major, &minor)) {
        XkbSelectEvents(display, XkbUseCoreKbd, XkbAllEventsMask, 0);
    }
}

// Sleeps until the channel hangs up. False when the display has gone instead, and every key
// with it.
bool wait_for_the_end(Display* display) {
    // Hang-ups only: POLLHUP and POLLERR are reported without being asked for.
    std::array<pollfd, 2> watched{pollfd{CHANNEL_FD, POLLRDHUP, 0},
                                  pollfd{ConnectionNumber(display), POLLIN, 0}};
    while (true) {
        if (poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return true;
        }
        if ((watched[1].revents & (POLLHUP | POLLERR)) != 0) {
            return false;
        }
        if (watched[1].revents != 0) {
            while (XPending(display) > 0) { // an event no selection stops: dropped
                XEvent event;
                XNextEvent(display, &event);
            }
        }
        if (watched[0].revents != 0) {
            return true;
        }
    }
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

    void* mapped = mmap(nullptr, sizeof(guardian::HeldTable), PROT_READ, MAP_SHARED, TABLE_FD, 0);
    if (mapped == MAP_FAILED) {
        answer(guardian::failure_answer("it cannot read Pressiva's table of held keys"));
        return 1;
    }
    const auto& table = *static_cast<const guardian::HeldTable*>(mapped);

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
    select_no_events(display.get());
    XSetErrorHandler(ignore_x_error);
    answer(guardian::ready_answer());

    if (wait_for_the_end(display.get())) {
        if (const guardian::HeldState held = guardian::read_held_state(table); !held.said_goodbye) {
            x11::release_held_state(display.get(), held);
        }
    }
    return 0;
}
