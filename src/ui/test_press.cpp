#include "ui/test_press.h"

#include <utility>

namespace pressiva::ui {

TestPress::TestPress(keyboard::Keyboard& keyboard, keyboard::KeyCombination keys, std::string name)
    : keyboard_(keyboard), keys_(std::move(keys)), name_(std::move(name)) {
    keyboard_.press(keys_);
    down_ = true;
}

TestPress::~TestPress() {
    try {
        release();
    } catch (...) {
        // The window is going: the keyboard's own clean-up at exit is all that is left.
    }
}

void TestPress::release() {
    if (!down_) {
        return;
    }
    down_ = false;
    keyboard_.release(keys_);
}

} // namespace pressiva::ui
