#pragma once
// A main window on a fresh settings store, with a program folder of its own that holds every
// companion file (so start-up is silent unless a test takes one away), and the dialog seam.

#include <gtest/gtest.h>

#include <QDir>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TestUtil.h"
#include "app/Main.h"
#include "engine/Setup.h"
#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "platform/SecretStore.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

struct AppFixture : ::testing::Test {
    AppFixture() {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
        TSecretStore::Reset();
        ForceDirectories(program.Path() + "help");
        ForceDirectories(program.Path() + "js");
        program.Write("attributes.txt", "");
        program.Write("elements.txt", "");
    }
    // The variables SetEnv changed get their old values back, the last change undone first.
    ~AppFixture() override {
        for (auto it = savedEnv.rbegin(); it != savedEnv.rend(); ++it)
            if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else ::unsetenv(it->first.c_str());
    }
    static void ForceDirectories(const std::string& dir) { ASSERT_TRUE(QDir().mkpath(PathToQ(dir))); }
    // Sets an environment variable for this test; the fixture's end puts the old value back.
    void SetEnv(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        savedEnv.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    TRegIniFile Ini() { return TRegIniFile(Setup::GetRegistryKeyPath()); }
    TMainForm& Start() {
        form = std::make_unique<TMainForm>(program.Path());
        return *form;
    }
    // Messages shown so far, as "Kind: text".
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        for (const auto& r : script.Shown) out.push_back(r.Kind + ": " + r.Text);
        return out;
    }

    TFreshConfig cfg;
    TTempDir program;
    TDialogScript script;
    std::unique_ptr<TMainForm> form;
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv;
};
