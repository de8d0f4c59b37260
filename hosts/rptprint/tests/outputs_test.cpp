// rptprint's other outputs: the report's texts to a text file, preview pages
// to PNG files, pictures, embedded objects and rich text on the pages, and
// the progress a person at a terminal sees.
#include <cairo.h>

#include "host_fixture.h"
#include "picture_samples.h"

namespace lyt_test {
namespace {

// A page read back from a PNG file, pixel by pixel.
class Png {
  public:
    explicit Png(const std::filesystem::path& file)
        : surface_(cairo_image_surface_create_from_png(file.c_str())) {}
    ~Png() { cairo_surface_destroy(surface_); }
    Png(const Png&) = delete;
    Png& operator=(const Png&) = delete;
    bool ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface_); }
    int height() const { return cairo_image_surface_get_height(surface_); }
    // As a COLORREF (0x00BBGGRR).
    win::COLORREF at(int x, int y) const {
        cairo_surface_flush(surface_);
        const auto* row = cairo_image_surface_get_data(surface_) +
                          std::size_t(y) * cairo_image_surface_get_stride(surface_);
        const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(row)[x];
        return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
    }
    // Whether some pixel of the area has the colour (or, with none given,
    // is not white).
    bool holds(int left, int top, int right, int bottom,
               std::optional<win::COLORREF> c = {}) const {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (c ? at(x, y) == *c : at(x, y) != 0xFFFFFF) return true;
        return false;
    }

  private:
    cairo_surface_t* surface_;
};

constexpr win::COLORREF kWhite = 0xFFFFFF, kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

// Whether two colours differ by at most 2 in each channel: a picture scaled
// to the preview may come out a shade off.
bool near(win::COLORREF a, win::COLORREF b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d < -2 || d > 2) return false;
    }
    return true;
}

// The sample picture as a PNG file.
void write_picture(const std::filesystem::path& file) {
    const std::vector<std::uint8_t> png = picture_samples::png();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

class Outputs : public HostFixture {
  protected:
    // A picture or embedded object whose file name is held inline from `at`.
    void inline_object(DWORD kind, DWORD sec, SRECT rect, std::size_t at, const std::string& name) {
        std::vector<BYTE> rec(at + name.size() + 1);
        auto* r = reinterpret_cast<tagTPLOBJREC*>(rec.data());
        defaults(*r, kind, rec.size());
        r->section = sec;
        r->rect = rect;
        std::memcpy(rec.data() + at, name.c_str(), name.size() + 1);
        ASSERT_EQ(TPLPUTOBJECT(job_, r), 1);
    }
    // A report header with a picture and an embedded object holding a
    // picture, and a detail of rich text: each 72 points (an inch) square.
    void write_picture_report(const std::string& picture) {
        exec(
            "CREATE TABLE NOTES (TITLE VARCHAR(20), BODY RTF);"
            "INSERT INTO NOTES VALUES ('one', "
            "'{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\b\\cf1\\fs48 Hot}')");
        use_table("C:\\DATA\\NOTES.DBF");
        const DWORD header = section(kRoleReport | kRoleHeader, 1.5f);
        const DWORD detail = section(kRoleDetail, 1.0f);
        inline_object(kKindPicture, header, {0, 0, 72, 72}, kPictureNameOffset, picture);
        inline_object(kKindEmbedded, header, {108, 0, 180, 72}, kEmbeddedPathOffset, picture);
        box(field("BODY"), detail, {0, 0, 216, 48});
        ASSERT_EQ(TPLWRITEREPORT(job_, rpt_.c_str()), 1);
        exec(("VACUUM INTO '" + db_ + "'").c_str());
    }
    // Checks a page at 100 dots per inch: the picture's quarters at the top
    // left, the embedded object's from 150, the red rich text below them.
    static void expect_objects(const Png& page) {
        ASSERT_TRUE(page.ok());
        EXPECT_TRUE(near(page.at(25, 25), kRed)) << page.at(25, 25);
        EXPECT_TRUE(near(page.at(75, 25), kGreen)) << page.at(75, 25);
        EXPECT_TRUE(near(page.at(25, 75), kBlue)) << page.at(25, 75);
        EXPECT_TRUE(near(page.at(75, 75), kWhite)) << page.at(75, 75);
        EXPECT_TRUE(near(page.at(175, 25), kRed)) << page.at(175, 25);
        EXPECT_TRUE(near(page.at(225, 25), kGreen)) << page.at(225, 25);
        EXPECT_TRUE(near(page.at(175, 75), kBlue)) << page.at(175, 75);
        EXPECT_TRUE(page.holds(0, 150, 300, 216, kRed));
        // Nothing else is drawn between and beside them.
        EXPECT_FALSE(page.holds(105, 0, 145, 100));
        EXPECT_FALSE(page.holds(300, 0, 850, 300));
    }
};

// One line a section: the page header, each group header, detail and group
// footer, the report total and the page footer, each text closed by a TAB.
constexpr char kGroupedText[] =
    "Orders\t\r\nAdams\t\r\n50.00\t\r\n20.00\t\r\n70.00\t\r\nBaker\t\r\n70.00\t\r\n70.00\t\r\n"
    "Clark\t\r\n5.00\t\r\n5.00\t\r\n145.00\t\r\nfoot\t\r\n";

TEST_F(Outputs, TheTextFileHoldsTheValuesThePdfShows) {
    write_report();
    const std::string txt = (dir_ / "orders.txt").string();
    const HostRun r = run_host("--data " + db_ + " " + rpt_ + " --text " + txt);
    EXPECT_EQ(r.output, "1 pages\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(bytes_of(txt), kGroupedText);
    ASSERT_EQ(run_host("--data " + db_ + " " + rpt_ + " " + pdf_).status, 0);
    const std::vector<std::string> pages = pdf_pages(pdf_);
    ASSERT_EQ(pages.size(), 1u);
    std::string from_pdf;
    for (const std::string& w : words(pages[0])) from_pdf += w + "\t\r\n";
    EXPECT_EQ(from_pdf, kGroupedText);
    // A text file that cannot be written leaves nothing behind.
    const HostRun bad =
        run_host("--data " + db_ + " " + rpt_ + " --text " + (dir_ / "no" / "x.txt").string());
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.output.find("cannot print to"), std::string::npos) << bad.output;
}

TEST_F(Outputs, PreviewPagesArePngFilesAPersonCanRead) {
    write_report();
    write_orders(120);
    const std::filesystem::path folder = dir_ / "pages";
    // As many pages as the printed report.
    ASSERT_EQ(run_host("--data " + db_ + " " + rpt_ + " " + pdf_).output, "4 pages\n");
    const HostRun r = run_host("--data " + db_ + " " + rpt_ + " --png " + folder.string());
    EXPECT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(r.output, "4 pages\n");
    for (const char* name : {"page-0001.png", "page-0002.png", "page-0003.png", "page-0004.png"}) {
        SCOPED_TRACE(name);
        const Png page(folder / name);
        ASSERT_TRUE(page.ok());
        // Letter at 100 dots per inch; the page header's text at the top left.
        EXPECT_EQ(page.width(), 850);
        EXPECT_EQ(page.height(), 1100);
        EXPECT_TRUE(page.holds(0, 0, 100, 17));
        EXPECT_FALSE(page.holds(400, 0, 850, 1100));
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "page-0005.png"));
    // --pages limits the preview too; a folder that cannot be made fails.
    EXPECT_EQ(run_host("--pages 1 --data " + db_ + " " + rpt_ + " --png " + folder.string()).output,
              "1 pages\n");
    std::ofstream(dir_ / "a file") << "not a folder";
    const HostRun bad =
        run_host("--data " + db_ + " " + rpt_ + " --png '" + (dir_ / "a file").string() + "'");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.output.find("cannot preview into"), std::string::npos) << bad.output;
}

TEST_F(Outputs, PicturesEmbeddedObjectsAndRichTextShowOnPdfAndPngPages) {
    const std::filesystem::path picture = dir_ / "logo.png";
    write_picture(picture);
    write_picture_report(picture.string());
    // The embedded object travels inside the report.
    std::filesystem::rename(picture, dir_ / "moved.png");
    write_picture(picture);
    const std::filesystem::path folder = dir_ / "pages";
    ASSERT_EQ(run_host("--data " + db_ + " " + rpt_ + " --png " + folder.string()).output,
              "1 pages\n");
    expect_objects(Png(folder / "page-0001.png"));
    // The PDF, rendered at the same resolution, shows the same.
    ASSERT_EQ(run_host("--data " + db_ + " " + rpt_ + " " + pdf_).output, "1 pages\n");
    const std::string prefix = (dir_ / "pdf").string();
    ASSERT_EQ(
        std::system(("pdftoppm -r 100 -png -singlefile '" + pdf_ + "' '" + prefix + "'").c_str()),
        0);
    expect_objects(Png(prefix + ".png"));
    // The rich text's letters are its own, not the RTF's control words.
    const std::vector<std::string> pages = pdf_pages(pdf_);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(words(pages[0]), std::vector<std::string>{"Hot"});
}

TEST_F(Outputs, APictureThatCannotBeReadLeavesItsPlaceEmpty) {
    std::ofstream(dir_ / "bad.png", std::ios::binary) << "\x89PNG\r\n\x1a\n cut short";
    write_picture_report((dir_ / "bad.png").string());
    const std::filesystem::path folder = dir_ / "pages";
    ASSERT_EQ(run_host("--data " + db_ + " " + rpt_ + " --png " + folder.string()).output,
              "1 pages\n");
    const Png page(folder / "page-0001.png");
    ASSERT_TRUE(page.ok());
    EXPECT_FALSE(page.holds(0, 0, 100, 100));
    // The embedded object without a picture is a marked placeholder.
    EXPECT_TRUE(page.holds(150, 0, 250, 100));
    EXPECT_EQ(page.at(200, 50), 0x808080u);
    EXPECT_TRUE(page.holds(0, 150, 300, 216, kRed));
}

TEST_F(Outputs, ATerminalSeesPagesAndRecordsDone) {
    write_report();
    write_orders(600, true);
    // Standard error on a terminal: `script` gives the run one.
    const std::string txt = (dir_ / "orders.txt").string();
    const HostRun r = run_host("", "script -qec '" + std::string(RPTPRINT) + " --data " + db_ +
                                       " " + rpt_ + " --text " + txt + "' /dev/null #");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("records"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("0 pages, 500 records"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("1 pages, 600 records\r\n"), std::string::npos) << r.output;
    // Without a terminal nothing but the result is written.
    EXPECT_EQ(run_host("--data " + db_ + " " + rpt_ + " --text " + txt).output, "1 pages\n");
}

}  // namespace
}  // namespace lyt_test
