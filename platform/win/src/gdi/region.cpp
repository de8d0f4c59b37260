// Region arithmetic: regions are rows of disjoint rectangles, combined band by
// band over the union of both regions' edges.
#include <algorithm>

#include "gdi_internal.h"

namespace win::gdi {
namespace {

using Spans = std::vector<std::pair<int, int>>;  // sorted, disjoint [left, right)

// Stores regions as lists of half-open rectangles and computes their unions, intersections and
// differences. Region::combine cuts both inputs at their distinct top and bottom edges, takes the
// horizontal spans of each input in one band, merges them with combine_spans and hands the result
// to append_band. Region::from_rows feeds the same append_band one pixel row at a time. Bands must
// arrive from top to bottom with spans sorted from left to right, because append_band compares
// just the latest band when it joins equal neighbours.
Spans spans_in_band(const Region& r, int y0, int y1) {
    Spans s;
    for (const RECT& rc : r.rects)
        if (rc.top <= y0 && rc.bottom >= y1) s.emplace_back(rc.left, rc.right);
    std::sort(s.begin(), s.end());
    return s;
}

bool in_spans(const Spans& s, int x) {
    for (auto& [l, r] : s)
        if (x >= l && x < r) return true;
    return false;
}

// With a = [0,10) and b = [5,15) the cuts are 0, 5, 10 and 15. RGN_DIFF keeps [0,5), RGN_XOR keeps
// [0,5) and [10,15), and RGN_OR joins its three pieces into [0,15).
Spans combine_spans(const Spans& a, const Spans& b, int mode) {
    std::vector<int> xs;
    for (auto& [l, r] : a) xs.insert(xs.end(), {l, r});
    for (auto& [l, r] : b) xs.insert(xs.end(), {l, r});
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    Spans out;
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        // Testing the left edge settles the whole piece, since no span starts or ends between two
        // neighbouring cuts.
        const bool ia = in_spans(a, xs[i]);
        const bool ib = in_spans(b, xs[i]);
        bool in = false;
        switch (mode) {
            case RGN_AND:
                in = ia && ib;
                break;
            case RGN_OR:
                in = ia || ib;
                break;
            case RGN_XOR:
                in = ia != ib;
                break;
            case RGN_DIFF:
                in = ia && !ib;
                break;
            // Other modes, RGN_COPY among them, keep the first region's spans.
            default:
                in = ia;
                break;
        }
        if (!in) continue;
        if (!out.empty() && out.back().second == xs[i])
            out.back().second = xs[i + 1];
        else
            out.emplace_back(xs[i], xs[i + 1]);
    }
    return out;
}

// Appends a band, extending the previous band when it has the same spans and
// touches it.
void append_band(std::vector<RECT>& rects, std::size_t& last_band_start, int y0, int y1,
                 const Spans& s) {
    // An empty band may leave last_band_start alone in combine: the next band's top then differs
    // from the stored bottom, so the two are not joined across the gap.
    if (s.empty()) return;
    const std::size_t prev_count = rects.size() - last_band_start;
    bool same = prev_count == s.size() && prev_count > 0 && rects.back().bottom == y0;
    for (std::size_t i = 0; same && i < s.size(); ++i) {
        const RECT& p = rects[last_band_start + i];
        same = p.left == s[i].first && p.right == s[i].second;
    }
    if (same) {
        for (std::size_t i = last_band_start; i < rects.size(); ++i) rects[i].bottom = y1;
        return;
    }
    // The caller keeps this index between calls; it marks where the band to compare with begins.
    last_band_start = rects.size();
    for (auto& [l, r] : s) rects.push_back(RECT{l, y0, r, y1});
}

}  // namespace

RECT Region::box() const {
    if (rects.empty()) return RECT{0, 0, 0, 0};
    RECT b = rects.front();
    for (const RECT& r : rects) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

int Region::type() const {
    if (rects.empty()) return NULLREGION;
    return rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Right and bottom edges are outside: {0,0,2,2} contains (1,1) but not (2,2).
bool Region::contains(int x, int y) const {
    for (const RECT& r : rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

void Region::offset(int dx, int dy) {
    for (RECT& r : rects) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

// Puts swapped corners in order, so {5,5,1,1} becomes {1,1,5,5}. A rectangle without area gives an
// empty region.
Region Region::from_rect(const RECT& r) {
    Region g;
    RECT n{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
           std::max(r.top, r.bottom)};
    if (n.right > n.left && n.bottom > n.top) g.rects.push_back(n);
    return g;
}

Region Region::combine(const Region& a, const Region& b, int mode) {
    // The common case of a clip: one region within a rectangle.
    if (mode == RGN_AND && !a.empty() && !b.empty()) {
        // Comparing the bounding box is enough, because the outer region here is a single
        // rectangle without holes.
        auto within = [](const Region& inner, const RECT& r) {
            const RECT box = inner.box();
            return box.left >= r.left && box.top >= r.top && box.right <= r.right &&
                   box.bottom <= r.bottom;
        };
        if (a.rects.size() == 1 && within(b, a.rects[0])) return b;
        if (b.rects.size() == 1 && within(a, b.rects[0])) return a;
    }
    std::vector<int> ys;
    for (const RECT& r : a.rects) ys.insert(ys.end(), {r.top, r.bottom});
    for (const RECT& r : b.rects) ys.insert(ys.end(), {r.top, r.bottom});
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    Region out;
    std::size_t band = 0;
    for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
        const Spans s = combine_spans(spans_in_band(a, ys[i], ys[i + 1]),
                                      spans_in_band(b, ys[i], ys[i + 1]), mode);
        append_band(out.rects, band, ys[i], ys[i + 1], s);
    }
    return out;
}

// Entry i is the [left, right) span of row top + i. With top 10, the rows {0,4}, {0,4}, {1,3}
// become {0,10,4,12} and {1,12,3,13}.
Region Region::from_rows(int top, const std::vector<std::pair<int, int>>& rows) {
    Region out;
    std::size_t band = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Spans s;
        if (rows[i].second > rows[i].first) s.push_back(rows[i]);
        const int y = top + static_cast<int>(i);
        if (s.empty()) {
            // Moving the band start to the end leaves no previous band, so the row after a gap
            // opens a new rectangle.
            band = out.rects.size();
            continue;
        }
        append_band(out.rects, band, y, y + 1, s);
    }
    return out;
}

}  // namespace win::gdi
