#pragma once

#include <string>

namespace pressiva::keyboard {

// Offered by a keyboard that works only in part on some desktops, so that the window can tell
// the user once instead of failing quietly. Ask with dynamic_cast; a keyboard that does not
// offer it has nothing to tell.
class KeyboardNotices {
public:
    virtual ~KeyboardNotices() = default;

    // Empty when the held state of keys, and so the stop key, can be seen; otherwise why not
    // and how to change that, for the log.
    virtual std::string stop_key_notice() const = 0;
};

} // namespace pressiva::keyboard
