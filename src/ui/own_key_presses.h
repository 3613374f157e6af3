#pragma once

#include "keyboard/hotkey_combination.h"
#include "keyboard/keyboard.h"
#include "keyboard/keyboard_notices.h"

#include <QObject>
#include <atomic>
#include <chrono>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QEvent;

namespace pressiva::ui {

// Whether one of Pressiva's own key presses is under way: from the press until a short while
// after its release, because the X server (or the Windows input queue) hands the injected
// events back to the window asynchronously. Written by the thread that presses, read by the
// UI thread.
class OwnPressTracker {
public:
    using Clock = std::chrono::steady_clock;

    // How long after the last release the window still takes key events for its own.
    static constexpr std::chrono::milliseconds SETTLE_AFTER_RELEASE{250};

    void pressed();
    void released();
    bool in_flight(Clock::time_point now = Clock::now()) const;

    // Notes the hotkeys that a press of `keys` sends, before the press goes out.
    void sending(const keyboard::KeyCombination& keys);
    // Whether the hotkey named `hotkey_name` ("ctrl+f6") was sent by one of Pressiva's own
    // presses still in flight: such a report is the program hearing itself, not the user.
    bool sent_by_own_press(const std::string& hotkey_name,
                           Clock::time_point now = Clock::now()) const;

private:
    // No release yet: compared as a time, the earliest time point would overflow.
    static constexpr Clock::rep NEVER = std::numeric_limits<Clock::rep>::min();

    std::atomic<int> held_{0};
    std::atomic<Clock::rep> last_release_{NEVER};
    mutable std::mutex sent_mutex_;
    // Sent by the presses since the tracker was last idle; guarded by sent_mutex_.
    std::vector<keyboard::HotkeyCombination> sent_;
};

// The keyboard that the window hands to the engine: passes everything on to the real keyboard
// and tells the tracker when a press begins and ends, so the engine's presses and Test's press
// are both seen. Notices of the real keyboard (keyboard_notices.h) are passed on as well.
class TrackedKeyboard : public keyboard::Keyboard, public keyboard::KeyboardNotices {
public:
    TrackedKeyboard(std::shared_ptr<keyboard::Keyboard> inner,
                    std::shared_ptr<OwnPressTracker> tracker);

    bool is_available() const override;
    std::string unavailable_reason() const override;
    keyboard::KeyCombination resolve(const std::string& name) override;
    std::string get_ready(std::stop_token cancel) override;
    void press(const keyboard::KeyCombination& keys) override;
    void release(const keyboard::KeyCombination& keys) override;
    bool is_pressed(const keyboard::KeyCombination& keys) override;
    std::unique_ptr<keyboard::KeyWatcher> watch(const keyboard::KeyCombination& keys,
                                                std::function<void(bool held)> on_change) override;
    std::string protect_held_keys() override;

    std::string stop_key_notice() const override;

private:
    std::shared_ptr<keyboard::Keyboard> inner_;
    std::shared_ptr<OwnPressTracker> tracker_;
};

// Installed on the application: drops the key events that reach Pressiva's windows while one
// of its own presses is in flight, so an injected "space" never clicks the focused button and
// an injected "e" never types into a field. Keys typed by the user at any other time pass.
class OwnKeyEventFilter : public QObject {
    Q_OBJECT

public:
    OwnKeyEventFilter(std::shared_ptr<const OwnPressTracker> tracker, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<const OwnPressTracker> tracker_;
};

} // namespace pressiva::ui
