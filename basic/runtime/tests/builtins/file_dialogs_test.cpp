// OpenFileName$ and SaveFileName$ over the common file dialogs.
#include <gtest/gtest.h>

#include <fstream>

#include "drive_fixture.h"
#include "qvtest/dialog_script.h"
#include "script_fixture.h"

namespace vekrun::testing {
namespace {

using Probes = std::vector<std::string>;

class FileDialogs : public DriveTest {
  protected:
    void SetUp() override {
        // The base class has to run first: it creates dir_ and maps it as C:.
        DriveTest::SetUp();
        std::ofstream(dir_ / "HERE.TXT") << "x";
    }
};

TEST_F(FileDialogs, OpenGivesThePathChosenOrTheEmptyText) {
    // Answers are queued before the script runs and used in order: the first call gets HERE.TXT,
    // the second an empty answer, for which the script sees the empty string.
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
    // An extension is added only if the first filter entry is one pattern with a real extension.
    // "*.TXT,*.DOC" and "*.*" leave REPORT as typed.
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
