// The messages of the library's string table.
#include "string_table.h"

#include "win/resources.h"

namespace dictkit {

namespace {

const win::StringEntry kStrings[] = {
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

void register_string_table(win::HINSTANCE instance) {
    win::resources::register_strings(instance, kStrings);
}

}  // namespace dictkit
