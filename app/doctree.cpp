/*
 * Builds a window that shows a local page and, recursively, the pages its links lead to as a tree.
 * BuildTree resets the depth counter, the set of expanded pages and the view, then calls AddPage
 * for the start page. AddPage reads each page, gets its title and links from ScanPageLinks, stores
 * them on the node through item data roles, and recurses into each link. Depth and FExpanded are
 * shared by the whole recursion.
 */
#include "doctree.h"

#include <QDir>
#include <QFile>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "Childwin.h"
#include "Main.h"
#include "QtText.h"
#include "engine/Stuff.h"
#include "platform/Cursors.h"
#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

namespace {

// Each node keeps its TNodeData in column 0 under these three custom roles; NodeData reads them
// back through the same roles.
constexpr int FullPathRole = Qt::UserRole;
constexpr int TitleRole = Qt::UserRole + 1;
constexpr int LinkRole = Qt::UserRole + 2;

void SetNodeData(QTreeWidgetItem* node, const TNodeData& d) {
    node->setData(0, FullPathRole, PathToQ(d.FullPath));
    node->setData(0, TitleRole, ToQString(d.Title));
    node->setData(0, LinkRole, ToQString(d.Link));
}

bool ReadFile(const std::string& name, std::string& text) {
    QFile f(PathToQ(name));
    if (!f.open(QIODevice::ReadOnly)) return false;
    text = f.readAll().toStdString();
    return true;
}

}  // namespace

// A small state machine: between '<' and '>' it collects the tag text. Outside tags, once a TITLE
// tag is seen, it collects characters until /TITLE, skipping line ends. Each closing /TITLE
// overwrites title, so the last complete TITLE wins; a TITLE that is never closed leaves title as
// it was.
void ScanPageLinks(const std::string& text, std::vector<std::string>& links, std::string& title) {
    bool inTag = false, inTitle = false;
    std::string tag, collected;
    for (char c : text) {
        if (inTag) {
            if (c == '>') {
                inTag = false;
                const std::string name = GetTagName("<" + tag + ">");
                if (name == "A") {
                    const std::string href = ExtractAttrValue(tag, "HREF");
                    if (!href.empty()) links.push_back(href);
                } else if (name == "TITLE") {
                    inTitle = true;
                    collected.clear();
                } else if (name == "/TITLE" && inTitle) {
                    title = collected;
                    inTitle = false;
                }
            } else {
                // A line end inside a tag separates its words like a blank.
                tag.push_back(c == '\r' || c == '\n' ? ' ' : c);
            }
        } else if (c == '<') {
            inTag = true;
            tag.clear();
        } else if (inTitle && c != '\r' && c != '\n' && c != '>') {
            collected.push_back(c);
        }
    }
}

// Qt::Window makes this a separate top-level window even though it has a parent, and
// WA_DeleteOnClose frees it when it is closed.
TDocumentTree::TDocumentTree(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("DocumentTree");
    setAttribute(Qt::WA_DeleteOnClose);
    FTreeView1 = new QTreeWidget(this);
    FTreeView1->setObjectName("TreeView1");
    FTreeView1->setHeaderHidden(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FTreeView1);
    resize(500, 400);
}

TDocumentTree::~TDocumentTree() = default;

TNodeData TDocumentTree::NodeData(const QTreeWidgetItem* node) {
    TNodeData d;
    d.FullPath = PathFromQ(node->data(0, FullPathRole).toString());
    d.Title = FromQString(node->data(0, TitleRole).toString());
    d.Link = FromQString(node->data(0, LinkRole).toString());
    return d;
}

void TDocumentTree::BuildTree(const std::string& FileName) {
    Depth = 0;
    FExpanded.clear();
    FTreeView1->clear();
    setWindowTitle(ToQString("Document Tree: " + FileName));
    FRootNode = new QTreeWidgetItem(FTreeView1, QStringList(QStringLiteral("Document Tree")));
    AddPage(FileName, FRootNode, ExtractFilePath(ExpandFileName(FileName)));
    FTreeView1->expandAll();
}

bool TDocumentTree::IsInBranch(const std::string& fullPath, QTreeWidgetItem* Node) const {
    for (QTreeWidgetItem* n = Node; n; n = n->parent())
        if (!fullPath.empty() && NodeData(n).FullPath == fullPath) return true;
    return false;
}

void TDocumentTree::AddPage(const std::string& Link, QTreeWidgetItem* ParentNode, const std::string& folder) {
    // The TLevel guard decrements Depth on every return path, so Depth is the current nesting
    // level. The start page is level 1, and a link past MaxDepth levels gets no node at all.
    if (Depth >= MaxDepth) return;
    ++Depth;
    struct TLevel {
        int& D;
        ~TLevel() { --D; }
    } level{Depth};
    TNodeData data;
    data.Link = Link;
    // The node is made before any checks, so a missing page still shows in the tree, labelled by
    // notFound.
    auto* node = new QTreeWidgetItem(ParentNode);
    const auto notFound = [&](const std::string& name) {
        SetNodeData(node, data);
        node->setText(0, ToQString("File not found: " + name + " (" + Link + ") CWD = " + folder));
    };
    // The link without its '#' part, relative to the page that holds it.
    std::string target = Link.substr(0, Link.find('#'));
    // A link that is only a fragment, like "#top", would be cut to nothing, so it keeps its whole
    // text instead.
    if (target.empty()) target = Link;
    const std::string resolved = !target.empty() && target[0] == '/' ? ExpandFileName(target)
                                                                     : ExpandFileName(folder + target);
    std::string name = resolved;
    if (DirectoryExists(resolved)) {
        const std::string dir = IncludeTrailingPathDelimiter(resolved);
        // A folder stands for its index page, index.html before index.htm; when neither exists,
        // the message names index.htm.
        name = FileExists(dir + "index.html") ? dir + "index.html" : dir + "index.htm";
        if (!FileExists(name)) {
            notFound(ExtractFileName(name));
            return;
        }
    } else if (!FileExists(resolved)) {
        notFound(Link);
        return;
    }
    data.FullPath = name;
    std::string text;
    if (!ReadFile(name, text)) {
        // An unreadable page is shown as not found, with FullPath cleared as it is for a missing
        // file.
        data.FullPath.clear();
        notFound(Link);
        return;
    }
    std::vector<std::string> links;
    ScanPageLinks(text, links, data.Title);
    SetNodeData(node, data);
    node->setText(0, ToQString(data.Title + " (" + data.FullPath + ")"));
    // A page already expanded elsewhere stays a leaf here.
    if (!FExpanded.insert(name).second) return;
    const std::string pageFolder = ExtractFilePath(name);
    for (const std::string& link : links) {
        std::string t = link.substr(0, link.find('#'));
        if (t.empty()) continue;   // a place in this page
        const std::string full = t[0] == '/' ? ExpandFileName(t) : ExpandFileName(pageFolder + t);
        if (IsInBranch(full, node)) continue;
        AddPage(link, node, pageFolder);
    }
}

// ---- the main window's command -----------------------------------------------------------------

void TMainForm::DocumentTree1Click() {
    TMDIChild* child = ActiveDocumentWindow();
    const std::string file = child ? child->Caption() : std::string();
    if (!child || !FileExists(file)) {
        ShowMessage("File not found: " + file);
        return;
    }
    const TCursor saved = ScreenCursor();
    SetScreenCursor(crHourGlass);
    // The tree window is parented to the main window, and the hourglass cursor covers only the
    // build, not the showing.
    auto* tree = new TDocumentTree(this);
    tree->BuildTree(file);
    SetScreenCursor(saved);
    tree->show();
}
