#pragma once

// How the process's heap treats memory it no longer uses.

namespace platform {

// Memory that is freed stays with the process for its next use, and the
// heap grows in large steps: on the machines this program runs on, a page
// given back to the system costs a slow first touch when it is taken again,
// and every growth or shrink of the heap is a slow system call. Called once
// at the start of a program, before the heap is busy.
void KeepFreedMemory();

} // namespace platform
