#pragma once
// What the fuzz targets of file readers share: one temporary folder for the process, each input
// written there as a file, and a check that reports a broken promise.

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

// The input as the file Name in the process's temporary folder (written plainly: no sync, for
// speed); the path.
inline std::string FuzzFile(const char* name, std::string_view bytes) {
    static QTemporaryDir dir;
    std::string path = QFile::encodeName(dir.path()).toStdString() + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A broken promise: stops the run where libFuzzer (or the replay) reports it.
#define FUZZ_CHECK(cond) \
    do {                 \
        if (!(cond)) {   \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort(); \
        }                \
    } while (0)
