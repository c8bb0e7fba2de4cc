#pragma once
// Pictures for the live preview, loaded through the image component the way the preview asks
// for them. (A unit of its own: the image component's header and the editor's cannot share a
// translation unit.)

#include <QImage>
#include <string>

class QWidget;

// The picture of the local file Name, loaded by a hidden image component owned by Owner; a null
// image when it cannot be loaded.
QImage LoadPreviewPicture(const std::string& Name, QWidget* Owner);
