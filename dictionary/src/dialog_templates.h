// The library's dialog templates, kept as tables and registered as the
// module's RT_DIALOG resources.
#pragma once

#include "win/types.h"

namespace dictkit {

// Control ids of the File Open dialog.
constexpr int kOpenTableList = 101;
constexpr int kOpenTableHelp = 803;
// The Column Heading dialog.
constexpr int kHeadingText = 101;
// The Remove Relational Indexes dialog.
constexpr int kIndexedTo = 101, kIndexedFrom = 102;

// The Table Attributes dialogs.
constexpr int kRowsEdit = 11036, kAverageEdit = 11034, kFrameEdit = 11040, kThresholdEdit = 11042;
constexpr int kRowsText = 11060, kAverageText = 11061, kFrameText = 11062, kThresholdText = 11063;
constexpr int kTableAttributesHelp = 11906;
constexpr int kAttributeTextEdit = 11032, kAttributeTextHelp = 11905;

// The Validation/Conversion/Display dialog.
constexpr int kValidationList = 101, kConversionList = 102, kValidationText = 103,
              kConversionText = 104, kValidConvHelp = 11070;

// The New Table dialog (NEWNEWTBL, a template of the file dialog: 1088, 1121
// and 1137 are the file dialog's directory controls, 1136, 1089, 1090, 1152
// and 1120 its file controls).
constexpr int kTypeList = 1200, kTypeShown = 1216, kServerList = 1201, kDatabaseList = 1202,
              kServerText = 1203, kLocationLabel = 1204, kDrivesLabel = 1091, kDirectoryText = 1088,
              kDirectoryList = 1121, kDriveList = 1137, kFileTypeList = 1136, kFileTypeLabel = 1089,
              kFileNameLabel = 1090, kFileNameEdit = 1152, kFileList = 1120, kTableNameEdit = 1206,
              kNativeNameEdit = 1207, kNativeNameLabel = 1217, kTableAttributesButton = 1209,
              kNewTableHelp = 11901;
// The server login dialog (ISSERVERLOGIN).
constexpr int kLoginUser = 1210, kLoginPassword = 1212, kLoginText = 1214;

// The column dialogs: Column Attributes (COLATTRIBDLG) and Calculated Column
// Attributes (SYMBATTRDLG) share the controls they both have.
constexpr int kNativeNameShown = 1301, kNativeNameButton = 1302, kDescriptionShown = 1303,
              kDescriptionButton = 1304, kHeadingShown = 1305, kHeadingButton = 1306,
              kDataTypeShown = 1307, kDataTypeButton = 1308, kUsageShared = 1309,
              kUsageThisProduct = 1310, kUsageOtherProduct = 1311, kDisplayLength = 1312,
              kJustifyLeft = 1313, kJustifyRight = 1314, kJustifyText = 1315, kMultivalue = 1316,
              kValidationShown = 1317, kConversionShown = 1318, kValidConvButton = 1319,
              kNotNull = 1320, kKeyColumn = 1321, kPositionLabel = 1322, kPositionBox = 1323,
              kMasterShown = 1324, kDefaultCombo = 1325, kCloseButton = 1326, kColumnHelp = 1327;
constexpr int kFormulaBox = 1330, kOutputFormat = 1331, kTestCompile = 1332, kCompileStatus = 1333;
// Set Data Type, Column Description and Native Name.
constexpr int kDataTypeCombo = 101, kDescriptionText = 101, kNativeNameText = 101;

void register_dialog_templates(win::HINSTANCE instance);

}  // namespace dictkit
