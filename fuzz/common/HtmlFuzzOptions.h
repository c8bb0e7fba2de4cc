#pragma once
// What the HTML fuzz targets run with unless told otherwise: pages of at most 4 KB (a page
// that size reaches every construct; longer ones only slow each run) and the dictionary of
// tags, attributes and references beside this file. A -max_len or -dict given on the command
// line wins. The replaying build ignores this.
#include <cstring>
#include <string>
#include <vector>

#ifndef VELMORA_HTML_DICT
#define VELMORA_HTML_DICT ""
#endif

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> args;
    static std::string maxLen = "-max_len=4096", dict = std::string("-dict=") + VELMORA_HTML_DICT;
    bool hasMax = false, hasDict = false;
    for (int i = 0; i < *argc; ++i) {
        hasMax |= std::strncmp((*argv)[i], "-max_len=", 9) == 0;
        hasDict |= std::strncmp((*argv)[i], "-dict=", 6) == 0;
    }
    args.assign(*argv, *argv + *argc);
    if (!hasMax) args.push_back(maxLen.data());
    if (!hasDict && dict.size() > 6) args.push_back(dict.data());
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
    return 0;
}
