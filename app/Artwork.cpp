/*
 * Draws every program picture with QPainter at run time, so no image files are loaded. DrawMark
 * draws the page mark, and the icon, both banners and the "page" tool glyph reuse it. Banner
 * paints a gradient with the mark and, when asked, two title lines. ToolGlyph turns a button's
 * component name into a 20 by 20 transparent glyph. It tries a drawn shape first, then an
 * alignment picture, then a lettered glyph, and last the name's first character.
 */
#include "Artwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <map>

namespace {

const QColor kInk(0x1e, 0x3a, 0x6e);
const QColor kAccent(0xe0, 0x7a, 0x1f);
// Strokes of the tool glyphs: not pure black, which the grayed and disabled looks leave out.
const QColor kGlyphInk(0x20, 0x20, 0x28);

// The mark: a page with a folded corner and angle brackets on it.
void DrawMark(QPainter& p, const QRectF& r) {
    // The drawing changes the pen, brush, font and render hints; save and restore hand the caller
    // back its own.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The fold is 28% of the width: the 80-wide banner mark gets a 22.4-pixel corner, and the
    // 16-pixel icon's 12.16-wide mark about 3.4.
    const qreal fold = r.width() * 0.28;
    QPainterPath page;
    page.moveTo(r.left(), r.top());
    page.lineTo(r.right() - fold, r.top());
    page.lineTo(r.right(), r.top() + fold);
    page.lineTo(r.right(), r.bottom());
    page.lineTo(r.left(), r.bottom());
    page.closeSubpath();
    // The outline is one twenty-fourth of the width, never below 1: about 3.3 for the banner mark,
    // 1 for the 16-pixel icon and about 1.5 for the 48-pixel one.
    p.setPen(QPen(kInk, qMax<qreal>(1.0, r.width() / 24)));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.setBrush(QColor(0xc8, 0xd6, 0xee));
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    corner.closeSubpath();
    p.drawPath(corner);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setBold(true);
    // The text is 42% of the mark's height, with a 6-pixel floor: the 96-high banner mark gets 40,
    // and the 16-pixel icon (14.72 high) gets 6.
    f.setPixelSize(qMax(6, int(r.height() * 0.42)));
    p.setFont(f);
    p.setPen(kAccent);
    // The text box starts 0.6 of the fold lower, which moves the centred brackets down by that
    // much.
    p.drawText(r.adjusted(0, fold * 0.6, 0, 0), Qt::AlignCenter, QStringLiteral("</>"));
    p.restore();
}

// The gradient fills the whole pixmap, so none of the pixmap's unfilled pixels show through.
QPixmap Banner(int w, int h, bool withTitle) {
    QPixmap pm(w, h);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(0x2b, 0x4f, 0x8f));
    g.setColorAt(1, QColor(0x10, 0x22, 0x44));
    p.fillRect(pm.rect(), g);
    // The 80 by 96 mark box is centred vertically: the 256-high splash puts its top at 80, and the
    // 150-high about picture at 27.
    DrawMark(p, QRectF(24, h / 2.0 - 48, 80, 96));
    if (withTitle) {
        QFont f(QStringLiteral("Liberation Sans"));
        f.setBold(true);
        f.setPixelSize(40);
        p.setFont(f);
        p.setPen(Qt::white);
        // The title box ends 6 pixels below the middle and aligns to the bottom. The subtitle box
        // starts 10 pixels below the middle and aligns to the top. This puts the lines on either
        // side of the centre, right of the mark, which ends at x 104.
        p.drawText(QRect(124, 0, w - 130, h / 2 + 6), Qt::AlignLeft | Qt::AlignBottom,
                   QStringLiteral("Velmora Pro"));
        f.setBold(false);
        f.setPixelSize(16);
        p.setFont(f);
        p.setPen(QColor(0xf0, 0xc0, 0x80));
        p.drawText(QRect(126, h / 2 + 10, w - 130, 30), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("HTML editor  3.0"));
    }
    return pm;
}

QPixmap LetterGlyph(const QString& text, bool bold, bool italic, bool underline) {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f(QStringLiteral("Liberation Serif"));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    // One character gets 15 pixels, two get 11, and three or more get 9: "B" is 15, "BR" is 11,
    // and "Map" and "{ }" are 9.
    f.setPixelSize(text.size() > 2 ? 9 : text.size() > 1 ? 11 : 15);
    p.setFont(f);
    p.setPen(kGlyphInk);
    p.drawText(pm.rect(), Qt::AlignCenter, text);
    return pm;
}

// Five strokes 3 pixels apart, from y 4 to 16, alternating long and short; any align value other
// than 0 or 1 is drawn as right.
QPixmap Lines(int align) {  // 0 left, 1 centre, 2 right
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(kGlyphInk, 1));
    const int widths[] = {14, 9, 14, 9, 14};
    for (int i = 0; i < 5; ++i) {
        int w = widths[i];
        // The 14-wide strokes start at x 3 for every alignment. The 9-wide ones start at 3, at 5
        // ((20-9)/2 in integer division) or at 8, so right-aligned strokes all end at x 16.
        int x = align == 0 ? 3 : align == 1 ? (20 - w) / 2 : 17 - w;
        p.drawLine(x, 4 + i * 3, x + w - 1, 4 + i * 3);
    }
    return pm;
}

// An unknown kind returns the pixmap empty. Each call has its own painter, so the brush or pen set
// in one branch never carries into another call.
QPixmap Shape(const QString& kind) {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kGlyphInk, 1.2));
    if (kind == QLatin1String("page")) {
        // At 12 by 16 the mark's outline drops to the 1-pixel floor and its text to the 6-pixel
        // minimum.
        DrawMark(p, QRectF(4, 2, 12, 16));
    } else if (kind == QLatin1String("folder")) {
        p.setBrush(QColor(0xf2, 0xc9, 0x4c));
        p.drawRect(QRectF(2.5, 6.5, 15, 10));
        p.drawRect(QRectF(2.5, 4.5, 6, 2));
    } else if (kind == QLatin1String("disk")) {
        p.setBrush(QColor(0x3f, 0x62, 0xa8));
        p.drawRect(QRectF(3.5, 3.5, 13, 13));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.5, 3.5, 7, 5));
        p.drawRect(QRectF(5.5, 11.5, 9, 5));
    } else if (kind == QLatin1String("cut")) {
        p.drawEllipse(QRectF(3.5, 12.5, 5, 5));
        p.drawEllipse(QRectF(11.5, 12.5, 5, 5));
        p.drawLine(QPointF(7, 13), QPointF(14, 2));
        p.drawLine(QPointF(13, 13), QPointF(6, 2));
    } else if (kind == QLatin1String("copy")) {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 2.5, 9, 11));
        p.drawRect(QRectF(7.5, 6.5, 9, 11));
    } else if (kind == QLatin1String("paste")) {
        p.setBrush(QColor(0xc8, 0x9a, 0x5a));
        p.drawRect(QRectF(3.5, 3.5, 12, 14));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8.5, 8.5, 8, 9));
    } else if (kind == QLatin1String("undo")) {
        QPainterPath a;
        a.moveTo(5, 8);
        a.cubicTo(9, 2, 17, 5, 15, 14);
        p.drawPath(a);
        p.drawLine(QPointF(5, 8), QPointF(5, 3));
        p.drawLine(QPointF(5, 8), QPointF(10, 8));
    } else if (kind == QLatin1String("globe")) {
        p.setBrush(QColor(0x9c, 0xc8, 0xf0));
        p.drawEllipse(QRectF(3.5, 3.5, 13, 13));
        p.drawEllipse(QRectF(7.5, 3.5, 5, 13));
        p.drawLine(QPointF(3.5, 10), QPointF(16.5, 10));
    } else if (kind == QLatin1String("image")) {
        p.setBrush(QColor(0xcf, 0xe8, 0xff));
        p.drawRect(QRectF(2.5, 4.5, 15, 11));
        p.setBrush(QColor(0x4a, 0x9a, 0x4a));
        QPolygonF hill{QPointF(3, 15), QPointF(8, 9), QPointF(12, 13), QPointF(14, 11), QPointF(17, 15)};
        p.drawPolygon(hill);
    } else if (kind == QLatin1String("table")) {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 4.5, 15, 11));
        p.drawLine(QPointF(2.5, 8), QPointF(17.5, 8));
        p.drawLine(QPointF(2.5, 12), QPointF(17.5, 12));
        p.drawLine(QPointF(7.5, 4.5), QPointF(7.5, 15.5));
        p.drawLine(QPointF(12.5, 4.5), QPointF(12.5, 15.5));
    } else if (kind == QLatin1String("upload")) {
        p.drawLine(QPointF(10, 3), QPointF(10, 14));
        p.drawLine(QPointF(10, 3), QPointF(6, 7));
        p.drawLine(QPointF(10, 3), QPointF(14, 7));
        p.drawLine(QPointF(4, 17), QPointF(16, 17));
    } else if (kind == QLatin1String("list")) {
        for (int i = 0; i < 3; ++i) {
            p.setBrush(kGlyphInk);
            p.drawEllipse(QRectF(3, 4.5 + i * 5, 2.5, 2.5));
            p.drawLine(QPointF(8, 6 + i * 5), QPointF(17, 6 + i * 5));
        }
    } else if (kind == QLatin1String("rule")) {
        p.setPen(QPen(Qt::gray, 3));
        p.drawLine(QPointF(2, 10), QPointF(18, 10));
    } else if (kind == QLatin1String("gear")) {
        p.setBrush(QColor(0xb0, 0xb0, 0xb0));
        p.drawEllipse(QRectF(4.5, 4.5, 11, 11));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(8, 8, 4, 4));
    } else if (kind == QLatin1String("frames")) {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 3.5, 15, 13));
        p.drawLine(QPointF(7.5, 3.5), QPointF(7.5, 16.5));
        p.drawLine(QPointF(7.5, 8), QPointF(17.5, 8));
    } else if (kind == QLatin1String("check")) {
        p.setPen(QPen(QColor(0x20, 0x80, 0x20), 2));
        p.drawLine(QPointF(4, 10), QPointF(8, 15));
        p.drawLine(QPointF(8, 15), QPointF(16, 4));
        p.setPen(QPen(Qt::red, 1));
        p.drawLine(QPointF(3, 18), QPointF(17, 18));
    } else if (kind == QLatin1String("project")) {
        p.setBrush(QColor(0xf2, 0xc9, 0x4c));
        p.drawRect(QRectF(2.5, 5.5, 15, 11));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.5, 2.5, 8, 6));
    }
    return pm;
}

}  // namespace

// Holds the mark at 16, 32 and 48 pixels. The box leaves 12% of the side at left and right and 4%
// at the top: for 32 it is 24.32 by 29.44 at (3.84, 1.28).
QIcon VelmoraIcon() {
    QIcon icon;
    for (int size : {16, 32, 48}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        DrawMark(p, QRectF(size * 0.12, size * 0.04, size * 0.76, size * 0.92));
        // Painting ends before the pixmap goes into the icon; the painter object itself lives
        // until the end of the loop body.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

QPixmap SplashPicture() { return Banner(416, 256, true); }
QPixmap AboutPicture() { return Banner(400, 150, true); }

QPixmap TipBulbPicture() {
    QPixmap pm(40, 56);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x80, 0x60, 0x00), 1.5));
    p.setBrush(QColor(0xff, 0xe0, 0x60));
    p.drawEllipse(QRectF(6, 4, 28, 28));
    p.setBrush(QColor(0xa0, 0xa0, 0xa0));
    p.drawRect(QRectF(13, 32, 14, 12));
    p.drawLine(QPointF(13, 36), QPointF(27, 36));
    p.drawLine(QPointF(13, 40), QPointF(27, 40));
    return pm;
}

// The tables are function statics built on the first call. Lookup order: "SaveBtn" gives the disk,
// "CenterButton" centred lines, "OLButton" "1.", and an unlisted "FooButton" an "F". An empty name
// gives an empty text and a blank glyph.
QIcon ToolGlyph(const QString& name) {
    static const std::map<QString, QString> shapes = {
        {QStringLiteral("SpeedItem1"), QStringLiteral("page")},
        {QStringLiteral("SpeedItem2"), QStringLiteral("folder")},
        {QStringLiteral("SaveBtn"), QStringLiteral("disk")},
        {QStringLiteral("CutButton"), QStringLiteral("cut")},
        {QStringLiteral("CopyButton"), QStringLiteral("copy")},
        {QStringLiteral("PasteButton"), QStringLiteral("paste")},
        {QStringLiteral("UndoButton"), QStringLiteral("undo")},
        {QStringLiteral("LinkButton"), QStringLiteral("globe")},
        {QStringLiteral("ImageButton"), QStringLiteral("image")},
        {QStringLiteral("PrefsButton"), QStringLiteral("gear")},
        {QStringLiteral("TableButton"), QStringLiteral("table")},
        {QStringLiteral("FrameButton"), QStringLiteral("frames")},
        {QStringLiteral("UploadButton"), QStringLiteral("upload")},
        {QStringLiteral("PublishButton"), QStringLiteral("project")},
        {QStringLiteral("SpellButton"), QStringLiteral("check")},
        {QStringLiteral("ULButton"), QStringLiteral("list")},
        {QStringLiteral("HRButton"), QStringLiteral("rule")},
    };
    auto it = shapes.find(name);
    if (it != shapes.end()) return QIcon(Shape(it->second));
    if (name == QLatin1String("LeftJustifyButton")) return QIcon(Lines(0));
    if (name == QLatin1String("CenterButton")) return QIcon(Lines(1));
    if (name == QLatin1String("RightJustifyButton")) return QIcon(Lines(2));
    static const std::map<QString, QString> letters = {
        {QStringLiteral("BoldButton"), QStringLiteral("B")},
        {QStringLiteral("ItalicButton"), QStringLiteral("I")},
        {QStringLiteral("ParagraphButton"), QStringLiteral("\u00b6")},
        {QStringLiteral("LineBreakButton"), QStringLiteral("BR")},
        {QStringLiteral("FontButton"), QStringLiteral("A")},
        {QStringLiteral("OLButton"), QStringLiteral("1.")},
        {QStringLiteral("DLButton"), QStringLiteral("DL")},
        {QStringLiteral("HeadingButton"), QStringLiteral("H")},
        {QStringLiteral("HTMLElementButton"), QStringLiteral("<>")},
        {QStringLiteral("DocPropButton"), QStringLiteral("{ }")},
        {QStringLiteral("NSTestButton"), QStringLiteral("N")},
        {QStringLiteral("IETestButton"), QStringLiteral("e")},
        {QStringLiteral("FormButton"), QStringLiteral("[ ]")},
        {QStringLiteral("ImageMapButton"), QStringLiteral("Map")},
    };
    auto lt = letters.find(name);
    QString text = lt != letters.end() ? lt->second : name.left(1);
    // Only BoldButton and HeadingButton draw bold, and only ItalicButton and IETestButton italic;
    // underline is off for every name.
    return QIcon(LetterGlyph(text, name == QLatin1String("BoldButton") || name == QLatin1String("HeadingButton"),
                             name == QLatin1String("ItalicButton") || name == QLatin1String("IETestButton"),
                             false));
}
