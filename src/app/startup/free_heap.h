#pragma once

namespace pressiva::app::startup {

// Hands the heap's free pages back to the system (glibc: free_heap_glibc.cpp; elsewhere
// nothing): start-up frees several hundred kilobytes of decoded images and converted copies
// that would otherwise stay resident for the whole life of the process.
void release_free_heap();

} // namespace pressiva::app::startup
