// The item menu's commands: open by file:// URL, trash or ask, rename through a box, and the
// properties dialog shown for real.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include "TestUtil.h"
#include "platform/Dialogs.h"
#include "platform/Win1252.h"
#include "widgets/ItemProp220.h"

namespace {
// Installs ShellOpenUrlHook for the recorder's lifetime so every open request is captured as a URL
// and reported as handled instead of reaching the shell. The destructor clears the hook so later
// tests do not write into a destroyed vector. The lambda captures this, so the recorder must stay
// where it was built.
struct OpenRecorder {
    std::vector<QUrl> Urls;
    OpenRecorder() {
        ShellOpenUrlHook = [this](const QUrl& u) {
            Urls.push_back(u);
            return true;
        };
    }
    ~OpenRecorder() { ShellOpenUrlHook = nullptr; }
};
}  // namespace

TEST(ItemMenu, OpenHandsOnFileUrlsEvenForNamesLikeOptions) {
    TTempDir tmp;
    tmp.Write("-rf page.htm", "x");
    OpenRecorder rec;
    TShellItemMenu m(tmp.File("-rf page.htm"), nullptr);
    EXPECT_TRUE(m.OpenItem());
    EXPECT_TRUE(m.OpenContainingFolder());
    ASSERT_EQ(rec.Urls.size(), 2u);
    EXPECT_EQ(rec.Urls[0].scheme(), "file");
    EXPECT_EQ(rec.Urls[0].toLocalFile(), PathToQ(tmp.File("-rf page.htm")));
    // The folder's URL comes back without a trailing separator while tmp.Path() ends with one, so
    // one "/" is appended before the paths are compared.
    EXPECT_EQ(rec.Urls[1].toLocalFile() + "/", PathToQ(tmp.Path()));
    // Mode 2 is Open; a missing item opens nothing.
    EXPECT_TRUE(ShellItemMenu(tmp.File("-rf page.htm"), nullptr, {}, simDefault));
    // A missing item makes ShellItemMenu return false without opening anything, so only the
    // simDefault call on the existing file adds a URL (2 becomes 3).
    EXPECT_FALSE(ShellItemMenu(tmp.File("missing"), nullptr, {}, simDefault));
    EXPECT_EQ(rec.Urls.size(), 3u);
}

TEST(ItemMenu, TrashOrAskBeforeDeleting) {
    TTempDir tmp;
    tmp.Write("a.htm", "x");
    QDir().mkpath(PathToQ(tmp.File("dir/sub")));
    std::vector<QString> trashed;
    // Returning false reports the trash as unavailable, which makes TrashItem ask before deleting
    // for good; each path tried is recorded.
    MoveToTrashHook = [&](const QString& f) {
        trashed.push_back(f);
        return false;   // a volume without a trash
    };
    {
        TDialogScript script;
        script.AnswerButton(mrNo);
        EXPECT_FALSE(TShellItemMenu(tmp.File("a.htm"), nullptr).TrashItem());
        ASSERT_EQ(script.Shown.size(), 1u);
        EXPECT_EQ(script.Shown[0].Type, mtConfirmation);
        EXPECT_TRUE(QFile::exists(PathToQ(tmp.File("a.htm")))) << "nothing deleted without a yes";
        script.AnswerButton(mrYes);
        // With a yes, the directory is removed together with its subdirectory "sub".
        EXPECT_TRUE(TShellItemMenu(tmp.File("dir"), nullptr).TrashItem());
        EXPECT_FALSE(QDir(PathToQ(tmp.File("dir"))).exists());
    }
    // A trash that succeeds needs no question, so the quiet script must record no dialog.
    MoveToTrashHook = [](const QString&) { return true; };
    TDialogScript quiet;
    EXPECT_TRUE(TShellItemMenu(tmp.File("a.htm"), nullptr).TrashItem());
    EXPECT_TRUE(quiet.Shown.empty());
    MoveToTrashHook = nullptr;
    // Only the first hook records paths: "a.htm" (refused) and "dir" (deleted) make two.
    EXPECT_EQ(trashed.size(), 2u);
}

TEST(ItemMenu, RenameThroughABox) {
    TTempDir tmp;
    tmp.Write("a.htm", "x");
    tmp.Write("b.htm", "y");
    TDialogScript script;
    // The queued answers are used in order: a name leaving the folder, then a name that already
    // exists, then a free name. Each of the first two is followed by an error box closed with OK.
    script.Answer(TDialogAnswer::Accepted("../out.htm"));
    script.AnswerButton(mrOk);
    script.Answer(TDialogAnswer::Accepted("b.htm"));
    script.AnswerButton(mrOk);
    script.Answer(TDialogAnswer::Accepted("c.htm"));
    TShellItemMenu m(tmp.File("a.htm"), nullptr);
    // "../out.htm" is rejected and "a.htm" stays where it is.
    EXPECT_FALSE(m.RenameItem());
    EXPECT_FALSE(m.RenameItem());
    EXPECT_EQ(tmp.Read("b.htm"), "y") << "an existing entry is never replaced";
    EXPECT_TRUE(m.RenameItem());
    EXPECT_EQ(tmp.Read("c.htm"), "x");
    // Shown[1] is the error box that follows the first rejected name.
    ASSERT_EQ(script.Shown.size(), 5u);   // three questions, two error boxes
    EXPECT_EQ(script.Shown[1].Kind, "MessageDlg");
    // With a rename of the caller's own, that one runs.
    int own = 0;
    // The third argument replaces the built-in rename; RenameItem runs it once and reports
    // success.
    TShellItemMenu withOwn(tmp.File("c.htm"), nullptr, [&] { ++own; });
    EXPECT_TRUE(withOwn.RenameItem());
    EXPECT_EQ(own, 1);
}

TEST(ItemMenu, PropertiesDialogShownForReal) {
    TTempDir tmp;
    tmp.Write("page.htm", "12345");
    QString name, size;
    bool seen = false;
    // The dialog runs a modal loop, so a zero-delay timer fires inside that loop, reads the fields
    // and presses OK to end it. A failing ASSERT here leaves only the lambda, and seen then stays
    // false.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<TItemPropertiesDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        seen = true;
        name = dlg->Value("Name");
        size = dlg->Value("Size");
        dlg->findChild<QDialogButtonBox*>("Buttons")->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_TRUE(ShellItemMenu(tmp.File("page.htm"), nullptr, {}, simProperties));
    EXPECT_TRUE(seen);
    EXPECT_EQ(name, "page.htm");
    // The five-byte file must show a size that starts with "5" followed by a space and a unit.
    EXPECT_TRUE(size.startsWith("5 ")) << size.toStdString();
    EXPECT_FALSE(ShellItemMenu(tmp.File("missing"), nullptr, {}, simProperties));
}

TEST(ItemMenu, DismissedMenuCountsAsShown) {
    TTempDir tmp;
    tmp.Write("a.htm", "x");
    // OnShow is static, so it affects every menu until it is reset. Closing the popup from the
    // event loop ends it without a choice, and ShellItemMenu must still return true.
    TShellItemMenu::OnShow = [](TShellItemMenu& m) { QTimer::singleShot(0, &m, [&m] { m.close(); }); };
    EXPECT_TRUE(ShellItemMenu(tmp.File("a.htm"), nullptr, QPoint(10, 10), simPopup));
    TShellItemMenu::OnShow = nullptr;
}
