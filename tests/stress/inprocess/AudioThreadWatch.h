#pragma once

// Counts what the audio thread must never do: allocate or free memory, lock or wait. The counting is
// process-wide but only calls made on a thread inside an AudioThreadWatch count.
//
// How each is seen:
// - Allocations: under AddressSanitizer or ThreadSanitizer through the sanitizer's malloc and free hooks,
//   which see malloc, calloc, realloc and every operator new; elsewhere through this program's own global
//   operator new and delete (C++ allocations only).
// - Locks and waits: natively, outside ThreadSanitizer (which owns them), through this program's own
//   pthread_mutex_lock, pthread_mutex_trylock, pthread_rwlock_*lock, pthread_cond_*wait, pthread_spin_lock,
//   sem_wait and nanosleep, each passed on to the next definition; on Windows not at all.

#include <cstdint>

namespace stress {

struct AudioThreadCounts {
    std::uint64_t allocations = 0;
    std::uint64_t frees = 0;
    std::uint64_t locks = 0;
};

/// While it lives, what this thread allocates, frees and locks is counted.
class AudioThreadWatch {
public:
    AudioThreadWatch();
    ~AudioThreadWatch();
    AudioThreadWatch(const AudioThreadWatch&) = delete;
    AudioThreadWatch& operator=(const AudioThreadWatch&) = delete;

    /// What this thread did since the watch began.
    [[nodiscard]] AudioThreadCounts counts() const noexcept;
};

/// Whether malloc and free are seen, not only operator new and delete.
[[nodiscard]] bool watchSeesMalloc() noexcept;
/// Whether locks and waits are seen at all in this build.
[[nodiscard]] bool watchSeesLocks() noexcept;

} // namespace stress
