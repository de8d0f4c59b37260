/*
 * Draws picture strips, rows of equally wide images in one bitmap, for owner-drawn list items,
 * picture buttons and other controls. Which images go in which columns is packed into a 32-bit
 * list, one byte per picture with the column in the high four bits and the image index from 0 in
 * the low four; parsing and formatting convert it from and to text. PM_DRAWITEM sends a request
 * down the button or the list path, and both read strip, palette and image count from window
 * properties and end in PM_DRAWPICTURES. The list path measures pictures and text first, because
 * highlight, focus frame and text position depend on those sizes.
 */
#include "picture_drawing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "control_properties.h"
#include "definition.h"
#include "form_colours.h"
#include "name_tables.h"
#include "object_registry.h"
#include "win/global_lock.h"
#include "win/paint.h"
#include "win/user.h"
#include "win/window.h"

namespace quorvue {

namespace {

constexpr int kMaxPictures = 4;
constexpr int kMaxIndex = 16;
// Column 0 is left out because a byte below 16 ends the list.
constexpr int kMaxColumn = 15;
constexpr int kMeasureY = -30000;
// The states as draw_button numbers them: 0 plain, 1 pressed push button or checked, 2 disabled, 3
// pressed radio or check button, 4 focused, 5 focused and checked.
constexpr int kImageCount = 6;

struct Picture {
    int column;  // 1-15
    int index;   // 0-15
};

// The pictures of a list, in order; 0 is one picture, image 1 in column 1.
std::vector<Picture> pictures_of(win::DWORD list) {
    if (list == 0) list = kOnePicture;
    std::vector<Picture> out;
    for (int i = 0; i < kMaxPictures; ++i) {
        const win::BYTE b = static_cast<win::BYTE>(list >> (8 * i));
        // The low byte comes first: 0x1022 gives column 2 with index 2, then column 1 with index
        // 0, and the zero byte after them ends the list.
        if (b < 16) break;
        out.push_back({b >> 4, b & 0x0F});
    }
    return out;
}

// The tab stops kept on a control (@PS_TBST: a 16-bit count, then the stops).
struct KeptStops {
    std::vector<int> stops;
    // The view points into this vector, so the KeptStops must outlive every use of it.
    TabStops view() const { return {static_cast<int>(stops.size()), stops.data()}; }
};

KeptStops kept_stops(win::HWND hwnd) {
    KeptStops kept;
    const win::HGLOBAL block = win::GetProp(hwnd, "@PS_TBST");
    if (!block) return kept;
    const win::GlobalLocked<win::BYTE> bytes(block);
    if (!bytes || bytes.size() < 2) return kept;
    const auto word = [&](std::size_t at) {
        return static_cast<int>(static_cast<win::SHORT>(bytes[at] | (bytes[at + 1] << 8)));
    };
    const int count = std::max(0, word(0));
    // The count is checked against the block: with a count of 3 in 6 bytes, the stops at 2 and 4
    // are read and the third, at 6, is dropped.
    for (int i = 0; i < count && 2 + 2 * i + 1 < static_cast<int>(bytes.size()); ++i)
        kept.stops.push_back(word(2 + 2 * static_cast<std::size_t>(i)));
    return kept;
}

win::TEXTMETRIC metrics_of(win::HDC dc) {
    win::TEXTMETRIC tm{};
    win::GetTextMetrics(dc, &tm);
    return tm;
}

// The next stop after x: the stops in turn, then the interval.
int next_stop(int x, const TabStops& tabs, int interval, int origin) {
    // A single stop is an interval and not a position, as in TabbedTextOut, so the list is
    // searched from two stops on.
    if (tabs.count > 1)
        for (int i = 0; i < tabs.count; ++i)
            if (origin + tabs.stops[i] > x) return origin + tabs.stops[i];
    if (interval <= 0) return x;
    // With origin 10 and interval 40, x 95 gives 130. An x exactly on a stop moves on to the
    // following one, so 90 gives 130 too.
    return origin + ((x - origin) / interval + 1) * interval;
}

int tab_interval(const win::TEXTMETRIC& tm, const TabStops& tabs) {
    return tabs.count == 1 ? tabs.stops[0] : 8 * tm.tmAveCharWidth;
}

win::HBITMAP strip_of(win::HWND hwnd, bool selected) {
    if (selected)
        if (const win::HBITMAP highlighted = win::GetProp(hwnd, "BMPH")) return highlighted;
    return win::GetProp(hwnd, "BMAP");
}

int image_count(win::HWND hwnd) {
    // At least 1, since a strip without a count is a single image and widths are divided by it.
    const win::WORD count = win::GetProp(hwnd, "NIMG");
    return count ? count : 1;
}

std::string item_text(win::HWND hwnd, bool combo, win::UINT item) {
    const win::UINT lengthMessage = combo ? win::CB_GETLBTEXTLEN : win::LB_GETTEXTLEN;
    const win::LRESULT length = win::SendMessage(hwnd, lengthMessage, item, 0);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    win::SendMessage(hwnd, combo ? win::CB_GETLBTEXT : win::LB_GETTEXT, item,
                     reinterpret_cast<win::LPARAM>(text.data()));
    text.resize(std::char_traits<char>::length(text.c_str()));
    return text;
}

// The status-bar control of the button's top-level window.
win::HWND status_bar_of(win::HWND hwnd) {
    win::HWND top = hwnd;
    while (win::GetParent(top)) top = win::GetParent(top);
    return win::GetProp(top, "STTS");
}

// While a button is pressed, its window text and the status bar's change places. The swap undoes
// itself, so the select action on release puts both back.
void swap_with_status_bar(win::HWND button) {
    const win::HWND status = status_bar_of(button);
    if (!status || !win::IsWindow(status)) return;
    char mine[256] = {}, shown[256] = {};
    win::GetWindowText(button, mine, sizeof mine);
    win::GetWindowText(status, shown, sizeof shown);
    const bool redraw = set_redraw(button, false);
    win::SetWindowText(button, shown);
    if (redraw) set_redraw(button, true);
    win::SetWindowText(status, mine);
}

void draw_list_item(const win::DRAWITEMSTRUCT& item, bool combo) {
    const win::HWND hwnd = item.hwndItem;
    const win::HDC dc = item.hDC;
    const bool selected = (item.itemState & win::ODS_SELECTED) != 0;
    // An item number of -1 stands for an empty list that has the focus: there is no text to fetch,
    // and just the background or the focus frame is drawn.
    const bool real = item.itemID != static_cast<win::UINT>(-1);
    const std::string text = real ? item_text(hwnd, combo, item.itemID) : std::string();
    const win::WORD pss = pss_of(hwnd);
    const KeptStops kept = kept_stops(hwnd);
    const bool columns = (pss & 0x0400) != 0;

    const win::HBITMAP strip = strip_of(hwnd, selected);
    const int count = image_count(hwnd);
    win::RECT edges = item.rcItem;
    // Narrows the edges to the picture columns: with a row starting at 0, images 16 wide and
    // columns 2 and 3 they become 16 and 48, and the text starts kTextGap after 48.
    PM_PICTUREGEOMETRY(dc, strip, count, item.itemData, &edges);
    const int textLeft = strip ? edges.right + kTextGap : item.rcItem.left;

    // DrawFocusRect inverts, so a second call removes the frame. Nothing else may be painted here,
    // or the pair would no longer cancel.
    if (item.itemAction == win::ODA_FOCUS) {
        win::RECT focus = item.rcItem;
        if (pss & 0x0100) {
            int end = textLeft;
            PM_TEXTEXTENT(dc, text, kept.view(), columns, &end);
            focus.left = edges.left;
            focus.right = std::min<int>(end, item.rcItem.right);
        }
        win::DrawFocusRect(dc, &focus);
        return;
    }

    // RestoreDC at the end takes back the pen, colours, background mode and clipping set below; a
    // brush made here is deleted after that.
    const int savedDc = win::SaveDC(dc);
    win::SelectObject(dc, win::GetStockObject(win::NULL_PEN));
    win::HBRUSH brush = 0;
    bool ownBrush = false;
    if (selected) {
        brush = win::CreateSolidBrush(win::GetSysColor(win::COLOR_HIGHLIGHT));
        ownBrush = true;
        win::SetTextColor(dc, win::GetSysColor(win::COLOR_HIGHLIGHTTEXT));
        win::SetBkColor(dc, win::GetSysColor(win::COLOR_HIGHLIGHT));
    } else {
        // A list without colours of its own on a three-dimensional form stays
        // white, as its own background does, rather than taking the form's face.
        if (!three_d_colours(hwnd) || win::GetProp(hwnd, "BRSH"))
            brush = static_cast<win::HBRUSH>(inherited(hwnd, "BRSH"));
        if (!brush) {
            brush = win::CreateSolidBrush(win::GetSysColor(win::COLOR_WINDOW));
            ownBrush = true;
        }
        win::LOGBRUSH lb{};
        win::GetObject(brush, sizeof lb, &lb);
        win::SetBkColor(dc, lb.lbColor);
        if (const win::HPEN pen = static_cast<win::HPEN>(inherited(hwnd, "PEN"))) {
            win::LOGPEN lp{};
            win::GetObject(pen, sizeof lp, &lp);
            win::SetTextColor(dc, lp.lopnColor);
        } else {
            win::SetTextColor(dc, win::GetSysColor(win::COLOR_WINDOWTEXT));
        }
    }
    win::RECT background = item.rcItem;
    // The highlight of an outline item spans its pictures and text. PM_TEXTEXTENT takes the text's
    // left edge in end and returns the right one.
    if (selected && (pss & 0x0100) && !text.empty()) {
        int end = textLeft;
        PM_TEXTEXTENT(dc, text, kept.view(), columns, &end);
        background.left = edges.left;
        background.right = std::min<int>(end, item.rcItem.right);
    }
    win::FillRect(dc, &background, brush);
    if (real) {
        win::SetBkMode(dc, win::OPAQUE);
        PM_DRAWPICTURES(dc, item.rcItem, strip, win::GetProp(hwnd, "PALT"), win::SRCCOPY, count,
                        item.itemData, kItemPlacement);
        win::RECT textRect{textLeft, item.rcItem.top, background.right, item.rcItem.bottom};
        win::RECT client{};
        win::GetClientRect(hwnd, &client);
        // A row at the edge can reach past the client area, and TabbedTextOut does not clip to a
        // rectangle.
        win::IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
        PM_DRAWTABBEDTEXT(dc, textRect, text, kept.view(), columns);
    }
    win::RestoreDC(dc, savedDc);
    if (ownBrush) win::DeleteObject(brush);
}

void draw_button(const win::DRAWITEMSTRUCT& item) {
    const win::HWND hwnd = item.hwndItem;
    const win::WORD type = object_type_of(hwnd);
    const win::HWND parent = win::GetParent(hwnd);
    const bool checked = (type == OT_RADIOBMP && parent && win::GetProp(parent, "ARAD") == hwnd) ||
                         (type == OT_CHECKBMP && win::GetProp(hwnd, "CHCK"));
    const int count = image_count(hwnd);
    int wanted = 0;
    // The order gives the priority: a disabled button shows that state even when focused or
    // checked.
    if (item.itemState & win::ODS_DISABLED)
        wanted = 2;
    else if (item.itemState & win::ODS_SELECTED)
        wanted = type == OT_PUSHBMP ? 1 : 3;
    else if (item.itemState & win::ODS_FOCUS)
        wanted = checked ? 5 : 4;
    else
        wanted = checked ? 1 : 0;
    int image = button_image(wanted, count);
    win::DWORD rop = win::SRCCOPY;

    if (item.itemAction & win::ODA_DRAWENTIRE) {
        // Without an image for the state the first one is drawn altered: white for disabled,
        // inverted for checked, unchanged for the rest.
        if (image < 0) {
            image = 0;
            if (item.itemState & win::ODS_DISABLED)
                rop = win::WHITENESS;
            else if (checked)
                rop = win::NOTSRCCOPY;
        }
    } else if (item.itemAction & win::ODA_SELECT) {
        // Inverting the rectangle and then the same one a pixel smaller leaves a changed frame one
        // pixel wide. The same steps on release remove it.
        if (image < 0 && type == OT_PUSHBMP) {
            win::RECT r = item.rcItem;
            win::InvertRect(item.hDC, &r);
            win::InflateRect(&r, -1, -1);
            win::InvertRect(item.hDC, &r);
        }
        swap_with_status_bar(hwnd);
    }
    // A focus or select change without an image of its own needs no further drawing.
    if (image < 0) return;

    const win::HBITMAP strip = win::GetProp(hwnd, "BMAP");
    const win::HPALETTE palette = win::GetProp(hwnd, "PALT");
    const win::DWORD picture = static_cast<win::DWORD>(0x10 | image);
    if (pss_of(hwnd) & 0x0100) {
        if (const win::HBRUSH brush = static_cast<win::HBRUSH>(inherited(hwnd, "BRSH")))
            win::FillRect(item.hDC, &item.rcItem, brush);
        PM_DRAWPICTURES(item.hDC, item.rcItem, strip, palette, rop, count, picture, kNaturalSize);
    } else {
        PM_DRAWPICTURES(item.hDC, item.rcItem, strip, palette, rop, count, picture, kStretch);
    }
}

}  // namespace

win::DWORD PM_PARSEPICTURES(std::string_view text, char separator, std::string_view* rest) {
    const std::size_t end = text.find(separator);
    // Without a separator the whole text is the item, and 0 says there is no list.
    if (end == std::string_view::npos) {
        if (rest) *rest = text;
        return 0;
    }
    if (rest) *rest = text.substr(end + 1);
    win::DWORD list = 0;
    int n = 0;
    std::string_view entries = text.substr(0, end);
    // Entries after the fourth are ignored; an empty one between commas counts as image 1 in
    // column 1.
    while (n < kMaxPictures && !entries.empty()) {
        const std::size_t comma = entries.find(',');
        const std::string entry(entries.substr(0, comma));
        entries = comma == std::string_view::npos ? std::string_view() : entries.substr(comma + 1);
        int index = std::atoi(entry.c_str());
        // The search starts at the second character so that a leading minus stays part of the
        // number: -3-2 gives index -3, which becomes 1, and column 2.
        const std::size_t dash = entry.find('-', entry.empty() ? 0 : 1);
        int column = dash == std::string::npos ? 1 : std::atoi(entry.c_str() + dash + 1);
        if (index < 1 || index > kMaxIndex) index = 1;
        if (column < 1 || column > kMaxColumn) column = 1;
        list |= static_cast<win::DWORD>((column << 4) | (index - 1)) << (8 * n);
        ++n;
    }
    return list;
}

std::string PM_FORMATPICTURES(win::DWORD pictures, char separator) {
    std::string out;
    for (int i = 0; i < kMaxPictures; ++i) {
        const win::BYTE b = static_cast<win::BYTE>(pictures >> (8 * i));
        if (b < 16) break;
        char entry[16];
        // Column 1 is what parsing assumes, so it is left out: 0x1022 gives 3-2,1.
        if ((b >> 4) == 1)
            std::snprintf(entry, sizeof entry, "%d,", (b & 0x0F) + 1);
        else
            std::snprintf(entry, sizeof entry, "%d-%d,", (b & 0x0F) + 1, b >> 4);
        out += entry;
    }
    if (!out.empty()) {
        out.pop_back();
        if (separator) out += separator;
    }
    return out;
}

int last_picture_column(win::DWORD pictures) {
    int last = 1;
    for (const Picture& p : pictures_of(pictures)) last = std::max(last, p.column);
    return last;
}

win::SIZE PM_PICTUREGEOMETRY(win::HDC dc, win::HBITMAP bitmap, int count, win::DWORD pictures,
                             win::RECT* rect) {
    win::SIZE size{0, 0};
    win::BITMAP bm{};
    if (!bitmap || !win::GetObject(bitmap, sizeof bm, &bm)) {
        if (rect) rect->right = rect->left;
        return size;
    }
    // The size in pixels becomes logical units; taking the difference of two converted points
    // cancels a shifted origin.
    win::POINT extent[2] = {{0, 0}, {bm.bmWidth / std::max(1, count), bm.bmHeight}};
    if (dc) win::DPtoLP(dc, extent, 2);
    size = {extent[1].x - extent[0].x, extent[1].y - extent[0].y};
    int first = kMaxColumn;
    for (const Picture& p : pictures_of(pictures)) first = std::min(first, p.column);
    const int last = last_picture_column(pictures);
    if (rect) {
        const int left = rect->left;
        rect->right = left + last * size.cx;
        rect->left = left + (first - 1) * size.cx;
    }
    return size;
}

void PM_DRAWPICTURES(win::HDC dc, const win::RECT& rect, win::HBITMAP bitmap, win::HPALETTE palette,
                     win::DWORD rop, int count, win::DWORD pictures, win::DWORD placement) {
    if (!bitmap) return;
    win::BITMAP bm{};
    if (!win::GetObject(bitmap, sizeof bm, &bm)) return;
    count = std::max(1, count);
    const int width = bm.bmWidth / count, height = bm.bmHeight;
    if (width <= 0 || height <= 0) return;
    const win::HDC memory = win::CreateCompatibleDC(dc);
    if (!memory) return;
    const win::HGDIOBJ oldBitmap = win::SelectObject(memory, bitmap);
    win::HPALETTE oldPalette = 0;
    if (palette) {
        oldPalette = win::SelectPalette(memory, palette, win::FALSE);
        win::RealizePalette(memory);
    }
    for (const Picture& p : pictures_of(pictures)) {
        // An index past the strip shows the last image, so index 9 in a strip of 4 draws index 3.
        const int index = std::min(p.index, count - 1);
        const int x = rect.left + (p.column - 1) * width, y = rect.top;
        const int spaceX = rect.right - x, spaceY = rect.bottom - y;
        if (spaceX <= 0 || spaceY <= 0) continue;
        if (placement == kStretch) {
            if (spaceX == width && spaceY == height)
                win::BitBlt(dc, x, y, width, height, memory, index * width, 0, rop);
            else
                win::StretchBlt(dc, x, y, spaceX, spaceY, memory, index * width, 0, width, height,
                                rop);
        } else if (placement == kNaturalSize) {
            win::BitBlt(dc, x, y, std::min(width, spaceX), std::min(height, spaceY), memory,
                        index * width, 0, rop);
        } else {
            // The placement holds an x offset in the low word and a y offset in the high one;
            // values below 2 centre the image, so 16 in a space of 40 starts 12 in.
            const int dx = win::LOWORD(placement), dy = win::HIWORD(placement);
            const int px = dx < 2 ? x + (spaceX - width) / 2 : x + dx;
            const int py = dy < 2 ? y + (spaceY - height) / 2 : y + dy;
            const int w = std::min(width, rect.right - px), h = std::min(height, rect.bottom - py);
            if (w > 0 && h > 0) win::BitBlt(dc, px, py, w, h, memory, index * width, 0, rop);
        }
    }
    if (palette) win::SelectPalette(memory, oldPalette, win::FALSE);
    win::SelectObject(memory, oldBitmap);
    win::DeleteDC(memory);
}

win::SIZE PM_TEXTEXTENT(win::HDC dc, std::string_view text, const TabStops& tabs, bool columns,
                        int* position) {
    const int start = position ? *position : 0;
    const win::TEXTMETRIC tm = metrics_of(dc);
    win::SIZE size{0, tm.tmHeight};
    if (!columns) {
        // Drawn where no window is, for the extent.
        const win::LONG extent =
            win::TabbedTextOut(dc, start, kMeasureY, std::string(text).c_str(),
                               static_cast<int>(text.size()), tabs.count, tabs.stops, start);
        // TabbedTextOut answers the width in the low word and the height in the high one, tabs
        // included.
        size = {win::LOWORD(extent), win::HIWORD(extent)};
    } else {
        const int interval = tab_interval(tm, tabs);
        int x = start;
        std::size_t at = 0;
        for (;;) {
            const std::size_t tab = text.find('\t', at);
            if (tab == std::string_view::npos) {
                const std::string last(text.substr(at));
                x += win::LOWORD(
                    win::GetTextExtent(dc, last.c_str(), static_cast<int>(last.size())));
                break;
            }
            const std::string piece(text.substr(at, tab - at));
            const int after = x + win::LOWORD(win::GetTextExtent(dc, piece.c_str(),
                                                                 static_cast<int>(piece.size())));
            // The stop is sought after the piece's end, so from 0 with stops every 40, a piece 50
            // wide makes the next one start at 80.
            x = std::max(next_stop(after, tabs, interval, start), after);
            at = tab + 1;
        }
        size.cx = x - start;
    }
    // The caller's position moves to the right end of the text, which draw_list_item uses for its
    // frames.
    if (position) *position += size.cx;
    return size;
}

void PM_DRAWTABBEDTEXT(win::HDC dc, const win::RECT& rect, std::string_view text,
                       const TabStops& tabs, bool columns) {
    const std::string all(text);
    if (!columns) {
        win::TabbedTextOut(dc, rect.left, rect.top, all.c_str(), static_cast<int>(all.size()),
                           tabs.count, tabs.stops, rect.left);
        return;
    }
    const win::TEXTMETRIC tm = metrics_of(dc);
    const int interval = tab_interval(tm, tabs);
    int x = rect.left;
    std::size_t at = 0;
    while (x < rect.right) {
        const std::size_t tab = text.find('\t', at);
        const std::string piece(text.substr(at, tab == std::string_view::npos ? tab : tab - at));
        // A column ends at the first stop after its left edge whatever its text, and longer text
        // is clipped there.
        int end = tab == std::string_view::npos
                      ? rect.right
                      : std::min<int>(next_stop(x, tabs, interval, rect.left), rect.right);
        // An interval of 0 gives no progress; the column then takes the rest of the width and the
        // loop ends.
        if (end <= x) end = rect.right;
        // With an average width of 8, a column of 40 is clipped at 36 and one of 24 keeps its full
        // width.
        int clipRight = end;
        // A wide column keeps half an average character before the next one.
        if (tab != std::string_view::npos && end - x > 3 * tm.tmAveCharWidth)
            clipRight = end - tm.tmAveCharWidth / 2;
        const win::RECT column{x, rect.top, clipRight, rect.bottom};
        win::ExtTextOut(dc, x, rect.top, win::ETO_CLIPPED, &column, piece.c_str(),
                        static_cast<win::UINT>(piece.size()), nullptr);
        if (tab == std::string_view::npos) break;
        x = end;
        at = tab + 1;
    }
}

int button_image(int wanted, int count) {
    // The replacement for a state beyond the strip, -1 for none. Each entry is lower than its own
    // index, so the loop ends: 5 goes to 1, and with a single image on to -1.
    static constexpr int kFallback[kImageCount] = {-1, -1, -1, 1, 0, 1};
    int image = wanted;
    while (image >= 0 && image >= count) image = image < kImageCount ? kFallback[image] : -1;
    return image;
}

void PM_DRAWITEM(const win::DRAWITEMSTRUCT& item) {
    if (!item.hwndItem || !item.hDC) return;
    switch (item.CtlType) {
        case win::ODT_BUTTON:
            draw_button(item);
            break;
        case win::ODT_LISTBOX:
        case win::ODT_COMBOBOX:
            draw_list_item(item, item.CtlType == win::ODT_COMBOBOX);
            break;
        default:
            break;
    }
}

}  // namespace quorvue
