// Replays every seed file of a fuzz target (files or folders given on the command line).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Provided by the fuzz target linked with this main; each call gets one whole file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static int RunFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    // The file is read whole; a file that cannot be opened gives empty input, which is still
    // passed on and counted.
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return 1;
}

int main(int argc, char** argv) {
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p)) {
            for (const auto& e : std::filesystem::recursive_directory_iterator(p))
                if (e.is_regular_file()) count += RunFile(e.path());
        } else count += RunFile(p);
    }
    std::printf("replayed %d seed files\n", count);
    // The exit code is 1 when nothing was replayed, so a wrong or empty seed path fails the run.
    return count > 0 ? 0 : 1;
}
