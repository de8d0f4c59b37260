// Code of HLVDEBUG.
