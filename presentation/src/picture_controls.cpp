/*
 * Attaches pictures to controls when they are built or when a property changes, and links list
 * items to them. What setup prepares stays in window properties, such as the image count in NIMG,
 * the highlighted strip in BMPH and the set states in CHCK and ARAD, where the drawing code finds
 * it later. An item's picture list is split from its text on adding, packed into the item data,
 * and can be replaced afterwards. The split depends on holds_pictures, so the picture must be in
 * place before the items are added.
 */
#include "picture_controls.h"

#include <algorithm>

#include "control_properties.h"
#include "form_colours.h"
#include "object_registry.h"
#include "picture_drawing.h"
#include "picture_files.h"
#include "ps_flags.h"
#include "win/control_constants.h"
#include "win/gdi.h"
#include "win/paint.h"
#include "win/user.h"
#include "win/window.h"
#include "window_builder.h"

namespace quorvue {

namespace {

constexpr win::LRESULT kNoBrush = 5;
constexpr int kBackgroundSeed = 2;

bool is_combo_message(win::UINT message) {
    return message == win::CB_ADDSTRING || message == win::CB_INSERTSTRING;
}

// Fills the area of the bitmap that touches the point and is bounded by the
// colour with the brush.
void fill_area(win::HBITMAP bitmap, win::HBRUSH brush, int x, int y, win::COLORREF border) {
    if (!bitmap || !brush) return;
    const win::HDC dc = win::CreateCompatibleDC(0);
    const win::HGDIOBJ oldBitmap = win::SelectObject(dc, bitmap);
    const win::HGDIOBJ oldBrush = win::SelectObject(dc, brush);
    // The fill spreads until it meets pixels of the border colour. A start point that already has
    // that colour fills nothing.
    win::ExtFloodFill(dc, x, y, border, win::FLOODFILLBORDER);
    win::SelectObject(dc, oldBrush);
    win::SelectObject(dc, oldBitmap);
    win::DeleteDC(dc);
}

// A copy of a bitmap of the same size.
win::HBITMAP copy_bitmap(win::HBITMAP bitmap) {
    win::BITMAP bm{};
    if (!bitmap || !win::GetObject(bitmap, sizeof bm, &bm)) return 0;
    // The screen context decides the colour format. A fresh memory context holds a monochrome
    // bitmap, and a copy made compatible with it would lose its colours.
    const win::HDC screen = win::GetDC(0);
    const win::HBITMAP copy = win::CreateCompatibleBitmap(screen, bm.bmWidth, bm.bmHeight);
    win::ReleaseDC(0, screen);
    if (!copy) return 0;
    const win::HDC from = win::CreateCompatibleDC(0), to = win::CreateCompatibleDC(0);
    const win::HGDIOBJ oldFrom = win::SelectObject(from, bitmap);
    const win::HGDIOBJ oldTo = win::SelectObject(to, copy);
    win::BitBlt(to, 0, 0, bm.bmWidth, bm.bmHeight, from, 0, 0, win::SRCCOPY);
    win::SelectObject(from, oldFrom);
    win::SelectObject(to, oldTo);
    win::DeleteDC(from);
    win::DeleteDC(to);
    return copy;
}

}  // namespace

bool holds_pictures(win::HWND control) {
    const auto style = static_cast<win::DWORD>(win::GetWindowLong(control, win::GWL_STYLE));
    // LBS_OWNERDRAWFIXED and CBS_OWNERDRAWFIXED are the same bit, so one test serves both kinds.
    // Without a picture, a text such as 10:30 keeps its colon.
    return (style & win::LBS_OWNERDRAWFIXED) && win::GetProp(control, "BMAP");
}

win::LRESULT PM_ADDPICTUREITEM(win::HWND control, win::UINT addMessage, win::WPARAM at,
                               std::string_view item) {
    win::DWORD pictures = 0;
    std::string_view text = item;
    const bool withPictures = holds_pictures(control);
    // With pictures, 3-2,1:Alpha becomes the text Alpha and the list 0x1022: image 3 in column 2
    // in the low byte, image 1 in column 1 in the next.
    if (withPictures) pictures = PM_PARSEPICTURES(item, ':', &text);
    const std::string shown(text);
    const win::LRESULT placed =
        win::SendMessage(control, addMessage, at, reinterpret_cast<win::LPARAM>(shown.c_str()));
    // The data goes to the index the control answered, since a sorted or appending control chooses
    // the place itself. A negative answer is an error and names no item.
    if (withPictures && placed >= 0)
        win::SendMessage(control,
                         is_combo_message(addMessage) ? win::CB_SETITEMDATA : win::LB_SETITEMDATA,
                         static_cast<win::WPARAM>(placed), static_cast<win::LPARAM>(pictures));
    return placed;
}

std::string PM_SETITEMDATA(win::HWND control, long position, const std::string& pictures) {
    const bool combo = object_type_of(control) == OT_COMBOBOX;
    const win::UINT countMessage = combo ? win::CB_GETCOUNT : win::LB_GETCOUNT;
    const long count = static_cast<long>(win::SendMessage(control, countMessage, 0, 0));
    // Negative positions count from the end: with 5 items, -1 becomes 5 and -5 becomes 1, while -6
    // becomes 0 and is refused below.
    if (position < 0) position = count + position + 1;
    if (position < 1 || position > count) return {};
    const win::WPARAM index = static_cast<win::WPARAM>(position - 1);
    const win::DWORD old = static_cast<win::DWORD>(
        win::SendMessage(control, combo ? win::CB_GETITEMDATA : win::LB_GETITEMDATA, index, 0));
    const std::string answer = PM_FORMATPICTURES(old, '\0');
    // PM_PARSEPICTURES answers 0 for text without a separator, so a colon is added. An empty list
    // still gives 0, which makes the call a pure query.
    const win::DWORD now = PM_PARSEPICTURES(pictures + ':', ':', nullptr);
    if (now) {
        win::SendMessage(control, combo ? win::CB_SETITEMDATA : win::LB_SETITEMDATA, index,
                         static_cast<win::LPARAM>(now));
        // A combo box may show the item in its selection field as well, so it is redrawn whole; a
        // list box redraws the item's rectangle.
        if (combo) {
            win::InvalidateRect(control, nullptr, win::TRUE);
        } else {
            win::RECT r{};
            win::SendMessage(control, win::LB_GETITEMRECT, index,
                             reinterpret_cast<win::LPARAM>(&r));
            win::InvalidateRect(control, &r, win::TRUE);
        }
    }
    return answer;
}

win::SIZE PM_SETITEMIMAGES(win::HWND hwnd, const DefinitionRecord& fields,
                           win::UINT heightMessage) {
    win::SIZE image{0, 0};
    if (fields.images && !fields.picture.empty()) {
        win::SetProp(hwnd, "NIMG", fields.images);
        const win::HBITMAP strip = PM_LOADBITMAP(hwnd, fields.picture.c_str(), nullptr);
        // The copy is taken before the strip is filled, so both start from the same background.
        // The default bitmap is neither copied nor filled.
        win::HBITMAP highlighted = strip != default_bitmap() ? copy_bitmap(strip) : 0;
        win::HBRUSH brush = static_cast<win::HBRUSH>(win::GetProp(hwnd, "BRSH"));
        bool ownBrush = false;
        if (!brush) {
            brush = static_cast<win::HBRUSH>(inherited(hwnd, "BRSH"));
            if (!brush) {
                brush = win::CreateSolidBrush(win::GetSysColor(win::COLOR_WINDOW));
                ownBrush = true;
            }
        }
        // Colours the area around the top left corner up to the first black pixels, so the images
        // seem to stand on the list's own background.
        if (strip != default_bitmap()) fill_area(strip, brush, 0, 0, 0);
        if (ownBrush) win::DeleteObject(brush);
        if (highlighted) {
            const win::HBRUSH highlight =
                win::CreateSolidBrush(win::GetSysColor(win::COLOR_HIGHLIGHT));
            fill_area(highlighted, highlight, 0, 0, 0);
            win::DeleteObject(highlight);
            win::SetProp(hwnd, "BMPH", highlighted);
        }
        image = PM_PICTUREGEOMETRY(0, strip, fields.images, kOnePicture, nullptr);
    }
    // Rows get the larger of text height and image height, say 16 for a 13-high font and 16-high
    // images. Without images the font decides alone.
    if (heightMessage)
        if (const win::HFONT font =
                static_cast<win::HFONT>(win::SendMessage(hwnd, win::WM_GETFONT, 0, 0))) {
            const win::HDC dc = win::GetDC(hwnd);
            const win::HGDIOBJ old = win::SelectObject(dc, font);
            win::TEXTMETRIC tm{};
            win::GetTextMetrics(dc, &tm);
            win::SelectObject(dc, old);
            win::ReleaseDC(hwnd, dc);
            win::SendMessage(hwnd, heightMessage, 0, std::max(tm.tmHeight, image.cy));
        }
    return image;
}

void setup_pictures(win::HWND hwnd, win::WORD type, const DefinitionRecord& fields,
                    win::DWORD style, win::HWND parent) {
    switch (type) {
        case OT_WINDOW:
            PM_LOADICON(hwnd, fields.icon.c_str());
            break;
        case OT_LISTBOX:
        case OT_COMBOBOX:
            if (style & win::LBS_OWNERDRAWFIXED)
                PM_SETITEMIMAGES(
                    hwnd, fields,
                    type == OT_LISTBOX ? win::LB_SETITEMHEIGHT : win::CB_SETITEMHEIGHT);
            break;
        case OT_ICON:
            PM_LOADICON(hwnd, fields.icon.c_str());
            break;
        case OT_BITMAP:
            if (win::LOWORD(style) == win::SS_ICON) {
                PM_LOADSTOCKICON(hwnd, fields.picture.c_str());
                break;
            }
            [[fallthrough]];
        case OT_PUSHBMP:
        case OT_RADIOBMP:
        case OT_CHECKBMP: {
            const win::HBITMAP picture = PM_LOADBITMAP(hwnd, fields.picture.c_str(), nullptr);
            if (fields.images) win::SetProp(hwnd, "NIMG", fields.images);
            if (!fields.checkState.empty() && fields.checkState[0] == '1') {
                if (type == OT_CHECKBMP) win::SetProp(hwnd, "CHCK", 1);
                // The parent keeps the handle of its one set radio button, so setting another
                // replaces it; draw_button compares against this handle.
                if (type == OT_RADIOBMP && parent) win::SetProp(parent, "ARAD", hwnd);
            }
            // Both colours must be given: the control's brush fills the background, and the
            // foreground colour is the border where the fill stops.
            if (picture && picture != default_bitmap() && fields.background && fields.foreground)
                fill_area(picture, static_cast<win::HBRUSH>(win::GetProp(hwnd, "BRSH")),
                          kBackgroundSeed, kBackgroundSeed, PM_MAPCOLOR(fields.foreground));
            break;
        }
        default:
            break;
    }
}

void set_picture_property(win::HWND hwnd, win::WORD type, bool icon, const std::string& value) {
    if (icon) {
        if (type != OT_WINDOW && type != OT_ICON) return;
        PM_LOADICON(hwnd, value.c_str());
        if (type == OT_ICON) {
            // A minimised child repaints its icon when shown again.
            win::ShowWindow(hwnd, win::SW_HIDE);
            win::ShowWindow(hwnd, win::SW_SHOWMINNOACTIVE);
        } else {
            win::InvalidateRect(hwnd, nullptr, win::TRUE);
        }
        return;
    }
    PM_LOADBITMAP(hwnd, value.c_str(), nullptr);
    win::InvalidateRect(hwnd, nullptr, win::TRUE);
}

win::LRESULT draw_bitmap_control(win::HWND control, win::HDC dc) {
    const win::HBITMAP strip = win::GetProp(control, "BMAP");
    win::RECT client{};
    win::GetClientRect(control, &client);
    const bool clip = (pss_of(control) & 0x0100) != 0;
    // A picture at natural size may leave part of the client area free, so that is brushed first;
    // a stretched one covers it all.
    if (clip)
        if (const win::HBRUSH brush = static_cast<win::HBRUSH>(inherited(control, "BRSH")))
            win::FillRect(dc, &client, brush);
    PM_DRAWPICTURES(dc, client, strip, win::GetProp(control, "PALT"), win::SRCCOPY, 1, kOnePicture,
                    clip ? kNaturalSize : kStretch);
    return kNoBrush;
}

}  // namespace quorvue
