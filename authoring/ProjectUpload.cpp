/*
 * Turns the project tree's nodes into the upload list. Each existing file or picture is made
 * canonical, kept once, and given a remote name relative to the project's folder, or its bare name
 * when it lies outside. RemoteFolders then lists the folders the server needs for one such name.
 */
#include "ProjectUpload.h"

#include <set>

#include "platform/SysUtils.h"

std::vector<TUploadItem> PlanUpload(const std::string& projectFile, const std::vector<TUploadNode>& nodes) {
    std::string root = CanonicalPath(ExtractFileDir(ExpandFileName(projectFile)));
    // The trailing '/' makes the prefix test match whole folder names only: root "/p/site/" does
    // not match "/p/site2/a.htm".
    if (!root.empty() && root.back() != '/') root += '/';
    std::vector<TUploadItem> plan;
    std::set<std::string> seen;
    for (const TUploadNode& node : nodes) {
        if (node.Kind != pnFile && node.Kind != pnPicture) continue;
        if (!FileExists(node.Path)) continue;
        const std::string path = CanonicalPath(node.Path);
        if (path.empty() || !seen.insert(path).second) continue;
        TUploadItem item;
        item.LocalPath = path;
        item.Inside = !root.empty() && path.size() > root.size() && path.compare(0, root.size(), root) == 0;
        item.RemoteName = item.Inside ? path.substr(root.size()) : ExtractFileName(path);
        item.Send = item.Inside;
        plan.push_back(std::move(item));
    }
    return plan;
}

std::vector<std::string> RemoteFolders(const std::string& remoteName) {
    std::vector<std::string> folders;
    for (size_t slash = remoteName.find('/'); slash != std::string::npos; slash = remoteName.find('/', slash + 1))
        if (slash > 0) folders.push_back(remoteName.substr(0, slash));
    return folders;
}

