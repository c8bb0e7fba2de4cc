#pragma once
// What a document needs of whoever shows it: pictures, turning names into file paths, form
// submission, repainting and the windows of form controls. The page viewer is one host; tests
// use TRecordingPageHost (TestCanvas.h); a document without a host of its own reads pictures
// from files by their names as written and asks for nothing else.

#include <QImage>
#include <memory>
#include <string>

#include "Canvas.h"

class TFormControlObj;
class TStream;
class TStringList;

class TPageHost {
public:
    virtual ~TPageHost() = default;

    // ---- pictures ----
    // A host that gives decoded pictures answers BitmapRequest; one that gives a picture's
    // bytes answers ImageRequest. With neither, the document reads the file ExpandFilename names.
    virtual bool GivesBitmaps() const { return false; }
    // The picture named src, or none; color is -1 unless a colour of it is transparent.
    virtual void BitmapRequest(const std::string& src, std::shared_ptr<QImage>& bitmap, TColor& color);
    virtual bool GivesImageStreams() const { return false; }
    // A stream with the picture's bytes, null for none, or WaitStream() when they come later.
    virtual void ImageRequest(const std::string& src, TStream*& stream);
    // The stream that means "the picture comes later".
    static TStream* WaitStream();

    // ---- paths ----
    // A source name of the page as a file name.
    virtual std::string ExpandFilename(const std::string& name) { return name; }

    // ---- forms ----
    // A form was submitted with these values; the host owns Results.
    virtual void FormSubmit(const std::string& action, const std::string& target, const std::string& encType,
                            const std::string& method, std::unique_ptr<TStringList> results);

    // ---- repainting ----
    // Part of the surface must be painted again (surface coordinates).
    virtual void Invalidate(const TRect& rect);
    // The whole surface must be painted again (the page background changed).
    virtual void InvalidateAll() {}

    // ---- live controls ----
    // Whether the host gives form controls windows of their own; without, the document paints
    // them (TFormControlObj::Draw).
    virtual bool ShowsControls() const { return false; }
    // A form control is painted at rect (surface coordinates) in this paint.
    virtual void ShowControl(TFormControlObj& control, const TRect& rect);
    // The page scrolled: every control is hidden until it is painted again.
    virtual void HideControls() {}
    // The document changed the control's state (a reset, a radio button unchecked): its window
    // shows the new state.
    virtual void ControlChanged(TFormControlObj&) {}
    // The control object goes away; its window goes with it.
    virtual void ControlRemoved(TFormControlObj&) {}
    // A control's window took the focus (the host scrolls it into view) or lost it.
    virtual void ControlEntered(TFormControlObj&) {}
    virtual void ControlExited(TFormControlObj&) {}
    // A button, check box or radio button was clicked; onClick is its ONCLICK text.
    virtual void ObjectClick(TFormControlObj&, const std::string&) {}
};

// The host of a document that has none of its own.
TPageHost& DefaultPageHost();
