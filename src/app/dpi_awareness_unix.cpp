#include "app/dpi_awareness.h"

namespace pressiva::app {

// X11 and Wayland give the scale to Qt, which applies it without being asked.
void declare_dpi_awareness() {}

} // namespace pressiva::app
