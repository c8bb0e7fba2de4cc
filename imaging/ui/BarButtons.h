#pragma once
// Speed bar buttons of the imaging windows, laid out left to right in named sections.

#include <QStyle>
#include <string>

#include "platform/Classes.h"

class TSpeedBar;
class TSpeedItem;

class TBarBuilder {
public:
    explicit TBarBuilder(TSpeedBar* bar) : FBar(bar) {}
    // A new section of that caption; the following buttons go into it, after a small gap.
    void Section(const std::string& caption);
    // A button named name, hint "<caption>|", with Qt's standard icon as glyph.
    TSpeedItem* Button(const std::string& name, const std::string& caption, QStyle::StandardPixmap glyph,
                       TNotifyEvent onClick);

private:
    TSpeedBar* FBar;
    int FSection = -1;
    int FLeft = -1;
};
