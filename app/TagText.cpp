#include "TagText.h"

#include <algorithm>

#include "engine/EntTab.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

std::string RemoveTagsNamed(std::string_view Text, std::string_view Name) {
    std::string out;
    out.reserve(Text.size());
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == '<' && Text.substr(i + 1, Name.size()) == Name) {
            const size_t close = Text.find('>', i);
            if (close == std::string_view::npos) break;
            i = close;
            continue;
        }
        out.push_back(Text[i]);
    }
    return out;
}

bool FindNextEntity(std::string_view Line, size_t From, size_t& Start, size_t& End) {
    const size_t amp = Line.find('&', From);
    if (amp == std::string_view::npos) return false;
    const size_t semi = Line.find(';', amp);
    if (semi == std::string_view::npos) return false;
    Start = Line.rfind('&', semi);
    End = semi + 1;
    return true;
}

int EntityCharacter(const std::string& Entity) {
    if (Entity == "&nbsp;") return 0xA0;
    if (Entity == "&shy;") return 0xAD;
    int code = EntityCodeOf(Entity);
    if (code > 255) {
        unsigned char b = 0;
        if (!UnicodeToWin1252(static_cast<char32_t>(code), b)) return -1;
        code = b;
    }
    if (code == '<' || code == '>' || code == '&' || code == '"') return -1;
    return code;
}

std::string TagElementName(const std::string& TagText) {
    if (TagText.size() < 2) return std::string();
    std::string t = TagText;
    t.back() = ' ';
    const size_t blank = t.find(' ', 1);
    return AnsiUpperCase(t.substr(1, blank == std::string::npos ? std::string::npos : blank - 1));
}

bool TagHasAttribute(const std::string& TagText, const std::string& Attr) {
    return AnsiUpperCase(TagText).find(" " + AnsiUpperCase(Attr)) != std::string::npos;
}

void TagAround(std::string_view Text, size_t SelStart, size_t SelEnd, size_t& TagStart, size_t& TagEnd) {
    const size_t open = SelEnd == 0 ? std::string_view::npos : Text.rfind('<', SelEnd - 1);
    const size_t close = Text.find('>', SelStart);
    TagStart = open == std::string_view::npos ? SelEnd : open;
    TagEnd = close == std::string_view::npos ? SelStart : close + 1;
}

TDocumentText::TDocumentText(TParaList& store) {
    for (TParaNode* n = store.Head(); n; n = n->Next) {
        Starts.push_back(Text.size());
        Text.append(n->View());
        Text.push_back('\n');
    }
    Upper = AnsiUpperCase(Text);
}

TParaPos TDocumentText::At(size_t offset) const {
    const auto it = std::upper_bound(Starts.begin(), Starts.end(), offset);
    const size_t para = static_cast<size_t>(it - Starts.begin());  // 1-based
    return TParaPos{static_cast<int32_t>(para), static_cast<int32_t>(offset - Starts[para - 1] + 1)};
}

size_t TDocumentText::Offset(TParaPos pos) const {
    return Starts[static_cast<size_t>(pos.Para - 1)] + static_cast<size_t>(pos.Pos - 1);
}

size_t TDocumentText::FindStartTag(const std::string& element, size_t from) const {
    const std::string lead = "<" + element;
    for (size_t at = Upper.find(lead, from); at != std::string::npos; at = Upper.find(lead, at + 1)) {
        const size_t after = at + lead.size();
        if (after < Upper.size() && (Upper[after] == '>' || Upper[after] == ' ' || Upper[after] == '\t' ||
                                     Upper[after] == '\n' || Upper[after] == '\r'))
            return at;
    }
    return std::string::npos;
}
