#include "Childwin.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QSignalBlocker>
#include <QTabBar>
#include <QUrl>

#include "Main.h"
#include "PreviewPicture.h"
#include "PreviewRenderer.h"
#include "QtText.h"
#include "widgets/MRUList.h"
#include "StatusLine.h"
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

namespace {

bool SameTextAnsi(const std::string& a, const std::string& b) { return AnsiSameText(a, b); }

}  // namespace

// --- pure helpers ------------------------------------------------------------------------------

std::string BuildPreviewBuffer(TParaList& Store, int32_t CaretLine, int32_t CaretCol) {
    std::string out;
    const size_t markerLen = std::char_traits<char>::length(kPreviewMarker);
    out.reserve(static_cast<size_t>(Store.CharCount()) + markerLen + 1);
    int32_t caretPara = 0;
    size_t caretAt = 0;
    if (CaretLine >= 1 && CaretLine <= Store.LineCount()) {
        int32_t offset = 0;
        caretPara = Store.LineToPara(CaretLine, offset);
        const int32_t lineLen = Store.LineLength(CaretLine);
        caretAt = static_cast<size_t>(offset) + static_cast<size_t>(std::clamp(CaretCol - 1, 0, lineLen));
    }
    int32_t para = 1;
    for (TParaNode* n = Store.Head(); n; n = n->Next, ++para) {
        const std::string_view text = n->View();
        if (para == caretPara) {
            out.append(text.substr(0, caretAt));
            out.append(kPreviewMarker);
            out.append(text.substr(std::min(caretAt, text.size())));
        } else {
            out.append(text);
        }
        out.push_back('\n');
    }
    return out;
}

std::string DocumentBytes(TParaList& Store, const char* Eol) {
    std::string out;
    const size_t eolLen = std::char_traits<char>::length(Eol);
    out.reserve(static_cast<size_t>(Store.CharCount()) + static_cast<size_t>(Store.ParaCount()) * eolLen);
    for (TParaNode* n = Store.Head(); n; n = n->Next) {
        if (!n->Next && n->Len == 0) break;  // the last empty paragraph adds nothing
        out.append(n->View());
        out.append(Eol, eolLen);
    }
    return out;
}

std::string PicturePathOfSrc(const std::string& Src, const std::string& Folder) {
    std::string src = Src;
    if (src.empty()) return src;
    const std::string lower = AnsiLowerCase(src);
    if (lower.rfind("file:", 0) == 0) {
        const QUrl url(ToQString(src));
        if (!url.isLocalFile()) return std::string();
        return PathFromQ(url.toLocalFile());
    }
    // A name with a scheme ("http:", "ftp:") is no local file.
    const size_t colon = src.find(':');
    if (colon != std::string::npos && colon > 1 && src.find('/') > colon) return std::string();
    if (src[0] == '/') return src;
    return Folder + src;
}

std::string ApplySaveExtension(const std::string& Name, const std::string& Filter, int FilterIndex,
                               const std::string& DefExt) {
    if (ExtractFileName(Name).find('.') != std::string::npos) return Name;
    std::string ext = "." + DefExt;
    if (FilterIndex > 1) {
        // Entries alternate: description, mask; the n-th filter's mask is entry 2n - 1 (from 0).
        std::vector<std::string> parts;
        size_t start = 0;
        while (start <= Filter.size()) {
            const size_t bar = Filter.find('|', start);
            parts.push_back(Filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
        const size_t maskAt = static_cast<size_t>(FilterIndex) * 2 - 1;
        if (maskAt < parts.size()) {
            const std::string& mask = parts[maskAt];
            // "*.css" gives ".css"; "*.*" and lists of patterns name no one extension.
            if (mask.size() > 2 && mask[0] == '*' && mask[1] == '.' && mask.find_first_of("*?;", 1) == std::string::npos)
                ext = mask.substr(1);
        }
    }
    return Name + ext;
}

bool ConfirmOverwrite(const TFileDialogOptions& Dialog, const std::string& Name) {
    if (!FileExists(Name) || (Dialog.OverwriteConfirmed && Name == Dialog.FileName)) return true;
    return MessageDlg(Name + " exists.  Overwrite?", mtConfirmation, mbYesNo) == mrYes;
}

TPreviewRendererFactory& PreviewRendererFactory() {
    static TPreviewRendererFactory factory = MakePageViewerPreview;
    return factory;
}

// --- the window --------------------------------------------------------------------------------

TMDIChild::TMDIChild(TMainForm* Main) : FMain(Main) {
    setObjectName(QStringLiteral("MDIChild"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    CreateComponents();
    FormCreate();
}

TMDIChild::~TMDIChild() {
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
    Editor->installEventFilter(this);
    Editor->viewport()->installEventFilter(this);
    Editor->viewport()->setMouseTracking(true);
    CreateEditMenu();
}

void TMDIChild::CreateEditMenu() {
    FEditMenu = new QMenu(QStringLiteral("&Edit"), this);
    FEditMenu->setObjectName(QStringLiteral("EditMenu"));
    struct Entry {
        const char* name;
        const char* caption;
        void (TMDIChild::*handler)();
        const char* shortcut;
        bool visible;
    };
    // The editor's key tables carry the usual editing keys; the items show them and run the
    // same commands from the menu. Refresh has its own key.
    static const Entry entries[] = {
        {"Undo1", "&Undo\tCtrl+Z", &TMDIChild::Undo1Click, nullptr, true},
        {"Redo1", "&Redo", &TMDIChild::Redo1Click, nullptr, true},
        {"Cut1", "Cu&t\tCtrl+X", &TMDIChild::Cut1Click, nullptr, true},
        {"Copy1", "&Copy\tCtrl+C", &TMDIChild::Copy1Click, nullptr, true},
        {"Paste1", "&Paste\tCtrl+V", &TMDIChild::Paste1Click, nullptr, true},
        {"Delete1", "&Delete", &TMDIChild::Delete1Click, nullptr, true},
        {"SelectAll1", "Select &All", &TMDIChild::SelectAll1Click, nullptr, true},
        {"Refresh1", "Refresh", &TMDIChild::Refresh1Click, "F5", true},
    };
    for (const Entry& e : entries) {
        auto* a = new QAction(Q(e.caption), this);
        a->setObjectName(Q(e.name));
        if (e.shortcut) {
            a->setShortcut(QKeySequence(Q(e.shortcut)));
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
        auto handler = e.handler;
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        FEditMenu->addAction(a);
        if (std::string_view(e.name) == "Redo1" || std::string_view(e.name) == "SelectAll1") FEditMenu->addSeparator();
    }
}

QAction* TMDIChild::Item(const QString& name) const { return findChild<QAction*>(name); }

std::string TMDIChild::Caption() const { return PathFromQ(windowTitle()); }
void TMDIChild::SetCaption(const std::string& caption) { setWindowTitle(PathToQ(caption)); }

void TMDIChild::FormCreate() {
    TSetupManager* setup = FMain ? FMain->SetupManager() : nullptr;
    DocumentNumber = FMain ? FMain->DocumentCounter : 0;
    SetCaption("Untitled");
    Editor->SetFileName("Untitled");
    RealTimePreview = setup && setup->EWSplitView() && FPreview;
    const bool display = setup ? setup->DisplayImages() : true;
    if (FPreview) FPreview->SetViewImages(display);
    ShowImages = display;
    if (FMain) {
        if (QAction* a = FMain->Item(QStringLiteral("Realtimepreview1"))) a->setChecked(RealTimePreview);
        if (QAction* a = FMain->Item(QStringLiteral("Viewimages1"))) a->setChecked(ShowImages);
        Editor->SetController(FMain->MainController);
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
        TVeFixedFont font;
        font.SetName(ini.ReadString("Font", "Name", "Courier New"));
        const int height = ini.ReadInteger("Font", "Size", -12);
        // A negative size is a character height in pixels (at 96 pixels per inch).
        font.SetSize(height < 0 ? MulDiv(-height, 72, 96) : height);
        uint8_t style = 0;
        if (ini.ReadBool("Font", "Bold", false)) style = fsBold;
        if (ini.ReadBool("Font", "Italic", false)) style |= fsItalic;
        font.SetStyle(style);
        Editor->FixedFont().Assign(font);
    }
    EditorShowStatus(Editor->CaretLine(), Editor->CaretCol());
    if (FPreview) {
        KitSplitter1->setVisible(RealTimePreview);
        FPreview->Widget()->setVisible(RealTimePreview);
    } else {
        KitSplitter1->setVisible(false);
    }
    if (setup) Editor->SetTabSize(static_cast<uint8_t>(std::clamp(setup->TabSpace(), 1, 255)));
    PopupLine = PopupCol = 1;
}

void TMDIChild::UpdateWrapColumn() { Editor->SetWrapColumn(std::max(Editor->VisibleColumns() - 1, 1)); }

void TMDIChild::FormShow() {
    QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!sub || !FMain || sub->isMaximized() || sub->isMinimized()) return;
    sub->resize(sub->width() + 30, sub->height() + 50);
    int usableW = FMain->MDIClient()->width();
    int usableH = FMain->MDIClient()->height();
    if (sub->x() + sub->width() >= usableW - 2) sub->move(1, sub->y());
    if (sub->y() + sub->height() >= usableH - 2) sub->move(sub->x(), 1);
}

void TMDIChild::FormActivate() {
    if (!FMain) return;
    if (QAction* a = FMain->Item(QStringLiteral("Realtimepreview1"))) a->setChecked(RealTimePreview);
    if (QAction* a = FMain->Item(QStringLiteral("Viewimages1"))) a->setChecked(ShowImages);
    QTabBar* tabs = FMain->TabSet1();
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabData(i).toInt() == DocumentNumber) {
            tabs->setCurrentIndex(i);
            break;
        }
}

void TMDIChild::FormResize() {
    UpdateWrapColumn();
    if (RealTimePreview && FPreview) {
        QWidget* v = FPreview->Widget();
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
    return answer == mrNo;
}

void TMDIChild::FormClose() {
    FClosed = true;
    // Only a companion file this program wrote for the document is removed.
    if (!FCompanionFile.empty() && FileExists(FCompanionFile)) DeleteFile(FCompanionFile);
    if (!FMain) return;
    if (QAction* a = FMain->Item(QStringLiteral("Realtimepreview1"))) a->setChecked(false);
    QTabBar* tabs = FMain->TabSet1();
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabData(i).toInt() == DocumentNumber) {
            // The document is going: no tab change may bring it (or look for it) again.
            const QSignalBlocker quiet(tabs);
            tabs->removeTab(i);
            break;
        }
}

// --- loading -----------------------------------------------------------------------------------

void TMDIChild::LoadDocument(const std::string& name) {
    Editor->LoadFromFile(name);
    SetModified(false);
    Editor->MoveCaret(1, 1, true, false, true);
    ReportSplitLines(name);
}

void TMDIChild::ReportSplitLines(const std::string& name) {
    const std::vector<int32_t>& lines = Editor->SplitLines();
    if (lines.empty()) return;
    // The text in the editor is no longer the file's: a save writes the pieces as lines.
    SetModified(true);
    constexpr size_t kListed = 20;
    std::string list;
    for (size_t i = 0; i < lines.size() && i < kListed; ++i) list += (i ? ", " : "") + IntToStr(lines[i]);
    if (lines.size() > kListed) list += " and " + IntToStr(static_cast<int>(lines.size() - kListed)) + " more";
    MessageDlg(name + ": lines longer than " + IntToStr(Editor->ParaLengthLimit()) +
                   " characters were split into several lines (" + (lines.size() == 1 ? "line " : "lines ") + list +
                   ").  Saving the document writes the split lines.",
               mtWarning, mbOK);
}

void TMDIChild::InsertTextFile(const std::string& name) {
    if (name.empty()) return;
    Editor->setUpdatesEnabled(false);
    try {
        Editor->InsertFile(name);
    } catch (...) {
        Editor->setUpdatesEnabled(true);
        throw;
    }
    Editor->setUpdatesEnabled(true);
    Editor->viewport()->update();
    SetModified(true);
}

void TMDIChild::LoadConvertedFile(const std::string& name) {
    const std::string own = FileName();
    Editor->LoadFromFile(name);
    Editor->SetFileName(own);
    ReportSplitLines(own);
    SetModified(true);
    if (RealTimePreview) RefreshPreview();
    if (Editor->WordWrap()) {
        UpdateWrapColumn();
        Editor->viewport()->update();
    }
}

void TMDIChild::ApplyHighlighting() {
    TSetupManager* setup = FMain ? FMain->SetupManager() : nullptr;
    if (setup && setup->SyntaxHighlighting()) {
        // The value is named by the extension as the file name spells it (".HTM" is not ".htm").
        TRegIniFile ini(Setup::GetRegistryKeyPath());
        const std::string value = ini.ReadString("Syntax Highlighting\\Extensions", ExtractFileExt(FileName()), "1");
        if (value != "1" && FileName() != "Untitled") {
            const TColor t = setup->TextColor();
            Editor->SetSyntaxColors(t, t, t, t);
        } else {
            Editor->SetSyntaxColors(setup->TextColor(), setup->ElementColor(), setup->EntityColor(),
                                    setup->QuoteColor());
        }
    }
    Editor->viewport()->update();
}

void TMDIChild::SetWordWrap(bool v) {
    Editor->SetWordWrap(v);
    Editor->SetScrollBars(v ? ssVertical : ssBoth);
    UpdateWrapColumn();
}

void TMDIChild::SetBoldTags(bool v) { Editor->SetBoldTags(v); }

void TMDIChild::SetBusy(bool v) {
    if (!v)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else if (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

void TMDIChild::MoveAfterBody() {
    TParaList& store = Editor->Store();
    int32_t para = 1;
    for (TParaNode* n = store.Head(); n; n = n->Next, ++para) {
        if (AnsiUpperCase(std::string(n->View())).find("<BODY") == std::string::npos) continue;
        Editor->MoveCaretToPara(n->Next ? para + 1 : para, 1, false, true);
        return;
    }
}

// --- status ------------------------------------------------------------------------------------

void TMDIChild::EditorShowStatus(int Line, int Col) {
    if (!FMain) return;
    FMain->UpdateMenuItems();
    TStatusLine* s = FMain->StatusLine();
    s->SetPanelText(3, IntToStr(Line) + ":" + IntToStr(Col));
    s->SetPanelText(0, Modified() ? "Modified" : "");
    s->SetPanelText(1, LineEndMode() == lemUnix ? "Unix File" : LineEndMode() == lemDos ? "DOS File" : "");
    s->repaint();
}

void TMDIChild::EditorEnter() {
    if (FMain) FMain->StatusLine()->repaint();
}

void TMDIChild::EditorKeyUp() { RefreshPreview(); }

void TMDIChild::EditorMouseMove() {
    if (FMain && !FMain->StatusLine()->SimpleText().empty()) FMain->StatusLine()->SetSimpleText("");
}

bool TMDIChild::eventFilter(QObject* o, QEvent* e) {
    // The line marked by a check goes back to normal on the next key or click in the editor.
    if ((e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress) && Editor->MarkedLine != 0) {
        Editor->MarkedLine = 0;
        Editor->viewport()->update();
    }
    if (o == Editor) {
        if (e->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(e)->isAutoRepeat())
            EditorKeyUp();
        else if (e->type() == QEvent::FocusIn)
            EditorEnter();
    } else if (o == Editor->viewport() && e->type() == QEvent::MouseMove) {
        EditorMouseMove();
    }
    return QWidget::eventFilter(o, e);
}

// --- saving ------------------------------------------------------------------------------------

void TMDIChild::SaveToFileDos(const std::string& name) {
    if (name.empty()) return;
    Editor->SaveToFile(name);
}

void TMDIChild::SaveToFileUnix(const std::string& name) {
    if (FDestroying || name.empty()) return;
    Editor->SaveToFileUnix(name);
}

bool TMDIChild::TryWrite(const std::string& name, uint8_t mode) {
    try {
        if (mode == lemDos)
            SaveToFileDos(name);
        else
            SaveToFileUnix(name);
    } catch (const Exception& e) {
        MessageDlg(e.Message, mtError, mbOK);
        return false;
    }
    if (FMain) EditorShowStatus(Editor->CaretLine(), Editor->CaretCol());
    return true;
}

bool TMDIChild::Save() {
    if (SameTextAnsi(FileName(), "Untitled")) return SaveAsDOS();
    return TryWrite(Caption(), LineEndMode());
}

bool TMDIChild::ExecuteSaveDialog(const std::string& title) {
    TSetupManager* setup = FMain ? FMain->SetupManager() : nullptr;
    TFileDialogOptions o;
    o.Title = title;
    o.Filter = Setup::FileDialogFilter + (setup ? setup->FilterString() : std::string());
    o.FilterIndex = FSaveFilterIndex;
    o.FileName = ExtractFileName(FSaveDialogName);
    o.InitialDir = Setup::GetWorkingDir();
    if (!SaveFileDialog(o)) return false;
    FSaveFilterIndex = o.FilterIndex;
    const std::string name =
        ApplySaveExtension(o.FileName, o.Filter, o.FilterIndex, setup ? setup->DefFileExt() : std::string("htm"));
    FSaveDialogName = name;
    if (setup && setup->SyncShellTreePath() && FMain) {
        // The file panel follows the folder the file was saved in (when the panel has a tree).
    }
    if (!ConfirmOverwrite(o, name)) return false;
    Editor->SetFileName(name);
    SetCaption(name);
    return true;
}

void TMDIChild::AfterSaveAs(const std::string& name) {
    if (!FMain) return;
    // The tab of this document, found by its number (not the tab that happens to be selected).
    QTabBar* tabs = FMain->TabSet1();
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabData(i).toInt() == DocumentNumber) {
            tabs->setTabText(i, PathToQ(ExtractFileName(name)));
            break;
        }
    FMain->MRUManager1->Add(name, 0);
    FMain->UpdateMenuItems();
}

bool TMDIChild::SaveAsDOS() {
    const std::string oldName = FileName(), oldCaption = Caption();
    if (!ExecuteSaveDialog("Save As DOS File")) return false;
    if (!TryWrite(FileName(), lemDos)) {
        Editor->SetFileName(oldName);
        SetCaption(oldCaption);
        return false;
    }
    Editor->LineEndMode = lemDos;
    AfterSaveAs(FileName());
    EditorShowStatus(Editor->CaretLine(), Editor->CaretCol());
    return true;
}

bool TMDIChild::SaveAsUnix() {
    const std::string oldName = FileName(), oldCaption = Caption();
    if (!ExecuteSaveDialog("Save As UNIX File")) return false;
    if (!TryWrite(FileName(), lemUnix)) {
        Editor->SetFileName(oldName);
        SetCaption(oldCaption);
        return false;
    }
    Editor->LineEndMode = lemUnix;
    AfterSaveAs(FileName());
    EditorShowStatus(Editor->CaretLine(), Editor->CaretCol());
    return true;
}

// --- insertion ---------------------------------------------------------------------------------

void TMDIChild::InsertPlain(const std::string& text) {
    const TParaPos start = Editor->SelBegin();
    if (const uint16_t err = Editor->InsertTextAtCaret(text)) {
        Editor->DoOnError(err);
        return;
    }
    // The caret goes after the inserted text.
    int32_t para = start.Para, pos = start.Pos;
    std::string_view rest(text);
    for (size_t nl; (nl = rest.find('\n')) != std::string_view::npos;) {
        ++para;
        pos = 1;
        rest.remove_prefix(nl + 1);
    }
    std::string_view last = rest;
    if (!last.empty() && last.back() == '\r') last.remove_suffix(1);
    Editor->MoveCaretToPara(para, pos + static_cast<int32_t>(last.size()), false, true);
}

void TMDIChild::InsertText(const std::string& text) {
    InsertPlain(LowerCaseTags(text));
    RefreshPreview();
}

void TMDIChild::InsertTagPair(const std::string& open, const std::string& close) {
    if (Editor->HasSelection()) {
        InsertPlain(LowerCaseTags(open + Editor->SelectedText() + close));
    } else {
        const std::string closeCased = LowerCaseTags(close);
        InsertPlain(LowerCaseTags(open) + closeCased);
        const auto len = static_cast<int32_t>(closeCased.size());
        if (close.find('\n') == std::string::npos && Editor->CaretCol() >= len)
            Editor->MoveCaretToPara(Editor->CaretPara(), Editor->CaretPos() - len, false, true);
    }
    RefreshPreview();
}

// --- live preview ------------------------------------------------------------------------------

void TMDIChild::RefreshPreview() {
    if (!RealTimePreview || !FPreview) return;
    FPreviewBuffer = BuildPreviewBuffer(Editor->Store(), Editor->CaretLine(), Editor->CaretCol());
    try {
        FPreview->LoadFromBuffer(FPreviewBuffer);
        FPreview->PositionTo(kPreviewAnchor);
    } catch (const std::exception& e) {
        // A page that is half typed (an open comment, a table too wide) is normal while
        // editing: the reason goes to the status bar, never into a box on every key.
        const auto* ours = dynamic_cast<const Exception*>(&e);
        if (FMain) FMain->StatusLine()->SetSimpleText("Preview: " + (ours ? ours->Message : std::string(e.what())));
    }
}

void TMDIChild::SetPreview(bool v) {
    RealTimePreview = v && FPreview;
    KitSplitter1->setVisible(RealTimePreview);
    if (FPreview) FPreview->Widget()->setVisible(RealTimePreview);
    if (RealTimePreview) RefreshPreview();
}

QImage TMDIChild::PageViewer1BitmapRequest(const std::string& SRC) {
    const std::string folder = SameTextAnsi(FileName(), "Untitled") ? Setup::GetWorkingDir()
                                                                     : ExtractFilePath(Caption());
    return LoadPreviewPicture(PicturePathOfSrc(SRC, folder), this);
}

void TMDIChild::PageViewer1HotSpotCovered(const std::string& SRC) {
    if (FMain) FMain->StatusLine()->SetSimpleText(SRC);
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
    const QFontMetrics fm(font, &printer);
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int lineHeight = std::max(fm.lineSpacing(), 1);
    const int linesPerPage = std::max(page.height() / lineHeight, 1);
    TParaList& store = Editor->Store();
    int row = 0;
    for (TParaNode* n = store.Head(); n; n = n->Next) {
        if (!n->Next && n->Len == 0) break;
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
