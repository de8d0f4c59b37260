// The same job printed twice with its scripts or fields changed in between:
// the second run prints what the changed job says.
#include "report_fixture.h"

namespace {

using namespace lyt_test;

class ScriptChanges : public PrintFixture {
  protected:
    std::vector<std::string> texts() {
        std::vector<std::string> t;
        for (const Item& i : print()) t.push_back(i.text);
        return t;
    }
    tagCALCFIELDREC* calc_record(DWORD id) {
        return reinterpret_cast<tagCALCFIELDREC*>(TPLGETOBJECT(job_, id));
    }
    // Gives a calculated field a new name or script through TPL.
    void change(DWORD id, const char* name, const char* script) {
        tagCALCFIELDREC c = *calc_record(id);
        c.name.v = far_strdup(name ? name : far_text(c.name.v));
        c.script.v = far_strdup(script ? script : far_text(c.script.v));
        EXPECT_EQ(TPLPUTOBJECT(job_, &c.obj), 1);
        far_free(c.name.v);
        far_free(c.script.v);
    }
};

TEST_F(ScriptChanges, ASecondRunPrintsTheChangedScriptsAndFields) {
    const DWORD detail = section(kRoleDetail);
    const DWORD b = calc("B", "AMOUNT + 2");
    const DWORD a = calc("A", "AMOUNT + 1");
    const DWORD shown = calc("SHOWN", "A * 10");
    box(shown, detail, {0, 0, 100, 12}, "0", kKindCalcBox);
    const std::vector<std::string> first = {"510", "210", "710", "60"};
    EXPECT_EQ(texts(), first);
    EXPECT_EQ(texts(), first);
    change(shown, nullptr, "A * 100");
    EXPECT_EQ(texts(), (std::vector<std::string>{"5100", "2100", "7100", "600"}));
    // A field before it in the job takes the name the script reads.
    change(b, "A", nullptr);
    EXPECT_EQ(texts(), (std::vector<std::string>{"5200", "2200", "7200", "700"}));
    // The name goes back to the other field, then to none.
    change(b, "B", nullptr);
    EXPECT_EQ(texts(), (std::vector<std::string>{"5100", "2100", "7100", "600"}));
    change(a, "GONE", nullptr);
    EXPECT_EQ(texts(), std::vector<std::string>{});
}

}  // namespace
