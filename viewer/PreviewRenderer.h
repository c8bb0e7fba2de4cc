#pragma once
// What a window needs of the page renderer for a live preview (the document window's preview,
// a designer's sample): a widget that shows a page given as one text buffer, scrolls to a named
// anchor, asks its owner for the pictures the page names and tells it which link the mouse
// covers. The program installs its renderer through PreviewRendererFactory(); while none is
// installed, document windows have no preview and the preview commands stay disabled.

#include <QImage>
#include <functional>
#include <memory>
#include <string>

class QWidget;

class TPreviewRenderer {
public:
    virtual ~TPreviewRenderer() = default;

    // The widget that shows the page (objectName "PageViewer1"); owned by its parent widget.
    virtual QWidget* Widget() = 0;
    // Whether pictures are shown.
    virtual void SetViewImages(bool show) = 0;
    // Replaces the whole page by the HTML text of Buffer and lays it out. An error of the page
    // (one the renderer cannot lay out) is raised as an Exception; the old page may be gone.
    virtual void LoadFromBuffer(const std::string& buffer) = 0;
    // Scrolls to the anchor of that name; false, and nothing moves, when the page has none.
    virtual bool PositionTo(const std::string& anchor) = 0;

    // The picture named SRC; a null image means none (the renderer shows its placeholder).
    std::function<QImage(const std::string& src)> OnBitmapRequest;
    // The link target under the mouse; empty when the mouse leaves links.
    std::function<void(const std::string& src)> OnHotSpotCovered;
};

using TPreviewRendererFactory = std::function<std::unique_ptr<TPreviewRenderer>(QWidget* parent)>;

// The factory document windows make their preview with (kept by the program's document window
// unit): the page viewer unless replaced (tests put recorders here); empty means the program
// has no renderer.
TPreviewRendererFactory& PreviewRendererFactory();

// The preview on the program's page viewer (TPageViewer) as a child of Parent.
std::unique_ptr<TPreviewRenderer> MakePageViewerPreview(QWidget* parent);
