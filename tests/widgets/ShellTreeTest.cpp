// The folder tree on real temporary folder trees: locating paths, lazy reading, following
// changes on disk, renaming, file masks and the context menu.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <chrono>

#include "TestUtil.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Win1252.h"
#include "widgets/DiscMonitor.h"
#include "widgets/ItemProp220.h"
#include "widgets/ShellTree.h"

using namespace std::chrono_literals;

namespace {
// "a/" makes a folder, anything else a file; the folder is "<tmp>/t" without a trailing '/'.
std::string MakeTree(const TTempDir& tmp, std::initializer_list<const char*> entries) {
    // The root folder is tmp.Path() followed by "t"; entries are created beneath it in the order
    // given.
    const std::string root = tmp.Path() + "t";
    QDir().mkpath(PathToQ(root));
    for (const char* e : entries) {
        const std::string p = root + "/" + e;
        // A trailing '/' marks a folder. Anything else is opened for writing, which creates an
        // empty file that is closed when f goes out of scope.
        if (p.back() == '/') QDir().mkpath(PathToQ(p));
        else {
            // Parent folders are made first, so a file such as "a/b/page.htm" works even when
            // "a/b/" is not listed.
            QDir().mkpath(QFileInfo(PathToQ(p)).path());
            QFile f(PathToQ(p));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    return root;
}

std::unique_ptr<TShellTree> TreeAt(const std::string& root) {
    auto t = std::make_unique<TShellTree>();
    // Turning off the PIDL root makes the tree start at the folder. A default TShellTree starts at
    // "Desktop", as DesktopRootLocatesThroughItsFolders shows.
    t->SetRootDir(root);
    t->SetRootUsePIDL(false);
    return t;
}

// Lists only the children already created, so it does not trigger reading and can show that a node
// is still unread.
std::vector<std::string> ChildNames(TShellNode* n) {
    std::vector<std::string> out;
    for (int i = 0; i < n->childCount(); ++i) out.push_back(static_cast<TShellNode*>(n->child(i))->GetDisplayName());
    return out;
}
}  // namespace

TEST(ShellTree, MaskTable) {
    struct Case {
        const char *name, *mask;
        bool match;
    } cases[] = {
        {"index.htm", "*.htm", true},    {"A.HTM", "*.htm", true},       {"app.json.js", "*.js", true},
        {"app.js.json", "*.js", false},  {"README", "*.*", false},       {"a.b", "*.*", true},
        {"anything", "*", true},         {"abc", "a?c", true},           {"ac", "a?c", false},
        {"index.htm", "index.htm", true}, {"index.html", "index.htm", false}, {"aXbXc", "a*b*c", true},
        {"abcbd", "a*b?", true},         {"", "*", true},                {"x.", "*.", true},
    };
    // The table shows case-insensitive matching (A.HTM), an extension matched only at the end
    // (app.js.json fails *.js), "*.*" needing a dot (README fails), and "?" taking exactly one
    // character (ac fails a?c). For abcbd against a*b?, "*" takes "bc", then b and d match.
    for (const Case& c : cases) EXPECT_EQ(MatchesFileMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
}

TEST(ShellTree, NewNamesAreOneComponentAndNeverReplace) {
    // Empty, dot, dot-dot and any name with a slash are refused. The embedded NUL is built with an
    // explicit length of 3, because a C string would end at it. A leading dash, as in "-rf", is
    // accepted.
    for (const char* bad : {"", ".", "..", "../x", "a/b"}) EXPECT_FALSE(CheckNewName(bad).empty()) << bad;
    EXPECT_FALSE(CheckNewName(std::string("a\0b", 3)).empty());
    EXPECT_TRUE(CheckNewName("-rf").empty());
    TTempDir tmp;
    const std::string root = MakeTree(tmp, {"a", "b"});
    // Renaming onto the existing b fails with EEXIST and leaves a in place. "../escaped" fails
    // without creating anything beside the root.
    EXPECT_FALSE(RenameEntry(root + "/a", "b"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_TRUE(QFile::exists(PathToQ(root + "/a")));
    EXPECT_FALSE(RenameEntry(root + "/a", "../escaped"));
    EXPECT_FALSE(QFile::exists(PathToQ(tmp.Path() + "escaped")));
}

TEST(ShellTree, NormalisedPathIsTheDeepestExistingFolder) {
    TTempDir tmp;
    const std::string root = MakeTree(tmp, {"sub/", "sub/page.htm"});
    // A file gives its folder, and missing parts are cut back to the deepest existing folder. A
    // trailing slash is dropped, while "" and "/" stay as they are.
    EXPECT_EQ(NormalizeFolderPath(root + "/sub/page.htm"), root + "/sub");
    EXPECT_EQ(NormalizeFolderPath(root + "/sub/missing/deeper/x.htm"), root + "/sub");
    EXPECT_EQ(NormalizeFolderPath(root + "/sub/"), root + "/sub");
    EXPECT_EQ(NormalizeFolderPath(""), "");
    EXPECT_EQ(NormalizeFolderPath("/"), "/");
    const QString cwd = QDir::currentPath();
    // A relative path is resolved against the current folder, which is restored afterwards so
    // later tests are unaffected.
    QDir::setCurrent(PathToQ(root));
    EXPECT_EQ(NormalizeFolderPath("sub/page.htm"), root + "/sub") << "relative to the current folder";
    QDir::setCurrent(cwd);
}

TEST(ShellTree, PathSelectsTheDeepestExistingFolder) {
    TTempDir tmp;
    const std::string root = MakeTree(tmp, {"a/", "a/b/", "a/b/c/", "a/b/page.htm", "z/"});
    auto t = TreeAt(root);
    EXPECT_EQ(t->Path(), root);
    // A file path selects its folder and a missing tail is trimmed, as in NormalizeFolderPath. A
    // full match also expands the selected node's ancestors.
    t->SetPath(root + "/a/b/page.htm");
    EXPECT_EQ(t->Path(), root + "/a/b");
    t->SetPath(root + "/a/b/missing/x");
    EXPECT_EQ(t->Path(), root + "/a/b");
    t->SetPath(root + "/a/b/c");
    EXPECT_EQ(t->Path(), root + "/a/b/c");
    EXPECT_TRUE(t->Selected()->parent()->isExpanded());
    // An empty path selects the root node itself.
    t->SetPath("");
    EXPECT_EQ(t->Selected(), t->RootNode());
    // A path outside the root leaves the selection alone.
    t->SetPath(root + "/z");
    // "/" lies outside the root, so it is ignored and z stays selected.
    t->SetPath("/");
    EXPECT_EQ(t->Path(), root + "/z");
    // A folder made after its parent was read is found without waiting for the disc monitor.
    ASSERT_TRUE(QDir().mkpath(PathToQ(root + "/a/new/inner")));
    // "new" was made after "a" had been read, yet SetPath finds it by reading again instead of
    // waiting for a disk notice.
    t->SetPath(root + "/a/new/inner");
    EXPECT_EQ(t->Path(), root + "/a/new/inner");
}

TEST(ShellTree, DesktopRootLocatesThroughItsFolders) {
    TTempDir tmp;
    const std::string root = MakeTree(tmp, {"site/", "site/img/"});
    TShellTree t;
    EXPECT_EQ(t.RootNode()->GetDisplayName(), "Desktop");
    EXPECT_EQ(t.Path(), "");
    const auto tops = ChildNames(t.RootNode());
    // The Desktop root offers "/" among its top entries, which is how a path deep under the
    // temporary folder is reached.
    EXPECT_NE(std::find(tops.begin(), tops.end(), "/"), tops.end());
    t.SetPath(root + "/site/img/logo.gif");
    EXPECT_EQ(t.Path(), root + "/site/img");
}

TEST(ShellTree, LazyReadingSortingAndExpandButtons) {
    TTempDir tmp;
    const std::string root = MakeTree(tmp, {"b/", "B2/", "a/", "a/inner/", "empty/", "file.htm"});
    auto t = TreeAt(root);
    TShellNode* r = t->RootNode();
    // By default only folders are shown, so file.htm is absent. Names collate case-insensitively:
    // a, b, B2, empty.
    EXPECT_EQ(ChildNames(r), (std::vector<std::string>{"a", "b", "B2", "empty"})) << "folders only, collated";
    auto* a = static_cast<TShellNode*>(r->child(0));
    EXPECT_FALSE(a->Populated());
    // A folder is read only on expansion. The expand indicator is still shown for a, which has a
    // subfolder, and hidden for the empty folder.
    EXPECT_EQ(a->childCount(), 0) << "read only when expanded";
    EXPECT_EQ(a->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_EQ(static_cast<TShellNode*>(r->child(3))->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    a->setExpanded(true);
    EXPECT_EQ(ChildNames(a), (std::vector<std::string>{"inner"}));
}

TEST(ShellTree, ExpandingAndCollapsingCanBeVetoed) {
    TTempDir tmp;
    const std::string root = MakeTree(tmp, {"a/", "a/inner/", "b/", "b/x/"});
    auto t = TreeAt(root);
    std::vector<std::string> asked;
    // OnExpanding is asked for each node. Refusing "a" keeps it collapsed and unread, while b
    // expands and reads x.
    t->OnExpanding = [&](TShellNode* n, bool& allow) {
        asked.push_back(n->GetDisplayName());
        allow = n->GetDisplayName() != "a";
    };
    auto* a = static_cast<TShellNode*>(t->RootNode()->child(0));
    auto* b = static_cast<TShellNode*>(t->RootNode()->child(1));
    a->setExpanded(true);
    EXPECT_FALSE(a->isExpanded());
    EXPECT_FALSE(a->Populated());
    EXPECT_EQ(a->childCount(), 0) << "a vetoed folder is not read";
    b->setExpanded(true);
    EXPECT_TRUE(b->isExpanded());
    EXPECT_EQ(ChildNames(b), (std::vector<std::string>{"x"}));
    EXPECT_EQ(asked, (std::vector<std::string>{"a", "b"}));
    // A refused collapse leaves b expanded.
    t->OnCollapsing = [](TShellNode*, bool& allow) { allow = false; };
    b->setExpanded(false);
    EXPECT_TRUE(b->isExpanded());
}

// Nodes leave a drag as file URLs; a drop is taken only where OnDragOver accepts it, and the
// tree never moves its own nodes.
TEST(ShellTree, DragsCarryFileUrlsAndDropsGoToTheHandlers) {
    TTempDir tmp;
    const std::string root = MakeTree(tmp, {"a/", "b/"});
    auto t = TreeAt(root);
    t->resize(300, 300);
    t->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(t.get()));
    auto* a = static_cast<TShellNode*>(t->RootNode()->child(0));
    auto* b = static_cast<TShellNode*>(t->RootNode()->child(1));
    // A dragged node travels as the file URL of its folder.
    std::unique_ptr<QMimeData> data(t->mimeData({a}));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(PathToQ(root + "/a"))}));
    std::vector<std::string> over, dropped;
    bool accept = false;
    t->OnDragOver = [&](QDropEvent&, TShellNode* target, bool& ok) {
        over.push_back(target ? target->GetDisplayName() : "");
        ok = accept;
    };
    t->OnDragDrop = [&](QDropEvent& e, TShellNode* target) {
        dropped.push_back(target->GetDisplayName() + " " + FromQString(e.mimeData()->urls().value(0).toLocalFile()));
    };
    const QPoint at = t->visualItemRect(b).center();
    // Each call is one drag attempt over b. OnDragOver runs once per attempt, so two attempts give
    // "b" twice in over.
    auto drop = [&] {
        // the drag comes in first, as a real one does: the drop goes to the widget it entered
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(t->viewport(), &enter);
        QDropEvent e(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(t->viewport(), &e);
        return e.isAccepted();
    };
    // With OnDragOver refusing, the drop is not accepted and OnDragDrop never runs. Once it
    // accepts, OnDragDrop gets b and a's path.
    EXPECT_FALSE(drop());   // refused
    EXPECT_TRUE(dropped.empty());
    accept = true;
    EXPECT_TRUE(drop());
    EXPECT_EQ(dropped, (std::vector<std::string>{"b " + root + "/a"}));
    EXPECT_EQ(over, (std::vector<std::string>{"b", "b"}));
    EXPECT_EQ(ChildNames(t->RootNode()), (std::vector<std::string>{"a", "b"}));   // nothing moved
}

TEST(ShellTree, TheUserDefinedRootIsAFolderTheOwnerNames) {
    TTempDir tmp;
    const std::string root = MakeTree(tmp, {"mine/", "mine/sub/"});
    TShellTree t;
    // The user-defined root is normalised, so a missing file path resolves to its existing folder
    // "mine". Choosing PIDL_USERDEFINED then roots the tree there.
    t.SetUserDefinedRoot(root + "/mine/missing/file.htm");   // normalised as Path is
    EXPECT_EQ(t.UserDefinedRoot(), root + "/mine");
    t.SetRootPIDL(PIDL_USERDEFINED);
    EXPECT_EQ(t.RootNode()->GetPath(), root + "/mine");
    EXPECT_EQ(ChildNames(t.RootNode()), (std::vector<std::string>{"sub"}));
    t.SetUserDefinedRoot("");   // no folder: the Desktop
    EXPECT_EQ(t.RootNode()->GetPath(), "");
}

TEST(ShellTree, FilesWithMasksAndAFolderWhoseFilesAreAllLeftOut) {
    TTempDir tmp;
    const std::string root = MakeTree(tmp, {"index.htm", "A.HTM", "style.css", "notes.txt", "app.json.js", "only/", "only/x.txt"});
    auto t = TreeAt(root);
    // Files are shown as well as folders. The mask is trimmed and its empty part dropped: " *.htm
    // ; ;*.js " becomes "*.htm;*.js".
    t->SetOptions(TF_FOLDERS | TF_NONFOLDERS);
    t->SetFileMask(" *.htm ; ;*.js ");
    EXPECT_EQ(t->FileMask(), "*.htm;*.js");
    t->SetFileMaskUse(true);
    TShellNode* r = t->RootNode();
    // Folders come first, then matching files in collated order. style.css and notes.txt fail the
    // masks.
    EXPECT_EQ(ChildNames(r), (std::vector<std::string>{"only", "A.HTM", "app.json.js", "index.htm"}));
    auto* only = static_cast<TShellNode*>(r->child(0));
    // "only" still shows an expand indicator, but reading it yields nothing because its one file,
    // x.txt, fails the masks.
    EXPECT_EQ(only->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    only->setExpanded(true);
    EXPECT_EQ(only->childCount(), 0);
    std::vector<std::string> offered;
    // OnFileAdd receives full paths and can refuse a file. After a refresh, index.htm is gone.
    t->OnFileAdd = [&](const std::string& f, uint32_t, bool& allow) {
        offered.push_back(f);
        allow = f.find("index") == std::string::npos;
    };
    t->RefreshNodes();
    EXPECT_EQ(ChildNames(r), (std::vector<std::string>{"only", "A.HTM", "app.json.js"}));
    EXPECT_NE(std::find(offered.begin(), offered.end(), root + "/index.htm"), offered.end()) << "full paths";
}

TEST(ShellTree, FoldersMadeAndRemovedOnDiskAppearAndDisappear) {
    TTempDir tmp;
    const std::string root = MakeTree(tmp, {"keep/", "gone/"});
    auto t = TreeAt(root);
    TShellNode* r = t->RootNode();
    // The root carries a disc monitor that reports changes on disk.
    ASSERT_NE(r->Monitor(), nullptr);
    // The monitor may need a moment before its watch stands: retry the change until seen.
    bool appeared = false;
    // Each attempt uses a new folder name and waits up to 200 ms. With 20 attempts, a watch that
    // starts late can still be seen.
    for (int i = 0; i < 20 && !appeared; ++i) {
        QDir().mkpath(PathToQ(root + "/new" + std::to_string(i)));
        appeared = WaitUntil([&] { return t->FindNode(root + "/new" + std::to_string(i)) != nullptr; }, 200ms);
    }
    EXPECT_TRUE(appeared);
    QDir().rmdir(PathToQ(root + "/gone"));
    EXPECT_TRUE(WaitUntil([&] { return t->FindNode(root + "/gone") == nullptr; }, 3000ms));
    // Without UpdAutoThread a change is left alone until a refresh.
    t->UpdAutoThread = false;
    QDir().mkpath(PathToQ(root + "/later"));
    // The predicate never holds, so this waits the full 300 ms before checking that nothing was
    // picked up.
    WaitUntil([] { return false; }, 300ms);
    EXPECT_EQ(t->FindNode(root + "/later"), nullptr);
    t->RefreshNodes();
    EXPECT_NE(t->FindNode(root + "/later"), nullptr);
}

TEST(ShellTree, WithoutUpdAutoExpandingAgainDoesNotReRead) {
    TTempDir tmp;
    const std::string root = MakeTree(tmp, {"a/", "a/one/"});
    auto t = TreeAt(root);
    // With UpdAuto off, a folder already read is not read again on re-expansion, so "two" stays
    // hidden. Turning it back on makes the next expansion re-read the folder.
    t->UpdAuto = false;
    t->UpdAutoThread = false;
    auto* a = static_cast<TShellNode*>(t->RootNode()->child(0));
    a->setExpanded(true);
    QDir().mkpath(PathToQ(root + "/a/two"));
    a->setExpanded(false);
    a->setExpanded(true);
    EXPECT_EQ(ChildNames(a), (std::vector<std::string>{"one"}));
    t->UpdAuto = true;
    a->setExpanded(false);
    a->setExpanded(true);
    EXPECT_EQ(ChildNames(a), (std::vector<std::string>{"one", "two"}));
}

TEST(ShellTree, RenameKeepsPlaceAndChildPathsAndRefusesEscapesAndClashes) {
    TTempDir tmp;
    const std::string root = MakeTree(tmp, {"a/", "a/inner/", "a/inner/deep/", "m/"});
    auto t = TreeAt(root);
    t->SetPath(root + "/a/inner/deep");
    TShellNode* a = t->FindNode(root + "/a");
    ASSERT_NE(a, nullptr);
    TDialogScript script;
    // The three refusals are an escape, a clash with m and a's own name. Only two dialogs are
    // recorded, so renaming to the same name is refused without a message.
    EXPECT_FALSE(a->Rename("../x"));
    EXPECT_FALSE(a->Rename("m"));
    EXPECT_FALSE(a->Rename("a"));
    EXPECT_EQ(script.Shown.size(), 2u) << "the escape and the clash are reported";
    EXPECT_TRUE(QDir(PathToQ(root + "/m")).exists());
    EXPECT_FALSE(QDir(PathToQ(tmp.Path() + "x")).exists());

    std::vector<TShellNode*> changed;
    t->OnChange = [&](TShellNode* n) { changed.push_back(n); };
    // A successful rename updates path and text, reports the node once through OnChange, re-sorts
    // the siblings and keeps the selection on deep under its new path.
    EXPECT_TRUE(a->Rename("z"));
    EXPECT_EQ(a->GetPath(), root + "/z");
    EXPECT_EQ(a->text(0), "z");
    EXPECT_EQ(changed, std::vector<TShellNode*>{a});
    EXPECT_EQ(ChildNames(t->RootNode()), (std::vector<std::string>{"m", "z"})) << "re-sorted";
    EXPECT_EQ(t->Path(), root + "/z/inner/deep") << "the selection stays on the same folder";
    TShellNode* inner = t->FindNode(root + "/z/inner");
    ASSERT_NE(inner, nullptr);
    // The child's monitor now watches the renamed path, and a later read of inner still finds new
    // folders.
    ASSERT_NE(inner->Monitor(), nullptr);
    EXPECT_EQ(inner->Monitor()->Directory(), root + "/z/inner");
    // The child still works: a new folder inside it is read.
    QDir().mkpath(PathToQ(root + "/z/inner/more"));
    t->ReadChildren(inner, false);
    EXPECT_NE(t->FindNode(root + "/z/inner/more"), nullptr);
}

TEST(ShellTree, InPlaceEditRenames) {
    TTempDir tmp;
    const std::string root = MakeTree(tmp, {"old/"});
    auto t = TreeAt(root);
    TShellNode* n = t->FindNode(root + "/old");
    EXPECT_TRUE(n->flags() & Qt::ItemIsEditable);
    // Folders are editable in place, but the root cannot be renamed.
    EXPECT_FALSE(t->RootNode()->CanRename());
    n->setText(0, "new");   // what the editor commits
    EXPECT_EQ(n->GetPath(), root + "/new");
    EXPECT_TRUE(QDir(PathToQ(root + "/new")).exists());
}

TEST(ShellTree, ContextMenuOnlyForANodeThroughTheRealMenu) {
    TTempDir tmp;
    const std::string root = MakeTree(tmp, {"a/", "b/"});
    auto t = TreeAt(root);
    t->resize(300, 400);
    t->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(t.get()));
    int asked = 0;
    t->OnPopupMenu = [&](TShellNode*, bool&) { ++asked; };
    // Below the last node: no menu, no question.
    QContextMenuEvent none(QContextMenuEvent::Mouse, QPoint(5, 390), t->viewport()->mapToGlobal(QPoint(5, 390)));
    QApplication::sendEvent(t->viewport(), &none);
    EXPECT_EQ(asked, 0);

    TShellNode* b = t->FindNode(root + "/b");
    t->setCurrentItem(t->FindNode(root + "/a"));
    std::vector<std::string> actions;
    // The hook records the menu's action names. It then queues, with a zero timer, a Copy Path
    // trigger and a close, so they run once the menu is up and sendEvent can return.
    TShellItemMenu::OnShow = [&](TShellItemMenu& m) {
        for (QAction* a : m.actions())
            if (!a->isSeparator()) actions.push_back(a->objectName().toStdString());
        QTimer::singleShot(0, &m, [&m] {
            m.findChild<QAction*>("CopyPathItem")->trigger();
            m.close();
        });
    };
    const QPoint at = t->visualItemRect(b).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, t->viewport()->mapToGlobal(at));
    QApplication::sendEvent(t->viewport(), &click);
    // The hook is cleared so later menus are not driven by it.
    TShellItemMenu::OnShow = nullptr;
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(actions, (std::vector<std::string>{"OpenItem", "OpenFolderItem", "RenameItem", "TrashItem",
                                                 "CopyPathItem", "PropertiesItem"}));
    // Copy Path copies the clicked node, b, even though a was selected. The selection returns to a
    // afterwards.
    EXPECT_EQ(QApplication::clipboard()->text(), PathToQ(root + "/b"));
    EXPECT_EQ(t->Path(), root + "/a") << "the selection comes back";

    // The ordinary popup menu in its mode; a veto shows nothing.
    QMenu popup;
    popup.addAction("x");
    // In pmm_PopupMenu mode the tree shows the owner's QMenu, which closes itself through the
    // queued timer. A handler that refuses shows nothing, so the count stays 1.
    t->PopupMenuMode = pmm_PopupMenu;
    t->PopupMenu = &popup;
    int shown = 0;
    QObject::connect(&popup, &QMenu::aboutToShow, [&] {
        ++shown;
        QTimer::singleShot(0, &popup, [&popup] { popup.close(); });
    });
    t->ShowContextMenu(b, QPoint(10, 10));
    EXPECT_EQ(shown, 1);
    t->OnPopupMenu = [](TShellNode*, bool& allow) { allow = false; };
    t->ShowContextMenu(b, QPoint(10, 10));
    EXPECT_EQ(shown, 1);
}
