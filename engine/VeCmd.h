#pragma once
// Key-to-command tables of the editor. A table maps one key, or a two-key sequence, each with
// its shift state, to a 16-bit command code; the processor holds an ordered list of named tables
// and translates keys by searching the active ones in order.
//
// Translation results besides command codes: vcKeyNotCommand 252 (process the key as a key),
// vcDiscardKey 254 (the second key completed no sequence), vcWaitSecond 255 (the first key of a
// sequence: wait for the second).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VeExcpt.h"

// Command codes 0..75 of the editor; 256 and up are user commands.
enum TVeCommand : uint16_t {
    ccNone = 0, ccBack, ccBotOfPage, ccBotRightCell, ccCompleteDate, ccCompleteTime, ccCopy, ccCtrlChar,
    ccCut, ccDec, ccDel, ccDelBol, ccDelEol, ccDelLine, ccDelWord, ccDown, ccEnd, ccExtendDown,
    ccExtendEnd, ccExtendHome, ccExtendLeft, ccExtendPgDn, ccExtendPgUp, ccExtendRight, ccExtendUp,
    ccExtBotOfPage, ccExtFirstPage, ccExtLastPage, ccExtTopOfPage, ccExtWordLeft, ccExtWordRight,
    ccFirstPage, ccGotoMarker0, ccGotoMarker9 = ccGotoMarker0 + 9, ccHome, ccInc, ccIns, ccLastPage,
    ccLeft, ccNewLine, ccNextPage, ccPageLeft, ccPageRight, ccPaste, ccPrevPage, ccRedo, ccRestore,
    ccRight, ccScrollDown, ccScrollUp, ccSetMarker0, ccSetMarker9 = ccSetMarker0 + 9, ccTab,
    ccTableEdit, ccTopLeftCell, ccTopOfPage, ccUndo, ccUp, ccWordLeft, ccWordRight,
    ccChar = 249,            // a typed character (ProcessCommand's Ch)
    vcKeyNotCommand = 252,
    vcDiscardKey = 254,
    vcWaitSecond = 255,
    ccUserFirst = 256,
};
static_assert(ccWordRight == 75 && ccTab == 68 && ccHome == 42 && ccUndo == 72);

constexpr uint8_t vssNoneOrCtrl = 128;  // SS2: the second key with no shift or with Ctrl

// One entry (6 bytes): Key1 and SS1, Key2 (0: a single key) and SS2, the command.
struct TVeCommandEntry {
    uint8_t Key1 = 0, SS1 = 0, Key2 = 0, SS2 = 0;
    uint16_t Cmd = 0;
    // The four key bytes as one value, Key1 in the low byte: identifies an entry.
    uint32_t Keys() const { return Key1 | (SS1 << 8) | (Key2 << 16) | (static_cast<uint32_t>(SS2) << 24); }
    bool operator==(const TVeCommandEntry&) const = default;
};

class TVeCommandTable {
public:
    TVeCommandTable();  // named "(Unknown)", active
    std::string TableName;
    bool IsActive = true;

    int AddEntry(const TVeCommandEntry& e);
    void InsertEntry(int index, const TVeCommandEntry& e);
    void PutEntry(int index, const TVeCommandEntry& e);
    void DeleteEntry(int index);
    // First entry with the same four key bytes (the command is not compared); -1 when none.
    int IndexOfKeys(const TVeCommandEntry& e) const;
    TVeCommandEntry GetEntry(int index) const;
    int Count() const { return static_cast<int>(FEntries.size()); }
    void Clear() { FEntries.clear(); }
    const std::vector<TVeCommandEntry>& Entries() const { return FEntries; }

    // Text file: line 1 the name, then one entry a line as five decimal numbers (Key1, SS1, Key2,
    // SS2 in fields of width 4, Cmd of width 6), CR LF line ends. Loading replaces the table
    // only when the whole file is sound; a wrong line raises EReadError naming the file and line.
    void LoadFromTextFile(const std::string& FileName);
    void SaveToTextFile(const std::string& FileName) const;

private:
    std::vector<TVeCommandEntry> FEntries;
};

// The built-in tables, in the order a new processor holds them.
std::unique_ptr<TVeCommandTable> DefaultCommandTable();   // "Default", 64 entries, active
std::unique_ptr<TVeCommandTable> WordStarCommandTable();  // "WordStar", 40 entries, inactive
std::unique_ptr<TVeCommandTable> GridCommandTable();      // "Grid", 38 entries, inactive

class TVeCommandProcessor {
public:
    TVeCommandProcessor();  // the three built-in tables; only "Default" active

    int TableCount() const { return static_cast<int>(FTables.size()); }
    TVeCommandTable& Table(int index);  // ETableNotFound when out of range
    // Gives the table a unique name and appends it (the processor owns it).
    void AddTable(std::unique_ptr<TVeCommandTable> table);
    int CreateTable(const std::string& Name, bool Active);
    // ETableNotFound without such a table; EDuplicateCommand when the keys are taken.
    void AddCommand(const std::string& TableName, const TVeCommandEntry& e);
    TVeCommandTable* GetTableByName(const std::string& Name);  // without regard to case
    void Clear() { FTables.clear(); }
    int LoadTableFromFile(const std::string& FileName);
    void SaveTableToFile(const std::string& Name, const std::string& FileName);

    // A key and its shift bits (2 Shift, 4 Ctrl, 8 Alt) to a command code or 252/254/255.
    uint16_t Translate(uint8_t Key, uint8_t Shift);
    void ResetState();
    uint8_t State() const { return FState; }  // 0 idle, 1 first key seen, 2 control character pending

private:
    std::string UniqueName(const std::string& name) const;
    uint16_t TranslateIn(const TVeCommandTable& t, uint8_t Key, uint8_t Shift);
    std::vector<std::unique_ptr<TVeCommandTable>> FTables;
    uint8_t FState = 0;
    uint8_t FSavedKey = 0, FSavedShift = 0;
};
