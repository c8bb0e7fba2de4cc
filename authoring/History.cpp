/*
 * Keeps a history of distinct, non-empty entries in a text file and saves it only when an entry is
 * new.
 */
#include "History.h"

#include "platform/SysUtils.h"

void LoadHistory(const std::string& fileName, TStringList& list) {
    list.Clear();
    if (!FileExists(fileName)) return;
    try {
        list.LoadFromFile(fileName);
    } catch (const Exception&) {
        // Drops whatever a failed load left in the list.
        list.Clear();
    }
}

bool AddHistoryEntry(TStringList& list, const std::string& entry) {
    if (entry.empty()) return false;
    // Linear scan with exact comparison; new entries go at the end.
    for (int i = 0; i < list.Count(); ++i)
        if (list[i] == entry) return false;
    list.Add(entry);
    return true;
}

void SaveHistory(const std::string& fileName, const TStringList& list) { list.SaveToFile(fileName); }

void RememberHistoryEntry(const std::string& fileName, TStringList& list, const std::string& entry) {
    if (AddHistoryEntry(list, entry)) SaveHistory(fileName, list);
}
