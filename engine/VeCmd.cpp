/*
 * Builds the three built-in key tables and implements the command table and the processor that
 * owns the tables. A table is an ordered list of entries with bounds-checked access and a
 * text-file form; loading a file replaces the table only after every line has been read. The
 * processor keeps its tables in a list, names them uniquely without regard to letter case, and
 * turns key presses into commands in Translate. Translate runs one state machine in FState, shared
 * across all tables: 0 is idle, 1 waits for the second key of a two-key entry whose first key is
 * held in FSavedKey and FSavedShift, and 2 lets the next key through untranslated after
 * ccCtrlChar.
 */
#include "VeCmd.h"

#include <cctype>
#include <sstream>

#include "SRMgr.h"
#include "platform/SysUtils.h"
#include "platform/VirtualKeys.h"
#include "platform/Win1252.h"

namespace {

constexpr uint8_t S = ssShiftBit, C = ssCtrlBit, A = ssAltBit;

// Takes the command third and the optional second key last, unlike the field order of
// TVeCommandEntry, which it reorders.
TVeCommandEntry E(uint8_t key, uint8_t ss, uint16_t cmd, uint8_t key2 = 0, uint8_t ss2 = 0) {
    return TVeCommandEntry{key, ss, key2, ss2, cmd};
}

// Entries go in as listed, with no duplicate check; when two entries share a first key,
// TranslateIn uses the earlier one.
std::unique_ptr<TVeCommandTable> MakeTable(uint32_t nameId, bool active, const std::vector<TVeCommandEntry>& entries) {
    auto t = std::make_unique<TVeCommandTable>();
    t->TableName = GetEditorStr(nameId);
    t->IsActive = active;
    for (const auto& e : entries) t->AddEntry(e);
    return t;
}

}  // namespace

std::unique_ptr<TVeCommandTable> DefaultCommandTable() {
    std::vector<TVeCommandEntry> e = {
        E(VK_LEFT, 0, ccLeft), E(VK_RIGHT, 0, ccRight), E(VK_LEFT, C, ccWordLeft), E(VK_RIGHT, C, ccWordRight),
        E(VK_HOME, 0, ccHome), E(VK_END, 0, ccEnd), E(VK_DELETE, 0, ccDel), E(VK_BACK, 0, ccBack),
        E(VK_BACK, S, ccBack), E(VK_PRIOR, C, ccTopOfPage), E(VK_NEXT, C, ccBotOfPage), E(VK_INSERT, 0, ccIns),
        E('Z', C, ccUndo), E(VK_BACK, A, ccRestore), E(VK_UP, 0, ccUp), E(VK_DOWN, 0, ccDown),
        E(VK_RETURN, C, ccNewLine), E(VK_LEFT, S, ccExtendLeft), E(VK_RIGHT, S, ccExtendRight),
        E(VK_HOME, S, ccExtendHome), E(VK_END, S, ccExtendEnd), E(VK_LEFT, C | S, ccExtWordLeft),
        E(VK_RIGHT, C | S, ccExtWordRight), E(VK_PRIOR, S, ccExtendPgUp), E(VK_NEXT, S, ccExtendPgDn),
        E(VK_UP, S, ccExtendUp), E(VK_DOWN, S, ccExtendDown), E(VK_HOME, C | S, ccExtFirstPage),
        E(VK_END, C | S, ccExtLastPage), E(VK_PRIOR, C | S, ccExtTopOfPage), E(VK_NEXT, C | S, ccExtBotOfPage),
        E(VK_DELETE, S, ccCut), E('X', C, ccCut), E(VK_INSERT, C, ccCopy), E('C', C, ccCopy),
        E(VK_INSERT, S, ccPaste), E('V', C, ccPaste), E(VK_PRIOR, 0, ccPrevPage), E(VK_NEXT, 0, ccNextPage),
        E(VK_HOME, C, ccFirstPage), E(VK_END, C, ccLastPage), E(VK_TAB, 0, ccTab), E(VK_TAB, C, ccTab),
        E('Z', C | S, ccRedo)};
    // Relies on the marker commands being consecutive: Ctrl+3 gives ccGotoMarker0 + 3, and
    // Ctrl+Shift+3 gives ccSetMarker0 + 3.
    for (int i = 0; i < 10; ++i) e.push_back(E(static_cast<uint8_t>('0' + i), C, static_cast<uint16_t>(ccGotoMarker0 + i)));
    for (int i = 0; i < 10; ++i) e.push_back(E(static_cast<uint8_t>('0' + i), C | S, static_cast<uint16_t>(ccSetMarker0 + i)));
    return MakeTable(STableDefault, true, e);
}

std::unique_ptr<TVeCommandTable> WordStarCommandTable() {
    // Second keys accept no modifier or Ctrl alone: Ctrl+Q followed by S or by Ctrl+S both give
    // ccHome.
    const uint8_t N = vssNoneOrCtrl;
    // Ctrl+P gives ccCtrlChar, which makes Translate let the following key through untranslated.
    std::vector<TVeCommandEntry> e = {
        E('S', C, ccLeft), E('D', C, ccRight), E('E', C, ccUp), E('X', C, ccDown), E('R', C, ccPrevPage),
        E('C', C, ccNextPage), E('W', C, ccScrollUp), E('Z', C, ccScrollDown), E('A', C, ccWordLeft),
        E('F', C, ccWordRight), E('Q', C, ccHome, 'S', N), E('Q', C, ccEnd, 'D', N), E('G', C, ccDel),
        E('H', C, ccBack), E('Y', C, ccDelLine), E('Q', C, ccDelEol, 'Y', N), E('V', C, ccIns),
        E('T', C, ccDelWord), E('P', C, ccCtrlChar), E('Q', C, ccRestore, 'L', N)};
    for (int i = 0; i < 10; ++i) e.push_back(E('Q', C, static_cast<uint16_t>(ccGotoMarker0 + i), static_cast<uint8_t>('0' + i), N));
    for (int i = 0; i < 10; ++i) e.push_back(E('K', C, static_cast<uint16_t>(ccSetMarker0 + i), static_cast<uint8_t>('0' + i), N));
    // Built inactive. If it is activated, it is tried after the Default table, so on a shared key
    // such as Ctrl+X the Default entry (ccCut) wins over ccDown.
    return MakeTable(STableWordStar, false, e);
}

std::unique_ptr<TVeCommandTable> GridCommandTable() {
    std::vector<TVeCommandEntry> e = {
        E(VK_LEFT, 0, ccLeft), E(VK_RIGHT, 0, ccRight), E(VK_LEFT, C, ccPageLeft), E(VK_RIGHT, C, ccPageRight),
        E(VK_HOME, 0, ccHome), E(VK_END, 0, ccEnd), E(VK_DELETE, 0, ccDel), E(VK_BACK, 0, ccBack),
        E(VK_NEXT, C, ccBotOfPage), E(VK_PRIOR, C, ccTopOfPage), E(VK_INSERT, 0, ccIns), E('Z', C, ccRestore),
        E(VK_UP, 0, ccUp), E(VK_DOWN, 0, ccDown), E(VK_LEFT, S, ccExtendLeft), E(VK_RIGHT, S, ccExtendRight),
        E(VK_HOME, S, ccExtendHome), E(VK_END, S, ccExtendEnd), E(VK_LEFT, C | S, ccExtWordLeft),
        E(VK_RIGHT, C | S, ccExtWordRight), E(VK_PRIOR, S, ccExtendPgUp), E(VK_NEXT, S, ccExtendPgDn),
        E(VK_UP, S, ccExtendUp), E(VK_DOWN, S, ccExtendDown), E(VK_HOME, C | S, ccExtFirstPage),
        E(VK_END, C | S, ccExtLastPage), E(VK_PRIOR, C | S, ccExtTopOfPage), E(VK_NEXT, C | S, ccExtBotOfPage),
        E('X', C, ccCut), E('C', C, ccCopy), E('V', C, ccPaste), E(VK_PRIOR, 0, ccPrevPage),
        E(VK_HOME, C, ccFirstPage), E(VK_NEXT, 0, ccNextPage), E(VK_END, C, ccLastPage),
        E(VK_UP, C, ccTopLeftCell), E(VK_DOWN, C, ccBotRightCell), E(VK_F2, 0, ccTableEdit)};
    // Also built inactive; it differs from Default in keys such as Ctrl+Left, Ctrl+Up, Ctrl+Z and
    // F2.
    return MakeTable(STableGrid, false, e);
}

// ---------------------------------------------------------------------------------------------

TVeCommandTable::TVeCommandTable() : TableName(GetEditorStr(STableUnknown)) {}

int TVeCommandTable::AddEntry(const TVeCommandEntry& e) {
    FEntries.push_back(e);
    // Returns the new index; unlike AddCommand, it does not look for an entry with the same keys.
    return Count() - 1;
}

void TVeCommandTable::InsertEntry(int index, const TVeCommandEntry& e) {
    if (index < 0 || index > Count()) throw EListError(Fmt("List index out of bounds (%d)", index));
    FEntries.insert(FEntries.begin() + index, e);
}

void TVeCommandTable::PutEntry(int index, const TVeCommandEntry& e) {
    if (index < 0 || index >= Count()) throw EListError(Fmt("List index out of bounds (%d)", index));
    FEntries[static_cast<size_t>(index)] = e;
}

void TVeCommandTable::DeleteEntry(int index) {
    if (index < 0 || index >= Count()) throw EListError(Fmt("List index out of bounds (%d)", index));
    FEntries.erase(FEntries.begin() + index);
}

int TVeCommandTable::IndexOfKeys(const TVeCommandEntry& e) const {
    for (size_t i = 0; i < FEntries.size(); ++i)
        if (FEntries[i].Keys() == e.Keys()) return static_cast<int>(i);
    return -1;
}

TVeCommandEntry TVeCommandTable::GetEntry(int index) const {
    if (index < 0 || index >= Count()) throw EListError(Fmt("List index out of bounds (%d)", index));
    return FEntries[static_cast<size_t>(index)];
}

void TVeCommandTable::LoadFromTextFile(const std::string& FileName) {
    const std::string bytes = ReadFileBytes(FileName);
    std::vector<std::string> lines;
    size_t at = 0;
    // Lines are split at "\n" with one trailing "\r" removed, so files written by SaveToTextFile
    // load back.
    while (at < bytes.size()) {
        size_t e = bytes.find('\n', at);
        std::string line = bytes.substr(at, e == std::string::npos ? std::string::npos : e - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = e == std::string::npos ? bytes.size() : e + 1;
    }
    // Only an empty file has no lines; any first line, even a blank one, becomes the name.
    if (lines.empty()) throw EReadError(Fmt("Invalid command table file %s: no table name", FileName.c_str()));
    std::vector<TVeCommandEntry> entries;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        // Blank lines after the name are skipped.
        if (Trim(l).empty()) continue;
        std::istringstream in(l);
        long v[5];
        bool ok = true;
        // Each line must hold exactly five integers. A sixth token of any kind fails the line, as
        // does a value out of range, such as -1 or 256 in a key field.
        for (long& x : v) ok = ok && static_cast<bool>(in >> x);
        std::string rest;
        ok = ok && !(in >> rest);
        const long maxv[5] = {255, 255, 255, 255, 65535};
        for (int k = 0; ok && k < 5; ++k) ok = v[k] >= 0 && v[k] <= maxv[k];
        // The reported line number is 1-based and counts the name line.
        if (!ok)
            throw EReadError(Fmt("Invalid command table file %s, line %zu: \"%s\"", FileName.c_str(), i + 1, l.c_str()));
        entries.push_back(TVeCommandEntry{static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]),
                                          static_cast<uint8_t>(v[2]), static_cast<uint8_t>(v[3]),
                                          static_cast<uint16_t>(v[4])});
    }
    // The name and the entries change only here, after every line has passed, so a file that fails
    // leaves the table as it was.
    TableName = lines[0];
    FEntries = std::move(entries);
}

void TVeCommandTable::SaveToTextFile(const std::string& FileName) const {
    std::string out = TableName + "\r\n";
    // Each field is wider than its largest value (3 digits in 4, 5 in 6), so the fields always
    // stay separated by spaces and the output loads back.
    for (const auto& e : FEntries) out += Fmt("%4u%4u%4u%4u%6u\r\n", e.Key1, e.SS1, e.Key2, e.SS2, e.Cmd);
    WriteFileAtomic(FileName, out);
}

// ---------------------------------------------------------------------------------------------

TVeCommandProcessor::TVeCommandProcessor() {
    // Translate tries the tables in list order, so Default comes first and wins over the others on
    // a shared key.
    FTables.push_back(DefaultCommandTable());
    FTables.push_back(WordStarCommandTable());
    FTables.push_back(GridCommandTable());
}

TVeCommandTable& TVeCommandProcessor::Table(int index) {
    if (index < 0 || index >= TableCount()) throw ETableNotFound();
    return *FTables[static_cast<size_t>(index)];
}

std::string TVeCommandProcessor::UniqueName(const std::string& name) const {
    // Trailing digits are cut to find the base, keeping at least one character, and names are
    // compared without letter case. With "Default" and "Default1" taken, "Default" becomes
    // "Default2"; a name whose base is free is returned unchanged.
    std::string base = name;
    while (base.size() > 1 && std::isdigit(static_cast<unsigned char>(base.back()))) base.pop_back();
    auto taken = [&](const std::string& n) {
        for (const auto& t : FTables)
            if (AnsiSameText(t->TableName, n)) return true;
        return false;
    };
    if (!taken(base)) return name;
    for (int i = 1;; ++i) {
        std::string candidate = base + std::to_string(i);
        if (!taken(candidate)) return candidate;
    }
}

void TVeCommandProcessor::AddTable(std::unique_ptr<TVeCommandTable> table) {
    table->TableName = UniqueName(table->TableName);
    FTables.push_back(std::move(table));
}

int TVeCommandProcessor::CreateTable(const std::string& Name, bool Active) {
    auto t = std::make_unique<TVeCommandTable>();
    t->TableName = Name;
    t->IsActive = Active;
    AddTable(std::move(t));
    return TableCount() - 1;
}

// Letter case is ignored; the first table with the name is returned, or null when there is none.
TVeCommandTable* TVeCommandProcessor::GetTableByName(const std::string& Name) {
    for (auto& t : FTables)
        if (AnsiUpperCase(t->TableName) == AnsiUpperCase(Name)) return t.get();
    return nullptr;
}

void TVeCommandProcessor::AddCommand(const std::string& TableName, const TVeCommandEntry& e) {
    TVeCommandTable* t = GetTableByName(TableName);
    if (!t) throw ETableNotFound();
    // Throws before adding when the table is missing or when an entry with the same keys is
    // already there.
    if (t->IndexOfKeys(e) >= 0) throw EDuplicateCommand();
    t->AddEntry(e);
}

int TVeCommandProcessor::LoadTableFromFile(const std::string& FileName) {
    auto t = std::make_unique<TVeCommandTable>();
    t->LoadFromTextFile(FileName);  // on failure the new table goes and the error passes on
    AddTable(std::move(t));
    return TableCount() - 1;
}

void TVeCommandProcessor::SaveTableToFile(const std::string& Name, const std::string& FileName) {
    if (TVeCommandTable* t = GetTableByName(Name)) t->SaveToTextFile(FileName);
}

void TVeCommandProcessor::ResetState() {
    FState = 0;
    FSavedKey = FSavedShift = 0;
}

uint16_t TVeCommandProcessor::TranslateIn(const TVeCommandTable& t, uint8_t Key, uint8_t Shift) {
    // Here the key is taken as a first key. The first entry with that exact key and shift wins,
    // and if it has a second key the processor starts waiting, so a one-key entry later in the
    // list with the same first key is never reached.
    if (FState != 1) {
        for (const auto& e : t.Entries()) {
            if (e.Key1 != Key || e.SS1 != Shift) continue;
            if (e.Key2 != 0) {
                FState = 1;
                FSavedKey = Key;
                FSavedShift = Shift;
                return vcWaitSecond;
            }
            if (e.Cmd == ccCtrlChar) FState = 2;
            return e.Cmd;
        }
        return 0;
    }
    for (const auto& e : t.Entries()) {
        if (e.Key1 != FSavedKey || e.SS1 != FSavedShift || e.Key2 != Key) continue;
        // vssNoneOrCtrl accepts the second key with no shift bits or with Ctrl alone. After Ctrl+Q
        // in the WordStar table, S and Ctrl+S both give ccHome, but Shift+S does not.
        if (e.SS2 == Shift || (e.SS2 == vssNoneOrCtrl && (Shift == 0 || Shift == ssCtrlBit))) {
            FState = e.Cmd == ccCtrlChar ? 2 : 0;
            return e.Cmd;
        }
    }
    // State 1 is kept so that the remaining tables can still match the second key; Translate
    // clears it when none does.
    return 0;
}

uint16_t TVeCommandProcessor::Translate(uint8_t Key, uint8_t Shift) {
    switch (Key) {
    case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_CAPITAL: case VK_NUMLOCK: case VK_SCROLL:
        // Modifier and lock keys pressed alone neither cancel a pending two-key sequence nor count
        // as commands.
        return FState == 1 ? vcWaitSecond : vcKeyNotCommand;
    default:
        break;
    }
    // The key after ccCtrlChar is returned as not a command, whatever it is, and the state goes
    // back to 0.
    if (FState == 2) {
        FState = 0;
        return vcKeyNotCommand;
    }
    const uint8_t before = FState;
    for (const auto& t : FTables) {
        if (!t->IsActive) continue;
        if (uint16_t r = TranslateIn(*t, Key, Shift)) return r;
    }
    // When no active table matches, a key that was meant as a second key is dropped (vcDiscardKey)
    // instead of being passed on, and the state returns to 0.
    FState = 0;
    return before == 1 ? vcDiscardKey : vcKeyNotCommand;
}
