/*
 * Converts dialog field values into start tags and reads attribute values back out of existing
 * tags. Writing escapes only the double quote and reading undoes only that escape, so a value
 * passes through both unchanged. THTMLTag parses the tag text for the element name and attributes.
 * The remaining routines are small helpers: link addresses, syntax-check result lines, and FONT
 * SIZE and FACE values.
 */
#include "TagBuild.h"

#include <cctype>

#include "engine/parsutil.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

std::string EncodeAttrValue(const std::string& value) { return StringReplaceAll(value, "\"", "&quot;"); }

// Works in one pass. At each '&' it compares the next six characters with "&quot;" ignoring letter
// case, and near the end the view's substr just returns fewer characters. Example: "a&QUOT;b"
// gives a"b, while "&amp;" is copied as it stands.
std::string DecodeAttrValue(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size();) {
        if (value[i] == '&' && SameText(std::string_view(value).substr(i, 6), "&quot;")) {
            out += '"';
            i += 6;
        } else {
            out += value[i++];
        }
    }
    return out;
}

std::string BuildStartTag(const std::string& element, const std::vector<TTagAttr>& attrs, bool close) {
    std::string s = "<" + element;
    for (const TTagAttr& a : attrs) {
        // An empty value leaves the whole attribute out, so an afBare flag such as NOSHADE is
        // written only when its field holds some text.
        if (a.Value.empty()) continue;
        switch (a.Form) {
        case afQuoted: s += " " + a.Name + "=\"" + EncodeAttrValue(a.Value) + "\""; break;
        case afPlain: s += " " + a.Name + "=" + EncodeAttrValue(a.Value); break;
        case afBare: s += " " + a.Name; break;
        }
    }
    if (close) s += ">";
    return s;
}

std::string TagElement(const std::string& tagText) {
    const std::string t = Trim(tagText);
    // The text is trimmed first, so leading blanks are allowed. Anything shorter than "<x" or not
    // opening with '<' is not a tag.
    if (t.size() < 2 || t[0] != '<') return std::string();
    return UpperCase(THTMLTag(t).Name);
}

bool IsTagOf(const std::string& tagText, const std::string& element) {
    // The empty-element guard matters because TagElement returns "" for non-tags, which would
    // otherwise match an empty element.
    return !element.empty() && TagElement(tagText) == UpperCase(element);
}

std::string ReadAttr(const std::string& tagText, const std::string& attr) {
    return DecodeAttrValue(THTMLTag(Trim(tagText)).GetAttrValue(attr));
}

bool HasAttr(const std::string& tagText, const std::string& attr) {
    const THTMLTag tag(Trim(tagText));
    for (int i = 0; i < tag.Attributes.Count(); ++i)
        if (SameText(tag.Attributes[i].Name, attr)) return true;
    return false;
}

std::string BuildURL(const std::string& type, const std::string& host, const std::string& file) {
    return host.empty() ? type + file : type + host + "/" + file;
}

bool ParseSyntaxLine(const std::string& line, int& lineNo, int& column) {
    if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) return false;
    const size_t c1 = line.find(':');
    if (c1 == std::string::npos) return false;
    const size_t c2 = line.find(':', c1 + 1);
    if (c2 == std::string::npos) return false;
    const std::string a = line.substr(0, c1), b = line.substr(c1 + 1, c2 - c1 - 1);
    auto digits = [](const std::string& s) {
        // At most nine digits keeps the number below 2^31, so StrToInt cannot overflow. Example:
        // "12:5: msg" gives a = "12" and b = "5".
        if (s.empty() || s.size() > 9) return false;
        for (char c : s)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        return true;
    };
    if (!digits(a) || !digits(b)) return false;
    lineNo = StrToInt(a);
    column = StrToInt(b);
    return true;
}

std::string BuildMarqueeTag(const TMarqueeFields& f) {
    return BuildStartTag("MARQUEE", {{"ALIGN", f.Align},
                                     {"BEHAVIOR", f.Behavior},
                                     {"DIRECTION", f.Direction},
                                     {"SCROLLAMOUNT", f.ScrollAmount},
                                     {"SCROLLDELAY", f.ScrollDelay},
                                     {"LOOP", f.Loop},
                                     {"HEIGHT", f.Height},
                                     {"WIDTH", f.Width},
                                     {"VSPACE", f.VSpace},
                                     {"HSPACE", f.HSpace},
                                     {"BGCOLOR", f.BgColor}});
}

std::string JoinFontFaces(const std::vector<std::string>& faces) {
    std::string s;
    for (size_t i = 0; i < faces.size() && i < 3; ++i) s += (i ? "," : "") + faces[i];
    return s;
}

std::string FontSizeValue(int size, bool absolute) {
    // Absolute drops the sign, so -2 gives "2". Relative gives 0 as "0", -1 as "-1" and 3 as "+3".
    if (absolute) return IntToStr(size < 0 ? -size : size);
    return size < 1 ? IntToStr(size) : "+" + IntToStr(size);
}

bool ReadFontSize(const std::string& value, int& size, bool& absolute) {
    const std::string v = Trim(value);
    if (v.empty()) return false;
    // Only a leading '+' is cut before parsing, and a '-' stays for TryStrToInt. "-2" gives -2
    // relative, "+3" gives 3 relative, and "4" gives 4 absolute.
    absolute = v[0] != '+' && v[0] != '-';
    const std::string digits = v[0] == '+' ? v.substr(1) : v;
    int32_t n = 0;
    if (!TryStrToInt(digits, n)) return false;
    size = n;
    return true;
}

bool FaceListHolds(const std::string& faceValue, const std::string& face) {
    // A comma is appended to both texts so the last face also ends in a separator. "Verdana"
    // matches because "VERDANA," occurs in "ARIAL,VERDANA,". Pos returns 0 when the text is
    // absent.
    return !face.empty() && Pos(AnsiUpperCase(face) + ",", AnsiUpperCase(faceValue) + ",") != 0;
}
