// OpenFileName$ and SaveFileName$ over the common file dialogs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "qvtest/desktop_test.h"
#include "qvtest/dialog_script.h"
#include "script_fixture.h"
#include "win/dos_paths.h"

namespace vekrun::testing {
namespace {

using Probes = std::vector<std::string>;

class FileDialogs : public qvtest::DesktopTest {
  protected:
    void SetUp() override {
        qvtest::DesktopTest::SetUp();
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("vekrun_file_dialogs_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        std::ofstream(dir_ / "HERE.TXT") << "x";
        win::dos::map_drive('C', dir_);
        win::dos::set_current_directory("C:\\");
    }
    void TearDown() override {
        win::dos::reset();
        std::filesystem::remove_all(dir_);
        qvtest::DesktopTest::TearDown();
    }
    std::filesystem::path dir_;
};

TEST_F(FileDialogs, OpenGivesThePathChosenOrTheEmptyText) {
    qvtest::when_file_dialog("Choose", "HERE.TXT");
    qvtest::when_file_dialog("Choose", "");
    ScriptRun r = run_main(
        "probes OpenFileName$(\"Choose\")\n probes \"[\" + OpenFileName$(\"Choose\", "
        "\"Text:*.TXT\") + \"]\"");
    EXPECT_EQ(r.probes, (Probes{"C:\\HERE.TXT", "[]"}));
}

TEST_F(FileDialogs, TheFirstPatternGivesTheDefaultExtension) {
    struct Row {
        const char* filter;
        const char* path;
    };
    for (const Row& row :
         {Row{"Text:*.TXT;All:*.*", "C:\\REPORT.TXT"},
          Row{"Text:*.TXT,*.DOC;All:*.*", "C:\\REPORT"}, Row{"All:*.*", "C:\\REPORT"}}) {
        qvtest::when_file_dialog("Save", "REPORT");
        ScriptRun r =
            run_main(std::string("probes SaveFileName$(\"Save\", \"") + row.filter + "\")");
        EXPECT_EQ(r.probes, (Probes{row.path})) << row.filter;
    }
}

}  // namespace
}  // namespace vekrun::testing
