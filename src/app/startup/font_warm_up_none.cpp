#include "app/startup/font_warm_up.h"

namespace pressiva::app::startup {

// The platform keeps no font configuration to load beforehand (Windows): no thread.
FontWarmUp::FontWarmUp() = default;

} // namespace pressiva::app::startup
