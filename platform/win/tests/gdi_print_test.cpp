/*
 * Checks printing on a DC that writes PDF: device figures, escapes, whole documents, aborted jobs
 * and write errors. A job runs from StartDoc or the STARTDOC escape through drawing and page ends
 * to EndDoc, after which take_printed_documents hands over a record of each finished or aborted
 * job and the PDF can be read back from disk. Taking the records empties the list, so a test that
 * prints must take its own or the next one counts too many. The print directory and the drawing
 * record are shared between tests as well and are reset after use.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gdi_support.h"
#include "win/gdi.h"

using namespace win;
using gditest::read_file;
using gditest::temp_dir;

namespace {

// Counts page objects by their dictionary text. The search also hits the page tree's "/Type
// /Pages", which the 12-character compare leaves out. It relies on that exact spacing and on page
// dictionaries being written uncompressed; otherwise pages go uncounted.
int count_pages(const std::string& pdf) {
    int n = 0;
    for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos;
         at = pdf.find("/Type /Page", at + 1))
        if (pdf.compare(at, 12, "/Type /Pages") != 0) ++n;
    return n;
}

}  // namespace

TEST(GdiPrint, PrinterDcsDescribeAThreeHundredDpiPage) {
    const HDC ic = CreateIC("PSCRIPT", "PDF", "FILE:", nullptr);
    ASSERT_NE(ic, 0);
    struct Case {
        int index;
        int value;
    };
    // The page is 8.5 by 11 inches: 8.5 * 300 = 2550 and 11 * 300 = 3300 dots. In whole
    // millimetres that is 215.9 rounded to 216 and 279.4 rounded to 279.
    const Case cases[] = {{LOGPIXELSX, 300}, {LOGPIXELSY, 300}, {TECHNOLOGY, DT_RASPRINTER},
                          {HORZRES, 2550},   {VERTRES, 3300},   {HORZSIZE, 216},
                          {VERTSIZE, 279}};
    for (const Case& c : cases) EXPECT_EQ(GetDeviceCaps(ic, c.index), c.value) << c.index;
    // An information context measures but never prints.
    EXPECT_EQ(StartDoc(ic, nullptr), SP_ERROR);
    DeleteDC(ic);
    EXPECT_EQ(CreateDC(nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(CreateDC("", "", "", nullptr), 0);
    const HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 640);
    DeleteDC(screen);
}

TEST(GdiPrint, FillingOnAnInformationContextPaintsNothingButIsAnsweredAndRecorded) {
    const HDC ic = CreateIC("PSCRIPT", "PDF", "FILE:", nullptr);
    ASSERT_NE(ic, 0);
    const HBRUSH solid = CreateSolidBrush(RGB(10, 20, 30));
    const HBRUSH hollow = static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
    const HPEN pen = CreatePen(PS_SOLID, 1, 0);
    const RECT r{10, 10, 50, 40};
    // Records from earlier tests would upset the count, so the list is cleared first, and
    // recording spans just the five calls.
    diag::clear_drawing_record();
    diag::start_drawing_record();
    EXPECT_EQ(FillRect(ic, &r, solid), 1);
    EXPECT_EQ(FillRect(ic, &r, hollow), 1);
    EXPECT_EQ(FillRect(ic, &r, static_cast<HBRUSH>(pen)), 0);
    EXPECT_EQ(FillRect(ic, nullptr, solid), 0);
    EXPECT_EQ(FillRect(0, &r, solid), 0);
    diag::stop_drawing_record();
    const std::vector<std::string> calls = diag::drawing_record();
    diag::clear_drawing_record();
    // Only the two fills that answered 1 are recorded, the hollow one included; the pen passed as
    // a brush, the null rectangle and the null DC leave no entry. calls is a copy, so clearing the
    // record above does not empty it.
    ASSERT_EQ(calls.size(), 2u);
    for (const std::string& c : calls)
        EXPECT_NE(c.find("FillRect(10,10,50,40)"), std::string::npos) << c;
    DeleteObject(pen);
    DeleteObject(solid);
    DeleteDC(ic);
}

TEST(GdiPrint, EscapeAnswersTheCodesInUse) {
    const HDC dc = CreateDC("PSCRIPT", "PDF", "FILE:", nullptr);
    struct Case {
        std::int16_t code;
        int supported;
    };
    const Case cases[] = {
        {QUERYESCSUPPORT, 1}, {GETPRINTINGOFFSET, 1}, {NEWFRAME, 1},    {STARTDOC, 1}, {ENDDOC, 1},
        {SETABORTPROC, 1},    {GETPHYSPAGESIZE, 1},   {MOUSETRAILS, 0}, {99, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, 2, reinterpret_cast<LPCSTR>(&c.code), nullptr),
                  c.supported);
    }
    EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, 0, nullptr, nullptr), 0);  // no code given
    // Starts at -1 so that the zeros below prove the call wrote to it.
    POINT offset{-1, -1};
    EXPECT_EQ(Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &offset), 1);
    EXPECT_EQ(offset.x, 0);
    EXPECT_EQ(offset.y, 0);
    POINT page{};
    EXPECT_EQ(Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &page), 1);
    EXPECT_EQ(page.x, 2550);
    EXPECT_EQ(page.y, 3300);
    DeleteDC(dc);
    const HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    const std::int16_t trails = MOUSETRAILS;
    EXPECT_EQ(Escape(screen, QUERYESCSUPPORT, 2, reinterpret_cast<LPCSTR>(&trails), nullptr), 1);
    EXPECT_EQ(Escape(screen, GETPRINTINGOFFSET, 0, nullptr, &offset), 0);
    DeleteDC(screen);
}

TEST(GdiPrint, ATwoPageDocumentInThreeFontsBecomesAPdf) {
    const auto dir = temp_dir("doc");
    const std::string file = (dir / "report.pdf").string();
    const HDC dc = CreateDC("PSCRIPT", "PDF", "FILE:", nullptr);
    DOCINFO di{sizeof(DOCINFO), "Quarterly report", file.c_str()};
    ASSERT_GT(StartDoc(dc, &di), 0);
    const char* faces[] = {"Arial", "Times New Roman", "Courier New"};
    for (int page = 0; page < 2; ++page) {
        ASSERT_EQ(StartPage(dc), 1);
        int y = 300;
        for (const char* face : faces) {
            SCOPED_TRACE(face);
            // 12 points at the printer's resolution.
            const HFONT font = CreateFont(-(12 * GetDeviceCaps(dc, LOGPIXELSY) + 36) / 72, 0, 0, 0,
                                          FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_STROKE_PRECIS,
                                          CLIP_STROKE_PRECIS, PROOF_QUALITY, 0, face);
            const HGDIOBJ old = SelectObject(dc, font);
            const std::string text = std::string("Page ") + char('1' + page) + " in " + face;
            TEXTMETRIC tm{};
            GetTextMetrics(dc, &tm);
            // The height without internal leading is the em size asked for: (12 * 300 + 36) / 72 =
            // 3636 / 72, which is 50 in whole numbers. Adding 36, half the divisor, rounds to the
            // nearest.
            EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 50);
            int widths[256];
            GetCharWidth(dc, 0, 255, widths);
            int sum = 0;
            for (unsigned char c : text) sum += widths[c];
            // The low word is the width. It must equal the sum of the single widths, so that a
            // caller adding up GetCharWidth values gets the same length.
            EXPECT_EQ(LOWORD(GetTextExtent(dc, text.data(), int(text.size()))), sum);
            EXPECT_TRUE(TextOut(dc, 300, y, text.data(), int(text.size())));
            y += tm.tmHeight + tm.tmExternalLeading;
            SelectObject(dc, old);
            DeleteObject(font);
        }
        Rectangle(dc, 300, 1000, 2250, 1400);
        ASSERT_EQ(EndPage(dc), 1);
    }
    ASSERT_EQ(EndDoc(dc), 1);
    DeleteDC(dc);
    const auto docs = diag::take_printed_documents();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].name, "Quarterly report");
    EXPECT_EQ(docs[0].file, file);
    EXPECT_EQ(docs[0].pages, 2);
    const std::string pdf = read_file(file);
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    EXPECT_EQ(count_pages(pdf), 2);
    std::filesystem::remove_all(dir);
}

TEST(GdiPrint, EscapePrintingAndAbortingKeepPagesRight) {
    const auto dir = temp_dir("esc");
    gdi::set_print_directory(dir.string());
    const HDC dc = CreateDC("PSCRIPT", "PDF", "FILE:", nullptr);
    const char name[] = "../../etc/Old style";
    // The document name only names the file; it cannot lead it elsewhere.
    ASSERT_EQ(Escape(dc, STARTDOC, int(std::strlen(name)), name, nullptr), 1);
    TextOut(dc, 10, 10, "one", 3);
    EXPECT_EQ(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 1);
    TextOut(dc, 10, 10, "two", 3);  // the next page starts by itself
    // Neither page had a StartPage. ENDDOC closes the second page, still open, so one NEWFRAME
    // gives two pages.
    EXPECT_EQ(Escape(dc, ENDDOC, 0, nullptr, nullptr), 1);
    auto docs = diag::take_printed_documents();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].pages, 2);
    EXPECT_EQ(std::filesystem::path(docs[0].file).parent_path(), dir);
    // The six characters of "../../" become six underscores, and the later slash and the space one
    // each; letters stay and .pdf is added.
    EXPECT_EQ(std::filesystem::path(docs[0].file).filename(), "______etc_Old_style.pdf");
    EXPECT_EQ(count_pages(read_file(docs[0].file)), 2);

    // An abort procedure answering FALSE stops the job at the end of the page.
    SetAbortProc(dc, [](HDC, int) -> BOOL { return FALSE; });
    DOCINFO di{sizeof(DOCINFO), "stopped", nullptr};
    ASSERT_GT(StartDoc(dc, &di), 0);
    TextOut(dc, 10, 10, "x", 1);
    EXPECT_EQ(EndPage(dc), SP_APPABORT);
    EXPECT_EQ(EndDoc(dc), SP_ERROR);  // nothing left to end
    docs = diag::take_printed_documents();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_TRUE(docs[0].aborted);
    // Deleting a DC in the middle of a job aborts it.
    SetAbortProc(dc, nullptr);
    // With the abort procedure cleared, DeleteDC is the only cause left for the abort.
    ASSERT_GT(StartDoc(dc, &di), 0);
    DeleteDC(dc);
    docs = diag::take_printed_documents();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_TRUE(docs[0].aborted);
    // The setting outlives this test; without the reset, later jobs could be sent to a directory
    // that no longer exists.
    gdi::set_print_directory(".");
    std::filesystem::remove_all(dir);
}

TEST(GdiPrint, ADocumentWhoseFileCannotBeWrittenEndsInAnError) {
    const HDC dc = CreateDC("PSCRIPT", "PDF", "FILE:", nullptr);
    // On Linux this device opens normally and fails each write as if the disk were full, so
    // StartDoc succeeds and the error comes only later.
    DOCINFO di{sizeof(DOCINFO), "full", "/dev/full"};
    ASSERT_GT(StartDoc(dc, &di), 0);
    for (int page = 0; page < 3; ++page) {
        // Page results are not checked, because buffering may decide when the failed write is
        // noticed; EndDoc has to report it whenever it happened.
        StartPage(dc);
        for (int y = 100; y < 3000; y += 60) TextOut(dc, 100, y, "lost on a full disk", 19);
        EndPage(dc);
    }
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    DeleteDC(dc);
    const auto docs = diag::take_printed_documents();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_TRUE(docs[0].aborted);
}

TEST(GdiPrint, OneDcPrintsOneDocumentAfterAnother) {
    const auto dir = temp_dir("twice");
    const HDC dc = CreateDC("PSCRIPT", "PDF", "FILE:", nullptr);
    const HFONT font = CreateFont(-50, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    // The font stays selected across both jobs, so the second file must embed it anew and not rely
    // on the first.
    const HGDIOBJ old = SelectObject(dc, font);
    const std::string files[] = {(dir / "first.pdf").string(), (dir / "second.pdf").string()};
    for (const std::string& file : files) {
        DOCINFO di{sizeof(DOCINFO), "twice", file.c_str()};
        ASSERT_GT(StartDoc(dc, &di), 0);
        // Without StartPage the text opens the page itself, and EndDoc closes it, giving the one
        // page counted below.
        EXPECT_TRUE(TextOut(dc, 300, 300, "Text on the page", 16));
        ASSERT_EQ(EndDoc(dc), 1);
    }
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    const auto docs = diag::take_printed_documents();
    ASSERT_EQ(docs.size(), 2u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string pdf = read_file(file);
        EXPECT_EQ(count_pages(pdf), 1);
        // The text reached the document: its font is embedded.
        EXPECT_NE(pdf.find("/FontFile"), std::string::npos);
    }
    std::filesystem::remove_all(dir);
}
