#pragma once
// The address and host histories of the link and open-URL dialogs: plain text files, one entry
// a line. A missing or unreadable file is an empty list; a save replaces the file atomically.

#include <string>

#include "platform/Classes.h"

// The file's lines; an empty list when the file does not exist or cannot be read.
void LoadHistory(const std::string& fileName, TStringList& list);
// Appends entry unless it is empty or already listed (exactly as written); true when it was added.
bool AddHistoryEntry(TStringList& list, const std::string& entry);
// Writes the list; a failure raises the stream error with the file's name.
void SaveHistory(const std::string& fileName, const TStringList& list);
// Adds the entry and saves the list when it was new.
void RememberHistoryEntry(const std::string& fileName, TStringList& list, const std::string& entry);
