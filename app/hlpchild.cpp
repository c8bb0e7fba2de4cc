/*
 * Implements the help window: an MDI child with a row of buttons above a frame viewer that shows
 * the help pages of a folder. The folder comes from WritableHelpDir, so generated pages such as
 * the index and the color table can be saved there. Free functions build those pages and the
 * search results as lines of HTML. Viewer callbacks copy color links to the clipboard, send
 * outside URLs to the browser, and turn the search form into a results page in a temporary file,
 * which the destructor deletes. The main window's Help commands go through HelpWindow.
 */
#include "hlpchild.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <algorithm>

#include "Main.h"
#include "doctree.h"
#include "engine/MainServices.h"
#include "engine/SetupMgr.h"
#include "engine/HtmlEscape.h"
#include "engine/Stuff.h"
#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "viewer/FrameView.h"

namespace {

// Object name and caption of each button, in display order; the constructor creates the buttons
// from this table, and Button later finds them by object name.
const char* const kButtons[][2] = {
    {"BackButton", "Back"},      {"FwdButton", "Forward"},          {"ContentsButton", "Contents"},
    {"SearchButton", "Search"},  {"IndexButton", "Index"},          {"IndexGenButton", "Generate Index"},
    {"ReloadButton", "Reload"},  {"EditButton", "Edit"},            {"ColorGenButton", "Color Table"},
};

// The help pages (*.htm) of a folder, in name order.
std::vector<std::string> HelpPages(const std::string& dir) {
    std::vector<std::string> out;
    const QStringList names = QDir(PathToQ(dir)).entryList(QStringList() << "*.htm", QDir::Files, QDir::Name);
    for (const QString& n : names) out.push_back(PathFromQ(n));
    return out;
}

// Tests whether the folder is writable by opening a temporary file in it; the probe file is
// removed when it goes out of scope.
bool FolderWritable(const std::string& dir) {
    QTemporaryFile probe(PathToQ(dir) + "/probeXXXXXX");
    return probe.open();
}

const char* const kBodyOpen = "<BODY BGCOLOR=\"#FFFFFF\" LINK=\"#0000FF\" VLINK=\"#0000FF\" ALINK=\"#0000FF\">";

}  // namespace

// Title is left as it was when the file cannot be opened, and set to empty when the page has no
// complete TITLE.
void GetHtmlTitle(const std::string& FileName, std::string& Title) {
    QFile f(PathToQ(FileName));
    if (!f.open(QIODevice::ReadOnly)) return;
    const std::string text = f.readAll().toStdString();
    std::vector<std::string> links;
    std::string title;
    ScanPageLinks(text, links, title);
    Title = title;
}

void BuildHelpIndex(const std::string& helpDir, TStringList& lines) {
    std::vector<std::pair<std::string, std::string>> entries;   // title, file
    for (const std::string& name : HelpPages(helpDir)) {
        if (name == "hlpindex.htm") continue;
        std::string title;
        GetHtmlTitle(helpDir + name, title);
        entries.emplace_back(title, name);
    }
    // Sorts by title with AnsiCompareText; because the sort is stable, pages with equal titles
    // keep the file-name order that HelpPages gave. The index page itself is skipped so that it
    // does not list itself.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return AnsiCompareText(a.first, b.first) < 0; });
    for (const char* l : {"<HTML>", "<HEAD>", "<TITLE>Help Index</TITLE>", "</HEAD>", kBodyOpen,
                          "<FONT FACE=\"Verdana,Arial\">", "<P><B>Help Index</B></P>"})
        lines.Add(l);
    for (const auto& [title, file] : entries) lines.Add("<A HREF=\"" + file + "\">" + title + "</A><BR>");
    for (const char* l : {"</FONT>", "</BODY>", "</HTML>"}) lines.Add(l);
}

void BuildColorTable(TStringList& lines) {
    for (const char* l : {"<html>", "<head>", "<title>Color Table</title>", "</head>",
                          "<body bgcolor=\"#ffffff\" link=\"#000000\" vlink=\"#000000\" alink=\"#000000\">",
                          "<font face=\"Verdana,Arial\">", "  <p align=\"center\"><B>Color Table</B></p>",
                          "  <p align=\"center\">Click on a color to copy a color value to the clipboard</p>",
                          "</font>", "<font face=\"Courier New\">",
                          "<table border=\"0\" width=\"100%\" cellpadding=\"5\">"})
        lines.Add(l);
    // Six levels per channel give 6×6×6 = 216 cells, with blue changing fastest. A "<tr>" follows
    // every sixth cell, so each row holds the six blue values of one red-green pair.
    static const int steps[] = {0, 51, 102, 153, 204, 255};
    int n = 0;
    for (int r : steps)
        for (int g : steps)
            for (int b : steps) {
                const std::string c = Fmt("#%2.2x%2.2x%2.2x", r, g, b);
                bool dark = false;
                // Values starting with one of these prefixes get a white label: "#003399" matches
                // "#0033", while "#990000" matches none and keeps the default text color.
                for (const char* d : {"#0000", "#0033", "#3300", "#3333", "#6600", "#6633"})
                    dark = dark || c.rfind(d, 0) == 0;
                const std::string label = dark ? "<font color=\"#ffffff\">" + c + "</font>" : c;
                lines.Add("<td width=\"16%\" bgcolor=\"" + c + "\"><a href=\"color://" + c + "\">" + label + "</a></td>");
                if (++n % 6 == 0) lines.Add("<tr>");
            }
    for (const char* l : {"</table>", "</font>", "</body>", "</html>"}) lines.Add(l);
}

void BuildSearchPage(const std::string& helpDir, const std::string& text, TStringList& lines) {
    // The search text is escaped before it goes into the title and heading, so markup typed into
    // the search form shows as text.
    const std::string shown = HtmlEscape(text);
    for (const std::string& l : {std::string("<HTML>"), std::string("<HEAD>"),
                                 "<TITLE>Search Results for: " + shown + "</TITLE>", std::string("</HEAD>"),
                                 std::string(kBodyOpen), std::string("<FONT FACE=\"Arial,Verdana\">"),
                                 "<H3>Search Results for: <I>" + shown + "</I></H3>"})
        lines.Add(l);
    BuildFileSearchIndex(helpDir + "*.htm", text, lines);
    for (const char* l : {"</FONT>", "</BODY>", "</HTML>"}) lines.Add(l);
}

std::string THelpChild::WritableHelpDir(const std::string& installed) {
    // A missing folder has nothing to copy: its pages are reported missing when asked for.
    if (!DirectoryExists(installed) || FolderWritable(installed)) return installed;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const std::string own = PathFromQ(base) + "/velmora/help/";
    QDir().mkpath(PathToQ(own));
    // Pages missing from the user's copy come from the installed folder.
    const QStringList names = QDir(PathToQ(installed)).entryList(QDir::Files);
    for (const QString& n : names)
        if (!QFileInfo::exists(PathToQ(own) + n)) QFile::copy(PathToQ(installed) + n, PathToQ(own) + n);
    return own;
}

THelpChild::THelpChild(const std::string& programDir, TSetupManager* setup, QWidget* parent) : QWidget(parent) {
    setObjectName("HelpChild");
    setWindowTitle("Velmora Pro Help");
    setAttribute(Qt::WA_DeleteOnClose);
    HelpDir = WritableHelpDir(IncludeTrailingPathDelimiter(programDir) + "help/");
    auto* panel = new QWidget(this);
    panel->setObjectName("TopPanel");
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(2, 2, 2, 2);
    for (const auto& b : kButtons) {
        auto* button = new QPushButton(QString::fromLatin1(b[1]), panel);
        button->setObjectName(QString::fromLatin1(b[0]));
        row->addWidget(button);
    }
    row->addStretch();
    Viewer = new TFrameViewer(this);
    Viewer->setObjectName("Viewer");
    Viewer->SetHistoryMaxCount(50);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    layout->addWidget(Viewer, 1);
    // The index generation, reload, edit and color table buttons show only when the
    // ShowHelpEditButtons setting is true; with no setup manager they stay hidden.
    const bool editing = setup && setup->IniFile().ReadBool("Settings", "ShowHelpEditButtons", false);
    for (const char* name : {"IndexGenButton", "ReloadButton", "EditButton", "ColorGenButton"})
        Button(name)->setVisible(editing);
    connect(Button("BackButton"), &QPushButton::clicked, this, [this] { BackButtonClick(); });
    connect(Button("FwdButton"), &QPushButton::clicked, this, [this] { FwdButtonClick(); });
    connect(Button("ContentsButton"), &QPushButton::clicked, this, [this] { ContentsButtonClick(); });
    connect(Button("SearchButton"), &QPushButton::clicked, this, [this] { SearchButtonClick(); });
    connect(Button("IndexButton"), &QPushButton::clicked, this, [this] { IndexButtonClick(); });
    connect(Button("IndexGenButton"), &QPushButton::clicked, this, [this] { IndexGenButtonClick(); });
    connect(Button("ReloadButton"), &QPushButton::clicked, this, [this] { ReloadButtonClick(); });
    connect(Button("EditButton"), &QPushButton::clicked, this, [this] { EditButtonClick(); });
    connect(Button("ColorGenButton"), &QPushButton::clicked, this, [this] { ColorGenButtonClick(); });
    Viewer->OnHotSpotTargetClick = [this](TObject*, const std::string& t, const std::string& u, bool& h) {
        ViewerHotSpotTargetClick(t, u, h);
    };
    Viewer->OnFormSubmit = [this](TObject*, const std::string& a, const std::string& t, const std::string& e,
                                  const std::string& m, std::unique_ptr<TStringList> r) {
        // The viewer hands over its results list; a null list is ignored.
        if (r) ViewerFormSubmit(a, t, e, m, *r);
    };
    Viewer->OnHistoryChange = [this](TObject*) { UpdateButtons(); };
    UpdateButtons();
    resize(640, 480);
}

THelpChild::~THelpChild() {
    // Deletes the search result files that SearchFor made, which were kept with auto-removal
    // turned off.
    for (int i = 0; i < TempFiles.Count(); ++i) QFile::remove(PathToQ(TempFiles[i]));
}

QPushButton* THelpChild::Button(const char* name) const { return findChild<QPushButton*>(QString::fromLatin1(name)); }

void THelpChild::UpdateButtons() {
    // Back and Forward follow the viewer's history; this runs after every navigation and on
    // OnHistoryChange.
    Button("BackButton")->setEnabled(Viewer->BackButtonEnabled());
    Button("FwdButton")->setEnabled(Viewer->FwdButtonEnabled());
}

void THelpChild::Load(const std::string& file) {
    try {
        Viewer->LoadFromFile(file);
    } catch (const Exception& e) {
        MessageDlg(e.Message, mtError, mbOK);
    }
    UpdateButtons();
}

void THelpChild::ShowContents() { Load(HelpDir + "contents.htm"); }
void THelpChild::IndexButtonClick() {
    // The index is made the first time it is asked for.
    if (!FileExists(HelpDir + "hlpindex.htm")) IndexGenButtonClick();
    Load(HelpDir + "hlpindex.htm");
}
void THelpChild::SearchButtonClick() { Load(HelpDir + "search.frm"); }
void THelpChild::BackButtonClick() {
    Viewer->GoBack();
    UpdateButtons();
}
void THelpChild::FwdButtonClick() {
    Viewer->GoFwd();
    UpdateButtons();
}
void THelpChild::ReloadButtonClick() { Viewer->Reload(); }

void THelpChild::EditButtonClick() {
    // Opens the page being viewed as a document through the main services, when those services
    // exist and a file is shown.
    if (TMainServices* s = MainServices(); s && !Viewer->GetCurrentFile().empty())
        s->OpenDocument(Viewer->GetCurrentFile(), false);
}

void THelpChild::IndexGenButtonClick() {
    TStringList lines;
    BuildHelpIndex(HelpDir, lines);
    lines.SaveToFile(HelpDir + "hlpindex.htm");
}

void THelpChild::ColorGenButtonClick() {
    TStringList lines;
    BuildColorTable(lines);
    lines.SaveToFile(HelpDir + "colortab.htm");
}

void THelpChild::ViewerHotSpotTargetClick(const std::string&, const std::string& URL, bool& Handled) {
    if (const size_t p = URL.find("color://"); p != std::string::npos) {
        QGuiApplication::clipboard()->setText(ToQString(URL.substr(p + 8)));
        Handled = true;
    } else if (URL.find("://") != std::string::npos) {
        if (TMainServices* s = MainServices()) s->OpenInBrowser(URL);
        Handled = true;
    } else {
        Handled = false;
    }
}

void THelpChild::ViewerFormSubmit(const std::string& Action, const std::string& Target, const std::string&,
                                  const std::string& Method, const TStringList& Results) {
    // Only the help search form is acted on: action "Search", method "Int" and a non-empty target.
    // The text is the value of the last "Target=" entry, so Results {"Target=table"} searches for
    // "table", and no such entry searches for an empty string.
    if (Action != "Search" || Method != "Int" || Target.empty()) return;
    std::string text;
    for (int i = 0; i < Results.Count(); ++i) {
        const std::string& entry = Results[i];
        const size_t eq = entry.find('=');
        if (eq != std::string::npos && entry.substr(0, eq) == "Target") text = entry.substr(eq + 1);
    }
    SearchFor(text);
}

void THelpChild::SearchFor(const std::string& text) {
    QTemporaryFile file(QDir::tempPath() + "/htmXXXXXX.htm");
    // Auto-removal is off so the file outlives this object. It is closed so SaveToFile can write
    // it, and its name goes to TempFiles for the destructor to delete. If the file cannot be
    // created, nothing is searched.
    file.setAutoRemove(false);
    if (!file.open()) {
        MessageDlg("Cannot create a temporary file for the search results.", mtError, mbOK);
        return;
    }
    const std::string name = PathFromQ(file.fileName());
    file.close();
    TempFiles.Add(name);
    TStringList lines;
    BuildSearchPage(HelpDir, text, lines);
    TWaitCursor wait;
    lines.SaveToFile(name);
    Load(name);
}

// ---- the main window's Help commands -----------------------------------------------------------

namespace {

THelpChild* HelpWindow(TMainForm& main) {
    // An existing help child is restored if minimized, activated and reused, so these commands
    // make a new one only when none is open.
    for (QMdiSubWindow* sub : main.MDIClient()->subWindowList())
        if (auto* h = qobject_cast<THelpChild*>(sub->widget())) {
            if (sub->isMinimized()) sub->showNormal();
            main.MDIClient()->setActiveSubWindow(sub);
            return h;
        }
    auto* help = new THelpChild(main.ProgramDir, main.SetupManager());
    QMdiSubWindow* sub = main.MDIClient()->addSubWindow(help);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The frame viewer asks for no room of its own: the window opens at the help child's size.
    sub->resize(sub->sizeHint().expandedTo(help->size()));
    // Opens maximized when the setup asks for maximized children, otherwise near the top-left
    // corner of the MDI area.
    if (main.SetupManager() && main.SetupManager()->MDIChildMaximize()) {
        sub->showMaximized();
    } else {
        sub->move(1, 1);
        sub->show();
    }
    return help;
}

}  // namespace

void TMainForm::Contents1Click() { HelpWindow(*this)->ContentsButtonClick(); }
void TMainForm::Index1Click() { HelpWindow(*this)->IndexButtonClick(); }
void TMainForm::SearchforHelpon1Click() { HelpWindow(*this)->SearchButtonClick(); }
void TMainForm::SearchHelp(const std::string& word) { HelpWindow(*this)->SearchFor(word); }
