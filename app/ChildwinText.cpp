// The document window's text helpers: the preview buffer, the file bytes, picture names and
// the save dialog's rules.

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

#include "PreviewPicture.h"
#include "viewer/PreviewRenderer.h"
#include "QtText.h"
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

// --- pure helpers ------------------------------------------------------------------------------

std::string BuildPreviewBuffer(TParaList& Store, int32_t CaretLine, int32_t CaretCol) {
    std::string out;
    const size_t markerLen = std::char_traits<char>::length(kPreviewMarker);
    out.reserve(static_cast<size_t>(Store.CharCount()) + markerLen + 1);
    int32_t caretPara = 0;
    size_t caretAt = 0;
    // An out-of-range caret line leaves caretPara at 0, and since paragraphs are counted from 1 no
    // marker is inserted at all.
    if (CaretLine >= 1 && CaretLine <= Store.LineCount()) {
        int32_t offset = 0;
        // LineToPara converts the 1-based line to a paragraph and sets offset to where that line
        // starts inside it. The column is clamped to the line, e.g. line start 40, column 5, line
        // length 10 gives caretAt 44.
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
            // The min keeps substr from throwing when caretAt lies past the end of the paragraph's
            // text.
            out.append(text.substr(std::min(caretAt, text.size())));
        } else {
            out.append(text);
        }
        out.push_back('\n');
    }
    return out;
}

// Each paragraph is written followed by Eol. The reserve is an upper bound that counts an Eol for
// every paragraph.
std::string DocumentBytes(TParaList& Store, const char* Eol) {
    std::string out;
    const size_t eolLen = std::char_traits<char>::length(Eol);
    out.reserve(static_cast<size_t>(Store.CharCount()) + static_cast<size_t>(Store.ParaCount()) * eolLen);
    for (TParaNode* n = Store.Head(); n; n = n->Next) {
        // Paragraphs "a", "b", "" with "\r\n" give "a\r\nb\r\n", so text ending in a break gains
        // no extra Eol.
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
    // The scheme test is case-insensitive because it compares the lowercased copy, so "FILE:" is
    // accepted too.
    if (lower.rfind("file:", 0) == 0) {
        const QUrl url(ToQString(src));
        if (!url.isLocalFile()) return std::string();
        return PathFromQ(url.toLocalFile());
    }
    // A name with a scheme ("http:", "ftp:") is no local file.
    const size_t colon = src.find(':');
    // Requiring colon > 1 lets a single letter before the colon, such as "C:", pass as a path. A
    // missing '/' gives npos, which is greater than colon, so "mailto:x" is rejected.
    if (colon != std::string::npos && colon > 1 && src.find('/') > colon) return std::string();
    if (src[0] == '/') return src;
    // Relative names are joined to Folder without adding a separator.
    return Folder + src;
}

std::string ApplySaveExtension(const std::string& Name, const std::string& Filter, int FilterIndex,
                               const std::string& DefExt) {
    // Only the file name part is checked for a dot, so a dot in a folder name still gets an
    // extension added.
    if (ExtractFileName(Name).find('.') != std::string::npos) return Name;
    std::string ext = "." + DefExt;
    // FilterIndex counts from 1, and index 1 keeps DefExt. For example "HTML|*.htm|Style|*.css"
    // with index 2 splits into four parts, maskAt is 3, and the result is ".css".
    if (FilterIndex > 1) {
        // Entries alternate: description, mask; the n-th filter's mask is entry 2n - 1 (from 0).
        std::vector<std::string> parts;
        size_t start = 0;
        // Using <= keeps an empty last part after a trailing '|'.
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
    // No prompt is shown when the file is absent or the dialog already confirmed this same name.
    if (!FileExists(Name) || (Dialog.OverwriteConfirmed && Name == Dialog.FileName)) return true;
    return MessageDlg(Name + " exists.  Overwrite?", mtConfirmation, mbYesNo) == mrYes;
}
