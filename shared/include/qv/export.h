// Marks a function exported by name from one of the system's libraries.
#pragma once

#define QV_EXPORT extern "C" __attribute__((visibility("default")))
