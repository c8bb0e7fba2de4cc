/*
 * Stores the FTP site list and preferences in settings sections and keeps site passwords in the
 * secret store. It also holds small helpers for host:port text, transfer type, local names and
 * progress texts. LoadFtpSites and SaveFtpSites share one layout: numbered sections from "1" with
 * no gaps, where the list ends at the first section without an Entry. Passwords are keyed by user
 * and host only, so two sites with the same user and host share one stored password.
 */
#include "FtpSites.h"

#include "engine/Setup.h"
#include "platform/Registry.h"
#include "platform/SecretStore.h"
#include "platform/SysUtils.h"

const char* const kDefaultFtpEMail = "guest@example.com";

std::string FtpServersKey() { return Setup::GetRegistryKeyPath() + "\\FTP Servers"; }
std::string FtpPrefsKey() { return Setup::GetRegistryKeyPath() + "\\FTP"; }

// User u at host h gives the key "ftp/u@h".
std::string FtpSiteSecretKey(const TConfigEntry& site) {
    return "ftp/" + site.UserName + "@" + site.HostName;
}

std::vector<TConfigEntry> LoadFtpSites() {
    std::vector<TConfigEntry> sites;
    TRegIniFile ini(FtpServersKey());
    // Sections are read "1", "2", "3" and so on; the first empty Entry stops the loop, so a gap
    // hides every later site.
    for (int i = 1;; ++i) {
        const std::string section = IntToStr(i);
        TConfigEntry e;
        e.Entry = ini.ReadString(section, "Entry", "");
        if (e.Entry.empty()) break;
        e.HostName = ini.ReadString(section, "Hostname", "");
        e.UserName = ini.ReadString(section, "Username", "");
        e.Directory = ini.ReadString(section, "Directory", "");
        e.Anonymous = ini.ReadBool(section, "Anonymous", false);
        // A password left in the settings by an earlier version moves to the keyring.
        if (ini.ValueExists(section, "Password")) {
            const std::string clear = ini.ReadString(section, "Password", "");
            // An empty cleartext password is only deleted, never copied into the keyring.
            if (!clear.empty()) TSecretStore::Write(FtpSiteSecretKey(e), clear);
            ini.DeleteKey(section, "Password");
        }
        // Read after the move above, so a password migrated just now is returned at once.
        e.Password = TSecretStore::Read(FtpSiteSecretKey(e));
        sites.push_back(std::move(e));
    }
    return sites;
}

void SaveFtpSites(const std::vector<TConfigEntry>& sites) {
    TRegIniFile ini(FtpServersKey());
    for (size_t i = 0; i < sites.size(); ++i) {
        const TConfigEntry& e = sites[i];
        const std::string section = IntToStr(static_cast<int64_t>(i) + 1);
        ini.WriteString(section, "Entry", e.Entry);
        ini.WriteString(section, "Hostname", e.HostName);
        ini.WriteString(section, "Username", e.UserName);
        ini.WriteString(section, "Directory", e.Directory);
        ini.WriteBool(section, "Anonymous", e.Anonymous);
        // Drops a cleartext value left in a section that is being rewritten.
        if (ini.ValueExists(section, "Password")) ini.DeleteKey(section, "Password");
        // Writes when the site has a password, or when one is stored and must be replaced by the
        // empty one; a site with neither creates no keyring entry.
        if (!e.Password.empty() || !TSecretStore::Read(FtpSiteSecretKey(e)).empty())
            TSecretStore::Write(FtpSiteSecretKey(e), e.Password);
    }
    // The list ends at the first missing section: the ones after a shortened list go.
    for (int i = static_cast<int>(sites.size()) + 1; ini.KeyExists(IntToStr(i)); ++i) ini.EraseSection(IntToStr(i));
}

std::string ReadFtpPref(const std::string& name) {
    TRegIniFile ini(FtpPrefsKey());
    // Only "E-Mail Address" has a non-empty default; any other name defaults to "".
    return ini.ReadString("Settings", name, name == "E-Mail Address" ? kDefaultFtpEMail : "");
}

void WriteFtpPref(const std::string& name, const std::string& value) {
    TRegIniFile ini(FtpPrefsKey());
    ini.WriteString("Settings", name, value);
}

void SplitFtpHost(const std::string& text, std::string& host, std::string& port) {
    const std::string t = Trim(text);
    // Comparing rfind with find accepts exactly one colon. "host:21" gives host "host" and port
    // "21". "host:0", "host:x" or text with two colons is taken whole as the host, with port
    // "ftp".
    const size_t colon = t.rfind(':');
    int32_t n = 0;
    if (colon != std::string::npos && t.find(':') == colon && TryStrToInt(t.substr(colon + 1), n) && n > 0 && n < 65536) {
        host = t.substr(0, colon);
        port = IntToStr(n);
    } else {
        host = t;
        port = "ftp";
    }
}

bool IsTextTransferName(const std::string& fileName) {
    const std::string ext = ExtractFileExt(ExtractFileName(fileName));
    for (const char* t : {".htm", ".html", ".css", ".txt"})
        if (SameFileExt(ext, t)) return true;
    return false;
}

std::string CheckedLocalComponent(const std::string& remoteName) {
    if (remoteName.empty() || remoteName == "." || remoteName == "..") return {};
    // Built with length 3 so the NUL is in the set; the literal alone would end at it.
    if (remoteName.find_first_of(std::string("/\\\0", 3)) != std::string::npos) return {};
    return remoteName;
}

TProgressTexts ProgressTexts(int64_t count, int64_t total, int64_t elapsedMs) {
    TProgressTexts t;
    int64_t rate = 0;
    // Below 32768 bytes the multiply comes first: 20000 bytes in 3000 ms gives 6666 bytes/s. Above
    // that, dividing first works in whole bytes per millisecond: 100000 bytes in 3000 ms gives 33
    // * 1000 = 33000.
    if (elapsedMs != 0) rate = count < 32768 ? count * 1000 / elapsedMs : count / elapsedMs * 1000;
    // A zero rate, from nothing received or elapsedMs 0, shows 00:00:00 instead of dividing by
    // zero.
    const int64_t remaining = rate != 0 ? (total - count) / rate : 0;
    // 51200 of 102400 gives 50.
    t.Percent = total > 0 ? static_cast<int>(count * 100 / total) : 100;
    t.Status = IntToStr(count / 1000) + "K of " + IntToStr(total / 1000) + "K   (" + IntToStr(t.Percent) + "%)";
    // A count past total makes remaining negative; it is clamped so no clock part is negative.
    const int64_t r = remaining < 0 ? 0 : remaining;
    // 3725 seconds remaining shows 01:02:05.
    t.TimeRemaining = Fmt("%2.2d:%2.2d:%2.2d   (%dK/sec)", static_cast<int>(r / 3600), static_cast<int>(r / 60 % 60),
                          static_cast<int>(r % 60), static_cast<int>(rate / 1000));
    return t;
}
