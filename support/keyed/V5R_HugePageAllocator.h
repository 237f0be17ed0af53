#pragma once
// An allocator for the large buffers of index builds. An allocation of at least kHugePage bytes
// gets a mapping of its own, aligned to kHugePage and marked for transparent huge pages, so that
// filling it faults once per 2 MB instead of once per 4 KB page (page faults are a large part
// of a build's time where they are slow, as under some hypervisors). Smaller allocations come
// from operator new. Where the kernel gives no huge pages the mapping works with small ones.

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>

template <typename T>
class V5R_HugePageAllocator {
public:
    using value_type = T;
    static constexpr std::size_t kHugePage = 2u << 20;

    V5R_HugePageAllocator() = default;
    template <typename U>
    V5R_HugePageAllocator(const V5R_HugePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > (SIZE_MAX - 2 * kHugePage) / sizeof(T)) throw std::bad_alloc();
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kHugePage) return static_cast<T*>(::operator new(bytes));
        // Mapped with a huge page's room to spare, then trimmed to an aligned stretch.
        const std::size_t length = Rounded(bytes);
        void* mapped = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) throw std::bad_alloc();
        auto* start = static_cast<unsigned char*>(mapped);
        const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(start);
        const std::size_t head = (kHugePage - address % kHugePage) % kHugePage;
        if (head > 0) ::munmap(start, head);
        ::munmap(start + head + length, kHugePage - head);
        ::madvise(start + head, length, MADV_HUGEPAGE);
        return reinterpret_cast<T*>(start + head);
    }

    void deallocate(T* p, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kHugePage) {
            ::operator delete(p);
            return;
        }
        ::munmap(p, Rounded(bytes));
    }

    friend bool operator==(const V5R_HugePageAllocator&, const V5R_HugePageAllocator&) {
        return true;
    }

private:
    static std::size_t Rounded(std::size_t bytes) {
        return (bytes + kHugePage - 1) / kHugePage * kHugePage;
    }
};
