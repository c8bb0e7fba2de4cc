// The folder chooser: the shortened status path, the roots, and the real dialog (status line,
// extra check box, OK refused for a folder that does not exist, Cancel keeping Directory).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QtTest/QTest>

#include "TestUtil.h"
#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "widgets/BrowseFolder.h"

// ShortenPath leaves a path of up to 35 characters as it is. A longer path has its first name
// replaced by "...", and then the names after it are dropped one at a time until it fits. For
// example, the 38-character first case becomes "/.../bbbbb/..." at 36 characters, which is still
// too long, so "bbbbb" goes and 30 characters remain. The last name is always kept, even when it
// alone is over 35 characters, and a path with a single name is never shortened.
TEST(BrowseFolder, ShortenPathReplacesTheFirstNameAndDropsNamesAfterIt) {
    struct Case {
        const char* path;
        const char* shown;
    } cases[] = {
        // 38 characters, the root and six names: the first name becomes "...", then the name
        // after it goes once.
        {"/aaaaa/bbbbb/ccccc/ddddd/eeeeee/ffffff", "/.../ccccc/ddddd/eeeeee/ffffff"},
        {"/short/path", "/short/path"},
        {"/aaaaaaaaa/bbbbbbbbb/ccccccccc/dddd", "/aaaaaaaaa/bbbbbbbbb/ccccccccc/dddd"},  // 35: kept
        // Too few parts to shorten, or nothing left to drop after "...".
        {"/a-single-name-that-is-longer-than-35-characters", "/a-single-name-that-is-longer-than-35-characters"},
        {"/first-name-here/a-last-name-that-is-rather-long", "/.../a-last-name-that-is-rather-long"},
        {"/aa/bb/a-last-name-that-is-longer-than-35-chars", "/.../a-last-name-that-is-longer-than-35-chars"},
    };
    // The path is streamed with each failure so that the case that broke can be seen.
    for (const Case& c : cases) EXPECT_EQ(BrowseFolder::ShortenPath(c.path), c.shown) << c.path;
}

TEST(BrowseFolder, RootsMapToThisSystemsFoldersOrHome) {
    // HOME is pointed at an empty temporary folder, so the home path and the desktop lookup depend
    // only on what this test creates.
    TTempDir home;
    ::setenv("HOME", home.Path().c_str(), 1);
    const std::string h = PathFromQ(QDir::homePath());
    // The expanded desktop root maps to an empty path rather than to a folder.
    EXPECT_EQ(BrowseFolder::RootPath(foDesktopExpanded), "");
    EXPECT_EQ(BrowseFolder::RootPath(foPersonal), h);
    EXPECT_EQ(BrowseFolder::RootPath(foFonts), h);
    // Without a Desktop folder under home, this root falls back to home itself. The next two lines
    // create the folder and show that it is then used.
    EXPECT_EQ(BrowseFolder::RootPath(foDesktop), h);  // no desktop folder yet
    ASSERT_TRUE(QDir().mkpath(PathToQ(h + "/Desktop")));
    EXPECT_EQ(BrowseFolder::RootPath(foDesktopDirectory), h + "/Desktop");
}

TEST(BrowseFolder, DefaultsAndTheScriptedAnswer) {
    TBrowseFolder b;
    EXPECT_EQ(b.Flags, unsigned(bfFileSysDirsOnly | bfStatusText));
    EXPECT_EQ(b.RootFolder, foDesktopExpanded);
    EXPECT_TRUE(b.CustomButtonEnabled());
    // A width of zero or below is not taken, and the width stays at 75.
    b.SetCustomButtonWidth(0);
    EXPECT_EQ(b.CustomButtonWidth(), 75);
    b.SetCustomButtonWidth(-3);
    EXPECT_EQ(b.CustomButtonWidth(), 75);

    // While a dialog script exists, Execute answers from it instead of opening a dialog, and it
    // records each request in Shown.
    TDialogScript script;
    b.Title = "Choose";
    b.Directory = "/tmp";
    // With no answer queued, Execute reports a cancel and leaves Directory untouched. This call is
    // still recorded, which is why Shown ends with two entries.
    EXPECT_FALSE(b.Execute());
    EXPECT_EQ(b.Directory, "/tmp");
    script.Answer(TDialogAnswer::Accepted("/usr"));
    EXPECT_TRUE(b.Execute());
    EXPECT_EQ(b.Directory, "/usr");
    ASSERT_EQ(script.Shown.size(), 2u);
    // Each recorded request carries the kind, the caption taken from Title, and the starting text
    // taken from Directory.
    EXPECT_EQ(script.Shown[0].Kind, "Folder");
    EXPECT_EQ(script.Shown[0].Caption, "Choose");
    EXPECT_EQ(script.Shown[0].Text, "/tmp");
}

TEST(BrowseFolder, TheRealDialogShowsTheShortPathTakesTheCheckBoxAndRefusesAMissingFolder) {
    TTempDir tmp;
    const std::string deep = tmp.Path() + "a-rather-long-folder-name/and-another-one";
    ASSERT_TRUE(QDir().mkpath(PathToQ(deep)));
    // With the real-dialogs object in scope, Execute opens an actual QFileDialog, as the cast
    // below requires.
    TRealDialogs real;
    TBrowseFolder b;
    b.Title = "Working Directory";
    b.Directory = deep;
    b.ShowPathInStatusArea = true;
    b.CustomButtonVisible = true;
    b.CustomButtonType = btCheckBox;
    b.SetCustomButtonCaption("Include subfolders");
    std::string status, caption;
    bool refused = false;
    // The handler runs once the modal dialog is up. Every check that needs the open dialog, the
    // status text or the custom button must be done inside it.
    WhenModal([&](QWidget* d) {
        auto* dlg = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(dlg, nullptr);
        caption = FromQString(dlg->windowTitle());
        status = b.StatusText();
        auto* box = qobject_cast<QCheckBox*>(b.CustomButton());
        ASSERT_NE(box, nullptr);
        box->click();
        // The chosen folder vanished: OK does nothing until it is back.
        ASSERT_TRUE(QDir(PathToQ(deep)).removeRecursively());
        static_cast<QDialog*>(dlg)->accept();
        // Accepting while the chosen folder is missing must leave the dialog open. Visibility
        // right after accept() shows whether OK was refused.
        refused = dlg->isVisible();
        ASSERT_TRUE(QDir().mkpath(PathToQ(deep)));
        dlg->selectFile(PathToQ(deep));
        static_cast<QDialog*>(dlg)->accept();
    });
    ASSERT_TRUE(b.Execute());
    EXPECT_TRUE(refused);
    EXPECT_EQ(caption, "Working Directory");
    EXPECT_EQ(status, BrowseFolder::ShortenPath(deep));
    EXPECT_NE(status, deep);
    // Trailing delimiters are added to both sides, so the result matches whether or not Directory
    // ends with a separator.
    EXPECT_EQ(IncludeTrailingPathDelimiter(b.Directory), IncludeTrailingPathDelimiter(deep));
    EXPECT_TRUE(b.CustomButtonChecked);
    // After Execute returns, the dialog is gone and Dialog() no longer refers to it.
    EXPECT_EQ(b.Dialog(), nullptr);

    const std::string before = b.Directory;
    WhenModal([](QWidget* d) { qobject_cast<QDialog*>(d)->reject(); });
    EXPECT_FALSE(b.Execute());
    EXPECT_EQ(b.Directory, before);
}
