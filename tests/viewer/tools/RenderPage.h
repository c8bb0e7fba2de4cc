#pragma once
// Renders an HTML file offscreen through the viewer and the Qt canvas: the whole document at a
// given width, without border or scroll bars, black text on white unless the page sets colours.

#include <QImage>
#include <algorithm>
#include <string>

#include "viewer/PageView.h"

inline QImage RenderHtmlFile(const std::string& fileName, int width) {
    TPageViewer viewer;
    viewer.setAttribute(Qt::WA_DontShowOnScreen);
    viewer.SetBorderStyle(htNone);
    viewer.SetScrollBars(ssNone);
    viewer.SetDefBackground(clWhite);
    viewer.SetDefFontColor(clBlack);
    viewer.resize(width, 100);
    viewer.show();
    viewer.LoadFromFile(fileName);
    // A height-only resize keeps the layout.
    viewer.resize(width, std::max(1, viewer.MaxVertical() + viewer.MarginHeight()));
    return viewer.PaintClip(QRect(0, 0, viewer.PanelWidth(), viewer.PanelHeight()));
}
