/*
 * Replaces the process's allocation functions with wrappers that forward to the C library and
 * adjust two shared atomic counters. Blocks are measured with malloc_usable_size both when they
 * come and when they go, so no table of sizes is needed. The peak is raised only as a block is
 * added, from the total that addition produced.
 */
#include "heap_counter.h"

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>

// The C library's own entry points, under the names it exports them by.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace {

// Constant-initialized, so allocations made before main are counted too.
std::atomic<std::int64_t> held{0};
std::atomic<std::int64_t> peak{0};

void added(void* pointer) {
  if (pointer == nullptr) return;
  const auto size = std::int64_t(malloc_usable_size(pointer));
  const std::int64_t now = held.fetch_add(size, std::memory_order_relaxed) + size;
  std::int64_t seen = peak.load(std::memory_order_relaxed);
  // A failed exchange reloads seen, so the loop ends once this value is stored or another thread's
  // is at least as high: with now 900, a rival's 950 ends it without a write.
  while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
  }
}

void removed(void* pointer) {
  if (pointer != nullptr) held.fetch_sub(std::int64_t(malloc_usable_size(pointer)), std::memory_order_relaxed);
}

void* aligned(std::size_t alignment, std::size_t size) {
  void* pointer = __libc_memalign(alignment, size);
  added(pointer);
  return pointer;
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) noexcept {
  void* pointer = __libc_malloc(size);
  added(pointer);
  return pointer;
}

void* calloc(std::size_t count, std::size_t size) noexcept {
  void* pointer = __libc_calloc(count, size);
  added(pointer);
  return pointer;
}

void* realloc(void* pointer, std::size_t size) noexcept {
  // Measured first, because the old block may be gone after the call.
  const auto before = pointer != nullptr ? std::int64_t(malloc_usable_size(pointer)) : 0;
  void* moved = __libc_realloc(pointer, size);
  // A failed realloc leaves the block as it was; one to size 0 frees it.
  if (moved != nullptr || size == 0) {
    // Subtracting before adding keeps the peak from counting both blocks: growing 100 bytes to 150
    // adds 50, not 150.
    held.fetch_sub(before, std::memory_order_relaxed);
    added(moved);
  }
  return moved;
}

void free(void* pointer) noexcept {
  // The size can only be read while the block is still allocated.
  removed(pointer);
  __libc_free(pointer);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept { return aligned(alignment, size); }

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept { return aligned(alignment, size); }

int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
  void* pointer = aligned(alignment, size);
  // Failure is told by the return value, and out stays untouched.
  if (pointer == nullptr) return ENOMEM;
  *out = pointer;
  return 0;
}

void* valloc(std::size_t size) noexcept { return aligned(std::size_t(sysconf(_SC_PAGESIZE)), size); }

void* pvalloc(std::size_t size) noexcept {
  const auto page = std::size_t(sysconf(_SC_PAGESIZE));
  // Rounds up to whole pages: with 4096-byte pages, 5000 becomes 8192 and 4096 stays.
  return aligned(page, (size + page - 1) / page * page);
}

}  // extern "C"

namespace vellumo::bench {

std::int64_t heapBytes() { return held.load(std::memory_order_relaxed); }

std::int64_t heapPeakBytes() { return peak.load(std::memory_order_relaxed); }

void resetHeapPeak() { peak.store(held.load(std::memory_order_relaxed), std::memory_order_relaxed); }

}  // namespace vellumo::bench
