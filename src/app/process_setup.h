#pragma once

namespace pressiva::app {

// Settings of the process that must be in place before Qt starts and before any thread but
// the main one runs. Called first in main().
void set_up_process();

} // namespace pressiva::app
