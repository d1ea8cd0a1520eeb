// The native stack: this thread's floor, and fresh stacks switched to on the same thread.
#include "vm/native_stack.h"

#include <zor2/exceptions.h>

#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>

#include <cstddef>
#include <exception>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZOR_ADDRESS_SANITIZER 1
#endif
#if __has_feature(thread_sanitizer)
#define ZOR_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZOR_ADDRESS_SANITIZER 1
#endif
#if defined(__SANITIZE_THREAD__)
#define ZOR_THREAD_SANITIZER 1
#endif
#if defined(ZOR_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif
#if defined(ZOR_THREAD_SANITIZER)
#include <sanitizer/tsan_interface.h>
#endif

namespace {

// Native stack kept free below the deepest activation, for the native code a script call runs.
constexpr uintptr_t StackReserve = 256 * 1024;

// How many times the native stack a piece of code needs grows under the address sanitizer.
#if defined(ZOR_ADDRESS_SANITIZER)
constexpr uintptr_t SanitizerStackFactor = 7;
#else
constexpr uintptr_t SanitizerStackFactor = 1;
#endif

// Size of a fresh stack, and the guard page at its low end.
constexpr size_t FreshStackSize = 64 * 1024 * 1024;
constexpr size_t GuardSize = 64 * 1024;

// The floor of this thread's own stack (0 when unknown).
uintptr_t FindStackFloor() {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return uintptr_t{0};
    void* low = nullptr;
    size_t size = 0;
    const bool known = pthread_attr_getstack(&attributes, &low, &size) == 0;
    pthread_attr_destroy(&attributes);
    return known ? reinterpret_cast<uintptr_t>(low) + StackReserve : uintptr_t{0};
}

// A fresh stack, mapped on demand (pages are taken only as they are used).
class tFreshStack {
public:
    tFreshStack() {
        void* base = mmap(nullptr, FreshStackSize, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
        if (base == MAP_FAILED) ZORThrowError(ZORStackOverflow);
        Base_ = static_cast<char*>(base);
        mprotect(Base_, GuardSize, PROT_NONE);
    }
    // Frames left on the stack when it is switched away from keep their poisoning in the
    // address sanitizer's shadow; a stack mapped later at the same place would inherit it.
    ~tFreshStack() {
#if defined(ZOR_ADDRESS_SANITIZER)
        __asan_unpoison_memory_region(Base_, FreshStackSize);
#endif
        munmap(Base_, FreshStackSize);
    }
    tFreshStack(const tFreshStack&) = delete;
    tFreshStack& operator=(const tFreshStack&) = delete;

    char* Low() const {
        return Base_ + GuardSize;
    }
    size_t Size() const {
        return FreshStackSize - GuardSize;
    }

private:
    char* Base_;
};

// What the switch to a fresh stack and back carries, including the sanitizers' bookkeeping:
// both must be told that the stack changes.
struct tSwitch {
    void (*Run)(void*);
    void* Argument;
    std::exception_ptr Error;
    ucontext_t Caller;
    ucontext_t Fresh;
    const void* CallerBottom = nullptr;
    size_t CallerSize = 0;
    void* FakeStack = nullptr;
    void* CallerFiber = nullptr;
    void* FreshFiber = nullptr;
};

// Entry on the fresh stack; the pointer comes in two halves, as makecontext passes ints.
void FreshEntry(unsigned high, unsigned low) {
    auto& job = *reinterpret_cast<tSwitch*>((uintptr_t{high} << 32) | low);
#if defined(ZOR_ADDRESS_SANITIZER)
    __sanitizer_finish_switch_fiber(nullptr, &job.CallerBottom, &job.CallerSize);
#endif
    try {
        job.Run(job.Argument);
    } catch (...) {
        job.Error = std::current_exception();
    }
#if defined(ZOR_ADDRESS_SANITIZER)
    __sanitizer_start_switch_fiber(nullptr, job.CallerBottom, job.CallerSize);
#endif
#if defined(ZOR_THREAD_SANITIZER)
    __tsan_switch_to_fiber(job.CallerFiber, 0);
#endif
    swapcontext(&job.Fresh, &job.Caller);
}

} // namespace

bool ZORStackIsLowSlow(uintptr_t frame) {
    if (ZORStackFloor == UINTPTR_MAX) ZORStackFloor = FindStackFloor();
    return frame < ZORStackFloor;
}

bool ZORStackShorterThan(uintptr_t bytes) {
    const uintptr_t frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (ZORStackFloor == UINTPTR_MAX) ZORStackFloor = FindStackFloor();
    return frame < ZORStackFloor + bytes * SanitizerStackFactor;
}

void ZORRunOnFreshStack(void (*run)(void*), void* argument) {
    tFreshStack stack;
    tSwitch job;
    job.Run = run;
    job.Argument = argument;
    if (getcontext(&job.Fresh) != 0) ZORThrowError(ZORStackOverflow);
    job.Fresh.uc_stack.ss_sp = stack.Low();
    job.Fresh.uc_stack.ss_size = stack.Size();
    job.Fresh.uc_link = nullptr;
    const auto address = reinterpret_cast<uintptr_t>(&job);
    makecontext(&job.Fresh, reinterpret_cast<void (*)()>(&FreshEntry), 2,
                static_cast<unsigned>(address >> 32), static_cast<unsigned>(address));
    const uintptr_t floor = ZORStackFloor;
    ZORStackFloor = reinterpret_cast<uintptr_t>(stack.Low()) + StackReserve;
#if defined(ZOR_THREAD_SANITIZER)
    job.CallerFiber = __tsan_get_current_fiber();
    job.FreshFiber = __tsan_create_fiber(0);
    __tsan_switch_to_fiber(job.FreshFiber, 0);
#endif
#if defined(ZOR_ADDRESS_SANITIZER)
    __sanitizer_start_switch_fiber(&job.FakeStack, stack.Low(), stack.Size());
#endif
    swapcontext(&job.Caller, &job.Fresh);
#if defined(ZOR_ADDRESS_SANITIZER)
    __sanitizer_finish_switch_fiber(job.FakeStack, nullptr, nullptr);
#endif
#if defined(ZOR_THREAD_SANITIZER)
    __tsan_destroy_fiber(job.FreshFiber);
#endif
    ZORStackFloor = floor;
    if (job.Error) std::rethrow_exception(job.Error);
}
