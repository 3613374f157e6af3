#pragma once

// Kept free of Xlib headers: their None and Bool macros break GoogleTest's.
#include <string>
#include <vector>

namespace pressiva::test_support {

// The server's whole core keyboard mapping, read over a connection of its own.
struct KeymapSnapshot {
    int min_keycode = 0;
    int keysyms_per_keycode = 0;
    std::vector<unsigned long> keysyms; // KeySym

    static KeymapSnapshot read();

    friend bool operator==(const KeymapSnapshot&, const KeymapSnapshot&) = default;
};

// Whether the server reports any key as down, read over a connection of its own.
bool any_key_down();

// Binds every keycode of $DISPLAY that has no keysym, so that no spare keycode is left, and
// empties them again when it goes.
class FullKeymap {
public:
    FullKeymap();
    ~FullKeymap();
    FullKeymap(const FullKeymap&) = delete;
    FullKeymap& operator=(const FullKeymap&) = delete;

private:
    void set_all(unsigned long keysym);

    std::vector<int> filled_;
};

// Moves a keysym from the keycode that has it to a free keycode, as another program changing
// the layout would, and puts it back when it goes.
class MovedKeysym {
public:
    explicit MovedKeysym(unsigned long keysym);
    ~MovedKeysym();
    MovedKeysym(const MovedKeysym&) = delete;
    MovedKeysym& operator=(const MovedKeysym&) = delete;

    int from_keycode() const { return from_; }
    int to_keycode() const { return to_; }

private:
    std::vector<unsigned long> original_row_;
    int from_ = 0;
    int to_ = 0;
};

} // namespace pressiva::test_support
