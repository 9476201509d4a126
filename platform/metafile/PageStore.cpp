#include "platform/metafile/PageStore.h"

#include <sys/mman.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
// Four huge pages a block: few mappings for a large report, little address space for a small one
// (only what is written becomes resident).
constexpr size_t kBlockBytes = 4 * kHugePage;
// Where each kept run of bytes starts, as the heap would align it.
constexpr size_t kAlignment = 16;

std::atomic<size_t> gBlocks{0};
std::atomic<size_t> gMappedBytes{0};

size_t RoundUp(size_t n, size_t to)
{
    return (n + to - 1) / to * to;
}

class TBlock {
public:
    // A block of at least size bytes starting on a huge-page boundary, or null.
    static std::shared_ptr<TBlock> Map(size_t size)
    {
        size = RoundUp(size, kHugePage);
        // Mapped with a huge page to spare, then trimmed to the boundary.
        void* raw = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            return nullptr;
        auto* first = static_cast<uint8_t*>(raw);
        auto* base = reinterpret_cast<uint8_t*>(RoundUp(reinterpret_cast<uintptr_t>(first), kHugePage));
        if (base > first)
            munmap(first, size_t(base - first));
        munmap(base + size, size_t(first + kHugePage - base));
#ifdef MADV_HUGEPAGE
        // A request, not a condition: where the system has no huge pages the block works the same.
        // A huge page is resident whole from its first byte, so the store holds about one huge
        // page more than the bytes placed in it.
        madvise(base, size, MADV_HUGEPAGE);
#endif
        return std::shared_ptr<TBlock>(new TBlock(base, size));
    }

    TBlock(const TBlock&) = delete;
    TBlock& operator=(const TBlock&) = delete;
    ~TBlock()
    {
        munmap(FBase, FSize);
        gBlocks.fetch_sub(1, std::memory_order_relaxed);
        gMappedBytes.fetch_sub(FSize, std::memory_order_relaxed);
    }

    // Room for n bytes at the end of what is taken, or null when the block is full.
    uint8_t* Take(size_t n)
    {
        const size_t start = RoundUp(FUsed, kAlignment);
        if (start > FSize || FSize - start < n)
            return nullptr;
        FUsed = start + n;
        Populate(FUsed);
        return FBase + start;
    }

private:
    TBlock(uint8_t* base, size_t size)
        : FBase(base)
        , FSize(size)
    {
        gBlocks.fetch_add(1, std::memory_order_relaxed);
        gMappedBytes.fetch_add(size, std::memory_order_relaxed);
    }

    // Asks for the memory up to the huge page holding end in one request, rather than a fault per
    // small page where huge pages are not given. Ignored by a kernel that does not know it.
    void Populate(size_t end)
    {
#ifdef MADV_POPULATE_WRITE
        if (end <= FPopulated)
            return;
        const size_t upTo = std::min(FSize, RoundUp(end, kHugePage));
        madvise(FBase + FPopulated, upTo - FPopulated, MADV_POPULATE_WRITE);
        FPopulated = upTo;
#else
        (void)end;
#endif
    }

    uint8_t* FBase;
    size_t FSize;
    size_t FUsed = 0;
    size_t FPopulated = 0;
};

std::mutex gMutex;
// The block being filled. Held weakly: once every run placed in it is released, it goes back to
// the system at once instead of waiting for the next report.
std::weak_ptr<TBlock> gCurrent;

} // namespace

TKeptBytes PageStore::Keep(std::span<const uint8_t> bytes)
{
    if (bytes.empty())
        return {};
    std::shared_ptr<TBlock> block;
    uint8_t* place = nullptr;
    {
        std::lock_guard lock(gMutex);
        block = gCurrent.lock();
        if (block)
            place = block->Take(bytes.size());
        if (!place) {
            block = TBlock::Map(std::max(kBlockBytes, bytes.size()));
            if (block) {
                place = block->Take(bytes.size());
                gCurrent = block;
            }
        }
    }
    if (!place)
        return {QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())), nullptr};
    std::memcpy(place, bytes.data(), bytes.size());
    return {QByteArray::fromRawData(reinterpret_cast<const char*>(place), qsizetype(bytes.size())), std::move(block)};
}

PageStore::TUsage PageStore::Usage()
{
    return {gBlocks.load(std::memory_order_relaxed), gMappedBytes.load(std::memory_order_relaxed)};
}
