#include "save_dialog_filter.h"

std::string saveDialogFilter(const std::string& filter) {
    std::string form = filter;
    for (char& c : form)
        if (c == '|') c = '\0';
    form.append(2, '\0');
    return form;
}
