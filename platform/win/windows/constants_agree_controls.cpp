// The constants of the controls, dialogs and menus must have their Win32 values: the
// program passes them to Win32 as they are.

#include <cstdint>

#include "platform/win/controls.h"
#include "platform/win/dialogs.h"
#include "platform/win/menus.h"

#define VELMORANDIS_CONTROL_CONSTANTS(X)                                                      \
    X(ILC_COLOR32) X(LVS_REPORT) X(LVS_SINGLESEL) X(LVS_SHOWSELALWAYS) X(LVCF_WIDTH)           \
    X(LVCF_TEXT) X(LVSCW_AUTOSIZE_USEHEADER) X(LVIF_TEXT) X(LVIF_IMAGE) X(LVIF_STATE)          \
    X(LVIS_FOCUSED) X(LVIS_SELECTED) X(I_IMAGENONE) X(LVNI_ALL) X(LVNI_FOCUSED)                \
    X(LVNI_SELECTED) X(LVSIL_SMALL) X(CLR_DEFAULT) X(COLOR_GRAYTEXT) X(BS_PUSHBUTTON)          \
    X(BS_DEFPUSHBUTTON) X(WM_NOTIFY) X(WM_INITDIALOG) X(WM_NEXTDLGCTL) X(WM_EXITSIZEMOVE)      \
    X(BN_CLICKED) X(EN_SETFOCUS) X(EN_KILLFOCUS) X(NM_DBLCLK) X(NM_RCLICK) X(NM_KEYDOWN) X(LWA_ALPHA)       \
    X(WM_COMMAND) X(MF_STRING) X(MF_UNCHECKED) X(MF_BYCOMMAND) X(MF_GRAYED) X(MF_DISABLED)     \
    X(MF_CHECKED) X(MF_POPUP) X(MF_BYPOSITION) X(MF_SEPARATOR) X(TPM_LEFTALIGN)                \
    X(TPM_TOPALIGN) X(TPM_RIGHTBUTTON) X(TPM_NONOTIFY) X(TPM_RETURNCMD)

namespace ours {
#define VELMORANDIS_COPY(name) constexpr auto k##name = win::name;
VELMORANDIS_CONTROL_CONSTANTS(VELMORANDIS_COPY)
#undef VELMORANDIS_COPY
constexpr auto kWS_CHILD = win::WS_CHILD;
}  // namespace ours

// Our NMHDR and NMKEY are read as Win32's.
static_assert(sizeof(win::NMHDR) == 3 * sizeof(void*));

// After every platform header: the Win32 macros must not reach them.
#include "platform/bridge/windows_api.h"

#define VELMORANDIS_AGREE(name)                                                            \
    static_assert(static_cast<std::uint32_t>(ours::k##name) ==                             \
                      static_cast<std::uint32_t>(name),                                    \
                  #name " differs from its Win32 value");
VELMORANDIS_CONTROL_CONSTANTS(VELMORANDIS_AGREE)
VELMORANDIS_AGREE(WS_CHILD)
#undef VELMORANDIS_AGREE

static_assert(sizeof(win::NMHDR) == sizeof(::NMHDR));
static_assert(sizeof(win::NMKEY) == sizeof(::NMKEY));
