// The document tree: pages that link to each other finish at once, links resolve against the
// page's folder without changing the process's, and tags broken over lines still count.
#include <gtest/gtest.h>

#include <QDir>
#include <QTreeWidget>

#include "AppFixture.h"
#include "TestUtil.h"
#include "app/doctree.h"

namespace {

// Page is the first child of the root, the node of the start page. Count counts a node together
// with all its descendants, so a node with no children gives 1.
struct TTree : ::testing::Test {
    TTempDir Dir;
    std::unique_ptr<TDocumentTree> Tree = std::make_unique<TDocumentTree>();
    QTreeWidgetItem* Page() { return Tree->RootNode()->child(0); }
    static int Count(QTreeWidgetItem* n) {
        int c = 1;
        for (int i = 0; i < n->childCount(); ++i) c += Count(n->child(i));
        return c;
    }
    static std::string Text(QTreeWidgetItem* n) { return FromQString(n->text(0)); }
};

}  // namespace

// A page already on the path up to the root is not added again. A page already expanded elsewhere
// is added as a leaf, so mutual links end without looping.
TEST_F(TTree, MutuallyLinkedPagesFinishAtOnceAndTheCurrentFolderStays) {
    Dir.Write("a.htm", "<title>A</title><a href=\"b.htm\">b</a><a href=\"c.htm\">c</a>");
    Dir.Write("b.htm", "<title>B</title><a href=\"a.htm\">a</a><a href=\"c.htm\">c</a>");
    Dir.Write("c.htm", "<title>C</title><a href=\"./a.htm\">a</a><a href=\"b.htm#top\">b</a>");
    const QString cwd = QDir::currentPath();
    // Links are resolved against a.htm's folder, while the process's current folder must stay as
    // it was.
    Tree->BuildTree(Dir.File("a.htm"));
    EXPECT_EQ(QDir::currentPath(), cwd);
    EXPECT_EQ(Tree->windowTitle(), ToQString("Document Tree: " + Dir.File("a.htm")));
    QTreeWidgetItem* a = Page();
    EXPECT_EQ(Text(a), "A (" + Dir.File("a.htm") + ")");
    EXPECT_EQ(TDocumentTree::NodeData(a).FullPath, Dir.File("a.htm"));
    ASSERT_EQ(a->childCount(), 2);
    // b expands (its link to a is in its branch, c is new); c, met again under a, is a leaf.
    QTreeWidgetItem* b = a->child(0);
    EXPECT_EQ(Text(b), "B (" + Dir.File("b.htm") + ")");
    ASSERT_EQ(b->childCount(), 1);
    EXPECT_EQ(Text(b->child(0)), "C (" + Dir.File("c.htm") + ")");
    EXPECT_EQ(b->child(0)->childCount(), 0) << "a and b are in c's branch";
    EXPECT_EQ(a->child(1)->childCount(), 0);
    // The five nodes are the root, a, b, c under b, and c under a.
    EXPECT_EQ(Count(Tree->RootNode()), 5);
    // The depth counter climbs while branches are followed and is back at 0 once the build
    // returns.
    EXPECT_EQ(Tree->Depth, 0);
}

// The title's CRLF is dropped, so "Start" and "page" join as "Startpage". The folder link "sub"
// opens sub/index.htm, whose link back to start is in its branch, so it has no children. Of the
// four links, the one to itself is skipped, leaving three.
TEST_F(TTree, LinksAcrossLinesFoldersMissingAndExternalPages) {
    ASSERT_TRUE(QDir().mkpath(ToQString(Dir.File("sub"))));
    Dir.Write("sub/index.htm", "<title>Sub index</title><a href=\"../start.htm\">up</a>");
    Dir.Write("start.htm", "<TITLE>Start\r\npage</TITLE><A\r\nHREF=\"sub\">s</A><a href=\"x.htm\">x</a>"
                           "<a href=\"http://example.invalid/\">web</a><a href=\"" + Dir.File("start.htm") + "\">me</a>");
    Tree->BuildTree(Dir.File("start.htm"));
    QTreeWidgetItem* start = Page();
    EXPECT_EQ(TDocumentTree::NodeData(start).Title, "Startpage");
    ASSERT_EQ(start->childCount(), 3) << "the link to itself is skipped";
    EXPECT_EQ(Text(start->child(0)), "Sub index (" + Dir.File("sub/index.htm") + ")");
    EXPECT_EQ(start->child(0)->childCount(), 0);
    // A missing page gets a not-found node that shows the typed link and the page's folder as CWD,
    // with an empty FullPath.
    EXPECT_EQ(Text(start->child(1)), "File not found: x.htm (x.htm) CWD = " + Dir.Path());
    EXPECT_EQ(TDocumentTree::NodeData(start->child(1)).FullPath, "");
    // A web address is not fetched and ends as a not-found node.
    EXPECT_EQ(Text(start->child(2)).rfind("File not found: http://example.invalid/", 0), 0u);
}

// Writes a chain p0 to p39, where each page links to the next; p40 is never written.
TEST_F(TTree, ADeepChainStopsAtTheDepthLimit) {
    for (int i = 0; i < 40; ++i)
        Dir.Write("p" + std::to_string(i) + ".htm", "<a href=\"p" + std::to_string(i + 1) + ".htm\">n</a>");
    Tree->BuildTree(Dir.File("p0.htm"));
    int depth = 0;
    // Counts the levels by following first children from the start page down to a leaf.
    for (QTreeWidgetItem* n = Page(); n; n = n->childCount() ? n->child(0) : nullptr) ++depth;
    EXPECT_EQ(depth, TDocumentTree::MaxDepth);
}

using DocumentTreeCommand = AppFixture;

// With no document open, the command shows the not-found message with an empty file name.
TEST_F(DocumentTreeCommand, WithoutADocumentTheFileIsNotFound) {
    TMainForm& f = Start();
    f.DocumentTree1Click();
    EXPECT_EQ(Shown(), std::vector<std::string>{"ShowMessage: File not found: "});
}
