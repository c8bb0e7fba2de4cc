#include "PreviewPicture.h"

#include "imaging/MultiImg.h"
#include "platform/Win1252.h"

QImage LoadPreviewPicture(const std::string& Name, QWidget* Owner) {
    if (Name.empty()) return QImage();
    TMultiImage image(Owner);
    image.setVisible(false);
    image.SetImageName(Name);
    // The component reads back the upper-cased name exactly when the picture loaded.
    if (image.ImageName() != AnsiUpperCase(Name)) return QImage();
    return image.Picture().Bitmap().ToQImage();
}
