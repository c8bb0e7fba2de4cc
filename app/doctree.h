#pragma once
// The document tree: the link structure of a local site as a tree. The start page is the root;
// each page's links (A tags with an HREF) to local pages are its children, down to MaxDepth.
// Links resolve against the folder of the page that holds them (the process's current folder
// is never changed). A page is expanded once: a later occurrence (anywhere in the tree) is a leaf,
// and a link back to a page of its own branch is skipped, so mutually linked pages finish at once.

#include <QWidget>
#include <set>
#include <string>

class QTreeWidget;
class QTreeWidgetItem;

// What a page node holds.
struct TNodeData {
    std::string FullPath;   // the page's full path; empty when it was not found
    std::string Title;      // its TITLE text
    std::string Link;       // the link as written in the parent page
};

class TDocumentTree : public QWidget {
    Q_OBJECT
public:
    static constexpr int MaxDepth = 26;

    explicit TDocumentTree(QWidget* parent = nullptr);
    ~TDocumentTree() override;

    QTreeWidget* TreeView1() const { return FTreeView1; }
    QTreeWidgetItem* RootNode() const { return FRootNode; }
    int Depth = 0;

    void BuildTree(const std::string& FileName);
    // One page and, once per page, its links. folder: what a relative Link resolves against.
    void AddPage(const std::string& Link, QTreeWidgetItem* ParentNode, const std::string& folder);
    // True when an ancestor of Node holds the page at fullPath.
    bool IsInBranch(const std::string& fullPath, QTreeWidgetItem* Node) const;
    static TNodeData NodeData(const QTreeWidgetItem* node);

private:
    QTreeWidget* FTreeView1;
    QTreeWidgetItem* FRootNode = nullptr;
    std::set<std::string> FExpanded;   // the pages whose links are in the tree
};

// The links and the title of a page's text: HREF values of A tags in order, line ends inside
// tags read as blanks.
void ScanPageLinks(const std::string& text, std::vector<std::string>& links, std::string& title);
