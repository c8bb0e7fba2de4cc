#pragma once
// A main window on a fresh settings store, with a program folder of its own that holds every
// companion file (so start-up is silent unless a test takes one away), and the dialog seam.

#include <gtest/gtest.h>

#include <QDir>
#include <memory>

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
    static void ForceDirectories(const std::string& dir) { ASSERT_TRUE(QDir().mkpath(PathToQ(dir))); }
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
};
