// The whole glomeron-render process, started with fork and exec as a user's
// shell would: start, read a 256 x 256 texture, render, write the bitmap;
// against a program that does nothing but links the same Qt libraries
// (render_cli_do_nothing), started beside it in every iteration so that
// both see the same load. "do_nothing_ratio" is the median wall time of
// the whole process over the do-nothing program's (the goal is at most
// 1.15), "cpu_ratio" the same in CPU time; "child_cpu_ms" is the CPU time
// glomeron-render took.
//
// And a sequence: 360 frames of the light swinging round (--vary
// longitude=-180:179) written as bitmaps, by one process, against one
// single-frame process timed beside it; "single_frame_ratio" is the
// sequence's wall time over the single frame's (the goal is at most 15),
// "cpu_ratio" the same in CPU time, which a busy machine disturbs less.
//
// And a turning globe from a world map (NASA's Blue Marble from
// xplanet-images where it is installed, a drawn map otherwise): 72 frames
// into one lossless WebP, the same into one GIF, and 360 frames streamed to
// standard output as PNGs, each against one single-frame process writing a
// PNG of the same map (the goals are at most 25 times its wall time);
// "peak_rss_mb" is the turn's peak resident memory, "file_kb" the file's size.
//
// And a day-and-night globe: the Blue Marble lit by the Sun with the night
// map of city lights, against the same without the night map;
// "night_map_ratio" is the wall time with it over the time without (the
// goal is at most 1.3), "cpu_ratio" the same in CPU time.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// What one run of the program took: wall time and the CPU time of the
// process, which a busy machine inflates far less.
struct RunTime {
    double wall = 0.0;
    double cpu = 0.0;
    double peakMegabytes = 0.0;
};

// Runs a program once with these arguments; false if it could not start or
// did not succeed.
bool runExecutable(const char *program, std::vector<const char *> arguments, const char *workingDirectory,
                   RunTime *time, bool discardOutput = false)
{
    arguments.insert(arguments.begin(), program);
    arguments.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        if (workingDirectory && chdir(workingDirectory) != 0)
            _exit(127);
        if (discardOutput && dup2(open("/dev/null", O_WRONLY), STDOUT_FILENO) < 0)
            _exit(127);
        execv(program, const_cast<char *const *>(arguments.data()));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    const bool finished = wait4(child, &status, 0, &usage) == child;
    if (time) {
        time->wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
        time->cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
        time->peakMegabytes = double(usage.ru_maxrss) / 1024.0;
    }
    return finished && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool runProgram(std::vector<const char *> arguments, const char *workingDirectory = nullptr, RunTime *time = nullptr,
                bool discardOutput = false)
{
    return runExecutable(GLOMERON_RENDER, std::move(arguments), workingDirectory, time, discardOutput);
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

// The wall and CPU times of the runs of one program.
struct Times {
    std::vector<double> walls;
    std::vector<double> cpus;
};

struct PairedTimes {
    Times first;
    Times second;
};

// Runs `first`, then `second`, in every iteration, so that both see the same
// load; the iteration's time is the second's. False, with the benchmark
// skipped, when a run fails.
bool timePairs(benchmark::State &state, const std::function<bool(RunTime *)> &first,
               const std::function<bool(RunTime *)> &second, PairedTimes *times)
{
    for (auto _ : state) {
        RunTime one;
        RunTime two;
        if (!first(&one) || !second(&two)) {
            state.SkipWithError("a program failed");
            return false;
        }
        state.SetIterationTime(two.wall);
        times->first.walls.push_back(one.wall);
        times->first.cpus.push_back(one.cpu);
        times->second.walls.push_back(two.wall);
        times->second.cpus.push_back(two.cpu);
    }
    return true;
}

void processWithTexture(benchmark::State &state)
{
    QTemporaryDir dir;
    const QByteArray folder = dir.path().toLocal8Bit();
    if (!dir.isValid() || !writeTexture(dir.filePath(QStringLiteral("texture.bmp")))) {
        state.SkipWithError("cannot write the texture");
        return;
    }

    // Each iteration times the do-nothing program, then glomeron-render
    const auto doNothing = [&folder](RunTime *time) { return runExecutable(DO_NOTHING, {}, folder.constData(), time); };
    const auto render = [&folder](RunTime *time) {
        return runProgram({"--texture", "texture.bmp", "sphere.bmp"}, folder.constData(), time);
    };
    PairedTimes times;
    if (!timePairs(state, doNothing, render, &times))
        return;
    state.counters["child_cpu_ms"] = median(times.second.cpus) * 1e3;
    state.counters["do_nothing_ms"] = median(times.first.walls) * 1e3;
    state.counters["do_nothing_ratio"] = median(times.second.walls) / median(times.first.walls);
    state.counters["cpu_ratio"] = median(times.second.cpus) / median(times.first.cpus);
}

// Runs the program five times; *time is the median wall and CPU time.
bool medianOfFive(const std::vector<const char *> &arguments, const char *workingDirectory, RunTime *time)
{
    std::vector<double> walls;
    std::vector<double> cpus;
    for (int k = 0; k < 5; ++k) {
        RunTime single;
        if (!runProgram(arguments, workingDirectory, &single))
            return false;
        walls.push_back(single.wall);
        cpus.push_back(single.cpu);
    }
    time->wall = median(walls);
    time->cpu = median(cpus);
    return true;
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
        RunTime single;
        if (!medianOfFive({"--texture", "texture.bmp", "single.bmp"}, folder.constData(), &single)) {
            state.SkipWithError("glomeron-render failed");
            return;
        }
        RunTime sequence;
        if (!runProgram({"--texture", "texture.bmp", "--frames", "360", "--vary", "longitude=-180:179", "frame-%03d.bmp"},
                        folder.constData(), &sequence)) {
            state.SkipWithError("glomeron-render failed");
            return;
        }
        state.SetIterationTime(sequence.wall);
        singleWalls.push_back(single.wall);
        wallRatios.push_back(sequence.wall / single.wall);
        cpuRatios.push_back(sequence.cpu / single.cpu);
    }
    state.counters["single_frame_ms"] = median(singleWalls) * 1e3;
    state.counters["single_frame_ratio"] = median(wallRatios);
    state.counters["cpu_ratio"] = median(cpuRatios);
}

// The Blue Marble where xplanet-images put it; otherwise a drawn map of the
// same size in `folder`.
QByteArray worldMapIn(const QTemporaryDir &dir)
{
    const QString blueMarble = QStringLiteral("/usr/share/xplanet/images/earth.jpg");
    if (QFileInfo(blueMarble).isReadable())
        return blueMarble.toLocal8Bit();
    QImage map(1000, 500, QImage::Format_RGB32);
    for (int y = 0; y < map.height(); ++y) {
        for (int x = 0; x < map.width(); ++x)
            map.setPixel(x, y, qRgb(x % 256, y % 256, ((x / 25 + y / 25) % 2) * 200));
    }
    const QString path = dir.filePath(QStringLiteral("map.jpg"));
    return map.save(path, "JPEG", 95) ? path.toLocal8Bit() : QByteArray();
}

void worldMapTurn(benchmark::State &state, const char *frames, const char *output)
{
    QTemporaryDir dir;
    const QByteArray folder = dir.path().toLocal8Bit();
    const QByteArray map = worldMapIn(dir);
    if (!dir.isValid() || map.isEmpty()) {
        state.SkipWithError("cannot write the map");
        return;
    }
    const bool stream = std::string_view(output) == "-";

    std::vector<double> wallRatios;
    std::vector<double> cpuRatios;
    std::vector<double> turnWalls;
    std::vector<double> peaks;
    for (auto _ : state) {
        RunTime single;
        if (!medianOfFive({"--world-map", map.constData(), "--view-longitude", "30", "single.png"}, folder.constData(),
                          &single)) {
            state.SkipWithError("glomeron-render failed");
            return;
        }
        RunTime turn;
        if (!runProgram({"--world-map", map.constData(), "--frames", frames, "--cycle", "--vary",
                         "view-longitude=180:-180", output},
                        folder.constData(), &turn, stream)) {
            state.SkipWithError("glomeron-render failed");
            return;
        }
        state.SetIterationTime(turn.wall);
        turnWalls.push_back(turn.wall);
        peaks.push_back(turn.peakMegabytes);
        wallRatios.push_back(turn.wall / single.wall);
        cpuRatios.push_back(turn.cpu / single.cpu);
    }
    state.counters["single_frame_ratio"] = median(wallRatios);
    state.counters["cpu_ratio"] = median(cpuRatios);
    state.counters["peak_rss_mb"] = median(peaks);
    if (!stream)
        state.counters["file_kb"] = double(QFileInfo(dir.filePath(QString::fromLatin1(output))).size()) / 1024.0;
}

// A day-and-night globe from the Blue Marble and its night map as Debian's
// xplanet-images installs them, against the same globe without the night
// map, run alternately so that both see the same load, at the size the
// argument gives.
void dayAndNight(benchmark::State &state)
{
    const char *const dayMap = "/usr/share/xplanet/images/earth.jpg";
    const char *const nightMap = "/usr/share/xplanet/images/night.jpg";
    if (access(dayMap, R_OK) != 0 || access(nightMap, R_OK) != 0) {
        state.SkipWithError("needs the maps of xplanet-images: apt-get install xplanet-images");
        return;
    }
    QTemporaryDir dir;
    const QByteArray folder = dir.path().toLocal8Bit();
    const QByteArray size = QByteArray::number(state.range(0));
    std::vector<const char *> common = {"--world-map", dayMap, "--sun-time", "2026-12-21T16:00Z",
                                        "--view-longitude", "40", "--view-latitude", "30"};
    if (state.range(0) != 256)
        common.insert(common.end(), {"--size", size.constData()});
    std::vector<const char *> withNight = common;
    withNight.insert(withNight.end(), {"--night-map", nightMap, "night.bmp"});
    std::vector<const char *> withoutNight = common;
    withoutNight.push_back("day.bmp");

    const auto day = [&](RunTime *time) { return runProgram(withoutNight, folder.constData(), time); };
    const auto night = [&](RunTime *time) { return runProgram(withNight, folder.constData(), time); };
    PairedTimes times;
    if (!timePairs(state, day, night, &times))
        return;
    state.counters["day_ms"] = median(times.first.walls) * 1e3;
    state.counters["day_cpu_ms"] = median(times.first.cpus) * 1e3;
    state.counters["night_cpu_ms"] = median(times.second.cpus) * 1e3;
    state.counters["night_map_ratio"] = median(times.second.walls) / median(times.first.walls);
    state.counters["cpu_ratio"] = median(times.second.cpus) / median(times.first.cpus);
}

} // namespace

BENCHMARK_CAPTURE(worldMapTurn, webp72, "72", "globe.webp")
    ->Name("RenderProcess/turn72/webp")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

BENCHMARK_CAPTURE(worldMapTurn, gif72, "72", "globe.gif")
    ->Name("RenderProcess/turn72/gif")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

BENCHMARK_CAPTURE(worldMapTurn, stream360, "360", "-")
    ->Name("RenderProcess/turn360/png-stream")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

BENCHMARK(dayAndNight)
    ->Name("RenderProcess/dayAndNight/bmp")
    ->Arg(256)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(30);

BENCHMARK(sequenceOf360Frames)
    ->Name("RenderProcess/frames360/bmp")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

BENCHMARK(processWithTexture)
    ->Name("RenderProcess/texture256/bmp")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(60);

BENCHMARK_MAIN();
