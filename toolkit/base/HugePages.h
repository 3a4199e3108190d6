// SPDX-License-Identifier: MIT
#pragma once

// Memory for a large table or image on huge pages, where the system offers
// them: touching it first costs one page fault per 2 MiB instead of one per
// 4 KiB, and a pass over it needs a few TLB entries instead of thousands.

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

// Where the memory comes from: std::aligned_alloc, or in a test a source
// that runs short at a size of its choosing.
inline void* (*HugePageSource)(std::size_t alignment, std::size_t bytes) =
    [](std::size_t alignment, std::size_t bytes) { return std::aligned_alloc(alignment, bytes); };

inline constexpr std::size_t HugePage = std::size_t{2} << 20;

// `bytes` in whole huge pages, at least one.
inline std::size_t InHugePages(std::size_t bytes)
{
    return std::max((bytes + HugePage - 1) / HugePage * HugePage, HugePage);
}

// At least `bytes`, uninitialised; free it with std::free. Throws
// std::bad_alloc when the memory is not there.
inline void* AllocateOnHugePages(std::size_t bytes)
{
    const std::size_t rounded = InHugePages(bytes);
    void* memory = HugePageSource(HugePage, rounded);
    if (!memory)
        throw std::bad_alloc();
    ::madvise(memory, rounded, MADV_HUGEPAGE);
    return memory;
}

// Whether `bytes` could be had now, from the same source: for memory that
// another allocator takes soon after (Qt's buffer of a window), asked
// just before it does. Taken and given back at once, untouched.
inline bool MemoryThere(std::size_t bytes)
{
    void* memory = HugePageSource(HugePage, InHugePages(bytes));
    std::free(memory);
    return memory != nullptr;
}
