// The whole glomeron-render process, started with fork and exec as a user's
// shell would: start, read a 256 x 256 texture, render, write the bitmap.
// The goal is a median under 60 ms of wall time; the "child_cpu_ms" counter
// gives the CPU time the process took, which a busy machine does not inflate.
//
// And a sequence: 360 frames of the light swinging round (--vary
// longitude=-180:179) written as bitmaps, by one process, against one
// single-frame process timed beside it; "single_frame_ratio" is the
// sequence's wall time over the single frame's, "cpu_ratio" the same in CPU
// time, which a busy machine disturbs less.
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

// What one run of the program took: wall time and the CPU time of the
// process, which a busy machine inflates far less.
struct RunTime {
    double wall = 0.0;
    double cpu = 0.0;
};

// Runs the program once with these arguments; false if it could not start
// or did not succeed.
bool runProgram(std::vector<const char *> arguments, const char *workingDirectory = nullptr, RunTime *time = nullptr)
{
    arguments.insert(arguments.begin(), GLOMERON_RENDER);
    arguments.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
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
    rusage usage{};
    const bool finished = wait4(child, &status, 0, &usage) == child;
    if (time) {
        time->wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
        time->cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    }
    return finished && WIFEXITED(status) && WEXITSTATUS(status) == 0;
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

double median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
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

    // Each iteration times the yardstick, one single-frame process (the
    // median of five), beside the sequence, so that both see the same load
    std::vector<double> wallRatios;
    std::vector<double> cpuRatios;
    std::vector<double> singleWalls;
    for (auto _ : state) {
        std::vector<double> walls;
        std::vector<double> cpus;
        for (int k = 0; k < 5; ++k) {
            RunTime single;
            if (!runProgram({"--texture", "texture.bmp", "single.bmp"}, folder.constData(), &single)) {
                state.SkipWithError("glomeron-render failed");
                return;
            }
            walls.push_back(single.wall);
            cpus.push_back(single.cpu);
        }
        RunTime sequence;
        if (!runProgram({"--texture", "texture.bmp", "--frames", "360", "--vary", "longitude=-180:179", "frame-%03d.bmp"},
                        folder.constData(), &sequence)) {
            state.SkipWithError("glomeron-render failed");
            return;
        }
        state.SetIterationTime(sequence.wall);
        singleWalls.push_back(median(walls));
        wallRatios.push_back(sequence.wall / median(walls));
        cpuRatios.push_back(sequence.cpu / median(cpus));
    }
    state.counters["single_frame_ms"] = median(singleWalls) * 1e3;
    state.counters["single_frame_ratio"] = median(wallRatios);
    state.counters["cpu_ratio"] = median(cpuRatios);
}

} // namespace

BENCHMARK(sequenceOf360Frames)
    ->Name("RenderProcess/frames360/bmp")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

BENCHMARK(processWithTexture)
    ->Name("RenderProcess/texture256/bmp")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
