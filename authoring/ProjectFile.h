#pragma once
// The project file (*.prj) and what the project window reads from the files it lists.
//
// A project file is CR LF text: the line "[Files]", one "File=" line per project file (a full
// path), then the INI section "[Options]" with "Host", "Username", "Password", "Directory" and
// "SITE Command". The password is not kept there: it lives in the keyring (the secret store)
// under the project's full path, and the "Password" field is written empty. A file from an
// older version may still hold a scrambled password in that field; reading it moves the
// password to the keyring and rewrites the file with the field empty.

#include <string>
#include <vector>

// The kinds of tree node, which are the image indexes of the project tree.
enum TProjectNodeKind {
    pnFile = 0,      // a project file, or a local link found in a file
    pnRoot = 1,      // the project
    pnExternal = 2,  // a link to "http:", "https:", "ftp:", "gopher:", "news:" or "mailto:"
    pnPicture = 3,   // IMG SRC or BODY BACKGROUND
    pnAnchor = 4     // a local link that holds "#"
};

extern const char* const kDefaultSiteCommand;  // "chmod 644"

struct TProjectOptions {
    std::string Host, Username, Password, Directory;
    std::string SiteCommand = kDefaultSiteCommand;
};

struct TProjectData {
    std::vector<std::string> Files;  // the "File=" lines, in order
    TProjectOptions Options;         // Password: the clear text of a legacy field, else ""
};

// Reads the text of a project file. Each line that starts with "File=" gives a file; the
// options come from section "Options" (names without regard to case; "SITE Command" defaults to
// "chmod 644" when the key is missing). A legacy password field is unscrambled; one that cannot
// be reads as no password.
TProjectData ParseProjectFile(const std::string& text);
// The text of a project file; the "Password" field is always written empty.
std::string FormatProjectFile(const TProjectData& data);

// The keyring name of a project's password: the project file's full path.
std::string ProjectSecretKey(const std::string& projectFile);
// Reads the project file (raising EFOpenError when it cannot be read). The password comes from
// the keyring; a password found in the file moves there first and the file is rewritten with
// the field empty.
TProjectData LoadProject(const std::string& projectFile);
// Writes the project file atomically (raising EFCreateError on failure; the old file stays whole)
// and keeps the password in the keyring (an empty password removes it).
void SaveProject(const std::string& projectFile, const TProjectData& data);

// --- links

struct TProjectLink {
    std::string Text;
    TProjectNodeKind Kind = pnFile;
};

// The links and pictures of an HTML text in order: A HREF (pnExternal with a scheme, pnAnchor
// with a "#", else pnFile), IMG SRC and BODY BACKGROUND (pnPicture). Line ends and tabs inside a
// tag count as blanks; an empty value gives no link.
std::vector<TProjectLink> ScanLinks(const std::string& html);
// The kind of an A HREF value.
TProjectNodeKind LinkKind(const std::string& href);

// The full path a local link names, read against the folder of the page it was found in (an
// absolute link stays as it is); "." and ".." folded. For an anchor link the part before the
// "#" counts, and an empty part names the page itself.
std::string ResolveLink(const std::string& pagePath, const std::string& link);
// The path with symbolic links resolved, "" when the file does not exist: two names of one file
// give the same canonical path.
std::string CanonicalPath(const std::string& path);
