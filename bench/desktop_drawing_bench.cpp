// The desktop's controls and drawing: controls created and destroyed per
// second, and text drawn per second into an image and into PDF pages.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "win/controls.h"
#include "win/gdi.h"
#include "win/user.h"

using namespace win;

namespace {

HWND make_parent() {
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "BenchParent";
        RegisterClass(&wc);
        registered = true;
    }
    return CreateWindow("BenchParent", "Bench", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0,
                        nullptr);
}

void ControlsCreatedAndDestroyed(benchmark::State& state) {
    const HWND parent = make_parent();
    const char* classes[] = {"Edit", "Button", "Static", "ListBox", "ComboBox", "ScrollBar"};
    for (auto _ : state) {
        for (const char* cls : classes) {
            const HWND c = CreateWindow(cls, "Text", WS_CHILD | WS_VISIBLE, 0, 0, 100, 60, parent,
                                        static_cast<HMENU>(1), 0, nullptr);
            benchmark::DoNotOptimize(c);
            DestroyWindow(c);
        }
    }
    state.SetItemsProcessed(state.iterations() * 6);
    DestroyWindow(parent);
}
BENCHMARK(ControlsCreatedAndDestroyed);

void TextIntoAnImage(benchmark::State& state) {
    const HDC dc = CreateCompatibleDC(0);
    const HBITMAP bm = CreateBitmap(640, 480, 1, 24, nullptr);
    const HGDIOBJ old_bm = SelectObject(dc, bm);
    const HFONT font = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    const HGDIOBJ old_font = SelectObject(dc, font);
    const std::string line = "The quick brown fox jumps over the lazy dog 0123456789";
    int y = 0;
    for (auto _ : state) {
        TextOut(dc, 4, y, line.data(), static_cast<int>(line.size()));
        y = (y + 16) % 460;
    }
    state.SetItemsProcessed(state.iterations());
    SelectObject(dc, old_font);
    SelectObject(dc, old_bm);
    DeleteObject(font);
    DeleteObject(bm);
    DeleteDC(dc);
}
BENCHMARK(TextIntoAnImage);

void TextIntoAPdf(benchmark::State& state) {
    const auto file = std::filesystem::temp_directory_path() / "qv-bench-text.pdf";
    const HDC dc = CreateDC("PSCRIPT", "PDF", "FILE:", nullptr);
    const std::string name = file.string();
    DOCINFO di{sizeof(DOCINFO), "bench", name.c_str()};
    StartDoc(dc, &di);
    const HFONT font =
        CreateFont(-50, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Times New Roman");
    const HGDIOBJ old_font = SelectObject(dc, font);
    const std::string line = "The quick brown fox jumps over the lazy dog 0123456789";
    int y = 0, lines = 0;
    for (auto _ : state) {
        TextOut(dc, 300, 300 + y, line.data(), static_cast<int>(line.size()));
        y += 60;
        if (++lines == 40) {
            EndPage(dc);
            lines = 0;
            y = 0;
        }
    }
    state.SetItemsProcessed(state.iterations());
    EndDoc(dc);
    SelectObject(dc, old_font);
    DeleteObject(font);
    DeleteDC(dc);
    diag::take_printed_documents();
    std::filesystem::remove(file);
}
BENCHMARK(TextIntoAPdf);

}  // namespace
