/*
 * Owns one X connection with a small focused window and turns the key events that window receives
 * into RecordedKeyEvent values. Setup and reading share one loop, wait_until, which gives each X
 * event to handle before it tests the caller's condition; handle keeps the table of held keys and
 * appends to the queue that next_event empties. No thread runs behind it: the connection is read,
 * and received_ms taken, only while the constructor, next_event or collect is running. An event
 * that arrives between calls is therefore stamped when the next call reads it.
 */
#include "support/x_key_recorder.h"

#include "keyboard/x11/x11_handles.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <array>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <poll.h>
#include <stdexcept>

namespace pressiva::test_support {
namespace {

using keyboard::x11::DisplayPtr;
using Clock = std::chrono::steady_clock;

constexpr unsigned WINDOW_WIDTH_PX = 320;
constexpr unsigned WINDOW_HEIGHT_PX = 120;
constexpr std::chrono::seconds SETUP_TIMEOUT{10};
constexpr unsigned long UNICODE_KEYSYM_BASE = 0x01000000;
// FocusChangeMask and StructureNotifyMask bring the FocusIn and MapNotify that the Client
// constructor waits for; without either, setup would run into its timeout.
constexpr long EVENT_MASK = KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask;

std::int64_t monotonic_ms(Clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

// Unicode keysyms are spelled out here, others come from Xlib's table, and one without a name
// falls back to its hex value. 0x0100044F gives code point 0x44F and "U044F"; above 0xFFFF the
// width is eight digits, so 0x0101F600 gives "U0001F600".
std::string keysym_name(KeySym keysym) {
    if (keysym == NoSymbol) {
        return "NoSymbol";
    }
    std::array<char, 32> text{};
    if ((keysym & 0xff000000) == UNICODE_KEYSYM_BASE) {
        // Named as XKeysymToString names it, which leaks the string it builds for these.
        const unsigned long code_point = keysym & 0x00ffffff;
        std::snprintf(text.data(), text.size(), "U%0*lX", code_point > 0xffff ? 8 : 4, code_point);
        return text.data();
    }
    if (const char* name = XKeysymToString(keysym)) {
        return name;
    }
    std::snprintf(text.data(), text.size(), "0x%lx", keysym);
    return text.data();
}

// Destroys a window while its connection is still open.
class WindowHandle {
public:
    WindowHandle(Display* display, Window window) : display_(display), window_(window) {}
    ~WindowHandle() { XDestroyWindow(display_, window_); }
    WindowHandle(const WindowHandle&) = delete;
    WindowHandle& operator=(const WindowHandle&) = delete;
    Window get() const { return window_; }

private:
    Display* display_;
    Window window_;
};

DisplayPtr open_display(const std::string& display_name) {
    // An empty name must become a null pointer, which makes Xlib read $DISPLAY; XDisplayName below
    // resolves it the same way, so the error names the display that was tried.
    DisplayPtr display(XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str()));
    if (!display) {
        throw std::runtime_error(
            "cannot open X display '" +
            std::string(XDisplayName(display_name.empty() ? nullptr : display_name.c_str())) + "'");
    }
    return display;
}

Window create_window(Display* display) {
    XSetWindowAttributes attributes{};
    attributes.event_mask = EVENT_MASK;
    const Window window =
        XCreateWindow(display, DefaultRootWindow(display), 0, 0, WINDOW_WIDTH_PX, WINDOW_HEIGHT_PX,
                      0, CopyFromParent, InputOutput, CopyFromParent, CWEventMask, &attributes);
    XStoreName(display, window, "x_key_recorder");
    return window;
}

} // namespace

std::string format_event_line(const RecordedKeyEvent& event) {
    return std::string(event.down ? "down " : "up ") + event.keysym_name + " " +
           std::to_string(event.received_ms);
}

class XKeyRecorder::Client {
public:
    explicit Client(const std::string& display_name)
        : display_(open_display(display_name)),
          window_(display_.get(), create_window(display_.get())) {
        Display* display = display_.get();
        // Without this, a key held past the repeat delay would read as release/press pairs.
        Bool detectable = False;
        XkbSetDetectableAutoRepeat(display, True, &detectable);
        XMapRaised(display, window_.get());
        wait_for_setup([&](const XEvent& event) {
            return event.type == MapNotify && event.xmap.window == window_.get();
        });
        // X refuses the focus to a window that is not viewable yet, hence the wait for MapNotify
        // before this call.
        XSetInputFocus(display, window_.get(), RevertToParent, CurrentTime);
        wait_for_setup([&](const XEvent& event) {
            return event.type == FocusIn && event.xfocus.window == window_.get();
        });
        pending_.clear(); // keys that arrived before the focus are not ours to report
    }

    // wait_until tests its condition only after handling an event, so pending_ has to be empty on
    // entry. It is: the constructor clears it, and each call takes out the single event it waited
    // for, leaving later ones in Xlib's queue. A deadline already past still yields an event that
    // has arrived.
    std::optional<RecordedKeyEvent> next_event(Clock::time_point deadline) {
        wait_until([&](const XEvent&) { return !pending_.empty(); }, deadline);
        if (pending_.empty()) {
            return std::nullopt;
        }
        RecordedKeyEvent event = std::move(pending_.front());
        pending_.pop_front();
        return event;
    }

private:
    void wait_for_setup(const std::function<bool(const XEvent&)>& done) {
        if (!wait_until(done, Clock::now() + SETUP_TIMEOUT)) {
            throw std::runtime_error("the key recorder window did not get mapped and focused");
        }
    }

    // Handles events until one satisfies `done` or the deadline passes.
    bool wait_until(const std::function<bool(const XEvent&)>& done, Clock::time_point deadline) {
        Display* display = display_.get();
        while (true) {
            // XPending also flushes requests such as XMapRaised to the server. Events Xlib has
            // already read do not wake poll, so they have to be drained before it.
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                handle(event);
                if (done(event)) {
                    return true;
                }
            }
            // Rounded up: with 0.4 ms left, truncation would give 0 and end the wait before the
            // deadline.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                return false;
            }
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            poll(&connection, 1, static_cast<int>(left.count()));
        }
    }

    void handle(XEvent& event) {
        switch (event.type) {
        case MappingNotify:
            // Xlib caches the keyboard map; without the refresh, later lookups would use the old
            // one.
            XRefreshKeyboardMapping(&event.xmapping);
            break;
        case KeyPress:
            // With detectable auto-repeat a held key sends presses without releases between them,
            // so a keycode still in down_keys_ marks a repeat.
            if (!down_keys_.contains(event.xkey.keycode)) {
                const KeySym keysym = lookup_keysym(event.xkey);
                down_keys_[event.xkey.keycode] = keysym;
                record(event.xkey, true, keysym);
            }
            break;
        case KeyRelease: {
            KeySym keysym = NoSymbol;
            if (const auto down = down_keys_.find(event.xkey.keycode); down != down_keys_.end()) {
                keysym = down->second;
                down_keys_.erase(down);
            } else {
                // No press was seen, for instance because the key went down before the window had
                // the focus.
                keysym = lookup_keysym(event.xkey);
            }
            record(event.xkey, false, keysym);
            break;
        }
        default:
            break;
        }
    }

    static KeySym lookup_keysym(XKeyEvent& key) {
        std::array<char, 32> text{};
        KeySym keysym = NoSymbol;
        XLookupString(&key, text.data(), static_cast<int>(text.size()), &keysym, nullptr);
        return keysym;
    }

    void record(const XKeyEvent& key, bool down, KeySym keysym) {
        pending_.push_back(RecordedKeyEvent{down, keysym_name(keysym), keysym, key.keycode,
                                            static_cast<std::uint32_t>(key.time),
                                            monotonic_ms(Clock::now())});
    }

    // Declared before window_ so that it is opened first and closed last; WindowHandle's
    // destructor needs the open connection.
    DisplayPtr display_;
    WindowHandle window_;
    std::map<unsigned, KeySym> down_keys_; // keycode -> keysym it was pressed as
    std::deque<RecordedKeyEvent> pending_;
};

XKeyRecorder::XKeyRecorder(const std::string& display_name)
    : client_(std::make_unique<Client>(display_name)) {}

XKeyRecorder::~XKeyRecorder() = default;

std::optional<RecordedKeyEvent> XKeyRecorder::next_event(std::chrono::milliseconds timeout) {
    return client_->next_event(Clock::now() + timeout);
}

std::vector<RecordedKeyEvent> XKeyRecorder::collect(std::size_t count,
                                                    std::chrono::milliseconds timeout) {
    // One deadline for the whole batch, so slow events do not extend the total wait.
    const Clock::time_point deadline = Clock::now() + timeout;
    std::vector<RecordedKeyEvent> events;
    while (events.size() < count) {
        std::optional<RecordedKeyEvent> event = client_->next_event(deadline);
        if (!event) {
            break;
        }
        events.push_back(std::move(*event));
    }
    return events;
}

} // namespace pressiva::test_support
