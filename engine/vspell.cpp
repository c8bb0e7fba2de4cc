/*
 * Connects the editor's Windows-1252 words to Hunspell. SetStandardDictionary opens the main
 * dictionary through FindDictionaryFiles, and SetCustomDictionary reads the personal word list
 * into the engine as extra words. Each setter re-adds FPersonal to any open engine, so they may be
 * called in either order. SetCheckText passes each word through the Replace All map and IsKnown,
 * then through AskSpellCorrection, and applies the answer to FText, FIgnored, FReplaceAll or the
 * personal list. Words cross to and from the dictionary through ToDict and FromDict, which convert
 * only when the dictionary is UTF-8.
 */
#include "vspell.h"

#include <hunspell/hunspell.hxx>

#include <cctype>

#include <QByteArray>
#include <QDir>
#include <QString>

#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

namespace {

// This function-local static is made on first use and is shared by every control in the process.
TSpellDialog& InstalledDialog() {
    static TSpellDialog dialog;
    return dialog;
}

// Where the system keeps its Hunspell dictionaries, looked through in this order.
const char* const kDictionaryFolders[] = {"/usr/share/hunspell/", "/usr/share/myspell/dicts/", "/usr/share/myspell/"};
// This is the fallback when the setting leads to no dictionary.
const char* const kDefaultDictionary = "en_US";

bool PairExists(const std::string& base, std::string& aff, std::string& dic) {
    // Both files must exist; otherwise aff and dic are left untouched.
    if (!FileExists(base + ".aff") || !FileExists(base + ".dic")) return false;
    aff = base + ".aff";
    dic = base + ".dic";
    return true;
}

bool SystemDictionary(const std::string& name, std::string& aff, std::string& dic) {
    // The first folder that holds both files wins.
    for (const char* folder : kDictionaryFolders)
        if (PairExists(folder + name, aff, dic)) return true;
    return false;
}

// A dictionary name: letters, digits, '_' and '-' only.
bool IsDictionaryName(const std::string& s) {
    if (s.empty()) return false;
    // Rejecting '/' and '.' keeps paths and names such as "american.vtd" from being looked up as
    // dictionary names.
    for (unsigned char c : s)
        if (!std::isalnum(c) && c != '_' && c != '-') return false;
    return true;
}

// Splits on LF, drops a CR before the LF, trims each line and skips blank ones, so "a\r\n\nb"
// gives {"a", "b"}.
std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = Trim(line);
        if (!line.empty()) out.push_back(line);
        start = end + 1;
    }
    return out;
}

}  // namespace

void SetSpellDialog(TSpellDialog dialog) { InstalledDialog() = std::move(dialog); }

TSpellAnswer AskSpellCorrection(const TSpellQuery& query) {
    if (TDialogScript* s = TDialogScript::Active()) {
        // The script's Result becomes the action and its Text the replacement.
        const TDialogAnswer a = s->Take(TDialogRecord{"Spell", query.Word, query.Context, 0, 0, false});
        return TSpellAnswer{a.Result, a.Text};
    }
    // An empty std::function tests false, so with no dialog installed the default answer,
    // saCancel, is returned.
    if (const TSpellDialog& dialog = InstalledDialog()) return dialog(query);
    return TSpellAnswer{};
}

std::string CustomDictionaryFile(const std::string& setting) {
    // A setting with a slash is a path used as it stands; "words.txt" becomes the settings file's
    // folder followed by "words.txt".
    if (setting.empty() || setting.find('/') != std::string::npos) return setting;
    return ExtractFilePath(TRegistryStore::Instance().FilePath()) + setting;
}

bool FindDictionaryFiles(const std::string& setting, std::string& affFile, std::string& dicFile) {
    const std::string ext = AnsiLowerCase(ExtractFileExt(setting));
    // The comparison is on the lowercased extension, so ".DIC" matches too; "/x/de.dic" needs both
    // /x/de.aff and /x/de.dic.
    if ((ext == ".dic" || ext == ".aff") && PairExists(ChangeFileExt(setting, ""), affFile, dicFile)) return true;
    if (IsDictionaryName(setting) && SystemDictionary(setting, affFile, dicFile)) return true;
    // Any other setting, and a name found in no folder, falls back to en_US.
    return SystemDictionary(kDefaultDictionary, affFile, dicFile);
}

// --- the control ---------------------------------------------------------------------------------

TVSpellCtrl::TVSpellCtrl() = default;
TVSpellCtrl::~TVSpellCtrl() = default;

void TVSpellCtrl::SetStandardDictionary(const std::string& path) {
    FStandardDictionary = path;
    // The old engine is dropped first, so a failed lookup leaves no dictionary open and
    // DictionaryOpen false.
    FHunspell.reset();
    FLastError.clear();
    std::string aff, dic;
    if (!FindDictionaryFiles(path, aff, dic)) {
        FLastError = "No spelling dictionary was found for " + path + " (the en_US dictionary is missing too).";
        return;
    }
    FHunspell = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
    FUtf8 = FHunspell->get_dict_encoding() == "UTF-8";
    // A new engine has only its files' words, so the personal words loaded earlier are added
    // again.
    for (const std::string& w : FPersonal) FHunspell->add(ToDict(w));
}

void TVSpellCtrl::SetCustomDictionary(const std::string& path) {
    FCustomDictionary = path;
    FCustomFile = CustomDictionaryFile(path);
    // The previous list's words are taken out of the engine before the list is replaced, so
    // switching lists does not keep the old words known.
    if (FHunspell)
        for (const std::string& w : FPersonal) FHunspell->remove(ToDict(w));
    FPersonal.clear();
    if (!FCustomFile.empty() && FileExists(FCustomFile)) {
        try {
            // On a read error FPersonal stays empty and the message goes to FLastError.
            FPersonal = SplitLines(ReadFileBytes(FCustomFile));
        } catch (const Exception& e) {
            FLastError = e.Message;
        }
    }
    if (FHunspell)
        for (const std::string& w : FPersonal) FHunspell->add(ToDict(w));
}

void TVSpellCtrl::SetClearCounts(int value) {
    if (value != 0) return;
    FWordsChecked = FWordsUnknown = 0;
}

void TVSpellCtrl::SetContext(const std::string& context, size_t wordStart) {
    FContext = context;
    FWordStart = wordStart;
}

std::string TVSpellCtrl::ToDict(const std::string& word) const {
    // An ANSI dictionary takes the Windows-1252 bytes unchanged.
    if (!FUtf8) return word;
    const QByteArray utf8 = ToQString(word).toUtf8();
    return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

std::string TVSpellCtrl::FromDict(const std::string& word, bool& ok) const {
    ok = true;
    if (!FUtf8) return word;
    const QString q = QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size()));
    std::string out;
    for (const char32_t cp : q.toUcs4()) {
        unsigned char b = 0;
        // A single character outside Windows-1252 rejects the whole suggestion.
        if (!UnicodeToWin1252(cp, b)) {
            ok = false;
            return std::string();
        }
        out.push_back(static_cast<char>(b));
    }
    return out;
}

bool TVSpellCtrl::Spell(const std::string& word) const {
    // With no dictionary open, no word spells.
    return FHunspell && FHunspell->spell(ToDict(word));
}

bool TVSpellCtrl::IsKnown(const std::string& word) const {
    if (word.empty() || FIgnored.count(word)) return true;
    if (Spell(word)) return true;
    // Quotes written with apostrophes ('word') are no part of the word.
    const size_t first = word.find_first_not_of('\'');
    // A word made only of apostrophes, such as "''", counts as known.
    if (first == std::string::npos) return true;
    const size_t last = word.find_last_not_of('\'');
    // With no apostrophes to strip, the word has already been checked and is unknown.
    if (first == 0 && last == word.size() - 1) return false;
    // "'word'" is checked as "word", and "'tis" as "tis".
    const std::string inner = word.substr(first, last - first + 1);
    return FIgnored.count(inner) || Spell(inner);
}

std::vector<std::string> TVSpellCtrl::Suggest(const std::string& word) const {
    std::vector<std::string> out;
    if (!FHunspell) return out;
    for (const std::string& s : FHunspell->suggest(ToDict(word))) {
        bool ok = false;
        std::string text = FromDict(s, ok);
        // Suggestions that cannot be converted, or come out empty, are dropped.
        if (ok && !text.empty()) out.push_back(std::move(text));
    }
    return out;
}

void TVSpellCtrl::AddWord(const std::string& word) {
    if (word.empty()) return;
    // The word goes into the engine before the duplicate check, so it becomes known even when it
    // is already listed.
    if (FHunspell) FHunspell->add(ToDict(word));
    for (const std::string& w : FPersonal)
        if (w == word) return;
    FPersonal.push_back(word);
    std::string bytes;
    // The whole list is rewritten, one LF-ended word per line, in file order.
    for (const std::string& w : FPersonal) bytes += w + "\n";
    // With no file, the word is kept for this run only.
    if (FCustomFile.empty()) return;
    QDir().mkpath(PathToQ(ExtractFilePath(FCustomFile)));
    // Mode 0600 gives the file owner-only permissions.
    WriteFileAtomic(FCustomFile, bytes, 0600);
}

void TVSpellCtrl::SetCheckText(const std::string& word) {
    // ResultCode is reset for each word, so only the word being checked can end the check.
    FResultCode = 0;
    FText = word;
    ++FWordsChecked;
    // A Replace All mapping is applied before any check, with no dialog, and the word is not
    // counted as unknown.
    if (const auto it = FReplaceAll.find(word); it != FReplaceAll.end()) {
        FText = it->second;
        return;
    }
    // With no dictionary open, every word passes unchanged.
    if (!FHunspell || IsKnown(word)) return;
    ++FWordsUnknown;
    TSpellQuery query;
    query.Word = word;
    // With no context set, the word itself is the context and starts at 0.
    query.Context = FContext.empty() ? word : FContext;
    query.WordStart = FContext.empty() ? 0 : FWordStart;
    query.Suggestions = Suggest(word);
    const TSpellAnswer answer = AskSpellCorrection(query);
    switch (answer.Action) {
    case saReplace:
        // An empty replacement leaves the word as it was.
        if (!answer.Replacement.empty()) FText = answer.Replacement;
        break;
    case saReplaceAll:
        if (!answer.Replacement.empty()) {
            FReplaceAll[word] = answer.Replacement;
            FText = answer.Replacement;
        }
        break;
    case saIgnore:
        break;
    case saIgnoreAll:
        FIgnored.insert(word);
        break;
    case saAdd:
        try {
            AddWord(word);
        } catch (const Exception& e) {
            // The word was already added to the engine before the write failed; ignoring it as
            // well keeps it passing for the rest of the run.
            FIgnored.insert(word);
            MessageDlg("The word could not be added to the personal word list " + FCustomFile + ": " + e.Message,
                       mtError, mbOK);
        }
        break;
    // saCancel and any unlisted answer set ResultCode to 1, which ends the check.
    default:
        FResultCode = 1;
        break;
    }
}
