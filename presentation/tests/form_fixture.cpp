/*
 * Builds forms from short readable texts and records the events they raise. SetUp must run before
 * build_form, since the form's start already calls RUN_EVENT.
 */
#include "form_fixture.h"

#include <gtest/gtest.h>

#include "qv/marks.h"
#include "system_methods.h"
#include "win/user.h"
#include "window_builder.h"

namespace quorvue::testing {

std::string with_marks(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '^' ? qv::FIELD_MARK : c == '|' ? qv::PART_MARK : c;
    return out;
}

void FormTest::SetUp() {
    RequestTest::SetUp();
    install_callback_answerers();
    eng().register_native("RUN_EVENT", [this](engine::NativeCall& call) {
        delivered.push_back(call.args);
        call.results = {"1"};
    });
}

void FormTest::TearDown() {
    // A test may have destroyed the form itself, so the handle is checked first.
    if (win::IsWindow(form)) win::DestroyWindow(form);
    RequestTest::TearDown();
}

std::string FormTest::definitions(std::initializer_list<const char*> list) {
    std::string text;
    for (const char* d : list) {
        // '^' and '|' give other marks here than in with_marks.
        if (!text.empty()) text += qv::FIELD_MARK;
        for (const char* c = d; *c; ++c)
            text += *c == '|' ? qv::VALUE_MARK : *c == '^' ? qv::SUBVALUE_MARK : *c;
    }
    return text;
}

void FormTest::build_form(std::initializer_list<const char*> list) {
    form = PM_CREATEFROMDEFINITIONS(definitions(list), 0);
    // A failed assertion leaves only this function; the calling SetUp goes on with form at 0.
    ASSERT_NE(form, 0);
    pump();
    delivered.clear();
    eng().clear_log();
}

void FormTest::pump() {
    win::MSG msg;
    while (win::PeekMessage(&msg, 0, 0, 0, win::PM_REMOVE)) win::DispatchMessage(&msg);
}

}  // namespace quorvue::testing
