// The whole glomeron-render process, started with fork and exec as a user's
// shell would: start, read a 256 x 256 texture, render, write the bitmap.
// The goal is a median under 60 ms of wall time; the "child_cpu_ms" counter
// gives the CPU time the process took, which a busy machine does not inflate.
//
// And a sequence: 360 frames of the light swinging round (--vary
// longitude=-180:179) written as bitmaps, by one process, against one
// single-frame process timed in the same run; "single_frame_ratio" is the
// sequence's time over the single frame's.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QImage>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

// Runs the program once with these arguments; false if it could not start
// or did not succeed.
bool runProgram(std::vector<const char *> arguments, const char *workingDirectory = nullptr)
{
    arguments.insert(arguments.begin(), GLOMERON_RENDER);
    arguments.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        if (workingDirectory && chdir(workingDirectory) != 0)
            _exit(127);
        execv(GLOMERON_RENDER, const_cast<char *const *>(arguments.data()));
        _exit(127);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool runOnce(const QByteArray &texture, const QByteArray &output)
{
    return runProgram({"--texture", texture.constData(), output.constData()});
}

// A 256 x 256 texture whose every texel differs from its neighbours.
bool writeTexture(const QString &path)
{
    QImage texture(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x)
            texture.setPixel(x, y, qRgb(x, y, (x ^ y) & 0xFF));
    }
    return texture.save(path, "BMP");
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void processWithTexture(benchmark::State &state)
{
    QTemporaryDir dir;
    const QByteArray texturePath = dir.filePath(QStringLiteral("texture.bmp")).toLocal8Bit();
    const QByteArray outputPath = dir.filePath(QStringLiteral("sphere.bmp")).toLocal8Bit();
    if (!dir.isValid() || !writeTexture(QString::fromLocal8Bit(texturePath))) {
        state.SkipWithError("cannot write the texture");
        return;
    }

    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    for (auto _ : state) {
        if (!runOnce(texturePath, outputPath)) {
            state.SkipWithError("glomeron-render failed");
            return;
        }
    }
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    const auto milliseconds = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    const double cpu = milliseconds(after.ru_utime) - milliseconds(before.ru_utime) + milliseconds(after.ru_stime)
        - milliseconds(before.ru_stime);
    state.counters["child_cpu_ms"] = cpu / double(state.iterations());
}

void sequenceOf360Frames(benchmark::State &state)
{
    QTemporaryDir dir;
    const QByteArray folder = dir.path().toLocal8Bit();
    if (!dir.isValid() || !writeTexture(dir.filePath(QStringLiteral("texture.bmp")))) {
        state.SkipWithError("cannot write the texture");
        return;
    }

    // The yardstick: one single-frame process, the median of nine
    std::vector<double> singles;
    for (int k = 0; k < 9; ++k) {
        const auto start = std::chrono::steady_clock::now();
        if (!runProgram({"--texture", "texture.bmp", "single.bmp"}, folder.constData())) {
            state.SkipWithError("glomeron-render failed");
            return;
        }
        singles.push_back(secondsSince(start));
    }
    std::nth_element(singles.begin(), singles.begin() + 4, singles.end());
    const double single = singles[4];

    double total = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!runProgram({"--texture", "texture.bmp", "--frames", "360", "--vary", "longitude=-180:179", "frame-%03d.bmp"},
                        folder.constData())) {
            state.SkipWithError("glomeron-render failed");
            return;
        }
        const double elapsed = secondsSince(start);
        state.SetIterationTime(elapsed);
        total += elapsed;
    }
    const double sequence = total / double(state.iterations());
    state.counters["single_frame_ms"] = single * 1e3;
    state.counters["per_frame_ms"] = sequence * 1e3 / 360.0;
    state.counters["single_frame_ratio"] = sequence / single;
}

} // namespace

BENCHMARK(sequenceOf360Frames)
    ->Name("RenderProcess/frames360/bmp")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

BENCHMARK(processWithTexture)
    ->Name("RenderProcess/texture256/bmp")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
