#include "app/startup/free_heap.h"

namespace pressiva::app::startup {

// Without glibc's malloc_trim the heap is left as it is.
void release_free_heap() {}

} // namespace pressiva::app::startup
