// Choosing a frame's palette of at most 256 colours and each pixel's entry.
#include "quantizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace Pictures {

namespace {

constexpr int PaletteSize = 256;
constexpr int CellCount = 1 << 16;

// Rounds of nearest-colour averaging after the splits: each moves every
// palette colour to the mean of the colours nearest to it. Beyond three the
// error hardly falls.
constexpr int RefiningRounds = 3;

// Red, green and blue of a colour long (0x00BBGGRR).
struct Rgb {
    int r;
    int g;
    int b;
};

Rgb rgbOf(std::int32_t color)
{
    return {color & 0xFF, color >> 8 & 0xFF, color >> 16 & 0xFF};
}

std::uint32_t paletteColor(const Rgb &c)
{
    return std::uint32_t(c.r << 16 | c.g << 8 | c.b);
}

// The histogram cell of a colour: five bits of red, six of green, five of
// blue, as the eye tells green apart best.
std::uint32_t cellOf(const Rgb &c)
{
    return std::uint32_t((c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3);
}

bool isTransparent(const FrameView &frame, std::size_t pixel)
{
    return frame.alpha && frame.alpha[pixel] < OpaqueFrom;
}

std::size_t pixelCount(const FrameView &frame)
{
    return std::size_t(frame.width) * std::size_t(frame.height);
}

// The palette colour nearest to a colour (squared distance in red, green,
// blue), searched outwards from the colour's green in a palette sorted by
// green: a colour further away in green alone than the best so far cannot
// be nearer.
class NearestColor
{
public:
    explicit NearestColor(const std::vector<std::array<double, 3>> &palette)
    {
        entries.reserve(palette.size());
        for (std::size_t i = 0; i < palette.size(); ++i)
            entries.push_back({palette[i], int(i)});
        std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
            return a.color[1] != b.color[1] ? a.color[1] < b.color[1] : a.index < b.index;
        });
    }

    int operator()(const std::array<double, 3> &color) const
    {
        const auto start = std::lower_bound(entries.begin(), entries.end(), color[1],
                                            [](const Entry &e, double g) { return e.color[1] < g; });
        double best = INFINITY;
        int bestIndex = 0;
        const auto consider = [&](const Entry &e) {
            const double dr = e.color[0] - color[0];
            const double dg = e.color[1] - color[1];
            const double db = e.color[2] - color[2];
            const double distance = dr * dr + dg * dg + db * db;
            if (distance < best || (distance == best && e.index < bestIndex)) {
                best = distance;
                bestIndex = e.index;
            }
        };
        auto up = start;
        auto down = start;
        bool upOpen = up != entries.end();
        bool downOpen = down != entries.begin();
        while (upOpen || downOpen) {
            if (upOpen) {
                const double dg = up->color[1] - color[1];
                if (dg * dg > best) {
                    upOpen = false;
                } else {
                    consider(*up);
                    upOpen = ++up != entries.end();
                }
            }
            if (downOpen) {
                const Entry &e = *(down - 1);
                const double dg = color[1] - e.color[1];
                if (dg * dg > best) {
                    downOpen = false;
                } else {
                    consider(e);
                    downOpen = --down != entries.begin();
                }
            }
        }
        return bestIndex;
    }

private:
    struct Entry {
        std::array<double, 3> color;
        int index;
    };
    std::vector<Entry> entries;
};

} // namespace

// The pixels of one histogram cell: how many, and their mean colour.
struct Quantizer::Bin {
    double weight;
    std::array<double, 3> color;
    std::uint32_t cell;
};

// A run of bins with the sums that give its mean colour and its squared
// error about that mean.
struct Quantizer::Box {
    std::size_t begin = 0;
    std::size_t end = 0;
    double weight = 0.0;
    std::array<double, 3> sum{};
    std::array<double, 3> squares{};

    void add(const Bin &bin)
    {
        weight += bin.weight;
        for (int a = 0; a < 3; ++a) {
            sum[a] += bin.weight * bin.color[a];
            squares[a] += bin.weight * bin.color[a] * bin.color[a];
        }
    }

    double axisError(int a) const { return squares[a] - sum[a] * sum[a] / weight; }
    double error() const
    {
        return end - begin < 2 ? 0.0 : axisError(0) + axisError(1) + axisError(2);
    }
};

Quantizer::Quantizer() : cellSums(std::size_t(CellCount) * 4, 0) {}

IndexedFrame Quantizer::indexed(const FrameView &frame)
{
    const std::size_t count = pixelCount(frame);
    bool transparent = false;
    for (std::size_t i = 0; frame.alpha && i < count && !transparent; ++i)
        transparent = isTransparent(frame, i);

    IndexedFrame result;
    result.indices.resize(count);
    if (!exactPalette(frame, transparent, &result)) {
        fillHistogram(frame);
        result.palette = reducedPalette(transparent ? PaletteSize - 1 : PaletteSize);

        // Each pixel takes the entry its cell's mean colour is nearest to
        std::vector<std::array<double, 3>> colors;
        for (const std::uint32_t color : result.palette)
            colors.push_back({double(color >> 16), double(color >> 8 & 0xFF), double(color & 0xFF)});
        const NearestColor nearest(colors);
        std::array<std::uint8_t, CellCount> cellEntry{};
        for (const std::uint32_t cell : usedCells) {
            const std::uint64_t *sums = &cellSums[cell * 4];
            const double weight = double(sums[0]);
            cellEntry[cell] = std::uint8_t(
                nearest({double(sums[1]) / weight, double(sums[2]) / weight, double(sums[3]) / weight}));
        }
        for (std::size_t i = 0; i < count; ++i)
            result.indices[i] = cellEntry[cellOf(rgbOf(frame.colors[i]))];

        for (const std::uint32_t cell : usedCells)
            std::fill_n(&cellSums[cell * 4], 4, 0);
        usedCells.clear();
    }

    if (transparent) {
        result.transparentIndex = int(result.palette.size());
        result.palette.push_back(0);
        for (std::size_t i = 0; i < count; ++i) {
            if (isTransparent(frame, i))
                result.indices[i] = std::uint8_t(result.transparentIndex);
        }
    }
    return result;
}

// A frame with no more colours than the palette holds keeps every one of
// them: they are listed in ascending order. False, with nothing set, when
// the frame has more.
bool Quantizer::exactPalette(const FrameView &frame, bool transparent, IndexedFrame *result)
{
    // An open-addressed table four times the palette's size: a colour with
    // a marker bit above its 24 bits, 0 where the slot is free
    constexpr std::uint32_t Slots = 4 * PaletteSize;
    constexpr std::uint32_t Used = 1u << 24;
    std::array<std::uint32_t, Slots> keys{};
    std::array<std::uint8_t, Slots> entries{};
    const auto slotOf = [&keys](std::uint32_t key) {
        std::uint32_t slot = (key * 2654435761u) >> 22;
        while (keys[slot] != 0 && keys[slot] != key)
            slot = (slot + 1) % Slots;
        return slot;
    };

    const std::size_t count = pixelCount(frame);
    const std::size_t capacity = transparent ? PaletteSize - 1 : PaletteSize;
    std::vector<std::uint32_t> colors;
    for (std::size_t i = 0; i < count; ++i) {
        if (isTransparent(frame, i))
            continue;
        const std::uint32_t key = paletteColor(rgbOf(frame.colors[i])) | Used;
        const std::uint32_t slot = slotOf(key);
        if (keys[slot] == 0) {
            if (colors.size() == capacity)
                return false;
            keys[slot] = key;
            colors.push_back(key & ~Used);
        }
    }

    std::sort(colors.begin(), colors.end());
    for (std::size_t entry = 0; entry < colors.size(); ++entry)
        entries[slotOf(colors[entry] | Used)] = std::uint8_t(entry);
    for (std::size_t i = 0; i < count; ++i) {
        if (!isTransparent(frame, i))
            result->indices[i] = entries[slotOf(paletteColor(rgbOf(frame.colors[i])) | Used)];
    }
    result->palette = std::move(colors);
    return true;
}

// Counts the opaque pixels of each cell and sums their colours.
void Quantizer::fillHistogram(const FrameView &frame)
{
    const std::size_t count = pixelCount(frame);
    for (std::size_t i = 0; i < count; ++i) {
        if (isTransparent(frame, i))
            continue;
        const Rgb c = rgbOf(frame.colors[i]);
        const std::uint32_t cell = cellOf(c);
        std::uint64_t *sums = &cellSums[cell * 4];
        if (sums[0] == 0)
            usedCells.push_back(cell);
        sums[0] += 1;
        sums[1] += std::uint64_t(c.r);
        sums[2] += std::uint64_t(c.g);
        sums[3] += std::uint64_t(c.b);
    }
}

// At most `size` colours for the histogram's cells: the cells split, box by
// box, where the split removes the most squared error, then refined.
std::vector<std::uint32_t> Quantizer::reducedPalette(int size)
{
    std::vector<Bin> bins;
    bins.reserve(usedCells.size());
    for (const std::uint32_t cell : usedCells) {
        const std::uint64_t *sums = &cellSums[cell * 4];
        const double weight = double(sums[0]);
        bins.push_back({weight, {double(sums[1]) / weight, double(sums[2]) / weight, double(sums[3]) / weight}, cell});
    }

    // Split the box with the largest error, along its widest axis, where
    // the two halves' errors add up to the least
    std::vector<Box> boxes(1);
    boxes[0].end = bins.size();
    for (const Bin &bin : bins)
        boxes[0].add(bin);
    while (int(boxes.size()) < size) {
        std::size_t worst = 0;
        for (std::size_t i = 1; i < boxes.size(); ++i) {
            if (boxes[i].error() > boxes[worst].error())
                worst = i;
        }
        const Box box = boxes[worst];
        if (!(box.error() > 0.0))
            break;
        int axis = 0;
        for (int a = 1; a < 3; ++a) {
            if (box.axisError(a) > box.axisError(axis))
                axis = a;
        }
        std::sort(bins.begin() + std::ptrdiff_t(box.begin), bins.begin() + std::ptrdiff_t(box.end),
                  [axis](const Bin &a, const Bin &b) {
                      return a.color[std::size_t(axis)] != b.color[std::size_t(axis)]
                          ? a.color[std::size_t(axis)] < b.color[std::size_t(axis)]
                          : a.cell < b.cell;
                  });
        Box left;
        left.begin = box.begin;
        std::size_t bestSplit = box.begin + 1;
        double bestError = INFINITY;
        for (std::size_t split = box.begin + 1; split < box.end; ++split) {
            left.add(bins[split - 1]);
            double error = 0.0;
            for (int a = 0; a < 3; ++a) {
                const double rightWeight = box.weight - left.weight;
                const double rightSum = box.sum[a] - left.sum[a];
                error += left.axisError(a) + (box.squares[a] - left.squares[a]) - rightSum * rightSum / rightWeight;
            }
            if (error < bestError) {
                bestError = error;
                bestSplit = split;
            }
        }
        Box first;
        Box second;
        first.begin = box.begin;
        first.end = second.begin = bestSplit;
        second.end = box.end;
        for (std::size_t i = first.begin; i < first.end; ++i)
            first.add(bins[i]);
        for (std::size_t i = second.begin; i < second.end; ++i)
            second.add(bins[i]);
        boxes[worst] = first;
        boxes.push_back(second);
    }

    // Move each colour to the mean of the bins nearest to it
    std::vector<std::array<double, 3>> centres;
    for (const Box &box : boxes)
        centres.push_back({box.sum[0] / box.weight, box.sum[1] / box.weight, box.sum[2] / box.weight});
    for (int round = 0; round < RefiningRounds; ++round) {
        const NearestColor nearest(centres);
        std::vector<Box> clusters(centres.size());
        for (const Bin &bin : bins)
            clusters[std::size_t(nearest(bin.color))].add(bin);
        for (std::size_t i = 0; i < centres.size(); ++i) {
            if (clusters[i].weight > 0.0) {
                for (int a = 0; a < 3; ++a)
                    centres[i][std::size_t(a)] = clusters[i].sum[std::size_t(a)] / clusters[i].weight;
            }
        }
    }

    std::vector<std::uint32_t> palette;
    for (const std::array<double, 3> &centre : centres) {
        const auto channel = [&centre](int a) {
            return std::clamp(int(std::lround(centre[std::size_t(a)])), 0, 255);
        };
        palette.push_back(paletteColor({channel(0), channel(1), channel(2)}));
    }
    return palette;
}

} // namespace Pictures
