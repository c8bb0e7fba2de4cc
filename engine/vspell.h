#pragma once
// TVSpellCtrl: the spell-check bridge. The spell-check command makes one per run, opens the main
// dictionary and the personal word list, hands it one word at a time and reads back what became
// of the word. The words are checked by Hunspell; an unknown word goes to the correction dialog
// (word in context, suggestions, Replace, Replace All, Ignore, Ignore All, Add, Cancel), which
// the program installs with SetSpellDialog and tests answer through the dialog script.
//
// Dictionaries: the main dictionary setting names a Hunspell ".dic" or ".aff" file (its partner
// beside it), or a dictionary name such as "en_US" that is looked for in the system's dictionary
// folders; any other value (the old default "american.vtd" among them) stands for the system's
// en_US dictionary. The personal word list is a plain file, one word a line; a name without a
// folder lives in the program's configuration folder. Both settings are kept as given, so they
// go back to the settings unchanged, as do the option bits (SpellOptions), which mean nothing
// to this engine.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class Hunspell;

// What the correction dialog shows: the unknown word, the text around it (the word starts at
// WordStart in Context) and the engine's suggestions.
struct TSpellQuery {
    std::string Word;
    std::string Context;
    size_t WordStart = 0;
    std::vector<std::string> Suggestions;
};

// The correction dialog's answers, which are also its modal results (Cancel is mrCancel).
enum TSpellAction : int { saCancel = 2, saReplace = 100, saReplaceAll, saIgnore, saIgnoreAll, saAdd };

struct TSpellAnswer {
    int Action = saCancel;
    std::string Replacement;  // Replace, Replace All
};

using TSpellDialog = std::function<TSpellAnswer(const TSpellQuery&)>;
// Installs the program's correction dialog (null: none).
void SetSpellDialog(TSpellDialog dialog);
// Asks about an unknown word. While a dialog script is active it answers (record Kind "Spell",
// Text the word, Caption the context; the answer's Result is the action, its Text the
// replacement); otherwise the installed dialog; with neither, Cancel.
TSpellAnswer AskSpellCorrection(const TSpellQuery& query);

// The file a personal word list setting names: a name without a folder lies in the program's
// configuration folder (where the settings are kept); an empty setting names none (words added
// are then kept for the run only).
std::string CustomDictionaryFile(const std::string& setting);
// The .aff and .dic files a main dictionary setting stands for; false when there are none.
bool FindDictionaryFiles(const std::string& setting, std::string& affFile, std::string& dicFile);

class TVSpellCtrl {
public:
    TVSpellCtrl();
    ~TVSpellCtrl();
    TVSpellCtrl(const TVSpellCtrl&) = delete;
    TVSpellCtrl& operator=(const TVSpellCtrl&) = delete;

    // Opens the main dictionary the setting names (see above); the value is kept as given.
    void SetStandardDictionary(const std::string& path);
    const std::string& StandardDictionary() const { return FStandardDictionary; }
    // Opens the personal word list the setting names; a missing file is an empty list.
    void SetCustomDictionary(const std::string& path);
    const std::string& CustomDictionary() const { return FCustomDictionary; }
    // 0 clears the counts; other values do nothing.
    void SetClearCounts(int value);
    // Kept and given back unchanged (the whole settings value, not only its low 16 bits).
    int32_t SpellOptions() const { return FSpellOptions; }
    void SetSpellOptions(int32_t value) { FSpellOptions = value; }

    // The text around the next word to check, for the correction dialog.
    void SetContext(const std::string& context, size_t wordStart);
    // Checks one word: a known word, an ignored one or one of the personal list passes; a word
    // replaced with Replace All earlier becomes its replacement; any other goes to the
    // correction dialog. Afterwards Text is the word as it stands, ResultCode non-zero when the
    // user ended the check.
    void SetCheckText(const std::string& word);
    uint16_t ResultCode() const { return FResultCode; }
    const std::string& Text() const { return FText; }

    // True once the main dictionary is open; without it no word can be checked.
    bool DictionaryOpen() const { return FHunspell != nullptr; }
    // Why the last dictionary or word list could not be used; empty when it could.
    const std::string& LastError() const { return FLastError; }
    // Words checked and words found unknown since the counts were cleared.
    int WordsChecked() const { return FWordsChecked; }
    int WordsUnknown() const { return FWordsUnknown; }

    // The dictionary's verdict (personal list and Ignore All included).
    bool IsKnown(const std::string& word) const;
    std::vector<std::string> Suggest(const std::string& word) const;
    // Adds a word to the personal list and rewrites its file (atomically; raises when that
    // fails, the word then still counts as known for this run).
    void AddWord(const std::string& word);

private:
    std::string ToDict(const std::string& word) const;
    std::string FromDict(const std::string& word, bool& ok) const;
    bool Spell(const std::string& word) const;

    std::unique_ptr<Hunspell> FHunspell;
    bool FUtf8 = false;
    std::string FStandardDictionary, FCustomDictionary, FCustomFile;
    std::vector<std::string> FPersonal;          // the personal list, in file order
    std::set<std::string> FIgnored;              // Ignore All
    std::map<std::string, std::string> FReplaceAll;
    int32_t FSpellOptions = 0;
    uint16_t FResultCode = 0;
    std::string FText, FContext, FLastError;
    size_t FWordStart = 0;
    int FWordsChecked = 0, FWordsUnknown = 0;
};
