// Jobs, objects, sections, tables, relations, criteria and drawing resources
// through the exports.
#include <fstream>

#include "fixture.h"
#include "internal.h"
#include "win/gdi.h"

namespace tpl_test {
namespace {

// A new job id is one more than that of the newest job still open, so an id in the middle is not
// handed out again while a later job lives. With 1, 2 and 3 open, closing 2 still gives 4 next.
// Once 4 is closed, the newest open job is 3 and 4 is given a second time. A caller must therefore
// drop an id when it closes the job.
TEST_F(ReportFixture, JobIdsCountFromTheNewestOpenJob) {
    const DWORD a = keep(TPLNEWREPORT(nullptr)), b = keep(TPLNEWREPORT(nullptr)),
                c = keep(TPLNEWREPORT(nullptr));
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    EXPECT_EQ(c, 3u);
    DOCLOSEREPORT(b, 0);
    // The job was closed by hand, so its id is taken back from the fixture that keep() had given
    // it to.
    forget(b);
    EXPECT_EQ(GETJOB(b), nullptr);
    const DWORD d = keep(TPLNEWREPORT(nullptr));
    EXPECT_EQ(d, 4u);
    DOCLOSEREPORT(d, 0);
    forget(d);
    EXPECT_EQ(keep(TPLNEWREPORT(nullptr)), 4u);
    // An id that belongs to no open job is answered with 0 or a null pointer, whereas an open job
    // has a status record whose text is empty as long as nothing went wrong.
    EXPECT_EQ(DOCLOSEREPORT(99, 0), 0);
    EXPECT_EQ(TPLGETSTATUS(99), nullptr);
    EXPECT_STREQ(TPLGETSTATUS(a)->text, "");
}

// One job is opened before TPLCONFIG and one after it. The earlier job sees the new text1044 but
// keeps its own text264 and defaultClass, while the later job starts out with the new text264.
// Code that needs the other settings in a job must configure the library before it opens that job.
TEST_F(ReportFixture, ConfigReachesOpenJobsOnlyInItsLastText) {
    const DWORD job = new_report();
    tagSETTINGSREC s{};
    s.defaultClass = 6;
    std::strcpy(s.text1044, "shared");
    std::strcpy(s.text264, "new only");
    TPLCONFIG(&s);
    EXPECT_STREQ(GETJOB(job)->settings->text1044, "shared");
    EXPECT_STREQ(GETJOB(job)->settings->text264, "");
    // The job keeps the class of 1 it was opened with, although the library's setting is now 6.
    EXPECT_EQ(GETJOB(job)->settings->defaultClass, 1);
    const DWORD later = keep(TPLNEWREPORT(nullptr));
    EXPECT_STREQ(GETJOB(later)->settings->text264, "new only");
}

TEST_F(ReportFixture, MessageIdsAreZeroUntilEnabled) {
    // This has to be read before TPLENABLE runs, because the same array is filled in by that call.
    EXPECT_EQ(TPLGETIPCMSGID()[0], 0);
    const WORD percent = TPLENABLE();
    EXPECT_EQ(TPLGETIPCMSGID()[1], percent);
    // Windows gives out registered window messages from 0xC000 upwards, so a smaller value would
    // mean that the id did not come from registration.
    EXPECT_GE(TPLGETIPCMSGID()[0], 0xC000);
    EXPECT_NE(TPLGETIPCMSGID()[0], percent);
}

TEST_F(ReportFixture, NewReportHasTheBuiltInFields) {
    const DWORD job = new_report();
    const auto builtins = objects(job, rpt::kKindBuiltIn);
    // The size is asserted, not just expected, because the loop below indexes three entries and
    // would read past the end of a shorter list.
    ASSERT_EQ(builtins.size(), 3u);
    const char* names[] = {"DATE", "TIME", "PAGE"};
    const SHORT types[] = {12, 14, 15};
    for (int i = 0; i < 3; ++i) {
        auto* c = reinterpret_cast<tagCALCFIELDREC*>(builtins[i]);
        EXPECT_EQ(rpt::far_text(c->name.v), names[i]);
        // The unary plus makes a temporary from the field. The macro takes its arguments by
        // reference, and so binds to that temporary instead of to the member inside the record.
        EXPECT_EQ(+c->dataType, types[i]);
        EXPECT_EQ(+c->length, 15);
    }
    // The version is compared exactly, which works because both sides are floats. The double 0.1
    // is another number than 0.1f and would not match.
    EXPECT_EQ(GETJOB(job)->reportHeader->version, 0.1f);
    EXPECT_EQ(GETJOB(job)->printer->logPixelsX, 300);
}

// One box and one calculated field are taken through put, replace and delete. The box is put
// first, so it would stand before the calculated field if a replacement did not move it; that is
// what makes the two checks on the last object meaningful.
TEST_F(ReportFixture, ObjectsAreAddedReplacedMovedAndDeleted) {
    const DWORD job = new_report();
    const DWORD cust = add_table(job, "C:\\DATA\\CUST.DBF", 1);
    const DWORD name = field_id(job, cust, "NAME");
    rpt::tagBOXREC box{};
    defaults(box.obj, rpt::kKindDbBox, sizeof box);
    box.fieldId = name;
    ASSERT_EQ(TPLPUTOBJECT(job, &box.obj), 1);
    // The caller's record receives the id; the library keeps its own record.
    tagTPLOBJREC* own = TPLGETOBJECT(job, box.obj.id);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, &box.obj);
    // The put fills in the node as well as the id, so the caller's record and the library's record
    // lead to the same node.
    EXPECT_EQ(FARPTR{own->node.v}, FARPTR{box.obj.node.v});
    EXPECT_EQ(+own->node->eval->putByHost, -1);
    const DWORD calc = put_calc(job, "DOUBLE", "CUST!ID * 2");
    ASSERT_NE(calc, 0u);
    // Replacing a box moves it to the end; replacing a calculated field does not.
    box.obj.rect.left = 5;
    ASSERT_EQ(TPLPUTOBJECT(job, &box.obj), 1);
    auto all = objects(job, 0xFFFFFFFFu);
    EXPECT_EQ(+all.back()->id, +box.obj.id);
    // This is a shallow copy: its script pointer is the one the library's own record holds. The
    // put that follows must therefore not lose that text while it replaces the record, which the
    // comparison of the script afterwards confirms.
    tagCALCFIELDREC copy = *reinterpret_cast<tagCALCFIELDREC*>(TPLGETOBJECT(job, calc));
    ASSERT_EQ(TPLPUTOBJECT(job, &copy.obj), 1);
    all = objects(job, 0xFFFFFFFFu);
    EXPECT_EQ(+all.back()->id, +box.obj.id);
    EXPECT_EQ(rpt::far_text(reinterpret_cast<tagCALCFIELDREC*>(TPLGETOBJECT(job, calc))->script.v),
              "CUST!ID * 2");
    // A script that does not compile is not kept.
    EXPECT_EQ(put_calc(job, "BAD", "Nope(1"), 0u);
    EXPECT_NE(std::string(TPLGETSTATUS(job)->text), "");
    // Enumeration never passes database fields.
    for (tagTPLOBJREC* r : objects(job, 0xFFFFFFFFu)) EXPECT_NE(+r->kind, rpt::kKindDbField);
    // Deleting the field deletes the boxes showing it and nothing else.
    const auto before = objects(job, 0xFFFFFFFFu).size();
    ASSERT_EQ(TPLDELETEOBJECT(job, name), 1);
    EXPECT_EQ(TPLGETOBJECT(job, +box.obj.id), nullptr);
    // Just the box is missing from the count. The field itself was not in the enumeration before
    // either, and the calculated field stays because its script names ID, not NAME.
    EXPECT_EQ(objects(job, 0xFFFFFFFFu).size(), before - 1);
    EXPECT_EQ(TPLDELETEOBJECT(job, name), 0);
}

// CUST.ID is given a sort key and one end of a relation, and is then deleted. Both must go with
// it, since they refer to the field by its id and would otherwise point at nothing when the
// statement is built.
TEST_F(ReportFixture, DeletingAFieldTakesItsGroupsSortKeysAndRelationsAlong) {
    const DWORD job = new_report();
    const DWORD cust = add_table(job, "C:\\DATA\\CUST.DBF", 1);
    const DWORD orders = add_table(job, "C:\\DATA\\ORDERS.DBF", 1);
    const DWORD id = field_id(job, cust, "ID");
    put_sort_key(job, id, 0, 1);
    put_relation(job, cust, id, orders, field_id(job, orders, "CUSTID"));
    ASSERT_EQ(TPLDELETEOBJECT(job, id), 1);
    EXPECT_TRUE(objects(job, rpt::kKindSortKey).empty());
    // A lambda converts to a plain callback pointer only without captures, so the counter is
    // static. Statics outlive a test run, hence the separate reset to 0.
    static int relations;
    relations = 0;
    TPLENUMRELATIONS(
        job, [](tagRELATIONREC*, DWORD) { ++relations; }, 0);
    EXPECT_EQ(relations, 0);
    // The statement is rebuilt without the deleted field: no CUST.ID in the list, no WHERE from
    // the relation and no ORDER BY from the sort key. ORDERS.CUSTID, the other end of the
    // relation, is still fetched.
    EXPECT_STREQ(
        TPLGETSQLQUERY(job),
        "SELECT CUST.NAME, ORDERS.CUSTID, ORDERS.AMOUNT, ORDERS.TOTAL FROM C:\\DATA\\CUST.DBF, "
        "C:\\DATA\\ORDERS.DBF");
}

// The table must exist in the data engine before add_table, which takes the columns from there.
TEST_F(ReportFixture, ColumnsBecomeCleanTypedFields) {
    exec("CREATE TABLE PRICES (\"Net(%)\" NUMERIC, CODE VARCHAR(8), MEMO MEMO);");
    const DWORD job = new_report();
    const DWORD t = add_table(job, "C:\\DATA\\PRICES.DBF", 1);
    // Each parenthesis became an underscore and the percent sign stayed, so Net(%) has to be
    // looked up as Net_%_. A search for the column's original name would not match the stored one.
    const DWORD net = field_id(job, t, "Net_%_");
    ASSERT_NE(net, 0u);
    auto* f = reinterpret_cast<tagDBFIELDREC*>(TPLGETOBJECT(job, net));
    EXPECT_EQ(+f->dataType, 3);
    // The numeric field gets alignment 2 and the character field below gets 0, so the default
    // alignment follows from the type of the column.
    EXPECT_EQ(+f->obj.alignment, 2);
    EXPECT_EQ(+f->obj.penStyle, -1);
    auto* code = reinterpret_cast<tagDBFIELDREC*>(TPLGETOBJECT(job, field_id(job, t, "CODE")));
    EXPECT_EQ(+code->dataType, 10);
    // The length is the one declared in VARCHAR(8).
    EXPECT_EQ(+code->length, 8);
    EXPECT_EQ(+code->obj.alignment, 0);
    // TPLGETDBFIELD fills a buffer supplied by the caller and is not told its size, so the buffer
    // has to be big enough beforehand. The field's id is found at byte 6 of the copy.
    std::vector<BYTE> copy(271);
    EXPECT_EQ(TPLGETDBFIELD(job, net, copy.data()), 1);
    EXPECT_EQ(rpt::peek<DWORD>(copy.data(), 6), net);
}

TEST_F(ReportFixture, TablesTakeTheirKindAndShareConnections) {
    const DWORD job = new_report();
    // Kind 6 is asked for here, but the table ends up with kind 1, the same kind the other .DBF
    // tables are added with.
    const DWORD orders = add_table(job, "orders.dbf", 6);
    ASSERT_NE(orders, 0u);
    std::vector<BYTE> info(kTableInfoSize);
    ASSERT_EQ(TPLGETTABLE(job, orders, info.data()), 1);
    EXPECT_EQ(rpt::peek<SHORT>(info.data(), kTableInfoKind), 1);
    EXPECT_STREQ(reinterpret_cast<char*>(info.data()) + kTableInfoShortName, "orders");
    // The data engine's full path replaces a name without a drive.
    EXPECT_STREQ(reinterpret_cast<char*>(info.data()) + kTableInfoName, "C:\\DATA\\orders.dbf");
    const DWORD cust = add_table(job, "C:\\DATA\\CUST.DBF", 1);
    tagJOBREC* j = GETJOB(job);
    // Both tables resolve to one connection record, although one was named without a path and
    // asked for as kind 6. The sharing depends on the kind and path found out while adding, not on
    // what the caller passed.
    EXPECT_EQ(find_table(j, orders)->cursor->connection, find_table(j, cust)->cursor->connection);
    EXPECT_EQ(TPLTABLECOUNT(job), 2);
    // Only the name inside the block changes; the kind of 1 read for the orders table stays and
    // suits CUST as well. The comparison of names is exact, so cust.dbf is not found while
    // CUST.DBF is.
    std::strcpy(reinterpret_cast<char*>(info.data()) + kTableInfoName, "C:\\DATA\\cust.dbf");
    EXPECT_EQ(TPLTABLEEXIST(job, info.data()), 0);
    std::strcpy(reinterpret_cast<char*>(info.data()) + kTableInfoName, "C:\\DATA\\CUST.DBF");
    EXPECT_EQ(TPLTABLEEXIST(job, info.data()), 1);
    // A table the data engine does not know is not added.
    EXPECT_EQ(add_table(job, "C:\\DATA\\NOWHERE.DBF", 1), 0u);
    EXPECT_EQ(TPLTABLECOUNT(job), 2);
    // Deleting a table deletes its fields and the boxes showing them.
    const DWORD box = put_box(job, field_id(job, cust, "NAME"));
    ASSERT_EQ(TPLDELETETABLE(job, cust, 0), 1);
    EXPECT_EQ(TPLGETOBJECT(job, box), nullptr);
    // The id is unknown after the first deletion, so a repeated one reports 0 and does nothing
    // more.
    EXPECT_EQ(TPLDELETETABLE(job, cust, 0), 0);
}

// CUST has ID and NAME, CUST2 has NAME and CITY. NAME exists in both, so the box showing it stays
// and its field id still resolves to a field called NAME. ID has no counterpart, so its box is
// deleted. CITY is new and joins the SELECT list.
TEST_F(ReportFixture, ReplacingATableKeepsTheIdsOfSameNamedFields) {
    exec("CREATE TABLE CUST2 (NAME VARCHAR(30), CITY VARCHAR(20));");
    const DWORD job = new_report();
    const DWORD cust = add_table(job, "C:\\DATA\\CUST.DBF", 1);
    const DWORD name = field_id(job, cust, "NAME");
    const DWORD name_box = put_box(job, name);
    const DWORD id_box = put_box(job, field_id(job, cust, "ID"));
    ASSERT_EQ(TPLREPLACETABLE(job, cust, "C:\\DATA\\CUST2.DBF", 1), 1);
    tagTPLOBJREC* box = TPLGETOBJECT(job, name_box);
    ASSERT_NE(box, nullptr);
    // The field is reached through the box's stored id, since that link is what a replacement
    // could break.
    tagTPLOBJREC* shown = TPLGETOBJECT(job, reinterpret_cast<rpt::tagBOXREC*>(box)->fieldId);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(rpt::far_text(reinterpret_cast<tagDBFIELDREC*>(shown)->name.v), "NAME");
    EXPECT_EQ(TPLGETOBJECT(job, id_box), nullptr);
    EXPECT_EQ(TPLTABLECOUNT(job), 1);
    EXPECT_STREQ(TPLGETSQLQUERY(job), "SELECT CUST2.NAME, CUST2.CITY FROM C:\\DATA\\CUST2.DBF");
}

TEST_F(ReportFixture, EnumTablesFiltersServerKinds) {
    const DWORD job = new_report();
    tagJOBREC* j = GETJOB(job);
    // Server tables are placed directly: the filter only reads the kinds.
    for (SHORT kind : {SHORT{3}, SHORT{19}}) {
        const FARPTR np = add_table_node(j);
        at<tagTABLENODE>(np)->record->kind = kind;
        at<tagTABLENODE>(np)->record->name.v = rpt::far_strdup_in("S\tT", 260);
    }
    static std::vector<SHORT> kinds;
    // The list is cleared before each enumeration because the callback only appends, and it is
    // returned by value so that the next run cannot change an earlier result.
    auto run = [&](SHORT filter) {
        kinds.clear();
        TPLENUMTABLES(
            job, [](void* info, DWORD) { kinds.push_back(rpt::peek<SHORT>(info, kTableInfoKind)); },
            0, filter);
        return kinds;
    };
    // Filter 2 lets kind 3 through and filter 3 lets kind 19 through, so the filter is not itself
    // a kind number. Both 0 and -1 let the two tables pass.
    EXPECT_EQ(run(2), (std::vector<SHORT>{3}));
    EXPECT_EQ(run(3), (std::vector<SHORT>{19}));
    EXPECT_EQ(run(0), (std::vector<SHORT>{3, 19}));
    EXPECT_EQ(run(-1), (std::vector<SHORT>{3, 19}));
}

// Nine sections are put in a scrambled order and must be enumerated in the order they stand in a
// report. Group headers go up by level and group footers come down, so that level 2 lies inside
// level 1 on both sides of the detail section.
TEST_F(ReportFixture, SectionsStandInRoleOrder) {
    const DWORD job = new_report();
    struct S {
        WORD role;
        SHORT level;
        const char* name;
    };
    const S order[] = {{rpt::kRoleDetail, 0, "detail"},
                       {rpt::kRoleReport | rpt::kRoleFooter, 0, "report footer"},
                       {rpt::kRolePage | rpt::kRoleHeader, 0, "page header"},
                       {rpt::kRoleGroup | rpt::kRoleFooter, 1, "group footer 1"},
                       {rpt::kRoleGroup | rpt::kRoleHeader, 2, "group header 2"},
                       {rpt::kRoleGroup | rpt::kRoleHeader, 1, "group header 1"},
                       {rpt::kRoleReport | rpt::kRoleHeader, 0, "report header"},
                       {rpt::kRoleGroup | rpt::kRoleFooter, 2, "group footer 2"},
                       {rpt::kRolePage | rpt::kRoleFooter, 0, "page footer"}};
    std::map<DWORD, std::string> names;
    // A new section stands last until it is put again with its id.
    tagTPLSECREC first{};
    // This id asks for a new section, and the put writes the id it gave into the record. The
    // deletion in the next lines uses that id and leaves the list empty for the real sections.
    first.id = 0xFFFFFFFFu;
    first.role = rpt::kRoleReport | rpt::kRoleHeader;
    ASSERT_EQ(TPLPUTSECTION(job, &first), 1);
    TPLDELETESECTION(job, first.id);
    // The ids are not known in advance, so the map ties each one to a readable label for the
    // comparison below.
    for (const S& s : order) names[put_section(job, s.role, s.level)] = s.name;
    static std::vector<DWORD> ids;
    ids.clear();
    TPLENUMSECTIONS(
        job, [](tagTPLSECREC* r, DWORD) { ids.push_back(+r->id); }, 0);
    std::vector<std::string> got;
    for (DWORD id : ids) got.push_back(names[id]);
    EXPECT_EQ(got, (std::vector<std::string>{"report header", "page header", "group header 1",
                                             "group header 2", "detail", "group footer 2",
                                             "group footer 1", "page footer", "report footer"}));
    // Deleting the first, a middle and the last leaves the rest in order.
    TPLDELETESECTION(job, ids.front());
    // Index 4 of the nine is the detail section. The vector is a snapshot that deletions do not
    // touch, so ids.back() still names the section just deleted when it is tried again and
    // refused.
    TPLDELETESECTION(job, ids[4]);
    TPLDELETESECTION(job, ids.back());
    EXPECT_EQ(TPLDELETESECTION(job, ids.back()), 0);
    std::vector<DWORD> left;
    ids.clear();
    TPLENUMSECTIONS(
        job, [](tagTPLSECREC* r, DWORD) { ids.push_back(+r->id); }, 0);
    // Nine sections less the three deleted ones.
    EXPECT_EQ(ids.size(), 6u);
    tagTPLSECREC unknown{};
    // An id that is neither the mark for a new section nor that of an existing one is refused; the
    // put does not create a section under a number chosen by the caller.
    unknown.id = 12345;
    EXPECT_EQ(TPLPUTSECTION(job, &unknown), 0);
}

// Two boxes with equal attributes are compared first, then box b is changed step by step. What is
// checked is the evaluation record behind each box, which holds the shared font, brush and pen
// entries that a put works out from the object's attributes.
TEST_F(ReportFixture, DrawingResourcesAreSharedAndScaled) {
    const DWORD job = new_report();
    const DWORD cust = add_table(job, "C:\\DATA\\CUST.DBF", 1);
    const DWORD a = put_box(job, field_id(job, cust, "NAME"));
    const DWORD b = put_box(job, field_id(job, cust, "ID"));
    tagEVALREC* ea = TPLGETOBJECT(job, a)->node->eval.get();
    tagEVALREC* eb = TPLGETOBJECT(job, b)->node->eval.get();
    // Equal fonts share one entry: 10 points at 300 dpi is -42.
    ASSERT_NE(FARPTR{ea->font.v}, 0u);
    EXPECT_EQ(FARPTR{ea->font.v}, FARPTR{eb->font.v});
    // A point is 1/72 inch, so 10 * 300 / 72 = 41.67, rounded to 42. In a LOGFONT a negative
    // height asks for the character height without the internal leading.
    EXPECT_EQ(+ea->font->u.font.lfHeight, -42);
    EXPECT_EQ(+ea->font->u.font.lfWeight, 400);
    EXPECT_EQ(win::IsGDIObject(ea->font->object), win::OBJ_FONT);
    // The default brush is a hollow entry; the default pen is none.
    ASSERT_NE(FARPTR{ea->brush.v}, 0u);
    EXPECT_EQ(+ea->brush->u.brush.lbStyle, 1);
    EXPECT_EQ(FARPTR{ea->pen.v}, 0u);
    // "Arial" and "arial" are two fonts; a 1-point pen is 4 wide.
    tagTPLOBJREC* rec = TPLGETOBJECT(job, b);
    std::strcpy(rec->faceName, "arial");
    rec->penWidth = 1;
    rec->fontStyle = 1;
    ASSERT_EQ(TPLPUTOBJECT(job, rec), 1);
    // Face names are compared with regard to case. Box a keeps its entry, since a change to b must
    // not alter an entry that another object shares.
    EXPECT_NE(FARPTR{ea->font.v}, FARPTR{eb->font.v});
    EXPECT_EQ(+eb->font->u.font.lfWeight, 700);
    ASSERT_NE(FARPTR{eb->pen.v}, 0u);
    // 1 * 300 / 72 = 4.17, which is rounded to 4 device units.
    EXPECT_EQ(+eb->pen->u.pen.lopnWidthX, 4);
    // Solid black with hatch 0 is no brush at all.
    rec->brushStyle = 0;
    rec->brushColor = 0;
    rec->brushHatch = 0;
    ASSERT_EQ(TPLPUTOBJECT(job, rec), 1);
    EXPECT_EQ(FARPTR{eb->brush.v}, 0u);
    // A pattern brush paints with the pattern's bitmap; an unknown number with none.
    tpl::load_patterns();
    // The patterns have the numbers 0 to 14. They are loaded before the put because the put looks
    // the bitmap up by its number.
    ASSERT_EQ(tpl::pattern_bitmaps().size(), 15u);
    rec->brushStyle = 3;
    rec->brushHatch = 3;
    ASSERT_EQ(TPLPUTOBJECT(job, rec), 1);
    // For a pattern brush lbHatch carries the bitmap's handle, so the pattern's number is kept
    // apart in hatchValue.
    EXPECT_EQ(static_cast<WORD>(eb->brush->u.brush.lbHatch), tpl::pattern_bitmaps()[3]);
    EXPECT_EQ(+eb->brush->hatchValue, 3);
    // 40 lies beyond the 15 patterns. The put still succeeds, but the brush entry gets no bitmap
    // handle.
    rec->brushHatch = 40;
    ASSERT_EQ(TPLPUTOBJECT(job, rec), 1);
    EXPECT_EQ(+eb->brush->u.brush.lbHatch, 0);
}

// The checks depend on their order: the first ones need a job without tables, and the later ones
// need CUST. The last argument 0 of BASTESTFILTERSCRIPT tests the text as a script; SQL criteria
// are tested with 1.
TEST_F(ReportFixture, CriteriaAndScriptTests) {
    const DWORD job = new_report();
    // An empty filter is acceptable even without a table, but an empty field script is an error,
    // as seen a few lines below.
    EXPECT_EQ(BASTESTFILTERSCRIPT(job, "", 0), 1);
    EXPECT_EQ(BASTESTFILTERSCRIPT(job, "ID > 1", 0), 0);
    EXPECT_STREQ(TPLGETSTATUS(job)->text, "A Table must be selected into the report.");
    EXPECT_EQ(BASTESTFIELDSCRIPT(job, "", 0), 0);
    EXPECT_STREQ(TPLGETSTATUS(job)->text, "A Formula must exist.");
    add_table(job, "C:\\DATA\\CUST.DBF", 1);
    EXPECT_EQ(BASTESTFIELDSCRIPT(job, "CUST!ID + 1", 0), 1);
    EXPECT_EQ(BASTESTFIELDSCRIPT(job, "CUST!NOPE + 1", 0), 0);
    // Storing an empty text for a kind without criteria adds nothing.
    EXPECT_EQ(put_criteria(job, 0, ""), 1);
    tagCRITERIAREC c{};
    c.kind = 0;
    EXPECT_EQ(TPLGETCRITERIA(job, &c), 0);
    EXPECT_EQ(put_criteria(job, 0, "ID > 1"), 1);
    EXPECT_EQ(TPLGETCRITERIA(job, &c), 1);
    EXPECT_EQ(put_criteria(job, 0, "ID >"), 0);  // does not compile: removed
    EXPECT_EQ(TPLGETCRITERIA(job, &c), 0);
    // The job has no ORDERS table and the put fails, but the names in the text are collected all
    // the same. Both references are recorded, the one inside the call and the one after the plus
    // sign.
    EXPECT_EQ(put_criteria(job, 2, "Sum(orders!amount)+orders!tax"), 0);
    const auto& refs = name_refs(GETJOB(job));
    EXPECT_EQ(refs.count("orders!amount"), 1u);
    EXPECT_EQ(refs.count("orders!tax"), 1u);
}

// The scan takes names of the form table!field out of free text. A digit cannot start a name, so
// 9x!y gives x!y; a blank before the exclamation mark breaks the pair, so a !b gives nothing;
// hyphens, digits and underscores may stand inside, as in table-1!f_2.
TEST_F(ReportFixture, NameReferencesAndAggregates) {
    const DWORD job = new_report();
    tagJOBREC* j = GETJOB(job);
    scan_references(j, "9x!y and a !b and table-1!f_2");
    EXPECT_EQ(name_refs(j), (std::set<std::string>{"x!y", "table-1!f_2"}));
    add_table(job, "C:\\DATA\\ORDERS.DBF", 1);
    // PAID has to exist before the next script is put, because SumCond names it as its condition
    // and condNode is linked to its node.
    const DWORD paid = put_calc(job, "PAID", "ORDERS!TOTAL > 0");
    // The leading blanks do not hide the function. AMOUNT is the summed argument and PAID the
    // condition, and the evaluation record keeps a node for each of them.
    const DWORD cond = put_calc(job, "C", "  SumCond(ORDERS!AMOUNT, PAID)");
    ASSERT_NE(cond, 0u);
    tagEVALREC* ev = TPLGETOBJECT(job, cond)->node->eval.get();
    EXPECT_EQ(+ev->aggKind, 2);
    EXPECT_EQ(+ev->aggFlag, 0x8000u);
    EXPECT_EQ(rpt::far_text(reinterpret_cast<tagDBFIELDREC*>(ev->argNode->record.get())->name.v),
              "AMOUNT");
    EXPECT_EQ(+ev->condNode->record->id, paid);
    // The function name is recognised in lower case too, and AMOUNT is found without its table
    // name.
    const DWORD report = put_calc(job, "R", "sumreport(AMOUNT)");
    EXPECT_EQ(TPLGETOBJECT(job, report)->node->eval->aggKind, 4);
    EXPECT_EQ(TPLGETOBJECT(job, report)->node->eval->reportWide, -1);
    // The field's name begins with Sum, but its script is a Count, and the resulting kind is 1.
    const DWORD plain = put_calc(job, "Summary", "Count(AMOUNT)");
    EXPECT_EQ(TPLGETOBJECT(job, plain)->node->eval->aggKind, 1);
    const DWORD none = put_calc(job, "N", "AMOUNT * 2");
    EXPECT_EQ(TPLGETOBJECT(job, none)->node->eval->aggKind, 0);
}

// A and B form the primary key. A starts at 0 and B at 5, which is the 4 characters of A plus one
// more byte.
TEST_F(ReportFixture, CompositeKeyOffsets) {
    exec("CREATE TABLE KEYS (A VARCHAR(4), B VARCHAR(6), C VARCHAR(2), PRIMARY KEY (A, B));");
    const DWORD job = new_report();
    const DWORD t = add_table(job, "C:\\DATA\\KEYS.DBF", 1);
    ASSERT_EQ(INCREMENTCOMPOSITE(0, 0, find_table(GETJOB(job), t)), 1);
    EXPECT_EQ(TPLGETOBJECT(job, field_id(job, t, "A"))->node->eval->composite, 0);
    EXPECT_EQ(TPLGETOBJECT(job, field_id(job, t, "B"))->node->eval->composite, 5);
}

// Each failure has a code of its own: -3 for a source that does not exist, -1 for an empty source,
// -2 for a destination that cannot be created. Success gives 0. The variable starts at 99, which
// is none of these, so the first check also proves that the call wrote a code.
TEST_F(ReportFixture, CopyFileCodes) {
    SHORT code = 99;
    EXPECT_EQ(TPLCOPYFILE(path("none").c_str(), path("dest").c_str(), &code), 0);
    EXPECT_EQ(code, -3);
    EXPECT_FALSE(std::filesystem::exists(path("dest")));
    std::ofstream(path("empty")).close();
    EXPECT_EQ(TPLCOPYFILE(path("empty").c_str(), path("dest").c_str(), &code), 0);
    EXPECT_EQ(code, -1);
    // 70000 bytes do not fit in a 16-bit count, so a copy that kept its size in a WORD would come
    // out short.
    std::ofstream(path("src")) << std::string(70000, 'x');
    EXPECT_EQ(TPLCOPYFILE(path("src").c_str(), path("dest").c_str(), &code), 1);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(std::filesystem::file_size(path("dest")), 70000u);
    EXPECT_EQ(TPLCOPYFILE(path("src").c_str(), path("no/such/dir/x").c_str(), &code), 0);
    EXPECT_EQ(code, -2);
}

// Opening the destination for writing would empty the source if both are one file. The copy must
// notice this, leave the bytes alone and still report success. Comparing names is not enough: the
// second spelling has an extra dot in its path, and the hard link has another name altogether.
TEST_F(ReportFixture, AFileCopiedOntoItselfKeepsItsBytes) {
    std::ofstream(path("src")) << std::string(70000, 'x');
    std::filesystem::create_hard_link(path("src"), path("link"));
    // The same file by its name, by another spelling and by another link.
    for (const std::string& destination :
         {path("src"), (std::filesystem::path(path("src")).parent_path() / "." / "src").string(),
          path("link")}) {
        SCOPED_TRACE(destination);
        SHORT code = 99;
        EXPECT_EQ(TPLCOPYFILE(path("src").c_str(), destination.c_str(), &code), 1);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(std::filesystem::file_size(path("src")), 70000u);
    }
}

// The job stays open across TPLDISABLE. The library's list of connections is emptied, and the
// table's cursor must be cleared along with it, or a later use of the job would follow a pointer
// to a released record.
TEST_F(ReportFixture, DisableReleasesSharedHandlesOnce) {
    const DWORD job = new_report();
    add_table(job, "C:\\DATA\\CUST.DBF", 1);
    add_table(job, "C:\\DATA\\X.TXT", 6);
    EXPECT_NE(lib().connections, 0u);
    EXPECT_EQ(TPLDISABLE(), 1);
    EXPECT_EQ(lib().connections, 0u);
    // Tables keep no pointer to the released records.
    EXPECT_EQ(GETJOB(job)->tables->cursor->connection, 0u);
}

}  // namespace
}  // namespace tpl_test

namespace tpl_test {
namespace {

// Reads the names out of a table's stored column descriptors, which are an array of far pointers
// with one descriptor behind each. The count can be set while the array does not exist yet, so the
// array pointer is tested in the loop too. The table must be part of the job, as the result of
// find_table is used unchecked.
std::vector<std::string> stored_names(DWORD job, DWORD table) {
    std::vector<std::string> names;
    tagTABLEREC* tr = find_table(GETJOB(job), table)->record.get();
    auto* list = at<FARPTR>(tr->storedDesc);
    for (int i = 0; list && i < tr->storedCount; ++i)
        names.push_back(at<tagCOLDESCREC>(list[i])->name);
    return names;
}

// A server table stores descriptors only for columns that something in the report uses, and the
// list grows as objects are put. It stays in the order of the table's columns: ID is used second
// but comes first.
TEST_F(ReportFixture, ServerTablesStoreTheColumnsTheReportUses) {
    const DWORD job = new_report();
    const DWORD cust = add_table(job, "SRV\tCUST", 3);
    ASSERT_NE(cust, 0u);
    EXPECT_EQ(+GETJOB(job)->printer->separateFetch, 1);
    EXPECT_TRUE(stored_names(job, cust).empty());
    put_box(job, field_id(job, cust, "NAME"));
    EXPECT_EQ(stored_names(job, cust), (std::vector<std::string>{"NAME"}));
    // A script that names CUST!ID makes ID a used column.
    put_calc(job, "TWICE", "CUST!ID * 2");
    EXPECT_EQ(stored_names(job, cust), (std::vector<std::string>{"ID", "NAME"}));
    // Rebuilding can be suspended for a series of changes.
    EXPECT_EQ(TPLQREBUILDCOLDESCARRAY(job, 1), 0);
    EXPECT_EQ(TPLQREBUILDCOLDESCARRAY(job, 0), 1);
    EXPECT_EQ(stored_names(job, cust), (std::vector<std::string>{"ID", "NAME"}));
}

TEST_F(ReportFixture, DatabasesAndTablesOfferedToTheDesigner) {
    const DWORD job = new_report();
    static std::vector<std::string> names;
    names.clear();
    // The callback reads the name at byte 179 of the block it is handed. It appends to a static
    // list, so the list is cleared before each enumeration.
    auto item = [](void* p, DWORD) { names.push_back(static_cast<const char*>(p) + 179); };
    EXPECT_EQ(QRYENUMDATABASES(job, item, 16, 0), 1);
    EXPECT_EQ(names, (std::vector<std::string>{"Pellin Links Database"}));
    names.clear();
    EXPECT_EQ(QRYENUMTABLES(job, nullptr, item, 3, 0), 1);
    EXPECT_EQ(names, (std::vector<std::string>{"CUST", "ORDERS"}));
    names.clear();
    // Kind 0 is no error; the call succeeds and offers no tables. An unknown job, as in the last
    // check, does fail.
    EXPECT_EQ(QRYENUMTABLES(job, nullptr, item, 0, 0), 1);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(QRYENUMDATABASES(77, item, 1, 0), 0);
}

}  // namespace
}  // namespace tpl_test

namespace tpl_test {
namespace {

TEST_F(ReportFixture, OpeningWithAModeKeepsTheStoredFieldsAndLinksTheirDescriptors) {
    const DWORD job = new_report();
    const DWORD cust = add_table(job, "SRV\tCUST", 3);
    const DWORD name = field_id(job, cust, "NAME");
    put_box(job, name);
    ASSERT_EQ(TPLWRITEREPORT(job, path("server.rpt").c_str()), 1);
    // The third argument is the mode; other tests pass 0 there. With 1 the fields come from the
    // descriptors stored in the file, and each descriptor must be linked to the node of the field
    // made from it.
    const DWORD opened = keep(DOOPENREPORT(path("server.rpt").c_str(), 0, 1, nullptr, nullptr, 0));
    ASSERT_NE(opened, 0u);
    tagJOBREC* j = GETJOB(opened);
    tagTABLEREC* tr = j->tables->record.get();
    ASSERT_EQ(+tr->storedCount, 1);
    auto* desc = at<tagCOLDESCREC>(at<FARPTR>(tr->storedDesc)[0]);
    EXPECT_STREQ(desc->name, "NAME");
    ASSERT_NE(FARPTR{desc->node.v}, 0u);
    EXPECT_EQ(rpt::far_text(reinterpret_cast<tagDBFIELDREC*>(desc->node->record.get())->name.v),
              "NAME");
    // Only the field the box needs came back: the data engine was not asked.
    Found f;
    TPLENUMDBFIELDS(opened, j->tables->record->id, collect, user_of(f));
    // CUST has two columns, so a table read afresh from the data engine would have given two
    // records here.
    EXPECT_EQ(f.records.size(), 1u);
}

TEST_F(ReportFixture, LoadColumnDescArrayFillsTheFirstEmptyStoredDescriptor) {
    const DWORD job = new_report();
    tagJOBREC* j = GETJOB(job);
    const FARPTR np = add_table_node(j);
    tagTABLENODE* t = at<tagTABLENODE>(np);
    // The count is set by hand and there is no array yet, so the first call makes an array for two
    // entries. It returns 1 although it finds no descriptor to copy into.
    t->record->storedCount = 2;
    tagCOLDESCREC d{};
    std::strcpy(d.name, "FIRST");
    EXPECT_EQ(LOADCOLUMNDESCARRAY(0, 0, 0, 0, &d, 0, t), 1);
    // The array was made, but holds no descriptors to copy into.
    ASSERT_NE(+t->record->storedDesc, 0u);
    auto* list = at<FARPTR>(t->record->storedDesc);
    for (int i = 0; i < 2; ++i) list[i] = rpt::far_alloc(sizeof(tagCOLDESCREC));
    // A descriptor with a name counts as taken. Entry 0 is filled, so the second call has to skip
    // it and put FIRST into entry 1.
    std::strcpy(at<tagCOLDESCREC>(list[0])->name, "TAKEN");
    EXPECT_EQ(LOADCOLUMNDESCARRAY(0, 0, 0, 0, &d, 0, t), 1);
    EXPECT_STREQ(at<tagCOLDESCREC>(list[1])->name, "FIRST");
}

}  // namespace
}  // namespace tpl_test

namespace tpl_test {
namespace {

// Each record is fetched, then the scripts run on its values. Their results gather in the
// evaluation records: TWICE is overwritten for each record, while the sums build up until the loop
// ends.
TEST_F(ReportFixture, ScriptsRunOnTheFetchedValues) {
    const DWORD job = new_report();
    const DWORD orders = add_table(job, "C:\\DATA\\ORDERS.DBF", 1);
    const DWORD twice = put_calc(job, "TWICE", "ORDERS!AMOUNT * 2");
    const DWORD sum = put_calc(job, "TOTALAMOUNT", "Sum(ORDERS!AMOUNT)");
    const DWORD big = put_calc(job, "BIG", "SumCond(AMOUNT, AMOUNT > 30)");
    const DWORD label = put_calc(job, "LABEL", "\"n=\" & Str$(ORDERS!CUSTID)");
    ASSERT_NE(label, 0u);
    ASSERT_EQ(put_criteria(job, 0, "TOTAL > 100"), 1);
    tagJOBREC* j = GETJOB(job);
    // The job is selected before any of its scripts run.
    rpt::VKBSELECTJOB(j);
    auto node_of = [&](DWORD id) { return TPLGETOBJECT(job, id)->node.get(); };
    auto code_of = [&](DWORD id) {
        return FARPTR{reinterpret_cast<tagCALCFIELDREC*>(TPLGETOBJECT(job, id))->code.v};
    };
    tagCRITERIAREC filter{};
    filter.kind = 0;
    ASSERT_EQ(TPLGETCRITERIA(job, &filter), 1);
    std::vector<double> doubled;
    std::vector<int> skipped;
    while (rpt::DQGETNEXTRECORD(j, nullptr, nullptr, 0, nullptr) == 0) {
        rpt::VKBRUNSCRIPT(j, code_of(twice), node_of(twice));
        doubled.push_back(+node_of(twice)->eval->value);
        rpt::VKBRUNSCRIPT(j, code_of(sum), node_of(sum));
        rpt::VKBRUNSCRIPT(j, code_of(big), node_of(big));
        rpt::VKBRUNSCRIPT(j, code_of(label), node_of(label));
        // Criteria belong to no field, so there is no node to pass. The outcome is left in byte 24
        // of the print state, where 1 means that the record is to be skipped.
        rpt::VKBRUNSCRIPT(j, filter.compiled.v, nullptr);
        skipped.push_back(j->printState.get()[24]);
    }
    EXPECT_EQ(doubled, (std::vector<double>{100, 40, 140, 10}));
    // 50 + 20 + 70 + 5 = 145 over 4 records. The second record fails the criteria but is counted,
    // because the sum runs before the filter and does not look at its result.
    EXPECT_EQ(+node_of(sum)->eval->value, 145.0);
    EXPECT_EQ(+node_of(sum)->eval->counter, 4);
    // Only 50 and 70 are above 30, which gives 120.
    EXPECT_EQ(+node_of(big)->eval->value, 120.0);
    EXPECT_EQ(rpt::far_text(node_of(label)->eval->text.v), "n=3");
    EXPECT_EQ(skipped, (std::vector<int>{0, 1, 0, 0}));
    (void)orders;
}

}  // namespace
}  // namespace tpl_test

namespace tpl_test {
namespace {

TEST_F(ReportFixture, LinksDatabaseTablesAreChosenByIndex) {
    const DWORD job = new_report();
    static std::vector<std::string> names;
    names.clear();
    QRYENUMTABLES(
        job, nullptr, [](void* p, DWORD) { names.push_back(static_cast<const char*>(p) + 179); },
        16, 0);
    EXPECT_EQ(names, (std::vector<std::string>{"CUST", "ORDERS"}));
    // ORDERS is entry 1 of the list counted from 0, matching IDX=1. The blanks between name and
    // index may be many or, as further below, a single one.
    const DWORD t = add_table(job, (names[1] + std::string(50, ' ') + "IDX=1").c_str(), 16);
    ASSERT_NE(t, 0u);
    std::vector<BYTE> info(kTableInfoSize);
    ASSERT_EQ(TPLGETTABLE(job, t, info.data()), 1);
    EXPECT_STREQ(reinterpret_cast<char*>(info.data()) + kTableInfoName, "C:\\DATA\\ORDERS");
    // A links table has a connection of its own and is fetched by itself.
    const DWORD again = add_table(job, "ORDERS IDX=1", 16);
    tagJOBREC* j = GETJOB(job);
    // Both tables come from the same source, yet they do not share a connection as .DBF tables do.
    EXPECT_NE(find_table(j, t)->cursor->connection + 0u,
              find_table(j, again)->cursor->connection + 0u);
    EXPECT_EQ(+connection_of(find_table(j, t))->connClass, 7);
    EXPECT_EQ(+j->printer->separateFetch, 1);
}

}  // namespace
}  // namespace tpl_test
