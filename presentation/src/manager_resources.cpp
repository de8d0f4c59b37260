/*
 * Turns tables of strings, menu items, accelerator keys and dialog controls into the binary forms
 * of Windows resources and registers them under one instance. The menu bars pass through
 * bar_bytes, which adds a shared Help pop-up, and the dialogs are described as templates and then
 * serialised. Command ids tie the tables together: an item's id is also the id of its status bar
 * text and, where it has a key, of its accelerator entry. Registration has to come before
 * AM_INITMANAGER, which loads strings and level bitmaps from these resources.
 */
#include "manager_resources.h"

#include <iterator>
#include <span>
#include <vector>

#include "manager_pictures.h"
#include "win/control_constants.h"
#include "win/dialogs.h"
#include "win/input.h"
#include "win/menu_constants.h"
#include "win/menus.h"
#include "win/resources.h"
#include "win/window_constants.h"

namespace quorvue {

namespace {

using win::MF_GRAYED;
using win::MF_POPUP;
using win::MF_SEPARATOR;
using win::menus::TemplateItem;

// Texts with %s are format strings, so the number and order of their arguments must stay as the
// callers pass them; IDS_OTHERDATABASE takes the database first and then the application. Strings
// 41 to 49, 62 and 63 are loaded by AM_INITMANAGER into slots of 40 bytes, so anything past 39
// characters would be cut off. 8300 to 8306 follow the order of the pop-ups on the main bar, File
// to Help, and 8307 belongs to the nested Advanced pop-up. From 8201 on, the id is that of the
// menu command described.
const win::StringEntry kStrings[] = {
    {IDS_NOMEMORY, "Insufficient memory to execute %s."},
    {IDS_NOEXECUTABLE, "Unable to find the %s executable."},
    {IDS_CANNOTEXECUTE, "Unable to execute %s."},
    {IDS_DELETEINHERITED,
     "Because this application is inherited, deleting application %s might affect the "
     "existing application(s):\r\n"},
    {IDS_CONTINUEDELETE, "Continue deleting the application?"},
    {IDS_DELETEAPP, "Are you sure you want to delete this application?\r\n( %s )"},
    {IDS_NOAUTHORITY, "Insufficient authority to delete current application.\r\n( %s )"},
    {IDS_DELETEFAILED, "Delete application failed!"},
    {IDS_NOCHECKEDOUT, "No entity checked out in the current application."},
    {IDS_NODOCUMENT, "No entity with a related document in the current application."},
    {IDS_NOEVALUATION, "No entity needs evaluation in the current application."},
    {IDS_MISSINGTYPES, "Missing types."},
    {IDS_LISTTOOLONG, "Returned list is over 64K.  All entities are not displayed."},
    {IDS_LENGTHY, "This operation may be lengthy. \r\nContinue?"},
    {IDS_NOIMPACT, "There is no impact against this entity.\r\n( %s )"},
    {IDS_OUTLINEFAILED, "Loading of the Application Manager outliner failed."},
    {IDS_INSERTFAILED, "Inserting list into the Application Manager outliner failed."},
    {IDS_EXECUTEFAILED, "Execution of this entity failed.\r\n( %s )"},
    {41, "View: Check-out"},
    {42, "View: Document"},
    {43, "View: Evaluation"},
    {44, "View: Selected Types"},
    {45, "View: Application Types"},
    {46, "Flags: Yes"},
    {47, "Flags: No"},
    {48, "Inherit entity: Yes"},
    {49, "Inherit entity: No"},
    {IDS_USER, "User: %s"},
    {IDS_PROCESSING, "Processing... Please wait"},
    {71, "Table Builder"},
    {72, "Database Manager"},
    {73, "Report Builder"},
    {74, "System Editor"},
    {75, "Popup Designer"},
    {76, "Window Designer"},
    {81, "Report Designer"},
    {82, "Table Browser"},
    {83, "HelpNote Builder"},
    {84, "Message Builder"},
    {IDS_NOENTRYPOINT, "No application entry point defined. Application %s can not be started."},
    {86, "Lotus Notes"},
    {IDS_NODEVELOPSWITCH, "Cannot start a new application with /DV command line switch."},
    {IDS_DEVELOPMENTMODE,
     "Cannot start a new application when current application is in development mode."},
    {IDS_OTHERUSER, "Cannot start a new application when user name is different.\r\n( %s )"},
    {IDS_SAMEUSER,
     "User name is not specified. The application will be starting with the same user.\r\n( %s )"},
    {IDS_OTHERDATABASE,
     "Use a different database %s to start application %s is not allowed. Database has to be "
     "the same as the first application you started."},
    {IDS_ILLEGALUSER, "Illegal user %s to start application %s."},
    {IDS_NOAPPSWITCH,
     "No command line switch ( /AP=applicationName ) defined to run the new application."},
    {IDS_NOAPPRECORD,
     "Application definition missing in the repository. Application cannot start up.\r\n( %s )"},
    {98, "Notes Registration"},
    {216, "Navigate the current selection to the stored procedure entity type"},
    {217, "Navigate the current selection to the window entity type"},
    {218, "Navigate the current selection to the table entity type"},
    {8300, "Open, define new, view application"},
    {8301, "Access, view, update application entities"},
    {8302, "Search for entities in the outliner"},
    {8303, "View entity with different attributes"},
    {8304, "Access Quorvex tools"},
    {8305, "Develop and manage applications"},
    {8306, "Help on Quorvex"},
    {8307, "Advanced Quorvex tools"},
    // What each command does, shown in the status bar while its item or button
    // is under the pointer.
    {8201, "Define a new application"},
    {8202, "Close the current application"},
    {8203, "Open an application to develop"},
    {8204, "Run an application"},
    {8205, "Delete the current application"},
    {8206, "View and change the properties of the current application"},
    {8209, "Print the outline"},
    {8210, "Set up the printer"},
    {8212, "Quit the Application Manager"},
    {8215, "Define new entity in the application"},
    {8216, "Copy an entity"},
    {8217, "Delete entities"},
    {8219, "Relate document entities to the selected entity"},
    {8220, "Execute the selected entity"},
    {8221, "View and change the properties of the selected entity"},
    {8222, "View the history of the selected entity"},
    {8223, "Browse the relationships of the selected entity"},
    {8224, "Relate entities that use the selected entity"},
    {8225, "Relate entities that the selected entity uses"},
    {8234, "Show or hide the ribbon"},
    {8235, "Show or hide the side tool bar"},
    {8236, "Show or hide the status bar"},
    {8237, "Load the outline again"},
    {8238, "Show or hide the entities inherited from other applications"},
    {8239, "Show or hide the entity flags"},
    {8240, "Start the Database Manager"},
    {8241, "Start the Window Designer"},
    {8242, "Start the Table Browser"},
    {8243, "Start the System Editor"},
    {8244, "Show or hide the System Monitor"},
    {8245, "Start the Table Builder"},
    {8246, "Start the Popup Builder"},
    {8247, "Start the Message Builder"},
    {8248, "Start the Report Builder"},
    {8249, "Start the QuickHelp Builder"},
    {8251, "Set the Application Manager preferences"},
    {8252, "Compile entities"},
    {8255, "Find an entity in the outline"},
    {8256, "Find the next entity"},
    {8260, "Analyse the impact of a change to the selected entity"},
    {8264, "Show the entities checked out"},
    {8265, "Show the entities associated with document entities"},
    {8266, "Show the entities in need of evaluation"},
    {8267, "Show the entities of the types chosen in the preferences"},
    {8268, "Show the entities in the current application"},
    {8269, "View the last modification of the selected entity"},
    {8270, "View the notes of the selected entity"},
    {8273, "Start the debugger"},
    {8275, "Check entities in"},
    {8280, "Check entities out, or retry a check-out"},
    {8281, "Bring the repository in line with the database"},
    {8282, "Bring the repository in line with the stored procedures"},
    {8283, "Rebuild the system index"},
    {8284, "Reset the entity history log"},
    {8285, "Deploy applications"},
    {8286, "Start the Report Designer"},
    {8287, "Start Lotus Notes"},
    {8288, "Register Notes databases"},
    {8900, "Help contents"},
    {8901, "Search for a help topic"},
    {8902, "How to use help"},
    {8903, "About the Application Manager"},
};

// Every item is grayed but Open and Run Application, Exit, the three bars and
// the help items; {nullptr} closes a pop-up.
const TemplateItem kMainMenu[] = {
    {"&File", 0, MF_POPUP},
    {"&New Application...", 8201, MF_GRAYED},
    {"&Open Application...", 8203},
    {"&Run Application...", 8204},
    {"&Delete Application", 8205, MF_GRAYED},
    {"&Close Application", 8202, MF_GRAYED},
    {nullptr, 0, MF_SEPARATOR},
    {"&Application Properties...", 8206, MF_GRAYED},
    {nullptr, 0, MF_SEPARATOR},
    {"&Print", 8209, MF_GRAYED},
    {"Print &Setup...", 8210, MF_GRAYED},
    {nullptr, 0, MF_SEPARATOR},
    {"E&xit\tAlt+F4", 8212},
    {nullptr, 0, 0},
    {"&Entity", 0, MF_POPUP},
    {"&New...", 8215, MF_GRAYED},
    {"&Compile...", 8252, MF_GRAYED},
    {"&Delete...", 8217, MF_GRAYED},
    {"Cop&y...", 8216, MF_GRAYED},
    {"E&xecute", 8220, MF_GRAYED},
    {nullptr, 0, MF_SEPARATOR},
    {"Relate Used-&By Entity...", 8224, MF_GRAYED},
    {"Relate &Uses Entity...", 8225, MF_GRAYED},
    {"Relate D&ocument Entity...", 8219, MF_GRAYED},
    {nullptr, 0, MF_SEPARATOR},
    {"&History...", 8222, MF_GRAYED},
    {"&Impact Analysis...", 8260, MF_GRAYED},
    {"&Last Modified...", 8269, MF_GRAYED},
    {"No&tes...", 8270, MF_GRAYED},
    {"&Properties...\tAlt+F1", 8221, MF_GRAYED},
    {"&Relationships...", 8223, MF_GRAYED},
    {nullptr, 0, 0},
    {"&Search", 0, MF_POPUP},
    {"&Find Entity...\tShift+F3", 8255, MF_GRAYED},
    {"Find &Next\tF3", 8256, MF_GRAYED},
    {nullptr, 0, 0},
    {"&View", 0, MF_POPUP},
    {"Entities Using &Preferences", 8267, MF_GRAYED},
    {"Entities in the Current &Application", 8268, MF_GRAYED},
    {"Entities &Checked Out", 8264, MF_GRAYED},
    {"Entities Associated with &Document Entities", 8265, MF_GRAYED},
    {"Entities in Need of &Evaluation", 8266, MF_GRAYED},
    {nullptr, 0, MF_SEPARATOR},
    {"Show Fla&gs", 8239, MF_GRAYED},
    {"&Inherited Entities", 8238, MF_GRAYED},
    {nullptr, 0, MF_SEPARATOR},
    {"&Ribbon", 8234},
    {"Side Tool &Bar", 8235},
    {"&Status Bar", 8236},
    {nullptr, 0, MF_SEPARATOR},
    {"Re&fresh Outline\tCtrl+O", 8237, MF_GRAYED},
    {nullptr, 0, 0},
    {"&Tools", 0, MF_POPUP},
    {"&Database Manager", 8240, MF_GRAYED},
    {"&QuickHelp Builder", 8249, MF_GRAYED},
    {"&Message Builder", 8247, MF_GRAYED},
    {"&Report Builder", 8248, MF_GRAYED},
    {"Report De&signer", 8286, MF_GRAYED},
    {"&Popup Builder", 8246, MF_GRAYED},
    {"System &Editor", 8243, MF_GRAYED},
    {"Table &Browser", 8242, MF_GRAYED},
    {"&Table Builder", 8245, MF_GRAYED},
    {"&Window Designer", 8241, MF_GRAYED},
    {"&Advanced...", 0, MF_POPUP | MF_GRAYED},
    {"Debu&gger", 8273, MF_GRAYED},
    {"&System Monitor", 8244, MF_GRAYED},
    {nullptr, 0, 0},
    {nullptr, 0, 0},
    {"&Development", 0, MF_POPUP},
    {"Check &In...", 8275, MF_GRAYED},
    {"Check &Out/Retry Check Out...", 8280, MF_GRAYED},
    {"&Deploy Applications", 8285, MF_GRAYED},
    {nullptr, 0, MF_SEPARATOR},
    {"Reset Entity History &Log", 8284, MF_GRAYED},
    {"&Rebuild System Index", 8283, MF_GRAYED},
    {"&Sync Database", 8281, MF_GRAYED},
    {"Sync Stored &Procedures", 8282, MF_GRAYED},
    {nullptr, 0, MF_SEPARATOR},
    {"Pre&ferences...", 8251, MF_GRAYED},
    {nullptr, 0, 0},
};

// The Help pop-up, the last of both bars.
const TemplateItem kHelpMenu[] = {
    {"&Help", 0, MF_POPUP},           {"&Contents", 8900},        {nullptr, 0, MF_SEPARATOR},
    {"&Search for Help On...", 8901}, {nullptr, 0, MF_SEPARATOR}, {"&How to Use Help", 8902},
    {nullptr, 0, MF_SEPARATOR},       {"&About...", 8903},        {nullptr, 0, 0},
};

// A bar: its own pop-ups, then Help.
std::vector<win::BYTE> bar_bytes(std::span<const TemplateItem> own) {
    // Works on a copy, since the caller's table is a constant array shared through the span. For
    // the small bar, 9 entries of its own and 9 of Help make 18.
    std::vector<TemplateItem> items(own.begin(), own.end());
    // Help lands on the bar itself only if the bar's own entries have closed every pop-up they
    // opened. In kMainMenu the two {nullptr, 0, 0} entries in a row close Advanced and then Tools;
    // with one of them missing, the pop-ups after it would end up nested inside Tools.
    items.insert(items.end(), std::begin(kHelpMenu), std::end(kHelpMenu));
    return win::menus::menu_template_bytes(items);
}

// The short bar: with Help added it has two pop-ups. Its ids are those of the File pop-up in
// kMainMenu, so one set of status texts serves both bars, and a renumbered command must change in
// both tables. Close and Properties start grayed here too.
const TemplateItem kLevel0Menu[] = {
    {"&File", 0, MF_POPUP},
    {"&Open Application...", 8203},
    {"&Run Application...", 8204},
    {"&Close Application", 8202, MF_GRAYED},
    {nullptr, 0, MF_SEPARATOR},
    {"&Application Properties...", 8206, MF_GRAYED},
    {nullptr, 0, MF_SEPARATOR},
    {"E&xit\tAlt+F4", 8212},
    {nullptr, 0, 0},
};

// These entries are what makes the keys work; the text after the tab in a menu item is only shown
// to the user, so a changed key has to be changed in both places. FVIRTKEY makes the second field
// a virtual key code rather than a character, which is why 'O' with FCONTROL matches Ctrl+O
// whatever the state of Shift Lock. F3 appears twice and is told apart by FSHIFT: with it 8255 is
// sent, without it 8256.
const win::ACCEL kAccelerators[] = {
    {win::FVIRTKEY | win::FSHIFT, win::VK_F3, 8255}, {win::FVIRTKEY, win::VK_F3, 8256},
    {win::FVIRTKEY | win::FALT, win::VK_F1, 8257},   {win::FVIRTKEY, win::VK_F1, 8900},
    {win::FVIRTKEY | win::FCONTROL, 'O', 8237},
};

// DS_SETFONT announces that a point size and face name follow in the template. Both dialogs end
// with "MS Sans Serif" and 8, so the flag must stay as long as they do. WS_SYSMENU needs
// WS_CAPTION to have a title bar to sit in.
constexpr win::DWORD kDialogStyle =
    win::DS_MODALFRAME | win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::DS_SETFONT;

// Positions and sizes are in dialog units, which scale with the dialog's font, so changing the
// font resizes the whole box. The static with SS_ICON names its icon by number, "#1", and has no
// size of its own because the icon sets it. Controls 250 and 226 carry no text here; 250 is
// owner-drawn, so its face has to be painted by the dialog's own code. Controls with id 0xFFFF are
// fixed and are not meant to be looked up.
win::dialogs::Template about_template() {
    return {kDialogStyle,
            0,
            0,
            205,
            61,
            "About",
            {{"Button", "", 250, win::BS_OWNERDRAW, 18, 8, 8, 10},
             {"Static", "#1", 0xFFFF, win::SS_ICON, 14, 4, 0, 0},
             {"Static", "", 226, win::SS_CENTER, 39, 10, 120, 11},
             {"Static", "Application Manager", 0xFFFF, win::SS_CENTER, 9, 27, 190, 11},
             {"Button", "OK", 1, win::BS_DEFPUSHBUTTON | win::WS_TABSTOP, 82, 42, 40, 14}},
            "MS Sans Serif",
            8};
}

// The order of the controls is the tab order, and each label stands just before its field because
// a static's mnemonic moves the focus to the next control: Alt+T reaches the combo box and Alt+F
// the edit field. The combo box height of 80 covers the dropped list, not just the closed field,
// so it may reach below the dialog: 6 plus 80 is 86 in a box 80 high. Ids 1 and 2 are the standard
// OK and Cancel, which the dialog manager sends for Enter and Esc.
win::dialogs::Template find_template() {
    return {
        kDialogStyle,
        20,
        20,
        200,
        80,
        "Find Entity",
        {{"Static", "Entity &type:", 0xFFFF, 0, 6, 8, 48, 10},
         {"ComboBox", "", 201, win::CBS_DROPDOWNLIST | win::WS_VSCROLL | win::WS_TABSTOP, 58, 6,
          134, 80},
         {"Static", "&Find what:", 0xFFFF, 0, 6, 26, 48, 10},
         {"Edit", "", 202, win::ES_AUTOHSCROLL | win::WS_BORDER | win::WS_TABSTOP, 58, 24, 134, 12},
         {"Button", "Match &case", 203, win::BS_AUTOCHECKBOX | win::WS_TABSTOP, 58, 42, 80, 12},
         {"Button", "OK", 1, win::BS_DEFPUSHBUTTON | win::WS_TABSTOP, 40, 60, 50, 14},
         {"Button", "Cancel", 2, win::BS_PUSHBUTTON | win::WS_TABSTOP, 110, 60, 50, 14}},
        "MS Sans Serif",
        8};
}

}  // namespace

// The instance must be the one later passed to the load calls; AM_INITMANAGER uses hInstQuorvue.
void register_manager_resources(win::HINSTANCE instance) {
    win::resources::register_strings(instance, kStrings);
    register_manager_pictures(instance);
    // The byte blocks are static so that they are built on the first call only and stay at the
    // same address until the program ends, after the temporary item lists and templates they were
    // made from are gone. A further call registers the same blocks again.
    static const std::vector<win::BYTE> mainMenu = bar_bytes(kMainMenu);
    static const std::vector<win::BYTE> level0 = bar_bytes(kLevel0Menu);
    static const std::vector<win::BYTE> accel = win::menus::accelerator_bytes(kAccelerators);
    static const std::vector<win::BYTE> about =
        win::dialogs::dialog_template_bytes(about_template());
    static const std::vector<win::BYTE> find = win::dialogs::dialog_template_bytes(find_template());
    // Resources are found by type and name together, so the menu and the accelerator table can
    // both be called "appdsnr".
    win::resources::register_resource(instance, win::RT_MENU, "appdsnr", mainMenu);
    win::resources::register_resource(instance, win::RT_MENU, "appdsnr_level0", level0);
    win::resources::register_resource(instance, win::RT_ACCELERATOR, "appdsnr", accel);
    win::resources::register_resource(instance, win::RT_DIALOG, "ABOUT", about);
    win::resources::register_resource(instance, win::RT_DIALOG, "TRVFIND", find);
}

}  // namespace quorvue
