// The records that the report libraries share with the data engine and the
// script store, byte for byte. All are packed little-endian layouts; pointers
// inside them are 4-byte far addresses (reporting/far_pointer.h). Objects,
// sections, tables and connections are stored in report and query files in
// exactly these forms.
#pragma once

#include <cstddef>
#include <cstdint>

#include "reporting/far_pointer.h"

namespace rpt {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using SHORT = std::int16_t;
using LONG = std::int32_t;

// The records name one another in circles, as an object record and its list node do, so the far
// pointers below need these names before the definitions.
struct tagTPLOBJREC;
struct tagEVALREC;
struct tagOBJNODE;
struct tagSECNODE;
struct tagTABLENODE;
struct tagGDIREC;
struct tagJOBREC;

#pragma pack(push, 1)

// Object kinds (tagTPLOBJREC byte 0).
enum : DWORD {
    // Each kind is a bit of its own, yet the data engine compares the whole value with
    // kKindDbField, so a record with a second bit set would not be taken for a database field.
    kKindCalcField = 0x1,
    kKindCalcBox = 0x2,
    kKindDbField = 0x4,
    kKindDbBox = 0x8,
    kKindGroup = 0x10,
    kKindShape = 0x20,
    kKindEmbedded = 0x40,
    kKindPicture = 0x80,
    kKindRelation = 0x200,
    kKindSortKey = 0x800,
    kKindBuiltIn = 0x1000,
    kKindTextBlock = 0x4000,
    kKindSummary = 0x8000,
    kKindPageBreak = 0x10000,
    kKindSubReport = 0x20000,
    kKindCrossTab = 0x40000,
    kKindText = 0x80000,
};

struct SRECT {
    SHORT left, top, right, bottom;
};

// Common part of every report object (179 bytes).
struct tagTPLOBJREC {
    // Decides which longer record the address leads to. Check it before casting to one, as
    // field_name_of does in the data engine.
    DWORD kind;
    WORD size;
    DWORD id;
    DWORD section;
    SRECT rect;
    SHORT penStyle;
    SHORT penWidth;
    SHORT penWidth2;
    DWORD penColor;
    SHORT brushStyle;
    DWORD brushColor;
    SHORT brushHatch;
    char faceName[32];
    SHORT fontSize;
    SHORT fontStyle;
    BYTE pitchFamily;
    DWORD textColor;
    WORD borderSides;
    SHORT borderStyle;
    SHORT borderWidth;
    // The number in a name like this is the member's byte offset: textColor starts at 77 and takes
    // 4 bytes, then three 2-byte members from 81 lead to 87.
    SHORT borderValue87;
    DWORD borderColor;
    SHORT borderValue93;
    SHORT borderValue95;
    SHORT alignment;
    char picture[64];
    FarPtr<char> text2;
    // The way back from a record to its list node. A join table by table resolves the relation's
    // field address to a record and goes through this pointer to get the field's name.
    FarPtr<tagOBJNODE> node;
    BYTE reserved171[8];
};
// The longer records embed this one first, so a change of its size shifts all their own members as
// well and no longer fits the stored files.
static_assert(sizeof(tagTPLOBJREC) == 179);
static_assert(offsetof(tagTPLOBJREC, penStyle) == 22);
static_assert(offsetof(tagTPLOBJREC, brushStyle) == 32);
static_assert(offsetof(tagTPLOBJREC, fontSize) == 72);
static_assert(offsetof(tagTPLOBJREC, textColor) == 77);
static_assert(offsetof(tagTPLOBJREC, borderColor) == 89);
static_assert(offsetof(tagTPLOBJREC, picture) == 99);
static_assert(offsetof(tagTPLOBJREC, node) == 167);

// Calculated (0x1), built-in (0x1000) and summary (0x8000) fields: 213 bytes.
struct tagCALCFIELDREC {
    tagTPLOBJREC obj;
    FarPtr<char> name;
    // Set by DQCOMPILECALCFIELDSCRIPT to the type the script yields, or to -1 when the script does
    // not compile.
    SHORT dataType;
    SHORT w185;
    DWORD tableId;
    SHORT length;
    SHORT builtinId;
    FarPtr<char> script;
    // Block with a 6-byte header (mark, type, text length) and the script text: a script of 10
    // bytes takes 16. Compiling again frees the old block and clears this address before the
    // outcome is looked at, so after a failure it is 0.
    FarPtr<BYTE> code;
    // With 1 the script is an SQL expression, which is only checked and gets type 7; with other
    // values vkb_compile compiles it and gives the type.
    SHORT calcClass;
    BYTE reserved205[8];
};
static_assert(sizeof(tagCALCFIELDREC) == 213);
static_assert(offsetof(tagCALCFIELDREC, calcClass) == 203);

// Database field (0x4): 271 bytes.
struct tagDBFIELDREC {
    tagTPLOBJREC obj;
    FarPtr<char> name;
    // For types 1, 2, 10 and 16 the data engine cuts the column to what the field's value text
    // buffer can show; columns of other types are fetched whole.
    SHORT dataType;
    SHORT flags;
    DWORD tableId;
    char secondName[64];
    SHORT length;
    SHORT w257;
    SHORT w259;
    SHORT keyPart;
    BYTE reserved263[8];
};
static_assert(sizeof(tagDBFIELDREC) == 271);
static_assert(offsetof(tagDBFIELDREC, length) == 255);

// Boxes that show a field (0x2, 0x8); 0x8 is also a cross-tab cell: 191 bytes.
struct tagBOXREC {
    tagTPLOBJREC obj;
    DWORD fieldId;
    SHORT w183;
    BYTE reserved185[6];
};
static_assert(sizeof(tagBOXREC) == 191);

// Group (0x10): 211 bytes.
struct tagGROUPREC {
    tagTPLOBJREC obj;
    DWORD fieldId;
    BYTE reserved183[8];
    SHORT level;
    SHORT w193;
    DWORD headerId;
    DWORD footerId;
    BYTE reserved203[8];
};
static_assert(sizeof(tagGROUPREC) == 211);
static_assert(offsetof(tagGROUPREC, headerId) == 195);

// Sort key (0x800): 205 bytes.
struct tagSORTKEYREC {
    tagTPLOBJREC obj;
    DWORD fieldId;
    BYTE reserved183[8];
    SHORT position;
    SHORT ascending;
    SHORT w195;
    SHORT queryPlaced;
    BYTE reserved199[6];
};
static_assert(sizeof(tagSORTKEYREC) == 205);

// Text block (0x4000).
struct tagTEXTBLOCKREC {
    tagTPLOBJREC obj;
    FarPtr<char> text;
};

// Cross-tab (0x40000).
struct tagCROSSTABREC {
    tagTPLOBJREC obj;
    SHORT rows;
    SHORT cols;
    FarPtr<BYTE> cells;
};

// Both offsets lie past the common 179 bytes, leaving 4 bytes before the path and 6 before the
// picture name.
constexpr std::size_t kEmbeddedPathOffset = 183;  // 0x40: inline path
constexpr std::size_t kPictureNameOffset = 185;   // 0x80: inline file name
// Equal to sizeof(tagBOXREC), the record a cross-tab cell is kept in, so the two must change
// together.
constexpr std::size_t kCellSize = 191;

// Relation (0x200): 231 bytes.
struct tagRELATIONREC {
    tagTPLOBJREC obj;
    // The tables are given by id, but the fields by the far address of their record. A fetch of
    // one table takes field2 as its own field when table2 is that table's id, and field1
    // otherwise.
    DWORD table1;
    DWORD field1;
    SHORT w187;
    SHORT comparison;
    DWORD table2;
    DWORD field2;
    DWORD dw199;
    SHORT w203;
    BYTE reserved205[26];
};
static_assert(sizeof(tagRELATIONREC) == 231);

// Criteria: 197 bytes.
struct tagCRITERIAREC {
    BYTE common[179];
    FarPtr<char> text;
    FarPtr<BYTE> compiled;
    // With 1 the text is SQL criteria, checked as an expression; with other values it goes through
    // vkb_compile.
    SHORT kind;
    BYTE reserved189[8];
};
static_assert(sizeof(tagCRITERIAREC) == 197);

// Section: 263 bytes.
struct tagTPLSECREC {
    BYTE common0[10];
    // At offset 10, where an object record holds its section. The pen and brush members from 22 to
    // 39 also lie where an object record has them.
    DWORD id;
    BYTE common14[8];
    SHORT penStyle;
    SHORT penWidth;
    SHORT penWidth2;
    DWORD penColor;
    SHORT brushStyle;
    DWORD brushColor;
    SHORT brushHatch;
    BYTE common40[139];
    SHORT visible;
    float height;
    BYTE stored185[64];
    WORD role;
    WORD layout;
    SHORT level;
    BYTE stored255[8];
};
static_assert(sizeof(tagTPLSECREC) == 263);
static_assert(offsetof(tagTPLSECREC, visible) == 179);
static_assert(offsetof(tagTPLSECREC, role) == 249);

enum : WORD {
    kRoleReport = 0x01,
    kRolePage = 0x02,
    kRoleDetail = 0x04,
    kRoleGroup = 0x08,
    kRoleHeader = 0x10,
    kRoleFooter = 0x20,
};

// Evaluation block beside every object: 186 bytes.
struct tagEVALREC {
    SRECT rect;
    SHORT aggKind;
    SHORT reportWide;
    DWORD aggFlag;
    double groupValue;
    FARPTR groupText;
    double prevGroupValue;
    FARPTR prevGroupText;
    FarPtr<tagOBJNODE> condNode;
    FarPtr<tagOBJNODE> argNode;
    FarPtr<tagGDIREC> font;
    FarPtr<tagGDIREC> brush;
    FarPtr<tagGDIREC> pen;
    BYTE reserved60[4];
    // Value text buffer of the field, always ended by a zero: a block of 21 bytes shows at most
    // 20. Without a buffer a fetch stores only the number in value.
    FarPtr<char> text;
    // At offset 68, so not aligned for a double. Read and write it through the packed record, or
    // copy it out before taking a pointer or reference.
    double value;
    BYTE reserved76[18];
    FARPTR prevText;
    double prevValue;
    BYTE reserved106[14];
    double work1;
    double work2;
    SHORT counter;
    FARPTR lytBlock;
    SHORT column;
    BYTE reserved144[8];
    SHORT loaded;
    SHORT mark;
    SHORT putByHost;
    SHORT continuation;
    SHORT composite;
    SHORT lastInSection;
    SHORT redAllowed;
    SHORT redNow;
    SHORT items[3];
    SRECT designRect;
    SHORT resume;
    SHORT remaining;
};
static_assert(sizeof(tagEVALREC) == 186);
static_assert(offsetof(tagEVALREC, font) == 48);
static_assert(offsetof(tagEVALREC, text) == 64);
static_assert(offsetof(tagEVALREC, lytBlock) == 138);
static_assert(offsetof(tagEVALREC, column) == 142);
static_assert(offsetof(tagEVALREC, mark) == 154);
static_assert(offsetof(tagEVALREC, composite) == 160);
static_assert(offsetof(tagEVALREC, items) == 168);

struct tagOBJNODE {
    FarPtr<tagTPLOBJREC> record;
    // The data engine remembers this address and the block's text address while fetching and
    // compares both for each record, so a block put in place of the old one is noticed.
    FarPtr<tagEVALREC> eval;
    FarPtr<tagOBJNODE> next;
};

struct tagSECNODE {
    FarPtr<tagTPLSECREC> record;
    SHORT objectCount;
    FARPTR objects;
    SHORT height;
    SHORT grown;
    FarPtr<tagGDIREC> brush;
    FarPtr<tagGDIREC> pen;
    SHORT printing;
    FarPtr<tagSECNODE> next;
};

// Element of the relation and criteria lists.
struct tagLISTELEM {
    // Without a type because relations and criteria share the element; the list it hangs in
    // decides what to cast to.
    FARPTR record;
    FarPtr<tagLISTELEM> next;
};

// Logical drawing objects as the platform defines them.
struct LOGFONT16 {
    SHORT lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight;
    BYTE lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision, lfQuality,
        lfPitchAndFamily;
    char lfFaceName[32];
};
struct LOGBRUSH16 {
    WORD lbStyle;
    DWORD lbColor;
    SHORT lbHatch;
};
struct LOGPEN16 {
    WORD lopnStyle;
    SHORT lopnWidthX, lopnWidthY;
    DWORD lopnColor;
};

// One drawing resource of a job: font (1), brush (2) or pen (3).
struct tagGDIREC {
    SHORT kind;
    // Which member holds is told by kind. The font, at 50 bytes, sets the size of the union, so
    // object lies at offset 52 for brushes and pens too.
    union {
        LOGFONT16 font;
        LOGBRUSH16 brush;
        LOGPEN16 pen;
    } u;
    WORD object;       // the platform's font, brush or pen handle
    SHORT hatchValue;  // the brush's hatch as the record gave it
    FarPtr<tagGDIREC> next;
};

struct tagREPORTHDRREC {
    float version;
    DWORD value4;
    BYTE unused8[4];
    FarPtr<char> fileName;
    BYTE unused16[16];
};
static_assert(sizeof(tagREPORTHDRREC) == 32);

struct tagINFOREC {
    DWORD reserved0;
    float leftMargin, topMargin, rightMargin, bottomMargin;
    SHORT columns;
    float spacing;
    float gap;
    SHORT offsetsOff;
    float columnWidth;
    float fourth;
    SHORT downThenAcross;
    BYTE reserved42[4];
};
static_assert(sizeof(tagINFOREC) == 46);

struct tagSETTINGSREC {
    SHORT defaultClass;
    BYTE other2[262];
    char text264[260];
    char text524[260];
    char database784[260];
    char text1044[260];
};
static_assert(sizeof(tagSETTINGSREC) == 1304);

struct tagPRINTERREC {
    SHORT logPixelsX;
    SHORT logPixelsY;
    BYTE reserved4[4];
    SHORT technology;
    SHORT separateFetch;
    char text[154];
};
static_assert(sizeof(tagPRINTERREC) == 166);

struct tagSTATUSREC {
    WORD word0;
    // The data engine cuts its messages to 255 bytes and adds a zero, so a message of 300 bytes
    // loses its last 45. A job without this record drops them.
    char text[256];
};
static_assert(sizeof(tagSTATUSREC) == 258);

constexpr std::size_t kQueryHeaderSize = 580;
constexpr std::size_t kPrintStateSize = 590;

struct tagJOBREC {
    DWORD jobId;
    BYTE reserved4[14];
    FarPtr<tagREPORTHDRREC> reportHeader;
    FarPtr<tagINFOREC> info;
    // The order matters: the job's own statement is reached through the cursor of the first table,
    // and without that cursor DQGETNEXTRECORD gives -1.
    FarPtr<tagTABLENODE> tables;
    FarPtr<tagSECNODE> sections;
    FarPtr<tagOBJNODE> objects;
    DWORD reserved38;
    FarPtr<tagLISTELEM> relations;
    FARPTR relationTree;
    FarPtr<BYTE> queryHeader;
    FarPtr<tagSTATUSREC> status;
    FarPtr<tagLISTELEM> criteria;
    FarPtr<tagGDIREC> drawing;
    FarPtr<tagSETTINGSREC> settings;
    FarPtr<BYTE> printState;
    FarPtr<tagPRINTERREC> printer;
    FARPTR nameRefs;
    BYTE reserved82[12];
    FarPtr<tagJOBREC> next;
};
static_assert(sizeof(tagJOBREC) == 98);

struct tagTABLEREC {
    DWORD id;
    SHORT kind;
    FarPtr<char> name;
    char shortName[64];
    BYTE unused74[8];
    FARPTR storedDesc;
    SHORT objectCount;
    FARPTR objects;
    SHORT storedCount;
    BYTE unused94[4];
    DWORD jobId;
    BYTE unused102[8];
};
static_assert(sizeof(tagTABLEREC) == 110);
static_assert(offsetof(tagTABLEREC, storedDesc) == 82);
static_assert(offsetof(tagTABLEREC, jobId) == 98);

struct tagCONNECTREC;

struct tagCURSORREC {
    FARPTR connection;
    BYTE engine4[8];
    SHORT keyLength;
    BYTE engine14[34];
    SHORT w48;
    FARPTR relationNode;
    // Filled with at most 259 bytes when the columns are loaded. A name with neither drive nor tab
    // gets the default directory in front: CUST.DBF becomes C:\DATA\CUST.DBF.
    char path[260];
    SHORT reread;
    BYTE engine316[30];
    FARPTR liveDesc;
    SHORT liveCount;
    BYTE engine352[12];
};
static_assert(sizeof(tagCURSORREC) == 364);
static_assert(offsetof(tagCURSORREC, path) == 54);
static_assert(offsetof(tagCURSORREC, reread) == 314);
static_assert(offsetof(tagCURSORREC, liveDesc) == 346);

struct tagTABLENODE {
    FarPtr<tagTABLEREC> record;
    FarPtr<tagCURSORREC> cursor;
    FarPtr<tagTABLENODE> next;
};

struct tagCONNECTREC {
    SHORT w0;
    SHORT connClass;
    SHORT kind;
    DWORD environment;
    // Numbered from 1 upwards by DQCONNECT and put back to 0 by DQDISCONNECT.
    DWORD connection;
    BYTE runtime14[4];
    SHORT w18;
    SHORT w20;
    // Read when a fetch starts, and again when kept records cannot answer and the statement must
    // be run after all, so it has to stay the same until the fetch ends.
    FarPtr<char> statement;
    // Array of columnCount far addresses of object nodes, in the order of the select list: entry 2
    // takes the third column. An entry of 0 is a column without a field, whose value is read but
    // stored in no field.
    FARPTR columns;
    SHORT columnCount;
    char database[260];
    char text292[260];
    char text552[260];
    BYTE engine812[8];
    FARPTR next;  // in memory only: the next record of the connection list
};
static_assert(offsetof(tagCONNECTREC, database) == 32);
static_assert(offsetof(tagCONNECTREC, text552) == 552);
static_assert(offsetof(tagCONNECTREC, next) == 820);
// The stored form stops before next. sizeof gives 824, so using it on stored records would run 4
// bytes into whatever follows.
constexpr std::size_t kConnectRecSize = 820;

struct tagCOLDESCREC {
    SHORT keyPart;
    char name[51];
    // Type and length come from the declared column type: VARCHAR(30) gives 67 and 30,
    // DECIMAL(10,2) gives 78 and 10. An unknown word counts as text, 67 with 254, and a declared
    // length outside 1 to 32767 is ignored.
    SHORT type;
    char classLetter;
    SHORT length;
    char madeHere;
    char definition[51];
    SHORT flag;
    BYTE engine112[2];
    SHORT v114;
    SHORT v116;
    BYTE engine118[6];
    FarPtr<tagOBJNODE> node;
    FARPTR data;
};
static_assert(sizeof(tagCOLDESCREC) == 132);
static_assert(offsetof(tagCOLDESCREC, type) == 53);
static_assert(offsetof(tagCOLDESCREC, definition) == 59);
static_assert(offsetof(tagCOLDESCREC, flag) == 110);
static_assert(offsetof(tagCOLDESCREC, node) == 124);

#pragma pack(pop)

// Connection classes and table kinds the report engine names.
constexpr SHORT kKindServer = 3;
constexpr SHORT kKindQueryResult = 14;
constexpr SHORT kKindQueryFile = 15;
constexpr SHORT kKindLinks = 16;

// True for 3 and for 18 to 21 inclusive; the query and link kinds 14 to 16 are not servers.
inline bool is_server_kind(int kind) {
    return kind == 3 || (kind >= 18 && kind <= 21);
}

}  // namespace rpt
