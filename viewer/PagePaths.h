#pragma once
// File names and URLs of the renderer: links, image sources and base folders as Linux paths.

#include <string>
#include <string_view>

// Decodes %XX escapes in one pass from left to right. An escape that is not two hexadecimal
// digits stays as written, "%00" stays as written (no NUL enters a name), and a decoded '%' is
// never read again ("%2541" gives "%41"). A name that begins with '%' is left unchanged.
// Never raises.
void DecodePercent(std::string& s);

// A link or source name as a local path: percent-decoded, and a "file://" (or
// "file://localhost") prefix removed so that file:///home/a%20b/c.htm gives /home/a b/c.htm.
// A name without '/' is only decoded.
std::string HTMLToDos(std::string_view fileName);
// As HTMLToDos; a result that begins with '/' (a name from the server's root) gets Root in front.
std::string HTMLServerToDos(std::string_view fileName, std::string_view root);

// A local path as a file URL (percent-encoded as needed), and back (empty when url is not a
// local file URL).
std::string PathToFileURL(const std::string& path);
std::string FileURLToPath(const std::string& url);

// name joined with the folder base when it is relative; "." and ".." components folded.
// An absolute name is only folded.
std::string JoinPath(std::string_view base, std::string_view name);
