#pragma once

namespace Heap
{

// Large blocks (the lists and texts of a hundred thousand names) go back to the system as soon
// as they are freed. Left to itself the C library raises that limit after the first large
// block is freed and keeps later ones in a heap that never shrinks, so a save run's passing
// buffers would stay in the program's memory until it ends. Called once, first thing.
void returnLargeBlocks();

// Gives back to the system the pages that freed memory left unused inside the heaps, before a
// task that needs much memory of its own (a save run of a hundred thousand models): what
// earlier lists, windows and helper threads held would otherwise stay beside it.
void returnFreePages();

} // namespace Heap
