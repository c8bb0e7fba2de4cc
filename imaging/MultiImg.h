#pragma once
// TMultiImage: a picture control that loads an image file by its name and paints it plainly,
// centred, stretched or stretched keeping its aspect, with an optional rotated, shadowed caption;
// message files (.SCM, .CMS) turn it into a scrolling text banner.
//
// Callers that only want a picture's size create one hidden, set ImageName and compare
// ImageName() with the upper-cased file name: they are equal exactly when a picture was loaded.
// Every failure gives another status ("file not found", "Reading gif file failed", ...).
// Error boxes are shown only while the control is visible, so a hidden control used for the
// preview on every key never shows one.

#include <QWidget>
#include <string>

#include "platform/Classes.h"
#include "platform/Graphics.h"
#include "platform/Messages.h"

enum TLoadResolution { lColorVga, lMonoChrome, lColor16, lColor256, lColorTrue, lAutoMatic };
enum TSaveResolution { sColorVga, sMonoChrome, sColor16, sColor256, sColorTrue, sJpegGray, sAutoMatic };
enum TTiffCompression { sNONE, sCCITT, sLZW, sPACKBITS };

// Banner steps: the owner sends these to the control (Perform) at an interval of its choice.
constexpr uint32_t WM_BANNER_HORIZONTAL = WM_USER + 1;
constexpr uint32_t WM_BANNER_VERTICAL = WM_USER + 2;

class TMultiImage : public QWidget {
    Q_OBJECT
public:
    explicit TMultiImage(QWidget* owner = nullptr);
    ~TMultiImage() override;

    TPicture& Picture() { return FPicture; }

    // Writing loads; reading returns the status, loading the named file again unless it was
    // loaded last and is unchanged since (same size and time) and the picture was not replaced.
    std::string ImageName();
    void SetImageName(const std::string& name);

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool v);
    bool Center() const { return FCenter; }
    void SetCenter(bool v);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool v);             // True turns StretchRatio off
    bool StretchRatio() const { return FStretchRatio; }
    void SetStretchRatio(bool v);        // True turns Stretch off
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle v);
    bool ImageLibPalette = true;
    bool ImageDither = true;
    TLoadResolution ImageReadRes = lAutoMatic;
    TSaveResolution ImageWriteRes = sAutoMatic;
    TTiffCompression TifSaveCompress = sNONE;
    uint8_t JPegSaveQuality() const { return FJPegSaveQuality; }
    void SetJPegSaveQuality(int v);      // outside 1..100 stores 25
    uint8_t JPegSaveSmooth() const { return FJPegSaveSmooth; }
    void SetJPegSaveSmooth(int v);       // 101 or more stores 5
    bool PNGInterLaced = false;
    bool UseTwainWindow = true;
    std::string DefSaveFilename;

    std::string Text() const { return FText; }
    void SetText(const std::string& v);
    int TextLeft = 0;
    int TextTop = 0;
    int TextRotate = 0;                  // degrees, counter-clockwise
    bool TextShadow = false;
    TColor TextShadowColor = clBlack;
    bool TextTransParent = true;

    TColor Color() const { return FColor; }
    void SetColor(TColor c);
    TFont& Font() { return FFont; }

    TNotifyEvent OnPaint;

    // The type of the last load ("BMP", "JPG", ..., "RES", "ICO", "WMF", "SCM", "CMS", "ERR").
    const std::string& FileType() const { return FFileType; }
    bool HorizontalBanner() const { return FHorizontal; }
    bool VerticalBanner() const { return FVertical; }
    // Where the picture is drawn in client coordinates.
    TRect PictureRect();
    // The colour depth asked of the decoders.
    int BitsWanted() const;
    // The banner's text position: left (horizontal) or top (vertical).
    int BannerPosition() const { return FHorizontal ? FTextLeftEdge : FTextTopEdge; }

    // WM_BANNER_HORIZONTAL and WM_BANNER_VERTICAL advance the banners; other messages are ignored.
    intptr_t Perform(uint32_t msg, intptr_t wParam = 0, intptr_t lParam = 0);

    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::string Load();
    void Reset();
    void RecordFileInfo(const std::string& ext);
    void PictureChanged();
    void StartHorizontalBanner();
    void StartVerticalBanner();
    void PrepareMessage(int index);
    void DrawCaption(QPainter& p);
    bool ShowErrors() const { return isVisible(); }

    TPicture FPicture;
    std::string FImageName;
    std::string FStatus;                // what ImageName() returns
    // The last load: the status stands for FLoadedName in the state FLoadedStamp, read at
    // FLoadedBits, while FLoaded (the picture has not changed since).
    bool FLoaded = false;
    bool FLoading = false;
    std::string FLoadedName, FLoadedStamp;
    int FLoadedBits = 0;
    std::string FFileType;
    bool FAutoSize = false, FCenter = false, FStretch = false, FStretchRatio = false;
    TBorderStyle FBorderStyle = bsNone;
    uint8_t FJPegSaveQuality = 25;
    uint8_t FJPegSaveSmooth = 0;
    std::string FText;
    TColor FColor = clBtnFace;
    TFont FFont;

    // Banner state; at most one of the two modes is on.
    bool FHorizontal = false, FVertical = false;
    bool FColorSaved = false;
    TColor FSavedColor = clBtnFace;
    TBitmap FWork;                      // the rendered message line
    TFont FBannerFont;
    std::string FBannerText;
    TStringList FMessages;
    int FMessageIndex = 0;
    TColor FBannerBack = 0;
    int FSpeed = 1;
    int FTicks = 0;
    int FBannerWidth = 0, FBannerHeight = 0;   // the control's size when the banner started
    int FTextWidth = 0, FTextHeight = 0;
    int FTextLeftEdge = 0, FTextRightEdge = 0, FTextTopEdge = 0, FTextBottomEdge = 0;
};
