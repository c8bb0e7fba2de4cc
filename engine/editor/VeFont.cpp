/*
 * Wraps a QFont so that only fixed-pitch families can be set, and adds a colour. The family list
 * is built once and is shared by the constructor, SetName and Assign. Setters return early on
 * invalid or unchanged values, so OnChange runs only when the font really changes. The style is
 * exposed as a bit set of the four fs flags.
 */
#include "VeFont.h"

#include <QFontDatabase>

#include "engine/VeExcpt.h"
#include "platform/Win1252.h"

const QStringList& FixedPitchFamilies() {
    // Built on the first call and kept for the life of the process, so families installed later
    // are never seen.
    static const QStringList families = [] {
        QStringList out;
        for (const QString& f : QFontDatabase::families())
            if (QFontDatabase::isFixedPitch(f)) out << f;
        return out;
    }();
    return families;
}

TVeFixedFont::TVeFixedFont() {
    const QStringList& fixed = FixedPitchFamilies();
    QString family;
    for (const char* preferred : {"Courier New", "Liberation Mono"})
        if (fixed.contains(QString::fromLatin1(preferred))) {
            family = QString::fromLatin1(preferred);
            break;
        }
    // Falls back to the first listed fixed family, then to the system fixed font when the list is
    // empty.
    if (family.isEmpty() && !fixed.isEmpty()) family = fixed.first();
    if (family.isEmpty()) family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    FFont = QFont(family, 10);
    FFont.setStyleHint(QFont::TypeWriter);
    FFont.setFixedPitch(true);
}

std::string TVeFixedFont::Name() const { return FromQString(FFont.family()); }

uint8_t TVeFixedFont::Style() const {
    uint8_t s = 0;
    if (FFont.bold()) s |= fsBold;
    if (FFont.italic()) s |= fsItalic;
    if (FFont.underline()) s |= fsUnderline;
    if (FFont.strikeOut()) s |= fsStrikeOut;
    return s;
}

void TVeFixedFont::SetColor(TColor c) {
    if (c == FColor) return;
    FColor = c;
    Changed();
}

void TVeFixedFont::SetName(const std::string& name) {
    const QString family = ToQString(name);
    // An unknown or merely differently-cased name, or the current family, returns without raising
    // OnChange.
    if (!FixedPitchFamilies().contains(family, Qt::CaseSensitive) || family == FFont.family()) return;
    FFont.setFamily(family);
    Changed();
}

void TVeFixedFont::SetSize(int points) {
    // Sizes below 1 are ignored.
    if (points < 1 || points == FFont.pointSize()) return;
    FFont.setPointSize(points);
    Changed();
}

void TVeFixedFont::SetStyle(uint8_t style) {
    if (style == Style()) return;
    FFont.setBold(style & fsBold);
    FFont.setItalic(style & fsItalic);
    FFont.setUnderline(style & fsUnderline);
    FFont.setStrikeOut(style & fsStrikeOut);
    Changed();
}

void TVeFixedFont::Assign(const TVeFixedFont& Source) {
    // Raises OnChange even when Source already matches.
    FFont = Source.FFont;
    FColor = Source.FColor;
    Changed();
}

void TVeFixedFont::Assign(const QFont& Source) {
    // The colour is left as it was.
    if (!FixedPitchFamilies().contains(Source.family(), Qt::CaseSensitive)) throw EInvalidFixedFont();
    FFont = Source;
    Changed();
}

void TVeFixedFont::Assign(const QVariant& Source) {
    // Only a QVariant that holds a QFont exactly is accepted; a value that could merely convert to
    // QFont is refused.
    if (Source.metaType() != QMetaType::fromType<QFont>()) throw EInvalidFontParam();
    Assign(Source.value<QFont>());
}
