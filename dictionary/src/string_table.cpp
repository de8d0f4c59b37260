// The messages of the library's string table.
#include "string_table.h"

#include "win/resources.h"

namespace dictkit {

namespace {

// The numbers are the contract: show_message in the table attributes asks for 392 to 395 by
// number, and load_strings_into walks a range and skips the gaps. In 300 to 319 and 350 to 364 the
// code is padded with blanks to 16 characters, then come a tab, the description, a tab and an
// example, which may be empty; a new row needs the same shape. A %s marks the place of a detail to
// be formatted in. The texts 392 to 395 have none, so show_message can show them as loaded.
const win::StringEntry kStrings[] = {
    // The New Table dialog's file dialog: default extension, filters and
    // custom filter (each filter text closed by its separator).
    {0, "TXT"},
    {1, "Text (*.TXT)|*.TXT|Configurations (*.INI)|*.ini|Both (*.TXT, *.INI)|*.txt;*.ini|"},
    {2, "Executables (*.com, *.exe, *.bat)|*.com;*.bat;*.exe|"},
    // The Default choices of the Column Attributes dialog, one a line.
    {107,
     "'Literal'\nCOUNTER\nCURRENT\nDATE\nDATETIME\nFUNCNAME('arg1','arg2')\nNULL\nSEQKEY\nTIME\n"
     "TIMEDATE\nUSER"},
    {300, "(MD2)           \tDecimal number, two places\t12.34"},
    {301, "(MD0)           \tWhole number\t12"},
    {302, "(D)             \tDate\t01/31/95"},
    {303, "(DE.)           \tDate, day first\t31.01.95"},
    {304, "(MT)            \tTime\t14:30"},
    {305, "(DT)            \tDate and time\t01/31/95 14:30"},
    {306, "(B)             \tYes or no\tY"},
    {307, "(n,m)           \tNumber from n to m\t(1,10)"},
    {308, "'xyz'           \tLiteral text\t'ABC'"},
    {309, "nN              \tn digits\t3N"},
    {310, "nA              \tn letters\t2A"},
    {311, "nX              \tn characters\t5X"},
    {312, "nZ              \tn digits or blanks\t4Z"},
    {313, "nA'x'nZ         \tLetters, literal, digits\t2A'-'3Z"},
    {314, "%U%             \tUpper case\tABC"},
    {315, "[ZIP_FORMAT]    \tZip code\t12345-6789"},
    {316, "[PHONE_FORMAT]  \tPhone number\t(555) 123-4567"},
    {317, "<>              \tNot empty\tx"},
    {318, "<<None>>        \tNo validation\t"},
    {319, "<<Default>>     \tThe column's default\t"},
    {350, "MD4             \tDecimal number, four places\t1.2345"},
    {351, "MD0,            \tWhole number with separators\t1,234"},
    {352, "MD2,$           \tCurrency\t$1,234.56"},
    {353, "D               \tDate\t31 JAN 1995"},
    {354, "D2/             \tDate with slashes\t01/31/95"},
    {355, "D.E             \tDate, day first\t31.01.1995"},
    {356, "MTS             \tTime with seconds\t14:30:15"},
    {357, "MTH             \tTime, 12 hours\t02:30PM"},
    {358, "DT              \tDate and time\t01/31/95 14:30"},
    {359, "B               \tYes or no\tYes"},
    {360, "T#n             \tText of n characters\tT#10"},
    {361, "[ZIP_FORMAT]    \tZip code\t12345-6789"},
    {362, "[PHONE_FORMAT]  \tPhone number\t(555) 123-4567"},
    {363, "<<None>>        \tNo conversion\t"},
    {364, "<<Default>>     \tThe column's default\t"},
    {380, "<<Default>>"},
    {381, "<<None>>"},
    {382, "The required key is missing. %s"},
    {383, "Table Builder invocation failure. %s"},
    {384, "The Table Builder has failed to execute. %s"},
    {385, "The table has been loaded in read-only mode. %s"},
    {386, "The table is checked out. %s"},
    {387, "The table is in use elsewhere. %s"},
    {388, "Access permission privileges are not sufficient for read/write mode."},
    {389, "You do not have repository access or update privileges for the table. %s"},
    {390, "The entity does not exist. %s"},
    {391, "The dictionary is not alterable. %s"},
    {392, "The estimated number of rows must be between 1 and 4,294,967,295"},
    {393, "The average row size must be between 0 and 65535"},
    {394, "The framesize mus be between 256 and 10000"},
    {395, "The Size Threshold must be between 1 and 100"},
    {401, "Internal DICTKIT error. %s"},
    {402, "Unable to open the table in read/write mode. %s"},
    {403, "Insufficient memory to complete the operation. %s"},
    {404, "Unable to attach the table. %s"},
    {405, "The table already exists. %s"},
    {406, "Unable to create the temporary dictionary. %s"},
    {408, "Unable to copy the temporary dictionary. %s"},
    {409, "Unknown locking error. %s"},
};

}  // namespace

// The strings belong to the instance given here, so it has to be the one that later LoadString
// calls name. Register before the first dialog or message that loads a text: load_strings_into
// skips a number that yields nothing, and show_message does not check the result, so its box would
// come up with an empty text.
void register_string_table(win::HINSTANCE instance) {
    // The array goes over whole, with no separate count and no end marker, so a new entry needs no
    // change here. It has static storage and stays in place for as long as the module is loaded.
    win::resources::register_strings(instance, kStrings);
}

}  // namespace dictkit
