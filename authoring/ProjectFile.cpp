/*
 * Reads and writes project files and pulls link targets out of the HTML pages a project lists.
 * ParseProjectFile and FormatProjectFile convert between file text and TProjectData. LoadProject
 * and SaveProject wrap those two with the keyring, so the password passes through TSecretStore
 * under ProjectSecretKey while the file's Password field is written empty. ScanLinks walks the
 * tags of a page and LinkKind sorts each A HREF. ResolveLink and CanonicalPath then turn a link
 * into a full path that can be compared with others.
 */
#include "ProjectFile.h"


#include <QFileInfo>

#include "engine/Crypt.h"
#include "engine/Stuff.h"
#include "platform/Classes.h"
#include "platform/ConfigFile.h"
#include "platform/SecretStore.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

const char* const kDefaultSiteCommand = "chmod 644";

namespace {
const char* const kOptions = "Options";

// Options may be null when the text has no Options section. def is used only when the key is
// absent, so a key written with an empty value yields "" rather than the default.
std::string OptionValue(const TConfigSection* options, const char* name, const std::string& def) {
    const TConfigValue* v = options ? options->Find(name) : nullptr;
    return v ? Trim(v->Data) : def;
}
}  // namespace

TProjectData ParseProjectFile(const std::string& text) {
    TProjectData data;
    TStringList lines;
    lines.SetText(text);
    // File= lines are taken from anywhere in the text, not only under [Files]. Each keeps
    // everything after the five-character prefix, untrimmed.
    for (const std::string& line : lines.ToVector())
        if (line.starts_with("File=")) data.Files.push_back(line.substr(5));
    TConfigData ini;
    std::string error;
    ini.Parse(text, false, error);  // a damaged line ends the options; what came before counts
    const TConfigSection* options = ini.FindSection(kOptions);
    TProjectOptions& o = data.Options;
    o.Host = OptionValue(options, "Host", "");
    o.Username = OptionValue(options, "Username", "");
    o.Directory = OptionValue(options, "Directory", "");
    o.SiteCommand = OptionValue(options, "SITE Command", kDefaultSiteCommand);
    // A field that cannot be unscrambled (EConvertError) reads as no password instead of failing
    // the whole load; other exceptions still propagate.
    try {
        o.Password = Crypt::UnscrambleText(OptionValue(options, "Password", ""));
    } catch (const EConvertError&) {
        o.Password.clear();
    }
    return data;
}

std::string FormatProjectFile(const TProjectData& data) {
    // The Files section comes first and the options follow after a blank line; every line ends in
    // CR LF.
    std::string text = "[Files]\r\n";
    for (const std::string& f : data.Files) text += "File=" + f + "\r\n";
    const TProjectOptions& o = data.Options;
    text += "\r\n[Options]\r\n";
    text += "Host=" + o.Host + "\r\n";
    text += "Username=" + o.Username + "\r\n";
    // Written blank whatever data holds, which is what lets LoadProject tell a rewritten file,
    // with an empty field, from an older one.
    text += "Password=\r\n";
    text += "Directory=" + o.Directory + "\r\n";
    text += "SITE Command=" + o.SiteCommand + "\r\n";
    return text;
}

// ExpandFileName gives a relative and an absolute spelling of the same file, from the same working
// folder, one keyring entry.
std::string ProjectSecretKey(const std::string& projectFile) { return "project/" + ExpandFileName(projectFile); }

TProjectData LoadProject(const std::string& projectFile) {
    TProjectData data = ParseProjectFile(ReadFileBytes(projectFile));
    const std::string key = ProjectSecretKey(projectFile);
    if (!data.Options.Password.empty()) {
        // an older file: the password moves to the keyring and leaves the file
        TSecretStore::Write(key, data.Options.Password);
        // The rewrite keeps the files and other options as parsed. The next load therefore finds
        // the field empty and skips this branch.
        WriteFileAtomic(projectFile, FormatProjectFile(data));
    }
    // The keyring value replaces whatever was parsed, so the returned password always comes from
    // the store, which was just written when the file held one.
    data.Options.Password = TSecretStore::Read(key);
    return data;
}

void SaveProject(const std::string& projectFile, const TProjectData& data) {
    // The file is written before the keyring is touched, so a failed write raises before the
    // stored password changes.
    WriteFileAtomic(projectFile, FormatProjectFile(data));
    const std::string key = ProjectSecretKey(projectFile);
    // Writes when there is a password to keep, or when a stored one must be replaced by the empty
    // one. With nothing on either side the keyring is not touched.
    if (!data.Options.Password.empty() || !TSecretStore::Read(key).empty())
        TSecretStore::Write(key, data.Options.Password);
}

// --- links

TProjectNodeKind LinkKind(const std::string& href) {
    // Schemes are matched anywhere in the upper-cased value, not only at its start, so
    // "go.htm?to=HTTP:x" also counts as external.
    const std::string upper = UpperCase(href);
    for (const char* scheme : {"HTTP:", "HTTPS:", "FTP:", "GOPHER:", "NEWS:", "MAILTO:"})
        if (upper.find(scheme) != std::string::npos) return pnExternal;
    // Without a scheme, any "#" makes the link an anchor, including "page.htm#top"; only the
    // remaining values are local files.
    return href.find('#') != std::string::npos ? pnAnchor : pnFile;
}

std::vector<TProjectLink> ScanLinks(const std::string& html) {
    std::vector<TProjectLink> links;
    size_t i = 0;
    // Each pass takes the text between a "<" and the next ">", then moves i past it. A "<" inside
    // a tag is just part of that tag's text.
    while ((i = html.find('<', i)) != std::string::npos) {
        const size_t close = html.find('>', i + 1);
        std::string tag = html.substr(i + 1, (close == std::string::npos ? html.size() : close) - i - 1);
        i = close == std::string::npos ? html.size() : close + 1;
        if (close == std::string::npos) break;  // a tag the file does not close is not read
        // a tag may run over several lines: its line ends separate words as blanks do
        for (char& c : tag)
            if (c == '\r' || c == '\n' || c == '\t') c = ' ';
        // The element name is the text before the first blank, so "<A HREF=x>" gives "A". "</A>"
        // gives "/A" and matches nothing.
        const std::string name = UpperCase(tag.substr(0, tag.find(' ')));
        if (name == "A") {
            const std::string href = ExtractAttrValue(tag, "HREF");
            if (!href.empty()) links.push_back({href, LinkKind(href)});
        } else if (name == "IMG" || name == "BODY") {
            // BODY contributes only its BACKGROUND picture.
            const std::string src = ExtractAttrValue(tag, name == "IMG" ? "SRC" : "BACKGROUND");
            if (!src.empty()) links.push_back({src, pnPicture});
        }
    }
    return links;
}

// The part from "#" on is dropped first. "#top" then names pagePath itself, "/x.htm" is expanded
// as given, and "../img/a.gif" found in "/site/p.htm" becomes "/img/a.gif".
std::string ResolveLink(const std::string& pagePath, const std::string& link) {
    std::string file = link.substr(0, link.find('#'));
    if (file.empty()) return pagePath;
    if (file[0] == '/') return ExpandFileName(file);
    return ExpandFileName(ExtractFilePath(pagePath) + file);
}

// An empty path returns "" before Qt is asked. canonicalFilePath gives an empty string for a file
// that does not exist, and that is passed on as "".
std::string CanonicalPath(const std::string& path) {
    if (path.empty()) return {};
    const QString canonical = QFileInfo(PathToQ(path)).canonicalFilePath();
    return canonical.isEmpty() ? std::string() : PathFromQ(canonical);
}
