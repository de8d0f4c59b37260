// An edit table of 10,000 rows of three columns: filled from one LIST text,
// scrolled through a page at a time with the grid painting each page, and
// read back row by row, in rows per second.
#include <benchmark/benchmark.h>

#include <string>

#include "control_methods.h"
#include "definition.h"
#include "object_registry.h"
#include "presentation_server.h"
#include "property_request.h"
#include "qv/marks.h"
#include "win/user.h"
#include "win/window.h"
#include "window_builder.h"

namespace {

// Each benchmark builds its own Table, whose base class brings up the engine session, the monitor
// and the form class before the form F and its edit table F.T are made. The constructor also
// composes the text of the rows once, so the timed loops only hand it over, scroll through it or
// read it back. Scrolling and reading call fill() first, outside the timing. Every pass covers the
// whole table, so the counters are iterations times kRows.
constexpr long kRows = 10000;

// The base is constructed before the form and destroyed after it, so the window is gone before its
// class is unregistered and the engine shuts down.
struct Table : PresentationServer {
    Table() {
        std::string definitions =
            "F\xFD\xFDWINDOW\xFD\xFD"
            "0\xFD"
            "0\xFD"
            "500\xFD"
            "400\xFD"
            "F\xFD"
            "1\xFD"
            "1\xFD"
            "0\xFD"
            "0\xFE"
            "F.T\xFD\xFD"
            "EDITTABLE\xFD"
            "F\xFD"
            "0\xFD"
            "0\xFD"
            "480\xFD"
            "380\xFD\xFD"
            "1\xFD"
            "1\xFD"
            "0\xFD"
            "0\xFD\xFD\xFD\xFD\xFD\xFD\xFD\xFD\xFD\xFD\xFD\xFD\xFD\xFD"
            "8\xFC"
            "20\xFC"
            "6\xFD"
            "3";
        form = quorvue::PM_CREATEFROMDEFINITIONS(definitions, 0);
        grid = quorvue::find_object("F.T");
        // Row 978, for example, becomes 978, "customer 1" and 6846 (978 * 7). The largest product
        // is 9999 * 7 = 69993, so the last modulo changes nothing at this row count.
        for (long r = 0; r < kRows; ++r) {
            // The mark goes in front of each row but the first, so the text has no empty row at
            // its end.
            if (r) rows += qv::FIELD_MARK;
            rows += std::to_string(r) + qv::VALUE_MARK + "customer " + std::to_string(r % 977) +
                    qv::VALUE_MARK + std::to_string(r * 7 % 100000);
        }
    }
    ~Table() {
        if (win::IsWindow(form)) win::DestroyWindow(form);
    }
    void fill() { quorvue::PM_OBJECTPROPERTY("F.T", "LIST", rows, quorvue::PR_SET); }

    win::HWND form = 0, grid = 0;
    std::string rows;
};

void BM_FillTenThousandRows(benchmark::State& state) {
    Table table;
    if (!table.grid) {
        state.SkipWithError("the edit table was not built");
        return;
    }
    for (auto _ : state) table.fill();
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ScrollTenThousandRows(benchmark::State& state) {
    Table table;
    table.fill();
    const std::string fm(1, qv::FIELD_MARK);
    // Rows count from 1 and move by 20: 1, 21, up to 9981. That is 500 position changes a pass,
    // while the counter reports the 10,000 rows passed over.
    for (auto _ : state) {
        // A page down at a time, the grid painting each page.
        for (long row = 1; row <= kRows; row += 20) {
            quorvue::PM_OBJECTPROPERTY("F.T", "SELPOS", "1" + fm + std::to_string(row),
                                       quorvue::PR_SET);
            // No message loop runs here, so the paint has to be forced; otherwise the drawing
            // would stay out of the measured time.
            win::UpdateWindow(table.grid);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ReadBackTenThousandRows(benchmark::State& state) {
    Table table;
    table.fill();
    const std::string pm(1, qv::PART_MARK);
    // The sizes are summed and handed to DoNotOptimize so that the reads have a result the
    // compiler must keep.
    std::size_t bytes = 0;
    for (auto _ : state)
        for (long row = 1; row <= kRows; ++row)
            bytes += quorvue::control_method(table.grid, quorvue::OT_EDITTABLE, "TEXT_BY_POS",
                                             "0" + pm + std::to_string(row))
                         .size();
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_FillTenThousandRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollTenThousandRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBackTenThousandRows)->Unit(benchmark::kMillisecond);

}  // namespace
