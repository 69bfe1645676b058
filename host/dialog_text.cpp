// The dialogs' font ("MS Sans Serif" 8, drawn as Liberation Sans at 11 pixels to the em by the
// GDI module's size rule) for widths that layouts follow.
#include "host/dialogs.h"
#include "host/gdi_internal.h"

namespace host::dialogs {

int TextWidth(const std::string& text) {
    // Never destroyed, as the font cache it comes from.
    static const auto* face = new std::shared_ptr<gdi::Face>([] {
        LOGFONTA lf{};
        lf.lfHeight = -MulDiv(8, 96, 72);
        lf.lfWeight = FW_NORMAL;
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "MS Sans Serif");
        return gdi::FindFace(lf);
    }());
    if (!*face) return static_cast<int>(text.size()) * 5;
    int w = 0;
    for (char ch : text)
        if (ch != '&') w += (*face)->GlyphOf(static_cast<BYTE>(ch)).advance;
    return w;
}

}  // namespace host::dialogs
