/*
 * Exercises the property list that a window carries: values set, read and removed by name or
 * integer atom, then enumerated through a callback. The tests share no windows, and the
 * enumeration test empties its list between stages because the next one counts on knowing what is
 * left.
 */
#include <gtest/gtest.h>

#include "qvtest/desktop_test.h"
#include "qvtest/test_window.h"
#include "win/user.h"

using namespace win;

class Properties : public qvtest::DesktopTest {};

TEST_F(Properties, NamesCompareWithoutCase) {
    HWND w = qvtest::create_test_window("Registry");
    EXPECT_TRUE(SetProp(w, "W.C", 0x1111));
    EXPECT_EQ(GetProp(w, "w.c"), 0x1111);
    EXPECT_TRUE(SetProp(w, "w.C", 0x2222));  // the same property
    EXPECT_EQ(GetProp(w, "W.C"), 0x2222);
    // GetProp answers 0 for a name that is not there, so 0 cannot be stored as a value.
    EXPECT_FALSE(SetProp(w, "ZERO", 0));
    EXPECT_EQ(GetProp(w, "ZERO"), 0);
    // Integer atoms name properties too; "#12" is the same as MAKEINTATOM(12).
    EXPECT_TRUE(SetProp(w, MAKEINTATOM(12), 7));
    EXPECT_EQ(GetProp(w, "#12"), 7);
    const std::string long_name(65, 'K');
    EXPECT_TRUE(SetProp(w, long_name.c_str(), 5));
    EXPECT_EQ(GetProp(w, long_name.c_str()), 5);
    EXPECT_EQ(RemoveProp(w, "w.c"), 0x2222);
    // RemoveProp hands back the value it took out, and 0 once the name is gone.
    EXPECT_EQ(RemoveProp(w, "w.c"), 0);
    RemoveProp(w, "#12");
    RemoveProp(w, long_name.c_str());
    DestroyWindow(w);
    EXPECT_EQ(GetProp(w, "W.C"), 0);
}

TEST_F(Properties, EnumerationAllowsRemovalAndStopsOnZero) {
    HWND w = qvtest::create_test_window("Form");
    for (const char* name : {"NAME", "TYPE", "VAL", "ICO", "CLICK"}) SetProp(w, name, 1);
    // Newest first; removing the one visited, and one not yet visited.
    std::vector<std::string> seen;
    const int last = EnumProps(w, [&](HWND h, LPCSTR name, HANDLE) {
        // The name is copied into the vector before the property it belongs to is removed.
        seen.push_back(name);
        RemoveProp(h, name);
        // VAL is next but one after CLICK, so removing it now must keep it out of the rest of the
        // walk.
        if (seen.size() == 1) RemoveProp(h, "VAL");
        return TRUE;
    });
    EXPECT_EQ(last, TRUE);
    EXPECT_EQ(seen, (std::vector<std::string>{"CLICK", "ICO", "TYPE", "NAME"}));
    // With no properties the callback never runs, and -1 sets this apart from a callback's own
    // TRUE or FALSE.
    EXPECT_EQ(EnumProps(w, [](HWND, LPCSTR, HANDLE) { return TRUE; }), -1);  // none left

    for (const char* name : {"A", "B", "C"}) SetProp(w, name, 1);
    int calls = 0;
    EXPECT_EQ(EnumProps(w, [&](HWND, LPCSTR, HANDLE) { return ++calls == 2 ? FALSE : TRUE; }),
              FALSE);
    EXPECT_EQ(calls, 2);
    // An integer-atom property is given as its atom.
    SetProp(w, MAKEINTATOM(0x20), 9);
    bool atom_seen = false;
    EnumProps(w, [&](HWND, LPCSTR name, HANDLE data) {
        // An atom's name is a small number in a pointer's place, so it must be tested before
        // anything reads it as text.
        if (IS_INTATOM(name))
            atom_seen = reinterpret_cast<std::uintptr_t>(name) == 0x20 && data == 9;
        return TRUE;
    });
    EXPECT_TRUE(atom_seen);
    // "#32" is the decimal form of the atom 0x20 set above.
    for (const char* name : {"A", "B", "C", "#32"}) RemoveProp(w, name);
    DestroyWindow(w);
}
