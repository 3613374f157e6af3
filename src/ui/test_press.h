#pragma once

#include "keyboard/keyboard.h"

#include <string>

namespace pressiva::ui {

// The key of one Test press while it is held: down from construction until release() or the
// end of the object, so that a window closed during a long hold never leaves the key down.
class TestPress {
public:
    // Presses `keys`; throws KeyboardError when the keyboard refuses. `keyboard` outlives this.
    TestPress(keyboard::Keyboard& keyboard, keyboard::KeyCombination keys, std::string name);
    // Releases the key if release() has not; a failure then has no one to be told to.
    ~TestPress();

    TestPress(const TestPress&) = delete;
    TestPress& operator=(const TestPress&) = delete;

    // Lets the key go; throws KeyboardError when the keyboard refuses.
    void release();
    // The key's name as the key list gives it.
    const std::string& name() const { return name_; }

private:
    keyboard::Keyboard& keyboard_;
    keyboard::KeyCombination keys_;
    std::string name_;
    bool down_ = false;
};

} // namespace pressiva::ui
