/*
 * Changes no process setting, so main()'s first call does nothing here.
 */
#include "app/process_setup.h"

namespace pressiva::app {

void set_up_process() {}

} // namespace pressiva::app
