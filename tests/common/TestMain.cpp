// Entry of every test program: the offscreen platform, a private config folder for the whole
// run, the dialog seam active (no box ever blocks), and one application object.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>

#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "platform/Win1252.h"

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir home;
    std::string config = PathFromQ(home.path()) + "/config";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (PathFromQ(home.path()) + "/data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (PathFromQ(home.path()) + "/cache").c_str(), 1);
    TApplication app(argc, argv);
    TDialogScript unanswered;  // catches any box a test did not script
    ::testing::InitGoogleTest(&argc, argv);
    int r = RUN_ALL_TESTS();
    TRegistryStore::Reset();
    return r;
}
