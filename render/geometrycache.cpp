// The traced columns of the last few projections.
#include "render/geometrycache.h"

#include <bit>

namespace Render {

namespace {

using Pixels::ImageSize;

// Whether two projections cast the same rays: the same mode, and in the
// lens view the same lens factor and zoom, bit for bit.
bool sameRays(const Projection &a, const Projection &b)
{
    if (a.lens != b.lens)
        return false;
    if (!a.lens)
        return true;
    return std::bit_cast<std::uint32_t>(a.lensFactor) == std::bit_cast<std::uint32_t>(b.lensFactor)
        && std::bit_cast<std::uint32_t>(a.zoom) == std::bit_cast<std::uint32_t>(b.zoom);
}

} // namespace

struct GeometryCache::Entry {
    explicit Entry(const Projection &projection) : view(projection) {}

    SphereView view;
    // Column by column, as the pass draws them; allocated when the first
    // column is kept, and written before it is read (`traced`).
    std::unique_ptr<PixelGeometry[]> pixels;
    std::array<bool, ImageSize> traced{};
    bool valid = true;
    std::uint64_t lastUse = 0;
};

GeometryCache::GeometryCache() = default;

GeometryCache::~GeometryCache() = default;

const PixelGeometry *GeometryCache::column(const Projection &projection, int x)
{
    Entry &entry = entryFor(projection);
    entry.lastUse = ++useCount;
    if (!kept) {
        entry.view.traceColumn(x, scratch.data());
        ++traceCount;
        return scratch.data();
    }
    if (!entry.pixels)
        entry.pixels = std::make_unique_for_overwrite<PixelGeometry[]>(std::size_t(ImageSize) * ImageSize);
    PixelGeometry *pixels = entry.pixels.get() + std::size_t(x) * ImageSize;
    if (!entry.traced[std::size_t(x)]) {
        entry.view.traceColumn(x, pixels);
        entry.traced[std::size_t(x)] = true;
        ++traceCount;
    }
    return pixels;
}

void GeometryCache::keep(bool keepColumns)
{
    kept = keepColumns;
    if (!kept) {
        forget();
        for (const std::unique_ptr<Entry> &entry : entries) {
            if (entry)
                entry->pixels.reset();
        }
    }
}

void GeometryCache::forget()
{
    for (const std::unique_ptr<Entry> &entry : entries) {
        if (entry)
            entry->valid = false;
    }
    latest = nullptr;
}

GeometryCache::Entry &GeometryCache::entryFor(const Projection &projection)
{
    // Mostly the projection of the column before
    if (latest && sameRays(latest->view.projection(), projection))
        return *latest;
    for (const std::unique_ptr<Entry> &entry : entries) {
        if (entry && entry->valid && sameRays(entry->view.projection(), projection)) {
            latest = entry.get();
            return *latest;
        }
    }

    // A new projection takes a free slot, else a forgotten one, else the
    // one used longest ago
    std::unique_ptr<Entry> *slot = nullptr;
    for (std::unique_ptr<Entry> &entry : entries) {
        if (!entry) {
            slot = &entry;
            break;
        }
        if (!slot || ((*slot)->valid && (!entry->valid || entry->lastUse < (*slot)->lastUse)))
            slot = &entry;
    }
    if (!*slot) {
        *slot = std::make_unique<Entry>(projection);
    } else {
        (*slot)->view = SphereView(projection);
        (*slot)->traced.fill(false);
        (*slot)->valid = true;
    }
    latest = slot->get();
    return *latest;
}

} // namespace Render
