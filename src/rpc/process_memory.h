#pragma once
// Heap housekeeping for the processes that serve or decode large answers on many threads.
//
// glibc gives each new thread an allocator arena of its own, up to eight per core, and an arena
// keeps the pages of its peak. The server runs its handlers on a pool of workers and starts a
// thread per streamed packet, so without a cap every thread that loaded an order list left some
// 40 MiB behind it, until the cap of arenas was reached.

namespace rpc {

/// Caps the allocator's arenas at one per core (at least two). Call once, first thing in main.
void limitAllocatorArenas();
/// Gives the free pages of every arena back to the system (after a large answer).
void releaseFreeMemory();

}  // namespace rpc
