// The HTML editor loading a document of any bytes, then colouring what it loaded. Loading ends in
// the text or the store's reported limit; what was loaded saves and loads again to the same
// paragraphs; a file of CR LF lines within the length limit (trailing blanks kept) saves byte
// for byte. Colouring gives one cell for each character in one of the palette's colours, for
// whole paragraphs with the state carried on and for each row as a paint shows it.
#include <cstdint>
#include <string>

#include "fuzz/FuzzApp.h"
#include "fuzz/FuzzUtil.h"
#include "platform/SysUtils.h"
#include "engine/VeExcpt.h"
#include "engine/editor/htmledit.h"

namespace {
std::vector<std::string> Paras(const TVeCustomEditor& ed) {
    std::vector<std::string> r;
    for (int32_t p = 1; p <= ed.Store().ParaCount(); ++p) r.push_back(ed.Store().ParaText(p));
    return r;
}

// Whether the bytes are CR LF lines (the last one ended too) of at most Limit characters.
bool PlainCrLfLines(std::string_view text, size_t limit) {
    if (!text.empty() && text.back() == '\x1A') return false;
    size_t line = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            if (i + 1 >= text.size() || text[i + 1] != '\n') return false;
            if (line > limit) return false;
            line = 0;
            ++i;
        } else ++line;
    }
    return line == 0 && line <= limit;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzWidgetApp();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string path = FuzzFile("page.htm", text);

    TVeHtmlEditor ed;
    ed.resize(320, 200);
    ed.TrimWhiteSpace = false;
    ed.SetWordWrap(size % 2 == 1);
    bool whole = true;
    try {
        ed.LoadFromFile(path);
    } catch (const EEditorError&) {
        whole = false;  // a limit of the store: what was read stays; go on with it
    }
    if (whole) {
        FUZZ_CHECK(ed.IsOpen() && !ed.GetModified());
        const std::string saved = FuzzFile("saved.htm", "");
        ed.SaveToFile(saved);
        const std::string bytes = ReadFileBytes(saved);
        if (PlainCrLfLines(text, static_cast<size_t>(ed.ParaLengthLimit()))) FUZZ_CHECK(bytes == text);
        TVeHtmlEditor back;
        back.TrimWhiteSpace = false;
        back.LoadFromFile(saved);
        FUZZ_CHECK(Paras(back) == Paras(ed));
    }

    const THtmlPalette palette = ed.Palette();
    auto known = [&](TColor c) {
        return c == palette.Text || c == palette.Element || c == palette.Entity || c == palette.Quote || c == palette.SelText;
    };
    THtmlColourState state = HtmlColourStart(palette);
    std::vector<THtmlCell> cells;
    for (int32_t p = 1; p <= ed.Store().ParaCount() && p <= 2000; ++p) {
        const std::string line = ed.Store().ParaText(p);
        cells.clear();
        HtmlColourRow(line, 0, static_cast<int>(line.size()), false, 0, 0, palette, state, cells);
        FUZZ_CHECK(cells.size() == line.size());
        for (size_t i = 0; i < cells.size(); ++i) FUZZ_CHECK(cells[i].Ch == line[i] && known(cells[i].Color));
        // a selected run in the middle of the paragraph
        const int from = static_cast<int>(line.size() / 3), to = static_cast<int>(2 * line.size() / 3);
        cells.clear();
        THtmlColourState fresh = HtmlColourStart(palette);
        HtmlColourRow(line, 0, static_cast<int>(line.size()), true, from, to, palette, fresh, cells);
        for (int i = from; i < to; ++i) FUZZ_CHECK(cells[static_cast<size_t>(i)].Selected);
    }
    for (int32_t l = 1; l <= ed.GetLineCount() && l <= 200; ++l)
        for (const THtmlCell& c : ed.LineColouring(l)) FUZZ_CHECK(known(c.Color));
    return 0;
}
