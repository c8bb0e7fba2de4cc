/*
 * Gives TPageHost's picture, submit, invalidate and control hooks empty bodies, so a host answers
 * nothing it does not override; WaitStream is one static empty stream, and DefaultPageHost one
 * static plain host.
 */
#include "PageHost.h"

#include "platform/Classes.h"

void TPageHost::BitmapRequest(const std::string&, std::shared_ptr<QImage>&, TColor&) {}
void TPageHost::ImageRequest(const std::string&, TStream*&) {}
void TPageHost::FormSubmit(const std::string&, const std::string&, const std::string&, const std::string&,
                           std::unique_ptr<TStringList>) {}
void TPageHost::Invalidate(const TRect&) {}
void TPageHost::ShowControl(TFormControlObj&, const TRect&) {}

namespace {

class TWaitStream : public TMemoryStream {};

}  // namespace

TStream* TPageHost::WaitStream() {
    static TWaitStream wait;
    return &wait;
}

TPageHost& DefaultPageHost() {
    static TPageHost host;
    return host;
}
