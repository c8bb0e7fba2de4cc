#pragma once
// What the FTP window and the upload dialog keep between runs: the stored list of FTP sites
// (settings key + "\FTP Servers", one section "1", "2", ... per site) and the FTP preferences
// (settings key + "\FTP", section "Settings"). Passwords live only in the system keyring (the
// secret store), under the site's user and host; the settings file never holds one. A password
// found there from an earlier version moves to the keyring when the list is read.
//
// Also the small rules shared by the FTP window and the upload dialog: the transfer type by file
// extension, the checked local name of a remote file, and the progress texts.

#include <cstdint>
#include <string>
#include <vector>

struct TConfigEntry {
    std::string Entry;  // display name
    std::string HostName, UserName, Password, Directory;
    bool Anonymous = false;
};

// The settings key of the site list and of the preferences.
std::string FtpServersKey();
std::string FtpPrefsKey();

// The stored sites in list order (up to the first section whose "Entry" is missing or empty).
std::vector<TConfigEntry> LoadFtpSites();
// Writes the sites as sections "1" to n and removes the sections after them.
void SaveFtpSites(const std::vector<TConfigEntry>& sites);
// The keyring name of a site's password.
std::string FtpSiteSecretKey(const TConfigEntry& site);

// "Download Folder", "E-Mail Address" of section "Settings": the value, or its default.
std::string ReadFtpPref(const std::string& name);
void WriteFtpPref(const std::string& name, const std::string& value);
extern const char* const kDefaultFtpEMail;

// "host" or "host:port" (as the host box may hold it) into host and port ("ftp" when none).
void SplitFtpHost(const std::string& text, std::string& host, std::string& port);

// True for the names sent as text (ASCII type): .htm, .html, .css and .txt in any letter case.
bool IsTextTransferName(const std::string& fileName);

// A remote name as one local name component: empty when it cannot be one ("", ".", "..", a
// '/', a '\' or a NUL in it).
std::string CheckedLocalComponent(const std::string& remoteName);

// The progress display of a transfer: count bytes of total after elapsedMs.
struct TProgressTexts {
    int Percent = 0;
    std::string Status;         // "51K of 102K   (50%)"
    std::string TimeRemaining;  // "00:00:01   (51K/sec)"
};
// An empty file (total 0) shows 100%.
TProgressTexts ProgressTexts(int64_t count, int64_t total, int64_t elapsedMs);
