#pragma once

namespace pressiva::keyboard::x11 {

class KeyInjector;

// While it lives, `injector` lets go of its held keys, for good, when the process ends through
// exit() rather than through the program's own shutdown. Qt ends the process that way when its
// own X connection breaks (another client killed the window's connection, as xkill does): no
// destructor of the program's objects runs then, and a key held at that moment would stay down
// on the X server after the process is gone.
class ReleaseAtExit {
public:
    explicit ReleaseAtExit(KeyInjector& injector);
    ~ReleaseAtExit();
    ReleaseAtExit(const ReleaseAtExit&) = delete;
    ReleaseAtExit& operator=(const ReleaseAtExit&) = delete;

private:
    KeyInjector& injector_;
};

} // namespace pressiva::keyboard::x11
