// Feeds bytes to the reader, the parser and the layout of a whole page, then paints it and asks
// it about points, at three widths in turn as a window being resized would. Tables are the
// point: spans, widths, captions, nesting. Any input must end in a document, the reader's parse
// error or the table error, never a fault; after an error the page goes on being laid out.
#include <cstddef>
#include <cstdint>

#include "HtmlFuzzOptions.h"
#include "viewer/PageDocument.h"
#include "viewer/PageForms.h"
#include "viewer/PageObjects.h"
#include "viewer/TestCanvas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TPageDefaults defaults;
    defaults.FontColor = clBlack;
    defaults.LinkColor = clBlue;
    defaults.Background = clWhite;
    TPageDocument doc(nullptr, defaults);
    doc.List.ImagesShown = false;
    TParseCallbacks cb;
    cb.Script = [](TObject*, const std::string&, const std::string&) {};
    try {
        doc.LoadText(reinterpret_cast<const char*>(data), static_cast<int>(size), cb);
    } catch (const EParseError&) {
    }
    TFixedTextMeasurer m;
    for (int width : {400, 90, 400}) {
        try {
            doc.Layout(m, width);
            int mn, mx;
            doc.List.MinMaxWidth(m, mn, mx);
        } catch (const EProcessError&) {
            continue;   // the next width lays out again
        }
        TRecordingCanvas canvas(m);
        doc.Paint(canvas, TRect{0, 0, width, 600}, 0, width, 0);
        for (int y = 0; y < doc.Height && y < 2000; y += 7)
            for (int x = 0; x < width + 20; x += 13) {
                TUrlTarget url;
                TFormControlObj* ctl = nullptr;
                doc.LinkAt(m, x, y, url, ctl);
                int ix, iy;
                doc.ImageAt(x, y, ix, iy);
                doc.PositionAt(m, x, y);
            }
    }
    // Every form submits and resets (the default host takes the values and drops them).
    for (const auto& form : doc.List.Forms) {
        form->SubmitTheForm("x=y");
        form->ResetControls();
    }
    for (const auto& control : doc.List.LiveControls) {
        std::string text;
        for (int i = 0; i < 100000 && control->GetSubmission(i, text); ++i) {
        }
    }
    doc.List.FindString(0, "a", false);
    doc.List.SelStart = 0;
    doc.List.SelEnd = 1000000;
    doc.List.SelectionLength();
    (void)DumpSections(doc.List, true);
    return 0;
}
