#pragma once

namespace pressiva::app {

// Tells the system how the program handles the screen's scale, where the system asks (Windows).
// Called once, after the QApplication exists.
void declare_dpi_awareness();

} // namespace pressiva::app
