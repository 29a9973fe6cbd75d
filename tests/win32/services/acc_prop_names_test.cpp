// The accessibility annotation as the system answers it: under Wine the
// service is missing or refuses, on Windows 7 and later it takes the names.
#include <windows.h>
#include <oleacc.h>
#include <shobjidl.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "win32/acc_prop_names.h"
#include "win32/com_apartment.h"

namespace {

using Role = AccessibleNames::Role;

class AnyControl {
public:
    AnyControl() : window_(CreateWindowExW(0, L"LISTBOX", L"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                           GetModuleHandleW(nullptr), nullptr)) {}
    ~AnyControl() { DestroyWindow(window_); }
    HWND window() const { return window_; }

private:
    HWND window_;
};

// Without an apartment no COM object can be had, this one and the
// taskbar's alike (so the window thread enters one): nothing is named and
// nothing fails.
TEST(AccPropNames, NamesNothingOutsideAnApartment) {
    AnyControl control;
    ASSERT_NE(control.window(), nullptr);
    for (const CLSID* kind : {&CLSID_AccPropServices, &CLSID_TaskbarList}) {
        void* object = nullptr;
        EXPECT_EQ(CoCreateInstance(*kind, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), CO_E_NOTINITIALIZED);
    }
    AccPropNames names;
    EXPECT_FALSE(names.nameControl(control.window(), "list", Role::OfItsKind));
    EXPECT_FALSE(names.nameControl(control.window(), "link", Role::Link));
}

// The answer is the service's own: asked directly for the same name and
// role, the service says the same.
TEST(AccPropNames, AnswersAsTheSystemsServiceDoes) {
    ComApartment apartment;
    AnyControl control;
    const DWORD client = static_cast<DWORD>(OBJID_CLIENT);
    void* object = nullptr;
    const HRESULT created =
        CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices, &object);
    HRESULT name = E_FAIL, role = E_FAIL;
    if (SUCCEEDED(created)) {
        auto* direct = static_cast<IAccPropServices*>(object);
        name = direct->SetHwndPropStr(control.window(), client, CHILDID_SELF, PROPID_ACC_NAME, L"list");
        VARIANT link = {};
        link.vt = VT_I4;
        link.lVal = ROLE_SYSTEM_LINK;
        role = direct->SetHwndProp(control.window(), client, CHILDID_SELF, PROPID_ACC_ROLE, link);
        direct->Release();
    }
    std::printf("annotation service: created 0x%08lx, name 0x%08lx, role 0x%08lx\n",
                static_cast<unsigned long>(created), static_cast<unsigned long>(name),
                static_cast<unsigned long>(role));

    AccPropNames names;
    EXPECT_EQ(names.nameControl(control.window(), "list", Role::OfItsKind), SUCCEEDED(name));
    EXPECT_EQ(names.nameControl(control.window(), "link", Role::Link), SUCCEEDED(name) && SUCCEEDED(role));
    names.release();
    EXPECT_FALSE(names.nameControl(control.window(), "list", Role::OfItsKind));
}

}  // namespace
