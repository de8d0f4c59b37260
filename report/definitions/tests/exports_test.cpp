// Every numbered export of the library is there by its name, so that a
// program binding it by number finds a function.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "tpl/ordinals.h"

namespace {

TEST(Exports, EveryOrdinalNamesAnExportedFunction) {
    void* library = ::dlopen(TPL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    for (const tpl::Ordinal& o : tpl::kOrdinals)
        EXPECT_NE(::dlsym(library, o.name), nullptr) << o.number << " " << o.name;
    ::dlclose(library);
}

}  // namespace
