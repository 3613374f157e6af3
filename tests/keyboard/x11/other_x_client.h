#pragma once

// Kept free of Xlib headers: their None and Bool macros break GoogleTest's.
#include <memory>

namespace pressiva::test_support {

// Another X client on $DISPLAY, standing for a program that grabs keys for itself. Its grabs
// end with it.
class OtherXClient {
public:
    OtherXClient();
    ~OtherXClient();
    OtherXClient(const OtherXClient&) = delete;
    OtherXClient& operator=(const OtherXClient&) = delete;

    // Grabs Ctrl+F6 (without Caps Lock or Num Lock) on the root window; false when the server
    // refuses because another client holds it.
    bool grab_ctrl_f6();

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
};

} // namespace pressiva::test_support
