// The document window's insertions and its live preview.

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

#include "DocumentHost.h"
#include "PreviewPicture.h"
#include "viewer/PreviewRenderer.h"
#include "QtText.h"
#include "TagCommands.h"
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

// --- insertion ---------------------------------------------------------------------------------

void TMDIChild::InsertPlain(const std::string& text) {
    // The insertion replaces the selection, so the inserted text starts at the selection's
    // beginning, and that is where the caret arithmetic starts from.
    const TParaPos start = Editor->SelBegin();
    // A nonzero code is reported through the editor, and the caret is left alone.
    if (const uint16_t err = Editor->InsertTextAtCaret(text)) {
        Editor->DoOnError(err);
        return;
    }
    // The caret goes after the inserted text.
    int32_t para = start.Para, pos = start.Pos;
    std::string_view rest(text);
    // Each "\n" moves one paragraph down and back to position 1. Inserting "ab\ncd" at (3,5) puts
    // the caret at (4,3).
    for (size_t nl; (nl = rest.find('\n')) != std::string_view::npos;) {
        ++para;
        pos = 1;
        rest.remove_prefix(nl + 1);
    }
    std::string_view last = rest;
    // A trailing "\r" from a "\r\n" line end is not counted as a character.
    if (!last.empty() && last.back() == '\r') last.remove_suffix(1);
    Editor->MoveCaretToPara(para, pos + static_cast<int32_t>(last.size()), false, true);
}

void TMDIChild::InsertText(const std::string& text) {
    InsertTextBuf(text);
    RefreshPreview();
}

// Inserts with tags lower-cased but without refreshing the preview. InsertText adds the refresh.
void TMDIChild::InsertTextBuf(const std::string& text) { InsertPlain(LowerCaseTags(text)); }

void TMDIChild::InsertTagPair(const std::string& open, const std::string& close) {
    if (Editor->HasSelection()) {
        InsertPlain(LowerCaseTags(open + Editor->SelectedText() + close));
    } else {
        const std::string closeCased = LowerCaseTags(close);
        InsertPlain(LowerCaseTags(open) + closeCased);
        const auto len = static_cast<int32_t>(closeCased.size());
        // Without a selection, the caret steps back over the end tag so typing lands between the
        // tags: after "<B></B>" it moves 4 back. A closing part that contains a line break, or a
        // caret column shorter than it, leaves the caret after the pair.
        if (close.find('\n') == std::string::npos && Editor->CaretCol() >= len)
            Editor->MoveCaretToPara(Editor->CaretPara(), Editor->CaretPos() - len, false, true);
    }
    RefreshPreview();
}

void TMDIChild::RunTagCommand(const TTagCommand& command) {
    if (command.Closing)
        InsertTagPair(command.Opening, command.Closing);
    else
        InsertText(command.Opening);
}

// --- live preview ------------------------------------------------------------------------------

void TMDIChild::RefreshPreview() {
    if (!RealTimePreview || !FPreview) return;
    // The page is built from the document and the caret line and column. The preview is then
    // scrolled to kPreviewAnchor.
    FPreviewBuffer = BuildPreviewBuffer(Editor->Store(), Editor->CaretLine(), Editor->CaretCol());
    try {
        FPreview->LoadFromBuffer(FPreviewBuffer);
        FPreview->PositionTo(kPreviewAnchor);
    } catch (const std::exception& e) {
        // A page that is half typed (an open comment, a table too wide) is normal while
        // editing: the reason goes to the status bar, never into a box on every key.
        const auto* ours = dynamic_cast<const Exception*>(&e);
        if (TDocumentHost* host = Host()) host->ShowHint("Preview: " + (ours ? ours->Message : std::string(e.what())));
    }
}

void TMDIChild::SetPreview(bool v) {
    // The preview is on only when it is asked for and a preview object exists. The splitter and
    // the preview widget follow that state.
    RealTimePreview = v && FPreview;
    KitSplitter1->setVisible(RealTimePreview);
    if (FPreview) FPreview->Widget()->setVisible(RealTimePreview);
    if (RealTimePreview) RefreshPreview();
}

std::string TMDIChild::PictureFileOfSrc(const std::string& Src) const {
    // Pictures of an untitled document are looked up in the working directory. Otherwise the
    // folder is taken from the window caption.
    const std::string folder = AnsiSameText(FileName(), "Untitled") ? Setup::GetWorkingDir()
                                                                     : ExtractFilePath(Caption());
    return PicturePathOfSrc(Src, folder);
}

QImage TMDIChild::PageViewer1BitmapRequest(const std::string& SRC) {
    return LoadPreviewPicture(PictureFileOfSrc(SRC), this);
}

void TMDIChild::PageViewer1HotSpotCovered(const std::string& SRC) {
    if (TDocumentHost* host = Host()) host->ShowHint(SRC);
}
