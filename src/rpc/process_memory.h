#pragma once
// Heap housekeeping for the processes that serve or decode large answers on many threads.
//
// glibc gives each new thread an allocator arena of its own, up to eight per core, and an arena
// keeps the pages of its peak. The server runs its handlers on a pool of workers and starts a
// thread per streamed packet, so without a cap every thread that loaded an order list left some
// 40 MiB behind it, until the cap of arenas was reached. And glibc raises its threshold for
// mapping a large block on its own each time such a block is freed, after which the large blocks
// of an answer (1 MiB row chunks, encoding buffers) come from the arenas and stay there: with a
// fixed threshold they are mapped and given back as each one is freed, and 50 loads leave the
// server near the memory of one.

namespace rpc {

/// Caps the allocator's arenas at one per core (at least two) and maps every block of 256 KiB
/// or more on its own. Call once, first thing in main.
void limitAllocatorArenas();
/// Gives the free pages of every arena back to the system (after a large answer).
void releaseFreeMemory();

}  // namespace rpc
