// Thin typed wrappers over Invoke by dispatch identifier, as generated wrapper classes are: the
// system drives the spreadsheet only through these (or through Invoke itself), so the boundary
// stays an automation boundary. Each wrapper knows the version it talks to and passes that
// version's argument counts; an object answer comes back null when there is none (Excel 95
// answers an empty VARIANT for that).
#pragma once

#include <cstdint>
#include <string>

#include "excel/excel_version.h"
#include "ole/dispatch_driver.h"

namespace excel {

class XlObject : public ole::DispatchDriver {
public:
  XlObject(ole::DispatchPtr object, Version version)
      : ole::DispatchDriver(std::move(object)), version_(version) {}

  Version GetVersion() const { return version_; }
  bool IsNull() const { return GetDispatch() == nullptr; }

protected:
  // The object in an answer: a dispatch, or null for none.
  static ole::DispatchPtr ObjectOf(const ole::Variant& answer);
  ole::DispatchPtr GetObject(ole::DISPID dispid);
  std::string GetText(ole::DISPID dispid);
  void SetText(ole::DISPID dispid, const std::string& text);
  // A property put that hands the caller's value over without copying it (a block of cells).
  void PutInPlace(ole::DISPID dispid, const ole::Variant& value);

  Version version_;
};

class XlRange;
class XlWorksheet;

class XlApplication : public XlObject {
public:
  using XlObject::XlObject;
  XlWorksheet ActiveSheet();
  ole::DispatchPtr ActiveWindow();
  XlRange ActiveCell();
  XlRange Selection();
  bool ScreenUpdating();
  void SetScreenUpdating(bool on);
  // Text, or False when the application shows its own.
  ole::Variant StatusBar();
  void SetStatusBar(const ole::Variant& text_or_false);
  std::int32_t Calculation();
  void SetCalculation(std::int32_t mode);
  std::string DefaultFilePath();
};

class XlWorkbook : public XlObject {
public:
  using XlObject::XlObject;
  std::string Name();
  std::string Path();
  ole::DispatchPtr Worksheets();
  void SetOnSave(const std::string& procedure);
};

class XlWorksheets : public XlObject {
public:
  using XlObject::XlObject;
  XlWorksheet Add();
  std::int32_t Count();
  XlWorksheet Item(std::int32_t index);
};

class XlWorksheet : public XlObject {
public:
  using XlObject::XlObject;
  ole::DispatchPtr Application();
  ole::DispatchPtr Parent();
  std::string Name();
  void SetName(const std::string& name);
  std::int32_t Index();
  // Two cell names ("A1", "C5") in every version; Excel 97 and 2000 also take one range name
  // with the second left out.
  XlRange Range(const std::string& cell1, const std::string& cell2);
  XlRange Range(const std::string& range);
  XlRange UsedRange();
  void Activate();
  // Removes the worksheet from its workbook.
  void Delete();
  // The password and True for the four flags.
  void Protect(const std::string& password);
  void Unprotect(const std::string& password);
  bool ProtectContents();
  void SetHandler(ole::DISPID dispid, const std::string& procedure);
};

class XlRange : public XlObject {
public:
  using XlObject::XlObject;
  ole::Variant Value();
  void SetValue(const ole::Variant& value);
  ole::Variant Formula();
  void SetFormula(const ole::Variant& formula);
  void SetFormulaArray(const ole::Variant& formulas);
  ole::Variant NumberFormat();
  void SetNumberFormat(const std::string& format);
  // Absolute rows and columns; R1C1 or A1 style.
  std::string Address(bool r1c1 = false);
  // Look in formulas, look at part, by rows, next; Find after the cell, or from the start for a
  // null after. The found cell, or null.
  XlRange Find(const std::string& what, const XlRange* after, bool match_case);
  bool Replace(const std::string& what, const std::string& replacement, bool match_case);
  void Clear();
  XlRange EntireColumn();
  void AutoFit();
  void SetBold(bool bold);
  ole::Variant Bold();
  // Edge numbers as the version numbers them.
  void SetBorderLineStyle(std::int32_t edge, std::int32_t style);
  std::int32_t BorderLineStyle(std::int32_t edge);
  void BorderAround(std::int32_t weight, std::int32_t color_index);
  // AddComment after ClearComments in Excel 97 and 2000, NoteText in Excel 95.
  void SetComment(const std::string& text);
};

}  // namespace excel
