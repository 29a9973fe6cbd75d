#include "acc_prop_names.h"

#include "wide_path.h"

AccPropNames::~AccPropNames() { release(); }

bool AccPropNames::nameControl(Control control, const std::string& name, Role role) {
    if (!asked_) {
        asked_ = true;
        // Created, not imported: the program loads no accessibility DLL
        // unless the system gives the object.
        void* object = nullptr;
        if (SUCCEEDED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                       &object)))
            services_ = static_cast<IAccPropServices*>(object);
    }
    if (!services_) return false;
    HWND window = static_cast<HWND>(control);
    // The window's client object is what a screen reader reads as the control.
    const DWORD client = static_cast<DWORD>(OBJID_CLIENT);
    bool taken = SUCCEEDED(
        services_->SetHwndPropStr(window, client, CHILDID_SELF, PROPID_ACC_NAME, wideOf(name).c_str()));
    if (role == Role::Link) {
        VARIANT link = {};
        link.vt = VT_I4;
        link.lVal = ROLE_SYSTEM_LINK;
        taken = SUCCEEDED(services_->SetHwndProp(window, client, CHILDID_SELF, PROPID_ACC_ROLE, link)) && taken;
    }
    return taken;
}

void AccPropNames::release() {
    if (services_) services_->Release();
    services_ = nullptr;
}
