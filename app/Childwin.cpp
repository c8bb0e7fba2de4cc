/*
 * Builds the document child window: an editor, with an optional live preview at its right behind a
 * splitter. Editor events arrive through callbacks and an event filter, and caret, file state and
 * tab changes go out to the host. Each host call is skipped when there is no host. The constructor
 * runs CreateComponents (widgets, then commands) before FormCreate, which applies the setup and
 * looks up command items. Closing asks to save a modified document, and FormClose does the cleanup
 * once, from closeEvent or the destructor.
 */
#include "Childwin.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QDropEvent>
#include <QMdiArea>
#include <QMimeData>
#include <QMouseEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QSignalBlocker>
#include <QTabBar>
#include <QUrl>

#include "DocumentHost.h"
#include "EditorFont.h"
#include "PreviewPicture.h"
#include "QtText.h"
#include "viewer/PreviewRenderer.h"
#include "engine/Setup.h"
#include "engine/SetupMgr.h"
#include "engine/Stuff.h"
#include "engine/VeCmd.h"
#include "engine/VeEditP.h"
#include "platform/Align.h"
#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "widgets/KitSplit.h"

// The factory is returned by reference so it can be replaced or emptied before windows are made.
// An empty factory, or one that returns null, leaves windows without a preview.
TPreviewRendererFactory& PreviewRendererFactory() {
    static TPreviewRendererFactory factory = MakePageViewerPreview;
    return factory;
}

// An item is either a plain path or "folder\nname" split at the first newline. "docs\nindex.htm"
// gives "docs/index.htm", "docs/\nindex.htm" adds no second slash, and "\nindex.htm" gives
// "index.htm".
std::string FileListDropPath(const std::string& Item) {
    const size_t lf = Item.find('\n');
    if (lf == std::string::npos) return Item;
    const std::string folder = Item.substr(0, lf);
    return folder + (folder.empty() || folder.back() == '/' ? "" : "/") + Item.substr(lf + 1);
}

// --- the window --------------------------------------------------------------------------------

TMDIChild::TMDIChild(TDocumentHost* Host, QObject* HostObject) : FHost(Host), FHostObject(HostObject) {
    setObjectName(QStringLiteral("MDIChild"));
    // Closing does not delete the window; if closeEvent never finished, the destructor does the
    // close work.
    setAttribute(Qt::WA_DeleteOnClose, false);
    CreateComponents();
    FormCreate();
}

TMDIChild::~TMDIChild() {
    // FormClose runs here when no accepted close came first, so the companion file and the
    // document tab are still cleaned up.
    FDestroying = true;
    if (!FClosed) FormClose();
    // The preview's widget is a child of this window; the renderer object goes first.
    if (FPreview) FPreview->OnBitmapRequest = nullptr;
    FPreview.reset();
}

void TMDIChild::CreateComponents() {
    resize(600, 400);
    if (const TPreviewRendererFactory& make = PreviewRendererFactory()) {
        FPreview = make(this);
        if (FPreview) {
            QWidget* w = FPreview->Widget();
            w->setObjectName(QStringLiteral("PageViewer1"));
            // The preview starts at half the window's width, at least 100: the 600-wide window
            // gives 300.
            w->resize(std::max(width() / 2, 100), w->height());
            SetAlign(w, alRight);
            FPreview->OnBitmapRequest = [this](const std::string& src) { return PageViewer1BitmapRequest(src); };
            FPreview->OnHotSpotCovered = [this](const std::string& src) { PageViewer1HotSpotCovered(src); };
        }
    }
    Editor = new TDocumentEditor(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    KitSplitter1 = new TKitSplitter(this);
    KitSplitter1->setObjectName(QStringLiteral("KitSplitter1"));
    KitSplitter1->resize(4, KitSplitter1->height());
    KitSplitter1->SetAlign(alRight);
    if (FPreview) KitSplitter1->SetControlFirst(FPreview->Widget());
    SetAlign(Editor, alClient);
    KitSplitter1->SetControlSecond(Editor);
    Editor->OnShowStatus = [this](QObject*, int line, int col) { EditorShowStatus(line, col); };
    Editor->OnUserCommand = [this](QObject*, uint16_t command) { UserCommandHandler(command); };
    Editor->OnEdDblClk = [this](QObject*, bool& Default) { EditorEdDblClk(Default); };
    // Keys and focus arrive at the editor, and mouse and drag events at its viewport, so both are
    // filtered.
    Editor->installEventFilter(this);
    Editor->viewport()->installEventFilter(this);
    Editor->viewport()->setMouseTracking(true);
    Editor->viewport()->setAcceptDrops(true);
    // Runs last because FormCreate looks up command items such as Undo1 by name.
    CreateCommands();
}

// FormCreate uses the result unchecked for Undo1, Redo1, Menu1, Directory1 and Plaintext1, so
// those names must resolve.
QAction* TMDIChild::Item(const QString& name) const {
    if (QAction* a = FCommands.Item(name)) return a;
    return findChild<QAction*>(name);  // items made at run time (the entity menus)
}

std::string TMDIChild::Caption() const { return PathFromQ(windowTitle()); }
void TMDIChild::SetCaption(const std::string& caption) { setWindowTitle(PathToQ(caption)); }

void TMDIChild::FormCreate() {
    TDocumentHost* host = Host();
    TSetupManager* setup = host ? host->SetupManager() : nullptr;
    // Without a host the number is 0. The number is the key for selecting and removing this
    // window's tab.
    DocumentNumber = host ? host->NextDocumentNumber() : 0;
    SetCaption("Untitled");
    Editor->SetFileName("Untitled");
    // Live preview needs both the setup's split view and a preview renderer; without a setup it
    // stays off, while images default to shown.
    RealTimePreview = setup && setup->EWSplitView() && FPreview;
    const bool display = setup ? setup->DisplayImages() : true;
    if (FPreview) FPreview->SetViewImages(display);
    ShowImages = display;
    if (host) {
        host->CheckPreviewItems(RealTimePreview, ShowImages);
        Editor->SetController(host->KeyController());
    }
    if (setup) {
        if (setup->SyntaxHighlighting())
            Editor->SetSyntaxColors(setup->TextColor(), setup->ElementColor(), setup->EntityColor(),
                                    setup->QuoteColor());
        Editor->SetWordWrap(setup->WordWrap());
        Editor->SetBoldTags(setup->BoldTags());
        Editor->SetScrollBars(setup->WordWrap() ? ssVertical : ssBoth);
        UpdateWrapColumn();

        TRegIniFile ini(Setup::GetRegistryKeyPath());
        if (ini.ReadBool("Debug", "NoUndo", false)) {
            Editor->SetUndoBufferSize(0);
            Item(QStringLiteral("Undo1"))->setEnabled(false);
            Item(QStringLiteral("Redo1"))->setEnabled(false);
        }
        Editor->FixedFont().Assign(ReadEditorFont(ini));
    }
    EditorShowStatus(Editor->CaretLine(), Editor->CaretCol());
    if (FPreview) {
        KitSplitter1->setVisible(RealTimePreview);
        FPreview->Widget()->setVisible(RealTimePreview);
    } else {
        KitSplitter1->setVisible(false);
    }
    // The tab size must fit uint8_t: 0 becomes 1 and 300 becomes 255.
    if (setup) Editor->SetTabSize(static_cast<uint8_t>(std::clamp(setup->TabSpace(), 1, 255)));
    CreateEntityMenus();
    for (const char* hidden : {"Menu1", "Directory1", "Plaintext1"}) Item(QLatin1String(hidden))->setVisible(false);
    PopupLine = PopupCol = 1;
    BuildTagPopup();
}

// One column less than visible, never below 1: 80 visible columns wrap at 79.
void TMDIChild::UpdateWrapColumn() { Editor->SetWrapColumn(std::max(Editor->VisibleColumns() - 1, 1)); }

void TMDIChild::FormShow() {
    // Runs on the first show only. It grows the subwindow by 30 by 50, then moves it to x 1 or y 1
    // if it now reaches within 2 pixels of the area's edge. Example: an 800-wide area with the
    // window at x 500 and 300 wide gives 800 >= 798, so x becomes 1.
    QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!sub || !Host() || sub->isMaximized() || sub->isMinimized()) return;
    sub->resize(sub->width() + 30, sub->height() + 50);
    const QSize area = Host()->DocumentArea();
    const int usableW = area.width(), usableH = area.height();
    if (sub->x() + sub->width() >= usableW - 2) sub->move(1, sub->y());
    if (sub->y() + sub->height() >= usableH - 2) sub->move(sub->x(), 1);
}

void TMDIChild::FormActivate() {
    TDocumentHost* host = Host();
    if (!host) return;
    host->CheckPreviewItems(RealTimePreview, ShowImages);
    host->SelectDocumentTab(DocumentNumber);
}

void TMDIChild::FormResize() {
    UpdateWrapColumn();
    if (RealTimePreview && FPreview) {
        QWidget* v = FPreview->Widget();
        // The preview is kept at least 40 pixels shorter than the window: a 300-high window
        // shrinks a 280-high preview to 260, but never below 0.
        if (height() < v->height() + 40) v->resize(v->width(), std::max(height() - 40, 0));
    }
}

void TMDIChild::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (FShownOnce) return;
    FShownOnce = true;
    FormShow();
}

void TMDIChild::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    FormResize();
}

void TMDIChild::closeEvent(QCloseEvent* e) {
    // Once closed, later close events are accepted without asking again.
    if (FClosed) {
        e->accept();
        return;
    }
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
}

bool TMDIChild::FormCloseQuery() {
    if (!Modified()) return true;
    const int answer = MessageDlg("\"" + Caption() + "\" has changed.  Save this file?", mtWarning, mbYesNoCancel);
    if (answer == mrYes) return Save();  // a failed or cancelled save keeps the window open
    // Cancel, and any answer other than Yes or No, keeps the window open.
    return answer == mrNo;
}

void TMDIChild::FormClose() {
    // Set first so the destructor does not repeat the cleanup.
    FClosed = true;
    // Only a companion file this program wrote for the document is removed.
    if (!FCompanionFile.empty() && FileExists(FCompanionFile)) DeleteFile(FCompanionFile);
    if (TDocumentHost* host = Host()) {
        host->UncheckPreviewItem();
        host->RemoveDocumentTab(DocumentNumber);
    }
}

// --- status ------------------------------------------------------------------------------------

void TMDIChild::EditorShowStatus(int Line, int Col) {
    TDocumentHost* host = Host();
    if (!host) return;
    host->UpdateMenuItems();
    host->ShowDocumentStatus(IntToStr(Line) + ":" + IntToStr(Col), Modified() ? "Modified" : "",
                             LineEndMode() == lemUnix ? "Unix File" : LineEndMode() == lemDos ? "DOS File" : "");
}

void TMDIChild::EditorEnter() {
    if (TDocumentHost* host = Host()) host->RepaintStatus();
}

void TMDIChild::EditorKeyUp() { RefreshPreview(); }

void TMDIChild::EditorMouseMove() {
    if (TDocumentHost* host = Host()) host->ClearHint();
}

bool TMDIChild::eventFilter(QObject* o, QEvent* e) {
    // The line marked by a check goes back to normal on the next key or click in the editor.
    if ((e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress) && Editor->MarkedLine != 0) {
        Editor->MarkedLine = 0;
        Editor->viewport()->update();
    }
    // A key the editor's own handler takes is swallowed before any other handling.
    if (o == Editor && e->type() == QEvent::KeyPress && EditorKeyDown(static_cast<QKeyEvent*>(e))) return true;
    if (o == Editor) {
        // Auto-repeat releases are skipped, so a held key refreshes the preview once, on its real
        // release.
        if (e->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(e)->isAutoRepeat())
            EditorKeyUp();
        else if (e->type() == QEvent::FocusIn)
            EditorEnter();
    } else if (o == Editor->viewport()) {
        switch (e->type()) {
        case QEvent::MouseMove: EditorMouseMove(); break;
        case QEvent::MouseButtonPress:
            if (auto* m = static_cast<QMouseEvent*>(e); m->button() == Qt::RightButton) {
                FormMouseDown(m->position().toPoint());
                // The right click is consumed, so the editor does not also get it.
                return true;
            }
            break;
        // Only the main window's file list drops files here; other drags go on to the windows
        // below.
        case QEvent::DragEnter:
        case QEvent::DragMove:
            if (auto* d = static_cast<QDragMoveEvent*>(e); d->mimeData()->hasFormat(QLatin1String(kFileListMimeType))) {
                d->acceptProposedAction();
                return true;
            }
            break;
        case QEvent::Drop:
            if (auto* d = static_cast<QDropEvent*>(e); d->mimeData()->hasFormat(QLatin1String(kFileListMimeType))) {
                d->acceptProposedAction();
                // The file list's item is joined into one path before the editor gets it.
                EditorDragDrop(FileListDropPath(d->mimeData()->data(QLatin1String(kFileListMimeType)).toStdString()));
                return true;
            }
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(o, e);
}

// --- edit commands -----------------------------------------------------------------------------

void TMDIChild::Undo1Click() { Editor->ProcessCommand(ccUndo, 0); }
void TMDIChild::Redo1Click() { Editor->ProcessCommand(ccRedo, 0); }
void TMDIChild::Cut1Click() { Editor->ProcessCommand(ccCut, 0); }
void TMDIChild::Copy1Click() { Editor->ProcessCommand(ccCopy, 0); }
void TMDIChild::Paste1Click() { Editor->ProcessCommand(ccPaste, 0); }

void TMDIChild::Delete1Click() {
    if (Editor->HasSelection()) Editor->ProcessCommand(ccDel, 0);
}

void TMDIChild::SelectAll1Click() {
    TParaList& store = Editor->Store();
    const int32_t last = store.ParaCount();
    // Ends one past the last character of the last paragraph: a 10-character paragraph 3 gives (3,
    // 11).
    Editor->SelectParaRange(TParaPos{1, 1}, TParaPos{last, store.ParaLength(last) + 1}, true);
}

void TMDIChild::Refresh1Click() {
    ApplyHighlighting();
    RefreshPreview();
}

// --- printing ----------------------------------------------------------------------------------

void TMDIChild::PrintDocument(QPrinter& printer) {
    QPainter p;
    if (!p.begin(&printer)) throw Exception("Cannot print: the printer could not be started.");
    QFont font = Editor->FixedFont().Font();
    p.setFont(font);
    // Metrics are taken on the printer device so line heights match its resolution.
    const QFontMetrics fm(font, &printer);
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int lineHeight = std::max(fm.lineSpacing(), 1);
    // At least one line per page: a 3000-pixel page with 50-pixel lines holds 60.
    const int linesPerPage = std::max(page.height() / lineHeight, 1);
    TParaList& store = Editor->Store();
    int row = 0;
    for (TParaNode* n = store.Head(); n; n = n->Next) {
        // A trailing empty last paragraph is not printed.
        if (!n->Next && n->Len == 0) break;
        // The new page is started only when another line is due, so no blank page follows the last
        // line.
        if (row == linesPerPage) {
            printer.newPage();
            row = 0;
        }
        std::string line(n->View());
        // Tabs stand for the blanks up to the next stop.
        std::string expanded;
        for (char c : line) {
            if (c == '\t') {
                const size_t stop = store.TabSize() ? store.TabSize() : 8;
                // The stop counts from the expanded text, 8 when the store's size is 0: "ab\tc"
                // with stop 4 becomes "ab  c".
                expanded.append(stop - expanded.size() % stop, ' ');
            } else {
                expanded.push_back(c);
            }
        }
        p.drawText(0, row * lineHeight + fm.ascent(), ToQString(expanded));
        ++row;
    }
    p.end();
}
