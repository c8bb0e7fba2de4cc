/*
 * Checks the Open URL dialog against the URLS.HIS history in Setup::WorkingDir. Each OK returns
 * the trimmed address, and the address is added to the history only if it is new. OK with an empty
 * address returns false and leaves the output string alone. The working folder is switched to a
 * temp folder and restored at the end.
 */
#include <gtest/gtest.h>

#include "DialogDriver.h"
#include "authoring/ui/OpenURL.h"
#include "engine/Setup.h"
#include "platform/SysUtils.h"
#include "ui_OpenURL.h"

TEST(OpenURL, OffersTheWorkingFolderHistoryAndAddsNewAddressesOnce) {
    TTempDir dir;
    const std::string oldDir = Setup::WorkingDir;
    Setup::WorkingDir = dir.Path();
    dir.Write("URLS.HIS", "http://one.example/\r\n");
    for (const char* typed : {"http://two.example/", "http://one.example/", "  http://two.example/  "}) {
        std::string url;
        ASSERT_TRUE(WithRealDialog(
            [typed](QWidget* w) {
                EXPECT_EQ(w->windowTitle(), "Open URL");
                SetCombo(w, "URLCombo", typed);
                Click(w, "OKBtn");
            },
            [&] { return AskOpenURL(nullptr, url); }));
        EXPECT_EQ(url, Trim(typed));
    }
    EXPECT_EQ(dir.Read("URLS.HIS"), "http://one.example/\r\nhttp://two.example/\r\n");
    TOpenURL dlg;
    EXPECT_EQ(dlg.ui->URLCombo->count(), 2);

    std::string url = "kept";
    EXPECT_FALSE(WithRealDialog([](QWidget* w) { Click(w, "OKBtn"); }, [&] { return AskOpenURL(nullptr, url); }));
    EXPECT_EQ(url, "kept");
    Setup::WorkingDir = oldDir;
}
