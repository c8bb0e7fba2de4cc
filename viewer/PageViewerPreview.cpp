// The live preview on the page viewer. (A unit of its own: the viewer's header and the editor's
// cannot share a translation unit.)

#include "PreviewRenderer.h"
#include "viewer/PageView.h"

namespace {

class TPageViewerPreview final : public TPreviewRenderer {
public:
    explicit TPageViewerPreview(QWidget* parent) : FViewer(new TPageViewer(parent)) {
        FViewer->SetOnBitmapRequest(
            [this](TObject*, const std::string& src, std::shared_ptr<QImage>& bitmap, TColor& color) {
                color = -1;
                if (!OnBitmapRequest) return;
                QImage image = OnBitmapRequest(src);
                if (!image.isNull()) bitmap = std::make_shared<QImage>(std::move(image));
            });
        FViewer->OnHotSpotCovered = [this](TObject*, const std::string& src) {
            if (OnHotSpotCovered) OnHotSpotCovered(src);
        };
    }
    ~TPageViewerPreview() override {
        // The viewer widget belongs to the document window; it must not call back into this.
        FViewer->SetOnBitmapRequest(nullptr);
        FViewer->OnHotSpotCovered = nullptr;
    }
    QWidget* Widget() override { return FViewer; }
    void SetViewImages(bool show) override { FViewer->SetViewImages(show); }
    void LoadFromBuffer(const std::string& buffer) override {
        FViewer->LoadFromBuffer(buffer.c_str(), static_cast<int>(buffer.size()));
    }
    bool PositionTo(const std::string& anchor) override { return FViewer->PositionTo(anchor); }

private:
    TPageViewer* FViewer;
};

}  // namespace

std::unique_ptr<TPreviewRenderer> MakePageViewerPreview(QWidget* parent) {
    return std::make_unique<TPageViewerPreview>(parent);
}
