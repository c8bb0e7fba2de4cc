#pragma once
// What a project upload sends, and where. The project's root is the folder of its .prj file:
// the files under it keep their paths relative to it on the server (folders are created as
// needed); a file outside it goes by its bare name and only when the user ticks it in the list
// shown before anything is sent. Each file goes once, however often the tree names it.

#include <string>
#include <vector>

#include "ProjectFile.h"

// A node of the project tree, in tree order, with the full path its text names (links read
// against their page's folder).
struct TUploadNode {
    std::string Path;
    TProjectNodeKind Kind = pnFile;
};

struct TUploadItem {
    std::string LocalPath;   // the canonical path of the file
    std::string RemoteName;  // "img/logo.gif" under the root; the bare name outside it
    bool Inside = true;      // under the project's root
    bool Send = true;        // files outside the root start unticked
};

// The files of the nodes of kind pnFile and pnPicture that exist, in tree order, each once
// (compared by canonical path).
std::vector<TUploadItem> PlanUpload(const std::string& projectFile, const std::vector<TUploadNode>& nodes);

// The folders a remote name needs, outermost first: "a/b/c.gif" gives "a" and "a/b".
std::vector<std::string> RemoteFolders(const std::string& remoteName);
