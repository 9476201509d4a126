#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

// Bytes placed in the page store: a view of them and what keeps them where they are. The view is
// valid for as long as Owner, or a copy of it, lives; copies of the view are views too.
struct TKeptBytes {
    QByteArray View;
    std::shared_ptr<const void> Owner;
};

// Where prepared pages keep their metafile bytes. A report of many pages keeps hundreds of
// megabytes that are written once and read for as long as the preview is open: memory from the
// heap comes a small page and a page fault at a time, and every fault costs more than the writing
// it allows. The store hands out room in large blocks mapped on their own, which the kernel may
// back with huge pages, one after the other. A block goes back to the system when the last bytes
// placed in it are released; the bytes are never moved.
namespace PageStore {

// Copies the bytes into the store. Where no block can be mapped, the copy is an ordinary array
// without an owner.
TKeptBytes Keep(std::span<const uint8_t> bytes);

// The blocks mapped now and their bytes in all, for tests and measurements.
struct TUsage {
    size_t Blocks = 0;
    size_t MappedBytes = 0;
};
TUsage Usage();

} // namespace PageStore
