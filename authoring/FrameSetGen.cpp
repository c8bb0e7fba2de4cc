/*
 * Writes a frame designer's split as FRAMESET and FRAME lines. FrameSetLines opens the top
 * FRAMESET with FrameSetTag and hands each part to WritePart. WritePart writes either one FRAME or
 * a nested FRAMESET in the other direction with its frames. FrameSetLines then closes the set and
 * adds a NOFRAMES block. Only one level of nesting is written: the parts of a nested part become
 * FRAME lines whatever Parts they hold.
 */
#include "FrameSetGen.h"

#include "TagBuild.h"

namespace {

std::string Indent(int level) { return std::string(4 * static_cast<size_t>(level), ' '); }

// Each share is truncated; the rest makes the sum 100. An area without size gives 0 shares.
std::string FrameSetTag(const TFramePart& set, bool rows, int level) {
    const int whole = rows ? set.Height : set.Width;
    std::string line = Indent(level) + (rows ? "<FrameSet Rows=\"" : "<FrameSet Cols=\"");
    int sum = 0;
    for (size_t i = 0; i + 1 < set.Parts.size(); ++i) {
        const TFramePart& p = set.Parts[i];
        // Shares are truncated and the last part gets 100 minus their sum; e.g. heights 100, 100
        // and 100 in 300 give "33%,33%,34%". A whole of 0 gives 0% to every part but the last,
        // which gets 100%.
        const int share = whole > 0 ? (rows ? p.Height : p.Width) * 100 / whole : 0;
        sum += share;
        line += std::to_string(share) + "%,";
    }
    return line + std::to_string(100 - sum) + "%\">";
}

void WritePart(const TFramePart& part, bool rows, int level, std::vector<std::string>& out) {
    if (part.Parts.empty()) {
        out.push_back(FrameLine(part.Frame, level));
        return;
    }
    ++level;
    // The nested set flips direction and sits one level deeper, so its tag gets four blanks and
    // its frames eight.
    out.push_back(FrameSetTag(part, !rows, level));
    for (const TFramePart& inner : part.Parts) out.push_back(FrameLine(inner.Frame, level));
    out.push_back(Indent(level) + "</FRAMESET>");
}

}  // namespace

std::string FrameLine(const TFrameProps& f, int level) {
    std::string line = Indent(level) + "    <FRAME";
    line += " SRC = \"" + EncodeAttrValue(f.Url) + "\"";
    if (!f.Name.empty()) line += " NAME=\"" + EncodeAttrValue(f.Name) + "\"";
    if (f.MarginHeight != 0) line += " MARGINHEIGHT=\"" + std::to_string(f.MarginHeight) + "\"";
    if (f.MarginWidth != 0) line += " MARGINWIDTH=\"" + std::to_string(f.MarginWidth) + "\"";
    if (f.NoResize) line += " NORESIZE";
    // Any Scrolling other than 1 or 2 writes no SCROLLING.
    if (f.Scrolling == 1) line += " SCROLLING=\"YES\"";
    else if (f.Scrolling == 2) line += " SCROLLING=\"NO\"";
    return line + ">";
}

std::vector<std::string> FrameSetLines(const TFramePart& area, bool rows) {
    std::vector<std::string> out;
    // An unsplit area yields no lines at all, not even a single FRAME.
    if (area.Parts.empty()) return out;
    out.push_back(FrameSetTag(area, rows, 0));
    for (const TFramePart& part : area.Parts) WritePart(part, rows, 0, out);
    out.push_back("</FRAMESET>");
    out.push_back("<NOFRAMES>");
    out.push_back("<!-- Add code here for browsers that do not support frames -->");
    out.push_back("</NOFRAMES>");
    return out;
}
