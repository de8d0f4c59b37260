// New Image Entity and New Document Entity: classes, names completed from a
// chosen file, extensions added, paths checked on the drives and kept as given.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/dynamic_array.h"
#include "entboxes_fixture.h"
#include "outline_user.h"
#include "qvtest/dialog_script.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/message_box.h"
#include "win/messages.h"
#include "win/window.h"

namespace {

using entboxes_test::control_text;
using entboxes_test::enabled;
using entboxes_test::EntboxesTest;
using qvtest::DialogUser;

// Accept has an id of its own here, not IDOK as in Copy Entity, so its state has to be asked
// through kAccept.
constexpr int kClass = 8674, kName = 8560, kPath = 8570, kAccept = 8615, kBrowse = 8606,
              kClassLabel = 8804, kNameLabel = 8805;

class DocumentEntity : public EntboxesTest {
  protected:
    // Puts small files on the C: drive for the path checks to find. PICS is created before the
    // loop because an ofstream makes no directories, and SPLASH.BMP would silently not be written.
    void SetUp() override {
        EntboxesTest::SetUp();
        std::filesystem::create_directories(drive_c() / "PICS");
        for (const char* f : {"LOGO.BMP", "PICS/SPLASH.BMP", "README.TXT"})
            std::ofstream(drive_c() / f) << "x";
    }
    // The quotes in the search match NEW as a whole argument, not as part of an entity name. The
    // order of sending is kept, so back() is the latest creation.
    std::vector<std::string> sent_new() {
        std::vector<std::string> out;
        for (const auto& c : commands())
            if (c.find("'NEW'") != std::string::npos) out.push_back(c);
        return out;
    }
    // Reads the class box entry by entry, in the order shown. An error count of -1 skips the loop
    // and gives an empty list.
    static std::vector<std::string> classes(DialogUser& d) {
        std::vector<std::string> out;
        const auto n = win::SendDlgItemMessage(d.dialog(), kClass, win::CB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; ++i) {
            char buffer[64] = {};
            win::SendDlgItemMessage(d.dialog(), kClass, win::CB_GETLBTEXT,
                                    static_cast<win::WPARAM>(i),
                                    reinterpret_cast<win::LPARAM>(buffer));
            out.emplace_back(buffer);
        }
        return out;
    }
};

TEST_F(DocumentEntity, AnImageTypedWithoutExtensionGetsTheClassExtension) {
    char* key = nullptr;
    qvtest::when_dialog("New Image Entity", [&](DialogUser& d) {
        EXPECT_EQ(control_text(d, kClassLabel), "Class Name:");
        EXPECT_EQ(control_text(d, kNameLabel), "Image Name:");
        // The fixture has no image entity and no ICO class, so these two are offered whatever the
        // application holds; the document dialog below lists classes the fixture does have.
        EXPECT_EQ(classes(d), (std::vector<std::string>{"BMP", "ICO"}));
        EXPECT_EQ(control_text(d, kClass), "BMP");
        EXPECT_EQ(win::GetFocus(), d.item(kName));
        EXPECT_FALSE(enabled(d, kAccept));
        d.type(kName, "logo");
        EXPECT_TRUE(enabled(d, kAccept));
        // With class BMP the typed LOGO becomes LOGO.BMP, which lies on the drive, so no question
        // is asked. The name goes into the key in upper case.
        d.type(kPath, "LOGO");
        d.press("Accept");
        EXPECT_EQ(control_text(d, kName), "");
        EXPECT_EQ(control_text(d, kPath), "");
        EXPECT_FALSE(enabled(d, kAccept));
        // An icon that is not there: asked, and No leaves everything.
        d.choose(kClass, "ICO");
        d.type(kName, "appicon");
        d.type(kPath, "APPICON");
        d.press("Accept");
        // The field still shows the text as typed: the extension is added to the path that is
        // checked and sent, not to the one on screen.
        EXPECT_EQ(control_text(d, kPath), "APPICON");
        d.press("Accept");  // Yes this time
        // Another class empties both fields.
        d.type(kName, "x");
        d.type(kPath, "y");
        d.choose(kClass, "BMP");
        EXPECT_EQ(control_text(d, kName), "");
        EXPECT_EQ(control_text(d, kPath), "");
        d.press("Close");
    });
    user().answer_message_box(
        "The file APPICON.ICO does not exist.\r\nCreate the entity all the same?", win::IDNO);
    user().answer_message_box(
        "The file APPICON.ICO does not exist.\r\nCreate the entity all the same?", win::IDYES);
    // The second argument chooses the dialog, 1 for images and 2 for documents. Two entities are
    // created in this run, and the key handed back is that of the last one, the icon.
    EXPECT_EQ(DOCENTDLG(0, 1, "SALESAPP", "ANN", &key), 1);
    EXPECT_EQ(take(key), "SALESAPP*IMAGE*ICO*APPICON");
    // Comparing the whole list also proves that the answer No sent nothing: two creations for
    // three presses of Accept.
    EXPECT_EQ(sent_new(),
              (std::vector<std::string>{
                  "RUN REPOSITORY 'NEW', 'SALESAPP*IMAGE*BMP*LOGO', 1, 1, 1, '', '', '', '', '', "
                  "'Image entity...','LOGO.BMP'",
                  "RUN REPOSITORY 'NEW', 'SALESAPP*IMAGE*ICO*APPICON', 1, 1, 1, '', '', '', '', "
                  "'', 'Image entity...','APPICON.ICO'"}));
    // The path is kept as given, relative to the boot directory.
    const auto record = eng->store().read_row("SYSREPOS", "SALESAPP*IMAGE*BMP*LOGO");
    ASSERT_TRUE(record);
    EXPECT_EQ(engine::field(*record, '\xFE', 4), "LOGO.BMP");
}

TEST_F(DocumentEntity, BrowsingFillsThePathAndAnEmptyName) {
    char* key = nullptr;
    qvtest::when_dialog("New Image Entity", [&](DialogUser& d) {
        d.press(kBrowse);
        EXPECT_EQ(control_text(d, kPath), "C:\\PICS\\SPLASH.BMP");
        // The name is taken from the file without directory and extension, and only because the
        // field was still empty.
        EXPECT_EQ(control_text(d, kName), "SPLASH");
        d.type(kName, "mine");
        d.press(kBrowse);  // a name typed stays
        EXPECT_EQ(control_text(d, kPath), "C:\\LOGO.BMP");
        EXPECT_EQ(control_text(d, kName), "mine");
        d.press(kBrowse);  // cancelled: nothing changes
        EXPECT_EQ(control_text(d, kPath), "C:\\LOGO.BMP");
        d.press("Accept");
        d.press("Close");
    });
    // The three answers are used up in this order, one for each press of the browse button; the
    // empty path stands for a cancelled file dialog.
    qvtest::when_file_dialog("Browse Image File", "C:\\PICS\\SPLASH.BMP");
    qvtest::when_file_dialog("Browse Image File", "C:\\LOGO.BMP");
    qvtest::when_file_dialog("Browse Image File", "");
    EXPECT_EQ(DOCENTDLG(0, 1, "SALESAPP", "ANN", &key), 1);
    EXPECT_EQ(take(key), "SALESAPP*IMAGE*BMP*MINE");
    EXPECT_EQ(sent_new().back(),
              "RUN REPOSITORY 'NEW', 'SALESAPP*IMAGE*BMP*MINE', 1, 1, 1, '', '', '', '', '', "
              "'Image entity...','C:\\LOGO.BMP'");
}

TEST_F(DocumentEntity, PathsOffTheDrivesAndBadNamesAreRefused) {
    struct Case {
        const char* name;
        const char* path;
        const char* message;
        int focus;
    };
    // Each row is wrong in one way. The paths are empty, climb above the root, name a drive that
    // is not there, or hold the FE mark, which would split the stored record into an extra value.
    // The names hold a star, which separates the parts of a key, or a quote, which ends a command
    // argument, or are taken already.
    const Case cases[] = {
        {"notes", "", "No document was specified to setup the document entity.", kPath},
        {"notes", "..\\..\\..\\ETC\\PASSWD",
         "The path ..\\..\\..\\ETC\\PASSWD does not name a file on a drive of this system.", kPath},
        {"notes", "Q:\\README.TXT",
         "The path Q:\\README.TXT does not name a file on a drive of this system.", kPath},
        {"notes", "READ\xFEME.TXT",
         "The path READ\xFEME.TXT does not name a file on a drive of this system.", kPath},
        {"a*b", "README.TXT", "The entity name contains invalid character(s).", kName},
        {"o'neil", "README.TXT", "The entity name contains invalid character(s).", kName},
        {"readme", "README.TXT", "This entity is already defined in the repository.", kName},
    };
    for (const Case& c : cases) {
        char* key = nullptr;
        qvtest::when_dialog("New Document Entity", [&](DialogUser& d) {
            // The class matters for the last row: the fixture has SALESAPP*DOC*TXT*README, so
            // readme is a duplicate under TXT but would be free under BMP, the class listed first.
            d.choose(kClass, "TXT");
            d.type(kName, c.name);
            d.set_text(kPath, c.path);
            d.press("Accept");
            EXPECT_EQ(win::GetFocus(), d.item(c.focus)) << c.message;
            d.press("Close");
        });
        user().answer_message_box(c.message, win::IDOK);
        EXPECT_EQ(DOCENTDLG(0, 2, "SALESAPP", "ANN", &key), 0) << c.message;
        EXPECT_EQ(key, nullptr);
        // The log is not cleared between the rows, so this covers the current refusal and those
        // before it.
        EXPECT_TRUE(sent_new().empty()) << c.message;
    }
}

TEST_F(DocumentEntity, ADocumentKeepsItsNameWhenTheClassChanges) {
    char* key = nullptr;
    qvtest::when_dialog("New Document Entity", [&](DialogUser& d) {
        EXPECT_EQ(control_text(d, kClassLabel), "Document Type:");
        // These are the classes of the fixture's two DOC entities, README under TXT and LOGO under
        // BMP, in sorted order.
        EXPECT_EQ(classes(d), (std::vector<std::string>{"BMP", "TXT"}));
        d.type(kName, "guide");
        d.type(kPath, "README.TXT");
        d.choose(kClass, "TXT");
        EXPECT_EQ(control_text(d, kName), "guide");
        d.press("Accept");
        // This button asks for help; the request is checked after the dialog has closed, by its
        // number 8031.
        d.press(803);
        d.press("Close");
    });
    EXPECT_EQ(DOCENTDLG(0, 2, "SALESAPP", "ANN", &key), 1);
    EXPECT_EQ(take(key), "SALESAPP*DOC*TXT*GUIDE");
    EXPECT_EQ(sent_new().back(),
              "RUN REPOSITORY 'NEW', 'SALESAPP*DOC*TXT*GUIDE', 1, 1, 1, '', '', '', '', '', "
              "'Document entity...','README.TXT'");
    EXPECT_EQ(user().help_requests().back().data, 8031u);
}

TEST_F(DocumentEntity, TheCreateChooserOpensItAndHandsBackTheKey) {
    win::WORD choice = 0;
    char* key = nullptr;
    qvtest::when_dialog("Create New Entity", [](DialogUser& d) {
        d.check(8643);
        d.press("OK");
    });
    qvtest::when_dialog("New Document Entity", [](DialogUser& d) {
        d.type(kName, "readme2");
        d.type(kPath, "README.TXT");
        d.press("Accept");
        d.press("Close");
    });
    EXPECT_EQ(CREATEENTITYDLG(0, "SALESAPP", "SALES", "ANN", "secret1", &key, &choice), 1);
    EXPECT_EQ(choice, 2);
    // The class box was left on its first entry, so the key says BMP although the file is
    // README.TXT: the file's extension does not choose the class.
    EXPECT_EQ(take(key), "SALESAPP*DOC*BMP*README2");
}

}  // namespace
