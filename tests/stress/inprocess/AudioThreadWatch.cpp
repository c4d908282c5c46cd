/*
 * Counts memory and lock calls for one thread at a time by intercepting the calls themselves. A
 * watch clears the calling thread's counts and raises its flag; each intercepted call passes
 * through one of three small counters, which add only while that flag is up, and then goes on to
 * the real work. What is intercepted is settled when the program is built: sanitizer hooks or
 * replaced operators for memory, and wrappers of the system's functions for locks and waits. The
 * interception stays in place outside a watch too, where it leaves the counts alone.
 */
#include "tests/stress/inprocess/AudioThreadWatch.h"

#include <cstddef>
#include <cstdlib>
#include <new>

#ifdef _WIN32
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define STRESS_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// GCC defines the macros tested above, while Clang is asked through __has_feature. The inner #if
// stands apart because a compiler without __has_feature could not parse it as part of the #elif.
#define STRESS_SANITIZER_ALLOCATOR 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define STRESS_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define STRESS_THREAD_SANITIZER 1
#endif
#endif

#if !defined(_WIN32) && !defined(STRESS_THREAD_SANITIZER)
// AddressSanitizer builds still watch locks, unlike ThreadSanitizer ones.
#define STRESS_WATCH_LOCKS 1
#include <atomic>
#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>
#include <time.h>
#endif

namespace stress {
namespace {

// Each thread has its own pair, so plain variables do without atomics. Both are
// constant-initialised and can be used from the very first allocation of the program.
thread_local bool watching = false;
thread_local AudioThreadCounts counted;

// The counters run inside operator new, the malloc hooks and the lock wrappers, so they must not
// allocate or lock: that would lead straight back into them.
void countAllocation() noexcept {
    if (watching) {
        ++counted.allocations;
    }
}

void countFree() noexcept {
    if (watching) {
        ++counted.frees;
    }
}

// Has no caller in builds that do not watch locks.
[[maybe_unused]] void countLock() noexcept {
    if (watching) {
        ++counted.locks;
    }
}

} // namespace

// The state belongs to the thread and not to the object, so a thread should have one watch at a
// time: a second one would clear the first one's counts, and the end of either stops the counting
// for both.
AudioThreadWatch::AudioThreadWatch() {
    counted = {};
    watching = true;
}

// Has to run on the thread that began the watch, as it lowers only the flag of the calling thread.
AudioThreadWatch::~AudioThreadWatch() {
    watching = false;
}

// Reads the calling thread's counts; asked from another thread, it would answer with that thread's
// own numbers.
AudioThreadCounts AudioThreadWatch::counts() const noexcept {
    return counted;
}

bool watchSeesMalloc() noexcept {
#ifdef STRESS_SANITIZER_ALLOCATOR
    return true;
#else
    return false;
#endif
}

bool watchSeesLocks() noexcept {
#ifdef STRESS_WATCH_LOCKS
    return true;
#else
    return false;
#endif
}

} // namespace stress

// --- Allocations ------------------------------------------------------------------------------------------

#ifdef STRESS_SANITIZER_ALLOCATOR

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                                         void (*onFree)(const volatile void*));

namespace {

// Initialising this constant installs the hooks during start-up, so no test has to do it. They
// fire on every thread, and the flag in the counters picks the watched ones.
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(
    [](const volatile void*, std::size_t) { stress::countAllocation(); },
    [](const volatile void*) { stress::countFree(); });

} // namespace

#else

// The program's own global allocation functions: every form that a C++ allocation can reach.
namespace {

// An alignment of 0 asks for plain malloc. The call is counted before it is tried, so a failed
// allocation counts as well.
void* allocate(std::size_t size, std::size_t alignment = 0) {
    stress::countAllocation();
    // malloc(0) may answer null, which allocateOrThrow would take for a lack of memory, while
    // operator new owes its caller a real pointer.
    if (size == 0) {
        size = 1;
    }
#ifdef _WIN32
    void* memory = alignment > 0 ? _aligned_malloc(size, alignment) : std::malloc(size);
#else
    // aligned_alloc wants a multiple of the alignment, so the size is rounded up: 100 bytes at 64
    // give (100 + 63) / 64 * 64 = 128.
    void* memory = alignment > 0
                       ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                       : std::malloc(size);
#endif
    return memory;
}

// Deleting null does nothing and is not counted as a free. The aligned flag must match how the
// memory was made: on Windows _aligned_malloc pairs only with _aligned_free, while elsewhere free
// takes both kinds.
void release(void* memory, bool aligned) noexcept {
    if (memory == nullptr) {
        return;
    }
    stress::countFree();
#ifdef _WIN32
    if (aligned) {
        _aligned_free(memory);
        return;
    }
#else
    (void)aligned;
#endif
    std::free(memory);
}

void* allocateOrThrow(std::size_t size, std::size_t alignment = 0) {
    void* memory = allocate(size, alignment);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return memory;
}

} // namespace

// These operators belong together: memory from allocate() has to end in release(), with the right
// aligned flag.
void* operator new(std::size_t size) {
    return allocateOrThrow(size);
}
void* operator new[](std::size_t size) {
    return allocateOrThrow(size);
}
// The nothrow forms go to allocate() directly and pass its null on; an exception leaving a
// noexcept function would end the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* memory) noexcept {
    release(memory, false);
}
void operator delete[](void* memory) noexcept {
    release(memory, false);
}
// The size is not needed, as free finds the block by its address.
void operator delete(void* memory, std::size_t) noexcept {
    release(memory, false);
}
void operator delete[](void* memory, std::size_t) noexcept {
    release(memory, false);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    release(memory, false);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    release(memory, false);
}
void operator delete(void* memory, std::align_val_t) noexcept {
    release(memory, true);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
    release(memory, true);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
    release(memory, true);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
    release(memory, true);
}
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    release(memory, true);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    release(memory, true);
}

#endif

// --- Locks and waits --------------------------------------------------------------------------------------

#ifdef STRESS_WATCH_LOCKS

namespace {

/// The definition that this program's own one hides, found once.
template <class Function> Function next(std::atomic<void*>& slot, const char* name) noexcept {
    // No lock guards the slot, since taking one would come back through the wrappers below. Two
    // threads may both find it empty, but they look up and store the same address.
    void* found = slot.load(std::memory_order_acquire);
    if (found == nullptr) {
        // RTLD_NEXT searches only the objects loaded after this one; calling the function by its
        // plain name would reach the wrapper again without end.
        found = dlsym(RTLD_NEXT, name);
        slot.store(found, std::memory_order_release);
    }
    return reinterpret_cast<Function>(found);
}

} // namespace

// Forms the whole body of a wrapper. Each gets a slot of its own, constant-initialised and so free
// of a guard lock. The call is counted before it is passed on, so a trylock that fails counts too.
#define STRESS_PASS_ON(name, ...)                                                                            \
    static std::atomic<void*> slot{nullptr};                                                                 \
    stress::countLock();                                                                                     \
    return next<decltype(&::name)>(slot, #name)(__VA_ARGS__)

extern "C" {

int pthread_mutex_lock(pthread_mutex_t* mutex) noexcept {
    STRESS_PASS_ON(pthread_mutex_lock, mutex);
}
int pthread_mutex_trylock(pthread_mutex_t* mutex) noexcept {
    STRESS_PASS_ON(pthread_mutex_trylock, mutex);
}
int pthread_rwlock_rdlock(pthread_rwlock_t* lock) noexcept {
    STRESS_PASS_ON(pthread_rwlock_rdlock, lock);
}
int pthread_rwlock_wrlock(pthread_rwlock_t* lock) noexcept {
    STRESS_PASS_ON(pthread_rwlock_wrlock, lock);
}
int pthread_spin_lock(pthread_spinlock_t* lock) noexcept {
    STRESS_PASS_ON(pthread_spin_lock, lock);
}
// The waits from here on are not noexcept: they are cancellation points, and glibc cancels a
// thread by unwinding its stack, which noexcept would turn into termination.
int pthread_cond_wait(pthread_cond_t* condition, pthread_mutex_t* mutex) {
    STRESS_PASS_ON(pthread_cond_wait, condition, mutex);
}
int pthread_cond_timedwait(pthread_cond_t* condition, pthread_mutex_t* mutex, const struct timespec* until) {
    STRESS_PASS_ON(pthread_cond_timedwait, condition, mutex, until);
}
int sem_wait(sem_t* semaphore) {
    STRESS_PASS_ON(sem_wait, semaphore);
}
int nanosleep(const struct timespec* duration, struct timespec* remaining) {
    STRESS_PASS_ON(nanosleep, duration, remaining);
}

} // extern "C"

#undef STRESS_PASS_ON

#endif
