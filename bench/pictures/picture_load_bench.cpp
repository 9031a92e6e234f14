// The largest pictures that load under the memory limit, and what a load
// really costs. Each load's peak resident memory is measured from the
// kernel's high-water mark, reset just before the load (/proc/self/clear_refs),
// less the resident memory before it: the "peak_MB" counter. "counted_MB" is
// what the loader counted in advance for the same picture: the file, the
// decoded picture at its format's bytes per pixel, and the decoder's buffers.
#include "pictures/reading.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>

#include <map>

namespace {

constexpr double Megabyte = 1024.0 * 1024.0;

// A field of /proc/self/status in kilobytes: VmRSS now, VmHWM the peak.
long statusKilobytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// A picture of one colour, whose PNG file is as small as a file of its size
// can be, made once per size and format.
const QByteArray &picture(int side, QImage::Format format)
{
    static std::map<std::pair<int, int>, QByteArray> made;
    QByteArray &bytes = made[{side, int(format)}];
    if (bytes.isEmpty()) {
        QImage image(side, side, format);
        image.fill(QColor(40, 90, 160));
        bytes = encoded(image, "PNG");
    }
    return bytes;
}

void load(benchmark::State &state, int side, QImage::Format format, int bytesPerPixel)
{
    const QByteArray &bytes = picture(side, format);
    if (!resetPeak()) {
        state.SkipWithError("cannot reset the peak memory (/proc/self/clear_refs)");
        return;
    }
    double peak = 0;
    QString error;
    for (auto _ : state) {
        resetPeak();
        const long before = statusKilobytes("VmRSS:");
        const Pictures::PictureLoad result = Pictures::loadPicture(bytes);
        error = result.error;
        peak = std::max(peak, double(statusKilobytes("VmHWM:") - before) / 1024.0);
        benchmark::DoNotOptimize(result.picture.constBits());
    }
    if (!error.isEmpty())
        state.SkipWithError(qPrintable(error));
    state.counters["side"] = side;
    state.counters["file_MB"] = double(bytes.size()) / Megabyte;
    state.counters["counted_MB"] = (double(bytes.size()) + double(side) * side * bytesPerPixel) / Megabyte;
    state.counters["peak_MB"] = peak;
}

// 5790 x 5790 at four bytes a pixel is 127.9 MB, and the file fits in the rest
void largestRgbPng(benchmark::State &state)
{
    load(state, 5790, QImage::Format_RGB32, 4);
}

// 4090 x 4090 at eight bytes a pixel is 127.6 MB, and the file fits in the rest
void largest16BitPng(benchmark::State &state)
{
    load(state, 4090, QImage::Format_RGBA64, 8);
}

// One pixel more a side is refused before anything is decoded
void justOverTheLimit(benchmark::State &state)
{
    const QByteArray &bytes = picture(5800, QImage::Format_RGB32);
    resetPeak();
    double peak = 0;
    for (auto _ : state) {
        resetPeak();
        const long before = statusKilobytes("VmRSS:");
        const Pictures::PictureLoad result = Pictures::loadPicture(bytes);
        if (result.ok())
            state.SkipWithError("a picture over the limit loaded");
        peak = std::max(peak, double(statusKilobytes("VmHWM:") - before) / 1024.0);
    }
    state.counters["peak_MB"] = peak;
}

} // namespace

BENCHMARK(largestRgbPng)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(largest16BitPng)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(justOverTheLimit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
