#include "keyboard/linux/device_setup.h"

#include "keyboard/linux/file_descriptor.h"
#include "keyboard/linux/udev_database.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <linux/input.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace pressiva::keyboard::linux_input {
namespace {

using Clock = std::chrono::steady_clock;

// Events read from the device descriptor at a time.
constexpr std::size_t EVENTS_PER_READ = 16;

int milliseconds_until(Clock::time_point moment) {
    using namespace std::chrono;
    const auto left = ceil<milliseconds>(moment - Clock::now());
    return static_cast<int>(std::clamp<milliseconds::rep>(left.count(), 0, 60'000));
}

// An eventfd that becomes readable when the stop token is stopped (at once if it already is).
class CancelSignal {
public:
    explicit CancelSignal(const std::stop_token& cancel)
        : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), callback_(cancel, Raise{fd_.get()}) {}

    int fd() const { return fd_.get(); }

private:
    struct Raise {
        int fd;
        void operator()() const noexcept {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
        }
    };

    FileDescriptor fd_;
    std::stop_callback<Raise> callback_;
};

} // namespace

bool read_led_values(int device_fd) {
    std::array<input_event, EVENTS_PER_READ> events{};
    bool led = false;
    for (;;) {
        const ssize_t length = ::read(device_fd, events.data(), sizeof events);
        if (length <= 0) {
            return led; // nothing more (EAGAIN), or a descriptor that can tell nothing
        }
        const auto count = static_cast<std::size_t>(length) / sizeof(input_event);
        const auto end = std::next(events.begin(), static_cast<std::ptrdiff_t>(count));
        led = led || std::any_of(events.begin(), end,
                                 [](const input_event& event) { return event.type == EV_LED; });
    }
}

DeviceSetup wait_for_device_setup(const DeviceSetupWatch& watch, std::stop_token cancel) {
    const CancelSignal cancel_signal(cancel);
    UdevEntryWatch entry(watch.udev_directory, watch.udev_entry);
    auto settled_at = Clock::time_point::max(); // once udev's entry is seen
    std::array<pollfd, 3> wakers{
        {{cancel_signal.fd(), POLLIN, 0}, {watch.device_fd, POLLIN, 0}, {entry.fd(), POLLIN, 0}}};
    for (;;) {
        if (cancel.stop_requested()) {
            return DeviceSetup::cancelled;
        }
        if (wakers[1].fd >= 0 && read_led_values(watch.device_fd)) {
            return DeviceSetup::confirmed;
        }
        if (settled_at == Clock::time_point::max() && entry.found()) {
            settled_at = Clock::now() + watch.settle;
        }
        const Clock::time_point now = Clock::now();
        if (settled_at <= now && settled_at <= watch.deadline) {
            return DeviceSetup::assumed;
        }
        if (now >= watch.deadline) {
            return DeviceSetup::timed_out;
        }
        // poll() leaves out the entries whose descriptor is negative.
        const int woken = ::poll(wakers.data(), wakers.size(),
                                 milliseconds_until(std::min(settled_at, watch.deadline)));
        if (woken < 0 && errno != EINTR) {
            return DeviceSetup::timed_out; // cannot wait on the descriptors at all
        }
        // A descriptor that has hung up would wake every poll: it can tell nothing more.
        for (pollfd& waker : wakers) {
            if ((waker.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
                waker.fd = -1;
            }
        }
    }
}

} // namespace pressiva::keyboard::linux_input
