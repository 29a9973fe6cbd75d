#pragma once
#include <windows.h>
#include <oleacc.h>

#include "../accessible_names.h"

// Names through the system's accessibility annotation (IAccPropServices),
// which screen readers consult before a control's own answer. The object
// is asked for at the first name, inside the window thread's apartment, and
// let go before that apartment ends.
class AccPropNames : public AccessibleNames {
public:
    AccPropNames() = default;
    ~AccPropNames() override;
    AccPropNames(const AccPropNames&) = delete;
    AccPropNames& operator=(const AccPropNames&) = delete;

    bool nameControl(Control control, const std::string& name, Role role) override;
    void release();

private:
    IAccPropServices* services_ = nullptr;
    bool asked_ = false;
};
