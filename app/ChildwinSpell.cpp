// The document window's Check Spelling and Tidy commands.

#include "Childwin.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryFile>

#include "DocumentHost.h"
#include "HTMLTidy.h"
#include "engine/MainServices.h"
#include "engine/Setup.h"
#include "engine/SetupMgr.h"
#include "engine/VeEditP.h"
#include "engine/vspell.h"
#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

namespace {

bool IsWordChar(unsigned char c) { return c == '\'' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 192; }
bool IsNameChar(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// True when Marker ("<SCRIPT", "</STYLE" ...) begins at Text[At], in any letter case, as a
// whole element name.
bool MarkerAt(std::string_view text, size_t at, std::string_view marker) {
    if (text.size() - at < marker.size() || AnsiUpperCase(text.substr(at, marker.size())) != marker) return false;
    const size_t next = at + marker.size();
    return next == text.size() || !IsNameChar(static_cast<unsigned char>(text[next]));
}

// The scan state of a spell check. A tag, a script or a style block may span paragraphs; an
// entity ends with its paragraph.
struct TSpellScan {
    enum TBlock { None, Script, Style };
    bool InTag = false;
    bool InEntity = false;
    TBlock InBlock = None;

    // Takes the character at At of Text; true when it belongs to markup, which is never checked
    // and ends a word. A tag starts only at "<" followed by a letter, "/", "!" or "?"; an entity
    // only at "&" followed by a letter, a digit or "#", and it ends at ";" or at the first
    // character that cannot belong to it (which is then ordinary text).
    bool Take(std::string_view text, size_t at) {
        const auto c = static_cast<unsigned char>(text[at]);
        const unsigned char next = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
        if (InBlock != None) {
            if (c == '<' && MarkerAt(text, at, InBlock == Script ? "</SCRIPT" : "</STYLE")) {
                InBlock = None;
                InTag = true;  // the end tag itself
            }
            return true;
        }
        if (InTag) {
            if (c == '>') InTag = false;
            return true;
        }
        if (InEntity) {
            if (c == ';') {
                InEntity = false;
                return true;
            }
            if (IsNameChar(c) || c == '#') return true;
            InEntity = false;
        }
        if (c == '&' && (IsNameChar(next) || next == '#')) {
            InEntity = true;
            return true;
        }
        if (c == '<') {
            if (MarkerAt(text, at, "<SCRIPT")) {
                InBlock = Script;
                return true;
            }
            if (MarkerAt(text, at, "<STYLE")) {
                InBlock = Style;
                return true;
            }
            if ((next >= 'A' && next <= 'Z') || (next >= 'a' && next <= 'z') || next == '/' || next == '!' || next == '?') {
                InTag = true;
                return true;
            }
        }
        return false;
    }
};

}  // namespace

// --- spell check and Tidy ----------------------------------------------------------------------

bool TMDIChild::SpellCheckText(TVSpellCtrl& spell) {
    TSpellScan scan;
    for (int32_t para = 1; para <= Editor->GetParaCount(); ++para) {
        std::string text = Editor->Store().ParaText(para);
        scan.InEntity = false;
        std::string word;
        size_t start = 0;
        for (size_t i = 0; i <= text.size(); ++i) {
            const bool end = i == text.size();
            const bool markup = !end && scan.Take(text, i);
            if (!end && !markup && IsWordChar(static_cast<unsigned char>(text[i]))) {
                if (word.empty()) start = i;
                word.push_back(text[i]);
                continue;
            }
            if (word.empty()) continue;
            const auto col = static_cast<int32_t>(start) + 1;
            Editor->SelectParaRange(TParaPos{para, col}, TParaPos{para, col + static_cast<int32_t>(word.size())}, true);
            spell.SetContext(text, start);
            spell.SetCheckText(word);
            if (spell.ResultCode() != 0) return false;
            if (spell.Text() != word) {
                InsertPlain(spell.Text());
                // The rest of the paragraph moved by the difference in length.
                text = Editor->Store().ParaText(para);
                i = i - word.size() + spell.Text().size();
            }
            word.clear();
        }
    }
    return true;
}

void TMDIChild::CheckSpelling1Click() {
    TDocumentHost* host = Host();
    TSetupManager* setup = host ? host->SetupManager() : nullptr;
    if (!setup) return;
    const std::string personal = CustomDictionaryFile(setup->UserDictionary());
    if (!personal.empty() && !FileExists(personal)) {
        try {
            QDir().mkpath(PathToQ(ExtractFilePath(personal)));
            WriteFileAtomic(personal, "", 0600);
        } catch (const Exception& e) {
            MessageDlg(e.Message, mtError, mbOK);
        }
    }
    TVSpellCtrl spell;
    spell.SetStandardDictionary(setup->Dictionary());
    spell.SetCustomDictionary(setup->UserDictionary());
    spell.SetClearCounts(0);
    spell.SetSpellOptions(setup->SpellOptions());
    bool complete = false;
    if (spell.DictionaryOpen())
        complete = SpellCheckText(spell);
    else
        MessageDlg(spell.LastError(), mtError, mbOK);
    if (complete) MessageDlg("Spell Check Complete", mtInformation, mbOK);
    // The settings go back after every run, an ended one too.
    setup->SetDictionary(spell.StandardDictionary());
    setup->SetUserDictionary(spell.CustomDictionary());
    setup->SetSpellOptions(spell.SpellOptions());
    Editor->viewport()->update();
    RefreshPreview();
}

namespace {

// The document window whose editor this is.
TMDIChild* DocumentOf(QWidget* editor) {
    for (QWidget* w = editor; w; w = w->parentWidget())
        if (auto* doc = qobject_cast<TMDIChild*>(w)) return doc;
    return nullptr;
}

}  // namespace

void TMDIChild::Tidy1Click() {
    TWaitCursor wait;
    QTemporaryFile input(QDir::tempPath() + QStringLiteral("/tidXXXXXX"));
    QTemporaryFile output(QDir::tempPath() + QStringLiteral("/tidXXXXXX"));
    if (!input.open() || !output.open()) {
        MessageDlg("Cannot create a temporary file: " + FromQString(input.errorString() + output.errorString()), mtError, mbOK);
        return;
    }
    output.close();
    // The text as the editor saves it, with DOS line ends; the document itself is not touched.
    const std::string bytes = DocumentBytes(Editor->Store(), "\r\n");
    const bool written = input.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
    input.close();
    if (!written) {
        MessageDlg("Cannot write the temporary file " + PathFromQ(input.fileName()), mtError, mbOK);
        return;
    }
    // The user's own options in the working directory, else the ones that ship with the program.
    std::string config = Setup::GetWorkingDir() + "tidy.ini";
    if (!FileExists(config)) config = Setup::GetProgramDir() + "tidy.ini";
    std::string report;
    const std::string outName = PathFromQ(output.fileName());
    const int result = HTMLTidy(PathFromQ(input.fileName()), outName, config, "SPT", 0x80000000u, &report);
    if (result != 0 || !FileExists(outName) || QFileInfo(output.fileName()).size() == 0) {
        constexpr size_t kShown = 2000;
        if (report.size() > kShown) report = report.substr(0, kShown) + "...";
        MessageDlg("Tidy could not clean this document." + (report.empty() ? std::string() : "\n\n" + report), mtError,
                   mbOK);
        return;
    }
    TMainServices* main = MainServices();
    if (!main || !main->Provides(TMainService::OpenDocument)) return;
    main->OpenDocument("Untitled", true);
    TMDIChild* doc = DocumentOf(main->ActiveEditor());
    if (!doc || doc == this) return;
    try {
        doc->LoadConvertedFile(outName);
    } catch (const Exception& e) {
        MessageDlg(e.Message, mtError, mbOK);
    }
}
