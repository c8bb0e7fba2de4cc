#pragma once
// "Imagemap Editor": areas drawn over a picture (rectangles, squares, circles), each with a
// link and a target frame, written as a client-side MAP element (ImageMapGen). A shape is
// moved by dragging its inside and sized by its edges and corners; its own menu edits its link
// or deletes it.

#include <QDialog>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "authoring/ImageMapGen.h"

class QMenu;

namespace Ui {
class MapEditor;
class MapURLedit;
}

// "Enter URL": a shape's link and target.
class TMapURLedit : public QDialog {
    Q_OBJECT
public:
    explicit TMapURLedit(QWidget* owner = nullptr);
    ~TMapURLedit() override;
    std::unique_ptr<Ui::MapURLedit> ui;
};

// One area on the drawing surface.
class TSShape : public QWidget {
    Q_OBJECT
public:
    TSShape(QWidget* surface, TMapShapeKind kind);

    TMapShapeKind Kind() const { return FKind; }
    // Squares and circles keep their width and height equal.
    bool KeepsSquare() const { return FKind != TMapShapeKind::Rectangle; }
    TMapShape Shape() const;
    std::string URL, Target;

    // "Edit URL": the link and target through TMapURLedit; OK stores both.
    void EditURLClick();
    // "Delete": the shape is hidden and no longer written.
    void DeleteClick();
    QMenu* PopupMenu() const { return FMenu; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void ShowHint();

    TMapShapeKind FKind;
    QMenu* FMenu;
    bool FDragging = false;
    TMapZone FZone = TMapZone::Move;  // what the current drag grabbed
    QPoint FPress;                    // where it began, on the screen
    TMapRect FStart;                  // the bounds when it began
};

class TMapEditor : public QDialog {
    Q_OBJECT
public:
    explicit TMapEditor(QWidget* owner = nullptr);
    ~TMapEditor() override;

    // The size a shape drawn with a tool starts with.
    static constexpr int DefaultShapeSize = 65;

    // Shows the picture at its size on the drawing surface and its name in PathEdit; a picture
    // that cannot be read is reported and the surface stays as it was.
    void LoadImage(const std::string& fileName);
    // The picture (when named), the map's name and its default URL of a map being edited again.
    void Preload(const std::string& pictureFile, const std::string& mapName, const std::string& defaultUrl);
    void ImageButtonClick();
    // A rectangle spanning two corners in any order, and a circle by centre and radius.
    TSShape* DrawRectangle(int x1, int y1, int x2, int y2, const std::string& url, const std::string& target);
    TSShape* DrawCircle(int x, int y, int radius, const std::string& url, const std::string& target);
    // The drawing tool: 0 none, 1 circle, 2 rectangle, 3 square.
    void SetTool(int tool);
    int Tool() const { return FTool; }
    // A click on the picture at a point: a new shape of the tool's kind there.
    TSShape* PictureClick(const QPoint& at);
    // Fills MapText with the map of the visible shapes.
    void GenerateCSIM(const std::string& imageSource);
    void ViewButtonClick();
    void OKBtnClick();

    // The shapes in the order they were made (deleted ones included, hidden).
    std::vector<TSShape*> Shapes() const;
    // MapText's lines as the last generation left them.
    const std::vector<std::string>& Lines() const { return FLines; }
    std::string ImagePath() const;
    // Shows the editor modally; true with the generated lines on OK.
    bool Execute(std::vector<std::string>& lines);

    std::unique_ptr<Ui::MapEditor> ui;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    TSShape* AddShape(TMapShapeKind kind, const TMapRect& bounds, const std::string& url, const std::string& target);

    int FTool = 0;
    QPoint FLastPress;
    std::vector<std::string> FLines;
};
