// One cube opened through the data server. The cube is the root of its lazily built category
// tree, and keeps the cube's connection, the data server's description of it, the XCode map
// (which also resolves abbreviated contexts), the ad-hoc result cache, the currency list and the
// sheet managers that show it on worksheets.
//
// The class is abstract: ten operations belong to the host, which binds a cube to one workbook and
// supplies the window, the prompts and the user's preferences.
//
// Category pointers into the tree (held by query contexts and subset definitions) stay valid
// until the tree is dropped: when the cube is opened again, refreshed as a sub-cube or switched to
// another cube. Before it drops the tree the cube has each of its sheet managers, and each working
// copy listed with it, let go of them, keeping their codes (CSheetManager::ReleaseCategories);
// afterwards it has each rebind what it holds (CSheetManager::UpdateFromCube), and empties its
// ad-hoc result cache.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/cell_result.h"
#include "common/xcode.h"
#include "common/zvq_args.h"
#include "nodes/cube/data_server.h"
#include "nodes/cube/nodes_module.h"
#include "nodes/cube/zvds_category.h"
#include "nodes/cube/zvds_node.h"
#include "win/locale.h"
#include "win/types.h"

class CQueryContext;
class CSheetManager;

// GetXCode when every XCode of three characters has been handed out.
inline constexpr std::uint16_t kStatusNoXCodeLeft = 44;

class ZVDSCube : public ZVDSNode {
public:
  enum CUBE_TYPES { CUBE_OTHER = 0, CUBE_MDC = 1, CUBE_CUB = 2 };

  // One currency of the cube, with the symbol and country shown for it.
  struct CCurrencyHolder {
    ZVDS_CURRENCY record{};
    std::string symbol;
    std::string country;
    win::LCID locale_id = 0;
    bool is_default = false;
  };

  // The XCodes handed out: key (a dimension code, category code or encoded context) -> code.
  using XCodeMap = std::unordered_map<std::string, CXCode>;

  // A closed cube named by a cube file path or a remote connection string.
  explicit ZVDSCube(std::string_view name);
  // Closes the connection; deletes the cache, the maps, the category tree and the sheet managers.
  ~ZVDSCube() override;
  ZVDSCube(const ZVDSCube&) = delete;
  ZVDSCube& operator=(const ZVDSCube&) = delete;

  // The host's operations.

  // A new, closed cube of the host's class for `name`, bound as this one is.
  virtual std::unique_ptr<ZVDSCube> CreateCube(const std::string& name) = 0;
  // The owner of the data server's prompts.
  virtual win::HWND GetParentWindow() = 0;
  virtual bool GetAutoLoad() = 0;
  virtual void SetAutoLoad(bool auto_load) = 0;
  // The path the user chose in the missing-cube dialog; empty when cancelled.
  virtual std::string FindMissingCube(const std::string& name, std::int32_t flag) = 0;
  // The button pressed (win::IDOK, IDYES, IDNO).
  virtual std::int32_t MessageBox(const std::string& text, std::uint32_t style) = 0;
  virtual bool GetSuppressZeros() = 0;
  virtual bool GetSuppressMissing() = 0;
  virtual bool GetSuppressDivByZero() = 0;
  virtual bool GetSuppressOverflow() = 0;

  // Opening.

  // Opens the cube under its name through the data-server session `handle`. 0 opened; 3 failed,
  // already shown to the user; 123 and 320 (cancelled, access denied) passed back unshown.
  // `connection` is the new connection, 0 after every failure. Opening an open cube drops its
  // category tree and connection first.
  std::uint16_t Open(std::uint32_t handle, std::uint16_t& connection, const std::string& text1,
                     const std::string& text2);
  std::uint16_t GetConnection() const { return connection_; }
  void SetConnection(std::uint16_t connection) { connection_ = connection; }
  bool IsOpen() const { return open_; }
  const char* GetServerType() const { return info_.server_type; }
  // The number of dimension roots under the cube.
  std::int32_t GetNumDimensions();
  std::int32_t GetXCodeCount() const { return xcode_count_; }
  void SetXCodeCount(std::int32_t count) { xcode_count_ = count; }
  bool IsExtractionPermitted() const { return extraction_permitted_; }
  void SetExtractionPermission(bool permitted) { extraction_permitted_ = permitted; }
  // By the text after the title's last ".", without regard to case.
  CUBE_TYPES GetCubeType() const;
  // Hands an answer the data server allocated back to it.
  void DestroyAllocatedObject(std::uint16_t kind, void* object);

  // Sheet managers, in the order the host appended them. The cube owns them.

  void AddSheet(std::unique_ptr<CSheetManager> sheet);
  // Copies of a crosstab the cube does not own (a working copy and its undo snapshots) hold
  // categories of the tree as its sheets do: while listed, each lets go of them and rebinds them
  // with the cube's sheets whenever the tree is dropped. The cube outlives every listed copy.
  void AddWorkingSheet(CSheetManager* sheet);
  void RemoveWorkingSheet(CSheetManager* sheet);
  CSheetManager* GetSheetAtIndex(std::int32_t index) const;
  // Deletes the sheet managers whose worksheet is gone; answers how many.
  std::int32_t PurgeSheets();
  std::int32_t GetNumSheets();
  void UpDateAllSheets();
  std::string GetSheetTitle(std::int32_t index) const;
  // For every sheet manager; clearing also makes the axis's labels unsuppressed. 0.
  std::int16_t SuppressRows(bool suppress);
  std::int16_t SuppressColumns(bool suppress);

  // One property bit of one sheet manager; false, and no change, for an index out of range.
  bool GetSheetAutoUpdate(std::int32_t index) const;
  void SetSheetAutoUpdate(std::int32_t index, bool on);
  bool GetSheetAutoUpdateCats(std::int32_t index) const;
  void SetSheetAutoUpdateCats(std::int32_t index, bool on);
  bool GetSheetSuppressRows(std::int32_t index) const;
  void SetSheetSuppressRows(std::int32_t index, bool on);
  bool GetSheetSuppressColumns(std::int32_t index) const;
  void SetSheetSuppressColumns(std::int32_t index, bool on);
  bool GetSheetFormatMeasures(std::int32_t index) const;
  void SetSheetFormatMeasures(std::int32_t index, bool on);
  bool GetSheetFormatBorders(std::int32_t index) const;
  void SetSheetFormatBorders(std::int32_t index, bool on);
  bool GetSheetIndent(std::int32_t index) const;
  void SetSheetIndent(std::int32_t index, bool on);
  bool GetSheetAutoQuery(std::int32_t index) const;
  void SetSheetAutoQuery(std::int32_t index, bool on);
  bool GetSheetBoldDrillCue(std::int32_t index) const;
  void SetSheetBoldDrillCue(std::int32_t index, bool on);
  bool GetSheetFilterInSheet(std::int32_t index) const;
  void SetSheetFilterInSheet(std::int32_t index, bool on);

  // Category lookups over the dimensions (the Quick forms never fetch).

  ZVDSCategory* QuickGetNodeFromID(std::uint32_t id);
  ZVDSCategory* GetCategoryNodeFromID(std::uint32_t id);
  // Told by each category made below the cube, so that the index of loaded categories keeps up.
  void CategoryAdded(ZVDSCategory& category);
  // The loaded nodes of a category in the dimension of `root` (one for each path that reaches it),
  // found in constant time; empty when none is loaded.
  const std::vector<ZVDSCategory*>& LoadedNodes(ZVDSCategory& root, std::uint32_t id);
  // The ID a report writes a category the cube lost under: made from its codes, in the upper half
  // of the range, and one no category of the cube has.
  std::uint32_t LostCategoryID(const std::string& dimension_code, const std::string& category_code);
  ZVDSCategory* QuickGetNodeFromCode(std::string_view dimension_code,
                                     std::string_view category_code);
  ZVDSCategory* GetCategoryNodeFromCode(std::string_view dimension_code,
                                        std::string_view category_code);
  ZVDSCategory* GetCategoryFromLevelCode(std::string_view dimension_code,
                                         std::string_view level_code);
  ZVDSCategory* GetCategoryFromLevelLabel(std::string_view dimension_code,
                                          std::string_view level_label);
  // The primary ancestors of a category, nearest first; the data server's status, a refusal
  // shown when `report` is set.
  std::uint16_t GetParentIDs(std::uint32_t id, std::vector<std::uint32_t>& ids, bool report = true);
  // At most `capacity` parents of the category (direct, or with `ancestors` all primary
  // ancestors), looked up in its dimension; null where the cube finds none.
  std::uint16_t GetParentNodes(ZVDSCategory* category, bool ancestors,
                               std::vector<ZVDSCategory*>& parents, std::uint16_t capacity);
  // Whether category `a` is a child of category `b`.
  bool IsChildOf(std::uint32_t a, std::uint32_t b);

  // Queries. 0 success, 3 a failure of the library's own checks, else the data server's code.

  std::uint16_t SetCurrentQueryContext(const std::uint32_t* ids);
  std::uint16_t SubmitQuery(const std::uint32_t* ids, ZVDS_RESULT* result);
  std::uint16_t FlushQueries();
  // The values of `cells.size()` cells under `context` into `values` (as long as `cells`). A cell
  // the data server refuses, or whose record is of a kind other than 1 or 3, leaves its value as
  // it was; a missing cell's record reads 0.
  std::uint16_t Query(const std::uint32_t* context, const std::vector<const std::uint32_t*>& cells,
                      double* values);
  // `count` cell expressions ("28 ID" per category, then "27 1") under `context` into `results`.
  // A refusal is shown.
  std::uint16_t XQuery(const std::uint32_t* context, const std::uint8_t* expressions,
                       std::uint32_t count, ZVDS_RESULT* results);
  // Runs an extended-query program; a refusal is shown when `report` is set. The answer is handed
  // back by its holder.
  std::uint16_t QueryEx(const std::uint32_t* context, const std::uint8_t* expression,
                        std::uint32_t options, std::uint32_t* extra, ZVDS_QX* answer, bool report);
  // Which rows and columns hold only the cell classes the host's preferences suppress. A refusal
  // is shown.
  std::uint16_t FilterQuery(const std::uint32_t* context, const ZVDS_AXIS_SPEC& columns,
                            const ZVDS_AXIS_SPEC& rows, ZVDS_FQ* answer);
  // The cells of the listed members of the last filter query, row by row, into `results` (rows x
  // columns records). A refusal is shown.
  std::uint16_t FilterDataQuery(const std::vector<std::uint32_t>& rows,
                                const std::vector<std::uint32_t>& columns, ZVDS_RESULT* results);
  // Answers one query formula: from the sheet managers, the ad-hoc cache or the data server.
  std::uint16_t ZVQ(const std::string& context, const std::string& measure,
                    const std::string& currency, CResult* result);
  // The first of a query formula's context, measure (cell key) and currency arguments that names
  // nothing of this open cube: a context item or an abbreviation it cannot decode, a cell key
  // without items or with one it cannot decode, a currency code it lacks (an empty one is the
  // default). Nothing when each names what the cube has.
  std::optional<ZVQ_ARGS> WrongZVQArgument(const std::string& context, const std::string& measure,
                                           const std::string& currency);
  // The context an abbreviation ("&" and an XCode) stands for, any other context as it is;
  // nothing for an abbreviation the XCode map does not hold.
  std::optional<std::string> ExpandedContext(const std::string& context) const;
  std::uint16_t ZVQLabel(const std::string& dimension_code, const std::string& category_code,
                         std::string& label);

  // XCodes and contexts.

  std::uint16_t GetXCode(const std::string& key, std::string& code);
  // Room for `count` more codes, made before they are: a drill that makes a code for each of many
  // new labels then grows the maps once, not again and again, each time moving every entry.
  void ReserveXCodes(std::size_t count);
  std::uint16_t EncodeQuery(const std::string& dimension_code, const std::string& category_code,
                            std::string& item);
  std::uint16_t EncodeQuery(const std::uint32_t* ids, std::string& context);
  std::uint16_t AbreviateCIQ(const std::string& context, std::string& abbreviation);
  std::uint16_t GetCategoryCodeFromXCode(std::string& xcode, std::string& code) const;
  std::uint16_t GetDimID(const std::string& dimension_code, std::uint32_t& id);
  std::uint16_t GetCatID(const std::string& dimension_code, const std::string& category_code,
                         std::uint32_t& id);
  std::uint16_t GetCatID(std::string_view item, std::uint32_t& id);
  // The IDs of the context's items, then a closing 0 (count + 1 IDs).
  std::uint16_t DecodeQuery(std::string_view context, std::vector<std::uint32_t>& ids);
  // What an item names besides its category's ID, which an item whose category the cube lost
  // still tells: the ID of its dimension (0 where the cube has none) and the codes its XCodes
  // stand for (empty where the XCode map holds none).
  struct ItemCodes {
    std::uint32_t dimension_id = 0;
    std::string dimension_code;
    std::string category_code;
  };
  // As above, with what each item names.
  std::uint16_t DecodeQuery(std::string_view context, std::vector<std::uint32_t>& ids,
                            std::vector<ItemCodes>& items);
  // The items' labels joined by " . ".
  std::uint16_t DecodeQuery(std::string_view context, std::string& display);
  // Whether every blank-separated item of the text is an encoded item ("dimension XCode!category
  // XCode") that names a category of the cube; true for a text without items.
  bool NamesOnlyCategories(std::string_view text);
  // Whether two of the text's items name categories of one dimension (an item that names no
  // category counts for none).
  bool NamesADimensionTwice(std::string_view text);
  std::uint16_t GetContextIDs(std::string_view a, std::string_view b,
                              std::vector<std::uint32_t>& ids, std::uint32_t& measure_id,
                              std::string& measure_title);
  const XCodeMap& GetXCodeMap() const { return xcodes_; }
  // The key a code stands for; null when no key received it.
  const std::string* KeyOfXCode(std::string_view code) const;
  void AddXMapEntry(const std::string& key, const CXCode& code);

  // Currencies.

  std::int32_t GetNumCurrencies() const { return static_cast<std::int32_t>(currencies_.size()); }
  const CCurrencyHolder& GetCurrency(std::int32_t index) const { return currencies_.at(index); }
  std::uint32_t GetDefaultCurrencyID() const { return default_currency_id_; }
  std::int32_t GetDefaultCurrencyIndex() const { return default_currency_index_; }
  std::string GetCurrencyCode(std::uint32_t currency_id) const;
  std::string GetCurrencySymbol(std::string_view code) const;
  std::string GetCurrencyCountry(std::string_view code) const;
  std::uint32_t GetCurrencyID(std::string_view code) const;
  std::uint16_t GetDisplayCurrency(std::uint32_t measure_id, std::uint32_t& currency_id);
  std::uint16_t SetDisplayCurrency(std::uint32_t measure_id, std::uint32_t currency_id);
  // The ID of the measure whose values a cell of the category shows, as the data server takes
  // it: a measure itself, else the first measure at or below a category of the measures
  // dimension (its root or a folder), children fetched as needed; 0 for a category of another
  // dimension or with no measure below it.
  std::uint32_t MeasureShownBy(ZVDSCategory* category);

  // Sub-cubes.

  // Called by the host after each successful Open: offers to refresh an out-of-date sub-cube
  // from its parent, or to use the parent instead. 3 when no parent cube object was made, or
  // when the user declined to refresh a sub-cube whose structure differs from its parent's.
  std::uint16_t UpdateSubcube(std::uint32_t handle, bool skip);
  // The name an open sub-cube keeps of its parent cube; empty for another cube.
  std::string GetParentCubeName();
  // The cube the parent opened as when UpdateSubcube last checked the sub-cube against it (the
  // parent's name, or where the user found it); empty when the parent did not open, was not
  // checked, or the sub-cube now names another parent.
  std::string GetOpenedParentCube();
  // Has the data server write the sub-cube of this cube under the context (category IDs ending
  // in 0) to `path`; the data server's status.
  std::uint16_t ExtractSubcube(const std::string& path, const std::uint32_t* ids);
  // Whether a remote cube's permission block allows extraction; `reason` 5 or 4 for a block that
  // is not one.
  static bool GetExtractionPermission(std::span<const std::uint8_t> block, std::int32_t& reason);

private:
  // Opening.
  std::uint16_t OpenAttempt(std::uint32_t handle, OpenAnswer& answer, const char* text1,
                            const char* text2);
  std::uint16_t ReportOpenFailure(NODES_STRING_ID message, std::uint16_t connection);
  void BuildDimensions(const ZVDS_OPEN_ANSWER& answer);
  // Drops the category tree and the connection, the sheets having let go of its categories; the
  // cube is then closed.
  void Close();
  // After the tree was dropped and built again (or not): empties the ad-hoc cache and has every
  // sheet manager rebind its categories.
  void AfterTreeChange();
  // Every sheet manager that holds categories of the tree: the cube's own, then the working copies.
  std::vector<CSheetManager*> SheetsOfTree() const;
  void GetZVDSErrorMsg();
  ZVDSCategory* DimensionRoot(std::uint32_t dimension_id);
  ZVDSCategory* DimensionRoot(std::string_view dimension_code);
  std::vector<ZVDSCategory*> DimensionRoots();

  // Queries.
  // Queries the cell and keeps its result in the ad-hoc cache under `key`.
  std::uint16_t AddAdHocQuery(const std::string& context, const std::string& measure,
                              const std::string& currency, CResult* result,
                              const std::string& key);

  // Currencies.
  std::uint16_t FillCurrencyArray(std::uint16_t count);
  bool InitLocaleSettings(CCurrencyHolder& holder);
  // The currency whose code equals `code` exactly; null when none does.
  const CCurrencyHolder* FindCurrency(std::string_view code) const;
  // Null when the cube has no default currency.
  const CCurrencyHolder* DefaultCurrency() const;
  // The currency of that code; the default one for an empty code or one that names none.
  const CCurrencyHolder* CurrencyOrDefault(std::string_view code) const;

  // Sub-cubes.
  bool IsSubcube() const;
  std::unique_ptr<ZVDSCube> GetParentCube(std::uint32_t handle, bool flag);
  bool IsOutOfDate(ZVDSCube& parent);
  std::uint16_t RefreshFromParent(std::uint32_t handle, ZVDSCube& parent);
  std::uint16_t SyncSubcube(std::uint32_t handle, ZVDSCube& parent);
  std::uint16_t GetSubcubeContextFromParent(ZVDSCube& parent, std::vector<std::uint32_t>& ids);
  std::uint16_t SwitchToCube(std::uint32_t handle, ZVDSCube& other);

  std::uint16_t connection_ = 0;
  ZVDS_CUBE_INFO info_{};
  std::int32_t xcode_count_ = 0;
  bool open_ = false;
  bool extraction_permitted_ = false;
  // The parent name UpdateSubcube last read, and the cube that parent opened as (empty for none).
  std::string checked_parent_name_;
  std::string opened_parent_;
  std::vector<CCurrencyHolder> currencies_;
  std::uint32_t default_currency_id_ = 0xFFFFFFFF;
  std::int32_t default_currency_index_ = -1;
  std::unordered_map<std::string, CResult> ad_hoc_results_;
  XCodeMap xcodes_;
  // code -> key, the first key that received the code (its entry in `xcodes_`, which stays where
  // it is); GetCategoryCodeFromXCode reads it, and an abbreviated context is expanded by it. A code
  // is held as its characters packed in a number: the codes made one after another are numbers
  // one after another, whose entries lie side by side.
  std::unordered_map<std::uint32_t, const std::string*> keys_by_code_;
  std::vector<std::unique_ptr<CSheetManager>> sheets_;
  std::vector<CSheetManager*> working_sheets_;
  // The categories found by ID so far; a category stays in the tree until the tree is dropped
  // (Close), which empties this too.
  std::unordered_map<std::uint32_t, ZVDSCategory*> categories_by_id_;
  // Every loaded node of the dimensions indexed so far, by category ID. A dimension is indexed by
  // one walk at its first lookup and kept up as categories load (CategoryAdded), so that a lookup
  // for each label of a long axis costs no walk of the tree.
  std::unordered_map<std::uint32_t, std::vector<ZVDSCategory*>> loaded_by_id_;
  std::unordered_set<const ZVDSCategory*> indexed_roots_;
};
