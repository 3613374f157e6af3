/*
 * Gives free heap memory back through glibc's malloc_trim, with no extra padding kept at the top.
 */
#include "app/startup/free_heap.h"

#include <malloc.h>

namespace pressiva::app::startup {

void release_free_heap() {
    malloc_trim(0);
}

} // namespace pressiva::app::startup
