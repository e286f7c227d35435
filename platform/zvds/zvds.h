// The data server: an embedded multidimensional engine over cube files (SQLite databases, see
// docs/cube-format.md). Plain C-linkage functions bound by name; the system includes this header
// and nothing else of the library.
//
// Conventions of every call:
// - Cube-level calls take the cube's connection first: a 16-bit handle from zvdsOpenEx, 0 for
//   none. They answer a 16-bit status, ZVDS_OK (0) or one of the ZVDS_E_* codes below, and leave
//   that code for zvdsGetError / zvdsExplain of the connection and of connection 0.
// - Texts cross the calls in Windows-1252, zero-terminated.
// - Lists with a capacity: the call writes at most `capacity` entries and always answers the full
//   count, so a count above the capacity means "ask again with room for count"; that is success.
// - Answers the data server allocates (the open answer, extended-query answers) are handed back
//   with zvdsDestroyAllocatedObject. Everything written into the caller's buffers is the caller's.
// - One thread: the calls are not made from two threads at once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

// ---------------------------------------------------------------------------------------------
// Status codes

enum : std::uint16_t {
  ZVDS_OK = 0,
  ZVDS_E_INVALID_HANDLE = 101,       // not a handle of zvdsInitialEx, or finalised
  ZVDS_E_INVALID_CONNECTION = 102,   // no open cube has this connection
  ZVDS_E_INVALID_ARGUMENT = 103,     // a null pointer, an unknown kind, a malformed argument
  ZVDS_E_NOT_FOUND = 104,            // no such dimension, category, level or text
  ZVDS_E_NO_MEMORY = 105,
  ZVDS_E_TOO_MANY_CONNECTIONS = 106,
  ZVDS_E_BUFFER_TOO_SMALL = 107,     // an answer that cannot be cut (the DBMS list)
  ZVDS_E_FILE_NOT_FOUND = 110,
  ZVDS_E_NOT_A_CUBE = 111,           // a foreign file: not SQLite, or SQLite of another kind
  ZVDS_E_CORRUPT_CUBE = 112,         // a cube file whose contents break the format's rules
  ZVDS_E_NEWER_FORMAT = 113,         // a cube file of a later format version
  ZVDS_E_CUBE_TOO_LARGE = 114,       // past the engine's limits (docs/cube-format.md)
  ZVDS_E_READ_FAILED = 115,
  ZVDS_E_WRITE_FAILED = 116,
  ZVDS_E_NOT_COMPRESSED = 117,       // zvdsUnpackMDC of a file that is not packed
  ZVDS_E_UNKNOWN_SERVER = 118,       // a remote server missing from the servers file
  ZVDS_E_BAD_EXPRESSION = 119,       // an extended-query program the engine does not run
  ZVDS_E_BAD_CONTEXT = 120,          // a context text that does not follow its form
  ZVDS_E_NOT_A_MEASURE = 121,
  ZVDS_E_TOO_MANY_CELLS = 122,       // a query past the engine's cell limit (docs/cube-format.md)
  ZVDS_E_CANCELLED = 123,            // the user cancelled a prompt, or stopped a load (Ctrl-C)
  ZVDS_E_BAD_PARAMETERS = 124,       // a parameter block of the wrong type, version or items
  ZVDS_E_INTERNAL = 125,             // a fault of the data server itself, stopped at the call
  ZVDS_E_COMPRESSED = 149,           // the cube file is packed: zvdsUnpackMDC, then open again
  ZVDS_E_ACCESS_DENIED = 320,        // the cube exists but may not be read
};

// ---------------------------------------------------------------------------------------------
// Records. Byte-exact where callers copy or store bytes; typed where a record carries pointers.

// Version of the data server (zvdsGetVersionInfo).
struct ZVDS_VERSION {
  std::uint32_t major;
  std::uint32_t minor;
  std::uint32_t build;
  std::uint32_t reserved;
};
static_assert(sizeof(ZVDS_VERSION) == 16);

inline constexpr std::uint32_t ZVDS_VERSION_MAJOR = 27;
inline constexpr std::uint32_t ZVDS_VERSION_MINOR = 1;

// Category flags.
inline constexpr std::uint32_t ZVDS_CAT_ROOT = 0x001;        // the root of its dimension
inline constexpr std::uint32_t ZVDS_CAT_MEASURE = 0x002;     // a measure (not its dimension root)
inline constexpr std::uint32_t ZVDS_CAT_CALCULATED = 0x100;  // values computed from other measures

// One category, as zvdsGetCategory, zvdsFindCategory and the answers give it.
struct ZVDS_CATEGORY {
  std::uint32_t category_id;
  std::uint32_t level_id;
  std::uint32_t dimension_id;
  std::uint32_t flags;           // ZVDS_CAT_*
  std::uint32_t parent_id;       // primary parent; 0 for a dimension root
  std::uint16_t child_count;     // primary children
  std::uint16_t step_child_count;  // children through alternate drill paths
  std::uint16_t parent_count;    // primary parent and step parents
  std::int16_t non_rollup;       // not 0: the root of an alternate drill path, not rolled up
};
static_assert(sizeof(ZVDS_CATEGORY) == 28);
static_assert(offsetof(ZVDS_CATEGORY, flags) == 12);
static_assert(offsetof(ZVDS_CATEGORY, child_count) == 20);
static_assert(offsetof(ZVDS_CATEGORY, step_child_count) == 22);
static_assert(offsetof(ZVDS_CATEGORY, parent_count) == 24);
static_assert(offsetof(ZVDS_CATEGORY, non_rollup) == 26);

#pragma pack(push, 1)

// One cell value, 14 bytes little-endian. Value bytes: kind 1 a 32-bit integer in bytes 0-3
// (the value is it divided by 10 to the scale), kind 2 an 8-byte integer, kind 3 a double.
struct alignas(2) ZVDS_RESULT {
  std::uint8_t status;   // ZVDS_CELL_*: 1 when the record holds a value
  std::uint8_t status2;  // 0
  std::uint16_t kind;    // ZVDS_VALUE_*
  std::int16_t scale;    // signed: -2 multiplies the integer by 100
  std::uint8_t value[8];
};
static_assert(sizeof(ZVDS_RESULT) == 14);
static_assert(offsetof(ZVDS_RESULT, value) == 6);

inline constexpr std::uint16_t ZVDS_VALUE_INT32 = 1;
inline constexpr std::uint16_t ZVDS_VALUE_INT64 = 2;   // in measure records only; cells answer 1 or 3
inline constexpr std::uint16_t ZVDS_VALUE_DOUBLE = 3;

// Cell statuses (ZVDS_RESULT::status).
inline constexpr std::uint8_t ZVDS_CELL_VALUE = 1;
inline constexpr std::uint8_t ZVDS_CELL_MISSING = 2;
inline constexpr std::uint8_t ZVDS_CELL_DIVIDE_BY_ZERO = 3;
inline constexpr std::uint8_t ZVDS_CELL_OVERFLOW = 4;
inline constexpr std::uint8_t ZVDS_CELL_NOT_AUTHORISED = 5;

// Cube information flags (ZVDS_CUBE_INFO::flags).
inline constexpr std::uint32_t ZVDS_CUBE_REMOTE = 0x000001;
// zvdsGetStatus only: the cube file is no longer the one the connection read (its size,
// modification time, identity, SQLite change counter or stamp differ, or what a writer in WAL
// mode committed beside it); opening it again reads the new one.
inline constexpr std::uint32_t ZVDS_CUBE_FILE_CHANGED = 0x000002;
inline constexpr std::uint32_t ZVDS_CUBE_SUBCUBE_KNOWN = 0x200000;  // the sub-cube bit is valid
inline constexpr std::uint32_t ZVDS_CUBE_SUBCUBE = 0x400000;

// What zvdsOpenEx tells of a cube, 640 bytes; the caller zeroes it before each attempt. The
// flags word lies at an offset of 2 modulo 4: read it by value, never bind a reference to it.
struct alignas(4) ZVDS_CUBE_INFO {
  char name[260];               // the name the cube was opened under
  char label[128];              // the cube's own title
  std::uint32_t format_version;
  std::uint32_t stamp;          // freshness: a larger stamp is newer
  std::uint32_t category_count;
  std::uint32_t fact_count;     // rows of facts
  std::uint32_t measure_count;
  std::uint32_t currency_count;
  std::uint32_t default_currency_id;  // 0 when the cube has no currencies
  char reserved1[164];
  char server_type[16];         // "ZVDSLocal", "ZVDSRemote" or the file's own (zvdsGetDBType)
  std::uint32_t parent_text_id; // sub-cube: its kind-5 text is the parent cube's name
  std::uint32_t measures_dimension_id;
  std::uint16_t reserved2;
  std::uint32_t flags;          // ZVDS_CUBE_*
  std::uint16_t reserved3;
  std::uint16_t dimension_count;
  char reserved4[26];
};
static_assert(sizeof(ZVDS_CUBE_INFO) == 640 && alignof(ZVDS_CUBE_INFO) == 4);
static_assert(offsetof(ZVDS_CUBE_INFO, server_type) == 580);
static_assert(offsetof(ZVDS_CUBE_INFO, parent_text_id) == 596);
static_assert(offsetof(ZVDS_CUBE_INFO, flags) == 606);
static_assert(offsetof(ZVDS_CUBE_INFO, dimension_count) == 612);

// Currency flags.
inline constexpr std::uint32_t ZVDS_CURRENCY_OWN_SYMBOL = 0x1;  // symbol: the kind-1 text

// One currency, 272 bytes.
struct alignas(8) ZVDS_CURRENCY {
  char code[4];                 // up to 3 characters, zero-terminated
  std::uint32_t currency_id;    // 0: an unused record
  std::uint32_t decimals;       // digits after the decimal point
  std::uint32_t flags;          // ZVDS_CURRENCY_*
  char country[128];
  double rate;                  // units of this currency for one unit of the default currency
  char name[120];
};
static_assert(sizeof(ZVDS_CURRENCY) == 272);
static_assert(offsetof(ZVDS_CURRENCY, currency_id) == 4);
static_assert(offsetof(ZVDS_CURRENCY, flags) == 12);
static_assert(offsetof(ZVDS_CURRENCY, country) == 16);
static_assert(offsetof(ZVDS_CURRENCY, rate) == 144);

#pragma pack(pop)

// Measure flags (ZVDS_MEASURE::flags).
inline constexpr std::uint32_t ZVDS_MEASURE_CALCULATED = 0x0001;
inline constexpr std::uint32_t ZVDS_MEASURE_NO_CURRENCY = 0x1000;  // not an amount of money

// Calculations of a calculated measure.
inline constexpr std::uint16_t ZVDS_CALC_NONE = 0;
inline constexpr std::uint16_t ZVDS_CALC_DIFFERENCE = 1;  // operand a - operand b
inline constexpr std::uint16_t ZVDS_CALC_RATIO = 2;       // operand a / operand b

// One measure (zvdsGetMeasure), 32 bytes.
struct ZVDS_MEASURE {
  std::uint32_t measure_id;
  std::uint32_t flags;             // ZVDS_MEASURE_*
  std::uint32_t cell_format_id;    // 0: none
  std::uint16_t value_kind;        // ZVDS_VALUE_*
  std::int16_t scale;              // decimal scale of kind-1 values
  std::uint32_t currency_id;       // default display currency; 0: the cube's default
  std::uint32_t operand_a;         // calculated measures: the measures combined
  std::uint32_t operand_b;
  std::uint16_t calculation;       // ZVDS_CALC_*
  std::uint16_t reserved;
};
static_assert(sizeof(ZVDS_MEASURE) == 32);
static_assert(offsetof(ZVDS_MEASURE, flags) == 4);

// Status of an open cube (zvdsGetStatus): ten 32-bit values.
struct ZVDS_STATUS_RECORD {
  std::uint32_t format_version;
  std::uint32_t dimension_count;
  std::uint32_t stamp;            // freshness, compared between a sub-cube and its parent
  std::uint32_t category_count;
  std::uint32_t fact_count;
  std::uint32_t measure_count;
  std::uint32_t currency_count;
  std::uint32_t file_size_kib;    // size of the cube file, in KiB (rounded up)
  std::uint32_t load_milliseconds;
  std::uint32_t flags;            // ZVDS_CUBE_*
};
static_assert(sizeof(ZVDS_STATUS_RECORD) == 40);

// Text kinds of zvdsGetText / zvdsGetTextLength.
inline constexpr std::uint16_t ZVDS_TEXT_CODE = 0;
inline constexpr std::uint16_t ZVDS_TEXT_SYMBOL = 1;  // a currency's symbol
inline constexpr std::uint16_t ZVDS_TEXT_LABEL = 2;
inline constexpr std::uint16_t ZVDS_TEXT_FORMAT = 5;  // a measure's number format, a text's own

// One entry of an answer's text table.
struct ZVDS_TEXT_ENTRY {
  std::uint32_t id;
  std::uint16_t kind;   // ZVDS_TEXT_*
  const char* text;
};

// One dimension of the open answer, 16 bytes.
struct ZVDS_DIMENSION {
  std::uint32_t dimension_id;
  std::uint32_t level_count;
  std::uint32_t root_category_id;
  std::uint32_t category_count;
};
static_assert(sizeof(ZVDS_DIMENSION) == 16);
static_assert(offsetof(ZVDS_DIMENSION, root_category_id) == 8);

// The open answer: the caller's record, filled by zvdsOpenEx with arrays the data server
// allocated; zvdsDestroyAllocatedObject (kind ZVDS_OBJECT_OPEN_ANSWER) hands them back.
struct ZVDS_OPEN_ANSWER {
  ZVDS_DIMENSION* dimensions;     // dimension_count entries, in the cube's order
  ZVDS_CATEGORY* roots;           // the root category of each dimension, in the same order
  ZVDS_TEXT_ENTRY* texts;         // code and label of each dimension and root; ends with id 0
  const std::uint8_t* permission; // remote cubes: parameter block of type 2; else null
  std::uint16_t currency_count;
  void* allocation;               // the data server's
};

// The extended-query answer (zvdsQueryEx), handed back with kind ZVDS_OBJECT_QUERY_ANSWER.
struct ZVDS_QX_CATEGORIES {
  ZVDS_CATEGORY* categories;      // count records
};
struct ZVDS_QX {
  std::uint32_t count;
  std::uint32_t* category_ids;    // count IDs
  ZVDS_QX_CATEGORIES* block;
  ZVDS_TEXT_ENTRY* texts;         // see ZVDS_QX_CODES_AND_LABELS
  void* allocation;               // the data server's
};

// Option words of zvdsQueryEx. With this bit the texts are two per member, entry 2i its code and
// 2i+1 its label (0x58000: browsing and subsets); without it one per member, its label (0x48000:
// parent lists, read by their records; 0x40000: the drill-path query, which names each path by
// its root's label). Other bits change nothing.
inline constexpr std::uint32_t ZVDS_QX_CODES_AND_LABELS = 0x10000;

// Member expressions of the suppression calls: one member of an axis is named by an 8-byte record.
struct ZVDS_AXIS_MEMBER {
  std::uint32_t member_id;       // the caller's number for the member's expression
  std::uint32_t reserved;        // 0
};
static_assert(sizeof(ZVDS_AXIS_MEMBER) == 8);

// One axis of zvdsFilterQuery: its members and their expressions ("28 ID" per level, then
// "27 1"), laid one after another in member order.
struct ZVDS_AXIS_SPEC {
  std::uint32_t member_count;
  std::int32_t suppress;         // 1: mark the axis's members that only hold suppressed classes
  std::uint32_t expression_length;  // bytes of all member expressions together
  const ZVDS_AXIS_MEMBER* members;  // member_count records
  const std::uint8_t* expressions;
  const std::uint8_t* parameters;   // a closed parameter block of type 1, version 2
};

// One member's answer of zvdsFilterQuery, 8 bytes.
inline constexpr std::uint8_t ZVDS_FQ_SUPPRESSED = 0x01;
struct ZVDS_FQ_MEMBER {
  std::uint8_t flags;            // ZVDS_FQ_SUPPRESSED
  std::uint8_t reserved[7];
};
static_assert(sizeof(ZVDS_FQ_MEMBER) == 8);

// The filter-query answer, handed back with kind ZVDS_OBJECT_FILTER_ANSWER.
struct ZVDS_FQ {
  std::uint32_t row_count;
  std::uint32_t column_count;
  ZVDS_FQ_MEMBER* rows;          // row_count answers, in member order
  ZVDS_FQ_MEMBER* columns;       // column_count answers
  void* allocation;              // the data server's
};

// Marks of the filter-query parameter block (type 1, version 2): each is followed by a flag item
// that chooses whether cells of that class count as suppressible.
inline constexpr std::uint8_t ZVDS_FQ_MARK_ZEROS = 5;
inline constexpr std::uint8_t ZVDS_FQ_MARK_MISSING = 6;
inline constexpr std::uint8_t ZVDS_FQ_MARK_DIVIDE_BY_ZERO = 7;
inline constexpr std::uint8_t ZVDS_FQ_MARK_OVERFLOW = 8;

// Kinds of zvdsDestroyAllocatedObject.
inline constexpr std::uint16_t ZVDS_OBJECT_QUERY_ANSWER = 2;  // ZVDS_QX*
inline constexpr std::uint16_t ZVDS_OBJECT_OPEN_ANSWER = 3;   // ZVDS_OPEN_ANSWER*
inline constexpr std::uint16_t ZVDS_OBJECT_FILTER_ANSWER = 4; // ZVDS_FQ*

// Sizes the calls rely on.
inline constexpr std::size_t ZVDS_INIT_ANSWER_SIZE = 1024;  // zvdsInitialEx's answer area
inline constexpr std::uint16_t ZVDS_DBTYPE_LOCAL = 1;
inline constexpr std::uint16_t ZVDS_DBTYPE_REMOTE = 2;
inline constexpr std::uint16_t ZVDS_DBTYPE_CUB = 12;        // sub-cubes are saved as ".cub"

extern "C" {

// ---------------------------------------------------------------------------------------------
// The data server as a whole

// Fills the version record (27.1). Null: ZVDS_E_INVALID_ARGUMENT.
std::uint16_t zvdsGetVersionInfo(ZVDS_VERSION* version);

// Starts a session of the data server and answers its handle (0 on failure). `reserved` must be
// 0. The answer area (ZVDS_INIT_ANSWER_SIZE bytes) receives a parameter block of type 6,
// version 1: user mark 2 and the client install type (1, or 2 for a server client).
std::uint32_t zvdsInitialEx(std::uint32_t reserved, std::uint8_t* answer);

// Ends a session: closes every cube opened through it. The handle is then invalid.
std::uint16_t zvdsFinal(std::uint32_t handle);

// The last status of a connection (0: the last failure of any call); ZVDS_OK when none failed.
std::uint16_t zvdsGetError(std::uint16_t connection);

// Its explanation, cut to size - 1 bytes and zero-terminated; size 0 writes nothing.
std::uint16_t zvdsExplain(std::uint16_t connection, char* buffer, std::uint16_t size);

// The database type of a server type text (ZVDS_DBTYPE_*; 0 for an unknown one).
std::uint16_t zvdsGetDBType(const char* server_type);

// Points *block at the data server's file-type parameter block (type 12, version 1; valid for
// the life of the process). `reserved` must be 0.
std::uint16_t zvdsGetFileTypes(std::uint32_t reserved, const std::uint8_t** block);

// The cubes that `server` offers for the DBMS "ZVDSRemote", names separated by TAB: at most
// `size` bytes of names, then a zero byte (the buffer holds size + 1 bytes). A list longer than
// that is not cut: ZVDS_E_BUFFER_TOO_SMALL. `window` owns prompts; the texts are not written.
std::uint16_t zvdsGetDBMSList(win::HWND window, char* dbms, char* server, char* buffer,
                              std::uint16_t size);

// Unpacks a packed cube file in place: the plain file is written beside it and renamed over it.
std::uint16_t zvdsUnpackMDC(const char* path);

// ---------------------------------------------------------------------------------------------
// Opening and closing

// Opens a cube: a cube file path, or "ZVDSRemote;server;cube" for a cube file of a server named
// in the servers file. `reserved*` must be 0; `window`, `text1` and `text2` (null or not) are
// accepted and unused. Fills `info` and `answer`; answers the connection, 0 on failure (the
// status is zvdsGetError(0): ZVDS_E_COMPRESSED for a packed file).
std::uint16_t zvdsOpenEx(std::uint32_t handle, const char* name, win::HWND window,
                         std::int32_t reserved1, const char* text1, const char* text2,
                         std::int32_t reserved2, std::int32_t reserved3, std::int32_t reserved4,
                         ZVDS_CUBE_INFO* info, ZVDS_OPEN_ANSWER* answer);

// Closes a connection; 0 is harmless (ZVDS_OK).
std::uint16_t zvdsClose(std::uint16_t connection);

// Hands back an answer of the data server: `object` points at the caller's ZVDS_QX (kind 2),
// ZVDS_OPEN_ANSWER (kind 3) or ZVDS_FQ (kind 4), whose pointers are cleared. Handing one back twice is harmless.
std::uint16_t zvdsDestroyAllocatedObject(std::uint16_t connection, std::uint16_t kind,
                                         void* object);

// Keeps the connection's category class mask (0xFFFF after opening). Cube files hold no category
// classes yet, so every category matches every mask.
std::uint16_t zvdsSetCategoryClass(std::uint16_t connection, std::uint32_t mask);

// Status values of the open cube. The stamp of a sub-cube is its parent's at extraction. The
// flags add ZVDS_CUBE_FILE_CHANGED when the cube file changed on disk since it was opened.
std::uint16_t zvdsGetStatus(std::uint16_t connection, ZVDS_STATUS_RECORD* status);

// Writes a sub-cube of the open cube to `path` (a new file, or one it replaces whole): per
// dimension the category of `category_ids` (zero-terminated, at most one per dimension; others
// kept whole) becomes the root, with everything below it and the facts on its leaves; a measure
// keeps that measure (and a calculated one's operands). The file is marked as a sub-cube of the
// name this cube was opened under, with this cube's stamp. `parameters`: a closed block of type
// 4, version 1, user mark 1 and a string. Written beside `path` and renamed over it: a failure
// leaves `path` as it was, and one to write it (116) leaves the file service's status as the last
// error. ZVDS_E_ACCESS_DENIED for a remote cube whose server refuses extraction.
std::uint16_t zvdsExtractSubcubeEx(std::uint16_t connection, const char* path,
                                   const std::uint32_t* category_ids,
                                   const std::uint8_t* parameters);

// ---------------------------------------------------------------------------------------------
// Dimensions, categories and texts

std::uint16_t zvdsGetCategory(std::uint16_t connection, std::uint32_t category_id,
                              ZVDS_CATEGORY* category);

// The ID of the dimension whose code equals `code` exactly.
std::uint16_t zvdsFindDimension(std::uint16_t connection, const char* code,
                                std::uint32_t* dimension_id);

// The dimension IDs in the cube's order; count-exceeds-capacity.
std::uint16_t zvdsGetDimensionList(std::uint16_t connection, std::uint32_t* dimension_ids,
                                   std::uint16_t capacity, std::uint16_t* count);

// The category of a dimension whose code equals `code` exactly. Callers that want the ID alone
// read category->category_id.
std::uint16_t zvdsFindCategory(std::uint16_t connection, std::uint32_t dimension_id,
                               const char* code, ZVDS_CATEGORY* category);

// The text of an ID (category, dimension, level, currency, text reference) of a kind: at most
// `length` bytes, then a zero byte (the buffer holds length + 1 bytes).
std::uint16_t zvdsGetText(std::uint16_t connection, std::uint32_t id, std::uint16_t kind,
                          char* buffer, std::uint16_t length);

// The length of that text, without its terminator.
std::uint16_t zvdsGetTextLength(std::uint16_t connection, std::uint32_t id, std::uint16_t kind,
                                std::uint16_t* length);

// The levels below the listed categories, in the dimension's level order, closed by a 0 when
// there is room; count-exceeds-capacity.
std::uint16_t zvdsGetChildLevels(std::uint16_t connection, const std::uint32_t* category_ids,
                                 std::uint16_t id_count, std::uint32_t* level_ids,
                                 std::uint16_t capacity, std::uint16_t* count);

// The parents of a category: with `ancestors` 0 its direct parents (the primary parent, then its
// step parents); otherwise its primary ancestors, nearest first, up to the dimension root.
// Closed by a 0 when there is room; count-exceeds-capacity.
std::uint16_t zvdsGetParents(std::uint16_t connection, std::uint32_t category_id,
                             std::uint32_t* parent_ids, std::uint16_t capacity,
                             std::int32_t ancestors, std::uint16_t* count);

// Runs an extended-query program (bytes up to its closing 1 0; at most 65536 bytes) and fills
// `answer` with its members. The language is docs/byte-programs.md: browsing (the children of a
// category "100 ID 150 ID 112 1 0", its parents "103 ID 1 0"), subsets, and the drill-path
// query. `context` (a zero-terminated ID list or null) is the context of the members' cells in
// value conditions; `options` chooses the texts (ZVDS_QX_CODES_AND_LABELS); `extra` is unused.
// A malformed program answers ZVDS_E_BAD_EXPRESSION, an unknown category or level
// ZVDS_E_NOT_FOUND, each with an explanation that names the byte.
std::uint16_t zvdsQueryEx(std::uint16_t connection, const std::uint32_t* context,
                          const std::uint8_t* expression, std::uint32_t options,
                          std::uint32_t* extra, ZVDS_QX* answer);

// ---------------------------------------------------------------------------------------------
// Contexts and measures

// Decodes a context text (docs/cube-format.md, "Context texts") into category IDs of this cube:
// items naming a dimension or category the cube lacks are skipped. Writes at most `capacity` IDs
// and a closing 0 when there is room; count-exceeds-capacity.
std::uint16_t zvdsDecodeContext(std::uint16_t connection, const char* context,
                                std::uint16_t capacity, std::uint32_t* category_ids,
                                std::uint16_t* count);

// The measure record of a measure category; ZVDS_E_NOT_A_MEASURE for another category.
std::uint16_t zvdsGetMeasure(std::uint16_t connection, std::uint32_t category_id,
                             ZVDS_MEASURE* measure);

// ---------------------------------------------------------------------------------------------
// Cell values
//
// A cell is the query context with the cell's categories laid over it, one category per
// dimension: a cell category replaces the context's category of its dimension, and of two
// categories of one dimension the descendant wins (unrelated ones intersect). The measure is the
// cell's category of the measures dimension (its first measure when that is not one). Records
// answer a status (ZVDS_CELL_*), the measure's kind (kind 2 measures answer kind 3) and scale,
// and the value in the measure's display currency. Category lists are zero-terminated, at most
// 4096 IDs.

// Sets the connection's query context for the following zvdsQuery calls.
std::uint16_t zvdsSetQueryContext(std::uint16_t connection, const std::uint32_t* category_ids);

// Queues the cell of `category_ids` under the current context and display currencies; `result`
// is written by the next zvdsFlushQueries and must live until then.
std::uint16_t zvdsQuery(std::uint16_t connection, const std::uint32_t* category_ids,
                        ZVDS_RESULT* result);

// Answers every queued cell, in one pass over the facts.
std::uint16_t zvdsFlushQueries(std::uint16_t connection);

// Answers `count` cell expressions (each "28 ID" per category, then "27 1", laid one after
// another) under `context` (zero-terminated, or null for none) into results[0..count-1], in one
// pass over the facts. `count` is the number of expressions, not of bytes. `reserved1` and
// `reserved2` must be 0; the two work areas are the caller's and are not touched.
std::uint16_t zvdsXQuery(std::uint16_t connection, const std::uint32_t* context,
                         const std::uint8_t* expressions, std::uint32_t count,
                         std::uint32_t reserved1, ZVDS_RESULT* results, std::uint8_t* work,
                         std::uint8_t* work2, std::uint32_t reserved2);

// The cell format ID of the measure of the cell `category_ids` under `context` (0: none).
std::uint16_t zvdsGetCellFormatID(std::uint16_t connection, const std::uint32_t* context,
                                  const std::uint32_t* category_ids, std::uint32_t* format_id);

// ---------------------------------------------------------------------------------------------
// Currencies. Values are stored in the default currency; a measure that is an amount of money is
// answered in its display currency, converted by the ratio of the two currencies' rates.

// The cube's currencies in ID order; count-exceeds-capacity.
std::uint16_t zvdsGetCurrencyList(std::uint16_t connection, ZVDS_CURRENCY* currencies,
                                  std::uint16_t capacity, std::uint16_t* count);

// The default currency's ID; 0 when the cube has no currencies.
std::uint16_t zvdsGetDefaultCurrency(std::uint16_t connection, std::uint32_t* currency_id);

// A measure's display currency on this connection: the measure's own until set; 0 stands for the
// cube's default.
std::uint16_t zvdsGetDisplayCurrency(std::uint16_t connection, std::uint32_t measure_id,
                                     std::uint32_t* currency_id);
std::uint16_t zvdsSetDisplayCurrency(std::uint16_t connection, std::uint32_t measure_id,
                                     std::uint32_t currency_id);

// ---------------------------------------------------------------------------------------------
// Suppression

// Finds the suppressible members of a crosstab under `context`: a member of an axis whose
// `suppress` is 1 is marked when every cell it forms with the other axis's members falls into a
// class that `parameters` (type 1, version 2, ZVDS_FQ_MARK_* items) chooses; cells that are not
// authorised never count as suppressible. The row axis comes first. The answer is the data
// server's (kind ZVDS_OBJECT_FILTER_ANSWER). The member expressions and the context are kept on
// the connection for zvdsFilterDataQuery. `reserved*` must be 0.
std::uint16_t zvdsFilterQuery(std::uint16_t connection, std::uint32_t reserved1,
                              std::uint32_t reserved2, const std::uint8_t* parameters,
                              const std::uint32_t* context, std::uint32_t reserved3,
                              std::uint32_t reserved4, const ZVDS_AXIS_SPEC* rows,
                              const ZVDS_AXIS_SPEC* columns, ZVDS_FQ* answer);

// Answers the cells of the listed members of the last zvdsFilterQuery (row members by their
// identifiers, then column members) under its context: results[r * column_count + c], row by
// row. `parameters` is a closed parameter block of type 1, version 2.
std::uint16_t zvdsFilterDataQuery(std::uint16_t connection, const std::uint8_t* parameters,
                                  std::uint32_t row_count, const std::uint32_t* row_members,
                                  std::uint32_t column_count, const std::uint32_t* column_members,
                                  ZVDS_RESULT* results);

// ---------------------------------------------------------------------------------------------
// Drill-through (docs/cube-format.md, "drill_target")
//
// Lengths count the closing zero byte, so a text fits exactly when its length is at most the
// buffer's size; a text is written only whole, else the buffer gets an empty text when it has
// room for one. Texts are at most 65534 bytes (longer ones answer ZVDS_E_INVALID_ARGUMENT).

// The drill list of the cell `context` (zero-terminated category IDs) with the measure
// `measure_id`: entries "type 0x1C scope 0x1C identifier 0x1C description 0x1C properties" joined
// by 0x1E, in the cube's order. Answers ZVDS_OK with the full length also when it did not fit,
// and the number of entries in `count`.
std::uint16_t zvdsGetDrillList(std::uint16_t connection, std::uint32_t measure_id,
                               const std::uint32_t* context, std::uint16_t size, char* buffer,
                               std::uint16_t* length, std::uint16_t* count);

// The link from the cell to the target of this type whose identifier names the file that
// `identifier` names (its last path component, without regard to case), among the cell's
// targets: "identifier[TAB open text] LF context text" and the target's info text.
// ZVDS_E_BUFFER_TOO_SMALL, with both lengths, when either does not fit; ZVDS_E_NOT_FOUND when the
// cell has no such target.
std::uint16_t zvdsGetDrillLink(std::uint16_t connection, std::uint32_t measure_id,
                               const std::uint32_t* context, std::uint16_t type,
                               const char* identifier, std::uint16_t link_size, char* link,
                               std::uint16_t* link_length, std::uint16_t info_size, char* info,
                               std::uint16_t* info_length);

}  // extern "C"
