#pragma once
#include <string>

// What a screen reader says of a control that has no label before it in the
// window, from which it would take its name.
class AccessibleNames {
public:
    // The control's window, as the platform's layer knows it.
    using Control = void*;
    // What the control is, where it is not what its kind says.
    enum class Role { OfItsKind, Link };

    virtual ~AccessibleNames() = default;
    // `name` in UTF-8. False when the system did not take it; the control
    // works as before, named as the system names it.
    virtual bool nameControl(Control control, const std::string& name, Role role) = 0;
};
