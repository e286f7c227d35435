/*
 * Forwards each call to the navigator control through its dispatch interface, with no compile-time
 * tie to the control's class. Create stores the control and the event sink together once both are
 * connected, and Release clears both, so the other calls belong between the two. Lists of numbers
 * and texts are turned into one-dimensional variant arrays on the way out. Return values are
 * fetched for the viewport properties, the dialog and the window handle; elsewhere they are
 * dropped.
 */
#include "server/excel/navigator_control.h"

#include "ole/control_site.h"
#include "ole/dispatch_driver.h"
#include "ole/event_source.h"

using namespace ole;

const CLSID& NavigatorClsid() {
  // Parsed once, on the first call. The result is dereferenced unchecked, so the text must stay a
  // well-formed identifier.
  static const CLSID clsid = *Guid::Parse("{49BD2740-12A8-11D6-A80B-0080C7564ADB}");
  return clsid;
}

HRESULT CNavigatorControl::Create(win::HWND parent, int id, DispatchPtr sink) {
  DispatchPtr control;
  // Hidden: the person sees the control only as its modal dialog.
  if (const HRESULT made =
          CreateControl(NavigatorClsid(), parent, "Zorvane Navigator", id, {}, control);
      FAILED(made))
    return made;
  // A control that offers no connection points cannot report events and is refused. It is still
  // held only by the local pointer here, so returning releases that reference and leaves the
  // members untouched.
  auto* connection = dynamic_cast<ConnectionPointContainer*>(control.Get());
  if (!connection) return E_NOINTERFACE;
  // Connecting has to come before the moves below, which leave the local sink pointer empty. As
  // the members are set last, a failed first Create leaves Exists() false.
  connection->Events().Advise(sink);
  control_ = std::move(control);
  sink_ = std::move(sink);
  return S_OK;
}

void CNavigatorControl::Release() {
  // The cast gives null for an empty pointer, so Release does nothing harmful when no control was
  // made or when it is called twice. The sink is disconnected while the control is still held.
  if (auto* connection = dynamic_cast<ConnectionPointContainer*>(control_.Get()))
    connection->Events().Unadvise();
  control_ = DispatchPtr();
  sink_ = DispatchPtr();
}

std::int32_t CNavigatorControl::GetLong(DISPID dispid) {
  // The value is asked from the control on each call and not cached, so it follows the person's
  // scrolling and resizing.
  return DispatchDriver(control_).GetProperty(dispid, VT_I4).AsI4();
}

std::int32_t CNavigatorControl::TopRow() { return GetLong(kNavTopRow); }
std::int32_t CNavigatorControl::LeftCol() { return GetLong(kNavLeftCol); }
std::int32_t CNavigatorControl::ViewportRows() { return GetLong(kNavViewportRows); }
std::int32_t CNavigatorControl::ViewportCols() { return GetLong(kNavViewportCols); }

void CNavigatorControl::SetDrillType(std::int32_t id, std::int32_t type) {
  DispatchDriver(control_).InvokeHelper(kNavSetDrillType, DISPATCH_METHOD, VT_I4, id, type);
}

void CNavigatorControl::Initialise(std::int32_t id, std::int32_t cube, std::int32_t subset_root,
                                   std::int32_t flags) {
  DispatchDriver(control_).InvokeHelper(kNavInitialise, DISPATCH_METHOD, VT_I4, id, cube,
                                        subset_root, flags);
}

void CNavigatorControl::Populate(std::int32_t id, std::int32_t id1, std::int32_t id2,
                                 std::int32_t node, const std::vector<std::int32_t>& nodes,
                                 const std::vector<std::string>& texts,
                                 const std::vector<std::int32_t>& flags) {
  // The vectors become three separate arrays, in the order nodes, texts, flags. The VT_I4 result
  // is not looked at.
  DispatchDriver(control_).InvokeHelper(kNavPopulate, DISPATCH_METHOD, VT_I4, id, id1, id2, node,
                                        Longs(nodes), Texts(texts), Longs(flags));
}

void CNavigatorControl::SetData(std::int32_t top, std::int32_t left, SafeArray texts) {
  // The first argument is a fixed 0, ahead of the top row and left column. The array is taken by
  // value and moved into the variant, so the caller can give up its cells without a copy.
  DispatchDriver(control_).InvokeHelper(kNavSetData, DISPATCH_METHOD, VT_I4, 0, top, left,
                                        Variant(std::move(texts)));
}

void CNavigatorControl::SetReportSize(std::int32_t rows, std::int32_t columns) {
  DispatchDriver(control_).InvokeHelper(kNavSetReportSize, DISPATCH_METHOD, VT_EMPTY, rows,
                                        columns);
}

std::int32_t CNavigatorControl::DoModal() {
  // The call returns only when the dialog has been closed. Events fired meanwhile arrive through
  // the sink, so the host must be ready to be entered, and to call back into this class, before
  // DoModal is done.
  return DispatchDriver(control_).InvokeHelper(kNavDoModal, DISPATCH_METHOD, VT_I4).AsI4();
}

void CNavigatorControl::ClearSheet() {
  DispatchDriver(control_).InvokeHelper(kNavClearSheet, DISPATCH_METHOD, VT_EMPTY);
}

void CNavigatorControl::RefreshNode(std::int32_t id, std::int32_t tree, std::int32_t node,
                                    const std::string& title, std::int32_t flags) {
  DispatchDriver(control_).InvokeHelper(kNavRefreshNode, DISPATCH_METHOD, VT_EMPTY, id, tree, node,
                                        title, flags);
}

void CNavigatorControl::SetDirty(bool dirty) {
  // The explicit conversion sends an automation boolean instead of letting the flag pass as a
  // number.
  DispatchDriver(control_).InvokeHelper(kNavSetDirty, DISPATCH_METHOD, VT_EMPTY,
                                        Variant::Bool(dirty));
}

// The nodes are already a variant here and go on unchanged, whereas Populate builds its arrays
// from vectors.
void CNavigatorControl::DeleteNodes(std::int32_t id, std::int32_t tree, const Variant& nodes) {
  DispatchDriver(control_).InvokeHelper(kNavDeleteNodes, DISPATCH_METHOD, VT_EMPTY, id, tree,
                                        nodes);
}

win::HWND CNavigatorControl::GetWindow(std::int32_t id) {
  // Unlike the other calls, this one may be made without a control and then answers that there is
  // no window.
  if (!control_) return win::kNoWindow;
  return static_cast<win::HWND>(
      DispatchDriver(control_).InvokeHelper(kNavGetWindow, DISPATCH_METHOD, VT_I4, id).AsI4());
}

void CNavigatorControl::SetColWidth(std::int32_t width) {
  DispatchDriver(control_).InvokeHelper(kNavSetColWidth, DISPATCH_METHOD, VT_EMPTY, width);
}

void CNavigatorControl::SetValtraneOnWebMenu(const std::string& title,
                                             const std::vector<std::string>& items) {
  DispatchDriver(control_).InvokeHelper(kNavSetValtraneOnWebMenu, DISPATCH_METHOD, VT_I4, title,
                                        Texts(items));
}

void CNavigatorControl::SetBooksForPrintingMenu(const std::string& title,
                                                const std::vector<std::string>& items) {
  DispatchDriver(control_).InvokeHelper(kNavSetBooksForPrintingMenu, DISPATCH_METHOD, VT_I4, title,
                                        Texts(items));
}

namespace {

template <class T>
Variant OneDimensional(VARTYPE element_type, const std::vector<T>& values) {
  // The bounds are the lower index and the element count, not the last index: three values give
  // {0, 3} and fill indices 0 to 2. An empty vector gives an array without elements. The element
  // type must suit T, as VT_I4 does for numbers and VT_BSTR for texts.
  SafeArray array(element_type, {0, static_cast<std::uint32_t>(values.size())});
  for (std::size_t i = 0; i < values.size(); ++i)
    array.Put(static_cast<std::int32_t>(i), Variant(values[i]));
  return Variant(std::move(array));
}

}  // namespace

Variant CNavigatorControl::Longs(const std::vector<std::int32_t>& values) {
  return OneDimensional(VT_I4, values);
}

Variant CNavigatorControl::Texts(const std::vector<std::string>& values) {
  return OneDimensional(VT_BSTR, values);
}
