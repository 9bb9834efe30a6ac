// The disk composition engine alone, for bench_disk_composition: a program
// that links only what the engine uses, so that its peak memory is the
// walk's and not that of every Qt library the application loads.
//
//   bench_disk_composition_engine --places DIR   the places measured, one a line
//   bench_disk_composition_engine --measure DIR  one measurement: bytes, milliseconds
//   bench_disk_composition_engine --idle DIR     nothing measured (the floor)

#include "BenchTools.h"
#include "StorageBenchHome.h"

#include "tools/storage/DiskCompositionEngine.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    StorageBench::useHome(argv[2]);
    if (std::strcmp(argv[1], "--idle") == 0)
        return 0;
    if (std::strcmp(argv[1], "--places") == 0) {
        for (const auto& target : DiskCompositionEngine::targets())
            for (const QString& path : target.paths)
                if (FileFacts::isDir(path))
                    std::printf("%s\n", FileFacts::encode(path).constData());
        return 0;
    }
    if (std::strcmp(argv[1], "--measure") != 0)
        return 2;
    const double start = Bench::now();
    DiskCompositionEngine engine;
    const DiskComposition c = engine.measure({}, [](const QString&, double) {});
    long long bytes = 0;
    for (const auto& b : c.buckets)
        if (b.id != DiskComposition::systemId())
            bytes += b.bytes;
    std::printf("%lld %.3f\n", bytes, Bench::now() - start);
    return 0;
}
