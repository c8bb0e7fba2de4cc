#pragma once
// Helpers shared by the test programs.

#include <QTemporaryDir>
#include <functional>
#include <string>

// A fresh temporary folder for one test; removed with the object.
class TTempDir {
public:
    TTempDir();
    std::string Path() const;                    // ends in '/'
    std::string File(const std::string& name) const { return Path() + name; }
    void Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;

private:
    QTemporaryDir FDir;
};

// Points XDG_CONFIG_HOME at a fresh folder and forgets the loaded settings tree, so that the
// next settings access starts from an empty store. Restores nothing: each test program runs
// each test in its own process.
class TFreshConfig {
public:
    TFreshConfig();
    std::string ConfigDir() const { return FDir.Path() + "velmora/"; }
    std::string StoreFile() const { return ConfigDir() + "registry"; }
    TTempDir FDir;
};

// Source tree folder of test data.
std::string SourceDir();

class QWidget;

// For tests that drive a real Qt dialog: once a modal window other than Previous is shown, Act
// runs on it (from the event loop, while the dialog's own loop runs). Fails the test when none
// shows within TimeoutMs.
void WhenModal(std::function<void(QWidget* dialog)> Act, QWidget* Previous = nullptr, int TimeoutMs = 10000);
