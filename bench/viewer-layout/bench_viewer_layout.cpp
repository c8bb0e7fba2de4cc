// Parse plus layout of generated pages with fixed text metrics at one width; the same pages
// through litehtml as the peer. The pages: headings, paragraphs, lists and links ("text");
// lists nested and left again with PRE blocks between ("lists", where cost used to grow with
// the square of the page); one table nested 8, 16 and 24 deep ("nested-D", where cost used to
// double with each level, then grew with the square of the depth); and running text full of character names, numeric references and UTF-8
// ("entities").
//
// Page sizes in KB come from VELMORA_BENCH_PAGES (for example "100,1000"); the default is 100
// and 1000 in a release build and 8 in a debug build (the quick run under the sanitizers).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "viewer/PageDocument.h"
#include "viewer/TestCanvas.h"

#ifdef VELMORA_HAVE_LITEHTML
#include <litehtml.h>
#endif

namespace {

// The one layout width shared by our layout, the peer's render call, its client rectangle and its
// media features, so both sides wrap text at the same width.
constexpr int kWidth = 800;

std::string MakePage(size_t bytes) {
    static const char* const words[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing",
                                        "elit", "sed", "do", "eiusmod", "tempor", "incididunt", "ut", "labore",
                                        "et", "dolore", "magna", "aliqua", "enim"};
    std::string s = "<html><head><title>Bench</title></head><body>\n";
    // A fixed seed makes the pseudo-random sequence, and so every generated page, the same on each
    // run.
    unsigned seed = 12345;
    // A linear congruential step on the unsigned seed, which wraps modulo 2^32; only the upper
    // bits are returned, because the low bits of such a generator repeat with short periods.
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    auto sentence = [&](int n) {
        std::string t;
        for (int i = 0; i < n; ++i) {
            if (i) t += ' ';
            // r is drawn before the word, so on average one word in forty becomes a link and one
            // in forty becomes bold; the link's target takes a third draw.
            const unsigned r = next() % 40;
            const char* w = words[next() % 20];
            if (r == 0)
                t += std::string("<a href=\"page") + std::to_string(next() % 100) + ".htm\">" + w + "</a>";
            else if (r == 1)
                t += std::string("<b>") + w + "</b>";
            else
                t += w;
        }
        return t;
    };
    int section = 0;
    // The page grows a whole section at a time until it reaches bytes, so it can end up to one
    // section larger than asked. Each section holds three paragraphs of 40 to 79 words and a list
    // of five items of 6 to 15 words.
    while (s.size() < bytes) {
        s += "<h2>Section " + std::to_string(++section) + "</h2>\n";
        // Paragraphs and items are never closed, so the parser has to end each one itself at the
        // next p, li or closing list tag.
        for (int p = 0; p < 3; ++p) s += "<p>" + sentence(40 + static_cast<int>(next() % 40)) + "\n";
        s += "<ul>\n";
        for (int i = 0; i < 5; ++i) s += "<li>" + sentence(6 + static_cast<int>(next() % 10)) + "\n";
        s += "</ul>\n";
    }
    return s + "</body></html>\n";
}

// Lists three deep, left again, with a PRE block after every few.
std::string MakeListsPage(size_t bytes) {
    std::string s = "<html><body>\n";
    // Each pass adds an unordered list holding an ordered list, which holds another unordered
    // list, all of them closed. The nesting therefore rises to three and falls back to zero before
    // the next pass, and n = 0, 4, 8 and so on also add a PRE block.
    for (int n = 0; s.size() < bytes; ++n) {
        s += "<ul><li>item " + std::to_string(n) + " of the outer list<ol><li>first inner<li>second inner";
        s += "<ul><li>deepest item with a few words</ul></ol><li>outer again</ul>\n";
        if (n % 4 == 0) s += "<pre>  int x = " + std::to_string(n) + ";\n  return x * 2;\n</pre>\n";
    }
    return s + "</body></html>\n";
}

// One table nested depth deep, each level a text cell beside the next level (a page's layout
// grid); its size does not grow with the page sizes asked for.
std::string MakeNestedPage(int depth) {
    std::string s = "<html><body>\n";
    // Each level opens a table, a row and two cells but closes only the table. The row and the
    // second cell, which holds the next level, are left for the parser to close.
    for (int d = 0; d < depth; ++d)
        s += "<table border=1><tr><td>level " + std::to_string(d) + " left cell<td>";
    s += "the innermost cell with some words in it";
    // The closing tags run innermost first, one for each level.
    for (int d = 0; d < depth; ++d) s += "</table>";
    return s + "\n</body></html>\n";
}

// Running text with character names, numeric references and UTF-8 characters.
std::string MakeEntitiesPage(size_t bytes) {
    std::string s = "<html><head><meta charset=\"utf-8\"></head><body>\n";
    // The same fixed line is appended until the page reaches bytes, so it overshoots by less than
    // one line.
    while (s.size() < bytes) {
        s += "<p>Caf\xC3\xA9 &ndash; na\xC3\xAFve &ldquo;quoted&rdquo; text &mdash; 5 &gt; 3 &amp; "
             "&#x3C;tag&#x3E; &euro;10 &bull; &copy; 2026 \xE2\x80\x94 \xC3\x9C" "ber &hellip; &alpha;&beta; "
             "&#8217;s &nbsp;end\n";
    }
    return s + "</body></html>\n";
}

int OursParseAndLayout(const std::string& page) {
    // Built once and shared by every call, so its construction falls outside every timing.
    static TFixedTextMeasurer measurer;
    // A fresh document on each call makes every call pay for parsing as well as layout.
    TPageDocument doc;
    doc.List.ImagesShown = false;
    doc.LoadText(page);
    // The result goes to DoNotOptimize, so the work cannot be dropped as unused.
    return doc.Layout(measurer, kWidth);
}

#ifdef VELMORA_HAVE_LITEHTML
// The peer's container: the same fixed metrics (a character is half the size wide, the height
// is the size), nothing drawn.
class TPeerContainer : public litehtml::document_container {
public:
    // The font handle is the pixel size itself, and text_width reads it back: at size 16 the
    // ascent is 12, the descent 4 and each character 8 pixels wide.
    litehtml::uint_ptr create_font(const litehtml::tchar_t*, int size, int, litehtml::font_style, unsigned int,
                                   litehtml::font_metrics* fm) override {
        if (fm) {
            fm->height = size;
            fm->ascent = size - size / 4;
            fm->descent = size / 4;
            fm->x_height = size / 2;
            fm->draw_spaces = true;
        }
        return static_cast<litehtml::uint_ptr>(size);
    }
    void delete_font(litehtml::uint_ptr) override {}
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override {
        // std::max keeps each character at least one pixel wide at sizes 0 and 1.
        return static_cast<int>(std::char_traits<litehtml::tchar_t>::length(text)) * std::max<int>(1, static_cast<int>(font) / 2);
    }
    void draw_text(litehtml::uint_ptr, const litehtml::tchar_t*, litehtml::uint_ptr, litehtml::web_color,
                   const litehtml::position&) override {}
    // Uses 96 pixels per 72 points, so 12 pt gives 16 px.
    int pt_to_px(int pt) const override { return pt * 96 / 72; }
    int get_default_font_size() const override { return 16; }
    const litehtml::tchar_t* get_default_font_name() const override { return "Times New Roman"; }
    void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker&) override {}
    void load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) override {}
    void get_image_size(const litehtml::tchar_t*, const litehtml::tchar_t*, litehtml::size& sz) override { sz.width = sz.height = 0; }
    void draw_background(litehtml::uint_ptr, const litehtml::background_paint&) override {}
    void draw_borders(litehtml::uint_ptr, const litehtml::borders&, const litehtml::position&, bool) override {}
    void set_caption(const litehtml::tchar_t*) override {}
    void set_base_url(const litehtml::tchar_t*) override {}
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
    void set_cursor(const litehtml::tchar_t*) override {}
    void transform_text(litehtml::tstring&, litehtml::text_transform) override {}
    void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
    void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override {}
    void del_clip() override {}
    // Reports the same 800 by 600 area as the media features.
    void get_client_rect(litehtml::position& client) const override {
        client.x = client.y = 0;
        client.width = kWidth;
        client.height = 600;
    }
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override {
        // Returning null leaves element creation to litehtml itself.
        return nullptr;
    }
    void get_media_features(litehtml::media_features& media) const override {
        media.type = litehtml::media_type_screen;
        media.width = media.device_width = kWidth;
        media.height = media.device_height = 600;
        media.color = 8;
        media.monochrome = 0;
        media.color_index = 256;
        media.resolution = 96;
    }
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
        language = "en";
        culture.clear();
    }
};

// Our own minimal user-agent sheet for the peer: the block elements the pages use.
const char* const kPeerSheet =
    "html, body, div, p, h1, h2, h3, ul, ol, li, pre { display: block; }"
    "head, title, script, style, meta { display: none; }"
    "pre { white-space: pre; font-family: monospace; margin-top: 1em; margin-bottom: 1em; }"
    "ol { margin-top: 1em; margin-bottom: 1em; padding-left: 40px; }"
    "table { display: table; border-spacing: 2px; } tr { display: table-row; }"
    "td, th { display: table-cell; padding: 1px; }"
    "body { margin: 8px; }"
    "p { margin-top: 1em; margin-bottom: 1em; }"
    "h2 { font-size: 1.5em; font-weight: bold; margin-top: 0.8em; margin-bottom: 0.8em; }"
    "ul { margin-top: 1em; margin-bottom: 1em; padding-left: 40px; }"
    "li { display: list-item; }"
    "b { font-weight: bold; } a { text-decoration: underline; }";

litehtml::context& PeerContext() {
    // The stylesheet is parsed once, on the first call, and the same context then serves every
    // peer document.
    static litehtml::context ctx = [] {
        litehtml::context c;
        c.load_master_stylesheet(kPeerSheet);
        return c;
    }();
    return ctx;
}

int PeerParseAndLayout(const std::string& page) {
    // A new container for each call; it has no fields, so building it costs little next to the
    // parse.
    TPeerContainer container;
    auto doc = litehtml::document::createFromUTF8(page.c_str(), &container, &PeerContext());
    // Lays out at the shared width; the height is returned only so the work cannot be discarded.
    doc->render(kWidth);
    return doc->height();
}
#endif

std::vector<size_t> PageSizesKB() {
    std::vector<size_t> sizes;
    if (const char* env = std::getenv("VELMORA_BENCH_PAGES")) {
        std::string s = env;
        size_t i = 0;
        while (i < s.size()) {
            // find gives npos for the last entry, and min turns that into the end of the string; i
            // then passes the end and the loop stops.
            const size_t j = std::min(s.find(',', i), s.size());
            const long v = std::strtol(s.substr(i, j - i).c_str(), nullptr, 10);
            // Entries that strtol cannot read give 0 and are dropped along with zero and negative
            // ones: "100,,abc,-5,1000" yields 100 and 1000.
            if (v > 0) sizes.push_back(static_cast<size_t>(v));
            i = j + 1;
        }
    }
    // An unset variable, or one with no usable entry, falls back to the build's default.
    if (sizes.empty()) {
#ifdef NDEBUG
        sizes = {100, 1000};
#else
        sizes = {8};
#endif
    }
    return sizes;
}

double MedianMs(int (*fn)(const std::string&), const std::string& page, int runs) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const auto a = std::chrono::steady_clock::now();
        // Keeps fn's result from being optimised away, so the timed call really runs.
        benchmark::DoNotOptimize(fn(page));
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
    }
    std::sort(t.begin(), t.end());
    // Returns the middle of the sorted times: the fourth of 7 runs, the second of 3, and the upper
    // of the two middle times for an even count.
    return t[t.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    struct TPage {
        std::string Name;
        size_t KB;
        std::string Text;
        bool Peer = true;   // the peer could not lay out tables nested 8 deep within 100 s
    };
    std::vector<TPage> pages;
    for (const int depth : {8, 16, 24}) {
        std::string text = MakeNestedPage(depth);
        // Rounds up to whole KB for the label, so a page of 1500 bytes shows as 2 KB.
        const size_t kb = (text.size() + 1023) / 1024;
        // The nested pages do not depend on the sizes asked for, so they are built once, at depths
        // 8, 16 and 24, and are never given to the peer.
        pages.push_back({"nested-" + std::to_string(depth), kb, std::move(text), false});
    }
    for (size_t kb : PageSizesKB()) {
        // Peer keeps its default of true for these pages.
        pages.push_back({"text", kb, MakePage(kb * 1024)});
        pages.push_back({"lists", kb, MakeListsPage(kb * 1024)});
        pages.push_back({"entities", kb, MakeEntitiesPage(kb * 1024)});
    }
    for (const auto& page : pages) {
        // The lambdas keep a pointer into pages, so pages must not change size after this loop; a
        // reallocation would leave every registered benchmark reading freed text.
        const std::string* p = &page.Text;
        // Labels read like "text/100KB", and the registrations below prefix them with "ours/" or
        // "peer-litehtml/".
        const std::string label = page.Name + "/" + std::to_string(page.KB) + "KB";
        benchmark::RegisterBenchmark(("ours/" + label).c_str(),
                                     [p](benchmark::State& st) {
                                         for (auto _ : st) benchmark::DoNotOptimize(OursParseAndLayout(*p));
                                         // Each iteration counts the page's size in bytes, so the
                                         // report shows throughput in bytes per second.
                                         st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(p->size()));
                                     })
            ->Unit(benchmark::kMillisecond);
#ifdef VELMORA_HAVE_LITEHTML
        if (page.Peer) {
            benchmark::RegisterBenchmark(("peer-litehtml/" + label).c_str(),
                                         [p](benchmark::State& st) {
                                             for (auto _ : st) benchmark::DoNotOptimize(PeerParseAndLayout(*p));
                                             st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(p->size()));
                                         })
                ->Unit(benchmark::kMillisecond);
        }
#endif
    }
    // The library runs every registered benchmark; the table below then times each page again on
    // its own with MedianMs.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nparse + layout at width %d, median of runs:\n", kWidth);
    for (const auto& page : pages) {
        // Pages of 500 KB or more get 3 runs and smaller ones get 7, which keeps this second pass
        // short.
        const int runs = page.KB >= 500 ? 3 : 7;
        const double ours = MedianMs(&OursParseAndLayout, page.Text, runs);
#ifdef VELMORA_HAVE_LITEHTML
        if (!page.Peer) {
            std::printf("  %-9s %5zu KB: ours %9.3f ms   litehtml not run (could not finish 8 deep in 100 s)\n",
                        page.Name.c_str(), page.KB, ours);
            continue;
        }
        const double peer = MedianMs(&PeerParseAndLayout, page.Text, runs);
        // A ratio below 1 means our parse and layout is faster than litehtml's.
        std::printf("  %-9s %5zu KB: ours %9.3f ms   litehtml %9.3f ms   ours/peer %.3f\n", page.Name.c_str(), page.KB,
                    ours, peer, ours / peer);
#else
        std::printf("  %-9s %5zu KB: ours %9.3f ms   (litehtml not found)\n", page.Name.c_str(), page.KB, ours);
#endif
    }
    return 0;
}
