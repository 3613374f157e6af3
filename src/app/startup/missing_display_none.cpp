#include "app/startup/missing_display.h"

namespace pressiva::app::startup {

// The platform's own windowing is always there (Windows): nothing to check.
std::string missing_display_reason() {
    return {};
}

} // namespace pressiva::app::startup
